/*
 * Loads the reference and measurement data of one chart into the window model and shows them in
 * the user interface. The data come from chart files, CxF files, sampled chart images or the
 * certification tool, and pass through a temporary VhColorChart. LoadReferenceData hands that
 * chart to SetReferenceChart, while LoadMeasurementData fills the measured side itself and, for a
 * CxF file, sets the reference as well. The measurement builds on the reference's keywords, so the
 * reference is loaded first. Reference and measured patches belong together by column index, which
 * is why differing column counts make the reference loader replace the measurement.
 */
#include "VhAppICCProfilerWindow2.h"

#include "VhAppQuestion.h"
#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhCertificationTool.h"
#include "VhChartFile.h"
#include "VhChartImageGrid.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCxF.h"
#include "VhICCProfile.h"
#include "VhLevelsTrafo.h"
#include "VhObjectPtr.h"
#include "VhPhotoShopImageResource.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhPredefinedColorCharts.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhPatchInfo.h"
#include "VhSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Item of 4146 that shows the output type.
constexpr int32_t OutputTypeItem = 4;
// Asks the user which colour specification of a CxF file to take.
constexpr int32_t CxFColourSpecQuestion = 5578;

// A kind already recorded in the spec wins; the file is examined for its kind just when the spec
// gives 0.
int32_t KindOf(const VhFileSpec& spec)
{
    const int32_t kind = spec.GetFileKind();
    return kind != 0 ? kind : VhDetectFileKind(spec);
}

// Relies on the image kinds being one unbroken range of numbers, so a new image kind has to lie
// between the two limits.
bool IsImageKind(int32_t kind)
{
    return kind >= VhFileKindFirstImage && kind <= VhFileKindLastImage;
}

// Samples a rectangle grid; an image that does not reach its corner is refused before.
VhMatrix& SampleChartImageGrid(VhMatrix& out, VhPixMap& image, const VhChartImageGrid& grid)
{
    // The grid's right and bottom are pixel positions that must exist in the image, hence <=: a
    // grid reaching to column 99 needs a width of at least 100.
    if (image.GetWidth() <= grid.right || image.GetHeight() <= grid.bottom)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("The chart image of %d x %d pixels is smaller than its "
                                      "patches, which reach to %d, %d",
                                      image.GetWidth(), image.GetHeight(), grid.right, grid.bottom)
                         .CStr());
    // The corners are passed as left/top, right/bottom, right/top, left/bottom, so an edit must
    // keep the diagonal pair in front.
    return VhSamplePixMap(out, image, 0, nullptr, grid.columns, grid.rows, grid.left, grid.top,
                          grid.right, grid.bottom, grid.right, grid.top, grid.left, grid.bottom);
}

// The image of a chart file, read; no image class for it is VhPtrInvalid.
VhObjectPtr<VhPixMap> ReadChartImage(const VhFileSpec& spec)
{
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
    if (!image.Get())
        VH_THROW_MSG(VhPtrInvalid,
                     (VhString("No image class reads \"") + spec.GetPath() + "\"").CStr());
    image->Read(spec, nullptr);
    return image;
}

// What the user reads when the certification tool is not there: the runner's error names no
// program, neither a missing one nor the setting.
VhString CertificationToolMissing()
{
    const VhString missing =
        VhTranslateText("ZomtaNotFound", "The certification tool is not set up");
    const VhString program = VhGlobalDataGetString(VhCertificationToolPathKey, "", true);
    // An empty setting and a setting that leads to no program need different remedies, so each
    // gets its own sentence.
    if (program.IsEmpty())
        return missing + VhString::Format(": the global setting \"%s\" names no program",
                                          VhCertificationToolPathKey);
    return missing + VhString::Format(": \"%s\", which the global setting \"%s\" names, is no "
                                      "program file",
                                      program.CStr(), VhCertificationToolPathKey);
}

// The label of a data set: its file name and, when it holds colours, their type.
VhString DataLabel(const VhFileSpec& spec, const VhMatrix& data)
{
    const VhString name = spec.GetFileName();
    if (data.GetCols() == 0) return name;
    return name + " (" + VhColorTypeName(data.GetType()) + ")";
}

