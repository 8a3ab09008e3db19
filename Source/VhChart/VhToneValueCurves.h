#pragma once

#include "VhLinearization.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

// Per ink channel: the nominal tone values of its ramp (percent, ascending), the tone value
// increase measured at each, the density of each, and curves from nominal to printed value and
// to density / 100 (fractions 0..1) fitted through them, so that any nominal value can be looked
// up. Copies share the vectors.
class VhToneValueCurves
{
public:
    // From a chart pair: one entry per device channel (RGB and CMY read as CMYK by full under-colour
    // removal). A channel whose ramp does not reach from paper to the solid keeps no values and
    // identity curves; when no channel has such a ramp the record is left empty.
    void Build(const VhMatrix& device, const VhMatrix& measured);
    // Grows the record to channel + 1 channels when needed; the sizes of the two vectors must
    // agree. VhIndexError for a channel below 0 or not below VhMaxColorChannels.
    void SetChannel(int32_t channel, const VhVector& nominal, const VhVector& increase);
    // The channel's nominal tone values; VhIndexError for a channel the record does not hold.
    VhVector GetVector(int32_t channel) const;
    // The tone value increase in percent at a nominal tone value in percent, from the curve.
    double GetTVI(int32_t channel, double nominal) const;
    // The density at a nominal tone value in percent, from the density curve.
    double GetDensity(int32_t channel, double nominal) const;
    VhVector GetTVIVector(int32_t channel) const;
    bool HasData() const { return !m_Nominal.empty(); }
    int32_t GetChannelCount() const { return static_cast<int32_t>(m_Nominal.size()); }
    void Clear();

private:
    void CheckChannel(int32_t channel) const;

    std::vector<VhVector> m_Nominal;
    std::vector<VhVector> m_Increase;
    std::vector<VhVector> m_Density;
    std::vector<VhCurveLinearization> m_IncreaseCurves;
    std::vector<VhCurveLinearization> m_DensityCurves;
};
