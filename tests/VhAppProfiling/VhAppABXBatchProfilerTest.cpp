#include "VhAppABXBatchProfiler.h"

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhApplication.h"
#include "VhBatchProfilerThreads.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhProfileList.h"
#include "VhProfilingSeams.h"
#include "VhMathTools.h"
#include "VhSystem.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Progress reports of one job's stand-in computation.
constexpr int32_t kBatchTestSteps = 10;

fs::path BatchJobFolder()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "batchjobs";
}

// Stands in for the engine's computation: each progress report waits until the test allows it,
// so the test moves the workers on by count. The result is colprof's FOGRA29 profile, or the
// code the profiler's option "BatchTestResult" names.
class BatchComputeGate
{
public:
    // From now on every report happens at once, so a worker told to stop sees it.
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    // Lets one more report happen and waits until a worker has made it.
    void Step()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Allowed;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Reached >= m_Allowed; });
    }

    int32_t Compute(VhProfilerRef profiler, VhICCProfileRef profile, VhProgress* progress)
    {
        for (int32_t step = 1; step <= kBatchTestSteps; ++step)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Changed.wait(lock, [this] { return m_Open || m_Allowed > m_Reached; });
            }
            int32_t code = 0;
            try
            {
                progress->SetProgress(double(step) / kBatchTestSteps);
            }
            catch (const VhError& error)
            {
                code = error.GetCode();
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_Reached;
                m_Changed.notify_all();
            }
            if (code != 0) return code;
        }
        char answer[1000] = "";
        VhGetProfilerOption(profiler, "BatchTestResult", answer);
        if (answer[0]) return std::atoi(answer);
        void* spec = VhNewFileSpecRef();
        const std::string peer = std::string(VH_PRINTER_PEERS_DIR) + "/fogra29_qm_l300.icc";
        VhName2FileSpec(spec, peer.c_str());
        const int32_t code = VhReadProfile(profile, spec);
        VhFreeFileSpecRef(spec);
        return code;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int32_t m_Allowed = 0;
    int32_t m_Reached = 0;
    bool m_Open = false;
};

class BatchProfilerApplication : public VhApplication
{
};

struct BatchJobLabelRow
{
    const char* name;
    int32_t kind;
    const char* srcType;
    const char* dstType;
    const char* dstProfile;
    const char* profileType;
    std::string srcProfile;
    const char* label;
};

class VhAppABXBatchProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhGlobalDataReset();
        VhGlobalDataSetLong("MaxProfilerThreads", 1);
        fs::remove_all(BatchJobFolder());
        fs::create_directories(BatchJobFolder());
        computeBefore = VhAmbrixProfilerThread::SetComputeFunction(
            [this](VhProfilerRef profiler, VhICCProfileRef profile, VhProgress* progress)
            { return gate.Compute(profiler, profile, progress); });
        batch = VhAppABXBatchProfiler::GetInstance();
        batch->OpenWindow();
        handle = batch->GetHandle();
    }
    void TearDown() override
    {
        // A test that failed half-way must not leave a worker waiting for its next step.
        gate.Open();
        if (VhAppABXBatchProfiler::PeekInstance() == batch) Send(VhCloseWindow);
        VhAmbrixProfilerThread::SetComputeFunction(computeBefore);
        fs::remove_all(BatchJobFolder());
    }

    void Send(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
              int32_t value2 = 0)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, text.c_str(), value2));
    }
    // A pass of the job list, as the user interface's idle message makes one.
    void Pass() { Send(0); }
    void Select(const std::string& ids) { Send(VhABXBatchProfilerJob, -1, ids); }

    // Queues a job whose profiler carries the options given as key, value pairs.
    int32_t Queue(const std::string& fileName, int32_t kind,
                  const std::vector<std::pair<const char*, const char*>>& options = {},
                  int32_t optionBits = 0)
    {
        VhProfilerRef profiler = VhNewVhProfilerRef();
        for (const auto& [key, value] : options)
            VhSetProfilerOption(profiler, key, value);
        const VhFileSpec target((BatchJobFolder() / fileName).string().c_str());
        batch->AddJob(profiler, target, 0, optionBits, kind);
        return batch->GetJobs().back().id;
    }

    // Lets the worker end its body and waits for that; no time bound, only the condition.
    void FinishRunningJob()
    {
        for (int32_t step = 0; step < kBatchTestSteps && batch->HasRunningJob(); ++step)
        {
            Pass();
            gate.Step();
        }
        while (batch->HasRunningJob())
            std::this_thread::yield();
    }

    // A few passes, each after the side threads running have ended: a finished job's report or
    // preview is made and taken.
    void PassUntilSideWorkEnds()
    {
        for (int32_t pass = 0; pass < 4; ++pass)
        {
            for (const VhAppABXBatchProfiler::Job& job : batch->GetJobs())
                while (job.sideThread && job.sideThread->IsRunning())
                    std::this_thread::yield();
            Pass();
        }
    }

    // The texts and progress values of the rows of one job since message index from.
    std::vector<std::pair<std::string, int32_t>> RowsOf(int32_t id, size_t from = 0) const
    {
        std::vector<std::pair<std::string, int32_t>> rows;
        for (size_t index = from; index < ui.messages.size(); ++index)
        {
            const VhUIRecorder::Message& message = ui.messages[index];
            if (message.command == VhABXBatchProfilerProgress && message.value1 == id)
                rows.emplace_back(message.text, message.value2);
        }
        return rows;
    }
    std::pair<std::string, int32_t> LastRow(int32_t id) const
    {
        const auto rows = RowsOf(id);
        return rows.empty() ? std::pair<std::string, int32_t>() : rows.back();
    }
    std::string LastStatus() const
    {
        const auto status = ui.WithCommand(VhABXBatchProfilerStatus);
        return status.empty() ? std::string() : status.back().text;
    }
    // The last enable state of a button: 1, 0, or -1 when none was sent.
    int32_t Button(int32_t command) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == VhSupportsCommand && it->value1 == command) return it->value2;
        return -1;
    }

    BatchProfilerApplication application;
    VhUIRecorder ui;
    BatchComputeGate gate;
    VhBatchComputeFunction computeBefore;
    VhAppABXBatchProfiler* batch = nullptr;
    int32_t handle = 0;
};
} // namespace

