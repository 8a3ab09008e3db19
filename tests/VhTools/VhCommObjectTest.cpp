#include "VhCommBoundary.h"
#include "VhCommObject.h"
#include "VhCommandNames.h"
#include "VhError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A model-like endpoint addressed by its own handle, recording what reaches it.
class Probe : public VhCommObject
{
public:
    explicit Probe(std::vector<std::string>* log = nullptr, const char* name = "")
        : VhCommObject(0, true), m_Log(log), m_Name(name)
    {
        SetPartner(GetHandle());
    }

    int32_t HandleMessage(const VhCommMessage& message) override
    {
        ++received;
        if (m_Log) m_Log->push_back(m_Name);
        if (onMessage) onMessage(message);
        return 0;
    }

    int32_t received = 0;
    std::function<void(const VhCommMessage&)> onMessage;

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
};

// Notes how the endpoint looked when its last reference went.
class Watched : public VhCommObject
{
public:
    explicit Watched(bool* wasRegistered, int32_t* partner)
        : VhCommObject(0, true), m_WasRegistered(wasRegistered), m_PartnerAtEnd(partner)
    {
        SetPartner(GetHandle());
    }
    ~Watched() override
    {
        *m_WasRegistered = IsRegistered(this);
        *m_PartnerAtEnd = GetPartner();
    }
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        if (message.GetCommand() == VhCloseWindow) Release();
        return 0;
    }

private:
    bool* m_WasRegistered;
    int32_t* m_PartnerAtEnd;
};

int32_t CountLine(const VhString& dump)
{
    int32_t count = -1;
    std::sscanf(dump.CStr(), "%d VhCommObjects", &count);
    return count;
}

// The registry is process-wide: every test must leave it empty.
class VhCommObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CountLine(VhCommObject::DumpRegistry()), 0); }
    void TearDown() override { EXPECT_EQ(CountLine(VhCommObject::DumpRegistry()), 0); }
};

TEST_F(VhCommObjectTest, TargetZeroReachesEveryEndpointAndAHandleOnlyItsOwn)
{
    Probe a;
    Probe b;
    VhCommObject plain; // partner 0: takes only messages to every endpoint
    EXPECT_NE(a.GetHandle(), b.GetHandle());
    EXPECT_GT(a.GetHandle(), 0);
    EXPECT_EQ(plain.GetPartner(), 0);
    EXPECT_GT(plain.GetHandle(), 0);

    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, 0, 0));
    EXPECT_EQ(a.received, 1);
    EXPECT_EQ(b.received, 1);

    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, b.GetHandle(), 0));
    EXPECT_EQ(a.received, 1);
    EXPECT_EQ(b.received, 2);

    // A handle that nobody holds reaches nobody.
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, -1, 0));
    EXPECT_EQ(a.received + b.received, 3);
}

TEST_F(VhCommObjectTest, HandlesFindTheirEndpointWhileItLives)
{
    int32_t handle = 0;
    {
        Probe probe;
        handle = probe.GetHandle();
        EXPECT_EQ(VhCommObject::FromHandle(handle), &probe);
    }
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    EXPECT_EQ(VhCommObject::FromHandle(0), nullptr);
}

TEST_F(VhCommObjectTest, TheArrayGrowsByTwiceItsLengthPlusTen)
{
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 10; ++i)
        probes.push_back(std::make_unique<Probe>());
    EXPECT_EQ(CountLine(VhCommObject::DumpRegistry()), 10);
    probes.push_back(std::make_unique<Probe>());
    const VhString dump = VhCommObject::DumpRegistry();
    EXPECT_EQ(CountLine(dump), 30);
    // Eleven lines after the count line: slots 0 to 10.
    EXPECT_NE(std::string(dump.CStr()).find("\n10:\t"), std::string::npos);
    EXPECT_EQ(std::string(dump.CStr()).find("\n11:\t"), std::string::npos);

    // Slots are reused lowest first and never moved.
    const Probe* third = probes[2].get();
    probes[2].reset();
    EXPECT_FALSE(VhCommObject::IsRegistered(third));
    probes.push_back(std::make_unique<Probe>());
    EXPECT_NE(std::string(VhCommObject::DumpRegistry().CStr()).find("\n2:\t"), std::string::npos);
    EXPECT_EQ(CountLine(VhCommObject::DumpRegistry()), 30);
}

