/*
 * Drives the printer pages of a real window from both sides and checks what comes out of the
 * other. One group of tests delivers messages in the name of the printer model and reads the
 * controls back; the other sets controls silently, fires their events and compares the exact
 * messages sent to the engine. Most cases sit in tables whose rows hold a start state, a stimulus
 * and the expected result, and a loop gives each row a fresh window. The order within a row
 * matters: show the page, set the controls, note how much has been sent, then act. The last tests
 * put the window on screen, because text widths and overlaps can be judged only after a real
 * layout.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxUtils.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace
{
// The real printer handlers, with a hook that runs inside the delivery of a printer message.
class PrinterPelto3Dlg : public VhwxPelto3Dlg
{
public:
    using VhwxPelto3Dlg::VhwxPelto3Dlg;
    // Empty in most tests. A hook that captures loop variables by reference has to be cleared
    // before they go away, because the window may live longer than one round of the loop.
    std::function<void()> during;

protected:
    void HandlePrinterProfileMessage(const VhCommMessage& message) override
    {
        // The base handler runs first, so the hook finds the controls already updated by the
        // message, while the call that delivers it has not yet returned. Calling the hook first
        // would test the state before the message instead.
        VhwxPelto3Dlg::HandlePrinterProfileMessage(message);
        if (during) during();
    }
};

// What a row checks of a control.
enum Aspect
{
    // Compares the control's number with PrinterPagesState::value. For a choice this is the index
    // of the entry, not the number sent in the message.
    kPrintValue,
    // The expected value is used as a flag here and for kPrintShown: 0 means no, anything else
    // means yes.
    kPrintEnabled,
    kPrintShown,
    // The one aspect that reads PrinterPagesState::text; value is ignored and is written as 0 in
    // the rows.
    kPrintText
};

// One expected fact about one control. A control with several facts to check, such as its value
// and its enabled state, appears once for each of them.
struct PrinterPagesState
{
    int id;
    Aspect aspect;
    int32_t value;
    // Must be set for kPrintText, since Check compares a std::string with it and a null pointer is
    // no valid string there. The other aspects leave it null.
    const char* text = nullptr;
};

// A control's state set before a row, without an event.
struct Setting
{
    int id;
    int32_t value;
    // Decides which kind of value is set: null means the number counts, any other pointer means
    // the text counts, an empty string included. So {10488, 0, "70"} writes the text 70 and its 0
    // is never used.
    const char* text = nullptr;
};

// The arguments of one engine call, without the receiver, which Deliver adds.
struct Message
{
    // Both numbers stand before the text here, whereas the engine call takes the text between
    // them. In {4142, 0, -2, ""} value1 is 0 and value2 is -2.
    int32_t command, value1, value2;
    // Borrowed, not copied. Text taken from a temporary string stays valid only to the end of the
    // full expression, so such a message has to be delivered in the statement that builds it.
    const char* text;
};

// Adds to the base fixture the steps the tests share: make a window, set a control, fire its
// event, deliver a message and check a result. The helpers take the window as an argument, because
// many tests go through a series of windows.
class VhwxPelto3DlgPrinterPagesTest : public VhwxPelto3DlgTest
{
protected:
    // The window on page 6 with the printer model bound, and on the page asked for.
    PrinterPelto3Dlg* MakePrinter(int page = 6)
    {
        auto* frame = new PrinterPelto3Dlg(nullptr, 0, "Pelto3");
        m_Windows.emplace_back(frame);
        // Page 6 comes first whichever page is asked for; the check below then shows that the
        // printer group is bound to the handle that Deliver addresses and that P writes into the
        // expected lines.
        frame->ShowPage(6);
        // A non-fatal check, because the fatal ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kPrinterGroup), kPrinterModel);
        if (page != 6) frame->ShowPage(page);
        return frame;
    }

    // Sets a control as the user left it, without raising its event.
    static void Set(wxWindow* frame, const Setting& setting)
    {
        VhwxControlProxy control(frame, setting.id);
        // A failed ASSERT leaves this helper only. The test goes on with its next statement, so
        // the id is printed to show which setting was missed.
        ASSERT_NE(control.GetControl(), nullptr) << setting.id;
        if (setting.text)
            control.ChangeLocalizedText(setting.text, VhString());
        else
            control.ChangeValue(setting.value);
    }

    // The control's event as the toolkit raises it for a user's change.
    static void Fire(wxWindow* frame, int id)
    {
        // The search covers children at any depth and does not depend on which page is visible.
        // The id must belong to an existing window even in the row that expects no message from
        // it.
        wxWindow* window = frame->FindWindow(id);
        ASSERT_NE(window, nullptr) << id;
        // Stays in force for a window that is none of the kinds tested below, which covers the
        // push buttons and the bitmap button.
        wxEventType type = wxEVT_BUTTON;
        if (dynamic_cast<wxCheckBox*>(window))
            type = wxEVT_CHECKBOX;
        else if (dynamic_cast<wxChoice*>(window))
            type = wxEVT_CHOICE;
        else if (dynamic_cast<wxSlider*>(window))
            type = wxEVT_SLIDER;
        else if (dynamic_cast<wxTextCtrl*>(window) || dynamic_cast<wxSpinCtrl*>(window))
            type = wxEVT_TEXT;
        // The event names its type, id and source but carries no new value. What the user is
        // supposed to have entered must already be in the control, which is why the tests call Set
        // before Fire.
        wxCommandEvent event(type, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        // A typed number counts once Enter ends it.
        if (dynamic_cast<wxTextCtrl*>(window))
        {
            // A text field therefore gets two events in a row. The rows for typed values still
            // expect one message, so a handler that sent on both events would fail them. Spin
            // controls get the first event only.
            wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
            enter.SetEventObject(window);
            window->GetEventHandler()->ProcessEvent(enter);
        }
    }

    void Deliver(const Message& message)
    {
        // The text changes places with value2 here, to suit the argument order of the engine call.
        m_Engine->CallUI(message.command, kPrinterModel, message.value1, message.text,
                         message.value2);
    }

    static void Check(wxWindow* frame, const PrinterPagesState& state)
    {
        // Controls are looked up from the whole window, so a row shown on page 8 can also check
        // fields of page 7, such as 10473.
        VhwxControlProxy control(frame, state.id);
        ASSERT_NE(control.GetControl(), nullptr) << state.id;
        switch (state.aspect)
        {
        case kPrintValue:
            // Non-fatal checks let the remaining states of a row be reported as well, each with
            // the aspect and the id that failed.
            EXPECT_EQ(control.GetValue(), state.value) << "value of " << state.id;
            break;
        case kPrintEnabled:
            EXPECT_EQ(control.IsEnabled(), state.value != 0) << "enabled " << state.id;
            break;
        case kPrintShown:
            EXPECT_EQ(control.IsShown(), state.value != 0) << "shown " << state.id;
            break;
        case kPrintText:
            EXPECT_EQ(std::string(control.GetText().CStr()), state.text) << "text of " << state.id;
            break;
        }
    }
};

// The control events make a window for every row: a suite of their own keeps each CTest test of
// the pages well inside its time limit under the sanitizers.
class VhwxPelto3DlgPrinterEventsTest : public VhwxPelto3DlgPrinterPagesTest
{
};

// Builds the expected line for one message to the printer model, in the form in which the fixture
// records sent messages. The second number comes last because most messages leave it at 0.
std::string P(int32_t command, int32_t value1, const std::string& text = "", int32_t value2 = 0)
{
    // P(4146, 5, "", 4) ends in "(5, 4) ''": value1 and value2 in the brackets, then the text in
    // quotes. The quotes keep an empty text visible in a failure report.
    return std::to_string(command) + " to " + std::to_string(kPrinterModel) + " (" +
           std::to_string(value1) + ", " + std::to_string(value2) + ") '" + text + "'";
}

// One case in the direction from model to controls. The messages are delivered in order and the
// controls are checked once, after the last of them.
struct PrinterPagesMessageRow
{
    const char* name;
    int page;
    // Often puts a control on a value other than the expected one, so that a message without
    // effect cannot pass. "size Small" starts 10223 at 0 and expects 1; the rows that expect no
    // change start from the value that must survive.
    std::vector<Setting> before;
    // The order matters where messages build on each other. For the configuration lists, value2 of
    // -2 comes first, -1 brings each entry and 0 selects by number: after the entries 3, -1 and 5,
    // selecting 5 gives index 2, and selecting the unlisted 9 gives index 0.
    std::vector<Message> messages;
    std::vector<PrinterPagesState> after;
};

const std::vector<PrinterPagesMessageRow>& MessageRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. An entry's index and its message number need not agree: for 10223, the numbers -1, 0
    // and -3 select the entries 1, 2 and 4.
    static const std::vector<PrinterPagesMessageRow> rows = {
        // Black generation: words in any case, strengths and numbers.
        {"gcr2 in lower case is GCR at 50",
         7,
         {{10485, 0}},
         {{4125, 0, 0, "gcr2"}},
         {{10485, kPrintValue, 2},
          {10487, kPrintValue, 50},
          {10488, kPrintText, 0, "50"},
          {10487, kPrintEnabled, 1},
          {10488, kPrintEnabled, 1}}},
        {"the number 1.25 is 75", 7, {}, {{4125, 0, 0, "1.25"}}, {{10487, kPrintValue, 75}}},
        {"0.5 is outside the strengths", 7, {}, {{4125, 0, 0, "0.5"}}, {{10487, kPrintValue, 0}}},
        {"3 is outside the strengths", 7, {}, {{4125, 0, 0, "3"}}, {{10487, kPrintValue, 0}}},
        {"no number is the full strength",
         7,
         {},
         {{4125, 0, 0, "much"}},
         {{10487, kPrintValue, 0}}},
        {"an amount sent as text comes back as sent",
         7,
         {},
         {{4125, 0, 0, "-1.160000"}},
         {{10487, kPrintValue, 84}, {10488, kPrintText, 0, "84"}}},
        {"GCRMax is 100", 7, {}, {{4125, 0, 0, "GCRMaxSmooth"}}, {{10487, kPrintValue, 100}}},
        {"ucrsmooth is UCR and the amount is off",
         7,
         {{10485, 2}},
         {{4125, 0, 0, "ucrsmooth"}},
         {{10485, kPrintValue, 1}, {10487, kPrintEnabled, 0}, {10488, kPrintEnabled, 0}}},
        {"MinK",
         7,
         {},
         {{4125, 0, 0, "MinK"}},
         {{10485, kPrintValue, 3}, {10487, kPrintEnabled, 0}}},
        {"MAXK", 7, {}, {{4125, 0, 0, "MAXK"}}, {{10485, kPrintValue, 4}}},
        {"empty is Auto", 7, {{10485, 3}}, {{4125, 0, 0, ""}}, {{10485, kPrintValue, 0}}},
        {"black start and width",
         7,
         {},
         {{4126, 12, 0, ""}, {4127, 34, 0, ""}},
         {{10490, kPrintValue, 12},
          {10491, kPrintText, 0, "12"},
          {10493, kPrintValue, 34},
          {10494, kPrintText, 0, "34"}}},
        // Black point.
        {"a locked point over 100 is clipped",
         7,
         {{10498, 0}},
         {{4128, 0, 0, "10 20 30 150 Lock"}},
         {{10498, kPrintValue, 2},
          {10506, kPrintValue, 100},
          {10507, kPrintText, 0, "100"},
          {10509, kPrintText, 0, " 10  20  30 100 "},
          {10506, kPrintEnabled, 1},
          {10507, kPrintEnabled, 1},
          {10509, kPrintEnabled, 1}}},
        {"Fixed alone keeps the mode and locks the values",
         7,
         {{10498, 1}},
         {{4128, 0, 0, "Fixed"}},
         {{10498, kPrintValue, 1},
          {10506, kPrintEnabled, 0},
          {10507, kPrintEnabled, 0},
          {10509, kPrintEnabled, 0},
          {10509, kPrintText, 0, "  0   0   0   0 "}}},
        {"a balanced point leaves the custom text disabled",
         7,
         {},
         {{4128, 0, 0, "67 67 66 95 BalanceCMY"}},
         {{10498, kPrintValue, 1},
          {10506, kPrintValue, 95},
          {10506, kPrintEnabled, 1},
          {10509, kPrintEnabled, 0}}},
        {"value1 1 is the black point's description",
         7,
         {{10498, 2}},
         {{4128, 1, 0, "L 3.2"}},
         {{10510, kPrintText, 0, "L 3.2"}, {10498, kPrintValue, 2}}},
        {"ink limits take the integer part",
         7,
         {},
         {{4152, 0, 0, "300.7"}, {4153, 0, 0, "280"}},
         {{10500, kPrintValue, 300},
          {10501, kPrintText, 0, "300"},
          {10503, kPrintValue, 280},
          {10504, kPrintText, 0, "280"}}},
        // Viewing conditions on both mode pages.
        {"D65",
         7,
         {},
         {{4151, 0, 0, "D65"}},
         {{10477, kPrintValue, 1},
          {10478, kPrintText, 0, "95.04 100.0 108.89"},
          {10478, kPrintEnabled, 0},
          {10333, kPrintValue, 1},
          {10334, kPrintEnabled, 0}}},
        {"5000 Kelvin",
         7,
         {},
         {{4151, 0, 0, "5000 Kelvin"}},
         {{10477, kPrintValue, 4},
          {10478, kPrintText, 0, "5000"},
          {10478, kPrintEnabled, 1},
          {10334, kPrintText, 0, "5000"}}},
        {"a CCT text with K is an emission",
         8,
         {},
         {{4151, 0, 0, "CCT 5000 K Emission"}},
         {{10333, kPrintValue, 6},
          {10334, kPrintText, 0, "CCT 5000 K"},
          {10334, kPrintEnabled, 1}}},
        {"XYZ",
         8,
         {},
         {{4151, 0, 0, " 96 100 80 XYZ"}},
         {{10333, kPrintValue, 5}, {10334, kPrintText, 0, "96 100 80"}}},
        {"A",
         7,
         {},
         {{4151, 0, 0, "A"}},
         {{10477, kPrintValue, 2}, {10478, kPrintText, 0, "109.85 100.0 35.58"}}},
        {"an emission without a temperature changes nothing",
         7,
         {{10477, 2}},
         {{4151, 0, 0, "Emission"}},
         {{10477, kPrintValue, 2}}},
        {"anything else is D50",
         7,
         {{10477, 4}},
         {{4151, 0, 0, ""}},
         {{10477, kPrintValue, 0},
          {10478, kPrintText, 0, "96.42 100.0 82.49"},
          {10478, kPrintEnabled, 0}}},
        // Save options.
        {"size Small", 9, {{10223, 0}}, {{4143, -1, 0, ""}}, {{10223, kPrintValue, 1}}},
        {"size 0 is Medium", 9, {{10223, 0}}, {{4143, 0, 0, ""}}, {{10223, kPrintValue, 2}}},
        {"size Very Large", 9, {{10223, 0}}, {{4143, -3, 0, ""}}, {{10223, kPrintValue, 4}}},
        {"size 7 changes nothing", 9, {{10223, 3}}, {{4143, 7, 0, ""}}, {{10223, kPrintValue, 3}}},
        {"format v4", 9, {{10221, 0}}, {{4144, 4, 0, ""}}, {{10221, kPrintValue, 1}}},
        {"format 3 changes nothing",
         9,
         {{10221, 1}},
         {{4144, 3, 0, ""}},
         {{10221, kPrintValue, 1}}},
        {"CMYK only excludes the preview",
         9,
         {{10226, 0}},
         {{4146, 4, 1, ""}},
         {{10225, kPrintValue, 1}, {10226, kPrintEnabled, 0}}},
        {"without CMYK only the preview is offered",
         9,
         {{10225, 1}},
         {{4146, 4, 0, ""}},
         {{10225, kPrintValue, 0}, {10226, kPrintEnabled, 1}}},
        {"the profile name", 9, {}, {{4148, 0, 0, "Druck 1"}}, {{10219, kPrintText, 0, "Druck 1"}}},
        // Settings of both mode pages.
        {"absolute compression",
         7,
         {},
         {{4145, 16, 0, ""}},
         {{10470, kPrintValue, 2}, {10324, kPrintValue, 2}}},
        {"an unknown compression is the default",
         7,
         {{10470, 3}},
         {{4145, 14, 0, ""}},
         {{10470, kPrintValue, 0}}},
        {"chroma compression",
         8,
         {},
         {{4149, -12, 0, ""}},
         {{10472, kPrintValue, -12},
          {10473, kPrintText, 0, "-12"},
          {10326, kPrintValue, -12},
          {10327, kPrintText, 0, "-12"}}},
        {"brightener on",
         7,
         {},
         {{4147, 0, 0, "0.5"}},
         {{10474, kPrintValue, 1}, {10330, kPrintValue, 1}}},
        {"brightener off by a text that is no number",
         7,
         {{10474, 1}, {10330, 1}},
         {{4147, 0, 0, "off"}},
         {{10474, kPrintValue, 0}, {10330, kPrintValue, 0}}},
        {"measurement correction",
         8,
         {},
         {{4150, 7, 0, ""}},
         {{10475, kPrintValue, 1}, {10331, kPrintValue, 1}}},
        {"pure black and gray",
         7,
         {},
         {{4146, 5, 5, ""}},
         {{10495, kPrintValue, 1},
          {10496, kPrintValue, 1},
          {10328, kPrintValue, 1},
          {10329, kPrintValue, 1}}},
        {"pure gray alone",
         7,
         {{10495, 1}},
         {{4146, 5, 4, ""}},
         {{10495, kPrintValue, 0}, {10496, kPrintValue, 1}, {10328, kPrintValue, 0}}},
        {"a first printing dot",
         7,
         {},
         {{4156, 5, 0, ""}},
         {{10479, kPrintValue, 1},
          {10480, kPrintValue, 5},
          {10480, kPrintEnabled, 1},
          {10480, kPrintShown, 1}}},
        {"no first printing dot",
         7,
         {},
         {{4156, 0, 0, ""}},
         {{10479, kPrintValue, 0}, {10480, kPrintEnabled, 0}, {10480, kPrintShown, 0}}},
        {"a negative first printing dot stays shown",
         7,
         {},
         {{4156, -1, 0, ""}},
         {{10479, kPrintValue, 0}, {10480, kPrintEnabled, 0}, {10480, kPrintShown, 1}}},
        {"colour mode", 7, {}, {{4157, 2, 0, ""}}, {{10483, kPrintValue, 2}}},
        // Measurement page.
        {"a measurement file",
         6,
         {},
         {{4123, 0, 0, "/data/FOGRA29L.ti3"}},
         {{10266, kPrintEnabled, 1}}},
        {"no measurement file",
         6,
         {},
         {{4123, 0, 0, ""}},
         {{10267, kPrintText, 0, ""}, {10266, kPrintEnabled, 0}}},
        {"colour-set information",
         6,
         {},
         {{3012, 0, 0, "FOGRA29"},
          {3012, 1, 0, "CMYK"},
          {3012, 2, 0, "Patches"},
          {3012, 3, 0, "Paper"},
          {3012, 4, 0, "1617"},
          {3012, 5, 0, "L 95"},
          {3012, 9, 0, "never"}},
         {{10269, kPrintText, 0, "FOGRA29 / CMYK"},
          {10270, kPrintText, 0, "Patches:"},
          {10272, kPrintText, 0, "Paper:"},
          {10271, kPrintText, 0, "1617"},
          {10273, kPrintText, 0, "L 95"}}},
        {"colour-set information without a chosen patch",
         6,
         {},
         {{3012, 0, 0, "-"}, {3012, 1, 0, "1617"}, {3012, 2, 0, ""}, {3012, 3, 0, ""}},
         {{10269, kPrintText, 0, "- / 1617"},
          {10270, kPrintText, 0, ""},
          {10272, kPrintText, 0, ""}}},
        {"the configuration lists",
         6,
         {},
         {{4142, 0, -2, ""},
          {4142, 3, -1, "Standard"},
          {4142, -1, -1, "-----"},
          {4142, 5, -1, "Mine"},
          {4142, 5, 0, ""}},
         {{10264, kPrintValue, 2},
          {10278, kPrintValue, 2},
          {10321, kPrintValue, 2},
          {10264, kPrintText, 0, "Mine"}}},
        {"a number not listed selects the first configuration",
         6,
         {},
         {{4142, 0, -2, ""}, {4142, 3, -1, "Standard"}, {4142, 5, -1, "Mine"}, {4142, 9, 0, ""}},
         {{10264, kPrintValue, 0}, {10321, kPrintValue, 0}}},
        // Enable states.
        {"GCR available with GCR chosen",
         7,
         {{10485, 2}},
         {{3, 4125, 0, "1"}},
         {{10485, kPrintEnabled, 1}, {10487, kPrintEnabled, 1}, {10488, kPrintEnabled, 1}}},
        {"GCR available with UCR chosen",
         7,
         {{10485, 1}},
         {{3, 4125, 0, "1"}},
         {{10485, kPrintEnabled, 1}, {10487, kPrintEnabled, 0}, {10488, kPrintEnabled, 0}}},
        {"GCR unavailable",
         7,
         {{10485, 2}},
         {{3, 4125, 0, "0"}},
         {{10485, kPrintEnabled, 0}, {10487, kPrintEnabled, 0}}},
        {"black point available in Custom",
         7,
         {{10498, 2}},
         {{3, 4128, 0, "1"}},
         {{10498, kPrintEnabled, 1},
          {10506, kPrintEnabled, 1},
          {10507, kPrintEnabled, 1},
          {10509, kPrintEnabled, 1}}},
        {"black point available in Auto",
         7,
         {{10498, 0}},
         {{3, 4128, 0, "2"}},
         {{10506, kPrintEnabled, 1}, {10509, kPrintEnabled, 0}}},
        {"black point unavailable",
         7,
         {{10498, 0}},
         {{3, 4128, 0, "0"}},
         {{10498, kPrintEnabled, 0}, {10506, kPrintEnabled, 0}, {10507, kPrintEnabled, 0}}},
        {"saving blocks the page",
         9,
         {},
         {{3, 4137, 0, "0"}},
         {{10274, kPrintEnabled, 0},
          {10275, kPrintEnabled, 0},
          {10265, kPrintEnabled, 0},
          {10264, kPrintEnabled, 0},
          {10207, kPrintEnabled, 0}}},
        {"saving done",
         9,
         {},
         {{3, 4137, 0, "0"}, {3, 4137, 0, "1"}},
         {{10207, kPrintEnabled, 1}, {10264, kPrintEnabled, 1}}},
        {"delete and rename unavailable",
         7,
         {},
         {{3, 4142, 2, "0"}, {3, 4142, 3, "0"}},
         {{10280, kPrintEnabled, 0}, {10323, kPrintEnabled, 0}, {10279, kPrintEnabled, 0}}},
        {"the CMYK-only options hidden",
         9,
         {},
         {{3, 4146, 4, "0"}},
         {{10225, kPrintShown, 0}, {10226, kPrintShown, 0}, {10224, kPrintShown, 1}}},
        {"the pure options disabled",
         7,
         {},
         {{3, 4146, 5, "0"}},
         {{10495, kPrintEnabled, 0},
          {10496, kPrintEnabled, 0},
          {10328, kPrintEnabled, 0},
          {10329, kPrintEnabled, 0}}},
        {"single controls",
         7,
         {},
         {{3, 4150, 0, "0"},
          {3, 4152, 0, "0"},
          {3, 4153, 0, "0"},
          {3, 4157, 0, "0"},
          {3, 4126, 0, "0"},
          {3, 4127, 0, "0"}},
         {{10475, kPrintEnabled, 0},
          {10500, kPrintEnabled, 0},
          {10501, kPrintEnabled, 0},
          {10503, kPrintEnabled, 0},
          {10504, kPrintEnabled, 0},
          {10483, kPrintEnabled, 0},
          {10490, kPrintEnabled, 0},
          {10491, kPrintEnabled, 0},
          {10493, kPrintEnabled, 0},
          {10494, kPrintEnabled, 0}}},
    };
    return rows;
}
} // namespace

// Echoes matter because a control set by the model could raise its own change event and send the
// setting straight back. Each row therefore checks the traffic as well as the controls.
TEST_F(VhwxPelto3DlgPrinterPagesTest, ModelMessagesSetTheControlsAndNothingEchoes)
{
    for (const PrinterPagesMessageRow& row : MessageRows())
    {
        SCOPED_TRACE(row.name);
        // A new window for each row keeps values and disabled controls of one row from deciding
        // the next.
        PrinterPelto3Dlg* frame = MakePrinter(row.page);
        for (const Setting& setting : row.before)
            Set(frame, setting);
        // Taken after the window is made and the start state is set, so that messages sent while a
        // page opens are not counted as echoes.
        const size_t mark = Sent().size();
        for (const Message& message : row.messages)
            Deliver(message);
        for (const PrinterPagesState& state : row.after)
            Check(frame, state);
        // The model's settings never come back as changes.
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
        // A top-level window is only marked for deletion by Destroy and is deleted during idle
        // processing. No event loop runs between the rows, so the idle step is called by hand;
        // without it the windows of all rows would pile up.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgPrinterPagesTest, TheColourSpaceChoosesThePageThatEditOpens)
{
    PrinterPelto3Dlg* frame = MakePrinter();
    // Page 7 is the answer before any colour space has been reported.
    EXPECT_EQ(frame->GetPrinterModePage(), 7);
    // The 1112 messages are told apart by their text, and value1 carries the content. This one
    // changes the answer of GetPrinterModePage; the move to that page happens when 10265 is fired.
    Deliver({1112, 0x52474220, 0, "PeltoPrinterColorSpace"});
    EXPECT_EQ(frame->GetPrinterModePage(), 8);
    Fire(frame, 10265);
    EXPECT_EQ(frame->GetCurrentPage(), 8);
    Deliver({1112, 0x434D594B, 0, "PeltoPrinterColorSpace"});
    EXPECT_EQ(frame->GetPrinterModePage(), 7);
    // Starts the second round from the same page as the first, so both clicks on 10265 are made
    // under equal conditions except for the colour space.
    frame->ShowPage(6);
    Fire(frame, 10265);
    EXPECT_EQ(frame->GetCurrentPage(), 7);
}

TEST_F(VhwxPelto3DlgPrinterPagesTest, FreezeThawAndBusyCursorStayBalanced)
{
    PrinterPelto3Dlg* frame = MakePrinter(7);
    wxWindow* choice = frame->FindWindow(10278);
    ASSERT_NE(choice, nullptr);
    // A Thaw with no Freeze before it has to be swallowed, because the toolkit counts the two
    // calls and asserts on a Thaw too many.
    Deliver({1112, 0, 0, "Thaw"});
    EXPECT_FALSE(choice->IsFrozen());
    Deliver({1112, 0, 0, "Freeze"});
    EXPECT_TRUE(choice->IsFrozen());
    Deliver({1112, 0, 0, "Thaw"});
    EXPECT_FALSE(choice->IsFrozen());
    // The toolkit counts nested busy cursors and would need two ends for two begins. The test
    // expects a single end to be enough, so repeated begins must not be handed on one by one.
    Deliver({1112, 0, 0, "BeginBusyCursor"});
    Deliver({1112, 0, 0, "BeginBusyCursor"});
    EXPECT_TRUE(wxIsBusy());
    Deliver({1112, 0, 0, "EndBusyCursor"});
    EXPECT_FALSE(wxIsBusy());
    // One end more than needed must leave the cursor normal and must not disturb the toolkit's
    // count.
    Deliver({1112, 0, 0, "EndBusyCursor"});
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(VhwxPelto3DlgPrinterPagesTest, TheConfigurationMenuItemsFollowTheModel)
{
    PrinterPelto3Dlg* frame = MakePrinter();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Message 3 sets availability: value1 names the command concerned, value2 a part of it, and
    // the text holds the state. Part 5 of command 4142 belongs to menu item 5051 and part 4 to
    // 5052, so the numbers run in opposite directions.
    Deliver({3, 4142, 5, "0"});
    EXPECT_FALSE(bar->IsEnabled(5051));
    // Each item is driven to both states, so neither can pass merely because its initial state
    // happened to be the expected one.
    Deliver({3, 4142, 4, "1"});
    EXPECT_TRUE(bar->IsEnabled(5052));
    Deliver({3, 4142, 4, "0"});
    EXPECT_FALSE(bar->IsEnabled(5052));
    Deliver({3, 4142, 5, "1"});
    EXPECT_TRUE(bar->IsEnabled(5051));
}

TEST_F(VhwxPelto3DlgPrinterPagesTest, PatchGridTakesBothColourSetsAndItsViewOptions)
{
    PrinterPelto3Dlg* frame = MakePrinter();
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(frame->FindWindow(10276));
    ASSERT_NE(grid, nullptr);
    // Two sets of the same size. The count checks of 12 then hold for the measured and for the
    // reference colours alike.
    const std::vector<wxColour> measured = VhwxDistinctColours(12, 4);
    const std::vector<wxColour> reference = VhwxDistinctColours(12, 9);
    // Both options are set without an event, so the grid cannot know of them yet. It has to pick
    // them up when the colours arrive.
    Set(frame, {10274, 1});
    Set(frame, {10275, 1});
    // Leaves a notice standing that the arrival of the colours must clear; the empty info text
    // below would prove nothing without it.
    frame->ShowInfo("Loading", 1000);
    // The record string is a temporary that lives until Deliver returns, just long enough for the
    // pointer in the message.
    Deliver({4124, 4, 0, VhwxColourRecords(measured).CStr()});
    EXPECT_EQ(grid->GetColorCount(), 12);
    EXPECT_EQ(grid->GetDisplayMode(), 1);
    EXPECT_TRUE(frame->GetInfoText().IsEmpty());
    // A grid left frozen after a load would hold the right colours and never repaint.
    EXPECT_FALSE(grid->IsFrozen());
    Deliver({4122, 1, 0, VhwxColourRecords(reference).CStr()});
    EXPECT_EQ(grid->GetCmpCount(), 12);
    EXPECT_TRUE(grid->GetShowCmp());
    EXPECT_TRUE(frame->HasEntries(10276));
    // The check box and the model's message agree on what showing the reference means.
    Set(frame, {10275, 0});
    // Set raises no event, so the box and the grid disagree until this call. The grid's change
    // comes from the handler of the check box alone.
    Fire(frame, 10275);
    EXPECT_FALSE(grid->GetShowCmp());
    Set(frame, {10275, 1});
    Fire(frame, 10275);
    EXPECT_TRUE(grid->GetShowCmp());
    // The reference box 10275 is still checked here, so the 0 in value1 of the next message is
    // what hides the reference. The display mode falls from 1 to 0 in the same delivery, although
    // no event was fired for 10274.
    Set(frame, {10274, 0});
    Deliver({4122, 0, 0, VhwxColourRecords(reference).CStr()});
    EXPECT_FALSE(grid->GetShowCmp());
    EXPECT_EQ(grid->GetDisplayMode(), 0);
}

TEST_F(VhwxPelto3DlgPrinterPagesTest, GraphScriptsAreAppendedToTheirPanes)
{
    PrinterPelto3Dlg* frame = MakePrinter(7);
    auto* black = dynamic_cast<VhwxGraphPane*>(frame->FindWindow(10511));
    auto* general = dynamic_cast<VhwxGraphPane*>(frame->FindWindow(10481));
    auto* rgb = dynamic_cast<VhwxGraphPane*>(frame->FindWindow(10335));
    // The panes of both mode pages are needed, because one message feeds the black pane and the
    // other feeds the two remaining ones.
    ASSERT_TRUE(black && general && rgb);
    // The pane may already hold a script, so the test compares with the old content plus a blank
    // plus the new text. Replacing the script would fail, and so would joining the two without the
    // blank.
    const std::string before = black->GetScript().CStr();
    Deliver({4154, 0, 0, "MoveTo 0 0\n"});
    EXPECT_EQ(std::string(black->GetScript().CStr()), before + " MoveTo 0 0\n");
    const std::string generalBefore = general->GetScript().CStr();
    const std::string rgbBefore = rgb->GetScript().CStr();
    // Message 4155 goes to two panes on different pages, each of which keeps its own earlier
    // content.
    Deliver({4155, 0, 0, "LineTo 1 1\n"});
    EXPECT_EQ(std::string(general->GetScript().CStr()), generalBefore + " LineTo 1 1\n");
    EXPECT_EQ(std::string(rgb->GetScript().CStr()), rgbBefore + " LineTo 1 1\n");
}

// Profiles compute in the batch profiler, whose status line owns the bottom banner: the printer
// model's progress changes neither the banner nor the frame, and sends nothing back.
TEST_F(VhwxPelto3DlgPrinterPagesTest, ProgressLeavesTheBatchStatusInTheBottomBanner)
{
    PrinterPelto3Dlg* frame = MakePrinter(9);
    auto* banner = dynamic_cast<VhwxBannerBottomPane*>(frame->FindWindow(10208));
    ASSERT_NE(banner, nullptr);
    constexpr int32_t kPrinterPagesBatchModel = 808;
    // Makes the handle 808 known as the batch model. It travels in value1 and the receiver is 0;
    // the status that follows is then addressed to 808 and not to the printer model.
    m_Engine->CallUI(6100, 0, kPrinterPagesBatchModel, "", 0);
    m_Engine->CallUI(VhABXBatchProfilerStatus, kPrinterPagesBatchModel, 0,
                     "< {{PROFILE}} 0/1 - 40% >", 0);
    // The placeholder in double braces is replaced by a word before display, and the rest of the
    // text stays as sent.
    const std::string status = "< Profil 0/1 - 40% >";
    EXPECT_EQ(std::string(banner->GetStatusText().CStr()), status);
    const size_t mark = Sent().size();
    // The values rise, jump to 1000 and drop back to 0, so neither a running nor a finished nor a
    // reset progress may touch the banner.
    for (const int32_t progress : {450, 1000, 0})
    {
        SCOPED_TRACE(progress);
        Deliver({4135, progress, 0, ""});
        EXPECT_EQ(std::string(banner->GetStatusText().CStr()), status);
        // The window must stay usable and on its page throughout, since the computation belongs to
        // another model.
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_EQ(frame->GetCurrentPage(), 9);
    }
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
}

namespace
{
// One case in the direction from control to model: set the controls, fire the event of one of them
// and compare everything that was sent.
struct CommandRow
{
    const char* name;
    int page;
    std::vector<Setting> before;
    // The only control that gets an event. Changes to other controls listed in before stay silent
    // and act as surroundings the handler reads.
    int control;
    // Compared as a whole, so a missing message, an extra one or a different order fails the row.
    // An empty list says that the event must send nothing.
    std::vector<std::string> sent;
    std::vector<PrinterPagesState> after;
    // The answer to the question the event asks; 0 when it asks none.
    int answer = 0;
};

// Ink outside black is shared by the other three: a limit of 300 with 100 black leaves 200, sent
// as 67 67 66 100. When the ink limit 10500 falls to 250, the black ink limit is pulled down from
// 300 to 250 too, which leaves 150 and gives 50 50 50 100.
const std::vector<CommandRow>& CommandRows()
{
    // Amounts go out by the reverse of the reading rule: slider 30 becomes -(2 - 0.30), sent as
    // -1.700000. The two pure options share one number, 1 for black and 4 for gray, so both
    // together send 5 and neither sends 0.
    static const std::vector<CommandRow> rows = {
        {"profile name", 9, {{10219, 0, "Druck A"}}, 10219, {P(4148, 0, "Druck A")}, {}},
        {"format v4", 9, {{10221, 1}}, 10221, {P(4144, 4)}, {}},
        {"size Large", 9, {{10223, 3}}, 10223, {P(4143, -2)}, {}},
        {"size Medium", 9, {{10223, 2}}, 10223, {P(4143, 0)}, {}},
        {"CMYK only checked",
         9,
         {{10225, 1}},
         10225,
         {P(4146, 4, "CMYK")},
         {{10226, kPrintEnabled, 0}}},
        {"CMYK only unchecked",
         9,
         {{10225, 0}, {10226, 0}},
         10225,
         {P(4146, 4, "")},
         {{10226, kPrintEnabled, 1}}},
        {"the preview excludes CMYK only", 9, {{10226, 1}}, 10226, {}, {{10225, kPrintEnabled, 0}}},
        {"no preview", 9, {{10226, 0}}, 10226, {}, {{10225, kPrintEnabled, 1}}},
        {"measure", 6, {}, 10262, {P(2008, 0)}, {}},
        {"the bitmap button reloads", 6, {}, 10266, {P(4121, 0), P(4123, 0)}, {}},
        {"compression Absolute", 7, {{10470, 2}}, 10470, {P(4145, 16)}, {}},
        {"minimal compression on the RGB page", 8, {{10324, 3}}, 10324, {P(4145, 28)}, {}},
        {"default compression", 7, {{10470, 0}}, 10470, {P(4145, 14)}, {}},
        {"chroma slider",
         7,
         {{10472, 15}},
         10472,
         {P(4149, 15)},
         {{10473, kPrintText, 0, "15"}, {10327, kPrintText, 0, "15"}}},
        {"chroma field of the RGB page",
         8,
         {{10327, 0, "-7"}},
         10327,
         {P(4149, -7)},
         {{10472, kPrintValue, -7}, {10326, kPrintValue, -7}}},
        {"brightener", 7, {{10474, 1}}, 10474, {P(4147, 0, "0.5")}, {}},
        {"no brightener on the RGB page", 8, {{10330, 0}}, 10330, {P(4147, 0, "0")}, {}},
        {"measurement correction", 7, {{10475, 1}}, 10475, {P(4150, 7)}, {}},
        {"no measurement correction", 8, {{10331, 0}}, 10331, {P(4150, 0)}, {}},
        {"Kelvin with blanks around the value",
         7,
         {{10477, 4}, {10478, 0, "  5000  "}},
         10477,
         {P(4151, 0, "5000 Kelvin")},
         {{10478, kPrintEnabled, 1}}},
        {"Kelvin after an emission's CCT text",
         7,
         {{10477, 4}, {10478, 0, "CCT 5000"}},
         10477,
         {P(4151, 0, " Kelvin")},
         {}},
        {"an emission keeps its CCT text",
         7,
         {{10477, 6}, {10478, 0, "CCT 5000"}},
         10477,
         {P(4151, 0, "CCT 5000 Emission")},
         {}},
        {"D65",
         7,
         {{10477, 1}, {10478, 0, "123"}},
         10477,
         {P(4151, 0, "D65")},
         {{10478, kPrintEnabled, 0}}},
        {"A", 8, {{10333, 2}}, 10333, {P(4151, 0, "A")}, {{10334, kPrintEnabled, 0}}},
        {"XYZ on the RGB page",
         8,
         {{10333, 5}, {10334, 0, "96 100 82"}},
         10333,
         {P(4151, 0, "96 100 82 XYZ")},
         {{10334, kPrintEnabled, 1}}},
        {"the default illuminant",
         7,
         {{10477, 0}, {10478, 0, "5000"}},
         10477,
         {P(4151, 0, "")},
         {}},
        {"a first printing dot",
         7,
         {{10479, 1}, {10480, 4}},
         10479,
         {P(4156, 4)},
         {{10480, kPrintShown, 1}, {10480, kPrintEnabled, 1}}},
        {"no first printing dot",
         7,
         {{10479, 0}, {10480, 4}},
         10479,
         {P(4156, 0)},
         {{10480, kPrintShown, 0}, {10480, kPrintEnabled, 0}}},
        {"colour mode", 7, {{10483, 2}}, 10483, {P(4157, 2)}, {}},
        {"MaxK",
         7,
         {{10485, 4}},
         10485,
         {P(4125, 0, "MaxK")},
         {{10487, kPrintEnabled, 0}, {10488, kPrintEnabled, 0}}},
        {"an amount under MaxK sends MaxK again",
         7,
         {{10485, 4}, {10487, 40}},
         10487,
         {P(4125, 0, "MaxK")},
         {}},
        {"UCR", 7, {{10485, 1}}, 10485, {P(4125, 0, "UCRSmooth")}, {}},
        {"MinK", 7, {{10485, 3}}, 10485, {P(4125, 0, "MinK")}, {}},
        {"Auto", 7, {{10485, 0}}, 10485, {P(4125, 0, "Auto")}, {}},
        {"GCR chosen sends the slider's amount",
         7,
         {{10485, 2}, {10487, 30}, {10488, 0, "70"}},
         10485,
         {P(4125, 0, "-1.700000")},
         {{10488, kPrintText, 0, "30"}, {10487, kPrintEnabled, 1}, {10488, kPrintEnabled, 1}}},
        {"a GCR amount typed",
         7,
         {{10485, 2}, {10488, 0, "84"}},
         10488,
         {P(4125, 0, "-1.160000")},
         {{10487, kPrintValue, 84}}},
        {"black start slider",
         7,
         {{10490, 40}},
         10490,
         {P(4126, 40)},
         {{10491, kPrintText, 0, "40"}}},
        {"black width field",
         7,
         {{10494, 0, "25"}},
         10494,
         {P(4127, 25)},
         {{10493, kPrintValue, 25}}},
        {"pure black and gray", 7, {{10495, 1}, {10496, 1}}, 10496, {P(4146, 5, "", 5)}, {}},
        {"pure black on the RGB page", 8, {{10328, 1}, {10329, 0}}, 10328, {P(4146, 5, "", 1)}, {}},
        {"pure gray on the RGB page", 8, {{10328, 0}, {10329, 1}}, 10329, {P(4146, 5, "", 4)}, {}},
        {"neither", 7, {{10495, 0}, {10496, 0}}, 10495, {P(4146, 5, "", 0)}, {}},
        {"black point Auto",
         7,
         {{10498, 0}, {10503, 300}, {10506, 100}, {10509, 0, "1 2 3"}},
         10498,
         {P(4128, 0, "67 67 66 100 Auto")},
         {{10506, kPrintEnabled, 1}, {10509, kPrintEnabled, 0}}},
        {"black point Custom",
         7,
         {{10498, 2}, {10509, 0, "80 70 70"}},
         10498,
         {P(4153, 0), P(4128, 0, "80 70 70 Lock")},
         {{10506, kPrintEnabled, 0}, {10507, kPrintEnabled, 0}, {10509, kPrintEnabled, 1}}},
        {"maximum black in Custom",
         7,
         {{10498, 2}, {10509, 0, "80 70 70"}, {10500, 320}, {10503, 290}, {10506, 95}},
         10506,
         {P(4128, 0, "80 70 70 95 Lock"), P(4152, 0, "320"), P(4153, 0, "290")},
         {{10507, kPrintText, 0, "95"}}},
        {"the ink limit lowers the black ink limit",
         7,
         {{10498, 0}, {10500, 250}, {10503, 300}, {10506, 100}},
         10500,
         {P(4128, 0, "50 50 50 100 Auto"), P(4152, 0, "250"), P(4153, 0, "250")},
         {{10503, kPrintValue, 250}, {10504, kPrintText, 0, "250"}, {10501, kPrintText, 0, "250"}}},
        {"Next on page 6", 6, {}, 10207, {}, {}},
        {"Next on page 8", 8, {}, 10207, {}, {}},
        {"Save with the preview checked",
         9,
         {{10219, 0, "Druck"}, {10224, 0}, {10225, 0}, {10226, 1}},
         10207,
         {P(4146, 4, ""), P(4137, 0, "Druck", 7)},
         {}},
        {"Save CMYK only",
         9,
         {{10219, 0, "Druck"}, {10224, 1}, {10225, 1}, {10226, 0}},
         10207,
         {P(4146, 4, "CMYK"), P(4137, 0, "Druck", 27)},
         {}},
        {"delete a configuration",
         7,
         {},
         10280,
         {P(4142, 5, "", 2), P(4142, 3, "", 0)},
         {},
         wxID_YES},
        {"select a configuration", 8, {{10321, 2}}, 10321, {P(4142, 5)}, {}},
        {"select a separator", 6, {{10264, 1}}, 10264, {P(4142, 5)}, {}},
        {"an id of no printer control", 7, {}, 10230, {}, {}},
    };
    return rows;
}
} // namespace

TEST_F(VhwxPelto3DlgPrinterEventsTest, ControlEventsSendExactlyTheirMessages)
{
    for (const CommandRow& row : CommandRows())
    {
        SCOPED_TRACE(row.name);
        PrinterPelto3Dlg* frame = MakePrinter(row.page);
        // The three pages each have a list of configurations. All of them get the same entries, so
        // a row may use whichever list is on its page.
        for (const int id : {10264, 10278, 10321})
        {
            auto* choice = dynamic_cast<wxChoice*>(frame->FindWindow(id));
            ASSERT_NE(choice, nullptr);
            // Removes whatever the window put there, so that the indexes used in the rows are
            // certain.
            choice->Clear();
            VhwxControlProxy proxy(frame, id);
            // The second number is what a message carries for the entry. Index 2 is therefore sent
            // as 5, and choosing the separator at index 1 is expected to send 5 as well, the
            // number of the entry below it.
            const std::pair<const char*, int32_t> items[] = {
                {"Standard", 3}, {"-----------------", -1}, {"Mine", 5}};
            for (int32_t i = 0; i < 3; ++i)
            {
                choice->Append(items[i].first);
                proxy.SetItemData(i, items[i].second);
            }
            // Selects "Mine" in each list without raising an event. The row that deletes relies on
            // this: it expects 5 to be deleted and then 3, the entry that remains, to be selected.
            choice->SetSelection(2);
        }
        // Has to follow the filling of the lists, since clearing them would throw away a selection
        // made by a row.
        for (const Setting& setting : row.before)
            Set(frame, setting);
        // Answers a question the event asks, so that no dialog waits for a user. It also records
        // what was shown, which lets the rows without an answer prove that nothing was asked.
        VhwxDialogScript script;
        if (row.answer != 0) script.ThenReturn(row.answer);
        const size_t mark = Sent().size();
        Fire(frame, row.control);
        // Copied so that the page requests can be taken out. The blank after each number in the
        // filter keeps a longer command that starts with the same digits from being dropped too.
        std::vector<std::string> sent = SentSince(mark);
        // A page change asks the model for its states; those belong to the navigation.
        std::erase_if(sent, [](const std::string& text)
                      { return text.rfind("12196 ", 0) == 0 || text.rfind("12197 ", 0) == 0; });
        EXPECT_EQ(sent, row.sent);
        // Exactly one dialog if the row gives an answer and none otherwise, so an unexpected
        // question fails even when the messages are right.
        EXPECT_EQ(script.GetShown().size(), row.answer != 0 ? 1u : 0u);
        for (const PrinterPagesState& state : row.after)
            Check(frame, state);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgPrinterEventsTest, NextWalksThePagesAndTheBlackGenerationTab)
{
    struct Row
    {
        const char* name;
        int page;
        // The tab selected before the click; -1 leaves the tabs as they are, for pages on which
        // they play no part.
        int subPage;
        int nextPage;
        // The tab expected afterwards; -1 means the step leaves page 7 and the tabs are not
        // checked.
        int nextSubPage;
    };
    const Row rows[] = {
        {"page 6 goes to the save page", 6, -1, 9, -1},
        {"page 8 goes to the save page", 8, -1, 9, -1},
        {"the general tab goes to the black generation", 7, 0, 7, 1},
        {"the last tab goes to the save page", 7, 1, 9, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PrinterPelto3Dlg* frame = MakePrinter(row.page);
        // The search starts at page 7 of the book and not at the window, so it finds that page's
        // tabs even while page 6 or 8 is showing.
        wxWindow* tabs = frame->GetPageBook()->GetPage(7)->FindWindow(10282);
        ASSERT_NE(tabs, nullptr);
        if (row.subPage >= 0) VhwxControlProxy(tabs).SetValue(row.subPage);
        // Next waits for both colour sets; the button's event is what a click raises.
        VhwxControlProxy(frame, 10207).Enable(true);
        Fire(frame, 10207);
        // From the first tab of page 7 the page stays 7 and only the tab moves on to 1, so this
        // check alone could not tell that step from a click without effect.
        EXPECT_EQ(frame->GetCurrentPage(), row.nextPage);
        if (row.nextSubPage >= 0)
        {
            EXPECT_EQ(VhwxControlProxy(tabs).GetValue(), row.nextSubPage);
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgPrinterEventsTest, TheLoadButtonSendsTheChosenPathAndACancelNothing)
{
    PrinterPelto3Dlg* frame = MakePrinter();
    const wxString path = "/data/FOGRA29L.ti3";
    // The scripted dialog supplies a button but no file, so the reader of the choice is replaced
    // as well. The function refers to the local path and must not stay installed after the test;
    // the previous reader is kept to be put back.
    const VhFileDialogReader previous = VhSetFileDialogReader(
        [&](wxFileDialog&)
        {
            VhFileDialogChoice choice;
            choice.paths.Add(path);
            return choice;
        });
    VhwxDialogScript script;
    // Answers are used in order: the first click gets Cancel and the second gets OK.
    script.ThenReturn(wxID_CANCEL);
    script.ThenReturn(wxID_OK);
    // One mark serves both clicks. The second comparison covers everything since then, so it also
    // shows that the cancelled click sent nothing late.
    const size_t mark = Sent().size();
    Fire(frame, 10261);
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{});
    Fire(frame, 10261);
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{P(4123, 0, "/data/FOGRA29L.ti3")});
    ASSERT_EQ(script.GetShown().size(), 2u);
    EXPECT_EQ(script.GetShown()[0].type, "file");
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Select a file");
    // The kinds the page reads are offered first, everything else after them.
    const std::string wildcard = VhwxUtf8(script.GetShown()[0].caption);
    EXPECT_EQ(wildcard.rfind("Measurement files (", 0), 0u) << wildcard;
    // The bar in the last entry ties *.* to the start of a pattern list, since a bar separates
    // description and patterns in a file dialog's wildcard.
    for (const char* kind : {"*.txt", "*.it8", "*.ti3", "*.cxf", "*.tif", "|*.*"})
        EXPECT_NE(wildcard.find(kind), std::string::npos) << kind << " in " << wildcard;
    VhSetFileDialogReader(previous);
}

TEST_F(VhwxPelto3DlgPrinterEventsTest, DuringADeliveryOnlyTheBlackGroupsKeepQuiet)
{
    // The control to fire, the state it gets first and whether its event may send while a message
    // is being delivered.
    struct Row
    {
        int control;
        Setting before;
        bool sends;
    };
    const Row rows[] = {
        {10485, {10485, 2}, false},       {10487, {10487, 30}, false},
        {10488, {10488, 0, "30"}, false}, {10498, {10498, 0}, false},
        {10500, {10500, 300}, false},     {10504, {10504, 0, "250"}, false},
        {10506, {10506, 80}, false},      {10509, {10509, 0, "80 70 70"}, false},
        {10483, {10483, 1}, true},        {10490, {10490, 20}, true},
        {10472, {10472, 5}, true},        {10495, {10495, 1}, true},
        {10477, {10477, 1}, true},
    };
    // One window serves all rows, so earlier settings remain. That does no harm here because only
    // the number of messages is compared.
    PrinterPelto3Dlg* frame = MakePrinter(7);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.control);
        // Set before the mark and outside the delivery, so that the event fired in the hook is the
        // only thing under test.
        Set(frame, row.before);
        // Holds a reference to the current row and is therefore cleared before the next one. A
        // hook left in place would also fire during later deliveries.
        frame->during = [&] { Fire(frame, row.control); };
        const size_t mark = Sent().size();
        // Carries the colour mode, which has nothing to do with the black groups. Those keep quiet
        // because a delivery is under way, not because the message concerns them.
        Deliver({4157, 1, 0, ""});
        frame->during = nullptr;
        // A control that may send must do so exactly once. A quiet text field must send nothing on
        // either of the two events Fire raises for it.
        EXPECT_EQ(SentSince(mark).size(), row.sends ? 1u : 0u);
    }
}

namespace
{
// The window on screen at the size the screenshots use, painted.
void ShowOnScreen(wxFrame* frame)
{
    // A fixed size makes widths and positions repeatable from run to run.
    frame->SetSize(wxSize(1200, 900));
    VhwxShowAndPaint(frame);
    // Showing a window is only a request to the display, so the helper waits until it has taken
    // effect. The layout comes after that, and measurements made earlier could be of provisional
    // sizes.
    EXPECT_TRUE(VhwxSettleUntil([&] { return frame->IsShownOnScreen(); }));
    frame->Layout();
    VhwxSettle();
}

wxString Placement(wxWindow* window)
{
    // The position is relative to the parent, so two of these rectangles can be compared only for
    // windows with the same parent. The text gives id, label, position and size in one line for a
    // failure report.
    const wxRect rect = window->GetRect();
    return wxString::Format("%d: \"%s\" at %d,%d %dx%d", window->GetId(), window->GetLabel(),
                            rect.x, rect.y, rect.width, rect.height);
}
} // namespace

// Hovering a patch after a load fills both captions and values of the information grid, as the
// model does; each of the four texts keeps a place of its own.
TEST_F(VhwxPelto3DlgPrinterPagesTest, HoveredPatchInformationDoesNotOverlap)
{
    PrinterPelto3Dlg* frame = MakePrinter();
    ShowOnScreen(frame);
    // Numbers 2 and 3 are the captions in 10270 and 10272, and 4 and 5 are the values in 10271 and
    // 10273. The value of the first line arrives before the caption of the second, so the layout
    // has to settle correctly in that order too.
    for (const Message& message : std::vector<Message>{{3012, 0, 0, "A1 | Paper"},
                                                       {3012, 1, 0, "1617"},
                                                       {3012, 2, 0, "CMYK 100 100 100 100"},
                                                       {3012, 4, 0, "L 18.4 a 0.9 b 1.2 (400 %)"},
                                                       {3012, 3, 0, "Lab 18 1 1"},
                                                       {3012, 5, 0, "L 18.6 a 0.8 b 1.4"}})
        Deliver(message);
    VhwxSettle();
    std::vector<wxWindow*> texts;
    for (const int id : {10270, 10271, 10272, 10273})
        texts.push_back(Find(frame, id));
    for (wxWindow* text : texts)
    {
        // Fatal, because the lines after it and the pair check below use the pointers without
        // asking again.
        ASSERT_NE(text, nullptr);
        // Each text is shown whole: its box is as wide as its text.
        EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetLabel()).x) << Placement(text);
    }
    // Looks at each pair once: j starts after i, so four texts give six comparisons and no text is
    // compared with itself.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i]->GetRect().Intersects(texts[j]->GetRect()))
                << Placement(texts[i]) << " overlaps " << Placement(texts[j]);
    // Overlaps are reported without stopping the test, so the picture is also saved when one was
    // found.
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/Pelto3-patch-info.png"));
}

namespace
{
// A number field, the place where it can be seen and the longest text it has to hold.
struct FieldRow
{
    int page;
    // The notebook tab of page 7 that shows the field; -1 for none.
    int tab;
    int id;
    // The widest value the field shows.
    const char* widest;
};

// The three-part text joins the widest parts of different illuminants: 109.85 is from the A values
// and 108.89 from those of D65. No single preset shows this text, but a field that holds it holds
// either of them.
const FieldRow kFieldRows[] = {
    {7, 0, 10473, "-20"},
    {7, 0, 10478, "109.85 100.0 108.89"},
    {7, 1, 10488, "100"},
    {7, 1, 10491, "100"},
    {7, 1, 10494, "100"},
    {7, 1, 10501, "400"},
    {7, 1, 10504, "400"},
    {7, 1, 10507, "100"},
    {7, 1, 10509, "100 100 100 100"},
    {8, -1, 10327, "-20"},
    {8, -1, 10334, "109.85 100.0 108.89"},
};

// The width a field's own chrome takes around its text: the frame and the inner margins of the
// toolkit's theme.
int Chrome(wxControl* field)
{
    // Asks for the control size that suits a text of width 0; what remains is the part that is not
    // text. It comes from the field itself and so follows the theme in use.
    return field->GetSizeFromTextSize(0).x;
}
} // namespace

// Every number field of the printer settings pages shows its widest value whole in the font it
// has, however narrow its layout table made it.
TEST_F(VhwxPelto3DlgPrinterPagesTest, NumberFieldsHoldTheirWidestValues)
{
    PrinterPelto3Dlg* frame = MakePrinter();
    ShowOnScreen(frame);
    for (const FieldRow& row : kFieldRows)
    {
        SCOPED_TRACE(row.id);
        // The field has to be on the visible page, since a page that has not been shown may not
        // have its final size.
        frame->ShowPage(row.page);
        if (row.tab >= 0)
        {
            auto* tabs =
                dynamic_cast<wxNotebook*>(frame->GetPageBook()->GetPage(7)->FindWindow(10282));
            ASSERT_NE(tabs, nullptr);
            // Needed for page 7 only, where a field on the other tab would never count as shown on
            // screen and the wait below could not succeed.
            tabs->SetSelection(size_t(row.tab));
        }
        frame->Layout();
        auto* field = dynamic_cast<wxTextCtrl*>(Find(frame, row.id));
        ASSERT_NE(field, nullptr);
        // Fills the field without an event, so no handler reacts and rewrites the text. The value
        // stays there for the rows that follow.
        field->ChangeValue(row.widest);
        const int needed = field->GetTextExtent(row.widest).x + Chrome(field);
        // The toolkit sizes the field when the X server has answered, later on a loaded machine.
        VhwxSettleUntil([&]
                        { return field->IsShownOnScreen() && field->GetClientSize().x >= needed; });
        // The result of the wait is not used. Both of its conditions are checked again here, so
        // that a failure reports the measured widths and not just that time ran out.
        EXPECT_TRUE(field->IsShownOnScreen());
        EXPECT_LE(needed, field->GetClientSize().x)
            << "text " << field->GetTextExtent(row.widest).x << " and chrome " << Chrome(field)
            << " in a field " << field->GetClientSize().x << " wide";
        // The layout's width stays the least.
        EXPECT_GE(field->GetSize().x, 40);
        // This is the last row for the second tab, so the picture shows the earlier fields of that
        // tab filled with their widest values as well.
        if (row.id == 10509)
        {
            EXPECT_TRUE(
                VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/Pelto3-black-generation.png"));
        }
    }
}
