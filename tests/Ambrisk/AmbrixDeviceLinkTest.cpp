#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhDeviceLinkTrafo.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
fs::path DeviceLinkFogra()
{
    return fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";
}

// colprof's FOGRA39 profile: its black's tone curve is far from straight, so a link that read a
// curve's response as a device value showed there.
fs::path DeviceLinkFogra39()
{
    return fs::path(VH_LUT_PROFILES_DIR) / "fogra39_v2.icc";
}

fs::path DeviceLinkTr003()
{
    return fs::path(VH_LUT_PROFILES_DIR) / "tr003_v2.icc";
}

// The settings each link of a computation was given; the computation stops with VhCancel once
// stopAfter links are recorded, before any of them is built.
struct DeviceLinkSeen
{
    int32_t type = -1;
    int32_t intent = -1;
    int32_t metric = -1;
    uint32_t flags = 0;
    uint32_t optimizeFlags = 0;
    double range = 0.0;
    double bypass = 0.0;
    double chroma = 0.0;
    VhString list;
    int32_t limitChannels = 0;
};

class DeviceLinkRecorder : public AmbrixProfiler
{
public:
    std::vector<DeviceLinkSeen> seen;
    size_t stopAfter = 1;

protected:
    void ComputeDeviceLink(VhDeviceLinkTrafo& link, VhProgress* progress) override
    {
        DeviceLinkSeen s;
        s.type = link.GetLinkType();
        s.intent = link.GetIntent();
        s.metric = link.GetMetric();
        s.flags = link.GetExceptionFlags();
        s.optimizeFlags = link.GetOptimizeExceptionFlags();
        s.range = link.GetExceptionRange();
        s.bypass = link.GetBlackBypass();
        s.chroma = link.GetChromaScale();
        s.list = link.GetExceptionList();
        s.limitChannels = link.GetInkLimits().GetSize();
        seen.push_back(s);
        if (seen.size() >= stopAfter) VH_THROW_MSG(VhCancel, "recorded");
        AmbrixProfiler::ComputeDeviceLink(link, progress);
    }
};

// A profile file opened in LittleCMS; closed on scope exit.
struct DeviceLinkLcmsProfile
{
    explicit DeviceLinkLcmsProfile(const fs::path& file)
        : handle(cmsOpenProfileFromFile(file.c_str(), "r"))
    {
    }
    ~DeviceLinkLcmsProfile()
    {
        if (handle) cmsCloseProfile(handle);
    }
    cmsHPROFILE handle;
};

struct DeviceLinkLcmsTransform
{
    DeviceLinkLcmsTransform(cmsHPROFILE from, cmsUInt32Number inFormat, cmsHPROFILE to,
                            cmsUInt32Number outFormat, cmsUInt32Number intent)
        : handle(
              to ? cmsCreateTransform(from, inFormat, to, outFormat, intent, cmsFLAGS_NOCACHE)
                 : cmsCreateTransform(from, inFormat, nullptr, outFormat, intent, cmsFLAGS_NOCACHE))
    {
    }
    ~DeviceLinkLcmsTransform()
    {
        if (handle) cmsDeleteTransform(handle);
    }
    cmsHTRANSFORM handle;
};

void DeviceLinkRun(AmbrixProfiler& profiler, const fs::path& result)
{
    profiler.SetOption("ProfileType", "DeviceLink");
    profiler.CalcProfileByType(nullptr);
    profiler.GetProfile().WriteFile(VhFileSpec(result.c_str()), VhICCWriteVersion2, true);
}

using DeviceLinkCmyk = std::array<double, 4>;

// Seeded CMYK inputs in percent.
std::vector<DeviceLinkCmyk> DeviceLinkSamples(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    std::vector<DeviceLinkCmyk> samples(count);
    for (DeviceLinkCmyk& sample : samples)
        for (double& v : sample)
            v = percent(random);
    return samples;
}

std::vector<DeviceLinkCmyk> DeviceLinkApply(cmsHTRANSFORM transform,
                                            const std::vector<DeviceLinkCmyk>& in)
{
    std::vector<DeviceLinkCmyk> out(in.size());
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size()));
    return out;
}

std::vector<cmsCIELab> DeviceLinkToLab(cmsHTRANSFORM transform,
                                       const std::vector<DeviceLinkCmyk>& in)
{
    std::vector<cmsCIELab> out(in.size());
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size()));
    return out;
}

// What iccdump says of a file: class, 'pseq', 'psid' and the A2B0 table.
void DeviceLinkExpectIccdump(const fs::path& file, int32_t grid)
{
    const VhCommandResult dump = VhRunCommand("iccdump -v3 " + VhQuoted(file));
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_TRUE(VhTestContains(dump.output, "Device Class = Link")) << dump.output.substr(0, 2000);
    EXPECT_TRUE(VhTestContains(dump.output, "ProfileSequenceDesc"));
    EXPECT_TRUE(VhTestContains(dump.output, "psid")) << dump.output.substr(0, 3000);
    EXPECT_TRUE(VhTestContains(dump.output, "Lut16"));
    EXPECT_TRUE(VhTestContains(dump.output, "Input Table entries = 256"));
    EXPECT_TRUE(VhTestContains(dump.output, "Output Table entries = 256"));
    EXPECT_TRUE(VhTestContains(dump.output, "CLUT resolution = " + std::to_string(grid)));
}
} // namespace

