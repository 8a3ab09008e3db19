#include "VhwxProfileMgrObj.h"

#include "ProfileMgrPageLayout.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxColorPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int32_t kProfileMgrTestModel = 905;
const int32_t kProfileMgrClrt = 0x636C7274;
const int32_t kProfileMgrClot = 0x636C6F74;

// Asks for a refresh while a message is being delivered to it.
class RefreshingEndpoint : public VhCommObject
{
public:
    explicit RefreshingEndpoint(VhwxProfileMgrObj* manager) : m_Manager(manager) {}
    int32_t HandleMessage(const VhCommMessage&) override
    {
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
        VhwxStartToolkit([] { return new VhwxApp; });
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Engine = &VhBoundStubEngine();
        m_Engine->Reset();
        m_Previous = VhSetPopupMenuChooser(
            [this](wxWindow&, wxMenu& menu, const wxPoint& position)
            {
                ProfileMgrShownMenu shown;
                shown.position = position;
                for (const wxMenuItem* item : menu.GetMenuItems())
                    shown.entries.push_back(
                        item->IsSeparator()
                            ? std::string("-")
                            : std::to_string(item->GetId()) + " " +
                                  VhwxUtf8(item->GetItemLabelText()));
                m_Menus.push_back(shown);
                if (m_Picks.empty()) return int(wxID_NONE);
                const int pick = m_Picks.front();
                m_Picks.erase(m_Picks.begin());
                return pick;
            });
    }

    void TearDown() override
    {
        VhSetPopupMenuChooser(m_Previous);
        m_Manager.reset();
        if (m_Frame) m_Frame->Destroy();
        wxTheApp->ProcessIdle();
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", false);
    }

    // Builds and binds the page; the stub's messages from the binding are kept apart.
    void Build()
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Profile manager", wxDefaultPosition,
                              wxSize(1200, 800));
        m_Page = new wxPanel(m_Frame);
        ProfileMgrPageLayout(m_Page, false, true);
        // The page takes the frame's size, so the splitter has room for the stored sash.
        m_Frame->SendSizeEvent();
        m_Page->Layout();
        m_Manager = std::make_unique<VhwxProfileMgrObj>();
        m_Manager->SetPartner(kProfileMgrTestModel);
        m_Manager->Bind(m_Page);
        m_BindMessages = Sent();
        m_List = dynamic_cast<wxListCtrl*>(m_Page->FindWindow(10036));
        ASSERT_NE(m_List, nullptr);
    }

    // The engine's messages apart from the preference exchanges, as "command value1 value2
    // 'text'" (target the model unless it is another, then "to target" first).
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        for (const VhStubMessage& message : m_Engine->Received())
        {
            if (message.command == VhPrefsValue) continue;
            std::string line;
            if (message.target != kProfileMgrTestModel)
                line = "to " + std::to_string(message.target) + " ";
            line += std::to_string(message.command) + " " + std::to_string(message.value1) +
                    " " + std::to_string(message.value2) + " '" + message.text + "'";
            sent.push_back(line);
        }
        return sent;
    }

    void FromEngine(int32_t command, int32_t value1, const char* text = "", int32_t value2 = 0)
    {
        m_Engine->CallUI(command, kProfileMgrTestModel, value1, text, value2);
    }

    // The stub's list of n rows "Profile<i>.icc".
    void FillList(int rows)
    {
        FromEngine(VhProfileMgrAddProfile, -1);
        for (int i = 0; i < rows; ++i)
            FromEngine(VhProfileMgrAddProfile, i,
                       ("Profile" + std::to_string(i) + ".icc\tprtr\tCMYK\tLab").c_str());
    }

    void SelectRows(const std::vector<long>& rows)
    {
        for (long row = 0; row < m_List->GetItemCount(); ++row)
            m_List->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (const long row : rows)
            m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    void Command(int id, wxEventType type = wxEVT_BUTTON)
    {
        wxCommandEvent event(type, id);
        m_Manager->OnCommand(event);
    }

    void ListEvent(wxEventType type, long row, const wxPoint& point = wxPoint(5, 5))
    {
        wxListEvent event(type, 10036);
        event.m_itemIndex = row;
        event.m_pointDrag = point;
        m_Manager->OnListEvent(event);
    }

    std::string Text(int id) const
    {
        return VhwxControlProxy(m_Page, id).GetText().CStr();
    }

    std::string Cell(wxListCtrl* list, long row, int column) const
    {
        return VhwxUtf8(list->GetItemText(row, column));
    }

    VhStubEngine* m_Engine = nullptr;
    wxFrame* m_Frame = nullptr;
    wxWindow* m_Page = nullptr;
    wxListCtrl* m_List = nullptr;
    std::unique_ptr<VhwxProfileMgrObj> m_Manager;
    std::vector<std::string> m_BindMessages;
    std::vector<ProfileMgrShownMenu> m_Menus;
    std::vector<int> m_Picks;
    VhPopupMenuChooser m_Previous;
};
} // namespace

