#include "VhwxProfileCompareDlg.h"

#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

namespace
{
class VhwxProfileCompareDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        // The program's application registers it; the bare one of the test does not.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Folder = wxGetCwd();
    }
    void TearDown() override { wxSetWorkingDirectory(m_Folder); }

    wxString m_Folder;
};

struct ComparePictureFolder
{
    const char* name;
    const char* folder;
    bool pictureShown;
};
} // namespace

TEST_F(VhwxProfileCompareDlgTest, ThePictureComesFirstWithOrWithoutItsFile)
{
    const ComparePictureFolder folders[] = {
        {"pictures", VH_TEST_DATA_DIR "/../../ui/Layouts/images", true},
        {"no pictures", VH_TEST_DATA_DIR, false},
    };
    for (const ComparePictureFolder& row : folders)
    {
        SCOPED_TRACE(row.name);
        wxSetWorkingDirectory(row.folder);
        VhwxProfileCompareDlg dialog(nullptr);
        auto* picture = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow(10094));
        ASSERT_NE(picture, nullptr);
        // Without the file here it may still be found beside the program; either way the window
        // is there.
        if (row.pictureShown)
        {
            EXPECT_TRUE(picture->GetBitmap().IsOk());
        }
        auto* outer =
            dynamic_cast<wxFlexGridSizer*>(dialog.GetSizer()->GetItem(size_t(0))->GetSizer());
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->GetItem(size_t(0))->GetWindow(), picture);
        // Fitted to its content while the value texts are still empty.
        EXPECT_EQ(dialog.GetClientSize(), dialog.GetSizer()->GetMinSize());
        EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    }
}
