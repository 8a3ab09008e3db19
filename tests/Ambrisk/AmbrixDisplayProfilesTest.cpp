/*
 * Checks the display side of AmbrixProfiler: white adaptation, display profiling, verification and
 * calibration. A test sets options and, where needed, measurements, runs the calculation, then
 * inspects the result, mostly by writing it to a file and reading it back with lcms2 or
 * ArgyllCMS's profcheck, so the numbers are judged by independent code. Tests that need readings
 * share one chart, built on first use by ArgyllCMS's targen and fakeread from its sRGB profile;
 * the simulated display is therefore known and the expected primaries, white and luminance follow
 * from it. Options and data sets have to be in place before the Calc call. The ArgyllCMS tools and
 * its sRGB.icm must be installed.
 */
#include "AmbrixProfiler.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using DisplayMatrix3 = std::array<std::array<double, 3>, 3>;

DisplayMatrix3 DisplayMultiply(const DisplayMatrix3& a, const DisplayMatrix3& b)
{
    // The braces zero the sums, which the innermost loop then adds to.
    DisplayMatrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[i][j] += a[i][k] * b[k][j];
    return out;
}

// Inverts by the adjugate divided by the determinant, so the matrix must not be singular.
DisplayMatrix3 DisplayInverse(const DisplayMatrix3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    DisplayMatrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Rows are taken from j and columns from i, which transposes the cofactors. Counting
            // cyclically puts the sign into the order of the factors: for i = 0, j = 1 the rows
            // are 2, 0 and the columns 1, 2, giving m21*m02 - m22*m01, already the negated minor.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            out[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    return out;
}

// Scales each component by to/from, so that from itself lands on to. With illuminant A over D50
// the first entry is 109.85 / 96.42, about 1.139. No component of from may be zero.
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
    // The rightmost factor acts first: XYZ to cone responses, scaling there, then back to XYZ. The
    // white passed as from therefore maps to the one passed as to, up to rounding.
    return DisplayMultiply(DisplayInverse(cone),
                           DisplayMultiply(DisplayDiagonal(coneTo, coneFrom), cone));
}

// Hands the profiler one device patch and one measured patch, which the adaptation modes take as
// source and destination white. Both are XYZ, although the first travels through the device colour
// data.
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
    // Writing works on a copy, so the caller's profile can be const. Tests that need several files
    // at once give each its own name.
    VhICCProfile copy(profile);
    copy.WriteFile(VhFileSpec(file.c_str()), 0, true);
    return file;
}

// On the scale where white has Y 100. lcms uses Y 1, so the same white appears there as 0.9642, 1,
// 0.8249.
const double kDisplayD50[3] = {96.42, 100.0, 82.49};

const char* const kDisplayArgyllSRGB = "/usr/share/color/argyll/ref/sRGB.icm";

// A display chart and ArgyllCMS's readings of it on an sRGB display: RGB on 0..255, XYZ.
struct DisplayChart
{
    // The measurement file itself, kept so that profcheck and colprof can work from the very
    // readings the profiler is given.
    fs::path ti3;
    // One column per patch, three rows, with the same patch order in both.
    VhMatrix rgb, xyz;
};

