/*
 * Tests the transform that converts colours between tristimulus types, spectra, densities and
 * colour temperature. A conversion walks from the source type through intermediate types until it
 * reaches the wanted one, and a pair without such a way raises an error. White, illuminant,
 * observer and viewing conditions are state of the transform, and the models it keeps for Lcs and
 * CIECAM02 must follow each change of them. Reference values come from LittleCMS rows, from
 * hand-computed edge cases and from a second, plain version of the formulas that has to agree bit
 * for bit.
 */
#include "VhCIETrafo.h"

#include "VhCIECAM02Model.h"
#include "VhCIEFixtureTools.h"
#include "VhDensity.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double Pi = 3.141592653589793;

VhVector Convert(VhCIETrafo& trafo, VhColorType type, const VhVector& in)
{
    // A fresh result vector for each call keeps values of an earlier conversion from hiding a
    // channel that was not written.
    VhVector out;
    trafo.ConvertColor(out, type, in);
    return out;
}

// The fields subclasses read.
class ProbeTrafo : public VhCIETrafo
{
public:
    using VhCIETrafo::VhCIETrafo;
    // The accessors return references to the live members, so a later setter shows through them.
    // Tests that compare before and after take a copy first.
    const VhVector& White() const { return m_White; }
    const VhVector& Illuminant() const { return m_Illuminant; }
    const VhMatrix& Observer() const { return m_Observer; }
};

// Tests run over ordered pairs of this list. Its 19 types, less VhColorTypeDENS as a source, give
// 18 * 19 = 342 conversions, those to the same type included.
const VhColorType ListedTypes[] = {
    VhColorTypeXYZ,  VhColorTypeXYZN, VhColorTypeYxy,  VhColorTypeYuv,  VhColorTypeLab,
    VhColorTypeLabX, VhColorTypeLCh,  VhColorTypeLuv,  VhColorTypeLChu, VhColorTypeLcs,
    VhColorTypeLcsh, VhColorTypeJCh,  VhColorTypeJab,  VhColorTypeDENS, VhColorTypeEmis,
    VhColorTypeRefl, VhColorTypeTran, VhColorTypeDens, VhColorTypeKelv,
};

// A colour of each listed type, made independently of the walk where it is simple.
VhVector SampleOf(VhColorType type)
{
    VhVector spectrum;
    switch (type)
    {
    case VhColorTypeDENS:
        return VhVector(4, VhColorTypeDENS, 0.1, 0.2, 0.3, 0.2);
    case VhColorTypeKelv:
        return VhVector(1, VhColorTypeKelv, 6500.0, 0.0);
    case VhColorTypeEmis:
        return VhDaylight6500Spectrum();
    case VhColorTypeRefl:
    case VhColorTypeTran:
        // Reflectance and transmittance share one case, and the type passed on is what tells the
        // two spectra apart.
        VhConstantSpectrum(spectrum, type, 0.4);
        return spectrum;
    case VhColorTypeDens:
        VhConstantSpectrum(spectrum, type, 0.5);
        return spectrum;
    default:
    {
        // The remaining types are made by the conversion under test, so these samples show that a
        // way exists and not that its numbers are right.
        VhVector out;
        VhConvertCIEColor(out, type, VhTestXYZ(30, 25, 12));
        return out;
    }
    }
}
} // namespace

TEST(VhCIETrafoTest, DefaultsAreTheD50Conditions)
{
    ProbeTrafo trafo;
    EXPECT_EQ(trafo.White().GetType(), VhColorTypeXYZ);
    EXPECT_LT(trafo.White().Distance(VhD50XYZ()), 1e-9);
    EXPECT_EQ(trafo.Illuminant().GetType(), VhColorTypeEmis);
    // Equality without tolerance: the default illuminant has to be the 5000 K spectrum itself,
    // while the white is compared with a small distance because it may be computed.
    EXPECT_TRUE(VhVectorsEqual(trafo.Illuminant(), VhDaylight5000Spectrum()));
    EXPECT_TRUE(VhMatricesEqual(trafo.Observer(), VhXYZWeightMatrix()));
    // No class name of its own.
    EXPECT_STREQ(trafo.ClassName(), "VhTrafo");
    EXPECT_EQ(trafo.CastTo("VhTrafo"), static_cast<void*>(&trafo));
}

TEST(VhCIETrafoTest, AgreesWithLittleCMSUnderD50)
{
    const auto rows = VhReadCIEFixture("xyz");
    // Without this check a fixture that is not found would give no rows and a test that passes.
    ASSERT_GT(rows.size(), 400u);
    VhCIETrafo trafo;
    trafo.SetWhite(VhD50XYZ(), false);
    struct Target
    {
        const char* name;
        VhColorType type;
        // Columns of the fixture and their order in our colour.
        int32_t columns[3];
    };
    // Columns: 0-2 VhTestXYZ, 3-5 Lab, 6-8 x y Y, 9-11 LCh, 12-13 u' v', 14-16 Luv.
    const Target targets[] = {
        {"Lab", VhColorTypeLab, {3, 4, 5}},    {"Yxy", VhColorTypeYxy, {8, 6, 7}},
        {"LCh", VhColorTypeLCh, {9, 10, 11}},  {"Yu'v'", VhColorTypeYuv, {1, 12, 13}},
        {"Luv", VhColorTypeLuv, {14, 15, 16}},
    };
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.size(), 17u);
        const VhVector xyz = VhTestXYZ(row[0], row[1], row[2]);
        for (const Target& target : targets)
        {
            SCOPED_TRACE(::testing::Message()
                         << target.name << " of " << row[0] << " " << row[1] << " " << row[2]);
            const VhVector out = Convert(trafo, target.type, xyz);
            ASSERT_EQ(out.GetType(), target.type);
            ASSERT_EQ(out.GetSize(), 3);
            for (int32_t i = 0; i < 3; ++i)
            {
                // The column list turns the fixture's order into ours: Yxy reads columns 8, 6, 7,
                // as the fixture has Y last, and Yu'v' takes its Y from column 1, the Y of the XYZ
                // sample.
                const double expected = row[target.columns[i]];
                // Near the neutral axis hue has no meaning: with chroma below 1e-6 a rounding
                // error in a or b can turn it by many degrees, so it is left out there.
                if (target.type == VhColorTypeLCh && i == 2 && row[10] < 1e-6) continue;
                // The tolerance is absolute up to 1 and relative above: an expected 0.01 allows
                // 1e-9 and an expected 200 allows 2e-7.
                EXPECT_NEAR(out.GetValue(i), expected, 1e-9 * std::fmax(1.0, std::fabs(expected)));
            }
        }
        const VhVector xyzn = Convert(trafo, VhColorTypeXYZN, xyz);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(xyzn.GetValue(i), row[i] / VhD50XYZ().GetValue(i), 1e-12);
    }
}

