/*
 * Connects the option settings of the TECHKON instruments with the measuring window. Option
 * messages are sorted by their first value and passed to the open device as text queries; in the
 * other direction the device's lists and current values are gathered into one text and sent to the
 * window. Opening selects the device, sets the measuring mode and, for the SpectroJet, replays the
 * filter and scan parameters from the preferences before the options are reported, so the report
 * is made after they are set. The setters have an effect only once m_Device is set.
 */
#include "VhAppMeasTechkonReflective.h"

#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"

#include <cstdlib>

namespace
{
// Both names are compared as whole strings with m_DeviceNameText, the same text that goes to
// SelectDevice. A different spelling here would silently drop the options tied to that instrument.
constexpr const char* kTechkonSpectroJet = "TECHKON SpectroJet";
constexpr const char* kTechkonSpectroDens = "TECHKON SpectroDens";
constexpr const char* kTechkonPolFilterKey = "/PolFilter";
constexpr const char* kTechkonScanParametersKey = "/ScanParameters";
// Every option answer is read into a buffer of this size.
constexpr int32_t kTechkonOptionAnswerSize = 255;

// The option values 4613 carries in value1.
enum TechkonOption : int32_t
{
    TechkonScanParameters = 0,
    TechkonMeasurementCondition = 3,
    TechkonPolfilter = 4,
    TechkonObserver = 5,
    TechkonIlluminant = 6,
    TechkonRemoveScanBoundaries = 7,
};

// Without an application object there are no preferences, and the value is simply not kept.
void StoreTechkonPreference(const VhString& key, const VhString& text)
{
    if (VhApplication* application = VhGetApplication())
        application->GetPreferences()->SetString(key, text);
}
} // namespace

VhAppMeasTechkonReflective::~VhAppMeasTechkonReflective()
{
    // Closed here, while the object is still of this class, so any virtual call made during the
    // closing still reaches its overrides.
    CloseDevice();
}

VhString VhAppMeasTechkonReflective::PreferenceKey(const char* suffix) const
{
    // The only slash left is the one that starts the suffix, as in "TECHKON SpectroJet/PolFilter".
    // Each instrument thus keeps its own values.
    return m_DeviceNameText.FilterChars("/", true) + VhString(suffix);
}

int32_t VhAppMeasTechkonReflective::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        StartSinglePatchChart(message);
        return VhAppMeasReflectiveBase::HandleMessage(message);
    case VhMeasureWinTargetOpts:
        // An empty text is a request for the options. SendDeviceOptions answers under the same
        // command with the options as text, so the text tells the two apart.
        if (VhString(message.GetText()).IsEmpty()) SendDeviceOptions();
        return 0;
    case VhMeasureWinTargetOptsData:
    {
        const VhString text = message.GetText();
        switch (message.GetValue1())
        {
        case TechkonScanParameters:
            SetScanParameters(text);
            break;
        case TechkonMeasurementCondition:
            SetMeasurementCondition(text);
            break;
        case TechkonPolfilter:
            SetPolfilter(text);
            break;
        case TechkonObserver:
            SetObserver(text);
            break;
        case TechkonIlluminant:
            SetIlluminant(text);
            break;
        case TechkonRemoveScanBoundaries:
            SetRemoveScanBoundaries(text);
            break;
        // Values without an option, such as 1 and 2, are ignored but still count as handled.
        default:
            break;
        }
        return 0;
    }
    default:
        return VhAppMeasReflectiveBase::HandleMessage(message);
    }
}

VhMeasDevice* VhAppMeasTechkonReflective::OpenDevice()
{
    // A preset device takes precedence on every call and skips the selection and set-up below, as
    // does a device that is already open.
    if (m_PresetDevice) m_Device = m_PresetDevice;
    if (m_Device || m_DeviceNameText.IsEmpty()) return m_Device;
    VhDebugPrintf(0, "%s", "VhAppMeasTechkonReflective::OpenDevice");
    VhMeasDeviceMgr* manager = VhMeasDeviceMgr::GetInstance();
    try
    {
        manager->SelectDevice(m_DeviceNameText);
        manager->SetDeviceMode(1);
        m_Device = manager->OpenDevice(true, GetHandle());
        SetMeasureMode(m_MeasureMode);
        if (m_Device)
        {
            SendToWindow(VhMeasureWinDeviceOpts, 1, m_DeviceNameText);
            if (m_DeviceNameText == kTechkonSpectroJet)
            {
                // The filter is sent on every opening, with "FALSE" when nothing is stored,
                // whereas scan parameters are sent only if there is a stored value. m_Device must
                // already be assigned, because both setters return at once without it.
                VhString filter("FALSE");
                VhString scan;
                if (VhApplication* application = VhGetApplication())
                {
                    const VhDataBase preferences(*application->GetPreferences());
                    filter = preferences.GetString(PreferenceKey(kTechkonPolFilterKey), filter);
                    scan = preferences.GetString(PreferenceKey(kTechkonScanParametersKey), scan);
                }
                SetPolfilter(filter);
                if (!scan.IsEmpty()) SetScanParameters(scan);
            }
        }
        // Comes after the stored values have been replayed, so the window is told the settings now
        // in use.
        SendDeviceOptions();
        SendToWindow(VhInformationMessage, 34, VhString("eMeasDeviceFound"));
        SendMeasureModes();
    }
    catch (...)
    {
        StopMeasuring();
        throw;
    }
    return m_Device;
}

