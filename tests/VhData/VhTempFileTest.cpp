/*
 * Checks a file object that deletes its file when it goes and that can end reading at a byte
 * limit, as if the file stopped there. Most of the work runs on a file of 20 known bytes: a test
 * opens it with a limit, reads and seeks, and compares the text it gets. Whether the file outlives
 * the object depends on the global setting KeepTempFiles, so each test first declares a guard that
 * resets the global settings on entry and exit. The last test uses a path made by the library and
 * also checks the rights of the folder it lies in.
 */
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhStream.h"
#include "VhString.h"
#include "VhTempFile.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// No byte occurs twice, so the text of a read also tells where the read began.
const std::string kBytes = "0123456789ABCDEFGHIJ";

VhFileSpec Spec(const fs::path& path)
{
    VhFileSpec spec;
    spec.SetPath(VhString(path.c_str()));
    return spec;
}

// Writes the file anew on each call, since the object of an earlier call may have deleted it.
fs::path TwentyBytes(const char* name)
{
    const fs::path path = VhTestFolder() / name;
    VhWriteTestFile(path, kBytes);
    return path;
}

std::string ReadUpTo(VhTempFile& file, uint32_t count)
{
    std::string buffer(count, '\0');
    // The start value shows up a Read that leaves the count unset: the string would then have 99
    // characters and fail the comparison.
    uint32_t got = 99;
    file.Read(buffer.data(), count, &got);
    buffer.resize(got);
    return buffer;
}

// Restores the global settings after a test changed them.
struct GlobalReset
{
    // Declared first in a test, the guard is destroyed last, so the test's settings stay in force
    // until the file object is gone.
    GlobalReset() { VhGlobalDataReset(); }
    ~GlobalReset() { VhGlobalDataReset(); }
};
} // namespace

TEST(VhTempFile, ReadingStopsAtTheLimitUntilASeekMovesBack)
{
    const GlobalReset reset;
    const fs::path path = TwentyBytes("limit.bin");
    VhTempFile file(Spec(path), VhFileModeRead, 8);
    EXPECT_EQ(ReadUpTo(file, 100), "01234567");
    EXPECT_TRUE(file.IsLimitReached());
    // Reaching the limit closes the file but keeps the position, so Tell still answers 8 and a
    // later Seek makes the bytes readable again.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_EQ(ReadUpTo(file, 100), "");
    file.Seek(0, VhSeekStart);
    EXPECT_FALSE(file.IsLimitReached());
    EXPECT_EQ(ReadUpTo(file, 100), "01234567");
    file.Seek(3, VhSeekStart);
    EXPECT_EQ(ReadUpTo(file, 100), "34567");
    // Opening again goes back to byte 0 and clears the limit state left by the read before.
    file.Open(VhFileModeRead);
    EXPECT_FALSE(file.IsLimitReached());
    EXPECT_EQ(ReadUpTo(file, 4), "0123");
}

