#include "VhTestChartGenerators.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhRandom.h"
#include "VhStatistics.h"

#include <cmath>
#include <limits>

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
    if (steps < 2) steps = 21;
    const VhVector low = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(type, VhColorEncodingNominal);
    if (low.GetSize() != 3)
        VH_THROW_MSG(VhArgErr, VhString::Format("a surface grid of %s, which has not three "
                                                "channels",
                                                VhColorTypeName(type).CStr())
                                   .CStr());
    const int64_t s = steps;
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
        double x = count <= 1 ? 0.5 : double(i) / (count - 1);
        if (count <= 1 || (x > 0.0 && x < 1.0)) x = Eased(x, flags);
        ramp.SetColumn(i, VhAddVectors(VhScaleVector(1.0 - x, from), VhScaleVector(x, to)));
    }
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
        const double root = std::pow(double(colors.GetCols()), 1.0 / n);
        if (root >= 2.0) threshold /= root - 1.0;
    }
    VhRandom random = CallGenerator(seed);
    VhVector best;
    double bestDistance = 0.0;
    for (int32_t attempt = 0; attempt < DistantTries; ++attempt)
    {
        VhVector candidate;
        VhMakeRandomColor(candidate, type, random.Next(), inkLimit);
        double distance = 0.0;
        VhFindNearestColumn(colors, candidate, &distance);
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