// Passes no answer buffer, so whatever the device replies to a setting is not looked at.
void VhAppMeasTechkonReflective::SendOption(const char* key, const VhString& text)
{
    if (m_Device) m_Device->Query(key, text.CStr(), nullptr, 0);
}

void VhAppMeasTechkonReflective::SetScanParameters(const VhString& text)
{
    // Tested before storing, so the preferences only take values that were meant for an open
    // instrument.
    if (!m_Device) return;
    StoreTechkonPreference(PreferenceKey(kTechkonScanParametersKey), text);
    SendOption("SetScanParameters", text);
}

// Not stored, so OpenDevice does not replay it. The same holds for the observer, the illuminant
// and the scan boundaries.
void VhAppMeasTechkonReflective::SetMeasurementCondition(const VhString& text)
{
    SendOption("SetMeasurementCondition", text);
}

void VhAppMeasTechkonReflective::SetPolfilter(const VhString& text)
{
    if (!m_Device) return;
    VhDebugPrintf(0, "VhAppMeasTechkonReflective::SetPolfilter: %s", text.CStr());
    // Stored for whichever instrument is open, although OpenDevice reads it back only for the
    // SpectroJet.
    StoreTechkonPreference(PreferenceKey(kTechkonPolFilterKey), text);
    SendOption("SetFilter", text);
    // The report follows the filter query, so it is made after the change has been sent.
    VhMeasDeviceMgr::GetInstance()->ReportDeviceInfo(m_Device, GetHandle());
}

void VhAppMeasTechkonReflective::SetObserver(const VhString& text)
{
    SendOption("SetObserver", text);
}

void VhAppMeasTechkonReflective::SetIlluminant(const VhString& text)
{
    SendOption("SetIlluminant", text);
}

void VhAppMeasTechkonReflective::SetRemoveScanBoundaries(const VhString& text)
{
    SendOption("SetRemoveScanBoundaries", text);
}

void VhAppMeasTechkonReflective::SendDeviceOptions()
{
    if (!m_Device) return;
    // A null query means that the value comes from the window itself, and a null onlyFor means
    // that the entry applies to every device name.
    struct TechkonOptionQuery
    {
        const char* key;
        const char* query;
        const char* onlyFor;
    };
    static constexpr TechkonOptionQuery kQueries[] = {
        {"MeasurementConditionNames", "GetMeasurementConditionNames", nullptr},
        {"IlluminantNames", "GetIlluminantNames", nullptr},
        {"ObserverNames", "GetObserverNames", nullptr},
        {"MeasurementCondition", "GetMeasurementCondition", kTechkonSpectroDens},
        {"ScanParameters", "GetScanParameters", kTechkonSpectroJet},
        {"PatchWidth", "GetPatchWidth", kTechkonSpectroJet},
        {"PatchCount", nullptr, kTechkonSpectroJet},
        {"Polfilter", "GetFilter", nullptr},
        {"Observer", "GetObserver", nullptr},
        {"Illumination", "GetIlluminant", nullptr},
        {"RemoveScanBoundaries", "GetRemoveScanBoundaries", nullptr},
    };
    VhDataBase options;
    for (const TechkonOptionQuery& entry : kQueries)
    {
        // The SpectroDens is thus asked for its measurement condition but not for scan parameters,
        // patch width or patch count; for the SpectroJet it is the other way round.
        if (entry.onlyFor && !(m_DeviceNameText == entry.onlyFor)) continue;
        VhString value;
        if (!entry.query)
            value = VhString::Format("%d", std::abs(m_DataPane.GetLayout()));
        else
        {
            // The buffer starts out zeroed, so a query that writes nothing yields an empty text.
            // The last byte is set to 0 again afterwards, which limits an answer to 254 characters
            // and keeps one that fills the buffer terminated.
            char answer[kTechkonOptionAnswerSize] = {};
            m_Device->Query(entry.query, "", answer, kTechkonOptionAnswerSize);
            answer[kTechkonOptionAnswerSize - 1] = 0;
            VhDebugPrintf(0, "%s: %s", entry.key, answer);
            value = VhString(answer);
            // The filter answer only tells whether one is fitted.
            if (VhStrEqual(entry.query, "GetFilter"))
                value = VhString(value.IsEmpty() ? "FALSE" : "TRUE");
        }
        options.SetString(VhString(entry.key), value);
    }
    SendToWindow(VhMeasureWinTargetOpts, 0, options.ToText());
}
