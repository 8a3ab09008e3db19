/*
 * Runs a measuring table that reads a chart in pages or, for the Spectropad, in rows. Geometry and
 * options travel as text queries; a run itself is a blocking plug-in call on its own thread,
 * followed from idle messages. The shared chart definition must hold a page grid before a run,
 * which PositionDevice sees to. DoMeasurement then sends the patch colours and starts the thread,
 * each tick stores the latest reading, and the tick that finds the thread ended collects all
 * readings. The current patch, part position and page number link a run to the chart.
 */
#include "VhAppMeasBarbieriSpectroReflective.h"

#include "VhApplication.h"
#include "VhChartDefinition.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhSystem.h"
#include "VhVector.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kTableShortAnswer = 10;
constexpr int32_t kTableStepsAnswer = 50;
constexpr int32_t kTableAnswer = 100;
constexpr int32_t kTableLongAnswer = 4096;
// The instrument mode of the table's page runs.
constexpr int32_t kTableDeviceMode = 5;
constexpr int32_t kTableDefaultPatchSize = 10;

VhChartDefinition& TableChart()
{
    return VhChartDefinition::GetInstance();
}

// A number the table wrote; a comma counts as decimal point.
double TableNumber(const VhString& text)
{
    // The conversion stops at the first character it cannot read, so with a point as the locale's
    // decimal sign "2,5" would otherwise give 2. Text without a number gives 0.
    std::string number = text.CStr();
    std::replace(number.begin(), number.end(), ',', '.');
    return std::strtod(number.c_str(), nullptr);
}

VhString TableChartText(const VhChartDefinition& chart)
{
    // The ten fields stand in the order in which ApplyChartOptions reads them, so both must change
    // together. Sizes are rounded to whole numbers: 9.6 travels as 10.
    return VhString::Format("%d %d %.0f %.0f %d %d %.0f %.0f %.0f %.0f", chart.numberOfPatches,
                            chart.numberOfPages, chart.chartWidth, chart.chartHeight,
                            chart.patchesPerPageX, chart.patchesPerPageY, chart.patchWidth,
                            chart.patchHeight, chart.patchGapX, chart.patchGapY);
}
} // namespace

void VhBarbieriMeasureThread::RequestStop()
{
    // Run sits inside one plug-in call and never looks at a stop request, so the cancel query has
    // to go out from the calling thread to make that call return.
    if (m_Device) m_Device->Query("CancelMeasurement", nullptr, nullptr, 0);
    VhThread::RequestStop();
}

// The empty colour follows the patch colours that StartTableMeasurement has sent through the same
// call, so the thread must not start before they are all sent.
void VhBarbieriMeasureThread::Run()
{
    // The table's plug-in returns only when the run has ended or was cancelled.
    if (m_Device) m_Device->SetPatchColor(VhVector());
}

VhAppMeasBarbieriSpectroReflective::VhAppMeasBarbieriSpectroReflective()
{
    m_MeasureMode = ModeScanRow;
    UpdateMarks();
    if (VhApplication* application = VhGetApplication())
        TableChart().userFileName =
            application->GetApplicationName() + "-Barbieri-ChartDefinitions.txt";
}

VhAppMeasBarbieriSpectroReflective::~VhAppMeasBarbieriSpectroReflective()
{
    // Ends a run and gives the device back while this class's members still exist; a call made in
    // a destructor does not reach an override of a derived class.
    CloseDevice();
}

bool VhAppMeasBarbieriSpectroReflective::IsSpectropad()
{
    return GetDeviceName() == kSpectropadName;
}

VhString VhAppMeasBarbieriSpectroReflective::AskTable(const char* key, const VhString& value,
                                                      int32_t size)
{
    // An empty value goes out as a null pointer, not as an empty text. The setters below use that
    // to read a state back without sending a new one.
    return VhAskMeasDevice(m_Device, key, value.IsEmpty() ? nullptr : value.CStr(), size);
}

// Precondition: m_Device is set. The answer, if there is one, is not fetched; use AskTable for
// that.
void VhAppMeasBarbieriSpectroReflective::TellTable(const char* key, const VhString& value)
{
    m_Device->Query(key, value.IsEmpty() ? nullptr : value.CStr(), nullptr, 0);
}

void VhAppMeasBarbieriSpectroReflective::SaveChartDefinition()
{
    TableChart().Save();
}

