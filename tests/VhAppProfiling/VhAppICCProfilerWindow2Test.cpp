#include "VhAppICCProfilerWindow2.h"

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhAppProfilingTaskMgr.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Two predefined presets the window lists and one of a device destination it must hide.
const char kPresets[] = "ProfilingPresets = \n{\n"
                        "\tkeyA = \n\t{\n\t\tName = A\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n"
                        "\t\tDstType = Lab\n\t\tInkMax = 100 100 100 100 Auto\n"
                        "\t\tInkTotal = 330\n\t\tBlackTAC = 330\n\t\tBlackGeneration = GCR\n"
                        "\t\tPerceptualCompression = 3\n\t\tBlackStart = 10.000000\n\t}\n"
                        "\tkeyB = \n\t{\n\t\tName = B\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n"
                        "\t\tDstType = XYZ\n\t\tBlackGeneration = MinK\n"
                        "\t\tPerceptualCompression = 1\n\t}\n"
                        "\tkeyH = \n\t{\n\t\tName = H\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n"
                        "\t\tDstType = CMYK\n\t}\n"
                        "}\n";

// The window with its state in reach of the tests, and a save that the tests script.
class ICCProfilerWindow2TestWindow : public VhAppICCProfilerWindow2
{
public:
    using VhAppICCProfilerWindow2::m_BlackGeneration;
    using VhAppICCProfilerWindow2::m_BlackPoint;
    using VhAppICCProfilerWindow2::m_BlackPointDirty;
    using VhAppICCProfilerWindow2::m_BlackStart;
    using VhAppICCProfilerWindow2::m_BlackTAC;
    using VhAppICCProfilerWindow2::m_BlackWidth;
    using VhAppICCProfilerWindow2::m_BrightenerCorrection;
    using VhAppICCProfilerWindow2::m_ChangeTime;
    using VhAppICCProfilerWindow2::m_ChromaCompression;
    using VhAppICCProfilerWindow2::m_CopyrightText;
    using VhAppICCProfilerWindow2::m_CreatorText;
    using VhAppICCProfilerWindow2::m_DeviceValues;
    using VhAppICCProfilerWindow2::m_DstType;
    using VhAppICCProfilerWindow2::m_Exceptions;
    using VhAppICCProfilerWindow2::m_FirstPrintingDot;
    using VhAppICCProfilerWindow2::m_InkMax;
    using VhAppICCProfilerWindow2::m_InkTotal;
    using VhAppICCProfilerWindow2::m_McMode;
    using VhAppICCProfilerWindow2::m_MeasurementCorrection;
    using VhAppICCProfilerWindow2::m_MeasValues;
    using VhAppICCProfilerWindow2::m_OutputType;
    using VhAppICCProfilerWindow2::m_PerceptualCompression;
    using VhAppICCProfilerWindow2::m_ProfileFormat;
    using VhAppICCProfilerWindow2::m_ProfileSize;
    using VhAppICCProfilerWindow2::m_RefKeywords;
    using VhAppICCProfilerWindow2::m_SrcType;
    using VhAppICCProfilerWindow2::m_ViewingCondition;

    void SaveProfile(const VhString& fileName, int32_t folderChoice, int32_t flags) override
    {
        ++saves;
        if (onSave) onSave(fileName, folderChoice, flags);
    }

    int32_t saves = 0;
    std::function<void(const VhString&, int32_t, int32_t)> onSave;
};

class TestApplication : public VhApplication
{
public:
    void SetName(const char* name) { m_ApplicationName = name; }
};

// The profiler's option as the engine answers it.
std::string ICCProfilerWindow2Option(void* profiler, const char* key)
{
    std::vector<char> answer(65536, 0);
    EXPECT_EQ(VhGetProfilerOption(profiler, key, answer.data()), 0) << key;
    return answer.data();
}

class VhAppICCProfilerWindow2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhGlobalDataReset();
        presetsFile = VhTestFolder() / "Pelto3 Presets.txt";
        VhWriteTestFile(presetsFile, kPresets);
        VhGlobalDataSetString("VhPresetFileName", presetsFile.string().c_str());
        clockBefore = VhAppICCProfilerWindow2::SetClock([this] { return now; });
        // Window state of an earlier test must not leak into this one.
        application.GetPreferences()->Remove("ICCProfiler");
    }
    void TearDown() override
    {
        if (window && VhCommObject::FromHandle(handle)) Send(VhCloseWindow);
        VhAppICCProfilerWindow2::SetClock(clockBefore);
        fs::remove(UserFile());
    }
    ICCProfilerWindow2TestWindow* Open()
    {
        window = new ICCProfilerWindow2TestWindow();
        window->OpenWindow(0);
        handle = window->GetHandle();
        return window;
    }
    void Send(int32_t command, int32_t value1 = 0, const char* text = "", int32_t value2 = 0)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text), value2));
    }
    std::string Current() { return VhTestStr(window->GetPresets().GetValue("Name", "")); }
    fs::path UserFile()
    {
        return fs::path(VhFileSpec("Pelto3 Presets.txt", VhFolderKindAppData).GetPath().CStr());
    }
    // The last enable state sent for a control item, "?" when none.
    std::string Enabled(int32_t command, int32_t item = 0) const
    {
        std::string last = "?";
        for (const auto& message : ui.WithCommand(VhSupportsCommand))
            if (message.value1 == command && message.value2 == item) last = message.text;
        return last;
    }
    VhUIRecorder::Message Last(int32_t command, int32_t value1 = INT32_MIN) const
    {
        VhUIRecorder::Message last{-1, 0, 0, 0, ""};
        for (const auto& message : ui.WithCommand(command))
            if (value1 == INT32_MIN || message.value1 == value1) last = message;
        return last;
    }

    VhUIRecorder ui;
    TestApplication application;
    fs::path presetsFile;
    uint32_t now = 100000;
    std::function<uint32_t()> clockBefore;
    ICCProfilerWindow2TestWindow* window = nullptr;
    int32_t handle = 0;
};

VhMatrix Matrix(int32_t rows, int32_t cols, VhColorType type, std::vector<double> values)
{
    VhMatrix matrix(rows, cols, type);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            matrix.GetRef(r, c) = values[static_cast<size_t>(r * cols + c)];
    return matrix;
}
} // namespace

TEST_F(VhAppICCProfilerWindow2Test, OpeningSendsTheHandleSizesAndTheGroupedListOnce)
{
    const VhCommandFactory factory = VhFindCommandFactory(4120);
    ASSERT_NE(factory, nullptr);
    factory(VhCommMessage(4120, 0, 0));
    const auto opens = ui.WithCommand(4120);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, 0);
    handle = opens[0].value1;
    ASSERT_NE(VhCommObject::FromHandle(handle), nullptr);
    EXPECT_STREQ(VhCommObject::FromHandle(handle)->ClassName(), "VhCommObject");

    // From the open command on: sizes, then the list between "Freeze" and "Thaw".
    std::vector<std::string> seen;
    bool opened = false;
    for (const auto& message : ui.messages)
    {
        if (message.command == 4120) opened = true;
        if (!opened) continue;
        if (message.command == 4143 || message.command == 4144)
            seen.push_back(std::to_string(message.command) + " " + std::to_string(message.value1));
        if (message.command == VhCustomCmd && (message.text == "Freeze" || message.text == "Thaw"))
            seen.push_back(message.text);
        if (message.command == VhICCProfilerPreset && message.value2 < 0)
            seen.push_back("list " + std::to_string(message.value1) + " " + message.text + " " +
                           std::to_string(message.value2));
    }
    const std::vector<std::string> expected = {
        "4143 -2",     "4144 0",      "Freeze", "list 0  -2", "list -1 --[ PREDEFINED ]---- -1",
        "list 0 A -1", "list 1 B -1", "Thaw"};
    EXPECT_EQ(seen, expected);
    for (const int32_t command : {4143, 4144, 4142})
        for (const auto& message : ui.WithCommand(command))
            EXPECT_EQ(message.target, handle) << command;

    // An unchanged list does not travel again.
    ui.messages.clear();
    Send(VhUpdateICCProfiles);
    EXPECT_TRUE(ui.WithCommand(VhSupportsCommand).size() > 0);
    for (const auto& message : ui.WithCommand(VhICCProfilerPreset))
        EXPECT_GE(message.value2, 0) << message.text;
    Send(VhCloseWindow);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
}

