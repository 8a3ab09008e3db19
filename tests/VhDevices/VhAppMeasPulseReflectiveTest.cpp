/*
 * Checks the window that copies strips and spots held in a Pulse instrument onto a chart. The
 * first idle tick does most of the work: it synchronises, compares the instrument's target
 * definition with the chart, may ask the user, and then fetches or clears the stored data. The
 * tests script the instrument, play the user through a recorder that answers questions, and
 * compare queries, stored patches and status texts. They also cover a lost connection, a poll
 * error, the battery warning and the choice of strip by the user. A last test without an
 * instrument checks how numbers are put into translated texts.
 */
#include "VhAppMeasPulseReflective.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhSystem.h"
#include "VhMeasWindowTestHost.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Patch i is CMYK (4i, 100 - 4i, 5, 0), so each patch differs; the last of 24 is (92, 8, 5, 0).
// Beyond 26 patches the first two channels would leave the range 0 to 100.
VhColorChart PulseTestChart(int32_t patches)
{
    VhMatrix device(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        device.SetColumn(i, VhVector(4, VhColorTypeCMYK, 4.0 * i, 100.0 - 4.0 * i, 5.0, 0.0));
    return VhColorChart(device, VhMatrix(), nullptr);
}

class VhAppMeasPulseReflectiveTest : public VhMeasWindowTestHost
{
protected:
    // The extra lines come after the defaults, and a later answer to the same key wins: the
    // battery test replaces the default level 3 this way.
    void ScriptPulse(const std::string& more = "")
    {
        Script(
            "class|Pulse\nanswer|Pulse|Name|Pulse\ntrigger|Pulse\nanswer|Pulse|BatteryStatus|3\n" +
            more);
    }

    // Readings of L* 10, 11, ...; an entry of -1 is an empty reading.
    static std::string PulseReadings(const std::vector<int32_t>& lightness)
    {
        // Unlike a handheld strip, no empty reading is added at the end, because the window knows
        // how many readings a strip has. An empty one is scripted only where -1 stands: {10, -1}
        // gives L* 10 and then nothing.
        std::string lines;
        for (const int32_t l : lightness)
            lines += l < 0 ? std::string("reading|Pulse||\n")
                           : "reading|Pulse|Lab|" + std::to_string(l) + " 0 0\n";
        return lines;
    }

    // `rowLength` is positive for patches per row in a row-major chart and negative for patches
    // per column in a column-major one. With 24 patches, 6 and -4 both make a grid 6 wide and 4
    // high. The caller releases the window.
    VhAppMeasPulseReflective* OpenPulse(int32_t patches, int32_t rowLength, int32_t mode,
                                        bool ignoreTargetId)
    {
        auto* window = new VhAppMeasPulseReflective();
        window->SetDeviceName("Pulse");
        window->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, 0);
        window->Init(nullptr);
        window->HandleMessage(
            VhCommMessage(VhMeasureWinIgnoreTID, window->GetHandle(), ignoreTargetId ? 1 : 0));
        window->SetChart(PulseTestChart(patches), rowLength);
        window->SetMeasureMode(mode);
        // Keeps readings on the patches they arrive for, so the stored patches can be predicted.
        window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 1,
                                            "AppMeasReflectiveBase.OverrideScanAlignment"));
        return window;
    }

    // The device's queries from the mark on, as "key=value".
    std::vector<std::string> PulseQueriesSince(size_t mark)
    {
        // Only queries are kept; Open, Close, Measure and colour calls are dropped, which lets a
        // test compare the dialogue with the instrument alone.
        std::vector<std::string> out;
        const std::vector<VhTestInstrumentCall> calls = Calls();
        for (size_t i = mark; i < calls.size(); ++i)
            if (calls[i].operation == "Query") out.push_back(calls[i].key + "=" + calls[i].value);
        return out;
    }

    static std::vector<int32_t> StoredPatches(VhAppMeasReflectiveBase* window)
    {
        // The result is in ascending patch order, not in reading order, so expected lists have to
        // be sorted too.
        std::vector<int32_t> stored;
        for (int32_t i = 0; i < window->GetDeviceValues().GetCols(); ++i)
            if (window->IsPatchMeasured(i)) stored.push_back(i);
        return stored;
    }
};

