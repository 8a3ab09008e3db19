/*
 * Turns a measured control strip or a single paper white into a pair of matrices, measured values
 * and device values, with one patch in a column. Load reads a chart file, works out its layout,
 * picks a strip kind from the patch count and, when the file has no usable device values, takes
 * them from the standard chart of that kind. The paper setters go another way and leave one
 * measured column beside a device white. Both ways start from Reset, and the getters derive names,
 * row length and paper text from the resulting state.
 */
#include "VhReprofilerStrip.h"

#include "VhApplication.h"
#include "VhColorChart.h"
#include "VhColorData.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhControlStrips.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhStandardColors.h"
#include "VhSystem.h"
#include "VhVector.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Where a strip's device values come from: a file of the standard strips folder, or a predefined
// chart by number.
struct StripSource
{
    int32_t kind;
    // Null means that the values come from predefinedChart; otherwise type selects which device
    // values are read from the file.
    const char* file;
    VhColorType type;
    int32_t predefinedChart;
};

// Rows are found by their kind field, not by position. Kind 14, which SetKindFromCount can assign,
// has no row and so gets no standard values.
const StripSource kStripSources[] = {
    {0, "Vh_CMYKStripLarge.txt", VhColorTypeCMYK, 0},
    {1, "Vh_RgbStripLarge.txt", VhColorTypeRGB, 0},
    {2, nullptr, 0, 19},
    {3, "System Brunner ProofZebrastrip_v1-0-C.txt", VhColorTypeCMYK, 0},
    {4, nullptr, 0, 18},
    {5, "Vh_CMYKStripSmall-2Row.txt", VhColorTypeCMYK, 0},
    {6, "Vh_RGBStripSmall.txt", VhColorTypeRGB, 0},
    {7, "Idealliance ISO 12647-7_Control Strip2007.txt", VhColorTypeCMYK, 0},
    {8, "mediaNOVA proof control beta.txt", VhColorTypeCMYK, 0},
    {9, nullptr, 0, 18},
    {10, "Vh_CMYKStripSmall-1Row.txt", VhColorTypeCMYK, 0},
    {11, "ECI_bvdm_TVI_10_i1.txt", VhColorTypeCMYK, 0},
    {12, "M10er66H_v1.2 VPR.txt", VhColorTypeCMYK, 0},
    {13, "QERM.txt", VhColorTypeCMYK, 0},
};

constexpr int32_t kPaperSpectrumBands = 36;
// This and the next constant are indexes for VhGetChartKeywordName, not lengths or counts.
constexpr int32_t kOrientationKeyword = 5;
constexpr int32_t kRowLengthKeyword = 1;

// The device white of a paper patch: RGB 255, 255, 255, else CMYK 0, 0, 0, 0.
VhMatrix StripDeviceWhite(VhColorType type)
{
    // Every type but RGB ends here, so a caller that needs RGB white must pass exactly
    // VhColorTypeRGB.
    if (type != VhColorTypeRGB) return VhMatrix(4, 1, VhColorTypeCMYK);
    VhMatrix white(3, 1, VhColorTypeRGB);
    white.SetColumn(0, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0));
    return white;
}

// A whole number from a keyword, as the chart texts write them.
int32_t StripKeywordNumber(const VhString& text)
{
    // Rounds to the nearest whole number, halves away from zero: "12.0" gives 12 and "2.5" gives
    // 3.
    return int32_t(std::lround(text.ToDouble()));
}
} // namespace

VhReprofilerStrip::VhReprofilerStrip() = default;

// Leaves m_TviName and m_DeviceColorType as they were; the loaders and setters assign these
// themselves where they have a value.
void VhReprofilerStrip::Reset()
{
    m_DeviceValues.Resize(0, 0);
    m_MeasuredValues.Resize(0, 0);
    m_Layout = 0;
    m_Kind = kCustomStrip;
    m_MeasurementFile = VhFileSpec(VhString(""));
}

