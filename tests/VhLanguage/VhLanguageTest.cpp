#include "VhError.h"
#include "VhLanguage.h"
#include "VhScramble.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace
{
// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The locale variables and the override, all cleared.
    void ClearLanguage()
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", VhLanguageOverrideVariable})
            Set(name, nullptr);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

class VhLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = VhTestFolder();
        m_Environment.ClearLanguage();
    }

    // A string file in the test's folder; returns its path.
    VhString Write(const char* name, const std::string& content)
    {
        const std::filesystem::path path = m_Folder / name;
        VhWriteTestFile(path, content);
        return VhString(path.c_str());
    }

    std::filesystem::path m_Folder;
    ScopedEnvironment m_Environment;
};

const char* const kBase = "_DBInfo =\n"
                          "{\n"
                          "\tLanguage = auto\n"
                          "}\n"
                          "Hello =\n"
                          "{\n"
                          "\teng = Hello\n"
                          "\tger = Hallo\n"
                          "\tfra = Bonjour\n"
                          "}\n"
                          "Only =\n"
                          "{\n"
                          "\teng = English only\n"
                          "}\n"
                          "Print =\n"
                          "{\n"
                          "\teng = Print the Profile\n"
                          "\tger = \"Profile drucken\"\n"
                          "}\n"
                          "Application =\n"
                          "{\n"
                          "\teng = Pelto\n"
                          "}\n"
                          "Blank =\n"
                          "{\n"
                          "\teng = Shown in English\n"
                          "\tger =\n"
                          "\tfra = $EMPTY\n"
                          "}\n";

TEST_F(VhLanguageTest, LanguageCodesAndNames)
{
    struct Row
    {
        int32_t number;
        const char* code;
        const char* name;
    };
    const Row rows[] = {
        {0, "eng", "English"},
        {1, "ger", "German"},
        {9, "jap", "Japanese"},
        {14, "grc", "Greek"},
        {17, "cro", "Croatian"},
        {19, "eng_uk", "English(UK)"},
        {20, "por_br", "Portuguese(BR)"},
        {21, "tst", "TestLanguage"},
        {22, "eng", "English"},
        {-1, "eng", "English"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.number);
        EXPECT_STREQ(VhGetLanguageCode(row.number).CStr(), row.code);
        EXPECT_STREQ(VhGetLanguageName(row.number).CStr(), row.name);
    }
}

