#include "VhCommBoundary.h"
#include "VhError.h"
#include "VhTestDebugCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Call
{
    int32_t command;
    int32_t value2;
    std::string text;
    int32_t value1;
    int32_t target;
    int32_t depth;
};

std::vector<Call> g_AppCalls;
std::vector<Call> g_UICalls;

int32_t RecordApp(int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target)
{
    g_AppCalls.push_back(
        {command, value2, text ? text : "(null)", value1, target, VhCommCallDepth()});
    return 40 + command;
}

int32_t RecordUI(int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target)
{
    g_UICalls.push_back(
        {command, value2, text ? text : "(null)", value1, target, VhCommCallDepth()});
    // A request answers back into the engine from inside the call.
    if (command == 1003) VhCallApp(1006, 0, "1", 0, value1);
    return 7;
}

int32_t ThrowVhError(int32_t, int32_t, const char*, int32_t, int32_t)
{
    VH_THROW(VhArgErr);
}

int32_t ThrowStd(int32_t, int32_t, const char*, int32_t, int32_t)
{
    throw std::runtime_error("broken");
}

// Every test starts and ends with no functions installed.
class VhCommBoundaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_AppCalls.clear();
        g_UICalls.clear();
        VhSetAppCommFunc(nullptr);
        VhSetUICommFunc(nullptr);
    }
    void TearDown() override
    {
        VhSetAppCommFunc(nullptr);
        VhSetUICommFunc(nullptr);
    }
};

TEST_F(VhCommBoundaryTest, WithoutAFunctionCallsReturnOneAndLogNothing)
{
    VhTestDebugCapture capture({4, 5});
    EXPECT_EQ(VhCallApp(1006, 0, "x", 0, 0), 1);
    EXPECT_EQ(VhCallUI(1006, 0, "x", 0, 0), 1);
    EXPECT_TRUE(capture.Lines(4).empty());
    EXPECT_TRUE(capture.Lines(5).empty());
}

TEST_F(VhCommBoundaryTest, InstallingReturnsThePreviousFunction)
{
    EXPECT_EQ(VhSetAppCommFunc(&RecordApp), nullptr);
    EXPECT_EQ(VhSetAppCommFunc(&RecordUI), &RecordApp);
    EXPECT_EQ(VhSetAppCommFunc(nullptr), &RecordUI);
    EXPECT_EQ(VhSetUICommFunc(&RecordUI), nullptr);
    EXPECT_EQ(VhSetUICommFunc(nullptr), &RecordUI);
}

TEST_F(VhCommBoundaryTest, ArgumentsPassUnchangedAndTheResultComesBack)
{
    VhSetAppCommFunc(&RecordApp);
    EXPECT_EQ(VhCallApp(12, -3, "text", 5, 77), 52);
    EXPECT_EQ(VhCallApp(0, 0, nullptr, 0, 0), 40);
    ASSERT_EQ(g_AppCalls.size(), 2u);
    EXPECT_EQ(g_AppCalls[0].command, 12);
    EXPECT_EQ(g_AppCalls[0].value2, -3);
    EXPECT_EQ(g_AppCalls[0].text, "text");
    EXPECT_EQ(g_AppCalls[0].value1, 5);
    EXPECT_EQ(g_AppCalls[0].target, 77);
    EXPECT_EQ(g_AppCalls[0].depth, 1);
    EXPECT_EQ(g_AppCalls[1].text, "(null)");
    EXPECT_EQ(VhCommCallDepth(), 0);
}

TEST_F(VhCommBoundaryTest, TrafficIsLoggedWithDepthNameAndExcerpt)
{
    VhTestDebugCapture capture({4, 5});
    VhSetAppCommFunc(&RecordApp);
    VhSetUICommFunc(&RecordUI);
    EXPECT_EQ(VhCallApp(0, 0, "idle", 0, 0), 40);
    EXPECT_EQ(VhCallUI(0, 0, "tick", 0, 0), 7);
    EXPECT_EQ(VhCallUI(1003, 2, "Save?\nReally", 31, 0), 7);
    EXPECT_EQ(VhCallApp(4262, 0, "", 1, 9), 4302);
    EXPECT_EQ(VhCallApp(-5, 0, "", 0, 0), 35);

    const std::vector<std::string> app = capture.Lines(4);
    const std::vector<std::string> ui = capture.Lines(5);
    const std::vector<std::string> expectedApp = {
        // The answer made inside the call to the user interface runs one level deeper.
        "CallApp(1): VhReply 31 0 0 \"1\"",
        "CallApp(0): 4262 9 1 0 \"\"",
        "CallApp(0): 4294967291 0 0 0 \"\"",
    };
    const std::vector<std::string> expectedUI = {
        "CallUI(0): 0 0 0 0 \"tick\"",
        "CallUI(0): VhAskYesNo 0 31 2 \"Save?...\"",
    };
    EXPECT_EQ(app, expectedApp);
    EXPECT_EQ(ui, expectedUI);
    ASSERT_EQ(g_AppCalls.size(), 4u);
    EXPECT_EQ(g_AppCalls[1].depth, 2);
}

TEST_F(VhCommBoundaryTest, ChannelsOffLogNothing)
{
    VhTestDebugCapture capture({});
    VhDebugSetChannel(4, false);
    VhDebugSetChannel(5, false);
    VhSetAppCommFunc(&RecordApp);
    VhSetUICommFunc(&RecordUI);
    VhCallApp(1006, 0, "", 0, 0);
    VhCallUI(1006, 0, "", 0, 0);
    EXPECT_TRUE(capture.Lines(4).empty());
    EXPECT_TRUE(capture.Lines(5).empty());
}

TEST_F(VhCommBoundaryTest, AThrowingFunctionGivesMinusOneAndTheDepthRecovers)
{
    VhSetAppCommFunc(&ThrowVhError);
    EXPECT_EQ(VhCallApp(1, 0, "", 0, 0), -1);
    VhSetUICommFunc(&ThrowStd);
    EXPECT_EQ(VhCallUI(1, 0, "", 0, 0), -1);
    EXPECT_EQ(VhCommCallDepth(), 0);
}

struct ExcerptCase
{
    const char* name;
    std::string text;
    std::string expected;
};

TEST(VhCommTextExcerptTest, CutsAtTheFirstLineBreakOrAfterOneHundredBytes)
{
    const std::string hundred(100, 'a');
    const ExcerptCase cases[] = {
        {"empty", "", ""},
        {"one line", "profile.icc", "profile.icc"},
        {"two lines", "first\nsecond", "first..."},
        {"line feed wins over an earlier return", "a\rb\nc", "a\rb..."},
        {"return alone", "a\rb", "a..."},
        {"break first", "\nrest", "..."},
        {"exactly 100 bytes", hundred, hundred},
        {"101 bytes", hundred + "b", hundred + "..."},
        {"break after 100 bytes", hundred + "bc\nd", hundred + "bc..."},
    };
    for (const ExcerptCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(VhCommTextExcerpt(row.text.c_str()).CStr()), row.expected);
    }
    EXPECT_TRUE(VhCommTextExcerpt(nullptr).IsEmpty());
}
} // namespace
