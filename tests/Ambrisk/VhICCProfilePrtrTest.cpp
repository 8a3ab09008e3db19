#include "VhICCProfilePrtr.h"

#include "../VhColor/VhTi3TestTools.h"
#include "AmbrixPrinterTestTools.h"
#include "VhAddRGBTrafo.h"
#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhGamut.h"
#include "VhICCTag.h"
#include "VhICCLutTrafo.h"
#include "VhICCTagLut.h"
#include "VhInkLimitSeparation.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhMathTools.h"
#include "VhRenderingIntent.h"
#include "VhScaleChroma.h"
#include "VhStandardColors.h"
#include "VhTestChartGenerators.h"
#include "VhTrafoList.h"
#include "VhXYZTrafoBase.h"
#include "VhTestSupport.h"
#include "VhThread.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhObjectPtr<VhTrafo> Gcr300()
{
    return VhObjectPtr<VhTrafo>(
        new VhGCRSeparation(VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100), 2.0, 0.0, 100.0,
                            300.0),
        true);
}

// sRGB colours of a 9-step grid stand in for the measurements of an RGB printer.
VhMatrix RGBDevice()
{
    VhMatrix rgb;
    return VhMakeGridChart(rgb, VhColorTypeRGB, 9);
}

VhMatrix RGBMeasured(const VhMatrix& rgb)
{
    VhObjectPtr<VhTrafo> standard(new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, 2), true);
    return standard->ApplyMatrix(rgb);
}

struct Stats
{
    double mean = 0, p95 = 0, max = 0;
};

Stats StatsOf(std::vector<double> v)
{
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    for (double d : v)
        s.mean += d;
    s.mean /= double(v.size());
    s.p95 = v[std::min(v.size() - 1, size_t(0.95 * double(v.size())))];
    s.max = v.back();
    return s;
}

// A LittleCMS transform between the profile and Lab D50, in floats.
struct LcmsLink
{
    LcmsLink(cmsHPROFILE profile, bool toDevice, int intent, cmsUInt32Number deviceFormat)
    {
        lab = cmsCreateLab4Profile(nullptr);
        link = toDevice ? cmsCreateTransform(lab, TYPE_Lab_DBL, profile, deviceFormat, intent, 0)
                        : cmsCreateTransform(profile, deviceFormat, lab, TYPE_Lab_DBL, intent, 0);
    }
    ~LcmsLink()
    {
        if (link) cmsDeleteTransform(link);
        cmsCloseProfile(lab);
    }
    cmsHPROFILE lab;
    cmsHTRANSFORM link;
};

double DE2000(const cmsCIELab& a, const cmsCIELab& b)
{
    return cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
}

class Cancelling : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        if (fraction < last - 1e-9) backwards = true;
        last = std::max(last, fraction);
        if (fraction >= 0.5) VH_THROW(VhCancel);
    }
    double last = 0;
    bool backwards = false;
};

// The profile from one data file, built once for every check of the suite.
struct BuiltProfile
{
    std::string ti3;
    VhMatrix cmyk, lab;
    fs::path file;
    // The same profile written as version 4.2.
    fs::path file4;
    std::vector<uint32_t> tagOrder;
    double total = 300.0;
};

void BuildOnce(BuiltProfile& built, const std::string& ti3, const fs::path& folder)
{
    built.ti3 = ti3;
    ReadTi3(ti3, built.cmyk, built.lab);
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    VhObjectPtr<VhTrafo> separation = Gcr300();
    profile->BuildFromMeasurements(built.cmyk, built.lab, separation.Get(), 9, 9, 9, 17, 17, 17,
                                   17, nullptr);
    for (int32_t i = 0; i < profile->GetTagCount(); ++i)
        built.tagOrder.push_back(profile->GetTagAt(i)->GetSignature());
    fs::create_directories(folder);
    built.file = folder / (fs::path(ti3).stem().string() + ".icc");
    profile->WriteFile(VhFileSpec(VhString(built.file.c_str())), VhICCWriteVersion2, true);
    built.file4 = folder / (fs::path(ti3).stem().string() + "_v4.icc");
    profile->WriteFile(VhFileSpec(VhString(built.file4.c_str())), VhICCWriteVersion4, true);
}

class PrinterProfileBuild : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        const fs::path folder = VhTestHome() / "prtr";
        for (const char* name : {"FOGRA29L", "TR003"})
        {
            built().emplace_back();
            BuildOnce(built().back(), std::string("/usr/share/color/icc/") + name + ".ti3",
                      folder);
        }
    }
    static std::vector<BuiltProfile>& built()
    {
        static std::vector<BuiltProfile> profiles;
        return profiles;
    }
    const BuiltProfile& Profile() const
    {
        for (const BuiltProfile& p : built())
            if (fs::path(p.ti3).stem() == GetParam()) return p;
        throw std::runtime_error("no such profile");
    }
};

TEST_P(PrinterProfileBuild, OpensInLittleCMSWithEveryTagAndIntent)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profile().file.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigOutputClass);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
    const int32_t count = cmsGetTagCount(profile);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NE(cmsReadTag(profile, cmsGetTagSignature(profile, cmsUInt32Number(i))), nullptr)
            << i;
    for (int intent = 0; intent < 4; ++intent)
    {
        LcmsLink in(profile, false, intent, TYPE_CMYK_DBL);
        LcmsLink out(profile, true, intent, TYPE_CMYK_DBL);
        EXPECT_NE(in.link, nullptr) << intent;
        EXPECT_NE(out.link, nullptr) << intent;
    }
    cmsCloseProfile(profile);
}

// Self-check: the device-to-PCS table against the measurements, as profcheck -k does (absolute,
// since the measurements are). ArgyllCMS checks only the version 2 file; LittleCMS checks both.
Stats SelfCheck(const fs::path& file, const VhMatrix& cmyk, const VhMatrix& lab)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    if (!profile) throw std::runtime_error("LittleCMS cannot open " + file.string());
    std::vector<double> errors;
    {
        LcmsLink toLab(profile, false, INTENT_ABSOLUTE_COLORIMETRIC, TYPE_CMYK_DBL);
        if (!toLab.link) throw std::runtime_error("no transform from " + file.string());
        for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        {
            double device[4] = {cmyk(0, j), cmyk(1, j), cmyk(2, j), cmyk(3, j)};
            cmsCIELab got;
            cmsDoTransform(toLab.link, device, &got, 1);
            errors.push_back(DE2000(got, cmsCIELab{lab(0, j), lab(1, j), lab(2, j)}));
        }
    }
    cmsCloseProfile(profile);
    return StatsOf(errors);
}

