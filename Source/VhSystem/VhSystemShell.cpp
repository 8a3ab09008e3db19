#include "VhSystem.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhStartProgram.h"
#include "VhSystemInternal.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
std::mutex g_LaunchMutex;
VhSystem::LaunchFunction g_Launch;

// Starts the program without a shell and reaps it in the background, so no zombie is left.
int SpawnDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return EINVAL;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) return error;
    std::thread(
        [pid]
        {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return 0;
}

int Launch(const std::vector<std::string>& arguments)
{
    VhSystem::LaunchFunction launch;
    {
        std::lock_guard<std::mutex> lock(g_LaunchMutex);
        launch = g_Launch;
    }
    return launch ? launch(arguments) : SpawnDetached(arguments);
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = strlen(prefix);
    return text.size() > n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool IsOpenableUrl(const std::string& text)
{
    if (!StartsWithNoCase(text, "http://") && !StartsWithNoCase(text, "https://") &&
        !StartsWithNoCase(text, "mailto:") && !StartsWithNoCase(text, "file:"))
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}
} // namespace

std::string VhAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/') return path;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return std::string(buffer) + "/" + path;
}

int32_t VhStartProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty()) return EINVAL;
    return Launch(arguments);
}

VhSystem::LaunchFunction VhSystem::SetLaunchFunction(LaunchFunction function)
{
    std::lock_guard<std::mutex> lock(g_LaunchMutex);
    LaunchFunction previous = std::move(g_Launch);
    g_Launch = std::move(function);
    return previous;
}

void VhSystem::ShellOpen(const VhFileSpec& spec)
{
    const std::string path = VhStd(spec.GetNativePath());
    struct stat st = {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
    {
        const int error = path.empty() ? ENOENT : errno;
        if (error == EACCES)
            VH_THROW_MSG(VhFileAccessErr,
                         "The operating system denied access to the specified file.");
        const std::string folder = VhStd(spec.GetDirectory());
        if (!folder.empty() && stat(folder.c_str(), &st) != 0)
            VH_THROW_MSG(VhFileNotOpen, "The specified path was not found.");
        VH_THROW_MSG(VhFileNotOpen, "The specified file was not found.");
    }
    const std::string absolute = VhAbsolutePath(path);
    if (absolute.empty()) VH_THROW_MSG(VhFileNotOpen, "The specified path was not found.");
    switch (Launch({"xdg-open", absolute}))
    {
    case 0:
        return;
    case ENOENT:
        VH_THROW_MSG(VhSystemError,
                     "There is no application associated with the given file name extension.");
    case ENOMEM:
        VH_THROW_MSG(VhSystemError, "There was not enough memory to complete the operation.");
    case EACCES:
    case EPERM:
        VH_THROW_MSG(VhFileAccessErr, "The operating system denied access to the specified file.");
    default:
        VH_THROW_MSG(VhSystemError, "The operating system is out of memory or resources.");
    }
}

void VhSystem::OpenDocument(const VhString& text)
{
    const std::string document = VhStd(text);
    if (document.empty()) return;
    std::string argument;
    struct stat st = {};
    if (IsOpenableUrl(document))
        argument = document;
    else if (stat(document.c_str(), &st) == 0)
        argument = VhAbsolutePath(document);
    if (argument.empty())
    {
        VhDebugPrintf(0, "OpenDocument: refused, neither an http, https, mailto or file URL nor "
                         "an existing file");
        return;
    }
    if (const int error = Launch({"xdg-open", argument}))
        VhDebugPrintf(0, "OpenDocument: xdg-open could not be started (%d)", error);
}

// The engine has no display connection, so it keeps its own clipboard: the last text set in this
// process, so that copy and paste work between the engine's windows. Other programs do not see it.
namespace
{
std::mutex g_ClipboardMutex;

VhString& ShellClipboardText()
{
    static VhString text;
    return text;
}
} // namespace

void VhSystem::SetClipboardText(const VhString& text)
{
    const std::lock_guard<std::mutex> lock(g_ClipboardMutex);
    ShellClipboardText() = text;
}

VhString VhSystem::GetClipboardText()
{
    const std::lock_guard<std::mutex> lock(g_ClipboardMutex);
    return ShellClipboardText();
}

bool VhSystem::HasClipboardText()
{
    const std::lock_guard<std::mutex> lock(g_ClipboardMutex);
    return !ShellClipboardText().IsEmpty();
}
