#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhDebugTimer.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace
{
// Whether the log is exactly these names, each as "name: <digits> ms" on a line of its own.
bool IsTimerLog(const std::string& log, std::initializer_list<const char*> names)
{
    std::istringstream lines(log);
    std::string line;
    for (const char* name : names)
    {
        if (!std::getline(lines, line)) return false;
        const std::string head = std::string(name) + ": ";
        if (line.size() <= head.size() + 3 || line.compare(0, head.size(), head) != 0 ||
            line.compare(line.size() - 3, 3, " ms") != 0)
            return false;
        const std::string digits = line.substr(head.size(), line.size() - head.size() - 3);
        if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    }
    return !std::getline(lines, line) && !log.empty() && log.back() == '\n';
}

class VhDebugTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = VhTestFolder() / "timer.txt";
        for (int32_t channel : {4, 5})
        {
            m_Switches[channel] = VhDebugGetChannel(channel).on;
            VhDebugSetChannel(channel, true);
            VhDebugSetChannelOutputFile(channel, VhString(m_Path.c_str()));
        }
    }
    void TearDown() override
    {
        for (int32_t channel : {4, 5})
        {
            VhDebugSetChannelOutputFile(channel, VhString(""));
            VhDebugSetChannel(channel, m_Switches[channel]);
        }
    }
    std::string Log() const { return VhReadTestFile(m_Path); }

    std::filesystem::path m_Path;
    bool m_Switches[VhDebugChannelCount] = {};
};

TEST_F(VhDebugTimerTest, StopsInnermostFirst)
{
    VhDebugTimer timer;
    EXPECT_EQ(timer.GetCount(), 0);
    timer.Start("A", 4);
    timer.Start("B", 5);
    timer.Stop();
    VhDebugSetChannel(5, false);
    timer.Stop();
    EXPECT_EQ(timer.GetCount(), 0);
    EXPECT_TRUE(IsTimerLog(Log(), {"B", "A"})) << Log();
}

TEST_F(VhDebugTimerTest, StopTextReplacesTheName)
{
    VhDebugTimer timer("Load", 4);
    EXPECT_EQ(timer.GetCount(), 1);
    timer.Stop("Loaded 3 files");
    EXPECT_TRUE(IsTimerLog(Log(), {"Loaded 3 files"})) << Log();
}

TEST_F(VhDebugTimerTest, StopWithoutTimerThrowsIndexError)
{
    VhDebugTimer timer;
    try
    {
        timer.Stop();
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhIndexError);
    }
}

TEST_F(VhDebugTimerTest, DestructorStopsWhatStillRuns)
{
    {
        VhDebugTimer timer("outer", 4);
        timer.Start("inner", 5);
        timer.Start("done", 4);
        timer.Stop();
    }
    EXPECT_TRUE(IsTimerLog(Log(), {"done", "inner", "outer"})) << Log();
}
} // namespace
