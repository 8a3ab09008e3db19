#include "VhAppMeasHandheldReflective.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhSystem.h"
#include "VhVector.h"

namespace
{
// The eye-one lights its result this long before the window goes on.
constexpr int32_t kHandheldResultLightMs = 250;
// The eye-one's two-pass scan has not finished the strip; nothing can be read yet.
constexpr int32_t kHandheldDualScanPending = 2;
constexpr int32_t kHandheldAnswerSize = 10;
} // namespace

VhAppMeasHandheldBase::VhAppMeasHandheldBase()
{
    LoadMeasureMode();
}

bool VhAppMeasHandheldBase::StartSinglePatchChart(const VhCommMessage& message)
{
    if (message.GetCommand() != VhIdleMessage || m_CurrentPatch >= 0 ||
        m_DeviceValues.GetCols() != 1)
        return false;
    m_CurrentPatch = 0;
    PollDevice();
    return true;
}

int32_t VhAppMeasHandheldBase::HandleMessage(const VhCommMessage& message)
{
    if (StartSinglePatchChart(message)) return 0;
    return VhAppMeasReflectiveBase::HandleMessage(message);
}

bool VhAppMeasHandheldBase::AlertsOpenFailure(const VhError&) const
{
    return true;
}

VhMeasDevice* VhAppMeasHandheldBase::OpenDevice()
{
    // A device the owner lends is used as it is; the manager must not open a second one that
    // closing would never give back.
    if (m_PresetDevice) m_Device = m_PresetDevice;
    if (m_Device) return m_Device;
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    try
    {
        manager->SelectDevice(m_DeviceNameText.IsEmpty() ? VhString(GetDefaultDeviceName())
                                                         : m_DeviceNameText);
        manager->SetDeviceMode(1);
        m_Device = manager->OpenDevice(CalibratesOnOpen(), GetHandle());
        PrepareOpenedDevice();
        SetMeasureMode(m_MeasureMode);
        if (SendsModesFirst()) SendMeasureModes();
        SendToWindow(VhInformationMessage, 34, VhString("eMeasDeviceFound"));
        if (!SendsModesFirst()) SendMeasureModes();
    }
    catch (const VhError& error)
    {
        StopMeasuring();
        if (AlertsOpenFailure(error))
            SendToUI(VhCommMessage(VhShowAlert, 0, 8, VhString("eNoMeasDeviceFoundStr"), 0));
        throw;
    }
    catch (...)
    {
        StopMeasuring();
        SendToUI(VhCommMessage(VhShowAlert, 0, 8, VhString("eNoMeasDeviceFoundStr"), 0));
        throw;
    }
    return m_Device;
}

void VhAppMeasHandheldBase::DoMeasurement()
{
    VhSystem::KeepAwake(true);
    LogMeasurement(GetMeasClassName());
    try
    {
        if (m_MeasureMode < ModePatchRow || m_MeasureMode > ModeScanColumn)
            throw VhError(VhArgErr,
                          VhString::Format("measuring mode %d outside 0..3", m_MeasureMode).CStr(),
                          __FILE__, __LINE__);
        if (GetScanDecisionMode() >= ModeScanRow)
        {
            DoScanMeasurement();
            AfterScanMeasurement();
        }
        else
            MeasurePatch();
        VhSystem::Beep(0);
    }
    catch (const VhError&)
    {
        VhSystem::Beep(1);
    }
}

void VhAppMeasHandheldBase::PollDevice()
{
    if (!m_Device) return;
    if (QueryDeviceNumber("Button") != 0) DoMeasurement();
    UpdateMarks();
    UpdateGuidance();
}

void VhAppMeasHandheldBase::MeasureLineStrip(bool sendColors, bool exact)
{
    if (!m_Device) OpenDevice();
    if (!m_Device) return;
    UpdateDisplay();
    const int32_t current = m_CurrentPatch;
    const std::vector<int32_t> patches = GetStripPatches(current);
    const VhMatrix expected = DeviceColumns(patches);
    if (sendColors)
        for (int32_t k = 0; k < expected.GetCols(); ++k)
            m_Device->SetPatchColor(expected.GetColumn(k));
    m_Device->SetPatchColor(VhVector());
    VhMatrix measured = ReadStripReadings(false);
    try
    {
        EvaluateScanMeasurement(expected, measured, exact);
        // Every reading goes to its place along the strip, however many came.
        const int32_t ln = GetLineLength();
        const bool across = MapMeasureMode(ModeScanColumn) == m_MeasureMode;
        const int32_t first = patches.front();
        for (int32_t j = 0; j < measured.GetCols(); ++j)
            StorePatchMeasurement(across ? first + j * ln : first + j, measured.GetColumn(j));
        if (EvaluateMeasurement(expected, measured, GetPatchIndexList(current))) IncActColor(false);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "- strip not taken: %s", error.GetText());
    }
    UpdateDisplay();
}

