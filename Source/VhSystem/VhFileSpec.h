#pragma once

#include "VhDateTime.h"
#include "VhString.h"

#include <cstdint>

// A four-character code, first letter in the most significant byte: VhFourCC("TEXT").
constexpr uint32_t VhFourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Where VhFileSpec::SetFolder places a name. The numbers travel in messages and settings.
enum VhFolderKind : int32_t
{
    VhFolderKindNone = 0,                   // the name is the path
    VhFolderKindInstalledProfiles = 1,      // colour profiles; a profile saved here is installed
    VhFolderKindSystemProfiles = 2,         // colour profiles, first choice to save or look up
    VhFolderKindSystemProfilesFallback = 3, // colour profiles when the first cannot be written
    VhFolderKindAppData = 4,                // per-user application data + application sub-folder
    VhFolderKindDocuments = 5,              // the user's documents
    VhFolderKindTemporary = 6,              // temporary folder + application sub-folder
    VhFolderKindBareName = 7,               // no folder, as VhFolderKindNone
    VhFolderKindLogs = 8,                   // per-user application data + application sub-folder
    VhFolderKindSharedDocuments = 9,        // per-user data + application sub-folder (writable)
    VhFolderKindUserData = 10,              // per-user application data itself
    VhFolderKindInvalid = 11,               // refused with VhArgErr
    VhFolderKindResources = 12,             // program folder + "/Resources"
    VhFolderKindProgram = 13,               // folder of the running program
    VhFolderKindTestCharts = 14,            // program folder, where the test charts ship
    VhFolderKindProgramAlias = 15,          // program folder
    VhFolderKindProgramFiles = 16,          // where programs are installed
    VhFolderKindMaker = 17,                 // per-user application data + the maker's folder
    VhFolderKindUserDataAlias = 18,         // per-user application data itself
    VhFolderKindWindows = 19,               // the Windows folder
    VhFolderKindWindowsSystem = 20,         // the Windows system folder
    VhFolderKindWindowsAlias = 21,          // the Windows folder
};
constexpr int32_t VhFolderKindCount = 22;
// The last row of the file-type table: never found by a search, returned when one fails.
constexpr int32_t VhFileTypeFallbackRow = 50;

// A file or folder path ('/' separators) with the Mac-style type and creator codes that follow its
// extension through the file-type table.
class VhFileSpec
{
public:
    VhFileSpec() = default;
    // VhFolderKindNone takes the name as the path; another kind places the name in that folder.
    explicit VhFileSpec(const VhString& name, int32_t folderKind = VhFolderKindNone);
    VhFileSpec(const VhFileSpec&) = default;
    VhFileSpec& operator=(const VhFileSpec&) = default;
    virtual ~VhFileSpec() = default;

    VhString GetPath() const { return m_Path; }
    // Linux takes the '/' form as it is.
    VhString GetNativePath() const { return m_Path; }
    VhString GetDirectory() const;
    VhString GetFileName() const;
    bool HasFileName() const;
    VhString GetExtension() const;
    VhString GetBaseName() const;
    uint32_t GetType() const { return m_Type; }
    uint32_t GetCreator() const { return m_Creator; }

    void SetPath(const VhString& path);
    void SetFileName(const VhString& name);
    void SetDirectory(const VhString& folder);
    void SetDirAndName(const VhString& folder, const VhString& name);
    void SetBaseName(const VhString& name);
    void SetExtension(const VhString& extension);
    void EnsureProfileExtension(const VhString& extension);

    int32_t GetFileKind() const;
    // Kind 0 guesses the type from the last '.' of the path.
    void SetFileKind(int32_t kind);
    void ApplyTypeExtension();
    void SetCreator(uint32_t creator);
    void UpdateCreator();

    static int32_t FindExtensionRow(const VhString& extension);
    static VhString GetExtensionOfKind(int32_t kind);
    // The file-dialog patterns of a kind's extensions, "*.txt;*.text;...".
    static VhString GetPatternsOfKind(int32_t kind);
    static bool IsAbsolutePath(const VhString& path);
    static VhString ToSlashes(const VhString& path);
    static VhString ToBackslashes(const VhString& path);

    void SetFolder(int32_t folderKind);
    static VhString GetAppFolderName();
    static void SetAppFolderName(const VhString& name);
    static VhString GetKindSubFolder(int32_t kind);
    static void SetKindSubFolder(int32_t kind, const VhString& name);

    // Appends _001, _002 ... to the base name until no file of that name exists.
    void MakeUnique();
    // "_VhTMPF_" and the name in the temporary folder; with the unique flag the file is created
    // empty (exclusively) so that the name stays ours.
    static VhFileSpec MakeTempFileSpec(const VhString& name, int32_t kind, bool unique,
                                       bool withProcessId);

private:
    VhString m_Path;
    uint32_t m_Type = 0;
    uint32_t m_Creator = 0;
};

// Byte comparison of the paths; type and creator are not compared.
bool operator==(const VhFileSpec& a, const VhFileSpec& b);
bool operator!=(const VhFileSpec& a, const VhFileSpec& b);

// What a directory listing knows about an entry.
class VhFileInfo : public VhFileSpec
{
public:
    VhFileInfo() = default;
    explicit VhFileInfo(const VhFileSpec& spec) : VhFileSpec(spec) {}
    explicit VhFileInfo(const VhString& path);

    void SetCreated(const VhDateTime& date) { created = date; }
    VhDateTime GetCreated() const { return created; }
    void SetModified(const VhDateTime& date) { modified = date; }
    VhDateTime GetModified() const { return modified; }
    bool GetFlag() const { return isFile; }
    void SetFlag(bool file) { isFile = file; }
    void SetSize(int64_t bytes) { size = bytes; }
    int64_t GetSize() const { return size; }

    VhDateTime created;
    VhDateTime modified;
    bool isFile = true;
    int64_t size = 0;
};

// Blanks and line ends cut from both ends; characters a file name cannot hold become '_'.
VhString VhMakeLegalFileName(const VhString& text);
