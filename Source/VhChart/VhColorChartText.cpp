/*
 * Turns text and files into chart blocks and keywords, and writes them out again. ReadFile chooses
 * by file kind and passes text on to ReadText, which looks at the content to tell XML, CSC and
 * IT8/CGATS apart. A CxF3 document ends up in m_CxF, while the other formats add to the chart's
 * own blocks and keywords. Both IT8/CGATS writers share ChartBlocksText, but differ in how they
 * treat a fourth block.
 */
#include "VhColorChart.h"

#include "VhCSCFile.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhIT8Reader.h"
#include "VhIT8Writer.h"
#include "VhPSNFile.h"

#include <exception>

namespace
{
const int32_t kKindText = 1;
const int32_t kKindProfile = 2;
const int32_t kKindSwatch = 4;
// Both ends of this range count as images. WriteFile refuses them, while ReadFile has no case for
// them and tries them as text.
const int32_t kKindFirstImage = 5;
const int32_t kKindLastImage = 11;
const int32_t kKindCSC = 21;
const int32_t kKindCSV = 23;
const int32_t kKindXML = 25;
const int32_t kKindPSN = 26;
const int32_t kKindCxF = 28;
const int32_t kMaxOtherText = 5000000;

bool IsCxFRoot(const VhString& name)
{
    return name == "cc:CxF" || name == "CxF";
}

// IT8/CGATS text of the first three blocks (empty ones for missing blocks) and the keywords.
VhString ChartBlocksText(const VhRefArray<VhMatrix>& blocks, const VhDataBase& keywords)
{
    const int32_t count = blocks.GetCount();
    const VhMatrix none;
    // The writer takes a pointer to keywords it could change; handing it a copy leaves the chart's
    // own untouched.
    VhDataBase copy(keywords);
    IT8FormatMatrixWriter writer(count > 0 ? blocks.GetAt(0) : none,
                                 count > 1 ? blocks.GetAt(1) : none,
                                 count > 2 ? blocks.GetAt(2) : none, &copy, 5);
    VhString text;
    writer.WriteToString(text);
    return text;
}
} // namespace

void VhColorChart::ReadText(const VhString& text, int32_t kind)
{
    // Comes before the format is known, so that a CSC or IT8 text does not keep the colour
    // specifications of an earlier CxF3 read.
    m_CxF.Reset();
    // Tested before the kind, so XML under a text or CSV kind is still read as XML. Text without
    // this declaration goes on to the CSC and IT8 readers.
    if (text.Find("<?xml") >= 0)
    {
        VhXMLDocument document;
        document.Parse(text);
        tinyxml2::XMLElement* root = document.GetRootElement();
        // The colour specifications stay with the CxF3 state until a caller chooses one.
        if (root && IsCxFRoot(VhString(root->Name())))
            m_CxF.ReadText(text, true);
        else
            ReadCGATSXML(document);
        return;
    }
    if ((kind == 0 || kind == kKindText || kind == kKindCSC) && VhIsCSCText(text))
    {
        VhMatrix device;
        VhMatrix measured;
        CSCFormatMatrixReader reader(&device, &measured);
        reader.ReadString(text);
        // Device values go in first: in an empty chart the two become blocks 0 and 1, the order in
        // which WriteFile hands them to the CSC writer.
        AddData(VhNormalizeSpectralData(device), false);
        AddData(VhNormalizeSpectralData(measured), false);
        return;
    }
    // CSV takes the IT8 path with blanks as separators: "1,50,20" reaches the reader as "1 50 20".
    const VhString it8 = kind == kKindCSV ? text.ReplaceChar(',', ' ') : text;
    const VhString source =
        m_FileSpec.GetPath().IsEmpty() ? VhString("IT8 text") : m_FileSpec.GetPath();
    // A cut or miscounted text fails as a whole and leaves the keywords as they were; a block
    // that fails alone is left out.
    const VhDataBase kept(m_Keywords);
    IT8FormatBlocksReader reader(&m_Keywords);
    reader.SetSourceName(source);
    try
    {
        reader.ReadString(it8);
    }
    catch (...)
    {
        // The reader fills m_Keywords directly, hence the copy. No block has been added at this
        // point, so blocks need no undoing; the CxF3 state stays reset.
        m_Keywords = kept;
        throw;
    }
    for (int32_t i = 0; i < reader.GetBlockCount(); ++i)
    {
        const VhColorType type = reader.GetBlockType(i);
        VhString failure = reader.GetFailure(i);
        if (failure.IsEmpty())
        {
            try
            {
                VhMatrix block = reader.GetBlock(i);
                // The keyword may come from this very text, since the reader has already stored
                // its keywords. The type is changed before normalizing and adding, because AddData
                // files a block by its type.
                if (VhIsSpectralColorType(type) &&
                    GetKeyword("ILLUMINATION_NAME", "") == "Emission")
                    block.SetType(VhColorTypeEmis);
                AddData(VhNormalizeSpectralData(block), false);
                // Skips the message below, which is reached only with a failure text, either from
                // the reader or from one of the handlers.
                continue;
            }
            catch (const VhError& error)
            {
                failure = error.GetText();
            }
            catch (const std::exception& error)
            {
                failure = error.what();
            }
        }
        // One broken block is no reason to lose the others.
        VhDebugPrintf(11, "Block %s left out: %s", VhColorTypeName(type).CStr(), failure.CStr());
    }
}

