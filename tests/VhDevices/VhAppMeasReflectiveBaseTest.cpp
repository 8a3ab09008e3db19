/*
 * Checks how a reflective measuring window maps patch numbers to a grid, steps from patch to
 * patch, stores and fills in readings, and exchanges messages with the user interface, its owner
 * and its instrument. MeasTestWindow supplies the polling, and a recorder takes over both message
 * callbacks so that a test can read what went out and in which order. The geometry and stepping
 * tests need only a window with a chart; the tests with an instrument script its answers, open the
 * window through OpenWindow and drive it with idle ticks. Windows are reference counted: a test
 * ends one with Release, or with Close when OpenWindow made it, and calls Retain first if it still
 * needs the window after Close.
 */
#include "VhAppMeasReflectiveBase.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDevice.h"
#include "VhSystem.h"
#include "VhMeasWindowTestHost.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One message either side received: the user interface (CallUI) or the engine (CallApp).
struct MeasWindowMessage
{
    // True when the engine side received the message, false for the user interface; the idle tick
    // test prints it as "app" or "ui".
    bool toApp;
    int32_t command;
    int32_t target;
    int32_t value1;
    int32_t value2;
    std::string text;
};

// Records both directions of the message boundary in one list, so their order shows.
class MeasWindowRecorder
{
public:
    // s_Current is set before the callbacks go in, so the first message to arrive already finds
    // its recorder. The callbacks found here are kept for the destructor, which limits the
    // recording to the scope the object lives in.
    MeasWindowRecorder()
    {
        s_Current = this;
        m_PreviousUI = VhSetUICommFunc(&ReceiveUI);
        m_PreviousApp = VhSetAppCommFunc(&ReceiveApp);
    }
    // Hands the callbacks back first and clears s_Current last, so no message reaches this object
    // once it is going away. s_Current becomes null and not an earlier recorder, so two recorders
    // must not overlap.
    ~MeasWindowRecorder()
    {
        VhSetUICommFunc(m_PreviousUI);
        VhSetAppCommFunc(m_PreviousApp);
        s_Current = nullptr;
    }
    // A copy would hand the callbacks back a second time, while s_Current could point to only one
    // of the two objects.
    MeasWindowRecorder(const MeasWindowRecorder&) = delete;
    MeasWindowRecorder& operator=(const MeasWindowRecorder&) = delete;

    // Grows in order of arrival. Tests clear it after their setup, so that it then holds only what
    // the step under test sent.
    std::vector<MeasWindowMessage> messages;

    // Returns copies in order of arrival, so a result stays usable after messages is cleared or
    // has grown.
    std::vector<MeasWindowMessage> WithCommand(int32_t command) const
    {
        std::vector<MeasWindowMessage> out;
        for (const MeasWindowMessage& message : messages)
            if (message.command == command) out.push_back(message);
        return out;
    }

private:
    // The parameters keep the order of the callbacks, where value2 comes before the text and
    // value1 after it, while the struct lists target, value1, value2. They are all int32_t, so a
    // swapped pair would compile without a word and show up only as wrong expectations.
    static int32_t Record(bool toApp, int32_t command, int32_t value2, const char* text,
                          int32_t value1, int32_t target)
    {
        // Without a current recorder the message is dropped. A null text is stored as an empty
        // string, because std::string must not be built from a null pointer.
        if (s_Current)
            s_Current->messages.push_back(
                {toApp, command, target, value1, value2, text ? text : ""});
        return 0;
    }
    // The callbacks are plain functions without an object, so the two static receivers add the
    // direction and Record finds the recorder through s_Current.
    static int32_t ReceiveUI(int32_t command, int32_t value2, const char* text, int32_t value1,
                             int32_t target)
    {
        return Record(false, command, value2, text, value1, target);
    }
    static int32_t ReceiveApp(int32_t command, int32_t value2, const char* text, int32_t value1,
                              int32_t target)
    {
        return Record(true, command, value2, text, value1, target);
    }

    static inline MeasWindowRecorder* s_Current = nullptr;
    VhMessageFunc m_PreviousUI = nullptr;
    VhMessageFunc m_PreviousApp = nullptr;
};

// An instrument class as the real ones are made: the test instrument's "Button" answer "1" means
// a patch was read; the reading is stored, evaluated and, when accepted, the window steps on.
class MeasTestWindow : public VhAppMeasReflectiveBase
{
public:
    // The qualified call is bound to the window base: it neither calls this override again nor
    // uses an OpenDevice of VhAppMeasReflectiveBase.
    VhMeasDevice* OpenDevice() override { return VhAppMeasWindowBase::OpenDevice(); }

    void SendMeasureModes() override
    {
        SendToWindow(VhSupportsCommand, VhMeasureWinMode, VhString("1"));
    }

    // Runs one polling step: ask for the button, read, store, evaluate, step on. It uses m_Device
    // and m_CurrentPatch unchecked, so it needs an open device and a valid current patch. An
    // exception from Query leaves before anything is stored, which the poll error test relies on.
    void PollDevice() override
    {
        // Zeroed, so the comparison below reads an empty string if Query writes nothing into it.
        char answer[16] = {};
        m_Device->Query("Button", "", answer, sizeof(answer));
        if (std::string(answer) != "1") return;
        VhVector reading;
        m_Device->Measure(reading);
        // Kept in a local because IncActColor changes m_CurrentPatch, while storing, the device
        // column and the log text must all mean the patch that was read.
        const int32_t patch = m_CurrentPatch;
        // Storing comes before IncActColor, which looks for a patch not measured yet when it runs
        // past the end. With the last reading not stored, it would go back to that patch and never
        // reach -1.
        StorePatchMeasurement(patch, reading);
        const VhMatrix device(m_Chart.GetData(VhColorClassDevice).GetColumn(patch));
        // A reading that is not accepted leaves the current patch where it is, so the next button
        // press reads the same patch again and replaces what was stored.
        if (EvaluateMeasurement(device, VhMatrix(reading), VhString::Format("%d ", patch)))
            IncActColor(false);
        UpdateDisplay();
    }

    void SetComplete(bool complete) { m_Complete = complete; }
};

