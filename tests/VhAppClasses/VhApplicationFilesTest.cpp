/*
 * Checks the support data of an application: what GetSupportData collects, in which order, and how
 * the VhSaveSupportData command writes it to a file. Written files are decoded by Python and gzip,
 * so the writer is not tested against its own reader. The fixture clears the process-wide folder
 * name before and after a test and points XDG_DATA_DIRS into the test home. The recorder shows
 * whether the user saw an alert.
 */
#include "VhApplication.h"

#include "VhBackup.h"
#include "VhBuffer.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhDebugOutputStream.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Runs a program and returns its exit code; its output lands in the text.
int32_t RunProgram(const std::vector<VhString>& arguments, std::string* text = nullptr)
{
    VhBuffer output;
    const int32_t code = VhSystem::RunProcess(arguments, VhFileSpec(), &output, 60, 0, nullptr);
    if (text) *text = output.ToString().CStr();
    return code;
}

// Decodes a support-data file with Python's own gzip or base-85 code.
std::string Decode(const fs::path& file, const char* how)
{
    // With -c, Python puts the option itself in argv[0], so the format is argv[1] and the file
    // argv[2]. The result is printed as hexadecimal because line ends and special bytes could
    // change on their way through text output. The base-85 branch insists on the end marker and
    // cuts it off, since a85decode runs without Adobe framing.
    const char* script =
        "import sys, gzip, base64\n"
        "data = open(sys.argv[2], 'rb').read()\n"
        "if sys.argv[1] == 'gzip':\n"
        "    out = gzip.decompress(data)\n"
        "else:\n"
        "    body = data.strip()\n"
        "    assert body.endswith(b'~>'), 'no end marker'\n"
        "    out = base64.a85decode(body[:-2], adobe=False, ignorechars=b' \\t\\r\\n')\n"
        "sys.stdout.write(out.hex())\n";
    std::string hex;
    EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", script, how, file.c_str()}, &hex), 0) << hex;
    // Going through CStr ends the result at the first zero byte, which is enough for the data base
    // texts decoded here.
    return VhString(hex.c_str()).FromHex().CStr();
}

class VhApplicationFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhFileSpec::SetAppFolderName(VhString());
        folder = VhTestFolder();
        setenv("XDG_DATA_DIRS", (VhTestHome() / "share").c_str(), 1);
    }
    void TearDown() override
    {
        VhDebugSetLogFile(VhString());
        VhFileSpec::SetAppFolderName(VhString());
    }

    fs::path folder;
    // As a fixture member it is older than the application in a test body and outlives it, so
    // messages sent during destruction are still recorded.
    VhUIRecorder ui;
};
} // namespace

TEST_F(VhApplicationFilesTest, SupportDataCollectsVersionsPreferencesLogAndBackups)
{
    const fs::path log = folder / "SupportAppLog.txt";
    VhWriteTestFile(log, "first line\nsecond line\n");
    VhDebugSetLogFile(log.c_str());
    const fs::path backupFolder = VhBackup::GetInstance()->GetFolder().GetPath().CStr();
    // The length is given because the data contains a zero byte, where a plain literal would end
    // after "acsp".
    VhWriteTestFile(backupFolder / "20260101_BAK_Paper.icc", std::string("acsp\0\x01\xff", 7));

    VhApplication application;
    // No preferences file of this name is written here, so the entry for it has to carry the
    // reason instead of the content.
    application.SetPrefsName("SupportNoPrefsFile");
    application.GetPreferences()->SetString("Units", "mm");
    application.GetApplicationData().SetString("Mode", "expert");
    VhDataBase data;
    application.GetSupportData(data);

    EXPECT_STREQ(data.GetInfo("Type", "").CStr(), "SupportData");
    // These ten keys are compared by position. The backup comes under its own key and is looked up
    // by name, wherever it stands.
    const char* const order[] = {"SupportDataVersion",
                                 "Name",
                                 "BuildVersion",
                                 "System",
                                 "DebugFile",
                                 "HexFile:SupportAppLog.txt",
                                 "PreferencesName",
                                 "Current Preferences",
                                 "SupportNoPrefsFile.prefs",
                                 "ApplicationData.Mode"};
    for (int32_t i = 0; i < int32_t(std::size(order)); ++i)
        EXPECT_STREQ(data.GetKeyAt(i).CStr(), order[i]) << "entry " << i;
    EXPECT_STREQ(data.GetString("SupportDataVersion", "").CStr(), "1");
    EXPECT_STREQ(data.GetString("Name", "").CStr(), "VarnholtApp");
    EXPECT_STREQ(data.GetString("BuildVersion", "").CStr(), "19086");
    EXPECT_STREQ(data.GetString("DebugFile", "").CStr(), log.c_str());
    // Plain text is stored as it is, although the key begins with HexFile; compare the binary
    // backup below.
    EXPECT_STREQ(data.GetString("HexFile:SupportAppLog.txt", "").CStr(),
                 "first line\nsecond line\n");
    EXPECT_STREQ(data.GetString("Current Preferences/Units", "").CStr(), "mm");
    // The missing preferences file is named with the reason.
    EXPECT_NE(data.GetString("SupportNoPrefsFile.prefs", "").Find("FileNotOpen"), -1)
        << data.GetString("SupportNoPrefsFile.prefs", "").CStr();
    EXPECT_STREQ(data.GetString("ApplicationData.Mode", "").CStr(), "expert");
    // Binary backups survive as hexadecimal.
    EXPECT_STREQ(data.GetString("HexFile:20260101_BAK_Paper.icc", "").ToLower().CStr(),
                 "61637370000"
                 "1ff");
    // The file lies in the folder of the VhBackup instance and not in the test's own, so it is
    // removed by hand to keep it out of later support data.
    fs::remove(backupFolder / "20260101_BAK_Paper.icc");
}

