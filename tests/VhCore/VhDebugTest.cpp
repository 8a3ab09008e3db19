/*
 * Tests the debug output: channel switches, line ends, prefix, time stamps, and what happens when
 * the output itself logs, throws or is used by several threads. The switches, the prefix, the
 * time-stamp setting and the line sink are process-wide, so the tests hold a DebugCapture that
 * installs its own sink and puts the state back when it goes out of scope. A written line passes
 * the channel switch, reaches the sink as finished text and is stored there for the test to
 * compare.
 */
#include "VhDebug.h"
#include "VhError.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <stdexcept>
#include <mutex>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Line
{
    // The text is stored as the sink got it, line feed included.
    int32_t channel;
    std::string text;
};

// Captures every line through the line sink and restores the switches, prefix and time stamps.
class DebugCapture
{
public:
    // The consume value is what the sink returns: true claims the line, false lets it go on to the
    // debugger output.
    explicit DebugCapture(bool consume = true)
    {
        // The state is saved before a test can change it, so the destructor can restore it even
        // after a failed ASSERT has left the test early.
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
            m_Switches[i] = VhDebugGetChannel(i).on;
        m_Prefix = VhDebugGetPrefix();
        m_Previous = VhDebugSetLineSink(
            [this, consume](int32_t channel, const char* line, int32_t length)
            {
                {
                    // The lock ends before m_OnLine runs. An action may write another line, which
                    // enters this sink again on the same thread and would lock the non-recursive
                    // mutex twice.
                    const std::lock_guard<std::mutex> lock(m_Mutex);
                    // Stored before the action runs, so a line is kept even if the action then
                    // throws.
                    m_Lines.push_back({channel, std::string(line, static_cast<size_t>(length))});
                }
                if (m_OnLine) m_OnLine(channel);
                return consume;
            });
    }
    ~DebugCapture()
    {
        // The sink goes first, because its lambda holds a pointer to this object, which is about
        // to end.
        VhDebugSetLineSink(m_Previous);
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
            VhDebugSetChannel(i, m_Switches[i]);
        // The prefix goes back to its saved text, but time stamps are simply turned off: their
        // former setting isn't saved.
        VhDebugSetPrefix(m_Prefix);
        VhDebugSetTimeStamps(false);
    }
    std::vector<Line> Lines()
    {
        // Returns a copy taken under the lock, so the caller can walk through it while other
        // threads still write.
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    // Runs inside the sink, under the write mutex.
    void OnLine(std::function<void(int32_t)> action) { m_OnLine = std::move(action); }

private:
    bool m_Switches[VhDebugChannelCount] = {};
    VhString m_Prefix;
    VhDebugLineSink m_Previous;
    // Guards m_Lines only. m_OnLine is read without it and has to be set before lines are written.
    std::mutex m_Mutex;
    std::vector<Line> m_Lines;
    std::function<void(int32_t)> m_OnLine;
};
} // namespace

// Runs first in this program, while the switches are as the process started.
TEST(VhDebug, ChannelsAtStart)
{
    struct Row
    {
        int32_t channel;
        bool on;
        const char* name;
    };
    // A null name marks an index outside 0 to 17, for which VhDebugGetChannel would throw.
    // Channels 15 and 16 exist but have an empty name.
    const Row rows[] = {
        {-5, false, nullptr},     {-1, false, nullptr},     {0, true, "General"},
        {1, true, "Always on"},   {2, false, "Always off"}, {3, true, "Error"},
        {4, false, "CallApp"},    {5, false, "CallUI"},     {6, false, "DataBase"},
        {14, false, "Monitor"},   {15, false, ""},          {16, false, ""},
        {17, false, "Test tool"}, {18, false, nullptr},     {1000, false, nullptr},
    };
    DebugCapture capture;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.channel);
        EXPECT_EQ(VhDebugIsOn(row.channel), row.on);
        VhDebugWriteLine(row.channel, "x");
        if (row.name)
        {
            const VhDebugChannel& channel = VhDebugGetChannel(row.channel);
            EXPECT_EQ(channel.index, row.channel);
            EXPECT_EQ(channel.name, row.name);
            EXPECT_TRUE(channel.flush);
        }
    }
    std::vector<int32_t> written;
    for (const Line& line : capture.Lines())
        written.push_back(line.channel);
    // All fifteen rows tried to write, but only the channels that were on got through.
    EXPECT_EQ(written, (std::vector<int32_t>{0, 1, 3}));
}