// CMYK device values: patch i has cyan 10 i and magenta 100 - 10 i.
VhMatrix MeasTestDeviceValues(int32_t patches)
{
    // Cyan differs from patch to patch, so a chart made from these values has no duplicate
    // patches. Patch 1, for example, is 10 cyan and 90 magenta, the colour the DoMeasurement test
    // expects to see shown.
    VhMatrix device(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        device.SetColumn(i, VhVector(4, VhColorTypeCMYK, 10.0 * i, 100.0 - 10.0 * i, 0.0, 0.0));
    return device;
}

// With the default empty matrix the chart carries no readings and the window starts with nothing
// measured; the restore test passes its own.
VhColorChart MeasTestChart(int32_t patches, const VhMatrix& measured = VhMatrix())
{
    return VhColorChart(MeasTestDeviceValues(patches), measured, nullptr);
}

// Shared ground for the tests: ChartWindow makes a window that has a chart but was never given to
// Init, which is enough for geometry, labels, stepping and texts. The caller owns the returned
// reference and has to release it.
class VhAppMeasReflectiveBaseTest : public VhMeasWindowTestHost
{
protected:
    // A window over the chart, without a device.
    MeasTestWindow* ChartWindow(int32_t patches, int32_t rowLength, int32_t mode = 0)
    {
        MeasTestWindow* window = new MeasTestWindow();
        window->SetChart(MeasTestChart(patches), rowLength);
        // Set after the chart, because loading a chart can itself decide the mode: one with a
        // single patch ends up in mode 0.
        window->SetMeasureMode(mode);
        return window;
    }

    // Sends the tick as a broadcast and not to one handle, so a window that a test forgot to
    // release could still take part in later ticks. An exception thrown while polling comes out of
    // this call.
    static void Idle() { VhCommObject::Broadcast(VhCommMessage(VhIdleMessage, 0, 0)); }
};

// A layout L above zero means rows of L patches, below zero columns of -L. Line length is the
// absolute value of L and line count is the patch count divided by it, rounded up: 10 patches at 4
// make 3 lines. The row tables are filled by position, so a new field belongs at the end or needs
// every row changed.
struct MeasGridRow
{
    const char* name;
    int32_t layout;
    int32_t width;
    int32_t height;
    int32_t lineLength;
    int32_t lineCount;
    bool columnMajor;
};

// GetIndex answers for grid cells and not for patches: 10 patches in rows of 4 fill a grid 4 wide
// and 3 high, and its last cell gives 11 although the last patch is 9.
TEST_F(VhAppMeasReflectiveBaseTest, GridFollowsTheDataPaneLayout)
{
    const MeasGridRow rows[] = {
        {"row-major, 4 per row", 4, 4, 3, 4, 3, false},
        {"column-major, 3 per column", -3, 4, 3, 3, 4, true},
        {"one row", 10, 10, 1, 10, 1, false},
        {"one column", -10, 1, 10, 10, 1, true},
        {"one patch per row", 1, 1, 10, 1, 10, false},
        {"one patch per column", -1, 10, 1, 1, 10, true},
    };
    for (const MeasGridRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The layout is handed to SetChart as the row length, and its sign alone decides between
        // rows and columns.
        MeasTestWindow* window = ChartWindow(10, row.layout);
        EXPECT_EQ(window->GetDataPane().GetLayout(), row.layout);
        EXPECT_EQ(window->GetLineLength(), row.lineLength);
        EXPECT_EQ(window->GetLineCount(), row.lineCount);
        EXPECT_EQ(window->IsColumnMajor(), row.columnMajor);
        // The last grid cell exists and one past it does not.
        int32_t index = -7;
        // The two calls go one step too far to the right and one too far down. Neither may write
        // to the output, so the -7 has to survive both.
        window->GetIndex(row.width, 0, &index);
        window->GetIndex(0, row.height, &index);
        EXPECT_EQ(index, -7);
        window->GetIndex(row.width - 1, row.height - 1, &index);
        EXPECT_EQ(index, row.width * row.height - 1);
        // The last patch's position leads back to it, and either out may be left out.
        int32_t r = -7, c = -7, alone = -7;
        window->GetPosition(9, &r, &c);
        window->GetIndex(r, c, &index);
        EXPECT_EQ(index, 9);
        window->GetPosition(9, nullptr, &alone);
        EXPECT_EQ(alone, c);
        window->GetPosition(9, &alone, nullptr);
        EXPECT_EQ(alone, r);
        window->Release();
    }
}

// Despite their names, row counts across the grid and col counts down it, in both layouts. With
// rows of 4, (1, 2) is 2 * 4 + 1 = 9; with columns of 3, (2, 1) is 2 * 3 + 1 = 7.
struct MeasIndexRow
{
    const char* name;
    int32_t layout;
    int32_t row;
    int32_t col;
    int32_t index;
};

TEST_F(VhAppMeasReflectiveBaseTest, IndexAndPositionAreInverse)
{
    const MeasIndexRow rows[] = {
        {"row-major (1, 2)", 4, 1, 2, 9},
        {"row-major (3, 0)", 4, 3, 0, 3},
        {"column-major (2, 1)", -3, 2, 1, 7},
        {"column-major (0, 2)", -3, 0, 2, 2},
    };
    for (const MeasIndexRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasTestWindow* window = ChartWindow(10, row.layout);
        int32_t index = -7;
        window->GetIndex(row.row, row.col, &index);
        EXPECT_EQ(index, row.index);
        int32_t r = 0;
        int32_t c = 0;
        window->GetPosition(row.index, &r, &c);
        EXPECT_EQ(r, row.row);
        EXPECT_EQ(c, row.col);
        // An index outside the patches writes -1 to the outputs, unlike GetIndex, which leaves its
        // output alone for a cell outside the grid. Both 10, one past the last patch, and -1 count
        // as outside.
        window->GetPosition(10, &r, &c);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(c, -1);
        window->GetPosition(-1, &r, nullptr);
        EXPECT_EQ(r, -1);
        // A null output has to be accepted; there is no result to check, only that the call
        // returns.
        window->GetIndex(row.row, row.col, nullptr);
        window->Release();
    }
}

// k is the step along the strip and strip says which one. In rows of 4 a column strip gives k * 4
// + strip, so k 1 of strip 2 is 6, and a row strip gives strip * 4 + k, which is 9 for the same
// pair.
struct MeasStripIndexRow
{
    const char* name;
    int32_t layout;
    bool rowStrip;
    int32_t k;
    int32_t strip;
    int32_t index;
};

// The upper limits are inclusive: k or strip equal to the width or height still gives an index,
// and only a larger one gives -1. Row strip 3 at k 0 thus yields 12, beyond both the 10 patches
// and the 12 cells, so a caller must check the index against its own data.
TEST_F(VhAppMeasReflectiveBaseTest, StripIndicesIncludeWidthAndHeight)
{
    // Row-major L = 4: W = 4, H = 3; column-major L = -3: W = 4, H = 3.
    const MeasStripIndexRow rows[] = {
        {"row-major column strip", 4, false, 1, 2, 6},
        {"row-major column strip at k = H", 4, false, 3, 0, 12},
        {"row-major column strip past H", 4, false, 4, 0, -1},
        {"row-major column strip at strip = W", 4, false, 0, 4, 4},
        {"row-major column strip past W", 4, false, 0, 5, -1},
        {"row-major row strip", 4, true, 1, 2, 9},
        {"row-major row strip at k = W", 4, true, 4, 0, 4},
        {"row-major row strip past W", 4, true, 5, 0, -1},
        {"row-major row strip at strip = H", 4, true, 0, 3, 12},
        {"row-major row strip past H", 4, true, 0, 4, -1},
        {"column-major row strip", -3, true, 1, 2, 5},
        {"column-major column strip", -3, false, 1, 2, 7},
        {"negative k", -3, false, -1, 0, -1},
    };
    for (const MeasStripIndexRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasTestWindow* window = ChartWindow(10, row.layout);
        EXPECT_EQ(row.rowStrip ? window->GetRowStripIndex(row.k, row.strip)
                               : window->GetColumnStripIndex(row.k, row.strip),
                  row.index);
        window->Release();
    }
}

// The list is text with a blank after each number, the last one included, and it is empty for an
// index that is no patch.
struct MeasIndexListRow
{
    const char* name;
    int32_t layout;
    int32_t mode;
    int32_t index;
    const char* list;
};

// In the row-major layout the window swaps modes 0 with 1 and 2 with 3; with columns they stay as
// they are. Mapped mode 2 then lists the whole line and mapped mode 3 the same position in each
// line. Patch 6 in rows of 4 gives 4 5 6 7 in mode 3 and 2 6 10 in mode 2. That 10 is a grid cell
// without a patch, so strip lists can name numbers past the last patch.
TEST_F(VhAppMeasReflectiveBaseTest, PatchIndexListsFollowTheMappedMode)
{
    const MeasIndexListRow rows[] = {
        {"row-major scan column maps to whole lines", 4, 3, 6, "4 5 6 7 "},
        {"row-major scan row maps to positions", 4, 2, 6, "2 6 10 "},
        {"row-major patch modes give the patch", 4, 0, 6, "6 "},
        {"column-major scan row is whole lines", -3, 2, 6, "6 7 8 "},
        {"column-major scan column is positions", -3, 3, 6, "0 3 6 9 "},
        {"last patch", 4, 1, 9, "9 "},
        {"past the patches", 4, 0, 10, ""},
        {"negative", 4, 0, -1, ""},
    };
    for (const MeasIndexListRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasTestWindow* window = ChartWindow(10, row.layout, row.mode);
        EXPECT_EQ(std::string(window->GetPatchIndexList(row.index).CStr()), row.list);
        window->Release();
    }
}

// Flag bits choose letters over numbers. In kind 3 bit 0 turns the part before the slash into a
// letter and bit 1 the part after it; in kinds 0 and 1 bit 1 acts on kind 0 and bit 0 on kind 1.
struct MeasLabelRow
{
    const char* name;
    int32_t layout;
    int32_t index;
    int32_t kind;
    int32_t flags;
    const char* label;
};

// Labels count from 1 and kind 3 pads to two characters. Index 5 in columns of 3 lies at 1 across
// and 2 down, hence 02/03. An index that is too large becomes the count itself and not the last
// patch: 15 turns into 10, which is position 2 of its row and reads 3, while patch 9 would read 2.
TEST_F(VhAppMeasReflectiveBaseTest, LabelsOfEveryKind)
{
    const MeasLabelRow rows[] = {
        {"kind 3 with letters for columns", 4, 5, 3, 1, "0B/02"},
        {"kind 3 with numbers", 4, 5, 3, 0, "02/02"},
        {"kind 3 letters both ways", 4, 5, 3, 3, "0B/0B"},
        {"kind 3 column-major", -3, 5, 3, 0, "02/03"},
        {"kind 3 column-major letters", -3, 5, 3, 3, "0B/0C"},
        {"kind 3 two digits stay", 10, 19, 3, 0, "10/02"},
        {"kind 0 number", 4, 6, 0, 0, "3"},
        {"kind 0 letter with flag bit 1", 4, 6, 0, 2, "C"},
        {"kind 0 ignores flag bit 0", 4, 6, 0, 1, "3"},
        {"kind 1 number", 4, 6, 1, 0, "2"},
        {"kind 1 letter with flag bit 0", 4, 6, 1, 1, "B"},
        {"kind 2", 4, 6, 2, 0, "3"},
        {"kind 2 other line", 4, 7, 2, 0, "6"},
        {"index above the count becomes the count", 4, 15, 0, 0, "3"},
        {"kind 4 is empty", 4, 6, 4, 0, ""},
        {"kind -1 is empty", 4, 6, -1, 0, ""},
    };
    for (const MeasLabelRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Index 19 needs a chart of 20 patches, or it would be cut down to the count of 10. The
        // row with index 15 keeps the 10 patches because it is about that very cut.
        MeasTestWindow* window =
            ChartWindow(row.index >= 10 && row.layout == 10 ? 20 : 10, row.layout);
        window->SetLabelFlags(row.flags);
        EXPECT_EQ(std::string(window->GetPatchLabel(row.index, row.kind).CStr()), row.label);
        window->Release();
    }
    // A chart without patches has no lines to number.
    MeasTestWindow* empty = new MeasTestWindow();
    EXPECT_EQ(std::string(empty->GetPatchLabel(0, 2).CStr()), "");
    empty->Release();
}

// The mode is the one set on the window, while the names speak of the mapped one; in the row-major
// layout the two differ, so mode 1 runs as mapped 0.
struct MeasStepRow
{
    const char* name;
    int32_t layout;
    int32_t mode;
    int32_t current;
    bool backward;
    // Patches 0..measured-1 are measured (10 = all).
    int32_t measured;
    int32_t next;
};

// Mapped 0 moves by one patch and mapped 1 by one line. When a line step leaves the chart, mapped
// 1 goes on at the next position: from 7 in rows of 4, 7 + 4 = 11 is too far, and 7 % 4 + 1 gives
// 4. Running off the end in these two modes leads to the first unmeasured patch, or to -1 when
// none is left.
TEST_F(VhAppMeasReflectiveBaseTest, IncActColorPerMappedMode)
{
    // Row-major L = 4, n = 10: modes 0 and 1 swap, 2 and 3 swap.
    const MeasStepRow rows[] = {
        {"mapped 0 forward", 4, 1, 3, false, 0, 4},
        {"mapped 0 backward", 4, 1, 3, true, 0, 2},
        {"mapped 0 backward from 0, all measured", 4, 1, 0, true, 10, -1},
        {"mapped 0 backward from 0 goes to the first unmeasured", 4, 1, 0, true, 3, 3},
        {"mapped 0 forward past the end, all measured", 4, 1, 9, false, 10, -1},
        {"mapped 1 forward across the lines", 4, 0, 5, false, 0, 9},
        {"mapped 1 forward to the next position", 4, 0, 7, false, 0, 4},
        {"mapped 1 forward from the last patch", 4, 0, 9, false, 10, -1},
        {"mapped 1 forward from the last patch, first unmeasured", 4, 0, 9, false, 2, 2},
        {"mapped 1 backward across the lines", 4, 0, 5, true, 0, 1},
        {"mapped 1 backward to the previous position", 4, 0, 2, true, 0, 1},
        {"mapped 1 backward from 0", 4, 0, 0, true, 10, -1},
        {"mapped 2 forward", 4, 3, 5, false, 0, 9},
        {"mapped 2 forward past the end", 4, 3, 9, false, 10, -1},
        {"mapped 2 backward", 4, 3, 5, true, 0, 0},
        {"mapped 2 backward below -1", 4, 3, 2, true, 10, -1},
        {"mapped 3 forward", 4, 2, 2, false, 0, 3},
        {"mapped 3 forward past the line", 4, 2, 3, false, 10, -1},
        {"mapped 3 backward", 4, 2, 2, true, 0, 1},
        {"mapped 3 backward from 0 stays 0", 4, 2, 0, true, 0, 0},
        {"column-major mapped 1 forward", -3, 1, 4, false, 0, 7},
        {"column-major mapped 1 wraps to the next position", -3, 1, 8, false, 0, 3},
        {"column-major mapped 0 forward", -3, 0, 4, false, 0, 5},
        {"column-major mapped 2 forward", -3, 2, 4, false, 0, 7},
        {"column-major mapped 3 forward", -3, 3, 1, false, 0, 2},
    };
    for (const MeasStepRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasTestWindow* window = ChartWindow(10, row.layout, row.mode);
        // Fills the readings from the front, so the first unmeasured patch is row.measured itself,
        // which is the number the rows about going back to it expect.
        for (int32_t i = 0; i < row.measured; ++i)
            window->StorePatchMeasurement(i, VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0));
        // Set after the readings are stored, so the step starts from the patch in the row whatever
        // storing does to the current one.
        window->SetCurrentPatch(row.current);
        window->IncActColor(row.backward);
        EXPECT_EQ(window->GetCurrentPatch(), row.next);
        window->Release();
    }
}

