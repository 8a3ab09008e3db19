#pragma once

#include "VhColorTypeTrafo.h"

#include <cstdint>

// The complement of the first three channels of a colour, in percent: each becomes 100 - v and
// further channels pass unchanged, so an RGB-led device colour reads as the CMY-led one of the
// same inks. 'RGB ' values (0..255) are scaled to percent first. Source and destination are the
// one colour type it is made for.
class VhConvertRGBExToCMYExTrafo : public VhColorTypeTrafo
{
public:
    explicit VhConvertRGBExToCMYExTrafo(VhColorType type);

    VH_CAST_CLASS(VhConvertRGBExToCMYExTrafo, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

private:
    VhColorType m_Type;
};