// Reads a text file of keyword lines in two passes of meaning: the format block gives the column
// names, the data block one patch per line. Lines outside both blocks are skipped, as are blank
// ones. Columns are found by name, so their order in the file does not matter, but a missing one
// makes at() throw.
void DisplayReadTi3(const fs::path& path, DisplayChart& chart)
{
    std::ifstream in(path);
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
    bool inFormat = false, inData = false;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        // The whole first word is compared, so BEGIN_DATA is not mistaken for BEGIN_DATA_FORMAT.
        // The same test that recognises either keyword also sets the flag: true on the opening
        // word, false on the closing one.
        if (first == "BEGIN_DATA_FORMAT" || first == "END_DATA_FORMAT")
            inFormat = first == "BEGIN_DATA_FORMAT";
        else if (first == "BEGIN_DATA" || first == "END_DATA")
            inData = first == "BEGIN_DATA";
        else if (inFormat)
            for (names.push_back(first); words >> first;)
                names.push_back(first);
        else if (inData)
        {
            // The first field has already been taken from the stream to look for keywords, so it
            // is converted separately and the rest follow. It must be numeric, or std::stod
            // throws. Later fields are read up to the first that is not a number, which keeps
            // positions in step with the names.
            std::vector<double> row{std::stod(first)};
            for (double value = 0; words >> value;)
                row.push_back(value);
            rows.push_back(row);
        }
    }
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < names.size(); ++i)
        column[names[i]] = i;
    const int32_t n = int32_t(rows.size());
    chart.rgb = VhMatrix(3, n, VhColorTypeRGB);
    chart.xyz = VhMatrix(3, n, VhColorTypeXYZ);
    const char* rgbNames[] = {"RGB_R", "RGB_G", "RGB_B"};
    const char* xyzNames[] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < 3; ++i)
        {
            // The file holds RGB in percent; 2.55 brings it to 0..255, so 100 becomes 255 and 40
            // becomes 102. XYZ is taken over as it stands.
            chart.rgb(i, j) = 2.55 * rows[size_t(j)].at(column.at(rgbNames[i]));
            chart.xyz(i, j) = rows[size_t(j)].at(column.at(xyzNames[i]));
        }
}

// targen's display chart of 250 patches with 17 grays for the tone curves, "measured" by fakeread
// through ArgyllCMS's sRGB profile. Its default size (836) would triple every fit here and the
// peer's, with nothing more for an exact matrix display to show.
const DisplayChart& DisplaySRGBChart()
{
    // A function-local static: the external tools run once per process, on the first call, and
    // later tests share the result. If the lambda throws, the static stays uninitialised and the
    // next call tries again.
    static const DisplayChart chart = []
    {
        DisplayChart made;
        const fs::path folder = VhTestHome() / "displaychart";
        fs::create_directories(folder);
        // The tools work on the base name "chart" in the current directory, hence the cd. The &&
        // chain stops at the first failing command, whose status and output end up in the
        // exception.
        const VhCommandResult run =
            VhRunCommand("cd " + VhQuoted(folder) + " && targen -d3 -g 17 -f 250 chart && fakeread " +
                         VhQuoted(kDisplayArgyllSRGB) + " chart");
        if (run.status != 0) throw std::runtime_error("targen/fakeread failed: " + run.output);
        made.ti3 = folder / "chart.ti3";
        DisplayReadTi3(made.ti3, made);
        return made;
    }();
    return chart;
}

// Passes the device colours and their readings under the same patch count and order; the profiler
// pairs them by position. The chart stays unchanged, so all tests can use the shared one.
void DisplaySetChart(AmbrixProfiler& profiler, const DisplayChart& chart)
{
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &chart.rgb);
    VhInitVectorDataSetFromMatrix(&measuredSet, &chart.xyz);
    profiler.SetDCSData(chart.rgb.GetCols(), &deviceSet);
    profiler.SetPCSData(chart.xyz.GetCols(), &measuredSet);
}

// profcheck's mean and largest dE2000 of a profile on measurements; 99 when it fails.
std::array<double, 2> DisplayProfCheck(const fs::path& ti3, const fs::path& profile)
{
    const VhCommandResult run =
        VhRunCommand("profcheck -k " + VhQuoted(ti3) + " " + VhQuoted(profile));
    // Starting from 99 makes a failed run, or output without the expected text, break the callers'
    // upper limits instead of looking like a perfect match.
    std::array<double, 2> meanMax = {99.0, 99.0};
    const size_t at = run.output.find("max. =");
    // The summary prints the maximum before the average, while the result holds the mean first, so
    // the two targets are given in swapped order.
    if (run.status == 0 && at != std::string::npos)
        std::sscanf(run.output.c_str() + at, "max. = %lf, avg. = %lf", &meanMax[1], &meanMax[0]);
    return meanMax;
}

// The profiler calibrating the sRGB display of the chart to gamma 2.2 and, unless the options
// set others, 6500 K.
void DisplayCalibrate(AmbrixProfiler& profiler, const char* monitor)
{
    DisplaySetChart(profiler, DisplaySRGBChart());
    // The curve is set here without looking at what the caller chose, so a test that wants another
    // gamma has to set up its profiler itself. The white is only filled in when still empty.
    profiler.SetOption("MntrCurve", "2.2");
    if (profiler.GetOption("MntrWhite", "").IsEmpty()) profiler.SetOption("MntrWhite", "6500");
    // Without a monitor the option stays unset and the calculation does not depend on any
    // display's ramps.
    if (monitor) profiler.SetOption("MntrID", monitor);
    profiler.CalcMonitor(nullptr);
}

