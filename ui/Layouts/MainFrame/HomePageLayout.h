#pragma once

class wxSizer;
class wxWindow;

// The home page: an empty page book, which the main window fills with the home panel, beside a
// 250-pixel strip.
wxSizer* HomePageLayout(wxWindow* parent, bool callFit, bool setSizer);
