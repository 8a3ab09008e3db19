#include "VhwxApp.h"

#include "VhError.h"
#include "VhwxRadioBoxDialog.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

#include <optional>
#include <string>
#include <vector>

wxDEFINE_EVENT(VH_TEST_FAILING, wxCommandEvent);

namespace
{
class VhwxAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_App = VhwxApp::GetInstance();
        ASSERT_EQ(static_cast<wxAppConsole*>(m_App), wxTheApp);
        m_Engine = &VhBoundStubEngine();
    }
    void TearDown() override { VhSetFileDialogReader(nullptr); }

    void Tick()
    {
        wxTimer timer;
        wxTimerEvent tick(timer);
        m_App->SendNextQueuedMessage(tick);
    }

    VhwxApp* m_App = nullptr;
    VhStubEngine* m_Engine = nullptr;
};

// What a test chooses in a dialog.
struct Choice
{
    int result = wxID_CANCEL;
    std::vector<const char*> paths; // file dialogs
    int filterIndex = 0;            // file dialogs
    int radioButton = -1;           // single choice: the button the user clicks first
};

Choice Pick(int result)
{
    Choice choice;
    choice.result = result;
    return choice;
}

Choice Files(std::vector<const char*> paths, int filterIndex)
{
    Choice choice = Pick(wxID_OK);
    choice.paths = std::move(paths);
    choice.filterIndex = filterIndex;
    return choice;
}

Choice Click(int button, int result)
{
    Choice choice = Pick(result);
    choice.radioButton = button;
    return choice;
}

struct Reply
{
    int32_t value1;
    const char* text;
    int32_t value2;
};

struct RequestRow
{
    const char* name;
    int32_t command;
    int32_t target;
    int32_t value1;
    const char* text;
    int32_t value2;
    // Empty when nothing is shown.
    const char* shownType;
    const char* shownMessage;
    const char* shownCaption;
    long shownStyle;
    Choice choice;
    std::optional<Reply> reply;
};

const int32_t kCollector = 777001;

int Answer(const Choice& choice, wxDialog& dialog)
{
    if (choice.radioButton >= 0)
    {
        auto* button = dynamic_cast<wxRadioButton*>(
            dialog.FindWindow(VhwxRadioBoxDialog::kBaseId + choice.radioButton));
        EXPECT_NE(button, nullptr);
        if (button)
        {
            button->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
        }
    }
    return choice.result;
}
} // namespace