// Init is left out on purpose, so the window has no device. Commands must then give an empty
// string and the receive methods must return without an error.
TEST_F(VhAppMeasPulseReflectiveTest, WithoutADeviceNothingIsSent)
{
    ScriptPulse();
    auto* window = new VhAppMeasPulseReflective();
    EXPECT_EQ(window->SendCommand("Strips", VhString("")), VhString(""));
    window->ReceiveStrip(0);
    window->ReceiveSpots(2);
    EXPECT_TRUE(Calls().empty());
    window->Release();
}

// `failures` holds script lines that are used up one per call, `code` is 0 for success, and an
// entry of `calls` is operation, blank, key, which is why "Close " ends in a blank.
struct PulseReconnectRow
{
    const char* name;
    const char* failures;
    int32_t code;
    std::vector<std::string> calls;
};

// Error 39 counts as a lost connection: the window closes and opens the device and sends the
// command once more. A second 39 is reported as VhMeasDeviceNotFound instead of starting another
// round. Any other error, here 43, is passed on unchanged and without reopening.
TEST_F(VhAppMeasPulseReflectiveTest, ALostConnectionIsReconnectedOnce)
{
    const PulseReconnectRow rows[] = {
        {"lost once",
         "fail|Pulse|Query:Strips|39|gone\n",
         0,
         {"Query Strips", "Close ", "Open ", "Query Strips"}},
        {"lost twice",
         "fail|Pulse|Query:Strips|39|gone\nfail|Pulse|Query:Strips|39|gone\n",
         VhMeasDeviceNotFound,
         {"Query Strips", "Close ", "Open ", "Query Strips"}},
        {"another error", "fail|Pulse|Query:Strips|43|busy\n", 43, {"Query Strips"}},
    };
    for (const PulseReconnectRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptPulse(std::string("answer|Pulse|Strips|1,2\n") + row.failures);
        auto* window = OpenPulse(24, 6, 2, false);
        // This tick must not use up the scripted failure of Strips. No target definition is
        // scripted, and without one the poll ends before it asks for the strips.
        window->HandleMessage(VhCommMessage(VhIdleMessage, 0, 0));
        // The check after the command shows that reconnecting drops this state, which proves
        // something only if it was set before.
        ASSERT_TRUE(window->IsSynchronised());
        const size_t mark = Calls().size();
        VhString answer;
        EXPECT_EQ(VhErrorCodeOf([&] { answer = window->SendCommand("Strips", VhString("")); }),
                  row.code);
        if (row.code == 0)
        {
            EXPECT_EQ(answer, VhString("1,2"));
        }
        std::vector<std::string> calls;
        const std::vector<VhTestInstrumentCall> all = Calls();
        for (size_t i = mark; i < all.size(); ++i)
            calls.push_back(all[i].operation + " " + all[i].key);
        EXPECT_EQ(calls, row.calls);
        // A reconnection makes the next poll synchronise again.
        EXPECT_EQ(window->IsSynchronised(), row.code == 43);
        window->Release();
    }
}

// `definition` and `spots` are the instrument's replies, `answer` is given to each yes/no
// question, and a null `status` means that no status line is expected.
struct PulseFirstPollRow
{
    const char* name;
    const char* definition;
    const char* spots;
    int32_t answer;
    std::vector<std::string> queries;
    int32_t questions;
    bool verified;
    const char* status;
};

