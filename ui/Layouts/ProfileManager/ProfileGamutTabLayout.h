#pragma once

class wxSizer;
class wxWindow;

// The "Gamut" tab of the profile details: view and intent choices, sample data, the book of the
// 3D and 2D views and an information text.
wxSizer* ProfileGamutTabLayout(wxWindow* parent, bool callFit, bool setSizer);
