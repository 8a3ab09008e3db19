/*
 * Helpers that several task pages share: the control ids, the command and the target come in as
 * arguments, so one method serves pages that differ only in these. Most of them read controls
 * through VhwxControlProxy, turn the values into the form the models expect and pass them to
 * SendToApp. The Select methods, GcrAmountFromText and ReadKPointText go the other way, from a
 * model's value or text to what a control shows. The two black point handlers share
 * AutoKPointText, and the view options are driven by one table.
 */
#include "VhwxPelto3Dlg.h"

#include "VhAppCopyrightText.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhLanguage.h"
#include "VhwxApp.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxControlProxy.h"
#include "VhwxPrefs.h"
#include "VhwxUtils.h"

#include <wx/textdlg.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
const int32_t kProfilerOption = 4146;
// These actions travel as the last argument of a configuration message, the place where a save
// message carries its flags.
const int32_t kSelect = 0;
const int32_t kDelete = 2;
const int32_t kRename = 3;
// The heading the models list their predefined configurations under.
const char* const kPredefinedHeading = "--[ PREDEFINED ]----";

// Ties a check box to the grid it changes and the preference that remembers it. Two boxes may
// share a grid, as 10274 and 10275 do.
struct ViewOptionRow
{
    int checkBox;
    int grid;
    // Fit to width, or else show the reference colours.
    bool fitWidth;
    const char* preference;
    // Set again from the preferences when the window opens.
    bool restored;
};

// The rows that are not restored still write their preferences when clicked. ApplyViewOptions
// passes over them.
const ViewOptionRow kViewOptionRows[] = {
    {10228, 10235, true, "PrefsViewOptions/ELFitWidthCheck", true},
    {10274, 10276, true, "PrefsViewOptions/ICCFitWidthCheck", true},
    {10275, 10276, false, "PrefsViewOptions/ICCShowReferenceCheck", true},
    {10544, 10546, true, "PrefsViewOptions/RPFitWidthCheck", false},
    {10545, 10546, false, "PrefsViewOptions/RPShowReferenceCheck", false},
};

// The item stands under the heading of the predefined configurations.
bool IsPredefinedConfiguration(const VhwxControlProxy& list, int32_t index)
{
    const VhString predefined = VhTranslateText(kPredefinedHeading, kPredefinedHeading);
    // Headings carry negative item data, so the first one met on the way up is the item's own.
    // With headings at 0 and 4, item 6 is judged by row 4 alone. An item without a heading above
    // it, or an index too far beyond the list, counts as not predefined.
    for (int32_t i = index - 1; i >= 0 && i < list.GetCount(); --i)
        if (list.GetItemData(i) < 0) return list.GetItemText(i) == predefined;
    return false;
}

} // namespace

void VhwxPelto3Dlg::SelectConfiguration(int choice, int32_t command, int32_t target)
{
    const int32_t number = VhwxControlProxy(this, choice).GetSelectionData();
    // A negative number marks a heading, which is no configuration to select.
    if (number < 0) return;
    SendToApp(VhCommMessage(command, target, number, VhString(), kSelect));
}

void VhwxPelto3Dlg::RenameConfiguration(int choice, int32_t command, int32_t target)
{
    // The list shows marks that are no part of the name: "Photo (edited)" is offered for editing
    // as "Photo".
    VhString name = VhwxControlProxy(this, choice).GetItemText(-1);
    name = name.Replace(" (edited)", "");
    name = name.Replace(" (imported)", "");
    const wxString answer =
        wxGetTextFromUser(VhToWxString(VhTranslateText("EnterName", "Enter Name:")),
                          VhToWxString(VhTranslateText("ConfigurationName", "Configuration Name")),
                          VhToWxString(name), nullptr, wxDefaultCoord, wxDefaultCoord, true);
    // wxGetTextFromUser returns an empty string both for Cancel and for an emptied field; neither
    // renames anything.
    if (answer.empty()) return;
    SendToApp(VhCommMessage(command, target, 0, VhFromWxString(answer), kRename));
}

