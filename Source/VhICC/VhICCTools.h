#pragma once

#include "VhFileSpec.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

// The spec under which a new profile is saved: the name with the profile extension, placed by the
// folder choice. Choice 0 keeps a folder the name holds and otherwise takes the colour-profile
// folder; choice 1 takes the colour-profile folder whatever the name holds; any other number is
// that folder kind. VhFileAccessErr when the file cannot be written there. exists (may be null)
// tells whether the file is there already.
VhFileSpec& VhMakeProfileSaveSpec(VhFileSpec& out, const VhString& name, int32_t folderChoice,
                                  bool* exists);

class VhICCProfile;

// Colorant tables: 'clot' for the output side of a link, 'clrt' otherwise. The value functions
// take 'clot' whenever the output side is asked, the name functions only for links. Without the
// tag the colour and name of the channel of the side's colour type stand in (nothing for the
// output side of a profile that is no link); an index outside the table gives an empty result.
VhVector& VhGetColorantPCSValue(VhVector& out, VhICCProfile& profile, int32_t index, bool output);
void VhSetColorantPCSValue(VhICCProfile& profile, int32_t index, const VhVector& color,
                           bool output);
VhString& VhGetColorantName(VhString& out, VhICCProfile& profile, int32_t index, bool output,
                            int32_t style);
void VhSetColorantName(VhICCProfile& profile, int32_t index, const VhString& name, bool output);

// The installed profile a device link comes from (destination false) or goes to: by its 'psid'
// entry's ID and description, else by the path stored in its settings. Found (may be null) tells
// whether the path is a listed profile; otherwise the path is the stored description or path.
VhString& VhFindLinkProfile(VhString& out, VhICCProfile& link, bool destination, bool* found);
