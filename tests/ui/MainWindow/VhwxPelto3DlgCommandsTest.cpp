/*
 * Drives the main window with menu commands and control events and checks where each one ends: in
 * a page change, in a message to the engine, in the handler of a page, in a dialog or in a
 * launched help page. A test puts a frame on a page with MakeOn, notes the length of Sent(),
 * raises the event and compares SentSince with the expected messages. The frame's commands list
 * shows which page handler the event reached as well. Dialogs, file choices and launches are
 * answered or recorded by scoped objects, which must exist before the event is raised.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhOpenHelpTopic.h"
#include "VhSystem.h"
#include "VhwxBook.h"
#include "VhwxControlProxy.h"
#include "VhwxUtils.h"

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>

#include <iterator>
#include <set>

namespace
{
using Reached = std::vector<std::pair<std::string, int>>;

class VhwxPelto3DlgCommandsTest : public VhwxPelto3DlgTest
{
protected:
    // The window with every task model bound, on the page given.
    RecordingPelto3Dlg* MakeOn(int page, bool partner = false)
    {
        RecordingPelto3Dlg* frame = Make(partner);
        // Pages 1, 4, 6 and 10 are the first pages of the four tasks, and showing each of them
        // once is what binds its model.
        for (const int entry : {1, 4, 6, 10})
            frame->ShowPage(entry);
        frame->ShowPage(page);
        EXPECT_EQ(frame->GetCurrentPage(), page);
        // Cleared last, so that a test can compare the list with exactly what its own events
        // caused.
        frame->commands.clear();
        return frame;
    }

    // A menu command as the toolkit sends it to the frame.
    static void Menu(wxWindow* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        // The event is handled before this call returns, so a test can read the results at once.
        frame->GetEventHandler()->ProcessEvent(event);
    }

    // A control's event as the toolkit raises it on the control.
    static void Raise(wxWindow* frame, int id, wxEventType type)
    {
        wxWindow* control = frame->FindWindow(id);
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_NE(control, nullptr) << id;
        wxCommandEvent event(type, id);
        event.SetEventObject(control);
        // The event starts at the control's own handler and goes up through its parents to the
        // frame, so handlers on the way see it as well.
        control->GetEventHandler()->ProcessEvent(event);
    }

    // Looks inside the given book page only. The result is null when the id is absent there or
    // belongs to something other than a notebook.
    static wxNotebook* SubPages(VhwxPelto3Dlg* frame, int page, int id)
    {
        return dynamic_cast<wxNotebook*>(
            frame->GetPageBook()->GetPage(size_t(page))->FindWindow(id));
    }

    // File dialogs answer with the path given.
    class FileChoice
    {
    public:
        explicit FileChoice(const char* path)
        {
            // The lambda keeps the pointer and not a copy of the text, so the path must outlive
            // this object, as a string literal does.
            m_Previous = VhSetFileDialogReader(
                [path](wxFileDialog&)
                {
                    VhFileDialogChoice choice;
                    choice.paths.Add(wxString::FromUTF8(path));
                    return choice;
                });
        }
        // The reader found at construction comes back here, so nested objects have to end in the
        // reverse order of their creation.
        ~FileChoice() { VhSetFileDialogReader(m_Previous); }
        // A copy would put the earlier reader back a second time, possibly while another one is in
        // use.
        FileChoice(const FileChoice&) = delete;
        FileChoice& operator=(const FileChoice&) = delete;

    private:
        VhFileDialogReader m_Previous;
    };
};

// Fits a language table in which each topic's text is the topic's own name: TaskHelp ends in
// TaskHelp.html.
std::string HelpAddress(const char* topic)
{
    return std::string("https://help.example/") + topic + ".html";
}
} // namespace

TEST_F(VhwxPelto3DlgCommandsTest, TaskButtonsShowTheirFirstPageAndEndThere)
{
    const std::pair<int, int> rows[] = {{10514, 6}, {10517, 1}, {10519, 4}, {10521, 10}};
    for (const auto& [id, page] : rows)
    {
        SCOPED_TRACE(id);
        RecordingPelto3Dlg* frame = MakeOn(0);
        // The record of sent messages keeps growing, so the mark taken after the frame is set up
        // separates the command's messages from those of the set-up.
        const size_t mark = Sent().size();
        Menu(frame, id);
        EXPECT_EQ(frame->GetCurrentPage(), page);
        // The page change may send messages of its own; what must not appear among them is the
        // button's own id.
        for (const std::string& sent : SentSince(mark))
            EXPECT_EQ(sent.find(std::to_string(id) + " to"), std::string::npos) << sent;
        EXPECT_TRUE(frame->commands.empty());
        frame->Destroy();
    }
}

TEST_F(VhwxPelto3DlgCommandsTest, ColourMatchChangesThePageAndStillReachesThePageItLeft)
{
    RecordingPelto3Dlg* frame = MakeOn(3);
    const size_t mark = Sent().size();
    Menu(frame, 10524);
    EXPECT_EQ(frame->GetCurrentPage(), 16);
    const std::vector<std::string> sent = SentSince(mark);
    // Searched for instead of compared with the whole list, because the page change can add
    // messages around it.
    EXPECT_NE(std::find(sent.begin(), sent.end(), Describe(12310, kColorMatchModel, 0, 0, "")),
              sent.end());
    // The handler reached belongs to page 3, where the command was given, although the frame ends
    // on page 16.
    EXPECT_EQ(frame->commands, (Reached{{"device link", 10524}}));
}

TEST_F(VhwxPelto3DlgCommandsTest, ACommandWithoutFrameActionGoesToTheEngineOnlyFromTheHomePage)
{
    RecordingPelto3Dlg* home = MakeOn(0);
    size_t mark = Sent().size();
    Menu(home, 4200);
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(4200, 0, 0, 0, "")});
    EXPECT_TRUE(home->commands.empty());

    RecordingPelto3Dlg* printer = MakeOn(7);
    mark = Sent().size();
    Menu(printer, 4200);
    EXPECT_TRUE(SentSince(mark).empty());
    EXPECT_EQ(printer->commands, (Reached{{"printer", 4200}}));
    Menu(printer, 4270);
    // The mark is still the one from before 4200. That command sent nothing from this page, so
    // 4270 is the only entry.
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(4270, 0, 0, 0, "")});
    EXPECT_EQ(printer->commands, (Reached{{"printer", 4200}, {"printer", 4270}}));

    // The optimiser and the globals open once from pages without a task too.
    for (const int page : {0, 16, 17, 18})
        for (const int id : {4270, 4650})
        {
            SCOPED_TRACE(std::to_string(page) + " " + std::to_string(id));
            RecordingPelto3Dlg* other = MakeOn(page);
            mark = Sent().size();
            Menu(other, id);
            // Exactly one message, on the home page too, where the frame's own action and the
            // passing on of commands to the engine could otherwise add up to two.
            EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(id, 0, 0, 0, "")});
        }
}

TEST_F(VhwxPelto3DlgCommandsTest, BackStepsThroughTheSubPagesBeforeTheHistory)
{
    struct Row
    {
        int page;
        int container;
    };
    for (const Row row : {Row{2, 10391}, Row{7, 10282}})
    {
        SCOPED_TRACE(row.page);
        RecordingPelto3Dlg* frame = MakeOn(row.page);
        wxNotebook* subPages = SubPages(frame, row.page, row.container);
        ASSERT_NE(subPages, nullptr);
        const int last = int(subPages->GetPageCount()) - 1;
        ASSERT_GE(last, 1);
        subPages->SetSelection(size_t(last));
        // Copied before the first step, since the last Back shortens the frame's own history.
        const std::vector<int> history = frame->GetPageHistory();
        // With three sub-pages, last is 2: two steps select 1 and then 0 while the page stays, and
        // only the Back after them leaves the page.
        for (int expected = last - 1; expected >= 0; --expected)
        {
            Raise(frame, 10206, wxEVT_BUTTON);
            EXPECT_EQ(frame->GetCurrentPage(), row.page);
            EXPECT_EQ(subPages->GetSelection(), expected);
        }
        Raise(frame, 10206, wxEVT_BUTTON);
        EXPECT_EQ(frame->GetCurrentPage(), history.back());
        EXPECT_EQ(frame->GetPageHistory(), std::vector<int>(history.begin(), history.end() - 1))
            << "the page left is not recorded";
        EXPECT_TRUE(frame->commands.empty());
        // The frame now stands on the page Back returned to. Leaving it for page 3 appends it, so
        // the history ends in the same page as before.
        frame->ShowPage(3);
        EXPECT_EQ(frame->GetPageHistory().back(), history.back())
            << "page changes after Back are recorded again";
    }

    RecordingPelto3Dlg* frame = MakeOn(2);
    // With the notebook gone the sub-page position cannot be read. The frame must then stay on
    // page 2 and not fall back on the history.
    SubPages(frame, 2, 10391)->Destroy();
    Raise(frame, 10206, wxEVT_BUTTON);
    EXPECT_EQ(frame->GetCurrentPage(), 2) << "without its sub-page container Back does nothing";
}

TEST_F(VhwxPelto3DlgCommandsTest, HelpOpensTheTopicOfThePageAndSubPage)
{
    struct Row
    {
        int page;
        // -1 marks a page without sub-pages, for which no tab is selected.
        int subPage;
        const char* topic;
    };
    const Row rows[] = {
        {0, -1, "TaskHelp"},
        {1, -1, "DLProfileHelp"},
        {2, 0, "DLModeRenderingHelp"},
        {2, 1, "DLModeExceptionsHelp"},
        {2, 2, "DLModeBlackGenerationHelp"},
        {3, -1, "DLSaveHelp"},
        {4, -1, "ELProfileHelp"},
        {5, -1, "ELSaveHelp"},
        {6, -1, "ICCPrinterHelp"},
        {7, 0, "ICCModeGeneralHelp"},
        {7, 1, "ICCModeBlackGenerationHelp"},
        {8, -1, "ICCModeHelp"},
        {9, -1, "ICCSaveHelp"},
        {10, -1, "PVProfileHelp"},
        {11, -1, "PVModeHelp"},
        {12, -1, "PVSaveHelp"},
        {13, -1, "GeneralHelp"},
        {14, -1, "GeneralHelp"},
        {15, -1, "GeneralHelp"},
        {16, -1, "ColorMatchHelp"},
        {17, -1, "BatchDialogHelp"},
        {18, -1, "ProfileMgrDialogHelp"},
    };
    // Each topic's text names its page; a topic without one opens nothing.
    std::vector<LanguageEntry> pages;
    // Giving each topic its own name as text makes the launched address show which topic was
    // looked up.
    for (const Row& row : rows)
        pages.push_back({row.topic, row.topic});
    pages.push_back({"WhatsNewHelp", "WhatsNewHelp"});
    pages.push_back({"HelpQuickStartLink", "HelpQuickStartLink"});
    LoadLanguage(pages, "HelpPages-UTF8.txt");
    RecordingPelto3Dlg* frame = MakeOn(0);
    {
        Launches launches;
        frame->ShowHelp("NoSuchHelp");
        EXPECT_TRUE(launches.opened.empty());
    }
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.topic);
        frame->ShowPage(row.page);
        if (row.subPage >= 0)
            SubPages(frame, row.page, row.page == 2 ? 10391 : 10282)
                ->SetSelection(size_t(row.subPage));
        // Selecting a tab raises notebook events, so the list is cleared after the selection and
        // just before the command.
        frame->commands.clear();
        Launches launches;
        const size_t mark = Sent().size();
        Menu(frame, 5009);
        EXPECT_EQ(launches.opened, std::vector<std::string>{HelpAddress(row.topic)});
        const std::vector<std::string> sent = SentSince(mark);
        // The home page opens the help and still passes the command to the engine; from the other
        // pages the engine hears nothing.
        if (row.page == 0)
            EXPECT_EQ(sent, std::vector<std::string>{Describe(5009, 0, 0, 0, "")});
        else
            EXPECT_TRUE(sent.empty());
        if (row.page == 18 || row.page == 0)
            EXPECT_TRUE(frame->commands.empty()) << "the profile manager never gets the help";
        else
            EXPECT_EQ(frame->commands.size(), 1u);
    }

    const std::pair<int, const char*> topics[] = {{5015, "WhatsNewHelp"},
                                                  {25005, "HelpQuickStartLink"}};
    for (const auto& [id, topic] : topics)
    {
        Launches launches;
        Menu(frame, id);
        EXPECT_EQ(launches.opened, std::vector<std::string>{HelpAddress(topic)});
    }
}

namespace
{
// The file a "file://" address names, its %XX escapes decoded.
std::filesystem::path HelpPagePath(const std::string& address)
{
    const std::string scheme = "file://";
    // An address with another scheme gives an empty path, which then fails the caller's check of
    // the parent folder.
    if (address.compare(0, scheme.size(), scheme) != 0) return {};
    std::string path;
    for (size_t i = scheme.size(); i < address.size(); ++i)
    {
        // Two characters must follow the percent sign: in "a%20b" the 20 is read as hexadecimal,
        // giving 32, a space. A sign with fewer behind it is copied as it stands.
        if (address[i] == '%' && i + 2 < address.size())
        {
            path += char(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            // Steps over the two digits; the loop's own increment steps over the percent sign.
            i += 2;
        }
        else
            path += address[i];
    }
    return path;
}
} // namespace

// A new user's help: with the program's string file beside it as the only language table, every
// topic the main window and its dialogs send names a page of the help folder beside the program,
// F1, Quick Start and What's New hand that page's file address to the shell, and each page reads
// as a titled HTML page whose links lead to pages that are there.
TEST_F(VhwxPelto3DlgCommandsTest, EveryHelpTopicOpensAPageShippedBesideTheProgram)
{
    namespace fs = std::filesystem;
    // The link names the running program's file, so the help folder is found whatever the working
    // directory is.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    // Starting from a new instance drops the entries loaded before, so the topics' texts come from
    // the program's string file.
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB((program / "Pelto3Strings-UTF8.txt").c_str(), false);
    struct HelpRow
    {
        int page;
        int subPage;
        int command;
    };
    // Pages 14 and 15 are left out because they share the topic of page 13, and a repeated address
    // would upset the count of distinct pages after the loop.
    const HelpRow rows[] = {
        {0, -1, 5009},  {1, -1, 5009}, {2, 0, 5009},   {2, 1, 5009},     {2, 2, 5009},
        {3, -1, 5009},  {4, -1, 5009}, {5, -1, 5009},  {6, -1, 5009},    {7, 0, 5009},
        {7, 1, 5009},   {8, -1, 5009}, {9, -1, 5009},  {10, -1, 5009},   {11, -1, 5009},
        {12, -1, 5009}, {13, -1, 5009}, {16, -1, 5009}, {17, -1, 5009},  {18, -1, 5009},
        {0, -1, 5015},  {0, -1, 25005},
    };
    const auto expectPage = [&](const std::string& address)
    {
        const fs::path page = HelpPagePath(address);
        EXPECT_EQ(page.parent_path(), program / "Help") << address;
        EXPECT_EQ(page.extension(), ".html") << address;
        std::ifstream file(page);
        // Leaves only the lambda when the page cannot be opened; the loop goes on with the next
        // topic.
        ASSERT_TRUE(file) << address;
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        const size_t title = text.find("<title>");
        EXPECT_NE(title, std::string::npos);
        // The opening tag is 7 characters long, so a closing tag at title + 7 means that nothing
        // stands between them.
        EXPECT_NE(text.find("</title>"), title + 7) << "an empty title";
        EXPECT_NE(text.find("<h1>"), std::string::npos);
        EXPECT_NE(text.find("</html>"), std::string::npos);
        for (size_t at = text.find("href=\""); at != std::string::npos;
             at = text.find("href=\"", at + 1))
        {
            // The attribute's opening is 6 characters long: for a match at 10 the target starts at
            // 16, and a closing quote at 30 gives 30 - 16 = 14 characters.
            const std::string target = text.substr(at + 6, text.find('"', at + 6) - at - 6);
            // The whole target is taken as a file name relative to the page's folder, so a link
            // with an anchor or to a web address would count as missing.
            EXPECT_TRUE(fs::exists(page.parent_path() / target)) << address << " -> " << target;
        }
    };
    RecordingPelto3Dlg* frame = MakeOn(0);
    std::set<std::string> opened;
    for (const HelpRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.page) + "/" + std::to_string(row.subPage) + " " +
                     std::to_string(row.command));
        frame->ShowPage(row.page);
        if (row.subPage >= 0)
            SubPages(frame, row.page, row.page == 2 ? 10391 : 10282)
                ->SetSelection(size_t(row.subPage));
        Launches launches;
        Menu(frame, row.command);
        ASSERT_EQ(launches.vectors.size(), 1u);
        // The address must arrive as one argument of its own beside the program's name. Both size
        // checks are fatal because the lines below index into the vectors.
        ASSERT_EQ(launches.vectors[0].size(), 2u);
        EXPECT_EQ(launches.vectors[0][0], "xdg-open");
        expectPage(launches.vectors[0][1]);
        opened.insert(launches.vectors[0][1]);
    }
    // The set drops repeated addresses, so the 22 rows must have led to 22 different ones.
    EXPECT_EQ(opened.size(), std::size(rows)) << "each topic has a page of its own";
    for (const char* topic : {"PreferencesHelp", "dCEDialogHelp", "DLModeHelp", "GeneralHelp"})
    {
        SCOPED_TRACE(topic);
        // These topics are resolved by the address lookup alone, with no command and no launch.
        expectPage(VhHelpTopicAddress(topic).CStr());
    }
}

TEST_F(VhwxPelto3DlgCommandsTest, ConfigurationCommandsGoToTheModelOfThePageGroup)
{
    struct Row
    {
        int page;
        int id;
        // An empty text means that the command must send nothing at all.
        std::string sent;
    };
    // The page decides the model: 6, 7 and 9 use the printer's, 1 to 3 the device link's and 10 to
    // 12 the ink save one. Command 5051 carries 5 and 5052 carries 4, but the message is 4142 for
    // the printer and 4249 for the other two. The home page has no model.
    const Row rows[] = {
        {6, 5051, Describe(4142, kPrinterModel, -1, 5, "")},
        {7, 5052, Describe(4142, kPrinterModel, -1, 4, "")},
        {9, 25004, Describe(2010, kPrinterModel, 0, 0, "")},
        {1, 5051, Describe(4249, kDeviceLinkModel, -1, 5, "")},
        {3, 5052, Describe(4249, kDeviceLinkModel, -1, 4, "")},
        {2, 25004, Describe(2010, kDeviceLinkModel, 0, 0, "")},
        {10, 5051, Describe(4249, kInkSaveModel, -1, 5, "")},
        {12, 5052, Describe(4249, kInkSaveModel, -1, 4, "")},
        {11, 25004, Describe(2010, kInkSaveModel, 0, 0, "")},
        {0, 5051, ""},
        {0, 5052, ""},
        {0, 25004, ""},
    };
    RecordingPelto3Dlg* frame = MakeOn(0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.page) + " " + std::to_string(row.id));
        frame->ShowPage(row.page);
        // Taken after ShowPage, so that messages caused by the page change are not counted with
        // the command's.
        const size_t mark = Sent().size();
        Menu(frame, row.id);
        EXPECT_EQ(SentSince(mark), row.sent.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{row.sent});
    }
}

TEST_F(VhwxPelto3DlgCommandsTest, ASeparatorChosenEndsOnTheItemBelowWithoutASecondEvent)
{
    RecordingPelto3Dlg* frame = MakeOn(7);
    auto* choice = dynamic_cast<wxChoice*>(frame->FindWindow(10278));
    ASSERT_NE(choice, nullptr);
    choice->Clear();
    for (const char* item : {"Standard", "-----------------", "Mine"})
        choice->Append(item);
    std::vector<int> seen;
    // Notes the selection at the moment the handler runs. A single entry of 2 proves both that the
    // move off the separator came first and that it raised no further event.
    frame->onCommand = [&](wxCommandEvent&) { seen.push_back(choice->GetSelection()); };
    choice->SetSelection(1);
    // SetSelection changes the control silently, so the event a user's choice would cause has to
    // be raised separately.
    Raise(frame, 10278, wxEVT_CHOICE);
    EXPECT_EQ(choice->GetSelection(), 2);
    EXPECT_EQ(seen, std::vector<int>{2}) << "the task handler reads the item below, once";
    choice->SetSelection(0);
    Raise(frame, 10278, wxEVT_CHOICE);
    EXPECT_EQ(choice->GetSelection(), 0);
}

// A choice that reaches a separator line from below, as a wheel over the closed list does, goes
// on upwards past it; from above, or from an item the list was given, downwards; at an end of
// the list the other way.
TEST_F(VhwxPelto3DlgCommandsTest, ASeparatorReachedFromBelowEndsOnTheItemAbove)
{
    RecordingPelto3Dlg* frame = MakeOn(7);
    auto* choice = dynamic_cast<wxChoice*>(frame->FindWindow(10278));
    ASSERT_NE(choice, nullptr);
    choice->Clear();
    for (const char* item : {"--[GRAY]---------------", "Gray.icc", "--[RGB]----------------",
                             "a98.icc", "sRGB.icc", "--[CMYK]---------------"})
        choice->Append(item);
    struct SeparatorStepRow
    {
        const char* name;
        int from;
        int chosen;
        int landed;
    };
    // Items 0, 2 and 5 are separators. Item 2 reached from 3 leads on to 1, and from 1 on to 3.
    // Above item 0 there is nothing, so the selection turns back to 1; below item 5 there is
    // nothing either, so it turns back to 4.
    const SeparatorStepRow rows[] = {
        {"up from below", 3, 2, 1},
        {"down from above", 1, 2, 3},
        {"up at the top", 1, 0, 1},
        {"down at the end", 4, 5, 4},
        {"a plain item", 4, 3, 3},
    };
    for (const SeparatorStepRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        choice->SetSelection(row.from);
        // The direction of a move shows only against the item chosen before, so the starting item
        // gets an event of its own first.
        Raise(frame, 10278, wxEVT_CHOICE);
        choice->SetSelection(row.chosen);
        Raise(frame, 10278, wxEVT_CHOICE);
        EXPECT_EQ(choice->GetSelection(), row.landed);
    }
}

TEST_F(VhwxPelto3DlgCommandsTest, TheSearchFieldReachesTheProfileManagerTwiceAndStartsTheTimer)
{
    RecordingPelto3Dlg* frame = MakeOn(18);
    // The resizes of the start ran it.
    const_cast<wxTimer&>(frame->GetFrameTimer()).Stop();
    Menu(frame, 10034);
    EXPECT_EQ(frame->commands, (Reached{{"page 18", 10034}, {"page 18", 10034}}));
    // The timer was stopped before the command, so only the command can have started it.
    EXPECT_TRUE(frame->GetFrameTimer().IsRunning());
    EXPECT_TRUE(frame->GetFrameTimer().IsOneShot());
    EXPECT_EQ(frame->GetFrameTimer().GetInterval(), 1000);
}

TEST_F(VhwxPelto3DlgCommandsTest, FileDialogsSendThePathChosenAndNothingWhenCancelled)
{
    struct Row
    {
        const char* name;
        int id;
        const char* title;
        const char* wildcard;
        long style;
        int page;
    };
    // Each goes to the engine once, on a task page as on the home page.
    const Row rows[] = {
        {"support data", 34, "Save support data", "Text files (*.txt)|*.txt", wxFD_SAVE, 6},
        {"decrypt", 12400, "Select a file", "*.icc", wxFD_OPEN, 6},
        {"decrypt on the home page", 12400, "Select a file", "*.icc", wxFD_OPEN, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingPelto3Dlg* frame = MakeOn(row.page);
        FileChoice file("/data/chosen file.txt");
        VhwxDialogScript script;
        // The first dialog is accepted and the second cancelled. The two commands below therefore
        // show two dialogs but send one message.
        script.ThenReturn(wxID_OK);
        script.ThenReturn(wxID_CANCEL);
        frame->commands.clear();
        const size_t mark = Sent().size();
        Menu(frame, row.id);
        Menu(frame, row.id);
        // Command 34 is addressed to the frame's partner, 12400 to target 0.
        const int32_t target = row.id == 34 ? frame->GetPartner() : 0;
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{
                                       Describe(row.id, target, 0, 0, "/data/chosen file.txt")});
        ASSERT_EQ(script.GetShown().size(), 2u);
        EXPECT_EQ(script.GetShown()[0].type, "file");
        // For a file dialog the script keeps the title as its message and the wildcard as its
        // caption.
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), row.title);
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].caption), row.wildcard);
        // The mask leaves other style bits out of the comparison. As it includes the overwrite
        // flag, the row with wxFD_SAVE alone also states that no overwrite prompt is set.
        EXPECT_EQ(script.GetShown()[0].style & (wxFD_SAVE | wxFD_OPEN | wxFD_OVERWRITE_PROMPT),
                  row.style);
        EXPECT_TRUE(frame->commands.empty());
    }
}

TEST_F(VhwxPelto3DlgCommandsTest, PreferencesOpenModallyAndTheEventGoesOn)
{
    RecordingPelto3Dlg* frame = MakeOn(6);
    for (const int id : {5022, 25008})
    {
        SCOPED_TRACE(id);
        VhwxDialogScript script;
        script.ThenReturn(wxID_OK);
        frame->commands.clear();
        Menu(frame, id);
        ASSERT_EQ(script.GetShown().size(), 1u);
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].caption), "Preferences");
        // Unlike the file dialogs' commands, this one still reaches the handler of the page after
        // the dialog has closed.
        EXPECT_EQ(frame->commands, (Reached{{"printer", id}}));
    }
}

// The standard edition's About asks the engine for its splash, which shows the about text with
// the version and the build; the command goes nowhere else.
TEST_F(VhwxPelto3DlgCommandsTest, AboutAsksTheEngineForTheSplash)
{
    for (const int page : {0, 6})
    {
        SCOPED_TRACE(page);
        RecordingPelto3Dlg* frame = MakeOn(page);
        const size_t mark = Sent().size();
        Menu(frame, 5014);
        // The engine receives VhShowSplash in place of 5014, also on the home page, where a
        // command without a frame action would be passed on under its own id.
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(VhShowSplash, 0, 0, 0, "")});
        EXPECT_TRUE(frame->commands.empty());
        frame->Destroy();
    }
}

TEST_F(VhwxPelto3DlgCommandsTest, APartnerModuleFailureIsShownAndTheProgramGoesOn)
{
    RecordingPelto3Dlg* frame = MakeOn(6, true);
    for (const int id : {34, 5014, 25003})
    {
        SCOPED_TRACE(id);
        VhwxDialogScript script;
        script.ThenReturn(wxID_OK);
        const size_t mark = Sent().size();
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        // This variant catches an exception from a handler and gives it to the application's
        // exception handling, as happens for events from the toolkit. Plain ProcessEvent, which
        // Menu uses, would let it out into the test.
        frame->GetEventHandler()->SafelyProcessEvent(event);
        ASSERT_EQ(script.GetShown().size(), 1u) << "the module is not registered";
        EXPECT_EQ(script.GetShown()[0].type, "message");
        EXPECT_NE(VhwxUtf8(script.GetShown()[0].message).find("TULVFrameworkPlugin"),
                  std::string::npos);
        // The failure comes before anything is sent, so the engine hears nothing of the command.
        EXPECT_TRUE(SentSince(mark).empty());
    }
    EXPECT_EQ(frame->GetCurrentPage(), 6);
}

TEST_F(VhwxPelto3DlgCommandsTest, TheBroadcastDepthCountsTheEnginesDeliveriesNestedOnesToo)
{
    RecordingPelto3Dlg* frame = MakeOn(6);
    frame->onDelivery = [&](const VhCommMessage& message)
    {
        // Sending only on 4501 ends the exchange: the engine answers 4502 with 4503, and a reply
        // to that as well would go round without end.
        if (message.GetCommand() == 4501) frame->SendToApp(VhCommMessage(4502, kPrinterModel, 0));
    };
    m_Engine->Answer(4502, 4503, kPrinterModel, 0);
    EXPECT_EQ(VhCommObject::GetBroadcastDepth(), 0);
    m_Engine->CallUI(4501, kPrinterModel, 0, "", 0);
    EXPECT_EQ(VhCommObject::GetBroadcastDepth(), 0);
    ASSERT_GE(frame->depths.size(), 2u);
    // 4501 is delivered at depth 1 and 4503, which arrives while 4501 is still being handled, at
    // depth 2. Only the last two entries are compared, because deliveries from the set-up can
    // stand before them.
    EXPECT_EQ(std::vector<int32_t>(frame->depths.end() - 2, frame->depths.end()),
              (std::vector<int32_t>{1, 2}));
    const std::vector<VhStubMessage> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().command, 4502);
    EXPECT_EQ(sent.back().depth, 1) << "sent while the engine's delivery ran";
}

TEST_F(VhwxPelto3DlgCommandsTest, ScreenshotsOfTheDeviceLinkAndPrinterModePages)
{
    RecordingPelto3Dlg* frame = MakeOn(2);
    Screenshot(frame, "Pelto3-page2.png");
    frame->ShowPage(7);
    Screenshot(frame, "Pelto3-page7.png");
}
