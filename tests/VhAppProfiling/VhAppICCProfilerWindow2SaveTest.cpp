#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhAppABXBatchProfiler.h"
#include "VhBatchJobQueue.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhICCProfilerWindowTestTools.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const ICCProfilerWindow2SaveFogra = "/usr/share/color/icc/FOGRA29L.ti3";
constexpr int32_t ICCProfilerWindow2SaveLoadRef = 4121;
constexpr int32_t Progress = 4135;
constexpr int32_t Stop = 4136;
constexpr int32_t ICCProfilerWindow2SaveSave = 4137;
constexpr int32_t Size = 4143;
constexpr int32_t ICCProfilerWindow2SaveFileName = 4148;

fs::path ProfileFolder()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "icc";
}

std::string ICCProfilerWindow2SaveOption(const VhDataBase& settings, const char* key)
{
    return settings.GetString(key, "").CStr();
}
} // namespace

TEST_F(VhICCProfilerWindowTest, BatchProfilingQueuesTheJobAndComputesNothing)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    Send(Size, -1);
    const GlobalSetting batch("BatchProfiling", "1");
    struct Row
    {
        const char* name;
        int32_t flags;
        const char* edition;
        int32_t options;
        bool preview;
        const char* smooth;
    };
    const Row rows[] = {
        {"plain", 0, "Pelto3", 0, false, ""},
        {"option bit 0", 1, "Pelto3", 1 << 14, false, ""},
        {"option bit 1", 2, "Pelto3", (1 << 12) | (1 << 13), false, ""},
        {"report", 8, "Pelto3", 1 << 2, false, ""},
        {"report in Pelto", 8, "Pelto", (1 << 1) | (1 << 7), false, ""},
        {"preview elsewhere is a job option", 4, "Pelto3", 1 << 4, false, ""},
        {"preview in Pelto is a job of its own", 4, "Pelto", 0, true, ""},
        {"smoothed tables", 16, "Pelto3", 0, false, "1"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const GlobalSetting edition("VhApplicationName", row.edition);
        RecordingQueue queue;
        ui.messages.clear();
        EXPECT_EQ(ErrorOf(ICCProfilerWindow2SaveSave, 0, "", row.flags).GetCode(), 0);
        EXPECT_EQ(queue.opened, 1);
        ASSERT_EQ(queue.jobs.size(), row.preview ? 2u : 1u);
        const RecordingQueue::Job& job = queue.jobs[0];
        EXPECT_EQ(job.path, (ProfileFolder() / "FOGRA29L_Default.icc").string());
        EXPECT_EQ(job.kind, 5);
        EXPECT_EQ(job.format, 0);
        EXPECT_EQ(job.options, row.options);
        // The profiler was set up from the window.
        EXPECT_EQ(ICCProfilerWindow2SaveOption(job.settings, "ProfileType"), "Printer");
        EXPECT_EQ(ICCProfilerWindow2SaveOption(job.settings, "Preset"), "Default");
        EXPECT_EQ(ICCProfilerWindow2SaveOption(job.settings, "ProfileSize"), "0");
        EXPECT_EQ(ICCProfilerWindow2SaveOption(job.settings, "SmoothB2A1"), row.smooth);
        if (row.preview)
        {
            const RecordingQueue::Job& preview = queue.jobs[1];
            EXPECT_EQ(preview.path, (ProfileFolder() / "FOGRA29L_Default_preview.icc").string());
            EXPECT_EQ(preview.kind, 0);
            EXPECT_EQ(preview.options, 0);
            EXPECT_EQ(ICCProfilerWindow2SaveOption(preview.settings, "ProfileType"),
                      "PreviewProfile");
            EXPECT_EQ(ICCProfilerWindow2SaveOption(preview.settings, "SrcProfile"), job.path);
        }
        // Nothing ran here: no progress, no stop button, no file.
        EXPECT_TRUE(ui.WithCommand(Progress).empty());
        EXPECT_EQ(EnableState(Stop), "");
        EXPECT_FALSE(fs::exists(job.path));
    }
}

