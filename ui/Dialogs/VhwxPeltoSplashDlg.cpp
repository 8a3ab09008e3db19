/*
 * Shows a borderless start picture with the about text and keeps track of the one open splash
 * window. VhwxShowSplash creates the window or returns the open one, and the pane paints it. A
 * click only sends a close request for the engine handle, whereas CloseCurrent takes the window
 * down itself and informs the engine afterwards. Both ways of closing clear the shared pointer
 * before the window is deleted.
 */
#include "VhwxPeltoSplashDlg.h"

#include "StartLayouts.h"
#include "VhAppCopyrightText.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhwxApp.h"
#include "VhwxPictures.h"
#include "VhwxUtils.h"

#include <wx/dcbuffer.h>

namespace
{
// Does not own the window. The constructor sets it, and closing or destruction clears it.
VhwxPeltoSplashDlg* g_Splash = nullptr;
} // namespace

VhwxSplashPane::VhwxSplashPane(wxWindow* dialog, wxWindowID id, int32_t engineHandle,
                               const wxString& file)
    : wxWindow(dialog, id, wxDefaultPosition, wxSize(-1, -1), 0, "panel"),
      m_EngineHandle(engineHandle), m_Image(VhReadPngImage(file))
{
    // Without a readable picture the pane has no size.
    const wxSize size = m_Image.IsOk() ? m_Image.GetSize() : wxSize(0, 0);
    SetSize(size);
    SetMinSize(size);
    // Required by the buffered paint context in OnPaint, and it keeps the background from being
    // erased separately.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxSplashPane::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { OnLeftDown(event); });
}

void VhwxSplashPane::Draw(wxDC& dc)
{
    if (m_Image.IsOk()) dc.DrawBitmap(wxBitmap(m_Image), 0, 0, false);
    dc.SetTextForeground(VhColourFromLanguage("SplashTextColor", "242 242 242"));
    dc.SetFont(VhDeriveFont(GetFont(), 80, 0, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                            wxFONTWEIGHT_NORMAL, false, wxString()));
    const int height = m_Image.IsOk() ? m_Image.GetHeight() : 0;
    // The place is counted from the picture's lower edge: a height of 300 puts the text at 278.
    dc.DrawText(VhToWxString(VhAboutText(true)), kTextLeft, height - kTextAboveBottom);
}

void VhwxSplashPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void VhwxSplashPane::OnLeftDown(wxMouseEvent&)
{
    // A pane without an engine handle ignores clicks.
    if (m_EngineHandle <= 0) return;
    VhwxCommObject sender(0);
    sender.SendToApp(VhCommMessage(VhCloseWindow, m_EngineHandle, 0, VhString(), 0));
}

VhwxPeltoSplashDlg::VhwxPeltoSplashDlg(int32_t engineHandle)
    : VhwxDialog(engineHandle, nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxBORDER_NONE | wxSTAY_ON_TOP, "dialog")
{
    g_Splash = this;
    m_Pane = new VhwxSplashPane(this, kPaneId, engineHandle, "Splash.png");
    SplashDialogLayout(this, true, true);
    if (!VhwxApp::GetInstance()->GetDataBase()->GetBool("KelvanorOEM", false)) SetTransparent(224);
}

VhwxPeltoSplashDlg::~VhwxPeltoSplashDlg()
{
    // A new splash may have been registered while this window was waiting for deletion; its entry
    // must stay.
    if (g_Splash == this) g_Splash = nullptr;
}

void VhwxPeltoSplashDlg::CloseWindow()
{
    if (g_Splash == this) g_Splash = nullptr;
    VhwxDialog::CloseWindow();
}

VhwxPeltoSplashDlg* VhwxPeltoSplashDlg::GetCurrent()
{
    return g_Splash;
}

void VhwxPeltoSplashDlg::CloseCurrent()
{
    VhwxPeltoSplashDlg* splash = g_Splash;
    if (!splash) return;
    // Gone for everyone at once, although the toolkit deletes the window later.
    g_Splash = nullptr;
    // Read while the window is still certain to be there.
    const int32_t model = splash->GetPartner();
    splash->Hide();
    // A top-level window is deleted only later, in idle time, so the pointer can still be used for
    // the message below.
    splash->Destroy();
    // The model releases itself; its answer finds the window on its way out and is ignored.
    if (model > 0) splash->SendToApp(VhCommMessage(VhCloseWindow, model, 0, VhString(), 0));
}

VhwxPeltoSplashDlg* VhwxShowSplash(int32_t engineHandle)
{
    // An open window keeps the handle it was created with; the one passed in is then not used.
    if (VhwxPeltoSplashDlg* splash = VhwxPeltoSplashDlg::GetCurrent()) return splash;
    auto* splash = new VhwxPeltoSplashDlg(engineHandle);
    VhCentreOnMonitor(splash, 0);
    return splash;
}
