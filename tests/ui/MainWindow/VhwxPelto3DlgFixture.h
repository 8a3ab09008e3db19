/*
 * Runs the main window against a stub engine and lets a test drive its controls and read back what
 * it did. SetUp scripts the engine's answers, writes and loads a small language table and moves to
 * the picture folder, so Make can build a window only after it. A test then acts through Change or
 * Back, which raise toolkit events, and looks at the result in the engine's message log, in the
 * recording window's lists or in the controls. TearDown deletes the windows before it puts the
 * folder, the partner flag and the language back.
 */
#pragma once

#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhLanguage.h"
#include "VhStringDB.h"
#include "VhSystem.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxPelto3Dlg.h"
#include "VhwxPrefs.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include "VhwxControlProxy.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The main window beside the stub engine, for the tests of its parts.
// The handles the stand-in engine gives the models it opens.
const int32_t kDeviceLinkModel = 702;
// Each handle differs from the others, so the target of a recorded message tells which model it
// was meant for.
const int32_t kLinkCreatorModel = 703;
const int32_t kPrinterModel = 701;
const int32_t kInkSaveModel = 704;
const int32_t kProfileMgrModel = 705;
const int32_t kColorMatchModel = 706;
const int32_t kReprofilerModel = 707;

// What a test reads of a control.
enum ControlAspect
{
    kStateValue,
    kStateEnabled,
    kStateShown,
    kStateText,
    kStateCount,
    // The text of item number.
    kStateItem
};

// One expected fact about one control. ExpectStates reads only the fields that the aspect calls
// for.
struct ControlState
{
    int id;
    ControlAspect what;
    // The expected value or count. For the enabled and shown aspects it is a yes or no, where
    // nonzero means yes, and for kStateItem it is the item's index and not an expectation.
    int32_t number;
    // Needed for kStateText and kStateItem, where it is compared as a C string and so must not be
    // null. The other aspects leave it unread.
    const char* text = nullptr;
};

// A user's change of a control: its new number (selection, check, position) or text.
using ControlInput = std::variant<int32_t, const char*>;

// The key stands here without its language suffix. SetUp and LoadLanguage append "/eng" when they
// write the table, so "NextButton" is stored as "NextButton/eng".
struct LanguageEntry
{
    const char* key;
    const char* text;
};

// Every line colour different, and the buttons' captions translated, so that each page's choice
// shows.
const LanguageEntry kLanguage[] = {
    {"DLLineColor", "10 0 0"},
    {"ELLineColor", "20 0 0"},
    {"PrinterLineColor", "30 0 0"},
    {"RPLineColor", "40 0 0"},
    {"PVLineColor", "50 0 0"},
    {"CMLineColor", "60 0 0"},
    {"PMLineColor", "70 0 0"},
    {"BatchLineColor", "80 0 0"},
    {"OtherLineColor", "90 0 0"},
    {"BackButton", "Zurueck"},
    {"NextButton", "Weiter"},
    {"DLSaveButton", "Link sichern"},
    {"ELSaveButton", "Bearbeitung sichern"},
    {"ICCSaveButton", "Profil sichern"},
    {"Profile", "Profil"},
    {"Failed", "fehlgeschlagen"},
    {"Success", "erfolgreich"},
    {"Saved:", "gesichert:"},
    {"HelpPrefix", "https://help.example/"},
    {"HelpPostfix", ".html"},
};

// What the shell was asked to open while the scope ran.
class Launches
{
public:
    // The launches return the result: 0 started, an errno value, or minus an opener's failing
    // exit status.
    explicit Launches(int result = 0)
    {
        // The function that was in force is kept for the destructor. The lambda holds this
        // object's address, so the object must stay where it is while it is installed.
        m_Previous = VhSystem::SetLaunchFunction(
            [this, result](const std::vector<std::string>& args)
            {
                // A launch is expected to be a program and one argument, and the argument is what
                // counts as opened. Any other length is noted as "?", which keeps this list in
                // step with the whole vectors below.
                opened.push_back(args.size() == 2 ? args[1] : std::string("?"));
                vectors.push_back(args);
                return result;
            });
    }
    // Nested scopes must end in reverse order, because each one puts back the function it found.
    ~Launches() { VhSystem::SetLaunchFunction(m_Previous); }
    // A copy would restore the launch function a second time, and the installed lambda would still
    // write to the first object.
    Launches(const Launches&) = delete;
    Launches& operator=(const Launches&) = delete;

