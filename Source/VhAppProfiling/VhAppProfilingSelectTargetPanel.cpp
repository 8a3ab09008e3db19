/*
 * Lets the user pick a chart to measure or an existing measurement, and brings files from outside
 * into the resource folders. The Load methods read a file into the panel's own matrices, and
 * Refresh sends the lists and selections to the window. The job's colour values stay as they were
 * until Commit copies the matrices over, so CanDeActivate checks the panel's data and not the
 * job's. The choices are remembered in the job under its selection key, which Activate reads and
 * Commit writes.
 */
#include "VhAppProfilingSelectTargetPanel.h"

#include "VhAppProfilingGuide.h"
#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhEvaluateTrafo.h"
#include "VhFile.h"
#include "VhSystem.h"

namespace
{
constexpr int32_t TargetPanelId = 11010;
constexpr int32_t RefreshTargetCommand = 11020;
// Unmeasured patches show their device colour, faded towards a middle gray.
constexpr const char* FadeFormula = "x0=50+0.25*x0\nx1=0.25*x1\nx2=0.25*x2";

// The whole word must match: "Temp" and "Temp 5.txt" pass, "Template.txt" does not.
bool FirstWordIsTemp(const VhString& name)
{
    const std::string text(name.CStr(), size_t(name.Length()));
    return text.compare(0, 4, "Temp") == 0 && (text.size() == 4 || text[4] == ' ');
}
} // namespace

VhString VhInstrumentFamily(const VhString& deviceName)
{
    // Names are compared exactly, and an unknown device gives an empty family. Refresh uses the
    // result to filter the charts.
    if (deviceName == "eye-one" || deviceName == "Pulse") return deviceName;
    if (deviceName == "datacolor 1005" || deviceName == "Spyder3Print SR")
        return VhString("datacolor");
    return VhString();
}

VhAppProfilingSelectTargetPanel::VhAppProfilingSelectTargetPanel(VhAppProfilingGuide* guide,
                                                                 VhProfilingJob* job)
    : VhAppProfilingPanel(guide, TargetPanelId, job), m_ReferenceFrame(0, 0, 0),
      m_SampleFrame(0, 0, 0)
{
    m_ReferenceFrame.Bind(guide->GetHandle(), VhProfilingSetRefData, 0);
    m_SampleFrame.Bind(guide->GetHandle(), VhProfilingSetSampleData, 0);
}

void VhAppProfilingSelectTargetPanel::Activate()
{
    // Calls the base of the base on purpose: VhAppProfilingPanel::Activate would run Refresh at
    // once, before the remembered selections are loaded. Refresh follows at the end instead.
    VhAppPanel::Activate();
    // The device is set up on the first activation only; later visits keep it.
    if (!m_Filled)
    {
        VhMeasuringDevices& devices = Seams().Devices();
        devices.SetDeviceKinds({1, 5, 3});
        devices.InitDevice(GetPartner());
        m_Filled = true;
    }
    const VhString key = m_Job->SelectionKey();
    const VhString reference = m_Job->referenceSelections.GetString(key, VhString(""));
    // Loads only when the remembered choice differs from the loaded one, so coming back to the
    // page with the same key doesn't read the file again.
    if (!(reference == m_ReferenceSelection))
    {
        try
        {
            LoadReference(reference);
        }
        catch (const VhError&)
        {
            // A remembered file that can no longer be read must not keep the page from opening, so
            // the error ends here and the choice is dropped.
            m_ReferenceSelection = VhString();
        }
    }
    const VhString sample = m_Job->sampleSelections.GetString(key, VhString(""));
    if (!(sample == m_SampleSelection))
    {
        try
        {
            LoadSample(sample);
        }
        catch (const VhError&)
        {
            m_SampleSelection = VhString();
        }
    }
    SendValue(VhProfilingSetProfileType, m_Job->profileType);
    Refresh();
}

