/*
 * Tests the profile manager's window model from the outside: messages go in, and the tests compare
 * the messages sent to the window, the model's state and the files on disk. Most tests build a
 * folder of copied profiles, make it the only installed one, create a recorder and then a model,
 * in that order, because the model lists and reports what it finds from the start. Expected values
 * come from independent sources where possible, such as LittleCMS, iccdump, collink and Python's
 * hashlib. The recorder keeps growing, so a test clears it before counting messages.
 */
#include "../VhSystem/VhMonitorTestTools.h"
#include "VhAppProfileMgr.h"
#include "VhAppProfileMgrTestTools.h"

#include "VhAppViewICCWindow.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhICCProfileInfo.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Profiles from system packages. Tests that change a profile do so in a copy or in bytes they have
// read.
const char* const kMgrColordSRGB = "/usr/share/color/icc/colord/sRGB.icc";
const char* const kMgrFreeGray = "/usr/share/color/icc/Gray.icc";
const char* const kMgrFreeITULab = "/usr/share/color/icc/ITULab.icc";
const char* const kMgrGhostscriptSRGB = "/usr/share/color/icc/ghostscript/srgb.icc";
const std::string kMgrLutDir = VH_LUT_PROFILES_DIR;

VhFileSpec MgrSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string MgrRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's side of the profile manager: records, and answers questions from a script.
class MgrFakeWindow
{
public:
    // The handler captures this, so the object must not move while its recorder is in use. A test
    // may also replace ui.answer when it needs a reply with a text, as the reference profile does.
    MgrFakeWindow()
    {
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskYesNo || message.command == VhSelectLoadFile)
            {
                // The text is kept before the reply goes out, so a test can check both the wording
                // and the number of questions. With nothing left in the queue the answer is 0, so
                // a question the test did not plan for is answered with no.
                questions.push_back(message.text);
                const int32_t answer = answers.empty() ? 0 : answers.front();
                if (!answers.empty()) answers.pop_front();
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, answer));
            }
            return 0;
        };
    }

    std::vector<VhUIRecorder::Message> Sent(int32_t command) const
    {
        return ui.WithCommand(command);
    }

    VhUIRecorder ui;
    std::deque<int32_t> answers;
    // Grows with each question and is not emptied by clearing the recorded messages.
    std::vector<std::string> questions;
};

// Sets the creation date of a version-2 profile in its header bytes.
void SetMgrProfileDate(const fs::path& path, const uint16_t date[6])
{
    // The header holds the date at bytes 24 to 35 as six 16-bit numbers, high byte first: year,
    // month, day, hour, minute, second. The year 2009 is 0x07D9, so byte 24 becomes 0x07 and byte
    // 25 0xD9. A version-2 profile has no ID computed over these bytes, so nothing else has to
    // follow the change.
    std::string bytes = MgrRead(path);
    for (int i = 0; i < 6; ++i)
    {
        bytes[size_t(24 + 2 * i)] = char(date[i] >> 8);
        bytes[size_t(25 + 2 * i)] = char(date[i] & 0xFF);
    }
    VhWriteTestFile(path, bytes);
}

// colord's sRGB, two of icc-profiles-free (one dated 5 March 2009), colprof's FOGRA29, one copy
// of it with private information and a collink link from sRGB to it.
fs::path MakeMgrProfileFolder(const fs::path& folder)
{
    // Builds the six profiles that the filter rows count on. The names, classes and colour spaces
    // are part of those expectations, so a file added here changes many of them.
    fs::create_directories(folder);
    fs::copy_file(kMgrColordSRGB, folder / "sRGB.icc");
    fs::copy_file(kMgrFreeITULab, folder / "ITULab.icc");
    fs::copy_file(kMgrFreeGray, folder / "MyABCprofile.icc");
    // The date filters look for this day and time: 5 March 2009, 10:07:08.
    const uint16_t date[6] = {2009, 3, 5, 10, 7, 8};
    SetMgrProfileDate(folder / "MyABCprofile.icc", date);
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    {
        // The two keys are what the private information filter searches. The profile is otherwise
        // the FOGRA29 one, so both appear together in the class and PCS filters.
        VhICCProfile info;
        info.ReadFile(MgrSpec(kMgrLutDir + "/fogra29_v2.icc"), VhICCReadAll);
        VhDataBase keys;
        keys.SetString("Key1", "alpha");
        keys.SetString("Key2", "beta");
        VhSetProfileInfo(info, keys, false);
        info.WriteFile(MgrSpec(folder / "info.icc"), 0, false);
    }
    // collink takes the source, the destination and the output in this order. It runs last because
    // its destination is the copy made above.
    const VhCommandResult link =
        VhRunCommand("collink -v0 -qm " + VhQuoted("/usr/share/color/icc/sRGB.icc") + " " +
                     VhQuoted(folder / "fogra29_v2.icc") + " " + VhQuoted(folder / "link.icc"));
    EXPECT_EQ(link.status, 0);
    return folder;
}

// Each tag's bytes by signature, read from the file's tag table.
std::map<std::string, std::string> MgrTagBytes(const fs::path& path)
{
    // Lets two profiles be compared tag by tag, without regard to where a tag lies in the file or
    // to differences in the header.
    const std::string bytes = MgrRead(path);
    const auto word = [&bytes](size_t at)
    {
        // Numbers in a profile are stored high byte first. The cast to uint8_t comes before the
        // widening because char may be signed, and a byte such as 0xFF would otherwise fill the
        // upper bits.
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    std::map<std::string, std::string> tags;
    // The tag count follows the 128-byte header. Each entry takes 12 bytes, four each for
    // signature, offset and size, so entry 2 starts at 132 + 24 = 156.
    const uint32_t count = word(128);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = 132 + 12 * size_t(i);
        // The offset counts from the start of the file. Tags that share their data get a copy
        // each.
        tags[bytes.substr(entry, 4)] = bytes.substr(word(entry + 4), word(entry + 8));
    }
    return tags;
}

// Pushes the middle node of the version-2 'A2B1' grid ('mft2') away from its neighbours, so
// that smoothing has something to mend.
void MgrPerturbA2B1(const fs::path& path)
{
    std::string bytes = MgrRead(path);
    const auto word = [&bytes](size_t at)
    {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    // Offset 0 stands for a tag that was not found. The file starts with its size and not with
    // 'mft2', so the check below fails in that case too.
    size_t tag = 0;
    for (uint32_t i = 0; i < word(128); ++i)
        if (bytes.compare(132 + 12 * size_t(i), 4, "A2B1") == 0)
            tag = word(132 + 12 * size_t(i) + 4);
    // A failed ASSERT leaves this function but not the calling test, which goes on with an
    // unchanged file.
    ASSERT_EQ(bytes.compare(tag, 4, "mft2"), 0);
    // In an 'mft2' tag bytes 8, 9 and 10 hold the input channels, output channels and grid points,
    // and bytes 48 and 49 the entries of each input table. The input tables start at byte 52 with
    // two bytes for each entry, and the grid follows directly after them.
    const size_t inputs = uint8_t(bytes[tag + 8]);
    const size_t outputs = uint8_t(bytes[tag + 9]);
    const size_t points = uint8_t(bytes[tag + 10]);
    const size_t inEntries = size_t(uint8_t(bytes[tag + 48]) << 8 | uint8_t(bytes[tag + 49]));
    const size_t clut = tag + 52 + inputs * inEntries * 2;
    // Builds the node's index with the first channel varying slowest. With four inputs and 9
    // points the middle is 4 on each axis, and the index runs 4, 40, 364, 3280.
    size_t node = 0;
    for (size_t k = 0; k < inputs; ++k)
        node = node * points + points / 2;
    const size_t at = clut + node * outputs * 2;
    // To the far end of the code range: several grid steps away.
    const int value = (uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1])) < 0x8000 ? 0xFFFF : 0;
    // Just the first output value of the node is changed. A value below 0x8000 jumps to 0xFFFF and
    // any other to 0, so the move is at least half the range.
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value & 0xFF);
    VhWriteTestFile(path, bytes);
}

// The filtered indices point into the shared list of installed profiles, so the names have to be
// looked up there. A set drops the order, which the filter tests do not compare.
std::set<std::string> MgrRowNames(VhAppProfileMgrWindow& model)
{
    std::set<std::string> names;
    for (const int32_t index : model.GetFilteredIndices())
        names.insert(VhTestStr(VhProfileListMgr::Instance()->GetFileSpec(index).GetFileName()));
    return names;
}

std::string MgrHeaderField(const MgrFakeWindow& window, int32_t field)
{
    std::string text = "<none>";
    for (const VhUIRecorder::Message& message : window.Sent(VhProfileMgrProfileInfo))
        if (message.value1 == field) text = message.text;
    return text;
}

// The highest byte is the first character, so 0x70727472 gives "prtr".
std::string MgrFourCC(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char(code >> (24 - 8 * i));
    return text;
}

std::string MgrHex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// iccdump's header line value after "label =".
std::string MgrIccdumpValue(const std::string& dump, const std::string& label)
{
    // Takes the first line that contains both the label and an equals sign after it, and skips the
    // sign and the blank behind it. With "size = 1234 bytes" the result is "1234 bytes".
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
    {
        const size_t at = line.find(label);
        if (at == std::string::npos || line.find('=', at) == std::string::npos) continue;
        std::string value = line.substr(line.find('=', at) + 2);
        return value;
    }
    return "<none>";
}
} // namespace

