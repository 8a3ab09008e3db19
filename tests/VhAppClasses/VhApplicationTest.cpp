/*
 * Drives VhApplication through VhCallApp and its own methods, then compares the messages in
 * VhUIRecorder and the values left in preferences, application data and global data. Folder word,
 * log file, debug channels and launch function are process-wide, so the fixture or the test sets
 * them back. An application saves its preferences when destroyed, which is why several tests put
 * it into inner braces and look at the files after them. Small helpers play the part of a window,
 * a debug output and a plug-in module.
 */
#include "VhApplication.h"

#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhGlobalData.h"
#include "VhModuleMgr.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
fs::path KindPath(const std::string& name, int32_t kind)
{
    // The result depends on the application folder word at the time of the call: the same
    // arguments give another path once Init has set the word. The tests that move files rely on
    // this.
    return fs::path(VhFileSpec(VhString(name.c_str()), kind).GetPath().CStr());
}

// A window model: takes messages addressed to it or to everybody and closes on "VhCloseWindow".
class Window : public VhCommObject
{
public:
    // Its own handle as partner makes the window accept messages sent to that handle.
    Window() : VhCommObject(0, true) { SetPartner(GetHandle()); }
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Release can end this object, so nothing after it touches a member.
        if (message.GetCommand() == VhCloseWindow) Release();
        return 0;
    }
};

// Every test starts without an application folder word and with its own shared folder.
class VhApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhFileSpec::SetAppFolderName(VhString());
        const fs::path shared = VhTestHome() / "share";
        fs::create_directories(shared);
        setenv("XDG_DATA_DIRS", shared.c_str(), 1);
    }
    void TearDown() override
    {
        VhFileSpec::SetAppFolderName(VhString());
        VhDebugSetLogFile(VhString());
    }

    // Created before the application in a test body and destroyed after it, so preferences sent by
    // the application's destructor still arrive here.
    VhUIRecorder ui;
};

// Captures the lines of the debug channels while it lives.
class LineCapture
{
public:
    LineCapture()
    {
        // The function keeps a pointer to this object, so the object must stay where it is until
        // the destructor has taken the function out again.
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                // Copied by its length into a string of its own, so the list does not depend on
                // the buffer of the caller.
                lines.emplace_back(channel, std::string(line, size_t(length)));
                return true;
            });
    }
    // Puts back the function found at the start; nested captures therefore have to end in reverse
    // order.
    ~LineCapture() { VhDebugSetLineSink(m_Previous); }
    bool Has(int32_t channel, const std::string& text) const
    {
        for (const auto& [c, line] : lines)
            if (c == channel && line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<int32_t, std::string>> lines;

private:
    VhDebugLineSink m_Previous;
};

} // namespace

TEST_F(VhApplicationTest, AcceptsEverybodyMessagesAndGUISettingsForAnyTarget)
{
    VhApplication application;
    EXPECT_EQ(VhGetApplication(), &application);
    EXPECT_EQ(application.GetPartner(), 0);
    EXPECT_STREQ(application.ClassName(), "VhCommObject");
    EXPECT_STREQ(application.GetApplicationName().CStr(), "VarnholtApp");
    EXPECT_STREQ(application.GetPrefsName().CStr(), "VarnholtApp");
    // Targets 0 and -1 both count as everybody. A foreign handle such as 12345 is accepted with
    // VhGUISettings but refused with command 4200.
    EXPECT_TRUE(application.Accepts(VhCommMessage(4200, 0, 0)));
    EXPECT_TRUE(application.Accepts(VhCommMessage(4200, -1, 0)));
    EXPECT_TRUE(application.Accepts(VhCommMessage(VhGUISettings, 12345, 0)));
    EXPECT_FALSE(application.Accepts(VhCommMessage(4200, 12345, 0)));
}

