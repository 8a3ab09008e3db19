/*
 * Checks how the device manager calibrates a device and which prompts the user gets, with a
 * scripted plug-in as the instrument. Script lines decide what the instrument answers and where it
 * fails, the manager opens it and works on it, and a VhUIRecorder collects the messages sent
 * meanwhile. The tests then compare those messages with the calls that reached the instrument.
 * Script and call counts outlive a single table row, so the loops begin a row with a reset and end
 * it by closing the device.
 */
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Has to be nonzero: with window 0 the manager sends no result message.
constexpr int32_t kCalibrationTestWindow = 17;
// Tells the window the outcome: value1 is 1 after success and 0 after a failure.
constexpr int32_t kCalibrationDoneCommand = 10711;

struct MeasCalibrationPromptRow
{
    const char* name;
    const char* script;
    // Empty when the prompt must not come.
    const char* blackPrompt;
    const char* whitePrompt;
};

// Calibration prompts follow the instrument's full name: "MERIDOT" has a text of its own, while
// "MERIDOT 2" falls back to the opaque surface. Black and white are looked up separately, so
// ColorMunki gets the general black text and a special white one. An answer of 1 to Calibrated
// drops the white prompt and the white calibration even though NeedsWhiteCalibration is also 1.
const MeasCalibrationPromptRow kMeasCalibrationPromptRows[] = {
    {"datacolor 1005", "answer|Meter|Name|datacolor 1005\nanswer|Meter|NeedsBlackCalibration|1\n",
     "Please place the device on the black reference.", ""},
    {"CA-210",
     "answer|Meter|Name|Display Color Analyzer CA-210\nanswer|Meter|NeedsBlackCalibration|1\n",
     "Please set the pointing ring to the \"0-CAL\" position.", ""},
    {"MERIDOT", "answer|Meter|Name|MERIDOT\nanswer|Meter|NeedsBlackCalibration|1\n",
     "Please set the MERIDOT into calibration position.", ""},
    {"names are compared exactly",
     "answer|Meter|Name|MERIDOT 2\nanswer|Meter|NeedsBlackCalibration|1\n",
     "Please place the device on an opaque surface.", ""},
    {"ColorMunki black and white",
     "answer|Meter|Name|ColorMunki\nanswer|Meter|NeedsBlackCalibration|1\n"
     "answer|Meter|NeedsWhiteCalibration|1\n",
     "Please place the device on an opaque surface.",
     "Please turn the device dialer into calibration position."},
    {"any other white", "answer|Meter|Name|i1Pro\nanswer|Meter|NeedsWhiteCalibration|1\n", "",
     "Please place the device on the white reference."},
    {"a valid white calibration skips white",
     "answer|Meter|Name|i1Pro\nanswer|Meter|NeedsWhiteCalibration|1\nanswer|Meter|Calibrated|1\n",
     "", ""},
    {"nothing due", "answer|Meter|Name|i1Pro\n", "", ""},
};
} // namespace

class VhMeasDeviceCalibrationTest : public VhTestInstrumentHost
{
protected:
    VhMeasDeviceMgr* Manager() { return VhMeasDeviceMgr::GetInstance(); }

    // Opens without calibrating (false) and without a window to tell (0), so a test can start the
    // calibration itself. The preference is set ahead of the manager's first use in a test, since
    // that is where it finds the device's name.
    VhMeasDevice* OpenMeter()
    {
        Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
        return Manager()->OpenDevice(false, 0);
    }
};

