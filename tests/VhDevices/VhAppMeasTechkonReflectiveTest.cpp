/*
 * Drives the TECHKON window against a scripted instrument and checks what leaves it: queries to
 * the instrument, messages to the user interface, stored preferences and beeps. The script is
 * always written before the window is created, because opening the window already queries the
 * device. The call log grows throughout a test, so tests interested in later traffic note its
 * length first and read on from that mark. Table tests that open a window for each row send
 * "Reset" first, so that the log holds only that row's calls. Windows are created with new and
 * given back with Release when the test is done.
 */
#include "VhAppMeasTechkonReflective.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhSystem.h"
#include "VhMeasWindowTestHost.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* kTechkonTestJet = "TECHKON SpectroJet";
constexpr const char* kTechkonTestDens = "TECHKON SpectroDens";

// One column per patch, so that patches differ in cyan and magenta: patch 4 gets 12, 78, 20, 0.
// Magenta would turn negative from patch 31 on (90 - 93 = -3); the charts used here have at most
// 18 patches.
VhColorChart TechkonTestChart(int32_t patches)
{
    VhMatrix device(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        device.SetColumn(i, VhVector(4, VhColorTypeCMYK, 3.0 * i, 90.0 - 3.0 * i, 20.0, 0.0));
    return VhColorChart(device, VhMatrix(), nullptr);
}

class VhAppMeasTechkonReflectiveTest : public VhMeasWindowTestHost
{
protected:
    // Initialised (which opens the device) before the chart, as the owner does; strips are
    // taken as they come.
    VhAppMeasTechkonReflective* OpenTechkon(const std::string& name, int32_t patches = 12,
                                            int32_t rowLength = 4)
    {
        // The name has to be set before Init, since Init opens the device by that name and opens
        // nothing without one. The caller owns the returned window and must call Release.
        auto* window = new VhAppMeasTechkonReflective();
        window->SetDeviceName(name.c_str());
        window->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, 0);
        window->Init(nullptr);
        window->SetChart(TechkonTestChart(patches), rowLength);
        // Sent to the window's own handle with the value 1. The strip test feeds Lab values that
        // bear no relation to the chart colours, so its strips rely on this override being in
        // place.
        window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 1,
                                            "AppMeasReflectiveBase.OverrideScanAlignment"));
        return window;
    }

    // The device's queries from the mark on, as "key=value".
    std::vector<std::string> QueriesSince(size_t mark)
    {
        // The mark is an earlier Calls().size(), or 0 for the whole log. Calls keep their order,
        // and a query without a value comes out with nothing after the sign, as in "GetFilter=".
        std::vector<std::string> out;
        const std::vector<VhTestInstrumentCall> calls = Calls();
        for (size_t i = mark; i < calls.size(); ++i)
            if (calls[i].operation == "Query") out.push_back(calls[i].key + "=" + calls[i].value);
        return out;
    }

    // Only the option setters' queries (the ones whose key begins with "Set").
    std::vector<std::string> SettersSince(size_t mark)
    {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: "SetFilter=TRUE" is kept and "GetFilter=" is dropped.
        std::vector<std::string> out;
        for (const std::string& query : QueriesSince(mark))
            if (query.rfind("Set", 0) == 0) out.push_back(query);
        return out;
    }
};

// A null stored value means that the key is not written at all, which differs from an empty text
// stored under it. The setters are the expected queries in their exact order.
struct TechkonOpeningRow
{
    const char* name;
    const char* device;
    const char* storedFilter;
    const char* storedScan;
    std::vector<std::string> setters;
};

