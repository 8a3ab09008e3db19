/*
 * Selects, opens, shares, calibrates and corrects measuring devices for the whole process.
 * OpenDevice looks the selected name up in the table of open devices and either adds a holder or
 * builds a new stack of layers, then refreshes the correction list and applies the chosen
 * correction. Each successful open or GetOpenDevice has to be matched by one CloseDevice, which
 * destroys the stack when the last holder leaves. The selected name, correction, mode and port are
 * shared by these steps, loaded from the preferences on construction and saved on destruction.
 */
#include "VhMeasDeviceMgr.h"

#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhCorrectedMeasDevice.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhLumimeter2ColorimeterDevice.h"
#include "VhMeasDevice.h"
#include "VhMeasureCorrectionDB.h"
#include "VhTrafoList.h"
#include "VhModuleMgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace
{
// Filled by the constructor of the first manager and emptied by the destructor of that same
// object.
VhMeasDeviceMgr* g_MeasDeviceMgr = nullptr;
// Set by a successful search; later searches that are not forced trust it.
bool g_MeasDeviceFound = false;

constexpr const char* kMeasDeviceBase = "VhMeasDevice";
constexpr const char* kNoCorrection = "No Correction";
constexpr const char* kVirtualDevice = "Virtual Device";
constexpr const char* kPrefDeviceName = "MeasureDeviceMgr/DeviceName";
constexpr const char* kPrefCorrectionName = "MeasureDeviceMgr/CorrectionName";
constexpr const char* kPrefDeviceMode = "MeasureDeviceMgr/DeviceMode";
constexpr const char* kPrefDevicePort = "MeasureDeviceMgr/DevicePort";

// The end of a calibration, with 1 on success and 0 on failure.
constexpr int32_t kMeasCalibrationDone = 10711;
constexpr int32_t kMeasBlackPromptCode = 86;
constexpr int32_t kMeasWhitePromptCode = 87;
constexpr int32_t kMeasCalibrationFailedCode = 410;
constexpr int32_t kMeasAnswerSize = 100;
constexpr int32_t kMeasShortAnswerSize = 10;
constexpr int32_t kMeasInfoAnswerSize = 256;
constexpr int32_t kMeasCalibrationAnswerSize = 4096;

// Names the search passes over as candidates and for which no position prompt is given. The
// comparison is exact, so a variant in brackets needs its own entry.
constexpr const char* kPseudoMeasDevices[] = {"Virtual Device",
                                              "Virtual Device (spectral)",
                                              "Virtual Device (gamma)",
                                              "Virtual Device (lumimeter+gamma+1Cdm2)",
                                              "File Device",
                                              "Profile Device",
                                              "Profile Device (gamma)"};

// The pseudo devices a search does not replace by "Virtual Device": they stand for a choice the
// user made on purpose.
constexpr const char* kKeptPseudoMeasDevices[] = {"Virtual Device (spectral)",
                                                  "Virtual Device (gamma)",
                                                  "Virtual Device (lumimeter+gamma+1Cdm2)",
                                                  "Profile Device",
                                                  "Profile Device (gamma)",
                                                  "File Device"};

// For these names the correction list is read from the device through Query; for other names it
// comes from the correction data base.
constexpr const char* kInternalCorrectionDevices[] = {"MERIDOT", "eye-one display 3", "Spyder 4"};

template <size_t N> bool IsOneOfMeasNames(const VhString& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* listed) { return name == listed; });
}

void SendMeasMessage(int32_t command, int32_t target, int32_t value1, const VhString& text)
{
    VhUIMessageGuard::SendToUserInterface(VhCommMessage(command, target, value1, text, 0));
}

VhString TranslateMeasText(const char* key, const char* english)
{
    return VhLanguage::GetInstance()->Translate(key, english);
}

VhString BlackCalibrationPrompt(const VhString& name)
{
    // The whole name has to match here, unlike in MeasurePositionText, which looks for the words
    // anywhere in the name. Other instruments get the general text at the end.
    if (name == "datacolor 1005")
        return TranslateMeasText("Please place the device on the black reference.",
                                 "Please place the device on the black reference.");
    if (name == "Display Color Analyzer CA-210")
        return TranslateMeasText("Please set the pointing ring to the \"0-CAL\" position.",
                                 "Please set the pointing ring to the \"0-CAL\" position.");
    if (name == "MERIDOT")
        return TranslateMeasText("Please set the MERIDOT into calibration position.",
                                 "Please set the MERIDOT into calibration position.");
    return TranslateMeasText("eDeviceOnOpaqueSurface",
                             "Please place the device on an opaque surface.");
}

VhString WhiteCalibrationPrompt(const VhString& name)
{
    if (name == "ColorMunki")
        return TranslateMeasText("Please turn the device dialer into calibration position.",
                                 "Please turn the device dialer into calibration position.");
    return TranslateMeasText("eDeviceOnWhiteRef",
                             "Please place the device on the white reference.");
}

