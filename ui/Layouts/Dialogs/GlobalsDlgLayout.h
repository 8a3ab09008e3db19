#pragma once

class wxSizer;
class wxWindow;

// The developer settings dialog: a notebook 10000 of six pages above the buttons Refresh (3),
// Save (6), Reset (5), Reload (4) and Apply (2).
wxSizer* GlobalsDlgLayout(wxWindow* parent, bool callFit, bool setSizer);
// The pages: the whole settings text (control 1), then the controls bound to single keys.
wxSizer* GlobalsPageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* GeneralPageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* DevicesPageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* MathPageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* TestToolPageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* SpotColorsPageLayout(wxWindow* parent, bool callFit, bool setSizer);