TEST(VhCIETrafoTest, LabToXYZAgreesWithLittleCMS)
{
    const auto rows = VhReadCIEFixture("lab");
    ASSERT_GT(rows.size(), 100u);
    VhCIETrafo trafo;
    trafo.SetWhite(VhD50XYZ(), false);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "Lab " << row[0] << " " << row[1] << " " << row[2]);
        // Rows with the tag lab hold L, a, b in columns 0 to 2 and the expected XYZ in columns 3
        // to 5.
        const VhVector xyz =
            Convert(trafo, VhColorTypeXYZ, VhVector(3, VhColorTypeLab, row[0], row[1], row[2]));
        ASSERT_EQ(xyz.GetType(), VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz.GetValue(i), row[3 + i], 1e-9 * std::fmax(1.0, std::fabs(row[3 + i])));
    }
}

TEST(VhCIETrafoTest, RoundTripsThroughEveryTristimulusType)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        // Also serves as a mark: a value above 1e-9 stands for the two CIECAM02 types, and the
        // loop leaves out samples with X or Z below 0.5 for just those.
        double tolerance;
    };
    // CIECAM02's inverse works with five-decimal coefficients.
    const Row rows[] = {
        {"XYZN", VhColorTypeXYZN, 1e-9}, {"Yxy", VhColorTypeYxy, 1e-9},
        {"Yu'v'", VhColorTypeYuv, 1e-9}, {"Lab", VhColorTypeLab, 1e-9},
        {"LabX", VhColorTypeLabX, 1e-9}, {"LCh", VhColorTypeLCh, 1e-9},
        {"Luv", VhColorTypeLuv, 1e-9},   {"LChu", VhColorTypeLChu, 1e-9},
        {"Lcs", VhColorTypeLcs, 1e-9},   {"Lcsh", VhColorTypeLcsh, 1e-9},
        {"JCh", VhColorTypeJCh, 5e-5},   {"Jab", VhColorTypeJab, 5e-5},
    };
    const auto fixture = VhReadCIEFixture("xyz");
    VhCIETrafo trafo;
    for (const Row& row : rows)
        for (const auto& values : fixture)
        {
            // As an example of the skip for Yxy, the sample (50, 0.04, 50) has y = 0.04 / 100.04,
            // about 0.0004. That is under the floor of 0.001, so the way back would use another y
            // and give another colour.
            const VhVector xyz = VhTestXYZ(values[0], values[1], values[2]);
            // The CIECAM02 inverse needs positive cone responses; the fixture's extreme
            // corners lie outside.
            if (row.tolerance > 1e-9 && (values[0] < 0.5 || values[2] < 0.5)) continue;
            // Yxy keeps y at 0.001 or more on the way back; only imaginary colours lie below.
            if (row.type == VhColorTypeYxy &&
                values[1] < 0.001 * (values[0] + values[1] + values[2]))
                continue;
            SCOPED_TRACE(::testing::Message()
                         << row.name << " " << values[0] << " " << values[1] << " " << values[2]);
            const VhVector there = Convert(trafo, row.type, xyz);
            ASSERT_EQ(there.GetType(), row.type);
            const VhVector back = Convert(trafo, VhColorTypeXYZ, there);
            ASSERT_EQ(back.GetType(), VhColorTypeXYZ);
            // The bound is relative to the sample, so black must come back exactly; LE lets that
            // distance of 0 pass where LT would not.
            EXPECT_LE(back.Distance(xyz), row.tolerance * xyz.Norm());
        }
}