// The English position prompt for an instrument by the words of its name.
const char* MeasurePositionText(const VhString& name, int32_t kind)
{
    // Kind 1 is a measurement on the monitor and kind 2 one of ambient light. Another kind gives
    // an empty text, which the caller takes as no prompt, except that the CA-210 gets its text for
    // every kind.
    const char* text = kind == 2   ? "Please prepare the device for ambient light measuring."
                       : kind == 1 ? "Please place the device on the monitor."
                                   : "";
    if (name.Find("Display Color Analyzer CA-210") >= 0)
        return "Please set the pointing ring to the \"MEAS\" position and place the device on the "
               "monitor.";
    if (name.Find("MERIDOT") >= 0)
    {
        if (kind == 1) return "Please turn the MERIDOT into emissive measurement position.";
        if (kind == 2) return "Please turn the MERIDOT into ambient measurement position.";
        return text;
    }
    if (name.Find("ColorMunki") >= 0)
    {
        if (kind == 1) return "Please turn the colormunki into emissive measurement position.";
        if (kind == 2) return "Please turn the colormunki into ambient measurement position.";
        return text;
    }
    // Just the ambient case differs for this instrument; kind 1 falls through to the general
    // monitor text.
    if (name.Find("eye-one display 3") >= 0 && kind == 2)
        return "Please turn the diffuser on for ambient measuring.";
    return text;
}

// Disposes of a device stack on a failure path, where a second error would hide the first.
void DisposeMeasDeviceQuietly(VhMeasDevice* device)
{
    try
    {
        device->Destroy();
    }
    catch (...)
    {
        VhDebugPrintf(0, "VhMeasDeviceMgr: destroying a failed device failed\n");
    }
}

VhDataBase* MeasDevicePreferences()
{
    VhApplication* application = VhGetApplication();
    // Null without an application; loading and saving then leave the preferences alone.
    return application ? application->GetPreferences() : nullptr;
}
} // namespace

VhString VhAskMeasDevice(VhMeasDevice* device, const char* key, const char* value, int32_t size)
{
    // The size has to be at least 1. The buffer starts as zeros and its last byte is zeroed again
    // after the call, so a device that writes nothing reads as "" and one that fills the buffer
    // still gives a terminated text.
    std::vector<char> answer(static_cast<size_t>(size), 0);
    device->Query(key, value, answer.data(), size);
    answer.back() = 0;
    return VhString(answer.data());
}

VhMeasDeviceMgr* VhMeasDeviceMgr::GetInstance()
{
    // The result of new is not needed, because the constructor stores the object in
    // g_MeasDeviceMgr itself.
    if (!g_MeasDeviceMgr) new VhMeasDeviceMgr;
    return g_MeasDeviceMgr;
}

void VhMeasDeviceMgr::DeleteInstance()
{
    // The destructor clears the global pointer. The search result is forgotten as well, so that
    // the next manager looks for a device afresh.
    delete g_MeasDeviceMgr;
    g_MeasDeviceFound = false;
}

VhMeasDeviceMgr::VhMeasDeviceMgr()
{
    // Registering comes before LoadSettings, so a GetInstance call reached from there would find
    // this object instead of constructing another.
    if (!g_MeasDeviceMgr) g_MeasDeviceMgr = this;
    LoadSettings();
}

VhMeasDeviceMgr::~VhMeasDeviceMgr()
{
    // Devices still in the table are closed and destroyed whatever their reference count, so
    // pointers held elsewhere end with the manager. Errors are caught one device at a time: one
    // failure must not keep the others open, and an exception leaving a destructor would end the
    // program.
    for (int32_t i = 0; i < m_OpenDevices.GetCount(); ++i)
    {
        VhMeasDevice* device = m_OpenDevices.GetAt(i).device;
        if (!device) continue;
        try
        {
            device->Close();
        }
        catch (...)
        {
            VhDebugPrintf(0, "VhMeasDeviceMgr: closing a device failed\n");
        }
        DisposeMeasDeviceQuietly(device);
    }
    m_OpenDevices.RemoveAll();
    try
    {
        SaveSettings();
    }
    catch (...)
    {
        VhDebugPrintf(0, "VhMeasDeviceMgr: saving the settings failed\n");
    }
    // A second manager that was never registered must not unregister the first.
    if (g_MeasDeviceMgr == this) g_MeasDeviceMgr = nullptr;
}

bool VhMeasDeviceMgr::IsPseudoDevice(const VhString& name)
{
    return IsOneOfMeasNames(name, kPseudoMeasDevices);
}

bool VhMeasDeviceMgr::HasInternalCorrections(const VhString& name)
{
    return IsOneOfMeasNames(name, kInternalCorrectionDevices);
}

int32_t VhMeasDeviceMgr::FindOpenDevice(const VhMeasDevice* device) const
{
    // The table holds the outermost layer of each stack, the pointer OpenDevice returned. An inner
    // device of such a stack is not found.
    for (int32_t i = 0; i < m_OpenDevices.GetCount(); ++i)
    {
        if (m_OpenDevices.PeekAt(i).device == device) return i;
    }
    return -1;
}

int32_t VhMeasDeviceMgr::FindOpenDevice(const VhString& name) const
{
    for (int32_t i = 0; i < m_OpenDevices.GetCount(); ++i)
    {
        if (m_OpenDevices.PeekAt(i).name == name) return i;
    }
    return -1;
}

// Finding the device makes the caller a holder, who has to give it back through CloseDevice. A
// null result was not counted and needs no close.
VhMeasDevice* VhMeasDeviceMgr::GetOpenDevice(const VhString& name)
{
    const int32_t index = FindOpenDevice(name);
    if (index < 0) return nullptr;
    VhMeasDeviceInfo& info = m_OpenDevices[index];
    ++info.refCount;
    return info.device;
}

VhMeasDeviceInfo* VhMeasDeviceMgr::GetDeviceInfoStruct(const VhString& name)
{
    const int32_t index = FindOpenDevice(name);
    // The pointer goes into the table itself, so writing through it changes the entry. It adds no
    // holder and must not be kept across an open or close.
    if (index >= 0) return &m_OpenDevices[index];
    VhDebugPrintf(0, "VhMeasDeviceMgr: GetDeviceInfoStruct failed (%s)\n", name.CStr());
    return nullptr;
}

