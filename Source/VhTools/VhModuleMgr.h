#pragma once

#include "VhFileSpec.h"
#include "VhIterateDir.h"
#include "VhPlugin.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhDataBase;
class VhLibrary;
class VhStream;

// One class that can be created by name.
struct VhModuleEntry
{
    VhModuleCreateFunc create = nullptr;
    VhModuleDestroyFunc destroy = nullptr;
    VhString className;
    VhString baseName;
    // The slot of the library that registered the class; -1 for a built-in class.
    int32_t libraryIndex = -1;
};

// The process-wide registry of classes created by name, and the plug-in libraries that register
// theirs. An object made through the manager goes back to it, so the library that made it frees
// it. Used on the main thread only.
class VhModuleMgr
{
public:
    // The first manager made becomes the process-wide one.
    VhModuleMgr();
    VhModuleMgr(const VhModuleMgr&) = delete;
    VhModuleMgr& operator=(const VhModuleMgr&) = delete;

    // VhClassNotRegistered, with the class name as text, when no object can be made.
    virtual void* CreateObject(const VhString& className);
    virtual void DestroyObject(const VhString& className, void* object);
    // Calls "UnRegisterModules", drops the library's classes and unloads it; nothing for null.
    virtual void UnloadLibrary(VhLibrary* library);
    // Loads one ".so" plug-in and lets it register its classes; VhLibraryNLoadErr when it cannot
    // be loaded.
    virtual void LoadLibrary(const VhFileSpec& spec);
    // Loads every ".so" of the folder (depth 1: the folder itself) and the libraries named in
    // "Plugins" list files; throws VhLibraryNLoadErr naming the files that failed, after loading
    // all the others.
    virtual void LoadLibraries(const VhFileSpec& folder, int32_t depth);
    // Each value names a library in the folder ("one.dll" is "libone.so"); names holding a folder
    // are refused. Errors are swallowed; failed names go to the failure list.
    virtual void LoadLibraryList(const VhDataBase& list, const VhFileSpec& folder);
    virtual void UnloadAll();
    // Unloads the library of the class and loads it again from its file.
    virtual void ReloadLibraryOf(const VhString& className);
    virtual int32_t GetCount() const;
    // VhIndexError for a bad index.
    virtual void GetEntry(int32_t index, VhString& className, VhString& baseName) const;
    virtual void Unregister(const VhString& className);
    // One line per entry of that base name (every entry for an empty filter).
    virtual void List(VhStream& stream, const VhString& baseFilter) const;
    // Destroying the manager unloads every library.
    virtual ~VhModuleMgr();

    // Nothing without a create function or a class name. A registered name is replaced in place.
    int32_t Register(VhModuleCreateFunc create, VhModuleDestroyFunc destroy, const char* className,
                     const char* baseName);
    // -1 when the class is not registered.
    int32_t FindEntry(const VhString& className) const;
    VhString GetBaseName(int32_t index) const;
    // Null for a built-in class or a negative index; VhIndexError past the entries.
    VhLibrary* GetLibraryOf(int32_t index) const;
    // The library list; an unloaded library leaves a null slot that the next one takes.
    int32_t GetLibraryCount() const { return m_Libraries.GetCount(); }
    // VhIndexError for a bad slot.
    VhLibrary* GetLibrary(int32_t slot) const { return m_Libraries.GetAt(slot); }
    // Libraries whose path matches one of the wildcard patterns are not loaded.
    void AddIgnorePattern(const VhString& pattern);
    // File names of the libraries that failed since the last folder load, joined by ", ".
    VhString GetLoadFailures() const { return m_Failures; }

    static VhModuleMgr* GetInstance();
    static void DeleteInstance();
    // The one folder plug-ins are loaded from: "PlugIns" in the application's folder.
    static VhFileSpec GetPlugInFolder();

private:
    void AddFailure(const VhString& name);
    void RemoveEntriesOf(int32_t librarySlot);

    VhRefArray<VhModuleEntry> m_Entries;
    VhRefArray<VhLibrary*> m_Libraries;
    VhRefArray<VhString> m_IgnorePatterns;
    int32_t m_CurrentLibrary = -1;
    VhString m_Failures;
};

// The directory walk of a folder load.
class VhLoadLibraries : public VhIterateDir
{
public:
    explicit VhLoadLibraries(VhModuleMgr* manager, int32_t options = 0)
        : VhIterateDir(options), m_Manager(manager)
    {
    }
    void HandleEntry(VhFileInfo& info) override;

private:
    VhModuleMgr* m_Manager;
};

// The record handed to every plug-in's "InitPlugin" from now on; the caller keeps it alive.
void VhModuleMgrSetHostServices(const VhHostServices* services);
const VhHostServices* VhModuleMgrGetHostServices();
// The callbacks handed to plug-ins; each makes the process-wide manager when there is none.
// They never throw: the create callback gives null for a class that cannot be made.
int32_t VhModuleMgrRegisterCallback(VhModuleCreateFunc create, VhModuleDestroyFunc destroy,
                                    const char* className, const char* baseName);
void VhModuleMgrUnregisterCallback(VhModuleCreateFunc create, VhModuleDestroyFunc destroy,
                                   const char* className);
void* VhModuleMgrCreateCallback(const char* className);

// Runs a "Generic Module" class: VhNotFound when it is not registered, VhArgErr for another base.
VhString VhCallGenericModule(const VhString& className, const VhString& text1,
                             const VhString& text2);