// Six patches per line make four lines, so a strip length of 4 fits and 5 does not. Yes to the
// first question keeps the strips and copies them; no clears them, after which the definition is
// read again. A definition that is missing or does not fit clears the strips without a question.
// Two spots held lead to a second question, and yes there clears the spots.
TEST_F(VhAppMeasPulseReflectiveTest, TheFirstPollSynchronisesOrClearsTheStoredData)
{
    // The fields are separated by a carriage return here and by a blank in the case that does not
    // fit; the window has to find them in both.
    const char* fits = "Total Patches: 24\rStrip Length: 4";
    const PulseFirstPollRow rows[] = {
        {"fitting, yes",
         fits,
         "0",
         1,
         {"Sync=", "SendTargetDefinition=", "Spots=", "Strips="},
         1,
         true,
         "Synchronizing strip 1"},
        {"fitting, no",
         fits,
         "0",
         0,
         {"Sync=", "SendTargetDefinition=", "ClearStripData=", "Spots=", "SendTargetDefinition=",
          "Strips="},
         1,
         true,
         nullptr},
        {"not fitting",
         "Total Patches: 24 Strip Length: 5",
         "0",
         1,
         {"Sync=", "SendTargetDefinition=", "ClearStripData=", "Spots=", "SendTargetDefinition=",
          "ClearStripData="},
         0,
         false,
         nullptr},
        {"no definition",
         "",
         "0",
         1,
         {"Sync=", "SendTargetDefinition=", "ClearStripData=", "Spots=", "SendTargetDefinition="},
         0,
         false,
         "Please measure TID"},
        {"spots thrown away",
         fits,
         "2",
         1,
         {"Sync=", "SendTargetDefinition=", "Spots=", "ClearSpotData=", "Strips="},
         2,
         true,
         "Synchronizing strip 1"},
        {"spots kept",
         fits,
         "2",
         0,
         {"Sync=", "SendTargetDefinition=", "ClearStripData=", "Spots=", "SendTargetDefinition=",
          "Strips="},
         2,
         true,
         nullptr},
    };
    for (const PulseFirstPollRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        // The list of strips is scripted empty, so the poll reaches the Strips query but has
        // nothing to copy, and no readings are needed.
        ScriptPulse(std::string("answer|Pulse|SendTargetDefinition|") + row.definition +
                    "\nanswer|Pulse|Spots|" + row.spots + "\nanswer|Pulse|Strips|\n");
        auto* window = OpenPulse(24, 6, 2, false);
        VhUIRecorder ui;
        // Stands in for the user: the reply is sent from inside the handler, to the number the
        // question carried in value1, so it has arrived by the time the question returns.
        ui.answer = [&row](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskYesNo)
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, row.answer));
            return 0;
        };
        const size_t mark = Calls().size();
        window->HandleMessage(VhCommMessage(VhIdleMessage, 0, 0));
        EXPECT_EQ(PulseQueriesSince(mark), row.queries);
        EXPECT_EQ(static_cast<int32_t>(ui.WithCommand(VhAskYesNo).size()), row.questions);
        EXPECT_EQ(window->IsTargetIdVerified(), row.verified);
        EXPECT_TRUE(window->IsSynchronised());
        // The whole exchange, questions included, has to finish within the one tick.
        EXPECT_FALSE(window->IsSynchronising());
        std::vector<std::string> status;
        // Without the guidance that follows an accepted target.
        for (const auto& m : ui.WithCommand(VhMeasureWinShowStatus))
            if (m.target == 0 &&
                (m.text.rfind("Please measure ", 0) != 0 || m.text == "Please measure TID"))
                status.push_back(m.text);
        EXPECT_EQ(status,
                  row.status ? std::vector<std::string>{row.status} : std::vector<std::string>{});
        const auto warnings = ui.WithCommand(VhMeasureWinShowWarning);
        // Compares in both directions: the case that does not fit must warn exactly once, and no
        // other case may show this single warning.
        EXPECT_EQ(warnings.size() == 1 && warnings[0].text == "Wrong TID!",
                  std::string(row.name) == "not fitting");
        window->Release();
    }
}

struct PulseTargetRow
{
    int32_t rowLength;
    int32_t total;
    int32_t stripLength;
    bool matches;
};

