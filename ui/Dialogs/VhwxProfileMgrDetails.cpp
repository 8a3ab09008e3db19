/*
 * Carries the details of the chosen profile between the model and the page, in both directions.
 * HandleDetailMessage puts the text or value of a model message into a control, and
 * RunDetailCommand reads a control and sends its state back as a command. Both go by the control
 * numbers in the tables at the top. The two colourant tables share one set of code and are told
 * apart by the tag that travels as the second value of a message. Candidate files and the
 * availability of menu commands are kept in the object until a menu is built from them.
 */
#include "VhwxProfileMgrObj.h"

#include "VhCommandNames.h"
#include "VhLanguage.h"
#include "Vhwx3DColorPane.h"
#include "VhwxApp.h"
#include "VhwxColorPane.h"
#include "VhwxControlProxy.h"
#include "VhwxGamutOutline.h"
#include "VhwxGraphPane.h"
#include "VhwxPopupMenu.h"
#include "VhwxProfileCompareDlg.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/utils.h>

#include <memory>

namespace
{
// The tags are four ASCII letters packed into 32 bits, the first in the highest byte: 63 6C 72 74
// spells clrt and 63 6C 6F 74 spells clot.
const uint32_t kClrtTag = 0x636C7274;
const uint32_t kClotTag = 0x636C6F74;
// A control is addressed as the id of row 0 plus the row, so row indices from messages are checked
// against this limit before the sum is made.
const int kMaxColorantRows = 8;
const int32_t kSceneCommand = 4445;
const int32_t kGamutScene = 11144;
const int kRenderingChoice = 10069;
// Entry 5 of the rendering choice stands for rendering 10 of the model; the other entries are
// passed on as their own number. Both directions must convert.
const int kBlackPointEntry = 5;
const int32_t kBlackPointRendering = 10;
const char* const kDefaultSample = "50 0 0 (Lab)";

// The controls of one colourant table, by row: name field, row label, value field, swatch; and
// the two column headings.
struct ColorantTableControls
{
    uint32_t tag;
    // Ids of row 0; the other rows follow without a gap, so the clrt values run from 2051 to 2058.
    int name, label, value, swatch;
    int nameHeading, valueHeading;
    int create, load;
};
const ColorantTableControls kColorantTables[] = {
    {kClrtTag, 2001, 2051, 2101, 10123, 10121, 10122, 10131, 10132},
    {kClotTag, 2201, 2251, 2301, 10135, 10133, 10134, 10143, 10144},
};

// Falls back to the clrt table for every tag but clot, also for 0. EnableCommand relies on this,
// as it looks up a table even for commands that have nothing to do with colourants.
const ColorantTableControls& ColorantTableOf(uint32_t tag)
{
    return tag == kClotTag ? kColorantTables[1] : kColorantTables[0];
}

// Header codes of the model: the row of the header list and its fixed label.
struct ProfileHeaderRow
{
    int32_t code;
    int row;
    const char* label;
};
// The order in the list is not that of the codes: code 3 goes to row 5 and code 2 to row 14. Codes
// 18 to 20 are absent because ShowHeaderField gives them controls of their own.
const ProfileHeaderRow kProfileHeaderRows[] = {
    {1, 0, "Size"},
    {4, 1, "Device Class"},
    {5, 2, "Color Space"},
    {6, 3, "PCS"},
    {7, 4, "Creation Date"},
    {3, 5, "Version"},
    {14, 6, "Rendering Intent"},
    {16, 7, "Creator"},
    {9, 8, "Platform"},
    {10, 9, "Flags"},
    {11, 10, "Manufacturer"},
    {12, 11, "Model"},
    {13, 12, "Attributes"},
    {15, 13, "Illuminant"},
    {2, 14, "CMM"},
    {17, 15, "ID"},
};

// Messages that put their text into one field of the workflow page.
struct ProfileTextField
{
    int32_t command;
    int field;
};
// Read in both directions: HandleDetailMessage looks for the command and RunDetailCommand for the
// field.
const ProfileTextField kProfileTextFields[] = {
    {VhProfileMgrSrcProfile, 10050},
    {VhProfileMgrDstProfile, 10053},
    {VhProfileMgrOutputConditionIdentifier, 10056},
    {VhProfileMgrOutputCondition, 10058},
    {VhProfileMgrRegistry, 10062},
    {VhProfileMgrPDFXInfo, 10060},
};

// Which controls an available command enables.
struct ProfileCommandControls
{
    int32_t command;
    int first, second;
};
// A second id of 0 means that the command has only one control. The commands whose button depends
// on the colourant tag are handled in EnableCommand instead.
const ProfileCommandControls kProfileCommandControls[] = {
    {VhSave, 10042, 0},
    {VhProfileMgrSrcProfile, 10050, 10051},
    {VhProfileMgrDstProfile, 10053, 10054},
    {VhProfileMgrOutputConditionIdentifier, 10056, 0},
    {VhProfileMgrOutputCondition, 10058, 0},
    {VhProfileMgrRegistry, 10062, 0},
    {VhProfileMgrPDFXInfo, 10060, 0},
    {VhProfileMgrImportPDFX, 10063, 0},
    {VhProfileMgrReferenceProfile, 10039, 0},
    {VhGamutViewCompareProfiles, 10048, 0},
};

const char* const kIccWildcard = "ICC Profiles (*.icc)|*.icc";
const char* const kPdfxWildcard =
    "ICC Profiles and PDF Files|*.icc;*.pdf|ICC Profiles (*.icc)|*.icc|PDF Files (*.pdf)|*.pdf";
const char* const kColorantWildcard = "ICC Profiles and TIFF Files|*.icc;*.tif;*.tiff|ICC Profiles "
                                      "(*.icc)|*.icc|TIFF Files (*.tif)|*.tif;*.tiff";
const char* const kSampleChooser =
    "Select File\t\tTIFF Files (*.tif)|*.tif|JPEG Files (*.jpg)|*.jpg|Measurement Files "
    "(*.txt)|*.txt|Other Files (*.*)|*.*";

// The item protocol of the choices the model fills: -1 with no text empties, an index with a
// text sets that entry to the text's translation, an index alone selects.
void ApplyProfileMgrItem(wxWindow* page, int id, const VhCommMessage& message)
{
    const VhString text = message.GetText();
    VhwxControlProxy(page, id).SetItem(message.GetValue1(), text, text);
}

// A text field shows the model's text without raising a change event, which would go back to
// the model as an edit.
void ShowProfileMgrText(wxWindow* page, int id, const VhString& text)
{
    VhwxControlProxy(page, id).ChangeLocalizedText(text, VhString());
}
} // namespace

