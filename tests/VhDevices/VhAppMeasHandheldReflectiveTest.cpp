/*
 * Runs the reflective measuring windows of four handheld instruments against scripted devices and
 * compares what they do with exact lists. A test scripts answers, readings or failures first,
 * because opening a window already talks to the device, then opens the window, notes the length of
 * the call log as a mark, acts, and checks the calls logged after that mark. The other evidence is
 * the stored patches, the current patch, the beeps and pauses kept by the host fixture, and the
 * messages caught by a recorder. Table tests reset the host before each case and release the
 * window after it, so that cases do not mix.
 */
#include "VhAppMeasHandheldReflective.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhModuleMgr.h"
#include "VhSystem.h"
#include "VhMeasWindowTestHost.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Patch i is CMYK (2i, 100 - 2i, 10, 0), so no two patches are alike: patch 5 is (10, 90, 10, 0).
// The first two channels stay within 0 to 100 up to 51 patches; the largest chart used here has
// 40.
VhColorChart HandheldTestChart(int32_t patches)
{
    VhMatrix device(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        device.SetColumn(i, VhVector(4, VhColorTypeCMYK, 2.0 * i, 100.0 - 2.0 * i, 10.0, 0.0));
    return VhColorChart(device, VhMatrix(), nullptr);
}

// Lets a test give the window a mode no user can choose.
template <class Window> class HandheldTestWindow : public Window
{
public:
    // Writes the inherited field directly and so goes round SetMeasureMode. The `this->` is
    // required: the base class depends on the template parameter, and a bare name would not be
    // looked up in it.
    void ForceMeasureMode(int32_t mode) { this->m_MeasureMode = mode; }
};

class VhAppMeasHandheldReflectiveTest : public VhMeasWindowTestHost
{
protected:
    // A window kept open at the end, over a chart of that many patches; readings are taken as
    // they come (no realignment of strips).
    template <class Window>
    HandheldTestWindow<Window>* OpenWindow(const std::string& name, int32_t patches,
                                           int32_t rowLength, int32_t mode)
    {
        // The caller gets a raw pointer and has to end the window with Release.
        auto* window = new HandheldTestWindow<Window>();
        // The name has to be set before Init, which opens the device and fails if it cannot be
        // found.
        window->SetDeviceName(name.c_str());
        window->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, 0);
        window->Init(nullptr);
        // The sign of rowLength picks the layout. With 12 patches, 4 means row-major with 4 per
        // row, and -3 means column-major with 3 per column; both give a grid 4 wide and 3 high.
        window->SetChart(HandheldTestChart(patches), rowLength);
        window->SetMeasureMode(mode);
        // ExpectStored ties reading k to entry k of a list, which holds only while readings stay
        // in the order they arrive.
        window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 1,
                                            "AppMeasReflectiveBase.OverrideScanAlignment"));
        return window;
    }

    // Readings of L* 10, 11, ... then the empty one that ends a strip.
    static std::string StripReadings(const std::string& name, int32_t count)
    {
        // For a count of 2 this scripts L* 10, L* 11 and an empty reading, so a window that reads
        // the strip to its end calls Measure three times.
        std::string lines;
        for (int32_t k = 0; k < count; ++k)
            lines += "reading|" + name + "|Lab|" + std::to_string(10 + k) + " 0 0\n";
        return lines + "reading|" + name + "||\n";
    }

    // The device calls from the mark on: operation, key and value.
    std::vector<std::string> CallsSince(size_t mark)
    {
        // Each call becomes one comparable string, such as "SetPatchColor=4", "Query Button=" or
        // "Measure". The mark is a log length taken earlier in the same case; a mark equal to the
        // present length gives an empty list.
        std::vector<std::string> out;
        const std::vector<VhTestInstrumentCall> calls = Calls();
        for (size_t i = mark; i < calls.size(); ++i)
        {
            const VhTestInstrumentCall& call = calls[i];
            std::string text = call.operation;
            if (!call.key.empty()) text += " " + call.key;
            // A query keeps its "=" even without a value, which tells a query sent with an empty
            // argument from an operation that has none.
            if (!call.value.empty() || call.operation == "Query") text += "=" + call.value;
            out.push_back(text);
        }
        return out;
    }

    // The tick is broadcast, not handed to one window, so a window left over from an earlier case
    // could answer it too. That is one reason to release windows inside the loops.
    static void Idle() { VhCommObject::Broadcast(VhCommMessage(VhIdleMessage, 0, 0)); }

    // A count of 0 gives an empty list, which Join then adds without a trace; the Konica Minolta
    // cases use this to expect no colour calls.
    static std::vector<std::string> Repeat(const std::string& text, size_t n)
    {
        return std::vector<std::string>(n, text);
    }

    // Keeps the order of the parts, so an expected call list can mix repeated runs with single
    // calls: {A, A} and {B} become A, A, B.
    static std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
    {
        std::vector<std::string> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }

    // The stored readings: patch k of the list holds L* 10 + k.
    static void ExpectStored(VhAppMeasReflectiveBase* window, const std::vector<int32_t>& patches)
    {
        // For the list {4, 5, 6, 7} patch 4 must hold L* 10 and patch 7 L* 13. An empty list
        // therefore means that nothing at all was stored. Comparing doubles for equality is fine
        // here because small whole numbers are exact.
        const VhMatrix measured = window->GetMeasurements();
        int32_t stored = 0;
        for (int32_t i = 0; i < measured.GetCols(); ++i)
            if (window->IsPatchMeasured(i)) ++stored;
        // The loop below looks only at listed patches, so without this count a reading stored on
        // some other patch would go unnoticed.
        EXPECT_EQ(stored, static_cast<int32_t>(patches.size()));
        for (size_t k = 0; k < patches.size(); ++k)
        {
            EXPECT_TRUE(window->IsPatchMeasured(patches[k])) << patches[k];
            EXPECT_EQ(measured.Get(0, patches[k]), 10.0 + static_cast<double>(k)) << patches[k];
        }
    }
};

