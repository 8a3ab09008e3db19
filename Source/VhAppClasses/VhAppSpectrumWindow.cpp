/*
 * Keeps the spectrum of one patch and sends it to its window as a small data base in text form.
 * The model's handle also serves as the window's address in its messages.
 */
#include "VhAppSpectrumWindow.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"

VhAppSpectrumWindow::VhAppSpectrumWindow() : VhCommObject(0, true)
{
    SetPartner(GetHandle());
}

void VhAppSpectrumWindow::Show()
{
    SendToUI(VhCommMessage(VhShowSpectrumWindow, 0, GetHandle(), VhString(""), 0));
}

void VhAppSpectrumWindow::SetSpectrum(int32_t patchIndex, const VhVector& spectrum,
                                      const VhString& name)
{
    if (VhIsSpectralColorType(spectrum.GetType()))
    {
        m_PatchIndex = patchIndex;
        m_Spectrum = spectrum;
    }
    else
    {
        // A rejected vector also drops the previous spectrum, and the send below still happens, so
        // the window is told with index -1 and an empty spectrum text.
        m_PatchIndex = -1;
        m_Spectrum = VhVector();
    }
    m_PatchId = name.IsEmpty() ? VhString::Format("%lld", (long long)patchIndex + 1) : name;
    SendSpectrum();
}

void VhAppSpectrumWindow::SendSpectrum()
{
    VhString spectrum;
    if (m_Spectrum.GetSize() > 0) m_Spectrum.Format(spectrum);
    VhDataBase data;
    data.SetString("PatchId", m_PatchId);
    data.SetString("Spectrum", spectrum);
    SendToUI(VhCommMessage(VhSpectrumCurve, GetHandle(), m_PatchIndex, data.ToText(), 0));
}

int32_t VhAppSpectrumWindow::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == VhCloseWindow) CloseWindow();
    return 0;
}

void VhAppSpectrumWindow::CloseWindow()
{
    // The user interface may answer the close message with one of its own during the send; the
    // flag prevents a second Release.
    if (m_Closed) return;
    m_Closed = true;
    SendToUI(VhCommMessage(VhCloseWindow, GetHandle(), 0, VhString(""), 0));
    Release();
}
