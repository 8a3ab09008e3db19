#pragma once

#include "VhAppMeasHandheldReflective.h"

class VhString;

// TECHKON SpectroDens and SpectroJet: the hand-held family's patches and strips, plus the
// instrument's own options, which the user interface reads and changes. The SpectroJet's filter
// and scan parameters are kept in the preferences and given back on every opening.
class VhAppMeasTechkonReflective : public VhAppMeasHandheldBase
{
public:
    VhAppMeasTechkonReflective() = default;
    ~VhAppMeasTechkonReflective() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    // Nothing without a device-name text; a failure stops measuring and passes on without an
    // alert.
    VhMeasDevice* OpenDevice() override;
    // A strip counts only with exactly one reading per patch.
    void DoScanMeasurement() override { MeasureLineStrip(false, true); }

    // Each goes to an open instrument; without a device nothing happens.
    void SetScanParameters(const VhString& text);
    void SetMeasurementCondition(const VhString& text);
    void SetPolfilter(const VhString& text);
    void SetObserver(const VhString& text);
    void SetIlluminant(const VhString& text);
    void SetRemoveScanBoundaries(const VhString& text);

    // The instrument's option lists and current values to the user interface.
    void SendDeviceOptions();

protected:
    const char* GetDefaultDeviceName() const override { return ""; }
    const char* GetMeasClassName() const override { return "VhAppMeasTechkonReflective"; }

private:
    void SendOption(const char* key, const VhString& text);
    // The preference key of this device: its name without any "/", then the suffix.
    VhString PreferenceKey(const char* suffix) const;
};
