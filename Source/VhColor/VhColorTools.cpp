/*
 * Works on single colours and on sets of them: fits primaries to a white, finds paper and black,
 * measures tone value increase, mixes and blends colours, builds spectra, joins and matches patch
 * tables, and probes transforms by the colours they return. Inputs of differing types are first
 * converted to a common one such as XYZ, Lab or reflectance. Matrices hold one colour per column,
 * and the column index links a device patch with its measurement. The only state kept between
 * calls is the spectrum fitter of VhColorToSpectrum, one per thread.
 */
#include "VhColorTools.h"

#include "VhCIETrafo.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhRealColorTrafo.h"
#include "VhSpectral.h"
#include "VhStatistics.h"
#include "VhTrafo.h"
#include "VhXYZ2Emission.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace
{
constexpr int32_t CyanChannel = 0;
constexpr int32_t BlackChannel = 3;

VhVector ToXYZ(const VhVector& color)
{
    VhVector xyz;
    VhConvertColor(xyz, VhColorTypeXYZ, color);
    return xyz;
}

VhVector FromXYZ(const VhVector& xyz, VhColorType type)
{
    VhVector out;
    VhConvertColor(out, type, xyz);
    return out;
}

// Weights of X, Y and Z that measure one ink's coverage; cyan takes some of Z away from X.
VhVector ChannelWeights(int32_t channel, double cyanZ)
{
    switch (channel)
    {
    case CyanChannel:
        return VhVector(3, 0, 1.0, 0.0, cyanZ);
    case 1:
    case BlackChannel:
        return VhVector(3, 0, 0.0, 1.0, 0.0);
    case 2:
        return VhVector(3, 0, 0.0, 0.0, 1.0);
    default:
        return VhVector(3, 0, 1.0, 1.0, 1.0);
    }
}

double Dot(const VhVector& weights, const VhVector& xyz)
{
    return weights[0] * xyz.GetValue(0) + weights[1] * xyz.GetValue(1) +
           weights[2] * xyz.GetValue(2);
}
} // namespace

// Solves for the three factors with which the primaries add up to the white. Each primary is
// scaled as a whole in XYZ, so its chromaticity stays; the three must be linearly independent
// there for the inverse to exist.
void VhScalePrimariesToWhite(VhVector& primary1, VhVector& primary2, VhVector& primary3,
                             const VhVector& white)
{
    VhVector* primaries[3] = {&primary1, &primary2, &primary3};
    VhMatrix m(3, 3);
    for (int32_t k = 0; k < 3; ++k)
        m.SetColumn(k, ToXYZ(*primaries[k]));
    VhMatrix inverse;
    m.Invert(inverse, true);
    const VhVector scale = VhMultiplyMatrixVector(inverse, ToXYZ(white));
    for (int32_t k = 0; k < 3; ++k)
    {
        VhVector xyz = m.GetColumn(k);
        xyz.Scale(scale[k]);
        xyz.SetType(VhColorTypeXYZ);
        *primaries[k] = FromXYZ(xyz, primaries[k]->GetType());
    }
}

