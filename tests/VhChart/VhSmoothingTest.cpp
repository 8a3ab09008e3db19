#include "VhSmoothing.h"

#include "VhCIETrafo.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhNeugebauerModel.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{
const char* const Fogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// An affine Lab function of CMY in percent: every interpolation that reproduces positions
// reproduces it.
VhVector AffineLab(const VhVector& cmy)
{
    return Vec(VhColorTypeLab, {95.0 - 0.3 * cmy[0] - 0.5 * cmy[1] - 0.1 * cmy[2],
                                -0.4 * cmy[0] + 0.7 * cmy[1] - 0.05 * cmy[2],
                                -0.5 * cmy[0] - 0.1 * cmy[1] + 0.8 * cmy[2]});
}

// The 3 x 3 x 3 CMY grid with its affine Lab values.
void AffineGrid(VhMatrix& device, VhMatrix& measured)
{
    device = VhMatrix(3, 27, VhColorTypeCMY);
    measured = VhMatrix(3, 27, VhColorTypeLab);
    for (int32_t j = 0; j < 27; ++j)
    {
        const VhVector v =
            Vec(VhColorTypeCMY, {50.0 * (j % 3), 50.0 * (j / 3 % 3), 50.0 * (j / 9)});
        device.SetColumn(j, v);
        measured.SetColumn(j, AffineLab(v));
    }
}

void AppendSample(VhMatrix& device, VhMatrix& measured, const VhVector& v, const VhVector& x)
{
    const int32_t j = device.GetCols();
    device.Resize(device.GetRows(), j + 1);
    measured.Resize(measured.GetRows(), j + 1);
    device.SetColumn(j, v);
    measured.SetColumn(j, x);
}

int32_t ColumnOf(const VhMatrix& device, const VhVector& v)
{
    for (int32_t j = 0; j < device.GetCols(); ++j)
        if (device.GetColumn(j).Distance(v) == 0.0) return j;
    return -1;
}

// FOGRA29L's device values with the colours of the Neugebauer model fitted to its measurements:
// smooth data whose every irregularity is one we put there.
struct Synthetic
{
    VhMatrix device;
    VhMatrix clean;
};

const Synthetic& Fogra29Synthetic()
{
    static const Synthetic data = []
    {
        Synthetic s;
        VhMatrix lab;
        ReadTi3(Fogra29, s.device, lab);
        VhObjectPtr<VhMinSqrTrafo> model(VhFitNeugebauerModel(s.device, lab, VhMatrix(), false),
                                         true);
        s.clean = model->ApplyMatrix(s.device);
        return s;
    }();
    return data;
}

class RecordingProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};
} // namespace

TEST(VhSmoothingTest, EdgeCases)
{
    VhMatrix device, measured;
    AffineGrid(device, measured);
    struct Row
    {
        const char* name;
        std::function<void()> run;
        int32_t code;
    };
    const Row rows[] = {
        {"method 4", [&] { VhSmoothing(4).Smooth(measured, device, nullptr); }, VhArgErr},
        {"method -2", [&] { VhSmoothing(-2).Smooth(measured, device, nullptr); }, VhArgErr},
        {"columns differ",
         [&]
         {
             VhMatrix fewer(device);
             fewer.Unshare();
             fewer.RemoveColumn(3);
             VhSmoothing(1).Smooth(measured, fewer, nullptr);
         },
         VhDimMismatch},
        {"weighted mean of nothing",
         [&] { VhSmoothing(2).WeightedMean(VhMatrix(3, 0, VhColorTypeLab)); }, VhArgErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.run), row.code);
    }
}

TEST(VhSmoothingTest, MethodZeroWithoutWeightCopies)
{
    VhMatrix device, measured;
    AffineGrid(device, measured);
    measured(0, 13) += 5.0;
    for (int32_t method : {0, -1})
    {
        SCOPED_TRACE(method);
        VhSmoothing smoothing(method);
        EXPECT_EQ(smoothing.weight, 0.0);
        EXPECT_EQ(smoothing.limit, 1000000.0);
        RecordingProgress progress;
        VhMatrix result = smoothing.Smooth(measured, device, &progress);
        EXPECT_TRUE(VhMatricesEqual(result, measured));
        EXPECT_EQ(result.GetType(), VhColorTypeLab);
        // The result is a copy of its own.
        result(0, 13) = 0.0;
        EXPECT_NE(measured(0, 13), 0.0);
    }
}