TEST_F(VhwxAppTest, EngineRequestsAreAnsweredOnceBeforeCallUIReturns)
{
    const long info = wxOK | wxICON_INFORMATION;
    const long alert = wxOK | wxICON_EXCLAMATION;
    const long error = wxOK | wxICON_ERROR;
    const long yesNo = wxYES_NO | wxICON_QUESTION;
    const long open = wxFD_OPEN | wxSTAY_ON_TOP;
    const RequestRow rows[] = {
        {"information", 1000, 0, 0, "Profile saved", 0, "message", "Profile saved", "Information",
         info, Pick(wxID_OK), std::nullopt},
        {"empty information", 1000, 0, 0, "", 0, nullptr, nullptr, nullptr, 0, {}, std::nullopt},
        {"alert", 1001, 0, 10005, "Error=5", 5, "message", "Error=5", "Alert", alert, Pick(wxID_OK),
         std::nullopt},
        {"error code as text", 1002, 0, 10056, "", 0, "message", "10056", "Error", error,
         Pick(wxID_OK), std::nullopt},
        {"highest error code as text", 1002, 0, 19998, "", 0, "message", "19998", "Error", error,
         Pick(wxID_OK), std::nullopt},
        {"code below the range",
         1002,
         0,
         9999,
         "",
         0,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         std::nullopt},
        {"code above the range",
         1002,
         0,
         19999,
         "",
         0,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         std::nullopt},
        {"yes", 1003, 0, kCollector, "Replace the file?", 0, "message", "Replace the file?",
         "Question", yesNo, Pick(wxID_YES), Reply{1, "", 0}},
        {"no", 1003, 0, kCollector, "Replace the file?", 0, "message", "Replace the file?",
         "Question", yesNo, Pick(wxID_NO), Reply{0, "", 0}},
        {"empty question is still asked", 1003, 0, kCollector, "", 0, "message", "", "Question",
         yesNo, Pick(wxID_YES), Reply{1, "", 0}},
        {"ok", 1004, 0, kCollector, "Continue?", 0, "message", "Continue?", "Question",
         wxOK | wxCANCEL | wxICON_QUESTION, Pick(wxID_OK), Reply{1, "", 0}},
        {"cancel", 1004, 0, kCollector, "Continue?", 0, "message", "Continue?", "Question",
         wxOK | wxCANCEL | wxICON_QUESTION, Pick(wxID_CANCEL), Reply{0, "", 0}},
        {"yes with no as default", 1022, 0, kCollector, "Delete?", 0, "message", "Delete?",
         "Question", yesNo | wxNO_DEFAULT, Pick(wxID_YES), Reply{1, "", 0}},
        {"no with no as default", 1022, 0, kCollector, "Delete?", 0, "message", "Delete?",
         "Question", yesNo | wxNO_DEFAULT, Pick(wxID_NO), Reply{0, "", 0}},
        {"save file", 1007, 0, kCollector, "Save profile\tout.icc\tICC|*.icc|All|*.*\t/tmp", 0,
         "file", "Save profile", "ICC|*.icc|All|*.*",
         wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxSTAY_ON_TOP, Files({"/tmp/a b/\xC3\x84.icc"}, 1),
         Reply{1, "/tmp/a b/\xC3\x84.icc", 1}},
        {"save file cancelled", 1007, 0, kCollector, "Save profile", 0, "file", "Save profile", "",
         wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxSTAY_ON_TOP, Pick(wxID_CANCEL), Reply{0, "", 0}},
        {"load file", 1008, 0, kCollector, "Select ICC-Profile\t\tICC-Profiles (*.icc)|*.icc", 0,
         "file", "Select ICC-Profile", "ICC-Profiles (*.icc)|*.icc", open,
         Files({"C:\\Profiles\\\\x.icc"}, 0), Reply{1, "C:/Profiles/x.icc", 0}},
        {"load files", 1009, 0, kCollector, "Select data\t\tCGATS|*.txt|All|*.*", 0, "file",
         "Select data", "CGATS|*.txt|All|*.*", wxFD_OPEN | wxFD_MULTIPLE | wxSTAY_ON_TOP,
         Files({"/d/a.txt", "/d/b c.txt", "/e/\xE8\x89\xB2.txt"}, 1),
         Reply{1, "/d/a.txt;/d/b c.txt;/e/\xE8\x89\xB2.txt", 1}},
        {"load files cancelled", 1009, 0, kCollector, "Select data", 0, "file", "Select data", "",
         wxFD_OPEN | wxFD_MULTIPLE | wxSTAY_ON_TOP, Pick(wxID_CANCEL), Reply{0, "", 0}},
        {"single choice unchanged", 1015, 0, kCollector, "Coated\tUncoated\tNewsprint", 1, "radio",
         nullptr, "test box", 0, Pick(wxID_OK), Reply{1, "Uncoated", 1}},
        {"single choice changed", 1015, 0, kCollector, "Coated\tUncoated\tNewsprint", 1, "radio",
         nullptr, "test box", 0, Click(2, wxID_OK), Reply{1, "Newsprint", 2}},
        {"initial choice out of range", 1015, 0, kCollector, "Coated\tUncoated\tNewsprint", 5,
         "radio", nullptr, "test box", 0, Pick(wxID_OK), Reply{1, "Coated", 0}},
        {"single choice cancelled", 1015, 0, kCollector, "Coated\tUncoated\tNewsprint", 0, "radio",
         nullptr, "test box", 0, Click(2, wxID_CANCEL), Reply{0, "", 0}},
        {"empty choice list", 1015, 0, kCollector, "", 0, "radio", nullptr, "test box", 0,
         Pick(wxID_CANCEL), Reply{0, "", 0}},
        {"notification as alert", 1017, 0, 1001, "Measurement done", 0, "message",
         "Measurement done", "Alert", alert, Pick(wxID_OK), std::nullopt},
        {"notification as information", 1017, 0, 1000, "Ready", 0, "message", "Ready",
         "Information", info, Pick(wxID_OK), std::nullopt},
        {"notification of no kind",
         1017,
         0,
         0,
         "Ready",
         0,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         std::nullopt},
        {"question for a window",
         1003,
         4711,
         kCollector,
         "Replace?",
         0,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         std::nullopt},
        {"file request for a window",
         1008,
         4711,
         kCollector,
         "Open",
         0,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         std::nullopt},
    };
    for (const RequestRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        VhSetFileDialogReader(
            [&row](wxFileDialog&)
            {
                VhFileDialogChoice choice;
                for (const char* path : row.choice.paths)
                    choice.paths.Add(wxString::FromUTF8(path));
                choice.filterIndex = row.choice.filterIndex;
                return choice;
            });
        std::vector<VhwxDialogScript::Shown> shown;
        {
            VhwxDialogScript script;
            if (row.shownType)
                script.Then([&row](wxDialog& dialog) { return Answer(row.choice, dialog); });
            EXPECT_EQ(m_Engine->CallUI(row.command, row.target, row.value1, row.text, row.value2),
                      0);
            shown = script.GetShown();
        }
        EXPECT_FALSE(VhwxApp::IsModal());

        if (row.shownType)
        {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].type, row.shownType);
            if (row.shownMessage)
            {
                EXPECT_EQ(shown[0].message, wxString::FromUTF8(row.shownMessage));
            }
            EXPECT_EQ(shown[0].caption, wxString::FromUTF8(row.shownCaption));
            if (row.shownStyle)
            {
                EXPECT_EQ(shown[0].style & row.shownStyle, row.shownStyle);
            }
        }
        else
        {
            EXPECT_TRUE(shown.empty());
        }

        const std::vector<VhStubMessage> received = m_Engine->Received();
        if (!row.reply)
        {
            EXPECT_TRUE(received.empty()) << received.size() << " messages, the first "
                                          << (received.empty() ? 0 : received[0].command);
            continue;
        }
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].command, 1006);
        EXPECT_EQ(received[0].target, row.value1);
        EXPECT_EQ(received[0].value1, row.reply->value1);
        EXPECT_EQ(received[0].text, row.reply->text);
        EXPECT_EQ(received[0].value2, row.reply->value2);
        EXPECT_EQ(received[0].depth, 1) << "the reply came after CallUI returned";
    }
}