// The chart of the last session, read again when the window opens after a restart, is counted
// as a chart loaded by hand is: no patch chosen, and its patches.
TEST_F(VhAppICCProfilerWindow2Test, TheChartOfTheLastSessionIsCountedWhenTheWindowOpens)
{
    const char* const chart = "/usr/share/color/icc/FOGRA29L.ti3";
    if (!fs::exists(chart)) GTEST_SKIP() << "needs icc-profiles-free";
    VhDataBase* preferences = application.GetPreferences();
    preferences->SetString("ICCProfiler/RefData", chart);
    preferences->SetString("ICCProfiler/MeasData", chart);
    Open();
    ASSERT_EQ(window->m_DeviceValues.GetCols(), 1485);
    EXPECT_EQ(Last(VhColorSetInfo, 0).text, "-");
    EXPECT_EQ(Last(VhColorSetInfo, 1).text, "1485");
}

TEST_F(VhAppICCProfilerWindow2Test, AChangeOnAPredefinedPresetEditsACopyOnce)
{
    Open();
    ASSERT_EQ(Current(), "A");
    EXPECT_EQ(window->m_PerceptualCompression, 3);
    EXPECT_EQ(window->m_BlackStart, 10);
    EXPECT_EQ(VhTestStr(window->m_BlackGeneration), "GCR");

    Send(VhICCProfilerGCR, 0, "GCRMax");
    VhProfilerPresetHandler& presets = window->GetPresets();
    EXPECT_EQ(Current(), "A (edited)");
    EXPECT_EQ(VhTestStr(presets.GetValue("IsEdited", "")), "1");
    EXPECT_EQ(VhTestStr(presets.GetValue("ReadOnly", "")), "0");
    // A's settings came along; the change itself went in by the commit step.
    EXPECT_EQ(VhTestStr(presets.GetValue("PerceptualCompression", "")), "3");
    EXPECT_EQ(VhTestStr(presets.GetValue("BlackGeneration", "")), "GCRMax");
    EXPECT_EQ(VhTestStr(presets.GetValue("IsDirty", "gone")), "gone");
    EXPECT_EQ(window->m_ChangeTime, now);
    const int32_t count = presets.GetVisibleCount();

    const int32_t a = presets.FindByName("keyA");
    ASSERT_GE(a, 0);
    EXPECT_EQ(VhTestStr(presets.GetValueOf(a, "BlackGeneration", "")), "GCR");
    EXPECT_EQ(VhTestStr(presets.GetValueOf(a, "ReadOnly", "")), "1");

    Send(VhICCProfilerPerceptualCompression, 5);
    EXPECT_EQ(Current(), "A (edited)");
    EXPECT_EQ(presets.GetVisibleCount(), count);
    EXPECT_EQ(VhTestStr(presets.GetValue("PerceptualCompression", "")), "5");
    EXPECT_EQ(VhTestStr(presets.GetValueOf(a, "PerceptualCompression", "")), "3");
}

TEST_F(VhAppICCProfilerWindow2Test, ControlRulesFollowColourTypesModesAndData)
{
    struct Row
    {
        const char* name;
        VhColorType srcType;
        int32_t mcMode;
        std::vector<double> blackPoint;
        const char* generation;
        int32_t deviceCols, measCols;
        VhColorType measType;
        // Expected: mc mode, GCR, start, width, ink texts, exceptions, save, output type.
        std::string states;
        const char* gcrText;
        int32_t start, width;
    };
    const VhColorType sixColour = VhColorTypeNCLR(6);
    const std::vector<double> black = {100, 100, 100, 80};
    const Row rows[] = {
        {"CMYK GCR", VhColorTypeCMYK, 0, black, "GCR", 4, 4, VhColorTypeLab, "01111110", "GCR", 7,
         90},
        {"CMYK MinK", VhColorTypeCMYK, 0, black, "MinK", 4, 4, VhColorTypeLab, "01001110", "MinK",
         7, 90},
        {"CMYK MaxK", VhColorTypeCMYK, 0, black, "MaxK", 4, 4, VhColorTypeLab, "01101110", "MaxK",
         7, 90},
        {"no black in the point",
         VhColorTypeCMYK,
         0,
         {100, 100, 100, 0},
         "GCR",
         4,
         4,
         VhColorTypeLab,
         "00001110",
         "",
         7,
         90},
        {"patch counts differ", VhColorTypeCMYK, 0, black, "GCR", 4, 3, VhColorTypeLab, "01111100",
         "GCR", 7, 90},
        {"device values measured", VhColorTypeCMYK, 0, black, "GCR", 4, 4, VhColorTypeCMYK,
         "01111100", "GCR", 7, 90},
        {"six colours", sixColour, 0, black, "GCR", 4, 4, VhColorTypeLab, "11111111", "GCR", 7, 90},
        {"six colours, max K", sixColour, 2, black, "GCR", 4, 4, VhColorTypeLab, "10001111", "MaxK",
         0, 100},
        {"CMYK in mode 2 keeps its black", VhColorTypeCMYK, 2, black, "GCR", 4, 4, VhColorTypeLab,
         "01111110", "GCR", 7, 90},
        {"RGB", VhColorTypeRGB, 0, {}, "GCR", 4, 4, VhColorTypeLab, "00000110", "", 7, 90},
    };
    Open();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_SrcType = row.srcType;
        window->m_McMode = row.mcMode;
        window->m_BlackPoint = VhVector(static_cast<int32_t>(row.blackPoint.size()),
                                        VhColorTypeCMYK, row.blackPoint.data());
        window->m_BlackPointDirty = false;
        window->m_BlackGeneration = row.generation;
        window->m_BlackStart = 7;
        window->m_BlackWidth = 90;
        const int32_t channels = std::max(3, VhColorTypeChannels(row.srcType));
        window->m_DeviceValues = VhMatrix(channels, row.deviceCols, row.srcType);
        window->m_MeasValues = VhMatrix(3, row.measCols, row.measType);
        ui.messages.clear();
        window->UpdateControls();
        std::string states;
        for (const auto& [command, item] : std::vector<std::pair<int32_t, int32_t>>{{4157, 0},
                                                                                    {4125, 0},
                                                                                    {4126, 0},
                                                                                    {4127, 0},
                                                                                    {4128, 0},
                                                                                    {4146, 5},
                                                                                    {4137, 0},
                                                                                    {4146, 4}})
            states += Enabled(command, item);
        EXPECT_EQ(states, row.states);
        EXPECT_EQ(Enabled(4152), Enabled(4128));
        EXPECT_EQ(Enabled(4153), Enabled(4128));
        EXPECT_EQ(Last(4125).text, std::string(row.gcrText));
        EXPECT_EQ(Last(4126).value1, row.start);
        EXPECT_EQ(Last(4127).value1, row.width);
        EXPECT_EQ(Last(VhCustomCmd).value1, static_cast<int32_t>(row.srcType));
    }
}

