/*
 * Runs the engine side of a measuring window: messages arrive in HandleMessage, and answers go
 * back through SendToWindow and SendLog. SetChart comes before a run, because it fills the device
 * values and the patch records that the other methods index. StartMeasuring sets m_CurrentPatch to
 * 0, DoMeasurement reads that patch into m_Measurements, and the idle tick ends the run once
 * m_CurrentPatch has passed the last column. A value of -1 means no run, which the idle tick and
 * the destructor rely on. A device preset through Init takes precedence over one opened by the
 * device manager.
 */
#include "VhAppMeasWindowBase.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhPatchInfo.h"
#include "VhSystem.h"
#include "VhVector.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>

namespace
{
constexpr int32_t kMeasWindowNameSize = 100;

// The conversions of a printf format in order, each as its flags, width, precision, length and
// conversion letter; "%%" is no conversion.
std::vector<std::string> MeasFormatConversions(const char* format)
{
    std::vector<std::string> conversions;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%') continue;
        if (p[1] == '%')
        {
            ++p;
            continue;
        }
        // The length counts what stands between the percent sign and the conversion letter. For
        // "%5.1f" it is 3, so 3 + 2 = 5 characters are stored and p ends on the "f". If the text
        // ends before a letter, the rest is stored and p stops on the last character, so the loop
        // never steps over the terminator.
        const size_t length = std::strcspn(p + 1, "diouxXeEfFgGaAcspn");
        conversions.emplace_back(p, length + (p[1 + length] ? 2 : 1));
        p += length + (p[1 + length] ? 1 : 0);
    }
    return conversions;
}

VhString MeasDeviceAnswer(VhMeasDevice* device, const char* key)
{
    char answer[kMeasWindowNameSize] = {};
    device->Query(key, "", answer, kMeasWindowNameSize);
    // The last byte is set again after the call, so the text ends inside the buffer even if the
    // device filled all of it.
    answer[kMeasWindowNameSize - 1] = '\0';
    return VhString(answer);
}
} // namespace

void PatchInfoHandler::Add(int32_t index, double difference, int32_t row, int32_t column,
                           const VhString& text)
{
    // The measured flag is no parameter: a new record starts as unmeasured.
    PatchStatus status;
    status.index = index;
    status.difference = difference;
    status.row = row;
    status.column = column;
    status.text = text;
    m_Records.push_back(status);
}

PatchStatus& PatchInfoHandler::At(int32_t index)
{
    if (index < 0 || index >= GetCount())
        throw VhError(VhIndexError,
                      VhString::Format("patch %d outside 0..%d", index, GetCount() - 1).CStr(),
                      __FILE__, __LINE__);
    return m_Records[static_cast<size_t>(index)];
}

bool PatchInfoHandler::IsMeasured(int32_t index) const
{
    return index >= 0 && index < GetCount() && m_Records[static_cast<size_t>(index)].measured;
}

int32_t PatchInfoHandler::GetUnmeasuredStripNr() const
{
    int32_t found = -1;
    // The loop condition includes found, so the search stops at the first hit; an empty list gives
    // -1.
    for (int32_t i = 0; i < GetCount() && found < 0; ++i)
        if (!m_Records[static_cast<size_t>(i)].measured) found = i;
    VhDebugPrintf(0, "PatchInfoHandler::GetUnmeasuredStripNr -> index: %d", found);
    return found;
}

void PatchInfoHandler::SelectByDifference(VhRefArray<int32_t>& indices, double threshold,
                                          bool below) const
{
    indices.RemoveAll();
    // A record without an evaluation holds -1, so a threshold of 2.0 selects it with below set and
    // leaves it out otherwise.
    for (const PatchStatus& status : m_Records)
        if (below ? status.difference < threshold : status.difference >= threshold)
            indices.Append(status.index);
}

void PatchInfoHandler::RemoveAll()
{
    m_Records.clear();
}

VhString VhTranslateFormat(const VhString& key)
{
    const VhString translated = VhTranslateText(key, key);
    // Conversions are compared as text and in order: a translation that swaps "%s" and "%d", or
    // writes "%i" for "%d", is dropped in favour of the key.
    if (MeasFormatConversions(translated.CStr()) != MeasFormatConversions(key.CStr())) return key;
    return translated;
}

VhString VhTranslateNumbered(const VhString& key, int32_t number)
{
    // Both texts get "%d" before the comparison, because "%1" is not a printf conversion. "Page
    // %1" with 3 becomes "Page 3"; a translation that lost its "%1" has no conversion left and is
    // replaced by the key.
    const VhString own = key.Replace("%1", "%d");
    const VhString translated = VhTranslateText(key, key).Replace("%1", "%d");
    const bool fits = MeasFormatConversions(translated.CStr()) == MeasFormatConversions(own.CStr());
    return VhString::Format((fits ? translated : own).CStr(), number);
}

