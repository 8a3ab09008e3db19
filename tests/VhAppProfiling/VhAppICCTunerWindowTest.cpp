#include "VhAppICCTunerWindow.h"

#include "VhCommandFactory.h"
#include "VhDataBase.h"
#include "VhICCProfilerWindowTestTools.h"
#include "VhTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kTunerTestOpen = 4200;
constexpr int32_t kTunerTestLoadICC = 4201;
constexpr int32_t kTunerTestICCName = 4202;
constexpr int32_t kTunerTestLoadRef = 4203;
constexpr int32_t kTunerTestRefPane = 4204;
constexpr int32_t kTunerTestLoadMeas = 4205;
constexpr int32_t kTunerTestMeasPane = 4206;
constexpr int32_t kTunerTestSave = 4209;
const char* const kTunerTestChart = "/usr/share/color/icc/FOGRA29L.ti3";

// colprof's profile of the FOGRA29 data: the profile the tuner starts from.
fs::path TunerTestProfile()
{
    return fs::path(VH_PRINTER_PEERS_DIR) / "fogra29_qm_l300.icc";
}

struct TunerCheck
{
    double mean = 99.0;
    double p95 = 99.0;
    double max = 99.0;
};

// profcheck's dE2000 of a profile on measurements: mean, 95th percentile and largest.
TunerCheck TunerProfCheck(const fs::path& ti3, const fs::path& profile)
{
    const VhCommandResult run =
        VhRunCommand("profcheck -v2 -k " + VhQuoted(ti3) + " " + VhQuoted(profile));
    std::vector<double> errors;
    size_t at = 0;
    while ((at = run.output.find('[', at)) != std::string::npos)
        errors.push_back(std::atof(run.output.c_str() + ++at));
    TunerCheck check;
    if (run.status != 0 || errors.empty()) return check;
    std::sort(errors.begin(), errors.end());
    double sum = 0.0;
    for (double error : errors)
        sum += error;
    check.mean = sum / double(errors.size());
    check.p95 = errors[(errors.size() * 95) / 100];
    check.max = errors.back();
    return check;
}

// A tuner opened by the dispatcher, with the recording user interface.
class VhAppICCTunerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const VhCommandFactory factory = VhFindCommandFactory(kTunerTestOpen);
        ASSERT_NE(factory, nullptr);
        factory(VhCommMessage(kTunerTestOpen, 0, 0));
        const auto opened = ui.WithCommand(kTunerTestOpen);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].target, 0);
        handle = opened[0].value1;
        window = static_cast<VhAppICCTunerWindow*>(VhCommObject::FromHandle(handle));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (VhCommObject::FromHandle(handle)) Send(1101);
    }
    void Send(int32_t command, const std::string& text = std::string())
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, 0, text.c_str(), 0));
    }

    VhUIRecorder ui;
    int32_t handle = 0;
    VhAppICCTunerWindow* window = nullptr;
};
} // namespace

