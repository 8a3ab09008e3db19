/*
 * Settles which file really receives an image and starts its safe save there, after checks that
 * fail with a readable message.
 */
#include "VhImageFileSave.h"

#include "VhError.h"

void VhOpenImageSave(VhSafeSave& save, const VhFileSpec& spec)
{
    const VhString path = spec.GetNativePath();
    if (path.IsEmpty()) VH_THROW_MSG(VhFileInvalidDesc, "no image file name to write to");
    // A link stays a link; its target gets the image.
    const VhString target = VhSafeSave::ResolveTarget(path);
    // The check leaves the save unopened on failure.
    if (const int error = VhSafeSave::CheckWritable(target, false))
        VH_THROW_MSG(
            VhFileNotOpen,
            VhString::Format("FileNotOpen (for writing, errno=%d): %s", error, path.CStr()).CStr());
    save.Open(target, path);
}