TEST(VhAppProfileMgr, OpenSequence)
{
    VhInstallOnlyProfileFolder(MakeMgrProfileFolder(VhTestFolder() / "installed"));
    MgrFakeWindow window;
    // The window is created through the command table here, as a message with this command would
    // do it, and not through the helper of the other tests. That makes the opening messages
    // themselves testable.
    const VhCommandFactory factory = VhFindCommandFactory(5300);
    ASSERT_NE(factory, nullptr);
    factory(VhCommMessage(5300, 0, 0));
    // A reference to the recorder's own vector, so messages sent later appear in it as well.
    const std::vector<VhUIRecorder::Message>& sent = window.ui.messages;
    ASSERT_GT(sent.size(), 10u);
    EXPECT_EQ(sent[0].command, 5300);
    EXPECT_EQ(sent[0].target, 0);
    // The opening message goes out without a target and carries the handle of the new window in
    // value1. The messages after it are addressed to that handle.
    const int32_t handle = sent[0].value1;
    const std::vector<std::pair<int32_t, std::string>> tools = {
        {VhSave, "File/Save\tCtrl-S"},    {VhSaveCopyAs, "File/Save Copy..."},
        {VhCopyMsg, "Edit/Copy\tCtrl-C"}, {VhCut, "Edit/Cut\tCtrl-X"},
        {VhPaste, "Edit/Paste\tCtrl-V"},  {VhDelete, "Edit/Delete"}};
    // Messages 1 to 6 are the tools, in this order; the tab separates the menu path from the
    // shortcut.
    for (size_t i = 0; i < tools.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[1 + i].command, VhAddTool);
        EXPECT_EQ(sent[1 + i].target, handle);
        EXPECT_EQ(sent[1 + i].value1, tools[i].first);
        EXPECT_EQ(sent[1 + i].text, tools[i].second);
    }
    EXPECT_EQ(sent[7].command, VhSupportsCommand);
    EXPECT_EQ(sent[7].value1, 4980);
    // The choice lists: start, then the codes in order.
    const struct
    {
        int32_t command;
        size_t entries;
        const char* last;
    } lists[] = {{VhProfileMgrDeviceClassFilter, 8, "Named"},
                 {VhProfileMgrDCSFilter, 16, "XYZ"},
                 {VhProfileMgrPCSFilter, 16, "XYZ"},
                 {VhProfileMgrOtherFilter, 7, "Info (internal use only)"}};
    // A list takes one start message with value1 -1 and one message for each entry. Starting at
    // message 8 with 8, 16, 16 and 7 entries, the position moves to 17, 34, 51 and 59, where the
    // selected kind of the last list is sent.
    size_t at = 8;
    for (const auto& list : lists)
    {
        SCOPED_TRACE(list.command);
        EXPECT_EQ(sent[at].command, list.command);
        EXPECT_EQ(sent[at].value1, -1);
        EXPECT_EQ(sent[at + list.entries].value1, int32_t(list.entries) - 1);
        EXPECT_EQ(sent[at + list.entries].text, list.last);
        at += list.entries + 1;
    }
    EXPECT_EQ(sent[at].command, VhProfileMgrOtherFilter);
    EXPECT_EQ(sent[at].value1, 1);
    // The first build lists every profile and opens row 0.
    const std::vector<VhUIRecorder::Message> info = window.Sent(VhProfileMgrInfo);
    // The final count message gives the rows shown: the six profiles of the folder.
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[info.size() - 1].value2, 6);
    auto* model = static_cast<VhAppProfileMgrWindow*>(VhCommObject::FromHandle(handle));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetSelectedIndex(), 0);
    EXPECT_TRUE(model->GetProfileSpec().HasFileName());
    // The state of Save comes last, and it is off because nothing has been changed yet.
    EXPECT_EQ(window.Sent(VhSupportsCommand).back().value1, VhSave);
    EXPECT_EQ(window.Sent(VhSupportsCommand).back().text, "0");

    // 1101 drops unsaved changes without a question.
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "2");
    // Field 14 is the rendering intent; writing it is a simple way to get an unsaved change.
    EXPECT_TRUE(model->IsModified());
    // The path and the bytes are copied before the close, because the model is destroyed by it and
    // must not be used afterwards.
    const std::string before = MgrRead(VhTestStr(model->GetProfileSpec().GetPath()));
    const std::string path = VhTestStr(model->GetProfileSpec().GetPath());
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, handle, 0));
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(window.Sent(VhCloseWindow).size(), 1u);
    // The handle no longer leads to an object, so the window has removed itself. The file is then
    // compared byte for byte to show that the change was not written.
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    EXPECT_EQ(MgrRead(path), before);
}