VhAppMeasWindowBase::VhAppMeasWindowBase() : VhCommObject(0, true)
{
    // The model is its own partner until another one is set, and SendToWindow addresses whatever
    // the partner is at that moment.
    SetPartner(GetHandle());
}

VhAppMeasWindowBase::~VhAppMeasWindowBase()
{
    // A model released while measuring must not keep the machine awake.
    if (m_CurrentPatch >= 0) VhSystem::KeepAwake(false);
    // A destructor must not let an exception out, since that would end the program, so a VhError
    // from closing the device is just logged.
    try
    {
        VhAppMeasWindowBase::CloseDevice();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "VhAppMeasWindowBase: %s", error.GetText());
    }
    m_PatchInfo.RemoveAll();
}

void VhAppMeasWindowBase::SendToWindow(int32_t command, int32_t value1, const VhString& text,
                                       int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, text, value2));
}

void VhAppMeasWindowBase::SendLog(const VhString& text)
{
    SendToUI(VhCommMessage(VhAddLog, 0, 0, text, 0));
}

int32_t VhAppMeasWindowBase::HandleMessage(const VhCommMessage& message)
{
    // Messages dealt with here return 0, while an unknown command returns its own number.
    // VhMDSelectDevice uses negative numbers in value 1 as orders (-1 close, -2 open, -3 open
    // without messages) and hands any other number back.
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        HandleIdleTick();
        return 0;
    case VhCloseWindow:
        Close();
        return 0;
    case VhColorSelection:
    {
        if (message.GetValue2() != 0) return message.GetValue2();
        const VhString text = GetPatchText(message.GetValue1());
        if (!text.IsEmpty()) SendToWindow(VhColorSetInfo, 0, text);
        return 0;
    }
    case VhMDSelectDevice:
        switch (message.GetValue1())
        {
        case -1:
            CloseDevice();
            return 0;
        case -2:
            OpenDevice();
            return 0;
        case -3:
            OpenDeviceSilently();
            return 0;
        default:
            return message.GetValue1();
        }
    default:
        return message.GetCommand();
    }
}

void VhAppMeasWindowBase::HandleIdleTick()
{
    // With 24 columns the patches are 0 to 23, so 24 marks the end. StopMeasuring sets
    // m_CurrentPatch back to -1, which keeps the next tick from ending the run again when the
    // window stays open.
    if (m_DeviceValues.GetCols() < 1 || m_CurrentPatch < m_DeviceValues.GetCols()) return;
    StopMeasuring();
    if (!(m_OwnerFlags & OwnerKeepOpen)) Close();
}

void VhAppMeasWindowBase::Init(VhMeasDevice* presetDevice)
{
    // Must be stored before OpenDevice, which looks for a preset device first and asks the manager
    // otherwise.
    m_PresetDevice = presetDevice;
    OpenDevice();
}

void VhAppMeasWindowBase::Close()
{
    if (m_Closed) return;
    // Set before anything is sent, so a Close that comes back while the messages are being handled
    // returns at once and the reference is released once.
    m_Closed = true;
    // The last release may end the model: everything sent comes first.
    VhSystem::KeepAwake(false);
    SendToWindow(VhCloseWindow, 0, VhString(""));
    if (m_OwnerFlags & OwnerNotifyEnd)
        SendToApp(VhCommMessage(VhMeasureEnd, m_OwnerHandle, GetHandle(), VhString(""), 0));
    Release();
}

void VhAppMeasWindowBase::SetOwner(int32_t flags, int32_t handle)
{
    m_OwnerFlags = flags;
    m_OwnerHandle = handle;
}

void VhAppMeasWindowBase::SetChart(const VhColorChart& chart, int32_t rowLength)
{
    m_Chart = chart;
    m_DeviceValues = m_Chart.GetData(VhColorClassDevice);
    m_RowLength = rowLength;
    // Measurements are taken from the new chart if the model already held some; a model without
    // any stays without.
    if (m_Measurements.GetCols() > 0) m_Measurements = m_Chart.GetData(VhColorClassCIE);
    m_PatchInfo.RemoveAll();
    const int32_t patches = m_DeviceValues.GetCols();
    // The patch positions follow the chart's own row length, not the rowLength argument, which is
    // stored for GetRowLength.
    const int32_t gridRowLength = m_Chart.GetRowLength(true);
    for (int32_t i = 0; i < patches; ++i)
    {
        int32_t row = -1;
        int32_t column = -1;
        VhPatchPosition(row, column, i, patches, gridRowLength);
        m_PatchInfo.Add(m_PatchInfo.GetCount(), -1.0, row, column, VhString(""));
    }
}

