/*
 * Checks the video card gamma ramp and the display profiles built from a monitor model. The first
 * test works on the ramp alone: it sends it through its 'vcgt' bytes and feeds broken forms and
 * flat ramps to the setters. The second builds a synthetic display, fills a profile from it,
 * writes that to the test folder and reads it back through the engine, LittleCMS and iccdump. Both
 * sides meet as D50 Lab: ModelLab takes device values on 0..255 through the model, LcmsLab takes
 * them on 0..1 through a transform. The tags must be set before WriteFile, because the other
 * readers see nothing but the file.
 */
#include "VhICCProfileMntr.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamma.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhMonitorTrafo.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhTestSupport.h"
#include "VhWhiteXYZTrafo.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>

using namespace VhICCTest;

namespace
{
// The engine's XYZ scale has white at Y = 100. The primaries of SyntheticDisplay add up to exactly
// this white (X: 41.24 + 35.76 + 18.047 = 95.047), so a change here must be made there too.
const VhVector kMntrD65(3, VhColorTypeXYZ, 95.047, 100.0, 108.883);

// The Bradford adaptation from that D65 white to the engine's D50 (96.42, 100, 82.49), computed
// apart from the engine from the published Bradford cone matrix.
const double kBradfordD65ToD50[3][3] = {
    {1.047839954303, 0.022897916104, -0.050180797250},
    {0.029553686814, 0.990492422162, -0.017066314180},
    {-0.009245918453, 0.015063260349, 0.751838861680},
};

// A display of sRGB primaries, D65 white and gamma 2.2 tone curves, with the given black Y.
VhObjectPtr<VhMonitorTrafo> SyntheticDisplay(double blackY)
{
    VhObjectPtr<VhMonitorTrafo> display(new VhMonitorTrafo, true);
    VhRGBXYZMatrixTrafo* model = display->GetMatrixModel();
    model->SetPrimaries(VhVector(3, VhColorTypeXYZ, 41.24, 21.26, 1.93),
                        VhVector(3, VhColorTypeXYZ, 35.76, 71.52, 11.92),
                        VhVector(3, VhColorTypeXYZ, 18.047, 7.22, 95.033));
    // The black is the white scaled down, so it has the white's chromaticity. A blackY of 0.5
    // gives about (0.475, 0.5, 0.544), and 0 gives a true zero black.
    VhVector black(kMntrD65);
    black.Scale(blackY / 100.0);
    model->SetBlack(black);
    display->SetToneCurveGamma(2.2);
    return display;
}

// The model's colour adapted to D50 by Bradford, as Lab.
cmsCIELab ModelLab(VhMonitorTrafo& display, const VhVector& rgb)
{
    // Method 2 is the Bradford adaptation, the one the profiles under test are built with. Another
    // method here would shift each expected colour and look like a profile error.
    VhWhiteXYZTrafo toD50(kMntrD65, VhD50XYZ(), 2);
    const VhVector xyz = toD50.Apply(VhConvertColor(VhColorTypeXYZ, display.Apply(rgb)));
    // LittleCMS has white at Y = 1, so the engine's values are divided by 100 before they become
    // Lab.
    const cmsCIEXYZ x{xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &x);
    return lab;
}

// The transform must end in XYZ doubles and a relative intent: its result is then already relative
// to D50 on 0..1 and needs no adaptation or scaling, unlike the model's colour in ModelLab.
cmsCIELab LcmsLab(cmsHTRANSFORM toXYZ, const double rgb[3])
{
    cmsCIEXYZ xyz;
    cmsDoTransform(toXYZ, rgb, &xyz, 1);
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return lab;
}
} // namespace

