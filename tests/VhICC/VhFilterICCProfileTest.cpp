#include "VhFilterICCProfile.h"

#include "VhColorCompressionTrafo.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCLutTrafo.h"
#include "VhICCProfile.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafoTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// colprof's FOGRA29 profile: mft2 tables with curves on both sides.
const fs::path Fogra29 = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

VhObjectPtr<VhICCProfile> ReadProfile()
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(VhFileSpec(VhString(Fogra29.c_str())), VhICCReadAll);
    return profile;
}

fs::path Write(VhICCProfile& profile, const std::string& name)
{
    const fs::path file = VhTestFolder() / name;
    profile.WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
    return file;
}

// Device values of Lab colours on a regular grid through a profile's table of one intent.
std::vector<std::vector<double>> ToDevice(const fs::path& file, int intent, int steps)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM link = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, intent, 0);
    std::vector<std::vector<double>> out;
    for (int l = 0; l < steps; ++l)
        for (int a = 0; a < steps; ++a)
            for (int b = 0; b < steps; ++b)
            {
                cmsCIELab in{l * 100.0 / (steps - 1), -128.0 + a * 255.0 / (steps - 1),
                             -128.0 + b * 255.0 / (steps - 1)};
                std::vector<double> device(4);
                cmsDoTransform(link, &in, device.data(), 1);
                out.push_back(device);
            }
    cmsDeleteTransform(link);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    return out;
}

cmsCIELab ToLab(const fs::path& file, const double cmyk[4])
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM link = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                            INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCIELab out;
    cmsDoTransform(link, cmyk, &out, 1);
    cmsDeleteTransform(link);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    return out;
}

VhICCLutTag* LutTag(VhICCProfile& profile, const char (&sig)[5])
{
    VhICCTag* tag = profile.FindTag(VhFourCC(sig), true);
    return tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
}
} // namespace

// The largest ink total over the grid nodes of a table, each node through the table's output
// curves, as LittleCMS reads them.
double LargestNodeTotal(const fs::path& file, cmsTagSignature signature)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, signature));
    cmsStage* clut = nullptr;
    for (cmsStage* stage = cmsPipelineGetPtrToFirstStage(pipeline); stage;
         stage = cmsStageNext(stage))
        if (cmsStageType(stage) == cmsSigCLutElemType) clut = stage;
    struct Cargo
    {
        cmsPipeline* curves;
        double worst;
    } cargo{cmsPipelineAlloc(nullptr, 4, 4), 0.0};
    cmsPipelineInsertStage(cargo.curves, cmsAT_END,
                           cmsStageDup(cmsPipelineGetPtrToLastStage(pipeline)));
    // The 16-bit sampler, since the table is stored in 16 bits.
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number[], cmsUInt16Number out[], void* data) -> cmsInt32Number {
            auto* c = static_cast<Cargo*>(data);
            cmsFloat32Number node[4], device[4];
            for (int i = 0; i < 4; ++i)
                node[i] = cmsFloat32Number(out[i] / 65535.0);
            cmsPipelineEvalFloat(node, device, c->curves);
            c->worst = std::max(c->worst, 100.0 * (device[0] + device[1] + device[2] + device[3]));
            return 1;
        },
        &cargo, SAMPLER_INSPECT);
    cmsPipelineFree(cargo.curves);
    cmsCloseProfile(profile);
    return cargo.worst;
}

TEST(VhFilterICCProfile, InkLimitKeepsEveryNodeBelowTheTotal)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile();
    for (uint32_t sig : {VhFourCC("B2A0"), VhFourCC("B2A1"), VhFourCC("B2A2")})
        VhApplyInkLimitToTable(profile.Get(), sig, 280.0);
    const fs::path file = Write(*profile, "limited.icc");
    for (cmsTagSignature sig : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag})
    {
        const double worst = LargestNodeTotal(file, sig);
        EXPECT_LE(worst, 280.5) << std::hex << sig;
        EXPECT_GT(worst, 250.0) << std::hex << sig;
    }
}