TEST(VhAppProfileMgr, FilterRows)
{
    const fs::path folder = MakeMgrProfileFolder(VhTestFolder() / "installed");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    model->InitChoices();
    // One filter message and the names that should remain in the list.
    struct MgrFilterRow
    {
        const char* name;
        int32_t command;
        // For class, space and PCS this is the position in the choice list; for the other filter
        // it is the kind of condition.
        int32_t value1;
        // Sent as value2. With 1 the profiles that fail the condition are shown.
        int32_t invert;
        const char* text;
        bool monitors; // the two monitors show the sRGB and ABC profiles
        std::set<std::string> rows;
    };
    const std::set<std::string> all = {"sRGB.icc",       "ITULab.icc", "MyABCprofile.icc",
                                       "fogra29_v2.icc", "info.icc",   "link.icc"};
    // The space lists run from 0 to 15, so 16 has no entry: it lets everything through, and
    // inverted it lets nothing through. An empty name also matches every profile, so its inverse
    // is empty, while kind 0 is no condition at all and ignores the invert flag. The link counts
    // as RGB by its data space and as CMYK by its PCS. Private information matches by parts of the
    // value, "al" in "alpha" and "et" in "beta", and each condition has to hold.
    const MgrFilterRow rows[] = {
        {"output class",
         VhProfileMgrDeviceClassFilter,
         2,
         0,
         "",
         false,
         {"fogra29_v2.icc", "info.icc"}},
        {"all but links",
         VhProfileMgrDeviceClassFilter,
         4,
         1,
         "",
         false,
         {"sRGB.icc", "ITULab.icc", "MyABCprofile.icc", "fogra29_v2.icc", "info.icc"}},
        {"monitor class",
         VhProfileMgrDeviceClassFilter,
         3,
         0,
         "",
         false,
         {"sRGB.icc", "MyABCprofile.icc"}},
        {"RGB data", VhProfileMgrDCSFilter, 2, 0, "", false, {"sRGB.icc", "link.icc"}},
        {"gray data", VhProfileMgrDCSFilter, 3, 0, "", false, {"MyABCprofile.icc"}},
        {"CIE data", VhProfileMgrDCSFilter, 13, 0, "", false, {"ITULab.icc"}},
        {"space above 15", VhProfileMgrDCSFilter, 16, 0, "", false, all},
        {"space above 15 inverted", VhProfileMgrDCSFilter, 16, 1, "", false, {}},
        {"Lab PCS",
         VhProfileMgrPCSFilter,
         14,
         0,
         "",
         false,
         {"ITULab.icc", "fogra29_v2.icc", "info.icc"}},
        {"CMYK PCS", VhProfileMgrPCSFilter, 1, 0, "", false, {"link.icc"}},
        {"not XYZ PCS",
         VhProfileMgrPCSFilter,
         15,
         1,
         "",
         false,
         {"ITULab.icc", "fogra29_v2.icc", "info.icc", "link.icc"}},
        {"name abc", VhProfileMgrOtherFilter, 1, 0, "abc", false, {"MyABCprofile.icc"}},
        {"empty name inverted", VhProfileMgrOtherFilter, 1, 1, "", false, {}},
        {"no condition inverted", VhProfileMgrOtherFilter, 0, 1, "", false, all},
        {"creator", VhProfileMgrOtherFilter, 2, 0, "oyra", false, {"MyABCprofile.icc"}},
        {"date with points",
         VhProfileMgrOtherFilter,
         4,
         0,
         "5.3.2009",
         false,
         {"MyABCprofile.icc"}},
        {"date with slashes",
         VhProfileMgrOtherFilter,
         4,
         0,
         "3/5/2009",
         false,
         {"MyABCprofile.icc"}},
        {"year", VhProfileMgrOtherFilter, 4, 0, "2009", false, {"MyABCprofile.icc"}},
        {"other day", VhProfileMgrOtherFilter, 4, 0, "6.3.2009", false, {}},
        // Zeros go only after a separator: a leading zero of the day stays and fails.
        {"zero after separators",
         VhProfileMgrOtherFilter,
         4,
         0,
         "5.03.2009 10:07",
         false,
         {"MyABCprofile.icc"}},
        {"leading zero", VhProfileMgrOtherFilter, 4, 0, "05.3.2009", false, {}},
        {"both keys", VhProfileMgrOtherFilter, 6, 0, "Key1 = al\\nKey2 = et", false, {"info.icc"}},
        {"one key wrong", VhProfileMgrOtherFilter, 6, 0, "Key1 = al\\nKey2 = zz", false, {}},
        {"missing key, empty value", VhProfileMgrOtherFilter, 6, 0, "Key3 =", false, {"info.icc"}},
        {"two monitors", VhProfileMgrOtherFilter, 5, 0, "", true, {"sRGB.icc", "MyABCprofile.icc"}},
        {"two monitors inverted",
         VhProfileMgrOtherFilter,
         5,
         1,
         "",
         true,
         {"ITULab.icc", "fogra29_v2.icc", "info.icc", "link.icc"}},
        {"monitors without profiles", VhProfileMgrOtherFilter, 5, 0, "", false, {}},
    };
    for (const MgrFilterRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Two monitors, showing the installed sRGB and ABC profiles when the row says so.
        VhScopedFakeDisplay display;
        // The fake display lives for one row, so monitor profiles set in one row do not reach the
        // next. Without them the monitor filter finds nothing.
        display->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
        display->AddMonitor("DP-2", VhRect(1920, 0, 1280, 1024), false);
        if (row.monitors)
        {
            display->monitors[0].profile = VhFileSpec((folder / "sRGB.icc").c_str());
            display->monitors[1].profile = VhFileSpec((folder / "MyABCprofile.icc").c_str());
        }
        // Command 5312 takes back the filters of the row before. Filters add up otherwise: a class
        // and a space would both have to match.
        VhSendToProfileMgr(*model, 5312, 0);
        // Cleared after the reset, since the reset sends a full list of rows too.
        window.ui.messages.clear();
        VhSendToProfileMgr(*model, row.command, row.value1, row.text, row.invert);
        EXPECT_EQ(MgrRowNames(*model), row.rows);
        // The rows as sent: cleared, one per row, the selection and the two counts.
        const std::vector<VhUIRecorder::Message> sent = window.Sent(VhProfileMgrAddProfile);
        // The first message clears the window's list, so two matching profiles make three
        // messages.
        ASSERT_EQ(sent.size(), row.rows.size() + 1);
        EXPECT_EQ(sent[0].value1, -1);
        const std::vector<VhUIRecorder::Message> counts = window.Sent(VhProfileMgrInfo);
        ASSERT_EQ(counts.size(), 2u);
        // The first count is that of all installed profiles, which a filter does not change; the
        // second is that of the rows shown.
        EXPECT_EQ(counts[0].value2, 6);
        EXPECT_EQ(counts[1].value2, int32_t(row.rows.size()));
    }

    // A row text: file name, class, space and PCS, then the file's path for the window.
    VhSendToProfileMgr(*model, 5312, 0);
    window.ui.messages.clear();
    // Class choice 4 leaves the link as the only row, so message 1 describes it.
    VhSendToProfileMgr(*model, VhProfileMgrDeviceClassFilter, 4, "", 0);
    ASSERT_EQ(window.Sent(VhProfileMgrAddProfile).size(), 2u);
    // Signatures are four characters long, so "RGB " keeps its blank.
    EXPECT_EQ(window.Sent(VhProfileMgrAddProfile)[1].text,
              "link.icc\tlink\tRGB \tCMYK\t" + VhTestStr(model->RowFile(0).GetPath()));

    // Other kind 0 while it is 0 rebuilds nothing.
    VhSendToProfileMgr(*model, VhProfileMgrOtherFilter, 0, "", 0);
    window.ui.messages.clear();
    // The invert flag differs from the message before, but with no condition to invert the rows
    // would be the same, so none are sent.
    VhSendToProfileMgr(*model, VhProfileMgrOtherFilter, 0, "", 1);
    EXPECT_TRUE(window.Sent(VhProfileMgrAddProfile).empty());

    // The auto filter takes class, space and PCS of a row's profile; a Lab PCS filters to 0.
    VhSendToProfileMgr(*model, 5312, 0);
    // The classes and spaces are positions in the choice lists. Neither the Lab PCS of the press
    // profile nor the PCS of the display profile sets a PCS filter; the link's CMYK does, with
    // choice 1.
    const struct
    {
        const char* name;
        int32_t classChoice, spaceChoice, pcsChoice;
    } autoRows[] = {{"link.icc", 4, 2, 1}, {"fogra29_v2.icc", 2, 1, 0}, {"sRGB.icc", 3, 2, 0}};
    for (const auto& autoRow : autoRows)
    {
        SCOPED_TRACE(autoRow.name);
        // The auto filter of the row before hides the other profiles, so it has to go before the
        // next one can be found.
        VhSendToProfileMgr(*model, 5312, 0);
        const int32_t row = VhProfileMgrRowOf(*model, autoRow.name);
        ASSERT_GE(row, 0);
        VhSendToProfileMgr(*model, VhProfileMgrAutoFilter, row);
        EXPECT_EQ(model->GetFilter().classChoice, autoRow.classChoice);
        EXPECT_EQ(model->GetFilter().colorSpaceChoice, autoRow.spaceChoice);
        EXPECT_EQ(model->GetFilter().pcsChoice, autoRow.pcsChoice);
        // The profile the filter was taken from is also the open one afterwards, although its row
        // number may have changed.
        EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), autoRow.name);
    }
    // Row -1 names no profile and switches the class filter off again.
    VhSendToProfileMgr(*model, VhProfileMgrAutoFilter, -1);
    EXPECT_EQ(model->GetFilter().classChoice, 0);
}

// The auto filter reaches the first and the last class of its choice list and clears the invert
// flags.
TEST(VhAppProfileMgr, TheAutoFilterReachesTheEndsOfItsChoices)
{
    // A profile to build by changing the class of an existing one, and the three choices that the
    // auto filter should set for it.
    struct AutoFilterEndRow
    {
        const char* file;
        const char* source;
        // The device class put into the copy's header.
        const char* deviceClass;
        int32_t classChoice, spaceChoice, pcsChoice;
    };
    const AutoFilterEndRow rows[] = {
        {"scanner.icc", kMgrColordSRGB, "scnr", 1, 2, 0},
        {"named.icc", kMgrFreeGray, "nmcl", 7, 3, 0},
    };
    const fs::path folder = VhTestFolder() / "autoends";
    fs::create_directories(folder);
    for (const AutoFilterEndRow& row : rows)
    {
        std::string bytes = MgrRead(row.source);
        // The device class stands at bytes 12 to 15 of the header. The data space of the source
        // stays, which gives choice 2 for the RGB copy and 3 for the gray one.
        bytes.replace(12, 4, row.deviceClass);
        VhWriteTestFile(folder / row.file, bytes);
    }
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    model->InitChoices();
    for (const AutoFilterEndRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        // Takes back the filter of the row before, which would hide the profile looked for next.
        VhSendToProfileMgr(*model, VhProfileMgrAutoFilter, -1);
        // Class choice 0 with the invert flag set hides nothing but leaves the flag at 1. The
        // final check would pass without any clearing if the flag were not set here.
        VhSendToProfileMgr(*model, VhProfileMgrDeviceClassFilter, 0, "", 1);
        const int32_t at = VhProfileMgrRowOf(*model, row.file);
        ASSERT_GE(at, 0);
        VhSendToProfileMgr(*model, VhProfileMgrAutoFilter, at);
        EXPECT_EQ(model->GetFilter().classChoice, row.classChoice);
        EXPECT_EQ(model->GetFilter().colorSpaceChoice, row.spaceChoice);
        EXPECT_EQ(model->GetFilter().pcsChoice, row.pcsChoice);
        EXPECT_EQ(model->GetFilter().invertClass, 0);
    }
}

