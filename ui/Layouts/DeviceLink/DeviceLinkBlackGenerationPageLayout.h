#pragma once

class wxSizer;
class wxWindow;

// The "Black Generation" notebook page of the device-link mode page: the groups
// "Black-Generation", "Black-Control-Range" and "Black-Point" with their sliders and value
// boxes, and the black-generation graph beside them.
wxSizer* DeviceLinkBlackGenerationPageLayout(wxWindow* parent, bool callFit, bool setSizer);
