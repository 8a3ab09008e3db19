/*
 * Checks the profile manager page as a whole, its detail tabs built alone, and the bitmaps shown
 * on its buttons. The complete page consists of a splitter with the list on the left and a
 * notebook of details on the right, and the gamut tab nests a further book with a 3D and a 2D
 * view. Layout tests measure a tab or page at its minimum size and again at kProfileMgrLarge.
 * Several group sizers are published through globals that the next build overwrites, so their
 * values are saved between builds.
 */
#include "ProfileMgrPageLayout.h"

#include "Gamut2DPageLayout.h"
#include "Gamut3DPageLayout.h"
#include "LayoutPageFixture.h"
#include "ProfileColorantsTabLayout.h"
#include "ProfileCurvesTabLayout.h"
#include "ProfileDetailsPanelLayout.h"
#include "ProfileGamutTabLayout.h"
#include "ProfileGeneralTabLayout.h"
#include "ProfileListPanelLayout.h"
#include "ProfileMgrBitmaps.h"
#include "ProfileWorkflowTabLayout.h"
#include "Vhwx3DColorPane.h"
#include "VhwxBook.h"
#include "VhwxColorPane.h"
#include "VhwxTestToolkit.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace
{
// The page's minimum is 910 by 410, so this size leaves 490 spare pixels in each direction for the
// resize checks.
const wxSize kProfileMgrLarge(1400, 900);

class ProfileMgrPageLayoutTest : public LayoutPageFixture
{
protected:
    wxPanel* BuildProfileMgrPage() { return BuildPage(ProfileMgrPageLayout, "ProfileMgr"); }

    // Expects the whole page or another window that contains the notebook. The cast is unchecked,
    // so id 10043 must stay a wxNotebook.
    static wxNotebook* DetailsOf(wxWindow* page)
    {
        return static_cast<wxNotebook*>(Find(page, 10043));
    }

    // A tab of the details built alone, as a page of the fixture's book.
    wxPanel* BuildProfileTab(VhLayoutBuilder builder) { return BuildPage(builder, "tab"); }

    // The pages of the gamut tab's book laid out to the book's size, as the book does for the
    // page it shows.
    static void LayOutGamutViews(wxWindow* tab)
    {
        auto* book = static_cast<VhwxBook*>(Find(tab, 10075));
        // Goes through the hidden page as well, since the book sizes only the one it shows. The
        // tab must be laid out beforehand, because the book's client size is taken as it stands.
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            LayOut(static_cast<wxPanel*>(book->GetPage(i)), book->GetClientSize());
    }
};

// Pairs the title of a details tab with the table its tree is compared to. The position in the
// array is also the expected position in the notebook.
struct ProfileMgrTabFile
{
    const char* title;
    const char* file;
};
} // namespace

TEST_F(ProfileMgrPageLayoutTest, PageTreeEqualsItsTable)
{
    ExpectTree(BuildProfileMgrPage(), "ProfileMgrPageLayout.txt");
}

TEST_F(ProfileMgrPageLayoutTest, TabTreesInThePageEqualTheirTables)
{
    const ProfileMgrTabFile tabs[] = {
        {"General", "ProfileGeneralTabLayout.txt"},
        {"Curves", "ProfileCurvesTabLayout.txt"},
        {"Gamut", "ProfileGamutTabLayout.txt"},
        {"Colorants", "ProfileColorantsTabLayout.txt"},
        {"Workflow", "ProfileWorkflowTabLayout.txt"},
    };
    wxNotebook* details = DetailsOf(BuildProfileMgrPage());
    // Stops the test on a different number of tabs, because the loop uses one index for both the
    // array and the notebook.
    ASSERT_EQ(details->GetPageCount(), std::size(tabs));
    for (size_t i = 0; i < std::size(tabs); ++i)
    {
        SCOPED_TRACE(tabs[i].title);
        EXPECT_EQ(details->GetPageText(i), tabs[i].title);
        ExpectTree(details->GetPage(i), tabs[i].file);
    }
    // Index 2 is the gamut tab, as in the array above. Its inner book has its trees compared
    // separately, with the 3D view first and the 2D view second.
    auto* views = static_cast<VhwxBook*>(Find(details->GetPage(2), 10075));
    ASSERT_EQ(views->GetPageCount(), 2u);
    ExpectTree(views->GetPage(0), "Gamut3DPageLayout.txt");
    ExpectTree(views->GetPage(1), "Gamut2DPageLayout.txt");
}

