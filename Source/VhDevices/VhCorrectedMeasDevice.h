#pragma once

#include "VhMeasDevice.h"
#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhTrafo.h"

#include <atomic>

// The layer on top of every device the manager opens: it applies a software correction to the
// measurements and answers whether the correction is active. Without a correction, or with it
// switched off, the inner device's results pass unchanged.
class VhCorrectedMeasDevice : public VhMeasDeviceLayer
{
public:
    // Takes over the caller's reference to the correction; the correction starts active.
    VhCorrectedMeasDevice(VhMeasDevice* device, VhTrafo* correction, const VhString& name);

    // Answers "GetCorrectionActive" ("1" or "0") and takes "SetCorrectionActive" ("1" switches it
    // on, any other value off); VhArgErr without a buffer of two bytes or without a value. Other
    // keys go to the inner device.
    int32_t Query(const char* key, const char* value, char* answer, int32_t answerSize) override;
    // A colorimetric result reaches the correction as XYZ, a spectral one as it is. VhArgErr
    // without an inner device.
    void Measure(VhVectorData& result) override;

    // With adopt the device takes over the caller's reference, without it takes one of its own.
    void SetCorrectionTrafo(VhTrafo* correction, bool adopt);
    VhTrafo* GetCorrectionTrafo() const { return m_Correction.Get(); }
    bool IsCorrectionActive() const { return m_CorrectionActive; }
    const VhString& GetName() const { return m_Name; }

private:
    VhString m_Name;
    VhObjectPtr<VhTrafo> m_Correction;
    // Switched through Query, which may come from a second thread while Measure runs.
    std::atomic<bool> m_CorrectionActive = true;
};
