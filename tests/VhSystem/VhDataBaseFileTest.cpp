/*
 * Saves and loads VhDataBase objects through real files and checks the exact bytes, the log lines,
 * the error codes and what is left on disk after a failure. Each test works in VhTestFolder and
 * many end by listing it, because a save must neither damage the old file nor leave a temporary
 * one. The logging and file-size tests change process-wide state and restore it before they check
 * results.
 */
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhFileSpec DataBaseFileSpec(const fs::path& path)
{
    VhFileSpec spec;
    spec.SetPath(VhString(path.c_str()));
    return spec;
}

// DataBaseFileNames in the folder other than the expected ones: a failed save must leave no
// temporary file.
std::vector<std::string> DataBaseFileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes whole listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// The info block comes first, lines end in CR LF and nested entries are indented by a tab. A group
// line has a space after its "=", the _DBInfo line has none.
const char kDataBaseFileExample[] =
    "_DBInfo =\r\n{\r\n\te = 3\r\n}\r\na = 1\r\nc = \r\n{\r\n\td = 2\r\n}\r\n";
} // namespace

TEST(VhDataBaseFile, ExampleIsWrittenByteForByteAndReadBack)
{
    const fs::path folder = VhTestFolder();
    VhDataBase dataBase;
    dataBase.SetInfo(VhString("e"), VhString("3"));
    dataBase.SetLong(VhString("a"), 1);
    // The slash makes a group: "c/d" is written as d inside the block of c.
    dataBase.SetLong(VhString("c/d"), 2);
    dataBase.WriteFile(DataBaseFileSpec(folder / "x.txt"));
    EXPECT_EQ(VhReadTestFile(folder / "x.txt"), kDataBaseFileExample);
    EXPECT_EQ(DataBaseFileNames(folder), (std::vector<std::string>{"x.txt"}));

    VhDataBase read;
    read.ReadFile(DataBaseFileSpec(folder / "x.txt"));
    EXPECT_EQ(VhTestStr(read.GetInfo(VhString("e"), VhString())), "3");
    EXPECT_EQ(read.GetLong(VhString("c/d"), 0), 2);
    EXPECT_EQ(VhTestStr(read.ToText()), kDataBaseFileExample);
}

TEST(VhDataBaseFile, ReadingIsBinaryAndKeepsTheFilesLineEnd)
{
    const fs::path folder = VhTestFolder();
    // The byte order mark is a literal of its own because "\xBF" would otherwise take the
    // following "a" as another hex digit. The length is explicit because of the nul inside: 3 + 6
    // + 1 + 6 = 16 bytes, and the 17th is the literal's closing nul.
    VhWriteTestFile(folder / "lf.txt", std::string("\xEF\xBB\xBF"
                                                   "a = 1\n\0b = 2\n",
                                                   17));
    VhDataBase dataBase;
    dataBase.ReadFile(DataBaseFileSpec(folder / "lf.txt"));
    // The nul between the lines neither ends the reading nor gets in the way of the second entry.
    EXPECT_EQ(dataBase.GetCount(), 2);
    EXPECT_EQ(VhTestStr(dataBase.GetLineEnd()), "\n");
    dataBase.WriteFile(DataBaseFileSpec(folder / "lf.txt"));
    // The mark and the nuls are dropped on saving, but the file's own LF is kept instead of the CR
    // LF that a new data base writes.
    EXPECT_EQ(VhReadTestFile(folder / "lf.txt"), "a = 1\nb = 2\n");
}

