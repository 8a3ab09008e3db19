/*
 * Drives the colour match page object from both sides and checks what comes out on the other.
 * Engine messages enter through the stub engine's CallUI and are checked on the page's controls;
 * user changes enter through OnCommand and are checked in the list of messages the stub received.
 * Both directions use one model handle, which the object gets in Attach. The fixture lays out the
 * page before it creates the object, and clears the stub's list last, so a test sees only its own
 * messages. The last test builds a scrolled page itself, because there the positions of the
 * controls matter.
 */
#include "VhwxColorMatchObj.h"

#include "ColorMatchPageLayout.h"
#include "VhCommandNames.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxFileDropTarget.h"
#include "VhwxScrolledPage.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Not zero, because a message with target 0 goes to every endpoint. The number shows up as the
// second word of the expected messages, as in "12304 77 1 0 ''".
const int32_t kColorMatchTestModel = 77;

// The page as the main window holds it, with the rendering choice completed to five items as the
// main window's localisation does, and the page object bound to the stub engine's model.
class VhwxColorMatchObjTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The drop test fetches the application through VhwxApp::GetInstance to send its queued
        // messages, so a plain wxApp would not do.
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Engine = &VhBoundStubEngine();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "match");
        auto* page = new wxPanel(m_Frame);
        ColorMatchPageLayout(page, false, true);
        // This becomes item 4, which the tests expect to stand for the engine's rendering value
        // 10.
        Control<wxChoice>(10312)->Append("Relative Colorimetric + BPC");
        m_Match = new VhwxColorMatchObj(m_Frame, 0);
        m_Match->Attach(kColorMatchTestModel);
        // Drops whatever binding has sent, so that tests can compare the whole list or expect it
        // to be empty.
        m_Engine->Reset();
    }
    void TearDown() override
    {
        // The page object is released while the controls it works on still exist. A frame's
        // Destroy only marks it for deletion, and the idle processing then deletes it before the
        // next test.
        m_Match->Release();
        m_Frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Gives null for an unknown id and also for a control of another type. Callers use the result
    // unchecked, so the id and the type have to match the page layout.
    template <class T> T* Control(int id) { return dynamic_cast<T*>(m_Frame->FindWindow(id)); }

    // The engine's message to the page's model handle.
    void FromEngine(int32_t command, int32_t value1, const char* text, int32_t value2 = 0)
    {
        m_Engine->CallUI(command, kColorMatchTestModel, value1, text, value2);
    }

    // The user's change of a control reaches the page object as the main window passes it on.
    int Raise(int id, wxEventType type)
    {
        // Setting a choice or check box from code raises no event, so tests set the control first
        // and then raise the event here. The result is OnCommand's: 1 where the tests expect a
        // message, 0 for an id it does not handle.
        wxCommandEvent event(type, id);
        event.SetEventObject(m_Frame->FindWindow(id));
        return m_Match->OnCommand(event);
    }

    VhStubEngine* m_Engine = nullptr;
    wxFrame* m_Frame = nullptr;
    VhwxColorMatchObj* m_Match = nullptr;
};

// Writes each message as command, target, value1, value2 and quoted text, so that one comparison
// covers all fields as well as the number and order of the messages.
std::vector<std::string> ColorMatchSent(VhStubEngine& engine)
{
    std::vector<std::string> lines;
    for (const VhStubMessage& message : engine.Received())
        lines.push_back(std::to_string(message.command) + " " + std::to_string(message.target) +
                        " " + std::to_string(message.value1) + " " +
                        std::to_string(message.value2) + " '" + message.text + "'");
    return lines;
}
} // namespace

TEST_F(VhwxColorMatchObjTest, BindingMakesThePageFieldsDropTargetsOfTheModel)
{
    EXPECT_EQ(m_Match->GetEngineHandle(), kColorMatchTestModel);
    EXPECT_EQ(m_Frame->FindWindow(10308)->GetDropTarget(), nullptr);
    // Never started; it only serves to build the timer event below.
    wxTimer timer;
    for (const int id : {10304, 10305, 10306})
    {
        SCOPED_TRACE(id);
        auto* target = dynamic_cast<VhwxFileDropTarget*>(m_Frame->FindWindow(id)->GetDropTarget());
        ASSERT_NE(target, nullptr);
        m_Engine->Reset();
        wxArrayString files;
        files.Add("/images/photo.tif");
        target->OnDropFiles(0, 0, files);
        wxTimerEvent tick(timer);
        // A drop is queued and not sent at once, so the test plays the timer tick that sends the
        // next queued message.
        VhwxApp::GetInstance()->SendNextQueuedMessage(tick);
        EXPECT_EQ(ColorMatchSent(*m_Engine),
                  std::vector<std::string>{"12301 77 0 0 '/images/photo.tif'"});
    }
}

