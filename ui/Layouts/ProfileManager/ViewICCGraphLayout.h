#pragma once

class wxSizer;
class wxWindow;

// The panel's graph pane (10003, made by the panel first), keeping its aspect ratio over the
// panel's width.
wxSizer* ViewICCGraphLayout(wxWindow* parent, bool callFit, bool setSizer);
