#pragma once

class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The groups of the page, set by each build: the main window relabels them and lays the
// highlights group out again after changing it.
extern wxStaticBoxSizer* gProfileCMYKCompressionBoxSizer;
extern wxStaticBoxSizer* gProfileCMYKMeasurementBoxSizer;
extern wxStaticBoxSizer* gProfileCMYKHighlightsBoxSizer;

// The notebook page "General" of the CMYK mode page: perceptual compression, measurement
// processing, highlights and a preview graph.
wxSizer* ProfileCMYKGeneralPageLayout(wxWindow* parent, bool callFit, bool setSizer);
