#pragma once

#include "VhwxDialog.h"

#include <wx/image.h>
#include <wx/window.h>

#include <cstdint>

// The splash picture with the about text; a click asks the engine's splash model to close.
class VhwxSplashPane : public wxWindow
{
public:
    static constexpr int kTextLeft = 10;
    static constexpr int kTextAboveBottom = 22;

    VhwxSplashPane(wxWindow* dialog, wxWindowID id, int32_t engineHandle, const wxString& file);

    // Paints the pane; the paint handler passes its own device context.
    virtual void Draw(wxDC& dc);
    int32_t GetEngineHandle() const { return m_EngineHandle; }
    const wxImage& GetImage() const { return m_Image; }

protected:
    void OnPaint(wxPaintEvent& event);
    // Sends the close request; the engine's answer closes the window.
    virtual void OnLeftDown(wxMouseEvent& event);

private:
    int32_t m_EngineHandle;
    wxImage m_Image;
};

// The splash window the engine's splash model opens at start and closes again. At most one exists.
class VhwxPeltoSplashDlg : public VhwxDialog
{
public:
    static constexpr int kPaneId = 10283;

    explicit VhwxPeltoSplashDlg(int32_t engineHandle);
    ~VhwxPeltoSplashDlg() override;

    // The splash window while it is open; null otherwise.
    static VhwxPeltoSplashDlg* GetCurrent();
    // Closes the open splash window at once, without asking its model; nothing without one.
    static void CloseCurrent();

    // The engine's close: the window is no longer the open splash from here on.
    void CloseWindow() override;

    VhwxSplashPane* GetPane() const { return m_Pane; }

private:
    VhwxSplashPane* m_Pane = nullptr;
};

// The open splash window, or a new one for the model's handle centred on the first monitor; not
// shown yet.
VhwxPeltoSplashDlg* VhwxShowSplash(int32_t engineHandle);
