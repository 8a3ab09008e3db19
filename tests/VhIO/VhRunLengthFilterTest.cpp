/*
 * Tests run-length coding in both directions, with records written by hand, encoder output handed
 * to the external qpdf program and PackBits data read from stored files. Small helpers push a
 * string through RunLengthEncode or RunLengthDecode in pieces of a chosen size, since both must
 * carry a half-finished record from one call to the next. The remaining tests cover the
 * end-of-data byte, cut records, random input and use without an inner stream. The qpdf command
 * must be installed for the round-trip test to pass.
 */
#include "VhBuffer.h"
#include "VhError.h"
#include "VhRunLengthFilter.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Takes ints so that headers from 0x80 up can be listed without a narrowing error; each value is
// then cut to one char.
std::string RunLengthFilterBytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += char(v);
    return bytes;
}

std::string RunLengthFilterEncode(const std::string& plain, size_t piece = 0)
{
    auto* sink = new VhBuffer;
    RunLengthEncode encoder;
    encoder.Attach(sink, true);
    // A piece of 0 stands for the whole text in one Write. Empty text makes no Write call at all,
    // so only Flush runs.
    if (piece == 0) piece = plain.size() ? plain.size() : 1;
    for (size_t at = 0; at < plain.size(); at += piece)
    {
        const size_t n = std::min(piece, plain.size() - at);
        uint32_t written = 0;
        encoder.Write(plain.data() + at, uint32_t(n), &written);
        EXPECT_EQ(written, n);
    }
    // The encoder still holds its last record until it is flushed, so the sink must not be read
    // before this.
    encoder.Flush();
    const VhString text = sink->ToString();
    // The length is passed along because coded data may hold zero bytes, such as the header 0x00
    // of a one-byte literal.
    return std::string(text.CStr(), size_t(text.Length()));
}

std::string RunLengthFilterDecode(const std::string& coded, uint32_t chunk = 13)
{
    RunLengthDecode decoder;
    decoder.Attach(new VhBuffer(coded.data(), uint32_t(coded.size())), true);
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;)
    {
        uint32_t got = 0;
        decoder.Read(buffer.data(), chunk, &got);
        // Only a read that delivers nothing ends the loop; a short read does not. The chunk must
        // therefore be at least 1.
        if (got == 0) return out;
        out.append(buffer.data(), got);
    }
}

// A one-object PDF whose stream carries the coded bytes; qpdf decodes them independently.
std::string QpdfDecode(const std::string& coded)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    // Each offset is taken just before its object is appended, because the cross-reference table
    // lists the byte position where an object begins.
    offsets.push_back(pdf.size());
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets.push_back(pdf.size());
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    offsets.push_back(pdf.size());
    // The length counts the coded bytes alone, not the newline before endstream.
    pdf += "3 0 obj\n<< /Length " + std::to_string(coded.size()) +
           " /Filter /RunLengthDecode >>\nstream\n" + coded + "\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    // Four entries follow: the free entry 0, written here, and one for each of the three objects.
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (size_t offset : offsets)
    {
        char line[32];
        // A cross-reference entry has a fixed size of 20 bytes: ten digits, a space, five digits,
        // a space, n, a space and the newline. Dropping the space before the newline would break
        // that.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const fs::path in = VhTestFolder() / "in.pdf";
    const fs::path out = VhTestFolder() / "out.bin";
    VhWriteTestFile(in, pdf);
    // Output of an earlier round goes first, so a command that never starts leaves no old bytes to
    // compare.
    fs::remove(out);
    // Paths come from the test's own temporary folder and hold no quote.
    const std::string line = "qpdf --show-object=3 --filtered-stream-data --decode-level=all '" +
                             in.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return VhReadTestFile(out);
}

