/*
 * Runs a preset handler against two real files in a test folder, one shipped and one the user's,
 * and checks the list, the current preset, the errors thrown and what is left on disk. The
 * fixture's Open writes both files and opens the handler on them again, so one test can go through
 * many rows with the same handler. Key times come from the fixture's clock value and questions are
 * answered by its recorder, which makes keys and replies predictable. Rows reset the changed flag
 * or the recorded messages just before the call they check, because both carry over from earlier
 * steps.
 */
#include "VhProfilerPresetHandler.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhPresetTestTools.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Entries = VhPresetEntries;
using StoredPreset = VhStoredPreset;


// A locked preset for the shipped file. Its CMYK and Lab types fit what Open asks for, so it is
// listed; a test that needs a hidden one spells out its entries with SrcType RGB instead.
StoredPreset Predefined(const std::string& key, const std::string& name, const std::string& gamma)
{
    return {key,
            {{"Name", name},
             {"ReadOnly", "1"},
             {"SrcType", "CMYK"},
             {"DstType", "Lab"},
             {"Gamma", gamma}}};
}

// A preset for the user's file, without a ReadOnly entry. The extra entries go in last, so a test
// can add flags such as IsEdited or IsDirty.
StoredPreset Saved(const std::string& key, const std::string& name, const std::string& gamma,
                   const Entries& more = {})
{
    StoredPreset preset{key, {{"Name", name}, {"SrcType", "CMYK"}, {"DstType", "Lab"}}};
    preset.entries.emplace_back("Gamma", gamma);
    preset.entries.insert(preset.entries.end(), more.begin(), more.end());
    return preset;
}

// Reads through the engine's own file reader, so a saved file is judged by its parsed content and
// not by its layout.
VhDataBase ReadDataBase(const fs::path& path)
{
    VhDataBase dataBase;
    VhFileSpec spec;
    spec.SetPath(VhPresetString(path.string()));
    dataBase.ReadFile(spec);
    return dataBase;
}

// The "Name" values of a presets file's category, in stored order.
std::vector<std::string> StoredNames(const fs::path& path)
{
    std::vector<std::string> names;
    // The category is a pointer got from this object, so the object stays a named local until the
    // loop is done.
    const VhDataBase file = ReadDataBase(path);
    const VhDataBase* category = file.GetSubDataBase(VhString("ProfilingPresets"));
    // A file without the category gives a null pointer and so an empty list of names.
    for (int32_t i = 0; category && i < category->GetCount(); ++i)
        names.push_back(VhTestStr(category->GetSubDataBaseAt(i)->GetString("Name", "")));
    return names;
}

