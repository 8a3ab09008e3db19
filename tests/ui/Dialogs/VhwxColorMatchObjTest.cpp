#include "VhwxColorMatchObj.h"

#include "VhwxApp.h"
#include "VhwxFileDropTarget.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

TEST(VhwxColorMatchObjTest, BindingMakesThePageFieldsDropTargetsOfTheModel)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    VhStubEngine& engine = VhBoundStubEngine();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "match");
    auto* page = new wxPanel(frame);
    for (const int id : {10304, 10305, 10306, 10307})
        new wxStaticText(page, id, "field");
    VhwxColorMatchObj match(frame, 0);
    EXPECT_EQ(match.GetEngineHandle(), 0);
    match.BindModel(77);
    EXPECT_EQ(match.GetEngineHandle(), 77);
    EXPECT_EQ(frame->FindWindow(10307)->GetDropTarget(), nullptr);
    wxTimer timer;
    for (const int id : {10304, 10305, 10306})
    {
        SCOPED_TRACE(id);
        auto* target = dynamic_cast<VhwxFileDropTarget*>(frame->FindWindow(id)->GetDropTarget());
        ASSERT_NE(target, nullptr);
        engine.Reset();
        wxArrayString files;
        files.Add("/images/photo.tif");
        target->OnDropFiles(0, 0, files);
        wxTimerEvent tick(timer);
        VhwxApp::GetInstance()->SendNextQueuedMessage(tick);
        const std::vector<VhStubMessage> sent = engine.Received();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, 12301);
        EXPECT_EQ(sent[0].target, 77);
        EXPECT_EQ(sent[0].text, "/images/photo.tif");
    }
    frame->Destroy();
}