TEST_F(VhCommObjectTest, DumpListsSlotPartnerAndTypeName)
{
    Probe probe;
    VhCommObject plain;
    char expected[200];
    std::snprintf(
        expected, sizeof(expected),
        "10 VhCommObjects\n0:\t%08x\t(anonymous namespace)::Probe\n1:\t00000000\tVhCommObject\n",
        static_cast<uint32_t>(probe.GetHandle()));
    EXPECT_STREQ(VhCommObject::DumpRegistry().CStr(), expected);
}

TEST_F(VhCommObjectTest, RegisteringTwiceAndUnregisteringStrangersChangeNothing)
{
    VhCommObject unregistered(0, false);
    EXPECT_FALSE(VhCommObject::IsRegistered(&unregistered));
    EXPECT_FALSE(VhCommObject::IsRegistered(nullptr));
    Probe probe;
    VhCommObject::Register(&probe);
    EXPECT_EQ(VhString(VhCommObject::DumpRegistry()).Find("1:"), -1);
    VhCommObject::Unregister(&unregistered);
    EXPECT_TRUE(VhCommObject::IsRegistered(&probe));
}

TEST_F(VhCommObjectTest, TheLastReleaseLeavesTheRegistryFirst)
{
    bool wasRegistered = true;
    int32_t partner = -7;
    Watched* endpoint = new Watched(&wasRegistered, &partner);
    endpoint->Retain();
    endpoint->Release();
    EXPECT_TRUE(VhCommObject::IsRegistered(endpoint));
    endpoint->Release();
    EXPECT_FALSE(wasRegistered);
    EXPECT_EQ(partner, 0);
}

TEST_F(VhCommObjectTest, AnEndpointThatReleasesItselfWhileHandlingIsNotTouchedAfterwards)
{
    std::vector<std::string> log;
    bool wasRegistered = true;
    int32_t partner = -7;
    Probe before(&log, "before");
    new Watched(&wasRegistered, &partner);
    Probe after(&log, "after");
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, 0, 0));
    EXPECT_FALSE(wasRegistered);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(VhCommObjectTest, EndpointsMadeDuringABroadcastSeeItOnlyAboveTheCurrentSlot)
{
    std::vector<std::string> log;
    auto gap = std::make_unique<Probe>(&log, "gap");
    Probe maker(&log, "maker");
    std::unique_ptr<Probe> low;
    std::unique_ptr<Probe> high;
    gap.reset(); // slot 0 is free now
    maker.onMessage = [&](const VhCommMessage&)
    {
        if (low) return;
        low = std::make_unique<Probe>(&log, "low");   // reuses slot 0, below the current one
        high = std::make_unique<Probe>(&log, "high"); // slot 2, above it
    };
    VhCommObject::Broadcast(VhCommMessage(VhQuit, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"maker", "high"}));
}

TEST_F(VhCommObjectTest, AnExceptionEndsTheBroadcastAndPassesOn)
{
    std::vector<std::string> log;
    Probe thrower(&log, "thrower");
    Probe next(&log, "next");
    thrower.onMessage = [](const VhCommMessage&) { VH_THROW(VhArgErr); };
    try
    {
        VhCommObject::Broadcast(VhCommMessage(VhQuit, 0, 0));
        FAIL() << "no exception";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhArgErr);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"thrower"}));
    EXPECT_EQ(thrower.GetRefCount(), 1);
    thrower.onMessage = nullptr;
    // The depth came back down: the broadcast after the failure works as before.
    VhCommObject::Broadcast(VhCommMessage(VhQuit, 0, 0));
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(VhCommObjectTest, InsideABroadcastTheArrayStaysUntilItEnds)
{
    VhString inside;
    auto* probe = new Probe();
    probe->onMessage = [&](const VhCommMessage&)
    {
        VhCommObject::Unregister(probe);
        probe->Release(); // deleted when the broadcast lets go of it
        VhCommObject* other = new VhCommObject();
        other->Release();
        inside = VhCommObject::DumpRegistry();
    };
    VhCommObject::Broadcast(VhCommMessage(VhQuit, 0, 0));
    EXPECT_STREQ(inside.CStr(), "10 VhCommObjects\n");
    EXPECT_STREQ(VhCommObject::DumpRegistry().CStr(), "10 VhCommObjects\n");
    // The next endpoint to leave outside a broadcast frees it.
    VhCommObject* last = new VhCommObject();
    last->Release();
}