TEST(VhAppProfileMgr, RowListsReadDecimalTokensAndRowsWithTheirFiles)
{
    // What one entry of a row list should be read as.
    struct Ref
    {
        int32_t row;
        // False for a token that is no number. It keeps its place in the result with row 0, so the
        // caller has to look at this flag before using the row.
        bool number;
        const char* path;
    };
    // Two forms share the text. A line with a tab is one row and its file, and the path may
    // contain blanks, as in "/a/b c.icc". Any other line is a run of tokens split at blanks, so "2
    // 5" and "3" on the next line give three entries, and a carriage return at the end is dropped.
    const struct
    {
        const char* text;
        std::vector<Ref> refs;
    } rows[] = {
        {"1 x 4", {{1, true, ""}, {0, false, ""}, {4, true, ""}}},
        {"", {}},
        {"2 5\n3\r", {{2, true, ""}, {5, true, ""}, {3, true, ""}}},
        {"  7  ", {{7, true, ""}}},
        {"\n4\t/a/b c.icc\n0\t/d.icc", {{4, true, "/a/b c.icc"}, {0, true, "/d.icc"}}},
        {" 6\n2\t/e.icc", {{6, true, ""}, {2, true, "/e.icc"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        const std::vector<VhProfileRowRef> refs = VhAppProfileMgrWindow::ParseRowRefs(row.text);
        // Stops the row when the counts differ, since the loop below indexes both lists.
        ASSERT_EQ(refs.size(), row.refs.size());
        for (size_t i = 0; i < refs.size(); ++i)
        {
            EXPECT_EQ(refs[i].row, row.refs[i].row);
            EXPECT_EQ(refs[i].number, row.refs[i].number);
            EXPECT_STREQ(refs[i].path.CStr(), row.refs[i].path);
        }
    }
}

TEST(VhAppProfileMgr, HeaderFieldsBesideIccdumpAndLittleCMS)
{
    const fs::path folder = MakeMgrProfileFolder(VhTestFolder() / "installed");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();

    // Version 2: colprof's FOGRA29 profile beside iccdump -v 3.
    const fs::path fogra = folder / "fogra29_v2.icc";
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, fogra.string());
    ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetPath()), fogra.string());
    // iccdump is an independent reader of the same file. Its output is text meant for people, so
    // the comparisons below adapt one side or the other to its form.
    const VhCommandResult dump = VhRunCommand("iccdump -v 3 " + VhQuoted(fogra));
    ASSERT_EQ(dump.status, 0);
    const std::string& d = dump.output;
    EXPECT_EQ(MgrHeaderField(window, 1) + " bytes", MgrIccdumpValue(d, "size"));
    EXPECT_EQ("'" + MgrHeaderField(window, 2) + "'", MgrIccdumpValue(d, "CMM"));
    // The version is shown as the raw header word in hex: 02200000 is version 2.2.0.
    EXPECT_EQ(MgrHeaderField(window, 3), "02200000");
    EXPECT_EQ(MgrIccdumpValue(d, "Version"), "2.2.0");
    EXPECT_EQ(MgrIccdumpValue(d, "Device Class"), "Output");
    EXPECT_EQ(MgrHeaderField(window, 4), "prtr");
    EXPECT_EQ(MgrIccdumpValue(d, "Color Space"), MgrHeaderField(window, 5));
    // iccdump prints the PCS without the blank that fills up the signature; the field keeps it.
    EXPECT_EQ(MgrIccdumpValue(d, "Conn. Space") + " ", MgrHeaderField(window, 6));
    EXPECT_EQ(MgrHeaderField(window, 8), "acsp");
    // The field has eight hex digits and iccdump drops leading zeros, so the text goes through a
    // number first: 00000000 becomes 0x0.
    EXPECT_EQ("0x" + std::to_string(std::stoul(MgrHeaderField(window, 11), nullptr, 16)),
              MgrIccdumpValue(d, "Dev. Mnfctr."));
    EXPECT_EQ("0x" + std::to_string(std::stoul(MgrHeaderField(window, 12), nullptr, 16)),
              MgrIccdumpValue(d, "Dev. Model"));
    EXPECT_EQ(MgrIccdumpValue(d, "Rndrng Intnt"), "Relative Colorimetric");
    EXPECT_EQ(MgrHeaderField(window, 14), "1");
    // Just the first four characters are compared, because the two sides may print a different
    // number of decimals.
    EXPECT_EQ(MgrIccdumpValue(d, "Illuminant").substr(0, 4),
              MgrHeaderField(window, 15).substr(0, 4));
    EXPECT_EQ("'" + MgrHeaderField(window, 16) + "'", MgrIccdumpValue(d, "Creator"));
    // A version-2 profile has no ID.
    EXPECT_EQ(MgrHeaderField(window, 17), std::string(32, '0'));
    // Field 20 is the path of the file and does not come from the header.
    EXPECT_EQ(MgrHeaderField(window, 20), fogra.string());
    // iccdump's date "15 Dec 2026, 18:11:29" against "2026-12-15 18:11:29".
    {
        std::istringstream in(MgrIccdumpValue(d, "Date, Time"));
        int day = 0;
        std::string month, time;
        int year = 0;
        char comma = 0;
        in >> day >> month >> year >> comma >> time;
        const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // The position in the list plus one is the month: "Dec" is found at 11 and gives 12.
        const int m = int(std::find(months.begin(), months.end(), month) - months.begin()) + 1;
        std::tm parsed{};
        std::istringstream(time) >> std::get_time(&parsed, "%H:%M:%S");
        char expected[64];
        // Month and day have no leading zeros while the time has them, so 5 March 2009 would read
        // 2009-3-5 10:07:08.
        std::snprintf(expected, sizeof expected, "%d-%d-%d %02d:%02d:%02d", year, m, day,
                      parsed.tm_hour, parsed.tm_min, parsed.tm_sec);
        EXPECT_EQ(MgrHeaderField(window, 7), expected);
    }

    // Version 4: colord's sRGB beside LittleCMS's header getters.
    window.ui.messages.clear();
    const fs::path srgb = folder / "sRGB.icc";
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, srgb.string());
    cmsHPROFILE lcms = cmsOpenProfileFromFile(srgb.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    char version[16];
    std::snprintf(version, sizeof version, "%08x", cmsGetEncodedICCversion(lcms));
    EXPECT_EQ(MgrHeaderField(window, 3), version);
    EXPECT_EQ(MgrHeaderField(window, 4), MgrFourCC(cmsGetDeviceClass(lcms)));
    EXPECT_EQ(MgrHeaderField(window, 5), MgrFourCC(cmsGetColorSpace(lcms)));
    EXPECT_EQ(MgrHeaderField(window, 6), MgrFourCC(cmsGetPCS(lcms)));
    std::tm created{};
    ASSERT_TRUE(cmsGetHeaderCreationDateTime(lcms, &created));
    char date[64];
    // The tm structure counts years from 1900 and months from 0, so both are corrected before
    // printing.
    std::snprintf(date, sizeof date, "%d-%d-%d %02d:%02d:%02d", created.tm_year + 1900,
                  created.tm_mon + 1, created.tm_mday, created.tm_hour, created.tm_min,
                  created.tm_sec);
    EXPECT_EQ(MgrHeaderField(window, 7), date);
    EXPECT_EQ(MgrHeaderField(window, 10), MgrHex8(cmsGetHeaderFlags(lcms)));
    EXPECT_EQ(MgrHeaderField(window, 11), MgrHex8(cmsGetHeaderManufacturer(lcms)));
    EXPECT_EQ(MgrHeaderField(window, 12), MgrHex8(cmsGetHeaderModel(lcms)));
    cmsUInt64Number attributes = 0;
    cmsGetHeaderAttributes(lcms, &attributes);
    // The 64 attribute bits are shown as two hex words, the upper one first.
    EXPECT_EQ(MgrHeaderField(window, 13), MgrHex8(uint32_t(attributes >> 32)) + " " +
                                              MgrHex8(uint32_t(attributes & 0xFFFFFFFFu)));
    EXPECT_EQ(MgrHeaderField(window, 14), std::to_string(cmsGetHeaderRenderingIntent(lcms)));
    EXPECT_EQ(MgrHeaderField(window, 16), MgrFourCC(cmsGetHeaderCreator(lcms)));
    cmsUInt8Number id[16];
    cmsGetHeaderProfileID(lcms, id);
    // The ID is printed as 32 upper-case digits, two for each byte, as the field shows it.
    std::string idHex;
    for (const cmsUInt8Number byte : id)
    {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        idHex += two;
    }
    EXPECT_EQ(MgrHeaderField(window, 17), idHex);
    char text[256];
    cmsGetProfileInfoASCII(lcms, cmsInfoDescription, "en", "US", text, sizeof text);
    EXPECT_EQ(MgrHeaderField(window, 18), text);
    cmsGetProfileInfoASCII(lcms, cmsInfoCopyright, "en", "US", text, sizeof text);
    EXPECT_EQ(MgrHeaderField(window, 19), text);
    cmsCloseProfile(lcms);
    // The 20 fields, in order.
    const std::vector<VhUIRecorder::Message> fields = window.Sent(VhProfileMgrProfileInfo);
    ASSERT_GE(fields.size(), 20u);
    // The messages were cleared before the selection, so the first twenty are those of this one
    // profile.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(fields[size_t(i)].value1, i + 1);

    // Read-only fields do not mark the profile; re-entering the shown values changes nothing.
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 1, "5");
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 20, "x");
    // Field 1 is the size and field 20 the path. Both follow from the file, so entering text for
    // them is ignored.
    EXPECT_FALSE(model->IsModified());
    // A copy of the header, not a reference, so it keeps the state from before the edits.
    const VhICCHeader header = model->GetProfile().GetHeader();
    // Each field is sent back with exactly the text it shows. The bytes have to come out the same,
    // which proves that display and input use one format, yet the profile still counts as modified
    // because a field was entered.
    for (const int32_t field : {3, 10, 11, 12})
        VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, field, MgrHeaderField(window, field));
    EXPECT_EQ(std::memcmp(&header, &model->GetProfile().GetHeader(), sizeof header), 0);
    EXPECT_TRUE(model->IsModified());
}

