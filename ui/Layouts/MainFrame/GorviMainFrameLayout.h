#pragma once

class wxSizer;
class wxWindow;

// The main window's content in the partner edition: the same book of workflow pages, separator
// rule and status line as the standard layout, beside a column of seven task buttons under their
// captions' language keys and a vertical rule; no home or help button. The banners 10200 and 10208
// must exist on the parent: when one is missing the build throws VhError 3 before it adds
// anything. Stores nothing.
wxSizer* GorviMainFrameLayout(wxWindow* parent, bool callFit, bool setSizer);