VhMeasDevice* VhAppMeasBarbieriSpectroReflective::OpenDevice()
{
    // A preset device takes precedence and skips the device manager, with its name selection and
    // mode setting. A device that is already open is returned unchanged.
    if (m_PresetDevice) m_Device = m_PresetDevice;
    if (m_Device) return m_Device;
    SendToWindow(VhCustomCmd, 1, VhString("BusyMessage"));
    try
    {
        VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
        manager->SelectDevice(m_DeviceNameText.IsEmpty() ? VhString(kDefaultDeviceName)
                                                         : m_DeviceNameText);
        manager->SetDeviceMode(1);
        m_Device = manager->OpenDevice(true, GetHandle());
        // This has to follow the assignment of m_Device, because SetMeasureMode passes the
        // instrument mode on only when a device is open.
        SetMeasureMode(m_MeasureMode);
        SendToWindow(VhInformationMessage, 34, VhString("eMeasDeviceFound"));
        SendMeasureModes();
    }
    catch (...)
    {
        // The busy message must come down on this path too. The exception is passed on after the
        // alert, so callers still learn that no device was opened.
        SendToWindow(VhCustomCmd, 0, VhString("BusyMessage"));
        StopMeasuring();
        SendToUI(VhCommMessage(VhShowAlert, 0, 8, VhString("eNoMeasDeviceFoundStr"), 0));
        throw;
    }
    SendToWindow(VhCustomCmd, 0, VhString("BusyMessage"));
    return m_Device;
}

void VhAppMeasBarbieriSpectroReflective::Init(VhMeasDevice* presetDevice)
{
    VhAppMeasReflectiveBase::Init(presetDevice);
    SendToWindow(VhMeasureWinOverrideEvaluation, m_OverrideAllTests ? 1 : 0, VhString(""), 1);
    SendToWindow(VhMeasureWinStartStop, 0, VhString(""));
    SendToWindow(VhMeasureWinDeviceOpts, 1, GetDeviceName());
    // With "-1" the table's answers reach the window, but SetTableOption leaves the preferences
    // alone, as it stores only for numbers from 0 on. Without a device the four calls do nothing.
    SetObserver("-1");
    SetIlluminant("-1");
    SetMeasurementCondition("-1");
    SetApertureSize("-1");
}

// The argument is ignored: whatever is asked for, the mode stays a row scan and the device gets
// the fixed mode of the page runs.
void VhAppMeasBarbieriSpectroReflective::SetMeasureMode(int32_t)
{
    m_MeasureMode = ModeScanRow;
    if (m_Device) m_Device->SetMode(kTableDeviceMode);
    UpdateMarks();
}

void VhAppMeasBarbieriSpectroReflective::SendMeasureModes()
{
    SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString(""), -1);
    SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString("MeasureModeScanRow"), ModeScanRow);
    // The mode goes out as an offset from ModeScanRow, so the row scan is sent as 0.
    SendToWindow(VhMeasureWinMode, m_MeasureMode - ModeScanRow, VhString(""));
}

bool VhAppMeasBarbieriSpectroReflective::IsButtonPressed()
{
    if (!m_Device) return false;
    // An empty or non-numeric answer converts to 0 and counts as not pressed.
    return std::atoi(VhAskMeasDevice(m_Device, "Button", "", kTableShortAnswer).CStr()) != 0;
}

void VhAppMeasBarbieriSpectroReflective::PollDevice()
{
    // The button counts only between runs; a press while the thread exists cannot start a second
    // one. Marks are updated even without a device.
    if (m_Device && !m_MeasureThread)
    {
        if (IsButtonPressed()) DoMeasurement();
        UpdateGuidance();
    }
    UpdateMarks();
}

int32_t VhAppMeasBarbieriSpectroReflective::HandleMessage(const VhCommMessage& message)
{
    // Closing gives a reference back; the model lives until its handler returns.
    const VhObjectPtr<VhAppMeasBarbieriSpectroReflective> keep(this);
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        if (!m_Device) return 0;
        HandleTableTick();
        return VhAppMeasReflectiveBase::HandleMessage(message);
    case VhCloseWindow:
        CloseDevice();
        Close();
        return 0;
    case VhColorSelection:
    {
        const int32_t patch = message.GetValue1();
        if (message.GetValue2() != 1 || patch == -1) return 0;
        if (PatchCount() > 0)
            SendToWindow(VhMeasureWinComplete, 0, VhString(""), IsCMYKChart() ? 1 : 0);
        // Only the Spectropad lets a click choose what is measured next: the row of the clicked
        // patch becomes the part position and is told to the device. For other tables the current
        // patch stays as it is.
        if (!IsSpectropad()) return 0;
        m_Complete = false;
        m_CurrentPatch = patch;
        int32_t row = -1;
        int32_t column = -1;
        GetPosition(patch, &row, &column);
        m_PartPosition = row;
        if (m_Device) TellTable("SetActualRow", VhString::Format("%d", row));
        return 0;
    }
    case VhMeasureWinStartStop:
        if (m_Device)
        {
            StartStop(message.GetValue1() == 1);
            SendToWindow(VhMeasureWinShowWarning, 0, VhString(""));
        }
        return 0;
    case VhMeasureWinTargetOpts:
        if (m_Device) ApplyChartOptions(message.GetText());
        return 0;
    case VhMeasureWinTargetOptsData:
        if (m_Device) HandleTargetOption(message.GetValue1(), message.GetText());
        return 0;
    case VhMeasureWinKeyPress:
        if (m_Device)
        {
            // An empty text moves nothing but still refreshes the window: the corners are read
            // back and the head position is sent again.
            if (!message.GetText().IsEmpty()) TellTable("MoveHead", message.GetText());
            SetTargetCorners("");
            SendPosition();
        }
        return 0;
    case VhMDSelectDevice:
        // Goes straight to the handler of VhAppMeasWindowBase, past the one of
        // VhAppMeasReflectiveBase that the other forwarded messages take.
        return VhAppMeasWindowBase::HandleMessage(message);
    default:
        return VhAppMeasReflectiveBase::HandleMessage(message);
    }
}

