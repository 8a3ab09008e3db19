#pragma once

#include <string>

class wxWindow;

// The widget tree of a window as text, one object a line, indented by nesting: the window, its
// sizer tree with every item's placement, the windows it holds outside any sizer, and the pages of
// books. Only what the program sets is written (no positions, no font-dependent sizes), so two runs
// give the same text.
std::string VhwxDumpWindow(wxWindow* window);

// Placement flags as their names ("EXPAND,ALIGN_CENTER,ALL") and back; an unknown bit is written
// in hexadecimal.
std::string VhwxSizerFlagNames(int flags);
int VhwxParseSizerFlagNames(const std::string& names);

// An expected dump typed from a layout table, with each item's flags passed through VhSizerFlags
// for the sizer that holds it, as the builders add them.
std::string VhwxNormaliseDump(const std::string& expected);