TEST_F(VhwxAppTest, ChoicesAreTranslatedAndMnemonicsLeaveTheAnswer)
{
    VhwxDialogScript script;
    script.ThenReturn(wxID_OK);
    m_Engine->CallUI(1015, 0, kCollector, "&Yes\tNo", 0);
    const std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, "Yes");
}

TEST_F(VhwxAppTest, TranslationRequestsAreAnswered)
{
    m_Engine->CallUI(1014, 0, 0, "Measurement done", 0);
    const std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].command, 1014);
    EXPECT_EQ(received[0].target, 0);
    EXPECT_EQ(received[0].value1, 0);
    EXPECT_EQ(received[0].text, "Measurement done");
}

TEST_F(VhwxAppTest, QueuedMessagesGoOutOnePerTickOldestFirst)
{
    m_App->QueueMessage(VhCommMessage(4201, 11, 1, "first", 2));
    m_App->QueueMessage(VhCommMessage(4202, 12, 3, "second", 4));
    m_App->QueueMessage(VhCommMessage(4203, 13, 5, "third", 6));
    EXPECT_TRUE(m_Engine->Received().empty()) << "queued messages wait for a tick";
    for (int tick = 1; tick <= 3; ++tick)
    {
        Tick();
        EXPECT_EQ(m_Engine->Received().size(), size_t(tick));
    }
    Tick();
    const std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_EQ(received.size(), 4u);
    const char* texts[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(received[i].command, 4201 + i);
        EXPECT_EQ(received[i].target, 11 + i);
        EXPECT_EQ(received[i].value1, 1 + 2 * i);
        EXPECT_EQ(received[i].value2, 2 + 2 * i);
        EXPECT_EQ(received[i].text, texts[i]);
    }
    EXPECT_EQ(received[3].command, 0) << "an empty queue sends the idle message";
    EXPECT_EQ(received[3].target, 0);
    EXPECT_EQ(received[3].value1, 0);
    EXPECT_EQ(received[3].value2, 0);
    EXPECT_EQ(received[3].text, "");
    EXPECT_EQ(m_App->GetQueueCount(), 0);
}

