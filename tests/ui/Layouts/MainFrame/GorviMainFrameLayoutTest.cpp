/*
 * Checks a main frame layout that is built around two banners, 10200 and 10208, which must exist
 * before the builder is called. The tests therefore call AddBanners first, then the builder, and
 * look windows up by id in the main frame. They cover the task column on one side, the vertical
 * rule, the book and the status area right of it, and the two special cases of a missing banner
 * and of a sizer that is returned without being installed.
 */
#include "GorviMainFrameLayout.h"

#include "MainFrameLayout.h"
#include "MainFrameTestSupport.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhwxColorPane.h"
#include "LayoutBitmaps.h"
#include "VhwxCustomButton.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <string>

namespace
{
class GorviMainFrameLayoutTest : public MainFrameTest
{
};

struct TaskRow
{
    // The caption's window id is this id plus one.
    int button;
    // The label expected on screen is the key itself, not a translated text.
    const char* caption;
};

const TaskRow kTasks[] = {
    {10517, "DLProfilingButtonCaption"}, {10521, "PVProfilingButtonCaption"},
    {10519, "DLEditingButtonCaption"},   {10514, "PrinterProfilingButtonCaption"},
    {10524, "eColorMatchLinkLabel"},     {10526, "eProfileManagerLinkLabel"},
    {10528, "eBatchLinkLabel"},
};
} // namespace

TEST_F(GorviMainFrameLayoutTest, TreeEqualsItsTable)
{
    AddBanners();
    GorviMainFrameLayout(m_Main, false, true);
    ExpectTree(m_Main, "GorviMainFrameLayout.txt");
}

TEST_F(GorviMainFrameLayoutTest, BookHoldsTheSeventeenPagesWithoutTabs)
{
    AddBanners();
    GorviMainFrameLayout(m_Main, false, true);
    ExpectPages(dynamic_cast<VhwxBook*>(m_Main->FindWindow(10595)));
    // These three windows must not exist in this layout.
    EXPECT_EQ(m_Main->FindWindow(10202), nullptr);
    EXPECT_EQ(m_Main->FindWindow(10201), nullptr);
    EXPECT_EQ(m_Main->FindWindow(wxID_HELP), nullptr);
}

TEST_F(GorviMainFrameLayoutTest, TaskColumnHoldsSevenButtonsUnderTheirKeys)
{
    AddBanners();
    GorviMainFrameLayout(m_Main, false, true);
    // Positions mean nothing until the frame has been laid out at a definite size.
    LayFrame(wxSize(1200, 900));
    for (const TaskRow& row : kTasks)
    {
        SCOPED_TRACE(row.button);
        auto* button = dynamic_cast<VhwxBitmapButton*>(m_Main->FindWindow(row.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetSize(), wxSize(64, 64));
        ASSERT_TRUE(button->GetNormalBitmap().IsOk());
        EXPECT_EQ(button->GetNormalBitmap().GetSize(), wxSize(64, 64));
        const wxWindow* caption = m_Main->FindWindow(row.button + 1);
        EXPECT_EQ(caption->GetLabel(), row.caption);
        // GetBottom is the last row inside the button, so the caption starts below it.
        EXPECT_GT(caption->GetRect().y, button->GetRect().GetBottom());
        // Button and caption are centred on one axis.
        EXPECT_NEAR(caption->GetRect().x + caption->GetRect().width / 2.0, button->GetRect().x + 32,
                    1);
    }
}

TEST_F(GorviMainFrameLayoutTest, VerticalRuleSpansTheMiddleRowAtTwoHeights)
{
    AddBanners();
    GorviMainFrameLayout(m_Main, false, true);
    const auto* rule = dynamic_cast<VhwxColorPane*>(m_Main->FindWindow(10594));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetFrameColour(), kDLLine);
    // Two heights show that the rule stretches with the row instead of having a fixed length.
    for (const int height : {700, 1000})
    {
        SCOPED_TRACE(height);
        LayFrame(wxSize(1200, height));
        const wxRect top = RectOf(10200), bottom = RectOf(10208);
        const wxRect line = RectOf(10594);
        EXPECT_EQ(line.width, 1);
        // The middle row lies between the banners, whose items have no border; the rule keeps
        // its own 5 pixels to each of them.
        EXPECT_EQ(line.y, top.GetBottom() + 1 + 5);
        EXPECT_EQ(line.GetBottom() + 1 + 5, bottom.y);
        // The book and its bottom area fill the rest of the width, right of the rule.
        EXPECT_EQ(RectOf(10595).x, line.GetRight() + 1 + 5 + 5);
    }
}

TEST_F(GorviMainFrameLayoutTest, StatusLineStartsEmptyAndNothingIsStored)
{
    AddBanners();
    // Remembered whatever it holds, since the check is only that this builder leaves the global
    // alone.
    wxSizer* before = gStatusRowSizer;
    GorviMainFrameLayout(m_Main, false, true);
    EXPECT_EQ(gStatusRowSizer, before);
    EXPECT_TRUE(static_cast<wxStaticText*>(m_Main->FindWindow(10205))->GetLabel().empty());
    const auto* image = static_cast<wxStaticBitmap*>(m_Main->FindWindow(10204));
    // The status image starts with the size of the placeholder, index 0.
    EXPECT_EQ(image->GetBitmap().GetSize(), LayoutBitmaps(0).GetSize());
    // The bottom area lies under the book only.
    LayFrame(wxSize(1200, 900));
    EXPECT_GT(RectOf(10203).x, RectOf(10594).x);
}

TEST_F(GorviMainFrameLayoutTest, MissingBannerThrowsBeforeAnythingIsAdded)
{
    for (const int missing : {10200, 10208})
    {
        SCOPED_TRACE(missing);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "missing");
        // Adds only the banner that is not under test: when 10200 is missing, 10208 is there, and
        // the other way round.
        new wxPanel(frame, missing == 10200 ? 10208 : 10200);
        const size_t children = frame->GetChildren().size();
        const VhError error = VhErrorOf([&] { GorviMainFrameLayout(frame, false, true); });
        EXPECT_EQ(error.GetCode(), VhArgErr);
        // The message must name the missing id, so the failure can be traced to its banner.
        EXPECT_NE(std::string(error.GetText()).find(std::to_string(missing)), std::string::npos);
        // The count was taken after the one banner was added. An equal count shows that the
        // builder checks both banners before it creates any child.
        EXPECT_EQ(frame->GetChildren().size(), children);
        EXPECT_EQ(frame->GetSizer(), nullptr);
        frame->Destroy();
    }
}

TEST_F(GorviMainFrameLayoutTest, WithoutSetSizerNothingIsInstalled)
{
    AddBanners();
    const wxSize before = m_Main->GetMinSize();
    wxSizer* top = GorviMainFrameLayout(m_Main, true, false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(m_Main->GetSizer(), nullptr);
    EXPECT_EQ(m_Main->GetMinSize(), before);
    // The frame did not take the sizer over, so the test has to delete it.
    delete top;
}

TEST_F(GorviMainFrameLayoutTest, Screenshot)
{
    AddBanners();
    GorviMainFrameLayout(m_Main, false, true);
    ScreenshotOfTheFrame("frame-partner.png");
}
