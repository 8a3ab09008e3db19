/*
 * Builds 'mAB '/'mBA ' elements byte by byte or cuts them out of real profiles, loads each through
 * VhICC4LutTag, and checks what it answers and what it writes back. The helpers append big-endian
 * curves to a growing buffer and answer offsets, which FullElement stores in the 32-byte header.
 * That one well-formed element serves both the accessor test and, with one field changed or its
 * end cut off, the table of refused inputs. The last test walks the tag tables of whole profiles
 * and compares each lut element with the numbers LittleCMS reports. Every test ends a tag's use by
 * writing it out or printing it before releasing it.
 */
#include "VhICCTagLut4.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagTestTools.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace VhICCTest;

// Stores v big-endian, as ICC data are: the shifts run 24, 16, 8, 0, so 0x01020304 becomes 01 02
// 03 04. It doesn't grow the buffer, so bytes at to at + 3 must already exist.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(v >> (24 - 8 * k));
}

// Appends a 'curv' of the given entries, padded to 4 bytes; answers its offset.
uint32_t AddCurve(std::vector<uint8_t>& b, const std::vector<uint16_t>& entries)
{
    const uint32_t at = uint32_t(b.size());
    // Twelve bytes of type, reserved zeros and entry count, then two per entry. Three entries give
    // 12 + 6 = 18, which the last resize pads to 20; two give 16 and none 12, which need no
    // padding.
    b.resize(at + 12 + 2 * entries.size(), 0);
    Put32(b, at, VhICCTypeCurve);
    Put32(b, at + 8, uint32_t(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k)
        VhTestPut16(b, at + 12 + 2 * k, entries[k]);
    b.resize((b.size() + 3) & ~size_t(3), 0);
    return at;
}

// The zeros left at bytes 8 to 11 select function 0, whose single parameter is the gamma, so 16
// bytes hold the whole curve and keep the next offset a multiple of 4.
uint32_t AddGamma(std::vector<uint8_t>& b, double gamma)
{
    const uint32_t at = uint32_t(b.size());
    b.resize(at + 16, 0);
    Put32(b, at, VhICCTypeParametricCurve);
    // The 16.16 value is truncated: 2.2 x 65536 = 144179.2 is stored as 144179. That loses less
    // than 1/65536, well inside the 1e-4 the reading test allows.
    Put32(b, at + 12, uint32_t(gamma * 65536));
    return at;
}

// An 'mBA ' of 3 inputs and outputs with B curves (3-entry tables), a matrix, M curves (gammas), a
// 2 x 2 x 2 16-bit grid whose nodes hold their coordinates x 65535, and A curves (identities).
std::vector<uint8_t> FullElement()
{
    // Elements follow the header without gaps: B curves at 32, matrix at 92, M curves at 140, grid
    // at 188, A curves at 256, end at 292. The refusal test computes its offsets from this layout,
    // so a change of size or order here must be carried over there.
    std::vector<uint8_t> b(32, 0);
    Put32(b, 0, VhICCTypeLutBToA);
    b[8] = 3, b[9] = 3;
    uint32_t offsets[5] = {};
    offsets[0] = AddCurve(b, {0, 30000, 65535});
    for (int c = 1; c < 3; ++c)
        AddCurve(b, {0, 40000, 65535});
    offsets[1] = uint32_t(b.size());
    b.resize(b.size() + 48, 0);
    // Entries 0, 4 and 8 are 1.0 in 16.16, the diagonal of the 3 x 3 part; the others are k x
    // 1000, all different, so a swapped pair would show. Entries 9 to 11 are the offsets.
    for (int k = 0; k < 12; ++k)
        Put32(b, offsets[1] + 4 * k, uint32_t(int32_t(k % 4 == 0 ? 65536 : k * 1000)));
    offsets[2] = AddGamma(b, 2.2);
    for (int c = 1; c < 3; ++c)
        AddGamma(b, 1.8);
    offsets[3] = uint32_t(b.size());
    // The grid header takes 20 bytes: 16 grid sizes, of which three are used here, then the
    // precision at byte 16 and padding. Eight nodes of three 16-bit outputs add 48.
    b.resize(b.size() + 20 + 2 * 3 * 8, 0);
    b[offsets[3]] = b[offsets[3] + 1] = b[offsets[3] + 2] = 2;
    b[offsets[3] + 16] = 2;
    // The first input varies slowest: channel c takes bit 2 - c of the node number. Node 6 is
    // binary 110 and holds 65535, 65535, 0, which the reading test sees as 1, 1, 0.
    for (int node = 0; node < 8; ++node)
        for (int c = 0; c < 3; ++c)
            VhTestPut16(b, offsets[3] + 20 + 2 * (3 * node + c), (node >> (2 - c)) & 1 ? 65535 : 0);
    offsets[4] = uint32_t(b.size());
    for (int c = 0; c < 3; ++c)
        AddCurve(b, {});
    // Header fields 12, 16, 20, 24 and 28 hold the offsets of B curves, matrix, M curves, grid and
    // A curves. This is not the numbering GetElement takes.
    for (int k = 0; k < 5; ++k)
        Put32(b, 12 + 4 * k, offsets[k]);
    return b;
}

TEST(VhICCTagLut4Test, ElementsMatrixGridAndCurves)
{
    const std::vector<uint8_t> element = FullElement();
    VhICCTag* tag = VhTestReadTag(element, VhICCSigB2A0);
    auto& lut = *static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag"));
    // The A curves are the last 3 x 12 bytes, so the distance is 292 - 32 - 36 = 224, and 256 -
    // 224 leads back to the B curves at 32.
    EXPECT_EQ(lut.GetElement(VhICC4LutTag::BCurves),
              lut.GetElement(VhICC4LutTag::ACurves) - (element.size() - 32 - 3 * 12));
    EXPECT_EQ(lut.GetElement(5), nullptr);
    const std::array<int32_t, 12> m = lut.GetMatrix12();
    EXPECT_EQ(m[0], 65536);
    EXPECT_EQ(m[1], 1000);
    EXPECT_EQ(m[11], 11000);

    std::vector<VhICCTag*> curves;
    lut.ReadCurves(lut.GetElement(VhICC4LutTag::BCurves), 3, curves);
    ASSERT_EQ(curves.size(), 3u);
    // A 3-entry 'curv' takes 10 bytes rounded to 12: the next starts 20 bytes after it.
    EXPECT_EQ(lut.GetElement(VhICC4LutTag::BCurves) + 20 + 20,
              lut.GetElement(VhICC4LutTag::Matrix) - 20);
    VhVector values;
    static_cast<VhICCCurveTag*>(curves[1]->CastTo("VhICCCurveTag"))->GetCurve(values, 0, 65535);
    EXPECT_EQ(values.GetValue(1), 40000);
    // ReadCurves hands out tags that the caller has to release. The vector still holds the
    // released pointers when it is passed again for the M curves, so the test needs the old
    // entries replaced: curves[0] must then be a gamma.
    for (VhICCTag* curve : curves)
        curve->Release();
    lut.ReadCurves(lut.GetElement(VhICC4LutTag::MCurves), 3, curves);
    int32_t type = -1;
    VhVector parameters;
    static_cast<VhICCParametricCurveTag*>(curves[0]->CastTo("VhICCParametricCurveTag"))
        ->GetParameters(type, parameters);
    EXPECT_EQ(type, 0);
    EXPECT_NEAR(parameters.GetValue(0), 2.2, 1e-4);
    for (VhICCTag* curve : curves)
        curve->Release();

    VhCLUT grid = lut.GetGrid();
    EXPECT_EQ(grid.GetNodeCount(), 8);
    VhVector node(3);
    grid.GetNode(6, node);
    EXPECT_EQ(node.GetValue(0), 1.0);
    EXPECT_EQ(node.GetValue(1), 1.0);
    EXPECT_EQ(node.GetValue(2), 0.0);

    const std::string text = VhTestPrintedTag(lut);
    EXPECT_NE(text.find("Input channels: 3\nOutput channels: 3\nGrid size: 2 2 2\nPrecision: 2\n"),
              std::string::npos);
    EXPECT_NE(text.find("B curve 2\n"), std::string::npos);
    // Matrix entry 1 was stored as 1000, and 1000 / 65536 prints as 0.015259. The grid rows below
    // show node number, grid coordinates and raw 16-bit outputs.
    EXPECT_NE(text.find("Matrix:\n0\t1.000000\n1\t0.015259\n"), std::string::npos);
    EXPECT_NE(text.find("\nLUT:\n0\t0\t0\t0\t0\t0\t0\n"), std::string::npos);
    EXPECT_NE(text.find("7\t1\t1\t1\t65535\t65535\t65535\n"), std::string::npos);

    // Host order and back gives the bytes read.
    EXPECT_EQ(lut.GetByteOrder(), VhGetHostByteOrder());
    EXPECT_EQ(VhTestToHex(VhTestWriteTag(lut)), VhTestPadded(element));
    tag->Release();
}

TEST(VhICCTagLut4Test, OnlyBCurves)
{
    std::vector<uint8_t> b(32, 0);
    Put32(b, 0, VhICCTypeLutAToB);
    b[8] = 3, b[9] = 3;
    // AddCurve finishes growing the buffer before Put32 writes into it, so a reallocation does no
    // harm. The four other offsets stay 0, which means the element is absent.
    Put32(b, 12, AddCurve(b, {0, 65535}));
    AddCurve(b, {0, 65535});
    AddCurve(b, {0, 65535});
    VhICCTag* tag = VhTestReadTag(b, VhICCSigA2B0);
    auto& lut = *static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag"));
    const std::string text = VhTestPrintedTag(lut);
    // The channel counts print as 0 although header bytes 8 and 9 say 3, because there is no grid.
    // A missing matrix still reads as the identity below.
    const std::string head = "Input channels: 0\nOutput channels: 0\nGrid size:\nPrecision: 0\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("A curves:\nNone\n\nB curves:\nB curve 0\n"), std::string::npos);
    EXPECT_NE(text.find("M curves:\nNone\n\nMatrix:\nNone\n\nLUT:\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "LUT:\n");
    const std::array<int32_t, 12> identity = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536, 0, 0, 0};
    EXPECT_EQ(lut.GetMatrix12(), identity);
    tag->Release();
}

// One refused input: the label shown when a check fails, the tag's bytes, and the error code that
// GetGrid, SwapBytes and printing must all raise.
struct HostileRow
{
    const char* name;
    std::vector<uint8_t> element;
    int32_t code;
};

// Hostile tables end in VhInvalidICCTag (VhArgErr for an unknown 'para' function) before a byte
// outside the tag is read; the data are an exact-size heap block, so the sanitizer sees any
// stray read.
TEST(VhICCTagLut4Test, HostileTagsAreRefused)
{
    const std::vector<uint8_t> good = FullElement();
    const uint32_t b = 32, matrix = 32 + 3 * 20, mCurves = matrix + 48, grid = mCurves + 3 * 16;
    // Both helpers change a fresh copy, so each row differs from the good element in one field and
    // its error can be traced to that field.
    const auto with32 = [&](size_t at, uint32_t v)
    {
        std::vector<uint8_t> e = good;
        Put32(e, at, v);
        return e;
    };
    const auto with8 = [&](size_t at, uint8_t v)
    {
        std::vector<uint8_t> e = good;
        e[at] = v;
        return e;
    };
    // Some rows stay inside the tag's 292 bytes and fail only because elements overlap. With a
    // first grid size of 3 the grid takes 20 + 3 x 2 x 2 x 6 = 92 bytes and ends at 280, past the
    // A curves at 256. Others test 32-bit arithmetic: 0x7FFFFFFF entries need 4294967306 bytes,
    // which would wrap to 10.
    const std::vector<HostileRow> rows = {
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 31), VhInvalidICCTag},
        {"short by one", std::vector<uint8_t>(good.begin(), good.end() - 1), VhInvalidICCTag},
        {"inputs 0", with8(8, 0), VhInvalidICCTag},
        {"outputs 16", with8(9, 16), VhInvalidICCTag},
        {"B offset past the end", with32(12, uint32_t(good.size())), VhInvalidICCTag},
        {"A offset huge", with32(28, 0xFFFFFFF0u), VhInvalidICCTag},
        {"matrix offset in the header", with32(16, 20), VhInvalidICCTag},
        {"matrix overruns", with32(16, uint32_t(good.size()) - 40), VhInvalidICCTag},
        {"grid at the last byte", with32(24, uint32_t(good.size()) - 1), VhInvalidICCTag},
        {"grid 0 points", with8(grid, 0), VhInvalidICCTag},
        {"grid 1 point", with8(grid + 2, 1), VhInvalidICCTag},
        {"grid 255 points", with8(grid + 1, 255), VhInvalidICCTag},
        {"precision 3", with8(grid + 16, 3), VhInvalidICCTag},
        {"precision 0", with8(grid + 16, 0), VhInvalidICCTag},
        {"curve entries overrun", with32(b + 8, 0x7FFFFFFF), VhInvalidICCTag},
        {"curve of another type", with32(b + 20, VhICCTypeXYZ), VhInvalidICCTag},
        {"para function 7", with8(mCurves + 9, 7), VhArgErr},
        {"odd 16-bit grid", with32(24, grid + 1), VhInvalidICCTag},
        {"matrix inside the grid", with32(16, grid + 20), VhInvalidICCTag},
        {"matrix over the M curves", with32(16, mCurves), VhInvalidICCTag},
        {"16-bit grid over the A curves", with8(grid, 3), VhInvalidICCTag},
    };
    for (const HostileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCTag* tag = VhTestReadTag(row.element, VhICCSigB2A0);
        auto* lut = static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag"));
        ASSERT_NE(lut, nullptr);
        EXPECT_EQ(VhErrorCodeOf([&] { lut->GetGrid(); }), row.code);
        EXPECT_EQ(VhErrorCodeOf([&] { lut->SwapBytes(); }), row.code);
        // A refused swap must leave the tag wholly big-endian. Were some elements already swapped,
        // the write below would not give back the bytes read.
        EXPECT_EQ(lut->GetByteOrder(), VhBigEndian);
        EXPECT_EQ(VhErrorCodeOf([&] { VhTestPrintedTag(*lut); }), row.code);
        EXPECT_EQ(VhTestToHex(VhTestWriteTag(*lut)), VhTestPadded(row.element));
        tag->Release();
    }
}

