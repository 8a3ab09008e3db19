/*
 * Builds a notebook above a row of buttons, with one layout function for each page. The pages
 * share small helpers that create a control and add it to a sizer with common flags, and the
 * longer ones are driven by tables of captions and ids. Ids are the link to the rest of the
 * program: nothing here loads, saves or checks a value, so an id may be changed only together with
 * the code that looks it up.
 */
#include "GlobalsDlgLayout.h"

#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Every label of the dialog has this id.
const int kGlobalsLabel = 10011;
// Sizer flags are plain ints, while these constants come from different wx enums, so each is
// converted before they are joined.
const int kGlobalsCentred = int(wxALIGN_CENTER) | int(wxALL);
const int kGlobalsRow = int(wxALIGN_CENTER_VERTICAL) | int(wxALL);
// wxGROW stretches an item across the sizer's direction, in a vertical sizer to the full width;
// kGlobalsRow leaves it at its natural width.
const int kGlobalsGrow = int(wxGROW) | int(wxALIGN_CENTER_VERTICAL) | int(wxALL);

// One row of a two-column grid: the caption as shown, and the id of the text field beside it. The
// captions are string literals, so the pointers stay valid.
struct GlobalsLabelledField
{
    const char* label;
    int id;
};

// As the labels share one id, FindWindow would return just the first match; a label that must
// change at run time needs an id of its own.
void AddGlobalsLabel(wxWindow* parent, wxSizer* sizer, const char* label)
{
    VhLayoutAdd(sizer, new wxStaticText(parent, kGlobalsLabel, label), 0, VhLayoutLabelFlags);
}

// Creates the field without adding it to a sizer. The caller has to add it, and picks the flags:
// centred in most grids, growing on the "Test Tool" page.
wxTextCtrl* NewGlobalsField(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(80, -1));
}

void AddGlobalsCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label,
                     int flags = kGlobalsRow)
{
    VhLayoutAdd(sizer, new wxCheckBox(parent, id, label), 0, flags);
}

// The line asks for a width of 20, and the growing flags stretch it to the page. The "Devices"
// page calls this twice, so id 10007 does not name a single window there.
void AddGlobalsRule(wxWindow* parent, wxSizer* sizer)
{
    VhLayoutAdd(sizer,
                new wxStaticLine(parent, 10007, wxDefaultPosition, wxSize(20, -1),
                                 wxLI_HORIZONTAL),
                0, kGlobalsGrow);
}
} // namespace

wxSizer* GlobalsPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxTextCtrl(parent, 1, "", wxDefaultPosition, wxSize(300, -1), wxTE_MULTILINE);
    // The font is set before VhLayoutFinish, so that any fitting done there measures the text
    // control with it.
    text->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    VhLayoutAdd(top, text, 1, kGlobalsGrow);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

wxSizer* GeneralPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    AddGlobalsLabel(parent, grid, "Break condition:");
    VhLayoutAdd(grid, NewGlobalsField(parent, 10012), 0, kGlobalsCentred);
    VhLayoutAdd(top, grid, 0, kGlobalsRow);
    AddGlobalsCheck(parent, top, 10013, "Load Modules");
    AddGlobalsCheck(parent, top, 10014, "Open PDF files with PDF tool (VhTool)");
    AddGlobalsCheck(parent, top, 10015, "Disable Debug Report (Windows)");
    AddGlobalsCheck(parent, top, 10016, "Keep temporary files", kGlobalsGrow);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

// The check boxes run from 10001 to 10010 except for 10007, which belongs to the rules. A loop
// over the range has to skip it.
wxSizer* DevicesPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    AddGlobalsCheck(parent, top, 10001, "Simulate Orvik device");
    AddGlobalsCheck(parent, top, 10002, "Simulate DDC/CI device");
    AddGlobalsCheck(parent, top, 10003, "Simulate NEC Device");
    AddGlobalsCheck(parent, top, 10004, "Simulate EIZO Device");
    AddGlobalsCheck(parent, top, 10005, "Simulate NCE (Samsung) Device");
    AddGlobalsCheck(parent, top, 10006, "Simulate Apple Monitor Device");
    AddGlobalsRule(parent, top);
    AddGlobalsCheck(parent, top, 10008, "Monitor Simulation (VhMonitorMgr)");
    AddGlobalsRule(parent, top);
    AddGlobalsCheck(parent, top, 10009, "Disable NCE Calibration");
    AddGlobalsCheck(parent, top, 10010, "SingleMonitorCalibrationWindow");
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

