#pragma once

class wxStaticBoxSizer;
class wxBoxSizer;

// The "Profile-Filter" group and the button row under the list, set by each build: the page
// translates the group's label and keeps the splitter's panes as wide as the row needs.
extern wxStaticBoxSizer* gProfileFilterSizer;
extern wxBoxSizer* gProfileListButtonSizer;

class wxSizer;
class wxWindow;

// The left pane of the profile manager page: the filters, the profile list and its buttons.
wxSizer* ProfileListPanelLayout(wxWindow* parent, bool callFit, bool setSizer);