void VhFitPrimariesToWhite(VhVector& primary1, VhVector& primary2, VhVector& primary3,
                           const VhVector& white)
{
    VhVector* primaries[3] = {&primary1, &primary2, &primary3};
    const VhVector w = ToXYZ(white);
    for (int32_t i = 0; i < 3; ++i)
        if (w[i] == 0.0)
            VH_THROW_MSG(VhDivZero, VhString::Format("white XYZ component %d is 0", i).CStr());
    VhRealColorTrafo real;
    VhVector q[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        const VhVector p = ToXYZ(*primaries[k]);
        const VhVector r = real.Apply(p);
        // m is the largest ratio of a component of r to the same component of the white. With r
        // 40, 30, 10 against a white of 100, 100, 100 it is 0.4, and the primary is enlarged 2.5
        // times.
        double m = r[0] / w[0];
        for (int32_t i = 1; i < 3; ++i)
            m = std::max(m, r[i] / w[i]);
        q[k] = m != 0.0 ? VhDivideVector(p, m) : p;
    }
    // All three start from the unraised q, so their order does not matter. Where the three sum to
    // 90 against a white of 100, each is raised by the full 10; where they already reach the
    // white, q stays.
    for (int32_t k = 0; k < 3; ++k)
    {
        const VhVector& other1 = q[(k + 1) % 3];
        const VhVector& other2 = q[(k + 2) % 3];
        VhVector fitted(3, VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            fitted[i] = std::max(q[k][i], w[i] - other1[i] - other2[i]);
        *primaries[k] = FromXYZ(fitted, primaries[k]->GetType());
    }
}

void VhFindWhiteAndBlack(const VhMatrix& colors, VhVector& black, VhVector& white)
{
    // Paper is the column with the largest X + Y + Z, the first one on a tie. The set must hold at
    // least one column.
    int32_t whiteColumn = 0;
    double largest = ToXYZ(colors.GetColumn(0)).Sum();
    for (int32_t j = 1; j < colors.GetCols(); ++j)
    {
        const double sum = ToXYZ(colors.GetColumn(j)).Sum();
        if (sum > largest)
        {
            largest = sum;
            whiteColumn = j;
        }
    }
    // The black is judged relative to the paper, under a light source that gives its white.
    VhColorTrafo relative;
    relative.SetWhite(ToXYZ(colors.GetColumn(whiteColumn)), true);
    int32_t blackColumn = 0;
    double smallest = 0.0;
    for (int32_t j = 0; j < colors.GetCols(); ++j)
    {
        VhVector lch;
        relative.ConvertColor(lch, VhColorTypeLCh, colors.GetColumn(j));
        // Half the chroma counts against a candidate, so a neutral dark can win over a deeper
        // coloured one: L 16 with C 2 scores 17, L 10 with C 20 scores 20.
        const double darkness = lch[0] + 0.5 * lch[1];
        if (j == 0 || darkness < smallest)
        {
            smallest = darkness;
            blackColumn = j;
        }
    }
    white = colors.GetColumn(whiteColumn);
    white.SetType(colors.GetType());
    black = colors.GetColumn(blackColumn);
    black.SetType(colors.GetType());
}

double VhToneValueIncrease(const VhVector& paper, const VhVector& solid, const VhVector& sample,
                           double nominal, int32_t channel)
{
    // One colour that is neither a density nor a spectrum sends the whole measurement through XYZ.
    if (VhIsDensityOrSpectralColorType(paper.GetType()) &&
        VhIsDensityOrSpectralColorType(solid.GetType()) &&
        VhIsDensityOrSpectralColorType(sample.GetType()))
        return VhToneValueIncreaseDensity(paper, solid, sample, nominal, channel);
    return VhToneValueIncreaseXYZ(paper, solid, sample, nominal, channel);
}

double VhToneValueIncreaseDensity(const VhVector& paper, const VhVector& solid,
                                  const VhVector& sample, double nominal, int32_t channel)
{
    VhVector dp;
    VhVector ds;
    VhVector dt;
    VhConvertColor(dp, VhColorTypeDENS, paper);
    VhConvertColor(ds, VhColorTypeDENS, solid);
    VhConvertColor(dt, VhColorTypeDENS, sample);
    if (channel < 0 || channel > BlackChannel)
    {
        channel = 0;
        for (int32_t k = 1; k <= BlackChannel; ++k)
            if (std::fabs(dp[k] - ds[k]) > std::fabs(dp[channel] - ds[channel])) channel = k;
    }
    const double p = dp[channel];
    const double s = ds[channel];
    const double t = dt[channel];
    double toneValue = 1.0;
    // The two limits come first, so the formula is reached with p < t < s and its denominator is
    // not 0. Paper 0, solid 1 and sample 0.3 give (1 - 0.501) / (1 - 0.1) = 0.554, an increase of
    // 0.054 over a nominal 0.5.
    if (p >= t)
        toneValue = 0.0;
    else if (s > t)
        toneValue = (1.0 - std::pow(10.0, p - t)) / (1.0 - std::pow(10.0, p - s));
    return toneValue - nominal;
}

double VhToneValueIncreaseXYZ(const VhVector& paper, const VhVector& solid, const VhVector& sample,
                              double nominal, int32_t channel)
{
    const VhVector p = ToXYZ(paper);
    const VhVector s = ToXYZ(solid);
    const VhVector t = ToXYZ(sample);
    double cyanZ = -0.55;
    // Channels below 0 are included because the search further down may pick cyan. Paper X 80, Z
    // 75 with solid X 12, Z 40 gives -0.4; solid X 16, Z 50 would give -0.667, which is beyond the
    // limit, so -0.55 stays.
    if (channel <= 0 && p[0] > 0.0 && p[2] > 0.0)
    {
        const double f = -5.0 * s[2] * s[0] / (p[0] * p[2]);
        if (f >= -0.55) cyanZ = f;
    }
    if (channel < 0)
    {
        const VhVector paperMinusSolid = VhSubtractVectors(p, s);
        double largest = -1.0;
        for (int32_t k = 0; k <= BlackChannel; ++k)
        {
            const VhVector weights = ChannelWeights(k, cyanZ);
            // Dividing by the sum of the weights makes the channels comparable. Magenta and black
            // share their weights, so the strict comparison keeps magenta, with the same tone
            // value.
            const double response = std::fabs(Dot(weights, paperMinusSolid) / weights.Sum());
            if (response > largest)
            {
                largest = response;
                channel = k;
            }
        }
    }
    const VhVector weights = ChannelWeights(channel, cyanZ);
    const double wp = Dot(weights, p);
    const double ws = Dot(weights, s);
    const double wt = Dot(weights, t);
    // Paper and solid alike on this channel: there is no tone to measure.
    if (ws == wp) return 0.0;
    const double toPaper = std::fabs(wp - wt);
    const double toSolid = std::fabs(ws - wt);
    // The denominator is above 0 since ws and wp differ. Weighted paper 80, solid 20 and sample 50
    // give 30 / 60 = 0.5.
    return toPaper / (toPaper + toSolid) - nominal;
}

// Mixes the roots of degree exponent, weight being the share of a. With exponent 2 and weight 0.5,
// reflectances 0.04 and 0.64 have roots 0.2 and 0.8, whose mean 0.5 squares to 0.25, where a plain
// mean gives 0.34. A weight outside 0 to 1 extrapolates, which VhFindBestInkAmount relies on.
VhVector& VhMixSpectra(VhVector& out, const VhVector& a, const VhVector& b, double weight,
                       double exponent)
{
    VhVector ra;
    VhVector rb;
    VhConvertColor(ra, VhColorTypeRefl, a);
    VhConvertColor(rb, VhColorTypeRefl, b);
    if (ra.GetSize() != rb.GetSize())
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("spectra of %d and %d samples", ra.GetSize(), rb.GetSize()).CStr());
    if (weight == 0.0)
    {
        out = rb;
        return out;
    }
    if (weight == 1.0)
    {
        out = ra;
        return out;
    }
    VhVector roots(ra.GetSize(), VhColorTypeRefl);
    // A reflectance below 0 is measurement noise; its root would not be a number.
    for (int32_t i = 0; i < roots.GetSize(); ++i)
        roots[i] = weight * std::pow(std::max(ra[i], 0.0), 1.0 / exponent) +
                   (1.0 - weight) * std::pow(std::max(rb[i], 0.0), 1.0 / exponent);
    const double largest = roots.Max();
    // An extrapolated root may be negative, and a power of it need not be a number. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    for (int32_t i = 0; i < roots.GetSize(); ++i)
        roots[i] = std::pow(std::clamp(roots[i], 0.0, std::max(largest, 0.0)), exponent);
    out = roots;
    return out;
}