TEST_F(VhApplicationTest, KeyValueRequests)
{
    struct Row
    {
        const char* name;
        int32_t command;
        int32_t value1;
        const char* text;
        const char* answer; // nullptr: no answer
        const char* key;    // read back after the request
        const char* stored;
    };
    // The rows build on each other, as one application handles them all: the second reads what the
    // first stored, and "Units" is empty for "other value1 does nothing" because an earlier row
    // set it without a value. In value1, 1 stores and 0 asks. The text is split at the first " =
    // ", so "Formula = a = b" stores "a = b".
    const Row rows[] = {
        {"preferences: set", VhPrefsValue, 1, "Units = mm", nullptr, "Units", "mm"},
        {"preferences: get", VhPrefsValue, 0, "Units", "Units = mm", "Units", "mm"},
        {"preferences: get a missing key", VhPrefsValue, 0, "None", "None = ", "None", ""},
        {"preferences: set without value", VhPrefsValue, 1, "Units", nullptr, "Units", ""},
        {"preferences: the first separator splits", VhPrefsValue, 1, "Formula = a = b", nullptr,
         "Formula", "a = b"},
        {"preferences: paths reach sub-data bases", VhPrefsValue, 1, "Update/Interval = 7", nullptr,
         "Update/Interval", "7"},
        {"preferences: get with a value given ignores it", VhPrefsValue, 0, "Update/Interval = 9",
         "Update/Interval = 7", "Update/Interval", "7"},
        {"preferences: other value1 does nothing", VhPrefsValue, 2, "Units = cm", nullptr, "Units",
         ""},
        {"application data: set", VhAppDataValue, 1, "Mode = expert", nullptr, "Mode", "expert"},
        {"application data: get", VhAppDataValue, 0, "Mode", "Mode = expert", "Mode", "expert"},
        {"global settings: set", VhGlobalDataValue, 1, "AppTestKey = 42", nullptr, "AppTestKey",
         "42"},
        {"global settings: get", VhGlobalDataValue, 0, "AppTestKey", "AppTestKey = 42",
         "AppTestKey", "42"},
    };
    VhApplication application;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        // The last argument comes back as the target of the answer, here -1.
        EXPECT_EQ(VhCallApp(row.command, 0, row.text, row.value1, -1), 0);
        if (row.answer)
        {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].command, row.command);
            EXPECT_EQ(ui.messages[0].target, -1);
            EXPECT_EQ(ui.messages[0].value1, 0);
            EXPECT_EQ(ui.messages[0].text, row.answer);
        }
        else
            EXPECT_TRUE(ui.messages.empty());
        VhString stored;
        if (row.command == VhPrefsValue)
            stored = application.GetPreferences()->GetString(row.key, "");
        else if (row.command == VhAppDataValue)
            stored = application.GetApplicationData().GetString(row.key, "");
        else
            stored = VhGlobalDataGetString(row.key, "", false);
        EXPECT_STREQ(stored.CStr(), row.stored);
    }
}

TEST_F(VhApplicationTest, WindowGeometryInTheGUIDataBase)
{
    VhApplication application;
    // The first word is the key and the rest the value, stored under GUI in the preferences. A
    // value1 of 0 stores, 1 asks for one entry, and -1 asks for the whole GUI data base.
    VhCallApp(VhGUISettings, 0, "Main 10 20 300 400", 0, 77);
    VhCallApp(VhGUISettings, 0, "Guide 1 2 3 4", 0, 77);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_STREQ(application.GetPreferences()->GetString("GUI/Main", "").CStr(), "10 20 300 400");

    VhCallApp(VhGUISettings, 0, "Main", 1, 77);
    VhCallApp(VhGUISettings, 0, "Missing", 1, 77);
    VhCallApp(VhGUISettings, 0, "", -1, 77);
    VhCallApp(VhGUISettings, 0, "", -2, 77);
    // Four requests but three answers: the one with -2 sends nothing.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].target, 77);
    EXPECT_EQ(ui.messages[0].value1, 0);
    EXPECT_EQ(ui.messages[0].text, "Main 10 20 300 400");
    // A missing entry is still answered, with its name, a blank and an empty value.
    EXPECT_EQ(ui.messages[1].text, "Missing ");
    EXPECT_EQ(ui.messages[2].value1, -1);
    VhDataBase gui;
    gui.ReadFromText(ui.messages[2].text.c_str());
    // Main and Guide make two; asking for "Missing" has not created an entry.
    EXPECT_EQ(gui.GetCount(), 2);
    EXPECT_STREQ(gui.GetString("Guide", "").CStr(), "1 2 3 4");
}