TEST_F(VhLanguageTest, TranslatesInTheCurrentLanguageWithEnglishFallback)
{
    VhLanguage language;
    EXPECT_EQ(language.GetLanguage(), 0);
    language.LoadStringDB(Write("base.txt", kBase), true);
    struct Row
    {
        const char* name;
        int32_t language;
        const char* key;
        const char* expected;
    };
    const Row rows[] = {
        {"English", 0, "Hello", "Hello"},
        {"German", 1, "Hello", "Hallo"},
        {"French", 2, "Hello", "Bonjour"},
        {"no Italian entry", 4, "Hello", "Hello"},
        {"only English in German", 1, "Only", "English only"},
        {"only English in Thai", 18, "Only", "English only"},
        {"empty value falls back", 1, "Blank", "Shown in English"},
        {"explicitly empty", 2, "Blank", ""},
        {"missing key", 1, "Nowhere", "the default"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        language.SetLanguage(row.language);
        EXPECT_STREQ(language.Translate(VhString(row.key), VhString("the default")).CStr(),
                     row.expected);
    }
    EXPECT_STREQ(language.Translate(VhString(""), VhString("default")).CStr(), "");
    EXPECT_STREQ(language.Translate(VhString("Nowhere"), VhString("$EMPTY default")).CStr(), "");
}

TEST_F(VhLanguageTest, LaterFilesWin)
{
    VhLanguage language;
    language.LoadStringDB(Write("base.txt", kBase), true);
    language.LoadStringDB(Write("custom.txt", "Hello =\n{\n\tger = Servus\n}\n"), true);
    ASSERT_EQ(language.GetStringDBCount(), 2);
    language.SetLanguage(1);
    EXPECT_STREQ(language.Translate(VhString("Hello"), VhString("x")).CStr(), "Servus");
    // The custom file has no English text, so the base file answers in English.
    language.SetLanguage(0);
    EXPECT_STREQ(language.Translate(VhString("Hello"), VhString("x")).CStr(), "Hello");
    EXPECT_EQ(language.GetStringDB(0).GetLanguage(), 0);
    EXPECT_EQ(language.GetStringDB(1).GetLanguage(), 0);
}

TEST_F(VhLanguageTest, TestLanguageFramesEveryKeyButApplication)
{
    VhLanguage language;
    language.LoadStringDB(Write("base.txt", kBase), true);
    language.SetLanguageByName(VhString("test"));
    EXPECT_EQ(language.GetLanguage(), VhTestLanguage);
    EXPECT_STREQ(language.Translate(VhString("Hello"), VhString("x")).CStr(), "-Hello-");
    EXPECT_STREQ(language.Translate(VhString("Nowhere"), VhString("x")).CStr(), "-Nowhere-");
    EXPECT_STREQ(language.Translate(VhString("Application"), VhString("x")).CStr(), "Pelto");
}

TEST_F(VhLanguageTest, PostTranslationReplacesInTranslatedTextsOnly)
{
    VhLanguage language;
    language.LoadStringDB(Write("base.txt", kBase), true);
    language.LoadStringDB(Write("post.txt", "_DBInfo =\n{\n\tStringDBType = PostTranslate\n}\n"
                                            "Profile =\n{\n\tger = Profil\n}\n"
                                            "drucken =\n{\n\teng = print\n}\n"),
                          true);
    EXPECT_EQ(language.GetPostTranslateIndex(), 1);
    language.SetLanguage(1);
    // "drucken" has no German replacement, so its English entry is taken.
    EXPECT_STREQ(language.Translate(VhString("Print"), VhString("x")).CStr(), "Profil print");
    EXPECT_STREQ(language.Translate(VhString("Nowhere"), VhString("Profile missing")).CStr(),
                 "Profile missing");
    // Matching is case-sensitive.
    language.SetLanguage(0);
    EXPECT_STREQ(language.Translate(VhString("Print"), VhString("x")).CStr(), "Print the Profile");
    // The post-translation table is never asked for texts itself.
    EXPECT_STREQ(language.Translate(VhString("Profile"), VhString("dflt")).CStr(), "dflt");
}

TEST_F(VhLanguageTest, MissingKeysAreCollectedInTheirOwnTable)
{
    VhLanguage language;
    language.LoadStringDB(Write("base.txt", kBase), true);
    language.SetLanguage(1);
    EXPECT_STREQ(language.Translate(VhString("New"), VhString("Fresh"), false).CStr(), "Fresh");
    EXPECT_EQ(language.GetMissingKeysIndex(), -1);
    EXPECT_STREQ(language.Translate(VhString("New"), VhString("Fresh"), true).CStr(), "Fresh");
    ASSERT_EQ(language.GetMissingKeysIndex(), 1);
    ASSERT_EQ(language.GetStringDBCount(), 2);
    const VhStringDB& missing = language.GetStringDB(1);
    EXPECT_TRUE(missing.IsModified());
    EXPECT_STREQ(missing.GetEntries().GetString("New/eng", "?").CStr(), "Fresh");
    for (const char* code : {"ger", "fra", "spa", "ita", "jap"})
    {
        SCOPED_TRACE(code);
        EXPECT_TRUE(missing.GetEntries().HasKey(VhString("New/") + code));
        EXPECT_STREQ(missing.GetEntries().GetString(VhString("New/") + code, "?").CStr(), "");
    }
    // Known keys are not recorded; a second missing key joins the same table.
    language.Translate(VhString("Hello"), VhString("x"), true);
    language.Translate(VhString("Other"), VhString("More"), true);
    EXPECT_EQ(language.GetStringDBCount(), 2);
    EXPECT_FALSE(language.GetStringDB(1).GetEntries().HasKey("Hello"));
    EXPECT_STREQ(language.GetStringDB(1).GetEntries().GetString("Other/eng", "?").CStr(), "More");
    // From now on the missing-keys table answers with the recorded English text.
    EXPECT_STREQ(language.Translate(VhString("New"), VhString("changed")).CStr(), "Fresh");
}

TEST_F(VhLanguageTest, MissingFiles)
{
    VhLanguage language;
    language.LoadStringDB(VhString(""), true);
    language.LoadStringDB(VhString((m_Folder / "absent.txt").c_str()), false);
    EXPECT_EQ(language.GetStringDBCount(), 0);
    try
    {
        language.LoadStringDB(VhString((m_Folder / "absent.txt").c_str()), true);
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFileNotOpen);
        EXPECT_NE(std::string(error.GetText()).find("absent.txt"), std::string::npos);
    }
    EXPECT_EQ(language.GetStringDBCount(), 0);
}

