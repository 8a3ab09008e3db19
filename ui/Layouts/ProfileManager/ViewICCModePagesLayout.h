#pragma once

class wxSizer;
class wxWindow;

// The profile inspector's mode choice with the commit and reset buttons above its page book,
// which holds one design-time page that the frame deletes.
wxSizer* ViewICCModePagesLayout(wxWindow* parent, bool callFit, bool setSizer);
