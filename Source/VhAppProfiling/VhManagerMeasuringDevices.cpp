#include "VhManagerMeasuringDevices.h"

#include "VhAppMeasDevice.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhAppMeasWindowFactory.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhMeasDeviceMgr.h"

VhManagerMeasuringDevices::VhManagerMeasuringDevices() = default;

VhManagerMeasuringDevices::~VhManagerMeasuringDevices()
{
    CloseMeasWindow();
}

VhString VhManagerMeasuringDevices::GetDeviceName()
{
    VhString name;
    VhMeasDeviceMgr::GetInstance()->GetDeviceName(name);
    return name;
}

void VhManagerMeasuringDevices::SetDeviceKinds(const std::vector<int32_t>& kinds)
{
    VhRefArray<int32_t> modes;
    for (const int32_t kind : kinds)
        modes.Append(kind);
    VhMeasDeviceMgr::GetInstance()->SetDeviceModes(modes);
}

void VhManagerMeasuringDevices::InitDevice(int32_t window)
{
    m_DeviceModel = VhObjectPtr<VhAppMeasDevice>(new VhAppMeasDevice(), true);
    m_DeviceModel->SetPartner(window);
    m_DeviceModel->FillDeviceMenu();
}

bool VhManagerMeasuringDevices::OpenMeasWindow(int32_t window)
{
    CloseMeasWindow();
    try
    {
        // The factory's reference is the creator's, which closing the window gives back.
        VhAppMeasReflectiveBase* made = CreateMeasWindow(VhString());
        m_Window = VhObjectPtr<VhAppMeasReflectiveBase>(made);
        made->SetPartner(window);
        made->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, 0);
        made->OpenDevice();
    }
    catch (const VhError& error)
    {
        // An instrument without a window opens no more than one that fails.
        VhDebugPrintf(0, "VhManagerMeasuringDevices::OpenMeasWindow -> %s\n", error.GetText());
    }
    if (m_Window != nullptr && m_Window->GetDevice()) return true;
    CloseMeasWindow();
    return false;
}

void VhManagerMeasuringDevices::StartChart(const VhColorChart& chart, int32_t rowLength)
{
    if (m_Window == nullptr) return;
    m_Window->Init(nullptr);
    m_Window->SetChart(chart, rowLength);
}

VhMatrix VhManagerMeasuringDevices::GetMeasurement()
{
    return m_Window == nullptr ? VhMatrix() : m_Window->GetMeasurements();
}

void VhManagerMeasuringDevices::CloseMeasWindow()
{
    if (m_Window == nullptr) return;
    const VhObjectPtr<VhAppMeasReflectiveBase> window = m_Window;
    m_Window = VhObjectPtr<VhAppMeasReflectiveBase>();
    window->CloseDevice();
    // Unless the user closed it, the creator's reference is still ours to give back; closing it
    // here would close the guide's window as well.
    if (!window->IsClosed()) window->Release();
}

void VhInstallManagerMeasuringDevices()
{
    VhProfilingSeams seams = VhGetProfilingSeams();
    if (seams.devices) return;
    // Never destroyed: a window still open at exit must not outlive the device manager's end.
    static VhManagerMeasuringDevices* devices = new VhManagerMeasuringDevices();
    seams.devices = devices;
    VhSetProfilingSeams(seams);
}