// Looks through the text fields first, then the switch, and last the range of candidate commands.
// The result is false only for a command unknown here; a known command still counts as handled
// when its control is missing or its row is out of range. The page must be bound, which
// HandleMessage checks before calling.
bool VhwxProfileMgrObj::HandleDetailMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString text = message.GetText();
    for (const ProfileTextField& field : kProfileTextFields)
        if (field.command == command)
        {
            ShowProfileMgrText(m_Page, field.field, text);
            return true;
        }
    switch (command)
    {
    case VhSupportsCommand:
        // The first value names the command in question, the second is the colourant tag. Only the
        // text "1" means available; anything else, also an empty text, disables.
        EnableCommand(value1, uint32_t(value2), text == "1");
        break;
    case VhColorSetData:
        if (auto* view = dynamic_cast<Vhwx3DColorPane*>(m_Page->FindWindow(10065)))
            view->SetPoints(text);
        break;
    case VhGraphCmd:
        if (VhwxGraphPane* curves = FindGraphPane(10010)) curves->AddCommand(text);
        break;
    case VhProfileMgrProfileInfo:
        ShowHeaderField(value1, text);
        break;
    case VhProfileMgrColorantCount:
        ShowColorantCount(value1, value2);
        break;
    case VhProfileMgrColorantName:
    case VhProfileMgrColorantValue:
        // Row 8 and beyond would address an id outside the table's run of controls, so such a
        // message is dropped.
        if (value1 >= 0 && value1 < kMaxColorantRows)
        {
            const ColorantTableControls& table = ColorantTableOf(uint32_t(value2));
            const int first = command == VhProfileMgrColorantName ? table.name : table.value;
            ShowProfileMgrText(m_Page, first + value1, text);
        }
        break;
    case VhProfileMgrColorantRGB:
        ShowColorantColour(value1, value2, text);
        break;
    case VhProfileMgrCurve:
        ApplyProfileMgrItem(m_Page, 10009, message);
        break;
    case VhProfileMgrReferenceProfile:
        VhwxControlProxy(m_Page, 10047).SetText(text);
        VhwxControlProxy(m_Page, 10046).SetValue(value1 != 0 ? 1 : 0);
        break;
    case VhGamutViewLightness:
        // A negative lightness stands for the ticked box 10079. The slider is then disabled but
        // keeps its last value, which RunDetailCommand sends when the box is cleared again.
        VhwxControlProxy(m_Page, 10078).Enable(value1 >= 0);
        if (value1 >= 0) VhwxControlProxy(m_Page, 10078).SetValue(value1);
        VhwxControlProxy(m_Page, 10079).SetValue(value1 < 0 ? 1 : 0);
        break;
    case VhGamutViewProfileData:
        DrawGamutData(value1, text);
        break;
    case VhGamutViewProfileSetRendering:
        // The reverse of the conversion in RunDetailCommand: rendering 10 selects entry 5,
        // rendering 1 selects entry 1.
        VhwxControlProxy(m_Page, kRenderingChoice)
            .SetValue(value2 == kBlackPointRendering ? kBlackPointEntry : value2);
        break;
    case VhGamutViewCompareProfiles:
        // Only a message with text brings figures to show; an empty one opens no dialog.
        if (!text.IsEmpty()) ShowComparison(text);
        break;
    case VhGamutViewData:
        VhwxControlProxy(m_Page, 10072).SetValue(value1);
        ShowProfileMgrText(m_Page, 10073, text);
        break;
    case kGamutScene:
        // The scene is packed into a new message with the command the view expects and the view's
        // own handle as target. GetHandle is qualified because wxWindow has a method of that name
        // too, which returns the native window.
        if (auto* view = dynamic_cast<Vhwx3DColorPane*>(m_Page->FindWindow(10065)))
            view->HandleMessage(
                VhCommMessage(kSceneCommand, view->VhCommObject::GetHandle(), 0, text));
        break;
    default:
        // Five commands in a row each fill one list, so 5331 goes to list 2. The order of
        // CandidateList therefore has to follow the command numbers. The value -1 empties the
        // list; with any other value the text is appended, so entries must arrive in order.
        if (command >= 5329 && command <= 5333)
        {
            std::vector<VhString>& candidates = m_Candidates[command - 5329];
            if (value1 == -1)
                candidates.clear();
            else
                candidates.push_back(text);
            break;
        }
        return false;
    }
    return true;
}