TEST(VhAppABXBatchProfilerOpenTest, OpeningShowsTheWindowWithFourDisabledButtons)
{
    VhUIRecorder ui;
    VhAppABXBatchProfiler* batch = VhAppABXBatchProfiler::GetInstance();
    // Before the window opens the model answers nothing.
    VhCommObject::Broadcast(VhCommMessage(VhABXBatchProfilerStop, 0, 0, "", 0));
    EXPECT_TRUE(ui.messages.empty());
    batch->OpenWindow();
    batch->OpenWindow();
    ASSERT_EQ(ui.messages.size(), 5u);
    EXPECT_EQ(ui.messages[0].command, 6100);
    EXPECT_EQ(ui.messages[0].target, 0);
    EXPECT_EQ(ui.messages[0].value1, batch->GetHandle());
    const int32_t buttons[] = {VhABXBatchProfilerStart, VhABXBatchProfilerStop,
                               VhABXBatchProfilerRemove, VhABXBatchProfilerOptions};
    for (size_t index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(ui.messages[index + 1].command, VhSupportsCommand);
        EXPECT_EQ(ui.messages[index + 1].value1, buttons[index]);
        EXPECT_EQ(ui.messages[index + 1].value2, 0);
    }
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, batch->GetHandle(), 0, "", 0));
    EXPECT_EQ(VhAppABXBatchProfiler::PeekInstance(), nullptr);
}

TEST_F(VhAppABXBatchProfilerTest, JobsRunOneAtATimeWithProgressInTenthsAndAFailedCount)
{
    const int32_t printer = Queue("printer.icc", 5, {{"SrcType", "CMYK"}});
    const int32_t link = Queue("link.icc", 4, {{"SrcType", "CMYK"}, {"DstType", "CMYK"}});
    const int32_t failing =
        Queue("failing.icc", 5, {{"SrcType", "CMYK"}, {"BatchTestResult", "9"}});
    const auto rows = ui.WithCommand(VhABXBatchProfilerJob);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "printer.icc");
    EXPECT_EQ(rows[0].value2, 5);
    const auto infos = ui.WithCommand(VhABXBatchProfilerJobInfo);
    ASSERT_EQ(infos.size(), 6u);
    // The path as this system writes it: with '/'.
    EXPECT_EQ(infos[0].text, (BatchJobFolder() / "printer.icc").string());
    EXPECT_EQ(infos[0].value2, 0);
    EXPECT_EQ(infos[1].text, "CMYK");
    EXPECT_EQ(infos[3].text, "CMYK-to-CMYK");

    Pass();
    EXPECT_EQ(LastRow(printer), std::make_pair(std::string("Starting..."), -2));
    EXPECT_EQ(LastRow(link), std::make_pair(std::string("Waiting..."), -2));
    EXPECT_EQ(LastRow(failing), std::make_pair(std::string("Waiting..."), -2));

    const size_t progressFrom = ui.messages.size();
    FinishRunningJob();
    Pass();
    std::vector<int32_t> progress;
    for (const auto& [text, value] : RowsOf(printer, progressFrom))
        if (value >= 0) progress.push_back(value);
    ASSERT_FALSE(progress.empty());
    for (size_t index = 1; index < progress.size(); ++index)
        EXPECT_GT(progress[index], progress[index - 1]);
    EXPECT_EQ(progress.back(), 1000);
    // The status line names the file the job wrote.
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 1/3 - 100% > {{SAVED}} " +
                                (BatchJobFolder() / "printer.icc").string());
    EXPECT_TRUE(fs::exists(BatchJobFolder() / "printer.icc"));
    EXPECT_EQ(LastRow(link), std::make_pair(std::string("Starting..."), -2));

    FinishRunningJob();
    Pass();
    FinishRunningJob();
    Pass();
    // A failed job reads why, in its row and on the status line, which counts it failed.
    const std::string why = "[!] Something needed was not found";
    EXPECT_EQ(LastRow(failing), std::make_pair(why, -2));
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 3/3 - 1 {{FAILED}} > " + why);
    EXPECT_TRUE(fs::exists(BatchJobFolder() / "link.icc"));
    EXPECT_FALSE(fs::exists(BatchJobFolder() / "failing.icc"));
}

TEST_F(VhAppABXBatchProfilerTest, AllJobsDoneWithoutFailureReportSuccess)
{
    Queue("only.icc", 5, {{"SrcType", "CMYK"}});
    Pass();
    FinishRunningJob();
    Pass();
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 1/1 - {{SUCCESS}} > {{SAVED}} " +
                                (BatchJobFolder() / "only.icc").string());
}

TEST_F(VhAppABXBatchProfilerTest, TheColourSpaceLabelFollowsTheKind)
{
    // colprof's FOGRA29 profile and an RGB profile of the system's colour data name the spaces
    // a job starts from when the window set no type.
    const std::string cmyk = std::string(VH_PRINTER_PEERS_DIR) + "/fogra29_qm_l300.icc";
    const char* const rgb = "/usr/share/color/icc/LStar-RGB.icc";
    const std::string notAProfile = (BatchJobFolder() / "note.icc").string();
    std::ofstream(notAProfile) << "no profile";
    const BatchJobLabelRow rows[] = {
        {"printer", 5, "CMYK", "", "", "", "", "CMYK"},
        {"printer without type", 5, "", "", "", "", "", "Unknown"},
        {"link", 1, "CMYK", "RGB", "dst.icc", "", "", "CMYK-to-RGB"},
        {"link preview", 1, "CMYK", "RGB", "dst.icc", "PreviewProfile", "", "RGB"},
        {"ink saving without destination", 4, "CMYK", "", "", "", "", "CMYK-to-CMYK"},
        {"tuner", 0, "CMYK", "CMYK", "", "", "", "Unknown"},
        {"link of two profiles", 1, "", "", rgb, "", cmyk, "CMYK-to-RGB"},
        {"the type before the profile", 1, "Lab", "", rgb, "", cmyk, "Lab-to-RGB"},
        {"ink saving of a profile", 4, "", "", "", "", cmyk, "CMYK-to-CMYK"},
        {"printer of a profile", 5, "", "", "", "", cmyk, "CMYK"},
        {"a destination that is missing", 1, "", "", "/nonexistent/dst.icc", "", cmyk, "Unknown"},
        {"a source that is no profile", 1, "", "", rgb, "", notAProfile, "Unknown"},
    };
    for (const BatchJobLabelRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<const char*, const char*>> options;
        if (*row.srcType) options.emplace_back("SrcType", row.srcType);
        if (*row.dstType) options.emplace_back("DstType", row.dstType);
        if (*row.dstProfile) options.emplace_back("DstProfile", row.dstProfile);
        if (*row.profileType) options.emplace_back("ProfileType", row.profileType);
        if (!row.srcProfile.empty()) options.emplace_back("SrcProfile", row.srcProfile.c_str());
        Queue("label.icc", row.kind, options);
        EXPECT_EQ(ui.WithCommand(VhABXBatchProfilerJobInfo).back().text, row.label);
        EXPECT_EQ(ui.WithCommand(VhABXBatchProfilerJobInfo).back().value2, 1);
    }
}

