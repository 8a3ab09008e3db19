#include "VhSystem.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhStream.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

int64_t ElapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The command as the messages show it: the arguments separated by blanks.
VhString CommandText(const std::vector<VhString>& arguments)
{
    VhString text;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (i > 0) text += ' ';
        text += arguments[i];
    }
    return text;
}

class FileActions
{
public:
    FileActions() { posix_spawn_file_actions_init(&m_Actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_Actions); }
    posix_spawn_file_actions_t* Get() { return &m_Actions; }

private:
    posix_spawn_file_actions_t m_Actions;
};

class SpawnAttributes
{
public:
    SpawnAttributes() { posix_spawnattr_init(&m_Attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_Attributes); }
    posix_spawnattr_t* Get() { return &m_Attributes; }

private:
    posix_spawnattr_t m_Attributes;
};

// A started program with the read end of its output pipe. Unless released, the destructor ends
// the program (its whole process group) and reaps it, so no error path leaves it running.
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        CloseOutput();
        if (m_Pid > 0)
        {
            kill(-m_Pid, SIGKILL);
            kill(m_Pid, SIGKILL);
            Reap(m_Pid);
        }
    }

    void CloseOutput()
    {
        if (m_ReadFd >= 0) close(m_ReadFd);
        m_ReadFd = -1;
    }

    // Leaves the program running; it is reaped in the background when it ends.
    void Release()
    {
        CloseOutput();
        if (m_Pid > 0)
        {
            const pid_t pid = m_Pid;
            m_Pid = -1;
            try
            {
                std::thread([pid] { Reap(pid); }).detach();
            }
            catch (...)
            {
                // Without a thread the program is left as a zombie until this process ends.
            }
        }
    }

    // The exit code once the program has ended (signals as 128 + number), or -1 when time ran out.
    int32_t WaitForExit(int64_t limitMs)
    {
        const Clock::time_point start = Clock::now();
        int64_t pause = 1;
        for (;;)
        {
            int status = 0;
            const pid_t result = waitpid(m_Pid, &status, limitMs < 0 ? 0 : WNOHANG);
            if (result == m_Pid)
            {
                m_Pid = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            }
            if (result < 0)
            {
                if (errno == EINTR) continue;
                const int error = errno;
                m_Pid = -1;
                VhThrowSystemError(error, "GetExitCodeProcess");
            }
            const int64_t left = limitMs - ElapsedMs(start);
            if (left <= 0) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause < left ? pause : left));
            if (pause < 20) pause *= 2;
        }
    }

    pid_t m_Pid = -1;
    int m_ReadFd = -1;

private:
    static void Reap(pid_t pid)
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
};

// Copies the program's output into the stream until the pipe ends. With a time-out (limitMs > 0)
// the progress is told -1 while nothing arrives; false when the time ran out or the progress
// cancelled. The limit holds even for a program that never stops writing.
bool DrainOutput(int fd, VhStream& output, int64_t limitMs, VhProgress* progress)
{
    const Clock::time_point start = Clock::now();
    const int step = limitMs > 0 && limitMs < 104 ? static_cast<int>(limitMs) : 100;
    char buffer[4096];
    for (;;)
    {
        if (limitMs > 0 && ElapsedMs(start) > limitMs) return false;
        pollfd entry = {fd, POLLIN, 0};
        const int ready = poll(&entry, 1, limitMs > 0 ? step : -1);
        if (ready < 0)
        {
            if (errno == EINTR) continue;
            return true;
        }
        if (ready == 0)
        {
            if (progress)
            {
                try
                {
                    progress->SetProgress(-1.0);
                }
                catch (const VhError&)
                {
                    return false;
                }
            }
            continue;
        }
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return true;
        output.Write(buffer, static_cast<uint32_t>(count), nullptr);
    }
}
} // namespace

int32_t VhSystem::RunProcess(const std::vector<VhString>& arguments,
                             const VhFileSpec& workingFolder, VhStream* output, int32_t timeout,
                             uint32_t /*flags: no windows to show or hide here*/,
                             VhProgress* progress)
{
    if (arguments.empty() || arguments[0].IsEmpty())
        VH_THROW_MSG(VhArgErr, "RunProcess needs a program");
    const VhString command = CommandText(arguments);
    const VhString startDetail = VhString("CreateProcess \"") + command + "\"";
    std::vector<char*> argv;
    for (const VhString& argument : arguments)
        argv.push_back(const_cast<char*>(argument.CStr()));
    argv.push_back(nullptr);

    FileActions actions;
    SpawnAttributes attributes;
    const bool capture = timeout != 0 && output;
    int pipeFds[2] = {-1, -1};
    if (capture)
    {
        if (pipe2(pipeFds, O_CLOEXEC) != 0) VhThrowSystemError(errno, startDetail.CStr());
        posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(actions.Get(), pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(actions.Get(), pipeFds[1], 2);
    }
    const VhString folder = workingFolder.GetPath();
    if (!folder.IsEmpty()) posix_spawn_file_actions_addchdir_np(actions.Get(), folder.CStr());
    // Its own process group, so that ending it also ends what it started; signals as a fresh
    // program expects them.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(attributes.Get(), &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(attributes.Get(), &signals);
    posix_spawnattr_setpgroup(attributes.Get(), 0);
    posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                   POSIX_SPAWN_SETSIGDEF);

    ChildProcess child;
    // A program named without a folder is looked up along PATH, as a shell would.
    const bool search = arguments[0].FindChar('/') < 0;
    const int result = search ? posix_spawnp(&child.m_Pid, argv[0], actions.Get(), attributes.Get(),
                                             argv.data(), environ)
                              : posix_spawn(&child.m_Pid, argv[0], actions.Get(), attributes.Get(),
                                            argv.data(), environ);
    if (capture)
    {
        close(pipeFds[1]);
        child.m_ReadFd = pipeFds[0];
    }
    if (result != 0)
    {
        child.m_Pid = -1;
        child.CloseOutput();
        VhThrowSystemError(result, startDetail.CStr());
    }

    if (timeout == 0)
    {
        child.Release();
        return 0;
    }
    const int64_t limitMs = timeout > 0 ? static_cast<int64_t>(timeout) * 1000 : -1;
    if (capture)
    {
        // The pipe is drained whatever the time-out, so a program that fills it cannot block.
        if (!DrainOutput(child.m_ReadFd, *output, limitMs, progress))
            VH_THROW(VhTimeout); // the child is ended on the way out
        child.CloseOutput();
    }
    const int32_t exitCode = child.WaitForExit(limitMs);
    if (exitCode < 0)
    {
        child.Release();
        VH_THROW(VhTimeout);
    }
    return exitCode;
}

void VhSystem::ShowInExplorer(const VhFileSpec& spec)
{
    // The file manager opens the file's folder; selecting the file itself has no common way here.
    VhString folder = spec.GetDirectory();
    if (folder.IsEmpty())
        folder = "./";
    else if (folder.CStr()[0] != '/')
        folder = VhString("./") + folder;
    RunProcess({"xdg-open", folder}, VhFileSpec(), nullptr, 0, 1, nullptr);
}