VhMeasDevice* VhMeasDeviceMgr::TakeOrCreateDevice(const VhString& name)
{
    // The caller gets either a shared device with one more holder or a bare new one that is not in
    // the table. CloseDevice handles both: it counts the first down and destroys the second at
    // once.
    VhMeasDevice* device = GetOpenDevice(name);
    if (device) return device;
    // Plug-ins hand out their devices as VhMeasDevice pointers.
    return static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject(name));
}

void VhMeasDeviceMgr::ApplyDeviceMode(VhMeasDevice* device, bool fallBackToDeviceMode)
{
    // Mode 0 stands for no choice. The first wanted mode then becomes the choice and stays so for
    // later opens: with wanted modes 3 and 5, m_DeviceMode turns from 0 to 3. If it is still 0,
    // the device is left as it is.
    if (m_DeviceMode == 0 && m_WantedModes.GetCount() > 0) m_DeviceMode = m_WantedModes.GetAt(0);
    if (m_DeviceMode == 0) return;
    if (!fallBackToDeviceMode)
    {
        // A refusal goes to the caller, which is how IsDeviceAvailable learns that the device
        // cannot take the mode.
        device->SetMode(m_DeviceMode);
        return;
    }
    try
    {
        device->SetMode(m_DeviceMode);
    }
    catch (...)
    {
        // The manager adopts the mode the device is in when it refuses the wanted one, so the open
        // can go on and SaveSettings later stores that mode.
        m_DeviceMode = device->GetMode();
    }
}

VhMeasDevice* VhMeasDeviceMgr::CreateDeviceStack(const VhString& name, bool calibrate,
                                                 int32_t window)
{
    // Names the outermost layer built so far, so that the handlers below can dispose of the whole
    // stack with one Destroy. The order from inside out is the plug-in device, the lumimeter layer
    // if needed, then the correction layer.
    VhMeasDevice* stack = nullptr;
    try
    {
        stack = static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject(name));
        // A device that leaves this key to VhMeasDevice::Query answers "0" and gets no lumimeter
        // layer.
        if (VhAskMeasDevice(stack, "Lumimeter", nullptr, kMeasAnswerSize) == "1")
            stack = new VhLumimeter2ColorimeterDevice(stack);
        ApplyDeviceMode(stack, true);
        stack->Open();
        VhDebugPrintf(0, "ReadWrite attempt from %s\n", "VhMeasDeviceMgr::OpenDevice");
        const VhString condition =
            VhAskMeasDevice(stack, "GetMeasurementCondition", nullptr, kMeasShortAnswerSize);
        // An empty answer is kept apart from condition 0: "" gives -1, "0" gives 0 and "2" gives
        // 2.
        m_MeasurementCondition =
            condition.IsEmpty() ? -1 : static_cast<int32_t>(std::atol(condition.CStr()));
        // The correction layer has to be outermost, because ChangeCorrection looks for it with a
        // dynamic_cast on the pointer in the table. The variable stack goes on naming the inner
        // device until the layer has taken it, so a throwing constructor still leaves the right
        // object to dispose of.
        VhCorrectedMeasDevice* top = new VhCorrectedMeasDevice(nullptr, nullptr, VhString());
        top->SetDevice(stack, true);
        stack = top;
        ReportDeviceInfo(stack, window);
        if (calibrate) CalibrateDevice(stack, window);
    }
    catch (const VhError& error)
    {
        // Nothing that failed stays open: the whole stack goes, whatever the error.
        if (stack) DisposeMeasDeviceQuietly(stack);
        // These two codes reach the caller unchanged; other failures are reported as a device that
        // was not found, with its name in the message.
        if (error.GetCode() == VhCalibrationFailed || error.GetCode() == VhUnexpectedErr) throw;
        VH_THROW_MSG(VhMeasDeviceNotFound, (VhString("VhMeasDeviceNotFound: ") + name).CStr());
    }
    catch (...)
    {
        if (stack) DisposeMeasDeviceQuietly(stack);
        VH_THROW_MSG(VhMeasDeviceNotFound, (VhString("VhMeasDeviceNotFound: ") + name).CStr());
    }
    return stack;
}