TEST_F(ProfileMgrPageLayoutTest, BuildersInstallNothingWithoutSetSizer)
{
    // The nested panels and tabs are run one by one too, so a builder that ignores the flag is
    // caught even if the page builder around it respects it.
    for (const VhLayoutBuilder builder :
         {ProfileMgrPageLayout, ProfileListPanelLayout, ProfileDetailsPanelLayout,
          ProfileGeneralTabLayout, ProfileCurvesTabLayout, ProfileGamutTabLayout, Gamut3DPageLayout,
          Gamut2DPageLayout, ProfileColorantsTabLayout, ProfileWorkflowTabLayout})
        ExpectNothingInstalledWithoutSetSizer(builder);
}

TEST_F(ProfileMgrPageLayoutTest, SplitterStartsAt900By400WithPanesOfAtLeast500)
{
    wxPanel* page = BuildProfileMgrPage();
    auto* splitter = static_cast<wxSplitterWindow*>(Find(page, 10001));
    EXPECT_EQ(splitter->GetMinSize(), wxSize(900, 400));
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 500);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    // An unsplit splitter has no second window, so the pane comparisons below make sense only
    // after this check.
    ASSERT_TRUE(splitter->IsSplit());
    // The panes are identified by a control inside each of them: its parent has to be the window
    // the splitter holds on that side.
    EXPECT_EQ(splitter->GetWindow1(), Find(page, 10036)->GetParent()) << "the list on the left";
    EXPECT_EQ(splitter->GetWindow2(), Find(page, 10043)->GetParent());
    // The splitter's 900 by 400 plus a border of 5 on every side gives 910 by 410.
    EXPECT_EQ(MinimumOf(page), wxSize(910, 410));
    for (const wxSize& size : {MinimumOf(page), kProfileMgrLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        // At the minimum the splitter occupies 900 by 400 from (5, 5), at the large size 1390 by
        // 890 from the same corner.
        EXPECT_EQ(splitter->GetRect(), wxRect(5, 5, size.x - 10, size.y - 10));
    }
}