// Shared state of the tests: the two paths, the clock value, the scripted answer and the handler.
// GoogleTest builds a new fixture for each test, but the rows inside one test share it, so a row
// has to set again what an earlier row may have changed.
class VhProfilerPresetHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = VhTestFolder();
        shipped = folder / "shipped" / "Presets.txt";
        user = folder / "user" / "Presets.txt";
        // Open may leave the user's file absent, so its folder is made here for the first save to
        // go into.
        fs::create_directories(user.parent_path());
        // The clock reads the member at each call, so a test moves time just by assigning to now.
        previousClock = VhSetPresetKeyClock([this] { return now; });
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
            // The reply is broadcast while the question is still being sent, so it is there before
            // the asker gets control back. It carries the question's value1 along with the answer;
            // with answerYes at -1 nothing is broadcast.
            if (message.command == VhAskYesNo && answerYes >= 0)
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, answerYes));
            return 0;
        };
    }
    // The installed clock holds a pointer to this fixture, so the previous one must be back before
    // the fixture is destroyed.
    void TearDown() override { VhSetPresetKeyClock(previousClock); }

    // The handler of a printer-profile window over these files: source CMYK, any CIE destination.
    void Open(const std::vector<StoredPreset>& shippedPresets,
              const std::vector<StoredPreset>& userPresets = {})
    {
        VhWriteTestFile(shipped, VhPresetsText(shippedPresets));
        // An empty list removes the file a former row left behind, so the handler starts with no
        // user's file at all. Removing a file that does not exist is no error.
        if (userPresets.empty())
            fs::remove(user);
        else
            VhWriteTestFile(user, VhPresetsText(userPresets));
        handler.Open(VhString("ProfilingPresets"), VhPresetString(shipped.string()), true, VhPresetString(user.string()),
                     VhFolderKindNone);
        handler.SetSrcType(VhColorTypeCMYK);
        handler.SetDstType(VhColorClassCIE);
        // Comes last, so that IsChanged afterwards tells only what the test itself did.
        handler.SetChanged(false);
    }

    // Names by visible position, so presets hidden by their types are missing here.
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < handler.GetVisibleCount(); ++i)
            names.push_back(VhTestStr(handler.GetValueOf(i, "Name", "")));
        return names;
    }
    // Selects the first listed preset of that name. FAIL leaves only this helper, so the calling
    // test goes on with whatever was current before.
    void Select(const std::string& name)
    {
        for (int32_t i = 0; i < handler.GetVisibleCount(); ++i)
            if (VhTestStr(handler.GetValueOf(i, "Name", "")) == name)
            {
                handler.SelectVisible(i);
                return;
            }
        FAIL() << "no preset " << name;
    }
    // Reads from the current preset. A missing key gives an empty string, so expecting "" means
    // missing or stored empty.
    std::string Value(const char* key) { return VhTestStr(handler.GetValue(key, "")); }
    // Reads a listed preset by name without making it current. The special text for an unknown
    // name keeps a vanished preset apart from a missing key.
    std::string ValueOf(const std::string& name, const char* key)
    {
        for (int32_t i = 0; i < handler.GetVisibleCount(); ++i)
            if (VhTestStr(handler.GetValueOf(i, "Name", "")) == name)
                return VhTestStr(handler.GetValueOf(i, key, ""));
        return "<no preset>";
    }

    fs::path folder;
    fs::path shipped;
    fs::path user;
    VhDateTime now{2024, 5, 3, 14, 2, 7};
    std::function<VhDateTime()> previousClock;
    VhUIRecorder ui;
    // 1 yes, 0 no, -1 no reply at all.
    int32_t answerYes = 1;
    // Declared last and so destroyed first, while the recorder and the paths still exist.
    VhProfilerPresetHandler handler{false};
};

// The rows build on each other and must keep their order. Three presets at 14:02:07 get the plain
// time, then _1, then _2, and 14:02:08 starts plain again. The last row repeats 14:02:08 after a
// different time and is plain too: only the time text used just before leads to a suffix.
TEST_F(VhProfilerPresetHandlerTest, KeysWithinOneSecondGetACountedSuffix)
{
    struct Row
    {
        const char* name;
        VhDateTime time;
        const char* key;
    };
    const Row rows[] = {
        {"first key of a second", {2031, 5, 3, 14, 2, 7}, "2031-5-3 14:02:07"},
        {"second key in that second", {2031, 5, 3, 14, 2, 7}, "2031-5-3 14:02:07_1"},
        {"third key in that second", {2031, 5, 3, 14, 2, 7}, "2031-5-3 14:02:07_2"},
        {"next second starts again", {2031, 5, 3, 14, 2, 8}, "2031-5-3 14:02:08"},
        {"month and day unpadded, time padded", {2031, 12, 25, 3, 4, 5}, "2031-12-25 03:04:05"},
        {"same text after another one", {2031, 5, 3, 14, 2, 8}, "2031-5-3 14:02:08"},
    };
    Open({Predefined("P1", "A", "1.8")});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        now = row.time;
        handler.SetChanged(false);
        handler.NewPreset();
        // Position -1 stands for the current preset, which is the new one after NewPreset.
        EXPECT_EQ(VhTestStr(handler.GetName(-1)), row.key);
        EXPECT_TRUE(handler.IsChanged());
        // A new preset starts with no settings, not even a Name.
        EXPECT_EQ(handler.GetSettingCount(), 0);
    }
}