TEST(VhSmoothingTest, WeightedMeanCountsLongColumnsLess)
{
    // Lengths 5 and 0: weights 1/6 and 1.
    const VhMatrix m = Columns(VhColorTypeLab, 3, {{3.0, 4.0, 0.0}, {0.0, 0.0, 0.0}});
    ExpectNear(VhSmoothing(2).WeightedMean(m), Vec(VhColorTypeLab, {3.0 / 7.0, 4.0 / 7.0, 0.0}),
               1e-15);
    const VhMatrix one = Columns(VhColorTypeLab, 3, {{1.0, -2.0, 2.0}});
    ExpectNear(VhSmoothing(2).WeightedMean(one), Vec(VhColorTypeLab, {1.0, -2.0, 2.0}), 1e-15);
}

// Method 0 is a Gaussian average (a node at the width's distance weighs half) over the nodes that
// share the sample's faces of the device cube.
TEST(VhSmoothingTest, MethodZeroIsTheGaussianAverageOverTheSampleFaces)
{
    VhMatrix device, measured;
    AffineGrid(device, measured);
    measured(0, 13) += 6.0;
    measured(2, 4) -= 3.0;
    VhSmoothing smoothing(0);
    smoothing.weight = 40.0;
    const VhMatrix result = smoothing.Smooth(measured, device, nullptr);
    for (int32_t i = 0; i < device.GetCols(); ++i)
    {
        SCOPED_TRACE(i);
        VhVector sum(3, VhColorTypeLab);
        double weights = 0.0;
        for (int32_t j = 0; j < device.GetCols(); ++j)
        {
            bool sameFaces = true;
            for (int32_t k = 0; k < 3; ++k)
            {
                const double p = device(k, i), q = device(k, j);
                if ((p == 0.0 && q != 0.0) || (p == 100.0 && q != 100.0)) sameFaces = false;
            }
            if (!sameFaces) continue;
            const double d2 = device.GetColumn(i).SquaredDistance(device.GetColumn(j));
            const double w = std::pow(0.5, d2 / (40.0 * 40.0));
            sum.Add(VhScaleVector(w, measured.GetColumn(j)));
            weights += w;
        }
        ExpectNear(result.GetColumn(i), VhDivideVector(sum, weights), 1e-9);
    }
}

// Affine data is its own leave-one-out prediction; a disturbed sample is predicted from the
// others, a duplicated one from neither of its copies.
TEST(VhSmoothingTest, MethodOnePredictsEachSampleFromTheOthers)
{
    VhMatrix device, measured;
    AffineGrid(device, measured);
    const VhVector centre = Vec(VhColorTypeCMY, {50.0, 50.0, 50.0});
    const int32_t first = ColumnOf(device, centre);
    measured(0, first) += 5.0;
    AppendSample(device, measured, centre,
                 VhAddVectors(AffineLab(centre), Vec(VhColorTypeLab, {7.0, 0.0, 0.0})));
    const int32_t second = device.GetCols() - 1;
    const VhMatrix result = VhSmoothing(1).Smooth(measured, device, nullptr);
    ASSERT_EQ(result.GetCols(), device.GetCols());
    EXPECT_EQ(result.GetType(), VhColorTypeLab);
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        SCOPED_TRACE(j);
        const VhVector v = device.GetColumn(j);
        if (VhClassifyColor(v, 1e-8) & VhPatchAllAtEnds)
            EXPECT_TRUE(VhVectorsEqual(result.GetColumn(j), measured.GetColumn(j)));
        else
            ExpectNear(result.GetColumn(j), AffineLab(v), 0.01);
    }
    ExpectNear(result.GetColumn(first), AffineLab(centre), 0.01);
    ExpectNear(result.GetColumn(second), AffineLab(centre), 0.01);
}