TEST_F(VhAppMeasTechkonReflectiveTest, OpeningRestoresTheSpectroJetsStoredOptions)
{
    // The SpectroJet is sent a filter setting even when none is stored, then as FALSE. Scan
    // parameters go out only if the stored text is not empty, and the SpectroDens gets neither,
    // whatever is stored for it.
    const TechkonOpeningRow rows[] = {
        {"SpectroJet, nothing stored", kTechkonTestJet, nullptr, nullptr, {"SetFilter=FALSE"}},
        {"SpectroJet, both stored",
         kTechkonTestJet,
         "TRUE",
         "speed 2",
         {"SetFilter=TRUE", "SetScanParameters=speed 2"}},
        {"SpectroJet, empty scan parameters", kTechkonTestJet, "TRUE", "", {"SetFilter=TRUE"}},
        {"SpectroDens with stored values", kTechkonTestDens, "TRUE", "speed 2", {}},
    };
    for (const TechkonOpeningRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The log and the preferences are cleared separately. A row with null values needs its
        // keys to be absent, and the values of the other rows must be in place before the window
        // opens, because the opening reads them.
        Control("Reset");
        Preferences().RemoveAll();
        const std::string prefix = std::string(row.device);
        if (row.storedFilter)
            Preferences().SetString((prefix + "/PolFilter").c_str(), row.storedFilter);
        if (row.storedScan)
            Preferences().SetString((prefix + "/ScanParameters").c_str(), row.storedScan);
        ScriptInstrument(row.device);
        // Created before the window, so that it also hears the messages sent during Init.
        VhUIRecorder ui;
        auto* window = OpenTechkon(row.device);
        EXPECT_EQ(SettersSince(0), row.setters);
        const auto deviceOpts = ui.WithCommand(VhMeasureWinDeviceOpts);
        ASSERT_EQ(deviceOpts.size(), 1u);
        EXPECT_EQ(deviceOpts[0].target, window->GetHandle());
        EXPECT_EQ(deviceOpts[0].value1, 1);
        EXPECT_EQ(deviceOpts[0].text, row.device);
        EXPECT_EQ(ui.WithCommand(VhMeasureWinTargetOpts).size(), 1u);
        // The device options come before the options themselves, and both before "found".
        size_t deviceAt = ui.messages.size();
        size_t optionsAt = ui.messages.size();
        size_t foundAt = ui.messages.size();
        // The three positions start one past the last message. A device or options message that
        // never came therefore makes one of the comparisons below fail, instead of passing with a
        // position of 0.
        for (size_t i = 0; i < ui.messages.size(); ++i)
        {
            const int32_t command = ui.messages[i].command;
            if (command == VhMeasureWinDeviceOpts) deviceAt = i;
            if (command == VhMeasureWinTargetOpts) optionsAt = i;
            if (command == VhInformationMessage && ui.messages[i].text == "eMeasDeviceFound")
                foundAt = i;
        }
        EXPECT_LT(deviceAt, optionsAt);
        EXPECT_LT(optionsAt, foundAt);
        window->Release();
    }
}

// The layout is handed over as the row length and may be negative; only its size shows up as
// PatchCount, so -3 gives 3. The filter answer is turned into a flag: "pol" gives Polfilter=TRUE
// and an empty answer gives FALSE.
struct TechkonOptionsRow
{
    const char* device;
    int32_t layout;
    const char* filterAnswer;
    std::vector<std::string> entries;
};

