#include "VhAppMeasBarbieriSpectroReflective.h"

#include "VhChartDefinition.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhMeasDeviceMgr.h"
#include "VhMeasWindowTestHost.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhSystem.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* kTableTestClass = "barbieri Spectro LFP/Spectropad";
constexpr const char* kSpectropad = "barbieri Spectropad";

// CMYK patches: patch i has cyan i % 100 and black i / 2.
VhColorChart TableTestChart(int32_t patches)
{
    VhMatrix device(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        device.SetColumn(i, VhVector(4, VhColorTypeCMYK, 1.0 * (i % 100), 20.0, 0.0, 0.5 * i));
    return VhColorChart(device, VhMatrix(), nullptr);
}

// A reflectance spectrum of 36 bands, as the table reads them.
std::string TableTestSpectrum(double value)
{
    std::string text;
    for (int i = 0; i < 36; ++i)
        text += (i ? " " : "") + std::to_string(value);
    return text;
}

class VhAppMeasBarbieriSpectroReflectiveTest : public VhMeasWindowTestHost
{
protected:
    void SetUp() override
    {
        VhMeasWindowTestHost::SetUp();
        m_SavedChart = VhChartDefinition::GetInstance();
        VhChartDefinition::GetInstance() = VhChartDefinition();
    }

    void TearDown() override
    {
        RemoveTableChartFile();
        VhChartDefinition::GetInstance() = m_SavedChart;
        VhMeasWindowTestHost::TearDown();
    }

    static void RemoveTableChartFile()
    {
        const VhFileSpec spec = VhChartDefinition::GetInstance().GetUserFileSpec();
        if (VhSystem::FileExists(spec)) VhSystem::DeleteFile(spec);
    }

    // The user's chart-definition file of the table with one chart block.
    static void WriteTableChart(const char* chart,
                                const std::vector<std::pair<const char*, const char*>>& keys)
    {
        VhDataBase data;
        for (const auto& [key, value] : keys)
            data.SetString(VhString(chart) + "/" + key, value);
        const VhFileSpec spec = VhChartDefinition::GetInstance().GetUserFileSpec();
        VhFileSpec folder;
        folder.SetPath(spec.GetDirectory());
        if (!DirExists(folder)) VhSystem::CreateDirectoryTree(folder);
        data.WriteFile(spec);
    }

    void ScriptTable(const std::string& name, const std::string& more = "")
    {
        Script(std::string("class|") + kTableTestClass + "\nanswer|*|Name|" + name +
               "\nanswer|*|GetNewPageOk|0\nanswer|*|Observer|2\nanswer|*|Illuminant|D50\n" + more);
    }

    // A window kept open at the end of the chart, with the table opened; the user file of the
    // chart definitions is named by the window, so chart blocks are written after it was made.
    VhAppMeasBarbieriSpectroReflective* NewTable()
    {
        auto* window = new VhAppMeasBarbieriSpectroReflective();
        window->SetDeviceName(kTableTestClass);
        window->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, 0);
        return window;
    }

    static void SetUpChart(VhAppMeasBarbieriSpectroReflective* window, int32_t patches,
                           int32_t rowLength, const char* chart)
    {
        window->Init(nullptr);
        window->SetChart(TableTestChart(patches), rowLength);
        window->PositionDevice(chart);
    }

    static void Idle(VhAppMeasBarbieriSpectroReflective* window)
    {
        window->HandleMessage(VhCommMessage(VhIdleMessage, 0, 0));
    }

    // The device's queries from the mark on, as "key=value".
    std::vector<std::string> TableQueriesSince(size_t mark)
    {
        std::vector<std::string> out;
        const std::vector<VhTestInstrumentCall> calls = Calls();
        for (size_t i = mark; i < calls.size(); ++i)
            if (calls[i].operation == "Query") out.push_back(calls[i].key + "=" + calls[i].value);
        return out;
    }

    static bool HasQuery(const std::vector<std::string>& queries, const std::string& query)
    {
        for (const std::string& q : queries)
            if (q == query) return true;
        return false;
    }

    // The colours the table received, as (type, values).
    std::vector<std::vector<double>> TableColors()
    {
        std::vector<std::vector<double>> colors;
        std::istringstream lines(Control("Colors"));
        std::string line;
        while (std::getline(lines, line))
        {
            EXPECT_EQ(line.substr(0, 5), "Lab :");
            std::istringstream numbers(line.substr(5));
            std::vector<double> values;
            double value = 0.0;
            while (numbers >> value)
                values.push_back(value);
            colors.push_back(values);
        }
        return colors;
    }

    VhChartDefinition m_SavedChart;
};

