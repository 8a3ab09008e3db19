/*
 * Tests the colour converter from several sides: known values for single conversions, round trips,
 * and exact agreement between its different routes. The free function VhConvertColor is compared
 * with VhConvertCIEColor, with VhConvertColorMatrix and with a separately built VhColorTrafo, so a
 * shortcut that differs in the last bit is noticed. Output vectors are deliberately handed over
 * with a wrong size or type, or as the input itself, because callers reuse them. Other tests cover
 * stored parameters, ink equivalents, normalised transforms and use from several threads.
 */
#include "VhColorTrafo.h"
#include "VhColorTestTools.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Short names keep the tables below readable; each is simply another name for the library's type
// code.
constexpr VhColorType ColorTrafoLab = VhColorTypeLab;
constexpr VhColorType ColorTrafoXYZ = VhColorTypeXYZ;
constexpr VhColorType LCh = VhColorTypeLCh;
constexpr VhColorType RGB = VhColorTypeRGB;
constexpr VhColorType CMY = VhColorTypeCMY;
constexpr VhColorType CMYK = VhColorTypeCMYK;
constexpr VhColorType Gray = VhColorTypeGray;
} // namespace

// Expected values follow from the published formulas: CIE ColorTrafoLab with the D50 white, the
// inverse of the RGB primaries matrix (numpy), gamma 2, and the default black generation with
// factor 0.9.
TEST(VhColorTrafoTest, ConverterExamples)
{
    struct Row
    {
        const char* name;
        VhVector in;
        VhColorType type;
        VhVector expected;
        double tolerance;
    };
    // With gamma 2 the linear value of 128 is (128 / 255)^2 = 0.252, and grey is that share of the
    // white, so Y becomes 25.2.
    const double grey = (128.0 / 255) * (128.0 / 255);
    // Some rows fix rules that are easy to break. Density 2.5 would be 125 percent at 50 per unit
    // and is held at 100. A red channel becomes full magenta and yellow. Going to fewer channels
    // drops the rest, and going to more fills up with 0. Normalised Lab puts a = 0 at 0.5 and a =
    // -128 at 0, and has three channels even when four are asked for.
    const Row rows[] = {
        {"Lab white to RGB", Vec(ColorTrafoLab, {100, 0, 0}), RGB, Vec(RGB, {255, 255, 255}), 0.02},
        {"RGB white to XYZ", Vec(RGB, {255, 255, 255}), ColorTrafoXYZ,
         Vec(ColorTrafoXYZ, {96.42, 100, 82.49}), 0.01},
        {"RGB mid grey to XYZ (gamma 2)", Vec(RGB, {128, 128, 128}), ColorTrafoXYZ,
         Vec(ColorTrafoXYZ, {96.42 * grey, 100 * grey, 82.49 * grey}), 0.01},
        {"Lab to CMYK", Vec(ColorTrafoLab, {50, 20, -10}), CMYK,
         Vec(CMYK, {0, 30.2728, 7.3583, 51.2626}), 0.01},
        {"Lab to CMYK, green", Vec(ColorTrafoLab, {75, -30, 40}), CMYK,
         Vec(CMYK, {29.5303, 0, 50.0601, 25.8889}), 0.01},
        {"Lab to CMY", Vec(ColorTrafoLab, {30, 5, 5}), CMY, Vec(CMY, {71.2637, 76.0682, 77.6403}),
         0.01},
        {"Lab to RGB", Vec(ColorTrafoLab, {50, 20, -10}), RGB,
         Vec(RGB, {137.3524, 95.7720, 127.2456}), 0.01},
        {"GRAY of RGB black", Vec(RGB, {0, 0, 0}), Gray, Vec(Gray, {100}), 1e-9},
        {"GRAY of CMY cyan", Vec(CMY, {100, 0, 0}), Gray, Vec(Gray, {37.5}), 1e-9},
        {"DENS to CMY", Vec(VhColorTypeDENS, {1, 0.5, 2.5, 1}), CMY, Vec(CMY, {50, 25, 100}), 1e-9},
        {"6CLR red channel to CMYK", Vec(VhColorTypeNCLR(6), {0, 0, 0, 0, 100, 0}), CMYK,
         Vec(CMYK, {0, 100, 100, 0}), 1e-9},
        {"8CLR channel 7 to CMYK", Vec(VhColorTypeNCLR(8), {0, 0, 0, 0, 0, 0, 0, 100}), CMYK,
         Vec(CMYK, {0, 0, 0, 100}), 1e-9},
        // Black folds into C, M and Y as CMYK (50, 50, 50, 0), whose CMY equivalent under the
        // black model is 50 - 0.1 x 50.
        {"6CLR to CMY folds black", Vec(VhColorTypeNCLR(6), {0, 0, 0, 50, 0, 0}), CMY,
         Vec(CMY, {45, 45, 45}), 1e-9},
        {"1CLR without equivalent", Vec(VhColorTypeNCLR(1), {40}), CMY, Vec(CMY, {40, 40, 40}),
         1e-9},
        {"CMY to 2CLR", Vec(CMY, {10, 20, 30}), VhColorTypeNCLR(2),
         Vec(VhColorTypeNCLR(2), {10, 20}), 1e-9},
        {"CMYK to 6CLR", Vec(CMYK, {10, 20, 30, 40}), VhColorTypeNCLR(6),
         Vec(VhColorTypeNCLR(6), {10, 20, 30, 40, 0, 0}), 1e-9},
        {"HSV to HLS through RGB", Vec(VhColorTypeHSV, {120, 100, 100}), VhColorTypeHLS,
         Vec(VhColorTypeHLS, {120, 50, 100}), 1e-9},
        {"Lab to nm04 gives nm03", Vec(ColorTrafoLab, {50, 0, 0}), VhNormColorType(4),
         Vec(VhNormColorType(3), {0.5, 0.5, 0.5}), 1e-12},
        {"nm03 to Lab", Vec(VhNormColorType(3), {1, 0, 0.5}), ColorTrafoLab,
         Vec(ColorTrafoLab, {100, -128, 0}), 1e-12},
        {"same type copies", Vec(CMYK, {1, 2, 3, 4}), CMYK, Vec(CMYK, {1, 2, 3, 4}), 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        VhConvertColor(out, row.type, row.in);
        // The comparison includes the type, so the row asking for four normalised channels also
        // checks that three come back.
        ExpectNear(out, row.expected, row.tolerance);
    }
}

// Among ColorTrafoXYZ, ColorTrafoLab and LCh the shared converter takes the CIE walk's value steps:
// the same bits for many colours, black, negative and subnormal values among them, into a result of
// any size.
TEST(VhColorTrafoTest, ValueTypesTakeTheCIEStepsBitForBit)
{
    const VhColorType types[] = {ColorTrafoXYZ, ColorTrafoLab, LCh};
    // The fixed seed repeats the same colours on every run, so a failing index j can be looked at
    // again.
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> value(-20.0, 130.0);
    const double odd[] = {0.0, -0.0, 1e-310, 0.5};
    for (VhColorType from : types)
        for (VhColorType to : types)
        {
            SCOPED_TRACE(VhColorTypeName(from).CStr() + std::string(" to ") +
                         VhColorTypeName(to).CStr());
            VhVector out;
            // Every fourth colour, at j = 3, 7, 11 and so on, is built from the odd values, and j
            // / 4 rotates them through the channels: j = 7 gives -0.0, 1e-310, 0.5. The other
            // colours are random.
            for (int32_t j = 0; j < 2000; ++j)
            {
                VhVector color(3, from);
                for (int32_t i = 0; i < 3; ++i)
                    color[i] = j % 4 == 3 ? odd[(j / 4 + i) % 4] : value(random);
                VhVector expected;
                VhConvertCIEColor(expected, to, color);
                // On odd j the result starts as a four-channel CMYK vector and must be resized and
                // retyped; on even j it still has three channels.
                if (j % 2) out = VhVector(4, CMYK);
                VhConvertColor(out, to, color);
                ASSERT_EQ(out.GetType(), to) << j;
                ASSERT_TRUE(VhVectorsEqual(out, expected)) << j;
            }
        }
}

// Checks that a long conversion equals its single steps and that going there and back loses
// nothing.
TEST(VhColorTrafoTest, PathsAndWhiteRoundTrips)
{
    // CMYK to ColorTrafoLab and back to CMYK lands on the same separation.
    VhVector cmyk = VhConvertColor(CMYK, Vec(ColorTrafoLab, {50, 20, -10}));
    VhVector lab = VhConvertColor(ColorTrafoLab, cmyk);
    // The Lab colour that went into the separation must come back, so the generation of black may
    // not shift the colour.
    ExpectNear(lab, Vec(ColorTrafoLab, {50, 20, -10}), 1e-6);
    // ColorTrafoLab to CMYK is the chain ColorTrafoLab, ColorTrafoXYZ, RGB, CMY, CMYK.
    VhVector chained = VhConvertColor(
        CMYK,
        VhConvertColor(CMY, VhConvertColor(RGB, VhConvertColor(ColorTrafoXYZ,
                                                               Vec(ColorTrafoLab, {30, 5, 5})))));
    // The direct call has to pass through the same types in the same order; another path would
    // give other ink values.
    ExpectNear(VhConvertColor(CMYK, Vec(ColorTrafoLab, {30, 5, 5})), chained, 1e-9);
    // D50 ColorTrafoXYZ is RGB white.
    ExpectNear(VhConvertColor(RGB, Vec(ColorTrafoXYZ, {96.42, 100, 82.49})),
               Vec(RGB, {255, 255, 255}), 1e-9);
    // Out of gamut: no clipping, a negative linear component stays negative.
    VhVector rgb = VhConvertColor(RGB, Vec(ColorTrafoXYZ, {0, 50, 0}));
    // Clipping in this step would make the way back to XYZ impossible for such colours, so values
    // below 0 and above 255 must survive.
    EXPECT_LT(rgb.GetValue(0), 0);
    EXPECT_GT(rgb.GetValue(1), 255);
}

TEST(VhColorTrafoTest, UnreachableTypesThrowWrongDataType)
{
    EXPECT_EQ(VhErrorCodeOf(
                  [] {
                      // A type outside the known colour spaces has no path to Lab, even with a
                      // fitting number of channels.
                      VhConvertColor(ColorTrafoLab, Vec(VhColorClassOther, {1, 2, 3}));
                  }),
              VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf(
                  [] {
                      // Type 0 means untyped; the free function has no source type to fall back
                      // on, unlike the transform below.
                      VhConvertColor(ColorTrafoLab, Vec(0, {1, 2, 3}));
                  }),
              VhWrongDataType);
    // The code 0 stands for no error: densities can be reached from RGB.
    EXPECT_EQ(VhErrorCodeOf([] { VhConvertColor(VhColorTypeDENS, Vec(RGB, {1, 2, 3})); }), 0);
    // An untyped colour takes the transform's source type.
    VhColorTrafo trafo(RGB, ColorTrafoXYZ);
    VhVector out;
    // Both types are left open here: 0 as target takes the transform's destination, and the
    // untyped input is read as its source, RGB.
    trafo.ConvertColor(out, 0, Vec(0, {255, 255, 255}));
    ExpectNear(out, Vec(ColorTrafoXYZ, {96.42, 100, 82.49}), 0.01);
}

// Compares all four directions between RGB and HSV or HLS with reference values read from a text
// file.
TEST(VhColorTrafoTest, HSVAndHLSAgreeWithColorsys)
{
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/color/hsv_hls_colorsys.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int32_t count = 0;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string kind;
        double a[3], e[3];
        fields >> kind >> a[0] >> a[1] >> a[2] >> e[0] >> e[1] >> e[2];
        // Each line holds a kind, three inputs and three expected values; a line with fewer
        // numbers stops the test instead of comparing leftovers.
        ASSERT_FALSE(fields.fail()) << line;
        SCOPED_TRACE(line);
        VhVector out;
        if (kind == "RGB2HSV")
            VhRGBToHSV(out, VhVector(3, RGB, a));
        else if (kind == "RGB2HLS")
            VhRGBToHLS(out, VhVector(3, RGB, a));
        else if (kind == "HSV2RGB")
            VhHSVToRGB(out, VhVector(3, VhColorTypeHSV, a));
        else if (kind == "HLS2RGB")
            VhHLSToRGB(out, VhVector(3, VhColorTypeHLS, a));
        else
            FAIL() << "unknown kind";
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out.GetValue(i), e[i], 1e-6) << "channel " << i;
        ++count;
    }
    // A missing or shortened list would otherwise pass with few or no comparisons.
    EXPECT_GT(count, 900);
}

