/*
 * Checks the two text forms of VhVector: the single line of Format and Parse, and the
 * DIM/TYPE/BEGIN_DATA/END_DATA block of Write and Read. Written and ReadText carry block text
 * through a VhBuffer, and VectorTextValues gives gtest a plain vector to compare. The two readers
 * differ in precision: Parse rounds to float, Read keeps full doubles.
 */
#include "VhVector.h"

#include "VhBuffer.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Colour types are four-character tags here; what they mean is the colour module's business.
constexpr VhColorType VectorTextTypeLab = VhMakeColorType('L', 'a', 'b', ' ');
constexpr VhColorType VectorTextTypeXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');
constexpr VhColorType VectorTextTypeCMYK = VhMakeColorType('C', 'M', 'Y', 'K');

std::vector<double> VectorTextValues(const VhVector& v)
{
    return std::vector<double>(v.GetData(), v.GetData() + std::max(v.GetSize(), 0));
}

// A null format leaves the choice to Write, which then prints six decimals, as WriteBlock shows.
std::string Written(const VhVector& v, const char* format = nullptr)
{
    VhBuffer buffer;
    v.Write(buffer, format);
    const VhString text = buffer.ToString();
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The buffer is given the length without the terminating null, so Read must find the end by size.
// The old contents of v can show through in the result.
void ReadText(VhVector& v, const std::string& text)
{
    VhBuffer buffer(text.data(), static_cast<uint32_t>(text.size()));
    v.Read(buffer);
}
} // namespace

