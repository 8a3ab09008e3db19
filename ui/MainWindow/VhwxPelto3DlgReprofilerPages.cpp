/*
 * Drives a model in another endpoint through messages, with the controls as the shared state
 * between the two directions. Control events reach OnReprofilerCommand, which switches pages or
 * sends a request through SendToReprofiler; answers come back to HandleReprofilerMessage, which
 * fills the grid, the lists and the text fields. Next can be pressed only while there is something
 * to fit, so both directions set its state. On page 15 it calls SaveReprofiled, which reads the
 * settings from the controls at that moment and sends them as one text.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhFileKind.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhwxBook.h"
#include "VhwxControlProxy.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>

#include <cstdint>
#include <memory>

// Pages 13 to 15: a printer profile re-optimised to new measurements. The measurement data and the
// profile to fit (page 13), the fitting settings (page 14) and the save page (page 15). The
// re-profiler model's messages set the controls; the controls' events become messages to it.

namespace
{
// The grid and its two boxes also stand by number in the table that OnViewOption searches, so a
// change to these three ids has to be made there too.
const int kReprofilerGrid = 10546;
const int kReprofilerFitBox = 10544;
const int kReprofilerReferenceBox = 10545;
const int kReprofilerCount = 10540;
const int kReprofilerSource = 10543;
const int kReprofilerProfiles = 10548;
const int kReprofilerOption = 10568;
const int kReprofilerTac = 10570;
const int kReprofilerMaxK = 10572;
const int kReprofilerName = 10575;
const int kReprofilerFitText = 10551;
const int kReprofilerLink = 10581;

// The option choice's items.
enum ReprofilerOption
{
    // The values are compared with the choice's GetValue(), so their order has to be the order of
    // its items.
    kReprofilerAuto,
    kReprofilerManual,
    kReprofilerDigitalPrint
};
// What "DigitalPrint" sets without asking the model.
const int32_t kReprofilerDigitalTac = 300;
const int32_t kReprofilerDigitalMaxK = 100;

// The text fields that message 3012 fills, by its value1, and the suffix each shows.
struct ReprofilerInfoField
{
    // Compared with the message's value1; it is not a position in the table.
    int32_t which;
    int id;
    const char* suffix;
};

// Values 0 and 1 are absent because ShowReprofilerInfo puts both into the one count field. A text
// "Paper" with value 2 shows as "Paper:" in field 10538.
const ReprofilerInfoField kReprofilerInfoFields[] = {
    {2, 10538, ":"}, {3, 10541, ":"}, {4, 10539, ""}, {5, 10542, ""},
};

const char* ReprofilerBool(bool value)
{
    return value ? "true" : "false";
}
} // namespace

void VhwxPelto3Dlg::HandleReprofilerMessage(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    const int32_t value1 = message.GetValue1();
    const VhString& text = message.GetText();
    switch (message.GetCommand())
    {
    case VhColorSetInfo:
        ShowReprofilerInfo(message);
        break;
    case VhReprofilerData:
        // The grid takes the new colours first, because HasEntries below has to judge the new
        // strip and not the one before it.
        UpdateComparisonGrid(kReprofilerGrid, kReprofilerFitBox, kReprofilerReferenceBox,
                             kGridColours, message);
        // A strip the model refused or reset leaves nothing to fit or to save.
        if (!HasEntries(kReprofilerGrid))
        {
            control(kReprofilerFitText).SetLocalizedText(VhString(), VhString());
            control(kReprofilerSource).SetLocalizedText(VhString(), VhString());
            control(kNextButton).Enable(false);
        }
        break;
    case VhReprofilerRefData:
        UpdateComparisonGrid(kReprofilerGrid, kReprofilerFitBox, kReprofilerReferenceBox,
                             kGridReference, message);
        break;
    case VhReprofilerDataLoaded:
    {
        // Tokens A, B and C are shown as "A (B / C)".
        const auto token = [&](int index) { return text.GetToken(index, true).Unquoted(); };
        control(kReprofilerSource)
            .SetLocalizedText(token(0) + " (" + token(1) + " / " + token(2) + ")", VhString());
        // Sent without a name, unlike the two places that pass the field's text. A message of the
        // same command coming back fills the name field.
        SendToReprofiler(VhReprofilerIccName);
        control(kNextButton).Enable(true);
        break;
    }
    case VhReprofilerProfList:
        // An empty text starts the list anew.
        if (text.IsEmpty()) control(kReprofilerProfiles).Clear();
        // SetProfileItem drops an index beyond the end of the list, so after a clear the items
        // have to arrive from 0 upwards without gaps.
        SetProfileItem(kReprofilerProfiles, value1, text);
        break;
    case VhReprofilerIccName:
        // The name field's own event sends this command to the model, so an event raised by this
        // change would send the name straight back. Only the file name is shown, without its
        // folder.
        control(kReprofilerName).ChangeLocalizedText(VhFileSpec(text).GetFileName(), VhString());
        break;
    case VhReprofilerFit:
    case VhReprofilerBestFit:
    {
        // The list shows the profile whose figure this is, the one a save starts from.
        VhwxControlProxy profiles = control(kReprofilerProfiles);
        // An index outside the list leaves the choice as it stands, while the figure is shown all
        // the same: 87 becomes "87%".
        const int32_t selected = message.GetValue2();
        if (selected >= 0 && selected < profiles.GetCount()) profiles.SetValue(selected);
        control(kReprofilerFitText).SetLocalizedText(VhString::Format("%d%%", int(value1)),
                                                     VhString());
        control(kReprofilerFitText).Layout(0);
        // A figure can arrive when the grid has been emptied; Next then stays disabled.
        control(kNextButton).Enable(HasEntries(kReprofilerGrid));
        break;
    }
    case VhReprofilerTac:
        // A black point set by hand keeps the user's limits.
        if (control(kReprofilerOption).GetValue() != kReprofilerAuto) break;
        // A text "320 95" puts 320 into the first field and 95 into the second. The option is
        // tested when the answer arrives, not when it was asked for, so a user who has changed it
        // meanwhile keeps the present numbers; DigitalPrint keeps its 300 and 100 in the same way.
        control(kReprofilerTac).SetValue(text.GetToken(0).ToLong());
        control(kReprofilerMaxK).SetValue(text.GetToken(1).ToLong());
        break;
    case VhReprofilerMeas:
        control(kReprofilerSource).SetLocalizedText(VhFileSpec(text).GetFileName(), VhString());
        break;
    case VhReprofilerPreset:
        if (message.GetValue2() != 0) break;
        // Both choices get the same item at the same index, and their events share one case in
        // OnReprofilerCommand.
        SetProfileItem(10535, value1, text);
        SetProfileItem(10554, value1, text);
        break;
    default:
        break;
    }
}

void VhwxPelto3Dlg::ShowReprofilerInfo(const VhCommMessage& message)
{
    const VhString& text = message.GetText();
    const int32_t which = message.GetValue1();
    VhwxControlProxy count(this, kReprofilerCount);
    // The count has to come before the total: value 0 with "24" and then value 1 with "96" give
    // "24 / 96". A total is appended to whatever the field shows, so each new total needs a fresh
    // count first.
    if (which == 0) count.SetLocalizedText(text, VhString());
    // The total joins a count already shown; alone it means nothing.
    if (which == 1 && !count.GetText().IsEmpty())
        count.SetLocalizedText(count.GetText() + " / " + text, VhString());
    for (const ReprofilerInfoField& field : kReprofilerInfoFields)
        if (field.which == which)
            VhwxControlProxy(this, field.id).SetLocalizedText(text + field.suffix, VhString());
    // Messages can arrive before the book has its pages. Pages count from 0, so page 13 exists
    // only when there are at least 14.
    if (text.IsEmpty() || !m_PageBook || m_PageBook->GetPageCount() <= 13) return;
    m_PageBook->GetPage(13)->Layout();
}

void VhwxPelto3Dlg::OnReprofilerCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The fit and reference boxes are dealt with here. The call returns true for them even when
    // their grid is not found, so they never reach the switch.
    if (OnViewOption(id)) return;
    const auto control = [this](int at) { return VhwxControlProxy(this, at); };
    switch (id)
    {
    case kNextButton:
    {
        const int page = GetCurrentPage();
        // Page 14 is a side step opened by button 10536; Next leads to the save page from either
        // page.
        if (page == 13 || page == 14)
            ShowPage(15);
        else if (page == 15)
            SaveReprofiled();
        break;
    }
    case 10532:
        LoadReprofilerMeasurement();
        break;
    case 10533:
        SendToReprofiler(VhReprofilerMeas);
        break;
    case 10535:
    case 10554:
    {
        // With Auto the limits come later, in the model's VhReprofilerTac answer. DigitalPrint
        // fills them at once, and Manual leaves the user's numbers alone.
        const int32_t option = control(kReprofilerOption).GetValue();
        if (option == kReprofilerAuto) SendToReprofiler(VhReprofilerTac);
        if (option == kReprofilerDigitalPrint)
        {
            control(kReprofilerTac).SetValue(kReprofilerDigitalTac);
            control(kReprofilerMaxK).SetValue(kReprofilerDigitalMaxK);
        }
        break;
    }
    case 10536:
        ShowPage(14);
        control(kNextButton).Enable(true);
        break;
    case kReprofilerProfiles:
        // The answer returns under the same command. It shares its handling with
        // VhReprofilerBestFit, where value2 tells which profile the list should show.
        SendToReprofiler(VhReprofilerFit, control(id).GetValue(), control(id).GetItemText(-1));
        break;
    case 10549:
        SendToReprofiler(VhReprofilerBestFit);
        break;
    case kReprofilerName:
        SendToReprofiler(VhReprofilerIccName, 0, control(id).GetText());
        break;
    default:
        break;
    }
}

void VhwxPelto3Dlg::SaveReprofiled()
{
    const auto control = [this](int at) { return VhwxControlProxy(this, at); };
    VhString name = control(kReprofilerName).GetText();
    // An emptied field still gives the save a name. The replacement goes to the model only; the
    // field is not written here.
    if (name.IsEmpty()) name = VhTranslateText("Untitled.icc", "Untitled.icc");
    // The settings below hold no name, so it has to be sent before the save request.
    SendToReprofiler(VhReprofilerIccName, 0, name);

    const int32_t option = control(kReprofilerOption).GetValue();
    VhDataBase settings;
    settings.SetString("Mode", "Printer");
    // Format and size go out as the plain values of their choices, not as the codes that
    // SendProfileFormat and SendProfileSize translate them to.
    settings.SetString("ProfileFormat", VhString::Format("%d", int(control(10577).GetValue())));
    settings.SetString("ProfileSize", VhString::Format("%d", int(control(10579).GetValue())));
    // Anything but the two named items counts as Auto, a choice without a selection included. Both
    // limits below are sent whatever the option is.
    settings.SetString("Option", option == kReprofilerManual        ? "Manual"
                                 : option == kReprofilerDigitalPrint ? "DigitalPrint"
                                                                     : "Auto");
    settings.SetString("TAC", VhString::Format("%d", int(control(kReprofilerTac).GetValue())));
    settings.SetString("MaxK", VhString::Format("%d", int(control(kReprofilerMaxK).GetValue())));
    settings.SetString("BrightenerCorrection", ReprofilerBool(control(10562).GetBool()));
    settings.SetString("MeasCorrection", ReprofilerBool(control(10563).GetBool()));
    settings.SetString("CreateDeviceLink", ReprofilerBool(control(kReprofilerLink).GetBool()));
    SendToReprofiler(VhReprofilerSave, 1, settings.ToText());
}

void VhwxPelto3Dlg::LoadReprofilerMeasurement()
{
    // The kinds the strip is read from: text measurement files and CSV.
    const VhString text = VhFileSpec::GetPatternsOfKind(VhFileKindText);
    const VhString csv = VhFileSpec::GetPatternsOfKind(VhFileKindCSV);
    // wxWidgets reads the filters as pairs of description and patterns split by bars. With "*.txt"
    // and "*.csv" the first pair accepts "*.txt;*.csv", and the other two accept one kind each.
    const VhString filters = "Measurement files (" + text + ";" + csv + ")|" + text + ";" + csv +
                             "|Text files (" + text + ")|" + text + "|CSV files (" + csv + ")|" +
                             csv;
    const VhString description = VhTranslateText("FileSelect", "Select a file") + "\t\t" +
                                 VhTranslateText("MeasWcCap", filters);
    // The dialog belongs to this method and is destroyed when it returns, so the path is taken out
    // before that.
    const std::unique_ptr<wxFileDialog> dialog(VhCreateFileDialog(this, description, wxFD_OPEN));
    const VhString path = ChosenPath(*dialog);
    if (!path.IsEmpty()) SendToReprofiler(VhOpen, 0, VhFileSpec(path).GetPath());
}

void VhwxPelto3Dlg::SendToReprofiler(int32_t command, int32_t value1, const VhString& text)
{
    // Sent to every endpoint, a request would reach models of other families as well.
    const int32_t model = m_ModelHandles[kReprofilerGroup];
    // A handle of 0 means there is no model to address. The request is dropped without a sign to
    // the caller, so no answer may be counted on.
    if (model == 0) return;
    SendToApp(VhCommMessage(command, model, value1, text, 0));
}