// Three codes have controls of their own and work without the header list; the others are looked
// up in kProfileHeaderRows, and a code not found there changes nothing.
void VhwxProfileMgrObj::ShowHeaderField(int32_t code, const VhString& text)
{
    switch (code)
    {
    case 18:
        ShowProfileMgrText(m_Page, 10004, text);
        return;
    case 19:
        ShowProfileMgrText(m_Page, 10006, text);
        return;
    case 20:
        // Kept besides being shown, since UpdateLayout sets the field again and SaveCopy takes its
        // suggested file name from it.
        m_ProfilePath = text;
        VhwxControlProxy(m_Page, 10045).SetText(text, 2);
        return;
    default:
        break;
    }
    if (!m_HeaderList) return;
    for (const ProfileHeaderRow& row : kProfileHeaderRows)
    {
        if (row.code != code) continue;
        // Fields may arrive in any order, so empty rows are added up to the one needed: code 3 in
        // an empty list adds rows 0 to 5 and then fills row 5.
        while (m_HeaderList->GetItemCount() <= row.row)
            m_HeaderList->InsertItem(m_HeaderList->GetItemCount(), wxString());
        m_HeaderList->SetItem(row.row, 0, row.label);
        m_HeaderList->SetItem(row.row, 1, VhToWxString(text));
        return;
    }
}