TEST_P(PrinterProfileBuild, ColorimetricTableReproducesTheMeasurements)
{
    const Stats s = SelfCheck(Profile().file, Profile().cmyk, Profile().lab);
    std::printf("%s v2.4 A2B1 self-check dE2000: mean %.3f, 95%% %.3f, max %.3f\n", GetParam(),
                s.mean, s.p95, s.max);
    EXPECT_LT(s.mean, 1.0);
    EXPECT_LT(s.max, 5.0);
}

TEST_P(PrinterProfileBuild, Version4FileReproducesTheMeasurements)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profile().file4.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetEncodedICCversion(profile) >> 16, 0x0420u);
    cmsCloseProfile(profile);
    const Stats s = SelfCheck(Profile().file4, Profile().cmyk, Profile().lab);
    std::printf("%s v4.2 A2B1 self-check dE2000: mean %.3f, 95%% %.3f, max %.3f\n", GetParam(),
                s.mean, s.p95, s.max);
    EXPECT_LT(s.mean, 1.0);
    EXPECT_LT(s.max, 5.0);
}

// ArgyllCMS reads the version 2 file and checks it against the measurements itself.
TEST_P(PrinterProfileBuild, ArgyllReadsAndChecksTheProfile)
{
    const VhCommandResult dump = VhRunCommand("iccdump -v3 " + VhQuoted(Profile().file), true);
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(dump.output.find("rror"), std::string::npos) << dump.output;
    const VhCommandResult check =
        VhRunCommand("profcheck -k " + VhQuoted(Profile().ti3) + " " + VhQuoted(Profile().file));
    ASSERT_EQ(check.status, 0) << check.output;
    double max = 99.0, mean = 99.0;
    const size_t at = check.output.find("max. =");
    ASSERT_NE(at, std::string::npos) << check.output;
    ASSERT_EQ(std::sscanf(check.output.c_str() + at, "max. = %lf, avg. = %lf", &max, &mean), 2);
    std::printf("%s profcheck -k dE2000: mean %.3f, max %.3f\n", GetParam(), mean, max);
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(max, 5.0);
}

// Every PCS-to-device table keeps the separation's total ink on a 33^3 Lab grid.
TEST_P(PrinterProfileBuild, SeparationTablesKeepTheTotalInk)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profile().file.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    for (int intent = 0; intent < 3; ++intent)
    {
        LcmsLink toDevice(profile, true, intent, TYPE_CMYK_DBL);
        ASSERT_NE(toDevice.link, nullptr);
        double worst = 0.0;
        for (int l = 0; l < 33; ++l)
            for (int a = 0; a < 33; ++a)
                for (int b = 0; b < 33; ++b)
                {
                    cmsCIELab in{l * 100.0 / 32, -128.0 + a * 8.0, -128.0 + b * 8.0};
                    double out[4];
                    cmsDoTransform(toDevice.link, &in, out, 1);
                    worst = std::max(worst, out[0] + out[1] + out[2] + out[3]);
                }
        EXPECT_LE(worst, Profile().total + 0.5) << "intent " << intent;
        std::printf("%s B2A%d largest total ink %.2f\n", GetParam(), intent, worst);
    }
    cmsCloseProfile(profile);
}

// Mid-tones are in gamut, a vivid red far outside it.
TEST_P(PrinterProfileBuild, GamutTagSeparatesInsideFromOutside)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profile().file.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), nullptr);
    auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, cmsSigGamutTag));
    ASSERT_NE(pipeline, nullptr);
    auto gamt = [&](double l, double a, double b) {
        // The tag's own encoding: Lab of the legacy 16-bit PCS.
        cmsCIELab in{l, a, b};
        cmsUInt16Number encoded[3];
        cmsFloat2LabEncodedV2(encoded, &in);
        cmsUInt16Number out[1];
        cmsPipelineEval16(encoded, out, pipeline);
        return out[0] / 65535.0;
    };
    const VhMatrix& cmyk = Profile().cmyk;
    const VhMatrix& measured = Profile().lab;
    int32_t checked = 0;
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
    {
        // Mid-tones well inside the gamut: the 17-point grid blurs the surface.
        bool inside = cmyk(3, j) <= 40.0;
        for (int32_t i = 0; i < 3; ++i)
            inside = inside && cmyk(i, j) >= 15.0 && cmyk(i, j) <= 60.0;
        if (!inside) continue;
        ++checked;
        EXPECT_NEAR(gamt(measured(0, j), measured(1, j), measured(2, j)), 0.0, 0.01) << j;
    }
    EXPECT_GT(checked, 20);
    EXPECT_NEAR(gamt(50, 100, 0), 1.0, 0.01);
    cmsCloseProfile(gray);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
}

// Odd grids hold paper white exactly; the black node of the separation in every table but B2A1.
TEST_P(PrinterProfileBuild, OddGridsPinWhite)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(Profile().file.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    for (int intent = 0; intent < 3; ++intent)
    {
        LcmsLink toDevice(profile, true, intent, TYPE_CMYK_DBL);
        cmsCIELab white{100, 0, 0};
        double out[4];
        cmsDoTransform(toDevice.link, &white, out, 1);
        for (double v : out)
            EXPECT_NEAR(v, 0.0, 0.2) << "intent " << intent;
    }
    cmsCloseProfile(profile);
}

TEST_P(PrinterProfileBuild, TagsAreAddedInBuildOrder)
{
    std::vector<uint32_t> tables;
    for (uint32_t sig : Profile().tagOrder)
        if (sig != VhFourCC("wtpt") && sig != VhFourCC("bkpt")) tables.push_back(sig);
    const std::vector<uint32_t> expected = {
        VhFourCC("A2B1"), VhFourCC("B2A1"), VhFourCC("A2B0"), VhFourCC("B2A0"),
        VhFourCC("A2B2"), VhFourCC("B2A2"), VhFourCC("gamt"), VhFourCC("kTRC")};
    EXPECT_EQ(tables, expected);
}

INSTANTIATE_TEST_SUITE_P(Data, PrinterProfileBuild, ::testing::Values("FOGRA29L", "TR003"));

// Wiring on small grids from a coarse part of FOGRA29L.
class PrinterProfileWiring : public ::testing::Test
{
protected:
    void SetUp() override { ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab); }
    VhMatrix cmyk, lab;
};

TEST_F(PrinterProfileWiring, CancelAtHalfEndsWithCancelAndProgressNeverRunsBack)
{
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->SetProfilerOptions(0);
    Cancelling progress;
    EXPECT_EQ(VhErrorCodeOf([&] {
                  profile->BuildFromMeasurements(cmyk, lab, nullptr, 3, 3, 3, 3, 3, 3, 3,
                                                 &progress);
              }),
              VhCancel);
    EXPECT_FALSE(progress.backwards);
    EXPECT_GE(progress.last, 0.5);
}

