/*
 * Drives a frame, a dialog and a modal dialog through a stub engine and checks both directions of
 * their traffic. CallUI plays the engine sending a command to the windows; what the windows send
 * back is recorded in the engine and picked out with Sent. A test makes its windows with Make,
 * which also registers them for TearDown, and calls Reset when earlier messages must not be
 * counted. Closing only schedules a window for deletion, so its object stays readable until the
 * idle processing runs.
 */
#include "VhwxWinBase.h"

#include "VhCommandNames.h"
#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxDialog.h"
#include "VhwxEngineImage.h"
#include "VhwxFrame.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/weakref.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The handle given to the test windows as their model. It must not be 0, which stands for a window
// without a model and, as a message target, for everyone; kModel + 1 serves as another model.
const int32_t kModel = 4711;

// The three window bases, each made hidden at (30, 40) with size 300 x 200.
struct Base
{
    const char* name;
    std::function<VhwxWinBase*(int32_t handle, const wxString& title)> make;
};

// The tests pick entries by index, so the order is fixed: 0 is the frame, 1 the dialog, 2 the
// modal dialog. The test of stored geometries also relies on the start rectangle (30, 40, 300,
// 200) to see that nothing was applied.
const Base kBases[] = {
    {"frame",
     [](int32_t handle, const wxString& title) -> VhwxWinBase* {
         return new VhwxFrame(handle, nullptr, wxID_ANY, title, wxPoint(30, 40), wxSize(300, 200));
     }},
    {"dialog",
     [](int32_t handle, const wxString& title) -> VhwxWinBase*
     {
         return new VhwxDialog(handle, nullptr, wxID_ANY, title, wxPoint(30, 40), wxSize(300, 200),
                               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
     }},
    {"modal dialog",
     [](int32_t handle, const wxString& title) -> VhwxWinBase*
     {
         return new VhwxModalDialog(handle, nullptr, wxID_ANY, title, wxPoint(30, 40),
                                    wxSize(300, 200));
     }},
};

class VhwxWinBaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Engine = &VhBoundStubEngine();
    }
    void TearDown() override
    {
        for (const wxWeakRef<wxWindow>& window : m_Windows)
        {
            // A window that a test already closed stays in the list until it is really deleted,
            // and a second Destroy on it is skipped. An empty reference means that it is gone.
            if (window && !wxTheApp->IsScheduledForDestruction(window.get())) window->Destroy();
        }
        // The pending deletions run, so that window names are free for the next test.
        wxTheApp->ProcessIdle();
    }

    // Only a weak reference is kept, so the window may be deleted during the test without leaving
    // a dangling entry. The returned pointer has no such guard and must not be used once the
    // deletion has run.
    VhwxWinBase* Make(const Base& base, int32_t handle, const wxString& title = "Window")
    {
        VhwxWinBase* window = base.make(handle, title);
        m_Windows.emplace_back(window->GetWindow());
        return window;
    }

    std::vector<VhStubMessage> Sent(int32_t command)
    {
        std::vector<VhStubMessage> sent;
        for (const VhStubMessage& message : m_Engine->Received())
        {
            if (message.command == command) sent.push_back(message);
        }
        return sent;
    }

    // True as soon as the window is scheduled for deletion. The window must still exist, so this
    // has to be asked before ProcessIdle deletes it.
    static bool IsGone(VhwxWinBase* window)
    {
        return wxTheApp->IsScheduledForDestruction(window->GetWindow());
    }

    VhStubEngine* m_Engine = nullptr;
    // Windows that the toolkit deleted drop out.
    std::vector<wxWeakRef<wxWindow>> m_Windows;
};
} // namespace

