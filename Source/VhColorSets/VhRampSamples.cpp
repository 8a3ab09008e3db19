/*
 * Builds the patches of a ramp chart as one matrix, column by column. The list of step fractions
 * is settled first, and each fraction is then blended between the type's white and its all-inks
 * colour. Single-channel ramps come first in channel order, and the joint ramp fills the last
 * block.
 */
#include "VhRampSamples.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"

#include <iterator>

namespace
{
// Far beyond any chart; keeps the matrix size from overflowing.
constexpr int32_t MaxSteps = 65536;
// Dense near paper and solid, where printing changes fastest.
constexpr double FixedSteps[] = {0.0, 0.02, 0.03, 0.05, 0.07, 0.1,  0.15, 0.2,  0.25, 0.3, 0.4,
                                 0.5, 0.6,  0.7,  0.75, 0.8,  0.85, 0.9,  0.95, 0.98, 1.0};

double Step(const VhVector& white, const VhVector& full, int32_t channel, double fraction)
{
    return white.GetValue(channel) + fraction * (full.GetValue(channel) - white.GetValue(channel));
}
} // namespace

VhMatrix& VhMakeRampSamples(VhMatrix& out, VhColorType type, int32_t steps)
{
    const int32_t k = VhColorTypeChannels(type);
    if (k <= 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("ramp samples of colour type 0x%08x without "
                                                "channels",
                                                unsigned(type))
                                   .CStr());
    if (steps > MaxSteps)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("%d ramp steps (at most %d)", steps, MaxSteps).CStr());
    VhVector fractions;
    // One step would divide zero by zero below, so 1, 0 and negative counts all take the fixed
    // table.
    if (steps > 1)
    {
        fractions = VhVector(steps);
        for (int32_t j = 0; j < steps; ++j)
            fractions[j] = double(j) / (steps - 1);
    }
    else
        fractions = VhVector(int32_t(std::size(FixedSteps)), 0, FixedSteps);
    const int32_t n = fractions.GetSize();

    const VhVector white = VhWhiteColor(type);
    const VhVector full = VhDefaultColor(type, VhBlackAllInks);
    // With 4 channels and 5 steps this is 4 rows by 25 columns: 0 to 19 hold the single ramps, 20
    // to 24 the joint one.
    VhMatrix ramps(k, n * (k + 1), type);
    int32_t column = 0;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < n; ++j, ++column)
            for (int32_t r = 0; r < k; ++r)
                ramps(r, column) = r == i ? Step(white, full, r, fractions[j]) : white.GetValue(r);
    // The column index runs on from the loops above. With a single channel this block repeats the
    // first ramp.
    for (int32_t j = 0; j < n; ++j, ++column)
        for (int32_t r = 0; r < k; ++r)
            ramps(r, column) = r < 3 ? Step(white, full, r, fractions[j]) : white.GetValue(r);
    // Written last, so an error above leaves the caller's matrix as it was.
    out = ramps;
    return out;
}
