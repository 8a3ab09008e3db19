/*
 * Checks transforms used through handles: custom callbacks, chains, colour replacement set by
 * option text, and exception chains wrapped around a sampled CMYK link. The link comes from
 * LittleCMS: SampledLink opens a device link, exposes it as a custom transform and has the engine
 * sample it into a link handle. The exception tests then compare a chain's output with that of the
 * bare link or with the pure colours a flag asks for. Held reaches the transform inside a handle,
 * which lets tests tell an unchanged handle from one whose transform was wrapped or replaced.
 */
#include "AmbriskEngineApi.h"

#include "VhABXTrafo.h"
#include "VhColorException.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhReplaceColorTrafo.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Leaves the output untouched, so the test can see both that the callback's own code is passed on
// and that nothing else writes the values.
int32_t Answers7(const double*, double*, void*)
{
    return 7;
}

int32_t Doubles(const double* in, double* out, void* calls)
{
    // The user pointer must refer to a live int32_t, since it is incremented at each call; this
    // shows how often a chain really ran the function.
    ++*static_cast<int32_t*>(calls);
    for (int32_t i = 0; i < 3; ++i)
        out[i] = in[i] * 2;
    return 0;
}

VhTrafo* Held(VhTrafoRef handle)
{
    // Unchecked cast: the handle must be a VhABXTrafo. Comparing the returned pointer before and
    // after a call shows whether the handle still holds the same transform.
    return VhABXTrafoGet(static_cast<VhABXTrafo*>(handle));
}

// LittleCMS's FOGRA29 to TR003 device link, evaluated as the caller's transform.
int32_t ApplyLcmsLink(const double* in, double* out, void* transform)
{
    // Converts a single pixel. The transform must be non-null and was set up for doubles, where
    // LittleCMS takes CMYK as ink percentages from 0 to 100.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), in, out, 1);
    return 0;
}

// The LittleCMS link sampled into a link handle of the engine.
class SampledLink
{
public:
    SampledLink()
    {
        cmsHPROFILE profile = cmsOpenProfileFromFile(VH_EXCEPTION_LINK, "r");
        if (profile)
        {
            // A device link already contains both sides, so the output profile is null. The
            // finished transform does not need the profile, which can be closed right away.
            m_Transform = cmsCreateTransform(profile, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
            cmsCloseProfile(profile);
        }
        // This handle is made even if the link could not be opened, but then the sampling below is
        // skipped, result stays -1 and the callback never sees the null transform.
        VhTrafoRef custom =
            VhNewCustomTrafoRef(4, 4, VhColorTypeCMYK, VhColorTypeCMYK, ApplyLcmsLink, m_Transform);
        handle = VhNewVhLink16Ref();
        result = m_Transform ? VhColorTrafo2Link16(handle, custom, 4) : -1;
        // The custom handle is needed only while sampling. Conversions through the link handle use
        // the sampled values afterwards.
        VhFreeVhTrafoRef(custom);
    }
    ~SampledLink()
    {
        VhFreeVhLink16Ref(handle);
        if (m_Transform) cmsDeleteTransform(m_Transform);
    }
    // The destructor frees both the link handle and the LittleCMS transform, so a copy would
    // release them a second time.
    SampledLink(const SampledLink&) = delete;
    SampledLink& operator=(const SampledLink&) = delete;

    VhTrafoRef handle = nullptr;
    int32_t result = -1;

private:
    cmsHTRANSFORM m_Transform = nullptr;
};

std::vector<double> Convert(VhTrafoRef handle, std::vector<double> in)
{
    // Sized for four output channels and preset to -1, a value no ink amount takes, so a
    // conversion that writes nothing stands out in the comparison. The input must have as many
    // values as the transform reads.
    std::vector<double> out(4, -1.0);
    EXPECT_EQ(VhDoTrafo(handle, in.data(), out.data()), 0);
    return out;
}
} // namespace

