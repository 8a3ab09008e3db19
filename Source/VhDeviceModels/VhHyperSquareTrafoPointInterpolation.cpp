#include "VhHyperSquareTrafoPointInterpolation.h"

#include "VhColorTrafo.h"
#include "VhHyperSquareTrafo.h"
#include "VhObject.h"

void* VhHyperSquareTrafoPointInterpolation::CastTo(const char* name)
{
    return VhStrEqual(name, "VhHyperSquareTrafoPointInterpolation")
               ? this
               : VhPointInterpolation::CastTo(name);
}

const char* VhHyperSquareTrafoPointInterpolation::ClassName() const
{
    return "VhHyperSquareTrafoPointInterpolation";
}

VhVector VhHyperSquareTrafoPointInterpolation::GetWeights(const VhVector& in)
{
    VhVector norm;
    VhColorToNorm(norm, in);
    return VhHyperSquareTrafo::Weights(VhHyperSquarePyramid, norm);
}
