/*
 * Runs the file and folder functions of VhSystem against a real file system. Tests that need files
 * work in a folder from VhTestFolder or below VhTestHome, call VhSystem with VhFileSpec values,
 * and then check the result by another route: std::filesystem, stat or a plain read of the file.
 * Failing calls are wrapped in VhErrorOf or VhErrorCodeOf, so that code, flags and text can be
 * compared, including the errno number inside the text. Environment variables and permission bits
 * are part of the input, so tests change them step by step and the order of the statements
 * matters.
 */
#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
VhFileSpec SystemFilesSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.string().c_str()));
}

// Returning a std::string copies the characters out, so the result does not depend on the VhString
// that CStr points into.
std::string Folder(VhPlatformFolder folder)
{
    return VhSystem::GetPlatformFolder(folder).CStr();
}
} // namespace

TEST(VhSystemFilesTest, PlatformFoldersFollowTheXdgVariables)
{
    // The expected paths below are built from this folder, apart from those of the program itself,
    // so HOME and the XDG variables in force must lead here when the test starts.
    const fs::path home = VhTestHome();
    EXPECT_EQ(Folder(VhPlatformFolder::DataHome), (home / ".local/share").string());
    EXPECT_EQ(Folder(VhPlatformFolder::ConfigHome), (home / ".config").string());
    EXPECT_EQ(Folder(VhPlatformFolder::Documents), (home / "Documents").string());
    EXPECT_EQ(Folder(VhPlatformFolder::ColourProfiles), (home / ".local/share/icc").string());
    // Having the path is not enough: the profile folder must exist on disk once GetPlatformFolder
    // has named it, so this check comes after the call.
    EXPECT_TRUE(fs::is_directory(home / ".local/share/icc"));
    // On Linux /proc/self/exe links to the running binary, which gives the expected folder without
    // relying on argv[0] or the current folder.
    EXPECT_EQ(Folder(VhPlatformFolder::Application),
              fs::read_symlink("/proc/self/exe").parent_path().string());
    EXPECT_EQ(std::string(VhSystem::GetApplicationFile().GetPath().CStr()),
              fs::read_symlink("/proc/self/exe").string());

    // Unset or relative variables fall back to the folders below HOME.
    {
        VhTestEnvScope relative("XDG_DATA_HOME", "relative/data");
        // The scope is here to put the old value back at the end of the block. The unsetenv that
        // follows makes the variable absent instead of merely empty.
        VhTestEnvScope unset("XDG_CONFIG_HOME", "");
        unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Folder(VhPlatformFolder::DataHome), (home / ".local/share").string());
        EXPECT_EQ(Folder(VhPlatformFolder::ConfigHome), (home / ".config").string());
    }
    {
        // The trailing '/' is dropped from the result: home/Papers/ comes back as home/Papers.
        VhTestEnvScope documents("XDG_DOCUMENTS_DIR", (home / "Papers/").string());
        EXPECT_EQ(Folder(VhPlatformFolder::Documents), (home / "Papers").string());
    }
    {
        // The entry "relative" is passed over and the first absolute entry wins, so /usr/share is
        // not reached.
        VhTestEnvScope shared("XDG_DATA_DIRS",
                              "relative:" + (home / "shared").string() + ":/usr/share");
        EXPECT_EQ(Folder(VhPlatformFolder::SharedData), (home / "shared").string());
    }
    EXPECT_EQ(std::string(VhSystem::GetSpecialFolder(5).CStr()), (home / "Documents").string());
    EXPECT_EQ(std::string(VhSystem::GetSpecialFolder(26).CStr()), (home / ".local/share").string());
    // The program writes into the common documents, so they are the user's own.
    EXPECT_EQ(std::string(VhSystem::GetSpecialFolder(46).CStr()), (home / ".local/share").string());
    // A number that has no folder gives empty text and no error.
    EXPECT_EQ(std::string(VhSystem::GetSpecialFolder(36).CStr()), "");
}

