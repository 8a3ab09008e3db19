/*
 * Checks the file stream against real files, from opening through reading, writing and seeking to
 * closing. A VhFile built with a path and a mode holds no handle yet; the first operation that
 * needs one opens the file, so open errors surface there. Errors are caught with VhErrorOf or
 * VhErrorCodeOf and compared by code, where 0 stands for no error. Written content is read back
 * only after the stream has closed. The log stream built on VhFile differs: it reopens by itself
 * for the next write, and a failed write shows in the byte count instead of an exception.
 */
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhFileSpec FileTestSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()), VhFolderKindNone);
}
} // namespace

TEST(VhFileTest, MissingFileFailsAtFirstReadNotAtConstruction)
{
    const fs::path path = VhTestFolder() / "missing.txt";
    // Construction only notes the spec and the mode. The Read below is the first call that needs a
    // handle, so that is where the error appears.
    VhFile file(FileTestSpec(path), VhFileModeRead);
    EXPECT_FALSE(file.IsOpen());
    char byte = 0;
    const VhError caught = VhErrorOf([&] { file.Read(&byte, 1, nullptr); });
    EXPECT_EQ(caught.GetCode(), VhFileNotOpen);
    // The text carries the purpose of the open, the errno value (2 is ENOENT) and the full path,
    // so a changed message breaks this test.
    EXPECT_EQ(caught.GetText(), "FileNotOpen (for reading, errno=2): " + path.string());
    EXPECT_EQ(caught.GetLine(), 0);
    EXPECT_FALSE(fs::exists(path));
}

TEST(VhFileTest, OpenFailuresAndEmptyPaths)
{
    // The parent folder is missing, so even a mode that creates files cannot succeed and errno is
    // 2 again.
    const fs::path path = VhTestFolder() / "no-such-folder" / "x.icc";
    VhFile writer(FileTestSpec(path), VhFileModeWrite);
    const VhError caught = VhErrorOf([&] { writer.Write("x", 1, nullptr); });
    EXPECT_EQ(caught.GetCode(), VhFileNotOpen);
    EXPECT_EQ(caught.GetText(), "FileNotOpen (for writing, errno=2): " + path.string());

    VhFile quiet(FileTestSpec(path), VhFileModeNone);
    // With the last argument false a failed open is silent and the caller has to ask IsOpen. With
    // true, as for the unnamed file below, it throws.
    quiet.Open(VhFileModeReadWrite, false, false);
    EXPECT_FALSE(quiet.IsOpen());

    VhFile unnamed;
    // An empty path has its own code when Open is asked to throw. The lazy opening behind Read and
    // Tell reports VhFileNotOpen for the same file.
    EXPECT_EQ(VhErrorCodeOf([&] { unnamed.Open(VhFileModeRead, false, true); }), VhFileInvalidDesc);
    unnamed.Open(VhFileModeRead, false, false);
    EXPECT_FALSE(unnamed.IsOpen());
    char byte = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { unnamed.Read(&byte, 1, nullptr); }), VhFileNotOpen);
    EXPECT_EQ(VhErrorCodeOf([&] { unnamed.Tell(); }), VhFileNotOpen);
}

TEST(VhFileTest, ReadWriteModeCreatesMissingFileAndKeepsExistingOnes)
{
    const fs::path created = VhTestFolder() / "created.bin";
    // Removed first, so that finding the file after Open proves that Open created it.
    fs::remove(created);
    VhFile file(FileTestSpec(created), VhFileModeNone);
    file.Open(VhFileModeReadWrite);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(fs::exists(created));
    EXPECT_EQ(file.GetLength(), 0);
    file.Write("abc", 3, nullptr);
    // Reading and writing share one position. The write left it at 3, so without this seek the
    // read would find nothing.
    file.Seek(0, VhSeekStart);
    char back[3] = {};
    uint32_t got = 0;
    file.Read(back, 3, &got);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(back, 3), "abc");
    file.Close();

    const fs::path existing = VhTestFolder() / "existing.bin";
    VhWriteTestFile(existing, "hello");
    VhFile again(FileTestSpec(existing), VhFileModeReadWrite);
    // GetLength triggers the lazy opening. Seeing 5 bytes shows that read-write mode does not
    // truncate a file that is already there.
    EXPECT_EQ(again.GetLength(), 5);
    again.Close();
    EXPECT_EQ(VhReadTestFile(existing), "hello");
}

