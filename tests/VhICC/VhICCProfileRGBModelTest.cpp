// The matrix/TRC tags of real RGB profiles as the engine's additive RGB model, against LittleCMS.

#include "VhAddRGBTrafo.h"
#include "VhColorLinearization.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <string>

namespace
{
// Each TRC tag as one curve of the model's RGB linearization: a table, a gamma or a formula.
VhColorLinearization ReadTRC(VhICCProfile& profile)
{
    VhColorLinearization curves(VhColorTypeRGB);
    const char* names[3] = {"rTRC", "gTRC", "bTRC"};
    const uint32_t signatures[3] = {VhICCSigRedTRC, VhICCSigGreenTRC, VhICCSigBlueTRC};
    for (int32_t c = 0; c < 3; ++c)
    {
        // EXPECT is used here because ASSERT returns without a value and does not compile in a
        // function that returns one. A missing tag is reported, its curve stays as constructed,
        // and the other channels are still read.
        VhICCTag* tag = profile.FindTag(signatures[c]);
        EXPECT_NE(tag, nullptr) << names[c];
        if (!tag) continue;
        // CastTo answers null when the object is not of the named class, so this chain picks the
        // branch by the tag's real type and the static_cast after it is valid.
        if (auto* table = static_cast<VhICCCurveTag*>(tag->CastTo("VhICCCurveTag")))
        {
            VhVector samples;
            table->GetCurve(samples, 0.0, 1.0);
            curves.GetCurve(c).SetValues(samples);
        }
        else if (auto* formula =
                     static_cast<VhICCParametricCurveTag*>(tag->CastTo("VhICCParametricCurveTag")))
        {
            int32_t type = 0;
            VhVector parameters;
            formula->GetParameters(type, parameters);
            curves.GetCurve(c).SetICCParametric(type, parameters, 32768);
        }
        else
            ADD_FAILURE() << names[c] << " of an unexpected type";
    }
    return curves;
}

// The tags' XYZ is already relative to D50, so the engine's values need scaling to 0..1 but no
// adaptation.
cmsCIELab ICCProfileRGBModelLcmsLab(const VhVector& xyz)
{
    const cmsCIEXYZ c = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &c);
    return lab;
}

// The way back from ICCProfileRGBModelLcmsLab: Lab to XYZ on the engine's scale of 100. The vector
// is typed as XYZ, which tells the model's ConvertColor which way to go.
VhVector EngineXYZ(const cmsCIELab& lab)
{
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    return VhVector(3, VhColorTypeXYZ, xyz.X * 100.0, xyz.Y * 100.0, xyz.Z * 100.0);
}

struct ProfileRow
{
    const char* name;
    const char* path;
};

// The paths are where system packages install their profiles, so the test depends on those
// packages being present. The set mixes table, gamma and formula curves with narrow and wide
// gamuts.
const ProfileRow Profiles[] = {
    {"colord Adobe RGB", "/usr/share/color/icc/colord/AdobeRGB1998.icc"},
    {"colord ProPhoto RGB", "/usr/share/color/icc/colord/ProPhotoRGB.icc"},
    {"colord Rec. 709", "/usr/share/color/icc/colord/Rec709.icc"},
    {"colord Wide Gamut RGB", "/usr/share/color/icc/colord/WideGamutRGB.icc"},
    {"colord sRGB", "/usr/share/color/icc/colord/sRGB.icc"},
    {"ghostscript default RGB", "/usr/share/color/icc/ghostscript/default_rgb.icc"},
    {"ghostscript a98", "/usr/share/color/icc/ghostscript/a98.icc"},
    {"ghostscript ROMM RGB", "/usr/share/color/icc/ghostscript/rommrgb.icc"},
    {"icc-profiles-free sRGB", "/usr/share/color/icc/sRGB.icc"},
    {"icc-profiles-free L* RGB", "/usr/share/color/icc/LStar-RGB.icc"},
    {"icc-profiles-free Adobe RGB compatible",
     "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"},
    {"argyll Clay RGB", "/usr/share/color/argyll/ref/ClayRGB1998.icm"},
    {"argyll Rec. 2020", "/usr/share/color/argyll/ref/Rec2020.icm"},
    {"argyll Display P3", "/usr/share/color/argyll/ref/DisplayP3.icm"},
    {"argyll linear ProPhoto", "/usr/share/color/argyll/ref/ProPhotoLin.icm"},
};
} // namespace