TEST(VhCIETrafoTest, TristimulusEdgeCases)
{
    struct Row
    {
        const char* name;
        VhVector in;
        VhColorType type;
        VhVector expected;
        double tolerance;
    };
    // Black has the sum X + Y + Z = 0 and so no chromaticity of its own; both chromaticity types
    // answer with 1/3 for each coordinate instead of dividing by zero.
    const double third = 1.0 / 3.0;
    // Floors and caps can be traced here. Yxy with y = 0 uses 0.001, so X = 0.3 * 10 / 0.001 =
    // 3000 and Z = 0.699 * 10 / 0.001 = 6990. In the density row X / Xw is far below 0.0001 and is
    // raised to it, giving 4; Y / 100 = 0.5 gives 0.301; Z / 82.49 is above 1 and is cut to 1,
    // giving 0. The fourth channel is the density of the mean of the three limited ratios.
    const Row rows[] = {
        {"white to Lab", VhTestXYZ(96.42, 100, 82.49), VhColorTypeLab,
         VhVector(3, VhColorTypeLab, 100, 0, 0), 1e-9},
        {"white to XYZN", VhTestXYZ(96.42, 100, 82.49), VhColorTypeXYZN,
         VhVector(3, VhColorTypeXYZN, 1, 1, 1), 1e-12},
        {"black to Yxy", VhTestXYZ(0, 0, 0), VhColorTypeYxy,
         VhVector(3, VhColorTypeYxy, 0, third, third), 0},
        {"black to Yu'v'", VhTestXYZ(0, 0, 0), VhColorTypeYuv,
         VhVector(3, VhColorTypeYuv, 0, third, third), 0},
        {"black to Luv", VhTestXYZ(0, 0, 0), VhColorTypeLuv, VhVector(3, VhColorTypeLuv, 0, 0, 0),
         0},
        {"black to Lab", VhTestXYZ(0, 0, 0), VhColorTypeLab, VhVector(3, VhColorTypeLab, 0, 0, 0),
         1e-12},
        {"tiny Luv lightness", VhVector(3, VhColorTypeLuv, 0.005, 10, 10), VhColorTypeXYZ,
         VhTestXYZ(0, 0.005 * 0.1107056459879454, -5 * 0.005 * 0.1107056459879454), 1e-15},
        {"neutral hue 0", VhVector(3, VhColorTypeLab, 50, 0, 0), VhColorTypeLCh,
         VhVector(3, VhColorTypeLCh, 50, 0, 0), 0},
        {"blue hue 270", VhVector(3, VhColorTypeLab, 50, 0, -10), VhColorTypeLCh,
         VhVector(3, VhColorTypeLCh, 50, 10, 270), 1e-12},
        {"LCh back", VhVector(3, VhColorTypeLCh, 50, 10, 90), VhColorTypeLab,
         VhVector(3, VhColorTypeLab, 50, 0, 10), 1e-12},
        {"LabX drops its fourth channel", VhVector(4, VhColorTypeLabX, 50, 10, 20, 77),
         VhColorTypeLab, VhVector(3, VhColorTypeLab, 50, 10, 20), 0},
        {"Lab gains a zero fourth channel", VhVector(3, VhColorTypeLab, 50, 10, 20),
         VhColorTypeLabX, VhVector(4, VhColorTypeLabX, 50, 10, 20, 0), 0},
        {"Yxy with y = 0", VhVector(3, VhColorTypeYxy, 10, 0.3, 0), VhColorTypeXYZ,
         VhTestXYZ(3000, 10, 10 * 0.699 / 0.001), 1e-9},
        {"Yu'v' with v' = 0", VhVector(3, VhColorTypeYuv, 10, 0.3, 0), VhColorTypeXYZ,
         VhTestXYZ(0, 10, -50), 1e-12},
        {"density of a dark colour", VhTestXYZ(0.000001, 50, 200), VhColorTypeDENS,
         VhVector(4, VhColorTypeDENS, 4, -std::log10(0.5), 0,
                  -std::log10((0.0001 + 0.5 + 1.0) / 3.0)),
         1e-12},
    };
    VhCIETrafo trafo;
    trafo.SetWhite(VhD50XYZ(), false);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector out = Convert(trafo, row.type, row.in);
        EXPECT_EQ(out.GetType(), row.type);
        ASSERT_EQ(out.GetSize(), row.expected.GetSize());
        // A tolerance of 0 in a row asks for the exact value, which suits cases that copy channels
        // or return a constant.
        for (int32_t i = 0; i < out.GetSize(); ++i)
            EXPECT_NEAR(out.GetValue(i), row.expected.GetValue(i), row.tolerance) << i;
    }
}

TEST(VhCIETrafoTest, WalkReachesEveryListedPair)
{
    VhCIETrafo trafo;
    for (VhColorType from : ListedTypes)
    {
        // The status density is an end point: it can be reached from the other types but not left.
        // The test after this one covers it as a source.
        if (from == VhColorTypeDENS) continue;
        const VhVector in = SampleOf(from);
        ASSERT_EQ(in.GetType(), from);
        for (VhColorType to : ListedTypes)
        {
            SCOPED_TRACE(::testing::Message()
                         << VhColorTypeName(from).CStr() << " to " << VhColorTypeName(to).CStr());
            VhVector out;
            // VhErrorCodeOf is expected to give 0 when the call raises nothing, so a missing step
            // shows as a code together with the traced pair of types.
            ASSERT_EQ(VhErrorCodeOf([&] { trafo.ConvertColor(out, to, in); }), 0);
            EXPECT_EQ(out.GetType(), to);
            // Type and channel count are tested together, since a walk that stops one step early
            // could still return a vector of plausible length.
            EXPECT_EQ(out.GetSize(), VhColorTypeChannels(to));
        }
    }
}

TEST(VhCIETrafoTest, UnlistedPairsAndDENSFail)
{
    // None of these types is in ListedTypes. That matters because a conversion to the same type is
    // a copy and would not fail.
    const VhColorType others[] = {0,
                                  VhColorTypeRGB,
                                  VhColorTypeCMYK,
                                  VhColorTypeGray,
                                  VhNormColorType(3),
                                  VhColorClassCIE,
                                  VhDeviceColorType(20)};
    VhCIETrafo trafo;
    for (VhColorType other : others)
    {
        SCOPED_TRACE(VhColorTypeName(other).CStr());
        for (VhColorType listed : ListedTypes)
        {
            VhVector out;
            EXPECT_EQ(VhErrorCodeOf([&] { trafo.ConvertColor(out, other, SampleOf(listed)); }),
                      VhWrongDataType);
            // Types without a positive channel count get 3 channels, so that the colour has
            // content and the error can be put down to the type.
            const VhVector in(VhColorTypeChannels(other) > 0 ? VhColorTypeChannels(other) : 3,
                              other);
            EXPECT_EQ(VhErrorCodeOf([&] { trafo.ConvertColor(out, listed, in); }), VhWrongDataType);
        }
    }
    for (VhColorType to : ListedTypes)
    {
        // From DENS to DENS is an equal pair, which is copied without an error.
        if (to == VhColorTypeDENS) continue;
        VhVector out;
        EXPECT_EQ(VhErrorCodeOf([&] { trafo.ConvertColor(out, to, SampleOf(VhColorTypeDENS)); }),
                  VhWrongDataType);
    }
}

TEST(VhCIETrafoTest, EqualTypesAreCopied)
{
    VhCIETrafo trafo;
    // Samples that a real conversion would refuse or change: a density, a device colour, an
    // untyped pair of values and a Lab colour with a = 1e300. They survive only if equal types
    // skip the walk.
    const VhVector colors[] = {
        SampleOf(VhColorTypeDENS),
        VhVector(3, VhColorTypeRGB, 1, 2, 3),
        VhVector(2, 0, 5, 6),
        VhVector(3, VhColorTypeLab, 50, 1e300, -1),
    };
    for (const VhVector& color : colors)
    {
        SCOPED_TRACE(VhColorTypeName(color.GetType()).CStr());
        VhVector out;
        trafo.ConvertColor(out, color.GetType(), color);
        EXPECT_EQ(out.GetType(), color.GetType());
        EXPECT_TRUE(VhVectorsEqual(out, color));
        VhConvertCIEColor(out, color.GetType(), color);
        EXPECT_TRUE(VhVectorsEqual(out, color));
    }
}