// The ramp of the gamma object and its 'vcgt' form: identity at the start, the table and formula
// forms, the ramp check on both sides of its limit, and the card calls of a platform without ramps.
TEST(VhICCProfileMntrTest, GammaRampAndVcgt)
{
    const VhScopedFakeDisplay withoutMonitors;
    // Delete is the deleter, so the object goes back through the class that created it, also when
    // an ASSERT leaves the test early.
    std::unique_ptr<VhGamma, void (*)(VhGamma*)> gamma(VhGamma::Create(), VhGamma::Delete);
    auto& ramp = static_cast<VhWinGamma&>(*gamma);
    // 65535 / 255 is 257, so entry i of the identity is i * 257: 0, 257, 514 and so on up to
    // 65535.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(ramp.GetValue(c, i), uint16_t(std::lround(i * 65535.0 / 255.0)));
    // Channel 3 and entry 256 are the first indexes past the ends of the 3 by 256 table.
    EXPECT_EQ(VhErrorCodeOf([&] { ramp.GetValue(3, 0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { ramp.SetValue(0, 256, 1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { ramp.Read(); }), VhVideocardHasNoGammaTable);
    EXPECT_FALSE(ramp.IsSupported());

    // Green alone gets another slope, ending at 255 * 200 = 51000, which still fits 16 bits. With
    // unequal channels, a round trip that mixes them up fails below.
    for (int32_t i = 0; i < 256; ++i)
        ramp.SetValue(1, i, uint16_t(i * 200));
    size_t size = 0;
    const uint8_t* data = ramp.ToVcgt(size);
    ASSERT_EQ(size, 1567u);
    const std::vector<uint8_t> vcgt(data, data + size);
    VhWinGamma back;
    back.FromVcgt(vcgt.data(), vcgt.size());
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(back.GetValue(c, i), ramp.GetValue(c, i));

    // One 'vcgt' form: the error code expected from FromVcgt, 0 for success, and the last red
    // entry expected after a success.
    struct VcgtRow
    {
        const char* name;
        std::vector<uint8_t> data;
        int32_t code;
        uint16_t last;
    };
    // An 8-bit table: a 10-byte header and 3 * 256 = 768 entries. The header's numbers are
    // big-endian: bytes 4 and 5 hold 3 channels, 6 and 7 hold 256 entries (1, 0), 8 and 9 hold 1
    // byte per entry. An entry of 255 must widen to 255 * 257 = 65535.
    std::vector<uint8_t> bytes8(10 + 768, 255);
    std::fill(bytes8.begin(), bytes8.begin() + 10, 0);
    bytes8[5] = 3;
    bytes8[6] = 1;
    bytes8[9] = 1;
    // The formula form is a 4-byte kind, here 1, and then gamma, minimum and maximum for each
    // channel as 4-byte s15Fixed16: 4 + 3 * 12 = 40 bytes. The low byte of a number's integer part
    // is its second byte, hence the + 1 for gamma and + 9 for the maximum.
    std::vector<uint8_t> formula(40, 0);
    formula[3] = 1;
    for (int32_t c = 0; c < 3; ++c)
    {
        formula[size_t(4 + 12 * c + 1)] = 1; // gamma 1.0
        formula[size_t(4 + 12 * c + 9)] = 1; // maximum 1.0
    }
    std::vector<uint8_t> shortBytes8(bytes8.begin(), bytes8.end() - 1);
    std::vector<uint8_t> shortFormula(formula.begin(), formula.end() - 1);
    // The header and the 16-bit entries take 10 + 768 * 2 = 1546 bytes. The form from ToVcgt is
    // longer than that, so dropping its last byte would not touch the table; cutting to 1545 takes
    // half of the last entry.
    std::vector<uint8_t> shortTable(vcgt.begin(), vcgt.begin() + 1545);
    std::vector<uint8_t> twoChannels(vcgt);
    twoChannels[5] = 2;
    const VcgtRow rows[] = {
        {"8-bit entries of 255", bytes8, 0, 65535},
        {"formula of gamma 1 from 0 to 1", formula, 0, 65535},
        {"table one byte short", shortTable, VhFormatErr, 0},
        {"8-bit table one byte short", shortBytes8, VhFormatErr, 0},
        {"formula one byte short", shortFormula, VhFormatErr, 0},
        {"two channels", twoChannels, VhFormatErr, 0},
        {"eleven bytes", std::vector<uint8_t>(11, 0), VhFormatErr, 0},
    };
    for (const VcgtRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhWinGamma target;
        // The 7 marks the red channel, so the check after the call shows whether a refused form
        // left the ramp as it was.
        for (int32_t i = 0; i < 256; ++i)
            target.SetValue(0, i, 7);
        EXPECT_EQ(VhErrorCodeOf([&] { target.FromVcgt(row.data.data(), row.data.size()); }),
                  row.code);
        EXPECT_EQ(target.GetValue(0, 255), row.code ? 7 : row.last);
    }
    // A null pointer with a length is an argument error, a different code from the one for
    // malformed bytes.
    EXPECT_EQ(VhErrorCodeOf([&] { back.FromVcgt(nullptr, 100); }), VhArgErr);

    // The ramp must rise by 1000 in all three channels together.
    struct RiseRow
    {
        const char* name;
        // The last entries of the three channels, whose first entries are 0.
        double red, green, blue;
        int32_t code;
    };
    // The rises of the channels are added up: 3 * 333 = 999 is refused, while 334 + 333 + 333 =
    // 1000 just passes.
    for (const RiseRow& row : {RiseRow{"999", 333, 333, 333, VhInvalidGammaTable},
                               RiseRow{"exactly 1000", 334, 333, 333, 0},
                               RiseRow{"1002", 334, 334, 334, 0}})
    {
        SCOPED_TRACE(row.name);
        VhWinGamma flat;
        const VhVector zero(3, VhColorTypeRGB, 0.0, 0.0, 0.0);
        // SetFromMinMaxGamma takes its ends on 0..255, so a wanted 16-bit entry is scaled down
        // first; 333 becomes about 1.296 and comes back as 333.
        const double scale = 255.0 / 65535;
        const VhVector top(3, VhColorTypeRGB, row.red * scale, row.green * scale, row.blue * scale);
        const VhVector one(3, VhColorTypeRGB, 1.0, 1.0, 1.0);
        EXPECT_EQ(VhErrorCodeOf([&] { flat.SetFromMinMaxGamma(zero, top, one); }), row.code);
        // A refused ramp keeps its values too.
        EXPECT_EQ(flat.GetValue(0, 255), row.red);
        EXPECT_EQ(flat.GetValue(2, 255), row.blue);
    }
    // A trafo between RGB and gray does not give three channels from three, so it cannot fill the
    // ramp.
    VhObjectPtr<VhTrafo> black(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeGray), true);
    EXPECT_EQ(VhErrorCodeOf([&] { back.SetFromTrafo(black.Get()); }), VhDimMismatch);
}

// The adapted primaries, 'chad' and 'lumi' of a synthetic display; its matrix/TRC and LUT
// tables and its 'vcgt' as LittleCMS reads them.
TEST(VhICCProfileMntrTest, DisplayProfileOfASyntheticModel)
{
    // The black is zero here, so each primary is measured without any black light added to it.
    VhObjectPtr<VhMonitorTrafo> display = SyntheticDisplay(0.0);
    VhVector red, green, blue, black, white;
    display->RGBToXYZ(red, VhVector(3, VhColorTypeRGB, 255.0, 0.0, 0.0));
    display->RGBToXYZ(green, VhVector(3, VhColorTypeRGB, 0.0, 255.0, 0.0));
    display->RGBToXYZ(blue, VhVector(3, VhColorTypeRGB, 0.0, 0.0, 255.0));
    display->RGBToXYZ(black, VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0));
    display->RGBToXYZ(white, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(white[i], kMntrD65[i], 0.02);
    // Blue comes before red in this argument list. The five colours have the same type, so the
    // compiler does not notice a swap.
    VhAdaptMonitorPrimaries(white, blue, red, green, black, 2);
    // After the adaptation the three primaries must add up to the D50 white of the profile
    // connection space; white in the device then gives white in the PCS.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(red[i] + green[i] + blue[i], VhD50XYZ()[i], 1e-6);

    // Method 2 must store the Bradford matrix in 'chad', method 0 the identity.
    struct ChadRow
    {
        int32_t method;
        bool bradford;
    };
    for (const ChadRow& row : {ChadRow{2, true}, ChadRow{0, false}})
    {
        SCOPED_TRACE(row.method);
        VhWhiteXYZTrafo adaptation(kMntrD65, VhD50XYZ(), 2);
        if (row.bradford)
        {
            const VhMatrix computed = adaptation.GetMatrix();
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(computed.Get(r, c), kBradfordD65ToD50[r][c], 1e-6);
        }
        VhObjectPtr<VhICCProfileMntr> profile(new VhICCProfileMntr, true);
        profile->SetMatrixTags(*display, row.method, true);
        const fs::path file = VhTestFolder() / "chad.icc";
        profile->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        VhObjectPtr<VhICCProfile> read(new VhICCProfile, true);
        read->ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        auto* chad = static_cast<VhChromaticAdaptationTag*>(read->FindTag(VhFourCC("chad")));
        ASSERT_NE(chad, nullptr);
        // The matrix has been through the file as s15Fixed16, in steps of 1/65536 or about 1.5e-5.
        // That is why this tolerance is 2e-5 while the computed matrix above is held to 1e-6.
        const VhMatrix stored = chad->GetMatrix();
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(stored.Get(r, c),
                            row.bradford ? kBradfordD65ToD50[r][c] : (r == c ? 1.0 : 0.0), 2e-5);
    }

    // A version-2 profile keeps X and Z of the luminance, a version-4 profile stores them as 0. Y
    // is an absolute luminance, so it stays 100 and is not divided by 100 like other XYZ tags.
    for (const bool version4 : {false, true})
    {
        SCOPED_TRACE(version4 ? "version 4" : "version 2");
        VhObjectPtr<VhICCProfileMntr> profile(new VhICCProfileMntr, true);
        if (version4) profile->SetVersion(4);
        profile->SetLuminance(kMntrD65);
        const VhVector lumi =
            static_cast<VhICCXYZTag*>(profile->FindTag(VhFourCC("lumi")))->GetXYZ();
        EXPECT_EQ(lumi[0] == 0.0, version4);
        EXPECT_EQ(lumi[2] == 0.0, version4);
        EXPECT_NEAR(lumi[1], 100.0, 1e-3);
    }

    // Matrix and TRC, the TRC tags written here from the model's gamma 2.2 tone curves.
    {
        VhObjectPtr<VhICCProfileMntr> profile(new VhICCProfileMntr, true);
        profile->SetMatrixTags(*display, 2, true);
        // The samples cover 0..1 with both ends included, so j = 1023 gives exactly 1 and full
        // device values reach the sum of the primaries.
        VhVector samples(1024);
        for (int32_t j = 0; j < 1024; ++j)
            samples[j] = std::pow(j / 1023.0, 2.2);
        for (const char* trc : {"rTRC", "gTRC", "bTRC"})
            profile->SetCurveTag(Sig(trc), samples);
        const fs::path file = VhTestFolder() / "matrix.icc";
        profile->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        cmsHPROFILE icc = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(icc, nullptr);
        cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
        cmsHTRANSFORM toXYZ = cmsCreateTransform(icc, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_NE(toXYZ, nullptr);
        double largest = 0.0;
        // The fixed seed draws the same colours on each run with the same standard library, so a
        // failure can be repeated.
        std::mt19937 random(2223);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t k = 0; k < 300; ++k)
        {
            const double rgb[3] = {unit(random), unit(random), unit(random)};
            // The same colour goes to the model on 0..255 and to LittleCMS on 0..1.
            const cmsCIELab want = ModelLab(
                *display, VhVector(3, VhColorTypeRGB, 255 * rgb[0], 255 * rgb[1], 255 * rgb[2]));
            const cmsCIELab got = LcmsLab(toXYZ, rgb);
            largest = std::max(largest, cmsCIE2000DeltaE(&want, &got, 1, 1, 1));
        }
        std::printf("matrix/TRC beside the model: dE00 max %.4f\n", largest);
        EXPECT_LE(largest, 0.05);
        cmsDeleteTransform(toXYZ);
        cmsCloseProfile(xyzProfile);
        cmsCloseProfile(icc);
    }

    // LUT tables of a display with a black of Y 0.5, which only they carry, and the 'vcgt'; then
    // with calibration curves loaded, which the tables must undo on the way back.
    for (const double calibration : {1.0, 1.3})
    {
        SCOPED_TRACE(calibration);
        VhObjectPtr<VhMonitorTrafo> lifted = SyntheticDisplay(0.5);
        VhColorLinearization calibrationCurves(VhColorTypeRGB);
        for (int32_t c = 0; c < 3; ++c)
            calibrationCurves.GetCurve(c).SetCurveCode(calibration);
        lifted->SetOutputCurves(calibrationCurves);
        VhObjectPtr<VhICCProfileMntr> profile(new VhICCProfileMntr, true);
        profile->SetMatrixTags(*lifted, 2, true);
        profile->SetLutTags(*lifted, 17, 2);
        VhWinGamma ramp;
        // The ends and gammas differ between the channels, so a swapped channel shows. Red, for
        // example, runs from 2 * 257 = 514 to 250 * 257 = 64250.
        ramp.SetFromMinMaxGamma(VhVector(3, VhColorTypeRGB, 2.0, 4.0, 6.0),
                                VhVector(3, VhColorTypeRGB, 250.0, 251.0, 252.0),
                                VhVector(3, VhColorTypeRGB, 0.9, 1.0, 1.1));
        profile->SetVideoCardGamma(ramp);
        const fs::path file = VhTestFolder() / "lut.icc";
        profile->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
        RunCommand("iccdump -v3 " + VhQuoted(file) + " > /dev/null 2>&1");
        // ArgyllCMS reads the same ramp: "channel #c" and then "i: value" per entry.
        {
            std::istringstream dump(VhRunCommand("iccdump -v3 -t vcgt " + VhQuoted(file)).output);
            int32_t channel = -1, entries = 0;
            for (std::string line; std::getline(dump, line);)
            {
                int32_t index = 0, value = 0;
                // The channel line has to be tried first. Number pairs printed before the first
                // channel line are skipped, because channel is still -1.
                if (std::sscanf(line.c_str(), " channel #%d", &index) == 1)
                    channel = index;
                else if (channel >= 0 && std::sscanf(line.c_str(), " %d: %d", &index, &value) == 2)
                {
                    ASSERT_EQ(value, ramp.GetValue(channel, index)) << channel << " " << index;
                    ++entries;
                }
            }
            // 3 * 256 entries must have been seen. Without this count an empty dump, as from a
            // missing iccdump, would pass with nothing compared.
            EXPECT_EQ(entries, 768);
        }

        // LittleCMS prefers the LUT tags to the matrix when a profile has both, so these
        // transforms test the tables although SetMatrixTags was called as well.
        cmsHPROFILE icc = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(icc, nullptr);
        cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
        cmsHTRANSFORM toXYZ = cmsCreateTransform(icc, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsHTRANSFORM toRGB = cmsCreateTransform(xyzProfile, TYPE_XYZ_DBL, icc, TYPE_RGB_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_NE(toXYZ, nullptr);
        ASSERT_NE(toRGB, nullptr);
        double largestModel = 0.0, largestTrip = 0.0;
        std::mt19937 random(2224);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t k = 0; k < 300; ++k)
        {
            const double rgb[3] = {unit(random), unit(random), unit(random)};
            const cmsCIELab want = ModelLab(
                *lifted, VhVector(3, VhColorTypeRGB, 255 * rgb[0], 255 * rgb[1], 255 * rgb[2]));
            const cmsCIELab got = LcmsLab(toXYZ, rgb);
            largestModel = std::max(largestModel, cmsCIE2000DeltaE(&want, &got, 1, 1, 1));
            cmsCIEXYZ xyz;
            cmsDoTransform(toXYZ, rgb, &xyz, 1);
            double back[3];
            cmsDoTransform(toRGB, &xyz, back, 1);
            // The trip is compared with got, the table's own forward result, and not with the
            // model. It therefore measures how well B2A1 inverts A2B1, free of the forward table's
            // error.
            const cmsCIELab trip = LcmsLab(toXYZ, back);
            largestTrip = std::max(largestTrip, cmsCIE2000DeltaE(&got, &trip, 1, 1, 1));
        }
        std::printf("A2B1 beside the model: dE00 max %.4f; A2B1 to B2A1 and back: max %.4f\n",
                    largestModel, largestTrip);
        EXPECT_LE(largestModel, 0.3);
        EXPECT_LE(largestTrip, 0.5);

        // LittleCMS returns an array of three curves that belongs to the open profile, so it must
        // be used before cmsCloseProfile.
        auto* const* curves = static_cast<cmsToneCurve* const*>(cmsReadTag(icc, cmsSigVcgtTag));
        ASSERT_NE(curves, nullptr);
        // i * 257 spreads the 256 entries over 16 bits, 255 giving 65535. Each input falls exactly
        // on a table entry, nothing is interpolated, and the values can be compared for equality.
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i < 256; ++i)
                ASSERT_EQ(cmsEvalToneCurve16(curves[c], cmsUInt16Number(i * 257)),
                          ramp.GetValue(c, i))
                    << "channel " << c << " entry " << i;
        cmsDeleteTransform(toRGB);
        cmsDeleteTransform(toXYZ);
        cmsCloseProfile(xyzProfile);
        cmsCloseProfile(icc);

        VhObjectPtr<VhICCProfile> read(new VhICCProfile, true);
        read->ReadFile(VhFileSpec(VhString(file.c_str())), VhICCReadAll);
        // The engine's own reader is the third one for the same bytes, after iccdump and
        // LittleCMS.
        VhWinGamma copy;
        static_cast<VhICCGammaTag*>(read->FindTag(VhFourCC("vcgt")))->CopyToGamma(copy);
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i < 256; ++i)
                ASSERT_EQ(copy.GetValue(c, i), ramp.GetValue(c, i));
    }
}
