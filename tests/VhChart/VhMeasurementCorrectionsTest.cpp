/*
 * Checks four corrections of measured printer charts: ink monotonicity, ramp order, lightness
 * range and black overprint. Column j of the device matrix and column j of the measurement matrix
 * describe the same patch, and the helpers and tests rely on that pairing. A typical test builds a
 * synthetic chart or reads FOGRA29L, overwrites a few measurements with a known fault, runs one
 * correction, and compares the output with the colour the fault should end at and with the patches
 * that should stay. Snapshots taken before a call show whether the inputs were left alone. The
 * tests share no mutable state, so their order does not matter.
 */
#include "VhMeasurementCorrections.h"

#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhWhiteXYZTrafo.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace
{
// Returns the result by value, so that a conversion can stand inside an expression or initialise a
// const matrix.
VhMatrix Converted(VhColorType type, const VhMatrix& m)
{
    VhMatrix out;
    VhConvertColorMatrix(out, type, m);
    return out;
}

// Detaches the new matrix from the data of the old one. Snapshots and fault injection depend on
// this: a write into one matrix must not show up in the other, or a before-and-after comparison
// would compare the data with itself.
VhMatrix Copy(const VhMatrix& m)
{
    VhMatrix copy(m);
    copy.Unshare();
    return copy;
}

// For an XYZ matrix this is X+Y+Z of one patch, the brightness measure that the monotonicity
// checks compare.
double ColumnSum(const VhMatrix& m, int32_t column)
{
    double sum = 0.0;
    for (int32_t r = 0; r < m.GetRows(); ++r)
        sum += m(r, column);
    return sum;
}

// Takes the maximum over the rows of a, so b needs at least as many rows. The result is in the
// units of the matrices, for example Lab units for Lab input.
double LargestColumnDifference(const VhMatrix& a, const VhMatrix& b, int32_t column)
{
    double largest = 0.0;
    for (int32_t r = 0; r < a.GetRows(); ++r)
        largest = std::max(largest, std::fabs(a(r, column) - b(r, column)));
    return largest;
}

// Columns where the two matrices differ by more than the tolerance.
std::vector<int32_t> ChangedColumns(const VhMatrix& a, const VhMatrix& b, double tolerance)
{
    // Indices are collected in ascending order, so callers can compare the vector directly with an
    // expected list if that list is ascending too.
    std::vector<int32_t> changed;
    for (int32_t j = 0; j < a.GetCols(); ++j)
        if (LargestColumnDifference(a, b, j) > tolerance) changed.push_back(j);
    return changed;
}

// A printer whose inks absorb a fixed share of X, Y and Z each: more ink is always darker.
VhVector PrinterXYZ(const VhVector& cmyk)
{
    // Rows are the four inks in channel order, columns are X, Y and Z. An ink at c percent
    // multiplies the paper value by 1 - absorption * c / 100. For 50 % cyan, X is 0.85 * 96.42 *
    // (1 - 0.8 * 0.5) = 49.17, against 81.96 for bare paper.
    static const double absorption[4][3] = {
        {0.8, 0.45, 0.2}, {0.3, 0.8, 0.35}, {0.05, 0.1, 0.85}, {0.88, 0.9, 0.92}};
    const double white[3] = {96.42, 100.0, 82.49};
    VhVector xyz(3, VhColorTypeXYZ);
    for (int32_t w = 0; w < 3; ++w)
    {
        // Bare paper reflects 85 % of the white point, and the inks multiply down from there. No
        // absorption reaches 1, so even the four-ink solid keeps a positive XYZ.
        double v = 0.85 * white[w];
        for (int32_t c = 0; c < 4; ++c)
            v *= 1.0 - absorption[c][w] * cmyk.GetValue(c) / 100.0;
        xyz[w] = v;
    }
    return xyz;
}

// The CMYK grid of steps 0, 50 and 100 and a cyan ramp in steps of 10, measured in Lab.
void PrinterChart(VhMatrix& device, VhMatrix& lab)
{
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeCMYK, 3);
    std::vector<std::vector<double>> patches;
    for (int32_t j = 0; j < grid.GetCols(); ++j)
        patches.push_back(Patch(grid, j));
    // The 50 % step is left out because the grid already holds it. A second copy would make the
    // patch ambiguous for FindPatch, which stops at the first match.
    for (int32_t step = 10; step <= 90; step += 10)
        if (step != 50) patches.push_back({double(step), 0, 0, 0});
    // The device matrix is built first, and the measurements are then computed from its columns,
    // which keeps both in the same patch order.
    device = Columns(VhColorTypeCMYK, 4, patches);
    lab = VhMatrix(3, device.GetCols(), VhColorTypeLab);
    for (int32_t j = 0; j < device.GetCols(); ++j)
        lab.SetColumn(j, VhConvertColor(VhColorTypeLab, PrinterXYZ(device.GetColumn(j))));
}