TEST(VhTempFile, SeeksCountFromTheLimit)
{
    const GlobalReset reset;
    struct Row
    {
        const char* name;
        int64_t limit;
        uint32_t firstRead; // bytes read before the seek
        int64_t offset;
        int32_t whence;
        const char* expected; // a read of 100 after the seek
    };
    // With a limit, VhSeekFromEnd counts back from the limit: 8 - 2 = 6 gives 67. Without one (-1)
    // it counts from the file's end: 20 - 2 = 18 gives IJ. A read of 100 leaves the position at
    // the limit, so the relative -3 lands on 5 and gives 567.
    const Row rows[] = {
        {"no limit", -1, 0, 0, VhSeekStart, "0123456789ABCDEFGHIJ"},
        {"limit past the end", 30, 0, 0, VhSeekStart, "0123456789ABCDEFGHIJ"},
        {"limit 0", 0, 0, 0, VhSeekStart, ""},
        {"from the limit", 8, 0, 2, VhSeekFromEnd, "67"},
        {"from the end without limit", -1, 0, 2, VhSeekFromEnd, "IJ"},
        {"relative", 8, 4, 2, VhSeekRelative, "67"},
        {"relative back from the limit", 8, 100, -3, VhSeekRelative, "567"},
        {"from the end after the limit", 8, 100, 1, VhSeekFromEnd, "7"},
        {"onto the limit", 8, 100, 8, VhSeekStart, ""},
        {"past the limit", 8, 0, 12, VhSeekStart, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each object removes its file.
        VhTempFile file(Spec(TwentyBytes("seek.bin")), VhFileModeRead, row.limit);
        if (row.firstRead) ReadUpTo(file, row.firstRead);
        file.Seek(row.offset, row.whence);
        EXPECT_EQ(ReadUpTo(file, 100), row.expected);
        EXPECT_EQ(ReadUpTo(file, 100), "");
    }
}

TEST(VhTempFile, BadSeeksFailAsForAFile)
{
    const GlobalReset reset;
    const fs::path path = TwentyBytes("badseek.bin");
    VhTempFile file(Spec(path), VhFileModeRead, 8);
    // Nine back from the limit of 8 would be position -1. INT64_MIN cannot be negated or
    // subtracted from 8 without overflow, so it needs a check of its own. An unknown whence is an
    // argument error, not a failed seek.
    EXPECT_EQ(VhErrorCodeOf([&] { file.Seek(9, VhSeekFromEnd); }), VhFileSeekFailed);
    EXPECT_EQ(VhErrorCodeOf([&] { file.Seek(-1, VhSeekStart); }), VhFileSeekFailed);
    EXPECT_EQ(VhErrorCodeOf([&] { file.Seek(INT64_MIN, VhSeekFromEnd); }), VhFileSeekFailed);
    EXPECT_EQ(VhErrorCodeOf([&] { file.Seek(0, 3); }), VhArgErr);
    // The failed seeks left the position at 0, so reading starts with the first byte.
    EXPECT_EQ(ReadUpTo(file, 100), "01234567");
}

TEST(VhTempFile, TheFileGoesWithTheObjectUnlessKeepTempFilesIsSet)
{
    const GlobalReset reset;
    const fs::path path = TwentyBytes("gone.bin");
    {
        VhTempFile file(Spec(path), VhFileModeRead, -1);
        EXPECT_EQ(ReadUpTo(file, 3), "012");
    }
    EXPECT_FALSE(fs::exists(path));
    // The default is stored, so a saved settings file lists the switch.
    EXPECT_EQ(VhTestStr(VhGlobalDataGet()->GetString(VhString("KeepTempFiles"), VhString())),
              "false");

    VhGlobalDataSetBool(VhString("KeepTempFiles"), true);
    {
        VhTempFile file(Spec(path), VhFileModeWrite, -1);
        file.WriteString(VhString("kept"));
    }
    EXPECT_TRUE(fs::exists(path));
    // A kept file is the test's own to remove, and the last block needs a path with no file behind
    // it.
    fs::remove(path);

    // A file that never came to be is no error.
    VhGlobalDataSetBool(VhString("KeepTempFiles"), false);
    {
        // Neither the construction for reading nor the destruction may throw for a missing file.
        VhTempFile file(Spec(path), VhFileModeRead, -1);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(VhTempFile, LivesInThePrivateTemporaryFolder)
{
    const GlobalReset reset;
    const VhFileSpec spec = VhFileSpec::MakeTempFileSpec(VhString("PSDWRITE0"), 0, true, true);
    const fs::path path(spec.GetPath().CStr());
    // Claimed exclusively, in a folder only this user can enter.
    ASSERT_TRUE(fs::is_regular_file(path));
    struct stat folder = {};
    // lstat does not follow a symbolic link, so a link in the folder's place would fail the
    // directory check.
    ASSERT_EQ(lstat(path.parent_path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, geteuid());
    {
        VhTempFile file(spec, VhFileModeReadWrite, 4);
        file.WriteString(VhString(kBytes.c_str()));
        file.Seek(0, VhSeekStart);
        EXPECT_EQ(ReadUpTo(file, 100), "0123");
        EXPECT_EQ(std::string(file.ClassName()), "VhTempFile");
        // The VhFile pointer is converted to the base before it becomes void*, because a base
        // class may lie at another address than the whole object.
        EXPECT_EQ(file.CastTo("VhTempFile"), static_cast<void*>(&file));
        EXPECT_EQ(file.CastTo("VhFile"), static_cast<void*>(static_cast<VhFile*>(&file)));
        EXPECT_EQ(file.CastTo("VhGZIPStream"), nullptr);
    }
    EXPECT_FALSE(fs::exists(path));
}
