#pragma once

#include "VhTrafo.h"

// Replaces colours whose chain input lies at or below a black point by a replacement black. It
// sees the chain input through its reference vector, which a VhSetRefVectorTrafo earlier in the
// chain records; without a reference vector or black point colours pass unchanged.
class VhClipBlackTrafo : public VhRefTrafo
{
public:
    // The black point is kept as Lab; an empty replacement means the full-ink black of the
    // colour's type.
    VhClipBlackTrafo(const VhVector& blackPoint, const VhVector& replacement);

    VH_CAST_CLASS(VhClipBlackTrafo, VhRefTrafo)
    VhVector Apply(const VhVector& in) override;

private:
    VhVector m_BlackPoint;
    VhVector m_Replacement;
};
