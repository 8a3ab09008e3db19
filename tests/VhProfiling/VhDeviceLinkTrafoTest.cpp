/*
 * Checks the settings of a device link transform and the way it builds its chain of transforms.
 * The link is first given its type, quality, source and destination models and ink limits; Build,
 * or the first Apply, then makes the chain from them. Most tests use VhDefaultColorTrafo
 * converters as models, so they need no profile and no long search. Others set intents, metric or
 * limits and read back the values the link has settled on.
 */
#include "VhDeviceLinkTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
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

// Reads the whole profile up front, so transforms can be made from it afterwards.
VhObjectPtr<VhICCProfile> LinkTestReadProfile(const std::string& path)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(VhFileSpec(VhString(path.c_str())), VhICCReadAll);
    return profile;
}

// Turns a thrown VhError into its code, with 0 for a build that succeeds. Other exceptions pass
// through and fail the test.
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

// Types 0 to 18 have names. Numbers on either side give an empty string and not a null pointer,
// which EXPECT_STREQ would tell apart.
TEST(VhDeviceLinkTrafoTest, TypeNames)
{
    struct LinkNameRow
    {
        int32_t type;
        const char* name;
    };
    const std::vector<LinkNameRow> rows = {
        {0, "ICCTrafo"},      {1, "KeepSeparation"},    {2, "MaximizeBlack"},
        {3, "MinimizeBlack"}, {4, "ReduceBlackBy20"},   {5, "OptimizeICCTrafo"},
        {6, "CustomSeparation"}, {7, "InkControl"},     {8, "InkSaving"},
        {9, "InkSaving2"},    {10, "KeepBlack"},        {11, "PreferBlack"},
        {12, "OptimizeBlack"}, {13, "OverlaySeparation"}, {14, "Normalize"},
        {15, "OptimizeCMYK"}, {16, "OptimizeCMYSeparation"}, {17, "BlackOnly"},
        {18, "KeepSeparation+Shadows"}, {19, ""},      {-1, ""},
    };
    for (const LinkNameRow& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(VhDeviceLinkTypeName(row.type), row.name);
    }
}

// In the first two rows one model is absent. The third has both models, but type 5 also needs a
// destination profile, which a bare transform does not supply. The last uses the first number
// after the named types.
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
        // A failed build must leave the chain empty, since a partly filled one would look like a
        // finished link.
        EXPECT_EQ(link->GetChain().GetCount(), 0);
    }
}

// The factor is the share of the second intent. The link keeps the intent with the larger share
// first: 14/15 at 0.7 is stored as 15/14 with 1 - 0.7 = 0.3, while at 0.3 it stays as given. The
// pair 1/3 is not merged, so the larger share wins alone, and at 0.5 the first one does. Shares of
// 0 or 1 and equal intents also reduce to one intent with factor 0.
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
    const std::vector<LinkIntentRow> rows = {
        {1, 3, 0.7, 3, 3, 0.0},    {14, 15, 0.7, 15, 14, 0.3}, {14, 15, 0.3, 14, 15, 0.3},
        {1, 3, 0.5, 1, 1, 0.0},    {14, 15, 0.0, 14, 14, 0.0}, {14, 15, 1.0, 15, 15, 0.0},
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
        EXPECT_NEAR(link.GetIntentMergeFactor(), row.wantFactor, 1e-12);
    }
}

TEST(VhDeviceLinkTrafoTest, MetricAndLimits)
{
    VhDeviceLinkTrafo link;
    // Metric 0 is replaced by a default, while a metric such as 8 is kept.
    link.SetMetric(0, -1.0);
    EXPECT_EQ(link.GetMetric(), 21);
    link.SetMetric(8, -1.0);
    EXPECT_EQ(link.GetMetric(), 8);
    // The three limits sum to 0 and no total is given, yet the result is 300, that is 100 for each
    // of the three channels.
    link.SetInkLimits(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0), 0.0, 0);
    EXPECT_EQ(link.GetTotalLimit(), 300.0);
    // A given total stays; the sum of CMYK limits replaces a missing one.
    link.SetInkLimits(LinkTestCMYK(100, 90, 80, 70), 0.0, 1);
    EXPECT_EQ(link.GetTotalLimit(), 340.0);
    link.SetInkLimits(LinkTestCMYK(100, 90, 80, 70), 280.0, 1);
    EXPECT_EQ(link.GetTotalLimit(), 280.0);
}

