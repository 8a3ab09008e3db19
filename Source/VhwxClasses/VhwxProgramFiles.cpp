#include "VhwxProgramFiles.h"

#include "VhSystem.h"

VhFileSpec VhFindProgramFile(const VhString& name)
{
    // A name with a folder is read where it says.
    if (name.FindChar('/') >= 0)
    {
        const VhFileSpec given(name);
        return VhSystem::FileExists(given) ? given : VhFileSpec();
    }
    // Given as a path: a VhFileSpec of a bare name would already stand beside the program.
    VhFileSpec spec(VhString("./") + name);
    if (VhSystem::FileExists(spec)) return spec;
    spec.SetFolder(VhFolderKindProgram);
    if (VhSystem::FileExists(spec)) return spec;
    return VhFileSpec();
}
