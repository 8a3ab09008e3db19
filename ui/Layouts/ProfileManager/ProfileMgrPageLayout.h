#pragma once

class wxSizer;
class wxWindow;

// The profile manager page: a splitter with the profile list on the left and the details of one
// profile on the right.
wxSizer* ProfileMgrPageLayout(wxWindow* parent, bool callFit, bool setSizer);