// Editing works on a copy named after the original, with " (imported)" dropped and " (edited)"
// added. If a saved preset already has that name, it keeps its key but its content is replaced: U1
// goes from Gamma 9.9 to 1.8 and loses its Own entry. The imported row starts from a preset with
// IsEdited 1 and is still copied, so that flag alone does not make a preset its own edited copy.
TEST_F(VhProfilerPresetHandlerTest, BeginEditMakesAnEditedCopyAndLeavesTheOriginal)
{
    struct Row
    {
        const char* name;
        std::vector<StoredPreset> user;
        const char* start;
        const char* copy;
        // A and B are always listed. The new copy makes 3, a reused U1 also makes 3, and B
        // (imported) together with its new copy makes 4.
        size_t listedAfter;
        const char* copyKey; // the copy's key; empty for a new key
    };
    const Row rows[] = {
        {"predefined preset gets a new copy", {}, "A", "A (edited)", 3, ""},
        {"a saved copy of that name is reused",
         {Saved("U1", "A (edited)", "9.9", {{"Own", "x"}})},
         "A",
         "A (edited)",
         3,
         "U1"},
        {"an imported preset loses its suffix",
         {Saved("U2", "B (imported)", "3.3", {{"IsEdited", "1"}})},
         "B (imported)",
         "B (edited)",
         4,
         ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Gives each row a time text of its own for a new key; the remainder keeps the second
        // within 0 to 59.
        now.second = (now.second + 1) % 60;
        Open({Predefined("P1", "A", "1.8"),
              Predefined("P2", "B", "2.2"),
              {"P3", {{"Name", "Hidden"}, {"SrcType", "RGB"}, {"DstType", "Lab"}}}},
             row.user);
        // "Hidden" is made for RGB and not listed.
        Select(row.start);
        // Taken before BeginEdit, because afterwards Value reads from the copy.
        const std::string startGamma = Value("Gamma");
        handler.SetChanged(false);
        handler.BeginEdit();
        EXPECT_EQ(Value("Name"), row.copy);
        EXPECT_EQ(Value("Gamma"), startGamma);
        // The copy of a locked preset must be unlocked explicitly, or the "1" copied from A would
        // block storing it.
        EXPECT_EQ(Value("ReadOnly"), "0");
        EXPECT_EQ(Value("IsEdited"), "1");
        EXPECT_EQ(Value("IsDirty"), "1");
        EXPECT_EQ(Value("Own"), "");
        EXPECT_TRUE(handler.IsDirty());
        EXPECT_TRUE(handler.IsChanged());
        if (*row.copyKey)
        {
            EXPECT_EQ(VhTestStr(handler.GetName(-1)), row.copyKey);
        }
        EXPECT_EQ(ListedNames().size(), row.listedAfter);
        const std::string copyKey = VhTestStr(handler.GetName(-1));

        // A second change only marks the copy dirty.
        handler.RemoveValue("IsDirty");
        // With the flag removed first, its return shows that the second call did its work, while
        // the same key and list size show that it made no copy of the copy.
        handler.BeginEdit();
        EXPECT_EQ(VhTestStr(handler.GetName(-1)), copyKey);
        EXPECT_EQ(Value("IsDirty"), "1");
        EXPECT_EQ(ListedNames().size(), row.listedAfter);
    }
    // The originals never changed.
    EXPECT_EQ(ValueOf("A", "Gamma"), "1.8");
    EXPECT_EQ(ValueOf("A", "IsEdited"), "");
    EXPECT_EQ(ValueOf("A", "ReadOnly"), "1");
}

// The name the copy needs belongs to a locked preset, so it can't be reused as a saved one would
// be. The error comes before a change: P2 keeps Gamma 5.0 and no third preset appears.
TEST_F(VhProfilerPresetHandlerTest, BeginEditRefusesAReadOnlyPresetOfTheEditedName)
{
    Open({Predefined("P1", "A", "1.8"), Predefined("P2", "A (edited)", "5.0")});
    Select("A");
    EXPECT_EQ(VhErrorCodeOf([&] { handler.BeginEdit(); }), VhErrReadOnly);
    EXPECT_EQ(ValueOf("A (edited)", "Gamma"), "5.0");
    EXPECT_EQ(ListedNames().size(), 2u);
}

// Selecting position -1 leaves no preset current, so there is nothing to copy; the call throws and
// adds nothing to the list.
TEST_F(VhProfilerPresetHandlerTest, BeginEditWithoutCurrentPresetIsAnIndexError)
{
    Open({Predefined("P1", "A", "1.8")});
    handler.SelectVisible(-1);
    EXPECT_EQ(VhErrorCodeOf([&] { handler.BeginEdit(); }), VhIndexError);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"A"});
}