// Compares the ink values exactly and returns the first matching column, or -1 if there is none.
// Callers use the result directly as a column index, so the patches they name must be in the
// chart.
int32_t FindPatch(const VhMatrix& device, const std::vector<double>& values)
{
    for (int32_t j = 0; j < device.GetCols(); ++j)
        if (Patch(device, j) == values) return j;
    return -1;
}

// Moves column from to the end of both matrices.
void MoveToEnd(VhMatrix& device, VhMatrix& measured, int32_t from)
{
    // Both matrices go through the same reordering, so each patch keeps its measurement. With from
    // = 1, columns a b c d become a c d b.
    for (VhMatrix* m : {&device, &measured})
    {
        VhMatrix moved(m->GetRows(), m->GetCols(), m->GetType());
        int32_t k = 0;
        for (int32_t j = 0; j < m->GetCols(); ++j)
            if (j != from) moved.SetColumn(k++, m->GetColumn(j));
        // After the loop k has counted every column but one, so it now points at the last place.
        moved.SetColumn(k, m->GetColumn(from));
        *m = moved;
    }
}

VhMatrix Fogra29Device()
{
    // Reads the same file as Fogra29Lab, so the columns of the two results correspond. The tests
    // that use it need this profile data installed on the system.
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    return cmyk;
}

VhMatrix Fogra29Lab()
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    return lab;
}

// Lab on the straight line from paper to the cyan solid, at fraction t.
VhVector CyanAt(double t)
{
    // Every channel is linear in t, so averaging colours on this line gives the colour at the
    // average t. That lets the ramp tests state their expectations as plain fractions. At t = 0.3
    // the colour is L* 83, a* -11.1, b* -16.4.
    const double paper[3] = {95.0, 0.0, -2.0}, solid[3] = {55.0, -37.0, -50.0};
    VhVector lab(3, VhColorTypeLab);
    for (int32_t i = 0; i < 3; ++i)
        lab[i] = paper[i] + t * (solid[i] - paper[i]);
    return lab;
}

// Records the fractions; cancels at the first report, or at the closing 1.0.
class Recorder : public VhProgress
{
public:
    // AtStart fires on the first report whatever its value, while AtEnd needs a report of exactly
    // 1.0.
    enum Cancel
    {
        Never,
        AtStart,
        AtEnd
    };
    explicit Recorder(Cancel cancel = Never) : m_Cancel(cancel) {}
    void SetProgress(double fraction) override
    {
        // The throw comes before the push, so a cancelled report is not recorded. With AtStart the
        // list therefore stays empty.
        if ((m_Cancel == AtStart && fractions.empty()) || (m_Cancel == AtEnd && fraction == 1.0))
            VH_THROW(VhCancel);
        fractions.push_back(fraction);
    }
    std::vector<double> fractions;

private:
    Cancel m_Cancel;
};
} // namespace

// One run of the monotonicity test: the mode handed to the correction, where the faulty patch
// sits, and whether it should be scaled.
struct MonotonicityCase
{
    const char* name;
    int32_t mode;
    // Moves the 50 % cyan patch to the last column before the fault is injected.
    bool faultLast;
    bool scaled;
};

