/*
 * Turns a chart number or name into a matrix of device colours. VhMakePredefinedChart resets its
 * outputs and calls Build, whose switch picks a fixed layout, a byte table or one of the general
 * generators. The hand-written CMYK layouts and the 17-step RGB grid fill a presized matrix
 * through the Patches cursor, so the matrix size and the number of patches added must stay in
 * step. The level lists and the neutral series are shared, so a change to one reaches several
 * charts.
 */
#include "VhPredefinedColorCharts.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
#include "VhPredefinedChartData.inc"

// Indexed by chart number, with entry 0 as the name for unknown numbers. The assertion below
// compares only the count, so the order must be kept equal to the enum by hand.
const char* const ChartNames[] = {
    "UndefinedChart",
    "CMYK-500",
    "CMYK-224",
    "CMYK-Large",
    "RGB-756",
    "RGB-Large",
    "CMY-756",
    "CMY-Large",
    "RGB-Random",
    "CMYK-Random",
    "Lab-Random",
    "CMYK-ECI-Base",
    "ECI-2002",
    "IT8.7-3",
    "Gray-21",
    "ECI-Gray",
    "CMYK-InterpolationChart",
    "CMYK-256",
    "MediaWedge-V2",
    "MediaWedge-V3",
    "RGB-Surface-Grid-2",
    "RGB-Surface-Grid-5",
    "RGB-Surface-Grid-9",
    "RGB-Surface-Grid-17",
    "Lab-756",
    "Lab-2652",
    "RGB-Grid-17",
    "MultiChannel-5",
    "MultiChannel-6",
    "MultiChannel-7",
    "MultiChannel-8",
    "IT8.7-4",
    "MultiChannel-1",
    "MultiChannel-2",
    "MultiChannel-3",
    "MultiChannel-4",
    "5CLRTestGrid",
    "6CLRTestGrid",
    "7CLRTestGrid",
};
static_assert(sizeof(ChartNames) / sizeof(ChartNames[0]) == VhLastPredefinedChart + 1);

using Levels = std::vector<double>;
// Ink percentages. Cubes of these lists have 729, 216, 125, 64 and 27 patches from L9 down to L3.
// The 500 and 224 patch charts also index L5, L4 and L3 by fixed positions, so the lengths are not
// free to change.
const Levels L9 = {0, 10, 20, 30, 40, 55, 70, 85, 100};
const Levels L6 = {0, 10, 20, 40, 70, 100};
const Levels L5 = {0, 20, 40, 70, 100};
const Levels L4 = {0, 40, 70, 100};
const Levels L3 = {0, 40, 100};

// The near-neutral CMY series of the CMYK charts, darkest first.
constexpr double Neutrals[6][3] = {{100, 85, 85}, {80, 65, 65}, {60, 45, 45},
                                   {40, 27, 27},  {20, 12, 12}, {10, 6, 6}};

// The single-ink tints of the first four three-level blocks of "CMYK-224".
constexpr double Tints224[4] = {80, 60, 20, 10};

// Fills a chart patch by patch.
class Patches
{
public:
    // Keeps a reference, so the matrix must outlive the cursor and already have its columns;
    // nothing here grows it or checks the position.
    Patches(VhMatrix& chart, int32_t at = 0) : m_Chart(chart), m_At(at) {}
    void MoveTo(int32_t at) { m_At = at; }
    void Add(std::initializer_list<double> values)
    {
        int32_t row = 0;
        for (const double v : values)
            m_Chart(row++, m_At) = v;
        ++m_At;
    }
    int32_t Position() const { return m_At; }

private:
    VhMatrix& m_Chart;
    int32_t m_At;
};

// Yellow runs fastest and cyan slowest: with n levels, the patch with level indices c, m, y sits n
// * (n * c + m) + y columns after the start.
void AddCMYCube(Patches& patches, const Levels& levels, double k)
{
    for (const double c : levels)
        for (const double m : levels)
            for (const double y : levels)
                patches.Add({c, m, y, k});
}