TEST_F(VhAppMeasTechkonReflectiveTest, TheOptionsDataBaseFollowsTheInstrument)
{
    // An answer longer than the 255-byte buffer arrives cut to 254 characters.
    const std::string longNames(300, 'n');
    const std::string cutNames(254, 'n');
    // One line per query, with a star where the device name would stand, so the same answers serve
    // both instruments. GetFilter is missing here because its answer changes from row to row and
    // is appended below.
    const std::string answers = "answer|*|GetMeasurementConditionNames|M0,M1,M2\n"
                                "answer|*|GetIlluminantNames|" +
                                longNames +
                                "\n"
                                "answer|*|GetObserverNames|2,10\n"
                                "answer|*|GetMeasurementCondition|M1\n"
                                "answer|*|GetScanParameters|speed 1\n"
                                "answer|*|GetPatchWidth|6\n"
                                "answer|*|GetObserver|2\n"
                                "answer|*|GetIlluminant|D50\n"
                                "answer|*|GetRemoveScanBoundaries|FALSE\n";
    // The SpectroJet lists ScanParameters, PatchWidth and PatchCount; the SpectroDens has
    // MeasurementCondition in their place. The order of the entries is part of the expectation.
    const TechkonOptionsRow rows[] = {
        {kTechkonTestJet,
         6,
         "pol",
         {"MeasurementConditionNames=M0,M1,M2", "IlluminantNames=" + cutNames, "ObserverNames=2,10",
          "ScanParameters=speed 1", "PatchWidth=6", "PatchCount=6", "Polfilter=TRUE", "Observer=2",
          "Illumination=D50", "RemoveScanBoundaries=FALSE"}},
        {kTechkonTestJet,
         -3,
         "",
         {"MeasurementConditionNames=M0,M1,M2", "IlluminantNames=" + cutNames, "ObserverNames=2,10",
          "ScanParameters=speed 1", "PatchWidth=6", "PatchCount=3", "Polfilter=FALSE", "Observer=2",
          "Illumination=D50", "RemoveScanBoundaries=FALSE"}},
        {kTechkonTestDens,
         6,
         "",
         {"MeasurementConditionNames=M0,M1,M2", "IlluminantNames=" + cutNames, "ObserverNames=2,10",
          "MeasurementCondition=M1", "Polfilter=FALSE", "Observer=2", "Illumination=D50",
          "RemoveScanBoundaries=FALSE"}},
    };
    for (const TechkonOptionsRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.device) + " " + std::to_string(row.layout));
        Control("Reset");
        ScriptInstrument(row.device, answers + "answer|*|GetFilter|" + row.filterAnswer + "\n");
        auto* window = OpenTechkon(row.device, 18, row.layout);
        // Created after the window, because the opening sends an options message of its own, which
        // would spoil the count of one below.
        VhUIRecorder ui;
        const int32_t handle = window->GetHandle();
        // Any text but an empty one is not a request.
        window->HandleMessage(VhCommMessage(VhMeasureWinTargetOpts, handle, 0, "x"));
        EXPECT_TRUE(ui.messages.empty());
        window->HandleMessage(VhCommMessage(VhMeasureWinTargetOpts, handle, 0, ""));
        const auto sent = ui.WithCommand(VhMeasureWinTargetOpts);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, handle);
        EXPECT_EQ(sent[0].value1, 0);
        // The reply carries the whole database as text. Reading it back and walking it by index
        // checks the keys, the values and their order together.
        VhDataBase options;
        options.ReadFromText(sent[0].text.c_str());
        std::vector<std::string> entries;
        for (int32_t i = 0; i < options.GetCount(); ++i)
            entries.push_back(std::string(options.GetKeyAt(i).CStr()) + "=" +
                              options.GetValueAt(i).CStr());
        EXPECT_EQ(entries, row.entries);
        window->Release();
    }
}

// The option number travels as the message's first value and the new setting as its text. An empty
// list means that the instrument hears nothing.
struct TechkonChangeRow
{
    int32_t option;
    std::vector<std::string> queries;
};

TEST_F(VhAppMeasTechkonReflectiveTest, ChangesFromTheUserInterfaceReachTheInstrument)
{
    // Options 1, 2 and 8 cause no query. Option 4 is the only one followed by reads: after the
    // filter is set, the serial number and the filter are asked for, in that order.
    const TechkonChangeRow rows[] = {
        {0, {"SetScanParameters=v"}},
        {1, {}},
        {2, {}},
        {3, {"SetMeasurementCondition=v"}},
        {4, {"SetFilter=v", "SerialNumber=", "GetFilter="}},
        {5, {"SetObserver=v"}},
        {6, {"SetIlluminant=v"}},
        {7, {"SetRemoveScanBoundaries=v"}},
        {8, {}},
    };
    ScriptInstrument(kTechkonTestJet);
    auto* window = OpenTechkon(kTechkonTestJet);
    for (const TechkonChangeRow& row : rows)
    {
        SCOPED_TRACE(row.option);
        // All rows share one window, so both the preferences and the mark are renewed for each.
        // Otherwise the key written by option 0 would still be found in the row of option 1.
        Preferences().RemoveAll();
        const size_t mark = Calls().size();
        window->HandleMessage(
            VhCommMessage(VhMeasureWinTargetOptsData, window->GetHandle(), row.option, "v"));
        EXPECT_EQ(QueriesSince(mark), row.queries);
        // Of all the options tried, only the scan parameters (0) and the filter (4) are remembered
        // for the next opening.
        EXPECT_EQ(Preferences().HasKey("TECHKON SpectroJet/ScanParameters"), row.option == 0);
        EXPECT_EQ(Preferences().HasKey("TECHKON SpectroJet/PolFilter"), row.option == 4);
    }
    window->Release();
}

