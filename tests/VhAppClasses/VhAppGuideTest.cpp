/*
 * Steers a guide, a row of panels of which one is current, by sending messages to its handle, and
 * compares two traces: the calls its panels receive, which LogPanel writes into one shared log,
 * and the messages the guide sends out, which VhUIRecorder captures. ThreeGuide supplies the
 * panels when the guide starts. The fixture starts a guide and then empties both traces, so a test
 * sees only what it caused itself. Closing hands the panels' settings to the application's
 * preferences, which the last tests read back or make fail.
 */
#include "VhAppGuide.h"

#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t Next = 4700;
constexpr int32_t Jump = 4702;

// Writes what the guide asks of it into a shared log, one word per call.
class LogPanel : public VhAppPanel
{
public:
    // The id doubles as the command that shows the panel, with id + 1 as its value1: panel 100 is
    // shown by command 100 carrying 101.
    LogPanel(VhAppGuide* guide, int32_t id, std::vector<std::string>& log)
        : VhAppPanel(guide, guide->GetHandle(), id, id + 1), m_Log(log)
    {
    }
    void Activate() override
    {
        m_Log.push_back("activate " + std::to_string(m_PanelId));
        // Thrown after the log entry but before the base class's part, so the attempt is on record
        // although the panel was not activated. A code of 0 means no failure.
        if (failActivate) VH_THROW_MSG(failActivate, "no instrument");
        VhAppPanel::Activate();
    }
    void Deactivate() override
    {
        m_Log.push_back("deactivate " + std::to_string(m_PanelId));
        VhAppPanel::Deactivate();
    }
    void Commit() override { m_Log.push_back("commit " + std::to_string(m_PanelId)); }
    bool CanDeActivate(bool forward) override
    {
        // The sign records the direction: leave+ when moving forward, leave- when moving back.
        m_Log.push_back(std::string(forward ? "leave+ " : "leave- ") + std::to_string(m_PanelId));
        return mayLeave;
    }
    void SaveSettings(VhDataBase& settings) override
    {
        // Fails before this panel has stored anything.
        if (failSave) VH_THROW_MSG(failSave, "settings locked");
        // Panel 200 stores Panel200 = 200 and a nested Sub200 with Inner = deep. The close test
        // reads such entries back by paths that begin with GuideSettings.
        settings.SetLong(VhString::Format("Panel%d", m_PanelId), m_PanelId);
        VhDataBase* sub = new VhDataBase();
        sub->SetString("Inner", "deep");
        settings.SetSubDataBase(VhString::Format("Sub%d", m_PanelId), sub, true);
    }
    void LoadSettings(VhDataBase& settings) override
    {
        // Logs "load none" when the settings hold no Seen entry, so a test can tell whether stored
        // settings arrived.
        m_Log.push_back("load " + std::string(settings.GetString("Seen", "none").CStr()));
    }

    bool mayLeave = true;
    int32_t failActivate = 0;
    int32_t failSave = 0;

private:
    // Refers to the log inside the ThreeGuide that made the panel, so a panel must not write once
    // that guide's members are destroyed.
    std::vector<std::string>& m_Log;
};

// Three panels with the ids 100, 200 and 300.
class ThreeGuide : public VhAppGuide
{
public:
    // Reached through Start, so panels is empty until then. Afterwards index i holds the panel
    // with id 100 * (i + 1).
    void CreatePanels() override
    {
        for (int32_t id : {100, 200, 300})
        {
            panels.push_back(new LogPanel(this, id, log));
            AddPanel(panels.back());
        }
    }
    std::vector<std::string> log;
    std::vector<LogPanel*> panels;
};

class VhAppGuideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application.SetPrefsName("GuideApp");
        guide = new ThreeGuide();
        guide->Start(11000);
        // Kept as a number because closing destroys the guide and leaves the pointer dangling.
        // TearDown looks this handle up before it touches the guide.
        m_Handle = guide->GetHandle();
        ui.messages.clear();
        guide->log.clear();
    }
    void TearDown() override
    {
        if (VhCommObject::FromHandle(m_Handle)) guide->Release();
    }
    int32_t handle() const { return m_Handle; }
    void Send(int32_t command, int32_t value1 = 0)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle(), value1));
    }
    // Returns the text of the newest message about the command, "1" for on and "0" for off. The
    // "?" means none was sent and matches neither.
    std::string Supports(int32_t command) const
    {
        std::string last = "?";
        for (const auto& message : ui.WithCommand(VhSupportsCommand))
            if (message.value1 == command) last = message.text;
        return last;
    }

    VhUIRecorder ui;
    VhApplication application;
    ThreeGuide* guide = nullptr;
    int32_t m_Handle = 0;
};
} // namespace

