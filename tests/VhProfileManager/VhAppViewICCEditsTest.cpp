/*
 * Drives inspector models through messages and checks what editing a profile's tag list does to
 * the model, the shared clipboard and the file on disk. ViewICCEditOpen gives a handle on a fresh
 * copy of a sample profile, the test sends commands to that handle, and ViewICCSignatures reads
 * the resulting tags back. The VhViewICCFakeWindow supplies the selected tag indices and records
 * what the models send, so it has to exist before an inspector is opened. Saved files are judged
 * by LittleCMS or by comparing bytes.
 */
#include "VhAppViewICCWindow.h"

#include "VhAppViewICCTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const char* const kViewICCEditSource = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The cast is unchecked, so the handle must belong to a live inspector. After VhCloseWindow the
// lookup gives null, and a pointer taken earlier must no longer be used.
VhAppViewICCWindow* ViewICCEditModel(int32_t handle)
{
    return static_cast<VhAppViewICCWindow*>(VhCommObject::FromHandle(handle));
}

// Works on a copy because the tests save into it; overwriting an earlier copy lets each test start
// from the sample's own bytes. The caller ends the model by sending VhCloseWindow to the returned
// handle.
int32_t ViewICCEditOpen(const std::filesystem::path& copy)
{
    std::filesystem::copy_file(kViewICCEditSource, copy,
                               std::filesystem::copy_options::overwrite_existing);
    auto* model = new VhAppViewICCWindow("ICC View");
    VhViewICCSend(VhOpen, model->GetHandle(), 0, copy.string());
    return model->GetHandle();
}

// The texts come in tag order, so comparing two results checks positions as well as names.
std::vector<std::string> ViewICCSignatures(int32_t handle)
{
    std::vector<std::string> signatures;
    VhICCProfile* profile = ViewICCEditModel(handle)->GetProfile();
    for (int32_t i = 0; i < profile->GetTagCount(); ++i)
        signatures.push_back(VhString().SetFourCC(profile->GetTagAt(i)->GetSignature()).CStr());
    return signatures;
}

// Every tag of the saved file reads in LittleCMS: all as bytes, and as typed tags but for the
// numbered copies and the private signatures given, which LittleCMS does not know.
void ViewICCExpectLcmsReadsEveryTag(const std::filesystem::path& path,
                                    const std::vector<std::string>& privateTags = {})
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.string().c_str(), "r");
    ASSERT_NE(profile, nullptr) << path;
    for (cmsInt32Number i = 0; i < cmsGetTagCount(profile); ++i)
    {
        const cmsTagSignature sig = cmsGetTagSignature(profile, cmsUInt32Number(i));
        const std::string name = VhString().SetFourCC(uint32_t(sig)).CStr();
        SCOPED_TRACE(name);
        // With a null buffer and size 0 LittleCMS copies nothing and returns the tag's size, so
        // this asks that the tag is found and not empty.
        EXPECT_GT(cmsReadRawTag(profile, sig, nullptr, 0), 0u);
        // Pasted copies are named "1   " to "99  ", so a first character from 1 to 9 marks one.
        const bool numbered = name[0] >= '1' && name[0] <= '9';
        const bool listed =
            std::find(privateTags.begin(), privateTags.end(), name) != privateTags.end();
        if (!numbered && !listed)
        {
            EXPECT_NE(cmsReadTag(profile, sig), nullptr);
        }
    }
    cmsCloseProfile(profile);
}
} // namespace

// The source inspector is closed before the paste, so the copied tag has to live in the clipboard
// the inspectors share and not in the profile it came from.
TEST(VhAppViewICCEdits, CopyInOneInspectorPasteInAnother)
{
    VhViewICCFakeWindow window;
    const int32_t first = ViewICCEditOpen(VhTestFolder() / "first.icc");
    const std::filesystem::path secondPath = VhTestFolder() / "second.icc";
    const int32_t second = ViewICCEditOpen(secondPath);
    window.selection = {0};
    VhViewICCSend(VhCopyMsg, first);
    VhViewICCSend(VhCloseWindow, first);
    EXPECT_EQ(VhAppViewICCWindow::GetClipboardCount(), 1);

    const std::vector<std::string> before = ViewICCSignatures(second);
    window.ui.messages.clear();
    VhViewICCSend(VhPaste, second);
    std::vector<std::string> expected = before;
    expected.push_back("1   ");
    EXPECT_EQ(ViewICCSignatures(second), expected);
    ASSERT_FALSE(window.ui.messages.empty());
    EXPECT_EQ(window.ui.messages[0].command, VhViewICCAddTag);
    EXPECT_EQ(window.ui.messages[0].text, "");
    // Message 0, with its empty text, comes before the tags, so the tag at position n is message n
    // + 1. With 10 tags before the paste, the new one has position 10 and is read from message 11.
    EXPECT_EQ(window.ui.messages[before.size() + 1].text.substr(0, 10), "1   \tdesc\t");
    VhViewICCSend(VhPaste, second);
    expected.push_back("2   ");
    EXPECT_EQ(ViewICCSignatures(second), expected);

    VhViewICCSend(VhSave, second);
    ViewICCExpectLcmsReadsEveryTag(secondPath);
    VhViewICCSend(VhCloseWindow, second);
}