// One chart file gives both data sets and both panes; the save queues a printer job on the
// profile with the chart's data; 1101 closes the window and ends the model.
TEST_F(VhAppICCTunerWindowTest, ChartAndProfileMakeAQueuedPrinterJob)
{
    EXPECT_STREQ(window->ClassName(), "VhCommObject");
    RecordingQueue queue;
    Send(kTunerTestLoadICC, TunerTestProfile().string());
    ASSERT_FALSE(ui.WithCommand(kTunerTestICCName).empty());
    EXPECT_EQ(ui.WithCommand(kTunerTestICCName).back().text, TunerTestProfile().string());
    EXPECT_EQ(ui.WithCommand(kTunerTestICCName).back().target, handle);

    Send(kTunerTestLoadRef, kTunerTestChart);
    EXPECT_EQ(window->GetRefData().GetRows(), 4);
    EXPECT_EQ(window->GetRefData().GetCols(), 1485);
    EXPECT_EQ(window->GetMeasData().GetRows(), 3);
    EXPECT_EQ(window->GetMeasData().GetCols(), 1485);
    EXPECT_FALSE(ui.WithCommand(kTunerTestRefPane).empty());
    EXPECT_FALSE(ui.WithCommand(kTunerTestMeasPane).empty());

    // A file that is no chart is refused and the data stay.
    const fs::path garbage = VhTestFolder() / "garbage.txt";
    std::ofstream(garbage) << "no chart here\n";
    EXPECT_NE(VhErrorOf([&] { Send(kTunerTestLoadMeas, garbage.string()); }).GetCode(), 0);
    EXPECT_EQ(window->GetMeasData().GetCols(), 1485);

    Send(kTunerTestSave, (VhTestFolder() / "tuned.icc").string());
    ASSERT_EQ(queue.jobs.size(), 1u);
    EXPECT_EQ(queue.opened, 1);
    const RecordingQueue::Job& job = queue.jobs[0];
    EXPECT_EQ(job.path, (VhTestFolder() / "tuned.icc").string());
    EXPECT_EQ(job.kind, 0);
    EXPECT_EQ(job.format, 0);
    EXPECT_EQ(job.options, 0);
    EXPECT_EQ(VhTestStr(job.settings.GetString("ProfileType", "")), "Printer");
    EXPECT_EQ(VhTestStr(job.settings.GetString("RefProfile", "")), TunerTestProfile().string());

    Send(1101);
    EXPECT_EQ(ui.WithCommand(1101).size(), 1u);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
}

// Nothing checks the data before the queue: what the computation makes of it belongs to the job
// list.
TEST_F(VhAppICCTunerWindowTest, SaveWithoutMeasuredDataStillQueuesAJob)
{
    RecordingQueue queue;
    Send(kTunerTestLoadICC, TunerTestProfile().string());
    Send(kTunerTestSave, (VhTestFolder() / "empty.icc").string());
    ASSERT_EQ(queue.jobs.size(), 1u);
    EXPECT_EQ(VhTestStr(queue.jobs[0].settings.GetString("RefProfile", "")),
              TunerTestProfile().string());
    EXPECT_TRUE(window->GetMeasData().GetCols() == 0);
    // A save without a name is refused before anything is queued.
    const VhError error = VhErrorOf([&] { Send(kTunerTestSave, ""); });
    EXPECT_EQ(error.GetCode(), VhArgErr);
    EXPECT_EQ(queue.jobs.size(), 1u);
}

// The FOGRA29 chart printed through colprof's profile on a press whose tone drifted (fakeread's
// power of 1.2 on the output): the tuned profile predicts that print better than the profile it
// started from.
TEST_F(VhAppICCTunerWindowTest, TunedProfileFitsTheDriftedPrintBetter)
{
    const fs::path folder = VhTestFolder();
    WriteTi1FromTi3(kTunerTestChart, folder / "print.ti1");
    const VhCommandResult print =
        VhRunCommand("cd " + VhQuoted(folder) + " && fakeread -l -0 1.2 " +
                     VhQuoted(TunerTestProfile()) + " print");
    ASSERT_EQ(print.status, 0) << print.output;

    // profcheck looks at the device-to-Lab tables only; the inverse tables are kept small.
    ComputingQueue queue(
        {{"GridB2A0", "9"}, {"GridB2A1", "9"}, {"GridB2A2", "9"}, {"GridGamut", "9"}});
    Send(kTunerTestLoadICC, TunerTestProfile().string());
    Send(kTunerTestLoadRef, (folder / "print.ti3").string());
    Send(kTunerTestSave, (folder / "tuned.icc").string());
    ASSERT_EQ(queue.codes.size(), 1u);
    ASSERT_EQ(queue.codes[0], 0);

    const TunerCheck before = TunerProfCheck(folder / "print.ti3", TunerTestProfile());
    const TunerCheck after = TunerProfCheck(folder / "print.ti3", folder / "tuned.icc");
    std::printf("profcheck -k dE2000 on the drifted print: start mean %.3f 95%% %.3f max %.3f, "
                "tuned mean %.3f 95%% %.3f max %.3f\n",
                before.mean, before.p95, before.max, after.mean, after.p95, after.max);
    EXPECT_LT(after.mean, before.mean);
    EXPECT_LT(after.p95, before.p95);
    EXPECT_LT(after.max, before.max);
}
