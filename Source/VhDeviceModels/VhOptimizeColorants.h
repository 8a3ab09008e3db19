#pragma once

#include "VhMatrix.h"
#include "VhMinimize.h"
#include "VhVector.h"

#include <cstdint>

class VhRGBXYZBaseTrafo;

// Fits the three primaries of an additive RGB model to measured colours (DeltaE 1976 under the
// model's white), keeping the model's white and black.
class VhOptimizeColorants : public VhErrorFunc
{
public:
    // Device colours (RGB 0..255) and measured colours one per column, of equal counts. The
    // model is not retained; it holds the fitted primaries afterwards. Answers the final error.
    double Fit(VhRGBXYZBaseTrafo* model, const VhMatrix& device, const VhMatrix& measured,
               bool zeroBlack);
    // point: X, Y, Z of red, green and blue. The error is the mean of the samples' DeltaE plus
    // twice the largest (a lone outlier above the next two together is damped); the residual is
    // that error alone, since the minimiser's prediction works in residual space and samples
    // are many.
    double Error(VhVector& residual, VhVector& point) override;

private:
    void SetModelPrimaries(const VhVector& point);

    VhRGBXYZBaseTrafo* m_Model = nullptr;
    VhMatrix m_Device;
    VhMatrix m_Measured;
    VhVector m_White;
    VhVector m_Black;
};
