/*
 * Drives the profile manager object between a real page and a stub engine. Build lays out the page
 * and binds the object to it; then FromEngine plays the model, Command and ListEvent play the
 * user, and Sent lists what the object sent. Work that the object puts off is released by calling
 * OnIdle or OnTimer by hand, so a test can check the state before and after that step. Menus and
 * dialogs are answered by scripts. The stub collects messages until it is reset, so tests reset it
 * just before the step they check.
 */
#include "VhwxProfileMgrObj.h"

#include "ProfileColorantsTabLayout.h"
#include "ProfileListPanelLayout.h"
#include "ProfileMgrPageLayout.h"
#include "ProfileWorkflowTabLayout.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhTestDisplay.h"
#include "Vhwx3DColorPane.h"
#include "VhwxApp.h"
#include "VhwxColorPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxPopupMenu.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ProfileMgrTexts = std::vector<std::pair<const char*, const char*>>;

// The target that Build gives the object as its partner. Sent prints messages to it without a
// prefix, so a "to" in an expected line means another target.
const int32_t kProfileMgrTestModel = 905;
// The two tags tell the colorant tables apart in value2. They are the letters clrt and clot as
// big-endian numbers, so they show up in sent messages as 1668051572 and 1668050804.
const int32_t kProfileMgrClrt = 0x636C7274;
const int32_t kProfileMgrClot = 0x636C6F74;

// Asks for a refresh while a message is being delivered to it.
class RefreshingEndpoint : public VhCommObject
{
public:
    // Keeps a plain pointer, so the manager has to outlive the endpoint. The test declares the
    // manager first, and locals are destroyed in reverse order.
    explicit RefreshingEndpoint(VhwxProfileMgrObj* manager) : m_Manager(manager) {}
    int32_t HandleMessage(const VhCommMessage&) override
    {
        // Runs inside the delivery of the engine's message, which is the one situation where the
        // refresh must send nothing.
        m_Manager->RefreshProfiles();
        return 0;
    }

private:
    VhwxProfileMgrObj* m_Manager;
};

// A pop-up menu as the chooser saw it: its entries' ids in order, "-" for a separator, with
// their labels; and where it popped up.
struct ProfileMgrShownMenu
{
    std::vector<std::string> entries;
    wxPoint position;
};

// The page built from its layouts in a frame, the object bound to it beside the stub engine,
// and pop-up menus answered by a script.
class VhwxProfileMgrObjTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application object is created through the callback handed to the toolkit helper. It
        // has to be a VhwxApp here, because TearDown and some tests reach the database and the
        // message queue through VhwxApp::GetInstance.
        VhwxStartToolkit([] { return new VhwxApp; });
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Engine = &VhBoundStubEngine();
        // The engine is one object shared by the tests, so messages and prepared answers of an
        // earlier test have to go before anything is bound.
        m_Engine->Reset();
        // The chooser stands in for the real pop-up, which would wait for a user. It captures the
        // fixture, so it must not stay installed after the test; the one it replaces is kept for
        // TearDown.
        m_Previous = VhSetPopupMenuChooser(
            [this](wxWindow&, wxMenu& menu, const wxPoint& position)
            {
                ProfileMgrShownMenu shown;
                shown.position = position;
                for (const wxMenuItem* item : menu.GetMenuItems())
                    shown.entries.push_back(item->IsSeparator()
                                                ? std::string("-")
                                                : std::to_string(item->GetId()) + " " +
                                                      VhwxUtf8(item->GetItemLabelText()));
                // The menu is recorded before a pick is looked up, so a menu that gets dismissed
                // is still there to be checked.
                m_Menus.push_back(shown);
                // No pick left means the user closed the menu without choosing. Otherwise picks
                // are used up in order, one per menu.
                if (m_Picks.empty()) return int(wxID_NONE);
                const int pick = m_Picks.front();
                m_Picks.erase(m_Picks.begin());
                return pick;
            });
    }

    void TearDown() override
    {
        // The order matters. The chooser goes first because it refers to this fixture, then the
        // manager, because it works on windows of the frame, and then the frame itself. Destroy
        // only marks a top-level window for deletion, and the idle call is what deletes it before
        // the next test starts.
        VhSetPopupMenuChooser(m_Previous);
        m_Manager.reset();
        if (m_Frame) m_Frame->Destroy();
        wxTheApp->ProcessIdle();
        // The edition flag lives in the application's database and outlasts the fixture. The
        // context menu test may leave it set, and a later test would then see a shorter menu.
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", false);
    }

    // Builds and binds the page; the stub's messages from the binding are kept apart.
    void Build()
    {
        m_Frame =
            new wxFrame(nullptr, wxID_ANY, "Profile manager", wxDefaultPosition, wxSize(1200, 800));
        m_Page = new wxPanel(m_Frame);
        ProfileMgrPageLayout(m_Page, false, true);
        // The page takes the frame's size, so the splitter has room for the stored sash.
        m_Frame->SendSizeEvent();
        m_Page->Layout();
        m_Manager = std::make_unique<VhwxProfileMgrObj>();
        // The partner is set before Bind, so the object already knows its model when the binding
        // starts to send messages.
        m_Manager->SetPartner(kProfileMgrTestModel);
        m_Manager->Bind(m_Page);
        // Copied right away, because the tests reset the stub later and the messages of the
        // binding would be gone.
        m_BindMessages = Sent();
        m_List = dynamic_cast<wxListCtrl*>(m_Page->FindWindow(10036));
        // ASSERT_NE returns from the function it stands in, so Build has to return void.
        ASSERT_NE(m_List, nullptr);
    }

    // The engine's messages apart from the preference exchanges, as "command value1 value2
    // 'text'" (target the model unless it is another, then "to target" first).
    std::vector<std::string> Sent()
    {
        // Reading does not clear the stub, so two calls in a row give the same list and messages
        // add up until Reset. A notice for row 4 to the model reads "5303 4 0 ''", and the same
        // command to everybody would start with "to 0 ".
        std::vector<std::string> sent;
        for (const VhStubMessage& message : m_Engine->Received())
        {
            // Preference reads and writes are dropped, because they accompany the binding and the
            // quitting and would drown the commands that a test is about. A test about preferences
            // reads the stub's messages directly.
            if (message.command == VhPrefsValue) continue;
            std::string line;
            if (message.target != kProfileMgrTestModel)
                line = "to " + std::to_string(message.target) + " ";
            line += std::to_string(message.command) + " " + std::to_string(message.value1) + " " +
                    std::to_string(message.value2) + " '" + message.text + "'";
            sent.push_back(line);
        }
        return sent;
    }

    // Mind the order of the arguments: value2 comes last, after the text, since most messages
    // leave it at 0. The target is the model's id, the same one that was set as the object's
    // partner.
    void FromEngine(int32_t command, int32_t value1, const char* text = "", int32_t value2 = 0)
    {
        m_Engine->CallUI(command, kProfileMgrTestModel, value1, text, value2);
    }

    // The stub's list of n rows "Profile<i>.icc".
    void FillList(int rows)
    {
        // A row number of -1 empties the list first, so the helper can be called on a list that
        // already has rows. The tabs part the four columns.
        FromEngine(VhProfileMgrAddProfile, -1);
        for (int i = 0; i < rows; ++i)
            FromEngine(VhProfileMgrAddProfile, i,
                       ("Profile" + std::to_string(i) + ".icc\tprtr\tCMYK\tLab").c_str());
    }

    // Leaves exactly the given rows selected; an empty vector clears the selection. The focus is
    // not touched. Tests that need the manager to take note of the change send a list event or a
    // right click afterwards.
    void SelectRows(const std::vector<long>& rows)
    {
        for (long row = 0; row < m_List->GetItemCount(); ++row)
            m_List->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (const long row : rows)
            m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // Calls the handler directly with a bare event that has an id and a type but no source window.
    // What the handler needs beyond that it has to read from the page, so a test sets the
    // control's value before it calls this.
    void Command(int id, wxEventType type = wxEVT_BUTTON)
    {
        wxCommandEvent event(type, id);
        m_Manager->OnCommand(event);
    }

    // The row and the position are written into the event's fields, as the list control would do
    // for a real click. The position matters for a right click, because the menu pops up there.
    void ListEvent(wxEventType type, long row, const wxPoint& point = wxPoint(5, 5))
    {
        wxListEvent event(type, 10036);
        event.m_itemIndex = row;
        event.m_pointDrag = point;
        m_Manager->OnListEvent(event);
    }

    // Reads through the same proxy for labels, fields and buttons, so one helper covers ids of
    // different control types.
    std::string Text(int id) const { return VhwxControlProxy(m_Page, id).GetText().CStr(); }

    std::string Cell(wxListCtrl* list, long row, int column) const
    {
        return VhwxUtf8(list->GetItemText(row, column));
    }

    // The shared stub, which the fixture resets but does not own.
    VhStubEngine* m_Engine = nullptr;
    // Released with Destroy and not with delete. A test that destroys the frame itself sets this
    // back to null, so that TearDown does not do it a second time.
    wxFrame* m_Frame = nullptr;
    wxWindow* m_Page = nullptr;
    wxListCtrl* m_List = nullptr;
    // Held by pointer so that it can be destroyed at a chosen moment, ahead of the page it is
    // bound to.
    std::unique_ptr<VhwxProfileMgrObj> m_Manager;
    std::vector<std::string> m_BindMessages;
    std::vector<ProfileMgrShownMenu> m_Menus;
    // The ids that the chooser returns, front first.
    std::vector<int> m_Picks;
    VhPopupMenuChooser m_Previous;
};
} // namespace

// Needs no page: the refresh works with a partner alone, so the plain TEST form is enough and the
// object is left unbound.
TEST(VhwxProfileMgrObjRefreshTest, RefreshAsksTheModelUnlessAMessageIsBeingDelivered)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    VhStubEngine& engine = VhBoundStubEngine();
    engine.Reset();
    VhwxProfileMgrObj manager;
    manager.SetPartner(55);
    manager.RefreshProfiles();
    std::vector<VhStubMessage> sent = engine.Received();
    // A fatal check, because the lines below index the first message.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, VhUpdateICCProfiles);
    EXPECT_EQ(sent[0].target, 55);

    // The message of the first refresh has to go, or the empty list expected below could not be
    // told from it.
    engine.Reset();
    RefreshingEndpoint endpoint(&manager);
    // The engine calls the endpoint, and the endpoint calls back into the manager before the
    // delivery has ended. An answer from the model at that point would arrive in the middle of
    // another message.
    engine.CallUI(VhSupportsCommand, 0, 0, "", 0);
    EXPECT_TRUE(engine.Received().empty());
}