void VhAppMeasBarbieriSpectroReflective::HandleTargetOption(int32_t id, const VhString& text)
{
    switch (id)
    {
    case TargetCorners:
        SetTargetCorners(text);
        break;
    case HeadPosition:
        // An empty text is dropped here and for the automatic positioning, whereas for the corners
        // it passes through and reads them back.
        if (text.IsEmpty()) break;
        TellTable("GetPosition", text);
        SendPosition();
        break;
    case AutoPositioning:
        if (!text.IsEmpty()) SetAutoPositioning(text);
        break;
    case Observer:
        SetObserver(text);
        break;
    case Illuminant:
        SetIlluminant(text);
        break;
    case MeasurementCondition:
        SetMeasurementCondition(text);
        break;
    case ApertureSize:
        SetApertureSize(text);
        break;
    case RunAutoPositioning:
        TellTable("DoAutoPositioning");
        SetAutoPositioning(text);
        break;
    case MarkerPositioning:
        SetMarkerPositioning(text);
        break;
    default:
        break;
    }
}

void VhAppMeasBarbieriSpectroReflective::ApplyChartOptions(const VhString& text)
{
    VhChartDefinition& chart = TableChart();
    // Fields are read as whole numbers, so 9.5 is cut to 9, and a field without a number becomes
    // 0. The table receives the text itself, not these converted values.
    const auto number = [&](int32_t i) { return std::atoi(text.GetToken(i).CStr()); };
    chart.numberOfPatches = number(0);
    chart.numberOfPages = number(1);
    chart.chartWidth = number(2);
    chart.chartHeight = number(3);
    chart.patchesPerPageX = number(4);
    chart.patchesPerPageY = number(5);
    chart.patchWidth = number(6);
    chart.patchHeight = number(7);
    chart.patchGapX = number(8);
    chart.patchGapY = number(9);
    TellTable("SetChartOpts", text);
    SaveChartDefinition();
}

