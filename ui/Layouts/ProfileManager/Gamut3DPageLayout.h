#pragma once

class wxSizer;
class wxWindow;

// The 3D page of the gamut tab: a square colour view.
wxSizer* Gamut3DPageLayout(wxWindow* parent, bool callFit, bool setSizer);
