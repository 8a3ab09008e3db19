/*
 * Shows the open profile's data in the window and carries out edits of its contents, from info
 * entries and link profiles to smoothing and colorant tables, up to saving. The Send methods read
 * m_Profile and pass its parts on as numbered messages. Edits change the profile in memory and set
 * m_Modified; SaveProfile writes them through WriteProfile, which first stores the chosen link
 * profiles. BuildColorantTable serves both creating a table here and loading one from another
 * profile. The gamut view is made on first use and compares the open profile with a reference.
 */
#include "VhAppProfileMgr.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFilterICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhMessageCollector.h"
#include "VhProfileList.h"

namespace
{
// The LUT tags of smoothing with their flag bits.
constexpr struct
{
    // The bits are summed into the flags of SmoothProfile: 258 is 256 + 2 and selects B2A0 and
    // A2B1.
    int32_t bit;
    uint32_t signature;
} kProfileInfoSmoothTags[] = {{1, VhFourCC("A2B0")},   {2, VhFourCC("A2B1")},
                              {4, VhFourCC("A2B2")},   {256, VhFourCC("B2A0")},
                              {512, VhFourCC("B2A1")}, {1024, VhFourCC("B2A2")}};

VhString ProfileInfoFourCC(uint32_t code)
{
    VhString text;
    return text.SetFourCC(code);
}

// A listed profile's file for a path: the file itself, else a listed file of that name.
int32_t ProfileInfoFindListed(const VhString& path)
{
    // The result is negative when neither search finds a file; StoreLinkProfiles relies on that.
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    const int32_t index = list->FindProfile(VhFileSpec(path));
    return index >= 0 ? index : list->FindFileName(path);
}
} // namespace

void VhAppProfileMgrWindow::SendHeaderInfo()
{
    const VhICCHeader& h = m_Profile->GetHeader();
    VhString id;
    id.SetHex(h.profileID, 16);
    VhString description;
    m_Profile->GetDescription(description);
    VhString copyright;
    m_Profile->GetTagText(copyright, VhFourCC("cprt"));
    // The position in this array is the message number less one, so a field inserted in the middle
    // would renumber all that follow. The illuminant is fixed point with 16 fraction bits: 63190 /
    // 65536 prints as 0.96.
    const VhString fields[20] = {VhString::Format("%d", int32_t(h.size)),
                                 ProfileInfoFourCC(h.cmm),
                                 VhString::Format("%08lx", (unsigned long)h.version),
                                 ProfileInfoFourCC(h.deviceClass),
                                 ProfileInfoFourCC(h.colorSpace),
                                 ProfileInfoFourCC(h.pcs),
                                 VhString::Format("%d-%d-%d %02d:%02d:%02d", h.date[0], h.date[1],
                                                  h.date[2], h.date[3], h.date[4], h.date[5]),
                                 ProfileInfoFourCC(h.magic),
                                 ProfileInfoFourCC(h.platform),
                                 VhString::Format("%08lx", (unsigned long)h.flags),
                                 VhString::Format("%08lx", (unsigned long)h.manufacturer),
                                 VhString::Format("%08lx", (unsigned long)h.model),
                                 VhString::Format("%08lx %08lx", (unsigned long)h.attributes[0],
                                                  (unsigned long)h.attributes[1]),
                                 VhString::Format("%d", int32_t(h.renderingIntent)),
                                 VhString::Format("%.2f %.2f %.2f", h.illuminant[0] / 65536.0,
                                                  h.illuminant[1] / 65536.0,
                                                  h.illuminant[2] / 65536.0),
                                 ProfileInfoFourCC(h.creator),
                                 id,
                                 description,
                                 copyright,
                                 m_ProfileSpec.GetPath()};
    for (int32_t field = 0; field < 20; ++field)
        SendToWindow(VhProfileMgrProfileInfo, field + 1, fields[field]);
}

