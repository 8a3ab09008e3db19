#pragma once

class wxSizer;
class wxWindow;

// The preferences dialog: the groups "View options", "Profile options" and "Profile report
// options" above Cancel, OK and help. The dialog calls it without fit and without sizer.
wxSizer* PreferencesDialogLayout(wxWindow* parent, bool callFit, bool setSizer);

// Sizers of the last build, for the dialog: the three group boxes, which it relabels, and the
// report-format column, which one edition disables and hides whole. Not owned.
extern wxSizer* gPrefsViewOptionsSizer;
extern wxSizer* gPrefsProfileOptionsSizer;
extern wxSizer* gPrefsReportOptionsSizer;
extern wxSizer* gPrefsReportFormatSizer;