// The white the sRGB display shows with the profile's card curves loaded: x, y and Y on the
// chart's scale (its white Y 1).
std::array<double, 3> DisplayCalibratedWhite(const VhICCProfile& profile)
{
    // Stays zero if a file, tag or transform is unavailable, which no expected white comes near,
    // so the caller's comparison fails rather than the helper crashing.
    std::array<double, 3> xyY = {0.0, 0.0, 0.0};
    const fs::path file = DisplayWriteProfile(profile, "white.icc");
    cmsHPROFILE ours = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsHPROFILE display = cmsOpenProfileFromFile(kDisplayArgyllSRGB, "r");
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    // Tags read by lcms belong to the open profile. They are not freed here, and the profiles are
    // closed only after the last use of the curves and the white.
    auto* const* vcgt =
        ours ? static_cast<cmsToneCurve**>(cmsReadTag(ours, cmsSigVcgtTag)) : nullptr;
    cmsHTRANSFORM shown = display
                              ? cmsCreateTransform(display, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                              : nullptr;
    const auto* displayWhite =
        display ? static_cast<cmsCIEXYZ*>(cmsReadTag(display, cmsSigMediaWhitePointTag)) : nullptr;
    if (vcgt && shown && displayWhite)
    {
        // Full drive on all three channels goes through the card curves first and then through the
        // display, the order in which a real signal passes them. If calibration lowers blue to
        // 0.9, the display is asked for 1, 1, 0.9 and not for its own white.
        double loaded[3];
        for (int32_t c = 0; c < 3; ++c)
            loaded[c] = cmsEvalToneCurveFloat(vcgt[c], 1.0f);
        cmsCIEXYZ adapted{}, white{};
        cmsDoTransform(shown, loaded, &adapted, 1);
        // Back from D50 to the display's own white, as ArgyllCMS's readings are (Bradford).
        cmsAdaptToIlluminant(&white, cmsD50_XYZ(), displayWhite, &adapted);
        cmsCIExyY chromaticity{};
        cmsXYZ2xyY(&chromaticity, &white);
        xyY = {chromaticity.x, chromaticity.y, chromaticity.Y};
    }
    if (shown) cmsDeleteTransform(shown);
    cmsCloseProfile(xyz);
    if (display) cmsCloseProfile(display);
    if (ours) cmsCloseProfile(ours);
    return xyY;
}
} // namespace

// With source and destination equal, the adaptation must leave every colour alone. It goes through
// CalcProfileByType, which also covers the selection of the mode by its name.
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
    // An abstract profile has XYZ on both sides, so it can form a transform alone. NOOPTIMIZE
    // keeps lcms from replacing the profile's steps with an approximation of its own.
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
    // Illuminant A, with Y 100 like the D50 constant, so the ratios between them need no
    // rescaling.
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

    // The matrix function is compared directly first, with method 2 expected to agree with the
    // "Bradford" option above. Nothing is encoded on the way, so 1e-9 is possible; the same matrix
    // read back from the written profile is held to 1e-4.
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
    // Arbitrary colours away from neutral. The mapping is linear, so it makes no difference that
    // these are on the Y 1 scale and the whites on Y 100.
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

// Init needs no measurements: no data set is given and the result must still be a complete matrix
// display profile, with gamma 2 curves, straight card curves, a zero black and no LUT tag.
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
        // cmsEstimateGamma returns -1 when the curve strays too far from a power law, so this
        // checks the shape as well as the exponent.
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

// The format option alone decides about the LUT tags, even without measurements. Both directions
// are expected, each for two rendering intents.
TEST(AmbrixDisplayProfilesTest, InitWithFormatTwoAddsTheLutTags)
{
    AmbrixProfiler profiler;
    profiler.SetOption("MntrMode", "Init");
    profiler.SetOption("MntrFormat", "2");
    profiler.CalcMonitor(nullptr);
    for (const char* tag : {"A2B0", "A2B1", "B2A0", "B2A1"})
        EXPECT_NE(profiler.GetProfile().FindTag(VhString(tag).ToFourCC()), nullptr) << tag;
}