bool VhReprofilerStrip::Load(const VhFileSpec& file)
{
    // Clearing comes before the checks, so a rejected file leaves an empty strip and not the
    // previous one.
    Reset();
    const int32_t kind = file.GetFileKind();
    if (!VhSystem::FileExists(file) || (kind != VhFileKindText && kind != VhFileKindCSV))
        return false;
    VhFile stream(file, VhFileModeRead);
    const VhString text = stream.ReadToString();
    if (text.IsEmpty() || text[0] == 0) return false;

    VhDataBase keywords;
    ReadMeasuredValues(text, keywords);
    // The chart keeps the signed layout under the row-length keyword; a file that names an
    // orientation runs in columns, whatever sign it wrote.
    const VhString rowLength =
        keywords.GetString(VhGetChartKeywordName(kRowLengthKeyword), VhString(""));
    const VhString orientation = VhGetChartKeywordName(kOrientationKeyword);
    // The keyword counts only at the start of the text or of a line, so the same word inside a
    // line does not turn the layout into columns.
    const bool columns = text.Find(orientation) == 0 || text.Find("\n" + orientation) >= 0;
    // A negative layout marks columns. With an orientation line, row lengths of 12 and -12 both
    // give -12; without one the written sign is kept, and without a row length the layout is
    // guessed from the patch count.
    if (columns && !rowLength.IsEmpty())
        m_Layout = -std::abs(StripKeywordNumber(rowLength));
    else if (!rowLength.IsEmpty())
        m_Layout = StripKeywordNumber(rowLength);
    else
        m_Layout = VhGuessRowLength(m_MeasuredValues.GetCols());
    m_TviName = keywords.GetString(VhString("TVI"), VhString(""));

    // The certification tool writes under a temporary name; the strip keeps a name of its own.
    const VhString name = file.GetFileName();
    // Without an application object the name stays empty, and the renaming below is skipped.
    const VhString program = VhGetApplication() ? VhGetApplication()->GetApplicationName() : "";
    if (name.Find("__tmp_") == 0 && !program.IsEmpty() && name.Find(program) >= 1)
    {
        // A single patch is named as paper, larger strips after their wedge keyword, for example
        // "Paper_" followed by the CREATED text and ".txt".
        const VhString stem = m_MeasuredValues.GetCols() < 2
                                  ? VhString("Paper")
                                  : keywords.GetString(VhString("USED_WEDGE"), VhString(""));
        const VhString created = keywords.GetString(VhString("CREATED"), VhString(""));
        VhFileSpec moved;
        moved.SetDirAndName(file.GetDirectory(),
                            VhMakeLegalFileName(stem + "_" + created + ".txt"));
        VhSystem::MoveFile(file, moved);
        // The file has been moved on disk, so the strip must remember the new path.
        m_MeasurementFile = moved;
    }
    else
        m_MeasurementFile = file;

    // The order matters: the kind depends on the measured count and m_Layout, and the fallback
    // inside ReadDeviceValues looks up its chart by that kind.
    SetKindFromCount();
    ReadDeviceValues(text);
    m_DeviceColorType = m_DeviceValues.GetType();
    return true;
}

bool VhReprofilerStrip::ReadMeasuredValues(const VhString& text, VhDataBase& keywords)
{
    try
    {
        const VhColorChart chart(text);
        m_MeasuredValues = chart.GetData(VhColorClassCIE);
        keywords.RemoveAll();
        keywords.Merge(&chart.GetKeywords(), false, false);
        return true;
    }
    catch (const VhError&)
    {
        m_MeasuredValues = VhMatrix();
        return false;
    }
}

// Parses the text separately from the measured values, so a file without device values still keeps
// its measurements. An error raised while the fallback itself is being read is not caught here and
// passes on to the caller.
void VhReprofilerStrip::ReadDeviceValues(const VhString& text)
{
    try
    {
        m_DeviceValues = VhColorChart(text).GetData(VhColorClassDevice);
    }
    catch (const VhError&)
    {
        m_DeviceValues = StandardDeviceValues();
    }
}

VhMatrix VhReprofilerStrip::StandardDeviceValues() const
{
    for (const StripSource& source : kStripSources)
    {
        if (source.kind != m_Kind) continue;
        VhMatrix values;
        if (!source.file) return VhMakePredefinedChart(values, source.predefinedChart);
        const VhFileSpec file(VhString("StdRef/") + source.file, VhFolderKindResources);
        return VhColorChart(file).GetData(source.type);
    }
    return VhMatrix();
}

// For 46 and 40 patches the count alone is ambiguous, so the layout decides: 46 patches with
// layout 1 give kind 9, with any other layout kind 4.
void VhReprofilerStrip::SetKindFromCount()
{
    switch (m_MeasuredValues.GetCols())
    {
    case 88:
        m_Kind = 0;
        break;
    case 76:
        m_Kind = 1;
        break;
    case 72:
        m_Kind = 2;
        break;
    case 86:
    case 90:
        m_Kind = 3;
        break;
    case 46:
        m_Kind = m_Layout == 1 ? 9 : 4;
        break;
    case 40:
        m_Kind = m_Layout == 1 ? 5 : 10;
        break;
    case 26:
        m_Kind = 6;
        break;
    case 54:
        m_Kind = 7;
        break;
    case 62:
        m_Kind = 8;
        break;
    case 45:
        m_Kind = 11;
        break;
    case 41:
    case 42:
        m_Kind = 12;
        break;
    case 47:
        m_Kind = 13;
        break;
    case 51:
    case 52:
        m_Kind = 14;
        break;
    default:
        m_Kind = kCustomStrip;
    }
}

VhString VhReprofilerStrip::GetKindName() const
{
    // The kind is used directly as an index, so a new kind also needs an entry in the name table.
    return VhControlStripNames[m_Kind];
}

