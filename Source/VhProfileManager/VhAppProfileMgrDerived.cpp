/*
 * Writes new profile files made from existing ones: a preview profile, a gray profile or plain
 * copies. The preview and gray paths read the source, settle the target with DerivedProfileSpec,
 * convert in memory and finish in WriteDerivedProfile. Copies skip that pair and get just a new
 * description. Each path then rebuilds the list with a rescan so that the new files can appear as
 * rows.
 */
#include "VhAppProfileMgr.h"

#include "VhCommandNames.h"
#include "VhDerivedProfiles.h"
#include "VhError.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"

namespace
{
constexpr int32_t kDerivedKindProfile = 2;

// The creator signature: the first four characters, blanks for missing ones.
uint32_t DerivedCreator(const VhString& creator)
{
    // The first character lands in the highest byte: "AB" gives 0x41422020. The cast to uint8_t
    // keeps characters above 127 from spilling sign bits into the others.
    uint32_t code = 0;
    for (int32_t i = 0; i < 4; ++i)
        code = code << 8 | (i < creator.Length() ? uint8_t(creator.CStr()[i]) : uint8_t(' '));
    return code;
}
} // namespace

bool VhAppProfileMgrWindow::DerivedProfileSpec(const VhFileSpec& source, const char* suffix,
                                               bool overwrite, VhFileSpec& out)
{
    bool exists = false;
    VhMakeProfileSaveSpec(out, source.GetBaseName() + suffix, 1, &exists);
    // The user is asked only if the file exists and the caller has not already agreed to overwrite
    // it.
    if (!exists || overwrite) return true;
    const VhString question = VhTranslateText("The file already exists. Overwrite?",
                                              "The file already exists. Overwrite?") +
                              "\n" + out.GetNativePath();
    return Ask(VhAskOKCancel, question).GetValue1() != 0;
}

void VhAppProfileMgrWindow::WriteDerivedProfile(VhICCProfile& profile, const VhFileSpec& target)
{
    // The header and tags have to be set before WriteFile, which puts them on disk.
    profile.SetDescriptionTag(target.GetBaseName());
    profile.SetCopyrightTag(m_ProfileCopyright);
    profile.GetHeader().creator = DerivedCreator(m_ProfileCreator);
    profile.WriteFile(target, 0, false);
}

bool VhAppProfileMgrWindow::MakePreviewProfile(const VhFileSpec& profileSpec, bool overwrite)
{
    VhObjectPtr<VhICCProfile> source(new VhICCProfile(), true);
    source->ReadFile(profileSpec, VhICCReadAll);
    VhFileSpec target;
    // The target is settled before the conversion, so a refusal costs no calculation and writes
    // nothing.
    if (!DerivedProfileSpec(profileSpec, "_preview", overwrite, target)) return false;
    VhObjectPtr<VhICCProfilePrtr> preview(NewPreviewProfile(*source), true);
    WriteDerivedProfile(*preview, target);
    RebuildList(true, true);
    return true;
}

VhICCProfilePrtr* VhAppProfileMgrWindow::NewPreviewProfile(VhICCProfile& source)
{
    VhICCProfilePrtr* preview = VhMakeSimulationProfile(source, nullptr);
    // Callers receive a valid pointer that they own, or an exception.
    if (!preview) VH_THROW_MSG(VhPtrInvalid, "VhPtrInvalid");
    return preview;
}

bool VhAppProfileMgrWindow::MakeGrayProfile(const VhFileSpec& profileSpec)
{
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr(), true);
    profile->ReadFile(profileSpec, VhICCReadAll);
    VhFileSpec target;
    if (!DerivedProfileSpec(profileSpec, "_gray", false, target)) return false;
    VhMakeGrayProfile(*profile);
    WriteDerivedProfile(*profile, target);
    RebuildList(true, true);
    return true;
}

void VhAppProfileMgrWindow::DuplicateProfiles(const VhString& rows)
{
    // Copies are read from disk, so unsaved changes must be offered for saving first. Saving can
    // rebuild the list, which is why the rows are resolved after it.
    SaveProfile(true, VhString());
    const std::vector<int32_t> list = CurrentRows(rows);
    VhFileSpec lastCopy;
    for (const int32_t row : list)
    {
        const VhFileSpec source = RowFile(row);
        VhFileSpec copy(source);
        copy.SetFileName(source.GetBaseName() + " Copy");
        copy.SetFileKind(kDerivedKindProfile);
        copy.ApplyTypeExtension();
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
        profile->ReadFile(source, VhICCReadAll);
        profile->SetDescriptionTag(copy.GetBaseName());
        profile->WriteFile(copy, 0, false);
        lastCopy = copy;
    }
    if (list.empty()) return;
    RebuildList(true, true);
    // Row numbers may have shifted in the rebuild, so the last copy is found by its path. If the
    // filter hides it, the selection stays as RebuildList left it.
    for (int32_t row = 0; row < int32_t(m_RowFiles.size()); ++row)
    {
        if (RowFile(row).GetPath() != lastCopy.GetPath()) continue;
        SendToWindow(VhProfileMgrSelectProfile, row, VhString(""));
        SelectProfile(row, false, 0);
        break;
    }
}