// Each extra ink is described by a CMYK equivalent, which the conversion scales by the amount of
// that ink.
TEST(VhColorTrafoTest, ChannelEquivalentsDriveNColor)
{
    VhDefaultColorTrafo trafo(VhColorTypeNCLR(5), RGB);
    // Channel 4 prints as an orange ink.
    trafo.SetChannelColor(4, Vec(CMYK, {0, 50, 100, 0}));
    // The transform has five channels, numbered 0 to 4, so channel 7 does not exist.
    trafo.SetChannelColor(7, Vec(CMYK, {100, 0, 0, 0})); // ignored
    trafo.SetChannelColor(0, Vec(0, {1, 2, 3, 4}));      // untyped: ignored
    VhVector out;
    trafo.NColorToCMYK(out, Vec(VhColorTypeNCLR(5), {0, 0, 0, 0, 50}));
    // Half of the ink (0, 50, 100, 0) gives (0, 25, 50, 0).
    ExpectNear(out, Vec(CMYK, {0, 25, 50, 0}), 1e-9);
    trafo.NColorToCMY(out, Vec(VhColorTypeNCLR(5), {100, 0, 0, 0, 0}));
    // Channel 0 still prints as cyan, which shows that the untyped colour set for it above had no
    // effect. The result is a CMYK vector with black 0, not a three-channel one.
    ExpectNear(out, Vec(CMYK, {100, 0, 0, 0}), 1e-9);
}