void VhwxPelto3Dlg::DeleteConfiguration(int choice, int32_t command, int32_t target)
{
    VhwxControlProxy list(this, choice);
    // Index and number are read before anything is sent, because the model's answer to the delete
    // may change the list and its selection.
    const int32_t index = list.GetValue();
    const int32_t number = list.GetSelectionData();
    // A configuration of the user's goes only when the user agrees; the model itself refuses to
    // delete a predefined one.
    if (number >= 0 && !IsPredefinedConfiguration(list, index))
    {
        const VhString question =
            VhTranslateText("DeleteSettingQuestion", "Do you really want to delete this setting?") +
            "\n\n\"" + list.GetItemText(index) + "\"";
        // Answering No ends the method here, so the selection stays as well.
        if (!VhwxApp::GetInstance()->ShowMessageBox(this, question, VhAskYesNoDefaultNo,
                                                    wxDefaultPosition, false))
            return;
    }
    if (number >= 0) SendToApp(VhCommMessage(command, target, number, VhString(), kDelete));
    // The nearest configuration above takes the place of the one deleted.
    const int32_t count = list.GetCount();
    // Walks up past headings to the first real configuration. With index 5 gone, a heading at 4
    // and number 12 at 3, number 12 is selected. The list may have become shorter since the index
    // was read, so rows beyond the present count are skipped. When the chosen row was itself a
    // heading, nothing was deleted but the selection still moves up.
    for (int32_t i = index - 1; i >= 0; --i)
    {
        if (i >= count) continue;
        const int32_t data = list.GetItemData(i);
        if (data < 0) continue;
        SendToApp(VhCommMessage(command, target, data, VhString(), kSelect));
        return;
    }
    // The topmost item has nothing above it, so its own number is sent for selection once more.
    if (index <= 0 && number >= 0)
        SendToApp(VhCommMessage(command, target, number, VhString(), kSelect));
}

int32_t VhwxPelto3Dlg::GetSaveFlags(const SaveOptions& options) const
{
    // The proxy takes a window that is not const. The controls are only read here.
    auto* self = const_cast<VhwxPelto3Dlg*>(this);
    const auto offered = [&](int id)
    {
        // An option counts as offered when its control exists and is shown; offeredWhenEnabled
        // demands that it be enabled too.
        const VhwxControlProxy option(self, id);
        return option.GetControl() && option.IsShown() &&
               (!options.offeredWhenEnabled || option.IsEnabled());
    };
    // Bits 1 and 2 say that preview and report are offered, bits 4 and 8 that they are ticked, and
    // 16 stands for the CMYK box. Preview ticked and report offered but not ticked give 1 + 4 + 2
    // = 7. An id of 0 means the page has no such option.
    int32_t flags = 0;
    if (options.preview && offered(options.preview))
    {
        flags |= 1;
        if (VhwxControlProxy(self, options.preview).GetBool()) flags |= 4;
    }
    if (options.report && offered(options.report))
    {
        flags |= 2;
        if (VhwxControlProxy(self, options.report).GetBool()) flags |= 8;
    }
    if (options.cmykOnly)
    {
        const VhwxControlProxy cmyk(self, options.cmykOnly);
        // This box has to be enabled in every case, whatever offeredWhenEnabled says.
        if (cmyk.GetControl() && cmyk.IsShown() && cmyk.IsEnabled() && cmyk.GetBool()) flags |= 16;
    }
    return flags;
}

void VhwxPelto3Dlg::SaveProfile(int32_t command, int32_t target, int nameField, int32_t flags)
{
    VhDataBase* settings = VhwxApp::GetInstance()->GetDataBase();
    if (settings->GetBool("KelvanorOEM", false))
    {
        const VhString creator = settings->GetString("ProfileCreator", "tULV");
        const VhString copyright = settings->GetString("ProfileCopyright", VhAppCopyrightText());
        SendToApp(VhCommMessage(kProfilerOption, GetPartner(), 1, creator, 0));
        SendToApp(VhCommMessage(kProfilerOption, GetPartner(), 2, copyright, 0));
    }
    SendToApp(
        VhCommMessage(command, target, 0, VhwxControlProxy(this, nameField).GetText(), flags));
}

void VhwxPelto3Dlg::SendControlText(int control, int32_t command, int32_t target)
{
    SendToApp(VhCommMessage(command, target, 0, VhwxControlProxy(this, control).GetText(), 0));
}

void VhwxPelto3Dlg::SendProfileFormat(int choice, int32_t command, int32_t target)
{
    // Item 1 is sent as 4 and any other as 0; SelectProfileFormat turns the codes back into items.
    const int32_t format = VhwxControlProxy(this, choice).GetValue() == 1 ? 4 : 0;
    SendToApp(VhCommMessage(command, target, format));
}

void VhwxPelto3Dlg::SendProfileSize(int choice, int32_t command, int32_t target)
{
    // Items 1, 3 and 4 become -1, -2 and -3. Item 2 and whatever else the choice reports stay at
    // 0, which SelectProfileSize shows as item 2. The two mappings have to be changed together.
    int32_t size = 0;
    switch (VhwxControlProxy(this, choice).GetValue())
    {
    case 1:
        size = -1;
        break;
    case 3:
        size = -2;
        break;
    case 4:
        size = -3;
        break;
    default:
        break;
    }
    SendToApp(VhCommMessage(command, target, size));
}