VhString VhReprofilerStrip::GetColorSpaceName() const
{
    // The rows of the device matrix are the channels; fewer than three, as after Reset, give
    // "None".
    const int32_t channels = m_DeviceValues.GetRows();
    if (channels == 3) return VhString("RGB");
    if (channels == 4) return VhString("CMYK");
    if (channels > 4) return VhString("MC");
    return VhString("None");
}

int32_t VhReprofilerStrip::GetRowLength() const
{
    const int32_t n = m_MeasuredValues.GetCols();
    // Layouts below 2, including the negative column layouts, count as one row of all patches.
    // Otherwise the layout divides the count: 72 patches with layout 3 give 24.
    return m_Layout < 2 ? n : n / m_Layout;
}

VhString VhReprofilerStrip::GetPaperLabText() const
{
    // Only a strip of exactly one patch has a paper text; other colour types are converted to Lab
    // first.
    if (m_MeasuredValues.GetCols() != 1) return VhString("");
    VhVector paper = m_MeasuredValues.GetColumn(0);
    if (paper.GetType() != VhColorTypeLab)
    {
        VhVector lab;
        VhConvertColor(lab, VhColorTypeLab, paper);
        paper = lab;
    }
    VhString text;
    return paper.Format(text, "%.2f", " ");
}

// Returns true only when it replaced the values. A differing channel count discards the whole
// device matrix for one white column; a matching count leaves it alone.
bool VhReprofilerStrip::PadDeviceValues(VhColorType type)
{
    if (type != VhColorTypeRGB && type != VhColorTypeCMYK) return false;
    if (m_DeviceValues.GetRows() == VhColorTypeChannels(type)) return false;
    m_DeviceValues = StripDeviceWhite(type);
    return true;
}

// Expects m_DeviceColorType to be set already, since the white is converted into that type. An
// empty paper changes nothing, and with zero channels no white column is written.
void VhReprofilerStrip::SetPaper(const VhVector& paper, int32_t channels)
{
    if (paper.GetSize() == 0) return;
    m_MeasuredValues = VhMatrix(paper.GetSize(), 1, paper.GetType());
    m_MeasuredValues.SetColumn(0, paper);
    VhVector white;
    VhConvertColor(white, m_DeviceColorType, VhCMYKWhite());
    m_DeviceValues = VhMatrix(channels, 1, m_DeviceColorType);
    if (channels > 0) m_DeviceValues.SetColumn(0, white);
}

void VhReprofilerStrip::LoadPaper(const VhFileSpec& file)
{
    const int32_t kind = VhDetectFileKind(file);
    VhVector paper;
    int32_t channels = 0;
    Reset();
    if (kind == VhFileKindProfile)
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(file, VhICCReadAll);
        // For other profile classes the paper stays empty, so SetPaper returns early and the strip
        // remains reset.
        if (profile->GetHeader().deviceClass == VhICCClassPrinter)
        {
            profile->GetMediaWhitePoint(paper, false);
            const VhColorType space = profile->GetHeader().colorSpace;
            if (space == VhColorTypeCMYK || space == VhColorTypeRGB) m_DeviceColorType = space;
            channels = VhColorTypeChannels(m_DeviceColorType);
        }
    }
    else
    {
        try
        {
            VhMatrix colors;
            VhLoadColorData(colors, file, VhColorClassCIE, nullptr, nullptr);
            VhVector black;
            // The paper is the white found among all measured colours, so a whole chart can serve
            // as the source.
            VhFindWhiteAndBlack(colors, black, paper);
            VhMatrix device;
            VhLoadColorData(device, file, VhColorClassDevice, nullptr, nullptr);
            channels = device.GetRows();
            m_DeviceColorType = device.GetType();
        }
        catch (const VhError&)
        {
            Reset();
            return;
        }
    }
    SetPaper(paper, channels);
}

void VhReprofilerStrip::SetPaperLab(const VhString& text)
{
    const VhVector paper(3, VhColorTypeLab, text.GetToken(0, true, " ").ToDouble(),
                         text.GetToken(1, true, " ").ToDouble(),
                         text.GetToken(2, true, " ").ToDouble());
    Reset();
    m_MeasuredValues = VhMatrix(3, 1, VhColorTypeLab);
    m_MeasuredValues.SetColumn(0, paper);
    m_DeviceValues = StripDeviceWhite(VhColorTypeCMYK);
    m_DeviceColorType = 0;
}

void VhReprofilerStrip::SetPaperSpectrum(const VhString& text, VhColorType deviceType)
{
    Reset();
    m_DeviceColorType = deviceType;
    // Any type but CMYK gets the RGB white, while m_DeviceColorType keeps the type that was
    // passed.
    m_DeviceValues =
        StripDeviceWhite(deviceType == VhColorTypeCMYK ? VhColorTypeCMYK : VhColorTypeRGB);
    m_MeasuredValues = VhMatrix(kPaperSpectrumBands, 1, VhColorTypeRefl);
    // The matrix is sized to 36 bands by one column beforehand, and the text is parsed as bare
    // values without a header.
    m_MeasuredValues.Parse(text, VhMatrix::NoHeader);
}
