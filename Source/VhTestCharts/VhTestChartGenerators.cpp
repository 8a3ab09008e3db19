/*
 * Generates charts for a colour type from parameters: full and surface grids, ramps, random sets,
 * multi-channel tint charts and multi-channel grids. The functions check their arguments, work out
 * the patch count, fill a local matrix and move it to out last. Random charts draw a seed per
 * patch from one generator and pass it to VhMakeRandomColor or VhMakeDistantRandomColor, which
 * start their own generator from it, so the same seed gives the same result. The grids spread
 * their steps between the nominal range limits of the type.
 */
#include "VhTestChartGenerators.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhRandom.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int32_t StartState = 123456789;
constexpr int32_t DistantTries = 50;
constexpr double DefaultInkLimit = 400.0;

// The generator of one call: a fixed start, then the seed with its first draw thrown away.
VhRandom CallGenerator(int32_t seed)
{
    VhRandom random;
    random.Seed(StartState);
    // Seed 0 selects the fixed start itself, so calls without a seed of their own repeat too.
    if (seed != 0)
    {
        random.Seed(seed);
        random.Next();
    }
    return random;
}

void CheckChannels(VhColorType type, int32_t n)
{
    if (n <= 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("colour type %s has no channels",
                                                VhColorTypeName(type).CStr())
                                   .CStr());
}

// Tint factors of the multi-channel charts, from paper to the full colour.
constexpr double TintFactors[] = {0,    0.02, 0.03, 0.05, 0.07, 0.1,  0.15, 0.2,  0.25,
                                  0.3,  0.35, 0.4,  0.45, 0.5,  0.55, 0.6,  0.65, 0.7,
                                  0.75, 0.8,  0.85, 0.9,  0.95, 0.98, 1};
// Equals the number of tint factors, so the tints of one base colour fill one row.
// VhMakeMultiChannelChart sizes its chart with it, so the two must change together.
constexpr int32_t MultiChannelRow = 25;
constexpr int32_t MaxNColorChannels = 15;

// Expects x between 0 and 1 and keeps both ends in place. At x = 0.25 easing in gives about 0.14,
// easing out 0.33 and both together 0.16.
double Eased(double x, int32_t flags)
{
    const bool in = (flags & VhRampEaseIn) != 0;
    const bool out = (flags & VhRampEaseOut) != 0;
    if (in && out) return (3.0 - 2.0 * x) * x * x;
    if (in) return std::pow(x, 1.4);
    if (out) return 1.0 - std::pow(1.0 - x, 1.4);
    return x;
}
} // namespace

VhMatrix& VhMakeGridChart(VhMatrix& out, VhColorType type, int32_t steps)
{
    const int32_t n = VhColorTypeChannels(type);
    CheckChannels(type, n);
    if (steps < 0) VH_THROW_MSG(VhArgErr, VhString::Format("%d grid steps", steps).CStr());
    // Zero steps give an empty chart. Testing after every factor stops the product before 64 bits
    // can overflow; 9 steps in 4 channels make 6561 patches.
    int64_t count = steps == 0 ? 0 : 1;
    for (int32_t i = 0; i < n && count > 0; ++i)
    {
        count *= steps;
        if (count > std::numeric_limits<int32_t>::max())
            VH_THROW_MSG(VhArgErr, VhString::Format("a grid of %d steps in %d channels is too "
                                                    "large",
                                                    steps, n)
                                       .CStr());
    }
    const VhVector low = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(type, VhColorEncodingNominal);
    VhMatrix grid(n, int32_t(count), type);
    for (int32_t p = 0; p < int32_t(count); ++p)
    {
        const VhVector g = VhGridIndexToVector(p, n, steps);
        for (int32_t j = 0; j < n; ++j)
            grid(j, p) = low[j] + (high[j] - low[j]) * g[j];
    }
    out = std::move(grid);
    return out;
}

