/*
 * Checks the tags that hold plain numbers: XYZ triples, sampled and parametric curves, the 3 x 3
 * adaptation matrix, the colorant table and the video card gamma tag. The tests set values and
 * compare the file bytes, or read hand-made elements and compare values and dumps. One table of
 * short or inconsistent elements shows that each is refused with its expected error and still
 * written back as it came. Hex strings include the 8-byte element head when they are read as a
 * tag, and leave it out when they describe the data alone.
 */
#include "VhICCTagNumeric.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagTestTools.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
TEST(VhICCTagNumericTest, XYZEncodingAndSummary)
{
    VhICCXYZTag white(VhICCSigWhitePoint);
    // Each number is stored as s15Fixed16, rounded to the nearest: 0.9642 * 65536 = 63189.8 gives
    // 0xF6D6, which reads back as 0.964203 in the dump.
    white.SetXYZ(VhVector(3, VhColorTypeXYZ, 0.9642, 1.0, 0.8249));
    EXPECT_EQ(white.GetByteOrder(), VhGetHostByteOrder());
    EXPECT_EQ(VhTestFileData(white), "0000F6D6000100000000D32D");
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(white)), "58595A20000000000000F6D6000100000000D32D");
    // The summary shows the white point multiplied by 100, while the luminance below is shown as
    // it is.
    EXPECT_STREQ(white.GetSummary().CStr(), "XYZ = 96.42 100.00 82.49");
    const VhVector xyz = white.GetXYZ();
    EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
    EXPECT_NEAR(xyz.GetValue(0), 0.9642, 1.0 / 65536);
    EXPECT_EQ(VhTestPrintedTag(white), "0.964203 1.000000 0.824905");

    VhICCXYZTag luminance(VhICCSigLuminance);
    luminance.SetFromText("80.5 84 91.25");
    EXPECT_STREQ(luminance.GetSummary().CStr(), "XYZ = 80.50 84.00 91.25");
    // Text with fewer than three numbers is refused, and so is a vector marked as Lab, even though
    // it has three values.
    EXPECT_EQ(VhErrorCodeOf([&] { luminance.SetFromText("1 2"); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { luminance.SetXYZ(VhVector(3, VhColorTypeLab, 50, 0, 0)); }),
              VhWrongDataType);

    // A tag without data answers with a zero triple instead of an error.
    VhICCXYZTag empty(VhICCSigBlackPoint);
    const VhVector black = empty.GetXYZ();
    EXPECT_EQ(black.GetSize(), 3);
    EXPECT_EQ(black.Sum(), 0.0);

    // Further triples are kept and written back unchanged.
    const std::vector<uint8_t> three = VhTestHex("58595A20 00000000 00010000 00010000 00010000"
                                                 "00008000 00008000 00008000");
    VhICCTag* tag = VhTestReadTag(three, VhICCSigRedXYZ);
    EXPECT_EQ(static_cast<VhICCXYZTag*>(tag)->GetXYZ().GetValue(2), 1.0);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestToHex(three));
    tag->Release();
}

// Holds curve values for the range 0 to 1, the expected file data as hex, and the expected dump.
struct CurveRow
{
    const char* name;
    std::vector<double> values;
    const char* data;
    const char* printed;
};