// A file without the data asked for; false when the caller wants no report.
bool NoData(const VhFileSpec& spec, bool report, const char* what)
{
    if (!report) return false;
    // A profile lacking the data is reported as a missing tag, other kinds of file as a format
    // error.
    const int32_t code = KindOf(spec) == VhFileKindProfile ? VhMissingICCTag : VhFormatErr;
    VH_THROW_MSG(code, (VhString("The file \"") + spec.GetPath() + "\" holds no " + what).CStr());
}

// Returns false or throws, never true, so a loader can return its result directly as its own
// failure.
bool WrongType(const VhFileSpec& spec, const VhMatrix& data, bool report, const char* what)
{
    if (!report) return false;
    VH_THROW_MSG(VhWrongDataType, (VhString("The data of \"") + spec.GetPath() + "\" are " +
                                   VhColorTypeName(data.GetType()) + ", not " + what)
                                      .CStr());
}

// Reads the chart; without report a file that cannot be read is no error.
bool ReadChart(VhColorChart& chart, const VhFileSpec& spec, bool report)
{
    try
    {
        VhReadChartFile(chart, spec);
    }
    catch (const VhError&)
    {
        // A bare rethrow keeps the reader's own error code and text. Exceptions other than VhError
        // leave this function even when report is false.
        if (report) throw;
        return false;
    }
    return true;
}

VhString Trimmed(const VhString& text)
{
    return text.Trim(" \t");
}

// The colour of a measured patch as Lab text; empty for device values.
VhString LabText(const VhMatrix& colors, int32_t patch)
{
    if (!VhIsCIEColorType(colors.GetType())) return VhString();
    VhVector color = colors.GetColumn(patch);
    // The type is set from the matrix, because the conversion to Lab depends on the type the
    // vector carries.
    color.SetType(colors.GetType());
    return VhFormatColor(VhConvertColor(VhColorTypeLab, color), nullptr, 0);
}

// Spot inks of an n-colour image are its last channels; Photoshop names them (1006, 1045) and
// gives their display colours (1077) in the same order.
void WriteSpotChannelInfo(VhDataBase& keywords, const VhPixMap& image)
{
    const VhColorType type = image.GetColorType();
    const VhPhotoShopImageResource* resources = image.GetImageResources();
    if (!VhIsNColorType(type) || !resources) return;
    const VhRefArray<VhString> names = resources->GetAlphaChannelNames();
    const VhRefArray<VhPhotoShopDisplayInfo> records = resources->GetChannelDisplayInfo();
    // Names and display records are matched by index alone. With unequal counts the pairing would
    // be arbitrary, so nothing is written.
    if (names.GetCount() != records.GetCount()) return;
    // The names are counted back from the last channel: 6 channels with 2 names give first = 4, so
    // the names go to the zero-based channels 4 and 5. More names than channels start at 0 instead
    // of a negative index.
    const int32_t first = std::max(0, VhColorTypeChannels(type) - names.GetCount());
    for (int32_t j = 0; j < names.GetCount(); ++j)
        VhWriteChannelInfo(&keywords, first + j, names.GetAt(j),
                           VhPhotoShopColorToVector(records.GetAt(j).color), type, 0);
}
} // namespace