TEST(VhSystemFilesTest, SharedDataFoldersAreEveryXdgEntryOnce)
{
    // The test program runs from <build>/bin, so its prefix's share folder comes last.
    const std::string prefix =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/share";
    // The flag unset tells an absent variable from an empty one, which value alone cannot do since
    // both rows hold "". Both must lead to the same default folders.
    struct Row
    {
        const char* name;
        bool unset;
        std::string value;
        std::vector<std::string> expected;
    };
    // In the repeated row "rel:/opt/a::/opt/a/" splits into four entries: rel is relative, the
    // third is empty, and the last equals /opt/a once its '/' is gone, so one /opt/a is left
    // before the prefix. When the list already names the prefix, it keeps that place and is not
    // added again at the end.
    const Row rows[] = {
        {"unset", true, "", {"/usr/local/share", "/usr/share", prefix}},
        {"empty", false, "", {"/usr/local/share", "/usr/share", prefix}},
        {"two", false, "/opt/a/share:/opt/b/share/", {"/opt/a/share", "/opt/b/share", prefix}},
        {"relative and repeated", false, "rel:/opt/a::/opt/a/", {"/opt/a", prefix}},
        {"the prefix named", false, prefix + ":/usr/share", {prefix, "/usr/share"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTestEnvScope dirs("XDG_DATA_DIRS", row.value);
        // This has to follow the scope, whose constructor sets the variable and would undo an
        // earlier unsetenv.
        if (row.unset) unsetenv("XDG_DATA_DIRS");
        std::vector<std::string> folders;
        for (const VhString& folder : VhSystem::GetSharedDataFolders())
            folders.emplace_back(folder.CStr());
        EXPECT_EQ(folders, row.expected);
    }
}

TEST(VhSystemFilesTest, TemporaryFolderIsPrivate)
{
    const fs::path base = VhTestFolder();
    VhTestEnvScope tmp("TMPDIR", base.string());
    // The effective user id is part of the name, so users who share one TMPDIR get different
    // folders: id 1000 gives vhtmp-1000.
    const std::string expected = (base / ("vhtmp-" + std::to_string(geteuid()))).string();
    EXPECT_EQ(Folder(VhPlatformFolder::Temporary), expected);
    struct stat st = {};
    // lstat describes the entry itself, so a link could not pass here with the mode of its target.
    // The mask 0777 below strips the file type bits and leaves the permissions, which must be the
    // owner's alone.
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder of ours that others may enter is closed again.
    chmod(expected.c_str(), 0755);
    EXPECT_EQ(Folder(VhPlatformFolder::Temporary), expected);
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in its place is never followed.
    fs::remove(expected);
    // The link leads to a real folder of the same user, so a check that followed links would
    // accept it. The empty result shows that the entry itself was judged.
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", expected);
    EXPECT_EQ(Folder(VhPlatformFolder::Temporary), "");
}

TEST(VhSystemFilesTest, CreateDirectoryAndTree)
{
    const fs::path root = VhTestFolder();
    VhSystem::CreateDirectory(SystemFilesSpec(root / "one"));
    // Creating a folder that exists already is not an error, so callers need not test for it
    // first.
    VhSystem::CreateDirectory(SystemFilesSpec(root / "one"));
    EXPECT_TRUE(fs::is_directory(root / "one"));

    // None of a, a/b and a/b/c exists yet, so the whole chain has to be made from the top down.
    VhSystem::CreateDirectoryTree(SystemFilesSpec(root / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    // A trailing '/' names the same folder.
    VhSystem::CreateDirectoryTree(SystemFilesSpec(root / "x/y/"));
    EXPECT_TRUE(fs::is_directory(root / "x/y"));

    VhWriteTestFile(root / "file", "x");
    // An existing name is accepted only when it is a folder. A plain file in its place gives
    // EEXIST, and the text carries the errno number, the operation and the quoted path: on Linux,
    // System error: 17 CreateDirectory and then the path.
    const VhError onFile =
        VhErrorOf([&] { VhSystem::CreateDirectory(SystemFilesSpec(root / "file")); });
    EXPECT_EQ(onFile.GetCode(), VhSystemError);
    EXPECT_EQ(onFile.GetText(), "System error: " + std::to_string(EEXIST) + " CreateDirectory \"" +
                                    (root / "file").string() + "\"");

    // The parent of Q:/a is a bare drive, which cannot be created.
    EXPECT_EQ(VhErrorCodeOf([&] { VhSystem::CreateDirectoryTree(VhFileSpec(VhString("Q:/a"))); }),
              VhDirCreationError);
    // A path whose parent is only a server name ends with the same code.
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhSystem::CreateDirectoryTree(VhFileSpec(VhString("//server/a"))); }),
        VhDirCreationError);

    // Only the last folder of the path goes; the test does not ask for a/b to vanish with it.
    VhSystem::RemoveDirectory(SystemFilesSpec(root / "a/b/c"));
    EXPECT_FALSE(fs::exists(root / "a/b/c"));
    // Unlike creation, removal cannot be repeated: the second call finds nothing and reports
    // ENOENT.
    const VhError missing =
        VhErrorOf([&] { VhSystem::RemoveDirectory(SystemFilesSpec(root / "a/b/c")); });
    EXPECT_EQ(missing.GetCode(), VhSystemError);
    EXPECT_EQ(missing.GetText(), "System error: " + std::to_string(ENOENT) + " RemoveDirectory \"" +
                                     (root / "a/b/c").string() + "\"");
}

TEST(VhSystemFilesTest, FolderTests)
{
    const fs::path root = VhTestFolder();
    VhWriteTestFile(root / "file", "x");
    // One string receives the messages of all the calls in turn. It is read only after a call that
    // failed, so what a successful call leaves in it is not fixed by this test.
    VhString text;
    EXPECT_TRUE(DirExists(SystemFilesSpec(root), &text));
    // The two failures have different texts: here the name was found but is no folder, while for
    // "none" below the lookup itself failed and the errno number is added.
    EXPECT_FALSE(DirExists(SystemFilesSpec(root / "file"), &text));
    EXPECT_EQ(std::string(text.CStr()),
              "DirExists: No directory: \"" + (root / "file").string() + "\"");
    EXPECT_FALSE(DirExists(SystemFilesSpec(root / "none"), &text));
    EXPECT_EQ(std::string(text.CStr()), "DirExists: Can't get file attributes for \"" +
                                            (root / "none").string() +
                                            "\", System error: " + std::to_string(ENOENT));
    // The message argument can be left out when only the answer matters.
    EXPECT_FALSE(DirExists(SystemFilesSpec(root / "none")));

    EXPECT_TRUE(DirIsWritable(SystemFilesSpec(root), &text));
    EXPECT_FALSE(DirIsWritable(SystemFilesSpec(root / "none"), &text));
    EXPECT_EQ(std::string(text.CStr()), "DirIsWritable: Can't open dir for writing: \"" +
                                            (root / "none").string() +
                                            "\", System error: " + std::to_string(ENOENT));
    // Root may write whatever the permission bits say, so the closed folder proves something only
    // for an ordinary user.
    if (geteuid() != 0)
    {
        fs::create_directory(root / "closed");
        // Mode 0500 lets the owner list and enter the folder but not create entries in it, so the
        // answer must depend on write permission and not on mere access.
        chmod((root / "closed").c_str(), 0500);
        EXPECT_FALSE(DirIsWritable(SystemFilesSpec(root / "closed")));
        chmod((root / "closed").c_str(), 0700);
    }
}

TEST(VhSystemFilesTest, FileExistsLockAndDelete)
{
    const fs::path root = VhTestFolder();
    VhWriteTestFile(root / "a.txt", "abc");
    EXPECT_TRUE(VhSystem::FileExists(SystemFilesSpec(root / "a.txt")));
    EXPECT_FALSE(VhSystem::FileExists(SystemFilesSpec(root / "b.txt")));
    // Folders do not count as files, with or without a trailing '/', and an empty file spec gives
    // false and no error.
    EXPECT_FALSE(VhSystem::FileExists(SystemFilesSpec(root)));
    EXPECT_FALSE(VhSystem::FileExists(VhFileSpec(VhString((root.string() + "/").c_str()))));
    EXPECT_FALSE(VhSystem::FileExists(VhFileSpec()));

    EXPECT_FALSE(VhSystem::IsFileLocked(SystemFilesSpec(root / "a.txt")));
    chmod((root / "a.txt").c_str(), 0444);
    // Locked means here that the file is read-only by its permission bits; no process holds a lock
    // on it. UnLockFile therefore has to change the mode, and the change outlasts the call.
    EXPECT_TRUE(VhSystem::IsFileLocked(SystemFilesSpec(root / "a.txt")));
    VhSystem::UnLockFile(SystemFilesSpec(root / "a.txt"));
    EXPECT_FALSE(VhSystem::IsFileLocked(SystemFilesSpec(root / "a.txt")));
    // A missing file is an error and not simply unlocked, so callers must be ready for a VhError
    // from this query.
    const VhError locked =
        VhErrorOf([&] { VhSystem::IsFileLocked(SystemFilesSpec(root / "b.txt")); });
    EXPECT_EQ(locked.GetCode(), VhSystemError);
    // Only the operation name is looked for, which leaves the errno number in front of it open.
    EXPECT_NE(std::string(locked.GetText()).find(" IsFileLocked \""), std::string::npos);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSystem::UnLockFile(SystemFilesSpec(root / "b.txt")); }),
              VhSystemError);

    // A read-only file is unlocked first and then deleted.
    chmod((root / "a.txt").c_str(), 0444);
    VhSystem::DeleteFile(SystemFilesSpec(root / "a.txt"));
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    // The file is gone by now, so deleting it again must fail instead of passing silently.
    const VhError gone = VhErrorOf([&] { VhSystem::DeleteFile(SystemFilesSpec(root / "a.txt")); });
    EXPECT_EQ(gone.GetCode(), VhSystemError);
    EXPECT_EQ(gone.GetText(), "System error: " + std::to_string(ENOENT) + " DeleteFile \"" +
                                  (root / "a.txt").string() + "\"");

    // Deleting a link removes the link, not the locked file behind it.
    VhWriteTestFile(root / "target", "t");
    chmod((root / "target").c_str(), 0444);
    fs::create_symlink(root / "target", root / "link");
    VhSystem::DeleteFile(SystemFilesSpec(root / "link"));
    EXPECT_TRUE(fs::exists(root / "target"));
    // chmod follows symbolic links, so an unlock step applied to the link, as to a.txt above,
    // would have made the target writable. The target must still be read-only afterwards.
    EXPECT_TRUE(VhSystem::IsFileLocked(SystemFilesSpec(root / "target")));
}

