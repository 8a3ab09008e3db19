#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
using DisplayMatrix3 = std::array<std::array<double, 3>, 3>;

DisplayMatrix3 DisplayMultiply(const DisplayMatrix3& a, const DisplayMatrix3& b)
{
    DisplayMatrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[i][j] += a[i][k] * b[k][j];
    return out;
}

DisplayMatrix3 DisplayInverse(const DisplayMatrix3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    DisplayMatrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            out[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    return out;
}

DisplayMatrix3 DisplayDiagonal(const double* to, const double* from)
{
    return {{{to[0] / from[0], 0, 0}, {0, to[1] / from[1], 0}, {0, 0, to[2] / from[2]}}};
}

// The published Bradford cone matrix: M^-1 diag(cone(to) / cone(from)) M.
DisplayMatrix3 DisplayBradford(const double* from, const double* to)
{
    const DisplayMatrix3 cone = {
        {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    double coneFrom[3] = {}, coneTo[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
        {
            coneFrom[i] += cone[i][k] * from[k];
            coneTo[i] += cone[i][k] * to[k];
        }
    return DisplayMultiply(DisplayInverse(cone),
                           DisplayMultiply(DisplayDiagonal(coneTo, coneFrom), cone));
}

void DisplaySetWhites(AmbrixProfiler& profiler, const VhVector& source, const VhVector& destination)
{
    const VhMatrix device(source), measured(destination);
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    profiler.SetDCSData(1, &deviceSet);
    profiler.SetPCSData(1, &measuredSet);
}

fs::path DisplayWriteProfile(const VhICCProfile& profile, const char* name)
{
    const fs::path file = VhTestFolder() / name;
    VhICCProfile copy(profile);
    copy.WriteFile(VhFileSpec(file.c_str()), 0, true);
    return file;
}

const double kDisplayD50[3] = {96.42, 100.0, 82.49};
} // namespace

TEST(AmbrixDisplayProfilesTest, AdaptationOfEqualWhitesIsTheIdentity)
{
    AmbrixProfiler profiler;
    const VhVector white(3, VhColorTypeXYZ, 95.047, 100.0, 108.883);
    DisplaySetWhites(profiler, white, white);
    profiler.SetOption("ProfileType", "Adaptation");
    profiler.CalcProfileByType(nullptr);
    EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhICCClassAbstract);
    const fs::path file = DisplayWriteProfile(profiler.GetProfile(), "identity.icc");
    cmsHPROFILE abstract = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(abstract, nullptr);
    cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(
        &abstract, 1, TYPE_XYZ_DBL, TYPE_XYZ_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(transform, nullptr);
    const cmsCIEXYZ in = {0.3, 0.5, 0.2};
    cmsCIEXYZ out{};
    cmsDoTransform(transform, &in, &out, 1);
    EXPECT_NEAR(out.X, in.X, 1e-4);
    EXPECT_NEAR(out.Y, in.Y, 1e-4);
    EXPECT_NEAR(out.Z, in.Z, 1e-4);
    cmsDeleteTransform(transform);
    cmsCloseProfile(abstract);
}

TEST(AmbrixDisplayProfilesTest, AdaptationFromIlluminantAToD50IsTheProductOfThreeMatrices)
{
    const double a[3] = {109.85, 100.0, 35.585};
    AmbrixProfiler profiler;
    DisplaySetWhites(profiler, VhVector(3, VhColorTypeXYZ, a[0], a[1], a[2]),
                     VhVector(3, VhColorTypeXYZ, kDisplayD50[0], kDisplayD50[1], kDisplayD50[2]));
    profiler.SetOption("AdaptationType", "Bradford");
    profiler.CalcAdaptation(nullptr);
    // D50 to A and back by XYZ scaling around the Bradford step.
    const DisplayMatrix3 expected = DisplayMultiply(
        DisplayMultiply(DisplayDiagonal(kDisplayD50, kDisplayD50), DisplayBradford(a, kDisplayD50)),
        DisplayDiagonal(a, kDisplayD50));

    const VhMatrix matrix = AmbrixWhiteAdaptationMatrix(
        VhVector(3, VhColorTypeXYZ, a[0], a[1], a[2]),
        VhVector(3, VhColorTypeXYZ, kDisplayD50[0], kDisplayD50[1], kDisplayD50[2]), 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(matrix(i, j), expected[i][j], 1e-9) << i << " " << j;

    const fs::path file = DisplayWriteProfile(profiler.GetProfile(), "adaptation.icc");
    cmsHPROFILE abstract = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(abstract, nullptr);
    EXPECT_EQ(cmsGetColorSpace(abstract), cmsSigXYZData);
    EXPECT_EQ(cmsGetPCS(abstract), cmsSigXYZData);
    const auto* white = static_cast<cmsCIEXYZ*>(cmsReadTag(abstract, cmsSigMediaWhitePointTag));
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white->X, 0.9642, 1e-4);
    cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(
        &abstract, 1, TYPE_XYZ_DBL, TYPE_XYZ_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(transform, nullptr);
    const cmsCIEXYZ colors[] = {{0.4, 0.3, 0.1}, {0.2, 0.5, 0.6}, {0.1, 0.05, 0.4}};
    for (const cmsCIEXYZ& in : colors)
    {
        cmsCIEXYZ out{};
        cmsDoTransform(transform, &in, &out, 1);
        const double x[3] = {in.X, in.Y, in.Z};
        const double got[3] = {out.X, out.Y, out.Z};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i],
                        expected[i][0] * x[0] + expected[i][1] * x[1] + expected[i][2] * x[2],
                        1e-4);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(abstract);
}

TEST(AmbrixDisplayProfilesTest, InitBuildsTheUnfittedModel)
{
    AmbrixProfiler profiler;
    profiler.SetOption("ProfileType", "Monitor");
    profiler.SetOption("MntrMode", "Init");
    profiler.SetOption("Description", "Display");
    profiler.CalcProfileByType(nullptr);
    VhICCProfile& profile = profiler.GetProfile();
    EXPECT_EQ(profile.GetHeader().deviceClass, VhICCClassMonitor);
    EXPECT_EQ(profile.FindTag(VhFourCC("A2B0")), nullptr);
    VhString description;
    EXPECT_EQ(VhTestStr(profile.GetDescription(description)), "Display");

    const fs::path file = DisplayWriteProfile(profile, "display.icc");
    cmsHPROFILE display = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(display, nullptr);
    for (const cmsTagSignature trc : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
    {
        SCOPED_TRACE(trc);
        const auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(display, trc));
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(cmsEstimateGamma(curve, 0.01), 2.0, 0.01);
    }
    const auto* vcgt = static_cast<cmsToneCurve**>(cmsReadTag(display, cmsSigVcgtTag));
    ASSERT_NE(vcgt, nullptr);
    for (int channel = 0; channel < 3; ++channel)
        for (double x : {0.0, 0.25, 0.5, 1.0})
            EXPECT_NEAR(cmsEvalToneCurveFloat(vcgt[channel], cmsFloat32Number(x)), x, 1e-3);
    const auto* black = static_cast<cmsCIEXYZ*>(cmsReadTag(display, cmsSigMediaBlackPointTag));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->X, 0.0);
    EXPECT_EQ(black->Y, 0.0);
    EXPECT_EQ(black->Z, 0.0);
    cmsCloseProfile(display);
}

TEST(AmbrixDisplayProfilesTest, InitWithFormatTwoAddsTheLutTags)
{
    AmbrixProfiler profiler;
    profiler.SetOption("MntrMode", "Init");
    profiler.SetOption("MntrFormat", "2");
    profiler.CalcMonitor(nullptr);
    for (const char* tag : {"A2B0", "A2B1", "B2A0", "B2A1"})
        EXPECT_NE(profiler.GetProfile().FindTag(VhString(tag).ToFourCC()), nullptr) << tag;
}

TEST(AmbrixDisplayProfilesTest, ModesThatNeedTheMonitorModelNameTheMissingStep)
{
    struct DisplayModeRow
    {
        const char* mode;
        bool withSource;
        int32_t code;
        const char* named;
    };
    const DisplayModeRow rows[] = {
        {"0", false, VhUndefProc, "\"Monitor\" fit of the display model"},
        {"Profile", false, VhUndefProc, "\"Monitor\" fit of the display model"},
        {"Auto", false, VhUndefProc, "\"Monitor\" fit of the display model"},
        {"init", false, VhUndefProc, "\"Monitor\" fit of the display model"},
        {"Test", false, VhArgErr, "SrcProfile"},
        {"Test", true, VhUndefProc, "\"Monitor\" test evaluation"},
    };
    for (const DisplayModeRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.mode) + (row.withSource ? " with source" : ""));
        AmbrixProfiler profiler;
        profiler.SetOption("MntrMode", row.mode);
        if (row.withSource)
            profiler.SetOption("SrcProfile", "/usr/share/color/icc/colord/sRGB.icc");
        const VhError error = VhErrorOf([&] { profiler.CalcMonitor(nullptr); });
        EXPECT_EQ(error.GetCode(), row.code);
        EXPECT_TRUE(VhTestContains(error.GetText(), row.named)) << error.GetText();
        EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    }
}
