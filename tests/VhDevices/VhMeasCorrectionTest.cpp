/*
 * Tests how the device manager finds, applies and reports measurement corrections on scripted
 * instruments. Software corrections are blocks in a data base file that the fixture writes; they
 * become a transform in the correcting layer of the open device. Some instruments instead have
 * calibrations of their own, which the manager selects by a query. Scripted classes, correction
 * file and preferences have to be in place before OpenDevice, which acts on them. A correction
 * that cannot be built must not stop the opening; it shows in the status text.
 */
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhCorrectedMeasDevice.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhMeasDeviceMgr.h"
#include "VhMeasureCorrectionDB.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Every error a correction block can raise while its transform is built.
struct BrokenMeasCorrectionRow
{
    const char* name;
    const char* key;
    std::string value;
    // What the error needs beside it; empty for nothing.
    const char* otherKey;
    const char* otherValue;
};

std::vector<BrokenMeasCorrectionRow> BrokenMeasCorrectionRows()
{
    // The matrix text has its three leading numbers but only two values, where a complete 3 by 3
    // matrix has nine.
    return {
        {"no readable reference file (9)", "Reference", "file:missing.txt;folder:nowhere", "Data",
         "file:data.txt"},
        {"profile that is not XYZ (10)", "ProfileXYZ",
         std::string(VH_TEST_DATA_DIR) + "/filekinds/gray.icc", "", ""},
        {"matrix text that does not parse (19)", "MatrixXYZ", "3 3 0 1 2", "", ""},
        {"observer of 35 bands (3)", "Observer",
         "35 3 0" +
             []
             {
                 // 35 * 3 = 105 values, so the text is complete and the number of bands alone is
                 // at fault.
                 std::string values;
                 for (int i = 0; i < 105; ++i)
                     values += " 0.5";
                 return values;
             }(),
         "", ""},
        {"older emission table (1)", "_OldEmission22XYZ", "1", "Reference", "file:data.txt"},
    };
}
} // namespace

// Writes the user's correction data base where the manager reads it, and removes it afterwards.
class VhMeasCorrectionTest : public VhTestInstrumentHost
{
protected:
    // Tests that wrote no correction file end here as well; removing a file that is not there is
    // no error.
    void TearDown() override
    {
        VhTestInstrumentHost::TearDown();
        std::filesystem::remove(CorrectionFile());
    }

    static std::filesystem::path CorrectionFile()
    {
        return VhFileSpec(VhString("MeasureCorrections.txt"), VhFolderKindAppData).GetPath().CStr();
    }

    // Blocks of key = value pairs by correction name; read again at the next first use.
    void WriteCorrections(
        const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>&
            corrections)
    {
        VhObjectPtr<VhDataBase> dataBase(new VhDataBase, true);
        for (const auto& [name, values] : corrections)
            for (const auto& [key, value] : values)
                dataBase->SetString(VhString((name + "/" + key).c_str()), VhString(value.c_str()));
        std::filesystem::create_directories(CorrectionFile().parent_path());
        dataBase->WriteFile(VhFileSpec(VhString(CorrectionFile().c_str())));
        // Drops the data base already loaded; without this the next use would still work with the
        // blocks of an earlier write.
        VhMeasureCorrectionDB::DeleteInstance();
    }

    VhMeasDeviceMgr* Manager() { return VhMeasDeviceMgr::GetInstance(); }

    std::vector<std::string> CorrectionList()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Manager()->GetCorrectionCount(); ++i)
        {
            VhString name;
            Manager()->GetCorrectionName(name, i);
            names.push_back(VhTestStr(name));
        }
        return names;
    }

    std::string Status()
    {
        VhString status;
        Manager()->GetCorrectionStatus(status);
        return VhTestStr(status);
    }

    std::string Correction()
    {
        VhString name;
        Manager()->GetCorrection(name);
        return VhTestStr(name);
    }

    // Only stores the preferences and passes nothing to the manager, so it has to come before
    // UpdateCorrectionList or OpenDevice.
    void Select(const char* device, const char* correction)
    {
        Preferences().SetString("MeasureDeviceMgr/DeviceName", device);
        Preferences().SetString("MeasureDeviceMgr/CorrectionName", correction);
    }
};

TEST_F(VhMeasCorrectionTest, SoftwareCorrectionsOfTheSelectedDeviceAreListed)
{
    Script("class|Meter\nclass|Other\n");
    // The listed names are built from the values of Display and DeviceSerial and not from the
    // block names, and the block for the other device is left out.
    WriteCorrections(
        {{"Plain", {{"Device", "Meter"}, {"Display", "Display"}}},
         {"Serial",
          {{"Device", "Meter"}, {"Display", "Display"}, {"DeviceSerial", "DeviceSerial"}}},
         {"Elsewhere", {{"Device", "Other"}, {"Display", "Other display"}}}});
    Select("Meter", "");
    Manager()->UpdateCorrectionList();
    EXPECT_EQ(CorrectionList(), (std::vector<std::string>{"Display", "Display/DeviceSerial"}));
    EXPECT_EQ(Manager()->FindCorrection(VhString("Display/DeviceSerial")), 1);
    VhString label;
    // Index 2 lies past the two names listed for the meter and still gives a label, that of the
    // correction made for the other device.
    Manager()->GetCorrectionLabel(label, 2);
    EXPECT_EQ(VhTestStr(label), "Other display");

    // A device without blocks has "No Correction" as its whole list.
    Manager()->SelectDevice(VhString("Unlisted"));
    EXPECT_EQ(CorrectionList(), std::vector<std::string>{"No Correction"});
}

