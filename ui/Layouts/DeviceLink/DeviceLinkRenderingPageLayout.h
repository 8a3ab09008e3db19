#pragma once

class wxSizer;
class wxWindow;

// The "Rendering" notebook page of the device-link mode page: rendering intent and compression,
// the "Merge:" and "Chroma:" sliders with their value boxes, the correction profile, and the
// compression graph beside them.
wxSizer* DeviceLinkRenderingPageLayout(wxWindow* parent, bool callFit, bool setSizer);
