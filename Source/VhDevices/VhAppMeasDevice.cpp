#include "VhAppMeasDevice.h"

#include "VhAppWindowTools.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kMeasMenuOpen = 7000;
constexpr int32_t kMeasMenuDeviceEntry = 7001;
constexpr int32_t kMeasMenuCorrectionEntry = 7004;
constexpr int32_t kMeasMenuConditionEntry = 7007;
constexpr int32_t kMeasMenuDeviceEnd = 7009;
constexpr int32_t kMeasMenuListStep = 10000;
constexpr int32_t kMeasMenuAnswerSize = 1000;

constexpr int32_t kMeasMenuDisconnect = -1;
constexpr int32_t kMeasMenuConnect = -2;
constexpr int32_t kMeasMenuConnectSilently = -3;
constexpr int32_t kMeasMenuSelectByName = -4;

// The notices of attaching and detaching: message-box code, language key, English text.
struct MeasMenuNotice
{
    int32_t code;
    const char* key;
    const char* english;
};
constexpr MeasMenuNotice kMeasDeviceFoundNotice = {34, "eMeasDeviceFound",
                                                   "Measuring device found."};
constexpr MeasMenuNotice kMeasDeviceAttachedNotice = {409, "eMeasDeviceAttachedStr",
                                                      "Measuring device attached."};
constexpr MeasMenuNotice kMeasDeviceDisconnectedNotice = {403, "eMeasDeviceDisconnectedStr",
                                                          "Measuring device disconnected."};
constexpr MeasMenuNotice kNoMeasDeviceNotice = {8, "eNoMeasDeviceFoundStr",
                                                "No measuring device found."};

void SendMeasMenuNotice(const MeasMenuNotice& notice, int32_t target)
{
    VhUIMessageGuard::SendToUserInterface(
        VhCommMessage(VhInformationMessage, target, notice.code,
                      VhLanguage::GetInstance()->Translate(notice.key, notice.english)));
}

std::string AskMeasMenuDevice(VhMeasDevice* device, const char* key)
{
    std::vector<char> answer(kMeasMenuAnswerSize, 0);
    device->Query(key, "", answer.data(), kMeasMenuAnswerSize);
    answer.back() = 0;
    return answer.data();
}
} // namespace

VhAppMeasDevice::VhAppMeasDevice() : m_Devices(kMeasMenuListStep), m_Corrections(kMeasMenuListStep)
{
    SetPartner(GetHandle());
}

void VhAppMeasDevice::SendToOwnWindow(int32_t command, int32_t value1, const VhString& text)
{
    SendToUI(VhCommMessage(command, GetHandle(), value1, text, 0));
}

int32_t VhAppMeasDevice::HandleMessage(const VhCommMessage& message)
{
    return HandleSelection(message);
}

int32_t VhAppMeasDevice::HandleSelection(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    switch (message.GetCommand())
    {
    case VhMDSelectDevice:
        if (value1 >= 0 && value1 < m_Devices.GetCount())
            SelectDevice(value1);
        else if (value1 == kMeasMenuDisconnect)
            Disconnect(message.GetValue2() == 0);
        else if (value1 == kMeasMenuConnect)
            Connect();
        else if (value1 == kMeasMenuConnectSilently)
            ConnectSilently();
        else if (value1 == kMeasMenuSelectByName)
        {
            const int32_t index = FindDevice(message.GetText());
            if (index >= 0) SelectDevice(index);
        }
        else
            return value1;
        return 0;
    case VhCloseMeasDeviceMenu:
        Release();
        return 0;
    case VhMDSelectCorrection:
    {
        VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
        if (value1 >= 0 && value1 < manager->GetCorrectionCount())
        {
            manager->GetCorrectionName(m_CorrectionName, value1);
            manager->SetCorrection(m_CorrectionName);
            manager->GetCorrection(m_CorrectionName);
        }
        else if (value1 < 0 && !message.GetText().IsEmpty())
        {
            m_CorrectionName = message.GetText();
            manager->SetCorrection(m_CorrectionName);
        }
        return 0;
    }
    case VhMDSelectMeasCond:
        SelectMeasurementCondition(value1);
        return 0;
    default:
        return message.GetCommand() - VhMDSelectDevice;
    }
}

