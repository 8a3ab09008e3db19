#include "VhSystem.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhStream.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
// Collects what is written to it.
class TextStream : public VhStreamImplemented
{
public:
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override
    {
        if (failAfter >= 0 && text.size() >= static_cast<size_t>(failAfter))
            throw VhError(VhFileWriteFailed, "VhFileWriteFailed", __FILE__, __LINE__);
        text.append(static_cast<const char*>(buffer), count);
        if (countWritten) *countWritten = count;
    }

    std::string text;
    long failAfter = -1;
};

// Records the reports; cancels once the given file is complete (a line), when one is set.
class ProcessRecorder : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        values.push_back(fraction);
        if (!cancelAfter.empty())
        {
            const std::string text = VhReadTestFile(cancelAfter);
            if (!text.empty() && text.back() == '\n')
                throw VhError(VhCancel, "VhCancel", __FILE__, __LINE__);
        }
    }
    std::vector<double> values;
    std::filesystem::path cancelAfter;
};

std::vector<VhString> Shell(const char* script)
{
    return {"/bin/sh", "-c", script};
}

// Waits (up to a generous limit) for a file that a started program writes.
std::string WaitForFile(const std::filesystem::path& path)
{
    for (int i = 0; i < 1000; ++i)
    {
        std::string text = VhReadTestFile(path);
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return VhReadTestFile(path);
}

bool ProcessExists(pid_t pid)
{
    return kill(pid, 0) == 0 || errno != ESRCH;
}
} // namespace

TEST(VhRunProcess, CapturesOutputAndExitCode)
{
    struct Row
    {
        const char* name;
        std::vector<VhString> arguments;
        int32_t timeout;
        int32_t code;
        std::string output;
    };
    const Row rows[] = {
        {"echo and exit 3", Shell("echo captured text; exit 3"), 10, 3, "captured text\n"},
        {"standard error too", Shell("echo out; echo err 1>&2"), 10, 0, "out\nerr\n"},
        {"no time limit", Shell("printf abc; exit 250"), -1, 250, "abc"},
        {"ended by a signal", Shell("echo going; kill -9 $$"), 10, 128 + 9, "going\n"},
        {"arguments are not a shell line",
         {"/bin/echo", "a; echo b", "$HOME", "`id`", "quote\"d"},
         10,
         0,
         "a; echo b $HOME `id` quote\"d\n"},
        {"program found along PATH", {"echo", "found"}, 10, 0, "found\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TextStream output;
        EXPECT_EQ(
            VhSystem::RunProcess(row.arguments, VhFileSpec(), &output, row.timeout, 0, nullptr),
            row.code);
        EXPECT_EQ(output.text, row.output);
    }
}

TEST(VhRunProcess, WithoutStreamReturnsTheExitCode)
{
    EXPECT_EQ(VhSystem::RunProcess(Shell("exit 7"), VhFileSpec(), nullptr, 10, 0, nullptr), 7);
    EXPECT_EQ(VhSystem::RunProcess(Shell("exit 0"), VhFileSpec(), nullptr, -1, 0, nullptr), 0);
}

TEST(VhRunProcess, DrainsLargeOutputWhateverTheTimeout)
{
    // Far more than a pipe holds; an undrained pipe would block the program for ever.
    for (int32_t timeout : {-1, -2, 30})
    {
        SCOPED_TRACE(timeout);
        TextStream output;
        EXPECT_EQ(VhSystem::RunProcess(Shell("head -c 1000000 /dev/zero; exit 4"), VhFileSpec(),
                                       &output, timeout, 0, nullptr),
                  4);
        EXPECT_EQ(output.text.size(), 1000000u);
        EXPECT_EQ(output.text.find_first_not_of('\0'), std::string::npos);
    }
}

TEST(VhRunProcess, ZeroTimeoutReturnsAtOnce)
{
    const std::filesystem::path marker = VhTestHome() / "zero-timeout.txt";
    const std::string script = "sleep 0.2; echo done > '" + marker.string() + "'; exit 9";
    TextStream output;
    EXPECT_EQ(VhSystem::RunProcess(Shell(script.c_str()), VhFileSpec(), &output, 0, 0, nullptr), 0);
    EXPECT_TRUE(output.text.empty());
    // The program was started and runs on by itself.
    EXPECT_EQ(WaitForFile(marker), "done\n");
}

TEST(VhRunProcess, TimeoutWithStreamEndsTheProgram)
{
    const std::filesystem::path pidFile = VhTestHome() / "timeout-stream.pid";
    const std::string script = "echo $$ > '" + pidFile.string() + "'; exec sleep 60";
    TextStream output;
    ProcessRecorder progress;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhSystem::RunProcess(Shell(script.c_str()), VhFileSpec(), &output, 2, 0,
                                           &progress);
                  }),
              VhTimeout);
    const pid_t pid = std::atoi(VhReadTestFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ProcessExists(pid));
    // While nothing arrived the progress heard that the wait goes on.
    ASSERT_FALSE(progress.values.empty());
    for (double value : progress.values)
        EXPECT_EQ(value, -1.0);
}