void VhColorChart::ReadFile(const VhFileSpec& spec)
{
    const int32_t kind = spec.GetFileKind();
    // Set before reading because ReadText takes the source name for its messages from it. If the
    // read then fails, the chart keeps the new file name and has lost its old keywords, while its
    // earlier blocks remain.
    m_FileSpec = spec;
    m_Keywords.RemoveAll();
    // Needed here as well as in ReadText, because PSN files are read without passing through it.
    m_CxF.Reset();
    switch (kind)
    {
    case kKindText:
    case kKindCSC:
    case kKindCSV:
        ReadText(VhReadWholeFile(spec), kind);
        break;
    case kKindXML:
        ReadCGATSXMLFile(spec);
        break;
    case kKindCxF:
        m_CxF.ReadFile(spec, true);
        break;
    case kKindPSN:
    {
        VhMatrix device, measured;
        PSNFormatMatrixReader(&device, &measured).ReadFile(spec);
        AddData(VhNormalizeSpectralData(device), false);
        AddData(VhNormalizeSpectralData(measured), false);
        break;
    }
    case kKindProfile:
    case kKindSwatch:
        throw VhError(
            VhUndefProc,
            ("Profiles and swatch files are read through VhReadChartFile: " + spec.GetPath())
                .CStr(),
            "VhColorCharts", __LINE__);
    default:
    {
        const VhString text = VhReadWholeFile(spec);
        // For 2,000 bytes, 19 errors give 1,900 and pass, while 20 give 2,000 and are refused. An
        // empty file is refused too, since 0 >= 0 holds.
        if (text.Length() >= kMaxOtherText ||
            100 * int64_t(text.CountUTF8Errors()) >= text.Length())
            throw VhError(VhFormatErr,
                          ("The file \"" + spec.GetPath() + "\" holds no chart text").CStr(),
                          "VhColorCharts", __LINE__);
        // Kind 0 leaves the choice to the content, so CSC text under an unknown file kind is still
        // recognised.
        ReadText(text, 0);
    }
    }
    if (VhDebugIsOn(VhDebugColorCharts))
        VhDebugPrintf(VhDebugColorCharts, "%s", m_Keywords.ToText().CStr());
}

VhString VhColorChart::WriteToString() const
{
    const int32_t count = m_Blocks.GetCount();
    // A caller asking for a string gets an error instead of a shortened chart; WriteFile drops the
    // surplus blocks without one.
    if (count >= 4)
        throw VhError(
            VhUndefProc,
            VhString::Format("IT8/CGATS text holds at most three blocks, not %d", count).CStr(),
            "VhColorCharts", __LINE__);
    return ChartBlocksText(m_Blocks, m_Keywords);
}

void VhColorChart::WriteFile(const VhFileSpec& spec) const
{
    const int32_t kind = spec.GetFileKind();
    const int32_t count = m_Blocks.GetCount();
    const VhMatrix none;
    switch (kind)
    {
    case kKindCxF:
        return WriteCxFFile(spec);
    case kKindCSC:
        // Blocks from the third on do not reach a CSC file, and a missing one is passed as an
        // empty matrix.
        return CSCFormatMatrixWriter(count > 0 ? m_Blocks.GetAt(0) : none,
                                     count > 1 ? m_Blocks.GetAt(1) : none)
            .WriteFile(spec);
    case kKindCSV:
    case kKindPSN:
        throw VhError(VhUndefProc,
                      ("Charts are not written to this kind of file: " + spec.GetPath()).CStr(),
                      "VhColorCharts", __LINE__);
    case kKindProfile:
    case kKindSwatch:
        throw VhError(
            VhUndefProc,
            ("Profiles and swatch files are written through VhSaveChartFile: " + spec.GetPath())
                .CStr(),
            "VhColorCharts", __LINE__);
    default:
        break;
    }
    // Only kinds that fell through the default case get here, as the other cases return or throw.
    if (kind >= kKindFirstImage && kind <= kKindLastImage)
        throw VhError(
            VhUndefProc,
            ("Patch images are written through VhSaveChartFile: " + spec.GetPath()).CStr(),
            "VhColorCharts", __LINE__);
    // A text file holds the first three blocks; further ones are left out.
    VhWriteChartFile(spec, ChartBlocksText(m_Blocks, m_Keywords));
}

// All blocks go to the writer, with no limit of three as for IT8/CGATS text.
void VhColorChart::WriteCxFFile(const VhFileSpec& spec) const
{
    VhCxFWriter(m_Blocks, m_Keywords).WriteFile(spec);
}

VhXMLDocument VhColorChart::ToCxFDocument() const
{
    return VhCxFWriter(m_Blocks, m_Keywords).GetDocument();
}

VhMatrix VhReadChartTextData(const VhString& text)
{
    // Empty text leaves the temporary chart empty and gives an empty matrix. A malformed text
    // throws, but a single unreadable IT8 block is merely left out, so the result can then be
    // another block or an empty matrix.
    return VhColorChart(text).GetData(0);
}
