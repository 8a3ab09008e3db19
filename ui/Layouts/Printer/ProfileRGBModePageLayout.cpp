/*
 * Builds the RGB mode page as one page without a notebook: the shared mode header, a rule, and a
 * body with the groups at the left and the graph pane at the right. The body takes the spare
 * height and, within it, the column of groups takes the spare width. The compression and
 * measurement groups are published through globals that do not own them, while the frame around
 * the two "Pure" check boxes stays local.
 */
#include "ProfileRGBModePageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutModeHeader.h"
#include "VhwxColorPane.h"
#include "VhwxGraphPane.h"
#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxStaticBoxSizer* gProfileRGBCompressionBoxSizer = nullptr;
wxStaticBoxSizer* gProfileRGBMeasurementBoxSizer = nullptr;

wxSizer* ProfileRGBModePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The header takes 10320 to 10323, and the controls of the page go on from 10324.
    VhLayoutAdd(top, LayoutModeHeader(parent, 10320), 0, VhLayoutFillFlags);
    // The same id 10281 as the rule on the CMYK mode page, so it identifies a rule within one page
    // and not across both.
    VhLayoutAdd(top, LayoutSeparatorRule(parent, 10281, wxSize(100, 1), gPrinterLineColor), 0,
                VhLayoutFillFlags | wxALL);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Binds the compression group and the check boxes below it into one block, which joins the
    // column at its natural height.
    auto* upper = new wxBoxSizer(wxVERTICAL);
    gProfileRGBCompressionBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Perceptual-Compression"), wxVERTICAL);
    VhLayoutAdd(
        gProfileRGBCompressionBoxSizer,
        new wxChoice(parent, 10324, wxDefaultPosition, wxSize(300, -1),
                     LayoutItems({"Default", "Blackpoint Compensation", "Absolute Compression"})),
        0, VhLayoutFillFlags);
    auto* chroma = new wxFlexGridSizer(3, 0, 0);
    VhLayoutAdd(chroma, new wxStaticText(parent, 10325, "Chroma:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | VhLayoutUpperFlags);
    // Slider and field both start at 0, the middle of the range from -20 to 20. No event is
    // connected here, so they agree at first just because both are given the same value.
    VhLayoutAdd(chroma,
                new wxSlider(parent, 10326, 0, -20, 20, wxDefaultPosition, wxSize(100, -1),
                             wxSL_HORIZONTAL),
                1, VhLayoutFillFlags | VhLayoutUpperFlags);
    VhLayoutAdd(chroma, new wxTextCtrl(parent, 10327, "0", wxDefaultPosition, wxSize(40, -1)), 0,
                wxALIGN_CENTER | VhLayoutUpperFlags);
    // The slider sits in the middle column, which takes the spare width; the caption and the field
    // keep theirs.
    chroma->AddGrowableCol(1);
    VhLayoutAdd(gProfileRGBCompressionBoxSizer, chroma, 0, VhLayoutFillFlags | VhLayoutUpperFlags,
                0);
    VhLayoutAdd(upper, gProfileRGBCompressionBoxSizer, 1, VhLayoutFillFlags | wxALL);
    // An empty title leaves just the frame, which marks the two check boxes as belonging together.
    auto* pure = new wxStaticBoxSizer(new wxStaticBox(parent, -1, ""), wxHORIZONTAL);
    VhLayoutAdd(pure, new wxCheckBox(parent, 10328, "Pure Black"), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(pure, new wxCheckBox(parent, 10329, "Pure Gray"), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(upper, pure, 0, VhLayoutFillFlags | wxLEFT | wxRIGHT | wxBOTTOM);
    VhLayoutAdd(column, upper, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);

    gProfileRGBMeasurementBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Measurement Processing"), wxVERTICAL);
    wxStaticBoxSizer* measurement = gProfileRGBMeasurementBoxSizer;
    VhLayoutAdd(measurement, new wxCheckBox(parent, 10330, "Brightener Compensation"), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT);
    VhLayoutAdd(measurement, new wxCheckBox(parent, 10331, "Measurement Correction"), 0,
                wxALIGN_CENTER_VERTICAL | VhLayoutUpperFlags);
    VhLayoutAdd(measurement,
                new wxStaticLine(parent, 10257, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
                0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(measurement, new wxStaticText(parent, 10332, "Viewing Condition:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(measurement, new wxChoice(parent, 10333, wxDefaultPosition, wxSize(100, -1)), 0,
                VhLayoutFillFlags | wxALL);
    // The last control of the group. Like the choice above it, it starts empty.
    VhLayoutAdd(measurement, new wxTextCtrl(parent, 10334, "", wxDefaultPosition, wxSize(80, -1)),
                0, VhLayoutFillFlags | VhLayoutUpperFlags);
    VhLayoutAdd(column, measurement, 0, wxEXPAND | wxALL);
    // Centred in height, so when the graph is taller than the groups the column sits at its
    // middle; the columns on the CMYK pages are aligned to the top instead.
    VhLayoutAdd(body, column, 1, wxALIGN_CENTER_VERTICAL);
    // Added without a proportion, so widening the page leaves the width of the graph alone. Its
    // border is set to 15 in place of the default.
    VhLayoutAdd(body, new VhwxGraphPane(parent, 10335, wxSize(500, 300), 0), 0,
                VhLayoutDefaultFlags, 15);
    VhLayoutAdd(top, body, 1, VhLayoutFillFlags);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
