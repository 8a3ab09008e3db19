#pragma once

class VhwxBitmapButton;
class VhwxBook;
class wxSizer;
class wxString;
class wxWindow;
class wxSize;

// The main window's content in the standard edition: the top banner, the home button beside the
// tab-less book of every workflow page, the separator rule, the status line with "Back", "Next"
// and help, and the bottom banner. The banners 10200 and 10208 must exist on the parent: when
// one is missing the build throws VhError 3 before it adds anything. Stores the status row.
wxSizer* MainFrameLayout(wxWindow* parent, bool callFit, bool setSizer);

// What both main-frame layouts share.
// Throws VhError 3 naming the first of the banners 10200 and 10208 that is not a child of the
// parent.
void MainFrameCheckBanners(wxWindow* parent);
// The parent's own child of that id; null when there is none.
wxWindow* MainFrameBanner(wxWindow* parent, int id);
// The parent's own child of that id, which a layout places but does not make; throws VhError 3
// when it is missing.
wxWindow* LayoutExistingWindow(wxWindow* parent, int id);
// The 17 pages of the workflows, in the order that gives every page its index in both editions.
void MainFrameAddPages(VhwxBook* book);
// An image button with its normal picture from a PNG file in the current folder; without a
// readable file it has no picture and keeps its size.
VhwxBitmapButton* MainFrameImageButton(wxWindow* parent, int id, const wxSize& size,
                                       const wxString& file);

// Of the latest build of the standard layout, for the main window's status line.
extern wxSizer* gStatusRowSizer;
