#pragma once

#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

// A stack of stop-watches that log their elapsed milliseconds on a debug channel.
class VhDebugTimer
{
public:
    // Starts a timer when the name is not empty.
    explicit VhDebugTimer(const VhString& name = VhString(), int32_t channel = 0);
    // Stops every timer still running, innermost first; never throws.
    ~VhDebugTimer();
    VhDebugTimer(const VhDebugTimer&) = delete;
    VhDebugTimer& operator=(const VhDebugTimer&) = delete;

    void Start(const VhString& name, int32_t channel);
    // Stops the innermost timer and logs "text: N ms" (the timer's name for an empty text) on its
    // channel. VhIndexError when no timer runs.
    void Stop(const VhString& text = VhString());
    int32_t GetCount() const { return m_Starts.GetCount(); }

private:
    VhRefArray<uint32_t> m_Starts;
    VhRefArray<VhString> m_Names;
    VhRefArray<int32_t> m_Channels;
};
