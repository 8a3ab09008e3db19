#include "VhResourceMgr.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhString V(const fs::path& path)
{
    return VhString(path.string().c_str());
}

std::vector<std::string> Names(const VhRefArray<VhString>& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list.GetAt(i).CStr());
    return out;
}

// A fresh manager over its own folders in the test home for every test.
class VhResourceMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhResourceMgr::DeleteInstance();
        root = VhTestFolder();
        mgr = VhResourceMgr::GetInstance();
    }
    void TearDown() override { VhResourceMgr::DeleteInstance(); }

    fs::path root;
    VhResourceMgr* mgr = nullptr;
};
} // namespace

TEST_F(VhResourceMgrTest, TheFolderAddedLastIsSearchedFirst)
{
    VhWriteTestFile(root / "A/Testcharts/TC288", "from A");
    VhWriteTestFile(root / "B/Testcharts/TC288", "from B");
    mgr->AddFolder(V(root / "A"));
    mgr->AddFolder(V(root / "B"));
    EXPECT_STREQ(mgr->GetResource("Testcharts", "TC288").CStr(), "from B");
    EXPECT_EQ(mgr->GetFolderCount(), 2);
    EXPECT_STREQ(mgr->GetFolder(0).CStr(), V(root / "B").CStr());
}

TEST_F(VhResourceMgrTest, FileLookupOrder)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> files; // relative to the folder
        const char* category;
        const char* wanted;
        const char* found; // relative path, "" for nothing
    };
    const Row rows[] = {
        {"exact name in the category folder",
         {"Testcharts/TC288", "TC288"},
         "Testcharts",
         "TC288",
         "Testcharts/TC288"},
        {"base name in the category folder",
         {"Testcharts/TC288.txt"},
         "Testcharts",
         "TC288",
         "Testcharts/TC288.txt"},
        {"category folder before the folder itself",
         {"TC288", "Testcharts/TC288.txt"},
         "Testcharts",
         "TC288",
         "Testcharts/TC288.txt"},
        {"the folder itself when the category has none",
         {"TC288.txt"},
         "Testcharts",
         "TC288",
         "TC288.txt"},
        {"empty category looks in the folder only", {"Testcharts/TC288"}, "", "TC288", ""},
        {"an unknown extension is part of the base name",
         {"Testcharts/TC288.zzq"},
         "Testcharts",
         "TC288",
         ""},
        {"base names compare with case", {"Testcharts/tc288.txt"}, "Testcharts", "TC288", ""},
        {"sub-folders are not searched", {"Testcharts/old/TC288.txt"}, "Testcharts", "TC288", ""},
        {"a name leading out of the folder finds nothing",
         {"secret.txt"},
         "Testcharts",
         "../secret.txt",
         ""},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhResourceMgr::DeleteInstance();
        mgr = VhResourceMgr::GetInstance();
        const fs::path folder = root / std::to_string(n++);
        for (const std::string& file : row.files)
            VhWriteTestFile(folder / file, file);
        mgr->AddFolder(V(folder));
        const VhFileSpec found = mgr->FindFileResource(row.category, row.wanted);
        const std::string expected =
            *row.found ? (folder / row.found).lexically_normal().string() : std::string();
        EXPECT_EQ(std::string(found.GetPath().CStr()), expected);
    }
}

TEST_F(VhResourceMgrTest, DataBaseEntriesWinOverFiles)
{
    VhWriteTestFile(root / "Testcharts/TC288.txt", "file");
    mgr->AddFolder(V(root));
    VhDataBase* first = new VhDataBase();
    first->SetString("TC288", "bare name");
    VhDataBase* second = new VhDataBase();
    second->SetString("Testcharts/TC288", "full key");
    mgr->AddDataBase(first);
    mgr->AddDataBase(second);
    first->Release();
    second->Release();

    VhString key;
    EXPECT_EQ(mgr->FindDataBaseResource("Testcharts", "TC288", key), second);
    EXPECT_STREQ(key.CStr(), "Testcharts/TC288");
    EXPECT_STREQ(mgr->GetResource("Testcharts", "TC288").CStr(), "full key");
    EXPECT_EQ(mgr->FindDataBaseResource("Other", "TC288", key), first);
    EXPECT_STREQ(key.CStr(), "TC288");
    EXPECT_EQ(mgr->FindDataBaseResource("Other", "None", key), nullptr);
    EXPECT_TRUE(key.IsEmpty());
}

TEST_F(VhResourceMgrTest, MissingResourceNamesCategoryAndName)
{
    mgr->AddFolder(V(root));
    try
    {
        mgr->GetResource("Testcharts", "TC288");
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhResourceNotFound);
        EXPECT_STREQ(error.GetText(), "Testcharts/TC288");
    }
}

