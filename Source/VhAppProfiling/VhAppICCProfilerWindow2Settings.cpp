/*
 * Holds the settings of a printer profiling window and turns them into options of a profiler
 * handle. One table, built by PresetSettings, serves resetting, preset loading, preset storing and
 * import, so these paths handle the same fields. The ink texts are normalized around m_BlackPoint,
 * which has to agree with m_InkMax, before SetupProfiler hands them over together with the chart
 * data. QueryBlackPoint uses the same setup on a temporary profiler and writes the answer back
 * into the settings. The window state is restored with the data files first and the preset last.
 */
#include "VhAppICCProfilerWindow2.h"

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhAutoSeparation.h"
#include "VhColorChart.h"
#include "VhColorData.h"
#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhLanguage.h"
#include "VhMessageCollector.h"
#include "VhProfilerHandles.h"
#include "VhProfilingSaveTools.h"
#include "VhSeparationByName.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhVectorDataSet.h"

#include <algorithm>
#include <cmath>

namespace
{
// A spectrum given as viewing condition is accepted only with exactly this many numbers.
constexpr int32_t SpectrumSamples = 36;
// Saving and loading the window state share this key; with a new value, states already stored
// would no longer be found.
constexpr const char* WindowStateKey = "ICCProfiler";
} // namespace

void VhAppICCProfilerWindow2::SetProfilerOption(void* profiler, const char* key,
                                                const VhString& value)
{
    VhSetProfilerOption(profiler, key, value.CStr());
}

// Replaces nan and infinity by 0, so that later sums and clamps work on finite numbers. The count
// stays what the parser found, because callers tell the forms of a text apart by it.
VhVector VhAppICCProfilerWindow2::ReadNumbers(const VhString& text)
{
    VhVector numbers;
    numbers.Parse(text);
    for (int32_t i = 0; i < numbers.GetSize(); ++i)
        if (!std::isfinite(numbers[i])) numbers[i] = 0.0;
    return numbers;
}

void VhAppICCProfilerWindow2::ResetSettings()
{
    ResetPresetSettings(PresetSettings());
}

// Each entry ties a preset key to the address of a member and its default text, so the list may
// not outlive the window. A setting added here takes part in reset, load, store and import at
// once; SetupProfiler still has to be given its option by hand.
VhPresetSettings VhAppICCProfilerWindow2::PresetSettings()
{
    return {
        {"BlackGeneration", &m_BlackGeneration, "GCRSmooth"},
        {"InkMax", &m_InkMax, "100 100 100 100 Auto"},
        {"InkTotal", &m_InkTotal, ""},
        {"BlackTAC", &m_BlackTAC, ""},
        {"BlackStart", &m_BlackStart, "0", true},
        {"BlackWidth", &m_BlackWidth, "100", true},
        {"MultvEradeMode", &m_McMode, "0"},
        {"FirstPrintingDot", &m_FirstPrintingDot, "0"},
        {"PerceptualCompression", &m_PerceptualCompression, "0"},
        {"PerceptualChromaCompression", &m_ChromaCompression, "0"},
        {"BrightenerCorrection", &m_BrightenerCorrection, "0"},
        {"MeasurementCorrection", &m_MeasurementCorrection, "0"},
        {"Exceptions", &m_Exceptions, "0"},
        {"ViewingCondition", &m_ViewingCondition, "", false, "DstIllumination"},
    };
}

// The defaults go in first, so that values of the previously chosen preset do not linger.
// Normalizing comes last because it rewrites the texts just read.
void VhAppICCProfilerWindow2::LoadSettingsFromPreset()
{
    ResetSettings();
    ReadPresetSettings(PresetSettings());
    NormalizeSettings();
}

