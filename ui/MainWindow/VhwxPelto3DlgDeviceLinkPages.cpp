/*
 * Translates between the device link's numeric commands and the dialog's controls, largely through
 * constant tables that pair ids with commands. HandleDeviceLinkMessage tries the value table, then
 * a switch, and hands enabling messages to EnableDeviceLinkCommand. OnDeviceLinkCommand works the
 * other way and addresses its messages to the model handle in m_ModelHandles. Two members tie the
 * directions together: m_DeviceLinkType holds the type last received or chosen, and
 * m_DeviceLinkUpdates, with the broadcast depth, keeps changes made by code from going out as user
 * input.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhLanguage.h"
#include "VhwxBook.h"
#include "VhwxColorPatchesExPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxUtils.h"

#include <wx/choice.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

// Pages 1 to 3: the device link's profiles, its settings in three tabs (rendering, exceptions,
// black generation) and its save page. The model's messages set the controls; the controls'
// events become messages to the model.

namespace
{
const int32_t kGcr = 4125;
const int32_t kKStart = 4126;
const int32_t kKWidth = 4127;
const int32_t kKPointHint = 4128;
const int32_t kProfilerOption = 4146;
const int32_t kBlackGenerationGraph = 4154;
const int32_t kSourceProfile = 4231;
const int32_t kDestinationProfile = 4233;
const int32_t kCorrectionProfile = 4234;
const int32_t kGridSize = 4235;
const int32_t kLinkType = 4236;
const int32_t kSave = 4238;
const int32_t kRendering = 4241;
const int32_t kMergeCompression = 4242;
const int32_t kException = 4243;
const int32_t kKPoint = 4244;
const int32_t kReplaceCmy = 4245;
const int32_t kBypassK = 4248;
const int32_t kPreset = 4249;
const int32_t kTac = 4250;
const int32_t kBlackTac = 4251;
const int32_t kProfileFormat = 4252;
const int32_t kExceptionRange = 4253;
const int32_t kProfileName = 4254;
const int32_t kCompensateTac = 4255;
const int32_t kChromaCompression = 4256;
const int32_t kExceptionSamples = 4258;
const int32_t kCompressionGraph = 4259;
const int32_t kMulticolourMode = 4260;
const int32_t kShared = 4261;
const int32_t kFirstPrintedTone = 4262;

const int kSubPages = 10391;
const int kLinkTypeList = 10405;
const int kAutoBlackPoint = 10420;

// Engine value and list position.
struct Position
{
    int32_t value;
    int position;
};

// Position 4 has no entry, so ValueAt gives -1 for it and OnDeviceLinkCommand sends nothing. The
// other way, value 14 lands on position 5.
const Position kRenderingPositions[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3}, {14, 5},
                                        {10, 6}, {13, 7}, {16, 8}, {28, 9}};
const Position kMergePositions[] = {{14, 0}, {10, 1}, {13, 2}, {16, 3}, {28, 4}};
// Type 6 has no row: PositionOf gives -1, the list stays where it is, and ShowGcr picks position 2
// or 3 from the GCR text. Types 7, 8, 9 and 13 all show as position 10, while choosing that item
// sends 13 from kLinkTypeItems.
const Position kLinkTypePositions[] = {{0, 0},  {3, 4},  {2, 5},  {1, 7},  {10, 8},
                                       {7, 10}, {8, 10}, {9, 10}, {13, 10}};

// -1 for a value without a position.
template <size_t N> int PositionOf(const Position (&table)[N], int32_t value)
{
    for (const Position& entry : table)
        if (entry.value == value) return entry.position;
    return -1;
}

// The value of a list position; -1 for a position without one.
template <size_t N> int32_t ValueAt(const Position (&table)[N], int position)
{
    for (const Position& entry : table)
        if (entry.position == position) return entry.value;
    return -1;
}

// An exception control: the bits that enable it and those that tick it, and the bit it sends.
struct ExceptionControl
{
    int id;
    // One common bit with the mask is enough to enable or tick. Box 10450 is enabled by bit 20
    // alone but ticked by bit 5 or bit 20, because bit 5 stands for bits 20 to 22 together.
    uint32_t enableBits;
    uint32_t tickBits;
    // -1: no bit of its own.
    int sendBit;
};

constexpr uint32_t Bit(int n)
{
    return uint32_t(1) << n;
}

// Rows 10449 and 10454 are group boxes with sendBit -1. They show ticked as soon as one member bit
// or the group bit is set, and they reach the model only through the boxes they tick.
const ExceptionControl kExceptionControls[] = {
    {10444, Bit(0), Bit(0), 0},
    {10458, Bit(1), Bit(1), 1},
    {10443, Bit(2), Bit(2), 2},
    {10445, Bit(4), Bit(4), 4},
    {10446, Bit(6), Bit(6), 6},
    {10459, Bit(7), Bit(7), 7},
    {10442, Bit(8), Bit(8), 8},
    {10441, Bit(9), Bit(9), 9},
    {10460, Bit(10), Bit(10), 10},
    {10418, Bit(14), Bit(14), 14},
    {10461, Bit(16), Bit(16), 16},
    {10462, Bit(18), Bit(18), 18},
    {10449, Bit(5) | Bit(20) | Bit(21) | Bit(22), Bit(5) | Bit(20) | Bit(21) | Bit(22), -1},
    {10454, Bit(12) | Bit(23) | Bit(24) | Bit(25), Bit(12) | Bit(23) | Bit(24) | Bit(25), -1},
    {10450, Bit(20), Bit(5) | Bit(20), 20},
    {10451, Bit(21), Bit(5) | Bit(21), 21},
    {10452, Bit(22), Bit(5) | Bit(22), 22},
    {10455, Bit(23), Bit(12) | Bit(23), 23},
    {10456, Bit(24), Bit(12) | Bit(24), 24},
    {10457, Bit(25), Bit(12) | Bit(25), 25},
    {10447, Bit(26), Bit(26), 26},
    {10448, Bit(27), Bit(27), 27},
    {10453, Bit(30), Bit(30), 30},
};
const int kAutomaticRadio = 10439;
const int kCustomRadio = 10440;
// Both bits are sent together for the automatic radio button, but either one is enough to select
// or enable it when a mask arrives.
const uint32_t kAutomaticBits = Bit(28) | Bit(29);

// Parent boxes and the boxes they set to their own state.
struct ExceptionParent
{
    int id;
    std::initializer_list<int> children;
};

// The children are listed flat, grandchildren included, because SendDeviceLinkExceptions applies
// just the row of the clicked box and does not walk down from child to child. A box added to a
// group must also be added to the rows above that group.
const ExceptionParent kExceptionParents[] = {
    {10449, {10450, 10451, 10452}},
    {10454, {10455, 10456, 10457}},
    {10442, {10449, 10450, 10451, 10452}},
    {10441, {10449, 10450, 10451, 10452, 10454, 10455, 10456, 10457}},
};

bool IsExceptionControl(int id)
{
    if (id == kAutomaticRadio || id == kCustomRadio) return true;
    return std::any_of(std::begin(kExceptionControls), std::end(kExceptionControls),
                       [&](const ExceptionControl& control) { return control.id == id; });
}

// Black-generation choices of list 10405 and what they send.
struct LinkTypeItem
{
    int item;
    // 0: no GCR text first; 1: "UCRSmooth"; 2: the amount of slider 10407.
    int gcr;
    int32_t type;
    // Sent with kBypassK and shown in 10421 and 10422, unless the automatic box is ticked.
    int32_t blackPoint;
};

// Items 1, 6 and 9 have no row; 6 and 9 are the dashed separators that EnableDeviceLinkCommand
// writes. For such an item ChooseDeviceLinkType sends the stored type again.
const LinkTypeItem kLinkTypeItems[] = {
    {0, 0, 0, 100}, {2, 1, 6, 100}, {3, 2, 6, 100}, {4, 0, 3, 100},
    {5, 0, 2, 100}, {7, 0, 1, 80},  {8, 0, 10, 80}, {10, 2, 13, 80},
};

// Controls that a message 3 enables or disables by its flag.
struct EnableRow
{
    int32_t command;
    std::initializer_list<int> controls;
};

// EnableDeviceLinkCommand returns at the first matching row, so a command listed here never
// reaches its switch. Commands whose enabling depends on value2 or on another control need a case
// there instead.
const EnableRow kEnableRows[] = {
    {kKStart, {10410, 10411}},
    {kKWidth, {10413, 10414}},
    {kRendering, {10392}},
    {kMergeCompression, {10393, 10395, 10396}},
    {kReplaceCmy, {10416, 10417}},
    {kBypassK, {10420, 10421, 10422}},
    {kTac, {10426, 10427}},
    {kBlackTac, {10429, 10430}},
    {kExceptionRange, {10464, 10465}},
    {kCompensateTac, {10419}},
    {kChromaCompression, {10398, 10399}},
    {kMulticolourMode, {10403}},
    {kShared, {10390}},
};

// Controls that a message sets to value1 (slider and field pairs, check boxes, lists).
struct ValueRow
{
    int32_t command;
    std::initializer_list<int> controls;
};

// These commands are finished before the switch in HandleDeviceLinkMessage, so a case for one of
// them there would not run. They fit here because value1 goes into the controls unchanged.
const ValueRow kValueRows[] = {
    {kKStart, {10410, 10411}},     {kKWidth, {10413, 10414}},
    {kReplaceCmy, {10416, 10417}}, {kExceptionRange, {10464, 10465}},
    {kCompensateTac, {10419}},     {kChromaCompression, {10398, 10399}},
    {kMulticolourMode, {10403}},   {kShared, {10390}},
};

// Slider and field pairs whose change sends value1.
struct PairRow
{
    int slider, field;
    int32_t command;
};

// Events from these ids go to FollowPair before the switch of OnDeviceLinkCommand is reached.
const PairRow kPairs[] = {
    {10398, 10399, kChromaCompression}, {10410, 10411, kKStart},         {10413, 10414, kKWidth},
    {10416, 10417, kReplaceCmy},        {10464, 10465, kExceptionRange},
};

// A number of the model's texts as an integer: its integer part, held within int32.
int32_t TruncatedNumber(const VhString& text)
{
    // The cast drops the fraction toward zero: "287.9" gives 287 and "-3.7" gives -3. Clamping
    // comes before the cast because converting a double outside the int32 range is undefined; 1e12
    // therefore becomes 2147483647, and infinity or NaN becomes 0.
    const double value = text.ToDouble();
    if (!std::isfinite(value)) return 0;
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A colour type's four characters, trailing blanks dropped; empty unless they are all printable.
VhString ColorTypeLabel(int32_t type)
{
    // The characters are read from the highest byte down. 0x434D594B gives "CMYK" and 0x4C616220
    // gives "Lab", its last blank ending the name. A leading blank, a character after a blank or a
    // zero byte gives an empty label, so type 0 shows nothing.
    VhString name;
    bool ended = false;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = char((uint32_t(type) >> shift) & 0xFF);
        if (c == ' ' && shift < 24)
            ended = true;
        else if (c < 33 || c > 126 || ended)
            return VhString();
        else
            name += c;
    }
    return name;
}

// Sets each control and counts as the handler's own change while it runs.
class OwnUpdate
{
public:
    // The count goes up here and down in the destructor, so every early return of the handler
    // restores it. Copying is deleted because a copy would lower the count twice for one rise.
    explicit OwnUpdate(int& depth) : m_Depth(depth) { ++m_Depth; }
    ~OwnUpdate() { --m_Depth; }
    OwnUpdate(const OwnUpdate&) = delete;
    OwnUpdate& operator=(const OwnUpdate&) = delete;

private:
    int& m_Depth;
};
} // namespace

// Applies one message of the model to the controls. Table commands return early, and the rest are
// handled by case because they convert the value, parse the text or touch controls that depend on
// each other. A command without a case is ignored.
void VhwxPelto3Dlg::HandleDeviceLinkMessage(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    const auto setAll = [&](std::initializer_list<int> ids, int32_t value)
    {
        for (const int id : ids)
            control(id).SetValue(value);
    };
    const auto select = [&](int id, int position)
    {
        // A value without a list position leaves the current choice standing instead of clearing
        // it.
        if (position >= 0) control(id).SetValue(position);
    };
    const int32_t command = message.GetCommand();
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString& text = message.GetText();

    for (const ValueRow& row : kValueRows)
        if (row.command == command)
        {
            setAll(row.controls, value1);
            return;
        }

    switch (command)
    {
    case VhSupportsCommand:
        EnableDeviceLinkCommand(message);
        break;
    case VhCustomCmd:
        if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(10387)))
        {
            if (text == "Freeze") choice->Freeze();
            // A thaw without its freeze would unbalance the toolkit's count.
            if (text == "Thaw" && choice->IsFrozen()) choice->Thaw();
        }
        break;
    case kGcr:
        ShowGcr(text);
        break;
    case kKPointHint:
        if (value1 == 1) control(10436).SetLocalizedText(text, VhString());
        break;
    case kBlackGenerationGraph:
        ShowBlackGenerationGraph(text);
        break;
    case kSourceProfile:
    case kDestinationProfile:
    {
        // Each list's label has the id that follows the list's own: 10211 for the source and 10214
        // for the destination. value1 is the item and value2 the colour type shown in the label.
        const int list = command == kSourceProfile ? 10210 : 10213;
        SetProfileItem(list, value1, text);
        VhwxControlProxy label = control(list + 1);
        label.SetLocalizedText(ColorTypeLabel(value2), VhString());
        label.Layout(0);
        break;
    }
    case kCorrectionProfile:
        // Item 0 with the text "None" is the entry for no correction and is shown translated;
        // another item, or item 0 with another text, is treated as a profile.
        if (value1 == 0 && text == "None")
            control(10400).SetItem(0, VhTranslateText("DLNoCorrection", "None"));
        else
            SetProfileItem(10400, value1, text);
        break;
    case kGridSize:
        SelectProfileSize(10290, value1);
        break;
    case kLinkType:
        // Stored even when the type has no list position. ShowGcr compares it with 6, so it must
        // be up to date when the GCR text arrives.
        m_DeviceLinkType = value1;
        select(kLinkTypeList, PositionOf(kLinkTypePositions, value1));
        break;
    case kRendering:
        select(10392, PositionOf(kRenderingPositions, value1));
        break;
    case kMergeCompression:
        select(10393, PositionOf(kMergePositions, value1));
        // The amount travels as text beside the code in value1. 10395 takes it as a whole number
        // while 10396 keeps the text as it came.
        control(10395).SetValue(text.ToLong());
        control(10396).SetLocalizedText(text, VhString());
        break;
    case kException:
    {
        const uint32_t mask = uint32_t(value1);
        for (const ExceptionControl& box : kExceptionControls)
            control(box.id).SetBool((mask & box.tickBits) != 0);
        // The two radio buttons are set as opposites, so a mask with neither bit 28 nor bit 29
        // selects the custom one.
        const bool automatic = (mask & kAutomaticBits) != 0;
        control(kAutomaticRadio).SetBool(automatic);
        control(kCustomRadio).SetBool(!automatic);
        break;
    }
    case kKPoint:
        ShowDeviceLinkKPoint(text);
        break;
    case kBypassK:
    {
        VhwxControlProxy automatic = control(kAutoBlackPoint);
        // A negative value means automatic: the box is ticked, the number controls are disabled
        // and the field is emptied. The user's click on the box sends -1 for the same state.
        if (value1 < 0)
        {
            automatic.SetBool(true);
            control(10421).Enable(false);
            control(10422).Enable(false);
            control(10422).SetLocalizedText(VhString(), VhString());
        }
        else
        {
            automatic.SetBool(false);
            // The number controls follow the box's own enabled state, so a value that arrives
            // while the whole setting is disabled is shown without making them editable. The state
            // is read from the box, which the kBypassK row of kEnableRows switches.
            const bool enabled = automatic.IsEnabled();
            for (const int id : {10421, 10422})
            {
                control(id).Enable(enabled);
                control(id).SetValue(value1);
            }
        }
        break;
    }
    case kPreset:
        FillChoiceFromMessage(10216, message);
        FillChoiceFromMessage(10387, message);
        break;
    case kTac:
        // The limit comes as text and may carry a fraction; the slider and field both show its
        // integer part.
        setAll({10426, 10427}, TruncatedNumber(text));
        break;
    case kBlackTac:
        setAll({10429, 10430}, TruncatedNumber(text));
        break;
    case kProfileFormat:
        SelectProfileFormat(10288, value1);
        break;
    case kProfileName:
        control(10286).ChangeLocalizedText(text, VhString());
        break;
    case kExceptionSamples:
        if (auto* grid = dynamic_cast<VhwxColorPatchesExPane*>(FindWindow(10469)))
        {
            // The pane gets its partner with each message, before any colours or marks. value2
            // then tells what the text holds: 0 for colours, with value1 passed along, 1 for marks
            // and 2 for the text of 10468.
            grid->SetPartner(m_ModelHandles[kDeviceLinkGroup]);
            if (value2 == 0) grid->SetColors(text, value1);
            if (value2 == 1) grid->SetMarks(text);
            if (value2 == 2) control(10468).SetLocalizedText(text, VhString());
        }
        break;
    case kCompressionGraph:
        if (auto* graph = dynamic_cast<VhwxGraphPane*>(FindWindow(10401))) graph->AddCommand(text);
        break;
    case kFirstPrintedTone:
    {
        VhwxControlProxy tone = control(10467);
        // The sign selects the list item and the magnitude is the tone: 5 selects item 1 with tone
        // 5, -5 selects item 2 with tone 5, and 0 selects item 0 and hides the tone.
        // OnDeviceLinkCommand builds the value by the same rule.
        if (value1 > 0)
        {
            control(10466).SetValue(1);
            tone.SetValue(value1);
            tone.Enable(true);
        }
        else if (value1 < 0)
        {
            control(10466).SetValue(2);
            // The most negative value has no positive twin.
            tone.SetValue(value1 == INT32_MIN ? INT32_MAX : -value1);
            tone.Enable(true);
        }
        else
        {
            control(10466).SetValue(0);
            tone.Enable(false);
        }
        tone.Show(value1 != 0);
        // Showing or hiding the tone control changes the space its neighbours have, so its parent
        // is laid out again.
        if (wxWindow* window = tone.GetControl()) window->GetParent()->Layout();
        break;
    }
    default:
        break;
    }
}

// Here value1 names the command to enable, value2 selects a part of it where it has several, and
// the text carries the flag. For kException the text is a bit mask with one answer per box, and
// the flag is not used.
void VhwxPelto3Dlg::EnableDeviceLinkCommand(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    const int32_t command = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const bool flag = message.GetText().ToLong() != 0;
    const auto enableAll = [&](std::initializer_list<int> ids, bool enable)
    {
        for (const int id : ids)
            control(id).Enable(enable);
    };

    for (const EnableRow& row : kEnableRows)
        if (row.command == command)
        {
            enableAll(row.controls, flag);
            return;
        }

    switch (command)
    {
    case kGcr:
    {
        const int32_t method = control(kLinkTypeList).GetValue();
        // The amount controls serve list positions 3 and 10, the two rows of kLinkTypeItems that
        // send an amount. A set flag at another position still leaves them disabled.
        enableAll({10407, 10408}, flag && (method == 3 || method == 10));
        break;
    }
    case kProfilerOption:
        if (value2 == 3)
        {
            // Showing or hiding this control changes the space needed, so the dialog is laid out
            // again.
            control(10293).Show(flag);
            Layout();
        }
        else if (value2 == 4)
        {
            control(10292).Show(flag);
            control(10292).Layout(0);
            Layout();
        }
        break;
    case kLinkType:
    {
        VhwxControlProxy list = control(kLinkTypeList);
        list.Enable(flag);
        if (value2 < 1)
            list.SetItem(-2, "6");
        else if (list.GetCount() - 1 <= 9)
        {
            list.SetItem(6, "-----------------");
            list.SetItem(7, "Preserve Separation", "Preserve Separation");
            list.SetItem(8, "Preserve Black", "Preserve Black");
            list.SetItem(9, "-----------------");
            list.SetItem(10, "Parvane", "Parvane");
        }
        break;
    }
    case kSave:
        // The model's permission alone is not enough: the source and the destination list must
        // each have a chosen item.
        control(kNextButton).Enable(flag && HasChosenItem(10210) && HasChosenItem(10213));
        break;
    case kException:
    {
        // All 32 bits, whether the text writes them signed or not.
        const uint32_t mask = uint32_t(std::strtoll(message.GetText().CStr(), nullptr, 10));
        for (const ExceptionControl& box : kExceptionControls)
            control(box.id).Enable((mask & box.enableBits) != 0);
        enableAll({kAutomaticRadio, kCustomRadio}, (mask & kAutomaticBits) != 0);
        break;
    }
    case kKPoint:
    {
        control(10424).Enable(flag);
        // The mode is read from the list, so the result depends on what the list shows when the
        // message arrives. Modes 0 and 1 use the maximum black pair, mode 2 also the custom text,
        // mode 3 none of them. With another value the three controls keep their state.
        const int32_t mode = control(10424).GetValue();
        if (mode == 0 || mode == 1)
        {
            enableAll({10432, 10433}, flag);
            control(10435).Enable(false);
        }
        else if (mode == 2)
            enableAll({10432, 10433, 10435}, flag);
        else if (mode == 3)
            enableAll({10432, 10433, 10435}, false);
        break;
    }
    case kPreset:
        // value2 picks the preset control or menu item concerned, and the values exclude each
        // other, so one message changes one of these groups.
        if (value2 == 0) enableAll({10216, 10217}, flag);
        if (value2 == 2) control(10389).Enable(flag);
        if (value2 == 3) control(10388).Enable(flag);
        if (value2 == 4) EnableMenuItem(5052, flag);
        if (value2 == 5) EnableMenuItem(5051, flag);
        break;
    default:
        break;
    }
}

// Shows the GCR text in the method list and the amount controls. The list is moved only for type
// 6, which has two positions for one type: 2 for the UCR texts and 3 for an amount. For other
// types the position already follows from the type.
void VhwxPelto3Dlg::ShowGcr(const VhString& text)
{
    if (text.CompareNoCase("UCR") == 0 || text.CompareNoCase("UCRSmooth") == 0)
    {
        // The UCR texts carry no amount, so 10407 and 10408 keep their value and state.
        if (m_DeviceLinkType == 6) VhwxControlProxy(this, kLinkTypeList).SetValue(2);
        return;
    }
    const int32_t amount = GcrAmountFromText(text);
    if (m_DeviceLinkType == 6) VhwxControlProxy(this, kLinkTypeList).SetValue(3);
    for (const int id : {10407, 10408})
    {
        VhwxControlProxy control(this, id);
        control.SetValue(amount);
        control.Enable(true);
    }
}

// Splits the black point text into a mode, a maximum black and custom numbers, and enables what
// the mode uses. The index of the keyword in the list passed to ReadKPointText is the position in
// list 10424, so the order of the first four words must match that list.
void VhwxPelto3Dlg::ShowDeviceLinkKPoint(const VhString& text)
{
    const KPointReading reading =
        ReadKPointText(text, {"Auto", "BalanceCMY", "Lock", "Profile", "Fixed"});
    // "Fixed" leaves the mode as it is; no keyword at all means "Auto".
    int mode = reading.keyword;
    // This test has to come before the next one. "Fixed" is turned into -1 there, and in the other
    // order it would then be taken for a missing keyword and shown as "Auto".
    if (mode < 0) mode = 0;
    if (mode == 4) mode = -1;
    if (mode >= 0) VhwxControlProxy(this, 10424).SetValue(mode);
    VhwxControlProxy maxBlack(this, 10432);
    VhwxControlProxy maxBlackField(this, 10433);
    VhwxControlProxy custom(this, 10435);
    maxBlack.SetValue(reading.black);
    maxBlackField.SetValue(reading.black);
    custom.SetLocalizedText(reading.numbers, VhString());
    custom.SetSelection(-1, -1);
    // With "Fixed" the mode is -1 and with "Profile" it is 3, so in both cases all three value
    // controls are disabled.
    maxBlack.Enable(mode >= 0 && mode <= 2);
    maxBlackField.Enable(mode >= 0 && mode <= 2);
    custom.Enable(mode == 2);
}

void VhwxPelto3Dlg::ShowBlackGenerationGraph(const VhString& text)
{
    auto* graph = dynamic_cast<VhwxGraphPane*>(FindWindow(10437));
    if (!graph) return;
    if (text == "show")
    {
        // The picture is chosen from what the controls show at this moment, so they must be up to
        // date before "show" arrives. Texts other than "show" go straight to the graph and leave
        // its background as it is.
        const bool compensate = VhwxControlProxy(this, 10419).GetBool();
        const bool preserveZero = VhwxControlProxy(this, 10418).GetBool();
        const char* picture = nullptr;
        switch (VhwxControlProxy(this, kLinkTypeList).GetValue())
        {
        // At position 7 the second box counts only together with the first: both ticked gives
        // picture 3, 10419 alone gives picture 2, and 10418 alone gives the plain one.
        case 7:
            picture = compensate && preserveZero ? "SamplePreserveSep3.png"
                      : compensate               ? "SamplePreserveSep2.png"
                                                 : "SamplePreserveSep.png";
            break;
        case 8:
            picture = "SamplePreserveBlack.png";
            break;
        case 10:
            picture = preserveZero ? "SampleParvane2.png" : "SampleParvane.png";
            break;
        default:
            break;
        }
        // The grid is drawn only without a picture. Clearing the image in the other branch keeps a
        // sample of an earlier method from staying behind the curves.
        graph->SetGrid(picture == nullptr);
        if (picture)
            graph->SetBackgroundImage(picture);
        else
            graph->ClearBackgroundImage();
    }
    graph->AddCommand(text);
}

void VhwxPelto3Dlg::OnDeviceLinkCommand(wxCommandEvent& event)
{
    // Changes made by a message of the engine, or by this handler itself, are no user's.
    if (GetBroadcastDepth() != 0 || m_DeviceLinkUpdates > 0) return;
    // Held until the handler returns, so events raised by the mirrored SetValue and SetText calls
    // below end at the check above. Without it a slider and its field could keep answering each
    // other.
    const OwnUpdate own(m_DeviceLinkUpdates);
    const int32_t model = m_ModelHandles[kDeviceLinkGroup];
    const int id = event.GetId();
    const auto control = [this](int at) { return VhwxControlProxy(this, at); };
    const auto send = [&](int32_t command, int32_t value1, const VhString& text = VhString())
    { SendToApp(VhCommMessage(command, model, value1, text, 0)); };

    for (const PairRow& pair : kPairs)
        if (id == pair.slider || id == pair.field)
        {
            FollowPair(id, pair.slider, pair.field, pair.command, model);
            return;
        }
    if (IsExceptionControl(id))
    {
        SendDeviceLinkExceptions(id);
        return;
    }
    // One set of ids and commands for the shared black point handlers. The mode list is tested on
    // its own, while the value controls go to OnBlackPointValue with the id that changed.
    static const BlackPointGroup point = {10424, 10426, 10427,   10429, 10430,     10432,
                                          10433, 10435, kKPoint, kTac,  kBlackTac, true};
    if (id == point.mode)
    {
        OnBlackPointMode(point, model);
        return;
    }
    for (const int value : {point.inkLimit, point.inkLimitSpin, point.blackLimit,
                            point.blackLimitSpin, point.maxBlack, point.maxBlackSpin, point.custom})
        if (id == value)
        {
            OnBlackPointValue(point, id, model);
            return;
        }

    switch (id)
    {
    case kNextButton:
        DeviceLinkNext();
        break;
    case 10210:
        send(kSourceProfile, control(id).GetValue());
        break;
    case 10213:
        send(kDestinationProfile, control(id).GetValue());
        break;
    case 10216:
    case 10387:
        SelectConfiguration(id, kPreset, model);
        break;
    case 10217:
        // Opens the settings page without sending a message.
        ShowPage(2);
        break;
    case 10286:
        SendControlText(id, kProfileName, model);
        break;
    case 10288:
        SendProfileFormat(id, kProfileFormat, model);
        break;
    case 10290:
        SendProfileSize(id, kGridSize, model);
        break;
    case 10293:
        SendEmbedProfiles(id, model);
        break;
    case 10388:
        RenameConfiguration(10387, kPreset, model);
        break;
    case 10389:
        DeleteConfiguration(10387, kPreset, model);
        break;
    case 10390:
        send(kShared, control(id).GetBool() ? 1 : 0);
        break;
    case 10392:
    {
        const int32_t rendering = ValueAt(kRenderingPositions, control(id).GetValue());
        // A position without a value, such as 4, gives -1 and is not sent to the model.
        if (rendering >= 0) send(kRendering, rendering);
        break;
    }
    case 10393:
    case 10395:
    case 10396:
    {
        const int32_t code = ValueAt(kMergePositions, control(10393).GetValue());
        // The text comes from the control that changed: the number of 10395 is formatted,
        // otherwise the field's text is used as typed. Afterwards only the other control is
        // updated, so the one being edited is not rewritten. A change of list 10393 sends the
        // field's present text with the new code.
        const VhString text = id == 10395 ? VhString::Format("%d", int(control(10395).GetValue()))
                                          : control(10396).GetText();
        if (code >= 0) send(kMergeCompression, code, text);
        if (id == 10395) control(10396).SetText(text);
        if (id == 10396) control(10395).SetValue(text.ToLong());
        break;
    }
    case 10400:
        send(kCorrectionProfile, control(id).GetValue());
        break;
    case 10403:
        send(kMulticolourMode, control(id).GetValue());
        break;
    case kLinkTypeList:
        ChooseDeviceLinkType();
        break;
    case 10407:
    case 10408:
    {
        // Either control can be the source: its amount is sent as text and then copied to the
        // other one.
        const int32_t amount = control(id).GetValue();
        send(kGcr, 0, GcrAmountText(amount));
        control(id == 10407 ? 10408 : 10407).SetValue(amount);
        break;
    }
    case 10419:
        send(kCompensateTac, control(id).GetBool() ? 1 : 0);
        break;
    case kAutoBlackPoint:
        if (control(id).GetBool())
        {
            send(kBypassK, -1);
            control(10421).Enable(false);
            control(10422).Enable(false);
            control(10422).SetText(VhString());
        }
        else
        {
            control(10421).Enable(true);
            control(10422).Enable(true);
            // When the automatic mode ends, the number is taken from 10421, because the field
            // 10422 was emptied when that mode began.
            const int32_t value = control(10421).GetValue();
            control(10422).SetValue(value);
            send(kBypassK, value);
        }
        break;
    case 10421:
    case 10422:
        // While these controls are disabled the automatic mode may be in force, and sending their
        // number would replace its -1.
        if (control(id).IsEnabled())
        {
            const int32_t value = control(id).GetValue();
            send(kBypassK, value);
            control(id == 10421 ? 10422 : 10421).SetValue(value);
        }
        break;
    case 10466:
    case 10467:
    {
        const int32_t item = control(10466).GetValue();
        const int32_t tone = control(10467).GetValue();
        // Item 1 with tone 5 gives 5, item 2 with tone 5 gives -5, and item 0 gives 0 whatever the
        // hidden tone control holds.
        const int32_t value = item == 1 ? tone : item == 2 ? -tone : 0;
        VhwxControlProxy spin = control(10467);
        spin.Enable(item != 0);
        spin.Show(item != 0);
        spin.Layout(0);
        send(kFirstPrintedTone, value);
        break;
    }
    default:
        break;
    }
}

void VhwxPelto3Dlg::DeviceLinkNext()
{
    // From page 1 the button goes straight to the save page, past the settings. On page 2 it steps
    // through the tabs first, and on page 3 it saves.
    const int page = GetCurrentPage();
    if (page == 1)
        ShowPage(3);
    else if (page == 2)
    {
        // The container is looked up on the page itself, as other pages use the same ids.
        wxWindow* container = m_PageBook->GetPage(size_t(page))->FindWindow(kSubPages);
        if (container)
        {
            VhwxControlProxy subPages(container);
            const int32_t subPage = subPages.GetValue();
            // With three tabs, tab 0 leads to 1 and 1 to 2, while the last tab fails the test and
            // falls through to page 3. A missing selection or container also leads to page 3, so
            // the button does not get stuck.
            if (subPage >= 0 && subPage < subPages.GetCount() - 1)
            {
                subPages.SetValue(subPage + 1);
                return;
            }
        }
        ShowPage(3);
    }
    else if (page == 3)
    {
        const SaveOptions options{10292, 10291, false, 0};
        SaveProfile(kSave, m_ModelHandles[kDeviceLinkGroup], 10286, GetSaveFlags(options));
    }
}

// Sends what a chosen method needs in a fixed order: the GCR text if the row has one, then the
// type, then the black point. Item 3, for example, sends the amount of 10407, type 6 and, unless
// the black point is automatic, 100.
void VhwxPelto3Dlg::ChooseDeviceLinkType()
{
    const int32_t model = m_ModelHandles[kDeviceLinkGroup];
    const int32_t item = VhwxControlProxy(this, kLinkTypeList).GetValue();
    for (const int id : {10407, 10408})
        VhwxControlProxy(this, id).Enable(item == 3 || item == 10);
    const auto chosen = std::find_if(std::begin(kLinkTypeItems), std::end(kLinkTypeItems),
                                     [&](const LinkTypeItem& row) { return row.item == item; });
    const bool known = chosen != std::end(kLinkTypeItems);
    if (known && chosen->gcr == 1) SendToApp(VhCommMessage(kGcr, model, 0, "UCRSmooth", 0));
    if (known && chosen->gcr == 2)
        SendToApp(VhCommMessage(kGcr, model, 0,
                                GcrAmountText(VhwxControlProxy(this, 10407).GetValue()), 0));
    // Stored before it is sent, so ShowGcr sees the new type if the model answers with a GCR text.
    // An item without a row keeps the earlier type.
    if (known) m_DeviceLinkType = chosen->type;
    SendToApp(VhCommMessage(kLinkType, model, m_DeviceLinkType));
    // An automatic black point is left alone; the row's value would otherwise replace it.
    if (!known || VhwxControlProxy(this, kAutoBlackPoint).GetBool()) return;
    SendToApp(VhCommMessage(kBypassK, model, chosen->blackPoint));
    VhwxControlProxy(this, 10422).SetValue(chosen->blackPoint);
    VhwxControlProxy(this, 10421).SetValue(chosen->blackPoint);
}

// Brings the boxes into a consistent state after a click and sends the whole mask rather than the
// one change, so the model gets all exceptions at once.
void VhwxPelto3Dlg::SendDeviceLinkExceptions(int id)
{
    const auto control = [this](int at) { return VhwxControlProxy(this, at); };
    if (id == kAutomaticRadio || id == kCustomRadio)
    {
        // The two radio buttons are made exclusive here by hand, and before the mask is built,
        // which reads the automatic one.
        control(id).SetBool(true);
        control(id == kAutomaticRadio ? kCustomRadio : kAutomaticRadio).SetBool(false);
    }
    for (const ExceptionParent& parent : kExceptionParents)
        if (parent.id == id)
        {
            const bool state = control(id).GetBool();
            for (const int child : parent.children)
                control(child).SetBool(state);
        }

    uint32_t flags = 0;
    for (const ExceptionControl& box : kExceptionControls)
        if (box.sendBit >= 0 && control(box.id).GetBool()) flags |= Bit(box.sendBit);
    if (control(kAutomaticRadio).GetBool()) flags |= kAutomaticBits;
    // All three of a kind travel as the bit of the whole group.
    const uint32_t primaries = Bit(20) | Bit(21) | Bit(22);
    const uint32_t secondaries = Bit(23) | Bit(24) | Bit(25);
    // With bits 20, 21 and 22 all set, they are replaced by bit 5; with only two set they go out
    // singly. When such a mask comes back, tickBits lets bit 5 tick all three boxes again.
    if ((flags & primaries) == primaries) flags = (flags & ~primaries) | Bit(5);
    if ((flags & secondaries) == secondaries) flags = (flags & ~secondaries) | Bit(12);
    // Bit 19 goes along with any other bit, and an empty choice stays 0. Ticking just the three
    // boxes of the first group thus sends bits 5 and 19, which is 0x80020.
    if (flags != 0) flags |= Bit(19);
    SendToApp(VhCommMessage(kException, m_ModelHandles[kDeviceLinkGroup], int32_t(flags)));
}
