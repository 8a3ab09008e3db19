/*
 * Drives VhPresetCategory through real preset files. The usual path is that MakeFiles writes a
 * shipped and a user file into an emptied folder, OpenCategory merges both into a category, and
 * the test then queries, changes or saves it. Tests of saving look at the disk afterwards, through
 * ReadDataBase, the raw text or a second category, so a correct state in memory is not enough to
 * pass. Table-driven tests name the failing row with SCOPED_TRACE. The debug sink and the global
 * data are shared by the whole process, so the tests that touch them put them back.
 */
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhPresetCategory.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhString Vh(const std::string& text)
{
    return VhString(text.data(), int32_t(text.size()));
}

// Lists a folder so that a test can prove a save left nothing beside the user file: a leftover
// temporary or backup copy would show up as a second name.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no fixed order, so without the sort a comparison with a
    // list could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

// Exposes the fallback values, which a window model fills.
class TestCategory : public VhPresetCategory
{
public:
    // Autosave is off by default, so tests that compare file contents depend only on their own
    // Save calls.
    explicit TestCategory(bool autoSave = false) : VhPresetCategory(autoSave) {}
    // Hands out a reference, so a test writes straight into the values that GetValue consults.
    VhDataBase& Fallback() { return m_FallbackValues; }
};

// P1 is read-only; the user's P2 has a changed A and a key of its own; Other is another category.
const char kShipped[] = "Printer = \r\n{\r\n"
                        "\tP1 = \r\n\t{\r\n\t\tReadOnly = 1\r\n\t\tA = s1\r\n\t}\r\n"
                        "\tP2 = \r\n\t{\r\n\t\tA = s2\r\n\t\tB = s2\r\n\t}\r\n"
                        "}\r\n"
                        "Link = \r\n{\r\n\tL1 = \r\n\t{\r\n\t\tA = l1\r\n\t}\r\n}\r\n";
// Other has both a value and a block, Last has neither presets nor a value, and they stand on both
// sides of Printer. A save that drops a value, a block or the order of the categories is therefore
// noticed.
const char kUser[] = "Other = keep\r\n{\r\n\tO1 = \r\n\t{\r\n\t\tA = o1\r\n\t}\r\n}\r\n"
                     "Printer = \r\n{\r\n"
                     "\tP2 = \r\n\t{\r\n\t\tA = u2\r\n\t\tC = u2\r\n\t}\r\n"
                     "\tP3 = \r\n\t{\r\n\t\tA = u3\r\n\t}\r\n"
                     "}\r\n"
                     "Last = \r\n";

// Both files have the same name and differ only in their folder.
struct Files
{
    fs::path shipped;
    fs::path user;
};

// Each call starts afresh, so the rows of one test meet no file of the row before.
Files MakeFiles(const char* user = kUser)
{
    const fs::path folder = VhTestFolder();
    fs::remove_all(folder);
    Files files{folder / "shipped" / "Pelto3 Presets.txt", folder / "user" / "Pelto3 Presets.txt"};
    // The user folder is made even when no user file is wanted, so a test can start with the
    // folder present and the file absent.
    fs::create_directories(files.user.parent_path());
    VhWriteTestFile(files.shipped, kShipped);
    // Null means no user file at all, which differs from an empty file.
    if (user) VhWriteTestFile(files.user, user);
    return files;
}

void OpenCategory(VhPresetCategory& category, const Files& files, const char* name = "Printer")
{
    // The paths already contain their folder, hence VhFolderKindNone. The true asks for the user
    // file; with false the category opens without one.
    category.Open(VhString(name), Vh(files.shipped.string()), true, Vh(files.user.string()),
                  VhFolderKindNone);
}

// Goes by visible position, not stored index, so presets hidden by the conditions do not appear in
// the result.
std::vector<std::string> VisibleNames(VhPresetCategory& category)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < category.GetVisibleCount(); ++i)
        names.push_back(VhTestStr(category.GetName(i)));
    return names;
}

// Parses the file anew, independent of any open category, so the checks see what was really
// written.
VhDataBase ReadDataBase(const fs::path& path)
{
    VhDataBase dataBase;
    VhFileSpec spec;
    spec.SetPath(Vh(path.string()));
    dataBase.ReadFile(spec);
    return dataBase;
}

// Accepts null, so the result of GetSubDataBase can be passed straight in. A missing category and
// an empty one both give an empty list; a test that must tell them apart also checks the keys one
// level up.
std::vector<std::string> PresetCategoryKeys(const VhDataBase* dataBase)
{
    std::vector<std::string> keys;
    // The null test is part of the loop condition, so it comes before GetCount on each pass.
    for (int32_t i = 0; dataBase && i < dataBase->GetCount(); ++i)
        keys.push_back(VhTestStr(dataBase->GetKeyAt(i)));
    return keys;
}

