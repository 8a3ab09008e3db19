/*
 * Carries a profile from the choice of its target file to the written result, and prepares the
 * option texts that go with it. VhPrepareProfileSaveTarget settles the path and asks about an
 * existing file; VhComputeAndWriteProfile then computes, writes, marks the profile list and saves
 * the preview. Both answer 0 for success, and a refused question or a cancelled computation gives
 * VhCancel without a message. The smaller functions set or read profiler options and turn numbers
 * and black points into text.
 */
#include "VhProfilingSaveTools.h"

#include "AmbriskPlugin.h"
#include "AmbrixProfiler.h"
#include "VhAppProgress.h"
#include "VhAppQuestion.h"
#include "VhApplication.h"
#include "VhColorValues.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhMathTools.h"
#include "VhProfileList.h"

#include <algorithm>

const char* const VhDefaultProfileCopyright =
    "Copyright by the profile's maker. All rights reserved.";

// Goes through gAmbriskPlugin, which must be set before the first holder is built and still be set
// when the last one is destroyed.
VhOwnedProfiler::VhOwnedProfiler() : m_Profiler(gAmbriskPlugin->VhNewVhProfilerRef())
{
    if (!m_Profiler) VH_THROW_MSG(VhMemFullErr, "No profiler could be made");
}

VhOwnedProfiler::~VhOwnedProfiler()
{
    // The pointer is null after HandOver, so a profiler that now belongs to the batch queue is not
    // freed here.
    if (m_Profiler) gAmbriskPlugin->VhFreeVhProfilerRef(m_Profiler);
}

VhString VhEngineStepMessage(int32_t code, const VhString& step)
{
    // The last error can be a leftover of another call, so its text is used only if its code is
    // the one being reported.
    const VhError& last = VhError::GetLastError();
    if (last.GetCode() == code && last.GetText()[0] != 0)
        return step + ": " + VhString(last.GetText());
    return step + VhString::Format(" failed with error %d", code);
}

int32_t VhWriteEngineProfile(void* profile, const VhFileSpec& target, int32_t format)
{
    void* spec = gAmbriskPlugin->VhNewFileSpecRef();
    if (!spec) return VhMemFullErr;
    gAmbriskPlugin->VhName2FileSpec(spec, target.GetNativePath().CStr());
    const int32_t code = gAmbriskPlugin->VhWriteProfile(profile, spec, format);
    gAmbriskPlugin->VhFreeFileSpecRef(spec);
    return code;
}

int32_t VhSaveEngineProfile(void* profiler, const VhFileSpec& target)
{
    void* spec = VhNewFileSpecRef();
    if (!spec) return VhMemFullErr;
    VhName2FileSpec(spec, target.GetNativePath().CStr());
    const int32_t code = VhSaveProfile(profiler, spec, nullptr, nullptr);
    VhFreeFileSpecRef(spec);
    return code;
}

namespace
{
// The line that tells what an existing profile of another class than the written one is;
// empty for a file of that class or one that is no profile.
VhString OverwrittenClassLine(const VhFileSpec& target, uint32_t writtenClass)
{
    // Class 0 means the caller did not say what it will write, so there is nothing to compare and
    // the file is not opened.
    if (writtenClass == 0) return VhString();
    uint32_t found = 0;
    try
    {
        // The device class sits in the ICC header, so the rest of the profile is not needed. A
        // file that cannot be read as a profile throws, and the question is then asked without
        // this line.
        VhICCProfile profile;
        profile.ReadFile(target, VhICCReadHeader);
        found = profile.GetHeader().deviceClass;
    }
    catch (const VhError&)
    {
        return VhString();
    }
    if (found == writtenClass) return VhString();
    // A device class is a four-character code: 0x70727472 reads as "prtr", the class of printer
    // profiles.
    VhString foundName, writtenName;
    foundName.SetFourCC(found);
    writtenName.SetFourCC(writtenClass);
    // The classes go in by name, so that a translated text is never a format.
    const char* const line =
        "It holds a profile of class '<found>', which the new profile of class '<written>' "
        "replaces.";
    return "\n" + VhTranslateText(line, line, false)
                      .Replace("<found>", foundName)
                      .Replace("<written>", writtenName);
}
} // namespace

