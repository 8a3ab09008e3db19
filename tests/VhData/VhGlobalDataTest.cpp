#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Every test starts before the first use: built-in values, no data bases, its own settings file.
class VhGlobalDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhGlobalDataRelease();
        gBrightenerSrc2DstFactor = 0.15;
        gDensityMode = 1;
        gSeparationDefaultFactor = 0.9;
        gInvColorFlags = 1;
        gInvColorDefaultRho = 0.7;
        gInvColorDefaultErrLimit = 0.1;
        m_Folder = VhTestFolder();
        VhGlobalDataFileSpec().SetPath(VhString((m_Folder / "Global.txt").c_str()));
    }

    void TearDown() override
    {
        VhGlobalDataRelease();
        VhGlobalDataFileSpec() = VhFileSpec();
    }

    fs::path File() const { return m_Folder / "Global.txt"; }

    fs::path m_Folder;
};

const char kNumericKeys[] = "gBrightenerSrc2DstFactor = 0.15\r\n"
                            "gDensityMode = 1\r\n"
                            "gSeparationDefaultFactor = 0.9\r\n"
                            "gInvColorFlags = 1\r\n"
                            "gInvColorDefaultRho = 0.7\r\n"
                            "gInvColorDefaultErrLimit = 0.1\r\n";
} // namespace

TEST_F(VhGlobalDataTest, FirstReadAddsTheKeyBesideTheNumericValues)
{
    EXPECT_EQ(VhGlobalDataGetLong(VhString("MaxProfilerThreads"), 1, true), 1);
    EXPECT_EQ(VhTestStr(VhGlobalDataToText()),
              std::string("MaxProfilerThreads = 1\r\n") + kNumericKeys);
    // Without the store flag nothing is added.
    EXPECT_FALSE(VhGlobalDataGetBool(VhString("KelvanorOEM"), false, false));
    EXPECT_EQ(VhGlobalDataGet()->FindKey(VhString("KelvanorOEM")), -1);
}

TEST_F(VhGlobalDataTest, GettersAndSettersWorkOnTheCurrentDataBase)
{
    VhGlobalDataSetString(VhString("OOGMethod"), VhString("dE2000"));
    VhGlobalDataSetLong(VhString("CustomIntent1/mode"), 3);
    VhGlobalDataSetBool(VhString("UseOldBPC"), true);
    EXPECT_EQ(VhTestStr(VhGlobalDataGetString(VhString("OOGMethod"), VhString("dE76"), true)),
              "dE2000");
    EXPECT_EQ(VhGlobalDataGetLong(VhString("CustomIntent1/mode"), 0, false), 3);
    EXPECT_TRUE(VhGlobalDataGetBool(VhString("UseOldBPC"), false, true));
    EXPECT_DOUBLE_EQ(VhGlobalDataGetDouble(VhString("OOGLimit"), 5.0, true), 5.0);
    EXPECT_EQ(VhTestStr(VhGlobalDataGet()->GetString(VhString("OOGLimit"), VhString())), "5");
}

TEST_F(VhGlobalDataTest, LoadSetsTheVariablesFromTheFileAndSorts)
{
    VhWriteTestFile(File(), "zeta = last\r\ngDensityMode = 2\r\nalpha = first\r\n");
    VhGlobalDataLoad();
    EXPECT_EQ(gDensityMode, 2);
    EXPECT_DOUBLE_EQ(gSeparationDefaultFactor, 0.9);
    VhDataBase* dataBase = VhGlobalDataGet();
    EXPECT_EQ(VhTestStr(dataBase->GetString(VhString("zeta"), VhString())), "last");
    // Missing numeric keys are added with the present values, then everything is sorted.
    ASSERT_EQ(dataBase->GetCount(), 8);
    EXPECT_EQ(VhTestStr(dataBase->GetKeyAt(0)), "alpha");
    EXPECT_EQ(VhTestStr(dataBase->GetKeyAt(7)), "zeta");
    EXPECT_EQ(VhTestStr(dataBase->GetString(VhString("gInvColorDefaultRho"), VhString())), "0.7");
}

TEST_F(VhGlobalDataTest, LoadWithoutTheKeyLeavesTheVariableAndAddsIt)
{
    gDensityMode = 5;
    VhWriteTestFile(File(), "other = 1\r\n");
    VhGlobalDataLoad();
    EXPECT_EQ(gDensityMode, 5);
    EXPECT_EQ(VhGlobalDataGet()->GetLong(VhString("gDensityMode"), 0), 5);
}

TEST_F(VhGlobalDataTest, LoadOfAMissingOrBrokenFileIsSilent)
{
    VhGlobalDataLoad();
    EXPECT_EQ(VhGlobalDataGet()->GetCount(), 0);

    VhWriteTestFile(File(), "a = 1\r\ngDensityMode=3\r\nb = 2\r\n");
    VhGlobalDataLoad();
    EXPECT_EQ(gDensityMode, 1);
    EXPECT_EQ(VhGlobalDataGet()->GetLong(VhString("a"), 0), 1);
    EXPECT_FALSE(VhGlobalDataGet()->HasKey(VhString("b")));
}

TEST_F(VhGlobalDataTest, SaveWritesTheSettingsAndTheVariables)
{
    EXPECT_TRUE(VhGlobalDataSave());
    EXPECT_FALSE(fs::exists(File())) << "nothing to save before the first use";

    VhGlobalDataSetString(VhString("VhApplicationName"), VhString("Pelto 3"));
    gInvColorDefaultRho = 0.5;
    EXPECT_TRUE(VhGlobalDataSave());
    EXPECT_EQ(VhReadTestFile(File()), "VhApplicationName = \"Pelto 3\"\r\n"
                                      "gBrightenerSrc2DstFactor = 0.15\r\n"
                                      "gDensityMode = 1\r\n"
                                      "gSeparationDefaultFactor = 0.9\r\n"
                                      "gInvColorFlags = 1\r\n"
                                      "gInvColorDefaultRho = 0.5\r\n"
                                      "gInvColorDefaultErrLimit = 0.1\r\n");

    gInvColorDefaultRho = 0.7;
    VhGlobalDataLoad();
    EXPECT_DOUBLE_EQ(gInvColorDefaultRho, 0.5);
    EXPECT_EQ(VhTestStr(VhGlobalDataGetString(VhString("VhApplicationName"), VhString(), false)),
              "Pelto 3");
}

