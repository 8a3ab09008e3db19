/*
 * Drives a batch object through a stub engine and a real wx page, checking what its list,
 * controls, popup menu and tool tips show and which messages it sends back. Engine messages go in
 * through the fixture's FromEngine, user actions through OnCommand, list events and a mouse motion
 * event. Answers come out through Sent, which reads and empties the engine's record. Each test
 * begins with a freshly initialised page, no jobs and an empty record, because SetUp resets the
 * engine last.
 */
#include "VhwxABXBatchObj.h"

#include "BatchPageLayout.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhwxApp.h"
#include "VhwxPopupMenu.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <string>
#include <vector>

namespace
{
// The address of the page's messages: the engine stub calls this number, and it comes back as the
// second field of each line from Sent.
const int32_t kBatchTestModel = 61;
const int kBatchTestControls[] = {10132, 10133, 10135, 10136, 10137, 10140, 10138, 10142, 10143};

// The batch page as the main window builds and binds it, beside the stub engine; menu commands
// of the page reach the object as the main window passes them on.
class VhwxABXBatchObjTest : public testing::Test
{
protected:
    // The order matters: wx needs its application before the frame is made, and Bind looks
    // controls up by id, so the page must be filled first. The closing Reset drops whatever the
    // setup itself made the engine record.
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Engine = &VhBoundStubEngine();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "batch", wxDefaultPosition, wxSize(900, 500));
        m_Page = new wxPanel(m_Frame);
        VhCreateBatchPage(m_Page, false, true);
        m_Batch = new VhwxABXBatchObj;
        m_Batch->SetPartner(kBatchTestModel);
        Bind(m_Batch);
        m_Batch->Init(m_Page, true);
        m_Frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_Batch->OnCommand(event); });
        m_Engine->Reset();
    }
    void TearDown() override
    {
        // A test's chooser may hold references to that test's local variables, so it must not
        // outlive the test.
        VhSetPopupMenuChooser(nullptr);
        m_Batch->Release();
        m_Frame->Destroy();
        // A top-level window's Destroy only queues the deletion; the idle step carries it out, so
        // that no frame lingers into the next test.
        wxTheApp->ProcessIdle();
    }

    // Hands over the list, the three job controls and the six report and profile controls. The
    // batch object holds the roles, the page only the ids, so a changed id in the layout has to be
    // changed here as well.
    void Bind(VhwxABXBatchObj* batch)
    {
        batch->SetList(List());
        batch->SetJobControls(Find(10132), Find(10133), Find(10135));
        const std::pair<VhwxABXBatchObj::Action, int> actions[] = {
            {VhwxABXBatchObj::kPdfReport, 10136},
            {VhwxABXBatchObj::kXmlReport, 10137},
            {VhwxABXBatchObj::kPreviewProfile, 10140},
            {VhwxABXBatchObj::kOpenReport, 10138},
            {VhwxABXBatchObj::kShowInProfileManager, 10142},
            {VhwxABXBatchObj::kShowInFileManager, 10143}};
        for (const auto& [action, id] : actions)
            batch->SetActionControl(action, Find(id));
    }

    wxWindow* Find(int id) { return m_Page->FindWindow(id); }
    // Gives null when the id is absent or belongs to a window of another type.
    wxListCtrl* List() { return dynamic_cast<wxListCtrl*>(Find(10144)); }

    // Note the order: CallUI takes the text before the second value. For job messages value1 is
    // the job id; for VhSupportsCommand it is the command, and value2 its state.
    void FromEngine(int32_t command, int32_t value1, int32_t value2, const char* text = "")
    {
        m_Engine->CallUI(command, kBatchTestModel, value1, text, value2);
    }

    // Formats each recorded message as "command target value1 value2 'text'", for instance "6101
    // 61 -1 0 '21 23'". Reading empties the record, so a bare call serves to discard earlier
    // messages before the step under test.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> lines;
        for (const VhStubMessage& message : m_Engine->Received())
            lines.push_back(std::to_string(message.command) + " " + std::to_string(message.target) +
                            " " + std::to_string(message.value1) + " " +
                            std::to_string(message.value2) + " '" + message.text + "'");
        m_Engine->Reset();
        return lines;
    }

    std::string Cell(long row, int column) { return VhwxUtf8(List()->GetItemText(row, column)); }

    // No menu and a menu without entries both give an empty vector; a separator becomes "-".
    std::vector<std::string> MenuEntries()
    {
        std::vector<std::string> entries;
        wxMenu* menu = m_Batch->GetPopupMenu();
        if (!menu) return entries;
        for (const wxMenuItem* item : menu->GetMenuItems())
            // The toolkit's menu ids end below 32767: an entry's id is its action code less
            // 20000.
            entries.push_back(item->IsSeparator() ? "-" : std::to_string(item->GetId() + 20000));
        return entries;
    }

    // Calls the handler directly instead of going through wx event dispatch, so the test decides
    // which event arrives and when. The point is what the event's GetPoint returns, and matters
    // for right clicks only.
    void ListEvent(wxEventType type, const wxPoint& point = wxPoint())
    {
        wxListEvent event(type, 10144);
        event.SetEventObject(List());
        event.m_pointDrag = point;
        m_Batch->OnListEvent(event);
    }

    VhStubEngine* m_Engine = nullptr;
    // The frame owns the page and its controls, so destroying it removes them all. The batch
    // object is not a window and is given up separately with Release.
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Page = nullptr;
    VhwxABXBatchObj* m_Batch = nullptr;
};
} // namespace

