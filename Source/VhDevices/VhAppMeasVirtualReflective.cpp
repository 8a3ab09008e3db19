/*
 * Measures a chart on a pseudo device, one patch or strip at a time. While m_Continuous is set,
 * each poll runs DoMeasurement, which opens the device if needed and measures at m_CurrentPatch. A
 * strip is read and stored colour by colour, and the window moves on only if the evaluation
 * accepts it. Selection messages switch m_Continuous, and a complete chart or a negative
 * m_CurrentPatch clears it.
 */
#include "VhAppMeasVirtualReflective.h"

#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhSystem.h"
#include "VhVector.h"

namespace
{
constexpr const char* kVirtualMeasDefaultDevice = "Virtual Device";
} // namespace

VhAppMeasVirtualReflective::VhAppMeasVirtualReflective()
{
    LoadMeasureMode();
}

int32_t VhAppMeasVirtualReflective::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == VhColorSelection)
    {
        if (message.GetValue2() == 1)
        {
            // An empty chart is not reported as complete. The last value tells a CMYK chart (1)
            // from any other (0).
            if (PatchCount() > 0)
                SendToWindow(VhMeasureWinComplete, 0, VhString(""), IsCMYKChart() ? 1 : 0);
            m_Continuous = false;
        }
        else if (message.GetValue2() == 2)
            m_Continuous = !m_Continuous;
    }
    // There is no early return above, so the base class gets the selection too.
    return VhAppMeasReflectiveBase::HandleMessage(message);
}

VhMeasDevice* VhAppMeasVirtualReflective::OpenDevice()
{
    if (m_PresetDevice) m_Device = m_PresetDevice;
    if (m_Device) return m_Device;
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    // The exception ends in the handler and the flag carries the failure to the clean-up below.
    // DoMeasurement recognises it by the null device.
    bool failed = false;
    try
    {
        manager->SelectDevice(m_DeviceNameText.IsEmpty() ? VhString(kVirtualMeasDefaultDevice)
                                                         : m_DeviceNameText);
        m_Device = manager->OpenDevice(true, GetHandle());
        SetMeasureMode(m_MeasureMode);
        SendToWindow(VhInformationMessage, 34, VhString("eMeasDeviceFound"));
        SendMeasureModes();
    }
    catch (...)
    {
        failed = true;
    }
    if (failed)
    {
        // A device handed over before the failure goes back: the result says there is none.
        VhMeasDevice* device = m_Device;
        m_Device = nullptr;
        if (device) manager->CloseDevice(device);
        SendToUI(VhCommMessage(VhInformationMessage, 0, 8, VhString("eNoMeasDeviceFoundStr"), 0));
        StopMeasuring();
    }
    return m_Device;
}

void VhAppMeasVirtualReflective::PollDevice()
{
    if (m_Device && m_Continuous) DoMeasurement();
}

void VhAppMeasVirtualReflective::DoMeasurement()
{
    if (IsComplete())
    {
        m_Continuous = false;
        return;
    }
    VhSystem::KeepAwake(true);
    LogMeasurement("VhAppMeasVirtualReflective");
    try
    {
        if (!m_Device) OpenDevice();
        // OpenDevice has already told the user and stopped measuring, so no beep is added.
        if (!m_Device) return;
        // Thrown inside the try block, so a mode out of range ends in the error beep like a failed
        // reading.
        if (m_MeasureMode < ModePatchRow || m_MeasureMode > ModeScanColumn)
            throw VhError(VhArgErr,
                          VhString::Format("measuring mode %d outside 0..3", m_MeasureMode).CStr(),
                          __FILE__, __LINE__);
        // The unmapped mode is enough here, since MapMeasureMode swaps row with column but never
        // patch with scan.
        if (m_MeasureMode >= ModeScanRow)
            DoScanMeasurement();
        else
            MeasurePatch();
    }
    catch (const VhError&)
    {
        VhSystem::Beep(1);
    }
    // The end of the chart ends continuous measuring: a later restart waits for the user.
    if (m_CurrentPatch < 0) m_Continuous = false;
}

void VhAppMeasVirtualReflective::MeasurePatch()
{
    if (m_Device) MeasureCurrentPatch();
}

// Needs an open device, which DoMeasurement ensures. An empty reading in the middle throws to
// DoMeasurement, and the patches read before it stay stored.
void VhAppMeasVirtualReflective::DoScanMeasurement()
{
    const int32_t current = m_CurrentPatch;
    const std::vector<int32_t> patches = GetStripPatches(current);
    const VhMatrix expected = DeviceColumns(patches);
    VhMatrix measured;
    for (size_t k = 0; k < patches.size(); ++k)
    {
        VhVector color = m_DeviceValues.GetColumn(patches[k]);
        // The same vector carries the device values in and the reading out, so SetPatchColor has
        // to come before Measure.
        m_Device->SetPatchColor(color);
        m_Device->Measure(color);
        if (color.GetSize() == 0)
            throw VhError(VhNoMeasurementData,
                          VhString::Format("no reading for patch %d", patches[k]).CStr(), __FILE__,
                          __LINE__);
        StorePatchMeasurement(patches[k], color);
        // The first reading decides the size and type of the matrix.
        if (k == 0)
            measured =
                VhMatrix(color.GetSize(), static_cast<int32_t>(patches.size()), color.GetType());
        measured.SetColumn(static_cast<int32_t>(k), color);
    }
    try
    {
        EvaluateScanMeasurement(expected, measured, false);
        // Only the local matrix can have been realigned; the stored readings are untouched. A
        // questionable patch gives false here, and m_CurrentPatch stays on this strip.
        if (EvaluateMeasurement(expected, measured, GetPatchIndexList(current))) IncActColor(false);
    }
    catch (const VhError&)
    {
        // The strip stays stored; the current patch stays for the user to repeat it.
    }
    UpdateDisplay();
}