TEST(VhColorTrafoTest, ParamsRoundTripThroughDisplayNames)
{
    struct Row
    {
        const char* name;
        VhColorType type;
    };
    // The names only label a failing row. What is checked is that the type survives writing and
    // reading, including 0 for no type.
    const Row rows[] = {{"XYZ", ColorTrafoXYZ},
                        {"Lab", ColorTrafoLab},
                        {"CMYK", CMYK},
                        {"6CLR", VhColorTypeNCLR(6)},
                        {"LCh-uv", VhColorTypeLChu},
                        {"CMYK-Density", VhColorTypeDENS},
                        {"none", 0},
                        {"nm03", VhNormColorType(3)}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorTrafo written(row.type, ColorTrafoLab);
        VhDataBase data;
        written.WriteParams(data);
        // Starts with other types, so a read that did nothing would be noticed.
        VhColorTrafo read(RGB, RGB);
        read.ReadParams(data);
        EXPECT_EQ(read.GetSrcType(), row.type);
        EXPECT_EQ(read.GetDstType(0), ColorTrafoLab);
    }
    // Older files hold four-character codes.
    VhDataBase old;
    // LChu is the stored code of the type that the table above calls LCh-uv; reading has to accept
    // both spellings.
    old.SetString("SrcType", "LChu");
    old.SetString("DstType", "GRAY");
    VhColorTrafo read(RGB, RGB);
    read.ReadParams(old);
    EXPECT_EQ(read.GetSrcType(), VhColorTypeLChu);
    EXPECT_EQ(read.GetDstType(0), Gray);
}