void VhwxPelto3Dlg::SendEmbedProfiles(int checkBox, int32_t target)
{
    const int32_t flags = VhwxControlProxy(this, checkBox).GetBool() ? 3 : 0;
    SendToApp(VhCommMessage(kProfilerOption, target, 3, VhString(), flags));
}

void VhwxPelto3Dlg::FollowPair(int changed, int slider, int spin, int32_t command, int32_t target)
{
    const int32_t value = VhwxControlProxy(this, changed).GetValue();
    SendToApp(VhCommMessage(command, target, value));
    // Any id other than the slider's is taken for the number field, and the slider then follows
    // it.
    VhwxControlProxy(this, changed == slider ? spin : slider).ChangeValue(value);
}

VhString VhwxPelto3Dlg::AutoKPointText(int mode, int blackInkLimit, int maxBlack)
{
    // Out of range inputs are pulled in first: a limit of 0 counts as 100, one of 450 as 400.
    const int k = std::clamp(maxBlack, 0, 100);
    const int t = std::clamp(blackInkLimit, 100, 400);
    // The ink left beside black is split in three, with C and M rounded up and Y taking the rest,
    // so that the four numbers add up to the limit. Limit 300 and black 95 leave 205: C and M get
    // 69, Y gets 67, and the text is "69 69 67 95 Auto".
    const int c = (t - k + 2) / 3;
    return VhString::Format("%d %d %d %d", c, c, t - 2 * c - k, k) +
           (mode == 0 ? " Auto" : " BalanceCMY");
}

VhString VhwxPelto3Dlg::GcrAmountText(int amount)
{
    // An amount of 0 to 100 becomes a number from -2 to -1; 50 is sent as -1.5. GcrAmountFromText
    // undoes this.
    return VhString::Format("%f", amount * 0.01 - 2.0);
}

int VhwxPelto3Dlg::GcrAmountFromText(const VhString& text)
{
    struct Strength
    {
        const char* word;
        double strength;
    };
    static const Strength kWords[] = {{"GCR", 2.0},    {"GCRSmooth", 2.0},
                                      {"GCR2", 1.5},   {"GCR2Smooth", 1.5},
                                      {"GCRMax", 1.0}, {"GCRMaxSmooth", 1.0}};
    // A negative strength means no word has matched, as the strengths in the table are positive.
    // The whole text has to equal a word, in either case of letters: "gcr2" gives 1.5 and so an
    // amount of 50.
    double strength = -1.0;
    for (const Strength& word : kWords)
        if (text.CompareNoCase(word.word) == 0) strength = word.strength;
    if (strength < 0.0)
    {
        // The sign is dropped because GcrAmountText writes negative numbers. "-1.25" gives 1.25
        // and an amount of 75, while a strength outside 1 to 2 falls back to 2, which is amount 0.
        strength = std::fabs(text.ToDouble());
        // "nan" and "inf" read as numbers too; they are as far outside as any.
        if (!std::isfinite(strength) || strength < 1.0 || strength > 2.0) strength = 2.0;
    }
    // Rounded: truncating gave one more than the amount that was sent for some amounts.
    return 200 - int(std::lround(strength * 100.0));
}

// Splits a black point text into its keyword and four numbers. With the keywords "Auto" and
// "Lock", "70 70 70 90 Auto" gives keyword 0, the four numbers padded for display, and black 90.
// Without a keyword the index stays -1 and the whole text is read for numbers.
VhwxPelto3Dlg::KPointReading
VhwxPelto3Dlg::ReadKPointText(const VhString& text, std::initializer_list<const char*> keywords)
{
    KPointReading reading{-1, VhString(), 0};
    VhString numbers = text;
    int index = 0;
    for (const char* keyword : keywords)
    {
        // The order of the keywords decides, not their place in the text: the first one of the
        // list found anywhere wins.
        const int32_t at = text.Find(keyword);
        if (at >= 0)
        {
            reading.keyword = index;
            if (at > 0) numbers = text.Left(at);
            break;
        }
        ++index;
    }
    // Numbers one after another up to the first that is none.
    double values[4] = {};
    // This copy has to outlive the loop, since the two pointers run through its characters.
    const std::string plain = numbers.CStr();
    const char* next = plain.data();
    const char* end = next + plain.size();
    for (double& value : values)
    {
        // from_chars does not skip leading blanks itself. It takes a point as the decimal sign
        // whatever the locale is.
        while (next < end && std::isspace(static_cast<unsigned char>(*next)))
            ++next;
        double read = 0.0;
        const auto [stop, error] = std::from_chars(next, end, read);
        // Values not reached stay 0, so "50 x 20 30" reads as 50, 0, 0, 0.
        if (error != std::errc() || !std::isfinite(read)) break;
        value = std::clamp(read, 0.0, 100.0);
        next = stop;
    }
    for (const double value : values)
        reading.numbers += VhString::Format("%3.0f ", value);
    reading.black = int(values[3]);
    return reading;
}

