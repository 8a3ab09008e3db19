#include "VhwxOptDeviceLinkDlg.h"

#include "VhCommandNames.h"
#include "VhwxApp.h"
#include "VhwxColorPatchesPane.h"
#include "VhwxFileDropTarget.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace
{
const int32_t kOptLinkTestModel = 4400;

// The dialog bound to a model of the stub engine, which records what the dialog sends.
class VhwxOptDeviceLinkDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Engine = &VhBoundStubEngine();
        m_Dialog = new VhwxOptDeviceLinkDlg(nullptr, kOptLinkTestModel);
        m_Engine->Reset();
    }
    void TearDown() override
    {
        VhSetFileDialogReader(nullptr);
        m_Dialog->Destroy();
        wxTheApp->ProcessIdle();
    }

    template <class T> T* Control(int id) { return dynamic_cast<T*>(m_Dialog->FindWindow(id)); }

    void FromEngine(int32_t command, int32_t value1, const char* text, int32_t target = -1)
    {
        m_Engine->CallUI(command, target < 0 ? kOptLinkTestModel : target, value1, text, 0);
    }

    void Click(int id, wxEventType type = wxEVT_BUTTON)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(m_Dialog->FindWindow(id));
        m_Dialog->GetEventHandler()->ProcessEvent(event);
    }

    std::vector<std::string> Sent()
    {
        std::vector<std::string> lines;
        for (const VhStubMessage& message : m_Engine->Received())
            lines.push_back(std::to_string(message.command) + " " +
                            std::to_string(message.target) + " " +
                            std::to_string(message.value1) + " " +
                            std::to_string(message.value2) + " '" + message.text + "'");
        m_Engine->Reset();
        return lines;
    }

    static void ChooseFile(const char* path)
    {
        VhSetFileDialogReader(
            [path](wxFileDialog&)
            {
                VhFileDialogChoice choice;
                choice.paths.Add(wxString::FromUTF8(path));
                return choice;
            });
    }

    void FillLinks(const std::vector<const char*>& names)
    {
        FromEngine(4275, -1, "");
        for (size_t i = 0; i < names.size(); ++i)
            FromEngine(4275, int32_t(i), names[i]);
    }

    VhStubEngine* m_Engine = nullptr;
    VhwxOptDeviceLinkDlg* m_Dialog = nullptr;
};

std::vector<std::string> OptLinkEntries(wxChoice* choice)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        entries.push_back(VhwxUtf8(choice->GetString(i)));
    return entries;
}
} // namespace

TEST_F(VhwxOptDeviceLinkDlgTest, OpensWithItsTitleNameAndInitialContents)
{
    EXPECT_EQ(VhwxUtf8(m_Dialog->GetTitle()), "ICC OptimizeDeviceLinker");
    EXPECT_EQ(VhwxUtf8(m_Dialog->GetName()), "OptDeviceLinkDlg");
    EXPECT_TRUE(m_Dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(VhwxUtf8(Control<wxTextCtrl>(10123)->GetValue()), "Untitled.icc");
    EXPECT_TRUE(Control<wxButton>(10087)->IsEnabled());
    EXPECT_EQ(Control<wxChoice>(10121)->GetCount(), 0u);
    EXPECT_EQ(m_Dialog->GetPartner(), kOptLinkTestModel);
}

TEST_F(VhwxOptDeviceLinkDlgTest, ChoosingTheSecondLinkSendsTheThreeRequestsInOrder)
{
    FillLinks({"First.icc", "Second.icc"});
    Control<wxChoice>(10121)->SetSelection(1);
    Sent();
    Click(10121, wxEVT_CHOICE);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"4271 4400 0 0 ''", "4273 4400 0 0 ''",
                                                "4275 4400 1 0 ''"}));
}