// The preset has to be selected before anything is written, since the writes go to the current
// one. The dirty mark is removed only after the values are in.
void VhAppICCProfilerWindow2::StorePreset(const VhString& name)
{
    m_Presets.SelectOrCreatePreset(name);
    StoreType("SrcType", m_SrcType, m_Traits.srcFilter);
    StoreType("DstType", m_DstType, m_Traits.dstFilter);
    WritePresetSettings(PresetSettings());
    m_Presets.RemoveValue("IsDirty");
}

void VhAppICCProfilerWindow2::StoreType(const char* key, VhColorType type, VhColorType filter)
{
    if (type != 0) m_Presets.SetValue(key, VhColorTypeName(type));
    // Before any data are loaded the type is unknown: "no type" would hide the preset from the
    // list, so a preset keeps the type it was made for, and a new one gets the listed class.
    else if (m_Presets.GetValue(key, "").IsEmpty() && filter != 0)
        m_Presets.SetValue(key, VhColorTypeName(filter));
}

// Brings settings read from a preset or an import into the forms the rest of the window works
// with. Ink modes 0 and 2 stay; any other mode, also the -1 of a text without a known one, becomes
// mode 1 with the same ink numbers.
void VhAppICCProfilerWindow2::NormalizeSettings()
{
    if (VhGlobalDataGetString("VhApplicationName", "", true).Find("Pelto") == 0)
    {
        // Where the application name begins with this word, both corrections act as switches: a
        // brightener correction of 0.2 or 0.9 becomes 0.5, and any measurement correction but 0
        // becomes 5.
        if (m_BrightenerCorrection > 0.0) m_BrightenerCorrection = 0.5;
        if (m_MeasurementCorrection != 0) m_MeasurementCorrection = 5;
    }
    const int32_t mode = InkMaxMode(-1);
    if (mode != 0 && mode != 2)
    {
        // The numbers are taken over first, because WriteInkMax composes the whole text from
        // m_BlackPoint and would otherwise write those of an earlier point.
        m_BlackPoint = ReadNumbers(m_InkMax);
        WriteInkMax(1);
    }
    if (m_BlackGeneration == "LinK") m_BlackGeneration = "GCR2Smooth";
}

// Callers choose the fallback by need: -1 lets them notice a text that names no mode, 0 treats it
// like mode 0.
int32_t VhAppICCProfilerWindow2::InkMaxMode(int32_t fallback) const
{
    return VhAutoSeparationModeFromText(m_InkMax, fallback);
}

void VhAppICCProfilerWindow2::WriteInkMax(int32_t mode)
{
    m_InkMax = VhInkMaxText(m_BlackPoint, VhAutoSeparation::AutoSeparationModeName(mode));
}

// Makes m_BlackPoint, m_InkMax, m_InkTotal and m_BlackTAC agree. With inks of 100 each, a black
// limit of 320 and a total of 300, the limit is 320: the total rises to 320, and the point, whose
// sum is 400, is adjusted to 320.
void VhAppICCProfilerWindow2::NormalizeBlackPoint()
{
    // Read before m_InkMax is rewritten, since the mode exists only in that text.
    const int32_t mode = InkMaxMode(0);
    VhVector point = ReadNumbers(m_InkMax);
    // Too few numbers are brought up to four CMYK channels, so that the black value at index 3
    // exists below. Longer points keep their channel count and get the matching device type.
    if (point.GetSize() < 4)
    {
        point.Resize(4);
        point.SetType(VhColorTypeCMYK);
        VhLimitColor(point, 0.0);
        m_BlackPoint = point;
        WriteInkMax(mode);
    }
    else
    {
        point.SetType(VhDeviceColorType(point.GetSize()));
        VhLimitColor(point, 0.0);
        m_BlackPoint = point;
    }

    const double black = m_BlackPoint[3];
    double limit = ReadNumber(m_BlackTAC);
    // The limit is the first positive one of the black limit, the sum of the point and the total
    // ink.
    if (limit <= 0.0) limit = m_BlackPoint.Sum();
    if (limit <= 0.0) limit = ReadNumber(m_InkTotal);
    // Black plus three full inks is the most the limit may be: with black at 60, a limit of 380
    // becomes 360.
    if (black + 300.0 <= limit) limit = black + 300.0;
    // A text that is no number counts as no limit and takes the limit found.
    if (!std::isfinite(m_InkTotal.ToDouble()) || ReadNumber(m_InkTotal) < limit)
        m_InkTotal = VhRealText(limit);
    // Both limit texts are only ever raised to the limit found; a larger number in them stays as
    // it is.
    if (!std::isfinite(m_BlackTAC.ToDouble()) || ReadNumber(m_BlackTAC) < limit)
        m_BlackTAC = VhRealText(limit);

    // Adjusted after the limit is settled, and written to the text last, so that m_InkMax shows
    // the final point.
    m_BlackPoint = VhAdjustInkSum(m_BlackPoint, limit);
    VhNormalizeInkMax(m_BlackPoint, limit, true);
    WriteInkMax(mode);
}