TEST_F(VhwxColorMatchObjTest, StartAndStopStatesChooseTheButtonAndWhatItSends)
{
    struct StartStopRow
    {
        const char* name;
        const char* start;
        const char* stop;
        const char* label;
        bool enabled;
        const char* sent;
    };
    // One button serves both commands. A Stop state of 1 turns it into Stop, and with both states
    // 0 it is a disabled Start. The last row still sends the start command, because Raise calls
    // the object directly and a disabled button does not hold that up.
    const StartStopRow rows[] = {
        {"idle with an image", "1", "0", "Start", true, "12302 77 0 0 ''"},
        {"converting", "0", "1", "Stop", true, "12308 77 0 0 'Stop'"},
        {"nothing to do", "0", "0", "Start", false, "12302 77 0 0 ''"},
    };
    auto* button = Control<wxButton>(10319);
    for (const StartStopRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Begins with the opposite state, so that a button the messages leave untouched fails the
        // check.
        button->Enable(!row.enabled);
        FromEngine(VhSupportsCommand, VhColorMatchStart, row.start);
        FromEngine(VhSupportsCommand, VhColorMatchStop, row.stop);
        EXPECT_EQ(VhwxUtf8(button->GetLabel()), row.label);
        EXPECT_EQ(button->IsEnabled(), row.enabled);
        m_Engine->Reset();
        EXPECT_EQ(Raise(10319, wxEVT_BUTTON), 1);
        EXPECT_EQ(ColorMatchSent(*m_Engine), std::vector<std::string>{row.sent});
    }
}

TEST_F(VhwxColorMatchObjTest, EnableStatesFollowTheEngineAndTheItemsThereAre)
{
    // Without items the profile choices stay disabled whatever the engine says.
    FromEngine(VhSupportsCommand, 12304, "1");
    FromEngine(VhSupportsCommand, 12305, "1");
    EXPECT_FALSE(Control<wxChoice>(10311)->IsEnabled());
    EXPECT_FALSE(Control<wxCheckBox>(10315)->IsEnabled());
    EXPECT_FALSE(Control<wxChoice>(10314)->IsEnabled());
    // These messages add items, with value1 as the index and the text as the name. The states are
    // sent again afterwards, because the earlier ones came while the lists were empty.
    FromEngine(12304, 0, "sRGB.icc");
    FromEngine(12305, 0, "None");
    FromEngine(12305, 1, "FOGRA29L.icc");
    FromEngine(VhSupportsCommand, 12304, "1");
    // A state of 2 has to enable the choice just as 1 does.
    FromEngine(VhSupportsCommand, 12305, "2");
    EXPECT_TRUE(Control<wxChoice>(10311)->IsEnabled());
    EXPECT_TRUE(Control<wxCheckBox>(10315)->IsEnabled());
    EXPECT_TRUE(Control<wxChoice>(10314)->IsEnabled());
    FromEngine(VhSupportsCommand, 12306, "0");
    EXPECT_FALSE(Control<wxChoice>(10312)->IsEnabled());
    FromEngine(VhSupportsCommand, 12306, "1");
    EXPECT_TRUE(Control<wxChoice>(10312)->IsEnabled());
    // The state of 12304 governs two controls, the first profile's choice and the check box 10315.
    FromEngine(VhSupportsCommand, 12304, "0");
    EXPECT_FALSE(Control<wxChoice>(10311)->IsEnabled());
    EXPECT_FALSE(Control<wxCheckBox>(10315)->IsEnabled());
}