VhMeasDevice* VhMeasDeviceMgr::OpenDevice(bool calibrate, int32_t window)
{
    VhString name = m_DeviceName;
    // Without a selection the first device of the sorted list is used. The name stays local, so
    // m_DeviceName remains empty.
    if (name.IsEmpty()) GetDeviceListEntry(0, name);

    VhMeasDevice* device = nullptr;
    const int32_t index = FindOpenDevice(name);
    if (index >= 0)
    {
        device = m_OpenDevices.GetAt(index).device;
        // The open and the report come before the new holder is counted, so an exception from
        // either leaves the count as it was.
        device->Open();
        ReportDeviceInfo(device, window);
        // The new holder counts before the calibration, which then knows the device is shared.
        ++m_OpenDevices[index].refCount;
        try
        {
            // The entry is looked up again by its pointer, since the earlier index would be wrong
            // if an entry before it had gone in the meantime. A device first opened without
            // calibration is calibrated by the first later open that asks for it, and not again
            // after that.
            const int32_t held = FindOpenDevice(device);
            if (calibrate && held >= 0 && !m_OpenDevices.GetAt(held).calibrated)
            {
                CalibrateDevice(device, window);
                m_OpenDevices[FindOpenDevice(device)].calibrated = true;
            }
            UpdateCorrectionList();
            ChangeCorrection(device);
        }
        catch (...)
        {
            const int32_t held = FindOpenDevice(device);
            // Only the count added above is taken back; the device stays open for its earlier
            // holders.
            if (held >= 0) --m_OpenDevices[held].refCount;
            throw;
        }
        return device;
    }

    // If this throws, the stack is already disposed of and the table has not been touched.
    device = CreateDeviceStack(name, calibrate, window);
    VhMeasDeviceInfo info;
    info.name = name;
    info.device = device;
    info.calibrated = calibrate;
    // Stays true until VhGetMeasurePositionPrompt uses it up, so the prompt belongs to the open
    // stack and not to each holder.
    info.promptPending = true;
    info.refCount = 1;
    // The entry has to be in the table before the correction list is read. ReadDeviceCorrections
    // finds it there, raises the count from 1 to 2 and lowers it to 1 again; with a count of 0 its
    // CloseDevice would destroy the device being opened.
    m_OpenDevices.Append(info);
    VhDebugPrintf(0, "VhMeasDeviceMgr: %s\n",
                  VhString::Format("New measurement device created! %d. %s (%s, RefCount: %d)",
                                   m_OpenDevices.GetCount(), name.CStr(),
                                   calibrate ? "calibrated" : "not calibrated", 1)
                      .CStr());
    try
    {
        UpdateCorrectionList();
        ChangeCorrection(device);
    }
    catch (...)
    {
        const int32_t held = FindOpenDevice(device);
        // The entry goes before the device is destroyed, so the table does not keep a pointer to
        // freed memory.
        if (held >= 0) m_OpenDevices.RemoveAt(held);
        DisposeMeasDeviceQuietly(device);
        throw;
    }
    return device;
}

void VhMeasDeviceMgr::CloseDevice(VhMeasDevice* device)
{
    if (!device) return;
    // A device outside the table, such as a new one from TakeOrCreateDevice, has a single owner
    // and is closed and destroyed straight away.
    const int32_t index = FindOpenDevice(device);
    if (index >= 0)
    {
        // With two holders the count falls to 1 and the device stays open. With one it falls to 0,
        // and the entry is removed before the calls below, which may throw.
        if (--m_OpenDevices[index].refCount > 0) return;
        m_OpenDevices.RemoveAt(index);
    }
    try
    {
        device->Close();
    }
    catch (...)
    {
        // The device is destroyed even if closing failed, and the caller still gets the error from
        // Close. VhMeasDevice::Destroy closes once more, which the interface declares harmless.
        device->Destroy();
        throw;
    }
    device->Destroy();
}

void VhMeasDeviceMgr::CalibrateDevice(VhMeasDevice* device, int32_t window)
{
    if (!device) return;
    try
    {
        // Black comes before white, and each prompt is sent before the calibration it prepares.
        // The black step depends on the device's need alone, while the white one is also skipped
        // when the device already answers "Calibrated" with "1".
        if (VhAskMeasDevice(device, "NeedsBlackCalibration", nullptr, kMeasAnswerSize) == "1")
        {
            const VhString name = VhAskMeasDevice(device, "Name", nullptr, kMeasAnswerSize);
            SendMeasMessage(VhInformationMessage, 0, kMeasBlackPromptCode,
                            BlackCalibrationPrompt(name));
            device->CalibrateBlack();
        }
        if (VhAskMeasDevice(device, "NeedsWhiteCalibration", nullptr, kMeasAnswerSize) == "1" &&
            VhAskMeasDevice(device, "Calibrated", nullptr, kMeasAnswerSize) != "1")
        {
            const VhString name = VhAskMeasDevice(device, "Name", nullptr, kMeasAnswerSize);
            SendMeasMessage(VhInformationMessage, 0, kMeasWhitePromptCode,
                            WhiteCalibrationPrompt(name));
            device->CalibrateWhite();
        }
        // A window number of 0 means that nobody waits for the result, so neither this message nor
        // the failure messages are sent.
        if (window > 0) SendMeasMessage(kMeasCalibrationDone, window, 1, VhString());
    }
    catch (...)
    {
        // Another holder keeps using a shared device: only a device nobody else has is closed.
        const int32_t index = FindOpenDevice(device);
        // A stack still being built is not in the table, so the index is -1 and it is closed. A
        // shared device already counts the new holder, which makes at least 2, and stays open.
        // Nothing is destroyed here; that is left to the caller.
        if (index < 0 || m_OpenDevices.GetAt(index).refCount <= 1)
        {
            try
            {
                device->Close();
            }
            catch (...)
            {
                VhDebugPrintf(0, "VhMeasDeviceMgr: closing after a failed calibration failed\n");
            }
        }
        if (window > 0)
        {
            SendMeasMessage(VhShowAlert, window, kMeasCalibrationFailedCode,
                            TranslateMeasText("eCalibrationFailed", "Calibration failed!"));
            SendMeasMessage(kMeasCalibrationDone, window, 0, VhString());
        }
        // Whatever went wrong leaves as this one code, which CreateDeviceStack passes on instead
        // of turning it into a device that was not found.
        VH_THROW(VhCalibrationFailed);
    }
}

void VhMeasDeviceMgr::GetCorrectionStatus(VhString& status) const
{
    status = m_CorrectionStatus;
}

void VhMeasDeviceMgr::SetCorrectionStatus(const VhString& status)
{
    m_CorrectionStatus = status;
}

int32_t VhMeasDeviceMgr::GetCurrentDeviceIndex() const
{
    // The index counts open devices and is not a position in GetDeviceList; it is -1 while the
    // selected device is not open.
    return FindOpenDevice(m_DeviceName);
}