// `dualScan` is the scripted reply to GetDualScanState, and `calls` is the full list expected from
// one idle tick.
struct HandheldPollRow
{
    const char* name;
    const char* dualScan;
    std::vector<std::string> calls;
};

// One tick asks for the scan state, sets the indicator according to the reply (16 for state 0, 1
// for state 1) and only then asks for the button. The order is part of the check.
TEST_F(VhAppMeasHandheldReflectiveTest, EyeOneLightsWhilePolling)
{
    const HandheldPollRow rows[] = {
        {"strip not started",
         "0",
         {"Query GetDualScanState=", "Query SetLEDIndicator=16", "Query Button="}},
        {"first pass done",
         "1",
         {"Query GetDualScanState=", "Query SetLEDIndicator=1", "Query Button="}},
    };
    for (const HandheldPollRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptInstrument("eye-one", std::string("answer|eye-one|GetDualScanState|") + row.dualScan);
        auto* window = OpenWindow<VhAppMeasi1Reflective>("eye-one", 12, 4, 2);
        // Taken after opening, so the calls that opening itself makes are left out of the
        // comparison.
        const size_t mark = Calls().size();
        Idle();
        EXPECT_EQ(CallsSince(mark), row.calls);
        window->Release();
    }
}

// `layout` is the signed row length given to OpenWindow, `current` is a patch somewhere inside the
// strip, not its start, and `patches` lists the strip in reading order.
struct EyeOneStripRow
{
    const char* name;
    int32_t layout;
    int32_t mode;
    int32_t current;
    std::vector<int32_t> patches;
};