TEST(VhCIETrafoTest, ShortInputIsAnError)
{
    VhCIETrafo trafo;
    VhVector out;
    // Two channels are too few for XYZ, and the code is fixed as VhIndexError. For the short
    // spectrum below any error will do, so only a code other than 0 is asked for.
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { trafo.ConvertColor(out, VhColorTypeLab, VhVector(2, VhColorTypeXYZ)); }),
              VhIndexError);
    EXPECT_NE(VhErrorCodeOf(
                  [&] { trafo.ConvertColor(out, VhColorTypeXYZ, VhVector(10, VhColorTypeRefl)); }),
              0);
}

TEST(VhCIETrafoTest, SpectralSteps)
{
    VhCIETrafo trafo;
    VhVector reflectance;
    VhConstantSpectrum(reflectance, VhColorTypeRefl, 0.25);
    // One raised band makes the spectrum uneven, so a step that shifted or reordered bands would
    // be noticed, which a flat one could not show.
    reflectance.GetValueRef(20) = 0.5;

    // Reflectance and transmittance hold the same numbers and differ in type, so both directions
    // must return equal values under a new type.
    const VhVector transmission = Convert(trafo, VhColorTypeTran, reflectance);
    EXPECT_EQ(transmission.GetType(), VhColorTypeTran);
    EXPECT_TRUE(VhVectorsEqual(transmission, reflectance));
    const VhVector again = Convert(trafo, VhColorTypeRefl, transmission);
    EXPECT_EQ(again.GetType(), VhColorTypeRefl);
    EXPECT_TRUE(VhVectorsEqual(again, reflectance));

    // "tran" reaches the status density through "refl".
    VhVector expected;
    VhStatusDensity(expected, reflectance);
    const VhVector density = Convert(trafo, VhColorTypeDENS, transmission);
    EXPECT_TRUE(VhVectorsEqual(density, expected));

    // Reflectance to VhTestXYZ under the 5000 K daylight: a flat 1 gives the white.
    VhVector flat;
    VhConstantSpectrum(flat, VhColorTypeRefl, 1.0);
    EXPECT_LT(Convert(trafo, VhColorTypeXYZ, flat).Distance(VhD50XYZ()), 1e-9);
    // Emission of the illuminant is reflectance 1.
    const VhVector ones = Convert(trafo, VhColorTypeRefl, VhDaylight5000Spectrum());
    for (int32_t i = 0; i < ones.GetSize(); ++i)
        EXPECT_NEAR(ones.GetValue(i), 1.0, 1e-12);

    // Spectral density and back.
    const VhVector dens = Convert(trafo, VhColorTypeDens, reflectance);
    // Density is the negative decimal logarithm: band 0 has reflectance 0.25, so 0.602. The way
    // back is tested on the whole spectrum, the raised band included.
    EXPECT_NEAR(dens.GetValue(0), -std::log10(0.25), 1e-12);
    EXPECT_LT(Convert(trafo, VhColorTypeRefl, dens).Distance(reflectance), 1e-12);

    // Colour temperature.
    const VhVector kelvin = Convert(trafo, VhColorTypeKelv, VhTestXYZ(95.04, 100, 108.89));
    // Colour temperature is a single channel, so a type with three channels shrinks here and grows
    // again in the opposite direction below.
    EXPECT_EQ(kelvin.GetSize(), 1);
    EXPECT_NEAR(kelvin.GetValue(0), 6504, 5);
    const VhVector daylight =
        Convert(trafo, VhColorTypeXYZ, VhVector(1, VhColorTypeKelv, 6500.0, 0.0));
    EXPECT_LT(daylight.Distance(VhDaylightXYZ(6500)), 1e-9);

    // VhTestXYZ reaches "refl" through a fitted emission.
    const VhVector fitted = Convert(trafo, VhColorTypeRefl, VhTestXYZ(40, 35, 20));
    EXPECT_EQ(fitted.GetType(), VhColorTypeRefl);
    // The fit aims at the tristimulus values and not at a certain spectrum, so the test goes back
    // to XYZ, and with a far wider bound than the exact steps have.
    EXPECT_LT(Convert(trafo, VhColorTypeXYZ, fitted).Distance(VhTestXYZ(40, 35, 20)), 0.01);
}

TEST(VhCIETrafoTest, XYZDensityNeedsAWhiteWithoutZeros)
{
    VhCIETrafo trafo;
    // Setting such a white raises nothing; the zero is found when the density divides Y by it.
    // Errors of this kind therefore appear at the conversion and not at the setter.
    trafo.SetWhite(VhTestXYZ(96.42, 0, 82.49), false);
    VhVector out;
    EXPECT_EQ(
        VhErrorCodeOf([&] { trafo.ConvertColor(out, VhColorTypeDENS, VhTestXYZ(10, 10, 10)); }),
        VhDivZero);
}

TEST(VhCIETrafoTest, ViewingConditionsReachCIECAM02)
{
    VhCIETrafo trafo;
    const VhVector xyz = VhTestXYZ(40, 30, 10);
    // Converting once before the conditions change matters: it gives the transform a chance to
    // keep a model for the default conditions, which the setter must then replace.
    const VhVector average = Convert(trafo, VhColorTypeJCh, xyz);
    VhVector expected;
    VhXYZToJCh(expected, xyz, VhD50XYZ(), VhVector());
    EXPECT_LT(average.Distance(expected), 1e-9);

    VhVector dark;
    dark.SetValues(5, 4.0, 20.0, 0.8, 0.525, 0.8);
    trafo.SetViewingConditions(dark);
    const VhVector darkJCh = Convert(trafo, VhColorTypeJCh, xyz);
    VhXYZToJCh(expected, xyz, VhD50XYZ(), dark);
    EXPECT_LT(darkJCh.Distance(expected), 1e-9);
    // Without this the test could pass even if both paths ignored the conditions, as the two
    // results would then agree with each other.
    EXPECT_GT(darkJCh.Distance(average), 1.0);

    const VhVector jab = Convert(trafo, VhColorTypeJab, xyz);
    // Jab is the rectangular form of JCh under the same conditions: a = C * cos(h), with h in
    // degrees and so multiplied by Pi / 180 first.
    EXPECT_NEAR(jab.GetValue(1), darkJCh.GetValue(1) * std::cos(darkJCh.GetValue(2) * Pi / 180),
                1e-9);
}