// The tables from samples are fitted beside the next tables on other threads; progress must still
// come from the calling thread alone, and a cancel there ends the build.
TEST_F(PrinterProfileWiring, TablesFromSamplesReportOnTheCallingThreadAndCancel)
{
    class CallerOnly : public Cancelling
    {
    public:
        void SetProgress(double fraction) override
        {
            if (std::this_thread::get_id() != caller) elsewhere = true;
            Cancelling::SetProgress(fraction);
        }
        std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
    };
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    ASSERT_TRUE(profile->GetProfilerOptions() & VhICCProfilePrtr::OptionB2AFromSamples);
    VhObjectPtr<VhTrafo> separation = Gcr300();
    CallerOnly progress;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      profile->BuildFromMeasurements(cmyk, lab, separation.Get(), 5, 5, 5, 9, 9, 9,
                                                     5, &progress);
                  }),
              VhCancel);
    EXPECT_FALSE(progress.elsewhere);
    EXPECT_FALSE(progress.backwards);
    EXPECT_GE(progress.last, 0.5);
}

// The sampling runs on every processor, a table's device gamut beside its searches; the profile
// must not depend on how many processors there are. Only the creation date in the header may
// differ.
TEST_F(PrinterProfileWiring, OneProcessorBuildsTheSameBytes)
{
    const VhMatrix rgb = RGBDevice();
    struct Row
    {
        const char* name;
        const VhMatrix& device;
        VhMatrix measured;
        VhObjectPtr<VhTrafo> separation;
    };
    const Row rows[] = {{"CMYK with a separation", cmyk, lab, Gcr300()},
                        {"RGB without one", rgb, RGBMeasured(rgb), VhObjectPtr<VhTrafo>()}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto build = [&](const char* name)
        {
            VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
            profile->BuildFromMeasurements(row.device, row.measured, row.separation.Get(), 5, 5, 5,
                                           9, 9, 9, 5, nullptr);
            return ProfileBytesWithoutDate(*profile, name);
        };
        std::string alone;
        {
            const VhTestOneProcessor pinned;
            ASSERT_EQ(VhProcessorCount(), 1);
            alone = build("alone.icc");
        }
        const std::string split = build("split.icc");
        ASSERT_GT(alone.size(), 128u);
        EXPECT_TRUE(split == alone);
    }
}

// The PCS-to-device tables of one build share the model's device-gamut samples, which only the
// rendering of each table tells apart: the last one built equals the same table built alone.
TEST_F(PrinterProfileWiring, TablesOfOneBuildEqualTablesBuiltAlone)
{
    constexpr int32_t Grid = 9;
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(cmyk, lab, 0, nullptr), true);
    ASSERT_NE(model.Get(), nullptr);
    VhObjectPtr<VhTrafo> separation = Gcr300();
    VhObjectPtr<VhICCProfilePrtr> built(new VhICCProfilePrtr(), true);
    built->Build(model.Get(), separation.Get(), 3, 3, 3, Grid, Grid, Grid, 0, cmyk, nullptr);

    VhObjectPtr<VhICCProfilePrtr> alone(new VhICCProfilePrtr(), true);
    alone->GetHeader().colorSpace = uint32_t(VhColorTypeCMYK);
    alone->GetHeader().pcs = VhFourCC("Lab ");
    alone->SetMediaWhitePointTag(model->Apply(VhWhiteColor(VhColorTypeCMYK)));
    VhVector black;
    alone->SetMediaBlackPointTag(
        alone->ComputeSeparationBlackPoint(black, model.Get(), separation.Get()));
    for (uint32_t a2b : {VhFourCC("A2B1"), VhFourCC("A2B0"), VhFourCC("A2B2")})
        alone->BuildA2BTag(model.Get(), a2b, 3, cmyk, nullptr);
    alone->BuildB2ATag(model.Get(), VhFourCC("B2A2"), 23, separation.Get(), Grid, nullptr);

    // The device-to-PCS tables of one build share their input curves.
    for (const uint32_t signature :
         {VhFourCC("A2B1"), VhFourCC("A2B0"), VhFourCC("A2B2"), VhFourCC("B2A2")})
    {
        SCOPED_TRACE(signature);
        auto* shared = static_cast<VhICCLutTag*>(built->FindTag(signature)->CastTo("VhICCLutTag"));
        auto* own = static_cast<VhICCLutTag*>(alone->FindTag(signature)->CastTo("VhICCLutTag"));
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(shared->GetNodeCount(), own->GetNodeCount());
        ASSERT_EQ(shared->GetInputEntries(), own->GetInputEntries());
        VhVector a, b;
        const auto same = [&](const char* what, int32_t index)
        {
            ASSERT_EQ(a.GetSize(), b.GetSize());
            for (int32_t c = 0; c < a.GetSize(); ++c)
                ASSERT_EQ(a[c], b[c]) << what << " " << index;
        };
        for (int32_t entry = 0; entry < own->GetInputEntries(); ++entry)
        {
            shared->GetInputEntry(a, entry, 0, 0);
            own->GetInputEntry(b, entry, 0, 0);
            same("input entry", entry);
        }
        for (int32_t node = 0; node < own->GetNodeCount(); ++node)
        {
            shared->GetGridEntry(a, node);
            own->GetGridEntry(b, node);
            same("node", node);
        }
    }
}

TEST_F(PrinterProfileWiring, B2A1GridOfOneIsLeftOutAndVersion4GetsLightnessCurves)
{
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->SetVersion(VhICCWriteVersion4);
    profile->SetProfilerOptions(0);
    profile->BuildFromMeasurements(cmyk, lab, nullptr, 3, 3, 3, 3, 1, 3, 0, nullptr);
    EXPECT_EQ(profile->FindTag(VhFourCC("B2A1")), nullptr);
    EXPECT_EQ(profile->FindTag(VhFourCC("gamt")), nullptr);
    ASSERT_NE(profile->FindTag(VhFourCC("B2A0")), nullptr);
    ASSERT_NE(profile->FindTag(VhFourCC("kTRC")), nullptr);
    // L* 100 stays at 100 but the curves of B2A0 are not the identity below it.
    auto* b2a0 = static_cast<VhICCLutTag*>(profile->FindTag(VhFourCC("B2A0"))->CastTo("VhICCLutTag"));
    ASSERT_NE(b2a0, nullptr);
    VhObjectPtr<VhTrafo> curves(b2a0->CreateInputTrafo(VhColorTypeLab), true);
    ASSERT_NE(curves.Get(), nullptr);
    // Normalised L* from [800/255, 100] onto [0, 100].
    EXPECT_NEAR(curves->Apply(VhVector(3, 0, 0.5, 0.5, 0.5))[0],
                (50.0 - 800.0 / 255.0) / (100.0 - 800.0 / 255.0), 0.005);
    auto* a2b1 = static_cast<VhICCLutTag*>(profile->FindTag(VhFourCC("A2B1"))->CastTo("VhICCLutTag"));
    ASSERT_NE(a2b1, nullptr);
    VhObjectPtr<VhTrafo> inkCurves(a2b1->CreateInputTrafo(VhColorTypeCMYK), true);
    EXPECT_NE(inkCurves.Get(), nullptr);
}

