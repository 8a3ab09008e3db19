/*
 * Builds the splash dialog, the slide panel and the home panel on a dialog that is made anew for
 * each test, and compares them with their stored trees. The splash and slide layouts place windows
 * that the caller has already made, the pane 10283 and the four strips, so tests create these
 * first or expect VhArgErr. The slide-panel test also changes the current folder to control which
 * pictures are found; the fixture remembers the original folder and returns to it.
 */
#include "StartLayouts.h"

#include "LayoutPageFixture.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhwxCustomButton.h"
#include "VhwxSliderPanel.h"
#include "VhwxTestToolkit.h"
#include "VhwxWidgetDump.h"

#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class StartLayoutsTest : public LayoutPageFixture
{
protected:
    void SetUp() override
    {
        LayoutPageFixture::SetUp();
        // Image handlers are registered for the whole program and outlast a test, so PNG is added
        // only when it is not there yet.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Folder = wxGetCwd();
        m_Dialog = new wxDialog(nullptr, wxID_ANY, "start");
    }
    void TearDown() override
    {
        m_Dialog->Destroy();
        wxSetWorkingDirectory(m_Folder);
        LayoutPageFixture::TearDown();
    }

    // The strips the slide panel makes before it calls the builder.
    void AddStrips()
    {
        for (const int id : {10513, 10516, 10523})
            new VhwxSliderPanelHeader(m_Dialog, id, wxSize(-1, 35));
        new VhwxSliderPanelFooter(m_Dialog, 10530, wxSize(-1, 20));
    }

    wxString m_Folder;
    wxDialog* m_Dialog = nullptr;
};
} // namespace

TEST_F(StartLayoutsTest, TheSplashDialogFitsItsPaneAndABorder)
{
    auto* pane = new wxWindow(m_Dialog, 10283, wxDefaultPosition, wxSize(200, 120));
    pane->SetMinSize(wxSize(200, 120));
    wxSizer* top = SplashDialogLayout(m_Dialog, true, true);
    EXPECT_EQ(m_Dialog->GetSizer(), top);
    ExpectTree(m_Dialog, "SplashDialogLayout.txt");
    // The pane's 200 x 120 plus a border of 5 on each side. By the same sum a client area of 400 x
    // 300 leaves the pane 390 x 290 at position 5, 5.
    EXPECT_EQ(m_Dialog->GetClientSize(), wxSize(210, 130));
    m_Dialog->SetClientSize(400, 300);
    m_Dialog->Layout();
    EXPECT_EQ(pane->GetRect(), wxRect(5, 5, 390, 290)) << "the pane follows the dialog";
}

TEST_F(StartLayoutsTest, TheSplashLayoutNeedsItsPane)
{
    EXPECT_EQ(VhErrorCodeOf([&] { SplashDialogLayout(m_Dialog, true, true); }), VhArgErr);
    // The failed call must leave the dialog without a sizer, so the pane has to be looked up
    // before anything is installed.
    EXPECT_EQ(m_Dialog->GetSizer(), nullptr);
}

TEST_F(StartLayoutsTest, TheSlidePanelEqualsItsTableWithButtonsOf64WhateverThePicture)
{
    struct Row
    {
        const char* name;
        bool bigPictures;
    };
    // Both rows are held to the same stored tree, so neither a missing picture nor one larger than
    // the button may alter the layout.
    const Row rows[] = {{"no pictures", false}, {"pictures of 200 x 120", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path folder = VhTestFolder();
        // The pictures are written before the layout runs, since the buttons are given them during
        // the build.
        if (row.bigPictures)
            for (const char* name : {"Printer.png", "DeviceLink.png", "EditLink.png", "Parvane.png",
                                     "ColorMatch.png", "ProfileMgr.png", "Batch.png"})
                wxImage(200, 120).SaveFile((folder / name).string(), wxBITMAP_TYPE_PNG);
        VhwxHideProgramPictures(folder.string());
        wxSetWorkingDirectory(folder.string());
        AddStrips();
        SlidePanelLayout(m_Dialog, true, true);
        wxSetWorkingDirectory(m_Folder);
        ExpectTree(m_Dialog, "SlidePanelLayout.txt");
        for (const int id : {10514, 10517, 10519, 10521, 10524, 10526, 10528})
        {
            auto* button = dynamic_cast<VhwxBitmapButton*>(m_Dialog->FindWindow(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->GetSize(), wxSize(64, 64)) << id;
            // Shows that the second row really did load its pictures. Without this the size check
            // could pass with no picture in either row.
            EXPECT_EQ(button->GetNormalBitmap().IsOk(), row.bigPictures) << id;
        }
        // The strips are as wide as the widest section.
        const int width = m_Dialog->FindWindow(10513)->GetSize().x;
        for (const int id : {10516, 10523, 10530})
            EXPECT_EQ(m_Dialog->FindWindow(id)->GetSize().x, width) << id;
        // The next round makes windows with the same ids on the same dialog, and FindWindow could
        // return an old one if these stayed. Setting a null sizer then deletes the one this round
        // installed.
        m_Dialog->DestroyChildren();
        m_Dialog->SetSizer(nullptr);
    }
}

TEST_F(StartLayoutsTest, TheSlidePanelLayoutNeedsItsStrips)
{
    // Just the first of the four strips is made, so the layout must notice that a later one is
    // missing before it creates its own controls. The count of 1 below is this header.
    new VhwxSliderPanelHeader(m_Dialog, 10513, wxSize(-1, 35));
    EXPECT_EQ(VhErrorCodeOf([&] { SlidePanelLayout(m_Dialog, true, true); }), VhArgErr);
    EXPECT_EQ(m_Dialog->GetSizer(), nullptr);
    EXPECT_EQ(m_Dialog->GetChildren().size(), 1u) << "nothing was made";
}

TEST_F(StartLayoutsTest, TheHomePanelGetsAnEmptyVerticalBox)
{
    auto* panel = new wxWindow(m_Dialog, wxID_ANY);
    // The child is never added to the panel's sizer, so an empty box has nothing to move and
    // position 7, 9 must survive the layout.
    auto* child = new wxWindow(panel, wxID_ANY, wxPoint(7, 9), wxSize(20, 10));
    wxSizer* top = HomePanelLayout(panel, false, true);
    EXPECT_EQ(panel->GetSizer(), top);
    ExpectTree(panel, "HomePanelLayout.txt");
    panel->SetSize(300, 200);
    panel->Layout();
    EXPECT_EQ(child->GetPosition(), wxPoint(7, 9)) << "laying out moves nothing";
}
