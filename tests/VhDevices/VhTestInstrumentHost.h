/*
 * Surrounds each test with new singletons and talks to the test instrument through one C function
 * found in the loaded plug-in. Commands and answers are plain text: Script, Calls and Live pass
 * through Control, and CountCalls filters what Calls has parsed. A derived fixture runs this SetUp
 * before its own steps and this TearDown after them.
 */
#pragma once

#include "VhApplication.h"
#include "VhFileSpec.h"
#include "VhLibrary.h"
#include "VhMeasDeviceMgr.h"
#include "VhMeasureCorrectionDB.h"
#include "VhModuleMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// One call the test instrument recorded.
struct VhTestInstrumentCall
{
    // The members stand in the order of the fields in a line of the call list; Calls fills them by
    // position.
    int device = 0;
    std::string className;
    std::string operation;
    std::string key;
    std::string value;
    std::string thread;
};

// A fresh application (with preferences of its own), module manager and device manager per test,
// with the test instrument plug-in loaded from the tests' "PlugIns" folder.
class VhTestInstrumentHost : public ::testing::Test
{
protected:
    using ControlFunc = int32_t (*)(const char*, const char*, char*, int32_t);

    void SetUp() override
    {
        VhMeasDeviceMgr::DeleteInstance();
        VhMeasureCorrectionDB::DeleteInstance();
        VhModuleMgr::DeleteInstance();
        m_Application = std::make_unique<VhApplication>();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together keep the preferences of different tests apart.
        m_Application->SetPrefsName(
            (std::string("VhDevices-") + test->test_suite_name() + "-" + test->name()).c_str());
        VhModuleMgr* modules = VhModuleMgr::GetInstance();
        VhFileSpec folder;
        folder.SetPath(VH_TEST_INSTRUMENT_FOLDER);
        modules->LoadLibraries(folder, 1);
        ASSERT_EQ(modules->GetLibraryCount(), 1);
        m_Control = reinterpret_cast<ControlFunc>(
            modules->GetLibrary(0)->GetProc("VhTestInstrumentControl"));
        ASSERT_NE(m_Control, nullptr);
        Control("Reset");
    }

    void TearDown() override
    {
        // Devices go first, while the plug-in's code is still loaded. m_Control points into a
        // library held by the module manager, so "End" is sent before that is deleted. It is null
        // if SetUp stopped early.
        VhMeasDeviceMgr::DeleteInstance();
        VhMeasureCorrectionDB::DeleteInstance();
        if (m_Control) Control("End");
        VhModuleMgr::DeleteInstance();
        m_Application.reset();
    }

    // Commands run once; only an answer that did not fit (the call list) is asked again.
    std::string Control(const char* command, const std::string& text = "")
    {
        std::string answer(1 << 16, '\0');
        int32_t length =
            m_Control(command, text.c_str(), answer.data(), static_cast<int32_t>(answer.size()));
        // The returned length leaves out the closing zero, so a length equal to the buffer size
        // did not fit either: 65536 is asked again with 65537 bytes.
        if (length >= static_cast<int32_t>(answer.size()))
        {
            answer.assign(static_cast<size_t>(length) + 1, '\0');
            length = m_Control(command, text.c_str(), answer.data(),
                               static_cast<int32_t>(answer.size()));
        }
        // A negative length becomes an empty answer.
        answer.resize(static_cast<size_t>(std::max(length, 0)));
        return answer;
    }

    void Script(const std::string& script) { Control("Script", script); }

    std::vector<VhTestInstrumentCall> Calls()
    {
        std::vector<VhTestInstrumentCall> calls;
        std::istringstream lines(Control("Calls"));
        std::string line;
        while (std::getline(lines, line))
        {
            std::vector<std::string> f;
            std::istringstream fields(line);
            std::string field;
            while (std::getline(fields, field, '|'))
                f.push_back(field);
            // getline yields no field after a final '|', so a line with an empty last field gives
            // five; the missing one is added as an empty string.
            f.resize(6);
            calls.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4], f[5]});
        }
        return calls;
    }

    // Calls of an operation (and key, when given) since the start of the test.
    int CountCalls(const std::string& operation, const std::string& key = "")
    {
        int count = 0;
        for (const VhTestInstrumentCall& call : Calls())
            if (call.operation == operation && (key.empty() || call.key == key)) ++count;
        return count;
    }

    int Live() { return std::stoi(Control("Live")); }

    // The reference belongs to m_Application and ends with it in TearDown.
    VhDataBase& Preferences() { return *m_Application->GetPreferences(); }

    std::unique_ptr<VhApplication> m_Application;
    ControlFunc m_Control = nullptr;
};
