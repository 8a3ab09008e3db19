#pragma once

#include "VhColorType.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

class VhColorLinearization;
class VhCurveLinearization;
class VhTrafo;

// Flags of VhCalcClipCurves: the shape (hard without 1 or 2), and pinning the ends to 0 and 1.
constexpr int32_t VhClipShapeSoft = 0x1;
constexpr int32_t VhClipShapeCurved = 0x2;
constexpr int32_t VhClipKeepZero = 0x10;
constexpr int32_t VhClipKeepOne = 0x20;

// Curves of the transform's own-channel responses: each channel moves alone over its nominal
// range (256 steps) while the others stay at their minimum. The curves are reset first; a null
// transform or one without inputs leaves them so. A transform that changes the colour type is
// VhArgErr; an unknown type becomes the normalised type of the channel count.
void VhSampleChannelCurves(VhColorLinearization& out, VhTrafo* trafo);
// RGB curves equal to the video card's gamma ramps (16-bit entries, one ramp per channel, as the
// display reads them); null ramps only set the type.
void VhLinearizationFromGamma(VhColorLinearization& out,
                              const std::vector<std::vector<uint16_t>>* ramps);
// How evenly the transform moves along the straight path from start to end: the relative
// distance of 21 path colours' images from the images of the ends, measured in colour type
// (0: the transform's output type). A null transform gives the identity; a path whose ends map
// onto one colour is VhArgErr.
void VhFitPathResponseCurve(VhCurveLinearization& out, VhTrafo* trafo, const VhVector& start,
                            const VhVector& end, VhColorType type);
// One clip curve per channel from the low and high limits (fractions, or percent of a typed
// vector); a negative low limit is a dead zone, a high limit above 1 snaps to 1 early. Missing
// entries repeat the previous channel's.
void VhCalcClipCurves(VhColorLinearization& linearization, const VhVector& minima,
                      const VhVector& maxima, int32_t flags);
// Every step between neighbouring samples kept between the slopes times the mean step.
void VhRegularizeCurveSteps(VhColorLinearization& linearization, double minSlope, double maxSlope);
// The curves first..last replaced by their average (256 samples).
void VhAverageChannelCurves(VhColorLinearization& linearization, int32_t first, int32_t last);
// Curves through the tones moved by the offsets (the first and last tone stay on the diagonal),
// for one channel or, with a negative channel, all. Fewer tones than offsets is VhIndexError.
void VhSetToneOffsetCurves(VhColorLinearization& linearization, int32_t channel,
                           const VhVector& tones, const VhVector& offsets);
// Smooths every sampled curve: strength 1 leaves a straight line, smaller ones keep more detail.
void VhSmoothLinearizationCurves(VhColorLinearization& linearization, double strength);