TEST_F(VhAppMeasTechkonReflectiveTest, ANewFilterIsStoredAndReported)
{
    ScriptInstrument(kTechkonTestJet, "answer|*|SerialNumber|TJ-77\nanswer|*|GetFilter|pol\n");
    auto* window = OpenTechkon(kTechkonTestJet);
    VhUIRecorder ui;
    // The opening has already sent SetFilter=FALSE, as no filter was stored; the mark keeps that
    // query out of the comparison below.
    const size_t mark = Calls().size();
    window->HandleMessage(
        VhCommMessage(VhMeasureWinTargetOptsData, window->GetHandle(), 4, "TRUE"));
    // What is stored is the text the user interface sent, not the instrument's own answer "pol".
    EXPECT_EQ(Preferences().GetString("TECHKON SpectroJet/PolFilter", ""), VhString("TRUE"));
    // The key makes a nested block named after the device.
    ASSERT_NE(Preferences().GetSubDataBase("TECHKON SpectroJet"), nullptr);
    EXPECT_EQ(SettersSince(mark), std::vector<std::string>{"SetFilter=TRUE"});
    // Both messages carry what the instrument answers after the change. The filter is thus
    // reported as "pol", although "TRUE" was set.
    const auto serial = ui.WithCommand(MCDeviceSerial);
    const auto filter = ui.WithCommand(MCDeviceUVFilter);
    ASSERT_EQ(serial.size(), 1u);
    ASSERT_EQ(filter.size(), 1u);
    EXPECT_EQ(serial[0].text, "TJ-77");
    EXPECT_EQ(filter[0].text, "pol");
    window->Release();
}

TEST_F(VhAppMeasTechkonReflectiveTest, ANameWithSlashesLosesThemInTheKey)
{
    // The window stores under its own name; a "/" would otherwise make another level.
    ScriptInstrument("TECHKON/Spectro/Dens");
    auto* window = OpenTechkon("TECHKON/Spectro/Dens");
    // Called directly, the setters store their values just as the option messages do. Both end up
    // in the one block "TECHKONSpectroDens".
    window->SetPolfilter("TRUE");
    window->SetScanParameters("fast");
    EXPECT_EQ(Preferences().GetString("TECHKONSpectroDens/PolFilter", ""), VhString("TRUE"));
    EXPECT_EQ(Preferences().GetString("TECHKONSpectroDens/ScanParameters", ""), VhString("fast"));
    window->Release();
}

// A strip is taken whole or refused whole: the stored flag decides between four measured patches
// and none.
struct TechkonStripRow
{
    const char* name;
    int32_t readings;
    bool stored;
};