TEST(VhwxProfileMgrObjRefreshTest, RefreshAsksTheModelUnlessAMessageIsBeingDelivered)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    VhStubEngine& engine = VhBoundStubEngine();
    engine.Reset();
    VhwxProfileMgrObj manager;
    manager.SetPartner(55);
    manager.RefreshProfiles();
    std::vector<VhStubMessage> sent = engine.Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, VhUpdateICCProfiles);
    EXPECT_EQ(sent[0].target, 55);

    engine.Reset();
    RefreshingEndpoint endpoint(&manager);
    engine.CallUI(VhSupportsCommand, 0, 0, "", 0);
    EXPECT_TRUE(engine.Received().empty());
}

TEST_F(VhwxProfileMgrObjTest, BindingAsksEveryEndpointForTheListWhoseRowsFillFourColumns)
{
    const VhwxScopedLanguage language({});
    Build();
    EXPECT_EQ(m_BindMessages, std::vector<std::string>{"to 0 5303 0 0 ''"});
    ASSERT_EQ(m_List->GetColumnCount(), 4);
    const char* const headings[] = {"Name", "Type", "DCS", "PCS"};
    const int widths[] = {200, 80, 80, 80};
    for (int column = 0; column < 4; ++column)
    {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        m_List->GetColumn(column, item);
        EXPECT_EQ(VhwxUtf8(item.GetText()), headings[column]);
        // Column 0 takes what the others leave once the layout runs; not before.
        EXPECT_EQ(m_List->GetColumnWidth(column), widths[column]) << column;
    }
    EXPECT_FALSE(m_Page->FindWindow(10040)->IsShown());
    EXPECT_FALSE(m_Page->FindWindow(10048)->IsEnabled());

    FromEngine(VhProfileMgrAddProfile, -1);
    FromEngine(VhProfileMgrAddProfile, 7, "sRGB.icc\tmntr\tRGB\tXYZ");
    FromEngine(VhProfileMgrAddProfile, 9, "Bare.icc");
    ASSERT_EQ(m_List->GetItemCount(), 2);
    EXPECT_EQ(Cell(m_List, 0, 0), "sRGB.icc");
    EXPECT_EQ(Cell(m_List, 0, 1), "mntr");
    EXPECT_EQ(Cell(m_List, 0, 2), "RGB");
    EXPECT_EQ(Cell(m_List, 0, 3), "XYZ");
    EXPECT_EQ(m_List->GetItemData(1), 1) << "the row count before insertion, not value1";
    EXPECT_EQ(Cell(m_List, 1, 0), "Bare.icc");
    EXPECT_EQ(Cell(m_List, 1, 1), "");
    FromEngine(VhProfileMgrAddProfile, 0);
    EXPECT_EQ(m_List->GetItemCount(), 0);
}

TEST_F(VhwxProfileMgrObjTest, TheCounterTakesEachOfItsFourFormsFromTheLanguageTable)
{
    struct CounterRow
    {
        const char* name;
        int found, listed;
        std::vector<long> selected;
        const char* shown;
    };
    const CounterRow rows[] = {
        {"all listed, none selected", 12, 12, {}, "12 Profile"},
        {"all listed, two selected", 12, 12, {0, 3}, "12 Profile, 2 gewaehlt"},
        {"some listed, none selected: a format other than plain %d", 12, 5, {}, "%2$d von %1$d"},
        {"some listed, one selected", 12, 5, {4}, "5 von 12, 1 gewaehlt (100%)"},
    };
    const VhwxScopedLanguage language({{"ProfilesFound", "%d Profile"},
                                       {"ProfilesFoundSelected", "%d Profile, %d gewaehlt"},
                                       {"ProfilesFoundListed", "%2$d von %1$d"},
                                       {"ProfilesFoundListedSelected", "%d von %d, %d gewaehlt (100%%)"}});
    Build();
    FillList(6);
    for (const CounterRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SelectRows(row.selected);
        FromEngine(VhProfileMgrInfo, 1, "", row.found);
        FromEngine(VhProfileMgrInfo, 2, "", row.listed);
        // An unchanged count changes nothing; the selection is counted at the next notice.
        ListEvent(wxEVT_LIST_ITEM_SELECTED, 0);
        m_Manager->OnIdle();
        EXPECT_EQ(Text(10037), row.shown);
        EXPECT_EQ(m_Manager->GetSelectedCount(), int(row.selected.size()));
    }
}

