/*
 * Runs whole saves against real files in a test folder and checks what is left on disk. A save
 * opens a temporary file beside the target, writes to it, then commits it under the target's name;
 * destroying the object without a commit drops the temporary file. The throwing calls take a
 * second path that only appears in error texts, while the Try calls return 0 or an errno value.
 * Nearly every test ends by counting or listing the folder's entries, so a stray temporary file
 * fails it even when the contents are right.
 */
#include "VhError.h"
#include "VhSafeSave.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The entries of the folder: a temporary file left behind counts too.
size_t EntryCount(const fs::path& folder)
{
    // The default-constructed iterator is the end. The walk skips "." and "..", counts a link as
    // one entry and does not go into subfolders.
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

VhString Vh(const fs::path& path)
{
    return VhString(path.c_str());
}

std::set<std::string> EntryNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The target serves as both the real path and the path shown in errors. Commit has to come before
// the closing brace, or the destructor discards the text.
void Save(const VhString& target, const std::string& text)
{
    VhSafeSave save;
    save.Open(target, target);
    save.Write(text.data(), text.size(), target);
    save.Commit(target);
}
} // namespace

TEST(VhSafeSaveTest, ReplacesTheFileAndKeepsItsPermissions)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "data.txt";
    // Longer than the new text, so an overwrite in place without truncation would leave a visible
    // tail.
    VhWriteTestFile(file, "old contents that are longer");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    Save(Vh(file), "new");
    EXPECT_EQ(VhReadTestFile(file), "new");
    struct stat info = {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(VhSafeSaveTest, MakesANewFile)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "made.txt";
    // The explicit length carries the zero byte; without it the string would end after "a".
    Save(Vh(file), std::string("a\0b", 3));
    EXPECT_EQ(VhReadTestFile(file), std::string("a\0b", 3));
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(VhSafeSaveTest, WritesThroughALinkToItsTarget)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "real.txt";
    const fs::path link = folder / "link.txt";
    VhWriteTestFile(file, "old");
    // The link's text is relative, so it is resolved from the link's own folder.
    fs::create_symlink(file.filename(), link);
    const VhString target = VhSafeSave::ResolveTarget(Vh(link));
    EXPECT_EQ(fs::path(target.CStr()), fs::canonical(file));
    // The resolved path is saved, not the link: a rename onto the link's name would replace the
    // link itself.
    Save(target, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(VhReadTestFile(link), "new");
    EXPECT_EQ(EntryCount(folder), 2u);
    // A path that is no link comes back as it is.
    EXPECT_EQ(VhSafeSave::ResolveTarget(Vh(file)), Vh(file));
}

TEST(VhSafeSaveTest, TheTemporaryFileGoesWithoutCommit)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "kept.txt";
    VhWriteTestFile(file, "old");
    {
        // The inner block ends the object's life before the final checks, which look at the folder
        // after the destructor has run.
        VhSafeSave save;
        save.Open(Vh(file), Vh(file));
        // A rename only works within one file system, which a shared parent folder normally
        // ensures.
        EXPECT_EQ(fs::path(save.GetTempPath().CStr()).parent_path(), folder);
        EXPECT_TRUE(fs::exists(save.GetTempPath().CStr()));
        save.Write("partial", 7, Vh(file));
        EXPECT_EQ(EntryCount(folder), 2u);
    }
    EXPECT_EQ(VhReadTestFile(file), "old");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(VhSafeSaveTest, ErrorsNameTheShownPathAndLeaveNothingBehind)
{
    const fs::path folder = VhTestFolder();
    const VhString shown("shown.txt");
    {
        VhSafeSave save;
        try
        {
            save.Open(Vh(folder / "nofolder" / "x.txt"), shown);
            FAIL() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhFileNotOpen);
            EXPECT_STREQ(error.GetText(), "FileNotOpen (in folder, errno=2): shown.txt");
        }
        EXPECT_EQ(save.GetFd(), -1);
    }
    // A folder in the way makes the rename fail.
    const fs::path blocked = folder / "blocked";
    // Open and Write still succeed, because the temporary file has a name of its own; only the
    // rename of a file onto a folder fails, with EISDIR.
    fs::create_directories(blocked / "inside");
    {
        VhSafeSave save;
        save.Open(Vh(blocked), shown);
        save.Write("x", 1, shown);
        try
        {
            save.Commit(shown);
            FAIL() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhFileWriteFailed);
            EXPECT_EQ(std::string(error.GetText()),
                      "FileWriteFailed (rename, errno=" + std::to_string(EISDIR) + "): shown.txt");
        }
    }
    // The one entry is "blocked"; "inside" lies a level deeper and is not counted.
    EXPECT_EQ(EntryCount(folder), 1u);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
}

