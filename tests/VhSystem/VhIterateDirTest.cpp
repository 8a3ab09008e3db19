/*
 * Checks the folder walk, the collector built on it and the text comparison behind its sorting.
 * Iterate visits a folder down to a given depth and hands the entries to HandleEntry, which may
 * call Stop to end the walk. The recorder keeps paths in the order of arrival, while
 * VhIterateDirGetFiles keeps separate lists of files and folders. A folder's entries arrive in no
 * fixed order, so the tests sort them before they compare lists or use an index.
 */
#include "VhError.h"
#include "VhIterateDir.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Records every entry with a marker for folders.
class IterateDirRecorder : public VhIterateDir
{
public:
    void HandleEntry(VhFileInfo& info) override
    {
        entries.push_back(std::string(info.isFile ? "f " : "d ") + info.GetPath().CStr());
        // Stop is called from inside the walk, right after the entry that reaches the limit has
        // been recorded. A stopAfter of 0 means no limit.
        if (stopAfter > 0 && int(entries.size()) == stopAfter) Stop();
    }
    std::vector<std::string> entries;
    int stopAfter = 0;
};

VhFileSpec IterateDirSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.string().c_str()));
}

size_t IndexOf(const std::vector<std::string>& list, const std::string& entry)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == entry) return i;
    // A missing entry gives the size of the list, an index that fails a check against the size.
    return list.size();
}

// two files and a sub-folder with one file and a folder of its own, in the test's folder
fs::path MakeTree()
{
    const fs::path root = VhTestFolder();
    VhWriteTestFile(root / "one.txt", "12345");
    VhWriteTestFile(root / "two.icc", "x");
    // No folder is made explicitly; sub and sub/deeper come into being with the files written into
    // them.
    VhWriteTestFile(root / "sub/inner.txt", "x");
    VhWriteTestFile(root / "sub/deeper/deepest.txt", "x");
    return root;
}
} // namespace

TEST(VhIterateDirTest, DepthLimitsTheWalk)
{
    const fs::path root = MakeTree();
    const std::string r = root.string();

    IterateDirRecorder none;
    // Depth 0 visits nothing at all, not even the root's own entries.
    none.Iterate(IterateDirSpec(root), 0, true);
    EXPECT_TRUE(none.entries.empty());

    IterateDirRecorder flat;
    flat.Iterate(IterateDirSpec(root), 1, true);
    std::vector<std::string> sorted = flat.entries;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"d " + r + "/sub", "f " + r + "/one.txt",
                                                "f " + r + "/two.icc"}));

    // A sub-folder's entries follow right after the sub-folder itself.
    IterateDirRecorder two;
    two.Iterate(IterateDirSpec(root), 2, true);
    // Depth 2 adds the contents of sub to the 3 entries of the root. It reports sub/deeper itself
    // but not the file in it.
    ASSERT_EQ(two.entries.size(), 5u);
    const size_t sub = IndexOf(two.entries, "d " + r + "/sub");
    // Guards the two accesses below, and also fails when sub was not found, as the index is then
    // 5.
    ASSERT_LT(sub + 2, two.entries.size());
    std::vector<std::string> inside = {two.entries[sub + 1], two.entries[sub + 2]};
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside,
              (std::vector<std::string>{"d " + r + "/sub/deeper", "f " + r + "/sub/inner.txt"}));

    IterateDirRecorder all;
    // A depth beyond the real one is harmless: the walk ends after the 6 entries that exist.
    all.Iterate(IterateDirSpec(root), 100, true);
    EXPECT_EQ(all.entries.size(), 6u);
    EXPECT_LT(IndexOf(all.entries, "d " + r + "/sub/deeper"),
              IndexOf(all.entries, "f " + r + "/sub/deeper/deepest.txt"));
}