TEST_F(ProfileMgrPageLayoutTest, GamutViewsStaySquareAndCentred)
{
    wxPanel* tab = BuildProfileTab(ProfileGamutTabLayout);
    const wxSize minimum = MinimumOf(tab);
    // Starting from 0, the first pass only asks for a visible view, while the second asks for one
    // wider than at the minimum size.
    int last3D = 0;
    for (const wxSize& size : {minimum, kProfileMgrLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(tab, size);
        // Has to follow the layout of the tab, which gives the book the size its pages are then
        // fitted to.
        LayOutGamutViews(tab);
        const wxRect view3D = Find(tab, 10065)->GetRect();
        const wxSize page3D = Find(tab, 10065)->GetParent()->GetSize();
        EXPECT_EQ(view3D.width, view3D.height);
        // Compares the left gap with the right one. GetRight is inclusive, hence the extra 1: a
        // view 300 wide at x 50 in a page of 401 ends at 349 and leaves 51 on the right. The odd
        // pixel makes a difference of 1 acceptable.
        EXPECT_LE(std::abs(view3D.x - (page3D.x - view3D.GetRight() - 1)), 1);
        EXPECT_LE(std::abs(view3D.y - (page3D.y - view3D.GetBottom() - 1)), 1);
        EXPECT_GT(view3D.width, last3D) << "it grows with the tab";
        last3D = view3D.width;

        const wxRect view2D = Find(tab, 10077)->GetRect();
        const wxSize page2D = Find(tab, 10077)->GetParent()->GetSize();
        EXPECT_EQ(view2D.width, view2D.height);
        EXPECT_LE(std::abs(view2D.y - (page2D.y - view2D.GetBottom() - 1)), 1);
        // The 2D view shares its page with the slider, so it is centred only vertically and is
        // checked horizontally against the slider instead of the page.
        EXPECT_LT(view2D.GetRight(), Find(tab, 10078)->GetPosition().x) << "left of the slider";
    }
}

TEST_F(ProfileMgrPageLayoutTest, SliderShowsZeroAtTheBottom)
{
    wxPanel* tab = BuildProfileTab(ProfileGamutTabLayout);
    auto* slider = static_cast<wxSlider*>(Find(tab, 10078));
    EXPECT_TRUE(slider->HasFlag(wxSL_VERTICAL));
    // A vertical slider has its minimum at the top unless inverted.
    EXPECT_TRUE(slider->HasFlag(wxSL_INVERSE));
    EXPECT_EQ(slider->GetMin(), 0);
    EXPECT_EQ(slider->GetMax(), 100);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(slider->HasFlag(wxSL_AUTOTICKS));
}

TEST_F(ProfileMgrPageLayoutTest, OnlyNameAndLabColumnsOfTheColorantTablesWiden)
{
    // The window ids of one table row, in the order in which the rectangles are stored below.
    struct ColorantRowIds
    {
        int number, name, lab, swatch;
    };
    // The first and the last row of each of the two tables. The ids within a pair lie 7 apart,
    // which matches eight rows, so both ends of a table are covered.
    const ColorantRowIds rows[] = {{2051, 2001, 2101, 10123},
                                   {2058, 2008, 2108, 10130},
                                   {2251, 2201, 2301, 10135},
                                   {2258, 2208, 2308, 10142}};
    wxPanel* tab = BuildProfileTab(ProfileColorantsTabLayout);
    LayOut(tab, MinimumOf(tab));
    // Holds four rectangles per row, so row r starts at r * 4, with the name at +1, the Lab value
    // at +2 and the swatch at +3. The swatch of row 2 is therefore element 11. Changing the order
    // of the ids in the inner loop would shift these offsets.
    std::vector<wxRect> before;
    for (const ColorantRowIds& row : rows)
        for (const int id : {row.number, row.name, row.lab, row.swatch})
            before.push_back(Find(tab, id)->GetRect());
    LayOut(tab, kProfileMgrLarge);
    // The width gained by the whole tab, which the name and Lab columns have to use up between
    // them.
    const int wider = kProfileMgrLarge.x - MinimumOf(tab).x;
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        SCOPED_TRACE(rows[r].number);
        EXPECT_EQ(Find(tab, rows[r].number)->GetSize(), before[r * 4].GetSize());
        EXPECT_EQ(Find(tab, rows[r].swatch)->GetSize(), wxSize(20, 20));
        EXPECT_EQ(before[r * 4 + 3].GetSize(), wxSize(20, 20));
        const int name = Find(tab, rows[r].name)->GetSize().x - before[r * 4 + 1].width;
        const int lab = Find(tab, rows[r].lab)->GetSize().x - before[r * 4 + 2].width;
        EXPECT_GT(name, 0);
        EXPECT_GT(lab, 0);
        // Comparing the sum shows that no other column received a share. One pixel of difference
        // is allowed for rounding when the gain is split.
        EXPECT_LE(std::abs(name + lab - wider), 1) << "the two columns take all the width";
    }
}

