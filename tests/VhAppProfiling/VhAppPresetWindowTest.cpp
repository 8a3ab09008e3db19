/*
 * Drives a preset window through a small recording subclass and checks what it lists, selects,
 * asks, sends and writes to disk. The fixture writes a shipped preset file and a user's preset
 * file, opens the window on them, and plays the user through a recorder whose answer callback
 * broadcasts replies to questions and file dialogs. Commands go in as messages whose second value
 * picks the action, and the results are read from the window's preset list, the recorded messages
 * and the files, which are parsed again from disk. Ownership runs through reference counts: the
 * last release of a window writes the user's file, so a window must be gone before the files are
 * replaced or removed. Most tests are tables of rows, and each row rebuilds the files and opens a
 * new window.
 */
#include "VhAppPresetWindow.h"

#include "VhAppColorFrame.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhPresetTestTools.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Entries = VhPresetEntries;
using StoredPreset = VhStoredPreset;
using Names = std::vector<std::string>;


// The entries are built in a fixed order: Name, SrcType, DstType, then ReadOnly if asked for, then
// Gamma. The export test compares a written file entry by entry, so a change of order here shows
// up there. The default destination "Lab" passes the window's filter, while "RGB" makes a preset
// that is stored but not listed.
StoredPreset Preset(const std::string& key, const std::string& name, const std::string& gamma,
                    bool readOnly = false, const std::string& destination = "Lab")
{
    StoredPreset preset{key, {{"Name", name}, {"SrcType", "CMYK"}, {"DstType", destination}}};
    if (readOnly) preset.entries.emplace_back("ReadOnly", "1");
    preset.entries.emplace_back("Gamma", gamma);
    return preset;
}

// (name, Gamma) of every preset of the file's category, in stored order.
std::vector<std::pair<std::string, std::string>> StoredPresets(const fs::path& path)
{
    // The file is parsed anew on each call, so the result shows what is on disk and not what the
    // window holds in memory. A file without the category gives an empty list, and a preset
    // without a name gives an empty name, which the import test relies on.
    std::vector<std::pair<std::string, std::string>> presets;
    VhDataBase file;
    VhFileSpec spec;
    spec.SetPath(VhPresetString(path.string()));
    file.ReadFile(spec);
    const VhDataBase* category = file.GetSubDataBase(VhString("ProfilingPresets"));
    for (int32_t i = 0; category && i < category->GetCount(); ++i)
    {
        const VhDataBase* preset = category->GetSubDataBaseAt(i);
        presets.emplace_back(VhTestStr(preset->GetString("Name", "")),
                             VhTestStr(preset->GetString("Gamma", "")));
    }
    return presets;
}

// The tests repeat these numbers as literals: 4142 to collect list items and to send commands,
// 4120 for the open message, 4122 and 4124 for the two panes, 4135 for the progress. A number
// changed here must be changed there too. The filter covers the destination type alone; no source
// type is set.
VhPresetWindowTraits PrinterTraits()
{
    VhPresetWindowTraits traits;
    traits.category = "ProfilingPresets";
    traits.dstFilter = VhColorClassCIE;
    traits.progressCommand = 4135;
    traits.paneIds[0] = 4122;
    traits.paneIds[1] = 4124;
    traits.openCommand = 4120;
    traits.listCommand = 4142;
    return traits;
}

// A window with one setting, "Gamma", that records what the base asks of it.
class PresetWindowTestWindow : public VhAppPresetWindow
{
public:
    PresetWindowTestWindow() : VhAppPresetWindow(PrinterTraits()) {}

    // The settings are loaded from in here, so opening a window logs "InitControls" followed by
    // "Load". The tests compare that sequence exactly.
    void InitControls() override
    {
        calls.push_back("InitControls");
        m_Presets.SetChanged(true);
        ShowPresetList();
        LoadSettingsFromPreset();
    }
    void UpdateControls() override { calls.push_back("UpdateControls"); }
    void LoadSettingsFromPreset() override
    {
        calls.push_back("Load");
        // A preset without a Gamma entry gives "1.0", the same value that ResetSettings sets.
        gamma = VhTestStr(m_Presets.GetValue("Gamma", "1.0"));
    }
    // Writes the setting and both types into the preset of that name, making it current first. The
    // destination "Lab" matters: a preset created here has to pass the window's filter, or the new
    // "Default" preset would not appear in the list.
    void StorePreset(const VhString& name) override
    {
        calls.push_back("Store " + VhTestStr(name));
        m_Presets.SelectOrCreatePreset(name);
        m_Presets.SetValue("Gamma", VhPresetString(gamma));
        m_Presets.SetValue("SrcType", "CMYK");
        m_Presets.SetValue("DstType", "Lab");
    }
    void ResetSettings() override
    {
        calls.push_back("Reset");
        gamma = "1.0";
    }
    // An imported file without a Gamma entry leaves the setting as it was.
    void ReadImportedSettings(const VhDataBase& options) override
    {
        calls.push_back("ReadImported");
        if (options.HasKey("Gamma")) gamma = VhTestStr(options.GetString("Gamma", ""));
    }
    void LoadWindowState() override
    {
        calls.push_back("LoadWindowState");
        // Stands in for an unreadable window state. The opening is expected to go on regardless,
        // so this error must not reach the caller of OpenWindow.
        if (stateFails) VH_THROW_MSG(VhFileReadFailed, "window state unreadable");
    }
    void SaveWindowState() override { calls.push_back("SaveWindowState"); }
    // Index 0 gives the reference pane and any other index the measurement pane. Both are members
    // of the window, so the pointers are good for as long as the window exists and must not be
    // deleted by the caller.
    VhAppColorFrame* GetColorPane(int32_t index) override
    {
        return index == 0 ? &refPane : &measPane;
    }

