/*
 * Runs the tests inside a throwaway home folder and supplies the file and shell helpers they
 * share. The entry point makes that folder, points the environment into it and only then runs the
 * tests, so programs they start inherit the same variables. One path, set before the first test,
 * is the root of each test's folder; a listener deletes that folder as the test starts, and it
 * reappears when first asked for.
 */
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{
std::filesystem::path g_Home;

std::filesystem::path TestFolderOf(const ::testing::TestInfo& test)
{
    // A parameterised test's name holds a slash, so Reads/0 becomes folder 0 inside Reads.
    return g_Home / "tests" / test.test_suite_name() / test.name();
}

// A test that runs again in the same process (--gtest_repeat) starts with an empty folder too.
class EmptyTestFolder : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::error_code ignored;
        std::filesystem::remove_all(TestFolderOf(test), ignored);
    }
};
} // namespace

const std::filesystem::path& VhTestHome()
{
    return g_Home;
}

std::filesystem::path VhTestFolder()
{
    // Call this only while a test runs: outside one, current_test_info() is null.
    const std::filesystem::path folder =
        TestFolderOf(*::testing::UnitTest::GetInstance()->current_test_info());
    std::filesystem::create_directories(folder);
    return folder;
}

std::string VhReadTestFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void VhWriteTestFile(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare file name has an empty parent path, which create_directories would reject.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

VhCommandResult VhRunCommand(const std::string& command, bool withErrors)
{
    VhCommandResult result;
    FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    size_t got = 0;
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe.
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.output.append(chunk, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> VhFolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string VhQuoted(const std::filesystem::path& path)
{
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the word, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Every test process gets its own home and XDG folders, so no test ever touches the real ones.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // This reads the caller's TMPDIR, before the loop below redirects it; mkdtemp then replaces
    // the X's in place.
    std::string pattern = (std::filesystem::temp_directory_path() / "vhtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    g_Home = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", ".local/share"}, {"XDG_CONFIG_HOME", ".config"},
        {"XDG_CACHE_HOME", ".cache"},      {"XDG_DOCUMENTS_DIR", "Documents"},
        {"XDG_RUNTIME_DIR", "run"},        {"TMPDIR", "tmp"}};
    setenv("HOME", g_Home.c_str(), 1);
    for (const auto& [name, sub] : folders)
    {
        std::filesystem::create_directories(g_Home / sub);
        setenv(name, (g_Home / sub).c_str(), 1);
    }
    // The XDG runtime folder must be accessible to its owner alone, whatever the umask gave it.
    std::filesystem::permissions(g_Home / "run", std::filesystem::perms::owner_all);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyTestFolder);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(g_Home, ignored);
    return result;
}