TEST_F(VhwxProfileMgrObjTest, SelectionsWaitForTheIdleStepAndARightClickSendsAtOnce)
{
    const VhwxScopedLanguage language({{"ProfilesFoundSelected", "%d found, %d selected"}});
    Build();
    FillList(12);
    FromEngine(VhProfileMgrInfo, 1, "", 12);
    FromEngine(VhProfileMgrInfo, 2, "", 12);
    m_Engine->Reset();

    // Ten rows selected with the mouse between two idle steps.
    for (long row = 0; row < 10; ++row)
    {
        m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ListEvent(wxEVT_LIST_ITEM_SELECTED, row);
    }
    EXPECT_TRUE(m_Manager->HasPendingSelection());
    EXPECT_NE(Text(10037), "12 found, 10 selected") << "not before the idle step";
    m_Manager->OnIdle();
    EXPECT_EQ(Text(10037), "12 found, 10 selected");
    EXPECT_TRUE(Sent().empty()) << "no 5303 for more than one row";
    EXPECT_FALSE(m_Manager->HasPendingSelection());
    EXPECT_TRUE(m_Page->FindWindow(10038)->IsEnabled());

    SelectRows({4});
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 4);
    ListEvent(wxEVT_LIST_ITEM_DESELECTED, 3);
    EXPECT_TRUE(Sent().empty());
    m_Manager->OnIdle();
    EXPECT_EQ(Sent(), std::vector<std::string>{"5303 4 0 ''"});

    // A right click on the selected row: the notice at once, the menu at the next idle step, at
    // the click's position.
    m_Engine->Reset();
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 4, wxPoint(30, 40));
    EXPECT_EQ(Sent(), std::vector<std::string>{"5303 4 0 ''"});
    EXPECT_TRUE(m_Menus.empty());
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 4, wxPoint(60, 70));
    ListEvent(wxEVT_LIST_ITEM_SELECTED, 4);
    m_Manager->OnIdle();
    ASSERT_EQ(m_Menus.size(), 1u) << "a second click while one waits is dropped";
    EXPECT_EQ(m_Menus[0].position, wxPoint(30, 40));
    EXPECT_EQ(Sent().size(), 1u) << "no notice while the right click waits";

    // While a message is delivered, a selection event is the program's own.
    m_Engine->Reset();
    FromEngine(VhProfileMgrSelectProfile, 2);
    EXPECT_EQ(m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5303 2 0 ''"});
    EXPECT_FALSE(m_Manager->HasPendingSelection());
}

TEST_F(VhwxProfileMgrObjTest, TheContextMenusEntriesFollowTheModelsFlagsAndTheEdition)
{
    struct MenuRow
    {
        const char* name;
        std::vector<int32_t> available;
        bool partnerEdition;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> head = {"20000 Open...", "20001 Show File...", "-"};
    const std::vector<std::string> middle = {"20002 Delete...", "20003 Duplicate...", "-",
                                             "20004 Show similar", "20005 Show All"};
    auto join = [](std::vector<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const MenuRow rows[] = {
        {"no flags", {}, false, join({head, middle})},
        {"viewer", {4980}, false, join({head, {"20011 ICC Viewer...", "-"}, middle})},
        {"reference", {5336}, false, join({head, middle, {"-", "20010 Set as reference"}})},
        {"reports", {5334}, false,
         join({head, middle,
               {"-", "20006 Generate Profile Report (PDF)", "20007 Generate Profile Report (XML)"}})},
        {"reports, partner edition", {5334}, true,
         join({head, middle, {"-", "20006 Generate Profile Report (PDF)"}})},
        {"all", {4980, 5336, 5334, 5335, 12401, 12402}, false,
         join({head, {"20011 ICC Viewer...", "-"}, middle,
               {"-", "20010 Set as reference", "-", "20006 Generate Profile Report (PDF)",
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
        for (const int32_t command : {4980, 5336, 5334, 5335, 12401, 12402})
        {
            const bool on =
                std::find(row.available.begin(), row.available.end(), command) != row.available.end();
            FromEngine(VhSupportsCommand, command, on ? "1" : "0");
        }
        m_Menus.clear();
        ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 1);
        m_Manager->OnIdle();
        ASSERT_EQ(m_Menus.size(), 1u);
        EXPECT_EQ(m_Menus[0].entries, row.entries);
    }
}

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
        {"PDF reports", 20006, true, {0, 2}, 0,
         {"5334 0 12 'Profile0'", "5334 2 12 'Profile2'"}},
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
        if (row.answer != 0) script.ThenReturn(row.answer);
        if (row.fromMenu)
        {
            m_Picks = {row.id};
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
            EXPECT_NE(VhwxUtf8(script.GetShown()[0].message).find(" 2 profiles"), std::string::npos);
        }
    }
}

TEST_F(VhwxProfileMgrObjTest, TheFilterTextGoesOutAtTheTimerTickAndResetRestoresThePlaceholder)
{
    const VhwxScopedLanguage language({{"dOtherFilterValue", "Suchtext"}});
    Build();
    auto* field = dynamic_cast<wxTextCtrl*>(m_Page->FindWindow(10034));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "Suchtext");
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
    const FilterTextRow rows[] = {
        {"a value", "Fogra", {"5310 1 0 'Fogra'"}},
        {"the placeholder", "Suchtext", {}},
        {"empty", "", {"5310 1 0 ''"}},
    };
    for (const FilterTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        for (const char* typed : {"x", row.typed})
        {
            field->ChangeValue(typed);
            Command(10034, wxEVT_TEXT);
        }
        EXPECT_TRUE(Sent().empty()) << "nothing before the tick";
        m_Manager->OnTimer();
        EXPECT_EQ(Sent(), row.sent);
        m_Manager->OnTimer();
        EXPECT_EQ(Sent(), row.sent) << "one message per pause";
    }

    m_Engine->Reset();
    field->ChangeValue("Fogra");
    Command(10035);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5312 0 0 ''"});
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "Suchtext");
    EXPECT_FALSE(m_Manager->IsFilterTextPending()) << "no change event";

    // Focus empties the placeholder and gives it back when the field is left empty.
    wxChildFocusEvent focus(field);
    m_Manager->OnChildFocus(focus);
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "");
    wxChildFocusEvent away(m_List);
    m_Manager->OnChildFocus(away);
    EXPECT_EQ(VhwxUtf8(field->GetValue()), "Suchtext");
    EXPECT_FALSE(m_Manager->IsFilterTextPending());
}

