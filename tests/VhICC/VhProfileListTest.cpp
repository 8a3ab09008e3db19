/*
 * Runs the profile list against real ICC files copied into test folders and checks what it lists,
 * finds, filters and labels. Where it can, it takes the expected values from outside the engine: a
 * directory walk, LittleCMS for descriptions and readability, Python's hashlib for profile IDs.
 * TestTree lays out a user folder and the colour directory for the larger tests, which hand both
 * to a VhProfileListMgr that scans them when asked for its entries. Other tests fill a plain
 * VhProfileList by hand to check separators, equal names and landing. One test changes the shared
 * manager and has to put its folders back at the end.
 */
#include "VhProfileList.h"

#include "VhDebug.h"
#include "VhICCProfileInfo.h"
#include "VhICCTag.h"
#include "VhICCTagText.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Both folders belong to system packages, so the tests need those profiles installed: copy_file
// throws when a source is missing.
const fs::path kShared = "/usr/share/color/icc";
const fs::path kArgyll = "/usr/share/color/argyll/ref";

// An empty XDG_DATA_HOME counts as unset, as the XDG rules have it, and the path then falls back
// to .local/share in the test home.
fs::path DataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return data && *data ? fs::path(data) : VhTestHome() / ".local/share";
}

// Overwrites an existing target, which the rescan and refresh tests use to change a listed file in
// place.
void CopyProfile(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

VhFileSpec SpecOf(const fs::path& path)
{
    return VhFileSpec(VhString(path.string().c_str()));
}

VhRefArray<VhFileSpec> Folders(std::initializer_list<fs::path> paths)
{
    VhRefArray<VhFileSpec> folders;
    for (const fs::path& path : paths)
        folders.Append(SpecOf(path));
    return folders;
}

// Gives "?" for a file LittleCMS cannot open. The buffer starts zeroed, so a profile without a
// description gives an empty string.
std::string LcmsDescription(const fs::path& path)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.string().c_str(), "r");
    if (!profile) return "?";
    char text[1024] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(profile);
    return text;
}

// The profile ID as the ICC defines it, computed by Python from the file.
std::map<std::string, std::string> HashlibIds(const std::vector<fs::path>& files)
{
    // Zeroes the flags, the rendering intent and the ID field before hashing, as these header
    // bytes do not count towards the ID. Each slice is replaced by as many zero bytes as it held,
    // so the length of the file stays the same. The path is printed before the digest with a tab
    // between them.
    std::string script = "import hashlib,sys\n"
                         "for p in sys.argv[1:]:\n"
                         "  b=bytearray(open(p,'rb').read())\n"
                         "  b[44:48]=bytes(4);b[64:68]=bytes(4);b[84:100]=bytes(16)\n"
                         "  print(p+'\\t'+hashlib.md5(b).hexdigest())\n";
    std::string command = "python3 -c " + VhQuoted(script);
    for (const fs::path& file : files)
        command += " " + VhQuoted(file);
    const VhCommandResult result = VhRunCommand(command);
    // An ASSERT cannot stand in a function that returns a value, so a failed run goes on with the
    // lines it has; the caller's ids.at() then throws for a path without a digest.
    EXPECT_EQ(result.status, 0) << result.output;
    std::map<std::string, std::string> ids;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line))
    {
        // Splits at the first tab, so the paths themselves must not hold one.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) ids[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return ids;
}