// An empty name or the preset's own name commits it in place, a free name renames it, and another
// preset's name replaces that preset after a yes. The current preset's content wins in a
// replacement; only Shared is taken over from the replaced one when the current one has none. The
// return value tells whether something was stored.
TEST_F(VhProfilerPresetHandlerTest, StoreCurrentPresetCommitsRenamesAndReplaces)
{
    struct Row
    {
        const char* name;
        Entries currentExtra; // on the saved preset "Mine"
        Entries otherExtra;   // on the saved preset "Other"
        const char* storeName;
        // Lets a preset without IsDirty be stored: the "Fresh" row is clean and gets written,
        // while the clean row without force returns false and leaves the file alone.
        bool force;
        int32_t answer;
        bool result;
        // Own name with force asks once and so does another preset's name; an empty or a free name
        // asks nothing.
        size_t questions;
        std::vector<std::string> names; // listed afterwards, sorted by name
        const char* currentName;
        const char* shared;
        bool fileWritten;
    };
    const Row rows[] = {
        {"own name asks and only commits",
         {{"IsDirty", "1"}},
         {},
         "Mine",
         true,
         1,
         true,
         1,
         {"A", "Mine", "Other"},
         "Mine",
         "",
         true},
        {"no name commits a dirty preset without asking",
         {{"IsDirty", "1"}},
         {},
         "",
         false,
         1,
         true,
         0,
         {"A", "Mine", "Other"},
         "Mine",
         "",
         true},
        {"not dirty and no force: nothing",
         {},
         {},
         "",
         false,
         1,
         false,
         0,
         {"A", "Mine", "Other"},
         "Mine",
         "",
         false},
        {"a new name renames without asking",
         {},
         {},
         "Fresh",
         true,
         1,
         true,
         0,
         {"A", "Fresh", "Other"},
         "Fresh",
         "",
         true},
        {"another preset's name: yes replaces it, its Shared kept",
         {},
         {{"Shared", "1"}},
         "Other",
         true,
         1,
         true,
         1,
         {"A", "Other"},
         "Other",
         "1",
         true},
        {"another preset's name: the current one's Shared kept",
         {{"Shared", "1"}},
         {{"Shared", "0"}},
         "Other",
         true,
         1,
         true,
         1,
         {"A", "Other"},
         "Other",
         "1",
         true},
        {"another preset's name: no changes nothing",
         {{"IsDirty", "1"}},
         {},
         "Other",
         true,
         0,
         false,
         1,
         {"A", "Mine", "Other"},
         "Mine",
         "",
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The keys run against the names, U2 for Mine and U1 for Other, so the expected order
        // can't come from sorting by key.
        Open({Predefined("P1", "A", "1.8")}, {Saved("U2", "Mine", "2.0", row.currentExtra),
                                              Saved("U1", "Other", "3.0", row.otherExtra)});
        // Kept to show that a skipped or declined store leaves the file's bytes as they were.
        const std::string before = VhReadTestFile(user);
        Select("Mine");
        answerYes = row.answer;
        ui.messages.clear();
        EXPECT_EQ(handler.StoreCurrentPreset(VhPresetString(row.storeName), row.force), row.result);
        const auto questions = ui.WithCommand(VhAskYesNo);
        ASSERT_EQ(questions.size(), row.questions);
        if (!questions.empty())
        {
            EXPECT_EQ(questions[0].text, "Do you really want to overwrite this setting?\n\n\"" +
                                             std::string(row.storeName) + "\"");
            EXPECT_EQ(questions[0].target, 0);
        }
        EXPECT_EQ(ListedNames(), row.names);
        EXPECT_EQ(Value("Name"), row.currentName);
        // Holds for every row: even when Other with Gamma 3.0 is replaced, the preset that remains
        // is the current one with 2.0.
        EXPECT_EQ(Value("Gamma"), "2.0");
        EXPECT_EQ(Value("Shared"), row.shared);
        // Not checked for a false result, because the declined row keeps its IsDirty of 1.
        if (row.result)
        {
            EXPECT_FALSE(handler.IsDirty());
        }
        // With three names listed the first is the predefined A and is skipped, so {A, Fresh,
        // Other} leaves {Fresh, Other} for the file. Two names occur only after a replacement,
        // which leaves Other alone.
        if (row.fileWritten)
        {
            // Only the user's presets, never the predefined ones, and no "IsDirty".
            EXPECT_EQ(StoredNames(user),
                      row.names.size() == 3
                          ? std::vector<std::string>(row.names.begin() + 1, row.names.end())
                          : std::vector<std::string>{"Other"});
            EXPECT_EQ(VhReadTestFile(user).find("IsDirty"), std::string::npos);
        }
        else
            EXPECT_EQ(VhReadTestFile(user), before);
    }
}

// A lock on either side stops the store, on the current preset or on the one whose name is wanted.
// It is checked before the question is asked and before a change is made, so the recorder sees no
// question and the file stays the same.
TEST_F(VhProfilerPresetHandlerTest, StoreCurrentPresetRefusesReadOnlyPresets)
{
    struct Row
    {
        const char* name;
        const char* current;
        const char* storeName;
    };
    const Row rows[] = {
        {"a predefined current preset", "A", ""},
        {"a predefined current preset under a new name", "A", "New"},
        {"the name of a predefined preset", "Mine", "A"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Mine starts dirty, so a commit that got partly through would show up as a lost IsDirty.
        Open({Predefined("P1", "A", "1.8")}, {Saved("U1", "Mine", "2.0", {{"IsDirty", "1"}})});
        const std::string before = VhReadTestFile(user);
        Select(row.current);
        ui.messages.clear();
        const VhError error =
            VhErrorOf([&] { handler.StoreCurrentPreset(VhPresetString(row.storeName), true); });
        EXPECT_EQ(error.GetCode(), VhSettingLocked);
        EXPECT_STREQ(error.GetText(), "This Setting can't be changed!");
        EXPECT_TRUE(ui.WithCommand(VhAskYesNo).empty());
        EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "Mine"}));
        EXPECT_EQ(ValueOf("Mine", "IsDirty"), "1");
        EXPECT_EQ(VhReadTestFile(user), before);
    }
}

