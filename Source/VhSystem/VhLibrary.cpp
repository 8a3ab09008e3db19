#include "VhLibrary.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>

VhWinLibrary::~VhWinLibrary()
{
    Unload();
}

void* VhWinLibrary::GetProc(const char* name)
{
    if (!m_Handle) VH_THROW(VhLibraryNLoadErr);
    if (!name) return nullptr;
    return dlsym(m_Handle, name);
}

void VhWinLibrary::Load(const VhFileSpec& spec)
{
    Unload();
    const VhString path = spec.GetPath();
    int error = EINVAL;
    const char* reason = "not an absolute path";
    // A relative path would be looked up in the current folder or along the library search path.
    if (path.CStr()[0] == '/')
    {
        dlerror();
        errno = 0;
        m_Handle = dlopen(path.CStr(), RTLD_NOW | RTLD_LOCAL);
        error = errno ? errno : ENOENT;
        reason = dlerror();
    }
    if (!m_Handle)
    {
        VhDebugPrintf(0, "Couldn't load library: %s, error = %d\n", path.CStr(), error);
        if (reason) VhDebugPrintf(0, "%s\n", reason);
        VhThrowSystemError(error, (VhString("Couldn't load library: ") + path).CStr());
    }
    m_FileSpec = spec;
}

void VhWinLibrary::Unload()
{
    if (m_Handle)
    {
        dlclose(m_Handle);
        m_Handle = nullptr;
    }
}

VhWinLibrary* VhLoadLibrary(const VhFileSpec& spec)
{
    VhWinLibrary* library = new VhWinLibrary;
    try
    {
        library->Load(spec);
    }
    catch (...)
    {
        delete library;
        return nullptr;
    }
    return library;
}

namespace
{
bool EndsWith(const VhString& text, const char* tail, bool ignoreCase)
{
    const int32_t length = text.Length();
    const int32_t tailLength = static_cast<int32_t>(strlen(tail));
    if (length < tailLength) return false;
    const char* start = text.CStr() + (length - tailLength);
    return ignoreCase ? strncasecmp(start, tail, tailLength) == 0
                      : strncmp(start, tail, tailLength) == 0;
}
} // namespace

VhFileSpec VhLibraryFileSpec(const VhString& name, const VhString& folder)
{
    VhString fileName = name;
    if (!EndsWith(name, ".so", false))
    {
        const VhString base = EndsWith(name, ".dll", true) ? name.Left(name.Length() - 4) : name;
        fileName = base.IsEmpty() ? VhString() : VhString("lib") + base + ".so";
    }
    if (fileName.IsEmpty() || name.FindFirstOf("/\\") >= 0 || name == "." || name == "..")
        VH_THROW_MSG(VhArgErr, (VhString("Not a library name: \"") + name + "\"").CStr());
    VhString directory = folder;
    if (directory.IsEmpty()) directory = VhSystem::GetApplicationFile().GetDirectory();
    if (directory.CStr()[0] != '/')
        VH_THROW_MSG(VhArgErr,
                     (VhString("Library folder is not absolute: \"") + directory + "\"").CStr());
    VhFileSpec spec;
    spec.SetDirAndName(directory, fileName);
    return spec;
}
