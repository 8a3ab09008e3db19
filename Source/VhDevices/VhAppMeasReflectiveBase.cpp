/*
 * Runs the window logic shared by the measuring windows of printed charts. SetChart fills two
 * panes, one with pale preview colours that readings later replace, one with the chart's device
 * colours. Idle messages then open and poll the instrument while the current patch lies inside the
 * chart. StorePatchMeasurement puts a reading into the matrix, the chart and the patch list, and
 * the update methods turn that shared state into scroll, mark and guidance messages. The measuring
 * mode ties the parts together: it sets the instrument's reading mode, the strips marked and the
 * wording, and is kept in the preferences per device name.
 */
#include "VhAppMeasReflectiveBase.h"

#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhEvaluateTrafo.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhObjectPtr.h"
#include "VhSystem.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The family's open command: the window appears for the model in value1.
constexpr int32_t kMeasWindowOpen = 4600;
constexpr int32_t kMeasDataPaneId = 3011;
constexpr int32_t kMeasDevicePaneId = 3021;
// The three names work in both directions: SendOverrideFlag reports a flag to the window under its
// name, and HandleMessage compares the incoming text with the same constants.
constexpr const char* kOverrideAllTests = "AppMeasReflectiveBase.OverrideAllTests";
constexpr const char* kOverrideMeasureTest = "AppMeasReflectiveBase.OverrideMeasureTest";
constexpr const char* kOverrideScanAlignment = "AppMeasReflectiveBase.OverrideScanAlignment";
// Pales a Lab colour: lightness 0..100 is squeezed into 60..85 and both colour axes shrink to
// three quarters. Lab 40, 20, -20 becomes 70, 15, -15.
constexpr const char* kMeasPreviewFormula = "x0=60+0.25*x0\nx1=0.75*x1\nx2=0.75*x2";

// The device name may hold "/" ("Konica Minolta FD-7/5"), so the key is one key, never a path.
VhString MeasModeKey(const VhString& deviceName)
{
    return deviceName + "-ReflectiveScanMode";
}
} // namespace

VhAppMeasReflectiveBase::VhAppMeasReflectiveBase()
    : m_DataPane(0, kMeasDataPaneId, 0), m_DevicePane(0, kMeasDevicePaneId, 0)
{
}

// Saves the mode one last time. The call is qualified because an override in a derived class is
// already out of reach here, and a VhError is logged, since an exception leaving a destructor
// would end the program.
VhAppMeasReflectiveBase::~VhAppMeasReflectiveBase()
{
    try
    {
        VhAppMeasReflectiveBase::SaveMeasureMode();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "VhAppMeasReflectiveBase: %s", error.GetText());
    }
    ReleaseEvaluationTrafo();
}

bool VhAppMeasReflectiveBase::IsCMYKChart() const
{
    return m_Chart.GetData(VhColorClassDevice).GetType() == VhColorTypeCMYK;
}

