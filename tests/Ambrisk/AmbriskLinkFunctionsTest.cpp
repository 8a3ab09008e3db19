#include "AmbriskEngineApi.h"

#include "VhABXTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLinkGenericTrafo.h"
#include "VhMCMergeTrafo.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string kLinkFunctionsSRGB = "/usr/share/color/icc/colord/sRGB.icc";
const std::string kLinkFunctionsFogra = VH_LUT_PROFILES_DIR "/fogra29_v2.icc";

struct LinkFunctionsSpec
{
    explicit LinkFunctionsSpec(const std::string& path) : ref(VhNewFileSpecRef())
    {
        VhName2FileSpec(ref, path.c_str());
    }
    ~LinkFunctionsSpec() { VhFreeFileSpecRef(ref); }
    LinkFunctionsSpec(const LinkFunctionsSpec&) = delete;
    LinkFunctionsSpec& operator=(const LinkFunctionsSpec&) = delete;
    VhFileSpecRef ref;
};

// CMY (0 .. 100) to RGB (0 .. 255), inverted per channel.
int32_t Invert(const double* in, double* out, void*)
{
    for (int32_t c = 0; c < 3; ++c)
        out[c] = 255.0 - 2.55 * in[c];
    return 0;
}

VhLinkGenericTrafo& LinkOf(VhTrafoRef handle)
{
    return *static_cast<VhLinkGenericTrafo*>(
        VhABXTrafoGet(static_cast<VhABXTrafo*>(handle), "VhLinkGenericTrafo"));
}

VhTrafoRef ProfileLink(const std::string& path, int32_t gridPower)
{
    LinkFunctionsSpec spec(path);
    const VhFileSpecRef specs[1] = {spec.ref};
    VhTrafoRef chain = nullptr;
    EXPECT_EQ(VhConcatICCProfiles(&chain, 1, specs, nullptr), 0);
    VhTrafoRef link = VhNewVhLink8Ref();
    EXPECT_EQ(VhColorTrafo2Link8(link, chain, gridPower), 0);
    VhFreeVhTrafoRef(chain);
    return link;
}
} // namespace

TEST(AmbriskLinkFunctionsTest, GridPowers)
{
    struct Row
    {
        const char* name;
        int32_t power;
        int32_t result;
        int32_t points;
    };
    const Row rows[] = {{"power 4", 4, 0, 17},
                        {"power 6", 6, 0, 65},
                        {"power 7", 7, VhArgErr, 0},
                        {"from the transform", 0, 0, -1}};
    VhTrafoRef custom = VhNewCustomTrafoRef(3, 3, VhColorTypeCMY, VhColorTypeRGB, Invert, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoRef link = VhNewVhLink16Ref();
        EXPECT_EQ(VhColorTrafo2Link16(link, custom, row.power), row.result);
        if (row.points > 0)
        {
            EXPECT_EQ(LinkOf(link).GetGridSize(0), row.points);
        }
        if (row.points < 0)
        {
            EXPECT_GT(LinkOf(link).GetGridSize(0), 1);
        }
        VhFreeVhLink16Ref(link);
    }
    VhTrafoRef link = VhNewVhLink8Ref();
    EXPECT_EQ(VhColorTrafo2Link8(link, nullptr, 4), VhArgErr);
    EXPECT_EQ(VhColorTrafo2Link8(custom, custom, 4), VhArgErr);
    VhFreeVhLink8Ref(link);
    VhFreeVhTrafoRef(custom);
}

TEST(AmbriskLinkFunctionsTest, ConversionsCheckTheirTransform)
{
    // A plain custom transform has no integer paths.
    VhTrafoRef custom = VhNewCustomTrafoRef(3, 3, VhColorTypeCMY, VhColorTypeRGB, Invert, nullptr);
    uint16_t in[3] = {0, 1000, 65535};
    uint16_t out[3] = {7, 7, 7};
    EXPECT_EQ(VhLink16Match(custom, 1, in, out, 3, 3, nullptr, nullptr), VhArgErr);
    EXPECT_EQ(out[0], 7);

    VhTrafoRef link = VhNewVhLink16Ref();
    ASSERT_EQ(VhColorTrafo2Link16(link, custom, 4), 0);
    EXPECT_EQ(VhLink16Match(link, 1, in, out, 2, 3, nullptr, nullptr), VhArgErr);
    ASSERT_EQ(VhLink16Match(link, 1, in, out, 3, 3, nullptr, nullptr), 0);
    EXPECT_NEAR(out[0], 65535, 2);
    EXPECT_NEAR(out[2], 0, 2);
    EXPECT_EQ(VhLink16Match(nullptr, 1, in, out, 3, 3, nullptr, nullptr), VhArgErr);
    VhFreeVhTrafoRef(link);
    VhFreeVhTrafoRef(custom);
}

