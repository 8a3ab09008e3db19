/*
 * Helpers around ICC profiles: they choose where a new profile is saved, read and change its
 * colorant values and names, and trace a device link back to the installed profiles it joins. The
 * colorant functions first pick a tag signature from the side and the device class, then look the
 * table up; getters fall back to the channels of a colour type when there is no table, while
 * setters do nothing. The link search asks the sequence identifier tag first and turns to the
 * stored profile settings only when that tag has no entries. Results go into the caller's out
 * object, which is also returned.
 */
#include "VhICCTools.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhProfileList.h"
#include "VhSystem.h"

namespace
{

// Only a spec of another kind changes: forcing the kind again would turn ".icm" into ".icc".
void EnsureProfileKind(VhFileSpec& spec)
{
    if (spec.GetFileKind() != VhFileKindProfile) spec.SetFileKind(VhFileKindProfile);
}

VhColorantTableTag* ColorantTable(VhICCProfile& profile, uint32_t signature)
{
    // A tag of another class fails the cast and counts as missing, so callers treat both cases
    // alike.
    VhICCTag* tag = profile.FindTag(signature, true);
    return tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
}

bool IsLink(const VhICCProfile& profile)
{
    return profile.GetHeader().deviceClass == VhICCClassLink;
}

// Links keep their colorants in Lab whatever their output space; other profiles in their PCS.
VhColorType ColorantType(const VhICCProfile& profile)
{
    return IsLink(profile) ? VhColorTypeLab : VhColorType(profile.GetHeader().pcs);
}

uint32_t ValueTableSignature(bool output)
{
    return output ? VhICCSigColorantTableOut : VhICCSigColorantTable;
}

uint32_t NameTableSignature(const VhICCProfile& profile, bool output)
{
    // For the output side of a profile that is no link this gives the 'clrt' table, where
    // ValueTableSignature gives 'clot'. Names and values of the same index may therefore come from
    // different tags.
    return output && IsLink(profile) ? VhICCSigColorantTableOut : VhICCSigColorantTable;
}

bool InTable(VhColorantTableTag& table, int32_t index)
{
    return index >= 0 && index < table.GetCount();
}

void PlaceInProfileFolder(VhFileSpec& spec)
{
    spec.SetFolder(VhFolderKindSystemProfiles);
    // The fallback folder is taken without a test here; VhMakeProfileSaveSpec checks the final
    // place.
    if (!VhSystem::CanWriteFile(spec)) spec.SetFolder(VhFolderKindSystemProfilesFallback);
}
} // namespace

VhFileSpec& VhMakeProfileSaveSpec(VhFileSpec& out, const VhString& name, int32_t folderChoice,
                                  bool* exists)
{
    // The work is done on a local spec, so out and exists keep their values when one of the errors
    // below is thrown.
    VhFileSpec spec;
    spec.SetPath(name);
    if (!spec.HasFileName())
        throw VhError(VhArgErr,
                      ("A profile cannot be saved without a file name: \"" + name + "\"").CStr(),
                      "VhICCTools", __LINE__);
    EnsureProfileKind(spec);
    if (folderChoice == 0)
    {
        // A name such as "sub/x" keeps its folder and is not redirected to the fallback, even if
        // that folder cannot be written; the check below then throws.
        if (spec.GetDirectory().IsEmpty()) PlaceInProfileFolder(spec);
    }
    else if (folderChoice == 1)
        PlaceInProfileFolder(spec);
    else
        spec.SetFolder(folderChoice);
    // Takes effect only if the placement has left the spec with another file kind.
    EnsureProfileKind(spec);
    if (!VhSystem::CanWriteFile(spec))
        throw VhError(VhFileAccessErr,
                      ("The profile cannot be written to \"" + spec.GetPath() + "\"").CStr(),
                      "VhICCTools", __LINE__);
    if (exists) *exists = VhSystem::FileExists(spec);
    out = spec;
    return out;
}

VhVector& VhGetColorantPCSValue(VhVector& out, VhICCProfile& profile, int32_t index, bool output)
{
    out = VhVector();
    if (VhColorantTableTag* table = ColorantTable(profile, ValueTableSignature(output)))
    {
        // A table that exists is decisive: for an index outside it the result stays empty, and the
        // channel colours below are not tried.
        if (InTable(*table, index)) out = table->GetPCSValue(index, ColorantType(profile));
        return out;
    }
    const VhICCHeader& header = profile.GetHeader();
    if (!output)
        out = VhChannelColor(VhColorType(header.colorSpace), index);
    else if (IsLink(profile))
        out = VhChannelColor(VhColorType(header.pcs), index);
    return out;
}