TEST_F(PrinterProfileWiring, Version2TablesHaveNoLightnessCurves)
{
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->SetProfilerOptions(0);
    profile->BuildFromMeasurements(cmyk, lab, nullptr, 3, 3, 3, 3, 3, 3, 0, nullptr);
    for (uint32_t sig : {VhFourCC("B2A0"), VhFourCC("B2A1"), VhFourCC("B2A2")})
    {
        auto* tag = static_cast<VhICCLutTag*>(profile->FindTag(sig)->CastTo("VhICCLutTag"));
        ASSERT_NE(tag, nullptr) << sig;
        VhObjectPtr<VhTrafo> curves(tag->CreateInputTrafo(VhColorTypeLab), true);
        if (curves.Get())
        {
            EXPECT_NEAR(curves->Apply(VhVector(3, 0, 0.5, 0.5, 0.5))[0], 0.5, 0.005) << sig;
        }
    }
}

// The colorimetric PCS-to-device table on a 5-point grid, straight from the builders.
class ColorimetricInversion : public ::testing::Test
{
protected:
    static constexpr int32_t Grid = 5;

    // A forward model and a profile whose header and media points Build would give it.
    void Prepare(const VhMatrix& device, const VhMatrix& measured)
    {
        model = VhObjectPtr<VhTrafo>(VhBuildColorModel(device, measured, 0, nullptr), true);
        ASSERT_NE(model.Get(), nullptr);
        const VhColorType space = model->GetSrcType();
        profile->GetHeader().colorSpace = uint32_t(space);
        profile->GetHeader().pcs = VhFourCC("Lab ");
        profile->SetProfilerOptions(0);
        profile->SetMediaWhitePointTag(model->Apply(VhWhiteColor(space)));
        profile->SetMediaBlackPointTag(model->Apply(VhDefaultColor(space, 0)));
    }

    VhICCLutTag* AddedB2A1(VhTrafo* separation)
    {
        profile->BuildB2ATag(model.Get(), VhFourCC("B2A1"), 22, separation, Grid, nullptr);
        VhICCTag* tag = profile->FindTag(VhFourCC("B2A1"));
        return tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
    }

    static void ExpectSameGrid(VhICCLutTag& a, VhICCLutTag& b)
    {
        ASSERT_EQ(a.GetGridPoints(), b.GetGridPoints());
        VhVector x, y;
        for (int32_t node = 0; node < Grid * Grid * Grid; ++node)
        {
            a.GetGridEntry(x, node);
            b.GetGridEntry(y, node);
            ASSERT_EQ(x.GetSize(), y.GetSize());
            for (int32_t c = 0; c < x.GetSize(); ++c)
                ASSERT_EQ(x[c], y[c]) << node;
        }
    }

    // Largest CIEDE2000 of PCS Lab -> table -> model -> media-relative PCS Lab.
    double WorstRoundTrip(VhICCLutTag& tag, const VhMatrix& labs)
    {
        const VhColorType space = model->GetSrcType();
        VhObjectPtr<VhTrafoList> table(new VhTrafoList(), true);
        table->Append(tag.CreateInputTrafo(0), true);
        table->Append(tag.CreateLutTrafo(VhHyperSquareMultilinear), true);
        table->Append(tag.CreateOutputTrafo(0), true);
        VhObjectPtr<VhTrafoList> toPCS(profile->MakePCSRendering(1, 1), true);
        double worst = 0.0;
        for (int32_t c = 0; c < labs.GetCols(); ++c)
        {
            const VhVector lab = labs.GetColumn(c);
            VhVector back;
            VhVector norm, device;
            VhNormToColor(device, table->Apply(VhColorToNorm(norm, lab)), space);
            VhConvertColor(back, VhColorTypeLab, toPCS->Apply(model->Apply(device)));
            worst = std::max(worst, DE2000(cmsCIELab{lab[0], lab[1], lab[2]},
                                           cmsCIELab{back[0], back[1], back[2]}));
        }
        return worst;
    }

    // The colorimetric table is relative to the media white.
    VhMatrix InPCS(const VhMatrix& device)
    {
        VhObjectPtr<VhTrafoList> toPCS(profile->MakePCSRendering(1, 1), true);
        return VhConvertColorMatrix(VhColorTypeLab, toPCS->ApplyMatrix(model->ApplyMatrix(device)));
    }

    VhObjectPtr<VhICCProfilePrtr> profile{new VhICCProfilePrtr(), true};
    VhObjectPtr<VhTrafo> model;
};

// The neutral grid nodes L* 50 and 75, inside every gamut here (L* 25 lies below the black of
// the separated printer): at nodes the table holds the builder's own answer.
VhMatrix NeutralNodes()
{
    VhMatrix labs(3, 2, VhColorTypeLab);
    for (int32_t c = 0; c < 2; ++c)
    {
        VhVector lab;
        const double l = 0.25 * (c + 2);
        labs.SetColumn(c, VhNormToColor(lab, VhVector(3, 0, l, 0.5, 0.5), VhColorTypeLab));
    }
    return labs;
}

// Device values away from the range ends: their colours lie well inside the gamut.
VhMatrix Inside(VhColorType type, double low, double high)
{
    VhMatrix grid;
    VhMakeGridChart(grid, type, 3);
    for (int32_t c = 0; c < grid.GetCols(); ++c)
        for (int32_t r = 0; r < grid.GetRows(); ++r)
            grid(r, c) = low + (high - low) * grid(r, c) / (type == VhColorTypeRGB ? 255.0 : 100.0);
    return grid;
}