VhMatrix& VhMakeSurfaceGrid(VhMatrix& out, VhColorType type, int32_t steps)
{
    // Fewer than 2 steps means the default of 21, which also keeps last above 0 for the division
    // below.
    if (steps < 2) steps = 21;
    const VhVector low = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(type, VhColorEncodingNominal);
    if (low.GetSize() != 3)
        VH_THROW_MSG(VhArgErr, VhString::Format("a surface grid of %s, which has not three "
                                                "channels",
                                                VhColorTypeName(type).CStr())
                                   .CStr());
    const int64_t s = steps;
    // The full cube minus its interior: 5 steps give 125 - 27 = 98 points, 2 steps give 8 - 0 = 8.
    // The loop below must keep exactly this many.
    const int64_t count = s * s * s - (s - 2) * (s - 2) * (s - 2);
    if (count > std::numeric_limits<int32_t>::max())
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a surface grid of %d steps is too large", steps).CStr());
    VhMatrix grid(3, int32_t(count), type);
    const int32_t last = steps - 1;
    int32_t p = 0;
    for (int32_t i = 0; i < steps; ++i)
        for (int32_t k = 0; k < steps; ++k)
            for (int32_t l = 0; l < steps; ++l)
            {
                const bool onFace =
                    i == 0 || k == 0 || l == 0 || i == last || k == last || l == last;
                if (!onFace) continue;
                const int32_t index[3] = {i, k, l};
                for (int32_t c = 0; c < 3; ++c)
                    grid(c, p) = low[c] + double(index[c]) / last * (high[c] - low[c]);
                ++p;
            }
    out = std::move(grid);
    return out;
}

VhMatrix& VhMakeColorRamp(VhMatrix& out, const VhVector& from, const VhVector& to, int32_t count,
                          int32_t flags)
{
    if (count < 0) VH_THROW_MSG(VhArgErr, VhString::Format("a ramp of %d colours", count).CStr());
    VhMatrix ramp(from.GetSize(), count, from.GetType());
    for (int32_t i = 0; i < count; ++i)
    {
        // A single colour is taken from the middle of the ramp and is eased as well. The ends of a
        // longer ramp skip easing, so they use the weights 0 and 1 exactly.
        double x = count <= 1 ? 0.5 : double(i) / (count - 1);
        if (count <= 1 || (x > 0.0 && x < 1.0)) x = Eased(x, flags);
        ramp.SetColumn(i, VhAddVectors(VhScaleVector(1.0 - x, from), VhScaleVector(x, to)));
    }
    // Ends are dropped after the spacing is done, so the rest keep their positions: 5 colours
    // without the first and without easing have x = 0.25, 0.5, 0.75 and 1.
    if (flags & VhRampWithoutFirst) ramp.RemoveColumn(0);
    if (flags & VhRampWithoutLast) ramp.RemoveColumn(ramp.GetCols() - 1);
    out = std::move(ramp);
    return out;
}

VhVector& VhMakeRandomColor(VhVector& out, VhColorType type, int32_t seed, double inkLimit)
{
    const int32_t n = VhColorTypeChannels(type);
    VhRandom random = CallGenerator(seed);
    VhVector norm(n, VhColorClassNorm);
    for (int32_t i = 0; i < n; ++i)
        norm[i] = random.NextDouble();
    VhVector color;
    VhConvertColor(color, type, norm);
    if (VhIsInkColorType(type))
    {
        // One factor for all inks keeps their proportions: four inks at 90 sum to 360 and become
        // 75 each under a limit of 300.
        const double sum = color.Sum();
        if (inkLimit < sum) color.Scale(inkLimit / sum);
    }
    out = std::move(color);
    return out;
}