TEST(VhICCTagNumericTest, CurveEncoding)
{
    // The count comes first. No entries means identity, and a single entry is a gamma in u8Fixed8,
    // outside the 0 to 1 scaling: 1.80078125 * 256 = 461 = 0x01CD. Samples are scaled to 65535, so
    // 0.5 becomes 0x8000 and prints as 0.50001; values outside the range are clamped.
    const CurveRow rows[] = {
        {"identity", {}, "00000000", ""},
        {"gamma", {1.80078125}, "0000000101CD", "0\t1.80078\n"},
        {"samples",
         {0.0, 0.5, 1.0},
         "0000000300008000FFFF",
         "0\t0.00000\n1\t0.50001\n2\t1.00000\n"},
        {"clamped", {-0.5, 2.0}, "000000020000FFFF", "0\t0.00000\n1\t1.00000\n"},
    };
    for (const CurveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCCurveTag tag(VhICCSigRedTRC);
        tag.SetCurve(VhVector(int32_t(row.values.size()), 0, row.values.data()), 0.0, 1.0);
        EXPECT_EQ(VhTestFileData(tag), row.data);
        EXPECT_EQ(VhTestPrintedTag(tag), row.printed);
        VhVector back;
        tag.GetCurve(back, 0.0, 1.0);
        EXPECT_EQ(back.GetSize(), int32_t(row.values.size()));
    }
    VhICCTag* tag = VhTestReadTag(VhTestHex("63757276 00000000 00000001 01CD"), VhICCSigGrayTRC);
    VhVector gamma;
    static_cast<VhICCCurveTag*>(tag)->GetCurve(gamma, 0.0, 1.0);
    ASSERT_EQ(gamma.GetSize(), 1);
    EXPECT_EQ(gamma.GetValue(0), 1.80078125);
    tag->Release();

    // Another range codes the same words.
    VhICCCurveTag ranged(VhICCSigRedTRC);
    // 50 in the range 0 to 100 is 0.5 again, hence the same 0x8000.
    ranged.SetCurve(VhVector(2, 0, 0.0, 50.0), 0.0, 100.0);
    EXPECT_EQ(VhTestFileData(ranged), "0000000200008000");
}

TEST(VhICCTagNumericTest, ParametricCurve)
{
    // Function type 3, two reserved bytes, then five s15Fixed16 parameters; the first, 0x26666 /
    // 65536, is about 2.4.
    const std::string data = "0003 0000 00026666 0000F2A7 00000D59 000013D0 00000A5B";
    VhICCTag* tag = VhTestReadTag(VhTestHex("70617261 00000000" + data), VhICCSigRedTRC);
    auto* para = static_cast<VhICCParametricCurveTag*>(tag);
    int32_t type = -1;
    VhVector parameters;
    para->GetParameters(type, parameters);
    EXPECT_EQ(type, 3);
    ASSERT_EQ(parameters.GetSize(), 5);
    EXPECT_EQ(parameters.GetValue(0), 0x26666 / 65536.0);
    EXPECT_EQ(parameters.GetValue(4), 0xA5B / 65536.0);
    EXPECT_EQ(VhTestPrintedTag(*tag),
              "Function type: 3\nParameters: 2.399994 0.947861 0.052139 0.077393 "
              "0.040451\n");
    EXPECT_EQ(VhTestFileData(*tag), VhTestToHex(VhTestHex(data)));
    tag->Release();

    // Parameter counts for the function types 0 to 4; type 5 is the first one refused.
    const int32_t counts[] = {1, 3, 4, 5, 7};
    for (int32_t t = 0; t <= 4; ++t)
        EXPECT_EQ(VhICCParametricCurveTag::ParameterCount(t), counts[t]);
    EXPECT_EQ(VhErrorCodeOf([] { VhICCParametricCurveTag::ParameterCount(5); }), VhArgErr);
}

// The signature selects the tag class that reads the element, and code is the error its dump must
// end with.
struct ICCTagNumericHostileRow
{
    const char* name;
    std::string element;
    uint32_t signature;
    int32_t code;
};

