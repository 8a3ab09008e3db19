#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhFile.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each test gets its own folder; outputs, switches and prefix are put back afterwards.
class VhDebugOutputStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = VhTestFolder();
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
            m_Switches[i] = VhDebugGetChannel(i).on;
    }
    void TearDown() override
    {
        VhDebugSetChannelOutputFile(-1, VhString(""));
        VhDebugSetLogFile(VhString(""));
        for (int32_t i = 0; i < VhDebugChannelCount; ++i)
            VhDebugSetChannel(i, m_Switches[i]);
    }
    VhString PathOf(const char* name) const { return VhString((m_Folder / name).c_str()); }

    std::filesystem::path m_Folder;
    bool m_Switches[VhDebugChannelCount] = {};
};

TEST_F(VhDebugOutputStreamTest, DebuggerOutputIsTheDefaultWithoutLogFile)
{
    VhDebugSetLogFile(VhString(""));
    VhStream* output = VhDebugGetOutputStream();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(VhDebugGetOutputStream(), output);
    EXPECT_STREQ(output->ClassName(), "VhStream");
    EXPECT_EQ(output->CastTo("VhFile"), nullptr);
    EXPECT_TRUE(VhDebugGetLogFile().IsEmpty());

    ::testing::internal::CaptureStderr();
    VhDebugWriteLine(0, "to the debugger");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to the debugger\n");
}

TEST_F(VhDebugOutputStreamTest, DebuggerOutputTakesAtMost4095Bytes)
{
    VhOutputDebugStream stream;
    const std::string text(5000, 'x');
    uint32_t written = 0;
    ::testing::internal::CaptureStderr();
    stream.Write(text.data(), uint32_t(text.size()), &written);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(4095, 'x'));
    EXPECT_EQ(written, 4095u);
    EXPECT_STREQ(stream.ClassName(), "VhStream");
}

TEST_F(VhDebugOutputStreamTest, LogFileTakesEveryLineAndIsClosedAfterEach)
{
    const VhString path = PathOf("VhDebugLog.txt");
    std::ofstream(path.CStr(), std::ios::binary) << "earlier\n";
    VhDebugSetLogFile(path);
    EXPECT_STREQ(VhDebugGetLogFile().CStr(), path.CStr());
    VhStream* output = VhDebugGetOutputStream();
    auto* file = static_cast<VhFile*>(output->CastTo("VhFlushFileStream"));
    ASSERT_NE(file, nullptr);
    VhDebugPrintf(0, "first %d", 1);
    EXPECT_FALSE(file->IsOpen());
    VhDebugWriteLine(3, "second\n");
    VhDebugWriteLine(4, "channel 4 is off");
    EXPECT_EQ(VhReadTestFile(path.CStr()), "earlier\nfirst 1\nsecond\n");

    VhDebugSetLogFile(VhString(""));
    VhDebugWriteLine(0, "not in the file");
    EXPECT_EQ(VhReadTestFile(path.CStr()), "earlier\nfirst 1\nsecond\n");
}

TEST_F(VhDebugOutputStreamTest, ChannelsWithOneFileShareOneStream)
{
    const VhString shared = PathOf("shared.txt");
    VhDebugSetChannel(4, true);
    VhDebugSetChannel(5, true);
    VhDebugSetChannelOutputFile(4, shared);
    VhDebugSetChannelOutputFile(5, shared);
    VhStream* stream = VhDebugGetChannelStream(4);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(VhDebugGetChannelStream(5), stream);
    EXPECT_EQ(VhDebugGetChannelStream(6), nullptr);
    EXPECT_EQ(stream->GetRefCount(), 2);

    // The log file on the same path is a stream of its own.
    VhDebugSetLogFile(shared);
    EXPECT_NE(VhDebugGetOutputStream(), stream);

    VhDebugWriteLine(4, "four");
    VhDebugWriteLine(5, "five");
    EXPECT_EQ(VhReadTestFile(shared.CStr()), "four\nfive\n");

    // A channel given the log file's path shares the default output.
    VhDebugSetChannelOutputFile(6, shared);
    EXPECT_EQ(VhDebugGetChannelStream(6), VhDebugGetOutputStream());
}

TEST_F(VhDebugOutputStreamTest, EveryChannelAndBadChannels)
{
    const VhString all = PathOf("all.txt");
    VhDebugSetChannelOutputFile(-1, all);
    VhStream* stream = VhDebugGetChannelStream(0);
    ASSERT_NE(stream, nullptr);
    for (int32_t i = 0; i < VhDebugChannelCount; ++i)
        EXPECT_EQ(VhDebugGetChannelStream(i), stream);
    EXPECT_EQ(stream->GetRefCount(), VhDebugChannelCount);
    EXPECT_EQ(VhDebugGetChannelStream(-1), nullptr);
    EXPECT_EQ(VhDebugGetChannelStream(VhDebugChannelCount), nullptr);

    VhDebugSetChannelOutputFile(VhDebugChannelCount, PathOf("ignored.txt"));
    VhDebugSetChannelOutputFile(-2, PathOf("ignored.txt"));
    EXPECT_EQ(VhDebugGetChannelStream(3), stream);

    // An empty path gives the channel back to the default output.
    VhDebugSetChannelOutputFile(3, VhString(""));
    EXPECT_EQ(VhDebugGetChannelStream(3), nullptr);
    const VhString log = PathOf("log.txt");
    VhDebugSetLogFile(log);
    VhDebugWriteLine(3, "error line");
    VhDebugWriteLine(0, "general line");
    EXPECT_EQ(VhReadTestFile(log.CStr()), "error line\n");
    EXPECT_EQ(VhReadTestFile(all.CStr()), "general line\n");
}