VhVector& VhMakeDistantRandomColor(VhVector& out, const VhMatrix& colors, int32_t seed,
                                   double inkLimit)
{
    const VhColorType type = colors.GetType();
    if (colors.GetCols() == 0) return VhMakeRandomColor(out, type, seed, DefaultInkLimit);
    const int32_t n = colors.GetRows();
    if (n != VhColorTypeChannels(type))
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("%d rows of %s colours", n, VhColorTypeName(type).CStr()).CStr());
    // Half the spacing of a regular grid of as many patches.
    double threshold = 0.5 * VhColorTypeScale(type);
    if (colors.GetCols() > 1)
    {
        // For three channels and 1000 patches root is about 10, so the threshold is divided by
        // about 9. Below 2 the division is skipped, as root - 1 would raise the threshold or come
        // close to zero.
        const double root = std::pow(double(colors.GetCols()), 1.0 / n);
        if (root >= 2.0) threshold /= root - 1.0;
    }
    VhRandom random = CallGenerator(seed);
    VhVector best;
    double bestDistance = 0.0;
    // Stops at a new best whose nearest patch is farther than the threshold, or else returns the
    // best of all tries. The threshold drops by 5 percent after each failed try, so a crowded
    // chart gets easier to satisfy.
    for (int32_t attempt = 0; attempt < DistantTries; ++attempt)
    {
        VhVector candidate;
        VhMakeRandomColor(candidate, type, random.Next(), inkLimit);
        double distance = 0.0;
        VhFindNearestColumn(colors, candidate, &distance);
        // The first candidate is taken even at distance 0, so best is filled in any case.
        if (attempt == 0 || distance > bestDistance)
        {
            best = candidate;
            bestDistance = distance;
            if (bestDistance > threshold) break;
        }
        threshold *= 0.95;
    }
    out = std::move(best);
    return out;
}

VhMatrix& VhMakeRandomChart(VhMatrix& out, VhColorType type, int32_t count, int32_t flags,
                            int32_t seed)
{
    const int32_t c = VhColorTypeChannels(type);
    CheckChannels(type, c);
    if (count < 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("a random chart of %d patches", count).CStr());
    VhMatrix chart(c, 0, type);
    if (flags & VhRandomChartCorners) VhMakeGridChart(chart, type, 2);
    // The two-step grid gives the corners, 8 for RGB and 16 for CMYK. A count no larger than that
    // keeps only the first of them and draws nothing.
    const int32_t start = chart.GetCols();
    if (count <= start)
    {
        chart.Resize(c, count);
        out = std::move(chart);
        return out;
    }
    VhRandom random = CallGenerator(seed);
    VhVector color;
    if (flags & VhRandomChartDistant)
    {
        // Each patch keeps away from every earlier one, so the chart grows one patch at a time.
        for (int32_t p = start; p < count; ++p)
        {
            // Drawn before the chart grows, or the new, still unset column would count as a patch
            // to keep away from.
            VhMakeDistantRandomColor(color, chart, random.Next(), DefaultInkLimit);
            chart.Resize(c, p + 1);
            chart.SetColumn(p, color);
        }
    }
    else
    {
        chart.Resize(c, count);
        for (int32_t p = start; p < count; ++p)
            chart.SetColumn(p, VhMakeRandomColor(color, type, random.Next(), DefaultInkLimit));
    }
    out = std::move(chart);
    return out;
}

VhMatrix& VhMakeMultiChannelChart(VhMatrix& out, int32_t channels, int32_t* rowLength)
{
    if (channels < 1 || channels > MaxNColorChannels)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a multi-channel chart of %d channels", channels).CStr());
    const VhColorType type = VhNColorType(channels);
    std::vector<VhVector> bases;
    for (int32_t k = 0; k < channels; ++k)
        bases.push_back(VhChannelColor(type, k));
    bases.push_back(VhDefaultColor(type, VhBlackFourColor));
    bases.push_back(VhDefaultColor(type, VhBlackThreeColor));
    for (const VhVector* rgb : {&VhRGBRed(), &VhRGBGreen(), &VhRGBBlue()})
        bases.push_back(VhConvertColor(type, *rgb));

    // The overprints of the levels 0, 50 and 100, the last channel fastest; a point with a half
    // tone is kept only while its ink sum stays at 300.
    std::vector<std::vector<int32_t>> overprints;
    // Counts in base 3: trailing 2s are reset, the next digit goes up, and a carry out of the
    // first digit ends the loop. With four channels 100, 100, 100, 50 sums to 350 and is dropped,
    // while four solids at 400 stay because none is a half tone.
    std::vector<int32_t> digits(size_t(channels), 0);
    for (;;)
    {
        int32_t sum = 0;
        bool half = false;
        for (const int32_t d : digits)
        {
            sum += 50 * d;
            half = half || d == 1;
        }
        if (!half || sum <= 300) overprints.push_back(digits);
        int32_t i = channels - 1;
        while (i >= 0 && digits[size_t(i)] == 2)
            digits[size_t(i--)] = 0;
        if (i < 0) break;
        ++digits[size_t(i)];
    }

    // Four channels have 9 base colours, hence 225 tints, and keep 77 of 81 overprints. These 302
    // places become 325 columns, and the last 23 are not written below.
    const int32_t tints = int32_t(bases.size()) * MultiChannelRow;
    const int32_t used = tints + int32_t(overprints.size());
    // At least one row of paper follows, even after a full row.
    VhMatrix chart(channels, used - used % MultiChannelRow + MultiChannelRow, type);
    int32_t p = 0;
    for (const VhVector& base : bases)
        for (const double factor : TintFactors)
            chart.SetColumn(p++, VhScaleVector(factor, base));
    for (const std::vector<int32_t>& point : overprints)
    {
        for (int32_t j = 0; j < channels; ++j)
            chart(j, p) = 50.0 * point[size_t(j)];
        ++p;
    }
    if (rowLength) *rowLength = MultiChannelRow;
    out = std::move(chart);
    return out;
}