TEST_F(VhAppICCProfilerWindow2Test, BlackControlsIgnoreChangesWhileMaxKRules)
{
    Open();
    window->m_SrcType = VhColorTypeNCLR(6);
    window->m_McMode = 2;
    Send(VhICCProfilerGCR, 0, "MinK");
    Send(VhICCProfilerKStart, 40);
    Send(VhICCProfilerKWidth, 50);
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(VhTestStr(window->m_BlackGeneration), "GCR");
    EXPECT_EQ(window->m_BlackStart, 10);
    EXPECT_EQ(window->m_BlackWidth, 100);

    // Mode 2 rules the black only for more than three channels, and never for CMYK.
    struct Row
    {
        const char* name;
        VhColorType srcType;
        bool ignored;
    };
    const Row rows[] = {
        {"four colours", VhColorTypeNCLR(4), true},
        {"three colours", VhColorTypeNCLR(3), false},
        {"CMY", VhColorTypeCMY, false},
        {"CMYK", VhColorTypeCMYK, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_SrcType = row.srcType;
        window->m_BlackGeneration = "GCR";
        window->m_BlackStart = 10;
        window->m_BlackWidth = 100;
        Send(VhICCProfilerGCR, 0, "MinK");
        Send(VhICCProfilerKStart, 40);
        Send(VhICCProfilerKWidth, 50);
        EXPECT_EQ(VhTestStr(window->m_BlackGeneration), row.ignored ? "GCR" : "MinK");
        EXPECT_EQ(window->m_BlackStart, row.ignored ? 10 : 40);
        EXPECT_EQ(window->m_BlackWidth, row.ignored ? 100 : 50);
    }
}

TEST_F(VhAppICCProfilerWindow2Test, PresetButtonsFollowReadOnlyAndTheListPosition)
{
    Open();
    ui.messages.clear();
    window->UpdateControls();
    for (int32_t item = 1; item <= 4; ++item)
        EXPECT_EQ(Enabled(4142, item), "0") << item;
    EXPECT_EQ(Enabled(4142, 5), "1");
    EXPECT_EQ(Last(4142).value1, 0);
    Send(VhICCProfilerBlackTAC, 0, "300");
    ui.messages.clear();
    window->UpdateControls();
    for (int32_t item = 1; item <= 5; ++item)
        EXPECT_EQ(Enabled(4142, item), "1") << item;
    EXPECT_EQ(Last(4142).value1, window->GetPresets().GetCurrentVisible());
    EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("Name", "")), "A (edited)");
}

TEST_F(VhAppICCProfilerWindow2Test, NoticeGoesAsNotificationOrAlertAndOnlyWhenItChanges)
{
    struct Row
    {
        const char* name;
        const char* application;
        bool oem;
        int32_t command;
    };
    const Row rows[] = {
        {"Pelto3 notifies", "Pelto3", false, VhShowNotification},
        {"the partner edition notifies", "Other", true, VhShowNotification},
        {"others alert", "Other", false, VhShowAlert},
    };
    const std::string notice = "10 Degrees Observer requires spectral data.";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        application.SetName(row.application);
        VhGlobalDataSetBool("KelvanorOEM", row.oem);
        Open();
        window->m_MeasValues = VhMatrix(3, 2, VhColorTypeLab);
        window->m_ViewingCondition = "D50 10 Degrees";
        ui.messages.clear();
        window->UpdateControls();
        auto sent = ui.WithCommand(row.command);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text, notice);
        EXPECT_EQ(sent[0].target, handle);
        EXPECT_EQ(sent[0].value2, row.command == VhShowNotification ? VhShowAlert : 0);

        ui.messages.clear();
        window->UpdateControls();
        EXPECT_TRUE(ui.WithCommand(row.command).empty());
        // The page shown again repeats the notice.
        Send(12196);
        EXPECT_EQ(ui.WithCommand(row.command).size(), 1u);

        // Spectral data clear it: one empty notice.
        window->m_MeasValues = VhMatrix(36, 2, VhColorTypeRefl);
        ui.messages.clear();
        window->UpdateControls();
        sent = ui.WithCommand(row.command);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text, "");
        Send(VhCloseWindow);
    }
    VhGlobalDataSetBool("KelvanorOEM", false);
}

TEST_F(VhAppICCProfilerWindow2Test, TheIdleTickSavesOnlyACommittedEdit)
{
    Open();
    // A black-point refresh sets the time but edits nothing.
    Send(VhICCProfilerKPoint, 0, "");
    EXPECT_EQ(window->m_ChangeTime, now + 2000);
    now += 1999;
    Send(0);
    EXPECT_NE(window->m_ChangeTime, 0u);
    now += 2;
    ui.messages.clear();
    Send(0);
    EXPECT_EQ(window->m_ChangeTime, 0u);
    EXPECT_FALSE(fs::exists(UserFile()));
    EXPECT_EQ(Last(VhCustomCmd).text, "EndBusyCursor");
    EXPECT_FALSE(ui.WithCommand(VhSupportsCommand).empty());

    // An edit: committed into the preset at once, saved by the tick after the time.
    Send(VhICCProfilerChromaCompression, 2);
    EXPECT_EQ(window->m_ChangeTime, now);
    Send(0);
    EXPECT_FALSE(fs::exists(UserFile()));
    now += 1;
    Send(0);
    ASSERT_TRUE(fs::exists(UserFile()));
    const std::string saved = VhReadTestFile(UserFile());
    EXPECT_NE(saved.find("A (edited)"), std::string::npos);
    EXPECT_NE(saved.find("PerceptualChromaCompression = 2"), std::string::npos);
    EXPECT_EQ(saved.find("ReadOnly = 1"), std::string::npos);

    // Nothing pending: later ticks write nothing more.
    fs::remove(UserFile());
    now += 5000;
    Send(0);
    EXPECT_FALSE(fs::exists(UserFile()));
}