// Takes exactly 16 bytes and gives 32 lower-case digits, the form hexdigest() prints, so the two
// can be compared as text.
std::string Hex(const uint8_t* bytes)
{
    std::string text;
    char two[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// What the list should hold of one top folder, found without the engine: profile files down to
// two sub-folder levels, of one file name the byte-wise first path.
void ExpectedOfFolder(const fs::path& top, std::vector<fs::path>& out)
{
    std::map<std::string, fs::path> byName;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it)
    {
        // Depth counts from 0 for files directly in top, so a/deep/default_cmyk.icc has depth 2
        // and is kept, while a/deep/deeper/TooDeep.icc has depth 3 and is not.
        if (it.depth() > 2 || !it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        // Only lower-case extensions pass, which is why the tree copies LCMSLABI.ICM under a name
        // ending in .icc.
        if (ext != ".icc" && ext != ".icm") continue;
        const std::string name = it->path().filename().string();
        auto found = byName.find(name);
        // The walk has no fixed order, so the smaller path has to win whichever comes first:
        // a/sRGB.icc replaces b/sRGB.icc or stays in front of it.
        if (found == byName.end() || it->path().string() < found->second.string())
            byName[name] = it->path();
    }
    for (const auto& [name, path] : byName)
        out.push_back(path);
}

// A user folder and the colour directory, with sub-folders, a third level that is too deep and
// two files of one name in one folder.
struct TestTree
{
    fs::path user;
    fs::path colour;

    // Leaves nine files to list. The user folder gives a/sRGB.icc, AdobeRGB1998.icc and
    // default_cmyk.icc, and the colour directory gives six. The name sRGB.icc appears twice among
    // them, because equal names are merged within one top folder and not across the two.
    TestTree()
    {
        user = VhTestFolder() / "user";
        colour = DataHome() / "icc";
        // The default folders test writes to this same directory, and a file left there would be
        // listed without being part of the tree.
        fs::remove_all(colour);
        // The file named sRGB.icc under a/ holds Rec709, so its description and ID would differ
        // from those of the one under b/ if the wrong file were read.
        CopyProfile(kArgyll / "Rec709.icm", user / "a/sRGB.icc");
        CopyProfile(kShared / "colord/sRGB.icc", user / "b/sRGB.icc");
        CopyProfile(kShared / "colord/AdobeRGB1998.icc", user / "AdobeRGB1998.icc");
        CopyProfile(kShared / "ghostscript/default_cmyk.icc", user / "a/deep/default_cmyk.icc");
        CopyProfile(kShared / "Gray.icc", user / "a/deep/deeper/TooDeep.icc");
        CopyProfile(kShared / "LCMSLABI.ICM", colour / "LabIdentity.icc");
        CopyProfile(kShared / "LCMSXYZI.ICM", colour / "cie/XYZIdentity.icc");
        CopyProfile(kArgyll / "ProPhoto.icm", colour / "colord/ProPhoto.icm");
        CopyProfile(kShared / "colord/Bluish.icc", colour / "colord/bluish-blue.icc");
        CopyProfile(kShared / "colord/sRGB.icc", colour / "sRGB.icc");
        CopyProfile(kShared / "compatibleWithAdobeRGB1998.icc", colour / "Compat.icc");
        // Has the right extension but no profile content: the directory walk finds it, and only
        // the LittleCMS check in Expected() takes it out again.
        VhWriteTestFile(colour / "notes/readme.icc", "not a profile");
    }

    std::vector<fs::path> Expected() const
    {
        std::vector<fs::path> files;
        ExpectedOfFolder(user, files);
        ExpectedOfFolder(colour, files);
        // Unreadable files go after the names are merged, so a broken file with the smaller path
        // would hide a good one of the same name here.
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [](const fs::path& p) { return !LcmsReadable(p); }),
                    files.end());
        return files;
    }

    static bool LcmsReadable(const fs::path& path)
    {
        cmsHPROFILE profile = cmsOpenProfileFromFile(path.string().c_str(), "r");
        if (profile) cmsCloseProfile(profile);
        return profile != nullptr;
    }

    // Replaces both folder groups, so the default system folders cannot add profiles of the
    // machine to the counts, and marks the list for a new scan.
    void Install(VhProfileListMgr& list) const
    {
        list.SetFolders(Folders({user}));
        list.SetSystemFolders(Folders({colour}));
        list.SetDirty(true);
    }
};

std::vector<std::string> Paths(VhProfileListMgr& list)
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        paths.push_back(list.GetFileSpec(i).GetPath().CStr());
    return paths;
}

std::string ProfileListPathOf(const VhFileInfo& info)
{
    return info.GetPath().CStr();
}
} // namespace

TEST(VhProfileListTest, ListsTheFoldersWithDescriptionsAndIds)
{
    const TestTree tree;
    // Only the shared folder stands between the default system folders and the test's own.
    const VhRefArray<VhFileSpec> defaults = VhProfileListMgr::DefaultSystemFolders();
    ASSERT_GE(defaults.GetCount(), 1);
    EXPECT_EQ(fs::path(defaults.GetAt(0).GetPath().CStr()).lexically_normal(),
              tree.colour.lexically_normal());

    VhProfileListMgr list;
    list.SetFolders(Folders({tree.user}));
    // The second system folder does not exist and must add nothing to the list.
    list.SetSystemFolders(Folders({tree.colour, VhTestFolder() / "missing"}));

    std::vector<fs::path> expected = tree.Expected();
    const std::vector<std::string> listed = Paths(list);
    // Equal sizes together with equal sets also rule out a path listed twice, which the sets alone
    // would hide.
    ASSERT_EQ(listed.size(), expected.size());
    std::set<std::string> expectedSet;
    for (const fs::path& path : expected)
        expectedSet.insert(path.string());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expectedSet);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), (tree.user / "a/sRGB.icc").string()), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), (tree.user / "b/sRGB.icc").string()), 0);
    // Order ignores case. Equal neighbours are allowed, since sRGB.icc is listed once from each
    // top folder.
    for (size_t i = 1; i < listed.size(); ++i)
        EXPECT_LE(Lower(fs::path(listed[i - 1]).filename().string()),
                  Lower(fs::path(listed[i]).filename().string()));

    std::vector<fs::path> files;
    for (const std::string& path : listed)
        files.emplace_back(path);
    // One Python run hashes all the files, instead of starting an interpreter for each.
    const std::map<std::string, std::string> ids = HashlibIds(files);
    for (int32_t i = 0; i < int32_t(listed.size()); ++i)
    {
        SCOPED_TRACE(listed[size_t(i)]);
        EXPECT_EQ(list.GetDescription(i).CStr(), LcmsDescription(listed[size_t(i)]));
        uint8_t id[16];
        list.GetProfileId(i, id);
        EXPECT_EQ(Hex(id), ids.at(listed[size_t(i)]));
    }
}

