#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhProgress;
class VhTrafo;

class VhColorDifference;

// Tools around the rendering transforms: primaries and a white, paper white and black of a
// measurement set, tone value increase and the best ink amount of a printed patch.

// Scales three primaries in place so that their XYZ sum is the white; each keeps its colour type.
// Dependent primaries fail with the matrix inversion's error.
void VhScalePrimariesToWhite(VhVector& primary1, VhVector& primary2, VhVector& primary3,
                             const VhVector& white);
// Brings three primaries to real colours that can add up to the white, in place; the white is
// not changed. A white with an XYZ component of 0 is VhDivZero.
void VhFitPrimariesToWhite(VhVector& primary1, VhVector& primary2, VhVector& primary3,
                           const VhVector& white);

// The white is the colour of largest X + Y + Z; the black the one of smallest L* + C*/2 relative
// to that white. Both are copies of columns (colours are columns). No colour is VhIndexError.
void VhFindWhiteAndBlack(const VhMatrix& colors, VhVector& black, VhVector& white);

// The sample's tone value minus the nominal one, both fractions 0..1. Channel 0..3 is cyan,
// magenta, yellow or black; a negative channel is chosen automatically. Density and spectral
// colours go by density, all others by tristimulus values.
double VhToneValueIncrease(const VhVector& paper, const VhVector& solid, const VhVector& sample,
                           double nominal, int32_t channel);
// Murray-Davies on the status densities; any channel outside 0..3 is chosen automatically.
double VhToneValueIncreaseDensity(const VhVector& paper, const VhVector& solid,
                                  const VhVector& sample, double nominal, int32_t channel);
// On a weighted sum of XYZ; channels above 3 weigh X, Y and Z alike. Paper equal to solid on the
// channel gives exactly 0.
double VhToneValueIncreaseXYZ(const VhVector& paper, const VhVector& solid, const VhVector& sample,
                              double nominal, int32_t channel);

// Per sample (weight a^(1/exponent) + (1 - weight) b^(1/exponent))^exponent of both spectra as
// reflectance; weight 1 gives a, 0 gives b. Weights beyond 0..1 extrapolate; the mixed root is
// kept between 0 and its largest value. Spectra of different lengths are VhDimMismatch.
VhVector& VhMixSpectra(VhVector& out, const VhVector& a, const VhVector& b, double weight,
                       double exponent);
// The factor 0.5..1.5 of ink of the sample over the base that comes closest to the reference by
// the metric; best receives that spectrum.
double VhFindBestInkAmount(const VhVector& reference, const VhVector& sample, const VhVector& base,
                           VhVector& best, VhColorDifference& metric);

// The colour at t between from and to (to converted to from's type), t eased by ease: 1 smooth
// start and end, 2 square, 3 inverse square, anything else linear. Ink colours of four or more
// channels then get the darkness of the eased blend of the two darknesses (the lightest chromatic
// ink against black), so that a blend of grey and black does not come out too light; channels
// 0..3 are kept within 0..100 then.
VhVector& VhBlendColors(VhVector& out, const VhVector& from, const VhVector& to, double t,
                        int32_t ease);
// A colour that is not spectral becomes a spectrum of the reference's type that has the colour's
// XYZ and follows the reference's shape; any other colour (or a colour without a spectral
// reference) is returned as it is.
VhVector& VhColorToSpectrum(VhVector& out, const VhVector& reference, const VhVector& color);
// Appends chart pair 2 (device values and their measurements) to chart pair 1. Measurements of
// different types are joined in Lab; an empty side takes the other's.
void VhAppendPatchData(VhMatrix& device1, VhMatrix& measured1, const VhMatrix& device2,
                       const VhMatrix& measured2);
// Carries the measurements over to the target patch list: each target patch takes the
// measurement of its nearest unused source patch within the limit, or repeats an earlier equal
// target patch. Afterwards device is the target list. A target patch with neither is VhArgErr,
// and device and measured stay as they were.
void VhMatchPatchesToList(VhMatrix& device, VhMatrix& measured, const VhMatrix& target,
                          double limit);
// Patch by patch VhColorToSpectrum of a colour set onto a spectral reference set (the colour set
// holds at least as many patches); any other colour set is returned as it is.
VhMatrix& VhColorsToSpectra(VhMatrix& out, const VhMatrix& reference, const VhMatrix& colors,
                            VhProgress* progress);

// The gamma per channel of a transform from RGB 0..255, from nine grays between its black and
// white; (2, 2, 2) when its white is not brighter than its black in X, Y and Z.
VhVector& VhEstimateRGBGamma(VhVector& out, VhTrafo* trafo);

// 0..1: how well two sets of the same patch count go together, by the correlation of their
// grays and by how far their steps from patch to patch point the same way. The gray correlation
// does not depend on the patch order, so shuffling changes nothing and is not done.
double VhColorSetSimilarity(const VhMatrix& set1, const VhMatrix& set2, bool shuffle);

VhRefArray<VhString>& VhCMYKChannelNames(VhRefArray<VhString>& out);
VhRefArray<VhString>& VhRGBChannelNames(VhRefArray<VhString>& out);
// 'CMYK' or 'RGB ' for exactly those names in that order, else the n-channel type of the count.
VhColorType VhColorTypeFromChannelNames(const VhRefArray<VhString>& names);

// Lightness difference (L*) of the round trip up to which a colour still counts as reproduced
// when the white search is given the way back from the device. The tables' own round-trip error
// lies mostly in chroma; past the lightest colour a device prints, the lightness error grows as
// fast as the colour's own lightness.
constexpr double VhWhiteSearchLightnessLimit = 1.0;

// Searches t >= 0 along start + t * direction for the last colour pcsToDevice still reproduces:
// its device values lie within the channel ranges widened by tolerance of each range (1/255 when
// tolerance <= 0) and, with deviceToPCS given, lead back within VhWhiteSearchLightnessLimit of the
// colour's lightness. A table transform clips to the device range, so only the way back shows what
// it cannot print. Steps double from 1 while the colour is reproduced, then halve between the last
// two points. False, with the outputs untouched, when the start itself is not reproduced.
bool VhFindWhiteScale(VhTrafo& pcsToDevice, VhTrafo* deviceToPCS, const VhVector& start,
                      const VhVector& direction, VhVector& outColor, VhVector& outDevice,
                      double tolerance);