void VhAppMeasBarbieriSpectroReflective::PositionDevice(const VhString& chartName)
{
    if (!m_Device) return;
    VhChartDefinition& chart = TableChart();
    chart.Load(chartName);
    // A known number of patches overrides the one stored with the chart.
    if (PatchCount() > 0 && chart.numberOfPatches != PatchCount())
        chart.numberOfPatches = PatchCount();
    // The page's Y count comes from the grid's width and its X count, further down, from the
    // grid's height: the table's axes are swapped against the grid. Y is filled only when missing,
    // X is replaced every time.
    if (chart.patchesPerPageY < 1) chart.patchesPerPageY = GridWidth();
    if (chart.patchesPerPageY < 1)
        VH_THROW_MSG(VhArgErr, "The chart gives no number of patches per page");
    const bool spectropad = IsSpectropad();
    if (spectropad)
    {
        chart.patchHeight = kTableDefaultPatchSize;
        // A height of 0 forces the branch below that derives the chart height from the default
        // patch size, so a stored height has no effect for the Spectropad.
        chart.chartHeight = 0.0;
    }
    else if (chart.patchHeight <= 0.0)
        chart.patchHeight = kTableDefaultPatchSize;
    if (chart.patchGapY < 0.0) chart.patchGapY = 1.0;
    // Chart and patch size are made to agree, a given chart size winning. Patches of 10 with a gap
    // of 1 in 20 lines give a height of 220; a given height of 220 leads back to 220 / 20 - 1 =
    // 10. The width below works the same way.
    if (chart.chartHeight <= 0.0)
        chart.chartHeight = (chart.patchHeight + chart.patchGapY) * chart.patchesPerPageY;
    else
        chart.patchHeight = chart.chartHeight / chart.patchesPerPageY - chart.patchGapY;
    chart.patchesPerPageX = GridHeight();
    if (chart.patchesPerPageX < 1)
        VH_THROW_MSG(VhArgErr, "The chart gives no number of patches per page");
    if (chart.patchWidth <= 0.0) chart.patchWidth = kTableDefaultPatchSize;
    if (chart.patchGapX < 0.0) chart.patchGapX = 1.0;
    if (chart.chartWidth <= 0.0)
        chart.chartWidth = (chart.patchWidth + chart.patchGapX) * chart.patchesPerPageX;
    else
        chart.patchWidth = chart.chartWidth / chart.patchesPerPageX - chart.patchGapX;
    chart.ComputePageCount();
    // The Spectropad starts at the end of the chart, the other tables at the beginning. With 100
    // patches and 10 per row it begins at patch 99 in row 9.
    m_CurrentPatch = spectropad ? chart.numberOfPatches - 1 : 0;
    m_PartPosition = spectropad ? m_CurrentPatch / chart.patchesPerPageX : 0;
    SendToWindow(VhMeasureWinTargetOpts, 1, TableChartText(chart));
    SendToWindow(VhInformationMessage, 0,
                 VhTranslateText("Initialising the measurement device ...",
                                 "Initialising the measurement device ..."));
    SetMarkerPositioning(chart.useMarkerPositioning ? "1" : "0");
    SetTargetCorners(chart.targetCorners);
    if (m_Device && !spectropad)
    {
        // SetTargetCorners has just refreshed these lines of tab-separated pairs. The line end is
        // no separator here, so the second token runs on into the next line and atoi stops at the
        // break: "10\t20\n300\t20" moves the head to 10 and 20.
        const VhString& corners = chart.targetCorners;
        const char* separators = " \t";
        TellTable("MoveHead",
                  VhString::Format("ABS\t%d\t%d",
                                   std::atoi(corners.GetToken(0, false, separators).CStr()),
                                   std::atoi(corners.GetToken(1, false, separators).CStr())));
    }
    SetObserver("0");
    SetIlluminant("0");
    VhDataBase* preferences = VhGetApplication() ? VhGetApplication()->GetPreferences() : nullptr;
    // The key matches the one SetTableOption writes: device name plus suffix. Without preferences
    // the value is "1".
    const auto preference = [&](const char* suffix) {
        return preferences ? preferences->GetString(m_DeviceNameText + suffix, "1") : VhString("1");
    };
    SetMeasurementCondition(preference("-MeasurementCondition"));
    SetApertureSize(preference("-ApertureSize"));
    // The empty text only fetches the present state for the window; nothing is switched.
    SetAutoPositioning("");
    SendPosition();
    SetTargetCorners("");
    // The end mark goes out after all the option data above.
    SendToWindow(VhMeasureWinTargetOptsData, SetUpEnd, VhString(""));
    if (m_CurrentPatch >= 0)
        SendToWindow(VhCustomCmd, 0, VhString::Format("ScrollToPatch %d", m_CurrentPatch));
}

void VhAppMeasBarbieriSpectroReflective::SetTargetCorners(const VhString& text)
{
    if (!m_Device) return;
    // An empty text changes no corner; the rest of the method then serves as a refresh from the
    // table.
    if (!text.IsEmpty()) TellTable("SetTargetCorners", text);
    VhRefArray<VhString> lines;
    AskTable("GetTargetCorners", VhString(), kTableAnswer).Split(lines, '\n');
    VhString corners;
    for (int32_t i = 0; i < lines.GetCount(); ++i)
    {
        const VhString& line = lines.GetAt(i);
        // A trailing line end leaves an empty line, which names no corner.
        if (line.CountTokens() == 0) continue;
        if (!corners.IsEmpty()) corners += "\n";
        // Each corner is rewritten as two whole numbers with a tab between them. The comparison
        // below thus sees changed values, not a different spelling, and the definition is saved
        // only when a corner has really moved.
        corners += VhString::Format("%d\t%d", std::atoi(line.GetToken(0).CStr()),
                                    std::atoi(line.GetToken(1).CStr()));
    }
    VhChartDefinition& chart = TableChart();
    if (corners != chart.targetCorners)
    {
        chart.targetCorners = corners;
        SaveChartDefinition();
    }
    SendToWindow(VhMeasureWinTargetOptsData, TargetCorners, corners);
}

void VhAppMeasBarbieriSpectroReflective::SendPosition()
{
    if (!m_Device || IsSpectropad()) return;
    SendToWindow(VhMeasureWinTargetOptsData, HeadPosition,
                 AskTable("GetPosition", VhString(), kTableAnswer));
}

