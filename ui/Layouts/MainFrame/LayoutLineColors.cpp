/*
 * Defines the workflows' line colours and makes separator rules framed in whichever colour the
 * caller passes.
 */
#include "LayoutLineColors.h"

#include "VhwxColorPane.h"

wxColour gDLLineColor;
wxColour gPrinterLineColor;
wxColour gReprofilerLineColor;
wxColour gInkSavingLineColor;

VhwxColorPane* LayoutSeparatorRule(wxWindow* parent, int id, const wxSize& size,
                                   const wxColour& line)
{
    return new VhwxColorPane(parent, id, size, line, wxColour(128, 128, 128), 1,
                             VhwxColorPane::Rectangle);
}