VhMatrix CMYCubes(std::initializer_list<std::pair<const Levels*, double>> cubes)
{
    int32_t count = 0;
    for (const auto& cube : cubes)
        count += int32_t(cube.first->size() * cube.first->size() * cube.first->size());
    VhMatrix chart(4, count, VhColorTypeCMYK);
    Patches patches(chart);
    for (const auto& cube : cubes)
        AddCMYCube(patches, *cube.first, cube.second);
    return chart;
}

template <size_t N> VhMatrix FromTable(const uint8_t (&table)[N][4])
{
    // N comes from the table, so the chart has one column per table row; the bytes are taken over
    // unscaled.
    VhMatrix chart(4, int32_t(N), VhColorTypeCMYK);
    for (int32_t p = 0; p < int32_t(N); ++p)
        for (int32_t i = 0; i < 4; ++i)
            chart(i, p) = table[p][i];
    return chart;
}

// The patches "IT8.7-4" adds to the ECI 2002 chart.
VhMatrix IT874Extension()
{
    // 125 cube patches, one mixed patch and 6 solids with black 10 make the 132 columns.
    VhMatrix chart(4, 132, VhColorTypeCMYK);
    Patches patches(chart);
    AddCMYCube(patches, {0, 10, 20, 40, 70}, 10);
    patches.Add({50, 40, 40, 0});
    for (const auto& cmy : {std::initializer_list<double>{100, 0, 0, 10},
                            {0, 100, 0, 10},
                            {0, 0, 100, 10},
                            {0, 100, 100, 10},
                            {100, 0, 100, 10},
                            {100, 100, 0, 10}})
        patches.Add(cmy);
    return chart;
}

// The RGB cube in rows of t planes side by side, then a gray ramp.
VhMatrix RGBBlockChart(int32_t s, int32_t t)
{
    // Needs t * t = s, for then side * side equals s * s * s and the square holds the whole cube:
    // 27 * 27 = 729 for s = 9, 64 * 64 = 4096 for s = 16. The ramp adds side more, giving 756 and
    // 4160 patches.
    const int32_t side = s * t;
    VhMatrix chart(3, s * s * s + side, VhColorTypeRGB);
    auto value = [&](int32_t k) { return k * 255.0 / (s - 1); };
    for (int32_t p = 0; p < side; ++p)
        for (int32_t j = 0; j < side; ++j)
        {
            const int32_t at = p * side + j;
            // For s = 9 and t = 3, row 10 and column 20 fall in red plane 2 + 3 * 1 = 5 with green
            // step 1 and blue step 2, so the patch is 159.375, 31.875, 63.75.
            chart(0, at) = value(j / s + t * (p / s));
            chart(1, at) = value(p % s);
            chart(2, at) = value(j % s);
        }
    for (int32_t k = 0; k < side; ++k)
        for (int32_t i = 0; i < 3; ++i)
            chart(i, s * s * s + k) = k * 255.0 / (side - 1);
    return chart;
}

VhMatrix GrayChart(std::initializer_list<double> values)
{
    VhMatrix chart(1, int32_t(values.size()), VhColorTypeGray);
    int32_t p = 0;
    for (const double v : values)
        chart(0, p++) = v;
    return chart;
}

VhMatrix MultiChannel(int32_t channels, int32_t* rowLength)
{
    VhMatrix chart;
    // The generator hands back a reference to the local chart, which the return by value copies in
    // time.
    return VhMakeMultiChannelChart(chart, channels, rowLength);
}

VhMatrix NColorGrid(int32_t channels, std::initializer_list<int32_t> steps, int32_t* rowLength)
{
    // The list may be shorter than the channel count, since the generator reuses its last entry
    // for the remaining channels.
    VhRefArray<int32_t> list;
    for (const int32_t s : steps)
        list.Insert(list.GetCount(), s);
    VhMatrix chart;
    return VhMakeNColorTestGrid(chart, VhNColorType(channels), list, rowLength);
}