void VhAppMeasBarbieriSpectroReflective::GetStepsPerMM(double* x, double* y)
{
    if (!m_Device) return;
    const VhString answer = AskTable("GetStepsPerMM", VhString(), kTableStepsAnswer);
    const double stepsX = TableNumber(answer.GetToken(0));
    const double stepsY = TableNumber(answer.GetToken(1));
    // More than a query: the steps also go into the shared chart definition to set its size from
    // the corners. Either pointer may be null, and without a device neither target is written.
    TableChart().SetSizeFromCorners(stepsX, stepsY);
    if (x) *x = stepsX;
    if (y) *y = stepsY;
}

void VhAppMeasBarbieriSpectroReflective::SetTableSwitch(const char* key, int32_t id,
                                                        const VhString& text)
{
    if (!m_Device) return;
    // The window shows what the table answers, not what was sent. Any answer other than "0", even
    // an empty one, appears as on.
    const bool off = AskTable(key, text, kTableShortAnswer) == "0";
    SendToWindow(VhMeasureWinTargetOptsData, id, VhString(off ? "0" : "1"));
}

void VhAppMeasBarbieriSpectroReflective::SetAutoPositioning(const VhString& text)
{
    SetTableSwitch("AutoPositioning", AutoPositioning, text);
}

void VhAppMeasBarbieriSpectroReflective::SetMarkerPositioning(const VhString& text)
{
    SetTableSwitch("MarkerPositioning", MarkerPositioning, text);
}

void VhAppMeasBarbieriSpectroReflective::SetTableOption(const char* key,
                                                        const char* preferenceSuffix, int32_t id,
                                                        const VhString& text)
{
    if (!m_Device) return;
    const VhString answer = AskTable(key, text, kTableAnswer);
    // An empty text converts to 0, so its answer is stored in the preferences as well; only a
    // negative number such as "-1" asks without storing. What is stored is the table's answer, not
    // the text sent.
    const int32_t sent = std::atoi(text.CStr());
    SendToWindow(VhMeasureWinTargetOptsData, id, answer, sent);
    VhApplication* application = VhGetApplication();
    if (sent >= 0 && application)
        application->GetPreferences()->SetKeyString(m_DeviceNameText + preferenceSuffix, answer);
}

void VhAppMeasBarbieriSpectroReflective::SetObserver(const VhString& text)
{
    SetTableOption("Observer", "-Observer", Observer, text);
}

void VhAppMeasBarbieriSpectroReflective::SetIlluminant(const VhString& text)
{
    SetTableOption("Illuminant", "-Illuminant", Illuminant, text);
}

void VhAppMeasBarbieriSpectroReflective::SetMeasurementCondition(const VhString& text)
{
    SetTableOption("MeasurementCondition", "-MeasurementCondition", MeasurementCondition, text);
}

void VhAppMeasBarbieriSpectroReflective::SetApertureSize(const VhString& text)
{
    SetTableOption("ApertureSize", "-ApertureSize", ApertureSize, text);
}

void VhAppMeasBarbieriSpectroReflective::UpdateDisplay()
{
    m_DataPane.SetData(m_Measurements, m_RowLength);
    m_DevicePane.SetData(m_DeviceValues, m_RowLength);
    UpdateMarks();
    UpdateGuidance();
}

void VhAppMeasBarbieriSpectroReflective::MarkCurrentPatches()
{
    // Nothing is sent while mode and patch are the same as at the last mark, which keeps the
    // repeated calls from polling cheap.
    if (m_LastMark[0] == m_MeasureMode && m_LastMark[1] == m_CurrentPatch) return;
    // The text starts with the mark colour, followed by patch indices. With a line length of 10,
    // patch 23 in row 2 marks 20 to 29 in a row scan, or 3, 13, 23 and so on in a column scan.
    // Without a valid patch the colour goes out alone.
    VhString text("255 255 0 ");
    const int32_t current = m_CurrentPatch;
    if (current >= 0 && current < PatchCount())
    {
        int32_t row = 0;
        int32_t column = 0;
        GetPosition(current, &row, &column);
        const int32_t mapped = MapMeasureMode(m_MeasureMode);
        const int32_t ln = GetLineLength();
        if (mapped == ModeScanRow)
        {
            for (int32_t i = 0; i < ln; ++i)
                text += VhString::Format("%d ", ln * row + i);
        }
        else if (mapped == ModeScanColumn)
        {
            const int32_t lines = GetLineCount();
            for (int32_t i = 0; i < lines; ++i)
                text += VhString::Format("%d ", current % ln + i * ln);
        }
        else
            VH_THROW_MSG(VhArgErr, "The measuring table marks whole lines only");
    }
    // Remembered only once the text is complete, so an exception above does not make the next call
    // skip the mark.
    m_LastMark[0] = m_MeasureMode;
    m_LastMark[1] = current;
    SendToWindow(VhColorMarkColors, 0, text);
    if (current >= 0) SendToWindow(VhCustomCmd, 0, VhString::Format("ScrollToPatch %d", current));
}

