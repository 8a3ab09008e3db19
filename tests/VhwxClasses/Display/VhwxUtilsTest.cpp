/*
 * Runs the window helpers of VhwxUtils against real wx windows on the test's display, from message
 * boxes and monitors to fonts and the folders of file dialogs. The fixture makes sure the toolkit
 * is running and gives each test a frame of its own. Tests that write settings files, change the
 * environment or replace the file dialog reader undo that themselves before they end. Modal
 * dialogs are met by a script or a replaced reader, so nothing waits for a user.
 */
#include "VhwxUtils.h"

#include "VhDataBase.h"
#include "VhMonitorList.h"
#include "VhMonitorSimulation.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
class VhwxUtilsDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(100, 100), wxSize(400, 300));
    }
    // Destroy leaves the deletion of a top-level window to idle time, so the frame and its
    // children can live on for a while after the test.
    void TearDown() override { m_Frame->Destroy(); }

    wxFrame* m_Frame = nullptr;
};
} // namespace

TEST_F(VhwxUtilsDisplayTest, MessageBoxShowsTextCaptionAndStyle)
{
    VhwxDialogScript script;
    script.ThenReturn(wxID_NO);
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // next letter, e, is one. The -1 leaves the vertical coordinate unspecified.
    EXPECT_EQ(VhShowMessageBoxAt(m_Frame,
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xF0\x9F\x8E\xA8",
                                 "Frage", wxYES_NO | wxICON_QUESTION, wxPoint(100, -1)),
              wxID_NO);
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(script.GetShown()[0].message, wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                                                               "e \xF0\x9F\x8E\xA8"));
    EXPECT_EQ(script.GetShown()[0].caption, "Frage");
    // Only the requested bits are compared, so further style bits on the box do not matter.
    EXPECT_EQ(script.GetShown()[0].style & (wxYES_NO | wxICON_QUESTION),
              wxYES_NO | wxICON_QUESTION);
}

TEST_F(VhwxUtilsDisplayTest, CentringOnAMonitor)
{
    // The monitor list sees the server's one screen, as the toolkit does.
    ASSERT_EQ(VhMonitorList::GetInstance().GetCount(), int32_t(wxDisplay::GetCount()));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(VhMonitorGeometry(0), screen);
    m_Frame->SetSize(300, 200);
    VhCentreOnMonitor(m_Frame, 0);
    // The expected place is worked out from the frame's actual size, so the check holds even if
    // the toolkit adjusts the 300 by 200 asked for.
    EXPECT_EQ(m_Frame->GetPosition(), VhCentredPosition(screen, m_Frame->GetSize()));

    // The frame is first moved off centre, so that wrongly centring it would show. GetCount() is
    // the first index past the end and -1 lies before the start; both must leave the frame alone,
    // as must a null window.
    m_Frame->Move(10, 20);
    VhCentreOnMonitor(m_Frame, VhMonitorList::GetInstance().GetCount());
    VhCentreOnMonitor(m_Frame, -1);
    VhCentreOnMonitor(nullptr, 0);
    EXPECT_EQ(m_Frame->GetPosition(), wxPoint(10, 20));
    EXPECT_EQ(VhDisplayOfWindow(m_Frame), 0);
    EXPECT_EQ(VhDisplayOfWindow(nullptr), -1);
}

TEST_F(VhwxUtilsDisplayTest, SimulatedMonitorsFollowTheEngineSettings)
{
    VhDataBase simulation;
    for (const char* block : {"Main", "Side"})
        simulation.GetOrCreateSubDataBase(block, true)->SetString("X", "1");
    simulation.SetString("Display0", "Main");
    simulation.SetString("Display1", "Side");
    simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());
    VhDataBase settings;
    settings.SetBool("MonitorSimulation", true);
    settings.WriteFile(VhEngineSettingsFile());

    // No reload is asked for after the files are written, so the list itself has to notice the
    // changed settings.
    EXPECT_EQ(VhMonitorList::GetInstance().GetCount(), 2);
    EXPECT_EQ(VhMonitorGeometry(1), wxRect(1280, 0, 960, 1024));
    m_Frame->SetSize(300, 200);
    VhCentreOnMonitor(m_Frame, 1);
    // Centring 300 by 200 in the second monitor gives (960 - 300) / 2 = 330 to the right of its
    // left edge at 1280, and (1024 - 200) / 2 = 412 down.
    EXPECT_EQ(m_Frame->GetPosition(), wxPoint(1280 + 330, 412));

    // Both files must go, or later tests in this process would still see two monitors; the final
    // count of 1 confirms the return to the real screen.
    VhSystem::DeleteFile(VhEngineSettingsFile());
    VhSystem::DeleteFile(VhMonitorSimulation::GetSimulationFile());
    EXPECT_EQ(VhMonitorList::GetInstance().GetCount(), 1);
}

