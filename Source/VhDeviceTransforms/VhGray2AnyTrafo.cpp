/*
 * Apply chooses its route by the destination's channel count; from four channels on, the gray is
 * copied unscaled, so 40 gives black 40 on white.
 */
#include "VhGray2AnyTrafo.h"

#include "VhColorValues.h"
#include "VhColors.h"

VhGray2AnyTrafo::VhGray2AnyTrafo(VhColorType dstType) : VhColorTrafo(VhColorTypeGray, dstType) {}

VhVector VhGray2AnyTrafo::Apply(const VhVector& in)
{
    const double gray = in.GetValue(0);
    const VhColorType dstType = GetDstType(VhColorTypeGray);
    if (VhColorTypeChannels(dstType) < 4)
        return VhConvertColor(dstType, VhVector(1, VhColorTypeGray, &gray));
    VhVector out = VhWhiteColor(dstType);
    out.GetValueRef(3) = gray;
    return out;
}