// Shows the first rows of a table and hides the rest: a count of 3 leaves rows 0 to 2 visible in
// all four columns. A count of 0 hides the headings as well, and one above 8 shows the eight rows
// there are.
void VhwxProfileMgrObj::ShowColorantCount(int32_t count, int32_t tag)
{
    const ColorantTableControls& table = ColorantTableOf(uint32_t(tag));
    for (int row = 0; row < kMaxColorantRows; ++row)
        for (const int first : {table.name, table.label, table.value, table.swatch})
            VhwxControlProxy(m_Page, first + row).Show(row < count);
    for (const int heading : {table.nameHeading, table.valueHeading})
        VhwxControlProxy(m_Page, heading).Show(count > 0);
    VhwxControlProxy(m_Page, table.name).Layout(0);
    // The tab scrolls over the rows now shown.
    if (wxWindow* row = m_Page ? m_Page->FindWindow(table.name) : nullptr)
        if (auto* tab = dynamic_cast<wxScrolledWindow*>(row->GetParent()))
        {
            tab->FitInside();
            tab->Layout();
        }
}

// An empty text turns the swatch white, so that the colour of an earlier profile does not stay
// behind.
void VhwxProfileMgrObj::ShowColorantColour(int32_t row, int32_t tag, const VhString& text)
{
    if (row < 0 || row >= kMaxColorantRows) return;
    auto* swatch = dynamic_cast<VhwxColorPane*>(
        m_Page->FindWindow(ColorantTableOf(uint32_t(tag)).swatch + row));
    if (!swatch) return;
    if (text.IsEmpty())
        swatch->SetFillColour(*wxWHITE);
    else
        swatch->SetFillColourFromText(text);
}

// Availability goes to three places: the controls listed for the command, the create or load
// button of the table the tag names, and m_Available, which ShowContextMenu reads when it builds
// its menu. A command can be in more than one: the reference command drives button 10039 and a
// menu entry.
void VhwxProfileMgrObj::EnableCommand(int32_t command, int32_t tag, bool available)
{
    for (const ProfileCommandControls& controls : kProfileCommandControls)
        if (controls.command == command)
        {
            for (const int id : {controls.first, controls.second})
                if (id != 0) VhwxControlProxy(m_Page, id).Enable(available);
        }
    const ColorantTableControls& table = ColorantTableOf(uint32_t(tag));
    switch (command)
    {
    case VhProfileMgrCreateColorantTable:
        VhwxControlProxy(m_Page, table.create).Enable(available);
        break;
    case VhProfileMgrLoadColorantTable:
        VhwxControlProxy(m_Page, table.load).Enable(available);
        break;
    case kInspectorWindows:
        m_Available[kICCViewer] = available;
        break;
    case VhProfileMgrProfileReport:
        m_Available[kProfileReport] = available;
        break;
    case VhProfileMgrCalcPreviewProfile:
        m_Available[kPreviewProfile] = available;
        break;
    case VhProfileMgrReferenceProfile:
        m_Available[kReference] = available;
        break;
    case VhConvertToGrayProfile:
        m_Available[kGrayProfile] = available;
        break;
    case kSmoothProfile:
        m_Available[kSmoothing] = available;
        break;
    default:
        break;
    }
}

// The first value says what the message does: -1 clears the projection and sets its range to -128
// to 128 on both axes, -2 redraws, -3 passes on one drawing command, and 0 or more draws the text
// as a gamut outline. Other negative values are ignored.
void VhwxProfileMgrObj::DrawGamutData(int32_t value1, const VhString& text)
{
    VhwxGraphPane* projection = FindGraphPane(10077);
    if (!projection) return;
    switch (value1)
    {
    case -1:
        projection->Clear();
        projection->SetRange(-128, -128, 128, 128);
        break;
    case -2:
        projection->Redraw();
        break;
    case -3:
        projection->AddCommand(text);
        break;
    default:
        if (value1 >= 0) VhwxDrawGamutOutline(projection, text);
        break;
    }
}

// The dialog is filled before it is centred, because filling also fits it and so changes its size.
// The modal scope is declared after the dialog and therefore ends before the dialog is destroyed.
void VhwxProfileMgrObj::ShowComparison(const VhString& text)
{
    VhwxProfileCompareDlg dialog(m_Page);
    dialog.ShowComparison(text);
    VhCentreOnMonitor(&dialog, 0);
    // The dialog's loop runs inside the model's message: no idle message may reach the engine
    // until it closes.
    const VhwxModalScope modal;
    dialog.ShowModal();
}