// With four lines of six the strip length must be 4 and the total must fill six strips, rounded
// up: 21 / 4 = 5.25 passes as six, 20 gives five and 25 gives seven. With one patch per line a
// length of 24 accepts totals from 1 to 24, while the longer lengths tried match only with a total
// of exactly 24.
TEST_F(VhAppMeasPulseReflectiveTest, MatchesTargetAgainstTheChartsLines)
{
    const PulseTargetRow rows[] = {
        // 24 patches, 6 per line in 4 lines.
        {6, 20, 4, false},
        {6, 21, 4, true},
        {6, 24, 4, true},
        {6, 25, 4, false},
        {6, 24, 3, false},
        {6, 24, 5, false},
        {6, 24, 6, false},
        // One patch per line: 24 lines.
        {1, 24, 25, true},
        {1, 24, 99, true},
        {1, 24, 24, true},
        {1, 1, 24, true},
        {1, 0, 24, false},
        {1, 23, 25, false},
        {1, 25, 26, false},
        {1, 25, 24, false},
    };
    ScriptPulse();
    for (const PulseTargetRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rowLength) + ": " + std::to_string(row.total) + " in " +
                     std::to_string(row.stripLength));
        // A new window for each case, because the layout is given when the chart is set.
        auto* window = OpenPulse(24, row.rowLength, 2, false);
        EXPECT_EQ(window->MatchesTarget(row.total, row.stripLength), row.matches);
        window->Release();
    }
}

// Only a field the caller asks for has to be present. The reply lacks the strip length, so asking
// for both raises an error, while a null pointer for the length lets the total of 24 be read.
TEST_F(VhAppMeasPulseReflectiveTest, ATargetDefinitionWithoutItsFieldsIsAnUnexpectedReply)
{
    ScriptPulse("answer|Pulse|SendTargetDefinition|Total Patches: 24\n");
    auto* window = OpenPulse(24, 6, 2, false);
    int32_t total = 0;
    int32_t stripLength = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { window->GetTargetDefinition(&total, &stripLength); }),
              VhMeasureUnexpectedReply);
    EXPECT_TRUE(window->GetTargetDefinition(&total, nullptr));
    EXPECT_EQ(total, 24);
    window->Release();
}

struct PulseLengthRow
{
    int32_t patches;
    const char* text;
};

// The line count is written after "000" into a field two wide, filled from the left: 10 / 2 = 5
// gives "5 " and so "0005 DS", while 24 / 2 = 12 fills the field and gives "00012DS". Dropping the
// blank would change the length of the command.
TEST_F(VhAppMeasPulseReflectiveTest, TheLengthKeepsItsLeftAlignedField)
{
    // Two patches per line: the line count is half the patches.
    const PulseLengthRow rows[] = {{10, "0005 DS"}, {24, "00012DS"}};
    for (const PulseLengthRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        Control("Reset");
        ScriptPulse();
        // Opened with the target id still in use, so the message below is what switches it off and
        // sends the length.
        auto* window = OpenPulse(row.patches, 2, 2, false);
        const size_t mark = Calls().size();
        window->HandleMessage(VhCommMessage(VhMeasureWinIgnoreTID, window->GetHandle(), 1));
        EXPECT_EQ(PulseQueriesSince(mark),
                  std::vector<std::string>{std::string("SendReceive=") + row.text});
        window->Release();
    }
}

// `strip` counts from 0, `readings` uses -1 for an empty reading, and `stored` is in ascending
// order.
struct PulseStripRow
{
    const char* name;
    int32_t layout;
    int32_t strip;
    std::vector<int32_t> readings;
    int32_t code;
    std::vector<int32_t> stored;
};

