/*
 * Pins how a file spec cleans up a path, splits and rebuilds its name, derives type, creator and
 * kind from the extension, and places a name in a platform folder. Most tests run a table of rows
 * through one operation and compare the resulting path as text. The later tests touch the disk:
 * they create files to force name clashes, resolve folder kinds below a test home, and claim
 * temporary files. Application and per-kind folder names are shared by the whole process, so tests
 * that change them first create a guard object that puts them back.
 */
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Copies the characters into a std::string, so EXPECT_EQ compares text rather than pointers and
// the result does not depend on the spec's lifetime.
std::string Path(const VhFileSpec& spec)
{
    return spec.GetPath().CStr();
}

VhFileSpec FileSpecSpec(const std::string& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// Restores the process-wide folder names after a test changes them.
class FolderNames
{
public:
    // Takes the snapshot, so an instance must exist before the first SetAppFolderName or
    // SetKindSubFolder call of a test.
    FolderNames() : m_App(VhFileSpec::GetAppFolderName())
    {
        for (int32_t kind = 0; kind < VhFolderKindCount; ++kind)
            m_Kinds[kind] = VhFileSpec::GetKindSubFolder(kind);
    }
    // Runs on leaving the test by any return, including the early one of a failed ASSERT, so later
    // tests in the same process start from the old names.
    ~FolderNames()
    {
        VhFileSpec::SetAppFolderName(m_App);
        for (int32_t kind = 0; kind < VhFolderKindCount; ++kind)
            VhFileSpec::SetKindSubFolder(kind, m_Kinds[kind]);
    }

private:
    VhString m_App;
    VhString m_Kinds[VhFolderKindCount];
};
} // namespace

TEST(VhFileSpecTest, PathNormalisation)
{
    struct Row
    {
        const char* name;
        const char* input;
        const char* stored;
    };
    // Backslashes become slashes, then pairs are merged in a single pass that does not look again
    // at its own output. In "a///b" the first two slashes become one and the third stays, giving
    // "a//b"; in "a////b" two pairs become two slashes. A pair at the very start is kept for
    // network shares, so "///x" has only "/x" left to scan and does not change.
    const Row rows[] = {
        {"backslashes", "C:\\Data\\x.ICC", "C:/Data/x.ICC"},
        {"double slash inside", "C:/Data//x.icc", "C:/Data/x.icc"},
        {"network share keeps its pair", "//server//share/a.txt", "//server/share/a.txt"},
        {"network share with backslashes", "\\\\server\\share\\a.txt", "//server/share/a.txt"},
        {"triple slash inside, one pass", "a///b", "a//b"},
        {"four slashes inside, one pass", "a////b", "a//b"},
        {"leading triple slash: the rest has no pair", "///x", "///x"},
        {"plain", "dir/file.txt", "dir/file.txt"},
        {"trailing slash stays", "dir/sub/", "dir/sub/"},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec;
        spec.SetPath(VhString(row.input));
        EXPECT_EQ(Path(spec), row.stored);
        // The native form equals the stored one here, as this platform uses forward slashes.
        EXPECT_EQ(std::string(spec.GetNativePath().CStr()), row.stored);
    }
    EXPECT_STREQ(VhFileSpec::ToBackslashes(VhString("C:/Data/x.icc")).CStr(), "C:\\Data\\x.icc");
    EXPECT_STREQ(VhFileSpec::ToSlashes(VhString("C:\\Data\\x.icc")).CStr(), "C:/Data/x.icc");
}

