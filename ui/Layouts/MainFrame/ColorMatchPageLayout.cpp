/*
 * Builds the colour-matching page as three boxes stacked in a column between two stretching
 * spacers. One helper per box creates its sizer, stores it in a global, fills it and returns the
 * same pointer for the page builder to add. The globals own nothing, since the sizers belong to
 * the layout they are added to, and each build overwrites them, so they refer to the latest page.
 */
#include "ColorMatchPageLayout.h"

#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

// Null until the first build. Nothing here resets these pointers when a page's sizers are
// destroyed, so they may be used only while that page exists.
wxStaticBoxSizer* gColorMatchImageBoxSizer = nullptr;
wxStaticBoxSizer* gColorMatchProfileBoxSizer = nullptr;
wxStaticBoxSizer* gColorMatchSaveBoxSizer = nullptr;
wxBoxSizer* gColorMatchPreviewSizer = nullptr;

namespace
{
const int kLine = wxALIGN_CENTER_VERTICAL | wxALL;

wxSizer* ImageGroup(wxWindow* parent)
{
    gColorMatchImageBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Choose image"), wxVERTICAL);
    VhLayoutAdd(gColorMatchImageBoxSizer, new wxStaticText(parent, 10303, "-"), 0,
                VhLayoutFillFlags | wxALL);
    auto* load = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(load, new wxButton(parent, 10304, "Load"), 0, VhLayoutFillFlags | wxALL);
    // wxST_NO_AUTORESIZE stops the text control from resizing itself to each new label, so it
    // keeps the width the sizer gave it.
    VhLayoutAdd(
        load,
        new wxStaticText(parent, 10305, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE),
        1, kLine);
    VhLayoutAdd(gColorMatchImageBoxSizer, load, 0, VhLayoutFillFlags);
    gColorMatchPreviewSizer = new wxBoxSizer(wxVERTICAL);
    // There is no bitmap yet; the fixed size of 256 x 256 holds the preview's place until one is
    // set.
    VhLayoutAdd(
        gColorMatchPreviewSizer,
        new wxStaticBitmap(parent, 10306, wxNullBitmap, wxDefaultPosition, wxSize(256, 256)), 0,
        wxALIGN_CENTER_HORIZONTAL | wxALL);
    auto* embedded = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(embedded, new wxStaticText(parent, 10307, "Embedded profile:"));
    VhLayoutAdd(
        embedded,
        new wxStaticText(parent, 10308, "-", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE),
        1, kLine);
    VhLayoutAdd(gColorMatchPreviewSizer, embedded, 0, VhLayoutFillFlags);
    VhLayoutAdd(gColorMatchImageBoxSizer, gColorMatchPreviewSizer, 1, VhLayoutFillFlags);
    return gColorMatchImageBoxSizer;
}

// The grid fills its three columns row by row, so the order of the calls decides each cell:
// caption, profile 1 and the four-item choice, then caption, profile 2 and the check box. An item
// added in between would shift all that follow.
wxSizer* ProfileGroup(wxWindow* parent)
{
    gColorMatchProfileBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Choose profile"), wxVERTICAL);
    VhLayoutAdd(gColorMatchProfileBoxSizer, new wxStaticText(parent, 10309, "-"), 0,
                VhLayoutFillFlags | wxALL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    VhLayoutAdd(grid, new wxStaticText(parent, 10310, "Profile 1:"), 0, kLine);
    VhLayoutAdd(grid, new wxChoice(parent, 10311, wxDefaultPosition, wxSize(250, -1)), 0,
                VhLayoutFillFlags | wxALL);
    // The selection index follows this order, 0 for "Perceptual" up to 3 for "Absolute", which is
    // also the ICC numbering of rendering intents. Code that reads the index depends on it.
    VhLayoutAdd(
        grid, new wxChoice(parent, 10312, wxDefaultPosition, wxSize(200, -1),
                           LayoutItems({"Perceptual", "Colorimetric", "Saturation", "Absolute"})));
    VhLayoutAdd(grid, new wxStaticText(parent, 10313, "Profile 2:"), 0, kLine);
    VhLayoutAdd(grid, new wxChoice(parent, 10314, wxDefaultPosition, wxSize(100, -1)), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(grid, new wxCheckBox(parent, 10315, "Embed target profile"), 0, kLine);
    grid->AddGrowableCol(1);
    VhLayoutAdd(gColorMatchProfileBoxSizer, grid, 0, VhLayoutFillFlags);
    return gColorMatchProfileBoxSizer;
}

wxSizer* SaveGroup(wxWindow* parent)
{
    gColorMatchSaveBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Save image"), wxVERTICAL);
    VhLayoutAdd(gColorMatchSaveBoxSizer, new wxStaticText(parent, 10316, "-"), 0,
                VhLayoutFillFlags | wxALL);
    // The range of 1000 makes the gauge count in thousandths: a value of 250 fills a quarter of
    // it.
    VhLayoutAdd(gColorMatchSaveBoxSizer,
                new wxGauge(parent, 10317, 1000, wxDefaultPosition, wxSize(-1, 20), 0), 0,
                VhLayoutFillFlags | wxALL);
    auto* start = new wxBoxSizer(wxHORIZONTAL);
    // The text takes the spare width of the row, which pushes the button to the right edge.
    VhLayoutAdd(start, new wxStaticText(parent, 10318, ""), 1, kLine);
    VhLayoutAdd(start, new wxButton(parent, 10319, "Start", wxDefaultPosition, wxSize(120, -1)), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(gColorMatchSaveBoxSizer, start, 0, VhLayoutFillFlags);
    return gColorMatchSaveBoxSizer;
}
} // namespace

wxSizer* ColorMatchPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // Without wxTOP the gap between two boxes comes from the upper one's bottom border alone and
    // is not doubled.
    const int kGroup = wxLEFT | wxRIGHT | wxBOTTOM;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(top, 20, 20, 1, wxALIGN_CENTER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The helpers run from top to bottom, and since tab order follows the order in which windows
    // are created, it runs the same way.
    VhLayoutAdd(column, ImageGroup(parent), 0, wxEXPAND | kGroup);
    VhLayoutAdd(column, ProfileGroup(parent), 0, wxEXPAND | kGroup);
    VhLayoutAdd(column, SaveGroup(parent), 0, VhLayoutFillFlags | kGroup);
    VhLayoutAdd(top, column, 5, wxALIGN_CENTER);
    VhLayoutAddSpacer(top, 20, 20, 1, wxALIGN_CENTER);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