TEST_F(VhProfilerPresetHandlerTest, SavingWritesOnlyTheUsersPresetsFile)
{
    Open({Predefined("P1", "A", "1.8"), Predefined("P2", "B", "2.2")});
    const std::string shippedBefore = VhReadTestFile(shipped);
    Select("A");
    handler.BeginEdit();
    // BeginEdit has marked the copy dirty, so an empty name without force is enough to commit it.
    ASSERT_TRUE(handler.StoreCurrentPreset(VhString(), false));
    EXPECT_EQ(VhReadTestFile(shipped), shippedBefore);
    EXPECT_EQ(StoredNames(user), std::vector<std::string>{"A (edited)"});

    // A new handler reads the committed copy back, under its time key.
    VhProfilerPresetHandler again(false);
    again.Open(VhString("ProfilingPresets"), VhPresetString(shipped.string()), true, VhPresetString(user.string()),
               VhFolderKindNone);
    again.SetSrcType(VhColorTypeCMYK);
    again.SetDstType(VhColorClassCIE);
    // A and B come from the shipped file and the edited copy from the user's file.
    ASSERT_EQ(again.GetVisibleCount(), 3);
    const int32_t position = again.FindByValue("Name", "A (edited)", false);
    ASSERT_GE(position, 0);
    // Only the start of the key is compared: the fixture's time gives 14:02:07, and a counted
    // suffix may follow it.
    EXPECT_EQ(VhTestStr(again.GetName(position)).rfind("2024-5-3 14:02:0", 0), 0u);
    EXPECT_EQ(VhTestStr(again.GetValueOf(position, "Gamma", "")), "1.8");
    EXPECT_EQ(VhTestStr(again.GetValueOf(position, "IsEdited", "")), "1");
}

// A taken name gets " (1)", " (2)" and so on until one is free: A and A (1) are both taken, so A
// becomes A (2). A number already in the name is treated as plain text, which turns A (1) into A
// (1) (1). Only listed presets count as taken, and letter case matters.
TEST_F(VhProfilerPresetHandlerTest, MakeUniqueNameCountsPastTakenNames)
{
    struct Row
    {
        const char* name;
        const char* wanted;
        const char* unique;
    };
    const Row rows[] = {
        {"taken name and its first number", "A", "A (2)"},
        {"a free name stays", "C", "C"},
        {"a numbered name gets its own number", "A (1)", "A (1) (1)"},
        {"a hidden preset's name is free", "Hidden", "Hidden"},
        {"letter case counts", "a", "a"},
    };
    Open({Predefined("P1", "A", "1.8"),
          Predefined("P2", "A (1)", "1.8"),
          {"P3", {{"Name", "Hidden"}, {"SrcType", "RGB"}, {"DstType", "Lab"}}}});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(handler.MakeUniqueName(row.wanted)), row.unique);
    }
}

