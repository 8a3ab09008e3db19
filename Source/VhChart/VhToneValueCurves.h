#pragma once

#include "VhLinearization.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

// Per ink channel: the nominal tone values of its ramp (percent, ascending), the tone value
// increase measured at each, and a curve from nominal to printed value (fractions 0..1) fitted
// through them, so that any nominal value can be looked up. Copies share the vectors.
class VhToneValueCurves
{
public:
    // Grows the record to channel + 1 channels when needed; the sizes of the two vectors must
    // agree. VhIndexError for a channel below 0 or not below VhMaxColorChannels.
    void SetChannel(int32_t channel, const VhVector& nominal, const VhVector& increase);
    // The channel's nominal tone values; VhIndexError for a channel the record does not hold.
    VhVector GetVector(int32_t channel) const;
    // The tone value increase in percent at a nominal tone value in percent, from the curve.
    double GetTVI(int32_t channel, double nominal) const;

private:
    void CheckChannel(int32_t channel) const;

    std::vector<VhVector> m_Nominal;
    std::vector<VhVector> m_Increase;
    std::vector<VhCurveLinearization> m_IncreaseCurves;
};
