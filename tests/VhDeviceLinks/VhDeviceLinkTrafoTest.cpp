/*
 * Tests a transform that leads the colours of one device straight to those of another: its
 * settings, its error codes, the moment it is built and the colours it gives. The small cases use
 * default converters instead of profiles and set quality and ink limits so that no search is
 * needed. The large ones read RGB and CMYK profiles and let LittleCMS judge, mostly by turning
 * device values into Lab and taking the dE00 between them. A link is set up first, then built by
 * Build or by its first Apply, and only then compared. Grids of evenly spaced CMYK colours supply
 * most of the inputs.
 */
#include "VhDeviceLinkTrafo.h"

#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhThread.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
VhVector LinkTestCMYK(double c, double m, double y, double k)
{
    return VhVector(4, VhColorTypeCMYK, c, m, y, k);
}

std::string LinkTestProfilePath(const char* name)
{
    return std::string(VH_LUT_PROFILES_DIR) + "/" + name;
}

VhObjectPtr<VhICCProfile> LinkTestReadProfile(const std::string& path)
{
    // The flag beside a pointer goes with its ownership: true for an object just created, false
    // where a local pointer goes on holding it. The same pattern applies to the setters of the
    // link.
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(VhFileSpec(VhString(path.c_str())), VhICCReadAll);
    return profile;
}

// Returns the code of the VhError that Build throws, or 0 when the build succeeds.
int32_t LinkBuildErrorCode(VhDeviceLinkTrafo& link)
{
    try
    {
        link.Build(nullptr);
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
    return 0;
}

TEST(VhDeviceLinkTrafoTest, TypeNames)
{
    struct LinkNameRow
    {
        int32_t type;
        const char* name;
    };
    // The valid types run from 0 to 18. The values on either side give an empty text and not a
    // null pointer, which EXPECT_STREQ would tell apart.
    const std::vector<LinkNameRow> rows = {
        {0, "ICCTrafo"},
        {1, "KeepSeparation"},
        {2, "MaximizeBlack"},
        {3, "MinimizeBlack"},
        {4, "ReduceBlackBy20"},
        {5, "OptimizeICCTrafo"},
        {6, "CustomSeparation"},
        {7, "InkControl"},
        {8, "InkSaving"},
        {9, "InkSaving2"},
        {10, "KeepBlack"},
        {11, "PreferBlack"},
        {12, "OptimizeBlack"},
        {13, "OverlaySeparation"},
        {14, "Normalize"},
        {15, "OptimizeCMYK"},
        {16, "OptimizeCMYSeparation"},
        {17, "BlackOnly"},
        {18, "KeepSeparation+Shadows"},
        {19, ""},
        {-1, ""},
    };
    for (const LinkNameRow& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(VhDeviceLinkTypeName(row.type), row.name);
    }
}

TEST(VhDeviceLinkTrafoTest, BuildErrors)
{
    struct LinkErrorRow
    {
        const char* name;
        bool source;
        bool destination;
        int32_t type;
        int32_t code;
    };
    // The codes tell which check stopped the build: a missing source is an argument error, a
    // missing destination an unexpected one. Type 5 has both models here and still fails, because
    // it needs a destination profile and not just a converter. Type 19 is the first one without a
    // name in the table above.
    const std::vector<LinkErrorRow> rows = {
        {"no source model", false, true, 1, VhArgErr},
        {"no destination model", true, false, 1, VhUnexpectedErr},
        {"optimised ICC link without destination profile", true, true, 5, VhUnexpectedErr},
        {"type beyond the table", true, true, 19, VhUndefProc},
    };
    for (const LinkErrorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
        link->SetLinkType(row.type);
        // Linearizations skipped, limits locked: the error comes before any search.
        link->SetQuality(-1, 0, 2);
        if (row.source)
            link->SetSourceTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
        if (row.destination)
            link->SetDestinationTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab),
                                      true);
        link->SetInkLimits(LinkTestCMYK(100, 100, 100, 100), 400.0, 1);
        EXPECT_EQ(LinkBuildErrorCode(*link), row.code);
        // A failed build leaves the chain empty, so no part of it stays behind for a later Apply.
        EXPECT_EQ(link->GetChain().GetCount(), 0);
    }
}

TEST(VhDeviceLinkTrafoTest, RenderingIntents)
{
    struct LinkIntentRow
    {
        int32_t intent;
        int32_t intent2;
        double factor;
        int32_t wantIntent;
        int32_t wantIntent2;
        double wantFactor;
    };
    // The setter brings its arguments into a normal form with a factor of at most 0.5. For 14 and
    // 15 at 0.7 it swaps the intents and stores 1 - 0.7 = 0.3. The pair 1 and 3 is not merged: the
    // nearer one is taken for both, 3 at 0.7 and 1 at 0.5. At a factor of 0 or 1, or with equal
    // intents, a single intent remains with factor 0.
    const std::vector<LinkIntentRow> rows = {
        {1, 3, 0.7, 3, 3, 0.0},     {14, 15, 0.7, 15, 14, 0.3}, {14, 15, 0.3, 14, 15, 0.3},
        {1, 3, 0.5, 1, 1, 0.0},     {14, 15, 0.0, 14, 14, 0.0}, {14, 15, 1.0, 15, 15, 0.0},
        {14, 14, 0.4, 14, 14, 0.0},
    };
    for (const LinkIntentRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.intent) + "/" + std::to_string(row.intent2) + " " +
                     std::to_string(row.factor));
        VhDeviceLinkTrafo link;
        link.SetRenderingIntents(row.intent, row.intent2, row.factor);
        EXPECT_EQ(link.GetIntent(), row.wantIntent);
        EXPECT_EQ(link.GetIntent2(), row.wantIntent2);
        // 1 - 0.7 is not exactly 0.3 in doubles, so the factor is compared with a small tolerance.
        EXPECT_NEAR(link.GetIntentMergeFactor(), row.wantFactor, 1e-12);
    }
}