// Removes the edited presets that are not locked, after one question. IsEdited need not be a
// number here: E2 with "yes" is deleted as well, unlike IsDirty, where a word counts as not set.
// The current position is kept, not the preset: Z saved at position 4 of 5 is past the end of the
// remaining 3, so none is current, while A at 0 stays.
TEST_F(VhProfilerPresetHandlerTest, DeleteEditedPresetsAsksFirst)
{
    struct Row
    {
        const char* name;
        int32_t answer;
        const char* current;
        std::vector<std::string> names;
        const char* currentAfter; // empty: none current
    };
    const Row rows[] = {
        {"no keeps everything", 0, "Z saved", {"A", "R edited", "E1", "E2", "Z saved"}, "Z saved"},
        {"yes keeps read-only and saved presets, the position stays current",
         1,
         "A",
         {"A", "R edited", "Z saved"},
         "A"},
        {"yes with a position past the shorter list leaves none current",
         1,
         "Z saved",
         {"A", "R edited", "Z saved"},
         ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Open({Predefined("P1", "A", "1.8"),
              {"P2",
               {{"Name", "R edited"},
                {"ReadOnly", "1"},
                {"IsEdited", "1"},
                {"SrcType", "CMYK"},
                {"DstType", "Lab"}}}},
             {Saved("U1", "E1", "1", {{"IsEdited", "1"}}),
              Saved("U2", "E2", "1", {{"IsEdited", "yes"}}), Saved("U3", "Z saved", "1")});
        const std::string before = VhReadTestFile(user);
        Select(row.current);
        answerYes = row.answer;
        ui.messages.clear();
        handler.DeleteEditedPresets();
        const auto questions = ui.WithCommand(VhAskYesNo);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Do you really want to delete all edited settings?");
        EXPECT_EQ(ListedNames(), row.names);
        if (*row.currentAfter)
            EXPECT_EQ(Value("Name"), row.currentAfter);
        else
            EXPECT_EQ(handler.GetCurrentIndex(), -1);
        // A no neither writes the file nor marks the list as changed. After a yes only Z saved is
        // in the user's file, as the locked R edited belongs to the shipped one.
        if (row.answer == 0)
        {
            EXPECT_EQ(VhReadTestFile(user), before);
            EXPECT_FALSE(handler.IsChanged());
        }
        else
        {
            EXPECT_EQ(StoredNames(user), std::vector<std::string>{"Z saved"});
            EXPECT_TRUE(handler.IsChanged());
        }
    }
}

// An unanswered question must not pass for a yes: the call throws, and E1 is still listed.
TEST_F(VhProfilerPresetHandlerTest, AQuestionWithoutReplyIsAnIndexError)
{
    Open({Predefined("P1", "A", "1.8")}, {Saved("U1", "E1", "1", {{"IsEdited", "1"}})});
    answerYes = -1;
    EXPECT_EQ(VhErrorCodeOf([&] { handler.DeleteEditedPresets(); }), VhIndexError);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "E1"}));
}