// User actions and idle ticks both arrive here. Commands without a case of their own go to the
// base class, even those that have just resumed polling.
int32_t VhAppMeasReflectiveBase::HandleMessage(const VhCommMessage& message)
{
    // Closing gives a reference back; the model lives until its handler returns.
    const VhObjectPtr<VhAppMeasReflectiveBase> keep(this);
    const int32_t command = message.GetCommand();
    // Each of these commands shows that the user has acted, so polling that stopped after an error
    // may start again with the next idle tick.
    if (command == VhColorSelection || command == VhMeasureWinMode ||
        command == VhMeasureWinSelectedStrip || command == VhMeasureWinIgnoreTID ||
        command == VhMDSelectDevice)
        m_PollingSuspended = false;
    switch (command)
    {
    case VhIdleMessage:
        // A current patch of -1, or one past the last patch, means nothing is left to read, so the
        // device is neither opened nor polled.
        if (m_CurrentPatch >= 0 && m_CurrentPatch < PatchCount() && !m_PollingSuspended)
        {
            if (!m_Device && m_AutoOpen) OpenDevice();
            if (m_Device)
            {
                try
                {
                    PollDevice();
                }
                catch (...)
                {
                    // Reported once; the next ticks wait for the user.
                    m_PollingSuspended = true;
                    // Rethrowing lets the caller report the error; HandleIdleTick is skipped for
                    // this tick only.
                    throw;
                }
            }
        }
        // Polling may have closed the window, and a closed one must not go on with its idle work.
        if (!IsClosed()) HandleIdleTick();
        return 0;
    case VhColorSelection:
        if (message.GetValue1() < 0) return message.GetValue1();
        if (message.GetValue2() != 1) return message.GetValue2();
        // Value 0 withdraws the completion that UpdateGuidance announces with value 1, because
        // selecting a patch starts measuring again from there.
        if (PatchCount() > 0)
            SendToWindow(VhMeasureWinComplete, 0, VhString(""), IsCMYKChart() ? 1 : 0);
        m_CurrentPatch = message.GetValue1();
        m_Complete = false;
        UpdateMarks();
        return 0;
    case VhMeasureWinMode:
        // SetMeasureMode throws for a mode above 3, so such a mode is neither saved nor echoed to
        // the window.
        SetMeasureMode(message.GetValue1());
        SaveMeasureMode();
        SendToWindow(VhMeasureWinMode, m_MeasureMode, VhString(""));
        return 0;
    case VhMeasureWinSelectedStrip:
        m_SelectedStrip = message.GetValue1();
        // While patches are still missing the strip is only remembered; its green mark is sent
        // once the chart is complete.
        if (IsComplete()) MarkSelectedStrip();
        return 0;
    case VhMeasureWinOverrideEvaluation:
    {
        const bool on = message.GetValue1() == 1;
        const VhString name = message.GetText();
        // A message without a name switches the flag for all tests. An unknown name changes
        // nothing and still returns 0.
        if (name.IsEmpty() || name == kOverrideAllTests)
            m_OverrideAllTests = on;
        else if (name == kOverrideMeasureTest)
            m_OverrideMeasureTest = on;
        else if (name == kOverrideScanAlignment)
            m_OverrideScanAlignment = on;
        return 0;
    }
    default:
        return VhAppMeasWindowBase::HandleMessage(message);
    }
}

void VhAppMeasReflectiveBase::BindPanes()
{
    m_DataPane.Bind(GetPartner(), kMeasDataPaneId, 0);
    m_DevicePane.Bind(GetPartner(), kMeasDevicePaneId, 0);
}

void VhAppMeasReflectiveBase::SendOverrideFlag(bool flag, const char* name)
{
    SendToWindow(VhMeasureWinOverrideEvaluation, flag ? 1 : 0, VhString(name));
}

// Opens the device first, since the window is shown, the modes sent and measuring started only if
// that succeeds. A null preset device leaves the choice to the device manager.
void VhAppMeasReflectiveBase::Init(VhMeasDevice* presetDevice)
{
    m_AutoOpen = true;
    if (!presetDevice) VhMeasDeviceMgr::GetInstance()->SetDeviceMode(1);
    m_PresetDevice = presetDevice;
    OpenDevice();
    if (m_Device)
    {
        if (!(m_OwnerFlags & OwnerKeepOpen))
            SendToUI(VhCommMessage(kMeasWindowOpen, 0, GetHandle(), VhString(""), 0));
        SendMeasureModes();
        // Loading only fills m_MeasureMode; the SetMeasureMode call below passes it on to the
        // instrument.
        LoadMeasureMode();
        try
        {
            // An instrument that refuses the mode must not keep the window from opening, so the
            // error is only logged.
            SetMeasureMode(m_MeasureMode);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(0, "- SetMeasureMode: %s", error.GetText());
        }
        BindPanes();
        SendToWindow(VhSupportsCommand, VhMeasureWinManualSelection, VhString("0"));
        SendToWindow(VhSupportsCommand, VhMeasureWinIgnoreTID, VhString("0"));
        SendOverrideFlag(m_OverrideAllTests, kOverrideAllTests);
        SendOverrideFlag(m_OverrideMeasureTest, kOverrideMeasureTest);
        SendOverrideFlag(m_OverrideScanAlignment, kOverrideScanAlignment);
        StartMeasuring();
    }
    else
        CloseDevice();
    // Sent after success and failure alike, so the window shows the mode the model really holds.
    SendToWindow(VhMeasureWinMode, m_MeasureMode, VhString(""));
}

