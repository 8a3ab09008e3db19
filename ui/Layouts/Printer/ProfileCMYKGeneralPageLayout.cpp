/*
 * Builds the general page: three titled groups in a column that takes the spare width, and a graph
 * pane of fixed proportion beside it. Each group sizer is stored in its global as soon as it is
 * made and then filled and added to the column. Controls get their starting values here but no
 * event handlers. Apart from the rule in the middle group, the ids run from 10470 to 10481 in the
 * order of creation.
 */
#include "ProfileCMYKGeneralPageLayout.h"

#include "VhwxGraphPane.h"
#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxStaticBoxSizer* gProfileCMYKCompressionBoxSizer = nullptr;
wxStaticBoxSizer* gProfileCMYKMeasurementBoxSizer = nullptr;
wxStaticBoxSizer* gProfileCMYKHighlightsBoxSizer = nullptr;

wxSizer* ProfileCMYKGeneralPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kFill = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    gProfileCMYKCompressionBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Perceptual-Compression"), wxVERTICAL);
    VhLayoutAdd(
        gProfileCMYKCompressionBoxSizer,
        new wxChoice(parent, 10470, wxDefaultPosition, wxSize(300, -1),
                     LayoutItems({"Default", "Blackpoint Compensation", "Absolute Compression"})),
        0, kFill);
    // Three columns, so caption, slider and field share one row.
    auto* chroma = new wxFlexGridSizer(3, 0, 0);
    VhLayoutAdd(chroma, new wxStaticText(parent, 10471, "Chroma:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    // The slider starts at 0, the middle of -20 to 20, and the field beside it starts with the
    // same value; a new start value has to go into both.
    VhLayoutAdd(chroma,
                new wxSlider(parent, 10472, 0, -20, 20, wxDefaultPosition, wxSize(100, -1),
                             wxSL_HORIZONTAL),
                1, kFill);
    VhLayoutAdd(chroma, new wxTextCtrl(parent, 10473, "0", wxDefaultPosition, wxSize(40, -1)), 0,
                wxALIGN_CENTER);
    // This is what widens the slider, together with its wxEXPAND: a grid sizer ignores the
    // proportion of 1 given above.
    chroma->AddGrowableCol(1);
    VhLayoutAdd(gProfileCMYKCompressionBoxSizer, chroma, 0, kFill);
    VhLayoutAdd(column, gProfileCMYKCompressionBoxSizer, 0, wxEXPAND | wxALL);

    gProfileCMYKMeasurementBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Measurement Processing"), wxVERTICAL);
    // A shorter name for the same sizer; the global stays the one that is seen from outside.
    wxStaticBoxSizer* measurement = gProfileCMYKMeasurementBoxSizer;
    VhLayoutAdd(measurement, new wxCheckBox(parent, 10474, "Brightener Compensation"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(measurement, new wxCheckBox(parent, 10475, "Measurement Correction"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    // The rule has an id outside the run of this page, and the RGB mode page uses 10257 for its
    // own rule too. Look it up through its own page, if at all.
    VhLayoutAdd(measurement,
                new wxStaticLine(parent, 10257, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
                0, kFill);
    VhLayoutAdd(measurement, new wxStaticText(parent, 10476, "Viewing Condition:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    // Made without entries, so it is empty until something fills it.
    VhLayoutAdd(measurement, new wxChoice(parent, 10477, wxDefaultPosition, wxSize(100, -1)), 0,
                kFill);
    VhLayoutAdd(measurement, new wxTextCtrl(parent, 10478, "", wxDefaultPosition, wxSize(80, -1)),
                0, kFill);
    VhLayoutAdd(column, measurement, 0, wxEXPAND | wxALL);

    // Horizontal, unlike the other two groups: the choice and the spin control stand side by side,
    // and the choice takes the spare width.
    gProfileCMYKHighlightsBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Highlights"), wxHORIZONTAL);
    VhLayoutAdd(
        gProfileCMYKHighlightsBoxSizer,
        new wxChoice(parent, 10479, wxDefaultPosition, wxSize(100, -1), LayoutItems({"Default"})),
        1);
    // The last four numbers are style, minimum, maximum and start value: 1 to 10, starting at 1.
    // The text "1" repeats the start value and must agree with it.
    VhLayoutAdd(gProfileCMYKHighlightsBoxSizer,
                new wxSpinCtrl(parent, 10480, "1", wxDefaultPosition, wxSize(100, -1), 0, 1, 10, 1),
                0, wxALIGN_CENTER | wxLEFT | wxRIGHT);
    VhLayoutAdd(column, gProfileCMYKHighlightsBoxSizer, 0, kFill);
    // Under the tab's header: the notebook is as tall as its tallest tab.
    VhLayoutAdd(top, column, 1, wxALIGN_TOP);

    auto* graph = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(graph, 10, 10, 0, wxALIGN_CENTER);
    VhLayoutAdd(graph, new VhwxGraphPane(parent, 10481, wxSize(500, 300), 0), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 10);
    VhLayoutAddSpacer(graph, 10, 10, 0, wxALIGN_CENTER);
    VhLayoutAdd(top, graph, 0, wxALIGN_TOP | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
