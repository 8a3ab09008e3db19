#pragma once

#include "VhCommMessage.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhPlugin.h"
#include "VhString.h"

#include <cstdint>

// Where the preferences live: the ".prefs" file, or the user interface that handed them over.
enum : int32_t
{
    VhPreferencesFromFile = 0,
    VhPreferencesFromUI = 1,
};

// The engine's application object: the one endpoint that lives from AppInit to AppDeInit. It owns
// the application name, the preferences and the application data, answers the user interface's
// general requests, shows errors, applies the debug settings and offers plug-ins the host
// services. Its partner handle stays 0. Main thread only.
class VhApplication : public VhCommObject
{
public:
    // The first application becomes the global one and installs the engine's message entry.
    VhApplication();
    // Saves the preferences and frees the language tables; the global application installs no
    // message entry again and leaves the global. Never throws.
    ~VhApplication() override;

    // Messages to every endpoint (-1 as well as 0) and "VhGUISettings" whatever the target.
    bool Accepts(const VhCommMessage& message) override;
    int32_t HandleMessage(const VhCommMessage& message) override;

    virtual void Init(const VhString& applicationName);
    virtual VhString GetApplicationName() const;
    virtual VhDataBase& GetApplicationData();
    // Made and loaded on the first call.
    virtual VhDataBase* GetPreferences();
    virtual void SetPreferencesSource(int32_t source);
    // Failures are swallowed: the preferences stay empty or partly read.
    virtual void LoadPreferences();
    virtual void SavePreferences();
    virtual VhString GetPrefsName() const;
    virtual void SetPrefsName(const VhString& name);
    // Alert 1001 to the target: value1 = code + 10000 (0 for code 72 and for codes that, taken
    // unsigned, pass 9999), value2 = code, text = the error's message.
    virtual void ShowError(const VhError& error, int32_t target);
    // Asks the user interface, which answers inside the call; without an answer the text itself.
    virtual VhString Translate(const VhString& text);
    // Translate, then "%1" and "%2" replaced by the arguments.
    virtual VhString TranslateWith(const VhString& text, const VhString& first,
                                   const VhString& second);
    // Versions, log, preferences, application data and backups for a support request.
    virtual void GetSupportData(VhDataBase& dataBase);
    virtual void HandleGUISettings(const VhCommMessage& message);
    // Broadcast of the record to every endpoint.
    virtual void DispatchMessage(const VhCommMessage& message);
    virtual void LoadApplicationData();
    // Moves the application's files under the maker's folder.
    virtual void SetupFolders();
    virtual void LoadLanguageFiles();
    virtual VhString HandleModuleRequest(const VhString& command, const VhString& data);

    int32_t GetPreferencesSource() const { return m_PreferencesSource; }
    bool IsQuitPending() const { return m_QuitPending; }
    // The debug settings of the preferences' "DebugSettings", when there are any.
    void ApplyDebugSettings();
    // Command 34: the support data as ASCII base 85 (text kind) or gzip (gzip kind); other kinds
    // write nothing. An empty name means the default file in the shared documents.
    void WriteSupportData(const VhString& fileName);

protected:
    void Quit();
    void HandleKeyValue(const VhCommMessage& message);
    void HandlePluginReadWrite(const VhCommMessage& message);
    void OpenHelp(const VhString& topic);

    VhString m_ApplicationName = "VarnholtApp";
    VhString m_PrefsName = "VarnholtApp";
    VhDataBase* m_Preferences = nullptr;
    VhDataBase m_ApplicationData;
    int32_t m_PreferencesSource = VhPreferencesFromFile;
    VhString m_TranslationReply;
    bool m_QuitPending = false;
};

// The global application, or null.
VhApplication* VhGetApplication();

// The record handed to every plug-in: version 2, the module manager's create callback, a debug
// stream on channel 0 and HandleReadWriteRequest.
const VhHostServices* VhGetHostServices();
// A module's request to the global application; the answer is copied into the buffer when it
// fits (an empty text otherwise). Never throws.
char* HandleReadWriteRequest(const char* command, const char* data, char* buffer, int32_t length);

// The address of the maker's online help; the setting "OnlineDokuBaseURL" overrides it.
constexpr const char* VhDefaultOnlineHelpURL = "https://help.varnholt.com/";