TEST_F(VhwxWinBaseTest, TheCloseBoxAsksTheModelAndTheModelCloses)
{
    for (const Base& base : {kBases[0], kBases[1]})
    {
        SCOPED_TRACE(base.name);
        m_Engine->Reset();
        const wxString title = wxString("Close box of the ") + base.name;
        VhwxWinBase* window = Make(base, kModel, title);
        VhwxShowAndPaint(window->GetWindow());
        VhTestDisplay display;
        const unsigned long xWindow = display.FindWindow(VhwxUtf8(title));
        ASSERT_NE(xWindow, 0u);
        display.Close(xWindow);
        // The close request comes in from the display through the event loop, so the test keeps
        // the loop running until the message to the model has been sent.
        VhwxSettleUntil([this] { return !Sent(VhCloseWindow).empty(); });
        const std::vector<VhStubMessage> asked = Sent(VhCloseWindow);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].target, kModel);
        EXPECT_EQ(asked[0].value1, 0);
        EXPECT_EQ(asked[0].text, "");
        EXPECT_FALSE(IsGone(window)) << "the window waits for its model";
        EXPECT_TRUE(window->GetWindow()->IsShown());
        m_Engine->CallUI(VhCloseWindow, kModel + 1, 0, "", 0);
        EXPECT_FALSE(IsGone(window)) << "another model's answer";
        m_Engine->CallUI(VhCloseWindow, kModel, 0, "", 0);
        EXPECT_TRUE(IsGone(window));
        m_Engine->CallUI(VhWindowTitle, kModel, 0, "Too late", 0);
        EXPECT_EQ(window->GetWindow()->GetLabel(), title) << "a closing window ignores messages";
    }
}

TEST_F(VhwxWinBaseTest, WithoutModelTheWindowClosesAtOnce)
{
    for (const Base& base : {kBases[0], kBases[1]})
    {
        SCOPED_TRACE(base.name);
        m_Engine->Reset();
        // With handle 0 there is nobody to ask: Close schedules the deletion itself and no
        // VhCloseWindow goes out.
        VhwxWinBase* window = Make(base, 0);
        window->GetWindow()->Close();
        EXPECT_TRUE(IsGone(window));
        EXPECT_TRUE(Sent(VhCloseWindow).empty());
    }
}

TEST_F(VhwxWinBaseTest, CloseCommandsAndBroadcasts)
{
    struct Row
    {
        const char* name;
        int32_t command;
        int32_t target;
        bool closes;
    };
    const Row rows[] = {
        {"close for the model", VhCloseWindow, kModel, true},
        {"close for everyone", VhCloseWindow, 0, true},
        {"quit", VhQuit, kModel, true},
        {"close for another model", VhCloseWindow, 99, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxWinBase* window = Make(kBases[0], kModel);
        // By default wxWidgets ends the application once its last top-level window is gone, and
        // the rows that close their frame could set that off.
        wxTheApp->SetExitOnFrameDelete(false);
        m_Engine->CallUI(row.command, row.target, 0, "", 0);
        EXPECT_EQ(IsGone(window), row.closes);
    }

    m_Engine->Reset();
    // The frame of the last row is still open with the same model. The menu event is given to the
    // new one alone, so exactly one message is expected.
    VhwxWinBase* window = Make(kBases[0], kModel);
    wxCommandEvent menu(wxEVT_MENU, VhCloseWindow);
    window->GetWindow()->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(Sent(VhCloseWindow).size(), 1u) << "the close command asks the model";
    EXPECT_FALSE(IsGone(window));
}

TEST_F(VhwxWinBaseTest, AModalDialogClosedByItsModelEndsWithItsCode)
{
    struct Row
    {
        const char* name;
        int returnCode;
        int expected;
    };
    const Row rows[] = {{"no code", 0, wxID_CLOSE}, {"a code", wxID_OK, wxID_OK}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* dialog = static_cast<VhwxModalDialog*>(Make(kBases[2], kModel));
        // ShowModal blocks until the dialog ends, so the closing has to be queued first and runs
        // inside the modal loop. The lambda may refer to row and dialog because both outlive the
        // ShowModal call.
        dialog->CallAfter(
            [&]
            {
                dialog->SetReturnCode(row.returnCode);
                m_Engine->CallUI(VhCloseWindow, kModel, 0, "", 0);
            });
        EXPECT_EQ(dialog->ShowModal(), row.expected);
    }
    EXPECT_EQ(wxID_CLOSE, 5001);
}

TEST_F(VhwxWinBaseTest, F1IsTheHelpKey)
{
    // Without a window manager no window gets the keyboard focus, so the key is looked up in the
    // window's accelerators and the command they give is sent as the toolkit would send it.
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        // The loop runs over kBases itself, so base is the table's own element and its address can
        // be compared. A loop over a braced list of entries, as in the tests above, holds copies,
        // and the comparison would never be true.
        const bool modal = &base == &kBases[2];
        m_Engine->Reset();
        // The literal is split because a hex escape takes in every hex digit that follows: without
        // the break, the b and e of the next part would be read as part of \x9C.
        VhwxWinBase* window = Make(base, kModel,
                                   wxString::FromUTF8("\xC3\x9C"
                                                      "bersicht ") +
                                       base.name);
        const wxAcceleratorTable* table = window->GetWindow()->GetAcceleratorTable();
        ASSERT_TRUE(table && table->IsOk());
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_F1;
        const int command = table->GetCommand(key);
        ASSERT_EQ(command, wxID_HELP);
        wxCommandEvent menu(wxEVT_MENU, command);
        window->GetWindow()->GetEventHandler()->ProcessEvent(menu);
        const std::vector<VhStubMessage> asked = Sent(VhHelp);
        // All three bases map F1 to wxID_HELP, but the modal dialog sends no message for it. The
        // others send VhHelp to target 0 with the window title as UTF-8 text.
        ASSERT_EQ(asked.size(), modal ? 0u : 1u);
        if (!modal)
        {
            EXPECT_EQ(asked[0].target, 0);
            EXPECT_EQ(asked[0].text, std::string("\xC3\x9C"
                                                 "bersicht ") +
                                         base.name);
        }
    }
}