TEST_F(VhAppICCProfilerWindow2Test, SettingsTravelBetweenMembersPresetsAndProfilerOptions)
{
    Open();
    Send(VhICCProfilerKStart, 20);
    Send(VhICCProfilerKWidth, 80);
    Send(VhICCProfilerFirstPrintingDot, 3);
    Send(VhICCProfilerMCMode, 1);
    Send(VhICCProfilerPerceptualCompression, 10);
    Send(VhICCProfilerChromaCompression, 4);
    Send(VhICCProfilerBrightenerCorrection, 0, "0.25");
    Send(VhICCProfilerMeasurementCorrection, 2);
    Send(VhICCProfilerOption, 5, "", 6);
    Send(VhICCProfilerTAC, 0, "320");
    Send(VhICCProfilerOption, 1, "Maker");
    Send(VhICCProfilerOption, 2, "Mine");
    Send(VhICCProfilerViewingCondition, 0, "5000 Kelvin");
    window->m_SrcType = VhColorTypeCMYK;
    window->m_DstType = VhColorTypeLab;

    // The preset holds what the members hold, in the stored forms.
    window->StorePreset("");
    VhProfilerPresetHandler& presets = window->GetPresets();
    const std::map<std::string, std::string> stored = {
        {"SrcType", VhTestStr(VhColorTypeName(VhColorTypeCMYK))},
        {"DstType", VhTestStr(VhColorTypeName(VhColorTypeLab))},
        {"BlackGeneration", "GCR"},
        {"InkTotal", "320"},
        {"BlackStart", "20.000000"},
        {"BlackWidth", "80.000000"},
        {"MultvEradeMode", "1"},
        {"FirstPrintingDot", "3"},
        {"PerceptualCompression", "10"},
        {"PerceptualChromaCompression", "4"},
        {"BrightenerCorrection", "0.250000"},
        {"MeasurementCorrection", "2"},
        {"Exceptions", "6"},
        {"ViewingCondition", "5000 Kelvin"},
    };
    for (const auto& [key, value] : stored)
        EXPECT_EQ(VhTestStr(presets.GetValue(key.c_str(), "?")), value) << key;

    // Reset and reloaded from the preset: the same members again.
    window->ResetSettings();
    EXPECT_EQ(window->m_BlackStart, 0);
    window->LoadSettingsFromPreset();
    EXPECT_EQ(window->m_BlackStart, 20);
    EXPECT_EQ(window->m_BlackWidth, 80);
    EXPECT_EQ(window->m_FirstPrintingDot, 3);
    EXPECT_EQ(window->m_McMode, 1);
    EXPECT_EQ(window->m_PerceptualCompression, 10);
    EXPECT_EQ(window->m_ChromaCompression, 4);
    EXPECT_DOUBLE_EQ(window->m_BrightenerCorrection, 0.25);
    EXPECT_EQ(window->m_MeasurementCorrection, 2);
    EXPECT_EQ(window->m_Exceptions, 6);
    EXPECT_EQ(VhTestStr(window->m_InkTotal), "320");

    window->m_DeviceValues = Matrix(4, 2, VhColorTypeCMYK, {0, 100, 0, 100, 0, 100, 0, 100});
    window->m_MeasValues = Matrix(3, 2, VhColorTypeLab, {95, 20, 0, 1, 0, 2});
    window->m_RefKeywords.SetString("ChannelInfo1", "Magenta Ink, 0 0 1");
    void* profiler = VhNewVhProfilerRef();
    window->SetupProfiler(profiler);
    const std::map<std::string, std::string> options = {
        {"ProfileType", "Printer"},
        {"SaveProfilerData", "6"},
        {"Creator", "Maker"},
        {"Copyright", "Mine"},
        {"ProfileFormat", "0"},
        {"ProfileSize", "2"},
        {"ChannelInfo1", "Magenta Ink"},
        {"Preset", "A (edited)"},
        {"SrcType", VhTestStr(VhColorTypeName(VhColorTypeCMYK))},
        {"DstType", VhTestStr(VhColorTypeName(VhColorTypeLab))},
        {"BlackGeneration", "GCR"},
        {"InkMax", VhTestStr(window->m_InkMax)},
        {"InkTotal", "320"},
        {"InkTotalMinimum", "275"},
        {"FirstPrintingDot", "3"},
        {"ClipInValuesMode", "16"},
        {"ClipOutValuesMode", "256"},
        {"ClipMinInValues", "-0.029000"},
        {"ClipMinOutValues", "0.030000"},
        {"BlackStart", "20.000000"},
        {"BlackWidth", "80.000000"},
        {"PerceptualCompression", "10"},
        {"SaturationCompression", "10"},
        {"PerceptualChromaCompression", "4"},
        {"SaturationChromaCompression", "4"},
        {"BrightenerCorrection", "0.250000"},
        {"MeasurementCorrection", "2"},
        {"Exceptions", "6"},
        {"BPCCorrection", "5"},
        {"SrcIllumination", "D50"},
        {"DstIllumination", "5000 Kelvin"},
        {"AdaptationType", "Auto"},
        {"MultvEradeMode", "1"},
        {"MultvEradeStart", "-1"},
        {"PreservePrimaries", "-1"},
        {"MultvEradeGeneration", "2"},
    };
    for (const auto& [key, value] : options)
        EXPECT_EQ(ICCProfilerWindow2Option(profiler, key.c_str()), value) << key;
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "ChannelInfo0"), "");
    const AmbrixProfiler* engine = static_cast<AmbrixProfiler*>(profiler);
    EXPECT_EQ(engine->GetDeviceValues().GetCols(), 2);
    EXPECT_EQ(engine->GetMeasuredValues().GetCols(), 2);
    VhFreeVhProfilerRef(profiler);
}

TEST_F(VhAppICCProfilerWindow2Test, ProfileSizeChoicesBecomeSizeAndGridOptions)
{
    struct Row
    {
        int32_t size;
        const char* profileSize;
        const char* grid;
    };
    const Row rows[] = {{-2, "2", ""}, {-3, "3", ""}, {-1, "0", ""}, {0, "1", ""}, {33, "1", "33"}};
    Open();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.size);
        Send(VhICCProfilerSize, row.size);
        void* profiler = VhNewVhProfilerRef();
        window->SetupProfiler(profiler);
        EXPECT_EQ(ICCProfilerWindow2Option(profiler, "ProfileSize"), row.profileSize);
        EXPECT_EQ(ICCProfilerWindow2Option(profiler, "GridA2B0"), row.grid);
        VhFreeVhProfilerRef(profiler);
    }
}

TEST_F(VhAppICCProfilerWindow2Test, RgbDataGetFixedInkLimitsAndNoMinimum)
{
    Open();
    window->m_SrcType = VhColorTypeRGB;
    window->m_DeviceValues = Matrix(3, 2, VhColorTypeRGB, {0, 255, 0, 255, 0, 255});
    window->m_MeasValues = Matrix(3, 2, VhColorTypeLab, {0, 100, 0, 0, 0, 0});
    window->m_InkTotal = "300";
    window->m_FirstPrintingDot = 4;
    void* profiler = VhNewVhProfilerRef();
    window->SetupProfiler(profiler);
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "InkMax"), "0 0 0");
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "InkTotal"), "400");
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "InkTotalMinimum"), "");
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "ClipInValuesMode"), "32");
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "ClipMaxInValues"), "0.960000");
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "ClipMaxOutValues"), "1.040000");
    VhFreeVhProfilerRef(profiler);
}

TEST_F(VhAppICCProfilerWindow2Test, CmykOutputOfCmyDataAddsPaperWithoutBlack)
{
    Open();
    // Three patches: a dark one, paper (0 0 0) in the middle, a mid one.
    window->m_SrcType = VhColorTypeCMY;
    window->m_DeviceValues = Matrix(3, 3, VhColorTypeCMY, {100, 0, 50, 100, 0, 50, 100, 0, 50});
    window->m_MeasValues = Matrix(3, 3, VhColorTypeLab, {20, 96, 60, 1, -1, 3, 2, 4, 5});
    Send(VhICCProfilerOption, 4, "CMYK");
    ASSERT_EQ(window->m_OutputType, VhColorTypeCMYK);
    void* profiler = VhNewVhProfilerRef();
    window->SetupProfiler(profiler);
    const AmbrixProfiler* engine = static_cast<AmbrixProfiler*>(profiler);
    const VhMatrix& device = engine->GetDeviceValues();
    const VhMatrix& measured = engine->GetMeasuredValues();
    ASSERT_EQ(device.GetCols(), 4);
    ASSERT_EQ(device.GetRows(), 4);
    EXPECT_EQ(device.GetType(), VhColorTypeCMYK);
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(device.Get(r, 3), 0.0) << r;
    EXPECT_EQ(device.Get(3, 0), 0.0);
    EXPECT_EQ(device.Get(0, 0), 100.0);
    ASSERT_EQ(measured.GetCols(), 4);
    EXPECT_NEAR(measured.Get(0, 3), 96.0, 1e-4);
    EXPECT_NEAR(measured.Get(1, 3), -1.0, 1e-4);
    EXPECT_NEAR(measured.Get(2, 3), 4.0, 1e-4);
    EXPECT_EQ(ICCProfilerWindow2Option(profiler, "DCSDataType"), "CMYK");
    VhFreeVhProfilerRef(profiler);
}

TEST_F(VhAppICCProfilerWindow2Test, NormalizeBlackPointRaisesBothLimitsToTheCappedSum)
{
    struct Row
    {
        const char* name;
        const char* inkMax;
        const char* inkTotal;
        const char* blackTAC;
        const char* wantInkMax;
        const char* wantInkTotal;
        const char* wantBlackTAC;
    };
    // Limits worked by hand: the black point's sum (or "BlackTAC"), never above K + 300; CMY
    // scaled to fit; rounded channels keep the rounded sum, the first channels take the rest.
    const Row rows[] = {
        {"both empty: the sum", "100 100 100 100 Auto", "", "", "100 100 100 100 Auto",
         "400.000000", "400.000000"},
        {"both empty, less black", "100 100 100 50 Auto", "", "", "100 100 100  50 Auto",
         "350.000000", "350.000000"},
        {"black TAC limits, total raised", "100 100 100 80 Lock", "280", "330",
         " 84  83  83  80 Lock", "330.000000", "330"},
        {"black TAC above K + 300 is capped", "100 100 100 50 Auto", "", "390",
         "100 100 100  50 Auto", "350.000000", "390"},
        {"higher limits stay", "90 80 70 60 BalanceCMY", "350", "300", " 90  80  70  60 BalanceCMY",
         "350", "300"},
        {"three values gain a black of 0", "90 90 90", "", "", " 90  90  90   0 Auto", "270.000000",
         "270.000000"},
    };
    Open();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkMax = row.inkMax;
        window->m_InkTotal = row.inkTotal;
        window->m_BlackTAC = row.blackTAC;
        window->NormalizeBlackPoint();
        EXPECT_EQ(VhTestStr(window->m_InkMax), row.wantInkMax);
        EXPECT_EQ(VhTestStr(window->m_InkTotal), row.wantInkTotal);
        EXPECT_EQ(VhTestStr(window->m_BlackTAC), row.wantBlackTAC);
    }
}

