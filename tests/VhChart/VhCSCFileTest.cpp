/*
 * Writes pairs of device and colorimetric matrices as CSC text, reads the text back and compares.
 * The text has comment lines that begin with a percent sign, one of which names the columns,
 * followed by one line of semicolon-separated numbers per patch. The writer prints two decimals,
 * so the round-trip tests allow half of the last digit, 0.005. Other tests feed hand-written text
 * to the reader and to VhIsCSCText, provoke writer errors, and damage a good text at random.
 */
#include "VhCSCFile.h"

#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace vhit8test;

namespace
{
// Takes the values patch by patch: each inner list is one column, with its channels going down the
// rows. {{50, 1, 2}, {60, 3, 4}} as Lab gives 3 rows and 2 columns. The row count comes from the
// first list, so no later list may be longer. Without patches the block keeps the channel count of
// its type and has no columns.
VhMatrix Make(VhColorType type, const std::vector<std::vector<double>>& columns)
{
    const int32_t rows = columns.empty() ? VhColorTypeChannels(type) : int32_t(columns[0].size());
    VhMatrix block(rows, int32_t(columns.size()), type);
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t r = 0; r < columns[c].size(); ++r)
            block.GetRef(int32_t(r), int32_t(c)) = columns[c][r];
    return block;
}

std::string Write(const VhMatrix& device, const VhMatrix& cie)
{
    CSCFormatMatrixWriter writer(device, cie);
    VhString out;
    writer.WriteToString(out);
    return FromVh(out);
}

struct CSCFileRead
{
    // 0 means that the read ended without an error. Check it before the matrices, which are not
    // compared after a failed read.
    int32_t code = 0;
    VhMatrix device;
    VhMatrix cie;
};

CSCFileRead CSCFileReadText(const std::string& text)
{
    CSCFileRead result;
    // The reader is given pointers into result and fills the matrices there, so result has to be
    // declared before the reader and outlive it.
    CSCFormatMatrixReader reader(&result.device, &result.cie);
    result.code = VhErrorCodeOf([&] { reader.ReadString(ToVh(text)); });
    return result;
}

void ExpectNear(const VhMatrix& a, const VhMatrix& b, double tolerance)
{
    // Type and size are asserted before the loops, because Get on b uses indexes taken from a. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(a.GetType(), b.GetType());
    ASSERT_EQ(a.GetRows(), b.GetRows());
    ASSERT_EQ(a.GetCols(), b.GetCols());
    for (int32_t r = 0; r < a.GetRows(); ++r)
        for (int32_t c = 0; c < a.GetCols(); ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tolerance) << r << "," << c;
}
} // namespace

TEST(VhCSCFile, CMYKAndLabRoundTrip)
{
    // The values are chosen to show rounding in both directions: 30.126 becomes 30.13, 50.004
    // becomes 50.00 and -0.666 becomes -0.67.
    const VhMatrix cmyk = Make(VhColorTypeCMYK, {{10, 20.5, 30.126, 40}, {0, 0, 0, 100}});
    const VhMatrix lab = Make(VhColorTypeLab, {{50.004, -10.5, 20.25}, {12, 0.333, -0.666}});
    const std::string text = Write(cmyk, lab);
    EXPECT_EQ(text, "% CSC gammut file\n% Version: 2\n\n% Cyan;Magenta;Yellow;Black;L;a;b\n"
                    "10.00;20.50;30.13;40.00;50.00;-10.50;20.25\n"
                    "0.00;0.00;0.00;100.00;12.00;0.33;-0.67\n");
    const CSCFileRead back = CSCFileReadText(text);
    ASSERT_EQ(back.code, 0);
    // Rounding to two decimals moves a value by at most 0.005; the extra 1e-9 covers binary
    // representation error.
    ExpectNear(back.device, cmyk, 0.005 + 1e-9);
    ExpectNear(back.cie, lab, 0.005 + 1e-9);
    // The order of the blocks given does not matter.
    EXPECT_EQ(Write(lab, cmyk), text);
}

TEST(VhCSCFile, RGBAndZeroBlack)
{
    // RGB has column names of its own, so it comes back as RGB.
    const VhMatrix rgb = Make(VhColorTypeRGB, {{255, 127.5, 0}, {12.34, 200, 99}});
    const VhMatrix lab = Make(VhColorTypeLab, {{50, 1, 2}, {60, 3, 4}});
    const std::string text = Write(rgb, lab);
    EXPECT_NE(text.find("% Red;Green;Blue;L;a;b\n255.00;127.50;0.00;50.00;1.00;2.00\n"),
              std::string::npos);
    const CSCFileRead back = CSCFileReadText(text);
    ASSERT_EQ(back.code, 0);
    ExpectNear(back.device, rgb, 0.005 + 1e-9);

    // A CMYK file stays CMYK even when no patch has black in it.
    const VhMatrix noBlack = Make(VhColorTypeCMYK, {{10, 20, 30, 0}, {0, 0, 0, 0}});
    const CSCFileRead cmyk = CSCFileReadText(Write(noBlack, lab));
    ASSERT_EQ(cmyk.code, 0);
    // Whole numbers lose nothing when printed with two decimals, so the tolerance can be much
    // tighter than for the RGB values.
    ExpectNear(cmyk.device, noBlack, 1e-9);
}