// Setting an absent profile must also drop what was set before it, or the link would go on with a
// transform that belongs to another destination.
TEST(VhDeviceLinkTrafoTest, DestinationWithoutProfileClearsTheInverse)
{
    VhDeviceLinkTrafo link;
    link.SetDestinationInverseTrafo(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeCMYK),
                                    true);
    link.SetDestination(nullptr, nullptr, false);
    EXPECT_EQ(link.GetDestinationInverseTrafo(), nullptr);
    EXPECT_EQ(link.GetDstBlackPoint().GetSize(), 0);
    link.SetSourceTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    // The path names a folder and no file, so the source model set just above must be dropped as
    // well.
    link.SetSourceFile(VhFileSpec(VhString("/tmp/")));
    EXPECT_EQ(link.GetSourceTrafo(), nullptr);
}

// The source is set after the intents, with intent 14, and must give the same Lab values as the
// profile's own table for intent 3. Bare paper, CMYK 0 0 0 0, is the telling colour: relative
// tables would map it to the white point, absolute ones keep the paper's colour.
TEST(VhDeviceLinkTrafoTest, SourceProfileOfACompressionIntentUsesAbsoluteTables)
{
    auto profile = LinkTestReadProfile(LinkTestProfilePath("fogra29_v2.icc"));
    VhDeviceLinkTrafo link;
    link.SetRenderingIntents(14, 14, 0.0);
    link.SetSource(profile.Get(), nullptr, false);
    VhObjectPtr<VhTrafo> absolute(profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                                  true);
    for (const VhVector& c : {LinkTestCMYK(0, 0, 0, 0), LinkTestCMYK(30, 60, 10, 5)})
    {
        const VhVector a = link.GetSourceTrafo()->Apply(c);
        const VhVector b = absolute->Apply(c);
        ASSERT_EQ(a.GetSize(), b.GetSize());
        for (int32_t i = 0; i < a.GetSize(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9);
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
    // With no destination profile there is nothing to derive the way from Lab back to CMYK from,
    // so it is given explicitly.
    link->SetDestinationInverseTrafo(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeCMYK),
                                     true);
    link->SetInkLimits(LinkTestCMYK(100, 100, 100, 100), 400.0, 1);
    return link;
}

// Setting up a link does no work by itself: the chain is empty until a colour is applied, and that
// same call already returns a CMYK result.
TEST(VhDeviceLinkTrafoTest, FirstApplyBuilds)
{
    auto link = MakeLinkTestDirect();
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
    // The local pointer goes on holding this transform, so it is passed with false, whereas the
    // newly made ones above are passed with true.
    link->SetMergeTrafo(merge.Get(), false);
    struct MergeRow
    {
        const char* name;
        double extra5;
        double extra6;
        bool merged;
    };
    // Up to and including 0.1 an extra ink counts as absent and the merge transform answers; 0.2
    // in a single extra channel is enough to use the chain.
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
        // This must come after link->Apply, which builds the chain on the first round. The cast is
        // needed because GetChain gives a const list and Apply is not const.
        const VhVector chainOut = const_cast<VhTrafoList&>(link->GetChain()).Apply(in);
        if (row.merged)
        {
            ASSERT_EQ(out.GetSize(), 4);
            // The merge transform maps CMYK to CMYK unchanged, so a merged result is recognised by
            // the first four input values, 12, 34, 56 and 7, coming back.
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_NEAR(out[i], values[i], 1e-9);
        }
        else
        {
            ASSERT_EQ(out.GetSize(), chainOut.GetSize());
            // Both results come from the same chain and the same input, so they must be equal
            // without a tolerance.
            for (int32_t i = 0; i < out.GetSize(); ++i)
                EXPECT_EQ(out[i], chainOut[i]);
        }
    }
}
} // namespace