TEST(VhSystemFilesTest, CopyFileReplacesTheDestinationWhole)
{
    const fs::path root = VhTestFolder();
    std::string big(200000, '\0');
    // Since 7 is odd, the low byte of i * 7 + 3 takes each of the 256 values once in every 256
    // steps. It is 10, a line end, at i = 1 and 0 at i = 219, so a copy that changed line ends or
    // stopped at a zero byte would be noticed.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + 3);
    VhWriteTestFile(root / "src.bin", big);
    chmod((root / "src.bin").c_str(), 0640);
    // The times are set after the contents are written, because writing would move the
    // modification time to the present. An old whole second cannot be mistaken for the time of the
    // copy.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, (root / "src.bin").c_str(), times, 0);
    // The destination exists beforehand and is much shorter, so contents, mode and time must all
    // be taken over from the source.
    VhWriteTestFile(root / "dst.bin", "old contents");

    VhSystem::CopyFile(SystemFilesSpec(root / "src.bin"), SystemFilesSpec(root / "dst.bin"));
    EXPECT_EQ(VhReadTestFile(root / "dst.bin"), big);
    struct stat st = {};
    ASSERT_EQ(stat((root / "dst.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    const VhError missing = VhErrorOf(
        [&] { VhSystem::CopyFile(SystemFilesSpec(root / "no"), SystemFilesSpec(root / "d")); });
    EXPECT_EQ(missing.GetCode(), VhSystemError);
    // The error of a copy names both files, each in quotes, source first.
    EXPECT_EQ(missing.GetText(), "System error: " + std::to_string(ENOENT) + " CopyFile \"" +
                                     (root / "no").string() + "\" \"" + (root / "d").string() +
                                     "\"");
    // A folder is refused as the source; its contents are not copied.
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { VhSystem::CopyFile(SystemFilesSpec(root), SystemFilesSpec(root / "d")); }),
              VhSystemError);
    // A failed copy leaves nothing behind in the destination folder.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      VhSystem::CopyFile(SystemFilesSpec(root / "src.bin"),
                                         SystemFilesSpec(root / "missing/dst.bin"));
                  }),
              VhSystemError);
    // Only src.bin and dst.bin may be left. A third entry would be a file d from one of the failed
    // copies or a partly written file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(VhSystemFilesTest, MoveFileNeverReplaces)
{
    const fs::path root = VhTestFolder();
    VhWriteTestFile(root / "a", "A");
    VhWriteTestFile(root / "b", "B");
    // A plain rename on POSIX systems silently replaces an existing file, so the move must detect
    // the clash itself and report EEXIST with b untouched.
    const VhError clash = VhErrorOf(
        [&] { VhSystem::MoveFile(SystemFilesSpec(root / "a"), SystemFilesSpec(root / "b")); });
    EXPECT_EQ(clash.GetCode(), VhSystemError);
    // The clash carries the NoLog flag, and its text joins the paths with an arrow and no quotes,
    // unlike the text of CopyFile.
    EXPECT_EQ(clash.GetFlags(), VhError::NoLog);
    EXPECT_EQ(clash.GetText(), "System error: " + std::to_string(EEXIST) + " MoveFile " +
                                   (root / "a").string() + " -> " + (root / "b").string());
    EXPECT_EQ(VhReadTestFile(root / "b"), "B");

    VhSystem::MoveFile(SystemFilesSpec(root / "a"), SystemFilesSpec(root / "c"));
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(VhReadTestFile(root / "c"), "A");
    fs::create_directory(root / "folder");
    // Folders move by the same call as files.
    VhSystem::MoveFile(SystemFilesSpec(root / "folder"), SystemFilesSpec(root / "renamed"));
    EXPECT_TRUE(fs::is_directory(root / "renamed"));
}