VhMatrix VhAppMeasWindowBase::GetMeasurements()
{
    return m_Measurements;
}

void VhAppMeasWindowBase::ClearMeasurements()
{
    m_Measurements = VhMatrix();
    // This removes the records themselves, not just their flags, so IsPatchMeasured answers false
    // for every index until records are added again.
    m_PatchInfo.RemoveAll();
}

bool VhAppMeasWindowBase::IsComplete()
{
    return m_Complete && GetMeasurements().GetCols() >= 1;
}

int32_t VhAppMeasWindowBase::GetMeasuredCount()
{
    int32_t measured = 0;
    for (int32_t i = 0; i < m_PatchInfo.GetCount(); ++i)
        if (m_PatchInfo.IsMeasured(i)) ++measured;
    // The flag is taken back here but never set: counting all patches as measured does not make
    // the model complete.
    if (measured < m_PatchInfo.GetCount()) m_Complete = false;
    return measured;
}

bool VhAppMeasWindowBase::IsPatchMeasured(int32_t index)
{
    return m_PatchInfo.IsMeasured(index);
}

double VhAppMeasWindowBase::GetPatchDifference(int32_t index)
{
    // Checked here because At throws outside the list. The -1.0 is also what an unevaluated patch
    // holds, so a caller cannot tell the two apart.
    if (index < 0 || index >= m_PatchInfo.GetCount()) return -1.0;
    return m_PatchInfo.At(index).difference;
}

void VhAppMeasWindowBase::SetDeviceName(const VhString& name)
{
    m_DeviceNameText = name;
}

VhMeasDevice* VhAppMeasWindowBase::GetDevice()
{
    return m_Device;
}

VhMeasDevice* VhAppMeasWindowBase::OpenDeviceSilently()
{
    if (m_PresetDevice)
        m_Device = m_PresetDevice;
    else if (!m_Device)
    {
        try
        {
            m_Device = VhMeasDeviceMgr::GetInstance()->OpenDevice(false, 0);
        }
        catch (...)
        {
            // Any exception ends the run without a message to the user; callers learn of the
            // failure from the null result.
            m_Device = nullptr;
            StopMeasuring();
        }
    }
    return m_Device;
}

VhMeasDevice* VhAppMeasWindowBase::OpenDevice()
{
    if (m_PresetDevice)
    {
        m_Device = m_PresetDevice;
        return m_Device;
    }
    if (m_Device) return m_Device;
    // Notes the failure so that StopMeasuring runs after the handlers. A null device returned
    // without an exception neither sends a message nor stops the run.
    bool failed = false;
    try
    {
        m_Device = VhMeasDeviceMgr::GetInstance()->OpenDevice(true, GetHandle());
    }
    catch (const VhError& error)
    {
        m_Device = nullptr;
        failed = true;
        if (error.GetCode() == VhCalibrationFailed)
            SendToUI(
                VhCommMessage(VhInformationMessage, 0, 410, VhString("eCalibrationFailed"), 0));
        else
            SendToUI(
                VhCommMessage(VhInformationMessage, 0, 8, VhString("eNoMeasDeviceFoundStr"), 0));
    }
    catch (const std::exception&)
    {
        m_Device = nullptr;
        failed = true;
        SendToUI(VhCommMessage(VhInformationMessage, 0, 8, VhString("eNoMeasDeviceFoundStr"), 0));
    }
    if (failed)
    {
        StopMeasuring();
        return m_Device;
    }
    if (m_Device)
    {
        const VhString name = MeasDeviceAnswer(m_Device, "Name");
        SendLog(VhString("Measuring device: ") + name + "\n");
        SendToWindow(VhInformationMessage, 34, VhString("eMeasDeviceFound"));
        // Replaces the name given to SetDeviceName and is kept after closing, so GetDeviceName can
        // still answer without a device.
        m_DeviceNameText = VhString::Format("%s", name.CStr());
    }
    return m_Device;
}

void VhAppMeasWindowBase::CloseDevice()
{
    // A preset device belongs to whoever supplied it, so it is let go without telling the manager.
    // m_PresetDevice stays set, and the next open returns the same device.
    if (m_PresetDevice)
        m_Device = nullptr;
    else if (m_Device)
    {
        VhMeasDevice* device = m_Device;
        // Cleared before the manager is called, so the model holds no pointer to a closing device,
        // even if that call throws.
        m_Device = nullptr;
        VhMeasDeviceMgr::GetInstance()->CloseDevice(device);
    }
    if (GetHandle() != 0)
        SendToWindow(VhInformationMessage, 403, VhString("eMeasDeviceDisconnectedStr"));
}