void VhAppProfilingSelectTargetPanel::Refresh()
{
    // Must be up to date before the loop below, which filters the charts by it.
    m_Job->instrumentFamily = VhInstrumentFamily(Seams().Devices().GetDeviceName());
    const VhString task = VhString::Format("%d", m_Job->task);
    SendText(VhProfilingAddRefFile, VhString(""));
    const VhChartMgr& charts = m_Job->referenceCharts;
    for (int32_t i = 0; i < charts.GetCount(); ++i)
    {
        const VhChartRecord record = charts.GetRecord(i);
        if (!charts.Matches(record, task, m_Job->instrumentFamily, m_Job->colorSpace)) continue;
        if (m_ReferenceSelection.IsEmpty()) m_ReferenceSelection = record.fileName;
        SendText(VhProfilingAddRefFile, record.fileName);
    }
    SendText(VhProfilingSetRefSelection, m_ReferenceSelection);
    SendText(VhProfilingAddSampleFile, VhString(""));
    const VhChartMgr& samples = m_Job->sampleFiles;
    for (int32_t i = 0; i < samples.GetCount(); ++i)
    {
        const VhChartRecord record = samples.GetRecord(i);
        // Measurements are matched with an empty family, so unlike the charts they are not tied to
        // the current instrument.
        if (samples.Matches(record, task, VhString(), m_Job->colorSpace))
            SendText(VhProfilingAddSampleFile, record.fileName);
    }
    SendText(VhProfilingSetSampleSelection, m_SampleSelection);
    SendValue(VhProfilingSetDoMeasurement, m_Job->doMeasurement ? 1 : 0,
              m_Job->hasMeasurementData ? 1 : 0);
}

void VhAppProfilingSelectTargetPanel::LoadReference(const VhString& name)
{
    // A partial measurement lies in the measurement folder, not among the charts. LoadSample also
    // fills the chart's device values and row length, so measuring can go on from it.
    if (FirstWordIsTemp(name))
        LoadSample(name);
    else if (!name.IsEmpty())
    {
        VhColorChart chart;
        // Reads into a local chart first: if this throws, the panel's data and selection are still
        // the previous ones.
        VhReadResourceChart(chart, VhReferenceFilesFolder, name);
        m_ChartDevice = chart.GetData(VhColorClassDevice);
        m_SampleMeasured = chart.GetData(VhColorClassCIE);
        m_ReferenceRowLength = chart.GetKeyword("LGOROWLENGTH", VhString("0")).ToLong();
        m_InstrumentName = chart.GetKeyword("INSTRUMENT", VhString("Virtual Device"));
        m_ReferenceFrame.SetData(m_ChartDevice, m_ReferenceRowLength);
    }
    else
    {
        m_ChartDevice = VhMatrix();
        m_ReferenceRowLength = 0;
    }
    m_ReferenceSelection = name;
    m_Job->lastDataFileName = name;
}

void VhAppProfilingSelectTargetPanel::LoadSample(const VhString& name)
{
    // Clearing the measurement leaves m_ChartDevice alone, so a chosen chart survives it.
    if (name.IsEmpty())
    {
        m_SampleMeasured = VhMatrix();
        m_SampleDevice = VhMatrix();
    }
    else
    {
        VhColorChart chart;
        VhReadResourceChart(chart, VhMeasurementDataFolder, name);
        m_SampleMeasured = chart.GetData(VhColorClassCIE);
        m_SampleDevice = chart.GetData(VhColorClassDevice);
        m_SampleRowLength = chart.GetKeyword("LGOROWLENGTH", VhString("0")).ToLong();
        // A measurement carries its own chart, which replaces the one chosen before.
        m_ChartDevice = m_SampleDevice;
        m_ReferenceRowLength = m_SampleRowLength;

        VhMatrix shown;
        if (m_SampleMeasured.GetCols() > 0)
            VhConvertColorMatrix(shown, VhColorTypeLab, m_SampleMeasured);
        if (m_SampleDevice.GetCols() > 0)
        {
            VhMatrix deviceLab;
            VhConvertColorMatrix(deviceLab, VhColorTypeLab, m_SampleDevice);
            // Lightness 100 becomes 75 and 0 becomes 50, and a colour value of 40 shrinks to 10,
            // so unmeasured patches stay recognisable but pale.
            VhEvaluateTrafo fade{VhString(FadeFormula)};
            VhMatrix faded = fade.ApplyMatrix(deviceLab);
            faded.SetType(VhColorTypeLab);
            // With no measured values, or a different number of them, the picture starts out
            // wholly faded; the loop then puts back only what was measured for a matching count.
            if (shown.GetCols() != faded.GetCols()) shown = faded;
            for (int32_t i = 0; i < shown.GetCols(); ++i)
                if (m_SampleMeasured.GetCols() <= i || m_SampleMeasured.GetColumn(i).Get(0) < 0)
                    shown.SetColumn(i, faded.GetColumn(i));
        }
        m_SampleFrame.SetData(shown, m_SampleRowLength);
    }
    m_SampleSelection = name;
    m_Job->lastDataFileName = name;
}