TEST(AmbrixDeviceLinkTest, SettingsFollowTheOptions)
{
    struct DeviceLinkSettingsRow
    {
        const char* name;
        bool sameProfile;
        std::vector<std::pair<const char*, const char*>> options;
        size_t links;
        int32_t type;
        int32_t metric;
        uint32_t flags;
        uint32_t optimizeFlags;
        double bypass;
        double chroma;
        const char* list;
        double range;
    };
    const DeviceLinkSettingsRow rows[] = {
        {"defaults", false, {}, 1, 1, 21, 0, 0, 100.0, 1.0, "", 0.01},
        {"same profile ink saving",
         true,
         {{"DLType", "8"}},
         1,
         8,
         31,
         0xb1f0,
         0x82200,
         100.0,
         1.0,
         "",
         0.01},
        {"same profile, CMY replaced",
         true,
         {{"DLType", "8"}, {"DLReplaceCMY", "-10"}},
         1,
         8,
         31,
         0x91f0,
         0x80200,
         100.0,
         1.0,
         "",
         0.01},
        {"same profile, keep separation",
         true,
         {{"DLType", "1"}},
         1,
         1,
         31,
         0xb1f0,
         0x82200,
         100.0,
         1.0,
         "",
         0.01},
        {"same profile, no clipping",
         true,
         {{"DLType", "8"}, {"DLOptimizeInkRangeClipping", "0"}},
         1,
         8,
         31,
         0,
         0,
         100.0,
         1.0,
         "",
         0.01},
        {"list with grid",
         false,
         {{"DLExceptionList", "X"}, {"ProfileSize", "1"}},
         1,
         1,
         21,
         0,
         0,
         100.0,
         1.0,
         "GridSize 9\nX",
         0.01},
        {"bypass auto", false, {{"DLBypassBlack", "auto"}}, 1, 1, 21, 0, 0, -1.0, 1.0, "", 0.01},
        {"bypass 50", false, {{"DLBypassBlack", "50"}}, 1, 1, 21, 0, 0, 50.0, 1.0, "", 0.01},
        {"chroma -100",
         false,
         {{"ChromaCompression", "-100"}},
         1,
         1,
         21,
         0,
         0,
         100.0,
         0.5,
         "",
         0.01},
        {"chroma +100",
         false,
         {{"ChromaCompression", "100"}},
         1,
         1,
         21,
         0,
         0,
         100.0,
         2.0,
         "",
         0.01},
        {"metric by name", false, {{"OOGMethod", "dE00"}}, 1, 1, 8, 0, 0, 100.0, 1.0, "", 0.01},
        {"range",
         false,
         {{"DLExceptionRange", "2"}, {"DLExceptions", "1"}},
         1,
         1,
         21,
         1,
         0,
         100.0,
         1.0,
         "",
         0.02},
        {"ink saving pass", false, {{"DLApplyInkSave", "1"}}, 2, 1, 21, 0, 0, 100.0, 1.0, "", 0.01},
        {"ink saving, same profile",
         true,
         {{"DLApplyInkSave", "1"}, {"DLType", "8"}},
         1,
         8,
         31,
         0xb1f0,
         0x82200,
         100.0,
         1.0,
         "",
         0.01},
    };
    for (const DeviceLinkSettingsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        DeviceLinkRecorder profiler;
        profiler.stopAfter = row.links;
        profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
        profiler.SetOption("DstProfile",
                           (row.sameProfile ? DeviceLinkFogra() : DeviceLinkTr003()).c_str());
        for (const auto& [key, value] : row.options)
            profiler.SetOption(key, value);
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcDeviceLink(nullptr); }), VhCancel);
        ASSERT_EQ(profiler.seen.size(), row.links);
        const DeviceLinkSeen& first = profiler.seen[0];
        EXPECT_EQ(first.type, row.type);
        EXPECT_EQ(first.metric, row.metric);
        EXPECT_EQ(first.flags, row.flags);
        EXPECT_EQ(first.optimizeFlags, row.optimizeFlags);
        EXPECT_DOUBLE_EQ(first.bypass, row.bypass);
        EXPECT_NEAR(first.chroma, row.chroma, 1e-12);
        EXPECT_EQ(VhTestStr(first.list), row.list);
        EXPECT_NEAR(first.range, row.range, 1e-12);
        if (row.links == 2)
        {
            // The second pass saves ink on the destination alone.
            EXPECT_EQ(profiler.seen[1].type, 9);
            EXPECT_EQ(profiler.seen[1].intent, 1);
            EXPECT_EQ(profiler.seen[1].metric, 31);
            EXPECT_EQ(profiler.seen[1].limitChannels, 4);
        }
        else
            EXPECT_EQ(first.limitChannels, 4);
    }
}