TEST(VhFilterICCProfile, ChannelOrderSwapsDeviceOutputsAndInputs)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile();
    const fs::path before = Write(*profile, "before.icc");
    VhObjectPtr<VhChannelOrderTrafo> swap(new VhChannelOrderTrafo(), true);
    swap->SetMapping("1 0 2 3");
    VhApplyChannelOrder(profile.Get(), swap.Get());
    const fs::path after = Write(*profile, "after.icc");

    const auto old = ToDevice(before, INTENT_RELATIVE_COLORIMETRIC, 9);
    const auto swapped = ToDevice(after, INTENT_RELATIVE_COLORIMETRIC, 9);
    ASSERT_EQ(old.size(), swapped.size());
    for (size_t i = 0; i < old.size(); ++i)
    {
        // Between nodes the channels interpolate under each other's output curves.
        EXPECT_NEAR(swapped[i][0], old[i][1], 1.0) << i;
        EXPECT_NEAR(swapped[i][1], old[i][0], 1.0) << i;
        EXPECT_NEAR(swapped[i][3], old[i][3], 1.0) << i;
    }
    // A2B: the new table at (c, m, y, k) is the old one at (m, c, y, k).
    for (const auto& device : std::vector<std::vector<double>>{
             {10, 60, 30, 0}, {80, 20, 0, 10}, {0, 100, 50, 40}, {45, 45, 90, 5}})
    {
        const double in[4] = {device[0], device[1], device[2], device[3]};
        const double exchanged[4] = {device[1], device[0], device[2], device[3]};
        const cmsCIELab got = ToLab(after, in);
        const cmsCIELab want = ToLab(before, exchanged);
        EXPECT_LT(cmsDeltaE(&got, &want), 1.0) << device[0] << " " << device[1];
    }
}

// Whatever the permutation, what the reordered B2A table delivers the reordered A2B table reads as
// the colour the old tables gave: a three- or four-cycle is not its own inverse.
TEST(VhFilterICCProfile, ChannelOrderKeepsTheRoundTripOfEveryPermutation)
{
    const char* mappings[] = {"1 0 2 3", "1 2 0 3", "3 0 1 2"};
    VhObjectPtr<VhICCProfile> original = ReadProfile();
    const fs::path before = Write(*original, "before.icc");
    const auto oldDevices = ToDevice(before, INTENT_RELATIVE_COLORIMETRIC, 5);
    for (const char* mapping : mappings)
    {
        SCOPED_TRACE(mapping);
        VhObjectPtr<VhICCProfile> profile = ReadProfile();
        VhObjectPtr<VhChannelOrderTrafo> order(new VhChannelOrderTrafo(), true);
        order->SetMapping(mapping);
        VhApplyChannelOrder(profile.Get(), order.Get());
        const fs::path after = Write(*profile, "after.icc");
        const auto newDevices = ToDevice(after, INTENT_RELATIVE_COLORIMETRIC, 5);
        ASSERT_EQ(oldDevices.size(), newDevices.size());
        double worst = 0.0, sum = 0.0;
        for (size_t i = 0; i < oldDevices.size(); ++i)
        {
            const cmsCIELab want = ToLab(before, oldDevices[i].data());
            const cmsCIELab got = ToLab(after, newDevices[i].data());
            worst = std::max(worst, cmsDeltaE(&got, &want));
            sum += cmsDeltaE(&got, &want);
        }
        std::printf("%s mean %.3f worst %.3f\n", mapping, sum / oldDevices.size(), worst);
        // Between nodes channels interpolate under each other's curves: about 0.17 on average and
        // 2 at worst; the B2A tables reordered the A2B way miss by about 60 on average.
        EXPECT_LT(sum / double(oldDevices.size()), 0.5);
        EXPECT_LT(worst, 3.0);
    }
}