VhString VhAppProfilingSelectTargetPanel::Import(const VhString& path)
{
    VhFileSpec spec;
    spec.SetPath(path);
    // The empty path is tested first, so the file system is not asked about it.
    if (path.IsEmpty() || !VhSystem::FileExists(spec))
        VH_THROW_MSG(VhFileInvalidDesc, (VhString("No such file to import: ") + path).CStr());
    VhColorChart chart;
    try
    {
        VhReadChartFile(chart, spec);
    }
    catch (const VhError& error)
    {
        // Whatever the reader's error was, the caller gets one error code, with the path and the
        // reader's text in the message.
        VH_THROW_MSG(VhWrongDataType,
                     (VhString("Not a chart: ") + path + " (" + error.GetText() + ")").CStr());
    }
    // A file can be read without error and still hold no data block; it is refused before anything
    // is copied.
    if (chart.GetBlockCount() == 0)
        VH_THROW_MSG(VhWrongDataType, (VhString("Not a chart: ") + path).CStr());
    const VhMatrix measured = chart.GetData(VhColorClassCIE);
    const bool isMeasurement = measured.GetCols() > 0;
    bool incomplete = false;
    // One negative first value is enough to call the measurement incomplete, so the loop stops
    // there.
    for (int32_t i = 0; isMeasurement && i < measured.GetCols() && !incomplete; ++i)
        incomplete = measured.GetColumn(i).Get(0) < 0;

    // Year, month and day, T, hour, minute and second, digits only.
    VhDateTime now = Seams().Now();
    now.zoneDesignator = 0;
    const VhString stamp = now.ToISO8601("", "");
    const VhString prefix = !isMeasurement ? VhString("")
                            : incomplete   ? VhString("Temp ")
                                           : VhString("Measurement ");
    // An incomplete "chart.txt" imported on 5 March 2024 at 14:07:09 becomes "Temp
    // chart_20240305T140709.txt". The prefix matters later, because LoadReference recognises
    // partial measurements by it.
    VhString fileName = prefix + spec.GetBaseName() + "_" + stamp;
    if (!spec.GetExtension().IsEmpty()) fileName += VhString(".") + spec.GetExtension();
    const VhString name =
        VhStoreProfilingFile(isMeasurement ? VhMeasurementDataFolder : VhReferenceFilesFolder,
                             fileName, VhReadWholeFile(spec));
    // The lists are read again before Refresh, so that they include the new file.
    m_Job->LoadCharts();
    // A partial measurement switches measuring on, which brings the measuring page back into the
    // route.
    m_Job->doMeasurement = incomplete;
    m_Job->hasMeasurementData = isMeasurement;
    Refresh();
    // The next page depends on the flag just set, so the tabs have to be sent again.
    ProfilingGuide()->UpdateButtons();
    SendText(VhProfilingImportReference, name);
    return name;
}