void VhAppMeasBarbieriSpectroReflective::UpdateGuidance()
{
    if (m_MeasureThread) SetCompletionShown(false);
    // The text is taken out of the member and so shown once; the next tick has to supply a new
    // one. The completion notice replaces it.
    VhString text = m_StatusText;
    m_StatusText = VhString();
    if (GetMeasuredCount() >= m_Measurements.GetCols() && IsComplete() && m_CompletionNotice)
    {
        text = "Measurement is complete";
        if (PatchCount() > 0) SendToWindow(VhMeasureWinComplete, 1, text, IsCMYKChart() ? 1 : 0);
        SetCompletionShown(true);
        return;
    }
    if (text.IsEmpty()) return;
    // During a run, or while the button is held, the text goes to the status display, otherwise
    // out as an information message. The button is asked only when no run is going.
    if (m_MeasureThread || IsButtonPressed())
        SendToWindow(VhMeasureWinShowStatus, 0, text);
    else
        SendToWindow(VhInformationMessage, 0, text);
}

void VhAppMeasBarbieriSpectroReflective::StartMeasuring()
{
    VhSystem::KeepAwake(true);
    m_CurrentPatch = IsSpectropad() ? m_Measurements.GetCols() - 1 : 0;
}

// Sends the table's own command and resets the current patch, but does not create the run thread;
// that happens in DoMeasurement.
void VhAppMeasBarbieriSpectroReflective::StartStop(bool start)
{
    if (m_Device) TellTable(start ? "StartMeasurement" : "CancelMeasurement");
    SendToWindow(VhMeasureWinStartStop, start ? 1 : 0, VhString(""));
    if (start)
        StartMeasuring();
    else
        StopMeasuring();
}

bool VhAppMeasBarbieriSpectroReflective::EndMeasureThread()
{
    VhBarbieriMeasureThread* thread = m_MeasureThread;
    if (!thread) return true;
    // Cleared before the waiting starts, so a nested call finds no thread to end a second time.
    // Stop can return while the thread is still running, which is why its state is asked again
    // before the release.
    m_MeasureThread = nullptr;
    thread->RequestStop();
    thread->Stop();
    if (!thread->IsRunning())
    {
        thread->Release();
        return true;
    }
    // Its call still runs in the plug-in: neither the thread nor the device may go away under it.
    VhDebugPrintf(0, "%s",
                  "VhAppMeasBarbieriSpectroReflective: the table's run did not end; its "
                  "device stays open");
    SendLog("The measuring table did not end its run; its device stays open.\n");
    // On this path neither the thread object nor the device is released, and m_Device is null when
    // the method returns false.
    m_Device = nullptr;
    return false;
}

void VhAppMeasBarbieriSpectroReflective::DoMeasurement()
{
    VhSystem::KeepAwake(true);
    VhDebugPrintf(
        0, "VhAppMeasBarbieriSpectroReflective::DoMeasurement -> Measuring mode %s, index %s",
        GetMeasureModeName(m_MeasureMode).CStr(), GetPatchLabel(m_CurrentPatch, 3).CStr());
    try
    {
        StartTableMeasurement();
        SendToWindow(VhMeasureWinStartStop, 1, VhString(""));
        VhSystem::Beep(0);
    }
    catch (const VhError& error)
    {
        // The thread is ended before StartStop sends its cancel and resets the window. The error
        // stops here and is shown as a warning, but only a VhError; other exceptions pass through.
        EndMeasureThread();
        StartStop(false);
        SendToWindow(VhMeasureWinShowWarning, 0,
                     VhString::Format("%s (%s)", VhTranslateText("Measurement aborted!").CStr(),
                                      error.GetText()));
        VhSystem::Beep(1);
    }
}