// Brings the file's contents into a local chart, checks for device values and leaves the member
// updates to SetReferenceChart. A measurement with another patch count is then replaced by a copy
// of the device values. Returns false without an error for a CxF file, and also for unusable chart
// data when report is false; image errors are thrown in either case.
bool VhAppICCProfilerWindow2::LoadReferenceData(const VhFileSpec& spec, bool report)
{
    VhColorChart chart;
    if (spec.HasFileName())
    {
        const int32_t kind = KindOf(spec);
        // With this setting at 1 an image is not sampled but goes through the ordinary chart
        // reader, and the device values are requested as CMYK instead of as any device type.
        const bool tolmar = VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1;
        if (!tolmar && IsImageKind(kind))
        {
            // The strip names the predefined chart whose device values the image shows.
            VhObjectPtr<VhPixMap> image = ReadChartImage(spec);
            VhDataBase keywords;
            VhMatrix sampled;
            // Zero makes SampleChartImage read the chart's number from the code strip.
            int32_t code = 0;
            SampleChartImage(sampled, *image, code, &keywords);
            VhMatrix predefined;
            VhMakePredefinedChart(predefined, code);
            VhLevelsTrafo levels(256, 0);
            // The reference comes from the predefined chart, not from the sampled pixels. Of the
            // image itself, just the code and the keywords are used.
            chart.AddData(levels.ApplyMatrix(predefined), false);
            chart.MergeKeywords(&keywords);
            chart.SetFileSpec(spec);
        }
        // A CxF file is loaded as measurement data, which sets the reference as well.
        else if (kind == VhFileKindCxF)
            return false;
        else if (!ReadChart(chart, spec, report))
            return false;
        const VhMatrix device = chart.GetData(tolmar ? VhColorTypeCMYK : VhColorClassDevice);
        if (device.GetCols() == 0) return NoData(spec, report, "device values");
        if (!VhIsDeviceColorType(device.GetType()))
            return WrongType(spec, device, report, "device values");
    }
    else
        report = false;
    SetReferenceChart(chart, report);

    // Equal counts keep the measurement, even when the reference file is a different one; the
    // patches are not compared here.
    if (m_MeasValues.GetCols() != m_DeviceValues.GetCols())
    {
        // The old measurement no longer fits the chart; the save stays off until one does.
        m_MeasValues = m_DeviceValues;
        m_MeasValues.Unshare();
        m_MeasDataSpec = m_RefDataSpec;
        m_MeasKeywords.RemoveAll();
        m_MeasPane.SetData(m_MeasValues, m_RefPane.GetLayout());
        // With the device type stored here, the next measured data with CIE colours count as a
        // change of type in LoadMeasurementData, which then calls EnsureDefaultPreset.
        m_DstType = m_MeasValues.GetType();
        SendToWindow(VhICCProfilerLoadMeas, 0, DataLabel(m_MeasDataSpec, m_MeasValues));
    }
    return true;
}

// Takes over the chart's device values, keywords, file and layout in one go. A chart without
// device values leaves all members as they were, and either returns false or throws, depending on
// report.
bool VhAppICCProfilerWindow2::SetReferenceChart(VhColorChart& chart, bool report)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    if (device.GetCols() == 0)
    {
        if (!report) return false;
        VH_THROW_MSG(VhFormatErr, VhTranslateText("No reference data available.",
                                                  "No reference data available.", false)
                                      .CStr());
    }
    m_DeviceValues = device;
    m_DeviceValues.Unshare();
    m_RefKeywords = chart.GetKeywords();
    m_RefDataSpec = chart.GetFileSpec();
    m_RefPane.SetData(m_DeviceValues, chart.GetRowLength(true));

    const VhColorType type = m_DeviceValues.GetType();
    // The preset list must know the new type before EnsureDefaultPreset runs, since that call has
    // to find or supply a preset for this type.
    m_Presets.SetSrcType(type);
    if (type != m_SrcType)
    {
        m_SrcType = type;
        EnsureDefaultPreset();
    }
    SendToWindow(VhICCProfilerLoadRef, 0, DataLabel(m_RefDataSpec, m_DeviceValues));
    // The output type belongs to the previous data, so it goes back to 0 and its text in the
    // window is emptied along with it.
    m_OutputType = 0;
    SendToWindow(VhICCProfilerOption, OutputTypeItem, "");
    return true;
}

