// Black points of profiles against LittleCMS's black-point detection, and the device value and
// total ink of the darkest colour.

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace VhICCTest;

// Restores the setting a test changes.
class OldBPCScope
{
public:
    explicit OldBPCScope(bool value) { VhGlobalDataSetBool("UseOldBPC", value); }
    ~OldBPCScope() { VhGlobalDataSetBool("UseOldBPC", false); }
    OldBPCScope(const OldBPCScope&) = delete;
    OldBPCScope& operator=(const OldBPCScope&) = delete;
};

double LcmsBlackL(const fs::path& file, int32_t intent, bool destination)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    EXPECT_NE(profile, nullptr);
    cmsCIEXYZ black = {0, 0, 0};
    if (destination)
        cmsDetectDestinationBlackPoint(&black, profile, cmsUInt32Number(intent), 0);
    else
        cmsDetectBlackPoint(&black, profile, cmsUInt32Number(intent), 0);
    cmsCloseProfile(profile);
    cmsCIELab lab;
    cmsXYZ2Lab(nullptr, &lab, &black);
    return lab.L;
}

// The matrix/TRC profiles of RGB and gray from the test packages, ghostscript's CMYK profile and
// the build's colprof profiles with their version-4 copies.
std::vector<fs::path> DeviceProfiles()
{
    std::vector<fs::path> files;
    for (const fs::path& file : CorpusFiles())
    {
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        const VhICCHeader& header = profile.GetHeader();
        if ((header.colorSpace == VhColorTypeRGB || header.colorSpace == VhColorTypeGray) &&
            !profile.FindTag(VhICCSigA2B0))
            files.push_back(file);
    }
    files.emplace_back("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    for (const char* name : {"fogra29_v2.icc", "fogra29_v4.icc", "tr003_v2.icc", "tr003_v4.icc"})
        files.push_back(fs::path(VH_LUT_PROFILES_DIR) / name);
    return files;
}

// GetBlackPoint (neutral) against cmsDetectBlackPoint and GetBPCBlackPoint against
// cmsDetectDestinationBlackPoint within 1 L*: the relative intent everywhere, perceptual and
// saturation on version-2 profiles (LittleCMS answers a fixed black for version-4 perceptual).
// For perceptual and saturation LittleCMS takes a CMYK printer's black from all inks at 100 %,
// where this engine takes the black its perceptual table prints for every intent: the two agree
// on colprof's profiles and differ on ghostscript's (L* 16.5 here, 11.8 with all inks), which is
// reported.
TEST(VhICCProfileBlackPointTest, AgreesWithLittleCMS)
{
    const std::vector<fs::path> files = DeviceProfiles();
    EXPECT_GE(files.size(), 50u);
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        std::vector<int32_t> intents = {1};
        if (!profile.IsVersion4()) intents.insert(intents.end(), {0, 2});
        for (int32_t intent : intents)
        {
            SCOPED_TRACE(intent);
            VhVector black, bpc;
            profile.GetBlackPoint(black, intent, nullptr, true);
            profile.GetBPCBlackPoint(bpc, intent, nullptr, false);
            EXPECT_EQ(black.GetType(), VhColorTypeLab);
            EXPECT_LE(black[0], 50.0);
            EXPECT_EQ(black[1], 0.0);
            EXPECT_EQ(black[2], 0.0);
            const double expected = LcmsBlackL(file, intent, false);
            const double expectedBPC = LcmsBlackL(file, intent, true);
            const bool inkBlack = intent != 1 && profile.GetHeader().colorSpace == VhColorTypeCMYK;
            if (!inkBlack || file.filename() != "default_cmyk.icc")
            {
                EXPECT_NEAR(black[0], expected, 1.0) << "black point";
            }
            EXPECT_NEAR(bpc[0], expectedBPC, 1.0) << "black point for compensation";
            if (profile.GetHeader().colorSpace == VhColorTypeCMYK)
                std::printf("%s intent %d: L* %.3f (LittleCMS %.3f), BPC %.3f (%.3f)\n",
                            file.filename().c_str(), intent, black[0], expected, bpc[0],
                            expectedBPC);
        }
    }
}