// Builds exactly n bytes that mix long runs with short stretches; the same seed gives the same
// bytes, so a failure can be repeated.
std::string Mixed(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes;
    while (bytes.size() < n)
    {
        const char value = char(rng() % 5);
        // About one draw in three gives a run of 0 to 299 bytes, long enough to pass the 128-byte
        // record limit; the others give 1 to 3. A run of 0 adds nothing and the loop draws again.
        const size_t run = rng() % 3 == 0 ? rng() % 300 : 1 + rng() % 3;
        bytes.append(std::min(run, n - bytes.size()), value);
    }
    return bytes;
}
} // namespace

TEST(VhRunLengthFilterTest, EncodedRecords)
{
    std::string distinct128;
    for (int i = 0; i < 128; ++i)
        distinct128 += char(i);
    struct Row
    {
        const char* name;
        std::string plain;
        std::string coded;
    };
    // A header from 0 to 127 is followed by header + 1 literal bytes, one from 129 to 255 by a
    // byte to repeat 257 - header times. So 0xFE repeats 3 times and 0x81 repeats 128 times. Of
    // 130 equal bytes, 128 fill one run and the 2 left over become the literal 0x01 A A. The
    // encoder writes no 0x80 at the end.
    const Row rows[] = {
        {"run then literal", "AAAB", RunLengthFilterBytes({0xFE, 'A', 0x00, 'B'})},
        {"literal then run", "ABBB", RunLengthFilterBytes({0x00, 'A', 0xFE, 'B'})},
        {"two equal bytes stay literal", "AAB", RunLengthFilterBytes({0x02, 'A', 'A', 'B'})},
        {"130 equal bytes", std::string(130, 'A'),
         RunLengthFilterBytes({0x81, 'A', 0x01, 'A', 'A'})},
        {"128 distinct bytes", distinct128, RunLengthFilterBytes({0x7F}) + distinct128},
        {"129 distinct bytes", distinct128 + "x",
         RunLengthFilterBytes({0x7F}) + distinct128 + RunLengthFilterBytes({0, 'x'})},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunLengthFilterEncode(row.plain), row.coded);
        // Writing byte by byte must not change the records: a run or literal has to grow across
        // Write calls.
        EXPECT_EQ(RunLengthFilterEncode(row.plain, 1), row.coded);
    }
}

TEST(VhRunLengthFilterTest, OutputDecodesWithQpdf)
{
    for (size_t size : {size_t(1), size_t(130), size_t(5000)})
    {
        SCOPED_TRACE(size);
        const std::string plain = Mixed(size, unsigned(size));
        // Pieces of 7 bytes let runs and literals straddle the Write calls.
        const std::string coded = RunLengthFilterEncode(plain, 7);
        EXPECT_EQ(QpdfDecode(coded), plain);
        EXPECT_EQ(RunLengthFilterDecode(coded), plain);
    }
}

TEST(VhRunLengthFilterTest, DecodesPackBitsFromLibtiff)
{
    const fs::path folder = fs::path(VH_TEST_DATA_DIR) / "filters";
    const std::string coded = VhReadTestFile(folder / "packbits.bin");
    const std::string plain = VhReadTestFile(folder / "packbits.raw");
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(RunLengthFilterDecode(coded), plain);
    // One-byte reads stop inside nearly any record and must resume there, while the huge chunk
    // below has to gather many records in one read.
    EXPECT_EQ(RunLengthFilterDecode(coded, 1), plain);
    EXPECT_EQ(RunLengthFilterDecode(coded, 100000), plain);
}