// Each typed reader refuses data that are shorter than their header announces.
TEST(VhICCTagNumericTest, HostileDataIsRefused)
{
    // Lengths must be checked without 32-bit wrap-around: a curve count of 0xFFFFFFFF needs 4 + 2
    // * count bytes, which wraps to 2 and would seem to fit in the 6 bytes present; 0x80000000
    // wraps to 4. A 'para' of type 3 needs five parameters but has four. An element with its head
    // alone counts as missing data, which is a separate error from data that are too short.
    const ICCTagNumericHostileRow rows[] = {
        {"XYZ of 8 bytes", "58595A20 00000000 00010000 00010000", VhICCSigWhitePoint,
         VhInvalidICCTag},
        {"curv of 3 bytes", "63757276 00000000 000000", VhICCSigRedTRC, VhInvalidICCTag},
        {"curv count passes the data", "63757276 00000000 00000003 0000 8000", VhICCSigRedTRC,
         VhInvalidICCTag},
        {"curv count near 2^32", "63757276 00000000 FFFFFFFF 0000", VhICCSigRedTRC,
         VhInvalidICCTag},
        {"curv count near 2^31", "63757276 00000000 80000000 0000", VhICCSigRedTRC,
         VhInvalidICCTag},
        {"curv without data", "63757276 00000000", VhICCSigRedTRC, VhMissingICCTagData},
        {"para type 3 with 4 parameters",
         "70617261 00000000 0003 0000 00010000 00010000 00010000"
         "00010000",
         VhICCSigRedTRC, VhInvalidICCTag},
        {"para type 5", "70617261 00000000 0005 0000 00010000", VhICCSigRedTRC, VhArgErr},
        {"para of 2 bytes", "70617261 00000000 0000", VhICCSigRedTRC, VhInvalidICCTag},
        {"para without data", "70617261 00000000", VhICCSigRedTRC, VhMissingICCTagData},
        {"sf32 of 32 bytes", "73663332 00000000" + std::string(64, '0'), VhICCSigChad,
         VhInvalidICCTag},
        {"clrt count passes the data", "636C7274 00000000 00000002" + std::string(76, '0'),
         VhICCSigColorantTable, VhInvalidICCTag},
        {"clrt count near 2^32", "636C7274 00000000 FFFFFFFF" + std::string(76, '0'),
         VhICCSigColorantTable, VhInvalidICCTag},
        {"clrt of 2 bytes", "636C7274 00000000 0000", VhICCSigColorantTable, VhInvalidICCTag},
    };
    for (const ICCTagNumericHostileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> element = VhTestHex(row.element);
        VhICCTag* tag = VhTestReadTag(element, row.signature);
        VhBuffer buffer;
        VhXStream out(&buffer, false);
        EXPECT_EQ(VhErrorCodeOf([&] { tag->Print(out); }), row.code);
        // The order flag is still 0, big-endian, so a refused dump has not left the data half
        // swapped.
        EXPECT_EQ(tag->GetByteOrder(), 0);
        // The raw bytes still go back as they came.
        EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(element));
        tag->Release();
    }
}

TEST(VhICCTagNumericTest, ChromaticAdaptation)
{
    // Nine s15Fixed16 numbers, row by row. Negative ones are in two's complement: 0xFFFFF326 is
    // -0xCDA, so element (0, 2) is about -0.0502.
    const std::vector<uint8_t> element = VhTestHex("73663332 00000000 00010C42 0000051E FFFFF326"
                                                   "00000793 0000FD90 FFFFFBA1 FFFFFDA2 000003DC"
                                                   "0000C06E");
    VhICCTag* tag = VhTestReadTag(element, VhICCSigChad);
    ASSERT_STREQ(tag->ClassName(), "VhChromaticAdaptationTag");
    const VhMatrix m = static_cast<VhChromaticAdaptationTag*>(tag)->GetMatrix();
    EXPECT_EQ(m.Get(0, 0), 0x10C42 / 65536.0);
    EXPECT_EQ(m.Get(0, 2), -0xCDA / 65536.0);
    EXPECT_EQ(m.Get(2, 2), 0xC06E / 65536.0);
    EXPECT_EQ(VhTestPrintedTag(*tag).substr(0, 16), "3 3 0 1.047882 0");
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(element));

    // Before any matrix is set the tag answers with an exact identity, checked with tolerance 0.
    VhChromaticAdaptationTag built(VhICCSigChad);
    EXPECT_TRUE(built.GetMatrix().IsIdentity(0.0));
    // The values are whole multiples of 1/65536, so coding them again gives the same bytes.
    built.SetMatrix(m);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(built)), VhTestToHex(element));
    EXPECT_EQ(VhErrorCodeOf([&] { built.SetMatrix(VhMatrix(3, 2)); }), VhDimMismatch);
    tag->Release();
}

