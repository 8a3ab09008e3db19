#pragma once

class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The titled groups of the page, set by each build, which the main window relabels.
extern wxStaticBoxSizer* gTotalColourBoxSizer;
extern wxStaticBoxSizer* gInkSavingBoxSizer;
extern wxStaticBoxSizer* gInkSavingExceptionsBoxSizer;

// The mode page of ink saving: the mode chooser, a rule in the ink-saving line colour and a
// framed area with the method, the total colour, ink-saving and exceptions groups and a preview
// graph.
wxSizer* InkSavingModePageLayout(wxWindow* parent, bool callFit, bool setSizer);