// Tries factors from 0.5 to 1.5 in steps of 0.01, first down from 1 and then up. The best error is
// carried into the second direction, which therefore has to beat the first. If no step improves on
// the sample, the factor is 1 and best is the sample in its own type; otherwise best is a
// reflectance spectrum.
double VhFindBestInkAmount(const VhVector& reference, const VhVector& sample, const VhVector& base,
                           VhVector& best, VhColorDifference& metric)
{
    constexpr int32_t Steps = 50;
    VhVector bestSpectrum = sample;
    double bestError = metric.Difference(reference, sample);
    double factor = 1.0;
    for (const int32_t direction : {-1, 1})
    {
        for (int32_t step = 1; step <= Steps; ++step)
        {
            const double q = 1.0 + direction * 0.01 * step;
            VhVector mixed;
            VhMixSpectra(mixed, sample, base, q, 2.0);
            const double error = metric.Difference(reference, mixed);
            if (error < bestError)
            {
                factor = q;
                bestError = error;
                bestSpectrum = mixed;
            }
            else if (error > 2.0 * bestError)
            {
                // Errors up to twice the best are walked through, so a small bump does not end the
                // search; beyond that this direction is given up.
                break;
            }
        }
    }
    best = bestSpectrum;
    return factor;
}

namespace
{
// How dark an ink colour looks: the lightest of the three chromatic inks under the black.
double InkDarkness(const VhVector& color)
{
    return 100.0 - (100.0 - color.Min(0, 2)) * 0.01 * (100.0 - color[3]);
}
} // namespace

