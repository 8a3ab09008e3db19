#include "VhwxHomePanel.h"

#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

TEST(VhwxHomePanelTest, IsNamedForTheHomePageAndKeepsItsPicture)
{
    VhwxStartToolkit([] { return new wxApp; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "home");
    auto* panel = new VhwxHomePanel(frame, wxID_ANY);
    EXPECT_EQ(panel->GetName(), "HomePanel");
    EXPECT_FALSE(panel->GetBackgroundPicture().IsOk());
    panel->SetBackgroundPicture(wxBitmap(20, 10));
    EXPECT_EQ(panel->GetBackgroundPicture().GetSize(), wxSize(20, 10));
    frame->Destroy();
}
