#include "VhSystem.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhStartProgram.h"
#include "VhSystemInternal.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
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

// How long an opener is given to say that it cannot open a file. One that finds no application
// ends within a fraction of a second; one that found it may stay until the application ends.
constexpr std::chrono::milliseconds kOpenerVerdict(2000);

// The end of a started program, told by the thread that reaps it.
struct ProgramEnd
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int status = 0;
};

// Starts the program without a shell and reaps it in the background, so no zombie is left; the
// end, when asked for, is told there.
int SpawnDetached(const std::vector<std::string>& arguments,
                  std::shared_ptr<ProgramEnd> end = nullptr)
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
        [pid, end]
        {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            if (!end) return;
            std::lock_guard<std::mutex> lock(end->mutex);
            end->done = true;
            end->status = status;
            end->ended.notify_all();
        })
        .detach();
    return 0;
}

VhSystem::LaunchFunction InstalledLaunch()
{
    std::lock_guard<std::mutex> lock(g_LaunchMutex);
    return g_Launch;
}

int Launch(const std::vector<std::string>& arguments)
{
    const VhSystem::LaunchFunction launch = InstalledLaunch();
    return launch ? launch(arguments) : SpawnDetached(arguments);
}

// Starts the desktop's opener on a file or address and waits a moment for its verdict: 0 when it
// is showing it, an errno value when it could not be started, minus its exit status when it ended
// at once with a failure (xdg-open: 2 no such file, 3 no application, 4 the application failed).
int LaunchOpener(const std::vector<std::string>& arguments)
{
    if (const VhSystem::LaunchFunction launch = InstalledLaunch()) return launch(arguments);
    auto end = std::make_shared<ProgramEnd>();
    if (const int error = SpawnDetached(arguments, end)) return error;
    std::unique_lock<std::mutex> lock(end->mutex);
    if (!end->ended.wait_for(lock, kOpenerVerdict, [&] { return end->done; })) return 0;
    if (WIFEXITED(end->status)) return -WEXITSTATUS(end->status);
    return -4;
}

// The system's reason, and the file, so that the user can open it by hand.
[[noreturn]] void ThrowOpenFailure(int32_t code, const char* reason, const std::string& path)
{
    const std::string text =
        path.empty() ? std::string(reason) : std::string(reason) + " File: " + path;
    VH_THROW_MSG(code, text.c_str());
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
            ThrowOpenFailure(VhFileAccessErr,
                             "The operating system denied access to the specified file.", path);
        const std::string folder = VhStd(spec.GetDirectory());
        if (!folder.empty() && stat(folder.c_str(), &st) != 0)
            ThrowOpenFailure(VhFileNotOpen, "The specified path was not found.", path);
        ThrowOpenFailure(VhFileNotOpen, "The specified file was not found.", path);
    }
    const std::string absolute = VhAbsolutePath(path);
    if (absolute.empty())
        ThrowOpenFailure(VhFileNotOpen, "The specified path was not found.", path);
    switch (LaunchOpener({"xdg-open", absolute}))
    {
    case 0:
        return;
    case ENOENT:
    case -3:
        ThrowOpenFailure(VhSystemError,
                         "There is no application associated with the given file name extension.",
                         absolute);
    case -2:
        ThrowOpenFailure(VhFileNotOpen, "The specified file was not found.", absolute);
    case ENOMEM:
        ThrowOpenFailure(VhSystemError, "There was not enough memory to complete the operation.",
                         absolute);
    case EACCES:
    case EPERM:
        ThrowOpenFailure(VhFileAccessErr,
                         "The operating system denied access to the specified file.", absolute);
    case -1:
    case -4:
        ThrowOpenFailure(VhSystemError, "The file name association is incomplete or invalid.",
                         absolute);
    default:
        ThrowOpenFailure(VhSystemError, "The operating system is out of memory or resources.",
                         absolute);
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
