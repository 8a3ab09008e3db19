#pragma once

#include "VhColors.h"
#include "VhTrafo.h"

#include <cstdint>

// A transform between colours of known types: its channel counts follow from the colour types
// that the subclass reports. Made only as part of a subclass.
class VhColorTypeTrafo : public VhTrafo
{
public:
    // Channels of the source type.
    int32_t GetSrcDim() const override;
    // Channels of the destination type for the source type; srcDim when that type is 0.
    int32_t GetDstDim(int32_t srcDim) const override;

protected:
    VhColorTypeTrafo() = default;
};