// A mode outside 0 to 3 raises VhArgErr both when mapped and when set, whereas asking for its name
// only gives an empty text.
TEST_F(VhAppMeasReflectiveBaseTest, MapMeasureModeRefusesModesOutsideFour)
{
    MeasTestWindow* window = ChartWindow(10, 4);
    EXPECT_EQ(window->MapMeasureMode(0), 1);
    EXPECT_EQ(window->MapMeasureMode(3), 2);
    EXPECT_EQ(VhErrorCodeOf([&] { window->MapMeasureMode(4); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { window->MapMeasureMode(-1); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { window->SetMeasureMode(4); }), VhArgErr);
    // Setting keeps the mode as given; the swap for the row-major layout happens only in
    // MapMeasureMode, so GetMeasureMode returns 3 and not 2.
    window->SetMeasureMode(3);
    EXPECT_EQ(window->GetMeasureMode(), 3);
    EXPECT_EQ(std::string(window->GetMeasureModeName(3).CStr()), "MeasureModeScanColumn");
    EXPECT_EQ(std::string(window->GetMeasureModeName(4).CStr()), "");
    window->Release();
}

// rows is the number of channels in the matrix, not of chart rows; 0 makes columns without any
// value.
struct MeasStripColorsRow
{
    const char* name;
    int32_t rows;
    int32_t strip;
    bool rowStrip;
    std::vector<int32_t> columns;
};

TEST_F(VhAppMeasReflectiveBaseTest, StripColorsEndOnAnEmptyOrMissingColumn)
{
    // Row-major L = 4 over 10 patches; colour i has i in its first channel.
    const MeasStripColorsRow rows[] = {
        {"row strip", 3, 1, true, {4, 5, 6, 7}},
        {"last row strip ends past the end with its part", 3, 2, true, {8, 9}},
        {"column strip ends past the end with its part", 3, 2, false, {2, 6}},
        {"full column strip", 3, 1, false, {1, 5, 9}},
        {"empty columns end the strip at once", 0, 1, true, {}},
    };
    MeasTestWindow* window = ChartWindow(10, 4);
    for (const MeasStripColorsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The matrix has 10 columns, while strips follow the 12 cells of the grid. Column strip 2
        // asks for 2, 6 and 10 and has to end after two colours, because column 10 does not exist.
        VhMatrix matrix(row.rows, 10, VhColorTypeLab);
        for (int32_t i = 0; i < 10 && row.rows > 0; ++i)
            matrix.SetColumn(i, VhVector(3, VhColorTypeLab, double(i), 0.0, 0.0));
        VhRefArray<VhVector> colors;
        // An entry from before the call, to show that GetStripColors replaces the contents of the
        // array and does not append to them. The count check fails if it stays.
        colors.Append(VhVector(3, VhColorTypeLab, -1.0, 0.0, 0.0));
        window->GetStripColors(colors, matrix, row.strip, row.rowStrip);
        ASSERT_EQ(colors.GetCount(), static_cast<int32_t>(row.columns.size()));
        for (int32_t k = 0; k < colors.GetCount(); ++k)
            EXPECT_EQ(colors.GetAt(k).GetValue(0), row.columns[static_cast<size_t>(k)]);
    }
    window->Release();
}

// A first channel of -1 in the chart's readings marks a patch as not measured. The current patch
// becomes the one after the last stored reading, not the first gap: with 0, 2 and 3 stored it is
// 4, although 1 is still open. With all 6 stored it is 6, one past the last patch.
TEST_F(VhAppMeasReflectiveBaseTest, SetChartRestoresStoredPatches)
{
    struct Row
    {
        const char* name;
        std::vector<bool> stored;
        int32_t current;
    };
    const Row rows[] = {
        {"stored up to patch 3", {true, false, true, true, false, false}, 4},
        {"only patch 0 stored keeps 0", {true, false, false, false, false, false}, 0},
        {"all stored goes past the end", {true, true, true, true, true, true}, 6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix measured(3, 6, VhColorTypeLab);
        for (int32_t i = 0; i < 6; ++i)
            measured.SetColumn(i, row.stored[static_cast<size_t>(i)]
                                      ? VhVector(3, VhColorTypeLab, 40.0 + i, 5.0, -5.0)
                                      : VhVector(3, VhColorTypeLab, -1.0, 0.0, 0.0));
        MeasTestWindow* window = new MeasTestWindow();
        window->SetChart(MeasTestChart(6, measured), 3);
        const VhMatrix back = window->GetMeasurements();
        ASSERT_EQ(back.GetCols(), 6);
        for (int32_t i = 0; i < 6; ++i)
        {
            const bool stored = row.stored[static_cast<size_t>(i)];
            EXPECT_EQ(window->IsPatchMeasured(i), stored) << i;
            // The chart marks a missing reading in its first channel only, yet GetMeasurements
            // gives -1 in all three channels of such a patch.
            for (int32_t r = 0; r < 3; ++r)
                EXPECT_DOUBLE_EQ(back.Get(r, i), stored ? measured.Get(r, i) : -1.0) << i;
        }
        EXPECT_EQ(window->GetCurrentPatch(), row.current);
        window->Release();
    }
}

// Twins are patches with equal device values. An unmeasured one takes the reading of the first
// twin that was measured before the fill, wherever it stands, and a measured one keeps its own. In
// the first row patch 2 takes the reading of 0 and not of 3, patch 3 keeps its own, and patch 4
// takes that of 5 behind it.
TEST_F(VhAppMeasReflectiveBaseTest, DuplicatePatchesTakeTheFirstMeasuredTwinsReading)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> cyan;   // the device values: cyan only, equal cyan = twins
        std::vector<bool> stored;    // measured before the fill
        std::vector<int32_t> source; // whose reading each patch holds after it; -1 none
        bool complete;
    };
    const Row rows[] = {
        {"first twin wins, a later twin counts, unmeasured twins stay empty",
         {10, 20, 10, 10, 30, 30, 40, 40},
         {true, false, false, true, false, true, false, false},
         {0, -1, 0, 3, 5, 5, -1, -1},
         false},
        {"the fill measures the last patch", {10, 10}, {true, false}, {0, 0}, true},
        {"the first patch takes a later twin's", {10, 10}, {false, true}, {1, 1}, true},
        {"nothing measured, nothing filled", {10, 10}, {false, false}, {-1, -1}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t count = int32_t(row.cyan.size());
        VhMatrix device(4, count, VhColorTypeCMYK);
        VhMatrix measured(3, count, VhColorTypeLab);
        for (int32_t i = 0; i < count; ++i)
        {
            device.SetColumn(
                i, VhVector(4, VhColorTypeCMYK, double(row.cyan[size_t(i)]), 0.0, 0.0, 0.0));
            // The first channel is 40 plus the patch number, so a value read back tells whose
            // reading it is: 45 in patch 4 can only come from patch 5.
            measured.SetColumn(i, row.stored[size_t(i)]
                                      ? VhVector(3, VhColorTypeLab, 40.0 + i, 5.0, -5.0)
                                      : VhVector(3, VhColorTypeLab, -1.0, 0.0, 0.0));
        }
        MeasTestWindow* window = new MeasTestWindow();
        window->SetChart(VhColorChart(device, measured, nullptr), count);
        window->FillDuplicateMeasurements();
        const VhMatrix back = window->GetMeasurements();
        ASSERT_EQ(back.GetCols(), count);
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t source = row.source[size_t(i)];
            EXPECT_EQ(window->IsPatchMeasured(i), source >= 0) << i;
            EXPECT_DOUBLE_EQ(back.Get(0, i), source >= 0 ? 40.0 + source : -1.0) << i;
        }
        // The fill can finish a chart on its own: of two twins with one reading both count as
        // measured afterwards, and IsComplete turns true without another reading.
        EXPECT_EQ(window->IsComplete(), row.complete);
        window->Release();
    }
}

TEST_F(VhAppMeasReflectiveBaseTest, PreviewIsALightDesaturatedLab)
{
    MeasTestWindow* window = new MeasTestWindow();
    const VhMatrix device = MeasTestDeviceValues(5);
    window->SetChart(MeasTestChart(5), 5);
    // The window base's copy keeps the preview of patches not measured yet.
    const VhMatrix preview = window->VhAppMeasWindowBase::GetMeasurements();
    ASSERT_EQ(preview.GetType(), VhColorTypeLab);
    // Lightness becomes 60 + L / 4 and a and b shrink to three quarters, so a lightness from 0 to
    // 100 ends between 60 and 85. For L 40 and a 20 the preview is 70 and 15.
    ASSERT_EQ(preview.GetCols(), 5);
    // The oracle applies the same formula with numpy to the converter's Lab of the device values.
    const VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, device);
    std::string numbers;
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t r = 0; r < 3; ++r)
            numbers += std::to_string(lab.Get(r, i)) + " ";
    const std::filesystem::path input = VhTestFolder() / "preview.txt";
    VhWriteTestFile(input, numbers);
    const std::string script =
        "import numpy as np, sys; m = np.loadtxt(sys.argv[1]).reshape(5, 3); "
        "m = m * np.array([0.25, 0.75, 0.75]) + np.array([60.0, 0.0, 0.0]); "
        "print('\\n'.join(repr(float(v)) for v in m.ravel()))";
    const VhCommandResult result =
        VhRunCommand("/usr/bin/python3 -c " + VhQuoted(script) + " " + VhQuoted(input));
    std::istringstream lines(result.output);
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t r = 0; r < 3; ++r)
        {
            double expected = 0.0;
            // Stops here when the script printed too little, for instance because Python or numpy
            // is missing, instead of comparing with 0.
            ASSERT_TRUE(lines >> expected);
            EXPECT_NEAR(preview.Get(r, i), expected, 1e-5) << i << "," << r;
        }
    // A chart in CMYK leaves the scan alignment check on; the next test shows the other case.
    EXPECT_FALSE(window->GetOverrideScanAlignment());
    window->Release();
}