    std::vector<std::string> opened;
    // The whole argument vectors.
    std::vector<std::vector<std::string>> vectors;

private:
    VhSystem::LaunchFunction m_Previous;
};

// Records what reaches the page groups' message and command handlers and the page objects, and
// opens the task handlers' shared steps to the tests.
class RecordingPelto3Dlg : public VhwxPelto3Dlg
{
public:
    using VhwxPelto3Dlg::VhwxPelto3Dlg;

    // One message as it reached a page group: the group's label from the override that caught it,
    // with the message's own command and target.
    struct Delivery
    {
        std::string group;
        int32_t command;
        int32_t target;
    };
    std::vector<Delivery> delivered;
    // The command events that reached a task handler or page object: who, and the event's id.
    std::vector<std::pair<std::string, int>> commands;
    // GetBroadcastDepth as each message reached a page group.
    std::vector<int32_t> depths;
    // Called with each message that reaches a page group, and with each command event that
    // reaches a task handler or page object.
    std::function<void(const VhCommMessage&)> onDelivery;
    std::function<void(wxCommandEvent&)> onCommand;

    using VhwxPelto3Dlg::BlackPointGroup;
    using VhwxPelto3Dlg::DeleteConfiguration;
    using VhwxPelto3Dlg::FollowPair;
    using VhwxPelto3Dlg::GetSaveFlags;
    using VhwxPelto3Dlg::OnBlackPointMode;
    using VhwxPelto3Dlg::OnBlackPointValue;
    using VhwxPelto3Dlg::OnViewOption;
    using VhwxPelto3Dlg::RenameConfiguration;
    using VhwxPelto3Dlg::SaveOptions;
    using VhwxPelto3Dlg::SaveProfile;
    using VhwxPelto3Dlg::SelectConfiguration;
    using VhwxPelto3Dlg::SendControlText;
    using VhwxPelto3Dlg::SendEmbedProfiles;
    using VhwxPelto3Dlg::SendProfileFormat;
    using VhwxPelto3Dlg::SendProfileSize;

protected:
    // The five message overrides record and stop there. The base handlers do not run, so a message
    // from the engine leaves the pages as they were; a test that needs the pages to react has to
    // build a plain VhwxPelto3Dlg.
    void HandleDeviceLinkMessage(const VhCommMessage& message) override
    {
        Note("device link", message);
    }
    void HandleLinkCreatorMessage(const VhCommMessage& message) override
    {
        Note("link creator", message);
    }
    void HandlePrinterProfileMessage(const VhCommMessage& message) override
    {
        Note("printer", message);
    }
    void HandleInkSaveMessage(const VhCommMessage& message) override
    {
        Note("ink saving", message);
    }
    void HandleReprofilerMessage(const VhCommMessage& message) override
    {
        Note("reprofiler", message);
    }
    // The command overrides, unlike the message overrides, hand the event on to the base class. It
    // is noted first, so onCommand sees the window before the handler has changed anything.
    void OnDeviceLinkCommand(wxCommandEvent& event) override
    {
        NoteCommand("device link", event);
        VhwxPelto3Dlg::OnDeviceLinkCommand(event);
    }
    void OnLinkCreatorCommand(wxCommandEvent& event) override
    {
        NoteCommand("link creator", event);
        VhwxPelto3Dlg::OnLinkCreatorCommand(event);
    }
    void OnPrinterProfileCommand(wxCommandEvent& event) override
    {
        NoteCommand("printer", event);
        VhwxPelto3Dlg::OnPrinterProfileCommand(event);
    }
    void OnInkSaveCommand(wxCommandEvent& event) override
    {
        NoteCommand("ink saving", event);
        VhwxPelto3Dlg::OnInkSaveCommand(event);
    }
    void OnReprofilerCommand(wxCommandEvent& event) override
    {
        NoteCommand("reprofiler", event);
        VhwxPelto3Dlg::OnReprofilerCommand(event);
    }

