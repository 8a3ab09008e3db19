#pragma once

#include "VhLinearization.h"

// The curves of a colour type: input vectors of a known colour type are normalised to 0..1
// before the curves and mapped back into their type's ranges after them; other vectors pass
// through the curves as they are.
class VhColorLinearization : public VhVectorLinearization
{
public:
    VhColorLinearization() = default;
    // One identity curve per channel of the type.
    explicit VhColorLinearization(VhColorType type);
    VhColorLinearization(const VhColorLinearization& other) = default;
    VhColorLinearization& operator=(const VhColorLinearization& other) = default;

    VH_CAST_CLASS(VhColorLinearization, VhVectorLinearization)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector ApplyForward(const VhVector& in) override;
    VhVector ApplyInverse(const VhVector& in) override;

    // Stores the type and makes the curve count its channel count.
    virtual void SetColorType(VhColorType type);

private:
    VhVector ApplyNormalised(const VhVector& in, bool inverse) const;

    VhColorType m_ColorType = 0;
};
