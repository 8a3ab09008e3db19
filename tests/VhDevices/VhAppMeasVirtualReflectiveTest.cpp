/*
 * Runs the virtual window with pseudo devices that compute or look up their readings, and checks
 * continuous measuring, strips and readings that fail. SetUp registers these devices before a
 * window asks for one by name. Continuous measuring is toggled by a selection message and driven
 * by broadcast idle messages; a finished chart or a selected patch ends it. Other tests call
 * DoMeasurement directly after choosing a mode and a patch. Results are read from the window
 * itself, from the recorded messages and from the beeps collected by the host.
 */
#include "VhAppMeasVirtualReflective.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhMeasDeviceMgr.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhPseudoMeasDevices.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhSystem.h"
#include "VhMeasWindowTestHost.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// CMYK patches: patch i has cyan 4 i, magenta 100 - 4 i and black 2 i.
VhColorChart VirtualTestChart(int32_t patches)
{
    // Patch 0 is pure magenta, which the file device test relies on. The largest chart here has 24
    // patches and ends with 92, 8, 0, 46, so the values stay between 0 and 100; from patch 26 on
    // magenta would be negative.
    VhMatrix device(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        device.SetColumn(i, VhVector(4, VhColorTypeCMYK, 4.0 * i, 100.0 - 4.0 * i, 0.0, 2.0 * i));
    return VhColorChart(device, VhMatrix(), nullptr);
}

// Records which patches were stored when the strip reached its evaluation.
class VirtualTestWindow : public VhAppMeasVirtualReflective
{
public:
    // Takes its snapshot before passing the strip on to the real evaluation. If the window stored
    // its patches only afterwards, the list would lack them. Clearing it first means that it
    // describes the latest strip only.
    void EvaluateScanMeasurement(const VhMatrix& expected, VhMatrix& measured, bool exact) override
    {
        storedAtEvaluation.clear();
        for (int32_t i = 0; i < PatchCount(); ++i)
            if (IsPatchMeasured(i)) storedAtEvaluation.push_back(i);
        VhAppMeasVirtualReflective::EvaluateScanMeasurement(expected, measured, exact);
    }

    std::vector<int32_t> storedAtEvaluation;
};

class VhAppMeasVirtualReflectiveTest : public VhMeasWindowTestHost
{
protected:
    void SetUp() override
    {
        // The host is set up first, then the devices are registered; the windows opened later find
        // them by name.
        VhMeasWindowTestHost::SetUp();
        VhRegisterPseudoMeasDevices(&VhModuleMgrRegisterCallback);
    }

    // A window kept open at the end of the chart, measuring with the named device.
    VirtualTestWindow* OpenWindow(int32_t patches, int32_t rowLength,
                                  const char* device = "Virtual Device")
    {
        // The name comes before Init, which opens the device. An unknown name still yields a
        // window, but one whose GetDevice is null, so tests that need a device check for it. The
        // caller must release the window.
        auto* window = new VirtualTestWindow();
        window->SetDeviceName(device);
        window->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, 0);
        window->Init(nullptr);
        window->SetChart(VirtualTestChart(patches), rowLength);
        return window;
    }

    // The last argument decides what the message does: 2 toggles continuous measuring and 1
    // selects the patch. The handler's return value is passed back, since it differs between the
    // two.
    static int32_t Select(VhAppMeasVirtualReflective* window, int32_t patch, int32_t value2)
    {
        return window->HandleMessage(
            VhCommMessage(VhColorSelection, window->GetHandle(), patch, "", value2));
    }

    // Goes out without a target handle and stands for one tick of the idle loop; a window in
    // continuous mode measures its next strip on it.
    static void Idle() { VhCommObject::Broadcast(VhCommMessage(VhIdleMessage, 0, 0)); }
};

