#pragma once

#include "VhColorTypeTrafo.h"
#include "VhXYZTrafoBase.h"

// Version 4 perceptual tables assume a reference medium whose black is not zero; these transforms
// move colours between that black and a zero black, keeping D50.

// Per component the straight line through (source black, destination black) and (source white,
// destination white); the mean of the two destination points where the source range is empty.
class VhXYZLinearBlackWhiteTrafo : public VhXYZTrafoBase
{
public:
    VhVector Apply(const VhVector& in) override;

protected:
    VhXYZLinearBlackWhiteTrafo();
};

class VhICC4ToZeroPerceptualBlackPointTrafo : public VhXYZLinearBlackWhiteTrafo
{
public:
    VhICC4ToZeroPerceptualBlackPointTrafo();
};

class VhZeroToICC4PerceptualBlackPointTrafo : public VhXYZLinearBlackWhiteTrafo
{
public:
    VhZeroToICC4PerceptualBlackPointTrafo();
};

// The same on CIE L* alone: the reference black's L* (800 / 255) goes to 0, 100 stays, a* and b*
// pass; lightnesses below the reference black become negative, none is clipped.
class VhICC4ToZeroLScalingTrafo : public VhColorTypeTrafo
{
public:
    // The L* of the version 4 perceptual reference black.
    static constexpr double ReferenceBlackL = 800.0 / 255.0;

    VhICC4ToZeroLScalingTrafo() = default;

    // 'Lab ' for any input type.
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
};

class VhZeroToICC4LScalingTrafo : public VhICC4ToZeroLScalingTrafo
{
public:
    VhZeroToICC4LScalingTrafo() = default;

    VhVector Apply(const VhVector& in) override;
};