TEST_F(VhAppICCProfilerWindow2Test, PresetSettingsAreNormalisedOnLoad)
{
    struct Row
    {
        const char* name;
        const char* inkMax;
        const char* generation;
        const char* application;
        std::string wantInkMax, wantGeneration;
        double brightener;
        int32_t correction;
    };
    const Row rows[] = {
        {"no mode: Lock", "95 90 90 85", "GCR", "", " 95  90  90  85 Lock", "GCR", 0.3, 2},
        {"AutoCMY becomes Lock", "95 90 90 85 AutoCMY", "GCR", "", " 95  90  90  85 Lock", "GCR",
         0.3, 2},
        {"BalanceCMY stays", "95 90 90 85 BalanceCMY", "GCR", "", "95 90 90 85 BalanceCMY", "GCR",
         0.3, 2},
        {"no ink maximum: the default", nullptr, "GCR", "", "100 100 100 100 Auto", "GCR", 0.3, 2},
        {"LinK", "95 90 90 85 Auto", "LinK", "", "95 90 90 85 Auto", "GCR2Smooth", 0.3, 2},
        {"Pelto fixes the corrections", "95 90 90 85 Auto", "GCR", "Pelto3", "95 90 90 85 Auto",
         "GCR", 0.5, 5},
    };
    Open();
    Send(VhICCProfilerFirstPrintingDot, 1);
    VhProfilerPresetHandler& presets = window->GetPresets();
    ASSERT_EQ(Current(), "A (edited)");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGlobalDataSetString("VhApplicationName", row.application);
        if (row.inkMax)
            presets.SetValue("InkMax", row.inkMax);
        else
            presets.RemoveValue("InkMax");
        presets.SetValue("BlackGeneration", row.generation);
        presets.SetValue("BrightenerCorrection", "0,3");
        presets.SetValue("MeasurementCorrection", "2");
        window->LoadSettingsFromPreset();
        EXPECT_EQ(VhTestStr(window->m_InkMax), row.wantInkMax);
        EXPECT_EQ(VhTestStr(window->m_BlackGeneration), row.wantGeneration);
        EXPECT_DOUBLE_EQ(window->m_BrightenerCorrection, row.brightener);
        EXPECT_EQ(window->m_MeasurementCorrection, row.correction);
    }
    VhGlobalDataSetString("VhApplicationName", "");
}

TEST_F(VhAppICCProfilerWindow2Test, KelvinAndXyzViewingConditionsAreNormalised)
{
    struct Row
    {
        const char* text;
        double kelvin;
        double tolerance;
    };
    // D50's correlated colour temperature is 5003 K by Robertson's method and 5001 K by
    // McCamy's formula (CIE 15); either is a sound answer for its XYZ.
    const Row rows[] = {
        {"12000 Kelvin", 10000, 0},       {"500 Kelvin", 1000, 0},
        {"6500 Kelvin", 6500, 0},         {"96.42 100 82.49 Kelvin", 5002, 1},
        {"D65 daylight Kelvin", 5000, 0},
    };
    Open();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        Send(VhICCProfilerViewingCondition, 0, row.text);
        window->UpdateControls();
        const std::string text = VhTestStr(window->m_ViewingCondition);
        EXPECT_EQ(Last(VhICCProfilerViewingCondition).text, text);
        ASSERT_GT(text.size(), 7u);
        EXPECT_EQ(text.substr(text.size() - 7), " Kelvin");
        EXPECT_NEAR(std::stod(text), row.kelvin, row.tolerance);
        EXPECT_EQ(text.find('.'), std::string::npos);
    }
    // The window's echo of a summary changes nothing.
    Send(VhICCProfilerViewingCondition, 0, "CCT = 6000 Kelvin (0.1 dE)");
    EXPECT_EQ(VhTestStr(window->m_ViewingCondition), "5000 Kelvin");
    // With value1 1 the same kind of text is the user's choice and is applied: here it names the
    // profile whose white becomes the condition.
    const fs::path folder = VhTestFolder();
    fs::copy_file("/usr/share/color/icc/sRGB.icc", folder / "CCT sRGB.icc",
                  fs::copy_options::overwrite_existing);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const int32_t code =
        VhErrorCodeOf([&] { Send(VhICCProfilerViewingCondition, 1, "CCT sRGB.icc"); });
    fs::current_path(previous);
    EXPECT_EQ(code, 0);
    EXPECT_NE(VhTestStr(window->m_ViewingCondition).find("XYZ"), std::string::npos)
        << VhTestStr(window->m_ViewingCondition);
}

TEST_F(VhAppICCProfilerWindow2Test, TolmarAndCmykNamesFollowTheEditionAndOutputType)
{
    struct Row
    {
        const char* name;
        int32_t tolmar;
        const char* pattern;
        const char* output;
        std::string prefix, suffix;
    };
    const Row rows[] = {
        {"default name", 0, "", "", "_A", ".icc"},
        {"default name, CMYK only", 0, "", "CMYK", "_A_CMYK", ".icc"},
        {"typed name gains the suffix", 0, "Mine.icc", "CMYK", "Mine_CMYK", ".icc"},
        {"typed name loses the suffix", 0, "Mine_CMYK.icc", "", "Mine", ".icc"},
        {"partner edition", 1, "", "", "Tolmar-A-", ".icc"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The edition's name pattern is chosen when the model is made; the presets here stay
        // those of the standard edition.
        VhGlobalDataSetLong("Pelto-Tolmar", row.tolmar);
        window = new ICCProfilerWindow2TestWindow();
        VhGlobalDataSetLong("Pelto-Tolmar", 0);
        window->OpenWindow(0);
        handle = window->GetHandle();
        Send(VhICCProfilerProfileName, 0, row.pattern);
        Send(VhICCProfilerOption, 4, row.output);
        const std::string name = Last(VhICCProfilerProfileName).text;
        EXPECT_EQ(name.substr(0, row.prefix.size()), row.prefix) << name;
        EXPECT_EQ(name.substr(name.size() - row.suffix.size()), row.suffix) << name;
        EXPECT_EQ(name.find("$["), std::string::npos) << name;
        Send(VhCloseWindow);
    }
}

TEST_F(VhAppICCProfilerWindow2Test, ASaveHoldsTheModelAndIgnoresANestedSave)
{
    Open();
    window->onSave = [this](const VhString&, int32_t, int32_t)
    {
        // The user stops, asks again and closes while the profile is computed.
        Send(VhICCProfilerSave, 0);
        Send(VhCloseWindow);
        EXPECT_NE(VhCommObject::FromHandle(handle), nullptr);
        EXPECT_EQ(window->saves, 1);
    };
    Send(VhICCProfilerSave, 2, "", 16);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    window = nullptr;
    EXPECT_EQ(ui.WithCommand(VhCloseWindow).size(), 1u);
}

TEST_F(VhAppICCProfilerWindow2Test, ANewWindowListsSelectsAndAppliesTheEditedPreset)
{
    Open();
    Send(VhICCProfilerPerceptualCompression, 7);
    ASSERT_EQ(Current(), "A (edited)");
    Send(VhCloseWindow);
    ASSERT_TRUE(fs::exists(UserFile()));

    ui.messages.clear();
    Open();
    EXPECT_EQ(Current(), "A (edited)");
    EXPECT_EQ(window->m_PerceptualCompression, 7);
    EXPECT_EQ(Last(VhICCProfilerPerceptualCompression).value1, 7);
    std::vector<std::string> list;
    for (const auto& message : ui.WithCommand(VhICCProfilerPreset))
        if (message.value2 == -1) list.push_back(message.text);
    const std::vector<std::string> expected = {"--[ PREDEFINED ]----", "A", "B", "--[ EDITED ]----",
                                               "A (edited)"};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(Last(VhICCProfilerPreset).value1, window->GetPresets().GetCurrentVisible());
}

TEST_F(VhAppICCProfilerWindow2Test, TheBlackPointOfFogra29IsAsDarkAsItsDarkestPatchWithinTheLimit)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);
    // The measured oracle: the darkest patch whose total ink stays within 300 %.
    double darkest = 100.0;
    for (int32_t c = 0; c < cmyk.GetCols(); ++c)
        if (cmyk.GetColumn(c).Sum() <= 300.5) darkest = std::min(darkest, lab.Get(0, c));

    Open();
    window->m_SrcType = VhColorTypeCMYK;
    window->m_DstType = VhColorTypeLab;
    window->m_DeviceValues = cmyk;
    window->m_MeasValues = lab;
    window->m_InkMax = "100 100 100 100 Auto";
    window->m_InkTotal = "300";
    window->m_BlackTAC = "300";
    ui.messages.clear();
    window->ShowBlackPoint();
    const auto shown = Last(VhICCProfilerKPoint, 1);
    ASSERT_EQ(shown.command, VhICCProfilerKPoint);
    EXPECT_EQ(shown.target, handle);
    const std::string& text = shown.text;
    ASSERT_NE(text.find(" / ~"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find(" / ~")), " / ~300% TAC") << text;
    EXPECT_NEAR(std::stod(text), darkest, 4.0) << text;
    // The ink maximum now holds the black point the profiler settled, within the limit.
    VhVector point;
    point.Parse(window->m_InkMax);
    ASSERT_EQ(point.GetSize(), 4);
    EXPECT_LE(point.Sum(), 300.0);
    EXPECT_EQ(VhTestStr(window->m_InkMax).substr(VhTestStr(window->m_InkMax).size() - 5), " Auto");
}

