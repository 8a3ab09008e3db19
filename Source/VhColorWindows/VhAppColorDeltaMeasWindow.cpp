/*
 * Lets a measuring device fill the fields of the colour difference window. A message for a field
 * goes to the base class and then makes that field the target; while a device is open, idle
 * messages poll its button, and a press measures into the target. DoMeasure sends the reading to
 * the UI and stores it in the base class's members, from which the difference is worked out. The
 * device pointer is null while none is open, and devices are opened and closed through the
 * manager.
 */
#include "VhAppColorDeltaMeasWindow.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDisplayTrafoSource.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"

#include <cstdlib>

namespace
{
constexpr int32_t kColorDeltaMeasOpen = 6010;

void OpenColorDeltaMeasWindow(const VhCommMessage&)
{
    VhAppColorDeltaMeasWindow* window = new VhAppColorDeltaMeasWindow();
    window->OpenWindow();
}

// The registration runs during static initialisation and ties the command number to the function
// above. OpenWindow sends the same number to the UI.
VhCommandRegistration g_ColorDeltaMeasCommand(kColorDeltaMeasOpen, &OpenColorDeltaMeasWindow);

bool ColorDeltaAnswerIs(VhMeasDevice* device, const char* key, const char* value, int32_t wanted)
{
    char answer[100] = {};
    // The size passed is one less than the buffer, so the last byte stays zero and ends the string
    // for atoi. An empty answer reads as 0.
    device->Query(key, value, answer, 99);
    return std::atoi(answer) == wanted;
}
} // namespace

VhAppColorDeltaMeasWindow::VhAppColorDeltaMeasWindow() : m_DeviceSelection(new VhAppMeasDeviceEx())
{
}

VhAppColorDeltaMeasWindow::~VhAppColorDeltaMeasWindow()
{
    if (m_Device) VhMeasDeviceMgr::GetInstance()->CloseDevice(m_Device);
    m_DeviceSelection->Release();
}

void VhAppColorDeltaMeasWindow::OpenWindow()
{
    SendToUI(VhCommMessage(kColorDeltaMeasOpen, 0, GetHandle(), VhString(""), 0));
}

bool VhAppColorDeltaMeasWindow::SetDeviceMode(int32_t mode)
{
    try
    {
        VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
        // An empty list replaces the kinds that UpdateDeviceList may have set.
        manager->SetDeviceModes(VhRefArray<int32_t>());
        if (mode == 1 || mode == 2)
            m_MeasureMode = mode;
        else
        {
            // The device must be open to be asked, and it stays open in m_Device afterwards.
            if (!m_Device) m_Device = manager->OpenDevice(false, GetHandle());
            // Mode 1 wins when both are supported. When neither is, the previous mode stays, which
            // is 2 at the start.
            if (ColorDeltaAnswerIs(m_Device, "SupportsMode", "1", 1))
                m_MeasureMode = 1;
            else if (ColorDeltaAnswerIs(m_Device, "SupportsMode", "2", 1))
                m_MeasureMode = 2;
        }
        // The member is set before this call, so after a failure here it already holds the new
        // mode although false is returned.
        manager->SetDeviceMode(m_MeasureMode);
        return true;
    }
    catch (const VhError&)
    {
        return false;
    }
}

void VhAppColorDeltaMeasWindow::UpdateDeviceList(int32_t kind)
{
    VhRefArray<int32_t> kinds;
    kinds.Append(kind);
    VhMeasDeviceMgr::GetInstance()->SetDeviceModes(kinds);
    m_DeviceSelection->SetPartner(GetHandle());
    m_DeviceSelection->ShowDeviceMenu(GetHandle());
}

void VhAppColorDeltaMeasWindow::CloseDevice()
{
    if (!m_Device) return;
    VhMeasDevice* device = m_Device;
    // Cleared before the manager is called, so an error while closing does not leave a pointer to
    // be used again.
    m_Device = nullptr;
    VhMeasDeviceMgr::GetInstance()->CloseDevice(device);
}