TEST_F(VhICCProfilerWindowTest, ExistingFileIsOverwrittenOnlyWhenTheUserSaysSo)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    const GlobalSetting batch("BatchProfiling", "1");
    const fs::path existing = ProfileFolder() / "FOGRA29L_Default.icc";
    VhWriteTestFile(existing, "the user's profile");
    for (const int32_t answer : {0, 1})
    {
        SCOPED_TRACE(answer);
        RecordingQueue queue;
        ui.messages.clear();
        ui.answer = [answer](const VhUIRecorder::Message& message)
        {
            if (message.command == 1004)
                VhCommObject::Broadcast(VhCommMessage(1006, message.value1, answer, "", 0));
            return 0;
        };
        EXPECT_EQ(ErrorOf(ICCProfilerWindow2SaveSave).GetCode(), 0);
        ui.answer = nullptr;
        const auto questions = ui.WithCommand(1004);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].text.find(existing.string()), std::string::npos);
        EXPECT_EQ(queue.jobs.size(), answer == 0 ? 0u : 1u);
        EXPECT_EQ(VhReadTestFile(existing), "the user's profile");
        EXPECT_TRUE(ui.WithCommand(1001).empty());
    }
    fs::remove(existing);
}

TEST_F(VhICCProfilerWindowTest, TolmarNamesGetTheirPrefixAndTheWindowHearsIt)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    const GlobalSetting batch("BatchProfiling", "1");
    const GlobalSetting tolmar("Pelto-Tolmar", "1");
    struct Row
    {
        const char* typed;
        const char* saved;
        bool reported;
    };
    const Row rows[] = {
        {"Coated.icc", "Tolmar-Coated.icc", true},
        {"Tolmar-Coated.icc", "Tolmar-Coated.icc", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typed);
        RecordingQueue queue;
        Send(ICCProfilerWindow2SaveFileName, 0, row.typed);
        ui.messages.clear();
        EXPECT_EQ(ErrorOf(ICCProfilerWindow2SaveSave).GetCode(), 0);
        ASSERT_EQ(queue.jobs.size(), 1u);
        EXPECT_EQ(fs::path(queue.jobs[0].path).filename(), row.saved);
        const auto names = ui.WithCommand(ICCProfilerWindow2SaveFileName);
        // The changed name is reported first; the control update at the end sends the typed one.
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front().text, row.saved);
        EXPECT_EQ(names.size(), row.reported ? 2u : 1u);
    }
}

TEST_F(VhICCProfilerWindowTest, SaveSpecErrorsKeepTheirCodeAndNothingIsQueued)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    const GlobalSetting batch("BatchProfiling", "1");
    RecordingQueue queue;
    for (const int32_t folder : {11, 99})
    {
        SCOPED_TRACE(folder);
        const VhError error = ErrorOf(ICCProfilerWindow2SaveSave, folder);
        EXPECT_EQ(error.GetCode(), 3);
        EXPECT_NE(std::string(error.GetText()), "");
    }
    EXPECT_TRUE(queue.jobs.empty());
    EXPECT_TRUE(ui.WithCommand(1004).empty());
}

// The window's own computation: whether the engine computes the profile or refuses, the stop and
// save controls come back and progress ends at 0; a failure names the step and leaves no file.
TEST_F(VhICCProfilerWindowTest, ComputingInTheWindowRestoresItsControls)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    Send(Size, -1);
    const fs::path target = ProfileFolder() / "FOGRA29L_Default.icc";
    const GlobalSetting setting("BatchProfiling", "0");
    fs::remove(target);
    ui.messages.clear();
    const VhError error = ErrorOf(ICCProfilerWindow2SaveSave);
    std::vector<std::string> states;
    for (const auto& message : ui.WithCommand(3))
        if (message.value1 == Stop || message.value1 == ICCProfilerWindow2SaveSave)
            states.push_back(std::to_string(message.value1) + "=" + message.text);
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 4),
              (std::vector<std::string>{"4136=1", "4137=0", "4136=0", "4137=1"}));
    const auto progress = ui.WithCommand(Progress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().value1, 0);
    if (error.GetCode() == 0)
        EXPECT_TRUE(fs::exists(target));
    else
    {
        EXPECT_NE(std::string(error.GetText()).find("The profile computation failed"),
                  std::string::npos)
            << error.GetText();
        EXPECT_FALSE(fs::exists(target));
    }
}