// A chart with six colour channels makes SetChart set the override flag by itself, tell about it
// in a single message and hold the device values as RGB.
TEST_F(VhAppMeasReflectiveBaseTest, NColorChartSwitchesScanAlignmentOff)
{
    // Created before the window, so the messages sent while the chart is loaded are already
    // caught.
    MeasWindowRecorder recorder;
    VhMatrix device(6, 3, VhColorTypeNCLR(6));
    device.Fill(50.0);
    MeasTestWindow* window = new MeasTestWindow();
    window->SetChart(VhColorChart(device, VhMatrix(), nullptr), 3);
    EXPECT_TRUE(window->GetOverrideScanAlignment());
    EXPECT_EQ(window->GetDeviceValues().GetType(), VhColorTypeRGB);
    const auto flags = recorder.WithCommand(VhMeasureWinOverrideEvaluation);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].value1, 1);
    EXPECT_EQ(flags[0].text, "AppMeasReflectiveBase.OverrideScanAlignment");
    // The busy cursor brackets the whole operation.
    const auto busy = recorder.WithCommand(VhCustomCmd);
    ASSERT_GE(busy.size(), 2u);
    EXPECT_EQ(busy.front().text, "BeginBusyCursor");
    EXPECT_EQ(busy.back().text, "EndBusyCursor");
    window->Release();
}

