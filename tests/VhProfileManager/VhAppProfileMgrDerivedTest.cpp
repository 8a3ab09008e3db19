#include "VhAppProfileMgr.h"

#include "VhCommandNames.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
struct DerivedMgrDeleter
{
    void operator()(VhAppProfileMgrWindow* model) const { model->Release(); }
};
using DerivedMgrHolder = std::unique_ptr<VhAppProfileMgrWindow, DerivedMgrDeleter>;

// The program's side: records, and answers the OK/Cancel questions from a script.
class DerivedFakeWindow
{
public:
    DerivedFakeWindow()
    {
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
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

void DerivedSend(VhAppProfileMgrWindow& model, int32_t command, int32_t value1,
                 const std::string& text = std::string())
{
    model.HandleMessage(
        VhCommMessage(command, model.GetHandle(), value1, VhString(text.c_str()), 0));
}

int32_t DerivedRowOf(VhAppProfileMgrWindow& model, const std::string& fileName)
{
    const std::vector<int32_t>& rows = model.GetFilteredIndices();
    for (size_t i = 0; i < rows.size(); ++i)
        if (VhTestStr(VhProfileListMgr::Instance()->GetFileSpec(rows[i]).GetFileName()) == fileName)
            return int32_t(i);
    return -1;
}
} // namespace

TEST(VhAppProfileMgrDerived, GrayPreviewAndCopies)
{
    const fs::path folder = VhTestFolder() / "derivedsources";
    fs::create_directories(folder);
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
    DerivedMgrHolder model(new VhAppProfileMgrWindow());
    DerivedSend(*model, VhProfileMgrSelectProfile, -2, (folder / "Press.icc").string());
    const int32_t press = DerivedRowOf(*model, "Press.icc");
    ASSERT_GE(press, 0);

    // The gray profile: written into the colour-profile folder, asked for once it exists.
    const fs::path gray = colourFolder / "Press_gray.icc";
    DerivedSend(*model, VhConvertToGrayProfile, press);
    ASSERT_TRUE(fs::exists(gray));
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(DerivedDescription(gray), "Press_gray");
    const std::string grayBytes = VhReadTestFile(gray);
    EXPECT_EQ(grayBytes.substr(16, 4), "GRAY");
    EXPECT_EQ(grayBytes.substr(12, 4), "prtr");
    EXPECT_EQ(grayBytes.substr(80, 4), "VnHt");
    // Cancel keeps the file; OK replaces it.
    VhWriteTestFile(gray, grayBytes + "kept");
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
    VhWriteTestFile(preview, "old");
    EXPECT_TRUE(model->MakePreviewProfile(model->GetProfileSpec(), true));
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(DerivedDescription(preview), "Press_preview");
    EXPECT_GE(DerivedRowOf(*model, "Press_preview.icc"), 0);

    // Copies beside the source; the second replaces the first, and the copy is selected.
    const fs::path copy = folder / "Press Copy.icc";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        window.ui.messages.clear();
        if (round == 1) VhWriteTestFile(copy, "stale");
        DerivedSend(*model, VhProfileMgrDuplicate, DerivedRowOf(*model, "Press.icc"),
                    std::to_string(DerivedRowOf(*model, "Press.icc")));
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(DerivedDescription(copy), "Press Copy");
        const int32_t row = DerivedRowOf(*model, "Press Copy.icc");
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->GetSelectedIndex(), row);
        bool selected = false;
        for (const auto& message : window.ui.WithCommand(VhProfileMgrSelectProfile))
            selected = selected || (message.value1 == row && message.text.empty());
        EXPECT_TRUE(selected);
    }
    // A copy of a copy appends once more; an empty row list writes nothing.
    DerivedSend(*model, VhProfileMgrDuplicate, 0,
                std::to_string(DerivedRowOf(*model, "Press Copy.icc")));
    EXPECT_TRUE(fs::exists(folder / "Press Copy Copy.icc"));
    const size_t files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    DerivedSend(*model, VhProfileMgrDuplicate, 0, "");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
              files);
    EXPECT_EQ(VhErrorCodeOf([&] { DerivedSend(*model, VhProfileMgrDuplicate, 0, "99"); }),
              VhIndexError);
}
