/*
 * Tests the colour correction both as a bare 3x3 matrix on XYZ and as a written profile run
 * through LittleCMS. The matrix tests ask the profiler for it directly and compare it with the
 * identity, with daylight whites or with given numbers. The inversion test writes two profiles
 * that differ only in their correction options and chains them, expecting the input colour back.
 */
#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhSpectral.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// CIE daylight chromaticity of a correlated colour temperature from 4000 K to 7000 K.
void CorrectionDaylightXy(double kelvin, double& x, double& y)
{
    // At 6500 K this gives x = 0.3128, from which the next statement gives y = 0.3292; y is
    // computed from x, so the order matters.
    x = -4.6070e9 / std::pow(kelvin, 3) + 2.9678e6 / (kelvin * kelvin) + 0.09911e3 / kelvin +
        0.244063;
    y = -3.0 * x * x + 2.870 * x - 0.275;
}

// The adjustments are fixed and only the options value varies, so two files made here can be
// compared as a correction and its inverse. Callers pass different names to keep both files.
fs::path CorrectionProfileFile(int32_t options, const char* name)
{
    AmbrixProfiler profiler;
    profiler.SetOption("ProfileType", "Correction");
    profiler.SetOption("CorrectionOptions", VhString::Format("%d", options));
    profiler.SetOption("CorrectionTemperature", "800");
    profiler.SetOption("CorrectionGreenPurple", "25");
    profiler.SetOption("CorrectionRedHue", "6");
    profiler.SetOption("CorrectionGreenChroma", "12");
    profiler.SetOption("CorrectionBlueHue", "-4");
    profiler.SetOption("CorrectionBlueChroma", "-8");
    profiler.CalcProfileByType(nullptr);
    const fs::path file = VhTestFolder() / name;
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), 0, true);
    return file;
}
} // namespace

TEST(AmbrixColorCorrectionTest, NoOptionsGiveTheIdentity)
{
    AmbrixProfiler profiler;
    EXPECT_TRUE(profiler.CalcCorrectionMatrix().IsIdentity(1e-12));
    profiler.CalcCorrection(nullptr);
    EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhICCClassAbstract);
    EXPECT_EQ(profiler.GetProfile().GetHeader().colorSpace, VhFourCC("XYZ "));
}

TEST(AmbrixColorCorrectionTest,
     FifteenHundredKelvinMapsFiveThousandKelvinDaylightToSixtyFiveHundred)
{
    AmbrixProfiler profiler;
    // The option is a shift in kelvin, not a target: 1500 takes the 5000 K white to 6500 K.
    profiler.SetOption("CorrectionTemperature", "1500");
    const VhMatrix matrix = profiler.CalcCorrectionMatrix();
    const VhVector moved = VhMultiplyMatrixVector(matrix, VhDaylightXYZ(5000.0));
    const VhVector expected = VhDaylightXYZ(6500.0);
    // The bound is relative to the Y of the expected white, so it does not depend on how
    // VhDaylightXYZ scales its result.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(moved.GetValue(i), expected.GetValue(i), 1e-9 * expected.GetValue(1)) << i;
    // The published daylight locus: the white turned bluer onto 6500 K.
    double x = 0.0, y = 0.0;
    CorrectionDaylightXy(6500.0, x, y);
    // Dividing by X + Y + Z leaves chromaticity only. This check does not use VhDaylightXYZ for
    // its reference, so it also catches an error that the moved and the expected white would
    // share.
    const double sum = moved.GetValue(0) + moved.GetValue(1) + moved.GetValue(2);
    EXPECT_NEAR(moved.GetValue(0) / sum, x, 1e-3);
    EXPECT_NEAR(moved.GetValue(1) / sum, y, 1e-3);
}

TEST(AmbrixColorCorrectionTest, OptionOneUndoesOptionZero)
{
    const fs::path forward = CorrectionProfileFile(0, "forward.icc");
    const fs::path backward = CorrectionProfileFile(1, "backward.icc");
    cmsHPROFILE chain[2] = {cmsOpenProfileFromFile(forward.c_str(), "r"),
                            cmsOpenProfileFromFile(backward.c_str(), "r")};
    ASSERT_NE(chain[0], nullptr);
    ASSERT_NE(chain[1], nullptr);
    cmsHTRANSFORM both = cmsCreateMultiprofileTransform(chain, 2, TYPE_XYZ_DBL, TYPE_XYZ_DBL,
                                                        INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    // The first profile alone, taken from the same array with a count of 1. Without it, two
    // profiles that did nothing would pass the round trip.
    cmsHTRANSFORM first = cmsCreateMultiprofileTransform(chain, 1, TYPE_XYZ_DBL, TYPE_XYZ_DBL,
                                                         INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(both, nullptr);
    ASSERT_NE(first, nullptr);
    const cmsCIEXYZ colors[] = {{0.4, 0.3, 0.1}, {0.2, 0.5, 0.6}, {0.9, 0.95, 0.8}};
    for (const cmsCIEXYZ& in : colors)
    {
        cmsCIEXYZ out{}, once{};
        cmsDoTransform(both, &in, &out, 1);
        cmsDoTransform(first, &in, &once, 1);
        EXPECT_NEAR(out.X, in.X, 1e-3);
        EXPECT_NEAR(out.Y, in.Y, 1e-3);
        EXPECT_NEAR(out.Z, in.Z, 1e-3);
        // The correction alone does change the colour.
        EXPECT_GT(std::fabs(once.X - in.X) + std::fabs(once.Z - in.Z), 5e-3);
    }
    cmsDeleteTransform(first);
    cmsDeleteTransform(both);
    cmsCloseProfile(chain[1]);
    cmsCloseProfile(chain[0]);
}

TEST(AmbrixColorCorrectionTest, GivenMatrixNeedsNineNumbers)
{
    struct CorrectionMatrixRow
    {
        const char* text;
        int32_t code;
    };
    // The first row has eight numbers and must be refused; code 0 stands for a call that raises no
    // error.
    const CorrectionMatrixRow rows[] = {
        {"1 0.1 0 0 0.9 0 0 0.05", VhFormatErr},
        {"1 0.1 0 0 0.9 0 0 0.05 1.1", 0},
    };
    for (const CorrectionMatrixRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        AmbrixProfiler profiler;
        profiler.SetOption("CorrectionXYZMatrix", row.text);
        VhMatrix matrix;
        EXPECT_EQ(VhErrorCodeOf([&] { matrix = profiler.CalcCorrectionMatrix(); }), row.code);
        // After an error the matrix was never assigned, so there is nothing to compare.
        if (row.code != 0) continue;
        const double expected[9] = {1, 0.1, 0, 0, 0.9, 0, 0, 0.05, 1.1};
        // The text is read row by row: i = 7 is row 2, column 1, where 0.05 belongs. The
        // off-diagonal values are not symmetric, so a transposed matrix would fail.
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_NEAR(matrix(i / 3, i % 3), expected[i], 1e-6) << i;
    }
}