// A fresh home has no colour folder of its own: a folder that is not there lists nothing and
// records no error, where a walk of it threw one into the log at every start.
TEST(VhProfileListTest, AFolderThatIsNotThereIsSkippedWithoutAnError)
{
    const fs::path missing = VhTestFolder() / "never-made";
    const fs::path present = VhTestFolder() / "present";
    CopyProfile(kShared / "colord/sRGB.icc", present / "sRGB.icc");
    std::vector<std::string> errors;
    // The state of channel 3 is kept so that it can be put back for the tests that follow.
    const bool wasOn = VhDebugIsOn(3);
    VhDebugSetChannel(3, true);
    const VhDebugLineSink previous = VhDebugSetLineSink(
        [&](int32_t channel, const char* line, int32_t length)
        {
            if (channel == 3) errors.emplace_back(line, size_t(length));
            return true;
        });
    // The folder is tried in two ways: straight through AppendFolder, whose error would reach
    // VhErrorOf, and through the manager, where an error could show up only in the log.
    VhProfileList direct;
    const int32_t code = VhErrorOf([&] { direct.AppendFolder(SpecOf(missing), 2); }).GetCode();
    VhProfileListMgr list;
    list.SetFolders(Folders({missing}));
    list.SetSystemFolders(Folders({missing / "icc", present}));
    // The list has to be read while the sink is in place, because the manager scans its folders
    // only when asked.
    const std::vector<std::string> listed = Paths(list);
    // The sink refers to the local errors vector, so it must be gone before the test returns.
    VhDebugSetLineSink(previous);
    VhDebugSetChannel(3, wasOn);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(direct.GetCount(), 0);
    EXPECT_EQ(listed, std::vector<std::string>{(present / "sRGB.icc").string()});
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST(VhProfileListTest, DefaultFoldersAreTheColourDirectoryAndEverySharedColourFolder)
{
    const fs::path colour = DataHome() / "icc";
    fs::remove_all(colour);
    CopyProfile(kShared / "colord/sRGB.icc", colour / "Mine.icc");
    const fs::path first = VhTestFolder() / "first";
    const fs::path second = VhTestFolder() / "second";
    CopyProfile(kShared / "colord/AdobeRGB1998.icc", first / "color/icc/First.icc");
    CopyProfile(kShared / "ghostscript/default_cmyk.icc", second / "color/icc/vendor/Second.icc");
    // Not a colour folder: data folders hold more than profiles.
    CopyProfile(kShared / "Gray.icc", second / "Outside.icc");
    // The second entry ends in a slash, which must not keep its color/icc folder from being found.
    // Both folders are listed in search order, and the checks below expect that order to be kept.
    const VhTestEnvScope dirs("XDG_DATA_DIRS", first.string() + ":" + second.string() + "/");

    std::vector<fs::path> defaults;
    const VhRefArray<VhFileSpec> folders = VhProfileListMgr::DefaultSystemFolders();
    for (int32_t i = 0; i < folders.GetCount(); ++i)
        defaults.push_back(fs::path(folders.GetAt(i).GetPath().CStr()).lexically_normal());
    // The user's colour directory comes first, then one folder for each entry of XDG_DATA_DIRS.
    // Further folders may follow, so the size is only a lower bound.
    ASSERT_GE(defaults.size(), 3u);
    EXPECT_EQ(defaults[0], colour.lexically_normal());
    EXPECT_EQ(defaults[1], first / "color/icc");
    EXPECT_EQ(defaults[2], second / "color/icc");

    // No folders are set here: a new manager has to start with the default system folders by
    // itself. Since those may hold other profiles too, the checks look for single files and not
    // for a count.
    VhProfileListMgr list;
    const std::vector<std::string> listed = Paths(list);
    const std::set<std::string> set(listed.begin(), listed.end());
    for (const fs::path& file :
         {colour / "Mine.icc", first / "color/icc/First.icc", second / "color/icc/vendor/Second.icc"})
        EXPECT_EQ(set.count(file.string()), 1u) << file;
    EXPECT_EQ(set.count((second / "Outside.icc").string()), 0u);
}

TEST(VhProfileListTest, DetailsSurviveARescanOfAnUnchangedFile)
{
    const TestTree tree;
    VhProfileListMgr list;
    tree.Install(list);
    const fs::path file = tree.user / "AdobeRGB1998.icc";
    const int32_t index = list.FindProfile(SpecOf(file));
    ASSERT_GE(index, 0);
    const std::string before = list.GetDescription(index).CStr();
    EXPECT_EQ(before, LcmsDescription(file));

    // Puts another profile under the same name and sets the old time back, so that neither the
    // name nor the time shows the change.
    const fs::file_time_type mtime = fs::last_write_time(file);
    CopyProfile(kShared / "colord/WideGamutRGB.icc", file);
    fs::last_write_time(file, mtime);
    // False means that the set of file names is the same. The description must still be the old
    // one, which shows that the kept details were used and the file was not read again.
    EXPECT_FALSE(list.UpdateLocked(true));
    EXPECT_EQ(list.GetDescription(list.FindProfile(SpecOf(file))).CStr(), before);

    // Ten seconds is far more than the step of any usual file time, so the change is sure to be
    // seen.
    fs::last_write_time(file, mtime + std::chrono::seconds(10));
    list.SetDirty(true);
    // The names are still the same, so the result is false although the details are read anew; a
    // caller cannot take false to mean that no file changed.
    EXPECT_FALSE(list.UpdateLocked(false));
    EXPECT_EQ(list.GetDescription(list.FindProfile(SpecOf(file))).CStr(), LcmsDescription(file));
    // Guards the test itself: with equal descriptions the checks above would pass without any new
    // read.
    EXPECT_NE(LcmsDescription(file), before);
}

TEST(VhProfileListTest, UpdateTellsWhetherTheFileNamesChanged)
{
    const TestTree tree;
    VhProfileListMgr list;
    tree.Install(list);
    const int32_t count = list.GetCount();
    struct Row
    {
        const char* name;
        std::function<void()> change;
        bool changed;
        int32_t count;
    };
    // The rows build on each other and must stay in this order: Best.icc is added, renamed to
    // Zest.icc and then removed. The rename keeps the count at count + 1 and still has to report a
    // change, so comparing counts would not be enough.
    const Row rows[] = {
        {"nothing", [] {}, false, count},
        {"added", [&] { CopyProfile(kShared / "colord/BestRGB.icc", tree.user / "Best.icc"); },
         true, count + 1},
        {"renamed", [&] { fs::rename(tree.user / "Best.icc", tree.user / "Zest.icc"); }, true,
         count + 1},
        {"removed", [&] { fs::remove(tree.user / "Zest.icc"); }, true, count},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.change();
        list.SetDirty(true);
        EXPECT_EQ(list.UpdateLocked(false), row.changed);
        EXPECT_EQ(list.GetCount(), row.count);
        // A second update with nothing new must give false, or the change would be reported twice.
        EXPECT_FALSE(list.UpdateLocked(false));
    }
}

namespace
{
// A link of the source profile's bytes, its 'psid' naming the two profiles.
void WriteLink(const fs::path& path, const fs::path& sourceFile, VhICCProfile& first,
               VhICCProfile& second)
{
    // Starts from a whole profile and changes only the class, the sequence tag and the
    // description, so the link keeps the colour space of the source in its header. The description
    // is the file stem, which keeps the links apart from the profiles they name.
    VhICCProfile link;
    link.ReadFile(SpecOf(sourceFile), VhICCReadAll);
    link.GetHeader().deviceClass = VhICCClassLink;
    auto* sequence = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
    sequence->AddProfile(first);
    sequence->AddProfile(second);
    link.AddTag(sequence, true);
    link.SetTagText(VhICCSigDesc, VhString(path.stem().string().c_str()));
    link.WriteFile(SpecOf(path), 0, false);
}

// The caller takes over the returned object; the test puts it into a VhObjectPtr at once.
VhICCProfile* WithId(const fs::path& path, bool id)
{
    auto* profile = new VhICCProfile;
    profile->ReadFile(SpecOf(path), VhICCReadAll);
    // Without id the digest stays all zero, which stands for no ID, so a link written from this
    // profile can be matched by name only.
    uint8_t digest[16] = {};
    if (id) VhComputeProfileFileDigests(SpecOf(path), digest, nullptr);
    profile->SetProfileID(digest);
    return profile;
}

std::vector<std::string> Names(const VhProfileList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list.PeekAt(i).GetFileName().CStr());
    return names;
}
} // namespace