void VhMeasDeviceMgr::GetDeviceName(VhString& name) const
{
    name = m_DeviceName;
}

void VhMeasDeviceMgr::QueryDeviceName(VhString& name, VhMeasDevice* device)
{
    name = device ? VhAskMeasDevice(device, "Name", nullptr, kMeasAnswerSize) : VhString();
}

void VhMeasDeviceMgr::SelectDevice(const VhString& name)
{
    m_DeviceName = name;
    try
    {
        // Opening and closing at once tries the device, applies the stored mode and rebuilds the
        // correction list. A device that somebody holds just gains and loses one count.
        CloseDevice(OpenDevice(false, 0));
    }
    catch (...)
    {
        // The name stays selected although the open failed, so the list has to be rebuilt for it
        // here. A device with corrections of its own that is not open then offers just "No
        // Correction".
        UpdateCorrectionList();
    }
}

int32_t VhMeasDeviceMgr::GetDeviceCount()
{
    // Builds the whole list for each call, which can create and query devices when modes are
    // wanted.
    VhRefArray<VhString> names;
    GetDeviceList(names);
    return names.GetCount();
}

void VhMeasDeviceMgr::ReportDeviceInfo(VhMeasDevice* device, int32_t window)
{
    // A null device sends empty texts, so the receivers still get both messages.
    const VhString serial =
        device ? VhAskMeasDevice(device, "SerialNumber", "", kMeasInfoAnswerSize) : VhString();
    SendMeasMessage(MCDeviceSerial, window, 0, serial);
    const VhString filter =
        device ? VhAskMeasDevice(device, "GetFilter", "", kMeasInfoAnswerSize) : VhString();
    SendMeasMessage(MCDeviceUVFilter, window, 0, filter);
}

void VhMeasDeviceMgr::GetDeviceListEntry(int32_t index, VhString& name)
{
    VhRefArray<VhString> names;
    GetDeviceList(names);
    // With no devices the name is left as it was. Otherwise the index has to be from 0 to one less
    // than the number of devices.
    if (names.GetCount() == 0) return;
    name = names.GetAt(index);
}

void VhMeasDeviceMgr::GetDeviceList(VhRefArray<VhString>& names)
{
    VhModuleMgr* modules = VhModuleMgr::GetInstance();
    std::vector<VhString> found;
    for (int32_t i = 0; i < modules->GetCount(); ++i)
    {
        VhString className;
        VhString baseName;
        modules->GetEntry(i, className, baseName);
        // The base name is tested first, because SupportsDeviceModes may create an object of the
        // class to question it.
        if (baseName == kMeasDeviceBase && SupportsDeviceModes(className))
            found.push_back(className);
    }
    // Case is ignored, and names that differ only in case keep their order of registration. The
    // order matters beyond display, as entry 0 is the default device.
    std::stable_sort(found.begin(), found.end(),
                     [](const VhString& a, const VhString& b) { return a.CompareNoCase(b) < 0; });
    names.RemoveAll();
    for (const VhString& name : found)
        names.Append(name);
}

void VhMeasDeviceMgr::GetOpenDeviceName(VhString& name, VhMeasDevice* device) const
{
    const int32_t index = device ? FindOpenDevice(device) : -1;
    name = index >= 0 ? m_OpenDevices.GetAt(index).name : VhString();
}

void VhMeasDeviceMgr::SetDevicePort(int32_t port)
{
    // Kept here and written to the preferences by SaveSettings.
    m_DevicePort = port;
}

void VhMeasDeviceMgr::SetDeviceMode(int32_t mode)
{
    // Takes effect the next time a device is opened or tested; a device already held by somebody
    // keeps its mode. A value of 0 lets the first wanted mode be chosen.
    m_DeviceMode = mode;
}

void VhMeasDeviceMgr::SetDeviceModes(const VhRefArray<int32_t>& modes)
{
    // An empty list puts no condition on devices. The list filters which devices are offered, and
    // its first entry is used just while m_DeviceMode is 0.
    m_WantedModes = modes;
}

void VhMeasDeviceMgr::GetDeviceModes(VhRefArray<int32_t>& modes) const
{
    modes = m_WantedModes;
}

bool VhMeasDeviceMgr::SearchDevice(bool force)
{
    // An earlier success is trusted without touching a device; a forced search forgets it and
    // tests again.
    if (force)
        g_MeasDeviceFound = false;
    else if (g_MeasDeviceFound)
        return true;

    // The selected device has priority, pseudo or not, and stays selected if it can be opened.
    if (!m_DeviceName.IsEmpty() && IsDeviceAvailable(m_DeviceName))
        g_MeasDeviceFound = true;
    else
    {
        VhModuleMgr* modules = VhModuleMgr::GetInstance();
        // Candidates are tried in order of registration, not in the sorted order of GetDeviceList,
        // and the first that opens becomes the selection. The device tested above is not tried
        // twice.
        for (int32_t i = 0; i < modules->GetCount() && !g_MeasDeviceFound; ++i)
        {
            VhString className;
            VhString baseName;
            modules->GetEntry(i, className, baseName);
            if (className == m_DeviceName || IsPseudoDevice(className) ||
                baseName != kMeasDeviceBase)
                continue;
            bool usable = false;
            try
            {
                // SupportsDeviceModes lets a failure to create the device out, so the handler is
                // needed for one bad plug-in not to end the search.
                usable = SupportsDeviceModes(className) && IsDeviceAvailable(className);
            }
            catch (...)
            {
                usable = false;
            }
            if (!usable) continue;
            m_DeviceName = className;
            g_MeasDeviceFound = true;
        }
        // The fallback applies only when no instrument was found. If "File Device" is selected but
        // cannot be opened, it stays selected and the search returns false; a missing instrument
        // is replaced by the virtual device if that is registered.
        if (!g_MeasDeviceFound && !IsOneOfMeasNames(m_DeviceName, kKeptPseudoMeasDevices) &&
            modules->FindEntry(kVirtualDevice) >= 0)
        {
            m_DeviceName = kVirtualDevice;
            g_MeasDeviceFound = true;
        }
    }
    if (g_MeasDeviceFound)
    {
        // Opening once rebuilds the correction list and reports the device to every window.
        try
        {
            // A failure here is logged and does not change the result of the search.
            CloseDevice(OpenDevice(false, 0));
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(0, "VhMeasDeviceMgr: opening the found device failed: %s\n",
                          error.GetMessage());
        }
    }
    return g_MeasDeviceFound;
}