TEST_F(ColorimetricInversion, ThreeChannelDeviceWithoutSeparationGetsTheThreeChannelTable)
{
    const VhMatrix rgb = RGBDevice();
    Prepare(rgb, RGBMeasured(rgb));
    VhICCLutTag* added = AddedB2A1(nullptr);
    ASSERT_NE(added, nullptr);
    VhObjectPtr<VhICCLutTag> direct(
        profile->BuildB2A1ThreeChannel(model.Get(), VhFourCC("B2A1"), 22, Grid, nullptr), true);
    ASSERT_NE(direct.Get(), nullptr);
    ExpectSameGrid(*added, *direct);
    const double nodes = WorstRoundTrip(*added, NeutralNodes());
    const double between = WorstRoundTrip(*added, InPCS(Inside(VhColorTypeRGB, 64.0, 192.0)));
    std::printf("RGB B2A1 round trip worst CIEDE2000 %.3f at nodes, %.3f between\n", nodes,
                between);
    EXPECT_LT(nodes, 0.5);
    // Five nodes per axis: between them the Lab interpolation dominates.
    EXPECT_LT(between, 5.0);
}

TEST_F(ColorimetricInversion, WithoutSeparationTheSeparationTableIsTheThreeChannelOne)
{
    const VhMatrix rgb = RGBDevice();
    Prepare(rgb, RGBMeasured(rgb));
    VhObjectPtr<VhICCLutTag> three(
        profile->BuildB2A1ThreeChannel(model.Get(), VhFourCC("B2A1"), 22, Grid, nullptr), true);
    VhObjectPtr<VhICCLutTag> separated(
        profile->BuildB2A1WithSeparation(model.Get(), VhFourCC("B2A1"), 22, nullptr, Grid, nullptr),
        true);
    ASSERT_NE(three.Get(), nullptr);
    ASSERT_NE(separated.Get(), nullptr);
    ExpectSameGrid(*three, *separated);
    EXPECT_EQ(profile->BuildB2A1ThreeChannel(nullptr, VhFourCC("B2A1"), 22, Grid, nullptr),
              nullptr);
    EXPECT_EQ(
        profile->BuildB2A1WithSeparation(model.Get(), VhFourCC("B2A1"), 22, nullptr, 1, nullptr),
        nullptr);
}

TEST_F(ColorimetricInversion, CMYKWithSeparationGetsTheSeparationTable)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    Prepare(cmyk, lab);
    VhObjectPtr<VhTrafo> separation = Gcr300();
    VhICCLutTag* added = AddedB2A1(separation.Get());
    ASSERT_NE(added, nullptr);
    VhObjectPtr<VhICCLutTag> direct(profile->BuildB2A1WithSeparation(model.Get(), VhFourCC("B2A1"),
                                                                     22, separation.Get(), Grid,
                                                                     nullptr),
                                    true);
    ASSERT_NE(direct.Get(), nullptr);
    ExpectSameGrid(*added, *direct);
    const VhMatrix inside = VhConvertColorMatrix(
        VhColorTypeCMYK, separation->ApplyMatrix(Inside(VhColorTypeCMY, 20.0, 70.0)));
    const double nodes = WorstRoundTrip(*added, NeutralNodes());
    const double between = WorstRoundTrip(*added, InPCS(inside));
    std::printf("CMYK B2A1 round trip worst CIEDE2000 %.3f at nodes, %.3f between\n", nodes,
                between);
    EXPECT_LT(nodes, 0.5);
    EXPECT_LT(between, 9.0);
}

TEST(PrinterProfileSetters, NegativeOutOfGamutMethodsKeepTheirTable)
{
    VhICCProfilePrtr profile;
    profile.SetOutOfGamutMethods(-1, 5, -1);
    EXPECT_EQ(profile.GetOutOfGamutMethod(VhFourCC("B2A0")), 21);
    EXPECT_EQ(profile.GetOutOfGamutMethod(VhFourCC("B2A1")), 5);
    EXPECT_EQ(profile.GetOutOfGamutMethod(VhFourCC("B2A2")), 23);
    EXPECT_EQ(VhIntentOfTableTag(VhFourCC("A2B2")), 2);
    EXPECT_EQ(VhIntentOfTableTag(VhFourCC("gamt")), 1);
}
} // namespace

