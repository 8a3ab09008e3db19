#pragma once

class wxSizer;
class wxWindow;

// The header of the printer-profile mode pages: "Mode:", a wide choice, "Rename..." and
// "Delete" with the ids firstId to firstId + 3, kept 50 pixels from both edges of the page.
wxSizer* LayoutModeHeader(wxWindow* parent, int firstId);
