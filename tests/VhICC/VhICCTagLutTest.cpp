/*
 * Checks lookup-table tags of type 'mft1' (8-bit) and 'mft2' (16-bit), from byte layout to colour
 * meaning. Tables are allocated and filled through the entry accessors, parsed from hand-made
 * big-endian elements, read from text, or taken from profiles on disk. Their codes are compared
 * with literal values, with a second table filled another way, or with what LittleCMS reads. Small
 * transforms that halve values or count their calls stand in for colour chains. A table needs its
 * layout, from an allocation or from text, before entries can be set.
 */
#include "VhICCTagLut.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCLutTrafo.h"
#include "VhICCProfile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTagTestTools.h"
#include "VhNumEncoding.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhProgress.h"
#include "VhTrafo.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace VhICCTest;

// An 'mft2' element of i inputs, o outputs, g grid points and n/m curve entries, all codes zero
// except an identity matrix.
std::vector<uint8_t> Lut16Element(int i, int o, int g, int n, int m)
{
    int64_t nodes = 1;
    for (int k = 0; k < i; ++k)
        nodes *= g;
    // The head takes 52 bytes, then two-byte codes follow. For 3, 3, 5, 16, 16 the size is 52 + 2
    // * (48 + 48 + 375) = 994 bytes, exactly what the tables need, so dropping one byte makes the
    // element too short.
    std::vector<uint8_t> b(size_t(52 + 2 * (i * n + o * m + o * nodes)), 0);
    b[0] = 'm', b[1] = 'f', b[2] = 't', b[3] = '2';
    b[8] = uint8_t(i), b[9] = uint8_t(o), b[10] = uint8_t(g);
    // The matrix is nine big-endian s15Fixed16 numbers from byte 12. Its diagonal starts at bytes
    // 12, 28 and 44, and a 1 in the second byte of each makes 0x00010000, which is 1.0.
    for (int k = 0; k < 3; ++k)
        b[12 + 16 * k + 1] = 1;
    VhTestPut16(b, 48, uint32_t(n));
    VhTestPut16(b, 50, uint32_t(m));
    return b;
}

// An 'mft1' element. Its head ends at byte 48 without entry counts, because 8-bit curves have a
// fixed 256 entries. For 3, 3, 5 the size is 48 + 256 * 6 + 3 * 125 = 1959 bytes. The matrix stays
// zero here.
std::vector<uint8_t> Lut8Element(int i, int o, int g)
{
    int64_t nodes = 1;
    for (int k = 0; k < i; ++k)
        nodes *= g;
    std::vector<uint8_t> b(size_t(48 + 256 * (i + o) + o * nodes), 0);
    b[0] = 'm', b[1] = 'f', b[2] = 't', b[3] = '1';
    b[8] = uint8_t(i), b[9] = uint8_t(o), b[10] = uint8_t(g);
    return b;
}

