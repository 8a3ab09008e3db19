#pragma once

class wxTopLevelWindow;

// Puts a shown top-level window above the others without making it the active one, so a panel
// that follows its owner keeps standing over it while the keyboard stays with the owner. The
// toolkit's own Raise also activates the window.
void VhwxRaiseWithoutFocus(wxTopLevelWindow& window);