// The expected colour of a patch, as the virtual device's ink model reads it.
std::vector<double> TableExpectedLab(int32_t patch)
{
    VhObjectPtr<VhCMYKInkModelTrafo> ink(new VhCMYKInkModelTrafo, true);
    const VhVector lab = VhConvertColor(
        VhColorTypeLab,
        ink->Apply(TableTestChart(patch + 1).GetData(VhColorClassDevice).GetColumn(patch)));
    return {lab.GetValue(0), lab.GetValue(1), lab.GetValue(2)};
}

void ExpectTableOrder(const std::vector<std::vector<double>>& colors,
                      const std::vector<int32_t>& patches)
{
    ASSERT_EQ(colors.size(), patches.size());
    for (size_t h = 0; h < patches.size(); ++h)
    {
        SCOPED_TRACE(testing::Message() << "position " << h << ", patch " << patches[h]);
        const std::vector<double> expected = TableExpectedLab(patches[h]);
        ASSERT_EQ(colors[h].size(), 3u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(colors[h][c], expected[c], 1e-4);
    }
}

// Two pages of 10 x 5 on a row-major grid of 10 x 10: each run gets the expected Lab of its page in
// the table's order, readings arrive during the run, the table asks for the next page, and the
// complete chart sends the head home.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, TwoPageRunMeasuresTheChartInTableOrder)
{
    VhUIRecorder ui;
    ScriptTable("barbieri Spectro LFP");
    VhAppMeasBarbieriSpectroReflective* window = NewTable();
    WriteTableChart("Two pages", {{"PatchesPerPageY", "5"}});
    SetUpChart(window, 100, 10, "Two pages");
    const VhChartDefinition& chart = VhChartDefinition::GetInstance();
    ASSERT_EQ(chart.patchesPerPageX, 10);
    ASSERT_EQ(chart.patchesPerPageY, 5);
    ASSERT_EQ(chart.numberOfPages, 2);
    Control("Colors");

    size_t mark = Calls().size();
    window->DoMeasurement();
    ASSERT_NE(window->GetMeasureThread(), nullptr);
    EXPECT_EQ(window->GetPage(), 1);
    EXPECT_TRUE(HasQuery(TableQueriesSince(mark), "SetActualRow=0"));
    std::vector<int32_t> order;
    for (int32_t h = 0; h < 50; ++h)
        order.push_back(h / 10 + (h % 10) * 5);
    ExpectTableOrder(TableColors(), order);
    Control("WaitBlocked");

    // Readings during the run: column + row x X + (page - 1) x Y x X, then into the row-major
    // grid as i / H + W x (i % H).
    struct TableReadingRow
    {
        const char* line;
        int32_t stored;
    };
    const std::string spectrum = TableTestSpectrum(0.5);
    const std::string tabbed = [&]
    {
        std::string text = spectrum;
        for (char& c : text)
            if (c == ' ') c = '\t';
        return text;
    }();
    const TableReadingRow readings[] = {
        {"2\t3\t1\t", 36}, // 63
        {"0\t3\t1\t", 31}, // page 0 counts as 1: 13
        {"1\t0\t0\t", 0},  // 0
        {"1\t9\t4\t", 94}, // 49, the last of the page
        {"2\t9\t4\t", 99}, // 99, the last of the chart
    };
    for (const TableReadingRow& row : readings)
    {
        SCOPED_TRACE(row.line);
        Script(std::string("answer|*|GetLastMeasData|") + row.line + tabbed);
        Idle(window);
        EXPECT_TRUE(window->IsPatchMeasured(row.stored));
    }
    // Dropped: past the chart, a negative column or row, no values.
    const char* dropped[] = {"3\t0\t0\t", "1\t-1\t0\t", "1\t0\t-1\t"};
    const int32_t measuredBefore = window->GetMeasuredCount();
    for (const char* line : dropped)
    {
        SCOPED_TRACE(line);
        Script(std::string("answer|*|GetLastMeasData|") + line + tabbed);
        Idle(window);
    }
    Script("answer|*|GetLastMeasData|1\t5\t2\t");
    Idle(window);
    EXPECT_EQ(window->GetMeasuredCount(), measuredBefore);

    // The table asks for page 2: the user is told, the table confirmed and restarted. An empty
    // answer or "0" asks nothing.
    struct TablePageRow
    {
        const char* answer;
        bool shown;
    };
    const TablePageRow pages[] = {{"2", true}, {"0", false}, {"", false}};
    for (const TablePageRow& row : pages)
    {
        SCOPED_TRACE(row.answer);
        Script(std::string("answer|*|GetNewPageOk|") + row.answer);
        ui.messages.clear();
        mark = Calls().size();
        Idle(window);
        const std::vector<std::string> queries = TableQueriesSince(mark);
        EXPECT_EQ(HasQuery(queries, "SetNewPageOk="), row.shown);
        EXPECT_EQ(HasQuery(queries, "StartMeasurement="), row.shown);
        bool asked = false;
        for (const VhUIRecorder::Message& message : ui.WithCommand(VhInformationMessage))
            if (message.text == "Please put page 2 on the measuring table." && message.value2 == -2)
                asked = true;
        EXPECT_EQ(asked, row.shown);
    }
    Script("answer|*|GetLastMeasData|");

    // The run ends: the page's readings are read in full and stored in the table's order.
    std::string pageReadings;
    for (int32_t i = 0; i < 50; ++i)
        pageReadings += "reading|*|refl|" + TableTestSpectrum(0.4) + "\n";
    Script(pageReadings + "reading|*|refl|\n");
    Control("FinishRun");
    window->GetMeasureThread()->Stop();
    Idle(window);
    EXPECT_EQ(window->GetMeasureThread(), nullptr);
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_TRUE(window->IsPatchMeasured(i / 10 + 10 * (i % 10))) << i;
    EXPECT_FALSE(window->IsComplete());

    // The current patch in row 4 starts page 2 at patch X x Y.
    window->SetCurrentPatch(4);
    Control("Colors");
    window->DoMeasurement();
    EXPECT_EQ(window->GetPage(), 2);
    order.clear();
    for (int32_t h = 0; h < 50; ++h)
        order.push_back(50 + h / 10 + (h % 10) * 5);
    ExpectTableOrder(TableColors(), order);
    Control("WaitBlocked");
    Script(pageReadings + "reading|*|refl|\n");
    Control("FinishRun");
    window->GetMeasureThread()->Stop();
    ui.messages.clear();
    mark = Calls().size();
    Idle(window);
    EXPECT_TRUE(window->IsComplete());
    EXPECT_EQ(window->GetCurrentPatch(), -1);
    EXPECT_TRUE(HasQuery(TableQueriesSince(mark), "GoHome="));
    const std::vector<VhUIRecorder::Message> startStop = ui.WithCommand(VhMeasureWinStartStop);
    ASSERT_FALSE(startStop.empty());
    EXPECT_EQ(startStop.back().value1, 0);
    bool completeShown = false;
    for (const VhUIRecorder::Message& message : ui.WithCommand(VhMeasureWinComplete))
        completeShown =
            completeShown || (message.value1 == 1 && message.text == "Measurement is complete");
    EXPECT_TRUE(completeShown);
    window->Close();
}

struct TableStartRow
{
    const char* name;
    int32_t patches;
    int32_t current;
    int32_t page;
    int32_t first;
};

// Row 4 with Y = 5 is page 2; on a one-page chart that page lies past the chart, so the run
// measures page 1 again.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, TheCurrentRowChoosesThePage)
{
    const TableStartRow rows[] = {
        {"two pages, row 3", 100, 3, 1, 0},  {"two pages, row 4", 100, 4, 2, 50},
        {"one page, row 3", 50, 3, 1, 0},    {"one page, row 4", 50, 4, 1, 0},
        {"51 patches, row 4", 51, 4, 2, 50},
    };
    for (const TableStartRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptTable("barbieri Spectro LFP");
        VhAppMeasBarbieriSpectroReflective* window = NewTable();
        WriteTableChart("Paged", {{"PatchesPerPageY", "5"}});
        // Five patches per line, ten lines per page.
        SetUpChart(window, row.patches, 5, "Paged");
        ASSERT_EQ(VhChartDefinition::GetInstance().patchesPerPageX, (row.patches + 4) / 5);
        VhChartDefinition::GetInstance().patchesPerPageX = 10;
        window->SetCurrentPatch(row.current);
        Control("Colors");
        window->StartTableMeasurement();
        EXPECT_EQ(window->GetPage(), row.page);
        // No early return while the run is on: the window must end it below.
        const std::vector<std::vector<double>> colors = TableColors();
        EXPECT_FALSE(colors.empty());
        if (!colors.empty()) ExpectTableOrder({colors.front()}, {row.first});
        Control("WaitBlocked");
        window->HandleMessage(VhCommMessage(VhMeasureWinStartStop, window->GetHandle(), 0));
        window->GetMeasureThread()->Stop();
        EXPECT_FALSE(window->GetMeasureThread()->IsRunning());
        window->Close();
    }
}

// Cancelling from the user interface or closing the device ends the thread and gives the device
// back.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, CancelAndCloseEndTheRun)
{
    for (const bool byClose : {false, true})
    {
        SCOPED_TRACE(byClose ? "CloseDevice" : "4610 0");
        Control("Reset");
        ScriptTable("barbieri Spectro LFP", "reading|*|refl|\n");
        VhAppMeasBarbieriSpectroReflective* window = NewTable();
        WriteTableChart("Cancelled", {{"PatchesPerPageY", "5"}});
        SetUpChart(window, 50, 5, "Cancelled");
        window->SetCurrentPatch(0);
        window->DoMeasurement();
        ASSERT_NE(window->GetMeasureThread(), nullptr);
        Control("WaitBlocked");
        if (byClose)
        {
            window->CloseDevice();
            EXPECT_EQ(window->GetMeasureThread(), nullptr);
            EXPECT_EQ(window->GetDevice(), nullptr);
            EXPECT_EQ(Live(), 0);
        }
        else
        {
            window->HandleMessage(VhCommMessage(VhMeasureWinStartStop, window->GetHandle(), 0));
            window->GetMeasureThread()->Stop();
            Idle(window);
            EXPECT_EQ(window->GetMeasureThread(), nullptr);
            EXPECT_EQ(window->GetCurrentPatch(), -1);
        }
        EXPECT_GE(CountCalls("Query", "CancelMeasurement"), 1);
        window->Close();
        EXPECT_EQ(Live(), 0);
    }
}

struct TableSetUpRow
{
    const char* name;
    const char* deviceName;
    std::vector<std::pair<const char*, const char*>> keys;
    int32_t patches;
    int32_t rowLength;
    double patchWidth;
    double patchHeight;
    double chartHeight;
    int32_t current;
    const char* moveHead;
    const char* chartText;
};

// The chart set-up sizes the patches from the chart (the Spectropad's patch height is fixed) and
// describes the chart to the table; only the large table's head moves to the first corner.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, ChartSetUpSizesThePatches)
{
    const TableSetUpRow rows[] = {
        {"Spectropad",
         "barbieri Spectropad",
         {{"PatchesPerPageY", "5"}, {"PatchGapY", "2"}, {"ChartHeight", "300"}},
         20,
         5,
         10.0,
         10.0,
         60.0,
         19,
         nullptr,
         "20 1 40 60 4 5 10 10 0 2"},
        {"width 200 over 10 with gap 1",
         "barbieri Spectro LFP",
         {{"ChartWidth", "200"}, {"PatchGapX", "1"}},
         100,
         10,
         19.0,
         10.0,
         100.0,
         0,
         "MoveHead=ABS\t1000\t0",
         "100 1 200 100 10 10 19 10 1 0"},
        // "%.0f" rounds an exact half to even.
        {"width 100.5",
         "barbieri Spectro LFP",
         {{"ChartWidth", "100.5"}},
         100,
         10,
         10.05,
         10.0,
         100.0,
         0,
         "MoveHead=ABS\t1000\t0",
         "100 1 100 100 10 10 10 10 0 0"},
    };
    for (const TableSetUpRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptTable(row.deviceName, "answer|*|GetTargetCorners|1000 0\\n0 0\\n0 500\\n1000 500\\n");
        VhUIRecorder ui;
        VhAppMeasBarbieriSpectroReflective* window = NewTable();
        WriteTableChart("Set up", row.keys);
        // The kept condition goes back to the table; the aperture has none and takes "1".
        Preferences().SetKeyString(VhString(kTableTestClass) + "-MeasurementCondition", "3");
        Preferences().Remove(VhString(kTableTestClass) + "-ApertureSize");
        const size_t mark = Calls().size();
        SetUpChart(window, row.patches, row.rowLength, "Set up");
        const std::vector<std::string> queries = TableQueriesSince(mark);
        EXPECT_TRUE(HasQuery(queries, "MeasurementCondition=3"));
        EXPECT_TRUE(HasQuery(queries, "ApertureSize=1"));
        const VhChartDefinition& chart = VhChartDefinition::GetInstance();
        EXPECT_DOUBLE_EQ(chart.patchWidth, row.patchWidth);
        EXPECT_DOUBLE_EQ(chart.patchHeight, row.patchHeight);
        EXPECT_DOUBLE_EQ(chart.chartHeight, row.chartHeight);
        EXPECT_EQ(window->GetCurrentPatch(), row.current);
        std::vector<std::string> moves;
        for (const std::string& query : queries)
            if (query.rfind("MoveHead=", 0) == 0) moves.push_back(query);
        if (row.moveHead)
            EXPECT_EQ(moves, std::vector<std::string>{row.moveHead});
        else
            EXPECT_TRUE(moves.empty());
        const std::vector<VhUIRecorder::Message> options = ui.WithCommand(VhMeasureWinTargetOpts);
        ASSERT_EQ(options.size(), 1u);
        EXPECT_EQ(options[0].value1, 1);
        EXPECT_EQ(options[0].text, row.chartText);
        const std::vector<VhUIRecorder::Message> data = ui.WithCommand(VhMeasureWinTargetOptsData);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back().value1, VhAppMeasBarbieriSpectroReflective::SetUpEnd);
        window->Close();
    }
}

