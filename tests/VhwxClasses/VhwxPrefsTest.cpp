/*
 * Drives VhwxPrefs through the message boundary against a loaded engine library and checks what a
 * read gives back. The fixture binds the send functions, loads the library, registers the UI entry
 * and initialises the application, then undoes these steps in reverse; its tests run once for each
 * engine that Engines() lists. The remaining tests do their own set-up: one binds the send
 * functions without loading a library and expects defaults, and two load the stub and use its
 * exported functions to inspect the messages sent or to inject answers.
 */
#include "VhwxPrefs.h"

#include "VhCommBoundary.h"
#include "VhLibrary.h"
#include "VhwxEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Engine
{
    const char* name;
    const char* path;
    // When true, SetUp takes one extra load of this library that is never released.
    bool keepLoaded;
};

std::vector<Engine> Engines()
{
    // The stub is listed unconditionally, so the suite has at least one parameter even when
    // VH_ENGINE is not defined.
    std::vector<Engine> engines = {{"Stub", VH_STUB_ENGINE, false}};
#ifdef VH_ENGINE
    engines.push_back({"Real", VH_ENGINE, true});
#endif
    return engines;
}

// The program's preferences against one engine, bound as the program binds it.
class VhwxPrefsTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
        // The real engine keeps process-long objects that the leak checker would report once the
        // library is unloaded, so one load of it stays for the process.
        if (GetParam().keepLoaded)
        {
            // The static initialiser runs in the first such test only, so the extra load is taken
            // once, while TearDown's release pairs with the load into m_Library.
            static VhWinLibrary* const kept = LoadEngineLibrary(GetParam().path);
            ASSERT_NE(kept, nullptr);
        }
        m_Library = LoadEngineLibrary(GetParam().path);
        ASSERT_NE(m_Library, nullptr);
        // Set before CallAppInit, so a message sent during initialisation already finds its
        // handler.
        SetUIEntry(UIMessageEntry);
        CallAppInit("Pelto3");
    }
    void TearDown() override
    {
        // The application is shut down while the UI entry and the library are still in place;
        // releasing the library first would leave nothing to call.
        CallAppDeInit();
        SetUIEntry(nullptr);
        ReleaseEngineLibrary(m_Library);
        VhCommSetSendFunctions(nullptr, nullptr);
    }

    VhWinLibrary* m_Library = nullptr;
};

std::string Text(const VhString& text)
{
    return text.CStr();
}
} // namespace

TEST_P(VhwxPrefsTest, ValuesReadBackAsWritten)
{
    VhwxPrefs prefs;
    prefs.SetValue("Tests/Plain", "mm");
    prefs.SetValue("Tests/Formula", "a = b = c");
    EXPECT_EQ(Text(prefs.GetValue("Tests/Plain", "none")), "mm");
    EXPECT_EQ(Text(prefs.GetValue("Tests/Formula", "none")), "a = b = c")
        << "everything after the first separator is the value";
    EXPECT_EQ(Text(prefs.GetValue("Tests/Missing", "none")), "none");
    // An empty stored value reads like a missing key: the caller gets its default.
    prefs.SetValue("Tests/Empty", "");
    EXPECT_EQ(Text(prefs.GetValue("Tests/Empty", "none")), "none");
}

TEST_P(VhwxPrefsTest, NumbersAndTruthFollowTheStoredText)
{
    struct Row
    {
        const char* name;
        const char* stored; // null: the key is never written
        bool expectedBool;
        int32_t expectedInt;
    };
    // Both reads are given defaults that differ from the parsed result of most rows: "Yes" must
    // give the integer 0 and not 99, and "abc" must give false and not true. Only the missing key
    // may return the defaults themselves.
    const Row rows[] = {
        {"word Yes", "Yes", true, 0},
        {"word TRUE", "TRUE", true, 0},
        {"zero", "0", false, 0},
        {"two", "2", true, 2},
        {"negative", "-17", true, -17},
        {"not a number", "abc", false, 0},
        {"number then text", "12px", true, 12},
        {"missing key", nullptr, true, 99},
    };
    VhwxPrefs prefs;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row has a key of its own, so a value left by an earlier row cannot answer for it;
        // "number then text" becomes "Numbers/number_then_text".
        const VhString key = VhString("Numbers/") + VhString(row.name).Replace(" ", "_");
        if (row.stored) prefs.SetValue(key, row.stored);
        EXPECT_EQ(prefs.GetBool(key, true), row.expectedBool);
        EXPECT_EQ(prefs.GetInt(key, 99), row.expectedInt);
    }
}

TEST_P(VhwxPrefsTest, WrittenBoolsAndIntsReadBack)
{
    VhwxPrefs prefs;
    for (const bool value : {true, false})
    {
        prefs.SetBool("Tests/Flag", value);
        // The default is the opposite of the written value, so a write that got lost fails here
        // instead of passing by luck.
        EXPECT_EQ(prefs.GetBool("Tests/Flag", !value), value);
        EXPECT_EQ(Text(prefs.GetValue("Tests/Flag", "")), value ? "true" : "false");
    }
    prefs.SetInt("Tests/Count", -42);
    EXPECT_EQ(prefs.GetInt("Tests/Count", 0), -42);
}