// With a limit, each change is cut to the limit along the unlimited change.
TEST(VhSmoothingTest, LimitCutsChangesAlongTheirDirection)
{
    VhMatrix device, measured;
    AffineGrid(device, measured);
    measured(0, 13) += 5.0;
    measured(1, 10) -= 2.0;
    for (int32_t method : {0, 1})
    {
        SCOPED_TRACE(method);
        VhSmoothing free(method);
        free.weight = 30.0;
        VhSmoothing limited = free;
        limited.limit = 0.5;
        const VhMatrix unlimited = free.Smooth(measured, device, nullptr);
        const VhMatrix cut = limited.Smooth(measured, device, nullptr);
        int32_t cuts = 0;
        for (int32_t j = 0; j < device.GetCols(); ++j)
        {
            SCOPED_TRACE(j);
            const VhVector x = measured.GetColumn(j);
            const VhVector change = VhSubtractVectors(unlimited.GetColumn(j), x);
            const double length = change.Norm();
            if (length <= 0.5)
            {
                ExpectNear(cut.GetColumn(j), unlimited.GetColumn(j), 1e-12);
                continue;
            }
            ++cuts;
            ExpectNear(cut.GetColumn(j), VhAddVectors(x, VhScaleVector(0.5 / length, change)),
                       1e-9);
        }
        EXPECT_GE(cuts, 2);
    }
}

TEST(VhSmoothingTest, MethodOneKeepsTheCornersOfFogra29)
{
    VhMatrix device, measured;
    ReadTi3(Fogra29, device, measured);
    ASSERT_EQ(device.GetCols(), 1485);
    RecordingProgress progress;
    const VhMatrix result = VhSmoothing(1).Smooth(measured, device, &progress);
    ASSERT_EQ(result.GetCols(), 1485);
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_EQ(progress.fractions.back(), 1.0);
    int32_t corners = 0;
    double sum = 0.0;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        const VhVector x = measured.GetColumn(j);
        if (VhClassifyColor(device.GetColumn(j), 1e-8) & VhPatchAllAtEnds)
        {
            ++corners;
            EXPECT_TRUE(VhVectorsEqual(result.GetColumn(j), x)) << j;
        }
        else
        {
            sum += result.GetColumn(j).Distance(x);
        }
    }
    const double mean = sum / (device.GetCols() - corners);
    std::printf("FOGRA29L leave-one-out: %d corners kept, mean dE76 of the others %.3f\n", corners,
                mean);
    // Every corner of the CMYK cube is on the chart, some more than once.
    EXPECT_GE(corners, 16);
    // The other patches are predicted from their neighbours: near, yet not the measurement.
    EXPECT_GT(mean, 0.1);
    EXPECT_LT(mean, 3.0);
}

namespace
{
struct Move
{
    const char* name;
    std::vector<double> device;
    std::vector<double> shift;
};

// Patches of the synthetic data moved by 8 dE76 each, far apart in device space.
const std::vector<Move>& Moves()
{
    static const std::vector<Move> moves = {
        {"grey", {40.0, 40.0, 40.0, 0.0}, {8.0, 0.0, 0.0}},
        {"red-brown", {30.0, 70.0, 70.0, 0.0}, {0.0, 0.0, -8.0}},
        {"blue", {70.0, 55.0, 0.0, 0.0}, {0.0, 4.8, 6.4}},
        {"dark cyan", {70.0, 0.0, 40.0, 40.0}, {-8.0, 0.0, 0.0}},
    };
    return moves;
}

// The synthetic colours with the moves applied; the moved columns in order.
VhMatrix Disturbed(const Synthetic& s, const VhMatrix& device, std::vector<int32_t>& moved)
{
    VhMatrix out(s.clean);
    out.Unshare();
    moved.clear();
    for (const Move& move : Moves())
    {
        const int32_t j =
            ColumnOf(device, VhVector(4, VhColorTypeCMYK, move.device[0], move.device[1],
                                      move.device[2], move.device[3]));
        if (j < 0)
        {
            ADD_FAILURE() << move.name << " is not on the chart";
            continue;
        }
        for (int32_t i = 0; i < 3; ++i)
            out(i, j) += move.shift[size_t(i)];
        moved.push_back(j);
    }
    return out;
}

double Largest(const VhMatrix& a, const VhMatrix& b, const std::vector<int32_t>& skip)
{
    double largest = 0.0;
    for (int32_t j = 0; j < a.GetCols(); ++j)
        if (std::find(skip.begin(), skip.end(), j) == skip.end())
            largest = std::max(largest, a.GetColumn(j).Distance(b.GetColumn(j)));
    return largest;
}
} // namespace

