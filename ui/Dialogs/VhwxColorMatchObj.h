#pragma once

#include "VhwxWinBase.h"

#include <cstdint>

class wxWindow;

// Runs the colour-match page of the main window for the engine's colour-match model.
class VhwxColorMatchObj : public VhwxCommObject
{
public:
    VhwxColorMatchObj(wxWindow* frame, int32_t engineHandle);

    // The model's handle becomes the partner, and files dropped on the page's image and profile
    // fields go to the model.
    virtual void BindModel(int32_t handle);
    int32_t GetEngineHandle() const { return GetPartner(); }
    // The command events of the page, passed on by the main window. The page's controls come with
    // its contents; until then none of them asks for an answer.
    virtual void HandleCommand(wxCommandEvent&) {}

private:
    wxWindow* m_Frame;
};