// The 50 % cyan patch measures as light as 30 % cyan, lighter than 40 %, while the model of the
// chart puts it darker.
TEST(VhMeasurementCorrectionsTest, MonotonicityScalesPatchesLighterThanLessInk)
{
    const MonotonicityCase cases[] = {
        {"mode 0 darkens the 50 % patch to the 40 % sum", 0, false, true},
        {"the last patch is never scaled", 0, true, false},
        {"mode 1 changes no patch", 1, false, false},
        {"mode 2 changes no patch", 2, false, false},
    };
    for (const MonotonicityCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhMatrix device, lab;
        PrinterChart(device, lab);
        // The move has to come before the lookups below, because it shifts the index of every
        // column behind the moved one.
        if (row.faultLast) MoveToEnd(device, lab, FindPatch(device, {50, 0, 0, 0}));
        const int32_t faulty = FindPatch(device, {50, 0, 0, 0});
        const int32_t forty = FindPatch(device, {40, 0, 0, 0});
        // The 50 % patch now reads as light as 30 % cyan, although 40 % cyan, with less ink,
        // measures darker.
        lab.SetColumn(faulty, lab.GetColumn(FindPatch(device, {30, 0, 0, 0})));
        const VhMatrix deviceBefore = Copy(device), labBefore = Copy(lab);
        VhMatrix out;
        VhEnforceMonotonicity(out, device, lab, row.mode, nullptr);
        ASSERT_EQ(out.GetType(), VhColorTypeLab);
        EXPECT_TRUE(VhMatricesMatchWithin(device, deviceBefore, 0.0));
        EXPECT_TRUE(VhMatricesMatchWithin(lab, labBefore, 0.0));
        // The limit is a sum of X, Y and Z, so both the output and the faulty input are compared
        // in XYZ.
        const VhMatrix xyz = Converted(VhColorTypeXYZ, out), xyzIn = Converted(VhColorTypeXYZ, lab);
        // Stays empty when no scaling is due, so the last check of the loop then demands that no
        // column changed.
        std::vector<int32_t> expected;
        if (row.scaled)
        {
            expected.push_back(faulty);
            // The 40 % patch is the darkest one with less ink and so sets the limit. In this
            // printer its XYZ sum is about 189.9 against 201.7 for the 30 % colour, which makes
            // the scale factor about 0.94.
            EXPECT_NEAR(ColumnSum(xyz, faulty), ColumnSum(xyzIn, forty), 1e-6);
            // Scaled, not moved: the chromaticity stays.
            const double f = ColumnSum(xyz, faulty) / ColumnSum(xyzIn, faulty);
            for (int32_t r = 0; r < 3; ++r)
                EXPECT_NEAR(xyz(r, faulty), f * xyzIn(r, faulty), 1e-6);
        }
        EXPECT_EQ(ChangedColumns(out, lab, 1e-6), expected);
    }
}

// Spectral measurements come back in Lab; XYZ stays XYZ.
TEST(VhMeasurementCorrectionsTest, MonotonicityAnswersInTheMeasuredTypeOrLabForSpectra)
{
    VhMatrix device, lab;
    PrinterChart(device, lab);
    // The synthetic printer darkens with more ink, so mode 0 finds nothing to scale here, and the
    // XYZ values must come back unchanged.
    const VhMatrix xyz = Converted(VhColorTypeXYZ, lab);
    VhMatrix out;
    VhEnforceMonotonicity(out, device, xyz, 0, nullptr);
    EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
    EXPECT_TRUE(VhMatricesMatchWithin(out, xyz, 1e-9));

    VhMatrix spectra(36, 3, VhColorTypeRefl);
    for (int32_t j = 0; j < 3; ++j)
        spectra.SetColumn(j, Band(4 * j, 4 * j + 20));
    const VhMatrix few = Columns(VhColorTypeCMY, 3, {{0, 0, 0}, {50, 0, 0}, {0, 50, 0}});
    // Mode 1 changes no patch, so the expected output is simply the spectra converted to Lab.
    VhEnforceMonotonicity(out, few, spectra, 1, nullptr);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    EXPECT_TRUE(VhMatricesMatchWithin(out, Converted(VhColorTypeLab, spectra), 1e-6));
}