TEST(VhDebug, SwitchesKeepChannelsOneAndTwo)
{
    struct Row
    {
        const char* name;
        int32_t channel;
        bool on;
        std::vector<int32_t> onAfter;
    };
    // Index -1 addresses all channels at once. Channel 1 stays on and channel 2 stays off whatever
    // is asked, and other indices outside the range are ignored.
    const Row rows[] = {
        {"all off", -1, false, {1}},
        {"all on", -1, true, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"one on", 6, true, {1, 6}},
        {"channel 2 on", 2, true, {1}},
        {"channel 1 off", 1, false, {1}},
        {"out of range", 18, true, {1}},
        {"other negative", -2, true, {1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DebugCapture capture;
        // Single-channel rows start from "all off", which leaves just channel 1 on.
        if (row.channel != -1) VhDebugSetChannel(-1, false);
        VhDebugSetChannel(row.channel, row.on);
        std::vector<int32_t> on;
        // Runs two past either end, from -2 to 19, so an index out of range that reported "on"
        // would show up in the list.
        for (int32_t i = -2; i < VhDebugChannelCount + 2; ++i)
        {
            if (VhDebugIsOn(i)) on.push_back(i);
        }
        EXPECT_EQ(on, row.onAfter);
    }
}

TEST(VhDebug, BadChannelIndexThrows)
{
    // Index -1 means "all" only when switching; asking for its channel is an error.
    for (const int32_t index : {-1, 18, 99})
    {
        SCOPED_TRACE(index);
        try
        {
            VhDebugGetChannel(index);
            ADD_FAILURE() << "no error";
        }
        catch (const VhError& error)
        {
            // The error carries the rejected index as its code, not one of the named codes.
            EXPECT_EQ(error.GetCode(), index);
            EXPECT_STREQ(error.GetText(), "channel");
        }
    }
}

TEST(VhDebug, LineEnds)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* line;
    };
    // A line feed is added only where the text doesn't end in one. Inner line feeds stay, and the
    // text still reaches the sink in one call.
    const Row rows[] = {
        {"added", "abc", "abc\n"},
        {"kept", "abc\n", "abc\n"},
        {"empty", "", "\n"},
        {"null", nullptr, "\n"},
        {"inner line feeds", "a\nb", "a\nb\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DebugCapture capture;
        VhDebugWriteLine(0, row.text);
        const std::vector<Line> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, row.line);
    }
}

