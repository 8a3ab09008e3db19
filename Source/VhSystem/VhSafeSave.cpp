#include "VhSafeSave.h"

#include "VhError.h"
#include "VhFileSpec.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
[[noreturn]] void ThrowFileError(int32_t code, const char* what, int error, const VhString& path)
{
    const VhString text = VhString::Format("%s, errno=%d): %s", what, error, path.CStr());
    throw VhError(code, text.CStr(), nullptr, 0);
}

// The process that made the temporary file "<prefix><pid>-<serial>.tmp", or 0 for any other name.
pid_t SaverOf(std::string_view file, std::string_view prefix)
{
    constexpr std::string_view suffix = ".tmp";
    if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) ||
        !file.ends_with(suffix))
        return 0;
    const std::string_view middle =
        file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    const size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash + 1 == middle.size() ||
        middle.find_first_not_of("0123456789", dash + 1) != std::string_view::npos)
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
    return error == std::errc() && end == middle.data() + dash ? pid : 0;
}

// A save killed before its commit leaves its temporary file behind. The next save of the same
// file removes those of this user's that a process which no longer runs made; a file of a running
// process, of another user or of another name stays.
void RemoveStaleTemporaries(const VhString& folder, const VhString& name)
{
    DIR* dir = opendir(folder.IsEmpty() ? "." : folder.CStr());
    if (!dir) return;
    const std::string prefix = "." + std::string(name.CStr()) + ".";
    while (const dirent* entry = readdir(dir))
    {
        const pid_t pid = SaverOf(entry->d_name, prefix);
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}
} // namespace

VhSafeSave::~VhSafeSave()
{
    if (m_Fd >= 0) close(m_Fd);
    if (!m_Path.IsEmpty() && !m_Renamed) unlink(m_Path.CStr());
}

VhString VhSafeSave::ResolveTarget(const VhString& path)
{
    struct stat info;
    if (lstat(path.CStr(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(path.CStr(), nullptr);
    if (!resolved) return path;
    const VhString target(resolved);
    free(resolved);
    return target;
}

void VhSafeSave::SaveBytes(const VhString& path, const void* data, size_t size, const char* what)
{
    if (path.IsEmpty())
        VH_THROW_MSG(VhFileInvalidDesc,
                     VhString::Format("no file name to write %s to", what).CStr());
    const VhString target = ResolveTarget(path);
    if (const int error = CheckWritable(target, false))
        VH_THROW_MSG(
            VhFileNotOpen,
            VhString::Format("FileNotOpen (for writing, errno=%d): %s", error, path.CStr()).CStr());
    VhSafeSave save;
    save.Open(target, path);
    save.Write(data, size, path);
    save.Commit(path);
}

int VhSafeSave::CheckWritable(const VhString& target, bool refuseLocked)
{
    struct stat info;
    if (stat(target.CStr(), &info) != 0) return 0;
    if (access(target.CStr(), W_OK) != 0) return errno;
    if (refuseLocked && !(info.st_mode & S_IWUSR)) return EACCES;
    return 0;
}

int VhSafeSave::TryOpen(const VhString& target)
{
    static std::atomic<uint32_t> serial{0};
    if (m_Fd >= 0 || !m_Path.IsEmpty()) return EBUSY;
    VhFileSpec spec;
    spec.SetPath(target);
    const VhString folder = spec.GetDirectory();
    // Cut, so a long file name cannot push the temporary one past the name limit.
    const VhString name = spec.GetFileName().Left(64);
    struct stat info;
    const bool exists = stat(target.CStr(), &info) == 0;
    RemoveStaleTemporaries(folder, name);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const VhString file = VhString::Format(".%s.%ld-%u.tmp", name.CStr(), long(getpid()),
                                               unsigned(serial.fetch_add(1)));
        const VhString path = folder.IsEmpty() ? file : folder + "/" + file;
        m_Fd = open(path.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_Fd >= 0)
        {
            m_Path = path;
            m_Target = target;
            if (exists) (void)fchmod(m_Fd, info.st_mode & 07777);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

void VhSafeSave::Open(const VhString& target, const VhString& shownPath)
{
    // The new file is made in the target's folder, so a refusal here is the folder's.
    if (const int error = TryOpen(target))
        ThrowFileError(VhFileNotOpen, "FileNotOpen (in folder", error, shownPath);
}

int VhSafeSave::TryWrite(const void* data, size_t size)
{
    if (m_Fd < 0) return EBADF;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(m_Fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

void VhSafeSave::Write(const void* data, size_t size, const VhString& shownPath)
{
    if (const int error = TryWrite(data, size))
        ThrowFileError(VhFileWriteFailed, "FileWriteFailed (write", error, shownPath);
}

// Brings the data to the disk before the rename can, and closes the file.
int VhSafeSave::Finish(const char** step)
{
    const char* ignored = nullptr;
    if (!step) step = &ignored;
    if (m_Fd < 0)
    {
        *step = "close";
        return EBADF;
    }
    if (fsync(m_Fd) != 0)
    {
        *step = "sync";
        return errno;
    }
    const int fd = m_Fd;
    m_Fd = -1;
    if (close(fd) != 0 && errno != EINTR)
    {
        *step = "close";
        return errno;
    }
    return 0;
}

int VhSafeSave::TryCommit(const char** step)
{
    if (const int error = Finish(step)) return error;
    if (rename(m_Path.CStr(), m_Target.CStr()) != 0)
    {
        if (step) *step = "rename";
        return errno;
    }
    m_Renamed = true;
    return 0;
}

void VhSafeSave::Commit(const VhString& shownPath)
{
    const char* step = "";
    if (const int error = TryCommit(&step))
    {
        const VhString what = VhString::Format("FileWriteFailed (%s", step);
        ThrowFileError(VhFileWriteFailed, what.CStr(), error, shownPath);
    }
}

int VhSafeSave::TryCommitNoReplace(const char** step)
{
    if (const int error = Finish(step)) return error;
    // link() refuses an existing name, which gives the no-replace move its atomic test; the
    // temporary name goes either way.
    if (link(m_Path.CStr(), m_Target.CStr()) != 0)
    {
        if (step) *step = "link";
        return errno;
    }
    return 0;
}
