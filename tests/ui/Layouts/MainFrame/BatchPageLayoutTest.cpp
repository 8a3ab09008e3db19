/*
 * Checks the batch page and the small pictures made for it. The pictures come from two functions,
 * one for job types and one for buttons, and are tested against a table without building a page.
 * The other tests build the page in the fixture's book and look at its tree, its tooltips, the
 * selection mode of its list and how the list grows.
 */
#include "BatchPageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxTestToolkit.h"

#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <string>

namespace
{
struct BatchImageRow
{
    const char* name;
    // Chooses the source: true asks VhBatchButtonBitmap, false VhBatchJobTypeBitmap. The index
    // counts from 0 in each.
    bool button;
    int index;
    int width, height;
    bool alpha;
};

const BatchImageRow kBatchImages[] = {
    {"printer profile", false, 0, 16, 16, false},
    {"device link", false, 1, 16, 16, false},
    {"device link too", false, 2, 16, 16, false},
    {"link creator", false, 3, 16, 16, false},
    {"ink saving", false, 4, 16, 16, false},
    {"printer profile too", false, 5, 16, 16, false},
    {"re-optimised profile", false, 6, 16, 16, false},
    {"PDF report", true, 0, 24, 24, false},
    {"XML report", true, 1, 24, 24, true},
    {"open report", true, 2, 24, 24, false},
    {"preview profile", true, 3, 25, 25, true},
    {"file manager", true, 4, 25, 25, true},
    {"profile manager", true, 5, 25, 25, true},
    {"start", true, 6, 25, 24, true},
    {"stop", true, 7, 24, 24, false},
    {"delete", true, 8, 24, 24, false},
};

using BatchPageLayoutTest = LayoutPageFixture;
} // namespace

TEST_F(BatchPageLayoutTest, TheSixteenImagesHaveTheirSizesAndAlpha)
{
    for (const BatchImageRow& row : kBatchImages)
    {
        SCOPED_TRACE(row.name);
        const wxBitmap bitmap =
            row.button ? VhBatchButtonBitmap(row.index) : VhBatchJobTypeBitmap(row.index);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(row.width, row.height));
        // Transparency may come only from an alpha channel, not from a mask.
        EXPECT_EQ(bitmap.GetMask(), nullptr);
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(image.HasAlpha(), row.alpha);
        // Reading alpha from an image that has no alpha channel is an error in wxImage, so these
        // rows stop here.
        if (!row.alpha) continue;
        // A picture on a transparent ground.
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        int opaque = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                if (image.GetAlpha(x, y) == 255) ++opaque;
        // Guards against a picture that is blank or nearly so: at 24 by 24, more than 72 of the
        // 576 pixels must be fully opaque.
        EXPECT_GT(opaque, row.width * row.height / 8);
    }
    // Valid job type indexes run from 0 to 6 and button indexes from 0 to 8, so 7 and 9 are the
    // first ones past the end. Outside the range the result is a null bitmap.
    for (const int index : {-1, 7, 100})
        EXPECT_FALSE(VhBatchJobTypeBitmap(index).IsOk()) << index;
    for (const int index : {-1, 9, 100})
        EXPECT_FALSE(VhBatchButtonBitmap(index).IsOk()) << index;
}

TEST_F(BatchPageLayoutTest, PageTreeEqualsItsTable)
{
    wxPanel* page = BuildPage(VhCreateBatchPage, "Batch");
    ExpectTree(page, "BatchPageLayout.txt");
    // Tooltips are checked here by window id; the two report buttons, 10136 and 10137, share one
    // text.
    const std::pair<int, const char*> tips[] = {
        {10132, "Start job"},
        {10133, "Stop job"},
        {10135, "Delete job"},
        {10136, "Create Report"},
        {10137, "Create Report"},
        {10138, "Open Report"},
        {10140, "Create Preview Profile"},
        {10142, "Show Profile In ProfileManager"},
        {10143, "Show Profile In File Manager"},
    };
    for (const auto& [id, tip] : tips)
        EXPECT_EQ(VhwxUtf8(Find(page, id)->GetToolTipText()), tip) << id;
    auto* list = dynamic_cast<wxListCtrl*>(Find(page, 10144));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
    // Without this flag a wxListCtrl lets several rows be selected at once.
    EXPECT_FALSE(list->HasFlag(wxLC_SINGLE_SEL));
}

TEST_F(BatchPageLayoutTest, TheListTakesTheRoomThePageGains)
{
    wxPanel* page = BuildPage(VhCreateBatchPage, "Batch");
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    const wxSize small = Find(page, 10144)->GetSize();
    LayOut(page, minimum + wxSize(200, 150));
    // The list must gain the full 200 by 150, which leaves nothing for any other row or column to
    // absorb.
    EXPECT_EQ(Find(page, 10144)->GetSize(), small + wxSize(200, 150));
    // The start button is measured at the enlarged size first; the helper then expects that same
    // size at the minimum and at kLarge.
    ExpectFixedSize(page, 10132, Find(page, 10132)->GetSize());
}

TEST_F(BatchPageLayoutTest, Screenshot)
{
    wxPanel* page = BuildPage(VhCreateBatchPage, "Batch");
    Screenshot(page, "page-batch.png");
}