// Four answer lines become "x<TAB>y" lines; a new text is saved once, the same text again not.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, TargetCornersAreSavedWhenNew)
{
    ScriptTable("barbieri Spectro LFP",
                "answer|*|GetTargetCorners|1000 0\\n0 0\\n0 500\\n1000 500\\n");
    VhUIRecorder ui;
    VhAppMeasBarbieriSpectroReflective* window = NewTable();
    window->Init(nullptr);
    const VhFileSpec file = VhChartDefinition::GetInstance().GetUserFileSpec();
    RemoveTableChartFile();
    window->SetTargetCorners("1 2 3 4 5 6 7 8");
    const char* corners = "1000\t0\n0\t0\n0\t500\n1000\t500";
    EXPECT_STREQ(VhChartDefinition::GetInstance().targetCorners.CStr(), corners);
    ASSERT_TRUE(VhSystem::FileExists(file));
    VhDataBase saved;
    saved.ReadFile(file);
    EXPECT_STREQ(saved.GetString("Default/TargetCornerStr", "").CStr(), corners);
    const std::vector<VhUIRecorder::Message> data = ui.WithCommand(VhMeasureWinTargetOptsData);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back().value1, VhAppMeasBarbieriSpectroReflective::TargetCorners);
    EXPECT_EQ(data.back().text, corners);

    RemoveTableChartFile();
    window->SetTargetCorners("");
    EXPECT_FALSE(VhSystem::FileExists(file));
    Script("answer|*|GetTargetCorners|1 2\\n3 4\\n5 6\\n7 8");
    window->SetTargetCorners("");
    EXPECT_TRUE(VhSystem::FileExists(file));
    EXPECT_EQ(CountCalls("Query", "SetTargetCorners"), 1);
    window->Close();
}