// A chart with one patch is always measured in mode 0, so neither loading nor saving may touch the
// mode stored for the device. The stored 3 has to be there unchanged for the next larger chart.
TEST_F(VhAppMeasReflectiveBaseTest, OnePatchChartMeasuresInModeZeroAndNeverSavesIt)
{
    // The key is the device name followed by "-ReflectiveScanMode", so each device has a mode of
    // its own.
    const std::string key = "Meter-ReflectiveScanMode";
    Preferences().SetKeyString(key.c_str(), "3");
    MeasTestWindow* window = new MeasTestWindow();
    window->SetDeviceName("Meter");
    window->SetChart(MeasTestChart(1), 1);
    EXPECT_EQ(window->GetMeasureMode(), 0);
    window->LoadMeasureMode();
    EXPECT_EQ(window->GetMeasureMode(), 0);
    window->SaveMeasureMode();
    window->Release();
    EXPECT_EQ(std::string(Preferences().GetValueAt(Preferences().FindKey(key.c_str())).CStr()),
              "3");

    // Two patches load the stored mode, 2 when none is stored.
    MeasTestWindow* two = new MeasTestWindow();
    two->SetDeviceName("Konica Minolta FD-7/5");
    two->SetChart(MeasTestChart(2), 2);
    two->LoadMeasureMode();
    EXPECT_EQ(two->GetMeasureMode(), 2);
    // Changing only the name and loading again has to pick up the other device's mode, which shows
    // that the key is built at the time of loading.
    two->SetDeviceName("Meter");
    two->LoadMeasureMode();
    EXPECT_EQ(two->GetMeasureMode(), 3);
    two->Release();
}