TEST(VhICCTagLutTest, LayoutSizesAndSummary)
{
    VhICCLutTag tag(VhICCSigA2B0);
    tag.Allocate16(3, 3, 256, 4096, 17);
    // The data size leaves out the 8 bytes of signature and reserved space, so the head adds 44:
    // 44 + 2 * (3 * 256 + 3 * 4096 + 3 * 4913) = 55634.
    EXPECT_EQ(tag.GetDataSize(), 55634);
    EXPECT_EQ(tag.GetType(), VhICCTypeLut16);
    EXPECT_EQ(tag.GetInputEntries(), 256);
    EXPECT_EQ(tag.GetOutputEntries(), 4096);
    EXPECT_EQ(tag.GetNodeCount(), 4913);

    VhICCLutTag lut8(VhICCSigB2A0);
    lut8.Allocate8(3, 4, 17);
    EXPECT_EQ(lut8.GetDataSize(), 40 + 256 * 7 + 4 * 4913);
    EXPECT_STREQ(lut8.GetSummary().CStr(), "Input: 256, Output: 256, LUT: 17 points");
    EXPECT_EQ(VhErrorCodeOf([&] { lut8.Allocate8(0, 3, 17); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { lut8.Allocate16(3, 3, 1, 256, 17); }), VhArgErr);
}

// Normalised entries with the legacy Lab factors: a 16-bit Lab-to-CMYK table codes L with the
// bound 256/257 and reads it back with 257/256; 8-bit Lab output codes a* and b* with 257/256.
TEST(VhICCTagLutTest, NormalisedEntriesAndLabCorrections)
{
    VhICCLutTag b2a(VhICCSigB2A0);
    b2a.Allocate16(3, 4, 256, 256, 9);
    // Entry 255 is the last of 256. The 16-bit factor touches L* alone: b* at 0.5 becomes 32767.5,
    // rounded to 32768, where a factor of 257/256 would give about 32895.
    b2a.SetInputEntry(255, VhVector(3, VhColorClassNorm, 1.0, 1.0, 0.5), VhColorTypeLab,
                      VhColorTypeCMYK);
    uint16_t raw[4] = {};
    b2a.InputEntry16(255, raw, false);
    EXPECT_EQ(raw[0], 65535); // clamped: 1 is above the bound 256/257
    EXPECT_EQ(raw[1], 65535);
    EXPECT_EQ(raw[2], 32768);
    VhVector back;
    // Reading multiplies the clamped 65535 by the factor, so L* went in as 1.0 and comes out as
    // 257/256: the round trip is not exact at the top end.
    b2a.GetInputEntry(back, 255, VhColorTypeLab, VhColorTypeCMYK);
    EXPECT_NEAR(back.GetValue(0), 257.0 / 256.0, 1e-12);
    EXPECT_NEAR(back.GetValue(2), 32768 / 65535.0, 1e-12);

    b2a.SetGridEntry(100, VhVector(4, VhColorClassNorm, 1.0, 0.5, 0.0, 1.3));
    b2a.GridEntry16(100, raw, false);
    EXPECT_EQ(std::vector<int>(raw, raw + 4), (std::vector<int>{65535, 32768, 0, 65535}));
    // Nine grid points on three inputs give 729 nodes, so 729 is the first index outside, as 256
    // is for the curves.
    EXPECT_EQ(VhErrorCodeOf([&] { b2a.GridEntry16(729, raw, false); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { b2a.InputEntry16(256, raw, false); }), VhIndexError);
    // The 8-bit accessor must fail on the table's type before it writes through the null pointer.
    EXPECT_EQ(VhErrorCodeOf([&] { b2a.InputEntry8(0, nullptr, false); }), VhInvalidICCTag);
    EXPECT_EQ(VhErrorCodeOf([&] { b2a.SetGridEntry(0, VhVector(3, VhColorClassNorm)); }),
              VhDimMismatch);

    VhICCLutTag a2b(VhICCSigA2B0);
    a2b.Allocate8(4, 3, 5);
    // CMYK to Lab turns the 8-bit correction on: a* is coded as 0.5 * 256 / 257 * 255 = 127.004.
    // Entry 11 below stores the same values with Lab on both sides and gets 128.
    a2b.SetOutputEntry(10, VhVector(3, VhColorClassNorm, 0.5, 0.5, 0.5), VhColorTypeCMYK,
                       VhColorTypeLab);
    uint8_t codes[3] = {};
    a2b.OutputEntry8(10, codes, false);
    EXPECT_EQ(codes[0], 128); // 127.5 rounds up; L has no factor in 8 bits
    EXPECT_EQ(codes[1], 127); // 0.5 over 257/256
    // Lab-to-Lab tables have no correction.
    a2b.SetOutputEntry(11, VhVector(3, VhColorClassNorm, 0.5, 0.5, 0.5), VhColorTypeLab,
                       VhColorTypeLab);
    a2b.OutputEntry8(11, codes, false);
    EXPECT_EQ(codes[1], 128);
}

// The dump read back into an empty tag of the same type restores every code and the matrix.
TEST(VhICCTagLutTest, PrintThenSetFromTextRestoresTheTable)
{
    for (const bool eight : {false, true})
    {
        SCOPED_TRACE(eight ? "mft1" : "mft2");
        VhICCLutTag tag(VhICCSigA2B1);
        eight ? tag.Allocate8(3, 2, 3) : tag.Allocate16(3, 2, 5, 7, 3);
        // Steps of 0.25 are exact both in s15Fixed16 and in the four decimals of the dump, so the
        // matrix loses nothing in the text and the final byte comparison can hold.
        VhMatrix matrix(3, 3);
        for (int k = 0; k < 9; ++k)
            matrix.GetRef(k / 3, k % 3) = 0.25 * k - 1.0;
        tag.SetMatrix(matrix);
        uint16_t w[3];
        uint8_t b[3];
        // The 8-bit table has 256 curve entries, the 16-bit one 5. In the accessors the last
        // argument chooses the direction: true stores the codes, false reads them.
        for (int e = 0; e < tag.GetInputEntries(); ++e)
        {
            w[0] = b[0] = uint8_t(e * 7), w[1] = b[1] = uint8_t(255 - e), w[2] = b[2] = uint8_t(e);
            eight ? tag.InputEntry8(e, b, true) : tag.InputEntry16(e, w, true);
        }
        for (int k = 0; k < 27; ++k)
        {
            w[0] = uint16_t(k * 2400), w[1] = uint16_t(65535 - k);
            b[0] = uint8_t(k * 9), b[1] = uint8_t(200 - k);
            eight ? tag.GridEntry8(k, b, true) : tag.GridEntry16(k, w, true);
        }
        const std::string text = VhTestPrintedTag(tag);
        EXPECT_NE(text.find("Matrix:             \t-1.0000 -0.7500 -0.5000\n"), std::string::npos);
        // A grid row gives the node number and then its coordinates, the last input running
        // fastest: 5 = 0 * 9 + 1 * 3 + 2. Searching from the LUT heading keeps curve rows from
        // matching.
        EXPECT_NE(text.find("\n5\t0\t1\t2\t", text.find("\nLUT:\n")), std::string::npos);

        VhICCLutTag empty(VhICCSigA2B1);
        // Just the type is set beforehand; channel counts, curve lengths and grid size come from
        // the head lines of the text.
        empty.SetType(eight ? VhICCTypeLut8 : VhICCTypeLut16);
        empty.SetFromText(VhString(text.c_str()));
        EXPECT_EQ(VhTestPrintedTag(empty), text);
        int32_t a = 0, c = 0;
        const uint8_t* x = tag.GetData(&a, VhBigEndian);
        const uint8_t* y = empty.GetData(&c, VhBigEndian);
        ASSERT_EQ(a, c);
        EXPECT_EQ(VhTestToHex(x, size_t(a)), VhTestToHex(y, size_t(c)));
    }
}

TEST(VhICCTagLutTest, TextReaderReallocatesSkipsAndRefuses)
{
    VhICCLutTag tag(VhICCSigA2B0);
    // Starts with 17 grid points so that the 9 in the text changes the layout. The row "5 100" has
    // an index beyond the two entries and too few values, yet it must not make the read fail.
    tag.Allocate16(3, 3, 2, 2, 17);
    tag.SetFromText("Input channels: 3\nOutput channels: 3\nInput curve length: 2\n"
                    "Output curve length: 2\nGrid size: 9\nMatrix: 1 0 0\n 0 1 0\n 0 0 1\n"
                    "InputCurves:\n0 1 2 3\n5 100\n1 65535 65535 65535\n");
    EXPECT_EQ(tag.GetGridPoints(), 9);
    uint16_t codes[3] = {};
    tag.InputEntry16(0, codes, false);
    EXPECT_EQ(std::vector<int>(codes, codes + 3), (std::vector<int>{1, 2, 3}));

    // A failing text leaves the tag as it was.
    const std::string before = VhTestPrintedTag(tag);
    // A head line without its number fails, as does a node number beyond the 729 nodes. Equal
    // dumps show that neither text was applied in part.
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetFromText("Grid size:\nMatrix: 1 0 0\n"); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetFromText("LUT:\n999999 0 0 0 1 2 3\n"); }), VhIndexError);
    EXPECT_EQ(VhTestPrintedTag(tag), before);
}

