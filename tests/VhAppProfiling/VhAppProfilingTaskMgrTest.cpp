/*
 * Opens the task manager through the factory of command 11130, drives it with broadcast commands
 * and checks which window it holds and what reaches the UI recorder. MakeWindow takes the place of
 * the factory registered for command 4120, so a 4120 sent to the manager yields a model the tests
 * can follow by its handle. Factory registrations outlive a test, so whoever swaps one has to put
 * the earlier one back.
 */
#include "VhAppProfilingTaskMgr.h"

#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhObjectMgr.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A profiling window that opens itself in its owner's window with command 4121. Each one is
// listed under a name of its own, so only the manager's drop can take it out of the list.
VhCommObject* MakeWindow(int32_t owner)
{
    VhCommObject* model = new VhCommObject(0, true);
    model->SetPartner(owner);
    model->SendToUI(VhCommMessage(4121, owner, model->GetHandle()));
    VhObjectMgr::Instance()->Add(VhString::Format("window %d", model->GetHandle()), "tasks", model,
                                 false);
    return model;
}

class VhAppProfilingTaskMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = VhRegisterTaskWindowFactory(4120, &MakeWindow);
        const VhCommandFactory factory = VhFindCommandFactory(11130);
        ASSERT_NE(factory, nullptr);
        factory(VhCommMessage(11130, 0, 0));
        const auto opens = ui.WithCommand(11130);
        ASSERT_EQ(opens.size(), 1u);
        // The open message carries the new window's handle in value1, which is the tests' only way
        // to the manager.
        handle = opens[0].value1;
        manager = static_cast<VhAppProfilingTaskMgr*>(VhCommObject::FromHandle(handle));
    }
    void TearDown() override
    {
        // A test may have closed the manager already, so the handle is looked up before a close is
        // sent.
        if (VhCommObject::FromHandle(handle)) Send(VhCloseWindow);
        VhRegisterTaskWindowFactory(4120, previous);
    }
    void Send(int32_t command) { VhCommObject::Broadcast(VhCommMessage(command, handle, 0)); }

    VhUIRecorder ui;
    VhTaskWindowFactory previous = nullptr;
    int32_t handle = 0;
    VhAppProfilingTaskMgr* manager = nullptr;
};
} // namespace

TEST_F(VhAppProfilingTaskMgrTest, OpensAWindowInsideItselfAndReplacesTheOneItHeld)
{
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetPartner(), handle);
    Send(4120);
    VhCommObject* first = manager->GetModel();
    ASSERT_NE(first, nullptr);
    // The next 4120 destroys this model, so the number is kept: the pointer must not be used after
    // that.
    const int32_t firstHandle = first->GetHandle();
    const auto opens = ui.WithCommand(4121);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, handle);
    EXPECT_EQ(first->GetPartner(), handle);

    Send(4120);
    EXPECT_EQ(VhCommObject::FromHandle(firstHandle), nullptr);
    // The first window has left the list and the second has joined it, which leaves one entry.
    EXPECT_EQ(VhObjectMgr::Instance()->Count("", "tasks", nullptr), 1);
    const int32_t secondHandle = manager->GetModel()->GetHandle();

    Send(VhCloseWindow);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    // The model's reference in the object manager keeps it; the manager released its own.
    EXPECT_NE(VhCommObject::FromHandle(secondHandle), nullptr);
    VhObjectMgr::Instance()->RemoveMatching("", "tasks", nullptr);
    EXPECT_EQ(VhCommObject::FromHandle(secondHandle), nullptr);
    // One close in all, aimed at the manager: the window inside it gets none of its own.
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, handle);
}

TEST_F(VhAppProfilingTaskMgrTest, AWindowWithoutRegistrationIsNotFoundByCommand)
{
    // As in a build without the device-link window.
    const VhTaskWindowFactory registered = VhRegisterTaskWindowFactory(4230, nullptr);
    const VhError error = VhErrorOf([&] { Send(4230); });
    // Put back before the checks, so that a failing one can't leave 4230 unregistered for later
    // tests.
    VhRegisterTaskWindowFactory(4230, registered);
    EXPECT_EQ(error.GetCode(), VhNotFound);
    EXPECT_NE(std::string(error.GetText()).find("4230"), std::string::npos);
    EXPECT_EQ(manager->GetModel(), nullptr);
}
