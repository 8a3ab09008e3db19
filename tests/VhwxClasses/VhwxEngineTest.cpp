/*
 * Runs the program's engine binding against a stub library, then checks load failures and the
 * rules that name and locate the library. In the fixture, calls from the engine side go through
 * the stub's CallUI into UIMessageEntry and on to the Recorder endpoints, while sends to the
 * engine go through CallAppEntry into the stub, which keeps them for EngineReceived to read back.
 * The bound entries are shared by the whole process, so a test that loads a library must release
 * it before the next one loads its own. Tests that change the current folder put it back for the
 * same reason.
 */
#include "VhwxEngine.h"

#include "VhCommBoundary.h"
#include "VhCommObject.h"
#include "VhError.h"
#include "VhLibrary.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using StubGetCountFunc = int32_t (*)();
using StubGetRecordFunc = int32_t (*)(int32_t, int32_t*, char*, int32_t);
using StubResetFunc = void (*)();

// The order is command, target, value1, value2, text. The C message functions take command,
// value2, text, value1, target instead, so the int32_t values are easy to swap without a compile
// error.
struct Received
{
    int32_t command, target, value1, value2;
    std::string text;
};

// An endpoint of the program that keeps what reaches it and may throw instead.
class Recorder : public VhCommObject
{
public:
    // Partner 0 receives messages with target 0 alone. Another number adds the messages addressed
    // to that target.
    explicit Recorder(int32_t partner = 0, bool throws = false) : m_Throws(throws)
    {
        SetPartner(partner);
    }
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Stored before the throw below, so a test can tell a handler that failed from one that
        // was not reached.
        received.push_back({message.GetCommand(), message.GetTarget(), message.GetValue1(),
                            message.GetValue2(), message.GetText().CStr()});
        if (m_Throws) VH_THROW_MSG(VhArgErr, "handler failed");
        return 0;
    }
    std::vector<Received> received;

private:
    bool m_Throws;
};

// The stub engine loaded and bound for one test, with the program's endpoints sending through
// the bound entries.
class VhwxEngineTest : public testing::Test
{
protected:
    // If the ASSERT fails, GoogleTest skips the test body but still runs TearDown, which then
    // works with a null m_Library.
    void SetUp() override
    {
        VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
        m_Library = LoadEngineLibrary(VH_STUB_ENGINE);
        ASSERT_NE(m_Library, nullptr);
        // The stub keeps its records in static variables, which outlive a test if the library
        // stays loaded in the process. The reset does not touch its AppInit and AppDeInit counts.
        reinterpret_cast<StubResetFunc>(m_Library->GetProc("StubReset"))();
    }
    void TearDown() override
    {
        // Detached while the library is still loaded, because the call needs the bound entries.
        // After the release they are null.
        SetUIEntry(nullptr);
        ReleaseEngineLibrary(m_Library);
        VhCommSetSendFunctions(nullptr, nullptr);
    }

    // The engine calling the program.
    int32_t EngineCallsUI(int32_t command, int32_t target, int32_t value1, const char* text,
                          int32_t value2)
    {
        // Calls the exported function directly, as the engine would, and not through the program's
        // own CallUIEntry. The arguments change order here: (5, 0, 3, "text", 7) is passed on as
        // (5, 7, "text", 3, 0).
        auto callUI = reinterpret_cast<VhMessageFunc>(m_Library->GetProc("CallUI"));
        return callUI(command, value2, text, value1, target);
    }

    // Returns the messages that arrived at the stub's CallApp, oldest first. The stub reports a
    // count of -1 once it had to drop records, and the loop then returns an empty list.
    std::vector<Received> EngineReceived()
    {
        auto count = reinterpret_cast<StubGetCountFunc>(m_Library->GetProc("StubGetCount"));
        auto get = reinterpret_cast<StubGetRecordFunc>(m_Library->GetProc("StubGetRecord"));
        std::vector<Received> result;
        for (int32_t i = 0; i < count(); ++i)
        {
            // The stub writes five values, so the array must hold five although the fifth, the
            // call depth, is not passed on.
            int32_t fields[5];
            char text[1024];
            get(i, fields, text, sizeof text);
            result.push_back({fields[0], fields[1], fields[2], fields[3], text});
        }
        return result;
    }

    // Null after a test has released the library itself, so that TearDown does not release it a
    // second time.
    VhWinLibrary* m_Library = nullptr;
};
} // namespace