TEST_F(VhAppMeasVirtualReflectiveTest, ContinuousMeasuringRunsTheChartAndEnds)
{
    VhUIRecorder ui;
    VirtualTestWindow* window = OpenWindow(24, 6);
    ASSERT_NE(window->GetDevice(), nullptr);
    EXPECT_EQ(window->GetCurrentPatch(), 0);
    EXPECT_EQ(Select(window, 0, 2), 2);
    EXPECT_TRUE(window->GetContinuous());
    // One strip per tick; the chart has 24 patches, so 24 ticks are more than enough.
    for (int32_t tick = 0; tick < 24 && window->GetCurrentPatch() >= 0; ++tick)
        Idle();
    // The end of the chart shows in three ways: it is complete, no patch is current and continuous
    // measuring is off. The missing current patch is also what stops the loop above early.
    EXPECT_TRUE(window->IsComplete());
    EXPECT_EQ(window->GetCurrentPatch(), -1);
    EXPECT_FALSE(window->GetContinuous());
    EXPECT_TRUE(beeps.empty());
    // More than one such message may arrive, so it is enough that one of them has both the text
    // and the value 1.
    bool complete = false;
    for (const VhUIRecorder::Message& message : ui.WithCommand(VhMeasureWinComplete))
        complete = complete || (message.text == "Measurement is complete" && message.value2 == 1);
    EXPECT_TRUE(complete);
    // The readings are the device's: the default ink model's Lab of each patch.
    VhObjectPtr<VhCMYKInkModelTrafo> model(new VhCMYKInkModelTrafo, true);
    // Column i belongs to patch i, and its rows 0 to 2 hold L, a and b. The expected values are
    // computed here from the patch's CMYK values, apart from the window, hence the small
    // tolerance.
    const VhMatrix measured = window->GetMeasurements();
    ASSERT_EQ(measured.GetCols(), 24);
    for (int32_t i = 0; i < 24; ++i)
    {
        const VhVector lab =
            VhConvertColor(VhColorTypeLab, model->Apply(window->GetDeviceValues().GetColumn(i)));
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(measured.Get(r, i), lab.GetValue(r), 1e-9) << i;
    }

    // The chart ended continuous measuring: a restart waits for the user.
    window->Restart();
    // Restart drops the earlier readings and goes back to patch 0. Three idle ticks then change
    // nothing, because the continuous mode was not switched on again.
    EXPECT_EQ(window->GetCurrentPatch(), 0);
    for (int32_t tick = 0; tick < 3; ++tick)
        Idle();
    EXPECT_EQ(window->GetCurrentPatch(), 0);
    EXPECT_EQ(window->GetMeasuredCount(), 0);
    EXPECT_TRUE(beeps.empty());
    window->Release();
}

TEST_F(VhAppMeasVirtualReflectiveTest, ACompleteChartEndsContinuousMeasuringAndMeasuresNothing)
{
    VirtualTestWindow* window = OpenWindow(4, 4);
    // In this mode each call measures a single patch, so four calls fill the chart of four.
    window->SetMeasureMode(VhAppMeasReflectiveBase::ModePatchRow);
    for (int32_t i = 0; i < 4; ++i)
        window->DoMeasurement();
    ASSERT_TRUE(window->IsComplete());
    // Continuous measuring is switched on and patch 2 made current although nothing is left to
    // measure. The next DoMeasurement has to end the mode without moving on or touching a reading.
    window->SetContinuous(true);
    window->SetCurrentPatch(2);
    const size_t awakeBefore = awake.size();
    const VhMatrix before = window->GetMeasurements();
    window->DoMeasurement();
    EXPECT_FALSE(window->GetContinuous());
    EXPECT_EQ(awake.size(), awakeBefore);
    EXPECT_EQ(window->GetCurrentPatch(), 2);
    const VhMatrix after = window->GetMeasurements();
    ASSERT_EQ(after.GetCols(), before.GetCols());
    for (int32_t i = 0; i < after.GetCols(); ++i)
        for (int32_t r = 0; r < after.GetRows(); ++r)
            EXPECT_EQ(after.Get(r, i), before.Get(r, i));
    window->Release();
}

TEST_F(VhAppMeasVirtualReflectiveTest, SelectionMessagesSwitchContinuousMeasuring)
{
    VirtualTestWindow* window = OpenWindow(24, 6);
    VhUIRecorder ui;
    // Two toggles leave it off; the reflective base ignores them.
    EXPECT_EQ(Select(window, 3, 2), 2);
    // The first toggle switched it on and this one switches it off. The patch number 3 in the
    // message has no effect: the current patch stays 0.
    EXPECT_EQ(Select(window, 3, 2), 2);
    EXPECT_FALSE(window->GetContinuous());
    EXPECT_EQ(window->GetCurrentPatch(), 0);
    EXPECT_TRUE(ui.WithCommand(VhMeasureWinComplete).empty());
    // A selected patch ends it; the window hears 4607 from this class and from the base.
    Select(window, 0, 2);
    ASSERT_TRUE(window->GetContinuous());
    // With 1 as the last value the patch number counts, so the window moves to patch 5 as well as
    // leaving continuous mode.
    EXPECT_EQ(Select(window, 5, 1), 0);
    EXPECT_FALSE(window->GetContinuous());
    EXPECT_EQ(window->GetCurrentPatch(), 5);
    const auto complete = ui.WithCommand(VhMeasureWinComplete);
    ASSERT_EQ(complete.size(), 2u);
    for (const VhUIRecorder::Message& message : complete)
    {
        EXPECT_EQ(message.target, window->GetHandle());
        EXPECT_EQ(message.value1, 0);
        EXPECT_EQ(message.value2, 1);
    }
    window->Release();
}

