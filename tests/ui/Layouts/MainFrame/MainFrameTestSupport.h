#pragma once

#include "LayoutPageFixture.h"
#include "VhTestDisplay.h"
#include "VhwxBook.h"
#include "VhwxTestToolkit.h"

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <string>

// A main window as its constructor prepares it for a frame layout: stand-ins for the banners
// 10200 and 10208 on the frame, the line colours set, and the current folder holding the
// layouts' button pictures.
class MainFrameTest : public LayoutPageFixture
{
protected:
    static constexpr const char* kPageTexts[17] = {
        "Home",    "DLProfiles",  "DLMode",     "DLSave",  "DLEdit",     "ELSave",
        "ICCData", "ICCCMYKMode", "ICCRGBMode", "ICCSave", "PVProfiles", "PVMode",
        "PVSave",  "RPStart",     "RPSettings", "RPSave",  "ColorMatch"};

    void SetUp() override
    {
        LayoutPageFixture::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Folder = wxGetCwd();
        wxSetWorkingDirectory(VH_TEST_DATA_DIR "/../../ui/Layouts/images");
        m_Main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1000, 800));
    }
    void TearDown() override
    {
        wxSetWorkingDirectory(m_Folder);
        m_Main->Destroy();
        LayoutPageFixture::TearDown();
    }

    void AddBanners(bool top = true, bool bottom = true)
    {
        if (top) new wxPanel(m_Main, 10200, wxDefaultPosition, wxSize(-1, 40));
        if (bottom) new wxPanel(m_Main, 10208, wxDefaultPosition, wxSize(-1, 30));
    }

    wxRect RectOf(int id) const { return m_Main->FindWindow(id)->GetRect(); }

    // Lays the frame's content out at that client size, as the frame's own sizing would.
    void LayFrame(const wxSize& size)
    {
        m_Main->SetClientSize(size);
        m_Main->GetSizer()->SetDimension(wxPoint(0, 0), size);
    }

    void ExpectPages(VhwxBook* book)
    {
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(book->GetPageCount(), 17u);
        for (size_t i = 0; i < 17; ++i)
        {
            EXPECT_EQ(book->GetPageText(i), kPageTexts[i]) << i;
            EXPECT_EQ(book->GetPage(i)->GetParent(), book);
        }
        // Without tabs the shown page fills the book below its 5-pixel top gap.
        LayFrame(wxSize(1200, 900));
        EXPECT_EQ(book->GetSelection(), 0);
        const wxRect page = book->GetPage(0)->GetRect();
        EXPECT_EQ(page.width, book->GetClientSize().x);
        EXPECT_LE(page.y, 5);
    }

    void ScreenshotOfTheFrame(const std::string& file)
    {
        m_Main->SetClientSize(wxSize(1200, 900));
        VhwxShowAndPaint(m_Main);
        EXPECT_TRUE(VhwxSettleUntil([&] { return m_Main->IsShownOnScreen(); }));
        m_Main->Layout();
        m_Main->Refresh();
        m_Main->Update();
        VhwxSettle();
        EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") + file));
    }

    wxString m_Folder;
    wxFrame* m_Main = nullptr;
};
