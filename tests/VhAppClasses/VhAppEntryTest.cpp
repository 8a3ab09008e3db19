/*
 * Sends calls through VhCallApp into a running application and checks what comes back and what the
 * user sees. The call becomes a message, the Thrower endpoint receives it and runs the test's
 * action, and an exception from there turns into a result code and, for most cases, an alert that
 * the VhUIRecorder captures. The path exists only while a VhApplication is alive, so each test
 * that needs it creates one first.
 */
#include "VhAppEntry.h"
#include "VhApplication.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace
{
// An endpoint whose handler does whatever the test asks, taking every message.
class Thrower : public VhCommObject
{
public:
    Thrower() : VhCommObject(0, true) {}
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Counted before the action runs, so a message whose action throws still counts.
        ++handled;
        if (action) action(message);
        return 0;
    }
    std::function<void(const VhCommMessage&)> action;
    int32_t handled = 0;
};

// One failure and its expected outcome. The result is what the caller gets back; value1, value2
// and text belong to the alert and are compared only when shown is true.
struct ErrorCase
{
    const char* name;
    std::function<void()> fail;
    int32_t result;
    bool shown;
    int32_t value1;
    int32_t value2;
    // What the user reads: the message, without the code, the file or the line.
    std::string text;
};

TEST(VhAppEntryTest, FailuresReachTheUserInterfaceAsAlerts)
{
    // Positive codes below 10000 travel in value1 with 10000 added, so 5 gives 10005 and 9999
    // gives 19999. Code 10000, negative codes and VhSettingLocked send 0 there, while value2 keeps
    // the plain code. An exception that is no VhError returns -1 but alerts as code 2, hence
    // 10002.
    const ErrorCase cases[] = {
        {"engine error", [] { throw VhError(5, "broken buffer", "x.cpp", 0); }, 5, true, 10005, 5,
         "broken buffer"},
        {"engine error with a line", [] { throw VhError(7, "index", "x.cpp", 12); }, 7, true, 10007,
         7, "index"},
        {"a bare throw reads as a sentence for its code",
         [] { throw VhError(VhMissingICCTag, "VhMissingICCTag", "x.cpp", 340); }, 32, true, 10032,
         32, "The profile lacks a tag this work needs"},
        {"locked setting shows its text alone",
         [] { throw VhError(VhSettingLocked, "This setting cannot be changed", "x.cpp", 3); }, 72,
         true, 0, 72, "This setting cannot be changed"},
        {"code 9999 still offset", [] { throw VhError(9999, "big", "x.cpp", 0); }, 9999, true,
         19999, 9999, "big"},
        {"code 10000 not offset", [] { throw VhError(10000, "bigger", "x.cpp", 0); }, 10000, true,
         0, 10000, "bigger"},
        {"negative code not offset", [] { throw VhError(-3, "minus", "x.cpp", 0); }, -3, true, 0,
         -3, "minus"},
        {"user cancel is silent", [] { throw VhError(VhCancel, "VhCancel", "x.cpp", 1); }, 56,
         false, 0, 0, ""},
        {"code 0 is silent", [] { throw VhError(0, "none", "x.cpp", 1); }, 0, false, 0, 0, ""},
        {"standard exception", [] { throw std::runtime_error("disk on fire"); }, -1, true, 10002, 2,
         "disk on fire"},
        {"anything else", [] { throw 42; }, -1, true, 10002, 2, "Unknown error"},
        {"no failure", [] {}, 0, false, 0, 0, ""},
    };
    VhApplication application;
    Thrower thrower;
    for (const ErrorCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        thrower.action = [&row](const VhCommMessage&) { row.fail(); };
        EXPECT_EQ(VhCallApp(4200, 0, "", 0, 0), row.result);
        const auto alerts = ui.WithCommand(VhShowAlert);
        ASSERT_EQ(alerts.size(), row.shown ? 1u : 0u);
        EXPECT_EQ(ui.messages.size(), alerts.size());
        if (!row.shown) continue;
        EXPECT_EQ(alerts[0].target, 0);
        EXPECT_EQ(alerts[0].value1, row.value1);
        EXPECT_EQ(alerts[0].value2, row.value2);
        EXPECT_EQ(alerts[0].text, row.text);
    }
}

TEST(VhAppEntryTest, TheRecordIsRebuiltFromTheArgumentOrder)
{
    VhApplication application;
    Thrower thrower;
    VhCommMessage seen;
    thrower.action = [&seen](const VhCommMessage& message) { seen = message; };
    // The order is command, value2, text, value1, target. Different numbers on either side of the
    // text would reveal a swap.
    EXPECT_EQ(AppMessageEntry(4121, 22, "path", 11, 0), 0);
    EXPECT_EQ(seen.GetCommand(), 4121);
    EXPECT_EQ(seen.GetValue2(), 22);
    EXPECT_EQ(seen.GetValue1(), 11);
    EXPECT_EQ(seen.GetTarget(), 0);
    EXPECT_STREQ(seen.GetText().CStr(), "path");
    EXPECT_EQ(AppMessageEntry(1, 0, nullptr, 0, 0), 0);
    EXPECT_TRUE(seen.GetText().IsEmpty());
}

TEST(VhAppEntryTest, TheFirstApplicationInstallsTheEntryUntilItGoes)
{
    EXPECT_EQ(VhGetApplication(), nullptr);
    Thrower thrower;
    // Without an application the call answers 1 and never reaches the endpoint, which is why
    // handled is still only 1 after the later successful call.
    EXPECT_EQ(VhCallApp(1, 0, "", 0, 0), 1);
    {
        VhApplication first;
        EXPECT_EQ(VhGetApplication(), &first);
        EXPECT_EQ(first.GetPartner(), 0);
        {
            // The second application neither takes over nor, when this block destroys it, removes
            // the first one's entry: the call below still gets through.
            VhApplication second;
            EXPECT_EQ(VhGetApplication(), &first);
        }
        EXPECT_EQ(VhSetAppCommFunc(&AppMessageEntry), &AppMessageEntry);
        EXPECT_EQ(VhCallApp(1, 0, "", 0, 0), 0);
        EXPECT_EQ(thrower.handled, 1);
    }
    EXPECT_EQ(VhGetApplication(), nullptr);
    EXPECT_EQ(VhCallApp(1, 0, "", 0, 0), 1);
    EXPECT_EQ(thrower.handled, 1);
}

TEST(VhAppEntryTest, ShowErrorAddressesTheGivenTarget)
{
    VhApplication application;
    VhUIRecorder ui;
    // The same 10000 offset as on the entry's path, but with the target chosen by the caller
    // instead of 0.
    application.ShowError(VhError(18, "file", "x.cpp", 0), 77);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhShowAlert);
    EXPECT_EQ(ui.messages[0].target, 77);
    EXPECT_EQ(ui.messages[0].value1, 10018);
    EXPECT_EQ(ui.messages[0].text, "file");
}
} // namespace