TEST_F(VhDebugOutputStreamTest, SetOutputStreamTakesOverTheReference)
{
    VhStream* mine = new VhDebugOutputStream(4);
    EXPECT_EQ(VhDebugSetOutputStream(mine, true), mine);
    EXPECT_EQ(mine->GetRefCount(), 1);
    EXPECT_EQ(VhDebugSetOutputStream(nullptr, false), mine);
    mine->Retain();
    VhStream* fallback = VhDebugSetOutputStream(nullptr, true);
    EXPECT_NE(fallback, mine);
    EXPECT_EQ(mine->GetRefCount(), 1);
    mine->Release();
}

TEST_F(VhDebugOutputStreamTest, DebugOutputStreamWritesLinesOnItsChannel)
{
    const VhString path = PathOf("channel7.txt");
    VhDebugSetChannel(7, true);
    VhDebugSetChannelOutputFile(7, path);
    VhDebugOutputStream stream(7, 1);
    EXPECT_EQ(stream.GetFlag(), 1);
    EXPECT_STREQ(stream.ClassName(), "VhStream");
    uint32_t written = 0;
    stream.Write("abc", 3, &written);
    EXPECT_EQ(written, 3u);
    stream << VhString("value ") << 42;
    stream.Write(nullptr, 0, nullptr);
    EXPECT_EQ(VhReadTestFile(path.CStr()), "abc\nvalue \n42\n\n");

    // Switched off, the channel writes nothing, but the stream still takes the bytes.
    VhDebugSetChannel(7, false);
    stream.Write("more", 4, &written);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(VhReadTestFile(path.CStr()), "abc\nvalue \n42\n\n");
}

// A debug stream that is its own channel's output drops what it would write to itself.
TEST_F(VhDebugOutputStreamTest, StreamOnItsOwnChannelDoesNotRecurse)
{
    VhDebugSetChannel(8, true);
    VhDebugSetChannelOutputFile(8, PathOf("unused.txt"));
    VhStream* loop = new VhDebugOutputStream(8);
    VhDebugSetOutputStream(loop, true);
    VhDebugSetChannelOutputFile(8, VhString(""));
    VhDebugWriteLine(8, "goes nowhere");
    VhDebugSetOutputStream(nullptr, true);
}

TEST_F(VhDebugOutputStreamTest, WriteErrorIsReportedOnceAndTheChannelRetried)
{
    const std::filesystem::path folder = m_Folder / "later";
    const VhString path = VhString((folder / "channel9.txt").c_str());
    VhDebugSetChannel(9, true);
    VhDebugSetChannelOutputFile(9, path);

    ::testing::internal::CaptureStderr();
    VhDebugWriteLine(9, "lost one");
    VhDebugWriteLine(9, "lost two");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Debug channel 9"), std::string::npos) << reported;
    EXPECT_NE(reported.find("channel9.txt"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("Debug channel 9", reported.find("Debug channel 9") + 1),
              std::string::npos)
        << reported;
    EXPECT_TRUE(VhDebugIsOn(9));

    std::filesystem::create_directories(folder);
    VhDebugWriteLine(9, "kept");
    EXPECT_EQ(VhReadTestFile(folder / "channel9.txt"), "kept\n");

    // A new failure after a success is reported again.
    std::filesystem::remove_all(folder);
    ::testing::internal::CaptureStderr();
    VhDebugWriteLine(9, "lost three");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Debug channel 9"), std::string::npos);
}

TEST_F(VhDebugOutputStreamTest, PrintDataBase)
{
    const VhString path = PathOf("database.txt");
    VhDebugSetChannel(6, true);
    VhDebugSetChannelOutputFile(6, path);
    VhDataBase dataBase;
    dataBase.SetString("a", "1");
    dataBase.SetString("b/c", "two words");
    VhDebugPrintDataBase(6, &dataBase, "Title");
    VhDebugPrintDataBase(6, nullptr, "Empty");
    VhDebugSetChannel(6, false);
    VhDebugPrintDataBase(6, &dataBase, "Off");
    EXPECT_EQ(VhReadTestFile(path.CStr()),
              "Title\na = 1\r\nb = \r\n{\r\n\tc = \"two words\"\r\n}\r\nEmpty\n");
}

TEST_F(VhDebugOutputStreamTest, DebugDataBaseIsOneForTheProcess)
{
    VhDataBase* dataBase = VhDebugGetDataBase();
    ASSERT_NE(dataBase, nullptr);
    EXPECT_EQ(VhDebugGetDataBase(), dataBase);
    dataBase->SetString("SpotColorOptimizer", "result");
    EXPECT_STREQ(VhDebugGetDataBase()->GetString("SpotColorOptimizer", "").CStr(), "result");
    dataBase->RemoveAll();
}

TEST_F(VhDebugOutputStreamTest, LinesFromManyThreadsStayWhole)
{
    const VhString path = PathOf("threads.txt");
    VhDebugSetLogFile(path);
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kLines; ++i)
                    VhDebugPrintf(0, "thread %d line %03d with some text", t, i);
            });
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream lines(VhReadTestFile(path.CStr()));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.find(" with some text"), line.size() - 15) << line;
    EXPECT_EQ(count, kThreads * kLines);
}
} // namespace