TEST(VhProfileListTest, FindsResolvesAndFiltersAsTheirRulesSay)
{
    const TestTree tree;
    const fs::path srgb = tree.colour / "sRGB.icc";
    const fs::path adobe = tree.user / "AdobeRGB1998.icc";
    VhObjectPtr<VhICCProfile> srgbId(WithId(srgb, true), true);
    VhObjectPtr<VhICCProfile> srgbNoId(WithId(srgb, false), true);
    VhObjectPtr<VhICCProfile> adobeId(WithId(adobe, true), true);
    const fs::path links = VhTestFolder() / "links";
    fs::create_directories(links);
    // The file names tell what each link joins. The two self-links check both ways of seeing that
    // the ends are equal, by ID and by name, and NamedSrgbToAdobe has an ID at its second end
    // only.
    WriteLink(links / "SelfById.icc", srgb, *srgbId, *srgbId);
    WriteLink(links / "SelfByName.icc", srgb, *srgbNoId, *srgbNoId);
    WriteLink(links / "SrgbToAdobe.icc", srgb, *srgbId, *adobeId);
    WriteLink(links / "AdobeToSrgb.icc", srgb, *adobeId, *srgbId);
    WriteLink(links / "NamedSrgbToAdobe.icc", srgb, *srgbNoId, *adobeId);

    VhProfileListMgr list;
    list.SetFolders(Folders({tree.user, links}));
    list.SetSystemFolders(Folders({tree.colour}));
    const int32_t srgbIndex = list.FindProfile(SpecOf(srgb));
    ASSERT_GE(srgbIndex, 0);
    const std::string srgbDescription = list.GetDescription(srgbIndex).CStr();
    uint8_t id[16];
    list.GetProfileId(srgbIndex, id);
    const uint8_t zero[16] = {};
    // An ID that belongs to no listed profile, unlike the zero one, which means that no ID is
    // given.
    uint8_t other[16] = {1};

    struct FindRow
    {
        const char* name;
        std::string key;
        const uint8_t* id;
        uint32_t space;
        std::string expected;
    };
    // An ID decides alone: it finds the profile under any name, and an unknown one is not rescued
    // by a description that matches. A wrong colour space rejects even a matching ID. Without an
    // ID the name is compared with the description, minus a profile extension, and with the file
    // name, where case, blanks and hyphens do not count: "Adobe RGB-1998" finds AdobeRGB1998.icc.
    const FindRow finds[] = {
        {"description with .icm", srgbDescription + ".icm", nullptr, 0, srgb.string()},
        {"zero id is no id", srgbDescription, zero, 0, srgb.string()},
        {"by id", "anything", id, 0, srgb.string()},
        {"by id, wrong space", "anything", id, VhFourCC("CMYK"), ""},
        {"unknown id", srgbDescription, other, 0, ""},
        {"simplified file name, other description", "compat", nullptr, 0,
         (tree.colour / "Compat.icc").string()},
        {"simplified base name", "Adobe RGB-1998", nullptr, 0, adobe.string()},
        {"bare file base name without description match", "bluish blue", nullptr, 0,
         (tree.colour / "colord/bluish-blue.icc").string()},
        // The only CMYK profile must not stand in for an unrelated name.
        {"lone profile of a space", "Unrelated", nullptr, VhFourCC("CMYK"), ""},
        {"empty name, lone profile of a space", "", nullptr, VhFourCC("CMYK"), ""},
        {"unknown", "No such profile", nullptr, 0, ""},
    };
    for (const FindRow& row : finds)
    {
        SCOPED_TRACE(row.name);
        const int32_t found =
            list.FindProfileByName(VhString(row.key.c_str()), row.id, row.space, 0);
        // A negative index means not found and is turned into an empty string first, since
        // GetFileSpec throws VhIndexError for it.
        EXPECT_EQ(found < 0 ? std::string() : std::string(list.GetFileSpec(found).GetPath().CStr()),
                  row.expected);
    }

    // The path does not exist, but a listed file has the same name apart from case, so that file
    // is returned in its place.
    EXPECT_EQ(ProfileListPathOf(VhFileInfo(
                  list.ResolveProfile(SpecOf(VhTestFolder() / "elsewhere/ADOBERGB1998.icc")))),
              adobe.string());
    // With no listed file of that name the path comes back as it was given, not empty, so a caller
    // cannot tell from the result alone that the file exists.
    const fs::path unknown = VhTestFolder() / "elsewhere/Unknown.icc";
    EXPECT_EQ(ProfileListPathOf(VhFileInfo(list.ResolveProfile(SpecOf(unknown)))),
              unknown.string());
    EXPECT_EQ(ProfileListPathOf(VhFileInfo(list.ResolveProfile(SpecOf(adobe)))), adobe.string());

    struct FilterRow
    {
        const char* name;
        uint32_t deviceClass;
        uint32_t space;
        uint32_t pcs;
        uint32_t flags;
        int32_t linkRef;
        std::vector<std::string> expected;
    };
    // An index holds only as long as the list is not scanned again; nothing between here and the
    // filter rows changes the folders.
    const int32_t adobeIndex = list.FindProfile(SpecOf(adobe));
    // A zero class, space or pcs matches everything. "CIE " takes both Lab and XYZ profiles. Flag
    // 2 keeps only links from a profile to itself and 4 drops them; 0x20 keeps links that start at
    // the profile linkRef points to, and 0x40 those that do not. With sRGB as reference,
    // NamedSrgbToAdobe passes 0x20 although its first end has no ID. An index out of range gives
    // an empty list instead of an error.
    const FilterRow filters[] = {
        {"CMYK printers", VhICCClassPrinter, VhFourCC("CMYK"), 0, 0, -1, {"default_cmyk.icc"}},
        {"CIE spaces", 0, VhFourCC("CIE "), 0, 0, -1, {"LabIdentity.icc", "XYZIdentity.icc"}},
        {"Lab only", 0, VhFourCC("Lab "), 0, 0, -1, {"LabIdentity.icc"}},
        {"self-links", VhICCClassLink, 0, 0, 2, -1, {"SelfById.icc", "SelfByName.icc"}},
        {"no self-links",
         VhICCClassLink,
         0,
         0,
         4,
         -1,
         {"AdobeToSrgb.icc", "NamedSrgbToAdobe.icc", "SrgbToAdobe.icc"}},
        {"links from sRGB",
         VhICCClassLink,
         0,
         0,
         0x20 | 4,
         srgbIndex,
         {"NamedSrgbToAdobe.icc", "SrgbToAdobe.icc"}},
        {"links not from sRGB", VhICCClassLink, 0, 0, 0x40 | 4, srgbIndex, {"AdobeToSrgb.icc"}},
        {"links from Adobe", VhICCClassLink, 0, 0, 0x20, adobeIndex, {"AdobeToSrgb.icc"}},
        {"bad link ref", VhICCClassLink, 0, 0, 0x20, 9999, {}},
    };
    for (const FilterRow& row : filters)
    {
        SCOPED_TRACE(row.name);
        VhProfileList out;
        list.GetProfiles(&out, row.deviceClass, row.space, row.pcs, 0, 0, 0, row.flags,
                         row.linkRef);
        // Compares order as well as content, so the filtered list must keep the sorting by file
        // name.
        EXPECT_EQ(Names(out), row.expected);
    }
    // A null output list has to be accepted without an error.
    list.GetProfiles(nullptr, 0, 0, 0, 0, 0, 0, 0, -1);
}