struct ICCTagLutHostileRow
{
    const char* name;
    std::vector<uint8_t> element;
};

// Hostile tables end in VhInvalidICCTag before a byte outside the tag is read (the tag data are
// an exact-size heap block, so the sanitizer sees any stray read).
TEST(VhICCTagLutTest, HostileTagsAreRefused)
{
    std::vector<ICCTagLutHostileRow> rows;
    // Takes the vector by value, so the well-formed elements stay unchanged and calls can be
    // nested to patch two bytes.
    const auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v)
    {
        b[at] = v;
        return b;
    };
    const std::vector<uint8_t> good16 = Lut16Element(3, 3, 5, 16, 16);
    const std::vector<uint8_t> good8 = Lut8Element(3, 3, 5);
    rows.push_back(
        {"16-bit header only", std::vector<uint8_t>(good16.begin(), good16.begin() + 50)});
    rows.push_back({"8-bit header only", std::vector<uint8_t>(good8.begin(), good8.begin() + 47)});
    rows.push_back({"16-bit short by one", std::vector<uint8_t>(good16.begin(), good16.end() - 1)});
    rows.push_back({"8-bit short by one", std::vector<uint8_t>(good8.begin(), good8.end() - 1)});
    // Grid 0, grid 1 and zero inputs would need fewer bytes than the element has, so a length
    // check alone would accept them; the value itself must be refused.
    rows.push_back({"grid 0", with(good16, 10, 0)});
    rows.push_back({"grid 1", with(good8, 10, 1)});
    // 255 grid points on three inputs mean 16581375 nodes, about 99 MB of codes, in an element of
    // 994 bytes.
    rows.push_back({"grid 255 overflows", with(good16, 10, 255)});
    rows.push_back({"inputs 0", with(good16, 8, 0)});
    // With 5 grid points, 15 inputs mean 30517578125 nodes, more than 32 bits can count.
    rows.push_back({"inputs 15", with(good8, 8, 15)});
    rows.push_back({"outputs 16", with(good16, 9, 16)});
    rows.push_back({"input entries 65535", with(with(good16, 48, 0xFF), 49, 0xFF)});
    // A single input entry lowers the needed size to 904 bytes, so the count needs a lower limit
    // of its own. The next row's 4097 is one above the 4096 entries accepted in the layout test.
    rows.push_back({"input entries 1", with(with(good16, 48, 0), 49, 1)});
    rows.push_back({"output entries 4097", with(with(good16, 50, 0x10), 51, 1)});
    for (const ICCTagLutHostileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCTag* tag = VhTestReadTag(row.element, VhICCSigA2B0);
        auto* lut = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag"));
        ASSERT_NE(lut, nullptr);
        EXPECT_EQ(VhErrorCodeOf([&] { lut->GetNodeCount(); }), VhInvalidICCTag);
        EXPECT_EQ(VhErrorCodeOf([&] { lut->SwapBytes(); }), VhInvalidICCTag);
        // A refused swap must leave the flag at big-endian; otherwise the untouched bytes would be
        // swapped when the tag is written back.
        EXPECT_EQ(lut->GetByteOrder(), VhBigEndian);
        EXPECT_EQ(VhErrorCodeOf([&] { VhTestPrintedTag(*lut); }), VhInvalidICCTag);
        // Refused tags are still written back as they were read.
        EXPECT_EQ(VhTestToHex(VhTestWriteTag(*lut)), VhTestPadded(row.element));
        tag->Release();
    }
}

