#pragma once

class wxSizer;
class wxWindow;

// The "Exceptions" notebook page of the device-link mode page: the exception mode, a grid of
// check boxes named after colour classes, the "Range:" slider and the "Highlights" group, beside
// the sample patch grid that the main window fills.
wxSizer* DeviceLinkExceptionsPageLayout(wxWindow* parent, bool callFit, bool setSizer);