// Starts the same chart over with the device and mode already in use: unlike Init, it opens no
// device and loads no mode.
void VhAppMeasReflectiveBase::Restart()
{
    BindPanes();
    if (!(m_OwnerFlags & OwnerKeepOpen))
        SendToUI(VhCommMessage(kMeasWindowOpen, 0, GetHandle(), VhString(""), 0));
    SendToWindow(VhSupportsCommand, VhMeasureWinManualSelection, VhString("0"));
    SendToWindow(VhSupportsCommand, VhMeasureWinIgnoreTID, VhString("0"));
    ClearMeasurements();
    m_Selection = VhString("");
    UpdateMarks();
    StartMeasuring();
}

// Takes over a chart in a fixed order: preview colours, device colours, panes, then readings the
// chart already carries. The readings come last because they overwrite columns of the preview.
void VhAppMeasReflectiveBase::SetChart(const VhColorChart& chart, int32_t rowLength)
{
    VhUIMessageGuard busy(VhCommMessage(VhCustomCmd, GetPartner(), 0, VhString("BeginBusyCursor")),
                          VhCommMessage(VhCustomCmd, GetPartner(), 0, VhString("EndBusyCursor")));
    m_Selection = VhString("");
    VhAppMeasWindowBase::SetChart(chart, rowLength);
    const VhMatrix device = m_Chart.GetData(VhColorClassDevice);
    const VhMatrix measured = m_Chart.GetData(VhColorClassCIE);
    const VhDataBase& keywords = m_Chart.GetKeywords();
    // A single patch forms no strip, so the mode is forced to patch reading and the window told.
    if (device.GetCols() == 1)
    {
        SetMeasureMode(ModePatchRow);
        SendToWindow(VhMeasureWinMode, m_MeasureMode, VhString(""));
    }
    const VhApplication* application = VhGetApplication();
    // m_Measurements starts with display colours for every patch, not with readings. Only the
    // measured flags in m_PatchInfo tell the two apart, so code that needs real values must ask
    // them or call GetMeasurements.
    if (application && application->GetApplicationName() == "LumentaPrint")
        m_Measurements = VhConvertColorMatrix(VhColorTypeLab, device);
    else
    {
        VhEvaluateTrafo preview{VhString(kMeasPreviewFormula)};
        VhMatrix lab = ToDisplayLab(ToDisplayRGB(device, keywords), keywords);
        VhMatrix light(lab.GetRows(), lab.GetCols(), lab.GetType());
        for (int32_t i = 0; i < lab.GetCols(); ++i)
            light.SetColumn(i, preview.Apply(lab.GetColumn(i)));
        light.SetType(lab.GetType());
        m_Measurements = light;
    }
    if (device.GetCols() > 0)
    {
        // Assigned, not just switched on: a later chart of another colour type turns the override
        // off again, even one the user had set.
        m_OverrideScanAlignment = VhIsNColorType(device.GetType());
        SendOverrideFlag(m_OverrideScanAlignment, kOverrideScanAlignment);
        VhDebugPrintf(0, "- OverrideScanAlignment: %s (%s)",
                      m_OverrideScanAlignment ? "true" : "false",
                      VhColorTypeName(device.GetType()).CStr());
        // PatchCount counts these columns, so from here on the idle handler sees a chart to
        // measure.
        m_DeviceValues = ToDisplayRGB(device, keywords);
    }
    // The chart grid is the data pane's, so an empty pane gets its patches before the stored
    // readings are evaluated below.
    if (m_DataPane.GetPatchCount() == 0)
    {
        m_DataPane.SetData(m_Measurements, m_RowLength);
        m_DevicePane.SetData(m_DeviceValues, m_RowLength);
    }
    if (measured.GetCols() > 0)
    {
        int32_t last = -1;
        for (int32_t i = 0; i < m_PatchInfo.GetCount() && i < measured.GetCols(); ++i)
        {
            const VhVector color = measured.GetColumn(i);
            // A first component of -1 or less marks a patch without a reading, the same convention
            // GetMeasurements uses for its result.
            if (color.GetSize() > 0 && color.GetValue(0) <= -1.0)
            {
                m_PatchInfo.At(i).measured = false;
                continue;
            }
            StorePatchMeasurement(i, color);
            last = i;
        }
        // Measuring resumes behind the highest patch that has a reading; gaps before it are not
        // revisited. With patch 4 read last it goes on at 5; with the last of 24 read, index 23,
        // it becomes 24 and idle polling rests.
        if (last >= 0) m_CurrentPatch = last > 0 ? last + 1 : 0;
        EvaluateAllMeasurements();
    }
    UpdateDisplay();
}

