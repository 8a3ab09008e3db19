#pragma once

class wxBoxSizer;
class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The three groups of the page, which the main window relabels, and the preview column, which
// the colour-matching job lays out again after showing a new preview; set by each build.
extern wxStaticBoxSizer* gColorMatchImageBoxSizer;
extern wxStaticBoxSizer* gColorMatchProfileBoxSizer;
extern wxStaticBoxSizer* gColorMatchSaveBoxSizer;
extern wxBoxSizer* gColorMatchPreviewSizer;

// The image colour-matching page: choose the image, choose the profiles, save the image.
wxSizer* ColorMatchPageLayout(wxWindow* parent, bool callFit, bool setSizer);
