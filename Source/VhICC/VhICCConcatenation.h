#pragma once

#include "VhFileSpec.h"

#include <cstdint>

class VhICCProfile;
class VhTrafo;
class VhTrafoList;

// A sequence of profiles with rendering intents becomes one chain appended to a list. A profile is
// entered from its device side or its PCS side, whichever fits where the chain stands; a scanner,
// monitor or printer profile in the middle of the sequence is left again, so that [source,
// printer, proofer] gives the proof chain. Conversions join steps whose colour types differ.
// Steps appended before an error stay in the list; callers discard it.

// Appends the steps of one profile; answers true when the next profile is to be entered from its
// device side.
bool VhICCConcatenateProfile(VhTrafoList* list, VhICCProfile* profile, int32_t intent,
                             bool forward);
// Null entries are skipped. Without intents every step uses intent 0; intent 20 stands for the
// profile's header intent. Mode 1 leaves the chain in PCS when the last output profile would leave
// it in device values.
void VhICCConcatenate(VhTrafoList* list, int32_t count, VhICCProfile* const* profiles,
                      const int32_t* intents, int32_t mode);
// Reads up to 10 profile files (null entries stay null) and concatenates them; the profiles read
// are released on every path.
void VhICCConcatenateFiles(VhTrafoList* list, int32_t count, const VhFileSpec* const* fileSpecs,
                           const int32_t* intents, int32_t mode);

// For intent 19 between two profiles with CIE connection spaces: adaptation from the source's
// media white to a white of the destination, one reference for the caller; null otherwise.
VhTrafo* VhCreateRelativeLightnessTrafo(VhICCProfile* source, VhICCProfile* destination,
                                        int32_t intent);
