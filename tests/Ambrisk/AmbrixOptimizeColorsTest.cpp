/*
 * Simulates a press whose cyan has drifted and checks that the profiler re-fits spot-colour
 * recipes to it. A named-colour profile supplies the recipes and their reference Lab values,
 * fakeread supplies the measured print, and the optimisation combines the two into a new
 * named-colour profile. LittleCMS then prints old and new recipes through the same drift, so that
 * their distances to the references can be compared. The named profile and the print must both
 * exist before an optimisation can run.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kOptimizeColorsFogra = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

using OptimizeColorsCmyk = std::array<double, 4>;

// Spot colours with cyan in most of them (the channel the simulated press prints too strong) and
// the paper first.
const OptimizeColorsCmyk kOptimizeColorsSpots[] = {
    {0, 0, 0, 0},     {40, 0, 0, 0},   {70, 30, 0, 0},  {50, 50, 20, 0},
    {30, 10, 60, 10}, {80, 0, 40, 0},  {20, 60, 0, 10}, {60, 40, 40, 20},
    {10, 10, 10, 0},  {90, 70, 10, 5}, {25, 0, 25, 0},  {55, 20, 70, 0}};

// One column per spot in table order, twelve in all, with the paper in column 0. The paper test
// below depends on that position.
VhMatrix OptimizeColorsSpotMatrix()
{
    const int32_t n = int32_t(std::size(kOptimizeColorsSpots));
    VhMatrix cmyk(4, n, VhColorTypeCMYK);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < 4; ++i)
            cmyk(i, j) = kOptimizeColorsSpots[j][size_t(i)];
    return cmyk;
}

// Device and measured values are paired by column, so both matrices need the same patches in the
// same order.
void OptimizeColorsSetData(AmbrixProfiler& profiler, const VhMatrix& device,
                           const VhMatrix& measured)
{
    VhVectorDataSet set{};
    VhInitVectorDataSetFromMatrix(&set, &device);
    profiler.SetDCSData(device.GetCols(), &set);
    VhInitVectorDataSetFromMatrix(&set, &measured);
    profiler.SetPCSData(measured.GetCols(), &set);
}

// The spots as a named-colour profile whose references are FOGRA29's absolute colours.
fs::path OptimizeColorsNamedProfile()
{
    const fs::path file = VhTestFolder() / "spots.icc";
    AmbrixProfiler profiler;
    const VhMatrix cmyk = OptimizeColorsSpotMatrix();
    VhVectorDataSet set{};
    VhInitVectorDataSetFromMatrix(&set, &cmyk);
    // Device values go in without measured ones, so the Lab side of each entry has to come from
    // RefProfile.
    profiler.SetDCSData(cmyk.GetCols(), &set);
    profiler.SetOption("RefProfile", kOptimizeColorsFogra.c_str());
    profiler.CalcNamedColors(nullptr);
    // Version 2 is required: OptimizeColorsRead decodes Lab with the version 2 scale without
    // looking at the header.
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);
    return file;
}

// The spots printed by fakeread on FOGRA29 with a power of 1.2 on cyan, measured as Lab.
void OptimizeColorsFakeread(VhMatrix& device, VhMatrix& measured)
{
    const fs::path folder = VhTestFolder();
    {
        // The stream lives in its own block so that the file is flushed and closed before fakeread
        // opens it.
        std::ofstream out(folder / "spots.ti1");
        // Five fields are the sample number and four inks. The second spot, for example, becomes
        // the line "2 40 0 0 0".
        out << "CTI1\n\nDESCRIPTOR \"spots\"\nKEYWORD \"COLOR_REP\"\nCOLOR_REP \"CMYK\"\n\n"
               "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
               "END_DATA_FORMAT\n\nNUMBER_OF_SETS "
            << std::size(kOptimizeColorsSpots) << "\nBEGIN_DATA\n";
        int id = 1;
        for (const OptimizeColorsCmyk& c : kOptimizeColorsSpots)
            out << id++ << ' ' << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << '\n';
        out << "END_DATA\n";
    }
    // The command changes into the folder because fakeread takes the base name "spots", reads
    // spots.ti1 and writes spots.ti3 beside it. The -l asks for Lab, and -0 1.2 applies the power
    // to channel 0, which is cyan.
    const VhCommandResult print =
        VhRunCommand("cd " + VhQuoted(folder) + " && fakeread -l -0 1.2 " +
                     VhQuoted(kOptimizeColorsFogra) + " spots");
    // A failed ASSERT leaves this helper but not the test that called it. The matrices then stay
    // unfilled, which is why the callers check the column count afterwards.
    ASSERT_EQ(print.status, 0) << print.output;
    ReadTi3((folder / "spots.ti3").string(), device, measured);
}

// Entry i of both vectors is the same spot, in the order of the profile's list.
struct OptimizeColorsNamed
{
    std::vector<OptimizeColorsCmyk> device;
    std::vector<cmsCIELab> lab;
};

// Device values and Lab of a named-colour profile as LittleCMS reads them.
OptimizeColorsNamed OptimizeColorsRead(const fs::path& file)
{
    OptimizeColorsNamed named;
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    // ASSERT macros need a void function, so the failure is recorded here and an empty result is
    // returned.
    EXPECT_NE(profile, nullptr);
    if (!profile) return named;
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigNamedColorClass);
    const auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigNamedColor2Tag));
    const cmsUInt32Number count = list ? cmsNamedColorCount(list) : 0;
    for (cmsUInt32Number i = 0; i < count; ++i)
    {
        cmsUInt16Number pcs[3] = {}, colorant[cmsMAXCHANNELS] = {};
        // Name, prefix and suffix are not needed, and LittleCMS accepts null for them.
        cmsNamedColorInfo(list, i, nullptr, nullptr, nullptr, pcs, colorant);
        OptimizeColorsCmyk device{};
        for (size_t c = 0; c < 4; ++c)
            device[c] = colorant[c] * 100.0 / 65535.0;
        named.device.push_back(device);
        cmsCIELab lab{};
        // Right for version 2 files, which is what both writers in these tests produce.
        cmsLabEncoded2FloatV2(&lab, pcs);
        named.lab.push_back(lab);
    }
    cmsCloseProfile(profile);
    return named;
}

// What the drifted press prints: cyan to the power 1.2, then FOGRA29 (absolute, in LittleCMS).
std::vector<cmsCIELab> OptimizeColorsPrint(std::vector<OptimizeColorsCmyk> cmyk)
{
    // The vector is passed by value, so the caller's recipes stay as they are. The power leaves 0
    // and 100 in place and lowers the tints between them: 40 becomes about 33.3. Clamping keeps a
    // slightly negative value away from pow, which would return NaN for it.
    for (OptimizeColorsCmyk& c : cmyk)
        c[0] = 100.0 * std::pow(std::clamp(c[0] / 100.0, 0.0, 1.0), 1.2);
    cmsHPROFILE device = cmsOpenProfileFromFile(kOptimizeColorsFogra.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM run = cmsCreateTransform(device, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                           INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    EXPECT_NE(run, nullptr);
    // Sized beforehand because the transform writes straight into it. Both element types are
    // packed doubles, matching TYPE_CMYK_DBL and TYPE_Lab_DBL.
    std::vector<cmsCIELab> out(cmyk.size());
    if (run)
    {
        cmsDoTransform(run, cmyk.data(), out.data(), cmsUInt32Number(cmyk.size()));
        cmsDeleteTransform(run);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(device);
    return out;
}

// CIEDE2000 averaged over the entries of a. The second vector must be at least as long, and empty
// input gives 0.
double OptimizeColorsMeanDelta(const std::vector<cmsCIELab>& a, const std::vector<cmsCIELab>& b)
{
    double mean = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        mean += cmsCIE2000DeltaE(&a[i], &b[i], 1, 1, 1) / double(a.size());
    return mean;
}

// The optimised named colours for the print, the named profile and the intent.
OptimizeColorsNamed OptimizeColorsRun(const VhMatrix& device, const VhMatrix& measured,
                                      const fs::path& named, const char* rendering,
                                      const char* name)
{
    AmbrixProfiler profiler;
    OptimizeColorsSetData(profiler, device, measured);
    profiler.SetOption("ProfileType", "OptimizeColors");
    profiler.SetOption("SrcProfile", named.c_str());
    // This profile describes the press without the cyan power, while the measured colours contain
    // it. The gap between the two is what the optimisation has to correct.
    profiler.SetOption("DstProfile", kOptimizeColorsFogra.c_str());
    profiler.SetOption("Rendering", rendering);
    profiler.CalcProfileByType(nullptr);
    const fs::path file = VhTestFolder() / name;
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);
    return OptimizeColorsRead(file);
}
} // namespace

TEST(AmbrixOptimizeColorsTest, MissingOrWrongProfilesAreRefused)
{
    const fs::path named = OptimizeColorsNamedProfile();
    struct OptimizeColorsRefusal
    {
        std::string source;
        std::string destination;
    };
    // The first row puts a press profile, which holds no named colours, in the place of the
    // source.
    const OptimizeColorsRefusal rows[] = {
        {kOptimizeColorsFogra.string(), kOptimizeColorsFogra.string()},
        {named.string(), ""},
        {"", kOptimizeColorsFogra.string()}};
    for (const OptimizeColorsRefusal& row : rows)
    {
        SCOPED_TRACE(row.source + " -> " + row.destination);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "OptimizeColors");
        profiler.SetOption("SrcProfile", row.source.c_str());
        profiler.SetOption("DstProfile", row.destination.c_str());
        const VhError error = VhErrorOf([&] { profiler.CalcProfileByType(nullptr); });
        EXPECT_EQ(error.GetCode(), VhArgErr);
        // A prefix test: rfind with position 0 can match nowhere but at the start, so the text has
        // to begin with "err".
        EXPECT_EQ(std::string(error.GetText()).rfind("err", 0), 0u) << error.GetText();
        EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    }
}

// Spot colours printed on a press whose cyan drifted: their re-fitted device values print nearer
// to the references.
TEST(AmbrixOptimizeColorsTest, OptimisedValuesMoveThePrintTowardsTheReferences)
{
    const fs::path named = OptimizeColorsNamedProfile();
    VhMatrix device, measured;
    OptimizeColorsFakeread(device, measured);
    ASSERT_EQ(device.GetCols(), int32_t(std::size(kOptimizeColorsSpots)));
    // The device half holds the original recipes and the Lab half the colours they are meant to
    // give.
    const OptimizeColorsNamed references = OptimizeColorsRead(named);
    const OptimizeColorsNamed optimised =
        OptimizeColorsRun(device, measured, named, "3", "optimised.icc");
    ASSERT_EQ(optimised.device.size(), references.device.size());

    const double before =
        OptimizeColorsMeanDelta(references.lab, OptimizeColorsPrint(references.device));
    const double after =
        OptimizeColorsMeanDelta(references.lab, OptimizeColorsPrint(optimised.device));
    std::printf("Named colours optimised on their print: mean dE00 %.3f -> %.3f\n", before, after);
    // Makes sure the drift is large enough to matter, so that the next check is not met by noise.
    // If the mean starts at 2.0, it has to end below 1.0.
    EXPECT_GT(before, 1.0);
    EXPECT_LT(after, 0.5 * before);
}

// The absolute intent aims at the references themselves: a paper measured bluer changes nothing
// but the paper's own device value. Another intent adapts the references to that paper.
TEST(AmbrixOptimizeColorsTest, AbsoluteIntentKeepsTheReferencesWithoutPaperAdaptation)
{
    struct OptimizeColorsPaperRow
    {
        const char* rendering;
        bool paperMatters;
    };
    // These are ICC intent numbers: 3 is absolute colorimetric and 0 is perceptual.
    const OptimizeColorsPaperRow rows[] = {{"3", false}, {"0", true}};
    const fs::path named = OptimizeColorsNamedProfile();
    VhMatrix device, measured;
    OptimizeColorsFakeread(device, measured);
    ASSERT_EQ(device.GetCols(), int32_t(std::size(kOptimizeColorsSpots)));
    VhMatrix bluer = measured;
    // Comes before the write so that the change stays out of measured, which the plain runs still
    // use.
    bluer.Unshare();
    // Row 2 is b* and column 0 the paper, so this relies on the print keeping the table's order. A
    // lower b* is bluer.
    bluer(2, 0) -= 6.0;
    for (const OptimizeColorsPaperRow& row : rows)
    {
        SCOPED_TRACE(row.rendering);
        const OptimizeColorsNamed plain =
            OptimizeColorsRun(device, measured, named, row.rendering, "plain.icc");
        const OptimizeColorsNamed adapted =
            OptimizeColorsRun(device, bluer, named, row.rendering, "bluer.icc");
        ASSERT_EQ(plain.device.size(), adapted.device.size());
        double largest = 0.0;
        // Starts at 1 to leave out the paper, whose own device value may change under either
        // intent.
        for (size_t j = 1; j < plain.device.size(); ++j)
            for (size_t c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(plain.device[j][c] - adapted.device[j][c]));
        // One 16-bit step is about 0.0015 percent of ink, so a limit of 1e-9 demands identical
        // stored values, while the perceptual row has to move some ink by more than half a
        // percent.
        if (row.paperMatters)
            EXPECT_GT(largest, 0.5);
        else
            EXPECT_LT(largest, 1e-9);
    }
}