TEST_F(VhApplicationTest, QuitWaitsForTheIdleMessageWhenAsked)
{
    VhApplication application;
    Window* first = new Window();
    Window* second = new Window();
    // Saved now, because the pointers are no longer valid after the quit.
    const int32_t handles[] = {first->GetHandle(), second->GetHandle()};

    // A value1 of 1 just notes the wish to quit; windows and user interface hear nothing of it
    // yet.
    VhCallApp(VhQuit, 0, "", 1, 0);
    EXPECT_TRUE(application.IsQuitPending());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(VhCommObject::FromHandle(handles[0]), nullptr);

    // The idle message carries out the pending quit: both windows close, and one VhQuit goes to
    // the user interface.
    VhCallApp(0, 0, "", 0, 0);
    EXPECT_FALSE(application.IsQuitPending());
    for (int32_t handle : handles)
        EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhQuit);
    EXPECT_EQ(ui.messages[0].target, 0);

    // The pending flag is used up, so a further idle message must not quit again.
    VhCallApp(0, 0, "", 0, 0);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(VhApplicationTest, QuitWithoutTheFlagHappensAtOnce)
{
    VhApplication application;
    Window* window = new Window();
    const int32_t handle = window->GetHandle();
    // With value1 0 the windows are closed and the message is sent before the call returns.
    VhCallApp(VhQuit, 0, "", 0, 0);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    EXPECT_FALSE(application.IsQuitPending());
    EXPECT_EQ(ui.WithCommand(VhQuit).size(), 1u);
}

TEST_F(VhApplicationTest, Translation)
{
    VhApplication application;
    // Without an answer the text comes back.
    EXPECT_STREQ(application.Translate("Cancel").CStr(), "Cancel");
    // A translation is a call within a call: the application sends VhTranslate, and the receiver
    // hands the result back through VhCallApp before the send returns. The angle brackets show
    // that the text really took this way.
    ui.answer = [](const VhUIRecorder::Message& message)
    {
        if (message.command == VhTranslate)
        {
            const std::string translated = "<" + message.text + ">";
            VhCallApp(VhTranslate, 0, translated.c_str(), 0, 0);
        }
        return 0;
    };
    struct Row
    {
        const char* name;
        const char* text;
        const char* first;
        const char* second;
        const char* expected;
    };
    // Inserted arguments are not searched again: "%1 %2" with "%2" and "z" gives "%2 z", not "z
    // z". Just %1 and %2 are known, so "%10" is read as %1 followed by a 0 and becomes "x0".
    const Row rows[] = {
        {"both placeholders", "%1 of %2", "3", "7", "<3 of 7>"},
        {"a placeholder twice", "%1-%1 %2", "a", "b", "<a-a b>"},
        {"no placeholders", "Plain", "x", "y", "<Plain>"},
        {"an argument holding a placeholder stays", "%1 %2", "%2", "z", "<%2 z>"},
        {"other numbers stay", "%3 %10", "x", "y", "<%3 x0>"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(application.TranslateWith(row.text, row.first, row.second).CStr(),
                     row.expected);
    }
    const auto asked = ui.WithCommand(VhTranslate);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].target, 0);
    EXPECT_EQ(asked[0].value1, 0);
}