// A plain transform has no mark, a normalised source sets it, and for equal types it depends on
// the class: VhDefaultColorTrafo sets it and VhColorTrafo does not.
TEST(VhColorTrafoTest, ParameterOneMarksNormalisedAndIdentity)
{
    VhColorTrafo plain(CMYK, ColorTrafoLab);
    EXPECT_EQ(plain.GetParam(1), VhString());
    VhColorTrafo norm(VhNormColorType(3), ColorTrafoLab);
    EXPECT_EQ(norm.GetParam(1), VhString("1"));
    VhDefaultColorTrafo same(CMYK, CMYK);
    EXPECT_EQ(same.GetParam(1), VhString("1"));
    VhColorTrafo sameplain(CMYK, CMYK);
    EXPECT_EQ(sameplain.GetParam(1), VhString());
}

TEST(VhColorTrafoTest, NormTrafosAndNormalisedList)
{
    // The pair are inverses of each other: L = 50 with a = b = 0 becomes 0.5 in all channels and
    // returns unchanged.
    VhColor2NormTrafo toNorm(ColorTrafoLab);
    VhNorm2ColorTrafo fromNorm(ColorTrafoLab);
    ExpectNear(toNorm.Apply(Vec(ColorTrafoLab, {50, 0, 0})),
               Vec(VhNormColorType(3), {0.5, 0.5, 0.5}), 1e-12);
    ExpectNear(fromNorm.Apply(Vec(VhNormColorType(3), {0.5, 0.5, 0.5})),
               Vec(ColorTrafoLab, {50, 0, 0}), 1e-12);
    EXPECT_EQ(toNorm.GetParam(1), VhString("1"));

    VhTrafoList list(new VhColorTrafo(CMYK, ColorTrafoLab), nullptr, nullptr, nullptr, nullptr,
                     nullptr, true);
    VhNormalizeTrafoList(list);
    // The one CMYK to Lab transform is now framed by a step from normalised values in front and
    // one back to them behind, which makes three.
    EXPECT_EQ(list.GetCount(), 3);
    // The outer types follow the inner transform: four normalised channels for CMYK in, three for
    // Lab out.
    EXPECT_EQ(list.GetSrcType(), VhNormColorType(4));
    EXPECT_EQ(list.GetDstType(list.GetSrcType()), VhNormColorType(3));
    // Paper white of the normalised list is ColorTrafoLab white, normalised.
    ExpectNear(list.Apply(Vec(VhNormColorType(4), {0, 0, 0, 0})),
               Vec(VhNormColorType(3), {1, 0.5, 0.5}), 1e-4);
}

