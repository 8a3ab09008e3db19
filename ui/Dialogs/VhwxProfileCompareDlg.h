#pragma once

#include "VhString.h"

#include <wx/dialog.h>

// The gamut comparison of a sample profile with the reference profile: the volumes of both
// gamuts, their intersection and their union in CIELAB units and as percentages of each other,
// and a verdict on how the two gamuts relate. It computes only the percentages and the verdict.
class VhwxProfileCompareDlg : public wxDialog
{
public:
    explicit VhwxProfileCompareDlg(wxWindow* parent);

    // The gamut view's tab-separated pairs "Name1", "Name2", "Rendering", "Volume1", "Volume2",
    // "Intersection" and "Union" with their values fill every control; the dialog is fitted.
    void ShowComparison(const VhString& text);
};