VhVector& VhBlendColors(VhVector& out, const VhVector& from, const VhVector& to, double t,
                        int32_t ease)
{
    VhVector target;
    VhConvertColor(target, from.GetType(), to);
    double s = t;
    // Ease 1 starts and ends slowly (t 0.25 gives 0.125, t 0.75 gives 0.875), 2 only starts
    // slowly, 3 only ends slowly; other values stay linear.
    if (ease == 1)
        s = t <= 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    else if (ease == 2)
        s = t * t;
    else if (ease == 3)
        s = 1.0 - (1.0 - t) * (1.0 - t);
    VhVector result = VhAddVectors(from, VhScaleVector(s, VhSubtractVectors(target, from)));
    result.SetType(from.GetType());
    if (result.GetSize() > 3 && VhIsInkColorType(result.GetType()))
    {
        // Inks blended channel by channel can look lighter midway than at either end. From 100,
        // 100, 100, 0 to 0, 0, 0, 100 the middle has 50 of each ink and darkness 75 where 100 is
        // wanted, so ratio is 1.333 and each ink rises to 66.67. Inks past the fourth keep their
        // plain blend.
        const double dark = InkDarkness(result);
        if (dark > 0.0)
        {
            const double darkFrom = InkDarkness(from);
            const double ratio = (darkFrom + (InkDarkness(target) - darkFrom) * s) / dark;
            const double shift = (ratio - 1.0) * result.Min(0, 2);
            for (int32_t c = 0; c < 3; ++c)
                result[c] += shift;
            result[3] *= ratio;
            result.Clip(0.0, 100.0, 0, 3);
        }
    }
    out = result;
    return out;
}

VhVector& VhColorToSpectrum(VhVector& out, const VhVector& reference, const VhVector& color)
{
    // There is nothing to fit here, and out keeps the type of color, so a caller cannot take a
    // spectrum for granted.
    if (color.GetSize() == 0 || VhIsSpectralColorType(color.GetType()) ||
        !VhIsSpectralColorType(reference.GetType()))
    {
        out = color;
        return out;
    }
    const VhVector xyz = VhConvertColor(VhColorTypeXYZ, color);
    const VhVector start = VhConvertColor(VhColorTypeEmis, reference);
    // The fitter keeps its reference between calls, so every thread has its own.
    thread_local VhXYZ2Emission fitter;
    // Observer and reference are set on every call because the thread's fitter still holds those
    // of the previous colour.
    fitter.SetObserver(VhXYZWeightMatrix());
    fitter.SetReferenceSpectrum(start);
    VhVector fitted;
    fitter.FitEmission(fitted, xyz, start);
    VhConvertColor(out, reference.GetType(), fitted);
    return out;
}

// Both pairs are joined in the same order, which keeps each device patch on the column of its
// measurement. If one measurement set is empty, the other keeps its type; two filled sets of
// different types both become Lab, which changes the type of measured1.
void VhAppendPatchData(VhMatrix& device1, VhMatrix& measured1, const VhMatrix& device2,
                       const VhMatrix& measured2)
{
    device1 = VhJoinMatrixColumns(device1, device2);
    if (measured1.GetType() == measured2.GetType())
        measured1 = VhJoinMatrixColumns(measured1, measured2);
    else if (measured1.GetCols() == 0 || measured2.GetCols() == 0)
    {
        if (measured2.GetCols() > 0) measured1 = measured2;
    }
    else
    {
        VhMatrix lab1;
        VhMatrix lab2;
        VhConvertColorMatrix(lab1, VhColorTypeLab, measured1);
        VhConvertColorMatrix(lab2, VhColorTypeLab, measured2);
        measured1 = VhJoinMatrixColumns(lab1, lab2);
    }
}