TEST(VhFileTest, CloseEndsLazyOpening)
{
    const fs::path path = VhTestFolder() / "closed.txt";
    VhWriteTestFile(path, "data");
    VhFile file(FileTestSpec(path), VhFileModeRead);
    char buffer[8] = {};
    uint32_t got = 0;
    // Asking for more than the file holds is no error: the first read gives the 4 bytes present,
    // the second gives 0.
    file.Read(buffer, 8, &got);
    EXPECT_EQ(got, 4u);
    file.Read(buffer, 8, &got);
    EXPECT_EQ(got, 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // The first use opens a file lazily, but Close ends that for good: these calls must throw and
    // not quietly start again at the beginning.
    EXPECT_EQ(VhErrorCodeOf([&] { file.Read(buffer, 1, nullptr); }), VhFileNotOpen);
    EXPECT_EQ(VhErrorCodeOf([&] { file.Seek(0, VhSeekStart); }), VhFileNotOpen);
    EXPECT_EQ(VhErrorCodeOf([&] { file.GetLength(); }), VhFileNotOpen);
}

TEST(VhFileTest, SeekWhenceTable)
{
    const fs::path path = VhTestFolder() / "hundred.bin";
    VhWriteTestFile(path, std::string(100, 'x'));
    // position is what Tell must report after the seek, and code is the expected error, 0 for
    // none.
    struct Row
    {
        const char* name;
        int64_t offset;
        int32_t whence;
        int64_t position;
        int32_t code;
    };
    // The seeks start from position 20 in a file of 100 bytes. Whence 0 counts from the start, 1
    // counts back from the end (100 - 10 = 90) and 2 is relative (20 + 5 = 25). A target past the
    // end is allowed, one below zero is not: 100 - 101 = -1. INT64_MAX + 20 does not fit into 64
    // bits and has to be refused instead of wrapping around.
    const Row rows[] = {
        {"from the start", 30, 0, 30, 0},
        {"back from the end", 10, 1, 90, 0},
        {"the end", 0, 1, 100, 0},
        {"relative", 5, 2, 25, 0},
        {"relative back", -20, 2, 0, 0},
        {"past the end", 150, 0, 150, 0},
        {"unknown whence", 0, 3, 20, VhArgErr},
        {"before the start", -1, 0, 20, VhFileSeekFailed},
        {"before the start from the end", 101, 1, 20, VhFileSeekFailed},
        {"overflowing relative seek", INT64_MAX, 2, 20, VhFileSeekFailed},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFile file(FileTestSpec(path), VhFileModeRead);
        file.Seek(20, VhSeekStart);
        EXPECT_EQ(VhErrorCodeOf([&] { file.Seek(row.offset, row.whence); }), row.code);
        // For the failing rows this shows that a refused seek leaves the position at 20.
        EXPECT_EQ(file.Tell(), row.position);
    }
}

TEST(VhFileTest, ReadToStringChoosesByteModeForNulBytes)
{
    struct Row
    {
        const char* name;
        std::string content;
        int64_t start;
        int32_t maxCount;
        std::string expected;
        bool byteMode;
    };
    // A maxCount of 0 means no limit. Otherwise the smaller of the limit and the rest counts: from
    // position 1 of "hello" a limit of 100 gives the 4 bytes "ello". The binary row passes its
    // length of 5, as the literal would otherwise end at its zero byte.
    const Row rows[] = {
        {"binary whole file", std::string("ab\0cd", 5), 0, 0, std::string("ab\0cd", 5), true},
        {"text whole file", "hello", 0, 0, "hello", false},
        {"from the position", "hello", 2, 0, "llo", false},
        {"cut to the maximum", "hello", 0, 3, "hel", false},
        {"maximum beyond the rest", "hello", 1, 100, "ello", false},
        {"at the end", "hello", 5, 0, "", false},
        {"past the end", "hello", 9, 0, "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = VhTestFolder() / "string.bin";
        VhWriteTestFile(path, row.content);
        VhFile file(FileTestSpec(path), VhFileModeRead);
        file.Seek(row.start, VhSeekStart);
        const VhString text = file.ReadToString(row.maxCount);
        // Built from pointer and length, because a comparison through CStr alone would stop after
        // "ab" in the binary row.
        EXPECT_EQ(std::string(text.CStr(), size_t(text.Length())), row.expected);
        if (!row.expected.empty())
        {
            EXPECT_EQ(text.IsByteMode(), row.byteMode);
        }
    }
}

TEST(VhFileTest, WriteStringAndDescription)
{
    const fs::path path = VhTestFolder() / "string-out.txt";
    {
        // The inner scope destroys the stream, so its bytes have reached the file before it is
        // read back below.
        VhFile file(FileTestSpec(path), VhFileModeWrite);
        file.WriteString(VhString("line one\n"));
        // These two bytes are one UTF-8 character; they must arrive in the file unchanged.
        file.WriteString(VhString("\xC3\xA9"));
        EXPECT_STREQ(file.GetDescription().CStr(), ("VhFile\t" + path.string()).c_str());
        EXPECT_TRUE(file.CanSeek());
        EXPECT_NE(file.CastTo("VhFile"), nullptr);
        EXPECT_NE(file.CastTo("VhStream"), nullptr);
    }
    EXPECT_EQ(VhReadTestFile(path), "line one\n\xC3\xA9");
}

TEST(VhFileTest, ReadingAndWritingOneHandleInTurn)
{
    const fs::path path = VhTestFolder() / "turns.bin";
    VhWriteTestFile(path, "abcdef");
    VhFile file(FileTestSpec(path), VhFileModeReadWrite);
    char byte = 0;
    // Traced on "abcdef": the read takes 'a' and moves to 1, the write replaces "bc" and moves to
    // 3, the next read takes 'd' and moves to 4. No seek is needed between the two directions.
    file.Read(&byte, 1, nullptr);
    EXPECT_EQ(byte, 'a');
    file.Write("XY", 2, nullptr);
    file.Read(&byte, 1, nullptr);
    EXPECT_EQ(byte, 'd');
    EXPECT_EQ(file.Tell(), 4);
    file.Close();
    EXPECT_EQ(VhReadTestFile(path), "aXYdef");
}

TEST(VhFileTest, BadArgumentsAndFailingDevices)
{
    const fs::path path = VhTestFolder() / "args.bin";
    VhWriteTestFile(path, "abc");
    VhFile file(FileTestSpec(path), VhFileModeReadWrite);
    EXPECT_EQ(VhErrorCodeOf([&] { file.Read(nullptr, 1, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { file.Write(nullptr, 1, nullptr); }), VhArgErr);

    // A folder opens for reading on Linux but cannot be read: an error, not an empty file.
    VhFile folder(FileTestSpec(VhTestFolder()), VhFileModeRead);
    char buffer[4];
    EXPECT_EQ(VhErrorCodeOf([&] { folder.Read(buffer, 4, nullptr); }), VhFileReadFailed);

    // Writes to /dev/full fail with ENOSPC (28). The skip leaves the test here, so checks that do
    // not need the device belong above it.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::vector<char> big(1 << 20, 'z');
    VhFile full(FileTestSpec("/dev/full"), VhFileModeWrite);
    const VhError caught =
        VhErrorOf([&] { full.Write(big.data(), uint32_t(big.size()), nullptr); });
    EXPECT_EQ(caught.GetCode(), VhFileWriteFailed);
    const std::string text = caught.GetText();
    // The prefix and the end of the message are checked separately, because the number before the
    // slash is left open. The total after it is 1 << 20 = 1048576.
    EXPECT_EQ(text.rfind("FileWriteFailed (", 0), 0u) << text;
    EXPECT_NE(text.find("/1048576, errno=28): /dev/full"), std::string::npos) << text;

    // Buffered bytes that cannot be written surface when the file is closed.
    VhFile small(FileTestSpec("/dev/full"), VhFileModeWrite);
    small.Write("abc", 3, nullptr);
    // Close throws and still gives up the handle, so a caller that catches the error is not left
    // with an open file.
    EXPECT_EQ(VhErrorCodeOf([&] { small.Close(); }), VhFileWriteFailed);
    EXPECT_FALSE(small.IsOpen());
}

TEST(VhFileTest, SpecCanChangeWithoutTouchingTheHandle)
{
    const fs::path first = VhTestFolder() / "first.txt";
    const fs::path second = VhTestFolder() / "second.txt";
    VhWriteTestFile(first, "one");
    VhWriteTestFile(second, "two");
    VhFile file(FileTestSpec(first), VhFileModeRead);
    // Opens first.txt, so that there is a handle for SetFileSpec to leave alone. The later read
    // still returns "one" although the spec already names second.txt.
    EXPECT_EQ(file.GetLength(), 3);
    file.SetFileSpec(FileTestSpec(second));
    EXPECT_STREQ(file.GetFileSpec().GetPath().CStr(), second.c_str());
    char bytes[3] = {};
    file.Read(bytes, 3, nullptr);
    EXPECT_EQ(std::string(bytes, 3), "one");
}

TEST(VhFileTest, FlushFileStreamClosesAfterEachLine)
{
    const fs::path path = VhTestFolder() / "log.txt";
    VhWriteTestFile(path, "old\n");
    VhFlushFileStream log(FileTestSpec(path), 1);
    EXPECT_NE(log.CastTo("VhFlushFileStream"), nullptr);
    EXPECT_NE(log.CastTo("VhFile"), nullptr);
    log.Write("abc", 3, nullptr);
    EXPECT_TRUE(log.IsOpen());
    // An empty write has no last character to look at and must not count as the end of a line.
    log.Write("", 0, nullptr);
    EXPECT_TRUE(log.IsOpen());
    // The newline at the end closes the stream, which puts "abc" and "def" on disk together.
    log.Write("def\n", 4, nullptr);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(VhReadTestFile(path), "old\nabcdef\n");
    // Someone else appends between two lines; the next line still goes to the end.
    std::ofstream(path, std::ios::app) << "other\n";
    log.Write("ghi\n", 4, nullptr);
    EXPECT_EQ(VhReadTestFile(path), "old\nabcdef\nother\nghi\n");
}

TEST(VhFileTest, FlushFileStreamCloseModes)
{
    struct Row
    {
        const char* name;
        int32_t closeMode;
        bool openAfterText;
        bool openAfterLine;
    };
    // Mode 0 stays open, 1 closes after text that ends a line, and 2 closes after each write.
    const Row rows[] = {
        {"after every write", 2, false, false},
        {"never", 0, true, true},
        {"after lines", 1, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = VhTestFolder() / "modes.txt";
        // The stream appends, so a file left by the previous row would make this one read
        // "ab\nab\n".
        fs::remove(path);
        VhFlushFileStream log(FileTestSpec(path), row.closeMode);
        log.Write("a", 1, nullptr);
        EXPECT_EQ(log.IsOpen(), row.openAfterText);
        log.Write("b\n", 2, nullptr);
        EXPECT_EQ(log.IsOpen(), row.openAfterLine);
        log.Close();
        EXPECT_EQ(VhReadTestFile(path), "ab\n");
    }
}

TEST(VhFileTest, FlushFileStreamNeverThrows)
{
    VhFlushFileStream log(FileTestSpec(VhTestFolder() / "no-such-folder" / "log.txt"), 1);
    // Starts at 99 so that the 0 below must come from Write itself.
    uint32_t written = 99;
    EXPECT_NO_THROW(log.Write("line\n", 5, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(log.IsOpen());
    // VhFile answers a null buffer with VhArgErr; the log stream has to swallow that too.
    EXPECT_NO_THROW(log.Write(nullptr, 5, &written));
}

TEST(VhFileTest, CloseForwarderClosesFilesOnly)
{
    const fs::path path = VhTestFolder() / "forward.txt";
    VhWriteTestFile(path, "x");
    VhFile file(FileTestSpec(path), VhFileModeRead);
    // Called only for its side effect of opening the file, without which there would be nothing to
    // close.
    file.GetLength();
    ASSERT_TRUE(file.IsOpen());
    VhCloseFileStream(&file);
    EXPECT_FALSE(file.IsOpen());
    VhBuffer buffer;
    // A stream that is no file, and a null pointer, must be accepted and ignored.
    VhCloseFileStream(&buffer);
    VhCloseFileStream(nullptr);
}

TEST(VhFileTest, CanWriteFileLeavesFilesAsTheyWere)
{
    const fs::path existing = VhTestFolder() / "keep.txt";
    VhWriteTestFile(existing, "precious");
    EXPECT_TRUE(VhSystem::CanWriteFile(FileTestSpec(existing)));
    EXPECT_EQ(VhReadTestFile(existing), "precious");

    const fs::path fresh = VhTestFolder() / "fresh.txt";
    fs::remove(fresh);
    // The answer for a missing file must not leave one behind, not even an empty one.
    EXPECT_TRUE(VhSystem::CanWriteFile(FileTestSpec(fresh)));
    EXPECT_FALSE(fs::exists(fresh));

    EXPECT_FALSE(VhSystem::CanWriteFile(FileTestSpec(VhTestFolder() / "no-such-folder" / "x.txt")));
    EXPECT_FALSE(VhSystem::CanWriteFile(FileTestSpec(VhTestFolder())));
    EXPECT_FALSE(VhSystem::CanWriteFile(VhFileSpec()));
}

// The text reader over a file: the end of the file stays the end.
TEST(VhFileTest, TextReaderReadsCharsToTheEnd)
{
    const fs::path path = VhTestFolder() / "one.txt";
    std::ofstream(path) << "z";
    VhXStream stream(
        new VhFile(VhFileSpec(VhString(path.c_str()), VhFolderKindNone), VhFileModeRead), true);
    EXPECT_EQ(stream.ReadChar(), 'z');
    // Asked twice, because the end must be reported again and again and not just once.
    EXPECT_EQ(stream.ReadChar(), -1);
    EXPECT_EQ(stream.ReadChar(), -1);
}