TEST_F(VhAppMeasVirtualReflectiveTest, AStripIsStoredPatchByPatchBeforeItsEvaluation)
{
    // Row-major, 6 per line: scan column is along a line here.
    VirtualTestWindow* window = OpenWindow(24, 6);
    window->SetMeasureMode(VhAppMeasReflectiveBase::ModeScanColumn);
    // Patch 8 is the third of its line. With 6 patches per line the strip still starts at the
    // line's beginning and covers 6 to 11.
    window->SetCurrentPatch(8);
    window->DoMeasurement();
    EXPECT_EQ(window->storedAtEvaluation, (std::vector<int32_t>{6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(beeps.empty());
    window->Release();
}

// The stored patches are listed in ascending order, as the test collects them by walking the chart
// from patch 0.
struct VirtualShortLineRow
{
    const char* name;
    int32_t mode;
    int32_t current;
    std::vector<int32_t> stored;
};

TEST_F(VhAppMeasVirtualReflectiveTest, AStripOfAShortLastLineEndsWithTheChart)
{
    // 10 patches, 4 per row: the last row holds patches 8 and 9 only.
    const VirtualShortLineRow rows[] = {
        {"along the short line", VhAppMeasReflectiveBase::ModeScanColumn, 8, {8, 9}},
        {"across into the short line", VhAppMeasReflectiveBase::ModeScanRow, 1, {1, 5, 9}},
        {"across past the short line", VhAppMeasReflectiveBase::ModeScanRow, 3, {3, 7}},
    };
    // Along the line the strip stops after patch 9. Across, it advances by the row length of 4:
    // from 1 it reaches 5 and 9, with 13 outside the chart; from 3 it reaches only 7, as 11 is
    // already past the last patch.
    for (const VirtualShortLineRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new window for each row, so that patches stored by the previous strip do not count.
        VirtualTestWindow* window = OpenWindow(10, 4);
        window->SetMeasureMode(row.mode);
        window->SetCurrentPatch(row.current);
        window->DoMeasurement();
        // Taken: the window stepped on.
        EXPECT_NE(window->GetCurrentPatch(), row.current);
        std::vector<int32_t> stored;
        for (int32_t i = 0; i < 10; ++i)
            if (window->IsPatchMeasured(i)) stored.push_back(i);
        EXPECT_EQ(stored, row.stored);
        window->Release();
    }
}

TEST_F(VhAppMeasVirtualReflectiveTest, AnUnknownDeviceTellsTheUserAndLeavesNoDevice)
{
    VhUIRecorder ui;
    VirtualTestWindow* window = OpenWindow(4, 4, "No Such Device");
    // An unknown name raises no exception here. The chart is still set afterwards, but without a
    // device no patch becomes current.
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_EQ(window->GetCurrentPatch(), -1);
    // The notice is recognised by its target 0, so it is not addressed to this window's handle,
    // and by its value and text together.
    bool told = false;
    for (const VhUIRecorder::Message& message : ui.WithCommand(VhInformationMessage))
        told = told || (message.target == 0 && message.value1 == 8 &&
                        message.text == "eNoMeasDeviceFoundStr");
    EXPECT_TRUE(told);
    window->Release();
}

TEST_F(VhAppMeasVirtualReflectiveTest, AReadingThatIsNotThereBeepsAndStoresNothing)
{
    // The file device has no patch for these colours.
    VhGlobalDataSetString(VhPseudoDeviceFileSetting, "/usr/share/color/icc/FOGRA28L.ti3");
    VirtualTestWindow* window = OpenWindow(4, 4, "File Device");
    // Changed as soon as the window is open. The device already has its patches by then, as the
    // reading of patch 0 below shows.
    VhGlobalDataSetString(VhPseudoDeviceFileSetting, "");
    ASSERT_NE(window->GetDevice(), nullptr);
    window->SetMeasureMode(VhAppMeasReflectiveBase::ModePatchRow);
    // Patch 0 (magenta solid) is in the file, patch 1 is not.
    window->SetCurrentPatch(0);
    window->DoMeasurement();
    ASSERT_TRUE(window->IsPatchMeasured(0));
    window->SetCurrentPatch(1);
    window->DoMeasurement();
    // The comparison covers the whole test: the good reading of patch 0 made no sound, and only
    // the failed one of patch 1 (4, 96, 0, 2) beeped. The window stays on that patch.
    EXPECT_EQ(beeps, std::vector<int32_t>{1});
    EXPECT_FALSE(window->IsPatchMeasured(1));
    EXPECT_EQ(window->GetCurrentPatch(), 1);
    // The reading before stays.
    const VhMatrix measured = window->GetMeasurements();
    ASSERT_EQ(measured.GetRows(), 3);
    // Column 0 still holds the Lab values from the file for patch 0, so the failed reading neither
    // cleared nor overwrote them.
    EXPECT_DOUBLE_EQ(measured.Get(0, 0), 46.21);
    EXPECT_DOUBLE_EQ(measured.Get(1, 0), 71.16);
    EXPECT_DOUBLE_EQ(measured.Get(2, 0), -1.66);
    window->Release();
}
} // namespace
