/*
 * Builds a lookup-table profile from a colour transform, writes it to disk and compares
 * LittleCMS's reading of that file with the transform itself, colour by colour. LcmsLink holds the
 * LittleCMS side, and the table of rows gives the scales that bring both sides to the same units.
 * The second test passes arguments the build refuses and checks the error code and the profile's
 * state afterwards.
 */
#include "VhICCProfileAuto.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

namespace
{
// LittleCMS names no float CMY format; ink values are 0..100 as for CMYK.
constexpr cmsUInt32Number kCMYDouble =
    FLOAT_SH(1) | COLORSPACE_SH(PT_CMY) | CHANNELS_SH(3) | BYTES_SH(0);

// LittleCMS's reading of a link or abstract profile, in its float formats.
class LcmsLink
{
public:
    LcmsLink(const std::string& path, cmsUInt32Number in, cmsUInt32Number out)
    {
        m_Profile = cmsOpenProfileFromFile(path.c_str(), "r");
        // The output profile is null because a link or abstract profile already holds both ends of
        // the conversion. If opening or linking fails, m_Link stays null and IsValid reports it.
        if (m_Profile)
            m_Link = cmsCreateTransform(m_Profile, in, nullptr, out, INTENT_PERCEPTUAL, 0);
    }
    ~LcmsLink()
    {
        if (m_Link) cmsDeleteTransform(m_Link);
        if (m_Profile) cmsCloseProfile(m_Profile);
    }
    // A copy would hold the same two handles, and both destructors would close them.
    LcmsLink(const LcmsLink&) = delete;
    LcmsLink& operator=(const LcmsLink&) = delete;

    cmsHPROFILE Profile() const { return m_Profile; }
    bool IsValid() const { return m_Link != nullptr; }
    // Converts one colour. The input needs one value per channel of the input format, and IsValid
    // must have been true.
    std::vector<double> Apply(const std::vector<double>& in, size_t outputs) const
    {
        std::vector<double> out(outputs);
        cmsDoTransform(m_Link, in.data(), out.data(), 1);
        return out;
    }

private:
    cmsHPROFILE m_Profile = nullptr;
    cmsHTRANSFORM m_Link = nullptr;
};
} // namespace

