#pragma once

class wxBoxSizer;
class wxSizer;
class wxWindow;

// The information band of the page, set by each build; the main window fills its cells and lays
// it out again.
extern wxBoxSizer* gReprofilerInfoSizer;

// The start page of profile re-optimisation: load or measure, the settings chooser, patch
// information, the patch comparison grid, the profile to optimise and how well the data matches
// it.
wxSizer* ReprofilerStartPageLayout(wxWindow* parent, bool callFit, bool setSizer);