TEST(VhDeviceLinkTrafoTest, MetricAndLimits)
{
    VhDeviceLinkTrafo link;
    link.SetMetric(0, -1.0);
    EXPECT_EQ(link.GetMetric(), 21);
    link.SetMetric(8, -1.0);
    EXPECT_EQ(link.GetMetric(), 8);
    // The zeros are not added up as limits: three RGB channels with a total of 0 give a total of
    // 300.
    link.SetInkLimits(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0), 0.0, 0);
    EXPECT_EQ(link.GetTotalLimit(), 300.0);
    // A given total stays; the sum of CMYK limits replaces a missing one.
    link.SetInkLimits(LinkTestCMYK(100, 90, 80, 70), 0.0, 1);
    EXPECT_EQ(link.GetTotalLimit(), 340.0);
    link.SetInkLimits(LinkTestCMYK(100, 90, 80, 70), 280.0, 1);
    EXPECT_EQ(link.GetTotalLimit(), 280.0);
}

TEST(VhDeviceLinkTrafoTest, DestinationWithoutProfileClearsTheInverse)
{
    VhDeviceLinkTrafo link;
    // The inverse belongs to a destination, so setting a null destination must drop it. Otherwise
    // the link would go on leading to a device that is no longer set.
    link.SetDestinationInverseTrafo(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeCMYK), true);
    link.SetDestination(nullptr, nullptr, false);
    EXPECT_EQ(link.GetDestinationInverseTrafo(), nullptr);
    EXPECT_EQ(link.GetDstBlackPoint().GetSize(), 0);
    link.SetSourceTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    // The path names a folder and no profile. The source transform set just before is dropped and
    // not kept as the model of the new source.
    link.SetSourceFile(VhFileSpec(VhString("/tmp/")));
    EXPECT_EQ(link.GetSourceTrafo(), nullptr);
}

TEST(VhDeviceLinkTrafoTest, SourceProfileOfACompressionIntentUsesAbsoluteTables)
{
    auto profile = LinkTestReadProfile(LinkTestProfilePath("fogra29_v2.icc"));
    VhDeviceLinkTrafo link;
    link.SetRenderingIntents(14, 14, 0.0);
    link.SetSource(profile.Get(), nullptr, false);
    // Intent 3 is absolute colorimetric in ICC numbering. This transform comes straight from the
    // profile and shows which tables SetSource must pick for intent 14.
    VhObjectPtr<VhTrafo> absolute(profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                                  true);
    // Paper white separates the tables clearly: relative ones map it to L* 100, absolute ones to
    // the colour of the paper itself. The second colour checks a mixed tint.
    for (const VhVector& c : {LinkTestCMYK(0, 0, 0, 0), LinkTestCMYK(30, 60, 10, 5)})
    {
        const VhVector a = link.GetSourceTrafo()->Apply(c);
        const VhVector b = absolute->Apply(c);
        ASSERT_EQ(a.GetSize(), b.GetSize());
        for (int32_t i = 0; i < a.GetSize(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9);
    }
}

// The black-point-compensation intents of a link of type 0 keep the destination's black point
// for compensation, neutral, as LittleCMS detects it for the same profile.
TEST(VhDeviceLinkTrafoTest, CompensationIntentsTakeTheDestinationsCompensationBlack)
{
    const std::string path = LinkTestProfilePath("fogra29_v2.icc");
    cmsHPROFILE peer = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    cmsCIEXYZ xyz;
    ASSERT_TRUE(cmsDetectDestinationBlackPoint(&xyz, peer, INTENT_RELATIVE_COLORIMETRIC, 0));
    // The black point was copied into xyz, so the profile is no longer needed for the conversion
    // to Lab.
    cmsCloseProfile(peer);
    cmsCIELab oracle;
    // D50 is the white of the ICC connection space, so this Lab value can be compared with the
    // black point that the link stores.
    cmsXYZ2Lab(cmsD50_XYZ(), &oracle, &xyz);

    struct CompensationBlackRow
    {
        const char* name;
        int32_t linkType;
        int32_t intent;
        bool stored;
        double tolerance;
    };
    // The last two rows share intent 10 and differ in the link type alone, which shows that the
    // type decides whether the black point is stored. The tolerance of a row without a stored
    // black point is not used.
    const CompensationBlackRow rows[] = {
        {"perceptual compensation", 0, 9, true, 0.5},
        {"relative compensation", 0, 10, true, 0.5},
        {"a link that inverts the destination", 1, 10, false, 0.0},
    };
    auto profile = LinkTestReadProfile(path);
    for (const CompensationBlackRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDeviceLinkTrafo link;
        link.SetLinkType(row.linkType);
        link.SetRenderingIntents(row.intent, row.intent, 0.0);
        link.SetDestination(profile.Get(), nullptr, false);
        const VhVector& black = link.GetDstBlackPoint();
        if (!row.stored)
        {
            EXPECT_EQ(black.GetSize(), 0);
            continue;
        }
        ASSERT_EQ(black.GetSize(), 3);
        EXPECT_EQ(black.GetType(), VhColorTypeLab);
        EXPECT_NEAR(black[0], oracle.L, row.tolerance);
        // a* and b* must be exactly zero, so no tint of the profile's black may remain. Only L* is
        // compared with LittleCMS, within the row's tolerance.
        EXPECT_EQ(black[1], 0.0);
        EXPECT_EQ(black[2], 0.0);
    }
}

// A link between two CMYK converters: no profile, no search beyond the direct transform.
VhObjectPtr<VhDeviceLinkTrafo> MakeLinkTestDirect()
{
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(0);
    link->SetQuality(-1, 0, 2);
    link->SetSourceTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    link->SetDestinationTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    link->SetDestinationInverseTrafo(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeCMYK),
                                     true);
    // 400 is the sum of four full channels, so the total limit cuts no colour.
    link->SetInkLimits(LinkTestCMYK(100, 100, 100, 100), 400.0, 1);
    return link;
}