// Lines of one debug channel while the guard lives.
class ChannelLines
{
public:
    // Notes whether the channel was on before switching it on, so the destructor can restore that
    // state.
    explicit ChannelLines(int32_t channel) : m_Channel(channel), m_WasOn(VhDebugIsOn(channel))
    {
        // Set in the body, not in the initialiser list: the sink uses m_Mutex and m_Lines, which
        // are declared last and must exist before a line can arrive. It captures this, so the
        // guard has to stay at its address while the sink is installed.
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                // A line may come from another thread while Lines() copies the vector.
                const std::lock_guard<std::mutex> lock(m_Mutex);
                if (channel == m_Channel) m_Lines.emplace_back(line, size_t(length));
                return true;
            });
        VhDebugSetChannel(channel, true);
    }
    ~ChannelLines()
    {
        // Channel state and sink both go back to what the constructor found. Nested guards must
        // therefore end in reverse order, which local variables do by themselves.
        VhDebugSetChannel(m_Channel, m_WasOn);
        VhDebugSetLineSink(m_Previous);
    }
    std::vector<std::string> Lines()
    {
        // Returns a copy made under the lock, so the caller can examine it while further lines
        // arrive.
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }

private:
    int32_t m_Channel;
    bool m_WasOn;
    VhDebugLineSink m_Previous;
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};
} // namespace