struct TableOptionRow
{
    int32_t id;
    const char* text;
    std::vector<std::string> queries;
    // -1: no answer to the user interface.
    int32_t replyId;
    const char* replyText;
    int32_t replyValue2;
    // The preference the answer is stored under; nullptr: none.
    const char* stored;
};

// The chart options the user interface sends, and what the window answers, by option id.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, ChartOptionsTravelBothWays)
{
    ScriptTable("barbieri Spectro LFP",
                "answer|*|AutoPositioning|1\nanswer|*|MarkerPositioning|0\n"
                "answer|*|MeasurementCondition|M1\nanswer|*|ApertureSize|6\n"
                "answer|*|GetPosition|12 34\nanswer|*|GetTargetCorners|1 2\\n3 4\\n5 6\\n7 8");
    VhAppMeasBarbieriSpectroReflective* window = NewTable();
    window->Init(nullptr);
    const std::string prefix = std::string(kTableTestClass) + "-";
    const TableOptionRow rows[] = {
        {0,
         "9 9 9 9 9 9 9 9",
         {"SetTargetCorners=9 9 9 9 9 9 9 9", "GetTargetCorners="},
         0,
         "1\t2\n3\t4\n5\t6\n7\t8",
         0,
         nullptr},
        {1, "", {}, -1, "", 0, nullptr},
        {1, "100 200", {"GetPosition=100 200", "Name=", "GetPosition="}, 1, "12 34", 0, nullptr},
        {2, "", {}, -1, "", 0, nullptr},
        {2, "1", {"AutoPositioning=1"}, 2, "1", 0, nullptr},
        {3, "2", {"Observer=2"}, 3, "2", 2, "Observer"},
        {3, "-1", {"Observer=-1"}, 3, "2", -1, nullptr},
        {4, "1", {"Illuminant=1"}, 4, "D50", 1, "Illuminant"},
        {5, "0", {"MeasurementCondition=0"}, 5, "M1", 0, "MeasurementCondition"},
        {6, "3", {"ApertureSize=3"}, 6, "6", 3, "ApertureSize"},
        {7, "0", {"DoAutoPositioning=", "AutoPositioning=0"}, 2, "1", 0, nullptr},
        {8, "1", {"MarkerPositioning=1"}, 8, "0", 0, nullptr},
        {9, "", {}, -1, "", 0, nullptr},
        {10, "1", {}, -1, "", 0, nullptr},
    };
    const char* options[] = {"Observer", "Illuminant", "MeasurementCondition", "ApertureSize"};
    for (const TableOptionRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "id " << row.id << " text \"" << row.text << "\"");
        for (const char* option : options)
            Preferences().Remove((prefix + option).c_str());
        VhUIRecorder ui;
        const size_t mark = Calls().size();
        window->HandleMessage(
            VhCommMessage(VhMeasureWinTargetOptsData, window->GetHandle(), row.id, row.text));
        EXPECT_EQ(TableQueriesSince(mark), row.queries);
        const std::vector<VhUIRecorder::Message> replies =
            ui.WithCommand(VhMeasureWinTargetOptsData);
        if (row.replyId < 0)
            EXPECT_TRUE(replies.empty());
        else
        {
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0].value1, row.replyId);
            EXPECT_EQ(replies[0].text, row.replyText);
            EXPECT_EQ(replies[0].value2, row.replyValue2);
        }
        for (const char* option : options)
        {
            const bool expected = row.stored && std::string(row.stored) == option;
            EXPECT_EQ(Preferences().FindKey((prefix + option).c_str()) >= 0, expected) << option;
        }
    }

    // The head's position is asked once; an empty answer is reported as it is.
    Script("answer|*|GetPosition|");
    {
        VhUIRecorder ui;
        const size_t mark = Calls().size();
        window->HandleMessage(
            VhCommMessage(VhMeasureWinTargetOptsData, window->GetHandle(), 1, "5 5"));
        EXPECT_EQ(TableQueriesSince(mark),
                  (std::vector<std::string>{"GetPosition=5 5", "Name=", "GetPosition="}));
        const std::vector<VhUIRecorder::Message> replies =
            ui.WithCommand(VhMeasureWinTargetOptsData);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].value1, 1);
        EXPECT_EQ(replies[0].text, "");
    }

    // The ten chart numbers from the user interface go to the definition, the table and the file.
    RemoveTableChartFile();
    const char* chartText = "120 3 210 297 8 5 20 30 2 1";
    window->HandleMessage(VhCommMessage(VhMeasureWinTargetOpts, window->GetHandle(), 0, chartText));
    const VhChartDefinition& chart = VhChartDefinition::GetInstance();
    EXPECT_EQ(chart.numberOfPatches, 120);
    EXPECT_EQ(chart.numberOfPages, 3);
    EXPECT_DOUBLE_EQ(chart.chartWidth, 210.0);
    EXPECT_EQ(chart.patchesPerPageX, 8);
    EXPECT_EQ(chart.patchesPerPageY, 5);
    EXPECT_DOUBLE_EQ(chart.patchHeight, 30.0);
    EXPECT_DOUBLE_EQ(chart.patchGapY, 1.0);
    EXPECT_EQ(CountCalls("Query", "SetChartOpts"), 1);
    EXPECT_TRUE(VhSystem::FileExists(chart.GetUserFileSpec()));
    window->Close();
}

