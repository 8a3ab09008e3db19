#pragma once

#include "VhwxWinBase.h"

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

private:
    wxWindow* m_Page = nullptr;
};
