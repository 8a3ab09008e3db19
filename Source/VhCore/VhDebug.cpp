/*
 * Writes debug lines on numbered channels. VhDebugPrintf and VhDebugWriteString both end in
 * VhDebugWriteLine, which joins prefix, time stamp and text under one mutex and hands the line to
 * the installed sink, or to standard error when there is no sink or it declines. The settings live
 * in one DebugState built on first use, so no set-up call has to come first. A per-thread mask of
 * the channels being written keeps an output from logging into itself.
 */
#include "VhDebug.h"

#include "VhError.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>

namespace
{
constexpr size_t DebuggerOutputLimit = 4095;

struct DebugState
{
    DebugState()
    {
        static const char* const names[VhDebugChannelCount] = {
            "General",  "Always on",    "Always off", "Error",   "CallApp",         "CallUI",
            "DataBase", "PDF internal", "PixMap",     "Quenlor", "Quenlor details", "ColorCharts",
            "Sockets",  "Preset",       "Monitor",    nullptr,   nullptr,           "Test tool"};
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
        {
            channels[i].index = i;
            channels[i].name = names[i];
            // At start only channels 0, 1 and 3 are on.
            channels[i].on = i == 0 || i == 1 || i == 3;
        }
    }

    VhDebugChannel channels[VhDebugChannelCount];
    VhString prefix;
    bool timeStamps = false;
    // Recursive, so that an output which logs on another channel does not dead-lock.
    std::recursive_mutex mutex;
    VhDebugLineSink sink;
    // A channel whose output failed and was reported; cleared by its next successful line.
    bool failing[VhDebugChannelCount] = {};
};

// Never destroyed: code running during process exit may still log.
DebugState& State()
{
    static DebugState* state = new DebugState();
    return *state;
}

// The channels this thread is writing right now: what the output itself logs on such a channel is
// dropped instead of recursing, while other threads keep logging on it.
thread_local uint32_t t_Writing = 0;

uint32_t ChannelBit(int32_t channel)
{
    // An invalid channel gives an empty mask, so testing, setting or clearing it changes nothing.
    // With 18 channels the shift stays inside 32 bits; channel 3 gives 8.
    return channel >= 0 && channel < VhDebugChannelCount ? 1u << channel : 0;
}

void AppendTimeStamp(std::string& line)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Month and day are not
    // padded, the clock fields are.
    std::snprintf(stamp, sizeof(stamp), "[%d-%d-%d %02d:%02d:%02d] ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    line += stamp;
}

void WriteDebuggerOutput(const std::string& line)
{
    // Standard error gets at most the first 4095 bytes of a line, while a sink gets the line
    // whole.
    std::fwrite(line.data(), 1, std::min(line.size(), DebuggerOutputLimit), stderr);
    std::fflush(stderr);
}

// Once per run of failures, so a broken log file neither floods standard error nor silences the
// channel for good.
void ReportOutputFailure(DebugState& state, int32_t channel, const char* reason)
{
    bool* failing =
        channel >= 0 && channel < VhDebugChannelCount ? &state.failing[channel] : nullptr;
    if (failing && *failing) return;
    if (failing) *failing = true;
    // Written straight to standard error, because going through VhDebugWriteLine would lead back
    // to the output that has just failed.
    std::fprintf(stderr, "Debug channel %d: output failed (%s); trying again with the next line\n",
                 channel, reason);
    std::fflush(stderr);
}
} // namespace

void VhDebugInitChannels()
{
    State();
}

VhDebugChannel& VhDebugGetChannel(int32_t channel)
{
    if (channel < 0 || channel >= VhDebugChannelCount)
        throw VhError(channel, "channel", __FILE__, __LINE__);
    return State().channels[channel];
}

bool VhDebugIsOn(int32_t channel)
{
    if (channel < 0 || channel >= VhDebugChannelCount || channel == 2) return false;
    if (t_Writing & ChannelBit(channel)) return false;
    // The flag guards no other data, so relaxed order is enough, and asking about a channel takes
    // no lock.
    return channel == 1 || State().channels[channel].on.load(std::memory_order_relaxed);
}

void VhDebugSetChannel(int32_t channel, bool on)
{
    DebugState& state = State();
    if (channel >= 0 && channel < VhDebugChannelCount)
        state.channels[channel].on = on;
    else if (channel == -1)
    {
        // The flags of channels 1 and 2 change too, but VhDebugIsOn answers for those two without
        // reading them.
        for (VhDebugChannel& record : state.channels)
            record.on = on;
    }
}

void VhDebugSetPrefix(const VhString& prefix)
{
    DebugState& state = State();
    const std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.prefix = prefix;
}

VhString VhDebugGetPrefix()
{
    DebugState& state = State();
    const std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.prefix;
}

void VhDebugSetTimeStamps(bool on)
{
    DebugState& state = State();
    const std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.timeStamps = on;
}

VhDebugLineSink VhDebugSetLineSink(VhDebugLineSink sink)
{
    DebugState& state = State();
    const std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The swap leaves the previous sink in the parameter, which is then returned. A sink runs
    // under this same mutex, so no other thread is still inside the old one at this point.
    std::swap(state.sink, sink);
    return sink;
}

void VhDebugWriteLine(int32_t channel, const char* text)
{
    if (!VhDebugIsOn(channel)) return;
    const uint32_t bit = ChannelBit(channel);
    try
    {
        DebugState& state = State();
        const std::lock_guard<std::recursive_mutex> lock(state.mutex);
        // Asked again because the channel may have been switched off while this thread waited for
        // the mutex.
        if (!VhDebugIsOn(channel)) return;
        if (!text) text = "";
        std::string line(state.prefix.CStr());
        if (state.timeStamps) AppendTimeStamp(line);
        line += text;
        // Text that already ends in a line feed gets no second one; the test for an empty line
        // must come first, as back() needs at least one character.
        if (line.empty() || line.back() != '\n') line += '\n';
        // A copy, so that a sink replacing itself while it runs stays alive.
        const VhDebugLineSink sink = state.sink;
        t_Writing |= bit;
        try
        {
            if (!sink || !sink(channel, line.data(), static_cast<int32_t>(line.size())))
                WriteDebuggerOutput(line);
            // Reached only when the output did not throw, so the next failure on this channel is
            // reported again.
            if (bit) state.failing[channel] = false;
        }
        catch (const VhError& error)
        {
            // VhError does not derive from std::exception, so it needs a handler of its own.
            ReportOutputFailure(state, channel, error.GetText());
        }
        catch (const std::exception& error)
        {
            ReportOutputFailure(state, channel, error.what());
        }
        catch (...)
        {
            ReportOutputFailure(state, channel, "unknown error");
        }
        t_Writing &= ~bit;
    }
    catch (...)
    {
        // Building the line or copying the sink can fail before the bit is set; clearing it is
        // harmless then, since the check above has shown that this thread was not already writing
        // the channel.
        t_Writing &= ~bit;
    }
}

void VhDebugWriteString(int32_t channel, const VhString& text)
{
    VhDebugWriteLine(channel, text.CStr());
}

void VhDebugPrintf(int32_t channel, const char* format, ...)
{
    // Checked before formatting, so a channel that is off costs no text building.
    if (!VhDebugIsOn(channel)) return;
    try
    {
        va_list args;
        va_start(args, format);
        const VhVaListEnd end(args);
        const VhString text = VhString::FormatV(format, args);
        VhDebugWriteLine(channel, text.CStr());
    }
    catch (...)
    {
    }
}
