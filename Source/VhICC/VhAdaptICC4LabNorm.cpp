/*
 * Multiplies the second and third value of a copy by a factor fixed at construction, leaving the
 * caller's vector unchanged.
 */
#include "VhAdaptICC4LabNorm.h"

VhAdaptICC4LabNorm::VhAdaptICC4LabNorm(bool beforeTable)
    : VhColorTrafo(VhNormColorType(3), VhNormColorType(3)),
      m_Factor(beforeTable ? 256.0 / 255.0 : 256.0 / 257.0)
{
}

VhVector VhAdaptICC4LabNorm::Apply(const VhVector& in)
{
    VhVector out(in);
    out.Unshare();
    for (int32_t c = 1; c < 3 && c < out.GetSize(); ++c)
        out.GetValueRef(c) *= m_Factor;
    return out;
}
