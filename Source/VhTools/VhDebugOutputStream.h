#pragma once

#include "VhStream.h"
#include "VhString.h"

#include <cstdint>

class VhDataBase;

// A stream whose writes become lines of a debug channel.
class VhDebugOutputStream : public VhStreamImplemented
{
public:
    VhDebugOutputStream(int32_t channel, int32_t flag = 0);

    // The bytes as one text to the channel's line writer; all of them count as written.
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;

    int32_t GetChannel() const { return m_Channel; }
    int32_t GetFlag() const { return m_Flag; }

private:
    int32_t m_Channel;
    // Stored only; it changes no output.
    int32_t m_Flag;
};

// The debugger output: standard error here. Takes at most the first 4095 bytes of a write.
class VhOutputDebugStream : public VhStreamImplemented
{
public:
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
};

// The channel's own output stream, or null (also for a bad channel). No reference is added.
VhStream* VhDebugGetChannelStream(int32_t channel);
// Sends one channel, or every channel for -1, to a file; a stream that already writes to that file
// is shared. An empty path gives the channel back to the default output.
void VhDebugSetChannelOutputFile(int32_t channel, const VhString& path);
// The default output; without one the debugger output becomes the default output.
VhStream* VhDebugGetOutputStream();
// With set the stream (or null) replaces the default output, which takes over the caller's
// reference. Returns the default output as VhDebugGetOutputStream does.
VhStream* VhDebugSetOutputStream(VhStream* stream, bool set);
// A non-empty path makes a new file stream on it the default output; an empty one returns to the
// debugger output.
void VhDebugSetLogFile(const VhString& path);
VhString VhDebugGetLogFile();
// The title and the data base's text, when the channel is on.
void VhDebugPrintDataBase(int32_t channel, const VhDataBase* dataBase, const char* title);
// The process-wide data base in which code records diagnostic texts by key.
VhDataBase* VhDebugGetDataBase();