TEST_F(VhwxColorMatchObjTest, ChoicesSendTheirIndexWithTheSecondProfilesNoneAndTheBpcRendering)
{
    FromEngine(12304, 0, "sRGB.icc");
    FromEngine(12304, 1, "AdobeRGB.icc");
    FromEngine(12305, 0, "None");
    FromEngine(12305, 1, "FOGRA29L.icc");
    struct ChoiceRow
    {
        const char* name;
        int id;
        int item;
        const char* sent;
    };
    // Most indexes go out as they are, with two exceptions: item 0 of the second profile, "None",
    // is sent as -1, and rendering item 4 is sent as 10. The neighbouring items 1 and 3 show that
    // nothing else is shifted.
    const ChoiceRow rows[] = {
        {"first profile", 10311, 1, "12304 77 1 0 ''"},
        {"second profile's first item", 10314, 0, "12305 77 -1 0 ''"},
        {"second profile", 10314, 1, "12305 77 1 0 ''"},
        {"absolute rendering", 10312, 3, "12306 77 3 0 ''"},
        {"rendering with black-point compensation", 10312, 4, "12306 77 10 0 ''"},
    };
    for (const ChoiceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control<wxChoice>(row.id)->SetSelection(row.item);
        m_Engine->Reset();
        EXPECT_EQ(Raise(row.id, wxEVT_CHOICE), 1);
        EXPECT_EQ(ColorMatchSent(*m_Engine), std::vector<std::string>{row.sent});
    }
    Control<wxCheckBox>(10315)->SetValue(true);
    m_Engine->Reset();
    Raise(10315, wxEVT_CHECKBOX);
    EXPECT_EQ(ColorMatchSent(*m_Engine), std::vector<std::string>{"12311 77 1 0 ''"});
    m_Engine->Reset();
    // 10318 is the status text and no command of the page, so the event is reported as not handled
    // and nothing is sent.
    EXPECT_EQ(Raise(10318, wxEVT_BUTTON), 0);
    EXPECT_TRUE(m_Engine->Received().empty());
}

TEST_F(VhwxColorMatchObjTest, TheEnginesRenderingValueSelectsItsItem)
{
    // The way back from value to item: 10 selects item 4, while 3 and 0 select the item of the
    // same number. Each row expects another item than the one before, so an ignored message shows.
    const std::pair<int32_t, int> rows[] = {{10, 4}, {3, 3}, {0, 0}};
    for (const auto& [rendering, item] : rows)
    {
        SCOPED_TRACE(rendering);
        FromEngine(VhColorMatchRendering, rendering, "");
        EXPECT_EQ(Control<wxChoice>(10312)->GetSelection(), item);
    }
}

// An endpoint that turns the engine's message into the control event the toolkit would raise
// for the change it makes.
class VhwxColorMatchEchoProbe : public VhCommObject
{
public:
    VhwxColorMatchEchoProbe(VhwxColorMatchObj* match, wxWindow* frame)
        : VhCommObject(kColorMatchTestModel), m_Match(match), m_Frame(frame)
    {
    }
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Only two commands are expected while the probe lives: the rendering one stands for the
        // choice 10312, any other for the check box 10315.
        const int id = message.GetCommand() == VhColorMatchRendering ? 10312 : 10315;
        wxCommandEvent event(id == 10312 ? wxEVT_CHOICE : wxEVT_CHECKBOX, id);
        event.SetEventObject(m_Frame->FindWindow(id));
        m_Match->OnCommand(event);
        return 0;
    }

private:
    VhwxColorMatchObj* m_Match;
    wxWindow* m_Frame;
};

TEST_F(VhwxColorMatchObjTest, ChoicesTheEngineMakesAreNotSentBack)
{
    auto* probe = new VhwxColorMatchEchoProbe(m_Match, m_Frame);
    FromEngine(VhColorMatchRendering, 10, "");
    FromEngine(VhColorMatchOptions, 1, "");
    // Released before the last message, so that it raises no further events.
    probe->Release();
    EXPECT_EQ(Control<wxChoice>(10312)->GetSelection(), 4);
    EXPECT_TRUE(Control<wxCheckBox>(10315)->GetValue());
    // The list has not been cleared since SetUp, so a single echo of either change would be found
    // here.
    EXPECT_TRUE(m_Engine->Received().empty());
    // 1 ticks the box and 2 does not, so the value may not be taken as ticked merely because it is
    // not zero.
    FromEngine(VhColorMatchOptions, 2, "");
    EXPECT_FALSE(Control<wxCheckBox>(10315)->GetValue());
}

