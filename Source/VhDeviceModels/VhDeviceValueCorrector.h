#pragma once

#include "VhMatrix.h"

#include <cstdint>

class VhProgress;
class VhTrafo;

// Moves the device values of a measured chart towards their target colours, keeping each one's
// separation: the aim is the forward colour pushed by the measured error, a patch moves by the
// inverse's step from its forward colour to the aim, and it keeps its device value when no aim
// is reached within 1.0.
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

    // A device link fitted to a printed chart: source values, the destination values printed for
    // them and the colours measured on the print, with the colours the source values should give.
    // The printed values are corrected first; more than four source channels put the extra
    // channels' tone curves in front of the fitted model. One reference for the caller; VhArgErr
    // without a destination model.
    VhTrafo* CorrectedLink(VhTrafo* destinationModel, const VhMatrix& source,
                           const VhMatrix& printed, const VhMatrix& measured,
                           const VhMatrix& targets, VhProgress* progress) const;
    // The link with the correction measured on its print interpolated on top (the link is held by
    // the result). One reference for the caller; VhArgErr without link or destination model.
    VhTrafo* CorrectLink(VhTrafo* link, VhTrafo* destinationModel, const VhMatrix& source,
                         const VhMatrix& measured, const VhMatrix& targets,
                         VhProgress* progress) const;

    int32_t metric;
    double threshold;
};

// Device values of named colours re-fitted on their destination: the printed colours move to the
// targets and each colour keeps its separation (the corrector's run without aims).
class VhOptimizeDeviceValues
{
public:
    VhOptimizeDeviceValues(int32_t metric, double limit) : m_Corrector(metric, limit) {}

    // VhArgErr without a destination transform.
    VhMatrix& Run(VhMatrix& out, VhTrafo* destination, const VhMatrix& device,
                  const VhMatrix& measured, const VhMatrix& targets, VhProgress* progress) const
    {
        return m_Corrector.Correct(out, destination, device, measured, targets, nullptr, progress);
    }

private:
    VhDeviceValueCorrector m_Corrector;
};