TEST(VhRunProcess, TimeoutWithoutStreamLeavesTheProgramRunning)
{
    const std::filesystem::path pidFile = VhTestHome() / "timeout-plain.pid";
    const std::string script = "echo $$ > '" + pidFile.string() + "'; exec sleep 60";
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { VhSystem::RunProcess(Shell(script.c_str()), VhFileSpec(), nullptr, 2, 0, nullptr); }),
        VhTimeout);
    const pid_t pid = std::atoi(WaitForFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ProcessExists(pid));
    kill(pid, SIGKILL);
}

TEST(VhRunProcess, CancelWhileCapturingEndsTheProgram)
{
    const std::filesystem::path pidFile = VhTestHome() / "cancel.pid";
    const std::string script = "echo $$ > '" + pidFile.string() + "'; exec sleep 60";
    TextStream output;
    ProcessRecorder progress;
    progress.cancelAfter = pidFile;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhSystem::RunProcess(Shell(script.c_str()), VhFileSpec(), &output, 60, 0,
                                           &progress);
                  }),
              VhTimeout);
    EXPECT_FALSE(progress.values.empty());
    const pid_t pid = std::atoi(VhReadTestFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ProcessExists(pid));
}

TEST(VhRunProcess, TimeoutHoldsForAProgramThatNeverStopsWriting)
{
    TextStream output;
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { VhSystem::RunProcess(Shell("exec yes"), VhFileSpec(), &output, 1, 0, nullptr); }),
        VhTimeout);
    EXPECT_FALSE(output.text.empty());
}

TEST(VhRunProcess, StreamErrorsPassThroughAndEndTheProgram)
{
    const std::filesystem::path pidFile = VhTestHome() / "stream-error.pid";
    const std::string script = "echo $$ > '" + pidFile.string() + "'; echo first; exec yes";
    TextStream output;
    output.failAfter = 1;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhSystem::RunProcess(Shell(script.c_str()), VhFileSpec(), &output, 60, 0,
                                           nullptr);
                  }),
              VhFileWriteFailed);
    const pid_t pid = std::atoi(WaitForFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ProcessExists(pid));
}

TEST(VhRunProcess, RunsInTheWorkingFolder)
{
    const std::filesystem::path folder = VhTestHome() / "work folder";
    std::filesystem::create_directories(folder);
    TextStream output;
    EXPECT_EQ(VhSystem::RunProcess({"/bin/pwd", "-P"}, VhFileSpec(folder.c_str()), &output, 10, 0,
                                   nullptr),
              0);
    EXPECT_EQ(output.text, std::filesystem::canonical(folder).string() + "\n");
}

TEST(VhRunProcess, ProgramsThatCannotStartThrowSystemErrors)
{
    struct Row
    {
        const char* name;
        std::vector<VhString> arguments;
        VhFileSpec folder;
        int32_t timeout;
        const char* detail;
    };
    const Row rows[] = {
        {"missing program",
         {"/nonexistent/tool", "-x"},
         VhFileSpec(),
         10,
         "CreateProcess \"/nonexistent/tool -x\""},
        {"missing program, no wait",
         {"/nonexistent/tool"},
         VhFileSpec(),
         0,
         "CreateProcess \"/nonexistent/tool\""},
        {"not along PATH",
         {"vh-no-such-program"},
         VhFileSpec(),
         10,
         "CreateProcess \"vh-no-such-program\""},
        {"missing working folder",
         {"/bin/true"},
         VhFileSpec("/nonexistent/folder"),
         10,
         "CreateProcess \"/bin/true\""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TextStream output;
        try
        {
            VhSystem::RunProcess(row.arguments, row.folder, &output, row.timeout, 0, nullptr);
            ADD_FAILURE() << "started";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhSystemError);
            EXPECT_NE(std::string(error.GetText()).find(row.detail), std::string::npos)
                << error.GetText();
        }
    }
    EXPECT_EQ(
        VhErrorCodeOf([] { VhSystem::RunProcess({}, VhFileSpec(), nullptr, 10, 0, nullptr); }),
        VhArgErr);
}

TEST(VhShowInExplorer, OpensTheFileFolderWithTheFileManager)
{
    // A stand-in for xdg-open that records its arguments.
    const std::filesystem::path bin = VhTestHome() / "fake-bin";
    const std::filesystem::path record = VhTestHome() / "xdg-open.txt";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << record.string()
               << "'\necho >> '" << record.string() << "'\n";
    }
    chmod((bin / "xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    struct Row
    {
        const char* name;
        const char* path;
        std::string expected;
    };
    const Row rows[] = {
        {"absolute", "/data/jobs/a b.icc", "[/data/jobs/]\n"},
        {"relative that looks like an option", "-rf/x.icc", "[./-rf/]\n"},
        {"bare file name", "x.icc", "[./]\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(record);
        VhSystem::ShowInExplorer(VhFileSpec(row.path));
        EXPECT_EQ(WaitForFile(record), row.expected);
    }
    setenv("PATH", oldPath.c_str(), 1);
}