// Mode 2 takes the grid column and mode 3 the grid row, whichever way the patches are numbered.
// Row-major with 4 per row, patch 5 sits in row 1, column 1: its column is 1, 5, 9 and its row 4
// to 7. Column-major with 3 per column, it sits in column 1, row 2: its column is 3, 4, 5 and its
// row 2, 5, 8, 11.
TEST_F(VhAppMeasHandheldReflectiveTest, EyeOneStripsOfEveryGeometry)
{
    // 12 patches: row-major 4 per row (W 4, H 3) or column-major 3 per column (W 4, H 3).
    const EyeOneStripRow rows[] = {
        {"row-major, mode 3 takes the row", 4, 3, 5, {4, 5, 6, 7}},
        {"row-major, mode 2 takes the column", 4, 2, 5, {1, 5, 9}},
        {"column-major, mode 2 takes the column", -3, 2, 5, {3, 4, 5}},
        {"column-major, mode 3 takes the row", -3, 3, 5, {2, 5, 8, 11}},
    };
    for (const EyeOneStripRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        const size_t n = row.patches.size();
        ScriptInstrument("eye-one", "answer|eye-one|GetDualScanState|0\n" +
                                        StripReadings("eye-one", static_cast<int32_t>(n)));
        auto* window = OpenWindow<VhAppMeasi1Reflective>("eye-one", 12, row.layout, row.mode);
        window->SetCurrentPatch(row.current);
        // Created after opening, so it holds only messages sent from here on.
        VhUIRecorder ui;
        const size_t mark = Calls().size();
        // Both lists belong to the fixture and may hold entries from opening this window.
        beeps.clear();
        slept.clear();
        window->DoMeasurement();
        // A strip of four makes 12 calls: four times colour 4, colour 0, the state query, five
        // Measure calls (the last one empty) and indicator 2 for a strip that was accepted.
        EXPECT_EQ(CallsSince(mark), Join({Repeat("SetPatchColor=4", n),
                                          {"SetPatchColor=0", "Query GetDualScanState="},
                                          Repeat("Measure", n + 1),
                                          {"Query SetLEDIndicator=2"}}));
        ExpectStored(window, row.patches);
        // An accepted strip moves the current patch on; a rejected one leaves it alone, as the
        // short strip test shows.
        EXPECT_NE(window->GetCurrentPatch(), row.current);
        EXPECT_EQ(slept, std::vector<int32_t>{250});
        EXPECT_EQ(beeps, std::vector<int32_t>{0});
        const auto startStop = ui.WithCommand(VhMeasureWinStartStop);
        // Must stop the test on failure, because the next check reads element 0.
        ASSERT_EQ(startStop.size(), 1u);
        EXPECT_EQ(startStop[0].value1, 1);
        window->Release();
    }
}