// Covers the state right after the binding and the way row messages build the list. The heading
// texts are the keys themselves, since the language table is empty.
TEST_F(VhwxProfileMgrObjTest, BindingAsksEveryEndpointForTheListWhoseRowsFillFourColumns)
{
    const VhwxScopedLanguage language({});
    Build();
    // One message and no more: the request for row 0 goes to target 0 and not to the partner 905,
    // which is why the expected line carries the prefix.
    EXPECT_EQ(m_BindMessages, std::vector<std::string>{"to 0 5303 0 0 ''"});
    ASSERT_EQ(m_List->GetColumnCount(), 4);
    const char* const headings[] = {"Name", "Type", "DCS", "PCS"};
    const int widths[] = {200, 80, 80, 80};
    for (int column = 0; column < 4; ++column)
    {
        wxListItem item;
        // GetColumn fills in only what the mask asks for; without the text flag the heading would
        // come back empty.
        item.SetMask(wxLIST_MASK_TEXT);
        m_List->GetColumn(column, item);
        EXPECT_EQ(VhwxUtf8(item.GetText()), headings[column]);
        // Column 0 takes what the others leave once the layout runs; not before.
        EXPECT_EQ(m_List->GetColumnWidth(column), widths[column]) << column;
    }
    EXPECT_FALSE(m_Page->FindWindow(10040)->IsShown());
    EXPECT_FALSE(m_Page->FindWindow(10048)->IsEnabled());

    // The row numbers 7 and 9 leave a gap on purpose. Rows are appended in the order they arrive,
    // so they end up at 0 and 1 whatever value1 says.
    FromEngine(VhProfileMgrAddProfile, -1);
    FromEngine(VhProfileMgrAddProfile, 7, "sRGB.icc\tmntr\tRGB\tXYZ");
    // A text with fewer fields than columns still gives a row, with the cells of the absent fields
    // left empty.
    FromEngine(VhProfileMgrAddProfile, 9, "Bare.icc");
    ASSERT_EQ(m_List->GetItemCount(), 2);
    EXPECT_EQ(Cell(m_List, 0, 0), "sRGB.icc");
    EXPECT_EQ(Cell(m_List, 0, 1), "mntr");
    EXPECT_EQ(Cell(m_List, 0, 2), "RGB");
    EXPECT_EQ(Cell(m_List, 0, 3), "XYZ");
    EXPECT_EQ(m_List->GetItemData(1), 1) << "the row count before insertion, not value1";
    EXPECT_EQ(Cell(m_List, 1, 0), "Bare.icc");
    EXPECT_EQ(Cell(m_List, 1, 1), "");
    // Row 0 with an empty text empties the list, just as -1 does. Row 0 with a text, as FillList
    // sends it, adds a row.
    FromEngine(VhProfileMgrAddProfile, 0);
    EXPECT_EQ(m_List->GetItemCount(), 0);
}

// The form depends on two questions: whether the listed count equals the found count, and whether
// a row is selected. That makes four combinations, one per row of the table.
TEST_F(VhwxProfileMgrObjTest, TheCounterTakesEachOfItsFourFormsFromTheLanguageTable)
{
    struct CounterRow
    {
        const char* name;
        int found, listed;
        std::vector<long> selected;
        const char* shown;
    };
    // The third text uses numbered arguments, which the counter does not fill in, so it appears as
    // it stands. In the fourth the three plain %d take 12, 5 and 1 in that order and the doubled
    // percent sign becomes a single one.
    const CounterRow rows[] = {
        {"all listed, none selected", 12, 12, {}, "12 Profile"},
        {"all listed, two selected", 12, 12, {0, 3}, "12 Profile, 2 gewaehlt"},
        {"some listed, none selected: a format other than plain %d", 12, 5, {}, "%2$d von %1$d"},
        {"some listed, one selected", 12, 5, {4}, "12 gefunden, 5 gelistet, 1 gewaehlt (100%)"},
    };
    const VhwxScopedLanguage language(
        {{"ProfilesFound", "%d Profile"},
         {"ProfilesFoundSelected", "%d Profile, %d gewaehlt"},
         {"ProfilesFoundListed", "%2$d von %1$d"},
         {"ProfilesFoundListedSelected", "%d gefunden, %d gelistet, %d gewaehlt (100%%)"}});
    Build();
    // Six rows stand in the list while the messages speak of 12 and 5. Found and listed are
    // therefore taken from the engine's numbers, and only the selected count is taken from the
    // list.
    FillList(6);
    for (const CounterRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SelectRows(row.selected);
        // Value 1 announces the found count and value 2 the listed count; the number itself
        // travels in value2.
        FromEngine(VhProfileMgrInfo, 1, "", row.found);
        FromEngine(VhProfileMgrInfo, 2, "", row.listed);
        // An unchanged count changes nothing; the selection is counted at the next notice.
        ListEvent(wxEVT_LIST_ITEM_SELECTED, 0);
        m_Manager->OnIdle();
        EXPECT_EQ(Text(10037), row.shown);
        EXPECT_EQ(m_Manager->GetSelectedCount(), int(row.selected.size()));
    }
}

