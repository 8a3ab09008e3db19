/*
 * Builds the forms of four save pages with one routine. Each public function describes its page in
 * a constant SavePage record and hands it to BuildSavePage, which makes the controls under the
 * parent, numbers them in a run from the first id, nests the sizers and ends in VhLayoutFinish
 * with the caller's two flags. The record can also name a global grid or group pointer for the
 * build to fill in. These globals do not own what they point to: a wx sizer is deleted along with
 * the sizer or window that holds it.
 */
#include "SavePageLayouts.h"

#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

wxFlexGridSizer* gDeviceLinkSaveGridSizer = nullptr;
wxFlexGridSizer* gDeviceLinkEditSaveGridSizer = nullptr;
wxStaticBoxSizer* gDeviceLinkSaveFollowUpBoxSizer = nullptr;
wxStaticBoxSizer* gDeviceLinkEditSaveFollowUpBoxSizer = nullptr;
wxStaticBoxSizer* gInkSavingSaveFollowUpBoxSizer = nullptr;

namespace
{
// What sets one save page apart from the others.
struct SavePage
{
    // Of the name field; the format and size fields follow, then the check boxes.
    int firstId;
    // The position in this list sets the id: the first check box gets firstId + 6, the next
    // firstId + 7. So "Embed profiles" is 10293 on the device-link page, where it is third, but
    // 10375 on the ink-saving page, where it is second.
    std::vector<const char*> checks;
    int checkFlags;
    int gridFlags, gridBorder;
    bool growLastRow;
    // Address of the global that receives the form grid, or null when the page publishes none;
    // group below works the same way.
    wxFlexGridSizer** grid;
    wxSize nameSize;
    int cornerSize, cornerFlags;
    int groupFlags;
    wxStaticBoxSizer** group;
};

const int kFieldLineFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL;
const int kPlainGroupFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;

// A narrow choice at the left of its line: the spacer behind it takes two thirds of the spare
// width.
void AddChoiceLine(wxWindow* parent, wxFlexGridSizer* grid, int labelId, const char* label,
                   const std::vector<wxString>& items)
{
    // The flex grid fills its cells from left to right, so the label must go in before the line to
    // end up in column 0.
    VhLayoutAdd(grid, new wxStaticText(parent, labelId, label), 0, VhLayoutLabelFlags);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    // An empty list passes a count of 0, so the choice starts without entries, as the one for
    // "Size:" does.
    VhLayoutAdd(line,
                new wxChoice(parent, labelId + 1, wxDefaultPosition, wxSize(120, -1),
                             int(items.size()), items.data()),
                1, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAddSpacer(line, 20, 20, 2, wxALIGN_CENTER);
    VhLayoutAdd(grid, line, 0, kFieldLineFlags);
}

// Makes the four rows of the form in order: name, format, size, follow-up group. The order of the
// VhLayoutAdd calls is the order on the page, and the growable indices below depend on it.
wxSizer* BuildSavePage(const SavePage& page, wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(top, 20, 20, 1);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    if (page.grid) *page.grid = grid;

    int id = page.firstId;
    VhLayoutAdd(grid, new wxStaticText(parent, id, "Name:"), 0, VhLayoutLabelFlags);
    VhLayoutAdd(grid, new wxTextCtrl(parent, id + 1, "", wxDefaultPosition, page.nameSize), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    AddChoiceLine(parent, grid, id + 2, "Format:", {"ICC v2", "ICC v4"});
    AddChoiceLine(parent, grid, id + 4, "Size:", {});

    // The last row has no label, so a square spacer takes its left cell; without it the group
    // would slip into the label column.
    VhLayoutAddSpacer(grid, page.cornerSize, page.cornerSize, 0, page.cornerFlags);
    auto* followUp = new wxBoxSizer(wxHORIZONTAL);
    auto* group =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Further processing"), wxVERTICAL);
    if (page.group) *page.group = group;
    // Steps over the six ids of the three labels and their fields, so that the check boxes follow
    // on directly: 10285 leads to 10291.
    id += 6;
    for (const char* check : page.checks)
        VhLayoutAdd(group, new wxCheckBox(parent, id++, check), 0, page.checkFlags);
    VhLayoutAdd(followUp, group, 1, page.groupFlags);
    VhLayoutAddSpacer(followUp, 20, 20, 2);
    VhLayoutAdd(grid, followUp, 0, kFieldLineFlags);

    grid->AddGrowableCol(1);
    // Rows count from 0, so 3 is the row of the follow-up group. It takes the height the grid has
    // to spare.
    if (page.growLastRow) grid->AddGrowableRow(3);
    // Five shares between two side spacers of one share each: of 700 pixels the form gets 500 and
    // each margin 100, provided the form fits in that.
    VhLayoutAdd(top, grid, 5, page.gridFlags, page.gridBorder);
    VhLayoutAddSpacer(top, 20, 20, 1);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
} // namespace

wxSizer* DeviceLinkSavePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // The values go by position, in the order of the fields of SavePage. Three check boxes make
    // the ids run from 10285 to 10293, right up to the first id of the edit page, so there is no
    // room for a fourth.
    const SavePage page{10285,
                        {"Create Profile Report", "Save Preview-Profile", "Embed profiles"},
                        VhLayoutCheckFlags,
                        wxALIGN_CENTER,
                        VhLayoutDefaultBorder,
                        true,
                        &gDeviceLinkSaveGridSizer,
                        wxSize(300, -1),
                        10,
                        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT,
                        wxALL,
                        &gDeviceLinkSaveFollowUpBoxSizer};
    return BuildSavePage(page, parent, callFit, setSizer);
}

wxSizer* DeviceLinkEditSavePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const SavePage page{10294,
                        {"Create Profile Report", "Save Preview-Profile", "Embed profiles"},
                        VhLayoutCheckFlags,
                        wxALIGN_CENTER,
                        0,
                        false,
                        &gDeviceLinkEditSaveGridSizer,
                        wxSize(300, -1),
                        20,
                        VhLayoutDefaultFlags,
                        wxALL,
                        &gDeviceLinkEditSaveFollowUpBoxSizer};
    return BuildSavePage(page, parent, callFit, setSizer);
}

wxSizer* InkSavingSavePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const SavePage page{10368,
                        {"Create Profile Report", "Embed profiles"},
                        VhLayoutCheckFlags,
                        VhLayoutDefaultFlags,
                        0,
                        false,
                        nullptr,
                        wxDefaultSize,
                        20,
                        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL,
                        kPlainGroupFlags,
                        &gInkSavingSaveFollowUpBoxSizer};
    return BuildSavePage(page, parent, callFit, setSizer);
}

wxSizer* ReprofilerSavePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const SavePage page{10574,
                        {"Create Profile Report", "Create Devicelink"},
                        wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL,
                        VhLayoutDefaultFlags,
                        0,
                        false,
                        nullptr,
                        wxDefaultSize,
                        20,
                        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT,
                        kPlainGroupFlags,
                        nullptr};
    return BuildSavePage(page, parent, callFit, setSizer);
}
