/*
 * Tests the device-link pages of the main window in both directions: messages of the model must
 * leave the right control states and draw no answer, and control events must send the right
 * messages back. Many tests are tables whose rows open a window through MakeFrame, feed it
 * messages through the engine and compare the control states with the expected ones. What the
 * window sends is read from a log shared with the fixture, from a mark taken after the window has
 * opened, so its opening traffic does not count. Item positions in the rows depend on the lists
 * that MakeFrame loads and checks first.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxBook.h"
#include "VhwxColorPatchesExPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxPatchTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <variant>

namespace
{
// The real device-link handlers, with a hook that runs inside each delivery of the model's
// messages.
class DeviceLinkFrame : public VhwxPelto3Dlg
{
public:
    using VhwxPelto3Dlg::VhwxPelto3Dlg;
    // Empty by default, so the window behaves like its base class. A test that sets it must clear
    // it before the locals it captures, or the window itself, go away.
    std::function<void()> duringDelivery;

protected:
    // Overriding the handler puts the hook on the real path: the engine calls in, the base class
    // updates the controls, and the hook runs before control returns to the engine.
    void HandleDeviceLinkMessage(const VhCommMessage& message) override
    {
        VhwxPelto3Dlg::HandleDeviceLinkMessage(message);
        // The hook comes after the base handler, so it finds the controls as the message left them
        // while the delivery is still open. It runs once per message: three messages call it three
        // times.
        if (duringDelivery) duringDelivery();
    }
};

// A message of the model to the window: command, value1, text, value2.
struct Msg
{
    // The command decides how the other fields are read. Command 3 is about another command, named
    // in value1: {3, 4126, "0", 0} disables the controls that 4126 sets.
    int32_t command;
    int32_t value1;
    // Not owned: the string has to live until Deliver returns. Literals do, and the colour records
    // in the samples test are kept in a local for that reason.
    const char* text;
    // For some commands this picks the operation. With 4249, -2 empties the configuration lists,
    // -1 appends an item whose id is value1, and 0 selects the item with that id.
    int32_t value2;
};

// Messages of the model, and the control states they leave.
struct DeviceLinkPagesMessageRow
{
    const char* name;
    // Delivered in this order, and the order matters: several rows first put a control in another
    // state, so that the last message has something to change or to leave alone.
    std::vector<Msg> messages;
    // One control may appear several times, once for each aspect checked, such as its value, its
    // text and whether it is enabled.
    std::vector<ControlState> states;
};

// The lists as the localisation of the window leaves them with the English tables.
struct ListItems
{
    int id;
    // Order is part of the expectation, because the tests address items by position.
    std::vector<const char*> items;
};

// The rule takes up a position like any other item. In list 10392 it is item 4, so "Default
// Compression" is item 5 and "Minimal Compression" item 9.
const char* const kDeviceLinkPagesRule = "-----------------";

// These rows serve twice in MakeFrame: as the source of the language table and as the expected
// contents of the choices. List 10405 has eight items here, but messages about 4236 grow it to
// eleven or cut it to six, which moves the positions used in later rows.
const ListItems kLists[] = {
    {10392,
     {"Perceptual", "Relative Colorimetric", "Saturation", "Absolute Colorimetric",
      kDeviceLinkPagesRule, "Default Compression", "Blackpoint Compensation", "Dynamic Compression",
      "Absolute Compression", "Minimal Compression"}},
    {10393,
     {"Default Compression", "Blackpoint Compensation", "Dynamic Compression",
      "Absolute Compression", "Minimal Compression"}},
    {10403, {"Strong", "Smooth", "SparseInks", "OnlyCMYK"}},
    {10405,
     {"Destination Profile", kDeviceLinkPagesRule, "UCR", "GCR", "MinK", "MaxK", "Preserve Black",
      "Parvane"}},
    {10424, {"Auto", "Balance-CMY", "Custom", "Destination Profile"}},
    {10466, {"Default", "First Printed Tone (Production)", "First Printed Tone (Proof)"}},
    {10290, {"Auto", "Small", "Medium", "Large", "Very Large"}},
};

// Bits of the exception flags.
constexpr int32_t Bit(int n)
{
    // The shift is done unsigned, since shifting a signed 1 into the sign bit is not portable.
    // Bit(5) is 32 and Bit(31) is the most negative int32_t. n must be from 0 to 31.
    return int32_t(uint32_t(1) << n);
}

// Adds to the base fixture what the tables share: opening a window in a known state, sending it
// messages as the model, and building the expected log entries.
class VhwxPelto3DlgDeviceLinkPagesTest : public VhwxPelto3DlgTest
{
protected:
    // The window on the page, its model bound and its lists filled as localised.
    DeviceLinkFrame* MakeFrame(int page = 2)
    {
        // Set before the window is constructed, so that the value is already in place when the
        // constructor and the page set-up run.
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", false);
        // The English texts of the lists' keys, as the program's own table has them.
        std::vector<LanguageEntry> english;
        // Each key is its own translation. Texts that occur in two lists, such as "Dynamic
        // Compression", are added twice with the same value, so it makes no difference which entry
        // a lookup finds.
        for (const ListItems& list : kLists)
            for (const char* item : list.items)
                english.push_back({item, item});
        // Has to come before the window is made, because the choices are compared with these texts
        // as soon as page 1 is up.
        LoadLanguage(english, "DeviceLinkListStrings-UTF8.txt");
        auto* frame = new DeviceLinkFrame(nullptr, 0, "Pelto3");
        m_Windows.emplace_back(frame);
        // Page 1 is shown first whatever page was asked for. The model binding and the lists are
        // checked here, and the wanted page is opened at the end.
        frame->ShowPage(1);
        EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kDeviceLinkGroup), kDeviceLinkModel);
        for (const ListItems& list : kLists)
        {
            auto* choice = dynamic_cast<wxChoice*>(frame->FindWindow(list.id));
            // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be
            // used in a function that returns a pointer. The check for null below then skips the
            // missing list.
            EXPECT_NE(choice, nullptr) << list.id;
            if (!choice) continue;
            std::vector<std::string> items;
            for (unsigned i = 0; i < choice->GetCount(); ++i)
                items.push_back(VhwxUtf8(choice->GetString(i)));
            // Compares texts and order together. A list that changed would shift positions, and
            // this reports it by control id before a row fails for a less obvious reason.
            EXPECT_EQ(items, std::vector<std::string>(list.items.begin(), list.items.end()))
                << list.id;
            // The model chooses later; the tests start from the first item.
            choice->SetSelection(0);
        }
        if (page != 1) frame->ShowPage(page);
        return frame;
    }

    // Windows left open slow every later one down.
    static void Close(wxWindow* frame)
    {
        // Destroy on a top-level window only queues it for deletion. The idle pass that follows
        // deletes what is queued, so the pointer must not be used after this function.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Sends the messages through the engine, as the model would, and not straight to the window's
    // handler. The callers read the controls as soon as this returns, so the effects have to be
    // complete by then.
    void Deliver(const std::vector<Msg>& messages)
    {
        for (const Msg& message : messages)
            m_Engine->CallUI(message.command, kDeviceLinkModel, message.value1, message.text,
                             message.value2);
    }

    // Each row on a window of its own; the window never answers the model's messages.
    void RunMessageRows(const std::vector<DeviceLinkPagesMessageRow>& rows)
    {
        // The windows are opened on page 2, yet the rows also read controls whose events are
        // tested on pages 1 and 3, such as 10210 and 10286. Their states can be checked without
        // showing their page.
        for (const DeviceLinkPagesMessageRow& row : rows)
        {
            SCOPED_TRACE(row.name);
            DeviceLinkFrame* frame = MakeFrame();
            // Taken after MakeFrame, so messages sent while the window opened and changed pages
            // are left out of the check below.
            const size_t mark = Sent().size();
            Deliver(row.messages);
            // Setting a slider or a text field can raise a change event. If the window passed that
            // on, the model would be answered with its own value, so every row requires silence.
            EXPECT_TRUE(SentSince(mark).empty());
            ExpectStates(frame, row.states);
            Close(frame);
        }
    }

    // Builds the log entry expected for a message to the model. Mind the order: text comes before
    // value2 here, as in Msg, while Describe takes value2 before the text.
    std::string To(int32_t command, int32_t value1, const char* text = "", int32_t value2 = 0)
    {
        return Describe(command, kDeviceLinkModel, value1, value2, text);
    }
};

// The control events make a window for every row: a suite of their own keeps each CTest test of
// the pages well inside its time limit under the sanitizers.
class VhwxPelto3DlgDeviceLinkEventsTest : public VhwxPelto3DlgDeviceLinkPagesTest
{
};

} // namespace

// Covers the method in 10405 and its amount in 10407 and 10408. Type 6 stands for both UCR and
// GCR, so 4236 alone leaves the choice as it is and the text of 4125 decides, without regard to
// case. With another type, that text may set the amount but not the method: after type 3, "gcr2"
// leaves item 4 selected and sets the amount to 50.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, MessagesSetTheBlackGenerationControls)
{
    // A numeric text v becomes the amount (v + 2) * 100: -1.25 gives 75 and -1.16 gives 84, a
    // value that would show a loss of one in the round trip. 0.5 and 3 do not become 100 but 0, as
    // does "nan". For 4248, -1 ticks the automatic box 10420 and empties and disables the value
    // controls, while 80 does the reverse. A check box disabled by the model keeps those value
    // controls disabled even when a value arrives.
    const std::vector<DeviceLinkPagesMessageRow> rows = {
        {"type 6 leaves the method",
         {{4236, 0, "", 0}, {4236, 6, "", 0}},
         {{10405, kStateValue, 0}}},
        {"GCR after type 6 selects GCR",
         {{4236, 6, "", 0}, {3, 4125, "0", 0}, {4125, 0, "GCR", 0}},
         {{10405, kStateValue, 3},
          {10407, kStateValue, 0},
          {10408, kStateText, 0, "0"},
          {10407, kStateEnabled, 1},
          {10408, kStateEnabled, 1}}},
        {"UCRSmooth after type 6 selects UCR",
         {{4236, 6, "", 0}, {4125, 0, "ucrsmooth", 0}},
         {{10405, kStateValue, 2}}},
        {"UCR with another type changes nothing",
         {{4236, 4, "", 0}, {4125, 0, "UCR", 0}},
         {{10405, kStateValue, 0}}},
        {"a GCR word with another type keeps the method",
         {{4236, 3, "", 0}, {4125, 0, "gcr2", 0}},
         {{10405, kStateValue, 4}, {10407, kStateValue, 50}}},
        {"-1.25 gives 75",
         {{4125, 0, "-1.25", 0}},
         {{10407, kStateValue, 75}, {10408, kStateText, 0, "75"}}},
        {"0.5 gives 0", {{4125, 0, "0.5", 0}}, {{10407, kStateValue, 0}}},
        {"3 gives 0", {{4125, 0, "3", 0}}, {{10407, kStateValue, 0}}},
        {"GCRMax gives 100", {{4125, 0, "GCRMax", 0}}, {{10407, kStateValue, 100}}},
        {"the amount sent as 84 comes back as 84",
         {{4125, 0, "-1.160000", 0}},
         {{10407, kStateValue, 84}}},
        {"not a number gives 0", {{4125, 0, "nan", 0}}, {{10407, kStateValue, 0}}},
        {"black start and width",
         {{4126, 30, "", 0}, {4127, 40, "", 0}},
         {{10410, kStateValue, 30},
          {10411, kStateText, 0, "30"},
          {10413, kStateValue, 40},
          {10414, kStateText, 0, "40"}}},
        {"ink saving, compensate TAC, multicolour mode",
         {{4245, 25, "", 0}, {4255, 1, "", 0}, {4260, 3, "", 0}},
         {{10416, kStateValue, 25},
          {10417, kStateText, 0, "25"},
          {10419, kStateValue, 1},
          {10403, kStateValue, 3}}},
        {"hint",
         {{4128, 1, "Hint text", 0}, {4128, 0, "ignored", 0}},
         {{10436, kStateText, 0, "Hint text"}}},
        {"automatic black point",
         {{4248, 50, "", 0}, {4248, -1, "", 0}},
         {{10420, kStateValue, 1},
          {10421, kStateEnabled, 0},
          {10422, kStateEnabled, 0},
          {10422, kStateText, 0, ""}}},
        {"black point value",
         {{4248, -1, "", 0}, {4248, 80, "", 0}},
         {{10420, kStateValue, 0},
          {10421, kStateValue, 80},
          {10422, kStateText, 0, "80"},
          {10421, kStateEnabled, 1},
          {10422, kStateEnabled, 1}}},
        {"black point value while the check box is disabled",
         {{3, 4248, "0", 0}, {4248, 80, "", 0}},
         {{10421, kStateValue, 80}, {10421, kStateEnabled, 0}, {10422, kStateEnabled, 0}}},
        {"ink limits read as numbers",
         {{4250, 0, "320.7", 0}, {4251, 0, "250", 0}},
         {{10426, kStateValue, 320},
          {10427, kStateText, 0, "320"},
          {10429, kStateValue, 250},
          {10430, kStateText, 0, "250"}}},
        {"an ink limit that is no number", {{4250, 0, "abc", 0}}, {{10427, kStateText, 0, "0"}}},
        // Clamped to the largest integer, which the field's ink-total rule then refuses.
        {"an ink limit beyond every integer", {{4250, 0, "1e300", 0}}, {{10427, kStateText, 0, ""}}},
    };
    RunMessageRows(rows);
}

// The text of 4244 holds four numbers and a keyword. The keyword picks the mode in 10424: none or
// Auto is item 0, BalanceCMY 1, Lock 2 and Profile 3. The fourth number goes to the maximum black
// controls 10432 and 10433. The mode also decides what can be edited: Lock enables these two and
// the field 10435, Auto and BalanceCMY enable just the two, and Profile enables none of the three.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, KPointTextsSetModeMaximumBlackAndCustomField)
{
    // The field shows each number padded to three places and followed by a space, so 10, 20, 30
    // and 150 read " 10  20  30 100 " once 150 is clamped to 100. Reading stops at the first word
    // that is no number: "12 x 5 Auto" gives 12 and three zeros, and the 5 is lost. "Fixed" alone
    // keeps the mode but sets the numbers to zero and disables all three controls.
    const std::vector<DeviceLinkPagesMessageRow> rows = {
        {"Lock selects Custom",
         {{4244, 0, "90 90 90 95 Lock", 0}},
         {{10424, kStateValue, 2},
          {10432, kStateValue, 95},
          {10433, kStateText, 0, "95"},
          {10435, kStateText, 0, " 90  90  90  95 "},
          {10432, kStateEnabled, 1},
          {10433, kStateEnabled, 1},
          {10435, kStateEnabled, 1}}},
        {"values are clamped",
         {{4244, 0, "10 20 30 150 Lock", 0}},
         {{10424, kStateValue, 2},
          {10432, kStateValue, 100},
          {10435, kStateText, 0, " 10  20  30 100 "}}},
        {"BalanceCMY",
         {{4244, 0, "67 67 66 100 BalanceCMY", 0}},
         {{10424, kStateValue, 1},
          {10432, kStateEnabled, 1},
          {10433, kStateEnabled, 1},
          {10435, kStateEnabled, 0}}},
        {"Profile disables all three",
         {{4244, 0, "100 100 100 100 Profile", 0}},
         {{10424, kStateValue, 3},
          {10432, kStateEnabled, 0},
          {10433, kStateEnabled, 0},
          {10435, kStateEnabled, 0}}},
        {"Fixed alone keeps the mode",
         {{4244, 0, "1 2 3 4 BalanceCMY", 0}, {4244, 0, "Fixed", 0}},
         {{10424, kStateValue, 1},
          {10432, kStateValue, 0},
          {10435, kStateText, 0, "  0   0   0   0 "},
          {10432, kStateEnabled, 0},
          {10433, kStateEnabled, 0},
          {10435, kStateEnabled, 0}}},
        {"no keyword is Auto",
         {{4244, 0, "1 2 3 4 Lock", 0}, {4244, 0, "50 50 50 40", 0}},
         {{10424, kStateValue, 0},
          {10432, kStateValue, 40},
          {10432, kStateEnabled, 1},
          {10435, kStateEnabled, 0}}},
        {"missing numbers are 0",
         {{4244, 0, "12 x 5 Auto", 0}},
         {{10435, kStateText, 0, " 12   0   0   0 "}}},
    };
    RunMessageRows(rows);
}

// Covers the remaining value messages. The numbers of the model are not list positions: for 4241,
// 14 selects item 5 and 28 item 9, while 4 and 27 match no item and leave the choice alone. For
// 4262 the sign carries the kind and the size carries the tone: -3 selects item 2 with tone 3, 5
// selects item 1 with tone 5, and 0 selects the default and hides the tone.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, MessagesSetRenderingExceptionsAndSaveControls)
{
    // In 4243, bit 5 stands for the three primaries together, so it ticks 10449 to 10452, while
    // bit 21 ticks 10451 and the group box 10449 but not 10450. In the profile lists, value1 is
    // the position, and an empty text selects that position instead of adding an item. Positions
    // far past the end are refused, so a wrong number cannot make the list grow. Configurations go
    // to both 10216 and 10387, and an id that neither holds, such as 9, falls back to the first
    // item.
    const std::vector<DeviceLinkPagesMessageRow> rows = {
        {"rendering 14", {{4241, 1, "", 0}, {4241, 14, "", 0}}, {{10392, kStateValue, 5}}},
        {"rendering 28", {{4241, 28, "", 0}}, {{10392, kStateValue, 9}}},
        {"rendering 4 and 27 change nothing",
         {{4241, 2, "", 0}, {4241, 4, "", 0}, {4241, 27, "", 0}},
         {{10392, kStateValue, 2}}},
        {"merge compression with its value",
         {{4242, 13, "12", 0}},
         {{10393, kStateValue, 2}, {10395, kStateValue, 12}, {10396, kStateText, 0, "12"}}},
        {"merge value without a known compression",
         {{4242, 1, "", 0}, {4242, 99, "7", 0}},
         {{10393, kStateValue, 0}, {10395, kStateValue, 7}, {10396, kStateText, 0, "7"}}},
        {"chroma", {{4256, -5, "", 0}}, {{10398, kStateValue, -5}, {10399, kStateText, 0, "-5"}}},
        {"bit 5 ticks the three primaries",
         {{4243, Bit(5), "", 0}},
         {{10449, kStateValue, 1},
          {10450, kStateValue, 1},
          {10451, kStateValue, 1},
          {10452, kStateValue, 1},
          {10454, kStateValue, 0},
          {10455, kStateValue, 0},
          {10439, kStateValue, 0},
          {10440, kStateValue, 1}}},
        {"bit 21 ticks magenta and the group",
         {{4243, Bit(21), "", 0}},
         {{10449, kStateValue, 1}, {10450, kStateValue, 0}, {10451, kStateValue, 1}}},
        {"bit 12 ticks the secondaries",
         {{4243, Bit(12) | Bit(0), "", 0}},
         {{10454, kStateValue, 1},
          {10455, kStateValue, 1},
          {10457, kStateValue, 1},
          {10444, kStateValue, 1}}},
        {"bit 28 ticks the automatic radio",
         {{4243, Bit(28), "", 0}},
         {{10439, kStateValue, 1}, {10440, kStateValue, 0}, {10449, kStateValue, 0}}},
        {"bit 30 preserves TVI", {{4243, Bit(30), "", 0}}, {{10453, kStateValue, 1}}},
        {"exception range",
         {{4253, 12, "", 0}},
         {{10464, kStateValue, 12}, {10465, kStateText, 0, "12"}}},
        {"first printed tone for proofs",
         {{4262, -3, "", 0}},
         {{10466, kStateValue, 2},
          {10467, kStateValue, 3},
          {10467, kStateEnabled, 1},
          {10467, kStateShown, 1}}},
        {"first printed tone for production",
         {{4262, 5, "", 0}},
         {{10466, kStateValue, 1}, {10467, kStateValue, 5}, {10467, kStateShown, 1}}},
        {"default tone",
         {{4262, 4, "", 0}, {4262, 0, "", 0}},
         {{10466, kStateValue, 0}, {10467, kStateEnabled, 0}, {10467, kStateShown, 0}}},
        {"profile size", {{4235, -3, "", 0}}, {{10290, kStateValue, 4}}},
        {"profile size 2 is Medium", {{4235, 2, "", 0}}, {{10290, kStateValue, 2}}},
        {"profile size 7 changes nothing",
         {{4235, -1, "", 0}, {4235, 7, "", 0}},
         {{10290, kStateValue, 1}}},
        {"profile format", {{4252, 4, "", 0}}, {{10288, kStateValue, 1}}},
        {"profile name", {{4254, 0, "My link", 0}}, {{10286, kStateText, 0, "My link"}}},
        {"shared configuration", {{4261, 1, "", 0}}, {{10390, kStateValue, 1}}},
        {"profiles and their colour types",
         {{4231, 0, "--[Select]--", 0},
          {4231, 1, "Source.icc", int32_t(0x52474220)},
          {4231, 1, "", 0},
          {4233, 0, "Dest.icc", int32_t(0x434D594B)},
          {4234, 0, "None", 0},
          {4234, 1, "Correction.icc", 0}},
         {{10210, kStateCount, 2},
          {10210, kStateText, 0, "Source.icc"},
          {10211, kStateText, 0, ""},
          {10213, kStateText, 0, "Dest.icc"},
          {10214, kStateText, 0, "CMYK"},
          {10400, kStateCount, 2}}},
        {"an item far beyond the list is refused",
         {{4231, 0, "A.icc", 0}, {4231, 2000000000, "B.icc", 0}, {4234, 1000, "C.icc", 0}},
         {{10210, kStateCount, 1}, {10210, kStateText, 0, "A.icc"}, {10400, kStateCount, 0}}},
        {"a colour type shown",
         {{4231, 0, "Source.icc", int32_t(0x52474220)}},
         {{10211, kStateText, 0, "RGB"}}},
        {"configurations filled by the model",
         {{4249, 0, "", -2},
          {4249, 5, "Standard", -1},
          {4249, -1, "-----", -1},
          {4249, 7, "Mine", -1},
          {4249, 7, "", 0}},
         {{10216, kStateCount, 3},
          {10216, kStateValue, 2},
          {10387, kStateCount, 3},
          {10387, kStateValue, 2}}},
        {"a configuration not in the list selects the first",
         {{4249, 0, "", -2}, {4249, 5, "Standard", -1}, {4249, 7, "Mine", -1}, {4249, 9, "", 0}},
         {{10387, kStateValue, 0}}},
        {"emptied configurations",
         {{4249, 5, "Standard", -1}, {4249, 0, "", -2}, {4249, 0, "", 4}},
         {{10216, kStateCount, 0}, {10387, kStateCount, 0}}},
    };
    RunMessageRows(rows);
}

// Command 3 says which controls may be used. Its flag is combined with the current state instead
// of simply being copied: "1" for 4125 enables the amount with GCR or Parvane but not with MinK,
// and "1" for 4244 enables the mode choice yet leaves 10435 disabled in Auto mode. Rows therefore
// set the method or mode first and send the flag last.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, SupportMessagesEnableAndShowControls)
{
    // For 4243 the text is a mask of bits: 32 is bit 5, and 269484032 is bits 20 and 28, 1048576 +
    // 268435456. 3221225472, bits 30 and 31, is larger than an int32_t can hold, so the text has
    // to be read as unsigned. For 4236, value2 of 1 or more extends list 10405 to eleven items,
    // once only, and a value2 below 1 cuts it to six. On the long list type 1 is item 7 and type 9
    // is item 10.
    const std::vector<DeviceLinkPagesMessageRow> rows = {
        {"black start", {{3, 4126, "0", 0}}, {{10410, kStateEnabled, 0}, {10411, kStateEnabled, 0}}},
        {"merge",
         {{3, 4242, "0", 0}},
         {{10393, kStateEnabled, 0}, {10395, kStateEnabled, 0}, {10396, kStateEnabled, 0}}},
        {"amount for GCR",
         {{3, 4125, "0", 0}, {4236, 6, "", 0}, {4125, 0, "GCR", 0}, {3, 4125, "1", 0}},
         {{10407, kStateEnabled, 1}, {10408, kStateEnabled, 1}}},
        {"amount for Parvane",
         {{3, 4236, "1", 1}, {3, 4125, "0", 0}, {4236, 13, "", 0}, {3, 4125, "1", 0}},
         {{10405, kStateValue, 10}, {10407, kStateEnabled, 1}, {10408, kStateEnabled, 1}}},
        {"no amount for MinK",
         {{4236, 3, "", 0}, {3, 4125, "1", 0}},
         {{10407, kStateEnabled, 0}, {10408, kStateEnabled, 0}}},
        {"exception bit 5 enables the group, not the single inks",
         {{3, 4243, "32", 0}},
         {{10449, kStateEnabled, 1},
          {10450, kStateEnabled, 0},
          {10444, kStateEnabled, 0},
          {10439, kStateEnabled, 0}}},
        {"exception bits 20 and 28",
         {{3, 4243, "269484032", 0}},
         {{10449, kStateEnabled, 1},
          {10450, kStateEnabled, 1},
          {10451, kStateEnabled, 0},
          {10439, kStateEnabled, 1},
          {10440, kStateEnabled, 1}}},
        {"exception bits 30 and 31 written unsigned",
         {{3, 4243, "3221225472", 0}},
         {{10453, kStateEnabled, 1}, {10449, kStateEnabled, 0}}},
        {"K point in Custom mode",
         {{4244, 0, "1 2 3 4 Lock", 0}, {3, 4244, "0", 0}},
         {{10424, kStateEnabled, 0},
          {10432, kStateEnabled, 0},
          {10433, kStateEnabled, 0},
          {10435, kStateEnabled, 0}}},
        {"K point in Auto mode",
         {{4244, 0, "1 2 3 4 Auto", 0}, {3, 4244, "1", 0}},
         {{10424, kStateEnabled, 1},
          {10432, kStateEnabled, 1},
          {10433, kStateEnabled, 1},
          {10435, kStateEnabled, 0}}},
        {"K point from the destination profile",
         {{4244, 0, "100 100 100 100 Profile", 0}, {3, 4244, "1", 0}},
         {{10424, kStateEnabled, 1}, {10432, kStateEnabled, 0}, {10435, kStateEnabled, 0}}},
        {"configuration controls",
         {{3, 4249, "0", 0}, {3, 4249, "0", 2}, {3, 4249, "0", 3}},
         {{10216, kStateEnabled, 0},
          {10217, kStateEnabled, 0},
          {10389, kStateEnabled, 0},
          {10388, kStateEnabled, 0}}},
        {"embedded profiles option",
         {{3, 4146, "0", 3}},
         {{10293, kStateShown, 0}, {10292, kStateShown, 1}}},
        // The standard edition's "Embed profiles" stays hidden.
        {"preview option", {{3, 4146, "0", 4}}, {{10292, kStateShown, 0}, {10293, kStateShown, 0}}},
        {"the extended separation types",
         {{3, 4236, "1", 1}},
         {{10405, kStateCount, 11}, {10405, kStateEnabled, 1}}},
        {"added once",
         {{3, 4236, "1", 1}, {3, 4236, "0", 2}},
         {{10405, kStateCount, 11}, {10405, kStateEnabled, 0}}},
        {"removed by value2 below 1",
         {{3, 4236, "1", 1}, {3, 4236, "1", 0}},
         {{10405, kStateCount, 6}}},
        {"types on the extended list",
         {{3, 4236, "1", 1}, {4236, 1, "", 0}},
         {{10405, kStateValue, 7}, {10405, kStateText, 0, "Preserve Separation"}}},
        {"Parvane types on the extended list",
         {{3, 4236, "1", 1}, {4236, 9, "", 0}},
         {{10405, kStateValue, 10}, {10405, kStateText, 0, "Parvane"}}},
    };
    RunMessageRows(rows);
}

// The save button needs a chosen source and destination besides the model's consent.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, SaveIsEnabledOnlyWithBothProfilesChosen)
{
    // One case of the save rule. The first row is the one that may save; each of the others takes
    // away a single condition, so a failure points to the condition that was missed.
    struct Row
    {
        const char* name;
        const char* source;
        const char* destination;
        const char* flag;
        bool enabled;
    };
    const Row rows[] = {
        {"both chosen", "Source.icc", "Dest.icc", "1", true},
        {"the model says no", "Source.icc", "Dest.icc", "0", false},
        {"a placeholder source", "--[Select Source]--", "Dest.icc", "1", false},
        {"a placeholder destination", "Source.icc", "--[Select]--", "1", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DeviceLinkFrame* frame = MakeFrame(3);
        // For each profile, the first message adds the item and the one with an empty text selects
        // it. The flag for 4238 comes last, when both choices are already made. Names that begin
        // with "--[" count as no choice.
        Deliver({{4231, 0, row.source, 0},
                 {4231, 0, "", 0},
                 {4233, 0, row.destination, 0},
                 {4233, 0, "", 0},
                 {3, 4238, row.flag, 0}});
        // 10207 is the same button that moves on to the next page elsewhere; on page 3 it saves.
        EXPECT_EQ(VhwxControlProxy(frame, 10207).IsEnabled(), row.enabled);
        Close(frame);
    }
}

// wxWidgets counts freezes and asserts on a Thaw that has no Freeze before it. The handler must
// therefore check the state of the choice before it thaws, which the first message tests.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, FreezeAndThawOfTheConfigurationChoice)
{
    DeviceLinkFrame* frame = MakeFrame();
    // This is the configuration choice of page 2, the page MakeFrame opens by default.
    wxWindow* choice = Find(frame, 10387);
    // A thaw without its freeze is harmless.
    Deliver({{1112, 0, "Thaw", 0}});
    EXPECT_FALSE(choice->IsFrozen());
    Deliver({{1112, 0, "Freeze", 0}});
    EXPECT_TRUE(choice->IsFrozen());
    // One Thaw has to undo one Freeze completely. A second freeze left in the count would keep the
    // choice from repainting.
    Deliver({{1112, 0, "Thaw", 0}});
    EXPECT_FALSE(choice->IsFrozen());
}

// In 4258, value2 picks the target: 0 fills the grid from colour records, 1 sets a mark, 2 sets
// the label 10468, and another value such as 7 is ignored. The messages are sent together, so the
// checks below also show that the last one did not overwrite the label.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, ExceptionSamplesFillTheGridAndItsLabel)
{
    DeviceLinkFrame* frame = MakeFrame();
    auto* grid = dynamic_cast<VhwxColorPatchesExPane*>(Find(frame, 10469));
    ASSERT_NE(grid, nullptr);
    // Six different colours, so that patches shown in the wrong order would fail the loop below.
    const std::vector<wxColour> colours = VhwxDistinctColours(6);
    const VhString records = VhwxColourRecords(colours);
    Deliver({{4258, 3, records.CStr(), 0},
             {4258, 0, "255 0 0 1 4", 1},
             {4258, 0, "Pure colours", 2},
             {4258, 0, "ignored", 7}});
    // The grid has to know the model it belongs to.
    EXPECT_EQ(grid->GetPartner(), kDeviceLinkModel);
    ASSERT_EQ(grid->GetColorCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        wxColour shown;
        grid->GetPatchColour(i, shown);
        EXPECT_EQ(shown, colours[size_t(i)]) << i;
    }
    wxColour mark;
    // The mark text "255 0 0 1 4" gives the colour red for patch 4. Patch 2 is checked as well, to
    // show that the mark did not spread.
    EXPECT_TRUE(grid->GetMarkColour(4, mark));
    EXPECT_EQ(mark, wxColour(255, 0, 0));
    EXPECT_FALSE(grid->GetMarkColour(2, mark));
    EXPECT_EQ(std::string(VhwxControlProxy(frame, 10468).GetText().CStr()), "Pure colours");
    // A layout of no rows or columns empties the grid; the most negative one is a row count.
    Deliver({{4258, 0, records.CStr(), 0}});
    EXPECT_EQ(grid->GetColorCount(), 0);
    // A negative layout number gives rows. INT32_MIN has no positive counterpart in int32_t, so
    // negating it there would overflow. The grid must still show the six colours of the records
    // and not size itself by that number.
    Deliver({{4258, INT32_MIN, records.CStr(), 0}});
    EXPECT_EQ(grid->GetColorCount(), 6);
}

// Two messages feed two graphs: 4259 goes to the pane 10401 and 4154 to 10437. Sending a different
// line to each and searching both scripts shows that a line arrives and also that it does not
// reach the other pane. Find returns -1 when the text is absent.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, GraphLinesGoToTheirPanes)
{
    DeviceLinkFrame* frame = MakeFrame();
    auto* compression = dynamic_cast<VhwxGraphPane*>(Find(frame, 10401));
    auto* generation = dynamic_cast<VhwxGraphPane*>(Find(frame, 10437));
    ASSERT_TRUE(compression && generation);
    Deliver({{4259, 0, "range 0 0 100 100", 0}, {4154, 0, "moveto 0 0", 0}});
    EXPECT_NE(compression->GetScript().Find("range 0 0 100 100"), -1);
    EXPECT_EQ(compression->GetScript().Find("moveto 0 0"), -1);
    EXPECT_NE(generation->GetScript().Find("moveto 0 0"), -1);
    EXPECT_EQ(generation->GetScript().Find("range 0 0 100 100"), -1);
}

// "show" puts the separation type's picture behind the black-generation graph; the oracle is the
// picture file itself, read back at a place where only its backdrop lies.
TEST_F(VhwxPelto3DlgDeviceLinkPagesTest, ShowPutsTheSeparationTypesPictureBehindTheGraph)
{
    // The picture depends on the method and on up to two options. For item 7, the preserve bit
    // alone, the TAC option alone and both together lead to three different files. A null picture
    // means that the plain grid is expected.
    struct Row
    {
        const char* name;
        int method;
        bool compensate, preserveZero;
        const char* picture;
    };
    const Row rows[] = {
        {"preserve separation", 7, false, true, "SamplePreserveSep.png"},
        {"with compensated TAC", 7, true, false, "SamplePreserveSep2.png"},
        {"with both", 7, true, true, "SamplePreserveSep3.png"},
        {"preserve black", 8, true, true, "SamplePreserveBlack.png"},
        {"Parvane", 10, true, false, "SampleParvane.png"},
        {"Parvane without black in light colours", 10, false, true, "SampleParvane2.png"},
        {"GCR has the grid", 3, true, true, nullptr},
    };
    // Samples at a fixed share of the size, a quarter across and three twentieths down, so the
    // same spot is compared in images of different sizes. In a chart of 200 by 200 that is the
    // pixel (50, 30).
    const auto pixel = [](const wxImage& image)
    {
        const int x = image.GetWidth() / 4, y = image.GetHeight() * 3 / 20;
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DeviceLinkFrame* frame = MakeFrame();
        auto* graph = dynamic_cast<VhwxGraphPane*>(Find(frame, 10437));
        ASSERT_NE(graph, nullptr);
        // A definite size gives DrawChart an area to paint, whatever the page layout has assigned
        // to the pane.
        graph->SetSize(wxSize(200, 200));
        // The list has to be extended before the method is set, because items 8 and 10 do not
        // exist on the list of eight. Bit 14 of 4243 is the option to keep 0% black.
        Deliver({{3, 4236, "1", 1},
                 {4255, row.compensate ? 1 : 0, "", 0},
                 {4243, row.preserveZero ? Bit(14) : 0, "", 0}});
        VhwxControlProxy(frame, 10405).SetValue(row.method);
        // Sent last, when the method and both options are in place, since the picture is chosen
        // from them.
        Deliver({{4154, 0, "show", 0}});
        EXPECT_NE(graph->GetScript().Find("show"), -1);
        // Grid and picture exclude each other: a separation picture brings its own backdrop, so
        // the grid must be off whenever one is expected.
        EXPECT_EQ(graph->GetGrid(), row.picture == nullptr);
        if (!row.picture)
        {
            Close(frame);
            continue;
        }
        const wxColour shown = pixel(graph->DrawChart().ConvertToImage());
        wxImage picture;
        // A bare file name is looked up in the working directory, so the test has to run where the
        // pictures are. Without the picture there is nothing to compare, hence ASSERT.
        ASSERT_TRUE(picture.LoadFile(row.picture, wxBITMAP_TYPE_PNG));
        const wxColour expected = pixel(picture);
        // A difference of up to 4 per channel is allowed, because scaling the picture to the pane
        // can shift colours slightly.
        EXPECT_NEAR(shown.Red(), expected.Red(), 4);
        EXPECT_NEAR(shown.Green(), expected.Green(), 4);
        EXPECT_NEAR(shown.Blue(), expected.Blue(), 4);
        Close(frame);
    }
}

// One control event and the messages it must cause. The page matters because the control is
// operated there, and the order of the fields is the order in which the test uses them, up to the
// input.
struct EventRow
{
    const char* name;
    int page;
    // The model's messages first, then the controls set without events.
    std::vector<Msg> setup;
    // Applied after the setup messages, so a preset can override what the model has just set.
    // Pairs of control id and value.
    std::vector<std::pair<int, int32_t>> preset;
    int id;
    ControlInput input;
    // Compared as a whole, so both the order and the number of messages count. An empty list means
    // that the event must stay silent.
    std::vector<std::string> sent;
    std::vector<ControlState> states = {};
    // The answer to the question the event asks; 0 when it asks none.
    int answer = 0;
};

// The reverse of the message tests: a control is changed as a user would change it, and the
// messages to the model are compared with the row. It also checks the controls that follow, such
// as a field that repeats its slider.
TEST_F(VhwxPelto3DlgDeviceLinkEventsTest, ControlEventsSendTheirMessages)
{
    // Shortens the rows. It captures the fixture because To is a member, and repeats the default
    // arguments because a lambda does not take over those of the function it calls.
    const auto m = [this](int32_t command, int32_t value1, const char* text = "",
                          int32_t value2 = 0) { return To(command, value1, text, value2); };
    // What is sent is the model's number, not the list position: the third configuration sends its
    // id 7. An amount a is sent as a / 100 - 2, so 50 becomes -1.500000. GCR, UCR and Parvane send
    // their 4125 text before the type, and a black point of 100 or 80 follows only while the
    // automatic box is clear. Three primaries are sent as bit 5, two as their own bits, with bit
    // 19 added; once every box is cleared, 0 is sent. In the Auto row 67 + 67 + 66 + 100 makes
    // 300, the limit delivered with 4251.
    const std::vector<EventRow> rows = {
        {"source profile",
         1,
         {{4231, 0, "A.icc", 0}, {4231, 1, "B.icc", 0}},
         {},
         10210,
         1,
         {m(4231, 1)}},
        {"destination profile",
         1,
         {{4233, 0, "A.icc", 0}, {4233, 1, "B.icc", 0}, {4233, 2, "C.icc", 0}},
         {},
         10213,
         2,
         {m(4233, 2)}},
        {"correction profile",
         2,
         {{4234, 0, "None", 0}, {4234, 1, "C.icc", 0}},
         {},
         10400,
         1,
         {m(4234, 1)}},
        {"configuration on page 1",
         1,
         {{4249, 3, "A", -1}, {4249, -1, "---", -1}, {4249, 7, "B", -1}},
         {},
         10216,
         2,
         {m(4249, 7)}},
        {"a separator configuration sends nothing",
         2,
         {{4249, 3, "A", -1}, {4249, -1, "~~", -1}},
         {},
         10387,
         1,
         {}},
        {"delete a configuration",
         2,
         {{4249, 3, "A", -1}, {4249, 7, "B", -1}},
         {{10387, 1}},
         10389,
         0,
         {m(4249, 7, "", 2), m(4249, 3, "", 0)},
         {},
         wxID_YES},
        {"profile name", 3, {}, {}, 10286, "My link", {m(4254, 0, "My link")}},
        {"profile format", 3, {}, {}, 10288, 1, {m(4252, 4)}},
        {"profile size Medium", 3, {}, {}, 10290, 2, {m(4235, 0)}},
        {"profile size Very Large", 3, {}, {}, 10290, 4, {m(4235, -3)}},
        {"embed profiles", 3, {}, {}, 10293, 1, {Describe(4146, kDeviceLinkModel, 3, 3, "")}},
        {"shared configuration", 2, {}, {}, 10390, 1, {m(4261, 1)}},
        {"rendering Default Compression", 2, {}, {}, 10392, 5, {m(4241, 14)}},
        {"rendering Minimal Compression", 2, {}, {}, 10392, 9, {m(4241, 28)}},
        {"rendering Absolute Colorimetric", 2, {}, {}, 10392, 3, {m(4241, 3)}},
        {"merge value typed",
         2,
         {},
         {{10393, 2}},
         10396,
         "12",
         {m(4242, 13, "12")},
         {{10395, kStateValue, 12}}},
        {"merge slider",
         2,
         {},
         {{10393, 0}},
         10395,
         40,
         {m(4242, 14, "40")},
         {{10396, kStateText, 0, "40"}}},
        {"merge choice", 2, {{4242, 10, "33", 0}}, {}, 10393, 4, {m(4242, 28, "33")}},
        {"chroma slider", 2, {}, {}, 10398, -5, {m(4256, -5)}, {{10399, kStateText, 0, "-5"}}},
        {"chroma field", 2, {}, {}, 10399, "7", {m(4256, 7)}, {{10398, kStateValue, 7}}},
        {"multicolour mode", 2, {}, {}, 10403, 3, {m(4260, 3)}},
        {"Preserve Black with the black point set by hand",
         2,
         {{3, 4236, "1", 1}},
         {{10420, 0}},
         10405,
         8,
         {m(4236, 10), m(4248, 80)},
         {{10421, kStateValue, 80}, {10422, kStateText, 0, "80"}, {10407, kStateEnabled, 0}}},
        {"MinK with the automatic black point", 2, {}, {{10420, 1}}, 10405, 4, {m(4236, 3)}},
        {"GCR with its amount",
         2,
         {},
         {{10407, 50}, {10420, 0}},
         10405,
         3,
         {m(4125, 0, "-1.500000"), m(4236, 6), m(4248, 100)},
         {{10407, kStateEnabled, 1}, {10408, kStateEnabled, 1}}},
        {"UCR", 2, {}, {{10420, 0}}, 10405, 2, {m(4125, 0, "UCRSmooth"), m(4236, 6), m(4248, 100)}},
        {"Parvane",
         2,
         {{3, 4236, "1", 1}},
         {{10407, 100}, {10420, 0}},
         10405,
         10,
         {m(4125, 0, "-1.000000"), m(4236, 13), m(4248, 80)},
         {{10407, kStateEnabled, 1}, {10408, kStateEnabled, 1}}},
        {"an item without a type keeps the type",
         2,
         {{4236, 2, "", 0}},
         {{10420, 0}},
         10405,
         6,
         {m(4236, 2)}},
        {"GCR amount slider",
         2,
         {},
         {},
         10407,
         84,
         {m(4125, 0, "-1.160000")},
         {{10408, kStateText, 0, "84"}}},
        {"GCR amount field",
         2,
         {},
         {},
         10408,
         "25",
         {m(4125, 0, "-1.750000")},
         {{10407, kStateValue, 25}}},
        {"black start", 2, {}, {}, 10410, 30, {m(4126, 30)}, {{10411, kStateText, 0, "30"}}},
        {"black width", 2, {}, {}, 10414, "45", {m(4127, 45)}, {{10413, kStateValue, 45}}},
        {"ink saving", 2, {}, {}, 10416, 20, {m(4245, 20)}},
        {"exception range", 2, {}, {}, 10464, 15, {m(4253, 15)}},
        {"compensate TAC", 2, {}, {}, 10419, 1, {m(4255, 1)}},
        {"automatic black point on",
         2,
         {{4248, 60, "", 0}},
         {},
         10420,
         1,
         {m(4248, -1)},
         {{10421, kStateEnabled, 0}, {10422, kStateEnabled, 0}, {10422, kStateText, 0, ""}}},
        {"automatic black point off",
         2,
         {{4248, -1, "", 0}},
         {{10421, 60}},
         10420,
         0,
         {m(4248, 60)},
         {{10421, kStateEnabled, 1}, {10422, kStateText, 0, "60"}}},
        {"black point slider",
         2,
         {{4248, 50, "", 0}},
         {},
         10421,
         70,
         {m(4248, 70)},
         {{10422, kStateText, 0, "70"}}},
        {"black point slider while disabled", 2, {{4248, -1, "", 0}}, {}, 10421, 70, {}},
        {"black-point mode Custom",
         2,
         {{4244, 0, "80 70 70 0 Lock", 0}},
         {},
         10424,
         2,
         {m(4251, 0), m(4244, 0, " 80  70  70   0  Lock")}},
        {"black-point mode Destination Profile",
         2,
         {},
         {},
         10424,
         3,
         {m(4244, 0, "100 100 100 100 Profile")}},
        {"maximum black in Custom mode",
         2,
         {{4244, 0, "80 70 70 0 Lock", 0}, {4250, 0, "300", 0}, {4251, 0, "250", 0}},
         {},
         10432,
         95,
         {m(4244, 0, "80 70 70 95 Lock"), m(4250, 0, "300"), m(4251, 0, "250")}},
        {"three primaries",
         2,
         {},
         {{10439, 0}, {10440, 1}, {10450, 1}, {10451, 1}},
         10452,
         1,
         {m(4243, Bit(5) | Bit(19))}},
        {"two primaries",
         2,
         {},
         {{10439, 0}, {10440, 1}, {10450, 1}},
         10452,
         1,
         {m(4243, Bit(20) | Bit(22) | Bit(19))}},
        {"every box cleared", 2, {}, {{10439, 0}, {10440, 1}, {10450, 1}}, 10450, 0, {m(4243, 0)}},
        {"pure primaries set their inks",
         2,
         {},
         {{10439, 0}, {10440, 1}},
         10449,
         1,
         {m(4243, Bit(5) | Bit(19))},
         {{10450, kStateValue, 1}, {10452, kStateValue, 1}}},
        {"black-point mode Auto",
         2,
         {{4244, 0, "0 0 0 100 Lock", 0}, {4250, 0, "400", 0}, {4251, 0, "300", 0}},
         {},
         10424,
         0,
         {m(4244, 0, "67 67 66 100 Auto")},
         {{10432, kStateEnabled, 1}, {10433, kStateEnabled, 1}, {10435, kStateEnabled, 0}}},
        {"triplex sets both groups",
         2,
         {},
         {{10439, 0}, {10440, 1}},
         10441,
         1,
         {m(4243, Bit(9) | Bit(5) | Bit(12) | Bit(19))},
         {{10449, kStateValue, 1}, {10457, kStateValue, 1}}},
        {"duplex sets the primaries",
         2,
         {},
         {{10439, 0}, {10440, 1}, {10454, 1}},
         10442,
         1,
         {m(4243, Bit(8) | Bit(5) | Bit(19))},
         {{10454, kStateValue, 1}, {10455, kStateValue, 0}}},
        {"the automatic radio",
         2,
         {},
         {{10440, 1}},
         10439,
         1,
         {m(4243, Bit(28) | Bit(29) | Bit(19))},
         {{10440, kStateValue, 0}}},
        {"the custom radio",
         2,
         {},
         {{10439, 1}, {10444, 1}},
         10440,
         1,
         {m(4243, Bit(0) | Bit(19))},
         {{10439, kStateValue, 0}}},
        {"preserve 0% black and TVI",
         2,
         {},
         {{10439, 0}, {10440, 1}, {10453, 1}},
         10418,
         1,
         {m(4243, Bit(14) | Bit(30) | Bit(19))}},
        {"first printed tone for proofs",
         2,
         {},
         {{10467, 3}},
         10466,
         2,
         {m(4262, -3)},
         {{10467, kStateEnabled, 1}, {10467, kStateShown, 1}}},
        {"first printed tone for production", 2, {}, {{10466, 1}}, 10467, 4, {m(4262, 4)}},
        {"default tone",
         2,
         {{4262, 5, "", 0}},
         {},
         10466,
         0,
         {m(4262, 0)},
         {{10467, kStateEnabled, 0}, {10467, kStateShown, 0}}},
        {"captions send nothing", 2, {}, {}, 10406, 0, {}},
    };
    for (const EventRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        DeviceLinkFrame* frame = MakeFrame(row.page);
        Deliver(row.setup);
        // SetValue changes a control without an event, so presets cause no traffic of their own
        // and no linked control follows them.
        for (const auto& [id, value] : row.preset)
            VhwxControlProxy(frame, id).SetValue(value);
        // Stands in for the user when an event opens a dialog. It has to exist before the change,
        // because the dialog opens while the event is handled.
        VhwxDialogScript script;
        if (row.answer != 0) script.ThenReturn(row.answer);
        // Taken after setup and presets, so the comparison covers nothing but the event itself.
        const size_t mark = Sent().size();
        Change(frame, row.id, row.input);
        EXPECT_EQ(SentSince(mark), row.sent);
        // Fails both when an expected question is not asked and when a row without an answer opens
        // a dialog.
        EXPECT_EQ(script.GetShown().size(), row.answer != 0 ? 1u : 0u);
        ExpectStates(frame, row.states);
        Close(frame);
    }
}

// Follows the button 10207 through the pages. From page 1 it goes straight to page 3; on page 2 it
// first steps through the tabs of 10391 and then moves on; on page 3 it sends the save message
// 4238.
TEST_F(VhwxPelto3DlgDeviceLinkEventsTest, NextWalksThePagesAndSaves)
{
    DeviceLinkFrame* frame = MakeFrame(1);
    const auto next = [&] { Change(frame, 10207, int32_t(0)); };
    next();
    EXPECT_EQ(frame->GetCurrentPage(), 3);

    frame->ShowPage(2);
    wxWindow* tabs = frame->GetPageBook()->GetPage(2)->FindWindow(10391);
    ASSERT_NE(tabs, nullptr);
    // Starts from the first tab, so the number of steps is known: 0 to 1, 1 to 2, and the third
    // press leaves for page 3.
    VhwxControlProxy(tabs).SetValue(0);
    next();
    EXPECT_EQ(frame->GetCurrentPage(), 2);
    EXPECT_EQ(VhwxControlProxy(tabs).GetValue(), 1);
    next();
    EXPECT_EQ(VhwxControlProxy(tabs).GetValue(), 2);
    next();
    EXPECT_EQ(frame->GetCurrentPage(), 3);

    VhwxControlProxy(frame, 10286).ChangeLocalizedText("Proof link", VhString());
    VhwxControlProxy(frame, 10292).SetBool(true);
    // While the report box is hidden it must not affect the save. The options sent in value2 are
    // then 5. With the box shown and ticked they are 15, and shown but clear 7, so showing it adds
    // 2 and ticking it adds 8.
    VhwxControlProxy(frame, 10291).Show(false);
    size_t mark = Sent().size();
    next();
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{To(4238, 0, "Proof link", 5)});
    VhwxControlProxy(frame, 10291).Show(true);
    VhwxControlProxy(frame, 10291).SetBool(true);
    // A new mark for each save, so that each comparison sees one message. All three saves happen
    // on page 3: saving does not leave the page.
    mark = Sent().size();
    next();
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{To(4238, 0, "Proof link", 15)});
    // The next link goes with the choice the box shows then: untick it, and no report is asked.
    VhwxControlProxy(frame, 10291).SetBool(false);
    mark = Sent().size();
    next();
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{To(4238, 0, "Proof link", 7)});

    frame->ShowPage(1);
    // 10217 is the direct way from page 1 to the settings on page 2, which the next button skips.
    Change(frame, 10217, int32_t(0));
    EXPECT_EQ(frame->GetCurrentPage(), 2);
}

// The current configuration is id 7, "Mine (edited)", and the dialog must offer "Mine", without
// the suffix. The first item is there to show that the selected name is offered and not simply the
// first one.
TEST_F(VhwxPelto3DlgDeviceLinkEventsTest, RenameOffersTheBareNameOfTheSettingsPagesChoice)
{
    DeviceLinkFrame* frame = MakeFrame();
    Deliver({{4249, 3, "Other", -1}, {4249, 7, "Mine (edited)", -1}, {4249, 7, "", 0}});
    VhwxDialogScript script;
    wxString offered;
    // Filled in when the dialog opens, so it can be read only after the first press below. The
    // second reply cancels.
    script.ThenEnterText(offered, "Proof");
    script.ThenReturn(wxID_CANCEL);
    const size_t mark = Sent().size();
    Change(frame, 10388, int32_t(0));
    Change(frame, 10388, int32_t(0));
    EXPECT_EQ(VhwxUtf8(offered), "Mine");
    // Two presses but one message: the cancelled dialog sends nothing. Value2 3 marks a rename, as
    // 2 marks a deletion, and the new name travels in the text.
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{To(4249, 0, "Proof", 3)});
}

// Control changes made while the engine delivers a message are the engine's: nothing goes back.
TEST_F(VhwxPelto3DlgDeviceLinkEventsTest, EventsDuringADeliverySendNothing)
{
    // One control from each of several groups: check boxes, choices, sliders. All of them accept
    // the value 1, which the change below uses.
    const int ids[] = {10419, 10392, 10405, 10420, 10452, 10466, 10424, 10432, 10395, 10290};
    for (const int id : ids)
    {
        SCOPED_TRACE(id);
        DeviceLinkFrame* frame = MakeFrame();
        size_t mark = Sent().size();
        // The lambda refers to the local frame and id, so it is valid for this pass of the loop
        // only.
        frame->duringDelivery = [&] { Change(frame, id, int32_t(1)); };
        // Messages that change text fields raise their events inside the delivery, too.
        Deliver({{4126, 30, "", 0}, {4242, 13, "12", 0}, {4250, 0, "300", 0}});
        // Cleared before the control check, so that no later delivery to this window repeats the
        // change.
        frame->duringDelivery = nullptr;
        EXPECT_TRUE(SentSince(mark).empty());
        // The same change outside a delivery is sent.
        mark = Sent().size();
        Change(frame, id, int32_t(1));
        // Without this the test would also pass for a control that never sends anything. The same
        // change has to be silent inside a delivery and sent outside one.
        EXPECT_FALSE(SentSince(mark).empty());
        Close(frame);
    }
}