TEST(VhDeviceLinkTrafoTest, FirstApplyBuilds)
{
    auto link = MakeLinkTestDirect();
    // Nothing here calls Build: the chain is empty until the first Apply fills it.
    EXPECT_EQ(link->GetChain().GetCount(), 0);
    const VhVector out = link->Apply(LinkTestCMYK(0, 0, 0, 0));
    EXPECT_GT(link->GetChain().GetCount(), 0);
    EXPECT_EQ(out.GetType(), VhColorTypeCMYK);
    EXPECT_EQ(link->GetSrcType(), VhColorTypeCMYK);
}

TEST(VhDeviceLinkTrafoTest, MergeTransformForInputsWithoutExtraInk)
{
    // A six-channel source whose first four channels are CMYK.
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(0);
    link->SetQuality(-1, 0, 2);
    link->SetSourceTrafo(new VhDefaultColorTrafo(VhNColorType(6), VhColorTypeLab), true);
    link->SetDestinationTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    link->SetDestinationInverseTrafo(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeCMYK),
                                     true);
    link->SetInkLimits(LinkTestCMYK(100, 100, 100, 100), 400.0, 1);
    // The merge transform answers a marker colour.
    VhObjectPtr<VhTrafo> merge(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeCMYK), true);
    // The local pointer goes on holding the merge transform, hence false.
    link->SetMergeTrafo(merge.Get(), false);
    struct MergeRow
    {
        const char* name;
        double extra5;
        double extra6;
        bool merged;
    };
    // The bound for an extra ink is 0.1 and belongs to the merged side. One extra above it, as in
    // 0.2 and 0, is enough to send the colour through the chain.
    const std::vector<MergeRow> rows = {
        {"extras 0.05", 0.05, 0.05, true},
        {"extra at 0.1", 0.1, 0.0, true},
        {"extra 0.2", 0.2, 0.0, false},
    };
    for (const MergeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double values[] = {12.0, 34.0, 56.0, 7.0, row.extra5, row.extra6};
        const VhVector in(6, VhNColorType(6), values);
        const VhVector out = link->Apply(in);
        // Applies the chain directly and so passes by the link's choice between the chain and the
        // merge transform. This comes after link->Apply, because a link's first Apply builds the
        // chain. The cast is there because GetChain hands the list out as const.
        const VhVector chainOut = const_cast<VhTrafoList&>(link->GetChain()).Apply(in);
        if (row.merged)
        {
            ASSERT_EQ(out.GetSize(), 4);
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_NEAR(out[i], values[i], 1e-9);
        }
        else
        {
            ASSERT_EQ(out.GetSize(), chainOut.GetSize());
            for (int32_t i = 0; i < out.GetSize(); ++i)
                EXPECT_EQ(out[i], chainOut[i]);
        }
    }
}
} // namespace

namespace
{
// LittleCMS transforms in doubles: device values 0..100 (CMYK) or 0..1 (RGB), Lab as is.
struct LinkOracle
{
    // All handles start as null, so the destructor can tell which of them were really created.
    cmsHPROFILE src = nullptr;
    cmsHPROFILE dst = nullptr;
    cmsHPROFILE lab = nullptr;
    cmsHTRANSFORM link = nullptr;
    cmsHTRANSFORM srcToLab = nullptr;
    cmsHTRANSFORM dstToLab = nullptr;
    cmsHTRANSFORM labToDst = nullptr;

