#pragma once

#include "VhString.h"

#include <atomic>
#include <cstdint>
#include <functional>

class VhStream;

constexpr int32_t VhDebugChannelCount = 18;
// Channels named where their modules write to them.
constexpr int32_t VhDebugPixMap = 8;
constexpr int32_t VhDebugColorCharts = 11;

struct VhDebugChannel
{
    int32_t index = 0;
    VhString name;
    std::atomic<bool> on{false};
    // Attached by the debug output streams, which reach it through the line sink; one reference
    // held.
    VhStream* stream = nullptr;
    bool flush = true;
};

void VhDebugInitChannels();
// A bad index throws a VhError whose code is the index and whose text is "channel".
VhDebugChannel& VhDebugGetChannel(int32_t channel);
// Channel 1 is always on, 2 and out-of-range channels always off.
bool VhDebugIsOn(int32_t channel);
// -1 switches every channel.
void VhDebugSetChannel(int32_t channel, bool on);
void VhDebugSetPrefix(const VhString& prefix);
VhString VhDebugGetPrefix();
void VhDebugSetTimeStamps(bool on);

// Writes one line (prefix, time stamp, text, line feed) under the process-wide write mutex; never
// throws.
void VhDebugWriteLine(int32_t channel, const char* text);
void VhDebugWriteString(int32_t channel, const VhString& text);
// Formats (at most 4094 bytes, C locale) only when the channel is on.
void VhDebugPrintf(int32_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where finished lines go. The sink is called under the write mutex with the complete line; it
// returns false when it has no output for the channel, and the line then goes to the debugger
// output (standard error). An exception from the sink is reported once on standard error; the
// channel stays on and its next line is tried again.
using VhDebugLineSink = std::function<bool(int32_t channel, const char* line, int32_t length)>;
// Returns the previous sink; an empty sink sends every line to the debugger output.
VhDebugLineSink VhDebugSetLineSink(VhDebugLineSink sink);