void VhAppProfileMgrWindow::SendColorantTable(uint32_t signature)
{
    const VhICCHeader& header = m_Profile->GetHeader();
    const bool output = signature == VhFourCC("clot");
    // The output table of a link describes the channels of its output space, which the header
    // keeps in the PCS field.
    const VhColorType inkType = output ? header.pcs : header.colorSpace;
    // In a link the PCS field names a device space, so its colorant values are taken as Lab.
    const VhColorType valueType =
        header.deviceClass == VhFourCC("link") ? VhColorTypeLab : VhColorType(header.pcs);
    VhICCTag* tag = m_Profile->FindTag(signature, true);
    VhColorantTableTag* table =
        tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
    const int32_t count = table ? table->GetCount() : 0;
    // The count goes out ahead of the rows and also when it is 0, so the window learns that a
    // profile has no table.
    SendToWindow(VhProfileMgrColorantCount, count, VhString(""), int32_t(signature));
    for (int32_t i = 0; i < count; ++i)
    {
        SendToWindow(VhProfileMgrColorantName, i, table->GetName(i), int32_t(signature));
        const VhVector lab = VhConvertColor(VhColorTypeLab, table->GetPCSValue(i, valueType));
        SendToWindow(
            VhProfileMgrColorantValue, i,
            VhString::Format("%.2f %.2f %.2f", lab.GetValue(0), lab.GetValue(1), lab.GetValue(2)),
            int32_t(signature));
        // RGB is just for display. It is limited after the conversion because Lab colours can lie
        // outside the RGB range.
        VhVector rgb = VhConvertColor(VhColorTypeRGB, lab);
        VhLimitColor(rgb, 0.0);
        SendToWindow(VhProfileMgrColorantRGB, i,
                     VhString::Format("%d %d %d", int32_t(rgb.GetValue(0)),
                                      int32_t(rgb.GetValue(1)), int32_t(rgb.GetValue(2))),
                     int32_t(signature));
    }
    // Creating and loading depend on the colour space alone, so they are enabled for an ink space
    // even while the table is missing.
    const bool ink = VhIsInkColorType(inkType);
    SendEnable(VhProfileMgrCreateColorantTable, ink, int32_t(signature));
    SendEnable(VhProfileMgrLoadColorantTable, ink, int32_t(signature));
}

void VhAppProfileMgrWindow::SendLinkProfiles()
{
    const bool link = m_Profile->GetHeader().deviceClass == VhFourCC("link");
    SendEnable(VhProfileMgrSrcProfile, link);
    SendEnable(VhProfileMgrDstProfile, link);
    VhString source, destination;
    // For other classes both strings stay empty and are still sent, which replaces the paths of a
    // link shown before.
    if (link)
    {
        VhFindLinkProfile(source, *m_Profile, false, nullptr);
        VhFindLinkProfile(destination, *m_Profile, true, nullptr);
    }
    SendToWindow(VhProfileMgrSrcProfile, 0, source);
    SendToWindow(VhProfileMgrDstProfile, 0, destination);
}

void VhAppProfileMgrWindow::UpdateGamutView()
{
    // The view is made when first needed and kept from then on; later calls just give it new
    // profiles.
    if (!m_GamutView.Get())
    {
        m_GamutView = VhObjectPtr<VhGamutView>(new VhGamutView(), true);
        m_GamutView->SetPartner(GetHandle());
    }
    // Slot 0 holds the open profile and slot 1 the reference. Both are set, with the visibility,
    // before the update calls that draw from them.
    m_GamutView->SetProfile(0, VhFileSpec(m_ProfileSpec.GetPath()), false);
    m_GamutView->SetProfile(1, m_ReferenceSpec, false);
    m_GamutView->SetProfileShown(1, m_ShowReference, false);
    m_GamutView->UpdateUI();
    m_GamutView->UpdateSlices(-1);
    m_GamutView->Update3DView(-2);
}

void VhAppProfileMgrWindow::SetReferenceProfile(const VhFileSpec& spec)
{
    // Choosing the same file again returns early and spares the redraw of the gamut view.
    if (spec.GetPath() == m_ReferenceSpec.GetPath()) return;
    m_ReferenceSpec = spec;
    UpdateGamutView();
    SendToWindow(VhProfileMgrReferenceProfile, m_ShowReference ? 1 : 0,
                 m_ReferenceSpec.GetFileName());
}

void VhAppProfileMgrWindow::SetReferenceShown(bool shown)
{
    m_ShowReference = shown;
    UpdateGamutView();
    SendToWindow(VhProfileMgrReferenceProfile, m_ShowReference ? 1 : 0,
                 m_ReferenceSpec.GetFileName());
}

void VhAppProfileMgrWindow::SetModified(bool modified)
{
    // Clearing the flag also forgets the link profiles chosen in the window. StoreLinkProfiles
    // must therefore have run before, as it does in SaveProfile. Setting the flag keeps them.
    if (!modified)
    {
        m_LinkSourcePath = VhString();
        m_LinkDestinationPath = VhString();
    }
    m_Modified = modified;
    SendEnable(VhSave, modified);
}

void VhAppProfileMgrWindow::SmoothProfile(int32_t flags)
{
    for (const auto& tag : kProfileInfoSmoothTags)
        if ((flags == 0 || (flags & tag.bit)) && m_Profile->FindTag(tag.signature, true))
            VhSmoothProfileTable(m_Profile.Get(), tag.signature);
    m_Modified = true;
    SendEnable(VhSave, true);
}

VhString VhAppProfileMgrWindow::GetInfoValue(const VhString& key, const VhString& defaultValue)
{
    VhDataBase info;
    VhGetProfileInfo(info, *m_Profile, nullptr);
    return info.GetString(key, defaultValue);
}

