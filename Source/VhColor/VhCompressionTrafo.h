#pragma once

#include "VhMatrix.h"
#include "VhToneCurves.h"
#include "VhXYZTrafoBase.h"

#include <cstdint>

// The rendering transforms that compress the source's tone range into the destination's instead
// of scaling it linearly. Used like every rendering transform: set the points, then apply.

// Per component through a gamma-linearised space: the darks are bent from the source black to the
// destination black and the lights from the source white to the destination white by Bezier
// curves, the middle kept.
class VhAbsCompressionTrafo : public VhXYZTrafoBase
{
public:
    explicit VhAbsCompressionTrafo(int32_t options);

    VhVector Apply(const VhVector& in) override;
};

// Per component a Bezier curve that leaves the black with the slope of the linear scaling and
// reaches the white with slope 1; linear outside the source range.
class VhRelCompressionTrafo : public VhAbsCompressionTrafo
{
public:
    explicit VhRelCompressionTrafo(int32_t options);

    VhVector Apply(const VhVector& in) override;
};

// In CAT02 cone space relative to the media, with a gain curve that follows the ratio of the two
// media's effective dynamic ranges; colours below the source black are bent softly instead of
// running on linearly. A medium whose effective range Es or Ed is not above 0, or whose white
// equals its black in a cone response, fails in Update with VhDivZero.
class VhPercCompressionTrafo : public VhXYZTrafoBase
{
public:
    explicit VhPercCompressionTrafo(int32_t options);

    VhVector Apply(const VhVector& in) override;
    void Update() override;

    double GetGain() const { return m_Curve.GetGain(); }

private:
    VhMatrix m_Cone;
    VhMatrix m_ConeInverse;
    VhVector m_ConeSrcBlack;
    VhVector m_ConeDstBlack;
    VhVector m_ConeSrcWhite;
    VhVector m_ConeDstWhite;
    VhGainCurve m_Curve;
};

// Moves only colours near the black (below a point 10 % above both blacks) towards the destination
// black and colours near the white (above a point 60 % up) towards the destination white, each by
// its own flag; everything between stays.
class VhMinCompressionTrafo : public VhXYZTrafoBase
{
public:
    VhMinCompressionTrafo(int32_t options, bool compressBlack, bool compressWhite);

    VhVector Apply(const VhVector& in) override;

private:
    bool m_CompressBlack = true;
    bool m_CompressWhite = true;
};

// The minimum compression at both ends.
class VhTestCompressionTrafo : public VhXYZTrafoBase
{
public:
    explicit VhTestCompressionTrafo(int32_t options);

    VhVector Apply(const VhVector& in) override;
};
