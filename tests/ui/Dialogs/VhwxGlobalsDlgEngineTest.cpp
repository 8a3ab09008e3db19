/*
 * Tests the globals dialog against the real engine library; without VH_ENGINE none of this is
 * compiled. SetUp connects the two sides, starts the engine and sends it the open command, and the
 * engine's message back makes an opener object create the dialog. The tests then edit the dialog's
 * text or controls, press its buttons, and compare the text, the fields and the number of settings
 * texts that have arrived. That number tells whether an action made the engine answer.
 */
#include "VhwxGlobalsDlg.h"

#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhLibrary.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxEngine.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <string>

#ifdef VH_ENGINE
namespace
{
// The dialog as the main window makes it, counting the settings texts the engine sends it.
class CountingGlobalsDlg : public VhwxGlobalsDlg
{
public:
    using VhwxGlobalsDlg::VhwxGlobalsDlg;
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Counts before handing on, so the dialog still treats the message as it would without the
        // counter.
        if (message.GetCommand() == VhGlobalsText) ++texts;
        return VhwxGlobalsDlg::HandleMessage(message);
    }
    int texts = 0;
};

// Stands in for the main window: the engine's open command makes the dialog.
class GlobalsDlgOpener : public VhCommObject
{
public:
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Only an open command for every endpoint is taken. Its value1 is passed to the dialog's
        // constructor, and the fixture destroys the dialog later.
        if (message.GetCommand() == 4650 && message.GetTarget() == 0)
        {
            dialog = new CountingGlobalsDlg(nullptr, message.GetValue1());
            dialog->Show();
        }
        return 0;
    }
    CountingGlobalsDlg* dialog = nullptr;
};

// The developer settings dialog against the real engine, which owns the settings.
class VhwxGlobalsDlgEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
        // Loaded once and never released, so the engine stays in memory between tests while each
        // test loads and releases its own reference.
        static VhWinLibrary* const kept = LoadEngineLibrary(VH_ENGINE);
        ASSERT_NE(kept, nullptr);
        m_Library = LoadEngineLibrary(VH_ENGINE);
        ASSERT_NE(m_Library, nullptr);
        SetUIEntry(UIMessageEntry);
        CallAppInit("Pelto3");
        m_Opener = new GlobalsDlgOpener;
        // The engine's answer comes back during this call, so the opener has to exist before it
        // and the dialog can be read right after it.
        CallAppEntry(4650, 0, "", 0, 0);
        m_Dialog = m_Opener->dialog;
        ASSERT_NE(m_Dialog, nullptr);
    }
    void TearDown() override
    {
        if (m_Dialog) m_Dialog->Destroy();
        // Destroy leaves the dialog to be deleted at idle time, so the idle processing has to come
        // before the engine is shut down and its library released.
        wxTheApp->ProcessIdle();
        m_Opener->Release();
        CallAppDeInit();
        SetUIEntry(nullptr);
        ReleaseEngineLibrary(m_Library);
        VhCommSetSendFunctions(nullptr, nullptr);
    }

    wxTextCtrl* Text() { return m_Dialog->GetGlobalsText(); }
    std::string Value() { return VhwxUtf8(Text()->GetValue()); }
    VhString Setting(const char* key)
    {
        VhDataBase settings;
        settings.ReadFromText(VhFromWxString(Text()->GetValue()));
        return settings.GetString(key, VhString("<none>"));
    }
    bool Has(const char* key) { return !(Setting(key) == "<none>"); }

    // The user's change of a control, as the toolkit reports it.
    void Tick(int id, bool value)
    {
        auto* box = dynamic_cast<wxCheckBox*>(m_Dialog->FindWindow(id));
        ASSERT_NE(box, nullptr);
        // Setting a check box from code raises no event, so the event is built and sent by hand.
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        m_Dialog->GetEventHandler()->ProcessEvent(event);
    }
    void Type(int id, const char* text)
    {
        auto* field = dynamic_cast<wxTextCtrl*>(m_Dialog->FindWindow(id));
        ASSERT_NE(field, nullptr);
        // Unlike the check box, a text control's SetValue raises its own text event, so nothing
        // more has to be sent.
        field->SetValue(wxString::FromUTF8(text));
    }
    void Press(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_Dialog->FindWindow(id));
        m_Dialog->GetEventHandler()->ProcessEvent(event);
    }
    void TurnPage(int page)
    {
        auto* book = dynamic_cast<wxNotebook*>(m_Dialog->FindWindow(10000));
        ASSERT_NE(book, nullptr);
        // ChangeSelection turns the page silently; the dialog learns of it from the event sent
        // below.
        book->ChangeSelection(size_t(page));
        wxBookCtrlEvent event(wxEVT_NOTEBOOK_PAGE_CHANGED, 10000, page);
        event.SetEventObject(book);
        m_Dialog->GetEventHandler()->ProcessEvent(event);
    }
    bool Ticked(int id) { return dynamic_cast<wxCheckBox*>(m_Dialog->FindWindow(id))->GetValue(); }
    std::string Field(int id)
    {
        return VhwxUtf8(dynamic_cast<wxTextCtrl*>(m_Dialog->FindWindow(id))->GetValue());
    }

    VhWinLibrary* m_Library = nullptr;
    GlobalsDlgOpener* m_Opener = nullptr;
    CountingGlobalsDlg* m_Dialog = nullptr;
};

