#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxMenu;
class wxWindow;

// Every pop-up menu of the program goes through one chooser, which shows the menu on the window at
// a point in its client coordinates and returns the id of the entry chosen, wxID_NONE for none.
// The native menu waits for a user, so tests replace the chooser. Returns the previous chooser;
// an empty one restores the default.
using VhPopupMenuChooser =
    std::function<int(wxWindow& window, wxMenu& menu, const wxPoint& position)>;
VhPopupMenuChooser VhSetPopupMenuChooser(VhPopupMenuChooser chooser);

// The id of the entry the chooser picks, wxID_NONE when the menu is dismissed.
int VhChoosePopupMenuEntry(wxWindow& window, wxMenu& menu, const wxPoint& position);

// Lets the chooser pick from the menu; a choice reaches the window as a menu command event with
// the entry's id, which travels up to its parents as the toolkit's own menu events do. Nothing
// for no window or no menu.
void VhPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& position);