// Sets which black point controls can be used in the chosen mode and sends the matching text.
// Modes 0 and 1 compute the point, 2 takes the custom field, and 3 exists for device links only;
// in any other case the text stays empty and nothing is sent.
void VhwxPelto3Dlg::OnBlackPointMode(const BlackPointGroup& group, int32_t target)
{
    const int mode = VhwxControlProxy(this, group.mode).GetValue();
    VhwxControlProxy maxBlack(this, group.maxBlack);
    VhwxControlProxy maxBlackSpin(this, group.maxBlackSpin);
    VhwxControlProxy custom(this, group.custom);
    VhString text;
    if (mode == 0 || mode == 1)
    {
        text = AutoKPointText(mode, VhwxControlProxy(this, group.blackLimit).GetValue(),
                              maxBlack.GetValue());
        maxBlack.Enable(true);
        if (group.deviceLink) maxBlackSpin.Enable(true);
        custom.Enable(false);
    }
    else if (mode == 2)
    {
        text = custom.GetText() + " Lock";
        maxBlack.Enable(false);
        maxBlackSpin.Enable(false);
        custom.Enable(true);
        // A custom point goes with a black limit of 0, as in OnBlackPointValue when the custom
        // field changes.
        SendToApp(VhCommMessage(group.blackLimitCommand, target, 0));
    }
    else if (mode == 3 && group.deviceLink)
    {
        text = "100 100 100 100 Profile";
        maxBlack.Enable(false);
        maxBlackSpin.Enable(false);
        custom.Enable(false);
    }
    if (!text.IsEmpty()) SendToApp(VhCommMessage(group.kPointCommand, target, 0, text, 0));
}

void VhwxPelto3Dlg::OnBlackPointValue(const BlackPointGroup& group, int changed, int32_t target)
{
    const int mode = VhwxControlProxy(this, group.mode).GetValue();
    // The number field is read only when it is the control that changed. In all other cases the
    // slider counts, so a number still being typed in another field has no effect.
    const auto read = [&](int slider, int spin)
    { return VhwxControlProxy(this, changed == spin ? spin : slider).GetValue(); };
    int32_t inkLimit = read(group.inkLimit, group.inkLimitSpin);
    int32_t blackLimit = read(group.blackLimit, group.blackLimitSpin);
    const int32_t maxBlack = read(group.maxBlack, group.maxBlackSpin);

    // The black ink limit never stands above the ink limit; a slider and its field show one
    // value, whichever of them changed (a field's number counts once typed).
    const auto both = [this](int slider, int spin, int32_t value)
    {
        VhwxControlProxy(this, slider).ChangeValue(value);
        VhwxControlProxy(this, spin).ChangeValue(value);
    };
    // The limit just moved keeps its value and the other gives way. Lowering the ink limit to 280
    // under a black limit of 300 pulls the black limit down to 280.
    if (changed == group.inkLimit || changed == group.inkLimitSpin)
    {
        both(group.inkLimit, group.inkLimitSpin, inkLimit);
        if (blackLimit > inkLimit)
        {
            blackLimit = inkLimit;
            both(group.blackLimit, group.blackLimitSpin, blackLimit);
        }
    }
    if (changed == group.blackLimit || changed == group.blackLimitSpin)
    {
        both(group.blackLimit, group.blackLimitSpin, blackLimit);
        // The other direction: a black limit raised to 320 over an ink limit of 300 lifts the ink
        // limit to 320.
        if (blackLimit > inkLimit)
        {
            inkLimit = blackLimit;
            both(group.inkLimit, group.inkLimitSpin, inkLimit);
        }
    }
    if (changed == group.maxBlack || changed == group.maxBlackSpin)
        both(group.maxBlack, group.maxBlackSpin, maxBlack);

    VhString text;
    if (mode == 0 || mode == 1)
        text = AutoKPointText(mode, blackLimit, maxBlack);
    else
    {
        text = VhwxControlProxy(this, group.custom).GetText();
        int c = 0, m = 0, y = 0;
        // A new maximum replaces only the fourth number of the custom text: "60 50 50 90" with 95
        // becomes "60 50 50 95". A text that does not begin with three whole numbers is sent as it
        // is.
        if ((changed == group.maxBlack || changed == group.maxBlackSpin) &&
            std::sscanf(text.CStr(), "%d %d %d", &c, &m, &y) == 3)
            text = VhString::Format("%d %d %d %d", c, m, y, int(maxBlack));
        if (changed == group.custom) blackLimit = 0;
        text += " Lock";
    }
    // All three messages go out whichever control changed, because one change can move both limits
    // and the black point with them.
    SendToApp(VhCommMessage(group.kPointCommand, target, 0, text, 0));
    SendToApp(VhCommMessage(group.inkLimitCommand, target, 0, VhString::Format("%d", inkLimit), 0));
    SendToApp(
        VhCommMessage(group.blackLimitCommand, target, 0, VhString::Format("%d", blackLimit), 0));
}