VhMatrix& VhMakeNColorTestGrid(VhMatrix& out, VhColorType type, const VhRefArray<int32_t>& steps,
                               int32_t* rowLength)
{
    const int32_t d = VhColorTypeChannels(type);
    // c carries over from channel to channel, so channels beyond the end of steps reuse the last
    // entry, or 3 when the list is empty.
    int32_t c = steps.GetCount() > 0 ? steps.GetAt(0) : 3;
    if (d < 2) return VhMakeGridChart(out, type, c);

    // Per channel: r levels side by side in a row, q of them down the rows.
    std::vector<int32_t> r(static_cast<size_t>(d));
    std::vector<int32_t> q(static_cast<size_t>(d));
    int64_t width = 1;
    int64_t height = 1;
    for (int32_t g = 0; g < d; ++g)
    {
        if (g < steps.GetCount()) c = steps.GetAt(g);
        if (c < 1)
            VH_THROW_MSG(VhArgErr,
                         VhString::Format("%d levels for channel %d of a test grid", c, g).CStr());
        // Channel 0 varies only down the rows and channel 1 only along a row. Channel 2, and later
        // ones with more than 3 levels, put the truncated square root across and the rest down.
        // Later channels with up to 3 levels go across only if the previous one does not.
        int32_t rg = 1;
        if (g == 1)
            rg = c;
        else if (g == 2 || (g >= 3 && c > 3))
            rg = int32_t(std::sqrt(double(c)));
        else if (g >= 3)
            rg = r[size_t(g - 1)] == 1 ? c : 1;
        r[size_t(g)] = rg;
        // Rounded up, so a split channel can get more levels than asked for: 5 gives 2 across and
        // 3 down, hence 6 evenly spaced levels.
        q[size_t(g)] = (rg + c - 1) / rg;
        width *= rg;
        height *= q[size_t(g)];
        if (width * height > std::numeric_limits<int32_t>::max())
            VH_THROW_MSG(VhArgErr, VhString::Format("a test grid of %s is too large",
                                                    VhColorTypeName(type).CStr())
                                       .CStr());
    }
    const VhVector low = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(type, VhColorEncodingNominal);
    const int32_t w = int32_t(width);
    const int32_t h = int32_t(height);
    VhMatrix grid(d, w * h, type);
    for (int32_t e = 0; e < h; ++e)
        for (int32_t f = 0; f < w; ++f)
        {
            // Column and row are mixed-radix numbers whose lowest digits belong to channel 0; each
            // channel reads its digits and divides them off for the next. With r = 2 and q = 3 the
            // digits 1 and 2 give level 1 * 3 + 2 = 5, the highest.
            int32_t fr = f;
            int32_t er = e;
            for (int32_t g = 0; g < d; ++g)
            {
                const int32_t rg = r[size_t(g)];
                const int32_t qg = q[size_t(g)];
                const int32_t level = (fr % rg) * qg + er % qg;
                fr /= rg;
                er /= qg;
                // A channel with a single level stays at its lower limit, since levels - 1 would
                // be a zero divisor.
                const int32_t levels = rg * qg;
                grid(g, e * w + f) =
                    levels > 1 ? low[g] + (high[g] - low[g]) * level / (levels - 1) : low[g];
            }
        }
    if (rowLength) *rowLength = w;
    out = std::move(grid);
    return out;
}
