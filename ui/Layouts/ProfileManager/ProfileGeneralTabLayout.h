#pragma once

class wxSizer;
class wxWindow;

// The "General" tab of the profile details: description, copyright and the header list.
wxSizer* ProfileGeneralTabLayout(wxWindow* parent, bool callFit, bool setSizer);