TEST_F(VhwxUtilsDisplayTest, StoredRectanglesOffScreenAreIgnored)
{
    m_Frame->SetSize(10, 20, 300, 200);
    // These calls must change nothing: a height of 0, a left edge at 5000, a rectangle from -400
    // that ends at -80, and a null window.
    VhApplyWindowRect(m_Frame, 50, 60, 320, 0);
    VhApplyWindowRect(m_Frame, 5000, 60, 320, 240);
    VhApplyWindowRect(m_Frame, -400, 60, 320, 240);
    VhApplyWindowRect(nullptr, 50, 60, 320, 240);
    EXPECT_EQ(m_Frame->GetRect(), wxRect(10, 20, 300, 200));
    // A usable rectangle is applied, which shows that the earlier ones were refused for their
    // values.
    VhApplyWindowRect(m_Frame, 50, 60, 320, 240);
    EXPECT_EQ(m_Frame->GetRect(), wxRect(50, 60, 320, 240));
}

TEST_F(VhwxUtilsDisplayTest, SizerWindowsAreEnabledRecursively)
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    auto* first = new wxButton(m_Frame, wxID_ANY, "first");
    auto* second = new wxButton(m_Frame, wxID_ANY, "second");
    // This button shares the frame but is in no sizer, so it shows that the walk follows the
    // sizers and not the frame's children. The spacer below covers an item that has neither window
    // nor sizer.
    auto* outside = new wxButton(m_Frame, wxID_ANY, "outside");
    outer->Add(first);
    outer->AddSpacer(5);
    inner->Add(second);
    outer->Add(inner);
    // The frame now owns the outer sizer, which owns the inner one, so the test deletes neither.
    m_Frame->SetSizer(outer);
    VhEnableSizerWindows(outer, false);
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_TRUE(outside->IsEnabled());
    VhEnableSizerWindows(outer, true);
    EXPECT_TRUE(second->IsEnabled());
    VhEnableSizerWindows(nullptr, false);
}

TEST_F(VhwxUtilsDisplayTest, HandlersLeaveWithTheirWindow)
{
    auto* label = new wxStaticText(m_Frame, wxID_ANY, "label");
    auto* button = new wxButton(m_Frame, wxID_ANY, "button");
    VhMakeStaticTextTransparent(label);
    VhDisableBackgroundEvent(button);
    VhDisableBackgroundEvent(nullptr);
    VhMakeStaticTextTransparent(nullptr);
    // The event is built by hand and sent directly to the button; ProcessWindowEvent returns true
    // when a handler takes it without skipping it.
    wxEraseEvent erase(button->GetId());
    erase.SetEventObject(button);
    EXPECT_TRUE(button->ProcessWindowEvent(erase)) << "erasing is swallowed";
    bool destroyed = false;
    // Handlers bound last are called first, so without Skip the ones bound earlier would not hear
    // of the window's end.
    label->Bind(wxEVT_DESTROY,
                [&](wxWindowDestroyEvent& event)
                {
                    destroyed = true;
                    event.Skip();
                });
    // Child windows are deleted at once by Destroy, unlike the frame, so neither pointer may be
    // used from here on.
    label->Destroy();
    button->Destroy();
    EXPECT_TRUE(destroyed) << "the window's own handlers still hear of its end";
    wxTheApp->ProcessIdle();
}

