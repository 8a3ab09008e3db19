/*
 * Checks the fit that moves an RGB model's primaries until its colours match measured ones.
 * Samples are made by converting device colours through a reference model, so the right primaries
 * are known in advance. Fit changes the model it is given and also prepares the optimiser for
 * Error, which rates a point of nine primary coordinates. The tests cover recovery from a
 * disturbed start, the exact error formula and the refusal of unusable input.
 */
#include "VhOptimizeColorants.h"

#include "VhAddRGBTrafo.h"
#include "VhStandardColors.h"
#include "../VhColor/VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <vector>

namespace
{
VhVector ConvertToXYZ(VhRGBXYZBaseTrafo& trafo, const VhVector& rgb)
{
    VhVector out;
    trafo.ConvertColor(out, VhColorTypeXYZ, rgb);
    return out;
}

// DeltaE 1976 by LittleCMS under D50.
double DeltaE(const VhVector& a, const VhVector& b)
{
    cmsCIELab lab[2];
    const VhVector* xyz[2] = {&a, &b};
    for (int32_t k = 0; k < 2; ++k)
    {
        // The models use XYZ on a scale of 100, LittleCMS one where white has Y = 1.
        const cmsCIEXYZ c = {(*xyz[k])[0] / 100.0, (*xyz[k])[1] / 100.0, (*xyz[k])[2] / 100.0};
        cmsXYZ2Lab(cmsD50_XYZ(), &lab[k], &c);
    }
    return cmsDeltaE(&lab[0], &lab[1]);
}

// A 3 x 3 x 3 grid of device colours and their colours in the given space.
void MakeSamples(VhRGBXYZBaseTrafo& space, VhMatrix& device, VhMatrix& measured)
{
    device = VhMatrix(3, 27, VhColorTypeRGB);
    measured = VhMatrix(3, 27, VhColorTypeXYZ);
    int32_t i = 0;
    for (double r : {0.0, 128.0, 255.0})
        for (double g : {0.0, 128.0, 255.0})
            for (double b : {0.0, 128.0, 255.0})
            {
                device.SetColumn(i, VhTestRGB(r, g, b));
                measured.SetColumn(i, ConvertToXYZ(space, VhTestRGB(r, g, b)));
                ++i;
            }
}
} // namespace

TEST(VhOptimizeColorants, FindsThePrimariesOfSyntheticData)
{
    // Measured through the simulation RGB (gamma 2.2); the fit starts a few units off its
    // primaries, as from a rough first guess.
    VhStandardRGBTrafo truth(VhColorTypeRGB, VhColorTypeXYZ, 5);
    VhMatrix device, measured;
    MakeSamples(truth, device, measured);
    VhStandardRGBTrafo model(VhColorTypeRGB, VhColorTypeXYZ, 5);
    VhVector r, g, b;
    model.GetPrimaryXYZ(r, g, b);
    // Six of the nine coordinates are shifted, at least one per primary, so the fit cannot succeed
    // by leaving a primary alone.
    r.GetValueRef(0) += 3;
    r.GetValueRef(1) -= 2;
    g.GetValueRef(0) -= 2;
    g.GetValueRef(2) += 1.5;
    b.GetValueRef(1) += 2;
    b.GetValueRef(2) -= 3;
    model.SetPrimaries(r, g, b);
    model.SetWhite(VhD50XYZ());
    VhOptimizeColorants fit;
    fit.Fit(&model, device, measured, true);
    // The largest difference counts, not the mean, so a single badly matched patch fails the test.
    double worst = 0.0;
    for (int32_t i = 0; i < device.GetCols(); ++i)
        worst = std::max(worst,
                         DeltaE(ConvertToXYZ(model, device.GetColumn(i)), measured.GetColumn(i)));
    EXPECT_LE(worst, 0.05);
}

struct DampingRow
{
    const char* name;
    int32_t samples;
    // Whether the largest error is replaced by the second largest before the error is formed.
    bool damped;
};

TEST(VhOptimizeColorants, DampsALoneOutlierOnlyAboveThreeSamples)
{
    const VhVector colors[4] = {VhTestRGB(200, 30, 30), VhTestRGB(30, 200, 30),
                                VhTestRGB(30, 30, 200), VhTestRGB(128, 128, 128)};
    const DampingRow rows[] = {{"four samples", 4, true}, {"three samples", 3, false}};
    for (const DampingRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhStandardRGBTrafo reference(VhColorTypeRGB, VhColorTypeXYZ, 3);
        VhMatrix device(3, row.samples, VhColorTypeRGB);
        VhMatrix measured(3, row.samples, VhColorTypeXYZ);
        std::vector<double> e;
        for (int32_t i = 0; i < row.samples; ++i)
        {
            // Takes the last colours of the table, so grey is the final sample in both rows and
            // carries the outlier.
            const VhVector rgb = colors[4 - row.samples + i];
            device.SetColumn(i, rgb);
            VhVector xyz = ConvertToXYZ(reference, rgb);
            // Small differences, and a large one on the last sample.
            xyz[1] += i + 1 < row.samples ? 0.5 * (i + 1) : 20.0;
            measured.SetColumn(i, xyz);
            e.push_back(DeltaE(ConvertToXYZ(reference, rgb), xyz));
        }
        std::sort(e.begin(), e.end());
        const int32_t n = row.samples;
        // Guards the premise of the test: an outlier exceeds the sum of the next two errors. Three
        // samples are the fewest for which these indices exist.
        ASSERT_GT(e[n - 1], e[n - 2] + e[n - 3]);
        if (row.damped) e[n - 1] = e[n - 2];
        double mean = 0.0;
        for (double v : e)
            mean += v / n;

        // The error at the reference's own primaries (white D50 and black 0 stay fixed).
        VhStandardRGBTrafo model(VhColorTypeRGB, VhColorTypeXYZ, 3);
        VhOptimizeColorants fit;
        // Needed to hand over model and samples; the primaries it finds do not matter, because
        // Error is given its own point.
        fit.Fit(&model, device, measured, true);
        VhVector r, g, b;
        reference.GetPrimaryXYZ(r, g, b);
        // Layout is XYZ of red, then green, then blue.
        VhVector point(9);
        for (int32_t i = 0; i < 3; ++i)
        {
            point[i] = r[i];
            point[3 + i] = g[i];
            point[6 + i] = b[i];
        }
        VhVector residual;
        // The error is the mean plus twice the maximum, both after damping. Errors 1, 2, 3, 30
        // become 1, 2, 3, 3 and give 2.25 + 6 = 8.25; three errors 1, 2, 30 stay and give 11 + 60
        // = 71.
        EXPECT_NEAR(fit.Error(residual, point), mean + 2 * e[n - 1], 1e-6);
    }
}

TEST(VhOptimizeColorants, RefusesMismatchedData)
{
    VhStandardRGBTrafo model(VhColorTypeRGB, VhColorTypeXYZ, 3);
    VhOptimizeColorants fit;
    EXPECT_EQ(VhErrorCodeOf([&] { fit.Fit(&model, VhMatrix(3, 4), VhMatrix(3, 5), true); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { fit.Fit(nullptr, VhMatrix(3, 4), VhMatrix(3, 4), true); }),
              VhUndefProc);
    // Both fits above were refused, so the optimiser still has nothing to rate and Error must
    // refuse as well.
    VhVector residual;
    VhVector point(9);
    EXPECT_EQ(VhErrorCodeOf([&] { fit.Error(residual, point); }), VhUndefProc);
}