TEST_F(VhAppICCProfilerWindow2Test, AnEmissionConditionReportsItsColourTemperature)
{
    // CIE standard illuminant D65, 380 to 730 nm in 10 nm steps (CIE 15); its correlated colour
    // temperature is 6504 K.
    const char d65[] = "49.98 54.65 82.75 91.49 93.43 86.68 104.86 117.01 117.81 114.86 115.92 "
                       "108.81 109.35 107.80 104.79 107.69 104.41 104.05 100.00 96.33 95.79 "
                       "88.69 90.01 89.60 87.70 83.29 83.70 80.03 80.21 82.28 78.28 69.72 71.61 "
                       "74.35 61.60 69.89 Emission";
    Open();
    // 36 numbers with "Emission": the text stands; no file is asked for.
    window->m_ViewingCondition = "";
    Send(VhICCProfilerViewingCondition, 0, d65);
    EXPECT_TRUE(ui.WithCommand(VhSelectLoadFile).empty());
    window->m_ViewingCondition = d65;
    ui.messages.clear();
    window->UpdateControls();
    std::vector<std::string> summaries;
    for (const auto& message : ui.WithCommand(VhICCProfilerViewingCondition))
        if (message.text.rfind("CCT = ", 0) == 0) summaries.push_back(message.text);
    ASSERT_EQ(summaries.size(), 1u);
    const int kelvin = std::stoi(summaries[0].substr(6));
    EXPECT_NEAR(kelvin, 6504, 15) << summaries[0];
    EXPECT_NE(summaries[0].find(" Kelvin ("), std::string::npos) << summaries[0];
    EXPECT_NE(VhTestStr(window->m_ViewingCondition).find("Emission"), std::string::npos);

    // Fewer numbers ask for a measurement file; a cancelled dialog leaves the condition.
    ui.answer = [](const VhUIRecorder::Message&) { return 0; };
    Send(VhICCProfilerViewingCondition, 0, "1 2 3 Emission");
    EXPECT_EQ(ui.WithCommand(VhSelectLoadFile).size(), 1u);
    EXPECT_NE(VhTestStr(window->m_ViewingCondition).find("Emission"), std::string::npos);
}

TEST_F(VhAppICCProfilerWindow2Test, TheTaskManagerOpensTheWindowInsideItsOwn)
{
    const VhTaskWindowFactory factory = VhFindTaskWindowFactory(4120);
    ASSERT_NE(factory, nullptr);
    VhCommObject* owner = new VhCommObject(0, true);
    VhCommObject* model = factory(owner->GetHandle());
    ASSERT_NE(model, nullptr);
    const auto opens = ui.WithCommand(4120);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, owner->GetHandle());
    EXPECT_EQ(model->GetPartner(), owner->GetHandle());
    EXPECT_EQ(model->GetRefCount(), 2);
    // The window's close and the caller's release end it.
    const int32_t own = model->GetHandle();
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, owner->GetHandle(), 0));
    EXPECT_NE(VhCommObject::FromHandle(own), nullptr);
    model->Release();
    EXPECT_EQ(VhCommObject::FromHandle(own), nullptr);
    owner->Release();
}

TEST_F(VhAppICCProfilerWindow2Test, PendingChangesPostponeTheListRefresh)
{
    Open();
    // A changed black point: the summary is cleared once, the change waits for the idle tick.
    Send(VhICCProfilerKPoint, 0, "90 90 90 100 Lock");
    EXPECT_EQ(Current(), "A (edited)");
    EXPECT_EQ(Last(VhICCProfilerKPoint, 1).text, "");
    EXPECT_EQ(window->m_ChangeTime, now + 2000);
    ui.messages.clear();
    Send(VhUpdateICCProfiles);
    EXPECT_TRUE(ui.WithCommand(VhSupportsCommand).empty());
    now += 2001;
    Send(0);
    EXPECT_EQ(window->m_ChangeTime, 0u);
    ui.messages.clear();
    Send(VhUpdateICCProfiles);
    EXPECT_FALSE(ui.WithCommand(VhSupportsCommand).empty());

    // Deleting the edited copies after a yes: the preset now at the copy's list position, with its
    // own settings.
    ui.answer = [this](const VhUIRecorder::Message& message)
    {
        if (message.command == VhAskYesNo)
            VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, 1));
        return 0;
    };
    const int32_t position = window->GetPresets().GetCurrentVisible();
    Send(2010);
    EXPECT_EQ(window->GetPresets().GetCurrentVisible(), position);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(window->m_PerceptualCompression, 1);
    EXPECT_EQ(VhTestStr(window->m_BlackGeneration), "MinK");
    for (int32_t i = 0; i < window->GetPresets().GetVisibleCount(); ++i)
        EXPECT_NE(VhTestStr(window->GetPresets().GetValueOf(i, "Name", "")), "A (edited)");
}

