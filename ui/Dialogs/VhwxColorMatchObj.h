#pragma once

#include "VhwxWinBase.h"

#include <cstdint>

class wxCommandEvent;
class wxWindow;

// Runs the colour-match page of the main window for the engine's colour-match model: shows what
// the model reports and forwards the user's choices. It keeps no state but whether the model says
// a conversion can be stopped and the image it shows, beside which the load dialog opens.
class VhwxColorMatchObj : public VhwxCommObject
{
public:
    VhwxColorMatchObj(wxWindow* host, int32_t engineHandle);

    // The model's handle becomes the partner, and files dropped on the page's load button, file
    // name and preview go to the model.
    virtual void Attach(int32_t handle);
    int32_t GetEngineHandle() const { return GetPartner(); }
    // The command events of the page, passed on by the main window. Events raised while a message
    // is being delivered come from the model's own updates and are not echoed back. Returns 1 when
    // the event was one of the page's.
    virtual int OnCommand(wxCommandEvent& event);
    int32_t HandleMessage(const VhCommMessage& message) override;

    bool IsRunning() const { return m_Running; }

private:
    void ApplyCommandState(int32_t command, bool possible);
    void FreezeOrThaw(const VhString& text);
    void ShowPreview(const VhString& text);
    void ChooseSourceFile();
    void Send(int32_t command, int32_t value1, const VhString& text = VhString());

    wxWindow* m_Host;
    bool m_Running = false;
    VhString m_SourcePath;
};
