/*
 * Covers the splash window, of which one at most is open, and the about text drawn on it. A click
 * only sends a close request to the engine; the window goes when the engine sends back a close
 * command carrying the window's own handle. The tests play the engine's part with CallUI and read
 * what the splash sent from the stub's messages. Destruction is completed in the idle pass, so a
 * closed splash stops being the current one before it is deleted.
 */
#include "VhwxPeltoSplashDlg.h"

#include "VhAppCopyrightText.h"
#include "VhCommandNames.h"
#include "VhTestSupport.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/weakref.h>

#include <algorithm>

namespace
{
class VhwxPeltoSplashDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Engine = &VhBoundStubEngine();
        m_Folder = wxGetCwd();
        wxSetWorkingDirectory(VH_TEST_DATA_DIR "/../../ui/Layouts/images");
    }
    void TearDown() override
    {
        // Runs after every test, including those that opened no splash or have closed theirs
        // already, so it has to accept that there is none.
        VhwxPeltoSplashDlg::CloseCurrent();
        wxTheApp->ProcessIdle();
        wxSetWorkingDirectory(m_Folder);
    }

    // The click goes to the pane and not to the window around it, and pressing the button is
    // enough: no release follows.
    static void Click(VhwxPeltoSplashDlg* splash)
    {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(splash->GetPane());
        splash->GetPane()->GetEventHandler()->ProcessEvent(click);
    }

    VhStubEngine* m_Engine = nullptr;
    wxString m_Folder;
};
} // namespace

TEST_F(VhwxPeltoSplashDlgTest, TheAboutTextNamesTheBuildWhenAskedAndEndsWithTheNotice)
{
    const VhString notice = VhAppCopyrightText();
    EXPECT_FALSE(notice.IsEmpty());
    EXPECT_EQ(VhAboutText(true), VhString("Pelto 3 v1.0 build 19086, ") + notice);
    EXPECT_EQ(VhAboutText(false), VhString("Pelto 3 v1.0, ") + notice);
    // Replaces every part of the text, which shows how it is put together: name, version, build
    // number only when asked for, then the notice.
    const VhwxScopedLanguage language({{"AppName", "Other"},
                                       {"AppVersion", "2.5"},
                                       {"AppVersionRelease", "77"},
                                       {"AppCopyright", "Notice"}});
    EXPECT_EQ(VhAboutText(true), VhString("Other v2.5 build 77, Notice"));
}

TEST_F(VhwxPeltoSplashDlgTest, OneSplashAtATimeSizedToItsPicture)
{
    EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), nullptr);
    VhwxPeltoSplashDlg* splash = VhwxShowSplash(77);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), splash);
    // The second handle is dropped: 77 remains the partner, so a close command for 78 would not
    // reach this splash.
    EXPECT_EQ(VhwxShowSplash(78), splash) << "the open splash, its handle kept";
    EXPECT_EQ(splash->GetPartner(), 77);
    EXPECT_FALSE(splash->IsShown()) << "shown by the caller";
    EXPECT_TRUE(splash->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(splash->GetPane()->GetId(), 10283);
    EXPECT_EQ(splash->GetPane()->GetSize(), wxSize(480, 300));
    EXPECT_EQ(splash->GetClientSize(), wxSize(490, 310)) << "the pane and a border of 5";
}

TEST_F(VhwxPeltoSplashDlgTest, WithoutItsPictureThePaneIsEmptyAndTheWindowStillWorks)
{
    VhwxHideProgramPictures(VhTestFolder().string());
    // SetUp pointed the working directory at the pictures, so it has to lead elsewhere for the
    // picture to be missing.
    wxSetWorkingDirectory(VhTestFolder().string());
    VhwxPeltoSplashDlg* splash = VhwxShowSplash(77);
    EXPECT_EQ(splash->GetPane()->GetSize(), wxSize(0, 0));
    // Only the border is left: 0 + 2 * 5 = 10 each way.
    EXPECT_EQ(splash->GetClientSize(), wxSize(10, 10));
    m_Engine->CallUI(VhCloseWindow, 77, 0, "", 0);
    EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), nullptr);
}

TEST_F(VhwxPeltoSplashDlgTest, AClickAsksItsModelAndOnlyTheModelsAnswerClosesIt)
{
    struct Row
    {
        const char* name;
        int32_t handle;
        size_t sent;
    };
    // Handle 0 means no model to ask, so the click sends nothing; a close command for 0 still
    // closes the window.
    const Row rows[] = {{"with a model", 77, 1}, {"without one", 0, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Engine->Reset();
        VhwxPeltoSplashDlg* splash = VhwxShowSplash(row.handle);
        // Turns null when the window is deleted, so the end of the test can ask about it without
        // touching a dangling pointer.
        const wxWeakRef<wxWindow> window(splash);
        splash->Show();
        Click(splash);
        const std::vector<VhStubMessage> sent = m_Engine->Received();
        ASSERT_EQ(sent.size(), row.sent);
        if (row.sent)
        {
            EXPECT_EQ(sent[0].command, VhCloseWindow);
            EXPECT_EQ(sent[0].target, 77);
            EXPECT_EQ(sent[0].value1, 0);
            EXPECT_EQ(sent[0].value2, 0);
            EXPECT_EQ(sent[0].text, "");
        }
        EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), splash) << "the click alone does not close";
        m_Engine->CallUI(VhCloseWindow, 78, 0, "", 0);
        EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), splash) << "another model's close";
        m_Engine->CallUI(VhCloseWindow, row.handle == 0 ? 0 : 77, 0, "", 0);
        // The splash stops being the current one at once, while the object itself lasts until the
        // idle pass below.
        EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), nullptr);
        wxTheApp->ProcessIdle();
        EXPECT_FALSE(window) << "destroyed";
    }
}

TEST_F(VhwxPeltoSplashDlgTest, TheAboutTextStandsTenFromTheLeftAndTwentyTwoAboveTheBottom)
{
    const VhwxScopedLanguage language(
        std::vector<std::pair<const char*, const char*>>{{"SplashTextColor", "255 255 0"}});
    VhwxPeltoSplashDlg* splash = VhwxShowSplash(77);
    const wxImage image = VhwxRenderPixels(wxSize(480, 300), *wxBLACK,
                                           [&](wxDC& dc) { splash->GetPane()->Draw(dc); });
    VhwxSaveScreenshot(image, "splash");
    int left = 480, top = 300, bottom = -1;
    // Only the lowest 100 rows are searched, which is where the text is expected.
    for (int y = 200; y < 300; ++y)
        for (int x = 0; x < 480; ++x)
        {
            const wxColour c = VhwxPixel(image, x, y);
            // Thresholds instead of the exact yellow, so that strong edge pixels blended with the
            // picture count as text as well.
            if (c.Red() > 180 && c.Green() > 180 && c.Blue() < 100)
            {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
    // The text's top is due at 300 - 22 = 278; up to 6 rows more allow for the space a font leaves
    // above its letters.
    EXPECT_GE(top, 300 - 22);
    EXPECT_LE(top, 300 - 22 + 6);
    EXPECT_LT(bottom, 300);
    // The image starts out black, with blue equal to red, so more blue than red in this corner
    // shows that the picture was drawn.
    EXPECT_GT(VhwxPixel(image, 5, 5).Blue(), VhwxPixel(image, 5, 5).Red()) << "the picture";
}