// Follows one page through a long session, so the steps build on each other: the selection left by
// one block is the starting point of the next. The stub is reset between blocks to keep their
// messages apart.
TEST_F(VhwxProfileMgrObjTest, SelectionsWaitForTheIdleStepAndARightClickSendsAtOnce)
{
    const VhwxScopedLanguage language(
        ProfileMgrTexts{{"ProfilesFoundSelected", "%d found, %d selected"}});
    Build();
    FillList(12);
    FromEngine(VhProfileMgrInfo, 1, "", 12);
    FromEngine(VhProfileMgrInfo, 2, "", 12);
    m_Engine->Reset();
    // With no row selected the row buttons are off; a selection turns them on below.
    FromEngine(VhProfileMgrSelectProfile, -1, "None.icc");
    for (const int id : {10038, 10040, 10041})
        EXPECT_FALSE(m_Page->FindWindow(id)->IsEnabled()) << id;
    m_Engine->Reset();

    // Ten rows selected with the mouse between two idle steps.
    for (long row = 0; row < 10; ++row)
    {
        // The list's state and the event are set separately, because the manager counts the
        // selected rows itself when the idle step comes and does not add up events.
        m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ListEvent(wxEVT_LIST_ITEM_SELECTED, row);
    }
    EXPECT_TRUE(m_Manager->HasPendingSelection());
    EXPECT_NE(Text(10037), "12 found, 10 selected") << "not before the idle step";
    m_Manager->OnIdle();
    EXPECT_EQ(Text(10037), "12 found, 10 selected");
    // Ten events end in one update. A notice names a single row, so with ten rows selected there
    // is none to send.
    EXPECT_TRUE(Sent().empty()) << "no 5303 for more than one row";
    EXPECT_FALSE(m_Manager->HasPendingSelection());
    for (const int id : {10038, 10040, 10041})
        EXPECT_TRUE(m_Page->FindWindow(id)->IsEnabled()) << id;

    // A change of the selection by mouse produces a select and a deselect event. Both fall between
    // two idle steps, so the model gets one notice, for the row that is selected at the end.
    SelectRows({4});
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 4);
    ListEvent(wxEVT_LIST_ITEM_DESELECTED, 3);
    EXPECT_TRUE(Sent().empty());
    m_Manager->OnIdle();
    EXPECT_EQ(Sent(), std::vector<std::string>{"5303 4 0 ''"});

    // A right click on the selected row: the notice at once, the menu at the next idle step, at
    // the click's position.
    m_Engine->Reset();
    // The notice cannot wait here: the model has to know the row before the menu is shown, and the
    // menu itself comes only at the idle step.
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 4, wxPoint(30, 40));
    EXPECT_EQ(Sent(), std::vector<std::string>{"5303 4 0 ''"});
    EXPECT_TRUE(m_Menus.empty());
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 4, wxPoint(60, 70));
    // This selection event would normally lead to a notice at the idle step. The count further
    // down stays at 1, which shows that it is absorbed by the right click that is still waiting.
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 4);
    m_Manager->OnIdle();
    ASSERT_EQ(m_Menus.size(), 1u) << "a second click while one waits is dropped";
    EXPECT_EQ(m_Menus[0].position, wxPoint(30, 40));
    EXPECT_EQ(Sent().size(), 1u) << "no notice while the right click waits";

    // While a message is delivered, a selection event is the program's own. The row the engine
    // chooses takes the focus from the one the user had, which keeps no selection.
    m_Engine->Reset();
    // The second argument of the pair is the mask: both flags are set on row 4, so that the
    // engine's choice has a selection and a focus to take away.
    m_List->SetItemState(4, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    FromEngine(VhProfileMgrSelectProfile, 2);
    EXPECT_EQ(m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    // The search starts after row 2, so -1 proves that row 2 is the only selected one from there
    // on; the line above rules out the rows before it.
    EXPECT_EQ(m_List->GetNextItem(2, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    EXPECT_EQ(m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
    // The select message is answered with a notice at once, while it is still being delivered, and
    // nothing is left for the next idle step.
    EXPECT_EQ(Sent(), std::vector<std::string>{"5303 2 0 ''"});
    EXPECT_FALSE(m_Manager->HasPendingSelection());

    // A name must match exactly; without a row of that name the selection stays and is
    // notified again.
    struct SelectByNameRow
    {
        const char* name;
        const char* text;
        long selected;
    };
    // The rows run in order and rely on it: after the exact match has selected row 7, the two
    // names that fail must leave row 7 in place. The first and last row are there because they are
    // the ends of the search. The name is looked at only because the row number is -1.
    for (const SelectByNameRow& row : {SelectByNameRow{"exact", "Profile7.icc", 7},
                                       SelectByNameRow{"other letter case", "PROFILE1.ICC", 7},
                                       SelectByNameRow{"unknown", "None.icc", 7},
                                       SelectByNameRow{"the first row", "Profile0.icc", 0},
                                       SelectByNameRow{"the last row", "Profile11.icc", 11}})
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        FromEngine(VhProfileMgrSelectProfile, -1, row.text);
        EXPECT_EQ(m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), row.selected);
        EXPECT_EQ(Sent(),
                  std::vector<std::string>{"5303 " + std::to_string(row.selected) + " 0 ''"});
    }
    // A row number of 0 or more wins over a name.
    FromEngine(VhProfileMgrSelectProfile, 3, "Profile0.icc");
    EXPECT_EQ(m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
}

// Shows how the menu is put together from fixed groups and groups that depend on flags. A flag's
// group brings its own separator, so none is left over when the flag is off.
TEST_F(VhwxProfileMgrObjTest, TheContextMenusEntriesFollowTheModelsFlagsAndTheEdition)
{
    struct MenuRow
    {
        const char* name;
        // The commands the model declares available; the loop below switches the others off
        // explicitly.
        std::vector<int32_t> available;
        bool partnerEdition;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> head = {"20000 Open...", "20001 Show File...", "-"};
    // The entry shares its key with the button, whose layout label became the key's text.
    const char* const reference = "20010 Set as Reference";
    const std::vector<std::string> middle = {"20002 Delete...", "20003 Duplicate...", "-",
                                             "20004 Show similar", "20005 Show All"};
    // Chains the groups into the one list that the recorded menu is compared with.
    auto join = [](std::vector<std::vector<std::string>> groups)
    {
        std::vector<std::string> all;
        for (const auto& group : groups)
            all.insert(all.end(), group.begin(), group.end());
        return all;
    };
    // 4980 adds the viewer entry between the head and the middle. 5336 adds the reference entry at
    // the end, and 5334 adds the two report entries, of which the partner edition keeps only the
    // PDF one. With everything on, 5335, 12401 and 12402 extend the report group without another
    // separator.
    const MenuRow rows[] = {
        {"no flags", {}, false, join({head, middle})},
        {"viewer", {4980}, false, join({head, {"20011 ICC Viewer...", "-"}, middle})},
        {"reference", {5336}, false, join({head, middle, {"-", reference}})},
        {"reports",
         {5334},
         false,
         join({head,
               middle,
               {"-", "20006 Generate Profile Report (PDF)",
                "20007 Generate Profile Report (XML)"}})},
        {"reports, partner edition",
         {5334},
         true,
         join({head, middle, {"-", "20006 Generate Profile Report (PDF)"}})},
        {"all",
         {4980, 5336, 5334, 5335, 12401, 12402},
         false,
         join({head,
               {"20011 ICC Viewer...", "-"},
               middle,
               {"-", reference, "-", "20006 Generate Profile Report (PDF)",
                "20007 Generate Profile Report (XML)", "20008 Save Preview-Profile",
                "20009 Save Gray-Profile", "20012 Smooth Profile LUTs"}})},
    };
    const VhwxScopedLanguage language({});
    Build();
    FillList(3);
    for (const MenuRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", row.partnerEdition);
        // All six flags are sent for each row, the absent ones as "0", because the manager
        // remembers them and a flag from the previous row would still be on.
        for (const int32_t command : {4980, 5336, 5334, 5335, 12401, 12402})
        {
            const bool on = std::find(row.available.begin(), row.available.end(), command) !=
                            row.available.end();
            FromEngine(VhSupportsCommand, command, on ? "1" : "0");
        }
        // The chooser appends to this list, so it is cleared to let the size check below count
        // this row's menu alone.
        m_Menus.clear();
        // No pick is queued, so the menu is recorded and then dismissed, and no command follows.
        ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 1);
        m_Manager->OnIdle();
        ASSERT_EQ(m_Menus.size(), 1u);
        EXPECT_EQ(m_Menus[0].entries, row.entries);
    }
}

// Runs the commands both ways, from the page's buttons and from the context menu, and compares the
// messages. Only deleting and duplicating several rows asks first; one row goes through without a
// question, and none sends nothing.
TEST_F(VhwxProfileMgrObjTest, ListCommandsSendTheSelectedRowsAndAskBeforeDeletingSeveral)
{
    struct ListCommandRow
    {
        const char* name;
        int id;
        bool fromMenu;
        std::vector<long> selected;
        // The answer to the question; 0 when none may be asked.
        int answer;
        std::vector<std::string> sent;
    };
    // Deleting, duplicating and the viewer put their rows into one text, with a blank before each
    // number, so rows 0 and 3 become ' 0 3'. Opening, PDF reports and previews send one message
    // per row instead. Showing a file, the reference and smoothing take just the first selected
    // row: with rows 1 and 2 selected only 1 is sent. A report carries the name without its
    // extension.
    const ListCommandRow rows[] = {
        {"delete two, No", 10038, false, {0, 3}, wxID_NO, {}},
        {"delete two, Yes", 10038, false, {0, 3}, wxID_YES, {"5304 0 0 ' 0 3'"}},
        {"delete one", 10038, false, {3}, 0, {"5304 0 0 ' 3'"}},
        {"delete none", 10038, false, {}, 0, {}},
        {"menu delete two, Yes", 20002, true, {0, 3}, wxID_YES, {"5304 0 0 ' 0 3'"}},
        {"duplicate two, No", 20003, true, {0, 3}, wxID_NO, {}},
        {"duplicate two, Yes", 20003, true, {0, 3}, wxID_YES, {"5305 0 0 ' 0 3'"}},
        {"duplicate one", 20003, true, {2}, 0, {"5305 0 0 ' 2'"}},
        {"open", 10040, false, {1, 2}, 0, {"5303 1 1 ''", "5303 2 1 ''"}},
        {"show file", 20001, true, {1, 2}, 0, {"5303 1 2 ''"}},
        {"show file without selection", 10041, false, {}, 0, {}},
        {"viewer", 20011, true, {0, 2}, 0, {"4980 0 0 ' 0 2'"}},
        {"similar", 20004, true, {2}, 0, {"5311 2 0 ''"}},
        {"all", 20005, true, {2}, 0, {"5311 -1 0 ''"}},
        {"reference", 10039, false, {1, 2}, 0, {"5336 1 0 ''"}},
        {"PDF reports", 20006, true, {0, 2}, 0, {"5334 0 12 'Profile0'", "5334 2 12 'Profile2'"}},
        {"XML report", 20007, true, {1}, 0, {"5334 1 25 'Profile1'"}},
        {"preview", 20008, true, {0, 1}, 0, {"5335 0 0 ''", "5335 1 0 ''"}},
        {"gray", 20009, true, {1}, 0, {"12401 1 0 ''"}},
        {"smooth", 20012, true, {1, 2}, 0, {"12402 1 0 ''"}},
        {"save", 10042, false, {}, 0, {"7 0 0 ''"}},
        {"any other id", 10047, false, {}, 0, {"10047 0 0 ''"}},
    };
    const VhwxScopedLanguage language({});
    Build();
    FillList(4);
    for (const ListCommandRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SelectRows(row.selected);
        m_Engine->Reset();
        VhwxDialogScript script;
        // An answer is scripted only where a question is expected. The size check further down
        // catches both a question that did not come and one that came without being expected.
        if (row.answer != 0) script.ThenReturn(row.answer);
        if (row.fromMenu)
        {
            // The pick has to be queued before the idle step, because that is when the menu opens
            // and the chooser looks for it.
            m_Picks = {row.id};
            // The right click lands on the first selected row, which leaves a selection of several
            // rows as it is.
            ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, row.selected.empty() ? 0 : row.selected[0]);
            m_Manager->OnIdle();
        }
        else
            Command(row.id);
        std::vector<std::string> sent = Sent();
        // A right click on one row sends its notice first.
        if (row.fromMenu && row.selected.size() == 1) sent.erase(sent.begin());
        EXPECT_EQ(sent, row.sent);
        ASSERT_EQ(script.GetShown().size(), row.answer != 0 ? 1u : 0u);
        if (row.answer != 0)
        {
            EXPECT_EQ(script.GetShown()[0].type, "message");
            EXPECT_EQ(VhwxUtf8(script.GetShown()[0].caption), "");
            // The count must appear in the question, so the user sees how many files are at stake.
            EXPECT_NE(VhwxUtf8(script.GetShown()[0].message).find(" 2 profiles"),
                      std::string::npos);
        }
    }
}

// The rows come with their files' paths. A rebuild while the context menu of a right click on
// "C" is open moves "C" one row down and selects another row; the menu's commands still name "C",
// by its new row and its path, and a file that went sends nothing.
TEST_F(VhwxProfileMgrObjTest, AContextMenuActsOnTheClickedFileAfterARebuild)
{
    struct MenuRebuildRow
    {
        const char* name;
        int pick;
        // The rebuilt list drops "C".
        bool dropsClicked;
        // A message with rows and paths starts each entry with a line break, then the row, a tab
        // and the path. C stood in row 2 and stands in row 3 after the rebuild, which gives a 3 in
        // the expected texts.
        std::vector<std::string> sent;
    };
    const MenuRebuildRow rows[] = {
        {"delete", 20002, false, {"5304 0 0 '\n3\t/p/C.icc'"}},
        {"duplicate", 20003, false, {"5305 0 0 '\n3\t/p/C.icc'"}},
        {"show file", 20001, false, {"5303 3 2 '/p/C.icc'"}},
        {"viewer", 20011, false, {"4980 0 0 '\n3\t/p/C.icc'"}},
        {"report", 20006, false, {"5334 3 12 'C'"}},
        {"delete a file that went", 20002, true, {}},
    };
    const VhwxScopedLanguage language({});
    Build();
    // The same five fields for every name, the last one being the path. The plain FillList leaves
    // it out, which is why the texts in the test of the list commands hold row numbers alone.
    const auto fill = [this](const std::vector<const char*>& names)
    {
        FromEngine(VhProfileMgrAddProfile, -1);
        for (size_t i = 0; i < names.size(); ++i)
            FromEngine(VhProfileMgrAddProfile, int32_t(i),
                       (std::string(names[i]) + ".icc\tprtr\tCMYK\tLab\t/p/" + names[i] + ".icc")
                           .c_str());
    };
    for (const MenuRebuildRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        fill({"A", "B", "C", "D"});
        SelectRows({2});
        m_Engine->Reset();
        ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 2);
        // The right click's own notice names the row.
        EXPECT_EQ(Sent(), std::vector<std::string>{"5303 2 0 ''"});
        // Takes the place of the fixture's chooser, because this one has to act while the menu is
        // open. It refers to the locals of the loop, so the next row installs its own; TearDown
        // puts back the one that was there at the start.
        VhSetPopupMenuChooser(
            [&](wxWindow&, wxMenu&, const wxPoint&)
            {
                // The list the model sends while the menu is open.
                if (row.dropsClicked)
                    fill({"0", "A", "B", "D"});
                else
                    fill({"0", "A", "B", "C", "D"});
                // Selects A after the rebuild. A command that went by the current selection would
                // now act on row 1, and one that kept the old number would act on B in row 2.
                FromEngine(VhProfileMgrSelectProfile, 1);
                // The selection above sends its own notice. Clearing it here leaves only what the
                // picked command sends after the chooser has returned.
                m_Engine->Reset();
                return row.pick;
            });
        VhwxDialogScript script;
        m_Manager->OnIdle();
        EXPECT_EQ(Sent(), row.sent);
        // One clicked file is never more than one row, so no question comes up, not even for the
        // file that has gone.
        EXPECT_TRUE(script.GetShown().empty());
    }
}

// The field holds a placeholder while it is unused, and the tests here check the two sides of
// that: the placeholder must not go out as a filter, and it has to return when the field is left
// empty.
TEST_F(VhwxProfileMgrObjTest, TheFilterTextGoesOutAtTheTimerTickAndResetRestoresThePlaceholder)
{
    const VhwxScopedLanguage language(ProfileMgrTexts{{"dOtherFilterValue", "Suchtext"}});
    Build();
    auto* field = dynamic_cast<wxTextCtrl*>(m_Page->FindWindow(10034));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "Suchtext");
    // The choice gets two entries and the second is selected, so that the 1 in the expected 5310
    // lines can be recognised as the field's index.
    VhwxControlProxy(m_Page, 10032).SetItem(0, "Description");
    VhwxControlProxy(m_Page, 10032).SetItem(1, "Copyright");
    VhwxControlProxy(m_Page, 10032).SetValue(1);
    m_Engine->Reset();

    struct FilterTextRow
    {
        const char* name;
        const char* typed;
        std::vector<std::string> sent;
    };
    // An empty text is a real message, since it takes the filter away. The placeholder is not,
    // although the field holds a text.
    const FilterTextRow rows[] = {
        {"a value", "Fogra", {"5310 1 0 'Fogra'"}},
        {"the placeholder", "Suchtext", {}},
        {"empty", "", {"5310 1 0 ''"}},
    };
    for (const FilterTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        // Two changes come before one tick. Only the later text may be sent, so the "x" does not
        // appear in any expected line.
        for (const char* typed : {"x", row.typed})
        {
            // ChangeValue raises no event by itself, so the event is delivered by hand on the next
            // line and arrives exactly once.
            field->ChangeValue(typed);
            Command(10034, wxEVT_TEXT);
        }
        EXPECT_TRUE(Sent().empty()) << "nothing before the tick";
        m_Manager->OnTimer();
        EXPECT_EQ(Sent(), row.sent);
        // The second tick finds nothing pending. The message list is not reset in between, so a
        // repeated message would show up as a second line.
        m_Manager->OnTimer();
        EXPECT_EQ(Sent(), row.sent) << "one message per pause";
    }

    m_Engine->Reset();
    // The text is changed without telling the manager, as a value that the reset has to overwrite.
    // The reset sends its own command and restores the placeholder without marking a text as
    // pending.
    field->ChangeValue("Fogra");
    Command(10035);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5312 0 0 ''"});
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "Suchtext");
    EXPECT_FALSE(m_Manager->IsFilterTextPending()) << "no change event";

    // Focus empties the placeholder and gives it back when the field is left empty.
    wxChildFocusEvent focus(field);
    // The field gets the focus with the placeholder in it and is emptied for typing. When the
    // focus moves to the list, the still empty field takes the placeholder back, and neither
    // change counts as typing.
    m_Manager->OnChildFocus(focus);
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "");
    wxChildFocusEvent away(m_List);
    m_Manager->OnChildFocus(away);
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "Suchtext");
    EXPECT_FALSE(m_Manager->IsFilterTextPending());
}