// FOGRA29L with one patch measured lighter than patches with less ink: it alone is repaired.
TEST(VhMeasurementCorrectionsTest, MonotonicityRepairsOneFaultInRealData)
{
    const VhMatrix device = Fogra29Device();
    const VhMatrix clean = Fogra29Lab();
    VhMatrix baseline;
    VhEnforceMonotonicity(baseline, device, clean, 0, nullptr);
    // Whatever the correction changes in the clean chart itself. It is asserted empty at the end,
    // with the count in the message.
    const std::vector<int32_t> fixedInClean = ChangedColumns(baseline, clean, 1e-6);
    // Cyan 50 % measured as cyan 25 %; cyan 40 % is the darkest patch with less ink.
    const int32_t faulty = FindPatch(device, {50, 0, 0, 0});
    const int32_t forty = FindPatch(device, {40, 0, 0, 0});
    VhMatrix lab = Copy(clean);
    lab.SetColumn(faulty, clean.GetColumn(FindPatch(device, {25, 0, 0, 0})));
    VhMatrix out;
    VhEnforceMonotonicity(out, device, lab, 0, nullptr);
    EXPECT_NEAR(ColumnSum(Converted(VhColorTypeXYZ, out), faulty),
                ColumnSum(Converted(VhColorTypeXYZ, clean), forty), 1e-6);
    // Compared with the corrected clean chart rather than the raw one, so the difference shows the
    // effect of the injected fault alone.
    std::vector<int32_t> changed = ChangedColumns(out, baseline, 1e-6);
    EXPECT_EQ(changed, std::vector<int32_t>{faulty});
    EXPECT_TRUE(fixedInClean.empty()) << fixedInClean.size() << " patches changed in clean data";
}

// One cyan ramp. The three vectors run in parallel, one entry per patch, and the positions are
// fractions for CyanAt.
struct RampCase
{
    const char* name;
    std::vector<double> steps;
    // Position of each measurement between paper (0) and solid (1).
    std::vector<double> measured;
    std::vector<double> expected;
};

TEST(VhMeasurementCorrectionsTest, RampOrderRepairsRepeatedAndSwappedSteps)
{
    // The clipped average takes in the repeated step together with its neighbouring steps. In the
    // last case no step follows 50 %, so the values are 0.3, 0.9, 0.95 and 1; dropping one at each
    // end leaves (0.9 + 0.95) / 2 = 0.925. Without the neighbour it would be 0.95.
    const RampCase cases[] = {
        {"an ordered ramp stays", {0, 20, 40, 60}, {0, 0.3, 0.6, 1}, {0, 0.3, 0.6, 1}},
        {"swapped steps exchange",
         {0, 20, 40, 60},
         {0, 2 / 3.0, 1 / 3.0, 1},
         {0, 1 / 3.0, 2 / 3.0, 1}},
        {"three steps reversed",
         {0, 25, 50, 75, 100},
         {0, 0.75, 0.5, 0.25, 1},
         {0, 0.25, 0.5, 0.75, 1}},
        // Clipped average of 0, 0.3, 0.4 and 1: one value dropped at each end.
        {"a repeated step gets the clipped average",
         {0, 20, 20, 40},
         {0, 0.3, 0.4, 1},
         {0, 0.35, 0.35, 1}},
        {"a repeated step at the end",
         {0, 20, 50, 50, 50},
         {0, 0.3, 0.9, 1, 0.95},
         {0, 0.3, 0.925, 0.925, 0.925}},
    };
    for (const RampCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<double>> patches;
        VhMatrix lab(3, int32_t(row.steps.size()), VhColorTypeLab);
        for (size_t j = 0; j < row.steps.size(); ++j)
        {
            patches.push_back({row.steps[j], 0, 0, 0});
            lab.SetColumn(int32_t(j), CyanAt(row.measured[j]));
        }
        const VhMatrix device = Columns(VhColorTypeCMYK, 4, patches);
        const VhMatrix labBefore = Copy(lab), deviceBefore = Copy(device);
        VhMatrix out;
        VhCorrectRampOrder(out, device, lab);
        ASSERT_EQ(out.GetCols(), lab.GetCols());
        EXPECT_EQ(out.GetType(), VhColorTypeLab);
        for (size_t j = 0; j < row.expected.size(); ++j)
            ExpectNear(out.GetColumn(int32_t(j)), CyanAt(row.expected[j]), 1e-9);
        EXPECT_TRUE(VhMatricesMatchWithin(lab, labBefore, 0.0));
        EXPECT_TRUE(VhMatricesMatchWithin(device, deviceBefore, 0.0));
    }
}