// Brings the measurements into the order of target. On success device becomes target itself, not
// the source values that were matched. Throws when a patch has neither an unused source within
// limit nor an equal patch before it in the list.
void VhMatchPatchesToList(VhMatrix& device, VhMatrix& measured, const VhMatrix& target,
                          double limit)
{
    // Used source patches are marked on a copy, so a refused match leaves the caller's data.
    VhMatrix source = device;
    source.Unshare();
    VhMatrix matched(measured.GetRows(), target.GetCols(), measured.GetType());
    matched.Fill(0.0);
    for (int32_t i = 0; i < target.GetCols(); ++i)
    {
        const VhVector patch = target.GetColumn(i);
        double distance = 0.0;
        const int32_t nearest = VhFindNearestColumn(source, patch, &distance);
        if (nearest >= 0 && distance <= limit)
        {
            matched.SetColumn(i, measured.GetColumn(nearest));
            // The huge first component moves a used patch out of reach, so repeated target patches
            // take different measurements as long as there are some left.
            source(0, nearest) = std::numeric_limits<double>::max();
            continue;
        }
        // A patch listed more often than it was measured reuses an earlier result: with two white
        // measurements and three white targets, the third takes the values of an earlier white.
        // The gap must be exactly 0.
        double gap = 0.0;
        const int32_t first = VhFindNearestColumn(target, patch, &gap);
        if (first < 0 || first >= i || gap != 0.0)
            throw VhError(VhArgErr, "VhArgErr", "VhColorTools", __LINE__);
        matched.SetColumn(i, matched.GetColumn(first));
    }
    device = target;
    measured = matched;
}

VhMatrix& VhColorsToSpectra(VhMatrix& out, const VhMatrix& reference, const VhMatrix& colors,
                            VhProgress* progress)
{
    if (colors.GetCols() == 0 || VhIsSpectralColorType(colors.GetType()) ||
        !VhIsSpectralColorType(reference.GetType()))
    {
        out = colors;
        return out;
    }
    const int32_t n = reference.GetCols();
    // Colours past the last reference column are ignored; too few are an error.
    if (colors.GetCols() < n)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("%d colours for %d reference spectra", colors.GetCols(), n).CStr());
    VhMatrix result(reference.GetRows(), n, reference.GetType());
    auto reported = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < n; ++i)
    {
        if (progress &&
            std::chrono::steady_clock::now() - reported >= std::chrono::milliseconds(200))
        {
            reported = std::chrono::steady_clock::now();
            progress->SetProgress(n > 1 ? double(i) / (n - 1) : 0.0);
        }
        VhVector spectrum;
        VhColorToSpectrum(spectrum, reference.GetColumn(i), colors.GetColumn(i));
        result.SetColumn(i, spectrum);
    }
    out = result;
    return out;
}

namespace
{
VhVector XYZOfRGB(VhTrafo* trafo, double r, double g, double b)
{
    VhVector xyz;
    VhConvertCIEColor(xyz, VhColorTypeXYZ, trafo->Apply(VhVector(3, VhColorTypeRGB, r, g, b)));
    return xyz;
}
} // namespace