TEST(VhRunLengthFilterTest, DecodingStopsAtEndOfData)
{
    struct Row
    {
        const char* name;
        std::string coded;
        std::string plain;
    };
    // Data ends at the byte 0x80 or where the input stops between two records; both count as a
    // normal end. The extremes are 257 - 0x81 = 128 and 257 - 0xFF = 2 copies.
    const Row rows[] = {
        {"literal then end of data", RunLengthFilterBytes({0x02, 'a', 'b', 'c', 0x80}), "abc"},
        {"nothing after the end of data belongs to the data",
         RunLengthFilterBytes({0x00, 'a', 0x80, 0x00, 'b'}), "a"},
        {"end of data first", RunLengthFilterBytes({0x80, 0x00, 'a'}), ""},
        {"longest run", RunLengthFilterBytes({0x81, 'z'}), std::string(128, 'z')},
        {"shortest run", RunLengthFilterBytes({0xFF, 'z'}), "zz"},
        {"end of the input without marker", RunLengthFilterBytes({0x01, 'x', 'y'}), "xy"},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunLengthFilterDecode(row.coded), row.plain);
        EXPECT_EQ(RunLengthFilterDecode(row.coded, 1), row.plain);
    }

    RunLengthDecode decoder;
    // The literal is split because a hex escape takes every hex digit that follows: \x02abc would
    // be read as one escape.
    decoder.Attach(new VhBuffer("\x02"
                                "abc\x80",
                                5),
                   true);
    char bytes[8];
    uint32_t got = 0;
    decoder.Read(bytes, 8, &got);
    EXPECT_EQ(got, 3u);
    // Once the end is reached, further reads keep giving 0 bytes instead of failing.
    decoder.Read(bytes, 8, &got);
    EXPECT_EQ(got, 0u);
}

TEST(VhRunLengthFilterTest, TruncatedRecordsThrow)
{
    struct Row
    {
        const char* name;
        std::string coded;
    };
    // Here the input stops inside a record, which is an error. In the last row the first record is
    // whole, but 0x05 promises 6 bytes and only one follows.
    const Row rows[] = {
        {"short literal", RunLengthFilterBytes({0x02, 'a', 'b'})},
        {"literal without bytes", RunLengthFilterBytes({0x7F})},
        {"run without its byte", RunLengthFilterBytes({0xFE})},
        {"second record cut", RunLengthFilterBytes({0x00, 'a', 0x05, 'b'})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf([&] { RunLengthFilterDecode(row.coded); }), VhGeneralErr);
    }
}

TEST(VhRunLengthFilterTest, DecodesRandomGarbageWithoutHarm)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round)
    {
        std::string garbage(rng() % 64, '\0');
        for (char& c : garbage)
            c = char(rng() & 0xFF);
        // Adding 1 keeps the chunk between 1 and 40, since a chunk of 0 could not make progress.
        const int32_t code = VhErrorCodeOf([&] { RunLengthFilterDecode(garbage, 1 + rng() % 40); });
        // Code 0 means nothing was thrown: some garbage happens to form whole records, the rest
        // must end in the error for cut records.
        EXPECT_TRUE(code == 0 || code == VhGeneralErr) << code;
    }
}

TEST(VhRunLengthFilterTest, MissingInnerStreamAndWrongDirection)
{
    RunLengthEncode encoder;
    RunLengthDecode decoder;
    char byte = 0;
    // With no inner stream the encoder reports VhPtrInvalid, for Flush as well as Write, but the
    // decoder reports VhArgErr.
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Write(&byte, 1, nullptr); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Flush(); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Read(&byte, 1, nullptr); }), VhArgErr);
    encoder.Attach(new VhBuffer, true);
    // The header 0x00 announces one literal byte. The size 2 must be given, as the text begins
    // with a zero byte.
    decoder.Attach(new VhBuffer("\x00x", 2), true);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Read(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Write(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_NE(encoder.CastTo("RunLengthEncode"), nullptr);
    EXPECT_NE(decoder.CastTo("RunLengthDecode"), nullptr);

    // Detaching drops the decoded record; a new inner stream starts afresh.
    decoder.Detach();
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Read(&byte, 1, nullptr); }), VhArgErr);
    decoder.Attach(new VhBuffer("\x00y", 2), true);
    uint32_t got = 0;
    decoder.Read(&byte, 1, &got);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(byte, 'y');
}
