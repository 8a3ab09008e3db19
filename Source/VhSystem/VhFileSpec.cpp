/*
 * Keeps a path together with a type and a creator code, and uses one table to translate between
 * file kinds, codes and extensions. Path setters end in SetPath, which unifies the slashes and
 * then calls SetFileKind(0) to derive the type from the new extension; SetFileKind with another
 * kind works the other way and rewrites the extension. SetFolder maps folder kinds to platform
 * folders and adds sub-folder names held in globals that the specs share, so those names must be
 * set first. The remaining functions make unique, temporary and legal file names.
 */
#include "VhFileSpec.h"

#include "VhError.h"
#include "VhSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace
{
// Several rows may share a kind, a type or an extension. Searches take the first match, so the
// order of the rows sets the default: "jpg" gives the type JPEG, not JFIF, and kind 6 gives "jpg",
// not "jpeg".
struct FileTypeRow
{
    int32_t kind;
    uint32_t type;
    uint32_t creator;
    const char* extension;
};

// Stands for no particular code, but UpdateCreator compares and stores it like other values; it
// does not act as a wildcard.
constexpr uint32_t Any = VhFourCC("****");

// Searched from the top; the last row is the fallback.
constexpr FileTypeRow g_FileTypes[] = {
    {1, VhFourCC("TEXT"), VhFourCC("ttxt"), "txt"},
    {1, VhFourCC("TEXT"), VhFourCC("ttxt"), "text"},
    {1, VhFourCC("TEXT"), VhFourCC("Vhpk"), "cie"},
    {1, VhFourCC("TEXT"), VhFourCC("Vhpk"), "ref"},
    {1, VhFourCC("TEXT"), Any, "it8"},
    {1, VhFourCC("TEXT"), Any, "iso"},
    {1, VhFourCC("TEXT"), Any, "ti3"},
    {2, VhFourCC("prof"), VhFourCC("sync"), "icc"},
    {2, VhFourCC("prof"), VhFourCC("sync"), "icm"},
    {4, VhFourCC("8BCO"), VhFourCC("8BIM"), "aco"},
    {3, VhFourCC("8BPS"), VhFourCC("8BIM"), "psd"},
    {3, VhFourCC("8BPS"), VhFourCC("8BIM"), "psb"},
    {5, VhFourCC("PICT"), VhFourCC("8BIM"), "pct"},
    {5, VhFourCC("PICT"), VhFourCC("8BIM"), "pict"},
    {6, VhFourCC("JPEG"), VhFourCC("8BIM"), "jpg"},
    {6, VhFourCC("JPEG"), VhFourCC("8BIM"), "jpeg"},
    {6, VhFourCC("JFIF"), VhFourCC("8BIM"), "jpg"},
    {20, VhFourCC("jpf "), VhFourCC("8BIM"), "jpf"},
    {20, VhFourCC("jp2 "), VhFourCC("8BIM"), "jp2"},
    {20, VhFourCC("jpx "), VhFourCC("8BIM"), "jpx"},
    {20, VhFourCC("j2k "), VhFourCC("8BIM"), "j2k"},
    {20, VhFourCC("j2c "), VhFourCC("8BIM"), "j2c"},
    {20, VhFourCC("pnm "), VhFourCC("8BIM"), "pnm"},
    {7, VhFourCC("TIFF"), VhFourCC("8BIM"), "tif"},
    {7, VhFourCC("TIFF"), VhFourCC("8BIM"), "tiff"},
    {8, VhFourCC("PNGf"), VhFourCC("8BIM"), "png"},
    {9, VhFourCC("TPIC"), VhFourCC("8BIM"), "tga"},
    {10, VhFourCC("..CT"), VhFourCC("8BIM"), "sct"},
    {11, VhFourCC("GIFf"), VhFourCC("8BIM"), "gif"},
    {12, VhFourCC("PDF "), Any, "pdf"},
    {13, VhFourCC("BINA"), Any, ""},
    {14, VhFourCC("APPL"), Any, "exe"},
    {15, VhFourCC("HTML"), Any, "html"},
    {15, VhFourCC("HTML"), Any, "htm"},
    {16, VhFourCC("AFM "), Any, "afm"},
    {17, VhFourCC("PPM "), Any, "ppm"},
    {18, VhFourCC("LINK"), Any, "link"},
    {19, VhFourCC("DLL "), Any, "dll"},
    {19, VhFourCC("DYLB"), Any, "dylib"},
    {21, VhFourCC("CSC "), Any, "csc"},
    {22, VhFourCC("scri"), Any, "script"},
    {23, VhFourCC("CSV "), Any, "csv"},
    {24, VhFourCC("CCF "), Any, "ccf"},
    {25, VhFourCC("XML "), Any, "xml"},
    {26, VhFourCC("PSN "), Any, "psn"},
    {27, VhFourCC("MMD "), Any, "mmd"},
    {28, VhFourCC("CxF "), Any, "cxf"},
    {29, VhFourCC("ICNS"), Any, "icns"},
    {30, VhFourCC("GZIP"), Any, "gz"},
    {31, VhFourCC("DB  "), Any, "db"},
    {0, Any, Any, ""},
};
// The loops stop before the fallback row and use its index as the answer for not found, so a new
// row needs that constant raised too.
static_assert(sizeof(g_FileTypes) / sizeof(g_FileTypes[0]) == VhFileTypeFallbackRow + 1);

// Set during start-up on the main thread, read afterwards.
std::string g_AppFolderName;
// Indexed by folder kind; an empty entry means the default sub-folder, if there is one, applies.
std::string g_KindSubFolders[VhFolderKindCount];

std::string Str(const VhString& s)
{
    return std::string(s.CStr(), size_t(s.Length()));
}

VhString Vh(const std::string& s)
{
    return VhString(s.c_str(), int32_t(s.size()));
}

const FileTypeRow& RowOfType(uint32_t type)
{
    for (int32_t i = 0; i < VhFileTypeFallbackRow; ++i)
        if (g_FileTypes[i].type == type) return g_FileTypes[i];
    return g_FileTypes[VhFileTypeFallbackRow];
}

std::string DirectoryOf(const std::string& path)
{
    // The slash stays with the directory, so DirectoryOf and FileNameOf join back to the whole
    // path: "/a/b.txt" splits into "/a/" and "b.txt".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Kinds whose folders the application sub-folder name extends.
bool TakesAppFolder(int32_t kind)
{
    return kind == VhFolderKindAppData || kind == VhFolderKindTemporary ||
           kind == VhFolderKindLogs || kind == VhFolderKindSharedDocuments;
}

std::string BaseFolderOfKind(int32_t kind)
{
    auto platform = [](VhPlatformFolder folder)
    { return Str(VhSystem::GetPlatformFolder(folder)); };
    switch (kind)
    {
    case VhFolderKindInstalledProfiles:
    case VhFolderKindSystemProfiles:
    case VhFolderKindSystemProfilesFallback:
        return platform(VhPlatformFolder::ColourProfiles);
    case VhFolderKindAppData:
    case VhFolderKindMaker:
        return platform(VhPlatformFolder::ConfigHome);
    case VhFolderKindDocuments:
        return platform(VhPlatformFolder::Documents);
    case VhFolderKindTemporary:
    {
        std::string temporary = platform(VhPlatformFolder::Temporary);
        return temporary.empty() ? platform(VhPlatformFolder::DataHome) : temporary;
    }
    // The shared documents take stored charts and measurements, so they must be writable: the
    // shared data folders are not, the per-user data folder is.
    case VhFolderKindLogs:
    case VhFolderKindUserData:
    case VhFolderKindUserDataAlias:
    case VhFolderKindSharedDocuments:
        return platform(VhPlatformFolder::DataHome);
    case VhFolderKindResources:
    {
        const std::string application = platform(VhPlatformFolder::Application);
        // An unknown application folder stays empty; otherwise the result would be "/Resources" at
        // the root.
        return application.empty() ? application : application + "/Resources";
    }
    case VhFolderKindProgram:
    case VhFolderKindTestCharts:
    case VhFolderKindProgramAlias:
        return platform(VhPlatformFolder::Application);
    case VhFolderKindProgramFiles:
        return platform(VhPlatformFolder::InstallPrefix);
    default:
        // VhFolderKindNone and VhFolderKindBareName name no folder; Linux has no Windows folders.
        return std::string();
    }
}
} // namespace

VhFileSpec::VhFileSpec(const VhString& name, int32_t folderKind)
{
    if (folderKind != VhFolderKindNone) SetFolder(folderKind);
    if (!name.IsEmpty()) SetPath(GetDirectory() + name);
}

bool operator==(const VhFileSpec& a, const VhFileSpec& b)
{
    // Only the paths count, case included; type and creator are ignored.
    return Str(a.GetPath()) == Str(b.GetPath());
}

bool operator!=(const VhFileSpec& a, const VhFileSpec& b)
{
    return !(a == b);
}

VhString VhFileSpec::GetDirectory() const
{
    return Vh(DirectoryOf(Str(m_Path)));
}

VhString VhFileSpec::GetFileName() const
{
    return Vh(FileNameOf(Str(m_Path)));
}

bool VhFileSpec::HasFileName() const
{
    return !FileNameOf(Str(m_Path)).empty();
}

VhString VhFileSpec::GetExtension() const
{
    const std::string name = FileNameOf(Str(m_Path));
    const size_t dot = name.rfind('.');
    // A leading dot does not start an extension: ".profile" has none, while "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0) return VhString();
    return Vh(name.substr(dot + 1));
}

VhString VhFileSpec::GetBaseName() const
{
    const std::string name = FileNameOf(Str(m_Path));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return Vh(name);
    // Only an extension from the table is cut off: "chart.icc" becomes "chart", while "chart.v2"
    // stays whole. A trailing dot is cut as well, since the table has a row with an empty
    // extension.
    if (FindExtensionRow(Vh(name.substr(dot + 1))) == VhFileTypeFallbackRow) return Vh(name);
    return Vh(name.substr(0, dot));
}

void VhFileSpec::SetPath(const VhString& path)
{
    // Backslashes are turned first, so a network share written with them is recognised below.
    std::string in = Str(path);
    for (char& c : in)
        if (c == '\\') c = '/';
    // A leading "//" names a network share and survives; every other "//" becomes "/", one pass.
    std::string out;
    size_t i = 0;
    if (in.size() >= 2 && in[0] == '/' && in[1] == '/')
    {
        out = "//";
        i = 2;
    }
    // A pair is replaced once and not looked at again: "a//b" becomes "a/b", but "a///b" becomes
    // "a//b".
    while (i < in.size())
    {
        if (in[i] == '/' && i + 1 < in.size() && in[i + 1] == '/')
        {
            out += '/';
            i += 2;
            continue;
        }
        out += in[i++];
    }
    m_Path = Vh(out);
    SetFileKind(0);
}

void VhFileSpec::SetFileName(const VhString& name)
{
    SetPath(GetDirectory() + name);
}

void VhFileSpec::SetDirectory(const VhString& folder)
{
    std::string dir = Str(folder);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    SetPath(Vh(dir + FileNameOf(Str(m_Path))));
}

void VhFileSpec::SetDirAndName(const VhString& folder, const VhString& name)
{
    // An absolute name wins over the folder. A folder that already ends in a slash gives a pair,
    // which SetPath reduces.
    if (folder.IsEmpty() || IsAbsolutePath(name))
        SetPath(name);
    else
        SetPath(Vh(Str(folder) + "/" + Str(name)));
}

void VhFileSpec::SetBaseName(const VhString& name)
{
    SetPath(Vh(DirectoryOf(Str(m_Path)) + Str(name) + "." + Str(GetExtension())));
}

void VhFileSpec::SetExtension(const VhString& extension)
{
    // GetBaseName keeps an extension the table does not know, so "chart.v2" with "icc" becomes
    // "chart.v2.icc", while "a.txt" becomes "a.icc". An empty extension removes a known one.
    std::string path = DirectoryOf(Str(m_Path)) + Str(GetBaseName());
    if (!extension.IsEmpty()) path.append(".").append(Str(extension));
    SetPath(Vh(path));
}

void VhFileSpec::EnsureProfileExtension(const VhString& extension)
{
    const std::string old = FileNameOf(Str(m_Path));
    if (old.size() >= 3 && old.compare(old.size() - 3, 3, "icc") == 0) return;
    std::string name = old;
    // A dot before the last three characters marks an extension to replace: by default "a.icm"
    // becomes "a.icc". Other names are extended, so "chart.tiff" becomes "chart.tiff.icc".
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        name.resize(name.size() - 3);
    else
        name += '.';
    name += extension.IsEmpty() ? std::string("icc") : Str(extension);
    // A name that would change only in case, such as "a.ICC", is kept.
    if (strcasecmp(name.c_str(), old.c_str()) != 0) SetFileName(Vh(name));
}

int32_t VhFileSpec::GetFileKind() const
{
    return RowOfType(m_Type).kind;
}

void VhFileSpec::SetFileKind(int32_t kind)
{
    if (kind != 0)
    {
        const FileTypeRow* row = &g_FileTypes[VhFileTypeFallbackRow];
        for (int32_t i = 0; i < VhFileTypeFallbackRow; ++i)
            if (g_FileTypes[i].kind == kind)
            {
                row = &g_FileTypes[i];
                break;
            }
        // The type is stored first because the creator and the extension are both looked up from
        // it. ApplyTypeExtension comes back here through SetPath with kind 0, which changes no
        // path, so the recursion ends.
        m_Type = row->type;
        UpdateCreator();
        ApplyTypeExtension();
        return;
    }
    // The last '.' of the whole path, folder names included.
    const std::string path = Str(m_Path);
    const size_t dot = path.rfind('.');
    // Without a dot the type stays as it was, so kind 13, whose extension is empty, can survive
    // the SetPath in ApplyTypeExtension.
    if (dot == std::string::npos) return;
    // An unknown extension selects the fallback row, whose type makes GetFileKind return 0.
    const uint32_t type = g_FileTypes[FindExtensionRow(Vh(path.substr(dot + 1)))].type;
    if (type != m_Type && type != 0)
    {
        m_Type = type;
        UpdateCreator();
    }
}

void VhFileSpec::ApplyTypeExtension()
{
    // With type TIFF, "/a/x.png" becomes "/a/x.tif".
    const std::string extension = Str(GetExtensionOfKind(RowOfType(m_Type).kind));
    std::string path = DirectoryOf(Str(m_Path)) + Str(GetBaseName());
    if (!extension.empty()) path += "." + extension;
    SetPath(Vh(path));
}

void VhFileSpec::SetCreator(uint32_t creator)
{
    // 0 and "MACS" ask for the default: a creator that already suits the type stays, otherwise the
    // type's first one is taken.
    if (creator != 0 && creator != VhFourCC("MACS"))
        m_Creator = creator;
    else
        UpdateCreator();
}

void VhFileSpec::UpdateCreator()
{
    const FileTypeRow* first = nullptr;
    for (int32_t i = 0; i < VhFileTypeFallbackRow; ++i)
    {
        if (g_FileTypes[i].type != m_Type) continue;
        // Each row of the type can confirm the present creator: for TEXT, "Vhpk" stays, while
        // "8BIM" is replaced by "ttxt" from the first row.
        if (g_FileTypes[i].creator == m_Creator) return;
        if (!first) first = &g_FileTypes[i];
    }
    m_Creator = first ? first->creator : 0;
}

int32_t VhFileSpec::FindExtensionRow(const VhString& extension)
{
    // Case is ignored. An empty extension finds the row of kind 13 rather than the fallback.
    for (int32_t i = 0; i < VhFileTypeFallbackRow; ++i)
        if (strcasecmp(g_FileTypes[i].extension, extension.CStr()) == 0) return i;
    return VhFileTypeFallbackRow;
}

VhString VhFileSpec::GetExtensionOfKind(int32_t kind)
{
    if (kind == 0) return VhString();
    for (int32_t i = 0; i < VhFileTypeFallbackRow; ++i)
        if (g_FileTypes[i].kind == kind) return VhString(g_FileTypes[i].extension);
    return VhString();
}

VhString VhFileSpec::GetPatternsOfKind(int32_t kind)
{
    // Kind 6 gives "*.jpg;*.jpeg", although "jpg" has two rows. Kind 0 and a kind without an
    // extension give an empty text.
    std::vector<std::string> patterns;
    for (int32_t i = 0; kind != 0 && i < VhFileTypeFallbackRow; ++i)
    {
        const FileTypeRow& row = g_FileTypes[i];
        const std::string pattern = std::string("*.") + row.extension;
        // Types that share an extension list it once.
        if (row.kind == kind && *row.extension &&
            std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
            patterns.push_back(pattern);
    }
    std::string text;
    for (const std::string& pattern : patterns)
        text += (text.empty() ? "" : ";") + pattern;
    return Vh(text);
}

bool VhFileSpec::IsAbsolutePath(const VhString& path)
{
    const std::string p = Str(path);
    if (p.empty()) return false;
    if (p[0] == '/' || p[0] == '\\' || p[0] == ':') return true;
    // A drive letter counts only with a slash behind it: "C:/a" is absolute, "C:a" is not.
    return p.size() >= 3 && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

VhString VhFileSpec::ToSlashes(const VhString& path)
{
    std::string p = Str(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return Vh(p);
}

VhString VhFileSpec::ToBackslashes(const VhString& path)
{
    std::string p = Str(path);
    for (char& c : p)
        if (c == '/') c = '\\';
    return Vh(p);
}

void VhFileSpec::SetFolder(int32_t folderKind)
{
    const VhString name = GetFileName();
    if (folderKind < 0 || folderKind >= VhFolderKindCount || folderKind == VhFolderKindInvalid)
        VH_THROW(VhArgErr);
    std::string folder = BaseFolderOfKind(folderKind);
    for (char& c : folder)
        if (c == '\\') c = '/';
    // A sub-folder set for the kind takes the place of the default one.
    std::string appendix = g_KindSubFolders[folderKind];
    if (appendix.empty())
    {
        if (TakesAppFolder(folderKind))
            appendix = g_AppFolderName;
        else if (folderKind == VhFolderKindMaker)
            appendix = "Varnholt";
    }
    // A missing folder is created only when a sub-folder was added. With the base "/base", the
    // sub-folder "App" and the file name "a.xml" the path becomes "/base/App/a.xml".
    if (!appendix.empty())
    {
        // An empty base gets no slash, which would put the sub-folder at the root.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        folder += appendix;
        VhFileSpec made;
        made.SetPath(Vh(folder));
        if (!DirExists(made)) VhSystem::CreateDirectoryTree(made);
    }
    SetDirAndName(Vh(folder), name);
}

VhString VhFileSpec::GetAppFolderName()
{
    return Vh(g_AppFolderName);
}

void VhFileSpec::SetAppFolderName(const VhString& name)
{
    // Only later SetFolder calls see the new name; existing paths stay.
    g_AppFolderName = Str(name);
}

VhString VhFileSpec::GetKindSubFolder(int32_t kind)
{
    if (kind < 0 || kind >= VhFolderKindCount) VH_THROW(VhIndexError);
    return Vh(g_KindSubFolders[kind]);
}

void VhFileSpec::SetKindSubFolder(int32_t kind, const VhString& name)
{
    if (kind < 0 || kind >= VhFolderKindCount) VH_THROW(VhIndexError);
    g_KindSubFolders[kind] = Str(name);
}

void VhFileSpec::MakeUnique()
{
    // The parts are taken once, before the loop changes the path, so the numbers do not pile up:
    // "a.icc" is followed by "a_001.icc" and then "a_002.icc". The name is only tested, not
    // claimed.
    const std::string folder = Str(GetDirectory());
    const std::string base = Str(GetBaseName());
    const std::string extension = Str(GetExtension());
    for (int32_t n = 1; VhSystem::FileExists(*this); ++n)
    {
        // "%s%s_%03d.%s", built without the length limit of the formatter.
        char number[16];
        snprintf(number, sizeof number, "_%03d.", n);
        SetPath(Vh(folder + base + number + extension));
    }
}

VhFileSpec VhFileSpec::MakeTempFileSpec(const VhString& name, int32_t kind, bool unique,
                                        bool withProcessId)
{
    for (int32_t attempt = 0; attempt < 100; ++attempt)
    {
        std::string fileName = "_VhTMPF_" + Str(name);
        if (unique)
            fileName.append("_")
                .append(std::to_string(VhSystem::GetClock()))
                .append("_")
                .append(std::to_string(getpid()));
        else if (withProcessId)
            fileName.append("_").append(std::to_string(getpid()));
        // The clock may not have moved since the last attempt, so the attempt number makes the
        // name differ.
        if (attempt > 0) fileName.append("_").append(std::to_string(attempt));
        if (kind == 0) fileName += ".tmp";
        VhFileSpec spec;
        spec.SetFolder(VhFolderKindTemporary);
        spec.SetDirAndName(spec.GetDirectory(), Vh(fileName));
        if (kind != 0) spec.SetFileKind(kind);
        if (!unique) return spec;
        // Creating the file claims the name, so nobody can slip in between test and use.
        const int fd = open(spec.GetPath().CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            // The empty file stays on disk to hold the name; removing it is left to the caller.
            close(fd);
            return spec;
        }
        // Another name does not help against errors such as a missing folder, so the spec is
        // returned unclaimed. After 100 taken names the function throws.
        if (errno != EEXIST) return spec;
    }
    VH_THROW(VhGeneralErr);
}

VhFileInfo::VhFileInfo(const VhString& path)
{
    if (!path.IsEmpty()) SetPath(path);
}

VhString VhMakeLegalFileName(const VhString& text)
{
    std::string s = Str(text);
    const char* trim = " \n\r\t";
    // Outer blanks are trimmed before the replacement, or tabs and newlines at the ends would turn
    // into underscores: " a/b:c" with a newline behind it becomes "a_b_c". Text of blanks alone
    // gives an empty name.
    const size_t first = s.find_first_not_of(trim);
    if (first == std::string::npos) return VhString("");
    s = s.substr(first, s.find_last_not_of(trim) - first + 1);
    for (char& c : s)
        if (c == '<' || c == '*' || c == '?' || c == '"' || c == '/' || c == '\\' || c == ':' ||
            c == '|' || c == '\t' || c == '\n' || c == '\r')
            c = '_';
    return Vh(s);
}
