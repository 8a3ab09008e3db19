/*
 * Moves a file or folder into the user's trash by rename, without copying data. MoveToTrash makes
 * the folders, reserves a free name by creating the record, then renames, and hands failures back
 * as errno values; TrashFile turns those into an exception. The record comes before the move, so
 * whatever arrives in the trash already has its origin noted.
 */
#include "VhSystem.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhSystemInternal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The freedesktop.org trash of the user's data folder: the file moves to Trash/files and a
// Trash/info/<name>.trashinfo record says where it came from, so file managers can restore it.
namespace
{
// Escapes byte by byte, so a space becomes %20 and the slash stays readable. The bytes are read as
// unsigned: as negative values, those from 0x80 up would index outside the digits.
std::string EscapePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path)
    {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool MakePrivateFolder(const std::string& path)
{
    struct stat st = {};
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // lstat does not follow links, so a symbolic link is refused even when it leads to a folder.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0 or the errno value of the step that failed.
int MoveToTrash(const std::string& path)
{
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0) return errno;
    const std::string absolute = VhAbsolutePath(path);
    const std::string data = VhStd(VhSystem::GetPlatformFolder(VhPlatformFolder::DataHome));
    if (absolute.empty() || data.empty()) return ENOENT;
    const std::string trash = data + "/Trash";
    if (!MakePrivateFolder(data) || !MakePrivateFolder(trash) ||
        !MakePrivateFolder(trash + "/files") || !MakePrivateFolder(trash + "/info"))
        return errno ? errno : ENOTDIR;

    std::string name = absolute.substr(absolute.rfind('/') + 1);
    // A path that ends in a slash leaves an empty name and is refused.
    if (name.empty() || name == "." || name == "..") return EINVAL;
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    char date[64];
    snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::string record =
        "[Trash Info]\nPath=" + EscapePath(absolute) + "\nDeletionDate=" + date + "\n";

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        // Names run a.txt, a.txt.2 up to a.txt.9999; only a record that already exists leads to
        // the next one.
        const std::string entry = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string info = trash + "/info/" + entry + ".trashinfo";
        // The record is made first and exclusively: it reserves the name in the trash.
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST) continue;
            return errno;
        }
        int error = 0;
        if (write(fd, record.data(), record.size()) != ssize_t(record.size()))
            error = errno ? errno : EIO;
        if (close(fd) != 0 && !error) error = errno;
        if (!error && rename(absolute.c_str(), (trash + "/files/" + entry).c_str()) != 0)
            error = errno;
        // The record must not outlive a failed move, such as EXDEV from rename when the data
        // folder is on another file system.
        if (error) unlink(info.c_str());
        return error;
    }
    return EEXIST;
}
} // namespace

void VhSystem::TrashFile(const VhFileSpec& spec)
{
    if (const int error = MoveToTrash(VhStd(spec.GetNativePath())))
    {
        VhDebugPrintf(0, "VhSystem::TrashFile failed with error '%d'", error);
        VH_THROW_MSG(VhFileAccessErr, "Couldn't move file into trash");
    }
}
