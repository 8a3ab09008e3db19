#pragma once

#include "VhFileSpec.h"
#include "VhRefArray.h"
#include "VhSort.h"

#include <cstdint>
#include <string>

// Walks a folder and, to a depth, its sub-folders; every entry goes to HandleEntry. Folders are
// reported before their contents; entries come in the file system's order.
class VhIterateDir
{
public:
    explicit VhIterateDir(int32_t options = 0) : m_Options(options) {}
    virtual ~VhIterateDir() = default;

    // Depth 1 lists the folder itself, 0 or less nothing. With the throw flag an error of the top
    // folder throws a VhError whose code is the errno value; sub-folders never throw.
    virtual void Iterate(const VhFileSpec& folder, int32_t depth, bool throwOnError);
    // Ends the walk before its next entry; may be called from the entry handler.
    virtual void Stop() { m_Stopped = true; }
    virtual bool IsStopped() const { return m_Stopped; }
    virtual void OnEntry(VhFileInfo& info) { HandleEntry(info); }
    virtual void HandleEntry(VhFileInfo& info) = 0;

protected:
    bool m_Stopped = false;
    int32_t m_Options = 0;

private:
    void Walk(const std::string& folder, int32_t depth, bool throwOnError);
};

// Collects the files and the folders of a walk in two lists.
class VhIterateDirGetFiles : public VhIterateDir
{
public:
    explicit VhIterateDirGetFiles(int32_t options = 0) : VhIterateDir(options) {}

    void HandleEntry(VhFileInfo& info) override;
    void Clear();

    int32_t GetFileCount() const { return m_Files.GetCount(); }
    int32_t GetFolderCount() const { return m_Folders.GetCount(); }
    VhFileSpec GetFile(int32_t index) const { return m_Files.GetAt(index); }
    VhFileInfo GetFileInfo(int32_t index) const { return m_Files.GetAt(index); }
    VhFileSpec GetFolder(int32_t index) const { return m_Folders.GetAt(index); }
    const VhRefArray<VhFileInfo>& GetFiles() const { return m_Files; }
    const VhRefArray<VhFileSpec>& GetFolders() const { return m_Folders; }

    void SortFiles(bool ignoreCase, bool byFileName, bool natural);

protected:
    VhRefArray<VhFileInfo> m_Files;
    VhRefArray<VhFileSpec> m_Folders;
};

// Sort order over a list of file entries: by full path or file name, optionally without regard to
// case and with runs of digits compared as numbers.
class VhSortFileInfoClass : public VhSortClass
{
public:
    VhSortFileInfoClass(VhRefArray<VhFileInfo>& files, bool ignoreCase, bool byFileName,
                        bool natural)
        : m_Files(files), m_IgnoreCase(ignoreCase), m_ByFileName(byFileName), m_Natural(natural)
    {
    }

    int32_t Count() override { return m_Files.GetCount(); }
    int32_t Compare(int32_t i, int32_t j) override;
    void Swap(int32_t i, int32_t j) override;

    // Negative, 0 or positive, as the sort compares two texts.
    static int32_t CompareTexts(const char* a, const char* b, bool ignoreCase, bool natural);

private:
    VhRefArray<VhFileInfo>& m_Files;
    bool m_IgnoreCase;
    bool m_ByFileName;
    bool m_Natural;
};