// Overwrites the preview colours of unmeasured patches with -1, so callers can't take them for
// readings.
VhMatrix VhAppMeasReflectiveBase::GetMeasurements()
{
    VhMatrix out = m_Measurements;
    for (int32_t i = 0; i < m_PatchInfo.GetCount() && i < out.GetCols(); ++i)
        if (!m_PatchInfo.IsMeasured(i))
            for (int32_t r = 0; r < out.GetRows(); ++r)
                out(r, i) = -1.0;
    return out;
}

VhString VhAppMeasReflectiveBase::GetPatchText(int32_t index)
{
    return VhAppMeasWindowBase::GetPatchText(index);
}

// Gives each unmeasured patch the reading of the first measured patch with equal device values.
// Patches filled on the way count as measured: if 0, 3 and 7 are equal and only 3 was read, 0
// copies from 3 and 7 then copies from 0.
void VhAppMeasReflectiveBase::FillDuplicateMeasurements()
{
    const VhMatrix device = m_Chart.GetData(VhColorClassDevice);
    for (int32_t i = 0; i < m_PatchInfo.GetCount() && i < device.GetCols(); ++i)
    {
        if (m_PatchInfo.IsMeasured(i)) continue;
        const VhVector values = device.GetColumn(i);
        for (int32_t j = 0; j < m_PatchInfo.GetCount() && j < device.GetCols(); ++j)
        {
            if (j == i || !m_PatchInfo.IsMeasured(j) ||
                !VhVectorsEqual(values, device.GetColumn(j)))
                continue;
            StorePatchMeasurement(i, m_Measurements.GetColumn(j));
            break;
        }
    }
}

void VhAppMeasReflectiveBase::StorePatchMeasurement(int32_t index, const VhVector& color)
{
    // The matrix has one colour type for all columns, so a reading of another type converts
    // everything stored so far before it goes in.
    if (m_Measurements.GetType() != color.GetType())
        m_Measurements = VhConvertColorMatrix(color.GetType(), m_Measurements);
    if (m_Measurements.GetRows() != color.GetSize())
    {
        // A window without a chart preview, or readings of another length (spectra): one column
        // per patch.
        m_Measurements.Resize(color.GetSize(),
                              std::max(m_Measurements.GetCols(), m_PatchInfo.GetCount()));
        m_Measurements.SetType(color.GetType());
    }
    m_Measurements.SetColumn(index, color);
    m_Chart.AddData(m_Measurements, false);
    // The chart receives the data in the type measured and also as Lab, whatever the instrument
    // delivers.
    m_Chart.AddData(VhConvertColorMatrix(VhColorTypeLab, m_Measurements), false);
    const bool already = m_PatchInfo.IsMeasured(index);
    // The count is taken before this patch is flagged, hence the extra 1: with 23 of 24 measured,
    // a new patch completes the chart, while reading one of the 23 again adds 0 and does not.
    m_Complete = GetMeasuredCount() + (already ? 0 : 1) == m_PatchInfo.GetCount();
    m_PatchInfo.At(index).measured = true;
}