// Moved patches among smooth data come back at least half-way; the others move no more than on
// the undisturbed data; XYZ measurements come back as the same Lab.
TEST(VhSmoothingTest, MethodTwoPullsDisturbedPatchesBack)
{
    const Synthetic& s = Fogra29Synthetic();
    const VhMatrix baseline = VhSmoothing(2).Smooth(s.clean, s.device, nullptr);
    const double worst = Largest(baseline, s.clean, {});

    std::vector<int32_t> moved;
    VhMatrix disturbed = Disturbed(s, s.device, moved);
    RecordingProgress progress;
    const VhMatrix result = VhSmoothing(2).Smooth(disturbed, s.device, &progress);
    ASSERT_EQ(result.GetCols(), disturbed.GetCols());
    EXPECT_EQ(result.GetType(), VhColorTypeLab);
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_EQ(progress.fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));

    for (size_t k = 0; k < moved.size(); ++k)
    {
        SCOPED_TRACE(Moves()[k].name);
        const int32_t j = moved[k];
        const double before = disturbed.GetColumn(j).Distance(s.clean.GetColumn(j));
        const double after = result.GetColumn(j).Distance(s.clean.GetColumn(j));
        std::printf("%s: %.2f dE76 from its clean colour, %.2f after smoothing\n", Moves()[k].name,
                    before, after);
        EXPECT_NEAR(before, 8.0, 1e-9);
        EXPECT_LE(after, 4.0);
    }
    const double others = Largest(result, s.clean, moved);
    std::printf("clean patches: largest change %.3f disturbed, %.3f undisturbed\n", others, worst);
    EXPECT_LE(others, worst + 1e-9);

    VhMatrix xyz;
    VhConvertCIEColorMatrix(xyz, VhColorTypeXYZ, disturbed);
    const VhMatrix fromXYZ = VhSmoothing(2).Smooth(xyz, s.device, nullptr);
    ASSERT_EQ(fromXYZ.GetType(), VhColorTypeLab);
    for (int32_t j = 0; j < result.GetCols(); ++j)
        ASSERT_LT(fromXYZ.GetColumn(j).Distance(result.GetColumn(j)), 1e-6) << j;
}

// The paper white is trusted: moved, it stays where it was measured. (Being on every ramp, it
// bends the model's curves and with them the corrections of its neighbours.)
TEST(VhSmoothingTest, MethodTwoKeepsThePaperWhite)
{
    const Synthetic& s = Fogra29Synthetic();
    VhMatrix disturbed(s.clean);
    disturbed.Unshare();
    const VhVector none(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 0.0);
    const int32_t paper = ColumnOf(s.device, none);
    ASSERT_GE(paper, 0);
    disturbed(0, paper) -= 8.0;
    const VhMatrix result = VhSmoothing(2).Smooth(disturbed, s.device, nullptr);
    int32_t papers = 0;
    for (int32_t j = 0; j < s.device.GetCols(); ++j)
    {
        if (!VhVectorsEqual(s.device.GetColumn(j), none)) continue;
        ++papers;
        EXPECT_TRUE(VhVectorsEqual(result.GetColumn(j), disturbed.GetColumn(j))) << j;
    }
    EXPECT_GE(papers, 1);
}