TEST(AmbrixDisplayProfilesTest, DisplayModesWithoutTheirInputsFailAndKeepTheProfile)
{
    // One case: which inputs are supplied, the error code that must come back and a piece of text
    // its message must contain. The text separates failures that share a code, such as missing
    // primaries and a missing verification chart.
    struct DisplayFailureRow
    {
        const char* mode;
        bool withSource;
        bool withChart;
        int32_t code;
        const char* named;
    };
    const DisplayFailureRow rows[] = {
        {"Test", false, true, VhArgErr, "SrcProfile"},
        {"Auto", false, true, VhArgErr, "SrcProfile"},
        // The modes are compared exactly: "init" fits like "Profile".
        {"init", false, false, VhDimMismatch, "display primaries"},
        {"Profile", false, false, VhDimMismatch, "display primaries"},
        {"0", false, false, VhDimMismatch, "display primaries"},
        {"Test", true, false, VhDimMismatch, "display verification"},
    };
    for (const DisplayFailureRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.mode) + (row.withSource ? " with source" : "") +
                     (row.withChart ? " with chart" : ""));
        AmbrixProfiler profiler;
        if (row.withChart) DisplaySetChart(profiler, DisplaySRGBChart());
        profiler.SetOption("MntrMode", row.mode);
        if (row.withSource) profiler.SetOption("SrcProfile", kDisplayArgyllSRGB);
        const VhError error = VhErrorOf([&] { profiler.CalcMonitor(nullptr); });
        EXPECT_EQ(error.GetCode(), row.code);
        EXPECT_TRUE(VhTestContains(error.GetText(), row.named)) << error.GetText();
        // A new profiler's profile has no tags; a count still at 0 shows that the failure left no
        // half-built profile behind.
        EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    }
}

TEST(AmbrixDisplayProfilesTest, ProfileOfAnSRGBDisplayHasTheSRGBPrimaries)
{
    const DisplayChart& chart = DisplaySRGBChart();
    // ArgyllCMS's own matrix/shaper profile of the same readings as the peer.
    const fs::path folder = chart.ti3.parent_path();
    // colprof names its output after its input, so the readings are copied to peer.ti3 and the
    // result is peer.icc. The copy also leaves chart.ti3 for the other tests.
    const VhCommandResult peer =
        VhRunCommand("cd " + VhQuoted(folder) + " && cp chart.ti3 peer.ti3 && colprof -as peer");
    ASSERT_EQ(peer.status, 0) << peer.output;
    const std::array<double, 2> argyll = DisplayProfCheck(chart.ti3, folder / "peer.icc");
    cmsHPROFILE reference = cmsOpenProfileFromFile(kDisplayArgyllSRGB, "r");
    ASSERT_NE(reference, nullptr);

    // The plain fit, with the primaries optimised, and with LUT tags (profcheck reads those).
    for (const char* format : {"0", "1", "2"})
    {
        SCOPED_TRACE(format);
        AmbrixProfiler profiler;
        DisplaySetChart(profiler, chart);
        profiler.SetOption("ProfileType", "Monitor");
        profiler.SetOption("MntrMode", "Profile");
        profiler.SetOption("MntrFormat", format);
        profiler.CalcProfileByType(nullptr);
        const fs::path file = DisplayWriteProfile(profiler.GetProfile(), "srgb_display.icc");

        cmsHPROFILE ours = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(ours, nullptr);
        // The colorants relative to D50 (the reference's white tag is its unadapted D65).
        for (const cmsTagSignature tag :
             {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag})
        {
            SCOPED_TRACE(tag);
            const auto* got = static_cast<cmsCIEXYZ*>(cmsReadTag(ours, tag));
            const auto* expected = static_cast<cmsCIEXYZ*>(cmsReadTag(reference, tag));
            ASSERT_NE(got, nullptr);
            ASSERT_NE(expected, nullptr);
            // The colorants are compared straight from the tags, so this covers the primaries
            // apart from the tone curves, which the dE2000 limits below include.
            EXPECT_NEAR(got->X, expected->X, 0.005);
            EXPECT_NEAR(got->Y, expected->Y, 0.005);
            EXPECT_NEAR(got->Z, expected->Z, 0.005);
        }
        const auto* black = static_cast<cmsCIEXYZ*>(cmsReadTag(ours, cmsSigMediaBlackPointTag));
        ASSERT_NE(black, nullptr);
        EXPECT_NEAR(black->Y, 0.0, 1e-3);
        cmsCloseProfile(ours);

        const std::array<double, 2> checked = DisplayProfCheck(chart.ti3, file);
        std::printf("profcheck -k dE2000 on the sRGB display, \"MntrFormat\" %s: ours mean %.3f "
                    "max %.3f, colprof -as mean %.3f max %.3f\n",
                    format, checked[0], checked[1], argyll[0], argyll[1]);
        // The limits are relative to the peer: if colprof reaches a mean of 0.2, ours must stay
        // below 0.7. The maximum gets a wider margin because it rests on a single patch.
        EXPECT_LT(checked[0], argyll[0] + 0.5);
        EXPECT_LT(checked[1], argyll[1] + 2.0);
    }
    cmsCloseProfile(reference);
}

