/*
 * Drives the profile manager window model through messages and checks the profiles it derives from
 * one CMYK press profile: a gray one, a preview and copies. The gray and preview profiles land in
 * the user's colour-profile folder, the copies beside their source. A fake window answers the
 * overwrite questions synchronously from a queue, so the queue has to be filled before the call
 * that asks. Results are judged from the written files, by header bytes, size and the description
 * LittleCMS reads, and from the messages the model sends back. The steps share one model and one
 * folder, so each builds on the files left by the one before.
 */
#include "VhAppProfileMgr.h"
#include "VhAppProfileMgrTestTools.h"

#include "VhCommandNames.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <deque>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// The program's side: records, and answers the OK/Cancel questions from a script.
class DerivedFakeWindow
{
public:
    // The handler captures this, so the object has to stay where it was built for as long as its
    // recorder receives messages.
    DerivedFakeWindow()
    {
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
            // The question carries the asker's handle in value1, which becomes the target of the
            // reply. The reply goes out while the question is still being sent, so the asker has
            // its answer when the send returns. An empty queue answers 0, which is Cancel.
            if (message.command == VhAskOKCancel)
            {
                questions.push_back(message.text);
                const int32_t answer = answers.empty() ? 0 : answers.front();
                if (!answers.empty()) answers.pop_front();
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, answer));
            }
            return 0;
        };
    }

    VhUIRecorder ui;
    std::deque<int32_t> answers;
    std::vector<std::string> questions;
};

// The profile's description as LittleCMS reads it; "<unreadable>" when it cannot open it.
std::string DerivedDescription(const fs::path& path)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!profile) return "<unreadable>";
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(profile);
    return text;
}

} // namespace

TEST(VhAppProfileMgrDerived, GrayPreviewAndCopies)
{
    const fs::path folder = VhTestFolder() / "derivedsources";
    fs::create_directories(folder);
    // copy_file without options throws when the target exists, so the test folder has to start
    // without this file.
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", folder / "Press.icc");
    const fs::path colourFolder = VhTestHome() / ".local" / "share" / "icc";
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(folder.c_str())));
    folders.Append(VhFileSpec(VhString(colourFolder.c_str())));
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    VhProfileListMgr::Instance()->UpdateLocked(true);

    DerivedFakeWindow window;
    auto model = VhNewProfileMgr();
    // Row -2 tells the model to take the profile from the path in the text instead of from a row.
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / "Press.icc").string());
    const int32_t press = VhProfileMgrRowOf(*model, "Press.icc");
    ASSERT_GE(press, 0);

    // The gray profile: written into the colour-profile folder, asked for once it exists.
    const fs::path gray = colourFolder / "Press_gray.icc";
    VhSendToProfileMgr(*model, VhConvertToGrayProfile, press);
    ASSERT_TRUE(fs::exists(gray));
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(DerivedDescription(gray), "Press_gray");
    const std::string grayBytes = VhReadTestFile(gray);
    // In an ICC header the data colour space stands at byte 16, the device class at 12 and the
    // creator at 80, four characters each.
    EXPECT_EQ(grayBytes.substr(16, 4), "GRAY");
    EXPECT_EQ(grayBytes.substr(12, 4), "prtr");
    EXPECT_EQ(grayBytes.substr(80, 4), "VnHt");
    // Cancel keeps the file; OK replaces it.
    VhWriteTestFile(gray, grayBytes + "kept");
    // The file now ends in four extra bytes. They survive a Cancel, and after an OK the size falls
    // back to that of the first gray profile, which is how the replacement shows.
    window.answers = {0};
    EXPECT_FALSE(model->MakeGrayProfile(model->GetProfileSpec()));
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(window.questions[0], "The file already exists. Overwrite?\n" + gray.string());
    EXPECT_EQ(VhReadTestFile(gray), grayBytes + "kept");
    window.answers = {1};
    EXPECT_TRUE(model->MakeGrayProfile(model->GetProfileSpec()));
    EXPECT_EQ(window.questions.size(), 2u);
    EXPECT_EQ(VhReadTestFile(gray).size(), grayBytes.size());

    // The preview: overwrite replaces without a question.
    const fs::path preview = colourFolder / "Press_preview.icc";
    window.questions.clear();
    ASSERT_TRUE(model->MakePreviewProfile(model->GetProfileSpec(), false));
    ASSERT_TRUE(fs::exists(preview));
    EXPECT_EQ(DerivedDescription(preview), "Press_preview");
    // Three bytes are no profile, so the description would read "<unreadable>" if the second call
    // had left the file alone.
    VhWriteTestFile(preview, "old");
    EXPECT_TRUE(model->MakePreviewProfile(model->GetProfileSpec(), true));
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(DerivedDescription(preview), "Press_preview");
    EXPECT_GE(VhProfileMgrRowOf(*model, "Press_preview.icc"), 0);

    // Copies beside the source; the second replaces the first, and the copy is selected.
    const fs::path copy = folder / "Press Copy.icc";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        window.ui.messages.clear();
        // In round 1 the copy already exists. Text that is no profile makes a copy that was not
        // rewritten fail the description check.
        if (round == 1) VhWriteTestFile(copy, "stale");
        // The duplicate command reads its rows from the text. The row is looked up by name on each
        // use, since the list gains a file in round 0.
        VhSendToProfileMgr(*model, VhProfileMgrDuplicate, VhProfileMgrRowOf(*model, "Press.icc"),
                           std::to_string(VhProfileMgrRowOf(*model, "Press.icc")));
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(DerivedDescription(copy), "Press Copy");
        const int32_t row = VhProfileMgrRowOf(*model, "Press Copy.icc");
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->GetSelectedIndex(), row);
        // Several selection messages may have been sent, so one with the copy's row and an empty
        // text is enough.
        bool selected = false;
        for (const auto& message : window.ui.WithCommand(VhProfileMgrSelectProfile))
            selected = selected || (message.value1 == row && message.text.empty());
        EXPECT_TRUE(selected);
    }
    // A copy of a copy appends once more; an empty row list writes nothing.
    VhSendToProfileMgr(*model, VhProfileMgrDuplicate, 0,
                       std::to_string(VhProfileMgrRowOf(*model, "Press Copy.icc")));
    EXPECT_TRUE(fs::exists(folder / "Press Copy Copy.icc"));
    // The entries are counted before and after, so a file written under any name would show.
    const size_t files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    VhSendToProfileMgr(*model, VhProfileMgrDuplicate, 0, "");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
              files);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSendToProfileMgr(*model, VhProfileMgrDuplicate, 0, "99"); }),
              VhIndexError);
}