// A window measuring with the test instrument, opened and set up as the embedding windows do.
class VhAppMeasReflectiveDeviceTest : public VhAppMeasReflectiveBaseTest
{
protected:
    // The instrument and the preferred device name have to be set up before Init, which opens the
    // device, and the chart follows Init. Closing the window drops the reference from new, so a
    // test that looks at it afterwards needs Retain.
    MeasTestWindow* OpenWindow(int32_t patches, int32_t rowLength, int32_t ownerFlags)
    {
        Script("class|Meter\nanswer|Meter|Name|Meter\n");
        Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
        MeasTestWindow* window = new MeasTestWindow();
        window->SetDeviceName("Meter");
        window->SetOwner(ownerFlags, kMeasTestOwner);
        window->Init(nullptr);
        window->SetChart(MeasTestChart(patches), rowLength);
        return window;
    }

    // The target that messages to the owner must carry.
    static constexpr int32_t kMeasTestOwner = 777;
};

// A current patch equal to the patch count means the end was passed. The next tick sets it to -1
// and closes the window unless bit 0 of the owner flags keeps it open; bit 1 adds a message to the
// owner, sent after the close message. Bit 0 wins when both are set.
TEST_F(VhAppMeasReflectiveDeviceTest, IdleTicksAtTheEndCloseTheWindow)
{
    struct Row
    {
        const char* name;
        int32_t ownerFlags;
        bool closes;
        bool notifies;
    };
    const Row rows[] = {
        {"no flags: closes without notice", 0, true, false},
        {"bit 1: closes and tells the owner", 2, true, true},
        {"bit 0: stays open", 1, false, false},
        {"bits 0 and 1: stays open", 3, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        MeasTestWindow* window = OpenWindow(3, 3, row.ownerFlags);
        // The tick may close the window and drop its reference; without this one the checks below
        // would use a deleted object.
        window->Retain();
        const int32_t handle = window->GetHandle();
        // One past the last of the three patches.
        window->SetCurrentPatch(3);
        MeasWindowRecorder recorder;
        Idle();
        // Both kinds of message go into one list with target, value and direction, so a single
        // comparison also proves that closing is reported before the owner is told.
        std::vector<std::string> seen;
        for (const MeasWindowMessage& message : recorder.messages)
            if (message.command == VhCloseWindow || message.command == VhMeasureEnd)
                seen.push_back(std::to_string(message.command) + ":" +
                               std::to_string(message.target) + ":" +
                               std::to_string(message.value1) + (message.toApp ? "app" : "ui"));
        std::vector<std::string> expected;
        if (row.closes) expected.push_back("1101:" + std::to_string(handle) + ":0ui");
        if (row.notifies)
            expected.push_back("4106:" + std::to_string(kMeasTestOwner) + ":" +
                               std::to_string(handle) + "app");
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(window->IsClosed(), row.closes);
        EXPECT_EQ(window->GetCurrentPatch(), -1);
        // Closing again after the tick closed it does nothing; either way one 1101 went out.
        window->Close();
        window->Close();
        EXPECT_EQ(recorder.WithCommand(VhCloseWindow).size(), 1u);
        // The retained reference is the last one.
        window->Release();
        EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    }
}

// A tick has to pass over a window that has no chart, and over one whose current patch is -1, the
// value left behind when measuring is over.
TEST_F(VhAppMeasReflectiveDeviceTest, IdleTickWithoutChartOrPatchDoesNothing)
{
    MeasWindowRecorder recorder;
    MeasTestWindow* window = new MeasTestWindow();
    Idle();
    window->SetChart(MeasTestChart(3), 3);
    window->SetCurrentPatch(-1);
    // Drops what loading the chart and choosing the patch sent, so the list then holds only the
    // messages of the tick that follows.
    recorder.messages.clear();
    Idle();
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(window->IsClosed());
    window->Release();
}

TEST_F(VhAppMeasReflectiveDeviceTest, MessagesOfTheWindow)
{
    MeasTestWindow* window = OpenWindow(6, 3, 1);
    const int32_t handle = window->GetHandle();
    MeasWindowRecorder recorder;

    // 3013 with a value2 other than 1 is returned and changes nothing.
    window->SetCurrentPatch(2);
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, 4, "", 5)), 5);
    // Here value2 is 1, so it is the negative patch number in value1 that makes the window hand
    // the message back.
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, -3, "", 1)), -3);
    // The returned 0 looks the same as the result of a selection that was carried out, so the
    // current patch has to show that nothing changed.
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, 4, "", 0)), 0);
    EXPECT_EQ(window->GetCurrentPatch(), 2);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhColorSelection, handle, 4, "", 1)), 0);
    EXPECT_EQ(window->GetCurrentPatch(), 4);
    const auto complete = recorder.WithCommand(VhMeasureWinComplete);
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0].value1, 0);
    EXPECT_EQ(complete[0].value2, 1);

    // 4609 names its flag; an empty text is "all tests".
    struct FlagRow
    {
        const char* text;
        int32_t value1;
        bool all;
        bool measure;
        bool scan;
    };
    // The rows build on one another: flags stay set until a later row changes them, so each row
    // lists the state of all three. An empty text with value 2 turns "all tests" off, and an
    // unknown name changes none of them.
    const FlagRow flags[] = {
        {"AppMeasReflectiveBase.OverrideAllTests", 1, true, false, false},
        {"AppMeasReflectiveBase.OverrideMeasureTest", 1, true, true, false},
        {"AppMeasReflectiveBase.OverrideScanAlignment", 1, true, true, true},
        {"", 2, false, true, true},
        {"AppMeasReflectiveBase.OverrideMeasureTest", 0, false, false, true},
        {"Unknown", 1, false, false, true},
    };
    for (const FlagRow& row : flags)
    {
        SCOPED_TRACE(row.text);
        window->HandleMessage(
            VhCommMessage(VhMeasureWinOverrideEvaluation, handle, row.value1, row.text));
        EXPECT_EQ(window->GetOverrideAllTests(), row.all);
        EXPECT_EQ(window->GetOverrideMeasureTest(), row.measure);
        EXPECT_EQ(window->GetOverrideScanAlignment(), row.scan);
    }

    // 4601 sets, stores and echoes the mode.
    recorder.messages.clear();
    window->HandleMessage(VhCommMessage(VhMeasureWinMode, handle, 1));
    EXPECT_EQ(window->GetMeasureMode(), 1);
    const int32_t key = Preferences().FindKey("Meter-ReflectiveScanMode");
    ASSERT_GE(key, 0);
    EXPECT_EQ(std::string(Preferences().GetValueAt(key).CStr()), "1");
    const auto modes = recorder.WithCommand(VhMeasureWinMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].value1, 1);
    EXPECT_EQ(modes[0].target, handle);
    window->HandleMessage(VhCommMessage(VhMeasureWinMode, handle, 2));
    // Strip modes read the device in mode 5, patch modes in mode 1.
    std::vector<std::string> deviceModes;
    // The list also holds the calls made while the window was opened, so only the last two are
    // compared: mode 1 reads single patches and gives "1", mode 2 reads strips and gives "5".
    for (const VhTestInstrumentCall& call : Calls())
        if (call.operation == "SetMode") deviceModes.push_back(call.value);
    ASSERT_GE(deviceModes.size(), 2u);
    EXPECT_EQ(deviceModes[deviceModes.size() - 2], "1");
    EXPECT_EQ(deviceModes.back(), "5");

    // A repeated (mode, patch) pair is marked once.
    recorder.messages.clear();
    window->SetCurrentPatch(5);
    window->MarkCurrentPatches();
    window->MarkCurrentPatches();
    const auto marks = recorder.WithCommand(VhColorMarkColors);
    ASSERT_EQ(marks.size(), 1u);
    // The text ends with the patches of the current strip. Mode 2 on rows of 3 takes the same
    // position from each row, so patch 5 marks 2 and 5.
    EXPECT_EQ(marks[0].text, "255 255 0 2 5 ");

    // 7002 value1 other than -1..-3 comes back; other commands too.
    EXPECT_EQ(window->HandleMessage(VhCommMessage(VhMDSelectDevice, handle, 9)), 9);
    // An unknown command is answered with its own number, whereas the refused device selection
    // above returns its value1.
    EXPECT_EQ(window->HandleMessage(VhCommMessage(12345, handle, 0)), 12345);
    window->Close();
}

