/*
 * Supplies the base interpolation with corner weights, taken from VhHyperSquareTrafo so that they
 * follow its corner order.
 */
#include "VhHyperSquareTrafoPointInterpolation.h"

#include "VhColorTrafo.h"
#include "VhHyperSquareTrafo.h"
#include "VhObject.h"

VhVector VhHyperSquareTrafoPointInterpolation::GetWeights(const VhVector& in)
{
    VhVector norm;
    VhColorToNorm(norm, in);
    return VhHyperSquareTrafo::Weights(VhHyperSquarePyramid, norm);
}