TEST_F(VhAppABXBatchProfilerTest, StopStartAndRemoveFollowTheSelection)
{
    const int32_t first = Queue("first.icc", 5, {{"SrcType", "CMYK"}});
    const int32_t second = Queue("second.icc", 5, {{"SrcType", "CMYK"}});
    Pass();

    // A waiting job: Stop, then Start puts it back in the queue.
    Select(std::to_string(second));
    EXPECT_EQ(ui.WithCommand(VhSupportsCommand).back().text, "eStopStr\neDeleteStr");
    // The buttons follow the selection at the next pass.
    Pass();
    EXPECT_EQ(Button(VhABXBatchProfilerStop), 1);
    EXPECT_EQ(Button(VhABXBatchProfilerStart), 0);
    Send(VhABXBatchProfilerStop);
    EXPECT_EQ(LastRow(second), std::make_pair(std::string("Stopped."), -2));
    EXPECT_EQ(Button(VhABXBatchProfilerStart), 1);
    EXPECT_EQ(Button(VhABXBatchProfilerStop), 0);
    Select(std::to_string(second));
    EXPECT_EQ(ui.WithCommand(VhSupportsCommand).back().text, "eStartStr\neDeleteStr");
    Send(VhABXBatchProfilerStart);
    EXPECT_EQ(LastRow(second), std::make_pair(std::string("Waiting..."), -2));

    // An empty selection selects nothing and sends no action list.
    const size_t before = ui.WithCommand(VhSupportsCommand).size();
    Select("");
    EXPECT_EQ(ui.WithCommand(VhSupportsCommand).size(), before + 3);
    Send(VhABXBatchProfilerStop);
    EXPECT_EQ(LastRow(second), std::make_pair(std::string("Waiting..."), -2));
    EXPECT_EQ(Button(VhABXBatchProfilerRemove), 0);

    // Remove of a waiting job takes its row away in the same pass.
    Select(std::to_string(second));
    Send(VhABXBatchProfilerRemove);
    const auto removed = ui.WithCommand(VhABXBatchProfilerRemove);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].value1, second);
    ASSERT_EQ(batch->GetJobs().size(), 1u);
    EXPECT_EQ(batch->GetJobs()[0].id, first);
    FinishRunningJob();
    Pass();
}

struct BatchRemovalRow
{
    const char* name;
    std::vector<size_t> removed;
    std::vector<size_t> kept;
};

TEST_F(VhAppABXBatchProfilerTest, RemovingTheFirstOrTheLastJobKeepsTheOthersInOrder)
{
    // No thread may run, so every job waits and Remove takes it in the same pass.
    VhGlobalDataSetLong("MaxProfilerThreads", 0);
    const std::vector<BatchRemovalRow> rows = {
        {"the first", {0}, {1, 2}},
        {"the last", {2}, {0, 1}},
        {"the first and the last", {0, 2}, {1}},
        {"all three", {0, 1, 2}, {}},
    };
    const auto selection = [](const std::vector<int32_t>& ids, const std::vector<size_t>& which)
    {
        std::string text;
        for (const size_t index : which)
            text += (text.empty() ? "" : " ") + std::to_string(ids[index]);
        return text;
    };
    for (const BatchRemovalRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < 3; ++i)
            ids.push_back(Queue("job" + std::to_string(i) + ".icc", 5, {{"SrcType", "CMYK"}}));
        Pass();
        Select(selection(ids, row.removed));
        Pass();
        EXPECT_EQ(Button(VhABXBatchProfilerRemove), 1);
        ui.messages.clear();
        Send(VhABXBatchProfilerRemove);
        std::vector<int32_t> rowsRemoved, expectedRemoved, left, expectedLeft;
        for (const auto& message : ui.WithCommand(VhABXBatchProfilerRemove))
            rowsRemoved.push_back(message.value1);
        for (const size_t index : row.removed)
            expectedRemoved.push_back(ids[index]);
        for (const auto& job : batch->GetJobs())
            left.push_back(job.id);
        for (const size_t index : row.kept)
            expectedLeft.push_back(ids[index]);
        EXPECT_EQ(rowsRemoved, expectedRemoved);
        EXPECT_EQ(left, expectedLeft);
        Select(selection(ids, row.kept));
        Send(VhABXBatchProfilerRemove);
        ASSERT_TRUE(batch->GetJobs().empty());
    }
}

TEST_F(VhAppABXBatchProfilerTest, AJobStoppedAtItsThirdReportAndStartedAgainWritesItsProfile)
{
    const int32_t id = Queue("restarted.icc", 5, {{"SrcType", "CMYK"}});
    Pass();
    for (int32_t step = 0; step < 3; ++step)
    {
        Pass();
        gate.Step();
    }
    Select(std::to_string(id));
    Send(VhABXBatchProfilerStop);
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Stopping..."), -2));
    // The body sees the stop at its next report.
    gate.Step();
    while (batch->HasRunningJob())
        std::this_thread::yield();
    Pass();
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Stopped."), -2));
    EXPECT_FALSE(fs::exists(BatchJobFolder() / "restarted.icc"));

    Send(VhABXBatchProfilerStart);
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Starting..."), -2));
    FinishRunningJob();
    Pass();
    EXPECT_EQ(LastRow(id), std::make_pair(std::string(""), 1000));
    EXPECT_TRUE(fs::exists(BatchJobFolder() / "restarted.icc"));
}

