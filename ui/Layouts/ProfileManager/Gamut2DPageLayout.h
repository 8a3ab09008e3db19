#pragma once

class wxSizer;
class wxWindow;

// The 2D page of the gamut tab: a square graph beside the lightness slider.
wxSizer* Gamut2DPageLayout(wxWindow* parent, bool callFit, bool setSizer);
