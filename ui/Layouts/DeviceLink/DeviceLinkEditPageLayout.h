#pragma once

class wxBoxSizer;
class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The device-link editing page: loading an edited chart and the optional profiles, the
// comparison grid that takes the page's spare height, and the patch information with the
// "Purify Colors" group. "Fit to width" starts checked.
wxSizer* DeviceLinkEditPageLayout(wxWindow* parent, bool callFit, bool setSizer);

// Of the latest build, for the main window: the patch-information band, re-laid out after a
// patch text changes, and the "Purify Colors" group, whose title it relabels.
extern wxBoxSizer* gDeviceLinkEditPatchInfoSizer;
extern wxStaticBoxSizer* gDeviceLinkEditPurifyBoxSizer;
