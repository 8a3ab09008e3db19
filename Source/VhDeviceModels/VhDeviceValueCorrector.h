#pragma once

#include "VhMatrix.h"

#include <cstdint>

class VhProgress;
class VhTrafo;

// Moves the device values of a measured chart towards their target colours, keeping each one's
// separation: the aim is the forward colour pushed by the measured error, and a patch keeps its
// device value when no aim is reached within 1.0.
class VhDeviceValueCorrector
{
public:
    // A negative metric keeps the inverse's default; patches within threshold of their target
    // stay.
    VhDeviceValueCorrector(int32_t metric, double threshold) : metric(metric), threshold(threshold)
    {
    }

    // One patch per column. aims, when given, receives the last aim tried per patch (in Lab).
    // VhArgErr without a forward transform.
    VhMatrix& Correct(VhMatrix& out, VhTrafo* forward, const VhMatrix& device,
                      const VhMatrix& measured, const VhMatrix& targets, VhMatrix* aims,
                      VhProgress* progress) const;

    int32_t metric;
    double threshold;
};