TEST(VhAppGuide, StartOpensAnnouncesEveryPanelAndShowsTheFirst)
{
    VhUIRecorder ui;
    ThreeGuide* guide = new ThreeGuide();
    EXPECT_EQ(guide->GetPartner(), guide->GetHandle());
    guide->Start(11000);
    ASSERT_GE(ui.messages.size(), 6u);
    EXPECT_EQ(ui.messages[0].command, 11000);
    EXPECT_EQ(ui.messages[0].target, 0);
    EXPECT_EQ(ui.messages[0].value1, guide->GetHandle());
    const auto enables = ui.WithCommand(VhGuideEnablePanel);
    ASSERT_EQ(enables.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(enables[i].value1, int32_t(100 * (i + 1)));
        EXPECT_EQ(enables[i].target, guide->GetHandle());
    }
    const auto shows = ui.WithCommand(100);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].value1, 101);
    EXPECT_TRUE(guide->panels[0]->IsActive());
    // First panel: Back off, Next on.
    const auto supports = ui.WithCommand(VhSupportsCommand);
    ASSERT_EQ(supports.size(), 2u);
    EXPECT_EQ(supports[0].value1, VhGuidePrevPanel);
    EXPECT_EQ(supports[0].text, "0");
    EXPECT_EQ(supports[1].value1, Next);
    EXPECT_EQ(supports[1].text, "1");
    guide->Release();
}

TEST(VhAppGuide, StartWithoutPanelsIsAnIndexError)
{
    VhUIRecorder ui;
    VhAppGuide* guide = new VhAppGuide();
    // Without panels there is no first one to show. The failed Start leaves the guide alive, so
    // the test releases it.
    EXPECT_EQ(VhErrorCodeOf([&] { guide->Start(11000); }), VhIndexError);
    guide->Release();
}