TEST(VhProfileListTest, SeparatorsAndListHelpers)
{
    const std::string line(23, '-');
    VhProfileList list;
    // A separator without caption would have nothing to divide at the top of an empty list, so it
    // is dropped.
    VhAddProfileListSeparator(list, VhString());
    EXPECT_EQ(list.GetCount(), 0);
    // With false, files of one name share one entry and the byte-wise smallest path wins: a
    // replaces b, and c then changes nothing. With true, the file is added although its name is
    // there already.
    VhAddProfileListFile(list, VhFileSpec(VhString("/p/b/One.icc")), false);
    VhAddProfileListFile(list, VhFileSpec(VhString("/p/a/One.icc")), false);
    VhAddProfileListFile(list, VhFileSpec(VhString("/p/c/One.icc")), false);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ProfileListPathOf(list.PeekAt(0)), "/p/a/One.icc");
    VhAddProfileListFile(list, VhFileSpec(VhString("/p/c/One.icc")), true);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.IsSeparator(1));

    VhAddProfileListSeparator(list, VhString());
    // A separator directly after another takes its place, so two calls add one entry.
    VhAddProfileListSeparator(list, VhString());
    ASSERT_EQ(list.GetCount(), 3);
    // The line of dashes stands both as folder and as file name, which is how a separator fits
    // into a list of files.
    EXPECT_EQ(ProfileListPathOf(list.PeekAt(2)), line + "/" + line);
    EXPECT_TRUE(list.IsSeparator(2));
    // An index past the end gives false here and not an index error.
    EXPECT_FALSE(list.IsSeparator(3));

    struct Row
    {
        const char* caption;
        std::string name;
    };
    // A caption is filled up with dashes to 23 characters: "--[Links]" has 9 and gets 14, the
    // 16-letter caption makes 20 and gets 3. The 20-letter one already makes 24, and still gets
    // the least tail of two dashes, 26 in all.
    const Row rows[] = {
        {"Links", "--[Links]" + std::string(14, '-')},
        {"Sixteen letters!", "--[Sixteen letters!]---"},
        {"Twenty letters long!", "--[Twenty letters long!]--"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.caption);
        VhAddProfileListSeparator(list, VhString(row.caption));
        // The count stays at 3 because each captioned separator replaces the one the row before
        // left at the end.
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_EQ(std::string(list.PeekAt(2).GetFileName().CStr()), row.name);
        EXPECT_TRUE(list.IsSeparator(2));
    }

    VhRefArray<VhFileSpec> specs = Folders({"/x/One.icc", "/y/Two.icc"});
    // File names are compared with case. For whole paths the last argument decides: false ignores
    // case, true does not.
    EXPECT_EQ(VhFindFileNameInList(specs, VhString("Two.icc")), 1);
    EXPECT_EQ(VhFindFileNameInList(specs, VhString("two.icc")), -1);
    EXPECT_EQ(VhFindPathInList(specs, VhString("/Y/two.icc"), false), 1);
    EXPECT_EQ(VhFindPathInList(specs, VhString("/Y/two.icc"), true), -1);
    VhObjectPtr<VhDataBase> names(new VhDataBase, true);
    // The keys are the positions counted from 0, so "1" is the second file. With false only file
    // names are stored. The second call, with true, fills the same data base with full paths,
    // which SetFromDataBase needs to rebuild the list.
    VhFileListToDataBase(specs, names.Get(), false);
    EXPECT_EQ(std::string(names->GetString(VhString("1"), VhString()).CStr()), "Two.icc");
    VhFileListToDataBase(specs, names.Get(), true);
    VhProfileList fromBase;
    fromBase.SetFromDataBase(names.Get());
    ASSERT_EQ(fromBase.GetCount(), 2);
    EXPECT_EQ(ProfileListPathOf(fromBase.PeekAt(1)), "/y/Two.icc");
}