    void PassToPageObject(int page, wxCommandEvent& event) override
    {
        // The label carries the page number, as in "page 9". The temporary string lives until the
        // call returns, and NoteCommand copies it into its list.
        NoteCommand(("page " + std::to_string(page)).c_str(), event);
        VhwxPelto3Dlg::PassToPageObject(page, event);
    }

private:
    void Note(const char* group, const VhCommMessage& message)
    {
        // Both lists grow together, so depths[i] belongs to delivered[i]. The hook runs last and
        // already finds its own message at the end of both.
        delivered.push_back({group, message.GetCommand(), message.GetTarget()});
        depths.push_back(GetBroadcastDepth());
        if (onDelivery) onDelivery(message);
    }
    void NoteCommand(const char* who, wxCommandEvent& event)
    {
        commands.emplace_back(who, event.GetId());
        if (onCommand) onCommand(event);
    }
};

class VhwxPelto3DlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        // The image handlers belong to the whole process, so the PNG handler is added by the first
        // test only. wxImage takes ownership of it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Engine = &VhBoundStubEngine();
        // Each model answers its family's open command with its handle, as the engine does.
        m_Engine->Answer(4230, 4230, 0, kDeviceLinkModel);
        m_Engine->Answer(4040, 4040, 0, kLinkCreatorModel);
        m_Engine->Answer(4120, 4120, 0, kPrinterModel);
        m_Engine->Answer(4280, 4280, 0, kInkSaveModel);
        m_Engine->Answer(5300, 5300, 0, kProfileMgrModel);
        m_Engine->Answer(12300, 12300, 0, kColorMatchModel);
        m_Engine->Answer(5450, 5450, 0, kReprofilerModel);

        const std::filesystem::path path = VhTestHome() / "MainWindowStrings-UTF8.txt";
        VhDataBase table;
        for (const LanguageEntry& entry : kLanguage)
            table.SetString(VhString(entry.key) + VhString("/eng"), VhString(entry.text));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when LoadStringDB reads it below.
        std::ofstream(path, std::ios::binary) << table.ToText().CStr();
        // The language object is shared by the whole process. Dropping it clears the tables and
        // missing keys that an earlier user left, and the next GetInstance starts afresh.
        VhLanguage::DeleteInstance();
        VhLanguage::GetInstance()->SetLanguage(0);
        VhLanguage::GetInstance()->LoadStringDB(path.c_str(), true);

        // Must be read before the folder changes, as TearDown returns to it.
        m_Folder = wxGetCwd();
        // The program's pictures lie in its current folder.
        wxSetWorkingDirectory(VH_TEST_DATA_DIR "/../../ui/Layouts/images");
    }

    void TearDown() override
    {
        // The weak references turn null when a test has already deleted its window. A window that
        // is only waiting for deletion is passed over, so none is destroyed twice.
        for (const wxWeakRef<wxWindow>& window : m_Windows)
            if (window && !wxTheApp->IsScheduledForDestruction(window.get())) window->Destroy();
        // Destroy on a top-level window only puts it on the pending list; idle processing deletes
        // it. This happens while the language and the picture folder are still in place.
        wxTheApp->ProcessIdle();
        wxSetWorkingDirectory(m_Folder);
        // The application's database outlives the test, so a partner window would otherwise decide
        // the edition of the next one.
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", false);
        VhLanguage::DeleteInstance();
    }

    // One more language table, asked before the fixture's own.
    static void LoadLanguage(const std::vector<LanguageEntry>& entries, const char* file)
    {
        // The file is written to the test home under the given name and in the same form as the
        // table from SetUp.
        const std::filesystem::path path = VhTestHome() / file;
        VhDataBase table;
        for (const LanguageEntry& entry : entries)
            table.SetString(VhString(entry.key) + VhString("/eng"), VhString(entry.text));
        std::ofstream(path, std::ios::binary) << table.ToText().CStr();
        VhLanguage::GetInstance()->LoadStringDB(path.c_str(), true);
    }

    // The English text recorded for a missing key; "?" when none is.
    static std::string MissingText(const char* key)
    {
        VhLanguage* language = VhLanguage::GetInstance();
        const int32_t index = language->GetMissingKeysIndex();
        // A negative index means that no table of missing keys exists yet, which reads the same as
        // a key that was not recorded.
        if (index < 0) return "?";
        return language->GetStringDB(index)
            .GetEntries()
            .GetString(VhString(key) + VhString("/eng"), "?")
            .CStr();
    }

    RecordingPelto3Dlg* Make(bool partner = false, int startPage = -1)
    {
        // The flag and the start page preference are written before the window is constructed. The
        // flag is set on each call, while a start page of -1 leaves the preference as it is.
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", partner);
        if (startPage >= 0) VhwxPrefs().SetInt("PrefsViewOptions/DoShowStartpage", startPage);
        auto* frame = new RecordingPelto3Dlg(nullptr, 0, "Pelto3");
        // Kept as a weak reference for TearDown. A test may destroy the window earlier.
        m_Windows.emplace_back(frame);
        return frame;
    }

    // The engine's messages apart from the preference exchanges.
    std::vector<VhStubMessage> Sent()
    {
        // Builds a fresh copy on each call. Positions in it are not positions in the engine's own
        // log, because the preference exchanges are left out, so a mark must come from
        // Sent().size().
        std::vector<VhStubMessage> sent;
        for (const VhStubMessage& message : m_Engine->Received())
            if (message.command != VhPrefsValue && message.command != VhGlobalDataValue &&
                message.command != VhAppDataValue)
                sent.push_back(message);
        return sent;
    }

    // A message as the tests compare it: all five fields.
    static std::string Describe(int32_t command, int32_t target, int32_t value1, int32_t value2,
                                const std::string& text)
    {
        // Command 4230 to target 0 with values 1 and 2 and the text "a" reads "4230 to 0 (1, 2)
        // 'a'".
        return std::to_string(command) + " to " + std::to_string(target) + " (" +
               std::to_string(value1) + ", " + std::to_string(value2) + ") '" + text + "'";
    }

    // The engine's messages, apart from the preference exchanges, from the mark (a count of
    // Sent()) on.
    std::vector<std::string> SentSince(size_t mark)
    {
        const std::vector<VhStubMessage> sent = Sent();
        std::vector<std::string> described;
        // With five messages and a mark of 3, the messages at 3 and 4 are described. A mark equal
        // to the count gives an empty list.
        for (size_t i = mark; i < sent.size(); ++i)
            described.push_back(Describe(sent[i].command, sent[i].target, sent[i].value1,
                                         sent[i].value2, sent[i].text));
        return described;
    }

    static std::vector<int32_t> Commands(const std::vector<VhStubMessage>& messages)
    {
        std::vector<int32_t> commands;
        for (const VhStubMessage& message : messages)
            commands.push_back(message.command);
        return commands;
    }

    static wxWindow* Find(wxWindow* frame, int id)
    {
        wxWindow* window = frame->FindWindow(id);
        // A missing id is reported with its number but does not end the test, and the null pointer
        // is returned.
        EXPECT_NE(window, nullptr) << id;
        return window;
    }

    static void Back(VhwxPelto3Dlg* frame)
    {
        // The click goes straight to the back button's handler. ProcessEvent returns once the
        // handlers have run, so the page change can be checked at once.
        wxCommandEvent click(wxEVT_BUTTON, 10206);
        frame->FindWindow(10206)->GetEventHandler()->ProcessEvent(click);
    }

    void Screenshot(wxFrame* frame, const char* file)
    {
        // A fixed size keeps the pictures comparable between runs.
        frame->SetSize(wxSize(1200, 900));
        frame->Centre();
        VhwxShowAndPaint(frame);
        // Waits for the window to appear, then lays it out again and repaints at once, so the
        // picture is not taken from a half-drawn window.
        EXPECT_TRUE(VhwxSettleUntil([&] { return frame->IsShownOnScreen(); }));
        frame->Layout();
        frame->Refresh();
        frame->Update();
        VhwxSettle();
        EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") + file));
    }

    static void ExpectStates(wxWindow* frame, const std::vector<ControlState>& states)
    {
        for (const ControlState& state : states)
        {
            SCOPED_TRACE(state.id);
            VhwxControlProxy control(frame, state.id);
            // A missing control ends the whole table here, while a wrong state below is reported
            // and the next row still runs.
            ASSERT_NE(control.GetControl(), nullptr);
            switch (state.what)
            {
            case kStateValue:
                EXPECT_EQ(control.GetValue(), state.number);
                break;
            case kStateEnabled:
                EXPECT_EQ(control.IsEnabled(), state.number != 0);
                break;
            case kStateShown:
                // IsShown gives the control's own flag, whatever its parents do, so controls on a
                // page that is not in front can be checked too.
                EXPECT_EQ(control.GetControl()->IsShown(), state.number != 0);
                break;
            case kStateText:
                EXPECT_EQ(std::string(control.GetText().CStr()), state.text);
                break;
            case kStateCount:
                EXPECT_EQ(control.GetCount(), state.number);
                break;
            case kStateItem:
                EXPECT_EQ(std::string(control.GetItemText(state.number).CStr()), state.text);
                break;
            }
        }
    }

    // The control's new state, then the event the toolkit raises for a user's change.
    static void Change(wxWindow* frame, int id, const ControlInput& input)
    {
        wxWindow* window = frame->FindWindow(id);
        ASSERT_NE(window, nullptr) << id;
        // A window that matches none of the casts below is treated as a button and simply clicked.
        wxEventType type = wxEVT_BUTTON;
        // A text input leaves the number at 0, and that is also what the event then carries.
        int32_t number = std::holds_alternative<int32_t>(input) ? std::get<int32_t>(input) : 0;
        if (auto* choice = dynamic_cast<wxChoice*>(window))
        {
            choice->SetSelection(number);
            type = wxEVT_CHOICE;
        }
        else if (auto* box = dynamic_cast<wxCheckBox*>(window))
        {
            box->SetValue(number != 0);
            type = wxEVT_CHECKBOX;
        }
        else if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        {
            // A radio button can only be switched on by its user, so the input's number has no
            // effect on its state.
            radio->SetValue(true);
            type = wxEVT_RADIOBUTTON;
        }
        else if (auto* radios = dynamic_cast<wxRadioBox*>(window))
        {
            radios->SetSelection(number);
            type = wxEVT_RADIOBOX;
        }
        else if (auto* slider = dynamic_cast<wxSlider*>(window))
        {
            slider->SetValue(number);
            type = wxEVT_SLIDER;
        }
        else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window))
        {
            spin->SetValue(number);
            type = wxEVT_TEXT;
        }
        else if (auto* field = dynamic_cast<wxTextCtrl*>(window))
        {
            // ChangeValue raises no event of its own. SetValue would send wxEVT_TEXT as well, and
            // the handler would run twice for one change. A number is typed in decimal, so 42
            // becomes "42".
            field->ChangeValue(std::holds_alternative<const char*>(input)
                                   ? wxString::FromUTF8(std::get<const char*>(input))
                                   : wxString::Format("%d", number));
            type = wxEVT_TEXT;
        }
        wxCommandEvent event(type, id);
        // Setting a control from code does not tell the window, so the event is made by hand with
        // the source and number a handler may ask for.
        event.SetEventObject(window);
        event.SetInt(number);
        window->GetEventHandler()->ProcessEvent(event);
        // A user's number counts once typed: Enter ends the typing.
        if (dynamic_cast<wxTextCtrl*>(window))
        {
            wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
            enter.SetEventObject(window);
            window->GetEventHandler()->ProcessEvent(enter);
        }
    }

    // Set in SetUp from the bound stub engine and not owned by the fixture.
    VhStubEngine* m_Engine = nullptr;
    std::vector<wxWeakRef<wxWindow>> m_Windows;
    wxString m_Folder;
};