// Two ways to end without data. In state 0, two readings and the empty one are fetched, the strip
// of four is found short, and the window sets indicator 4 and sends scan state -1. In state 2 it
// stops after the state query, although four good readings are waiting.
TEST_F(VhAppMeasHandheldReflectiveTest, EyeOneRejectsAShortStripAndReadsNothingMidScan)
{
    struct Row
    {
        const char* name;
        const char* dualScan;
        int32_t readings;
        // Only the calls after the colour calls, since those are the same in both cases.
        std::vector<std::string> tail;
    };
    const Row rows[] = {
        {"two of four patches",
         "0",
         2,
         {"Query GetDualScanState=", "Measure", "Measure", "Measure", "Query SetLEDIndicator=4",
          "Query SetDualScanState=-1"}},
        {"second pass pending", "2", 4, {"Query GetDualScanState="}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptInstrument("eye-one", std::string("answer|eye-one|GetDualScanState|") + row.dualScan +
                                        "\n" + StripReadings("eye-one", row.readings));
        auto* window = OpenWindow<VhAppMeasi1Reflective>("eye-one", 12, 4, 3);
        window->SetCurrentPatch(5);
        const size_t mark = Calls().size();
        window->DoMeasurement();
        // Mode 3 with 4 per row selects patches 4 to 7, hence four colour calls. They go out
        // before the scan state is known, so they appear even when no reading follows.
        EXPECT_EQ(CallsSince(mark),
                  Join({Repeat("SetPatchColor=4", 4), {"SetPatchColor=0"}, row.tail}));
        EXPECT_EQ(window->GetCurrentPatch(), 5);
        ExpectStored(window, {});
        window->Release();
    }
}

// CountCalls runs over the whole log of the test, so the second expected value is a total: one
// calibration from Init and one from reopening the same window.
TEST_F(VhAppMeasHandheldReflectiveTest, EyeOneCalibratesOnEveryOpening)
{
    ScriptInstrument("eye-one", "answer|eye-one|NeedsWhiteCalibration|1\n");
    auto* window = OpenWindow<VhAppMeasi1Reflective>("eye-one", 12, 4, 2);
    EXPECT_EQ(CountCalls("CalibrateWhite"), 1);
    window->CloseDevice();
    window->OpenDevice();
    EXPECT_EQ(CountCalls("CalibrateWhite"), 2);
    window->Release();
}

// `code` is the error Init has to raise. `alert` says which of two notices must appear, the
// general alert or the calibration message; the other one must be absent.
struct HandheldOpenFailureRow
{
    const char* name;
    const char* device;
    const char* script;
    int32_t code;
    bool alert;
};

// The scripted device error 43 does not reach the caller in either case: a failed white
// calibration becomes VhCalibrationFailed and a failed Open becomes VhMeasDeviceNotFound.
TEST_F(VhAppMeasHandheldReflectiveTest, AFailedOpeningAlertsExceptAFailedCalibration)
{
    const HandheldOpenFailureRow rows[] = {
        {"eye-one calibration fails", "eye-one",
         "answer|eye-one|NeedsWhiteCalibration|1\nfail|eye-one|CalibrateWhite|43|lamp\n",
         VhCalibrationFailed, false},
        {"ColorMunki is not there", "ColorMunki",
         "fail|ColorMunki|Open|43|gone\nfail|ColorMunki|Open|43|gone\n", VhMeasDeviceNotFound,
         true},
    };
    for (const HandheldOpenFailureRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptInstrument(row.device, row.script);
        // Has to exist before Init, which sends the messages of interest while it fails.
        VhUIRecorder ui;
        VhAppMeasHandheldBase* window = nullptr;
        if (std::string(row.device) == "eye-one")
            window = new VhAppMeasi1Reflective();
        else
            window = new VhAppMeasMunkiReflective();
        window->SetDeviceName(row.device);
        // VhErrorCodeOf turns the error raised by the lambda into its code, so a failing Init does
        // not end the test; it gives 0 when nothing is raised.
        EXPECT_EQ(VhErrorCodeOf([&] { window->Init(nullptr); }), row.code);
        EXPECT_EQ(window->GetCurrentPatch(), -1);
        bool alerted = false;
        bool calibrationTold = false;
        for (const VhUIRecorder::Message& message : ui.WithCommand(VhShowAlert))
        {
            // The alert carries target 0, while the calibration notice further down carries the
            // window's own handle. Both flags accumulate with "or", so one match among several
            // messages is enough.
            alerted = alerted || (message.target == 0 && message.value1 == 8 &&
                                  message.text == "eNoMeasDeviceFoundStr");
            calibrationTold =
                calibrationTold || (message.target == window->GetHandle() && message.value1 == 410);
        }
        EXPECT_EQ(alerted, row.alert);
        EXPECT_EQ(calibrationTold, !row.alert);
        // The window was constructed before Init failed and still has to be released.
        window->Release();
    }
}

struct LineStripRow
{
    const char* name;
    const char* device;
    int32_t layout;
    int32_t mode;
    int32_t current;
    std::vector<int32_t> patches;
};

// A line holds ten patches and there are four lines. Across takes one patch per line, starting in
// the first line wherever the current patch is: 25 % 10 = 5 gives 5, 15, 25, 35. Along takes the
// whole line: 25 / 10 = 2 gives 20 to 29. Row-major charts go across in mode 2 and along in mode
// 3; column-major charts swap the two.
TEST_F(VhAppMeasHandheldReflectiveTest, MunkiAndKMStripsAcrossAndAlongTheLines)
{
    // 40 patches: row-major 10 per row or column-major 10 per column, so Ln 10 and N 4.
    const LineStripRow rows[] = {
        {"ColorMunki across, row-major", "ColorMunki", 10, 2, 3, {3, 13, 23, 33}},
        {"ColorMunki across from a later line", "ColorMunki", 10, 2, 25, {5, 15, 25, 35}},
        {"ColorMunki along, row-major",
         "ColorMunki",
         10,
         3,
         25,
         {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {"ColorMunki across, column-major", "ColorMunki", -10, 3, 25, {5, 15, 25, 35}},
        {"ColorMunki along, column-major", "ColorMunki", -10, 2, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"KM across", "Konica Minolta FD-7/5", 10, 2, 3, {3, 13, 23, 33}},
        {"KM across from a later line", "Konica Minolta FD-7/5", 10, 2, 25, {5, 15, 25, 35}},
        {"KM along, column-major",
         "Konica Minolta FD-7/5",
         -10,
         2,
         13,
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const LineStripRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        const std::string device = row.device;
        const bool munki = device == "ColorMunki";
        const size_t n = row.patches.size();
        ScriptInstrument(device, StripReadings(device, static_cast<int32_t>(n)));
        // The cast gives the conditional a common type; pointers to two sibling classes would not
        // convert to each other.
        VhAppMeasReflectiveBase* window =
            munki ? static_cast<VhAppMeasReflectiveBase*>(
                        OpenWindow<VhAppMeasMunkiReflective>(device, 40, row.layout, row.mode))
                  : OpenWindow<VhAppMeasKMFDReflective>(device, 40, row.layout, row.mode);
        window->SetCurrentPatch(row.current);
        const size_t mark = Calls().size();
        beeps.clear();
        window->DoMeasurement();
        // The ColorMunki gets one colour call per strip patch and then colour 0; the Konica
        // Minolta gets only the colour 0. Across the lines that makes 4 + 1 + 5 = 10 calls against
        // 1 + 5 = 6.
        EXPECT_EQ(CallsSince(mark), Join({Repeat("SetPatchColor=4", munki ? n : 0),
                                          {"SetPatchColor=0"},
                                          Repeat("Measure", n + 1)}));
        ExpectStored(window, row.patches);
        EXPECT_EQ(beeps, std::vector<int32_t>{0});
        window->Release();
    }
}

TEST_F(VhAppMeasHandheldReflectiveTest, AStripThatNeverEndsIsReadNoFurtherThanTheChart)
{
    // Six readings and no empty one for a chart of four patches in one line.
    std::string readings;
    for (int32_t k = 0; k < 6; ++k)
        readings += "reading|ColorMunki|Lab|" + std::to_string(10 + k) + " 0 0\n";
    ScriptInstrument("ColorMunki", readings);
    // One line of four in mode 3 makes the strip the entire chart, patches 0 to 3.
    auto* window = OpenWindow<VhAppMeasMunkiReflective>("ColorMunki", 4, 4, 3);
    window->SetCurrentPatch(0);
    beeps.clear();
    window->DoMeasurement();
    // The limit is the number of chart patches plus one, 4 + 1 = 5, so the sixth scripted reading
    // stays unread. Without a limit, an instrument that sends no empty reading would keep the loop
    // going.
    EXPECT_EQ(CountCalls("Measure"), 5);
    // The fifth reading has no patch: the strip is not taken, and nothing failed.
    EXPECT_EQ(beeps, std::vector<int32_t>{0});
    EXPECT_EQ(window->GetCurrentPatch(), 0);
    window->Release();
}

// Pins the exact border for negative patch numbers with ten patches per line: -9 still gives one
// entry for each of the four lines, while -10 raises VhMathErr.
TEST_F(VhAppMeasHandheldReflectiveTest, ACrosswiseStripBelowTheChartIsAMathError)
{
    ScriptInstrument("ColorMunki");
    auto* window = OpenWindow<VhAppMeasMunkiReflective>("ColorMunki", 40, 10, 2);
    EXPECT_EQ(VhErrorCodeOf([&] { window->GetStripPatches(-10); }), VhMathErr);
    EXPECT_EQ(window->GetStripPatches(-9).size(), 4u);
    window->Release();
}

// `readings` counts the samples scripted before the empty one. An empty `stored` marks a strip
// that is expected to be rejected.
struct DataColorStripRow
{
    const char* name;
    int32_t layout;
    int32_t mode;
    int32_t readings;
    std::vector<int32_t> stored;
};

// This instrument keeps the strip itself, so each sample is requested by its index and then
// measured. The strip is cleared afterwards even when it was one sample short and nothing was
// stored.
TEST_F(VhAppMeasHandheldReflectiveTest, DataColorReadsSamplesAndAlwaysClearsTheStrip)
{
    // 12 patches, W 4 and H 3 either way; the current patch is 5.
    const DataColorStripRow rows[] = {
        {"row-major column", 4, 2, 3, {1, 5, 9}},
        {"row-major column one sample short", 4, 2, 2, {}},
        {"row-major row", 4, 3, 4, {4, 5, 6, 7}},
        {"column-major column", -3, 2, 3, {3, 4, 5}},
        {"column-major row", -3, 3, 4, {2, 5, 8, 11}},
    };
    for (const DataColorStripRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        ScriptInstrument("datacolor 1005", StripReadings("datacolor 1005", row.readings));
        auto* window = OpenWindow<VhAppMeasDataColor1005Reflective>("datacolor 1005", 12,
                                                                    row.layout, row.mode);
        window->SetCurrentPatch(5);
        const size_t mark = Calls().size();
        window->DoMeasurement();
        std::vector<std::string> expected;
        // The upper bound is inclusive because the empty reading is fetched like the others: three
        // samples give indexes 0 to 3, eight calls, plus the final clear.
        for (int32_t i = 0; i <= row.readings; ++i)
        {
            expected.push_back("Query GetStripData=" + std::to_string(i));
            expected.push_back("Measure");
        }
        expected.push_back("Query ClearStripData=");
        EXPECT_EQ(CallsSince(mark), expected);
        ExpectStored(window, row.stored);
        // Compares two conditions: the current patch stays at 5 exactly when the strip was
        // rejected.
        EXPECT_EQ(window->GetCurrentPatch() == 5, row.stored.empty());
        window->Release();
    }
}

// The scan modes 2 and 3 poll for a finished measurement, the patch modes 0 and 1 for the button,
// with a single query per tick.
TEST_F(VhAppMeasHandheldReflectiveTest, DataColorPollsAndSelections)
{
    ScriptInstrument("datacolor 1005");
    auto* window = OpenWindow<VhAppMeasDataColor1005Reflective>("datacolor 1005", 12, 4, 2);
    const int32_t handle = window->GetHandle();
    struct PollRow
    {
        int32_t mode;
        const char* query;
    };
    for (const PollRow& row :
         {PollRow{2, "Query MeasurementReady="}, PollRow{3, "Query MeasurementReady="},
          PollRow{0, "Query Button="}, PollRow{1, "Query Button="}})
    {
        SCOPED_TRACE(row.mode);
        window->SetMeasureMode(row.mode);
        window->SetCurrentPatch(2);
        // Taken after the mode and patch are set, so device calls caused by either do not count as
        // part of the tick.
        const size_t mark = Calls().size();
        Idle();
        EXPECT_EQ(CallsSince(mark), std::vector<std::string>{row.query});
    }
    // A selection clears the instrument's strip; -1 is returned untouched.
    size_t mark = Calls().size();
    // With a last argument of 1 the selection is taken: the result is 0 and patch 5 becomes
    // current. Below, patch -1 and a last argument of 2 are both handed back as the result,
    // without a device call or a change of patch.
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, 5, "", 1)), 0);
    EXPECT_EQ(window->GetCurrentPatch(), 5);
    EXPECT_EQ(CallsSince(mark), std::vector<std::string>{"Query ClearStripData="});
    mark = Calls().size();
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, -1, "", 1)), -1);
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, 3, "", 2)), 2);
    EXPECT_EQ(window->GetCurrentPatch(), 5);
    EXPECT_TRUE(CallsSince(mark).empty());
    window->Release();
}

