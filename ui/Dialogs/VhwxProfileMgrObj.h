#pragma once

#include "VhwxWinBase.h"

#include <wx/event.h>

class wxChildFocusEvent;
class wxListEvent;
class wxSplitterEvent;
class wxWindow;

// Runs the profile-manager page of the main window for the engine's profile-manager model, whose
// handle becomes the partner when the model opens.
class VhwxProfileMgrObj : public VhwxCommObject
{
public:
    VhwxProfileMgrObj() : VhwxCommObject(0) {}

    virtual void BindPage(wxWindow* page) { m_Page = page; }
    wxWindow* GetPage() const { return m_Page; }
    // Asks the model for a new profile list, unless a message is being delivered: the request
    // must not re-enter the delivery.
    virtual void RefreshProfiles();
    // The command events of the page, passed on by the main window. The page's controls come with
    // its contents; until then none of them asks for an answer.
    virtual void HandleCommand(wxCommandEvent&) {}

    // The page is laid out again at the next tick of the main window's timer.
    virtual void OnSize() { m_LayoutDue = true; }
    // The pending layout and list event are done.
    virtual void OnTimer();
    bool IsLayoutDue() const { return m_LayoutDue; }
    // A selection in the profile list 10036 (not while a message is being delivered) or a column
    // right-click waits for the next tick; the type of the waiting event, 0 when none waits.
    virtual void OnListEvent(wxListEvent& event);
    wxEventType GetPendingListEvent() const { return m_PendingListEvent; }
    // The page's details panel and splitter come with its contents.
    virtual void OnChildFocus(wxChildFocusEvent&) {}
    virtual void OnSplitterSash(wxSplitterEvent&) {}
    virtual void OnIdle() {}

private:
    wxWindow* m_Page = nullptr;
    bool m_LayoutDue = false;
    wxEventType m_PendingListEvent = 0;
};
