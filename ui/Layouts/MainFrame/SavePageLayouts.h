#pragma once

class wxFlexGridSizer;
class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The save pages that close four workflows: the name of the file, its ICC format and size, and
// the group "Further processing" of follow-up check boxes. They share one design and differ in
// their ids, their check boxes and a few placements.
wxSizer* DeviceLinkSavePageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* DeviceLinkEditSavePageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* InkSavingSavePageLayout(wxWindow* parent, bool callFit, bool setSizer);
wxSizer* ReprofilerSavePageLayout(wxWindow* parent, bool callFit, bool setSizer);

// Of the latest build of each page, for the main window: the form grids of the two device-link
// pages, re-laid out when check boxes show or hide, and the follow-up groups whose titles it
// relabels.
extern wxFlexGridSizer* gDeviceLinkSaveGridSizer;
extern wxFlexGridSizer* gDeviceLinkEditSaveGridSizer;
extern wxStaticBoxSizer* gDeviceLinkSaveFollowUpBoxSizer;
extern wxStaticBoxSizer* gDeviceLinkEditSaveFollowUpBoxSizer;
extern wxStaticBoxSizer* gInkSavingSaveFollowUpBoxSizer;