// RGB device values are smoothed as the CMY values they stand for, through a three-ink model.
TEST(VhSmoothingTest, MethodTwoModelsRGBAsCMY)
{
    const Synthetic& s = Fogra29Synthetic();
    std::vector<int32_t> noBlack;
    for (int32_t j = 0; j < s.device.GetCols(); ++j)
        if (s.device(3, j) == 0.0) noBlack.push_back(j);
    VhMatrix cmy(3, int32_t(noBlack.size()), VhColorTypeCMY);
    VhMatrix clean(3, cmy.GetCols(), VhColorTypeLab);
    for (int32_t k = 0; k < cmy.GetCols(); ++k)
        for (int32_t i = 0; i < 3; ++i)
        {
            cmy(i, k) = s.device(i, noBlack[size_t(k)]);
            clean(i, k) = s.clean(i, noBlack[size_t(k)]);
        }
    // Noise of 1.5 dE76 on every patch.
    VhMatrix disturbed(clean);
    disturbed.Unshare();
    std::mt19937 random(29);
    std::normal_distribution<double> normal;
    for (int32_t j = 0; j < disturbed.GetCols(); ++j)
    {
        const VhVector d = Vec(VhColorTypeLab, {normal(random), normal(random), normal(random)});
        disturbed.SetColumn(j,
                            VhAddVectors(disturbed.GetColumn(j), VhScaleVector(1.5 / d.Norm(), d)));
    }

    VhMatrix rgb, asCMY;
    VhConvertColorMatrix(rgb, VhColorTypeRGB, cmy);
    VhConvertColorMatrix(asCMY, VhColorTypeCMY, rgb);
    const VhMatrix fromRGB = VhSmoothing(2).Smooth(disturbed, rgb, nullptr);
    const VhMatrix fromCMY = VhSmoothing(2).Smooth(disturbed, asCMY, nullptr);
    ASSERT_EQ(fromRGB.GetCols(), fromCMY.GetCols());
    for (int32_t j = 0; j < fromRGB.GetCols(); ++j)
        ASSERT_LT(fromRGB.GetColumn(j).Distance(fromCMY.GetColumn(j)), 1e-9) << j;
    double before = 0.0, after = 0.0;
    for (int32_t j = 0; j < clean.GetCols(); ++j)
    {
        before += disturbed.GetColumn(j).Distance(clean.GetColumn(j));
        after += fromRGB.GetColumn(j).Distance(clean.GetColumn(j));
    }
    std::printf("CMY noise: mean %.3f dE76 before, %.3f after smoothing\n",
                before / clean.GetCols(), after / clean.GetCols());
    EXPECT_LT(after, before);
}

// Too few neighbours within reach: a sparse chart stays as measured, disturbed or not.
TEST(VhSmoothingTest, MethodTwoLeavesIsolatedSamples)
{
    // Steps of 50 in CMY and 25 in black leave every sample at most two neighbours in reach.
    VhMatrix device(4, 81, VhColorTypeCMYK);
    VhMatrix measured(3, 81, VhColorTypeLab);
    for (int32_t j = 0; j < 81; ++j)
    {
        const VhVector cmy =
            Vec(VhColorTypeCMY, {50.0 * (j % 3), 50.0 * (j / 3 % 3), 50.0 * (j / 9 % 3)});
        const double black = 25.0 * (j / 27);
        device.SetColumn(j, VhVector(4, VhColorTypeCMYK, cmy[0], cmy[1], cmy[2], black));
        measured.SetColumn(j, AffineLab(cmy));
        measured(0, j) -= 0.3 * black;
    }
    measured(0, 40) += 8.0;
    const VhMatrix result = VhSmoothing(2).Smooth(measured, device, nullptr);
    EXPECT_TRUE(VhMatricesEqual(result, measured));
}

