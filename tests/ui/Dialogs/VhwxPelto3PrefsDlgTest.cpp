/*
 * Drives the preferences dialog against a stub engine: values go into the preferences first, the
 * dialog is then built and reads them, and button events are handed to it directly. What OK or
 * Cancel did is judged from the messages the engine recorded after a mark taken just before the
 * click. The edition comes from a flag in the application's database, so it has to be set before a
 * dialog is constructed. The later tests look at layout, translated labels and screenshots of both
 * editions.
 */
#include "VhwxPelto3PrefsDlg.h"

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class VhwxPelto3PrefsDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        m_Engine = &VhBoundStubEngine();
        SetPartner(false);
    }
    void TearDown() override { SetPartner(false); }

    // The flag lives in the application singleton's database and not in the fixture, so it would
    // carry over into the next test. SetUp and TearDown both put it back to false for that reason.
    static void SetPartner(bool partner)
    {
        VhwxApp::GetInstance()->GetDataBase()->SetBool("KelvanorOEM", partner);
    }

    // The event goes straight to the dialog's handler and is processed before the call returns, so
    // a test can check the outcome on its next line without running an event loop.
    static void Click(wxWindow* dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(click);
    }

    // The values the dialog stored since the mark, "key = value" each, and whether it then asked
    // the engine to write its preferences.
    std::vector<std::string> StoredSince(size_t mark, bool* saved = nullptr)
    {
        std::vector<std::string> stored;
        const std::vector<VhStubMessage> received = m_Engine->Received();
        if (saved) *saved = false;
        // The mark is the number of messages received before the action, which is also the index
        // of the first message the action caused.
        for (size_t i = mark; i < received.size(); ++i)
        {
            // A 1013 message counts as a stored value only with value1 equal to 1; others are
            // skipped and do not disturb the comparison of the list.
            if (received[i].command == 1013 && received[i].value1 == 1)
                stored.push_back(received[i].text);
            if (received[i].command == 1012 && saved) *saved = true;
        }
        return stored;
    }

    static std::string DefaultFolder(const char* folder)
    {
        // The text is copied into the returned string before the temporary file specification and
        // its path are destroyed at the end of this statement.
        return VhFileSpec(folder, VhFolderKindDocuments).GetNativePath().CStr();
    }

    VhStubEngine* m_Engine = nullptr;
    VhwxPrefs m_Prefs;
};
} // namespace

TEST_F(VhwxPelto3PrefsDlgTest, OkStoresTheSevenOptionsInOrderThenSaves)
{
    m_Prefs.SetValue("PrefsReportOptions/DefaultReportSavePath", "/data/reports/");
    m_Prefs.SetValue("PrefsReportOptions/DefaultReportFormat", "1");
    m_Prefs.SetValue("PrefsReportOptions/DoOverwriteReports", "true");
    // The stored number identifies an entry and is not its index: 18 could not be a position in a
    // list of 7, yet it selects "Profile Manager" and is written back as 18.
    m_Prefs.SetValue("PrefsViewOptions/DoShowStartpage", "18");
    VhwxPelto3PrefsDlg dialog(nullptr);
    EXPECT_EQ(VhwxUtf8(dialog.GetTitle()), "Preferences");
    auto* start = static_cast<wxChoice*>(dialog.FindWindow(10583));
    ASSERT_EQ(start->GetCount(), 7u);
    EXPECT_EQ(VhwxUtf8(start->GetStringSelection()), "Profile Manager");
    EXPECT_FALSE(dialog.FindWindow(10593)->IsShown()) << "never shown, still kept";
    EXPECT_TRUE(static_cast<wxRadioButton*>(dialog.FindWindow(10591))->GetValue());
    static_cast<wxCheckBox*>(dialog.FindWindow(10584))->SetValue(true);
    // Taken after construction and after the check box is set, so that only messages caused by the
    // OK click are compared.
    const size_t mark = m_Engine->Received().size();
    Click(&dialog, wxID_OK);
    bool saved = false;
    // Comparing whole vectors checks the number and order of the stored values as well as their
    // text.
    const std::vector<std::string> expected = {
        "PrefsViewOptions/DoShowPopups = false",
        "PrefsViewOptions/DoShowStartpage = 18",
        "PrefsProfileOptions/DoOverwritePreviews = false",
        "PrefsReportOptions/DoOverwriteReports = true",
        "PrefsReportOptions/DoOpenReports = true",
        "PrefsReportOptions/DefaultReportSavePath = /data/reports/",
        "PrefsReportOptions/DefaultReportFormat = 1",
    };
    EXPECT_EQ(StoredSince(mark, &saved), expected);
    EXPECT_TRUE(saved);
    EXPECT_EQ(m_Engine->Received().back().command, 1012) << "the save comes last";
    EXPECT_FALSE(dialog.IsShown());
    // OK ends the dialog with wxID_CLOSE and not wxID_OK, so a caller comparing the return code
    // with wxID_OK would miss it.
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CLOSE);
}

