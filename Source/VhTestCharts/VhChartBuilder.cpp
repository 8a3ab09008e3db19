/*
 * Builds test charts as matrices with one row per channel and one column per patch, within a given
 * number of patches. Generate chooses a construction by colour type and channel count; the
 * constructions draw on BuildStructure for ramps and neutrals and lower their step counts until
 * the chart without duplicates fits. The result is then ink limited, cut, topped up with random
 * colours and rounded to output levels. SetData is optional and has to come before Generate: its
 * measurements tell the roles of the channels and the hues of extra inks.
 */
#include "VhChartBuilder.h"

#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInkLimitTrafo.h"
#include "VhLevelsTrafo.h"
#include "VhRandom.h"
#include "VhSortColors.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr double DuplicateTolerance = 0.1;
constexpr int32_t FillSeedBase = 123456789;
constexpr int32_t MinStdModulus = 2147483647;
constexpr double SolidDistance = 20.0;
constexpr double FullInk = 400.0;
constexpr int32_t OutputLevels = 256;

// Charts hold device values: the ramps and neutrals of other types would mix colour spaces.
int32_t ChannelsOf(VhColorType type)
{
    if (!VhIsDeviceColorType(type))
        VH_THROW_MSG(VhWrongDataType, VhString::Format("cannot build a chart of colour type %s",
                                                       VhColorTypeName(type).CStr())
                                          .CStr());
    const int32_t n = VhColorTypeChannels(type);
    if (n <= 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("a chart of colour type %s without channels",
                                                VhColorTypeName(type).CStr())
                                   .CStr());
    return n;
}

// Every shrinking step compares all pairs of patches: larger charts would take hours.
void CheckSize(int64_t count, const char* what)
{
    if (count > VhChartBuilder::MaxPatches)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("%s of %lld patches (at most %d)", what,
                                      static_cast<long long>(count), VhChartBuilder::MaxPatches)
                         .CStr());
}

// Stops multiplying once the product passes MaxPatches: up to that limit the size is exact, above
// it merely too large, which is enough for CheckSize and avoids overflow.
int64_t GridSize(int32_t steps, int32_t channels)
{
    int64_t size = 1;
    for (int32_t i = 0; i < channels && size <= VhChartBuilder::MaxPatches; ++i)
        size *= steps;
    return size;
}

// The integer part of a root taken as a power, so that 64 gives 3, not 4: the sizes of the
// charts depend on this truncation.
int32_t RootSteps(int32_t value, int32_t degree)
{
    return int32_t(std::pow(double(value), 1.0 / degree));
}

VhMatrix EmptyChart(VhColorType type)
{
    return VhMatrix(VhColorTypeChannels(type), 0, type);
}

void Append(VhMatrix& chart, const VhMatrix& part)
{
    const VhColorType type = chart.GetType();
    chart = VhJoinMatrixColumns(chart, part);
    chart.SetType(type);
}

void RemoveDuplicates(VhMatrix& chart)
{
    VhRemoveDuplicateColumns(chart, chart, DuplicateTolerance);
}

// Calls keep twice per column, once to size the result and once to copy, so it must give the same
// answer both times. The order of the columns is kept.
VhMatrix KeepColumns(const VhMatrix& m, const std::function<bool(const VhMatrix&, int32_t)>& keep)
{
    int32_t count = 0;
    for (int32_t j = 0; j < m.GetCols(); ++j)
        if (keep(m, j)) ++count;
    VhMatrix out(m.GetRows(), count, m.GetType());
    int32_t k = 0;
    for (int32_t j = 0; j < m.GetCols(); ++j)
        if (keep(m, j))
        {
            for (int32_t r = 0; r < m.GetRows(); ++r)
                out(r, k) = m(r, j);
            ++k;
        }
    return out;
}

void CutTo(VhMatrix& chart, int32_t count)
{
    count = std::max(count, 0);
    if (chart.GetCols() <= count) return;
    chart = KeepColumns(chart, [count](const VhMatrix&, int32_t j) { return j < count; });
}

