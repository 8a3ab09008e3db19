#pragma once

class wxFlexGridSizer;
class wxSizer;
class wxWindow;

// The information grid of the measurement-data page, set by each build; the main window fills
// its cells and lays it out again.
extern wxFlexGridSizer* gProfileDataInfoSizer;

// The measurement-data page of printer profiling: load or measure, the settings chooser, status,
// patch counter, information grid, view options and the patch comparison grid.
wxSizer* ProfileDataPageLayout(wxWindow* parent, bool callFit, bool setSizer);
