/*
 * Writes to the stream and checks the messages that reach the user interface, which a VhUIRecorder
 * captures. A table covers the choice of command and target, and the other tests cover the switch
 * that turns the stream on and off.
 */
#include "VhAddLogOutputStream.h"

#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VhAddLogOutputStream, WritesBecomeLogMessages)
{
    struct Row
    {
        const char* name;
        bool clearFirst;
        int32_t command;
        int32_t target;
        std::vector<int32_t> commands;
        int32_t sentCommand;
    };
    // A command of 0 goes out as 3001, a nonzero one as given. Clearing first puts a 3000 message
    // with empty text and target 0 ahead of the text, whatever target the stream has.
    const Row rows[] = {
        {"clear first, default command", true, 0, 0, {3000, 3001}, 3001},
        {"no clear, own command and target", false, 4711, 42, {4711}, 4711},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhAddLogOutputStream stream(row.clearFirst, row.command, row.target, true);
        uint32_t written = 99;
        stream.Write("line one\n", 9, &written);
        EXPECT_EQ(written, 9u);
        ASSERT_EQ(ui.messages.size(), row.commands.size());
        for (size_t i = 0; i < row.commands.size(); ++i)
            EXPECT_EQ(ui.messages[i].command, row.commands[i]);
        const VhUIRecorder::Message& last = ui.messages.back();
        EXPECT_EQ(last.command, row.sentCommand);
        EXPECT_EQ(last.target, row.target);
        EXPECT_EQ(last.value1, 0);
        EXPECT_EQ(last.text, "line one\n");
        if (row.clearFirst)
        {
            EXPECT_EQ(ui.messages[0].text, "");
            EXPECT_EQ(ui.messages[0].target, 0);
        }
    }
}

TEST(VhAddLogOutputStream, SwitchedOffWritesNothing)
{
    VhUIRecorder ui;
    VhAddLogOutputStream stream(true, 0, 0, false);
    // A value the write would not store, so an untouched count shows.
    uint32_t written = 99;
    stream.Write("text", 4, &written);
    EXPECT_EQ(written, 99u);
    EXPECT_TRUE(ui.messages.empty());
    stream.SetEnabled(true);
    stream.Write("text", 4, &written);
    EXPECT_EQ(written, 4u);
    // The clear and the text. The write made while switched off did not use up the clear.
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(VhAddLogOutputStream, ProcessWideInstanceStartsSwitchedOff)
{
    VhUIRecorder ui;
    VhAddLogOutputStream* stream = VhGetAddLogOutputStream();
    ASSERT_EQ(stream, VhGetAddLogOutputStream());
    EXPECT_FALSE(stream->IsEnabled());
    uint32_t written = 0;
    stream->Write("x", 1, &written);
    EXPECT_TRUE(ui.messages.empty());
}