struct TableStoreRow
{
    const char* name;
    const char* deviceName;
    int32_t layout;
    // The patch the user selects first (3013), which sets the Spectropad's line; -1: none.
    int32_t selected;
    int32_t index;
    int32_t stored;
    int32_t current;
};

// A reading in the table's order goes to its place in the chart's grid.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, ReadingsGoFromTableOrderToTheGrid)
{
    const TableStoreRow rows[] = {
        {"row-major H 4 x W 6", "barbieri Spectro LFP", 6, -1, 5, 7, 7},
        {"column-major", "barbieri Spectro LFP", -4, -1, 5, 5, 5},
        {"Spectropad row-major, line 1", kSpectropad, 6, 1, 5, 8, 1},
        {"Spectropad column-major, line 1", kSpectropad, -4, 5, 5, 9, 5},
    };
    for (const TableStoreRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* window = new VhAppMeasBarbieriSpectroReflective();
        window->SetDeviceName(row.deviceName);
        window->SetChart(TableTestChart(24), row.layout);
        if (row.selected >= 0)
            window->HandleMessage(
                VhCommMessage(VhColorSelection, window->GetHandle(), row.selected, "", 1));
        window->StorePatchMeasurement(row.index, VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0));
        EXPECT_TRUE(window->IsPatchMeasured(row.stored));
        EXPECT_EQ(window->GetMeasuredCount(), 1);
        EXPECT_EQ(window->GetCurrentPatch(), row.current);
        window->Release();
    }
    auto* empty = new VhAppMeasBarbieriSpectroReflective();
    try
    {
        empty->StorePatchMeasurement(0, VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0));
        ADD_FAILURE() << "stored without a grid";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhUnexpectedErr);
    }
    empty->Release();
}