// Asks a temporary profiler, set up with the current data and settings, which black point it used.
// This is more than a query: it normalizes the ink texts, and a reported point replaces
// m_BlackPoint and m_InkMax. The total stays 0 if none is reported, while lab is read in either
// case.
void VhAppICCProfilerWindow2::QueryBlackPoint(VhVector& lab, double& totalInk)
{
    VhProfilerHandles handles;
    const int32_t mode = InkMaxMode(-1);
    totalInk = 0.0;
    NormalizeBlackPoint();
    SetupProfiler(handles.profiler);
    handles.separation = VhGetProfilerSeparation(handles.profiler, 0);

    VhString text;
    if (VhReadProfilerOptionText(handles.profiler, ".LastBlackPoint", text))
    {
        m_BlackPoint = VhParseColor(VhColorTypeCMYK, text, false);
        VhString total;
        if (VhReadProfilerOptionText(handles.profiler, ".LastBlackTAC", total))
            totalInk = ReadNumber(total);
        // A reported point with fewer than four channels is widened to keep m_BlackPoint at four
        // or more, and the black generation goes to "Auto" with it.
        if (m_BlackPoint.GetSize() < 4)
        {
            m_BlackPoint.Resize(4);
            m_BlackPoint.SetType(VhColorTypeCMYK);
            m_BlackGeneration = "Auto";
        }
        VhNormalizeInkMax(m_BlackPoint, totalInk, true);
        WriteInkMax(mode);
    }
    lab = VhReadProfilerBlackPointLab(handles.profiler);
}

void VhAppICCProfilerWindow2::ShowBlackPoint()
{
    VhVector lab;
    double total = 0.0;
    QueryBlackPoint(lab, total);
    SendToWindow(VhICCProfilerKPoint, 1, VhBlackPointSummary(lab, m_BlackPoint, total));
}