TEST_F(VhwxPelto3PrefsDlgTest, DefaultsAndEditions)
{
    // The stored fields are put into the preferences before the dialog opens; the saved ones are
    // what OK must write with nothing changed but the emptied path.
    struct Row
    {
        const char* name;
        bool partner;
        const char* storedStartPage;
        const char* storedFormat;
        const char* firstEntry;
        size_t entries;
        const char* savedStartPage;
        const char* savedFormat;
        const char* folder;
    };
    // A stored page missing from the edition's list falls back to the first entry, and that
    // entry's own number is saved. So 17 becomes 0 in the standard edition, while 0 becomes 1 in
    // the partner edition, whose list starts one entry later. The partner edition also saves
    // format 0 although 1 was stored.
    const Row rows[] = {
        {"standard, nothing stored", false, "", "", "Homepage", 7, "0", "0", "Pelto3/Reports/"},
        {"standard, a page no entry carries", false, "17", "1", "Homepage", 7, "0", "1",
         "Pelto3/Reports/"},
        {"partner, nothing stored", true, "", "1", "DLProfilingButtonCaption", 6, "1", "0",
         "Kelvanor Gorvi/Reports/"},
        {"partner, the home page", true, "0", "1", "DLProfilingButtonCaption", 6, "1", "0",
         "Kelvanor Gorvi/Reports/"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        SetPartner(row.partner);
        m_Prefs.SetValue("PrefsViewOptions/DoShowStartpage", row.storedStartPage);
        m_Prefs.SetValue("PrefsReportOptions/DefaultReportFormat", row.storedFormat);
        const fs::path folder = DefaultFolder(row.folder);
        // Removed first so that finding the directory afterwards proves that opening the dialog
        // created it. Two rows share each folder, and one left over from the row before would
        // otherwise pass the check.
        fs::remove_all(folder);
        VhwxPelto3PrefsDlg dialog(nullptr);
        EXPECT_TRUE(fs::is_directory(folder)) << "made on opening";
        auto* start = static_cast<wxChoice*>(dialog.FindWindow(10583));
        EXPECT_EQ(start->GetCount(), row.entries);
        EXPECT_EQ(start->GetSelection(), 0);
        EXPECT_EQ(VhwxUtf8(start->GetString(0)), row.firstEntry);
        // These controls belong to the standard edition alone. The cast of wxID_HELP gives the
        // list a single element type.
        for (const int id : {10589, 10590, 10591, 10584, int(wxID_HELP)})
        {
            SCOPED_TRACE(id);
            EXPECT_EQ(dialog.FindWindow(id)->IsShown(), !row.partner);
        }
        auto* path = static_cast<wxTextCtrl*>(dialog.FindWindow(10587));
        EXPECT_EQ(VhwxUtf8(path->GetValue()), folder.string());
        // ChangeValue sets the text without sending a text event. With the path emptied, OK has to
        // store the default folder while leaving the field as it is.
        path->ChangeValue("");
        const size_t mark = m_Engine->Received().size();
        Click(&dialog, wxID_OK);
        const std::vector<std::string> stored = StoredSince(mark);
        // Stops here if the count is wrong, because the checks below index the list up to element
        // 6.
        ASSERT_EQ(stored.size(), 7u);
        EXPECT_EQ(stored[1], std::string("PrefsViewOptions/DoShowStartpage = ") +
                                 row.savedStartPage);
        EXPECT_EQ(stored[5], "PrefsReportOptions/DefaultReportSavePath = " + folder.string());
        EXPECT_EQ(stored[6], std::string("PrefsReportOptions/DefaultReportFormat = ") +
                                 row.savedFormat);
        EXPECT_EQ(VhwxUtf8(path->GetValue()), "") << "the field stays empty";
    }
}

TEST_F(VhwxPelto3PrefsDlgTest, CancelAfterChoosingAFolderStoresNothing)
{
    // The reader supplies the chosen path in place of the real chooser. It is set globally, so the
    // previous one is kept and put back at the end; an early return from this test would leave the
    // replacement active.
    const VhDirDialogReader previous =
        VhSetDirDialogReader([](wxDirDialog&) { return wxString("/chosen/folder"); });
    VhwxPelto3PrefsDlg dialog(nullptr);
    // Answers are used in order: the first chooser is accepted, the second cancelled.
    VhwxDialogScript script;
    script.Then(
        [](wxDialog& chooser)
        {
            EXPECT_NE(dynamic_cast<wxDirDialog*>(&chooser), nullptr);
            return int(wxID_OK);
        });
    script.ThenReturn(wxID_CANCEL);
    Click(&dialog, 10588);
    EXPECT_EQ(VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10587))->GetValue()),
              "/chosen/folder");
    Click(&dialog, 10588);
    EXPECT_EQ(VhwxUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(10587))->GetValue()),
              "/chosen/folder")
        << "a cancelled choice changes nothing";
    const size_t mark = m_Engine->Received().size();
    // Starts as true so that the false expected below has to come from StoredSince.
    bool saved = true;
    Click(&dialog, wxID_CANCEL);
    EXPECT_TRUE(StoredSince(mark, &saved).empty());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(dialog.IsShown());
    VhSetDirDialogReader(previous);
}