TEST(VhCIETrafoTest, Setters)
{
    ProbeTrafo trafo;
    // Copies from before the rejected calls below. Each of those must raise its error before it
    // changes a member, or the two comparisons after them would fail.
    const VhVector white = trafo.White();
    const VhMatrix observer = trafo.Observer();

    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetObserver(VhMatrix(3, 35, VhColorTypeXYZ)); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetObserver(VhMatrix(4, 36, VhColorTypeXYZ)); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetWhite(VhVector(3, VhColorTypeLab, 100, 0, 0), false); }),
              VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetWhite(VhVector(2, VhColorTypeXYZ, 1, 1), false); }),
              VhDimMismatch);
    // This colour has both the wrong type and the wrong size; VhWrongDataType shows that the type
    // is checked first.
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetIlluminant(VhD65XYZ(), 0); }), VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetIlluminant(VhVector(35, VhColorTypeEmis), 0); }),
              VhDimMismatch);
    EXPECT_TRUE(VhVectorsEqual(trafo.White(), white));
    EXPECT_TRUE(VhMatricesEqual(trafo.Observer(), observer));

    // Luminance 0 keeps the spectrum's scale, 50 scales it to Y = 50.
    VhVector half = VhDaylight6500Spectrum();
    half.Scale(0.5);
    trafo.SetIlluminant(half, 0);
    EXPECT_NEAR(trafo.White().GetValue(1), 50.0, 1e-9);
    trafo.SetIlluminant(VhDaylight6500Spectrum(), 50.0);
    EXPECT_NEAR(trafo.White().GetValue(1), 50.0, 1e-9);
    // The white now has Y 50 while the colour has Y 100, that is 200 % of the white. The same
    // chromaticity keeps a and b at 0, and L = 116 * cbrt(2) - 16, about 130.15.
    EXPECT_LT(Convert(trafo, VhColorTypeLab, VhDaylightXYZ(6500))
                  .Distance(VhVector(3, VhColorTypeLab, VhCIELabF(200), 0, 0)),
              1e-9);

    // A white set directly keeps the illuminant unless asked to derive it.
    const VhVector illuminant = trafo.Illuminant();
    // With false the two members no longer belong together: the white is D65 while the illuminant
    // stays the spectrum from before. Tristimulus steps then use one and spectral steps the other.
    trafo.SetWhite(VhD65XYZ(), false);
    EXPECT_TRUE(VhVectorsEqual(trafo.White(), VhD65XYZ()));
    EXPECT_TRUE(VhVectorsEqual(trafo.Illuminant(), illuminant));
    // With true a spectrum is derived for the white. It has to reproduce that white under the
    // current observer, within 0.01 since it is not the measured daylight.
    trafo.SetWhite(VhD50XYZ(), true);
    VhVector derived;
    VhSpectrumToXYZ(derived, trafo.Illuminant(), trafo.Observer());
    EXPECT_LT(derived.Distance(VhD50XYZ()), 0.01);

    // A new observer makes a new white from the illuminant.
    trafo.SetObserver(VhXYZWeightMatrix10());
    VhVector expected;
    VhSpectrumToXYZ(expected, trafo.Illuminant(), VhXYZWeightMatrix10());
    // The white set directly before is replaced: a change of observer computes it anew from the
    // stored illuminant, with the same function as the expected value and so without tolerance.
    EXPECT_TRUE(VhVectorsEqual(trafo.White(), expected));
}

TEST(VhCIETrafoTest, LcsModelFollowsTheWhite)
{
    VhCIETrafo trafo;
    // The first conversion makes the Lcs model for the default white. The setters below then have
    // an existing model to renew, which is the case under test.
    const VhVector d50 = Convert(trafo, VhColorTypeLcs, VhD50XYZ());
    EXPECT_NEAR(d50.GetValue(0), 100.0, 0.01);
    struct Row
    {
        const char* name;
        std::function<void()> set;
        VhVector white;
    };
    // The setters are stored as functions because the table is built before the loop runs. The
    // rows build on each other: the observer row expects the white of illuminant A, which the row
    // before it has set.
    const Row rows[] = {
        {"white", [&] { trafo.SetWhite(VhD65XYZ(), false); }, VhD65XYZ()},
        {"illuminant", [&] { trafo.SetIlluminant(VhIlluminantASpectrum(), 0); },
         VhDaylightXYZ(2850)},
        {"observer", [&] { trafo.SetObserver(VhXYZWeightMatrix10()); },
         []
         {
             VhVector w;
             return VhSpectrumToXYZ(w, VhIlluminantASpectrum(), VhXYZWeightMatrix10());
         }()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.set();
        // A white must come out at lightness 100 with a second channel of 0; a model left over
        // from the earlier white would miss both.
        const VhVector lcs = Convert(trafo, VhColorTypeLcsh, row.white);
        EXPECT_NEAR(lcs.GetValue(0), 100.0, 0.01);
        EXPECT_NEAR(lcs.GetValue(1), 0.0, 0.01);
    }
}

TEST(VhCIETrafoTest, LcsModelIsMadeOnceAcrossThreads)
{
    // The model is made at the first use, so each round needs a new transform to have that moment
    // again; later conversions would no longer compete for it.
    for (int32_t round = 0; round < 20; ++round)
    {
        VhCIETrafo trafo;
        constexpr int32_t Threads = 8;
        // The latch holds the threads until all 8 have arrived, so that their first conversions
        // start as close together as possible.
        std::latch start(Threads);
        // Sized before the threads start, so the vector never moves its elements, and each thread
        // writes its own slot without a lock.
        std::vector<VhVector> results(Threads);
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < Threads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    start.arrive_and_wait();
                    VhVector out;
                    trafo.ConvertColor(out, VhColorTypeLcs, VhTestXYZ(20 + t, 30, 40));
                    // Going back through the same model undoes the first step, and X = 20 + t
                    // differs per thread, so a mixed-up or half-made model shows as a distance.
                    trafo.ConvertColor(results[t], VhColorTypeXYZ, out);
                });
        // The results may be read after the joins, which end the threads and make their writes
        // visible here.
        for (std::thread& thread : threads)
            thread.join();
        for (int32_t t = 0; t < Threads; ++t)
            EXPECT_LT(results[t].Distance(VhTestXYZ(20 + t, 30, 40)), 1e-9);
    }
}

