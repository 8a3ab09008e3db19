/*
 * Builds the profile comparison dialog without a parent window and looks at it twice: right after
 * construction, and after a comparison text has been shown in it. The fixture starts the toolkit,
 * makes sure a PNG handler exists and puts the working directory back, because the first test
 * moves it. The second test runs over a table: a row's volumes go into one tab-separated text, the
 * dialog works out the figures from it, and the cells, verdict, names and window size are read
 * back through control ids. A fresh dialog is built per row, so no figures carry over.
 */
#include "VhwxProfileCompareDlg.h"

#include "VhwxControlProxy.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <string>
#include <vector>

namespace
{
using CompareDlgTexts = std::vector<std::pair<const char*, const char*>>;

class VhwxProfileCompareDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        // The program's application registers it; the bare one of the test does not.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        // The working directory belongs to the whole process and the first test changes it.
        // TearDown also runs after a failed ASSERT, so the next test starts from the same folder
        // either way.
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
        // The folder is set before the dialog is constructed, so that the layout already meets
        // this row's files when it looks for its picture.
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

namespace
{
struct GamutComparisonRow
{
    const char* name;
    const char* volumes;
    // The figures 10105 to 10119, row by row.
    std::vector<std::string> cells;
    const char* verdict;
};

// Puts fixed names and a fixed rendering in front of the volumes, as keys and values parted by
// tabs. The prefix ends in a tab, so volumes has to begin with a key.
std::string GamutComparisonInput(const char* volumes)
{
    return std::string("Name1\tSample.icc\tName2\tReference.icc\tRendering\tPerceptual\t") +
           volumes;
}
} // namespace

TEST_F(VhwxProfileCompareDlgTest, TheFiguresAndTheVerdictFollowTheVolumes)
{
    // A volume fills three cells: the rounded figure, its share of the first volume and its share
    // of the second. In the overlap row 700 gives 700 / 900 = 78% and 700 / 700 = 100%, and the
    // union gives 1000 / 900 = 111% and 1000 / 700 = 143%. With an intersection of 0, or a union
    // that is missing or has no value, only the first two cells are filled, the others show a dash
    // and the verdict stays empty.
    const GamutComparisonRow rows[] = {
        {"coincide",
         "Volume1\t100\tVolume2\t100\tIntersection\t100\tUnion\t100",
         {"100", "100%", "100%", "100", "100%", "100%", "100", "100%", "100%", "100", "100%",
          "100%"},
         "GamutsCoincide"},
        {"approximately coincide",
         "Volume1\t1000\tVolume2\t999.5\tIntersection\t999.5\tUnion\t1000",
         {"1000", "100%", "100%", "1000", "100%", "100%", "1000", "100%", "100%", "1000", "100%",
          "100%"},
         "GamutsApproximatelyCoincide"},
        {"sample covers",
         "Volume1\t1000\tVolume2\t500\tIntersection\t500\tUnion\t1000",
         {"1000", "100%", "200%", "500", "50%", "100%", "500", "50%", "100%", "1000", "100%",
          "200%"},
         "SampleCoversReference"},
        {"reference covers",
         "Volume1\t500\tVolume2\t1000\tIntersection\t500\tUnion\t1000",
         {"500", "100%", "50%", "1000", "200%", "100%", "500", "100%", "50%", "1000", "200%",
          "100%"},
         "ReferenceCoversSample"},
        {"sample approximately covers",
         "Volume1\t999.5\tVolume2\t500\tIntersection\t500\tUnion\t1000",
         {"1000", "100%", "200%", "500", "50%", "100%", "500", "50%", "100%", "1000", "100%",
          "200%"},
         "SampleApproximatelyCoversReference"},
        {"reference approximately covers",
         "Volume1\t500\tVolume2\t999.5\tIntersection\t500\tUnion\t1000",
         {"500", "100%", "50%", "1000", "200%", "100%", "500", "100%", "50%", "1000", "200%",
          "100%"},
         "ReferenceApproximatelyCoversSample"},
        {"overlap",
         "Volume1\t900\tVolume2\t700\tIntersection\t600\tUnion\t1000",
         {"900", "100%", "129%", "700", "78%", "100%", "600", "67%", "86%", "1000", "111%", "143%"},
         "GamutsOverlap"},
        {"disjoint",
         "Volume1\t900\tVolume2\t700\tIntersection\t0\tUnion\t1600",
         {"900", "100%", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
         ""},
        {"a missing union",
         "Volume1\t900\tVolume2\t700\tIntersection\t600",
         {"900", "100%", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
         ""},
        {"a key that is the last token",
         "Volume1\t900\tVolume2\t700\tIntersection\t600\tUnion",
         {"900", "100%", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
         ""},
        {"decimal comma",
         "Volume1\t123,4\tVolume2\t123,4\tIntersection\t123,4\tUnion\t123,4",
         {"123", "100%", "100%", "123", "100%", "100%", "123", "100%", "100%", "123", "100%",
          "100%"},
         "GamutsCoincide"},
    };
    // The ids skip one number after three cells. 10112, in one of these gaps, is the caption that
    // is checked on its own below.
    const int cells[] = {10105, 10106, 10107, 10109, 10110, 10111,
                         10113, 10114, 10115, 10117, 10118, 10119};
    // One verdict has an entry in the table. The overlap row therefore expects the translated
    // text, while the other rows expect the bare key, which is what a lookup without an entry
    // gives.
    const VhwxScopedLanguage language(
        CompareDlgTexts{{"GamutsOverlap", "Die Farbumfaenge ueberlappen"}});
    for (const GamutComparisonRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxProfileCompareDlg dialog(nullptr);
        dialog.ShowComparison(GamutComparisonInput(row.volumes).c_str());
        std::vector<std::string> shown;
        for (const int id : cells)
            shown.push_back(VhwxControlProxy(&dialog, id).GetText().CStr());
        EXPECT_EQ(shown, row.cells);
        const std::string verdict = VhwxControlProxy(&dialog, 10120).GetText().CStr();
        EXPECT_EQ(verdict, std::string(row.verdict) == "GamutsOverlap"
                               ? "Die Farbumfaenge ueberlappen"
                               : row.verdict);
        EXPECT_EQ(VhwxControlProxy(&dialog, 10098).GetText(), "Sample.icc");
        EXPECT_EQ(VhwxControlProxy(&dialog, 10047).GetText(), "Reference.icc");
        EXPECT_EQ(VhwxControlProxy(&dialog, 10096).GetText(), "Perceptual");
        EXPECT_EQ(VhwxControlProxy(&dialog, 10101).GetText(), "Lab-Units");
        EXPECT_EQ(VhwxControlProxy(&dialog, 10112).GetText(), "Intersection");
        EXPECT_TRUE(dialog.FindWindow(10095)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
        // The texts have changed since the constructor fitted the window, so this holds only if
        // ShowComparison fits it again.
        EXPECT_EQ(dialog.GetClientSize(), dialog.GetSizer()->GetMinSize()) << "fitted";
    }
}
