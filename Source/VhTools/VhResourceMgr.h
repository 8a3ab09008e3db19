#pragma once

#include "VhFileSpec.h"
#include "VhIterateDir.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhDataBase;
class VhMatrix;

// Named data (measurements, chart references, stored texts) found by category and name in an
// ordered list of folders and an ordered list of data bases. A resource text that starts with
// "file:" refers to a file. Filled at start and read afterwards on the main thread; not locked.
class VhResourceMgr
{
public:
    // Made on first use.
    static VhResourceMgr* GetInstance();
    // Releases the instance and its data bases, so the next GetInstance starts empty.
    static void DeleteInstance();

    VhResourceMgr();
    VhResourceMgr(const VhResourceMgr&) = delete;
    VhResourceMgr& operator=(const VhResourceMgr&) = delete;
    virtual ~VhResourceMgr();

    // The folder or data base added last is searched first.
    void AddFolder(const VhString& path);
    // Retains the data base.
    void AddDataBase(VhDataBase* dataBase);
    void SetStoreFolder(const VhString& path);
    VhString GetStoreFolder() const { return m_StoreFolder; }
    // Releases the previous store data base and retains the new one (null allowed).
    void SetStoreDataBase(VhDataBase* dataBase);

    int32_t GetFolderCount() const { return m_Folders.GetCount(); }
    VhString GetFolder(int32_t index) const { return m_Folders.GetAt(index); }
    int32_t GetDataBaseCount() const { return m_DataBases.GetCount(); }

    // The first data base holding "category/name" or "name"; none gives null and an empty key. No
    // reference is added.
    VhDataBase* FindDataBaseResource(const VhString& category, const VhString& name,
                                     VhString& key) const;
    // A spec with an empty path when no folder holds the resource.
    VhFileSpec FindFileResource(const VhString& category, const VhString& name) const;
    // A data-base value before a file's content; VhResourceNotFound ("category/name") for none.
    VhString GetResource(const VhString& category, const VhString& name) const;
    // GetResource, with a "file:" reference replaced by the content of the file it names.
    VhString GetResourceContent(const VhString& category, const VhString& name) const;
    // The content read as chart text; defined with the chart reader of the engine.
    VhMatrix GetResourceMatrix(const VhString& category, const VhString& name) const;
    // Data-base keys first, then the base names of the files; nothing is de-duplicated.
    VhRefArray<VhString> EnumResources(const VhString& category) const;
    // Returns the name. The file form writes storeFolder/category/name; the folder must exist.
    VhString StoreResource(const VhString& category, const VhString& name, const VhString& data,
                           bool toDataBase);
    // Stores "file:" and the file spec's path under its base name.
    VhString StoreFileResource(const VhString& category, const VhFileSpec& spec, bool toDataBase);
    // Only file resources can be deleted; a data-base resource throws VhUndefProc.
    void DeleteResource(const VhString& category, const VhString& name);

private:
    VhRefArray<VhString> m_Folders;
    VhRefArray<VhDataBase*> m_DataBases;
    VhString m_StoreFolder;
    VhDataBase* m_StoreDataBase = nullptr;
};

// Finds the first file of a walk whose base name equals the wanted name (case counts).
class VhIterateDirFindResource : public VhIterateDir
{
public:
    explicit VhIterateDirFindResource(const VhString& wanted) : m_Wanted(wanted) {}
    void HandleEntry(VhFileInfo& info) override;
    const VhFileSpec& GetFound() const { return m_Found; }

private:
    VhString m_Wanted;
    VhFileSpec m_Found;
};

// Appends the base name of every file of a walk to a list.
class VhIterateDirEnumResources : public VhIterateDir
{
public:
    explicit VhIterateDirEnumResources(VhRefArray<VhString>& names) : m_Names(names) {}
    void HandleEntry(VhFileInfo& info) override;

private:
    VhRefArray<VhString>& m_Names;
};
