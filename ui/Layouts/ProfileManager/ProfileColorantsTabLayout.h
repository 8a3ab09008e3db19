#pragma once

class wxStaticBoxSizer;

// Set by each build: the tab's top sizer, laid out again when rows are shown or hidden, and the
// two table groups, whose labels the page translates.
extern wxSizer* gColorantsTabSizer;
extern wxStaticBoxSizer* gColorantTableSizer;
extern wxStaticBoxSizer* gOutputColorantTableSizer;

class wxSizer;
class wxWindow;

// The "Colorants" tab of the profile details: the colorant and output colorant tables of eight
// rows each, their buttons and an information text.
wxSizer* ProfileColorantsTabLayout(wxWindow* parent, bool callFit, bool setSizer);
