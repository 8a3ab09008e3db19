/*
 * Shows pop-up menus through one replaceable function and turns the choice into a menu command
 * event.
 */
#include "VhwxPopupMenu.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <utility>

namespace
{
int ChoosePopupEntryNatively(wxWindow& window, wxMenu& menu, const wxPoint& position)
{
    return window.GetPopupMenuSelectionFromUser(menu, position);
}

VhPopupMenuChooser& PopupMenuChooser()
{
    // A local static is made at first use, so a chooser can be set during the start-up of other
    // static objects.
    static VhPopupMenuChooser chooser = ChoosePopupEntryNatively;
    return chooser;
}
} // namespace

VhPopupMenuChooser VhSetPopupMenuChooser(VhPopupMenuChooser chooser)
{
    // Calling an empty std::function would throw, so the stored chooser is never empty.
    if (!chooser) chooser = ChoosePopupEntryNatively;
    return std::exchange(PopupMenuChooser(), std::move(chooser));
}

int VhChoosePopupMenuEntry(wxWindow& window, wxMenu& menu, const wxPoint& position)
{
    return PopupMenuChooser()(window, menu, position);
}

void VhPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& position)
{
    if (!window || !menu) return;
    const int chosen = VhChoosePopupMenuEntry(*window, *menu, position);
    if (chosen == wxID_NONE) return;
    wxCommandEvent event(wxEVT_MENU, chosen);
    event.SetEventObject(menu);
    // Going through GetEventHandler lets handlers pushed onto the window see the event too.
    window->GetEventHandler()->ProcessEvent(event);
}