int32_t VhMeasDeviceMgr::GetCorrectionCount() const
{
    return m_Corrections.GetCount();
}

void VhMeasDeviceMgr::GetCorrectionName(VhString& name, int32_t index) const
{
    // An index outside the list gives an empty name instead of an error.
    name = index >= 0 && index < m_Corrections.GetCount() ? m_Corrections.GetAt(index) : VhString();
}

int32_t VhMeasDeviceMgr::FindCorrection(const VhString& name) const
{
    return m_Corrections.IndexOf(name);
}

void VhMeasDeviceMgr::GetCorrection(VhString& name) const
{
    name = m_CorrectionName;
}

void VhMeasDeviceMgr::SetCorrection(const VhString& name)
{
    if (HasInternalCorrections(m_DeviceName) && name != kNoCorrection)
    {
        // The text may be a name from the list or a position in it: "2" picks the third entry
        // unless an entry is itself called "2". A position outside the list leaves the correction
        // unchanged.
        int32_t position = FindCorrection(name);
        if (position < 0) position = static_cast<int32_t>(std::atol(name.CStr()));
        if (position >= 0 && position < m_Corrections.GetCount())
            m_CorrectionName = m_Corrections.GetAt(position);
    }
    else
        m_CorrectionName = name;
    // Applies the choice at once if the selected device is open; otherwise OpenDevice applies it
    // at the next open.
    for (int32_t i = 0; i < m_OpenDevices.GetCount(); ++i)
    {
        if (m_OpenDevices.GetAt(i).name == m_DeviceName)
            ChangeCorrection(m_OpenDevices.GetAt(i).device);
    }
    const VhString text =
        VhString::Format("VhMeasDeviceMgr: Using device '%s' with correction '%s'\n",
                         m_DeviceName.CStr(), m_CorrectionName.CStr());
    SendMeasMessage(VhAddLog, 0, 0, text);
    VhDebugPrintf(0, "%s", text.CStr());
}

void VhMeasDeviceMgr::UpdateCorrectionList()
{
    m_Corrections.RemoveAll();
    if (HasInternalCorrections(m_DeviceName))
        ReadDeviceCorrections(m_DeviceName);
    else
        ReadSoftwareCorrections(m_DeviceName);
    // The list has at least one entry after an update, so there is always something to select.
    if (m_Corrections.GetCount() == 0) m_Corrections.Append(VhString(kNoCorrection));
}

void VhMeasDeviceMgr::ReadDeviceCorrections(const VhString& name)
{
    VhMeasDevice* device = nullptr;
    try
    {
        // This does not open a device: if it is not in the table, the list stays empty. The
        // reference taken here is given back at the end, also after a VhError.
        device = GetOpenDevice(name);
        m_Corrections.RemoveAll();
        if (device)
        {
            const std::string names =
                VhAskMeasDevice(device, "GetDeviceCalibrationNames", "", kMeasCalibrationAnswerSize)
                    .CStr();
            size_t start = 0;
            // Splits the answer at tabs and drops empty parts. For "A\tB", with 3 characters,
            // start goes from 0 to 2 to 4, which gives "A" and "B" and ends the loop. An empty
            // answer passes through once and adds nothing.
            while (start <= names.size())
            {
                size_t end = names.find('\t', start);
                if (end == std::string::npos) end = names.size();
                if (end > start)
                    m_Corrections.Append(VhString(names.substr(start, end - start).c_str()));
                start = end + 1;
            }
            // The chosen correction is kept if the device offers it. Otherwise the one the device
            // has active takes its place, so that the selection matches an entry of the list.
            if (FindCorrection(m_CorrectionName) < 0)
            {
                const VhString current =
                    VhAskMeasDevice(device, "GetDeviceCalibration", "", kMeasCalibrationAnswerSize);
                // This instrument answers with the name of its calibration, the other two with a
                // position. If the name is not in the list, the error thrown below is caught in
                // this method and logged, and the selection stays as it was.
                if (name == "eye-one display 3" && FindCorrection(current) >= 0)
                    m_CorrectionName = current;
                else if (name == "MERIDOT" || name == "Spyder 4")
                {
                    // A position outside the list falls back to the first entry: with three
                    // corrections, "1" picks the second and "7" the first.
                    const int32_t position = static_cast<int32_t>(std::atol(current.CStr()));
                    if (m_Corrections.GetCount() > 0)
                        m_CorrectionName = m_Corrections.GetAt(
                            position >= 0 && position < m_Corrections.GetCount() ? position : 0);
                }
                else
                    VH_THROW_MSG(VhIOErr, "Could not find calibration from device");
            }
        }
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "VhMeasDeviceMgr: reading the device's corrections: %s\n",
                      error.GetMessage());
    }
    // A null device is accepted here. For a shared one this just takes back the count from
    // GetOpenDevice.
    CloseDevice(device);
}