TEST(VhFileSpecTest, TypeGuessFromTheLastDot)
{
    struct Row
    {
        const char* name;
        const char* path;
        uint32_t type;
        uint32_t creator;
        int32_t kind;
    };
    // The last dot of the whole path counts, not that of the file name. "my.dir/readme" therefore
    // yields the unknown extension "dir/readme" and the fallback type "****", whereas
    // "mydir/readme" has no dot and leaves a fresh spec's type at 0. A trailing dot gives an empty
    // extension, which has a table entry of its own with kind 13.
    const Row rows[] = {
        {"profile in capitals", "C:/Data/x.ICC", VhFourCC("prof"), VhFourCC("sync"), 2},
        {"icm", "a.icm", VhFourCC("prof"), VhFourCC("sync"), 2},
        {"text", "a.txt", VhFourCC("TEXT"), VhFourCC("ttxt"), 1},
        {"measurement text", "a.it8", VhFourCC("TEXT"), VhFourCC("ttxt"), 1},
        {"jpeg", "a.jpg", VhFourCC("JPEG"), VhFourCC("8BIM"), 6},
        {"jpeg 2000", "a.JP2", VhFourCC("jp2 "), VhFourCC("8BIM"), 20},
        {"pdf", "a.pdf", VhFourCC("PDF "), VhFourCC("****"), 12},
        {"gzip", "support.txt.gz", VhFourCC("GZIP"), VhFourCC("****"), 30},
        {"data base", "x.db", VhFourCC("DB  "), VhFourCC("****"), 31},
        {"trailing dot is binary", "a.", VhFourCC("BINA"), VhFourCC("****"), 13},
        {"unknown extension", "a.xyz", VhFourCC("****"), 0, 0},
        {"dot in the folder only", "my.dir/readme", VhFourCC("****"), 0, 0},
        {"no dot keeps the type", "mydir/readme", 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec;
        spec.SetPath(VhString(row.path));
        EXPECT_EQ(spec.GetType(), row.type);
        EXPECT_EQ(spec.GetCreator(), row.creator);
        EXPECT_EQ(spec.GetFileKind(), row.kind);
    }

    // With no dot in the new path, SetPath leaves the type from the earlier "x.icc" in place.
    VhFileSpec kept = FileSpecSpec("x.icc");
    kept.SetPath(VhString("mydir/readme"));
    EXPECT_EQ(kept.GetType(), VhFourCC("prof"));

    // Types that share an extension come back as the first row's.
    VhFileSpec jfif = FileSpecSpec("x.tif");
    jfif.SetFileKind(6);
    EXPECT_EQ(jfif.GetType(), VhFourCC("JPEG"));

    // A known creator of the type is kept; an unknown one is replaced.
    VhFileSpec text = FileSpecSpec("a.cie");
    EXPECT_EQ(text.GetCreator(), VhFourCC("ttxt"));
    text.SetCreator(VhFourCC("Vhpk"));
    text.UpdateCreator();
    EXPECT_EQ(text.GetCreator(), VhFourCC("Vhpk"));
    text.SetCreator(VhFourCC("abcd"));
    // SetCreator stores an unknown code as given; it is UpdateCreator that checks it against the
    // type.
    EXPECT_EQ(text.GetCreator(), VhFourCC("abcd"));
    text.UpdateCreator();
    EXPECT_EQ(text.GetCreator(), VhFourCC("ttxt"));
    // "MACS" is an exception: it is replaced at once, without a call to UpdateCreator.
    text.SetCreator(VhFourCC("MACS"));
    EXPECT_EQ(text.GetCreator(), VhFourCC("ttxt"));
}

TEST(VhFileSpecTest, NameParts)
{
    struct Row
    {
        const char* name;
        const char* path;
        const char* directory;
        const char* fileName;
        const char* extension;
        const char* baseName;
    };
    // The base name loses only an extension the type table knows: "Paper.icc" becomes "Paper", but
    // "a.xyz" stays whole although its extension is reported as "xyz". A dot at the start of the
    // name does not begin an extension. The directory keeps its final slash, so directory plus
    // file name gives back the path.
    const Row rows[] = {
        {"profile", "out/Paper.icc", "out/", "Paper.icc", "icc", "Paper"},
        {"dot file", "dir/.profile", "dir/", ".profile", "", ".profile"},
        {"trailing dot", "a.", "", "a.", "", "a"},
        {"unknown extension", "r/a.xyz", "r/", "a.xyz", "xyz", "a.xyz"},
        {"known extension after another", "out/test.v1.icc", "out/", "test.v1.icc", "icc",
         "test.v1"},
        {"capital extension", "X.TIFF", "", "X.TIFF", "TIFF", "X"},
        {"no extension", "/a/b/name", "/a/b/", "name", "", "name"},
        {"folder only", "/a/b/", "/a/b/", "", "", ""},
        {"dot in the folder", "my.dir/readme", "my.dir/", "readme", "", "readme"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFileSpec spec = FileSpecSpec(row.path);
        EXPECT_STREQ(spec.GetDirectory().CStr(), row.directory);
        EXPECT_STREQ(spec.GetFileName().CStr(), row.fileName);
        EXPECT_EQ(spec.HasFileName(), row.fileName[0] != 0);
        EXPECT_STREQ(spec.GetExtension().CStr(), row.extension);
        EXPECT_STREQ(spec.GetBaseName().CStr(), row.baseName);
    }
}

TEST(VhFileSpecTest, Setters)
{
    VhFileSpec spec = FileSpecSpec("out/test.txt");
    spec.SetFileKind(2);
    EXPECT_EQ(Path(spec), "out/test.icc");
    EXPECT_EQ(spec.GetType(), VhFourCC("prof"));
    // "v1" is no known extension, so it counts as part of the base name and ".icc" is added after
    // it instead of replacing it.
    spec = FileSpecSpec("out/test.v1");
    spec.SetFileKind(2);
    EXPECT_EQ(Path(spec), "out/test.v1.icc");
    spec = FileSpecSpec("out/Report.it8");
    // "it8" belongs to type TEXT, whose first extension in the table is "txt", so that one is
    // written.
    spec.ApplyTypeExtension();
    EXPECT_EQ(Path(spec), "out/Report.txt");
    // Kind 13 has no extension, and the dot is removed along with the old one.
    spec.SetFileKind(13);
    EXPECT_EQ(Path(spec), "out/Report");

    spec = FileSpecSpec("a/b.icc");
    spec.SetFileName(VhString("c.txt"));
    EXPECT_EQ(Path(spec), "a/c.txt");
    // The missing slash between folder and name is supplied.
    spec.SetDirectory(VhString("x/y"));
    EXPECT_EQ(Path(spec), "x/y/c.txt");
    spec.SetBaseName(VhString("d"));
    EXPECT_EQ(Path(spec), "x/y/d.txt");
    spec.SetExtension(VhString("pdf"));
    EXPECT_EQ(Path(spec), "x/y/d.pdf");
    spec.SetExtension(VhString(""));
    EXPECT_EQ(Path(spec), "x/y/d");
    // SetBaseName joins base, dot and extension even when the extension is empty, so the dot
    // remains; SetExtension with an empty string removes it.
    spec.SetBaseName(VhString("e"));
    EXPECT_EQ(Path(spec), "x/y/e.");
    spec = FileSpecSpec("x/a.xyz");
    spec.SetExtension(VhString("icc"));
    EXPECT_EQ(Path(spec), "x/a.xyz.icc");

    spec.SetDirAndName(VhString("folder"), VhString("n.txt"));
    EXPECT_EQ(Path(spec), "folder/n.txt");
    // An absolute name overrides the folder given with it.
    spec.SetDirAndName(VhString("folder"), VhString("/abs/n.txt"));
    EXPECT_EQ(Path(spec), "/abs/n.txt");
    // An empty folder must not add a slash, which would turn the relative name into the absolute
    // "/n.txt".
    spec.SetDirAndName(VhString(""), VhString("n.txt"));
    EXPECT_EQ(Path(spec), "n.txt");

    // Both sides are normalised on construction, so the doubled slash makes no difference; letter
    // case does.
    EXPECT_TRUE(FileSpecSpec("a/b") == FileSpecSpec("a//b"));
    EXPECT_TRUE(FileSpecSpec("a/B") != FileSpecSpec("a/b"));
}

TEST(VhFileSpecTest, EnsureProfileExtension)
{
    struct Row
    {
        const char* name;
        const char* path;
        const char* extension;
        const char* expected;
    };
    // An empty extension argument means "icc". The ending is judged by position: a final "icc" in
    // any case is accepted even without a dot, as in "p/toxicc", and the argument does not
    // override it. Otherwise a dot fourth from the end marks three letters to replace, so
    // "p/a.txt" becomes "p/a.icc". In "p/a.tiff" the dot is fifth from the end, so the extension
    // is appended, and the same happens to names too short to hold one.
    const Row rows[] = {
        {"already icc", "p/a.icc", "icm", "p/a.icc"},
        {"capital ICC differs only by case", "p/a.ICC", "", "p/a.ICC"},
        {"icm kept for icm", "p/a.icm", "icm", "p/a.icm"},
        {"icm becomes icc", "p/a.icm", "", "p/a.icc"},
        {"three-letter extension replaced", "p/a.txt", "", "p/a.icc"},
        {"no extension", "p/prof", "", "p/prof.icc"},
        {"no extension with icm", "p/prof", "icm", "p/prof.icm"},
        {"long extension kept", "p/a.tiff", "", "p/a.tiff.icc"},
        {"short name", "ab", "", "ab.icc"},
        {"ends in icc without dot", "p/toxicc", "icm", "p/toxicc"},
        {"dot name of four", ".icm", "", ".icc"},
        {"empty name", "p/", "", "p/.icc"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec = FileSpecSpec(row.path);
        spec.EnsureProfileExtension(VhString(row.extension));
        EXPECT_EQ(Path(spec), row.expected);
    }
}

TEST(VhFileSpecTest, TableLookUps)
{
    // These are positions in the type table, so inserting or moving rows changes them. The search
    // ignores case, and the empty extension has a real row, 30, distinct from the fallback for
    // unknown ones.
    EXPECT_EQ(VhFileSpec::FindExtensionRow(VhString("txt")), 0);
    EXPECT_EQ(VhFileSpec::FindExtensionRow(VhString("JPG")), 14);
    EXPECT_EQ(VhFileSpec::FindExtensionRow(VhString("")), 30);
    EXPECT_EQ(VhFileSpec::FindExtensionRow(VhString("db")), 49);
    EXPECT_EQ(VhFileSpec::FindExtensionRow(VhString("nope")), VhFileTypeFallbackRow);
    EXPECT_STREQ(VhFileSpec::GetExtensionOfKind(1).CStr(), "txt");
    EXPECT_STREQ(VhFileSpec::GetExtensionOfKind(6).CStr(), "jpg");
    // The first row of a kind decides: "jp2" is also kind 20, yet "jpf" comes back.
    EXPECT_STREQ(VhFileSpec::GetExtensionOfKind(20).CStr(), "jpf");
    EXPECT_STREQ(VhFileSpec::GetExtensionOfKind(0).CStr(), "");
    EXPECT_STREQ(VhFileSpec::GetExtensionOfKind(99).CStr(), "");
    // Patterns for a file dialog: every extension of the kind once, JPEG's two types included.
    EXPECT_STREQ(VhFileSpec::GetPatternsOfKind(1).CStr(),
                 "*.txt;*.text;*.cie;*.ref;*.it8;*.iso;*.ti3");
    EXPECT_STREQ(VhFileSpec::GetPatternsOfKind(6).CStr(), "*.jpg;*.jpeg");
    EXPECT_STREQ(VhFileSpec::GetPatternsOfKind(23).CStr(), "*.csv");
    EXPECT_STREQ(VhFileSpec::GetPatternsOfKind(13).CStr(), "") << "a kind without extension";
    EXPECT_STREQ(VhFileSpec::GetPatternsOfKind(0).CStr(), "");
    // The first character lands in the highest byte: 'T' 0x54, 'E' 0x45, 'X' 0x58, 'T' 0x54.
    EXPECT_EQ(VhFourCC("TEXT"), 0x54455854u);

    struct Row
    {
        const char* path;
        bool absolute;
    };
    // A leading slash, backslash or colon makes a path absolute. A drive letter does so only with
    // a separator after the colon, so "C:" and "C:x" count as relative.
    const Row rows[] = {{"", false},   {"/x", true},   {"\\x", true},
                        {":x", true},  {"C:/x", true}, {"C:\\", true},
                        {"C:", false}, {"C:x", false}, {"rel/x", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(VhFileSpec::IsAbsolutePath(VhString(row.path)), row.absolute);
    }
}

TEST(VhFileSpecTest, LegalFileNames)
{
    // White space at the ends is trimmed before characters are replaced; in the other order the
    // final tab would turn into an extra '_', as the inner one does in "a\tb".
    EXPECT_STREQ(VhMakeLegalFileName(VhString("  a<b>:c\t")).CStr(), "a_b>_c");
    EXPECT_STREQ(VhMakeLegalFileName(VhString("x*y?z\"w/v\\u|t")).CStr(), "x_y_z_w_v_u_t");
    EXPECT_STREQ(VhMakeLegalFileName(VhString("a\tb\nc\rd")).CStr(), "a_b_c_d");
    EXPECT_STREQ(VhMakeLegalFileName(VhString(" \r\n\t ")).CStr(), "");
}

TEST(VhFileSpecTest, MakeUnique)
{
    const fs::path root = VhTestFolder();
    VhWriteTestFile(root / "a.icc", "x");
    VhWriteTestFile(root / "a_001.icc", "x");
    VhWriteTestFile(root / "b.xyz", "x");
    VhWriteTestFile(root / "c", "x");
    struct Row
    {
        const char* name;
        const char* file;
        const char* expected;
    };
    // The result is built as base name, underscore, three-digit number, dot, extension. With
    // "a.icc" and "a_001.icc" present, the count goes on to 002. For "b.xyz" the base already
    // contains the unknown extension, so it appears twice; for "c" the extension is empty and only
    // the dot is left.
    const Row rows[] = {
        {"two taken", "a.icc", "a_002.icc"},
        {"free name stays", "free.icc", "free.icc"},
        {"unknown extension kept in the base", "b.xyz", "b.xyz_001.xyz"},
        {"no extension gets a trailing dot", "c", "c_001."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec = FileSpecSpec((root / row.file).string());
        spec.MakeUnique();
        EXPECT_EQ(Path(spec), (root / row.expected).string());
    }
}

// Kinds travel as numbers in messages and settings, so a name must never change its number.
TEST(VhFileSpecTest, FolderKindNumbers)
{
    struct Row
    {
        const char* name;
        int32_t kind;
        int32_t number;
    };
    const Row rows[] = {
        {"none", VhFolderKindNone, 0},
        {"installed profiles", VhFolderKindInstalledProfiles, 1},
        {"system profiles", VhFolderKindSystemProfiles, 2},
        {"system profiles fallback", VhFolderKindSystemProfilesFallback, 3},
        {"application data", VhFolderKindAppData, 4},
        {"documents", VhFolderKindDocuments, 5},
        {"temporary", VhFolderKindTemporary, 6},
        {"bare name", VhFolderKindBareName, 7},
        {"logs", VhFolderKindLogs, 8},
        {"shared documents", VhFolderKindSharedDocuments, 9},
        {"user data", VhFolderKindUserData, 10},
        {"invalid", VhFolderKindInvalid, 11},
        {"resources", VhFolderKindResources, 12},
        {"program", VhFolderKindProgram, 13},
        {"test charts", VhFolderKindTestCharts, 14},
        {"program alias", VhFolderKindProgramAlias, 15},
        {"program files", VhFolderKindProgramFiles, 16},
        {"maker", VhFolderKindMaker, 17},
        {"user data alias", VhFolderKindUserDataAlias, 18},
        {"Windows", VhFolderKindWindows, 19},
        {"Windows system", VhFolderKindWindowsSystem, 20},
        {"Windows alias", VhFolderKindWindowsAlias, 21},
    };
    // Fails when a kind is added without a row here, so that a new number gets pinned too.
    EXPECT_EQ(std::size(rows), size_t(VhFolderKindCount));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.kind, row.number);
    }
}

TEST(VhFileSpecTest, FolderKindsResolveToTheXdgFolders)
{
    FolderNames restore;
    const fs::path home = VhTestHome();
    const fs::path share = home / "shared-data";
    // Points the shared data folder into the test home, where the check further down can tell
    // whether anything was written to it.
    setenv("XDG_DATA_DIRS", share.c_str(), 1);
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
    // The build puts the program's resources there; resolving a name must not make the folder.
    const bool resourcesShipped = fs::exists(exe / "Resources");
    const std::string temporary = VhSystem::GetPlatformFolder(VhPlatformFolder::Temporary).CStr();
    ASSERT_FALSE(temporary.empty());

    VhFileSpec::SetAppFolderName(VhString("App"));
    struct Row
    {
        const char* name;
        int32_t kind;
        std::string expected;
    };
    // The application name is appended for preferences, temporary files, logs and shared
    // documents, while documents, user data, resources and the program folder are used as they
    // are. A kind with no folder on this platform leaves the bare name.
    const Row rows[] = {
        {"bare name", VhFolderKindNone, "x.prefs"},
        {"colour profiles", VhFolderKindInstalledProfiles,
         (home / ".local/share/icc/x.prefs").string()},
        {"colour profiles 3", VhFolderKindSystemProfilesFallback,
         (home / ".local/share/icc/x.prefs").string()},
        {"preferences", VhFolderKindAppData, (home / ".config/App/x.prefs").string()},
        {"documents", VhFolderKindDocuments, (home / "Documents/x.prefs").string()},
        {"temporary", VhFolderKindTemporary, temporary + "/App/x.prefs"},
        {"bare name 7", VhFolderKindBareName, "x.prefs"},
        {"log files", VhFolderKindLogs, (home / ".local/share/App/x.prefs").string()},
        {"shared documents, writable", VhFolderKindSharedDocuments,
         (home / ".local/share/App/x.prefs").string()},
        {"data", VhFolderKindUserData, (home / ".local/share/x.prefs").string()},
        {"resources", VhFolderKindResources, (exe / "Resources/x.prefs").string()},
        {"program", VhFolderKindProgram, (exe / "x.prefs").string()},
        {"maker's folder", VhFolderKindMaker, (home / ".config/Varnholt/x.prefs").string()},
        {"data 18", VhFolderKindUserDataAlias, (home / ".local/share/x.prefs").string()},
        {"no Windows folder", VhFolderKindWindowsSystem, "x.prefs"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFileSpec spec(VhString("x.prefs"), row.kind);
        EXPECT_EQ(Path(spec), row.expected);
        // The type comes from the unknown extension "prefs", whatever the folder.
        EXPECT_EQ(spec.GetType(), VhFourCC("****"));
    }
    // Appended folders are made; base folders are not.
    EXPECT_TRUE(fs::is_directory(home / ".config/App"));
    EXPECT_TRUE(fs::is_directory(home / ".config/Varnholt"));
    EXPECT_TRUE(fs::is_directory(home / ".local/share/App"));
    // The system's shared data folder is never written.
    EXPECT_FALSE(fs::exists(share / "App"));
    EXPECT_EQ(fs::exists(exe / "Resources"), resourcesShipped);

    // A per-kind sub-folder replaces every other appendix.
    VhFileSpec::SetKindSubFolder(VhFolderKindAppData, VhString("Custom/Deep"));
    EXPECT_EQ(Path(VhFileSpec(VhString("y.txt"), VhFolderKindAppData)),
              (home / ".config/Custom/Deep/y.txt").string());
    EXPECT_TRUE(fs::is_directory(home / ".config/Custom/Deep"));
    VhFileSpec::SetKindSubFolder(VhFolderKindDocuments, VhString("Reports"));
    EXPECT_EQ(Path(VhFileSpec(VhString("r.pdf"), VhFolderKindDocuments)),
              (home / "Documents/Reports/r.pdf").string());

    // Moving a spec keeps its file name; an empty name leaves the folder with a '/'.
    VhFileSpec moved = FileSpecSpec("/somewhere/else/z.icc");
    moved.SetFolder(VhFolderKindInstalledProfiles);
    EXPECT_EQ(Path(moved), (home / ".local/share/icc/z.icc").string());
    VhFileSpec folderOnly;
    folderOnly.SetFolder(VhFolderKindProgram);
    EXPECT_EQ(Path(folderOnly), exe.string() + "/");
    // A file name may itself end in a slash, which lets a spec name a sub-folder of the placed
    // folder.
    folderOnly.SetFileName(VhString("EditTargets/"));
    EXPECT_EQ(Path(folderOnly), exe.string() + "/EditTargets/");

    // The cast gives the braced list a single element type, without which the loop could not
    // deduce it. Number 11 has a name but is refused like the values out of range, and a refused
    // call must leave the path as it was.
    for (int32_t bad : {int32_t(VhFolderKindInvalid), VhFolderKindCount, -1, 1000})
    {
        SCOPED_TRACE(bad);
        VhFileSpec spec = FileSpecSpec("keep/me.txt");
        EXPECT_EQ(VhErrorCodeOf([&] { spec.SetFolder(bad); }), VhArgErr);
        EXPECT_EQ(Path(spec), "keep/me.txt");
    }
    // Sub-folder access reports a bad kind as an index error, unlike SetFolder with its argument
    // error. Valid kinds run from 0 to VhFolderKindCount - 1.
    EXPECT_EQ(VhErrorCodeOf([] { VhFileSpec::SetKindSubFolder(VhFolderKindCount, VhString("x")); }),
              VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([] { VhFileSpec::GetKindSubFolder(-1); }), VhIndexError);

    // An appended folder that cannot be made fails the placement.
    std::ofstream(home / ".config/Blocked") << "a file where the folder would go";
    VhFileSpec::SetKindSubFolder(VhFolderKindAppData, VhString("Blocked/Sub"));
    EXPECT_EQ(VhErrorCodeOf([] { VhFileSpec(VhString("x"), VhFolderKindAppData); }), VhSystemError);
    // The guard object covers folder names only, so the environment variable is cleared by hand.
    unsetenv("XDG_DATA_DIRS");
}

TEST(VhFileSpecTest, TemporaryFileSpecs)
{
    FolderNames restore;
    // With no application name the files lie directly in the temporary folder, which the expected
    // paths rely on.
    VhFileSpec::SetAppFolderName(VhString(""));
    const std::string folder = VhSystem::GetPlatformFolder(VhPlatformFolder::Temporary).CStr();
    const std::string pid = std::to_string(getpid());

    // The last two arguments ask for a unique name and for the process id in the name. Kind 0
    // gives the extension "tmp", kind 2 gives "icc".
    const VhFileSpec plain = VhFileSpec::MakeTempFileSpec(VhString("PIXMAP"), 0, false, false);
    EXPECT_EQ(Path(plain), folder + "/_VhTMPF_PIXMAP.tmp");
    const VhFileSpec withPid = VhFileSpec::MakeTempFileSpec(VhString("PIXMAP"), 0, false, true);
    EXPECT_EQ(Path(withPid), folder + "/_VhTMPF_PIXMAP_" + pid + ".tmp");
    const VhFileSpec profile = VhFileSpec::MakeTempFileSpec(VhString("VhDefault"), 2, false, false);
    EXPECT_EQ(Path(profile), folder + "/_VhTMPF_VhDefault.icc");
    // Without the unique flag only a path is formed and nothing is created.
    EXPECT_FALSE(fs::exists(Path(plain)));

    // A unique name is claimed at once, private to this user, and never handed out twice.
    const VhFileSpec first = VhFileSpec::MakeTempFileSpec(VhString("PIXMAP"), 0, true, true);
    const VhFileSpec second = VhFileSpec::MakeTempFileSpec(VhString("PIXMAP"), 0, true, true);
    EXPECT_NE(Path(first), Path(second));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(Path(first).rfind(folder + "/_VhTMPF_PIXMAP_", 0), 0u);
    EXPECT_NE(Path(first).find("_" + pid), std::string::npos);
    struct stat st = {};
    // Asserted because the mode and size below mean nothing if stat fails.
    ASSERT_EQ(stat(Path(first).c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // Claiming a unique name left an empty file for each spec, so the test removes both.
    fs::remove(Path(first));
    fs::remove(Path(second));
}