// A neighbour counts when its device value points within 60 degrees of the sample's. The sample
// (10, 5, 5), moved by 8 in L*, has itself and three near neighbours in about its direction; the
// fifth is (1, 2, 17), at exactly 60 degrees (cos 105 / 210), or (1, 2, 18), just over it. No
// ink, the only other sample in reach, points nowhere.
TEST(VhSmoothingTest, MethodTwoDirectionTestKeepsSixtyDegrees)
{
    struct Row
    {
        const char* name;
        VhVector fifth;
        bool corrected;
    };
    const Row rows[] = {
        {"at 60 degrees: five neighbours", Vec(VhColorTypeCMY, {1, 2, 17}), true},
        {"beyond 60 degrees: four", Vec(VhColorTypeCMY, {1, 2, 18}), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix device, measured;
        AffineGrid(device, measured);
        const VhVector v = Vec(VhColorTypeCMY, {10, 5, 5});
        VhVector moved = AffineLab(v);
        moved[0] += 8.0;
        AppendSample(device, measured, v, moved);
        for (const VhVector& near :
             {Vec(VhColorTypeCMY, {12, 6, 6}), Vec(VhColorTypeCMY, {10, 8, 5}),
              Vec(VhColorTypeCMY, {14, 5, 7}), row.fifth})
            AppendSample(device, measured, near, AffineLab(near));
        const int32_t j = ColumnOf(device, v);
        const VhMatrix result = VhSmoothing(2).Smooth(measured, device, nullptr);
        const double change = result.GetColumn(j).Distance(measured.GetColumn(j));
        std::printf("%s: the moved sample changes by %.3f\n", row.name, change);
        if (row.corrected)
        {
            EXPECT_GT(change, 1.0);
        }
        else
        {
            EXPECT_EQ(change, 0.0);
        }
    }
}

// No correction exceeds twice the sample's own residual against the model. The solids are
// reproduced by the model (own residual 0): with every other patch within 30 of them moved by 8
// in L*, their neighbours still call for a correction of about 4, and the cap keeps them where
// they are. The grey (40, 40, 40, 0) moved alone is corrected below its cap: with
// B = 2 |a| (1 - exp(-4 |a|^2 / mean^2)) a capped sample moves by B - 1 / B (0 for B <= 1).
// Method 3 gives the same model's prediction, from which |a| and the mean error are taken.
TEST(VhSmoothingTest, MethodTwoCapsTheCorrectionAtTwiceTheOwnResidual)
{
    const Synthetic& s = Fogra29Synthetic();
    struct Row
    {
        const char* name;
        VhVector centre;
        bool neighboursMoved;
        bool capped;
    };
    const Row rows[] = {
        {"cyan solid, neighbours moved", Vec(VhColorTypeCMYK, {100, 0, 0, 0}), true, true},
        {"red solid, neighbours moved", Vec(VhColorTypeCMYK, {0, 100, 100, 0}), true, true},
        {"the grey moved", Vec(VhColorTypeCMYK, {40, 40, 40, 0}), false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t j = ColumnOf(s.device, row.centre);
        ASSERT_GE(j, 0);
        VhMatrix measured(s.clean);
        measured.Unshare();
        for (int32_t k = 0; k < s.device.GetCols(); ++k)
        {
            const double d = s.device.GetColumn(k).Distance(row.centre);
            if (row.neighboursMoved ? d > 0.0 && d <= 30.0 : d == 0.0) measured(0, k) += 8.0;
        }
        const VhMatrix predicted = VhSmoothing(3).Smooth(measured, s.device, nullptr);
        double mean = 0.0;
        for (int32_t k = 0; k < measured.GetCols(); ++k)
            mean += measured.GetColumn(k).Distance(predicted.GetColumn(k));
        mean = std::max(1.0, mean / measured.GetCols());
        const double a = measured.GetColumn(j).Distance(predicted.GetColumn(j));
        const double b = 2.0 * a * (1.0 - std::exp(-4.0 * a * a / (mean * mean)));
        const double capped = b > 1.0 ? b - 1.0 / b : 0.0;
        const VhMatrix result = VhSmoothing(2).Smooth(measured, s.device, nullptr);
        const double change = result.GetColumn(j).Distance(measured.GetColumn(j));
        std::printf("%s: own residual %.3f, mean error %.3f, change %.4f, capped change %.4f\n",
                    row.name, a, mean, change, capped);
        if (row.capped)
        {
            EXPECT_NEAR(change, capped, 1e-9);
        }
        else
        {
            EXPECT_GT(change, 1.0);
            EXPECT_LT(change, capped - 0.1);
        }
    }
}

// Method 3 returns the printer model's prediction: disturbances are diluted, RGB is taken as CMY.
TEST(VhSmoothingTest, MethodThreePredictsFromTheModel)
{
    const Synthetic& s = Fogra29Synthetic();
    std::vector<int32_t> moved;
    const VhMatrix disturbed = Disturbed(s, s.device, moved);
    const VhMatrix result = VhSmoothing(3).Smooth(disturbed, s.device, nullptr);
    EXPECT_EQ(result.GetType(), VhColorTypeLab);
    for (int32_t j : moved)
        EXPECT_LE(result.GetColumn(j).Distance(s.clean.GetColumn(j)), 4.0) << j;
    double sum = 0.0;
    for (int32_t j = 0; j < result.GetCols(); ++j)
        sum += result.GetColumn(j).Distance(s.clean.GetColumn(j));
    EXPECT_LT(sum / result.GetCols(), 1.0);

    VhMatrix device, measured;
    AffineGrid(device, measured);
    VhMatrix rgb, asCMY;
    VhConvertColorMatrix(rgb, VhColorTypeRGB, device);
    VhConvertColorMatrix(asCMY, VhColorTypeCMY, rgb);
    EXPECT_TRUE(VhMatricesEqual(VhSmoothing(3).Smooth(measured, rgb, nullptr),
                                VhSmoothing(3).Smooth(measured, asCMY, nullptr)));
}

// Five inks go through the fast ink model in methods 2 and 3.
TEST(VhSmoothingTest, FiveInksUseTheInkModel)
{
    const int32_t n = 243;
    VhMatrix device(5, n, VhDeviceColorType(5));
    VhMatrix measured(3, n, VhColorTypeLab);
    for (int32_t j = 0; j < n; ++j)
    {
        int32_t code = j;
        for (int32_t i = 0; i < 5; ++i, code /= 3)
            device(i, j) = 50.0 * (code % 3);
        const double c = device(0, j), m = device(1, j), y = device(2, j), k = device(3, j),
                     x = device(4, j);
        measured.SetColumn(
            j, Vec(VhColorTypeLab, {95.0 - 0.15 * c - 0.2 * m - 0.05 * y - 0.25 * k - 0.1 * x,
                                    -0.4 * c + 0.7 * m - 0.05 * y + 0.3 * x,
                                    -0.5 * c - 0.1 * m + 0.8 * y - 0.1 * x}));
    }
    const VhMatrix predicted = VhSmoothing(3).Smooth(measured, device, nullptr);
    ASSERT_EQ(predicted.GetCols(), n);
    EXPECT_EQ(predicted.GetType(), VhColorTypeLab);
    double worst = 0.0;
    for (int32_t j = 0; j < n; ++j)
        worst = std::max(worst, predicted.GetColumn(j).Distance(measured.GetColumn(j)));
    std::printf("five inks: largest model error %.3f\n", worst);
    EXPECT_LT(worst, 1.0);

    const VhMatrix smoothed = VhSmoothing(2).Smooth(measured, device, nullptr);
    ASSERT_EQ(smoothed.GetCols(), n);
    EXPECT_EQ(smoothed.GetType(), VhColorTypeLab);
    for (int32_t j = 0; j < n; ++j)
        EXPECT_LT(smoothed.GetColumn(j).Distance(measured.GetColumn(j)), 0.5) << j;
}

// No samples, nothing to smooth: every method returns no colours.
TEST(VhSmoothingTest, NoSamples)
{
    const VhMatrix device(4, 0, VhColorTypeCMYK);
    const VhMatrix measured(3, 0, VhColorTypeLab);
    for (int32_t method : {-1, 0, 1, 2, 3})
    {
        SCOPED_TRACE(method);
        VhSmoothing smoothing(method);
        smoothing.weight = 10.0;
        const VhMatrix result = smoothing.Smooth(measured, device, nullptr);
        EXPECT_EQ(result.GetCols(), 0);
        EXPECT_EQ(result.GetType(), VhColorTypeLab);
    }
}
