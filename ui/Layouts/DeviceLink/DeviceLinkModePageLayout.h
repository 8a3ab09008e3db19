#pragma once

class wxSizer;
class wxWindow;

// The device-link mode page: the mode chooser, a separator rule in the device-link line colour
// and a notebook with the pages "Rendering", "Exceptions" and "Black Generation".
wxSizer* DeviceLinkModePageLayout(wxWindow* parent, bool callFit, bool setSizer);
