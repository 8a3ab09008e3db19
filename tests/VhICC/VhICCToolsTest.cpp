#include "VhICCTools.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Where Linux colour managers look for profiles, taken from the environment, not from the engine.
fs::path ColourProfileFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return data && *data ? fs::path(data) / "icc" : VhTestHome() / ".local/share/icc";
}

fs::path DocumentsFolder()
{
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    return documents && *documents ? fs::path(documents) : VhTestHome() / "Documents";
}

std::string PathOf(const VhFileSpec& spec)
{
    return spec.GetPath().CStr();
}
} // namespace

TEST(VhICCToolsTest, SaveSpecPlacesTheNameByTheFolderChoice)
{
    const fs::path own = VhTestFolder() / "own";
    fs::create_directories(own);
    struct Row
    {
        const char* name;
        std::string given;
        int32_t choice;
        fs::path expected;
    };
    const Row rows[] = {
        {"bare name, default folder", "Coated", 0, ColourProfileFolder() / "Coated.icc"},
        {"icm kept", "Coated.icm", 0, ColourProfileFolder() / "Coated.icm"},
        {"other extension replaced", "FOGRA29L.txt", 0, ColourProfileFolder() / "FOGRA29L.icc"},
        {"dots that are no extension", "Coated v2.1", 0, ColourProfileFolder() / "Coated v2.1.icc"},
        {"own folder kept", (own / "Mine.icc").string(), 0, own / "Mine.icc"},
        {"own folder replaced", (own / "Mine").string(), 1, ColourProfileFolder() / "Mine.icc"},
        {"documents", "Report", 5, DocumentsFolder() / "Report.icc"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec;
        bool exists = true;
        VhMakeProfileSaveSpec(spec, VhString(row.given.c_str()), row.choice, &exists);
        EXPECT_EQ(fs::path(PathOf(spec)).lexically_normal(), row.expected.lexically_normal());
        EXPECT_EQ(spec.GetFileKind(), 2);
        EXPECT_FALSE(exists);
        // Asking whether the file can be written leaves no file behind.
        EXPECT_FALSE(fs::exists(row.expected));
    }
}

TEST(VhICCToolsTest, SaveSpecReportsAnExistingFileAndLeavesItsBytes)
{
    const fs::path file = VhTestFolder() / "Old.icc";
    VhWriteTestFile(file, "old profile bytes");
    VhFileSpec spec;
    bool exists = false;
    VhMakeProfileSaveSpec(spec, VhString(file.c_str()), 0, &exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(VhReadTestFile(file), "old profile bytes");
    // The flag is optional.
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhMakeProfileSaveSpec(spec, VhString(file.c_str()), 0, nullptr); }), 0);
}

TEST(VhICCToolsTest, SaveSpecRefusesWhatCannotBeWritten)
{
    const fs::path missingFolder = VhTestFolder() / "no such folder" / "Profile.icc";
    const fs::path isFolder = VhTestFolder() / "folder.icc";
    fs::create_directories(isFolder);
    struct Row
    {
        const char* name;
        std::string given;
        int32_t choice;
        int32_t code;
    };
    const Row rows[] = {
        {"missing folder", missingFolder.string(), 0, 18},
        {"a folder of that name", isFolder.string(), 0, 18},
        {"no file name", "", 0, 3},
        {"folder kind out of range", "Profile", 22, 3},
        {"negative folder kind", "Profile", -1, 3},
        {"invalid folder kind", "Profile", 11, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec;
        const VhError error = VhErrorOf(
            [&] { VhMakeProfileSaveSpec(spec, VhString(row.given.c_str()), row.choice, nullptr); });
        EXPECT_EQ(error.GetCode(), row.code);
        if (row.code == 18)
        {
            EXPECT_NE(std::string(error.GetText()).find(row.given), std::string::npos);
            EXPECT_EQ(std::string(error.GetFile() ? error.GetFile() : ""), "VhICCTools");
        }
    }
    EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
}