TEST_F(VhAppMeasHandheldReflectiveTest, DataColorAnnouncesItsModesBeforeTheFoundMessage)
{
    for (const char* device : {"datacolor 1005", "ColorMunki"})
    {
        SCOPED_TRACE(device);
        Control("Reset");
        ScriptInstrument(device);
        // Must be in place before the window opens, because both kinds of message compared here
        // are sent during opening.
        VhUIRecorder ui;
        VhAppMeasReflectiveBase* window =
            std::string(device) == "ColorMunki"
                ? static_cast<VhAppMeasReflectiveBase*>(
                      OpenWindow<VhAppMeasMunkiReflective>(device, 12, 4, 2))
                : OpenWindow<VhAppMeasDataColor1005Reflective>(device, 12, 4, 2);
        // The message count serves as "not seen yet" for both indexes, so only the first
        // occurrence of each is kept.
        size_t modes = ui.messages.size();
        size_t found = ui.messages.size();
        std::vector<std::string> offered;
        for (size_t i = 0; i < ui.messages.size(); ++i)
        {
            const VhUIRecorder::Message& m = ui.messages[i];
            if (m.command == VhSupportsCommand && m.value1 == VhMeasureWinMode)
            {
                if (modes == ui.messages.size()) modes = i;
                // The modes may be announced more than once; the first five entries make up one
                // full offering, the ":-1" entry and four modes.
                if (offered.size() < 5) offered.push_back(m.text + ":" + std::to_string(m.value2));
            }
            if (m.command == VhInformationMessage && m.text == "eMeasDeviceFound" &&
                found == ui.messages.size())
                found = i;
        }
        // Both messages must have been seen before their order means anything; otherwise the check
        // would compare placeholders.
        ASSERT_LT(modes, ui.messages.size());
        ASSERT_LT(found, ui.messages.size());
        EXPECT_EQ(modes < found, std::string(device) == "datacolor 1005");
        EXPECT_EQ(offered, (std::vector<std::string>{
                               ":-1", "MeasureModePatchRow:0", "MeasureModePatchColumn:1",
                               "MeasureModeScanRow:2", "MeasureModeScanColumn:3"}));
        window->Release();
    }
}

