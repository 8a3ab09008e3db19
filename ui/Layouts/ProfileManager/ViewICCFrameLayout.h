#pragma once

class wxSizer;
class wxWindow;

// The profile inspector's frame: the splitter with the tag list on the left and the
// modes and pages on the right, the profile-information line along the bottom.
wxSizer* ViewICCFrameLayout(wxWindow* parent, bool callFit, bool setSizer);
