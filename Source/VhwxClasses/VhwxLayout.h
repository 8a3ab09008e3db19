#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include <initializer_list>

class wxBookCtrlBase;
class wxControl;
class wxPanel;
class wxSizer;
class wxSizerItem;
class wxWindow;

// What every window layout is built from. A layout adds each control, nested sizer and spacer
// with the placement of its table, whose defaults these are; the flags pass through VhSizerFlags,
// so the toolkit's consistency checks stay on while the table's flags are kept as written.
constexpr int VhLayoutDefaultFlags = int(wxALIGN_CENTER) | int(wxALL);
constexpr int VhLayoutDefaultBorder = 5;
// Placements the page tables share: fill the row, a border on three sides, a right-aligned
// caption, a check box.
constexpr int VhLayoutFillFlags = int(wxEXPAND) | int(wxALIGN_CENTER_VERTICAL);
constexpr int VhLayoutUpperFlags = int(wxLEFT) | int(wxRIGHT) | int(wxTOP);
constexpr int VhLayoutLabelFlags = int(wxALIGN_CENTER_VERTICAL) | int(wxALIGN_RIGHT) | int(wxALL);
constexpr int VhLayoutCheckFlags = int(wxALIGN_CENTER_VERTICAL) | int(wxALL);

wxSizerItem* VhLayoutAdd(wxSizer* sizer, wxWindow* window, int proportion = 0,
                         int flags = VhLayoutDefaultFlags, int border = VhLayoutDefaultBorder);
wxSizerItem* VhLayoutAdd(wxSizer* sizer, wxSizer* child, int proportion = 0,
                         int flags = VhLayoutDefaultFlags, int border = VhLayoutDefaultBorder);
wxSizerItem* VhLayoutAddSpacer(wxSizer* sizer, int width, int height, int proportion = 0,
                               int flags = VhLayoutDefaultFlags,
                               int border = VhLayoutDefaultBorder);

// The end of every layout: with setSizer the top sizer replaces (and deletes) the parent's sizer,
// and with callFit as well the parent is fitted to it and takes its minimal size as its minimum.
// Without setSizer the parent stays untouched and the caller owns the sizer. Returns top.
wxSizer* VhLayoutFinish(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer);

// A layout builder: content made on the parent, top sizer returned.
using VhLayoutBuilder = wxSizer* (*)(wxWindow* parent, bool callFit, bool setSizer);

// A page of a book or notebook: a panel on the book that owns the sizer its builder makes,
// added at the end with its text, not selected and without image.
wxPanel* VhLayoutAddPage(wxBookCtrlBase* book, const wxString& text, VhLayoutBuilder builder);
// The same on a page that scrolls where its book is given less room than its content.
wxPanel* VhLayoutAddScrolledPage(wxBookCtrlBase* book, const wxString& text,
                                 VhLayoutBuilder builder);
// A page that keeps its content's width and scrolls up and down when the book is lower than
// the content, so that a tall tab never asks the book for its whole height.
wxPanel* VhLayoutAddTallPage(wxBookCtrlBase* book, const wxString& text, VhLayoutBuilder builder);

// Lays a sizer out again where it stands now. Inside a window that scrolls, a sizer keeps the
// place the window's last layout gave it, which the scrolling since has left; the window's own
// layout puts its content where it now is.
void VhLayoutAgain(wxSizer* sizer);

// Every notebook and splitter below the window keeps at least the size its largest page or its
// panes need, not only the size its layout gave it, so that nothing in them is cut; inner ones
// first.
void VhLayoutFitContainers(wxWindow* root);

// A field that shows numbers is made wide enough for the widest of its texts in its own font;
// the width the layout gave it stays the least.
void VhLayoutFitNumberField(wxControl* field, std::initializer_list<wxString> widest);

// The rule for the value fields of a built window: a text field that follows a slider in the
// same sizer is fitted to the slider's range, a spin control to its own, in every window below
// root.
void VhLayoutFitValueFields(wxWindow* root);