    // The transforms all use relative colorimetric. A link compared with them has to be set to the
    // same intent, which is 1 in the ICC numbering, or the comparison measures the intents instead
    // of the link.
    LinkOracle(const std::string& srcPath, const std::string& dstPath, cmsUInt32Number srcFormat,
               cmsUInt32Number dstFormat)
    {
        src = cmsOpenProfileFromFile(srcPath.c_str(), "r");
        dst = cmsOpenProfileFromFile(dstPath.c_str(), "r");
        lab = cmsCreateLab4Profile(nullptr);
        // Unoptimised: the precalculated table of an optimised transform would add its own error.
        link = cmsCreateTransform(src, srcFormat, dst, dstFormat, INTENT_RELATIVE_COLORIMETRIC,
                                  cmsFLAGS_NOOPTIMIZE);
        srcToLab =
            cmsCreateTransform(src, srcFormat, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        dstToLab =
            cmsCreateTransform(dst, dstFormat, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        labToDst =
            cmsCreateTransform(lab, TYPE_Lab_DBL, dst, dstFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
    }
    ~LinkOracle()
    {
        for (cmsHTRANSFORM t : {link, srcToLab, dstToLab, labToDst})
            if (t) cmsDeleteTransform(t);
        for (cmsHPROFILE p : {src, dst, lab})
            if (p) cmsCloseProfile(p);
    }
    // A copy would hold the same handles, and the second destructor would release them again.
    LinkOracle(const LinkOracle&) = delete;
    LinkOracle& operator=(const LinkOracle&) = delete;
    // The tests assert this before the first transform is used, so a profile that cannot be opened
    // ends the test there.
    bool Ready() const { return link && srcToLab && dstToLab && labToDst; }
};

// The device values must be in the units of the transform's input format. Results of the link in
// RGB run from 0 to 255 and have to be divided by 255 first.
cmsCIELab LinkOracleLab(cmsHTRANSFORM toLab, const double* device)
{
    cmsCIELab lab;
    cmsDoTransform(toLab, device, &lab, 1);
    return lab;
}

// The largest ΔE00 of a round trip through the destination: small inside its gamut.
double LinkOracleRoundTrip(LinkOracle& oracle, const cmsCIELab& lab)
{
    // Four entries hold a CMYK result and have room to spare for an RGB one.
    double device[4] = {0, 0, 0, 0};
    cmsDoTransform(oracle.labToDst, &lab, device, 1);
    const cmsCIELab back = LinkOracleLab(oracle.dstToLab, device);
    // A colour outside the gamut is moved to one that can be printed, so it comes back changed.
    // The callers take a distance below 0.5 as lying inside.
    return cmsCIE2000DeltaE(&lab, &back, 1, 1, 1);
}

const char* const kLinkTestSRGB = "/usr/share/color/icc/sRGB.icc";
const char* const kLinkTestAdobeRGB = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

TEST(VhDeviceLinkTrafoOracleTest, RGBToRGBAtTheBaseIntentMatchesLittleCMS)
{
    LinkOracle oracle(kLinkTestSRGB, kLinkTestAdobeRGB, TYPE_RGB_DBL, TYPE_RGB_DBL);
    ASSERT_TRUE(oracle.Ready());
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(1);
    // Both intents are the relative colorimetric one that the oracle uses, so the merge factor has
    // no part in the result.
    link->SetRenderingIntents(1, 1, 0.0);
    link->SetSourceFile(VhFileSpec(VhString(kLinkTestSRGB)));
    link->SetDestinationFile(VhFileSpec(VhString(kLinkTestAdobeRGB)));
    link->Build(nullptr);
    double inside = 0.0;
    double overall = 0.0;
    int32_t insideCount = 0;
    const int32_t steps = 9;
    for (int32_t r = 0; r < steps; ++r)
        for (int32_t g = 0; g < steps; ++g)
            for (int32_t b = 0; b < steps; ++b)
            {
                // Nine steps give the values 0, 0.125 and so on up to 1, and 9 * 9 * 9 = 729
                // colours in all.
                const double rgb[3] = {r / (steps - 1.0), g / (steps - 1.0), b / (steps - 1.0)};
                double expected[3];
                cmsDoTransform(oracle.link, rgb, expected, 1);
                const VhVector out = link->Apply(
                    VhVector(3, VhColorTypeRGB, rgb[0] * 255.0, rgb[1] * 255.0, rgb[2] * 255.0));
                const double ours[3] = {out[0] / 255.0, out[1] / 255.0, out[2] / 255.0};
                // Both results pass through LittleCMS's model of the destination, so what is
                // measured is a difference of colour and not of RGB numbers.
                const cmsCIELab a = LinkOracleLab(oracle.dstToLab, expected);
                const cmsCIELab c = LinkOracleLab(oracle.dstToLab, ours);
                const double de = cmsCIE2000DeltaE(&a, &c, 1, 1, 1);
                overall = std::max(overall, de);
                // Well inside: no channel of LittleCMS's result near the cube's surface.
                const double lo = std::min({expected[0], expected[1], expected[2]});
                const double hi = std::max({expected[0], expected[1], expected[2]});
                // Near the surface the two programs may clip differently. Such colours count
                // towards the overall maximum, which is recorded but not judged.
                if (lo > 0.03 && hi < 0.97)
                {
                    inside = std::max(inside, de);
                    ++insideCount;
                }
            }
    RecordProperty("MaxDeltaE00Inside", std::to_string(inside));
    RecordProperty("MaxDeltaE00All", std::to_string(overall));
    std::printf("sRGB to AdobeRGB: %d colours inside, max dE00 %.4f inside, %.4f over all\n",
                insideCount, inside, overall);
    // Without this check a run with no colour inside would leave the maximum at 0 and pass.
    EXPECT_GT(insideCount, 50);
    EXPECT_LE(inside, 0.05);
}

TEST(VhDeviceLinkTrafoOracleTest, CMYKType0MatchesLittleCMS)
{
    const std::string fogra = LinkTestProfilePath("fogra29_v2.icc");
    const std::string tr003 = LinkTestProfilePath("tr003_v2.icc");
    LinkOracle oracle(fogra, tr003, TYPE_CMYK_DBL, TYPE_CMYK_DBL);
    ASSERT_TRUE(oracle.Ready());
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(0);
    link->SetRenderingIntents(1, 1, 0.0);
    link->SetSourceFile(VhFileSpec(VhString(fogra.c_str())));
    link->SetDestinationFile(VhFileSpec(VhString(tr003.c_str())));
    link->Build(nullptr);
    double inside = 0.0;
    double overall = 0.0;
    int32_t insideCount = 0;
    const int32_t steps = 5;
    for (int32_t i = 0; i < steps * steps * steps * steps; ++i)
    {
        double cmyk[4];
        // The index is read as a number of four digits in base 5, with cyan as the lowest digit.
        // For i = 7 the digits are 2, 1, 0, 0, which gives C 50, M 25, Y 0 and K 0.
        int32_t rest = i;
        for (double& v : cmyk)
        {
            v = 100.0 * (rest % steps) / (steps - 1.0);
            rest /= steps;
        }
        double expected[4];
        cmsDoTransform(oracle.link, cmyk, expected, 1);
        const VhVector in = LinkTestCMYK(cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
        const VhVector out = link->Apply(in);
        // The link's own two transforms applied by hand, source to Lab and then Lab to
        // destination. Comparing with them separates what the link adds from what the profile
        // models differ by.
        const VhVector plain =
            link->GetDestinationInverseTrafo()->Apply(link->GetSourceTrafo()->Apply(in));
        const double ours[4] = {out[0], out[1], out[2], out[3]};
        const cmsCIELab a = LinkOracleLab(oracle.dstToLab, expected);
        const cmsCIELab c = LinkOracleLab(oracle.dstToLab, ours);
        const double de = cmsCIE2000DeltaE(&a, &c, 1, 1, 1);
        overall = std::max(overall, de);
        const cmsCIELab source = LinkOracleLab(oracle.srcToLab, cmyk);
        // Only colours that the destination can print are judged. For the others the two programs
        // may choose different substitutes, so they appear in the printed overall maximum alone.
        if (LinkOracleRoundTrip(oracle, source) < 0.5)
        {
            inside = std::max(inside, de);
            ++insideCount;
            // Inside the gamut the link adds nothing to the two profile transforms but the
            // cleaning of traces of ink.
            for (int32_t ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(out[ch], plain[ch], 0.01);
        }
    }
    std::printf("FOGRA29 to TR003 type 0: %d colours inside, max dE00 %.4f inside, %.4f over all\n",
                insideCount, inside, overall);
    EXPECT_GT(insideCount, 50);
    // The source profile's own tables differ from LittleCMS's evaluation by up to 0.42 here (the
    // destination's agree within 0.01 of a percent); the link itself adds nothing (above).
    EXPECT_LE(inside, 0.45);
}
} // namespace

namespace
{
// FOGRA29 to TR003, keep separation, relative colorimetric; the models sampled into tables but
// the link not optimised, so every colour goes through the search.
VhObjectPtr<VhDeviceLinkTrafo> MakeLinkTestKeepSeparation(uint32_t exceptionFlags, double total)
{
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(1);
    link->SetRenderingIntents(1, 1, 0.0);
    link->SetSourceFile(VhFileSpec(VhString(LinkTestProfilePath("fogra29_v2.icc").c_str())));
    link->SetDestinationFile(VhFileSpec(VhString(LinkTestProfilePath("tr003_v2.icc").c_str())));
    link->SetQuality(0, 0, 0);
    link->SetExceptions(exceptionFlags, 0, 0.01, 100.0, VhString());
    // A total of 0 skips the call, and the link keeps the limits it sets for itself.
    if (total > 0.0) link->SetInkLimits(LinkTestCMYK(100, 100, 100, 100), total, 1);
    link->Build(nullptr);
    return link;
}

// Gives steps^4 colours, 625 for 5 steps, with cyan changing fastest and both 0 and 100 included.
// It needs at least 2 steps, because steps - 1 is the divisor.
std::vector<VhVector> LinkTestGrid(int32_t steps)
{
    std::vector<VhVector> colors;
    for (int32_t i = 0; i < steps * steps * steps * steps; ++i)
    {
        double v[4];
        int32_t rest = i;
        for (double& x : v)
        {
            x = 100.0 * (rest % steps) / (steps - 1.0);
            rest /= steps;
        }
        colors.push_back(LinkTestCMYK(v[0], v[1], v[2], v[3]));
    }
    return colors;
}

// The ends are sampled, the nodes searched and the tables refined on every processor; the link
// must not depend on how many there are.
TEST(VhDeviceLinkTrafoOracleTest, OptimisedLinkIsTheSameOnOneProcessor)
{
    // Builds a new link from the same files and settings on each call, so the number of processors
    // is all that differs between the two results.
    const auto build = []
    {
        VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
        link->SetLinkType(1);
        link->SetRenderingIntents(1, 1, 0.0);
        link->SetSourceFile(VhFileSpec(VhString(LinkTestProfilePath("fogra29_v2.icc").c_str())));
        link->SetDestinationFile(VhFileSpec(VhString(LinkTestProfilePath("tr003_v2.icc").c_str())));
        // Quality 3 instead of the 0 of the helper above, so that the tables are optimised as well
        // and that part of the work is covered.
        link->SetQuality(3, 0, 0);
        link->Build(nullptr);
        std::vector<VhVector> out;
        for (const VhVector& color : LinkTestGrid(5))
            out.push_back(link->Apply(color));
        return out;
    };
    // Declared outside the block, so that the colours outlast the pin to one processor, which ends
    // with the block.
    std::vector<VhVector> alone;
    {
        const VhTestOneProcessor pinned;
        // If the pin had no effect, both builds would run alike and the comparison would prove
        // nothing.
        ASSERT_EQ(VhProcessorCount(), 1);
        alone = build();
    }
    const std::vector<VhVector> split = build();
    // Has to stop the test on a mismatch, because the loop indexes both vectors with one counter.
    ASSERT_EQ(split.size(), alone.size());
    for (size_t i = 0; i < split.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(VhVectorsEqual(split[i], alone[i]));
    }
}

TEST(VhDeviceLinkTrafoOracleTest, KeepSeparationReachesTheSourceColour)
{
    LinkOracle oracle(LinkTestProfilePath("fogra29_v2.icc"), LinkTestProfilePath("tr003_v2.icc"),
                      TYPE_CMYK_DBL, TYPE_CMYK_DBL);
    ASSERT_TRUE(oracle.Ready());
    auto link = MakeLinkTestKeepSeparation(0, 0.0);
    double sum = 0.0;
    double worst = 0.0;
    int32_t count = 0;
    // The target is the source colour itself and not the answer of LittleCMS's link: the Lab of
    // the input under the source profile is compared with the Lab of the output under the
    // destination profile.
    for (const VhVector& in : LinkTestGrid(5))
    {
        const double cmyk[4] = {in[0], in[1], in[2], in[3]};
        const cmsCIELab source = LinkOracleLab(oracle.srcToLab, cmyk);
        // A colour that the destination cannot print would be missed by a perfect search too, so
        // it is left out.
        if (LinkOracleRoundTrip(oracle, source) >= 0.5) continue;
        const VhVector out = link->Apply(in);
        const double reached[4] = {out[0], out[1], out[2], out[3]};
        const cmsCIELab lab = LinkOracleLab(oracle.dstToLab, reached);
        const double de = cmsCIE2000DeltaE(&source, &lab, 1, 1, 1);
        sum += de;
        worst = std::max(worst, de);
        ++count;
    }
    // Ends the test before the mean is formed, so count is not zero where it divides the sum.
    ASSERT_GT(count, 20);
    std::printf("KeepSeparation FOGRA29 to TR003: %d colours, mean dE00 %.3f, max %.3f\n", count,
                sum / count, worst);
    EXPECT_LE(sum / count, 1.0);
    EXPECT_LE(worst, 3.0);
}
} // namespace

namespace
{
TEST(VhDeviceLinkTrafoOracleTest, KeepSeparationBlackRules)
{
    {
        SCOPED_TRACE("pure black and ignore gray keep black-only inputs black-only");
        auto link = MakeLinkTestKeepSeparation(
            VhColorException::PureBlack | VhColorException::IgnoreGray, 0.0);
        // Both ends are included: paper and solid black have to stay free of C, M and Y just like
        // the tints between them.
        for (double k : {0.0, 10.0, 25.0, 50.0, 75.0, 90.0, 100.0})
        {
            SCOPED_TRACE(k);
            const VhVector out = link->Apply(LinkTestCMYK(0, 0, 0, k));
            EXPECT_NEAR(out[0] + out[1] + out[2], 0.0, 1e-6);
        }
    }
    {
        SCOPED_TRACE("black overprint keeps solid black");
        auto link = MakeLinkTestKeepSeparation(VhColorException::BlackOverprint, 0.0);
        // Solid black is tried alone and under other inks. Only K is checked, so the link is free
        // to change the other three.
        for (const VhVector& in : {LinkTestCMYK(0, 0, 0, 100), LinkTestCMYK(40, 30, 20, 100),
                                   LinkTestCMYK(100, 0, 60, 100)})
            EXPECT_NEAR(link->Apply(in)[3], 100.0, 1e-9);
    }
}

// A press linked to itself with the source's black kept and no ink-range saving hands every
// colour through; the plain keep-separation search trades some C, M, Y of four-ink colours for
// black of the same colour.
TEST(VhDeviceLinkTrafoOracleTest, KeepSourceBlackHandsAPressThrough)
{
    struct KeepBlackRow
    {
        const char* name;
        bool keepBlack;
        bool passes;
    };
    // The second row is the counter-test: with the switch off, some ink must change by more than 1
    // %. If both rows passed the colours through, the first would say nothing about the switch.
    const KeepBlackRow rows[] = {{"source black kept", true, true},
                                 {"keep-separation search", false, false}};
    for (const KeepBlackRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
        link->SetLinkType(1);
        link->SetKeepSourceBlack(row.keepBlack);
        EXPECT_EQ(link->GetKeepSourceBlack(), row.keepBlack);
        link->SetRenderingIntents(1, 1, 0.0);
        // One file serves as source and destination, so each input already prints the colour that
        // is wanted, and an unchanged colour is a correct answer.
        const VhFileSpec press(VhString(LinkTestProfilePath("fogra29_v2.icc").c_str()));
        link->SetSourceFile(press);
        link->SetDestinationFile(press);
        link->SetInkRangeOptimization(0.0, 1.0);
        link->SetQuality(0, 0, 0);
        link->Build(nullptr);
        // Four-ink colours away from the cube's faces, where the two searches part.
        std::mt19937 random(89);
        // The generator is made anew with a fixed seed for each row, so both rows are tried on the
        // same 40 colours.
        std::uniform_real_distribution<double> ink(10.0, 80.0);
        double worst = 0.0;
        for (int32_t i = 0; i < 40; ++i)
        {
            // C++ leaves open in which order the four arguments are evaluated, so another compiler
            // may give a draw to another ink. The test needs only that all four lie between 10 and
            // 80.
            const VhVector in = LinkTestCMYK(ink(random), ink(random), ink(random), ink(random));
            const VhVector out = link->Apply(in);
            for (int32_t ch = 0; ch < 4; ++ch)
                worst = std::max(worst, std::abs(out[ch] - in[ch]));
        }
        std::printf("FOGRA29 to itself, %s: largest change %.3f %%\n", row.name, worst);
        if (row.passes)
            EXPECT_LE(worst, 1.0);
        else
            EXPECT_GT(worst, 1.0);
    }
}

TEST(VhDeviceLinkTrafoOracleTest, KeepSeparationKeepsTheTotalLimit)
{
    auto link = MakeLinkTestKeepSeparation(0, 300.0);
    // Nine steps give 9^4 = 6561 colours, and the loop below adds 2000 more.
    std::vector<VhVector> inputs = LinkTestGrid(9);
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    // Random colours fall between the even steps of the grid, where a limit that is kept only at
    // regular points could be passed.
    for (int32_t i = 0; i < 2000; ++i)
        inputs.push_back(
            LinkTestCMYK(percent(random), percent(random), percent(random), percent(random)));
    double largest = 0.0;
    for (const VhVector& in : inputs)
        largest = std::max(largest, link->Apply(in).Sum());
    std::printf("KeepSeparation with total 300: largest sum %.3f over %zu inputs\n", largest,
                inputs.size());
    // The link may pass its limit by half a percent point, here and for the lower total below.
    EXPECT_LE(largest, 300.5);
    // TR003's own tables stay near 300; a lower total makes the limit act.
    auto lower = MakeLinkTestKeepSeparation(0, 240.0);
    double largestLower = 0.0;
    for (const VhVector& in : LinkTestGrid(5))
        largestLower = std::max(largestLower, lower->Apply(in).Sum());
    EXPECT_LE(largestLower, 240.5);
    // The lower bound shows that the limit is made use of: a link that printed far too little ink
    // would pass the upper bound alone.
    EXPECT_GT(largestLower, 230.0);
}
} // namespace

namespace
{
// A press linked to itself through the colour engine's link of two profile files, on colprof's
// FOGRA39 profiles with a Lab and with an XYZ connection space, judged by LittleCMS: the
// destination's ink maximum is its darkest colour, with full black, and carries its total ink;
// keeping the separation prints the full-black colours of the 6^4 grid as they are; the plain
// link reaches the total LittleCMS's link of the pair reaches and never passes its limit. An XYZ
// table's answer to XYZ 0/0/0 (cyan and black) once became the ink maximum there: every
// full-black colour was pulled to its total of some 190 %.
TEST(VhDeviceLinkTrafoOracleTest, APressLinkedToItselfWhateverItsConnectionSpace)
{
    struct SelfLinkRow
    {
        const char* file;
        // ΔE00 p95 of the full-black colours: the XYZ table's model bends more in the shadows,
        // and the link's nodes follow it less closely.
        double fullBlackTolerance;
    };
    const SelfLinkRow rows[] = {{"fogra39_v2.icc", 1.0}, {"fogra39_xyz_v2.icc", 1.5}};
    for (const SelfLinkRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        const std::string path = LinkTestProfilePath(row.file);
        // Source and destination are the same file, so dstToLab can turn both the wanted and the
        // printed values into Lab.
        LinkOracle oracle(path, path, TYPE_CMYK_DBL, TYPE_CMYK_DBL);
        ASSERT_TRUE(oracle.Ready());
        const VhFileSpec press(VhString(path.c_str()));

        // This link and the one below differ in the last argument only: 0 for the plain link, 1
        // for the one that keeps the separation, like the type numbers used above.
        VhObjectPtr<VhDeviceLinkTrafo> plain(VhCreateDeviceLinkTrafo(press, press, 1, 0), true);
        const VhVector inkMax = plain->GetInkLimits();
        ASSERT_EQ(inkMax.GetSize(), 4);
        EXPECT_NEAR(inkMax[3], 100.0, 0.5);
        // The ink maximum and the total limit are read separately and must agree: the four inks
        // together make up the total.
        EXPECT_NEAR(inkMax.Sum(), plain->GetTotalLimit(), 0.5);
        double reached = 0.0, peer = 0.0;
        for (const VhVector& in : LinkTestGrid(6))
        {
            const double cmyk[4] = {in[0], in[1], in[2], in[3]};
            double out[4];
            cmsDoTransform(oracle.link, cmyk, out, 1);
            // The largest total of LittleCMS's link is taken over the same grid as ours, so
            // neither side has colours that the other did not see.
            peer = std::max(peer, out[0] + out[1] + out[2] + out[3]);
            reached = std::max(reached, plain->Apply(in).Sum());
        }
        // Checked in both directions: for a peer total of 300 the link has to reach between 294
        // and 306.
        EXPECT_NEAR(reached, peer, 0.02 * peer) << "the total LittleCMS's link reaches";
        EXPECT_LE(reached, plain->GetTotalLimit() + 0.5);

        VhObjectPtr<VhDeviceLinkTrafo> keep(VhCreateDeviceLinkTrafo(press, press, 1, 1), true);
        std::vector<double> errors;
        for (const VhVector& in : LinkTestGrid(6))
        {
            // Six steps are 20 apart, and the last is 100.0 * 5 / 5.0, exactly 100, so comparing
            // doubles works here. Of the 6^4 = 1296 colours, 6^3 = 216 have full black.
            if (in[3] < 100.0) continue;
            const double cmyk[4] = {in[0], in[1], in[2], in[3]};
            const VhVector out = keep->Apply(in);
            const double printed[4] = {out[0], out[1], out[2], out[3]};
            const cmsCIELab wanted = LinkOracleLab(oracle.dstToLab, cmyk);
            const cmsCIELab got = LinkOracleLab(oracle.dstToLab, printed);
            errors.push_back(cmsCIE2000DeltaE(&wanted, &got, 1, 1, 1));
        }
        std::sort(errors.begin(), errors.end());
        // For 216 sorted errors the index is 0.95 * 215 = 204.25, cut to 204. The 11 larger errors
        // may go over the tolerance without failing the test.
        const double p95 = errors[size_t(0.95 * double(errors.size() - 1))];
        EXPECT_LE(p95, row.fullBlackTolerance) << "full-black colours";
        std::printf("%s to itself: ink maximum %.1f/%.1f/%.1f/%.1f, plain link total %.1f "
                    "(LittleCMS %.1f, limit %.1f), full-black p95 dE00 %.2f\n",
                    row.file, inkMax[0], inkMax[1], inkMax[2], inkMax[3], reached, peer,
                    plain->GetTotalLimit(), p95);
    }
}
} // namespace

namespace
{
TEST(VhDeviceLinkTrafoOracleTest, AutomaticBypassToneValuesAndFullBlack)
{
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(1);
    link->SetRenderingIntents(1, 1, 0.0);
    link->SetSourceFile(VhFileSpec(VhString(LinkTestProfilePath("fogra29_v2.icc").c_str())));
    link->SetDestinationFile(VhFileSpec(VhString(LinkTestProfilePath("tr003_v2.icc").c_str())));
    link->SetQuality(0, 0, 0);
    link->SetExceptions(VhColorException::FullBlack | VhColorException::PreserveTVI, 0, 0.01, -1.0,
                        VhString());
    link->Build(nullptr);
    // The input sums to 400 and has to come back exactly. TR003's own tables stay near a total of
    // 300, so an answer taken from them would fail.
    const VhVector full = link->Apply(LinkTestCMYK(100, 100, 100, 100));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(full[i], 100.0);
    // Paper stays paper.
    const VhVector paper = link->Apply(LinkTestCMYK(0, 0, 0, 0));
    EXPECT_NEAR(paper.Sum(), 0.0, 1e-6);
}

TEST(VhDeviceLinkTrafoTest, HeldInkModelIsTheSourceModel)
{
    VhDeviceLinkTrafo link;
    EXPECT_EQ(link.GetInkModel(), nullptr);
    VhObjectPtr<VhTrafo> model(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    // The link returns the very object it was given and not a copy. The local pointer still holds
    // the model, hence false.
    link.SetInkModel(model.Get(), false);
    EXPECT_EQ(link.GetInkModel(), model.Get());
    // No source transform: the held model builds the link.
    link.SetLinkType(0);
    link.SetQuality(-1, 0, 2);
    link.SetDestinationTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    link.SetDestinationInverseTrafo(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeCMYK), true);
    link.SetInkLimits(LinkTestCMYK(100, 100, 100, 100), 400.0, 1);
    // The build succeeds with no source transform set, so the held model has taken its place.
    EXPECT_EQ(LinkBuildErrorCode(link), 0);
    // Taking the model away leaves the link without a source. Build then fails with the code for a
    // missing source model, so the earlier success does not cover up the lack.
    link.SetInkModel(nullptr, false);
    EXPECT_EQ(LinkBuildErrorCode(link), VhArgErr);
}
} // namespace
