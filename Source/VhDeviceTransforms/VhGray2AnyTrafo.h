#pragma once

#include "VhColorTrafo.h"

// Turns a gray value into a colour of the destination type: converted for types of up to three
// channels, and as the black channel (channel 3) of an otherwise white colour for four or more.
class VhGray2AnyTrafo : public VhColorTrafo
{
public:
    explicit VhGray2AnyTrafo(VhColorType dstType);

    VH_CAST_CLASS(VhGray2AnyTrafo, VhColorTrafo)
    // Value 0 of the input is the gray, whatever the input's type.
    VhVector Apply(const VhVector& in) override;
};