TEST_F(VhApplicationTest, DebugSettingsFromThePreferences)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings; // preferences entries
        std::vector<bool> on;                                      // channels 0 .. 5
    };
    // The number is a bit mask with channel 0 in the lowest bit: 9 is 1 + 8, channels 0 and 3.
    // Channel states outlive the application of a row, so the third row finds all channels off
    // because the second switched them off.
    const Row rows[] = {
        {"9 switches on channels 0 and 3 only",
         {{"DebugSettings/SetDebugChannels", "9"}},
         {true, false, false, true, false, false}},
        {"present without channels switches all off",
         {{"DebugSettings/SetDebugOutputPrefix", ""}},
         {false, false, false, false, false, false}},
        {"no debug settings change nothing",
         {{"Other", "1"}},
         {false, false, false, false, false, false}},
        {"every channel",
         {{"DebugSettings/SetDebugChannels", "262143"}},
         {true, true, true, true, true, true}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhApplication application;
        VhDataBase preferences;
        for (const auto& [key, value] : row.settings)
            preferences.SetString(key, value);
        // Handing the preferences over as text spares the test a preferences file.
        VhCallApp(VhSetAppPreferences, 0, preferences.ToText().CStr(), 0, 0);
        application.ApplyDebugSettings();
        for (int32_t channel = 0; channel < int32_t(row.on.size()); ++channel)
            EXPECT_EQ(VhDebugGetChannel(channel).on.load(), row.on[size_t(channel)])
                << "channel " << channel;
    }

    const fs::path folder = VhTestFolder();
    VhDataBase preferences;
    // 33 is 1 + 32, so channels 0 and 5 are on; channel 5 is needed for the file test below.
    preferences.SetString("DebugSettings/SetDebugChannels", "33");
    preferences.SetString("DebugSettings/SetDebugOutputPrefix", "[P] ");
    preferences.SetString("DebugSettings/SetDebugOutputWithDate", "false");
    // The last part of the key is the channel number. Channel 5 gets its own file; the entries for
    // 0, 99 and abc must be passed over without creating one.
    preferences.SetString("DebugSettings/SetDebugChannelOutputFile/5",
                          (folder / "channel5.txt").c_str());
    preferences.SetString("DebugSettings/SetDebugChannelOutputFile/0",
                          (folder / "zero.txt").c_str());
    preferences.SetString("DebugSettings/SetDebugChannelOutputFile/99",
                          (folder / "ninetynine.txt").c_str());
    preferences.SetString("DebugSettings/SetDebugChannelOutputFile/abc",
                          (folder / "abc.txt").c_str());
    VhApplication application;
    VhCallApp(VhSetAppPreferences, 0, preferences.ToText().CStr(), 0, 0);
    application.ApplyDebugSettings();
    EXPECT_STREQ(VhDebugGetPrefix().CStr(), "[P] ");
    EXPECT_TRUE(VhDebugGetChannel(5).on.load());
    VhDebugPrintf(5, "to the channel file");
    EXPECT_NE(VhReadTestFile(folder / "channel5.txt").find("[P] to the channel file"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "zero.txt"));
    EXPECT_FALSE(fs::exists(folder / "ninetynine.txt"));
    EXPECT_FALSE(fs::exists(folder / "abc.txt"));

    // The fixture does not reset channels, prefix or channel files, so it is done here. Channels
    // 0, 1 and 3 are on afterwards and the others off.
    VhDebugSetChannelOutputFile(-1, VhString());
    VhDebugSetPrefix(VhString());
    for (int32_t channel = 0; channel < VhDebugChannelCount; ++channel)
        VhDebugSetChannel(channel, channel == 0 || channel == 1 || channel == 3);
}

TEST_F(VhApplicationTest, PreferencesSources)
{
    const fs::path file = KindPath("PrefsApp.prefs", VhFolderKindAppData);
    // A file left by an earlier run could hide that nothing was saved.
    fs::remove(file);
    {
        VhApplication application;
        application.SetPrefsName("PrefsApp");
        application.GetPreferences()->SetString("Key", "from the engine");
        VhCallApp(VhSavePreferences, 0, "", 0, 0);
        EXPECT_NE(VhReadTestFile(file).find("from the engine"), std::string::npos);
        EXPECT_TRUE(ui.messages.empty());
    }
    {
        VhApplication application;
        application.SetPrefsName("PrefsApp");
        // Setting the name is enough for the new application to find what the previous one saved.
        EXPECT_STREQ(application.GetPreferences()->GetString("Key", "").CStr(), "from the engine");
        // The user interface hands over its own preferences; they are sent back, never written.
        VhCallApp(VhSetAppPreferences, 0, "Key = from the program\r\n", 0, 0);
        EXPECT_EQ(application.GetPreferencesSource(), VhPreferencesFromUI);
        EXPECT_STREQ(application.GetPreferences()->GetString("Key", "").CStr(), "from the program");
        // Loading must not replace preferences that came from the user interface with those in the
        // file, which still holds "from the engine".
        application.LoadPreferences();
        EXPECT_STREQ(application.GetPreferences()->GetString("Key", "").CStr(), "from the program");
        // With the old file gone, a file found after saving could only have been written by this
        // call.
        fs::remove(file);
        application.SavePreferences();
        EXPECT_FALSE(fs::exists(file));
        const auto sent = ui.WithCommand(VhSetAppPreferences);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].text.find("from the program"), std::string::npos);
        application.SetPreferencesSource(7);
    }
    // Source 7 neither writes nor sends, not even at destruction.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ui.WithCommand(VhSetAppPreferences).size(), 1u);
}