void VhAppMeasBarbieriSpectroReflective::StartTableMeasurement()
{
    if (!m_Device) OpenDevice();
    if (!m_Device) return;
    // An earlier run must be over before new colours are sent, because its thread uses the same
    // device and the same SetPatchColor call.
    if (!EndMeasureThread())
        VH_THROW_MSG(VhUnexpectedErr, "The measuring table did not end its last run");
    const VhChartDefinition& chart = TableChart();
    const int32_t x = chart.patchesPerPageX;
    const int32_t y = chart.patchesPerPageY;
    int32_t row = -1;
    int32_t column = -1;
    if (m_CurrentPatch >= 0 && m_CurrentPatch < PatchCount())
        GetPosition(m_CurrentPatch, &row, &column);
    if (y <= 0 || x <= 0 || row < 0)
        VH_THROW_MSG(VhUnexpectedErr, "The chart has no page grid or no current patch");
    // The row that ends a page already points to the next one, so a run after a finished page
    // moves on. With 10 rows per page, row 8 gives page 0 and row 9 page 1. For 160 patches at 8
    // by 10, row 19 gives page 2, and 2 * 80 reaches the patch count, so it drops back to 1.
    int32_t page = (row + 1) / y;
    // The row that ends the last page would start a page past the chart: it measures its own.
    if (page > 0 && page * x * y >= chart.numberOfPatches) --page;
    TellTable("SetActualRow", VhString::Format("%d", row));
    m_PartPosition = row;
    m_Page = page + 1;
    const bool spectropad = IsSpectropad();
    // The Spectropad reads one row of x patches, the others a whole page cut at the end of the
    // chart: at 8 by 10 with 100 patches, page 1 covers 80 to 99.
    const int32_t first = spectropad ? m_PartPosition * x : page * x * y;
    int32_t end = spectropad ? first + x : std::min(first + x * y, chart.numberOfPatches);
    end = std::min(end, PatchCount());
    const bool columnMajor = IsColumnMajor();
    const int32_t ln = GetLineLength();
    VhObjectPtr<VhCMYKInkModelTrafo> inkModel;
    for (int32_t h = 0; first + h < end; ++h)
    {
        // Here h counts in the table's order and patch is the column in the device values. On a
        // chart that is not column-major at 8 by 10, h = 9 on the first page gives 9 / 8 + (9 % 8)
        // * 10 = 11. For the Spectropad, a line length of 10 and row 2 give 2, 12, 22.
        int32_t patch = 0;
        if (columnMajor)
            patch = first + h;
        else if (spectropad)
            patch = h * ln + m_PartPosition;
        else
            patch = first + h / x + (h % x) * y;
        if (patch < 0 || patch >= PatchCount())
            VH_THROW_MSG(VhIndexError, "The page reaches beyond the chart");
        VhVector color = m_DeviceValues.GetColumn(patch);
        // Device colours are sent as Lab computed through the ink model; other types go unchanged.
        // The model is created at the first device colour and reused for the rest of the page.
        if (VhIsDeviceColorType(color.GetType()))
        {
            if (inkModel == nullptr)
                inkModel = VhObjectPtr<VhCMYKInkModelTrafo>(new VhCMYKInkModelTrafo, true);
            color = VhConvertColor(VhColorTypeLab,
                                   inkModel->Apply(VhConvertColor(VhColorTypeCMYK, color)));
        }
        m_Device->SetPatchColor(color);
    }
    // Started last, once all colours of the page have been handed over.
    m_MeasureThread = new VhBarbieriMeasureThread(m_Device);
    m_MeasureThread->Start();
}

void VhAppMeasBarbieriSpectroReflective::HandleTableTick()
{
    // Fetched on every tick; StoreLastReading fills in a line number if it is empty, and
    // UpdateGuidance uses it up.
    m_StatusText = VhTranslateText(AskTable("GetProgressMessage", VhString(), kTableLongAnswer));
    const VhString error = VhTranslateText(AskTable("GetLastError", VhString(), kTableLongAnswer));
    if (!error.IsEmpty()) SendToWindow(VhMeasureWinShowWarning, 0, error);
    const VhString page = AskTable("GetNewPageOk", VhString(), kTableLongAnswer);
    // Only a page number calls for a new page; an empty answer would restart the table forever.
    if (std::atoi(page.CStr()) >= 1)
    {
        SendToWindow(
            VhInformationMessage, 0,
            VhString::Format(VhTranslateFormat("Please put page %s on the measuring table.").CStr(),
                             page.CStr()),
            -2);
        // The new page is confirmed before the table is told to go on.
        TellTable("SetNewPageOk");
        TellTable("StartMeasurement");
        SendToWindow(VhMeasureWinStartStop, 1, VhString(""));
    }
    if (!m_MeasureThread) return;
    if (m_MeasureThread->IsRunning())
        StoreLastReading();
    else
    {
        // A finished thread still has to be released here. The readings are fetched only
        // afterwards, when no other thread is using the device.
        EndMeasureThread();
        TransferPageMeasurements();
        if (IsComplete())
        {
            // With -1 no patch is marked as current once the chart is complete.
            m_CurrentPatch = -1;
            TellTable("GoHome");
        }
        SendToWindow(VhMeasureWinStartStop, 0, VhString(""));
    }
    UpdateDisplay();
}