// RGB values are ink amounts the other way round: 255 is paper, lower values more ink.
TEST(VhMeasurementCorrectionsTest, RampOrderReadsRGBAsInk)
{
    // Red falls from 255 to 0 in thirds, which is 0, 1/3, 2/3 and full ink. The measurements of
    // the two middle steps are swapped, so the repair has to exchange them.
    const VhMatrix device = Columns(
        VhColorTypeRGB, 3, {{255, 255, 255}, {170, 255, 255}, {85, 255, 255}, {0, 255, 255}});
    VhMatrix lab(3, 4, VhColorTypeLab);
    const double measured[] = {0, 2 / 3.0, 1 / 3.0, 1};
    for (int32_t j = 0; j < 4; ++j)
        lab.SetColumn(j, CyanAt(measured[j]));
    VhMatrix out;
    VhCorrectRampOrder(out, device, lab);
    const double expected[] = {0, 1 / 3.0, 2 / 3.0, 1};
    for (int32_t j = 0; j < 4; ++j)
        ExpectNear(out.GetColumn(j), CyanAt(expected[j]), 1e-9);
    // Reading RGB as ink must not convert the caller's matrix in place.
    EXPECT_EQ(device.GetType(), VhColorTypeRGB);
}

// The clipped average of a few colours, channel by channel.
VhVector ClippedAverageOf(const std::vector<VhVector>& colors)
{
    // Needs at least three colours of equal size, since at least one value is dropped at each end.
    // The type of the first colour becomes the type of the result.
    VhVector mean(colors[0].GetSize(), colors[0].GetType());
    for (int32_t i = 0; i < mean.GetSize(); ++i)
    {
        std::vector<double> v;
        for (const VhVector& c : colors)
            v.push_back(c.GetValue(i));
        std::sort(v.begin(), v.end());
        // A fifth of the values is dropped at each end, but at least one: four values keep the
        // middle two, ten values keep the middle six.
        const size_t drop = std::max<size_t>(1, v.size() / 5);
        double sum = 0.0;
        for (size_t k = drop; k < v.size() - drop; ++k)
            sum += v[k];
        mean[i] = sum / double(v.size() - 2 * drop);
    }
    return mean;
}

// In FOGRA29L only steps printed twice change (their clipped average takes in the neighbours);
// swapped steps and a step measured twice differently are repaired while every other patch stays.
TEST(VhMeasurementCorrectionsTest, RampOrderRepairsFaultsInRealData)
{
    const VhMatrix device = Fogra29Device();
    const VhMatrix clean = Fogra29Lab();
    VhMatrix baseline;
    VhCorrectRampOrder(baseline, device, clean);
    // Plain column numbers, so that count_if can walk over the patches of the chart.
    std::vector<int32_t> columns(size_t(device.GetCols()));
    std::iota(columns.begin(), columns.end(), 0);
    for (int32_t j : ChangedColumns(baseline, clean, 1e-9))
    {
        // The count includes patch j itself, so two or more means that another column carries the
        // same inks.
        EXPECT_GE(std::count_if(columns.begin(), columns.end(),
                                [&](int32_t k) { return Patch(device, k) == Patch(device, j); }),
                  2)
            << "patch " << j << " is no repeat";
        EXPECT_LT(LargestColumnDifference(baseline, clean, j), 0.05) << j;
    }

    VhMatrix out;
    // Steps whose neighbours are printed once: a repeated neighbour would average in the fault
    // before the order is mended.
    VhMatrix swapped = Copy(clean);
    // Both columns are read from the clean data, so the second assignment does not pick up what
    // the first one wrote.
    const auto swap = [&](const std::vector<double>& a, const std::vector<double>& b)
    {
        const int32_t i = FindPatch(device, a), k = FindPatch(device, b);
        swapped.SetColumn(i, clean.GetColumn(k));
        swapped.SetColumn(k, clean.GetColumn(i));
    };
    swap({3, 0, 0, 0}, {5, 0, 0, 0});
    swap({0, 0, 0, 3}, {0, 0, 0, 7});
    VhCorrectRampOrder(out, device, swapped);
    // The reference is the corrected clean chart, because repeated steps get averaged with or
    // without the swaps.
    EXPECT_TRUE(ChangedColumns(out, baseline, 1e-9).empty());

    // Black 90 % printed twice: the patch meant for 95 % carries 90 % as well.
    VhMatrix twice = Copy(device);
    // The columns are looked up under their original inks. k95 keeps pointing at the same column
    // after its black value becomes 90, which is how the test follows the second copy.
    const int32_t k85 = FindPatch(device, {0, 0, 0, 85});
    const int32_t k90 = FindPatch(device, {0, 0, 0, 90});
    const int32_t k95 = FindPatch(device, {0, 0, 0, 95});
    const int32_t k98 = FindPatch(device, {0, 0, 0, 98});
    twice(3, k95) = 90.0;
    // The two patches now at 90 % and their neighbours at 85 % and 98 %. Of these four values per
    // channel the middle two are averaged, and both 90 % patches must receive that same colour.
    const VhVector expected = ClippedAverageOf(
        {clean.GetColumn(k85), clean.GetColumn(k90), clean.GetColumn(k95), clean.GetColumn(k98)});
    VhCorrectRampOrder(out, twice, clean);
    ExpectNear(out.GetColumn(k90), expected, 1e-9);
    ExpectNear(out.GetColumn(k95), expected, 1e-9);
    // Ordered with min and max because ChangedColumns reports ascending indices, whichever of the
    // two patches comes first in the file.
    EXPECT_EQ(ChangedColumns(out, baseline, 1e-9),
              (std::vector<int32_t>{std::min(k90, k95), std::max(k90, k95)}));
}

