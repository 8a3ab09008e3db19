/*
 * Drives page 18 of the main window against a recording engine and compares the messages that
 * reach it. A test notes the length of the sent log, acts on a control or calls the UI as the
 * engine would, then compares the log from that mark on. Timer events are handed to the frame
 * directly, so no test waits for the clock.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxControlProxy.h"
#include "VhwxUtils.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace
{
// The profile manager page of the main window beside the stub engine.
class VhwxPelto3DlgProfileMgrTest : public VhwxPelto3DlgTest
{
protected:
    RecordingPelto3Dlg* MakeOnProfileMgr()
    {
        RecordingPelto3Dlg* frame = Make(false, 18);
        EXPECT_EQ(frame->GetCurrentPage(), 18);
        // The resizes of the start ran the frame's timer; the tests drive its ticks.
        const_cast<wxTimer&>(frame->GetFrameTimer()).Stop();
        return frame;
    }

    static void Tick(VhwxPelto3Dlg* frame)
    {
        // The getter gives a const timer, hence the cast. Stopping it first keeps a real expiry
        // from following the event made here.
        auto& timer = const_cast<wxTimer&>(frame->GetFrameTimer());
        timer.Stop();
        wxTimerEvent tick(timer);
        frame->GetEventHandler()->ProcessEvent(tick);
    }

    // The profile manager's messages from the mark on: the list, filter and gamut commands.
    std::vector<std::string> ManagerSentSince(size_t mark)
    {
        std::vector<std::string> sent;
        // The match is on decimal text: "53" lets 5303 and 5310 through and "111" lets 11146
        // through. Other traffic drops out, so the tests can compare whole lists.
        for (const std::string& line : SentSince(mark))
            if (line.rfind("53", 0) == 0 || line.rfind("111", 0) == 0) sent.push_back(line);
        return sent;
    }
};
} // namespace

TEST_F(VhwxPelto3DlgProfileMgrTest, TheBoundPageAsksEveryEndpointForTheList)
{
    Make(false, 18);
    std::vector<std::string> asks;
    // The space after the number keeps longer numbers that begin with 5303 out.
    for (const std::string& line : SentSince(0))
        if (line.rfind("5303 ", 0) == 0) asks.push_back(line);
    // Comparing with a list of one also fails on a second request. The first argument is 0 here,
    // not kProfileMgrModel.
    EXPECT_EQ(asks, std::vector<std::string>{Describe(5303, 0, 0, 0, "")});
}

TEST_F(VhwxPelto3DlgProfileMgrTest, TypingInTheFilterFieldSendsOnceAtTheOneSecondTick)
{
    RecordingPelto3Dlg* frame = MakeOnProfileMgr();
    VhwxControlProxy fields(frame, 10032);
    fields.SetItem(0, "Description");
    fields.SetItem(1, "Copyright");
    // The field is chosen before the mark, so whatever that sends stays out of the comparison.
    fields.SetValue(1);
    auto* value = dynamic_cast<wxTextCtrl*>(Find(frame, 10034));
    ASSERT_NE(value, nullptr);
    const size_t mark = Sent().size();
    // SetValue raises a text event each time, as typing does. Three edits before a tick must lead
    // to one message with the last text.
    for (const char* typed : {"F", "Fo", "Fogra"})
        value->SetValue(typed);
    const wxTimer& timer = frame->GetFrameTimer();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_TRUE(timer.IsOneShot());
    EXPECT_EQ(timer.GetInterval(), 1000);
    EXPECT_TRUE(ManagerSentSince(mark).empty());
    Tick(frame);
    EXPECT_EQ(ManagerSentSince(mark),
              std::vector<std::string>{Describe(5310, kProfileMgrModel, 1, 0, "Fogra")});
    // Nothing was typed since the last tick, so the count stays at 1.
    Tick(frame);
    EXPECT_EQ(ManagerSentSince(mark).size(), 1u);
}

TEST_F(VhwxPelto3DlgProfileMgrTest, TheRenderingSeparatorEndsOnBlackPointCompensation)
{
    RecordingPelto3Dlg* frame = MakeOnProfileMgr();
    auto* rendering = dynamic_cast<wxChoice*>(Find(frame, 10069));
    ASSERT_NE(rendering, nullptr);
    ASSERT_EQ(rendering->GetCount(), 6u);
    const size_t mark = Sent().size();
    // SetSelection raises no event, so the choice event is sent by hand. The handler must move the
    // selection from 4 to 5, the last of the six entries.
    rendering->SetSelection(4);
    wxCommandEvent event(wxEVT_CHOICE, 10069);
    event.SetEventObject(rendering);
    rendering->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(rendering->GetSelection(), 5);
    EXPECT_EQ(ManagerSentSince(mark),
              std::vector<std::string>{Describe(11146, kProfileMgrModel, -2, 10, "")});
}

TEST_F(VhwxPelto3DlgProfileMgrTest, AProfileNamedElsewhereIsShownOnThePageAndSelectedOnce)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    // The empty row takes no place in the list: A.icc lands at 0 and B.icc at 1, the index
    // expected below.
    for (const char* row : {"", "A.icc\tprtr\tCMYK\tLab", "B.icc\tmntr\tRGB\tXYZ"})
        m_Engine->CallUI(VhProfileMgrAddProfile, kProfileMgrModel, 0, row, 0);
    const size_t mark = Sent().size();
    m_Engine->CallUI(VhProfileMgrSelectProfile, kProfileMgrModel, -1, "B.icc", 0);
    EXPECT_EQ(frame->GetCurrentPage(), 18);
    auto* list = dynamic_cast<wxListCtrl*>(Find(frame, 10036));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_EQ(ManagerSentSince(mark),
              std::vector<std::string>{Describe(5303, kProfileMgrModel, 1, 0, "")});
}
