/*
 * Keeps a table of classes by name, each with its create and destroy functions, filled by direct
 * Register calls and by plug-in libraries. LoadLibraries walks a folder, LoadLibrary opens each
 * plug-in and calls its "RegisterModules", and that calls back into Register while
 * m_CurrentLibrary tells which library slot the classes belong to. Entries refer to libraries by
 * slot number, so unloading empties a slot instead of removing it from the middle. The free
 * functions at the end reach the one global manager and keep exceptions away from plug-in code.
 */
#include "VhModuleMgr.h"

#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLibrary.h"
#include "VhStream.h"
#include "VhSystem.h"

#include <cstring>
#include <exception>

namespace
{
// The first manager constructed; its own destructor clears it.
VhModuleMgr* g_ModuleMgr = nullptr;
// Not owned. A plug-in gets this pointer only if it is set before that plug-in is loaded.
const VhHostServices* g_HostServices = nullptr;
// Tried once per process; when it loads it stays loaded.
bool g_DizuzoTried = false;
VhLibrary* g_Dizuzo = nullptr;

constexpr const char* kGenericModule = "Generic Module";
constexpr int32_t kGenericOutputSize = 4096;
// Two below the buffer size, so a module that fills its whole capacity still leaves zero bytes
// behind its text.
constexpr int32_t kGenericCapacity = 4094;

// Compares with case, so ".SO" does not match ".so"; a tail longer than the text gives false.
bool EndsWith(const VhString& text, const char* tail)
{
    const int32_t length = text.Length();
    const int32_t tailLength = static_cast<int32_t>(std::strlen(tail));
    return length >= tailLength && std::strcmp(text.CStr() + (length - tailLength), tail) == 0;
}

// The current library index stays set only while a plug-in's "RegisterModules" runs.
class CurrentLibrary
{
public:
    CurrentLibrary(int32_t& current, int32_t slot) : m_Current(current) { m_Current = slot; }
    // Runs on a throw as well, so classes registered later are not credited to this plug-in.
    ~CurrentLibrary() { m_Current = -1; }
    CurrentLibrary(const CurrentLibrary&) = delete;
    CurrentLibrary& operator=(const CurrentLibrary&) = delete;

private:
    int32_t& m_Current;
};

void LoadDizuzo()
{
    if (g_DizuzoTried) return;
    // Set before the attempt, so a failed load is not tried again.
    g_DizuzoTried = true;
    try
    {
        g_Dizuzo = VhLoadLibrary(VhLibraryFileSpec("DIZUZO.dll"));
    }
    catch (...)
    {
        g_Dizuzo = nullptr;
    }
}
} // namespace

VhModuleMgr::VhModuleMgr()
{
    if (!g_ModuleMgr) g_ModuleMgr = this;
}

VhModuleMgr::~VhModuleMgr()
{
    try
    {
        UnloadAll();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Unloading the plug-in libraries failed: %s", error.GetMessage());
    }
    catch (const std::exception& error)
    {
        VhDebugPrintf(3, "Unloading the plug-in libraries failed: %s", error.what());
    }
    catch (...)
    {
        VhDebugPrintf(3, "Unloading the plug-in libraries failed");
    }
    // Cleared only after UnloadAll, because plug-ins unregister through GetInstance, which would
    // create a second manager if the pointer were already null.
    if (g_ModuleMgr == this) g_ModuleMgr = nullptr;
}

VhModuleMgr* VhModuleMgr::GetInstance()
{
    // The constructor stores the new object in g_ModuleMgr, so the result of new is not needed
    // here.
    if (!g_ModuleMgr) new VhModuleMgr;
    return g_ModuleMgr;
}

void VhModuleMgr::DeleteInstance()
{
    // Does nothing without a manager; after a deletion the next GetInstance starts with a new one.
    delete g_ModuleMgr;
}

VhFileSpec VhModuleMgr::GetPlugInFolder()
{
    VhFileSpec folder;
    folder.SetPath(VhSystem::GetApplicationFile().GetDirectory() + "/PlugIns");
    return folder;
}