TEST_F(VhwxABXBatchObjTest, InitBuildsTheColumnsAndIconsAndDisablesEveryAction)
{
    wxListCtrl* list = List();
    ASSERT_EQ(list->GetColumnCount(), 4);
    const char* const titles[] = {"Type", "Space", "Name", "State"};
    for (int column = 0; column < 4; ++column)
    {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, item);
        EXPECT_EQ(VhwxUtf8(item.GetText()), titles[column]);
    }
    ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 7);
    // The columns are fitted as for an empty list.
    EXPECT_EQ(list->GetColumnWidth(3), 200);
    // After Init nothing is allowed until the engine reports it.
    for (const int id : kBatchTestControls)
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Find(id)->IsEnabled());
    }
    EXPECT_EQ(VhwxUtf8(Find(10132)->GetToolTipText()), "eStartStr");
    EXPECT_EQ(VhwxUtf8(Find(10143)->GetToolTipText()), "BatchDlgOpenProfileExtern");

    // Init again starts the list afresh: no job rows, and the four columns once.
    FromEngine(VhABXBatchProfilerJob, 11, 0, "job");
    // The list has one job and four columns at this point, so an Init that only added to it would
    // show up in either count.
    m_Batch->Init(m_Page, true);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetColumnCount(), 4);
}