// A spectral block is written as Lab under D50: a flat 50 % reflectance is a neutral grey of
// L* = 116 * 0.5^(1/3) - 16.
TEST(VhCSCFile, SpectraAreWrittenAsLab)
{
    VhMatrix refl(36, 2, VhColorTypeRefl);
    refl.Fill(0.5);
    // The second patch reflects everything in all 36 bands, so it must come out as the white
    // point, Lab 100, 0, 0.
    for (int32_t r = 0; r < 36; ++r)
        refl.GetRef(r, 1) = 1.0;
    const VhMatrix cmyk = Make(VhColorTypeCMYK, {{0, 0, 0, 50}, {0, 0, 0, 0}});
    const std::string text = Write(cmyk, refl);
    EXPECT_NE(text.find("% Cyan;Magenta;Yellow;Black;L;a;b\n"), std::string::npos);
    const CSCFileRead back = CSCFileReadText(text);
    ASSERT_EQ(back.code, 0);
    ASSERT_EQ(back.cie.GetType(), VhColorTypeLab);
    // cbrt(0.5) is about 0.7937, which gives an L* of about 76.07.
    const double grey = 116.0 * std::cbrt(0.5) - 16.0;
    // The wider margin of 1e-6 leaves room for the arithmetic that leads from the spectrum to Lab.
    ExpectNear(back.cie, Make(VhColorTypeLab, {{grey, 0, 0}, {100, 0, 0}}), 0.005 + 1e-6);
}

TEST(VhCSCFile, RecognisesItsText)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool expected;
    };
    // In the fifth row the column names start after 2 + 120 + 1 = 123 bytes. That is past the
    // stretch VhIsCSCText looks at, so the text is not recognised although its names are valid.
    const Row rows[] = {
        {"CMYK names", "% Cyan;Magenta;Yellow;Black;L;a;b\n", true},
        {"any letter case", "% CYAN;magenta;Yellow;BLACK\n", true},
        {"RGB names", "% Red;Green;Blue;X;Y;Z\n", true},
        {"Lab alone", "% L;a;b\n", true},
        {"names past 100 bytes", "% " + std::string(120, 'x') + "\n% Cyan;Magenta;Yellow;Black\n",
         false},
        {"IT8 text", "CGATS.17\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M\n", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhIsCSCText(ToVh(row.text)), row.expected);
    }
    // CSCFileRead does not care where the names begin.
    const CSCFileRead late =
        CSCFileReadText("% " + std::string(120, 'x') + "\n% Cyan;Magenta;Yellow;Black\n1;2;3;4\n");
    // The same long first line is no obstacle to the reader, which finds the names and the single
    // patch.
    ASSERT_EQ(late.code, 0);
    EXPECT_EQ(late.device.GetCols(), 1);
}

TEST(VhCSCFile, ReadingLines)
{
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        VhMatrix device;
        VhMatrix cie;
    };
    // Code 0 does not promise a block: a group with a missing column, such as CMYK without Black,
    // leaves its matrix like a default VhMatrix. Names without any patch line are an error,
    // though. In the last row "1;2;x;4" ends at x with two numbers, too few for Lab, so only 5;6;7
    // becomes a patch. With "ID" as first column, 1;2;3;4;5 gives CMYK 2, 3, 4, 5.
    const Row rows[] = {
        {"decimal commas", "% Cyan;Magenta;Yellow;Black;L;a;b\n12,5;30,0;0;0;50;1;2\n", 0,
         Make(VhColorTypeCMYK, {{12.5, 30, 0, 0}}), Make(VhColorTypeLab, {{50, 1, 2}})},
        {"short lines are skipped",
         "% Cyan;Magenta;Yellow;Black;L;a;b\n\n1;2;3\n% note\n1;2;3;4;5;6;7\n", 0,
         Make(VhColorTypeCMYK, {{1, 2, 3, 4}}), Make(VhColorTypeLab, {{5, 6, 7}})},
        {"columns by name", "% ID;L;a;b;Cyan;Magenta;Yellow;Black\n9;50;1;2;10;20;30;40\n", 0,
         Make(VhColorTypeCMYK, {{10, 20, 30, 40}}), Make(VhColorTypeLab, {{50, 1, 2}})},
        // The line must reach the last named column, not only hold as many numbers.
        {"a line short of the last column", "% ID;Cyan;Magenta;Yellow;Black\n1;2;3;4\n1;2;3;4;5\n",
         0, Make(VhColorTypeCMYK, {{2, 3, 4, 5}}), VhMatrix()},
        {"XYZ", "% Red;Green;Blue;X;Y;Z\n1;2;3;4;5;6\n", 0, Make(VhColorTypeRGB, {{1, 2, 3}}),
         Make(VhColorTypeXYZ, {{4, 5, 6}})},
        {"no complete group", "% Cyan;Magenta;Yellow\n1;2;3\n", 0, VhMatrix(), VhMatrix()},
        {"column names without patches", "% Cyan;Magenta;Yellow;Black;L;a;b\n", VhFormatErr,
         VhMatrix(), VhMatrix()},
        {"a line of 9999 bytes", "% L;a;b\n" + std::string(9999, '1') + "\n", VhBufferTooSmall,
         VhMatrix(), VhMatrix()},
        {"not a number stops the line", "% L;a;b\n1;2;x;4\n5;6;7\n", 0, VhMatrix(),
         Make(VhColorTypeLab, {{5, 6, 7}})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const CSCFileRead result = CSCFileReadText(row.text);
        ASSERT_EQ(result.code, row.code);
        // The matrices of the failing rows are only placeholders and are not compared.
        if (row.code != 0) continue;
        ExpectNear(result.device, row.device, 1e-12);
        ExpectNear(result.cie, row.cie, 1e-12);
    }
}

