/*
 * Turns engine codes into messages, writes a computed profile through a short-lived file
 * reference, and builds the option bits of a batch job. Those bits depend on the save flags and,
 * for a report, also on the application's name and its preferences.
 */
#include "VhProfilerSaveTools.h"

#include "VhApplication.h"
#include "VhDataBase.h"
#include "VhGlobalData.h"

namespace
{
// Bits of value2 of the save commands that choose batch job options.
constexpr int32_t SaveToolsFlagJobBit14 = 1;
constexpr int32_t SaveToolsFlagJobBits12And13 = 2;
constexpr int32_t SaveToolsFlagReport = 8;
} // namespace

const char* const VhDefaultProfileCopyright =
    "Copyright by the profile's maker. All rights reserved.";

VhString VhProfilerStepMessage(int32_t code, const VhString& step)
{
    const VhError& last = VhError::GetLastError();
    if (last.GetCode() == code && last.GetText()[0] != 0)
        return step + ": " + VhString(last.GetText());
    return step + VhString::Format(" failed with error %d", code);
}

int32_t VhWriteProfileFile(void* profile, const VhFileSpec& target, int32_t format)
{
    void* spec = VhNewFileSpecRef();
    if (!spec) return VhMemFullErr;
    VhName2FileSpec(spec, target.GetNativePath().CStr());
    const int32_t code = VhWriteProfile(profile, spec, format);
    VhFreeFileSpecRef(spec);
    return code;
}

// Bits are only added, so what the caller passes in jobBits stays set. Flags 9 with jobBits 0,
// outside "Pelto" and with report format 0, give bit 2 and bit 14: 4 + 16384 = 16388.
int32_t VhBatchJobOptionBits(int32_t flags, int32_t jobBits)
{
    if (flags & SaveToolsFlagReport)
    {
        if (VhGlobalDataGetString("VhApplicationName", "", true) == "Pelto")
            jobBits |= (1 << 1) | (1 << 7);
        else
        {
            // Without an application or preferences the format stays 0, which selects bit 2, as
            // does every format but 1.
            VhApplication* application = VhGetApplication();
            VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
            const int32_t format =
                preferences
                    ? preferences->GetString("PrefsReportOptions/DefaultReportFormat", "0").ToLong()
                    : 0;
            jobBits |= format == 1 ? (1 << 3) : (1 << 2);
        }
    }
    if (flags & SaveToolsFlagJobBit14) jobBits |= 1 << 14;
    if (flags & SaveToolsFlagJobBits12And13) jobBits |= (1 << 12) | (1 << 13);
    return jobBits;
}