// One filter message does three jobs: -1 empties the choice, a message with a text adds an entry,
// and one with an empty text selects the entry given by value1 and sets the invert box from
// value2.
TEST_F(VhwxProfileMgrObjTest, FilterMessagesFillTheChoicesAndSetTheInvertBoxesAndCaptions)
{
    const VhwxScopedLanguage language({});
    Build();
    FromEngine(VhProfileMgrDeviceClassFilter, -1);
    FromEngine(VhProfileMgrDeviceClassFilter, 0, "All");
    FromEngine(VhProfileMgrDeviceClassFilter, 1, "Printer");
    // Entry 1 with the invert box ticked. Any entry above 0 is a filter in effect, so the box is
    // usable and the caption turns green.
    FromEngine(VhProfileMgrDeviceClassFilter, 1, "", 1);
    VhwxControlProxy choice(m_Page, 10023);
    EXPECT_EQ(choice.GetCount(), 2);
    EXPECT_EQ(choice.GetValue(), 1);
    EXPECT_TRUE(m_Page->FindWindow(10024)->IsEnabled());
    EXPECT_EQ(VhwxControlProxy(m_Page, 10024).GetValue(), 1);
    EXPECT_EQ(m_Page->FindWindow(10022)->GetForegroundColour(), wxColour(0, 128, 0));
    // Entry 0 means no filter, so there is nothing to invert: the box is disabled and the caption
    // goes back to grey.
    FromEngine(VhProfileMgrDeviceClassFilter, 0, "", 0);
    EXPECT_FALSE(m_Page->FindWindow(10024)->IsEnabled());
    EXPECT_EQ(m_Page->FindWindow(10022)->GetForegroundColour(), wxColour(128, 128, 128));

    m_Engine->Reset();
    // The message carries the selected entry and the state of the box, both 0 after the message
    // above.
    Command(10024, wxEVT_CHECKBOX);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5307 0 0 ''"});

    // The other-field filter lights its caption only with a real value in the field.
    struct OtherFilterRow
    {
        const char* name;
        const char* value;
        int32_t entry;
        bool active;
    };
    // The caption needs both an entry above 0 and a value that is neither empty nor the
    // placeholder. The last row has a real value but entry 0, so it stays dark and its controls
    // are disabled.
    for (const OtherFilterRow& row :
         {OtherFilterRow{"a value", "Fogra", 2, true}, OtherFilterRow{"empty", "", 2, false},
          OtherFilterRow{"the placeholder", "-", 2, false},
          OtherFilterRow{"no field", "Fogra", 0, false}})
    {
        SCOPED_TRACE(row.name);
        FromEngine(VhProfileMgrOtherFilter, -1);
        // The count of entries serves as the next row number, so the three texts are appended in
        // order after the choice was emptied.
        for (const char* item : {"-", "Description", "Copyright"})
            FromEngine(VhProfileMgrOtherFilter, VhwxControlProxy(m_Page, 10032).GetCount(), item);
        VhwxControlProxy(m_Page, 10034).ChangeLocalizedText(row.value, VhString());
        FromEngine(VhProfileMgrOtherFilter, row.entry, "", 1);
        EXPECT_EQ(VhwxControlProxy(m_Page, 10032).GetValue(), row.entry);
        EXPECT_EQ(m_Page->FindWindow(10033)->IsEnabled(), row.entry > 0);
        EXPECT_EQ(m_Page->FindWindow(10034)->IsEnabled(), row.entry > 0) << "buttons updated";
        EXPECT_EQ(m_Page->FindWindow(10031)->GetForegroundColour() == wxColour(0, 128, 0),
                  row.active);
    }
}

// Builds the page three times: twice to see what the stored values do to it, and once more to
// change a width and read what is written on quitting.
TEST_F(VhwxProfileMgrObjTest, TheSashAndColumnWidthsAreStoredOnQuitAndRestoredWhenAboveZero)
{
    const VhwxScopedLanguage language({});
    struct RestoreRow
    {
        const char* name;
        const char* stored;
        int width0;
    };
    for (const RestoreRow& row :
         {RestoreRow{"nothing stored", "0", 200}, RestoreRow{"stored", "600", 600}})
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        // One prepared answer serves the preference requests, so the sash and column 0 both come
        // back as 600. With "0" stored nothing is taken over and column 0 keeps the 200 of its
        // default.
        m_Engine->Answer(VhPrefsValue, VhPrefsValue, -1, 0, 0,
                         (std::string("Key = ") + row.stored).c_str());
        Build();
        EXPECT_EQ(m_List->GetColumnWidth(0), row.width0);
        auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(10001));
        ASSERT_NE(splitter, nullptr);
        // With nothing stored the sash stands wherever the layout put it, so a position is checked
        // only when one was restored.
        if (row.width0 == 600)
        {
            EXPECT_EQ(splitter->GetSashPosition(), 600);
        }
        // The same order as in TearDown, manager before frame. The pointer is cleared because
        // Build creates a new frame in the next pass.
        m_Manager.reset();
        m_Frame->Destroy();
        m_Frame = nullptr;
    }
    m_Engine->Reset();
    Build();
    m_List->SetColumnWidth(0, 234);
    // Drops what the binding has read and written, so that the loop below sees only what quitting
    // stores.
    m_Engine->Reset();
    FromEngine(VhQuit, 0);
    std::vector<std::string> stored;
    // A preference message with value1 at 1 is taken as a write; its text has the form "key =
    // value".
    for (const VhStubMessage& message : m_Engine->Received())
        if (message.command == VhPrefsValue && message.value1 == 1) stored.push_back(message.text);
    auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(10001));
    EXPECT_NE(std::find(stored.begin(), stored.end(),
                        "ProfileMgrMainSlashPos = " + std::to_string(splitter->GetSashPosition())),
              stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), "ProfileList/Width0 = 234"), stored.end());
    // This width was not changed by the test, so widths are written whether or not the user has
    // moved them.
    EXPECT_NE(std::find(stored.begin(), stored.end(), "HeaderList/Width1 = 200"), stored.end());
}

namespace
{
// File dialogs answer with this path while the scope runs.
class ProfileMgrFileChoice
{
public:
    explicit ProfileMgrFileChoice(const char* path)
    {
        m_Previous = VhSetFileDialogReader(
            [path](wxFileDialog&)
            {
                VhFileDialogChoice choice;
                choice.paths.Add(wxString::FromUTF8(path));
                return choice;
            });
    }
    ~ProfileMgrFileChoice() { VhSetFileDialogReader(m_Previous); }
    // A copy would put the previous reader back a second time, at a moment nobody expects.
    ProfileMgrFileChoice(const ProfileMgrFileChoice&) = delete;
    ProfileMgrFileChoice& operator=(const ProfileMgrFileChoice&) = delete;

private:
    VhFileDialogReader m_Previous;
};
} // namespace

// The codes of the header values do not follow the order of the rows, so the table gives the pair
// for each. Codes 18 to 20 go to fields outside the list.
TEST_F(VhwxProfileMgrObjTest, HeaderCodesFillTheirRowsAndTheFields)
{
    struct HeaderRow
    {
        int32_t code;
        long row;
        const char* label;
    };
    const HeaderRow rows[] = {
        {1, 0, "Size"},
        {4, 1, "Device Class"},
        {5, 2, "Color Space"},
        {6, 3, "PCS"},
        {7, 4, "Creation Date"},
        {3, 5, "Version"},
        {14, 6, "Rendering Intent"},
        {16, 7, "Creator"},
        {9, 8, "Platform"},
        {10, 9, "Flags"},
        {11, 10, "Manufacturer"},
        {12, 11, "Model"},
        {13, 12, "Attributes"},
        {15, 13, "Illuminant"},
        {2, 14, "CMM"},
        {17, 15, "ID"},
    };
    const VhwxScopedLanguage language({});
    Build();
    auto* header = dynamic_cast<wxListCtrl*>(m_Page->FindWindow(10008));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetItemCount(), 0);
    // The highest code comes first, into an empty list. Its row is the last one, 15, so the list
    // has to grow to 16 rows at once and leave the 15 before it blank until their own codes
    // arrive.
    FromEngine(VhProfileMgrProfileInfo, 17, "0123456789abcdef");
    ASSERT_EQ(header->GetItemCount(), 16);
    for (long row = 0; row < 15; ++row)
    {
        EXPECT_EQ(Cell(header, row, 0), "") << row;
        EXPECT_EQ(Cell(header, row, 1), "") << row;
    }
    EXPECT_EQ(Cell(header, 15, 0), "ID");
    EXPECT_EQ(Cell(header, 15, 1), "0123456789abcdef");
    for (const HeaderRow& row : rows)
    {
        SCOPED_TRACE(row.label);
        const std::string value = "value " + std::to_string(row.code);
        FromEngine(VhProfileMgrProfileInfo, row.code, value.c_str());
        EXPECT_EQ(Cell(header, row.row, 0), row.label);
        EXPECT_EQ(Cell(header, row.row, 1), value);
    }
    // Codes 8 and 21 have no row. The list must neither grow nor change a value, which the loop
    // below checks by reading all the rows again.
    FromEngine(VhProfileMgrProfileInfo, 8, "acsp");
    FromEngine(VhProfileMgrProfileInfo, 21, "other");
    EXPECT_EQ(header->GetItemCount(), 16);
    for (const HeaderRow& row : rows)
        EXPECT_EQ(Cell(header, row.row, 1), "value " + std::to_string(row.code)) << row.label;

    m_Engine->Reset();
    FromEngine(VhProfileMgrProfileInfo, 18, "sRGB IEC61966-2.1");
    FromEngine(VhProfileMgrProfileInfo, 19, "Copyright (c) 1998");
    FromEngine(VhProfileMgrProfileInfo, 20, "/home/user/.local/share/icc/sRGB.icc");
    EXPECT_EQ(Text(10004), "sRGB IEC61966-2.1");
    EXPECT_EQ(Text(10006), "Copyright (c) 1998");
    EXPECT_EQ(m_Manager->GetProfilePath(), "/home/user/.local/share/icc/sRGB.icc");
    // The path is shown in a field of its own, where the exact text is left open; the full path is
    // checked through the manager.
    EXPECT_FALSE(Text(10045).empty());
    // Filling a text field can raise the same change event as typing. Without a guard the
    // description would be sent straight back to the model.
    EXPECT_TRUE(Sent().empty()) << "the model's texts do not go back as edits";
}