    // The log of overridden calls, in the order they came. It is part of the window and goes with
    // it, so it can't be read after the last release.
    std::vector<std::string> calls;
    std::string gamma = "1.0";
    // Must be set between construction and OpenWindow to have an effect, which is why the test
    // using it doesn't go through OpenNew.
    bool stateFails = false;
    VhAppColorFrame refPane{0, 0, 0};
    VhAppColorFrame measPane{0, 0, 0};
};

// Holds one reference to the window under test. A test that performs the last release itself first
// moves the pointer to a local and sets the member to null, or the clean-up would release a
// destroyed object.
class VhAppPresetWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shipped = VhTestFolder() / "shipped" / "WindowPresets.txt";
        user = fs::path(
            VhFileSpec(VhString("WindowPresets.txt"), VhFolderKindAppData).GetPath().CStr());
        // Removes what an earlier run may have left, so a test that writes no user presets starts
        // without a user's file.
        fs::remove(user);
        VhGlobalDataSetString("VhPresetFileName", VhPresetString(shipped.string()));
        VhGlobalDataSetLong("Pelto-Tolmar", 0);
        // The reply is broadcast from inside the callback, before the question's send returns, and
        // carries back the question's first value. The member answerYes is read when the question
        // comes, so a test can change it after this point.
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskYesNo)
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, answerYes));
            return 0;
        };
    }
    void TearDown() override
    {
        // The release comes before the removal because closing the window can write the user's
        // file again. In the other order the file would be left behind for the next test.
        if (window) window->Release();
        fs::remove(user);
        VhGlobalDataReset();
    }

    // Replaces both files and leaves no window open; the caller opens the next one. An empty list
    // of user presets means no user's file at all, not an empty one.
    void Files(const std::vector<StoredPreset>& shippedPresets,
               const std::vector<StoredPreset>& userPresets)
    {
        // The last release of the window before writes the user's file.
        if (window) window->Release();
        // Cleared because OpenNew, the next call of this method and TearDown would each release a
        // non-null pointer again.
        window = nullptr;
        VhWriteTestFile(shipped, VhPresetsText(shippedPresets));
        if (userPresets.empty())
            fs::remove(user);
        else
            VhWriteTestFile(user, VhPresetsText(userPresets));
    }
    // Opens a window on the files as they are now. The fixture keeps the reference, so callers
    // must not release the returned pointer without clearing the member.
    PresetWindowTestWindow* OpenNew(int32_t requester = 0)
    {
        if (window) window->Release();
        window = new PresetWindowTestWindow();
        window->OpenWindow(requester);
        return window;
    }
    // The window's list as the user interface received it: (value1, text) of the non-header items.
    std::vector<std::pair<int32_t, std::string>> ListItems() const
    {
        // Counts from the last time the recorder was cleared. A test that wants the items sent by
        // a single command has to clear the messages first, since opening the window sends the
        // list as well.
        std::vector<std::pair<int32_t, std::string>> items;
        for (const auto& message : ui.WithCommand(4142))
            if (message.value2 == -1 && message.value1 >= 0)
                items.emplace_back(message.value1, message.text);
        return items;
    }
    // Reads the names from the window's own preset list, in visible order, so filtered presets are
    // absent. ListItems gives the other view, the one sent to the user interface, and the two are
    // compared separately.
    Names Listed()
    {
        Names names;
        for (int32_t i = 0; i < window->GetPresets().GetVisibleCount(); ++i)
            names.push_back(VhTestStr(window->GetPresets().GetValueOf(i, "Name", "")));
        return names;
    }
    std::string Current() { return VhTestStr(window->GetPresets().GetValue("Name", "")); }
    // An empty name leaves no preset current.
    void Select(const std::string& name)
    {
        if (name.empty())
        {
            // Returns without loading, so the window keeps the settings of the preset that was
            // current before.
            window->GetPresets().SelectVisible(-1);
            return;
        }
        const int32_t position = window->GetPresets().FindByValue("Name", VhPresetString(name), false);
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // the old selection.
        ASSERT_GE(position, 0) << name;
        window->GetPresets().SelectVisible(position);
        window->LoadSettingsFromPreset();
    }

    fs::path shipped;
    fs::path user;
    VhUIRecorder ui;
    // The answer to yes/no questions: 1 for yes, 0 for no. Tests that install their own answer
    // callback don't use it.
    int32_t answerYes = 1;
    PresetWindowTestWindow* window = nullptr;
};

