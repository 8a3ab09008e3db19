#include "VhICCTools.h"

#include "VhError.h"
#include "VhSystem.h"

namespace
{
constexpr int32_t kKindProfile = 2;

// Only a spec of another kind changes: forcing the kind again would turn ".icm" into ".icc".
void EnsureProfileKind(VhFileSpec& spec)
{
    if (spec.GetFileKind() != kKindProfile) spec.SetFileKind(kKindProfile);
}

void PlaceInProfileFolder(VhFileSpec& spec)
{
    spec.SetFolder(VhFolderKindSystemProfiles);
    if (!VhSystem::CanWriteFile(spec)) spec.SetFolder(VhFolderKindSystemProfilesFallback);
}
} // namespace

VhFileSpec& VhMakeProfileSaveSpec(VhFileSpec& out, const VhString& name, int32_t folderChoice,
                                  bool* exists)
{
    VhFileSpec spec;
    spec.SetPath(name);
    if (!spec.HasFileName())
        throw VhError(VhArgErr,
                      ("A profile cannot be saved without a file name: \"" + name + "\"").CStr(),
                      "VhICCTools", __LINE__);
    EnsureProfileKind(spec);
    if (folderChoice == 0)
    {
        if (spec.GetDirectory().IsEmpty()) PlaceInProfileFolder(spec);
    }
    else if (folderChoice == 1)
        PlaceInProfileFolder(spec);
    else
        spec.SetFolder(folderChoice);
    EnsureProfileKind(spec);
    if (!VhSystem::CanWriteFile(spec))
        throw VhError(VhFileAccessErr,
                      ("The profile cannot be written to \"" + spec.GetPath() + "\"").CStr(),
                      "VhICCTools", __LINE__);
    if (exists) *exists = VhSystem::FileExists(spec);
    out = spec;
    return out;
}