// Two tables of up to eight rows share the page, and value2 says which one a message is for. The
// test alternates between them to show that a message for one leaves the other alone.
TEST_F(VhwxProfileMgrObjTest, ColorantCountsShowTheirTableOnlyAndValuesAreSentWhenComplete)
{
    const VhwxScopedLanguage language({});
    Build();
    FromEngine(VhProfileMgrColorantCount, 8, "", kProfileMgrClot);
    FromEngine(VhProfileMgrColorantCount, 3, "", kProfileMgrClrt);
    // The eight rows of a table have consecutive ids in four blocks, so the third row of the first
    // block is 2003. A count of 3 shows offsets 0 to 2 and hides offsets 3 to 7 in all four
    // blocks.
    for (int row = 0; row < 8; ++row)
        for (const int first : {2001, 2051, 2101, 10123})
            EXPECT_EQ(m_Page->FindWindow(first + row)->IsShown(), row < 3) << first + row;
    FromEngine(VhProfileMgrColorantCount, 0, "", kProfileMgrClot);
    for (int row = 0; row < 8; ++row)
        for (const int first : {2201, 2251, 2301, 10135})
            EXPECT_FALSE(m_Page->FindWindow(first + row)->IsShown()) << first + row;
    // With a count of 0 the headings go too, so that no caption stands above an empty table.
    for (const int heading : {10133, 10134})
        EXPECT_FALSE(m_Page->FindWindow(heading)->IsShown());
    for (const int heading : {10121, 10122})
        EXPECT_TRUE(m_Page->FindWindow(heading)->IsShown()) << "the other table stays";
    EXPECT_TRUE(m_Page->FindWindow(2002)->IsShown());

    // Rows count from 0, so row 1 is the second control of its block, 2002 for the name and 2102
    // for the values.
    FromEngine(VhProfileMgrColorantName, 1, "Cyan", kProfileMgrClrt);
    FromEngine(VhProfileMgrColorantValue, 1, "55 -37 -50", kProfileMgrClrt);
    EXPECT_EQ(Text(2002), "Cyan");
    EXPECT_EQ(Text(2102), "55 -37 -50");
    auto* swatch = dynamic_cast<VhwxColorPane*>(m_Page->FindWindow(10124));
    ASSERT_NE(swatch, nullptr);
    struct SwatchRow
    {
        const char* name;
        int32_t row;
        const char* text;
        wxColour colour;
    };
    // The rows build on each other. A text without three numbers and a row beyond the last one, 7,
    // must leave the colour of the first row in place; an empty text is the deliberate way to turn
    // the swatch white.
    for (const SwatchRow& row : {SwatchRow{"a colour", 1, "0 160 220", wxColour(0, 160, 220)},
                                 SwatchRow{"no colour", 1, "12 x", wxColour(0, 160, 220)},
                                 SwatchRow{"row 8", 8, "1 2 3", wxColour(0, 160, 220)},
                                 SwatchRow{"white", 1, "", *wxWHITE}})
    {
        SCOPED_TRACE(row.name);
        FromEngine(VhProfileMgrColorantRGB, row.row, row.text, kProfileMgrClrt);
        EXPECT_EQ(swatch->GetFillColour(), row.colour);
    }

    struct ColorantEditRow
    {
        const char* name;
        int field;
        const char* text;
        std::vector<std::string> sent;
        bool whitened;
    };
    // Values go out only when they are exactly three numbers, so a half-typed "50 0" sends nothing
    // and whitens the swatch, because its colour no longer fits the text. The row with four
    // numbers belongs to the other table and therefore leaves this swatch alone. An empty name is
    // held back as well.
    const ColorantEditRow edits[] = {
        {"two numbers", 2102, "50 0", {}, true},
        {"three numbers", 2102, "50 0 0", {"5316 1 1668051572 '50 0 0'"}, false},
        {"four numbers", 2302, "50 0 0 1", {}, false},
        {"a name", 2201, "Orange", {"5315 0 1668050804 'Orange'"}, false},
        {"no name", 2201, "", {}, false},
    };
    for (const ColorantEditRow& row : edits)
    {
        SCOPED_TRACE(row.name);
        // Gives the swatch a colour again, since the previous edit may have whitened it and the
        // check below has to tell the two cases apart.
        FromEngine(VhProfileMgrColorantRGB, 1, "0 160 220", kProfileMgrClrt);
        m_Engine->Reset();
        dynamic_cast<wxTextCtrl*>(m_Page->FindWindow(row.field))->ChangeValue(row.text);
        Command(row.field, wxEVT_TEXT);
        EXPECT_EQ(Sent(), row.sent);
        EXPECT_EQ(swatch->GetFillColour() == *wxWHITE, row.whitened);
    }
}

// The model tells the page which commands it can carry out, and the page enables the matching
// controls. Some commands exist once per colorant table, so the tag in value2 picks the button.
TEST_F(VhwxProfileMgrObjTest, AvailabilityMessagesEnableTheirControls)
{
    struct EnableRow
    {
        int32_t command;
        int32_t tag;
        std::vector<int> controls;
    };
    const EnableRow rows[] = {
        {7, 0, {10042}},
        {5318, kProfileMgrClrt, {10131}},
        {5318, kProfileMgrClot, {10143}},
        {5319, kProfileMgrClrt, {10132}},
        {5319, kProfileMgrClot, {10144}},
        {5322, 0, {10050, 10051}},
        {5323, 0, {10053, 10054}},
        {5324, 0, {10056}},
        {5325, 0, {10058}},
        {5326, 0, {10062}},
        {5327, 0, {10060}},
        {5328, 0, {10063}},
        {5336, 0, {10039}},
        {11148, 0, {10048}},
    };
    const VhwxScopedLanguage language({});
    Build();
    for (const EnableRow& row : rows)
    {
        SCOPED_TRACE(row.command);
        // Only the text "1" enables. The order goes from off to on and then to a word, so "yes" is
        // seen to switch the control off again and not merely to leave it alone.
        for (const char* text : {"0", "1", "yes"})
        {
            FromEngine(VhSupportsCommand, row.command, text, row.tag);
            for (const int id : row.controls)
                EXPECT_EQ(m_Page->FindWindow(id)->IsEnabled(), std::string(text) == "1")
                    << id << " after " << text;
        }
    }
}

// One row is one user action: the control is set, the stub is emptied, and then the event is
// delivered. The page is the same throughout, so some rows depend on the state that earlier ones
// left.
TEST_F(VhwxProfileMgrObjTest, DetailControlsSendTheirMessages)
{
    struct DetailRow
    {
        const char* name;
        int id;
        wxEventType type;
        // The control set before the event: a text, or a value when the text is null.
        int setId;
        const char* setText;
        int setValue;
        std::vector<std::string> sent;
    };
    // Rendering entry 5 is sent as 10, because entry 4 is only the separator, while entry 2 goes
    // out as 2. Without a sample text the default '50 0 0 (Lab)' is sent; once a text has been
    // typed, ticking the box sends an empty text. The projection box sends -1 when ticked, and
    // when cleared it sends the slider's 40 again, which the lightness row before it has set.
    const DetailRow rows[] = {
        {"description", 10004, wxEVT_TEXT, 10004, "My profile", 0, {"5313 18 0 'My profile'"}},
        {"curve", 10009, wxEVT_CHOICE, 10009, nullptr, 1, {"5321 1 0 ''"}},
        {"source typed", 10050, wxEVT_TEXT, 10050, "/a/src.icc", 0, {"5322 -1 0 '/a/src.icc'"}},
        {"destination typed",
         10053,
         wxEVT_TEXT,
         10053,
         "/a/dst.icc",
         0,
         {"5323 -1 0 '/a/dst.icc'"}},
        {"condition identifier", 10056, wxEVT_TEXT, 10056, "FOGRA39", 0, {"5324 0 0 'FOGRA39'"}},
        {"condition", 10058, wxEVT_TEXT, 10058, "Coated", 0, {"5325 0 0 'Coated'"}},
        {"PDF/X info", 10060, wxEVT_TEXT, 10060, "Info", 0, {"5327 0 0 'Info'"}},
        {"registry",
         10062,
         wxEVT_TEXT,
         10062,
         "http://www.color.org",
         0,
         {"5326 0 0 'http://www.color.org'"}},
        {"reference on", 10046, wxEVT_CHECKBOX, 10046, nullptr, 1, {"5336 -1 0 ''"}},
        {"reference off", 10046, wxEVT_CHECKBOX, 10046, nullptr, 0, {"5336 -2 0 ''"}},
        {"compare", 10048, wxEVT_BUTTON, 0, nullptr, 0, {"11148 -1 -1 ''"}},
        {"3D", 10066, wxEVT_RADIOBUTTON, 0, nullptr, 0, {}},
        {"rendering", 10069, wxEVT_CHOICE, 10069, nullptr, 2, {"11146 -2 2 ''"}},
        {"black-point compensation", 10069, wxEVT_CHOICE, 10069, nullptr, 5, {"11146 -2 10 ''"}},
        {"sample on without text",
         10072,
         wxEVT_CHECKBOX,
         10072,
         nullptr,
         1,
         {"11149 1 -2 '50 0 0 (Lab)'"}},
        {"sample text", 10073, wxEVT_TEXT, 10073, "60 10 10", 0, {"11149 1 -2 '60 10 10'"}},
        {"sample on with text", 10072, wxEVT_CHECKBOX, 10072, nullptr, 1, {"11149 1 -2 ''"}},
        {"sample text emptied", 10073, wxEVT_TEXT, 10073, "", 0, {"11149 1 -2 '50 0 0 (Lab)'"}},
        {"lightness", 10078, wxEVT_SLIDER, 10078, nullptr, 40, {"11141 40 0 ''"}},
        {"projection on", 10079, wxEVT_CHECKBOX, 10079, nullptr, 1, {"11141 -1 0 ''"}},
        {"projection off", 10079, wxEVT_CHECKBOX, 10079, nullptr, 0, {"11141 40 0 ''"}},
        {"create clot", 10143, wxEVT_BUTTON, 0, nullptr, 0, {"5318 0 1668050804 ''"}},
        {"create clrt", 10131, wxEVT_BUTTON, 0, nullptr, 0, {"5318 0 1668051572 ''"}},
    };
    const VhwxScopedLanguage language({});
    Build();
    // The choice needs two entries, or the row that selects entry 1 would have nothing to select.
    FromEngine(VhProfileMgrCurve, 0, "A2B0");
    FromEngine(VhProfileMgrCurve, 1, "B2A0");
    for (const DetailRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.setId != 0)
        {
            // A text is set through ChangeLocalizedText so that it works for fields of different
            // kinds; a null text says that the row sets a number instead.
            if (row.setText)
                VhwxControlProxy(m_Page, row.setId).ChangeLocalizedText(row.setText, VhString());
            else
                VhwxControlProxy(m_Page, row.setId).SetValue(row.setValue);
        }
        // Setting a control may already have sent something, so the reset stands between the
        // preparation and the event under test.
        m_Engine->Reset();
        Command(row.id, row.type);
        EXPECT_EQ(Sent(), row.sent);
    }
    // The two radio buttons switch between the pages of 10075 without telling the engine: 1 is the
    // projection and 0 the three-dimensional view.
    Command(10070, wxEVT_RADIOBUTTON);
    EXPECT_EQ(VhwxControlProxy(m_Page, 10075).GetValue(), 1);
    Command(10066, wxEVT_RADIOBUTTON);
    EXPECT_EQ(VhwxControlProxy(m_Page, 10075).GetValue(), 0);
}