TEST(VhMeasurementCorrectionsTest, LightnessRangeKeepsAChartWithinRange)
{
    const VhMatrix device = Fogra29Device();
    const VhMatrix clean = Fogra29Lab();
    VhMatrix out;
    VhLimitLightnessRange(out, device, clean, nullptr);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    // The zero tolerance demands the measurements back bit for bit in value. The XYZ run below
    // asks the same, so a round trip through Lab that leaves rounding errors would fail.
    EXPECT_TRUE(VhMatricesMatchWithin(out, clean, 0.0));
    const VhMatrix xyz = Converted(VhColorTypeXYZ, clean);
    VhLimitLightnessRange(out, device, xyz, nullptr);
    EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
    EXPECT_TRUE(VhMatricesMatchWithin(out, xyz, 0.0));
}

// One out-of-range L* and what the correction should make of it. The paper's L* comes from the
// data, so limits at the light end are given relative to it.
struct LightnessFault
{
    const char* name;
    std::vector<double> patch;
    // The injected L* relative to the paper's, or absolute when not relative.
    double lightness;
    // Applies to both the injected and the corrected lightness. With 2.0 and 0.5, the patch goes
    // in at paper + 2 and must come out at paper + 0.5.
    bool relativeToPaper;
    // The corrected L*, relative in the same way.
    double corrected;
    // Patches that must keep their measurement: those with no ink in some channel, or all others.
    bool onlyUninkedChannelsStay;
};