TEST(VhPresetCategory, LoadPutsShippedPresetsFirstAndLetsTheirValuesWin)
{
    const Files files = MakeFiles();
    TestCategory category;
    // Has to exist before OpenCategory, since the line checked below is logged while the category
    // loads.
    ChannelLines log(13);
    OpenCategory(category, files);
    EXPECT_EQ(VisibleNames(category), (std::vector<std::string>{"P1", "P2", "P3"}));
    // The merge alone marks the category as changed, before any SetValue. Loading selects no
    // preset, so the index stays -1.
    EXPECT_TRUE(category.IsChanged());
    EXPECT_EQ(category.GetCurrentIndex(), -1);

    struct Row
    {
        const char* name;
        const char* preset;
        const char* key;
        const char* value;
    };
    // P2 is in both files with A = s2 shipped and A = u2 from the user. Merged it holds A = s2, B
    // = s2 and C = u2: the shipped value wins for a shared key, and keys found on one side only
    // are kept.
    const Row rows[] = {
        {"shipped only", "P1", "A", "s1"},      {"shipped value wins", "P2", "A", "s2"},
        {"shipped key", "P2", "B", "s2"},       {"user's own key stays", "P2", "C", "u2"},
        {"user's own preset", "P3", "A", "u3"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        category.SelectByName(VhString(row.preset));
        // The default "none" equals no expected value, so a key lost in the merge fails the row
        // instead of passing unseen.
        EXPECT_EQ(VhTestStr(category.GetValue(VhString(row.key), VhString("none"))), row.value);
    }
    const std::vector<std::string> lines = log.Lines();
    // One Open gives exactly one line on this channel; a second load during Open would make it
    // two.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("LOADPRESET: Pelto3 Presets.txt, Printer, 3, 2, 3"), std::string::npos)
        << lines[0];
}

// Opening must not throw for a file that is absent or malformed; the category then shows just the
// presets of the other file.
TEST(VhPresetCategory, MissingOrBrokenFilesCountAsEmpty)
{
    struct Row
    {
        const char* name;
        const char* user;
        bool removeShipped;
        std::vector<std::string> presets;
    };
    // In the broken row P9 is an entry where a preset block belongs. It must not appear as a
    // preset, and the shipped presets must still load.
    const Row rows[] = {
        {"no user file", nullptr, false, {"P1", "P2"}},
        {"broken user file", "Printer = \r\n{\r\n\tP9=1\r\n}\r\n", false, {"P1", "P2"}},
        {"no shipped file", kUser, true, {"P2", "P3"}},
        {"neither", nullptr, true, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Files files = MakeFiles(row.user);
        // MakeFiles writes the shipped file every time, so the rows without one delete it
        // afterwards.
        if (row.removeShipped) fs::remove(files.shipped);
        TestCategory category;
        OpenCategory(category, files);
        EXPECT_EQ(VisibleNames(category), row.presets);
    }
}

// The argument of Save names the presets to leave out, so VhRemoveWritablePresets writes only the
// read-only P1 and 0 writes all three.
TEST(VhPresetCategory, SaveWritesTheCategoryAndKeepsTheOtherCategories)
{
    struct Row
    {
        const char* name;
        int32_t removal;
        std::vector<std::string> saved;
    };
    const Row rows[] = {
        {"without read-only presets", VhRemoveReadOnlyPresets, {"P2", "P3"}},
        {"read-only presets only", VhRemoveWritablePresets, {"P1"}},
        {"nothing", VhRemoveAllPresets, {}},
        {"everything", 0, {"P1", "P2", "P3"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Files files = MakeFiles();
        const std::string shippedBefore = VhReadTestFile(files.shipped);
        TestCategory category;
        OpenCategory(category, files);
        category.Save(row.removal);

        // The category is replaced at its old place between Other and Last. Even when no preset is
        // left to save, the Printer entry itself remains.
        const VhDataBase user = ReadDataBase(files.user);
        EXPECT_EQ(PresetCategoryKeys(&user),
                  (std::vector<std::string>{"Other", "Printer", "Last"}));
        EXPECT_EQ(PresetCategoryKeys(user.GetSubDataBase(VhString("Printer"))), row.saved);
        // The value of Other and the presets in its block are checked separately, since a rewrite
        // could keep one and lose the other.
        EXPECT_EQ(VhTestStr(user.GetString(VhString("Other"), VhString())), "keep");
        EXPECT_EQ(VhTestStr(user.GetString(VhString("Other/O1/A"), VhString())), "o1");
        // Two of the rows leave P2 out, so its contents are checked only where it was saved.
        if (std::find(row.saved.begin(), row.saved.end(), "P2") != row.saved.end())
        {
            // The merged preset: shipped values, the user's own key.
            EXPECT_EQ(VhTestStr(user.GetString(VhString("Printer/P2/A"), VhString())), "s2");
            EXPECT_EQ(VhTestStr(user.GetString(VhString("Printer/P2/C"), VhString())), "u2");
        }
        // Saving goes to the user file alone; the shipped file must stay the same byte for byte.
        EXPECT_EQ(VhReadTestFile(files.shipped), shippedBefore);
        EXPECT_EQ(Names(files.user.parent_path()), std::vector<std::string>{"Pelto3 Presets.txt"});
        // The category must take note of its own write, or each save would look like a change made
        // by someone else.
        EXPECT_FALSE(category.IsFileChanged());
    }
}

// The user file has no Link category, so there is no old place to write to and it goes after Last.
// L1 comes from the shipped file and is saved too, because it is not read-only.
TEST(VhPresetCategory, SaveAddsANewCategoryAtTheEndOfTheUserFile)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files, "Link");
    // No L2 exists yet; SelectByName creates it and makes it current, which SetValue needs.
    category.SelectByName(VhString("L2"));
    category.SetValue(VhString("A"), VhString("l2"));
    category.Save(VhRemoveReadOnlyPresets);
    const VhDataBase user = ReadDataBase(files.user);
    EXPECT_EQ(PresetCategoryKeys(&user),
              (std::vector<std::string>{"Other", "Printer", "Last", "Link"}));
    EXPECT_EQ(PresetCategoryKeys(user.GetSubDataBase(VhString("Link"))),
              (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(PresetCategoryKeys(user.GetSubDataBase(VhString("Printer"))),
              (std::vector<std::string>{"P2", "P3"}));
}

// Two windows of one category on the same files, as the printer-profile and device-link windows
// share theirs: each saves its own changes, and neither takes back what the other changed,
// added or deleted since it read the file, in either order.
TEST(VhPresetCategory, TwoCategoriesOnOneFileKeepEachOthersChanges)
{
    // Both categories start from the same P1, P2 and P3. One changes P2 and adds New, the other
    // deletes P3 and adds Mine, so the file must end with P2, New and Mine whichever saves last.
    // P1 is read-only and left out by the removal flag.
    for (const bool firstSavesFirst : {true, false})
    {
        SCOPED_TRACE(firstSavesFirst ? "first saves first" : "second saves first");
        const Files files = MakeFiles();
        TestCategory first;
        TestCategory second;
        OpenCategory(first, files);
        OpenCategory(second, files);
        first.SelectByName(VhString("P2"));
        first.SetValue(VhString("A"), VhString("first"));
        first.SelectByName(VhString("New"));
        first.SetValue(VhString("A"), VhString("new"));
        second.SelectByName(VhString("P3"));
        // The first category still holds P3 in memory. Its save must not bring P3 back when it
        // comes second.
        second.DeleteCurrent();
        second.SelectByName(VhString("Mine"));
        second.SetValue(VhString("A"), VhString("mine"));
        if (firstSavesFirst)
        {
            first.Save(VhRemoveReadOnlyPresets);
            second.Save(VhRemoveReadOnlyPresets);
        }
        else
        {
            second.Save(VhRemoveReadOnlyPresets);
            first.Save(VhRemoveReadOnlyPresets);
        }
        const VhDataBase user = ReadDataBase(files.user);
        const VhDataBase* printer = user.GetSubDataBase(VhString("Printer"));
        std::vector<std::string> keys = PresetCategoryKeys(printer);
        // The order of New and Mine may depend on who saved first, so only the set of names is
        // compared.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"Mine", "New", "P2"}));
        EXPECT_EQ(VhTestStr(user.GetString(VhString("Printer/P2/A"), VhString())), "first");
        EXPECT_EQ(VhTestStr(user.GetString(VhString("Printer/New/A"), VhString())), "new");
        EXPECT_EQ(VhTestStr(user.GetString(VhString("Printer/Mine/A"), VhString())), "mine");
        EXPECT_EQ(VhTestStr(user.GetString(VhString("Other/O1/A"), VhString())), "o1");

        // A later save of the first, with nothing changed since, keeps all that.
        first.Save(VhRemoveReadOnlyPresets);
        // The temporary data base lives until the end of this statement, and by then the keys have
        // been copied out as strings.
        keys = PresetCategoryKeys(ReadDataBase(files.user).GetSubDataBase(VhString("Printer")));
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"Mine", "New", "P2"}));
    }
}

TEST(VhPresetCategory, SaveRefusesWhenTheUserFileCannotBeReadWhole)
{
    // A format error after the first category: writing back only that much would lose the rest.
    const std::string broken = std::string(kUser) + "Broken=1\r\nAfter = \r\n{\r\n\tX = 1\r\n}\r\n";
    const Files files = MakeFiles(broken.c_str());
    TestCategory category;
    OpenCategory(category, files);
    // Whether the load found P3 or SelectByName creates it here, the category now has a change
    // that Save would have to write.
    category.SelectByName(VhString("P3"));
    category.SetValue(VhString("A"), VhString("changed"));

    // The error keeps the code of the read failure, while its text says that the presets were not
    // saved and names the file.
    const VhError error = VhErrorOf([&] { category.Save(VhRemoveReadOnlyPresets); });
    EXPECT_EQ(error.GetCode(), VhFormatErr);
    EXPECT_NE(std::string(error.GetText()).find("Presets not saved"), std::string::npos);
    EXPECT_NE(std::string(error.GetText()).find(files.user.string()), std::string::npos)
        << error.GetText();
    // The refusal must come before anything is written: the old text is intact and no other file
    // lies beside it.
    EXPECT_EQ(VhReadTestFile(files.user), broken);
    EXPECT_EQ(Names(files.user.parent_path()), std::vector<std::string>{"Pelto3 Presets.txt"});
}

TEST(VhPresetCategory, AFailedWriteLeavesTheUserFileWhole)
{
    const Files files = MakeFiles();
    // Only the file is write-protected, not its folder. Replacing it by a rename could still
    // succeed on POSIX systems, so this also requires Save to respect the permissions of the file
    // itself.
    fs::permissions(files.user, fs::perms::owner_read | fs::perms::group_read);
    TestCategory category;
    OpenCategory(category, files);
    EXPECT_EQ(VhErrorCodeOf([&] { category.Save(VhRemoveReadOnlyPresets); }), VhFileNotOpen);
    EXPECT_EQ(VhReadTestFile(files.user), kUser);
    EXPECT_EQ(Names(files.user.parent_path()), std::vector<std::string>{"Pelto3 Presets.txt"});
}

// A destructor is noexcept by default, so an exception leaving it would end the whole test
// program. A failed autosave therefore has to be swallowed, with the user file left as it was.
TEST(VhPresetCategory, AutoSaveOnDestructionNeverThrows)
{
    const Files files = MakeFiles(nullptr);
    {
        // The inner block makes the destructor run, and with it the save, before the file is read
        // below.
        TestCategory category(true);
        OpenCategory(category, files);
        category.SelectByName(VhString("Mine"));
        category.SetValue(VhString("A"), VhString("m"));
    }
    const VhDataBase user = ReadDataBase(files.user);
    // P1 is missing because autosave leaves out read-only presets, just as an explicit save with
    // VhRemoveReadOnlyPresets does.
    EXPECT_EQ(PresetCategoryKeys(user.GetSubDataBase(VhString("Printer"))),
              (std::vector<std::string>{"P2", "Mine"}));

    const std::string broken = "Printer = \r\n{\r\n\tP9=1\r\n}\r\n";
    // Now the user file cannot be parsed, so the save on destruction has to fail without a sound
    // and without touching the text.
    VhWriteTestFile(files.user, broken);
    {
        TestCategory category(true);
        OpenCategory(category, files);
    }
    EXPECT_EQ(VhReadTestFile(files.user), broken);
}

TEST(VhPresetCategory, OpenFindsTheFilesItsArgumentsName)
{
    // Open stores the default file name in the global data, so the test starts from a reset state
    // and resets it again at the end.
    VhGlobalDataReset();
    TestCategory category;
    category.Open(VhString("Printer"), VhString(), true, VhString(), VhFolderKindAppData);
    EXPECT_EQ(VhTestStr(VhGlobalDataGet()->GetString(VhString("VhPresetFileName"), VhString())),
              "VhPresets.txt");
    // The same default name serves for both files; only the folder kind differs. The shipped file
    // is looked for in the program folder, the user file in the folder given as the last argument.
    EXPECT_EQ(category.GetPresetsFile(),
              VhFileSpec(VhString("VhPresets.txt"), VhFolderKindProgram));
    EXPECT_EQ(category.GetUserFile(), VhFileSpec(VhString("VhPresets.txt"), VhFolderKindAppData));

    // Opening the same object again replaces both file specs, with nothing kept from the call
    // before.
    category.Open(VhString("Printer"), VhString("Mine.txt"), true, VhString("User.txt"),
                  VhFolderKindAppData);
    EXPECT_EQ(category.GetPresetsFile(), VhFileSpec(VhString("Mine.txt"), VhFolderKindProgram));
    EXPECT_EQ(category.GetUserFile(), VhFileSpec(VhString("User.txt"), VhFolderKindAppData));

    // With false the user file name is ignored although one is given.
    category.Open(VhString("Printer"), VhString("Mine.txt"), false, VhString("User.txt"),
                  VhFolderKindAppData);
    EXPECT_FALSE(category.GetUserFile().HasFileName());
    VhGlobalDataReset();
}

// A category opened without a user file still has to save somewhere. Save takes the name of the
// shipped file, places it in the application data folder, and from then on GetUserFile reports
// that file.
TEST(VhPresetCategory, SaveWithoutUserFileWritesIntoTheApplicationDataFolder)
{
    const Files files = MakeFiles(nullptr);
    TestCategory category;
    category.Open(VhString("Printer"), Vh(files.shipped.string()), false, VhString(),
                  VhFolderKindAppData);
    category.Save(VhRemoveReadOnlyPresets);
    const VhFileSpec expected(VhString("Pelto3 Presets.txt"), VhFolderKindAppData);
    EXPECT_EQ(category.GetUserFile(), expected);
    const fs::path written(expected.GetPath().CStr());
    // A result of 0 from rfind with start 0 means that the path begins with the test home. This
    // guards against writing into the real data folder of whoever runs the tests.
    EXPECT_EQ(written.string().rfind(VhTestHome().string(), 0), 0u) << written;
    EXPECT_EQ(PresetCategoryKeys(ReadDataBase(written).GetSubDataBase(VhString("Printer"))),
              std::vector<std::string>{"P2"});
    // Deleted here so that no later test finds it through the application data folder.
    fs::remove(written);
}

// The two groups of operations read the ReadOnly setting differently. In these rows SetValue is
// refused for "1" and for "true" in either case, while SetSettings and DeleteCurrent are refused
// for the numbers 1 and 2. So "2" still lets a value change but not a deletion, and "true" does
// the reverse.
TEST(VhPresetCategory, ReadOnlyRulesDifferByOperation)
{
    struct Row
    {
        const char* name;
        const char* readOnly; // null: no "ReadOnly" setting
        bool setValueRefused;
        bool replaceAndDeleteRefused;
    };
    const Row rows[] = {
        {"one", "1", true, true},           {"word true", "true", true, false},
        {"word TRUE", "TRUE", true, false}, {"two", "2", false, true},
        {"zero", "0", false, false},        {"word yes", "yes", false, false},
        {"missing", nullptr, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Files files = MakeFiles(nullptr);
        TestCategory category;
        OpenCategory(category, files);
        category.SelectByName(VhString("X"));
        // A has to be set before ReadOnly, or the rows that refuse SetValue would fail here
        // already.
        category.SetValue(VhString("A"), VhString("1"));
        if (row.readOnly) category.SetValue(VhString("ReadOnly"), VhString(row.readOnly));

        // VhErrorCodeOf gives 0 when nothing was thrown, so one comparison covers both outcomes.
        const int32_t refused = row.setValueRefused ? VhErrReadOnly : 0;
        EXPECT_EQ(VhErrorCodeOf([&] { category.SetValue(VhString("A"), VhString("2")); }), refused);
        EXPECT_EQ(VhTestStr(category.GetValue(VhString("A"), VhString())),
                  row.setValueRefused ? "1" : "2");
        // The value already stored is no change.
        category.SetValue(VhString("A"), category.GetValue(VhString("A"), VhString()));
        // "ReadOnly" itself can always be set.
        category.SetValue(VhString("ReadOnly"), VhString(row.readOnly ? row.readOnly : "0"));

        VhDataBase replacement;
        replacement.SetString(VhString("Z"), VhString("z"));
        const int32_t refusedToo = row.replaceAndDeleteRefused ? VhErrReadOnly : 0;
        EXPECT_EQ(VhErrorCodeOf([&] { category.SetSettings(replacement); }), refusedToo);
        const int32_t before = category.GetCurrentIndex();
        if (row.replaceAndDeleteRefused)
        {
            EXPECT_EQ(VhErrorCodeOf([&] { category.DeleteCurrent(); }), VhErrReadOnly);
            // A refused deletion changes neither the selection nor the list.
            EXPECT_EQ(category.GetCurrentIndex(), before);
            EXPECT_EQ(VisibleNames(category), (std::vector<std::string>{"P1", "P2", "X"}));
        }
        else
        {
            EXPECT_EQ(VhTestStr(category.GetValue(VhString("Z"), VhString())), "z");
            EXPECT_EQ(category.DeleteCurrent(), 0);
            EXPECT_EQ(VisibleNames(category), (std::vector<std::string>{"P1", "P2"}));
        }
    }
}

// The rows share one category and build on each other, so their order matters: each expected list
// contains the presets created by the rows before it.
TEST(VhPresetCategory, SelectByNameCreatesMissingPresets)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files);
    struct Row
    {
        const char* name;
        const char* select;
        int32_t index;
        std::vector<std::string> presets;
    };
    // A slash separates levels in data base paths such as "Printer/P2/A", but a preset name is
    // taken whole, so "80/20" is one preset and not a block 80 with an entry 20. Names are also
    // compared by case, so "p2" is created beside "P2".
    const Row rows[] = {
        {"existing", "P2", 1, {"P1", "P2", "P3"}},
        {"missing is created", "New", 3, {"P1", "P2", "P3", "New"}},
        {"created once", "New", 3, {"P1", "P2", "P3", "New"}},
        {"empty clears", "", -1, {"P1", "P2", "P3", "New"}},
        {"a slash is part of the name", "80/20", 4, {"P1", "P2", "P3", "New", "80/20"}},
        {"a quote is part of the name",
         "a \"b\"",
         5,
         {"P1", "P2", "P3", "New", "80/20", "a \"b\""}},
        {"the name is exact", "p2", 6, {"P1", "P2", "P3", "New", "80/20", "a \"b\"", "p2"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        category.SelectByName(VhString(row.select));
        EXPECT_EQ(category.GetCurrentIndex(), row.index);
        EXPECT_EQ(VisibleNames(category), row.presets);
    }
    // The last row left the new "p2" selected, and a created preset starts with no settings.
    EXPECT_EQ(category.GetSettingCount(), 0);
    category.SelectByName(VhString("80/20"));
    category.SetValue(VhString("A"), VhString("x"));

    // Such names survive a save and a reload.
    category.Save(VhRemoveReadOnlyPresets);
    TestCategory again;
    OpenCategory(again, files);
    // Presets without any settings are written and read back too. The shipped P1 and P2 come first
    // again, then the others in the order in which they were created.
    EXPECT_EQ(VisibleNames(again),
              (std::vector<std::string>{"P1", "P2", "P3", "New", "80/20", "a \"b\"", "p2"}));
    again.SelectByName(VhString("80/20"));
    EXPECT_EQ(VhTestStr(again.GetValue(VhString("A"), VhString())), "x");
}

TEST(VhPresetCategory, VisiblePositionsCountAcceptedPresetsOnly)
{
    const Files files = MakeFiles("Printer = \r\n{\r\n"
                                  "\tR1 = \r\n\t{\r\n\t\tSpace = RGB\r\n\t}\r\n"
                                  "\tC1 = \r\n\t{\r\n\t\tSpace = CMYK\r\n\t}\r\n"
                                  "\tR2 = \r\n\t{\r\n\t\tSpace = RGB\r\n\t}\r\n"
                                  "}\r\n");
    TestCategory category;
    // Set before opening, so the filter must survive the load. The semicolon separates the
    // accepted values.
    category.GetConditions().Set(VhPresetConditionOneOf, VhString("Space"), VhString("RGB;Gray"));
    OpenCategory(category, files);
    // P1 and P2 have no "Space": they fail the condition. Indices: P1 P2 R1 C1 R2.
    EXPECT_EQ(VisibleNames(category), (std::vector<std::string>{"R1", "R2"}));

    struct Row
    {
        const char* name;
        int32_t position;
        int32_t index;
    };
    // Only R1 at index 2 and R2 at index 4 are visible, so position 0 gives 2, position 1 gives 4,
    // and any position outside that gives -1.
    const Row toIndex[] = {
        {"first", 0, 2}, {"second", 1, 4}, {"past", 2, -1}, {"negative", -1, -1}};
    for (const Row& row : toIndex)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(category.VisibleToIndex(row.position), row.index);
    }
    // The opposite direction, with index as the input. A hidden preset answers the nearest visible
    // one before it: C1 at index 3 gives position 0, while P1 at index 0 has none before it and
    // gives -1.
    const Row toPosition[] = {
        {"before any visible", -1, 0}, {"first visible", 0, 2}, {"hidden after first", 0, 3},
        {"second visible", 1, 4},      {"past", -1, 5},         {"negative", -1, -1}};
    for (const Row& row : toPosition)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(category.IndexToVisible(row.index), row.position);
    }

    // FindByName answers a visible position, not an index, and does not find a hidden preset.
    EXPECT_EQ(category.FindByName(VhString("R2")), 1);
    EXPECT_EQ(category.FindByName(VhString("C1")), -1);
    // SelectVisible takes a position but returns the index, here 1 and 4.
    EXPECT_EQ(category.SelectVisible(1), 4);
    EXPECT_EQ(category.GetCurrentVisible(), 1);
    // For GetName, -1 stands for the current preset. The failed SelectVisible(5) below clears the
    // selection, after which the same call throws.
    EXPECT_EQ(VhTestStr(category.GetName(-1)), "R2");
    EXPECT_EQ(category.SelectVisible(5), -1);
    EXPECT_EQ(VhErrorCodeOf([&] { category.GetName(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { category.GetName(2); }), VhIndexError);

    VhPresetConditionList any;
    // An empty condition list accepts everything, yet the result is 2 and not 5, as the category's
    // own conditions still apply.
    EXPECT_EQ(category.FindAll(any, false).GetCount(), 2);
    VhPresetConditionList second;
    second.Set(VhPresetConditionEquals, VhString("Space"), VhString("RGB"));
    // With true the search stops at the first match, although R1 and R2 both fit. The result 0 is
    // a visible position; the index of R1 is 2.
    const VhRefArray<int32_t> first = category.FindAll(second, true);
    ASSERT_EQ(first.GetCount(), 1);
    EXPECT_EQ(first.GetAt(0), 0);
}

TEST(VhPresetCategory, ValuesComeFromThePresetThenTheDefaultThenTheFallback)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files);
    category.Fallback().SetString(VhString("F"), VhString("fallback"));
    category.Fallback().SetString(VhString("A"), VhString("fallbackA"));

    struct Row
    {
        const char* name;
        const char* preset; // null: none selected
        const char* key;
        const char* defaultValue;
        const char* value;
    };
    // The fallback counts only when a preset is selected, lacks the key and the caller's default
    // is empty. F with default "d" gives "d" and with an empty default gives "fallback"; without a
    // selected preset it stays empty.
    const Row rows[] = {
        {"preset value", "P1", "A", "d", "s1"},
        {"preset value before fallback", "P1", "A", "", "s1"},
        {"default", "P1", "F", "d", "d"},
        {"fallback for an empty default", "P1", "F", "", "fallback"},
        {"nothing anywhere", "P1", "Q", "", ""},
        {"no preset: the default", nullptr, "A", "d", "d"},
        {"no preset: no fallback", nullptr, "F", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        category.SelectByName(VhString(row.preset ? row.preset : ""));
        EXPECT_EQ(VhTestStr(category.GetValue(VhString(row.key), VhString(row.defaultValue))),
                  row.value);
    }

    EXPECT_EQ(VhTestStr(category.GetValueOf(2, VhString("A"), VhString())), "u3");
    EXPECT_EQ(VhErrorCodeOf([&] { category.GetValueOf(3, VhString("A"), VhString()); }),
              VhIndexError);
    // The last argument makes the comparison ignore case, so "U3" finds the value "u3" of P3 only
    // when it is true.
    EXPECT_EQ(category.FindByValue(VhString("A"), VhString("u3"), false), 2);
    EXPECT_EQ(category.FindByValue(VhString("A"), VhString("U3"), false), -1);
    EXPECT_EQ(category.FindByValue(VhString("A"), VhString("U3"), true), 2);
    // A preset without the key answers the fallback value.
    EXPECT_EQ(category.FindByValue(VhString("F"), VhString("fallback"), false), 0);
}

TEST(VhPresetCategory, SettingsOfTheCurrentPreset)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files);
    EXPECT_EQ(category.GetSettingCount(), 0);
    VhString key;
    VhString value;
    // Without a selected preset, reading a setting by position and setting a value both throw,
    // whereas GetValue just answers its default.
    EXPECT_EQ(VhErrorCodeOf([&] { category.GetSettingAt(0, key, value); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { category.SetValue(VhString("A"), VhString("1")); }),
              VhIndexError);

    category.SelectByName(VhString("P2"));
    ASSERT_EQ(category.GetSettingCount(), 3);
    category.GetSettingAt(2, key, value);
    EXPECT_EQ(VhTestStr(key), "C");
    EXPECT_EQ(VhTestStr(value), "u2");
    EXPECT_EQ(VhErrorCodeOf([&] { category.GetSettingAt(3, key, value); }), VhIndexError);

    VhDataBase copy;
    // An entry put in beforehand shows that GetSettings replaces the contents of its target
    // instead of adding to them.
    copy.SetString(VhString("Stale"), VhString("1"));
    category.GetSettings(copy);
    EXPECT_EQ(PresetCategoryKeys(&copy), (std::vector<std::string>{"A", "B", "C"}));
    // A copy: changing it leaves the preset alone.
    copy.SetString(VhString("A"), VhString("changed"));
    EXPECT_EQ(VhTestStr(category.GetValue(VhString("A"), VhString())), "s2");

    category.RemoveValue(VhString("B"));
    EXPECT_EQ(category.GetSettingCount(), 2);
    category.SetValue(VhString("Deep/Key"), VhString("v"));
    EXPECT_EQ(VhTestStr(category.GetValue(VhString("Deep/Key"), VhString())), "v");

    category.SelectByName(VhString("P3"));
    // The values of A are now s1, s2 and a3, so sorting brings P3 to the front. With its old value
    // u3 the sorted order would equal the loaded one and prove nothing.
    category.SetValue(VhString("A"), VhString("a3"));
    category.SortBy(VhString("A"));
    EXPECT_EQ(VisibleNames(category), (std::vector<std::string>{"P3", "P1", "P2"}));
}