// The counterpart of the test before: the same controls, now filled by the model. The last line
// checks that none of this is taken for user input and sent back.
TEST_F(VhwxProfileMgrObjTest, EngineMessagesFillTheDetailControls)
{
    const VhwxScopedLanguage language({});
    Build();
    m_Engine->Reset();
    struct TextRow
    {
        int32_t command;
        int field;
    };
    // These commands are used in both directions. Coming from the engine with a text they fill the
    // field, and the same number goes out when the user types into it.
    for (const TextRow& row : {TextRow{5322, 10050}, TextRow{5323, 10053}, TextRow{5324, 10056},
                               TextRow{5325, 10058}, TextRow{5326, 10062}, TextRow{5327, 10060}})
    {
        SCOPED_TRACE(row.command);
        const std::string text = "text of " + std::to_string(row.command);
        FromEngine(row.command, 0, text.c_str());
        EXPECT_EQ(Text(row.field), text);
    }
    FromEngine(VhProfileMgrReferenceProfile, 1, "ISOcoated_v2.icc");
    EXPECT_EQ(Text(10047), "ISOcoated_v2.icc");
    EXPECT_EQ(VhwxControlProxy(m_Page, 10046).GetValue(), 1);
    FromEngine(VhProfileMgrReferenceProfile, 0, "-");
    EXPECT_EQ(VhwxControlProxy(m_Page, 10046).GetValue(), 0);

    // A lightness of 0 or more is a slice through the gamut: the slider is usable and the
    // projection box is clear. The value -1 stands for the projection, where the slider has no
    // meaning and is disabled.
    FromEngine(VhGamutViewLightness, 35);
    EXPECT_EQ(VhwxControlProxy(m_Page, 10078).GetValue(), 35);
    EXPECT_TRUE(m_Page->FindWindow(10078)->IsEnabled());
    EXPECT_EQ(VhwxControlProxy(m_Page, 10079).GetValue(), 0);
    FromEngine(VhGamutViewLightness, -1);
    EXPECT_FALSE(m_Page->FindWindow(10078)->IsEnabled());
    EXPECT_EQ(VhwxControlProxy(m_Page, 10079).GetValue(), 1);

    FromEngine(VhGamutViewData, 1, "/data/sample.txt");
    EXPECT_EQ(VhwxControlProxy(m_Page, 10072).GetValue(), 1);
    EXPECT_EQ(Text(10073), "/data/sample.txt");

    // The value 10 selects entry 5, the reverse of what the choice sends. Values that are not 10
    // are used as the entry itself, as the 1 below shows.
    FromEngine(VhGamutViewProfileSetRendering, -2, "", 10);
    EXPECT_EQ(VhwxControlProxy(m_Page, 10069).GetValue(), 5);
    FromEngine(VhGamutViewProfileSetRendering, -2, "", 1);
    EXPECT_EQ(VhwxControlProxy(m_Page, 10069).GetValue(), 1);

    auto* projection = dynamic_cast<VhwxGraphPane*>(m_Page->FindWindow(10077));
    ASSERT_NE(projection, nullptr);
    // A value of -1 starts a new drawing, with nothing in it but the range of -128 to 128 on both
    // axes.
    FromEngine(VhGamutViewProfileData, -1);
    EXPECT_EQ(std::string(projection->GetScript().CStr()),
              " r -128.000000 -128.000000 128.000000 128.000000");
    // The fields are a name, three colour numbers and then points as pairs up to "end". Here that
    // gives the colour 255 0 0 and one point at 1, 2, which becomes a move; the range is written
    // again in between. The message with -3 appends its text unchanged.
    FromEngine(VhGamutViewProfileData, 0, "sRGB\t255\t0\t0\t1.0\t2.0\tend");
    FromEngine(VhGamutViewProfileData, -3, "show");
    EXPECT_EQ(std::string(projection->GetScript().CStr()),
              " r -128.000000 -128.000000 128.000000 128.000000 c 255 0 0"
              " r -128.000000 -128.000000 128.000000 128.000000 m 1.000000 2.000000 show");
    auto* curves = dynamic_cast<VhwxGraphPane*>(m_Page->FindWindow(10010));
    ASSERT_NE(curves, nullptr);
    // The text is appended to the script with a blank in front, which is why the expected script
    // starts with one.
    FromEngine(VhGraphCmd, 0, "m 0 0");
    EXPECT_EQ(std::string(curves->GetScript().CStr()), " m 0 0");
    // These commands carry a text that would be a valid drawing command, so a handler that passed
    // them on to the curve pane would change its script.
    for (const int32_t ignored : {11142, 11145, 11147})
        FromEngine(ignored, 0, "c 1 2 3");
    EXPECT_EQ(std::string(curves->GetScript().CStr()), " m 0 0");
    EXPECT_TRUE(Sent().empty()) << "contents set by the model do not go back";
}

// Covers the buttons that open a list of candidates. Picking a candidate sends its index with no
// text; picking the other entry opens a file dialog and sends -1 with the chosen path; dismissing
// either one sends nothing.
TEST_F(VhwxProfileMgrObjTest, CandidatePopUpsOfferOtherFirstAndSendTheChoice)
{
    struct CandidateRow
    {
        const char* name;
        int button;
        // The pick: an index into the candidates, -1 for "Other ...", -2 to dismiss.
        int pick;
        int fileAnswer;
        std::vector<std::string> sent;
        int field;
        const char* shown;
    };
    const CandidateRow rows[] = {
        {"source candidate", 10051, 1, 0, {"5322 1 0 ''"}, 10050, "B.icc"},
        {"source other",
         10051,
         -1,
         wxID_OK,
         {"5322 -1 0 '/picked/file.icc'"},
         10050,
         "/picked/file.icc"},
        {"source other cancelled", 10051, -1, wxID_CANCEL, {}, 10050, "-"},
        {"source dismissed", 10051, -2, 0, {}, 10050, "-"},
        {"destination candidate", 10054, 0, 0, {"5323 0 0 ''"}, 10053, "A.icc"},
        {"PDF/X other", 10063, -1, wxID_OK, {"5328 -1 0 '/picked/file.icc'"}, 0, nullptr},
        {"clrt candidate", 10132, 1, 0, {"5319 1 1668051572 ''"}, 0, nullptr},
        {"clot other", 10144, -1, wxID_OK, {"5319 -1 1668050804 '/picked/file.icc'"}, 0, nullptr},
        {"clot dismissed", 10144, -2, 0, {}, 0, nullptr},
    };
    const VhwxScopedLanguage language({});
    Build();
    // Five candidate lists, filled alike, so that it does not matter to the expected menu which
    // button is pressed.
    for (int32_t list = 5329; list <= 5333; ++list)
    {
        FromEngine(list, -1);
        FromEngine(list, 0, "A.icc");
        FromEngine(list, 1, "B.icc");
    }
    const ProfileMgrFileChoice file("/picked/file.icc");
    for (const CandidateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Puts a known text into the field, so that a cancelled or dismissed choice can be seen to
        // leave it unchanged.
        if (row.field != 0)
            VhwxControlProxy(m_Page, row.field).ChangeLocalizedText("-", VhString());
        m_Menus.clear();
        m_Picks.clear();
        // Candidates are numbered from 21000 and the other entry follows them, so with two
        // candidates it is 21002 although it stands at the top. For -2 nothing is queued, and the
        // chooser then dismisses the menu.
        if (row.pick != -2) m_Picks.push_back(row.pick == -1 ? 21002 : 21000 + row.pick);
        VhwxDialogScript script;
        if (row.fileAnswer != 0) script.ThenReturn(row.fileAnswer);
        m_Engine->Reset();
        Command(row.button);
        ASSERT_EQ(m_Menus.size(), 1u);
        // The source and destination buttons ask for a profile, the others for a file, which shows
        // only in the label of the first entry.
        const bool profiles = row.button == 10051 || row.button == 10054;
        EXPECT_EQ(
            m_Menus[0].entries,
            (std::vector<std::string>{profiles ? "21002 Other profile..." : "21002 Other file...",
                                      "-", "21000 A.icc", "21001 B.icc"}));
        EXPECT_EQ(Sent(), row.sent);
        // The file dialog may open only for the other entry. A candidate that opened one would be
        // caught here.
        EXPECT_EQ(script.GetShown().size(), row.fileAnswer != 0 ? 1u : 0u);
        if (row.field != 0)
        {
            EXPECT_EQ(Text(row.field), row.shown);
        }
    }
    // An empty list offers only "Other ...".
    FromEngine(5333, -1);
    m_Menus.clear();
    m_Picks.clear();
    Command(10144);
    ASSERT_EQ(m_Menus.size(), 1u);
    EXPECT_EQ(m_Menus[0].entries, (std::vector<std::string>{"21000 Other file...", "-"}));
}

// Three runs of a file dialog with their own scripts. The scripted button decides whether the
// dialog counts as confirmed, and the file reader supplies the path.
TEST_F(VhwxProfileMgrObjTest, TheSampleAndSaveCopyDialogsSendTheChosenPath)
{
    // The doubled backslashes put a backslash and a t into the text, not a tab. The dialog's
    // message is the part before the first of them, so the manager has to recognise the written
    // form as a divider.
    const VhwxScopedLanguage language(
        ProfileMgrTexts{{"SelectSampleImage", "Muster waehlen\\t\\tTIFF (*.tif)|*.tif"}});
    Build();
    const ProfileMgrFileChoice file("/picked/sample.tif");
    {
        VhwxDialogScript script;
        script.ThenReturn(wxID_OK);
        m_Engine->Reset();
        Command(10074);
        EXPECT_EQ(Sent(), std::vector<std::string>{"11149 1 0 '/picked/sample.tif'"});
        ASSERT_EQ(script.GetShown().size(), 1u);
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Muster waehlen");
    }
    // Gives the manager a current profile path. Its last part is the name that the save dialog has
    // to offer.
    FromEngine(VhProfileMgrProfileInfo, 20, "/icc/sRGB.icc");
    {
        VhwxDialogScript script;
        std::string offered;
        // A callback is used in place of a fixed answer, because the offered name can be read only
        // while the dialog exists.
        script.Then(
            [&offered](wxDialog& dialog)
            {
                if (auto* files = dynamic_cast<wxFileDialog*>(&dialog))
                    offered = VhwxUtf8(files->GetFilename());
                return int(wxID_OK);
            });
        m_Engine->Reset();
        Command(VhSaveCopyAs, wxEVT_MENU);
        // The path comes from the same reader as before, so it is the sample's path that is sent;
        // the offered name is checked apart from it.
        EXPECT_EQ(Sent(), std::vector<std::string>{"9 0 0 '/picked/sample.tif'"});
        EXPECT_EQ(offered, "sRGB.icc");
    }
    {
        VhwxDialogScript script;
        // The reader would still give a path, so an empty list here shows that the cancelled
        // answer is respected before the path is used.
        script.ThenReturn(wxID_CANCEL);
        m_Engine->Reset();
        Command(10074);
        EXPECT_TRUE(Sent().empty());
    }
}

// The queue of idle messages is driven by hand, once from inside the modal dialog and once after
// it has closed, to show both the pause and its end.
TEST_F(VhwxProfileMgrObjTest, TheComparisonDialogIsModalAndNoIdleMessageGoesOutWhileItIsOpen)
{
    const VhwxScopedLanguage language({});
    Build();
    std::string verdict;
    std::vector<int32_t> duringDialog;
    VhwxDialogScript script;
    // Runs in place of the modal loop, so the manager is still inside the delivery of the
    // comparison message when the queue is asked for its next message.
    script.Then(
        [&](wxDialog& dialog)
        {
            verdict = VhwxControlProxy(&dialog, 10120).GetText().CStr();
            m_Engine->Reset();
            // The handler takes a timer event, and such an event has to be made from a timer. The
            // timer is not started.
            wxTimer timer;
            wxTimerEvent tick(timer);
            VhwxApp::GetInstance()->SendNextQueuedMessage(tick);
            for (const VhStubMessage& message : m_Engine->Received())
                duringDialog.push_back(message.command);
            return int(wxID_OK);
        });
    FromEngine(VhGamutViewCompareProfiles, 0,
               "Name1\tA\tName2\tB\tRendering\tPerceptual\tVolume1\t100\tVolume2\t100\t"
               "Intersection\t100\tUnion\t100");
    EXPECT_EQ(verdict, "GamutsCoincide");
    EXPECT_TRUE(duringDialog.empty());
    EXPECT_EQ(script.GetShown().size(), 1u);
    // The script's count stays at 1, so an empty comparison must not open a second dialog.
    FromEngine(VhGamutViewCompareProfiles, 0, "");
    EXPECT_EQ(script.GetShown().size(), 1u) << "an empty text shows nothing";
    m_Engine->Reset();
    wxTimer timer;
    wxTimerEvent tick(timer);
    VhwxApp::GetInstance()->SendNextQueuedMessage(tick);
    EXPECT_EQ(m_Engine->Received().size(), 1u) << "idle messages go out again";
}