// Strip 1 is grid column 1: patches 1, 7, 13, 19 when row-major and 4 to 7 when column-major. In
// the last strip, number 5, an empty second reading just leaves patch 11 out. In strip 4 it raises
// VhNoMeasurementData, but patches 4 and 10, read before it, stay stored.
TEST_F(VhAppMeasPulseReflectiveTest, StripsLandOnTheGridColumns)
{
    // 24 patches, W 6 and H 4 either way.
    const PulseStripRow rows[] = {
        {"row-major", 6, 1, {10, 11, 12, 13}, 0, {1, 7, 13, 19}},
        {"column-major", -4, 1, {10, 11, 12, 13}, 0, {4, 5, 6, 7}},
        {"last strip may be short", 6, 5, {10, -1, 12, 13}, 0, {5, 17, 23}},
        {"another strip may not", 6, 4, {10, 11, -1, 13}, VhNoMeasurementData, {4, 10}},
    };
    for (const PulseStripRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptPulse(PulseReadings(row.readings));
        auto* window = OpenPulse(24, row.layout, 2, false);
        VhUIRecorder ui;
        const size_t mark = Calls().size();
        EXPECT_EQ(VhErrorCodeOf([&] { window->ReceiveStrip(row.strip); }), row.code);
        // The window counts strips from 0 and the instrument from 1, so strip 1 is requested as 2.
        // The status text uses the instrument's number as well.
        EXPECT_EQ(PulseQueriesSince(mark).front(), "GetStripData=" + std::to_string(row.strip + 1));
        EXPECT_EQ(StoredPatches(window), row.stored);
        const auto status = ui.WithCommand(VhMeasureWinShowStatus);
        // The next line reads element 0 and needs at least one message.
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status[0].text, "Receiving strip " + std::to_string(row.strip + 1));
        window->Release();
    }
}

// Starting at patch 5, the end of the first row of six, the spots run on into the next row and
// land on 5, 6 and 7.
TEST_F(VhAppMeasPulseReflectiveTest, SpotsFillSuccessivePatches)
{
    ScriptPulse(PulseReadings({10, 11, 12}));
    // Mode 1 steps along the rows of a row-major chart.
    auto* window = OpenPulse(24, 6, 1, false);
    window->SetCurrentPatch(5);
    VhUIRecorder ui;
    const size_t mark = Calls().size();
    window->ReceiveSpots(3);
    EXPECT_EQ(StoredPatches(window), (std::vector<int32_t>{5, 6, 7}));
    std::vector<std::string> colours;
    const std::vector<VhTestInstrumentCall> calls = Calls();
    for (size_t i = mark; i < calls.size(); ++i)
        if (calls[i].operation == "SetPatchColor") colours.push_back(calls[i].value);
    // From the second reading on the previous one goes to the instrument.
    EXPECT_EQ(colours, (std::vector<std::string>{"0", "3", "3"}));
    // The digit before the colon is 1 when the message is addressed to the window itself. The
    // receiving text is not, and the empty text that ends the transfer is.
    std::vector<std::string> status;
    // The guidance for each next patch goes out as well.
    for (const auto& m : ui.WithCommand(VhMeasureWinShowStatus))
        if (m.text.rfind("Please", 0) != 0)
            status.push_back(std::to_string(m.target == window->GetHandle()) + ":" + m.text);
    EXPECT_EQ(status, (std::vector<std::string>{"0:Receiving 3 spot measurements", "1:"}));
    window->Release();
}

struct PulseBatteryRow
{
    const char* level;
    bool alert;
};

