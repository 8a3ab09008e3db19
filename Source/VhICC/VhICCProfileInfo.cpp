/*
 * Keeps a data base as text in one private profile tag and reads it back, whether it was stored
 * scrambled or plain.
 */
#include "VhICCProfileInfo.h"

#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagText.h"
#include "VhScramble.h"

void VhSetProfileInfo(VhICCProfile& profile, const VhDataBase& data, bool scrambled)
{
    const VhString text = data.ToText();
    profile.SetTextTag(VhICCSigProfilerInfo, scrambled ? VhScrambleText(text) : text);
}

VhDataBase& VhGetProfileInfo(VhDataBase& out, VhICCProfile& profile, bool* scrambled)
{
    // Both results are reset first, so that each early return below means empty and not scrambled.
    out.RemoveAll();
    if (scrambled) *scrambled = false;
    VhICCTag* tag = profile.FindTag(VhICCSigProfilerInfo, true);
    auto* textTag = tag ? static_cast<VhICCTextTag*>(tag->CastTo("VhICCTextTag")) : nullptr;
    if (!textTag) return out;
    // Scrambled bytes may hold NULs, so the whole element counts, without its one terminator.
    int32_t size = 0;
    const uint8_t* bytes = textTag->GetData(&size, 0);
    if (!bytes || size <= 0) return out;
    if (bytes[size - 1] == 0) --size;
    bool wasScrambled = false;
    const VhString plain =
        VhUnscrambleText(VhString(reinterpret_cast<const char*>(bytes), size, true), &wasScrambled);
    if (scrambled) *scrambled = wasScrambled;
    // Unscrambling is tried on the raw bytes; when it reports plain text, the tag's own text is
    // parsed instead.
    out.ReadFromText(wasScrambled ? plain : textTag->GetText());
    return out;
}
