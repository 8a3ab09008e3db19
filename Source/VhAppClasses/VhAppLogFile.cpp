#include "VhAppLogFile.h"

#include "VhDateTime.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhSafeSave.h"
#include "VhSystem.h"

#include <string>

namespace
{
// The bytes of the file from offset to its end.
std::string ReadFrom(VhFile& file, int64_t offset, int64_t length)
{
    std::string text(size_t(length - offset), '\0');
    file.Seek(offset, VhSeekStart);
    uint32_t done = 0;
    if (!text.empty()) file.Read(text.data(), uint32_t(text.size()), &done);
    text.resize(done);
    return text;
}

// Keeps the tail from the first separator line at or after length - maxLength / 2. Only that tail
// is read, so a log of any size is shortened in bounded memory. The new text is written beside the
// old file and renamed into place: a failure leaves the old log whole.
void ShortenLog(const VhFileSpec& spec, int64_t maxLength)
{
    std::string tail;
    bool atLineStart = false;
    {
        VhFile file(spec, VhFileModeRead);
        const int64_t length = file.GetLength();
        if (length <= maxLength) return;
        const int64_t cut = length - maxLength / 2;
        // One byte before the cut tells whether a separator there begins a line.
        const int64_t from = cut > 0 ? cut - 1 : 0;
        tail = ReadFrom(file, from, length);
        if (cut > 0 && !tail.empty())
        {
            atLineStart = tail[0] == '\n' || tail[0] == '\r';
            tail.erase(0, 1);
        }
        else
            atLineStart = true;
    }
    const std::string separator = VhLogSeparator;
    size_t keep = 0;
    for (size_t at = tail.find(separator); at != std::string::npos;
         at = tail.find(separator, at + 1))
    {
        const bool lineStart =
            at == 0 ? atLineStart : (tail[at - 1] == '\n' || tail[at - 1] == '\r');
        if (lineStart)
        {
            keep = at;
            break;
        }
    }
    tail.erase(0, keep);
    tail += "LOG CONTINUED";

    const VhString path = spec.GetPath();
    VhSafeSave save;
    save.Open(path, path);
    {
        VhFile out(VhFileSpec(save.GetTempPath()), VhFileModeWrite);
        uint32_t written = 0;
        out.Write(tail.data(), uint32_t(tail.size()), &written);
        out.Close();
    }
    if (const int error = save.TryCommit()) VhThrowSystemError(error, path.CStr());
}

void WriteHeader(const VhString& appName)
{
    if (VhDebugGetPrefix().IsEmpty()) VhDebugPrintf(0, "%s", VhLogSeparator);
    const VhDateTime now = VhDateTime::Now();
    VhDebugPrintf(0, "%s, build %s, %d-%d-%d %02d:%02d:%02d\n", appName.CStr(), VhBuildVersion,
                  now.year, now.month, now.day, now.hour, now.minute, now.second);
    VhDebugPrintf(0, "System: %s\n", VhSystem::GetOSName().CStr());
    VhDebugPrintf(0, "Platform: %x\n", unsigned(VhGetPlatformId()));
    VhDebugPrintf(0, "System-Version: %x\n", unsigned(VhGetSystemVersion()));
}
} // namespace

void VhSetupLogFile(const VhString& appName, const VhString& folder, int32_t maxLength)
{
    if (appName.IsEmpty())
    {
        VhDebugSetLogFile(VhString());
        return;
    }
    const VhString name = appName + "Log.txt";
    VhFileSpec spec;
    if (folder.IsEmpty())
        spec = VhFileSpec(name, VhFolderKindLogs);
    else
        spec.SetDirAndName(folder, name);
    try
    {
        if (VhSystem::FileExists(spec))
        {
            if (maxLength > 0) ShortenLog(spec, maxLength);
        }
        else
        {
            VhFile create(spec, VhFileModeWrite);
            create.Open(VhFileModeWrite);
            create.Close();
        }
        VhDebugSetLogFile(spec.GetPath());
        VhGlobalDataSetString("DebugFile", spec.GetPath());
        WriteHeader(appName);
    }
    catch (const VhError&)
    {
        // What was done stays; a log that cannot be set up must not stop the start.
    }
}