TEST_F(VhwxUtilsDisplayTest, DerivedFonts)
{
    const wxFont nine(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    struct Row
    {
        const char* name;
        wxFont base;
        int scale, size;
        int points;
    };
    // 110 percent of 12 is 13.2 and becomes 13; 50 percent of 9 is 4.5 and becomes 5. A size of 0
    // scales the base's own size, while a negative size ignores the scale.
    const Row rows[] = {
        {"scale 110 of 12 points", nine, 110, 12, 13},
        {"scale 50 of the base's 9 points", nine, 50, 0, 5},
        {"negative size keeps the base", nine, 200, -1, 9},
        {"scale 0 means 100", nine, 0, 12, 12},
        {"scale 100 keeps the base", nine, 100, 0, 9},
        {"invalid base starts at 10 points", wxFont(), 100, 0, 10},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxFont font = VhDeriveFont(row.base, row.scale, row.size, 0, 0, 0, false, "");
        EXPECT_EQ(font.GetPointSize(), row.points);
    }
    const wxFont changed = VhDeriveFont(nine, 100, 0, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_ITALIC,
                                        wxFONTWEIGHT_BOLD, true, "No Such Face");
    ASSERT_TRUE(changed.IsOk()) << "a face that is not installed leaves the font usable";
    EXPECT_EQ(changed.GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_EQ(changed.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(changed.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(changed.GetUnderlined());
    EXPECT_NE(changed.GetFaceName(), "No Such Face");
    // Zero for style and weight means keeping the base's values, but the underline flag has no
    // such value, so false clears it.
    const wxFont kept = VhDeriveFont(changed, 100, 0, 0, 0, 0, false, "");
    EXPECT_EQ(kept.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(kept.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(kept.GetUnderlined()) << "the underline flag is always set";

    const wxArrayString faces = wxFontEnumerator::GetFacenames();
    // Last() needs a non-empty array, so the test has to stop here if no face is found.
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(VhDeriveFont(nine, 100, 0, 0, 0, 0, false, faces.Last()).GetFaceName(), faces.Last());
}

// A file dialog opens beside the file the page used last; without one, or where its folder is
// gone, where the last file chosen in any dialog lies; then in the documents folder, then home.
TEST_F(VhwxUtilsDisplayTest, FileDialogsOpenBesideTheLastFileUsed)
{
    const std::filesystem::path root = VhTestFolder();
    const std::filesystem::path page = root / "page";
    const std::filesystem::path chosen = root / "chosen";
    const std::filesystem::path documents = root / "documents";
    for (const auto& folder : {page, chosen, documents})
        std::filesystem::create_directories(folder);
    const char* savedDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied because setenv may invalidate the pointer from getenv; after that, savedDocuments
    // only tells whether the variable was set.
    const std::string keptDocuments = savedDocuments ? savedDocuments : "";
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    // The replaced reader returns a choice without showing a dialog. It refers to this test's
    // local paths, so the previous reader has to be put back before they go.
    const VhFileDialogReader previous = VhSetFileDialogReader(
        [&](wxFileDialog&)
        {
            VhFileDialogChoice choice;
            choice.paths.Add(wxString::FromUTF8((chosen / "last.txt").c_str()));
            return choice;
        });
    {
        // Reading the choice is what makes chosen/last.txt the last file chosen. The file itself
        // is never created; the rows below depend only on its folder.
        std::unique_ptr<wxFileDialog> dialog(VhCreateFileDialog(m_Frame, "Open", wxFD_OPEN));
        VhReadFileDialogChoice(*dialog);
    }
    VhSetFileDialogReader(previous);
    struct FolderRow
    {
        const char* name;
        std::string lastFile;
        std::function<void()> before;
        std::string expected;
    };
    // The rows build on each other and must keep their order: the fourth removes the chosen folder
    // and the fifth the documents folder, each pushing the search one step further. Folders taken
    // from a file end in a slash, the documents and home folders do not.
    const FolderRow rows[] = {
        {"the page's file", (page / "photo.tif").string(), nullptr, page.string() + "/"},
        {"no file of the page", "", nullptr, chosen.string() + "/"},
        {"the page's folder is gone", (root / "gone" / "photo.tif").string(), nullptr,
         chosen.string() + "/"},
        {"the chosen folder is gone", "", [&] { std::filesystem::remove_all(chosen); },
         documents.string()},
        {"no documents folder", "", [&] { std::filesystem::remove_all(documents); },
         VhFromWxString(wxGetHomeDir()).CStr()},
    };
    for (const FolderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.before) row.before();
        EXPECT_EQ(std::string(VhFileDialogFolderOf(VhString(row.lastFile.c_str())).CStr()),
                  row.expected);
    }
    // A description without a folder takes that folder; one with a folder keeps its own.
    std::unique_ptr<wxFileDialog> plain(VhCreateFileDialog(m_Frame, "Open\t\t*.txt", wxFD_OPEN));
    // The rows have removed both the chosen and the documents folder by now, which leaves home.
    EXPECT_EQ(VhFromWxString(plain->GetDirectory()), VhFromWxString(wxGetHomeDir()));
    // The folder is the fourth of the tab-separated fields, after the title, the file name and the
    // wildcard.
    std::unique_ptr<wxFileDialog> own(VhCreateFileDialog(
        m_Frame, VhString(("Open\tx.txt\tA|*.txt|B|*.*\t" + page.string()).c_str()), wxFD_OPEN));
    EXPECT_EQ(VhFromWxString(own->GetDirectory()), VhString((page.string() + "/").c_str()));
    if (savedDocuments)
        setenv("XDG_DOCUMENTS_DIR", keptDocuments.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}