// Input-side filtering composes as old(f(x)).
TEST(VhFilterICCProfile, InputSideFilterRunsBeforeTheOldCurve)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile();
    VhICCLutTag* tag = LutTag(*profile, "A2B1");
    ASSERT_NE(tag, nullptr);
    VhObjectPtr<VhICCLutLinTrafo> oldCurves(tag->CreateInputTrafo(VhColorTypeCMYK), true);
    ASSERT_NE(oldCurves.Get(), nullptr);
    // f: v -> 0.5 v + 25 on every ink.
    VhObjectPtr<VhColorCompressionTrafo> f(
        new VhColorCompressionTrafo(VhColorTypeCMYK, VhColorTypeCMYK), true);
    f->SetCompression(0.25, VhColorCompressionTrafo::ModeScale);
    VhFilterICCProfile filter;
    filter.SetProfile(profile.Get(), false);
    filter.SetTrafo(f.Get(), false);
    filter.FilterCurves(VhFourCC("A2B1"), true);
    VhObjectPtr<VhICCLutLinTrafo> newCurves(tag->CreateInputTrafo(VhColorTypeCMYK), true);
    ASSERT_NE(newCurves.Get(), nullptr);
    for (double x : {0.0, 0.2, 0.5, 0.8, 1.0})
    {
        const VhVector got = newCurves->Apply(VhVector(4, 0, x, x, x, x));
        const double fx = 0.5 * x + 0.25;
        const VhVector want = oldCurves->Apply(VhVector(4, 0, fx, fx, fx, fx));
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], want[c], 0.003) << x << " channel " << c;
    }
}

TEST(VhFilterICCProfile, FilterWithoutTransformChangesNothing)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile();
    const std::string before = VhReadTestFile(Write(*profile, "plain.icc"));
    VhFilterICCProfile filter;
    filter.SetProfile(profile.Get(), false);
    filter.FilterGrid(VhFourCC("B2A1"), true, nullptr);
    VhApplyBPCLCorrection(profile.Get(), 1);
    EXPECT_EQ(VhReadTestFile(Write(*profile, "unchanged.icc")), before);
}

// A table whose nodes lie on one plane: the neighbours of every inner node average to it exactly.
VhVector OnPlane(const VhVector& in)
{
    return VhVector(4, 0, 0.2 + 0.5 * in[0], 0.1 + 0.3 * in[1], 0.6 - 0.4 * in[2],
                    0.25 * (in[0] + in[1]));
}

// The grid of a LUT tag of either version; its nodes are the tag's own.
VhObjectPtr<VhLutTrafo> TagGrid(VhICCProfile& profile, const char (&sig)[5])
{
    VhICCTag* tag = profile.FindTag(VhFourCC(sig), true);
    if (auto* v2 = tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr)
        return VhObjectPtr<VhLutTrafo>(v2->CreateLutTrafo(VhHyperSquareMultilinear), true);
    if (auto* v4 = tag ? static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag")) : nullptr)
        return VhObjectPtr<VhLutTrafo>(v4->CreateLutTrafo(VhHyperSquareMultilinear), true);
    return VhObjectPtr<VhLutTrafo>();
}

int32_t MakePlanar(VhLutTrafo& grid)
{
    const int32_t points = grid.GetGridSizes().GetAt(0);
    for (int32_t q = 0; q < grid.GetNodeCount(); ++q)
        grid.SetNodeValue(q, OnPlane(VhGridIndexToVector(q, 3, points)));
    return points;
}

// Largest difference from the plane of the nodes more than one step from a given node.
double WorstOffPlaneAwayFrom(VhLutTrafo& grid, const VhVector& at)
{
    const int32_t points = grid.GetGridSizes().GetAt(0);
    double worst = 0.0;
    for (int32_t q = 0; q < grid.GetNodeCount(); ++q)
    {
        const VhVector in = VhGridIndexToVector(q, 3, points);
        bool near = true;
        for (int32_t c = 0; c < 3; ++c)
            near = near && std::abs(in[c] - at[c]) * (points - 1) < 1.5;
        if (near) continue;
        const VhVector node = grid.GetNodeValue(q);
        const VhVector want = OnPlane(in);
        for (int32_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(node[c] - want[c]));
    }
    return worst;
}

// One grid node of a table as LittleCMS reads it from the file, on 0..1.
std::vector<double> LittleCMSNode(const fs::path& file, cmsTagSignature signature, int32_t node)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, signature));
    cmsStage* clut = nullptr;
    for (cmsStage* stage = cmsPipelineGetPtrToFirstStage(pipeline); stage;
         stage = cmsStageNext(stage))
        if (cmsStageType(stage) == cmsSigCLutElemType) clut = stage;
    struct Cargo
    {
        int32_t wanted, at;
        std::vector<double> values;
    } cargo{node, 0, {}};
    if (clut)
        cmsStageSampleCLut16bit(
            clut,
            [](const cmsUInt16Number[], cmsUInt16Number out[], void* data) -> cmsInt32Number {
                auto* c = static_cast<Cargo*>(data);
                if (c->at++ == c->wanted)
                    for (int i = 0; i < 4; ++i)
                        c->values.push_back(out[i] / 65535.0);
                return 1;
            },
            &cargo, SAMPLER_INSPECT);
    cmsCloseProfile(profile);
    return cargo.values;
}

