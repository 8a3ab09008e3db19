#include "VhAppColorDeltaMeasWindow.h"

#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMeasDeviceMgr.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class VhAppColorDeltaMeasWindowTest : public VhTestInstrumentHost
{
protected:
    void SetUp() override
    {
        // The instrument keeps its state on the heap for the life of the process; held loaded
        // here, the state stays reachable when the module manager lets the plug-in go.
        static void* const kept =
            dlopen(VH_TEST_INSTRUMENT_FOLDER "/libVhTestInstrument.so", RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(kept, nullptr);
        VhTestInstrumentHost::SetUp();
        const VhCommandFactory open = VhFindCommandFactory(6010);
        ASSERT_NE(open, nullptr);
        open(VhCommMessage(6010, 0, 0));
        ASSERT_EQ(ui.WithCommand(6010).size(), 1u);
        EXPECT_EQ(ui.WithCommand(6010)[0].target, 0);
        handle = ui.WithCommand(6010)[0].value1;
        window = dynamic_cast<VhAppColorDeltaMeasWindow*>(VhCommObject::FromHandle(handle));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (VhCommObject::FromHandle(handle)) window->Release();
        VhTestInstrumentHost::TearDown();
    }
    void Send(int32_t command, int32_t value1, const std::string& text = "")
    {
        ui.messages.clear();
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text.c_str()), 0));
    }

    VhUIRecorder ui;
    VhAppColorDeltaMeasWindow* window = nullptr;
    int32_t handle = 0;
};
} // namespace

// A measurement fills the chosen field three times (Lab, display RGB, XYZ) and takes the XYZ
// reading as the colour; the button measures into the field edited last.
TEST_F(VhAppColorDeltaMeasWindowTest, MeasuresIntoTheChosenField)
{
    Script("class|Meter\nreading|Meter|XYZ|40 30 20\nreading|Meter|XYZ|96.42 100 82.49\n"
           "reading|Meter|XYZ|20 20 20\nbutton|Meter|1\n");
    Send(VhColorDeltaDoMeasure, VhColorDeltaSampleColor);
    const std::vector<VhUIRecorder::Message> fields = ui.WithCommand(VhColorDeltaSampleColor);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].value1, int32_t(VhColorTypeLab));
    EXPECT_EQ(fields[1].value1, int32_t(VhColorTypeRGB));
    EXPECT_EQ(fields[2].value1, int32_t(VhColorTypeXYZ));
    EXPECT_EQ(fields[2].text, "40.0 30.0 20.0");
    EXPECT_EQ(window->GetSample().GetType(), VhColorTypeXYZ);
    EXPECT_DOUBLE_EQ(window->GetSample().GetValue(1), 30);
    EXPECT_FALSE(ui.WithCommand(VhColorDeltaDifference).empty());
    EXPECT_EQ(CountCalls("Measure"), 1);

    Send(VhColorDeltaDoMeasure, VhColorDeltaWhiteBase);
    EXPECT_EQ(window->GetWhiteBase().GetType(), VhColorTypeXYZ);
    EXPECT_DOUBLE_EQ(window->GetWhiteBase().GetValue(0), 96.42);
    ASSERT_EQ(ui.WithCommand(VhColorDeltaWhiteBase).size(), 1u);

    // Typing the reference makes it the button's field; the idle message polls the button.
    Send(VhColorDeltaRefColor, int32_t(VhColorTypeLab), "50 0 0");
    EXPECT_EQ(window->GetMeasureTarget(), VhColorDeltaRefColor);
    Send(VhIdleMessage, 0);
    EXPECT_EQ(ui.WithCommand(VhColorDeltaRefColor).size(), 3u);
    EXPECT_DOUBLE_EQ(window->GetReference().GetValue(0), 20);
    Send(VhIdleMessage, 0);
    EXPECT_EQ(CountCalls("Measure"), 3) << "the button was pressed once";

    Send(VhCustomCmd, 0, "CloseDevice");
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_EQ(Live(), 0);
}

// Without any instrument a measurement raises "device not found"; opening on request swallows it.
TEST_F(VhAppColorDeltaMeasWindowTest, NoDeviceIsNotFound)
{
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhColorDeltaDoMeasure, VhColorDeltaSampleColor); }),
              VhMeasDeviceNotFound);
    EXPECT_NO_THROW(Send(VhCustomCmd, 1, "InitOpenDevice"));
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_EQ(window->GetMeasureMode(), 1);
}

// Mode 0 asks the device which mode it supports.
TEST_F(VhAppColorDeltaMeasWindowTest, AsksTheDeviceForItsMode)
{
    Script("class|Meter\nanswer|Meter|SupportsMode|1\n");
    Send(VhCustomCmd, 0, "SetDeviceMode");
    EXPECT_EQ(window->GetMeasureMode(), 1);
    ASSERT_NE(window->GetDevice(), nullptr);
    Send(VhCloseWindow, 0);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    EXPECT_EQ(Live(), 0) << "the window's device is closed with it";
}
