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

private:
    wxWindow* m_Frame;
};