TEST(VhProfileListTest, EightThreadsShareTheList)
{
    const TestTree tree;
    VhProfileListMgr list;
    tree.Install(list);
    // Both arrays are const and shared by the threads, which only hand them to the list.
    const VhRefArray<VhFileSpec> userOnly = Folders({tree.user});
    const VhRefArray<VhFileSpec> none;
    constexpr int kRounds = 40;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    VhProfileList out;
                    list.GetProfiles(&out, 0, 0, 0, 0, 0, 0, 0, -1);
                    list.FindProfileByName(VhString("sRGB"), nullptr, 0, 0);
                    // The thread number shifts the rounds in which each thread marks the list
                    // dirty or changes folders and filter, so these calls meet the reads of other
                    // threads in ever new combinations.
                    if ((round + t) % 5 == 0) list.SetDirty(true);
                    if ((round + t) % 7 == 0) list.SetFolders((round & 1) ? userOnly : none);
                    if ((round + t) % 3 == 0)
                        list.SetFilter(0, (round & 1) ? VhFourCC("RGB ") : 0, 0, 0, 0, 0, 0, -1);
                }
                ++finished;
            });
    // All threads must have ended before the checks, as they work on locals of this test by
    // reference.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(finished.load(), 8);
    // Which folders and filter the threads leave behind depends on their timing, so both are set
    // to known values first. The count must then be that of a list no thread had touched, which is
    // nine for this tree.
    list.SetFolders(userOnly);
    list.SetFilter(0, 0, 0, 0, 0, 0, 0, -1);
    list.SetDirty(true);
    EXPECT_EQ(list.GetCount(), int32_t(tree.Expected().size()));
}

