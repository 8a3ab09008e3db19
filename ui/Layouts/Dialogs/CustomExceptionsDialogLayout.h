#pragma once

class wxSizer;
class wxWindow;

// The custom colour-exceptions dialog: its banner 10376, which the dialog makes before the call,
// the list 10377, New and Delete, the fields of the selected entry, a rule and Cancel, OK and
// help. Throws VhError 3 when the banner is missing.
wxSizer* CustomExceptionsDialogLayout(wxWindow* parent, bool callFit, bool setSizer);