TEST_F(VhwxWinBaseTest, TitleFreezeAndRaise)
{
    auto* frame = static_cast<VhwxFrame*>(Make(kBases[0], kModel, "Old"));
    m_Engine->CallUI(VhWindowTitle, kModel, 0, "New \xE2\x82\xAC", 0);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("New \xE2\x82\xAC"));
    m_Engine->CallUI(VhCustomCmd, kModel, 0, "Freeze", 0);
    // wxWidgets counts Freeze calls and needs as many Thaw calls. The second command must
    // therefore not freeze the frame again, or the single Thaw below would leave it frozen; the
    // surplus Thaw at the end must be ignored as well.
    m_Engine->CallUI(VhCustomCmd, kModel, 0, "Freeze", 0);
    EXPECT_TRUE(frame->IsFrozen());
    m_Engine->CallUI(VhCustomCmd, kModel, 0, "Thaw", 0);
    EXPECT_FALSE(frame->IsFrozen()) << "frozen once, thawed once";
    m_Engine->CallUI(VhCustomCmd, kModel, 0, "Thaw", 0);
    EXPECT_FALSE(frame->IsFrozen());
    m_Engine->CallUI(VhRaiseWindow, kModel, 0, "", 0);

    for (const Base& base : {kBases[1], kBases[2]})
    {
        SCOPED_TRACE(base.name);
        VhwxWinBase* window = Make(base, kModel + 1, "Old");
        m_Engine->CallUI(VhWindowTitle, kModel + 1, 0, "Retitled", 0);
        EXPECT_EQ(window->GetWindow()->GetLabel(), "Retitled");
    }
}

TEST_F(VhwxWinBaseTest, StandardDialogsForTheWindowOpenWithItAsParent)
{
    VhwxWinBase* window = Make(kBases[0], kModel, "Parent");
    // The toolkit gives modal dialogs only a shown parent.
    VhwxShowAndPaint(window->GetWindow());
    wxWindow* parent = nullptr;
    VhwxDialogScript script;
    script.Then(
        [&](wxDialog& dialog)
        {
            parent = dialog.GetParent();
            return wxID_YES;
        });
    // kModel selects the window, while 777 is the handle the answer is sent to. The script's
    // wxID_YES comes back as value1 = 1 in VhReply.
    m_Engine->CallUI(VhAskYesNo, kModel, 777, "Save?", 0);
    EXPECT_EQ(parent, window->GetWindow());
    const std::vector<VhStubMessage> replies = Sent(VhReply);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].target, 777);
    EXPECT_EQ(replies[0].value1, 1);
}