void VhAppProfilingSelectTargetPanel::OpenFile(const VhString& path)
{
    VhFileSpec spec;
    spec.SetPath(path);
    const VhString text = VhReadWholeFile(spec);
    // The measuring switch alone decides whether the file is stored and loaded as a chart or as a
    // measurement; its content is not examined for that. Unlike Import, this keeps the file's own
    // name without a time stamp.
    if (m_Job->doMeasurement)
    {
        const VhString name =
            VhStoreProfilingFile(VhReferenceFilesFolder, spec.GetFileName(), text);
        m_Job->referenceCharts.AddFile(name);
        LoadReference(name);
    }
    else
    {
        const VhString name =
            VhStoreProfilingFile(VhMeasurementDataFolder, spec.GetFileName(), text);
        m_Job->sampleFiles.AddFile(name);
        LoadSample(name);
    }
    Refresh();
}

template <class F>
void VhAppProfilingSelectTargetPanel::LoadChosen(const char* logFormat, const VhString& name,
                                                 F load)
{
    // The format must hold exactly one %s, for the name.
    VhDebugPrintf(0, logFormat, name.CStr());
    try
    {
        load(name);
    }
    catch (const VhError&)
    {
        // The loaders set the selection as their last step, so after a failed read Refresh sends
        // the previous choice back to the window. The error then goes on to the caller.
        Refresh();
        throw;
    }
    ProfilingGuide()->UpdateButtons();
}

int32_t VhAppProfilingSelectTargetPanel::HandleMessage(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhProfilingSetRefSelection:
        LoadChosen("Loading reference data: %s\n", text,
                   [this](const VhString& name) { LoadReference(name); });
        break;
    case VhProfilingSetResumeSelection:
        // Resuming takes the same way as choosing a chart; LoadReference tells the two apart by
        // the file name.
        LoadChosen("Loading resume data: %s\n", text,
                   [this](const VhString& name) { LoadReference(name); });
        break;
    case VhProfilingSetSampleSelection:
        LoadChosen("Loading sample data: %s\n", text,
                   [this](const VhString& name) { LoadSample(name); });
        break;
    case VhProfilingSetDoMeasurement:
        m_Job->doMeasurement = message.GetValue1() != 0;
        m_Job->hasMeasurementData = message.GetValue2() != 0;
        ProfilingGuide()->UpdateButtons();
        break;
    case RefreshTargetCommand:
        Refresh();
        break;
    case VhProfilingImportReference:
        VhDebugPrintf(0, "Importing reference data: %s\n", text.CStr());
        Import(text);
        break;
    case VhOpen:
        // An open command meant for another window is ignored.
        if (message.GetTarget() == GetPartner()) OpenFile(text);
        break;
    default:
        break;
    }
    return 0;
}

bool VhAppProfilingSelectTargetPanel::CanDeActivate(bool forward)
{
    // Going back needs no data, so an incomplete choice never traps the user here.
    if (!forward) return true;
    // The switch decides which data is required: a chart to measure, or the device values of a
    // finished measurement.
    if (m_Job->doMeasurement && m_ChartDevice.GetCols() == 0)
    {
        Alert("Please choose a testchart before you proceed.");
        return false;
    }
    if (!m_Job->doMeasurement && m_SampleDevice.GetCols() == 0)
    {
        Alert("Please choose measurement data before you proceed.");
        return false;
    }
    return true;
}

void VhAppProfilingSelectTargetPanel::Commit()
{
    if (m_Job->doMeasurement)
    {
        // The row length goes with the chart, since the measuring page passes both to the device.
        m_Job->deviceValues = m_ChartDevice;
        m_Job->referenceRowLength = m_ReferenceRowLength;
    }
    else
        m_Job->deviceValues = m_SampleDevice;
    // Copied when measuring too: after a resumed partial measurement, the measuring page hands
    // these values to the device along with the chart.
    m_Job->measuredValues = m_SampleMeasured;
    m_Job->sampleRowLength = m_SampleRowLength;
    // Must be the same key that Activate looks up, or the choice would not be found on the next
    // visit.
    const VhString key = m_Job->SelectionKey();
    m_Job->referenceSelections.SetString(key, m_ReferenceSelection);
    m_Job->sampleSelections.SetString(key, m_SampleSelection);
}
