/*
 * Finds the platform's folders from environment variables, the password database and the running
 * executable's path, and carries out the file and folder operations through Linux system calls.
 * The lookup helpers work on std::string and hand back an empty string when a folder cannot be
 * determined; GetPlatformFolder turns their results into VhString. File operations take the native
 * path out of a VhFileSpec, make the call and turn a failing errno into a VhError. Copying, moving
 * across file systems and installing a profile share VhCopyFileAtomic. Nothing is cached here, so
 * a changed environment or disk shows at the next call.
 */
#include "VhSystem.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhSafeSave.h"
#include "VhSystemInternal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// "/data//" becomes "/data", while "/" stays, since the loop stops at one character. Folder names
// are compared as text later, so two spellings of one folder have to end up equal.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// XDG variables count only when they hold an absolute path.
std::string EnvFolder(const char* name)
{
    const char* value = getenv(name);
    // An empty value is refused here too: its first character is the terminating zero, not '/'.
    if (!value || value[0] != '/') return std::string();
    return WithoutTrailingSlashes(value);
}

// $HOME wins; the password database is asked only when the variable is unset or not absolute.
// Empty when neither gives an absolute path.
std::string HomeFolder()
{
    std::string home = EnvFolder("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. The
    // strings of the entry lie inside buffer, which has to live until pw_dir has been copied.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return WithoutTrailingSlashes(found->pw_dir);
    return std::string();
}

// With the variable unset and the home folder "/home/u", ".local/share" gives
// "/home/u/.local/share". An unknown home stays empty instead of turning into a path below the
// root.
std::string XdgFolder(const char* variable, const char* belowHome)
{
    std::string folder = EnvFolder(variable);
    if (!folder.empty()) return folder;
    const std::string home = HomeFolder();
    return home.empty() ? home : home + "/" + belowHome;
}

std::string ApplicationFolder()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the string is built from the returned length.
    const std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// "/opt/app/bin" gives "/opt/app"; a folder with another name comes back unchanged. The length
// test keeps a plain "/bin" from becoming an empty prefix.
std::string InstallPrefix()
{
    const std::string folder = ApplicationFolder();
    if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0)
        return folder.substr(0, folder.size() - 4);
    return folder;
}

// Each absolute entry of $XDG_DATA_DIRS (its default when unset or empty), then the install
// prefix's share folder, each folder once.
std::vector<std::string> SharedDataFolders()
{
    const char* dirs = getenv("XDG_DATA_DIRS");
    const std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    auto add = [&folders](const std::string& folder)
    {
        for (const std::string& known : folders)
            if (known == folder) return;
        folders.push_back(folder);
    };
    size_t start = 0;
    // For "/a:/b" (size 5) start runs 0, 3, 6 and the loop ends: the last entry sets end to the
    // size, which puts start one past it. Empty entries, as from a doubled or trailing colon, are
    // passed over.
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/') add(WithoutTrailingSlashes(entry));
        start = end + 1;
    }
    const std::string folder = ApplicationFolder();
    // The test is repeated here because InstallPrefix returns the folder itself when there is no
    // "bin", and its result alone does not tell the two cases apart.
    if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0)
        add(InstallPrefix() + "/share");
    return folders;
}

// The single preferred folder, which is not simply the first of SharedDataFolders: with
// $XDG_DATA_DIRS unset, a program in "/opt/app/bin" gets "/opt/app/share", whereas the list would
// begin with "/usr/local/share". A variable without a usable entry falls through to the same
// choice.
std::string SharedDataFolder()
{
    const char* dirs = getenv("XDG_DATA_DIRS");
    if (dirs && dirs[0])
    {
        const std::vector<std::string> folders = SharedDataFolders();
        if (!folders.empty()) return folders.front();
    }
    const std::string folder = ApplicationFolder();
    if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0)
        return InstallPrefix() + "/share";
    return "/usr/share";
}

// A folder only this user can enter: made 0700, or an existing one that is a real folder (not a
// link) owned by this user, tightened to 0700. Empty when that cannot be had.
std::string PrivateTemporaryFolder()
{
    std::string base = EnvFolder("TMPDIR");
    if (base.empty()) base = "/tmp";
    const std::string folder = base + "/vhtmp-" + std::to_string(geteuid());
    // Creating first and inspecting afterwards leaves no gap between a test and the creation. An
    // existing entry is no error yet; the checks below decide whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    struct stat st = {};
    // lstat looks at the entry itself, so a link in this place fails the folder test even when it
    // leads to a folder of this user.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return std::string();
    // Only bits for group and others matter: 0755 & 077 is 055, so that folder is tightened, while
    // 0700 gives 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return std::string();
    return folder;
}