TEST_F(VhAppABXBatchProfilerTest, RemovingAComputingJobWaitsForItsBodyToEnd)
{
    const int32_t id = Queue("removed.icc", 5, {{"SrcType", "CMYK"}});
    Pass();
    Pass();
    gate.Step();
    Select(std::to_string(id));
    Send(VhABXBatchProfilerRemove);
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Deleting..."), -2));
    EXPECT_TRUE(ui.WithCommand(VhABXBatchProfilerRemove).empty());
    Pass();
    EXPECT_TRUE(ui.WithCommand(VhABXBatchProfilerRemove).empty());
    gate.Step();
    while (batch->HasRunningJob())
        std::this_thread::yield();
    Pass();
    const auto removed = ui.WithCommand(VhABXBatchProfilerRemove);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].value1, id);
    EXPECT_TRUE(batch->GetJobs().empty());
    EXPECT_FALSE(fs::exists(BatchJobFolder() / "removed.icc"));
}

namespace
{
// The installed report writer for as long as the object lives: it holds its side thread until
// the test lets it go. Going away lets it go and waits for it to leave, so a failed test does not
// leave a side thread that blocks the window's end.
class BatchReportHold
{
public:
    BatchReportHold() : m_SeamsBefore(VhGetProfilingSeams())
    {
        VhProfilingSeams seams = m_SeamsBefore;
        seams.writeReport = [this](const VhFileSpec&, const VhFileSpec&) { Write(); };
        VhSetProfilingSeams(seams);
    }
    ~BatchReportHold()
    {
        Release();
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [this] { return !m_Inside; });
        }
        VhSetProfilingSeams(m_SeamsBefore);
    }
    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }

private:
    void Write()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Entered = true;
        m_Inside = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Released; });
        m_Inside = false;
        m_Changed.notify_all();
    }

    VhProfilingSeams m_SeamsBefore;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Entered = false;
    bool m_Inside = false;
    bool m_Released = false;
};
} // namespace

// The removed job stays "Deleting..." while its side work runs, and goes once that has ended.
TEST_F(VhAppABXBatchProfilerTest, RemovingAJobWaitsForItsRunningSideWork)
{
    application.GetPreferences()->SetString("PrefsReportOptions/DefaultReportSavePath",
                                            (BatchJobFolder() / "reports").string().c_str());
    BatchReportHold hold;
    const int32_t id = Queue("side.icc", 5, {{"SrcType", "CMYK"}}, 1 << 2);
    Pass();
    FinishRunningJob();
    // One pass takes the job's outcome, a later one starts its side work.
    for (int32_t pass = 0; pass < 4 && !batch->GetJobs()[0].sideThread; ++pass)
        Pass();
    ASSERT_NE(batch->GetJobs()[0].sideThread, nullptr);
    hold.WaitUntilEntered();
    Select(std::to_string(id));
    Send(VhABXBatchProfilerRemove);
    Pass();
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Deleting..."), -2));
    EXPECT_TRUE(ui.WithCommand(VhABXBatchProfilerRemove).empty());
    ASSERT_EQ(batch->GetJobs().size(), 1u);
    const VhJobProcessingThread* side = batch->GetJobs()[0].sideThread;
    ASSERT_NE(side, nullptr);
    hold.Release();
    while (side->IsRunning())
        std::this_thread::yield();
    Pass();
    const auto removed = ui.WithCommand(VhABXBatchProfilerRemove);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].value1, id);
    EXPECT_TRUE(batch->GetJobs().empty());
}

TEST_F(VhAppABXBatchProfilerTest, ClosingTheWindowWaitsForARunningJob)
{
    Queue("closed.icc", 5, {{"SrcType", "CMYK"}});
    Pass();
    Pass();
    gate.Step();
    ASSERT_TRUE(batch->HasRunningJob());
    // The close asks the body to stop and waits until it has ended, whether it notices the stop
    // or finishes first.
    gate.Open();
    Send(VhCloseWindow);
    EXPECT_EQ(VhAppABXBatchProfiler::PeekInstance(), nullptr);
    EXPECT_EQ(ui.WithCommand(VhCloseWindow).size(), 1u);
}

namespace
{
// How the target folder is changed after the job was queued.
enum class BatchTargetChange
{
    None,
    ReplacedByAFile,
    MadeReadOnly
};

struct BatchTargetRow
{
    const char* name;
    BatchTargetChange change;
    bool fails;
};
} // namespace

