#pragma once

class wxSizer;
class wxWindow;

// The right pane of the profile manager page: the details notebook, the profile's path and the
// reference profile with the swap button.
wxSizer* ProfileDetailsPanelLayout(wxWindow* parent, bool callFit, bool setSizer);
