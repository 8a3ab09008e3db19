/*
 * Looks both channel counts up on each call, so they follow the types a subclass currently
 * reports.
 */
#include "VhColorTypeTrafo.h"

int32_t VhColorTypeTrafo::GetSrcDim() const
{
    return VhColorTypeChannels(GetSrcType());
}

int32_t VhColorTypeTrafo::GetDstDim(int32_t srcDim) const
{
    const VhColorType type = GetDstType(GetSrcType());
    return type != 0 ? VhColorTypeChannels(type) : srcDim;
}