TEST_F(VhwxColorMatchObjTest, StatusTextsCountOnlyWhenAddressedToTheModel)
{
    auto* status = Control<wxStaticText>(10318);
    status->SetLabel("before");
    // A text for every endpoint is the application's message box, not the page's status.
    VhwxDialogScript script;
    // The answer has to be ready before the message comes, since the box would otherwise wait for
    // a user.
    script.ThenReturn(wxID_OK);
    m_Engine->CallUI(1000, 0, 0, "for everyone", 0);
    EXPECT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(VhwxUtf8(status->GetLabel()), "before");
    FromEngine(1000, 0, "Converting image...");
    EXPECT_EQ(VhwxUtf8(status->GetLabel()), "Converting image...");
    FromEngine(VhColorMatchEmbeddedProfile, 0, "sRGB IEC61966-2.1");
    EXPECT_EQ(VhwxUtf8(Control<wxStaticText>(10308)->GetLabel()), "sRGB IEC61966-2.1");
    // The gauge shows the engine's number as it is, without scaling.
    FromEngine(VhColorMatchProgress, 420, "");
    EXPECT_EQ(Control<wxGauge>(10317)->GetValue(), 420);
    // Another model's messages are not the page's.
    m_Engine->CallUI(1000, kColorMatchTestModel + 1, 0, "elsewhere", 0);
    EXPECT_EQ(VhwxUtf8(status->GetLabel()), "Converting image...");
}

TEST_F(VhwxColorMatchObjTest, TwoFreezesAndOneThawLeaveTheWindowThawedAndNotBusy)
{
    FromEngine(VhCustomCmd, 0, "Freeze");
    EXPECT_TRUE(m_Frame->IsFrozen());
    EXPECT_TRUE(wxIsBusy());
    // wxWidgets counts freezes and busy cursors, and each needs its own end. One Thaw can undo two
    // Freezes only if the page object lets the second Freeze do nothing. The unknown word in
    // between must not change the state either.
    FromEngine(VhCustomCmd, 0, "Freeze");
    FromEngine(VhCustomCmd, 0, "Unknown");
    FromEngine(VhCustomCmd, 0, "Thaw");
    EXPECT_FALSE(m_Frame->IsFrozen());
    EXPECT_FALSE(wxIsBusy());
    // A Thaw without a Freeze must not reach the toolkit, whose counts would go below zero.
    FromEngine(VhCustomCmd, 0, "Thaw");
    EXPECT_FALSE(m_Frame->IsFrozen());
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(VhwxColorMatchObjTest, ThePreviewAsksTheEngineForTheImageOfTheSizeItWasTold)
{
    auto* preview = Control<wxStaticBitmap>(10306);
    FromEngine(VhViewImageSetSize, 0, "120 80");
    const std::vector<VhStubMessage> sent = m_Engine->Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, VhViewImageRequestData);
    EXPECT_EQ(sent[0].target, kColorMatchTestModel);
    // The request names the buffer's address and its size: 120 x 80 RGB pixels.
    EXPECT_EQ(sent[0].text.rfind("0 0 120 80 ", 0), 0u) << sent[0].text;
    // The last word is the buffer's size in bytes, 120 x 80 x 3 = 28800. The address before it
    // differs from run to run and is not compared.
    EXPECT_EQ(sent[0].text.substr(sent[0].text.rfind(' ') + 1), "28800");
    // The stub fills the buffer while it handles the request, so the finished bitmap is there as
    // soon as the size message returns.
    const wxBitmap shown = preview->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetWidth(), 120);
    EXPECT_EQ(shown.GetHeight(), 80);
    // The stub writes x, y and x + y into the pixel at (x, y).
    const wxImage image = shown.ConvertToImage();
    // The first pixel, the end of the first row and a pixel in the last row would show swapped
    // channels or a wrong row length. At (7, 79) the colour must be 7, 79, 86.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{119, 0}, std::pair{7, 79}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(image.GetRed(x, y), x);
        EXPECT_EQ(image.GetGreen(x, y), y);
        EXPECT_EQ(image.GetBlue(x, y), (x + y) & 0xff);
    }
    m_Engine->Reset();
    // A size without a height asks for nothing, and the old preview is removed.
    FromEngine(VhViewImageSetSize, 0, "120");
    EXPECT_TRUE(m_Engine->Received().empty());
    EXPECT_FALSE(preview->GetBitmap().IsOk());
}