int32_t VhModuleMgr::Register(VhModuleCreateFunc create, VhModuleDestroyFunc destroy,
                              const char* className, const char* baseName)
{
    // destroy may be null, in which case DestroyObject leaves the object alone.
    if (!create || !className || !*className) return -1;
    VhModuleEntry entry;
    entry.create = create;
    entry.destroy = destroy;
    entry.className = className;
    entry.baseName = baseName ? baseName : "";
    entry.libraryIndex = m_CurrentLibrary;
    const int32_t index = FindEntry(entry.className);
    if (index >= 0)
    {
        // A plug-in may stand in for a class the engine builds in; say so, it changes behaviour.
        if (m_Entries.GetAt(index).create != create)
            VhDebugPrintf(0, "VhModuleMgr: '%s' registered again replaces the class registered "
                             "before", className);
        // Replaced in place, so the index stays the same. The entry now belongs to the new
        // library, and unloading that removes the class altogether; the earlier registration does
        // not come back.
        m_Entries[index] = entry;
        return index;
    }
    m_Entries.Append(entry);
    return m_Entries.GetCount() - 1;
}

void VhModuleMgr::Unregister(const VhString& className)
{
    const int32_t index = FindEntry(className);
    // Later entries move down by one, so indices obtained before this call no longer hold.
    if (index >= 0) m_Entries.RemoveAt(index);
}

int32_t VhModuleMgr::FindEntry(const VhString& className) const
{
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
    {
        // Register replaces an entry of the same name, so at most one can match.
        if (m_Entries.GetAt(i).className == className) return i;
    }
    return -1;
}

int32_t VhModuleMgr::GetCount() const
{
    return m_Entries.GetCount();
}

void VhModuleMgr::GetEntry(int32_t index, VhString& className, VhString& baseName) const
{
    const VhModuleEntry entry = m_Entries.GetAt(index);
    className = entry.className;
    baseName = entry.baseName;
}

VhString VhModuleMgr::GetBaseName(int32_t index) const
{
    return m_Entries.GetAt(index).baseName;
}

VhLibrary* VhModuleMgr::GetLibraryOf(int32_t index) const
{
    if (index < 0) return nullptr;
    // Classes registered outside a plug-in have a negative slot and yield null.
    const int32_t slot = m_Entries.GetAt(index).libraryIndex;
    if (slot < 0 || slot >= m_Libraries.GetCount()) return nullptr;
    return m_Libraries.GetAt(slot);
}

void VhModuleMgr::AddIgnorePattern(const VhString& pattern)
{
    m_IgnorePatterns.Append(pattern);
}

void* VhModuleMgr::CreateObject(const VhString& className)
{
    const int32_t index = FindEntry(className);
    void* object = nullptr;
    if (index >= 0)
    {
        const VhModuleCreateFunc create = m_Entries.GetAt(index).create;
        if (create) object = create(nullptr);
    }
    // Reached for an unknown class and also when the create function returns null, so callers
    // never get a null object.
    if (!object) VH_THROW_MSG(VhClassNotRegistered, className.CStr());
    return object;
}

void VhModuleMgr::DestroyObject(const VhString& className, void* object)
{
    const int32_t index = FindEntry(className);
    // The destroy function is looked up by name at this moment, so an object has to be destroyed
    // while its class is still registered.
    if (index < 0) return;
    const VhModuleDestroyFunc destroy = m_Entries.GetAt(index).destroy;
    if (destroy) destroy(object);
}

void VhModuleMgr::AddFailure(const VhString& name)
{
    if (!m_Failures.IsEmpty()) m_Failures += ", ";
    m_Failures += name;
}

void VhModuleMgr::LoadLibrary(const VhFileSpec& spec)
{
    const VhString path = spec.GetPath();
    for (int32_t i = 0; i < m_IgnorePatterns.GetCount(); ++i)
    {
        // An ignored library is not a failure: the call returns normally and adds nothing to
        // m_Failures.
        if (path.MatchesWildcard(m_IgnorePatterns.GetAt(i)))
        {
            VhDebugPrintf(0, "Ignored library %s\n", path.CStr());
            return;
        }
    }
    const VhString fileName = spec.GetFileName();
    if (fileName.Find("VhZEROdader") >= 0) LoadDizuzo();

    // Only shared objects are plug-ins; anything else is not handed to the loader.
    VhLibrary* library = EndsWith(fileName, ".so") ? VhLoadLibrary(spec) : nullptr;
    if (!library)
    {
        // Recorded as well as thrown, because the folder walk swallows the exception and
        // LoadLibraries builds its report from m_Failures.
        AddFailure(fileName);
        VH_THROW_MSG(VhLibraryNLoadErr, (VhString("Couldn't load library: ") + path).CStr());
    }
    VhDebugPrintf(1, "Loaded library %s\n", path.CStr());

    // Takes a slot emptied by UnloadLibrary if there is one. With slots A, null, C the new library
    // goes to 1, and entries pointing at 0 and 2 stay right.
    int32_t slot = m_Libraries.IndexOf(nullptr);
    if (slot >= 0)
        m_Libraries[slot] = library;
    else
    {
        m_Libraries.Append(library);
        slot = m_Libraries.GetCount() - 1;
    }

    const auto initPlugin = reinterpret_cast<VhInitPluginFunc>(library->GetProc("InitPlugin"));
    // Comes before "RegisterModules", so a plug-in already has the host services while it
    // registers its classes.
    if (initPlugin && g_HostServices) initPlugin(g_HostServices);
    const auto registerModules =
        reinterpret_cast<VhRegisterModulesFunc>(library->GetProc("RegisterModules"));
    // A library without this function stays loaded but contributes no classes.
    if (registerModules)
    {
        const CurrentLibrary current(m_CurrentLibrary, slot);
        registerModules(&VhModuleMgrRegisterCallback);
    }
}