TEST_F(VhMeasCorrectionTest, SoftwareCorrectionActsOnEveryReading)
{
    // The five readings are used up in order: doubled, correction off, XYZ under the observer,
    // spectrum under the observer, no correction.
    Script("class|Meter\nanswer|Meter|Name|Meter\n"
           "reading|Meter|XYZ |10 20 30\nreading|Meter|XYZ |10 20 30\nreading|Meter|XYZ |10 20 30\n"
           "reading|Meter|emis|" +
           []
           {
               std::string values;
               for (int i = 0; i < 36; ++i)
                   values += " " + std::to_string(1.0 + 0.1 * i);
               return values;
           }() +
           "\nreading|Meter|XYZ |10 20 30\n");
    // The matrix has 2 on its diagonal, so a Y of 20 becomes 40.
    WriteCorrections(
        {{"Double",
          {{"Device", "Meter"}, {"Display", "Double"}, {"MatrixXYZ", "3 3 0 2 0 0 0 2 0 0 0 2"}}},
         {"Eye", {{"Device", "Meter"}, {"Display", "Eye"}, {"Observer", "2 degrees"}}}});
    Select("Meter", "Double");
    VhMeasDevice* device = Manager()->OpenDevice(false, 0);
    EXPECT_EQ(Status(), "ok, software");
    VhVector result;
    device->Measure(result);
    EXPECT_NEAR(result[1], 40.0, 1e-9);

    device->Query("SetCorrectionActive", "0", nullptr, 0);
    device->Measure(result);
    EXPECT_EQ(result[1], 20.0);
    // Switched on again, as otherwise the checks of the next correction would measure without it.
    device->Query("SetCorrectionActive", "1", nullptr, 0);

    // The correction replaces the one before; a spectrum reaches the observer as it is.
    Manager()->SetCorrection(VhString("Eye"));
    EXPECT_EQ(Status(), "ok, software");
    device->Measure(result);
    // An XYZ reading passes the observer correction unchanged; 40 here would mean that the matrix
    // is still at work.
    EXPECT_EQ(result[1], 20.0);
    device->Measure(result);
    EXPECT_EQ(result.GetType(), VhColorTypeXYZ);
    // The same 36 values, 1.0 to 4.5, that the script gives the meter, converted directly for
    // comparison.
    VhVector spectrum(36, VhColorTypeEmis);
    for (int32_t i = 0; i < 36; ++i)
        spectrum[i] = 1.0 + 0.1 * i;
    VhVector expected;
    VhConvertColor(expected, VhColorTypeXYZ, spectrum);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(result[i], expected[i], 1e-9);

    // "No Correction" takes the correction off the open device.
    Manager()->SetCorrection(VhString("No Correction"));
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(dynamic_cast<VhCorrectedMeasDevice*>(device)->GetCorrectionTrafo(), nullptr);
    device->Measure(result);
    EXPECT_EQ(result[1], 20.0);
    Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasCorrectionTest, BrokenCorrectionLeavesTheDeviceUncorrected)
{
    for (const BrokenMeasCorrectionRow& row : BrokenMeasCorrectionRows())
    {
        SCOPED_TRACE(row.name);
        // Instruments, correction file and manager are all set up anew for a row, so nothing of
        // the row before can decide the result.
        Control("Reset");
        Script("class|Meter\nanswer|Meter|Name|Meter\nreading|Meter|XYZ |10 20 30\n");
        std::vector<std::pair<std::string, std::string>> block = {
            {"Device", "Meter"}, {"Display", "Broken"}, {row.key, row.value}};
        if (*row.otherKey) block.emplace_back(row.otherKey, row.otherValue);
        WriteCorrections({{"Broken", block}});
        VhMeasDeviceMgr::DeleteInstance();
        Select("Meter", "Broken");
        VhMeasDevice* device = nullptr;
        ASSERT_EQ(VhErrorCodeOf([&] { device = Manager()->OpenDevice(false, 0); }), 0);
        EXPECT_EQ(Status(), "correction not used, software");
        // The correcting layer is there even so, only without a transform, and passes the reading
        // on.
        EXPECT_EQ(dynamic_cast<VhCorrectedMeasDevice*>(device)->GetCorrectionTrafo(), nullptr);
        VhVector result;
        device->Measure(result);
        EXPECT_EQ(result.GetType(), VhColorTypeXYZ);
        EXPECT_EQ(result[1], 20.0);
        Manager()->CloseDevice(device);
        EXPECT_EQ(Manager()->GetOpenDeviceCount(), 0);
        EXPECT_EQ(CountCalls("Destroy"), CountCalls("Create"));
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(VhMeasCorrectionTest, InstrumentsChooseTheirOwnCalibrations)
{
    // The stored name is in the preferences before the opening, the chosen one is set afterwards.
    // Rows without a chosen name show what opening alone does with a stored name that is not
    // listed.
    struct InternalCorrectionRow
    {
        const char* name;
        const char* device;
        const char* current;
        const char* stored;
        // Applied after the device is open; empty for none.
        const char* chosen;
        const char* expected;
        // The value of the last "SetDeviceCalibration"; empty when none is sent.
        const char* sent;
        const char* status;
    };
    // The list is CRT, LED, LCD at positions 0 to 2. The first five rows send a position: the
    // choice "2" selects LCD, while "Plasma" falls back to CRT and sends "0". The last two rows
    // send the name itself, even one that is not listed.
    const InternalCorrectionRow rows[] = {
        {"Spyder 4 by position", "Spyder 4", "1", "", "2", "LCD", "2", "ok, internal"},
        {"Spyder 4 by listed name", "Spyder 4", "1", "", "CRT", "CRT", "0", "ok, internal"},
        {"Spyder 4, neither name nor number", "Spyder 4", "1", "", "Plasma", "CRT", "0",
         "ok, internal"},
        {"Spyder 4 takes the instrument's current one", "Spyder 4", "1", "Unlisted", "", "LED", "1",
         "ok, internal"},
        {"MERIDOT outside the list takes the first", "MERIDOT", "7", "Unlisted", "", "CRT", "0",
         "ok, internal"},
        {"eye-one display 3 takes its listed current one", "eye-one display 3", "LED", "Unlisted",
         "", "LED", "LED", "ok, internal"},
        {"eye-one display 3 keeps an unlisted name", "eye-one display 3", "Plasma", "Unlisted", "",
         "Unlisted", "Unlisted", "ok, internal"},
    };
    for (const InternalCorrectionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        VhMeasDeviceMgr::DeleteInstance();
        // The names are separated by tabs. The empty one between LED and LCD is neither listed nor
        // counted, so LCD has position 2 and not 3.
        Script(
            std::string("class|") + row.device + "\nanswer|*|Name|" + row.device +
            "\nanswer|*|GetDeviceCalibrationNames|CRT\tLED\t\tLCD\nanswer|*|GetDeviceCalibration|" +
            row.current + "\n");
        Select(row.device, row.stored);
        VhMeasDevice* device = Manager()->OpenDevice(false, 0);
        EXPECT_EQ(CorrectionList(), (std::vector<std::string>{"CRT", "LED", "LCD"}));
        // Created after the opening, so that the single log expected below is the one
        // SetCorrection writes.
        VhUIRecorder ui;
        if (*row.chosen) Manager()->SetCorrection(VhString(row.chosen));
        EXPECT_EQ(Correction(), row.expected);
        EXPECT_EQ(Status(), row.status);
        // Opening may already have sent a calibration; the loop keeps the value of the last one.
        std::string sent;
        for (const VhTestInstrumentCall& call : Calls())
            if (call.operation == "Query" && call.key == "SetDeviceCalibration") sent = call.value;
        EXPECT_EQ(sent, row.sent);
        if (*row.chosen)
        {
            const auto logs = ui.WithCommand(VhAddLog);
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].target, 0);
            EXPECT_EQ(logs[0].text, std::string("VhMeasDeviceMgr: Using device '") + row.device +
                                        "' with correction '" + row.expected + "'\n");
        }
        Manager()->CloseDevice(device);
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(VhMeasCorrectionTest, ANameWithoutItsCorrectionIsNotUsed)
{
    Script("class|Meter\nanswer|Meter|Name|Meter\nclass|Probe\nanswer|Probe|Name|Spyder 4\n");
    // The wanted correction exists, but for the other device, so it is not used on the meter.
    WriteCorrections({{"Other", {{"Device", "Probe"}, {"Display", "Wanted"}}}});
    Select("Meter", "Wanted");
    VhMeasDevice* device = Manager()->OpenDevice(false, 0);
    EXPECT_EQ(Status(), "correction not used, software");
    Manager()->CloseDevice(device);

    // The instrument calls itself an internal one, the selection is not: its name decides the
    // status word.
    Manager()->SelectDevice(VhString("Probe"));
    // Set while no device is open; the status shows its effect after the opening below.
    Manager()->SetCorrection(VhString("Missing"));
    device = Manager()->OpenDevice(false, 0);
    EXPECT_EQ(Status(), "correction not used, internal");
    Manager()->CloseDevice(device);
    EXPECT_EQ(Live(), 0);
}