TEST_F(VhwxABXBatchObjTest, JobMessagesFillTheRowsOfTheirJobs)
{
    // The value after the id is the row's icon index. Only the first non-empty line of the text
    // becomes the name: the leading line break here is skipped, and for job 13 the carriage return
    // is cut off too.
    FromEngine(VhABXBatchProfilerJob, 11, 0, "\nFOGRA39 printer\nsecond line");
    FromEngine(VhABXBatchProfilerJob, 12, 1, "Link A");
    FromEngine(VhABXBatchProfilerJob, 13, 3, "Link B\r\nmore");
    wxListCtrl* list = List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Cell(0, 2), "FOGRA39 printer");
    EXPECT_EQ(Cell(2, 2), "Link B");
    // The item data carries the job id, which ties later messages to a row whatever its index.
    EXPECT_EQ(list->GetItemData(1), 12);
    wxListItem icon;
    // GetItem fills in only what the mask asks for, for the row set by SetId, so both must be set
    // before the call.
    icon.SetId(1);
    icon.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(icon);
    EXPECT_EQ(icon.GetImage(), 1);
    EXPECT_EQ(list->GetItemState(0, wxLIST_STATE_SELECTED), 0);

    // For this message the last value must be 1 for the text to reach the space column. With 2, or
    // with an unknown job id, that column stays as it was.
    FromEngine(VhABXBatchProfilerJobInfo, 12, 1, "RGB > CMYK");
    FromEngine(VhABXBatchProfilerJobInfo, 11, 2, "ignored");
    FromEngine(VhABXBatchProfilerJobInfo, 99, 1, "no such job");
    EXPECT_EQ(Cell(1, 1), "RGB > CMYK");
    EXPECT_EQ(Cell(0, 1), "");
    // Row index 0 is a valid match and must not be mistaken for "not found".
    FromEngine(VhABXBatchProfilerJobInfo, 11, 1, "CMYK");
    EXPECT_EQ(Cell(0, 1), "CMYK") << "the first row";

    // Positive progress is in tenths of a percent and is cut, not rounded: 455 gives "45 %", 9
    // gives "0 %". Zero means waiting, -1 empties the cell even when a text comes along, and -2
    // shows the text itself.
    struct BatchProgressRow
    {
        int32_t progress;
        const char* text;
        const char* shown;
    };
    const BatchProgressRow rows[] = {
        {0, "", "Waiting..."},
        {455, "", "45 %"},
        {10, "", "1 %"},
        {9, "", "0 %"},
        {1, "", "0 %"},
        {-1, "Starting...", ""},
        {-2, "Starting...", "Starting..."},
    };
    // All the rows go to the same job in turn, so the -1 row also proves that the "0 %" before it
    // is cleared.
    for (const BatchProgressRow& row : rows)
    {
        SCOPED_TRACE(row.progress);
        FromEngine(VhABXBatchProfilerProgress, 13, row.progress, row.text);
        EXPECT_EQ(Cell(2, 3), row.shown);
    }
    // The first and the last row take their progress as any other.
    FromEngine(VhABXBatchProfilerProgress, 11, 455);
    EXPECT_EQ(Cell(0, 3), "45 %");
    FromEngine(VhABXBatchProfilerProgress, 13, 10);
    EXPECT_EQ(Cell(2, 3), "1 %");

    FromEngine(VhABXBatchProfilerRemove, 12, 0);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemData(1), 13);
    // Removing a job that is already gone leaves the others alone.
    FromEngine(VhABXBatchProfilerRemove, 12, 0);
    EXPECT_EQ(list->GetItemCount(), 2);
    // Another model's messages are not the page's.
    m_Engine->CallUI(VhABXBatchProfilerJob, kBatchTestModel + 1, 14, "other", 0);
    EXPECT_EQ(list->GetItemCount(), 2);
    // Job id 0 with an empty text adds no row but clears the whole list.
    FromEngine(VhABXBatchProfilerJob, 0, 0, "");
    EXPECT_EQ(list->GetItemCount(), 0);
    // Progress for a job no longer listed must not bring its row back.
    FromEngine(VhABXBatchProfilerProgress, 13, 455);
    EXPECT_EQ(list->GetItemCount(), 0);
    // Nothing has read the record since SetUp, so this covers the whole test: job messages update
    // the page without any answer to the engine.
    EXPECT_TRUE(Sent().empty());
}

// A job's row is found by its id wherever it stands: the first and the last row go as a middle
// one does, and the others keep their order.
TEST_F(VhwxABXBatchObjTest, RemovingTheFirstOrTheLastJobDeletesOnlyItsRow)
{
    struct BatchRemoveRow
    {
        const char* name;
        std::vector<int32_t> removed;
        std::vector<long> left;
    };
    const BatchRemoveRow rows[] = {
        {"the first", {41}, {42, 43}},
        {"the last", {43}, {41, 42}},
        {"the first and then the new first", {41, 42}, {43}},
        {"the last and then the new last", {43, 42}, {41}},
        {"all three", {41, 42, 43}, {}},
    };
    for (const BatchRemoveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Clears the jobs of the previous table row, since the fixture is shared by the whole
        // loop.
        FromEngine(VhABXBatchProfilerJob, 0, 0, "");
        for (const int32_t job : {41, 42, 43})
            FromEngine(VhABXBatchProfilerJob, job, 0, "job");
        // Each removal shifts the rows below it up. After 41 goes, 42 stands at index 0, so a row
        // number remembered from before would delete the wrong job.
        for (const int32_t job : row.removed)
            FromEngine(VhABXBatchProfilerRemove, job, 0);
        std::vector<long> left;
        for (long item = 0; item < List()->GetItemCount(); ++item)
            left.push_back(long(List()->GetItemData(item)));
        EXPECT_EQ(left, row.left);
    }
}