struct SmoothingRow
{
    const char* name;
    fs::path profile;
};

// colprof's 'mft2' tables and LittleCMS's version-4 'mBA ' copy of them.
const SmoothingRow kSmoothingRows[] = {
    {"version 2", Fogra29},
    {"version 4", fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v4.icc"},
};

VhObjectPtr<VhICCProfile> ReadProfileAt(const fs::path& file)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
    return profile;
}

TEST(VhSmoothProfileTable, PlanarTableStaysAsItIs)
{
    for (const SmoothingRow& row : kSmoothingRows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile = ReadProfileAt(row.profile);
        VhObjectPtr<VhLutTrafo> grid = TagGrid(*profile, "B2A1");
        ASSERT_NE(grid.Get(), nullptr);
        MakePlanar(*grid);
        const std::string before = VhReadTestFile(Write(*profile, "planar.icc"));
        VhSmoothProfileTable(profile.Get(), VhFourCC("B2A1"));
        EXPECT_EQ(VhReadTestFile(Write(*profile, "planar_smoothed.icc")), before);
    }
}

// One noisy node, off the neutral axis and on it (Lab tables smooth the axis along L* only),
// goes back onto the plane of its neighbours, in the file too; nodes further away keep their
// values.
TEST(VhSmoothProfileTable, NoisyNodeGoesBackToItsNeighbours)
{
    struct Case
    {
        int32_t l, a, b;
    };
    for (const SmoothingRow& row : kSmoothingRows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> probe = ReadProfileAt(row.profile);
        const int32_t points = TagGrid(*probe, "B2A1")->GetGridSizes().GetAt(0);
        ASSERT_GE(points, 5);
        const int32_t mid = (points - 1) / 2;
        for (const Case& c : {Case{mid, 1, points - 3}, Case{2, mid, mid}})
        {
            SCOPED_TRACE(testing::Message() << c.l << " " << c.a << " " << c.b);
            VhObjectPtr<VhICCProfile> profile = ReadProfileAt(row.profile);
            VhObjectPtr<VhLutTrafo> grid = TagGrid(*profile, "B2A1");
            ASSERT_NE(grid.Get(), nullptr);
            MakePlanar(*grid);
            const int32_t node = (c.l * points + c.a) * points + c.b;
            const VhVector at = VhGridIndexToVector(node, 3, points);
            ASSERT_NEAR(at[0], double(c.l) / (points - 1), 1e-12);
            ASSERT_NEAR(at[2], double(c.b) / (points - 1), 1e-12);
            const VhVector want = OnPlane(at);
            // Far above the smoothing threshold of one grid step, inside the code range.
            VhVector noisy = want;
            noisy[0] += 0.5;
            noisy[2] -= 0.15;
            grid->SetNodeValue(node, noisy);
            VhSmoothProfileTable(profile.Get(), VhFourCC("B2A1"));
            const VhVector smoothed = grid->GetNodeValue(node);
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_NEAR(smoothed[k], want[k], 0.001) << "channel " << k;
            EXPECT_LT(WorstOffPlaneAwayFrom(*grid, at), 1e-4);
            const std::vector<double> written =
                LittleCMSNode(Write(*profile, "smoothed.icc"), cmsSigBToA1Tag, node);
            ASSERT_EQ(written.size(), 4u);
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_NEAR(written[size_t(k)], want[k], 0.001) << "channel " << k;
        }
    }
}

