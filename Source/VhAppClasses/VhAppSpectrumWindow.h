#pragma once

#include "VhCommandNames.h"
#include "VhCommObject.h"
#include "VhVector.h"

#include <cstdint>

// The model of the window that draws the spectrum of one patch. It owns itself and releases
// itself when the user interface closes the window.
class VhAppSpectrumWindow : public VhCommObject
{
public:
    VhAppSpectrumWindow();

    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void Show();
    // A vector of a non-spectral type clears the spectrum (patch index -1). An empty name shows
    // the patch number index + 1.
    virtual void SetSpectrum(int32_t patchIndex, const VhVector& spectrum, const VhString& name);
    // "PatchId" and "Spectrum" as a data base in command 4691.
    virtual void SendSpectrum();
    virtual void CloseWindow();

    int32_t GetPatchIndex() const { return m_PatchIndex; }
    VhString GetPatchId() const { return m_PatchId; }
    const VhVector& GetSpectrum() const { return m_Spectrum; }

private:
    int32_t m_PatchIndex = -1;
    VhString m_PatchId;
    VhVector m_Spectrum;
    bool m_Closed = false;
};
