/*
 * Builds the partner edition's main window content around two banners that must already exist.
 * After the banner check it stacks the top banner, a middle row and the bottom banner; the middle
 * row holds the task column, a vertical rule and the page book with the status line under it. The
 * task column comes from a table, while the pages and image buttons come from helpers shared with
 * the standard layout, which keeps page indexes equal in both.
 */
#include "GorviMainFrameLayout.h"

#include "LayoutBitmaps.h"
#include "LayoutLineColors.h"
#include "MainFrameLayout.h"
#include "VhwxBook.h"
#include "VhwxColorPane.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace
{
// Describes one button with its caption; the flags and the proportion are passed on to the sizer
// items of the two.
struct Task
{
    int button;
    const char* file;
    // The caption's id is the button's plus one; its text is a language key.
    const char* caption;
    int buttonFlags;
    int captionProportion;
};

const int kTop = wxALIGN_CENTER_HORIZONTAL | wxALL;
const int kBottom = wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALL;

// Table order is the order on screen and does not follow the ids. Each id needs the next number
// free for its caption: button 10517 has caption 10518.
const Task kTasks[] = {
    {10517, "DeviceLinkBtn.png", "DLProfilingButtonCaption", kTop, 0},
    {10521, "ParvaneBtn.png", "PVProfilingButtonCaption", kBottom, 0},
    {10519, "EditLinkBtn.png", "DLEditingButtonCaption", kTop, 0},
    {10514, "MultvEradeBtn.png", "PrinterProfilingButtonCaption", kBottom, 0},
    {10524, "ColorMatchBtn.png", "eColorMatchLinkLabel", kBottom, 1},
    {10526, "ProfileInspectorBtn.png", "eProfileManagerLinkLabel", kBottom, 1},
    {10528, "BatchListBtn.png", "eBatchLinkLabel", kBottom, 1},
};
} // namespace

wxSizer* GorviMainFrameLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // Has to precede the first new control: a throw further down would leave the controls already
    // made on the parent.
    MainFrameCheckBanners(parent);
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, MainFrameBanner(parent, 10200), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* tasks = new wxBoxSizer(wxVERTICAL);
    for (const Task& task : kTasks)
    {
        auto* box = new wxBoxSizer(wxVERTICAL);
        VhLayoutAdd(box, MainFrameImageButton(parent, task.button, wxSize(64, 64), task.file), 0,
                    task.buttonFlags);
        VhLayoutAdd(box, new wxStaticText(parent, task.button + 1, task.caption),
                    task.captionProportion, wxALIGN_CENTER);
        VhLayoutAdd(tasks, box, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM);
    }
    VhLayoutAdd(middle, tasks, 0, 0);
    // One pixel wide: EXPAND stretches it over the middle row's height.
    VhLayoutAdd(middle, LayoutSeparatorRule(parent, 10594, wxSize(1, 10), gDLLineColor), 0,
                wxEXPAND | wxALL);

    auto* right = new wxBoxSizer(wxVERTICAL);
    // The book's id is 10595 here but 10202 in the standard layout, so a lookup by id has to allow
    // for the edition.
    auto* book = new VhwxBook(parent, 10595);
    MainFrameAddPages(book);
    VhLayoutAdd(right, book, 1, wxEXPAND | wxLEFT);
    auto* bottom = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(bottom, LayoutSeparatorRule(parent, 10203, wxSize(100, 1), gDLLineColor), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    auto* status = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(status, new wxStaticBitmap(parent, 10204, LayoutBitmaps(0)));
    VhLayoutAdd(status, new wxStaticText(parent, 10205, ""), 1);
    VhLayoutAdd(line, status, 1, wxALIGN_CENTER);
    VhLayoutAdd(line, new wxButton(parent, 10206, "Back"));
    VhLayoutAdd(line, new wxButton(parent, 10207, "Next"));
    VhLayoutAdd(bottom, line, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(right, bottom, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(middle, right, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);
    // The middle row is the only item here with a proportion, so it takes the spare height while
    // the banners keep theirs.
    VhLayoutAdd(top, middle, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    VhLayoutAdd(top, MainFrameBanner(parent, 10208), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
