#include "VhwxPelto3PrefsDlg.h"

#include "VhCommBoundary.h"
#include "VhLibrary.h"
#include "VhTestSupport.h"
#include "VhwxEngine.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

#ifdef VH_ENGINE
namespace
{
// The preferences dialog against the real engine, which keeps the values and writes its file.
class VhwxPelto3PrefsDlgEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
        // The engine keeps process-long objects that the leak checker would report once the
        // library is unloaded, so one load of it stays for the process.
        static VhWinLibrary* const kept = LoadEngineLibrary(VH_ENGINE);
        ASSERT_NE(kept, nullptr);
        m_Library = LoadEngineLibrary(VH_ENGINE);
        ASSERT_NE(m_Library, nullptr);
        SetUIEntry(UIMessageEntry);
        CallAppInit("Pelto3");
    }
    void TearDown() override
    {
        CallAppDeInit();
        SetUIEntry(nullptr);
        ReleaseEngineLibrary(m_Library);
        VhCommSetSendFunctions(nullptr, nullptr);
    }

    VhWinLibrary* m_Library = nullptr;
};
} // namespace

TEST_F(VhwxPelto3PrefsDlgEngineTest, OkWritesTheOptionsIntoTheEnginesFile)
{
    {
        VhwxPelto3PrefsDlg dialog(nullptr);
        static_cast<wxCheckBox*>(dialog.FindWindow(10584))->SetValue(true);
        static_cast<wxCheckBox*>(dialog.FindWindow(10585))->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.GetEventHandler()->ProcessEvent(ok);
    }
    // The engine keeps its file in its own folder below the test home.
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(VhTestHome()))
        if (entry.path().filename() == "Pelto3.prefs") text = VhReadTestFile(entry.path());
    // Compared without the file's line-end form.
    std::erase(text, '\r');
    for (const char* expected :
         {"PrefsViewOptions = \n{\n\tDoShowPopups = false\n\tDoShowStartpage = 0\n}",
          "PrefsProfileOptions = \n{\n\tDoOverwritePreviews = true\n}",
          "\tDoOverwriteReports = false\n\tDoOpenReports = true\n\tDefaultReportSavePath = ",
          "Pelto3/Reports/\n\tDefaultReportFormat = 0\n}"})
    {
        SCOPED_TRACE(expected);
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
    // Read back through a new dialog: the engine answers with what was stored.
    VhwxPelto3PrefsDlg again(nullptr);
    EXPECT_TRUE(static_cast<wxCheckBox*>(again.FindWindow(10584))->GetValue());
    EXPECT_TRUE(static_cast<wxCheckBox*>(again.FindWindow(10585))->GetValue());
    EXPECT_FALSE(static_cast<wxCheckBox*>(again.FindWindow(10593))->GetValue());
}
#endif
