/*
 * Checks where VhBackup places its folder and which of the files there it lists as backups of a
 * given file. The test switches the application folder name, fills the backup folder with matching
 * and near-matching names, and compares sorted listings. The name is process-wide, so it is put
 * back at the end.
 */
#include "VhBackup.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Sorted, so the expectations do not depend on the order in which the folder is read.
std::vector<std::string> BackupNames(const VhRefArray<VhFileInfo>& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i).GetFileName().CStr());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(VhBackupTest, ListsTheBackupsOfAFile)
{
    const VhString previousApp = VhFileSpec::GetAppFolderName();
    VhFileSpec::SetAppFolderName(VhString("BackupApp"));
    VhBackup* backup = VhBackup::GetInstance();
    EXPECT_EQ(VhBackup::GetInstance(), backup);
    EXPECT_NE(backup->CastTo("VhBackup"), nullptr);
    EXPECT_NE(backup->CastTo("VhObject"), nullptr);
    const fs::path folder = VhTestHome() / ".config/BackupApp/Backup";
    EXPECT_EQ(std::string(backup->GetFolder().GetPath().CStr()), folder.string());
    // Placing the folder makes the application folder, not the backup folder.
    EXPECT_TRUE(fs::is_directory(folder.parent_path()));
    EXPECT_FALSE(fs::exists(folder));

    VhRefArray<VhFileInfo> list;
    // A marker entry: with no backup folder yet, GetBackups must leave the list as it was.
    list.Append(VhFileInfo(VhString("untouched")));
    backup->GetBackups(VhFileSpec(VhString("x.prefs")), list);
    EXPECT_EQ(BackupNames(list), std::vector<std::string>{"untouched"});

    // Creates the backup folder as well. This entry has the backup marker in its name but is a
    // directory, so even the full listing must leave it out.
    fs::create_directories(folder / "20260101_BAK_x.prefs.d");
    for (const char* name :
         {"20260101_BAK_x.prefs", "20260102_BAK_x.prefs", "_BAK_x.prefs", "20260101_BAK_y.prefs",
          "x.prefs", "20260101_BAK_x.prefs.old", "1_BAK_X.prefs"})
        std::ofstream(folder / name) << "x";

    // Only the file name counts, not the folder in front of it. The marker entry is gone, so the
    // list is refilled, not extended.
    backup->GetBackups(VhFileSpec(VhString("/any/folder/x.prefs")), list);
    EXPECT_EQ(BackupNames(list),
              (std::vector<std::string>{"20260101_BAK_x.prefs", "20260102_BAK_x.prefs"}));
    // An empty file spec lists the backups of all files. "_BAK_x.prefs" still fails for want of
    // text before the marker, and "x.prefs" for want of the marker.
    backup->GetBackups(VhFileSpec(), list);
    EXPECT_EQ(BackupNames(list), (std::vector<std::string>{
                               "1_BAK_X.prefs", "20260101_BAK_x.prefs", "20260101_BAK_x.prefs.old",
                               "20260101_BAK_y.prefs", "20260102_BAK_x.prefs"}));

    // Releasing the instance lets the next use start afresh.
    backup->Release();
    VhFileSpec::SetAppFolderName(previousApp);
}