// The table reproduces the transform as LittleCMS reads the written file; header and tags as
// the class of the two colour types asks.
TEST(VhICCProfileAutoTest, BuildFromTrafo)
{
    struct Row
    {
        const char* name;
        VhColorType src;
        VhColorType dst;
        cmsUInt32Number inFormat;
        cmsUInt32Number outFormat;
        // LittleCMS scale of the engine's values on each side.
        double inScale;
        // LittleCMS results are divided by this, so an RGB result of 0.5 becomes 0.5 / (1 / 255) =
        // 127.5 before the comparison.
        double outScale;
        // Nodes per input channel: 9 over three channels gives 729 nodes, 11 over four gives
        // 14641.
        int32_t grid;
        uint32_t deviceClass;
        cmsColorSpaceSignature lcmsSpace;
        double tolerance;
    };
    const Row rows[] = {
        {"RGB to CMY", VhColorTypeRGB, VhColorTypeCMY, TYPE_RGB_DBL, kCMYDouble, 1.0 / 255, 1.0, 9,
         VhICCClassLink, cmsSigRgbData, 0.3},
        {"CMYK to RGB", VhColorTypeCMYK, VhColorTypeRGB, TYPE_CMYK_DBL, TYPE_RGB_DBL, 1.0,
         1.0 / 255, 11, VhICCClassLink, cmsSigCmykData, 2.0},
        {"Lab to Lab", VhColorTypeLab, VhColorTypeLab, TYPE_Lab_DBL, TYPE_Lab_DBL, 1.0, 1.0, 17,
         VhICCClassAbstract, cmsSigLabData, 0.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> trafo(new VhDefaultColorTrafo(row.src, row.dst), true);
        VhICCProfileAuto profile;
        profile.BuildFromTrafo(trafo.Get(), row.grid, 256, 256, nullptr);
        EXPECT_EQ(profile.GetHeader().deviceClass, row.deviceClass);
        // The colour type constants double as the signatures stored in the header, so a cast is
        // enough to compare them.
        EXPECT_EQ(profile.GetHeader().colorSpace, uint32_t(row.src));
        EXPECT_EQ(profile.GetHeader().pcs, uint32_t(row.dst));
        EXPECT_EQ(profile.FindTag(VhICCSigProfileSequenceDesc) != nullptr,
                  row.deviceClass == VhICCClassLink);
        auto* tag = static_cast<VhICCLutTag*>(profile.FindTag(VhICCSigA2B0));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetGridPoints(), row.grid);
        EXPECT_EQ(tag->GetInputEntries(), 256);
        EXPECT_EQ(tag->GetOutputEntries(), 256);

        const std::string path = (VhTestFolder() / (std::string(row.name) + ".icc")).string();
        profile.WriteFile(VhFileSpec(path.c_str()), 0, false);
        const LcmsLink oracle(path, row.inFormat, row.outFormat);
        ASSERT_TRUE(oracle.IsValid());
        EXPECT_EQ(cmsGetColorSpace(oracle.Profile()), row.lcmsSpace);
        const int32_t inputs = VhColorTypeChannels(row.src);
        const int32_t outputs = VhColorTypeChannels(row.dst);
        for (int32_t k = 0; k < 40; ++k)
        {
            VhVector in(inputs, row.src);
            std::vector<double> lcmsIn(size_t(inputs), 0.0);
            // The step 7 + 3 * i differs per channel, so the channels do not move in lockstep.
            // Sample 3 of channel 1 gives (30 + 0.37) / 40, about 0.76 of the range; the fraction
            // stays between about 0.009 and 0.984, short of both ends.
            for (int32_t i = 0; i < inputs; ++i)
            {
                // A spread of values over each channel's range, away from the grid nodes.
                const double f = ((k * (7 + 3 * i)) % 40 + 0.37) / 40.0;
                const double low = VhColorChannelMin(row.src, i);
                const double high = VhColorChannelMax(row.src, i);
                in[i] = low + f * (high - low);
                // Replaces the full range for a and b with about -58.9 to 58.1; L keeps its own.
                // It must come before the scaling below, or the two sides would get different
                // colours.
                if (row.src == VhColorTypeLab && i > 0) in[i] = -60.0 + 120.0 * f;
                lcmsIn[size_t(i)] = in[i] * row.inScale;
            }
            const VhVector expected = trafo->Apply(in);
            const std::vector<double> got = oracle.Apply(lcmsIn, size_t(outputs));
            // The comparison is in the engine's units, so a tolerance of 2.0 for RGB means two
            // steps out of 255.
            for (int32_t o = 0; o < outputs; ++o)
                EXPECT_NEAR(got[size_t(o)] / row.outScale, expected[o], row.tolerance)
                    << "sample " << k << " channel " << o;
        }
    }
}

TEST(VhICCProfileAutoTest, RefusedArgumentsLeaveTheProfileAsItWas)
{
    VhObjectPtr<VhTrafo> rgb(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMY), true);
    VhObjectPtr<VhTrafo> untyped(new VhDefaultColorTrafo(0, 0), true);
    struct Row
    {
        const char* name;
        // Borrowed from the object pointers above, which outlive the rows.
        VhTrafo* trafo;
        int32_t grid;
        int32_t inputEntries;
        int32_t outputEntries;
    };
    const Row rows[] = {
        {"no transform", nullptr, 9, 256, 256},
        {"untyped", untyped.Get(), 9, 256, 256},
        {"grid of one", rgb.Get(), 1, 256, 256},
        {"grid above 255", rgb.Get(), 256, 256, 256},
        {"one input entry", rgb.Get(), 9, 1, 256},
        {"too many output entries", rgb.Get(), 9, 256, 4097},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfileAuto profile;
        // A copy, since GetHeader returns a reference that would follow any change made by the
        // build.
        const VhICCHeader before = profile.GetHeader();
        EXPECT_EQ(VhErrorCodeOf(
                      [&] {
                          profile.BuildFromTrafo(row.trafo, row.grid, row.inputEntries,
                                                 row.outputEntries, nullptr);
                      }),
                  VhArgErr);
        EXPECT_EQ(profile.GetHeader().deviceClass, before.deviceClass);
        EXPECT_EQ(profile.FindTag(VhICCSigA2B0), nullptr);
    }
}