TEST_F(VhwxABXBatchObjTest, ASelectionSendsTheSelectedJobsAndNoneDisablesEveryAction)
{
    for (const int32_t job : {21, 22, 23})
        FromEngine(VhABXBatchProfilerJob, job, 0, "job");
    FromEngine(VhSupportsCommand, VhABXBatchProfilerStart, 1);
    FromEngine(VhSupportsCommand, VhABXBatchProfilerStop, 1);
    FromEngine(VhSupportsCommand, VhABXBatchProfilerRemove, 1);
    // 0x7fff sets bits 0 to 14, which includes the six bits that enable report and profile
    // controls. The three job controls were enabled by their own commands just above.
    FromEngine(VhSupportsCommand, VhABXBatchProfilerOptions, 0x7fff, "eStartStr");
    for (const int id : kBatchTestControls)
        EXPECT_TRUE(Find(id)->IsEnabled()) << id;
    wxListCtrl* list = List();
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Changing the item state can raise list events of its own, so anything sent by that is
    // dropped before the one event being tested.
    Sent();
    ListEvent(wxEVT_LIST_ITEM_SELECTED);
    // The ids of the selected rows go out in list order, separated by blanks; job 22 in between is
    // not selected and is left out.
    EXPECT_EQ(Sent(), std::vector<std::string>{"6101 61 -1 0 '21 23'"});
    for (const int id : kBatchTestControls)
        EXPECT_TRUE(Find(id)->IsEnabled()) << id;
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    Sent();
    ListEvent(wxEVT_LIST_ITEM_DESELECTED);
    EXPECT_EQ(Sent(), std::vector<std::string>{"6101 61 -1 0 ''"});
    // With nothing selected the page disables its controls by itself, without waiting for a report
    // from the engine; the stub has sent none since the selection.
    for (const int id : kBatchTestControls)
        EXPECT_FALSE(Find(id)->IsEnabled()) << id;
}

TEST_F(VhwxABXBatchObjTest, TheFlagWordEnablesTheReportAndProfileControlsBitByBit)
{
    struct BatchFlagRow
    {
        int bit;
        int id;
    };
    const BatchFlagRow rows[] = {{6, 10138},  {9, 10142},  {10, 10143},
                                 {12, 10136}, {13, 10137}, {14, 10140}};
    // Each flag word replaces the one before it: after bit 6 and then bit 9, control 10138 is
    // disabled again and only 10142 is enabled.
    for (const BatchFlagRow& row : rows)
    {
        SCOPED_TRACE(row.bit);
        FromEngine(VhSupportsCommand, VhABXBatchProfilerOptions, 1 << row.bit);
        for (const BatchFlagRow& other : rows)
            EXPECT_EQ(Find(other.id)->IsEnabled(), other.id == row.id) << other.id;
        // The flag word does not touch the start control, which follows its own command report.
        EXPECT_FALSE(Find(10132)->IsEnabled());
    }
    FromEngine(VhSupportsCommand, VhABXBatchProfilerStop, 1);
    EXPECT_TRUE(Find(10133)->IsEnabled());
    FromEngine(VhSupportsCommand, VhABXBatchProfilerStop, 0);
    EXPECT_FALSE(Find(10133)->IsEnabled());
}

