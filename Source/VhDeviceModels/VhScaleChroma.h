#pragma once

#include "VhTrafo.h"

#include <cstdint>

// Scales the chroma of colours by a factor that may vary over hue, in one of seven hue-based
// spaces; the result keeps that space's type. Raising chroma can push colours far outside any
// gamut, so by default the a and b of the result (seen as Lab) are pulled back to 130 at most.
class VhScaleChroma : public VhTrafo
{
public:
    VhScaleChroma();

    VH_CAST_CLASS(VhScaleChroma, VhTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Lab, Lcs, Luv, LCh, LChu, HLS or HSV; any other is VhWrongDataType.
    virtual void SetColorType(VhColorType type);
    // Mode 0 scales by the factor as it is; 1 to 3 fade it in over chroma up to the limit. A mode
    // outside 0..3 is VhArgErr and changes nothing.
    virtual void SetMode(int32_t mode, int32_t limitFlag);
    virtual void SetChromaFactor(double factor);
    // Factor over hue 0..1 (0..360 degrees); empty means 1.
    virtual void SetChromaFactorCurve(const VhVector& curve);
    virtual void SetChromaLimit(double limit);
    // Chroma limit over hue 0..1; empty means 100.
    virtual void SetChromaLimitCurve(const VhVector& curve);
    // The factor for a chroma at a hue in degrees.
    virtual double ChromaFactor(double chroma, double hue);

private:
    // The chroma components of v in place.
    void ScaleChroma(VhVector& v, double k) const;

    VhColorType m_ColorType = 0;
    int32_t m_Mode = 0;
    VhVector m_FactorCurve;
    VhVector m_LimitCurve;
    int32_t m_LimitFlag = 1;
};