void VhAppMeasi1Reflective::Init(VhMeasDevice* presetDevice)
{
    VhDebugPrintf(0, "%s", "VhAppMeasi1Reflective::Init");
    VhAppMeasReflectiveBase::Init(presetDevice);
    SendToWindow(VhMeasureWinOverrideEvaluation, m_OverrideAllTests ? 1 : 0, VhString(""), 1);
}

VhMeasDevice* VhAppMeasi1Reflective::OpenDevice()
{
    if (m_Device) return m_Device;
    VhDebugPrintf(0, "%s", "VhAppMeasi1Reflective::OpenDevice");
    return VhAppMeasHandheldBase::OpenDevice();
}

void VhAppMeasi1Reflective::CloseDevice()
{
    VhDebugPrintf(0, "%s", "VhAppMeasi1Reflective::CloseDevice");
    VhAppMeasWindowBase::CloseDevice();
}

void VhAppMeasi1Reflective::PrepareOpenedDevice()
{
    m_Device->SetMode(5);
    // The eye-one goes through its calibration on every opening.
    VhMeasDeviceMgr::GetInstance()->CalibrateDevice(m_Device, GetHandle());
}

bool VhAppMeasi1Reflective::AlertsOpenFailure(const VhError& error) const
{
    // The calibration has told the user already.
    return error.GetCode() != VhCalibrationFailed;
}

void VhAppMeasi1Reflective::AfterScanMeasurement()
{
    SendToWindow(VhMeasureWinStartStop, 1, VhString(""));
}

void VhAppMeasi1Reflective::PollDevice()
{
    if (!m_Device) return;
    const int32_t state = QueryDeviceNumber("GetDualScanState");
    m_Device->Query("SetLEDIndicator", state < 1 ? "16" : "1", nullptr, 0);
    VhAppMeasHandheldBase::PollDevice();
}

void VhAppMeasi1Reflective::RejectStrip()
{
    m_Device->Query("SetLEDIndicator", "4", nullptr, 0);
    m_Device->Query("SetDualScanState", "-1", nullptr, 0);
    VhSystem::Sleep(kHandheldResultLightMs);
    UpdateDisplay();
}

void VhAppMeasi1Reflective::DoScanMeasurement()
{
    VhDebugPrintf(0, "%s", "VhAppMeasi1Reflective::DoScanMeasurement");
    if (!m_Device) OpenDevice();
    if (!m_Device) return;
    const int32_t width = GridWidth();
    const int32_t height = GridHeight();
    int32_t p = -1;
    int32_t q = -1;
    GetPosition(m_CurrentPatch, &p, &q);
    VhDebugPrintf(0, "- Setup reference data (mode: %d)", m_MeasureMode);
    const bool down = m_MeasureMode == ModeScanRow;
    std::vector<int32_t> patches;
    for (int32_t k = 0; k < (down ? height : width); ++k)
    {
        int32_t index = -1;
        if (down)
            GetIndex(p, k, &index);
        else
            GetIndex(k, q, &index);
        // A short last line ends the strip.
        if (index < 0 || index >= PatchCount()) break;
        patches.push_back(index);
    }
    const VhMatrix expected = DeviceColumns(patches);
    for (int32_t k = 0; k < expected.GetCols(); ++k)
        m_Device->SetPatchColor(expected.GetColumn(k));
    VhDebugPrintf(0, "- Trigger measurement");
    m_Device->SetPatchColor(VhVector());
    if (QueryDeviceNumber("GetDualScanState") == kHandheldDualScanPending) return;
    VhDebugPrintf(0, "- Read measurement data");
    VhMatrix measured = ReadStripReadings(false);
    try
    {
        EvaluateScanMeasurement(expected, measured, false);
        VhDebugPrintf(0, "- Transfer measured data (%d patches)", measured.GetCols());
        int32_t patch = -1;
        for (int32_t j = 0; j < measured.GetCols(); ++j)
        {
            if (down)
                GetIndex(p, j, &patch);
            else
                GetIndex(j, q, &patch);
            StorePatchMeasurement(patch, measured.GetColumn(j));
        }
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "- strip not taken: %s", error.GetText());
        RejectStrip();
        return;
    }
    if (!EvaluateMeasurement(expected, measured, GetPatchIndexList(m_CurrentPatch)))
    {
        RejectStrip();
        return;
    }
    m_Device->Query("SetLEDIndicator", "2", nullptr, 0);
    VhSystem::Sleep(kHandheldResultLightMs);
    IncActColor(false);
    UpdateDisplay();
}