bool VhAskOverwriteFile(const VhFileSpec& target, uint32_t writtenClass)
{
    const VhString question = VhTranslateText("The file already exists. Overwrite?",
                                              "The file already exists. Overwrite?", false) +
                              "\n" + target.GetNativePath() +
                              OverwrittenClassLine(target, writtenClass);
    try
    {
        return VhAskUser(VhAskOKCancel, question).GetValue1() != 0;
    }
    catch (const VhError& error)
    {
        if (error.GetCode() != VhIndexError) throw;
    }
    return false;
}

int32_t VhPrepareProfileSaveTarget(VhFileSpec& target, int32_t folderChoice, VhString& message)
{
    // The prefix is added before the place and the existence are worked out, so that both apply to
    // the final name. "a.icc" becomes "Tolmar-a.icc", while a name that already starts with the
    // prefix is left alone.
    if (VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1 &&
        target.GetFileName().Find("Tolmar-") != 0)
        target.SetFileName("Tolmar-" + target.GetFileName());
    bool exists = false;
    try
    {
        // Filled apart from target, so that a throw leaves the caller's path as it was, but for
        // the prefix.
        VhFileSpec made;
        VhMakeProfileSaveSpec(made, target.GetPath(), folderChoice, &exists);
        target = made;
    }
    catch (const VhError& error)
    {
        message = VhString(error.GetText());
        return error.GetCode();
    }
    // The question is asked only for an existing file; a new one answers 0 at once.
    return exists && !VhAskOverwriteFile(target) ? VhCancel : 0;
}

int32_t VhSavePreviewProfile(void* previewProfiler, const VhFileSpec& previewSpec,
                             VhString& message)
{
    // Having no preview profiler is a normal case and counts as success; message is then left
    // untouched.
    if (!previewProfiler) return 0;
    const int32_t code = VhSaveEngineProfile(previewProfiler, previewSpec);
    if (code != 0)
        message = VhEngineStepMessage(code, "The preview profile was not saved to \"" +
                                                previewSpec.GetPath() + "\"");
    return code;
}

int32_t VhComputeAndWriteProfile(void* profiler, void* previewProfiler, const VhFileSpec& target,
                                 const VhFileSpec& previewSpec, int32_t format,
                                 VhAppProgress* progress, const VhString& what, VhString& message)
{
    void* profile = VhNewICCProfileRef();
    if (!profile) VH_THROW_MSG(VhMemFullErr, "No profile could be made");
    int32_t code = 0;
    // The profile is a raw reference without an owner object, so it must be freed by hand on both
    // ways out, the throwing one included.
    try
    {
        code = VhCalcProfile(profiler, profile, &VhProgressCallback, progress);
        // A cancel is the user's own choice and gets no message, but its code is not 0, so the
        // writing and the preview are skipped too.
        if (code != 0 && code != VhCancel)
            message = VhEngineStepMessage(code, "The " + what + " computation failed");
        if (code == 0)
        {
            code = VhWriteEngineProfile(profile, target, format);
            if (code != 0)
                message = VhEngineStepMessage(code, "The " + what + " was not written to \"" +
                                                        target.GetPath() + "\"");
            else
                VhProfileListMgr::Instance()->SetDirty(true);
        }
    }
    catch (...)
    {
        VhFreeICCProfileRef(profile);
        throw;
    }
    VhFreeICCProfileRef(profile);
    // The preview comes only after the main profile was written. If it fails, its code is returned
    // although target already exists and the list is marked, so a code other than 0 does not prove
    // that target is missing.
    if (code == 0) code = VhSavePreviewProfile(previewProfiler, previewSpec, message);
    return code;
}

