/*
 * Forms the centre of the engine: it owns the preferences and the application data, and answers
 * the user interface's general messages about settings, translation, help, support data and
 * quitting. The first instance registers itself as the global application and installs the message
 * function through which commands come in. Init then sets names and folders before debug settings,
 * language and application data are loaded. Requests are answered by a message with the same
 * command to the target that asked, and the destructor saves the preferences before it lets go of
 * them.
 */
#include "VhApplication.h"

#include "VhAppEntry.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhErrorText.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhModuleMgr.h"
#include "VhSystem.h"

#include <string>

namespace
{
// Claimed by the first application constructed; a later one leaves it alone, and only the claiming
// object clears it.
VhApplication* g_Application = nullptr;

constexpr int32_t VhGUISettingsAll = -1;
constexpr int32_t VhDiagnosticRegistry = 8;

void Send(VhCommObject& endpoint, int32_t command, int32_t target, int32_t value1,
          const VhString& text)
{
    endpoint.SendToUI(VhCommMessage(command, target, value1, text, 0));
}

// The text after the first occurrence of the separator, and the key before it.
void SplitKeyValue(const VhString& text, VhString& key, VhString& value, bool& hasValue)
{
    // Only the first separator counts: "Path = a = b" gives the key "Path" and the value "a = b".
    // Without a separator the whole text is the key.
    const int32_t at = text.Find(" = ");
    hasValue = at >= 0;
    key = hasValue ? text.Left(at) : text;
    value = hasValue ? text.Mid(at + 3) : VhString("");
}

// Every "%1" and "%2" replaced in one pass, so that an argument holding a placeholder stays as
// it is.
VhString ReplacePlaceholders(const VhString& text, const VhString& first, const VhString& second)
{
    const std::string in(text.CStr(), size_t(text.Length()));
    std::string out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        // With the arguments "%2" and "x", "%1-%2" becomes "%2-x"; two replacements in a row would
        // give "x-x". A "%" before any other character or at the end is copied.
        if (in[i] == '%' && i + 1 < in.size() && (in[i + 1] == '1' || in[i + 1] == '2'))
        {
            const VhString& argument = in[i + 1] == '1' ? first : second;
            out.append(argument.CStr(), size_t(argument.Length()));
            ++i;
        }
        else
            out += in[i];
    }
    return VhString(out.data(), int32_t(out.size()));
}
} // namespace

VhApplication::VhApplication() : VhCommObject(0, true)
{
    if (!g_Application)
    {
        g_Application = this;
        VhSetAppCommFunc(&AppMessageEntry);
    }
}

VhApplication::~VhApplication()
{
    // No exception may leave a destructor, so a failed save is only logged. The save runs while
    // m_Preferences is still held.
    try
    {
        SavePreferences();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Preferences not saved: %s", error.GetMessage());
    }
    catch (...)
    {
        VhDebugPrintf(3, "Preferences not saved");
    }
    if (m_Preferences) m_Preferences->Release();
    m_Preferences = nullptr;
    VhLanguage::DeleteInstance();
    if (g_Application == this)
    {
        // The message function is removed before the pointer is cleared, since it dispatches
        // through the global application.
        VhSetAppCommFunc(nullptr);
        g_Application = nullptr;
    }
}

bool VhApplication::Accepts(const VhCommMessage& message)
{
    // Target -1 addresses everyone. GUI settings requests are taken whatever their target, because
    // there the target names the window that gets the answer.
    return message.GetTarget() == -1 || message.GetCommand() == VhGUISettings ||
           VhCommObject::Accepts(message);
}

void VhApplication::Init(const VhString& applicationName)
{
    m_ApplicationName = applicationName;
    SetPrefsName(applicationName);
    VhGlobalDataSetString("ApplicationName", applicationName);
    VhModuleMgrSetHostServices(VhGetHostServices());
    try
    {
        SetupFolders();
    }
    catch (...)
    {
        // A folder that cannot be made or moved leaves the files where they are.
    }
    // This loads the preferences if nothing has done so yet, which is why their name and the
    // folders are settled above.
    ApplyDebugSettings();
    LoadLanguageFiles();
    LoadApplicationData();
}

VhString VhApplication::GetApplicationName() const
{
    return m_ApplicationName;
}

VhDataBase& VhApplication::GetApplicationData()
{
    return m_ApplicationData;
}

VhDataBase* VhApplication::GetPreferences()
{
    if (!m_Preferences)
    {
        // Stored before it is filled, so a GetPreferences() call made during loading gets this
        // same object instead of starting another load. Callers borrow the pointer; the destructor
        // releases it.
        m_Preferences = new VhDataBase();
        LoadPreferences();
    }
    return m_Preferences;
}

void VhApplication::SetPreferencesSource(int32_t source)
{
    m_PreferencesSource = source;
}

VhString VhApplication::GetPrefsName() const
{
    return m_PrefsName;
}

void VhApplication::SetPrefsName(const VhString& name)
{
    m_PrefsName = name;
}