void VhMeasDeviceMgr::ReadSoftwareCorrections(const VhString& name)
{
    const VhMeasureCorrectionDB& corrections = VhMeasureCorrectionDB::GetInstance();
    for (int32_t i = 0; i < corrections.GetCount(); ++i)
    {
        // Entries are added to what the list holds, so the caller empties it first. The device
        // name has to match exactly.
        if (corrections.GetValue(i, "Device", VhString()) != name) continue;
        VhString label;
        GetCorrectionLabel(label, i);
        m_Corrections.Append(label);
    }
}

void VhMeasDeviceMgr::GetCorrectionLabel(VhString& label, int32_t index)
{
    const VhMeasureCorrectionDB& corrections = VhMeasureCorrectionDB::GetInstance();
    label = corrections.GetValue(index, "Display", VhString());
    const VhString serial = corrections.GetValue(index, "DeviceSerial", VhString());
    // "LCD" with the serial number "123" becomes "LCD/123", and without one it stays "LCD". The
    // label is also the key by which ApplySoftwareCorrection finds the entry again and is stored
    // in the preferences, so a changed format would no longer match saved selections.
    if (!serial.IsEmpty()) label = label + "/" + serial;
}

bool VhMeasDeviceMgr::ApplySoftwareCorrection(VhMeasDevice* device, const VhString& deviceName)
{
    // Only a stack with the correction layer on top can take a software correction. For another
    // device the result is false, and the status says that the correction is not used.
    auto* corrected = dynamic_cast<VhCorrectedMeasDevice*>(device);
    if (!corrected) return false;
    // A correction chosen before must not stay when this one cannot be used.
    corrected->SetCorrectionTrafo(nullptr, false);
    try
    {
        const VhMeasureCorrectionDB& corrections = VhMeasureCorrectionDB::GetInstance();
        for (int32_t i = 0; i < corrections.GetCount(); ++i)
        {
            VhString label;
            GetCorrectionLabel(label, i);
            // Both the device and the label have to match, as two devices may have corrections
            // with the same label. The first such entry wins.
            if (corrections.GetValue(i, "Device", VhString()) != deviceName ||
                label != m_CorrectionName)
                continue;
            VhDebugPrintf(0, "- Calculate trafo for: %s (%d)\n", label.CStr(), i);
            // The layer is given ownership of the new transform by the second argument, so it is
            // not released here.
            corrected->SetCorrectionTrafo(corrections.CreateCorrectionTrafo(i), true);
            return true;
        }
    }
    catch (const VhError& error)
    {
        // The data base is the user's to edit: a broken entry leaves the device uncorrected
        // instead of failing every open of it.
        VhDebugPrintf(0, "- Correction not built: %s\n", error.GetMessage());
    }
    // Reached when no entry matches or the transform could not be built; the device then measures
    // uncorrected.
    return false;
}

void VhMeasDeviceMgr::ChangeCorrection(VhMeasDevice* device)
{
    VhDebugPrintf(0, "VhMeasDeviceMgr::ChangeCorrection\n");
    if (!device) VH_THROW(VhArgErr);
    // Choosing no correction takes the transform off the layer and empties the status, so a status
    // text appears only when a correction was asked for.
    if (m_CorrectionName == kNoCorrection)
    {
        m_CorrectionStatus = VhString();
        if (auto* corrected = dynamic_cast<VhCorrectedMeasDevice*>(device))
            corrected->SetCorrectionTrafo(nullptr, false);
        return;
    }
    VhString answer;
    // This is the name the instrument gives itself, which need not be the class name it was
    // registered and selected under.
    QueryDeviceName(answer, device);
    const bool internal = HasInternalCorrections(answer);
    VhDebugPrintf(0, "- Set %s correction '%s' for device '%s'\n",
                  internal ? "internal" : "software", m_CorrectionName.CStr(), answer.CStr());
    bool used = false;
    if (answer == "eye-one display 3")
    {
        // This instrument takes the correction by its name, so it is not looked up in the list
        // first.
        device->Query("SetDeviceCalibration", m_CorrectionName.CStr(), nullptr, 0);
        used = true;
    }
    else if (m_DeviceName == "MERIDOT" || m_DeviceName == "Spyder 4")
    {
        // These instruments take the position in the list as text: with the corrections "A" and
        // "B", choosing "B" sends "1". The list therefore has to be up to date, which is why
        // OpenDevice updates it before calling this method.
        const int32_t position = FindCorrection(m_CorrectionName);
        if (position >= 0)
        {
            device->Query("SetDeviceCalibration", VhString::Format("%d", position).CStr(), nullptr,
                          0);
            used = true;
        }
    }
    else
        used = ApplySoftwareCorrection(device, answer);
    // Gives texts such as "ok, internal" or "correction not used, software".
    m_CorrectionStatus =
        VhString(used ? "ok" : "correction not used") + (internal ? ", internal" : ", software");
    VhDebugPrintf(0, "- Status: %s\n", m_CorrectionStatus.CStr());
}

