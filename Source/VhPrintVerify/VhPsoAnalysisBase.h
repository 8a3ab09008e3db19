#pragma once

#include "VhDataBase.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTestWedge.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class VhDocWriter;
class VhEvaluateColors;
class VhDocWriterCallback;

// One measurement file of an analysis. Print records: first = P number (the wedge's position on
// the sheet), second = S number (the sheet), -1 where the name has none. Proof records: first =
// S number, second = 0. Colour files hold Lab, one column per patch; tone-value files their table
// (one row per nominal step: the nominal value, then the increase of each channel).
struct PsoMeasurementRecord
{
    int32_t first = -1;
    int32_t second = -1;
    VhString name;
    VhMatrix values;
};

struct VhPsoFileNumbers
{
    int32_t p = -1;
    int32_t s = -1;
};

// The P and S numbers of a measurement file's base name: of the parts between '_', the rightmost
// one starting with 'P' (or 'S'), its digits up to a '['; parts starting with '[' are skipped.
VhPsoFileNumbers VhPsoParseFileNumbers(const VhString& baseName);

// The files of a measurement folder, sorted by name without regard to case and with runs of
// digits compared as numbers, so that S9 comes before S10.
std::vector<VhFileSpec> VhPsoListMeasurementFolder(const VhFileSpec& folder);

// Sheet number -> file count, in order of the sheets' first appearance.
using VhPsoSheetCounts = std::vector<std::pair<int32_t, int32_t>>;
void VhPsoCountSheet(VhPsoSheetCounts& counts, int32_t sheet);

// A limit and whether values above it (maximum) or below it fail; a value equal to it passes.
struct VhPsoLimit
{
    double limit = 0;
    bool isMaximum = true;
};

// Table colours shared by the analysis reports (RGB 0..255).
VhVector VhPsoHeaderBackground();
VhVector VhPsoInformationBackground();
VhVector VhPsoPassColor();
VhVector VhPsoFailColor();

// The evaluation's mean hue difference of the composite greys; NaN ("--" in the tables) when the
// device values hold no composite grey, where the evaluation's 0 would read as a perfect score.
double VhPsoGrayHueDeviation(const VhEvaluateColors& evaluation, const VhMatrix& device);

// What both analyses share: the report writer, the aim values of the reference wedge at the
// measured patches and the block tables the reports are made of. The analysis owns its writer
// until Finish saves the report.
class VhPsoAnalysisBase
{
public:
    static constexpr int32_t KindPrint = 1;
    static constexpr int32_t KindProof = 2;

    VhPsoAnalysisBase(const VhFileSpec& reportFile, int32_t kind);
    virtual ~VhPsoAnalysisBase();
    VhPsoAnalysisBase(const VhPsoAnalysisBase&) = delete;
    VhPsoAnalysisBase& operator=(const VhPsoAnalysisBase&) = delete;

    // settings: a data-base text with "DataPath", "RefWedge" and the measurement folders.
    virtual bool Load(const VhString& settings, const VhRefArray<VhTestWedge>& references) = 0;
    virtual void WriteReport() = 0;
    // Ends and saves the report, releases the writer and opens the file with the shell.
    virtual void Finish();

    // range: [start, count, total]; false without writing for another number of entries.
    virtual bool WriteHeaderRow(const std::vector<int32_t>& range,
                                const std::vector<VhString>& headers, const VhString& firstCell,
                                const VhString& lastCell);
    // range: [start, count]; fewer entries are VhIndexError. A value above the tolerance is red.
    virtual bool WriteValueCells(const std::vector<int32_t>& range, const VhVector& values,
                                 double tolerance, const double* mean);
    // range: exactly [start, count], else false without writing.
    virtual bool WriteLimitCells(const std::vector<int32_t>& range,
                                 const std::vector<double>& values, const VhPsoLimit& limit,
                                 const double* mean);
    // Aim and clipped-average measured Lab of the eight solids, at the patches nearest to them.
    virtual void WriteSolidToneTable(const std::vector<VhMatrix>& measured);

    // Makes the named reference the aim: its settings go to settings, a model of its data gives
    // the aim values at this analysis's device values. An unknown name changes nothing.
    virtual void UseReference(const VhString& name, const VhRefArray<VhTestWedge>& references,
                              VhDataBase& settings);
    // Device values and reference name (keyword "USED_REFERENCE") from a measurement file.
    virtual void UseFileReference(const VhFileSpec& file, const VhRefArray<VhTestWedge>& references,
                                  VhDataBase& settings) = 0;

    // The chart's colour data (spectra become Lab) and the numbers of the file's name.
    PsoMeasurementRecord ReadMeasurementRecord(const VhFileSpec& file);

    VhDocWriter* GetWriter() const { return m_Writer; }
    int32_t GetMaxPrintNumber() const { return m_MaxPrintNumber; }
    int32_t GetCdvSheetCount() const { return m_CdvSheetCount; }
    int32_t GetAnalysisKind() const { return m_AnalysisKind; }
    const VhFileSpec& GetReportFile() const { return m_ReportFile; }
    const VhFileSpec& GetDataPath() const { return m_DataPath; }
    const VhMatrix& GetAimValues() const { return m_AimValues; }
    const VhMatrix& GetDeviceValues() const { return m_DeviceValues; }
    const VhString& GetReferenceName() const { return m_ReferenceName; }

protected:
    // Begins the document with the analysis's page callbacks and the report fonts.
    void PrepareWriter(VhDocWriterCallback* callback);
    void WriteSpacerCell();
    // "%7.2f" in green, or red when it fails, on the row background; "--" for no value (NaN).
    void WriteJudgedCell(double value, bool fails);
    // The requirement table of an evaluation method's tolerances (rows 0 to 3, then the
    // variation limits given) and the informational table of its hue rows (4 and 9).
    void WriteRequirementTables(const char* heading, int32_t method,
                                const std::vector<std::pair<VhString, double>>& variations);

    VhDocWriter* m_Writer = nullptr;
    int32_t m_MaxPrintNumber = 0;
    int32_t m_CdvSheetCount = 0;
    int32_t m_AnalysisKind = 0;
    VhFileSpec m_ReportFile;
    VhFileSpec m_DataPath;
    VhMatrix m_AimValues;
    VhMatrix m_DeviceValues;
    VhString m_ReferenceName;
    // Background of the value cells; empty for none.
    VhVector m_RowBackground;
};

// The local date and time of the analyses (report names, footers); tests replace the clock.
// Returns the previous clock; an empty one restores the system's.
VhDateTime VhPsoNow();
std::function<VhDateTime()> VhPsoSetClock(std::function<VhDateTime()> clock);

// Top of the scale of a bar chart: the largest value rounded up to a multiple of 5 (at least 5).
double VhPsoBarScale(double largest);
// Top of the scale of a chart over the run: 10, or above it the largest value rounded up to a
// multiple of 5.
double VhPsoRunChartScale(const std::vector<std::vector<double>>& series);
// Where the tick of page p of n lies in a VPR chart, and where its bar group starts.
double VhPsoPageTick(int32_t page, int32_t pages);
double VhPsoPageBarStart(int32_t index, int32_t pages);

// Raises the reading error again, keeping its code, with a text that names the measurement
// file and its number, so the user sees which file of the run failed.
[[noreturn]] void VhPsoThrowFileError(const VhError& error, const VhFileSpec& file, int32_t index);