// Asking for this folder also creates it. The path is returned even when the creation failed; a
// later copy into it then reports its own error.
std::string ColourProfileFolder()
{
    const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    if (data.empty()) return data;
    const std::string folder = data + "/icc";
    // Colour managers look here; it has to exist before the first profile can be saved into it.
    VhFileSpec spec;
    spec.SetPath(VhFromStd(folder));
    try
    {
        VhSystem::CreateDirectoryTree(spec);
    }
    catch (const VhError&)
    {
    }
    return folder;
}

} // namespace

// The error comes in by value, so a caller's errno is fixed before the string building here can
// change it.
void VhThrowPathError(int error, const char* word, const std::string& path)
{
    const std::string detail = std::string(word) + " \"" + path + "\"";
    VhThrowSystemError(error, detail.c_str());
}

// Each step runs only while error is 0 and the commit comes last, so a failed read, write or
// attribute change never gets as far as replacing the destination.
int VhCopyFileAtomic(const std::string& source, const std::string& destination, bool noReplace)
{
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st = {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        // st was zeroed, so a mode of 0 means that fstat itself failed and errno holds the reason.
        // Otherwise the source is no regular file: EISDIR for a folder, EINVAL for such things as
        // a pipe or device. The value is taken before close, which may change errno.
        const int error = st.st_mode == 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(in);
        return error;
    }
    // The destination itself is replaced, a link there too: no link is followed.
    VhSafeSave save;
    int error = save.TryOpen(VhFromStd(destination));
    std::vector<char> buffer(1 << 16);
    while (!error)
    {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        // A read interrupted by a signal is repeated. End of file leaves the loop with error still
        // 0, and a short read just writes fewer bytes.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        error = save.TryWrite(buffer.data(), size_t(n));
    }
    close(in);
    // fchmod is not subject to the umask, so the copy gets exactly the source's permission bits.
    // The mask drops the set-user-ID, set-group-ID and sticky bits: 04755 becomes 0755.
    if (!error && fchmod(save.GetFd(), st.st_mode & 0777) != 0) error = errno;
    // The times are set after the last write, which would otherwise move the modification time to
    // now. They were read before the copying, so reading the source does not alter them.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (!error && futimens(save.GetFd(), times) != 0) error = errno;
    if (!error) error = noReplace ? save.TryCommitNoReplace() : save.TryCommit();
    return error;
}

void VhSystem::CreateDirectory(const VhFileSpec& folder)
{
    const std::string path = VhStd(folder.GetNativePath());
    if (mkdir(path.c_str(), 0777) == 0) return;
    // Saved before stat, which may overwrite errno. An existing folder, or a link to one, counts
    // as success; a file of that name still throws EEXIST.
    const int error = errno;
    struct stat st = {};
    if (error == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    VhThrowPathError(error, "CreateDirectory", path);
}

// Works from the deepest folder upwards: for "/a/b/c" with only "/a" present, mkdir of "c" fails,
// the call for "/a/b" creates "b", and CreateDirectory then makes "c". The second DirExists
// accepts a folder that another process made in the meantime.
void VhSystem::CreateDirectoryTree(const VhFileSpec& folder)
{
    if (DirExists(folder)) return;
    // The first try goes without an error object, so a missing parent logs no error line.
    if (mkdir(VhStd(folder.GetNativePath()).c_str(), 0777) == 0 || DirExists(folder)) return;
    // A trailing '/' names the same folder; without this step the parent would be the folder.
    std::string path = VhStd(folder.GetPath());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // The recursion ends where no parent is left to create: nothing before the last '/', a drive
    // such as "C:", or a server name such as "//server". Otherwise each call drops one path
    // component.
    const bool bareDrive = parent.size() == 2 && parent[1] == ':';
    const bool serverRoot =
        parent.compare(0, 2, "//") == 0 && parent.find('/', 2) == std::string::npos;
    if (parent.empty() || bareDrive || serverRoot) VH_THROW(VhDirCreationError);
    VhFileSpec parentSpec;
    parentSpec.SetPath(VhFromStd(parent));
    CreateDirectoryTree(parentSpec);
    CreateDirectory(folder);
}

void VhSystem::RemoveDirectory(const VhFileSpec& folder)
{
    const std::string path = VhStd(folder.GetNativePath());
    // rmdir removes empty folders only; one with contents is left alone and the call throws.
    if (rmdir(path.c_str()) != 0) VhThrowPathError(errno, "RemoveDirectory", path);
}

// stat follows links, so a link to a folder counts as a folder and a dangling link as missing. On
// success errorText is left untouched.
bool DirExists(const VhFileSpec& folder, VhString* errorText)
{
    const std::string path = VhStd(folder.GetNativePath());
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0)
    {
        if (errorText)
            *errorText = VhString::Format(
                "DirExists: Can't get file attributes for \"%s\", System error: %d", path.c_str(),
                errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode))
    {
        if (errorText)
            *errorText = VhString::Format("DirExists: No directory: \"%s\"", path.c_str());
        return false;
    }
    return true;
}