// Both windows mark the same mode and patch. If the last marked pair were shared between windows,
// the second call would count as a repeat and only one message would go out.
TEST_F(VhAppMeasReflectiveDeviceTest, MarksArePerWindow)
{
    MeasWindowRecorder recorder;
    MeasTestWindow* first = ChartWindow(4, 4);
    MeasTestWindow* second = ChartWindow(4, 4);
    first->SetCurrentPatch(1);
    second->SetCurrentPatch(1);
    recorder.messages.clear();
    first->MarkCurrentPatches();
    second->MarkCurrentPatches();
    EXPECT_EQ(recorder.WithCommand(VhColorMarkColors).size(), 2u);
    first->Release();
    second->Release();
}

// Patch -1 stands for the whole chart: its text ends with the count of measured patches.
// GetPatchDifference gives -1 for any index that is not a patch, both below and above the range.
TEST_F(VhAppMeasReflectiveDeviceTest, PatchTextCountsMeasuredPatches)
{
    MeasTestWindow* window = ChartWindow(10, 5);
    for (int32_t i = 0; i < 3; ++i)
        window->StorePatchMeasurement(i, VhVector(3, VhColorTypeLab, 50.0, 10.0, 10.0));
    const std::string all = window->GetPatchText(-1).CStr();
    const std::string tail = " | Measured 3 of 10 patches";
    ASSERT_GE(all.size(), tail.size());
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
    const std::string unmeasured = window->GetPatchText(7).CStr();
    EXPECT_NE(unmeasured.find(" | Not been measured yet"), std::string::npos) << unmeasured;
    EXPECT_EQ(window->GetPatchDifference(-1), -1.0);
    EXPECT_EQ(window->GetPatchDifference(10), -1.0);
    window->Release();
}

// A translation is used only if its conversions match those of the key in kind and order. "%s von
// %d" against "%d of %d" is refused and the key itself is used, as for a text that is not in the
// table. "%%" prints a percent sign and takes no argument, so the third entry passes with its one
// %s.
TEST_F(VhAppMeasReflectiveDeviceTest, FormatTranslationsMustKeepTheConversions)
{
    const std::filesystem::path file = VhTestFolder() / "meas-strings.txt";
    VhWriteTestFile(file, "\"Measured %d of %d patches\" =\n{\n\tger = \"%s von %d gemessen\"\n}\n"
                          "\"Found %d of %d\" =\n{\n\tger = \"%d von %d gefunden\"\n}\n"
                          "\"Share 100%% of %s\" =\n{\n\tger = \"Anteil 100%% von %s\"\n}\n");
    VhLanguage* language = VhLanguage::GetInstance();
    language->LoadStringDB(VhString(file.c_str()), true);
    language->SetLanguage(1);
    struct Row
    {
        const char* key;
        const char* format;
    };
    const Row rows[] = {
        {"Measured %d of %d patches", "Measured %d of %d patches"},
        {"Found %d of %d", "%d von %d gefunden"},
        {"Share 100%% of %s", "Anteil 100%% von %s"},
        {"Not in the table %d", "Not in the table %d"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(std::string(VhTranslateFormat(row.key).CStr()), row.format);
    }
    // The faulty translation would read a number as a text.
    MeasTestWindow* window = ChartWindow(4, 4);
    window->StorePatchMeasurement(1, VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0));
    const std::string text = window->GetPatchText(-1).CStr();
    EXPECT_NE(text.find(" | Measured 1 of 4 patches"), std::string::npos) << text;
    window->Release();
    // The language object is shared by the whole program. Without this the loaded table and the
    // chosen language would carry over into later tests that compare English texts.
    VhLanguage::DeleteInstance();
}

// The threshold belongs to the upper group: 20.0 selects patches 2, 3 and 4, and the opposite call
// selects 0 and 1. The difference of -1 counts as a small one there.
TEST(VhPatchInfoHandlerTest, SelectByDifferenceAroundTheThreshold)
{
    PatchInfoHandler patches;
    const double differences[] = {-1.0, 19.999, 20.0, 20.001, 35.0};
    for (const double difference : differences)
        patches.Add(patches.GetCount(), difference, 0, 0, VhString(""));
    VhRefArray<int32_t> selected;
    // Has to be gone after the call, because a selection replaces the earlier contents.
    selected.Append(99);
    patches.SelectByDifference(selected, 20.0, false);
    ASSERT_EQ(selected.GetCount(), 3);
    EXPECT_EQ(selected.GetAt(0), 2);
    EXPECT_EQ(selected.GetAt(2), 4);
    patches.SelectByDifference(selected, 20.0, true);
    ASSERT_EQ(selected.GetCount(), 2);
    EXPECT_EQ(selected.GetAt(1), 1);
    // Asking whether a patch is measured tolerates any index and says no, while At raises
    // VhIndexError for the same index.
    EXPECT_FALSE(patches.IsMeasured(-1));
    EXPECT_FALSE(patches.IsMeasured(5));
    EXPECT_EQ(patches.GetUnmeasuredStripNr(), 0);
    for (int32_t i = 0; i < 5; ++i)
        patches.At(i).measured = true;
    EXPECT_EQ(patches.GetUnmeasuredStripNr(), -1);
    EXPECT_EQ(VhErrorCodeOf([&] { patches.At(5); }), VhIndexError);
    patches.RemoveAll();
    // An empty list gives -1 just like a fully measured one, so -1 alone does not tell that
    // something was measured.
    EXPECT_EQ(patches.GetUnmeasuredStripNr(), -1);
}