// Covers the normal opening: three shipped presets and one of the user's, of which the RGB one is
// dropped by the destination filter. The handle of the new window has to appear in the open
// message and as the target of everything that follows.
TEST_F(VhAppPresetWindowTest, OpenWindowLoadsTheFilteredPresetsAndOpensInTheRequestersWindow)
{
    Files({Preset("P1", "A", "1.8", true), Preset("P2", "B", "2.2", true),
           Preset("P3", "RGB only", "1.0", true, "RGB")},
          {Preset("U1", "Mine", "2.0")});
    OpenNew(777);
    const int32_t handle = window->GetHandle();
    EXPECT_EQ(window->GetPartner(), handle);
    EXPECT_STREQ(window->ClassName(), "VhCommObject");

    const auto opens = ui.WithCommand(4120);
    ASSERT_EQ(opens.size(), 1u);
    // The message goes to the requester, 777, and carries the new window's handle as its first
    // value.
    EXPECT_EQ(std::make_tuple(opens[0].target, opens[0].value1, opens[0].value2, opens[0].text),
              std::make_tuple(777, handle, 0, std::string()));
    // The window exists before its state and controls are sent to it.
    EXPECT_EQ(window->calls, (Names{"LoadWindowState", "InitControls", "Load"}));
    EXPECT_EQ(ui.messages.front().command, 4120);

    EXPECT_EQ(Listed(), (Names{"A", "B", "Mine"}));
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(window->gamma, "1.8");
    // Positions count the visible presets. "RGB only" is stored third but filtered out, so "Mine"
    // has position 2, not 3. The select command uses the same numbering.
    const std::vector<std::pair<int32_t, std::string>> items{{0, "A"}, {1, "B"}, {2, "Mine"}};
    EXPECT_EQ(ListItems(), items);
    for (const auto& message : ui.WithCommand(4142))
        EXPECT_EQ(message.target, handle);

    ASSERT_NE(window->GetProgress(), nullptr);
    EXPECT_EQ(window->GetProgress()->GetTarget(), handle);
    EXPECT_EQ(window->GetProgress()->GetCommand(), 4135);
    EXPECT_EQ(std::make_pair(window->refPane.GetWindow(), window->refPane.GetMessageId()),
              std::make_pair(handle, 4122));
    EXPECT_EQ(std::make_pair(window->measPane.GetWindow(), window->measPane.GetMessageId()),
              std::make_pair(handle, 4124));
    EXPECT_EQ(window->GetPresets().GetUserFile(),
              VhFileSpec(VhString("WindowPresets.txt"), VhFolderKindAppData));
}

