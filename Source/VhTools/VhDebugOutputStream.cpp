#include "VhDebugOutputStream.h"

#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t DebuggerOutputLimit = 4095;

struct OutputState
{
    // Recursive: a stream that logs while it writes comes back through the line writer.
    std::recursive_mutex mutex;
    VhStream* defaultOutput = nullptr;
    VhString logFile;
};

// Never destroyed: code running during process exit may still log.
OutputState& Outputs()
{
    static OutputState* state = new OutputState();
    return *state;
}

VhOutputDebugStream* DebuggerStream()
{
    static VhOutputDebugStream* stream = new VhOutputDebugStream();
    return stream;
}

// Runs under the line writer's mutex with the finished line.
bool WriteToOutputs(int32_t channel, const char* line, int32_t length)
{
    OutputState& outputs = Outputs();
    const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
    VhStream* target = VhDebugGetChannel(channel).stream;
    if (!target) target = outputs.defaultOutput;
    if (!target) return false;
    uint32_t written = 0;
    target->Write(line, uint32_t(length), &written);
    // Every line reaches the disk; the next write opens the file again at its end.
    if (target->CastTo("VhFlushFileStream")) VhCloseFileStream(target);
    // The file streams swallow their errors and only report the short count.
    if (target != DebuggerStream() && written < uint32_t(length))
    {
        const VhString text = "FileWriteFailed: " + target->GetDescription();
        throw VhError(VhFileWriteFailed, text.CStr(), __FILE__, __LINE__, 1);
    }
    return true;
}

// Every time outputs are set, so a sink that someone put in between is replaced again. Called
// before any lock of this file is taken: the line writer takes its own mutex first.
void AttachOutputs()
{
    VhDebugSetLineSink(WriteToOutputs);
}

VhStream* FindFileStream(OutputState& outputs, const VhFileSpec& spec)
{
    auto writesTo = [&](VhStream* stream)
    {
        auto* file = stream ? static_cast<VhFile*>(stream->CastTo("VhFile")) : nullptr;
        return file && file->GetFileSpec() == spec;
    };
    if (writesTo(outputs.defaultOutput)) return outputs.defaultOutput;
    for (int32_t i = 0; i < VhDebugChannelCount; ++i)
    {
        VhStream* stream = VhDebugGetChannel(i).stream;
        if (writesTo(stream)) return stream;
    }
    return nullptr;
}
} // namespace

VhDebugOutputStream::VhDebugOutputStream(int32_t channel, int32_t flag)
    : m_Channel(channel), m_Flag(flag)
{
}

void VhDebugOutputStream::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    const std::string text(buffer ? static_cast<const char*>(buffer) : "", buffer ? count : 0);
    VhDebugWriteLine(m_Channel, text.c_str());
    if (countWritten) *countWritten = count;
}

void VhOutputDebugStream::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    const uint32_t taken = buffer ? std::min(count, DebuggerOutputLimit) : 0;
    if (taken > 0)
    {
        std::fwrite(buffer, 1, taken, stderr);
        std::fflush(stderr);
    }
    if (countWritten) *countWritten = taken;
}

VhStream* VhDebugGetChannelStream(int32_t channel)
{
    if (channel < 0 || channel >= VhDebugChannelCount) return nullptr;
    OutputState& outputs = Outputs();
    const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
    return VhDebugGetChannel(channel).stream;
}

void VhDebugSetChannelOutputFile(int32_t channel, const VhString& path)
{
    if (channel < -1 || channel >= VhDebugChannelCount) return;
    AttachOutputs();
    OutputState& outputs = Outputs();
    std::vector<VhStream*> released;
    {
        const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
        VhStream* stream = nullptr;
        bool made = false;
        if (!path.IsEmpty())
        {
            const VhFileSpec spec(path);
            stream = FindFileStream(outputs, spec);
            if (!stream)
            {
                stream = new VhFlushFileStream(spec, 0);
                made = true;
            }
        }
        const int32_t first = channel < 0 ? 0 : channel;
        const int32_t last = channel < 0 ? VhDebugChannelCount - 1 : channel;
        for (int32_t i = first; i <= last; ++i)
        {
            VhStream*& slot = VhDebugGetChannel(i).stream;
            if (slot == stream) continue;
            if (stream) stream->Retain();
            if (slot) released.push_back(slot);
            slot = stream;
        }
        if (made) released.push_back(stream);
    }
    // Outside the lock: a closing file may log.
    for (VhStream* stream : released)
        stream->Release();
}

VhStream* VhDebugGetOutputStream()
{
    AttachOutputs();
    OutputState& outputs = Outputs();
    const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
    if (!outputs.defaultOutput)
    {
        outputs.defaultOutput = DebuggerStream();
        outputs.defaultOutput->Retain();
    }
    return outputs.defaultOutput;
}

VhStream* VhDebugSetOutputStream(VhStream* stream, bool set)
{
    AttachOutputs();
    if (set)
    {
        OutputState& outputs = Outputs();
        VhStream* previous = nullptr;
        {
            const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
            if (stream != outputs.defaultOutput)
            {
                previous = outputs.defaultOutput;
                outputs.defaultOutput = stream;
            }
        }
        if (previous) previous->Release();
    }
    return VhDebugGetOutputStream();
}

void VhDebugSetLogFile(const VhString& path)
{
    {
        OutputState& outputs = Outputs();
        const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
        outputs.logFile = path;
    }
    VhDebugSetOutputStream(path.IsEmpty() ? nullptr : new VhFlushFileStream(VhFileSpec(path), 0),
                           true);
}

VhString VhDebugGetLogFile()
{
    OutputState& outputs = Outputs();
    const std::lock_guard<std::recursive_mutex> lock(outputs.mutex);
    return outputs.logFile;
}

void VhDebugPrintDataBase(int32_t channel, const VhDataBase* dataBase, const char* title)
{
    if (!VhDebugIsOn(channel)) return;
    try
    {
        const VhString text = dataBase ? dataBase->ToText() : VhString("");
        VhDebugPrintf(channel, "%s\n%s", title ? title : "", text.CStr());
    }
    catch (...)
    {
    }
}

VhDataBase* VhDebugGetDataBase()
{
    static VhDataBase dataBase;
    return &dataBase;
}
