/*
 * Checks how a VhLinkGeneric is stored in and restored from a byte stream. A hex fixture is read
 * into an engine and written back, and an engine built in memory makes the same trip the other way
 * round. Both compare whole byte vectors, so a change of layout shows up even when reader and
 * writer change together. The refusal tests patch single words of the fixture or cut it short,
 * which ties the offset constants to the fixture's two inputs, one output and three grid points.
 */
#include "VhLinkGeneric.h"

#include "VhBuffer.h"
#include "VhError.h"
#include "VhLinkGenericTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Field offsets of the fixture (2 inputs, 1 output, 3 points).
constexpr size_t kGridPointsAt = 4;
constexpr size_t kInputsAt = 8;
constexpr size_t kOutputsAt = 12;
constexpr size_t kInputLengthAt = 24;
constexpr size_t kInputCurvesAt = 28;
// Each input takes 4096 curve samples of 2 bytes (8192) and 256 table samples of 2 bytes (512),
// which puts this word at 28 + 16384 + 1024 = 17436.
constexpr size_t kOutputLengthAt = 28 + 2 * 8192 + 2 * 512;
// The one output has 4096 curve samples of 2 bytes and a 4096-entry table of single bytes behind
// its length word.
constexpr size_t kGridCountAt = kOutputLengthAt + 4 + 8192 + 4096;
constexpr size_t kGridAt = kGridCountAt + 4;
// The grid is 3 * 3 nodes with one 2-byte sample each, 18 bytes, which is also the value the grid
// count word must hold.
constexpr size_t kEndAt = kGridAt + 18;
constexpr size_t kFixtureSize = kEndAt + 4;
constexpr size_t kNone = SIZE_MAX;

std::vector<uint8_t> ReadHexFixture(const char* name)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    // Anything that is not a hex digit is dropped, so the text may be broken up by spaces and line
    // ends, but a word with letters from a to f would be taken for data.
    for (char ch : VhReadTestFile(std::string(VH_TEST_DATA_DIR) + "/lut/" + name))
        if (std::isxdigit(static_cast<unsigned char>(ch))) digits += ch;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Stores the word with its low byte first, so 66 becomes 42 00 00 00 in hex. The four bytes must
// already exist, because the vector is not grown.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> WriteEngine(const VhLinkGeneric& engine)
{
    VhBuffer buffer;
    engine.Write(buffer);
    uint32_t size = 0;
    // The bytes are copied into the returned vector while the local buffer that owns them is still
    // alive.
    const uint8_t* data = buffer.GetData(&size);
    return std::vector<uint8_t>(data, data + size);
}

TEST(VhLinkGenericStream, FixtureReadsAndWritesBackByteForByte)
{
    const std::vector<uint8_t> fixture = ReadHexFixture("link_2in_1out_g3.hex");
    ASSERT_EQ(fixture.size(), kFixtureSize);
    VhBuffer stream(fixture.data(), uint32_t(fixture.size()));
    VhLinkGeneric engine;
    engine.Read(stream);
    EXPECT_EQ(stream.Tell(), int64_t(kFixtureSize));

    EXPECT_EQ(engine.GetGridPoints(), 3);
    EXPECT_EQ(engine.GetInputCount(), 2);
    EXPECT_EQ(engine.GetOutputCount(), 1);
    EXPECT_EQ(engine.GetGridShift(), 1);
    EXPECT_TRUE(engine.GetInputCurvesOn());
    EXPECT_FALSE(engine.GetOutputCurvesOn());
    // Curve 0 squares its input: entry 2048 is 16391, a quarter of the range. The product before
    // the division is about 2.7e11, so it needs the 64-bit constant.
    EXPECT_EQ(engine.GetInputCurves()[2048], 2048 * 2048 * 65535ull / (4095 * 4095));
    EXPECT_EQ(engine.GetInputCurves()[4096], 65535);
    EXPECT_EQ(engine.GetInputTable8()[256 + 1], 65535 - 257);
    EXPECT_EQ(engine.GetOutputTable8()[4095], 255);
    for (int32_t node = 0; node < 9; ++node)
        EXPECT_EQ(VhTestNode(engine, node)[0], node * 8000 + 123) << node;

    // Input curve 1 is falling, so (top, 0) lands on node (2, 2) and (0, top) on node (0, 0).
    EXPECT_EQ(VhTestApply16(engine, {0xFFFF, 0x0000, 0x0000, 0xFFFF}),
              (std::vector<uint16_t>{64123, 123}));
    EXPECT_EQ(VhTestApply8To16(engine, {255, 0, 0, 255}), (std::vector<uint16_t>{64123, 123}));

    EXPECT_EQ(WriteEngine(engine), fixture);
}

TEST(VhLinkGenericStream, BuiltEngineRoundTrips)
{
    VhLinkGeneric engine;
    VhTestBuildGrid(engine, 3, 4, 17,
                    [](const uint16_t* coordinates, uint16_t* values)
                    {
                        // Output 3 reuses input 0; the XOR with 0x3333 keeps it different from
                        // output 0, so swapped outputs would be noticed.
                        for (int o = 0; o < 4; ++o)
                            values[o] = uint16_t(coordinates[o % 3] ^ (o * 0x1111));
                    });
    const std::vector<uint8_t> bytes = WriteEngine(engine);
    // The 17 * 17 * 17 = 4913 nodes hold four 2-byte samples each, and the whole stream comes to
    // 114608 bytes.
    ASSERT_EQ(bytes.size(), 28 + 3 * 8704 + 4 + 4 * 12288 + 4 + 4913 * 8 + 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "BNGL", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 4, "ENGL", 4), 0);

    VhBuffer stream(bytes.data(), uint32_t(bytes.size()));
    VhLinkGeneric copy;
    copy.Read(stream);
    EXPECT_EQ(copy.GetGridShift(), 4);
    EXPECT_EQ(copy.GetAxisStride(0), 4 * 289);
    EXPECT_TRUE(std::equal(engine.GetGrid(), engine.GetGrid() + 4913 * 4, copy.GetGrid()));
    EXPECT_EQ(WriteEngine(copy), bytes);
}

