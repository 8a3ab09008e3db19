#include "VhAppSplashDlg.h"

#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhSystem.h"

namespace
{
// Command 1011 from the user interface: the splash for 5000 ms. It owns itself from here on.
void OpenSplash(const VhCommMessage&)
{
    (new VhAppSplashDlg(5000))->Show();
}

VhCommandRegistration g_SplashCommand(VhShowSplash, &OpenSplash);
} // namespace

VhAppSplashDlg::VhAppSplashDlg(uint32_t displayMs) : VhCommObject(0, true), m_DisplayMs(displayMs)
{
    SetPartner(GetHandle());
}

void VhAppSplashDlg::Show()
{
    SendToUI(VhCommMessage(VhShowSplash, 0, GetHandle(), VhString("0"), 0));
    m_StartTime = VhSystem::GetClock();
}

int32_t VhAppSplashDlg::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == 0)
    {
        if (VhSystem::ElapsedClock(m_StartTime) >= m_DisplayMs) Close();
    }
    else if (message.GetCommand() == VhCloseWindow)
        Close();
    return 0;
}

void VhAppSplashDlg::Close()
{
    // The user interface may answer the close with a close of its own inside the send.
    if (m_Closed) return;
    m_Closed = true;
    SendToUI(VhCommMessage(VhCloseWindow, GetHandle(), 0, VhString(""), 0));
    Release();
}