// The rows of part placed into the given rows of an n-channel chart, other channels 0.
VhMatrix Placed(const VhMatrix& part, VhColorType type, const int32_t* rows)
{
    VhMatrix out(VhColorTypeChannels(type), part.GetCols(), type);
    out.Fill(0.0);
    for (int32_t i = 0; i < part.GetRows(); ++i)
        for (int32_t j = 0; j < part.GetCols(); ++j)
            out(rows[i], j) = part(i, j);
    return out;
}

VhMatrix Ramp(const VhVector& from, const VhVector& to, int32_t count, int32_t flags)
{
    VhMatrix ramp;
    VhMakeColorRamp(ramp, from, to, count, flags);
    return ramp;
}

// The solid a channel ramp runs to; RGB ramps run towards cyan, magenta and yellow.
VhVector RampSolid(VhColorType type, int32_t channel)
{
    if (type == VhColorTypeRGB)
        return VhConvertColor(VhColorTypeRGB, VhChannelColor(VhColorTypeCMY, channel));
    return VhChannelColor(type, channel);
}

// A press prints neutrals with more cyan than magenta and yellow.
void GrayBalance(VhMatrix& neutral)
{
    for (int32_t j = 0; j < neutral.GetCols(); ++j)
    {
        // The shift is largest at mid tone and vanishes at 0 and 100, so both ends of the neutral
        // ramp stay as they are. For 50, 50, 50 w is 25, giving 56.25, 46.875, 46.875; the ink sum
        // stays 150, because the quarter added equals the two eighths taken away.
        const double h = std::min({neutral(0, j), neutral(1, j), neutral(2, j)});
        const double w = h * (1.0 - h / 100.0);
        neutral(0, j) += w / 4.0;
        neutral(1, j) -= w / 8.0;
        neutral(2, j) -= w / 8.0;
    }
}

// Makes three ramps beside the neutral axis, each with one channel ahead of the other two by a
// constant amount.
VhMatrix NearNeutralRamps(VhColorType type, int32_t steps, int32_t gridSteps)
{
    VhVector start = VhWhiteColor(type);
    VhVector end = VhDefaultColor(type, VhBlackThreeColor);
    if (type == VhColorTypeRGB)
    {
        start = VhVector(3, type, 0.0, 0.0, 0.0);
        end = VhVector(3, type, 255.0, 255.0, 255.0);
    }
    const double d = end[0] - start[0];
    // Half a grid step, so the ramps pass midway between grid points: a range of 100 and 5 grid
    // steps give 100 / 8 = 12.5, and the first ramp runs from 12.5, 0, 0 to 100, 87.5, 87.5.
    // Without a grid a tenth of the range is used.
    const double f = gridSteps < 2 ? d * 0.1 : d / (2.0 * gridSteps - 2.0);
    VhMatrix ramps = EmptyChart(type);
    for (int32_t lifted = 0; lifted < 3; ++lifted)
    {
        VhVector from = start;
        VhVector to = end;
        from.Unshare();
        to.Unshare();
        for (int32_t c = 0; c < 3; ++c)
        {
            if (c == lifted)
                from[c] += f;
            else
                to[c] -= f;
        }
        Append(ramps, Ramp(from, to, steps, VhRampWithoutFirst | VhRampWithoutLast));
    }
    return ramps;
}

int32_t SumOfCubes(const VhRefArray<int32_t>& sizes)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < sizes.GetCount(); ++i)
        sum += int64_t(sizes.GetAt(i)) * sizes.GetAt(i) * sizes.GetAt(i);
    return int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

void CheckRow(int32_t row, int32_t channels, const char* what)
{
    if (row < 0 || row >= channels)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("%s %d outside %d channels", what, row, channels).CStr());
}