TEST(AmbrixDisplayProfilesTest, TestModeAppendsOneRecordPerRun)
{
    // Our profile of the readings (profcheck finds it within 0.1 dE2000) verifies them closely.
    AmbrixProfiler maker;
    DisplaySetChart(maker, DisplaySRGBChart());
    maker.SetOption("MntrMode", "Profile");
    maker.CalcMonitor(nullptr);
    fs::path tested = DisplayWriteProfile(maker.GetProfile(), "tested.icc");
    // The first run adds the "test" tag, hence the one extra. The second run starts from a file
    // that already has it, so the count must not grow again: a new record goes into the same tag.
    const int32_t tags = maker.GetProfile().GetTagCount() + 1;
    // Each run uses a new profiler and reads the file the run before it wrote, so the records can
    // only survive through the profile itself.
    for (int32_t run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        AmbrixProfiler profiler;
        DisplaySetChart(profiler, DisplaySRGBChart());
        profiler.SetOption("MntrMode", "Test");
        profiler.SetOption("SrcProfile", tested.c_str());
        profiler.CalcMonitor(nullptr);
        VhICCProfile& profile = profiler.GetProfile();
        EXPECT_EQ(profile.GetTagCount(), tags);
        VhString text;
        VhDataBase records;
        records.ReadFromText(profile.GetTagText(text, VhFourCC("test")));
        EXPECT_EQ(records.GetLong("Count", 0), run + 1);
        for (int32_t record = 0; record <= run; ++record)
        {
            // Records are named by their number from 0. After the second run both "0" and "1" must
            // be there, which shows that the earlier one was kept and not replaced.
            const VhDataBase* result = records.GetSubDataBase(VhString::Format("%d", record));
            ASSERT_NE(result, nullptr) << record;
            std::printf("test record %d: average dE %s, maximum dE %s\n", record,
                        result->GetString("AverageDeltaE", "").CStr(),
                        result->GetString("MaximumDeltaE", "").CStr());
            // The default of 99 makes a missing value fail the limit instead of passing as zero.
            EXPECT_LT(result->GetDouble("AverageDeltaE", 99.0), 0.1);
            EXPECT_LT(result->GetDouble("MaximumDeltaE", 99.0), 0.5);
        }
        // Rewritten for the next run, which must see this run's record.
        tested = DisplayWriteProfile(profile, "tested.icc");
    }
}