void VhModuleMgr::LoadLibraries(const VhFileSpec& folder, int32_t depth)
{
    // Emptied first, so the error below names only libraries that failed in this walk.
    m_Failures = VhString();
    VhLoadLibraries walk(this);
    try
    {
        walk.Iterate(folder, depth, false);
    }
    catch (...)
    {
    }
    if (!m_Failures.IsEmpty())
        VH_THROW_MSG(VhLibraryNLoadErr,
                     (VhString("Couldn't load librarie(s): ") + m_Failures).CStr());
}

void VhModuleMgr::LoadLibraryList(const VhDataBase& list, const VhFileSpec& folder)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhString name = list.GetValueAt(i);
        if (name.IsEmpty()) continue;
        // A list file names libraries beside it, never a path that leads elsewhere.
        if (name.FindFirstOf("/\\") >= 0 || name.Find("..") >= 0)
        {
            VhDebugPrintf(0, "Refused plug-in name \"%s\" in %s\n", name.CStr(),
                          folder.GetPath().CStr());
            // A refused name appears in the final report like a library that could not be loaded,
            // and the rest of the list still gets its turn.
            AddFailure(name);
            continue;
        }
        try
        {
            LoadLibrary(VhLibraryFileSpec(name, folder.GetPath()));
        }
        catch (...)
        {
        }
    }
}

void VhLoadLibraries::HandleEntry(VhFileInfo& info)
{
    if (!info.isFile) return;
    // Errors stop at the single entry, so one bad plug-in does not end the walk over the others.
    try
    {
        if (info.GetFileKind() == 1 && info.GetBaseName() == "Plugins")
        {
            VhDataBase list;
            list.ReadFile(info);
            VhFileSpec folder;
            folder.SetPath(info.GetDirectory());
            m_Manager->LoadLibraryList(list, folder);
        }
        else if (EndsWith(info.GetFileName(), ".so"))
            m_Manager->LoadLibrary(info);
        else
            VhDebugPrintf(1, "Not a plug-in library: %s\n", info.GetPath().CStr());
    }
    catch (...)
    {
    }
}

void VhModuleMgr::RemoveEntriesOf(int32_t librarySlot)
{
    const VhLibrary* library = m_Libraries.GetAt(librarySlot);
    // Runs backwards, because RemoveAt moves later entries down and a forward loop would step over
    // the one after each removal.
    for (int32_t i = m_Entries.GetCount() - 1; i >= 0; --i)
    {
        const int32_t slot = m_Entries.GetAt(i).libraryIndex;
        // Compares the library and not the slot number, so entries go even if the same library
        // sits in several slots.
        if (slot >= 0 && slot < m_Libraries.GetCount() && m_Libraries.GetAt(slot) == library)
            m_Entries.RemoveAt(i);
    }
}

void VhModuleMgr::UnloadLibrary(VhLibrary* library)
{
    if (!library) return;
    const auto unregisterModules =
        reinterpret_cast<VhUnRegisterModulesFunc>(library->GetProc("UnRegisterModules"));
    // Has to happen while the library is still there, since the function lies in its code.
    if (unregisterModules) unregisterModules(&VhModuleMgrUnregisterCallback);
    const int32_t slot = m_Libraries.IndexOf(library);
    // The entries hold function pointers into the library, so they go before it is deleted, even
    // if the plug-in did not unregister them.
    if (slot >= 0) RemoveEntriesOf(slot);
    for (int32_t i = 0; i < m_Libraries.GetCount(); ++i)
    {
        // Nulled, not removed, to keep the other slot numbers valid. Clearing each slot with this
        // pointer also keeps UnloadAll from deleting the library twice.
        if (m_Libraries.GetAt(i) == library) m_Libraries[i] = nullptr;
    }
    VhLibrary::Delete(library);
}