// The state text allows the job actions 50000 to 50002 and the flag bits allow the rest. A
// separator stands only between two groups that both have entries, so a group alone gets none.
// Bits 12, 13 and 6 give 50004, 50005 and 50007 in one group, bit 14 gives 50006 alone, and bits 9
// and 10 give 50008 and 50009.
TEST_F(VhwxABXBatchObjTest, ThePopupMenuHoldsTheAllowedActionsInGroups)
{
    struct BatchMenuRow
    {
        const char* name;
        const char* state;
        uint32_t flags;
        bool partner;
        std::vector<std::string> entries;
    };
    const BatchMenuRow rows[] = {
        {"nothing", "", 0, false, {}},
        {"job actions", "eStartStr\neDeleteStr", 0, false, {"50000", "50002"}},
        {"all",
         "eStartStr\neStopStr\neDeleteStr",
         0x7fff,
         false,
         {"50000", "50001", "50002", "-", "50004", "50005", "50007", "-", "50006", "-", "50008",
          "50009"}},
        {"reports alone", "", (1u << 12) | (1u << 6), false, {"50004", "50007"}},
        {"preview after a stop", "eStopStr", 1u << 14, false, {"50001", "-", "50006"}},
        {"file manager alone", "", 1u << 10, false, {"50009"}},
        {"preview alone", "", 1u << 14, false, {"50006"}},
        {"profile manager after one job action",
         "eStopStr",
         1u << 9,
         false,
         {"50001", "-", "50008"}},
        {"markers are case-sensitive", "estartstr", 0, false, {}},
        {"xml in the standard edition", "eStartStr", 1u << 13, false, {"50000", "-", "50005"}},
        {"xml in the partner edition", "eStartStr", 1u << 13, true, {"50000"}},
    };
    VhDataBase* settings = VhwxApp::GetInstance()->GetDataBase();
    for (const BatchMenuRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set ahead of the options message and the menu lookup. With the setting on, bit 13 no
        // longer yields entry 50005, and its separator goes too.
        settings->SetBool("KelvanorOEM", row.partner);
        FromEngine(VhSupportsCommand, VhABXBatchProfilerOptions, int32_t(row.flags), row.state);
        EXPECT_EQ(MenuEntries(), row.entries);
    }
    // The setting lives in the application's database, not in the page, so it is put back by hand.
    settings->SetBool("KelvanorOEM", false);
    wxMenu* menu = m_Batch->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
}