TEST(VhDataBaseFile, LoggingOnTheDataBaseChannelNamesHashAndFile)
{
    const fs::path folder = VhTestFolder();
    std::vector<std::string> lines;
    std::mutex mutex;
    // The sink refers to the local vector and mutex, so it must be taken out again before they go
    // out of scope.
    const VhDebugLineSink previous = VhDebugSetLineSink(
        [&](int32_t channel, const char* line, int32_t length)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (channel == 6) lines.emplace_back(line, size_t(length));
            return true;
        });
    const bool wasOn = VhDebugIsOn(6);
    VhDebugSetChannel(6, true);
    VhDataBase dataBase;
    dataBase.SetString(VhString("a"), VhString("1"));
    dataBase.WriteFile(DataBaseFileSpec(folder / "logged.txt"));
    dataBase.ReadFile(DataBaseFileSpec(folder / "logged.txt"));
    // Channel and sink are restored before the first assertion, since a failing ASSERT leaves the
    // test at once.
    VhDebugSetChannel(6, wasOn);
    VhDebugSetLineSink(previous);

    // h = h * 37 + byte over "a = 1\r\n", low 31 bits.
    uint32_t hash = 0;
    // The sum wraps at 32 bits, and masking once at the end gives the same low 31 bits as masking
    // at each step. It starts with 97 for "a", then 97 * 37 + 32 = 3621 for the space.
    for (char c : std::string("a = 1\r\n"))
        hash = hash * 37 + uint8_t(c);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%08x", hash & 0x7FFFFFFFu);
    // Must be an ASSERT, because the lines below index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(std::string("WRITE:  ") + expected + " logged.txt"), std::string::npos)
        << lines[0];
    // Reading back the same text must give the same hash as writing it.
    EXPECT_NE(lines[1].find(std::string("READ: ") + expected + " logged.txt"), std::string::npos)
        << lines[1];
}

TEST(VhDataBaseFile, OpenFailuresCarryTheFileCode)
{
    const fs::path folder = VhTestFolder();
    VhDataBase dataBase;
    dataBase.SetString(VhString("a"), VhString("1"));

    const VhError missing =
        VhErrorOf([&] { dataBase.ReadFile(DataBaseFileSpec(folder / "missing.txt")); });
    EXPECT_EQ(missing.GetCode(), VhFileNotOpen);
    EXPECT_NE(std::string(missing.GetText()).find("missing.txt"), std::string::npos);

    const VhError noFolder =
        VhErrorOf([&] { dataBase.WriteFile(DataBaseFileSpec(folder / "nofolder" / "x.txt")); });
    EXPECT_EQ(noFolder.GetCode(), VhFileNotOpen);
    // errno 2 is "no such file or directory": the missing parent folder is reported, not created.
    EXPECT_EQ(std::string(noFolder.GetText()),
              "FileNotOpen (in folder, errno=2): " + (folder / "nofolder" / "x.txt").string());

    EXPECT_EQ(VhErrorCodeOf([&] { dataBase.WriteFile(VhFileSpec()); }), VhFileInvalidDesc);
    // A folder is no data-base file.
    EXPECT_NE(VhErrorCodeOf([&] { dataBase.ReadFile(DataBaseFileSpec(folder)); }), 0);
    // None of the failed calls may have created anything in the folder.
    EXPECT_EQ(DataBaseFileNames(folder), std::vector<std::string>{});
}

TEST(VhDataBaseFile, ALongFileNameStillSaves)
{
    const fs::path folder = VhTestFolder();
    // 254 characters, one below the usual limit of 255 bytes for a name. A temporary name made by
    // adding a longer suffix to it would no longer fit.
    const std::string name = std::string(250, 'n') + ".txt";
    VhDataBase dataBase;
    dataBase.SetString(VhString("a"), VhString("1"));
    dataBase.WriteFile(DataBaseFileSpec(folder / name));
    EXPECT_EQ(VhReadTestFile(folder / name), "a = 1\r\n");
    EXPECT_EQ(DataBaseFileNames(folder), (std::vector<std::string>{name}));
}

