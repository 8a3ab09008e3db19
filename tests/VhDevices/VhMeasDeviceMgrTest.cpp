/*
 * Checks the device manager from listing to closing, with scripted plug-in instruments. A
 * preference or SelectDevice gives the name; OpenDevice makes the plug-in object, puts it in a
 * VhCorrectedMeasDevice, sets its mode, reads its condition and reports serial number and filter,
 * calibrating if asked. One record per open name counts the holders, and the last CloseDevice
 * destroys the object. Live() and the Create, Destroy, Open and Close counts show whether anything
 * is left behind, above all when a step fails. Mode, selection and script stay in force within a
 * test, so the order of its steps matters.
 */
#include "VhCommandNames.h"
#include "VhCorrectedMeasDevice.h"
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
std::vector<std::string> MeasDeviceNames(VhMeasDeviceMgr* manager)
{
    VhRefArray<VhString> names;
    manager->GetDeviceList(names);
    std::vector<std::string> out;
    for (int32_t i = 0; i < names.GetCount(); ++i)
        out.emplace_back(names.GetAt(i).CStr());
    return out;
}

// Its address is a non-null result for a module that is no measuring device; it must not be used
// as one.
int32_t MeasDeviceMgrGenericTag = 0;

void* CreateMeasDeviceMgrGeneric(void*)
{
    return &MeasDeviceMgrGenericTag;
}
} // namespace

class VhMeasDeviceMgrTest : public VhTestInstrumentHost
{
protected:
    VhMeasDeviceMgr* Manager() { return VhMeasDeviceMgr::GetInstance(); }
};

