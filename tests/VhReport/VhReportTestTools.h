#pragma once

#include "Graph2DocWriter.h"
#include "VhDocWriter.h"
#include "VhDocWriterRecorder.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"

#include <clocale>
#include <string>
#include <vector>

inline std::string FromVh(const VhString& text)
{
    return std::string(text.CStr(), size_t(text.Length()));
}

// Every recorded call as its tag and arguments, blank-separated.
inline std::vector<std::string> RecordedCalls(const VhDocWriterRecorder& recorder)
{
    std::vector<std::string> calls;
    for (int32_t i = 0; i < recorder.GetCallCount(); ++i)
    {
        VhString tag, a[6];
        recorder.GetRecord(i, tag, a[0], a[1], a[2], a[3], a[4], a[5]);
        std::string call = FromVh(tag);
        for (const VhString& argument : a)
            if (!argument.IsEmpty()) call += " " + FromVh(argument);
        calls.push_back(call);
    }
    return calls;
}

// The calls of a graph script drawn into a chart box of width x height.
inline std::vector<std::string> ChartCalls(const std::string& script, int32_t width, int32_t height)
{
    VhDocWriterRecorder recorder;
    VhDrawGraphScript(&recorder, VhString(script.c_str()), width, height);
    return RecordedCalls(recorder);
}

// A text writer that also notes every filled rectangle with the "Color" in force.
class FillProbe : public VhTextWriter
{
public:
    struct Fill
    {
        double x, y, width, height;
        std::string color;
    };

    void FillRect(double x, double y, double width, double height) override
    {
        fills.push_back({x, y, width, height, FromVh(GetOption("Color", "none"))});
    }

    std::vector<Fill> fills;
};

// Runs a test body under a decimal-comma locale and puts the C locale back.
class LocaleScope
{
public:
    explicit LocaleScope(const char* name) { m_Set = std::setlocale(LC_ALL, name) != nullptr; }
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool IsSet() const { return m_Set; }

private:
    bool m_Set = false;
};