namespace
{
// Pairs a control with the key its text is looked up by. Several controls may share a key, as the
// four invert boxes do.
struct ProfileMgrTextKey
{
    int id;
    const char* key;
};
// Every label the page takes by key.
const ProfileMgrTextKey kProfileMgrLabelKeys[] = {
    {10022, "dClassCaption"},
    {10025, "dDCSCaption"},
    {10028, "dPCSCaption"},
    {10031, "dOtherCaption"},
    {10034, "dOtherFilterValue"},
    {10024, "dInverseChkBx"},
    {10027, "dInverseChkBx"},
    {10030, "dInverseChkBx"},
    {10033, "dInverseChkBx"},
    {10038, "dDeleteButton"},
    {10039, "Set as reference"},
    {10040, "Open..."},
    {10041, "Show File..."},
    {10042, "Save..."},
    {10044, "dPathLabel"},
    {10046, "dReferenceCheckBox"},
    {10003, "dDescriptionLabel"},
    {10005, "dCopyrightLabel"},
    {10007, "dHeaderLabel"},
    {10068, "dGamutViewRenderingLabel"},
    {10072, "dSampleDataCheckBox"},
    {10074, "dSampleDataLoadBtn"},
    {10079, "dGamutProjectionChkBx"},
    {10076, "d3DGamutInfoText"},
    {10131, "dCreateColorantTableButton"},
    {10132, "dLoadColorantTableButton"},
    {10143, "dCreateOutColorantTableButton"},
    {10144, "dLoadOutColorantTableButton"},
    {10145, "dColorantTableInfoText"},
    {10121, "dColorantTableNameLabel"},
    {10122, "dColorantTableValuesLabel"},
    {10133, "dOutColorantTableNameLabel"},
    {10134, "dOutColorantTableValuesLabel"},
    {10049, "dSrcProfileLabel"},
    {10051, "dSrcProfileButton"},
    {10052, "dDstProfileLabel"},
    {10054, "dDstProfileButton"},
    {10055, "dPDFXOutputConditionIdentifierLabel"},
    {10057, "dPDFXOutputConditionLabel"},
    {10059, "dPDFXInfoLabel"},
    {10061, "dPDFXRegistryNameLabel"},
    {10063, "dPDFXImport"},
    {10064, "dWorkflowInfoText"},
};

// The first text is the key and the second is what the tab shows when the language table has no
// entry for it.
const char* const kProfileMgrTabTexts[][2] = {{"GeneralTab", "General"},
                                              {"CurvesTab", "Curves"},
                                              {"GamutTab", "Gamut"},
                                              {"ColorantsTab", "Colorants"},
                                              {"WorkflowTab", "Workflow"}};

// In the same order as the sizers in ProfileMgrGroupLabels, since the two lists are compared entry
// by entry.
const char* const kProfileMgrGroupKeys[] = {"dProfileFilterSizer", "dColorantTableSizer",
                                            "dOutputColorantTableSizer", "dSrcDstProfileSizer",
                                            "dPDFXInformationSizer"};

// These texts are keys and defaults in one: an empty language table shows them as they are. Their
// order is that of the first four entries of the choice.
const char* const kProfileMgrRenderingTexts[] = {"Perceptual", "Relative Colorimetric",
                                                 "Saturation", "Absolute Colorimetric"};

// The group boxes have no ids, so their labels are read through the layout's global sizer
// pointers. These refer to the page that was laid out last, and that page must still exist when
// this is called. A group the layout did not create is reported as "?".
std::vector<std::string> ProfileMgrGroupLabels()
{
    std::vector<std::string> labels;
    for (wxStaticBoxSizer* group :
         {gProfileFilterSizer, gColorantTableSizer, gOutputColorantTableSizer, gSrcDstProfileSizer,
          gPDFXInformationSizer})
        labels.push_back(group ? VhwxUtf8(group->GetStaticBox()->GetLabel()) : std::string("?"));
    return labels;
}
} // namespace

// Compares a bound page with one that no object has touched. Where the language table has no
// entry, the label of the layout has to survive the binding.
TEST_F(VhwxProfileMgrObjTest, WithAnEmptyLanguageTableTheLayoutsTextsStay)
{
    const VhwxScopedLanguage language({});
    // The layout's own labels, read from a page that no object binds.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout only");
    auto* plain = new wxPanel(frame);
    ProfileMgrPageLayout(plain, false, true);
    std::vector<std::string> layoutLabels;
    for (const ProfileMgrTextKey& label : kProfileMgrLabelKeys)
        layoutLabels.push_back(VhwxControlProxy(plain, label.id).GetText().CStr());
    // Read before the frame is destroyed and before Build lays out a second page, because the
    // pointers behind it follow the newest page.
    const std::vector<std::string> layoutGroups = ProfileMgrGroupLabels();
    frame->Destroy();

    Build();
    for (size_t i = 0; i < std::size(kProfileMgrLabelKeys); ++i)
    {
        const int id = kProfileMgrLabelKeys[i].id;
        // The three buttons are the exception: binding gives them the key itself as their text, so
        // it is written out here and not taken from the layout.
        const std::string expected = id == 10040   ? "Open..."
                                     : id == 10041 ? "Show File..."
                                     : id == 10042 ? "Save..."
                                                   : layoutLabels[i];
        EXPECT_EQ(Text(id), expected) << id;
    }
    EXPECT_EQ(ProfileMgrGroupLabels(), layoutGroups);
    auto* book = dynamic_cast<wxNotebook*>(m_Page->FindWindow(10043));
    ASSERT_NE(book, nullptr);
    for (size_t page = 0; page < 5; ++page)
        EXPECT_EQ(VhwxUtf8(book->GetPageText(page)), kProfileMgrTabTexts[page][1]);
    VhwxControlProxy rendering(m_Page, 10069);
    ASSERT_EQ(rendering.GetCount(), 6);
    for (int32_t entry = 0; entry < 4; ++entry)
        EXPECT_EQ(rendering.GetItemText(entry), kProfileMgrRenderingTexts[entry]);
    // The fifth entry only divides the intents from the compensation, so it is counted but has no
    // key.
    EXPECT_EQ(rendering.GetItemText(4), "-----------------");
    EXPECT_EQ(rendering.GetItemText(5), "Blackpoint Compensation");
    EXPECT_EQ(rendering.GetValue(), 0);
}

// Gives each key a translation that is the key in angle brackets, so a label that kept its layout
// text, or took the wrong key, can be told at a glance.
TEST_F(VhwxProfileMgrObjTest, ALanguageTableReplacesEveryKey)
{
    std::vector<std::string> texts;
    std::vector<std::pair<const char*, const char*>> table;
    // Hands back an index and not a pointer. A pointer into a string would be lost if the vector
    // moved its strings while growing.
    auto translate = [&](const char* key)
    {
        texts.push_back(std::string("<") + key + ">");
        return texts.size() - 1;
    };
    std::vector<std::pair<const char*, size_t>> indices;
    texts.reserve(100);
    for (const ProfileMgrTextKey& label : kProfileMgrLabelKeys)
        indices.emplace_back(label.key, translate(label.key));
    for (const auto& tab : kProfileMgrTabTexts)
        indices.emplace_back(tab[0], translate(tab[0]));
    for (const char* key : kProfileMgrGroupKeys)
        indices.emplace_back(key, translate(key));
    for (const char* key : kProfileMgrRenderingTexts)
        indices.emplace_back(key, translate(key));
    indices.emplace_back("Blackpoint Compensation", translate("Blackpoint Compensation"));
    indices.emplace_back("Reset Filter", translate("Reset Filter"));
    // The pointers are taken only now, when no more strings are added. The table refers to them,
    // so texts has to live as long as the language scope, which it does by being declared first.
    for (const auto& [key, index] : indices)
        table.emplace_back(key, texts[index].c_str());
    const VhwxScopedLanguage language(table);
    Build();
    for (const ProfileMgrTextKey& label : kProfileMgrLabelKeys)
        EXPECT_EQ(Text(label.id), std::string("<") + label.key + ">") << label.id;
    std::vector<std::string> groups;
    for (const char* key : kProfileMgrGroupKeys)
        groups.push_back(std::string("<") + key + ">");
    EXPECT_EQ(ProfileMgrGroupLabels(), groups);
    auto* book = dynamic_cast<wxNotebook*>(m_Page->FindWindow(10043));
    ASSERT_NE(book, nullptr);
    for (size_t page = 0; page < 5; ++page)
        EXPECT_EQ(VhwxUtf8(book->GetPageText(page)),
                  std::string("<") + kProfileMgrTabTexts[page][0] + ">");
    VhwxControlProxy rendering(m_Page, 10069);
    for (int32_t entry = 0; entry < 4; ++entry)
        EXPECT_EQ(rendering.GetItemText(entry),
                  VhString(("<" + std::string(kProfileMgrRenderingTexts[entry]) + ">").c_str()));
    // The separator must not go through the lookup.
    EXPECT_EQ(rendering.GetItemText(4), "-----------------") << "the separator is no text";
    EXPECT_EQ(rendering.GetItemText(5), "<Blackpoint Compensation>");
    // The reset button has no label to compare, so its key is checked through the tooltip.
    EXPECT_EQ(VhwxUtf8(m_Page->FindWindow(10035)->GetToolTipText()), "<Reset Filter>");
}