// Converts only n-colour matrices, whose channels need the colours described in the keywords; any
// other type, CMYK included, comes back unchanged.
VhMatrix VhAppMeasReflectiveBase::ToDisplayRGB(const VhMatrix& matrix, const VhDataBase& keywords)
{
    if (!VhIsNColorType(matrix.GetType())) return matrix;
    VhColorTrafo trafo(matrix.GetType(), VhColorTypeRGB);
    for (int32_t i = 0; i < matrix.GetRows(); ++i)
        trafo.SetChannelColor(i, VhReadChannelInfo(&keywords, i));
    VhMatrix out(3, matrix.GetCols(), VhColorTypeRGB);
    VhVector rgb;
    for (int32_t c = 0; c < matrix.GetCols(); ++c)
    {
        trafo.ConvertColor(rgb, VhColorTypeRGB, matrix.GetColumn(c));
        out.SetColumn(c, rgb);
    }
    return out;
}

// Device colours become Lab; other types pass unchanged. SetChart calls it on the result of
// ToDisplayRGB, so n-colour data has already become RGB by then.
VhMatrix VhAppMeasReflectiveBase::ToDisplayLab(const VhMatrix& matrix, const VhDataBase&)
{
    if (!VhIsDeviceColorType(matrix.GetType())) return matrix;
    return VhConvertColorMatrix(VhColorTypeLab, matrix);
}

void VhAppMeasReflectiveBase::UpdateDisplay()
{
    if (m_CurrentPatch >= 0)
        SendToWindow(VhCustomCmd, 0, VhString::Format("ScrollToPatch %d", m_CurrentPatch));
    m_DataPane.SetData(m_Measurements, m_RowLength);
    m_DevicePane.SetData(m_DeviceValues, m_RowLength);
    UpdateGuidance();
    UpdateMarks();
}

void VhAppMeasReflectiveBase::UpdateMarks()
{
    MarkCurrentPatches();
    MarkQuestionablePatches();
}

void VhAppMeasReflectiveBase::MarkCurrentPatches()
{
    // The mode belongs to the comparison because the same patch index stands for another set of
    // patches when the mode changes.
    if (m_LastCurrentMark[0] == m_MeasureMode && m_LastCurrentMark[1] == m_CurrentPatch) return;
    const VhString list = GetPatchIndexList(m_CurrentPatch);
    // Returning before the pair is remembered means the next call tries again once there are
    // patches to mark.
    if (list.IsEmpty()) return;
    const VhString text = VhString("255 255 0 ") + list;
    VhDebugPrintf(0, "- mark colors: %s", text.CStr());
    SendToWindow(VhColorMarkColors, 0, text);
    m_LastCurrentMark[0] = m_MeasureMode;
    m_LastCurrentMark[1] = m_CurrentPatch;
}

void VhAppMeasReflectiveBase::MarkSelectedStrip()
{
    if (m_LastSelectedMark[0] == m_MeasureMode && m_LastSelectedMark[1] == m_SelectedStrip) return;
    const VhString list = GetPatchIndexList(m_SelectedStrip);
    if (list.IsEmpty()) return;
    SendToWindow(VhColorMarkColors, 0, VhString("0 255 0 ") + list);
    m_LastSelectedMark[0] = m_MeasureMode;
    m_LastSelectedMark[1] = m_SelectedStrip;
}

// Unlike the other marks this one is sent on every call, since a new reading can change the list
// while mode and patch stay the same. Without an evaluation profile the colour goes out with no
// patch indices.
void VhAppMeasReflectiveBase::MarkQuestionablePatches()
{
    VhString text("255 128 0");
    if (m_EvaluationTrafo)
    {
        VhRefArray<int32_t> indices;
        m_PatchInfo.SelectByDifference(indices, QuestionableDifference, false);
        for (int32_t i = 0; i < indices.GetCount(); ++i)
            text += VhString::Format(" %d", indices.GetAt(i));
    }
    SendToWindow(VhColorMarkColors, 0, text);
}

// Only the first index counts: a selection of "12 13 14" scrolls to patch 12.
void VhAppMeasReflectiveBase::ScrollToSelection()
{
    if (m_Selection.IsEmpty()) return;
    VhRefArray<VhString> tokens;
    m_Selection.Tokenize(tokens, " ");
    if (tokens.GetCount() == 0 || tokens.GetAt(0).IsEmpty()) return;
    SendToWindow(VhCustomCmd, 0, VhString("ScrollToPatch ") + tokens.GetAt(0));
}

