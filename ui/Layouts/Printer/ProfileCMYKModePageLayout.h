#pragma once

class wxSizer;
class wxWindow;

// The mode page of printer profiling for CMYK printers: the mode chooser, a rule in the printer
// line colour and a notebook with the pages "General" and "Black Generation".
wxSizer* ProfileCMYKModePageLayout(wxWindow* parent, bool callFit, bool setSizer);