TEST_F(VhLanguageTest, NameWithoutFolderIsLookedForBesideTheProgram)
{
    const std::string name = "VhLanguageTest-" + std::to_string(getpid()) + "-UTF8.txt";
    const std::filesystem::path path =
        std::filesystem::path(VhSystem::GetApplicationFile().GetDirectory().CStr()) / name;
    std::ofstream(path, std::ios::binary) << "Beside =\n{\n\teng = found\n}\n";
    VhLanguage language;
    language.LoadStringDB(VhString(name.c_str()), true);
    std::filesystem::remove(path);
    EXPECT_STREQ(language.Translate(VhString("Beside"), VhString("x")).CStr(), "found");
    EXPECT_STREQ(language.GetStringDB(0).GetFileSpec().GetPath().CStr(), path.c_str());
}

struct BrokenRow
{
    const char* name;
    std::string content;
    int32_t code;
};

// Broken files fail with the reader's code when they must exist and leave the tables as they were;
// optional ones are skipped.
TEST_F(VhLanguageTest, BrokenFilesLeaveTheTablesAsTheyWere)
{
    const BrokenRow rows[] = {
        {"no blanks around the equals sign", "Hello =\n{\n\tger=Hallo\n}\n", VhFormatErr},
        {"block without entry", "{\n{\n\tger = x\n}\n}\n", VhIndexError},
        {"missing equals sign", "Hello\n", VhFormatErr},
        {"binary garbage", std::string("\x01\xFF\xFE garbage\x00 more", 18), VhFormatErr},
    };
    for (const BrokenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLanguage language;
        language.LoadStringDB(Write("base.txt", kBase), true);
        language.LoadStringDB(Write("post.txt", "_DBInfo =\n{\n\tStringDBType = PostTranslate\n}\n"
                                                "Profile =\n{\n\tger = Profil\n}\n"),
                              true);
        const VhString broken = Write("broken.txt", row.content);
        language.LoadStringDB(broken, false);
        EXPECT_EQ(language.GetStringDBCount(), 2);
        EXPECT_EQ(language.GetPostTranslateIndex(), 1);
        try
        {
            language.LoadStringDB(broken, true);
            ADD_FAILURE() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), row.code);
        }
        EXPECT_EQ(language.GetStringDBCount(), 2);
        EXPECT_EQ(language.GetPostTranslateIndex(), 1);
        language.SetLanguage(1);
        EXPECT_STREQ(language.Translate(VhString("Print"), VhString("x")).CStr(), "Profil drucken");
    }
}