std::filesystem::path GlobalDataFile()
{
    // The tests do not fix the folder below the test home, so the file is looked up by name. An
    // empty path means that it was not found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VhTestHome()))
        if (entry.path().filename() == "VhProfilerGlobalData.txt") return entry.path();
    return {};
}
} // namespace

TEST_F(VhwxGlobalsDlgEngineTest, TheEnginesOpenCommandMakesTheDialogAndItsTextFillsThePages)
{
    // The one text so far came with the opening in SetUp, and later counts build on it.
    EXPECT_EQ(m_Dialog->texts, 1);
    EXPECT_EQ(VhwxUtf8(m_Dialog->GetTitle()), "Globals");
    EXPECT_EQ(VhwxUtf8(m_Dialog->GetName()), "GlobalsDlg");
    EXPECT_TRUE(Text()->GetFont().IsFixedWidth());
    for (const char* key : {"gBrightenerSrc2DstFactor", "gDensityMode", "gSeparationDefaultFactor",
                            "gInvColorFlags", "gInvColorDefaultRho", "gInvColorDefaultErrLimit"})
        EXPECT_TRUE(Has(key)) << key << "\n" << Value();
    EXPECT_EQ(Field(10017), std::string(Setting("gBrightenerSrc2DstFactor").CStr()));
    EXPECT_EQ(Field(10021), std::string(Setting("gInvColorDefaultRho").CStr()));
}

TEST_F(VhwxGlobalsDlgEngineTest, ControlsWriteTheirKeysIntoTheText)
{
    Text()->SetValue("Unknown = kept\nKeepTempFiles = TRUE\nEizoDeviceName = vheizosimulatordevice\n");
    // Turning to the page makes its controls take their values from the text just set.
    TurnPage(1);
    EXPECT_TRUE(Ticked(10016));
    EXPECT_FALSE(Ticked(10004)) << "the simulator's name in other letter case";
    Tick(10004, true);
    EXPECT_EQ(Setting("EizoDeviceName"), "VhEizoSimulatorDevice");
    Tick(10004, false);
    EXPECT_EQ(Setting("EizoDeviceName"), "VhEizoDeviceSDK3");
    Tick(10016, false);
    // Unticking and ticking again replaces the accepted spelling "TRUE" with the dialog's own "1".
    Tick(10016, true);
    EXPECT_EQ(Setting("KeepTempFiles"), "1");
    Type(10030, "5.5");
    EXPECT_EQ(Setting("SpotColorOptimizerClipLo"), "5.5");
    // Blanks alone remove the key just as an empty field does, but blanks around a value are kept,
    // as " 7 " shows.
    Type(10030, "   ");
    EXPECT_FALSE(Has("SpotColorOptimizerClipLo")) << Value();
    Type(10030, " 7 ");
    EXPECT_EQ(Setting("SpotColorOptimizerClipLo"), " 7 ");
    Type(10030, "");
    EXPECT_FALSE(Has("SpotColorOptimizerClipLo"));
    // A key no control knows has to survive each rewriting of the text.
    EXPECT_EQ(Setting("Unknown"), "kept");
    EXPECT_EQ(m_Dialog->texts, 1) << "control changes ask nothing of the engine";
}

