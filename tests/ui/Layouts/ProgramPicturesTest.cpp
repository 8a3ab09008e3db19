#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxPictures.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/image.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class ProgramPicturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Folder = wxGetCwd();
    }
    void TearDown() override { wxSetWorkingDirectory(m_Folder); }

    wxString m_Folder;
};
} // namespace

// The program is started from any folder, the repository's or the user's: its pictures are read
// from beside it when the current folder has none.
TEST_F(ProgramPicturesTest, EveryPictureIsFoundBesideTheProgramFromAnEmptyFolder)
{
    const fs::path empty = VhTestFolder();
    wxSetWorkingDirectory(empty.string());
    int pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(VhwxProgramPicturesFolder()))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const wxImage shipped(entry.path().string(), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(shipped.IsOk());
        const wxImage image = VhReadPngImage(name);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetSize(), shipped.GetSize());
        EXPECT_TRUE(VhReadPngBitmap(name).IsOk());
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_FALSE(VhReadPngImage("NoSuchPicture.png").IsOk());
}

TEST_F(ProgramPicturesTest, TheCurrentFolderComesBeforeThePictureBesideTheProgram)
{
    struct Row
    {
        const char* name;
        bool ownCopy;   // a picture of 3 x 2 in the current folder
        bool emptyFile; // an empty file of the name in the current folder
        wxSize expected;
    };
    const wxSize shipped = wxImage(VhwxProgramPicturesFolder() + "/Rainbow.png").GetSize();
    const Row rows[] = {
        {"none in the current folder", false, false, shipped},
        {"a copy of its own", true, false, wxSize(3, 2)},
        {"an unreadable file of the name", false, true, wxSize(0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path folder = VhTestFolder();
        if (row.ownCopy) wxImage(3, 2).SaveFile((folder / "Rainbow.png").string(), wxBITMAP_TYPE_PNG);
        if (row.emptyFile) std::ofstream((folder / "Rainbow.png").string());
        wxSetWorkingDirectory(folder.string());
        const wxImage image = VhReadPngImage("Rainbow.png");
        wxSetWorkingDirectory(m_Folder);
        EXPECT_EQ(image.IsOk() ? image.GetSize() : wxSize(0, 0), row.expected);
    }
}

// The banner picture stands beside the brand text on the dark strip: light marks in it read as
// placeholder text, so it holds the coloured logo alone.
TEST_F(ProgramPicturesTest, TheBannerPictureIsTheLogoWithoutLightMarks)
{
    const wxImage banner(VhwxProgramPicturesFolder() + "/BannerPict.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(banner.IsOk());
    ASSERT_TRUE(banner.HasAlpha());
    int logo = 0, light = 0;
    for (int y = 0; y < banner.GetHeight(); ++y)
        for (int x = 0; x < banner.GetWidth(); ++x)
        {
            if (banner.GetAlpha(x, y) == 0) continue;
            ++logo;
            if (banner.GetRed(x, y) > 200 && banner.GetGreen(x, y) > 200 &&
                banner.GetBlue(x, y) > 200)
                ++light;
        }
    EXPECT_GT(logo, 0);
    EXPECT_EQ(light, 0);
}