// A matrix is converted column by column with the results of single colours, and the shared
// converter must work from several threads at once.
TEST(VhColorTrafoTest, MatrixConversionAndThreads)
{
    VhMatrix lab(3, 2, ColorTrafoLab);
    lab.SetColumn(0, Vec(ColorTrafoLab, {100, 0, 0}));
    lab.SetColumn(1, Vec(ColorTrafoLab, {50, 20, -10}));
    VhMatrix rgb;
    VhConvertColorMatrix(rgb, RGB, lab);
    EXPECT_EQ(rgb.GetType(), RGB);
    // The same colour and values as in the Lab to RGB row of ConverterExamples.
    ExpectNear(rgb.GetColumn(1), Vec(RGB, {137.3524, 95.7720, 127.2456}), 0.01);

    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector has its full size before the first
    // thread starts, so the results need no lock.
    std::vector<double> results(4, 0.0);
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back(
            [&results, t]
            {
                // Many repetitions make it likely that the threads really overlap inside the
                // converter.
                for (int i = 0; i < 200; ++i)
                    results[t] =
                        VhConvertColor(CMYK, Vec(ColorTrafoLab, {50, 20, -10})).GetValue(3);
            });
    // Joining has to come before the results are read, and a thread that is still joinable when
    // destroyed would end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (double k : results)
        EXPECT_NEAR(k, 51.2626, 0.001);
}