TEST_F(VhwxGlobalsDlgEngineTest, ApplySendsTheTextAndTheOtherButtonsBringAFreshOne)
{
    Text()->SetValue("gInvColorFlags = 3\nMyKey = mine\n");
    Press(2);
    EXPECT_EQ(m_Dialog->texts, 1) << "Apply gets no answer";
    EXPECT_EQ(Value(), "gInvColorFlags = 3\nMyKey = mine\n");
    struct GlobalsButtonRow
    {
        const char* name;
        int id;
    };
    const GlobalsButtonRow rows[] = {{"Refresh", 3}, {"Save", 6}, {"Reload", 4}, {"Reset", 5}};
    // Starts from the text of the opening; each button must add exactly one, so the count runs
    // from 2 to 5.
    int texts = 1;
    for (const GlobalsButtonRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Press(row.id);
        EXPECT_EQ(m_Dialog->texts, ++texts);
    }
    // Reset keeps only the six numeric globals at their built-in values.
    EXPECT_FALSE(Has("MyKey")) << Value();
    // The applied value was 3, so 1 shows that Reset went back to the built-in value, and the
    // field checked below has to follow the text.
    EXPECT_EQ(Setting("gInvColorFlags"), "1");
    EXPECT_EQ(Setting("gDensityMode"), "1");
    EXPECT_EQ(Field(10020), "1");
}

TEST_F(VhwxGlobalsDlgEngineTest, ARejectedTextChangesNeitherSettingsNorFileNorDialog)
{
    Text()->SetValue("SavedKey = saved\n");
    Press(6);
    const std::filesystem::path file = GlobalDataFile();
    ASSERT_FALSE(file.empty());
    const std::string saved = VhReadTestFile(file);
    // The first line is valid by itself, so the test also shows that a text with one bad line is
    // not taken over in part.
    const std::string bad = "SavedKey = other\nno equals sign here\n";
    Text()->SetValue(bad);
    const int texts = m_Dialog->texts;
    {
        VhwxDialogScript script;
        // One answer for Apply and one for Save, since each brings its own alert.
        script.ThenReturn(wxID_OK);
        script.ThenReturn(wxID_OK);
        Press(2);
        Press(6);
        EXPECT_EQ(script.GetShown().size(), 2u) << "the engine tells the user each time";
    }
    EXPECT_EQ(m_Dialog->texts, texts) << "no text follows a failed save";
    EXPECT_EQ(Value(), bad);
    EXPECT_EQ(VhReadTestFile(file), saved);
    {
        // A control change meets the rejected text: one alert, nothing changed.
        VhwxDialogScript script;
        script.ThenReturn(wxID_OK);
        Tick(10016, true);
        EXPECT_EQ(script.GetShown().size(), 1u);
    }
    EXPECT_EQ(Value(), bad);
    // Refresh fetches the engine's settings, which must still hold the value saved before the
    // rejected text.
    Press(3);
    EXPECT_EQ(Setting("SavedKey"), "saved");
}

TEST_F(VhwxGlobalsDlgEngineTest, ANewLogFileNameMovesTheLog)
{
    Text()->SetValue("LogFileName = Moved\n");
    // Apply alone has to move the log, without a Save.
    Press(2);
    bool found = false;
    // Only the start of the name is compared, so whatever the engine adds after "Moved" does not
    // matter.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VhTestHome()))
        if (entry.path().filename().string().rfind("Moved", 0) == 0) found = true;
    EXPECT_TRUE(found);
}
#endif