// True for a patch in which channel 0 exceeds the smaller of channels 1 and 2 while some channel
// from 1 to lastInked has ink. With lastInked 2, 50, 0, 50 is true; 50, 0, 0 is false because
// channels 1 and 2 are empty, and 50, 50, 80 is false because 50 is not below 50.
bool ChromaticBelowMagentaYellow(const VhMatrix& m, int32_t j, int32_t lastInked)
{
    double inked = 0.0;
    for (int32_t r = 1; r <= lastInked; ++r)
        inked = std::max(inked, m(r, j));
    return std::min(m(1, j), m(2, j)) < m(0, j) && inked > 0.0;
}
} // namespace

void VhChartBuilder::SetData(const VhMatrix& device, const VhMatrix& measured)
{
    if (device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device patches with %d measurements",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    // The role and hue lookups read whole colours of each matrix's type.
    for (const VhMatrix* m : {&device, &measured})
        if (m->GetCols() > 0 && m->GetRows() != VhColorTypeChannels(m->GetType()))
            VH_THROW_MSG(VhDimMismatch, VhString::Format("%d rows of %s colours", m->GetRows(),
                                                         VhColorTypeName(m->GetType()).CStr())
                                            .CStr());
    // Stored only after the checks, so a refused pair leaves the earlier data in place. Matrices
    // without columns are accepted and switch the lookups off.
    m_Device = device;
    m_Measured = measured;
}

VhMatrix& VhChartBuilder::Generate(VhMatrix& out, VhColorType type, int32_t minPatches,
                                   int32_t maxPatches)
{
    const int32_t n = ChannelsOf(type);
    const int32_t budget = std::max({maxPatches, minPatches, 0});
    CheckSize(budget, "a chart");
    VhRefArray<int32_t> steps(6, budget);
    // Only the grid gets its limit from the root; the other step counts may go up to the budget.
    // 100 patches in 3 channels give 4 grid steps, since 4 cubed is 64 and 5 cubed is 125.
    steps[0] = budget <= 1 ? 0 : (n == 1 ? budget : RootSteps(budget, n));

    VhMatrix chart;
    if (n > 3)
    {
        if (type == VhColorTypeCMYK)
            BuildCMYK(chart, type, budget);
        else
            BuildManyInks(chart, type, budget);
    }
    else
        BuildFitted(chart, type, budget, steps);
    if (chart.GetCols() == 0)
    {
        steps[0] = 2;
        BuildFitted(chart, type, budget, steps);
    }

    if (m_InkTotal > 0.0 && chart.GetCols() > 0)
    {
        VhInkLimitTrafo limit(FullInk, VhVector());
        limit.SetTotalLimit(m_InkTotal);
        chart = limit.ApplyMatrix(chart);
    }
    RemoveDuplicates(chart);
    CutTo(chart, budget);
    if (chart.GetCols() == 0) chart = EmptyChart(type);
    chart.SetType(type);

    if (chart.GetCols() < minPatches)
    {
        // The seed follows from the size of the chart alone, so charts of equal size start the
        // same random sequence; the remainder keeps it within 32 bits. 4 channels and 100 patches
        // give 400 + 123456789 = 123457189.
        const int64_t seed =
            (int64_t(chart.GetRows()) * chart.GetCols() + FillSeedBase) % MinStdModulus;
        VhRandom random;
        random.Seed(int32_t(seed));
        // Without ink limiting the random colours must not be scaled onto a limit of 0.
        const double inkLimit = m_InkTotal > 0.0 ? m_InkTotal : std::numeric_limits<double>::max();
        while (chart.GetCols() < minPatches)
        {
            VhVector color;
            VhMakeDistantRandomColor(color, chart, random.Next(), inkLimit);
            Append(chart, VhMatrix(color));
        }
    }

    if (chart.GetCols() > 0)
    {
        // Rounding comes after the filling so that the random colours land on the output levels
        // too. No duplicates are removed after it, which would take the chart below minPatches
        // again.
        VhLevelsTrafo levels(OutputLevels, 0);
        chart = levels.ApplyMatrix(chart);
    }
    chart.SetType(type);
    out = std::move(chart);
    return out;
}

VhMatrix& VhChartBuilder::BuildCMYK(VhMatrix& out, VhColorType type, int32_t budget)
{
    const int32_t n = ChannelsOf(type);
    CheckSize(budget, "a chart");
    if (n < 4)
        VH_THROW_MSG(VhArgErr, VhString::Format("black levels in colour type %s",
                                                VhColorTypeName(type).CStr())
                                   .CStr());
    int32_t b = budget;
    VhMatrix chart = EmptyChart(type);
    for (;;)
    {
        // Started afresh each round: when no set of sizes is left, the loop ends with an empty
        // chart, not with the oversized one of the round before, and the fallback after the loop
        // takes over.
        chart = EmptyChart(type);
        VhRefArray<int32_t> sizes;
        CubeSizes(sizes, b);
        const int32_t m = sizes.GetCount();
        if (m == 0) break;
        // The finest grid without black, the coarsest at full black.
        for (int32_t i = 0; i < m; ++i)
        {
            VhMatrix grid;
            VhMakeGridChart(grid, VhColorTypeCMY, sizes.GetAt(i));
            const int32_t rows[] = {0, 1, 2};
            VhMatrix level = Placed(grid, type, rows);
            // Spreads the levels evenly from 0 to 100: three grids get black 0, 50 and 100. A
            // single grid stays at 0, since m - 1 would be a zero divisor.
            if (m > 1)
                for (int32_t j = 0; j < level.GetCols(); ++j)
                    level(3, j) = i * 100.0 / (m - 1);
            Append(chart, level);
        }
        const int32_t s0 = sizes.GetAt(0);
        VhRefArray<int32_t> steps(6, 0);
        // Lengths that fall in with the finest grid: for 5 grid steps the neutral ramp has 13, two
        // between neighbouring grid steps, and the channel ramps 9, one between. steps[0] stays 0
        // because the grids are already in the chart.
        steps[1] = 3 * s0 - 2;
        steps[2] = 2 * s0 - 1;
        steps[3] = 2 * s0 - 1;
        steps[4] = 2;
        steps[5] = 1;
        VhMatrix structure;
        BuildStructure(structure, type, steps);
        Append(chart, structure);
        RemoveDuplicates(chart);
        if (budget >= chart.GetCols()) break;
        // One patch fewer than the present grids need forces CubeSizes to a smaller set, so every
        // round shrinks and the loop ends.
        b = SumOfCubes(sizes) - 1;
        if (b < 0) break;
    }
    if (chart.GetCols() == 0)
    {
        VhRefArray<int32_t> limits(6, budget);
        limits[0] = 2;
        BuildFitted(chart, type, budget, limits);
    }
    out = std::move(chart);
    return out;
}

VhMatrix& VhChartBuilder::BuildManyInks(VhMatrix& out, VhColorType type, int32_t budget)
{
    const int32_t n = ChannelsOf(type);
    CheckSize(budget, "a chart");
    if (n <= 3)
    {
        VhRefArray<int32_t> limits(6, budget);
        limits[0] = budget < 2 ? 0 : RootSteps(budget, n);
        return BuildFitted(out, type, budget, limits);
    }
    int32_t cyan = 0;
    int32_t magenta = 1;
    int32_t yellow = 2;
    int32_t black = 3;
    if (m_Device.GetCols() > 0)
        VhFindChartCMYKChannels(m_Device, m_Measured, &cyan, &magenta, &yellow, &black);
    if (n == 4 && cyan == 0 && magenta == 1 && yellow == 2 && black == 3)
        return BuildCMYK(out, type, budget);

    const bool blackApart = black != -1 && n >= 5;
    const int32_t firstExtra = blackApart ? 4 : 3;
    const int32_t extras = n - firstExtra;
    // The extra inks get extras parts out of extras + 2. Six channels with black apart and 1000
    // patches have 2 extras, a share of 1000 * 2 / 4 = 500, 500 patches per ink and a start at 4
    // steps, as 5 to the fourth is 625. extras is at least 1 here, so it can be a divisor.
    const int32_t share = int32_t(int64_t(budget) * extras / (n - firstExtra + 2));
    const int32_t perInk = budget / extras;
    int32_t r = perInk > 1 ? RootSteps(perInk, 4) : 0;

    VhMatrix last = EmptyChart(type);
    // At r = 1 the extra grids and pairs are empty, so that round is a plain BuildCMYK chart with
    // the whole budget.
    for (; r >= 1; --r)
    {
        VhMatrix extra = EmptyChart(type);
        for (int32_t c = firstExtra; c < n && extra.GetCols() <= share; ++c)
        {
            VhMatrix grid;
            BuildExtraChannelGrid(grid, type, r, c, GetChannelHueSector(c), black);
            Append(extra, grid);
        }
        if (extra.GetCols() > share)
        {
            last = extra;
            continue;
        }
        VhMatrix pairs;
        BuildExtraPairs(pairs, type, r, black);
        Append(extra, pairs);
        VhMatrix chart;
        BuildCMYK(chart, type, budget - extra.GetCols());
        Append(chart, extra);
        RemoveDuplicates(chart);
        if (budget >= chart.GetCols())
        {
            out = std::move(chart);
            return out;
        }
        last = chart;
    }
    if (last.GetCols() > 0 && last.GetCols() <= budget)
    {
        out = std::move(last);
        return out;
    }
    return BuildCMYK(out, type, budget - last.GetCols());
}

// limits holds six caps in the order of BuildStructure's steps. Each round builds the whole chart,
// counts it without duplicates and, when it is too large, lowers one group of step counts.
VhMatrix& VhChartBuilder::BuildFitted(VhMatrix& out, VhColorType type, int32_t budget,
                                      const VhRefArray<int32_t>& limits)
{
    const int32_t n = VhColorTypeChannels(type);
    CheckSize(budget, "a chart");
    int32_t l[6];
    for (int32_t i = 0; i < 6; ++i)
    {
        l[i] = limits.GetAt(i);
        CheckSize(l[i], "a step limit");
    }
    const int32_t m = n == 0 ? l[2] : std::min(l[2], int32_t(std::ceil(double(budget) / n)));
    VhRefArray<int32_t> s(6, 0);
    if (l[0] > 1)
    {
        s[0] = l[0];
        s[2] = 2 * l[0] - 1;
    }
    else
    {
        s[0] = 0;
        s[2] = m;
    }
    s[1] = s[2];
    s[3] = s[2];
    s[4] = 4;
    s[5] = 1;

    VhMatrix chart;
    for (;;)
    {
        for (int32_t i = 0; i < 6; ++i)
            s[i] = std::min(s[i], l[i]);
        BuildStructure(chart, type, s);
        RemoveDuplicates(chart);
        if (budget >= chart.GetCols()) break;
        // Past this point nothing is thinned: the patches are sorted by priority and the tail
        // beyond the budget is cut.
        if (s[0] <= 2 && s[4] < 1)
        {
            VhSortColorsByPriority priority(&chart, &chart);
            priority.Sort(false);
            CutTo(chart, budget);
            break;
        }
        // The ramps shrink along with the grid to keep one ramp step between each two grid steps:
        // 4 grid steps go with 7 ramp steps, 3 with 5.
        if (s[0] > 2)
        {
            s[0] = s[0] - 1;
            s[2] = 2 * s[0] - 1;
            s[1] = s[2];
            s[3] = s[2];
        }
        else if (s[0] == 2 && s[3] >= 1)
        {
            // The near neutrals and the refined ramp ends go together while the two-step grid
            // stays; with s[4] at 0, a chart still too large is sorted and cut in the next round.
            s[3] = 0;
            s[4] = 0;
            s[5] = 0;
        }
        else if (s[0] == 2 && s[2] >= 1)
        {
            s[2] = s[2] - 1;
            s[1] = s[2];
        }
        else if (s[0] == 2)
        {
            s[0] = 0;
            s[2] = m;
            s[1] = s[2];
            s[3] = s[2];
            s[4] = 4;
            s[5] = 1;
        }
        else if (s[2] >= 4)
        {
            s[2] = s[2] - 1;
            s[1] = s[2];
        }
        else if (s[2] > 1 && s[4] > 0)
        {
            s[4] = s[4] - 1;
            if (s[5] > 0) s[5] = -1;
            s[3] = 0;
        }
        else if (s[2] > 1 && s[1] > 0)
            s[1] = 0;
        else if (s[2] < 2)
            break;
        else
            s[2] = s[2] - 1;
    }
    out = std::move(chart);
    return out;
}

// Finds grid sizes, finest first, whose cubes add up to at most budget. The list starts with
// evenly spaced sizes and is thinned or rebuilt smaller until it fits: 100 gives 4, 3, 2 with 64 +
// 27 + 8 = 99.
VhRefArray<int32_t>& VhChartBuilder::CubeSizes(VhRefArray<int32_t>& out, int32_t budget)
{
    out = VhRefArray<int32_t>();
    // The smallest set is 2, 2 with 16 patches, so a budget up to 15 has none.
    if (budget <= 15) return out;
    VhRefArray<int32_t> sizes;
    int32_t b = RootSteps(budget, 3);
    int32_t lo = 0;
    int32_t len = 0;
    while (b > 1)
    {
        if (sizes.GetCount() == 0)
        {
            if (len < 2) len = (b + 1) / 2 + 1;
            if (lo < 2) lo = b / 6 + 2;
            const int32_t g = (b - lo) / (len - 1);
            for (int32_t i = 0; i < len - 1; ++i)
                sizes.Append(b - i * g);
            sizes.Append(lo);
        }
        if (budget >= SumOfCubes(sizes))
        {
            out = sizes;
            return out;
        }
        // Thin out the middle sizes first, where the steps between them are uneven.
        bool thinned = false;
        if (sizes.GetCount() >= 3)
            for (int32_t k = len - 2; k >= 1 && !thinned; --k)
                if (sizes.GetAt(k - 1) - sizes.GetAt(k) < sizes.GetAt(k) - sizes.GetAt(k + 1))
                {
                    // A thinned list is summed again, not rebuilt: for a budget of 50, the sizes
                    // 3, 3, 2 with 62 patches become 3, 2, 2 with 43.
                    sizes[k] = sizes.GetAt(k) - 1;
                    thinned = true;
                }
        if (thinned) continue;
        if (lo > 2 && lo == (b - 1) / 6 + 3)
            lo = lo - 1;
        else if (len < 3)
        {
            b = b - 1;
            lo = 0;
            len = 0;
        }
        else if (len == b / 2 + 2)
        {
            // An odd b tries one level fewer before it goes down: 5, 4, 3, 2 needs 224 patches, 5,
            // 4, 2 only 197.
            len = len - 1;
            lo = 0;
        }
        else
        {
            b = b - 1;
            lo = 0;
            len = 0;
        }
        sizes.RemoveAll();
    }
    return out;
}

// steps holds, in order, the grid steps per channel, the lengths of the neutral ramp, the channel
// ramps and the near neutral ramps, and the number of extra steps at the paper end and at the
// solid end of each channel ramp. Duplicates stay in; the callers remove them.
VhMatrix& VhChartBuilder::BuildStructure(VhMatrix& out, VhColorType type,
                                         const VhRefArray<int32_t>& steps)
{
    int32_t s[6];
    for (int32_t i = 0; i < 6; ++i)
        s[i] = steps.GetAt(i);
    const int32_t n = ChannelsOf(type);
    if (s[0] > 1) CheckSize(GridSize(s[0], n), "a grid");
    for (const int64_t ramp :
         {int64_t(s[1]), int64_t(s[2]), int64_t(s[3]), s[4] + int64_t(2), s[5] + int64_t(2)})
        CheckSize(ramp, "a ramp");
    VhMatrix main = EmptyChart(type);
    // Neutrals are gathered apart so that the grey balance shifts them alone and leaves the grid
    // and the channel ramps as they are.
    VhMatrix neutral = EmptyChart(type);
    const VhVector white = VhWhiteColor(type);
    if (s[0] > 1) VhMakeGridChart(main, type, s[0]);
    if (s[1] > 0) Append(neutral, Ramp(white, VhDefaultColor(type, VhBlackThreeColor), s[1], 0));
    if (s[2] > 1)
        for (int32_t c = 0; c < n; ++c)
        {
            const VhMatrix ramp = Ramp(white, RampSolid(type, c), s[2], 0);
            const int32_t last = ramp.GetCols() - 1;
            if (s[4] >= 1)
                Append(main, Ramp(ramp.GetColumn(0), ramp.GetColumn(1), s[4] + 2, VhRampEaseIn));
            Append(main, ramp);
            if (s[5] > 0)
                Append(main, Ramp(ramp.GetColumn(last - 1), ramp.GetColumn(last), s[5] + 2, 0));
        }
    if (s[3] >= 3 && n >= 3) Append(neutral, NearNeutralRamps(type, s[3], s[0]));
    if (VhIsInkColorType(type) && n >= 3) GrayBalance(neutral);
    Append(main, neutral);
    main.SetType(type);
    out = std::move(main);
    return out;
}

// A known hue sector picks a reduced grid, an unknown one (negative) the full grid; black decides
// between four and five rows. rows then says which chart channel each grid row goes to.
VhMatrix& VhChartBuilder::BuildExtraChannelGrid(VhMatrix& out, VhColorType type, int32_t steps,
                                                int32_t channel, int32_t hueSector, int32_t black)
{
    const int32_t n = ChannelsOf(type);
    if (steps < 2)
    {
        out = EmptyChart(type);
        return out;
    }
    if (hueSector > 2)
        VH_THROW_MSG(VhArgErr, VhString::Format("hue sector %d (0 to 2)", hueSector).CStr());
    VhMatrix base;
    int32_t rows[5] = {0, 1, 2, 0, 0};
    const int32_t h = hueSector;
    if (h >= 0)
    {
        // Rotates the first three channels so that the sector comes first: sector 1 gives rows 1,
        // 2, 0. The order matters because the reduced grids treat their row 0 differently from
        // rows 1 and 2.
        rows[0] = h;
        rows[1] = (h + 1) % 3;
        rows[2] = (h + 2) % 3;
    }
    if (h >= 0 && black < 0)
    {
        VhReducedKGrid(base, steps);
        rows[3] = channel;
    }
    else if (h >= 0)
    {
        VhReducedFiveChannelGrid(base, steps);
        rows[3] = black;
        rows[4] = channel;
    }
    else if (black < 0)
    {
        VhKGrid(base, steps);
        rows[3] = channel;
    }
    else
    {
        VhFiveChannelGrid(base, steps);
        rows[0] = (black + 1) % 4;
        rows[1] = (black + 2) % 4;
        rows[2] = (black + 3) % 4;
        rows[3] = black;
        rows[4] = channel;
    }
    CheckRow(channel, n, "extra channel");
    for (int32_t i = 0; i < base.GetRows(); ++i)
        CheckRow(rows[i], n, "channel");
    out = Placed(base, type, rows);
    return out;
}

VhMatrix& VhChartBuilder::BuildExtraPairs(VhMatrix& out, VhColorType type, int32_t steps,
                                          int32_t black)
{
    const int32_t n = ChannelsOf(type);
    VhMatrix pairs = EmptyChart(type);
    if (steps >= 2 && n >= 5 && !(n == 5 && black >= 0))
    {
        CheckSize(int64_t(steps - 1) * (steps - 1), "a pair grid");
        // Level 0 is left out, since it would print one ink of the pair alone: 4 steps give the
        // levels 33.3, 66.7 and 100 and 9 patches per pair.
        const int32_t span = steps - 1;
        for (int32_t p = 3; p < n; ++p)
            for (int32_t q = p + 1; q < n; ++q)
            {
                if (p == black || q == black) continue;
                VhMatrix block(n, span * span, type);
                block.Fill(0.0);
                for (int32_t i = 1; i <= span; ++i)
                    for (int32_t j = 1; j <= span; ++j)
                    {
                        const int32_t col = (i - 1) * span + (j - 1);
                        block(p, col) = 100.0 * i / span;
                        block(q, col) = 100.0 * j / span;
                    }
                Append(pairs, block);
            }
    }
    out = std::move(pairs);
    return out;
}

// Takes the hue from the measurement of the patch nearest to the channel's solid. The answer is -1
// without data, for a channel outside it, or when that patch is too far from the solid;
// BuildExtraChannelGrid then uses a full grid.
int32_t VhChartBuilder::GetChannelHueSector(int32_t channel) const
{
    if (m_Device.GetCols() == 0 || channel < 0 || channel >= m_Device.GetRows()) return -1;
    const VhVector solid = VhChannelColor(m_Device.GetType(), channel);
    if (solid.GetSize() != m_Device.GetRows()) return -1;
    double distance = 0.0;
    const int32_t nearest = VhFindNearestColumn(m_Device, solid, &distance);
    if (nearest < 0 || distance > SolidDistance) return -1;
    VhVector color = m_Measured.GetColumn(nearest);
    color.SetType(m_Measured.GetType());
    return VhFindChartHueSector(m_Device, m_Measured, color);
}

// A grid of 3 steps has 81 patches, of which the 27 without ink in channel 3 are dropped, leaving
// 54.
VhMatrix& VhKGrid(VhMatrix& out, int32_t steps)
{
    CheckSize(GridSize(steps, 4), "a grid");
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeNCLR(4), steps);
    out = KeepColumns(grid, [](const VhMatrix& m, int32_t j) { return m(3, j) > 0.0; });
    return out;
}

