#include "VhwxABXBatchObj.h"

#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/listctrl.h>

TEST(VhwxABXBatchObjTest, TheThirdColumnTakesTheRestOfTheListWidthButAtLeast50)
{
    VhwxStartToolkit([] { return new wxApp; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "batch");
    auto* list = new wxListCtrl(frame, 10144, wxDefaultPosition, wxSize(400, 200), wxLC_REPORT);
    for (const char* title : {"Job", "State", "Profile", "Date"})
        list->AppendColumn(title, wxLIST_FORMAT_LEFT, 60);
    VhwxABXBatchObj batch;
    batch.FitColumns();
    EXPECT_EQ(list->GetColumnWidth(2), 60) << "without a page nothing changes";
    batch.SetPage(frame);
    batch.FitColumns();
    EXPECT_EQ(list->GetColumnWidth(2), list->GetClientSize().x - 180);
    list->SetColumnWidth(3, 1000);
    batch.FitColumns();
    EXPECT_EQ(list->GetColumnWidth(2), 50);
    frame->Destroy();
}