TEST_F(VhwxProfileMgrObjTest, FilterMessagesFillTheChoicesAndSetTheInvertBoxesAndCaptions)
{
    const VhwxScopedLanguage language({});
    Build();
    FromEngine(VhProfileMgrDeviceClassFilter, -1);
    FromEngine(VhProfileMgrDeviceClassFilter, 0, "All");
    FromEngine(VhProfileMgrDeviceClassFilter, 1, "Printer");
    FromEngine(VhProfileMgrDeviceClassFilter, 1, "", 1);
    VhwxControlProxy choice(m_Page, 10023);
    EXPECT_EQ(choice.GetCount(), 2);
    EXPECT_EQ(choice.GetValue(), 1);
    EXPECT_TRUE(m_Page->FindWindow(10024)->IsEnabled());
    EXPECT_EQ(VhwxControlProxy(m_Page, 10024).GetValue(), 1);
    EXPECT_EQ(m_Page->FindWindow(10022)->GetForegroundColour(), wxColour(0, 128, 0));
    FromEngine(VhProfileMgrDeviceClassFilter, 0, "", 0);
    EXPECT_FALSE(m_Page->FindWindow(10024)->IsEnabled());
    EXPECT_EQ(m_Page->FindWindow(10022)->GetForegroundColour(), wxColour(128, 128, 128));

    m_Engine->Reset();
    Command(10024, wxEVT_CHECKBOX);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5307 0 0 ''"});
}

TEST_F(VhwxProfileMgrObjTest, TheSashAndColumnWidthsAreStoredOnQuitAndRestoredWhenAboveZero)
{
    const VhwxScopedLanguage language({});
    struct RestoreRow
    {
        const char* name;
        const char* stored;
        int width0;
    };
    for (const RestoreRow& row : {RestoreRow{"nothing stored", "0", 200},
                                  RestoreRow{"stored", "600", 600}})
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        m_Engine->Answer(VhPrefsValue, VhPrefsValue, -1, 0, 0,
                         (std::string("Key = ") + row.stored).c_str());
        Build();
        EXPECT_EQ(m_List->GetColumnWidth(0), row.width0);
        auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(10001));
        ASSERT_NE(splitter, nullptr);
        if (row.width0 == 600)
        {
            EXPECT_EQ(splitter->GetSashPosition(), 600);
        }
        m_Manager.reset();
        m_Frame->Destroy();
        m_Frame = nullptr;
    }
    m_Engine->Reset();
    Build();
    m_List->SetColumnWidth(0, 234);
    m_Engine->Reset();
    FromEngine(VhQuit, 0);
    std::vector<std::string> stored;
    for (const VhStubMessage& message : m_Engine->Received())
        if (message.command == VhPrefsValue && message.value1 == 1) stored.push_back(message.text);
    auto* splitter = dynamic_cast<wxSplitterWindow*>(m_Page->FindWindow(10001));
    EXPECT_NE(std::find(stored.begin(), stored.end(),
                        "ProfileMgrMainSlashPos = " + std::to_string(splitter->GetSashPosition())),
              stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), "ProfileList/Width0 = 234"), stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), "HeaderList/Width1 = 200"), stored.end());
}
