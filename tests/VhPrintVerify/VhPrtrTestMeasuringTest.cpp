#include "VhPrtrTestWindowFixture.h"

#include "VhChartDefinition.h"
#include "VhLibrary.h"

#include <string>
#include <vector>

namespace
{
constexpr const char* kMeasuringTable = "barbieri Spectro LFP/Spectropad";
constexpr const char* kMeasuringHandHeld = "eye-one";

// The printer test window with the scriptable test instrument as its one instrument.
class VhPrtrTestMeasuringTest : public VhAppPrtrTestWindowTest
{
protected:
    using ControlFunc = int32_t (*)(const char*, const char*, char*, int32_t);

    // The instrument classes answer their names and the table's questions; the library stays
    // loaded for the whole test, as a program keeps its plug-ins.
    void SetUp() override
    {
        VhAppPrtrTestWindowTest::SetUp();
        // The instrument keeps its state in its library, which stays loaded to the end of the
        // process when the module manager lets go of it.
        static VhWinLibrary* const kept = VhLoadLibrary(
            VhFileSpec(VhString(VH_TEST_INSTRUMENT_FOLDER "/libVhTestInstrument.so")));
        ASSERT_NE(kept, nullptr);
        VhMeasDeviceMgr::DeleteInstance();
        VhModuleMgr::DeleteInstance();
        VhSystem::SetSleepFunction([](int32_t) {});
        VhSystem::SetKeepAwakeFunction([](bool) {});
        VhSystem::SetBeepFunction([](int32_t) {});
        VhModuleMgr* modules = VhModuleMgr::GetInstance();
        VhFileSpec folder;
        folder.SetPath(VH_TEST_INSTRUMENT_FOLDER);
        modules->LoadLibraries(folder, 1);
        ASSERT_EQ(modules->GetLibraryCount(), 1);
        m_Control = reinterpret_cast<ControlFunc>(
            modules->GetLibrary(0)->GetProc("VhTestInstrumentControl"));
        ASSERT_NE(m_Control, nullptr);
        Control("Reset");
        std::string script;
        for (const char* name : {kMeasuringTable, kMeasuringHandHeld})
            script += std::string("class|") + name + "\nanswer|" + name + "|Name|" + name +
                      "\ntrigger|" + name + "\n";
        Control("Script", script + "answer|*|GetNewPageOk|0\n");
    }

    void TearDown() override
    {
        VhAppPrtrTestWindowTest::TearDown();
        window = nullptr;
        VhMeasDeviceMgr::DeleteInstance();
        if (m_Control) Control("End");
        EndPseudoDevices();
    }

    // A device manager of its own for each instrument chosen.
    static void UseInstrument(const char* name)
    {
        VhMeasDeviceMgr::DeleteInstance();
        VhMeasDeviceMgr::GetInstance()->SelectDevice(name);
    }

    void Control(const char* command, const std::string& text = "")
    {
        char answer[4096] = {};
        m_Control(command, text.c_str(), answer, int32_t(sizeof answer));
    }

    // Positions in the recorded messages: the busy messages to the window, and the table's chart
    // options (4612) from the measuring window.
    std::vector<std::string> Sequence() const
    {
        const int32_t meter = window->GetMeasWindow() ? window->GetMeasWindow()->GetHandle() : 0;
        std::vector<std::string> sequence;
        for (const VhUIRecorder::Message& message : ui.messages)
        {
            if (message.command == VhCustomCmd && message.text == "BusyMessage" &&
                message.target == window->GetHandle())
                sequence.push_back("busy " + std::to_string(message.value1));
            else if (message.command == VhMeasureWinTargetOpts && message.target == meter)
                sequence.push_back("strip");
        }
        return sequence;
    }

    ControlFunc m_Control = nullptr;
};
} // namespace

// Only the measuring table is told the strip file, under the busy message, when a measurement
// starts (8105 with 1) or a wedge is chosen; a hand-held instrument and the paper white test get
// nothing.
TEST_F(VhPrtrTestMeasuringTest, OnlyTheMeasuringTableGetsTheStripFile)
{
    struct StripFileRow
    {
        const char* name;
        const char* instrument;
        // Commands with their value1; the sequence is that of the last.
        std::vector<std::pair<int32_t, int32_t>> steps;
        std::vector<std::string> sequence;
    };
    const std::vector<StripFileRow> rows = {
        {"the table, Media Wedge V3",
         kMeasuringTable,
         {{VhPrtrTestJobActivated, 1}},
         {"busy 1", "strip", "busy 0"}},
        {"the table, another wedge chosen",
         kMeasuringTable,
         {{VhPrtrTestWedge, 1}},
         {"busy 1", "strip", "busy 0"}},
        {"a hand-held instrument", kMeasuringHandHeld, {{VhPrtrTestJobActivated, 1}}, {}},
        {"the table started again on the paper white test",
         kMeasuringTable,
         {{VhPrtrTestPaperWhite, 0}, {VhPrtrTestJobActivated, 1}},
         {}},
    };
    for (const StripFileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        UseInstrument(row.instrument);
        OpenWindow();
        for (const auto& [command, value1] : row.steps)
            Send(command, value1);
        ASSERT_NE(window->GetMeasWindow(), nullptr);
        ASSERT_NE(window->GetMeasWindow()->GetDevice(), nullptr);
        EXPECT_EQ(Sequence(), row.sequence);
        if (!row.sequence.empty())
        {
            // The table set up the wedge's own chart.
            const VhTestWedge& wedge = window->GetWedges().GetAt(window->GetWedgeIndex());
            EXPECT_EQ(VhChartDefinition::GetInstance().chartName,
                      VhFileSpec(wedge.file).GetBaseName());
        }
        window->Release();
        window = nullptr;
    }
}

// Only a start the user asks for lets the measuring window open its instrument by itself; a
// chosen wedge and the end of a measurement clear the measuring window's marks and its current
// patch, and the end closes it after that.
TEST_F(VhPrtrTestMeasuringTest, StartsSetTheStartFlagAndEndsResetTheMarks)
{
    UseInstrument(kMeasuringHandHeld);
    OpenWindow();
    Send(VhPrtrTestJobActivated, 1);
    VhAppMeasReflectiveBase* meter = window->GetMeasWindow();
    ASSERT_NE(meter, nullptr);
    const int32_t handle = meter->GetHandle();
    EXPECT_TRUE(meter->GetAutoOpen());
    EXPECT_EQ(meter->GetCurrentPatch(), 0);

    const auto marksReset = [&]
    {
        for (const VhUIRecorder::Message& message : ui.messages)
            if (message.command == VhColorMarkColors && message.target == handle &&
                message.text == "255 255 0")
                return true;
        return false;
    };
    Send(VhPrtrTestWedge, 1);
    ASSERT_EQ(window->GetMeasWindow(), meter);
    EXPECT_FALSE(meter->GetAutoOpen());
    EXPECT_TRUE(marksReset());
    EXPECT_EQ(meter->GetCurrentPatch(), -1);

    Send(VhPrtrTestJobActivated, 0);
    EXPECT_EQ(window->GetMeasWindow(), nullptr);
    EXPECT_TRUE(marksReset());
}