TEST_F(VhMeasDeviceCalibrationTest, PromptsComeBeforeTheirCalibrations)
{
    for (const MeasCalibrationPromptRow& row : kMeasCalibrationPromptRows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        Script(std::string("class|Meter\n") + row.script);
        VhMeasDevice* device = OpenMeter();
        VhUIRecorder ui;
        // Each prompt is answered at once; the calibration it announces has not run yet.
        std::vector<std::string> seen;
        // Runs inside CalibrateDevice, so the counts show what had been done when the prompt came.
        // For ColorMunki the entries are "86:00" (black prompt, nothing calibrated) and "87:10"
        // (white prompt, black done, white not).
        ui.answer = [&](const VhUIRecorder::Message& message)
        {
            if (message.command == VhInformationMessage)
                seen.push_back(std::to_string(message.value1) + ":" +
                               std::to_string(CountCalls("CalibrateBlack")) +
                               std::to_string(CountCalls("CalibrateWhite")));
            return 0;
        };
        Manager()->CalibrateDevice(device, kCalibrationTestWindow);
        std::vector<std::string> expected;
        const auto prompts = ui.WithCommand(VhInformationMessage);
        size_t next = 0;
        if (*row.blackPrompt)
        {
            ASSERT_GT(prompts.size(), next);
            EXPECT_EQ(prompts[next].value1, 86);
            EXPECT_EQ(prompts[next].target, 0);
            EXPECT_EQ(prompts[next++].text, row.blackPrompt);
            expected.push_back("86:00");
        }
        if (*row.whitePrompt)
        {
            ASSERT_GT(prompts.size(), next);
            EXPECT_EQ(prompts[next].value1, 87);
            EXPECT_EQ(prompts[next++].text, row.whitePrompt);
            expected.push_back(*row.blackPrompt ? "87:10" : "87:00");
        }
        EXPECT_EQ(prompts.size(), next);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(CountCalls("CalibrateBlack"), *row.blackPrompt ? 1 : 0);
        EXPECT_EQ(CountCalls("CalibrateWhite"), *row.whitePrompt ? 1 : 0);
        const auto done = ui.WithCommand(kCalibrationDoneCommand);
        // The result is sent once for the whole run, not per calibration, and also when nothing
        // was due.
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].target, kCalibrationTestWindow);
        EXPECT_EQ(done[0].value1, 1);
        Manager()->CloseDevice(device);
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(VhMeasDeviceCalibrationTest, WindowZeroHearsNothingOfTheResult)
{
    Script("class|Meter\nanswer|Meter|NeedsBlackCalibration|1\n");
    VhMeasDevice* device = OpenMeter();
    VhUIRecorder ui;
    Manager()->CalibrateDevice(device, 0);
    EXPECT_TRUE(ui.WithCommand(kCalibrationDoneCommand).empty());

    // Adds to the script given before: the black calibration is still due, and now it fails.
    Script("fail|Meter|CalibrateBlack|16|lamp failed\n");
    // With no window to tell, the exception is how the caller learns of the failure; neither alert
    // nor result is sent.
    EXPECT_EQ(VhErrorCodeOf([&] { Manager()->CalibrateDevice(device, 0); }), VhCalibrationFailed);
    EXPECT_TRUE(ui.WithCommand(VhShowAlert).empty());
    EXPECT_TRUE(ui.WithCommand(kCalibrationDoneCommand).empty());
    Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceCalibrationTest, FailureTellsTheWindowAndClosesAnUnsharedDevice)
{
    Script("class|Meter\nanswer|Meter|NeedsWhiteCalibration|1\n");
    VhMeasDevice* device = OpenMeter();
    VhUIRecorder ui;
    // The word runtime in place of a number makes the instrument throw something other than a
    // VhError; the caller gets VhCalibrationFailed all the same.
    Script("fail|Meter|CalibrateWhite|runtime|no reference\n");
    const int closes = CountCalls("Close");
    EXPECT_EQ(VhErrorCodeOf([&] { Manager()->CalibrateDevice(device, kCalibrationTestWindow); }),
              VhCalibrationFailed);
    EXPECT_EQ(CountCalls("Close"), closes + 1);
    // The order counts: first the prompt for the white reference, then the alert, and last the
    // result 0 that ends the calibration for the window.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].command, VhInformationMessage);
    EXPECT_EQ(ui.messages[1].command, VhShowAlert);
    EXPECT_EQ(ui.messages[1].target, kCalibrationTestWindow);
    EXPECT_EQ(ui.messages[1].value1, 410);
    EXPECT_EQ(ui.messages[1].text, "Calibration failed!");
    EXPECT_EQ(ui.messages[2].command, kCalibrationDoneCommand);
    EXPECT_EQ(ui.messages[2].target, kCalibrationTestWindow);
    EXPECT_EQ(ui.messages[2].value1, 0);
    Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceCalibrationTest, FailedCalibrationOfASharedDeviceKeepsItOpen)
{
    Script("class|Meter\n");
    VhMeasDevice* device = OpenMeter();
    // The fail line serves for one call, which is why the open further down succeeds with no new
    // script.
    Script("answer|Meter|NeedsBlackCalibration|1\nfail|Meter|CalibrateBlack|16|x\n");
    VhUIRecorder ui;
    const int closes = CountCalls("Close");
    EXPECT_EQ(VhErrorCodeOf([&] { Manager()->OpenDevice(true, kCalibrationTestWindow); }),
              VhCalibrationFailed);
    EXPECT_EQ(CountCalls("Close"), closes);
    ASSERT_NE(Manager()->GetDeviceInfoStruct("Meter"), nullptr);
    // The failed open gives back the hold it took: the one from OpenMeter is left, and its holder
    // can go on using the device.
    EXPECT_EQ(Manager()->GetDeviceInfoStruct("Meter")->refCount, 1);
    EXPECT_FALSE(Manager()->GetDeviceInfoStruct("Meter")->calibrated);

    // The next calibrating open succeeds and marks the record; a later one does not calibrate.
    EXPECT_EQ(Manager()->OpenDevice(true, kCalibrationTestWindow), device);
    EXPECT_TRUE(Manager()->GetDeviceInfoStruct("Meter")->calibrated);
    EXPECT_EQ(Manager()->OpenDevice(true, kCalibrationTestWindow), device);
    // Two calls for three calibrating opens: the one that failed and the one that worked; the
    // third found the record marked.
    EXPECT_EQ(CountCalls("CalibrateBlack"), 2);
    EXPECT_EQ(Manager()->GetDeviceInfoStruct("Meter")->refCount, 3);
    for (int i = 0; i < 3; ++i)
        Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}

