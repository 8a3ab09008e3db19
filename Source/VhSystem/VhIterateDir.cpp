#include "VhIterateDir.h"

#include "VhError.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace
{
// Closes the listing however the walk ends, also when a handler throws.
struct DirCloser
{
    DIR* dir;
    ~DirCloser()
    {
        if (dir) closedir(dir);
    }
};

VhDateTime UtcDate(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm utc = {};
    if (!gmtime_r(&t, &utc)) return VhDateTime();
    return VhDateTime(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                      utc.tm_sec);
}

// Follows links like the listing of a folder does; a dangling link is reported as itself.
bool ReadInfo(const std::string& path, VhFileInfo& info)
{
    struct statx st = {};
    const unsigned mask = STATX_TYPE | STATX_MTIME | STATX_BTIME | STATX_SIZE;
    if (statx(AT_FDCWD, path.c_str(), 0, mask, &st) != 0 &&
        statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) != 0)
        return false;
    info.SetPath(VhString(path.c_str(), int32_t(path.size())));
    info.isFile = !S_ISDIR(st.stx_mode);
    info.size = int64_t(st.stx_size);
    if (st.stx_mask & STATX_MTIME) info.modified = UtcDate(st.stx_mtime.tv_sec);
    if (st.stx_mask & STATX_BTIME) info.created = UtcDate(st.stx_btime.tv_sec);
    return true;
}
} // namespace

void VhIterateDir::Iterate(const VhFileSpec& folder, int32_t depth, bool throwOnError)
{
    m_Stopped = false;
    const VhString path = folder.GetNativePath();
    Walk(std::string(path.CStr(), size_t(path.Length())), depth, throwOnError);
}

void VhIterateDir::Walk(const std::string& folder, int32_t depth, bool throwOnError)
{
    if (depth <= 0) return;
    const std::string base = folder.empty() ? std::string(".") : folder;
    const std::string separator = base.back() == '/' ? "" : "/";
    DirCloser listing{opendir(base.c_str())};
    int error = listing.dir ? 0 : errno;
    while (listing.dir && !m_Stopped)
    {
        errno = 0;
        const dirent* entry = readdir(listing.dir);
        if (!entry)
        {
            error = errno;
            break;
        }
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        const std::string path = base + separator + entry->d_name;
        VhFileInfo info;
        if (!ReadInfo(path, info)) continue;
        OnEntry(info);
        if (!info.isFile) Walk(path, depth - 1, false);
    }
    if (listing.dir)
    {
        const int closed = closedir(std::exchange(listing.dir, nullptr));
        if (closed != 0 && error == 0) error = errno;
    }
    if (m_Stopped) return;
    if (error != 0 && throwOnError) throw VhError(error, "error", __FILE__, __LINE__);
}

void VhIterateDirGetFiles::HandleEntry(VhFileInfo& info)
{
    if (info.isFile)
        m_Files.Append(info);
    else
        m_Folders.Append(info);
}

void VhIterateDirGetFiles::Clear()
{
    m_Files.RemoveAll();
    m_Folders.RemoveAll();
}

void VhIterateDirGetFiles::SortFiles(bool ignoreCase, bool byFileName, bool natural)
{
    VhSortFileInfoClass order(m_Files, ignoreCase, byFileName, natural);
    VhQuickSort(order, 0, -1);
}

int32_t VhSortFileInfoClass::Compare(int32_t i, int32_t j)
{
    const VhFileInfo a = m_Files.GetAt(i);
    const VhFileInfo b = m_Files.GetAt(j);
    const VhString textA = m_ByFileName ? a.GetFileName() : a.GetPath();
    const VhString textB = m_ByFileName ? b.GetFileName() : b.GetPath();
    return CompareTexts(textA.CStr(), textB.CStr(), m_IgnoreCase, m_Natural);
}

void VhSortFileInfoClass::Swap(int32_t i, int32_t j)
{
    if (i == j) return;
    const VhFileInfo keep = m_Files.GetAt(i);
    m_Files.At(i) = m_Files.GetAt(j);
    m_Files.At(j) = keep;
}

int32_t VhSortFileInfoClass::CompareTexts(const char* a, const char* b, bool ignoreCase,
                                          bool natural)
{
    if (!natural) return ignoreCase ? VhStrCmpNoCase(a, b) : VhString(a).Compare(b);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto fold = [ignoreCase](char c)
    { return ignoreCase && c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    size_t i = 0;
    size_t j = 0;
    for (;;)
    {
        if (a[i] == 0 || b[j] == 0) return a[i] == 0 && b[j] == 0 ? 0 : a[i] == 0 ? -1 : 1;
        if (isDigit(a[i]) && isDigit(b[j]))
        {
            // A longer run is the larger number; runs of one length compare digit by digit, which
            // is the numeric order without any overflow.
            const size_t startA = i;
            const size_t startB = j;
            while (isDigit(a[i]))
                ++i;
            while (isDigit(b[j]))
                ++j;
            if (i - startA != j - startB) return i - startA < j - startB ? -1 : 1;
            const int order = memcmp(a + startA, b + startB, i - startA);
            if (order != 0) return order < 0 ? -1 : 1;
            continue;
        }
        const char ca = fold(a[i]);
        const char cb = fold(b[j]);
        if (ca != cb)
            return int32_t(static_cast<signed char>(ca)) - int32_t(static_cast<signed char>(cb));
        ++i;
        ++j;
    }
}