TEST(VhICCTagNumericTest, ColorantTable)
{
    VhColorantTableTag tag(VhICCSigColorantTable);
    EXPECT_EQ(tag.GetCount(), 0);
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(tag)), "636C7274"
                                                "00000000"
                                                "00000000");

    tag.SetCount(2);
    const std::string longName(40, 'n');
    tag.SetName(0, "Cyan");
    // The two-byte UTF-8 character lies behind the cut at 31 bytes, so it is dropped whole.
    tag.SetName(1, (longName + "\xC3\xA9").c_str());
    tag.SetPCSValue(0, VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0));
    tag.SetPCSValue(1, VhVector(3, VhColorTypeLab, 50.0, -128.0, 127.99609375));
    EXPECT_EQ(tag.GetCount(), 2);
    EXPECT_STREQ(tag.GetName(0).CStr(), "Cyan");
    EXPECT_EQ(tag.GetName(1).CStr(), std::string(31, 'n'));
    EXPECT_STREQ(tag.GetSummary().CStr(), ("Cyan, " + std::string(31, 'n')).c_str());

    // Names NUL-padded (31 characters at most, so that the NUL stays), PCS values in the legacy 16-bit Lab encoding.
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, 0);
    // A four-byte count, then 38 bytes per colorant: 32 for the name and 6 for three PCS words.
    // The second entry therefore starts at byte 42.
    ASSERT_EQ(size, 4 + 2 * 38);
    // "Cyan" takes 4 bytes and 28 zero bytes fill the field, which is 56 hex digits. L* = 100
    // gives 0xFF00, and a* = b* = 0 give 128 * 256 = 0x8000.
    EXPECT_EQ(VhTestToHex(data + 4, 38), "4379616E" + std::string(56, '0') + "FF0080008000");
    EXPECT_EQ(VhTestToHex(data + 42, 32), VhTestToHex(std::vector<uint8_t>(31, 'n')) + "00");
    // 50 * 652.8 = 32640 = 0x7F80, and the a* and b* values are the two ends of the range: -128
    // gives 0, 127.99609375 gives 0xFFFF.
    EXPECT_EQ(VhTestToHex(data + 42 + 32, 6), "7F800000FFFF");

    const VhVector lab = tag.GetPCSValue(1, VhColorTypeLab);
    EXPECT_EQ(lab.GetType(), VhColorTypeLab);
    EXPECT_NEAR(lab.GetValue(0), 50.0, 1e-3);
    EXPECT_NEAR(lab.GetValue(1), -128.0, 1e-9);
    EXPECT_NEAR(lab.GetValue(2), 127.99609375, 1e-9);
    EXPECT_EQ(VhTestPrintedTag(tag),
              "Number of colorants: 2\n0: Cyan, 100.000000 0.000000 0.000000\n"
              "1: " +
                  std::string(31, 'n') + ", 50.000000 -128.000000 127.996094\n");

    EXPECT_EQ(VhErrorCodeOf([&] { tag.GetName(2); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetName(-1, "x"); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { tag.GetPCSValue(2, VhColorTypeLab); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetPCSValue(0, VhVector(4, VhColorTypeCMYK)); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetCount(-1); }), VhArgErr);

    // Read back from its own bytes.
    VhICCTag* read = VhTestReadTag(VhTestWriteTag(tag), VhICCSigColorantTableOut);
    auto* clot = static_cast<VhColorantTableTag*>(read);
    EXPECT_EQ(clot->GetCount(), 2);
    EXPECT_STREQ(clot->GetName(0).CStr(), "Cyan");
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*read)), VhTestToHex(VhTestWriteTag(tag)));
    read->Release();
}

TEST(VhICCTagNumericTest, GammaTagKeepsItsBytes)
{
    const std::string element =
        "76636774 00000000 00000000 0003 0002 0002 0000FFFF 0000FFFF 0000FFFF";
    const std::vector<uint8_t> bytes = VhTestHex(element);
    VhICCTag* tag = VhTestReadTag(bytes, VhICCSigVideoCardGamma);
    EXPECT_STREQ(tag->ClassName(), "VhICCGammaTag");
    int32_t size = 0;
    const uint8_t* host = tag->GetData(&size, VhGetHostByteOrder());
    // Asking for host order returns the bytes as stored, so this tag does not swap its content.
    // The substr skips the 16 hex digits of the 8-byte head, which GetData leaves out.
    EXPECT_EQ(VhTestToHex(host, size_t(size)), VhTestToHex(bytes).substr(16));
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestPadded(bytes));
    tag->Release();
}
} // namespace