TEST(VhSafeSaveTest, NoReplaceCommitRefusesAnExistingTarget)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "there.txt";
    VhWriteTestFile(file, "old");
    {
        VhSafeSave save;
        ASSERT_EQ(save.TryOpen(Vh(file)), 0);
        ASSERT_EQ(save.TryWrite("new", 3), 0);
        const char* step = nullptr;
        // Unlike rename, link never replaces an existing name, so the check and the creation are a
        // single step and the old file stays.
        EXPECT_EQ(save.TryCommitNoReplace(&step), EEXIST);
        EXPECT_STREQ(step, "link");
    }
    EXPECT_EQ(VhReadTestFile(file), "old");
    const fs::path fresh = folder / "fresh.txt";
    {
        VhSafeSave save;
        ASSERT_EQ(save.TryOpen(Vh(fresh)), 0);
        ASSERT_EQ(save.TryWrite("new", 3), 0);
        EXPECT_EQ(save.TryCommitNoReplace(), 0);
    }
    EXPECT_EQ(VhReadTestFile(fresh), "new");
    // The two entries are there.txt and fresh.txt: neither the refused nor the successful commit
    // leaves its temporary name.
    EXPECT_EQ(EntryCount(folder), 2u);
}

TEST(VhSafeSaveTest, CheckWritable)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "locked.txt";
    VhWriteTestFile(file, "old");
    EXPECT_EQ(VhSafeSave::CheckWritable(Vh(file), true), 0);
    // A file that does not exist yet counts as writable here, since its folder can take it.
    EXPECT_EQ(VhSafeSave::CheckWritable(Vh(folder / "missing.txt"), true), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // Refused even for a user whom access() lets write anything.
    EXPECT_EQ(VhSafeSave::CheckWritable(Vh(file), true), EACCES);
}

// A save killed between its write and its commit leaves its temporary file; the next save of the
// same file removes it, and nothing else: neither a running process's file, nor one of another
// name, nor a link.
TEST(VhSafeSaveTest, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    const fs::path folder = VhTestFolder();
    const fs::path file = folder / "image.tif";
    VhWriteTestFile(file, "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        VhSafeSave save;
        // The child reports failure by its exit status; an ASSERT would only return from the test
        // body and let the child run on through the test program.
        if (save.TryOpen(Vh(file)) != 0 || save.TryWrite("half", 4) != 0) _exit(1);
        // As a kill does: no destructor, no commit.
        _exit(0);
    }
    int status = 0;
    // Waiting also reaps the child. Until then it is a zombie whose process id still exists, so
    // its file could pass for a running process's.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string dead = std::to_string(child);
    std::set<std::string> left = EntryNames(folder);
    ASSERT_EQ(left.size(), 2u);
    left.erase("image.tif");
    // rfind from position 0 tests for a prefix: for child 4242 the name must begin with
    // ".image.tif.4242-".
    EXPECT_EQ(left.begin()->rfind(".image.tif." + dead + "-", 0), 0u) << *left.begin();

    // Each name misses the removable pattern in one respect. The last four have no number after
    // the hyphen, no hyphen part, no process id, and an extra ending after ".tmp".
    const std::string kept[] = {
        ".image.tif." + std::to_string(getpid()) + "-9999.tmp", // this process's own
        ".image.tif." + std::to_string(getppid()) + "-3.tmp",   // a running process's
        ".other.tif." + dead + "-1.tmp",                        // another file's
        "image.tif." + dead + "-1.tmp",                         // no temporary name
        ".image.tif." + dead + "-x.tmp",
        ".image.tif." + dead + ".tmp",
        ".image.tif.-1.tmp",
        ".image.tif." + dead + "-2.tmp.bak",
    };
    for (const std::string& name : kept)
        VhWriteTestFile(folder / name, "someone's");
    // This name fits the pattern fully, dead process id included, so only its being a link spares
    // it. Its target does not exist, which does not matter to a listing by name.
    const std::string link = ".image.tif." + dead + "-5.tmp";
    fs::create_symlink("elsewhere", folder / link);

    Save(Vh(file), "new");
    EXPECT_EQ(VhReadTestFile(file), "new");
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"image.tif", link});
    // Ten names must remain: the eight kept ones, the image and the link. Comparing whole sets
    // catches both a leftover of the killed save and a file removed by mistake.
    EXPECT_EQ(EntryNames(folder), expected);
}