TEST(VhIterateDirTest, PathsAndEntryDetails)
{
    const fs::path root = MakeTree();
    // A folder given with its '/' gets no second one.
    VhIterateDirGetFiles files;
    // Without this care the paths would hold "//" and the comparisons with root / "sub" would
    // fail.
    files.Iterate(VhFileSpec(VhString((root.string() + "/").c_str())), 1, true);
    ASSERT_EQ(files.GetFileCount(), 2);
    ASSERT_EQ(files.GetFolderCount(), 1);
    EXPECT_EQ(std::string(files.GetFolder(0).GetPath().CStr()), (root / "sub").string());
    // Needed before using an index: afterwards one.txt is at 0 and two.icc at 1.
    files.SortFiles(true, true, true);
    const VhFileInfo one = files.GetFileInfo(0);
    EXPECT_EQ(std::string(one.GetPath().CStr()), (root / "one.txt").string());
    EXPECT_EQ(one.GetSize(), 5);
    EXPECT_EQ(one.GetFileKind(), 1);
    EXPECT_TRUE(one.GetModified().IsValid());
    EXPECT_EQ(files.GetFile(1).GetFileKind(), 2);
    EXPECT_EQ(files.GetFiles().GetCount(), 2);

    // Valid indexes run from 0 to count - 1, so with 2 files and 1 folder these are the first ones
    // outside.
    EXPECT_EQ(VhErrorCodeOf([&] { files.GetFile(2); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { files.GetFileInfo(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { files.GetFolder(1); }), VhIndexError);
    files.Clear();
    EXPECT_EQ(files.GetFileCount(), 0);
    EXPECT_EQ(files.GetFolderCount(), 0);

    // Modification times are universal time.
    const struct timespec times[2] = {{1394022600, 0}, {1394022600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "two.icc").c_str(), times, 0), 0);
    files.Iterate(IterateDirSpec(root), 1, true);
    files.SortFiles(true, true, true);
    // 1394022600 seconds are 16134 days and 45000 seconds after the start of 1970, which is 12:30
    // on 5 March 2014. A conversion to local time would miss this wherever the zone differs from
    // UTC.
    EXPECT_TRUE(files.GetFileInfo(1).GetModified() == VhDateTime(2014, 3, 5, 12, 30, 0));
}

TEST(VhIterateDirTest, SizesAbove4GiBAreKept)
{
    const fs::path root = VhTestFolder();
    const int fd = open((root / "big.tif").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 5 GiB + 7 is 5368709127. Cut to 32 bits it would become 1073741831, so a narrow size field
    // anywhere on the way is noticed.
    const int64_t size = (int64_t(5) << 30) + 7;
    // Sparse, so the test costs no disk space.
    ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
    close(fd);
    VhIterateDirGetFiles files;
    files.Iterate(IterateDirSpec(root), 1, true);
    ASSERT_EQ(files.GetFileCount(), 1);
    EXPECT_EQ(files.GetFileInfo(0).GetSize(), size);
    fs::remove_all(root);
}

TEST(VhIterateDirTest, StopAndErrors)
{
    const fs::path root = MakeTree();
    IterateDirRecorder stopped;
    stopped.stopAfter = 1;
    // The depth would allow the whole tree, so a single entry shows that Stop ends the walk and
    // not just the current folder.
    stopped.Iterate(IterateDirSpec(root), 5, true);
    EXPECT_EQ(stopped.entries.size(), 1u);
    EXPECT_TRUE(stopped.IsStopped());
    // A new walk clears the stop.
    stopped.stopAfter = 0;
    // Both resets are needed: the limit would stop the second walk too, and old entries would add
    // to its count.
    stopped.entries.clear();
    stopped.Iterate(IterateDirSpec(root), 1, true);
    EXPECT_EQ(stopped.entries.size(), 3u);

    IterateDirRecorder missing;
    try
    {
        missing.Iterate(IterateDirSpec(root / "none"), 1, true);
        // Reached only when Iterate did not throw, so a missing error cannot pass unnoticed.
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), ENOENT);
        EXPECT_STREQ(error.GetText(), "error");
    }
    // The last argument decides between throwing and returning quietly with no entries.
    missing.Iterate(IterateDirSpec(root / "none"), 1, false);
    EXPECT_TRUE(missing.entries.empty());
    try
    {
        missing.Iterate(IterateDirSpec(root / "one.txt"), 1, true);
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        // A path that names a file is an error as well, with its own errno value as the code.
        EXPECT_EQ(error.GetCode(), ENOTDIR);
    }

    // An unreadable sub-folder is skipped quietly.
    if (geteuid() != 0)
    {
        chmod((root / "sub").c_str(), 0);
        IterateDirRecorder closed;
        closed.Iterate(IterateDirSpec(root), 3, true);
        // The two files and sub itself: the closed folder is still reported, only its contents are
        // missing.
        EXPECT_EQ(closed.entries.size(), 3u);
        // Restored so that the folder can be entered again, for instance to clean it up or to
        // build the tree anew.
        chmod((root / "sub").c_str(), 0755);
    }
}

TEST(VhIterateDirTest, NaturalOrder)
{
    struct Row
    {
        const char* name;
        const char* a;
        const char* b;
        bool ignoreCase;
        bool natural;
        int expected; // sign
    };
    // In natural order a run of digits counts as a number, and a longer run is the larger one:
    // "10" beats "9", but "007" also beats "7". Runs of equal length are decided by their digits,
    // and the 20-digit row would not even fit into 64 bits. Plain order goes by character, so
    // "file10" comes before "file9" because '1' is below '9'.
    const Row rows[] = {
        {"numbers by value", "Sheet2", "sheet10", true, true, -1},
        {"numbers by value 9 and 10", "Sheet9", "sheet10", true, true, -1},
        {"shorter name first", "file1", "file1a", true, true, -1},
        {"letters after equal numbers", "a1b", "a1c", true, true, -1},
        {"case folded", "ABC", "abc", true, true, 0},
        {"case counts without folding", "ABC", "abc", false, true, -1},
        {"longer run is larger", "x007", "x7", true, true, 1},
        {"runs beyond 32 bits", "x99999999999999999999", "x99999999999999999998", true, true, 1},
        {"equal", "same10", "same10", false, true, 0},
        {"plain order compares digits as text", "file10", "file9", false, false, -1},
        {"plain order without case", "B", "a", true, false, 1},
        {"plain order with case", "B", "a", false, false, -1},
        {"empty first", "", "a", true, true, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t order =
            VhSortFileInfoClass::CompareTexts(row.a, row.b, row.ignoreCase, row.natural);
        // Reduces the result to -1, 0 or 1, so the comparison may return a difference of any size.
        EXPECT_EQ((order > 0) - (order < 0), row.expected);
        const int32_t reverse =
            VhSortFileInfoClass::CompareTexts(row.b, row.a, row.ignoreCase, row.natural);
        // Swapping the texts must reverse the sign; sorting relies on such a consistent order.
        EXPECT_EQ((reverse > 0) - (reverse < 0), -row.expected);
    }
}

TEST(VhIterateDirTest, SortFilesOrdersTheList)
{
    const fs::path root = VhTestFolder();
    for (const char* name : {"sheet10.txt", "Sheet2.txt", "Sheet9.txt", "file1a.txt", "file1.txt"})
        VhWriteTestFile(root / name, "x");
    VhIterateDirGetFiles files;
    files.Iterate(IterateDirSpec(root), 1, true);
    // Case is ignored and numbers count by value, so "file" comes before "Sheet" and 2, 9, 10
    // follow in that order.
    files.SortFiles(true, true, true);
    std::vector<std::string> names;
    for (int32_t i = 0; i < files.GetFileCount(); ++i)
        names.push_back(files.GetFile(i).GetFileName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"file1.txt", "file1a.txt", "Sheet2.txt",
                                               "Sheet9.txt", "sheet10.txt"}));
    // Now characters decide: 'S' is below 'f' and 'f' below 's', so "sheet10.txt" moves away from
    // the other two sheets and ends up last.
    files.SortFiles(false, false, false);
    names.clear();
    for (int32_t i = 0; i < files.GetFileCount(); ++i)
        names.push_back(files.GetFile(i).GetFileName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"Sheet2.txt", "Sheet9.txt", "file1.txt",
                                               "file1a.txt", "sheet10.txt"}));
}