// The toolkit's button needs more than the layout's 30 pixels to show "...", and it keeps apart
// from the right border of its group.
TEST_F(VhwxPelto3PrefsDlgTest, TheFolderButtonShowsItsDotsInsideItsGroup)
{
    VhwxPelto3PrefsDlg dialog(nullptr);
    dialog.Show();
    // Sizes are compared only after the pending layout has been carried out.
    VhwxSettle();
    wxWindow* button = dialog.FindWindow(10588);
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->GetSize().x, 30);
    EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << "room for its label";
    const wxStaticBox* group = nullptr;
    // The group is found by geometry and not by id. GetRect is relative to the parent, so the test
    // counts on the button and the boxes having the same one.
    for (const wxWindow* child : dialog.GetChildren())
        if (auto* box = dynamic_cast<const wxStaticBox*>(child);
            box && box->GetRect().Contains(button->GetRect()))
            group = box;
    ASSERT_NE(group, nullptr);
    EXPECT_GE(group->GetRect().GetRight() - button->GetRect().GetRight(), 5);
    dialog.Hide();
}

TEST_F(VhwxPelto3PrefsDlgTest, LabelsFromTheLanguageTable)
{
    // The table has to be in place before the dialog is built, and it lasts as long as this
    // object.
    const VhwxScopedLanguage language({{"PrefsViewOptionsSizer", "Ansicht"},
                                       {"PrefsStartWithTaskLabel", "Start mit:"},
                                       {"Homepage", "Startseite"}});
    VhwxPelto3PrefsDlg dialog(nullptr);
    EXPECT_EQ(VhwxUtf8(static_cast<wxChoice*>(dialog.FindWindow(10583))->GetString(0)),
              "Startseite");
    EXPECT_EQ(VhwxUtf8(dialog.FindWindow(10582)->GetLabel()), "Start mit:");
    // Neither this label nor the next has an entry in the table above, so both show what the
    // dialog falls back to.
    EXPECT_EQ(VhwxUtf8(dialog.FindWindow(10592)->GetLabel()), "PrefsOpenReportsCheck");
    EXPECT_EQ(VhwxUtf8(dialog.FindWindow(10585)->GetLabel()),
              "Overwrite existing preview profiles automatically");
}

TEST_F(VhwxPelto3PrefsDlgTest, ScreenshotsOfBothEditions)
{
    for (const bool partner : {false, true})
    {
        SetPartner(partner);
        // On the heap because Destroy deletes the window itself, later on and not within the call.
        auto* dialog = new VhwxPelto3PrefsDlg(nullptr);
        dialog->Move(40, 40);
        VhwxShowAndPaint(dialog);
        // Only the saving is checked; the pictures are not compared with a reference.
        EXPECT_TRUE(VhTestDisplay().SaveScreenshot(
            std::string(VH_TEST_BINARY_DIR) +
            (partner ? "/preferences-partner.png" : "/preferences-standard.png")));
        dialog->Destroy();
    }
}
