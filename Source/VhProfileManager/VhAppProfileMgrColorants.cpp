/*
 * Edits the colorant tables of the open profile: one name or value at a time, or a whole table
 * taken from a TIFF or from another profile. The two setters look the table up through
 * ColorantTable, which throws when there is none, while loading builds a new table and puts it
 * into the profile. Each successful change marks the profile modified and enables saving. Values
 * are stored in the type that ColorantPCSType gives and are sent to the window as RGB for display.
 */
#include "VhAppProfileMgr.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhICCTagNumeric.h"
#include "VhObjectPtr.h"
#include "VhPhotoShopImageResource.h"
#include "VhPixMapTiff.h"

namespace
{
constexpr int32_t kColorantKindTiff = 7;

// The PCS type of the open profile's colorant values: Lab for links, else the header's PCS.
VhColorType ColorantPCSType(const VhICCHeader& header)
{
    // A device link keeps its output colour space, such as CMYK, in the PCS field, so that field
    // cannot tell the type of its colorant values.
    return header.deviceClass == VhFourCC("link") ? VhColorTypeLab : VhColorType(header.pcs);
}

// The colour space a table of the signature describes.
VhColorType ColorantChannelType(const VhICCHeader& header, uint32_t signature)
{
    return signature == VhFourCC("clot") ? VhColorType(header.pcs) : VhColorType(header.colorSpace);
}
} // namespace

VhColorantTableTag& VhAppProfileMgrWindow::ColorantTable(uint32_t signature)
{
    VhICCTag* tag = m_Profile->FindTag(signature, true);
    auto* table =
        tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
    // A tag of another class ends here just like a missing one.
    if (!table) VH_THROW_MSG(VhMissingICCTag, "VhMissingICCTag");
    return *table;
}

void VhAppProfileMgrWindow::SetColorantName(int32_t index, uint32_t signature, const VhString& name)
{
    ColorantTable(signature).SetName(index, name);
    SetModified(true);
}

void VhAppProfileMgrWindow::SetColorantValue(int32_t index, uint32_t signature,
                                             const VhString& text)
{
    VhColorantTableTag& table = ColorantTable(signature);
    VhVector lab(0, VhColorTypeLab);
    lab.Parse(text);
    // Text that does not give exactly three numbers leaves the table and the modified flag as they
    // were.
    if (lab.GetSize() != 3) return;
    lab.SetType(VhColorTypeLab);
    const VhColorType pcsType = ColorantPCSType(m_Profile->GetHeader());
    table.SetPCSValue(index, VhConvertColor(pcsType, lab));
    SetModified(true);
    // The value is read back from the table, so the colour shown is the one stored and not the one
    // typed.
    VhVector rgb = VhConvertColor(VhColorTypeRGB, table.GetPCSValue(index, pcsType));
    VhLimitColor(rgb, 0.0);
    SendToWindow(VhProfileMgrColorantRGB, index,
                 VhString::Format("%d %d %d", int(rgb[0]), int(rgb[1]), int(rgb[2])),
                 int32_t(signature));
}

void VhAppProfileMgrWindow::LoadColorantTable(uint32_t signature, const VhFileSpec& file)
{
    const VhICCHeader& header = m_Profile->GetHeader();
    const VhColorType channelType = ColorantChannelType(header, signature);
    const int32_t n = VhColorTypeChannels(channelType);
    const VhColorType pcsType = ColorantPCSType(header);
    VhObjectPtr<VhColorantTableTag> table;
    const int32_t kind = VhDetectFileKind(file);
    if (kind == kColorantKindTiff)
    {
        VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff(), true);
        image->Read(file, nullptr);
        const VhPhotoShopImageResource* resources = image->GetImageResources();
        if (!resources) return;
        const VhRefArray<VhPhotoShopDisplayInfo> display = resources->GetChannelDisplayInfo();
        const VhRefArray<VhString> names = resources->GetAlphaChannelNames();
        // The first four channels count as CMYK, and the display info has to cover the rest: six
        // colorants need two extra channels. A space of fewer than four channels fails here too.
        if (display.GetCount() != n - 4)
            VH_THROW_MSG(VhDimMismatch, VhString::Format("%d extra channels for %d colorants",
                                                         display.GetCount(), n)
                                            .CStr());
        table = VhObjectPtr<VhColorantTableTag>(new VhColorantTableTag(signature), true);
        table->SetCount(n);
        const char* const process[4] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int32_t i = 0; i < 4; ++i)
        {
            table->SetName(i, process[i]);
            table->SetPCSValue(i, VhConvertColor(pcsType, VhChannelColor(VhColorTypeCMYK, i)));
        }
        for (int32_t k = 0; 4 + k < n; ++k)
        {
            table->SetName(4 + k, names.GetAt(k));
            table->SetPCSValue(
                4 + k, VhConvertColor(pcsType, VhPhotoShopColorToVector(display.GetAt(k).color)));
        }
    }
    else if (kind == VhFileKindProfile)
    {
        VhObjectPtr<VhICCProfile> source(new VhICCProfile(), true);
        source->ReadFile(file, VhICCReadAll);
        // The types passed are those of the open profile, so the new table fits it whatever PCS
        // the source file uses.
        table = VhObjectPtr<VhColorantTableTag>(
            BuildColorantTable(pcsType, *source, signature, channelType, true), true);
    }
    // Files of other kinds end here without a change.
    if (!table.Get()) return;
    // This extra reference goes to the profile with AddTag; the local pointer gives up its own on
    // return.
    table->Retain();
    m_Profile->AddTag(table.Get(), true);
    m_Modified = true;
    SendEnable(VhSave, true);
    SendColorantTable(signature);
}
