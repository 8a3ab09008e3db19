#pragma once

class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The groups of the page, set by each build, which the main window relabels.
extern wxStaticBoxSizer* gProfileCMYKBlackGenerationBoxSizer;
extern wxStaticBoxSizer* gProfileCMYKBlackPointBoxSizer;

// The notebook page "Black Generation" of the CMYK mode page: black generation, black point and
// ink limits, and a preview graph.
wxSizer* ProfileCMYKBlackGenerationPageLayout(wxWindow* parent, bool callFit, bool setSizer);