TEST(VhCIETrafoTest, MatrixConversion)
{
    VhMatrix in(3, 3, VhColorTypeXYZ);
    // One colour per column: the white, black and a middle one.
    const double values[3][3] = {{96.42, 100, 82.49}, {0, 0, 0}, {20, 30, 40}};
    for (int32_t j = 0; j < 3; ++j)
        in.SetColumn(j, VhTestXYZ(values[j][0], values[j][1], values[j][2]));
    VhCIETrafo trafo;
    VhMatrix out;
    // The input has three rows and LabX four channels, so the result cannot simply take over the
    // input's shape.
    trafo.ConvertColorMatrix(out, VhColorTypeLabX, in);
    EXPECT_EQ(out.GetType(), VhColorTypeLabX);
    ASSERT_EQ(out.GetRows(), 4);
    ASSERT_EQ(out.GetCols(), 3);
    for (int32_t j = 0; j < 3; ++j)
    {
        const VhVector expected = Convert(trafo, VhColorTypeLabX, in.GetColumn(j));
        EXPECT_TRUE(VhVectorsEqual(out.GetColumn(j), expected));
    }

    // No columns means no conversion, yet the result still has to lose its three old columns and
    // take the new type.
    VhMatrix empty(3, 0, VhColorTypeXYZ);
    trafo.ConvertColorMatrix(out, VhColorTypeLab, empty);
    EXPECT_EQ(out.GetCols(), 0);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);

    VhMatrix shared;
    VhConvertCIEColorMatrix(shared, VhColorTypeLab, in);
    EXPECT_EQ(shared.GetType(), VhColorTypeLab);
    EXPECT_NEAR(shared.Get(0, 0), 100.0, 1e-9);
    EXPECT_NEAR(shared.Get(0, 1), 0.0, 1e-12);
    // With equal types the matrix is copied, and the values must not have passed through any step.
    VhConvertCIEColorMatrix(shared, VhColorTypeXYZ, in);
    EXPECT_TRUE(VhMatricesEqual(shared, in));
}

// Matrices among VhTestXYZ, Lab and LCh give, column for column, the bytes of ConvertColor,
// whatever the result matrix held before: nothing, the input itself, a copy sharing the input's
// buffer or a buffer shared with a bystander that must keep its values.
TEST(VhCIETrafoTest, MatrixConversionIntoEveryKindOfResult)
{
    struct Row
    {
        const char* name;
        VhColorType from;
        VhColorType to;
        int32_t rows;
    };
    // The pairs cover one step, two steps and a way that leaves the three types. The last row has
    // more rows than XYZ needs; the result is still compared with three-channel vectors.
    const Row rows[] = {
        {"XYZ to Lab", VhColorTypeXYZ, VhColorTypeLab, 3},
        {"XYZ to LCh", VhColorTypeXYZ, VhColorTypeLCh, 3},
        {"LCh to XYZ", VhColorTypeLCh, VhColorTypeXYZ, 3},
        {"Lab to LCh", VhColorTypeLab, VhColorTypeLCh, 3},
        {"Lab to Luv, through XYZ", VhColorTypeLab, VhColorTypeLuv, 3},
        {"XYZ with a fourth row to Lab", VhColorTypeXYZ, VhColorTypeLab, 4},
    };
    enum Result
    {
        Empty,
        Itself,
        SharesInput,
        SharesBystander
    };
    VhCIETrafo trafo;
    for (const Row& row : rows)
        for (Result kind : {Empty, Itself, SharesInput, SharesBystander})
        {
            SCOPED_TRACE(std::string(row.name) + ", result kind " + std::to_string(kind));
            // The formula below gives the second row 30, 21, 12, 3 and -6, so the last column also
            // sends a negative value through the steps.
            VhMatrix in(row.rows, 5, row.from);
            for (int32_t j = 0; j < 5; ++j)
                for (int32_t r = 0; r < row.rows; ++r)
                    in(r, j) = r == 0 ? 10.0 + 17.0 * j : (r == 1 ? 30.0 - 9.0 * j : 5.0 + j);
            // Computed before the matrix call, since in the case Itself that call overwrites the
            // input.
            std::vector<VhVector> expected;
            for (int32_t j = 0; j < 5; ++j)
                expected.push_back(Convert(trafo, row.to, in.GetColumn(j)));

            // Three rows by five columns is the size of the results too, so the shared buffer
            // would fit and writing straight into it would go unnoticed without the check of the
            // sevens.
            VhMatrix bystander(3, 5, VhColorTypeLab);
            bystander.Fill(7.0);
            VhMatrix result;
            if (kind == SharesInput) result = in;
            if (kind == SharesBystander) result = bystander;
            // For Itself this is a second name for the input, so the conversion reads and writes
            // one matrix.
            VhMatrix& out = kind == Itself ? in : result;
            trafo.ConvertColorMatrix(out, row.to, in);

            EXPECT_EQ(out.GetType(), row.to);
            ASSERT_EQ(out.GetCols(), 5);
            for (int32_t j = 0; j < 5; ++j)
                EXPECT_TRUE(VhVectorsEqual(out.GetColumn(j), expected[size_t(j)])) << j;
            for (int32_t j = 0; j < 5; ++j)
                EXPECT_EQ(bystander(2, j), 7.0);
            if (kind != Itself)
            {
                for (int32_t j = 0; j < 5; ++j)
                    EXPECT_EQ(in(0, j), 10.0 + 17.0 * j);
            }
        }
}