TEST(AmbrixDisplayProfilesTest, CalibrationDescribesTheDisplayBehindItsCardCurves)
{
    AmbrixProfiler profiler;
    // With LUT tags present lcms prefers them to the matrix and curves, so the comparison further
    // down tests the tables, while the gamma check reads the curve tags.
    profiler.SetOption("MntrFormat", "2");
    DisplayCalibrate(profiler, nullptr);
    const fs::path file = DisplayWriteProfile(profiler.GetProfile(), "calibrated.icc");
    cmsHPROFILE ours = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsHPROFILE display = cmsOpenProfileFromFile(kDisplayArgyllSRGB, "r");
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(display, nullptr);
    for (const cmsTagSignature trc : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
    {
        SCOPED_TRACE(trc);
        const auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(ours, trc));
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(cmsEstimateGamma(curve, 0.01), 2.2, 0.01);
    }
    auto* const* vcgt = static_cast<cmsToneCurve**>(cmsReadTag(ours, cmsSigVcgtTag));
    ASSERT_NE(vcgt, nullptr);

    // What the profile says of a device colour against what the sRGB display shows for it once
    // the card's curves are loaded, both relative to their white.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM described = cmsCreateTransform(ours, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM shown = cmsCreateTransform(display, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    ASSERT_NE(described, nullptr);
    ASSERT_NE(shown, nullptr);
    double worst = 0.0;
    // Five steps per channel, 0 to 1 by quarters, give 125 colours including black, white, the
    // primaries and the grays.
    for (int32_t r = 0; r <= 4; ++r)
        for (int32_t g = 0; g <= 4; ++g)
            for (int32_t b = 0; b <= 4; ++b)
            {
                const double rgb[3] = {r / 4.0, g / 4.0, b / 4.0};
                double loaded[3];
                // Only the display's side goes through the card curves. The profile describes the
                // display with those curves already loaded, so it gets the colour unchanged;
                // sending it through them too would apply the calibration twice.
                for (int32_t c = 0; c < 3; ++c)
                    loaded[c] = cmsEvalToneCurveFloat(vcgt[c], cmsFloat32Number(rgb[c]));
                cmsCIELab want{}, got{};
                cmsDoTransform(shown, loaded, &want, 1);
                cmsDoTransform(described, rgb, &got, 1);
                worst = std::max(worst, cmsDeltaE(&want, &got));
            }
    std::printf("calibrated display: largest dE76 of the profile against sRGB behind its "
                "'vcgt' %.3f\n",
                worst);
    EXPECT_LT(worst, 1.0);
    cmsDeleteTransform(described);
    cmsDeleteTransform(shown);
    cmsCloseProfile(lab);
    cmsCloseProfile(display);
    cmsCloseProfile(ours);
}

