#pragma once

class wxSizer;
class wxWindow;

// The profiles page of ink saving: the printer profile and the mode with its "Edit" button.
wxSizer* InkSavingProfilesPageLayout(wxWindow* parent, bool callFit, bool setSizer);