// A written profile asks the installed-profile list for a rescan; a target that cannot be written
// fails the job and asks for none.
TEST_F(VhAppABXBatchProfilerTest, ATargetFolderThatCannotBeWrittenFailsTheJobWithoutARescan)
{
    const BatchTargetRow rows[] = {
        {"a writable folder", BatchTargetChange::None, false},
        {"a folder that went away", BatchTargetChange::ReplacedByAFile, true},
        {"a folder made read-only", BatchTargetChange::MadeReadOnly, true},
    };
    for (const BatchTargetRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path folder = BatchJobFolder() / "target";
        fs::create_directories(folder);
        Queue("target/profile.icc", 5, {{"SrcType", "CMYK"}});
        if (row.change == BatchTargetChange::ReplacedByAFile)
        {
            // A file in the folder's place: no user, not even root, can write below it.
            fs::remove_all(folder);
            std::ofstream(folder.string()) << "not a folder";
        }
        else if (row.change == BatchTargetChange::MadeReadOnly)
        {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            // Root writes into read-only folders: the row only holds where the system refuses.
            if (access(folder.c_str(), W_OK) == 0)
            {
                fs::permissions(folder, fs::perms::owner_all);
                std::cerr << "skipped: this user may write into a read-only folder\n";
                Select(std::to_string(batch->GetJobs().back().id));
                Send(VhABXBatchProfilerRemove);
                Pass();
                fs::remove_all(folder);
                continue;
            }
        }
        VhProfileListMgr::Instance()->SetDirty(false);
        Pass();
        FinishRunningJob();
        Pass();
        ASSERT_EQ(batch->GetJobs().size(), 1u);
        const VhAppABXBatchProfiler::Job& job = batch->GetJobs()[0];
        EXPECT_EQ(job.status & VhAppABXBatchProfiler::Failed,
                  row.fails ? VhAppABXBatchProfiler::Failed : 0);
        const std::string written = (folder / "profile.icc").string();
        EXPECT_EQ(LastStatus(),
                  row.fails ? "< {{PROFILE}} 1/1 - 1 {{FAILED}} > [!] The profile could not be "
                              "written to " +
                                  written
                            : "< {{PROFILE}} 1/1 - {{SUCCESS}} > {{SAVED}} " + written);
        EXPECT_EQ(VhProfileListMgr::Instance()->IsDirty(), !row.fails);
        EXPECT_EQ(fs::exists(folder / "profile.icc"), !row.fails);
        Select(std::to_string(job.id));
        Send(VhABXBatchProfilerRemove);
        Pass();
        ASSERT_TRUE(batch->GetJobs().empty());
        if (fs::is_directory(folder)) fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
}

TEST_F(VhAppABXBatchProfilerTest, TheProfileManagerProgramGetsTheFileNameAsOneArgument)
{
    std::vector<std::vector<std::string>> launches;
    const auto launchBefore = VhSystem::SetLaunchFunction(
        [&launches](const std::vector<std::string>& arguments)
        {
            launches.push_back(arguments);
            return 0;
        });
    application.GetApplicationData().SetString("ProfileManagerExe", "/opt/stub manager");
    Queue("my \"best\" profile.icc", 5, {{"SrcType", "CMYK"}}, 2);
    Pass();
    FinishRunningJob();
    application.GetApplicationData().SetString("ProfileManagerExe", "");
    Queue("second.icc", 5, {{"SrcType", "CMYK"}}, 2);
    Pass();
    FinishRunningJob();
    Pass();
    VhSystem::SetLaunchFunction(launchBefore);
    ASSERT_EQ(launches.size(), 1u);
    const std::vector<std::string> expected = {"/opt/stub manager", "--report",
                                               "my \"best\" profile.icc"};
    EXPECT_EQ(launches[0], expected);
}

TEST(VhJobProcessingThreadTest, WorkWithoutItsServiceEndsNamingTheMissingStep)
{
    struct JobWorkRow
    {
        const char* name;
        int32_t flags;
        const char* text;
    };
    const JobWorkRow rows[] = {
        {"preview", VhJobProcessingThread::Preview,
         "The preview profile cannot be made in this program"},
        {"PDF report", VhJobProcessingThread::ReportPdf,
         "The profile report cannot be made in this program"},
        {"XML report", VhJobProcessingThread::ReportXml | VhJobProcessingThread::OpenReport,
         "The profile report cannot be made in this program"},
    };
    for (const JobWorkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* thread = new VhJobProcessingThread();
        thread->Setup(VhFileSpec("/tmp/job.icc"), row.flags);
        thread->SetReportSpec(VhFileSpec("/tmp/job.pdf"));
        thread->Start();
        thread->Stop();
        EXPECT_EQ(thread->GetError().GetCode(), VhUndefProc);
        EXPECT_STREQ(thread->GetError().GetText(), row.text);
        EXPECT_EQ(thread->GetReportSpec().GetPath(), "/tmp/job.pdf");
        thread->Release();
    }
}

TEST_F(VhAppABXBatchProfilerTest, TwoThreadsComputeSideBySideAndOneIsStopped)
{
    VhGlobalDataSetLong("MaxProfilerThreads", 2);
    const int32_t stopped = Queue("stopped.icc", 5, {{"SrcType", "CMYK"}});
    const int32_t finished = Queue("finished.icc", 4, {{"SrcType", "CMYK"}});
    Pass();
    EXPECT_EQ(LastRow(stopped), std::make_pair(std::string("Starting..."), -2));
    EXPECT_EQ(LastRow(finished), std::make_pair(std::string("Starting..."), -2));
    // Both are polled: each gets a progress request.
    Pass();
    Select(std::to_string(stopped));
    Send(VhABXBatchProfilerStop);
    EXPECT_EQ(LastRow(stopped), std::make_pair(std::string("Stopping..."), -2));
    // Both workers still wait before their first report; the stopped one leaves there.
    gate.Open();
    while (batch->HasRunningJob())
        std::this_thread::yield();
    Pass();
    EXPECT_EQ(LastRow(stopped), std::make_pair(std::string("Stopped."), -2));
    EXPECT_EQ(LastRow(finished), std::make_pair(std::string(""), 1000));
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 1/2 - 100% > {{SAVED}} " +
                                (BatchJobFolder() / "finished.icc").string());
    EXPECT_FALSE(fs::exists(BatchJobFolder() / "stopped.icc"));
    EXPECT_TRUE(fs::exists(BatchJobFolder() / "finished.icc"));
}

TEST_F(VhAppABXBatchProfilerTest, AJobStartedAgainWhileItStopsComputesAfresh)
{
    // A free thread slot, so that the start is looked at while the stopped body still runs.
    VhGlobalDataSetLong("MaxProfilerThreads", 2);
    const int32_t id = Queue("again.icc", 5, {{"SrcType", "CMYK"}});
    Pass();
    Pass();
    gate.Step();
    Select(std::to_string(id));
    Send(VhABXBatchProfilerStop);
    Send(VhABXBatchProfilerStart);
    // The stopped body leaves at its next report; the job waits for that and starts again.
    gate.Step();
    while (batch->HasRunningJob())
        std::this_thread::yield();
    Pass();
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Starting..."), -2));
    FinishRunningJob();
    Pass();
    EXPECT_EQ(LastRow(id), std::make_pair(std::string(""), 1000));
    EXPECT_EQ(batch->GetJobs()[0].status & VhAppABXBatchProfiler::Failed, 0);
    EXPECT_TRUE(fs::exists(BatchJobFolder() / "again.icc"));
}