// Relative colorimetric through the destination's own table: inside both gamuts the link lands
// where LittleCMS's link does. LittleCMS links four channels on a 17-point table, as "ProfileSize"
// 3 does here.
TEST(AmbrixDeviceLinkTest, IccTrafoFollowsLinkicc)
{
    struct Row
    {
        fs::path source;
        const char* size;
        int32_t grid;
        double mean, max, halfMean, halfMax;
    };
    const Row rows[] = {
        // colprof's low-quality source table has 5 points a channel: the engine interpolates it
        // with a simplex over C, M and Y and linearly along K, LittleCMS with a simplex over M, Y
        // and K and linearly along C, and the two readings part by 0.34 dE00 on the mean. That is
        // the whole gap to linkicc: fed from the engine's own reading, LittleCMS's destination
        // half lands where the link does, within what the link's 9-point table holds.
        {DeviceLinkFogra(), "1", 9, 0.35, 1.75, 0.25, 1.0},
        // On colprof's medium-quality table the order of interpolation moves little.
        {VH_INKLIMIT_PROFILE, "3", 17, 0.2, 1.0, 0.2, 1.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.source.string() + " at ProfileSize " + row.size);
        const fs::path folder = VhTestFolder();
        const fs::path ours = folder / "ours.icc";
        const fs::path peer = folder / "linkicc.icc";
        AmbrixProfiler profiler;
        profiler.SetOption("SrcProfile", row.source.c_str());
        profiler.SetOption("DstProfile", DeviceLinkTr003().c_str());
        profiler.SetOption("DLType", "0");
        profiler.SetOption("Rendering", "1");
        profiler.SetOption("ProfileSize", row.size);
        DeviceLinkRun(profiler, ours);
        DeviceLinkExpectIccdump(ours, row.grid);
        ASSERT_EQ(VhRunCommand("linkicc -t1 -o " + VhQuoted(peer) + " " + VhQuoted(row.source) +
                               " " + VhQuoted(DeviceLinkTr003()))
                      .status,
                  0);

        DeviceLinkLcmsProfile ourLink(ours), peerLink(peer), source(row.source),
            destination(DeviceLinkTr003());
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        ASSERT_TRUE(ourLink.handle && peerLink.handle && source.handle && destination.handle);
        DeviceLinkLcmsTransform ourRun(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
        DeviceLinkLcmsTransform peerRun(peerLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
        DeviceLinkLcmsTransform sourceLab(source.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                          INTENT_RELATIVE_COLORIMETRIC);
        DeviceLinkLcmsTransform destinationLab(destination.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                               INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(ourRun.handle && peerRun.handle && sourceLab.handle && destinationLab.handle);

        const std::vector<DeviceLinkCmyk> inputs = DeviceLinkSamples(2000, 89);
        const std::vector<cmsCIELab> wanted = DeviceLinkToLab(sourceLab.handle, inputs);
        const std::vector<cmsCIELab> peerLab =
            DeviceLinkToLab(destinationLab.handle, DeviceLinkApply(peerRun.handle, inputs));
        const std::vector<cmsCIELab> ourLab =
            DeviceLinkToLab(destinationLab.handle, DeviceLinkApply(ourRun.handle, inputs));
        double sum = 0.0, worst = 0.0, toWanted = 0.0, peerToWanted = 0.0;
        int32_t inGamut = 0;
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            // Both gamuts: LittleCMS's link reproduces the source colour.
            if (cmsCIE2000DeltaE(&wanted[i], &peerLab[i], 1, 1, 1) > 1.0) continue;
            const double d = cmsCIE2000DeltaE(&peerLab[i], &ourLab[i], 1, 1, 1);
            sum += d;
            toWanted += cmsCIE2000DeltaE(&wanted[i], &ourLab[i], 1, 1, 1);
            peerToWanted += cmsCIE2000DeltaE(&wanted[i], &peerLab[i], 1, 1, 1);
            worst = std::max(worst, d);
            ++inGamut;
        }
        // The same colours handed to LittleCMS's destination side from the engine's own reading of
        // the source table: beside that, only the link's destination half and its table differ.
        VhObjectPtr<VhICCProfile> fogra(new VhICCProfile, true);
        fogra->ReadFile(VhFileSpec(row.source.c_str()), VhICCReadAll);
        VhObjectPtr<VhTrafo> sourceModel(fogra->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                         true);
        std::vector<cmsCIELab> engineSource(inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            VhVector cmyk(4, VhColorTypeCMYK);
            for (int32_t c = 0; c < 4; ++c)
                cmyk[c] = inputs[i][size_t(c)];
            const VhVector pcs = VhConvertColor(VhColorTypeLab, sourceModel->Apply(cmyk));
            engineSource[i] = {pcs[0], pcs[1], pcs[2]};
        }
        DeviceLinkLcmsTransform labToDestination(lab, TYPE_Lab_DBL, destination.handle,
                                                 TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(labToDestination.handle);
        std::vector<DeviceLinkCmyk> halfPeer(inputs.size());
        cmsDoTransform(labToDestination.handle, engineSource.data(), halfPeer.data(),
                       cmsUInt32Number(inputs.size()));
        const std::vector<cmsCIELab> halfPeerLab = DeviceLinkToLab(destinationLab.handle, halfPeer);
        double halfSum = 0.0, halfWorst = 0.0;
        int32_t halfCount = 0;
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            if (cmsCIE2000DeltaE(&engineSource[i], &halfPeerLab[i], 1, 1, 1) > 1.0) continue;
            const double d = cmsCIE2000DeltaE(&halfPeerLab[i], &ourLab[i], 1, 1, 1);
            halfSum += d;
            halfWorst = std::max(halfWorst, d);
            ++halfCount;
        }
        cmsCloseProfile(lab);
        ASSERT_GT(inGamut, 200);
        ASSERT_GT(halfCount, 200);
        std::printf(
            "ICCTrafo beside linkicc -t1: %d colours, mean dE00 %.3f, max %.3f; to the source "
            "colours: ours %.3f, linkicc %.3f; beside LittleCMS's destination half: %d "
            "colours, mean %.3f, max %.3f\n",
            inGamut, sum / inGamut, worst, toWanted / inGamut, peerToWanted / inGamut, halfCount,
            halfSum / halfCount, halfWorst);
        EXPECT_LE(sum / inGamut, row.mean);
        EXPECT_LE(worst, row.max);
        EXPECT_LE(toWanted / inGamut, peerToWanted / inGamut + 0.15);
        EXPECT_LE(halfSum / halfCount, row.halfMean);
        EXPECT_LE(halfWorst, row.halfMax);
    }
}

// "Rendering" chooses the destination's table: its perceptual, colorimetric and saturation tables
// differ, and an ICC link of each intent lands where LittleCMS's transform of that intent does.
TEST(AmbrixDeviceLinkTest, RenderingChoosesTheDestinationsTable)
{
    const fs::path destination = fs::path(VH_LUT_PROFILES_DIR) / "fogra39_intents_v2.icc";
    DeviceLinkLcmsProfile source(DeviceLinkFogra()), target(destination);
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    ASSERT_TRUE(source.handle && target.handle && lab);
    DeviceLinkLcmsTransform targetLab(target.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                      INTENT_RELATIVE_COLORIMETRIC);
    const std::vector<DeviceLinkCmyk> inputs = DeviceLinkSamples(300, 175);
    struct RenderingRow
    {
        const char* rendering;
        cmsUInt32Number intent;
    };
    const RenderingRow rows[] = {
        {"0", INTENT_PERCEPTUAL}, {"1", INTENT_RELATIVE_COLORIMETRIC}, {"2", INTENT_SATURATION}};
    std::vector<std::vector<cmsCIELab>> peers;
    for (const RenderingRow& row : rows)
    {
        DeviceLinkLcmsTransform peer(source.handle, TYPE_CMYK_DBL, target.handle, TYPE_CMYK_DBL,
                                     row.intent);
        ASSERT_TRUE(peer.handle);
        peers.push_back(DeviceLinkToLab(targetLab.handle, DeviceLinkApply(peer.handle, inputs)));
    }
    const auto meanDistance = [&](const std::vector<cmsCIELab>& a, const std::vector<cmsCIELab>& b)
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += cmsCIE2000DeltaE(&a[i], &b[i], 1, 1, 1);
        return sum / double(a.size());
    };
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        SCOPED_TRACE(rows[r].rendering);
        const fs::path ours = VhTestFolder() / "rendering.icc";
        AmbrixProfiler profiler;
        profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
        profiler.SetOption("DstProfile", destination.c_str());
        profiler.SetOption("DLType", "0");
        profiler.SetOption("Rendering", rows[r].rendering);
        profiler.SetOption("ProfileSize", "1");
        DeviceLinkRun(profiler, ours);
        DeviceLinkLcmsProfile link(ours);
        ASSERT_TRUE(link.handle);
        DeviceLinkLcmsTransform run(link.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
        const std::vector<cmsCIELab> ourLab =
            DeviceLinkToLab(targetLab.handle, DeviceLinkApply(run.handle, inputs));
        const double own = meanDistance(ourLab, peers[r]);
        EXPECT_LE(own, 1.0);
        for (size_t other = 0; other < std::size(rows); ++other)
        {
            if (other == r) continue;
            EXPECT_GT(meanDistance(ourLab, peers[other]), own + 0.5) << other;
        }
    }
    cmsCloseProfile(lab);
}

// Keeping the separation under a total ink of 300 with pure black.
TEST(AmbrixDeviceLinkTest, KeepSeparationHoldsTheInkLimit)
{
    const fs::path folder = VhTestFolder();
    const fs::path ours = folder / "ours.icc";
    AmbrixProfiler profiler;
    profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
    profiler.SetOption("DstProfile", DeviceLinkTr003().c_str());
    profiler.SetOption("DLType", "1");
    profiler.SetOption("InkTotal", "300");
    profiler.SetOption("DLExceptions", "9");
    DeviceLinkRun(profiler, ours);
    DeviceLinkExpectIccdump(ours, 9);

    DeviceLinkLcmsProfile ourLink(ours);
    ASSERT_TRUE(ourLink.handle);
    DeviceLinkLcmsTransform run(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
    ASSERT_TRUE(run.handle);
    std::vector<DeviceLinkCmyk> inputs = DeviceLinkSamples(2000, 300);
    for (int32_t node = 0; node < 9 * 9 * 9 * 9; ++node)
        inputs.push_back({12.5 * (node % 9), 12.5 * (node / 9 % 9), 12.5 * (node / 81 % 9),
                          12.5 * (node / 729)});
    double worstSum = 0.0;
    for (const DeviceLinkCmyk& out : DeviceLinkApply(run.handle, inputs))
        worstSum = std::max(worstSum, out[0] + out[1] + out[2] + out[3]);
    EXPECT_LE(worstSum, 300.5);

    std::vector<DeviceLinkCmyk> blacks;
    for (int32_t k = 0; k <= 20; ++k)
        blacks.push_back({0.0, 0.0, 0.0, 5.0 * k});
    const std::vector<DeviceLinkCmyk> blackOut = DeviceLinkApply(run.handle, blacks);
    for (size_t i = 0; i < blacks.size(); ++i)
    {
        SCOPED_TRACE(blacks[i][3]);
        EXPECT_LT(std::max({blackOut[i][0], blackOut[i][1], blackOut[i][2]}), 0.5);
    }
}

// A press linked to itself, keeping the separation with the press's own black point as the
// device-link window gives it, on colprof's FOGRA39 profiles with a Lab and with an XYZ connection
// space: every colour the press prints within the link's ink limit comes back as it went in, and
// so does every colour with full black, judged by LittleCMS on the 6^4 grid; pure inks and
// full-black colours keep their inks. The XYZ table once gave its clip of XYZ 0/0/0 (cyan and
// black) as the press's black point, and full-black colours lost a quarter of their colour inks.
TEST(AmbrixDeviceLinkTest, APressLinkedToItselfKeepsWhatItPrints)
{
    struct PressRow
    {
        const char* name;
        fs::path press;
        // ΔE00 p95 within the ink limit: the XYZ table's model bends more in the shadows, and
        // the link's nodes follow it less closely.
        double tolerance;
    };
    const PressRow presses[] = {
        {"Lab connection space", DeviceLinkFogra39(), 0.5},
        {"XYZ connection space", fs::path(VH_LUT_PROFILES_DIR) / "fogra39_xyz_v2.icc", 0.75},
    };
    for (const PressRow& press : presses)
    {
        SCOPED_TRACE(press.name);
        const fs::path ours = VhTestFolder() / "self.icc";
        AmbrixProfiler profiler;
        profiler.SetOption("SrcProfile", press.press.c_str());
        profiler.SetOption("DstProfile", press.press.c_str());
        profiler.SetOption("DLType", "1");
        profiler.SetOption("Rendering", "1");
        profiler.SetOption("InkMax", "100 100 100 100 Profile");
        DeviceLinkRun(profiler, ours);
        const double limit = profiler.GetOption(".LastInkTotal", "0").ToDouble();
        ASSERT_GT(limit, 250.0);

        DeviceLinkLcmsProfile ourLink(ours), printer(press.press);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        DeviceLinkLcmsTransform run(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
        DeviceLinkLcmsTransform toLab(printer.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                      INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(run.handle && toLab.handle);
        std::vector<DeviceLinkCmyk> inputs;
        for (int32_t node = 0; node < 6 * 6 * 6 * 6; ++node)
            inputs.push_back({20.0 * (node % 6), 20.0 * (node / 6 % 6), 20.0 * (node / 36 % 6),
                              20.0 * (node / 216)});
        const std::vector<DeviceLinkCmyk> outputs = DeviceLinkApply(run.handle, inputs);
        const std::vector<cmsCIELab> wanted = DeviceLinkToLab(toLab.handle, inputs);
        const std::vector<cmsCIELab> printed = DeviceLinkToLab(toLab.handle, outputs);
        cmsCloseProfile(lab);
        std::vector<double> within, fullBlack;
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double e = cmsCIE2000DeltaE(&wanted[i], &printed[i], 1, 1, 1);
            const DeviceLinkCmyk& in = inputs[i];
            if (in[0] + in[1] + in[2] + in[3] <= limit) within.push_back(e);
            if (in[3] == 100.0) fullBlack.push_back(e);
        }
        const auto p95 = [](std::vector<double> errors)
        {
            std::sort(errors.begin(), errors.end());
            return errors[size_t(0.95 * double(errors.size() - 1))];
        };
        EXPECT_LE(p95(within), press.tolerance) << "within the ink limit";
        EXPECT_LT(p95(fullBlack), 1.0) << "full black";
        std::printf("%s linked to itself: ink limit %.1f, p95 dE00 %.2f within it, %.2f with "
                    "full black\n",
                    press.name, limit, p95(within), p95(fullBlack));

        // Pure inks, black alone and full-black colours keep their inks.
        struct SelfLinkRow
        {
            const char* name;
            DeviceLinkCmyk in;
            double tolerance;
        };
        const SelfLinkRow rows[] = {
            {"cyan", {100, 0, 0, 0}, 1.0},
            {"magenta", {0, 100, 0, 0}, 1.0},
            {"yellow", {0, 0, 100, 0}, 1.0},
            {"black", {0, 0, 0, 100}, 1.0},
            {"black 60", {0, 0, 0, 60}, 1.0},
            {"black 40", {0, 0, 0, 40}, 1.0},
            {"yellow with black 50", {0, 0, 100, 50}, 1.0},
            {"yellow with black 100", {0, 0, 100, 100}, 1.0},
            {"blue with black 100", {100, 100, 0, 100}, 1.0},
            {"red with black 100", {0, 100, 100, 100}, 1.0},
        };
        for (const SelfLinkRow& row : rows)
        {
            SCOPED_TRACE(row.name);
            const DeviceLinkCmyk out = DeviceLinkApply(run.handle, {row.in})[0];
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(out[c], row.in[c], row.tolerance) << c;
        }
    }
}

// Keeping the separation from one press to another, without exceptions: black alone stays black
// alone.
TEST(AmbrixDeviceLinkTest, KeepSeparationKeepsBlackAlone)
{
    const fs::path ours = VhTestFolder() / "black.icc";
    AmbrixProfiler profiler;
    profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
    profiler.SetOption("DstProfile", DeviceLinkTr003().c_str());
    profiler.SetOption("DLType", "1");
    profiler.SetOption("Rendering", "1");
    DeviceLinkRun(profiler, ours);
    DeviceLinkLcmsProfile ourLink(ours);
    DeviceLinkLcmsTransform run(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
    ASSERT_TRUE(run.handle);
    std::vector<DeviceLinkCmyk> blacks;
    for (int32_t k = 1; k <= 20; ++k)
        blacks.push_back({0.0, 0.0, 0.0, 5.0 * k});
    const std::vector<DeviceLinkCmyk> out = DeviceLinkApply(run.handle, blacks);
    for (size_t i = 0; i < blacks.size(); ++i)
    {
        SCOPED_TRACE(blacks[i][3]);
        EXPECT_LE(std::max({out[i][0], out[i][1], out[i][2]}), 0.5);
        EXPECT_GT(out[i][3], 0.5 * blacks[i][3]);
    }
}

namespace
{
// The options the ink-saving window sets for its Standard method, the total ink aside.
const std::pair<const char*, const char*> kInkSavingStandard[] = {
    {"DLType", "13"},
    {"DLReplaceCMY", "1"},
    {"DLAddBlack", "0.0001"},
    {"BlackGeneration", "-1"},
    {"BlackStart", "0"},
    {"BlackWidth", "100"},
    {"DLOptimizeInkRange", "0.2"},
    {"InkMax", "100 100 100 100 AutoCMY"},
    {"Rendering", "1"},
    {"DLBypassBlack", "93"},
    {"DLExceptions", "46073"},
    {"DLOptimizeExceptions", "655360"},
    {"DLExceptionRange", "20"},
};

// A press linked to itself under a total ink of 260 %, by the link the profiler's options give:
// what lies above the total reaches its colour with black in place of grey, judged by LittleCMS
// on the 6^4 grid, and no output passes the total.
void DeviceLinkExpectLowerTotal(AmbrixProfiler& profiler, const fs::path& ours)
{
    profiler.SetOption("SrcProfile", DeviceLinkFogra39().c_str());
    profiler.SetOption("DstProfile", DeviceLinkFogra39().c_str());
    DeviceLinkRun(profiler, ours);

    DeviceLinkLcmsProfile ourLink(ours), press(DeviceLinkFogra39());
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    DeviceLinkLcmsTransform run(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
    DeviceLinkLcmsTransform toLab(press.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                  INTENT_RELATIVE_COLORIMETRIC);
    DeviceLinkLcmsTransform fromLab(lab, TYPE_Lab_DBL, press.handle, TYPE_CMYK_DBL,
                                    INTENT_RELATIVE_COLORIMETRIC);
    ASSERT_TRUE(run.handle && toLab.handle && fromLab.handle);
    std::vector<DeviceLinkCmyk> inputs;
    for (int32_t node = 0; node < 6 * 6 * 6 * 6; ++node)
        inputs.push_back({20.0 * (node % 6), 20.0 * (node / 6 % 6), 20.0 * (node / 36 % 6),
                          20.0 * (node / 216)});
    inputs.push_back({0, 100, 100, 100});
    const std::vector<DeviceLinkCmyk> outputs = DeviceLinkApply(run.handle, inputs);
    const std::vector<cmsCIELab> wanted = DeviceLinkToLab(toLab.handle, inputs);
    const std::vector<cmsCIELab> printed = DeviceLinkToLab(toLab.handle, outputs);
    // The colours the press prints: its own tables take them there and back.
    std::vector<DeviceLinkCmyk> back(inputs.size());
    cmsDoTransform(fromLab.handle, wanted.data(), back.data(), cmsUInt32Number(inputs.size()));
    const std::vector<cmsCIELab> reached = DeviceLinkToLab(toLab.handle, back);
    std::vector<double> errors;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        EXPECT_LE(outputs[i][0] + outputs[i][1] + outputs[i][2] + outputs[i][3], 260.5) << i;
        if (cmsCIE2000DeltaE(&wanted[i], &reached[i], 1, 1, 1) <= 1.0)
            errors.push_back(cmsCIE2000DeltaE(&wanted[i], &printed[i], 1, 1, 1));
    }
    EXPECT_LE(cmsCIE2000DeltaE(&wanted.back(), &printed.back(), 1, 1, 1), 5.0);
    std::sort(errors.begin(), errors.end());
    ASSERT_FALSE(errors.empty());
    EXPECT_LE(errors[size_t(0.95 * double(errors.size() - 1))], 1.0);
    EXPECT_LE(errors.back(), 3.5);

    // The grid's worst points at the limit: dark colours of three inks with little or no black.
    // Their black lies beyond a stretch where trading grey for black lightens before it darkens,
    // and the search that started from their own black settled short of it, too light.
    struct LowerTotalRow
    {
        const char* name;
        DeviceLinkCmyk in;
        double tolerance;
    };
    const LowerTotalRow rows[] = {
        {"red shadow", {80, 100, 100, 0}, 1.0},
        {"green shadow", {100, 80, 100, 0}, 1.0},
        {"blue shadow", {100, 100, 80, 0}, 1.0},
        {"green shadow with black", {100, 60, 100, 20}, 1.0},
    };
    for (const LowerTotalRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const DeviceLinkCmyk out = DeviceLinkApply(run.handle, {row.in})[0];
        const cmsCIELab target = DeviceLinkToLab(toLab.handle, {row.in})[0];
        const cmsCIELab got = DeviceLinkToLab(toLab.handle, {out})[0];
        EXPECT_LE(out[0] + out[1] + out[2] + out[3], 260.5);
        EXPECT_LE(cmsCIE2000DeltaE(&target, &got, 1, 1, 1), row.tolerance)
            << out[0] << "/" << out[1] << "/" << out[2] << "/" << out[3];
    }
    cmsCloseProfile(lab);
}
} // namespace

TEST(AmbrixDeviceLinkTest, ALowerTotalInkTradesGreyForBlack)
{
    AmbrixProfiler profiler;
    profiler.SetOption("DLType", "1");
    profiler.SetOption("Rendering", "1");
    profiler.SetOption("InkMax", "100 100 100 100 Auto");
    profiler.SetOption("InkTotal", "260");
    DeviceLinkExpectLowerTotal(profiler, VhTestFolder() / "total260.icc");
}

// The ink-saving window's Standard method at 260 %, with its options as the window sets them.
TEST(AmbrixDeviceLinkTest, InkSavingUnderALowerTotalInkTradesGreyForBlack)
{
    AmbrixProfiler profiler;
    for (const auto& [key, value] : kInkSavingStandard)
        profiler.SetOption(key, value);
    profiler.SetOption("InkTotal", "260 Lock");
    DeviceLinkExpectLowerTotal(profiler, VhTestFolder() / "inksave260.icc");
}

// The ink-saving window's Standard method at 260 % on colprof's FOGRA39 profiles with a Lab and
// with an XYZ connection space: red with full black, which the total cuts, costs no more on the
// XYZ one, judged by LittleCMS through each profile. Its colour inks scaled into the total printed
// it 8 ΔE00 off through the XYZ table, whose shadows with full black turn green and dark.
TEST(AmbrixDeviceLinkTest, InkSavingUnderALowerTotalCostsTheSameWhateverTheConnectionSpace)
{
    const fs::path presses[] = {DeviceLinkFogra39(),
                                fs::path(VH_LUT_PROFILES_DIR) / "fogra39_xyz_v2.icc"};
    const DeviceLinkCmyk red{0, 100, 100, 100};
    double cost[2] = {};
    for (int32_t p = 0; p < 2; ++p)
    {
        SCOPED_TRACE(presses[p].filename().string());
        AmbrixProfiler profiler;
        for (const auto& [key, value] : kInkSavingStandard)
            profiler.SetOption(key, value);
        profiler.SetOption("InkTotal", "260 Lock");
        profiler.SetOption("SrcProfile", presses[p].c_str());
        profiler.SetOption("DstProfile", presses[p].c_str());
        const fs::path ours = VhTestFolder() / "inksave260.icc";
        DeviceLinkRun(profiler, ours);
        DeviceLinkLcmsProfile ourLink(ours), press(presses[p]);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        DeviceLinkLcmsTransform run(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
        DeviceLinkLcmsTransform toLab(press.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                      INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(run.handle && toLab.handle);
        const DeviceLinkCmyk out = DeviceLinkApply(run.handle, {red})[0];
        EXPECT_LE(out[0] + out[1] + out[2] + out[3], 260.5);
        const cmsCIELab wanted = DeviceLinkToLab(toLab.handle, {red})[0];
        const cmsCIELab got = DeviceLinkToLab(toLab.handle, {out})[0];
        cost[p] = cmsCIE2000DeltaE(&wanted, &got, 1, 1, 1);
        cmsCloseProfile(lab);
        std::printf("%s: red with full black at 260 %% -> %.1f/%.1f/%.1f/%.1f, dE00 %.2f\n",
                    presses[p].filename().c_str(), out[0], out[1], out[2], out[3], cost[p]);
    }
    EXPECT_LE(cost[1], cost[0] + 1.0);
}

// One profile on both sides with ink saving: less ink, the same colours.
TEST(AmbrixDeviceLinkTest, InkSavingOnOneProfileSavesInk)
{
    const fs::path folder = VhTestFolder();
    const fs::path ours = folder / "ours.icc";
    AmbrixProfiler profiler;
    profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
    profiler.SetOption("DstProfile", DeviceLinkFogra().c_str());
    profiler.SetOption("DLType", "8");
    DeviceLinkRun(profiler, ours);

    DeviceLinkLcmsProfile ourLink(ours), press(DeviceLinkFogra());
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    DeviceLinkLcmsTransform run(ourLink.handle, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0);
    DeviceLinkLcmsTransform toLab(press.handle, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                  INTENT_RELATIVE_COLORIMETRIC);
    ASSERT_TRUE(run.handle && toLab.handle);
    const std::vector<DeviceLinkCmyk> inputs = DeviceLinkSamples(1000, 8);
    const std::vector<DeviceLinkCmyk> outputs = DeviceLinkApply(run.handle, inputs);
    const std::vector<cmsCIELab> before = DeviceLinkToLab(toLab.handle, inputs);
    const std::vector<cmsCIELab> after = DeviceLinkToLab(toLab.handle, outputs);
    double inkBefore = 0.0, inkAfter = 0.0, difference = 0.0;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        inkBefore += inputs[i][0] + inputs[i][1] + inputs[i][2] + inputs[i][3];
        inkAfter += outputs[i][0] + outputs[i][1] + outputs[i][2] + outputs[i][3];
        difference += cmsCIE2000DeltaE(&before[i], &after[i], 1, 1, 1);
    }
    cmsCloseProfile(lab);
    const double n = double(inputs.size());
    std::printf("Ink saving on FOGRA29: mean total ink %.1f -> %.1f, mean dE00 %.3f\n",
                inkBefore / n, inkAfter / n, difference / n);
    EXPECT_LT(inkAfter, inkBefore);
    EXPECT_LE(difference / n, 1.0);
}

// The files named on both sides travel byte for byte; a profile handed over as an object names no
// file, and the result stays as it was.
TEST(AmbrixDeviceLinkTest, SavedProfilesAreEmbeddedWhole)
{
    const fs::path folder = VhTestFolder();
    {
        AmbrixProfiler profiler;
        profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
        profiler.SetOption("DstProfile", DeviceLinkTr003().c_str());
        profiler.SetOption("DLType", "0");
        profiler.SetOption("SaveProfiles", "3");
        profiler.SetDCSData(0, nullptr);
        profiler.CalcDeviceLink(nullptr);
        EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("link"));
        EXPECT_EQ(profiler.GetDeviceValues().GetCols(), 0);
        EXPECT_EQ(profiler.GetMeasuredValues().GetCols(), 0);
        const fs::path written = folder / "embedded.icc";
        profiler.GetProfile().WriteFile(VhFileSpec(written.c_str()), VhICCWriteVersion2, true);
        DeviceLinkLcmsProfile link(written);
        ASSERT_TRUE(link.handle);
        const struct
        {
            const char* name;
            uint32_t signature;
            fs::path file;
        } embedded[] = {{"PSRC", VhFourCC("PSRC"), DeviceLinkFogra()},
                        {"PDST", VhFourCC("PDST"), DeviceLinkTr003()}};
        for (const auto& entry : embedded)
        {
            SCOPED_TRACE(entry.name);
            // LittleCMS's raw tag: type 'data', reserved, the binary flag, then the file.
            const auto signature = cmsTagSignature(entry.signature);
            const cmsUInt32Number size = cmsReadRawTag(link.handle, signature, nullptr, 0);
            std::string raw(size, '\0');
            cmsReadRawTag(link.handle, signature, raw.data(), size);
            ASSERT_GE(raw.size(), 12u);
            EXPECT_EQ(raw.substr(0, 4), "data");
            EXPECT_EQ(raw[11], 1);
            EXPECT_TRUE(raw.substr(12) == VhReadTestFile(entry.file));
        }
    }
    {
        VhObjectPtr<VhICCProfile> source(new VhICCProfile, true);
        source->ReadFile(VhFileSpec(DeviceLinkFogra().c_str()), VhICCReadAll);
        AmbrixProfiler profiler;
        profiler.SetOptionProfile("SrcProfile", source.Get());
        profiler.SetOption("DstProfile", DeviceLinkTr003().c_str());
        profiler.SetOption("DLType", "0");
        profiler.SetOption("SaveProfiles", "1");
        profiler.GetProfile().SetDescriptionTag("before");
        const VhError error = VhErrorOf([&] { profiler.CalcDeviceLink(nullptr); });
        EXPECT_NE(error.GetCode(), 0);
        VhString description;
        EXPECT_EQ(VhTestStr(profiler.GetProfile().GetDescription(description)), "before");
        EXPECT_NE(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("link"));
    }
}

// A destination made by the 'DAZ ' creator takes the first out-of-gamut metric for perceptual
// links unless the options name one.
TEST(AmbrixDeviceLinkTest, CreatorDAZChoosesTheFirstGamutMetric)
{
    VhObjectPtr<VhICCProfile> press(new VhICCProfile, true);
    press->ReadFile(VhFileSpec(DeviceLinkTr003().c_str()), VhICCReadAll);
    press->GetHeader().creator = VhFourCC("DAZ ");
    const fs::path daz = VhTestFolder() / "daz.icc";
    press->WriteFile(VhFileSpec(daz.c_str()), VhICCWriteVersion2, true);
    struct DeviceLinkMetricRow
    {
        const char* rendering;
        const char* method;
        int32_t metric;
    };
    const DeviceLinkMetricRow rows[] = {{"0", "", 20}, {"0", "dE00", 8}, {"1", "", 21}};
    for (const DeviceLinkMetricRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.rendering) + " " + row.method);
        DeviceLinkRecorder profiler;
        profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
        profiler.SetOption("DstProfile", daz.c_str());
        profiler.SetOption("Rendering", row.rendering);
        profiler.SetOption("OOGMethod", row.method);
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcDeviceLink(nullptr); }), VhCancel);
        ASSERT_EQ(profiler.seen.size(), 1u);
        EXPECT_EQ(profiler.seen[0].metric, row.metric);
    }
}