VhMatrix Generated(VhMatrix& (*make)(VhMatrix&, VhColorType, int32_t), VhColorType type,
                   int32_t steps)
{
    VhMatrix chart;
    return make(chart, type, steps);
}

VhMatrix Random(VhColorType type, int32_t count, int32_t flags)
{
    VhMatrix chart;
    // Seed 0 leaves the generator at its fixed start, so a random chart has the same patches on
    // every call.
    return VhMakeRandomChart(chart, type, count, flags, 0);
}

// Only the multichannel and test grid cases pass rowLength on; the other charts rely on the caller
// having set it to 0.
VhMatrix Build(int32_t chart, int32_t* rowLength)
{
    switch (chart)
    {
    case VhChartCMYK500:
        return VhMakeCMYK500Chart();
    case VhChartCMYK224:
        return VhMakeCMYK224Chart();
    case VhChartCMYKLarge:
        return VhMakeCMYKLargeChart();
    case VhChartRGB756:
        return VhMakeRGB756Chart();
    case VhChartRGBLarge:
        return VhMakeRGBLargeChart();
    case VhChartCMY756:
        return VhConvertColorMatrix(VhColorTypeCMY, VhMakeRGB756Chart());
    case VhChartCMYLarge:
        return VhConvertColorMatrix(VhColorTypeCMY, VhMakeRGBLargeChart());
    case VhChartRGBRandom:
        return Random(VhColorTypeRGB, 1000, VhRandomChartCorners);
    case VhChartCMYKRandom:
        return Random(VhColorTypeCMYK, 10000, VhRandomChartCorners);
    case VhChartLabRandom:
        return Random(VhColorTypeLab, 1000, 0);
    case VhChartCMYKECIBase:
        return VhMakeCMYKECIBaseChart();
    case VhChartECI2002:
        return FromTable(kECI2002);
    case VhChartIT873:
        return FromTable(kIT873);
    case VhChartGray21:
        return VhMakeGray21Chart();
    case VhChartECIGray:
        return VhMakeECIGrayChart();
    case VhChartCMYKInterpolation:
        return VhMakeCMYKInterpolationChart();
    case VhChartCMYK256:
        return VhMakeCMYK256Chart();
    case VhChartMediaWedgeV2:
        return FromTable(kMediaWedgeV2);
    case VhChartMediaWedgeV3:
        return FromTable(kMediaWedgeV3);
    case VhChartRGBSurfaceGrid2:
        return Generated(VhMakeSurfaceGrid, VhColorTypeRGB, 2);
    case VhChartRGBSurfaceGrid5:
        return Generated(VhMakeSurfaceGrid, VhColorTypeRGB, 5);
    case VhChartRGBSurfaceGrid9:
        return Generated(VhMakeSurfaceGrid, VhColorTypeRGB, 9);
    case VhChartRGBSurfaceGrid17:
        return Generated(VhMakeSurfaceGrid, VhColorTypeRGB, 17);
    case VhChartLab756:
        return VhMakeLabChart(9);
    case VhChartLab2652:
        return VhMakeLabChart(17);
    case VhChartRGBGrid17:
        return VhMakeRGBGrid17Chart();
    case VhChartMultiChannel5:
        return MultiChannel(5, rowLength);
    case VhChartMultiChannel6:
        return MultiChannel(6, rowLength);
    case VhChartMultiChannel7:
        return MultiChannel(7, rowLength);
    case VhChartMultiChannel8:
        return MultiChannel(8, rowLength);
    case VhChartIT874:
        return VhJoinMatrixColumns(FromTable(kECI2002), IT874Extension());
    case VhChartMultiChannel1:
        return MultiChannel(1, rowLength);
    case VhChartMultiChannel2:
        return MultiChannel(2, rowLength);
    case VhChartMultiChannel3:
        return MultiChannel(3, rowLength);
    case VhChartMultiChannel4:
        return MultiChannel(4, rowLength);
    case VhChart5CLRTestGrid:
        return NColorGrid(5, {6, 6, 6, 5}, rowLength);
    case VhChart6CLRTestGrid:
        return NColorGrid(6, {5, 5, 5, 4}, rowLength);
    case VhChart7CLRTestGrid:
        return NColorGrid(7, {5, 5, 5, 4, 3}, rowLength);
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("no predefined test chart %d", chart).CStr());
    }
}
} // namespace

