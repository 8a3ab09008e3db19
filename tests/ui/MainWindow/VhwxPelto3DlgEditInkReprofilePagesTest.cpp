/*
 * Drives the real dialog window against a stub engine in both directions and compares the outcome
 * with tables of expected results. One path delivers a model's messages through the stub and reads
 * the controls afterwards; the other changes a control as a user would and reads what the stub
 * recorded. Both table runners build a new window for each row and bind the group's model by
 * opening its entry page. They then take a mark in the stub's log, so that traffic from the set-up
 * is not counted. Tests that need several steps, such as walking pages, saving or answering
 * dialogs, drive the window directly.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxGraphPane.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxPelto3CustomExceptionsDlg.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>
#include <wx/listctrl.h>

// The link-editing (pages 4, 5), ink-saving (10 to 12) and re-profiling (13 to 15) pages beside the
// stub engine: the models' messages set the controls, the controls' events become messages.

namespace
{
// A model's message to the window: command, value1, text, value2.
struct PageMsg
{
    int32_t command;
    int32_t value1;
    // A bare pointer that owns nothing: it is a literal, or the CStr() of a string that must live
    // until the row has been delivered.
    const char* text;
    int32_t value2;
};

// One row for RunMessageRows: the messages go in, then the listed control states and the messages
// sent back are compared. Controls that are not listed are not looked at, so a row proves nothing
// about them.
struct PageMessageRow
{
    const char* name;
    // Delivered in this order to one window, so a later message can show what it changes or leaves
    // alone after an earlier one.
    std::vector<PageMsg> messages;
    std::vector<ControlState> states;
    // What the window sends back while the messages arrive.
    std::vector<std::string> sent = {};
    // Controls set without events before the messages.
    std::vector<std::pair<int, int32_t>> preset = {};
};

// One row for RunEventRows. The setup messages arrive first, then the presets go in, and only then
// is the control changed; a preset such as a list index therefore finds the items the setup has
// added.
struct PageEventRow
{
    const char* name;
    int page;
    // Delivered before the mark is taken, so whatever the window sends in reply to it does not
    // belong in the expected messages.
    std::vector<PageMsg> setup;
    std::vector<std::pair<int, int32_t>> preset;
    int id;
    ControlInput input;
    // The complete list in order. An empty list is a claim too: the change must send nothing.
    std::vector<std::string> sent;
    std::vector<ControlState> states = {};
    // The answer to the question the event asks; 0 when it asks none.
    int answer = 0;
};

// The real ink-saving handlers, with a hook that runs inside each delivery of the model's messages.
class InkSaveDeliveryFrame : public VhwxPelto3Dlg
{
public:
    using VhwxPelto3Dlg::VhwxPelto3Dlg;
    // May be empty, in which case deliveries run as in the base class. The tests clear it once the
    // captured values are no longer meant to be used.
    std::function<void()> duringDelivery;

protected:
    void HandleInkSaveMessage(const VhCommMessage& message) override
    {
        // The base handler comes first, so the hook finds the controls already holding the model's
        // values. The hook runs after that handler has returned but before the delivery ends, so a
        // guard that lasted only as long as the base handler would not cover it.
        VhwxPelto3Dlg::HandleInkSaveMessage(message);
        if (duringDelivery) duringDelivery();
    }
};

// A page group: its entry page opens its model.
struct PageGroupInfo
{
    int entryPage;
    // The handle the window must hold after the entry page was shown. It is also the sender given
    // for the group's messages in Deliver.
    int32_t model;
    VhwxPelto3Dlg::Group group;
};

const PageGroupInfo kLinkEditGroup = {4, kLinkCreatorModel, VhwxPelto3Dlg::kLinkCreatorGroup};
const PageGroupInfo kInkSaveGroupInfo = {10, kInkSaveModel, VhwxPelto3Dlg::kInkSaveGroup};
const PageGroupInfo kReprofileGroup = {13, kReprofilerModel, VhwxPelto3Dlg::kReprofilerGroup};

// Gives the mask with bit n set, for n from 0 to 31: EditBit(2) is 4 and EditBit(12) is 4096. The
// shift is done unsigned because shifting a signed 1 into the sign bit is not portable across
// language versions; a shift of 32 or more is undefined.
constexpr int32_t EditBit(int n)
{
    return int32_t(uint32_t(1) << n);
}

// Answers file dialogs with one path for the scope.
class EditPagesFileChoice
{
public:
    // Installs a reader that stands in for the user's choice of a file. The path is captured by
    // value and can be a temporary, but the object itself is captured by pointer and must outlive
    // the dialogs it answers.
    explicit EditPagesFileChoice(const wxString& path)
    {
        // The reader that was in place is kept for the destructor to put back, so nested scopes
        // work as long as they end in the reverse order of their creation.
        m_Previous = VhSetFileDialogReader(
            [this, path](wxFileDialog& dialog)
            {
                // Recorded on each call of the reader, so the list also tells how many times a
                // choice was asked for.
                wildcards.push_back(VhwxUtf8(dialog.GetWildcard()));
                VhFileDialogChoice choice;
                choice.paths.Add(path);
                return choice;
            });
    }
    ~EditPagesFileChoice() { VhSetFileDialogReader(m_Previous); }
    // A copy would leave the installed reader pointing at the first object, and both destructors
    // would put a reader back.
    EditPagesFileChoice(const EditPagesFileChoice&) = delete;
    EditPagesFileChoice& operator=(const EditPagesFileChoice&) = delete;

    std::vector<std::string> wildcards;

private:
    VhFileDialogReader m_Previous;
};

class EditInkReprofilePagesFixture : public VhwxPelto3DlgTest
{
protected:
    // The real window on the page, the group's model bound through its entry page.
    VhwxPelto3Dlg* MakeFrame(const PageGroupInfo& group, int page)
    {
        // Written to the application's database before the window is constructed, so anything that
        // reads it while the window or its pages are built finds false, whatever an earlier test
        // left there.
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", false);
        auto* frame = new VhwxPelto3Dlg(nullptr, 0, "Pelto3");
        m_Windows.emplace_back(frame);
        // The entry page must come before the page under test, even when that is another page:
        // showing it is what gives the group its model handle. Without the handle, messages
        // delivered from the model would not match the window's.
        frame->ShowPage(group.entryPage);
        // Has to be a non-fatal check, because Google Test's ASSERT macros return without a value
        // and this function returns the window. On failure the row goes on and may report further
        // differences.
        EXPECT_EQ(frame->GetModelHandle(group.group), group.model);
        if (page != group.entryPage) frame->ShowPage(page);
        EXPECT_EQ(frame->GetCurrentPage(), page);
        return frame;
    }

    // The task panel opened on the home page runs its motion to its end, then slides in; the
    // ticks of both motions run here, counted, until it is in.
    static void SlidePanelIn(VhwxPelto3Dlg* frame)
    {
        VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
        // A window without the panel has nothing in the way of the picture, so this is no failure.
        if (!panel) return;
        const auto tickUntil = [panel](int state)
        {
            // The limit of 1000 ticks keeps a panel that never reaches the state from hanging the
            // test. The loop then simply ends, and the check of the closed state below reports it.
            for (int tick = 0; tick < 1000 && panel->GetState() != state; ++tick)
            {
                // The event only needs some timer to refer to. It is never started: OnTimer is
                // called directly, so the motion depends neither on real time nor on the event
                // loop.
                wxTimer timer;
                wxTimerEvent event(timer);
                panel->OnTimer(event);
            }
        };
        // An opening motion still under way is run to its end before the next one is started. A
        // panel in another state skips this and goes straight to the slide.
        if (panel->GetState() == VhwxSliderPanel::kOpening) tickUntil(VhwxSliderPanel::kOpen);
        panel->Slide(false);
        // Slide only starts the motion; the ticks carry it out. A screenshot taken before them
        // could catch the panel halfway.
        tickUntil(VhwxSliderPanel::kClosed);
        EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosed);
    }

    // Use this rather than Screenshot alone for pages of this window, so that the picture does not
    // depend on how far the task panel had moved.
    void PageScreenshot(VhwxPelto3Dlg* frame, const char* file)
    {
        SlidePanelIn(frame);
        Screenshot(frame, file);
    }

    // Windows left open slow every later one down.
    static void Close(wxWindow* frame)
    {
        // Destroy on a top-level window only puts it on wxWidgets' list of pending deletions, and
        // the idle processing that follows is what deletes it. The pointer must not be used after
        // this call.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Hands the messages to the window one by one, as if the model had sent them. Mind the order
    // of the arguments: CallUI and PageMsg take the text before value2, while Describe takes
    // value2 before the text.
    void Deliver(int32_t model, const std::vector<PageMsg>& messages)
    {
        for (const PageMsg& message : messages)
            m_Engine->CallUI(message.command, model, message.value1, message.text,
                             message.value2);
    }

    // Runs each row in a window of its own, so that no control value or list entry is carried from
    // one row to the next. The model is taken from the group, and the page is the same for the
    // whole table.
    void RunMessageRows(const PageGroupInfo& group, int page,
                        const std::vector<PageMessageRow>& rows)
    {
        for (const PageMessageRow& row : rows)
        {
            SCOPED_TRACE(row.name);
            VhwxPelto3Dlg* frame = MakeFrame(group, page);
            for (const auto& [id, value] : row.preset)
                VhwxControlProxy(frame, id).SetValue(value);
            // Taken after the window and its presets are ready, so the requests that opening the
            // pages sends stay out of the comparison. What follows counts only replies to the
            // delivered messages.
            const size_t mark = Sent().size();
            Deliver(group.model, row.messages);
            EXPECT_EQ(SentSince(mark), row.sent);
            ExpectStates(frame, row.states);
            Close(frame);
        }
    }

    // Runs each row in a new window on the row's own page, so one table can cover several pages of
    // a group. Besides the messages and the states it checks whether the event raised a dialog.
    void RunEventRows(const PageGroupInfo& group, const std::vector<PageEventRow>& rows)
    {
        for (const PageEventRow& row : rows)
        {
            SCOPED_TRACE(row.name);
            VhwxPelto3Dlg* frame = MakeFrame(group, row.page);
            // The setup comes before the presets, since a selection can only be set once the list
            // has its items.
            Deliver(group.model, row.setup);
            for (const auto& [id, value] : row.preset)
                VhwxControlProxy(frame, id).SetValue(value);
            VhwxDialogScript script;
            // The answer is lined up before the change, because the dialog is asked for while
            // Change runs. A row without an answer leaves the script empty.
            if (row.answer != 0) script.ThenReturn(row.answer);
            const size_t mark = Sent().size();
            Change(frame, row.id, row.input);
            EXPECT_EQ(SentSince(mark), row.sent);
            // Checks both directions: a row with an answer must raise exactly one dialog, and a
            // row without one must raise none. A question that is no longer asked fails here even
            // if the right messages go out.
            EXPECT_EQ(script.GetShown().size(), row.answer != 0 ? 1u : 0u);
            ExpectStates(frame, row.states);
            Close(frame);
        }
    }
};

// One suite per page group, so that each runs within the test time allowed.
class VhwxPelto3DlgLinkEditPagesTest : public EditInkReprofilePagesFixture
{
};
class VhwxPelto3DlgInkSaveMessagesTest : public EditInkReprofilePagesFixture
{
};
class VhwxPelto3DlgInkSaveEventsTest : public EditInkReprofilePagesFixture
{
};
class VhwxPelto3DlgReprofilerPagesTest : public EditInkReprofilePagesFixture
{
};

} // namespace

// Command 3 carries no value of its own: value1 names another command, and the text says whether
// that command's controls are on offer. So {3, 4041, "1"} enables the Save button, whereas 4046
// sent directly ticks the exception boxes.
TEST_F(VhwxPelto3DlgLinkEditPagesTest, LinkEditingMessagesSetTheControls)
{
    // The masks read bit by bit: "33" is 1 + 32, bits 0 and 5, which enables 10249 and 10255 but
    // not 10250 (bit 2) or 10256 (bit 12). Profile sizes are not list indexes: -1 selects index 1
    // and -2 index 3, while the unknown 7 leaves the selection alone. List items must arrive in
    // order; index 5 in an empty list is dropped and the list stays disabled.
    const std::vector<PageMessageRow> rows = {
        {"Save enabled by its flag, the exception range disabled",
         {{3, 4041, "1", 0}, {3, 4047, "0", 0}},
         {{10207, kStateEnabled, 1},
          {10258, kStateEnabled, 0},
          {10259, kStateEnabled, 0},
          {10260, kStateEnabled, 0}}},
        {"exception boxes enabled by the bits",
         {{3, 4046, "33", 0}},
         {{10249, kStateEnabled, 1},
          {10255, kStateEnabled, 1},
          {10250, kStateEnabled, 0},
          {10256, kStateEnabled, 0}}},
        {"bit 12 alone",
         {{3, 4046, "4096", 0}},
         {{10256, kStateEnabled, 1}, {10249, kStateEnabled, 0}}},
        {"embed profiles shown", {{3, 4146, "1", 3}}, {{10302, kStateShown, 1}}},
        {"embed profiles hidden again",
         {{3, 4146, "1", 3}, {3, 4146, "0", 3}},
         {{10302, kStateShown, 0}}},
        {"embed profiles left alone without value2 3",
         {{3, 4146, "1", 3}, {3, 4146, "0", 4}},
         {{10302, kStateShown, 1}}},
        {"exceptions ticked by their bits",
         {{4046, EditBit(2) | EditBit(8) | EditBit(12), "", 0}},
         {{10250, kStateValue, 1},
          {10251, kStateValue, 1},
          {10256, kStateValue, 1},
          {10249, kStateValue, 0},
          {10255, kStateValue, 0}}},
        {"exception range without an echo",
         {{4047, 25, "", 0}},
         {{10259, kStateValue, 25}, {10260, kStateText, 0, "25"}}},
        {"profile name, size and format, chart status",
         {{4049, 0, "Edited link", 0}, {4044, -2, "", 0}, {4045, 4, "", 0}, {3023, 0, "Chart.txt", 0}},
         {{10295, kStateText, 0, "Edited link"},
          {10299, kStateValue, 3},
          {10297, kStateValue, 1},
          {10229, kStateText, 0, "Chart.txt"}}},
        {"profile size 7 changes nothing",
         {{4044, -1, "", 0}, {4044, 7, "", 0}},
         {{10299, kStateValue, 1}}},
        {"source 0 is Unknown and enables the choice",
         {{4050, 0, "", 0}},
         {{10232, kStateCount, 1}, {10232, kStateItem, 0, "Unknown"}, {10232, kStateEnabled, 1}}},
        {"destination profiles, the first saying what is missing",
         {{4051, 0, "Choose the chart's CMYK profile", 0}, {4051, 1, "Dest.icc", 0}},
         {{10234, kStateCount, 2},
          {10234, kStateItem, 0, "Choose the chart's CMYK profile"},
          {10234, kStateItem, 1, "Dest.icc"},
          {10234, kStateEnabled, 1}}},
        {"an item beyond the list leaves it empty and disabled",
         {{4050, 5, "Far.icc", 0}},
         {{10232, kStateCount, 0}, {10232, kStateEnabled, 0}}},
        {"patch information by value1",
         {{3012, 0, "12 / 40", 0},
          {3012, 1, "D50 src", 0},
          {3012, 2, "dst", 0},
          {3012, 5, "white", 0},
          {3012, 7, "black", 0},
          {3012, 8, "warn", 0},
          {3012, 3, "nowhere", 0}},
         {{10237, kStateText, 0, "12 / 40"},
          {10244, kStateText, 0, "D50 src"},
          {10245, kStateText, 0, "dst"},
          {10246, kStateText, 0, "white"},
          {10247, kStateText, 0, "black"},
          {10248, kStateText, 0, "warn"}}},
    };
    // The whole table runs on page 4, though some rows read controls that the event table uses on
    // page 5, such as 10295 and 10302. Messages must reach controls of a page that is not in
    // front.
    RunMessageRows(kLinkEditGroup, 4, rows);
}

// Follows one window through several deliveries, because the grid's state is built from more than
// one message: 3011 brings one set of colours, 3021 the other, and 3029 the marks.
TEST_F(VhwxPelto3DlgLinkEditPagesTest, LinkEditingGridShowsMeasuredReferenceAndMarks)
{
    VhwxPelto3Dlg* frame = MakeFrame(kLinkEditGroup, 4);
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(Find(frame, 10235));
    // Fatal, because the lines below dereference the grid; a failed cast must end the test here.
    ASSERT_NE(grid, nullptr);
    // Two colour records in one string. It is kept in a variable because the messages below hold
    // only a pointer into it.
    const VhString colours = VhwxColourRecords({wxColour(255, 0, 0), wxColour(0, 0, 255)});
    // Set without an event, so nothing happens until colours arrive. The box is read at that
    // moment: ticked gives display mode 1, and clearing it before the next delivery gives mode 0.
    VhwxControlProxy(frame, 10228).SetBool(true);
    Deliver(kLinkCreatorModel, {{3011, 2, colours.CStr(), 0}});
    EXPECT_EQ(grid->GetDisplayMode(), 1);
    EXPECT_EQ(grid->GetColorCount(), 2);
    // Entries need both sets. The two measured colours alone fill the grid but do not count until
    // 3021 has arrived.
    EXPECT_FALSE(frame->HasEntries(10235)) << "the reference is missing";
    VhwxControlProxy(frame, 10228).SetBool(false);
    Deliver(kLinkCreatorModel, {{3021, 1, colours.CStr(), 0}});
    EXPECT_EQ(grid->GetDisplayMode(), 0);
    EXPECT_TRUE(grid->GetShowCmp());
    EXPECT_TRUE(frame->HasEntries(10235));
    // The same colours with value1 0 in place of 1: the comparison view goes off, so value1
    // decides it and not the presence of the colours.
    Deliver(kLinkCreatorModel, {{3021, 0, colours.CStr(), 0}});
    EXPECT_FALSE(grid->GetShowCmp());
    Deliver(kLinkCreatorModel, {{3029, 0, "255 0 0 0", 0}});
    wxColour mark;
    EXPECT_TRUE(grid->GetMarkColour(0, mark));
    // Shows the current page once more, which brings its buttons up to date now that the grid has
    // both sets of colours.
    frame->ShowPage(4);
    EXPECT_TRUE(Find(frame, 10207)->IsEnabled());
    PageScreenshot(frame, "Pelto3-page4.png");
}

TEST_F(VhwxPelto3DlgLinkEditPagesTest, LinkEditingEventsSendTheirMessages)
{
    // Builds an expected message with the model's handle filled in. It takes its arguments in the
    // order of PageMsg and swaps the last two for Describe.
    const auto m = [this](int32_t command, int32_t value1, const char* text = "",
                          int32_t value2 = 0)
    { return Describe(command, kLinkCreatorModel, value1, value2, text); };
    // A tick sends the state of the whole group, not just the box that changed: presets for bits 0
    // and 12 plus a tick on bit 2 give 1 + 4 + 4096 = 4101, and all eight boxes give 4981. Sizes
    // are translated back from the list, so index 2 sends 0 and index 4 sends -3. The range slider
    // and its field follow each other, yet one change sends one message.
    const std::vector<PageEventRow> rows = {
        {"source profile",
         4,
         {{4050, 0, "", 0}, {4050, 1, "A.icc", 0}},
         {},
         10232,
         1,
         {m(4050, 1)}},
        {"destination profile",
         4,
         {{4051, 0, "", 0}, {4051, 1, "A.icc", 0}, {4051, 2, "B.icc", 0}},
         {},
         10234,
         2,
         {m(4051, 2)}},
        {"pure primaries alone give 32", 4, {}, {}, 10255, 1, {m(4046, 32)}},
        {"three exceptions",
         4,
         {},
         {{10249, 1}, {10256, 1}},
         10250,
         1,
         {m(4046, EditBit(0) | EditBit(2) | EditBit(12))}},
        {"every box", 4, {}, {{10249, 1}, {10250, 1}, {10251, 1}, {10252, 1}, {10253, 1},
                              {10254, 1}, {10255, 1}}, 10256, 1,
         {m(4046, EditBit(0) | EditBit(2) | EditBit(4) | EditBit(5) | EditBit(6) | EditBit(8) |
                      EditBit(9) | EditBit(12))}},
        {"every box cleared", 4, {}, {{10249, 1}}, 10249, 0, {m(4046, 0)}},
        {"range slider", 4, {}, {}, 10259, 30, {m(4047, 30)}, {{10260, kStateText, 0, "30"}}},
        {"range field", 4, {}, {}, 10260, "45", {m(4047, 45)}, {{10259, kStateValue, 45}}},
        {"chart fit option sends nothing", 4, {}, {}, 10228, 1, {}},
        {"profile name", 5, {}, {}, 10295, "Proof edit", {m(4049, 0, "Proof edit")}},
        {"profile format", 5, {}, {}, 10297, 1, {m(4045, 4)}},
        {"profile size Medium", 5, {}, {}, 10299, 2, {m(4044, 0)}},
        {"profile size Very Large", 5, {}, {}, 10299, 4, {m(4044, -3)}},
        {"embed profiles", 5, {}, {}, 10302, 1, {m(4146, 3, "", 3)}},
        {"embed profiles off", 5, {}, {}, 10302, 0, {m(4146, 3, "", 0)}},
        {"captions send nothing", 4, {}, {}, 10258, 0, {}},
    };
    RunEventRows(kLinkEditGroup, rows);
}

// The same button does two things: on page 4 it moves on to page 5, and on page 5 it saves. Each
// row walks both steps in a new window.
TEST_F(VhwxPelto3DlgLinkEditPagesTest, LinkEditingNextAndSaveFlags)
{
    struct SaveRow
    {
        const char* name;
        bool previewShown, previewEnabled, previewChecked;
        bool reportShown, reportEnabled, reportChecked;
        // The value2 expected with command 4041. An offered preview gives 1 and its tick adds 4;
        // an offered report gives 2 and its tick adds 8.
        int32_t flags;
    };
    // The two options are offered on different terms. The preview counts as soon as it is shown,
    // even disabled, so shown and ticked gives 1 + 4 = 5. The report must be shown and enabled:
    // then its tick gives 2 + 8 = 10, but disabled it gives 0 although it is ticked. A tick on an
    // option that is not offered is ignored.
    const SaveRow rows[] = {
        {"nothing offered", false, true, true, false, true, true, 0},
        {"preview shown and checked", true, true, true, false, true, false, 5},
        {"preview shown though disabled", true, false, false, false, true, false, 1},
        {"report shown and enabled, checked", false, true, false, true, true, true, 10},
        {"report disabled is not offered", false, true, false, true, false, true, 0},
    };
    for (const SaveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxPelto3Dlg* frame = MakeFrame(kLinkEditGroup, 4);
        size_t mark = Sent().size();
        Change(frame, 10207, int32_t(0));
        EXPECT_EQ(frame->GetCurrentPage(), 5);
        // Only the page's own refresh and the request for new profile lists go out.
        EXPECT_EQ(SentSince(mark),
                  (std::vector<std::string>{Describe(12196, kLinkCreatorModel, 0, 0, ""),
                                            Describe(12197, kLinkCreatorModel, 0, 0, "")}));
        // Filled in without an event, so the name does not go out on its own; the save has to read
        // it from the field.
        VhwxControlProxy(frame, 10295).ChangeLocalizedText("Proof edit", VhString());
        // Sets the three properties separately, since the rows need combinations such as ticked
        // but hidden.
        const auto set = [&](int id, bool shown, bool enabled, bool checked)
        {
            VhwxControlProxy option(frame, id);
            option.Show(shown);
            option.Enable(enabled);
            option.SetBool(checked);
        };
        set(10301, row.previewShown, row.previewEnabled, row.previewChecked);
        set(10300, row.reportShown, row.reportEnabled, row.reportChecked);
        // Moved forward so that the messages of the page change are left out and the save must be
        // the single message that follows.
        mark = Sent().size();
        Change(frame, 10207, int32_t(0));
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(
                                       4041, kLinkCreatorModel, 0, row.flags, "Proof edit")});
        Close(frame);
    }
}

TEST_F(VhwxPelto3DlgLinkEditPagesTest, TheChartButtonSendsTheChosenPathAndACancelNothing)
{
    VhwxPelto3Dlg* frame = MakeFrame(kLinkEditGroup, 4);
    // Must stay in scope until the last press, as its destructor takes the reader away again.
    EditPagesFileChoice choice("/data/Edited chart.txt");
    VhwxDialogScript script;
    // The answers are used up in the order they were given: the first press meets the cancel, the
    // second the OK.
    script.ThenReturn(wxID_CANCEL);
    script.ThenReturn(wxID_OK);
    const size_t mark = Sent().size();
    Change(frame, 10227, int32_t(0));
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
    Change(frame, 10227, int32_t(0));
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(3023, kLinkCreatorModel, 0, 0,
                                                                 "/data/Edited chart.txt")});
    // Fatal, because the next lines index the first entry.
    ASSERT_EQ(script.GetShown().size(), 2u);
    EXPECT_EQ(script.GetShown()[0].type, "file");
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Select a file");
    // Two dialogs were shown but one wildcard was recorded: the reader is asked only after a
    // dialog ended with OK.
    EXPECT_EQ(choice.wildcards, std::vector<std::string>{"*.*"});
}

// Most rows concern 4250, whose text holds a number and a keyword. The number goes to the slider
// and its field, the keyword picks the mode in 10343.
TEST_F(VhwxPelto3DlgInkSaveMessagesTest, InkSavingMessagesSetTheControls)
{
    // For 4250 the keyword gives 0 for Auto or none, 1 for BalanceCMY and 2 for Profile. The total
    // is held between 0 and 400, so 500 becomes 400 and -20 becomes 0; the box 10358 is on offer
    // below 200 only. In 4282 bit 0 is 10357, bit 1 is 10359 and bit 2 is 10358. The mask in {3,
    // 4282, "1", 5} offers bits 0 and 2, and a box withdrawn this way loses its tick as well.
    const std::vector<PageMessageRow> rows = {
        {"250 Profile",
         {{4250, 0, "250 Profile", 0}},
         {{10343, kStateValue, 2},
          {10345, kStateValue, 250},
          {10346, kStateText, 0, "250"},
          {10358, kStateEnabled, 0}}},
        {"150 Auto",
         {{4250, 0, "250 Profile", 0}, {4250, 0, "150 Auto", 0}},
         {{10343, kStateValue, 0},
          {10345, kStateValue, 150},
          {10346, kStateText, 0, "150"},
          {10358, kStateEnabled, 1}}},
        {"500 is clamped to 400",
         {{4250, 0, "500 BalanceCMY", 0}},
         {{10343, kStateValue, 1}, {10345, kStateValue, 400}, {10346, kStateText, 0, "400"}}},
        {"199 keeps the secondaries", {{4250, 0, "199 Auto", 0}}, {{10358, kStateEnabled, 1}}},
        {"200 gives them up", {{4250, 0, "200 Auto", 0}}, {{10358, kStateEnabled, 0}}},
        {"a text with no number gives 0",
         {{4250, 0, "300 Profile", 0}, {4250, 0, "Profile", 0}},
         {{10343, kStateValue, 2}, {10346, kStateText, 0, "0"}, {10358, kStateEnabled, 1}}},
        {"no keyword is Auto",
         {{4250, 0, "300 Profile", 0}, {4250, 0, "320", 0}},
         {{10343, kStateValue, 0}, {10345, kStateValue, 320}}},
        {"below 0 is clamped to 0", {{4250, 0, "-20 Auto", 0}}, {{10346, kStateText, 0, "0"}}},
        {"options 1 tick only the black",
         {{4282, 7, "", 0}, {4282, 1, "", 0}},
         {{10357, kStateValue, 1}, {10359, kStateValue, 0}, {10358, kStateValue, 0}}},
        {"options 6",
         {{4282, 6, "", 0}},
         {{10357, kStateValue, 0}, {10359, kStateValue, 1}, {10358, kStateValue, 1}}},
        {"options offered by none",
         {{4282, 7, "", 0}, {3, 4282, "1", 0}},
         {{10357, kStateEnabled, 0},
          {10359, kStateEnabled, 0},
          {10358, kStateEnabled, 0},
          {10357, kStateValue, 0},
          {10359, kStateValue, 0},
          {10358, kStateValue, 0}}},
        {"options offered by bits 0 and 2",
         {{4282, 7, "", 0}, {3, 4282, "1", 5}},
         {{10357, kStateEnabled, 1},
          {10359, kStateEnabled, 0},
          {10358, kStateEnabled, 1},
          {10357, kStateValue, 1},
          {10359, kStateValue, 0},
          {10358, kStateValue, 1}}},
        {"custom exceptions ticked",
         {{4257, 1, "Skin\t10 20 30 0\t1", 1}},
         {{10360, kStateValue, 1}}},
        {"custom exceptions with value1 0 change nothing",
         {{4257, 0, "Skin\t10 20 30 0\t1", 1}},
         {{10360, kStateValue, 0}}},
        {"custom exceptions withdrawn",
         {{4257, 1, "Skin\t10 20 30 0\t1", 1}, {3, 4257, "0", 0}},
         {{10360, kStateEnabled, 0}, {10360, kStateValue, 0}, {10361, kStateEnabled, 0}}},
        {"ink controls disabled, Save enabled, configuration buttons disabled",
         {{3, 4250, "0", 0}, {3, 4126, "0", 0}, {3, 4127, "0", 0}, {3, 4245, "0", 0},
          {3, 4261, "0", 0}, {3, 4238, "1", 0}, {3, 4249, "0", 2}, {3, 4249, "0", 3}},
         {{10207, kStateEnabled, 1},
          {10339, kStateEnabled, 0},
          {10338, kStateEnabled, 0},
          {10345, kStateEnabled, 0},
          {10346, kStateEnabled, 0},
          {10352, kStateEnabled, 0},
          {10353, kStateEnabled, 0},
          {10355, kStateEnabled, 0},
          {10356, kStateEnabled, 0},
          {10349, kStateEnabled, 0},
          {10350, kStateEnabled, 0},
          {10340, kStateEnabled, 0}}},
        {"pairs without an echo",
         {{4126, 30, "", 0}, {4127, 40, "", 0}, {4245, 25, "", 0}},
         {{10352, kStateValue, 30},
          {10353, kStateText, 0, "30"},
          {10355, kStateValue, 40},
          {10356, kStateText, 0, "40"},
          {10349, kStateValue, 25},
          {10350, kStateText, 0, "25"}}},
        {"hint, printer profiles, save fields, shared configuration and method",
         {{4128, 1, "Hint", 0},
          {4128, 0, "ignored", 0},
          {4231, 0, "Press.icc", 0},
          {4233, 1, "Proof.icc", 0},
          {4235, -3, "", 0},
          {4252, 4, "", 0},
          {4254, 0, "Less ink", 0},
          {4261, 1, "", 0},
          {4281, 2, "", 0}},
         {{10347, kStateText, 0, "Hint"},
          {10364, kStateCount, 2},
          {10364, kStateItem, 1, "Proof.icc"},
          {10373, kStateValue, 4},
          {10371, kStateValue, 1},
          {10369, kStateText, 0, "Less ink"},
          {10340, kStateValue, 1},
          {10341, kStateValue, 2}}},
        {"configurations on both pages",
         {{4249, 0, "", -2}, {4249, 5, "Standard", -1}, {4249, 7, "Mine", -1}, {4249, 7, "", 0}},
         {{10366, kStateCount, 2},
          {10366, kStateValue, 1},
          {10337, kStateCount, 2},
          {10337, kStateValue, 1}}},
    };
    // Runs on page 11 while some rows read controls of pages 10 and 12. Configurations have to
    // reach both 10366 and 10337, where the message with id 7 selects index 1: ids are looked up,
    // not used as positions.
    RunMessageRows(kInkSaveGroupInfo, 11, rows);
}

// The picture behind the graph is read back where only its backdrop lies; the oracle is the
// picture file itself.
TEST_F(VhwxPelto3DlgInkSaveMessagesTest, InkSavingOptionsChooseTheGraphsPicture)
{
    // Pairs the option bits with the picture file they must bring up.
    struct PictureRow
    {
        int32_t options;
        const char* picture;
    };
    // Bit 0 makes the choice: 1 has it set and shows the second picture, while 0 and 6, which is
    // bits 1 and 2, both show the first.
    const PictureRow rows[] = {{1, "SampleParvane2.png"}, {0, "SampleParvane.png"},
                               {6, "SampleParvane.png"}};
    // Samples one point by proportion, a quarter across and 15 percent down, so images of
    // different sizes are compared at the same place. For the 200 by 200 graph that is x 50, y 30.
    const auto pixel = [](const wxImage& image)
    {
        const int x = image.GetWidth() / 4, y = image.GetHeight() * 3 / 20;
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    for (const PictureRow& row : rows)
    {
        SCOPED_TRACE(row.picture);
        VhwxPelto3Dlg* frame = MakeFrame(kInkSaveGroupInfo, 11);
        auto* graph = dynamic_cast<VhwxGraphPane*>(Find(frame, 10362));
        ASSERT_NE(graph, nullptr);
        graph->SetSize(wxSize(200, 200));
        // Switched on first so that the check after the delivery can see it being switched off;
        // without this, a graph that already had no grid would pass.
        graph->SetGrid(true);
        Deliver(kInkSaveModel, {{4282, row.options, "", 0}});
        EXPECT_FALSE(graph->GetGrid());
        // Drawn after the message has arrived, because the chosen picture shows only in the drawn
        // chart.
        const wxColour shown = pixel(graph->DrawChart().ConvertToImage());
        wxImage picture;
        // Loaded by a bare file name, so the test depends on its working directory. Fatal, since
        // reading pixels from an image that failed to load is not valid.
        ASSERT_TRUE(picture.LoadFile(row.picture, wxBITMAP_TYPE_PNG));
        const wxColour expected = pixel(picture);
        // Compared within 4 levels for each channel, as the graph draws the picture at its own
        // size and the result need not match the file exactly.
        EXPECT_NEAR(shown.Red(), expected.Red(), 4);
        EXPECT_NEAR(shown.Green(), expected.Green(), 4);
        EXPECT_NEAR(shown.Blue(), expected.Blue(), 4);
        Close(frame);
    }
    // The two pictures differ where they are compared.
    wxImage first, second;
    ASSERT_TRUE(first.LoadFile("SampleParvane.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(second.LoadFile("SampleParvane2.png", wxBITMAP_TYPE_PNG));
    // If the two were equal at this point, the loop above would pass whichever picture the graph
    // had chosen.
    EXPECT_NE(pixel(first), pixel(second));
}

// Counterpart of the message table: the same commands, now produced by the user's changes on pages
// 10 to 12.
TEST_F(VhwxPelto3DlgInkSaveEventsTest, InkSavingEventsSendTheirMessages)
{
    const auto m = [this](int32_t command, int32_t value1, const char* text = "",
                          int32_t value2 = 0)
    { return Describe(command, kInkSaveModel, value1, value2, text); };
    // Configurations are sent by id: index 2 in the list A, separator, B sends 7, and the
    // separator with id -1 sends nothing. Deleting asks first, then sends 7 with value2 2 and
    // chooses the remaining 3. A total moved or typed under Auto turns the mode into BalanceCMY,
    // but under Profile it stays Profile. Ticking 10358 beside 10359 sends 4 + 2 = 6.
    const std::vector<PageEventRow> rows = {
        {"printer profile sends source and destination",
         10,
         {{4231, 0, "A.icc", 0}, {4231, 1, "B.icc", 0}},
         {},
         10364,
         1,
         {m(4231, 1), m(4233, 1)}},
        {"configuration on page 10",
         10,
         {{4249, 3, "A", -1}, {4249, -1, "---", -1}, {4249, 7, "B", -1}},
         {},
         10366,
         2,
         {m(4249, 7)}},
        {"a separator sends nothing",
         11,
         {{4249, 3, "A", -1}, {4249, -1, "---", -1}},
         {},
         10337,
         1,
         {}},
        {"delete a configuration",
         11,
         {{4249, 3, "A", -1}, {4249, 7, "B", -1}},
         {{10337, 1}},
         10339,
         0,
         {m(4249, 7, "", 2), m(4249, 3, "", 0)},
         {},
         wxID_YES},
        {"shared configuration", 11, {}, {}, 10340, 1, {m(4261, 1)}},
        {"method", 11, {}, {}, 10341, 2, {m(4281, 2)}},
        {"ink-limit mode Custom sends BalanceCMY",
         11,
         {},
         {{10345, 250}},
         10343,
         1,
         {m(4250, 0, "250 BalanceCMY")}},
        {"the slider moved under Auto makes the total the user's",
         11,
         {},
         {{10343, 0}},
         10345,
         320,
         {m(4250, 0, "320 BalanceCMY")},
         {{10346, kStateText, 0, "320"}, {10343, kStateValue, 1}}},
        {"a total typed under Auto is kept",
         11,
         {},
         {{10343, 0}, {10345, 395}},
         10346,
         "260",
         {m(4250, 0, "260 BalanceCMY")},
         {{10345, kStateValue, 260}, {10343, kStateValue, 1}}},
        {"a typed field moves the slider",
         11,
         {},
         {{10343, 2}, {10345, 250}},
         10346,
         "180",
         {m(4250, 0, "180 Profile")},
         {{10345, kStateValue, 180}}},
        {"ink saving pair", 11, {}, {}, 10349, 20, {m(4245, 20)}, {{10350, kStateText, 0, "20"}}},
        {"black start field", 11, {}, {}, 10353, "35", {m(4126, 35)}, {{10352, kStateValue, 35}}},
        {"black width slider", 11, {}, {}, 10355, 60, {m(4127, 60)}},
        {"preserve black alone", 11, {}, {}, 10357, 1, {m(4282, 1)}},
        {"preserve skin tones and secondaries", 11, {}, {{10359, 1}}, 10358, 1, {m(4282, 6)}},
        {"custom exceptions box sends the stored text",
         11,
         {{4257, 1, "Skin\t10 20 30 0\t1", 0}},
         {},
         10360,
         1,
         {m(4257, 1, "Skin\t10 20 30 0\t1", 1)}},
        {"profile name", 12, {}, {}, 10369, "Less ink", {m(4254, 0, "Less ink")}},
        {"profile format", 12, {}, {}, 10371, 1, {m(4252, 4)}},
        {"profile size Small", 12, {}, {}, 10373, 1, {m(4235, -1)}},
        {"embed profiles", 12, {}, {}, 10375, 1, {m(4146, 3, "", 3)}},
        {"captions send nothing", 11, {}, {}, 10342, 0, {}},
    };
    RunEventRows(kInkSaveGroupInfo, rows);
}

// Control changes made while the engine delivers a message are the engine's: the ink limit's
// go not back. The other controls have no guard; the model's own messages set them without events.
TEST_F(VhwxPelto3DlgInkSaveMessagesTest, InkLimitEventsDuringADeliverySendNothing)
{
    struct GuardRow
    {
        int id;
        // True where a change made during a delivery must stay silent, false where it is sent all
        // the same.
        bool guarded;
    };
    // The three parts of the ink limit, plus 10349 as a control without the guard. That last row
    // shows that the hook really does raise events, so silence in the others means something.
    const GuardRow rows[] = {{10343, true}, {10345, true}, {10346, true}, {10349, false}};
    for (const GuardRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        // Built by hand because MakeFrame creates the plain window, which has no hook.
        auto* frame = new InkSaveDeliveryFrame(nullptr, 0, "Pelto3");
        m_Windows.emplace_back(frame);
        // Binds the model before page 11 is shown, as MakeFrame does with a group's entry page.
        frame->ShowPage(10);
        frame->ShowPage(11);
        ASSERT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kInkSaveGroup), kInkSaveModel);
        size_t mark = Sent().size();
        // Captures by reference and runs inside the Deliver call below, so the frame and the row
        // are still alive when it is called.
        frame->duringDelivery = [&] { Change(frame, row.id, int32_t(1)); };
        Deliver(kInkSaveModel, {{4250, 0, "300 Auto", 0}});
        // Cleared before the later deliveries, which must run without a user's change in the
        // middle.
        frame->duringDelivery = nullptr;
        // Compares two truth values: a guarded control must have sent nothing, and the unguarded
        // one must have sent something.
        EXPECT_EQ(SentSince(mark).empty(), row.guarded);
        // Outside a delivery the same change is sent.
        mark = Sent().size();
        // Rules out that the silence above came from a change that raises no event at all.
        Change(frame, row.id, int32_t(1));
        EXPECT_FALSE(SentSince(mark).empty());
        // A delivery of the model's values raises no event of its own.
        mark = Sent().size();
        Deliver(kInkSaveModel, {{4250, 0, "280 Profile", 0},
                                {4245, 12, "", 0},
                                {4126, 30, "", 0},
                                {4282, 3, "", 0},
                                {4281, 1, "", 0}});
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
        Close(frame);
    }
}

// A total the user typed in "Custom" comes back when "Custom" is chosen again after "Auto" or
// "Profile" showed the profile's; one the model sends for "Custom" (a preset's) counts the same.
TEST_F(VhwxPelto3DlgInkSaveEventsTest, TheCustomTotalSurvivesAModeChange)
{
    VhwxPelto3Dlg* frame = MakeFrame(kInkSaveGroupInfo, 11);
    const auto m = [](const char* text)
    { return Describe(4250, kInkSaveModel, 0, 0, text); };
    // Puts the mode on Custom without an event, so the first message counted is the one for the
    // typed total.
    VhwxControlProxy(frame, 10343).SetValue(1);
    size_t mark = Sent().size();
    // The typed total is what must be remembered. It is sent at once as "260 BalanceCMY".
    Change(frame, 10346, "260");
    // The model answers "Auto" with the profile's total, as it does once the change is committed.
    Change(frame, 10343, int32_t(0));
    Deliver(kInkSaveModel, {{4250, 0, "395 AutoProfile", 0}});
    // Makes sure that 260 has really left the field. Otherwise the return to Custom could simply
    // read it from there and nothing would be proved about remembering it.
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10346).GetText().CStr()), "395");
    Change(frame, 10343, int32_t(1));
    // The mark dates from before the typing, so three changes give three messages, and the model's
    // 395 in between adds none. "260 Auto" shows that the switch itself still sends the total on
    // display.
    EXPECT_EQ(SentSince(mark), (std::vector<std::string>{m("260 BalanceCMY"), m("260 Auto"),
                                                         m("260 BalanceCMY")}));
    EXPECT_EQ(VhwxControlProxy(frame, 10345).GetValue(), 260);
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10346).GetText().CStr()), "260");

    // The first message replaces the remembered 260 with 280. The second shows 300 under Profile,
    // which must not be remembered, so choosing Custom sends 280.
    Deliver(kInkSaveModel, {{4250, 0, "280 BalanceCMY", 0}, {4250, 0, "300 Profile", 0}});
    mark = Sent().size();
    Change(frame, 10343, int32_t(1));
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{m("280 BalanceCMY")});
}

// Walks from page 10 to 12 in each row and saves there; the last part checks the shorter way from
// page 10.
TEST_F(VhwxPelto3DlgInkSaveEventsTest, InkSavingNextWalksThePagesAndSaves)
{
    struct SaveRow
    {
        const char* name;
        bool shown, checked;
        // The value2 expected with command 4238: 2 when the report is shown, plus 8 when it is
        // ticked.
        int32_t flags;
    };
    // The two bits are independent here, unlike on the link-editing page: a ticked but hidden
    // report still gives 8, where the other page would give 0.
    const SaveRow rows[] = {
        {"report shown and checked", true, true, 10},
        {"report shown, not checked", true, false, 2},
        {"the report checked but hidden still sets bit 3", false, true, 8},
        {"hidden and not checked", false, false, 0},
    };
    for (const SaveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxPelto3Dlg* frame = MakeFrame(kInkSaveGroupInfo, 10);
        // Button 10367 leads to page 11 for editing, while 10207 moves on and, on page 12, saves.
        Change(frame, 10367, int32_t(0));
        EXPECT_EQ(frame->GetCurrentPage(), 11);
        Change(frame, 10207, int32_t(0));
        EXPECT_EQ(frame->GetCurrentPage(), 12);
        VhwxControlProxy(frame, 10369).ChangeLocalizedText("Less ink", VhString());
        VhwxControlProxy report(frame, 10374);
        report.Show(row.shown);
        report.SetBool(row.checked);
        const size_t mark = Sent().size();
        Change(frame, 10207, int32_t(0));
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{
                                       Describe(4238, kInkSaveModel, 0, row.flags, "Less ink")});
        Close(frame);
    }
    VhwxPelto3Dlg* frame = MakeFrame(kInkSaveGroupInfo, 10);
    // From page 10 the button 10207 goes straight to page 12 and leaves out page 11, so the page
    // must be shown explicitly for the picture.
    Change(frame, 10207, int32_t(0));
    EXPECT_EQ(frame->GetCurrentPage(), 12);
    frame->ShowPage(11);
    Deliver(kInkSaveModel, {{4250, 0, "300 Auto", 0}, {4281, 1, "", 0}, {4282, 1, "", 0}});
    PageScreenshot(frame, "Pelto3-page11.png");
}

// Opens the dialog twice in one window: the first time its one line is deleted and confirmed, the
// second time it is cancelled.
TEST_F(VhwxPelto3DlgInkSaveEventsTest, CustomExceptionsDialogOkClearsAndCancelKeeps)
{
    VhwxPelto3Dlg* frame = MakeFrame(kInkSaveGroupInfo, 11);
    const char* const stored = "Skin\t10 20 30 0\t1";
    // Gives the window both the stored text and the tick, so that clearing them can be observed.
    Deliver(kInkSaveModel, {{4257, 1, stored, 1}});
    EXPECT_EQ(std::string(frame->GetCustomExceptions().CStr()), stored);

    VhwxDialogScript script;
    wxPoint position, expected;
    // Stays -1 if the dialog was never shown or holds no list, which keeps those cases apart from
    // an empty list with 0 lines.
    int rowsOffered = -1;
    // Runs in place of the user while the dialog exists, so everything needed later is copied out
    // into the captured variables.
    script.Then(
        [&](wxDialog& dialog)
        {
            auto* exceptions = dynamic_cast<VhwxPelto3CustomExceptionsDlg*>(&dialog);
            EXPECT_NE(exceptions, nullptr);
            // The expectation above cannot end a lambda that returns an int, so the pointer is
            // tested again; ending with Cancel leaves the window's text alone.
            if (!exceptions) return int(wxID_CANCEL);
            position = dialog.GetPosition();
            // Worked out from the dialog's real size, so the check holds whatever the display and
            // the fonts make of it.
            expected = VhCentredPosition(VhMonitorGeometry(0), dialog.GetSize());
            auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(10377));
            rowsOffered = list ? list->GetItemCount() : -1;
            // The user deletes the one line and ends with OK.
            exceptions->SelectRow(0);
            // Sent to the dialog's own handler as a button event, after a row has been selected
            // for it to remove.
            wxCommandEvent remove(wxEVT_BUTTON, 10379);
            dialog.GetEventHandler()->ProcessEvent(remove);
            // Returning wxID_OK from the script presses no button, so the edited lines are written
            // out here before the window reads them.
            exceptions->WriteText();
            return int(wxID_OK);
        });
    script.ThenReturn(wxID_CANCEL);
    size_t mark = Sent().size();
    Change(frame, 10361, int32_t(0));
    EXPECT_EQ(rowsOffered, 1);
    EXPECT_EQ(position, expected) << "centred on display 0";
    // With no lines left the message still goes out, with value1 1, value2 0 and an empty text.
    // The box loses its tick and the stored text is dropped, so ticking the box later cannot bring
    // the old line back.
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(4257, kInkSaveModel, 1, 0, "")});
    EXPECT_FALSE(VhwxControlProxy(frame, 10360).GetBool());
    EXPECT_TRUE(frame->GetCustomExceptions().IsEmpty());

    // Puts the text and the tick back, so the cancel has something to preserve.
    Deliver(kInkSaveModel, {{4257, 1, stored, 1}});
    mark = Sent().size();
    Change(frame, 10361, int32_t(0));
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
    EXPECT_TRUE(VhwxControlProxy(frame, 10360).GetBool());
    EXPECT_EQ(std::string(frame->GetCustomExceptions().CStr()), stored);
    ASSERT_EQ(script.GetShown().size(), 2u);
}

// The opposite case: starting with no text, a line added in the dialog must switch the exceptions
// on without a separate tick.
TEST_F(VhwxPelto3DlgInkSaveEventsTest, CustomExceptionsDialogOkWithATextTicksTheBox)
{
    VhwxPelto3Dlg* frame = MakeFrame(kInkSaveGroupInfo, 11);
    VhwxDialogScript script;
    script.Then(
        [&](wxDialog& dialog)
        {
            auto* exceptions = dynamic_cast<VhwxPelto3CustomExceptionsDlg*>(&dialog);
            // No expectation is needed here: a cancel sends nothing, so the comparison below would
            // fail.
            if (!exceptions) return int(wxID_CANCEL);
            // Adds a line with its default content, which is the "Untitled" record with four zeros
            // expected below.
            wxCommandEvent add(wxEVT_BUTTON, 10378);
            dialog.GetEventHandler()->ProcessEvent(add);
            exceptions->WriteText();
            return int(wxID_OK);
        });
    const size_t mark = Sent().size();
    Change(frame, 10361, int32_t(0));
    // Value2 is 1 because a text now exists; the same OK with an empty list sends 0.
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{Describe(4257, kInkSaveModel, 1, 1,
                                                                 "Untitled\t0 0 0 0\t1")});
    EXPECT_TRUE(VhwxControlProxy(frame, 10360).GetBool());
}

// Shows the entry page by hand instead of through MakeFrame, because the request for the model is
// itself what is tested.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, TheFirstReprofilingPageBindsItsModelOnce)
{
    auto* frame = new VhwxPelto3Dlg(nullptr, 0, "Pelto3");
    m_Windows.emplace_back(frame);
    // Comes before Answer, since Reset drops prepared answers as well as recorded messages. It
    // also removes what building the window sent, which lets the count below be exactly 1.
    m_Engine->Reset();
    // Lets the stub reply to the request 5450 with the same command, carrying the model's handle
    // in value1.
    m_Engine->Answer(5450, 5450, 0, kReprofilerModel);
    frame->ShowPage(13);
    // The request goes to target 0, as the window does not know a handle yet.
    std::vector<VhStubMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 5450);
    EXPECT_EQ(sent[0].target, 0);
    EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kReprofilerGroup), kReprofilerModel);
    // Leaving and coming back must not ask again; the handle from the first visit stays in use.
    frame->ShowPage(0);
    m_Engine->Reset();
    frame->ShowPage(13);
    EXPECT_TRUE(Sent().empty());
    // Another re-profiler opening later does not take the pages over.
    m_Engine->CallUI(5450, 0, 999, "", 0);
    EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kReprofilerGroup), kReprofilerModel);
    // Accepted because the sender is the bound model. The field shows the file name without its
    // folder.
    m_Engine->CallUI(5478, kReprofilerModel, 0, "/m/Chart.txt", 0);
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10543).GetText().CStr()), "Chart.txt");
    // The same message from handle 999 is ignored, so the field still holds the first file name.
    m_Engine->CallUI(5478, 999, 0, "/m/Other.txt", 0);
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10543).GetText().CStr()), "Chart.txt");
}

// Without a model no request goes out: to every endpoint it would reach other families' models.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingSendsNothingBeforeItsModelIsBound)
{
    auto* frame = new VhwxPelto3Dlg(nullptr, 0, "Pelto3");
    m_Windows.emplace_back(frame);
    // Drops the answers the stub would give, so showing the entry page leaves the handle at 0.
    m_Engine->Reset();
    frame->ShowPage(13);
    ASSERT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kReprofilerGroup), 0);
    const size_t mark = Sent().size();
    // These two buttons send 5478 and 5477 once a model is bound, so their silence here is due to
    // the missing handle.
    Change(frame, 10533, int32_t(0));
    Change(frame, 10549, int32_t(0));
    // A message from sender 0 still fills the field, but the request 5461 that follows loaded data
    // when a model is bound is held back. The first word stays in front, and the second and third
    // go into the brackets.
    m_Engine->CallUI(5459, 0, 0, "Press Fogra 1617", 0);
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10543).GetText().CStr()),
              "Press (Fogra / 1617)");
}

// The banner belongs to the window and not to a page, so progress must go on showing after the
// user has left the re-profiling pages.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingProgressShowsInTheBottomBanner)
{
    VhwxPelto3Dlg* frame = MakeFrame(kReprofileGroup, 15);
    auto* banner = dynamic_cast<VhwxBannerBottomPane*>(frame->FindWindow(10208));
    ASSERT_NE(banner, nullptr);
    const size_t mark = Sent().size();
    Deliver(kReprofilerModel, {{5469, 45, "", 0}});
    EXPECT_EQ(std::string(banner->GetStatusText().CStr()), "Profil 45 %");
    frame->ShowPage(0);
    Deliver(kReprofilerModel, {{5469, 80, "", 0}});
    EXPECT_EQ(std::string(banner->GetStatusText().CStr()), "Profil 80 %");
    // A value of 0 empties the text instead of showing 0 percent.
    Deliver(kReprofilerModel, {{5469, 0, "", 0}});
    EXPECT_EQ(std::string(banner->GetStatusText().CStr()), "");
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
}

// Covers the texts, lists and limits that the re-profiler's model sends, and when they enable the
// Save button 10207.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingMessagesSetTheControls)
{
    // The one message expected back in this table: loaded data makes the window ask for a profile
    // name with an empty 5461.
    const std::string iccName = Describe(5461, kReprofilerModel, 0, 0, "");
    const VhString colours = VhwxColourRecords({wxColour(255, 0, 0), wxColour(0, 0, 255)});
    // A quoted token counts as one word and a fourth word is dropped. A fit enables the button
    // only once both colour sets, 5457 and 5458, have arrived, and an empty 5457 takes away the
    // fit, the name and the button. An item sent for an existing index replaces it, and an empty
    // text empties the list. The limits "320 90" go to 10570 and 10572 only while 10568 is 0, so
    // the presets 250 and 50 survive under 1.
    const std::vector<PageMessageRow> rows = {
        {"the total on an empty count keeps it empty",
         {{3012, 0, "", 0}, {3012, 1, "40", 0}},
         {{10540, kStateText, 0, ""}}},
        {"the total joins the count",
         {{3012, 0, "12", 0}, {3012, 1, "40", 0}},
         {{10540, kStateText, 0, "12 / 40"}}},
        {"labels and values",
         {{3012, 2, "Paper", 0}, {3012, 3, "Ink", 0}, {3012, 4, "White", 0}, {3012, 5, "K", 0}},
         {{10538, kStateText, 0, "Paper:"},
          {10541, kStateText, 0, "Ink:"},
          {10539, kStateText, 0, "White"},
          {10542, kStateText, 0, "K"}}},
        {"loaded data with a quoted token",
         {{5459, 0, "Press \"Fogra 39\" 1617 more", 0}},
         {{10543, kStateText, 0, "Press (Fogra 39 / 1617)"}, {10207, kStateEnabled, 1}},
         {iccName}},
        {"profile list",
         {{5460, 0, "A.icc", 0}, {5460, 1, "B.icc", 0}, {5460, 0, "A2.icc", 0}},
         {{10548, kStateCount, 2}, {10548, kStateItem, 0, "A2.icc"}}},
        {"an empty text clears the list first",
         {{5460, 0, "A.icc", 0}, {5460, 1, "B.icc", 0}, {5460, 0, "", 0}},
         {{10548, kStateCount, 0}}},
        {"profile name from a path",
         {{5461, 0, "/data/out/Press.icc", 0}},
         {{10575, kStateText, 0, "Press.icc"}}},
        {"fit without entries",
         {{5463, 42, "", 0}},
         {{10551, kStateText, 0, "42%"}, {10207, kStateEnabled, 0}}},
        {"best fit with both colour sets",
         {{5457, 2, colours.CStr(), 0}, {5458, 1, colours.CStr(), 0}, {5477, 87, "", 0}},
         {{10551, kStateText, 0, "87%"}, {10207, kStateEnabled, 1}}},
        {"the list shows the profile whose figure it is",
         {{5460, 0, "", 0},
          {5460, 0, "A.icc", 0},
          {5460, 1, "B.icc", 0},
          {5457, 2, colours.CStr(), 0},
          {5458, 1, colours.CStr(), 0},
          {5477, 98, "B.icc", 1}},
         {{10548, kStateValue, 1}, {10551, kStateText, 0, "98%"}}},
        {"a fit naming no listed profile leaves the list",
         {{5460, 0, "", 0}, {5460, 0, "A.icc", 0}, {5463, 80, "", 3}},
         {{10548, kStateValue, 0}, {10551, kStateText, 0, "80%"}}},
        {"a strip refused leaves nothing to fit or save",
         {{5459, 0, "Press \"Fogra 39\" CMYK", 0},
          {5457, 2, colours.CStr(), 0},
          {5458, 1, colours.CStr(), 0},
          {5477, 87, "", 0},
          {5457, 0, "", 0}},
         {{10551, kStateText, 0, ""}, {10543, kStateText, 0, ""}, {10207, kStateEnabled, 0}},
         {iccName}},
        {"limits with the black point on Auto",
         {{5464, 0, "320 90", 0}},
         {{10570, kStateValue, 320}, {10572, kStateValue, 90}},
         {},
         {{10568, 0}, {10570, 250}, {10572, 50}}},
        {"limits ignored unless Auto",
         {{5464, 0, "320 90", 0}},
         {{10570, kStateValue, 250}, {10572, kStateValue, 50}},
         {},
         {{10568, 1}, {10570, 250}, {10572, 50}}},
        {"measurement file", {{5478, 0, "/m/Chart.txt", 0}}, {{10543, kStateText, 0, "Chart.txt"}}},
        {"configurations",
         {{5479, 0, "Standard", 0}, {5479, 1, "Mine", 0}, {5479, 2, "Never", 1}},
         {{10535, kStateCount, 2},
          {10535, kStateItem, 1, "Mine"},
          {10554, kStateCount, 2},
          {10568, kStateCount, 3}}},
    };
    RunMessageRows(kReprofileGroup, 13, rows);
}

TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingGridFollowsItsViewOptions)
{
    VhwxPelto3Dlg* frame = MakeFrame(kReprofileGroup, 13);
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(Find(frame, 10546));
    ASSERT_NE(grid, nullptr);
    const VhString colours = VhwxColourRecords({wxColour(255, 0, 0), wxColour(0, 0, 255)});
    // Both options start clear so that the second half can show each of them taking effect.
    VhwxControlProxy(frame, 10544).SetBool(false);
    VhwxControlProxy(frame, 10545).SetBool(false);
    Deliver(kReprofilerModel, {{5457, -1, colours.CStr(), 0}, {5458, 1, colours.CStr(), 0}});
    EXPECT_EQ(grid->GetDisplayMode(), 0);
    EXPECT_FALSE(grid->GetShowCmp()) << "the reference box is clear";
    VhwxControlProxy(frame, 10544).SetBool(true);
    VhwxControlProxy(frame, 10545).SetBool(true);
    // One set is enough to apply the options again: they are read when colours arrive, not when
    // the boxes are set. The first set is still held, so the grid has its entries.
    Deliver(kReprofilerModel, {{5458, 1, colours.CStr(), 0}});
    EXPECT_EQ(grid->GetDisplayMode(), 1);
    EXPECT_TRUE(grid->GetShowCmp());
    EXPECT_TRUE(frame->HasEntries(10546));
}

// Choosing a configuration acts according to the option in 10568, so those rows preset it before
// the change.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingEventsSendTheirMessages)
{
    const auto m = [this](int32_t command, int32_t value1, const char* text = "",
                          int32_t value2 = 0)
    { return Describe(command, kReprofilerModel, value1, value2, text); };
    // On Auto the model is asked for its limits with 5464. On DigitalPrint the window fills in 300
    // and 100 itself and sends nothing. On Manual the user's values stay. The presets 250 and 40
    // differ from both fixed values, so a change would be seen. The lists 10535 on page 13 and
    // 10554 on page 14 are filled by the same 5479 messages.
    const std::vector<PageEventRow> rows = {
        {"measure", 13, {}, {}, 10533, 0, {m(5478, 0)}},
        {"best fit", 13, {}, {}, 10549, 0, {m(5477, 0)}},
        {"fitting choice",
         13,
         {{5460, 0, "A.icc", 0}, {5460, 1, "B.icc", 0}},
         {},
         10548,
         1,
         {m(5463, 1, "B.icc")}},
        {"configuration on Auto asks for the limits",
         13,
         {{5479, 0, "Standard", 0}},
         {{10568, 0}},
         10535,
         0,
         {m(5464, 0)}},
        {"configuration on DigitalPrint sets 300 and 100 silently",
         14,
         {{5479, 0, "Standard", 0}},
         {{10568, 2}, {10570, 250}, {10572, 40}},
         10554,
         0,
         {},
         {{10570, kStateValue, 300}, {10572, kStateValue, 100}}},
        {"configuration on Manual does nothing",
         13,
         {{5479, 0, "Standard", 0}},
         {{10568, 1}, {10570, 250}, {10572, 40}},
         10535,
         0,
         {},
         {{10570, kStateValue, 250}, {10572, kStateValue, 40}}},
        {"the option choice itself sends nothing", 14, {}, {}, 10568, 2, {}},
        {"fit-to-width option sends nothing", 13, {}, {}, 10544, 1, {}},
        {"profile name", 15, {}, {}, 10575, "Press.icc", {m(5461, 0, "Press.icc")}},
        {"captions send nothing", 13, {}, {}, 10547, 0, {}},
    };
    RunEventRows(kReprofileGroup, rows);
}

TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingEditAndNextWalkThePages)
{
    VhwxPelto3Dlg* frame = MakeFrame(kReprofileGroup, 13);
    // Disabled first, so that the check on page 14 proves the edit step enables the button again.
    VhwxControlProxy(frame, 10207).Enable(false);
    const size_t mark = Sent().size();
    Change(frame, 10536, int32_t(0));
    EXPECT_EQ(frame->GetCurrentPage(), 14);
    EXPECT_TRUE(Find(frame, 10207)->IsEnabled());
    Change(frame, 10207, int32_t(0));
    EXPECT_EQ(frame->GetCurrentPage(), 15);
    // Covers both steps: moving between these pages is the window's own affair, and nothing goes
    // to the model until the save.
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
    frame->ShowPage(14);
    PageScreenshot(frame, "Pelto3-page14.png");
}

// Saving on page 15 sends two messages in a fixed order, first the name and then the settings as
// one text.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, ReprofilingSaveSendsTheNameThenTheSettings)
{
    struct ReprofileSaveRow
    {
        const char* name;
        const char* field;
        // List indexes and slider values as the controls hold them. The format and the size are
        // written as these numbers, but the option as its word: 0 is Auto, 1 is Manual and 2 is
        // DigitalPrint.
        int format, size, option, tac, maxK;
        bool brightener, correction, link;
        // Differs from the field only when that is empty, where "Untitled.icc" takes its place.
        const char* sentName;
        // Listed in the order in which they must be written, as the comparison below is made in
        // sequence.
        std::vector<std::pair<const char*, const char*>> settings;
    };
    const ReprofileSaveRow rows[] = {
        {"an empty name is Untitled.icc",
         "",
         0,
         2,
         0,
         300,
         80,
         false,
         true,
         false,
         "Untitled.icc",
         {{"Mode", "Printer"},
          {"ProfileFormat", "0"},
          {"ProfileSize", "2"},
          {"Option", "Auto"},
          {"TAC", "300"},
          {"MaxK", "80"},
          {"BrightenerCorrection", "false"},
          {"MeasCorrection", "true"},
          {"CreateDeviceLink", "false"}}},
        {"DigitalPrint with its own name",
         "Press new.icc",
         1,
         4,
         2,
         400,
         0,
         true,
         false,
         false,
         "Press new.icc",
         {{"Mode", "Printer"},
          {"ProfileFormat", "1"},
          {"ProfileSize", "4"},
          {"Option", "DigitalPrint"},
          {"TAC", "400"},
          {"MaxK", "0"},
          {"BrightenerCorrection", "true"},
          {"MeasCorrection", "false"},
          {"CreateDeviceLink", "false"}}},
        {"Manual with the device link",
         "A.icc",
         0,
         0,
         1,
         200,
         100,
         false,
         false,
         true,
         "A.icc",
         {{"Mode", "Printer"},
          {"ProfileFormat", "0"},
          {"ProfileSize", "0"},
          {"Option", "Manual"},
          {"TAC", "200"},
          {"MaxK", "100"},
          {"BrightenerCorrection", "false"},
          {"MeasCorrection", "false"},
          {"CreateDeviceLink", "true"}}},
    };
    for (const ReprofileSaveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxPelto3Dlg* frame = MakeFrame(kReprofileGroup, 15);
        VhwxControlProxy(frame, 10575).ChangeLocalizedText(row.field, VhString());
        // Set without events and across pages: 10568, 10570 and 10572 are limits from the earlier
        // page, and the save must read them although page 15 is in front. The ticks are passed as
        // 0 or 1.
        for (const auto& [id, value] :
             {std::pair{10577, row.format}, std::pair{10579, row.size}, std::pair{10568, row.option},
              std::pair{10570, row.tac}, std::pair{10572, row.maxK},
              std::pair{10562, int(row.brightener)}, std::pair{10563, int(row.correction)},
              std::pair{10581, int(row.link)}})
            VhwxControlProxy(frame, id).SetValue(value);
        const size_t mark = Sent().size();
        Change(frame, 10207, int32_t(0));
        // A copy, so the reference to the second message taken from it below stays valid.
        const std::vector<VhStubMessage> sent = Sent();
        // Fatal, because the two messages are then read by index.
        ASSERT_EQ(sent.size(), mark + 2);
        EXPECT_EQ(Describe(sent[mark].command, sent[mark].target, sent[mark].value1,
                           sent[mark].value2, sent[mark].text),
                  Describe(5461, kReprofilerModel, 0, 0, row.sentName));
        const VhStubMessage& save = sent[mark + 1];
        EXPECT_EQ(save.command, 5471);
        EXPECT_EQ(save.target, kReprofilerModel);
        EXPECT_EQ(save.value1, 1);
        EXPECT_EQ(save.value2, 0);
        // A search from the end limited to position 0 tests whether the text starts with these
        // words. This pins the written form, which the parsed comparison below would not show.
        EXPECT_EQ(save.text.rfind("Mode = Printer", 0), 0u) << save.text;
        // Reads the text back into a database, so the check is on keys and values and not on
        // spacing.
        VhDataBase settings;
        settings.ReadFromText(VhString(save.text.c_str()));
        std::vector<std::pair<std::string, std::string>> read, expected;
        for (int32_t i = 0; i < settings.GetCount(); ++i)
        {
            const VhString key = settings.GetKeyAt(i);
            // The pointer from GetString's result is valid only within this statement, and the
            // std::string built here takes its copy in time.
            read.emplace_back(key.CStr(), settings.GetString(key, "").CStr());
        }
        for (const auto& [key, value] : row.settings)
            expected.emplace_back(key, value);
        // Compares whole sequences, so a missing key, an extra one or a different order fails as
        // well as a wrong value.
        EXPECT_EQ(read, expected);
        Close(frame);
    }
}

// The save page offers what the save sends: the five sizes, the format and size chosen before
// the user picks, and the device link; the report this edition does not write is not offered.
// The start page shows no figure before a strip is fitted.
TEST_F(VhwxPelto3DlgReprofilerPagesTest, TheSavePageOffersWhatTheSaveSends)
{
    VhwxPelto3Dlg* frame = MakeFrame(kReprofileGroup, 13);
    // Read before any message has been delivered to the page, so an empty text is its initial
    // state and not the result of clearing.
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10551).GetText().CStr()), "");
    frame->ShowPage(15);
    EXPECT_EQ(VhwxControlProxy(frame, 10579).GetCount(), 5);
    EXPECT_EQ(VhwxControlProxy(frame, 10577).GetCount(), 2);
    // Both lists already stand on their first item, so a save made without touching them has an
    // index to write.
    EXPECT_EQ(VhwxControlProxy(frame, 10577).GetValue(), 0);
    EXPECT_EQ(VhwxControlProxy(frame, 10579).GetValue(), 0);
    EXPECT_FALSE(Find(frame, 10580)->IsShown());
    EXPECT_TRUE(Find(frame, 10581)->IsShown());
    PageScreenshot(frame, "Pelto3-page15.png");
}

TEST_F(VhwxPelto3DlgReprofilerPagesTest, TheLoadButtonSendsTheChosenPathAndACancelNothing)
{
    VhwxPelto3Dlg* frame = MakeFrame(kReprofileGroup, 13);
    // The path ends in one of the patterns offered below. The object must outlive both presses, as
    // it answers the second one.
    EditPagesFileChoice choice("/data/FOGRA29L.ti3");
    VhwxDialogScript script;
    script.ThenReturn(wxID_CANCEL);
    script.ThenReturn(wxID_OK);
    const size_t mark = Sent().size();
    // Ends with the scripted cancel, so the path held ready must not be sent.
    Change(frame, 10532, int32_t(0));
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
    Change(frame, 10532, int32_t(0));
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{
                                   Describe(6, kReprofilerModel, 0, 0, "/data/FOGRA29L.ti3")});
    ASSERT_EQ(script.GetShown().size(), 2u);
    EXPECT_EQ(script.GetShown()[0].type, "file");
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Select a file");
    // Every kind the strip is read from.
    const std::string text = "*.txt;*.text;*.cie;*.ref;*.it8;*.iso;*.ti3";
    // The wildcard is made of pairs, a description and its patterns separated by bars. The first
    // filter covers the text patterns and *.csv together, and the other two offer them separately.
    // One entry for two dialogs again shows that a cancelled dialog is not read.
    EXPECT_EQ(choice.wildcards,
              std::vector<std::string>{"Measurement files (" + text + ";*.csv)|" + text +
                                       ";*.csv|Text files (" + text + ")|" + text +
                                       "|CSV files (*.csv)|*.csv"});
}
