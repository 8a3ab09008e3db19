#include "VhDataBase.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhHash.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
[[noreturn]] void ThrowFileError(int32_t code, const char* what, int error, const VhString& path)
{
    const VhString text = VhString::Format("%s, errno=%d): %s", what, error, path.CStr());
    throw VhError(code, text.CStr(), nullptr, 0);
}

// The file a save replaces: a link is followed, so the link stays and its target gets the data.
VhString ResolveTarget(const VhString& path)
{
    struct stat info;
    if (lstat(path.CStr(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(path.CStr(), nullptr);
    if (!resolved) return path;
    const VhString target(resolved);
    free(resolved);
    return target;
}

// A new empty file beside the target, created exclusively with the permissions the target has (or
// those a new file gets). It is removed again unless the save renames it into place.
class TempFile
{
public:
    explicit TempFile(const VhString& target)
    {
        static std::atomic<uint32_t> serial{0};
        VhFileSpec spec;
        spec.SetPath(target);
        const VhString folder = spec.GetDirectory();
        // Cut, so a long file name cannot push the temporary one past the name limit.
        const VhString name = spec.GetFileName().Left(64);
        struct stat info;
        const bool exists = stat(target.CStr(), &info) == 0;
        for (int attempt = 0; attempt < 100 && m_Fd < 0; ++attempt)
        {
            const VhString file = VhString::Format(".%s.%ld-%u.tmp", name.CStr(), long(getpid()),
                                                   unsigned(serial.fetch_add(1)));
            const VhString path = folder.IsEmpty() ? file : folder + "/" + file;
            m_Fd = open(path.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_Fd >= 0)
                m_Path = path;
            else if (errno != EEXIST)
                ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", errno, target);
        }
        if (m_Fd < 0) ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", EEXIST, target);
        if (exists) (void)fchmod(m_Fd, info.st_mode & 07777);
    }

    ~TempFile()
    {
        if (m_Fd >= 0) close(m_Fd);
        if (!m_Renamed) unlink(m_Path.CStr());
    }

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const VhString& GetPath() const { return m_Path; }

    // Brings the data to the disk before the rename can, then renames the file into place.
    void Commit(const VhString& target, const VhString& shownPath)
    {
        if (fsync(m_Fd) != 0)
            ThrowFileError(VhFileWriteFailed, "FileWriteFailed (sync", errno, shownPath);
        const int fd = m_Fd;
        m_Fd = -1;
        if (close(fd) != 0 && errno != EINTR)
            ThrowFileError(VhFileWriteFailed, "FileWriteFailed (close", errno, shownPath);
        if (rename(m_Path.CStr(), target.CStr()) != 0)
            ThrowFileError(VhFileWriteFailed, "FileWriteFailed (rename", errno, shownPath);
        m_Renamed = true;
    }

private:
    int m_Fd = -1;
    VhString m_Path;
    bool m_Renamed = false;
};

// The writer must not replace what it could not have opened for writing: a file the user locked
// (no write permission) stays as it is.
void CheckWritable(const VhString& target)
{
    struct stat info;
    if (stat(target.CStr(), &info) != 0) return;
    if (access(target.CStr(), W_OK) != 0)
        ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", errno, target);
    if (!(info.st_mode & S_IWUSR))
        ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", EACCES, target);
}
} // namespace

void VhDataBase::WriteFile(const VhFileSpec& spec) const
{
    const VhString text = ToText();
    const VhString path = spec.GetNativePath();
    if (path.IsEmpty()) VH_THROW(VhFileInvalidDesc);
    const VhString target = ResolveTarget(path);
    CheckWritable(target);
    TempFile temp(target);
    VhFileSpec tempSpec;
    tempSpec.SetPath(temp.GetPath());
    VhFile file(tempSpec, VhFileModeWrite);
    file.Open(VhFileModeWrite);
    file.WriteString(text);
    file.Close();
    temp.Commit(target, path);
    if (VhDebugIsOn(6))
        VhDebugPrintf(6, "WRITE:  %08lx %s\n", static_cast<unsigned long>(VhHashString(text)),
                      spec.GetFileName().CStr());
}

void VhDataBase::ReadFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead);
    const VhString text = file.ReadToString();
    ReadFromText(text);
    file.Close();
    if (VhDebugIsOn(6))
        VhDebugPrintf(6, "READ: %08lx %s\n", static_cast<unsigned long>(VhHashString(text)),
                      spec.GetFileName().CStr());
}