TEST(AmbrixDisplayProfilesTest, MonitorRampsFollowTheCalibrationCurves)
{
    // The reference calibration is made before the fake display exists and without a monitor, so
    // its card curves hold the calibration alone.
    AmbrixProfiler plain;
    DisplayCalibrate(plain, nullptr);
    const fs::path plainFile = DisplayWriteProfile(plain.GetProfile(), "plain.icc");

    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 800, 600), true);
    // The card held a square law while the chart was read.
    VhFakeDisplayBackend::Monitor& squared =
        fake->AddMonitor("DP-2", VhRect(800, 0, 800, 600), false);
    // The ramp is stored channel after channel, 256 entries each, scaled to 65535. Entry 51 is 0.2
    // squared times 65535, that is 2621. It is filled before the next AddMonitor, so the reference
    // is not used after another monitor is added.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            squared.ramp[size_t(c * 256 + i)] =
                uint16_t(std::lround(65535.0 * (i / 255.0) * (i / 255.0)));
    fake->AddMonitor("virtual", VhRect(1600, 0, 800, 600), false, 0);
    fake.Rebuild();

    AmbrixProfiler folded;
    // Monitor IDs count from 0 in the order of adding: "1" is the one with the square law and "2"
    // the one without a ramp.
    DisplayCalibrate(folded, "1");
    const fs::path foldedFile = DisplayWriteProfile(folded.GetProfile(), "folded.icc");
    cmsHPROFILE plainProfile = cmsOpenProfileFromFile(plainFile.c_str(), "r");
    cmsHPROFILE foldedProfile = cmsOpenProfileFromFile(foldedFile.c_str(), "r");
    ASSERT_NE(plainProfile, nullptr);
    ASSERT_NE(foldedProfile, nullptr);
    auto* const* before = static_cast<cmsToneCurve**>(cmsReadTag(plainProfile, cmsSigVcgtTag));
    auto* const* after = static_cast<cmsToneCurve**>(cmsReadTag(foldedProfile, cmsSigVcgtTag));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    for (int32_t c = 0; c < 3; ++c)
        for (const double x : {0.1, 0.3, 0.5, 0.8, 1.0})
        {
            // The readings were taken through the old ramp, and the new curves take its place in
            // the card, so they must contain it: calibration first, then the square. Where the
            // plain curve gives 0.5, the folded one must give 0.25.
            const double calibrated = cmsEvalToneCurveFloat(before[c], cmsFloat32Number(x));
            EXPECT_NEAR(cmsEvalToneCurveFloat(after[c], cmsFloat32Number(x)),
                        calibrated * calibrated, 2e-3)
                << c << " " << x;
        }

    // A source profile's 'vcgt' holds over the monitor's ramps: the same curves twice.
    AmbrixProfiler sourced;
    sourced.SetOption("SrcProfile", plainFile.c_str());
    DisplayCalibrate(sourced, "1");
    const fs::path sourcedFile = DisplayWriteProfile(sourced.GetProfile(), "sourced.icc");
    cmsHPROFILE sourcedProfile = cmsOpenProfileFromFile(sourcedFile.c_str(), "r");
    ASSERT_NE(sourcedProfile, nullptr);
    auto* const* twice = static_cast<cmsToneCurve**>(cmsReadTag(sourcedProfile, cmsSigVcgtTag));
    ASSERT_NE(twice, nullptr);
    for (int32_t c = 0; c < 3; ++c)
        for (const double x : {0.1, 0.3, 0.5, 0.8, 1.0})
        {
            const float calibrated = cmsEvalToneCurveFloat(before[c], cmsFloat32Number(x));
            // The plain curve is applied to its own output, because the source profile's curves
            // stand in for the ramp. Had the monitor's square law been used, the result would be
            // the calibrated value squared, as in the loop before.
            EXPECT_NEAR(cmsEvalToneCurveFloat(twice[c], cmsFloat32Number(x)),
                        cmsEvalToneCurveFloat(before[c], calibrated), 2e-3)
                << c << " " << x;
        }
    cmsCloseProfile(sourcedProfile);
    cmsCloseProfile(plainProfile);
    cmsCloseProfile(foldedProfile);

    // A monitor without a ramp: the card's error reaches the caller and no profile is made.
    AmbrixProfiler rampless;
    const VhError error = VhErrorOf([&] { DisplayCalibrate(rampless, "2"); });
    EXPECT_EQ(error.GetCode(), VhVideocardHasNoGammaTable);
    EXPECT_EQ(rampless.GetProfile().GetTagCount(), 0);
}

TEST(AmbrixDisplayProfilesTest, CalibrationTargetsFromTheOptions)
{
    // Chromaticities of D65 (the sRGB display's own white), of CIE daylight at 6500 K and
    // 5000 K (the default target) and of D50.
    constexpr double kNativeX = 0.3127, kNativeY = 0.3290;
    constexpr double k6500X = 0.3128, k6500Y = 0.3292;
    constexpr double k5000X = 0.3457, k5000Y = 0.3587;
    // One case: the three options as text and the white expected on the display, as x, y and Y
    // with the display's own white at 1. A negative luminanceY means that only the chromaticity is
    // compared.
    struct DisplayTargetRow
    {
        const char* white;
        const char* luminance;
        const char* brightness;
        double x, y, luminanceY;
    };
    const DisplayTargetRow rows[] = {
        {"native", "0", "100", kNativeX, kNativeY, 1.0},
        {"Native", "0", "100", kNativeX, kNativeY, 1.0},
        {"6500", "0", "100", k6500X, k6500Y, 1.0},
        {"5000", "0", "100", k5000X, k5000Y, -1.0},
        {"96.42 100 82.49", "0", "100", 0.3457, 0.3585, -1.0},
        // An XYZ white with Y 0 keeps the default white.
        {"95 0 100", "0", "100", k5000X, k5000Y, -1.0},
        // Brightness in percent, kept within 10 .. 100 %.
        {"native", "0", "50", kNativeX, kNativeY, 0.5},
        {"native", "0", "10", kNativeX, kNativeY, 0.1},
        {"native", "0", "5", kNativeX, kNativeY, 0.1},
        {"native", "0", "1000", kNativeX, kNativeY, 1.0},
        // A luminance holds only without a brightness; on the chart's scale white is 100.
        {"native", "80", "0", kNativeX, kNativeY, 0.8},
        {"native", "80", "100", kNativeX, kNativeY, 1.0},
        {"native", "5", "0", kNativeX, kNativeY, 0.1},
    };
    for (const DisplayTargetRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.white) + " / " + row.luminance + " / " + row.brightness);
        AmbrixProfiler profiler;
        // Set before DisplayCalibrate, which puts in 6500 only when no white has been chosen.
        profiler.SetOption("MntrWhite", row.white);
        profiler.SetOption("MntrLuminance", row.luminance);
        profiler.SetOption("MntrBrightness", row.brightness);
        DisplayCalibrate(profiler, nullptr);
        const std::array<double, 3> white = DisplayCalibratedWhite(profiler.GetProfile());
        std::printf("%s / %s / %s: x %.4f y %.4f Y %.4f\n", row.white, row.luminance,
                    row.brightness, white[0], white[1], white[2]);
        EXPECT_NEAR(white[0], row.x, 0.003);
        EXPECT_NEAR(white[1], row.y, 0.003);
        // A white away from the display's own is as bright as the display can make it.
        if (row.luminanceY > 0.0)
        {
            EXPECT_NEAR(white[2], row.luminanceY, 0.01);
        }
    }
}