void VhApplication::ApplyDebugSettings()
{
    const VhDataBase* settings = GetPreferences()->GetSubDataBase("DebugSettings");
    if (!settings) return;
    // One bit for each channel: 5 is binary 101 and switches on channels 0 and 2 and the others
    // off. A missing entry counts as 0 and switches all of them off. The shift below limits the
    // scheme to 32 channels.
    const uint32_t channels = uint32_t(settings->GetLong("SetDebugChannels", 0));
    for (int32_t channel = 0; channel < VhDebugChannelCount; ++channel)
        VhDebugSetChannel(channel, (channels >> channel) & 1u);
    if (settings->GetBool("SetDebugOutputWithDate", false)) VhDebugSetTimeStamps(true);
    const VhString prefix = settings->GetString("SetDebugOutputPrefix", "");
    if (!prefix.IsEmpty()) VhDebugSetPrefix(prefix);
    if (const VhDataBase* files = settings->GetSubDataBase("SetDebugChannelOutputFile"))
    {
        for (int32_t i = 0; i < files->GetCount(); ++i)
        {
            // The keys are channel numbers written as text. Channel 0 cannot be given a file here,
            // and numbers out of range or empty paths are skipped.
            const int32_t channel = files->GetKeyAt(i).ToLong();
            const VhString path = files->GetValueAt(i);
            if (channel >= 1 && channel < VhDebugChannelCount && !path.IsEmpty())
                VhDebugSetChannelOutputFile(channel, path);
        }
    }
}

void VhApplication::ShowError(const VhError& error, int32_t target)
{
    const int32_t code = error.GetCode();
    // The cast turns negative codes into large numbers, so one comparison catches them along with
    // codes above 9999. These go out with 0 as first value, while an ordinary code such as 120
    // goes out as 10120; the plain code is always the last value.
    const bool noOffset = code == VhSettingLocked || static_cast<uint32_t>(code) > 9999;
    const int32_t value1 = noOffset ? 0 : code + 10000;
    // The user reads the message; its code, file and line went to the log when it was made.
    SendToUI(VhCommMessage(VhShowAlert, target, value1, VhErrorUserText(error), code));
}

VhString VhApplication::Translate(const VhString& text)
{
    // The answer arrives during the send: a VhTranslate message comes back and its handler
    // overwrites this member. Setting it to the text first means that an unanswered request
    // returns the text untranslated.
    m_TranslationReply = text;
    SendToUI(VhCommMessage(VhTranslate, 0, 0, text, 0));
    return m_TranslationReply;
}

VhString VhApplication::TranslateWith(const VhString& text, const VhString& first,
                                      const VhString& second)
{
    // Placeholders are filled in after the translation, so the lookup sees the fixed pattern and
    // not the inserted arguments.
    return ReplacePlaceholders(Translate(text), first, second);
}

void VhApplication::HandleGUISettings(const VhCommMessage& message)
{
    // Mode -1 sends all entries, 0 stores one and any higher mode reads one; lower modes are
    // ignored. In mode 0 the text "Pos 10 20" stores "10 20" under "Pos", since only the first
    // blank run separates key and value.
    const int32_t mode = message.GetValue1();
    if (mode < VhGUISettingsAll) return;
    VhDataBase* gui = GetPreferences()->GetOrCreateSubDataBase("GUI", true);
    if (!gui) VH_THROW(VhUnexpectedErr);
    if (mode == VhGUISettingsAll)
    {
        Send(*this, VhGUISettings, message.GetTarget(), VhGUISettingsAll, gui->ToText());
        return;
    }
    const VhString text = message.GetText();
    int32_t position = 0;
    const VhString key = text.NextToken(position, false, " ");
    if (mode == 0)
    {
        if (key.IsEmpty()) return;
        const VhString rest = text.Mid(position).Trim(" ", true, false);
        gui->SetString(key, rest);
        return;
    }
    Send(*this, VhGUISettings, message.GetTarget(), 0, key + " " + gui->GetString(key, ""));
}

void VhApplication::DispatchMessage(const VhCommMessage& message)
{
    Broadcast(message);
}

void VhApplication::LoadLanguageFiles()
{
    if (!(m_ApplicationName == VhString("LumentaDisplay3"))) return;
    // A table that throws skips the ones after it and the choice of language, but the start goes
    // on.
    try
    {
        VhLanguage* language = VhLanguage::GetInstance();
        language->LoadStringDB("VhStrings-UTF8.txt", true);
        language->LoadStringDB("VhStringsX-UTF8.txt", true);
        language->LoadStringDB("LumentaDisplayStrings-UTF8", true);
        language->SetLanguageFromSettings();
    }
    catch (...)
    {
        VhDebugPrintf(0, "Language support not loaded");
    }
}

VhString VhApplication::HandleModuleRequest(const VhString& command, const VhString& data)
{
    if (command == VhString("GetGlobalData")) return VhGlobalDataGetString(data, "", true);
    if (command == VhString("GetApplicationData")) return m_ApplicationData.GetString(data, "");
    if (command == VhString("DoIdle")) SendToUI(VhCommMessage(0, 0, 0, data, 0));
    // "DoIdle" and unknown commands both end here with an empty answer.
    return VhString("");
}

