/*
 * Checks how files, folders and addresses are handed to xdg-open, how the clipboard behaves, and
 * that the package owning xdg-open is in the install script. FakeLauncher takes the place of the
 * launch function, keeps the argument lists and returns a chosen result, so no program is started.
 * ShellOpen turns failures into a VhError, while OpenDocument does nothing for text it refuses and
 * ignores a launcher that fails. The launch function is shared by the whole process, so each fake
 * puts the previous one back when it ends.
 */
#include "VhError.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Calls = std::vector<std::vector<std::string>>;

// Records what would have been started instead of starting it.
class FakeLauncher
{
public:
    // The installed lambda holds this, so the object must stay where it is until the destructor
    // takes the lambda out again. Fakes may be nested if they end in reverse order, because each
    // one remembers the function it replaced.
    explicit FakeLauncher(int result = 0)
    {
        m_Previous = VhSystem::SetLaunchFunction(
            [this, result](const std::vector<std::string>& a)
            {
                m_Calls.push_back(a);
                return result;
            });
    }
    ~FakeLauncher() { VhSystem::SetLaunchFunction(m_Previous); }
    const Calls& Get() const { return m_Calls; }

private:
    VhSystem::LaunchFunction m_Previous;
    Calls m_Calls;
};
} // namespace

TEST(VhSystemShellTest, ShellOpenHandsTheAbsolutePathToXdgOpen)
{
    const fs::path root = VhTestFolder();
    // The files must exist, because ShellOpen reports a missing one before it launches anything.
    std::ofstream(root / "readme.txt") << "x";
    std::ofstream(root / "-rf") << "x";
    fs::create_directories(root / "EditTargets");
    FakeLauncher launcher;
    VhSystem::ShellOpen(VhFileSpec(VhString((root / "readme.txt").c_str())));
    VhSystem::ShellOpen(VhFileSpec(VhString((root.string() + "/EditTargets/").c_str())));
    // The current folder belongs to the whole process, so it is kept here and put back after the
    // call that needs a relative name.
    const fs::path cwd = fs::current_path();
    fs::current_path(root);
    // A name that looks like an option reaches xdg-open as an absolute path.
    VhSystem::ShellOpen(VhFileSpec(VhString("-rf")));
    fs::current_path(cwd);
    // Each call is a list of separate arguments and not a command line, so names need no quoting.
    // The folder keeps its trailing '/'.
    const Calls expected = {{"xdg-open", (root / "readme.txt").string()},
                            {"xdg-open", root.string() + "/EditTargets/"},
                            {"xdg-open", (root / "-rf").string()}};
    EXPECT_EQ(launcher.Get(), expected);
}

TEST(VhSystemShellTest, ShellOpenFailures)
{
    const fs::path root = VhTestFolder();
    FakeLauncher launcher;
    // The parent folder decides the text: no.txt is missing from a folder that exists, so the file
    // is reported, while for no/x.txt the folder itself is missing and the path is reported. The
    // code is the same for both.
    const VhError file =
        VhErrorOf([&] { VhSystem::ShellOpen(VhFileSpec(VhString((root / "no.txt").c_str()))); });
    EXPECT_EQ(file.GetCode(), VhFileNotOpen);
    EXPECT_EQ(std::string(file.GetText()),
              "The specified file was not found. File: " + (root / "no.txt").string());
    const VhError path =
        VhErrorOf([&] { VhSystem::ShellOpen(VhFileSpec(VhString((root / "no/x.txt").c_str()))); });
    EXPECT_EQ(path.GetCode(), VhFileNotOpen);
    EXPECT_EQ(std::string(path.GetText()),
              "The specified path was not found. File: " + (root / "no/x.txt").string());
    EXPECT_EQ(VhErrorCodeOf([&] { VhSystem::ShellOpen(VhFileSpec()); }), VhFileNotOpen);
    // All three failures were found before the launch step.
    EXPECT_TRUE(launcher.Get().empty());

    std::ofstream(root / "there.pdf") << "x";
    const std::string there = (root / "there.pdf").string();
    // The opener not installed, or it ended at once with its failure status.
    struct OpenerRow
    {
        const char* name;
        int result;
        int32_t code;
        const char* reason;
    };
    // A positive result is an errno from starting the opener, a negative one its exit status with
    // the sign turned. With -2 the file was there when ShellOpen looked but not when the opener
    // did, so the code is VhFileNotOpen as for a missing file.
    const OpenerRow rows[] = {
        {"no opener", ENOENT, VhSystemError,
         "There is no application associated with the given file name extension."},
        {"no application for the file", -3, VhSystemError,
         "There is no application associated with the given file name extension."},
        {"the application failed", -4, VhSystemError,
         "The file name association is incomplete or invalid."},
        {"the file gone meanwhile", -2, VhFileNotOpen, "The specified file was not found."},
    };
    for (const OpenerRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // This fake covers the outer one for a single row and gives the place back at the end of
        // the loop body.
        FakeLauncher opener(row.result);
        const VhError failed =
            VhErrorOf([&] { VhSystem::ShellOpen(VhFileSpec(VhString(there.c_str()))); });
        EXPECT_EQ(failed.GetCode(), row.code);
        EXPECT_EQ(std::string(failed.GetText()), std::string(row.reason) + " File: " + there);
    }
}