void VhAppColorDeltaMeasWindow::DoMeasure()
{
    if (!m_Device)
    {
        // The stored mode is always 1 or 2, so this takes the direct branch and leaves the opening
        // to the next line. Its result is not needed, as a missing device shows up as the null
        // pointer checked below.
        SetDeviceMode(m_MeasureMode);
        m_Device = VhMeasDeviceMgr::GetInstance()->OpenDevice(true, GetHandle());
        if (!m_Device) VH_THROW_MSG(VhMeasDeviceNotFound, "No measuring device could be opened");
    }
    // The vector first carries the patch colour to show, white for the white base and black
    // otherwise, and then receives the reading.
    const double level = m_MeasureTarget == VhColorDeltaWhiteBase ? 255 : 0;
    VhVector measured(3, VhColorTypeRGB, level, level, level);
    m_Device->SetPatchColor(measured);
    m_Device->Measure(measured);
    const VhVector m = VhConvertColor(VhColorTypeXYZ, measured);
    VhVector lab;
    VhVector rgb;
    // Without a known white base, lab and rgb stay empty and only the XYZ reading has values.
    if (VhIsKnownColorType(m_WhiteBase.GetType()))
    {
        VhDefaultColorTrafo converter;
        if (m_WhiteBase.GetType() == VhColorTypeEmis)
            converter.SetIlluminant(m_WhiteBase, 0);
        else
            converter.SetWhite(VhConvertColor(VhColorTypeXYZ, m_WhiteBase), true);
        converter.ConvertColor(lab, VhColorTypeLab, m);
        VhObjectPtr<VhTrafo> display;
        if (VhDisplayTrafoSource* source = VhGetDisplayTrafoSource())
            display = VhObjectPtr<VhTrafo>(source->CreateDisplayTrafo(m_MonitorIndex), true);
        // The display transform belongs to the monitor the window was last reported on; the plain
        // conversion stands in when there is none.
        rgb = display.Get() ? display->Apply(lab) : VhConvertColor(VhColorTypeRGB, lab);
    }
    switch (m_MeasureTarget)
    {
    case VhColorDeltaRefColor:
    case VhColorDeltaSampleColor:
        SendColor(m_MeasureTarget, lab, "%4.1f ");
        SendColor(m_MeasureTarget, rgb, "%.0f ");
        SendColor(m_MeasureTarget, m, "%4.1f ");
        // The XYZ reading is stored rather than the Lab value, so a later change of white base
        // still affects the difference.
        if (m_MeasureTarget == VhColorDeltaRefColor)
            m_Reference = m;
        else
            m_Sample = m;
        SendDifference();
        break;
    case VhColorDeltaWhiteBase:
        SendColor(VhColorDeltaWhiteBase, m, "%4.1f ");
        // The line above has already sent the text, so the setter is told not to repeat it.
        SetWhiteBase(m, false);
        break;
    default:
        break;
    }
}

void VhAppColorDeltaMeasWindow::PollButton()
{
    char answer[9] = {};
    try
    {
        m_Device->Query("Button", "", answer, 9);
    }
    catch (const VhError&)
    {
        // Dropping the target stops the polling; otherwise each idle message would raise the same
        // error again.
        m_MeasureTarget = 0;
        throw;
    }
    if (std::atof(answer) > 0) DoMeasure();
}

void VhAppColorDeltaMeasWindow::HandleCustom(const VhString& command, int32_t argument)
{
    if (command == VhString("InitOpenDevice"))
    {
        try
        {
            // SetDeviceMode handles its own VhError, so the catch serves the opening below. After
            // a failure the pointer stays null and DoMeasure tries again.
            SetDeviceMode(argument);
            if (!m_Device) m_Device = VhMeasDeviceMgr::GetInstance()->OpenDevice(true, GetHandle());
        }
        catch (const VhError&)
        {
        }
    }
    if (command == VhString("SetDeviceMode")) SetDeviceMode(argument);
    if (command == VhString("UpdateDeviceList")) UpdateDeviceList(argument);
    if (command == VhString("CloseDevice")) CloseDevice();
}

int32_t VhAppColorDeltaMeasWindow::HandleMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    // An idle message still reaches the base class through the default case.
    if (m_Device && m_MeasureTarget != 0 && command == VhIdleMessage) PollButton();
    switch (command)
    {
    case VhCustomCmd:
        HandleCustom(message.GetText(), message.GetValue1());
        break;
    case VhColorDeltaRefColor:
    case VhColorDeltaSampleColor:
    case VhColorDeltaWhiteBase:
        VhAppColorDeltaWindow::HandleMessage(message);
        m_MeasureTarget = command;
        break;
    case VhColorDeltaDoMeasure:
        // The target stays set after the measurement, so later button presses go to the same
        // field.
        m_MeasureTarget = message.GetValue1();
        DoMeasure();
        break;
    default:
        return VhAppColorDeltaWindow::HandleMessage(message);
    }
    return 0;
}