TEST_F(VhwxEngineTest, BindsAllSixEntriesAndClearsThemOnRelease)
{
    // A reference, not a copy: the checks after the release read the same object and see its
    // pointers cleared.
    const VhEngineEntries& entries = VhGetEngineEntries();
    EXPECT_NE(entries.appInit, nullptr);
    EXPECT_NE(entries.appDeInit, nullptr);
    EXPECT_NE(entries.setUICommFunc, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(entries.callUI), m_Library->GetProc("CallUI"));
    EXPECT_NE(entries.setAppCommFunc, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(entries.callApp), m_Library->GetProc("CallApp"));
    EXPECT_EQ(CallAppInit("Pelto3"), 0);
    CallAppDeInit();
    auto inits = reinterpret_cast<StubGetCountFunc>(m_Library->GetProc("StubGetInitCount"));
    auto deInits = reinterpret_cast<StubGetCountFunc>(m_Library->GetProc("StubGetDeInitCount"));
    // Exactly 1 holds because no other test here calls CallAppInit with an engine bound; StubReset
    // would not clear an earlier call.
    EXPECT_EQ(inits(), 1);
    EXPECT_EQ(deInits(), 1);

    ReleaseEngineLibrary(m_Library);
    m_Library = nullptr;
    EXPECT_EQ(entries.appInit, nullptr);
    EXPECT_EQ(entries.callApp, nullptr);
    // With nothing bound the wrappers must return 0 and not call through a null pointer.
    EXPECT_EQ(CallAppInit("Pelto3"), 0);
    EXPECT_EQ(CallAppEntry(1, 0, "", 0, 0), 0);
    EXPECT_EQ(SetUIEntry(UIMessageEntry), 0);
}

// Target 0 reaches both endpoints, 4711 reaches the one with that partner, and 999 reaches none
// and still returns 0. So "everyone" ends with one message and "window" with two.
TEST_F(VhwxEngineTest, EngineMessagesReachTheProgramsEndpointsFieldByField)
{
    Recorder everyone;
    Recorder window(4711);
    EXPECT_EQ(SetUIEntry(UIMessageEntry), 0) << "the engine had no function installed";
    EXPECT_EQ(EngineCallsUI(5, 0, 3, "text", 7), 0);
    EXPECT_EQ(EngineCallsUI(1101, 4711, 9, "", -2), 0);
    EXPECT_EQ(EngineCallsUI(1101, 999, 0, "", 0), 0);

    ASSERT_EQ(everyone.received.size(), 1u);
    EXPECT_EQ(everyone.received[0].command, 5);
    EXPECT_EQ(everyone.received[0].target, 0);
    EXPECT_EQ(everyone.received[0].value1, 3);
    EXPECT_EQ(everyone.received[0].value2, 7);
    EXPECT_EQ(everyone.received[0].text, "text");
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[1].command, 1101);
    EXPECT_EQ(window.received[1].value1, 9);
    EXPECT_EQ(window.received[1].value2, -2);
}

TEST_F(VhwxEngineTest, EndpointsSendToTheEngineAndToTheProgramItself)
{
    Recorder sender;
    Recorder listener;
    SetUIEntry(UIMessageEntry);
    EXPECT_EQ(sender.SendToApp(VhCommMessage(1006, 42, 1, "/tmp/a b.icc", 3)), 0);
    const std::vector<Received> sent = EngineReceived();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 1006);
    EXPECT_EQ(sent[0].target, 42);
    EXPECT_EQ(sent[0].value1, 1);
    EXPECT_EQ(sent[0].value2, 3);
    EXPECT_EQ(sent[0].text, "/tmp/a b.icc");

    // The stub records what arrives at CallApp and not what passes CallUI, so the count stays at
    // the one message sent above.
    sender.SendToUI(VhCommMessage(1103, 0, 6, "inside", 8));
    EXPECT_EQ(EngineReceived().size(), 1u) << "a message to the program passes no engine";
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].command, 1103);
    EXPECT_EQ(listener.received[0].value2, 8);
}

// Endpoints are served in the order they were constructed, so "before" has the message when the
// handler throws and "after" never gets it. The exception must stop in UIMessageEntry, because the
// engine's caller is C code that cannot handle it.
TEST_F(VhwxEngineTest, AThrowingHandlerEndsTheBroadcastAndNeverReachesTheEngine)
{
    Recorder before;
    Recorder thrower(0, true);
    Recorder after;
    SetUIEntry(UIMessageEntry);
    EXPECT_EQ(EngineCallsUI(1103, 0, 0, "x", 0), 0);
    EXPECT_EQ(before.received.size(), 1u);
    EXPECT_EQ(thrower.received.size(), 1u);
    EXPECT_TRUE(after.received.empty());
    EXPECT_EQ(UIMessageEntry(1103, 0, nullptr, 0, 0), 0) << "a null text is an empty one";
}

TEST_F(VhwxEngineTest, ADetachedProgramIgnoresTheEngine)
{
    Recorder listener;
    SetUIEntry(UIMessageEntry);
    EXPECT_NE(SetUIEntry(nullptr), 0) << "the engine had the program's function installed";
    // The stub's CallUI returns 1 when it holds no function, so a 0 here can come only from a
    // function that is still installed.
    EXPECT_EQ(EngineCallsUI(1103, 0, 0, "late", 0), 0);
    EXPECT_TRUE(listener.received.empty());
    EXPECT_EQ(CallUIEntry(1103, 0, "late", 0, 0), 0);
}