TEST(VhCSCFile, WriterFailuresAndFiles)
{
    const VhMatrix cmyk = Make(VhColorTypeCMYK, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    // Two device patches against one Lab patch: the column counts must match.
    EXPECT_EQ(VhErrorCodeOf([&] { Write(cmyk, Make(VhColorTypeLab, {{1, 2, 3}})); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      Write(Make(VhColorTypeNCLR(6), {{1, 2, 3, 4, 5, 6}}), VhMatrix());
                  }),
              VhIndexError);
    // A CMYK block needs four rows; this one has three, which gives an error code of its own.
    EXPECT_EQ(VhErrorCodeOf([&] { Write(VhMatrix(3, 1, VhColorTypeCMYK), VhMatrix()); }),
              VhDimMismatch);

    const std::filesystem::path file = VhTestFolder() / "gamut.csc";
    CSCFormatMatrixWriter writer(cmyk, Make(VhColorTypeLab, {{50, 1, 2}, {60, 3, 4}}));
    writer.WriteFile(VhFileSpec(VhString(file.c_str())));
    const std::string bytes = VhReadTestFile(file);
    // The file has CR LF line ends, whereas WriteToString produces plain LF, as the round-trip
    // test shows.
    EXPECT_EQ(bytes.rfind("% CSC gammut file\r\n% Version: 2\r\n\r\n", 0), 0u);
    // The first LF must be the second half of the first CR LF pair, so no bare LF comes before it.
    EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);
    VhMatrix device, cie;
    CSCFormatMatrixReader reader(&device, &cie);
    reader.ReadFile(VhFileSpec(VhString(file.c_str())));
    ExpectNear(device, cmyk, 1e-9);
    EXPECT_EQ(cie.GetCols(), 2);
}

TEST(VhCSCFile, TruncatedAndCorruptedTexts)
{
    const std::string text =
        Write(Make(VhColorTypeCMYK, {{10, 20, 30, 40}, {0, 0, 0, 100}, {5, 5, 5, 5}}),
              Make(VhColorTypeLab, {{50, 1, 2}, {20, 0, 0}, {90, -1, 3}}));
    // The fixed seed makes each run produce the same mutations, so a failing case can be repeated.
    std::mt19937 random(11);
    // A char array, unlike a string literal used as text, can hold a zero byte among the others.
    // Its sizeof is also its element count, which the index below relies on.
    const char hostile[] = {'\0', ';', ',', '%', '\n', '\r', '-', 'e', '9', 'L', char(0xFF)};
    std::vector<std::string> cases;
    // The bound is inclusive: the cases run from the empty text to the complete one.
    for (size_t n = 0; n <= text.size(); ++n)
        cases.push_back(text.substr(0, n));
    for (int round = 0; round < 300; ++round)
    {
        std::string mutated = text;
        for (int e = 0; e < 3; ++e)
            mutated[random() % mutated.size()] = hostile[random() % sizeof hostile];
        cases.push_back(mutated);
    }
    for (const std::string& bytes : cases)
    {
        const CSCFileRead result = CSCFileReadText(bytes);
        if (result.code != 0) continue;
        for (const VhMatrix* block : {&result.device, &result.cie})
        {
            // A group that the damaged header no longer names leaves an empty matrix, so the row
            // count is only checked where there are patches.
            if (block->GetCols() > 0)
            {
                ASSERT_EQ(block->GetRows(), VhColorTypeChannels(block->GetType())) << bytes;
            }
        }
    }
}
