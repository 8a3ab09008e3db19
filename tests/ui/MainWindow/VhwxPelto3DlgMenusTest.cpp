/*
 * Drives the main window through its menus and checks what comes out the other end, in both the
 * standard and the partner edition. Expected menu bars are held as plain tables, and the tests
 * walk them against real frames built by the fixture or by a subclass that records command ids.
 * Key presses are simulated on a shown window, while menu choices are sent as synthetic events and
 * judged right after they return. Launches, dialogs and update checks are caught by recorders that
 * must be in place before the command is sent. Edition, language and folder settings outlive a
 * single frame, so tests set them before building one.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhFileSpec.h"
#include "VhModuleMgr.h"
#include "VhPlugin.h"
#include "VhUpdateCheck.h"

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct Item
{
    // 0 for a separator.
    int id;
    const char* text;
    // The shortcut the item shows; empty for none.
    const char* shortcut;
};

// One expected menu bar. The entry at index m of menus belongs to the title at index m, so both
// lists must have the same length and order.
struct Bar
{
    const char* name;
    bool partner;
    std::vector<std::string> titles;
    std::vector<std::vector<Item>> menus;
};

// A language table of the test: some keys translated, "HelpMenu" not among them.
const std::vector<LanguageEntry> kMenuTexts = {
    {"Navigation", "Navigieren"},
    {"Tools", "Werkzeuge"},
    {"Home", "Startseite"},
    {"Printer profiling", "Druckerprofile"},
    {"DLProfilingButtonCaption", "Verknuepfungen"},
    {"Globals...", "Globale Werte..."},
    {"About", "Ueber"},
};

// Texts are what the frame shows once kMenuTexts is loaded: a key with an entry appears
// translated, one without appears as the key itself. So "Tools" is expected as "Werkzeuge", while
// "HelpMenu" and "WhatsNewText" stay as they are. Rows follow menu order, separators included,
// because the comparison goes by position.
const Bar kBars[] = {
    {"standard",
     false,
     {"Navigieren", "Werkzeuge", "HelpMenu"},
     {{{25007, "Startseite", "Ctrl+0"},
       {0, "", ""},
       {10514, "Druckerprofile", "Ctrl+1"},
       {10517, "DeviceLink profiling", "Ctrl+2"},
       {10519, "DeviceLink edit", "Ctrl+3"},
       {10521, "Parvane", "Ctrl+4"},
       {0, "", ""},
       {10524, "ColorMatch", "Ctrl+5"},
       {10526, "Profile Manager", "Ctrl+6"},
       {0, "", ""},
       {10528, "Batch overview", "Ctrl+8"},
       {0, "", ""},
       {25008, "Preferences...", ""}},
      {{5051, "Import Configuration...", ""},
       {5052, "Export Configuration...", ""},
       {0, "", ""},
       {25004, "Cleanup Configurations...", ""},
       {0, "", ""},
       {25001, "Open EditTargets folder...", ""},
       {25002, "Open Testcharts folder...", ""},
       {12400, "Decrypt ICC-Profile...", ""},
       {4200, "Optimize Output-Profile...", ""},
       {4270, "Optimize DeviceLink-Profile...", ""},
       {4650, "Globale Werte...", ""}},
      {{5009, "Help", "F1"},
       {25005, "HelpQuickStartText", ""},
       {0, "", ""},
       {5015, "WhatsNewText", ""},
       {5020, "readme.txt", ""},
       {0, "", ""},
       {25003, "Check for update...", ""},
       {34, "Save support data", ""},
       {0, "", ""},
       {5014, "Ueber", ""}}}},
    // The batch item shows no Ctrl+7: under GTK the label's shortcut would be a live key.
    {"partner",
     true,
     {"Navigieren", "Werkzeuge", "HelpMenu"},
     {{{10517, "Verknuepfungen", "Ctrl+1"},
       {10521, "PVProfilingButtonCaption", "Ctrl+2"},
       {10519, "DLEditingButtonCaption", "Ctrl+3"},
       {10514, "PrinterProfilingButtonCaption", "Ctrl+4"},
       {0, "", ""},
       {10524, "ColorMatch", "Ctrl+5"},
       {10526, "Profile Manager", "Ctrl+6"},
       {0, "", ""},
       {10528, "Batch overview", ""},
       {0, "", ""},
       {25008, "Preferences...", ""}},
      {{5051, "Import Configuration...", ""},
       {5052, "Export Configuration...", ""},
       {0, "", ""},
       {25004, "Cleanup Configurations...", ""},
       {12400, "Decrypt ICC-Profile...", ""},
       {4200, "Optimize Output-Profile...", ""},
       {4270, "Optimize DeviceLink-Profile...", ""},
       {4650, "Globale Werte...", ""}},
      {{25003, "Check for update...", ""},
       {34, "Save support data", ""},
       {0, "", ""},
       {5014, "Ueber", ""}}}},
};

// Notes every command id that reaches the frame's command handler.
class CountingPelto3Dlg : public RecordingPelto3Dlg
{
public:
    using RecordingPelto3Dlg::RecordingPelto3Dlg;

    std::vector<int> reached;

    void OnCommand(wxCommandEvent& event) override
    {
        // The id is noted before the base handler runs, and the event is still passed on, so the
        // frame acts on the command as usual.
        reached.push_back(event.GetId());
        RecordingPelto3Dlg::OnCommand(event);
    }
};

// The partner's framework module: notes the commands it runs.
std::vector<std::string> gFrameworkCommands;

// Stands in for a registered module. Its runs go to a global list because the module manager
// creates the object through a callback and the test never holds a pointer to it.
class Framework : public VhGenericModule
{
public:
    virtual ~Framework() = default;
    int32_t Run(const char* text1, const char* text2, char* output, int32_t capacity) override
    {
        // Both texts are joined with a bar, so a run with "8" and an empty second text is noted as
        // "8|".
        gFrameworkCommands.push_back(std::string(text1) + "|" + text2);
        // An empty result is written only when the buffer has room for the terminator; with a
        // capacity of 0 the output is left untouched.
        if (capacity > 0) output[0] = 0;
        return 0;
    }
};
void* CreateFramework(void*)
{
    // The pointer is converted to the base type before it becomes void*. DestroyFramework must
    // undo exactly these steps in reverse, since a void* may only be cast back to the type it was
    // made from.
    return static_cast<VhGenericModule*>(new Framework());
}
void DestroyFramework(void* object)
{
    delete static_cast<Framework*>(static_cast<VhGenericModule*>(object));
}

fs::path ProgramFolder()
{
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

class VhwxPelto3DlgMenusTest : public VhwxPelto3DlgTest
{
protected:
    // Builds a recording frame for the wanted edition. The edition flag and the start page
    // preference are stored before the constructor runs, and both are written for either edition,
    // so a value left by the previous frame cannot carry over.
    CountingPelto3Dlg* MakeCounting(bool partner)
    {
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", partner);
        VhwxPrefs().SetInt("PrefsViewOptions/DoShowStartpage", partner ? 1 : 0);
        auto* frame = new CountingPelto3Dlg(nullptr, 0, "Pelto3");
        m_Windows.emplace_back(frame);
        return frame;
    }

    static void Menu(wxWindow* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        // ProcessEvent handles the event before it returns, so callers can check the effects on
        // the next line without waiting.
        frame->GetEventHandler()->ProcessEvent(event);
    }
};
} // namespace

TEST_F(VhwxPelto3DlgMenusTest, BothMenuBarsHoldTheirTablesItemsTextsAndShortcuts)
{
    // The texts are loaded once, before the first frame is made, and serve both editions.
    LoadLanguage(kMenuTexts, "MenuStrings-UTF8.txt");
    for (const Bar& expected : kBars)
    {
        SCOPED_TRACE(expected.name);
        RecordingPelto3Dlg* frame = Make(expected.partner);
        wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        // Stops the test on a mismatch, because the loop below uses the same index for the bar and
        // for the table.
        ASSERT_EQ(bar->GetMenuCount(), expected.titles.size());
        for (size_t m = 0; m < expected.titles.size(); ++m)
        {
            SCOPED_TRACE(expected.titles[m]);
            EXPECT_EQ(VhwxUtf8(bar->GetMenuLabelText(m)), expected.titles[m]);
            const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
            // Must hold before the walk: i advances once for every item, separators too, and would
            // run past the table if the menu were longer.
            ASSERT_EQ(items.size(), expected.menus[m].size());
            size_t i = 0;
            for (const wxMenuItem* item : items)
            {
                const Item& row = expected.menus[m][i++];
                SCOPED_TRACE(row.text);
                if (row.id == 0)
                {
                    EXPECT_TRUE(item->IsSeparator());
                    continue;
                }
                EXPECT_EQ(item->GetId(), row.id);
                // The label text comes without its shortcut, which is why the shortcut is compared
                // separately below.
                EXPECT_EQ(VhwxUtf8(item->GetItemLabelText()), row.text);
                // GetAccel returns a new object that the caller must delete, or null when the item
                // has no shortcut; null is compared as an empty string.
                const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
                // The raw form keeps the untranslated key names, so "Ctrl+0" matches whatever the
                // locale.
                EXPECT_EQ(accel ? VhwxUtf8(accel->ToRawString()) : std::string(), row.shortcut);
                // This edition has no window for the output-profile optimiser; the device-link
                // optimiser has one.
                if (row.id == 4200 || row.id == 4270)
                {
                    EXPECT_EQ(item->IsEnabled(), row.id == 4270);
                }
            }
        }
        frame->Destroy();
    }
}

TEST_F(VhwxPelto3DlgMenusTest, EachShortcutGivesOneCommandAndCtrl7None)
{
    struct Key
    {
        int modifiers;
        int key;
        // The command it gives; 0 for none.
        int command;
    };
    struct Row
    {
        const char* name;
        bool partner;
        std::vector<Key> keys;
    };
    // Ctrl+8 and Ctrl+B both give 10528, in the partner edition too, although its menu item shows
    // no shortcut. F1 and Ctrl+0 give nothing there, matching a menu bar without 5009 and 25007.
    const Row rows[] = {
        {"standard",
         false,
         {{wxMOD_NONE, WXK_F1, 5009},
          {wxMOD_CONTROL, '1', 10514},
          {wxMOD_CONTROL, '2', 10517},
          {wxMOD_CONTROL, '3', 10519},
          {wxMOD_CONTROL, '4', 10521},
          {wxMOD_CONTROL, '5', 10524},
          {wxMOD_CONTROL, '6', 10526},
          {wxMOD_CONTROL, '7', 0},
          {wxMOD_CONTROL, '0', 25007},
          {wxMOD_CONTROL, '8', 10528},
          {wxMOD_CONTROL, 'B', 10528}}},
        {"partner",
         true,
         {{wxMOD_NONE, WXK_F1, 0},
          {wxMOD_CONTROL, '1', 10517},
          {wxMOD_CONTROL, '2', 10521},
          {wxMOD_CONTROL, '3', 10519},
          {wxMOD_CONTROL, '4', 10514},
          {wxMOD_CONTROL, '5', 10524},
          {wxMOD_CONTROL, '6', 10526},
          {wxMOD_CONTROL, '7', 0},
          {wxMOD_CONTROL, '0', 0},
          {wxMOD_CONTROL, '8', 10528},
          {wxMOD_CONTROL, 'B', 10528}}},
    };
    // Help opens its page through the shell.
    Launches launches;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CountingPelto3Dlg* frame = MakeCounting(row.partner);
        frame->SetSize(wxSize(1000, 800));
        VhwxShowAndPaint(frame);
        // Simulated keys go to whatever window has the focus, so the test goes on only once the
        // frame is really on screen.
        ASSERT_TRUE(VhwxSettleUntil([&] { return frame->IsShownOnScreen(); }));
        wxUIActionSimulator keyboard;
        // Over the page, right of the task panel that stands over the frame's left.
        keyboard.MouseMove(frame->GetScreenRect().GetPosition() + wxPoint(700, 300));
        frame->Raise();
        frame->SetFocus();
        VhwxSettle();
        for (const Key& key : row.keys)
        {
            SCOPED_TRACE(key.command);
            SCOPED_TRACE(key.key);
            // Cleared before each key, so that the comparison below sees this key's commands
            // alone.
            frame->reached.clear();
            keyboard.Char(key.key, key.modifiers);
            if (key.command != 0)
            {
                EXPECT_TRUE(VhwxSettleUntil([&] { return !frame->reached.empty(); }));
            }
            // Gives a second command time to arrive after the first. For a key that should do
            // nothing this is the only wait.
            VhwxSettle();
            const std::vector<int> expected =
                key.command ? std::vector<int>{key.command} : std::vector<int>{};
            // Compares the whole list, so for Ctrl+1 in the standard edition {10514} passes, but
            // an empty list or {10514, 10514} does not.
            EXPECT_EQ(frame->reached, expected);
        }
        // The last key was Ctrl+B.
        EXPECT_EQ(frame->GetCurrentPage(), 17);
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; idle processing deletes it, before
        // the next row builds its own frame.
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgMenusTest,
       FolderCommandsOpenThePathsBesideTheProgramNothingWhenMissingAndSayWhenTheyCannot)
{
    // Every test process has its own folder beside the program.
    const std::string sub = "MenusTest-" + std::to_string(getpid());
    const fs::path folder = ProgramFolder() / sub;
    const VhString previousProgram = VhFileSpec::GetKindSubFolder(VhFolderKindProgram);
    const VhString previousCharts = VhFileSpec::GetKindSubFolder(VhFolderKindTestCharts);
    // Both folder kinds point to the same subfolder, so one path expression serves all three rows.
    // The previous values are put back at the end of the test.
    VhFileSpec::SetKindSubFolder(VhFolderKindProgram, sub.c_str());
    VhFileSpec::SetKindSubFolder(VhFolderKindTestCharts, sub.c_str());
    struct Row
    {
        int id;
        const char* name;
        bool isFolder;
    };
    const Row rows[] = {
        {25001, "EditTargets", true}, {25002, "Testcharts", true}, {5020, "readme.txt", false}};
    RecordingPelto3Dlg* frame = Make();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = folder / row.name;
        {
            // A dialog would fail the test: a missing one shows nothing.
            VhwxDialogScript script;
            Launches launches;
            // Marks the current end of the list, so only what is sent after this point is judged.
            const size_t mark = Sent().size();
            Menu(frame, row.id);
            EXPECT_TRUE(launches.vectors.empty());
            EXPECT_TRUE(SentSince(mark).empty());
            EXPECT_TRUE(frame->commands.empty()) << "the command goes nowhere else";
        }
        // Created only after the missing case has been tried. In the first row even the parent
        // folder was absent; in later rows only the entry itself was.
        fs::create_directories(folder);
        if (row.isFolder)
            fs::create_directories(path);
        else
            VhWriteTestFile(path, "read me\n");
        Launches launches;
        Menu(frame, row.id);
        ASSERT_EQ(launches.vectors.size(), 1u);
        ASSERT_EQ(launches.vectors[0].size(), 2u);
        EXPECT_EQ(launches.vectors[0][0], "xdg-open");
        EXPECT_TRUE(fs::path(launches.vectors[0][1]).is_absolute()) << launches.vectors[0][1];
        // Asks whether both paths lead to the same existing file or folder, so a different
        // spelling of the path still passes.
        EXPECT_TRUE(fs::equivalent(launches.vectors[0][1], path)) << launches.vectors[0][1];
        // An opener that finds no application for it: the user is told, with the path.
        VhwxDialogScript script;
        script.ThenReturn(wxID_OK);
        Launches refused(-3);
        Menu(frame, row.id);
        ASSERT_EQ(script.GetShown().size(), 1u);
        EXPECT_EQ(script.GetShown()[0].type, "message");
        const std::string told = VhwxUtf8(script.GetShown()[0].message);
        EXPECT_NE(told.find("no application"), std::string::npos) << told;
        EXPECT_NE(told.find(refused.opened.at(0)), std::string::npos) << told;
    }
    VhFileSpec::SetKindSubFolder(VhFolderKindProgram, previousProgram);
    VhFileSpec::SetKindSubFolder(VhFolderKindTestCharts, previousCharts);
    fs::remove_all(folder);
}

TEST_F(VhwxPelto3DlgMenusTest, TheUpdateCheckRunsWithTheProgramsVersionAutomaticallyOrByMenu)
{
    struct Row
    {
        const char* name;
        std::vector<LanguageEntry> texts;
        const char* version;
    };
    const Row rows[] = {
        {"without a version text: the build's, as the about text shows it", {}, "1.0"},
        {"with a version text", {{"AppVersion", "3.1.4"}}, "3.1.4"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts each row with a fresh language object, so that a text loaded for one row cannot
        // reach another. The first row depends on having no "AppVersion" entry.
        VhLanguage::DeleteInstance();
        VhLanguage::GetInstance()->SetLanguage(0);
        if (!row.texts.empty()) LoadLanguage(row.texts, "VersionStrings-UTF8.txt");
        RecordingPelto3Dlg* frame = Make();
        std::vector<VhUpdateCheckCall> calls;
        // The hook writes into the local list by reference, so the previous hook must be restored
        // before that list goes out of scope.
        const VhUpdateCheckHook previous =
            VhSetUpdateCheckHook([&](const VhUpdateCheckCall& call) { calls.push_back(call); });
        // The order matters: the automatic check becomes call 0 and the menu's check call 1, which
        // the loop below uses to tell them apart.
        frame->CheckForUpdate(false);
        Menu(frame, 25003);
        VhSetUpdateCheckHook(previous);
        ASSERT_EQ(calls.size(), 2u);
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_STREQ(calls[i].product.CStr(), "Pelto3");
            EXPECT_STREQ(calls[i].version.CStr(), row.version);
            EXPECT_STREQ(calls[i].build.CStr(), "19086");
            EXPECT_EQ(calls[i].manual, i == 1) << "the menu's check is the manual one";
            EXPECT_EQ(calls[i].parent, frame);
        }
        EXPECT_EQ(MissingText("AppVersion"), "?") << "the version is looked up without a record";
        EXPECT_TRUE(frame->commands.empty());
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgMenusTest, ThePartnerEditionChecksThroughItsFrameworkModule)
{
    // Registered under this name before the frame is made and removed at the end, so the module
    // does not stay behind for other tests in the process.
    VhModuleMgr::GetInstance()->Register(&CreateFramework, &DestroyFramework, "TULVFrameworkPlugin",
                                         "Generic Module");
    // The list is global and may hold entries from an earlier run in the same process.
    gFrameworkCommands.clear();
    RecordingPelto3Dlg* frame = Make(true);
    std::vector<VhUpdateCheckCall> calls;
    const VhUpdateCheckHook previous =
        VhSetUpdateCheckHook([&](const VhUpdateCheckCall& call) { calls.push_back(call); });
    frame->CheckForUpdate(false);
    // In this edition the automatic check reaches neither the hook nor the module.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(gFrameworkCommands.empty());
    Menu(frame, 25003);
    EXPECT_TRUE(calls.empty());
    VhSetUpdateCheckHook(previous);
    // Choosing the menu item runs the module exactly once, with "8" as first text and nothing as
    // second, while the hook stays unused.
    EXPECT_EQ(gFrameworkCommands, std::vector<std::string>{"8|"});
    VhModuleMgr::GetInstance()->Unregister("TULVFrameworkPlugin");
}