TEST_F(VhAppICCProfilerWindow2Test, HostileValuesNeverBreakTheWindow)
{
    struct Row
    {
        const char* name;
        int32_t command, value1;
        const char* text;
        int32_t value2;
    };
    std::string nanSpectrum;
    for (int32_t i = 0; i < 36; ++i)
        nanSpectrum += i == 7 ? "nan " : "100 ";
    nanSpectrum += "Emission";
    const Row rows[] = {
        {"black point of no numbers", 4128, 0, "nan nan inf -inf Auto", 0},
        {"huge black point", 4128, 0, "1e38 1e38 1e38 1e38 Lock", 0},
        {"total ink not a number", 4152, 0, "nan", 0},
        {"black TAC infinite", 4153, 0, "inf", 0},
        {"negative black TAC", 4153, 0, "-500", 0},
        {"brightener not a number", 4147, 0, "nan", 0},
        {"Kelvin not a number", 4151, 0, "nan Kelvin", 0},
        {"XYZ infinite", 4151, 0, "inf inf inf Kelvin", 0},
        {"XYZ of a colour temperature not a number", 4151, 0, "nan XYZ", 0},
        {"spectrum with a hole", 4151, 0, nanSpectrum.c_str(), 0},
        {"smallest profile size", 4143, INT32_MIN, "", 0},
        {"unknown output type", 4146, 4, "Bogus", 0},
        {"unknown multicolour mode", 4157, 99, "", 0},
        {"unknown option item", 4146, 77, "x", 0},
    };
    Open();
    window->m_SrcType = VhColorTypeCMYK;
    window->m_DeviceValues = Matrix(4, 2, VhColorTypeCMYK, {0, 100, 0, 100, 0, 100, 0, 100});
    window->m_MeasValues = Matrix(3, 2, VhColorTypeLab, {95, 20, 0, 1, 0, 2});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t code = VhErrorCodeOf(
            [&]
            {
                Send(row.command, row.value1, row.text, row.value2);
                window->m_BlackPointDirty = true;
                window->UpdateControls();
                void* profiler = VhNewVhProfilerRef();
                window->SetupProfiler(profiler);
                VhFreeVhProfilerRef(profiler);
            });
        EXPECT_EQ(code, 0);
        const std::string inkMax = VhTestStr(window->m_InkMax);
        EXPECT_EQ(inkMax.find("nan"), std::string::npos) << inkMax;
        EXPECT_EQ(inkMax.find("inf"), std::string::npos) << inkMax;
        for (const std::string& text :
             {VhTestStr(window->m_InkTotal), VhTestStr(window->m_BlackTAC),
              VhTestStr(window->m_ViewingCondition)})
        {
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        }
        EXPECT_TRUE(std::isfinite(window->m_BrightenerCorrection));
    }
}

TEST_F(VhAppICCProfilerWindow2Test, AnOutputTypeReducesTheDataBeforeProfiling)
{
    struct Row
    {
        const char* name;
        VhColorType device;
        const char* output;
        int32_t measuredCols;
        VhColorType wantType;
        int32_t wantPatches;
        const char* dataType;
    };
    // Six-colour patches: two use only C, M, Y and K; one uses the fifth ink. The last patch is
    // the paper.
    const Row rows[] = {
        {"six colours to CMYK", VhColorTypeNCLR(6), "CMYK", 3, VhColorTypeCMYK, 2, "CMYK"},
        {"no output type", VhColorTypeNCLR(6), "", 3, VhColorTypeNCLR(6), 3, ""},
        {"CMY data of another chart: no paper measurement", VhColorTypeCMY, "CMYK", 2, 0, 0,
         "CMYK"},
    };
    Open();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t channels = VhColorTypeChannels(row.device);
        VhMatrix device(channels, 3, row.device);
        for (int32_t c = 0; c < 3; ++c)
            device.GetRef(0, c) = 20.0 * (2 - c);
        if (channels > 4) device.GetRef(4, 2) = 50.0;
        window->m_DeviceValues = device;
        window->m_MeasValues = VhMatrix(3, row.measuredCols, VhColorTypeLab);
        window->m_SrcType = row.device;
        Send(VhICCProfilerOption, 4, row.output);
        void* profiler = VhNewVhProfilerRef();
        EXPECT_EQ(VhErrorCodeOf([&] { window->SetupProfiler(profiler); }), 0);
        const AmbrixProfiler* engine = static_cast<AmbrixProfiler*>(profiler);
        EXPECT_EQ(engine->GetDeviceValues().GetCols(), row.wantPatches);
        EXPECT_EQ(engine->GetDeviceValues().GetType(), row.wantPatches > 0 ? row.wantType : 0);
        EXPECT_EQ(ICCProfilerWindow2Option(profiler, "DCSDataType"), row.dataType);
        VhFreeVhProfilerRef(profiler);
    }
}

TEST_F(VhAppICCProfilerWindow2Test, AProfileNamedAsViewingConditionGivesItsWhite)
{
    Open();
    // sRGB.icc has no 'lumi'; its media white, as iccdump reads 'wtpt': 0.95015 1 1.08826.
    Send(VhICCProfilerViewingCondition, 1, "/usr/share/color/icc/sRGB.icc");
    VhVector white;
    white.Parse(window->m_ViewingCondition);
    ASSERT_EQ(white.GetSize(), 3) << VhTestStr(window->m_ViewingCondition);
    EXPECT_NEAR(white[0], 95.015, 0.01);
    EXPECT_NEAR(white[1], 100.0, 0.01);
    EXPECT_NEAR(white[2], 108.826, 0.01);
    EXPECT_NE(VhTestStr(window->m_ViewingCondition).find("XYZ"), std::string::npos);
    EXPECT_EQ(Current(), "A (edited)");

    // Unreadable files keep the condition and raise their reader's error.
    const std::string before = VhTestStr(window->m_ViewingCondition);
    const fs::path broken = VhTestFolder() / "broken.icc";
    VhWriteTestFile(broken, std::string(200, 'x'));
    const fs::path notChart = VhTestFolder() / "white.txt";
    VhWriteTestFile(notChart, "not a chart");
    struct Row
    {
        fs::path path;
        int32_t code;
    };
    const Row rows[] = {
        {broken, -1}, {notChart, -1}, {VhTestFolder() / "missing.txt", VhFileNotOpen}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path.string());
        const int32_t code = VhErrorCodeOf(
            [&]
            {
                window->SetViewingCondition(VhCommMessage(VhICCProfilerViewingCondition, handle, 1,
                                                          VhString(row.path.string().c_str()), 0));
            });
        if (row.code < 0)
        {
            EXPECT_NE(code, 0);
        }
        else
        {
            EXPECT_EQ(code, row.code);
        }
        EXPECT_EQ(VhTestStr(window->m_ViewingCondition), before);
    }
}

TEST_F(VhAppICCProfilerWindow2Test, AMeasurementFileNamedAsViewingConditionGivesItsWhite)
{
    Open();
    Send(VhICCProfilerViewingCondition, 1, "/usr/share/color/icc/FOGRA29L.ti3");
    // The patch of largest X + Y + Z in the file (paper white, found twice by a plain scan of its
    // XYZ columns): 86.44 89.31 76.37.
    const std::string text = VhTestStr(window->m_ViewingCondition);
    EXPECT_NE(text.find("XYZ"), std::string::npos) << text;
    EXPECT_EQ(text, "86.4400 89.3100 76.3700 XYZ");
    VhVector white;
    white.Parse(window->m_ViewingCondition);
    ASSERT_EQ(white.GetSize(), 3);
    EXPECT_NEAR(white[0], 86.44, 1e-4);
    EXPECT_NEAR(white[1], 89.31, 1e-4);
    EXPECT_NEAR(white[2], 76.37, 1e-4);
}

TEST_F(VhAppICCProfilerWindow2Test, WithoutListedPresetsADefaultOneIsListedAndEditable)
{
    VhWriteTestFile(presetsFile,
                    "ProfilingPresets = \n{\n\tkeyH = \n\t{\n\t\tName = H\n"
                    "\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = CMYK\n\t}\n}\n");
    Open();
    EXPECT_EQ(Current(), "Default");
    EXPECT_EQ(window->GetPresets().GetCurrentVisible(), 0);
    std::vector<std::string> list;
    for (const auto& message : ui.WithCommand(VhICCProfilerPreset))
        if (message.value2 == -1) list.push_back(message.text);
    EXPECT_EQ(list, (std::vector<std::string>{"--[ SAVED ]----", "Default"}));
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhICCProfilerPerceptualCompression, 4); }), 0);
    EXPECT_EQ(window->m_PerceptualCompression, 4);
    EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("PerceptualCompression", "")), "4");

    // Data of a known type: the preset takes it.
    window->m_SrcType = VhColorTypeCMYK;
    window->m_DstType = VhColorTypeLab;
    window->StorePreset("");
    EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("DstType", "")),
              VhTestStr(VhColorTypeName(VhColorTypeLab)));
    EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("SrcType", "")),
              VhTestStr(VhColorTypeName(VhColorTypeCMYK)));
}

