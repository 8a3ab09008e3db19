#pragma once

// The printer test window's test fixture, shared by the window's test files.

#include "VhAppPrtrTestWindow.h"

#include "VhAppMeasReflectiveBase.h"
#include "VhCommandNames.h"

#include "VhApplication.h"
#include "VhCommObject.h"
#include "VhMeasDeviceMgr.h"
#include "VhModuleMgr.h"
#include "VhPredefinedColorCharts.h"
#include "VhPseudoMeasDevices.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"
#include "VhUIRecorder.h"
#include "PDFFilterFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

constexpr const char* kPrtrTestFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";
constexpr const char* kPrtrTestFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";
constexpr const char* kPrtrTestTR003 = "/usr/share/color/icc/TR003.ti3";
// The user interface's command that opens a measuring window for its model.
constexpr int32_t kPrtrTestMeasWindowOpen = 4600;

// The application as the window sees it, with the edition name the test gives.
class PrtrTestApplication : public VhApplication
{
public:
    VhString GetApplicationName() const override { return name; }
    VhString name = "Pelto3";
};

// The window with its catalogue folders below a test folder instead of the program's resources.
class PrtrTestWindow : public VhAppPrtrTestWindow
{
public:
    explicit PrtrTestWindow(fs::path resources) : m_Resources(std::move(resources)) {}

protected:
    VhFileSpec GetResourceFolder(const VhString& name) const override
    {
        return VhFileSpec(VhString((m_Resources / VhTestStr(name)).string().c_str()));
    }

private:
    fs::path m_Resources;
};

// An IT8 chart of CMYK patches (0..100), one patch per column, with an optional row length.
inline std::string PrtrTestChartText(const VhMatrix& device, int32_t rowLength = 0)
{
    std::string text = "CGATS.17\n";
    if (rowLength != 0) text += "LGOROWLENGTH \"" + std::to_string(rowLength) + "\"\n";
    text += "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS " +
            std::to_string(device.GetCols()) + "\nBEGIN_DATA\n";
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        text += std::to_string(j + 1);
        for (int32_t k = 0; k < 4; ++k)
            text += " " + std::to_string(device(k, j));
        text += "\n";
    }
    return text + "END_DATA\n";
}

inline VhMatrix PrtrTestPatches(int32_t n, VhColorType type)
{
    const int32_t channels = VhColorTypeChannels(type);
    VhMatrix device(channels, n, type);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = 0; k < channels; ++k)
            device(k, j) = (j * 7 + k * 13) % 101;
    return device;
}

inline VhMatrix PrtrTestPredefined(int32_t number)
{
    VhMatrix device;
    VhMakePredefinedChart(device, number);
    return device;
}

// A text writer that records the column counts of its tables and the marker squares it fills.
class PrtrTestTableWriter : public VhTextWriter
{
public:
    void BeginTable(int32_t columns) override
    {
        tables.push_back(columns);
        VhTextWriter::BeginTable(columns);
    }
    void FillRect(double x, double y, double width, double height) override
    {
        if (width == 2 && height == 2) markers.push_back(x + 1);
        VhTextWriter::FillRect(x, y, width, height);
    }
    std::vector<int32_t> tables;
    std::vector<double> markers;
};

class VhAppPrtrTestWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PDFInstallFilterHooks();
        resources = VhTestFolder() / "Resources";
        fs::create_directories(resources);
        VhDataBase* preferences = application.GetPreferences();
        for (const char* key :
             {"InfoSettings", "TestChart", "TestChartStr", "MediaReferenceStr", "MediaReference",
              "EvaluationMethod", "UsePolFactor", "TVIChannel", "LastImportPath"})
            preferences->Remove(key);
    }
    void TearDown() override
    {
        if (window) window->Release();
    }

    // Opens the window on the resources as the tests filled them.
    void OpenWindow()
    {
        window = new PrtrTestWindow(resources);
        window->Open();
    }

    void Send(int32_t command, int32_t value1, const std::string& text = "", int32_t value2 = 0)
    {
        ui.messages.clear();
        VhCommObject::Broadcast(
            VhCommMessage(command, window->GetHandle(), value1, VhString(text.c_str()), value2));
    }

    void AddReference(const char* source, const char* name)
    {
        fs::create_directories(resources / "Reference Wedges");
        fs::copy_file(source, resources / "Reference Wedges" / name);
    }

    // Opens the window on the FOGRA29 reference and takes eight of its own patches: their
    // device values and Lab, for the caller to change and put into the chart.
    void OpenOnReferencePatches(VhMatrix& device, VhMatrix& lab)
    {
        AddReference(kPrtrTestFogra29, "FOGRA29L.ti3");
        OpenWindow();
        const VhTestWedge reference = window->GetReferences().GetAt(0);
        const int32_t patches[] = {0, 8, 80, 400, 728, 1000, 1300, 1484};
        device = VhMatrix(4, 8, VhColorTypeCMYK);
        lab = VhMatrix(3, 8, VhColorTypeLab);
        for (int32_t j = 0; j < 8; ++j)
        {
            device.SetColumn(j, reference.deviceValues.GetColumn(patches[j]));
            lab.SetColumn(
                j, VhConvertColor(VhColorTypeLab, reference.referenceValues.GetColumn(patches[j])));
        }
    }

    // Messages to the window (its handle as target) with the command, in order.
    std::vector<VhUIRecorder::Message> ToWindow(int32_t command) const
    {
        std::vector<VhUIRecorder::Message> found;
        for (const VhUIRecorder::Message& message : ui.messages)
            if (message.command == command && message.target == window->GetHandle())
                found.push_back(message);
        return found;
    }

    // The engine's pseudo devices, with the named one selected; sleeps and beeps are not done.
    void UsePseudoDevice(const char* name)
    {
        VhMeasDeviceMgr::DeleteInstance();
        VhModuleMgr::DeleteInstance();
        VhRegisterPseudoMeasDevices(&VhModuleMgrRegisterCallback);
        VhSystem::SetSleepFunction([](int32_t) {});
        VhSystem::SetKeepAwakeFunction([](bool) {});
        VhSystem::SetBeepFunction([](int32_t) {});
        VhMeasDeviceMgr::GetInstance()->SelectDevice(name);
    }
    void EndPseudoDevices()
    {
        VhMeasDeviceMgr::DeleteInstance();
        VhModuleMgr::DeleteInstance();
        VhSystem::SetSleepFunction(nullptr);
        VhSystem::SetKeepAwakeFunction(nullptr);
        VhSystem::SetBeepFunction(nullptr);
    }

    PrtrTestApplication application;
    VhUIRecorder ui;
    fs::path resources;
    PrtrTestWindow* window = nullptr;
};

// Measures every patch of the bound measuring window, reports the instrument step and has the
// window take the readings.
inline void PrtrTestMeasureAll(VhAppPrtrTestWindow* window)
{
    VhAppMeasReflectiveBase* meter = window->GetMeasWindow();
    ASSERT_NE(meter, nullptr);
    meter->SetMeasureMode(VhAppMeasReflectiveBase::ModePatchRow);
    for (int32_t patch = 0; patch < meter->GetDeviceValues().GetCols(); ++patch)
    {
        meter->SetCurrentPatch(patch);
        meter->DoMeasurement();
    }
    ASSERT_TRUE(meter->IsComplete());
    VhCommObject::Broadcast(VhCommMessage(VhColorSelection, window->GetHandle(), 0, "", 2));
    VhCommObject::Broadcast(VhCommMessage(VhPrtrTestJobActivated, window->GetHandle(), 2));
}