VhMatrix& VhMakePredefinedChart(VhMatrix& out, int32_t chart, int32_t* rowLength)
{
    // Both outputs are reset first, because Build can throw and many layouts never touch the row
    // length.
    out = VhMatrix();
    if (rowLength) *rowLength = 0;
    out = Build(chart, rowLength);
    return out;
}

const char* VhPredefinedChartName(int32_t chart)
{
    if (chart < VhFirstPredefinedChart || chart > VhLastPredefinedChart) return ChartNames[0];
    return ChartNames[chart];
}

int32_t VhFindPredefinedChart(const char* name)
{
    // Starts at 1, so "UndefinedChart" is not matched and gives 0 like a null or unknown name. The
    // comparison is exact, including case.
    for (int32_t chart = VhFirstPredefinedChart; chart <= VhLastPredefinedChart; ++chart)
        if (name && std::strcmp(name, ChartNames[chart]) == 0) return chart;
    return 0;
}

VhMatrix VhMakeCMYK500Chart()
{
    // The sections add up to the 500 columns: 250 + 200 from the blocks, then 7 + 7, 6 + 5, 7, 1,
    // 6 and 6 + 5.
    VhMatrix chart(4, 500, VhColorTypeCMYK);
    chart.Fill(0.0);
    Patches patches(chart);
    // Ten 5 x 5 blocks: cyan is fixed per block, magenta falls along a row and yellow rises from
    // row to row; the last five repeat this at black 20. Block 7, patch 8 is 40, 20, 20, 20.
    for (int32_t p = 0; p < 10; ++p)
        for (int32_t i = 0; i < 25; ++i)
            patches.Add(
                {L5[size_t(p % 5)], L5[size_t(4 - i % 5)], L5[size_t(i / 5)], p < 5 ? 0.0 : 20.0});
    for (int32_t p = 0; p < 8; ++p)
    {
        // Blocks p and p + 4 share their cyan and split the yellow levels, 0 and 70 in the first,
        // 40 and 100 in the second. Every 8 patches raise black, from 40 to 60 to 80. Block 5,
        // patch 13 is 40, 70, 100, 60.
        for (int32_t i = 0; i < 24; ++i)
            patches.Add({L4[size_t(p % 4)], L4[size_t(3 - i % 4)],
                         L4[size_t(p / 4 + 2 * ((i / 4) % 2))], 40.0 + 20.0 * (i / 8)});
        // The last patch of a block: black over the inks whose bit of the block is clear.
        patches.Add({(p & 1) ? 0.0 : 100.0, (p & 2) ? 0.0 : 100.0, (p & 4) ? 0.0 : 100.0, 100});
    }
    const double ramp[] = {90, 80, 60, 50, 30, 10, 3};
    for (const double v : ramp)
        patches.Add({v, 0, 0, 0});
    for (const double v : ramp)
        patches.Add({0, 0, v, 0});
    auto neutrals = [&](int32_t count, double k)
    {
        // Neutrals starts with the darkest entry, so a count of 5 leaves out the lightest.
        for (int32_t n = 0; n < count; ++n)
            patches.Add({Neutrals[n][0], Neutrals[n][1], Neutrals[n][2], k});
    };
    neutrals(6, 0);
    neutrals(5, 40);
    for (const double v : ramp)
        patches.Add({0, v, 0, 0});
    patches.Add({10, 40, 40, 0});
    for (const double v : {90, 50, 30, 10, 7, 3})
        patches.Add({0, 0, 0, v});
    neutrals(6, 20);
    neutrals(5, 60);
    return chart;
}

