#include "LayoutPageFixture.h"

#include <gtest/gtest-spi.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace
{
class LayoutPageFixtureTest : public LayoutPageFixture
{
};

// A placement the toolkit rejects, added without the family's helper.
void AddRejectedPlacement()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "rejected");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxPanel(frame), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    delete row;
    frame->Destroy();
}
} // namespace

// The page tests rely on this: a wx assertion while building fails the test.
TEST_F(LayoutPageFixtureTest, AToolkitAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(AddRejectedPlacement(), "wx assertion");
}