// Parses blank-separated integers up to the first token that is not one; an empty line gives an
// empty vector.
std::vector<int> LutNumbers(const std::string& line)
{
    std::vector<int> values;
    std::istringstream in(line);
    for (int v; in >> v;)
        values.push_back(v);
    return values;
}

// Every 'mft1'/'mft2' tag of the Debian profiles: the typed tag reads its layout, its curves and
// grid equal the stages LittleCMS reads from it (8-bit codes x 257), it is written back
// byte-identical after a trip through host order (extra bytes kept), and its dump reads back.
TEST(VhICCTagLutTest, CorpusTablesMatchLittleCMSAndRoundTrip)
{
    size_t tables = 0;
    std::vector<fs::path> files = CorpusFiles();
    files.push_back(GeneratedLutProfiles().front());
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        const std::string data = VhReadTestFile(file);
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        std::vector<std::string> oracle;
        bool oracleRead = false;
        // Reads a big-endian word at byte i. The tag count is at byte 128, after the profile
        // header, and 12-byte records of signature, offset and size follow from byte 132.
        const auto get32 = [&](size_t i)
        {
            return (uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) |
                   (uint32_t(bytes[i + 2]) << 8) | bytes[i + 3];
        };
        for (uint32_t t = 0; t < get32(128); ++t)
        {
            const uint32_t signature = get32(132 + 12 * t), offset = get32(136 + 12 * t),
                           size = get32(140 + 12 * t);
            // Added in 64 bits, because offset plus size could wrap in 32 bits and pass the check.
            ASSERT_LE(uint64_t(offset) + size, bytes.size());
            const uint32_t type = get32(offset);
            if (type != VhICCTypeLut8 && type != VhICCTypeLut16) continue;
            VhString name;
            name.SetFourCC(signature);
            SCOPED_TRACE(name.CStr());
            if (!oracleRead) oracle = Oracle("stages", {file}), oracleRead = true;
            const std::vector<uint8_t> element(bytes.begin() + offset,
                                               bytes.begin() + offset + size);
            VhICCTag* tag = VhTestReadTag(element, signature);
            auto& lut = *static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag"));
            ++tables;

            // The stages LittleCMS reads: curves, grid, curves (a matrix first for XYZ input).
            std::vector<std::vector<int>> curves;
            std::vector<int> grid;
            // A heading with tag name and stage kind is followed by one line of numbers per curve,
            // or by one line with the whole grid. The digit test ends a curve block at the next
            // heading. Both curve stages go into one list, so the first i curves belong to the
            // inputs and the next o to the outputs.
            for (size_t k = 0; k + 1 < oracle.size(); ++k)
            {
                if (oracle[k] == std::string(name.CStr()) + " cvst")
                    for (size_t c = 1;
                         k + c < oracle.size() && std::isdigit(uint8_t(oracle[k + c][0])); ++c)
                        curves.push_back(LutNumbers(oracle[k + c]));
                if (oracle[k] == std::string(name.CStr()) + " clut")
                    grid = LutNumbers(oracle[k + 1]);
            }
            const int i = lut.GetInputChannels(), o = lut.GetOutputChannels();
            // 255 * 257 = 65535, so this factor maps 8-bit codes exactly onto the oracle's 16-bit
            // scale.
            const int scale = type == VhICCTypeLut8 ? 257 : 1;
            ASSERT_EQ(curves.size(), size_t(i + o));
            ASSERT_EQ(int64_t(grid.size()), lut.GetNodeCount() * o);
            int worst = 0;
            // Sixteen codes are enough for one entry, since 15 inputs or 16 outputs are already
            // refused.
            std::vector<uint16_t> w(16);
            std::vector<uint8_t> b(16);
            const auto code = [&](int c) { return scale == 1 ? int(w[c]) : int(b[c]) * 257; };
            for (int e = 0; e < lut.GetInputEntries(); ++e)
            {
                scale == 1 ? lut.InputEntry16(e, w.data(), false)
                           : lut.InputEntry8(e, b.data(), false);
                for (int c = 0; c < i; ++c)
                    worst = std::max(worst, std::abs(code(c) - curves[c].at(e)));
            }
            for (int64_t k = 0; k < lut.GetNodeCount(); ++k)
            {
                scale == 1 ? lut.GridEntry16(int32_t(k), w.data(), false)
                           : lut.GridEntry8(int32_t(k), b.data(), false);
                for (int c = 0; c < o; ++c)
                    worst = std::max(worst, std::abs(code(c) - grid[k * o + c]));
            }
            for (int e = 0; e < lut.GetOutputEntries(); ++e)
            {
                scale == 1 ? lut.OutputEntry16(e, w.data(), false)
                           : lut.OutputEntry8(e, b.data(), false);
                for (int c = 0; c < o; ++c)
                    worst = std::max(worst, std::abs(code(c) - curves[i + c].at(e)));
            }
            EXPECT_LE(worst, 1);

            // The accessors above have left the data in host order, and writing must turn them
            // back to big-endian. The four reserved bytes are written as zero, so they are cleared
            // in the expected element too.
            EXPECT_EQ(lut.GetByteOrder(), VhGetHostByteOrder());
            std::vector<uint8_t> wanted = element;
            std::fill(wanted.begin() + 4, wanted.begin() + 8, 0);
            EXPECT_EQ(VhTestToHex(VhTestWriteTag(lut)), VhTestPadded(wanted));

            VhICCLutTag copy(signature);
            copy.SetType(type);
            const std::string text = VhTestPrintedTag(lut);
            copy.SetFromText(VhString(text.c_str()));
            EXPECT_EQ(VhTestPrintedTag(copy), text);
            tag->Release();
        }
    }
    // Guards against a pass that comes from finding no table at all.
    EXPECT_GT(tables, 0u);
}
// Halves every value: a transform whose results tell where the gray inversion happened.
class HalfTrafo : public VhTrafo
{
public:
    // Halving separates the two orders for any x: inverted first it gives (1 - x) / 2, inverted
    // last 1 - x / 2, which is larger by 0.5.
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(in);
        out.Unshare();
        for (int32_t c = 0; c < out.GetSize(); ++c)
            out.GetValueRef(c) *= 0.5;
        return out;
    }
};