// Reads the measured colours into locals, checks that they are CIE colours and then replaces the
// measured side. An image is sampled and, where it holds device colours and has a profile,
// converted; a CxF file also replaces the reference. Returns false for unusable data when report
// is false, but image errors and CxF errors are thrown regardless.
bool VhAppICCProfilerWindow2::LoadMeasurementData(const VhFileSpec& spec, bool report)
{
    VhColorChart chart;
    VhMatrix measured;
    int32_t rowLength = 0;
    // A spec without a file name skips the reading. The empty matrix and row length 0 then go
    // through the same steps below, which clears the measurement and returns true.
    if (spec.HasFileName())
    {
        const int32_t kind = KindOf(spec);
        if (IsImageKind(kind))
        {
            VhObjectPtr<VhPixMap> image = ReadChartImage(spec);
            VhDataBase keywords;
            VhMatrix sampled;
            int32_t code = 0;
            SampleChartImage(sampled, *image, code, &keywords);
            // Device colours of an image with its own profile are measured through it.
            if (VhIsDeviceColorType(sampled.GetType()))
                if (VhICCProfile* profile = image->GetProfile(true))
                {
                    VhObjectPtr<VhTrafo> toPCS(profile->CreateDeviceToPCSTrafo(3, -3, nullptr),
                                               true);
                    sampled = toPCS->ApplyMatrix(sampled);
                }
            chart.AddData(sampled, false);
            chart.MergeKeywords(&keywords);
            chart.SetFileSpec(spec);
        }
        else if (kind == VhFileKindCxF)
        {
            // A CxF file holds the reference of its patches too.
            ReadCxFChart(chart, spec, false);
            SetReferenceChart(chart, true);
            // From here on missing measured values throw even for a caller that asked for no
            // report, because the reference has already been replaced and a quiet false would hide
            // that.
            report = true;
        }
        else if (!ReadChart(chart, spec, report))
            return false;
        measured = chart.GetData(VhColorClassCIE);
        if (measured.GetCols() == 0) return NoData(spec, report, "measured values");
        if (!VhIsCIEColorType(measured.GetType()))
            return WrongType(spec, measured, report, "measured values");
        rowLength = chart.GetRowLength(true);
    }
    // Until this point the measured side lived in locals, so a failed read leaves the previous
    // measurement in place.
    m_MeasValues = measured;
    m_MeasValues.Unshare();
    m_MeasDataSpec = spec;
    // The reference's keywords form the base and the chart's own are merged into them. Loading the
    // reference afterwards would not bring its keywords in here.
    m_MeasKeywords = m_RefKeywords;
    m_MeasKeywords.Merge(&chart.GetKeywords(), false, false);
    SendToWindow(VhICCProfilerLoadMeas, 0, DataLabel(m_MeasDataSpec, m_MeasValues));

    // The proposed profile name follows the measurement file. Emptying the pattern keeps one
    // chosen for the earlier measurement from being applied to the new one.
    m_SaveSpec.SetValue("$[SRC_NAME]", m_MeasDataSpec.GetBaseName());
    m_SaveSpec.SetPattern(VhString());
    m_MeasPane.SetData(m_MeasValues, rowLength);

    // As for the reference's type: a preset made before any measurement carries no measured type
    // and is no longer listed, so the window must not be left without one.
    const VhColorType type = m_MeasValues.GetType();
    m_Presets.SetDstType(type);
    if (type != m_DstType)
    {
        m_DstType = type;
        EnsureDefaultPreset();
    }
    m_OutputType = 0;
    SendToWindow(VhICCProfilerOption, OutputTypeItem, "");
    return true;
}

