#pragma once

#include "VhwxWinBase.h"

#include <wx/event.h>

class wxListEvent;
class wxWindow;

// Runs the batch page of the main window for the engine's batch model, whose handle becomes the
// partner when the model opens.
class VhwxABXBatchObj : public VhwxCommObject
{
public:
    VhwxABXBatchObj() : VhwxCommObject(0) {}

    // The page whose job list 10144 the object serves.
    virtual void SetPage(wxWindow* page) { m_Page = page; }
    // Column 2 of the job list takes the width the other columns leave, at least 50 pixels;
    // nothing without the list.
    virtual void FitColumns();
    // The command events of the page, passed on by the main window. The page's controls come with
    // its contents; until then none of them asks for an answer.
    virtual void HandleCommand(wxCommandEvent&) {}
    // Events of the job list wait for the batch model; the type of the last one, 0 when none
    // waits.
    virtual void OnListEvent(wxListEvent& event);
    wxEventType GetPendingListEvent() const { return m_PendingListEvent; }
    virtual void OnIdle() {}

private:
    wxWindow* m_Page = nullptr;
    wxEventType m_PendingListEvent = 0;
};