// FOGRA29L with one L* out of range: it ends at the limit, nothing leaves the range, and the
// patches the fault cannot reach stay.
TEST(VhMeasurementCorrectionsTest, LightnessRangeRepairsRealData)
{
    // The permitted range runs from 0 to half a unit above the paper. The first case breaks the
    // lower limit, the other two break the upper one.
    const LightnessFault cases[] = {
        {"the four-ink solid below 0", {100, 100, 100, 100}, -3.0, false, 0.0, true},
        {"a light cyan step above the paper", {2, 0, 0, 0}, 2.0, true, 0.5, false},
        {"a three-ink patch above the paper", {40, 40, 40, 0}, 1.0, true, 0.5, false},
    };
    const VhMatrix device = Fogra29Device();
    const VhMatrix clean = Fogra29Lab();
    const double paper = clean(0, FindPatch(device, {0, 0, 0, 0}));
    for (const LightnessFault& row : cases)
    {
        SCOPED_TRACE(row.name);
        const int32_t faulty = FindPatch(device, row.patch);
        VhMatrix lab = Copy(clean);
        // Row 0 is L*; a* and b* keep their measured values.
        lab(0, faulty) = row.lightness + (row.relativeToPaper ? paper : 0.0);
        const VhMatrix deviceBefore = Copy(device);
        VhMatrix out;
        VhLimitLightnessRange(out, device, lab, nullptr);
        EXPECT_TRUE(VhMatricesMatchWithin(device, deviceBefore, 0.0));
        ASSERT_EQ(out.GetType(), VhColorTypeLab);
        ASSERT_EQ(out.GetCols(), lab.GetCols());
        EXPECT_NEAR(out(0, faulty), row.corrected + (row.relativeToPaper ? paper : 0.0), 1e-6);
        // The distance the faulty patch was moved, 3 in the first case. It serves below as the
        // upper bound for patches that may move along with it.
        const double shift = std::fabs(out(0, faulty) - lab(0, faulty));
        for (int32_t j = 0; j < out.GetCols(); ++j)
        {
            ASSERT_GE(out(0, j), 0.0) << j;
            ASSERT_LE(out(0, j), paper + 0.5) << j;
            if (j == faulty) continue;
            const std::vector<double> inks = Patch(device, j);
            // A patch with at least one channel at exactly 0. For the four-ink fault such patches
            // must stay, while patches with ink in all channels may move by up to the shift.
            const bool uninked = std::find(inks.begin(), inks.end(), 0.0) != inks.end();
            const double moved = LargestColumnDifference(out, lab, j);
            if (!row.onlyUninkedChannelsStay || uninked)
                ASSERT_LT(moved, 1e-6) << j;
            else
                ASSERT_LE(moved, shift + 1e-6) << j;
        }
    }
}