// The earlier methods on the same profiles: a neutral black from the device black, and a fit
// that keeps to the first guess unless the round trip bends.
TEST(VhICCProfileBlackPointTest, OldMethodsAndTheirSetting)
{
    struct Row
    {
        const char* name;
        fs::path file;
        int32_t intent;
    };
    const Row rows[] = {
        {"colprof CMYK relative", fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc", 1},
        {"colprof CMYK perceptual", fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc", 0},
        {"ghostscript CMYK relative", "/usr/share/color/icc/ghostscript/default_cmyk.icc", 1},
        {"sRGB relative", "/usr/share/color/icc/ghostscript/srgb.icc", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(row.file.c_str())), VhICCReadAll);
        VhVector old, oldBPC;
        profile.GetBlackPointOld(old, row.intent, nullptr);
        profile.GetBPCBlackPointOld(oldBPC, row.intent, nullptr);
        EXPECT_EQ(old[1], 0.0);
        EXPECT_EQ(old[2], 0.0);
        EXPECT_LE(old[0], 50.0);
        EXPECT_GE(oldBPC[0], 0.0);
        // Both generations find the same black on sound profiles, within a lightness unit; the
        // old fit for other intents keeps its first guess, L* 0, unless the root lies below 2.
        VhVector current, currentBPC;
        profile.GetBlackPoint(current, row.intent, nullptr, true);
        profile.GetBPCBlackPoint(currentBPC, row.intent, nullptr, true);
        EXPECT_NEAR(old[0], current[0], 1.0);
        if (row.intent == 1)
        {
            EXPECT_NEAR(oldBPC[0], currentBPC[0], 1.0);
        }
        else
            EXPECT_EQ(oldBPC[0], 0.0);

        OldBPCScope scope(true);
        VhVector switched, switchedBPC;
        profile.GetBlackPoint(switched, row.intent, nullptr, false);
        profile.GetBPCBlackPoint(switchedBPC, row.intent, nullptr, false);
        EXPECT_EQ(switched[0], old[0]);
        EXPECT_EQ(switchedBPC[0], oldBPC[0]);
    }

    // The extended intents 9 and 10 take their blacks from the method the setting selects: with
    // the tables' black compensation the darkest printable black maps to the PCS black.
    VhICCProfile printer;
    printer.ReadFile(
        VhFileSpec(VhString((fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc").c_str())),
        VhICCReadAll);
    for (const bool old : {false, true})
    {
        SCOPED_TRACE(old ? "old" : "current");
        OldBPCScope scope(old);
        VhVector black, device;
        old ? printer.GetBlackPointOld(black, 1, &device)
            : printer.GetBlackPoint(black, 1, &device, true);
        VhObjectPtr<VhTrafo> toPCS(printer.CreateDeviceToPCSTrafo(10, VhICCOwnTables, nullptr),
                                   true);
        const VhVector mapped = VhConvertColor(VhColorTypeLab, toPCS->Apply(device));
        EXPECT_NEAR(mapped[0], 0.0, 0.05) << "the source black goes to L* 0";
        VhVector bpc;
        old ? printer.GetBPCBlackPointOld(bpc, 1, nullptr)
            : printer.GetBPCBlackPoint(bpc, 1, nullptr, true);
        VhObjectPtr<VhTrafo> toDevice(printer.CreatePCSToDeviceTrafo(10), true);
        VhObjectPtr<VhTrafo> relative(printer.CreatePCSToDeviceTrafo(1), true);
        const VhVector a = toDevice->Apply(VhLabBlack()), b = relative->Apply(bpc);
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_NEAR(a[c], b[c], 0.05) << "the PCS black goes to the destination black";
    }
}

// An identity round trip: the relative intent keeps its first guess, the perceptual fit finds
// L* 0. A round trip that maps everything to one value has no black to fit.
TEST(VhICCProfileBlackPointTest, RoundTripShapes)
{
    VhICCProfile identity;
    identity.ReadFile(VhFileSpec("/usr/share/color/icc/LCMSXYZI.ICM"), VhICCReadAll);
    VhVector relative, perceptual;
    identity.GetBPCBlackPoint(relative, 1, nullptr, false);
    identity.GetBPCBlackPoint(perceptual, 0, nullptr, false);
    VhVector first;
    identity.GetBlackPoint(first, 1, nullptr, false);
    EXPECT_EQ(relative[0], first[0]);
    EXPECT_NEAR(perceptual[0], 0.0, 0.1);

    // A CMYK profile whose table to the device answers one ink value for every colour.
    auto* profile = new VhICCProfile;
    VhObjectPtr<VhICCProfile> flat(profile, true);
    profile->GetHeader().deviceClass = VhICCClassPrinter;
    profile->GetHeader().colorSpace = VhColorTypeCMYK;
    profile->GetHeader().pcs = VhColorTypeLab;
    auto* toPCS = new VhICCLutTag(VhICCSigA2B0);
    toPCS->Allocate16(4, 3, 2, 2, 2);
    toPCS->ResetToDefault(VhColorTypeCMYK, VhColorTypeLab);
    profile->AddTag(toPCS, true);
    auto* toDevice = new VhICCLutTag(VhICCSigB2A0);
    toDevice->Allocate16(3, 4, 2, 2, 2);
    toDevice->ResetToDefault(VhColorTypeLab, VhColorTypeCMYK);
    for (int32_t node = 0; node < 8; ++node)
        toDevice->SetGridEntry(node, VhVector(4, 0, 0.5, 0.5, 0.5, 0.5));
    profile->AddTag(toDevice, true);
    for (int32_t intent : {0, 1})
    {
        SCOPED_TRACE(intent);
        VhVector black;
        profile->GetBPCBlackPoint(black, intent, nullptr, false);
        EXPECT_EQ(black[0], 0.0);
        EXPECT_EQ(VhErrorCodeOf([&] { profile->GetBPCBlackPointOld(black, intent, nullptr); }),
                  VhIndexError)
            << "no sample in the window of the old fit";
    }
    // Without tables the transforms fail, and the black points fall back to XYZ black.
    VhICCProfile bare;
    bare.GetHeader().colorSpace = VhColorTypeCMYK;
    bare.GetHeader().pcs = VhColorTypeLab;
    VhVector black;
    bare.GetBlackPoint(black, 1, nullptr, false);
    EXPECT_EQ(black[0], 0.0);
    bare.ComputeBlackPoint(black, 0, 3);
    EXPECT_EQ(black.GetType(), VhColorTypeXYZ);
    EXPECT_EQ(black.Sum(), 0.0);
    // A PCS that is no CIE type has no black point.
    bare.GetHeader().pcs = VhColorTypeCMYK;
    bare.GetBlackPoint(black, 1, nullptr, false);
    EXPECT_EQ(black.GetType(), VhColorTypeXYZ);
}

// The total ink is the largest channel sum over the 218 colours on the surface of the Lab box,
// as LittleCMS's relative transform to the device gives them.
TEST(VhICCProfileBlackPointTest, BlackDeviceValueAndTotalInk)
{
    const fs::path file = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";
    VhICCProfile printer;
    printer.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
    double total = -1.0;
    VhVector device;
    printer.GetBlackDeviceValue(device, 1, &total);
    ASSERT_EQ(device.GetSize(), 4);

    VhMatrix surface;
    VhMakeSurfaceGrid(surface, VhColorTypeLab, 7);
    ASSERT_EQ(surface.GetCols(), 218);
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    cmsHTRANSFORM toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk, TYPE_CMYK_DBL,
                                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(toDevice, nullptr);
    double expected = 0.0;
    for (int32_t c = 0; c < surface.GetCols(); ++c)
    {
        const double in[3] = {surface.Get(0, c), surface.Get(1, c), surface.Get(2, c)};
        double out[4];
        cmsDoTransform(toDevice, in, out, 1);
        expected = std::max(expected, out[0] + out[1] + out[2] + out[3]);
    }
    const double zero[3] = {0, 0, 0};
    double black[4];
    cmsDoTransform(toDevice, zero, black, 1);
    cmsDeleteTransform(toDevice);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_NEAR(device[c], black[c], 0.05) << c;
    EXPECT_NEAR(total, std::max(expected, black[0] + black[1] + black[2] + black[3]), 0.1);

    VhICCProfile rgb;
    rgb.ReadFile(VhFileSpec("/usr/share/color/icc/ghostscript/srgb.icc"), VhICCReadAll);
    rgb.GetBlackDeviceValue(device, 1, &total);
    EXPECT_NEAR(device.Sum(), 0.0, 1e-6);
    EXPECT_NEAR(total, 300.0, 1e-6) << "RGB black counts as all three inks";
    // A profile without tables answers the black of its colour space.
    VhICCProfile bare;
    bare.GetHeader().colorSpace = VhColorTypeCMYK;
    bare.GetHeader().pcs = VhColorTypeLab;
    bare.GetBlackDeviceValue(device, 1, &total);
    EXPECT_EQ(device.GetSize(), 4);
    EXPECT_EQ(total, device.Sum());
}
// The device value of the darkest colour and the total ink of a press whose profile has a Lab or
// an XYZ connection space (colprof from the same FOGRA39 data), against LittleCMS's relative
// transforms of each profile: a four-ink black with the most black its neutrals get, carrying the
// most ink they get, as dark as the press's black; never the clip an XYZ table answers XYZ 0/0/0
// with (cyan and black, some 4 L* lighter than the black through this profile).
TEST(VhICCProfileBlackPointTest, TheDarkestColourWhateverTheConnectionSpace)
{
    struct DarkestRow
    {
        const char* name;
        const char* file;
        // The share of the neutrals' most ink the darkest colour may fall short by.
        double inkShare;
        double lightnessTolerance;
    };
    const DarkestRow rows[] = {
        {"Lab connection space", "fogra39_v2.icc", 0.01, 0.05},
        {"XYZ connection space", "fogra39_xyz_v2.icc", 0.01, 1.0},
    };
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The press's black: the Lab table's answer to Lab 0/0/0, printed by that profile.
    double pressBlackL = 0.0;
    for (const DarkestRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = fs::path(VH_LUT_PROFILES_DIR) / row.file;
        VhICCProfile printer;
        printer.ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        VhVector device;
        double total = -1.0;
        printer.GetBlackDeviceValue(device, 1, &total);
        ASSERT_EQ(device.GetSize(), 4);

        cmsHPROFILE cmyk = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(cmyk, nullptr);
        cmsHTRANSFORM toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk, TYPE_CMYK_DBL,
                                                    INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsHTRANSFORM toLab = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_TRUE(toDevice && toLab);
        double neutralInk = 0.0, neutralBlack = 0.0, surfaceInk = 0.0;
        for (int32_t l = 0; l <= 100; ++l)
        {
            const cmsCIELab in{double(l), 0.0, 0.0};
            double out[4];
            cmsDoTransform(toDevice, &in, out, 1);
            neutralInk = std::max(neutralInk, out[0] + out[1] + out[2] + out[3]);
            neutralBlack = std::max(neutralBlack, out[3]);
            if (l == 0 && pressBlackL == 0.0)
            {
                cmsCIELab printed;
                cmsDoTransform(toLab, out, &printed, 1);
                pressBlackL = printed.L;
            }
        }
        VhMatrix surface;
        VhMakeSurfaceGrid(surface, VhColorTypeLab, 7);
        for (int32_t c = 0; c < surface.GetCols(); ++c)
        {
            const cmsCIELab in{surface.Get(0, c), surface.Get(1, c), surface.Get(2, c)};
            double out[4];
            cmsDoTransform(toDevice, &in, out, 1);
            surfaceInk = std::max(surfaceInk, out[0] + out[1] + out[2] + out[3]);
        }
        const double ink[4] = {device[0], device[1], device[2], device[3]};
        cmsCIELab printed;
        cmsDoTransform(toLab, ink, &printed, 1);
        cmsDeleteTransform(toLab);
        cmsDeleteTransform(toDevice);
        cmsCloseProfile(cmyk);

        EXPECT_GE(device[3], neutralBlack - 0.5) << "the most black a neutral gets";
        EXPECT_LE(device.Sum(), neutralInk + 0.5);
        EXPECT_GE(device.Sum(), (1.0 - row.inkShare) * neutralInk - 0.5)
            << "the most ink a neutral gets";
        EXPECT_NEAR(total, std::max(surfaceInk, device.Sum()), 0.5);
        EXPECT_NEAR(total, device.Sum(), 0.5) << "the darkest colour carries the total ink";
        EXPECT_NEAR(printed.L, pressBlackL, row.lightnessTolerance) << "as dark as the press";
        std::printf("%s: %.1f/%.1f/%.1f/%.1f, total %.1f, L* %.2f (the press's black %.2f)\n",
                    row.name, device[0], device[1], device[2], device[3], total, printed.L,
                    pressBlackL);
    }
    cmsCloseProfile(lab);
}

} // namespace