struct HandheldInitRow
{
    const char* device;
    bool announcesOverride;
};

// The window is built by hand here because OpenWindow sends the same override command itself.
TEST_F(VhAppMeasHandheldReflectiveTest, EyeOneAndKMTellTheWindowTheOverrideFlagOnInit)
{
    const HandheldInitRow rows[] = {{"eye-one", true},
                                    {"Konica Minolta FD-7/5", true},
                                    {"ColorMunki", false},
                                    {"datacolor 1005", false}};
    for (const HandheldInitRow& row : rows)
    {
        SCOPED_TRACE(row.device);
        Control("Reset");
        ScriptInstrument(row.device);
        const std::string device = row.device;
        VhAppMeasHandheldBase* window = nullptr;
        if (device == "eye-one")
            window = new VhAppMeasi1Reflective();
        else if (device == "ColorMunki")
            window = new VhAppMeasMunkiReflective();
        else if (device == "datacolor 1005")
            window = new VhAppMeasDataColor1005Reflective();
        else
            window = new VhAppMeasKMFDReflective();
        window->SetDeviceName(row.device);
        VhUIRecorder ui;
        window->Init(nullptr);
        std::vector<std::string> announced;
        // An entry reads text, value, and whether the target is the window itself, so ":0:1" is an
        // empty text, flag 0 and the window's own handle.
        for (const VhUIRecorder::Message& m : ui.WithCommand(VhMeasureWinOverrideEvaluation))
            if (m.value2 == 1)
                announced.push_back(m.text + ":" + std::to_string(m.value1) + ":" +
                                    std::to_string(m.target == window->GetHandle()));
        EXPECT_EQ(announced, row.announcesOverride ? std::vector<std::string>{":0:1"}
                                                   : std::vector<std::string>{});
        // The class query and name stay the reflective base's.
        EXPECT_STREQ(window->ClassName(), "VhAppMeasReflectiveBase");
        window->Release();
    }
}