// Job actions send a command of their own; the others share 6108 with one bit as value. For 10138,
// 10142 and 10143 it is the bit that enables them (64 is bit 6), while for 10136, 10137 and 10140
// it lies ten lower: bit 12 enables, and 4, which is bit 2, is sent.
TEST_F(VhwxABXBatchObjTest, ControlsAndMenuEntriesSendTheirActions)
{
    struct BatchCommandRow
    {
        int id;
        const char* sent;
    };
    const BatchCommandRow rows[] = {
        {10132, "6104 61 0 0 ''"},  {10133, "6103 61 0 0 ''"},    {10135, "6105 61 0 0 ''"},
        {10136, "6108 61 4 1 ''"},  {10137, "6108 61 8 1 ''"},    {10140, "6108 61 16 1 ''"},
        {10138, "6108 61 64 1 ''"}, {10142, "6108 61 512 1 ''"},  {10143, "6108 61 1024 1 ''"},
        {50000, "6104 61 0 0 ''"},  {50002, "6105 61 0 0 ''"},    {30000, "6104 61 0 0 ''"},
        {30005, "6108 61 8 1 ''"},  {30009, "6108 61 1024 1 ''"},
    };
    // Action codes are accepted both as 50000 and up and as menu ids 20000 lower, so 30005 does
    // the same as 50005. No control has been enabled here: OnCommand sends without looking at that
    // state.
    for (const BatchCommandRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        wxCommandEvent event(wxEVT_BUTTON, row.id);
        EXPECT_EQ(m_Batch->OnCommand(event), 1);
        EXPECT_EQ(Sent(), std::vector<std::string>{row.sent});
    }
    // The result 0 tells the caller that the id was not taken. 50003 is a gap between the job
    // actions and the reports, and 10144 is the list itself.
    for (const int id : {50003, 30003, 10134, 10144})
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        EXPECT_EQ(m_Batch->OnCommand(event), 0);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VhwxABXBatchObjTest, ARightClickShowsTheMenuAtTheNextIdleStepOnly)
{
    std::vector<wxPoint> shown;
    // Captured by reference, so the test can change the reply after the chooser is installed.
    int answer = wxID_NONE;
    VhSetPopupMenuChooser(
        [&](wxWindow& window, wxMenu&, const wxPoint& position)
        {
            EXPECT_EQ(&window, List());
            shown.push_back(position);
            return answer;
        });
    // Before any options report there is no menu: the click is dropped.
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, wxPoint(10, 12));
    // The click is noted even without a menu, and the next idle step uses it up. Otherwise it
    // would pop up later, once a menu exists.
    EXPECT_TRUE(m_Batch->HasPendingRightClick());
    m_Batch->ShowPendingPopup();
    EXPECT_FALSE(m_Batch->HasPendingRightClick());
    EXPECT_TRUE(shown.empty());

    FromEngine(VhSupportsCommand, VhABXBatchProfilerOptions, 1 << 12, "eStartStr");
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, wxPoint(30, 40));
    // While one click is pending a second does not replace it: the menu appears at (30, 40), not
    // at (50, 60).
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, wxPoint(50, 60));
    EXPECT_TRUE(shown.empty());
    // The menu id of action 50004 less 20000, so choosing it must send the same message as control
    // 10136.
    answer = 30004;
    Sent();
    m_Batch->ShowPendingPopup();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], wxPoint(30, 40));
    EXPECT_EQ(Sent(), std::vector<std::string>{"6108 61 4 1 ''"});
    // The pending click was used up by the first call, so a further idle step shows nothing.
    m_Batch->ShowPendingPopup();
    EXPECT_EQ(shown.size(), 1u);

    // Without the popup flag a right click shows nothing.
    m_Batch->Init(m_Page, false);
    ListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, wxPoint(30, 40));
    m_Batch->ShowPendingPopup();
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(VhwxABXBatchObjTest, WithoutAListMessagesAndListEventsChangeNothing)
{
    // A second object with its own model number and neither list nor controls. The fixture's page
    // stays alive beside it, so a message going astray would show there.
    auto* bare = new VhwxABXBatchObj;
    bare->SetPartner(kBatchTestModel + 5);
    bare->Init(nullptr, true);
    bare->FitColumns();
    // Every message that would touch a row or a control it lacks.
    const int32_t bareModel = kBatchTestModel + 5;
    m_Engine->CallUI(VhABXBatchProfilerJob, bareModel, 1, "job", 0);
    m_Engine->CallUI(VhABXBatchProfilerJobInfo, bareModel, 1, "CMYK", 1);
    m_Engine->CallUI(VhABXBatchProfilerProgress, bareModel, 1, "", 455);
    m_Engine->CallUI(VhABXBatchProfilerRemove, bareModel, 1, "", 0);
    m_Engine->CallUI(VhSupportsCommand, bareModel, VhABXBatchProfilerStart, "", 1);
    m_Engine->CallUI(VhSupportsCommand, bareModel, VhABXBatchProfilerOptions, "eStartStr", 0x7fff);
    // The menu is built from the flags and the state text alone and so needs no list.
    EXPECT_NE(bare->GetPopupMenu(), nullptr);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, 10144);
    bare->OnListEvent(event);
    // Without a list there is no selection to report, so even a selection event sends nothing.
    EXPECT_TRUE(Sent().empty());
    bare->Release();
    // None of the messages for model 66 reached the page of model 61.
    EXPECT_EQ(List()->GetItemCount(), 0);
}