void VhAppMeasMunkiReflective::PrepareOpenedDevice()
{
    m_Device->SetMode(5);
}

void VhAppMeasKMFDReflective::Init(VhMeasDevice* presetDevice)
{
    VhAppMeasReflectiveBase::Init(presetDevice);
    SendToWindow(VhMeasureWinOverrideEvaluation, m_OverrideAllTests ? 1 : 0, VhString(""), 1);
}

void VhAppMeasDataColor1005Reflective::PrepareOpenedDevice()
{
    m_Device->SetMode(1);
}

int32_t VhAppMeasDataColor1005Reflective::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        // The one-patch start, after which the reflective base still takes the tick.
        StartSinglePatchChart(message);
        return VhAppMeasReflectiveBase::HandleMessage(message);
    case VhColorSelection:
    {
        if (message.GetValue2() != 1) return message.GetValue2();
        if (message.GetValue1() == -1) return -1;
        ResumePolling();
        if (PatchCount() > 0)
            SendToWindow(VhMeasureWinComplete, 0, VhString(""), IsCMYKChart() ? 1 : 0);
        if (m_Device)
        {
            char answer[kHandheldAnswerSize] = {};
            m_Device->Query("ClearStripData", "", answer, kHandheldAnswerSize);
        }
        m_CurrentPatch = message.GetValue1();
        UpdateMarks();
        return 0;
    }
    case VhMeasureWinSelectedStrip:
        ResumePolling();
        m_SelectedStrip = message.GetValue1();
        MarkSelectedStrip();
        return 0;
    default:
        return VhAppMeasReflectiveBase::HandleMessage(message);
    }
}

void VhAppMeasDataColor1005Reflective::PollDevice()
{
    if (!m_Device) return;
    if (m_MeasureMode >= ModePatchRow && m_MeasureMode <= ModeScanColumn &&
        QueryDeviceNumber(m_MeasureMode >= ModeScanRow ? "MeasurementReady" : "Button") != 0)
        DoMeasurement();
    UpdateMarks();
    UpdateGuidance();
}

void VhAppMeasDataColor1005Reflective::DoScanMeasurement()
{
    if (!m_Device) OpenDevice();
    if (!m_Device) return;
    UpdateDisplay();
    int32_t p = -1;
    int32_t q = -1;
    GetPosition(m_CurrentPatch, &p, &q);
    const bool column = m_MeasureMode == ModeScanColumn;
    const int32_t strip = column ? q : p;
    VhRefArray<VhVector> colors;
    GetStripColors(colors, m_DeviceValues, strip, column);
    VhMatrix expected(m_DeviceValues.GetRows(), colors.GetCount(), m_DeviceValues.GetType());
    for (int32_t k = 0; k < colors.GetCount(); ++k)
        expected.SetColumn(k, colors.GetAt(k));
    VhMatrix measured = ReadStripReadings(true);
    bool failed = false;
    try
    {
        EvaluateScanMeasurement(expected, measured, false);
        const int32_t n = column ? GridWidth() : GridHeight();
        for (int32_t j = 0; j < n; ++j)
            StorePatchMeasurement(column ? GetRowStripIndex(j, q) : GetColumnStripIndex(j, p),
                                  measured.GetColumn(j));
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "- strip not taken: %s", error.GetText());
        failed = true;
    }
    if (!failed)
        failed = !EvaluateMeasurement(expected, measured, GetPatchIndexList(m_CurrentPatch));
    char answer[kHandheldAnswerSize] = {};
    m_Device->Query("ClearStripData", "", answer, kHandheldAnswerSize);
    if (!failed) IncActColor(false);
    UpdateDisplay();
}
