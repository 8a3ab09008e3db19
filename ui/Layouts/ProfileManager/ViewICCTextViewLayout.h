#pragma once

class wxSizer;
class wxWindow;

// A plain multi-line text field over the whole panel: the hex and header views.
wxSizer* ViewICCTextViewLayout(wxWindow* parent, bool callFit, bool setSizer);