bool VhwxPelto3Dlg::OnViewOption(int checkBox)
{
    const auto row = std::find_if(std::begin(kViewOptionRows), std::end(kViewOptionRows),
                                  [&](const ViewOptionRow& r) { return r.checkBox == checkBox; });
    // The result tells the caller whether the id belongs to a view option, not whether a grid was
    // changed; a known box without its grid still gives true.
    if (row == std::end(kViewOptionRows)) return false;
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(FindWindow(row->grid));
    if (!grid) return true;
    const bool checked = VhwxControlProxy(this, checkBox).GetBool();
    if (row->fitWidth)
        grid->SetDisplayMode(checked ? 1 : 0);
    else
        grid->SetShowCmp(checked);
    VhwxPrefs().SetBool(row->preference, checked);
    grid->Refresh();
    return true;
}

void VhwxPelto3Dlg::ApplyViewOptions()
{
    VhwxPrefs prefs;
    for (const ViewOptionRow& row : kViewOptionRows)
    {
        VhwxControlProxy box(this, row.checkBox);
        // The box may not exist in this window; its preference is then left untouched.
        if (!row.restored || !box.GetControl()) continue;
        box.SetBool(prefs.GetBool(row.preference, false));
        // Called directly to bring the grid in line with the box. It also writes the value just
        // read back to the preferences.
        OnViewOption(row.checkBox);
    }
}

void VhwxPelto3Dlg::SelectProfileSize(int choice, int32_t value)
{
    const int item = value == 0 || value == 2 ? 2
                     : value == -1            ? 1
                     : value == -2            ? 3
                     : value == -3            ? 4
                                              : -1;
    // An unknown size leaves the choice as it was.
    if (item >= 0) VhwxControlProxy(this, choice).SetValue(item);
}

void VhwxPelto3Dlg::SelectProfileFormat(int choice, int32_t value)
{
    if (value == 0 || value == 2) VhwxControlProxy(this, choice).SetValue(0);
    if (value == 4) VhwxControlProxy(this, choice).SetValue(1);
}

void VhwxPelto3Dlg::SetProfileItem(int list, int32_t index, const VhString& text)
{
    VhwxControlProxy control(this, list);
    // A larger index would fill the list with blanks up to it.
    if (index > control.GetCount())
    {
        VhDebugPrintf(3, "Profile item %d is beyond the list of %d\n", int(index),
                      int(control.GetCount()));
        return;
    }
    control.SetItem(index, text);
    if (text.IsEmpty()) m_ShownChoice[list] = control.GetValue();
}

bool VhwxPelto3Dlg::UpdateComparisonGrid(int gridId, int fitBox, int referenceBox, GridData data,
                                         const VhCommMessage& message)
{
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(FindWindow(gridId));
    if (!grid) return false;
    // Holds back repainting until Thaw, so that mode and colours appear together. The two calls
    // have to stay paired, so no return may come between them.
    grid->Freeze();
    // Read from the box at each message, which keeps the grid right even where the box is not
    // restored at the start.
    grid->SetDisplayMode(VhwxControlProxy(this, fitBox).GetBool() ? 1 : 0);
    switch (data)
    {
    case kGridReference:
        // The message and the box both have to ask for the reference colours. A referenceBox of 0
        // means the page has no such box, and the message alone decides.
        grid->SetShowCmp(message.GetValue1() != 0 &&
                         (referenceBox == 0 || VhwxControlProxy(this, referenceBox).GetBool()));
        grid->SetCmpColors(message.GetText());
        break;
    case kGridColours:
        grid->SetColors(message.GetText(), message.GetValue1());
        break;
    case kGridMarks:
        grid->SetMarks(message.GetText());
        break;
    }
    grid->Thaw();
    return true;
}