TEST(VhAppViewICCEdits, DeletingASelectionRemovesExactlyTheSelectedTags)
{
    VhViewICCFakeWindow window;
    const std::filesystem::path path = VhTestFolder() / "cmyk.icc";
    const int32_t handle = ViewICCEditOpen(path);
    auto* model = ViewICCEditModel(handle);
    VhViewICCSend(VhViewICCOpenTag, handle, 1);
    VhViewICCSend(VhViewICCOpenTag, handle, 2);
    ASSERT_EQ(model->GetPanelCount(), 3);
    std::vector<std::string> expected = ViewICCSignatures(handle);
    window.selection = {1, 3};
    // Erased from the back: taking out position 1 first would move the tag at 3 to position 2.
    expected.erase(expected.begin() + 3);
    expected.erase(expected.begin() + 1);
    VhViewICCSend(VhDelete, handle);
    EXPECT_EQ(ViewICCSignatures(handle), expected);
    // The header panel and the panel of the tag that is left stay; the other is released.
    ASSERT_EQ(model->GetPanelCount(), 3);
    EXPECT_EQ(model->GetPanel(0)->GetTagSignature(), 0u);
    EXPECT_EQ(model->GetPanel(1)->GetTagSignature(), VhICCSigWhitePoint);

    VhViewICCSend(VhSave, handle);
    ViewICCExpectLcmsReadsEveryTag(path);

    // Cut copies, then deletes; with no tag left the header page comes to the front.
    window.selection.clear();
    for (int32_t i = 0; i < int32_t(expected.size()); ++i)
        window.selection.push_back(i);
    window.ui.messages.clear();
    VhViewICCSend(VhCut, handle);
    EXPECT_TRUE(ViewICCSignatures(handle).empty());
    // The count matches this cut alone, whatever an earlier copy had put into the clipboard.
    EXPECT_EQ(VhAppViewICCWindow::GetClipboardCount(), int32_t(expected.size()));
    ASSERT_EQ(model->GetPanelCount(), 1);
    ASSERT_FALSE(window.ui.messages.empty());
    EXPECT_EQ(window.ui.messages.back().command, VhViewICCActivate);
    EXPECT_EQ(window.ui.messages.back().value1, model->GetPanel(0)->GetHandle());
    VhViewICCSend(VhCloseWindow, handle);
}

TEST(VhAppViewICCEdits, DuplicateSignaturesAreRefused)
{
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCEditOpen(VhTestFolder() / "cmyk.icc");
    const std::vector<std::string> before = ViewICCSignatures(handle);
    // Another tag already has the signature "desc", so renaming tag 1 to it is refused and the
    // list stays as it was.
    EXPECT_EQ(VhErrorCodeOf([&] { VhViewICCSend(VhViewICCEditSignature, handle, 1, "desc"); }),
              VhArgErr);
    EXPECT_EQ(ViewICCSignatures(handle), before);
    VhViewICCSend(VhViewICCEditSignature, handle, 1, "c");
    EXPECT_EQ(ViewICCSignatures(handle)[1], "c   ");

    // The signatures 1 to 98 taken leave 99 for a paste; with 99 taken too nothing is pasted.
    VhICCProfile* profile = ViewICCEditModel(handle)->GetProfile();
    VhICCTag* description = profile->FindTag(VhICCSigDesc);
    for (int32_t number = 1; number <= 98; ++number)
    {
        VhICCTag* copy = description->Clone();
        copy->SetSignature(VhString::Format("%d   ", number).ToFourCC());
        profile->AddTag(copy, true);
    }
    window.selection = {0};
    VhViewICCSend(VhCopyMsg, handle);
    VhViewICCSend(VhPaste, handle);
    EXPECT_EQ(ViewICCSignatures(handle).back(), "99  ");
    const std::vector<std::string> full = ViewICCSignatures(handle);
    EXPECT_EQ(VhErrorCodeOf([&] { VhViewICCSend(VhPaste, handle); }), VhArgErr);
    EXPECT_EQ(ViewICCSignatures(handle), full);
    VhViewICCSend(VhCloseWindow, handle);
}

