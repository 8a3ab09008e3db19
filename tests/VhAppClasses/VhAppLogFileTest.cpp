/*
 * Runs VhSetupLogFile on real files and reads them back to see what it keeps, cuts off and
 * appends. The fixture supplies a folder and, after a test, clears the process-wide log file and
 * prefix, so that later output does not land in a test's file. ExpectedTail states the shortening
 * rule a second time, so the table compares two separate implementations instead of fixed strings.
 * The other tests cover the header, the default folder and switching the log off.
 */
#include "VhAppLogFile.h"

#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhGlobalData.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Each test gets its own folder; the log goes back to the debugger output afterwards.
class VhAppLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = VhTestFolder(); }
    void TearDown() override
    {
        VhDebugSetLogFile(VhString());
        VhDebugSetPrefix(VhString());
    }
    VhString Folder() const { return VhString(folder.string().c_str()); }

    fs::path folder;
};

// Must equal the line the log code writes, since the tests search old text for it and also expect
// it at the start of a new header.
const std::string Separator(43, '-');

// Independent statement of the rule: the tail from the first line that starts with the separator
// at or after length - max / 2, else from that position.
std::string ExpectedTail(const std::string& text, size_t max)
{
    // Half the maximum is kept, not all of it: 560 characters with a maximum of 200 are cut at
    // 460. The text must be at least max / 2 long, or the unsigned subtraction wraps.
    const size_t cut = text.size() - max / 2;
    size_t keep = cut;
    // A separator counts when it fits completely and starts a line, that is at position 0 or right
    // after a line break.
    for (size_t at = cut; at + Separator.size() <= text.size(); ++at)
        if ((at == 0 || text[at - 1] == '\n') && text.compare(at, Separator.size(), Separator) == 0)
        {
            keep = at;
            break;
        }
    // The marker follows without a line break of its own, and the new header follows the marker
    // just as directly.
    return text.substr(keep) + "LOG CONTINUED";
}
} // namespace

TEST_F(VhAppLogFileTest, ShortensLongLogsAtASeparatorLine)
{
    struct Row
    {
        const char* name;
        std::string text;
        int32_t max;
        bool shortened;
    };
    // The blocks have 67 or 68 characters, 2710 in all. A maximum of 400 cuts at 2510, and the
    // next separator, that of run 38, begins at 2574, so the last two runs stay.
    std::string blocks;
    for (int i = 0; i < 40; ++i)
        blocks += Separator + "\nrun " + std::to_string(i) + "\nsome output line\n";
    const std::string noSeparator(500, 'x');
    const Row rows[] = {
        {"separator after the cut point", blocks, 400, true},
        {"no separator after the cut point", blocks.substr(0, 60) + noSeparator, 200, true},
        {"cut point inside a separator line",
         Separator + "\n" + std::string(10, 'a') + "\n" + Separator + "\nend\n", 80, true},
        {"a hyphen run inside a line is no separator", "x" + Separator + "\n" + Separator + "tail",
         60, true},
        {"text of exactly the maximum stays", blocks.substr(0, 300), 300, false},
        {"shorter text stays", "short\n", 300, false},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new name per row gives a new file, App0Log.txt, App1Log.txt and so on, so no row reads
        // what an earlier one appended.
        const VhString name = VhString::Format("App%d", n++);
        const fs::path log = folder / (std::string(name.CStr()) + "Log.txt");
        VhWriteTestFile(log, row.text);
        VhSetupLogFile(name, Folder(), row.max);
        const std::string expected =
            row.shortened ? ExpectedTail(row.text, size_t(row.max)) : row.text;
        const std::string content = VhReadTestFile(log);
        // Has to stop the test here: substr below throws when its start lies behind the end of the
        // content.
        ASSERT_GE(content.size(), expected.size());
        EXPECT_EQ(content.substr(0, expected.size()), expected);
        // This run's header follows right behind.
        EXPECT_EQ(content.substr(expected.size(), Separator.size() + 1), Separator + "\n");
    }
}

TEST_F(VhAppLogFileTest, MaximumZeroNeverShortens)
{
    const std::string text(5000, 'y');
    VhWriteTestFile(folder / "AppLog.txt", text);
    VhSetupLogFile("App", Folder(), 0);
    // The header of this run is appended behind the old text, so the comparison ends after 5000
    // characters.
    EXPECT_EQ(VhReadTestFile(folder / "AppLog.txt").substr(0, text.size()), text);
}

TEST_F(VhAppLogFileTest, NewLogGetsTheHeaderAndBecomesTheDebugFile)
{
    VhSetupLogFile("Pelto3", Folder(), 10000000);
    const fs::path log = folder / "Pelto3Log.txt";
    ASSERT_TRUE(fs::exists(log));
    EXPECT_STREQ(VhDebugGetLogFile().CStr(), log.string().c_str());
    EXPECT_STREQ(VhGlobalDataGetString("DebugFile", "", false).CStr(), log.string().c_str());
    VhDebugPrintf(0, "after the header");
    const std::string content = VhReadTestFile(log);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // "starts with" test.
    EXPECT_EQ(content.rfind(Separator + "\nPelto3, build 19086, ", 0), 0u) << content;
    EXPECT_NE(content.find("\nSystem: Linux"), std::string::npos);
    EXPECT_NE(content.find("\nPlatform: 20000\n"), std::string::npos);
    EXPECT_NE(content.find("\nSystem-Version: "), std::string::npos);
    EXPECT_NE(content.find("after the header\n"), std::string::npos);
}

TEST_F(VhAppLogFileTest, PrefixSuppressesTheSeparator)
{
    VhDebugSetPrefix("P> ");
    VhSetupLogFile("App", Folder(), 0);
    const std::string content = VhReadTestFile(folder / "AppLog.txt");
    EXPECT_EQ(content.rfind("P> App, build 19086, ", 0), 0u) << content;
}

TEST_F(VhAppLogFileTest, DefaultFolderIsTheUserDataFolder)
{
    VhSetupLogFile("Kind8App", VhString(), 0);
    const VhFileSpec expected(VhString("Kind8AppLog.txt"), VhFolderKindLogs);
    EXPECT_TRUE(fs::exists(expected.GetPath().CStr()));
    EXPECT_STREQ(VhDebugGetLogFile().CStr(), expected.GetPath().CStr());
}

TEST_F(VhAppLogFileTest, EmptyNameSwitchesTheLogFileOff)
{
    // Sets a log file first, so that the empty name below has something to switch off.
    VhSetupLogFile("App", Folder(), 0);
    ASSERT_FALSE(VhDebugGetLogFile().IsEmpty());
    VhSetupLogFile(VhString(), Folder(), 0);
    EXPECT_TRUE(VhDebugGetLogFile().IsEmpty());
    // An empty name put before the usual ending would give this file.
    EXPECT_FALSE(fs::exists(folder / "Log.txt"));
}