// Without a device stopping tells the user interface only, and the patch is no longer current.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, StopWithoutADeviceOnlyTellsTheWindow)
{
    ScriptTable("barbieri Spectro LFP");
    VhUIRecorder ui;
    auto* window = new VhAppMeasBarbieriSpectroReflective();
    window->SetChart(TableTestChart(24), 6);
    window->SetCurrentPatch(3);
    ui.messages.clear();
    window->StartStop(false);
    EXPECT_TRUE(Calls().empty());
    const std::vector<VhUIRecorder::Message> startStop = ui.WithCommand(VhMeasureWinStartStop);
    ASSERT_EQ(startStop.size(), 1u);
    EXPECT_EQ(startStop[0].value1, 0);
    EXPECT_EQ(window->GetCurrentPatch(), -1);
    window->Release();
}

// A table that does not return from its run keeps its device: the window forgets both, and
// neither is given back or destroyed while the call runs.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, ARunThatDoesNotEndKeepsItsDevice)
{
    ScriptTable("barbieri Spectro LFP", std::string("stubborn|") + kTableTestClass + "\n");
    VhAppMeasBarbieriSpectroReflective* window = NewTable();
    WriteTableChart("Stubborn", {{"PatchesPerPageY", "5"}});
    SetUpChart(window, 50, 5, "Stubborn");
    window->SetRunStopWait(0);
    window->DoMeasurement();
    ASSERT_NE(window->GetMeasureThread(), nullptr);
    Control("WaitBlocked");
    const VhObjectPtr<VhBarbieriMeasureThread> run(window->GetMeasureThread());
    window->CloseDevice();
    EXPECT_EQ(window->GetMeasureThread(), nullptr);
    EXPECT_TRUE(run->IsInTable());
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_EQ(Live(), 1);
    EXPECT_EQ(VhMeasDeviceMgr::GetInstance()->GetOpenDeviceCount(), 1);
    window->Close();
    EXPECT_EQ(Live(), 1);
    // The table returns in the end; the device goes with the manager.
    Control("FinishRun");
    while (run->IsInTable())
        std::this_thread::yield();
    // The next window to give back a device gives the returned run back as well.
    NewTable()->Release();
    EXPECT_EQ(run->GetRefCount(), 1);
}