TEST_F(VhwxOptDeviceLinkDlgTest, TheEnginesEntriesFillTheChoiceAndBlanksPadIt)
{
    auto* choice = Control<wxChoice>(10121);
    FillLinks({"First.icc", "Second.icc"});
    EXPECT_EQ(OptLinkEntries(choice), (std::vector<std::string>{"First.icc", "Second.icc"}));
    EXPECT_EQ(choice->GetSelection(), 0);
    FromEngine(4275, 3, "Fourth.icc");
    EXPECT_EQ(OptLinkEntries(choice),
              (std::vector<std::string>{"First.icc", "Second.icc", " ", "Fourth.icc"}));
    EXPECT_EQ(choice->GetSelection(), 0);
    FromEngine(4275, 0, "Renamed.icc");
    EXPECT_EQ(VhwxUtf8(choice->GetString(0)), "Renamed.icc");
    EXPECT_EQ(choice->GetSelection(), 0);
    FromEngine(4275, 1, "");
    EXPECT_EQ(choice->GetSelection(), 1);
    FromEngine(4275, -1, "");
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_TRUE(Sent().empty()) << "the engine's own entries are not sent back";
}

TEST_F(VhwxOptDeviceLinkDlgTest, SaveIsEnabledByTheLeadingNumberOfTheSaveState)
{
    struct OptLinkSaveRow
    {
        int32_t command;
        const char* text;
        bool enabled;
    };
    const OptLinkSaveRow rows[] = {
        {4279, "0", false}, {4279, "1", true},   {4279, "", false},  {4279, "2", true},
        {4279, "x", false}, {4279, " 3 ", true}, {4279, "-1", false}, {4271, "0", false},
        {4279, "1", true},  {4271, "0", true},
    };
    for (const OptLinkSaveRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.command) + " '" + row.text + "'");
        FromEngine(VhSupportsCommand, row.command, row.text);
        EXPECT_EQ(Control<wxButton>(10087)->IsEnabled(), row.enabled);
    }
}

TEST_F(VhwxOptDeviceLinkDlgTest, GuidanceAndOutputNameComeOnlyFromTheirOwnMessages)
{
    auto* status = Control<wxTextCtrl>(10122);
    auto* name = Control<wxTextCtrl>(10123);
    FromEngine(1000, 0, "Choose a device link.");
    EXPECT_EQ(VhwxUtf8(status->GetValue()), "Choose a device link.");
    FromEngine(1000, 0, "Load the data.");
    EXPECT_EQ(VhwxUtf8(status->GetValue()), "Load the data.");
    {
        // A text for every endpoint is the application's message box, not the guidance.
        VhwxDialogScript script;
        script.ThenReturn(wxID_OK);
        FromEngine(1000, 0, "for everyone", 0);
        EXPECT_EQ(script.GetShown().size(), 1u);
    }
    EXPECT_EQ(VhwxUtf8(status->GetValue()), "Load the data.");
    name->SetValue("typed.icc");
    FromEngine(4276, 0, "ignored.icc");
    EXPECT_EQ(VhwxUtf8(name->GetValue()), "typed.icc");
    FromEngine(4276, 1, "Optimized_Link.icc");
    EXPECT_EQ(VhwxUtf8(name->GetValue()), "Optimized_Link.icc");
    for (const int32_t command : {4272, 4274, 4277, 4285})
        FromEngine(command, 1, "not shown");
    EXPECT_EQ(VhwxUtf8(name->GetValue()), "Optimized_Link.icc");
    EXPECT_EQ(VhwxUtf8(status->GetValue()), "Load the data.");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VhwxOptDeviceLinkDlgTest, PatchDataReachItsPane)
{
    const VhString patches = VhwxColourRecords(VhwxDistinctColours(6));
    m_Dialog->HandleMessage(VhCommMessage(VhOptDeviceLinkRefData, kOptLinkTestModel, 3, patches));
    EXPECT_EQ(m_Dialog->GetReferencePane()->GetColorCount(), 6);
    EXPECT_EQ(m_Dialog->GetMeasuredPane()->GetColorCount(), 0);
    m_Dialog->HandleMessage(
        VhCommMessage(VhOptDeviceLinkMeasData, kOptLinkTestModel, 2, VhwxColourRecords(
                                                                          VhwxDistinctColours(4))));
    EXPECT_EQ(m_Dialog->GetMeasuredPane()->GetColorCount(), 4);
    EXPECT_EQ(m_Dialog->GetReferencePane()->GetColorCount(), 6);
}