// Device to PCS on a 17^3 grid for every intent LittleCMS takes from the same tags: 0 to 2, and 3
// for version-2 display profiles, whose media white LittleCMS takes as D50. PCS to device sends
// in-gamut colours back through LittleCMS's forward transform.
TEST(VhICCProfileRGBModel, MatrixAndToneCurvesAgreeWithLittleCMS)
{
    for (const ProfileRow& row : Profiles)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(row.path)), 2);
        VhVector red, green, blue;
        // The primaries arrive on the scale of 100 and as the profile stores them, adapted to D50,
        // so they can go into the model unchanged.
        profile.GetPrimaries(red, green, blue);
        VhRGBXYZMatrixTrafo model(0, 0);
        model.SetPrimaries(red, green, blue);
        // XYZ stays unclipped: the red primaries of Rec. 2020 and Display P3 have a negative Z
        // that LittleCMS keeps (clipping it costs up to 3.7 DeltaE on saturated reds).
        model.SetClipDevice(true);
        VhColorLinearization curves = ReadTRC(profile);

        cmsHPROFILE rgb = cmsOpenProfileFromFile(row.path, "r");
        ASSERT_NE(rgb, nullptr);
        // A null white point means D50 to LittleCMS, the same white both Lab helpers use.
        cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
        std::vector<int32_t> intents = {0, 1, 2};
        if (!profile.IsVersion4() && profile.GetHeader().deviceClass == VhICCClassMonitor)
            intents.push_back(3);
        for (int32_t intent : intents)
        {
            SCOPED_TRACE(intent);
            // Without cmsFLAGS_NOOPTIMIZE LittleCMS may replace the curves and matrix by a
            // precalculated form, whose own error would count against the narrow limits below.
            cmsHTRANSFORM toLab = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                     cmsUInt32Number(intent), cmsFLAGS_NOOPTIMIZE);
            ASSERT_NE(toLab, nullptr);
            double worst = 0.0;
            // 17 steps per channel give 4913 colours and include the corners: black, white and the
            // full primaries.
            for (int32_t r = 0; r <= 16; ++r)
                for (int32_t g = 0; g <= 16; ++g)
                    for (int32_t b = 0; b <= 16; ++b)
                    {
                        const double in[3] = {r / 16.0, g / 16.0, b / 16.0};
                        cmsCIELab expected;
                        cmsDoTransform(toLab, in, &expected, 1);
                        VhVector xyz;
                        // The order matters: the tone curves make the device values linear, and
                        // then the matrix turns linear RGB into XYZ.
                        model.ConvertColor(
                            xyz, 0,
                            curves.ApplyForward(VhVector(3, VhColorTypeRGB, in[0] * 255,
                                                         in[1] * 255, in[2] * 255)));
                        const cmsCIELab actual = ICCProfileRGBModelLcmsLab(xyz);
                        worst = std::max(worst, cmsDeltaE(&expected, &actual));
                    }
            EXPECT_LE(worst, 0.02) << "device to PCS";

            // The way back uses 9 steps per channel, 729 colours, and starts its own maximum.
            worst = 0.0;
            for (int32_t r = 0; r <= 8; ++r)
                for (int32_t g = 0; g <= 8; ++g)
                    for (int32_t b = 0; b <= 8; ++b)
                    {
                        const double in[3] = {r / 8.0, g / 8.0, b / 8.0};
                        cmsCIELab target;
                        // The target comes from the forward transform of a device colour, so it is
                        // sure to have a device colour that reproduces it.
                        cmsDoTransform(toLab, in, &target, 1);
                        VhVector linear;
                        // The same ConvertColor as above, now given an XYZ colour, returns linear
                        // RGB. The inverse curves must come after it, the reverse of the forward
                        // order.
                        model.ConvertColor(linear, 0, EngineXYZ(target));
                        const VhVector device = curves.ApplyInverse(linear);
                        const double back[3] = {device[0] / 255, device[1] / 255, device[2] / 255};
                        cmsCIELab again;
                        // The result is judged as Lab, not as device values: where a tone curve is
                        // nearly flat, clearly different device values can still be the same
                        // colour.
                        cmsDoTransform(toLab, back, &again, 1);
                        worst = std::max(worst, cmsDeltaE(&target, &again));
                    }
            EXPECT_LE(worst, 0.05) << "PCS to device and back";
            cmsDeleteTransform(toLab);
        }
        // The two profiles serve the transforms of each intent, so they are closed after the loop,
        // while a transform is deleted at the end of its round.
        cmsCloseProfile(lab);
        cmsCloseProfile(rgb);
    }
}