TEST_F(VhwxABXBatchObjTest, TheNameColumnTakesTheRestOfTheListWidthButAtLeast50)
{
    wxListCtrl* list = List();
    list->SetSize(wxSize(700, 200));
    m_Batch->FitColumns();
    // An empty list: the two first columns fit their headers, the last two get 200 pixels before
    // the name column takes what is left.
    EXPECT_EQ(list->GetColumnWidth(3), 200);
    const int border = list->GetWindowBorderSize().x;
    EXPECT_EQ(list->GetColumnWidth(2),
              std::max(50, list->GetClientSize().x - border - list->GetColumnWidth(0) -
                               list->GetColumnWidth(1) - 200));
    // An empty list's first two columns take their headers' widths, whatever they had.
    int headers[2];
    for (int column = 0; column < 2; ++column)
    {
        list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        headers[column] = list->GetColumnWidth(column);
        // A width of 7 fits no header, so a FitColumns that left the column alone could not pass
        // the checks below.
        list->SetColumnWidth(column, 7);
    }
    m_Batch->FitColumns();
    EXPECT_EQ(list->GetColumnWidth(0), headers[0]);
    EXPECT_EQ(list->GetColumnWidth(1), headers[1]);

    // With rows the space column takes the wider of its header and its texts.
    FromEngine(VhABXBatchProfilerJob, 31, 0, "job");
    struct SpaceWidthRow
    {
        const char* text;
        bool widerThanHeader;
    };
    const char* const longText = "a rather long colour-space description here";
    // The short text first: the toolkit remembers a column's widest text until its row goes.
    for (const SpaceWidthRow& row : {SpaceWidthRow{"x", false}, SpaceWidthRow{longText, true}})
    {
        SCOPED_TRACE(row.text);
        FromEngine(VhABXBatchProfilerJobInfo, 31, 1, row.text);
        list->SetColumnWidth(1, 7);
        m_Batch->FitColumns();
        // The list may add a margin around a text, so the long case only sets a lower bound, while
        // the short one must match the header exactly.
        if (row.widerThanHeader)
            EXPECT_GE(list->GetColumnWidth(1), list->GetTextExtent(row.text).x);
        else
            EXPECT_EQ(list->GetColumnWidth(1), headers[1]);
    }
    // Once there are rows, the type column is not fitted again: it keeps the 40 set here, and the
    // name column is worked out from that.
    list->SetColumnWidth(0, 40);
    m_Batch->FitColumns();
    EXPECT_EQ(list->GetColumnWidth(0), 40);
    EXPECT_EQ(list->GetColumnWidth(2),
              std::max(50, list->GetClientSize().x - border - 40 - list->GetColumnWidth(1) - 200));
    // The state column alone is now wider than the 700 pixel list, so the rest is negative and the
    // name column falls back to its minimum of 50.
    list->SetColumnWidth(3, 1000);
    m_Batch->FitColumns();
    EXPECT_EQ(list->GetColumnWidth(2), 50);
    EXPECT_FALSE(list->IsFrozen());
    // A list frozen by its owner stays frozen as often as it was.
    list->Freeze();
    m_Batch->FitColumns();
    EXPECT_TRUE(list->IsFrozen());
    // A single Thaw is enough, which shows that FitColumns undid its own freezing and left the
    // owner's count at one.
    list->Thaw();
    EXPECT_FALSE(list->IsFrozen());
}

// A row's reason may be longer than its column: over the row, its tool tip gives the name and
// the state in full; below the rows there is none.
TEST_F(VhwxABXBatchObjTest, TheMouseOverARowShowsItsWholeState)
{
    m_Frame->Show();
    const std::string reason = "[!] Report directory is not writable or does not exist! "
                               "/home/user/Documents/Pelto3/Reports/";
    FromEngine(VhABXBatchProfilerJob, 11, 0, "FOGRA39 printer");
    FromEngine(VhABXBatchProfilerJob, 12, 0, "Link A");
    // Only the second job gets a state. The first shows that a tip without one is the bare name,
    // with no colon after it.
    FromEngine(VhABXBatchProfilerProgress, 12, -2, reason.c_str());
    m_Batch->FitColumns();
    wxWindow* area = m_Batch->GetRowArea();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area, List()) << "the rows' own window gets the mouse";
    // The event is handled before ProcessWindowEvent returns, so the tool tip can be read straight
    // away. The point is relative to the rows' window.
    const auto moveTo = [area](const wxPoint& point)
    {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(point);
        motion.SetEventObject(area);
        area->ProcessWindowEvent(motion);
        return VhwxUtf8(area->GetToolTipText());
    };
    wxRect second;
    ASSERT_TRUE(List()->GetItemRect(1, second));
    // The rectangle is the list's; the rows' window lies below the header.
    const wxPoint inside =
        second.GetPosition() + wxPoint(4, second.height / 2) - area->GetPosition();
    EXPECT_EQ(moveTo(inside), "Link A: " + reason);
    EXPECT_EQ(moveTo(inside - wxPoint(0, second.height)), "FOGRA39 printer");
    // Three row heights below the second row is past the end of a list of two. The tip must be
    // emptied there, not left over from the row before.
    EXPECT_EQ(moveTo(inside + wxPoint(0, 3 * second.height)), "");
}