namespace
{
// The CIE formulas one value at a time, with the constants and the angle functions of the walk's
// steps: the bits the walk must give.
double LabF(double t)
{
    // The branches meet at the threshold: the cube root of 0.008856 and 7.787 * 0.008856 + 0.13793
    // are both about 0.20690. At the threshold itself the line is used.
    return t > 0.008856451679 ? VhCubeRoot(t) : 7.787037037037037 * t + 0.13793103448275862;
}

// Inverse of LabF, with its threshold on the other side: f = 0.20690 belongs to t = (0.20690 -
// 0.13793) * 0.12842, about 0.008856.
double LabG(double f)
{
    return f > 0.20689655172413793 ? f * f * f : (f - 0.13793103448275862) * 0.12841854934601665;
}

// Takes one step towards the wanted type. XYZ and LCh each have a single neighbour, Lab, so the
// target matters only when the colour is in Lab. Any type other than XYZ and Lab is treated as
// LCh, so callers must keep to these three.
VhVector ReferenceStep(const VhVector& in, VhColorType to, const VhVector& white)
{
    const double a = in[0];
    const double b = in[1];
    const double c = in[2];
    switch (in.GetType())
    {
    case VhColorTypeXYZ:
    {
        const double fx = LabF(a / white[0]);
        const double fy = LabF(b / white[1]);
        const double fz = LabF(c / white[2]);
        return VhVector(3, VhColorTypeLab, 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz));
    }
    case VhColorTypeLab:
        if (to == VhColorTypeLCh)
        {
            return VhVector(3, VhColorTypeLCh, a, std::sqrt(b * b + c * c), VhAngleDegrees(c, b));
        }
        else
        {
            // The form of the arithmetic counts, not just its value: a product with 1.0 / 116.0 or
            // 0.002 can round differently from a division by 116 or 500, and the test compares
            // exactly.
            const double fy = (a + 16.0) * (1.0 / 116.0);
            return VhVector(3, VhColorTypeXYZ, white[0] * LabG(fy + 0.002 * b), white[1] * LabG(fy),
                            white[2] * LabG(fy - 0.005 * c));
        }
    default:
    {
        double sine;
        double cosine;
        // The sine comes back first and the cosine second; a takes the cosine and b the sine.
        VhSinCosDegrees(c, sine, cosine);
        return VhVector(3, VhColorTypeLab, a, b * cosine, b * sine);
    }
    }
}

// Repeats single steps until the type fits, so LCh to XYZ goes through Lab in two steps and a
// colour already of the wanted type is returned as it is. With a target outside the three types
// the loop would not end.
VhVector Reference(VhVector color, VhColorType to, const VhVector& white)
{
    while (color.GetType() != to)
        color = ReferenceStep(color, to, white);
    return color;
}

// The type is compared on its own, because equal numbers under a wrong type must count as a
// failure here.
bool SameBits(const VhVector& a, const VhVector& b)
{
    return a.GetType() == b.GetType() && VhVectorsEqual(a, b);
}
} // namespace

// Among VhTestXYZ, Lab and LCh a colour, one at a time or in a matrix, gets exactly the bits of
// the formulas applied step by step, on both sides of the Lab thresholds, for black, negative,
// subnormal and huge values, under the default and an odd white.
TEST(VhCIETrafoTest, ValueStepsGiveTheBitsOfTheFormulas)
{
    const VhColorType types[] = {VhColorTypeXYZ, VhColorTypeLab, VhColorTypeLCh};
    // The fixed seed gives the same numbers in each run, so a column reported as failing can be
    // found again.
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> wide(-30.0, 140.0);
    std::uniform_real_distribution<double> dark(-0.01, 0.3);
    // Two entries aim at the thresholds: 0.8856451679 divided by a white of 100 lands at that of
    // LabF, and L = 8 gives (8 + 16) / 116 = 0.20690, that of LabG.
    const double odd[] = {0.0, -0.0, 1e-310, 1e300, 0.8856451679, 8.0};
    constexpr int32_t Count = 3000;
    for (bool oddWhite : {false, true})
    {
        ProbeTrafo trafo;
        if (oddWhite) trafo.SetWhite(VhTestXYZ(91.3, 97.0, 120.7), false);
        const VhVector white = trafo.White();
        for (VhColorType from : types)
        {
            // Of the 3000 columns 600 take odd values, 800 dark ones and 1600 wide ones. The index
            // shifts by one with each odd column: column 4 holds 0.0, -0.0, 1e-310 and column 9
            // holds -0.0, 1e-310, 1e300, so each value visits each channel.
            VhMatrix colors(3, Count, from);
            for (int32_t j = 0; j < Count; ++j)
                for (int32_t i = 0; i < 3; ++i)
                    colors(i, j) = j % 5 == 4 ? odd[(j / 5 + i) % 6]
                                              : (j % 3 == 0 ? dark(random) : wide(random));
            for (VhColorType to : types)
            {
                if (to == from) continue;
                SCOPED_TRACE(VhColorTypeName(from).CStr() + std::string(" to ") +
                             VhColorTypeName(to).CStr() + (oddWhite ? ", odd white" : ""));
                VhMatrix matrix;
                trafo.ConvertColorMatrix(matrix, to, colors);
                // Starts with another type and one channel too many, so the first conversion has
                // to set both anew; the later ones reuse the vector.
                VhVector out(4, VhColorTypeCMYK);
                for (int32_t j = 0; j < Count; ++j)
                {
                    const VhVector color = colors.GetColumn(j);
                    const VhVector expected = Reference(color, to, white);
                    trafo.ConvertColor(out, to, color);
                    ASSERT_TRUE(SameBits(out, expected)) << j;
                    ASSERT_TRUE(SameBits(matrix.GetColumn(j), expected)) << j;
                }
            }
        }
    }
}

