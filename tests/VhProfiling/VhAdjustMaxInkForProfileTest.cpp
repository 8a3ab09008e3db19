/*
 * Checks how VhAdjustMaxInkForProfile fills in the maximum ink values and the total ink from a
 * profile, for several of its modes. The ink vector and the total are passed in and changed in
 * place, and a VhAutoSeparation records whether the printer had to be searched. LittleCMS, wrapped
 * in a small class, reads the same CMYK profile and provides independent values for darkness,
 * neutrality and total ink. A last test covers an RGB profile, where ink is counted from the
 * inverted device values.
 */
#include "VhAdjustMaxInkForProfile.h"

#include "VhAutoSeparation.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
const std::string Fogra29Profile = std::string(VH_TEST_DATA_DIR) + "/color/FOGRA29L-argyll.icc";

void ReadProfile(VhICCProfile& profile, const std::string& path)
{
    profile.ReadFile(VhFileSpec(VhString(path.c_str())), 2);
}

// LittleCMS between the profile's CMYK and Lab D50.
class LittleCMS
{
public:
    // A file that cannot be opened leaves the profile handle null. Ready has to be checked before
    // Print or MostInk, which use the handle without a test.
    explicit LittleCMS(const std::string& path)
    {
        m_Profile = cmsOpenProfileFromFile(path.c_str(), "r");
        m_Lab = cmsCreateLab4Profile(nullptr);
    }
    // The destructor closes both handles, so a copy would close them a second time.
    LittleCMS(const LittleCMS&) = delete;
    LittleCMS& operator=(const LittleCMS&) = delete;
    ~LittleCMS()
    {
        cmsCloseProfile(m_Lab);
        if (m_Profile) cmsCloseProfile(m_Profile);
    }
    bool Ready() const { return m_Profile != nullptr; }
    cmsCIELab Print(const VhVector& cmyk, int intent) const
    {
        // The transform is built for one call and deleted again, because the intent changes
        // between calls. The ink values are in percent.
        cmsHTRANSFORM t =
            cmsCreateTransform(m_Profile, TYPE_CMYK_DBL, m_Lab, TYPE_Lab_DBL, intent, 0);
        const double in[4] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
        cmsCIELab lab;
        cmsDoTransform(t, in, &lab, 1);
        cmsDeleteTransform(t);
        return lab;
    }
    // The most ink the perceptual table puts on the surface of the Lab box, 7 points an edge.
    double MostInk() const
    {
        cmsHTRANSFORM t =
            cmsCreateTransform(m_Lab, TYPE_Lab_DBL, m_Profile, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
        double most = 0.0;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
                for (int k = 0; k < 7; ++k)
                {
                    // Skips the points inside the box: of the 343 grid points 125 are inner ones,
                    // so 218 on the surface are converted.
                    if (i != 0 && i != 6 && j != 0 && j != 6 && k != 0 && k != 6) continue;
                    // L* runs from 0 to 100 and a and b from -128 to 127, so index 6 gives -128 +
                    // 255 = 127 and index 3 gives -0.5.
                    const double lab[3] = {i * 100.0 / 6, -128.0 + j * 255.0 / 6,
                                           -128.0 + k * 255.0 / 6};
                    double cmyk[4];
                    cmsDoTransform(t, lab, cmyk, 1);
                    most = std::max(most, cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3]);
                }
        cmsDeleteTransform(t);
        return most;
    }

private:
    cmsHPROFILE m_Profile = nullptr;
    cmsHPROFILE m_Lab = nullptr;
};

void ExpectInkRange(const VhVector& v)
{
    // Stops this helper before a vector of another size is indexed. The calling test goes on,
    // since a fatal failure leaves only the function it occurs in.
    ASSERT_EQ(v.GetSize(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(v[i], -1e-9);
        EXPECT_LE(v[i], 100.0 + 1e-9);
    }
}
} // namespace

TEST(VhAdjustMaxInkForProfileTest, ProfileModesTakeTheProfilesBlack)
{
    LittleCMS lcms(Fogra29Profile);
    ASSERT_TRUE(lcms.Ready());
    VhICCProfile profile;
    ReadProfile(profile, Fogra29Profile);
    VhAutoSeparation automatic;

    // Lock normalises only.
    VhVector inkMax(4, VhColorTypeCMYK, 80, 70, 60, 90);
    double total = 0.0;
    VhAdjustMaxInkForProfile(automatic, profile, inkMax, total, 1, 0.0);
    // The total came in as 0 and leaves as the sum of the given inks, 80 + 70 + 60 + 90 = 300.
    EXPECT_EQ(total, 300.0);
    // The profile modes in this test read what they need from the profile, so the separation has
    // not been given a device; the search in the next test does set one.
    EXPECT_FALSE(automatic.HasDevice());

    // The profile's black and its largest total ink.
    inkMax = VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100);
    VhAdjustMaxInkForProfile(automatic, profile, inkMax, total, 5, 0.0);
    ExpectInkRange(inkMax);
    const double most = lcms.MostInk();
    std::printf("FOGRA29L profile black %.1f %.1f %.1f %.1f, total %.1f (LittleCMS %.1f)\n",
                inkMax[0], inkMax[1], inkMax[2], inkMax[3], total, most);
    // The surface colours lie far outside the gamut, where the two interpolations of the clipped
    // table differ by a few percent of ink.
    EXPECT_NEAR(total, most, 8.0);
    // The total limits the whole separation and the black is one colour within it, so the black
    // may use less ink than the total but not more.
    EXPECT_GE(total, inkMax.Sum() - 1e-9);
    EXPECT_LE(inkMax.Sum(), total + 1e-9);
    // It prints as dark as the profile's own black.
    const cmsCIELab black = lcms.Print(inkMax, INTENT_RELATIVE_COLORIMETRIC);
    // The comparison is with all four inks at 100 %. The chosen black respects the total ink and
    // may therefore be up to 3 L* lighter.
    EXPECT_LT(black.L, lcms.Print(VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100),
                                  INTENT_RELATIVE_COLORIMETRIC)
                               .L +
                           3.0);

    // The black that black-point compensation maps to: no darker than the profile's black.
    VhVector bpc(4, VhColorTypeCMYK, 100, 100, 100, 100);
    double bpcTotal = 0.0;
    VhAdjustMaxInkForProfile(automatic, profile, bpc, bpcTotal, 6, 0.0);
    ExpectInkRange(bpc);
    // The two modes differ in the black they choose but have to agree on the total ink.
    EXPECT_NEAR(bpcTotal, total, 1e-9);
    EXPECT_GE(lcms.Print(bpc, INTENT_RELATIVE_COLORIMETRIC).L, black.L - 1.0);
}

