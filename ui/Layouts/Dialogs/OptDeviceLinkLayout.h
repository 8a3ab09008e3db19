#pragma once

class wxSizer;
class wxWindow;

// The device-link optimisation dialog: the device-link choice, the two data buttons above the
// reference and measured patch panes (made by the dialog before the build, ids 10081 and 10082),
// the guidance text, and the output name with its Save button.
wxSizer* OptDeviceLinkLayout(wxWindow* parent, bool callFit, bool setSizer);