TEST_F(VhApplicationTest, DestructionSavesThePreferences)
{
    const fs::path file = KindPath("SaveApp.prefs", VhFolderKindAppData);
    fs::remove(file);
    {
        VhApplication application;
        application.SetPrefsName("SaveApp");
        // Nothing saves explicitly; the closing brace has to do it.
        application.GetPreferences()->SetString("Saved", "yes");
    }
    EXPECT_NE(VhReadTestFile(file).find("Saved = yes"), std::string::npos);
}

TEST_F(VhApplicationTest, ProgramValuesWinOverTheApplicationDataFile)
{
    const fs::path file = KindPath("ApplicationData.txt", VhFolderKindProgram);
    // The test writes beside the test program and deletes the file afterwards, so it stops if one
    // is there already.
    ASSERT_FALSE(fs::exists(file)) << "a real application data file beside the test program";
    VhWriteTestFile(file, "ApplicationName = FromFile\r\nFileOnly = 1\r\nShared = file\r\n");
    // Removes the file even when an assertion leaves the test early. It is declared before the
    // application and therefore destroyed after it.
    struct Remove
    {
        fs::path path;
        ~Remove() { fs::remove(path); }
    } remove{file};
    VhApplication application;
    // Set before Init reads the file, so the file's "Shared = file" must not overwrite it.
    // "FileOnly" has no rival and is taken over, while the name given to Init wins over the one in
    // the file.
    application.GetApplicationData().SetString("Shared", "program");
    application.Init("DataApp");
    const VhDataBase& data = application.GetApplicationData();
    EXPECT_STREQ(data.GetString("ApplicationName", "").CStr(), "DataApp");
    EXPECT_STREQ(data.GetString("FileOnly", "").CStr(), "1");
    EXPECT_STREQ(data.GetString("Shared", "").CStr(), "program");
}

TEST_F(VhApplicationTest, InitStoresTheNameAndHandsTheHostServicesToTheModuleManager)
{
    VhApplication application;
    application.Init("InitApp");
    EXPECT_STREQ(application.GetApplicationName().CStr(), "InitApp");
    EXPECT_STREQ(application.GetPrefsName().CStr(), "InitApp");
    EXPECT_STREQ(VhGlobalDataGetString("ApplicationName", "", false).CStr(), "InitApp");
    EXPECT_STREQ(application.GetApplicationData().GetString("ApplicationName", "").CStr(),
                 "InitApp");
    const VhHostServices* services = VhGetHostServices();
    // The same structure has to arrive, not a copy with equal content.
    EXPECT_EQ(VhModuleMgrGetHostServices(), services);
    EXPECT_EQ(services->version, 2u);
    EXPECT_EQ(services->createModule, &VhModuleMgrCreateCallback);
    EXPECT_EQ(services->readWrite, &HandleReadWriteRequest);
    auto* stream = static_cast<VhDebugOutputStream*>(services->debugStream);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetChannel(), 0);
    EXPECT_EQ(stream->GetFlag(), 1);
}

TEST_F(VhApplicationTest, LanguageFilesOnlyForTheDisplayProgram)
{
    LineCapture capture;
    {
        VhApplication application;
        application.Init("OtherApp");
    }
    // The attempt to load is recognized by its debug line on channel 0: it must be missing for
    // OtherApp and appear for LumentaDisplay3.
    EXPECT_FALSE(capture.Has(0, "Language support not loaded"));
    VhApplication application;
    application.Init("LumentaDisplay3");
    EXPECT_TRUE(capture.Has(0, "Language support not loaded"));
}