TEST(VhAppViewICCEdits, OpenTwiceCommitOnHexViewAndSaveCopy)
{
    VhViewICCFakeWindow window;
    const std::filesystem::path path = VhTestFolder() / "cmyk.icc";
    const int32_t handle = ViewICCEditOpen(path);
    // The inspector already has a profile, so a second VhOpen is refused, even for the same path.
    EXPECT_EQ(VhErrorCodeOf([&] { VhViewICCSend(VhOpen, handle, 0, path.string()); }), VhUndefProc);
    VhViewICCSend(VhViewICCOpenTag, handle, 0);
    // The value is a position in the mode chooser, not one of the mode constants.
    VhViewICCSend(VhViewICCSetMode, handle, 2);
    const size_t sent = window.ui.messages.size();
    EXPECT_EQ(VhErrorCodeOf([&] { VhViewICCSend(VhViewICCCommit, handle); }), VhUndefProc);
    EXPECT_EQ(window.ui.messages.size(), sent);

    // A copy is written where asked; the opened file stays the one "Save" writes.
    const std::filesystem::path copy = VhTestFolder() / "copy.icc";
    // The rename makes the profile in memory differ from the file on disk; without it the byte
    // comparisons below could not tell which file had been written.
    VhViewICCSend(VhViewICCEditSignature, handle, 1, "cpy2");
    VhViewICCSend(VhSaveCopyAs, handle, 0, copy.string());
    ViewICCExpectLcmsReadsEveryTag(copy, {"cpy2"});
    EXPECT_EQ(VhReadTestFile(path), VhReadTestFile(kViewICCEditSource));
    EXPECT_STREQ(ViewICCEditModel(handle)->GetFileSpec().GetPath().CStr(), path.string().c_str());
    VhViewICCSend(VhSave, handle);
    EXPECT_EQ(VhReadTestFile(path), VhReadTestFile(copy));
    VhViewICCSend(VhCloseWindow, handle);

    // A model without a profile saves nothing and opens no tag.
    auto* empty = new VhAppViewICCWindow("ICC View");
    const size_t quiet = window.ui.messages.size();
    VhViewICCSend(VhSave, empty->GetHandle());
    VhViewICCSend(VhViewICCOpenTag, empty->GetHandle(), 0);
    EXPECT_EQ(window.ui.messages.size(), quiet);
    VhViewICCSend(VhCloseWindow, empty->GetHandle());
}

// Handle 0 addresses the open inspectors together. The editing commands are sent that way with a
// selection and arguments in place and must leave tags, clipboard and files alone; VhCloseWindow
// is the one command here that a broadcast carries out.
TEST(VhAppViewICCEdits, BroadcastsCloseEveryInspectorAndEditNone)
{
    struct BroadcastRow
    {
        int32_t command;
        int32_t value1;
        std::string text;
    };
    const std::filesystem::path copy = VhTestFolder() / "broadcast.icc";
    const BroadcastRow rows[] = {
        {VhSave, 0, ""},
        {VhSaveCopyAs, 0, copy.string()},
        {VhCut, 0, ""},
        {VhCopyMsg, 0, ""},
        {VhPaste, 0, ""},
        {VhDelete, 0, ""},
        {VhViewICCOpenTag, 1, ""},
        {VhViewICCSetMode, 1, ""},
        {VhViewICCEditSignature, 0, "bcst"},
        {VhViewICCCommit, 0, ""},
        {VhOpen, 0, kViewICCEditSource},
    };
    VhViewICCFakeWindow window;
    // Without a selection, cut, copy and delete would have nothing to act on and their rows would
    // prove nothing.
    window.selection = {0, 1};
    const std::filesystem::path firstPath = VhTestFolder() / "first.icc";
    const int32_t first = ViewICCEditOpen(firstPath);
    const int32_t second = ViewICCEditOpen(VhTestFolder() / "second.icc");
    const std::vector<std::string> tags = ViewICCSignatures(first);
    // Earlier tests in the same process may have left tags in the clipboard, so later counts are
    // compared with this one rather than with 0.
    const int32_t clipboard = VhAppViewICCWindow::GetClipboardCount();
    for (const BroadcastRow& row : rows)
    {
        SCOPED_TRACE(row.command);
        window.ui.messages.clear();
        VhViewICCSend(row.command, 0, row.value1, row.text);
        EXPECT_TRUE(window.ui.messages.empty());
        EXPECT_EQ(ViewICCSignatures(first), tags);
        EXPECT_EQ(ViewICCSignatures(second), tags);
        EXPECT_EQ(VhAppViewICCWindow::GetClipboardCount(), clipboard);
    }
    EXPECT_EQ(VhReadTestFile(firstPath), VhReadTestFile(kViewICCEditSource));
    EXPECT_FALSE(std::filesystem::exists(copy));

    window.ui.messages.clear();
    VhViewICCSend(VhCloseWindow, 0);
    EXPECT_EQ(VhCommObject::FromHandle(first), nullptr);
    EXPECT_EQ(VhCommObject::FromHandle(second), nullptr);
    ASSERT_EQ(window.ui.messages.size(), 2u);
    EXPECT_EQ(window.ui.messages[0].command, VhCloseWindow);
    EXPECT_EQ(window.ui.messages[1].command, VhCloseWindow);
    // Different targets show that each inspector sent its own close message, rather than one of
    // them sending two.
    EXPECT_NE(window.ui.messages[0].target, window.ui.messages[1].target);
}