TEST(VhMeasurementCorrectionsTest, ProgressRisesAndACancelEndsTheFunction)
{
    VhMatrix device, lab;
    PrinterChart(device, lab);
    // Pushes the four-ink solid below 0, so that the correcting path reports progress too, besides
    // the path where nothing is out of range.
    VhMatrix outOfRange = Copy(lab);
    outOfRange(0, FindPatch(device, {100, 100, 100, 100})) = -2.0;
    struct Row
    {
        const char* name;
        // Gives functions with different parameter lists one shape. The lambdas hold the charts by
        // reference, so these must outlive the rows.
        std::function<void(VhMatrix&, VhProgress*)> run;
    };
    const Row rows[] = {
        {"monotonicity",
         [&](VhMatrix& out, VhProgress* p) { VhEnforceMonotonicity(out, device, lab, 0, p); }},
        {"lightness range, in range",
         [&](VhMatrix& out, VhProgress* p) { VhLimitLightnessRange(out, device, lab, p); }},
        {"lightness range, out of range",
         [&](VhMatrix& out, VhProgress* p) { VhLimitLightnessRange(out, device, outOfRange, p); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        VhMatrix out;
        row.run(out, &recorder);
        // At least two reports are needed to have a start and an end; the checks below pin them to
        // exactly 0.0 and 1.0.
        ASSERT_GE(recorder.fractions.size(), 2u);
        EXPECT_EQ(recorder.fractions.front(), 0.0);
        EXPECT_EQ(recorder.fractions.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(recorder.fractions.begin(), recorder.fractions.end()));
        for (Recorder::Cancel cancel : {Recorder::AtStart, Recorder::AtEnd})
        {
            Recorder cancelling(cancel);
            // The output starts out holding known data and must still hold it after the cancel. As
            // AtEnd throws at the closing report, a function may store its result only once that
            // report has returned.
            VhMatrix untouched = Copy(lab);
            EXPECT_EQ(VhErrorCodeOf([&] { row.run(untouched, &cancelling); }), VhCancel);
            EXPECT_TRUE(VhMatricesMatchWithin(untouched, lab, 0.0));
        }
    }
}

TEST(VhMeasurementCorrectionsTest, MismatchedChartPairsAreRejected)
{
    VhMatrix device, lab;
    PrinterChart(device, lab);
    // Only the column count matters here: one patch fewer than the device matrix has to be
    // rejected by each of the three corrections.
    VhMatrix fewer(3, lab.GetCols() - 1, VhColorTypeLab);
    VhMatrix out;
    EXPECT_EQ(VhErrorCodeOf([&] { VhEnforceMonotonicity(out, device, fewer, 0, nullptr); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhCorrectRampOrder(out, device, fewer); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhLimitLightnessRange(out, device, fewer, nullptr); }),
              VhDimMismatch);
}

TEST(VhMeasurementCorrectionsTest, BlackOverprintKeepsThePatchesAndTheirPlaces)
{
    const VhMatrix device = Fogra29Device();
    const VhMatrix lab = Fogra29Lab();

    // Mode 4 by its definition: the paper-relative model's colour without black, scaled to the
    // patch's XYZ sum, made absolute again.
    VhVector black, paper;
    VhGetPaperAndBlack(device, lab, black, paper);
    const VhVector paperXYZ = VhConvertColor(VhColorTypeXYZ, paper);
    const VhVector d50(3, VhColorTypeXYZ, 96.42, 100.0, 82.49);
    // These two map the paper to the D50 white and back, so the model works with colours relative
    // to the paper and the result can be compared with the absolute measurements.
    VhWhiteXYZTrafo toRelative(paperXYZ, d50, 0);
    VhWhiteXYZTrafo toAbsolute(d50, paperXYZ, 0);
    const VhMatrix relative = VhConvertColorMatrix(
        VhColorTypeLab, toRelative.ApplyMatrix(VhConvertColorMatrix(VhColorTypeXYZ, lab)));
    const VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, relative, 1, nullptr), true);

    VhColorDifference de00(VhColorDifference::E2000);
    for (int32_t mode = 1; mode <= 5; ++mode)
    {
        SCOPED_TRACE(mode);
        VhMatrix out;
        VhCorrectBlackOverprint(out, device, lab, mode, nullptr);
        ASSERT_EQ(out.GetType(), VhColorTypeLab);
        ASSERT_EQ(out.GetCols(), device.GetCols());
        EXPECT_EQ(device.GetCols(), 1485);
        // Collects the colour difference between input and output over the whole chart. The bound
        // on its mean holds for every mode and would catch patches landing in the wrong columns.
        VhRunningStatistics stats;
        for (int32_t j = 0; j < out.GetCols(); ++j)
            stats.Add(de00.Difference(lab.GetColumn(j), out.GetColumn(j)));
        std::printf("black overprint mode %d: dE00 to the input mean %.2f, max %.2f\n", mode,
                    stats.GetMean(), stats.GetMax());
        EXPECT_LT(stats.GetMean(), 5.0);
        // Mode 4 is the one recomputed patch by patch; the other modes are held to the type, size
        // and mean checks.
        if (mode != 4) continue;
        for (int32_t j = 0; j < out.GetCols(); ++j)
        {
            VhVector noBlack = device.GetColumn(j);
            // Detaches the vector before channel 3, black, is set to 0, so that the write stays
            // out of the device matrix.
            noBlack.Unshare();
            noBlack.GetValueRef(3) = 0.0;
            const VhVector e = VhConvertColor(VhColorTypeXYZ, model->Apply(noBlack));
            // The sum comes from the measured patch, black included, in the same paper-relative
            // space as the model colour.
            const double sum = VhConvertColor(VhColorTypeXYZ, relative.GetColumn(j)).Sum();
            // Scaling keeps the chromaticity of the colour without black and takes over the
            // patch's brightness. For e = (30, 40, 20) and a sum of 45 the factor is 45 / 90 =
            // 0.5, giving (15, 20, 10).
            const VhVector expected =
                VhConvertColor(VhColorTypeLab, toAbsolute.Apply(VhScaleVector(e, sum / e.Sum())));
            for (int32_t i = 0; i < 3; ++i)
                ASSERT_NEAR(out(i, j), expected.GetValue(i), 1e-6) << j;
        }
    }
    VhMatrix rgb(3, 2, VhColorTypeRGB);
    rgb.Fill(10.0);
    VhMatrix out;
    // Two device patches against the full chart: the mismatch in size is reported even though the
    // type is wrong as well.
    EXPECT_EQ(VhErrorCodeOf([&] { VhCorrectBlackOverprint(out, rgb, lab, 1, nullptr); }),
              VhDimMismatch);
    // Now both sides have two patches, so the size check passes and the RGB device type is what
    // gets rejected.
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { VhCorrectBlackOverprint(out, rgb, VhMatrix(3, 2, VhColorTypeLab), 1, nullptr); }),
        VhWrongDataType);
}
