#pragma once

#include "VhColorTypeTrafo.h"
#include "VhObjectPtr.h"

#include <cstdint>

// Evaluates another transform for inputs outside their colour type's range: the input is brought
// into the range, the transform applied there, and the result extended by one of six rules.
// Inside the range every rule gives the transform's own result.
class VhExtrapolationTrafo : public VhColorTypeTrafo
{
public:
    static constexpr int32_t ModePointMirror = 0;
    static constexpr int32_t ModeClip = 1;
    static constexpr int32_t ModeChannelMirror = 2;
    // CMY input, CMYK (or more) output: overflow beyond the range goes partly into black.
    static constexpr int32_t ModeBlackOverflow = 3;
    static constexpr int32_t ModeLinearFromMiddle = 4;
    static constexpr int32_t ModeRadial = 5;

    VhExtrapolationTrafo() = default;

    VH_CAST_CLASS(VhExtrapolationTrafo, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Retains the transform; with adopt the caller's reference is taken over instead.
    virtual void SetTrafo(VhTrafo* trafo, bool adopt);
    virtual void SetMode(int32_t mode);

private:
    VhVector BlackOverflow(const VhVector& in, const VhVector& inside, VhVector y) const;

    int32_t m_Mode = ModePointMirror;
    VhObjectPtr<VhTrafo> m_Trafo;
};