// With batch profiling on and no other queue registered, the save goes to the program's batch
// profiler: its window opens and it holds the job, while the window computes nothing.
TEST_F(VhICCProfilerWindowTest, BatchProfilingWithoutARegisteredQueueQueuesWithTheBatchProfiler)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    Send(Size, -1);
    const GlobalSetting batch("BatchProfiling", "1");
    const GlobalSetting edition("VhApplicationName", "Pelto3");
    const fs::path target = ProfileFolder() / "FOGRA29L_Default.icc";
    fs::remove(target);
    ASSERT_EQ(VhAppABXBatchProfiler::PeekInstance(), nullptr);
    ui.messages.clear();
    EXPECT_EQ(ErrorOf(ICCProfilerWindow2SaveSave).GetCode(), 0);
    VhAppABXBatchProfiler* profiler = VhAppABXBatchProfiler::PeekInstance();
    ASSERT_NE(profiler, nullptr);
    EXPECT_EQ(VhGetBatchJobQueue(), profiler);
    ASSERT_EQ(profiler->GetJobs().size(), 1u);
    EXPECT_EQ(std::string(profiler->GetJobs()[0].profileSpec.GetPath().CStr()), target.string());
    EXPECT_EQ(profiler->GetJobs()[0].kind, 5);
    EXPECT_EQ(ui.WithCommand(6100).size(), 1u);
    const auto added = ui.WithCommand(VhABXBatchProfilerJob);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].text, "FOGRA29L_Default.icc");
    EXPECT_TRUE(ui.WithCommand(Progress).empty());
    EXPECT_EQ(EnableState(Stop), "");
    // The job is dropped before the batch window closes, so that no pass starts it.
    profiler->RemoveAllJobs();
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, profiler->GetHandle(), 0, "", 0));
    EXPECT_EQ(VhAppABXBatchProfiler::PeekInstance(), nullptr);
    EXPECT_FALSE(fs::exists(target));
}

// Without a batch list the status line is the only place that tells where the profile went: a
// written profile is named there after the progress is cleared, and a save that wrote nothing
// names no file.
TEST_F(VhICCProfilerWindowTest, TheStatusLineNamesTheProfileTheWindowWrote)
{
    Send(ICCProfilerWindow2SaveLoadRef, 0, ICCProfilerWindow2SaveFogra);
    Send(Size, -1);
    const GlobalSetting batch("BatchProfiling", "0");
    const fs::path target = ProfileFolder() / "FOGRA29L_Default.icc";
    struct Row
    {
        const char* name;
        bool existing;
        int32_t answer;
        bool written;
    };
    const Row rows[] = {
        {"a new file", false, 1, true},
        {"an existing file the user keeps", true, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove(target);
        if (row.existing) VhWriteTestFile(target, "the user's profile");
        ui.messages.clear();
        ui.answer = [&row](const VhUIRecorder::Message& message)
        {
            if (message.command == 1004)
                VhCommObject::Broadcast(VhCommMessage(1006, message.value1, row.answer, "", 0));
            return 0;
        };
        ASSERT_EQ(ErrorOf(ICCProfilerWindow2SaveSave).GetCode(), 0);
        ui.answer = nullptr;
        const auto statuses = ui.WithCommand(VhABXBatchProfilerStatus);
        if (!row.written)
        {
            EXPECT_TRUE(statuses.empty());
            EXPECT_EQ(VhReadTestFile(target), "the user's profile");
            continue;
        }
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].text, "Profile saved to " + target.string());
        EXPECT_TRUE(fs::exists(target));
        // Nothing clears it afterwards: the progress went to 0 before.
        size_t status = 0, cleared = 0;
        for (size_t i = 0; i < ui.messages.size(); ++i)
        {
            if (ui.messages[i].command == VhABXBatchProfilerStatus) status = i;
            if (ui.messages[i].command == Progress && ui.messages[i].value1 == 0) cleared = i;
        }
        EXPECT_LT(cleared, status);
    }
    fs::remove(target);
}