TEST(VhVectorText, FormatOneLine)
{
    struct Row
    {
        const char* name;
        std::vector<double> values;
        const char* format;
        const char* separator;
        const char* expected;
    };
    // Null arguments mean six decimals and a single space. White space at the end of the format is
    // dropped, otherwise the third row would end in a line break.
    const Row rows[] = {
        {"defaults", {1, 2.5}, nullptr, nullptr, "1.000000 2.500000"},
        {"separator", {1, 2.5}, "%.1f", ", ", "1.0, 2.5"},
        {"trailing white space removed", {3}, "%g \t\r\n", nullptr, "3"},
        {"empty", {}, nullptr, nullptr, ""},
        {"heap vector", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "%g", ";", "1;2;3;4;5;6;7;8;9"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector v(static_cast<int32_t>(row.values.size()), 0, row.values.data());
        // Text already in the string shows that Format replaces it and does not append.
        VhString out("old text");
        EXPECT_STREQ(v.Format(out, row.format, row.separator).CStr(), row.expected);
        EXPECT_STREQ(out.CStr(), row.expected);
    }
}

TEST(VhVectorText, ParseInSinglePrecision)
{
    struct Row
    {
        const char* name;
        const char* text;
        std::vector<double> expected;
    };
    // 0.1 comes back as the nearest float widened to double. Parsing ends at the first thing that
    // is not a number, so "1 2 x 3" gives two values and "abc" none.
    const Row rows[] = {
        {"single precision", "0.1", {0.10000000149011612}},
        {"empty", "", {}},
        {"stops at first non-number", "1 2 x 3", {1, 2}},
        {"white space and line ends", "  1\t-2.5\r\n3e2  ", {1, -2.5, 300}},
        {"signs separate numbers", "1-2", {1, -2}},
        {"many values", "1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"only garbage", "abc", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Parse must replace all three old values, even with nothing, yet leave the type alone.
        VhVector v(3, VectorTextTypeLab, 9.0, 9.0, 9.0);
        v.Parse(row.text);
        EXPECT_EQ(VectorTextValues(v), row.expected);
        EXPECT_EQ(v.GetType(), VectorTextTypeLab);
    }
}

TEST(VhVectorText, ParseIgnoresTheUserLocale)
{
    // A decimal comma locale must not change the text form; skipped where none is installed.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale";
    VhVector v;
    v.Parse("1.5 2");
    VhString text;
    VhVector(1, 0, 0.25, 0.0).Format(text);
    // Restored ahead of the checks so that later tests keep their locale. The name was copied into
    // a string because setlocale may reuse the storage it returns.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(VectorTextValues(v), (std::vector<double>{1.5, 2}));
    EXPECT_STREQ(text.CStr(), "0.250000");
}

TEST(VhVectorText, WriteBlock)
{
    // The first character of a tag is its highest byte: Lab is 0x4C616220, printed as 1281450528.
    // DIM is padded to two places, and a tab follows the last value as well.
    const VhVector lab(3, VectorTextTypeLab, 50.0, 0.0, 0.0);
    EXPECT_EQ(Written(lab),
              "DIM  3\nTYPE 1281450528\nBEGIN_DATA\n50.000000\t0.000000\t0.000000\t\nEND_DATA\n");
    EXPECT_EQ(Written(VhVector(), "%g"), "DIM  0\nTYPE 0\nBEGIN_DATA\n\nEND_DATA\n");
    const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(Written(VhVector(12, -5, values), "%g"),
              "DIM 12\nTYPE -5\nBEGIN_DATA\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t\nEND_DATA\n");
}

TEST(VhVectorText, BlockRoundTrip)
{
    const double values[] = {0.125, -3, 1e-3, 7, 8, 9, 10, 11, 12.5};
    const VhVector source(9, VectorTextTypeCMYK, values);
    VhVector back;
    // Seventeen significant digits identify any double, which allows an exact comparison.
    ReadText(back, Written(source, "%.17g"));
    EXPECT_TRUE(VhVectorsEqual(back, source));
    EXPECT_EQ(back.GetType(), VectorTextTypeCMYK);
}

TEST(VhVectorText, ReadBlockVariants)
{
    struct Row
    {
        const char* name;
        const char* text;
        std::vector<double> expected;
        VhColorType type;
    };
    // Unknown header tokens are skipped, # hides the rest of its line, and without TYPE the type
    // becomes 0. A word such as abc in the data still uses up a slot, as 0.
    const Row rows[] = {
        {"lower-case keywords",
         "dim 2\ntype 1281450528\nbegin_data\n1 2\nend_data\n",
         {1, 2},
         VectorTextTypeLab},
        {"mixed case", "Dim 2 Begin_Data 1 2 End_Data", {1, 2}, 0},
        {"no type", "DIM 2\nBEGIN_DATA\n3\t4\t\nEND_DATA\n", {3, 4}, 0},
        {"unknown header tokens", "NAME curve DIM 1 FLAGS x BEGIN_DATA 5 END_DATA", {5}, 0},
        {"comment lines",
         "# a comment line\nDIM 2 #tail comment\nBEGIN_DATA\n#\n1 2 END_DATA",
         {1, 2},
         0},
        {"missing values keep old ones", "DIM 3 BEGIN_DATA 1 END_DATA", {1, 9, 9}, 0},
        {"missing grown values are 0", "DIM 5 BEGIN_DATA 1 END_DATA", {1, 9, 9, 0, 0}, 0},
        {"extra values dropped", "DIM 2 BEGIN_DATA 1 2 3 4 END_DATA", {1, 2}, 0},
        {"non-numbers read as 0", "DIM 2 BEGIN_DATA abc 2 END_DATA", {0, 2}, 0},
        {"full precision", "DIM 1 BEGIN_DATA 0.1 END_DATA", {0.1}, 0},
        {"CR line ends", "DIM 1\rTYPE 7\rBEGIN_DATA\r2\rEND_DATA\r", {2}, 7},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // From three 9s, DIM 5 with a lone 1 gives 1, 9, 9, 0, 0: two old values stay and the two
        // new slots are zero.
        VhVector v(3, VectorTextTypeXYZ, 9.0, 9.0, 9.0);
        ReadText(v, row.text);
        EXPECT_EQ(VectorTextValues(v), row.expected);
        EXPECT_EQ(v.GetType(), row.type);
    }
}

TEST(VhVectorText, ReadNeverChangesASharedBuffer)
{
    const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    VhVector first(10, 0, values);
    VhVector sharer = first;
    // The dimension stays 10, so no resize separates the two vectors. The old values must still
    // reach the buffer that first ends up with, since index 9 is expected to remain 10.
    ReadText(first, "DIM 10 BEGIN_DATA 0 0 0 END_DATA");
    EXPECT_EQ(first.GetValue(0), 0);
    EXPECT_EQ(first.GetValue(9), 10);
    EXPECT_EQ(VectorTextValues(sharer), std::vector<double>(values, values + 10));
}

TEST(VhVectorText, ReadRejectsBadBlocks)
{
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
    };
    // A bad or missing dimension is VhArgErr, and text that stops before END_DATA is VhFormatErr.
    // 2000000000 fits an int32_t, but as 8-byte doubles it would need 16000000000 bytes.
    const Row rows[] = {
        {"begin before dim", "BEGIN_DATA 1 END_DATA", VhArgErr},
        {"dim 0", "DIM 0 BEGIN_DATA END_DATA", VhArgErr},
        {"negative dim", "DIM -4 BEGIN_DATA END_DATA", VhArgErr},
        {"dim not a number", "DIM many BEGIN_DATA END_DATA", VhArgErr},
        {"dim beyond 32 bits", "DIM 99999999999 BEGIN_DATA END_DATA", VhArgErr},
        {"dim too large to allocate", "DIM 2000000000 BEGIN_DATA 1 END_DATA", VhArgErr},
        {"empty stream", "", VhFormatErr},
        {"ends in the header", "DIM 3 TYPE 0", VhFormatErr},
        {"ends in the data", "DIM 3 BEGIN_DATA 1 2", VhFormatErr},
        {"token too long", "DIM 1 BEGIN_DATA " + std::string(64, '1') + " END_DATA",
         VhBufferTooSmall},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector v;
        EXPECT_EQ(VhErrorCodeOf([&] { ReadText(v, row.text); }), row.code);
    }
    // A token of 63 characters still fits.
    VhVector v;
    // The leading zeros lengthen the token to the limit without changing its value.
    ReadText(v, "DIM 1 BEGIN_DATA " + std::string(62, '0') + "5 END_DATA");
    EXPECT_EQ(VectorTextValues(v), (std::vector<double>{5}));
}