TEST(VhAdjustMaxInkForProfileTest, AutoProfileSearchesThePrinterItself)
{
    LittleCMS lcms(Fogra29Profile);
    ASSERT_TRUE(lcms.Ready());
    VhICCProfile profile;
    ReadProfile(profile, Fogra29Profile);
    VhAutoSeparation automatic;
    VhVector profileBlack;
    double profileTotal = 0.0;
    // Reads the profile's own total, which serves as the upper limit for the search below.
    profile.GetBlackDeviceValue(profileBlack, 0, &profileTotal);

    VhVector inkMax(4, VhColorTypeCMYK, 100, 100, 100, 100);
    double total = 0.0;
    VhAdjustMaxInkForProfile(automatic, profile, inkMax, total, 7, 0.0);
    EXPECT_TRUE(automatic.HasDevice());
    ExpectInkRange(inkMax);
    EXPECT_LE(total, profileTotal + 1e-9);
    EXPECT_LE(inkMax.Sum(), total + 1e-9);
    // The absolute intent does not scale to the paper white, so a and b near 0 mean a black that
    // is neutral in itself and not merely relative to the paper.
    const cmsCIELab lab = lcms.Print(inkMax, INTENT_ABSOLUTE_COLORIMETRIC);
    std::printf("FOGRA29L AutoProfile: %.1f %.1f %.1f %.1f total %.1f -> Lab %.2f %.2f %.2f\n",
                inkMax[0], inkMax[1], inkMax[2], inkMax[3], total, lab.L, lab.a, lab.b);
    EXPECT_LT(std::fabs(lab.a), 1.5);
    EXPECT_LT(std::fabs(lab.b), 1.5);

    // A given total smaller than the profile's holds.
    VhVector limited(4, VhColorTypeCMYK, 100, 100, 100, 100);
    double limitedTotal = 280.0;
    VhAdjustMaxInkForProfile(automatic, profile, limited, limitedTotal, 7, 0.0);
    EXPECT_LE(limitedTotal, 300.0);
    EXPECT_LE(limited.Sum(), limitedTotal + 1e-9);
}

TEST(VhAdjustMaxInkForProfileTest, RGBProfiles)
{
    VhICCProfile profile;
    ReadProfile(profile, "/usr/share/color/icc/sRGB.icc");
    VhAutoSeparation automatic;
    struct Row
    {
        const char* name;
        VhVector inkMax;
        double total;
    };
    // An RGB value counts as the ink it lacks, 100 * (1 - v / 255) per channel. Black gives 3 *
    // 100 = 300; a grey of 51 is 0.2 of the range and gives 3 * 80 = 240.
    const Row rows[] = {{"black RGB", VhVector(3, VhColorTypeRGB, 0, 0, 0), 300.0},
                        {"grey RGB", VhVector(3, VhColorTypeRGB, 51, 51, 51), 240.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector inkMax = row.inkMax;
        // The row also supplies the expected value further down, so the working vector is detached
        // from it before the call that may write to it.
        inkMax.Unshare();
        double total = 0.0;
        VhAdjustMaxInkForProfile(automatic, profile, inkMax, total, 0, 0.0);
        EXPECT_NEAR(total, row.total, 1e-9);
        EXPECT_EQ(inkMax[1], row.inkMax[1]);
    }
    // A CMYK maximum on an RGB profile becomes the profile's black device value.
    VhVector inkMax(4, VhColorTypeCMYK, 100, 100, 100, 100);
    double total = 0.0;
    VhAdjustMaxInkForProfile(automatic, profile, inkMax, total, 3, 0.0);
    // The vector changes its colour type in place, so a caller must not count on four channels
    // afterwards.
    EXPECT_EQ(inkMax.GetType(), VhColorTypeRGB);
    // The black of this profile lies close to RGB 0, 0, 0, which by the count above is a total of
    // 300.
    EXPECT_NEAR(total, 300.0, 1.0);
    EXPECT_FALSE(automatic.HasDevice());
}