TEST(AmbriskTrafoFunctionsTest, CustomTransforms)
{
    struct Row
    {
        const char* name;
        int32_t srcDim;
        int32_t dstDim;
        VhTrafoFunc func;
        int32_t result;
    };
    // A srcDim of -1 selects the plain handle instead of a custom one. Without a function, equal
    // dimensions pass values through, while 3 to 4 has no such meaning and fails only when it is
    // converted, not when it is made.
    const Row rows[] = {{"plain transform", -1, -1, nullptr, 0},
                        {"function answering 7", 3, 3, Answers7, 7},
                        {"no function, 3 to 3", 3, 3, nullptr, 0},
                        {"no function, 3 to 4", 3, 4, nullptr, VhArgErr}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoRef handle = row.srcDim < 0
                                ? VhNewVhTrafoRef()
                                : VhNewCustomTrafoRef(row.srcDim, row.dstDim, VhColorTypeRGB,
                                                      VhColorTypeLab, row.func, nullptr);
        ASSERT_NE(handle, nullptr);
        const double in[3] = {1, 2, 3};
        double out[4] = {-1, -1, -1, -1};
        EXPECT_EQ(VhDoTrafo(handle, in, out), row.result);
        // Only the 3 to 3 row without a function gets here. The third value arrives as 3 and the
        // fourth stays -1, so no more than the destination's three values are written.
        if (row.srcDim == 3 && row.result == 0)
        {
            EXPECT_EQ(out[2], 3.0);
            EXPECT_EQ(out[3], -1.0);
        }
        // The plain transform returns 0 and yet writes nothing, so success alone does not mean
        // that the output was filled.
        if (row.result != 0 || row.srcDim < 0)
        {
            EXPECT_EQ(out[0], -1.0);
        }
        VhFreeVhTrafoRef(handle);
    }
    EXPECT_EQ(VhNewCustomTrafoRef(17, 3, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(VhDoTrafo(nullptr, nullptr, nullptr), VhArgErr);
}

TEST(AmbriskTrafoFunctionsTest, QueriesAndChains)
{
    int32_t calls = 0;
    VhTrafoRef custom = VhNewCustomTrafoRef(3, 3, VhColorTypeRGB, VhColorTypeLab, Doubles, &calls);
    EXPECT_EQ(VhGetTrafoSrcDim(custom), 3);
    EXPECT_EQ(VhGetTrafoDstDim(custom), 3);
    EXPECT_EQ(static_cast<uint32_t>(VhGetTrafoSrcType(custom)), VhColorTypeRGB);
    EXPECT_EQ(static_cast<uint32_t>(VhGetTrafoDstType(custom)), VhColorTypeLab);
    EXPECT_EQ(VhGetTrafoDstType(nullptr), 0);
    EXPECT_EQ(VhGetTrafoSrcDim(nullptr), 0);

    // The chain keeps the transform after its handle is gone.
    VhTrafoRef twice = VhConcatenateTrafos(nullptr, custom, nullptr, custom, nullptr, nullptr);
    // Transform handles are released here and below through the free calls named for
    // linearizations and links, so those calls have to go on accepting them.
    VhFreeVhLinearizationRef(custom);
    const double in[3] = {1, 2, 3};
    double out[3] = {};
    ASSERT_EQ(VhDoTrafo(twice, in, out), 0);
    // The same function runs twice, with null arguments skipped: the third value goes from 3 to 6
    // to 12, and the counter ends at 2.
    EXPECT_EQ(out[2], 12.0);
    EXPECT_EQ(calls, 2);
    VhFreeVhLink16Ref(twice);

    // A chain of nothing but nulls is still a valid handle that converts without error.
    VhTrafoRef empty = VhConcatenateTrafos(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(VhDoTrafo(empty, in, out), 0);
    VhFreeVhTrafoRef(empty);
}

TEST(AmbriskTrafoFunctionsTest, ColourReplacementOptions)
{
    struct Row
    {
        const char* name;
        const char* key;
        const char* value;
        int32_t result;
        bool replaces;
    };
    // The replaces column says whether a replacer is in place afterwards, which is separate from
    // the code: the spot without a mode fails but leaves one behind. In the row with three
    // numbers, the second "CMYK" stands where the fourth ink value is expected. The valid spot row
    // also shows that tabs, line breaks and a decimal comma are accepted.
    const Row rows[] = {
        {"mode in any case, empty value", "rEPLACEmode", "", 0, true},
        {"other key", "Replace", "1", 0, false},
        {"empty key", "", "1", 0, false},
        {"CMYK with three numbers", "ReplaceSpot", "CMYK 0 0 100 CMYK 0 0 0 100 Mode 2", VhArgErr,
         false},
        {"unknown type name", "ReplaceSpot", "Cmyk 0 0 0 100 CMYK 0 0 0 90 Mode 2", VhArgErr,
         false},
        {"spot without mode", "ReplaceSpot", "CMYK 0 0 0 100 CMYK 0 0 0 90", VhArgErr, true},
        {"spot with mode 2", "ReplaceSpot", "CMYK 0 0 0 100\tCMYK 0 0 0 90\nMode 2 Tolerance 1,5",
         0, true},
        {"gradient with three colours", "ReplaceGradient", "CMYK 0 0 0 100 CMYK 0 0 0 0 Mode 2",
         VhArgErr, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoRef handle =
            VhNewCustomTrafoRef(4, 4, VhColorTypeCMYK, VhColorTypeCMYK, nullptr, nullptr);
        VhTrafo* before = Held(handle);
        EXPECT_EQ(VhSetTrafoOption(handle, row.key, row.value), row.result);
        auto* replace =
            static_cast<VhReplaceColorTrafo*>(Held(handle)->CastTo("VhReplaceColorTrafo"));
        EXPECT_EQ(replace != nullptr, row.replaces);
        if (!row.replaces)
        {
            // The pointer must be the very same, so a refused or foreign option may not swap the
            // held transform for an equivalent one.
            EXPECT_EQ(Held(handle), before);
        }
        // Of the rows that replace, only the first has a key other than "ReplaceSpot", so this
        // covers an empty mode value, which gives flags of 255.
        if (replace && std::string(row.key) != "ReplaceSpot")
        {
            EXPECT_EQ(replace->GetFlags(), 255u);
        }
        VhFreeVhTrafoRef(handle);
    }

    // A spot replacement reaches the handle's conversions.
    VhTrafoRef handle =
        VhNewCustomTrafoRef(4, 4, VhColorTypeCMYK, VhColorTypeCMYK, nullptr, nullptr);
    ASSERT_EQ(VhSetTrafoOption(handle, "ReplaceSpot", "CMYK 0 0 0 100 CMYK 10 0 0 90 Mode 2"), 0);
    const double black[4] = {0, 0, 0, 100};
    double out[4] = {};
    // With no function the handle would pass black through as 0 0 0 100, so the 10 and 90 can only
    // come from the replacement.
    ASSERT_EQ(VhDoTrafo(handle, black, out), 0);
    EXPECT_NEAR(out[0], 10, 1e-9);
    EXPECT_NEAR(out[3], 90, 1e-9);
    // Setting the mode on a handle that already has a replacer changes that replacer's flags. The
    // cast below relies on the held transform itself being the replacer.
    EXPECT_EQ(VhSetTrafoOption(handle, "ReplaceMode", "2"), 0);
    EXPECT_EQ(static_cast<VhReplaceColorTrafo*>(Held(handle))->GetFlags(), 2u);
    VhFreeVhTrafoRef(handle);

    EXPECT_EQ(VhSetTrafoOption(nullptr, "ReplaceMode", ""), VhArgErr);
    // A handle that exists but holds no transform gives 45, where a null handle gives VhArgErr.
    VhABXTrafo emptyHandle;
    EXPECT_EQ(VhSetTrafoOption(&emptyHandle, "ReplaceMode", ""), 45);
}

TEST(AmbriskTrafoFunctionsTest, ExceptionChainAroundASampledLink)
{
    using Ex = VhColorException;
    SampledLink link;
    ASSERT_EQ(link.result, 0);
    const double tolerance = 1e-9;
    {
        SCOPED_TRACE("no flags");
        VhTrafoRef chain = VhNewExceptionTrafoRef(link.handle, 0, 1.0, nullptr);
        ASSERT_NE(chain, nullptr);
        auto* list = static_cast<VhTrafoList*>(
            VhABXTrafoGet(static_cast<VhABXTrafo*>(chain), "VhTrafoList"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 3);
        // The link sits in the middle of three transforms and is the same object the link handle
        // holds, not a duplicate.
        EXPECT_EQ(list->GetAt(1), Held(link.handle));
        // Compared without tolerance: with no flags set, the stages around the link may not alter
        // a single bit.
        for (const std::vector<double>& in :
             {std::vector<double>{0, 0, 0, 0}, {20, 40, 60, 80}, {0, 0, 0, 50}})
            EXPECT_EQ(Convert(chain, in), Convert(link.handle, in));
        VhFreeVhTrafoRef(chain);
    }
    {
        SCOPED_TRACE("IgnoreGray");
        VhTrafoRef chain = VhNewExceptionTrafoRef(link.handle, Ex::IgnoreGray, 1.0, "");
        // 12.5 is exact in binary, so the nine steps end precisely at 100 and include both ends of
        // the gray axis.
        for (double k = 0; k <= 100; k += 12.5)
        {
            SCOPED_TRACE(k);
            const std::vector<double> out = Convert(chain, {0, 0, 0, k});
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_NEAR(out[c], c == 3 ? k : 0.0, tolerance) << c;
        }
        VhFreeVhTrafoRef(chain);
    }
    {
        SCOPED_TRACE("PurePrimaries");
        VhTrafoRef chain = VhNewExceptionTrafoRef(link.handle, Ex::PurePrimaries, 1.0, "");
        for (int32_t ink = 0; ink < 3; ++ink)
            for (double v : {3.0, 45.0, 100.0})
            {
                std::vector<double> in(4, 0.0);
                in[ink] = v;
                const std::vector<double> out = Convert(chain, in);
                // The ink's own channel is compared with itself, so its amount is free to change;
                // the check is that the other three stay at 0.
                for (int32_t c = 0; c < 4; ++c)
                    EXPECT_NEAR(out[c], c == ink ? out[c] : 0.0, tolerance) << ink << " " << c;
            }
        VhFreeVhTrafoRef(chain);
    }
    {
        SCOPED_TRACE("FullCMY and PureWhite");
        VhTrafoRef chain =
            VhNewExceptionTrafoRef(link.handle, Ex::FullCMY | Ex::PureWhite, 1.0, nullptr);
        for (const std::vector<double>& in :
             {std::vector<double>{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}})
        {
            const std::vector<double> out = Convert(chain, in);
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_NEAR(out[c], in[c], tolerance) << c;
        }
        // One percent short of the full solid, the flags must have no effect, so the result has to
        // equal the bare link's exactly.
        const std::vector<double> away{99, 0, 0, 0};
        EXPECT_EQ(Convert(chain, away), Convert(link.handle, away));
        VhFreeVhTrafoRef(chain);
    }
    {
        SCOPED_TRACE("the chain holds the link");
        const std::vector<double> in{20, 40, 60, 10};
        VhTrafoRef lasting = nullptr;
        std::vector<double> expected;
        {
            // Its destructor runs at the end of this block and frees both the link handle and the
            // LittleCMS transform. The later conversion therefore works only if the chain keeps
            // the link alive by itself.
            SampledLink other;
            lasting = VhNewExceptionTrafoRef(other.handle, Ex::FullCMY, 1.0, "");
            expected = Convert(other.handle, in);
        }
        EXPECT_EQ(Convert(lasting, in), expected);
        VhFreeVhTrafoRef(lasting);
    }
}

TEST(AmbriskTrafoFunctionsTest, ExceptionChainThatCannotBeMade)
{
    SampledLink link;
    ASSERT_EQ(link.result, 0);
    VhABXTrafo emptyHandle;
    // A null handle and a handle without a transform both give null, so callers have to check the
    // result before converting.
    EXPECT_EQ(VhNewExceptionTrafoRef(nullptr, 1, 1.0, ""), nullptr);
    EXPECT_EQ(VhNewExceptionTrafoRef(&emptyHandle, 1, 1.0, ""), nullptr);
    EXPECT_EQ(
        VhNewExceptionTrafoRef(link.handle, 1, 1.0, "GridSize 66\nSpot CMYK 50 0 0 0 Border Auto"),
        nullptr);
    // The largest grid of a link sets up.
    VhTrafoRef chain =
        VhNewExceptionTrafoRef(link.handle, 1, 1.0, "GridSize 65\nSpot CMYK 50 0 0 0 Border Auto");
    EXPECT_NE(chain, nullptr);
    VhFreeVhTrafoRef(chain);
}