void VhAppMeasBarbieriSpectroReflective::StoreLastReading()
{
    VhRefArray<VhString> fields;
    const VhString line = AskTable("GetLastMeasData", VhString(), kTableLongAnswer);
    line.Split(fields, '\t');
    // The line holds page, column, row and then the values, so fewer than four fields means there
    // is no reading yet.
    if (fields.GetCount() >= 4)
    {
        const int32_t page = std::atoi(fields.GetAt(0).CStr());
        const int32_t column = std::atoi(fields.GetAt(1).CStr());
        const int32_t row = std::atoi(fields.GetAt(2).CStr());
        VhString values;
        for (int32_t i = 3; i < fields.GetCount(); ++i)
            values += fields.GetAt(i) + " ";
        VhVector reading(0, VhColorTypeRefl);
        reading.Parse(values);
        const VhChartDefinition& chart = TableChart();
        const int32_t x = chart.patchesPerPageX;
        const int32_t y = chart.patchesPerPageY;
        // Gives the patch's place in the table's order, pages counting from 1: at 8 by 10, page 2,
        // column 3 and row 4 give 3 + 32 + 80 = 115. StorePatchMeasurement translates this into
        // the chart's order.
        const int32_t patch = column + row * x + (std::max(page, 1) - 1) * y * x;
        if (reading.GetSize() > 0 && column >= 0 && row >= 0 && patch >= 0 &&
            patch < chart.numberOfPatches)
            StorePatchMeasurement(patch, reading);
    }
    if (m_StatusText.IsEmpty() && m_PartPosition >= 0)
    {
        int32_t row = -1;
        int32_t column = -1;
        if (m_CurrentPatch >= 0 && m_CurrentPatch < PatchCount())
            GetPosition(m_CurrentPatch, &row, &column);
        m_StatusText = VhString::Format(VhTranslateFormat("Measure line %d ...").CStr(), row + 1);
    }
}

void VhAppMeasBarbieriSpectroReflective::TransferPageMeasurements()
{
    const VhChartDefinition& chart = TableChart();
    // At 8 by 10 the readings of page 2 start at 80. The Spectropad needs no offset, as
    // StorePatchMeasurement adds its row.
    const int32_t offset =
        IsSpectropad() ? 0 : chart.patchesPerPageX * chart.patchesPerPageY * (m_Page - 1);
    std::vector<VhVector> readings;
    try
    {
        // Never more readings than the chart has patches, so a table that never ends its list
        // cannot hang the window.
        while (m_Device && static_cast<int32_t>(readings.size()) < PatchCount())
        {
            VhVector reading;
            m_Device->Measure(reading);
            // An empty reading marks the end of the table's list.
            if (reading.GetSize() == 0) break;
            readings.push_back(reading);
        }
        // Storing waits until the whole list has been read, so an error from Measure leaves the
        // chart's stored values untouched.
        for (size_t j = 0; j < readings.size(); ++j)
        {
            const int32_t index = static_cast<int32_t>(j);
            StorePatchMeasurement(IsSpectropad() ? index : index + offset, readings[j]);
        }
        // The current patch moves on only if there were readings and their evaluation succeeded.
        if (!readings.empty() && EvaluateAllMeasurements()) IncActColor(IsSpectropad());
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "- TransferPageMeasurements: %s", error.GetText());
    }
    UpdateDisplay();
}

void VhAppMeasBarbieriSpectroReflective::StorePatchMeasurement(int32_t index, const VhVector& color)
{
    const int32_t h = GridHeight();
    if (h <= 0) VH_THROW_MSG(VhUnexpectedErr, "The chart has no grid");
    const bool columnMajor = IsColumnMajor();
    // Converts the table's order into the chart's: with a grid height of 8 and a width of 20,
    // index 9 becomes 9 / 8 + 20 * (9 % 8) = 21. A column-major chart needs no conversion.
    if (!columnMajor) index = index / h + GridWidth() * (index % h);
    const bool spectropad = IsSpectropad();
    // A Spectropad index counts within one row, so the row is added here: in column-major order as
    // whole runs of h, otherwise as a plain offset.
    if (spectropad) index += columnMajor ? h * m_PartPosition : m_PartPosition;
    VhAppMeasReflectiveBase::StorePatchMeasurement(index, color);
    // The current patch follows the stored readings, and StartTableMeasurement derives the next
    // page from it. The Spectropad's stays put, as many readings belong to one chosen row.
    if (!spectropad) m_CurrentPatch = index;
}

void VhAppMeasBarbieriSpectroReflective::CloseDevice()
{
    try
    {
        SaveChartDefinition();
    }
    catch (const VhError& error)
    {
        // The device is given back all the same.
        SendLog(VhString::Format("The chart definition was not saved: %s\n", error.GetText()));
    }
    // The run must end before the base class closes the device that its call is still using. If it
    // does not end, EndMeasureThread has already let go of m_Device.
    if (m_MeasureThread)
    {
        if (m_Device) TellTable("CancelMeasurement");
        EndMeasureThread();
    }
    VhAppMeasWindowBase::CloseDevice();
}