// Keeps the reported fractions in call order, so that a test can check their course and end.
class Fractions : public VhProgress
{
public:
    void SetProgress(double fraction) override { seen.push_back(fraction); }
    std::vector<double> seen;
};

TEST(VhICCTagLutTest, PassThroughAndSampledCurves)
{
    // Lab to CMYK: the corrected L* entry clamps, the node (1, 0.5, 0) keeps its coordinates.
    VhICCLutTag lab(VhICCSigB2A0);
    lab.Allocate16(3, 4, 256, 256, 17);
    lab.ResetToDefault(VhColorTypeLab, VhColorTypeCMYK);
    std::vector<uint16_t> w(4);
    lab.InputEntry16(255, w.data(), false);
    EXPECT_EQ(std::vector<uint16_t>(w.begin(), w.begin() + 3),
              (std::vector<uint16_t>{65535, 65535, 65535}));
    lab.InputEntry16(51, w.data(), false);
    EXPECT_EQ(w[0], 13158) << "51/255 over the bound 256/257: 13107 x 257/256";
    EXPECT_EQ(w[1], 13107);
    // The index splits into the coordinates 16, 8 and 0 on axes of 17 points, because one step of
    // the first input skips 17 * 17 = 289 nodes. The fourth output has no input to follow and is
    // 0.
    lab.GridEntry16(16 * 289 + 8 * 17, w.data(), false);
    EXPECT_EQ(w, (std::vector<uint16_t>{65535, 32768, 0, 0}));
    lab.OutputEntry16(100, w.data(), false);
    EXPECT_EQ(w, (std::vector<uint16_t>{25700, 25700, 25700, 25700}));
    const VhMatrix m = lab.GetMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.Get(r, c), r == c ? 1.0 : 0.0);

    // Gray input is inverted before the transform, gray output after it.
    VhICCLutTag gray(VhICCSigA2B0);
    gray.Allocate8(1, 3, 2);
    // A null transform passes values through here, so the inversion is what remains: entry e
    // becomes 255 - e.
    gray.SetInputCurves(nullptr, VhColorTypeGray, VhColorTypeLab);
    uint8_t b[3];
    for (int e = 0; e < 256; ++e)
    {
        gray.InputEntry8(e, b, false);
        EXPECT_EQ(b[0], 255 - e);
    }
    HalfTrafo half;
    VhICCLutTag in(VhICCSigA2B0), out(VhICCSigB2A0);
    // Three curve entries sample 0, 0.5 and 1. At e = 1 the input curve inverts 0.5 and halves it
    // to 0.25, while the output curve halves 0.5 to 0.25 and inverts that to 0.75.
    in.Allocate16(1, 3, 3, 2, 2);
    in.SetInputCurves(&half, VhColorTypeGray, VhColorTypeLab);
    out.Allocate16(3, 1, 2, 3, 2);
    out.SetOutputCurves(&half, VhColorTypeLab, VhColorTypeGray);
    std::vector<uint16_t> one(3);
    for (int e = 0; e < 3; ++e)
    {
        in.InputEntry16(e, one.data(), false);
        EXPECT_EQ(one[0], VhDoubleToWord(0.5 * (1 - e / 2.0), 0, 1)) << e;
        out.OutputEntry16(e, one.data(), false);
        EXPECT_EQ(one[0], VhDoubleToWord(1 - 0.5 * e / 2.0, 0, 1)) << e;
    }
}

