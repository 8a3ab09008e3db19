#pragma once

class wxStaticBoxSizer;

// The two groups of the tab, set by each build; the page translates their labels.
extern wxStaticBoxSizer* gSrcDstProfileSizer;
extern wxStaticBoxSizer* gPDFXInformationSizer;

class wxSizer;
class wxWindow;

// The "Workflow" tab of the profile details: source and destination profiles, the PDF/X fields
// with their import button and an information text.
wxSizer* ProfileWorkflowTabLayout(wxWindow* parent, bool callFit, bool setSizer);