TEST(VhSystemShellTest, OpenDocumentOpensOnlySafeAddresses)
{
    const fs::path root = VhTestFolder();
    std::ofstream(root / "report.pdf") << "x";
    struct Row
    {
        const char* name;
        std::string text;
        std::string expected; // the argument handed to xdg-open; empty when refused
    };
    const Row rows[] = {
        {"http", "http://example.org/a?b=c", "http://example.org/a?b=c"},
        {"https in capitals", "HTTPS://example.org", "HTTPS://example.org"},
        {"mailto", "mailto:support@example.org", "mailto:support@example.org"},
        {"file URL", "file:///tmp/x.pdf", "file:///tmp/x.pdf"},
        {"existing file", (root / "report.pdf").string(), (root / "report.pdf").string()},
        {"missing file", (root / "none.pdf").string(), ""},
        {"javascript", "javascript:alert(1)", ""},
        {"ftp", "ftp://example.org", ""},
        {"smb", "smb://server/share", ""},
        {"option", "--help", ""},
        {"command", "x; rm -rf ~", ""},
        {"scheme only", "http://", ""},
        {"line end in a URL", "https://example.org/\nX-Header: y", ""},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FakeLauncher launcher;
        // The call is not wrapped in VhErrorOf: a refusal must not throw, and only the missing
        // launch shows it.
        VhSystem::OpenDocument(VhString(row.text.c_str()));
        if (row.expected.empty())
            EXPECT_TRUE(launcher.Get().empty());
        else
            EXPECT_EQ(launcher.Get(), (Calls{{"xdg-open", row.expected}}));
    }
    // A launcher that fails is ignored.
    FakeLauncher failing(ENOENT);
    VhSystem::OpenDocument(VhString("https://example.org"));
    // One recorded call proves that the launcher was tried and that its ENOENT was dropped,
    // neither retried nor thrown.
    EXPECT_EQ(failing.Get().size(), 1u);
}

// Without a display the engine keeps the last text itself: its windows copy and paste through it.
TEST(VhSystemShellTest, ClipboardKeepsTheLastTextOfThisProcess)
{
    // The text outlives a single test, so the clipboard is emptied first. Empty text counts as no
    // text.
    VhSystem::SetClipboardText(VhString(""));
    EXPECT_FALSE(VhSystem::HasClipboardText());
    VhSystem::SetClipboardText(VhString("first"));
    VhSystem::SetClipboardText(VhString("Lab 50 0 0"));
    EXPECT_TRUE(VhSystem::HasClipboardText());
    EXPECT_STREQ(VhSystem::GetClipboardText().CStr(), "Lab 50 0 0");
    VhSystem::SetClipboardText(VhString(""));
    EXPECT_FALSE(VhSystem::HasClipboardText());
}

TEST(VhSystemShellTest, TheDocumentOpenerComesWithTheProgramsPackages)
{
    // Show File, reports and folders open through xdg-open; the one package list installs it.
    std::string opener;
    const char* path = getenv("PATH");
    const std::string folders = path ? path : "";
    // The condition uses <= so that an empty PATH or an entry after a trailing ':' still gets its
    // pass. For "/a:/b", of length 5, start is 0, then 3, then 6, which ends the loop. An empty
    // entry stands for the current folder, as it does in a shell.
    for (size_t start = 0; start <= folders.size() && opener.empty();)
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / "xdg-open";
        // Links are resolved because dpkg-query looks up the path under which the package
        // installed the file.
        if (access(candidate.c_str(), X_OK) == 0) opener = fs::canonical(candidate).string();
        start = end + 1;
    }
    ASSERT_FALSE(opener.empty()) << "xdg-open is not installed";
    const VhCommandResult owner = VhRunCommand("dpkg-query -S " + VhQuoted(opener));
    // An opener installed by hand has no owner to compare, so the test is skipped and does not
    // fail.
    if (owner.status != 0) GTEST_SKIP() << opener << " belongs to no package";
    // The output has the form "package: path", so the text before the first ':' is the package
    // name.
    const std::string package = owner.output.substr(0, owner.output.find(':'));
    // The path is joined to the macro at compile time, so VH_TEST_DATA_DIR must be a string
    // literal.
    const std::string script = VhReadTestFile(VH_TEST_DATA_DIR "/../../scripts/install-deps.sh");
    ASSERT_FALSE(script.empty());
    // The name needs a blank before it and a blank or line end after it, so a longer package name
    // that contains it does not count.
    EXPECT_TRUE(VhTestContains(script, " " + package + "\n") ||
                VhTestContains(script, " " + package + " "))
        << package << " is missing from scripts/install-deps.sh";
}