// An alert the engine raises for the application while it handles a window's message, such as a
// load it refuses, stands over that window; outside such a message it has no window to stand
// over.
TEST_F(VhwxWinBaseTest, TheApplicationsAlertStandsOverTheWindowWhoseMessageRaisedIt)
{
    VhwxWinBase* main = Make(kBases[0], kModel, "Main");
    VhwxWinBase* dialog = Make(kBases[1], kModel + 1, "Optimiser");
    VhwxShowAndPaint(main->GetWindow());
    VhwxShowAndPaint(dialog->GetWindow());
    const int32_t kLoad = 4281;
    // The stub raises this alert as its answer to kLoad. Target 0 names no window, so the parent
    // can come only from the window whose message is being handled.
    m_Engine->Answer(kLoad, VhShowAlert, 0, 10028, 28, "\"FOGRA39L.ti3\" does not fit");
    // Starts as the wrong window, so the test fails if the script never runs.
    wxWindow* parent = main->GetWindow();
    VhwxDialogScript script;
    script.Then(
        [&](wxDialog& box)
        {
            parent = box.GetParent();
            return wxID_OK;
        });
    dialog->SendToApp(VhCommMessage(kLoad, kModel + 1, 0, "/usr/share/color/icc/FOGRA39L.ti3", 0));
    EXPECT_EQ(parent, dialog->GetWindow());
    EXPECT_EQ(VhwxWinBase::GetAnsweredWindow(), nullptr);
    m_Engine->Reset();
}

TEST_F(VhwxWinBaseTest, GeometryIsSavedPerNameAndRestoredExactly)
{
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        m_Engine->Reset();
        const wxString name = wxString("Geometry") + wxString(base.name).BeforeFirst(' ');
        VhwxWinBase* first = Make(base, kModel);
        first->GetWindow()->SetName(name);
        EXPECT_EQ(first->RestoreGeometry(VhString()), first);
        EXPECT_TRUE(first->IsSavingGeometry());
        EXPECT_EQ(first->GetWindow()->GetName(), name);
        m_Engine->Reset();
        first->GetWindow()->SetSize(60, 70, 320, 240);
        // The window is hidden, so the move event is delivered by hand. More than one save may
        // result; the last one must hold the final rectangle.
        wxMoveEvent moved(wxPoint(60, 70));
        first->GetWindow()->GetEventHandler()->ProcessEvent(moved);
        const std::vector<VhStubMessage> saved = Sent(VhPrefsValue);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.back().target, -1);
        EXPECT_EQ(saved.back().value1, 1);
        EXPECT_EQ(saved.back().text, "GUI/" + VhwxUtf8(name) + " =  60 70 320 240");
        // The first window must be gone before the second is made. While both existed, the second
        // would get the name with -2 and read another key.
        first->CloseWindow();
        // A modal dialog outside its loop only hides; its owner deletes it.
        if (&base == &kBases[2]) first->GetWindow()->Destroy();
        wxTheApp->ProcessIdle();

        VhwxWinBase* second = Make(base, kModel);
        second->RestoreGeometry(VhString(VhwxUtf8(name).c_str()));
        EXPECT_EQ(second->GetWindow()->GetName(), name);
        EXPECT_EQ(second->GetWindow()->GetRect(), wxRect(60, 70, 320, 240));
    }
}

