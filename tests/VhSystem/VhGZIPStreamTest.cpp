/*
 * Checks the gzip stream in both directions against the gzip command line tool, so that a matching
 * mistake in its reading and writing cannot hide. Mode 2 writes and mode 1 reads, and the
 * constructor opens the file at once, so open errors come from there. A written file is complete
 * only after the stream is closed or destroyed, and for that reason the writers sit in inner
 * scopes or call Close before the file is examined. Damaged input has to raise an error, since a
 * short read otherwise means the end of the data.
 */
#include "VhError.h"
#include "VhGZIPStream.h"
#include "VhSeekableStream.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhFileSpec GZIPStreamSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()), VhFolderKindNone);
}

// Paths come from the test's own temporary folder and hold no quote.
int RunShell(const std::string& command)
{
    // The result is 0 when the command succeeded, which is what the callers compare with.
    return std::system(command.c_str());
}

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

std::string Sample()
{
    // Mixes repetition with change, so there is something to compress: for i = 18 the run is 18 %
    // 17 = 1 character long and made of 's'.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text +=
            "Line " + std::to_string(i) + " \t" + std::string(size_t(i % 17), char('a' + i % 26));
    // The explicit length keeps the leading zero byte. It covers the 15 characters written here
    // and the literal's closing zero.
    text += std::string("\0\xFF\x80 binary tail", 16);
    return text;
}

std::string ReadAll(VhGZIPStream& stream, uint32_t chunk)
{
    std::string out;
    std::vector<char> buffer(chunk);
    for (;;)
    {
        uint32_t got = 0;
        stream.Read(buffer.data(), chunk, &got);
        out.append(buffer.data(), got);
        // A read that does not fill the chunk marks the end. Content of exactly 200 bytes read by
        // 100 therefore takes a third call, which returns 0.
        if (got < chunk) return out;
    }
}
} // namespace

TEST(VhGZIPStreamTest, WrittenFilesPassGzipAndDecompressExactly)
{
    const fs::path path = VhTestFolder() / "written.txt.gz";
    const std::string sample = Sample();
    {
        VhGZIPStream stream(GZIPStreamSpec(path), 2);
        EXPECT_NE(stream.CastTo("VhGZIPStream"), nullptr);
        EXPECT_NE(stream.CastTo("VhStream"), nullptr);
        uint32_t written = 0;
        // Two writes of different size must continue one compressed stream, and each reports the
        // uncompressed bytes it took.
        stream.Write(sample.data(), 1000, &written);
        EXPECT_EQ(written, 1000u);
        stream.Write(sample.data() + 1000, uint32_t(sample.size() - 1000), &written);
        EXPECT_EQ(written, sample.size() - 1000);
    }
    // Tests the file's structure and checksum; the decompression below then compares the content
    // itself.
    ASSERT_EQ(RunShell("gzip -t " + Quote(path)), 0);
    const fs::path plain = VhTestFolder() / "written.txt";
    ASSERT_EQ(RunShell("gzip -dc " + Quote(path) + " > " + Quote(plain)), 0);
    EXPECT_EQ(VhReadTestFile(plain), sample);
}

TEST(VhGZIPStreamTest, ReadsFilesMadeByGzip)
{
    struct Row
    {
        const char* name;
        std::string content;
        const char* options;
        uint32_t chunk;
    };
    // The chunk of 777 does not divide a power of two, so reads end at uneven places in the
    // stream's buffers. The empty file must give 0 bytes without an error.
    const Row rows[] = {
        {"sample, best compression", Sample(), "-9", 4096},
        {"sample, fast, odd chunks", Sample(), "-1", 777},
        {"empty file", "", "-6", 100},
        {"one byte", "x", "-6", 100},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path plain = VhTestFolder() / "made.bin";
        const fs::path packed = VhTestFolder() / "made.bin.gz";
        // gzip does not simply overwrite an existing output file, so one left by the previous row
        // would make the command fail.
        fs::remove(packed);
        VhWriteTestFile(plain, row.content);
        ASSERT_EQ(RunShell(std::string("gzip -k -n ") + row.options + " " + Quote(plain)), 0);
        VhGZIPStream stream(GZIPStreamSpec(packed), 1);
        EXPECT_EQ(ReadAll(stream, row.chunk), row.content);
    }
}

TEST(VhGZIPStreamTest, ConcatenatedMembersReadAsOne)
{
    const fs::path a = VhTestFolder() / "a.txt";
    const fs::path b = VhTestFolder() / "b.txt";
    const fs::path both = VhTestFolder() / "both.gz";
    VhWriteTestFile(a, "first part, ");
    VhWriteTestFile(b, "second part");
    // The gzip format allows several members one after another; a reader that stopped at the first
    // trailer would return only "first part, ".
    ASSERT_EQ(RunShell("gzip -c " + Quote(a) + " > " + Quote(both) + " && gzip -c " + Quote(b) +
                       " >> " + Quote(both)),
              0);
    VhGZIPStream stream(GZIPStreamSpec(both), 1);
    EXPECT_EQ(ReadAll(stream, 64), "first part, second part");
}