TEST_F(VhwxColorMatchObjTest, TheLoadButtonSendsTheChosenImageAndACancelNothing)
{
    // Supplies the path a user would have picked. The former reader is kept and set back at the
    // end, because the replacement would otherwise stay for later tests.
    const VhFileDialogReader previous = VhSetFileDialogReader(
        [](wxFileDialog&)
        {
            VhFileDialogChoice choice;
            // The doubled slash is deliberate input: the message must carry "/images/photo.tif".
            choice.paths.Add("/images//photo.tif");
            return choice;
        });
    // The image the page shows decides where the dialog opens.
    const std::filesystem::path shown = VhTestFolder() / "shown";
    std::filesystem::create_directories(shown);
    FromEngine(VhColorMatchSrcFile, 0, (shown / "first.tif").c_str());
    m_Engine->Reset();
    VhwxDialogScript script;
    // The answers are used in order, so the first press is cancelled and the second confirmed. The
    // reader could give a path both times, so the empty list shows that a cancel is respected.
    script.ThenReturn(wxID_CANCEL);
    script.ThenReturn(wxID_OK);
    Raise(10304, wxEVT_BUTTON);
    EXPECT_TRUE(m_Engine->Received().empty());
    Raise(10304, wxEVT_BUTTON);
    EXPECT_EQ(ColorMatchSent(*m_Engine),
              std::vector<std::string>{"12301 77 0 0 '/images/photo.tif'"});
    ASSERT_EQ(script.GetShown().size(), 2u);
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Select a file");
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].folder), shown.string() + "/");
    VhSetFileDialogReader(previous);
}

// The page as the main window shows it on a small screen: scrolled down to its Start button.
TEST(VhwxColorMatchObjScrolledTest, UpdatesAfterAFailedSaveKeepEveryControlInItsGroup)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    VhStubEngine& engine = VhBoundStubEngine();
    // The small height makes the page taller than its window, so that it can scroll at all.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "match", wxDefaultPosition, wxSize(900, 420));
    auto* page = new VhwxScrolledPage(frame);
    ColorMatchPageLayout(page, false, true);
    frame->Show();
    page->Refit();
    auto* match = new VhwxColorMatchObj(frame, 0);
    match->Attach(kColorMatchTestModel);
    // Scrolled before the messages arrive, because the layout they cause is what could put
    // controls at their unscrolled places. The distance is in scroll steps, not pixels.
    page->Scroll(0, 30);
    const auto send = [&engine](int32_t command, int32_t value1, const char* text)
    { engine.CallUI(command, kColorMatchTestModel, value1, text, 0); };
    // A save that fails: the image's preview, Stop while it runs, Start again after the alert.
    send(VhViewImageSetSize, 0, "120 80");
    send(VhSupportsCommand, VhColorMatchStart, "0");
    send(VhSupportsCommand, VhColorMatchStop, "1");
    send(VhSupportsCommand, VhColorMatchStart, "1");
    send(VhSupportsCommand, VhColorMatchStop, "0");
    // The group frames scroll with the page; a control laid out where its group stood before
    // the scrolling leaves its frame.
    const auto frameOf = [](wxStaticBoxSizer* group) { return group->GetStaticBox()->GetRect(); };
    // Read after the last message, since both the scrolling and the updates move the controls.
    const wxRect start = frame->FindWindow(10319)->GetRect();
    const wxRect embedded = frame->FindWindow(10308)->GetRect();
    EXPECT_TRUE(frameOf(gColorMatchSaveBoxSizer).Contains(start))
        << "Start at " << start.y << ", its group at " << frameOf(gColorMatchSaveBoxSizer).y;
    EXPECT_TRUE(frameOf(gColorMatchImageBoxSizer).Contains(embedded))
        << "the embedded profile at " << embedded.y << ", its group at "
        << frameOf(gColorMatchImageBoxSizer).y;
    EXPECT_FALSE(embedded.Intersects(frameOf(gColorMatchProfileBoxSizer)));
    match->Release();
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