void VhAppProfileMgrWindow::SetInfoValue(const VhString& key, const VhString& value)
{
    VhDataBase info;
    bool scrambled = false;
    // The whole info is read, changed in one entry and written back, so the other entries survive.
    // The scrambled flag travels from the read to the write to keep the stored form.
    VhGetProfileInfo(info, *m_Profile, &scrambled);
    info.SetString(key, value);
    VhSetProfileInfo(*m_Profile, info, scrambled);
    m_Modified = true;
    SendEnable(VhSave, true);
}

void VhAppProfileMgrWindow::StoreLinkProfiles()
{
    // These are the paths the profile names now; the two members hold what was chosen in the
    // window.
    VhString source, destination;
    VhFindLinkProfile(source, *m_Profile, false, nullptr);
    VhFindLinkProfile(destination, *m_Profile, true, nullptr);
    if (m_LinkSourcePath == source && m_LinkDestinationPath == destination) return;
    // An empty member means that nothing was chosen for that end. If just a new destination was
    // chosen, the pair is written with the old source and the new destination.
    if (!m_LinkSourcePath.IsEmpty()) source = m_LinkSourcePath;
    if (!m_LinkDestinationPath.IsEmpty()) destination = m_LinkDestinationPath;
    VhICCTag* tag = m_Profile->FindTag(VhFourCC("psid"), true);
    auto* sequence =
        tag ? static_cast<VhICCSequenceIdentifierTag*>(tag->CastTo("VhICCSequenceIdentifierTag"))
            : nullptr;
    // Without a sequence tag the paths are kept as entries of the profile info.
    if (!sequence)
    {
        SetInfoValue("SrcProfile", source);
        SetInfoValue("DstProfile", destination);
        return;
    }
    // The sequence is rebuilt from nothing, source first, so both ends must be known before the
    // old entries are cleared.
    if (!source.IsEmpty() && !destination.IsEmpty())
    {
        sequence->Clear();
        for (const VhString& path : {source, destination})
        {
            const int32_t index = ProfileInfoFindListed(path);
            // A path that the profile list cannot resolve is entered as a bare path, since there
            // is no profile to read the details from.
            if (index < 0)
            {
                sequence->AddEntry(path);
                continue;
            }
            VhICCProfile listed;
            listed.ReadFile(VhProfileListMgr::Instance()->GetFileSpec(index), VhICCReadAll);
            sequence->AddProfile(listed);
        }
    }
    // Info entries that already exist are brought into line with the sequence; missing ones are
    // not added.
    if (!GetInfoValue("SrcProfile", "").IsEmpty()) SetInfoValue("SrcProfile", source);
    if (!GetInfoValue("DstProfile", "").IsEmpty()) SetInfoValue("DstProfile", destination);
}

