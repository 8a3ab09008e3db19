#pragma once

class wxSizer;
class wxWindow;

// The profile inspector's tag list, which the frame gives its columns.
wxSizer* ViewICCTagListLayout(wxWindow* parent, bool callFit, bool setSizer);
