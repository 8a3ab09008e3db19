/*
 * Builds the sizers of the splash dialog, the slide panel and the home panel around windows that
 * partly exist already. Strips and panes made by the parent are looked up by id, while the task
 * buttons and captions are created here. The slide panel stacks its sections in a one-column grid:
 * Section opens one under its header strip and TaskButton then fills it, so the order of the calls
 * is the order on screen.
 */
#include "StartLayouts.h"

#include "MainFrameLayout.h"
#include "VhError.h"
#include "VhString.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <initializer_list>

namespace
{
// The windows found are dropped; the lookup is made for its throw on an id that the parent does
// not have.
void RequireWindows(wxWindow* parent, std::initializer_list<int> ids)
{
    // Checked before anything is made, so a failed build leaves the parent as it was.
    for (const int id : ids)
        LayoutExistingWindow(parent, id);
}

// A section of the slide panel: its header strip, stretched, then a 10 x 5 spacer.
wxBoxSizer* Section(wxWindow* parent, wxSizer* column, int header)
{
    auto* section = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, LayoutExistingWindow(parent, header), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(section, top, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAddSpacer(section, 10, 5, 0, wxALIGN_CENTER);
    // The section joins the column while still almost empty. That works because the column keeps a
    // pointer to it, so what the caller adds to the returned sizer later still shows up there.
    VhLayoutAdd(column, section, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    return section;
}

// A task button of fixed size, its picture from the file whatever that picture's size, above its
// caption.
void TaskButton(wxWindow* parent, wxSizer* sizer, int id, const char* file, bool alignBottom,
                int captionId, const char* caption, int captionProportion)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(box, MainFrameImageButton(parent, id, wxSize(64, 64), file), 0,
                wxALIGN_CENTER_HORIZONTAL | (alignBottom ? wxALIGN_BOTTOM : 0) | wxALL);
    // With a proportion of 1 the caption takes the height its box has to spare; with 0 it keeps
    // its own.
    VhLayoutAdd(box, new wxStaticText(parent, captionId, caption), captionProportion,
                wxALIGN_CENTER);
    VhLayoutAdd(sizer, box, 0, wxALIGN_CENTER_HORIZONTAL | wxALL);
}
} // namespace

wxSizer* SplashDialogLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // Looked up before the sizer is made, so a throw leaves no sizer behind.
    wxWindow* pane = LayoutExistingWindow(parent, 10283);
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, pane, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

wxSizer* SlidePanelLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    RequireWindows(parent, {10513, 10516, 10523, 10530});
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxFlexGridSizer(1, 0, 0);
    column->AddGrowableCol(0);

    wxBoxSizer* first = Section(parent, column, 10513);
    TaskButton(parent, first, 10514, "Printer.png", true, 10515, "Create a new Printer profile",
               0);
    VhLayoutAddSpacer(first, 10, 20, 0, wxALIGN_CENTER);

    wxBoxSizer* second = Section(parent, column, 10516);
    // Four arguments mean rows first: one row, with as many columns as there are buttons. The
    // tools grid below uses the form with three arguments, where the first is the number of
    // columns. With three buttons both come out as one row of three equal cells.
    auto* links = new wxGridSizer(1, 0, 0, 0);
    TaskButton(parent, links, 10517, "DeviceLink.png", false, 10518, "from ICC", 0);
    TaskButton(parent, links, 10519, "EditLink.png", false, 10520, "by Edit", 0);
    TaskButton(parent, links, 10521, "Parvane.png", true, 10522, "Parvane", 0);
    VhLayoutAdd(second, links, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAddSpacer(second, 10, 20, 0, wxALIGN_CENTER);

    wxBoxSizer* third = Section(parent, column, 10523);
    auto* tools = new wxGridSizer(3, 0, 0);
    TaskButton(parent, tools, 10524, "ColorMatch.png", true, 10525, "ColorMatch", 1);
    TaskButton(parent, tools, 10526, "ProfileMgr.png", true, 10527, "Profilemanager", 1);
    TaskButton(parent, tools, 10528, "Batch.png", true, 10529, "Batch Profiling", 1);
    VhLayoutAdd(third, tools);
    VhLayoutAddSpacer(third, 10, 20, 0, wxALIGN_CENTER);

    auto* footer = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(footer, LayoutExistingWindow(parent, 10530), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(column, footer, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    // Flags of 0 mean no stretching and no border, so the column stays at the left with the width
    // its widest section needs.
    VhLayoutAdd(top, column, 0, 0);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

wxSizer* HomePanelLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    return VhLayoutFinish(parent, new wxBoxSizer(wxVERTICAL), callFit, setSizer);
}