TEST(VhSmoothProfileTable, MissingTagOrProfileChangesNothing)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile();
    profile->RemoveTag(VhFourCC("B2A2"));
    const std::string before = VhReadTestFile(Write(*profile, "without.icc"));
    VhSmoothProfileTable(profile.Get(), VhFourCC("B2A2"));
    VhSmoothProfileTable(nullptr, VhFourCC("B2A1"));
    EXPECT_EQ(VhReadTestFile(Write(*profile, "without_smoothed.icc")), before);
}

// The device value LittleCMS gives the black point it detects, through the perceptual table.
std::vector<double> PerceptualBlack(const fs::path& file)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsCIEXYZ xyz;
    std::vector<double> device(4, -1.0);
    if (cmsDetectDestinationBlackPoint(&xyz, profile, INTENT_PERCEPTUAL, 0))
    {
        cmsCIELab black;
        cmsXYZ2Lab(cmsD50_XYZ(), &black, &xyz);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM link =
            cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
        cmsDoTransform(link, &black, device.data(), 1);
        cmsDeleteTransform(link);
        cmsCloseProfile(lab);
    }
    cmsCloseProfile(profile);
    return device;
}

// colprof's TR003 table prints its black point with less ink than PCS black: the correction
// darkens it until it prints the reference. Its FOGRA29 table prints it with about 300 %, far from
// the full-ink reference, whatever the strength: the correction gives up and restores the table, and
// the file, to the byte.
TEST(VhFilterICCProfile, BlackLightnessCorrectionReachesTheReferenceOrRestores)
{
    struct Case
    {
        const char* file;
        bool reaches;
    };
    for (const Case& c : {Case{"tr003_v2.icc", true}, Case{"fogra29_v2.icc", false}})
    {
        SCOPED_TRACE(c.file);
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
        profile->ReadFile(VhFileSpec(VhString((fs::path(VH_LUT_PROFILES_DIR) / c.file).c_str())),
                          VhICCReadAll);
        const fs::path before = Write(*profile, "bpcl_before.icc");
        VhVector reference;
        profile->GetBlackDeviceValue(reference, 0, nullptr);
        ASSERT_EQ(reference.GetSize(), 4);
        double referenceTotal = 0.0;
        for (int32_t i = 0; i < 4; ++i)
            referenceTotal += reference[i];
        const std::vector<double> old = PerceptualBlack(before);
        const double oldTotal = old[0] + old[1] + old[2] + old[3];
        std::printf("%s reference total %.1f, black prints %.1f\n", c.file, referenceTotal,
                    oldTotal);
        ASSERT_LT(oldTotal, referenceTotal - 10.0);

        VhApplyBPCLCorrection(profile.Get(), 0);
        const fs::path after = Write(*profile, "bpcl_after.icc");
        if (c.reaches)
        {
            const std::vector<double> now = PerceptualBlack(after);
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_NEAR(now[i], reference[i], 1.0) << "channel " << i;
        }
        else
            EXPECT_EQ(VhReadTestFile(after), VhReadTestFile(before));
    }
}