TEST_F(VhwxWinBaseTest, StoredGeometriesThatDoNotFitAreNotApplied)
{
    struct Row
    {
        const char* name;
        const char* stored; // null: nothing stored
        wxRect expected;    // empty: centred
    };
    // A stored rectangle is used whole or not at all: a zero width, a missing number or a position
    // off every display leaves the start rectangle of kBases. Only a missing entry centres the
    // window.
    const Row rows[] = {
        {"applied", " 100 50 800 600", wxRect(100, 50, 800, 600)},
        {"width 0", " 100 50 0 600", wxRect(30, 40, 300, 200)},
        {"off every display", " 5000 50 800 600", wxRect(30, 40, 300, 200)},
        {"three numbers", " 100 50 800", wxRect(30, 40, 300, 200)},
        {"nothing stored", nullptr, wxRect()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The row index makes the key, Stored-0 to Stored-4, so a row cannot read what an earlier
        // one stored.
        const std::string key = std::string("Stored-") + std::to_string(&row - rows);
        VhwxWinBase* window = Make(kBases[0], kModel);
        if (row.stored)
        {
            VhCommMessage write(VhPrefsValue, -1, 1,
                                VhString(("GUI/" + key + " = " + row.stored).c_str()));
            window->SendToApp(write);
        }
        window->RestoreGeometry(VhString(key.c_str()));
        wxWindow* shown = window->GetWindow();
        if (row.expected.IsEmpty())
        {
            const wxRect screen = wxDisplay(0u).GetGeometry();
            EXPECT_EQ(shown->GetPosition(), VhCentredPosition(screen, shown->GetSize()));
        }
        else
            EXPECT_EQ(shown->GetRect(), row.expected);
    }
}

TEST_F(VhwxWinBaseTest, NamesAreMadeUnique)
{
    VhwxWinBase* first = Make(kBases[0], kModel);
    first->RestoreGeometry("Compare");
    EXPECT_EQ(first->GetWindow()->GetName(), "Compare");
    m_Engine->Reset();
    VhwxWinBase* second = Make(kBases[1], kModel);
    // The suffix is added before the geometry is read, as the key GUI/Compare-2 below shows, so
    // two windows opened under one name keep separate entries.
    second->RestoreGeometry("Compare");
    EXPECT_EQ(second->GetWindow()->GetName(), "Compare-2");
    const std::vector<VhStubMessage> read = Sent(VhPrefsValue);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0].text, "GUI/Compare-2");
    EXPECT_EQ(read[0].value1, 0);
    VhwxWinBase* third = Make(kBases[0], kModel);
    third->RestoreGeometry("Compare");
    EXPECT_EQ(third->GetWindow()->GetName(), "Compare-3");
    VhwxWinBase* spaced = Make(kBases[0], kModel);
    // A blank ends the name in a geometry message such as "Compare-2 40 50 310 210", so it is
    // replaced by a hyphen inside a name.
    spaced->MakeUniqueName("Profile Compare");
    EXPECT_EQ(spaced->GetWindow()->GetName(), "Profile-Compare");
}

TEST_F(VhwxWinBaseTest, EngineGeometryReachesOnlyTheExactName)
{
    VhwxWinBase* compare = Make(kBases[0], kModel);
    compare->RestoreGeometry("Compare");
    VhwxWinBase* other = Make(kBases[0], kModel);
    // Becomes Compare-2, a name that starts with the other one's, so matching by prefix would move
    // the wrong window.
    other->RestoreGeometry("Compare");
    const wxRect before = other->GetWindow()->GetRect();
    // Target 0 goes to all windows and the name in the text decides. A tab or a blank may follow
    // the name.
    m_Engine->CallUI(VhGUISettings, 0, 0, "Compare\t10 20 300 200", 0);
    EXPECT_EQ(compare->GetWindow()->GetRect(), wxRect(10, 20, 300, 200));
    EXPECT_EQ(other->GetWindow()->GetRect(), before);
    m_Engine->CallUI(VhGUISettings, 0, 0, "compare 40 50 300 200", 0);
    EXPECT_EQ(compare->GetWindow()->GetRect(), wxRect(10, 20, 300, 200)) << "the name is exact";
    m_Engine->CallUI(VhGUISettings, 0, 0, "Compare-2 40 50 310 210", 0);
    EXPECT_EQ(other->GetWindow()->GetRect(), wxRect(40, 50, 310, 210));
}

TEST_F(VhwxWinBaseTest, ControlsAreTranslatedByTheirText)
{
    VhwxWinBase* window = Make(kBases[0], kModel);
    new wxStaticText(window->GetWindow(), 10300, "Untranslated text");
    window->TranslateControl(10300);
    window->TranslateControl(10301);
    EXPECT_EQ(window->GetWindow()->FindWindow(10300)->GetLabel(), "Untranslated text");
}