void VhAppMeasDevice::ShowDeviceMenu(int32_t window)
{
    SendToUI(VhCommMessage(kMeasMenuOpen, window, GetHandle(), VhString(), 0));
    FillDeviceMenu();
}

void VhAppMeasDevice::FillDeviceMenu()
{
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    manager->GetDeviceList(m_Devices);
    for (int32_t i = 0; i < m_Devices.GetCount(); ++i)
        SendToOwnWindow(kMeasMenuDeviceEntry, i, m_Devices.GetAt(i));
    SendToOwnWindow(kMeasMenuDeviceEnd, 0, VhString());
    VhString selected;
    manager->GetDeviceName(selected);
    bool matched = false;
    for (int32_t i = 0; i < m_Devices.GetCount(); ++i)
    {
        if (m_Devices.GetAt(i) != selected) continue;
        matched = true;
        m_DeviceName = m_Devices.GetAt(i);
        SendToOwnWindow(VhMDSelectDevice, i, m_DeviceName);
        FillConditionMenu();
    }
    if (!matched && m_Devices.GetCount() > 0)
    {
        manager->GetDeviceListEntry(0, m_DeviceName);
        manager->SelectDevice(m_DeviceName);
        SendToOwnWindow(VhMDSelectDevice, 0, m_DeviceName);
    }
    FillCorrectionMenu();
}

int32_t VhAppMeasDevice::FindDevice(const VhString& name) const
{
    return m_Devices.IndexOf(name);
}

VhString VhAppMeasDevice::GetDeviceName() const
{
    return m_DeviceName;
}

void VhAppMeasDevice::SelectDevice(int32_t index)
{
    if (index < 0 || index >= m_Devices.GetCount())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("device %d outside 0..%d", index, m_Devices.GetCount() - 1).CStr());
    const VhString entry = m_Devices.GetAt(index);
    if (entry == m_DeviceName) return;
    Disconnect(true);
    m_DeviceName = entry;
    VhMeasDeviceMgr::GetInstance()->SelectDevice(entry);
    SendToOwnWindow(VhMDSelectDevice, index, entry);
    m_CorrectionName = VhString();
    FillCorrectionMenu();
    FillConditionMenu();
}

bool VhAppMeasDevice::Connect()
{
    ApplySelection();
    FillCorrectionMenu();
    FillConditionMenu();
    return true;
}

void VhAppMeasDevice::Disconnect(bool) {}

bool VhAppMeasDevice::ConnectSilently()
{
    return VhAppMeasDevice::Connect();
}

void VhAppMeasDevice::FillCorrectionMenu()
{
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    const int32_t count = manager->GetCorrectionCount();
    m_Corrections.RemoveAll();
    SendToOwnWindow(kMeasMenuCorrectionEntry, -1, VhString());
    for (int32_t i = 0; i < count; ++i)
    {
        VhString name;
        manager->GetCorrectionName(name, i);
        m_Corrections.Append(name);
        SendToOwnWindow(kMeasMenuCorrectionEntry, i, name);
    }
    VhString current;
    manager->GetCorrection(current);
    const int32_t index = m_Corrections.IndexOf(current);
    if (index >= 0)
    {
        m_CorrectionName = current;
        SendToOwnWindow(VhMDSelectCorrection, index, current);
    }
    else if (count > 0)
    {
        m_CorrectionName = m_Corrections.GetAt(0);
        manager->SetCorrection(m_CorrectionName);
        SendToOwnWindow(VhMDSelectCorrection, 0, m_CorrectionName);
    }
}

void VhAppMeasDevice::FillConditionMenu()
{
    SendToOwnWindow(kMeasMenuConditionEntry, -1, VhString());
}

void VhAppMeasDevice::ApplySelection()
{
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    if (!m_DeviceName.IsEmpty()) manager->SelectDevice(m_DeviceName);
    if (!m_CorrectionName.IsEmpty()) manager->SetCorrection(m_CorrectionName);
}

VhString VhAppMeasDevice::GetCorrectionName() const
{
    return m_CorrectionName;
}

