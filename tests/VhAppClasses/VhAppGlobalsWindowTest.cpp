/*
 * Opens the settings window the way a command does, steers it with messages sent to its handle,
 * and checks the global settings, the log file and the messages it sends back. The fixture learns
 * the handle from value1 of the opening message. Settings and log file are shared by the whole
 * process, so the fixture resets them around each of its tests.
 */
#include "VhAppGlobalsWindow.h"

#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhGlobalData.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
class VhAppGlobalsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhGlobalDataReset();
        const VhCommandFactory factory = VhFindCommandFactory(4650);
        ASSERT_NE(factory, nullptr);
        // The factory's result is not used; the window is found through the message it sends on
        // opening.
        factory(VhCommMessage(4650, 0, 0));
        const auto opens = ui.WithCommand(4650);
        EXPECT_EQ(opens.size(), 1u);
        // EXPECT_EQ does not stop the function, so the size is tested again before the first
        // element is read.
        if (opens.size() == 1) handle = opens[0].value1;
    }
    void TearDown() override
    {
        // A test may have closed the window already. Its handle then finds no object, and no
        // second close is sent.
        if (VhCommObject::FromHandle(handle)) Send(VhCloseWindow, "");
        VhDebugSetLogFile(VhString());
        VhGlobalDataReset();
    }
    void Send(int32_t command, const char* text)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, 0, VhString(text)));
    }
    // Built with the fixture, before SetUp runs, so the opening messages are already captured.
    VhUIRecorder ui;
    int32_t handle = 0;
};
} // namespace

TEST_F(VhAppGlobalsWindowTest, OpensWithItsHandleAndSendsTheSettings)
{
    EXPECT_EQ(ui.messages[0].target, 0);
    ASSERT_NE(VhCommObject::FromHandle(handle), nullptr);
    const auto texts = ui.WithCommand(VhGlobalsText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].target, handle);
    EXPECT_EQ(texts[0].text, VhGlobalDataToText().CStr());
}

TEST_F(VhAppGlobalsWindowTest, ApplyReplacesTheSettingsAndANewLogFileNameMovesTheLog)
{
    const fs::path folder = VhTestFolder();
    const std::string moved = (folder / "Moved").string();
    Send(VhGlobalsApply, ("LogFileName = " + moved + "\r\nAnswer = 42\r\n").c_str());
    EXPECT_EQ(VhGlobalDataGetLong("Answer", 0, false), 42);
    // The setting holds only the start of the name: Moved becomes MovedLog.txt.
    const fs::path log = folder / "MovedLog.txt";
    EXPECT_STREQ(VhDebugGetLogFile().CStr(), log.string().c_str());
    VhDebugPrintf(0, "after the move\n");
    EXPECT_NE(VhReadTestFile(log).find("after the move"), std::string::npos);

    // The same name again leaves the log as it is: no second header.
    const size_t length = VhReadTestFile(log).size();
    Send(VhGlobalsApply, ("LogFileName = " + moved + "\r\nAnswer = 43\r\n").c_str());
    EXPECT_EQ(VhReadTestFile(log).size(), length);
    EXPECT_EQ(VhGlobalDataGetLong("Answer", 0, false), 43);
}

TEST_F(VhAppGlobalsWindowTest, ResetRefreshAndCloseAnswerWithTheirMessages)
{
    Send(VhGlobalsApply, "Answer = 42\r\n");
    // Drops the texts sent so far, so the reset accounts for the first one counted below and the
    // refresh for the second.
    ui.messages.clear();
    Send(VhGlobalsReset, "");
    EXPECT_EQ(VhGlobalDataGetLong("Answer", 0, false), 0);
    ASSERT_EQ(ui.WithCommand(VhGlobalsText).size(), 1u);
    Send(VhGlobalsRefresh, "");
    EXPECT_EQ(ui.WithCommand(VhGlobalsText).size(), 2u);

    const int32_t id = handle;
    Send(VhCloseWindow, "");
    EXPECT_EQ(VhCommObject::FromHandle(id), nullptr);
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, id);
}

TEST_F(VhAppGlobalsWindowTest, ABrokenTextLeavesTheSettingsAndReachesTheCaller)
{
    Send(VhGlobalsApply, "Answer = 42\r\n");
    // The first line is valid and would set 41. Finding 42 afterwards shows that a text with one
    // bad line is not applied in part.
    EXPECT_NE(VhErrorCodeOf([&] { Send(VhGlobalsApply, "Answer = 41\r\nbad\r\n"); }), 0);
    EXPECT_EQ(VhGlobalDataGetLong("Answer", 0, false), 42);
}

// Made directly, as the dispatcher's registration does; this also links the registration in.
TEST(VhAppGlobalsWindow, StartOpensTheWindowWithItsOwnHandle)
{
    VhUIRecorder ui;
    VhAppGlobalsWindow* window = new VhAppGlobalsWindow();
    window->Start();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].command, 4650);
    EXPECT_EQ(ui.messages[0].value1, window->GetHandle());
    EXPECT_EQ(ui.messages[1].command, VhGlobalsText);
    window->Release();
}

TEST_F(VhAppGlobalsWindowTest, SaveWritesTheSettingsFileAndReloadReadsItBack)
{
    Send(VhGlobalsSave, "Answer = 7\r\n");
    const std::string file = VhGlobalDataFileSpec().GetPath().CStr();
    EXPECT_NE(VhReadTestFile(file).find("Answer = 7"), std::string::npos);
    // Changes the value in memory only, so the 7 read after the reload must come from the file.
    VhGlobalDataSetLong("Answer", 1);
    ui.messages.clear();
    Send(VhGlobalsReload, "");
    EXPECT_EQ(VhGlobalDataGetLong("Answer", 0, false), 7);
    EXPECT_EQ(ui.WithCommand(VhGlobalsText).size(), 1u);
    // Removed so that a later run does not find Answer = 7 on disk.
    std::filesystem::remove(file);
}