TEST_F(VhAppGuideTest, NextAndBackFollowTheBaseRules)
{
    struct Row
    {
        const char* name;
        int32_t command;
        int32_t expectedIndex;
        const char* back;
        const char* next;
    };
    // The rows share one guide, and each starts where the row before ended, so their order
    // matters.
    const Row rows[] = {
        {"next to 1", Next, 1, "1", "1"},
        {"next to 2", Next, 2, "1", "0"},
        {"next on the last stays", Next, 2, "1", "0"},
        {"back to 1", VhGuidePrevPanel, 1, "1", "1"},
        {"back to 0", VhGuidePrevPanel, 0, "0", "1"},
        {"back on the first stays", VhGuidePrevPanel, 0, "0", "1"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        Send(row.command);
        EXPECT_EQ(guide->GetCurrentIndex(), row.expectedIndex);
        // A jump message goes out even when the index does not change. Its value1 is the panel's
        // index, whereas a jump sent to the guide carries a panel id.
        const auto jumps = ui.WithCommand(Jump);
        ASSERT_EQ(jumps.size(), 1u);
        EXPECT_EQ(jumps[0].value1, row.expectedIndex);
        EXPECT_EQ(Supports(VhGuidePrevPanel), row.back);
        EXPECT_EQ(Supports(Next), row.next);
    }
}

TEST_F(VhAppGuideTest, NextOnTheLastPanelReactivatesItWithoutAskingTwice)
{
    Send(Next);
    Send(Next);
    guide->log.clear();
    Send(Next);
    // No deactivate appears: the last panel is asked, committed and activated again while it stays
    // current.
    const std::vector<std::string> expected = {"leave+ 300", "commit 300", "activate 300"};
    EXPECT_EQ(guide->log, expected);
}

TEST_F(VhAppGuideTest, APanelThatRefusesKeepsTheGuideWhereItIs)
{
    guide->panels[0]->mayLeave = false;
    Send(Next);
    EXPECT_EQ(guide->GetCurrentIndex(), 0);
    // The refusal comes before any commit, so Next asks first and commits afterwards. A jump does
    // it the other way round.
    const std::vector<std::string> expected = {"leave+ 100"};
    EXPECT_EQ(guide->log, expected);
    EXPECT_TRUE(ui.WithCommand(Jump).empty());
}

TEST_F(VhAppGuideTest, JumpCommitsOncePerScannedPanelWhateverTheCurrentOne)
{
    Send(Next);
    guide->log.clear();
    Send(Jump, 300);
    // The guide looks through its panels in order and commits the current one at each step: three
    // times to find 300, once to find 100. Only then does it ask whether the panel may be left.
    const std::vector<std::string> expected = {"commit 200", "commit 200",     "commit 200",
                                               "leave+ 200", "deactivate 200", "activate 300"};
    EXPECT_EQ(guide->log, expected);
    EXPECT_EQ(guide->GetCurrentIndex(), 2);

    guide->log.clear();
    Send(Jump, 100);
    const std::vector<std::string> back = {"commit 300", "leave- 300", "deactivate 300",
                                           "activate 100"};
    EXPECT_EQ(guide->log, back);

    guide->log.clear();
    ui.messages.clear();
    Send(Jump, 999);
    // All three panels are looked at and none matches, so the commits happen but nobody is asked
    // to leave and no jump message goes out.
    const std::vector<std::string> unknown = {"commit 100", "commit 100", "commit 100"};
    EXPECT_EQ(guide->log, unknown);
    EXPECT_EQ(guide->GetCurrentIndex(), 0);
    EXPECT_TRUE(ui.WithCommand(Jump).empty());

    // The current panel's own id re-activates it without asking.
    guide->log.clear();
    Send(Jump, 100);
    const std::vector<std::string> same = {"commit 100", "activate 100"};
    EXPECT_EQ(guide->log, same);
}

TEST_F(VhAppGuideTest, AnActivationErrorKeepsThePreviousPanelAndReachesTheUser)
{
    guide->panels[1]->failActivate = VhMeasDeviceNotFound;
    const VhError error = VhErrorOf([&] { Send(Next); });
    EXPECT_EQ(error.GetCode(), VhMeasDeviceNotFound);
    EXPECT_EQ(guide->GetCurrentIndex(), 0);
    EXPECT_TRUE(guide->panels[0]->IsActive());
    const auto jumps = ui.WithCommand(Jump);
    // Although the move failed, a jump message with index 0 tells the user interface which panel
    // is current again.
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].value1, 0);

    // A cancel stays silent.
    guide->panels[1]->failActivate = VhCancel;
    EXPECT_EQ(VhErrorCodeOf([&] { Send(Next); }), 0);
    EXPECT_EQ(guide->GetCurrentIndex(), 0);
}

TEST_F(VhAppGuideTest, CloseSavesTheSettingsIntoThePreferencesFile)
{
    const int32_t id = handle();
    Send(VhCloseWindow);
    EXPECT_EQ(VhCommObject::FromHandle(id), nullptr);
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, id);
    // Closing put the settings into the preferences in memory; this call writes them to the file
    // read next.
    application.SavePreferences();
    const std::string text =
        VhReadTestFile(VhFileSpec("GuideApp.prefs", VhFolderKindAppData).GetPath().CStr());
    VhDataBase back;
    back.ReadFromText(text.c_str());
    EXPECT_EQ(back.GetLong("GuideSettings/Panel300", 0), 300);
    EXPECT_STREQ(back.GetString("GuideSettings/Sub200/Inner", "").CStr(), "deep");

    // The next guide reads them back before its panels exist.
    application.GetPreferences()->SetString("GuideSettings/Seen", "yes");
    ThreeGuide* second = new ThreeGuide();
    second->Start(11000);
    second->LoadGuideSettings();
    EXPECT_EQ(second->log[0], "activate 100");
    EXPECT_EQ(second->log[1], "load yes");
    second->Release();
}

TEST_F(VhAppGuideTest, ASaveThatFailsStillClosesAndReachesTheUser)
{
    const int32_t id = handle();
    guide->panels[1]->failSave = VhFileWriteFailed;
    // The error reaches the sender, yet the handle is gone and the close message was sent, so a
    // failed save must not cut the closing short.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhCloseWindow); }), VhFileWriteFailed);
    EXPECT_EQ(VhCommObject::FromHandle(id), nullptr);
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, id);
}