// The one shipped preset has an RGB destination, so nothing passes the filter and the window has
// to make a "Default" preset from reset settings. The row with an unreadable state must give the
// same calls and result as the plain one.
TEST_F(VhAppPresetWindowTest, OpenWindowMakesADefaultPresetWhenNoneFits)
{
    struct Row
    {
        const char* name;
        int32_t tolmar;
        bool stateFails;
    };
    const Row rows[] = {
        {"only presets of other types", 0, false},
        {"an unreadable window state is ignored", 0, true},
        {"the partner edition reads its own file and no user file", 1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Files({Preset("P3", "RGB only", "1.0", true, "RGB")}, {});
        // Set after Files has closed the previous row's window, so that window ends under the
        // setting it was opened with, and before the new window is made.
        VhGlobalDataSetLong("Pelto-Tolmar", row.tolmar);
        window = new PresetWindowTestWindow();
        window->stateFails = row.stateFails;
        // A value unlike the default, so the later check for "1.0" proves that the settings were
        // reset before the default preset was stored.
        window->gamma = "7.0";
        ASSERT_EQ(VhErrorCodeOf([&] { window->OpenWindow(5); }), 0);
        EXPECT_EQ(window->calls,
                  (Names{"Reset", "Store Default", "LoadWindowState", "InitControls", "Load"}));
        EXPECT_EQ(Listed(), Names{"Default"});
        EXPECT_EQ(Current(), "Default");
        EXPECT_EQ(window->gamma, "1.0");
        EXPECT_EQ(window->GetPresets().GetUserFile().HasFileName(), row.tolmar == 0);
        if (row.tolmar == 1)
        {
            EXPECT_EQ(window->GetPresets().GetPresetsFile(),
                      VhFileSpec(VhString("TLPresets.txt"), VhFolderKindProgram));
        }
        // Nothing is written before a commit or the last release.
        EXPECT_FALSE(fs::exists(user));
    }
    // Released here and not in TearDown, because TearDown removes WindowPresets.txt alone.
    // Anything this window's last release writes as TLPresets.txt must exist before the removal
    // below can clear it away.
    window->Release();
    window = nullptr;
    fs::remove(
        fs::path(VhFileSpec(VhString("TLPresets.txt"), VhFolderKindAppData).GetPath().CStr()));
}

// With two references held, the first release must change nothing and the second must save. For
// "Mine", gamma 5.5 replaces the stored 2.0. For the read-only "A", the 5.5 is dropped, and both
// the user's file and the shipped file keep their values.
TEST_F(VhAppPresetWindowTest, TheLastReleaseStoresTheSettingsAndSavesTheUsersFile)
{
    struct Row
    {
        const char* name;
        const char* current;
        bool stored;
        std::vector<std::pair<std::string, std::string>> file;
    };
    const Row rows[] = {
        {"a saved preset takes the window's settings", "Mine", true, {{"Mine", "5.5"}}},
        {"a predefined preset stays as it is", "A", false, {{"Mine", "2.0"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Files({Preset("P1", "A", "1.8", true)}, {Preset("U1", "Mine", "2.0")});
        OpenNew();
        Select(row.current);
        window->gamma = "5.5";
        const int32_t handle = window->GetHandle();
        // A second reference, so that the next release is not the last one.
        window->Retain();
        window->calls.clear();
        window->Release();
        EXPECT_TRUE(window->calls.empty()) << "saved before the last release";
        EXPECT_EQ(StoredPresets(user),
                  (std::vector<std::pair<std::string, std::string>>{{"Mine", "2.0"}}));
        PresetWindowTestWindow* closing = window;
        window = nullptr;
        // The calls of the last release cannot be read after it; the file and the registry can.
        closing->Release();
        EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
        EXPECT_EQ(StoredPresets(user), row.file);
        EXPECT_EQ(StoredPresets(shipped),
                  (std::vector<std::pair<std::string, std::string>>{{"A", "1.8"}}));
    }
}

// The saving error must be swallowed by Release: the caller sees no error, and the handle is gone
// from the registry just as after a successful save.
TEST_F(VhAppPresetWindowTest, AFailedSaveOnTheLastReleaseStillReleases)
{
    Files({Preset("P1", "A", "1.8", true)}, {Preset("U1", "Mine", "2.0")});
    OpenNew();
    Select("Mine");
    const int32_t handle = window->GetHandle();
    // A folder where the file should be: the save fails.
    fs::remove(user);
    fs::create_directories(user);
    PresetWindowTestWindow* closing = window;
    window = nullptr;
    EXPECT_EQ(VhErrorCodeOf([&] { closing->Release(); }), 0);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    fs::remove_all(user);
}

// The second value picks the action: 0 selects the position in the first value, 1 stores, 2
// deletes, 3 saves under the name in the text, and others just update the controls. Here each row
// starts with gamma 5.0 in the window, a value that no file holds, so its later place shows
// whether the settings were stored, kept or replaced.
TEST_F(VhAppPresetWindowTest, PresetCommandsSelectStoreDeleteAndSaveAs)
{
    using Stored = std::vector<std::pair<std::string, std::string>>;
    struct Row
    {
        const char* name;
        const char* start;
        int32_t value1;
        int32_t value2;
        const char* text;
        int32_t answer;
        int32_t error;
        const char* current;
        std::string gamma; // the window's setting afterwards
        Names listed;
        Stored file; // the user's file afterwards
        size_t questions;
    };
    const Stored untouched{{"Mine", "2.0"}, {"Other", "3.0"}};
    // Select and store leave the file alone, while delete and save as write it at once. Save as
    // renames: from "Mine" to "Copy", the list loses "Mine" and the file holds "Copy" with 5.0.
    // Over the existing "Other" it asks first, and a yes leaves a single user preset. Delete drops
    // the window's 5.0 and loads the preset before, so "Mine" comes back with 2.0. The four
    // presets have positions 0 to 3, which makes 4 the first invalid one.
    const Row rows[] = {
        {"select stores the preset it leaves",
         "Mine",
         1,
         0,
         "",
         1,
         0,
         "B",
         "2.2",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"select leaves a predefined preset alone",
         "A",
         3,
         0,
         "",
         1,
         0,
         "Other",
         "3.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"select without a current preset stores nothing",
         "",
         2,
         0,
         "",
         1,
         0,
         "Mine",
         "2.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"a header line selects nothing",
         "Mine",
         -1,
         0,
         "",
         1,
         0,
         "Mine",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"a position past the list",
         "Mine",
         4,
         0,
         "",
         1,
         VhIndexError,
         "Mine",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"store under a new name",
         "Mine",
         0,
         1,
         "New",
         1,
         0,
         "New",
         "5.0",
         {"A", "B", "Mine", "Other", "New"},
         untouched,
         0},
        {"store without a name keeps the current preset",
         "Mine",
         0,
         1,
         "",
         1,
         0,
         "Mine",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"delete selects the preset before",
         "Other",
         0,
         2,
         "",
         1,
         0,
         "Mine",
         "2.0",
         {"A", "B", "Mine"},
         {{"Mine", "2.0"}},
         0},
        {"delete of a predefined preset is refused",
         "B",
         0,
         2,
         "",
         1,
         VhErrReadOnly,
         "B",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"save as a new name renames and commits",
         "Mine",
         0,
         3,
         "Copy",
         1,
         0,
         "Copy",
         "5.0",
         {"A", "B", "Copy", "Other"},
         {{"Copy", "5.0"}, {"Other", "3.0"}},
         0},
        {"save as an existing name replaces it",
         "Mine",
         0,
         3,
         "Other",
         1,
         0,
         "Other",
         "5.0",
         {"A", "B", "Other"},
         {{"Other", "5.0"}},
         1},
        {"save as an existing name answered no",
         "Mine",
         0,
         3,
         "Other",
         0,
         0,
         "Mine",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         1},
        {"save as from a predefined preset is refused",
         "A",
         0,
         3,
         "Copy",
         1,
         VhSettingLocked,
         "A",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
        {"an unknown command only updates",
         "Mine",
         0,
         9,
         "",
         1,
         0,
         "Mine",
         "5.0",
         {"A", "B", "Mine", "Other"},
         untouched,
         0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Files({Preset("P1", "A", "1.8", true), Preset("P2", "B", "2.2", true)},
              {Preset("U1", "Mine", "2.0"), Preset("U2", "Other", "3.0")});
        OpenNew();
        Select(row.start);
        window->gamma = "5.0";
        window->calls.clear();
        ui.messages.clear();
        answerYes = row.answer;
        // The text comes before the second value in this constructor, so the action number is the
        // last argument.
        const VhCommMessage command(4142, window->GetHandle(), row.value1, VhString(row.text),
                                    row.value2);
        EXPECT_EQ(VhErrorCodeOf([&] { window->HandlePresetCommand(command); }), row.error);
        EXPECT_EQ(Current(), row.current);
        EXPECT_EQ(window->gamma, row.gamma);
        EXPECT_EQ(Listed(), row.listed);
        EXPECT_EQ(StoredPresets(user), row.file);
        EXPECT_EQ(ui.WithCommand(VhAskYesNo).size(), row.questions);
        // Every command but a failed one ends with the control update.
        ASSERT_FALSE(row.error == 0 && window->calls.empty());
        // Checks both directions: a successful command ends with the control update, and a failed
        // one does not.
        EXPECT_EQ(!window->calls.empty() && window->calls.back() == "UpdateControls",
                  row.error == 0);
        // Expected in all rows, also after storing "New", which the file has not received yet. The
        // flag therefore doesn't tell whether the last release still has something to write.
        EXPECT_FALSE(window->GetPresets().IsDirty());
    }
}

// Position 2 is "Other", after "A" and "Mine". Leaving "Mine" stores 4.0 in memory, the select
// loads 3.0, and the 6.0 set afterwards is stored by the last release. Both values then reach the
// file in one save.
TEST_F(VhAppPresetWindowTest, StoredSettingsOfASelectReachTheFileOnTheLastRelease)
{
    Files({Preset("P1", "A", "1.8", true)},
          {Preset("U1", "Mine", "2.0"), Preset("U2", "Other", "3.0")});
    OpenNew();
    Select("Mine");
    window->gamma = "4.0";
    window->HandlePresetCommand(VhCommMessage(4142, window->GetHandle(), 2, VhString(""), 0));
    EXPECT_EQ(window->gamma, "3.0");
    window->gamma = "6.0";
    PresetWindowTestWindow* closing = window;
    window = nullptr;
    closing->Release();
    EXPECT_EQ(StoredPresets(user), (std::vector<std::pair<std::string, std::string>>{
                                       {"Mine", "4.0"}, {"Other", "6.0"}}));
}

// With the shipped preset filtered out, "Mine" is at position 0 and has no preset before it. If
// "Other" remains, it becomes current; if nothing remains, a "Default" with gamma 1.0 is made and
// written, so the list never ends up empty.
TEST_F(VhAppPresetWindowTest, DeletingTheFirstOrLastPresetKeepsOneCurrent)
{
    struct Row
    {
        const char* name;
        std::vector<StoredPreset> user;
        Names listed;
        const char* current;
        std::vector<std::pair<std::string, std::string>> file;
    };
    const Row rows[] = {
        {"the first of two: the one left",
         {Preset("U1", "Mine", "2.0"), Preset("U2", "Other", "3.0")},
         {"Other"},
         "Other",
         {{"Other", "3.0"}}},
        {"the only one: a new default",
         {Preset("U1", "Mine", "2.0")},
         {"Default"},
         "Default",
         {{"Default", "1.0"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Files({Preset("P3", "RGB only", "1.0", true, "RGB")}, row.user);
        OpenNew();
        Select("Mine");
        window->calls.clear();
        // Drops the list sent on opening, so the items compared below come from the delete alone.
        ui.messages.clear();
        window->HandlePresetCommand(VhCommMessage(4142, window->GetHandle(), 0, VhString(""), 2));
        EXPECT_EQ(Listed(), row.listed);
        EXPECT_EQ(Current(), row.current);
        EXPECT_EQ(StoredPresets(user), row.file);
        // The list goes out again after a delete.
        std::vector<std::pair<int32_t, std::string>> items;
        for (size_t i = 0; i < row.listed.size(); ++i)
            items.emplace_back(int32_t(i), row.listed[i]);
        EXPECT_EQ(ListItems(), items);
    }
}

// A preset file's top-level entries.
std::vector<std::pair<std::string, std::string>> PresetFileEntries(const fs::path& path)
{
    // An exported file holds one preset's entries directly at its top level, whereas the user's
    // file keeps its presets below a category. That is why StoredPresets can't read an export.
    std::vector<std::pair<std::string, std::string>> entries;
    VhDataBase file;
    VhFileSpec spec;
    spec.SetPath(VhPresetString(path.string()));
    file.ReadFile(spec);
    for (int32_t i = 0; i < file.GetCount(); ++i)
        entries.emplace_back(VhTestStr(file.GetKeyAt(i)), VhTestStr(file.GetValueAt(i)));
    return entries;
}

// Action 4 writes to the path in the text, or asks for a file when the text is empty. Read-only
// presets are refused before any dialog opens, as the row with an empty text shows.
TEST_F(VhAppPresetWindowTest, ExportWritesTheCurrentPresetsEntriesToAFile)
{
    const fs::path chosen = VhTestFolder() / "chosen.prcfg";
    const fs::path named = VhTestFolder() / "named.prcfg";
    struct Row
    {
        const char* name;
        const char* start;
        std::string text;
        const char* fileAnswer; // null: the dialog is cancelled
        int32_t error;
        std::string dialog; // the 1007 text, empty when none is asked
        fs::path written;   // empty: no file
        bool notice;
    };
    // The dialog text is three fields parted by tabs: the title, the suggested file name made from
    // the current preset's name, and the file filter. Of the file answer only null or not null
    // counts; the reply carries the full path of the chosen file.
    const Row rows[] = {
        {"a path in the text is written unasked", "Mine", named.string(), nullptr, 0, "", named,
         true},
        {"an empty text asks for the file", "Mine", "", "chosen", 0,
         "Select a file\tMine.prcfg\tConfiguration-Files (*.prcfg)|*.prcfg", chosen, true},
        {"a cancelled dialog writes nothing", "Mine", "", nullptr, 0,
         "Select a file\tMine.prcfg\tConfiguration-Files (*.prcfg)|*.prcfg", fs::path(), false},
        {"a predefined preset is refused with a path", "A", named.string(), nullptr,
         VhSettingLocked, "", fs::path(), false},
        {"a predefined preset is refused unasked", "A", "", "chosen", VhSettingLocked, "",
         fs::path(), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove(chosen);
        fs::remove(named);
        Files({Preset("P1", "A", "1.8", true)}, {Preset("U1", "Mine", "2.0")});
        OpenNew();
        Select(row.start);
        window->gamma = "4.5";
        window->calls.clear();
        ui.messages.clear();
        ui.answer = [&](const VhUIRecorder::Message& message)
        {
            // A cancelled dialog still replies, with 0 and an empty path. That ends the command
            // without an error, and the controls are updated as usual.
            if (message.command == VhSelectSaveFile)
                VhCommObject::Broadcast(
                    VhCommMessage(VhReply, message.value1, row.fileAnswer ? 1 : 0,
                                  VhString(row.fileAnswer ? chosen.string().c_str() : ""), 0));
            return 0;
        };
        const VhError error = VhErrorOf(
            [&] {
                window->HandlePresetCommand(
                    VhCommMessage(4142, window->GetHandle(), 0, VhPresetString(row.text), 4));
            });
        EXPECT_EQ(error.GetCode(), row.error);
        if (row.error == VhSettingLocked)
        {
            EXPECT_STREQ(error.GetText(), "This Setting can't be exported!");
        }
        const auto dialogs = ui.WithCommand(VhSelectSaveFile);
        EXPECT_EQ(dialogs.empty() ? std::string() : dialogs[0].text, row.dialog);
        // A row that writes nothing has an empty path, which equals neither name, so both files
        // must then be absent.
        EXPECT_EQ(fs::exists(chosen), row.written == chosen);
        EXPECT_EQ(fs::exists(named), row.written == named);
        if (!row.written.empty())
        {
            // The window's settings went into the preset before it was written.
            const std::vector<std::pair<std::string, std::string>> entries{
                {"Name", "Mine"}, {"SrcType", "CMYK"}, {"DstType", "Lab"}, {"Gamma", "4.5"}};
            EXPECT_EQ(PresetFileEntries(row.written), entries);
        }
        const auto notices = ui.WithCommand(VhInformationMessage);
        ASSERT_EQ(notices.size(), row.notice ? 1u : 0u);
        if (row.notice)
        {
            EXPECT_EQ(notices[0].target, window->GetHandle());
            EXPECT_EQ(notices[0].text, "The preset was successfully exported.");
        }
        EXPECT_EQ(!window->calls.empty() && window->calls.back() == "UpdateControls",
                  row.error == 0);
    }
    fs::remove(chosen);
    fs::remove(named);
}

// Action 5 reads a file like the exported ones and adds its preset to the user's file at once,
// without waiting for the last release. A failed import, or a no to the question about replacing,
// leaves the file as it was.
TEST_F(VhAppPresetWindowTest, ImportReadsAPresetFileIntoTheCategory)
{
    using Stored = std::vector<std::pair<std::string, std::string>>;
    const fs::path file = VhTestFolder() / "import.prcfg";
    const fs::path folder = VhTestFolder() / "import folder";
    fs::create_directories(folder);
    struct Row
    {
        const char* name;
        std::string content; // empty: no file written
        std::string text;    // the message text
        bool answered;       // the file dialog answers with the file
        int32_t yes;
        int32_t error;
        const char* errorText;
        const char* current;
        Names listed;
        Stored stored; // the user's file afterwards
        const char* notice;
    };
    // The base content with types that match the current preset. Its gamma, 7.0, occurs in none of
    // the existing presets, so finding it in the user's file proves the import.
    const std::string same = "Name = Imported\nSrcType = CMYK\nDstType = Lab\nGamma = 7.0\n";
    const char* success = "The preset was successfully imported.";
    const char* otherTypes =
        "The imported preset was not activated, due to different colorspace settings!";
    const Stored before{{"Mine", "2.0"}};
    // The destination decides whether an import becomes current: RGB to XYZ does, RGB to CMYK is
    // stored but stays hidden and "Mine" remains current. New presets go last in the file but
    // appear in name order in the list, as "Imported" does before "Mine". A ReadOnly mark in the
    // file doesn't keep the preset out of the user's file. A nameless preset becomes current
    // without being listed, so the current name is empty.
    const Row rows[] = {
        {"same types: current",
         same,
         file.string(),
         false,
         1,
         0,
         "",
         "Imported",
         {"A", "Imported", "Mine"},
         {{"Mine", "2.0"}, {"Imported", "7.0"}},
         success},
        {"asked for: the chosen file",
         same,
         "",
         true,
         1,
         0,
         "",
         "Imported",
         {"A", "Imported", "Mine"},
         {{"Mine", "2.0"}, {"Imported", "7.0"}},
         success},
        {"incompatible types: stored among them",
         "Name = Other\nSrcType = RGB\nDstType = CMYK\nGamma = 7.0\n",
         file.string(),
         false,
         1,
         0,
         "",
         "Mine",
         {"A", "Mine"},
         {{"Mine", "2.0"}, {"Other", "7.0"}},
         otherTypes},
        {"a compatible destination: current",
         "Name = Other\nSrcType = RGB\nDstType = XYZ\nGamma = 7.0\n",
         file.string(),
         false,
         1,
         0,
         "",
         "Other",
         {"A", "Mine", "Other"},
         {{"Mine", "2.0"}, {"Other", "7.0"}},
         success},
        {"a same-named saved preset, yes",
         "Name = Mine\nSrcType = CMYK\nDstType = Lab\nGamma = 7.0\n",
         file.string(),
         false,
         1,
         0,
         "",
         "Mine",
         {"A", "Mine"},
         {{"Mine", "7.0"}},
         success},
        {"a same-named saved preset, no",
         "Name = Mine\nSrcType = CMYK\nDstType = Lab\nGamma = 7.0\n",
         file.string(),
         false,
         0,
         0,
         "",
         "Mine",
         {"A", "Mine"},
         before,
         nullptr},
        {"a same-named read-only preset",
         "Name = A\nSrcType = CMYK\nDstType = Lab\nGamma = 7.0\n",
         file.string(),
         false,
         1,
         VhSettingLocked,
         "Read-only presets can not be modified!\n\n\"A\"",
         "Mine",
         {"A", "Mine"},
         before,
         nullptr},
        {"a file marking itself read-only is stored as the user's",
         "Name = Locked\nReadOnly = 1\nSrcType = CMYK\nDstType = Lab\nGamma = 7.0\n",
         file.string(),
         false,
         1,
         0,
         "",
         "Locked",
         {"A", "Locked", "Mine"},
         {{"Mine", "2.0"}, {"Locked", "7.0"}},
         success},
        {"a file without a name: stored, not listed",
         "SrcType = CMYK\nDstType = Lab\nGamma = 7.0\n",
         file.string(),
         false,
         1,
         0,
         "",
         "",
         {"A", "Mine"},
         {{"Mine", "2.0"}, {"", "7.0"}},
         success},
        {"no answer to the dialog",
         same,
         "",
         false,
         1,
         VhFileInvalidDesc,
         "Invalid import file type!",
         "Mine",
         {"A", "Mine"},
         before,
         nullptr},
        {"a folder",
         same,
         folder.string(),
         false,
         1,
         VhFileInvalidDesc,
         "Invalid import file type!",
         "Mine",
         {"A", "Mine"},
         before,
         nullptr},
        {"a missing file",
         "",
         file.string(),
         false,
         1,
         VhFileNotOpen,
         nullptr,
         "Mine",
         {"A", "Mine"},
         before,
         nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove(file);
        // A row without content leaves the path missing, which has to give a different error from
        // a path that names a folder.
        if (!row.content.empty()) VhWriteTestFile(file, row.content);
        Files({Preset("P1", "A", "1.8", true)}, {Preset("U1", "Mine", "2.0")});
        OpenNew();
        Select("Mine");
        window->calls.clear();
        ui.messages.clear();
        ui.answer = [&](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskYesNo)
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, row.yes));
            // When the row isn't answered, no reply is broadcast at all. The import then fails
            // with an invalid file type, unlike a cancelled dialog, which replies with 0 and is
            // tested on its own below.
            if (message.command == VhSelectLoadFile && row.answered)
                VhCommObject::Broadcast(
                    VhCommMessage(VhReply, message.value1, 1, VhString(file.string().c_str()), 0));
            return 0;
        };
        const VhError error = VhErrorOf(
            [&] {
                window->HandlePresetCommand(
                    VhCommMessage(4142, window->GetHandle(), 0, VhPresetString(row.text), 5));
            });
        EXPECT_EQ(error.GetCode(), row.error) << error.GetText();
        // Null skips the text check, as for the missing file, where the code alone is compared. An
        // empty text is compared and means that no error was raised.
        if (row.errorText)
        {
            EXPECT_STREQ(error.GetText(), row.errorText);
        }
        EXPECT_EQ(Current(), row.current);
        EXPECT_EQ(Listed(), row.listed);
        EXPECT_EQ(StoredPresets(user), row.stored);
        const auto notices = ui.WithCommand(VhInformationMessage);
        ASSERT_EQ(notices.size(), row.notice ? 1u : 0u);
        if (row.notice)
        {
            EXPECT_EQ(notices[0].text, row.notice);
        }
    }
    fs::remove(file);
    fs::remove_all(folder);
}

// The dialog replies with 0, so the import ends quietly: no error, no notice, and the same current
// preset and list.
TEST_F(VhAppPresetWindowTest, ACancelledImportDialogChangesNothing)
{
    Files({Preset("P1", "A", "1.8", true)}, {Preset("U1", "Mine", "2.0")});
    OpenNew();
    Select("Mine");
    ui.messages.clear();
    ui.answer = [](const VhUIRecorder::Message& message)
    {
        if (message.command == VhSelectLoadFile)
            VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, 0, VhString(""), 0));
        return 0;
    };
    window->HandlePresetCommand(VhCommMessage(4142, window->GetHandle(), 0, VhString(""), 5));
    const auto dialogs = ui.WithCommand(VhSelectLoadFile);
    ASSERT_EQ(dialogs.size(), 1u);
    // The suggested name between the two tabs is empty, since an import has no file name to offer,
    // whereas the export suggests one.
    EXPECT_EQ(dialogs[0].text, "Select a file\t\tConfiguration-Files (*.prcfg)|*.prcfg");
    EXPECT_TRUE(ui.WithCommand(VhInformationMessage).empty());
    EXPECT_EQ(Current(), "Mine");
    EXPECT_EQ(Listed(), (Names{"A", "Mine"}));
}
} // namespace