TEST_F(VhApplicationTest, ModuleRequestsAndTheReadWriteCallback)
{
    {
        LineCapture capture;
        // Filled beforehand, so that an emptied buffer can be told from one that was never
        // written.
        char buffer[16] = "untouched";
        // No application exists in this block and the command is null. The buffer is still emptied
        // and returned, and the reason goes to channel 0.
        EXPECT_EQ(HandleReadWriteRequest(nullptr, "x", buffer, 16), buffer);
        EXPECT_STREQ(buffer, "");
        EXPECT_TRUE(capture.Has(0, "Couldn't handle ReadWrite request: cmdStr = NULL, "
                                   "cmdDataStr = x, maxLen = 16"));
    }
    VhApplication application;
    application.GetApplicationData().SetString("Path", "abc");
    struct Row
    {
        const char* name;
        const char* command;
        const char* data;
        int32_t length;
        const char* expected;
    };
    // The length includes the closing zero: "abc" fits into 4 characters. With 3 the answer is
    // empty rather than cut to "ab".
    const Row rows[] = {
        {"application data", "GetApplicationData", "Path", 16, "abc"},
        {"application data just fits", "GetApplicationData", "Path", 4, "abc"},
        {"application data does not fit", "GetApplicationData", "Path", 3, ""},
        {"missing application data", "GetApplicationData", "None", 16, ""},
        {"global data is stored with its default", "GetGlobalData", "ModuleTestKey", 16, ""},
        {"unknown command", "Whatever", "x", 16, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        char buffer[16] = "untouched";
        EXPECT_EQ(HandleReadWriteRequest(row.command, row.data, buffer, row.length), buffer);
        EXPECT_STREQ(buffer, row.expected);
    }
    // Asking for unknown global data creates the entry, unlike a request for an unknown command,
    // which just gives an empty answer.
    EXPECT_TRUE(VhGlobalDataGet()->HasKey("ModuleTestKey"));
    // With length 0 there is no room even for the closing zero, so the old content must stay.
    char buffer[4] = "abc";
    HandleReadWriteRequest("GetApplicationData", "Path", buffer, 0);
    EXPECT_STREQ(buffer, "abc");
    // A null buffer is returned as it came, whatever length is claimed.
    EXPECT_EQ(HandleReadWriteRequest("GetApplicationData", "Path", nullptr, 10), nullptr);

    // DoIdle has no answer of its own; its text is passed to the user interface as an idle
    // message.
    EXPECT_TRUE(application.HandleModuleRequest("DoIdle", "tick").IsEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, 0);
    EXPECT_EQ(ui.messages[0].text, "tick");
}

namespace
{
class Echo : public VhGenericModule
{
public:
    virtual ~Echo() = default;
    int32_t Run(const char* text1, const char* text2, char* output, int32_t capacity) override
    {
        // The bar shows where the first text ends, and snprintf keeps the result with its closing
        // zero within the capacity.
        std::snprintf(output, size_t(capacity), "%s|%s", text1, text2);
        return 0;
    }
};
void* CreateEcho(void*)
{
    // Converted to the base class before it becomes a void pointer. A void pointer may be turned
    // back just into the type it came from, so DestroyEcho goes through the same base first.
    return static_cast<VhGenericModule*>(new Echo());
}
void DestroyEcho(void* object)
{
    // Deleting as Echo runs the right destructor whether or not that of the base class is virtual.
    delete static_cast<Echo*>(static_cast<VhGenericModule*>(object));
}
} // namespace

TEST_F(VhApplicationTest, PluginReadWriteRunsAGenericModule)
{
    VhApplication application;
    VhModuleMgr::GetInstance()->Register(&CreateEcho, &DestroyEcho, "AppEcho", "Generic Module");
    // The text has three parts separated by tabs: the module name and the two texts for Run. The
    // output of Run goes back under the same command.
    EXPECT_EQ(VhCallApp(VhPluginReadWrite, 0, "AppEcho\tcommand\tdata", 0, -1), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhPluginReadWrite);
    EXPECT_EQ(ui.messages[0].target, -1);
    EXPECT_EQ(ui.messages[0].text, "command|data");
    ui.messages.clear();
    // An unknown module is reported twice, to the caller by the return value and to the user by an
    // alert.
    EXPECT_EQ(VhCallApp(VhPluginReadWrite, 0, "NoSuchModule\ta\tb", 0, -1), VhNotFound);
    EXPECT_EQ(ui.WithCommand(VhShowAlert).size(), 1u);
    // Drops the instance that knows the two test functions, so later tests start with a new one.
    VhModuleMgr::DeleteInstance();
}

TEST_F(VhApplicationTest, HelpOpensTheOnlinePageThroughXdgOpen)
{
    std::vector<std::vector<std::string>> launched;
    // Records the command line instead of starting a program. The function refers to a local list,
    // so the previous one must be back in place before the test ends.
    const auto previous = VhSystem::SetLaunchFunction(
        [&launched](const std::vector<std::string>& arguments)
        {
            launched.push_back(arguments);
            return 0;
        });
    struct Row
    {
        const char* name;
        const char* base;
        std::string topic;
        const char* url; // nullptr: nothing opened
    };
    // Blanks and tabs become %20, while other bytes outside 33 to 126 are dropped: "a", tab, "b",
    // three such bytes and "c" give "a%20bc". The base is checked as well, since it comes from a
    // setting and ends up as an argument of xdg-open; one that is no web address opens nothing.
    const Row rows[] = {
        {"two words", "https://help.example.com/", "Device Links",
         "https://help.example.com/Device%20Links"},
        {"tab and bytes outside 33 to 126", "https://help.example.com/",
         "a\tb\xc3\xa4\x01"
         "c",
         "https://help.example.com/a%20bc"},
        {"empty topic", "https://help.example.com/", "", nullptr},
        {"a base that is no web address is refused", "javascript:alert(1)//", "x", nullptr},
        {"a base naming a program is refused", "/usr/bin/xterm", "x", nullptr},
    };
    VhApplication application;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        launched.clear();
        VhGlobalDataSetString("OnlineDokuBaseURL", row.base);
        VhCallApp(VhHelp, 0, row.topic.c_str(), 0, 0);
        if (!row.url)
        {
            EXPECT_TRUE(launched.empty());
            continue;
        }
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", row.url}));
    }
    // Without the setting the built-in address is used, and asking for it also stores it in the
    // global data.
    VhGlobalDataGet()->Remove("OnlineDokuBaseURL");
    launched.clear();
    VhCallApp(VhHelp, 0, "Start", 0, 0);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][1], std::string(VhDefaultOnlineHelpURL) + "Start");
    EXPECT_STREQ(VhGlobalDataGetString("OnlineDokuBaseURL", "", false).CStr(),
                 VhDefaultOnlineHelpURL);
    VhSystem::SetLaunchFunction(previous);
}