TEST_F(ProfileMgrPageLayoutTest, ImportButtonSitsRightAlignedUnderTheFields)
{
    wxPanel* tab = BuildProfileTab(ProfileWorkflowTabLayout);
    for (const wxSize& size : {MinimumOf(tab), kProfileMgrLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(tab, size);
        const wxRect import = Find(tab, 10063)->GetRect();
        const wxRect field = Find(tab, 10062)->GetRect();
        EXPECT_EQ(import.width, 120);
        EXPECT_EQ(import.GetRight(), field.GetRight());
        // The bottom edge is inclusive: for a field ending at 99 the button may start at 100 at
        // the earliest, so the two never overlap.
        EXPECT_GT(import.y, field.GetBottom());
        EXPECT_GT(import.x, Find(tab, 10061)->GetRect().GetRight()) << "in the field column";
    }
}

TEST_F(ProfileMgrPageLayoutTest, InformationTextsKeepTheirReservedLines)
{
    struct ReservedLines
    {
        VhLayoutBuilder builder;
        int id;
        int lines;
        // Zero if the height follows from the number of lines. Any other value is the exact height
        // expected in pixels, not a lower limit, as with the 30 for text 10076.
        int least;
    };
    for (const ReservedLines& text : {ReservedLines{ProfileWorkflowTabLayout, 10064, 5, 0},
                                      ReservedLines{ProfileColorantsTabLayout, 10145, 4, 0},
                                      ReservedLines{ProfileGamutTabLayout, 10076, 3, 30}})
    {
        SCOPED_TRACE(text.id);
        wxPanel* tab = BuildProfileTab(text.builder);
        auto* info = static_cast<wxStaticText*>(Find(tab, text.id));
        // Lines are separated by line breaks, so a text of 5 lines contains 4 of them.
        EXPECT_EQ(info->GetLabel().Freq('\n'), size_t(text.lines - 1));
        // Without this style SetLabel would resize the control to its new text and the reserved
        // lines would be lost.
        EXPECT_TRUE(info->HasFlag(wxST_NO_AUTORESIZE));
        // The second pass starts with the short label left by the first, so at the large size the
        // height must hold even though the line breaks are already gone.
        for (const wxSize& size : {MinimumOf(tab), kProfileMgrLarge})
        {
            LayOut(tab, size);
            // Taken before the label is shortened, to serve as the reference afterwards. The lower
            // limit leaves a tenth for fonts whose lines are set closer: 5 lines at a character
            // height of 20 need at least 90 pixels.
            const int height = info->GetSize().y;
            // A fixed height holds the lines it has room for; otherwise each line has its height.
            if (text.least)
                EXPECT_EQ(height, text.least);
            else
                EXPECT_GE(height, text.lines * info->GetCharHeight() * 9 / 10);
            info->SetLabel("one line");
            // Forces a new layout with the short text, since a height that merely had not been
            // recalculated yet would prove nothing.
            tab->Layout();
            EXPECT_EQ(info->GetSize().y, height) << "the lines stay reserved";
        }
    }
}

TEST_F(ProfileMgrPageLayoutTest, StartStates)
{
    wxPanel* page = BuildProfileMgrPage();
    auto* radio3D = static_cast<wxRadioButton*>(Find(page, 10066));
    auto* radio2D = static_cast<wxRadioButton*>(Find(page, 10070));
    EXPECT_TRUE(radio3D->GetValue());
    EXPECT_FALSE(radio2D->GetValue());
    // Selecting one radio button clears the other only if both belong to the same group, which a
    // stray group style between them would break.
    radio2D->SetValue(true);
    EXPECT_FALSE(radio3D->GetValue()) << "one group";

    auto* intent = static_cast<wxChoice*>(Find(page, 10069));
    EXPECT_EQ(intent->GetCount(), 4u);
    EXPECT_EQ(intent->GetSelection(), wxNOT_FOUND);
    for (const int id : {10023, 10026, 10029, 10032})
    {
        SCOPED_TRACE(id);
        auto* filter = static_cast<wxChoice*>(Find(page, id));
        ASSERT_EQ(filter->GetCount(), 1u);
        EXPECT_EQ(filter->GetString(0), "ChoiceItem");
    }
    // Each base is one below the first swatch of its table, so adding 1 to 8 gives 10123 to 10130
    // and 10135 to 10142.
    for (const int base : {10122, 10134})
        for (int i = 1; i <= 8; ++i)
        {
            SCOPED_TRACE(base + i);
            // The cast is checked at run time, so a swatch of some other class fails the test here
            // before its colours are read.
            auto* swatch = dynamic_cast<VhwxColorPane*>(Find(page, base + i));
            ASSERT_NE(swatch, nullptr);
            EXPECT_EQ(swatch->GetFillColour(), wxColour(128, 128, 128));
            EXPECT_EQ(swatch->GetFrameColour(), wxColour(128, 128, 128));
            EXPECT_EQ(swatch->GetBorderWidth(), 1);
        }
    wxNotebook* details = DetailsOf(page);
    EXPECT_EQ(details->GetSelection(), 0);
    EXPECT_EQ(details->GetCurrentPage(), details->GetPage(0));
    EXPECT_FALSE(static_cast<wxTextCtrl*>(Find(page, 10006))->IsEditable());
    auto* description = static_cast<wxTextCtrl*>(Find(page, 10004));
    EXPECT_TRUE(description->IsEditable());
    // With this style the Tab key reaches the text field as input and does not move the focus to
    // the next control.
    EXPECT_TRUE(description->HasFlag(wxTE_PROCESS_TAB));
}

TEST_F(ProfileMgrPageLayoutTest, GroupSizersAreStoredAndASecondBuildOverwritesThem)
{
    struct StoredSizer
    {
        const char* name;
        // A function and not a stored pointer, so each call reads the global anew. That lets the
        // same table serve both before and after the second build.
        wxSizer* (*global)();
        // The id of a window the sizer has to contain, looked up in the page given to Holds.
        int heldId;
    };
    const StoredSizer sizers[] = {
        {"filter", [] { return static_cast<wxSizer*>(gProfileFilterSizer); }, 10036},
        {"buttons", [] { return static_cast<wxSizer*>(gProfileListButtonSizer); }, 10042},
        {"colorants tab", [] { return gColorantsTabSizer; }, 10145},
        {"colorant table", [] { return static_cast<wxSizer*>(gColorantTableSizer); }, 10132},
        {"output colorant table", [] { return static_cast<wxSizer*>(gOutputColorantTableSizer); },
         10144},
        {"source and destination", [] { return static_cast<wxSizer*>(gSrcDstProfileSizer); },
         10054},
        {"PDF/X", [] { return static_cast<wxSizer*>(gPDFXInformationSizer); }, 10063},
    };
    wxPanel* first = BuildProfileMgrPage();
    // Keeps the pointers of the first build in table order, so that element i can be compared with
    // entry i after the globals have changed.
    std::vector<wxSizer*> firstSizers;
    for (const StoredSizer& sizer : sizers)
    {
        SCOPED_TRACE(sizer.name);
        EXPECT_TRUE(Holds(sizer.global(), first, sizer.heldId));
        firstSizers.push_back(sizer.global());
    }
    EXPECT_EQ(gProfileFilterSizer->GetStaticBox()->GetLabel(), "Profile-Filter");
    EXPECT_EQ(gColorantTableSizer->GetStaticBox()->GetLabel(), "Colorant Table");
    EXPECT_EQ(gOutputColorantTableSizer->GetStaticBox()->GetLabel(), "Output Colorant Table");
    EXPECT_EQ(gSrcDstProfileSizer->GetStaticBox()->GetLabel(), "Source and Destination Profile");
    EXPECT_EQ(gPDFXInformationSizer->GetStaticBox()->GetLabel(), "PDF/X Information");
    // This global is the top sizer of the colorants tab itself, reached here through the parent of
    // one of its controls.
    EXPECT_EQ(gColorantsTabSizer, Find(first, 10131)->GetParent()->GetSizer());
    EXPECT_EQ(gProfileListButtonSizer->GetOrientation(), wxHORIZONTAL);

    wxPanel* second = BuildProfileMgrPage();
    for (size_t i = 0; i < std::size(sizers); ++i)
    {
        SCOPED_TRACE(sizers[i].name);
        EXPECT_NE(sizers[i].global(), firstSizers[i]);
        EXPECT_TRUE(Holds(sizers[i].global(), second, sizers[i].heldId));
        // Both pages use the same ids, so the check against the first page shows that the sizer
        // contains the new window and not its older namesake.
        EXPECT_FALSE(Holds(sizers[i].global(), first, sizers[i].heldId));
    }
}

TEST_F(ProfileMgrPageLayoutTest, BitmapsOfThePage)
{
    struct ProfileMgrBitmapRow
    {
        int index;
        wxSize size;
    };
    for (const ProfileMgrBitmapRow& row :
         {ProfileMgrBitmapRow{0, {24, 40}}, ProfileMgrBitmapRow{1, {16, 16}}})
    {
        SCOPED_TRACE(row.index);
        const wxBitmap bitmap = ProfileMgrBitmaps(row.index);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), row.size);
        // Converted back from the bitmap, while the image further down comes straight from its
        // source. Checking both shows that the transparency survives the way into a bitmap.
        const wxImage shown = bitmap.ConvertToImage();
        EXPECT_TRUE(shown.HasAlpha());
        const wxImage image = ProfileMgrImage(row.index);
        ASSERT_TRUE(image.HasAlpha());
        // Transparent corners, opaque somewhere inside.
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        EXPECT_EQ(shown.GetAlpha(0, 0), 0);
        int opaque = 0;
        for (int y = 0; y < row.size.y; ++y)
            for (int x = 0; x < row.size.x; ++x)
                opaque += image.GetAlpha(x, y) == 255;
        // More than a fifth of the pixels must be opaque, but not all of them. For 24 by 40 that
        // means 193 to 959 pixels, for 16 by 16 it means 52 to 255.
        EXPECT_GT(opaque, row.size.x * row.size.y / 5);
        EXPECT_LT(opaque, row.size.x * row.size.y);
    }
    // One index just past the last picture and one below the first: both give an invalid object
    // that the caller can test with IsOk.
    for (const int index : {2, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_FALSE(ProfileMgrBitmaps(index).IsOk());
        EXPECT_FALSE(ProfileMgrImage(index).IsOk());
    }
}