VhString VhAppMeasWindowBase::GetDeviceName()
{
    if (m_Device)
    {
        const VhString name = MeasDeviceAnswer(m_Device, "Name");
        if (!name.IsEmpty()) return name;
    }
    return m_DeviceNameText;
}

VhString VhAppMeasWindowBase::GetPatchText(int32_t index)
{
    // A negative index asks for the whole chart: the part after the bar is then a count, such as
    // "Measured 12 of 48 patches", rather than the values of one patch.
    VhString text = VhPatchInfoText(index, m_DeviceValues, &m_Chart.GetKeywords());
    if (m_Measurements.GetCols() == 0 || m_Measurements.IsZero(1e-8)) return text;
    if (index >= 0)
    {
        text += " | ";
        if (m_PatchInfo.IsMeasured(index))
        {
            VhPatchInfo device;
            VhMakePatchInfo(device, index, m_DeviceValues, 0, VhVector(), &m_Chart.GetKeywords());
            VhPatchInfo measured;
            // The reading is requested as Lab, while the device values before it keep the form
            // VhMakePatchInfo gives for the chart.
            VhMakePatchInfo(measured, index, m_Measurements, VhColorTypeLab, VhVector(),
                            &m_Chart.GetKeywords());
            text += device.values + " " + measured.values;
        }
        else
            text += VhTranslateText("Not been measured yet", "Not been measured yet");
    }
    else
    {
        text += " | ";
        text += VhString::Format(VhTranslateFormat("Measured %d of %d patches").CStr(),
                                 GetMeasuredCount(), m_Measurements.GetCols());
    }
    return text;
}

VhString VhAppMeasWindowBase::GetPatchLabel(int32_t, int32_t)
{
    return VhString("");
}

void VhAppMeasWindowBase::StartMeasuring()
{
    VhSystem::KeepAwake(true);
    m_CurrentPatch = 0;
}

void VhAppMeasWindowBase::StopMeasuring()
{
    ResetMarks();
    VhSystem::KeepAwake(false);
}

void VhAppMeasWindowBase::ResetMarks()
{
    SendToWindow(VhColorMarkColors, 0, VhString("255 255 0"));
    m_CurrentPatch = -1;
}

// Does nothing at this level; it is virtual for derived classes that have something to position.
void VhAppMeasWindowBase::PositionDevice(const VhString&) {}

void VhAppMeasWindowBase::ShowCurrentColor()
{
    const VhVector rgb = VhConvertColor(VhColorTypeRGB, m_DeviceValues.GetColumn(m_CurrentPatch));
    VhString text;
    // Each component is rounded to a whole number and padded to five places, so 127.6 is sent as "
    // 128" and a blank.
    for (int32_t i = 0; i < rgb.GetSize(); ++i)
        text += VhString::Format("%5.0f ", rgb.GetValue(i));
    SendToWindow(VhMeasureMonitorColor, 0, text.Trim(" ", false, true));
}

// Measures the current patch and stores the result. It neither advances m_CurrentPatch nor sets
// the patch's measured flag, so both are up to the caller or a derived class.
void VhAppMeasWindowBase::DoMeasurement()
{
    if (!m_Device)
    {
        // On a first successful open the position prompt goes out, and the method then carries on
        // with the measurement in the same call.
        if (OpenDevice())
        {
            VhString prompt;
            VhGetMeasurePositionPrompt(prompt, m_Device, -1);
            SendToUI(VhCommMessage(VhInformationMessage, 0, 0, prompt, 0));
        }
        if (!m_Device) return;
    }
    VhSystem::KeepAwake(true);
    const VhVector device = m_DeviceValues.GetColumn(m_CurrentPatch);
    ShowCurrentColor();
    // The colour was sent to the window just before, so the window has 100 ms to show it before
    // the device reads.
    VhSystem::Sleep(100);
    m_Device->SetPatchColor(device);
    VhVector result;
    m_Device->Measure(result);
    if (m_CurrentPatch >= 0 && m_CurrentPatch < m_DeviceValues.GetCols())
    {
        // The matrix must have the column before SetColumn writes it. Its width is the current
        // patch plus one: patch 4 gives five columns.
        m_Measurements.Resize(result.GetSize(), m_CurrentPatch + 1);
        m_Measurements.SetType(result.GetType());
        m_Measurements.SetColumn(m_CurrentPatch, result);
    }
    VhString text;
    for (int32_t i = 0; i < result.GetSize(); ++i)
        text += VhString::Format("%f ", result.GetValue(i));
    SendLog(text.Trim(" ", false, true) + "\n");
}