TEST(VhAppProfileMgr, LinkEndsFromSequenceOrInformation)
{
    const fs::path folder = VhTestFolder() / "links";
    fs::create_directories(folder);
    fs::copy_file(kMgrGhostscriptSRGB, folder / "srgb.icc");
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    fs::copy_file(kMgrLutDir + "/srgb_fogra29_v4.icc", folder / "srgb_fogra29_v4.icc");
    // This link starts and ends at the same two profiles as the version-4 one, but its file does
    // not name them.
    const VhCommandResult collink = VhRunCommand(
        "collink -v0 -qm " + VhQuoted(folder / "srgb.icc") + " " +
        VhQuoted(folder / "fogra29_v2.icc") + " " + VhQuoted(folder / "argyll_link.icc"));
    ASSERT_EQ(collink.status, 0);
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();

    const auto lastText = [&window](int32_t command) {
        return window.Sent(command).empty() ? std::string("<none>")
                                            : window.Sent(command).back().text;
    };
    // LittleCMS's version-4 link names its ends in 'psid'.
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2,
                       (folder / "srgb_fogra29_v4.icc").string());
    // The expected results are full paths of files in the installed folder, so the ends named in
    // the link have been matched to the profiles listed.
    EXPECT_EQ(lastText(VhProfileMgrSrcProfile), (folder / "srgb.icc").string());
    EXPECT_EQ(lastText(VhProfileMgrDstProfile), (folder / "fogra29_v2.icc").string());

    // collink's link names none; chosen and saved, they come back from the private information.
    window.ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2,
                       (folder / "argyll_link.icc").string());
    EXPECT_EQ(lastText(VhProfileMgrSrcProfile), "");
    EXPECT_EQ(lastText(VhProfileMgrDstProfile), "");
    EXPECT_EQ(window.Sent(VhSupportsCommand).size() > 0, true);
    // Row -1 with a path chooses the profile by its file and not by a row.
    VhSendToProfileMgr(*model, VhProfileMgrSrcProfile, -1, (folder / "srgb.icc").string());
    VhSendToProfileMgr(*model, VhProfileMgrDstProfile, -1, (folder / "fogra29_v2.icc").string());
    EXPECT_TRUE(model->IsModified());
    VhSendToProfileMgr(*model, VhSave, 0);
    EXPECT_FALSE(model->IsModified());
    // The file is read again with a profile object of its own, so the check covers what was
    // written and not what the model remembers.
    VhICCProfile saved;
    saved.ReadFile(MgrSpec(folder / "argyll_link.icc"), VhICCReadAll);
    VhDataBase info;
    VhGetProfileInfo(info, saved, nullptr);
    EXPECT_EQ(VhTestStr(info.GetString("SrcProfile", "")), (folder / "srgb.icc").string());
    EXPECT_EQ(VhTestStr(info.GetString("DstProfile", "")), (folder / "fogra29_v2.icc").string());
    window.ui.messages.clear();
    // A refresh sends the open link's ends once more, now from the saved information.
    VhSendToProfileMgr(*model, VhUpdateICCProfiles, 0);
    EXPECT_EQ(lastText(VhProfileMgrSrcProfile), (folder / "srgb.icc").string());
    EXPECT_EQ(lastText(VhProfileMgrDstProfile), (folder / "fogra29_v2.icc").string());

    // A profile that is no link disables both and clears them.
    window.ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / "srgb.icc").string());
    EXPECT_EQ(lastText(VhProfileMgrSrcProfile), "");
    // The last message for the command decides, as an earlier one may have enabled it.
    bool disabled = false;
    for (const VhUIRecorder::Message& message : window.Sent(VhSupportsCommand))
        if (message.value1 == VhProfileMgrSrcProfile) disabled = message.text == "0";
    EXPECT_TRUE(disabled);
}

TEST(VhAppProfileMgr, SmoothSaveCopyAndRevert)
{
    const fs::path folder = VhTestFolder() / "editing";
    fs::create_directories(folder);
    // Two profiles for two purposes: the version-4 one has an ID to check, and the version-2 one
    // has the 'mft2' table that can be disturbed by hand.
    fs::copy_file(kMgrLutDir + "/fogra29_v4.icc", folder / "fogra29_v4.icc");
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "noisy.icc");
    MgrPerturbA2B1(folder / "noisy.icc");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    const fs::path noisy = folder / "noisy.icc";
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, noisy.string());
    ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetPath()), noisy.string());

    // Taken after the disturbance, so the comparison below shows the work of the smoothing alone.
    const std::map<std::string, std::string> beforeTags = MgrTagBytes(noisy);
    // Command 12402 smooths the open profile in memory. The file stays untouched until something
    // is saved.
    VhSendToProfileMgr(*model, 12402, 0, "", 2);
    EXPECT_TRUE(model->IsModified());
    // The last state sent is that of Save, which the change has switched on.
    EXPECT_EQ(window.Sent(VhSupportsCommand).back().text, "1");

    // Save Copy: the copy is named by its file; the opened file stays as it was.
    const fs::path smoothed = folder / "smoothed copy.icc";
    VhSendToProfileMgr(*model, VhSaveCopyAs, 0, smoothed.string());
    ASSERT_TRUE(fs::exists(smoothed));
    VhICCProfile smoothedProfile;
    smoothedProfile.ReadFile(MgrSpec(smoothed), VhICCReadAll);
    VhString description;
    EXPECT_EQ(VhTestStr(smoothedProfile.GetDescription(description)), "smoothed copy");
    EXPECT_EQ(MgrTagBytes(noisy), beforeTags);
    const std::map<std::string, std::string> afterTags = MgrTagBytes(smoothed);
    ASSERT_EQ(afterTags.size(), beforeTags.size());
    // The copy must have the same tags with the same bytes, except for the table that was
    // smoothed. The description is skipped because Save Copy renames it after the file.
    for (const auto& [signature, bytes] : beforeTags)
    {
        SCOPED_TRACE(signature);
        ASSERT_EQ(afterTags.count(signature), 1u);
        if (signature == "desc") continue;
        // Reads both ways: A2B1 has to differ, and each other tag has to be equal.
        EXPECT_EQ(afterTags.at(signature) == bytes, signature != "A2B1");
    }
    // Written files open in LittleCMS; a version-4 ID is the MD5 of the file with flags,
    // intent and ID zeroed, as Python's hashlib computes it.
    cmsHPROFILE lcms = cmsOpenProfileFromFile(smoothed.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    cmsCloseProfile(lcms);
    const fs::path path = folder / "fogra29_v4.icc";
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, path.string());
    ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetPath()), path.string());
    // Keeps the file's original header for the revert and save checks further down.
    VhICCProfile before;
    before.ReadFile(MgrSpec(path), VhICCReadAll);
    // The intent is changed before the copy is written, so the copy differs from its source. The
    // hash blanks the intent, so this change by itself does not alter the ID.
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "0");
    const fs::path copy = folder / "v4 copy.icc";
    VhSendToProfileMgr(*model, VhSaveCopyAs, 0, copy.string());
    VhICCProfile after;
    after.ReadFile(MgrSpec(copy), VhICCReadAll);
    lcms = cmsOpenProfileFromFile(copy.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(lcms), 0u);
    cmsCloseProfile(lcms);
    // The blanked ranges are bytes 44 to 47 for the flags, 64 to 67 for the intent and 84 to 99
    // for the ID itself, which could not be part of its own hash.
    const std::string script = "import hashlib,sys\n"
                               "b=bytearray(open(sys.argv[1],'rb').read())\n"
                               "b[44:48]=bytes(4);b[64:68]=bytes(4);b[84:100]=bytes(16)\n"
                               "print(hashlib.md5(b).hexdigest().upper())\n";
    VhWriteTestFile(folder / "md5.py", script);
    const VhCommandResult md5 =
        VhRunCommand("python3 " + VhQuoted(folder / "md5.py") + " " + VhQuoted(copy));
    ASSERT_EQ(md5.status, 0);
    uint8_t id[16];
    after.GetProfileID(id);
    VhString idHex;
    idHex.SetHex(id, 16);
    // Python's print ends the line, so the newline is added to the model's side.
    EXPECT_EQ(VhTestStr(idHex) + "\n", md5.output);

    // Revert: "no" keeps the changes, "yes" reads the file again.
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "3");
    ASSERT_TRUE(model->IsModified());
    // Command 10 is the revert. The same edit is used for both answers: after "no" the intent is
    // still 3, after "yes" it is that of the file again.
    window.answers = {0};
    VhSendToProfileMgr(*model, 10, 0);
    EXPECT_EQ(window.questions.back(), "Discard Changes?");
    EXPECT_TRUE(model->IsModified());
    EXPECT_EQ(model->GetProfile().GetHeader().renderingIntent, 3u);
    window.answers = {1};
    VhSendToProfileMgr(*model, 10, 0);
    EXPECT_FALSE(model->IsModified());
    EXPECT_EQ(model->GetProfile().GetHeader().renderingIntent, before.GetHeader().renderingIntent);

    // Save (7) writes the opened file and keeps its description.
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "2");
    VhSendToProfileMgr(*model, VhSave, 0);
    EXPECT_FALSE(model->IsModified());
    VhICCProfile saved;
    saved.ReadFile(MgrSpec(path), VhICCReadAll);
    EXPECT_EQ(saved.GetHeader().renderingIntent, 2u);
    // Unlike Save Copy, a plain save must not rename the profile after its file.
    VhString savedDescription, beforeDescription;
    EXPECT_EQ(VhTestStr(saved.GetDescription(savedDescription)),
              VhTestStr(before.GetDescription(beforeDescription)));
    lcms = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(lcms), 2u);
    cmsCloseProfile(lcms);

    // A failed read leaves the open profile whole.
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "1");
    VhWriteTestFile(path, "broken");
    // The answer is yes, so the model does try to read the damaged file and does not stop at the
    // question.
    window.answers = {1};
    EXPECT_NE(VhErrorCodeOf([&] { VhSendToProfileMgr(*model, 10, 0); }), 0);
    // Intent 1 is the unsaved edit made just before. Its survival shows that the open profile is
    // replaced only once the new one has been read completely.
    EXPECT_EQ(model->GetProfile().GetHeader().renderingIntent, 1u);
    EXPECT_GT(model->GetProfile().GetTagCount(), 0);
}