namespace
{
struct MeasPositionPromptRow
{
    const char* name;
    const char* instrument;
    int32_t kind;
    const char* prompt;
};

// Here a known name may stand inside a longer one, as in "X-Rite ColorMunki Design", unlike the
// calibration prompts, which need the exact name. CA-210 gets its prompt even with kind -1, where
// Spyder 4 gets none. The eye-one display 3 has its own text for ambient (2) and the general one
// for emissive (1).
const MeasPositionPromptRow kMeasPositionPromptRows[] = {
    {"CA-210 for any kind", "Konica Display Color Analyzer CA-210", -1,
     "Please set the pointing ring to the \"MEAS\" position and place the device on the monitor."},
    {"MERIDOT emissive", "MERIDOT", 1,
     "Please turn the MERIDOT into emissive measurement position."},
    {"MERIDOT ambient", "MERIDOT", 2, "Please turn the MERIDOT into ambient measurement position."},
    {"ColorMunki emissive", "X-Rite ColorMunki Design", 1,
     "Please turn the colormunki into emissive measurement position."},
    {"ColorMunki ambient", "ColorMunki", 2,
     "Please turn the colormunki into ambient measurement position."},
    {"eye-one display 3 ambient", "eye-one display 3", 2,
     "Please turn the diffuser on for ambient measuring."},
    {"eye-one display 3 emissive keeps the default", "eye-one display 3", 1,
     "Please place the device on the monitor."},
    {"other ambient", "Spyder 4", 2, "Please prepare the device for ambient light measuring."},
    {"other emissive", "Spyder 4", 1, "Please place the device on the monitor."},
    {"other without a kind", "Spyder 4", -1, ""},
};
} // namespace