TEST(VhDebug, PrefixAndTimeStamp)
{
    DebugCapture capture;
    VhDebugSetPrefix("Engine: ");
    EXPECT_EQ(VhDebugGetPrefix(), "Engine: ");
    VhDebugPrintf(0, "no stamp %d", 1);
    VhDebugSetTimeStamps(true);
    // The two clock readings enclose the stamped write, whose own second can't be known from
    // outside.
    const std::time_t before = std::time(nullptr);
    VhDebugPrintf(0, "value %d", 42);
    const std::time_t after = std::time(nullptr);
    VhDebugSetPrefix("");
    VhDebugWriteString(0, VhString("plain"));

    const std::vector<Line> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Engine: no stamp 1\n");
    bool matchesClock = false;
    // The second may change during the write, so a match with any second from before to after will
    // do.
    for (std::time_t t = before; t <= after; ++t)
    {
        std::tm local{};
        localtime_r(&t, &local);
        char expected[128];
        // Date parts have no leading zeros but time parts do, as in [2024-3-5 07:04:09]. tm_year
        // counts from 1900 and tm_mon from 0.
        std::snprintf(expected, sizeof(expected), "Engine: [%d-%d-%d %02d:%02d:%02d] value 42\n",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
        matchesClock |= lines[1].text == expected;
    }
    EXPECT_TRUE(matchesClock) << lines[1].text;
    const std::string& plain = lines[2].text;
    EXPECT_EQ(plain.front(), '[');
    // "] plain\n" is 8 characters long, so it must be the very end of the line.
    EXPECT_EQ(plain.find("] plain\n"), plain.size() - 8) << plain;
}

TEST(VhDebug, LongFormattedTextIsCut)
{
    DebugCapture capture;
    const std::string text(5000, 'y');
    VhDebugPrintf(0, "%s", text.c_str());
    // Channel 2 can't be switched on, so two lines arrive from three calls.
    VhDebugPrintf(2, "%s", "never");
    VhDebugPrintf(1, "%s", "always");
    const std::vector<Line> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The text is cut to 4094 characters, and the line feed is still added after the cut.
    EXPECT_EQ(lines[0].text, std::string(4094, 'y') + "\n");
    EXPECT_EQ(lines[1].text, "always\n");
}

TEST(VhDebug, OutputLoggingOnItsOwnChannelIsDropped)
{
    DebugCapture capture;
    VhDebugSetChannel(6, true);
    capture.OnLine(
        [](int32_t channel)
        {
            // The nested line on channel 6 enters this action too; without the test it would write
            // again and again.
            if (channel == 0)
            {
                // A channel reads as off while its own line is being output. That is what drops
                // the nested write and stops endless recursion.
                EXPECT_FALSE(VhDebugIsOn(0));
                VhDebugPrintf(0, "recursive");
                VhDebugPrintf(6, "nested on another channel");
            }
        });
    VhDebugPrintf(0, "outer");
    // The channel is back on once the outer write has returned.
    EXPECT_TRUE(VhDebugIsOn(0));
    const std::vector<Line> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "outer\n");
    EXPECT_EQ(lines[1].channel, 6);
    EXPECT_EQ(lines[1].text, "nested on another channel\n");
}

TEST(VhDebug, FailingOutputIsReportedOnceAndRetried)
{
    DebugCapture capture;
    VhDebugSetChannel(7, true);
    bool fail = true;
    capture.OnLine(
        [&fail](int32_t channel)
        {
            if (channel == 7 && fail) throw std::runtime_error("disk full");
        });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(VhDebugPrintf(7, "lost"));
    EXPECT_NO_THROW(VhDebugPrintf(7, "lost too"));
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // A failing output must not switch the channel off, or the later retry would never reach the
    // sink.
    EXPECT_TRUE(VhDebugIsOn(7));
    const size_t first = reported.find("disk full");
    ASSERT_NE(first, std::string::npos) << reported;
    // Two writes failed, yet the message appears once.
    EXPECT_EQ(reported.find("disk full", first + 1), std::string::npos) << reported;
    fail = false;
    VhDebugPrintf(7, "written again");
    const std::vector<Line> lines = capture.Lines();
    // The two failed lines count as well, since the sink stores a line before its action throws.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "written again\n");
}

TEST(VhDebug, ThreadsWriteWholeLines)
{
    DebugCapture capture;
    VhDebugSetPrefix("> ");
    constexpr int Threads = 4;
    constexpr int PerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < PerThread; ++i)
                    VhDebugPrintf(0, "thread %d line %d", t, i);
            });
    }
    // All writers must be done before the lines are counted.
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<Line> lines = capture.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(Threads * PerThread));
    // Holds for each thread the number its next line must carry.
    std::vector<int> next(Threads, 0);
    for (const Line& line : lines)
    {
        int thread = -1;
        int number = -1;
        ASSERT_EQ(std::sscanf(line.text.c_str(), "> thread %d line %d", &thread, &number), 2);
        // Also keeps the index into next within bounds.
        ASSERT_TRUE(thread >= 0 && thread < Threads);
        // Each thread's lines arrive whole and in its own order.
        EXPECT_EQ(number, next[thread]++);
        // sscanf ignores what follows the second number, so the whole line is rebuilt and compared
        // to catch mixed-in text.
        EXPECT_EQ(line.text,
                  "> thread " + std::to_string(thread) + " line " + std::to_string(number) + "\n");
    }
}

TEST(VhDebug, UnclaimedLinesGoToTheDebuggerOutput)
{
    // This sink sees the line but returns false, leaving it unclaimed.
    DebugCapture passOn(false);
    VhDebugPrintf(0, "to standard error");
    EXPECT_EQ(passOn.Lines().size(), 1u);
    EXPECT_TRUE(VhDebugIsOn(0));
}