// Records what an endpoint sends, in the argument order of the message functions.
std::vector<std::string> g_Sent;
int32_t RecordSend(int32_t command, int32_t value2, const char* text, int32_t value1,
                   int32_t target)
{
    char line[200];
    std::snprintf(line, sizeof(line), "%d %d %s %d %d", command, value2, text, value1, target);
    g_Sent.push_back(line);
    return 23;
}

TEST_F(VhCommObjectTest, SendingPassesTheFieldsInTheBoundaryOrder)
{
    g_Sent.clear();
    VhCommSetSendFunctions(&RecordSend, &RecordSend);
    Probe probe;
    EXPECT_EQ(probe.SendToUI(VhCommMessage(1001, 4, 10005, "Error=5", 5)), 23);
    EXPECT_EQ(probe.SendToApp(VhCommMessage(1006, 8, 1, "", 2)), 23);
    VhCommSetSendFunctions(nullptr, nullptr);
    EXPECT_EQ(g_Sent, (std::vector<std::string>{"1001 5 Error=5 10005 4", "1006 2  1 8"}));
    EXPECT_EQ(VhCommGetSendToApp(), &VhCallApp);
    EXPECT_EQ(VhCommGetSendToUI(), &VhCallUI);
}

TEST(VhCommMessageTest, TheConstructorTakesTheTextBeforeValue2)
{
    const VhCommMessage empty;
    EXPECT_EQ(empty.GetCommand(), 0);
    EXPECT_EQ(empty.GetTarget(), 0);
    EXPECT_EQ(empty.GetValue1(), 0);
    EXPECT_EQ(empty.GetValue2(), 0);
    EXPECT_TRUE(empty.GetText().IsEmpty());

    VhCommMessage message(1008, 3, 17, "Select ICC-Profile", -4);
    EXPECT_EQ(message.GetCommand(), 1008);
    EXPECT_EQ(message.GetTarget(), 3);
    EXPECT_EQ(message.GetValue1(), 17);
    EXPECT_EQ(message.GetValue2(), -4);
    EXPECT_STREQ(message.GetText().CStr(), "Select ICC-Profile");

    const VhCommMessage copy = message;
    message.Set(1, 2, 3, "other", 4);
    message.SetText("changed");
    EXPECT_STREQ(copy.GetText().CStr(), "Select ICC-Profile");
    EXPECT_EQ(message.GetValue2(), 4);
    EXPECT_STREQ(message.GetText().CStr(), "changed");
}
} // namespace

TEST_F(VhCommObjectTest, TheBroadcastDepthCountsNestedDeliveriesAndComesBackAfterAnException)
{
    EXPECT_EQ(VhCommObject::GetBroadcastDepth(), 0);
    Probe outer;
    std::vector<int32_t> seen;
    outer.onMessage = [&](const VhCommMessage& message)
    {
        seen.push_back(VhCommObject::GetBroadcastDepth());
        if (message.GetCommand() == VhQuit)
            VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, outer.GetHandle(), 0));
        if (message.GetCommand() == VhCut) VH_THROW(VhArgErr);
    };
    VhCommObject::Broadcast(VhCommMessage(VhQuit, 0, 0));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(VhCommObject::GetBroadcastDepth(), 0);
    EXPECT_THROW(VhCommObject::Broadcast(VhCommMessage(VhCut, 0, 0)), VhError);
    EXPECT_EQ(VhCommObject::GetBroadcastDepth(), 0);
}