// "AutoOff" runs the exception analysis; the flags the link gets are stored beside the options.
TEST(AmbrixDeviceLinkTest, AutomaticExceptionsAreStored)
{
    DeviceLinkRecorder profiler;
    profiler.SetOption("SrcProfile", DeviceLinkFogra().c_str());
    profiler.SetOption("DstProfile", DeviceLinkTr003().c_str());
    profiler.SetOption("DLExceptions", VhString::Format("%u", 0x20000000u | 0x20u));
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcDeviceLink(nullptr); }), VhCancel);
    ASSERT_EQ(profiler.seen.size(), 1u);
    const uint32_t stored = uint32_t(profiler.GetOption("DLExceptions-Auto", "").ToLong());
    EXPECT_EQ(stored, profiler.seen[0].flags);
    EXPECT_TRUE(stored & 0x20000000u);
    // The pure primaries stand for the three single inks; what the analysis rejects goes.
    if (stored & 0x20u)
    {
        EXPECT_NE(stored & 0x700000u, 0u);
    }
    EXPECT_TRUE(profiler.GetOptions().HasKey("DLOptimizeExceptions-Auto"));
}

// A six-ink source measured in a chart: the link's input side gets a colourant table of six
// entries, named by the options where they name them and by their colours elsewhere; the CMYK
// output side gets none.
TEST(AmbrixDeviceLinkTest, SixInkSourceGetsItsColorantTable)
{
    struct SixInkSolid
    {
        const char* option;
        double lab[3];
    };
    const SixInkSolid solids[6] = {{"Process Cyan,Lab,55 -37 -50", {55.0, -37.0, -50.0}},
                                   {"Process Magenta;;", {48.0, 74.0, -3.0}},
                                   {"", {89.0, -5.0, 93.0}},
                                   {"", {18.0, 0.0, 0.0}},
                                   {"Orange", {62.0, 48.0, 68.0}},
                                   {"", {50.0, -60.0, 20.0}}};
    // Tints 0, 50 and 100 % of every ink, mixed as transmissions of the paper's XYZ.
    const VhVector paper =
        VhConvertColor(VhColorTypeXYZ, VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0));
    std::string chart = "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                        "PC6_1 PC6_2 PC6_3 PC6_4 PC6_5 PC6_6 LAB_L LAB_A LAB_B\n"
                        "END_DATA_FORMAT\nNUMBER_OF_SETS 729\nBEGIN_DATA\n";
    for (int32_t patch = 0; patch < 729; ++patch)
    {
        VhVector xyz = paper;
        xyz.Unshare();
        std::string line;
        for (int32_t ink = 0, rest = patch; ink < 6; ++ink, rest /= 3)
        {
            const double tint = 0.5 * (rest % 3);
            const VhVector solid =
                VhConvertColor(VhColorTypeXYZ, VhVector(3, VhColorTypeLab, solids[ink].lab[0],
                                                        solids[ink].lab[1], solids[ink].lab[2]));
            for (int32_t c = 0; c < 3; ++c)
                xyz[c] *= std::pow(solid[c] / paper[c], tint);
            line += std::to_string(int32_t(100.0 * tint)) + " ";
        }
        const VhVector lab = VhConvertColor(VhColorTypeLab, xyz);
        chart += line + VhString::Format("%.3f %.3f %.3f\n", lab[0], lab[1], lab[2]).CStr();
    }
    chart += "END_DATA\n";

    AmbrixProfiler profiler;
    profiler.SetOption("SrcProfile", "ProfileData");
    profiler.SetOption("SrcProfileData", chart.c_str());
    profiler.SetOption("DstProfile", DeviceLinkFogra().c_str());
    profiler.SetOption("DLType", "0");
    profiler.SetOption("Rendering", "1");
    for (int32_t i = 0; i < 6; ++i)
        profiler.SetOption(VhString::Format("ChannelInfo%d", i), solids[i].option);
    const fs::path file = VhTestFolder() / "sixinks.icc";
    DeviceLinkRun(profiler, file);
    EXPECT_EQ(profiler.GetProfile().GetHeader().colorSpace, VhFourCC("6CLR"));
    EXPECT_EQ(profiler.GetProfile().FindTag(VhFourCC("clot")), nullptr);

    DeviceLinkLcmsProfile link(file);
    ASSERT_TRUE(link.handle);
    auto* table = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(link.handle, cmsSigColorantTableTag));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(cmsNamedColorCount(table), 6u);
    const char* wantedNames[6] = {"Process Cyan", "Process Magenta", nullptr,
                                  nullptr,        "Orange",          nullptr};
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        char name[cmsMAX_PATH] = {};
        cmsUInt16Number pcs[3] = {};
        ASSERT_TRUE(
            cmsNamedColorInfo(table, cmsUInt32Number(i), name, nullptr, nullptr, pcs, nullptr));
        if (wantedNames[i])
            EXPECT_STREQ(name, wantedNames[i]);
        else
            EXPECT_GT(std::strlen(name), 0u);
        cmsCIELab lab;
        cmsLabEncoded2FloatV2(&lab, pcs);
        // Stated values are kept (as a version-2 file encodes them); the others come from the
        // chart's model of the solid ink.
        const cmsCIELab wanted{solids[i].lab[0], solids[i].lab[1], solids[i].lab[2]};
        EXPECT_LT(cmsCIE2000DeltaE(&wanted, &lab, 1, 1, 1), i == 0 ? 0.05 : 3.0)
            << name << ": " << lab.L << " " << lab.a << " " << lab.b;
    }
}
