/*
 * Builds the save page as nested sizers around one two-column form, with captions on the left and
 * fields on the right. Cells fill left to right in the order of the calls, so a caption must be
 * followed at once by its field. No event handlers are connected here; other code can find the
 * controls by their ids, 10218 to 10226.
 */
#include "ProfileSavePageLayout.h"

#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// A choice at least 120 pixels wide that takes a third of the line's spare width.
wxSizer* ChoiceLine(wxWindow* parent, int id, const wxArrayString& items)
{
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(line, new wxChoice(parent, id, wxDefaultPosition, wxSize(120, -1), items), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAddSpacer(line, 20, 20, 2, wxALIGN_CENTER);
    return line;
}
} // namespace

wxSizer* ProfileSavePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kCaption = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // Spacer, form and spacer share the width 1 : 5 : 1, so the form stays centred and gets about
    // five sevenths of it.
    VhLayoutAddSpacer(top, 20, 20, 1);
    auto* form = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(form, new wxStaticText(parent, 10218, "Name:"), 0, kCaption);
    VhLayoutAdd(form, new wxTextCtrl(parent, 10219, "", wxDefaultPosition, wxSize(300, -1)), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(form, new wxStaticText(parent, 10220, "Format:"), 0, kCaption);
    VhLayoutAdd(form, ChoiceLine(parent, 10221, LayoutItems({"ICC v2", "ICC v4"})), 0,
                VhLayoutFillFlags);
    VhLayoutAdd(form, new wxStaticText(parent, 10222, "Size:"), 0, kCaption);
    VhLayoutAdd(form, ChoiceLine(parent, 10223, wxArrayString()), 0, VhLayoutFillFlags);
    // Fills the caption cell of the fourth row; without it the group would land in the caption
    // column.
    VhLayoutAddSpacer(form, 20, 20, 0, kCaption);
    auto* further = new wxBoxSizer(wxHORIZONTAL);
    // The box is created before the check boxes because they are its siblings, and a later box
    // could cover them.
    auto* group =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Further processing"), wxVERTICAL);
    VhLayoutAdd(group, new wxCheckBox(parent, 10224, "Create Profile Report"), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(group, new wxCheckBox(parent, 10225, "Calculate CMYK-Profile"), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(group, new wxCheckBox(parent, 10226, "Save Preview-Profile"), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(further, group, 1, wxALL);
    VhLayoutAddSpacer(further, 20, 20, 2);
    VhLayoutAdd(form, further, 0, 0);
    form->AddGrowableCol(1);
    VhLayoutAdd(top, form, 5, wxALIGN_CENTER, 0);
    VhLayoutAddSpacer(top, 20, 20, 1);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