namespace
{
struct BatchAfterJobRow
{
    const char* name;
    // Option bits given at AddJob and the request bits of 6108 after the job is done.
    int32_t optionBits;
    int32_t requests;
    bool failing;
    // The row's last texts after the work, in order.
    std::vector<std::string> texts;
    // 5312 and 5303 to the profile manager.
    bool profileManager;
    // The answer to the question over an existing preview; -1: there is none.
    int32_t previewAnswer = -1;
};
} // namespace

// After a written profile: the preview first, then the report, each in a side thread; the
// services that make them are not installed here, so each side thread ends naming its
// missing step, shown after "[!]" while the job stays finished. Open requests show their outcome
// or their error; a failed job, which wrote nothing, gets no side work and opens nothing.
TEST_F(VhAppABXBatchProfilerTest, ReportsPreviewsAndOpenRequestsFollowTheFinishedJob)
{
    const fs::path reports = BatchJobFolder() / "reports";
    application.GetPreferences()->SetString("PrefsReportOptions/DefaultReportSavePath",
                                            reports.string().c_str());
    const std::string noPreview = "[!] The preview profile cannot be made in this program";
    const std::string noReport = "[!] The profile report cannot be made in this program";
    const BatchAfterJobRow rows[] = {
        {"nothing asked", 0, 0, false, {}, false},
        {"a report asked when queued", 1 << 2, 0, false, {noReport}, false},
        {"a preview and an XML report asked after",
         0,
         (1 << 4) | (1 << 3),
         false,
         {noPreview, noReport},
         false},
        {"a report opened before one was made",
         0,
         1 << 6,
         false,
         {"[!] The specified file was not found."},
         false},
        {"the profile shown in the profile manager", 0, 1 << 9, false, {}, true},
        {"a failed job", 1 << 2, (1 << 4) | (1 << 9), true, {}, false},
        {"an existing preview kept",
         0,
         1 << 4,
         false,
         {"[!] Preview profile creation aborted."},
         false,
         0},
        {"an existing preview replaced", 0, 1 << 4, false, {noPreview}, false, 1},
    };
    for (const BatchAfterJobRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<const char*, const char*>> options = {{"SrcType", "CMYK"}};
        if (row.failing) options.emplace_back("BatchTestResult", "9");
        const fs::path existingPreview = BatchJobFolder() / "after_preview.icc";
        fs::remove(existingPreview);
        if (row.previewAnswer >= 0) std::ofstream(existingPreview) << "the user's preview";
        ui.answer = [&row](const VhUIRecorder::Message& message)
        {
            if (message.command == 1004)
                VhCommObject::Broadcast(
                    VhCommMessage(1006, message.value1, row.previewAnswer, "", 0));
            return 0;
        };
        const int32_t id = Queue("after.icc", 5, options, row.optionBits);
        Pass();
        FinishRunningJob();
        Pass();
        Select(std::to_string(id));
        const size_t mark = ui.messages.size();
        if (row.requests) Send(VhABXBatchProfilerOptions, row.requests);
        // Each side thread is started by one pass and its outcome taken by a later one.
        for (int32_t pass = 0; pass < 6; ++pass)
        {
            for (const VhAppABXBatchProfiler::Job& job : batch->GetJobs())
                while (job.sideThread && job.sideThread->IsRunning())
                    std::this_thread::yield();
            Pass();
        }
        std::vector<std::string> texts;
        for (const auto& [text, progress] : RowsOf(id, mark))
            if (!text.empty() && text != "Creating report..." &&
                text != "Creating preview profile...")
                texts.push_back(text);
        ui.answer = nullptr;
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(ui.WithCommand(1004).size(), row.previewAnswer >= 0 ? 1u : 0u);
        if (row.previewAnswer >= 0)
        {
            EXPECT_NE(ui.WithCommand(1004)[0].text.find(existingPreview.string()),
                      std::string::npos);
        }
        ASSERT_EQ(batch->GetJobs().size(), 1u);
        const VhAppABXBatchProfiler::Job& job = batch->GetJobs()[0];
        EXPECT_EQ(job.status & VhAppABXBatchProfiler::Failed,
                  row.failing ? VhAppABXBatchProfiler::Failed : 0);
        EXPECT_EQ(job.sideThread, nullptr);
        if (!row.failing)
        {
            EXPECT_EQ(job.status & (VhAppABXBatchProfiler::ReportToMake |
                                    VhAppABXBatchProfiler::PreviewToMake |
                                    VhAppABXBatchProfiler::ResultToOpen),
                      0);
        }
        if (row.profileManager)
        {
            EXPECT_EQ(RowsOf(id, mark).size(), 0u) << "showing the profile leaves the row";
        }
        const auto shown = ui.WithCommand(5312);
        const auto selected = ui.WithCommand(VhProfileMgrSelectProfile);
        EXPECT_EQ(shown.size(), row.profileManager ? 1u : 0u);
        if (row.profileManager)
        {
            ASSERT_EQ(selected.size(), 1u);
            EXPECT_EQ(selected[0].target, 0);
            EXPECT_EQ(selected[0].value1, -1);
            EXPECT_EQ(selected[0].text, "after.icc");
        }
        if (row.optionBits & (1 << 2))
        {
            EXPECT_EQ(fs::is_directory(reports), !row.failing);
        }
        Send(VhABXBatchProfilerRemove);
        Pass();
        ASSERT_TRUE(batch->GetJobs().empty());
        fs::remove_all(reports);
        ui.messages.clear();
    }
}