TEST(VhProfileListTest, EntriesAddedRefreshedAndRemovedKeepTheirDetails)
{
    const fs::path folder = VhTestFolder() / "list";
    const fs::path outside = VhTestFolder() / "outside";
    CopyProfile(kShared / "colord/sRGB.icc", folder / "sRGB.icc");
    // Settings stored scrambled and a characterization target name, as the engine writes them.
    VhICCProfile withInfo;
    withInfo.ReadFile(SpecOf(kShared / "colord/AdobeRGB1998.icc"), VhICCReadAll);
    VhDataBase settings;
    settings.SetString(VhString("SrcProfile"), VhString("/some/where/Source.icc"));
    VhSetProfileInfo(withInfo, settings, true);
    // Only the part after the ICCHDAT keyword is the target name, so GetTargetName must give
    // FOGRA39 below.
    withInfo.SetTextTag(VhICCSigCharTarget, VhString("ICCHDAT FOGRA39"));
    fs::create_directories(outside);
    withInfo.WriteFile(SpecOf(outside / "Added.icc"), 0, false);
    VhWriteTestFile(outside / "notes.txt", "no profile");

    VhProfileListMgr list;
    list.SetFolders(Folders({folder}));
    // Without this the default system folders would be scanned as well and the count would not be
    // 1.
    list.SetSystemFolders(VhRefArray<VhFileSpec>());
    ASSERT_EQ(list.GetCount(), 1);
    // A file that is no profile is passed over without an error, and a path that is already there
    // is not added again, so three calls add one entry. It goes to the end without sorting:
    // Added.icc has index 1, after sRGB.icc.
    list.AddProfile(SpecOf(outside / "notes.txt"));
    list.AddProfile(SpecOf(outside / "Added.icc"));
    list.AddProfile(SpecOf(outside / "Added.icc"));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindFileName(VhString("ADDED.ICC")), 1);
    // An empty name matches nothing, not even the first entry.
    EXPECT_EQ(list.FindFileName(VhString()), -1);
    EXPECT_EQ(std::string(list.GetTargetName(1).CStr()), "FOGRA39");
    VhObjectPtr<VhDataBase> info = list.GetInfoDataBase(1);
    ASSERT_NE(info.Get(), nullptr);
    EXPECT_EQ(std::string(info->GetString(VhString("SrcProfile"), VhString()).CStr()),
              "/some/where/Source.icc");

    // A file broken after listing is kept with its header and marked invalid.
    VhWriteTestFile(folder / "sRGB.icc", VhReadTestFile(folder / "sRGB.icc").substr(0, 300));
    // The 300 bytes left hold the whole 128-byte header but not all of the tags. The colour space
    // can therefore still be read, while the settings cannot and come back as null.
    EXPECT_TRUE(list.IsInvalid(0));
    EXPECT_EQ(list.GetHeader(0).colorSpace, VhFourCC("RGB "));
    EXPECT_EQ(list.GetInfoDataBase(0).Get(), nullptr);

    CopyProfile(kShared / "ghostscript/default_cmyk.icc", outside / "Added.icc");
    // Reads the one file again and leaves its index alone.
    list.RefreshProfile(SpecOf(outside / "Added.icc"));
    EXPECT_EQ(list.GetHeader(1).colorSpace, VhFourCC("CMYK"));
    // Nothing of the old profile may remain: the new one has no characterization target, so the
    // name must now be empty.
    EXPECT_EQ(std::string(list.GetTargetName(1).CStr()), "");
    list.RemoveEntry(1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(VhErrorCodeOf([&] { list.RemoveEntry(5); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { list.GetFileSpec(-1); }), VhIndexError);
}

// icc-profiles-free's sRGB.icc and ghostscript's srgb.icc, named alike but for case, keep one
// order over every rescan, whichever of them the folder walk meets first; a chooser shows each
// with its description (as LittleCMS reads it) and folder, and a name of its own without.
TEST(VhProfileListTest, NamesEqualButForCaseKeepTheirOrderAndAreToldApartInChoosers)
{
    const fs::path free = kShared / "sRGB.icc";
    const fs::path ghostscript = kShared / "ghostscript/srgb.icc";
    if (!fs::exists(free) || !fs::exists(ghostscript))
        GTEST_SKIP() << "needs icc-profiles-free and libgs-common";
    const fs::path folder = VhTestFolder() / "case";
    std::vector<std::string> firsts;
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        fs::remove_all(folder);
        // Made in another order each round: the walk meets the files in the order they were made.
        const bool freeFirst = round % 2 == 0;
        for (int i = 0; i < 2; ++i)
        {
            // In even rounds the first pass makes a/sRGB.icc and the second b/srgb.icc; in odd
            // rounds it is the other way round.
            const bool makesFree = (i == 0) == freeFirst;
            CopyProfile(makesFree ? free : ghostscript,
                        makesFree ? folder / "a/sRGB.icc" : folder / "b/srgb.icc");
        }
        CopyProfile(kShared / "Gray.icc", folder / "Gray.icc");
        // A new list each round, so that no order is carried over from the round before.
        VhProfileListMgr list;
        list.SetFolders(Folders({folder}));
        list.SetSystemFolders(VhRefArray<VhFileSpec>());
        ASSERT_EQ(list.GetCount(), 3);
        std::vector<std::string> names;
        for (int32_t i = 0; i < 3; ++i)
            names.push_back(list.GetFileSpec(i).GetFileName().CStr());
        // Names are sorted without case first, which puts Gray.icc in front. Names that are then
        // equal are ordered byte by byte, and as "R" comes before "r", sRGB.icc precedes srgb.icc.
        EXPECT_EQ(names, (std::vector<std::string>{"Gray.icc", "sRGB.icc", "srgb.icc"}));
    }

    fs::remove_all(folder);
    CopyProfile(free, folder / "a/sRGB.icc");
    CopyProfile(ghostscript, folder / "b/srgb.icc");
    CopyProfile(kShared / "Gray.icc", folder / "Gray.icc");
    // VhProfileListLabel gets a list and an index but no manager, so the folders are set on the
    // shared one, where the descriptions can be found.
    VhProfileListMgr* shared = VhProfileListMgr::Instance();
    shared->SetFolders(Folders({folder}));
    shared->SetSystemFolders(VhRefArray<VhFileSpec>());
    shared->SetDirty(true);
    VhProfileList found;
    shared->GetProfiles(&found, 0, 0, 0, 0, 0, 0, 0, -1);
    VhAddProfileListSeparator(found, "RGB");
    ASSERT_EQ(found.GetCount(), 4);
    const std::string a = (folder / "a").string();
    const std::string b = (folder / "b").string();
    EXPECT_EQ(VhProfileListLabel(found, 0).CStr(), std::string("Gray.icc"));
    EXPECT_EQ(VhProfileListLabel(found, 1).CStr(),
              "sRGB.icc (" + LcmsDescription(free) + ", " + a + ")");
    EXPECT_EQ(VhProfileListLabel(found, 2).CStr(),
              "srgb.icc (" + LcmsDescription(ghostscript) + ", " + b + ")");
    // Searching backwards from position 0 makes this a test for the start of the text; the number
    // of dashes after the caption does not matter.
    EXPECT_EQ(std::string(VhProfileListLabel(found, 3).CStr()).rfind("--[RGB]", 0), 0u);
    // The shared manager outlives this test, so later tests must not find it pointing at the test
    // folder.
    shared->SetFolders(VhRefArray<VhFileSpec>());
    shared->SetSystemFolders(VhProfileListMgr::DefaultSystemFolders());
    shared->SetDirty(true);
}

