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

constexpr int32_t VhFolderKindCount = 22;
// The last row of the file-type table: never found by a search, returned when one fails.
constexpr int32_t VhFileTypeFallbackRow = 50;

// A file or folder path ('/' separators) with the Mac-style type and creator codes that follow its
// extension through the file-type table.
class VhFileSpec
{
public:
    VhFileSpec() = default;
    // Folder kind 0 takes the name as the path; another kind places the name in that folder.
    explicit VhFileSpec(const VhString& name, int32_t folderKind = 0);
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