// A job's report lands in the report folder: the status line names it; a report that fails
// counts the job failed there and says why, and a later report that is made counts it done again.
TEST_F(VhAppABXBatchProfilerTest, TheStatusLineNamesTheReportOrWhyItFailed)
{
    const fs::path reports = BatchJobFolder() / "reports";
    application.GetPreferences()->SetString("PrefsReportOptions/DefaultReportSavePath",
                                            reports.string().c_str());
    application.GetPreferences()->SetString("PrefsReportOptions/DoOpenReports", "false");
    const VhProfilingSeams before = VhGetProfilingSeams();
    bool fail = true;
    VhProfilingSeams seams = before;
    seams.writeReport = [&fail](const VhFileSpec&, const VhFileSpec& report)
    {
        if (fail) VH_THROW(VhMissingICCTag);
        std::ofstream(report.GetPath().CStr()) << "report";
    };
    VhSetProfilingSeams(seams);
    const int32_t id = Queue("reported.icc", 1, {{"SrcType", "RGB"}, {"DstType", "CMYK"}}, 1 << 2);
    Pass();
    FinishRunningJob();
    PassUntilSideWorkEnds();
    const std::string why = "[!] The profile lacks a tag this work needs";
    EXPECT_EQ(LastRow(id), std::make_pair(why, -2));
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 1/1 - 1 {{FAILED}} > " + why);

    fail = false;
    Select(std::to_string(id));
    Send(VhABXBatchProfilerOptions, 1 << 2);
    PassUntilSideWorkEnds();
    EXPECT_EQ(LastRow(id), std::make_pair(std::string("Saved report."), -2));
    // Both files the job wrote, each with its folder.
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 1/1 - {{SUCCESS}} > {{SAVED}} " +
                                (BatchJobFolder() / "reported.icc").string() + ", " +
                                (reports / "reported.pdf").string());
    EXPECT_TRUE(fs::exists(reports / "reported.pdf"));
    // The list offers the report to be opened, and the profile's folder.
    Select(std::to_string(id));
    const auto offers = ui.WithCommand(VhSupportsCommand);
    int32_t word = -1;
    for (const auto& offer : offers)
        if (offer.value1 == VhABXBatchProfilerOptions) word = offer.value2;
    EXPECT_EQ(word & ((1 << 6) | (1 << 10)), (1 << 6) | (1 << 10));
    VhSetProfilingSeams(before);
    Send(VhABXBatchProfilerRemove);
    Pass();
    fs::remove_all(reports);
}

// With "Open profile reports automatically" a written report goes to the desktop's opener; an
// opener that finds no application for it says so with the report's path, for the user to open
// it by hand, and the status line still names both files written.
TEST_F(VhAppABXBatchProfilerTest, AWrittenReportIsOpenedOrTheUserIsToldWhyNot)
{
    const fs::path reports = BatchJobFolder() / "reports";
    application.GetPreferences()->SetString("PrefsReportOptions/DefaultReportSavePath",
                                            reports.string().c_str());
    application.GetPreferences()->SetString("PrefsReportOptions/DoOpenReports", "true");
    const VhProfilingSeams before = VhGetProfilingSeams();
    VhProfilingSeams seams = before;
    seams.writeReport = [](const VhFileSpec&, const VhFileSpec& report)
    { std::ofstream(report.GetPath().CStr()) << "report"; };
    VhSetProfilingSeams(seams);
    struct BatchOpenRow
    {
        const char* name;
        int opener;
        std::string row;
    };
    const std::string report = (reports / "opened.pdf").string();
    const std::string profile = (BatchJobFolder() / "opened.icc").string();
    const std::string why =
        "[!] There is no application associated with the given file name extension. File: " +
        report;
    const BatchOpenRow rows[] = {
        {"the opener shows it", 0, "Saved report."},
        {"no application for it", -3, why},
    };
    for (const BatchOpenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<std::string>> launches;
        const auto launchBefore = VhSystem::SetLaunchFunction(
            [&](const std::vector<std::string>& arguments)
            {
                launches.push_back(arguments);
                return row.opener;
            });
        const int32_t id =
            Queue("opened.icc", 1, {{"SrcType", "RGB"}, {"DstType", "CMYK"}}, 1 << 2);
        Pass();
        FinishRunningJob();
        PassUntilSideWorkEnds();
        VhSystem::SetLaunchFunction(launchBefore);
        EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", report}}));
        EXPECT_EQ(LastRow(id), std::make_pair(row.row, -2));
        const std::string saved = "{{SAVED}} " + profile + ", " + report;
        EXPECT_EQ(LastStatus(), "< {{PROFILE}} 1/1 - {{SUCCESS}} > " +
                                    (row.opener == 0 ? saved : why + " " + saved));
        Select(std::to_string(id));
        Send(VhABXBatchProfilerRemove);
        Pass();
        fs::remove_all(reports);
    }
    VhSetProfilingSeams(before);
}

// A report aimed at a folder that cannot take it fails before any report work, with the folder
// named in its row and on the status line; a folder that takes it gets the report.
TEST_F(VhAppABXBatchProfilerTest, AReportToAFolderThatCannotTakeItFailsAtOnceNamingTheFolder)
{
    const fs::path root = BatchJobFolder() / "reportfolders";
    fs::create_directories(root);
    std::ofstream(root / "plain") << "a file, not a folder";
    fs::create_directories(root / "locked");
    chmod((root / "locked").c_str(), 0555);
    // Root writes into any folder whatever its mode.
    const bool lockedRefuses = access((root / "locked").c_str(), W_OK) != 0;
    struct FolderRow
    {
        const char* name;
        fs::path folder;
        bool refused;
    };
    const FolderRow rows[] = {
        {"writable folder", root / "open", false},
        {"folder that cannot be made", root / "plain" / "reports", true},
        {"folder without write access", root / "locked", lockedRefuses},
    };
    application.GetPreferences()->SetString("PrefsReportOptions/DoOpenReports", "false");
    const VhProfilingSeams before = VhGetProfilingSeams();
    int32_t writes = 0;
    VhProfilingSeams seams = before;
    seams.writeReport = [&writes](const VhFileSpec&, const VhFileSpec& report)
    {
        ++writes;
        std::ofstream(report.GetPath().CStr()) << "report";
    };
    VhSetProfilingSeams(seams);
    for (const FolderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        application.GetPreferences()->SetString("PrefsReportOptions/DefaultReportSavePath",
                                                row.folder.string().c_str());
        writes = 0;
        const int32_t id =
            Queue("foldered.icc", 1, {{"SrcType", "RGB"}, {"DstType", "CMYK"}}, 1 << 2);
        Pass();
        FinishRunningJob();
        PassUntilSideWorkEnds();
        if (row.refused)
        {
            const std::string why =
                "[!] Report directory is not writable or does not exist! " + row.folder.string();
            EXPECT_EQ(writes, 0);
            EXPECT_EQ(LastRow(id).first.rfind(why, 0), 0u) << LastRow(id).first;
            EXPECT_NE(LastStatus().find("{{FAILED}} > " + why), std::string::npos) << LastStatus();
        }
        else
        {
            EXPECT_EQ(writes, 1);
            EXPECT_EQ(LastRow(id).first, "Saved report.");
            EXPECT_TRUE(fs::exists(row.folder / "foldered.pdf"));
        }
        Select(std::to_string(id));
        Send(VhABXBatchProfilerRemove);
        Pass();
    }
    VhSetProfilingSeams(before);
    chmod((root / "locked").c_str(), 0755);
    fs::remove_all(root);
}