TEST(VhSystemFilesTest, InstallColorProfileCopiesIntoTheColourFolder)
{
    const fs::path root = VhTestFolder();
    const fs::path colour = VhTestHome() / ".local/share/icc";
    VhWriteTestFile(root / "Paper.icc", "profile bytes");
    VhSystem::InstallColorProfile(SystemFilesSpec(root / "Paper.icc"));
    EXPECT_EQ(VhReadTestFile(colour / "Paper.icc"), "profile bytes");

    // A profile saved straight into the folder stays as it is.
    VhWriteTestFile(colour / "Direct.icc", "direct");
    // Source and destination are the same file here. Opening it for writing as a copy target would
    // empty it before it was read.
    VhSystem::InstallColorProfile(SystemFilesSpec(colour / "Direct.icc"));
    EXPECT_EQ(VhReadTestFile(colour / "Direct.icc"), "direct");

    // Uninstalling leaves the profile's file in place.
    VhSystem::UninstallColorProfile(SystemFilesSpec(colour / "Paper.icc"));
    EXPECT_TRUE(fs::exists(colour / "Paper.icc"));
    // Failures are only logged.
    VhSystem::InstallColorProfile(SystemFilesSpec(root / "Missing.icc"));
    // The call above must neither throw nor leave an empty file under the name of the missing
    // profile.
    EXPECT_FALSE(fs::exists(colour / "Missing.icc"));
}