VhMatrix VhMakeCMYK224Chart()
{
    VhMatrix chart(4, 224, VhColorTypeCMYK);
    chart.Fill(0.0);
    Patches patches(chart);
    for (int32_t p = 0; p < 8; ++p)
        for (int32_t i = 0; i < 16; ++i)
            patches.Add(
                {L4[size_t(p % 4)], L4[size_t(3 - i % 4)], L4[size_t(i / 4)], p < 4 ? 0.0 : 40.0});
    // Six rows of 16 follow the first 128 patches. Four are filled here with 9 + 4 + 3 patches;
    // the last two get only 9 and leave columns 201 to 207 and 217 to 223 free, so each row has to
    // start with MoveTo.
    for (int32_t p = 0; p < 6; ++p)
    {
        patches.MoveTo(128 + 16 * p);
        for (int32_t i = 0; i < 9; ++i)
            patches.Add(
                {L3[size_t(p % 3)], L3[size_t(2 - i % 3)], L3[size_t(i / 3)], p < 3 ? 20.0 : 60.0});
        if (p >= 4) continue;
        // Rows 0 and 1 together hold the eight solid combinations of cyan, magenta and yellow at
        // black 80, rows 2 and 3 the same at black 100.
        const double cyan = (p % 2) ? 100.0 : 0.0;
        const double black = p < 2 ? 80.0 : 100.0;
        for (int32_t j = 0; j < 4; ++j)
            patches.Add({cyan, j % 2 ? 0.0 : 100.0, j < 2 ? 0.0 : 100.0, black});
        const double tint = Tints224[p];
        patches.Add({tint, 0, 0, 0});
        patches.Add({0, tint, 0, 0});
        patches.Add({0, 0, tint, 0});
    }
    // Seven patches fill the gap behind the fifth row; an eighth would overwrite column 208, the
    // start of the sixth.
    patches.MoveTo(201);
    for (const auto& patch : {std::initializer_list<double>{100, 85, 85, 40},
                              {80, 65, 65, 40},
                              {60, 45, 45, 40},
                              {40, 70, 70, 20},
                              {20, 70, 70, 0},
                              {10, 40, 40, 0},
                              {0, 0, 0, 70}})
        patches.Add(patch);
    patches.MoveTo(217);
    for (const auto& n : Neutrals)
        patches.Add({n[0], n[1], n[2], 0});
    patches.Add({0, 0, 0, 10});
    return chart;
}

VhMatrix VhMakeCMYKLargeChart()
{
    // The cubes give 9 * 729 patches, the single-ink tints 4 * 16, the corners 2 * 8 and paper
    // one: 6561 + 64 + 16 + 1 = 6642.
    VhMatrix chart(4, 6642, VhColorTypeCMYK);
    Patches patches(chart);
    for (const double k : L9)
        AddCMYCube(patches, L9, k);
    const double ramp[] = {2, 4, 6, 8, 15, 25, 35, 45, 55, 65, 75, 85, 92, 94, 96, 98};
    for (int32_t ink = 0; ink < 4; ++ink)
        for (const double v : ramp)
        {
            double cmyk[4] = {0, 0, 0, 0};
            cmyk[ink] = v;
            patches.Add({cmyk[0], cmyk[1], cmyk[2], cmyk[3]});
        }
    for (const double k : {0.0, 100.0})
        AddCMYCube(patches, {0, 100}, k);
    patches.Add({0, 0, 0, 0});
    return chart;
}

VhMatrix VhMakeCMYKInterpolationChart()
{
    return CMYCubes({{&L9, 0}, {&L6, 20}, {&L5, 40}, {&L5, 60}, {&L4, 80}, {&L4, 100}});
}

VhMatrix VhMakeCMYKECIBaseChart()
{
    // Differs from the interpolation chart only at black 100, where 27 patches replace 64, so the
    // total is 1286 instead of 1323.
    return CMYCubes({{&L9, 0}, {&L6, 20}, {&L5, 40}, {&L5, 60}, {&L4, 80}, {&L3, 100}});
}