namespace
{
// The engine's own computation, whose first run is held at its third progress report until the
// test lets it go on; the later runs are not held. The held run changes its profiler there, as a
// computation may before it is stopped.
class BatchEngineHold
{
public:
    int32_t Compute(VhProfilerRef profiler, VhICCProfileRef profile, VhProgress* progress)
    {
        BatchEngineRun run{this, profiler, progress, 0, false};
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            run.held = m_Runs++ == 0;
        }
        return VhCalcProfile(profiler, profile, &BatchEngineHold::Report, &run);
    }
    // Waits until the held run has made its third report.
    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Held; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }

private:
    struct BatchEngineRun
    {
        BatchEngineHold* hold;
        VhProfilerRef profiler;
        VhProgress* progress;
        int32_t reports;
        bool held;
    };

    static int32_t Report(int32_t value, int32_t maximum, void* data)
    {
        auto* run = static_cast<BatchEngineRun*>(data);
        if (run->held && ++run->reports == 3)
        {
            VhSetProfilerOption(run->profiler, "GridA2B0", "5");
            std::unique_lock<std::mutex> lock(run->hold->m_Mutex);
            run->hold->m_Held = true;
            run->hold->m_Changed.notify_all();
            run->hold->m_Changed.wait(lock, [run] { return run->hold->m_Released; });
        }
        return VhProgressCallback(value, maximum, run->progress);
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int32_t m_Runs = 0;
    bool m_Held = false;
    bool m_Released = false;
};

std::vector<char> BatchProfileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The creation date and the profile ID, which is taken over the date.
    for (const auto& [from, to] : {std::pair<size_t, size_t>(24, 36), {84, 100}})
        for (size_t index = from; index < to && index < bytes.size(); ++index)
            bytes[index] = 0;
    return bytes;
}
} // namespace

// The first run is stopped at its third report, so it has begun to work on its profiler; the job
// started again computes the profiler as it was queued, as the job behind it does from the start.
TEST_F(VhAppABXBatchProfilerTest, AStoppedEngineRunStartedAgainWritesWhatAnUnstoppedJobWrites)
{
    BatchEngineHold hold;
    VhAmbrixProfilerThread::SetComputeFunction(
        [&hold](VhProfilerRef profiler, VhICCProfileRef profile, VhProgress* progress)
        { return hold.Compute(profiler, profile, progress); });
    // A link of colprof's FOGRA29 and TR003 profiles on the smallest grid: short, yet with its
    // progress reports.
    const std::string source = std::string(VH_PRINTER_PEERS_DIR) + "/fogra29_qm_l300.icc";
    const std::string destination = std::string(VH_PRINTER_PEERS_DIR) + "/tr003_qm_l300.icc";
    const std::vector<std::pair<const char*, const char*>> options = {
        {"ProfileType", "DeviceLink"},
        {"SrcProfile", source.c_str()},
        {"DstProfile", destination.c_str()},
        {"GridA2B0", "3"},
        {"DLQuality", "4"}};
    // One file name in two folders: the name is the profile's description.
    fs::create_directories(BatchJobFolder() / "restarted");
    fs::create_directories(BatchJobFolder() / "unstopped");
    const int32_t restarted = Queue("restarted/job.icc", 1, options);
    const int32_t unstopped = Queue("unstopped/job.icc", 1, options);
    // One computation time for both, so that the stored settings agree to the byte.
    for (const VhAppABXBatchProfiler::Job& job : batch->GetJobs())
        static_cast<AmbrixProfiler*>(job.profiler)->SetClock([] { return uint32_t(1); });
    const auto done = [this](int32_t id)
    {
        for (const VhAppABXBatchProfiler::Job& job : batch->GetJobs())
            if (job.id == id) return (job.status & VhAppABXBatchProfiler::Done) != 0;
        return false;
    };

    Pass();
    hold.WaitUntilHeld();
    Select(std::to_string(restarted));
    Send(VhABXBatchProfilerStop);
    EXPECT_EQ(LastRow(restarted), std::make_pair(std::string("Stopping..."), -2));
    hold.Release();
    // One pass after each body's end: the stopped run ends, the job behind it computes.
    const auto passUntilDone = [this, &done](int32_t id)
    {
        while (!done(id))
        {
            while (batch->HasRunningJob())
                std::this_thread::yield();
            Pass();
        }
    };
    passUntilDone(unstopped);
    EXPECT_EQ(LastRow(restarted), std::make_pair(std::string("Stopped."), -2));
    EXPECT_FALSE(fs::exists(BatchJobFolder() / "restarted/job.icc"));

    Select(std::to_string(restarted));
    Send(VhABXBatchProfilerStart);
    passUntilDone(restarted);
    Pass();
    EXPECT_EQ(LastStatus(), "< {{PROFILE}} 2/2 - {{SUCCESS}} > {{SAVED}} " +
                                (BatchJobFolder() / "restarted/job.icc").string());
    const std::vector<char> again = BatchProfileBytes(BatchJobFolder() / "restarted/job.icc");
    ASSERT_GT(again.size(), 128u);
    EXPECT_TRUE(again == BatchProfileBytes(BatchJobFolder() / "unstopped/job.icc"));
}
