#include "VhwxProfileMgrObj.h"

#include "VhCommandNames.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

namespace
{
// Asks for a refresh while a message is being delivered to it.
class RefreshingEndpoint : public VhCommObject
{
public:
    explicit RefreshingEndpoint(VhwxProfileMgrObj* manager) : m_Manager(manager) {}
    int32_t HandleMessage(const VhCommMessage&) override
    {
        m_Manager->RefreshProfiles();
        return 0;
    }

private:
    VhwxProfileMgrObj* m_Manager;
};
} // namespace

TEST(VhwxProfileMgrObjTest, RefreshAsksTheModelUnlessAMessageIsBeingDelivered)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    VhStubEngine& engine = VhBoundStubEngine();
    VhwxProfileMgrObj manager;
    manager.SetPartner(55);
    manager.RefreshProfiles();
    std::vector<VhStubMessage> sent = engine.Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, VhUpdateICCProfiles);
    EXPECT_EQ(sent[0].target, 55);

    engine.Reset();
    RefreshingEndpoint endpoint(&manager);
    engine.CallUI(VhSupportsCommand, 0, 0, "", 0);
    EXPECT_TRUE(engine.Received().empty());
}