namespace
{
// Every option SetupProfiler gives the engine's profiler, as text.
std::string PresetFileProfilerOptions(VhAppICCProfilerWindow2& window)
{
    void* profiler = VhNewVhProfilerRef();
    window.SetupProfiler(profiler);
    const std::string text =
        VhTestStr(static_cast<AmbrixProfiler*>(profiler)->GetOptions().ToText());
    VhFreeVhProfilerRef(profiler);
    return text;
}
} // namespace

TEST_F(VhAppICCProfilerWindow2Test, AnExportedPresetImportedElsewhereGivesTheSameProfilerOptions)
{
    const fs::path file = VhTestFolder() / "roundtrip.prcfg";
    fs::remove(file);
    Open();
    Send(VhICCProfilerPreset, 0);
    Send(VhICCProfilerGCR, 0, "MaxK");
    Send(VhICCProfilerChromaCompression, 6);
    // The last change before the export is in the file.
    Send(VhICCProfilerTAC, 0, "290");
    ui.messages.clear();
    Send(VhICCProfilerPreset, 0, file.string().c_str(), 4);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Last(VhInformationMessage).text, "The preset was successfully exported.");
    // The export ends without the control update.
    EXPECT_TRUE(ui.WithCommand(VhSupportsCommand).empty());
    VhDataBase written;
    written.ReadFile(VhFileSpec(VhString(file.string().c_str())));
    EXPECT_EQ(VhTestStr(written.GetString("InkTotal", "")), "290");
    EXPECT_EQ(VhTestStr(written.GetString("Name", "")), "A (edited)");
    // Both windows compare after their controls followed the settings.
    Send(12196);
    const std::string exported = PresetFileProfilerOptions(*window);

    Send(VhCloseWindow);
    window = nullptr;
    fs::remove(UserFile());
    Open();
    EXPECT_EQ(Current(), "A");
    ui.messages.clear();
    Send(VhICCProfilerPreset, 0, file.string().c_str(), 5);
    EXPECT_EQ(Last(VhInformationMessage).text, "The preset was successfully imported.");
    EXPECT_EQ(Current(), "A (edited)");
    Send(12196);
    EXPECT_EQ(PresetFileProfilerOptions(*window), exported);
    fs::remove(file);
}

TEST_F(VhAppICCProfilerWindow2Test, SettingsOfADroppedFileBecomeAnImportedPreset)
{
    const fs::path text = VhTestFolder() / "Press settings.txt";
    VhWriteTestFile(text, "BlackGeneration = MinK\nInkTotal = 310\nPerceptualCompression = 4\n"
                          "BlackStart = 15.000000\nDstIllumination = \"6500 Kelvin\"\n");
    const std::string colprof = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    const std::string link = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_srgb_v4.icc";
    const char* unsupported = "The settings can not be imported due to unsupported profile class! "
                              "File: ";
    const char* otherSpaces = "The settings could not be imported due to different color "
                              "spaces! File: ";
    struct Row
    {
        const char* name;
        std::string path;
        VhColorType referenceType;
        int32_t tolmar;
        std::string refusal;         // the 1002 text, empty when none
        const char* preset;          // the current preset afterwards
        const char* blackGeneration; // null: the engine's analysis of the profile
        int32_t perceptualCompression;
    };
    const Row rows[] = {
        {"a display profile", "/usr/share/color/icc/colord/sRGB.icc", VhColorTypeCMYK, 0,
         std::string(unsupported) + "sRGB.icc", "A", "GCR", 3},
        {"a device link", link, VhColorTypeCMYK, 0,
         std::string(unsupported) + "fogra29_srgb_v4.icc", "A", "GCR", 3},
        {"a printer profile without reference data", colprof, VhColorTypeNone, 0,
         std::string(otherSpaces) + "fogra29_v2.icc", "A", "GCR", 3},
        {"a settings text without a source type and no reference data", text.string(),
         VhColorTypeNone, 0, "", "Press settings (imported)", "MinK", 4},
        // The engine's option import analyses the separation of a profile without stored
        // settings; every other setting stays at its reset value.
        {"a printer profile without stored settings", colprof, VhColorTypeCMYK, 0, "",
         "fogra29_v2 (imported)", nullptr, 0},
        {"the partner edition takes nothing", colprof, VhColorTypeCMYK, 1, "", "A", "GCR", 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove(UserFile());
        Open();
        window->m_SrcType = row.referenceType;
        VhGlobalDataSetLong("Pelto-Tolmar", row.tolmar);
        ui.messages.clear();
        Send(VhOpen, 0, row.path.c_str());
        VhGlobalDataSetLong("Pelto-Tolmar", 0);
        const auto errors = ui.WithCommand(VhShowError);
        ASSERT_EQ(errors.size(), row.refusal.empty() ? 0u : 1u);
        if (!row.refusal.empty())
        {
            EXPECT_EQ(errors[0].text, row.refusal);
        }
        EXPECT_TRUE(ui.WithCommand(VhShowAlert).empty());
        EXPECT_EQ(Current(), row.preset);
        if (row.blackGeneration)
        {
            EXPECT_EQ(VhTestStr(window->m_BlackGeneration), row.blackGeneration);
        }
        EXPECT_EQ(window->m_ChromaCompression, 0);
        EXPECT_EQ(window->m_Exceptions, 0);
        EXPECT_EQ(window->m_PerceptualCompression, row.perceptualCompression);
        const bool imported = std::string(row.preset).find("(imported)") != std::string::npos;
        EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("IsEdited", "0")), imported ? "1" : "0");
        // The profile was read before any refusal of its colour types; the notice follows.
        const bool read = row.tolmar == 0 && row.refusal.find(unsupported) != 0;
        EXPECT_EQ(ui.WithCommand(VhShowNotification).size(), read ? 1u : 0u);
        EXPECT_EQ(fs::exists(UserFile()), imported);
        Send(VhCloseWindow);
        window = nullptr;
    }
    fs::remove(text);
}

TEST_F(VhAppICCProfilerWindow2Test, TheSameSettingsImportedTwiceAskBeforeReplacing)
{
    const fs::path text = VhTestFolder() / "Twice.txt";
    struct Row
    {
        const char* name;
        int32_t answer;
        const char* inkTotal; // of the one preset of the import name
    };
    const Row rows[] = {{"yes replaces", 1, "320"}, {"no keeps the first", 0, "310"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove(UserFile());
        Open();
        ui.answer = [&row](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskYesNo)
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, row.answer));
            return 0;
        };
        VhWriteTestFile(text, "InkTotal = 310\n");
        Send(VhOpen, 0, text.string().c_str());
        VhWriteTestFile(text, "InkTotal = 320\n");
        ui.messages.clear();
        Send(VhOpen, 0, text.string().c_str());
        const auto questions = ui.WithCommand(VhAskYesNo);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text,
                  "Do you really want to overwrite this setting?\n\n\"Twice (imported)\"");
        int32_t named = 0;
        for (int32_t i = 0; i < window->GetPresets().GetVisibleCount(); ++i)
            if (window->GetPresets().GetValueOf(i, "Name", "") == "Twice (imported)") ++named;
        EXPECT_EQ(named, 1);
        EXPECT_EQ(Current(), "Twice (imported)");
        EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("InkTotal", "")), row.inkTotal);
        // The presets file holds the one preset too.
        const std::string saved = VhReadTestFile(UserFile());
        size_t count = 0;
        for (size_t at = saved.find("Twice (imported)"); at != std::string::npos;
             at = saved.find("Twice (imported)", at + 1))
            ++count;
        EXPECT_EQ(count, 1u);
        ui.answer = nullptr;
        Send(VhCloseWindow);
        window = nullptr;
    }
    fs::remove(text);
}
