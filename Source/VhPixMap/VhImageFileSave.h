#pragma once

#include "VhFileSpec.h"
#include "VhSafeSave.h"

// Starts the safe save of an image file: the image library writes the temporary file
// (GetTempPath) and the caller commits it once the library closed it cleanly, so a failed write
// leaves the old file as it was. A missing name is VhFileInvalidDesc; a target that may not be
// replaced, or a folder where nothing can be created, VhFileNotOpen.
void VhOpenImageSave(VhSafeSave& save, const VhFileSpec& spec);
