#pragma once

class wxSizer;
class wxWindow;

// The settings page of profile re-optimisation: the settings chooser, a rule in the
// re-optimisation line colour and a notebook with the page "RPSettings1".
wxSizer* ReprofilerSettingsPageLayout(wxWindow* parent, bool callFit, bool setSizer);