VhColorantTableTag* VhAppProfileMgrWindow::BuildColorantTable(VhColorType pcsType,
                                                              VhICCProfile& profile,
                                                              uint32_t signature,
                                                              VhColorType channelType, bool reuse)
{
    // Returns a table with one reference that the caller owns. With reuse set, a fitting table in
    // the given profile is copied; otherwise the values are calculated by sending each channel
    // through a device-to-PCS transform. When there is no such transform, the table still gets n
    // entries.
    const int32_t n = VhColorTypeChannels(channelType);
    const VhICCHeader& header = profile.GetHeader();
    const bool link = header.deviceClass == VhFourCC("link");
    const bool printer = header.deviceClass == VhFourCC("prtr");
    const VhColorType stored = link ? VhColorTypeLab : VhColorType(header.pcs);
    if (reuse && (printer || link))
    {
        // A printer profile describes its inks under clrt, and that table may serve as the input
        // or the output table of a link. In a link the two sides differ, so there the requested
        // signature is looked up.
        VhICCTag* found = profile.FindTag(printer ? VhFourCC("clrt") : signature, true);
        auto* existing =
            found ? static_cast<VhColorantTableTag*>(found->CastTo("VhColorantTableTag")) : nullptr;
        if (existing && existing->GetCount() == n)
        {
            // The clone leaves the source profile's own tag untouched while signature and values
            // are adapted.
            auto* copy = static_cast<VhColorantTableTag*>(existing->Clone());
            copy->SetSignature(signature);
            // The copied values are still in the source's PCS type. An XYZ printer table going
            // into a link, for example, is converted to Lab here.
            if (stored != pcsType)
                for (int32_t i = 0; i < n; ++i)
                    copy->SetPCSValue(i, VhConvertColor(pcsType, copy->GetPCSValue(i, stored)));
            return copy;
        }
    }
    VhObjectPtr<VhTrafo> trafo;
    // The transform takes one value per device channel, so a profile with another number of
    // channels cannot supply colours.
    if (printer && VhColorTypeChannels(header.colorSpace) == n)
    {
        trafo =
            VhObjectPtr<VhTrafo>(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    }
    else if (link)
    {
        VhString path;
        bool listed = false;
        // A link has no PCS side of its own, so the profile at the wanted end is used: the
        // destination for clot, else the source. It is read only if the lookup reports it as
        // listed.
        VhFindLinkProfile(path, profile, signature == VhFourCC("clot"), &listed);
        if (listed)
        {
            VhICCProfile end;
            end.ReadFile(VhFileSpec(path), VhICCReadAll);
            if (VhColorTypeChannels(end.GetHeader().colorSpace) == n)
                trafo = VhObjectPtr<VhTrafo>(end.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                             true);
        }
    }
    VhObjectPtr<VhColorantTableTag> table(new VhColorantTableTag(signature), true);
    table->SetCount(n);
    VhColorType naming = channelType;
    // The transform's own source type is preferred for the names, so a channel type that is not
    // CMYK itself can still get the process ink names from a compatible CMYK profile.
    if (trafo.Get() && VhColorTypesCompatible(channelType, trafo->GetSrcType()))
        naming = trafo->GetSrcType();
    const bool inks = naming == VhColorTypeCMY || naming == VhColorTypeCMYK;
    static const char* const kProfileInfoInkNames[] = {"Cyan", "Magenta", "Yellow", "Black"};
    VhRefArray<VhString> names;
    for (int32_t i = 0; i < n; ++i)
    {
        // Without a transform this Lab value of zeros, which is black, stays in place for each
        // channel.
        VhVector value(3, VhColorTypeLab, 0.0, 0.0, 0.0);
        if (trafo.Get()) value = trafo->Apply(VhChannelColor(channelType, i));
        value = VhConvertColor(pcsType, value);
        VhString name;
        if (inks && i < 4)
            name = kProfileInfoInkNames[i];
        else
            name = VhMakeUniqueName(names, VhColorNameOf(value));
        // The number shown counts from 1: index 2 becomes "Channel 3".
        if (name.IsEmpty()) name = VhString::Format("Channel %d", i + 1);
        // The name field of an ICC colorant table holds 32 bytes, hence the cut.
        table->SetName(i, name.Left(32));
        table->SetPCSValue(i, value);
    }
    // The local pointer releases its reference on return; this one is for the caller.
    table->Retain();
    return table.Get();
}

void VhAppProfileMgrWindow::CreateColorantTable(uint32_t signature)
{
    const VhICCHeader& header = m_Profile->GetHeader();
    const VhColorType channelType =
        signature == VhFourCC("clot") ? VhColorType(header.pcs) : VhColorType(header.colorSpace);
    const VhColorType pcsType =
        header.deviceClass == VhFourCC("link") ? VhColorTypeLab : VhColorType(header.pcs);
    // With reuse off, a table already in the profile is not copied but calculated anew, and AddTag
    // then receives the reference.
    VhColorantTableTag* table =
        BuildColorantTable(pcsType, *m_Profile, signature, channelType, false);
    if (!table) return;
    m_Profile->AddTag(table, true);
    m_Modified = true;
    SendEnable(VhSave, true);
    SendColorantTable(signature);
}

void VhAppProfileMgrWindow::WriteProfile(const VhFileSpec& target)
{
    // The link paths live in members until now and have to enter the profile before it is written.
    StoreLinkProfiles();
    m_Profile->WriteFile(target, 0, false);
}

void VhAppProfileMgrWindow::SaveProfile(bool ask, const VhString& path)
{
    if (!m_ProfileSpec.HasFileName()) return;
    VhFileSpec target(m_ProfileSpec);
    if (!path.IsEmpty()) target.SetPath(path);
    if (!ask)
    {
        // A save under another path renames the profile as well; a plain save leaves the
        // description alone.
        if (!path.IsEmpty()) m_Profile->SetDescriptionTag(target.GetBaseName());
        WriteProfile(target);
    }
    else
    {
        // In asking mode an unchanged profile is passed over in silence, so callers can call this
        // before each change of selection.
        if (!m_Modified) return;
        const VhString question =
            VhTranslateText("Save modified profile?", "Save modified profile?") + "\n" +
            target.GetFileName();
        // After any other answer the changes remain in memory and still count as unsaved.
        if (Ask(VhAskYesNo, question).GetValue1() != 1) return;
        WriteProfile(target);
    }
    // The flag is cleared after the write, so an exception there leaves the profile marked as
    // modified. It must be cleared before RebuildList, which can come back here through
    // SelectProfile and would otherwise ask a second time.
    SetModified(false);
    VhProfileListMgr::Instance()->RefreshProfile(target);
    RebuildList(true, false);
}
