#pragma once

#include "VhwxWinBase.h"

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

private:
    wxWindow* m_Page = nullptr;
};