// Readable though odd: the reader's tolerant rules apply and nothing crashes.
TEST_F(VhLanguageTest, TolerantReadingOfOddFiles)
{
    struct Row
    {
        const char* name;
        std::string content;
        const char* key;
        const char* expected;
    };
    const Row rows[] = {
        {"CR line ends and a byte-order mark", "\xEF\xBB\xBFHello =\r{\r\teng = Hi\r}\r", "Hello",
         "Hi"},
        {"unclosed quote runs to the end", "Hello =\n{\n\teng = \"Hi there\n}\n", "Hello",
         "\"Hi there\r\n}\r\n"},
        {"unclosed block", "Hello =\n{\n\teng = Hi\n", "Hello", "Hi"},
        {"empty file", "", "Hello", "x"},
        // The text ends at its first NUL byte, as every text of the engine does.
        {"text ends at a NUL", std::string("Hello =\n{\n\teng = Hi\n}\n\x00Bye = 1", 29), "Bye",
         "x"},
        {"NUL bytes are skipped", std::string("Hello =\n{\n\teng = Hi\n}\n\x00\x00", 22), "Hello",
         "Hi"},
        {"comments", "# a comment\n#{\nignored = 1\n#}\nHello =\n{\n\teng = Hi # kept\n}\n",
         "Hello", "Hi # kept"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLanguage language;
        language.LoadStringDB(Write("odd.txt", row.content), true);
        EXPECT_EQ(language.GetStringDBCount(), 1);
        EXPECT_STREQ(language.Translate(VhString(row.key), VhString("x")).CStr(), row.expected);
    }
}

TEST_F(VhLanguageTest, ScrambledFilesAreReadLikePlainOnes)
{
    VhLanguage language;
    const std::string scrambled = [&]
    {
        const VhString text = VhScrambleText(VhString(kBase));
        return std::string(text.CStr(), size_t(text.Length()));
    }();
    ASSERT_EQ(scrambled.find("Hallo"), std::string::npos);
    language.LoadStringDB(Write("scrambled.txt", scrambled), true);
    language.LoadStringDB(Write("plain.txt", "Extra =\n{\n\teng = plain\n}\n"), true);
    EXPECT_TRUE(language.GetStringDB(0).IsScrambled());
    EXPECT_FALSE(language.GetStringDB(1).IsScrambled());
    language.SetLanguage(1);
    EXPECT_STREQ(language.Translate(VhString("Hello"), VhString("x")).CStr(), "Hallo");
    EXPECT_STREQ(language.Translate(VhString("Extra"), VhString("x")).CStr(), "plain");
}

TEST_F(VhLanguageTest, InfoComesFromTheLastFileThatHasIt)
{
    VhLanguage language;
    EXPECT_STREQ(language.GetInfo("Language", "none").CStr(), "none");
    language.LoadStringDB(Write("a.txt", "_DBInfo =\n{\n\tLanguage = ger\n\tOwner = a\n}\n"), true);
    language.LoadStringDB(Write("b.txt", "_DBInfo =\n{\n\tLanguage = fra\n}\nX = 1\n"), true);
    language.LoadStringDB(Write("c.txt", "_DBInfo =\n{\n\tLanguage =\n}\n"), true);
    EXPECT_STREQ(language.GetInfo("Language", "none").CStr(), "fra");
    EXPECT_STREQ(language.GetInfo("Owner", "none").CStr(), "a");
    EXPECT_STREQ(language.GetInfo("Type", "none").CStr(), "StringDB");
    language.SetLanguageFromSettings();
    EXPECT_EQ(language.GetLanguage(), 2);
}

TEST_F(VhLanguageTest, OverrideVariableStandsInForTheStartKeys)
{
    VhLanguage language;
    language.LoadStringDB(Write("a.txt", "_DBInfo =\n{\n\tLanguage = German\n}\n"), true);
    struct Row
    {
        const char* value;
        int32_t expected;
    };
    const Row rows[] = {{nullptr, 1}, {"", 1}, {"test", 21}, {"tst", 21}, {"1", 0}, {"ger", 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.value ? row.value : "unset");
        ScopedEnvironment environment;
        environment.Set(VhLanguageOverrideVariable, row.value);
        language.SetLanguage(5);
        language.SetLanguageFromSettings();
        EXPECT_EQ(language.GetLanguage(), row.expected);
    }
}

TEST_F(VhLanguageTest, LanguageByName)
{
    struct Row
    {
        const char* name;
        int32_t expected;
    };
    const Row rows[] = {
        {"German", 1}, {"ger", 1},           {"Deutsch", 0}, {"german", 0},          {"tst", 21},
        {"test", 21},  {"TestLanguage", 21}, {"eng_uk", 19}, {"Portuguese(BR)", 20}, {"", 0},
    };
    VhLanguage language;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        language.SetLanguage(7);
        language.SetLanguageByName(VhString(row.name));
        EXPECT_EQ(language.GetLanguage(), row.expected);
    }
}