// Fills the page with plausible contents and writes one picture per tab, then one of the
// comparison dialog. The checks are only that the pictures could be saved and that the dialog was
// shown.
TEST_F(VhwxProfileMgrObjTest, ScreenshotsOfTheFiveTabsAndTheComparisonDialog)
{
    const VhwxScopedLanguage language(
        ProfileMgrTexts{{"ProfilesFoundSelected", "%d profiles found, %d selected"}});
    Build();
    FillList(6);
    FromEngine(VhProfileMgrInfo, 1, "", 6);
    FromEngine(VhProfileMgrInfo, 2, "", 6);
    VhwxShowAndPaint(m_Frame);
    // A screenshot reads the screen, so the window has to be there before anything is captured.
    ASSERT_TRUE(VhwxSettleUntil([&] { return m_Frame->IsShownOnScreen(); }));
    for (int code = 1; code <= 17; ++code)
        FromEngine(VhProfileMgrProfileInfo, code, ("value " + std::to_string(code)).c_str());
    FromEngine(VhProfileMgrProfileInfo, 18, "Profile2 description");
    FromEngine(VhProfileMgrCurve, 0, "A2B0");
    FromEngine(VhGraphCmd, 0, "r 0 0 1 1 c 0 0 255 m 0 0 l 1 1");
    FromEngine(VhProfileMgrProfileInfo, 20, "/home/user/.local/share/icc/Profile2.icc");
    FromEngine(VhProfileMgrSelectProfile, 2);
    FromEngine(VhProfileMgrColorantCount, 4, "", kProfileMgrClrt);
    // No rows for the second colorant table, so the picture shows one filled table and one that is
    // hidden.
    FromEngine(VhProfileMgrColorantCount, 0, "", kProfileMgrClot);
    FromEngine(VhGamutViewProfileData, -1);
    FromEngine(VhGamutViewProfileData, 0,
               "Profile2\t255\t0\t0\t60\t0\t0\t60\t-60\t0\t0\t-60\tend\tWhite\t0\t0");
    auto* book = dynamic_cast<wxNotebook*>(m_Page->FindWindow(10043));
    ASSERT_NE(book, nullptr);
    const char* const files[] = {"profile-manager-general.png", "profile-manager-curves.png",
                                 "profile-manager-gamut.png", "profile-manager-colorants.png",
                                 "profile-manager-workflow.png"};
    for (size_t page = 0; page < 5; ++page)
    {
        SCOPED_TRACE(files[page]);
        book->SetSelection(page);
        // The gamut page shows the projection with the outline.
        if (page == 2)
        {
            VhwxControlProxy(m_Page, 10070).SetValue(1);
            // Setting the radio button raises no event that the test could count on, so the
            // command is delivered by hand to switch the page to the projection.
            Command(10070, wxEVT_RADIOBUTTON);
        }
        // The layout step runs as the frame's timer would run it.
        m_Manager->RequestLayout();
        m_Manager->OnTimer();
        // The lists place their rows at an idle step and paint nothing before.
        wxTheApp->ProcessIdle();
        m_Frame->Refresh();
        // Refresh only marks the window for painting; Update paints it now, and the settle step
        // lets the result reach the screen before the picture is taken.
        m_Frame->Update();
        VhwxSettle();
        EXPECT_TRUE(
            VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") + files[page]));
    }
    VhwxDialogScript script;
    script.Then(
        [](wxDialog& dialog)
        {
            // The callback stands in for the modal loop, so it has to show and paint the dialog
            // itself before there is anything to capture.
            VhwxShowAndPaint(&dialog);
            VhwxSettleUntil([&] { return dialog.IsShownOnScreen(); });
            VhwxSettle();
            EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR
                                                       "/profile-manager-comparison.png"));
            return int(wxID_OK);
        });
    FromEngine(VhGamutViewCompareProfiles, 0,
               "Name1\tProfile2.icc\tName2\tISOcoated_v2.icc\tRendering\tPerceptual\tVolume1\t900"
               "\tVolume2\t700\tIntersection\t600\tUnion\t1000");
    EXPECT_EQ(script.GetShown().size(), 1u);
}

// Checks the sizes against the same formulas that the layout step has to follow, because the
// absolute numbers depend on the theme and the fonts.
TEST_F(VhwxProfileMgrObjTest, TheTimerTickFitsTheColumnsAndTheSplitterToThePage)
{
    const VhwxScopedLanguage language({});
    Build();
    auto* header = dynamic_cast<wxListCtrl*>(m_Page->FindWindow(10008));
    ASSERT_NE(header, nullptr);
    auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(10001));
    ASSERT_NE(splitter, nullptr);
    m_Manager->OnTimer();
    EXPECT_EQ(m_List->GetColumnWidth(0), 200) << "nothing without a pending layout";
    // The request only marks the layout as pending, and the next tick carries it out and clears
    // the mark. That spares a layout for each size event while a window is being dragged.
    m_Manager->RequestLayout();
    m_Manager->OnTimer();
    EXPECT_FALSE(m_Manager->IsLayoutPending());
    const int others =
        m_List->GetColumnWidth(1) + m_List->GetColumnWidth(2) + m_List->GetColumnWidth(3);
    // The first column gets what the other three leave, but at least 50. With three columns of 80
    // a client width of 600 gives 600 - 240 = 360, while 270 would give 30 and is raised to 50.
    EXPECT_EQ(m_List->GetColumnWidth(0), std::max(50, m_List->GetClientSize().x - others));
    const int client = header->GetClientSize().x;
    // The value column takes the rest, but not less than a quarter of the list. With a width of
    // 400 and a first column of 350 the rest is 50, so it gets 100 and the list scrolls sideways.
    EXPECT_EQ(header->GetColumnWidth(1), std::max(client - header->GetColumnWidth(0), client / 4));
    wxWindow* book = m_Page->FindWindow(10043);
    // The details need the larger of two widths: the least width of their sizer, and the best
    // width of the notebook with a margin of 10.
    const int details = std::max(book->GetParent()->GetSizer()->GetMinSize().x,
                                 book->GetBestSize().x + 10);
    // The splitter has one minimum for both panes, so it takes the smaller of the two needs. The
    // larger one would keep the narrower side from shrinking to its own least width.
    EXPECT_EQ(splitter->GetMinimumPaneSize(),
              std::min(details, splitter->GetWindow1()->GetSizer()->GetMinSize().x));
}

// In the width the program opens with on a 1366 x 768 screen the tick gives the details the
// width of their widest tab, so that no tab's content is cut, while the list side keeps its own
// least width; the colorant tab scrolls over its sixteen rows instead of drawing its buttons
// over them.
TEST_F(VhwxProfileMgrObjTest, AtTheProgramsWidthTheDetailsKeepTheirWidestTab)
{
    const VhwxScopedLanguage language({});
    Build();
    // Shown and settled before the layout is requested, so that the splitter and the notebook have
    // their real sizes when the tick measures them.
    m_Frame->SetSize(1000, 640);
    m_Frame->Show();
    VhwxSettle();
    auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(10001));
    ASSERT_NE(splitter, nullptr);
    auto* book = dynamic_cast<wxNotebook*>(m_Page->FindWindow(10043));
    ASSERT_NE(book, nullptr);
    // Both tables at their full eight rows make the colorant tab as tall as it can get.
    FromEngine(VhProfileMgrColorantCount, 8, "", kProfileMgrClrt);
    FromEngine(VhProfileMgrColorantCount, 8, "", kProfileMgrClot);
    m_Manager->RequestLayout();
    m_Manager->OnTimer();
    VhwxSettle();
    EXPECT_GE(book->GetSize().x, book->GetBestSize().x);
    EXPECT_GE(splitter->GetWindow1()->GetSize().x,
              splitter->GetWindow1()->GetSizer()->GetMinSize().x);
    // The two panes together must fit into the splitter, or the widths demanded above would have
    // been met by pushing content out of sight.
    EXPECT_LE(splitter->GetWindow1()->GetSize().x + splitter->GetWindow2()->GetSize().x,
              splitter->GetClientSize().x);

    // Index 3 is the colorant tab, the fourth in the order of the tab texts. It is selected so
    // that its page gets a size and a layout.
    book->SetSelection(3);
    VhwxSettle();
    auto* colorants = dynamic_cast<wxScrolledWindow*>(book->GetPage(3));
    ASSERT_NE(colorants, nullptr);
    // The scrollable area has to be at least as high as the content needs, even where the visible
    // part is smaller.
    EXPECT_GE(colorants->GetVirtualSize().y, colorants->GetSizer()->GetMinSize().y);
    // The last colorant row of the first table lies above its buttons.
    const wxWindow* lastRow = m_Page->FindWindow(2000 + 8);
    const wxWindow* create = m_Page->FindWindow(10131);
    ASSERT_NE(lastRow, nullptr);
    ASSERT_NE(create, nullptr);
    EXPECT_LE(lastRow->GetRect().GetBottom(), create->GetRect().GetTop());
}

// A wheel over a closed filter list scrolls the page that holds it and leaves the filter as it
// was.
TEST_F(VhwxProfileMgrObjTest, TheWheelOverAFilterListScrollsThePage)
{
    const VhwxScopedLanguage language({});
    // Build is not used here, because the page has to be a scrolled window and the frame only 300
    // high, so that the content does not fit and there is something to scroll.
    m_Frame = new wxFrame(nullptr, wxID_ANY, "Profile manager", wxDefaultPosition, wxSize(1200, 300));
    auto* page = new wxScrolledWindow(m_Frame);
    // One scroll unit is 10 pixels. GetViewStart counts in these units and not in pixels.
    page->SetScrollRate(10, 10);
    m_Page = page;
    ProfileMgrPageLayout(m_Page, false, true);
    m_Frame->Show();
    VhwxSettle();
    m_Manager = std::make_unique<VhwxProfileMgrObj>();
    m_Manager->SetPartner(kProfileMgrTestModel);
    m_Manager->Bind(m_Page);
    FromEngine(VhProfileMgrDeviceClassFilter, -1);
    FromEngine(VhProfileMgrDeviceClassFilter, 0, "Any");
    FromEngine(VhProfileMgrDeviceClassFilter, 1, "Input");
    // Selects entry 0, the value that the filter must still have after the wheel has turned.
    FromEngine(VhProfileMgrDeviceClassFilter, 0);
    // If the page fitted the frame, it could not scroll and the checks below would fail for the
    // wrong reason.
    ASSERT_GT(page->GetVirtualSize().y, page->GetClientSize().y);
    wxWindow* choice = m_Page->FindWindow(10023);
    ASSERT_NE(choice, nullptr);
    m_Engine->Reset();
    for (const int rotation : {-120, -120, 120})
    {
        SCOPED_TRACE(rotation);
        int x = 0;
        int before = 0;
        page->GetViewStart(&x, &before);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetEventObject(choice);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        // The event enters at the choice, as it does when the pointer is over it, so what is
        // checked is the way it is passed on from there to the page.
        choice->GetEventHandler()->ProcessEvent(wheel);
        int after = 0;
        page->GetViewStart(&x, &after);
        // One notch is 120 and moves three lines, so from the top the view goes to 3, then 6, and
        // back to 3. Upwards it stops at 0.
        EXPECT_EQ(after, rotation < 0 ? before + 3 : std::max(0, before - 3));
        EXPECT_EQ(VhwxControlProxy(m_Page, 10023).GetValue(), 0);
    }
    // A choice that had taken the wheel would have changed the filter and told the model.
    EXPECT_TRUE(Sent().empty());
}

// Checks only that the targets are installed after the binding; what a drop does is not exercised.
TEST_F(VhwxProfileMgrObjTest, DroppedFilesGoToThePageTheListTheSampleAndTheReference)
{
    const VhwxScopedLanguage language({});
    Build();
    for (const int id : {10036, 10072, 10073, 10074, 10046, 10047})
        EXPECT_NE(m_Page->FindWindow(id)->GetDropTarget(), nullptr) << id;
    EXPECT_NE(m_Page->GetDropTarget(), nullptr);
}

TEST_F(VhwxProfileMgrObjTest, PointDataAndSceneCommandsReachTheThreeDimensionalViewWhenThereIsOne)
{
    const VhwxScopedLanguage language({});
    Build();
    // One point: red 255 at (1, 0, 0), six little-endian floats.
    const std::string point =
        std::string("00007F43") + "00000000" + "00000000" + "0000803F" + "00000000" + "00000000";
    // A null result is allowed here, unlike in the other lookups, so the cast is followed by a
    // plain test and not by an ASSERT.
    auto* view = dynamic_cast<Vhwx3DColorPane*>(m_Page->FindWindow(10065));
    FromEngine(VhColorSetData, 0, point.c_str());
    // Without GLX the view is left out; the page takes the messages all the same.
    if (view)
    {
        ASSERT_EQ(view->GetPoints().size(), 1u);
        EXPECT_EQ(view->GetPoints()[0].red, 255.0f);
        EXPECT_EQ(view->GetPoints()[0].x, 1.0f);
    }
    // There is nothing to compare afterwards; the page has to accept the command with or without a
    // view.
    FromEngine(11144, 0, "clear");
}
