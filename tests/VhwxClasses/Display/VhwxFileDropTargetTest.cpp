/*
 * Drops three files on a target and follows them to the stub engine: the drop only fills the
 * application's queue, and each timer tick then sends one file, in drop order, with the command,
 * target and values given when the target was installed.
 */
#include "VhwxFileDropTarget.h"

#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

TEST(VhwxFileDropTargetTest, EachDroppedFileReachesTheEngineOnItsOwnTick)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    VhStubEngine& engine = VhBoundStubEngine();
    VhwxApp* app = VhwxApp::GetInstance();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drop");
    VhSetFileDropTarget(nullptr, 3100, 77, 1, 2);
    VhSetFileDropTarget(frame, 3100, 77, 1, 2);
    auto* target = dynamic_cast<VhwxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);

    wxArrayString files;
    files.Add("/data/Glossy paper.txt");
    // The doubled slash is expected to leave as a single one, /data/profiles/Press.icc.
    files.Add("/data//profiles/Press.icc");
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the \xBC escape.
    files.Add(wxString::FromUTF8("/data/\xC3\xBC"
                                 "ber.tif"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    EXPECT_TRUE(engine.Received().empty()) << "nothing goes out during the drop";
    EXPECT_EQ(app->GetQueueCount(), 3);

    const char* expected[] = {"/data/Glossy paper.txt", "/data/profiles/Press.icc",
                              "/data/\xC3\xBC"
                              "ber.tif"};
    wxTimer timer;
    for (int tick = 0; tick < 3; ++tick)
    {
        SCOPED_TRACE(tick);
        wxTimerEvent event(timer);
        app->SendNextQueuedMessage(event);
        const std::vector<VhStubMessage> received = engine.Received();
        // Received keeps earlier messages, so the count is tick + 1 and the newest is last.
        ASSERT_EQ(received.size(), size_t(tick + 1));
        const VhStubMessage& sent = received.back();
        EXPECT_EQ(sent.command, 3100);
        EXPECT_EQ(sent.target, 77);
        EXPECT_EQ(sent.value1, 1);
        EXPECT_EQ(sent.value2, 2);
        EXPECT_EQ(sent.text, expected[tick]);
    }
    EXPECT_EQ(app->GetQueueCount(), 0);
    frame->Destroy();
}