TEST_F(VhLanguageTest, LocaleNamesMapToLanguageNumbers)
{
    struct Row
    {
        const char* locale;
        int32_t expected;
    };
    const Row rows[] = {
        {"en_US.UTF-8", 0},   {"en_GB.UTF-8", 19}, {"en_GB", 19},
        {"de_DE.UTF-8", 1},   {"de_AT@euro", 1},   {"fr_CA", 2},
        {"es_ES", 3},         {"it_IT", 4},        {"da_DK", 5},
        {"nb_NO", 6},         {"nn_NO", 6},        {"sv_SE", 7},
        {"fi_FI", 8},         {"ja_JP.eucJP", 9},  {"ko_KR", 10},
        {"zh_CN.GB2312", 11}, {"zh_TW", 11},       {"nl_BE", 12},
        {"ru_RU", 13},        {"el_GR", 14},       {"pt_PT", 15},
        {"pt_BR.UTF-8", 20},  {"pl_PL", 16},       {"hr_HR", 17},
        {"th_TH", 18},        {"hu_HU", -1},       {"C", 0},
        {"C.UTF-8", 0},       {"POSIX", 0},        {"", 0},
        {"DE_de", 1},         {"x", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(VhGetLanguageOfLocale(VhString(row.locale)), row.expected);
    }
}

TEST_F(VhLanguageTest, AutoFollowsTheMessagesLocale)
{
    struct Row
    {
        const char* name;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int32_t expected;
    };
    const Row rows[] = {
        {"nothing set", nullptr, nullptr, nullptr, 0},
        {"LANG British", nullptr, nullptr, "en_GB.UTF-8", 19},
        {"LANG Brazilian", nullptr, nullptr, "pt_BR.UTF-8", 20},
        {"LANG Hungarian has no table", nullptr, nullptr, "hu_HU.UTF-8", 0},
        {"LC_MESSAGES before LANG", nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", 1},
        {"empty LC_MESSAGES ignored", nullptr, "", "fr_FR.UTF-8", 2},
        {"LC_ALL before both", "ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", 9},
    };
    VhLanguage language;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScopedEnvironment environment;
        environment.Set("LC_ALL", row.lcAll);
        environment.Set("LC_MESSAGES", row.lcMessages);
        environment.Set("LANG", row.lang);
        language.SetLanguage(7);
        language.SetLanguageByName(VhString("auto"));
        EXPECT_EQ(language.GetLanguage(), row.expected);
    }
}

TEST_F(VhLanguageTest, OutputEncodings)
{
    VhLanguage language;
    // "Größe ©"; the expected bytes come from Python's latin-1 and mac_roman codecs.
    const std::string utf8 = "Gr\xC3\xB6\xC3\x9F"
                             "e \xC2\xA9";
    language.LoadStringDB(Write("a.txt", "Size =\n{\n\teng = " + utf8 + "\n}\n"), true);
    struct Row
    {
        int32_t encoding;
        std::string expected;
    };
    const Row rows[] = {
        {VhTextEncodingSystem, utf8},
        {VhTextEncodingUTF8, utf8},
        {VhTextEncodingLatin1, "Gr\xF6\xDF"
                               "e \xA9"},
        {VhTextEncodingMacRoman, "Gr\x9A\xA7"
                                 "e \xA9"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.encoding);
        language.SetTextEncoding(row.encoding);
        EXPECT_EQ(language.GetTextEncoding(), row.encoding);
        EXPECT_EQ(std::string(language.Translate(VhString("Size"), VhString("x")).CStr()),
                  row.expected);
    }
}

TEST_F(VhLanguageTest, SetLanguageRenamesEveryTable)
{
    VhLanguage language;
    language.LoadStringDB(Write("a.txt", kBase), true);
    language.Translate(VhString("New"), VhString("n"), true);
    language.SetLanguage(13);
    for (int32_t i = 0; i < language.GetStringDBCount(); ++i)
    {
        EXPECT_EQ(language.GetStringDB(i).GetLanguage(), 13);
        EXPECT_STREQ(language.GetStringDB(i).GetLanguageCode().CStr(), "rus");
    }
    // Tables loaded later start in the current language.
    language.LoadStringDB(Write("b.txt", kBase), true);
    EXPECT_EQ(language.GetStringDB(2).GetLanguage(), 13);
}

TEST_F(VhLanguageTest, InstanceIsMadeOnFirstUse)
{
    VhLanguage::DeleteInstance();
    VhLanguage* instance = VhLanguage::GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(VhLanguage::GetInstance(), instance);
    EXPECT_EQ(instance->GetLanguage(), 0);
    EXPECT_EQ(instance->GetTextEncoding(), VhTextEncodingSystem);
    EXPECT_EQ(instance->GetStringDBCount(), 0);
    VhLanguage::DeleteInstance();
    VhLanguage::DeleteInstance();
}
} // namespace
