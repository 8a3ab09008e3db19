#pragma once

#include "VhInterpolation.h"

// Interpolates between values at the 2^n corners of a device's value cube (corner order of
// VhHyperSquareTrafo): the input is normalised to 0..1 per channel and weighted by the pyramid
// rule. The caller sets the corners and their values with SetPoints.
class VhHyperSquareTrafoPointInterpolation : public VhPointInterpolation
{
public:
    VhHyperSquareTrafoPointInterpolation() = default;

    VH_CAST_CLASS(VhHyperSquareTrafoPointInterpolation, VhPointInterpolation)
    VhVector GetWeights(const VhVector& in) override;
};