TEST(VhCIETrafoTest, TransformInterface)
{
    VhCIETrafo toLab(VhColorTypeXYZ, VhColorTypeLab);
    EXPECT_EQ(toLab.GetSrcType(), VhColorTypeXYZ);
    // A stored destination type decides the answer, whatever source type is passed in.
    EXPECT_EQ(toLab.GetDstType(VhColorTypeXYZ), VhColorTypeLab);
    EXPECT_EQ(toLab.GetSrcDim(), 3);
    EXPECT_EQ(toLab.GetDstDim(3), 3);
    const VhVector lab = toLab.Apply(VhTestXYZ(96.42, 100, 82.49));
    EXPECT_EQ(lab.GetType(), VhColorTypeLab);
    EXPECT_NEAR(lab.GetValue(0), 100.0, 1e-9);

    // With destination type 0 the questions about the result echo their argument: the type passed
    // in and the 36 channels. Once DENS is stored, its 4 channels count instead.
    VhCIETrafo spectral(VhColorTypeRefl, 0);
    EXPECT_EQ(spectral.GetSrcDim(), 36);
    EXPECT_EQ(spectral.GetDstType(VhColorTypeLab), VhColorTypeLab);
    EXPECT_EQ(spectral.GetDstDim(36), 36);
    spectral.SetDstType(VhColorTypeDENS);
    EXPECT_EQ(spectral.GetDstDim(36), 4);
    spectral.SetSrcType(0);
    EXPECT_EQ(spectral.GetSrcDim(), 0);
    // The destination type is used as stored: 0 converts nothing but untyped colours.
    VhCIETrafo none;
    EXPECT_EQ(VhErrorCodeOf([&] { none.Apply(VhTestXYZ(1, 2, 3)); }), VhWrongDataType);
    EXPECT_TRUE(VhVectorsEqual(none.Apply(VhVector(2, 0, 1, 2)), VhVector(2, 0, 1, 2)));

    VhMatrix samples(3, 2, VhColorTypeXYZ);
    samples.SetColumn(0, VhTestXYZ(96.42, 100, 82.49));
    samples.SetColumn(1, VhTestXYZ(10, 10, 10));
    // The matrix form uses the stored destination type just as Apply does.
    const VhMatrix labs = toLab.ApplyMatrix(samples);
    EXPECT_EQ(labs.GetType(), VhColorTypeLab);
    EXPECT_NEAR(labs.Get(0, 0), 100.0, 1e-9);
}

TEST(VhCIETrafoTest, LightnessFunctions)
{
    struct Row
    {
        const char* name;
        double y;
        double lightness;
        double tolerance;
    };
    // Y is in percent of the white. At 0.5 the ratio 0.005 is under the Lab threshold, so the
    // straight line gives 903.296 * 0.005, about 4.516. At 200 the curve goes on above 100, to
    // about 130.15, without a cap.
    const Row rows[] = {
        {"black", 0, 0, 1e-12},
        {"linear part", 0.5, 903.2962962962963 * 0.005, 1e-9},
        {"18 %", 18, 49.496, 5e-4},
        {"white", 100, 100, 1e-12},
        {"above white", 200, 116 * std::cbrt(2.0) - 16, 1e-12},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhCIELabF(row.y), row.lightness, row.tolerance);
        // Checks the inverse on the same rows, so it too is tested on both sides of its threshold.
        EXPECT_NEAR(VhLightnessToY(VhCIELabF(row.y)), row.y, 1e-12 * std::fmax(1.0, row.y));
    }
}

TEST(VhCIETrafoTest, AdaptByScaling)
{
    VhVector out;
    VhAdaptXYZByScaling(out, VhD50XYZ(), VhD50XYZ(), VhD65XYZ());
    EXPECT_LT(out.Distance(VhD65XYZ()), 1e-12);
    VhVector color = VhTestXYZ(10, 20, 30);
    // Input and result are the same vector here. Each channel is multiplied by new white / old
    // white: 10 * 2 / 1 = 20, 20 * 2 / 2 = 20 and 30 * 2 / 4 = 15.
    VhAdaptXYZByScaling(color, color, VhTestXYZ(1, 2, 4), VhTestXYZ(2, 2, 2));
    EXPECT_TRUE(VhVectorsEqual(color, VhTestXYZ(20, 20, 15)));
    EXPECT_EQ(color.GetType(), VhColorTypeXYZ);
}

// The transform keeps its appearance model between colours: after new viewing conditions or a new
// white the colours still come out as a model made afresh for them, both ways.
TEST(VhCIETrafoTest, AppearanceModelFollowsWhiteAndConditions)
{
    struct Row
    {
        const char* name;
        VhVector conditions;
        VhVector white;
    };
    const Row rows[] = {
        {"defaults", VhVector(), VhVector()},
        {"dim surround", VhVector(5, 0, 20.0, 18.0), VhVector()},
        {"bright, D65 white", VhVector(5, 0, 318.3, 20.0),
         VhVector(3, VhColorTypeXYZ, 95.047, 100.0, 108.883)},
        {"back to LA 4", VhVector(2, 0, 4.0, 20.0), VhVector(3, VhColorTypeXYZ, 96.42, 100, 82.49)},
    };
    const VhVector colors[] = {VhVector(3, VhColorTypeXYZ, 41.24, 21.26, 1.93),
                               VhVector(3, VhColorTypeXYZ, 5.0, 6.0, 30.0),
                               VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0)};
    // One transform serves all rows, so each row starts with the model the row before it left
    // behind. The last row goes back to LA 4 to show that a return to earlier values is noticed as
    // well.
    VhCIETrafo trafo;
    // Lab (100, 0, 0) is the white by definition, so this reads the default white through the
    // public interface. It has to happen before a row sets another one.
    VhVector white = Convert(trafo, VhColorTypeXYZ, VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // An empty entry means no call at all, so the setting from the row before stays in force;
        // white keeps its value in the same way.
        if (row.conditions.GetSize() > 0) trafo.SetViewingConditions(row.conditions);
        if (row.white.GetSize() > 0)
        {
            trafo.SetWhite(row.white, false);
            white = row.white;
        }
        for (const VhVector& xyz : colors)
        {
            VhVector expected;
            VhXYZToJCh(expected, xyz, white, row.conditions);
            const VhVector jch = Convert(trafo, VhColorTypeJCh, xyz);
            // Compared without tolerance: a kept model must calculate exactly as a new one does.
            EXPECT_TRUE(VhVectorsEqual(jch, expected));
            // The way back starts from the transform's own JCh, so both sides of the comparison
            // get the same input.
            VhJChToXYZ(expected, jch, white, row.conditions);
            EXPECT_TRUE(VhVectorsEqual(Convert(trafo, VhColorTypeXYZ, jch), expected));
        }
    }
}