TEST_F(VhMeasDeviceCalibrationTest, PositionPromptOncePerOpenedDevice)
{
    for (const MeasPositionPromptRow& row : kMeasPositionPromptRows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        Script(std::string("class|Meter\nanswer|Meter|Name|") + row.instrument + "\n");
        VhMeasDevice* device = OpenMeter();
        VhString prompt("stale");
        EXPECT_STREQ(VhGetMeasurePositionPrompt(prompt, device, row.kind).CStr(), row.prompt);
        EXPECT_STREQ(VhGetMeasurePositionPrompt(prompt, device, row.kind).CStr(), "");
        Manager()->CloseDevice(device);
        // A device opened again asks again.
        device = Manager()->OpenDevice(false, 0);
        EXPECT_STREQ(VhGetMeasurePositionPrompt(prompt, device, row.kind).CStr(), row.prompt);
        Manager()->CloseDevice(device);
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(VhMeasDeviceCalibrationTest, PositionPromptIsEmptyForPseudoDevicesAndUnknownDevices)
{
    for (const char* name :
         {"Virtual Device", "Profile Device (gamma)", "File Device", "Eizo-Swing"})
    {
        SCOPED_TRACE(name);
        Control("Reset");
        // The star lets every class answer to the name MERIDOT, which for kind 1 would bring a
        // prompt; the empty result therefore comes from the class name.
        Script(std::string("class|") + name + "\nanswer|*|Name|MERIDOT\n");
        VhMeasDeviceMgr::DeleteInstance();
        Preferences().SetString("MeasureDeviceMgr/DeviceName", name);
        VhMeasDevice* device = Manager()->OpenDevice(false, 0);
        VhString prompt;
        EXPECT_STREQ(VhGetMeasurePositionPrompt(prompt, device, 1).CStr(), "");
        Manager()->CloseDevice(device);
    }
    Control("Reset");
    Script("class|Meter\nanswer|Meter|Name|MERIDOT\n");
    // Made by the module manager, so the device manager has no record of it, although its class is
    // the one selected below.
    VhMeasDevice* foreign =
        static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("Meter"));
    Manager()->SelectDevice("Meter");
    VhString prompt;
    EXPECT_STREQ(VhGetMeasurePositionPrompt(prompt, foreign, 1).CStr(), "");
    EXPECT_STREQ(VhGetMeasurePositionPrompt(prompt, nullptr, 1).CStr(), "");
    foreign->Destroy();
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceCalibrationTest, MeasurementConditionOnlyWhereSupported)
{
    Script("class|Meter\nanswer|Meter|GetMeasurementCondition|1\n");
    VhMeasDevice* device = OpenMeter();
    VhUIRecorder ui;
    Manager()->SetMeasurementCondition(2, "Meter");
    // The device names a current condition but does not say that it supports setting one, so
    // nothing is sent to it.
    EXPECT_EQ(CountCalls("Query", "SetMeasurementCondition"), 0);
    EXPECT_EQ(Manager()->GetDeviceInfoStruct("Meter")->refCount, 1);
    EXPECT_TRUE(ui.messages.empty());

    // Support is asked anew at the next call, so the change takes effect on the device already
    // open.
    Script(
        "answer|Meter|SupportsMeasurementConditions|1\nanswer|Meter|GetMeasurementCondition|2\n");
    Manager()->SetMeasurementCondition(2, "Meter");
    ASSERT_EQ(CountCalls("Query", "SetMeasurementCondition"), 1);
    for (const VhTestInstrumentCall& call : Calls())
    {
        if (call.key == "SetMeasurementCondition")
        {
            EXPECT_EQ(call.value, "2");
        }
    }
    EXPECT_EQ(Manager()->GetMeasurementCondition(), 2);
    EXPECT_EQ(Manager()->GetDeviceInfoStruct("Meter")->refCount, 1);
    const auto serials = ui.WithCommand(MCDeviceSerial);
    ASSERT_EQ(serials.size(), 1u);
    EXPECT_EQ(serials[0].target, 0);

    // A device that is not open is left alone.
    Manager()->SetMeasurementCondition(3, "Other");
    EXPECT_EQ(Manager()->GetMeasurementCondition(), 2);
    Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}
