/*
 * Stores a settings data base in a profile, plain or scrambled, and reads it back in two ways.
 * LittleCMS fetches the raw element from the written file, which shows its type and whether the
 * keys are legible, and the profile class rereads the same file to recover both the settings and
 * the flag. A profile without the element must yield empty data and a false flag.
 */
#include "VhICCProfileInfo.h"

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>

namespace
{
// The 'Info' element as LittleCMS finds it in the written file: LittleCMS has no type for the
// private signature, so it hands out the raw element.
std::string RawInfoTag(const std::filesystem::path& path)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!profile) return std::string();
    const auto signature = cmsTagSignature(VhICCSigProfilerInfo);
    std::string raw;
    // Called without a buffer, it returns the element's size; zero means there is no such element,
    // and the string stays empty.
    const cmsUInt32Number size = cmsReadRawTag(profile, signature, nullptr, 0);
    if (size > 0)
    {
        raw.resize(size);
        cmsReadRawTag(profile, signature, raw.data(), size);
    }
    cmsCloseProfile(profile);
    return raw;
}

} // namespace

TEST(VhICCProfileInfoTest, PlainAndScrambledReadBackWithTheirFlag)
{
    VhDataBase settings;
    settings.SetString("ProfileType", "Printer");
    settings.SetString("ProfileSize", "3");
    // Characters outside ASCII check that the text keeps its bytes on the way through the file.
    settings.SetString("ProfilerVersion", "1.0 (äöü)");
    for (const bool scrambled : {false, true})
    {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        VhICCProfile profile;
        profile.SetDescriptionTag("Info test");
        VhSetProfileInfo(profile, settings, scrambled);
        const std::filesystem::path path = VhTestFolder() / (scrambled ? "s.icc" : "p.icc");
        profile.WriteFile(VhFileSpec(path.c_str()), 0, false);

        const std::string raw = RawInfoTag(path);
        // Also stops the test when the file could not be opened, and ensures that substr(8) below
        // stays in range.
        ASSERT_GT(raw.size(), 8u);
        // The element type is the same in both forms; scrambling affects only what follows it.
        EXPECT_EQ(raw.substr(0, 4), "text");
        const bool plainVisible = raw.find("ProfileType") != std::string::npos;
        EXPECT_EQ(plainVisible, !scrambled);
        if (!scrambled)
        {
            VhDataBase fromLcms;
            // A 'text' element: type, four reserved bytes, the text and its NUL.
            fromLcms.ReadFromText(raw.substr(8).c_str());
            EXPECT_EQ(std::string(fromLcms.GetString("ProfileSize", "").CStr()), "3");
        }

        VhICCProfile reread;
        reread.ReadFile(VhFileSpec(path.c_str()), VhICCReadAll);
        VhDataBase back;
        // Starts at the wrong value, so the check fails if the call never sets the flag.
        bool flag = !scrambled;
        VhGetProfileInfo(back, reread, &flag);
        EXPECT_EQ(flag, scrambled);
        EXPECT_EQ(std::string(back.ToText().CStr()), std::string(settings.ToText().CStr()));
    }
}

TEST(VhICCProfileInfoTest, ProfileWithoutInfoGivesNothing)
{
    VhICCProfile profile;
    VhDataBase data;
    // An old entry and a true flag show that both outputs are reset, not just left alone.
    data.SetString("Stale", "1");
    bool flag = true;
    VhGetProfileInfo(data, profile, &flag);
    EXPECT_EQ(data.GetCount(), 0);
    EXPECT_FALSE(flag);
}