TEST(VhICCTagLutTest, GridFromTransformAndSpaces)
{
    VhICCLutTag tag(VhICCSigA2B1);
    tag.Allocate16(2, 2, 2, 2, 5);
    // Unlike the input curves, the grid does not take a null transform as pass-through.
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetGridFrom(nullptr, nullptr); }), VhInvalidTrafo);
    HalfTrafo half;
    Fractions progress;
    tag.SetGridFrom(&half, &progress);
    ASSERT_FALSE(progress.seen.empty());
    EXPECT_EQ(progress.seen.back(), 1.0);
    for (size_t k = 1; k < progress.seen.size(); ++k)
        EXPECT_LE(progress.seen[k - 1], progress.seen[k]);
    std::vector<uint16_t> w(2);
    tag.GridEntry16(3 * 5 + 4, w.data(), false); // coordinates (0.75, 1)
    EXPECT_EQ(w, (std::vector<uint16_t>{VhDoubleToWord(0.375, 0, 1), VhDoubleToWord(0.5, 0, 1)}));

    VhICCProfile profile;
    profile.GetHeader().colorSpace = VhColorTypeCMYK;
    profile.GetHeader().pcs = VhColorTypeLab;
    struct Row
    {
        uint32_t signature;
        VhColorType in, out;
    };
    // A2B tables lead from the device space to the PCS and B2A tables back; 'gamt' must report the
    // same pair as B2A. Without a profile the input space is 0.
    for (const Row& row : {Row{VhICCSigA2B0, VhColorTypeCMYK, VhColorTypeLab},
                           Row{VhICCSigA2B2, VhColorTypeCMYK, VhColorTypeLab},
                           Row{VhICCSigB2A1, VhColorTypeLab, VhColorTypeCMYK},
                           Row{Sig("gamt"), VhColorTypeLab, VhColorTypeCMYK}})
    {
        VhICCLutTag lut(row.signature);
        EXPECT_EQ(lut.GetInputSpace(&profile), row.in);
        EXPECT_EQ(lut.GetOutputSpace(&profile), row.out);
        EXPECT_EQ(lut.GetInputSpace(nullptr), 0u);
    }
}
// A smooth made-up table of three or four inputs that remembers the node it answered last, as
// the searches behind printer tables do: it serves one worker only.
class Remembering : public VhTrafo
{
public:
    // Changes its members on each call without a lock, so two threads must not share an instance.
    // For inputs from 0 to 1 the results stay in that range too, so clamping cannot hide a
    // difference between two grids.
    VhVector Apply(const VhVector& in) override
    {
        last = in;
        ++calls;
        const double fourth = in.GetSize() > 3 ? 0.4 * in[3] : 0.0;
        return VhVector(3, 0, 0.2 + 0.5 * in[0] * in[1], std::sin(in[2]) * 0.9,
                        0.3 * in[0] + 0.1 + fourth);
    }
    VhVector last;
    int32_t calls = 0;
};