// Of the 54 patches of a 3-step grid 32 stay: for each of the two inked levels of channel 3, 16 of
// the 27 combinations of the first three channels.
VhMatrix& VhReducedKGrid(VhMatrix& out, int32_t steps)
{
    VhMatrix grid;
    VhKGrid(grid, steps);
    out = KeepColumns(grid, [](const VhMatrix& m, int32_t j)
                      { return !ChromaticBelowMagentaYellow(m, j, 2); });
    return out;
}

VhMatrix& VhFiveChannelGrid(VhMatrix& out, int32_t steps)
{
    const VhColorType type = VhColorTypeNCLR(5);
    VhMatrix chart = EmptyChart(type);
    if (steps >= 2)
    {
        const int64_t r = steps;
        for (int32_t i = 0; i < steps; ++i)
        {
            VhMatrix k;
            // The grid gets coarser as black rises but never falls below 2 steps: 4 steps give 4,
            // 3, 3, 2 for black 0, 33.3, 66.7 and 100.
            VhKGrid(k, int32_t((r * r - i * r + 2 * i) / r));
            const int32_t rows[] = {0, 1, 2, 4};
            VhMatrix block = Placed(k, type, rows);
            for (int32_t j = 0; j < block.GetCols(); ++j)
                block(3, j) = i * 100.0 / (steps - 1);
            Append(chart, block);
        }
    }
    out = KeepColumns(chart,
                      [](const VhMatrix& m, int32_t j) { return m.GetColumn(j).Sum() <= FullInk; });
    return out;
}

// Row 3, the black, counts as ink here, so a patch with channel 0 and black but no channel 1 or 2
// is dropped too.
VhMatrix& VhReducedFiveChannelGrid(VhMatrix& out, int32_t steps)
{
    VhMatrix grid;
    VhFiveChannelGrid(grid, steps);
    out = KeepColumns(grid, [](const VhMatrix& m, int32_t j)
                      { return !ChromaticBelowMagentaYellow(m, j, 3); });
    return out;
}
