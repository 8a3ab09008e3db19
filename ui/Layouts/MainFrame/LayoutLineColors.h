#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

class VhwxColorPane;
class wxWindow;

// The line colours of the workflows, set by the main window from its language table before any
// layout is built. Layouts copy them into their rules, so a later change reaches only rules built
// after it.
extern wxColour gDLLineColor;
extern wxColour gPrinterLineColor;
extern wxColour gReprofilerLineColor;
extern wxColour gInkSavingLineColor;

// A separator rule: a swatch with a grey fill and a one-pixel frame in the line colour, which at a
// thickness of one pixel shows only the frame.
VhwxColorPane* LayoutSeparatorRule(wxWindow* parent, int id, const wxSize& size,
                                   const wxColour& line);
