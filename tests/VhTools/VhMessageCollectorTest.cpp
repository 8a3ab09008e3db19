#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMessageCollector.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(VhMessageCollectorTest, KeepsOnlyMessagesAddressedToItsOwnHandle)
{
    VhMessageCollector collector;
    VhMessageCollector other;
    EXPECT_EQ(collector.GetPartner(), collector.GetHandle());
    EXPECT_STREQ(collector.ClassName(), "VhCommObject");

    VhCommObject::Broadcast(VhCommMessage(VhReply, 0, 1, "to everybody"));
    VhCommObject::Broadcast(VhCommMessage(VhReply, other.GetHandle(), 2, "to the other"));
    VhCommObject::Broadcast(VhCommMessage(VhReply, collector.GetHandle(), 3, "mine", 9));
    ASSERT_EQ(collector.GetCount(), 1);
    const VhCommMessage answer = collector.GetMessage(0);
    EXPECT_EQ(answer.GetValue1(), 3);
    EXPECT_EQ(answer.GetValue2(), 9);
    EXPECT_STREQ(answer.GetText().CStr(), "mine");
    EXPECT_EQ(other.GetCount(), 1);

    collector.Clear();
    EXPECT_EQ(collector.GetCount(), 0);
}

TEST(VhMessageCollectorTest, BadIndicesThrowIndexError)
{
    VhMessageCollector collector;
    for (const int32_t index : {-1, 0, 1})
    {
        SCOPED_TRACE(index);
        try
        {
            collector.GetMessage(index);
            FAIL() << "no exception";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhIndexError);
        }
    }
    VhCommObject::Broadcast(VhCommMessage(VhReply, collector.GetHandle(), 0));
    EXPECT_NO_THROW(collector.GetMessage(0));
    EXPECT_THROW(collector.GetMessage(1), VhError);
}

// The engine side: what arrives through CallApp is broadcast.
int32_t EngineEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                    int32_t target)
{
    VhCommObject::Broadcast(VhCommMessage(command, target, value1, text, value2));
    return 0;
}

// The user interface answers a file request at once, to the handle in value1.
int32_t UserInterface(int32_t command, int32_t, const char* text, int32_t value1, int32_t)
{
    if (command == VhSelectLoadFile)
        VhCallApp(VhReply, 0, (std::string("/tmp/chosen.icc|") + text).c_str(), 1, value1);
    return 0;
}

TEST(VhMessageCollectorTest, TheAnswerIsCollectedWhenTheRequestReturns)
{
    VhSetAppCommFunc(&EngineEntry);
    VhSetUICommFunc(&UserInterface);
    VhMessageCollector collector;
    collector.Clear();
    collector.SendToUI(VhCommMessage(VhSelectLoadFile, 0, collector.GetHandle(),
                                     "Select ICC-Profile\t\tICC-Profiles (*.icc)|*.icc"));
    VhSetAppCommFunc(nullptr);
    VhSetUICommFunc(nullptr);
    ASSERT_EQ(collector.GetCount(), 1);
    EXPECT_EQ(collector.GetMessage(0).GetCommand(), VhReply);
    EXPECT_STREQ(collector.GetMessage(0).GetText().CStr(),
                 "/tmp/chosen.icc|Select ICC-Profile\t\tICC-Profiles (*.icc)|*.icc");
}
} // namespace
