/*
 * Carries settings between the printer profile model and the controls of pages 6 to 9, in both
 * directions. Messages from the model enter at HandleMessage and are written to the controls;
 * commands from the controls enter at HandleCommand and leave through Send or a frame method with
 * the model's handle. A helper object is built for each message or command, so nothing is kept in
 * it between calls: what lasts is in the frame, the controls and the model. Pages 7 and 8 show
 * several settings twice under different ids, so the model's values for these go to both pages.
 * The number codes and keywords that the Set methods read are those that the Send methods write,
 * so the two sides must change together.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhwxBook.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace
{
const int32_t kMeasure = 2008;
// The four-character code of three-channel printers.
const int32_t kRgbSpace = 0x52474220;

// Number texts of the models are read in the C locale; text that is no number reads as 0.
double Number(const VhString& text)
{
    // Reading stops at the first character that does not belong to a number, so "320 %" gives 320.
    return std::strtod(text.CStr(), nullptr);
}

const int kFirstDotChoice = 10479;
const int kFirstDotSpin = 10480;

// The settings that pages 7 and 8 both carry, under their own ids, where a handler needs the
// page's own controls.
struct ModeIds
{
    // Both tables below fill these fields by position, and all are plain ints: a changed order
    // still compiles but drives the wrong controls.
    int configuration, chromaSlider, chromaField, illuminant, whitePoint, pureBlack, pureGray;
};
// Also the set HandleCommand falls back on for ids outside page 8's range, whatever page they come
// from.
const ModeIds kCmykIds = {10278, 10472, 10473, 10477, 10478, 10495, 10496};
const ModeIds kRgbIds = {10321, 10326, 10327, 10333, 10334, 10328, 10329};

bool IsBlackGroup(int id)
{
    // The gap between the two ranges is deliberate to keep: 10490 to 10496, the black start and
    // width pairs and the pure colour boxes, are not held back during a broadcast.
    return (id >= 10485 && id <= 10488) || (id >= 10498 && id <= 10509);
}

VhString Trimmed(const VhString& text)
{
    return text.Trim(" ");
}
} // namespace

// The printer pages' steps, with the frame's members at hand.
class VhwxPelto3DlgPrinterPages
{
public:
    // The handle is copied here, so a handle that changes later is seen only by the next helper
    // object.
    explicit VhwxPelto3DlgPrinterPages(VhwxPelto3Dlg& frame)
        : m_Frame(frame), m_Target(frame.m_ModelHandles[VhwxPelto3Dlg::kPrinterGroup])
    {
    }

    void HandleMessage(const VhCommMessage& message);
    void HandleCommand(wxCommandEvent& event);

private:
    // The ids and commands the frame's black point handlers work with. SetBlackPoint and the two
    // ink limit cases of HandleMessage name the same ids directly, so a changed id must be changed
    // there too.
    static constexpr VhwxPelto3Dlg::BlackPointGroup kBlackPoint = {10498,
                                                                   10500,
                                                                   10501,
                                                                   10503,
                                                                   10504,
                                                                   10506,
                                                                   10507,
                                                                   10509,
                                                                   VhICCProfilerKPoint,
                                                                   VhICCProfilerTAC,
                                                                   VhICCProfilerBlackTAC,
                                                                   false};

    VhwxControlProxy Control(int id) { return VhwxControlProxy(&m_Frame, id); }
    // The text comes before the second value, so a caller that needs only value2 passes an empty
    // text first, as SendPureOptions does.
    void Send(int32_t command, int32_t value1, const VhString& text = VhString(),
              int32_t value2 = 0)
    {
        m_Frame.SendToApp(VhCommMessage(command, m_Target, value1, text, value2));
    }

    void SetBlackGeneration(const VhString& text);
    void SetBlackPoint(const VhCommMessage& message);
    void SetViewingCondition(const VhString& text);
    void SetPatchGrid(const VhCommMessage& message);
    void SetColorSetInfo(const VhCommMessage& message);
    void RunCustomCommand(const VhCommMessage& message);
    void SetCommandState(const VhCommMessage& message);
    void SetFirstPrintingDot(int32_t value);
    void SetOption(const VhCommMessage& message);

    void NextOrSave();
    void LoadMeasurement();
    void SendCompression(int choice);
    void SendChroma(int changed, const ModeIds& ids);
    void SendIlluminant(const ModeIds& ids);
    void SendFirstPrintingDot();
    void SendBlackGeneration(int changed);
    void SendPureOptions(const ModeIds& ids);
    void SendCmykOnly();

    VhwxPelto3Dlg& m_Frame;
    int32_t m_Target;
};

void VhwxPelto3Dlg::HandlePrinterProfileMessage(const VhCommMessage& message)
{
    // The temporary lives until the end of this statement, which is why it can hold a plain
    // reference to the frame.
    VhwxPelto3DlgPrinterPages(*this).HandleMessage(message);
}

void VhwxPelto3Dlg::OnPrinterProfileCommand(wxCommandEvent& event)
{
    VhwxPelto3DlgPrinterPages(*this).HandleCommand(event);
}

void VhwxPelto3DlgPrinterPages::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhICCProfilerRefData:
    case VhICCProfilerMeasData:
        SetPatchGrid(message);
        break;
    case VhICCProfilerLoadMeas:
        Control(10267).SetText(text, 2);
        // Button 10266 sends empty reference and measurement names, so it is enabled only while a
        // measurement is named. An empty text from the model disables it.
        Control(10266).Enable(!text.IsEmpty());
        break;
    case VhICCProfilerGCR:
        SetBlackGeneration(text);
        break;
    case VhICCProfilerKStart:
        Control(10490).SetValue(value1);
        Control(10491).ChangeValue(value1);
        break;
    case VhICCProfilerKWidth:
        Control(10493).SetValue(value1);
        Control(10494).ChangeValue(value1);
        break;
    case VhICCProfilerKPoint:
        SetBlackPoint(message);
        break;
    case VhICCProfilerPreset:
        // All three configuration lists are filled from the same message, so they agree whichever
        // page is shown.
        for (const int id : {10264, 10278, 10321})
            m_Frame.FillChoiceFromMessage(id, message);
        break;
    case VhICCProfilerSize:
        m_Frame.SelectProfileSize(10223, value1);
        break;
    case VhICCProfilerFormat:
        m_Frame.SelectProfileFormat(10221, value1);
        break;
    case VhICCProfilerPerceptualCompression:
    {
        // The reverse of kCodes in SendCompression: code 16 selects item 2, and choosing item 2
        // sends 16. Code 14 and codes not listed here select item 0.
        const int item = value1 == 10   ? 1
                         : value1 == 16 ? 2
                         : value1 == 28 ? 3
                         : value1 == 30 ? 4
                                        : 0;
        Control(10470).SetValue(item);
        Control(10324).SetValue(item);
        break;
    }
    case VhICCProfilerOption:
        SetOption(message);
        break;
    case VhICCProfilerBrightenerCorrection:
        // The boxes send "0.5" or "0", but any positive number checks them. Empty or unreadable
        // text reads as 0 and clears them.
        Control(10474).SetBool(Number(text) > 0);
        Control(10330).SetBool(Number(text) > 0);
        break;
    case VhICCProfilerProfileName:
        Control(10219).ChangeLocalizedText(text, VhString());
        break;
    case VhICCProfilerChromaCompression:
        for (const int id : {10472, 10473, 10326, 10327})
            Control(id).ChangeValue(value1);
        break;
    case VhICCProfilerMeasurementCorrection:
        Control(10475).SetValue(value1);
        Control(10331).SetValue(value1);
        break;
    case VhICCProfilerViewingCondition:
        SetViewingCondition(text);
        break;
    case VhICCProfilerTAC:
        // The cast drops the fraction, so "320.9" shows as 320 in the slider and the field alike.
        Control(10500).SetValue(int32_t(Number(text)));
        Control(10501).ChangeValue(int32_t(Number(text)));
        break;
    case VhICCProfilerBlackTAC:
        Control(10503).SetValue(int32_t(Number(text)));
        Control(10504).ChangeValue(int32_t(Number(text)));
        break;
    case VhICCProfilerBlackGenerationGraph:
        if (auto* graph = dynamic_cast<VhwxGraphPane*>(m_Frame.FindWindow(10511)))
            graph->AddCommand(text);
        break;
    case VhICCProfilerCompressionGraph:
        // Pages 7 and 8 each have a graph, and both get the command. The cast gives null for a
        // missing window as well as for one of another type, and that graph is then passed over.
        for (const int id : {10481, 10335})
            if (auto* graph = dynamic_cast<VhwxGraphPane*>(m_Frame.FindWindow(id)))
                graph->AddCommand(text);
        break;
    case VhICCProfilerFirstPrintingDot:
        SetFirstPrintingDot(value1);
        break;
    case VhICCProfilerMCMode:
        Control(10483).SetValue(value1);
        break;
    case VhColorSetInfo:
        SetColorSetInfo(message);
        break;
    case VhCustomCmd:
        RunCustomCommand(message);
        break;
    case VhSupportsCommand:
        SetCommandState(message);
        break;
    default:
        break;
    }
}

// Shows a black generation text as an item of choice 10485: 0 for "Auto" or empty text, 1 for the
// UCR words, 3 for "MinK" and 4 for "MaxK". Case does not matter. Any other text is taken as an
// amount, which is item 2, the only one that unlocks the slider and the field.
void VhwxPelto3DlgPrinterPages::SetBlackGeneration(const VhString& text)
{
    VhwxControlProxy method = Control(10485);
    VhwxControlProxy slider = Control(10487);
    VhwxControlProxy field = Control(10488);
    const auto is = [&](std::initializer_list<const char*> words)
    {
        for (const char* word : words)
            if (text.CompareNoCase(word) == 0) return true;
        return false;
    };
    // Stays -1 when no keyword matches, which sends the text on to be read as an amount.
    int item = -1;
    if (is({"UCR", "UCRSmooth"}))
        item = 1;
    else if (is({"MinK"}))
        item = 3;
    else if (is({"MaxK"}))
        item = 4;
    else if (is({"Auto"}) || text.IsEmpty())
        item = 0;
    // The slider and field are locked but keep their last amount, so SendBlackGeneration can send
    // it again when the user returns to item 2.
    if (item >= 0)
    {
        method.SetValue(item);
        slider.Enable(false);
        field.Enable(false);
        return;
    }
    const int32_t amount = VhwxPelto3Dlg::GcrAmountFromText(text);
    method.SetValue(2);
    slider.SetValue(amount);
    field.ChangeValue(amount);
    slider.Enable(true);
    field.Enable(true);
}

void VhwxPelto3DlgPrinterPages::SetBlackPoint(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    // With value 1 the message carries only a text to display in 10510; the mode and the numbers
    // stay as they are.
    if (message.GetValue1() == 1)
    {
        Control(10510).SetText(text);
        return;
    }
    constexpr int kFixed = 3;
    // The place of a word in this list is the mode number used below and in choice 10498, with
    // kFixed as the last one. Reordering the words would change what each mode means.
    const VhwxPelto3Dlg::KPointReading reading =
        VhwxPelto3Dlg::ReadKPointText(text, {"Auto", "BalanceCMY", "Lock", "Fixed"});
    // Text without one of the keywords gives a negative index and is treated as mode 0, "Auto".
    const int mode = std::max(reading.keyword, 0);
    const int32_t black = reading.black;

    // A fixed point leaves the choice on its present item and only locks the controls below. Of
    // the other modes, only 2, "Lock", opens the text field 10509.
    if (mode != kFixed) Control(10498).SetValue(mode);
    Control(10506).SetValue(black);
    Control(10507).ChangeValue(black);
    Control(10509).ChangeLocalizedText(reading.numbers, VhString());
    Control(10506).Enable(mode != kFixed);
    Control(10507).Enable(mode != kFixed);
    Control(10509).Enable(mode == 2);
}

void VhwxPelto3DlgPrinterPages::SetViewingCondition(const VhString& text)
{
    // Text that matches no test below, empty text included, ends as item 0 with this white.
    int item = 0;
    VhString white = "96.42 100.0 82.49";
    // Tested first because a text such as "CCT 5000K Emission" would also match the searches for
    // "K" and "Emission" further down.
    if (text.Find("CCT") == 0)
    {
        item = 6;
        white = Trimmed(text.Replace("Emission", ""));
    }
    else if (text == "D65")
    {
        item = 1;
        white = "95.04 100.0 108.89";
    }
    else if (text == "A")
    {
        item = 2;
        white = "109.85 100.0 35.58";
    }
    else if (text.Find("K") >= 0)
    {
        item = 4;
        // The whole word goes first: with "K" removed first, "5000 Kelvin" would become "5000
        // elvin" and the second replacement would find nothing. As it is, "5000 Kelvin" and
        // "5000K" both leave 5000.
        white = Trimmed(text.Replace("Kelvin", "").Replace("K", ""));
    }
    else if (text.Find("XYZ") >= 0)
    {
        item = 5;
        white = Trimmed(text.Replace("XYZ", ""));
    }
    else if (text.Find("Emission") >= 0)
        return;
    // Reached by all but an emission text without "CCT", which has returned and left the controls
    // as they were. Both pages get the same item and white.
    for (const auto& [choice, field] : {std::pair{10477, 10478}, std::pair{10333, 10334}})
    {
        Control(choice).SetValue(item);
        Control(field).ChangeLocalizedText(white, VhString());
        // Only items 4 and up take a typed value; for the others the field just displays the white
        // that belongs to the item.
        Control(field).Enable(item >= 4);
    }
}

void VhwxPelto3DlgPrinterPages::SetPatchGrid(const VhCommMessage& message)
{
    const bool reference = message.GetCommand() == VhICCProfilerRefData;
    // The grid update stands first in the condition so that it runs for reference data too. The
    // info line is cleared only when the update returns true for measured data.
    if (m_Frame.UpdateComparisonGrid(
            10276, 10274, 10275,
            reference ? VhwxPelto3Dlg::kGridReference : VhwxPelto3Dlg::kGridColours, message) &&
        !reference)
        m_Frame.ShowInfo(VhString(), 0);
}

void VhwxPelto3DlgPrinterPages::SetColorSetInfo(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    switch (message.GetValue1())
    {
    case 0:
        Control(10269).SetText(text);
        break;
    case 1:
    {
        // Value 0 starts the line and value 1 adds to it, so "A" followed by "B" reads "A / B". A
        // second part that arrives while the line is empty is dropped, so the order of the two
        // messages matters.
        VhwxControlProxy info = Control(10269);
        if (!info.GetText().IsEmpty()) info.SetText(info.GetText() + " / " + text);
        break;
    }
    // Without values, as before a patch is chosen, no lone colon stands there.
    case 2:
        Control(10270).SetText(text.IsEmpty() ? text : text + ":");
        break;
    case 3:
        Control(10272).SetText(text.IsEmpty() ? text : text + ":");
        break;
    case 4:
        Control(10271).SetText(text);
        break;
    case 5:
        Control(10273).SetText(text);
        break;
    default:
        // Returns rather than breaks, so an unknown value does not lay out the grid.
        return;
    }
    // The captions change width with their texts: the information grid that holds them lays
    // out again, not the patch counter's column.
    if (!text.IsEmpty()) Control(10270).Layout(0);
}

void VhwxPelto3DlgPrinterPages::RunCustomCommand(const VhCommMessage& message)
{
    const VhString command = message.GetText();
    if (command == "PeltoPrinterColorSpace")
    {
        // Stored in the frame because this helper is gone when button 10265 asks which page to
        // open. Every colour space other than kRgbSpace leads to page 7.
        m_Frame.m_PrinterModePage = message.GetValue1() == kRgbSpace ? 8 : 7;
        return;
    }
    // Freeze and Thaw act on the configuration list of the page shown when the command arrives:
    // 10321 on page 8, otherwise 10278.
    if (wxWindow* choice = Control(m_Frame.GetCurrentPage() == 8 ? 10321 : 10278).GetControl())
    {
        if (command == "Freeze") choice->Freeze();
        // A thaw without its freeze would unbalance the toolkit's count.
        if (command == "Thaw" && choice->IsFrozen()) choice->Thaw();
    }
    // The toolkit counts busy cursors. These tests keep repeated begins from stacking up, so a
    // single end restores the cursor, and an end with none active does nothing.
    if (command == "BeginBusyCursor" && !wxIsBusy()) wxBeginBusyCursor();
    if (command == "EndBusyCursor" && wxIsBusy()) wxEndBusyCursor();
}

void VhwxPelto3DlgPrinterPages::SetCommandState(const VhCommMessage& message)
{
    // The model sends the state as a number in the text: "1" enables, while "0", empty or
    // unreadable text disables.
    const bool available = Number(message.GetText()) != 0;
    const auto enable = [&](std::initializer_list<int> ids)
    {
        for (const int id : ids)
            Control(id).Enable(available);
    };
    switch (message.GetValue1())
    {
    case VhICCProfilerGCR:
        Control(10485).Enable(available);
        // Availability alone is not enough: the amount can be edited only with item 2 selected,
        // the same rule that SetBlackGeneration and SendBlackGeneration keep.
        for (const int id : {10487, 10488})
            Control(id).Enable(available && Control(10485).GetValue() == 2);
        break;
    case VhICCProfilerKStart:
        enable({10490, 10491});
        break;
    case VhICCProfilerKWidth:
        enable({10493, 10494});
        break;
    case VhICCProfilerKPoint:
    {
        Control(10498).Enable(available);
        // The mode comes from the choice and not from the message, so the controls follow what is
        // selected now. With any other item the slider and fields are left untouched.
        const int32_t mode = Control(10498).GetValue();
        if (mode == 0 || mode == 1)
        {
            enable({10506, 10507});
            Control(10509).Enable(false);
        }
        else if (mode == 2)
            enable({10506, 10507, 10509});
        break;
    }
    case VhICCProfilerSave:
        // The model blocks the pages while it computes a profile in the window.
        enable({10274, 10275, 10265, 10264, VhwxPelto3Dlg::kNextButton});
        break;
    case VhICCProfilerPreset:
        // The second value tells which action on a configuration is meant: 2 is deleting and 3
        // renaming, while 4 and 5 stand for menu items that SetMenuStates also switches by page.
        switch (message.GetValue2())
        {
        case 2:
            enable({10280, 10323});
            break;
        case 3:
            enable({10279});
            break;
        case 4:
            m_Frame.EnableMenuItem(5052, available);
            break;
        case 5:
            m_Frame.EnableMenuItem(5051, available);
            break;
        default:
            break;
        }
        break;
    case VhICCProfilerOption:
        if (message.GetValue2() == 4)
        {
            // These two boxes are hidden rather than disabled, so the row and then the frame have
            // to be laid out again to close or open the space.
            Control(10225).Show(available);
            Control(10226).Show(available);
            Control(10219).Layout(0);
            m_Frame.Layout();
        }
        if (message.GetValue2() == 5) enable({10495, 10328, 10496, 10329});
        break;
    case VhICCProfilerMeasurementCorrection:
        enable({10475});
        break;
    case VhICCProfilerTAC:
        enable({10500, 10501});
        break;
    case VhICCProfilerBlackTAC:
        enable({10503, 10504});
        break;
    case VhICCProfilerMCMode:
        enable({10483});
        break;
    default:
        break;
    }
}

// A value below 1 means that no dot is set: 0 selects item 0 and hides the number, while 3 selects
// item 1 and shows an enabled 3.
void VhwxPelto3DlgPrinterPages::SetFirstPrintingDot(int32_t value)
{
    VhwxControlProxy choice = Control(kFirstDotChoice);
    VhwxControlProxy spin = Control(kFirstDotSpin);
    if (value < 1)
    {
        choice.SetValue(0);
        spin.Enable(false);
    }
    else
    {
        choice.SetValue(1);
        spin.ChangeValue(value);
        spin.Enable(true);
    }
    spin.Show(value != 0);
    spin.Layout(0);
}

void VhwxPelto3DlgPrinterPages::SetOption(const VhCommMessage& message)
{
    const int32_t value2 = message.GetValue2();
    if (message.GetValue1() == 4)
    {
        Control(10225).SetBool(value2 == 1);
        // Boxes 10225 and 10226 exclude each other: checking one disables the other. SendCmykOnly
        // and the 10226 case of HandleCommand keep the same rule for changes by the user.
        Control(10226).Enable(value2 != 1);
        Control(10225).Layout(0);
        Control(10226).Layout(0);
    }
    else if (message.GetValue1() == 5)
    {
        // Bit 1 is the first box and bit 4 the second, as SendPureOptions packs them: 5 checks
        // both, 4 only the second. Both pages are set.
        for (const int id : {10495, 10328})
            Control(id).SetBool((value2 & 1) != 0);
        for (const int id : {10496, 10329})
            Control(id).SetBool((value2 & 4) != 0);
    }
}

void VhwxPelto3DlgPrinterPages::HandleCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The model's own settings of these groups must not come back as changes of the user.
    if (VhCommObject::GetBroadcastDepth() != 0 && IsBlackGroup(id)) return;
    // An id that the frame handles as a view option ends here and never reaches the switch.
    if (m_Frame.OnViewOption(id)) return;
    // Picks the control set of the page the command came from: 10327 lies in page 8's range and
    // gives kRgbIds, while 10473 gives kCmykIds.
    const ModeIds& ids = (id >= 10320 && id <= 10335) ? kRgbIds : kCmykIds;
    switch (id)
    {
    case VhwxPelto3Dlg::kNextButton:
        NextOrSave();
        break;
    case 10219:
        m_Frame.SendControlText(10219, VhICCProfilerProfileName, m_Target);
        break;
    case 10221:
        m_Frame.SendProfileFormat(10221, VhICCProfilerFormat, m_Target);
        break;
    case 10223:
        m_Frame.SendProfileSize(10223, VhICCProfilerSize, m_Target);
        break;
    case 10225:
        SendCmykOnly();
        break;
    case 10226:
        Control(10225).Enable(!Control(10226).GetBool());
        break;
    case 10261:
        LoadMeasurement();
        break;
    case 10262:
        Send(kMeasure, 0);
        break;
    case 10264:
    case 10278:
    case 10321:
        m_Frame.SelectConfiguration(id, VhICCProfilerPreset, m_Target);
        break;
    case 10265:
        // Opens page 7 or 8, as last set by the model's "PeltoPrinterColorSpace" command.
        m_Frame.ShowPage(m_Frame.m_PrinterModePage);
        break;
    case 10266:
        Send(VhICCProfilerLoadRef, 0);
        Send(VhICCProfilerLoadMeas, 0);
        break;
    case 10279:
    case 10322:
        m_Frame.RenameConfiguration(ids.configuration, VhICCProfilerPreset, m_Target);
        break;
    case 10280:
    case 10323:
        m_Frame.DeleteConfiguration(ids.configuration, VhICCProfilerPreset, m_Target);
        break;
    case 10470:
    case 10324:
        SendCompression(id);
        break;
    case 10472:
    case 10473:
    case 10326:
    case 10327:
        SendChroma(id, ids);
        break;
    case 10474:
    case 10330:
        Send(VhICCProfilerBrightenerCorrection, 0, Control(id).GetBool() ? "0.5" : "0");
        break;
    case 10475:
    case 10331:
        Send(VhICCProfilerMeasurementCorrection, Control(id).GetBool() ? 7 : 0);
        break;
    case 10477:
    case 10478:
    case 10333:
    case 10334:
        SendIlluminant(ids);
        break;
    case 10479:
    case 10480:
        SendFirstPrintingDot();
        break;
    case 10483:
        Send(VhICCProfilerMCMode, Control(10483).GetValue());
        break;
    case 10485:
    case 10487:
    case 10488:
        SendBlackGeneration(id);
        break;
    case 10490:
    case 10491:
        m_Frame.FollowPair(id, 10490, 10491, VhICCProfilerKStart, m_Target);
        break;
    case 10493:
    case 10494:
        m_Frame.FollowPair(id, 10493, 10494, VhICCProfilerKWidth, m_Target);
        break;
    case 10495:
    case 10496:
    case 10328:
    case 10329:
        SendPureOptions(ids);
        break;
    case 10498:
        m_Frame.OnBlackPointMode(kBlackPoint, m_Target);
        break;
    case 10500:
    case 10501:
    case 10503:
    case 10504:
    case 10506:
    case 10507:
    case 10509:
        m_Frame.OnBlackPointValue(kBlackPoint, id, m_Target);
        break;
    default:
        break;
    }
}

// Pages 6 and 8 go straight to page 9, page 7 first steps through its own sub-pages, and page 9
// saves. Pages 7 and 8 are therefore a side trip, entered through button 10265.
void VhwxPelto3DlgPrinterPages::NextOrSave()
{
    const int page = m_Frame.GetCurrentPage();
    if (page == 6 || page == 8)
    {
        m_Frame.ShowPage(9);
        return;
    }
    if (page == 7)
    {
        // The container is looked up on the page itself, as other pages use the same id.
        VhwxControlProxy subPages(m_Frame.m_PageBook->GetPage(7)->FindWindow(10282));
        // With three sub-pages, Next moves from 0 to 1 and from 1 to 2, and the next press opens
        // page 9. A missing container or no selected sub-page also leads to page 9.
        const int32_t subPage = subPages.GetValue();
        if (subPages.GetControl() && subPage >= 0 && subPage < subPages.GetCount() - 1)
            subPages.SetValue(subPage + 1);
        else
            m_Frame.ShowPage(9);
        return;
    }
    if (page != 9) return;
    const int32_t flags = m_Frame.GetSaveFlags({10226, 10224, true, 10225});
    // Sent ahead of the save, so the model has the option before it is told to compute the
    // profile.
    Send(VhICCProfilerOption, 4, (flags & 16) ? "CMYK" : "");
    m_Frame.SaveProfile(VhICCProfilerSave, m_Target, 10219, flags);
}

// Asks for a measurement file and sends its path. The filter text is made of description and
// pattern pairs separated by "|", so a new extension belongs in both halves of its pair: the first
// is only shown, the second does the filtering.
void VhwxPelto3DlgPrinterPages::LoadMeasurement()
{
    // The kinds the printer profile reads its measurements from: chart files and chart images.
    const VhString description =
        VhTranslateText("Select a file") + "\t\t" +
        VhTranslateText("PrinterMeasWcCap",
                        "Measurement files (*.txt;*.it8;*.ti3;*.cie;*.csv;*.cxf;*.xml;*.csc;*.psn)|"
                        "*.txt;*.it8;*.ti3;*.cie;*.csv;*.cxf;*.xml;*.csc;*.psn|"
                        "Chart images (*.tif;*.tiff;*.jpg;*.jpeg;*.psd)|"
                        "*.tif;*.tiff;*.jpg;*.jpeg;*.psd|All files (*.*)|*.*");
    const std::unique_ptr<wxFileDialog> dialog(
        VhCreateFileDialog(&m_Frame, description, wxFD_OPEN));
    const VhString path = VhwxPelto3Dlg::ChosenPath(*dialog);
    // An empty path is held back because an empty text in this same message is what button 10266
    // sends.
    if (!path.IsEmpty()) Send(VhICCProfilerLoadMeas, 0, path);
}

void VhwxPelto3DlgPrinterPages::SendCompression(int choice)
{
    // Indexed by the list item, so the order must match the items and the mapping in
    // HandleMessage: item 3 sends 28. With no item selected the range test avoids a read outside
    // the table and sends 14.
    static const int32_t kCodes[] = {14, 10, 16, 28, 30};
    const int32_t item = Control(choice).GetValue();
    Send(VhICCProfilerPerceptualCompression, item >= 0 && item < 5 ? kCodes[item] : 14);
}

void VhwxPelto3DlgPrinterPages::SendChroma(int changed, const ModeIds& ids)
{
    // The value is read from the control that changed, since its partners still show the old one.
    // Moving slider 10326 to 40 sends 40 and writes it to fields 10473 and 10327.
    const int32_t value = Control(changed).GetValue();
    Send(VhICCProfilerChromaCompression, value);
    // Both pages follow: a slider sets both fields, a field both sliders.
    const bool slider = changed == ids.chromaSlider;
    Control(slider ? kCmykIds.chromaField : kCmykIds.chromaSlider).ChangeValue(value);
    Control(slider ? kRgbIds.chromaField : kRgbIds.chromaSlider).ChangeValue(value);
}

// Builds the text that SetViewingCondition reads: item 4 with 5000 in the field sends "5000
// Kelvin", which comes back as item 4 and 5000. Items without a case of their own send an empty
// text, which reads back as item 0.
void VhwxPelto3DlgPrinterPages::SendIlluminant(const ModeIds& ids)
{
    const int32_t item = Control(ids.illuminant).GetValue();
    VhString value = Control(ids.whitePoint).GetText();
    // A colour temperature of an emission spectrum means nothing to the other kinds.
    if (item != 6 && value.Find("CCT") == 0) value = VhString();
    VhString text;
    switch (item)
    {
    case 1:
        text = "D65";
        break;
    case 2:
        text = "A";
        break;
    case 4:
        text = Trimmed(value) + " Kelvin";
        break;
    case 5:
        text = Trimmed(value) + " XYZ";
        break;
    case 6:
        text = Trimmed(value) + " Emission";
        break;
    default:
        break;
    }
    Control(ids.whitePoint).Enable(item >= 4 && item <= 6);
    Send(VhICCProfilerViewingCondition, 0, text);
}

void VhwxPelto3DlgPrinterPages::SendFirstPrintingDot()
{
    VhwxControlProxy spin = Control(kFirstDotSpin);
    const bool set = Control(kFirstDotChoice).GetValue() != 0;
    // 0 tells the model that no dot is set. The spin control is only hidden and keeps its number,
    // so choosing the setting again sends that number.
    const int32_t value = set ? spin.GetValue() : 0;
    spin.Enable(set);
    spin.Show(set);
    spin.Layout(0);
    Send(VhICCProfilerFirstPrintingDot, value);
}

void VhwxPelto3DlgPrinterPages::SendBlackGeneration(int changed)
{
    const int32_t item = Control(10485).GetValue();
    Control(10487).Enable(item == 2);
    Control(10488).Enable(item == 2);
    switch (item)
    {
    case 1:
        Send(VhICCProfilerGCR, 0, "UCRSmooth");
        break;
    case 2:
    {
        // When the choice itself changed, the slider supplies the amount. Moving the slider to 60
        // copies 60 to the field, and typing in the field copies the other way, so both agree with
        // what is sent.
        const int source = changed == 10488 ? 10488 : 10487;
        const int32_t amount = Control(source).GetValue();
        Control(source == 10487 ? 10488 : 10487).ChangeValue(amount);
        Send(VhICCProfilerGCR, 0, VhwxPelto3Dlg::GcrAmountText(amount));
        break;
    }
    case 3:
        Send(VhICCProfilerGCR, 0, "MinK");
        break;
    case 4:
        Send(VhICCProfilerGCR, 0, "MaxK");
        break;
    default:
        // Also taken when nothing is selected, so the model always receives a valid keyword.
        Send(VhICCProfilerGCR, 0, "Auto");
        break;
    }
}

void VhwxPelto3DlgPrinterPages::SendPureOptions(const ModeIds& ids)
{
    // Reads only the boxes of the page that sent the command and packs both into one number,
    // because the model takes them together: the first alone gives 1, both give 5.
    const int32_t flags =
        (Control(ids.pureBlack).GetBool() ? 1 : 0) | (Control(ids.pureGray).GetBool() ? 4 : 0);
    Send(VhICCProfilerOption, 5, VhString(), flags);
}

void VhwxPelto3DlgPrinterPages::SendCmykOnly()
{
    const bool checked = Control(10225).GetBool();
    // An empty text switches the option off; the box and NextOrSave use the same two texts for
    // option 4.
    Send(VhICCProfilerOption, 4, checked ? "CMYK" : "");
    Control(10226).Enable(!checked);
}