TEST(VhDataBaseFile, ALockedFileIsNotReplaced)
{
    const fs::path folder = VhTestFolder();
    VhWriteTestFile(folder / "locked.txt", "old = 1\r\n");
    // Renaming over a file needs write permission for the folder only, so a save that replaces
    // files this way has to respect the file's own permissions separately.
    fs::permissions(folder / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
    VhDataBase dataBase;
    dataBase.SetString(VhString("new"), VhString("2"));
    EXPECT_EQ(VhErrorCodeOf([&] { dataBase.WriteFile(DataBaseFileSpec(folder / "locked.txt")); }),
              VhFileNotOpen);
    EXPECT_EQ(VhReadTestFile(folder / "locked.txt"), "old = 1\r\n");
    EXPECT_EQ(DataBaseFileNames(folder), (std::vector<std::string>{"locked.txt"}));
}

TEST(VhDataBaseFile, ReplacingKeepsPermissionsAndFollowsLinks)
{
    const fs::path folder = VhTestFolder();
    VhWriteTestFile(folder / "real.txt", "old = 1\r\n");
    fs::permissions(folder / "real.txt", fs::perms::owner_read | fs::perms::owner_write);
    // The target is relative, so it is resolved from the folder of the link.
    fs::create_symlink("real.txt", folder / "link.txt");
    VhDataBase dataBase;
    dataBase.SetString(VhString("new"), VhString("2"));
    dataBase.WriteFile(DataBaseFileSpec(folder / "link.txt"));
    // A rename onto the link's own path would put a plain file in its place and leave real.txt
    // with the old text.
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(VhReadTestFile(folder / "real.txt"), "new = 2\r\n");
    // A newly created file would get its permissions from the umask; the old file's owner-only
    // ones must survive.
    EXPECT_EQ(fs::status(folder / "real.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(DataBaseFileNames(folder), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST(VhDataBaseFile, AFailedRenameLeavesNoTemporaryFile)
{
    const fs::path folder = VhTestFolder();
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(folder / "taken.txt" / "inside");
    VhDataBase dataBase;
    dataBase.SetString(VhString("a"), VhString("1"));
    const VhError error =
        VhErrorOf([&] { dataBase.WriteFile(DataBaseFileSpec(folder / "taken.txt")); });
    // Which code is reported is left open; what matters is that the save fails and the folder's
    // content survives.
    EXPECT_NE(error.GetCode(), 0);
    EXPECT_TRUE(fs::is_directory(folder / "taken.txt" / "inside"));
    EXPECT_EQ(DataBaseFileNames(folder), (std::vector<std::string>{"taken.txt"}));
}

// A write that runs out of room (here: the file-size limit) reports the failure and leaves the old
// file whole.
TEST(VhDataBaseFile, AFailedWriteLeavesTheOldFileWhole)
{
    const fs::path folder = VhTestFolder();
    const std::string old = "old = 1\r\nkeep = this\r\n";
    VhWriteTestFile(folder / "settings.txt", old);
    VhDataBase dataBase;
    // Each line takes at least 10 bytes, as in "key0 = 0" with its line end, so the text exceeds
    // 20000 bytes and cannot fit under the limit of 1024.
    for (int32_t i = 0; i < 2000; ++i)
        dataBase.SetLong(VhString::Format("key%d", i), i);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error that
    // the code can report.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const VhError error =
        VhErrorOf([&] { dataBase.WriteFile(DataBaseFileSpec(folder / "settings.txt")); });
    // Restored before any expectation runs, because the limit would hit every other file the
    // process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error.GetCode(), VhFileWriteFailed) << error.GetText();
    EXPECT_EQ(VhReadTestFile(folder / "settings.txt"), old);
    EXPECT_EQ(DataBaseFileNames(folder), (std::vector<std::string>{"settings.txt"}));
}

TEST(VhDataBaseFile, ABrokenFileGivesTheReaderErrorAndKeepsWhatWasRead)
{
    const fs::path folder = VhTestFolder();
    // "d=3" has no spaces around its "=", so the reader takes it whole as a key and then misses
    // the sign.
    VhWriteTestFile(folder / "broken.txt", "a = 1\r\nb = \r\n{\r\n\tc = 2\r\n\td=3\r\n}\r\n");
    VhDataBase dataBase;
    const VhError error =
        VhErrorOf([&] { dataBase.ReadFile(DataBaseFileSpec(folder / "broken.txt")); });
    EXPECT_EQ(error.GetCode(), VhFormatErr);
    EXPECT_STREQ(error.GetText(), "Missing \"=\" after \"d=3\"");
    // Entries read before the faulty line stay, even those of the block that was still open.
    EXPECT_EQ(dataBase.GetLong(VhString("b/c"), 0), 2);
}
