/*
 * Checks that the installed-profile list reached through the profiling seams filters the engine's
 * profile list by colour space and creator. Three profiles are written to a test folder, the
 * shared list manager is pointed at that folder alone, and each table row compares the file names
 * found with an expected set. The seams and the manager are global state, so the test sets them up
 * first and resets both at the end.
 */
#include "VhInstalledProfiles.h"

#include "VhICCProfile.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A copy of a profile with another creator in its header.
void CopyWithCreator(const fs::path& from, const fs::path& to, uint32_t creator)
{
    // The whole profile is read and written to another path, so the source stays as it was and
    // only the creator field is changed on purpose.
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString(from.string().c_str())), VhICCReadAll);
    profile.GetHeader().creator = creator;
    profile.WriteFile(VhFileSpec(VhString(to.string().c_str())), 0, false);
}
} // namespace

TEST(VhInstalledProfilesTest, TheGuidesSeeTheEngineListByColourSpaceAndCreator)
{
    const fs::path folder = VhTestFolder() / "profiles";
    fs::create_directories(folder);
    const uint32_t ours = VhFourCC("Zmta");
    CopyWithCreator("/usr/share/color/icc/colord/sRGB.icc", folder / "OursRGB.icc", ours);
    CopyWithCreator("/usr/share/color/icc/colord/AdobeRGB1998.icc", folder / "TheirsRGB.icc",
                    VhFourCC("othr"));
    CopyWithCreator("/usr/share/color/icc/ghostscript/default_cmyk.icc", folder / "OursCMYK.icc",
                    ours);
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(folder.string().c_str())));
    VhProfileListMgr::Instance()->SetFolders(folders);
    // Empty system folders keep the machine's own profiles out; the exact comparisons below would
    // fail on any extra file.
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);

    VhSetProfilingSeams(VhProfilingSeams());
    VhInstallInstalledProfileList();
    // Held as a reference so that its address can be compared after the second install.
    VhInstalledProfileList& list = VhGetProfilingSeams().Profiles();
    struct Row
    {
        const char* name;
        uint32_t space;
        uint32_t creator;
        std::set<std::string> expected;
    };
    // A creator of 0 matches any creator: "any RGB" finds both RGB files, while "our RGB" leaves
    // out the one marked "othr". The gray row covers an empty result.
    const Row rows[] = {
        {"our RGB", VhFourCC("RGB "), ours, {"OursRGB.icc"}},
        {"any RGB", VhFourCC("RGB "), 0, {"OursRGB.icc", "TheirsRGB.icc"}},
        {"our CMYK", VhFourCC("CMYK"), ours, {"OursCMYK.icc"}},
        {"gray", VhFourCC("GRAY"), 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhRefArray<VhFileSpec> found = list.GetProfiles(row.space, row.creator);
        // A set makes the comparison independent of the order in which profiles are found.
        std::set<std::string> names;
        for (int32_t i = 0; i < found.GetCount(); ++i)
            names.insert(found.GetAt(i).GetFileName().CStr());
        EXPECT_EQ(names, row.expected);
    }

    // An installed list stays; another one is not replaced.
    VhInstallInstalledProfileList();
    EXPECT_EQ(&VhGetProfilingSeams().Profiles(), &list);
    VhSetProfilingSeams(VhProfilingSeams());
    VhProfileListMgr::DestroyInstance();
}