TEST(AmbriskLinkFunctionsTest, ProgressCancelsAConversion)
{
    VhTrafoRef link = ProfileLink(kLinkFunctionsSRGB, 4);
    // Progress comes once per piece of 65536 pixels.
    constexpr int32_t pixels = 3 * 65536;
    std::vector<uint8_t> in(3 * pixels, 128);
    std::vector<uint8_t> out(3 * pixels);
    auto stop = [](int32_t, int32_t, void*) -> int32_t { return 56; };
    EXPECT_EQ(VhLink8Match(link, pixels, in.data(), out.data(), 3, 3, stop, nullptr), 56);
    VhFreeVhTrafoRef(link);
}

TEST(AmbriskLinkFunctionsTest, LinksThroughFiles)
{
    VhTrafoRef link = ProfileLink(kLinkFunctionsSRGB, 4);
    LinkFunctionsSpec file((VhTestFolder() / "srgb.link").string());
    ASSERT_EQ(VhSaveLink16(link, file.ref), 0);
    VhTrafoRef loaded = VhNewVhLink8Ref();
    ASSERT_EQ(VhLoadLink8(loaded, file.ref), 0);
    const uint8_t rgb[6] = {10, 128, 250, 255, 0, 64};
    uint8_t a[6] = {};
    uint8_t b[6] = {};
    ASSERT_EQ(VhLink8Match(link, 2, rgb, a, 3, 3, nullptr, nullptr), 0);
    ASSERT_EQ(VhLink8Match(loaded, 2, rgb, b, 3, 3, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 6), std::vector<uint8_t>(b, b + 6));
    EXPECT_EQ(VhSaveLink8(link, nullptr), VhArgErr);
    LinkFunctionsSpec missing((VhTestFolder() / "missing.link").string());
    EXPECT_NE(VhLoadLink8(loaded, missing.ref), 0);
    VhFreeVhTrafoRef(loaded);
    VhFreeVhTrafoRef(link);
}

TEST(AmbriskLinkFunctionsTest, MulticolourLinks)
{
    // sRGB and FOGRA29 to PCS: 3 and 4 inputs onto the same XYZ/Lab width of 3.
    LinkFunctionsSpec srgb(kLinkFunctionsSRGB);
    LinkFunctionsSpec fogra(kLinkFunctionsFogra);
    VhTrafoRef merge = VhNewVhMCLink16Ref();
    const VhFileSpecRef specs[3] = {srgb.ref, nullptr, fogra.ref};
    const int32_t powers[2] = {3, 4};
    ASSERT_EQ(VhDLProfiles2MCLink16(merge, 3, specs, powers), 0);
    auto& mc = *static_cast<VhMCMergeLinkGenericTrafo*>(
        VhABXTrafoGet(static_cast<VhABXTrafo*>(merge), "VhMCMergeLinkGenericTrafo"));
    ASSERT_EQ(mc.GetCount(), 2);
    EXPECT_EQ(
        static_cast<VhLutTrafo*>(mc.GetTrafo(0)->CastTo("VhLinkGenericTrafo"))->GetGridSize(0), 9);
    EXPECT_EQ(
        static_cast<VhLutTrafo*>(mc.GetTrafo(1)->CastTo("VhLinkGenericTrafo"))->GetGridSize(0), 17);

    // Destination widths 3 and 4: the second member is refused, the first stays.
    VhTrafoRef cmyLink = VhNewVhLink8Ref();
    VhTrafoRef custom = VhNewCustomTrafoRef(3, 3, VhColorTypeCMY, VhColorTypeRGB, Invert, nullptr);
    ASSERT_EQ(VhColorTrafo2Link8(cmyLink, custom, 3), 0);
    VhTrafoRef cmykLink = VhNewVhLink8Ref();
    VhTrafoRef cmyk = VhNewCustomTrafoRef(4, 4, VhColorTypeCMYK, VhColorTypeCMYK, nullptr, nullptr);
    ASSERT_EQ(VhColorTrafo2Link8(cmykLink, cmyk, 3), 0);
    const VhTrafoRef members[2] = {cmyLink, cmykLink};
    EXPECT_EQ(VhDLTrafos2MCLink8(merge, 2, members, nullptr), VhInvalidTrafo);
    ASSERT_EQ(mc.GetCount(), 1);
    EXPECT_EQ(mc.GetTrafo(0), VhABXTrafoGet(static_cast<VhABXTrafo*>(cmyLink)));

    EXPECT_EQ(VhDLTrafos2MCLink8(cmyLink, 2, members, nullptr), VhArgErr);
    EXPECT_EQ(VhDLTrafos2MCLink8(merge, 2, nullptr, nullptr), VhArgErr);
    for (VhTrafoRef handle : {merge, cmyLink, custom, cmykLink, cmyk})
        VhFreeVhTrafoRef(handle);
}