// Among ColorTrafoXYZ, ColorTrafoLab and LCh the converter writes into the caller's vector,
// whatever it held before (another size, the input itself), and agrees with the whole-matrix
// conversion and LittleCMS.
TEST(VhColorTrafoTest, ValueStepsIntoAnyOutputVector)
{
    struct Row
    {
        const char* name;
        VhColorType from;
        VhColorType to;
        double values[3];
    };
    const Row rows[] = {
        {"XYZ to Lab", ColorTrafoXYZ, ColorTrafoLab, {41.24, 21.26, 1.93}},
        {"XYZ to Lab, dark", ColorTrafoXYZ, ColorTrafoLab, {0.05, 0.08, 0.02}},
        {"XYZ to LCh", ColorTrafoXYZ, LCh, {18.0, 20.0, 35.0}},
        {"Lab to XYZ", ColorTrafoLab, ColorTrafoXYZ, {50.0, -20.0, 40.0}},
        {"Lab to LCh", ColorTrafoLab, LCh, {62.0, 31.0, -44.0}},
        {"LCh to XYZ", LCh, ColorTrafoXYZ, {70.0, 25.0, 300.0}},
        {"LCh to Lab", LCh, ColorTrafoLab, {30.0, 60.0, 10.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector in(3, row.from, row.values[0], row.values[1], row.values[2]);
        // A matrix with a single column sends the same colour through the whole-matrix conversion,
        // whose result serves as the reference.
        VhMatrix column(3, 1, row.from);
        column.SetColumn(0, in);
        VhMatrix converted;
        VhConvertColorMatrix(converted, row.to, column);
        const VhVector expected = converted.GetColumn(0);

        VhVector fresh;
        VhConvertColor(fresh, row.to, in);
        // Three channels but the wrong type: the size fits already, so only the type has to
        // change.
        VhVector three = Vec(VhColorTypeRGB, {1, 2, 3});
        VhConvertColor(three, row.to, in);
        // Nine channels must shrink to three, with nothing left of the old size.
        VhVector nine(9, VhColorTypeNCLR(9));
        VhConvertColor(nine, row.to, in);
        VhVector same = in;
        // Input and output are one vector here, so the values have to be read before the first one
        // is overwritten.
        VhConvertColor(same, row.to, same);
        // Pointers let the loop look at the vectors themselves without copying them.
        for (const VhVector* out : {&fresh, &three, &nine, &same})
        {
            EXPECT_EQ(out->GetType(), row.to);
            ASSERT_EQ(out->GetSize(), 3);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(out->GetValue(i), expected.GetValue(i)) << i;
        }
    }
    // LittleCMS on D50, ColorTrafoXYZ scaled to 1.
    const cmsCIEXYZ xyz = {0.4124, 0.2126, 0.0193};
    cmsCIELab lab;
    // LittleCMS expects XYZ with a white Y of 1, hence the values divided by 100. Lab depends only
    // on the ratio to the white, so the results are directly comparable.
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    ExpectNear(VhConvertColor(ColorTrafoLab, Vec(ColorTrafoXYZ, {41.24, 21.26, 1.93})),
               Vec(ColorTrafoLab, {lab.L, lab.a, lab.b}), 1e-9);
}

// The inline steps' constant white is the one a converter integrates from its spectra.
TEST(VhColorTrafoTest, InlineWhiteIsTheConvertersWhite)
{
    // Equality must be exact: a constant that differed in the last digit would break the
    // bit-for-bit agreement between the inline steps and a converter's own walk.
    const VhDefaultColorTrafo converter;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(VhConvertColorWhite[i], converter.GetWhiteValues()[i]) << i;
}

// The shared converter's direct steps between the CIE types and RGB, CMY and CMYK give the bits
// of a plain converter's walk, around the Lab thresholds (216/24389 of the white, f = 6/29 at
// L = 8), at black, white and beyond, into output vectors of any size and in place.
TEST(VhColorTrafoTest, DirectDeviceStepsMatchTheWalk)
{
    struct Row
    {
        const char* name;
        VhColorType from;
        double values[3];
    };
    // This is 0.8856, the point on the Y scale, with its white of 100, where the Lab formula
    // changes from its straight part to the cube root.
    const double xyzEdge = 100.0 * 216.0 / 24389.0;
    // Rows on both sides of a threshold catch a shortcut that takes the other branch. At L = 8 the
    // term f is (8 + 16) / 116 = 6/29, the same threshold seen from the Lab side. Negative and
    // oversized values check that neither way clips where the other does not.
    const Row rows[] = {
        {"XYZ black", ColorTrafoXYZ, {0.0, 0.0, 0.0}},
        {"XYZ D50 white", ColorTrafoXYZ, {96.42, 100.0, 82.49}},
        {"XYZ just below the edge",
         ColorTrafoXYZ,
         {xyzEdge - 1e-9, xyzEdge - 1e-9, xyzEdge - 1e-9}},
        {"XYZ just above the edge",
         ColorTrafoXYZ,
         {xyzEdge + 1e-9, xyzEdge + 1e-9, xyzEdge + 1e-9}},
        {"XYZ negative", ColorTrafoXYZ, {-3.0, 2.0, -1.0}},
        {"Lab L 0", ColorTrafoLab, {0.0, 0.0, 0.0}},
        {"Lab L 100", ColorTrafoLab, {100.0, 0.0, 0.0}},
        {"Lab L just below 8", ColorTrafoLab, {8.0 - 1e-9, 0.0, 0.0}},
        {"Lab L just above 8", ColorTrafoLab, {8.0 + 1e-9, 0.0, 0.0}},
        {"Lab a crossing 6/29", ColorTrafoLab, {5.0, 1e-9, -1e-9}},
        {"Lab negative a and b", ColorTrafoLab, {40.0, -80.0, -90.0}},
        {"Lab saturated", ColorTrafoLab, {60.0, 100.0, 120.0}},
        {"LCh hue 0", LCh, {50.0, 30.0, 0.0}},
        {"LCh hue 359.9", LCh, {70.0, 60.0, 359.9}},
        {"LCh dark", LCh, {2.0, 5.0, 200.0}},
        {"RGB black", RGB, {0.0, 0.0, 0.0}},
        {"RGB white", RGB, {255.0, 255.0, 255.0}},
        {"RGB near black", RGB, {1.0, 2.0, 0.5}},
        {"RGB out of range", RGB, {-10.0, 128.0, 300.0}},
    };
    const VhColorType targets[] = {ColorTrafoXYZ, ColorTrafoLab, LCh, RGB, CMY, CMYK};
    // A converter of its own takes the general path from type to type, which gives the reference
    // for the direct steps.
    VhColorTrafo walk;
    for (const Row& row : rows)
        for (VhColorType to : targets)
        {
            // Equal types need no conversion, so there are no steps to compare.
            if (to == row.from) continue;
            SCOPED_TRACE(std::string(row.name) + " to " + VhColorTypeName(to).CStr());
            const VhVector in(3, row.from, row.values[0], row.values[1], row.values[2]);
            VhVector expected;
            walk.ConvertColor(expected, to, in);
            VhVector fresh;
            // Already three channels long but typed as grey; for CMYK targets it also has to grow.
            VhVector three = Vec(Gray, {1, 2, 3});
            // Fits CMYK in size but has to shrink for all the other targets.
            VhVector four(4, VhColorTypeNCLR(4));
            VhVector same = in;
            VhConvertColor(fresh, to, in);
            VhConvertColor(three, to, in);
            VhConvertColor(four, to, in);
            // In place, a CMYK result also lengthens the vector from three to four channels while
            // its old values are still the input.
            VhConvertColor(same, to, same);
            for (const VhVector* out : {&fresh, &three, &four, &same})
            {
                ASSERT_EQ(out->GetType(), to);
                // The size comes from the reference, since CMYK results have four channels and the
                // others three.
                ASSERT_EQ(out->GetSize(), expected.GetSize());
                for (int32_t i = 0; i < expected.GetSize(); ++i)
                    EXPECT_EQ(out->GetValue(i), expected.GetValue(i)) << i;
            }
        }
}
