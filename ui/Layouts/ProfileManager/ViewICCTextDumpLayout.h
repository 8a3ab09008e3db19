#pragma once

class wxSizer;
class wxWindow;

// A rich multi-line text field over the whole panel: the text dump of a tag.
wxSizer* ViewICCTextDumpLayout(wxWindow* parent, bool callFit, bool setSizer);
// The text field of both text layouts, with the style given, in a 9-point fixed-pitch font that
// the panels replace with the program's fixed font.
wxSizer* ViewICCTextFieldLayout(wxWindow* parent, long style, bool callFit, bool setSizer);