TEST(AmbrixDisplayProfilesTest, AutoCalibratesToTheTargetsOfTheSourceProfile)
{
    AmbrixProfiler first;
    // Set up by hand because DisplayCalibrate would force gamma 2.2. The source gets 2.4, a value
    // that neither that helper nor the option below uses.
    first.SetOption("MntrCurve", "2.4");
    first.SetOption("MntrWhite", "native");
    DisplaySetChart(first, DisplaySRGBChart());
    first.CalcMonitor(nullptr);
    const fs::path source = DisplayWriteProfile(first.GetProfile(), "targets.icc");

    AmbrixProfiler profiler;
    DisplaySetChart(profiler, DisplaySRGBChart());
    profiler.SetOption("MntrMode", "Auto");
    profiler.SetOption("SrcProfile", source.c_str());
    // The source's targets hold over the options.
    profiler.SetOption("MntrCurve", "1.8");
    profiler.CalcMonitor(nullptr);
    const fs::path file = DisplayWriteProfile(profiler.GetProfile(), "auto.icc");
    cmsHPROFILE ours = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(ours, nullptr);
    for (const cmsTagSignature trc : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
    {
        SCOPED_TRACE(trc);
        const auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(ours, trc));
        ASSERT_NE(curve, nullptr);
        // The option asked for 1.8, so an estimate near 2.4 can only come from the source profile.
        EXPECT_NEAR(cmsEstimateGamma(curve, 0.01), 2.4, 0.01);
    }
    cmsCloseProfile(ours);
}

TEST(AmbrixDisplayProfilesTest, TestModeLeavesAReferencedProfileAlone)
{
    AmbrixProfiler maker;
    DisplaySetChart(maker, DisplaySRGBChart());
    maker.SetOption("MntrMode", "Profile");
    maker.CalcMonitor(nullptr);
    // Here the source is handed over as an object and not as a path, so the profiler could reach
    // the caller's own profile. The tag count is noted to detect any change to it.
    VhObjectPtr<VhICCProfile> handed(new VhICCProfile(maker.GetProfile()), true);
    const int32_t tags = handed->GetTagCount();

    for (int32_t run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        AmbrixProfiler profiler;
        DisplaySetChart(profiler, DisplaySRGBChart());
        profiler.SetOption("MntrMode", "Test");
        profiler.SetOption("SaveProfilerData", "12");
        ASSERT_EQ(profiler.SetOptionProfile("SrcProfile", handed.Get()), 0);
        profiler.CalcMonitor(nullptr);
        VhString text;
        VhDataBase records;
        records.ReadFromText(profiler.GetProfile().GetTagText(text, VhFourCC("test")));
        // The count is 1 in both runs, since each starts from a profile without records. A 2 in
        // the second run would mean that the first had written its record into the shared object.
        EXPECT_EQ(records.GetLong("Count", 0), 1);
        EXPECT_EQ(handed->GetTagCount(), tags);
        EXPECT_EQ(handed->FindTag(VhFourCC("test")), nullptr);
    }
}