// Level 1 brings up the alert and level 2 does not, so the border lies between them. The window
// offers three modes; scanning along a column is not among them.
TEST_F(VhAppMeasPulseReflectiveTest, OpeningWarnsOfALowBatteryAndOffersThreeModes)
{
    const PulseBatteryRow rows[] = {{"1", true}, {"2", false}};
    for (const PulseBatteryRow& row : rows)
    {
        SCOPED_TRACE(row.level);
        Control("Reset");
        ScriptPulse(std::string("answer|Pulse|BatteryStatus|") + row.level + "\n");
        VhUIRecorder ui;
        auto* window = OpenPulse(24, 6, 2, true);
        std::vector<std::string> alerts;
        for (const auto& m : ui.WithCommand(VhShowAlert))
            alerts.push_back(std::to_string(m.value1) + ":" + m.text);
        EXPECT_EQ(alerts, row.alert ? std::vector<std::string>{"0:Battery charge low! (<= 25%)"}
                                    : std::vector<std::string>{});
        // A mark of 0 takes in the calls made while opening, which is when the battery is queried.
        const std::vector<std::string> queries = PulseQueriesSince(0);
        EXPECT_NE(std::find(queries.begin(), queries.end(), "BatteryStatus=6"), queries.end());
        std::vector<std::string> modes;
        for (const auto& m : ui.WithCommand(VhSupportsCommand))
            if (m.value1 == VhMeasureWinMode)
                modes.push_back(m.text + ":" + std::to_string(m.value2));
        // Every offering is the same three modes.
        ASSERT_GE(modes.size(), 4u);
        // An offering is the ":-1" entry followed by three modes, so four times the number of
        // ":-1" entries must equal the length of the list, however often the modes are announced.
        EXPECT_EQ(std::count(modes.begin(), modes.end(), ":-1") * 4,
                  static_cast<std::ptrdiff_t>(modes.size()));
        // Cuts the list down to the first offering, whose exact content is checked next.
        modes.resize(4);
        EXPECT_EQ(modes,
                  (std::vector<std::string>{":-1", "MeasureModePatchRow:0",
                                            "MeasureModePatchColumn:1", "MeasureModeScanRow:2"}));
        window->Release();
    }
}

struct PulseSelectionRow
{
    bool ignored;
    int32_t current;
    int32_t selected;
};

// While the target id is in use, the instrument decides which strip is meant: selecting patch 3
// and strip 4 changes nothing, and the selected strip stays at -1. With the id ignored, both
// choices take effect. The selection message returns 0 in either case, so the result alone does
// not show whether it was taken.
TEST_F(VhAppMeasPulseReflectiveTest, OnlyWithTheTargetIdIgnoredDoesTheUserChooseTheStrip)
{
    const PulseSelectionRow rows[] = {{true, 3, 4}, {false, 0, -1}};
    for (const PulseSelectionRow& row : rows)
    {
        SCOPED_TRACE(row.ignored);
        Control("Reset");
        ScriptPulse();
        auto* window = OpenPulse(24, 6, 2, row.ignored);
        window->SetCurrentPatch(0);
        const int32_t handle = window->GetHandle();
        EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, 3, "", 1)), 0);
        window->HandleMessage(VhCommMessage(VhMeasureWinSelectedStrip, handle, 4));
        EXPECT_EQ(window->GetCurrentPatch(), row.current);
        EXPECT_EQ(window->GetSelectedStrip(), row.selected);
        window->Release();
    }
}

// The strip list has a comma and a tab between its numbers, and both must be skipped. The eight
// readings follow one another without empty ones: the first four go to patches 0, 6, 12, 18 and
// the next four to 1, 7, 13, 19.
TEST_F(VhAppMeasPulseReflectiveTest, SynchronisingCopiesEveryListedStrip)
{
    // Two strips held, each of four readings; the user agrees to synchronise.
    ScriptPulse("answer|Pulse|SendTargetDefinition|Total Patches: 24 Strip Length: 4\n"
                "answer|Pulse|Spots|0\nanswer|Pulse|Strips|1,\t2\n" +
                PulseReadings({10, 11, 12, 13, 20, 21, 22, 23}));
    auto* window = OpenPulse(24, 6, 2, false);
    window->SetCurrentPatch(0);
    VhUIRecorder ui;
    ui.answer = [](const VhUIRecorder::Message& message)
    {
        if (message.command == VhAskYesNo)
            VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, 1));
        return 0;
    };
    const size_t mark = Calls().size();
    window->HandleMessage(VhCommMessage(VhIdleMessage, 0, 0));
    EXPECT_EQ(PulseQueriesSince(mark),
              (std::vector<std::string>{"Sync=", "SendTargetDefinition=", "Spots=", "Strips=",
                                        "GetStripData=1", "GetStripData=2"}));
    EXPECT_EQ(StoredPatches(window), (std::vector<int32_t>{0, 1, 6, 7, 12, 13, 18, 19}));
    std::vector<std::string> lines;
    // Other status texts, such as the guidance to the user, are left out, so the order of the two
    // kinds of line can be checked by index.
    for (const auto& m : ui.WithCommand(VhMeasureWinShowStatus))
        if (m.text.rfind("Synchronizing", 0) == 0 || m.text.rfind("Receiving", 0) == 0)
            lines.push_back(m.text);
    // One synchronising line per pass, the last before the list runs out.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Receiving strip 1");
    EXPECT_EQ(lines[3], "Receiving strip 2");
    EXPECT_EQ(lines[0].rfind("Synchronizing strip ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Synchronizing strip ", 0), 0u);
    EXPECT_FALSE(window->IsSynchronising());
    window->Release();
}