// Empties the chart, picks one colour specification of the file and adds the matrices the reader
// delivers for it. A file without specifications gives back a chart that holds just its file spec,
// so callers have to check for data themselves.
VhColorChart& VhAppICCProfilerWindow2::ReadCxFChart(VhColorChart& chart, const VhFileSpec& spec,
                                                    bool takeFirst)
{
    VhCxFReader reader(spec, true);
    chart.Clear();
    chart.GetKeywords().RemoveAll();
    chart.SetFileSpec(spec);
    const int32_t count = reader.GetColorSpecCount();
    if (count <= 0) return chart;
    const VhString list = reader.GetColorSpecList();
    VhString name;
    // The user is asked when there are several specifications and takeFirst is false, or when
    // several exist but the list is empty. A single one with an empty list is read without a name.
    if (list.IsEmpty() || (count > 1 && !takeFirst))
    {
        if (count > 1)
        {
            const std::optional<VhCommMessage> reply =
                VhAskUserIfAnswered(CxFColourSpecQuestion, list);
            // Without an answer the name stays empty, no specification is selected below, and the
            // reader delivers what it has by default.
            if (reply) name = reply->GetText();
        }
    }
    else
    {
        VhDataBase choices;
        choices.ReadFromText(list);
        if (choices.GetCount() > 0)
        {
            const VhDataBase* first = choices.GetSubDataBaseAt(0);
            // An entry of the list is either a nested record with the name under key "0" or the
            // plain name itself.
            name = first ? first->GetString("0", "") : choices.GetValueAt(0);
        }
    }
    if (!name.IsEmpty())
    {
        // The name comes from the user's reply or the parsed list, so it must match a description
        // in the file exactly before it is selected.
        bool known = false;
        for (int32_t i = 0; i < count && !known; ++i)
            known = reader.GetColorSpecDescription(i) == name;
        if (!known) VH_THROW_MSG(VhArgErr, "Color specification does not exist");
        reader.SelectColorSpec(name);
    }
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    for (int32_t i = 0; i < blocks.GetCount(); ++i)
        chart.AddData(blocks.GetAt(i), false);
    chart.MergeKeywords(&reader.GetKeywords());
    return chart;
}

// Samples the patches with the grid that belongs to chartCode. A caller passing 0 gets the code
// read from the image's strip and returned in chartCode; any other value is taken as given and the
// strip is ignored.
VhMatrix& VhAppICCProfilerWindow2::SampleChartImage(VhMatrix& colors, VhPixMap& image,
                                                    int32_t& chartCode, VhDataBase* keywords)
{
    if (chartCode == 0)
    {
        VhMatrix strip;
        SampleChartImageGrid(strip, image, VhChartImageCodeStrip);
        VhMatrix gray = VhConvertColorMatrix(VhColorTypeGray, strip);
        double low = gray.Get(0, 0);
        for (int32_t i = 1; i < gray.GetCols(); ++i)
            low = std::min(low, gray.Get(0, i));
        // The strip is stretched to the range 0 to 1, so the bit test does not depend on how dark
        // the print or scan is. A spread of 5 or less counts as a blank strip: all fields become 0
        // and the code stays 0.
        double largest = 0.0;
        for (int32_t i = 0; i < gray.GetCols(); ++i)
        {
            gray.GetRef(0, i) -= low;
            largest = std::max(largest, std::fabs(gray.Get(0, i)));
        }
        for (int32_t i = 0; i < gray.GetCols(); ++i)
            gray.GetRef(0, i) = largest > 5.0 ? gray.Get(0, i) / largest : 0.0;
        // Field 0 is the reference level, and a later field that differs from it by more than half
        // the range sets bit i - 1. Grays 90, 90, 20, 90, 20 become 1, 1, 0, 1, 0; fields 2 and 4
        // differ, giving 2 + 8 = 10.
        for (int32_t i = 1; i < gray.GetCols(); ++i)
            if (std::fabs(gray.Get(0, i) - gray.Get(0, 0)) > 0.5) chartCode += 1 << (i - 1);
    }
    const VhChartImageGrid* grid = VhFindChartImageGrid(chartCode);
    if (!grid)
        VH_THROW_MSG(
            VhFormatErr,
            VhString::Format("The code strip of the image names no chart (%d)", chartCode).CStr());
    SampleChartImageGrid(colors, image, *grid);
    if (keywords)
    {
        // Whatever the caller had in keywords is dropped, so loaders pass a fresh database and
        // merge it into the chart afterwards.
        keywords->RemoveAll();
        WriteSpotChannelInfo(*keywords, image);
    }
    return colors;
}