void VhMeasDeviceMgr::SetMeasurementCondition(int32_t condition, const VhString& name)
{
    // A device that is not open is left alone and the condition is not remembered for later. The
    // reference taken here is given back on both ways out.
    VhMeasDevice* device = GetOpenDevice(name);
    if (!device) return;
    try
    {
        if (VhAskMeasDevice(device, "SupportsMeasurementConditions", nullptr,
                            kMeasShortAnswerSize) == "1")
        {
            VhDebugPrintf(0, "ReadWrite attempt from %s\n",
                          "VhMeasDeviceMgr::SetMeasurementCondition");
            device->Query("SetMeasurementCondition", VhString::Format("%d", condition).CStr(),
                          nullptr, 0);
            // The value is read back from the device, so the manager holds what the device reports
            // and not merely what was asked for.
            m_MeasurementCondition = static_cast<int32_t>(std::atol(
                VhAskMeasDevice(device, "GetMeasurementCondition", nullptr, kMeasShortAnswerSize)
                    .CStr()));
            ReportDeviceInfo(device, 0);
        }
    }
    catch (...)
    {
        CloseDevice(device);
        throw;
    }
    CloseDevice(device);
}

int32_t VhMeasDeviceMgr::GetMeasurementCondition() const
{
    return m_MeasurementCondition;
}

void VhMeasDeviceMgr::LoadSettings()
{
    if (VhDataBase* preferences = MeasDevicePreferences())
    {
        m_DeviceName = preferences->GetOrAddString(kPrefDeviceName, VhString(), true);
        m_CorrectionName = preferences->GetOrAddString(kPrefCorrectionName, VhString(), true);
        m_DeviceMode = preferences->GetOrAddLong(kPrefDeviceMode, 0, true);
        m_DevicePort = preferences->GetOrAddLong(kPrefDevicePort, 0, true);
    }
    VhModuleMgr* modules = VhModuleMgr::GetInstance();
    // A saved name is kept only while a class of that name is registered as a measuring device.
    // Otherwise, for example when its plug-in is gone, the first device of the list takes its
    // place.
    const int32_t index = modules->FindEntry(m_DeviceName);
    if (index >= 0 && modules->GetBaseName(index) == kMeasDeviceBase) return;
    try
    {
        GetDeviceListEntry(0, m_DeviceName);
    }
    catch (const VhError& error)
    {
        // The constructor calls this method, so an error while listing is logged and the manager
        // still comes into being.
        VhDebugPrintf(0, "VhMeasDeviceMgr: listing the devices failed: %s\n", error.GetMessage());
    }
}

void VhMeasDeviceMgr::SaveSettings()
{
    VhDataBase* preferences = MeasDevicePreferences();
    if (!preferences) return;
    preferences->SetString(kPrefDeviceName, m_DeviceName);
    preferences->SetString(kPrefCorrectionName, m_CorrectionName);
    preferences->SetLong(kPrefDeviceMode, m_DeviceMode);
    preferences->SetLong(kPrefDevicePort, m_DevicePort);
}

bool VhMeasDeviceMgr::SupportsDeviceModes(const VhString& name)
{
    // Without wanted modes every device qualifies, and none has to be created to find out.
    if (m_WantedModes.GetCount() == 0) return true;
    VhMeasDevice* device = TakeOrCreateDevice(name);
    bool supported = false;
    // One supported mode is enough, and the loop ends at the first. A query that throws counts as
    // a no for that mode and the next one is tried. An error while creating the device above goes
    // to the caller instead.
    for (int32_t i = 0; i < m_WantedModes.GetCount() && !supported; ++i)
    {
        try
        {
            supported = VhAskMeasDevice(device, "SupportsMode",
                                        VhString::Format("%d", m_WantedModes.GetAt(i)).CStr(),
                                        kMeasAnswerSize) == "1";
        }
        catch (...)
        {
            supported = false;
        }
    }
    CloseDevice(device);
    return supported;
}

bool VhMeasDeviceMgr::IsDeviceAvailable(const VhString& name)
{
    // The test really opens the device, with the mode set first, and gives it back afterwards. A
    // device already in use is opened again but not closed, since its other holders keep the count
    // above 0.
    VhMeasDevice* device = nullptr;
    try
    {
        device = TakeOrCreateDevice(name);
    }
    catch (...)
    {
        return false;
    }
    bool available = false;
    try
    {
        ApplyDeviceMode(device, false);
        device->Open();
        available = true;
    }
    catch (...)
    {
        available = false;
    }
    try
    {
        // CloseDevice destroys a device that nobody else holds even when closing it throws, so
        // nothing is left to release here.
        CloseDevice(device);
    }
    catch (...)
    {
        available = false;
    }
    return available;
}

VhString& VhGetMeasurePositionPrompt(VhString& prompt, VhMeasDevice* device, int32_t kind)
{
    // MeasurePositionText has no case for 88, so the general text for it is empty.
    if (kind == -1) kind = 88;
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    prompt = VhString();
    VhString selected;
    manager->GetDeviceName(selected);
    if (VhMeasDeviceMgr::IsPseudoDevice(selected) || selected == "Eizo-Swing") return prompt;
    VhString openName;
    manager->GetOpenDeviceName(openName, device);
    // A null device, or one that is not in the table, has no pending prompt to use up.
    if (openName.IsEmpty()) return prompt;
    VhMeasDeviceInfo* info = manager->GetDeviceInfoStruct(openName);
    if (!info || !info->promptPending) return prompt;
    // Cleared before the text is chosen, so a call whose kind has no text uses up the prompt too.
    // Later calls for the same open stack return an empty text.
    info->promptPending = false;
    VhString name;
    manager->QueryDeviceName(name, device);
    const char* text = MeasurePositionText(name, kind);
    // The English text is both the key and the fallback for the translation.
    if (*text) prompt = VhLanguage::GetInstance()->Translate(text, text);
    return prompt;
}