TEST_F(VhwxWinBaseTest, ReleaseNeverDeletesTheWindow)
{
    VhwxWinBase* window = Make(kBases[0], kModel);
    window->Retain();
    window->Release();
    // This Release has no Retain to match, yet the count ends at 1 and the window stays open;
    // closing it is left to the close commands and Destroy.
    window->Release();
    EXPECT_EQ(window->GetRefCount(), 1);
    EXPECT_FALSE(IsGone(window));
}

TEST_F(VhwxWinBaseTest, EngineImagesAreScaledIntoTheControl)
{
    struct Row
    {
        const char* name;
        wxSize control;
        int x0, y0, x1, y1;
        wxSize shown; // invalid bitmap when 0 x 0
    };
    // The right and lower edges are exclusive, and one factor serves both directions: 400 x 200 in
    // a 100 x 100 control shrinks by 4 to 100 x 50. Smaller areas are not enlarged, so 10..14 by
    // 20..22 stays 4 x 2. A width of zero or below leaves the bitmap invalid.
    const Row rows[] = {
        {"wide into a square", wxSize(100, 100), 0, 0, 400, 200, wxSize(100, 50)},
        {"tall into a square", wxSize(100, 100), 0, 0, 100, 400, wxSize(25, 100)},
        {"fits unscaled", wxSize(100, 100), 10, 20, 14, 22, wxSize(4, 2)},
        {"empty", wxSize(100, 100), 5, 5, 5, 9, wxSize(0, 0)},
        {"reversed", wxSize(100, 100), 9, 5, 5, 9, wxSize(0, 0)},
    };
    VhwxWinBase* window = Make(kBases[0], kModel);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* control = new wxStaticBitmap(window->GetWindow(), wxID_ANY, wxNullBitmap,
                                           wxDefaultPosition, row.control);
        control->SetSize(row.control);
        VhSetBitmapFromEngineImage(control, row.x0, row.y0, row.x1, row.y1, kModel);
        const wxBitmap bitmap = control->GetBitmap();
        if (row.shown == wxSize(0, 0))
        {
            EXPECT_FALSE(bitmap.IsOk());
            continue;
        }
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), row.shown);
    }
    // The stand-in engine writes x, y and x + y into each pixel.
    auto* control = new wxStaticBitmap(window->GetWindow(), wxID_ANY, wxNullBitmap,
                                       wxDefaultPosition, wxSize(50, 50));
    VhSetBitmapFromEngineImage(control, 10, 20, 14, 22, kModel);
    const wxImage image = control->GetBitmap().ConvertToImage();
    // Pixel (3, 1) of the area starting at (10, 20) is engine position (13, 21), and 13 + 21 = 34.
    EXPECT_EQ(image.GetRed(3, 1), 13);
    EXPECT_EQ(image.GetGreen(3, 1), 21);
    EXPECT_EQ(image.GetBlue(3, 1), 34);
    const std::vector<VhStubMessage> asked = Sent(VhViewImageRequestData);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().target, kModel);
    // rfind with start 0 can match only at the beginning, so this checks that the text starts with
    // the four edges.
    EXPECT_EQ(asked.back().text.rfind("10 20 14 22 ", 0), 0u);
    EXPECT_EQ(asked.back().text.substr(asked.back().text.rfind(' ')), " 24");
}

TEST_F(VhwxWinBaseTest, ScreenshotOfARestoredWindow)
{
    VhwxWinBase* window = Make(kBases[0], kModel, "Restored window");
    window->SendToApp(VhCommMessage(VhPrefsValue, -1, 1, "GUI/Restored = 200 150 420 260"));
    window->RestoreGeometry("Restored");
    new wxStaticText(window->GetWindow(), wxID_ANY, "Placed at 200, 150 with size 420 x 260",
                     wxPoint(20, 20));
    VhwxShowAndPaint(window->GetWindow());
    // Checked after showing, so that a window moved or resized on its way to the screen would be
    // noticed.
    EXPECT_EQ(window->GetWindow()->GetRect(), wxRect(200, 150, 420, 260));
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/restored-window.png"));
}