void VhAppMeasDevice::SelectMeasurementCondition(int32_t index)
{
    VhMeasDeviceMgr::GetInstance()->SetMeasurementCondition(index, m_DeviceName);
}

int32_t VhAppMeasDevice::GetMeasurementCondition() const
{
    return VhMeasDeviceMgr::GetInstance()->GetMeasurementCondition();
}

VhAppMeasDeviceEx::~VhAppMeasDeviceEx()
{
    try
    {
        Disconnect(true);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "VhAppMeasDeviceEx: detaching failed: %s\n", error.GetMessage());
    }
}

int32_t VhAppMeasDeviceEx::HandleMessage(const VhCommMessage& message)
{
    const int32_t result = HandleSelection(message);
    if (message.GetCommand() == VhMDSelectDevice && message.GetValue1() == kMeasMenuDisconnect)
        SendToOwnWindow(VhMntrDeviceConnected, 0, VhString());
    return result;
}

void VhAppMeasDeviceEx::Attach(bool calibrate)
{
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    try
    {
        if (calibrate)
        {
            ApplySelection();
            FillCorrectionMenu();
            FillConditionMenu();
        }
        if (!m_Device) m_Device = manager->OpenDevice(calibrate, 0);
        if (!calibrate)
        {
            ApplySelection();
            FillCorrectionMenu();
            FillConditionMenu();
        }
        if (m_Device)
        {
            manager->GetDeviceName(m_DeviceName);
            VhUIMessageGuard::SendToUserInterface(VhCommMessage(
                VhAddLog, 0, 0, VhString("Measuring device: ") + m_DeviceName + "\n", 0));
        }
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "VhAppMeasDeviceEx: attaching failed: %s\n", error.GetMessage());
        Disconnect(true);
    }
    AttachDevice();
}

bool VhAppMeasDeviceEx::Connect()
{
    Attach(true);
    if (m_Device)
        SendToOwnWindow(VhMntrDeviceConnected, 1, m_DeviceName);
    else
        SendToOwnWindow(VhMntrDeviceConnected, 0, VhString());
    if (m_Device)
        SendMeasMenuNotice(kMeasDeviceFoundNotice, GetHandle());
    else
        SendMeasMenuNotice(kNoMeasDeviceNotice, 0);
    return m_Device != nullptr;
}

bool VhAppMeasDeviceEx::ConnectSilently()
{
    Attach(false);
    SendMeasMenuNotice(m_Device ? kMeasDeviceAttachedNotice : kNoMeasDeviceNotice, GetHandle());
    return m_Device != nullptr;
}

void VhAppMeasDeviceEx::Disconnect(bool notify)
{
    if (m_Device)
    {
        VhMeasDevice* device = m_Device;
        m_Device = nullptr;
        VhMeasDeviceMgr::GetInstance()->CloseDevice(device);
    }
    if (notify) SendMeasMenuNotice(kMeasDeviceDisconnectedNotice, GetHandle());
}

void VhAppMeasDeviceEx::FillConditionMenu()
{
    SendToOwnWindow(kMeasMenuConditionEntry, -1, VhString());
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    VhMeasDevice* device = manager->GetOpenDevice(m_DeviceName);
    if (!device) return;
    try
    {
        if (AskMeasMenuDevice(device, "SupportsMeasurementConditions") == "1")
        {
            const std::string names = AskMeasMenuDevice(device, "GetMeasurementConditionNames");
            int32_t count = 0;
            size_t start = 0;
            while (start <= names.size() && !names.empty())
            {
                size_t end = names.find('\t', start);
                if (end == std::string::npos) end = names.size();
                SendToOwnWindow(kMeasMenuConditionEntry, count++,
                                VhString(names.substr(start, end - start).c_str()));
                start = end + 1;
            }
            const int32_t condition = manager->GetMeasurementCondition();
            if (condition >= 0 && condition < count)
                SendToOwnWindow(VhMDSelectMeasCond, condition, VhString());
        }
    }
    catch (...)
    {
        manager->CloseDevice(device);
        throw;
    }
    manager->CloseDevice(device);
}

void VhAppMeasDeviceEx::AttachDevice()
{
    VhMeasDeviceMgr::GetInstance()->ReportDeviceInfo(m_Device, GetHandle());
}