// Filled from one chain per worker, the grid holds what one chain on one thread writes.
TEST(VhICCTagLutTest, GridFromWorkersEqualsTheGridFromOneChain)
{
    struct Row
    {
        const char* name;
        int32_t inputs;
        int32_t grid;
        size_t chains;
        bool lut8;
    };
    // The grids have 27, 729 or 5 * 5 * 5 * 5 = 625 nodes and are served by 1, 4 or 16 chains; the
    // result must not depend on how the nodes are shared out.
    const Row rows[] = {
        {"one piece", 3, 3, 4, false},
        {"many pieces, one chain", 3, 9, 1, false},
        {"many pieces, chains for every processor", 3, 9, 16, false},
        {"four inputs", 4, 5, 16, false},
        {"8-bit codes", 3, 9, 16, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCLutTag one(VhICCSigB2A1), split(VhICCSigB2A1);
        for (VhICCLutTag* tag : {&one, &split})
        {
            if (row.lut8)
                tag->Allocate8(row.inputs, 3, row.grid);
            else
                tag->Allocate16(row.inputs, 3, 2, 2, row.grid);
        }
        Remembering single;
        one.SetGridFrom(&single, nullptr);
        std::vector<VhObjectPtr<VhTrafo>> chains;
        for (size_t w = 0; w < row.chains; ++w)
            chains.push_back(VhObjectPtr<VhTrafo>(new Remembering, true));
        Fractions progress;
        split.SetGridFromSplit(chains, &progress);
        ASSERT_FALSE(progress.seen.empty());
        EXPECT_EQ(progress.seen.back(), 1.0);
        int32_t differing = 0, calls = 0;
        VhVector a, b;
        for (int32_t k = 0; k < int32_t(one.GetNodeCount()); ++k)
        {
            one.GetGridEntry(a, k);
            split.GetGridEntry(b, k);
            for (int32_t c = 0; c < 3; ++c)
                if (a.GetValue(c) != b.GetValue(c)) ++differing;
        }
        // The counters are read after the fill has returned. A total equal to the single run shows
        // that sharing the nodes costs no extra evaluations. The cast holds because the list
        // contains Remembering objects.
        for (const auto& chain : chains)
            calls += static_cast<Remembering*>(chain.Get())->calls;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(calls, single.calls);
    }
    VhICCLutTag tag(VhICCSigB2A1);
    tag.Allocate16(3, 3, 2, 2, 3);
    EXPECT_EQ(VhErrorCodeOf([&] { tag.SetGridFromSplit({}, nullptr); }), VhInvalidTrafo);
    // A chain answering another number of values than the table's outputs fails as a single
    // node set from it does.
    VhICCLutTag four(VhICCSigB2A1);
    four.Allocate16(3, 4, 2, 2, 3);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { four.SetGridFromSplit({VhObjectPtr<VhTrafo>(new Remembering, true)}, nullptr); }),
        VhDimMismatch);
}
// The pass-through grid is filled over the workers; it must be the one a single pass-through
// transform gives, node for node.
TEST(VhICCLutTag, DefaultGridIsThePassThroughOne)
{
    for (const auto& [inputs, outputs, grid] :
         {std::tuple{3, 4, 33}, std::tuple{4, 3, 17}, std::tuple{1, 3, 2}})
    {
        SCOPED_TRACE(inputs);
        VhICCLutTag reset(VhICCSigA2B0), single(VhICCSigA2B0);
        for (VhICCLutTag* tag : {&reset, &single})
            tag->Allocate16(inputs, outputs, 256, 256, grid);
        reset.ResetToDefault(0, 0);
        VhDefaultLutTrafo pass(inputs, outputs);
        single.SetGridFrom(&pass, nullptr);
        VhVector a, b;
        for (int32_t k = 0; k < int32_t(single.GetNodeCount()); ++k)
        {
            reset.GetGridEntry(a, k);
            single.GetGridEntry(b, k);
            // Stops at the first differing node; an EXPECT could print a message for each of up to
            // 83521 nodes.
            if (!VhVectorsEqual(a, b)) FAIL() << "node " << k;
        }
    }
}

} // namespace