void VhModuleMgr::UnloadAll()
{
    while (m_Libraries.GetCount() > 0)
    {
        // Goes from the last slot to the first; for an emptied slot UnloadLibrary returns at once
        // and only the slot is dropped.
        UnloadLibrary(m_Libraries.GetLast());
        m_Libraries.RemoveLast();
    }
}

void VhModuleMgr::ReloadLibraryOf(const VhString& className)
{
    const int32_t index = FindEntry(className);
    VhLibrary* library = index >= 0 ? GetLibraryOf(index) : nullptr;
    if (!library) return;
    // Copied first, because UnloadLibrary deletes the object that holds it. If the load then
    // throws, the library's classes stay unregistered.
    const VhFileSpec spec = library->GetFileSpec();
    UnloadLibrary(library);
    LoadLibrary(spec);
}

void VhModuleMgr::List(VhStream& stream, const VhString& baseFilter) const
{
    int32_t listed = 0;
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
    {
        const VhModuleEntry entry = m_Entries.GetAt(i);
        if (!baseFilter.IsEmpty() && entry.baseName != baseFilter) continue;
        // Numbers only the printed lines: if the filter lets entries 2 and 5 through, they are
        // listed as 0 and 1, so these are not table indices.
        stream << listed++ << ": " << entry.className << " " << entry.baseName;
        const VhLibrary* library = GetLibraryOf(i);
        if (library)
            stream << " from " << library->GetFileSpec().GetPath();
        else
            stream << " internal";
        stream << "\n";
    }
}

void VhModuleMgrSetHostServices(const VhHostServices* services)
{
    // Only the pointer is kept, so the services must stay valid as long as plug-ins may be loaded.
    g_HostServices = services;
}

const VhHostServices* VhModuleMgrGetHostServices()
{
    return g_HostServices;
}

// Plug-ins call these from their own code, which may be C: nothing is thrown back into it.
int32_t VhModuleMgrRegisterCallback(VhModuleCreateFunc create, VhModuleDestroyFunc destroy,
                                    const char* className, const char* baseName)
{
    try
    {
        return VhModuleMgr::GetInstance()->Register(create, destroy, className, baseName);
    }
    catch (...)
    {
        VhDebugPrintf(3, "Couldn't register module %s", className ? className : "NULL");
        return -1;
    }
}

void VhModuleMgrUnregisterCallback(VhModuleCreateFunc, VhModuleDestroyFunc, const char* className)
{
    if (!className) return;
    try
    {
        VhModuleMgr::GetInstance()->Unregister(className);
    }
    catch (...)
    {
        VhDebugPrintf(3, "Couldn't unregister module %s", className);
    }
}

void* VhModuleMgrCreateCallback(const char* className)
{
    if (!className) return nullptr;
    try
    {
        return VhModuleMgr::GetInstance()->CreateObject(className);
    }
    catch (...)
    {
        // An unknown class comes back as null here, since the exception from CreateObject ends in
        // this handler.
        return nullptr;
    }
}

VhString VhCallGenericModule(const VhString& className, const VhString& text1,
                             const VhString& text2)
{
    VhModuleMgr* manager = VhModuleMgr::GetInstance();
    const int32_t index = manager->FindEntry(className);
    if (index < 0) VH_THROW_MSG(VhNotFound, (VhString("Module not found: ") + className).CStr());
    if (manager->GetBaseName(index) != kGenericModule)
        VH_THROW_MSG(VhArgErr, (VhString("Not a generic module: ") + className).CStr());
    // The object arrives as void* and the cast below checks nothing; the base name test above is
    // what justifies treating it as a VhGenericModule.
    void* object = manager->CreateObject(className);
    char output[kGenericOutputSize] = {};
    try
    {
        static_cast<VhGenericModule*>(object)->Run(text1.CStr(), text2.CStr(), output,
                                                   kGenericCapacity);
    }
    catch (...)
    {
        // The object is destroyed on this path too, then the module's own exception goes on to the
        // caller.
        manager->DestroyObject(className, object);
        throw;
    }
    // Ends the text within the buffer even if the module wrote up to its last byte.
    output[kGenericOutputSize - 1] = 0;
    VhString result(output);
    manager->DestroyObject(className, object);
    return result;
}
