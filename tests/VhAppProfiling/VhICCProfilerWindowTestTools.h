#pragma once

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhAppICCProfilerWindow2.h"
#include "VhBatchJobQueue.h"
#include "VhGlobalData.h"
#include "VhCommObject.h"
#include "VhProfilingSaveTools.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// An opened printer-profile window with the recording user interface; messages go through the
// registry as they do from the program, and a failing one hands its error to the test.
class VhICCProfilerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* window = new VhAppICCProfilerWindow2();
        window->OpenWindow(0);
        handle = window->GetHandle();
    }
    void TearDown() override
    {
        if (VhCommObject::FromHandle(handle)) Send(1101);
    }

    void Send(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
              int32_t value2 = 0)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, text.c_str(), value2));
    }
    VhError ErrorOf(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
                    int32_t value2 = 0)
    {
        return VhErrorOf([&] { Send(command, value1, text, value2); });
    }

    // The last message of that command (and value1 when given), or a command of 0.
    VhUIRecorder::Message Last(int32_t command, int32_t value1 = -1000000) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command && (value1 == -1000000 || it->value1 == value1)) return *it;
        return VhUIRecorder::Message{0, 0, 0, 0, std::string()};
    }
    // The last enable state sent for a control and item: "1", "0" or "" when none was sent.
    std::string EnableState(int32_t control, int32_t item = 0) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == 3 && it->value1 == control && it->value2 == item) return it->text;
        return std::string();
    }

    VhUIRecorder ui;
    int32_t handle = 0;
};

// The numbers of a text in their order.
inline std::vector<double> NumbersOf(const std::string& text)
{
    std::vector<double> numbers;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
    {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end != word.c_str()) numbers.push_back(value);
    }
    return numbers;
}

// Stands in for the batch profiler: keeps what each job asked for and frees the profilers.
class RecordingQueue : public VhBatchJobQueue
{
public:
    struct Job
    {
        std::string path;
        int32_t format;
        int32_t options;
        int32_t kind;
        VhDataBase settings;
    };
    RecordingQueue() { VhSetBatchJobQueue(this); }
    ~RecordingQueue() override { VhSetBatchJobQueue(nullptr); }

    void OpenWindow() override { ++opened; }
    void AddJob(VhProfilerRef profiler, const VhFileSpec& target, int32_t format, int32_t options,
                int32_t kind) override
    {
        jobs.push_back({target.GetPath().CStr(), format, options, kind,
                        static_cast<AmbrixProfiler*>(profiler)->GetOptions()});
        VhFreeVhProfilerRef(profiler);
    }

    int opened = 0;
    std::vector<Job> jobs;
};

// Stands in for the batch profiler where the result matters: each job is computed and written at
// once through the engine functions, as the batch worker does.
class ComputingQueue : public VhBatchJobQueue
{
public:
    ComputingQueue() { VhSetBatchJobQueue(this); }
    ~ComputingQueue() override { VhSetBatchJobQueue(nullptr); }

    // Options set on each job before it runs, e.g. smaller tables a test does not look at.
    explicit ComputingQueue(std::vector<std::pair<std::string, std::string>> jobOptions)
        : ComputingQueue()
    {
        options = std::move(jobOptions);
    }

    void OpenWindow() override {}
    void AddJob(VhProfilerRef profiler, const VhFileSpec& target, int32_t, int32_t,
                int32_t) override
    {
        for (const auto& [key, value] : options)
            VhSetProfilerOption(profiler, key.c_str(), value.c_str());
        codes.push_back(VhSaveEngineProfile(profiler, target));
        VhFreeVhProfilerRef(profiler);
    }

    std::vector<std::pair<std::string, std::string>> options;
    std::vector<int32_t> codes;
};

// A measurement file's device values as an ArgyllCMS target for fakeread: the same file with the
// target's file type and colour representation.
inline void WriteTi1FromTi3(const std::filesystem::path& ti3, const std::filesystem::path& ti1)
{
    std::ifstream in(ti3);
    std::ostringstream text;
    text << in.rdbuf();
    std::string chart = text.str();
    chart.replace(0, 4, "CTI1");
    const std::string combined = "COLOR_REP \"CMYK_LAB\"";
    const size_t at = chart.find(combined);
    if (at != std::string::npos) chart.replace(at, combined.size(), "COLOR_REP \"CMYK\"");
    std::ofstream(ti1) << chart;
}

// Global settings that a test changes, put back afterwards.
class GlobalSetting
{
public:
    GlobalSetting(const char* key, const char* value)
        : m_Key(key), m_Old(VhGlobalDataGetString(key, "", false))
    {
        VhGlobalDataSetString(key, value);
    }
    ~GlobalSetting() { VhGlobalDataSetString(m_Key, m_Old); }
    GlobalSetting(const GlobalSetting&) = delete;
    GlobalSetting& operator=(const GlobalSetting&) = delete;

private:
    VhString m_Key;
    VhString m_Old;
};