TEST_F(VhGlobalDataTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    VhWriteTestFile(File(), "old = 1\r\n");
    fs::permissions(File(), fs::perms::owner_read);
    VhGlobalDataSetLong(VhString("new"), 2);
    EXPECT_FALSE(VhGlobalDataSave());
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(VhReadTestFile(File()), "old = 1\r\n");
}

TEST_F(VhGlobalDataTest, ResetRestoresTheBuiltInValuesOnly)
{
    VhWriteTestFile(File(), "gSeparationDefaultFactor = 0.5\r\nextra = 1\r\n");
    VhGlobalDataLoad();
    EXPECT_DOUBLE_EQ(gSeparationDefaultFactor, 0.5);
    VhGlobalDataSetLong(VhString("more"), 2);
    VhGlobalDataReset();
    EXPECT_DOUBLE_EQ(gSeparationDefaultFactor, 0.9);
    EXPECT_EQ(gDensityMode, 1);
    EXPECT_EQ(VhTestStr(VhGlobalDataGet()->ToText()), kNumericKeys);
}

TEST_F(VhGlobalDataTest, TextExchange)
{
    VhGlobalDataReadFromText(VhString("gDensityMode = 4\nName = \"a b\"\n"));
    EXPECT_EQ(gDensityMode, 4);
    EXPECT_EQ(VhTestStr(VhGlobalDataGetString(VhString("Name"), VhString(), false)), "a b");
    const std::string text = VhTestStr(VhGlobalDataToText());
    EXPECT_EQ(text.substr(0, 30), "gDensityMode = 4\nName = \"a b\"\n");

    // A text with an error reaches the caller and changes nothing.
    try
    {
        VhGlobalDataReadFromText(VhString("gDensityMode = 6\nbad\n"));
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFormatErr);
        EXPECT_STREQ(error.GetText(), "Missing \"=\" after \"bad\"");
    }
    EXPECT_EQ(gDensityMode, 4);
    EXPECT_EQ(VhTestStr(VhGlobalDataToText()), text);
}

TEST_F(VhGlobalDataTest, CreateReplacesTheCurrentDataBase)
{
    VhGlobalDataSetLong(VhString("a"), 1);
    VhDataBase* created = VhGlobalDataCreate();
    EXPECT_EQ(created, VhGlobalDataGet());
    EXPECT_EQ(created->GetCount(), 0);
    VhGlobalDataStoreDefaults();
    EXPECT_EQ(VhTestStr(created->ToText()), kNumericKeys);
    created->SetString(VhString("gInvColorFlags"), VhString("7"));
    VhGlobalDataLoadGlobals();
    EXPECT_EQ(gInvColorFlags, 7);
}

TEST(VhGlobalDataFile, DefaultsToTheApplicationDataFolder)
{
    VhGlobalDataFileSpec() = VhFileSpec();
    const VhFileSpec spec = VhGlobalDataFileSpec();
    EXPECT_EQ(VhTestStr(spec.GetFileName()), "VhGlobalData.txt");
    EXPECT_FALSE(spec.GetDirectory().IsEmpty());
    VhGlobalDataFileSpec() = VhFileSpec(VhString("VhProfilerGlobalData.txt"), VhFolderKindMaker);
    EXPECT_EQ(VhTestStr(VhGlobalDataFileSpec().GetFileName()), "VhProfilerGlobalData.txt");
    EXPECT_NE(VhTestStr(VhGlobalDataFileSpec().GetDirectory()).find("Varnholt"), std::string::npos);
    VhGlobalDataFileSpec() = VhFileSpec();
}

// Workers add and read their own keys while the main thread writes, stores the numeric values and
// turns the settings into text: with one lock for every call no key is lost and no read fails.
TEST_F(VhGlobalDataTest, WorkersReadAndWriteWhileTheMainThreadWritesToo)
{
    VhGlobalDataCreate();
    constexpr int32_t Workers = 4;
    constexpr int32_t Keys = 300;
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int32_t w = 0; w < Workers; ++w)
    {
        threads.emplace_back(
            [w, &wrong]
            {
                for (int32_t k = 0; k < Keys; ++k)
                {
                    const VhString key(
                        ("Worker" + std::to_string(w) + "/key" + std::to_string(k)).c_str());
                    VhGlobalDataSetLong(key, k);
                    const int32_t read = VhGlobalDataGetLong(key, -1, false);
                    const double factor =
                        VhGlobalDataGetDouble(VhString("CustomIntent0/factor"), 0.5, true);
                    if (read != k || factor != 0.5) wrong = true;
                }
            });
    }
    for (int32_t round = 0; round < 200; ++round)
    {
        VhGlobalDataSetString(VhString("MainThread/round"),
                              VhString(std::to_string(round).c_str()));
        VhGlobalDataLoadGlobals();
        VhGlobalDataToText();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(wrong);
    for (int32_t w = 0; w < Workers; ++w)
    {
        const VhString key(
            ("Worker" + std::to_string(w) + "/key" + std::to_string(Keys - 1)).c_str());
        EXPECT_EQ(VhGlobalDataGetLong(key, -1, false), Keys - 1);
    }
}