namespace
{
// A builder whose media points are given, for the renderings between the PCS and the media.
VhObjectPtr<VhICCProfilePrtr> PrtrWithMedia(const VhVector& white, const VhVector& black)
{
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->SetMediaWhitePointTag(white);
    profile->SetMediaBlackPointTag(black);
    return profile;
}

VhVector PrtrRendered(VhICCProfilePrtr& profile, int32_t intent, int32_t direction,
                      const VhVector& xyz)
{
    VhObjectPtr<VhTrafoList> rendering(profile.MakePCSRendering(intent, direction), true);
    return VhConvertColor(VhColorTypeXYZ, rendering->Apply(xyz));
}

// A rendering of the factory with the media points of the profile in that direction.
VhVector PrtrFactoryRendering(VhICCProfilePrtr& profile, int32_t id, int32_t direction,
                              const VhVector& xyz)
{
    VhVector black, white;
    profile.GetMediaBlackPoint(black, false);
    profile.GetMediaWhitePoint(white, true);
    const VhVector zero(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
    VhObjectPtr<VhXYZTrafoBase> rendering(VhCreateRenderingIntentTrafo(uint32_t(id), 1), true);
    if (direction == 0)
        rendering->SetPoints(zero, VhD50XYZ(), black, white);
    else
        rendering->SetPoints(black, white, zero, VhD50XYZ());
    return VhConvertColor(VhColorTypeLcs, rendering->Apply(xyz));
}

double PrtrChroma(const VhVector& lcs)
{
    return std::hypot(lcs[1], lcs[2]);
}

// L* of an XYZ colour against a white, by LittleCMS.
double PrtrLightnessAgainst(const VhVector& xyz, const VhVector& white)
{
    const cmsCIEXYZ w{white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    const cmsCIEXYZ c{xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&w, &lab, &c);
    return lab.L;
}
} // namespace

// The chroma factor of the perceptual tables scales chroma in 'Lcs ' by k = 1 + (f - 1)(1 -
// e^(-2 g)) with g = min(chroma / 100, 1): f on the way from the media to the PCS, 1 / f back.
// With the media white at D50 and a black of 0 the relative rendering itself changes nothing.
TEST(PrinterProfileRenderings, ChromaFactorScalesTowardsThePCSAndBackInverted)
{
    struct Row
    {
        const char* name;
        double factor;
        int32_t direction;
        double lab[3];
    };
    const Row rows[] = {
        {"0.8 towards the PCS", 0.8, 1, {50, 30, -20}},
        {"0.8 towards the media", 0.8, 0, {50, 30, -20}},
        {"1.25 towards the PCS, a strong red", 1.25, 1, {45, 60, 35}},
        {"0.8 towards the media, a pale blue", 0.8, 0, {80, -5, -12}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfilePrtr> profile =
            PrtrWithMedia(VhD50XYZ(), VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0));
        profile->SetPerceptualRendering(1, row.factor, 0, 0.0);
        const VhVector lab(3, VhColorTypeLab, row.lab[0], row.lab[1], row.lab[2]);
        const VhVector xyz = VhConvertColor(VhColorTypeXYZ, lab);
        const VhVector in = VhConvertColor(VhColorTypeLcs, xyz);
        const VhVector out =
            VhConvertColor(VhColorTypeLcs, PrtrRendered(*profile, 0, row.direction, xyz));
        const double f = row.direction == 1 ? row.factor : 1.0 / row.factor;
        const double g = std::min(PrtrChroma(in) / 100.0, 1.0);
        const double k = 1.0 + (f - 1.0) * (1.0 - std::exp(-2.0 * g));
        // The white tag holds D50 to 16 fraction bits: the relative rendering is the identity
        // to about 1e-5.
        EXPECT_NEAR(PrtrChroma(out), k * PrtrChroma(in), 1e-3);
        EXPECT_NEAR(out[0], in[0], 1e-3);
        EXPECT_NEAR(std::atan2(out[2], out[1]), std::atan2(in[2], in[1]), 1e-4);
        // The colorimetric intents know no chroma factor.
        const VhVector relative = PrtrRendered(*profile, 1, row.direction, xyz);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(relative[c], xyz[c], 1e-3) << c;
    }
}

// Two renderings of a table merge in 'Lcs ' as (1 - e) R(d) + e R(c) for the first method d, the
// second c and the merge factor e, whichever of them is the reference-gamut method 13.
TEST(PrinterProfileRenderings, TwoMethodsMergeWithTheSecondWeighedByTheMergeFactor)
{
    struct Row
    {
        const char* name;
        int32_t first, second;
        double merge;
        int32_t direction;
    };
    const Row rows[] = {
        {"relative and absolute, a quarter", 1, 3, 0.25, 1},
        {"relative and absolute, towards the media", 1, 3, 0.25, 0},
        {"merge factor 0 takes the first", 1, 3, 0.0, 1},
        {"merge factor 1 takes the second", 1, 3, 1.0, 1},
        {"gamut compression second, a quarter", 1, 13, 0.25, 1},
        {"gamut compression second, towards the media", 1, 13, 0.25, 0},
        {"gamut compression first, a quarter", 13, 1, 0.25, 1},
        {"gamut compression second, merge factor 1", 3, 13, 1.0, 1},
        {"absolute and gamut compression, 0.7", 3, 13, 0.7, 1},
    };
    // Paper with a black of L* 18: relative, absolute and compressing renderings all differ.
    const VhVector white(3, VhColorTypeXYZ, 88.0, 91.0, 72.0);
    const VhVector black(3, VhColorTypeXYZ, 2.4, 2.5, 2.2);
    const VhVector xyz(3, VhColorTypeXYZ, 12.0, 10.0, 6.0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The row's settings on one intent's tables, other settings on the other's.
        for (const int32_t intent : {0, 2})
        {
            SCOPED_TRACE(intent);
            VhObjectPtr<VhICCProfilePrtr> profile = PrtrWithMedia(white, black);
            profile->SetPerceptualRendering(row.first, 1.0, row.second, row.merge);
            profile->SetSaturationRendering(row.first, 1.0, row.second, row.merge);
            if (intent == 0)
                profile->SetSaturationRendering(3, 1.0, 1, 0.6);
            else
                profile->SetPerceptualRendering(3, 1.0, 1, 0.6);
            const VhVector p = PrtrFactoryRendering(*profile, row.first, row.direction, xyz);
            const VhVector q = PrtrFactoryRendering(*profile, row.second, row.direction, xyz);
            const VhVector out =
                VhConvertColor(VhColorTypeLcs, PrtrRendered(*profile, intent, row.direction, xyz));
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(out[c], (1.0 - row.merge) * p[c] + row.merge * q[c], 1e-6) << c;
        }
    }
    // The renderings of one row do differ.
    VhObjectPtr<VhICCProfilePrtr> profile = PrtrWithMedia(white, black);
    for (const auto& [a, b] : {std::pair{1, 3}, std::pair{1, 13}, std::pair{3, 13}})
        EXPECT_GT(PrtrFactoryRendering(*profile, a, 1, xyz)
                      .Distance(PrtrFactoryRendering(*profile, b, 1, xyz)),
                  0.5)
            << a << " " << b;
}

// The relative rendering maps the media white onto D50 by XYZ scaling, the absolute one leaves
// XYZ alone; what the media-relative tables hold follows from the media points alone.
TEST(PrinterProfileRenderings, ColorimetricIntentsScaleByTheWhiteOrNotAtAll)
{
    const VhVector white(3, VhColorTypeXYZ, 88.0, 91.0, 72.0);
    const VhVector black(3, VhColorTypeXYZ, 2.4, 2.5, 2.2);
    VhObjectPtr<VhICCProfilePrtr> profile = PrtrWithMedia(white, black);
    VhVector w;
    profile->GetMediaWhitePoint(w, true);
    const VhVector xyz(3, VhColorTypeXYZ, 30.0, 25.0, 40.0);
    for (int32_t direction : {0, 1})
    {
        SCOPED_TRACE(direction);
        const VhVector relative = PrtrRendered(*profile, 1, direction, xyz);
        const VhVector absolute = PrtrRendered(*profile, 3, direction, xyz);
        for (int32_t c = 0; c < 3; ++c)
        {
            const double scale = direction == 1 ? VhD50XYZ()[c] / w[c] : w[c] / VhD50XYZ()[c];
            EXPECT_NEAR(relative[c], xyz[c] * scale, 1e-6) << c;
            EXPECT_NEAR(absolute[c], xyz[c], 1e-6) << c;
        }
    }
}

// In a version 4 profile the perceptual and saturation tables put the zero black of their
// rendering at the version 4 perceptual black, L* 800/255; the colorimetric table keeps the
// media black, L* of the black point against the white. LittleCMS reads the written tables as
// they stand (its transforms would add a black-point compensation to version 4 perceptual ones).
TEST_F(PrinterProfileWiring, Version4BlackStepOnlyInThePerceptualAndSaturationTables)
{
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(cmyk, lab, 0, nullptr), true);
    ASSERT_NE(model.Get(), nullptr);
    struct Row
    {
        const char* name;
        bool version4;
        cmsTagSignature table;
        // L* at the darkest colour of the tables, -1 for the media black.
        double lightness;
    };
    const Row rows[] = {
        {"version 4 perceptual", true, cmsSigAToB0Tag, 800.0 / 255.0},
        {"version 4 saturation", true, cmsSigAToB2Tag, 800.0 / 255.0},
        {"version 4 colorimetric", true, cmsSigAToB1Tag, -1},
        {"version 2 perceptual", false, cmsSigAToB0Tag, 0.0},
        {"version 2 saturation", false, cmsSigAToB2Tag, 0.0},
        {"version 2 colorimetric", false, cmsSigAToB1Tag, -1},
    };
    const fs::path folder = VhTestHome() / "prtr-black";
    fs::create_directories(folder);
    std::map<std::pair<uint32_t, double>, double> version2Greys;
    for (const bool version4 : {false, true})
    {
        VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
        if (version4) profile->SetVersion(VhICCWriteVersion4);
        profile->SetProfilerOptions(0);
        profile->Build(model.Get(), nullptr, 9, 9, 9, 9, 9, 9, 0, cmyk, nullptr);
        // The PCS-to-device tables of the same two intents look the device up at zero-based
        // lightness: their input curves map L* from [800/255, 100] onto [0, 100], and their
        // chains undo that before the device is searched. Read back through the device-to-PCS
        // table of the intent, greys come home.
        for (const uint32_t signature : {VhFourCC("B2A0"), VhFourCC("B2A1"), VhFourCC("B2A2")})
        {
            SCOPED_TRACE(signature);
            const bool scaled = version4 && signature != VhFourCC("B2A1");
            auto* tag =
                static_cast<VhICCLutTag*>(profile->FindTag(signature)->CastTo("VhICCLutTag"));
            ASSERT_NE(tag, nullptr);
            // 258 entries put the 16-bit L* 100 of the table's encoding on an entry.
            EXPECT_EQ(tag->GetInputEntries(), 258);
            EXPECT_EQ(tag->GetOutputEntries(), 256);
            const int32_t intent = VhIntentOfTableTag(signature);
            VhObjectPtr<VhTrafo> toDevice(profile->CreatePCSToDeviceTrafo(intent), true);
            VhObjectPtr<VhTrafo> toPCS(
                profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
            for (const double l : {40.0, 55.0})
            {
                const VhVector grey(3, VhColorTypeLab, l, 0.0, 0.0);
                const VhVector back =
                    VhConvertColor(VhColorTypeLab, toPCS->Apply(toDevice->Apply(grey)));
                EXPECT_NEAR(back[0], l, 0.5) << l;
                // The version 4 table finds the grey as the version 2 one does, up to the
                // sampling of the other lightness scale.
                double& plain = version2Greys[{signature, l}];
                if (version4)
                    EXPECT_NEAR(back[0], plain, 0.15) << l;
                else
                    plain = back[0];
            }
            VhObjectPtr<VhTrafo> curves(tag->CreateInputTrafo(VhColorTypeLab), true);
            const double atHalf =
                curves.Get() ? curves->Apply(VhVector(3, 0, 0.5, 0.5, 0.5))[0] : 0.5;
            EXPECT_NEAR(atHalf, scaled ? (50.0 - 800.0 / 255.0) / (100.0 - 800.0 / 255.0) : 0.5,
                        0.005);
        }
        VhVector black, white;
        profile->GetMediaBlackPoint(black, false);
        profile->GetMediaWhitePoint(white, true);
        const double mediaBlack = PrtrLightnessAgainst(black, white);
        const fs::path file = folder / (version4 ? "v4.icc" : "v2.icc");
        profile->WriteFile(VhFileSpec(VhString(file.c_str())),
                           version4 ? VhICCWriteVersion4 : VhICCWriteVersion2, true);
        cmsHPROFILE written = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(written, nullptr);
        for (const Row& row : rows)
        {
            if (row.version4 != version4) continue;
            SCOPED_TRACE(row.name);
            const auto* table = static_cast<const cmsPipeline*>(cmsReadTag(written, row.table));
            ASSERT_NE(table, nullptr);
            // Without a separation the darkest colour is full cyan, magenta and yellow. The
            // 16-bit tables hold L* 100 at 0xFF00.
            const float darkest[4] = {1, 1, 1, 0};
            float out[3];
            cmsPipelineEvalFloat(darkest, out, table);
            const double lightness = out[0] * 65535.0 / 65280.0 * 100.0;
            EXPECT_NEAR(lightness, row.lightness < 0 ? mediaBlack : row.lightness, 0.1);
        }
        cmsCloseProfile(written);
    }
}

// Gamut compression towards a reference gamut: on the way from the PCS to the media the colours
// of the reference gamut are brought into the profile's own gamut, on the way to the PCS the
// own colours into the reference's. A reference of half the own chroma thus raises chroma
// towards the media and lowers it towards the PCS: with the hue-wise factor F, which is at most
// 1.25 when it raises and at least 0.8 when it lowers, chroma changes by k = 1 + (F - 1)(1 -
// e^(-2 g)), g at most 1.
TEST_F(PrinterProfileWiring, GamutCompressionBringsTheSourceGamutIntoTheDestinationGamut)
{
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(cmyk, lab, 0, nullptr), true);
    ASSERT_NE(model.Get(), nullptr);
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->GetHeader().colorSpace = uint32_t(VhColorTypeCMYK);
    profile->GetHeader().pcs = VhFourCC("Lab ");
    profile->SetMediaWhitePointTag(model->Apply(VhWhiteColor(VhColorTypeCMYK)));
    VhVector black;
    profile->SetMediaBlackPointTag(
        profile->ComputeSeparationBlackPoint(black, model.Get(), nullptr));
    profile->BuildA2BTag(model.Get(), VhFourCC("A2B1"), 5, cmyk, nullptr);
    VhObjectPtr<VhTrafoList> reference(new VhTrafoList(), true);
    reference->Append(profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    VhObjectPtr<VhScaleChroma> half(new VhScaleChroma(), true);
    half->SetColorType(VhColorTypeLcs);
    half->SetMode(0, 1);
    half->SetChromaFactor(0.5);
    reference->Append(half.Get(), false);
    profile->SetRefGamutTrafo(reference.Get(), false);

    struct Row
    {
        const char* name;
        int32_t direction;
        // A hue of 'Lcs ' where the factors are tabled.
        double hue;
        double low, high;
    };
    const double reach = 1.0 - std::exp(-2.0);
    const double capped = 1.0 + 0.25 * reach;
    const Row rows[] = {
        {"towards the media at 0 degrees", 0, 0.0, 1.01, capped + 1e-3},
        {"towards the media at 90 degrees", 0, 90.0, 1.01, capped + 1e-3},
        {"towards the PCS at 0 degrees", 1, 0.0, 1.0 - 0.2 * reach - 1e-3, 0.999},
        {"towards the PCS at 90 degrees", 1, 90.0, 1.0 - 0.2 * reach - 1e-3, 0.999},
    };
    // The hue-wise chromas and factors of the two hulls, the own gamut first towards the media
    // and the reference first towards the PCS; the scaling reads both at hue / 360 over their 17
    // entries and changes chroma s by k = 1 + (F - 1)(1 - e^(-2 g)), g = min(s / limit, 1).
    VhObjectPtr<VhTrafo> ownTables(profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                   true);
    VhGamut ownGamut, refGamut;
    ownGamut.Calculate(ownTables.Get(), 0);
    refGamut.Calculate(reference.Get(), 0);
    VhVector limits[2], factors[2];
    ownGamut.ComputeChromaScaling(refGamut, VhColorTypeLcs, limits[0], factors[0]);
    refGamut.ComputeChromaScaling(ownGamut, VhColorTypeLcs, limits[1], factors[1]);
    const auto atHue = [](const VhVector& table, double degrees)
    {
        const double x = degrees / 360.0 * 16.0;
        const int32_t i = std::min(int32_t(x), 15);
        return table[i] + (x - i) * (table[i + 1] - table[i]);
    };
    const auto expectedFactor = [&](int32_t direction, const VhVector& lcs)
    {
        double hue = std::atan2(lcs[2], lcs[1]) * 180.0 / 3.141592653589793;
        if (hue < 0.0) hue += 360.0;
        const double g = std::min(PrtrChroma(lcs) / atHue(limits[direction], hue), 1.0);
        return 1.0 + (atHue(factors[direction], hue) - 1.0) * (1.0 - std::exp(-2.0 * g));
    };

    // Gamut compression alone, and as the second method merged half and half with the relative
    // rendering: it is then the first of the merge, and the gamut scaling follows the merge.
    struct Setting
    {
        const char* name;
        int32_t first, second;
        double merge;
    };
    for (const Setting& setting : {Setting{"alone", 13, 0, 0.0}, Setting{"merged", 1, 13, 0.5}})
    {
        profile->SetPerceptualRendering(setting.first, 1.0, setting.second, setting.merge);
        for (const Row& row : rows)
        {
            SCOPED_TRACE(testing::Message() << setting.name << ", " << row.name);
            const double h = row.hue * VhDegreesToRadians;
            // A strong colour outside both gamuts, and a pale one inside, where the chroma limit
            // counts.
            for (const double chroma : {70.0, 12.0})
            {
                SCOPED_TRACE(chroma);
                const VhVector xyz = VhConvertColor(
                    VhColorTypeXYZ,
                    VhVector(3, VhColorTypeLcs, 55.0, chroma * std::cos(h), chroma * std::sin(h)));
                const VhVector p =
                    PrtrFactoryRendering(*profile, setting.first, row.direction, xyz);
                const VhVector q =
                    PrtrFactoryRendering(*profile, setting.second, row.direction, xyz);
                VhVector merged(3, VhColorTypeLcs);
                for (int32_t c = 0; c < 3; ++c)
                    merged[c] = (1.0 - setting.merge) * p[c] + setting.merge * q[c];
                const VhVector out =
                    VhConvertColor(VhColorTypeLcs, PrtrRendered(*profile, 0, row.direction, xyz));
                const double k = PrtrChroma(out) / PrtrChroma(merged);
                if (chroma > 50.0)
                {
                    EXPECT_GT(k, row.low);
                    EXPECT_LT(k, row.high);
                }
                EXPECT_NEAR(k, expectedFactor(row.direction, merged), 1e-4);
                EXPECT_NEAR(out[0], merged[0], 1e-3);
                EXPECT_NEAR(std::atan2(out[2], out[1]), std::atan2(merged[2], merged[1]), 1e-4);
            }
        }
    }
}

// A device-to-PCS table needs a model and a grid of 2 or more; it has input and output tables of
// 256 entries, and input curves only for ink devices.
TEST_F(PrinterProfileWiring, DeviceToPCSTablesOfTheirGridAndDevice)
{
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(cmyk, lab, 0, nullptr), true);
    const VhMatrix rgb = RGBDevice();
    VhObjectPtr<VhTrafo> rgbModel(VhBuildColorModel(rgb, RGBMeasured(rgb), 0, nullptr), true);
    ASSERT_NE(model.Get(), nullptr);
    ASSERT_NE(rgbModel.Get(), nullptr);
    struct Row
    {
        const char* name;
        VhTrafo* model;
        int32_t grid;
        bool built;
        bool curves;
    };
    const Row rows[] = {
        {"no model", nullptr, 9, false, false},  {"grid 1", model.Get(), 1, false, false},
        {"grid 2", model.Get(), 2, true, true},  {"CMYK", model.Get(), 5, true, true},
        {"RGB", rgbModel.Get(), 5, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
        const VhColorType space = row.model ? row.model->GetSrcType() : VhColorTypeCMYK;
        profile->GetHeader().colorSpace = uint32_t(space);
        profile->GetHeader().pcs = VhFourCC("Lab ");
        profile->SetMediaWhitePointTag(VhD50XYZ());
        profile->SetMediaBlackPointTag(VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0));
        profile->BuildA2BTag(row.model, VhFourCC("A2B1"), row.grid, VhMatrix(), nullptr);
        VhICCTag* found = profile->FindTag(VhFourCC("A2B1"));
        ASSERT_EQ(found != nullptr, row.built);
        if (!found) continue;
        auto* tag = static_cast<VhICCLutTag*>(found->CastTo("VhICCLutTag"));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetInputEntries(), 256);
        EXPECT_EQ(tag->GetOutputEntries(), 256);
        VhObjectPtr<VhTrafo> input(tag->CreateInputTrafo(space), true);
        // Ink devices get curves that spread the device's colour steps; identity curves are
        // none.
        bool identity = true;
        if (input.Get())
            for (const double v : {0.25, 0.5, 0.75})
            {
                const VhVector in(VhColorTypeChannels(space), 0);
                VhVector x = in;
                for (int32_t c = 0; c < x.GetSize(); ++c)
                    x[c] = v;
                const VhVector out = input->Apply(x);
                for (int32_t c = 0; c < out.GetSize(); ++c)
                    identity = identity && std::fabs(out[c] - v) < 1e-3;
            }
        EXPECT_EQ(!identity, row.curves);
    }
}
