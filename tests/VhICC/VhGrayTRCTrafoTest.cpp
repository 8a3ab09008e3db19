/*
 * Exercises the gray tone-curve transform, first on a three-entry curve whose results can be
 * worked out by hand, then on installed gray profiles with LittleCMS as the reference. In both
 * tests one curve drives a forward transform (gray to XYZ or Lab) and a separate inverse one.
 * Source type, destination type and curve are set before Apply. Engine gray runs from 0 to 100
 * against device gray from 1 to 0, so the profile loops flip the scale on the way in and out.
 */
#include "VhGrayTRCTrafo.h"

#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTagNumeric.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace VhICCTest;

std::vector<double> GrayTRCTrafoNumbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

double Lightness(double y)
{
    // The two branches meet at L* 8: Y 10 gives t 0.1 and about 37.8 by the cube root, Y 0.5 gives
    // t 0.005 and about 4.5 on the straight part.
    const double t = y / 100.0;
    return t > 216.0 / 24389.0 ? 116.0 * std::cbrt(t) - 16.0 : t * 24389.0 / 27.0;
}

TEST(VhGrayTRCTrafoTest, DeviceGrayToPCSAndBack)
{
    VhGrayTRCTrafo trafo;
    trafo.SetSrcType(VhColorTypeGray);
    trafo.SetDstType(VhColorTypeXYZ);
    // Gray 100 reads the first entry, 0.1, and the XYZ result is that share of the D50 white
    // 96.42, 100, 82.49.
    trafo.GetCurve().GetCurve(0).SetValues(VhVector(3, 0, 0.1, 0.4, 1.0));
    EXPECT_EQ(trafo.GetSrcDim(), 1);
    EXPECT_EQ(trafo.GetDstDim(1), 3);
    // Engine gray 100 is full ink, device gray 0.
    VhVector gray(1, VhColorTypeGray);
    gray.GetValueRef(0) = 100;
    VhVector xyz = trafo.Apply(gray);
    EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
    EXPECT_NEAR(xyz.GetValue(0), 9.642, 1e-12);
    EXPECT_NEAR(xyz.GetValue(1), 10.0, 1e-12);
    EXPECT_NEAR(xyz.GetValue(2), 8.249, 1e-12);

    trafo.SetDstType(VhColorTypeLab);
    // Device 0.5 hits the middle entry, 0.4. With Lab the curve value is L* / 100 directly, hence
    // 40, with no cube root between.
    gray.GetValueRef(0) = 50;
    const VhVector lab = trafo.Apply(gray);
    EXPECT_EQ(lab.GetType(), VhColorTypeLab);
    EXPECT_NEAR(lab.GetValue(0), 40.0, 1e-12);
    EXPECT_EQ(lab.GetValue(1), 0.0);

    // Back: L* 40 is curve value 0.4, device 0.5, engine gray 50.
    VhGrayTRCTrafo back;
    back.SetSrcType(VhColorTypeLab);
    back.SetDstType(VhColorTypeGray);
    back.GetCurve().GetCurve(0).SetValues(VhVector(3, 0, 0.1, 0.4, 1.0));
    const VhVector again = back.Apply(lab);
    EXPECT_EQ(again.GetType(), VhColorTypeGray);
    EXPECT_NEAR(again.GetValue(0), 50.0, 0.05);
}

// The tone curves of gray profiles (XYZ and Lab PCS, tables and a gamma) against LittleCMS's
// transforms to and from its version-2 Lab profile: L* on 33 device values, device gray on 9^3
// Lab values.
TEST(VhGrayTRCTrafoTest, GrayProfilesMatchLittleCMS)
{
    for (const char* name :
         {"/usr/share/color/icc/ghostscript/default_gray.icc",
          "/usr/share/color/icc/ghostscript/sgray.icc", "/usr/share/color/icc/Gray-CIE_L.icc"})
    {
        SCOPED_TRACE(name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(name)), 2);
        const VhColorType pcs = profile.GetHeader().pcs;
        VhICCTag* tag = profile.FindTag(Sig("kTRC"));
        ASSERT_NE(tag, nullptr);
        auto* trc = static_cast<VhICCCurveTag*>(tag->CastTo("VhICCCurveTag"));
        ASSERT_NE(trc, nullptr);
        VhVector samples;
        trc->GetCurve(samples, 0.0, 1.0);

        VhGrayTRCTrafo forward;
        forward.SetSrcType(VhColorTypeGray);
        forward.SetDstType(pcs);
        forward.GetCurve().GetCurve(0).SetValues(samples);
        const std::vector<std::string> toLab = Oracle("transform", {name, "A2B1", "33"});
        // The count is checked first because the loop below indexes the lines by k.
        ASSERT_EQ(toLab.size(), 33u);
        double worst = 0;
        for (int32_t k = 0; k < 33; ++k)
        {
            VhVector gray(1, VhColorTypeGray);
            // Step k stands for device value k / 32: k = 8 is device 0.25, engine gray 75.
            gray.GetValueRef(0) = 100.0 * (1.0 - k / 32.0);
            const VhVector out = forward.Apply(gray);
            // An XYZ result carries Y, which must become L* before it can be compared with the Lab
            // output of the reference.
            const double l = pcs == VhColorTypeXYZ ? Lightness(out.GetValue(1)) : out.GetValue(0);
            worst = std::max(worst, std::abs(l - GrayTRCTrafoNumbers(toLab[size_t(k)])[0]));
        }
        EXPECT_LE(worst, 0.01) << "L*";

        VhGrayTRCTrafo inverse;
        inverse.SetSrcType(pcs);
        inverse.SetDstType(VhColorTypeGray);
        inverse.GetCurve().GetCurve(0).SetValues(samples);
        const std::vector<std::string> fromLab = Oracle("transform", {name, "B2A1", "9"});
        ASSERT_EQ(fromLab.size(), 729u);
        worst = 0;
        for (int32_t k = 0; k < 729; ++k)
        {
            // Integer division splits k into three base-9 digits, b* fastest: k = 100 gives 1, 2,
            // 1, so L* 12.5, a* -64.25, b* -96.125. The order must match the reference's lines.
            // The vector is Lab even where the source type was set to XYZ.
            const VhVector lab(3, VhColorTypeLab, 100.0 * (k / 81) / 8.0,
                               -128.0 + 255.0 * (k / 9 % 9) / 8.0, -128.0 + 255.0 * (k % 9) / 8.0);
            const double device = 1.0 - inverse.Apply(lab).GetValue(0) / 100.0;
            worst = std::max(worst, std::abs(device - GrayTRCTrafoNumbers(fromLab[size_t(k)])[0]));
        }
        EXPECT_LE(worst, 1e-3) << "device gray";
    }
}
} // namespace