TEST_F(VhMeasDeviceMgrTest, ListIsSortedIgnoringCaseAndFilteredByMode)
{
    // Ignoring case gives Alpha, beta, Delta, gamma Device; a plain byte order would put Delta
    // before beta.
    Script("class|beta\nclass|Alpha\nclass|gamma Device\nclass|Delta\n"
           "answer|Alpha|SupportsMode|1\nanswer|Delta|SupportsMode|0\n"
           "fail|beta|Query:SupportsMode|16|no answer\n");
    // Would come first in the list if the manager did not leave out modules registered under
    // another category.
    VhModuleMgr::GetInstance()->Register(&CreateMeasDeviceMgrGeneric, nullptr, "Aardvark",
                                         "Generic Module");
    EXPECT_EQ(MeasDeviceNames(Manager()),
              (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma Device"}));
    EXPECT_EQ(Manager()->GetDeviceCount(), 4);

    // With no modes wanted, Delta was listed in spite of its 0. With 7 wanted, a device needs a 1
    // to stay: Delta answers 0, beta throws and gamma Device has no answer, so Alpha is left.
    VhRefArray<int32_t> modes;
    modes.Append(7);
    Manager()->SetDeviceModes(modes);
    EXPECT_EQ(MeasDeviceNames(Manager()), (std::vector<std::string>{"Alpha"}));
    for (const VhTestInstrumentCall& call : Calls())
    {
        if (call.operation == "Query" && call.key == "SupportsMode")
        {
            EXPECT_EQ(call.value, "7");
        }
    }
    // Every device made for the question is gone again, none was opened.
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(CountCalls("Open"), 0);

    VhString entry("unchanged");
    Manager()->GetDeviceListEntry(0, entry);
    EXPECT_STREQ(entry.CStr(), "Alpha");
    EXPECT_EQ(VhErrorCodeOf([&] { Manager()->GetDeviceListEntry(1, entry); }), VhIndexError);
}

TEST_F(VhMeasDeviceMgrTest, OneNameOpenedTwiceIsOneDeviceHeldTwice)
{
    Script("class|Meter\nanswer|Meter|SerialNumber|SN-1\nanswer|Meter|GetFilter|UV cut\n");
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
    VhUIRecorder ui;
    VhMeasDevice* first = Manager()->OpenDevice(false, 9);
    VhMeasDevice* second = Manager()->OpenDevice(false, 9);
    EXPECT_EQ(first, second);
    EXPECT_NE(dynamic_cast<VhCorrectedMeasDevice*>(first), nullptr);
    ASSERT_NE(Manager()->GetDeviceInfoStruct("Meter"), nullptr);
    EXPECT_EQ(Manager()->GetDeviceInfoStruct("Meter")->refCount, 2);
    EXPECT_EQ(Manager()->GetCurrentDeviceIndex(), 0);
    EXPECT_EQ(CountCalls("Create"), 1);
    // The second open reuses the object but calls Open on it again, and reports serial number and
    // filter again as well.
    EXPECT_EQ(CountCalls("Open"), 2);
    const auto serials = ui.WithCommand(MCDeviceSerial);
    ASSERT_EQ(serials.size(), 2u);
    EXPECT_EQ(serials[0].target, 9);
    EXPECT_EQ(serials[0].text, "SN-1");
    ASSERT_EQ(ui.WithCommand(MCDeviceUVFilter).size(), 2u);
    EXPECT_EQ(ui.WithCommand(MCDeviceUVFilter)[0].text, "UV cut");

    VhString name;
    Manager()->GetOpenDeviceName(name, first);
    EXPECT_STREQ(name.CStr(), "Meter");
    Manager()->CloseDevice(first);
    EXPECT_EQ(Live(), 1);
    EXPECT_EQ(CountCalls("Close"), 0);
    Manager()->CloseDevice(second);
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(Manager()->GetOpenDeviceCount(), 0);
    EXPECT_EQ(Manager()->GetCurrentDeviceIndex(), -1);
    EXPECT_EQ(Manager()->GetDeviceInfoStruct("Meter"), nullptr);
}

TEST_F(VhMeasDeviceMgrTest, CloseDeviceOfNullAndOfAForeignDevice)
{
    Script("class|Meter\n");
    EXPECT_NO_THROW(Manager()->CloseDevice(nullptr));
    VhMeasDevice* foreign =
        static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("Meter"));
    // A device without a record is still closed and destroyed here, so the test must not touch it
    // afterwards.
    Manager()->CloseDevice(foreign);
    // Close by the manager, then the device's own Destroy closes once more.
    EXPECT_EQ(CountCalls("Close"), 2);
    EXPECT_EQ(CountCalls("Destroy"), 1);
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceMgrTest, ThrowingSetModeTakesTheDevicesMode)
{
    Script("class|Meter\nmode|Meter|5\nfail|Meter|SetMode|1|no such mode\n");
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
    Manager()->SetDeviceMode(3);
    VhMeasDevice* device = Manager()->OpenDevice(false, 0);
    // The instrument refuses 3, so the manager asks for the mode it is in and keeps that 5; the
    // open itself goes on.
    EXPECT_EQ(Manager()->GetDeviceMode(), 5);
    EXPECT_EQ(CountCalls("Open"), 1);
    Manager()->CloseDevice(device);

    // Without a device mode the first wanted mode is taken.
    Manager()->SetDeviceMode(0);
    VhRefArray<int32_t> modes;
    modes.Append(4);
    modes.Append(6);
    Manager()->SetDeviceModes(modes);
    Script("answer|Meter|SupportsMode|1\n");
    // The fail line for SetMode was used up by the first open, so 4 is accepted and not replaced
    // by the device's own mode.
    Manager()->CloseDevice(Manager()->OpenDevice(false, 0));
    EXPECT_EQ(Manager()->GetDeviceMode(), 4);
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceMgrTest, MeasurementConditionComesFromTheOpenedDevice)
{
    Script("class|Meter\nanswer|Meter|GetMeasurementCondition|2\nclass|Plain\n");
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
    EXPECT_EQ(Manager()->GetMeasurementCondition(), -1);
    Manager()->CloseDevice(Manager()->OpenDevice(false, 0));
    // The condition read while opening outlasts the close; selecting another device sets it back
    // to -1.
    EXPECT_EQ(Manager()->GetMeasurementCondition(), 2);
    Manager()->SelectDevice("Plain");
    EXPECT_EQ(Manager()->GetMeasurementCondition(), -1);
    EXPECT_EQ(Live(), 0);
}

namespace
{
struct MeasOpenFailureRow
{
    const char* name;
    const char* script;
    int32_t code;
    const char* text;
};

// A calibration failure or an unexpected error from the instrument comes through with its code and
// text. The other failures while opening become VhMeasDeviceNotFound, whether the instrument threw
// a VhError with another code or some other exception. A calibration that fails with code 16 is
// reported as VhCalibrationFailed, not as a missing device.
const MeasOpenFailureRow kMeasOpenFailureRows[] = {
    {"calibration failed", "fail|Meter|Open|41|calibration failed\n", VhCalibrationFailed,
     "calibration failed"},
    {"unexpected error", "fail|Meter|Open|2|the port is busy\n", VhUnexpectedErr,
     "the port is busy"},
    {"another VhError", "fail|Meter|Open|16|read failed\n", VhMeasDeviceNotFound, nullptr},
    {"another exception", "fail|Meter|Open|runtime|driver fault\n", VhMeasDeviceNotFound, nullptr},
    {"GetMode after SetMode failed",
     "mode|Meter|3\nfail|Meter|SetMode|1|x\nfail|Meter|GetMode|2|"
     "mode unknown\n",
     VhUnexpectedErr, "mode unknown"},
    {"the condition query", "fail|Meter|Query:GetMeasurementCondition|runtime|x\n",
     VhMeasDeviceNotFound, nullptr},
    {"the device report", "fail|Meter|Query:SerialNumber|16|x\n", VhMeasDeviceNotFound, nullptr},
    {"the calibration", "answer|Meter|NeedsBlackCalibration|1\nfail|Meter|CalibrateBlack|16|x\n",
     VhCalibrationFailed, nullptr},
};
} // namespace

TEST_F(VhMeasDeviceMgrTest, EveryOpenFailureLeavesNothingBehind)
{
    Script("class|Meter\n");
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Meter");
    // Gives the open a mode to pass to SetMode, which one of the rows needs to fail.
    Manager()->SetDeviceMode(1);
    VhUIRecorder ui;
    for (const MeasOpenFailureRow& row : kMeasOpenFailureRows)
    {
        SCOPED_TRACE(row.name);
        Script(row.script);
        const VhError error = VhErrorOf([&] { Manager()->OpenDevice(true, 0); });
        EXPECT_EQ(error.GetCode(), row.code);
        if (row.text)
        {
            EXPECT_STREQ(error.GetText(), row.text);
        }
        EXPECT_EQ(Manager()->GetOpenDeviceCount(), 0);
        EXPECT_EQ(Live(), 0);
        EXPECT_EQ(CountCalls("Destroy"), CountCalls("Create"));
        Control("Reset");
        Script("class|Meter\n");
        // An open can replace the mode with the device's own, so it is set again for the next row.
        Manager()->SetDeviceMode(1);
    }
}

TEST_F(VhMeasDeviceMgrTest, UnregisteredNamesEndInDeviceNotFound)
{
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Gone Meter");
    // No device is registered: the stored name stays and cannot be made.
    VhString name;
    Manager()->GetDeviceName(name);
    EXPECT_STREQ(name.CStr(), "Gone Meter");
    EXPECT_EQ(VhErrorCodeOf([&] { Manager()->OpenDevice(false, 0); }), VhMeasDeviceNotFound);
    Manager()->SelectDevice("");
    EXPECT_EQ(VhErrorCodeOf([&] { Manager()->OpenDevice(false, 0); }), VhMeasDeviceNotFound);
}

TEST_F(VhMeasDeviceMgrTest, EmptySelectionOpensTheFirstListedDevice)
{
    Script("class|Zeta\nclass|alpha\n");
    Manager()->SelectDevice("");
    VhMeasDevice* device = Manager()->OpenDevice(false, 0);
    VhString name;
    Manager()->GetOpenDeviceName(name, device);
    EXPECT_STREQ(name.CStr(), "alpha");
    // Opening by way of the empty name does not select the device: the selection stays empty.
    Manager()->GetDeviceName(name);
    EXPECT_STREQ(name.CStr(), "");
    Manager()->CloseDevice(device);
}

TEST_F(VhMeasDeviceMgrTest, PreferencesAreReadWrittenAndDefaulted)
{
    Script("class|Alpha\nclass|Beta\n");
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Beta");
    Preferences().SetLong("MeasureDeviceMgr/DeviceMode", 4);
    // The stored name and mode are taken over, and the keys that are missing, here CorrectionName
    // and DevicePort, get a default.
    Manager();
    VhString name;
    Manager()->GetDeviceName(name);
    EXPECT_STREQ(name.CStr(), "Beta");
    EXPECT_EQ(Manager()->GetDeviceMode(), 4);
    EXPECT_EQ(Manager()->GetDevicePort(), 0);
    EXPECT_TRUE(Preferences().HasKey("MeasureDeviceMgr/CorrectionName"));
    EXPECT_TRUE(Preferences().HasKey("MeasureDeviceMgr/DevicePort"));
    EXPECT_STREQ(Preferences().GetString("MeasureDeviceMgr/DevicePort", "").CStr(), "0");

    Manager()->SetDevicePort(7);
    Manager()->SetDeviceMode(2);
    Manager()->SetCorrection("No Correction");
    VhMeasDeviceMgr::DeleteInstance();
    EXPECT_EQ(Preferences().GetLong("MeasureDeviceMgr/DevicePort", 0), 7);
    EXPECT_EQ(Preferences().GetLong("MeasureDeviceMgr/DeviceMode", 0), 2);
    EXPECT_STREQ(Preferences().GetString("MeasureDeviceMgr/CorrectionName", "").CStr(),
                 "No Correction");
    EXPECT_STREQ(Preferences().GetString("MeasureDeviceMgr/DeviceName", "").CStr(), "Beta");
}

TEST_F(VhMeasDeviceMgrTest, UnknownStoredNameBecomesTheFirstListed)
{
    Script("class|Zeta\nclass|beta\n");
    // No such class is registered while others are, so the first one in list order takes its
    // place; with an empty list the stored name would stay.
    Preferences().SetString("MeasureDeviceMgr/DeviceName", "Retired Meter");
    VhString name;
    Manager()->GetDeviceName(name);
    EXPECT_STREQ(name.CStr(), "beta");
}

namespace
{
struct MeasSearchRow
{
    const char* name;
    const char* script;
    const char* selected;
    bool found;
    const char* selectedAfter;
};

// The search tries the selected device, then other listed instruments, then Virtual Device. When
// Meter fails to open, Other is taken before Virtual Device if both are there; Profile Device is
// passed over, which leaves the search without a result. A selected File Device is not replaced,
// even with Virtual Device registered. In the last row Other gives no answer about the wanted
// mode, so it is skipped and Virtual Device, which answers 1, is taken.
const MeasSearchRow kMeasSearchRows[] = {
    {"selected device available", "class|Meter\nclass|Virtual Device\n", "Meter", true, "Meter"},
    {"another instrument available",
     "class|Meter\nclass|Other\nclass|Virtual Device\nfail|Meter|Open|16|x\n", "Meter", true,
     "Other"},
    {"pseudo devices are not searched", "class|Meter\nclass|Profile Device\nfail|Meter|Open|16|x\n",
     "Meter", false, "Meter"},
    {"fallback to the virtual device", "class|Meter\nclass|Virtual Device\nfail|Meter|Open|16|x\n",
     "Meter", true, "Virtual Device"},
    {"no fallback without the virtual device", "class|Meter\nfail|Meter|Open|16|x\n", "Meter",
     false, "Meter"},
    {"file device kept", "class|File Device\nclass|Virtual Device\nfail|File Device|Open|16|x\n",
     "File Device", false, "File Device"},
    {"other instruments must support a wanted mode",
     "class|Meter\nclass|Other\nclass|Virtual Device\nfail|Meter|Open|16|x\n"
     "answer|Meter|SupportsMode|1\nanswer|Virtual Device|SupportsMode|1\n",
     "Meter", true, "Virtual Device"},
};
} // namespace

TEST_F(VhMeasDeviceMgrTest, SearchDevice)
{
    for (const MeasSearchRow& row : kMeasSearchRows)
    {
        SCOPED_TRACE(row.name);
        // New managers for each row, so that no selection, found device or registered class
        // carries over from the one before.
        VhMeasDeviceMgr::DeleteInstance();
        VhModuleMgr::DeleteInstance();
        VhModuleMgr* modules = VhModuleMgr::GetInstance();
        VhFileSpec folder;
        folder.SetPath(VH_TEST_INSTRUMENT_FOLDER);
        modules->LoadLibraries(folder, 1);
        // The control function lives in the library just loaded, so its address has to be fetched
        // again before Control or Script can be used.
        m_Control = reinterpret_cast<ControlFunc>(
            modules->GetLibrary(0)->GetProc("VhTestInstrumentControl"));
        Control("Reset");
        Script(row.script);
        Preferences().SetString("MeasureDeviceMgr/DeviceName", row.selected);
        // The row is recognised by its name, so its text has to keep the words "wanted mode".
        if (std::string(row.name).find("wanted mode") != std::string::npos)
        {
            VhRefArray<int32_t> modes;
            modes.Append(3);
            Manager()->SetDeviceModes(modes);
        }
        EXPECT_EQ(Manager()->SearchDevice(true), row.found);
        VhString name;
        Manager()->GetDeviceName(name);
        EXPECT_STREQ(name.CStr(), row.selectedAfter);
        EXPECT_EQ(Manager()->GetOpenDeviceCount(), 0);
        EXPECT_EQ(Live(), 0);
        if (!row.found) continue;
        // A found device is trusted until a forced search.
        const size_t calls = Calls().size();
        EXPECT_TRUE(Manager()->SearchDevice(false));
        EXPECT_EQ(Calls().size(), calls);
    }
}
