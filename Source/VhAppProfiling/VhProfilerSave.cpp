/*
 * Hands file paths to the engine through short-lived file references, owns one profiler reference,
 * and asks before a file is replaced. VhWriteProfileToFile starts from a computed profile,
 * VhSaveProfileToFile from the profiler itself. Both return the engine's code, which
 * VhProfilerStepMessage can turn into text while the engine's last error is still the one that
 * belongs to it.
 */
#include "VhProfilerSave.h"

#include "AmbriskEngineApi.h"
#include "VhAppQuestion.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhLanguage.h"

VhProfilerHolder::VhProfilerHolder() : m_Profiler(VhNewVhProfilerRef())
{
    if (!m_Profiler) VH_THROW_MSG(VhMemFullErr, "No profiler could be made");
}

VhProfilerHolder::~VhProfilerHolder()
{
    if (m_Profiler) VhFreeVhProfilerRef(m_Profiler);
}

VhString VhProfilerStepMessage(int32_t code, const VhString& step)
{
    const VhError& last = VhError::GetLastError();
    // The last error may stem from another call, so its text is used only when its code matches
    // and it is not empty.
    if (last.GetCode() == code && last.GetText()[0] != 0)
        return step + ": " + VhString(last.GetText());
    return step + VhString::Format(" failed with error %d", code);
}

int32_t VhWriteProfileToFile(void* profile, const VhFileSpec& target, int32_t format)
{
    void* spec = VhNewFileSpecRef();
    if (!spec) return VhMemFullErr;
    VhName2FileSpec(spec, target.GetNativePath().CStr());
    const int32_t code = VhWriteProfile(profile, spec, format);
    VhFreeFileSpecRef(spec);
    return code;
}

int32_t VhSaveProfileToFile(void* profiler, const VhFileSpec& target)
{
    void* spec = VhNewFileSpecRef();
    if (!spec) return VhMemFullErr;
    VhName2FileSpec(spec, target.GetNativePath().CStr());
    const int32_t code = VhSaveProfile(profiler, spec, nullptr, nullptr);
    VhFreeFileSpecRef(spec);
    return code;
}

bool VhAskOverwriteFile(const VhFileSpec& target)
{
    const VhString question = VhTranslateText("The file already exists. Overwrite?",
                                              "The file already exists. Overwrite?", false) +
                              "\n" + target.GetNativePath();
    try
    {
        return VhAskUser(VhAskOKCancel, question).GetValue1() != 0;
    }
    catch (const VhError& error)
    {
        // VhIndexError is taken as "no answer" and falls through to false; other errors go on to
        // the caller.
        if (error.GetCode() != VhIndexError) throw;
    }
    return false;
}