void VhSetColorantPCSValue(VhICCProfile& profile, int32_t index, const VhVector& color, bool output)
{
    VhColorantTableTag* table = ColorantTable(profile, ValueTableSignature(output));
    if (!table || !InTable(*table, index)) return;
    VhVector stored;
    // The table holds its values in ColorantType, the same type VhGetColorantPCSValue asks for, so
    // the colour is converted before it is stored.
    VhConvertColor(stored, ColorantType(profile), color);
    table->SetPCSValue(index, stored);
}

VhString& VhGetColorantName(VhString& out, VhICCProfile& profile, int32_t index, bool output,
                            int32_t style)
{
    out = VhString();
    // As with the values, an existing table rules out the channel names, even for an index it does
    // not hold.
    if (VhColorantTableTag* table = ColorantTable(profile, NameTableSignature(profile, output)))
    {
        if (InTable(*table, index)) out = table->GetName(index);
        return out;
    }
    const VhICCHeader& header = profile.GetHeader();
    if (!output)
        out = VhColorChannelName(VhColorType(header.colorSpace), index, style);
    else if (IsLink(profile))
        out = VhColorChannelName(VhColorType(header.pcs), index, style);
    return out;
}

void VhSetColorantName(VhICCProfile& profile, int32_t index, const VhString& name, bool output)
{
    VhColorantTableTag* table = ColorantTable(profile, NameTableSignature(profile, output));
    // Without a table the name is dropped silently; no table is created.
    if (table && InTable(*table, index)) table->SetName(index, name);
}

VhString& VhFindLinkProfile(VhString& out, VhICCProfile& link, bool destination, bool* found)
{
    out = VhString();
    if (found) *found = false;
    VhProfileListMgr& list = *VhProfileListMgr::Instance();
    VhICCTag* tag = link.FindTag(VhICCSigProfileSequenceId, true);
    auto* sequence =
        tag ? static_cast<VhICCSequenceIdentifierTag*>(tag->CastTo("VhICCSequenceIdentifierTag"))
            : nullptr;
    if (sequence && sequence->GetCount() > 0)
    {
        // The sequence runs from source to destination: with 3 entries the source is entry 0 and
        // the destination entry 2. With a single entry both are entry 0.
        const int32_t entry = destination ? sequence->GetCount() - 1 : 0;
        uint8_t id[16];
        sequence->GetProfileID(entry, id);
        VhICCMLUCTag* description = sequence->GetDescriptionTag(entry);
        const VhString name = description ? description->GetText() : VhString();
        int32_t index = list.FindProfileByName(name, id, 0, 0);
        // The first search asks for name and ID together; this one accepts a profile of the same
        // name whatever its ID.
        if (index < 0) index = list.FindProfileByName(name, nullptr, 0, 0);
        if (index < 0)
        {
            out = name;
            return out;
        }
        // A link keeps its input space in colorSpace and its output space in pcs: for a link from
        // RGB to CMYK the source must be an RGB profile and the destination a CMYK one. On a
        // mismatch out stays empty and found stays false.
        const uint32_t side = destination ? link.GetHeader().pcs : link.GetHeader().colorSpace;
        if (list.GetHeader(index).colorSpace == side)
        {
            out = list.GetFileSpec(index).GetPath();
            if (found) *found = true;
        }
        return out;
    }
    VhDataBase info;
    VhGetProfileInfo(info, link, nullptr);
    const VhString stored =
        info.GetString(VhString(destination ? "DstProfile" : "SrcProfile"), VhString());
    if (stored.IsEmpty()) return out;
    // Only the file name is compared, so a profile that now lies in another folder is still found,
    // and its listed path is returned instead of the stored one.
    const int32_t index = list.FindFileName(VhFileSpec(stored).GetFileName());
    if (index < 0)
    {
        out = stored;
        return out;
    }
    out = list.GetFileSpec(index).GetPath();
    if (found) *found = true;
    return out;
}