// The word in the text chooses the branch, tested in the order Kelvin, XYZ, Emission, and the
// count of numbers chooses how they are read. Three numbers under Kelvin, for example, are taken
// as XYZ and converted. A text with none of these words is left alone.
void VhAppICCProfilerWindow2::NormalizeViewingCondition()
{
    const VhVector numbers = ReadNumbers(m_ViewingCondition);
    const int32_t count = numbers.GetSize();
    if (m_ViewingCondition.Find("Kelvin") >= 0)
    {
        double kelvin = 5000.0;
        if (count == 3)
        {
            VhVector xyz(3, VhColorTypeXYZ, numbers.GetData());
            kelvin = VhConvertColor(VhColorTypeKelv, xyz)[0];
            // Has to come before the clamp, which cannot be relied on to catch a NaN; an infinite
            // result also falls back to 5000 here instead of ending at a bound.
            if (!std::isfinite(kelvin)) kelvin = 5000.0;
        }
        else if (count == 1)
            kelvin = numbers[0];
        // A temperature of 12000 becomes 10000, and one of 500 becomes 1000.
        kelvin = std::clamp(kelvin, 1000.0, 10000.0);
        m_ViewingCondition =
            VhFormatColor(VhVector(1, VhColorTypeKelv, &kelvin), "%.0f ", VhFormatColorWithName);
    }
    else if (m_ViewingCondition.Find("XYZ") >= 0)
    {
        // D50 stays in place unless there are three numbers, taken as XYZ, or a single one, taken
        // as a temperature.
        VhVector xyz = VhD50XYZ();
        if (count == 3)
            xyz = VhVector(3, VhColorTypeXYZ, numbers.GetData());
        else if (count == 1)
            xyz = VhConvertColor(VhColorTypeXYZ, VhVector(1, VhColorTypeKelv, numbers.GetData()));
        m_ViewingCondition = VhFormatColor(xyz, nullptr, VhFormatColorWithName);
    }
    else if (m_ViewingCondition.Find("Emission") >= 0)
    {
        // An incomplete spectrum cannot be used, so D50 takes its place and no colour temperature
        // is reported.
        if (count != SpectrumSamples)
        {
            m_ViewingCondition = VhFormatColor(VhD50XYZ(), "%.4f ", VhFormatColorWithName);
            return;
        }
        const VhVector spectrum(SpectrumSamples, VhColorTypeEmis, numbers.GetData());
        m_ViewingCondition = VhFormatColor(spectrum, "%.4f ", VhFormatColorWithName);
        VhVector xyz = VhConvertColor(VhColorTypeXYZ, spectrum);
        // Scaling to a Y of 100 takes the brightness out of the comparison: a Y of 50 doubles all
        // three values. A Y of 0 is left alone, as it would be a division by zero.
        if (xyz[1] > 0.0) xyz.Scale(100.0 / xyz[1]);
        const VhVector kelvin = VhConvertColor(VhColorTypeKelv, xyz);
        const double difference = VhColorDifference(VhColorDifference::AB).Difference(xyz, kelvin);
        // Only the message is dropped here; the normalized spectrum is already stored.
        if (!std::isfinite(kelvin[0])) return;
        SendToWindow(VhICCProfilerViewingCondition, 0,
                     VhString::Format("CCT = %d Kelvin (%.2f dE)",
                                      static_cast<int32_t>(std::clamp(kelvin[0], 0.0, 1.0e9)),
                                      difference));
    }
}

// Value 1 means that the text is a file path, value 0 that it is the condition itself. An emission
// text without its full set of samples opens a file dialog instead. If no path comes out of this,
// the condition stays as it was.
void VhAppICCProfilerWindow2::SetViewingCondition(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    VhString path;
    if (message.GetValue1() == 1)
        path = text;
    else if (message.GetValue1() == 0)
    {
        if (text.Find("Emission") < 0)
        {
            m_ViewingCondition = text;
            return;
        }
        if (ReadNumbers(text).GetSize() == SpectrumSamples) return;
        VhMessageCollector* collector = new VhMessageCollector();
        const VhString question = VhLanguage::GetInstance()->Translate(
            "ImportViewCondDlgStr", "Select Measurement-File\t\tText-Files (*.txt)|*.txt|Color "
                                    "Exchange Format (*.cxf)|*.cxf");
        // The answer is read from the collector right after this call, so the dialog has to be
        // finished when it returns. The path is copied out before the collector is released.
        SendToUI(VhCommMessage(VhSelectLoadFile, 0, collector->GetHandle(), question, 0));
        if (collector->GetCount() > 0 && collector->GetMessage(0).GetValue1() > 0)
            path = collector->GetMessage(0).GetText();
        collector->Release();
    }
    if (path.IsEmpty()) return;

    const VhFileSpec spec(path);
    VhVector color;
    if (VhDetectFileKind(spec) == VhFileKindProfile)
    {
        VhICCProfile profile;
        profile.ReadFile(spec, VhICCReadAll);
        profile.GetLuminance(color);
    }
    else
    {
        // The loader takes a missing file for an empty one; opening it tells why it is missing.
        if (!VhSystem::FileExists(spec)) VhFile(spec, VhFileModeRead).Open(VhFileModeRead);
        VhMatrix colors;
        VhLoadColorData(colors, spec, VhColorClassCIE, nullptr, nullptr);
        // Measured XYZ as the file has it, where it has them: Lab of two decimals would move
        // the white by more than the text's four.
        if (!VhIsSpectralColorType(colors.GetType()))
            VhLoadColorData(colors, spec, VhColorTypeXYZ, nullptr, nullptr);
        VhVector black;
        // Only the white is wanted, as the colour of the light; the black is there to satisfy the
        // call.
        VhFindWhiteAndBlack(colors, black, color);
    }
    // A spectrum is relabelled as emission with its samples unchanged, so the text carries the
    // word that NormalizeViewingCondition looks for. Other colours are stored as XYZ.
    if (VhIsSpectralColorType(color.GetType()))
        color.SetType(VhColorTypeEmis);
    else
        color = VhConvertColor(VhColorTypeXYZ, color);
    m_ViewingCondition = VhFormatColor(color, "%.4lf ", VhFormatColorWithName);
}