struct TableSelectionRow
{
    const char* deviceName;
    int32_t current;
    int32_t partPosition;
    bool tellsRow;
};

// Selecting a patch moves only the Spectropad, which starts its next line there; the large table
// only hears that the chart is not complete.
TEST_F(VhAppMeasBarbieriSpectroReflectiveTest, SelectionMovesOnlyTheSpectropad)
{
    const TableSelectionRow rows[] = {
        {"barbieri Spectro LFP", 0, 0, false},
        {kSpectropad, 7, 2, true},
    };
    for (const TableSelectionRow& row : rows)
    {
        SCOPED_TRACE(row.deviceName);
        Control("Reset");
        ScriptTable(row.deviceName);
        VhAppMeasBarbieriSpectroReflective* window = NewTable();
        WriteTableChart("Selected", {{"PatchesPerPageY", "5"}});
        SetUpChart(window, 20, 5, "Selected");
        window->SetCurrentPatch(0);
        VhUIRecorder ui;
        const size_t mark = Calls().size();
        window->HandleMessage(VhCommMessage(VhColorSelection, window->GetHandle(), 7, "", 1));
        EXPECT_EQ(window->GetCurrentPatch(), row.current);
        EXPECT_EQ(window->GetPartPosition(), row.partPosition);
        EXPECT_EQ(HasQuery(TableQueriesSince(mark), "SetActualRow=2"), row.tellsRow);
        const std::vector<VhUIRecorder::Message> complete = ui.WithCommand(VhMeasureWinComplete);
        ASSERT_EQ(complete.size(), 1u);
        EXPECT_EQ(complete[0].value1, 0);
        EXPECT_EQ(complete[0].value2, 1);
        window->Close();
    }
}
} // namespace