TEST(VhGZIPStreamTest, DamagedFilesThrowInsteadOfEndingEarly)
{
    const fs::path plain = VhTestFolder() / "damaged.bin";
    const fs::path packed = VhTestFolder() / "damaged.bin.gz";
    fs::remove(packed);
    VhWriteTestFile(plain, Sample());
    // With -n gzip stores no name and no time, so the header is exactly the 10 bytes that the
    // "header only" row cuts off.
    ASSERT_EQ(RunShell("gzip -k -n " + Quote(plain)), 0);
    const std::string good = VhReadTestFile(packed);
    // Makes sure that the middle of the file, changed below, lies in the compressed data, well
    // past the header.
    ASSERT_GT(good.size(), 200u);

    struct Row
    {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    std::string badCrc = good;
    // The last 8 bytes are the checksum (4) and the length (4), so the sixth from the end belongs
    // to the checksum. Only a reader that verifies it notices this change.
    badCrc[good.size() - 6] = char(badCrc[good.size() - 6] ^ 1);
    // Cutting 3 bytes leaves the checksum whole and the length with 1 of its 4 bytes, so the
    // content is complete but the file is not.
    const Row rows[] = {
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"truncated trailer", good.substr(0, good.size() - 3)},
        {"corrupt deflate data", flipped},
        {"wrong checksum", badCrc},
        {"header only", good.substr(0, 10)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = VhTestFolder() / "bad.gz";
        VhWriteTestFile(path, row.bytes);
        VhGZIPStream stream(GZIPStreamSpec(path), 1);
        EXPECT_EQ(VhErrorCodeOf([&] { ReadAll(stream, 4096); }), VhFileReadFailed);
    }
}

TEST(VhGZIPStreamTest, ModesSeekingAndOpenFailures)
{
    const fs::path path = VhTestFolder() / "modes.gz";
    // Only 1 and 2 are modes; the values on either side are refused.
    EXPECT_EQ(VhErrorCodeOf([&] { VhGZIPStream(GZIPStreamSpec(path), 3); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhGZIPStream(GZIPStreamSpec(path), 0); }), VhArgErr);
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhGZIPStream(GZIPStreamSpec(VhTestFolder() / "missing.gz"), 1); }),
        VhFileNotOpen);
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhGZIPStream(GZIPStreamSpec(VhTestFolder() / "no" / "such.gz"), 2); }),
        VhFileNotOpen);

    VhGZIPStream stream(GZIPStreamSpec(path), 2);
    EXPECT_FALSE(stream.CanSeek());
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Seek(0, 0); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Tell(); }), VhUndefProc);
    stream.Close();
    char byte = 'x';
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Write(&byte, 1, nullptr); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Read(&byte, 1, nullptr); }), VhPtrInvalid);
    // A stream closed without a single write must still leave a valid, empty gzip file.
    EXPECT_EQ(RunShell("gzip -t " + Quote(path)), 0);
}

TEST(VhGZIPStreamTest, FailureToFinishAWrittenFileIsReported)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    VhGZIPStream stream(GZIPStreamSpec("/dev/full"), 2);
    const std::string sample = Sample();
    // zlib buffers what it is given; the device refuses it at the latest when the file is closed.
    int32_t code =
        VhErrorCodeOf([&] { stream.Write(sample.data(), uint32_t(sample.size()), nullptr); });
    // Either call may be the one that fails, so Close is tried only when Write reported nothing.
    if (code == 0) code = VhErrorCodeOf([&] { stream.Close(); });
    EXPECT_EQ(code, VhFileWriteFailed);
}

// A gzip stream cannot seek; the text reader reads its lines through the seekable wrapper.
TEST(VhGZIPStreamTest, LinesReadThroughTheSeekableWrapper)
{
    const fs::path path = VhTestFolder() / "lines.gz";
    {
        VhGZIPStream out(VhFileSpec(VhString(path.c_str()), VhFolderKindNone), 2);
        // The 14 bytes use both "\r" and "\r\n". The pair must count as one line end, or an empty
        // line would appear between "two" and "three".
        out.Write("one\rtwo\r\nthree", 14, nullptr);
    }
    auto* gzip = new VhGZIPStream(VhFileSpec(VhString(path.c_str()), VhFolderKindNone), 1);
    auto* seekable = new VhSeekableStream;
    seekable->Attach(gzip, true);
    VhXStream stream(seekable, true);
    std::vector<std::string> lines;
    // One more read than there are lines: at the end of the data ReadLine gives an empty text.
    for (int i = 0; i < 4; ++i)
    {
        char buffer[32];
        stream.ReadLine(buffer, sizeof buffer);
        lines.push_back(buffer);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", ""}));
}
