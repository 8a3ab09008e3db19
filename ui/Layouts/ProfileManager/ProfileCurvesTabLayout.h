#pragma once

class wxSizer;
class wxWindow;

// The "Curves" tab of the profile details: the curve choice over a square graph.
wxSizer* ProfileCurvesTabLayout(wxWindow* parent, bool callFit, bool setSizer);