TEST(VhAppProfileMgr, DeleteMovesExactlyTheNamedRowsToTheTrash)
{
    // The row to open, the row list sent with Delete and what should be left.
    struct MgrDeleteRow
    {
        const char* name;
        int32_t open;
        const char* rows;
        // The rows whose files go to the trash. The files are named by number, and these numbers
        // equal the rows before the deletion.
        std::set<int> deleted;
        // The profile open after the rebuild; empty when none is.
        const char* openAfter;
        // The selected row after the rebuild; -2 means that no profile is open.
        int32_t selectedAfter;
    };
    // In the first case "x" is no number, 6 equals the row count, -1 is negative and the second 5
    // repeats the first, so rows 2, 3 and 5 go and nothing else does. Files 0, 1 and 4 are left,
    // and row 2 now shows file 4. When row 5 is deleted while it is open, five rows remain and
    // none takes its place.
    const MgrDeleteRow rows[] = {
        // The open profile went; its row now holds the next profile.
        {"three rows named out of order", 2, "2 5 3 x 5 6 -1", {2, 3, 5}, "4", 2},
        // No profile moves into the last row: none is open.
        {"the open last row", 5, "5", {5}, "", -2},
        {"a row equal to the row count", 5, "6", {}, "5", 5},
        {"the first row", 0, "0", {0}, "1", 0},
    };
    const fs::path trash = VhTestHome() / ".local/share/Trash/files";
    int rowNumber = 0;
    for (const MgrDeleteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The trash is shared by all cases, so each one uses names of its own.
        const std::string prefix = "del" + std::to_string(rowNumber++) + "_";
        const fs::path folder = VhTestHome() / ".local/share/icc" / prefix;
        fs::create_directories(folder);
        std::vector<std::string> names;
        for (int i = 0; i < 6; ++i)
        {
            names.push_back(prefix + std::to_string(i) + ".icc");
            // All six files have the same content, so nothing but the name tells them apart.
            fs::copy_file(kMgrFreeGray, folder / names.back());
        }
        VhInstallOnlyProfileFolder(folder);
        MgrFakeWindow window;
        auto model = VhNewProfileMgr();
        model->InitChoices();
        ASSERT_EQ(model->GetFilteredIndices().size(), 6u);
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, row.open);
        ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), names[size_t(row.open)]);

        VhSendToProfileMgr(*model, VhProfileMgrDelete, 0, row.rows);
        std::set<std::string> remaining;
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(names[size_t(i)]);
            const bool deleted = row.deleted.count(i) > 0;
            // A file has to be in exactly one of the two places. Checking both catches a file that
            // was erased instead of moved, and one that was copied.
            EXPECT_EQ(fs::exists(folder / names[size_t(i)]), !deleted);
            EXPECT_EQ(fs::exists(trash / names[size_t(i)]), deleted);
            if (!deleted) remaining.insert(names[size_t(i)]);
        }
        EXPECT_EQ(MgrRowNames(*model), remaining);
        const std::string openAfter = *row.openAfter ? prefix + row.openAfter + ".icc" : "";
        EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), openAfter);
        EXPECT_EQ(model->GetSelectedIndex(), row.selectedAfter);
    }
}

// A profile copied in while the manager shows row 1 ("d") moves that file one row down. The
// rebuild keeps the selection on the file, and Delete, named with the row the user clicked before
// the rebuild and that row's file, trashes exactly that file; rows whose file is gone delete
// nothing. A rescan made by another window leaves the manager's rows naming their own files.
TEST(VhAppProfileMgr, AfterARebuildDeleteRemovesExactlyTheClickedFile)
{
    // How the list changes between the click and the deletion, and which file may go.
    struct MgrRebuildRow
    {
        const char* name;
        // 0: the manager rescans; 1: another window rescans the shared list; 2: the clicked file
        // is removed outside and the manager rescans.
        int rebuild;
        // Delete names the row of the click, with its file's path when the window knew it.
        bool withPath;
        // The letter of the file that should be trashed, empty when none should be.
        const char* deleted;
        int32_t selectedAfterRebuild;
    };
    // The rows start as b, d, f, and the click is on row 1, which is d. When a is copied in and
    // the manager rescans, the rows are a, b, d, f: a bare row 1 now means b, while row 1 with its
    // path still means d. A rescan by another window does not rebuild this manager's rows, so
    // there row 1 stays d with or without the path.
    const MgrRebuildRow rows[] = {
        {"the manager rescans", 0, true, "d", 2},
        {"the manager rescans, a row without a path", 0, false, "b", 2},
        {"another window rescans", 1, false, "d", 1},
        {"another window rescans, with the path", 1, true, "d", 1},
        // The open file went: the first row is opened, as after a deletion.
        {"the clicked file went", 2, true, "", 0},
    };
    const fs::path trash = VhTestHome() / ".local/share/Trash/files";
    int number = 0;
    for (const MgrRebuildRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Names of their own: the trash keeps those it has seen.
        const std::string prefix = "rebuild" + std::to_string(number++) + "_";
        const fs::path folder = VhTestFolder() / prefix;
        fs::create_directories(folder);
        for (const char* name : {"b.icc", "d.icc", "f.icc"})
            fs::copy_file(kMgrFreeGray, folder / (prefix + name));
        VhInstallOnlyProfileFolder(folder);
        MgrFakeWindow window;
        auto model = VhNewProfileMgr();
        model->InitChoices();
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, 1);
        ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), prefix + "d.icc");
        // Remembered before the rebuild, as a window would have received it with the row.
        const std::string clicked = VhTestStr(model->RowFile(1).GetPath());

        // An unsaved edit, so that a rebuild which closed and reopened the profile would either
        // ask or lose it.
        VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "1");
        ASSERT_TRUE(model->IsModified());
        // A question about saving would be answered with no here, and the list of questions would
        // show that it was asked.
        window.answers = {0};
        fs::copy_file(kMgrColordSRGB, folder / (prefix + "a.icc"));
        if (row.rebuild == 2) fs::remove(folder / (prefix + "d.icc"));
        if (row.rebuild == 1)
        {
            // The shared list is updated directly, without a message to this manager.
            VhProfileListMgr::Instance()->UpdateLocked(true);
        }
        else
        {
            VhSendToProfileMgr(*model, VhUpdateICCProfiles, 0);
        }
        EXPECT_EQ(model->GetSelectedIndex(), row.selectedAfterRebuild);
        if (row.rebuild != 2)
        {
            EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetPath()), clicked);
        }
        // The open profile, edited, moved to another row: the rebuild keeps it and its edits
        // without asking whether to save it.
        if (row.rebuild != 2)
        {
            EXPECT_TRUE(window.questions.empty());
            EXPECT_TRUE(model->IsModified());
        }
        // The rows sent carry each file's path after the four columns.
        const std::vector<VhUIRecorder::Message> sent = window.Sent(VhProfileMgrAddProfile);
        ASSERT_FALSE(sent.empty());
        // One row is enough to show the form: a tab and then a path in this folder.
        EXPECT_NE(sent.back().text.find("\t" + VhTestStr(folder.c_str())), std::string::npos);

        // The form without a path is a bare number, here after a blank.
        VhSendToProfileMgr(*model, VhProfileMgrDelete, 0,
                           row.withPath ? "1\t" + clicked : std::string(" 1"));
        for (const char* name : {"a", "b", "d", "f"})
        {
            SCOPED_TRACE(name);
            const std::string file = prefix + name + ".icc";
            const bool gone = std::string(name) == row.deleted;
            EXPECT_EQ(fs::exists(trash / file), gone);
            // In the case where d was removed from outside, the file is in neither place, so for
            // it the trash alone is checked.
            if (row.rebuild != 2 || std::string(name) != "d")
            {
                EXPECT_EQ(fs::exists(folder / file), !gone);
            }
        }
    }
}

// Profiles opened by path from outside the listed folders join the list again after a rescan
// that changed it, the first of them too, while one whose file went stays out.
TEST(VhAppProfileMgr, ProfilesOpenedByPathReturnAfterARescan)
{
    // The folder for outside files is never installed; its profiles can reach the list only by
    // being opened.
    const fs::path listed = VhTestFolder() / "rescan-listed";
    const fs::path outside = VhTestFolder() / "rescan-outside";
    fs::create_directories(listed);
    fs::create_directories(outside);
    fs::copy_file(kMgrColordSRGB, listed / "sRGB.icc");
    for (const char* name : {"first.icc", "second.icc", "gone.icc"})
        fs::copy_file(kMgrFreeGray, outside / name);
    VhInstallOnlyProfileFolder(listed);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    model->InitChoices();
    for (const char* name : {"first.icc", "second.icc", "gone.icc"})
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (outside / name).string());
    // All three are listed next to the installed profile, and the first two opened are still there
    // after the next one was opened.
    ASSERT_EQ(MgrRowNames(*model),
              (std::set<std::string>{"sRGB.icc", "first.icc", "second.icc", "gone.icc"}));

    // One outside file is removed and one listed file is added, so the scan finds a changed folder
    // and the list is built anew. The outside files have to be added again after that, except the
    // one that no longer exists.
    fs::remove(outside / "gone.icc");
    fs::copy_file(kMgrFreeITULab, listed / "ITULab.icc");
    VhSendToProfileMgr(*model, VhUpdateICCProfiles, 0);
    EXPECT_EQ(MgrRowNames(*model),
              (std::set<std::string>{"sRGB.icc", "ITULab.icc", "first.icc", "second.icc"}));
}

