#include "VhwxBannerPanes.h"

#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace
{
class VhwxBannerPanesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Folder = wxGetCwd();
        wxSetWorkingDirectory(VH_TEST_DATA_DIR "/../../ui/Layouts/images");
        m_Frame = new wxFrame(nullptr, wxID_ANY, "banners", wxPoint(0, 0), wxSize(600, 200));
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        wxSetWorkingDirectory(m_Folder);
    }

    wxString m_Folder;
    wxFrame* m_Frame = nullptr;
};

struct PictureRow
{
    const char* name;
    const char* file;
    bool shown;
};
} // namespace

TEST_F(VhwxBannerPanesTest, TheTopBannerShowsThePictureOfAReadableFileOnly)
{
    const PictureRow rows[] = {
        {"a task's picture", "Printer.png", true},
        {"no picture", "", false},
        {"a missing file", "Missing.png", false},
    };
    auto* banner = new VhwxBannerTopPane(m_Frame, 10200);
    EXPECT_EQ(banner->GetId(), 10200);
    for (const PictureRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        banner->SetPicture(row.file);
        EXPECT_EQ(banner->GetPicture(), VhString(row.file));
        EXPECT_EQ(banner->GetPictureBitmap().IsOk(), row.shown);
    }
    banner->SetPicture("Printer.png");
    EXPECT_EQ(banner->GetPictureBitmap().GetSize(), wxSize(48, 48));
}

TEST_F(VhwxBannerPanesTest, TheBottomBannerHasThreeAreasSideBySideAndKeepsItsStatus)
{
    auto* banner = new VhwxBannerBottomPane(m_Frame, 10208);
    banner->SetSize(wxSize(301, 30));
    int right = 0;
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(index);
        const wxRect area = banner->GetHotRect(index);
        EXPECT_EQ(area.x, right);
        EXPECT_EQ(area.height, banner->GetClientSize().y);
        right = area.x + area.width;
    }
    EXPECT_EQ(right, banner->GetClientSize().x) << "the areas cover the banner";
    EXPECT_TRUE(banner->GetHotRect(3).IsEmpty());
    EXPECT_TRUE(banner->GetHotRect(-1).IsEmpty());
    banner->SetStatusText("2 jobs");
    EXPECT_EQ(banner->GetStatusText(), VhString("2 jobs"));
}
