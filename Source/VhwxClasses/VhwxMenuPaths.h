#pragma once

#include "VhString.h"

class wxMenu;
class wxMenuBar;

// Menus named by '/'-separated paths such as "Tools/Inspect/Header": every part but the last names
// a menu or submenu, the last one the entry. What is missing is made; entries go at the end.

// The menu the path names, made where missing; null when a part names an entry without submenu.
// The top-level title is found with the bar's own search, which ignores mnemonics; deeper parts
// match the entry text exactly. VhIndexError for a path without any part.
wxMenu* VhFindOrCreateMenu(wxMenuBar* bar, const VhString& path);
// Adds the entry (a separator for the label "-" or an empty one) to the menu before the last '/'
// ("Tools" without one); nothing when that menu cannot be found or made. With bitmapFlag >= 0 the
// entry carries an 8 x 16 placeholder picture. VhIndexError for an empty path.
void VhAddMenuItem(wxMenuBar* bar, int id, const VhString& path, int bitmapFlag,
                   const VhString& help);