// A row of the list opens its profile; one outside it (below the first, or equal to the row
// count) leaves none open, and the next rebuild opens the first row again. A refresh of the list
// keeps the open profile's unsaved edits without a question.
TEST(VhAppProfileMgr, OnlyRowsOfTheListOpenAProfile)
{
    VhInstallOnlyProfileFolder(MakeMgrProfileFolder(VhTestFolder() / "rows"));
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    model->InitChoices();
    const int32_t count = int32_t(model->GetFilteredIndices().size());
    ASSERT_EQ(count, 6);
    // A row to select and the selection expected afterwards.
    struct MgrSelectRow
    {
        const char* name;
        int32_t row;
        int32_t selected;
    };
    // The valid rows come first, so the two invalid ones have an open profile to close. With six
    // profiles the valid rows are 0 to 5; 6 and -1 both give -2.
    const MgrSelectRow rows[] = {
        {"the last", count - 1, count - 1},
        {"the first", 0, 0},
        {"the row count", count, -2},
        {"below the first", -1, -2},
    };
    for (const MgrSelectRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, row.row);
        EXPECT_EQ(model->GetSelectedIndex(), row.selected);
        EXPECT_EQ(model->GetProfileSpec().HasFileName(), row.selected >= 0);
        // With no profile open the profile object is empty, not left with the tags of the one
        // before.
        EXPECT_EQ(model->GetProfile().GetTagCount() > 0, row.selected >= 0);
    }
    // Choice 0 filters nothing, but the message rebuilds the rows, and with nothing open the
    // rebuild takes the first one.
    VhSendToProfileMgr(*model, VhProfileMgrDeviceClassFilter, 0);
    EXPECT_EQ(model->GetSelectedIndex(), 0);
    EXPECT_TRUE(model->GetProfileSpec().HasFileName());

    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 14, "2");
    ASSERT_TRUE(model->IsModified());
    VhSendToProfileMgr(*model, VhUpdateICCProfiles, 0);
    EXPECT_TRUE(window.questions.empty());
    EXPECT_TRUE(model->IsModified());
}

// Selecting with action 1 opens the profile's file through the shell, whose failure becomes a
// notice; action 0 only selects.
TEST(VhAppProfileMgr, TheOpenActionHandsTheFileToTheShell)
{
    const fs::path folder = MakeMgrProfileFolder(VhTestFolder() / "shell");
    VhInstallOnlyProfileFolder(folder);
    // The action of the selection, the result of the fake launch and what should follow.
    struct MgrShellRow
    {
        const char* name;
        int32_t action;
        int launchResult;
        size_t launches;
        // The text of the last notice, empty when it only cleared the line.
        const char* notice;
    };
    const MgrShellRow rows[] = {
        {"select only", 0, 0, 0, ""},
        {"open", 1, 0, 1, ""},
        {"no application", 1, ENOENT, 1,
         "There is no application associated with the given file name extension."},
    };
    for (const MgrShellRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<std::string>> launches;
        // The function refers to this row's launches and result, which end with the loop body.
        const VhSystem::LaunchFunction previous = VhSystem::SetLaunchFunction(
            [&](const std::vector<std::string>& arguments)
            {
                launches.push_back(arguments);
                return row.launchResult;
            });
        MgrFakeWindow window;
        auto model = VhNewProfileMgr();
        model->InitChoices();
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, 1, std::string(), row.action);
        // Put back before the first ASSERT, because a failed one returns from the test and would
        // leave a function that refers to dead variables.
        VhSystem::SetLaunchFunction(previous);
        ASSERT_EQ(launches.size(), row.launches);
        if (row.launches > 0)
        {
            // The launch gets two arguments, the opener and the profile's path as one string, so
            // no quoting is involved.
            EXPECT_EQ(launches[0], (std::vector<std::string>{
                                       "xdg-open", VhTestStr(model->GetProfileSpec().GetPath())}));
        }
        const std::vector<VhUIRecorder::Message> notices = window.Sent(VhShowNotification);
        ASSERT_FALSE(notices.empty());
        // A failure names the file, for the user to open it by hand.
        const std::string file =
            *row.notice ? " File: " + VhTestStr(model->GetProfileSpec().GetNativePath()) : "";
        // Without a failure the expected text is empty as a whole. With ENOENT it is the sentence,
        // then " File: " and the path.
        EXPECT_EQ(notices.back().text, row.notice + file);
    }
}

TEST(VhAppProfileMgr, ColorantRowsBesideLittleCMS)
{
    const fs::path folder = VhTestFolder() / "colorants";
    fs::create_directories(folder);
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    fs::copy_file(kMgrColordSRGB, folder / "sRGB.icc");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    const fs::path path = folder / "fogra29_v2.icc";
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, path.string());

    cmsHPROFILE lcms = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    // The list belongs to the open LittleCMS profile: it is not freed here and may not be used
    // after the profile is closed.
    auto* colorants = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(lcms, cmsSigColorantTableTag));
    ASSERT_NE(colorants, nullptr);
    const int32_t count = int32_t(cmsNamedColorCount(colorants));
    const int32_t clrt = int32_t(VhFourCC("clrt"));
    // The same commands can carry another table's rows; the table's signature in value2 tells
    // which one a message belongs to.
    const auto rowsOf = [&window, clrt](int32_t command)
    {
        std::vector<VhUIRecorder::Message> rows;
        for (const VhUIRecorder::Message& message : window.Sent(command))
            if (message.value2 == clrt) rows.push_back(message);
        return rows;
    };
    ASSERT_EQ(rowsOf(VhProfileMgrColorantCount).size(), 1u);
    EXPECT_EQ(rowsOf(VhProfileMgrColorantCount)[0].value1, count);
    const std::vector<VhUIRecorder::Message> names = rowsOf(VhProfileMgrColorantName);
    const std::vector<VhUIRecorder::Message> values = rowsOf(VhProfileMgrColorantValue);
    const std::vector<VhUIRecorder::Message> rgb = rowsOf(VhProfileMgrColorantRGB);
    ASSERT_EQ(names.size(), size_t(count));
    ASSERT_EQ(values.size(), size_t(count));
    ASSERT_EQ(rgb.size(), size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        char name[256];
        cmsUInt16Number pcs[3];
        ASSERT_TRUE(
            cmsNamedColorInfo(colorants, cmsUInt32Number(i), name, nullptr, nullptr, pcs, nullptr));
        EXPECT_EQ(names[size_t(i)].value1, i);
        EXPECT_EQ(names[size_t(i)].text, name);
        cmsCIELab lab;
        // The table stores Lab in the version-2 16-bit encoding, so the matching LittleCMS
        // conversion is needed; the version-4 one would scale the values slightly differently.
        cmsLabEncoded2FloatV2(&lab, pcs);
        std::istringstream shown(values[size_t(i)].text);
        double l = 0, a = 0, b = 0;
        shown >> l >> a >> b;
        // The window gets two decimals, which can be off by up to 0.005 from rounding; the limit
        // lies just above that.
        EXPECT_NEAR(l, lab.L, 0.006);
        EXPECT_NEAR(a, lab.a, 0.006);
        EXPECT_NEAR(b, lab.b, 0.006);
        std::istringstream display(rgb[size_t(i)].text);
        // A channel missing from the text keeps its -1 and fails the range check below.
        int r = -1, g = -1, bl = -1;
        display >> r >> g >> bl;
        for (const int channel : {r, g, bl})
        {
            EXPECT_GE(channel, 0);
            EXPECT_LE(channel, 255);
        }
    }
    cmsCloseProfile(lcms);
    // CMYK inks: the colorant table can be made and loaded.
    for (const VhUIRecorder::Message& message : rowsOf(VhSupportsCommand))
        EXPECT_EQ(message.text, "1");

    // An RGB display profile has no table: count 0 and the commands disabled.
    window.ui.messages.clear();
    // The open profile is unmodified, so the change to the display profile brings no question.
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / "sRGB.icc").string());
    ASSERT_EQ(rowsOf(VhProfileMgrColorantCount).size(), 1u);
    EXPECT_EQ(rowsOf(VhProfileMgrColorantCount)[0].value1, 0);
    EXPECT_TRUE(rowsOf(VhProfileMgrColorantName).empty());
    for (const VhUIRecorder::Message& message : rowsOf(VhSupportsCommand))
        EXPECT_EQ(message.text, "0");
}

