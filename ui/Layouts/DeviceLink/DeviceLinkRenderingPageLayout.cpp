/*
 * Puts two columns side by side: titled boxes with the settings on the left and a graph pane on
 * the right. The sliders and their value boxes are separate controls, and no event is bound here,
 * so the code that handles their ids has to keep each pair equal. The two choices overlap in
 * content, which ties their entry lists together.
 */
#include "DeviceLinkRenderingPageLayout.h"

#include "VhwxGraphPane.h"
#include "VhwxLayout.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

wxSizer* DeviceLinkRenderingPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int fill = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    auto* method =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Rendering method"), wxVERTICAL);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    // The intents and the compressions share one list; "-" is an ordinary entry between them.
    const wxString intents[] = {"Perceptual",
                                "Relative Colorimetric",
                                "Saturation",
                                "Absolute Colorimetric",
                                "-",
                                "Default Compression",
                                "Blackpoint Compensation",
                                "Dynamic Compression",
                                "Absolute Compression"};
    // The count is taken from the array, so an added entry needs no second change. The control
    // copies the strings, which lets the array be a local.
    VhLayoutAdd(choices,
                new wxChoice(parent, 10392, wxDefaultPosition, wxSize(200, -1),
                             int(std::size(intents)), intents),
                1, fill);
    // These repeat entries 5 to 8 of the first list in the same order: "Dynamic Compression" is
    // index 7 there and 2 here. A change to either list alters that difference of 5.
    const wxString compressions[] = {"Default Compression", "Blackpoint Compensation",
                                     "Dynamic Compression", "Absolute Compression"};
    VhLayoutAdd(choices,
                new wxChoice(parent, 10393, wxDefaultPosition, wxDefaultSize,
                             int(std::size(compressions)), compressions),
                1, fill);
    VhLayoutAdd(method, choices, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    // Caption, slider and value box form one row, so the six adds below make two rows.
    auto* sliders = new wxFlexGridSizer(3, 0, 0);
    VhLayoutAdd(sliders, new wxStaticText(parent, 10394, "Merge:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(
        sliders,
        new wxSlider(parent, 10395, 0, 0, 100, wxDefaultPosition, wxSize(100, -1), wxSL_HORIZONTAL),
        1, fill);
    VhLayoutAdd(sliders, new wxTextCtrl(parent, 10396, "0", wxDefaultPosition, wxSize(40, -1)));
    VhLayoutAdd(sliders, new wxStaticText(parent, 10397, "Chroma:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    // The range runs from -20 to 20 and starts at 0, so the thumb begins in the middle, unlike
    // "Merge:", which begins at its left end. Box 10399 therefore has to take negative numbers.
    VhLayoutAdd(sliders,
                new wxSlider(parent, 10398, 0, -20, 20, wxDefaultPosition, wxSize(100, -1),
                             wxSL_HORIZONTAL),
                1, fill);
    VhLayoutAdd(sliders, new wxTextCtrl(parent, 10399, "0", wxDefaultPosition, wxSize(40, -1)));
    sliders->AddGrowableCol(1);
    VhLayoutAdd(method, sliders, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(left, method, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM);

    auto* correction =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Correction-Profile:"), wxVERTICAL);
    VhLayoutAdd(correction, new wxChoice(parent, 10400, wxDefaultPosition, wxSize(200, -1)), 1,
                wxEXPAND | wxALL);
    VhLayoutAdd(left, correction, 0, fill);

    // Under the tab's header: the notebook is as tall as its tallest tab.
    VhLayoutAdd(top, left, 1, wxALIGN_TOP | wxALL);
    // Proportion 0 leaves the graph at its own width; a wider page widens the settings column.
    VhLayoutAdd(top, new VhwxGraphPane(parent, 10401, wxSize(500, 300), 0), 0,
                wxALIGN_TOP | wxALL, 10);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