// One absent export must not fail the load: callApp stays null, the other entries are bound, and a
// send returns 0.
TEST(VhwxEngineLoadTest, ALibraryWithoutCallAppStartsButSendsNothing)
{
    VhWinLibrary* library = LoadEngineLibrary(VH_STUB_ENGINE_NO_CALLAPP);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(VhGetEngineEntries().callApp, nullptr);
    EXPECT_NE(VhGetEngineEntries().appInit, nullptr);
    EXPECT_EQ(CallAppEntry(1011, 0, "", 0, 0), 0);
    ReleaseEngineLibrary(library);
}

TEST(VhwxEngineLoadTest, MissingOrRelativeLibrariesDoNotLoad)
{
    const std::filesystem::path folder = VhTestFolder();
    // A loadable copy lies in the current folder, so a null result below means the name was
    // refused and not that the file was absent.
    std::filesystem::copy_file(VH_STUB_ENGINE, folder / "libVhProfilerDLL.so",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_EQ(LoadEngineLibrary("libVhProfilerDLL.so"), nullptr);
    EXPECT_EQ(LoadEngineLibrary("./libVhProfilerDLL.so"), nullptr);
    // The checks above are EXPECT and not ASSERT, so a failure still gets here and later tests
    // keep their folder.
    std::filesystem::current_path(previous);
    EXPECT_EQ(LoadEngineLibrary((folder / "missing.so").c_str()), nullptr);
    EXPECT_EQ(LoadEngineLibrary(""), nullptr);
    EXPECT_EQ(VhGetEngineEntries().appInit, nullptr);
}

TEST(VhwxEngineNameTest, EditionsAndLibraryNames)
{
    struct Row
    {
        const char* application;
        bool partner;
        const char* library;
    };
    // "Gorvi4" in any case selects Gorvi4App.dll, but as a whole name: "Gorvi 4" and "My Gorvi4"
    // get GorviApp.dll. A shared beginning is not enough either, as "kelvan" is no partner while
    // "Kelvanor Suite" is.
    const Row rows[] = {
        {"Pelto3", false, "VhProfilerDLL.dll"},   {"", false, "VhProfilerDLL.dll"},
        {"kelvan", false, "VhProfilerDLL.dll"},   {"gorvi4", true, "Gorvi4App.dll"},
        {"GORVI4", true, "Gorvi4App.dll"},        {"Gorvi 4", true, "GorviApp.dll"},
        {"My Gorvi4", true, "GorviApp.dll"},      {"Gorvi", true, "GorviApp.dll"},
        {"Kelvanor Suite", true, "GorviApp.dll"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.application);
        EXPECT_EQ(VhIsPartnerEdition(row.application), row.partner);
        EXPECT_STREQ(VhEngineLibraryName(row.application).CStr(), row.library);
    }
}

TEST(VhwxEngineNameTest, TheLibraryIsFoundInTheProgramsFolderOrThroughItsLink)
{
    const std::filesystem::path program = VhTestFolder();
    const VhString folder(program.c_str());
    const std::string plain = (program / "libVhProfilerDLL.so").string();
    const std::string link = plain + ".link";
    struct Row
    {
        const char* name;
        const char* linkText; // nullptr: no link file
        std::string expected;
    };
    // The .dll name becomes lib<name>.so, and a file of that name plus ".link" replaces the path
    // with its first line, without the line end. An empty link gives an empty path and does not
    // fall back to the plain one.
    const Row rows[] = {
        {"no link", nullptr, plain},
        {"absolute link", "/opt/engine/libVhProfilerDLL.so\n", "/opt/engine/libVhProfilerDLL.so"},
        {"first line only", "/a/lib.so\r\n/b/lib.so\r\n", "/a/lib.so"},
        {"relative link counts from the program", "engines/libX.so",
         (program / "engines/libX.so").string()},
        {"empty link names nothing", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(link);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the lookup reads it. Binary mode keeps "\r\n" as written.
        if (row.linkText) std::ofstream(link, std::ios::binary) << row.linkText;
        EXPECT_STREQ(VhEngineLibrarySpec("VhProfilerDLL.dll", folder).GetPath().CStr(),
                     row.expected.c_str());
    }
    std::filesystem::remove(link);
}

TEST(VhwxEngineNameTest, ALinkInTheCurrentFolderIsIgnored)
{
    const std::filesystem::path elsewhere = VhTestFolder();
    std::ofstream(elsewhere / "libVhProfilerDLL.so.link") << "/tmp/evil.so\n";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);
    const VhFileSpec spec = VhEngineLibrarySpec("VhProfilerDLL.dll");
    std::filesystem::current_path(previous);
    // The expected path is the plain one, so this holds while no link file lies beside the test
    // program itself.
    const VhString programFolder = VhSystem::GetApplicationFile().GetDirectory();
    EXPECT_STREQ(spec.GetDirectory().CStr(), programFolder.CStr());
    EXPECT_STREQ(spec.GetFileName().CStr(), "libVhProfilerDLL.so");
}