TEST(VhAppProfileMgr, InspectorAndReferenceProfile)
{
    const fs::path folder = VhTestFolder() / "inspect";
    fs::create_directories(folder);
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    fs::copy_file(kMgrColordSRGB, folder / "sRGB.icc");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    model->InitChoices();
    ASSERT_EQ(model->GetFilteredIndices().size(), 2u);

    // One inspector per row, each opened on its row's file.
    VhSendToProfileMgr(*model, 4980, 0, "1 0");
    // The rows are opened in the order of the text, "1 0", so the first inspector shows sRGB.icc
    // from row 1 and the second fogra29_v2.icc from row 0.
    const std::vector<VhUIRecorder::Message> opened = window.Sent(4980);
    ASSERT_EQ(opened.size(), 2u);
    std::vector<std::string> files;
    for (const VhUIRecorder::Message& message : opened)
    {
        // The opening message carries the new window's handle; the cast also checks that it is an
        // inspector.
        auto* inspector =
            dynamic_cast<VhAppViewICCWindow*>(VhCommObject::FromHandle(message.value1));
        ASSERT_NE(inspector, nullptr);
        files.push_back(VhTestStr(inspector->GetFileSpec().GetFileName()));
        // Each inspector is closed right after its check, so none is left when the test ends.
        VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, message.value1, 0));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"sRGB.icc", "fogra29_v2.icc"}));
    // The list has rows 0 and 1, so 2 is the first invalid row. Unlike Delete, this command
    // reports it as an error.
    EXPECT_EQ(VhErrorCodeOf([&] { VhSendToProfileMgr(*model, 4980, 0, "2"); }), VhIndexError);

    // The reference profile: asked for once, then shown without asking.
    window.answers = {1};
    // The scripted handler replies with a number alone, while choosing a file needs the path as
    // well. Replacing it means that the queue of answers is not used from here on.
    window.ui.answer = [&window, &folder](const VhUIRecorder::Message& message)
    {
        if (message.command == VhSelectLoadFile)
        {
            window.questions.push_back(message.text);
            VhCommObject::Broadcast(
                VhCommMessage(VhReply, message.value1, 1, VhString((folder / "sRGB.icc").c_str())));
        }
        return 0;
    };
    VhSendToProfileMgr(*model, VhProfileMgrReferenceProfile, -1);
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(window.questions[0], "Select File\tUntitled.icc\tICC Files (*.icc)|*.icc");
    EXPECT_EQ(window.Sent(VhProfileMgrReferenceProfile).back().value1, 1);
    EXPECT_EQ(window.Sent(VhProfileMgrReferenceProfile).back().text, "sRGB.icc");
    // A second slot in the gamut view holds the reference profile beside the first.
    ASSERT_EQ(model->GetGamutView()->GetSlotCount(), 2);
    EXPECT_TRUE(model->GetGamutView()->GetSlot(1).shown);
    // The file chosen before is kept, so the number of questions stays at one.
    VhSendToProfileMgr(*model, VhProfileMgrReferenceProfile, -1);
    EXPECT_EQ(window.questions.size(), 1u);
    // A row outside the list hides it.
    VhSendToProfileMgr(*model, VhProfileMgrReferenceProfile, 7);
    EXPECT_EQ(window.Sent(VhProfileMgrReferenceProfile).back().value1, 0);
    // Only the display is switched off; the slot itself can still be asked for.
    EXPECT_FALSE(model->GetGamutView()->GetSlot(1).shown);
}

TEST(VhAppProfileMgr, CreateColorantTableFromTheSolids)
{
    const fs::path folder = VhTestFolder() / "create";
    fs::create_directories(folder);
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    fs::copy_file(kMgrFreeITULab, folder / "ITULab.icc");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    const fs::path path = folder / "fogra29_v2.icc";
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, path.string());
    const int32_t clrt = int32_t(VhFourCC("clrt"));
    const auto rowsOf = [&window, clrt](int32_t command)
    {
        std::vector<VhUIRecorder::Message> rows;
        for (const VhUIRecorder::Message& message : window.Sent(command))
            if (message.value2 == clrt) rows.push_back(message);
        return rows;
    };

    // The four solids through LittleCMS, relative colorimetric.
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(path.c_str(), "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // The same file goes through an independent engine. NOOPTIMIZE keeps LittleCMS from replacing
    // the profile's tables by a resampled one, which would add an error of its own. The double
    // format takes inks in percent and returns plain Lab values.
    cmsHTRANSFORM toLab = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    window.ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrCreateColorantTable, 0, "", clrt);
    EXPECT_TRUE(model->IsModified());
    const std::vector<VhUIRecorder::Message> names = rowsOf(VhProfileMgrColorantName);
    const std::vector<VhUIRecorder::Message> values = rowsOf(VhProfileMgrColorantValue);
    ASSERT_EQ(names.size(), 4u);
    ASSERT_EQ(values.size(), 4u);
    const char* const inks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[size_t(i)].text, inks[i]);
        double solid[4] = {0, 0, 0, 0};
        // One ink at 100 percent and the others at 0, so i = 1 gives the magenta solid.
        solid[i] = 100.0;
        cmsCIELab lab;
        cmsDoTransform(toLab, solid, &lab, 1);
        std::istringstream shown(values[size_t(i)].text);
        double l = 0, a = 0, b = 0;
        shown >> l >> a >> b;
        // The tolerance is much wider than in the test of an existing table, because here both
        // sides interpolate the profile's tables themselves.
        EXPECT_NEAR(l, lab.L, 0.5);
        EXPECT_NEAR(a, lab.a, 0.5);
        EXPECT_NEAR(b, lab.b, 0.5);
    }
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(cmyk);

    // Opening another file by path while modified asks first; on "no" the changes go and the
    // other file is read, never kept under its name.
    const std::string fograBytes = MgrRead(path);
    // The bytes are those of the file before the question. Answering no must leave them as they
    // are, although the model holds a new table.
    window.answers = {0};
    window.questions.clear();
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / "ITULab.icc").string());
    ASSERT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(window.questions[0], "Save modified profile?\nfogra29_v2.icc");
    // The class of the second file proves that it was read, and not just that its name was taken
    // over.
    EXPECT_EQ(model->GetProfile().GetHeader().deviceClass, VhFourCC("spac"));
    EXPECT_FALSE(model->IsModified());
    EXPECT_EQ(MgrRead(path), fograBytes);

    // A colour-space profile has no solids: black, made unique.
    window.ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrCreateColorantTable, 0, "", clrt);
    const std::vector<VhUIRecorder::Message> blacks = rowsOf(VhProfileMgrColorantName);
    // Lab data has three channels, so three rows are made. They would all have the same name, so
    // the second and third get a number: Black-2 and Black-3.
    ASSERT_EQ(blacks.size(), 3u);
    EXPECT_EQ(blacks[0].text, "Black");
    EXPECT_EQ(blacks[1].text, "Black-2");
    EXPECT_EQ(blacks[2].text, "Black-3");
    EXPECT_EQ(rowsOf(VhProfileMgrColorantValue).at(0).text, "0.00 0.00 0.00");
}

TEST(VhAppProfileMgr, HandlerEdgeCases)
{
    const fs::path folder = VhTestFolder() / "edges";
    fs::create_directories(folder);
    fs::copy_file(kMgrLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    fs::copy_file(kMgrColordSRGB, folder / "sRGB.icc");
    VhWriteTestFile(folder / "notes.txt", "not a profile");
    VhInstallOnlyProfileFolder(folder);
    MgrFakeWindow window;
    auto model = VhNewProfileMgr();
    model->InitChoices();
    // Filling the choices builds the list for the first time and opens row 0.
    ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "fogra29_v2.icc");

    // 6 only as a broadcast; a text file that is not listed changes nothing and sends nothing.
    const std::string srgb = (folder / "sRGB.icc").string();
    // Sent to the model's own handle, the open command is ignored; the same path opens the file
    // below when it is broadcast with target 0.
    VhSendToProfileMgr(*model, VhOpen, 0, srgb);
    EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "fogra29_v2.icc");
    window.ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / "notes.txt").string());
    // The file exists but is no listed profile, so the open one stays and the window is told
    // nothing.
    EXPECT_TRUE(window.ui.messages.empty());
    VhCommObject::Broadcast(VhCommMessage(VhOpen, 0, 0, VhString(srgb.c_str())));
    EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "sRGB.icc");

    // Commands that travel only to the window do nothing here; so does asking to save an
    // unchanged profile.
    window.ui.messages.clear();
    for (const int32_t command : {8, 13, 14, 15, 16})
        VhSendToProfileMgr(*model, command, 0, "x");
    // The first argument asks for a question before saving. Nothing has been changed, so there is
    // nothing to ask.
    model->SaveProfile(true, VhString());
    EXPECT_TRUE(window.ui.messages.empty());

    // A filter that hides the open profile opens row 0; one that hides every profile keeps it.
    VhSendToProfileMgr(*model, VhProfileMgrDeviceClassFilter, 2, "", 0);
    // Class choice 2 leaves the press profile alone in the list, so the open display profile is
    // hidden and row 0 is opened instead.
    EXPECT_EQ(model->GetSelectedIndex(), 0);
    EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "fogra29_v2.icc");
    VhSendToProfileMgr(*model, VhProfileMgrDeviceClassFilter, 7, "", 0);
    // Class choice 7 matches neither profile. With no row 0 to open, the profile that was open
    // stays open.
    EXPECT_TRUE(model->GetFilteredIndices().empty());
    EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "fogra29_v2.icc");

    // Selecting the open, modified profile again after "no" keeps the changes.
    VhSendToProfileMgr(*model, 5312, 0);
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, 0);
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 16, "test");
    // One answer is queued, and a further question finds the queue empty and gets 0 as well, so
    // each question in these steps is answered with no.
    window.answers = {0};
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, 0, "", 0);
    // Going to another row with unsaved changes drops them after the no, and the other profile is
    // opened.
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, 1);
    EXPECT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "sRGB.icc");
    window.answers = {0};
    VhSendToProfileMgr(*model, VhProfileMgrProfileInfo, 16, "next");
    // Called directly on the row that is already open. Here a no must not drop the edit, because
    // there is no other profile to change to; the creator entered just before is still in the
    // header.
    model->SelectProfile(1, true, 0);
    EXPECT_TRUE(model->IsModified());
    EXPECT_EQ(model->GetProfile().GetHeader().creator, VhFourCC("next"));
}