// Estimates one exponent each for X, Y and Z, not for R, G and B, along the gray axis of trafo.
// All three are 2.0 unless white exceeds black in every component.
VhVector& VhEstimateRGBGamma(VhVector& out, VhTrafo* trafo)
{
    VhVector result(3, 0, 2.0, 2.0, 2.0);
    const VhVector black = XYZOfRGB(trafo, 0.0, 0.0, 0.0);
    const VhVector white = XYZOfRGB(trafo, 255.0, 255.0, 255.0);
    bool brighter = true;
    for (int32_t c = 0; c < 3; ++c)
        brighter = brighter && white.GetValue(c) > black.GetValue(c);
    if (brighter)
    {
        double sums[3] = {0.0, 0.0, 0.0};
        int32_t count = 0;
        // The ends are left out: the logarithm in the divisor is 0 at gray 255 and not finite at
        // 0. At gray 127.5 a relative value of 0.25 gives ln 0.25 / ln 0.5 = 2.
        for (int32_t j = 1; j <= 9; ++j)
        {
            const double gray = 25.5 * j;
            const VhVector c = XYZOfRGB(trafo, gray, gray, gray);
            for (int32_t ch = 0; ch < 3; ++ch)
                sums[ch] += std::log((c.GetValue(ch) - black.GetValue(ch)) /
                                     (white.GetValue(ch) - black.GetValue(ch))) /
                            std::log(gray / 255.0);
            ++count;
        }
        for (int32_t ch = 0; ch < 3; ++ch)
            result.GetValueRef(ch) = sums[ch] / count;
    }
    out = result;
    return out;
}

namespace
{
// The gray row of a set, moved to start at 0 and scaled to end at 1.
VhVector NormalizedGrays(const VhMatrix& set)
{
    VhVector gray = VhConvertColorMatrix(VhColorTypeGray, set).GetRow(0);
    gray.Unshare();
    double low = 0.0, high = 0.0;
    for (int32_t i = 0; i < gray.GetSize(); ++i)
        low = i == 0 ? gray.GetValue(i) : std::min(low, gray.GetValue(i));
    for (int32_t i = 0; i < gray.GetSize(); ++i)
    {
        gray.GetValueRef(i) -= low;
        high = std::max(high, gray.GetValue(i));
    }
    // A set of equal grays stays at 0 throughout, which AbsoluteCorrelation answers with 0.
    if (high > 0.0)
        for (int32_t i = 0; i < gray.GetSize(); ++i)
            gray.GetValueRef(i) /= high;
    return gray;
}

double AbsoluteCorrelation(const VhVector& x, const VhVector& y)
{
    const int32_t n = x.GetSize();
    if (n < 2) return 0.0;
    double mx = 0.0, my = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        mx += x.GetValue(i);
        my += y.GetValue(i);
    }
    mx /= n;
    my /= n;
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double dx = x.GetValue(i) - mx, dy = y.GetValue(i) - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx <= 0.0 || syy <= 0.0) return 0.0;
    // The sign is dropped, so a reversed scale correlates as well as an equal one; the clamp takes
    // off rounding above 1.
    return std::clamp(std::fabs(sxy / std::sqrt(sxx * syy)), 0.0, 1.0);
}
} // namespace

double VhColorSetSimilarity(const VhMatrix& set1, const VhMatrix& set2, bool)
{
    const int32_t n = set1.GetCols();
    if (n != set2.GetCols() || !VhIsKnownColorType(set1.GetType()) ||
        !VhIsKnownColorType(set2.GetType()))
        return 0.0;
    const double l = AbsoluteCorrelation(NormalizedGrays(set1), NormalizedGrays(set2));
    // This equals 1 - (1 - l) squared and lifts good matches: 0.9 becomes 0.99 and 0.5 becomes
    // 0.75.
    const double score = l + (l - l * l);
    double agreement = 1.0;
    if (n >= 2)
    {
        // The correlation is blind to direction, so the Lab steps between neighbouring columns are
        // compared too. Each step counts with its length in set1, negative where set2 moves the
        // opposite way: lengths 10, 10 and 5 with the last one reversed give 15 / 25 = 0.6. Both
        // sets must therefore list their colours in the same order.
        const VhMatrix lab1 = VhConvertColorMatrix(VhColorTypeLab, set1);
        const VhMatrix lab2 = VhConvertColorMatrix(VhColorTypeLab, set2);
        double signedLength = 0.0, total = 0.0;
        for (int32_t i = 1; i < n; ++i)
        {
            double aa = 0.0, ab = 0.0;
            for (int32_t r = 0; r < 3; ++r)
            {
                const double a = lab1(r, i - 1) - lab1(r, i);
                const double b = lab2(r, i - 1) - lab2(r, i);
                aa += a * a;
                ab += a * b;
            }
            const double length = std::sqrt(aa);
            signedLength += ab >= 0.0 ? length : -length;
            total += length;
        }
        agreement = std::max(signedLength, 0.0);
        if (total > 0.0) agreement /= total;
    }
    return std::fabs(agreement * score);
}

