#pragma once

class wxSizer;
class wxWindow;

// The device-link profiles page: source and destination profile with their info texts, and the
// device-link mode with its "Edit" button, in a form that takes 5/7 of the page's spare width.
// The choices start empty; the main window fills them.
wxSizer* DeviceLinkProfilesPageLayout(wxWindow* parent, bool callFit, bool setSizer);