// The list goes out only while the changed flag is set, and sending clears the flag. Freeze and
// Thaw enclose the lines. A value2 of -2 empties the list and -1 adds a line, whose value1 is the
// visible position, or -1 for a heading.
TEST_F(VhProfilerPresetHandlerTest, SendPresetListSendsGroupsOnlyAfterAChange)
{
    constexpr int32_t window = 4711;
    constexpr int32_t list = 4142;
    using Line = std::tuple<int32_t, int32_t, int32_t, int32_t, std::string>;
    struct Row
    {
        const char* name;
        std::vector<StoredPreset> user;
        std::vector<Line> lines; // command, target, value1, value2, text
    };
    const Line freeze{VhCustomCmd, window, 0, 0, "Freeze"};
    const Line clear{list, window, 0, -2, ""};
    const Line thaw{VhCustomCmd, window, 0, 0, "Thaw"};
    // Headings take no position, so the numbers run on across the groups: A 0, B 1, C saved 2, E
    // (edited) 3. A group without presets sends no heading. RO edited is both locked and edited
    // and gets no line.
    const Row rows[] = {
        {"only predefined presets",
         {},
         {freeze,
          clear,
          {list, window, -1, -1, "--[ PREDEFINED ]----"},
          {list, window, 0, -1, "A"},
          {list, window, 1, -1, "B"},
          thaw}},
        {"all three groups, sorted by name, a read-only edited one in none",
         {Saved("U1", "E (edited)", "1", {{"IsEdited", "1"}}),
          Saved("U2", "C saved", "1"),
          {"U3",
           {{"Name", "RO edited"},
            {"ReadOnly", "1"},
            {"IsEdited", "1"},
            {"SrcType", "CMYK"},
            {"DstType", "Lab"}}}},
         {freeze,
          clear,
          {list, window, -1, -1, "--[ PREDEFINED ]----"},
          {list, window, 0, -1, "A"},
          {list, window, 1, -1, "B"},
          {list, window, -1, -1, "--[ SAVED ]----"},
          {list, window, 2, -1, "C saved"},
          {list, window, -1, -1, "--[ EDITED ]----"},
          {list, window, 3, -1, "E (edited)"},
          thaw}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // B stands before A in the file, so A at position 0 shows that sending sorts the list.
        Open({Predefined("P2", "B", "2.2"),
              Predefined("P1", "A", "1.8"),
              {"P3", {{"Name", "Hidden"}, {"SrcType", "RGB"}, {"DstType", "Lab"}}}},
             row.user);
        Select("B");
        ui.messages.clear();
        handler.SendPresetList(window, list);
        EXPECT_TRUE(ui.messages.empty()) << "unchanged list sent";

        handler.SetChanged(true);
        handler.SendPresetList(window, list);
        std::vector<Line> sent;
        for (const auto& message : ui.messages)
            sent.emplace_back(message.command, message.target, message.value1, message.value2,
                              message.text);
        EXPECT_EQ(sent, row.lines);
        EXPECT_FALSE(handler.IsChanged());
        // Sorting kept the current preset current.
        EXPECT_EQ(Value("Name"), "B");

        ui.messages.clear();
        handler.SendPresetList(window, list);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// A known name is selected without marking a change, and an empty name leaves the current preset
// as it is. An unknown name makes a new preset with a time key and that Name; "b" is unknown here
// because letter case counts.
TEST_F(VhProfilerPresetHandlerTest, SelectOrCreatePresetFindsOrNamesANewOne)
{
    Open({Predefined("P1", "A", "1.8"), Predefined("P2", "B", "2.2")});
    handler.SetChanged(false);
    handler.SelectOrCreatePreset("B");
    EXPECT_EQ(VhTestStr(handler.GetName(-1)), "P2");
    EXPECT_FALSE(handler.IsChanged());

    handler.SelectOrCreatePreset("");
    EXPECT_EQ(VhTestStr(handler.GetName(-1)), "P2");

    // A time not used before in this test, so the new key is expected without a suffix.
    now = {2032, 1, 2, 3, 4, 5};
    handler.SelectOrCreatePreset("b");
    EXPECT_EQ(VhTestStr(handler.GetName(-1)), "2032-1-2 03:04:05");
    EXPECT_EQ(Value("Name"), "b");
    EXPECT_TRUE(handler.IsChanged());
}

// A value other than zero means dirty. "0.5" counts, so it is not cut to a whole number first, and
// a word reads as zero.
TEST_F(VhProfilerPresetHandlerTest, IsDirtyReadsTheValueAsANumber)
{
    struct Row
    {
        const char* name;
        const char* value; // null: no key
        bool dirty;
    };
    const Row rows[] = {
        {"missing", nullptr, false}, {"one", "1", true},          {"zero", "0", false},
        {"a word", "yes", false},    {"a fraction", "0.5", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Entries extra;
        if (row.value) extra.emplace_back("IsDirty", row.value);
        Open({Predefined("P1", "A", "1.8")}, {Saved("U1", "Mine", "2", extra)});
        // Without a current preset the answer is simply false, where BeginEdit throws.
        handler.SelectVisible(-1);
        EXPECT_FALSE(handler.IsDirty());
        Select("Mine");
        EXPECT_EQ(handler.IsDirty(), row.dirty);
    }
}
} // namespace
