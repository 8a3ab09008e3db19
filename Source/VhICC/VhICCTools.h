#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>

// The spec under which a new profile is saved: the name with the profile extension, placed by the
// folder choice. Choice 0 keeps a folder the name holds and otherwise takes the colour-profile
// folder; choice 1 takes the colour-profile folder whatever the name holds; any other number is
// that folder kind. VhFileAccessErr when the file cannot be written there. exists (may be null)
// tells whether the file is there already.
VhFileSpec& VhMakeProfileSaveSpec(VhFileSpec& out, const VhString& name, int32_t folderChoice,
                                  bool* exists);
