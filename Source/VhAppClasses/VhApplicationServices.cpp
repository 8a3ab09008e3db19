#include "VhApplication.h"

#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhModuleMgr.h"

#include <cstring>

namespace
{
// The stream plug-ins write their diagnostics to; it lives until the process ends.
struct HostDebugStream
{
    VhDebugOutputStream* stream = new VhDebugOutputStream(0, 1);
    ~HostDebugStream() { stream->Release(); }
};

void WriteEmpty(char* buffer, int32_t length)
{
    if (buffer && length > 0) buffer[0] = 0;
}
} // namespace

const VhHostServices* VhGetHostServices()
{
    static HostDebugStream debugStream;
    static const VhHostServices services = {VH_HOST_SERVICES_VERSION, 0, &VhModuleMgrCreateCallback,
                                            debugStream.stream, &HandleReadWriteRequest};
    return &services;
}

char* HandleReadWriteRequest(const char* command, const char* data, char* buffer, int32_t length)
{
    try
    {
        VhApplication* application = VhGetApplication();
        if (!application) VH_THROW(VhPtrInvalid);
        const VhString result = application->HandleModuleRequest(VhString(command ? command : ""),
                                                                 VhString(data ? data : ""));
        if (buffer)
        {
            if (result.Length() < length)
                std::memcpy(buffer, result.CStr(), size_t(result.Length()) + 1);
            else
                WriteEmpty(buffer, length);
        }
    }
    catch (...)
    {
        VhDebugPrintf(
            0, "Couldn't handle ReadWrite request: cmdStr = %s, cmdDataStr = %s, maxLen = %d",
            command ? command : "NULL", data ? data : "NULL", int(length));
        WriteEmpty(buffer, length);
    }
    return buffer;
}
