#pragma once

#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

class VhProgress;

// Smooths measured chart colours against their device values before a profile is built. Methods:
// 0 and -1 a Gaussian average over the samples, 1 each sample predicted by all the others, 2 each
// sample's residual against a printer model replaced by its neighbours' residuals, 3 the printer
// model's own prediction. Made for one call; nothing is kept between calls.
struct VhSmoothing
{
    explicit VhSmoothing(int32_t method) : method(method) {}

    // One colour per column in both matrices, the same number of columns. Method 2 returns Lab
    // for CIE measurements and works on CMY for RGB device values.
    VhMatrix Smooth(const VhMatrix& measured, const VhMatrix& device, VhProgress* progress) const;
    // The mean of the columns, each weighted 1 / (its length + 1), so that large entries count
    // less; no columns is VhArgErr.
    VhVector WeightedMean(const VhMatrix& matrix) const;

    int32_t method;
    // Smoothing width of method 0; 0 returns the measurements unchanged.
    double weight = 0.0;
    // The largest change of one colour (Euclidean) in methods 0 and 1.
    double limit = 1000000.0;

private:
    VhMatrix Interpolated(const VhMatrix& measured, const VhMatrix& device,
                          VhProgress* progress) const;
    VhMatrix LeftOut(const VhMatrix& measured, const VhMatrix& device, VhProgress* progress) const;
    VhMatrix ResidualSmoothed(const VhMatrix& measured, const VhMatrix& device,
                              VhProgress* progress) const;
    VhMatrix ModelPredicted(const VhMatrix& measured, const VhMatrix& device,
                            VhProgress* progress) const;
};