TEST_F(ProfileMgrPageLayoutTest, PixelArraysAreWrappedNotCopiedAndNeverFreed)
{
    // Two images of the same index share the program's arrays; a copy would have its own.
    // Under the address sanitizer, freeing those arrays would stop the test.
    for (const int index : {0, 1})
    {
        SCOPED_TRACE(index);
        const unsigned char* rgb = nullptr;
        const unsigned char* alpha = nullptr;
        for (int round = 0; round < 3; ++round)
        {
            // Lives for one round only, so each further round asks for the picture after the
            // previous image has been destroyed.
            const wxImage image = ProfileMgrImage(index);
            // The first round records the addresses that the later rounds are compared with.
            if (round == 0)
            {
                rgb = image.GetData();
                alpha = image.GetAlpha();
            }
            EXPECT_EQ(image.GetData(), rgb);
            EXPECT_EQ(image.GetAlpha(), alpha);
            const wxBitmap bitmap = ProfileMgrBitmaps(index);
            EXPECT_TRUE(bitmap.IsOk());
        }
        const wxImage again = ProfileMgrImage(index);
        EXPECT_EQ(again.GetData(), rgb) << "still there after the images were destroyed";
    }
}

TEST_F(ProfileMgrPageLayoutTest, ButtonsShowThePageBitmaps)
{
    wxPanel* page = BuildProfileMgrPage();
    auto* swap = static_cast<wxBitmapButton*>(Find(page, 10048));
    EXPECT_EQ(swap->GetBitmap().GetSize(), wxSize(24, 40));
    EXPECT_EQ(Find(page, 10035)->GetMinSize(), wxSize(16, 16));
}

TEST_F(ProfileMgrPageLayoutTest, Screenshots)
{
    wxPanel* page = BuildProfileMgrPage();
    wxNotebook* details = DetailsOf(page);
    const char* const files[] = {
        "page-profile-manager-general.png", "page-profile-manager-curves.png",
        "page-profile-manager-gamut.png", "page-profile-manager-colorants.png",
        "page-profile-manager-workflow.png"};
    for (size_t i = 0; i < std::size(files); ++i)
    {
        SCOPED_TRACE(files[i]);
        details->SetSelection(i);
        // The gamut tab has views of its own, so the 3D view is chosen explicitly and the picture
        // does not depend on the book's start state.
        if (i == 2)
        {
            auto* views = static_cast<VhwxBook*>(Find(page, 10075));
            views->SetSelection(0);
        }
        Screenshot(page, files[i]);
    }
    // The 3D view draws with the software renderer.
    auto* view = static_cast<Vhwx3DColorPane*>(Find(page, 10065));
    // Stops the test on a missing context, which the next line would otherwise dereference.
    ASSERT_NE(view->GetContext(), nullptr);
    EXPECT_TRUE(view->GetContext()->IsOK());
}