// Writes data and settings into a profiler without changing the members. The order of the options
// matters: several keys are set twice, and the special cases further down rely on their later
// value replacing the general one. The ink texts are taken as they are, so callers normalize the
// black point first.
void VhAppICCProfilerWindow2::SetupProfiler(void* profiler)
{
    VhMatrix device = m_DeviceValues;
    VhMatrix measured = m_MeasValues;
    // The copies may share their storage with the members; without this, the resizing and retyping
    // below could reach the loaded chart.
    device.Unshare();
    measured.Unshare();

    if (m_OutputType != 0)
    {
        if (m_OutputType == VhColorTypeCMYK &&
            VhColorTypesCompatible(device.GetType(), VhColorTypeCMY) && device.GetCols() > 0)
        {
            // Paper white joins the data as a CMYK patch without black.
            const int32_t paper = VhFindNearestColumn(device, VhWhiteColor(device.GetType()));
            const int32_t patches = device.GetCols();
            // A chart of 100 CMY patches becomes 4 by 101, and the patch without ink goes to
            // column 100.
            device.Resize(4, patches + 1);
            device.SetType(VhColorTypeCMYK);
            VhVector noInk(4, VhColorTypeCMYK);
            noInk.Fill(0.0);
            device.SetColumn(patches, noInk);
            // Measurements of another chart get no paper: they are not handed over anyway.
            if (paper < measured.GetCols())
            {
                // Copied before the matrix grows. The new last column then gets the same
                // measurement as the patch nearest to white, so both matrices gain one column.
                const VhVector paperColor = measured.GetColumn(paper);
                measured.Resize(measured.GetRows(), measured.GetCols() + 1);
                measured.SetColumn(measured.GetCols() - 1, paperColor);
            }
        }
        else
            VhExtractSubspaceColors(device, measured, m_OutputType);
        if (m_OutputType == VhColorTypeCMYK) SetProfilerOption(profiler, "DCSDataType", "CMYK");
    }

    SetProfilerOption(profiler, "ProfileType", "Printer");
    SetProfilerOption(profiler, "SaveProfilerData", "1");
    SetProfileFileOptions(profiler, m_ProfileSize, true);

    const int32_t channels = VhColorTypeChannels(device.GetType());
    for (int32_t i = 0; i < channels; ++i)
    {
        const VhString name = VhReadChannelName(&m_RefKeywords, i);
        if (!name.IsEmpty())
            SetProfilerOption(profiler, VhString::Format("ChannelInfo%d", i).CStr(), name);
    }

    // Compares the loaded data and not the copies, whose sizes may have changed above. Unequal
    // counts mean that the two do not belong together, and the profiler then gets no data but
    // still all its options.
    if (m_MeasValues.GetCols() == m_DeviceValues.GetCols())
    {
        VhVectorDataSet deviceSet;
        VhVectorDataSet measuredSet;
        VhInitVectorDataSetFromMatrix(&deviceSet, &device);
        VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
        VhSetProfilerData(profiler, std::max(device.GetCols(), measured.GetCols()), &deviceSet,
                          &measuredSet);
    }

    SetProfilerOption(profiler, "Preset",
                      m_Presets.GetCurrentIndex() >= 0 ? m_Presets.GetValue("Name", "")
                                                       : VhString());
    SetProfilerOption(profiler, "SrcType", VhColorTypeName(m_SrcType));
    SetProfilerOption(profiler, "DstType", VhColorTypeName(m_DstType));
    SetProfilerOption(profiler, "BlackGeneration", m_BlackGeneration);

    const bool rgbData = m_DeviceValues.GetType() == VhColorTypeRGB;
    if (!rgbData)
    {
        SetProfilerOption(profiler, "InkMax", m_InkMax);
        SetProfilerOption(profiler, "InkTotal", m_InkTotal);
        SetProfilerOption(profiler, "InkTotalMinimum", "275");
    }

    const int32_t dot = m_FirstPrintingDot;
    if (dot > 0)
    {
        SetProfilerOption(profiler, "FirstPrintingDot", VhIntText(dot));
        if (rgbData)
        {
            // RGB paper lies at the upper end of the range, so the upper bounds move: a dot of 3
            // gives 0.97 for input and 1.03 for output.
            SetProfilerOption(profiler, "ClipInValuesMode", "32");
            SetProfilerOption(profiler, "ClipOutValuesMode", "256");
            SetProfilerOption(profiler, "ClipMaxInValues", VhRealText(1.0 - 0.01 * dot));
            SetProfilerOption(profiler, "ClipMaxOutValues", VhRealText(0.01 * dot + 1.0));
        }
        else
        {
            // Ink values have their paper at 0, so the lower bounds move: a dot of 3 gives -0.029
            // for input and 0.03 for output.
            SetProfilerOption(profiler, "ClipInValuesMode", "16");
            SetProfilerOption(profiler, "ClipOutValuesMode", "256");
            SetProfilerOption(profiler, "ClipMinInValues", VhRealText((dot - 0.1) * -0.01));
            SetProfilerOption(profiler, "ClipMinOutValues", VhRealText(0.01 * dot));
        }
    }

    SetProfilerOption(profiler, "BlackStart", VhRealText(m_BlackStart));
    SetProfilerOption(profiler, "BlackWidth", VhRealText(m_BlackWidth));
    SetProfilerOption(profiler, "PerceptualCompression", VhIntText(m_PerceptualCompression));
    // The saturation options have no settings of their own and follow the perceptual ones.
    SetProfilerOption(profiler, "SaturationCompression", VhIntText(m_PerceptualCompression));
    SetProfilerOption(profiler, "PerceptualChromaCompression", VhIntText(m_ChromaCompression));
    SetProfilerOption(profiler, "SaturationChromaCompression", VhIntText(m_ChromaCompression));
    SetProfilerOption(profiler, "BrightenerCorrection", VhRealText(m_BrightenerCorrection));
    SetProfilerOption(profiler, "MeasurementCorrection", VhIntText(m_MeasurementCorrection));
    SetProfilerOption(profiler, "Exceptions", VhIntText(m_Exceptions));
    if (m_PerceptualCompression == 10) SetProfilerOption(profiler, "BPCCorrection", "5");

    // Either correction needs the illumination options too, so they are set even when the viewing
    // condition is empty.
    if (!m_ViewingCondition.IsEmpty() || m_MeasurementCorrection != 0 ||
        m_BrightenerCorrection != 0.0)
    {
        SetProfilerOption(profiler, "SrcIllumination", "D50");
        SetProfilerOption(profiler, "DstIllumination", m_ViewingCondition);
        SetProfilerOption(profiler, "AdaptationType", "Auto");
        // Replaces the "1" set near the top.
        SetProfilerOption(profiler, "SaveProfilerData", "6");
    }

    if (m_SrcType == VhColorTypeRGB)
    {
        // Has to follow the ink options above, which are written whenever the chart data are not
        // RGB.
        SetProfilerOption(profiler, "InkMax", "0 0 0");
        SetProfilerOption(profiler, "InkTotal", "400");
    }

    VhSetMultvEradeOptions(profiler, m_McMode);
    if (m_McMode == 2 && IsMcMaxK())
    {
        // Overrides the black settings written above for this profiler only; the members, and with
        // them the preset, keep their values.
        SetProfilerOption(profiler, "BlackGeneration", "MaxK");
        SetProfilerOption(profiler, "BlackStart", "0");
        SetProfilerOption(profiler, "BlackWidth", "100");
    }
}