// With a single patch the user need not select it: no patch is current, yet a pressed button on
// the first tick measures patch 0.
TEST_F(VhAppMeasHandheldReflectiveTest, AOnePatchChartStartsOnTheFirstIdleTick)
{
    ScriptInstrument("ColorMunki", "button|ColorMunki|1\nreading|ColorMunki|Lab|10 0 0\n");
    auto* window = OpenWindow<VhAppMeasMunkiReflective>("ColorMunki", 1, 1, 0);
    window->StopMeasuring();
    // The point of the test depends on starting without a current patch, so it stops here if one
    // is set.
    ASSERT_EQ(window->GetCurrentPatch(), -1);
    const size_t mark = Calls().size();
    Idle();
    EXPECT_EQ(CallsSince(mark),
              (std::vector<std::string>{"Query Button=", "SetPatchColor=4", "Measure"}));
    ExpectStored(window, {0});
    window->Release();
}

// Whoever creates a device destroys it. The window works with the pointer it was given, creates no
// second device, and leaves the lent one alive when released, so the test has to destroy it.
TEST_F(VhAppMeasHandheldReflectiveTest, ALentDeviceIsUsedAndNotOpenedAgain)
{
    ScriptInstrument("ColorMunki");
    auto* lent = static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("ColorMunki"));
    // The test's own CreateObject is already in this count; it must not grow during Init.
    const int32_t created = CountCalls("Create");
    auto* window = new VhAppMeasMunkiReflective();
    window->SetDeviceName("ColorMunki");
    window->Init(lent);
    EXPECT_EQ(window->GetDevice(), lent);
    EXPECT_EQ(CountCalls("Create"), created);
    window->Release();
    EXPECT_EQ(Live(), 1);
    lent->Destroy();
    EXPECT_EQ(Live(), 0);
}

// Readings for a full strip are scripted, so an empty call list shows that the window refused the
// mode, not that data was lacking. Beep 1 marks the refusal, where the strip tests above hear 0.
TEST_F(VhAppMeasHandheldReflectiveTest, AModeOutsideFourBeepsAndMeasuresNothing)
{
    ScriptInstrument("ColorMunki", StripReadings("ColorMunki", 4));
    auto* window = OpenWindow<VhAppMeasMunkiReflective>("ColorMunki", 40, 10, 2);
    window->SetCurrentPatch(3);
    window->ForceMeasureMode(4);
    const size_t mark = Calls().size();
    beeps.clear();
    window->DoMeasurement();
    EXPECT_EQ(beeps, std::vector<int32_t>{1});
    EXPECT_TRUE(CallsSince(mark).empty());
    EXPECT_EQ(window->GetCurrentPatch(), 3);
    window->Release();
}
} // namespace