// Candidate i gets the id 21000 + i and the entry for another file gets 21000 plus the number of
// candidates, though it stands first in the menu. With three candidates that is 21003, which
// OnCommand turns into m_PopupChoice 3. The caller reads the result from m_PopupChoice.
void VhwxProfileMgrObj::PopUpCandidates(CandidateList list, const char* otherLabel)
{
    const std::vector<VhString>& candidates = m_Candidates[list];
    const int count = int(candidates.size());
    wxMenu menu;
    menu.Append(21000 + count, VhToWxString(VhTranslateText(otherLabel, otherLabel)));
    menu.AppendSeparator();
    for (int i = 0; i < count; ++i)
        menu.Append(21000 + i, VhToWxString(candidates[size_t(i)]));
    // Reset before the menu opens, so that closing it without a pick does not repeat the previous
    // choice.
    m_PopupChoice = -1;
    const int chosen =
        VhChoosePopupMenuEntry(*m_Page, menu, m_Page->ScreenToClient(wxGetMousePosition()));
    if (chosen == wxID_NONE) return;
    // The choice comes back as a return value, so an event is made from it to pass through
    // OnCommand like other picks.
    wxCommandEvent pick(wxEVT_MENU, chosen);
    OnCommand(pick);
}

// With two candidates, choice 0 or 1 sends that index with an empty text, and choice 2 opens the
// file dialog and sends -1 with the path. The index is only meaningful while the model keeps the
// order in which it sent the list. A choice of -1 meets neither condition and sends nothing. A
// field of 0 means that no text field shows the result.
void VhwxProfileMgrObj::ChooseCandidate(CandidateList list, int32_t command, int32_t value2,
                                        int field, const char* otherLabel, const char* title,
                                        const char* wildcard)
{
    PopUpCandidates(list, otherLabel);
    const std::vector<VhString>& candidates = m_Candidates[list];
    const int count = int(candidates.size());
    if (m_PopupChoice == count)
    {
        wxFileDialog dialog(m_Page, title, wxString(), wxString(), wildcard, wxFD_OPEN);
        const VhString path = VhShowFileDialogForPath(dialog);
        // A cancelled dialog gives an empty path; the field and the model then stay as they were.
        if (path.IsEmpty()) return;
        if (field != 0) ShowProfileMgrText(m_Page, field, path);
        Send(command, -1, path, value2);
    }
    else if (m_PopupChoice >= 0 && m_PopupChoice < count)
    {
        if (field != 0) ShowProfileMgrText(m_Page, field, candidates[size_t(m_PopupChoice)]);
        Send(command, m_PopupChoice, VhString(), value2);
    }
}

void VhwxProfileMgrObj::SendSampleData(int32_t value1, const VhString& text)
{
    Send(VhGamutViewData, value1, text, -2);
}

void VhwxProfileMgrObj::ChooseSampleFile()
{
    // A language text may hold a backslash followed by the letter t in place of a tab. The
    // built-in text already has real tabs and passes through unchanged.
    const VhString description =
        VhTranslateText("SelectSampleImage", kSampleChooser).Replace("\\t", "\t");
    std::unique_ptr<wxFileDialog> dialog(VhCreateFileDialog(m_Page, description, wxFD_OPEN));
    const VhString path = VhShowFileDialogForPath(*dialog);
    if (!path.IsEmpty()) Send(VhGamutViewData, 1, path);
}

// Works out table and row from the id: 2203 is 2 above 2201, hence row 2 of the clot names.
// Returns true for every colourant control, even if its content was not worth sending, so that
// OnCommand does not send the bare id to the model.
bool VhwxProfileMgrObj::RunColorantCommand(int id)
{
    for (const ColorantTableControls& table : kColorantTables)
    {
        const int32_t tag = int32_t(table.tag);
        if (id >= table.name && id < table.name + kMaxColorantRows)
        {
            const VhString name = VhwxControlProxy(m_Page, id).GetText();
            // An emptied name field is not sent.
            if (!name.IsEmpty()) Send(VhProfileMgrColorantName, id - table.name, name, tag);
            return true;
        }
        if (id >= table.value && id < table.value + kMaxColorantRows)
        {
            const int row = id - table.value;
            const VhString value = VhwxControlProxy(m_Page, id).GetText();
            // A colour needs three parts separated by spaces, as in "50 0 0". While fewer or more
            // are entered, nothing is sent and the swatch turns white instead of showing a colour
            // that no longer matches the field.
            if (value.CountTokens(false, " ") == 3)
                Send(VhProfileMgrColorantValue, row, value, tag);
            else if (auto* swatch =
                         dynamic_cast<VhwxColorPane*>(m_Page->FindWindow(table.swatch + row)))
                swatch->SetFillColour(*wxWHITE);
            return true;
        }
        if (id == table.create)
        {
            Send(VhProfileMgrCreateColorantTable, 0, VhString(), tag);
            return true;
        }
        if (id == table.load)
        {
            ChooseCandidate(table.tag == kClotTag ? kClotSources : kClrtSources,
                            VhProfileMgrLoadColorantTable, tag, 0, "Other file...", "Select file",
                            kColorantWildcard);
            return true;
        }
    }
    return false;
}