TEST_F(VhResourceMgrTest, FileReferences)
{
    VhWriteTestFile(root / "target.txt", "referenced content");
    VhDataBase* dataBase = new VhDataBase();
    dataBase->SetString("Texts/Ref",
                        (std::string("file:") + (root / "target.txt").string()).c_str());
    dataBase->SetString("Texts/Bare", "file:");
    dataBase->SetString("Texts/Plain", "just text");
    dataBase->SetString("Texts/Case", "FILE:/nowhere");
    dataBase->SetString("Texts/Gone",
                        (std::string("file:") + (root / "gone.txt").string()).c_str());
    mgr->AddDataBase(dataBase);
    dataBase->Release();

    EXPECT_STREQ(mgr->GetResourceContent("Texts", "Ref").CStr(), "referenced content");
    EXPECT_STREQ(mgr->GetResourceContent("Texts", "Bare").CStr(), "file:");
    EXPECT_STREQ(mgr->GetResourceContent("Texts", "Plain").CStr(), "just text");
    EXPECT_STREQ(mgr->GetResourceContent("Texts", "Case").CStr(), "FILE:/nowhere");
    try
    {
        mgr->GetResourceContent("Texts", "Gone");
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFileNotOpen);
    }
}

TEST_F(VhResourceMgrTest, EnumListsDataBaseKeysBeforeFilesAndKeepsDuplicates)
{
    VhWriteTestFile(root / "Testcharts/TC288.txt", "");
    VhWriteTestFile(root / "Testcharts/IT8.txt", "");
    VhWriteTestFile(root / "Testcharts/sub/Deep.txt", "");
    mgr->AddFolder(V(root));
    mgr->AddFolder(V(root / "missing"));
    VhDataBase* dataBase = new VhDataBase();
    dataBase->SetString("Testcharts/TC288", "a");
    dataBase->SetString("Testcharts/ECI2002", "b");
    dataBase->SetString("Other/X", "c");
    mgr->AddDataBase(dataBase);
    dataBase->Release();

    std::vector<std::string> names = Names(mgr->EnumResources("Testcharts"));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "TC288");
    EXPECT_EQ(names[1], "ECI2002");
    std::vector<std::string> files(names.begin() + 2, names.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"IT8", "TC288"}));
}

TEST_F(VhResourceMgrTest, StoreToDataBaseAndFile)
{
    VhDataBase* store = new VhDataBase();
    mgr->SetStoreDataBase(store);
    EXPECT_STREQ(mgr->StoreResource("Meas", "Paper", "data", true).CStr(), "Paper");
    EXPECT_STREQ(store->GetString("Meas/Paper", "").CStr(), "data");

    fs::create_directories(root / "store/Meas");
    mgr->SetStoreFolder(V(root / "store"));
    EXPECT_STREQ(mgr->StoreResource("Meas", "Paper.txt", "file data", false).CStr(), "Paper.txt");
    EXPECT_EQ(VhReadTestFile(root / "store/Meas/Paper.txt"), "file data");

    VhFileSpec spec;
    spec.SetPath("C:/Data/Paper.icc");
    EXPECT_STREQ(mgr->StoreFileResource("Profiles", spec, true).CStr(), "Paper");
    EXPECT_STREQ(store->GetString("Profiles/Paper", "").CStr(), "file:C:/Data/Paper.icc");

    mgr->SetStoreDataBase(nullptr);
    store->Release();
}

TEST_F(VhResourceMgrTest, StoreErrors)
{
    struct Row
    {
        const char* name;
        const char* category;
        const char* resource;
        bool toDataBase;
        bool setFolder;
        int32_t code;
    };
    const Row rows[] = {
        {"no store data base", "Meas", "X", true, false, VhArgErr},
        {"no store folder", "Meas", "X", false, false, VhArgErr},
        {"category folder missing", "Nothing", "X", false, true, VhFileNotOpen},
        {"name leading out of the store", "Meas", "../../X", false, true, VhArgErr},
        {"category leading out of the store", "..", "X", false, true, VhArgErr},
    };
    fs::create_directories(root / "store/Meas");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        mgr->SetStoreFolder(row.setFolder ? V(root / "store") : VhString());
        try
        {
            mgr->StoreResource(row.category, row.resource, "data", row.toDataBase);
            ADD_FAILURE() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), row.code);
        }
    }
    EXPECT_FALSE(fs::exists(root / "X"));
}

TEST_F(VhResourceMgrTest, DeleteResource)
{
    VhWriteTestFile(root / "Meas/Paper.txt", "x");
    mgr->AddFolder(V(root));
    VhDataBase* dataBase = new VhDataBase();
    dataBase->SetString("Meas/Fixed", "y");
    mgr->AddDataBase(dataBase);
    dataBase->Release();

    mgr->DeleteResource("Meas", "Paper");
    EXPECT_FALSE(fs::exists(root / "Meas/Paper.txt"));
    EXPECT_NO_THROW(mgr->DeleteResource("Meas", "Paper"));
    try
    {
        mgr->DeleteResource("Meas", "Fixed");
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhUndefProc);
    }
}