// Empty data paths are left out, and loading takes a missing key for no file.
void VhAppICCProfilerWindow2::SaveWindowState()
{
    StoreWindowState(WindowStateKey,
                     [this](VhDataBase& state)
                     {
                         state.SetString("ProfileFormat", VhString::Format("%d", m_ProfileFormat));
                         state.SetString("ProfileSize", VhString::Format("%d", m_ProfileSize));
                         // The preset's key: names need not be unique.
                         state.SetString("Preset", m_Presets.GetCurrentIndex() >= 0
                                                       ? m_Presets.GetName(-1)
                                                       : VhString());
                         if (!m_RefDataSpec.GetPath().IsEmpty())
                             state.SetString("RefData", m_RefDataSpec.GetPath());
                         if (!m_MeasDataSpec.GetPath().IsEmpty())
                             state.SetString("MeasData", m_MeasDataSpec.GetPath());
                     });
}

// The guard ends the busy cursor on every way out, including the early return without a state. The
// preset comes after the data files, so that its choice has the last word; one that no longer
// exists gives way to the default.
void VhAppICCProfilerWindow2::LoadWindowState()
{
    const VhUIMessageGuard busy(VhCommMessage(VhCustomCmd, GetPartner(), 0, "BeginBusyCursor", 0),
                                VhCommMessage(VhCustomCmd, GetPartner(), 0, "EndBusyCursor", 0));
    const VhDataBase* state = GetWindowState(WindowStateKey);
    if (!state) return;
    const VhString refData = state->GetString("RefData", "");
    if (!refData.IsEmpty()) LoadReferenceData(VhFileSpec(refData), false);
    const VhString measData = state->GetString("MeasData", "");
    if (!measData.IsEmpty()) LoadMeasurementData(VhFileSpec(measData), false);
    m_ProfileFormat = state->GetLong("ProfileFormat", m_ProfileFormat);
    m_ProfileSize = state->GetLong("ProfileSize", m_ProfileSize);
    const VhString preset = state->GetString("Preset", "");
    if (m_Presets.FindByName(preset) >= 0)
        m_Presets.SelectByName(preset);
    else
        EnsureDefaultPreset();
}

// A null result accepts the settings, a text refuses them. Only the source type counts.
const char* VhAppICCProfilerWindow2::RefuseImportedSettings(const VhDataBase&, VhColorType srcType,
                                                            VhColorType)
{
    if (srcType == m_SrcType) return nullptr;
    return "The settings could not be imported due to different color spaces!";
}

// Imported texts can hold the same older or unsupported modes as presets, so they go through the
// same normalizing.
void VhAppICCProfilerWindow2::ReadImportedSettings(const VhDataBase& options)
{
    ReadImportedPresetSettings(options, PresetSettings());
    NormalizeSettings();
}