// Tries the colourant controls, then the switch, then the table of text fields. A false result
// makes OnCommand send the id itself as a command.
bool VhwxProfileMgrObj::RunDetailCommand(int id)
{
    if (RunColorantCommand(id)) return true;
    VhwxControlProxy control(m_Page, id);
    switch (id)
    {
    case 10004:
        // 18 is the code under which ShowHeaderField fills this same field.
        Send(VhProfileMgrProfileInfo, 18, control.GetText());
        return true;
    case 10009:
        Send(VhProfileMgrCurve, control.GetValue());
        return true;
    case 10050:
        // -1 marks the text as a path, as ChooseCandidate does for a file from the dialog; 0 or
        // more would be the index of a candidate.
        Send(VhProfileMgrSrcProfile, -1, control.GetText());
        return true;
    case 10053:
        Send(VhProfileMgrDstProfile, -1, control.GetText());
        return true;
    case 10051:
        ChooseCandidate(kSourceProfiles, VhProfileMgrSrcProfile, 0, 10050, "Other profile...",
                        "Select source profile", kIccWildcard);
        return true;
    case 10054:
        ChooseCandidate(kDestinationProfiles, VhProfileMgrDstProfile, 0, 10053, "Other profile...",
                        "Select destination profile", kIccWildcard);
        return true;
    case 10063:
        ChooseCandidate(kPDFXImports, VhProfileMgrImportPDFX, 0, 0, "Other file...", "Select file",
                        kPdfxWildcard);
        return true;
    case 10046:
        // The box sends -1 when ticked and -2 when cleared, both distinct from the row numbers
        // that the list's own reference command sends.
        Send(VhProfileMgrReferenceProfile, control.GetBool() ? -1 : -2);
        return true;
    case 10048:
        Send(VhGamutViewCompareProfiles, -1, VhString(), -1);
        return true;
    case 10066:
    case 10070:
        // Only switches the control 10075 between its entries 0 and 1; the model is not told.
        VhwxControlProxy(m_Page, 10075).SetValue(id == 10066 ? 0 : 1);
        return true;
    case kRenderingChoice:
    {
        const int32_t entry = control.GetValue();
        Send(VhGamutViewProfileSetRendering, -2, VhString(),
             entry == kBlackPointEntry ? kBlackPointRendering : entry);
        return true;
    }
    case 10072:
        // With an empty sample field the default sample goes along, so that there is something to
        // show; otherwise the switch is sent without text.
        SendSampleData(control.GetValue(), VhwxControlProxy(m_Page, 10073).GetText().IsEmpty()
                                               ? VhString(kDefaultSample)
                                               : VhString());
        return true;
    case 10073:
    {
        // Clearing the field brings back the default sample. The value sent is 1 whatever control
        // 10072 shows.
        const VhString sample = control.GetText();
        SendSampleData(1, sample.IsEmpty() ? VhString(kDefaultSample) : sample);
        return true;
    }
    case 10074:
        ChooseSampleFile();
        return true;
    case 10078:
        Send(VhGamutViewLightness, control.GetValue());
        return true;
    case 10079:
        // Clearing the box sends the value the slider has kept, ticking it sends -1.
        Send(VhGamutViewLightness,
             control.GetBool() ? -1 : VhwxControlProxy(m_Page, 10078).GetValue());
        return true;
    default:
        break;
    }
    // The source and destination fields have returned from the switch, where they send -1; the
    // fields left here send 0.
    for (const ProfileTextField& field : kProfileTextFields)
        if (field.field == id && id != 10050 && id != 10053)
        {
            Send(field.command, 0, control.GetText());
            return true;
        }
    return false;
}