TEST_P(VhwxPrefsTest, EveryStoreHearsTheAnswersButReadsItsOwn)
{
    VhwxPrefs writer;
    VhwxPrefs reader;
    writer.SetValue("Tests/A", "first");
    writer.SetValue("Tests/B", "second");
    // The two objects share the values through the engine: what one wrote, the other reads.
    // Reading B through the writer after the reader has asked for A shows that the earlier answer
    // is not returned for the later question.
    EXPECT_EQ(Text(reader.GetValue("Tests/A", "")), "first");
    EXPECT_EQ(Text(writer.GetValue("Tests/B", "")), "second");
    EXPECT_EQ(Text(reader.GetValue("Tests/C", "default")), "default");
}

// The engine's name becomes the last part of the test name, as in
// Engines/VhwxPrefsTest.ValuesReadBackAsWritten/Stub, so a failure shows which engine it came
// from.
INSTANTIATE_TEST_SUITE_P(Engines, VhwxPrefsTest, testing::ValuesIn(Engines()),
                         [](const testing::TestParamInfo<Engine>& info)
                         { return std::string(info.param.name); });

TEST(VhwxPrefsWithoutEngineTest, ReadsGiveTheDefault)
{
    VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
    VhwxPrefs prefs;
    // With no library loaded the write and the save have no effect, and the read below must still
    // return, with its default.
    prefs.SetValue("Tests/Plain", "mm");
    prefs.Save();
    EXPECT_EQ(Text(prefs.GetValue("Tests/Plain", "none")), "none");
    EXPECT_EQ(prefs.GetInt("Tests/Plain", 7), 7);
    VhCommSetSendFunctions(nullptr, nullptr);
}

TEST(VhwxPrefsMessagesTest, WritesReadsAndSavesAsTheEngineExpects)
{
    VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
    VhWinLibrary* library = LoadEngineLibrary(VH_STUB_ENGINE);
    ASSERT_NE(library, nullptr);
    // The comparison below expects exactly three records, so those of earlier tests have to be
    // gone first.
    reinterpret_cast<void (*)()>(library->GetProc("StubReset"))();
    {
        // The object is destroyed before the records are read, so a message sent by its destructor
        // would show up in the comparison too.
        VhwxPrefs prefs;
        prefs.SetBool("GUI/Main", true);
        prefs.GetValue("GUI/Main", "");
        prefs.Save();
    }
    auto count = reinterpret_cast<int32_t (*)()>(library->GetProc("StubGetCount"));
    auto get = reinterpret_cast<int32_t (*)(int32_t, int32_t*, char*, int32_t)>(
        library->GetProc("StubGetRecord"));
    struct Sent
    {
        int32_t command, target, value1, value2;
        std::string text;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    for (int32_t i = 0; i < count(); ++i)
    {
        int32_t fields[5];
        char text[1024];
        get(i, fields, text, sizeof text);
        sent.push_back({fields[0], fields[1], fields[2], fields[3], text});
    }
    // One record for each call above: a write is 1013 with value1 = 1 and "key = value" as text, a
    // read is 1013 with value1 = 0 and the bare key, and Save is 1012 with no text.
    const std::vector<Sent> expected = {
        {1013, -1, 1, 0, "GUI/Main = true"}, {1013, -1, 0, 0, "GUI/Main"}, {1012, -1, 0, 0, ""}};
    EXPECT_TRUE(sent == expected);
    ReleaseEngineLibrary(library);
    VhCommSetSendFunctions(nullptr, nullptr);
}

TEST(VhwxPrefsMessagesTest, OnlyAPreferenceAnswerWithAKeyBeforeItsSeparatorIsTheReply)
{
    VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
    VhWinLibrary* library = LoadEngineLibrary(VH_STUB_ENGINE);
    ASSERT_NE(library, nullptr);
    SetUIEntry(UIMessageEntry);
    auto reset = reinterpret_cast<void (*)()>(library->GetProc("StubReset"));
    // A message the stand-in sends right after its own answer to every read.
    auto answer = reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t, int32_t,
                                            const char*)>(library->GetProc("StubAnswer"));
    struct Row
    {
        const char* name;
        int32_t command;
        const char* text;
        const char* expected;
    };
    // The injected message arrives after the stub's own "Tests/A = stored". "K = late" replaces
    // that answer although its key is not the one asked for, so keys are not compared. A 1013 text
    // without a separator, or with nothing before it, also displaces the answer and leaves the
    // default, while another command changes nothing.
    const Row rows[] = {
        {"separator at the very start", 1013, " = late", "default"},
        {"separator after one character", 1013, "K = late", "late"},
        {"no separator", 1013, "late", "default"},
        {"a foreign message in between", 4711, "Tests/A = foreign", "stored"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Drops the answer armed by the previous row, which would otherwise follow this row's read
        // as well.
        reset();
        VhwxPrefs prefs;
        prefs.SetValue("Tests/A", "stored");
        answer(1013, row.command, -1, 0, 0, row.text);
        EXPECT_EQ(Text(prefs.GetValue("Tests/A", "default")), row.expected);
    }
    reset();
    SetUIEntry(nullptr);
    ReleaseEngineLibrary(library);
    VhCommSetSendFunctions(nullptr, nullptr);
}