// A choice that lands on a separator goes on the way it came: down from above, up from below,
// and the other way at an end of the list.
TEST(VhProfileListTest, AChoiceOnASeparatorGoesOnTheWayItCame)
{
    VhProfileList list;
    // The list becomes 0 Input, 1 One.icc, 2 Printer, 3 Two.icc, 4 Monitor. A captioned separator
    // is kept at the top of an empty list, which gives the rows a separator at either end.
    VhAddProfileListSeparator(list, "Input");
    VhAddProfileListFile(list, VhFileSpec(VhString("/p/One.icc")), false);
    VhAddProfileListSeparator(list, "Printer");
    VhAddProfileListFile(list, VhFileSpec(VhString("/p/Two.icc")), false);
    VhAddProfileListSeparator(list, "Monitor");
    struct LandingRow
    {
        const char* name;
        int32_t index;
        int32_t previous;
        int32_t landed;
    };
    // The way is taken from index and previous: 2 after 1 goes down to 3, and 2 after 3 goes up to
    // 1. No previous choice, or the same one, counts as going down. At 0 after 1 there is nothing
    // further up, so the search turns and lands on 1; at 4 after 3 it turns back to 3.
    const LandingRow rows[] = {
        {"a profile stays", 3, 1, 3},
        {"down from above", 2, 1, 3},
        {"up from below", 2, 3, 1},
        {"no choice before", 2, -1, 3},
        {"the same entry", 2, 2, 3},
        {"up at the top", 0, 1, 1},
        {"down at the bottom", 4, 3, 3},
    };
    for (const LandingRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhProfileListLanding(list, row.index, row.previous), row.landed);
    }
    VhProfileList separators;
    VhAddProfileListSeparator(separators, "Input");
    // With no profile in either direction the result is -1, which a caller must check before using
    // it as an index.
    EXPECT_EQ(VhProfileListLanding(separators, 0, -1), -1);
}
