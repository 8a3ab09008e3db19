/*
 * Checks the table that maps command numbers to factory functions: entry by a static object,
 * lookup, replacement and removal. The two counting functions share g_Calls and g_LastValue, so
 * the test that reads them resets the counter first. The splash test runs a factory that none of
 * these tests registers.
 */
#include "VhCommandFactory.h"

#include "VhAppSplashDlg.h"
#include "VhCommandNames.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

namespace
{
int g_Calls = 0;
int32_t g_LastValue = 0;

void CountA(const VhCommMessage& message)
{
    ++g_Calls;
    g_LastValue = message.GetValue1();
}

void CountB(const VhCommMessage&)
{
    // Adds 100 where CountA adds 1, so the total shows which one ran: 1 after CountA, then 101
    // after CountB.
    g_Calls += 100;
}

// A family registering itself the way window models do.
VhCommandRegistration g_Registration(64001, &CountA);
} // namespace

TEST(VhCommandFactory, StaticRegistrationFindsItsFactory)
{
    EXPECT_EQ(VhFindCommandFactory(64001), &CountA);
    EXPECT_EQ(VhFindCommandFactory(64002), nullptr);
}

TEST(VhCommandFactory, ReplaceAndRemove)
{
    g_Calls = 0;
    EXPECT_EQ(VhRegisterCommandFactory(64010, &CountA), nullptr);
    VhFindCommandFactory(64010)(VhCommMessage(64010, 0, 7));
    EXPECT_EQ(g_Calls, 1);
    EXPECT_EQ(g_LastValue, 7);
    EXPECT_EQ(VhRegisterCommandFactory(64010, &CountB), &CountA);
    VhFindCommandFactory(64010)(VhCommMessage(64010, 0, 0));
    EXPECT_EQ(g_Calls, 101);
    // A null factory removes the entry and returns the one it held; removing again returns null.
    EXPECT_EQ(VhRegisterCommandFactory(64010, nullptr), &CountB);
    EXPECT_EQ(VhFindCommandFactory(64010), nullptr);
    EXPECT_EQ(VhRegisterCommandFactory(64010, nullptr), nullptr);
}

TEST(VhCommandFactory, SplashCommandMakesAndShowsTheSplash)
{
    const VhCommandFactory factory = VhFindCommandFactory(VhShowSplash);
    ASSERT_NE(factory, nullptr);
    VhUIRecorder ui;
    factory(VhCommMessage(VhShowSplash, 0, 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhShowSplash);
    VhCommObject* splash = VhCommObject::FromHandle(ui.messages[0].value1);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(static_cast<VhAppSplashDlg*>(splash)->GetDisplayTime(), 5000u);
    // The handle must stop resolving once the close command has gone out.
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, ui.messages[0].value1, 0));
    EXPECT_EQ(VhCommObject::FromHandle(ui.messages[0].value1), nullptr);
}