// A new field needs a new table row with an unused id. The next number after the table, 10023, is
// already taken by the check box below.
wxSizer* MathPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    static const GlobalsLabelledField kFields[] = {
        {"gBrightenerSrc2DstFactor:", 10017}, {"gMixInkDefaultReflection:", 10018},
        {"gSeparationDefaultFactor", 10019},  {"gInvColorFlags:", 10020},
        {"gInvColorDefaultRho:", 10021},      {"gInvColorDefaultErrLimit:", 10022},
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (const GlobalsLabelledField& field : kFields)
    {
        AddGlobalsLabel(parent, grid, field.label);
        VhLayoutAdd(grid, NewGlobalsField(parent, field.id), 0, kGlobalsCentred);
    }
    VhLayoutAdd(top, grid, 0, kGlobalsRow);
    AddGlobalsCheck(parent, top, 10023, "MCTestVersion (MultvErade Test)");
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

wxSizer* TestToolPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // The field widens with the page through three settings together: this growable column, the
    // growing flags on the field, and the same flags on the grid within the page. Without one of
    // them it would stay at 80. The column may be named before it has cells, as the number of
    // columns is fixed.
    grid->AddGrowableCol(1);
    AddGlobalsLabel(parent, grid, "qcmd (Murek CLI version)");
    VhLayoutAdd(grid, NewGlobalsField(parent, 10024), 1, kGlobalsGrow);
    VhLayoutAdd(top, grid, 0, kGlobalsGrow);
    AddGlobalsCheck(parent, top, 10025, "Fast Test");
    AddGlobalsCheck(parent, top, 10026, "Skip report regression (Murek Test)");
    AddGlobalsCheck(parent, top, 10027, "Skip PDF regression (Murek Test)");
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

// Each table row gives three cells: caption, field and hint. The hint is a plain label beside the
// field and is never put into it, so a field does not take over the number shown. It is kept as
// text, which also allows a pair such as "1.3/2.0".
wxSizer* SpotColorsPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    struct GlobalsSpotRow
    {
        const char* label;
        int id;
        const char* hint;
    };
    static const GlobalsSpotRow kRows[] = {
        {"ColorDifference", 10028, "8"},
        {"ColorDifference (single channel)", 10029, "8"},
        {"ClipLo", 10030, "5.0"},
        {"ClipHi", 10031, "95.0"},
        {"BlackChannelClipLo", 10032, "10.0"},
        {"SingleChannelClipLo", 10033, "50.0"},
        {"SingleChannelClipHi", 10034, "95.0"},
        {"DeltaFactor", 10035, "0.1"},
        {"DeltaTolerance", 10036, "1.3/2.0"},
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    for (const GlobalsSpotRow& row : kRows)
    {
        AddGlobalsLabel(parent, grid, row.label);
        VhLayoutAdd(grid, NewGlobalsField(parent, row.id), 0, kGlobalsCentred);
        AddGlobalsLabel(parent, grid, row.hint);
    }
    VhLayoutAdd(top, grid, 0, kGlobalsRow);
    AddGlobalsCheck(parent, top, 10037, "Save debug info");
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsDlgLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(parent, 10000, wxDefaultPosition, wxSize(200, 160));
    // The order of these calls is the order of the tabs, so code that selects a page by index
    // depends on it.
    VhLayoutAddPage(book, "Globals", GlobalsPageLayout);
    VhLayoutAddPage(book, "General", GeneralPageLayout);
    VhLayoutAddPage(book, "Devices", DevicesPageLayout);
    VhLayoutAddPage(book, "Math", MathPageLayout);
    VhLayoutAddPage(book, "Test Tool", TestToolPageLayout);
    VhLayoutAddPage(book, "Spot colors", SpotColorsPageLayout);
    VhLayoutAdd(top, book, 1, kGlobalsGrow);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The ids 2 to 6 are not the stock wx ones, so wxDialog's built-in handling of OK, Cancel and
    // Apply does not react to them; each button needs a handler. They also do not follow the order
    // on screen.
    VhLayoutAdd(buttons, new wxButton(parent, 3, "Refresh"), 0, kGlobalsRow);
    // The spacer has proportion 1 and takes the spare width, which leaves "Refresh" at the left
    // and pushes the other four buttons to the right.
    VhLayoutAddSpacer(buttons, 20, 20, 1, kGlobalsRow);
    VhLayoutAdd(buttons, new wxButton(parent, 6, "Save"), 0, kGlobalsRow);
    VhLayoutAdd(buttons, new wxButton(parent, 5, "Reset"), 0, kGlobalsRow);
    VhLayoutAdd(buttons, new wxButton(parent, 4, "Reload"), 0, kGlobalsRow);
    VhLayoutAdd(buttons, new wxButton(parent, 2, "Apply"), 0, kGlobalsRow);
    VhLayoutAdd(top, buttons, 0, kGlobalsGrow);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