TEST(VhPresetCategory, FileChangesAreNoticedByModificationTime)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files);
    EXPECT_FALSE(category.IsFileChanged());
    // Moves the time backwards, so any difference counts as a change, not just a newer time.
    // Setting it explicitly also avoids relying on the resolution of the file system clock.
    fs::last_write_time(files.user, fs::last_write_time(files.user) - std::chrono::hours(1));
    EXPECT_TRUE(category.IsFileChanged());
    category.Load();
    EXPECT_FALSE(category.IsFileChanged());
    fs::remove(files.user);
    // A deleted file is not reported as changed.
    EXPECT_FALSE(category.IsFileChanged());
}

// P3 exists only in the user file. After the reload just P1 and P2 remain, so the old index 2
// would point past the end; the selection is cleared and GetValue falls back to its default.
TEST(VhPresetCategory, ALoadThatDropsTheCurrentPresetClearsTheSelection)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files);
    category.SelectByName(VhString("P3"));
    EXPECT_EQ(category.GetCurrentIndex(), 2);
    fs::remove(files.user);
    category.Load();
    EXPECT_EQ(category.GetCurrentIndex(), -1);
    EXPECT_EQ(VhTestStr(category.GetValue(VhString("A"), VhString("d"))), "d");
}

// Unlike a save, an export does not merge into an existing file: Other and Last are not carried
// over. It also keeps the read-only P1, together with its ReadOnly setting.
TEST(VhPresetCategory, ExportWritesThisCategoryAlone)
{
    const Files files = MakeFiles();
    TestCategory category;
    OpenCategory(category, files);
    const fs::path exported = files.user.parent_path() / "export.prcfg";
    VhFileSpec spec;
    spec.SetPath(Vh(exported.string()));
    category.WriteFile(spec);
    const VhDataBase written = ReadDataBase(exported);
    EXPECT_EQ(PresetCategoryKeys(&written), std::vector<std::string>{"Printer"});
    EXPECT_EQ(PresetCategoryKeys(written.GetSubDataBase(VhString("Printer"))),
              (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(VhTestStr(written.GetString(VhString("Printer/P1/ReadOnly"), VhString())), "1");
}
