#pragma once

class wxSizer;
class wxWindow;

// The save page of printer profiling: name, format and size of the profile and what to do after.
wxSizer* ProfileSavePageLayout(wxWindow* parent, bool callFit, bool setSizer);