TEST_F(VhwxOptDeviceLinkDlgTest, DroppedFilesGoOutOnePerTimerTick)
{
    struct OptLinkDropRow
    {
        const char* name;
        int id;
        int32_t command;
    };
    const OptLinkDropRow rows[] = {
        {"reference pane", 10081, 4281},
        {"reference button", 10079, 4281},
        {"measured pane", 10082, 4283},
        {"measurement button", 10080, 4283},
    };
    wxTimer timer;
    for (const OptLinkDropRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* target =
            dynamic_cast<VhwxFileDropTarget*>(m_Dialog->FindWindow(row.id)->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString files;
        for (const char* file : {"/data/a.txt", "/data/b.txt", "/data/c.txt"})
            files.Add(file);
        target->OnDropFiles(0, 0, files);
        EXPECT_TRUE(Sent().empty()) << "nothing goes out during the drop";
        for (const char* file : {"/data/a.txt", "/data/b.txt", "/data/c.txt"})
        {
            wxTimerEvent tick(timer);
            VhwxApp::GetInstance()->SendNextQueuedMessage(tick);
            const std::vector<std::string> sent = Sent();
            ASSERT_GE(sent.size(), 1u);
            EXPECT_EQ(sent[0], std::to_string(row.command) + " 4400 0 0 '" + file + "'");
        }
    }
}

TEST_F(VhwxOptDeviceLinkDlgTest, TheDataButtonsSendTheChosenFileAndACancelNothing)
{
    ChooseFile("/data//FOGRA39.txt");
    VhwxDialogScript script;
    script.ThenReturn(wxID_CANCEL);
    script.ThenReturn(wxID_OK);
    script.ThenReturn(wxID_OK);
    Click(10079);
    EXPECT_TRUE(Sent().empty());
    Click(10079);
    Click(10080);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"4281 4400 0 0 '/data/FOGRA39.txt'",
                                                "4283 4400 0 0 '/data/FOGRA39.txt'"}));
    ASSERT_EQ(script.GetShown().size(), 3u);
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Select a file");
}

TEST_F(VhwxOptDeviceLinkDlgTest, SaveSendsATypedNameUnchangedAndAsksForAnEmptyOne)
{
    Control<wxTextCtrl>(10123)->SetValue("C:\\Links\\My Link.icc");
    Click(10087);
    EXPECT_EQ(Sent(), std::vector<std::string>{"4279 4400 0 0 'C:\\Links\\My Link.icc'"});

    Control<wxTextCtrl>(10123)->SetValue("");
    ChooseFile("/links//chosen.icc");
    wxString proposed;
    VhwxDialogScript script;
    script.Then(
        [&proposed](wxDialog& dialog)
        {
            proposed = dynamic_cast<wxFileDialog&>(dialog).GetFilename();
            return wxID_CANCEL;
        });
    script.ThenReturn(wxID_OK);
    Click(10087);
    EXPECT_EQ(VhwxUtf8(proposed), "Untitled.icc");
    EXPECT_TRUE(Sent().empty()) << "a cancelled save dialog sends nothing";
    Click(10087);
    EXPECT_EQ(Sent(), std::vector<std::string>{"4279 4400 0 0 '/links/chosen.icc'"});
    ASSERT_EQ(script.GetShown().size(), 2u);
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Select a destination file");
    EXPECT_TRUE(script.GetShown()[0].style & wxFD_SAVE);
    EXPECT_TRUE(script.GetShown()[0].style & wxFD_OVERWRITE_PROMPT);
}

TEST_F(VhwxOptDeviceLinkDlgTest, ASecondDialogHasANameAndGeometryOfItsOwn)
{
    auto* second = new VhwxOptDeviceLinkDlg(nullptr, kOptLinkTestModel + 1);
    EXPECT_EQ(VhwxUtf8(second->GetName()), "OptDeviceLinkDlg-2");
    Sent();
    second->VhwxWinBase::SaveGeometry();
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("'GUI/OptDeviceLinkDlg-2 = "), std::string::npos) << sent[0];
    second->Destroy();
    wxTheApp->ProcessIdle();

    // A stored geometry of its name places the next second dialog.
    m_Dialog->SendToApp(VhCommMessage(VhPrefsValue, -1, 1,
                                      VhString("GUI/OptDeviceLinkDlg-2 =  100 50 900 760")));
    auto* placed = new VhwxOptDeviceLinkDlg(nullptr, kOptLinkTestModel + 2);
    ASSERT_EQ(VhwxUtf8(placed->GetName()), "OptDeviceLinkDlg-2");
    EXPECT_EQ(placed->GetRect(), wxRect(100, 50, 900, 760));
    placed->Destroy();
}