int32_t VhBatchJobOptionBits(int32_t flags, int32_t jobBits)
{
    // Flags 10 under "Pelto" set bits 1 and 7 for the report and bits 12 and 13 for the other
    // flag: 2 + 128 + 4096 + 8192 = 12418. Bits already in jobBits are kept.
    if (flags & VhSaveFlagReport)
    {
        if (VhGlobalDataGetString("VhApplicationName", "", true) == "Pelto")
            jobBits |= (1 << 1) | (1 << 7);
        else
        {
            // Without an application or preferences the format counts as 0 and gives bit 2.
            VhApplication* application = VhGetApplication();
            VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
            const int32_t format =
                preferences
                    ? preferences->GetString("PrefsReportOptions/DefaultReportFormat", "0").ToLong()
                    : 0;
            jobBits |= format == 1 ? (1 << 3) : (1 << 2);
        }
    }
    if (flags & VhSaveFlagJobBit14) jobBits |= 1 << 14;
    if (flags & VhSaveFlagJobBits12And13) jobBits |= (1 << 12) | (1 << 13);
    return jobBits;
}

bool VhReadProfilerOptionText(void* profiler, const char* key, VhString& value)
{
    // The cast is unchecked, so the pointer must really be an AmbrixProfiler. The value is
    // overwritten even when the answer is false, and is then empty.
    value = static_cast<AmbrixProfiler*>(profiler)->GetOptions().GetString(key, "");
    return !value.IsEmpty();
}

VhVector VhReadProfilerBlackPointLab(void* profiler)
{
    VhString text;
    return VhReadProfilerOptionText(profiler, ".LastBlackPointLab", text)
               ? VhParseColor(VhColorTypeLab, text, false)
               : VhVector();
}

VhString VhBlackPointSummary(const VhVector& lab, const VhVector& blackPoint, double totalInk)
{
    VhString text = VhFormatColor(lab, "%.1f ", VhFormatColorWithName);
    // Adding 0.5 before the cast rounds to the nearest whole number: 299.6 shows as "~300% TAC".
    // The clamp keeps the number within what int32_t can hold, and a negative total shows as 0.
    if (blackPoint.GetSize() > 3)
        text += VhString::Format(" / ~%d%% TAC",
                                 static_cast<int32_t>(std::clamp(totalInk + 0.5, 0.0, 1.0e9)));
    return text;
}

void VhSetMultvEradeOptions(void* profiler, int32_t mode)
{
    VhSetProfilerOption(profiler, "MultvEradeMode",
                        VhString::Format("%ld", static_cast<long>(mode)).CStr());
    VhSetProfilerOption(profiler, "MultvEradeStart", "-1");
    VhSetProfilerOption(profiler, "PreservePrimaries", "-1");
    static const char* const Generations[] = {"0", "2", "4", "5"};
    // The mode is an index into the table, so mode 2 sets "4". A mode outside 0 to 3 leaves this
    // option unset, though the three options above are written all the same.
    if (mode >= 0 && mode <= 3)
        VhSetProfilerOption(profiler, "MultvEradeGeneration", Generations[mode]);
}

VhString VhIntText(int32_t value)
{
    // The cast matches "%ld", since int32_t need not be a long on every platform.
    return VhString::Format("%ld", static_cast<long>(value));
}

VhString VhRealText(double value)
{
    // "%f" keeps six decimals, so 0.25 is stored as "0.250000" and finer digits are lost.
    return VhString::Format("%f", value);
}

VhString VhInkMaxText(const VhVector& blackPoint, const VhString& modeName)
{
    VhString values;
    for (int32_t i = 0; i < blackPoint.GetSize(); ++i)
        values += VhString::Format("%3.0f ", blackPoint[i]);
    // Each ink is padded to at least three characters, so 85 is stored as " 85". An empty black
    // point leaves just a blank and the mode's name.
    return values.Trim(" ", false, true) + " " + modeName;
}

VhString VhNameWithoutPresetSuffix(const VhString& baseName, const VhString& presetName)
{
    const VhString suffix = "_" + presetName;
    // The length test keeps the start given to Mid above zero and the result from being empty:
    // "_Default" with the preset "Default" has 8 characters, as many as the suffix, and is
    // returned whole.
    if (presetName.IsEmpty() || baseName.Length() <= suffix.Length() ||
        baseName.Mid(baseName.Length() - suffix.Length()) != suffix)
        return baseName;
    return baseName.Left(baseName.Length() - suffix.Length());
}
