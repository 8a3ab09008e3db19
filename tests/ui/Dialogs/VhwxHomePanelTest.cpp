#include "VhwxHomePanel.h"

#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

TEST(VhwxHomePanelTest, PaintsItsColourWithThePictureCentredAndHasAnEmptySizer)
{
    VhwxStartToolkit([] { return new wxApp; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "home");
    auto* panel = new VhwxHomePanel(frame, wxID_ANY);
    EXPECT_EQ(panel->GetName(), "panel");
    ASSERT_NE(panel->GetContent(), nullptr);
    EXPECT_EQ(panel->GetSizer(), panel->GetContent());
    auto* box = dynamic_cast<wxBoxSizer*>(panel->GetContent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    EXPECT_EQ(box->GetItemCount(), 0u);

    panel->SetBackgroundColour(wxColour(242, 242, 242));
    const wxImage plain = VhwxRenderPixels(wxSize(300, 200), *wxBLACK,
                                           [&](wxDC& dc) { panel->Draw(dc); });
    EXPECT_EQ(VhwxColourText(VhwxPixel(plain, 150, 100)), "242 242 242");

    EXPECT_FALSE(panel->GetBackgroundPicture().IsOk());
    wxImage red(20, 10);
    red.SetRGB(wxRect(0, 0, 20, 10), 200, 0, 0);
    panel->SetBackgroundPicture(wxBitmap(red));
    const wxImage image = VhwxRenderPixels(wxSize(300, 200), *wxBLACK,
                                           [&](wxDC& dc) { panel->Draw(dc); });
    // Centred: columns 140 to 159, rows 95 to 104.
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 140, 95)), "200 0 0");
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 159, 104)), "200 0 0");
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 139, 95)), "242 242 242");
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 160, 104)), "242 242 242");
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 140, 105)), "242 242 242");
    frame->Destroy();
}