// Has the certification tool measure the current reference chart, then loads the resulting file as
// both reference and measurement. Needs a reference with a path, and reads it again from disk, so
// a file that has since vanished throws here.
void VhAppICCProfilerWindow2::MeasureChart()
{
    if (m_RefDataSpec.GetPath().IsEmpty())
        VH_THROW_MSG(VhFileInvalidDesc,
                     VhTranslateText("MeasureNoChart",
                                     "There is no chart to measure: load the chart first, then "
                                     "the certification tool measures its patches")
                         .CStr());
    VhColorChart chart;
    VhReadChartFile(chart, m_RefDataSpec);
    VhString application = VhGlobalDataGetString("VhApplicationName", "", true);
    if (const VhApplication* app = VhGetApplication()) application = app->GetApplicationName();
    const VhFileSpec folder(application + "/MeasurementData/", VhFolderKindDocuments);
    VhSystem::CreateDirectoryTree(folder);
    // The tool measures the chart's patches anew; only their device values go to it.
    chart.RemoveData(VhColorClassDevice, VhColorClassCIE);
    VhFileSpec measurement;
    try
    {
        VhRunCertificationTool(measurement, folder.GetPath(), VhString(), chart, false, -1,
                               VhString(" -u"));
    }
    catch (const VhError& error)
    {
        // VhNotFound alone is reworded, since it stands for an absent program; other failures of
        // the run keep their own error.
        if (error.GetCode() != VhNotFound) throw;
        VH_THROW_MSG(VhNotFound, CertificationToolMissing().CStr());
    }
    {
        const VhUIMessageGuard busy(
            VhCommMessage(VhCustomCmd, GetPartner(), 0, "BeginBusyCursor", 0),
            VhCommMessage(VhCustomCmd, GetPartner(), 0, "EndBusyCursor", 0));
        // The reference goes first so that the measurement inherits its keywords. For a CxF result
        // this call returns false without effect, and the next one sets both sides.
        LoadReferenceData(measurement, true);
        LoadMeasurementData(measurement, true);
    }
    AfterDataLoaded();
}

// Fills the window's info fields for the selected patch: 0, 1, 2 and 4 from the reference, 3 and 5
// from the measurement. The two sides are tested separately, because the index may be valid for
// just one of them.
void VhAppICCProfilerWindow2::ShowPatchInfo()
{
    const int32_t devicePatches = m_DeviceValues.GetCols();
    const int32_t measuredPatches = m_MeasValues.GetCols();
    if (m_SelectedPatch >= 0 && m_SelectedPatch < devicePatches)
    {
        VhPatchInfo info;
        VhMakePatchInfo(info, m_SelectedPatch, m_DeviceValues, VhColorTypeLab, VhVector(),
                        &m_RefKeywords);
        VhString id = info.label;
        const VhString background = m_RefKeywords.GetString(VhSampleKey(5, m_SelectedPatch), "");
        if (!background.IsEmpty()) id += " | " + background;
        SendToWindow(VhColorSetInfo, 0, id);
        SendToWindow(VhColorSetInfo, 1,
                     VhString::Format("%d", measuredPatches > 0 ? measuredPatches : devicePatches));
        SendToWindow(VhColorSetInfo, 2, info.values);
        VhString lab = Trimmed(LabText(m_DeviceValues, m_SelectedPatch));
        // For device values LabText is empty, so trimming removes the leading blank and leaves the
        // coverage alone in its brackets.
        if (!info.coverage.IsEmpty()) lab = Trimmed(lab + " (" + info.coverage + ")");
        SendToWindow(VhColorSetInfo, 4, lab);
    }
    else
    {
        // No patch chosen yet: the count of what was loaded, not of what was there before.
        SendToWindow(VhColorSetInfo, 0, devicePatches == 0 ? "0" : "-");
        SendToWindow(VhColorSetInfo, 1, VhString::Format("%d", devicePatches));
        SendToWindow(VhColorSetInfo, 2, "");
        SendToWindow(VhColorSetInfo, 4, "");
    }
    if (m_SelectedPatch >= 0 && m_SelectedPatch < measuredPatches)
    {
        VhPatchInfo info;
        VhMakePatchInfo(info, m_SelectedPatch, m_MeasValues, VhColorTypeLab, VhVector(),
                        &m_MeasKeywords);
        SendToWindow(VhColorSetInfo, 3, info.values);
        SendToWindow(VhColorSetInfo, 5, Trimmed(LabText(m_MeasValues, m_SelectedPatch)));
    }
    else if (measuredPatches == 0)
    {
        SendToWindow(VhColorSetInfo, 3, "");
        SendToWindow(VhColorSetInfo, 5, "");
    }
}
