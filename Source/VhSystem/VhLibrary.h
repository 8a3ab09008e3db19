#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

// A loaded run-time library from which entry points are bound by name.
class VhLibrary
{
public:
    VhLibrary() = default;
    VhLibrary(const VhLibrary&) = delete;
    VhLibrary& operator=(const VhLibrary&) = delete;
    virtual ~VhLibrary() = default;

    // Deletes the library object, which unloads it; null is allowed.
    static void Delete(VhLibrary* library) { delete library; }
    // The entry point of that name, or null when the library exports none.
    virtual void* GetProc(const char* name) = 0;
    VhFileSpec GetFileSpec() const { return m_FileSpec; }

protected:
    VhFileSpec m_FileSpec;
};

// The shared object loader: libraries are loaded by absolute path only, with all symbols bound at
// once and kept local to the library.
class VhWinLibrary : public VhLibrary
{
public:
    VhWinLibrary() = default;
    ~VhWinLibrary() override;

    // Throws "VhLibraryNLoadErr" when no library is loaded.
    void* GetProc(const char* name) override;
    // Unloads first; a path that cannot be loaded, or that is not absolute, throws a system error.
    virtual void Load(const VhFileSpec& spec);
    virtual void Unload();

private:
    void* m_Handle = nullptr;
};

// A loaded library, or null when it cannot be loaded (the failure is written on debug channel 0).
VhWinLibrary* VhLoadLibrary(const VhFileSpec& spec);

// The platform file of a library named the Windows way: "VhProfilerDLL.dll"
// becomes "libVhProfilerDLL.so" (a name already ending in ".so" is kept) in the given absolute
// folder, or in the folder of the running program when the folder is empty. The current folder
// and the library search path are never used. A name holding a folder throws "VhArgErr".
VhFileSpec VhLibraryFileSpec(const VhString& name, const VhString& folder = VhString());