TEST(VhLinkGenericStream, UnbuiltEngineIsNotWritten)
{
    VhLinkGeneric engine;
    VhBuffer buffer;
    try
    {
        engine.Write(buffer);
        // FAIL returns from the test instead of throwing a VhError, so the handler below cannot
        // mistake it for the expected error.
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhPtrInvalid);
    }
    EXPECT_EQ(buffer.GetSize(), 0u);
}

// One way to damage the fixture: a replaced word, or a shortened stream when there is no word to
// replace.
struct CorruptRow
{
    const char* name;
    size_t at;      // where the word is replaced, or SIZE_MAX for none
    uint32_t value; // the replacement
    size_t keep;    // bytes of the stream kept
};

TEST(VhLinkGenericStream, CorruptStreamsAreRefused)
{
    const std::vector<uint8_t> fixture = ReadHexFixture("link_2in_1out_g3.hex");
    ASSERT_EQ(fixture.size(), kFixtureSize);
    // The markers are single words: 0x4C474E42 is BNGL in stream order, so the first row changes
    // one letter and the second puts a begin marker at the end. Grid counts of 20 and 72 miss the
    // required 18; 72 would suit four outputs.
    const CorruptRow rows[] = {
        {"begin marker", 0, 0x4C474E41, kFixtureSize},
        {"end marker", kEndAt, 0x4C474E42, kFixtureSize},
        {"1 grid point", kGridPointsAt, 1, kFixtureSize},
        {"66 grid points", kGridPointsAt, 66, kFixtureSize},
        {"negative grid points", kGridPointsAt, 0xFFFFFFFD, kFixtureSize},
        {"no inputs", kInputsAt, 0, kFixtureSize},
        {"17 inputs", kInputsAt, 17, kFixtureSize},
        {"no outputs", kOutputsAt, 0, kFixtureSize},
        {"37 outputs", kOutputsAt, 37, kFixtureSize},
        {"grid beyond 2^31 bytes", kInputsAt, 16, kFixtureSize},
        {"input curve length", kInputLengthAt, 4095, kFixtureSize},
        {"output curve length", kOutputLengthAt, 0, kFixtureSize},
        {"grid byte count", kGridCountAt, 20, kFixtureSize},
        {"grid byte count of 4 outputs", kGridCountAt, 72, kFixtureSize},
        {"empty", kNone, 0, 0},
        {"inside the header", kNone, 0, 18},
        {"inside the input curves", kNone, 0, kInputCurvesAt + 5001},
        {"before the output curves", kNone, 0, kOutputLengthAt + 4},
        {"before the grid", kNone, 0, kGridAt},
        {"inside the grid", kNone, 0, kGridAt + 7},
        {"before the end marker", kNone, 0, kEndAt},
        {"inside the end marker", kNone, 0, kEndAt + 2},
    };
    for (const CorruptRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = fixture;
        // The word is patched before the cut, while its offset is still sure to lie inside the
        // vector.
        if (row.at != kNone) PutWord(bytes, row.at, row.value);
        bytes.resize(row.keep);
        // The huge grid row also claims 65 points and 36 outputs.
        if (std::strcmp(row.name, "grid beyond 2^31 bytes") == 0)
        {
            PutWord(bytes, kGridPointsAt, 65);
            PutWord(bytes, kOutputsAt, 36);
        }
        VhBuffer stream(bytes.data(), uint32_t(bytes.size()));
        VhLinkGeneric engine;
        // The engine starts with one input, two outputs and five points, all unlike the fixture,
        // so values taken over from a refused stream would show below.
        VhTestBuildGrid(engine, 1, 2, 5,
                        [](const uint16_t* coordinates, uint16_t* values)
                        { values[0] = values[1] = coordinates[0]; });
        try
        {
            engine.Read(stream);
            FAIL() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhFormatErr);
        }
        // A refused stream leaves the engine as it was.
        EXPECT_EQ(engine.GetGridPoints(), 5);
        EXPECT_EQ(engine.GetOutputCount(), 2);
        // With five points the cells are 16384 codes wide, so 0x4000 falls exactly on node 1 and
        // the identity grid must return it unchanged.
        EXPECT_EQ(VhTestApply16(engine, {0x4000}), (std::vector<uint16_t>{0x4000, 0x4000}));
    }
}

TEST(VhLinkGenericStream, WrongGridByteCountFailsBeforeTheGrid)
{
    std::vector<uint8_t> bytes = ReadHexFixture("link_2in_1out_g3.hex");
    ASSERT_EQ(bytes.size(), kFixtureSize);
    PutWord(bytes, kGridCountAt, 16);
    VhBuffer stream(bytes.data(), uint32_t(bytes.size()));
    VhLinkGeneric engine;
    try
    {
        engine.Read(stream);
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFormatErr);
    }
    // Reading has passed the count word but no grid sample, so the count is compared with 18
    // before the grid is read.
    EXPECT_EQ(stream.Tell(), int64_t(kGridAt));
}
} // namespace
