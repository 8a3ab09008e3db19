#pragma once

class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The titled groups of the page, set by each build, which the main window relabels.
extern wxStaticBoxSizer* gProfileRGBCompressionBoxSizer;
extern wxStaticBoxSizer* gProfileRGBMeasurementBoxSizer;

// The mode page of printer profiling for RGB printers: the mode chooser, a rule in the printer
// line colour, the settings column and a preview graph.
wxSizer* ProfileRGBModePageLayout(wxWindow* parent, bool callFit, bool setSizer);