TEST_F(VhwxAppTest, NothingGoesOutWhileADialogIsOpen)
{
    m_App->QueueMessage(VhCommMessage(4201, 0, 0, "waits", 0));
    bool modalInside = false;
    {
        VhwxDialogScript script;
        // A nested box inside the question: the flag stays set until the outer one ends.
        script.Then(
            [&](wxDialog&)
            {
                modalInside = VhwxApp::IsModal();
                Tick();
                m_App->ShowMessageBox(nullptr, "inner", 1000);
                Tick();
                return int(wxID_YES);
            });
        script.ThenReturn(wxID_OK);
        m_Engine->CallUI(1003, 0, kCollector, "outer", 0);
    }
    EXPECT_TRUE(modalInside);
    EXPECT_FALSE(VhwxApp::IsModal());
    std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_EQ(received.size(), 1u) << "only the answer went out";
    EXPECT_EQ(received[0].command, 1006);
    EXPECT_EQ(m_App->GetQueueCount(), 1);

    Tick();
    received = m_Engine->Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].text, "waits");
}

TEST_F(VhwxAppTest, NothingGoesOutWhileEventsAreYielded)
{
    m_App->QueueMessage(VhCommMessage(4201, 0, 0, "waits", 0));
    bool ticked = false;
    m_App->CallAfter(
        [&]
        {
            Tick();
            ticked = true;
        });
    VhSafeYield();
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(m_Engine->Received().empty());
    Tick();
    ASSERT_EQ(m_Engine->Received().size(), 1u);
    EXPECT_EQ(m_Engine->Received()[0].text, "waits");
}

TEST_F(VhwxAppTest, SendIdleTicksAtTheNextPassOfTheEventLoop)
{
    m_Engine->CallUI(1112, 0, 0, "SendIdle", 0);
    EXPECT_TRUE(m_Engine->Received().empty());
    m_App->ProcessPendingEvents();
    const std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].command, 0);
}

TEST_F(VhwxAppTest, BusyCursorNests)
{
    ASSERT_EQ(VhwxApp::GetBusyDepth(), 0);
    m_Engine->CallUI(1112, 0, 0, "BeginBusyCursor", 0);
    m_Engine->CallUI(1112, 0, 0, "BeginBusyCursor", 0);
    m_Engine->CallUI(1112, 0, 0, "EndBusyCursor", 0);
    EXPECT_EQ(VhwxApp::GetBusyDepth(), 1);
    EXPECT_TRUE(wxIsBusy());
    m_Engine->CallUI(1112, 0, 0, "EndBusyCursor", 0);
    EXPECT_EQ(VhwxApp::GetBusyDepth(), 0);
    EXPECT_FALSE(wxIsBusy());
    m_Engine->CallUI(1112, 0, 0, "EndBusyCursor", 0);
    EXPECT_EQ(VhwxApp::GetBusyDepth(), 0);
    m_Engine->CallUI(1112, 0, 0, "beginbusycursor", 0);
    EXPECT_EQ(VhwxApp::GetBusyDepth(), 0) << "texts compare case-sensitively";
}

TEST_F(VhwxAppTest, QuitEndsTheMainLoop)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    m_App->CallAfter([this] { m_Engine->CallUI(12, 0, 0, "", 0); });
    m_App->OnRun();
    frame->Destroy();
    SUCCEED() << "the main loop returned";
}

TEST_F(VhwxAppTest, TheTimerSendsIdleMessagesFromOnInit)
{
    ASSERT_TRUE(m_App->OnInit());
    // Two ticks, then quit: the loop only ends when the timer runs.
    int ticks = 0;
    m_App->Bind(wxEVT_TIMER,
                [&](wxTimerEvent& event)
                {
                    event.Skip();
                    if (++ticks == 2) m_App->CallAfter([this] { m_App->ExitMainLoop(); });
                });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    m_App->OnRun();
    frame->Destroy();
    m_App->OnExit();
    const std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_GE(received.size(), 2u);
    for (const VhStubMessage& message : received)
        EXPECT_EQ(message.command, 0);
}

TEST_F(VhwxAppTest, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Bind(VH_TEST_FAILING,
                [](wxCommandEvent&) { VH_THROW_MSG(VhArgErr, "Nothing to print"); });
    VhwxDialogScript script;
    script.ThenReturn(wxID_OK);
    wxCommandEvent event(VH_TEST_FAILING);
    EXPECT_FALSE(frame->HandleWindowEvent(event));
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(script.GetShown()[0].caption, "Error");
    EXPECT_NE(script.GetShown()[0].message.Find("Nothing to print"), wxNOT_FOUND);
    frame->Destroy();
}

TEST_F(VhwxAppTest, TheSettingsDataBaseIsMadeOnce)
{
    EXPECT_NE(m_App->GetDataBase(), nullptr);
    EXPECT_EQ(m_App->GetDataBase(), m_App->GetDataBase());
}
