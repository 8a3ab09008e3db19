#pragma once

#include "VhDebug.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Collects the debug lines of the channels it switches on, and restores the switches and the sink.
class VhTestDebugCapture
{
public:
    explicit VhTestDebugCapture(std::vector<int32_t> channels)
    {
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
            m_Switches[i] = VhDebugGetChannel(i).on;
        for (const int32_t channel : channels)
            VhDebugSetChannel(channel, true);
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                const std::lock_guard<std::mutex> lock(m_Mutex);
                std::string text(line, static_cast<size_t>(length));
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                m_Lines.push_back({channel, text});
                return true;
            });
    }
    ~VhTestDebugCapture()
    {
        VhDebugSetLineSink(m_Previous);
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
            VhDebugSetChannel(i, m_Switches[i]);
    }
    VhTestDebugCapture(const VhTestDebugCapture&) = delete;
    VhTestDebugCapture& operator=(const VhTestDebugCapture&) = delete;

    // The lines of one channel, without their line ends.
    std::vector<std::string> Lines(int32_t channel)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> lines;
        for (const auto& [lineChannel, text] : m_Lines)
            if (lineChannel == channel) lines.push_back(text);
        return lines;
    }

private:
    struct Line
    {
        int32_t channel;
        std::string text;
    };
    bool m_Switches[VhDebugChannelCount] = {};
    VhDebugLineSink m_Previous;
    std::mutex m_Mutex;
    std::vector<Line> m_Lines;
};