TEST_F(VhApplicationTest, DiagnosticsAndDebugLines)
{
    VhApplication application;
    // Request 8 is answered with a text that begins with the list of registered objects; request 7
    // gets no answer, so one message remains.
    VhCallApp(VhDiagnostic, 0, "", 8, 0);
    VhCallApp(VhDiagnostic, 0, "", 7, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhDiagnostic);
    EXPECT_EQ(ui.messages[0].value1, 8);
    EXPECT_EQ(ui.messages[0].text.rfind(VhCommObject::DumpRegistry().CStr(), 0), 0u);

    LineCapture capture;
    VhCallApp(38, 0, "a line on 3", 3, 0);
    // A negative channel falls back to channel 0.
    VhCallApp(38, 0, "a line on 0", -5, 0);
    EXPECT_TRUE(capture.Has(3, "a line on 3"));
    EXPECT_TRUE(capture.Has(0, "a line on 0"));
}

TEST_F(VhApplicationTest, VendorFolderAndMovedFiles)
{
    struct Row
    {
        const char* name;
        const char* word;
    };
    // Part of the name is enough, as AMurekB and XDrummlin show, but upper and lower case count:
    // Pelto3 has a vendor word, pelto3 has none.
    const Row rows[] = {
        {"Pelto3", "Varnholt"},   {"VhTool", "Varnholt"},
        {"Tarrow-X", "Varnholt"}, {"SorlundPro", "Varnholt"},
        {"AMurekB", "Varnholt"},  {"XDrummlin", "Varnholt"},
        {"quorsyCal", "Haskeby"}, {"Kelvanor5", "Kelvanor"},
        {"FENNOLT1", "FENNOLT"},  {"pelto3", ""},
        {"Quorsy", ""},           {"Other", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The word stays set when an application ends, so without this a row expecting none would
        // see that of an earlier row.
        VhFileSpec::SetAppFolderName(VhString());
        VhApplication application;
        application.Init(row.name);
        EXPECT_STREQ(VhFileSpec::GetAppFolderName().CStr(), row.word);
    }
}

TEST_F(VhApplicationTest, Pelto3MovesItsFilesUnderTheVendorFolderOnce)
{
    // These paths are taken while the folder word is empty, so they name the places from before
    // the move. The same calls after Init give the new ones.
    const fs::path oldPrefs = KindPath("Pelto3.prefs", VhFolderKindAppData);
    const fs::path oldPresets = KindPath("VhPresets.txt", VhFolderKindAppData);
    const fs::path oldLog = KindPath("Pelto3Log.txt", VhFolderKindLogs);
    VhWriteTestFile(oldPrefs, "Old = 1\r\n");
    VhWriteTestFile(oldPresets, "Preset = 1\r\n");
    VhWriteTestFile(oldLog, "old log\n");
    // Files moved by an earlier test would count as already present and keep the old ones from
    // being moved.
    fs::remove_all(oldPrefs.parent_path() / "Varnholt");
    {
        VhApplication application;
        application.Init("Pelto3");
        // The value is readable, so the move happens before Init loads the preferences.
        EXPECT_STREQ(application.GetPreferences()->GetString("Old", "").CStr(), "1");
    }
    EXPECT_TRUE(fs::is_directory(VhTestHome() / ".local" / "share" / "Varnholt"));
    EXPECT_TRUE(fs::is_directory(oldLog.parent_path() / "Varnholt"));
    const fs::path newPrefs = KindPath("Pelto3.prefs", VhFolderKindAppData);
    EXPECT_EQ(newPrefs, oldPrefs.parent_path() / "Varnholt" / "Pelto3.prefs");
    EXPECT_TRUE(fs::exists(newPrefs));
    EXPECT_TRUE(fs::exists(KindPath("VhPresets.txt", VhFolderKindAppData)));
    EXPECT_FALSE(fs::exists(oldLog));

    // The next start keeps the preferences that are there; an old log still goes.
    VhFileSpec::SetAppFolderName(VhString());
    VhWriteTestFile(oldPrefs, "Old = 2\r\n");
    VhWriteTestFile(oldLog, "old log\n");
    {
        VhApplication application;
        application.Init("Pelto3");
        // Still 1 and not 2: the file in the new place wins over an old one that turns up again.
        EXPECT_STREQ(application.GetPreferences()->GetString("Old", "").CStr(), "1");
    }
    EXPECT_FALSE(fs::exists(oldLog));

    // A second start in the same process finds the old and the new places equal: the current
    // log stays.
    const fs::path newLog = KindPath("Pelto3Log.txt", VhFolderKindLogs);
    VhWriteTestFile(newLog, "current log\n");
    VhApplication application;
    application.Init("Pelto3");
    EXPECT_TRUE(fs::exists(newLog));
}

TEST_F(VhApplicationTest, OpenLogFileThroughXdgOpen)
{
    std::vector<std::vector<std::string>> launched;
    // Keeps the test from opening a real viewer; the arguments are collected instead.
    const auto previous = VhSystem::SetLaunchFunction(
        [&launched](const std::vector<std::string>& arguments)
        {
            launched.push_back(arguments);
            return 0;
        });
    VhApplication application;
    const fs::path log = VhTestFolder() / "AppLog.txt";
    VhWriteTestFile(log, "log\n");
    VhDebugSetLogFile(log.c_str());
    EXPECT_EQ(VhCallApp(VhOpenLogFile, 0, "", 0, 0), 0);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", log.string()}));

    // Without a log file the user is told.
    VhDebugSetLogFile(VhString());
    // The error reaches the caller as a return value in addition to the alert, and the launch
    // count stays at one.
    EXPECT_EQ(VhCallApp(VhOpenLogFile, 0, "", 0, 0), VhFileNotOpen);
    EXPECT_EQ(ui.WithCommand(VhShowAlert).size(), 1u);
    EXPECT_EQ(launched.size(), 1u);
    VhSystem::SetLaunchFunction(previous);
}