VhRefArray<VhString>& VhCMYKChannelNames(VhRefArray<VhString>& out)
{
    out.RemoveAll();
    for (const char* name : {"Cyan", "Magenta", "Yellow", "Black"})
        out.Append(VhString(name));
    return out;
}

VhRefArray<VhString>& VhRGBChannelNames(VhRefArray<VhString>& out)
{
    out.RemoveAll();
    for (const char* name : {"RGB_R", "RGB_G", "RGB_B"})
        out.Append(VhString(name));
    return out;
}

namespace
{
bool SameNames(const VhRefArray<VhString>& a, const VhRefArray<VhString>& b)
{
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}
} // namespace

VhColorType VhColorTypeFromChannelNames(const VhRefArray<VhString>& names)
{
    // Text and order must both agree; the four ink names in another order end up at
    // VhNColorType(4).
    VhRefArray<VhString> known;
    if (SameNames(names, VhCMYKChannelNames(known))) return VhColorTypeCMYK;
    if (SameNames(names, VhRGBChannelNames(known))) return VhColorTypeRGB;
    return VhNColorType(names.GetCount());
}

namespace
{
constexpr int32_t kWhiteSearchDoublings = 30;
constexpr int32_t kWhiteSearchHalvings = 24;

// Tests whether the device can reproduce a colour. Without deviceToPCS only the channel ranges are
// checked. It refers to the transforms without owning them, so it must not outlive them.
struct WhiteSearchProbe
{
    VhTrafo& pcsToDevice;
    VhTrafo* deviceToPCS;
    double tolerance;

    bool Reproduces(const VhVector& color, VhVector& device) const
    {
        // device is overwritten even when the test fails, so the caller has to keep its last good
        // one.
        device = pcsToDevice.Apply(color);
        const VhColorType type = device.GetType();
        for (int32_t c = 0; c < device.GetSize(); ++c)
        {
            const double lo = VhColorChannelMin(type, c);
            const double hi = VhColorChannelMax(type, c);
            const double slack = tolerance * (hi - lo);
            const double v = device.GetValue(c);
            // The negated form also rejects a value that is not a number. For a channel of 0 to
            // 255, a tolerance of 1 / 255 admits -1 to 256.
            if (!(v >= lo - slack && v <= hi + slack)) return false;
        }
        if (!deviceToPCS) return true;
        return VhColorDifference(VhColorDifference::L)
                   .Difference(color, deviceToPCS->Apply(device)) <= VhWhiteSearchLightnessLimit;
    }
};
} // namespace

// Walks from start along direction to the farthest point found that still passes the probe, on the
// assumption that the points in between pass too. Returns false with the outputs untouched if
// start itself fails.
bool VhFindWhiteScale(VhTrafo& pcsToDevice, VhTrafo* deviceToPCS, const VhVector& start,
                      const VhVector& direction, VhVector& outColor, VhVector& outDevice,
                      double tolerance)
{
    const WhiteSearchProbe probe{pcsToDevice, deviceToPCS, tolerance > 0 ? tolerance : 1.0 / 255};
    VhVector device;
    if (!probe.Reproduces(start, device)) return false;
    VhVector bestDevice = device;
    const auto along = [&](double t) { return VhAddVectors(start, VhScaleVector(t, direction)); };

    double t = 0;
    double step = 1;
    int32_t doublings = 0;
    // With a limit at t 5, the steps 1 and 2 succeed and reach 3, and 4 fails; the halvings then
    // try 2, which reaches 5, then 1, 0.5 and so on. The fixed counts end the search even if no
    // point ever fails.
    while (doublings < kWhiteSearchDoublings && probe.Reproduces(along(t + step), device))
    {
        t += step;
        bestDevice = device;
        step *= 2;
        ++doublings;
    }
    for (int32_t i = 0; i < kWhiteSearchHalvings; ++i)
    {
        step /= 2;
        if (!probe.Reproduces(along(t + step), device)) continue;
        t += step;
        bestDevice = device;
    }
    // t and bestDevice have advanced together, so both outputs describe the same point.
    outColor = along(t);
    outDevice = bestDevice;
    return true;
}
