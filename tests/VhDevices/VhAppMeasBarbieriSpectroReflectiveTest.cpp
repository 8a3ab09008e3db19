#include "VhAppMeasBarbieriSpectroReflective.h"

#include "VhChartDefinition.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhMeasWindowTestHost.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhSystem.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTableTestClass = "barbieri Spectro LFP/Spectropad";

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
        const std::vector<std::vector<double>> colors = TableColors();
        ASSERT_FALSE(colors.empty());
        ExpectTableOrder({colors.front()}, {row.first});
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
} // namespace