// Stops at the first token that isn't a number, or at the end; an empty line gives an empty list.
std::vector<double> Lut4Numbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// Every 'mAB '/'mBA ' of the Debian profiles and of version-4 device links that linkicc makes: the
// elements equal the stages LittleCMS reads, in the same order ('curv' tables entry by entry,
// grid nodes within 1 code of 16 bits, 8-bit nodes x 257, the matrix and offsets), and the tag is
// written back byte-identical after a trip through host order.
TEST(VhICCTagLut4Test, TablesMatchLittleCMSAndRoundTrip)
{
    std::vector<fs::path> files = CorpusFiles();
    for (const fs::path& file : GeneratedLutProfiles())
        files.push_back(file);
    const fs::path folder = VhTestFolder();
    const std::string g = "/usr/share/color/icc/ghostscript/";
    struct Link
    {
        const char* name;
        const char* flags;
        const char* from;
        const char* to;
    };
    for (const Link& link : {Link{"rgb-cmyk.icc", "-c0", "srgb.icc", "default_cmyk.icc"},
                             Link{"cmyk-rgb-curves.icc", "-c0 -l", "default_cmyk.icc", "srgb.icc"},
                             Link{"rgb-cmyk-8bit.icc", "-n9 -8", "srgb.icc", "default_cmyk.icc"}})
    {
        const fs::path out = folder / link.name;
        RunCommand(std::string("linkicc -r4.3 ") + link.flags + " -o " + VhQuoted(out) + " " +
                   VhQuoted(g + link.from) + " " + VhQuoted(g + link.to) + " > /dev/null 2>&1");
        files.push_back(out);
    }

    size_t tables = 0;
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        const std::string data = VhReadTestFile(file);
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        std::vector<std::string> oracle;
        // A profile has a 128-byte header, then the tag count, then 12-byte entries of signature,
        // offset and size from byte 132.
        for (uint32_t t = 0; t < VhTestBigEndian32(bytes, 128); ++t)
        {
            const uint32_t signature = VhTestBigEndian32(bytes, 132 + 12 * t),
                           offset = VhTestBigEndian32(bytes, 136 + 12 * t),
                           size = VhTestBigEndian32(bytes, 140 + 12 * t);
            // The sum is taken in 64 bits, since offset plus size could wrap in 32 and pass the
            // check.
            ASSERT_LE(uint64_t(offset) + size, bytes.size());
            const uint32_t type = VhTestBigEndian32(bytes, offset);
            if (type != VhICCTypeLutAToB && type != VhICCTypeLutBToA) continue;
            VhString name;
            name.SetFourCC(signature);
            SCOPED_TRACE(name.CStr());
            // LittleCMS is asked at the first lut tag of a file, and its answer is kept for the
            // file's other tags. Profiles without such tags skip the call.
            if (oracle.empty()) oracle = Oracle("stages", {file});
            const std::vector<uint8_t> element(bytes.begin() + offset,
                                               bytes.begin() + offset + size);
            VhICCTag* tag = VhTestReadTag(element, signature);
            auto& lut = *static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag"));
            ++tables;

            // The oracle's stages of this tag, each with its lines of numbers.
            std::vector<std::pair<std::string, std::vector<std::vector<double>>>> stages;
            const std::string prefix = std::string(name.CStr()) + " ";
            bool mine = false;
            for (const std::string& line : oracle)
            {
                // A line starting with a letter opens a stage: a four-character tag name, a space,
                // then the stage name, hence the 5. Lines of numbers belong to the stage opened
                // last and are dropped while that stage is another tag's.
                if (!line.empty() && std::isalpha(uint8_t(line[0])))
                {
                    mine = line.compare(0, 5, prefix) == 0;
                    if (mine) stages.push_back({line.substr(5), {}});
                }
                else if (mine)
                    stages.back().second.push_back(Lut4Numbers(line));
            }
            // LittleCMS refuses colord's named-colour B2A0 tables, whose three M curves run into
            // the matrix; they are refused here too and still written back as read.
            const bool lcmsRead = !(stages.size() == 1 && stages[0].first == "unreadable");
            if (!lcmsRead)
            {
                EXPECT_EQ(VhErrorCodeOf([&] { lut.GetMatrix12(); }), VhInvalidICCTag);
            }
            // The order in which data pass through the elements: A curves, grid, M curves, matrix,
            // B curves for 'mAB ', and the reverse for 'mBA '.
            const bool aToB = type == VhICCTypeLutAToB;
            std::vector<int32_t> order =
                aToB ? std::vector<int32_t>{0, 4, 2, 3, 1} : std::vector<int32_t>{1, 3, 2, 4, 0};
            // With both lists empty the comparison loop does nothing and its closing checks hold,
            // leaving the byte order and write-back to be tested.
            if (!lcmsRead) order.clear(), stages.clear();
            size_t s = 0;
            double worst = 0;
            for (int32_t kind : order)
            {
                uint8_t* at = lut.GetElement(kind);
                // An absent element has no stage, so s advances only for those present. The check
                // after the loop then catches any stage left unmatched.
                if (!at) continue;
                ASSERT_LT(s, stages.size());
                const auto& [stage, lines] = stages[s++];
                if (kind == VhICC4LutTag::Matrix)
                {
                    ASSERT_EQ(stage, "matf");
                    ASSERT_EQ(lines.size(), 1u);
                    const std::array<int32_t, 12> m = lut.GetMatrix12();
                    // One step of the 16.16 format is about 1.5e-5, so this tolerance accepts no
                    // entry that is off by even one step.
                    for (int k = 0; k < 12; ++k)
                        EXPECT_NEAR(m[k] / 65536.0, lines[0].at(k), 1e-6);
                }
                else if (kind == VhICC4LutTag::Grid)
                {
                    ASSERT_EQ(stage, "clut");
                    VhCLUT grid = lut.GetGrid();
                    const int32_t o = grid.GetOutputCount();
                    ASSERT_EQ(lines.at(0).size(), size_t(grid.GetNodeCount()) * o);
                    std::vector<uint16_t> w(static_cast<size_t>(o));
                    std::vector<uint8_t> b(static_cast<size_t>(o));
                    for (int32_t k = 0; k < grid.GetNodeCount(); ++k)
                    {
                        grid.GetPrecision() == 1 ? grid.GetNodeBytes(k, b.data())
                                                 : grid.GetNodeWords(k, w.data());
                        for (int32_t c = 0; c < o; ++c)
                        {
                            // Multiplying by 257 spreads 8-bit codes over the 16-bit range
                            // exactly: 255 x 257 = 65535.
                            const double code = grid.GetPrecision() == 1 ? b[c] * 257.0 : w[c];
                            worst = std::max(worst, std::abs(code - lines[0][k * o + c]));
                        }
                    }
                }
                else
                {
                    ASSERT_EQ(stage, "cvst");
                    std::vector<VhICCTag*> curves;
                    lut.ReadCurves(at, lut.CurveCount(kind), curves);
                    ASSERT_EQ(lines.size(), curves.size());
                    for (size_t c = 0; c < curves.size(); ++c)
                    {
                        auto* table =
                            static_cast<VhICCCurveTag*>(curves[c]->CastTo("VhICCCurveTag"));
                        VhVector values;
                        // A parametric curve fails the cast and leaves values empty, so the size
                        // test below passes over it.
                        if (table) table->GetCurve(values, 0, 65535);
                        // Gammas and formulas LittleCMS samples itself; tables compare entry by
                        // entry.
                        if (table && values.GetSize() >= 2)
                        {
                            ASSERT_EQ(size_t(values.GetSize()), lines[c].size());
                            for (int32_t e = 0; e < values.GetSize(); ++e)
                                worst = std::max(worst, std::abs(values.GetValue(e) - lines[c][e]));
                        }
                        curves[c]->Release();
                    }
                }
            }
            EXPECT_EQ(s, stages.size());
            EXPECT_LE(worst, 1.0);

            std::vector<uint8_t> wanted = element;
            // Bytes 4 to 7 are reserved and written as zeros whatever the profile held there, so
            // the expected bytes are cleared too.
            std::fill(wanted.begin() + 4, wanted.begin() + 8, 0);
            // Reading the elements has turned an accepted tag to host order, so its write must
            // swap back. A refused one was never swapped.
            EXPECT_EQ(lut.GetByteOrder(), lcmsRead ? VhGetHostByteOrder() : VhBigEndian);
            EXPECT_EQ(VhTestToHex(VhTestWriteTag(lut)), VhTestPadded(wanted));
            tag->Release();
        }
    }
    // Keeps the test from passing when few or no lut tags were found to compare.
    EXPECT_GE(tables, 5u);
}
} // namespace