// The failed Sync leaves HandleMessage as an error once. After that polling is suspended, so the
// next tick sends no query and raises nothing; otherwise a faulty instrument would report its
// error again with every tick.
TEST_F(VhAppMeasPulseReflectiveTest, APollErrorIsPassedOnOnceThenPollingWaits)
{
    ScriptPulse("fail|Pulse|Query:Sync|43|busy\n");
    auto* window = OpenPulse(24, 6, 2, true);
    window->SetCurrentPatch(0);
    EXPECT_EQ(VhErrorCodeOf([&] { window->HandleMessage(VhCommMessage(VhIdleMessage, 0, 0)); }),
              43);
    // Taken after the failing tick, so only queries from the second one would show.
    const size_t mark = Calls().size();
    EXPECT_EQ(VhErrorCodeOf([&] { window->HandleMessage(VhCommMessage(VhIdleMessage, 0, 0)); }), 0);
    EXPECT_TRUE(PulseQueriesSince(mark).empty());
    EXPECT_TRUE(window->IsPollingSuspended());
    window->Release();
}
} // namespace

namespace
{
struct PulseNumberedRow
{
    const char* key;
    const char* text;
};

// The language object is shared by the whole process, so the test loads its own table and removes
// the object at the end. The cases are a plain translation, one with a "%s" that the key lacks,
// one with a doubled percent sign that must come out as a single one, and a key without an entry,
// which is used as the text itself.
TEST(VhAppMeasPulseTextTest, NumberedTextsKeepToTheKeysConversions)
{
    const std::filesystem::path file = VhTestFolder() / "pulse-strings.txt";
    VhWriteTestFile(file, "\"Receiving strip %1\" =\n{\n\tger = \"Empfange Streifen %1\"\n}\n"
                          "\"Synchronizing strip %1\" =\n{\n\tger = \"Streifen %s %1\"\n}\n"
                          "\"Receiving %1 spot measurements\" =\n{\n\tger = \"%1 zu 100%%\"\n}\n");
    VhLanguage* language = VhLanguage::GetInstance();
    language->LoadStringDB(VhString(file.c_str()), true);
    // Language 1 selects the "ger" entries of the table written above.
    language->SetLanguage(1);
    // A translation with a conversion of its own gives way to the key.
    const PulseNumberedRow rows[] = {
        {"Receiving strip %1", "Empfange Streifen 7"},
        {"Synchronizing strip %1", "Synchronizing strip 7"},
        {"Receiving %1 spot measurements", "7 zu 100%"},
        {"Not in the table %1", "Not in the table 7"},
    };
    for (const PulseNumberedRow& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(std::string(VhTranslateNumbered(VhString(row.key), 7).CStr()), row.text);
    }
    // Without this, the loaded table and the chosen language would remain in force for tests that
    // run later in the same process.
    VhLanguage::DeleteInstance();
}
} // namespace
