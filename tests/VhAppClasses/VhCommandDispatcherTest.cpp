#include "VhCommandDispatcher.h"

#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A window model as the families make them: it owns itself, asks the user interface to open its
// window with its handle and goes when the window closes.
class TunerModel : public VhCommObject
{
public:
    TunerModel() : VhCommObject(0, true) { SetPartner(GetHandle()); }
    void Open() { SendToUI(VhCommMessage(4200, 0, GetHandle(), VhString(""), 0)); }
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        if (message.GetCommand() == VhCloseWindow) Release();
        return 0;
    }
};

void OpenTuner(const VhCommMessage&)
{
    (new TunerModel)->Open();
}

int g_Profiles = 0;
void OpenProfileManager(const VhCommMessage&)
{
    ++g_Profiles;
}

// The tuner and the profile manager are the families of this test besides the splash and the
// developer settings their own modules register.
VhCommandRegistration g_Tuner(4200, &OpenTuner);
VhCommandRegistration g_ProfileManager(5300, &OpenProfileManager);

// The application endpoint the dispatcher answers from.
class Application : public VhCommObject
{
public:
    Application() : VhCommObject(0, true) {}
};
} // namespace

TEST(VhCommandDispatcher, SupportsAnswersOnlyTheAskedCommandsWithAFactory)
{
    struct Row
    {
        const char* name;
        int32_t asked;
        bool answered;
    };
    const Row rows[] = {
        {"tuner, registered", 4200, true},
        {"optimiser, not registered", 4270, false},
        {"developer settings, registered by its module", 4650, true},
        {"gray profile, no factory", 12401, false},
        {"profile manager, registered but never asked about", 5300, false},
        {"splash, registered but never asked about", 1011, false},
        {"unknown", 77777, false},
    };
    Application application;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        EXPECT_TRUE(VhDispatchCommand(application, VhCommMessage(VhSupportsCommand, 0, row.asked)));
        if (!row.answered)
        {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].command, VhSupportsCommand);
        EXPECT_EQ(ui.messages[0].target, 0);
        EXPECT_EQ(ui.messages[0].value1, row.asked);
        EXPECT_EQ(ui.messages[0].value2, 0);
        EXPECT_EQ(ui.messages[0].text, "1");
    }
}

TEST(VhCommandDispatcher, TwoRequestsForARegisteredFamilyGiveTwoModels)
{
    Application application;
    VhUIRecorder ui;
    EXPECT_TRUE(VhDispatchCommand(application, VhCommMessage(4200, 0, 0)));
    EXPECT_TRUE(VhDispatchCommand(application, VhCommMessage(4200, 0, 0)));
    const std::vector<VhUIRecorder::Message> opened = ui.WithCommand(4200);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].value1, opened[1].value1);
    for (const VhUIRecorder::Message& message : opened)
    {
        EXPECT_EQ(message.target, 0);
        VhCommObject* model = VhCommObject::FromHandle(message.value1);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetRefCount(), 1);
        // Closing the window ends the model and takes it out of the registry.
        VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, message.value1, 0));
        EXPECT_EQ(VhCommObject::FromHandle(message.value1), nullptr);
    }
}

TEST(VhCommandDispatcher, AFamilyWithoutFactoryIsNotFoundAndNamed)
{
    Application application;
    VhUIRecorder ui;
    for (const int32_t command : {4270, 8100, 11000, 11130})
    {
        SCOPED_TRACE(command);
        const VhError error =
            VhErrorOf([&] { VhDispatchCommand(application, VhCommMessage(command, 0, 0)); });
        EXPECT_EQ(error.GetCode(), VhNotFound);
        EXPECT_NE(std::string(error.GetMessage()).find(std::to_string(command)), std::string::npos)
            << error.GetMessage();
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(VhCommandDispatcher, APageWithoutModelStaysInert)
{
    Application application;
    VhUIRecorder ui;
    for (const int32_t command : {4040, 4120, 4230, 4280, 12300})
        EXPECT_TRUE(VhDispatchCommand(application, VhCommMessage(command, 0, 0))) << command;
    EXPECT_TRUE(ui.messages.empty());
}

TEST(VhCommandDispatcher, OtherCommandsAreLeftToTheApplication)
{
    Application application;
    VhUIRecorder ui;
    g_Profiles = 0;
    EXPECT_TRUE(VhDispatchCommand(application, VhCommMessage(5300, 0, 0)));
    EXPECT_EQ(g_Profiles, 1);
    for (const int32_t command : {0, 12, 1013, 1018, 12401, 64123})
        EXPECT_FALSE(VhDispatchCommand(application, VhCommMessage(command, 0, 0))) << command;
    EXPECT_TRUE(ui.messages.empty());
}
