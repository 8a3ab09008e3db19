#pragma once

#include "VhColorLinearization.h"
#include "VhTrafo.h"

#include <cstdint>

// The tone curve of a gray profile between engine gray (0 = no ink) and the PCS: from 'GRAY' to
// the D50 white scaled by the curve ('XYZ ') or to L* = 100 curve ('Lab '), or back through the
// inverse curve. Results are colours, not normalised values.
class VhGrayTRCTrafo : public VhTrafo
{
public:
    VhGrayTRCTrafo();

    VH_CAST_CLASS(VhGrayTRCTrafo, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    virtual void SetSrcType(VhColorType type);
    virtual void SetDstType(VhColorType type);
    // The tone curve from the device scale (0 = black) to luminance, to be filled by the caller.
    virtual VhColorLinearization& GetCurve();

private:
    VhColorType m_SrcType = 0;
    VhColorType m_DstType = 0;
    VhColorLinearization m_Curve;
};
