/*
 * Puts real files into the trash below the test home and checks both traces of a move: the bytes
 * under files/ and the .trashinfo record under info/. One test covers the record's layout and a
 * name clash, one the error, log line and absent record for a file that does not exist. The last
 * lets the gio tool trash a file of the same name and compares the two Path lines, so the escaping
 * is held against an independent writer.
 */
#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Gives the whole line with its "Path=" prefix, or an empty string if the record has no such line.
std::string PathLine(const fs::path& info)
{
    std::istringstream lines(VhReadTestFile(info));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Path=", 0) == 0) return line;
    return std::string();
}

const fs::path& Trash()
{
    // Built on the first call and kept, so later calls answer the same folder.
    static const fs::path trash = VhTestHome() / ".local/share/Trash";
    return trash;
}
} // namespace

TEST(VhSystemTrashTest, MovesTheFileAndRecordsWhereItWas)
{
    const fs::path root = VhTestFolder();
    VhWriteTestFile(root / "Old Profile.icc", "bytes");
    VhSystem::TrashFile(VhFileSpec(VhString((root / "Old Profile.icc").c_str())));
    EXPECT_FALSE(fs::exists(root / "Old Profile.icc"));
    EXPECT_EQ(VhReadTestFile(Trash() / "files/Old Profile.icc"), "bytes");

    const std::string info = VhReadTestFile(Trash() / "info/Old Profile.icc.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    EXPECT_NE(info.find("Path=" + root.string() + "/Old%20Profile.icc\n"), std::string::npos);
    // DeletionDate=YYYY-MM-DDThh:mm:ss as the last line.
    const size_t date = info.find("\nDeletionDate=");
    ASSERT_NE(date, std::string::npos);
    // 14 is the length of "\nDeletionDate=", so the stamp begins at the year and runs to the end
    // of the record.
    const std::string stamp = info.substr(date + 14);
    // A 'd' stands for any digit, every other character for itself. The closing newline in the
    // shape also proves that nothing follows the date.
    const std::string shape = "dddd-dd-ddTdd:dd:dd\n";
    // Must be fatal: the loop indexes the stamp by positions of the shape.
    ASSERT_EQ(stamp.size(), shape.size());
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? isdigit(static_cast<unsigned char>(stamp[i])) != 0
                                    : stamp[i] == shape[i])
            << stamp;

    // A second file of the same name gets its own entry.
    VhWriteTestFile(root / "Old Profile.icc", "second");
    VhSystem::TrashFile(VhFileSpec(VhString((root / "Old Profile.icc").c_str())));
    // The number goes behind the whole name, extension included, and the record takes the same
    // name.
    EXPECT_EQ(VhReadTestFile(Trash() / "files/Old Profile.icc.2"), "second");
    EXPECT_TRUE(fs::exists(Trash() / "info/Old Profile.icc.2.trashinfo"));
    EXPECT_EQ(VhReadTestFile(Trash() / "files/Old Profile.icc"), "bytes");
}

TEST(VhSystemTrashTest, FailureIsTheAccessError)
{
    const fs::path root = VhTestFolder();
    std::string logged;
    // The sink writes into a local string through a reference, so the previous sink has to be put
    // back before this test returns.
    VhDebugLineSink previous = VhDebugSetLineSink(
        [&](int32_t channel, const char* line, int32_t n)
        {
            if (channel == 0) logged += std::string(line, size_t(n));
            return true;
        });
    try
    {
        VhSystem::TrashFile(VhFileSpec(VhString((root / "none.txt").c_str())));
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFileAccessErr);
        EXPECT_STREQ(error.GetText(), "Couldn't move file into trash");
    }
    VhDebugSetLineSink(previous);
    EXPECT_EQ(logged, "VhSystem::TrashFile failed with error '" + std::to_string(ENOENT) + "'\n");
    // A move that failed must not leave a record without a file.
    EXPECT_FALSE(fs::exists(Trash() / "info/none.txt.trashinfo"));
}

TEST(VhSystemTrashTest, PathEscapingMatchesGio)
{
    if (system("command -v gio >/dev/null 2>&1") != 0) GTEST_SKIP() << "gio is not installed";
    // gio writes the freedesktop.org record of the same kind into its own data folder.
    const fs::path root = VhTestFolder();
    const fs::path gioData = root / "giodata";
    // Mixes characters that a URI path escapes with some it may keep, and a two-byte UTF-8 letter.
    // It holds no single quote, which would end the shell quoting below.
    const std::string name = "a b%#?&\xC3\xA4.txt";
    fs::create_directories(root / "ours");
    fs::create_directories(root / "theirs");
    VhWriteTestFile(root / "ours" / name, "x");
    VhWriteTestFile(root / "theirs" / name, "x");
    const std::string command = "XDG_DATA_HOME='" + gioData.string() + "' gio trash '" +
                                (root / "theirs" / name).string() + "' >/dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    VhSystem::TrashFile(VhFileSpec(VhString((root / "ours" / name).c_str())));
    std::string theirs = PathLine(gioData / "Trash/info" / (name + ".trashinfo"));
    const std::string ours = PathLine(Trash() / "info" / (name + ".trashinfo"));
    ASSERT_FALSE(theirs.empty());
    // The two files differ only in their folder, so exchanging these 8 characters makes the lines
    // comparable in full.
    const size_t at = theirs.find("/theirs/");
    ASSERT_NE(at, std::string::npos);
    theirs.replace(at, 8, "/ours/");
    EXPECT_EQ(ours, theirs);
}