void VhAppMeasReflectiveBase::UpdateGuidance()
{
    const int32_t measured = GetMeasuredCount();
    if (measured >= m_Measurements.GetCols() && IsComplete())
    {
        // An empty chart has nothing missing either, but must not be announced as complete.
        if (PatchCount() == 0) return;
        SendToUI(VhCommMessage(VhMeasureWinComplete, 0, 1, VhString("Measurement is complete"),
                               IsCMYKChart() ? 1 : 0));
        return;
    }
    const char* key = nullptr;
    int32_t kind = 0;
    // The wording follows the mode, the label kind follows the layout. In a row-major grid
    // MapMeasureMode swaps 2 and 3, so mode 2 lands here and asks for a row with kind 0; in a
    // column-major grid mode 3 does, asking for a column with kind 0.
    if (m_MeasureMode == MapMeasureMode(ModeScanColumn))
    {
        key =
            m_MeasureMode == ModeScanColumn ? "Please measure column %1" : "Please measure row %1";
        kind = 0;
    }
    else if (m_MeasureMode == MapMeasureMode(ModeScanRow))
    {
        key = m_MeasureMode == ModeScanRow ? "Please measure row %1" : "Please measure column %1";
        kind = 1;
    }
    else if (m_MeasureMode == ModePatchRow || m_MeasureMode == ModePatchColumn)
    {
        key = "Please measure patch %1";
        kind = 3;
    }
    else
        return;
    // The number goes in after translation, so each language can place %1 where its sentence needs
    // it.
    const VhString text =
        VhTranslateText(key, key).Replace("%1", GetPatchLabel(m_CurrentPatch, kind));
    SendToUI(VhCommMessage(VhMeasureWinShowStatus, 0, 0, text, 0));
}

// The check comes first, so a rejected mode leaves model and instrument as they were. Past it the
// mode is stored before the device is told: if the device throws, the new mode stays and the marks
// are not updated.
void VhAppMeasReflectiveBase::SetMeasureMode(int32_t mode)
{
    if (mode > ModeScanColumn)
        throw VhError(VhArgErr, VhString::Format("measuring mode %d outside 0..3", mode).CStr(),
                      __FILE__, __LINE__);
    // The instrument only distinguishes strips from single patches; the direction matters to the
    // window alone.
    const int32_t reading = mode >= ModeScanRow ? 5 : 1;
    m_MeasureMode = mode;
    if (m_Device) m_Device->SetMode(reading);
    UpdateMarks();
}

VhString VhAppMeasReflectiveBase::GetMeasureModeName(int32_t mode)
{
    switch (mode)
    {
    case ModePatchRow:
        return VhString("MeasureModePatchRow");
    case ModePatchColumn:
        return VhString("MeasureModePatchColumn");
    case ModeScanRow:
        return VhString("MeasureModeScanRow");
    case ModeScanColumn:
        return VhString("MeasureModeScanColumn");
    default:
        return VhString("");
    }
}

void VhAppMeasReflectiveBase::SaveMeasureMode()
{
    // A single patch forces patch reading, and saving that would replace the mode the user chose
    // for larger charts.
    if (PatchCount() < 2) return;
    VhApplication* application = VhGetApplication();
    if (!application) return;
    application->GetPreferences()->SetKeyString(MeasModeKey(m_DeviceNameText),
                                                VhString::Format("%d", m_MeasureMode));
}

// Falls back to row scanning when the device has no stored mode. Only the member changes; the
// caller must pass it to SetMeasureMode to reach the instrument.
void VhAppMeasReflectiveBase::LoadMeasureMode()
{
    if (PatchCount() == 1)
    {
        m_MeasureMode = ModePatchRow;
        return;
    }
    m_MeasureMode = ModeScanRow;
    VhApplication* application = VhGetApplication();
    if (!application) return;
    const VhDataBase* preferences = application->GetPreferences();
    const int32_t found = preferences->FindKey(MeasModeKey(m_DeviceNameText));
    if (found >= 0) m_MeasureMode = std::atoi(preferences->GetValueAt(found).CStr());
}