int32_t VhApplication::HandleMessage(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case 0:
        if (m_QuitPending) Quit();
        break;
    case VhQuit:
        // With value 1 the quit is only noted and happens at the next idle message, command 0; any
        // other value quits at once.
        m_QuitPending = true;
        if (message.GetValue1() != 1) Quit();
        break;
    case VhDiagnostic:
        if (message.GetValue1() == VhDiagnosticRegistry)
            Send(*this, VhDiagnostic, 0, VhDiagnosticRegistry, DumpRegistry());
        break;
    case VhSaveSupportData:
        WriteSupportData(text);
        break;
    case VhOpenLogFile:
        VhSystem::ShellOpen(VhFileSpec(VhDebugGetLogFile()));
        break;
    case VhWriteDebugLine:
        // A negative channel number falls back to channel 0.
        VhDebugWriteString(message.GetValue1() < 0 ? 0 : message.GetValue1(), text);
        break;
    case VhGUISettings:
        HandleGUISettings(message);
        break;
    case VhSavePreferences:
        SavePreferences();
        break;
    case VhPrefsValue:
    case VhAppDataValue:
    case VhGlobalDataValue:
        HandleKeyValue(message);
        break;
    case VhTranslate:
        m_TranslationReply = text;
        break;
    case VhPluginReadWrite:
        HandlePluginReadWrite(message);
        break;
    case VhSetAppPreferences:
        // The user interface now supplies the preferences. GetPreferences() is avoided here
        // because it would first load the stored ones, and an existing object is emptied in place
        // so that pointers borrowed earlier stay valid.
        m_PreferencesSource = VhPreferencesFromUI;
        if (m_Preferences)
            m_Preferences->RemoveAll();
        else
            m_Preferences = new VhDataBase();
        m_Preferences->ReadFromText(text);
        break;
    case VhHelp:
        OpenHelp(text);
        break;
    default:
        break;
    }
    return 0;
}

void VhApplication::Quit()
{
    // Cleared first: closing the windows may bring the next idle message.
    m_QuitPending = false;
    // The window models are told to close first, so whatever they send while closing goes out
    // ahead of the quit.
    SendToApp(VhCommMessage(VhCloseWindow, 0, 0, VhString(""), 0));
    SendToUI(VhCommMessage(VhQuit, 0, 0, VhString(""), 0));
}

void VhApplication::HandleKeyValue(const VhCommMessage& message)
{
    // Mode 1 stores and mode 0 reads. "Size = 12" in mode 1 sets "Size" to "12"; in mode 0 only
    // the key matters, and the answer is "Size = " with the current value, or with nothing after
    // it when the key is unknown.
    const int32_t mode = message.GetValue1();
    if (mode != 0 && mode != 1) return;
    VhString key;
    VhString value;
    bool hasValue = false;
    SplitKeyValue(message.GetText(), key, value, hasValue);
    const int32_t command = message.GetCommand();
    if (mode == 1)
    {
        if (command == VhPrefsValue)
            GetPreferences()->SetString(key, value);
        else if (command == VhAppDataValue)
            m_ApplicationData.SetString(key, value);
        else
            VhGlobalDataSetString(key, value);
        return;
    }
    VhString current;
    if (command == VhPrefsValue)
        current = GetPreferences()->GetString(key, "");
    else if (command == VhAppDataValue)
        current = m_ApplicationData.GetString(key, "");
    else
        current = VhGlobalDataGetString(key, "", false);
    Send(*this, command, message.GetTarget(), 0, key + " = " + current);
}

void VhApplication::HandlePluginReadWrite(const VhCommMessage& message)
{
    VhRefArray<VhString> fields;
    message.GetText().Split(fields, '\t');
    // Missing fields become empty strings, so a short message still makes a complete call; fields
    // after the third are ignored.
    auto field = [&fields](int32_t i)
    { return i < fields.GetCount() ? fields.GetAt(i) : VhString(""); };
    const VhString result = VhCallGenericModule(field(0), field(1), field(2));
    Send(*this, VhPluginReadWrite, message.GetTarget(), 0, result);
}

void VhApplication::OpenHelp(const VhString& topic)
{
    const VhString base = VhGlobalDataGetString("OnlineDokuBaseURL", VhDefaultOnlineHelpURL, true);
    if (topic.IsEmpty()) return;
    std::string page;
    for (int32_t i = 0; i < topic.Length(); ++i)
    {
        // "Color Setup" becomes "Color%20Setup". Other printable ASCII characters pass unchanged,
        // so a topic may carry a "#" anchor, while control bytes and bytes above 126 are dropped.
        const uint8_t byte = uint8_t(topic.GetAt(i));
        if (byte == ' ' || byte == '\t')
            page += "%20";
        else if (byte >= 33 && byte <= 126)
            page += char(byte);
    }
    // Only http, https, mailto and file addresses are opened, through xdg-open as an argument.
    VhSystem::OpenDocument(base + VhString(page.c_str()));
}

VhApplication* VhGetApplication()
{
    // Null until the first application is constructed and again after its destruction, so callers
    // have to test it. The pointer is borrowed.
    return g_Application;
}