bool DirIsWritable(const VhFileSpec& folder, VhString* errorText)
{
    const std::string path = VhStd(folder.GetNativePath());
    struct stat st = {};
    int error = 0;
    if (stat(path.c_str(), &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        error = errno;
    if (error == 0) return true;
    if (errorText)
        *errorText =
            VhString::Format("DirIsWritable: Can't open dir for writing: \"%s\", System error: %d",
                             path.c_str(), error);
    return false;
}

// The file has to be openable for reading, so an unreadable one counts as absent. O_NONBLOCK keeps
// the open from waiting on a named pipe without a writer.
bool VhSystem::FileExists(const VhFileSpec& spec)
{
    if (!spec.HasFileName()) return false;
    const int fd = open(spec.GetNativePath().CStr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st = {};
    // A folder can be opened read-only as well, hence the test on the open descriptor.
    const bool file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return file;
}

bool VhSystem::IsSameFile(const VhFileSpec& a, const VhFileSpec& b)
{
    if (!a.HasFileName() || !b.HasFileName()) return false;
    struct stat first = {};
    struct stat second = {};
    // Inode numbers are unique only within one device, so both are compared. If either path cannot
    // be examined the answer is false, even for two equal names.
    return stat(a.GetNativePath().CStr(), &first) == 0 &&
           stat(b.GetNativePath().CStr(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool VhSystem::IsFileLocked(const VhFileSpec& spec)
{
    const std::string path = VhStd(spec.GetNativePath());
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0) VhThrowPathError(errno, "IsFileLocked", path);
    // Looks at the owner's bit alone, not at what this process may do: 0444 is locked, 0644 is
    // not, whoever owns the file.
    return (st.st_mode & S_IWUSR) == 0;
}

void VhSystem::UnLockFile(const VhFileSpec& spec)
{
    const std::string path = VhStd(spec.GetNativePath());
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0) VhThrowPathError(errno, "UnLockFile", path);
    // Adds the owner's write bit and keeps the other permission bits: 0444 becomes 0644. The mask
    // removes the file-type bits, which are not part of a chmod mode.
    if ((st.st_mode & S_IWUSR) == 0 && chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        VhThrowPathError(errno, "UnLockFile", path);
}

void VhSystem::DeleteFile(const VhFileSpec& spec)
{
    const std::string path = VhStd(spec.GetNativePath());
    struct stat st = {};
    // Links are removed as they are; the file they point to keeps its permissions.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        UnLockFile(spec);
    // A missing file gets here as well, because the lstat test above just fails, and its ENOENT is
    // thrown from this line.
    if (unlink(path.c_str()) != 0) VhThrowPathError(errno, "DeleteFile", path);
}

void VhSystem::CopyFile(const VhFileSpec& source, const VhFileSpec& destination)
{
    const std::string from = VhStd(source.GetNativePath());
    const std::string to = VhStd(destination.GetNativePath());
    if (const int error = VhCopyFileAtomic(from, to, false))
    {
        const std::string detail = "CopyFile \"" + from + "\" \"" + to + "\"";
        VhThrowSystemError(error, detail.c_str());
    }
}

void VhSystem::MoveFile(const VhFileSpec& source, const VhFileSpec& destination)
{
    const std::string from = VhStd(source.GetNativePath());
    const std::string to = VhStd(destination.GetNativePath());
    int error = 0;
    // The kernel tests for the destination and renames in one step, so a file that appears at the
    // last moment is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    {
        error = errno;
        struct stat st = {};
        if (error == EINVAL || error == ENOSYS)
        {
            // File systems without the no-replace flag: test, then rename.
            if (lstat(to.c_str(), &st) == 0)
                error = EEXIST;
            else
                error = rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        }
        else if (error == EXDEV && lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        {
            // A rename cannot cross file systems, so a regular file is copied and the source
            // removed only after the copy is complete. If the removal fails, both files exist and
            // the error is thrown. Folders and links keep the EXDEV error.
            error = VhCopyFileAtomic(from, to, true);
            if (error == 0 && unlink(from.c_str()) != 0) error = errno;
        }
    }
    if (error != 0)
    {
        const std::string detail = "MoveFile " + from + " -> " + to;
        VhThrowSystemError(error, detail.c_str(), VhError::NoLog);
    }
}

VhFileSpec VhSystem::GetApplicationFile()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    VhFileSpec spec;
    if (n > 0) spec.SetPath(VhString(buffer, int32_t(n)));
    return spec;
}

// Unmapped numbers give an empty string, which callers have to test before appending a name: ""
// followed by "/x" would be a path at the root.
VhString VhSystem::GetSpecialFolder(int32_t folderId)
{
    switch (folderId)
    {
    case 26: // application data
    case 28: // local application data
        return GetPlatformFolder(VhPlatformFolder::DataHome);
    case 5: // documents
        return GetPlatformFolder(VhPlatformFolder::Documents);
    case 46: // common documents, written by the program: the per-user data folder, as kind 9
        return GetPlatformFolder(VhPlatformFolder::DataHome);
    case 35: // common application data
        return GetPlatformFolder(VhPlatformFolder::SharedData);
    case 38: // program files
        return GetPlatformFolder(VhPlatformFolder::InstallPrefix);
    default:
        return VhString("");
    }
}

// Most kinds are mere lookups, but Temporary and ColourProfiles may create their folder on the
// way. The result can be empty, for instance when no home folder is known.
VhString VhSystem::GetPlatformFolder(VhPlatformFolder folder)
{
    switch (folder)
    {
    case VhPlatformFolder::DataHome:
        return VhFromStd(XdgFolder("XDG_DATA_HOME", ".local/share"));
    case VhPlatformFolder::ConfigHome:
        return VhFromStd(XdgFolder("XDG_CONFIG_HOME", ".config"));
    case VhPlatformFolder::SharedData:
        return VhFromStd(SharedDataFolder());
    case VhPlatformFolder::Documents:
        return VhFromStd(XdgFolder("XDG_DOCUMENTS_DIR", "Documents"));
    case VhPlatformFolder::Temporary:
        return VhFromStd(PrivateTemporaryFolder());
    case VhPlatformFolder::ColourProfiles:
        return VhFromStd(ColourProfileFolder());
    case VhPlatformFolder::Application:
        return VhFromStd(ApplicationFolder());
    case VhPlatformFolder::InstallPrefix:
        return VhFromStd(InstallPrefix());
    }
    return VhString("");
}

std::vector<VhString> VhSystem::GetSharedDataFolders()
{
    std::vector<VhString> folders;
    for (const std::string& folder : SharedDataFolders())
        folders.push_back(VhFromStd(folder));
    return folders;
}

// Reports failures of the copy through the debug output instead of throwing, so a caller cannot
// tell from the call whether the profile is in place. An older profile of the same name is
// replaced.
void VhSystem::InstallColorProfile(const VhFileSpec& spec)
{
    const std::string source = VhStd(spec.GetNativePath());
    const std::string folder = VhStd(GetPlatformFolder(VhPlatformFolder::ColourProfiles));
    if (folder.empty() || !spec.HasFileName())
    {
        VhDebugPrintf(0, "InstallColorProfile: no colour-profile folder for \"%s\"",
                      source.c_str());
        return;
    }
    const std::string target = folder + "/" + VhStd(spec.GetFileName());
    // A profile written straight into the folder is installed already.
    if (IsSameFile(spec, VhFileSpec(VhFromStd(target)))) return;
    if (const int error = VhCopyFileAtomic(source, target, false))
        VhDebugPrintf(0, "InstallColorProfile failed with %d: \"%s\"", error, source.c_str());
}

void VhSystem::UninstallColorProfile(const VhFileSpec&)
{
    // Colour managers list whatever lies in the folder, so there is nothing to unregister; the
    // callers move the file away themselves.
}