TEST_F(VhAppMeasTechkonReflectiveTest, AStripNeedsExactlyOneReadingPerPatch)
{
    const TechkonStripRow rows[] = {
        {"one reading short", 3, false},
        {"exactly four", 4, true},
        {"one reading more", 5, false},
    };
    for (const TechkonStripRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        std::string readings;
        // The scripted readings are Lab 10 0 0, 11 0 0 and so on, one line each; an entry with
        // neither colour type nor values follows the last of them.
        for (int32_t k = 0; k < row.readings; ++k)
            readings += "reading|TECHKON SpectroDens|Lab|" + std::to_string(10 + k) + " 0 0\n";
        ScriptInstrument(kTechkonTestDens, readings + "reading|TECHKON SpectroDens||\n");
        auto* window = OpenTechkon(kTechkonTestDens, 12, 4);
        window->SetMeasureMode(3);
        // Patch 5 lies inside a row. With 4 patches per row the strip covers the whole row,
        // patches 4 to 7, and not just those from 5 on.
        window->SetCurrentPatch(5);
        const size_t mark = Calls().size();
        // Drops any beeps from the opening, so that the exact comparison below sees only those of
        // this measurement.
        beeps.clear();
        window->DoMeasurement();
        // No patch colour goes to the instrument, only the trigger.
        const std::vector<VhTestInstrumentCall> calls = Calls();
        int32_t colours = 0;
        for (size_t i = mark; i < calls.size(); ++i)
            if (calls[i].operation == "SetPatchColor") ++colours;
        EXPECT_EQ(colours, 1);
        EXPECT_EQ(window->GetMeasuredCount(), row.stored ? 4 : 0);
        // The second condition ends the loop at once for a refused strip, for which the count of 0
        // above already says everything.
        for (int32_t patch = 4; patch < 8 && row.stored; ++patch)
            EXPECT_TRUE(window->IsPatchMeasured(patch)) << patch;
        // Compares two truth values: a refused strip leaves patch 5 current so that it can be
        // measured again, while a stored one moves the window on.
        EXPECT_EQ(window->GetCurrentPatch() == 5, !row.stored);
        // A refused strip gets the warning beep of the count test; the measuring itself ended.
        const std::vector<int32_t> expectedBeeps =
            row.stored ? std::vector<int32_t>{0} : std::vector<int32_t>{1, 0};
        EXPECT_EQ(beeps, expectedBeeps);
        window->Release();
    }
}

TEST_F(VhAppMeasTechkonReflectiveTest, WithoutANameNothingOpensAndNoAlertGoesOut)
{
    ScriptInstrument(kTechkonTestJet);
    VhUIRecorder ui;
    // No SetDeviceName here. Init and the explicit OpenDevice both end without creating an
    // instrument, and the missing device is not treated as an error.
    auto* window = new VhAppMeasTechkonReflective();
    window->Init(nullptr);
    EXPECT_EQ(window->OpenDevice(), nullptr);
    EXPECT_EQ(CountCalls("Create"), 0);
    EXPECT_TRUE(ui.WithCommand(VhShowAlert).empty());
    // The setters do nothing without a device.
    window->SetPolfilter("TRUE");
    window->SendDeviceOptions();
    // With an empty device name the key would consist of "/PolFilter" alone, so this is where a
    // value stored by mistake would turn up.
    EXPECT_FALSE(Preferences().HasKey("/PolFilter"));
    EXPECT_TRUE(ui.WithCommand(VhMeasureWinTargetOpts).empty());
    EXPECT_TRUE(Calls().empty());
    window->Release();
}

TEST_F(VhAppMeasTechkonReflectiveTest, AFailedOpeningStopsWithoutAnAlert)
{
    ScriptInstrument(
        kTechkonTestDens,
        "fail|TECHKON SpectroDens|Open|43|gone\nfail|TECHKON SpectroDens|Open|43|gone\n");
    VhUIRecorder ui;
    // Init is left out and OpenDevice called directly, so that the test itself receives the
    // exception.
    auto* window = new VhAppMeasTechkonReflective();
    window->SetDeviceName(kTechkonTestDens);
    EXPECT_THROW(window->OpenDevice(), VhError);
    // The failed opening must leave no half-opened device behind and no current patch. The window
    // object survives the exception and still has to be released.
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_EQ(window->GetCurrentPatch(), -1);
    EXPECT_TRUE(ui.WithCommand(VhShowAlert).empty());
    window->Release();
}
} // namespace