// The first failing query throws out of the tick and suspends polling, so the same error is not
// raised again with every tick. The next two ticks must not reach the instrument, which the count
// of one query shows.
TEST_F(VhAppMeasReflectiveDeviceTest, PollErrorReachesTheDispatcherOnce)
{
    MeasTestWindow* window = OpenWindow(4, 4, 1);
    const int32_t handle = window->GetHandle();
    // Two failures are scripted: one for the first tick and one for the tick after polling was
    // allowed again.
    Script("fail|Meter|Query:Button|16|unplugged\nfail|Meter|Query:Button|16|unplugged\n");
    EXPECT_EQ(VhErrorCodeOf([&] { Idle(); }), 16);
    EXPECT_TRUE(window->IsPollingSuspended());
    Idle();
    Idle();
    EXPECT_EQ(CountCalls("Query", "Button"), 1);
    // The user's next selection lets polling run again.
    window->HandleMessage(VhCommMessage(VhColorSelection, handle, 0, "", 1));
    EXPECT_FALSE(window->IsPollingSuspended());
    EXPECT_EQ(VhErrorCodeOf([&] { Idle(); }), 16);
    EXPECT_EQ(CountCalls("Query", "Button"), 2);
    window->Close();
}

// Follows a whole run: a button press and a reading per patch, stepping on by ticks alone, with
// lightness 30, 40, 50 and 60.
TEST_F(VhAppMeasReflectiveDeviceTest, MeasuredToCompletionByIdleTicks)
{
    std::string script;
    for (int32_t i = 0; i < 4; ++i)
        script += "button|Meter|1\nreading|Meter|Lab|" + std::to_string(30 + 10 * i) + " 1 2\n";
    MeasTestWindow* window = OpenWindow(4, 4, 2);
    const int32_t handle = window->GetHandle();
    // In rows mode 1 is mapped to single steps, so the readings land in patches 0 to 3 in the
    // order they are scripted.
    window->SetMeasureMode(1);
    Script(script);
    window->Retain();
    MeasWindowRecorder recorder;
    // Four ticks take the readings and the other six have to do nothing. The last reading leaves
    // the current patch at -1 and not at 4, so the window is not closed by the tick that closes
    // one standing past its end.
    for (int32_t tick = 0; tick < 10; ++tick)
        Idle();
    // Measured out, the window waits idle for its owner.
    EXPECT_FALSE(window->IsClosed());
    EXPECT_EQ(window->GetCurrentPatch(), -1);
    EXPECT_TRUE(window->IsComplete());
    EXPECT_EQ(CountCalls("Measure"), 4);
    window->Close();
    EXPECT_EQ(window->GetMeasuredCount(), 4);
    const VhMatrix measured = window->GetMeasurements();
    ASSERT_EQ(measured.GetCols(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(measured.Get(0, i), 30.0 + 10 * i);
    const auto done = recorder.WithCommand(VhMeasureWinComplete);
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back().value1, 1);
    EXPECT_EQ(done.back().text, "Measurement is complete");
    // The owner flags have bit 1 set, so Close tells the owner, and only once.
    ASSERT_EQ(recorder.WithCommand(VhMeasureEnd).size(), 1u);
    // Keep-awake ends with the measuring.
    ASSERT_FALSE(awake.empty());
    EXPECT_FALSE(awake.back());
    window->Release();
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    // Closing and releasing the window must leave no instrument object behind.
    EXPECT_EQ(Live(), 0);
}

// OpenWindow runs both Init and SetChart, so the counts cover the messages of the two together.
// The recorder has to exist before it, or the announcement would be missed.
TEST_F(VhAppMeasReflectiveDeviceTest, InitAnnouncesTheWindowAndItsFlags)
{
    MeasWindowRecorder recorder;
    MeasTestWindow* window = OpenWindow(4, 4, 0);
    const int32_t handle = window->GetHandle();
    const auto opens = recorder.WithCommand(4600);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].value1, handle);
    EXPECT_EQ(recorder.WithCommand(VhSupportsCommand).size(), 3u);
    EXPECT_EQ(recorder.WithCommand(VhMeasureWinOverrideEvaluation).size(), 4u);
    const auto found = recorder.WithCommand(VhInformationMessage);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].value1, 34);
    EXPECT_EQ(found[0].text, "eMeasDeviceFound");
    EXPECT_EQ(window->GetCurrentPatch(), 0);
    ASSERT_FALSE(awake.empty());
    EXPECT_TRUE(awake.back());
    window->Close();
    EXPECT_FALSE(awake.back());
}

// Calls the plain measurement directly, without a button. The reading goes into the window base's
// data only: the patch does not count as measured, because StorePatchMeasurement was not involved.
TEST_F(VhAppMeasReflectiveDeviceTest, DoMeasurementStoresTheReadingOfTheCurrentPatch)
{
    MeasTestWindow* window = OpenWindow(3, 3, 1);
    Script("reading|Meter|Lab|55.5 -3 7\n");
    window->SetCurrentPatch(1);
    MeasWindowRecorder recorder;
    // Drops the waits from opening the device, so that only the one wait of this measurement is
    // left to compare.
    slept.clear();
    window->DoMeasurement();
    EXPECT_EQ(slept, std::vector<int32_t>{100});
    const auto shown = recorder.WithCommand(VhMeasureMonitorColor);
    ASSERT_EQ(shown.size(), 1u);
    // The patch's colour as RGB, "%5.0f " each with the trailing blank trimmed.
    const VhVector rgb =
        VhConvertColor(VhColorTypeRGB, VhVector(4, VhColorTypeCMYK, 10.0, 90.0, 0.0, 0.0));
    std::string expected;
    for (int32_t i = 0; i < 3; ++i)
        expected += VhString::Format("%5.0f ", rgb.GetValue(i)).CStr();
    // Removes only the blank behind the last number; the padding in front that %5.0f adds stays
    // part of the text.
    expected.pop_back();
    EXPECT_EQ(shown[0].text, expected);
    const auto logs = recorder.WithCommand(VhAddLog);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].text, "55.500000 -3.000000 7.000000\n");
    const VhMatrix measured = window->VhAppMeasWindowBase::GetMeasurements();
    // The data reaches just up to the patch that was read: index 1 gives two columns, although the
    // chart has three patches.
    ASSERT_EQ(measured.GetCols(), 2);
    EXPECT_DOUBLE_EQ(measured.Get(0, 1), 55.5);
    EXPECT_DOUBLE_EQ(measured.Get(2, 1), 7.0);
    // The plain measurement neither marks the patch nor steps on.
    EXPECT_FALSE(window->IsPatchMeasured(1));
    EXPECT_EQ(window->GetCurrentPatch(), 1);
    window->Close();
}

// Without an instrument or a preferred device name, Init does not fail. It leaves the device null,
// reports that with a message and still announces the measuring mode once.
TEST_F(VhAppMeasReflectiveDeviceTest, InitWithoutDeviceReportsIt)
{
    MeasWindowRecorder recorder;
    MeasTestWindow* window = new MeasTestWindow();
    window->Init(nullptr);
    EXPECT_EQ(window->GetDevice(), nullptr);
    const auto alerts = recorder.WithCommand(VhInformationMessage);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].value1, 8);
    EXPECT_EQ(alerts[0].text, "eNoMeasDeviceFoundStr");
    EXPECT_EQ(recorder.WithCommand(VhMeasureWinMode).size(), 1u);
    window->Release();
}
} // namespace