VhMatrix VhMakeCMYK256Chart()
{
    VhMatrix chart(4, 256, VhColorTypeCMYK);
    for (int32_t p = 0; p < 256; ++p)
    {
        // The first grid coordinate becomes black and the other three cyan, magenta and yellow,
        // each scaled from a fraction to percent.
        const VhVector g = VhGridIndexToVector(p, 4, 4);
        chart(0, p) = 100.0 * g[1];
        chart(1, p) = 100.0 * g[2];
        chart(2, p) = 100.0 * g[3];
        chart(3, p) = 100.0 * g[0];
    }
    return chart;
}

VhMatrix VhMakeRGB756Chart()
{
    return RGBBlockChart(9, 3);
}

VhMatrix VhMakeRGBLargeChart()
{
    return RGBBlockChart(16, 4);
}

VhMatrix VhMakeRGBGrid17Chart()
{
    // 4913 cube patches, 85 grays and 6 * 85 single-channel ramp patches give 5508.
    VhMatrix chart(3, 5508, VhColorTypeRGB);
    Patches patches(chart);
    Levels grid;
    // The 17th level would be 256 and is cut to 255, so the last step is 15 instead of 16.
    for (int32_t k = 0; k <= 16; ++k)
        grid.push_back(std::min(16.0 * k, 255.0));
    for (const double r : grid)
        for (const double g : grid)
            for (const double b : grid)
                patches.Add({r, g, b});
    for (int32_t v = 0; v <= 252; v += 3)
        patches.Add({double(v), double(v), double(v)});
    for (const double others : {0.0, 255.0})
        for (int32_t channel = 0; channel < 3; ++channel)
            for (int32_t v = 0; v <= 252; v += 3)
            {
                double rgb[3] = {others, others, others};
                rgb[channel] = v;
                patches.Add({rgb[0], rgb[1], rgb[2]});
            }
    return chart;
}

VhMatrix VhMakeLabChart(int32_t n)
{
    // n = 9 gives 9 * 84 = 756 patches and n = 17 gives 17 * 156 = 2652. One step is refused
    // because the spacing divides by n - 1.
    const int64_t count = int64_t(n) * (9 * int64_t(n) + 3);
    if (n < 2 || count > std::numeric_limits<int32_t>::max())
        VH_THROW_MSG(VhArgErr, VhString::Format("a Lab chart of %d steps", n).CStr());
    VhMatrix chart(3, int32_t(count), VhColorTypeLab);
    const double step = 256.0 / (n - 1);
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t k = 0; k < n; ++k)
            for (int32_t m = 0; m < n; ++m)
            {
                // Three planes stand side by side in rows of 3 * n patches, so plane i starts in
                // band i / 3 at column n * (i % 3). With n = 9, i = 4, k = 2, m = 5 the index is 9
                // * 28 + 54 + 5 = 311, which is row 11, column 14.
                const int32_t at = n * (i + 3 * (i / 3) * (n - 1)) + 3 * n * k + m;
                chart(0, at) = 12.5 * i;
                // The steps span 256 units, so the upper end would reach 128 and is clamped to
                // 127. The a* value rises with k, the b* value falls with m.
                chart(1, at) = std::clamp(k * step - 128.0, -128.0, 127.0);
                chart(2, at) = std::clamp(128.0 - m * step, -128.0, 127.0);
            }
    for (int32_t j = 0; j < 3 * n; ++j)
    {
        // The neutrals form one more row of 3 * n patches behind the nine planes.
        const int32_t at = 9 * n * n + j;
        chart(0, at) = j * 100.0 / (3 * n - 1);
        chart(1, at) = 0.0;
        chart(2, at) = 0.0;
    }
    return chart;
}

VhMatrix VhMakeGray21Chart()
{
    VhMatrix chart(1, 21, VhColorTypeGray);
    for (int32_t p = 0; p < 21; ++p)
        chart(0, p) = 5.0 * p;
    return chart;
}

VhMatrix VhMakeECIGrayChart()
{
    return GrayChart(
        {0, 2, 4, 7, 10, 15, 20, 25, 30, 40, 45, 50, 60, 70, 75, 80, 85, 90, 95, 98, 100});
}