TEST_F(VhApplicationFilesTest, SupportDataFileFormats)
{
    struct Row
    {
        const char* name;
        const char* file;
        const char* how; // nullptr: nothing written
    };
    // The file ending selects the format. For .pdf the command still returns 0 and shows no alert,
    // but no file appears.
    const Row rows[] = {
        {"gzip kind", "support.gz", "gzip"},
        {"text kind", "support.txt", "ascii85"},
        {"PDF kind writes nothing", "support.pdf", nullptr},
    };
    VhApplication application;
    // The quotation marks check that a value which needs special care in the text form comes back
    // unchanged.
    application.GetPreferences()->SetString("Units", "mm \"quoted\"");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = folder / row.file;
        EXPECT_EQ(VhCallApp(VhSaveSupportData, 0, file.c_str(), 0, 0), 0);
        EXPECT_TRUE(ui.WithCommand(VhShowAlert).empty());
        if (!row.how)
        {
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        ASSERT_TRUE(fs::exists(file));
        // No companion file with this ending may be left beside the finished one.
        EXPECT_FALSE(fs::exists(file.string() + ".new"));
        if (std::string(row.how) == "gzip")
        {
            std::string output;
            // The -t option lets gzip check the whole file, including its checksum, without
            // unpacking it to disk.
            EXPECT_EQ(RunProgram({"gzip", "-t", file.c_str()}, &output), 0) << output;
        }
        VhDataBase back;
        back.ReadFromText(Decode(file, row.how).c_str());
        EXPECT_STREQ(back.GetInfo("Type", "").CStr(), "SupportData");
        EXPECT_STREQ(back.GetString("Current Preferences/Units", "").CStr(), "mm \"quoted\"");
    }
}

TEST_F(VhApplicationFilesTest, DefaultSupportFileInTheSharedDocuments)
{
    VhApplication application;
    application.Init("Pelto3");
    // An empty file name selects the default, which is built from the application name and lies in
    // the vendor folder that Init has set.
    EXPECT_EQ(VhCallApp(VhSaveSupportData, 0, "", 0, 0), 0);
    const fs::path expected =
        VhTestHome() / ".local" / "share" / "Varnholt" / "Pelto3SupportData.txt";
    ASSERT_TRUE(fs::exists(expected));
    VhDataBase back;
    back.ReadFromText(Decode(expected, "ascii85").c_str());
    EXPECT_STREQ(back.GetString("Name", "").CStr(), "Pelto3");
}

TEST_F(VhApplicationFilesTest, UnwritableSupportFileIsShownAndLeavesNothing)
{
    VhApplication application;
    const fs::path file = folder / "missing" / "support.gz";
    // The parent folder does not exist. The command must report this by its return value and by
    // one alert, and must not create the folder.
    EXPECT_NE(VhCallApp(VhSaveSupportData, 0, file.c_str(), 0, 0), 0);
    EXPECT_EQ(ui.WithCommand(VhShowAlert).size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}
