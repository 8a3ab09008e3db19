#pragma once

#include "VhColors.h"
#include "VhCxF.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"
#include "VhXMLDocument.h"

#include <cstdint>

// A chart or measurement set: data blocks of one colour type each (channels in rows, one column
// per patch), the keywords, the file it came from and the CxF3 state of a CxF3 read.
class VhColorChart : public VhObject
{
public:
    VhColorChart();
    // Keywords merged in first, then both blocks added without replacing.
    VhColorChart(const VhMatrix& device, const VhMatrix& measurement, const VhDataBase* keywords);
    // Reads the file when one is named; without a file name the chart stays empty.
    explicit VhColorChart(const VhFileSpec& spec);
    // Reads the text by its content when it is not empty.
    explicit VhColorChart(const VhString& text);
    VhColorChart(const VhColorChart& other);
    VhColorChart& operator=(const VhColorChart& other);
    ~VhColorChart() override;

    // Blocks, in the order of appending.
    int32_t GetBlockCount() const { return m_Blocks.GetCount(); }
    VhMatrix GetBlock(int32_t i) const { return m_Blocks.GetAt(i); }

    // A block of type 0 is ignored. With replace every block of the same class goes first;
    // without, a block of exactly that type is overwritten in place.
    void AddData(const VhMatrix& block, bool replace);
    void AppendData(const VhMatrix& block);
    // type may be a class code; 0 matches any block.
    VhColorType FindDataType(VhColorType type) const;
    // 0 and 'CIE ' prefer spectral remission, then Lab; an empty matrix when nothing matches.
    VhMatrix GetData(VhColorType type) const;
    void RemoveData(VhColorType keep, VhColorType remove);
    void Clear();

    VhString GetKeyword(const VhString& name, const VhString& defaultValue) const;
    VhString GetKeywordById(int32_t id, const VhString& defaultValue) const;
    VhString GetSampleString(int32_t kind, int32_t patch, const VhString& defaultValue) const;
    void SetKeyword(const VhString& name, const VhString& text);
    void SetKeywordById(int32_t id, const VhString& text);
    void SetSampleString(int32_t kind, int32_t patch, const VhString& text);
    void SetKeywordNumber(const VhString& name, int32_t n);
    void SetKeywordNumberById(int32_t id, int32_t n);
    void MergeKeywords(const VhDataBase* keywords);
    VhDataBase& GetKeywords() { return m_Keywords; }
    const VhDataBase& GetKeywords() const { return m_Keywords; }
    void TrimSampleKeys();

    void SetFileSpec(const VhFileSpec& spec);
    VhFileSpec GetFileSpec() const { return m_FileSpec; }

    // Signed patch layout: k patches per row, -k per column, 0 when unknown. With guess an
    // unknown layout is guessed from the patch count and stored.
    int32_t GetRowLength(bool guess);
    void GuessChannelNames();

    // kind: 0 for a text from no file, else its file kind (1 text, 21 CSC, 23 CSV ...).
    void ReadText(const VhString& text, int32_t kind);
    // Measurement files by path: text, CSC, CSV, XML, PSN, CxF3 and kinds without a reader of
    // their own (read as text, refused from 5,000,000 bytes on or with one byte in a hundred not
    // UTF-8). The keywords are replaced; blocks read overwrite those of their type, the others
    // stay. Profiles and swatch files are VhUndefProc: VhReadChartFile reads them.
    void ReadFile(const VhFileSpec& spec);
    void ReadCGATSXMLFile(const VhFileSpec& spec);
    void ReadCGATSXML(VhXMLDocument document);
    // IT8/CGATS text of the first three blocks; four or more are VhUndefProc.
    VhString WriteToString() const;
    // By the file kind: CxF3, CSC (first block as device values, second as measurements), and
    // IT8/CGATS text of the first three blocks for every other kind. CSV and PSN are not written
    // (VhUndefProc); profiles, swatch files and patch images are VhSaveChartFile's (VhUndefProc).
    void WriteFile(const VhFileSpec& spec) const;
    void WriteCxFFile(const VhFileSpec& spec) const;
    VhXMLDocument ToCxFDocument() const;

    // Named colours (of a named-colour tag): a name becomes the sample name of its colour, then
    // the device and the PCS block are added when they have colours.
    void AddNamedColors(const VhMatrix& device, const VhMatrix& pcs,
                        const VhRefArray<VhString>& names);
    // The block of the device space (none for space 0), the measurements in the PCS type (the
    // device colour converted where a measurement is missing) and per colour its sample name,
    // sample id or "Color%d".
    void GetNamedColors(VhColorType deviceSpace, VhColorType pcsType, VhMatrix& device,
                        VhMatrix& pcs, VhRefArray<VhString>& names) const;

    // The CxF3 state: what the last CxF3 read found, with its colour specifications to choose
    // from; empty after any other read.
    VhCxFReader& GetCxFReader() { return m_CxF; }
    const VhCxFReader& GetCxFReader() const { return m_CxF; }

private:
    VhRefArray<VhMatrix> m_Blocks;
    VhDataBase m_Keywords;
    VhFileSpec m_FileSpec;
    VhCxFReader m_CxF;
};

// Keyword of a chart keyword id (1 to 15, 256 to 258); any other id is VhArgErr.
VhString VhGetChartKeywordName(int32_t id);
// kind 0 id, 1 name, 2 location, 3 CxF object id, 4 spot-ink tint, 5 spot-ink background.
VhString VhSampleKey(int32_t kind, int32_t patch);
VhString VhGetIndexedKeyword(const VhDataBase* keywords, const VhString& baseKey, int32_t index);
// Drops sample ids, names and locations of patch n and above.
void VhTrimSampleKeys(VhDataBase* keywords, int32_t n);

int32_t VhGuessRowLength(int32_t patches);
void VhChartGridSize(int32_t& rows, int32_t& cols, int32_t patches, int32_t rowLength);
void VhPatchPosition(int32_t& row, int32_t& col, int32_t patch, int32_t patches, int32_t rowLength);

// Channel descriptions: "name,type,values" under "ChannelInfo%d". Flag 1 writes a hidden entry
// unless a visible one exists; flag 2 lets the given name win over a stored ink name.
VhVector VhReadChannelInfo(const VhDataBase* keywords, int32_t channel);
VhString VhReadChannelName(const VhDataBase* keywords, int32_t channel);
void VhWriteChannelInfo(VhDataBase* keywords, int32_t channel, const VhString& name,
                        const VhVector& color, VhColorType deviceType, int32_t flags);

// Remission in percent (middle channel above 5) becomes a fraction; anything else stays.
VhMatrix VhNormalizeSpectralData(const VhMatrix& block);

// The default data of a chart text read by content (spectral remission before Lab): what the
// resource manager hands out for resources read as matrices.
VhMatrix VhReadChartTextData(const VhString& text);

// The text form of named-colour tags: IT8/CGATS chart text. The engine installs both into the
// tag at start.
VhString VhNamedColorsToText(const VhMatrix& device, const VhMatrix& pcs,
                             const VhRefArray<VhString>& names);
void VhNamedColorsFromText(const VhString& text, VhColorType deviceSpace, VhColorType pcsType,
                           VhMatrix& device, VhMatrix& pcs, VhRefArray<VhString>& names);
