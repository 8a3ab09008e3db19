/*
 * Checks what the inspector's panels show for a tag in each display mode and what a commit writes
 * back. A test opens a profile, opens a tag, picks a mode and then reads the page or curves from
 * the messages recorded by the VhViewICCFakeWindow. The order matters: the chooser position of a
 * mode is worked out from the messages sent when the tag was opened. Results are compared with
 * LittleCMS, with iccdump, or with values worked out from the tag's bytes. For commits, the fake
 * window also supplies the text that counts as typed.
 */
#include "VhAppViewICCPanels.h"

#include "VhAppViewICCTestTools.h"
#include "VhColors.h"
#include "VhICCTagNumeric.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kViewICCGhostscriptCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* const kViewICCGhostscriptSRGB = "/usr/share/color/icc/ghostscript/srgb.icc";

// Opens a copy of a profile in a new inspector; the caller closes it.
int32_t ViewICCOpenCopy(const std::string& source, const std::filesystem::path& copy)
{
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    auto* model = new VhAppViewICCWindow("ICC View");
    VhViewICCSend(VhOpen, model->GetHandle(), 0, copy.string());
    return model->GetHandle();
}

// The handle must belong to an inspector that is still open, since the cast checks nothing.
VhAppViewICCWindow* ViewICCModel(int32_t handle)
{
    return static_cast<VhAppViewICCWindow*>(VhCommObject::FromHandle(handle));
}

// VhViewICCOpenTag takes a position in the tag list, while the tests know tags by signature. Gives
// the first match, or -1 when the profile has no such tag.
int32_t ViewICCTagIndex(int32_t handle, const char* signature)
{
    VhICCProfile* profile = ViewICCModel(handle)->GetProfile();
    for (int32_t i = 0; i < profile->GetTagCount(); ++i)
        if (profile->GetTagAt(i)->GetSignature() == VhString(signature).ToFourCC()) return i;
    return -1;
}

// The values of a curve text: the count first, then that many numbers.
std::vector<double> ViewICCCurveValues(const std::string& text)
{
    // The text "3 0.000000 0.500000 1.000000" gives {0, 0.5, 1}, and "0 " gives an empty vector.
    std::istringstream in(text);
    size_t count = 0;
    in >> count;
    std::vector<double> values(count);
    for (double& value : values)
        in >> value;
    // Fails when the text holds fewer numbers than its count promises; numbers beyond the count
    // are not looked at.
    EXPECT_FALSE(in.fail()) << text.substr(0, 80);
    return values;
}

// The caller takes the number of messages before it changes the mode and passes it as the start,
// so curves sent earlier stay out. There is one vector for each curve message, in the order sent,
// which is the channel order.
std::vector<std::vector<double>> ViewICCCurvesSentAfter(const VhViewICCFakeWindow& window,
                                                        size_t from)
{
    std::vector<std::vector<double>> curves;
    for (size_t i = from; i < window.ui.messages.size(); ++i)
        if (window.ui.messages[i].command == VhViewICCGraphCurve)
            curves.push_back(ViewICCCurveValues(window.ui.messages[i].text));
    return curves;
}

// A line end at the very end of the text adds no empty last line, so a test that cares about it
// has to look at the text itself.
std::vector<std::string> ViewICCSplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The raw bytes of every tag as LittleCMS reads them, by signature.
std::map<uint32_t, std::string> ViewICCLcmsRawTags(const std::filesystem::path& path)
{
    // Keyed by signature, so two files compare equal when their tags have the same bytes, whatever
    // their order in the file.
    std::map<uint32_t, std::string> tags;
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.string().c_str(), "r");
    EXPECT_NE(profile, nullptr) << path;
    // EXPECT_NE lets the function run on, and an ASSERT cannot be used in a function that returns
    // a value, so the null handle is turned away here.
    if (!profile) return tags;
    for (cmsInt32Number i = 0; i < cmsGetTagCount(profile); ++i)
    {
        const cmsTagSignature sig = cmsGetTagSignature(profile, cmsUInt32Number(i));
        // The first call, without a buffer, returns the size; the second fills a buffer of exactly
        // that size.
        const cmsUInt32Number size = cmsReadRawTag(profile, sig, nullptr, 0);
        std::string bytes(size, '\0');
        cmsReadRawTag(profile, sig, bytes.data(), size);
        tags[uint32_t(sig)] = bytes;
    }
    cmsCloseProfile(profile);
    return tags;
}

// The chooser index of a mode as the model last sent its modes.
int32_t ViewICCChooserIndex(const VhViewICCFakeWindow& window, int32_t mode)
{
    // An empty text starts a new list of modes and each text after it is one entry, counted from
    // 0. After the texts "", "A", "B", "C", the mode sent with "B" has index 1. The result is -1
    // for a mode that was not offered.
    int32_t index = -1;
    for (const VhUIRecorder::Message& message : window.ui.messages)
        if (message.command == VhViewICCAddMode)
        {
            if (message.text.empty())
                index = -1;
            else
            {
                ++index;
                if (message.value1 == mode) return index;
            }
        }
    return -1;
}

// A new model on a profile of one raw tag of that many bytes, the tag open in the hex editor.
VhAppViewICCWindow* ViewICCOpenRawTagInHexEdit(const VhViewICCFakeWindow& window, int32_t dataSize)
{
    const std::filesystem::path path = VhTestFolder() / "raw.icc";
    // The size counts the data alone; the type signature and the reserved bytes come on top, so 4
    // means 12 bytes in the file.
    VhViewICCWriteProfile(path, {VhViewICCRawTag("priv", dataSize)});
    auto* model = new VhAppViewICCWindow("ICC View");
    const int32_t handle = model->GetHandle();
    VhViewICCSend(VhOpen, handle, 0, path.string());
    VhViewICCSend(VhViewICCOpenTag, handle, 0);
    // Has to follow VhViewICCOpenTag, because opening the tag sends the modes that the index is
    // looked up in.
    VhViewICCSend(VhViewICCSetMode, handle, ViewICCChooserIndex(window, VhViewICCModeHexEdit));
    return model;
}
} // namespace

// The hex view shows the tag's data without its type signature and reserved bytes, and it cannot
// be edited: a commit in this mode is refused.
TEST(VhAppViewICCPanels, HexViewLinesOf16BytesUpTo1024AndOf32Above)
{
    struct HexViewRow
    {
        int32_t size;
        size_t lines;
        const char* secondLineStart;
    };
    // 300 bytes at 16 a line give 18 full lines and a rest, so 19; 2000 bytes at 32 a line give 62
    // and a rest, so 63. Byte i of the raw tag has the value i modulo 256, so the second line
    // starts with 10 or 20. The bytes 10 to 1F are not printable and show as dots, while 20 to 3F
    // show as themselves.
    const HexViewRow rows[] = {
        {300, 19, "0x0010: 10111213 14151617 18191A1B 1C1D1E1F ................"},
        {2000, 63,
         "0x0020: 20212223 24252627 28292A2B 2C2D2E2F 30313233 34353637 38393A3B "
         "3C3D3E3F  !\"#$%&'()*+,-./0123456789:;<=>?"},
    };
    for (const HexViewRow& row : rows)
    {
        SCOPED_TRACE(row.size);
        const std::filesystem::path path = VhTestFolder() / "raw.icc";
        VhViewICCWriteProfile(path, {VhViewICCRawTag("priv", row.size)});
        VhViewICCFakeWindow window;
        auto* model = new VhAppViewICCWindow("ICC View");
        const int32_t handle = model->GetHandle();
        VhViewICCSend(VhOpen, handle, 0, path.string());
        VhViewICCSend(VhViewICCOpenTag, handle, 0);
        VhViewICCSend(VhViewICCSetMode, handle, ViewICCChooserIndex(window, VhViewICCModeHexView));
        // A reference is enough here, as the page is read before anything else is sent; a new
        // message could move the recorded ones.
        const VhUIRecorder::Message& page = window.ui.messages.back();
        ASSERT_EQ(page.command, VhViewICCHexDump);
        const std::vector<std::string> lines = ViewICCSplitLines(page.text);
        ASSERT_EQ(lines.size(), row.lines);
        // Searching backwards from position 0 can match at the start only, which makes this a test
        // of how the line begins.
        EXPECT_EQ(lines[0].rfind("0x0000: 00010203", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], row.secondLineStart);
        EXPECT_EQ(VhErrorCodeOf([&] { VhViewICCSend(VhViewICCCommit, handle); }), VhUndefProc);
        VhViewICCSend(VhCloseWindow, handle);
    }
}

// Goes from the page through the commit and the save to the file, and compares the raw bytes of
// the tags, so a change to a neighbouring tag would show as well.
TEST(VhAppViewICCPanels, HexEditOfWhitePointCommittedUnchangedSavesEveryTagAsBefore)
{
    const std::filesystem::path copy = VhTestFolder() / "cmyk.icc";
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(kViewICCGhostscriptCMYK, copy);
    VhViewICCSend(VhViewICCOpenTag, handle, ViewICCTagIndex(handle, "wtpt"));
    VhViewICCSend(VhViewICCSetMode, handle, ViewICCChooserIndex(window, VhViewICCModeHexEdit));
    // Copied, not referenced, since a message sent later could move the recorded ones.
    const VhUIRecorder::Message page = window.ui.messages.back();
    ASSERT_EQ(page.command, VhViewICCHexDump);
    // 40 digits are 20 bytes: 4 for the type, 4 reserved and 12 for the three numbers of the white
    // point. The bytes 58 59 5a 20 spell "XYZ ".
    EXPECT_EQ(page.text.size(), 40u);
    EXPECT_EQ(page.text.find('\n'), std::string::npos);
    EXPECT_EQ(page.text.substr(0, 16), "58595a2000000000");

    VhViewICCSend(VhViewICCCommit, handle);
    VhViewICCSend(VhSave, handle);
    EXPECT_EQ(ViewICCLcmsRawTags(copy), ViewICCLcmsRawTags(kViewICCGhostscriptCMYK));

    // Blanks and line ends anywhere are accepted; anything else that is no digit is not.
    window.typed = true;
    // Without the blanks and line ends these are the same 40 digits in form: type, reserved bytes
    // and three numbers. The data size of 12 below shows that the separators added no bytes.
    window.typedText = " 58595a20 00000000\n0000f6d6 00010000\r\n0000d32d";
    VhViewICCSend(VhViewICCCommit, handle);
    VhICCTag* whitePoint = ViewICCModel(handle)->GetProfile()->FindTag(VhICCSigWhitePoint);
    EXPECT_EQ(whitePoint->GetDataSize(), 12);
    EXPECT_EQ(whitePoint->GetType(), VhFourCC("XYZ "));
    // The letter g is no hex digit, and the commit fails although the eight digits before it are
    // good.
    window.typedText = "58595a20g";
    EXPECT_EQ(VhErrorCodeOf([&] { VhViewICCSend(VhViewICCCommit, handle); }), VhEOFReached);
    VhViewICCSend(VhCloseWindow, handle);
}

// The hex-edit text breaks before a pair of digits once 80 stand on the line: 40 bytes a line,
// the type signature and the reserved bytes counted. A typed odd last digit is a high half.
TEST(VhAppViewICCPanels, HexEditLinesBreakAfter80Digits)
{
    struct HexEditLineRow
    {
        const char* name;
        int32_t dataSize;
        std::vector<size_t> lineLengths;
        std::string lastLine;
    };
    // The type "zzzz" and four reserved zero bytes, 16 digits in front of the data on the first
    // line.
    const std::string head = "7a7a7a7a00000000";
    std::string digits;
    // Writes the bytes 0 to 31 as two digits each, high half first, so 26 becomes "1a": 64 digits,
    // matching the first 32 data bytes of the raw tag.
    for (int byte = 0; byte < 32; ++byte)
        digits += "0123456789abcdef"[byte >> 4], digits += "0123456789abcdef"[byte & 15];
    // Digits are twice the data size plus 8. 31 gives 39 bytes and 78 digits, 32 gives exactly 80,
    // and 33 gives 82, which leaves the last byte, 32 or 0x20, alone on a second line. 73 gives
    // 162 digits, so 80, 80 and 2, and the last byte is 72 or 0x48.
    const HexEditLineRow rows[] = {
        {"78 digits", 31, {78}, head + digits.substr(0, 62)},
        {"80 digits stay on one line", 32, {80}, head + digits},
        {"82 digits break before the 81st", 33, {80, 2}, "20"},
        {"every line counts afresh", 73, {80, 80, 2}, "48"},
    };
    for (const HexEditLineRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhViewICCFakeWindow window;
        VhAppViewICCWindow* model = ViewICCOpenRawTagInHexEdit(window, row.dataSize);
        const int32_t handle = model->GetHandle();
        const VhUIRecorder::Message page = window.ui.messages.back();
        ASSERT_EQ(page.command, VhViewICCHexDump);
        // Checked on the text itself, because splitting it into lines would hide a line end after
        // the last one.
        EXPECT_NE(page.text.back(), '\n');
        const std::vector<std::string> lines = ViewICCSplitLines(page.text);
        ASSERT_EQ(lines.size(), row.lineLengths.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), row.lineLengths[i]) << i;
        EXPECT_EQ(lines.back(), row.lastLine);

        // Committed unchanged, the tag keeps its bytes.
        VhViewICCSend(VhViewICCCommit, handle);
        // Fetched after the commit, so what is checked is the tag the profile holds now.
        VhICCTag* tag = model->GetProfile()->GetTagAt(0);
        int32_t size = 0;
        const uint8_t* data = tag->GetData(&size, 0);
        ASSERT_EQ(size, row.dataSize);
        for (int32_t i = 0; i < size; ++i)
            ASSERT_EQ(data[i], uint8_t(i)) << i;
        VhViewICCSend(VhCloseWindow, handle);
    }

    struct HexEditOddRow
    {
        const char* name;
        std::string text;
        int32_t dataSize;
    };
    // 79 digits are 39 whole bytes and a half one. The lone "f" becomes 0xF0, which makes 40
    // bytes, of which 8 are type and reserved bytes and 32 are data. 81 digits give 41 bytes and
    // so 33 of data; the line end before the "f" does not count.
    const HexEditOddRow odd[] = {
        {"79 digits", head + digits.substr(0, 62) + "f", 32},
        {"81 digits over two lines", head + digits + "\nf", 33},
    };
    VhViewICCFakeWindow window;
    // The starting size of 4 does not matter to the rows, as each commit replaces the whole tag
    // data. The panel stays in the hex editor from row to row.
    VhAppViewICCWindow* model = ViewICCOpenRawTagInHexEdit(window, 4);
    const int32_t handle = model->GetHandle();
    window.typed = true;
    for (const HexEditOddRow& row : odd)
    {
        SCOPED_TRACE(row.name);
        window.typedText = row.text;
        VhViewICCSend(VhViewICCCommit, handle);
        int32_t size = 0;
        const uint8_t* data = model->GetProfile()->GetTagAt(0)->GetData(&size, 0);
        ASSERT_EQ(size, row.dataSize);
        EXPECT_EQ(data[size - 2], uint8_t(size - 2));
        EXPECT_EQ(data[size - 1], 0xF0);
    }
    VhViewICCSend(VhCloseWindow, handle);
}

// A committed hex-edit text sets the type from its first four bytes, skips the next four and
// takes the rest as data; bytes missing from a short text count as zero.
TEST(VhAppViewICCPanels, HexEditCommitOfShortAndRetypedTexts)
{
    struct HexEditCommitRow
    {
        const char* name;
        const char* text;
        const char* type;
        std::vector<uint8_t> data;
    };
    // Two bytes give the type "te" with two zero bytes and no data. Seven bytes reach into the
    // reserved part, so the data is still empty. In the nine bytes the reserved part is ffffffff,
    // which is passed over, and the data is the single byte AB. The last row changes the type to
    // "mft1" and keeps the two bytes after the reserved part.
    const HexEditCommitRow rows[] = {
        {"two bytes", "7465", "te\0\0", {}},
        {"seven bytes", "74657874000000", "text", {}},
        {"nine bytes", "74657874 ffffffff ab", "text", {0xAB}},
        {"another type and two bytes", "6d667431 00000000 4142", "mft1", {0x41, 0x42}},
    };
    VhViewICCFakeWindow window;
    VhAppViewICCWindow* model = ViewICCOpenRawTagInHexEdit(window, 4);
    const int32_t handle = model->GetHandle();
    window.typed = true;
    for (const HexEditCommitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window.typedText = row.text;
        VhViewICCSend(VhViewICCCommit, handle);
        VhICCTag* tag = model->GetProfile()->GetTagAt(0);
        // Put together byte by byte because the first row's type contains zero bytes, at which a C
        // string would end. The step through uint8_t keeps a negative char from filling the upper
        // bits.
        const uint32_t type = uint32_t(uint8_t(row.type[0])) << 24 |
                              uint32_t(uint8_t(row.type[1])) << 16 |
                              uint32_t(uint8_t(row.type[2])) << 8 | uint8_t(row.type[3]);
        EXPECT_EQ(tag->GetType(), type);
        // Starts at -1, so a call that left the size untouched would not pass for the rows that
        // expect 0.
        int32_t size = -1;
        const uint8_t* data = tag->GetData(&size, 0);
        ASSERT_EQ(size, int32_t(row.data.size()));
        for (int32_t i = 0; i < size; ++i)
            EXPECT_EQ(data[i], row.data[size_t(i)]) << i;
    }
    VhViewICCSend(VhCloseWindow, handle);
}

// Follows a typed text from the panel into the tag, through the save and out again through
// LittleCMS. The file is read after the inspector has saved and closed.
TEST(VhAppViewICCPanels, DescriptionCommittedAsTextReachesLittleCMS)
{
    const std::filesystem::path copy = VhTestFolder() / "cmyk.icc";
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(kViewICCGhostscriptCMYK, copy);
    VhViewICCSend(VhViewICCOpenTag, handle, ViewICCTagIndex(handle, "desc"));
    const VhUIRecorder::Message page = window.ui.messages.back();
    ASSERT_EQ(page.command, VhViewICCTextDump);
    EXPECT_EQ(page.text, "Artifex CMYK SWOP Profile\n");
    window.typed = true;
    window.typedText = "Inspected CMYK";
    VhViewICCSend(VhViewICCCommit, handle);
    VhViewICCSend(VhSave, handle);
    VhViewICCSend(VhCloseWindow, handle);

    cmsHPROFILE saved = cmsOpenProfileFromFile(copy.string().c_str(), "r");
    ASSERT_NE(saved, nullptr);
    char description[256] = {};
    cmsGetProfileInfoASCII(saved, cmsInfoDescription, "en", "US", description, sizeof description);
    EXPECT_STREQ(description, "Inspected CMYK");
    cmsCloseProfile(saved);
}

TEST(VhAppViewICCPanels, ToneCurveEqualsLittleCMSTable)
{
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(kViewICCGhostscriptSRGB, VhTestFolder() / "srgb.icc");
    VhViewICCSend(VhViewICCOpenTag, handle, ViewICCTagIndex(handle, "rTRC"));
    // Taken before the mode change; the lookups below count from here to the first message the
    // curve panel sends.
    const size_t from = window.ui.messages.size();
    VhViewICCSend(VhViewICCSetMode, handle, ViewICCChooserIndex(window, VhViewICCModeCurve));
    // Stops the test before the fixed positions below could reach past the end of the messages.
    ASSERT_GE(window.ui.messages.size(), from + 3);
    EXPECT_EQ(window.ui.messages[from].command, VhViewICCOpenCurve);
    EXPECT_EQ(window.ui.messages[from + 1].command, VhViewICCGraphCurveColor);
    EXPECT_EQ(window.ui.messages[from + 1].text, "255 0 0");
    const std::vector<std::vector<double>> curves = ViewICCCurvesSentAfter(window, from);
    ASSERT_EQ(curves.size(), 1u);

    cmsHPROFILE lcms = cmsOpenProfileFromFile(kViewICCGhostscriptSRGB, "r");
    ASSERT_NE(lcms, nullptr);
    // The curve belongs to the open LittleCMS profile, so it and its table have to be used before
    // cmsCloseProfile.
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(lcms, cmsSigRedTRCTag));
    ASSERT_NE(curve, nullptr);
    const cmsUInt32Number entries = cmsGetToneCurveEstimatedTableEntries(curve);
    const cmsUInt16Number* table = cmsGetToneCurveEstimatedTable(curve);
    ASSERT_EQ(curves[0].size(), size_t(entries));
    // LittleCMS holds entries from 0 to 65535 and the panel sends them from 0 to 1. The tolerance
    // is one 16-bit step, about 0.000015, which leaves room for the six decimals of the sent text.
    for (cmsUInt32Number i = 0; i < entries; ++i)
        ASSERT_NEAR(curves[0][i], table[i] / 65535.0, 1.0 / 65535) << i;
    cmsCloseProfile(lcms);
    VhViewICCSend(VhCloseWindow, handle);
}

TEST(VhAppViewICCPanels, LutCurvesEqualIccdumpTables)
{
    const std::string source = VH_LUT_PROFILES_DIR "/fogra29_v2.icc";
    const VhCommandResult dump = VhRunCommand("iccdump -v3 -t A2B0 " + VhQuoted(source));
    ASSERT_EQ(dump.status, 0);
    // The rows of iccdump's input and output tables: one value per channel.
    std::map<std::string, std::vector<std::vector<double>>> tables;
    std::string table;
    for (const std::string& line : ViewICCSplitLines(dump.output))
    {
        // The name starts at column 2 and ends before " table:", so "  Input table:" gives
        // "Input". Any other heading changes the name too, and the rows under it are then passed
        // over.
        if (line.find("table:") != std::string::npos)
            table = line.substr(2, line.find(" table:") - 2);
        else if (line.find(':') != std::string::npos && (table == "Input" || table == "Output"))
        {
            // Reads from behind the first colon, which leaves out the row's index, and takes as
            // many numbers as follow.
            std::istringstream in(line.substr(line.find(':') + 1));
            std::vector<double> row;
            for (double value; in >> value;)
                row.push_back(value);
            tables[table].push_back(row);
        }
    }
    // Checked first, so that a dump the loop could not read fails here and not as a mismatch of
    // curves.
    ASSERT_EQ(tables["Input"].size(), 512u);
    ASSERT_EQ(tables["Output"].size(), 512u);

    struct LutCurvesRow
    {
        int32_t mode;
        const char* table;
        size_t channels;
    };
    // The profile goes from CMYK to Lab, so A2B0 has four input curves and three output curves.
    const LutCurvesRow rows[] = {{VhViewICCModeInputCurves, "Input", 4},
                                 {VhViewICCModeOutputCurves, "Output", 3}};
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(source, VhTestFolder() / "fogra29.icc");
    VhViewICCSend(VhViewICCOpenTag, handle, ViewICCTagIndex(handle, "A2B0"));
    for (const LutCurvesRow& row : rows)
    {
        SCOPED_TRACE(row.table);
        const size_t from = window.ui.messages.size();
        VhViewICCSend(VhViewICCSetMode, handle, ViewICCChooserIndex(window, row.mode));
        EXPECT_EQ(window.ui.messages[from].command, VhViewICCOpenMFTCurves);
        EXPECT_EQ(window.ui.messages[from + 1].command, VhViewICCGraphBeginUpdate);
        const std::vector<std::vector<double>> curves = ViewICCCurvesSentAfter(window, from);
        ASSERT_EQ(curves.size(), row.channels);
        const std::vector<std::vector<double>>& oracle = tables[row.table];
        for (size_t c = 0; c < row.channels; ++c)
        {
            ASSERT_EQ(curves[c].size(), oracle.size());
            // The two sides are indexed the other way round: the sent curves by channel and then
            // entry, the dump by entry and then channel.
            for (size_t k = 0; k < oracle.size(); ++k)
                ASSERT_NEAR(curves[c][k], oracle[k].at(c), 1.0 / 65535) << c << " " << k;
        }
    }
    VhViewICCSend(VhCloseWindow, handle);
}

// The curves of an A2B tag start on the device side and end on the PCS side; a B2A tag's the
// other way round. Each curve is coloured after its channel in the space of its side.
TEST(VhAppViewICCPanels, CurveColoursFollowTheSideOfTheTable)
{
    // Expected texts come from VhChannelColorText, so the rows test which colour space and channel
    // order the panel picks, not the colours as such.
    const auto colours = [](uint32_t type, int32_t channels)
    {
        std::vector<std::string> texts;
        for (int32_t channel = 0; channel < channels; ++channel)
            texts.push_back(VhTestStr(VhChannelColorText(channel, type)));
        return texts;
    };
    const std::vector<std::string> cmyk = colours(VhColorTypeCMYK, 4);
    const std::vector<std::string> lab = colours(VhColorTypeLab, 3);
    ASSERT_EQ(cmyk[0], "0.000000 255.000000 255.000000") << "cyan";
    // If the first three CMYK colours were those of Lab, the rows below could tell the two spaces
    // apart by the number of curves alone.
    ASSERT_NE(std::vector<std::string>(cmyk.begin(), cmyk.begin() + 3), lab);
    struct CurveColourRow
    {
        const char* tag;
        int32_t mode;
        const std::vector<std::string>* colours;
    };
    const CurveColourRow rows[] = {
        {"A2B0", VhViewICCModeInputCurves, &cmyk},
        {"A2B0", VhViewICCModeOutputCurves, &lab},
        {"B2A0", VhViewICCModeInputCurves, &lab},
        {"B2A0", VhViewICCModeOutputCurves, &cmyk},
    };
    for (const CurveColourRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.tag) + " mode " + std::to_string(row.mode));
        // A new inspector each time: the mode remembered for the tag type opens no panel twice.
        VhViewICCFakeWindow window;
        const int32_t handle =
            ViewICCOpenCopy(VH_LUT_PROFILES_DIR "/fogra29_v2.icc", VhTestFolder() / "fogra29.icc");
        VhViewICCSend(VhViewICCOpenTag, handle, ViewICCTagIndex(handle, row.tag));
        const size_t from = window.ui.messages.size();
        VhViewICCSend(VhViewICCSetMode, handle, ViewICCChooserIndex(window, row.mode));
        std::vector<std::string> sent;
        for (size_t i = from; i < window.ui.messages.size(); ++i)
            if (window.ui.messages[i].command == VhViewICCGraphCurveColor)
                sent.push_back(window.ui.messages[i].text);
        EXPECT_EQ(sent, *row.colours);
        VhViewICCSend(VhCloseWindow, handle);
    }
}

// The window gets a red, a green and a blue curve whether the tag stores three channels or a
// single one to be used for all three.
TEST(VhAppViewICCPanels, VideoCardGammaGivesThreeCurves)
{
    struct GammaRow
    {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<double> red;
        std::vector<double> blue;
    };
    // The data starts with four bytes for the kind, 0 for a table, then two bytes each for
    // channels, entries per channel and bytes per entry. In the first row 0, 3, 0, 2, 0, 2 means
    // three channels of two 16-bit entries, and blue ends with 0x40, 0x00. In the second row the
    // byte 128 counts as 128 * 257 = 32896, which is 128/255 of 65535; 255 becomes exactly 65535.
    const GammaRow rows[] = {
        {"three 16-bit channels",
         {0,    0,    0,    0,    0,    3,    0,    2,    0,    2,    0x00,
          0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00},
         {0.0, 1.0},
         {0.0, 0x4000 / 65535.0}},
        {"one 8-bit channel for all three",
         {0, 0, 0, 0, 0, 1, 0, 3, 0, 1, 0, 128, 255},
         {0.0, 128 * 257 / 65535.0, 1.0},
         {0.0, 128 * 257 / 65535.0, 1.0}},
    };
    for (const GammaRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::filesystem::path path = VhTestFolder() / "vcgt.icc";
        VhICCTag* gamma = CreateICCTag(VhICCTypeVideoCardGamma, VhICCSigVideoCardGamma);
        gamma->SetType(VhICCTypeVideoCardGamma);
        gamma->SetData(row.data.data(), int32_t(row.data.size()), 0);
        VhViewICCWriteProfile(path, {gamma});
        VhViewICCFakeWindow window;
        auto* model = new VhAppViewICCWindow("ICC View");
        const int32_t handle = model->GetHandle();
        VhViewICCSend(VhOpen, handle, 0, path.string());
        VhViewICCSend(VhViewICCOpenTag, handle, 0);
        const size_t from = window.ui.messages.size();
        VhViewICCSend(VhViewICCSetMode, handle,
                      ViewICCChooserIndex(window, VhViewICCModeInputCurves));
        const std::vector<std::vector<double>> curves = ViewICCCurvesSentAfter(window, from);
        ASSERT_EQ(curves.size(), 3u);
        ASSERT_EQ(curves[0].size(), row.red.size());
        ASSERT_EQ(curves[2].size(), row.blue.size());
        for (size_t i = 0; i < row.red.size(); ++i)
        {
            // The curve text has six decimals, so a value can be off by up to 0.0000005 from
            // rounding alone.
            EXPECT_NEAR(curves[0][i], row.red[i], 1e-6);
            EXPECT_NEAR(curves[2][i], row.blue[i], 1e-6);
        }
        VhViewICCSend(VhCloseWindow, handle);
    }
}

// A video-card gamma tag is read only as far as it reaches: a table or formula a byte short, or
// of a kind, channel count or entry size the tag cannot have, is refused.
TEST(VhAppViewICCPanels, VideoCardGammaOfTheWrongSizeIsRefused)
{
    struct GammaSizeRow
    {
        const char* name;
        std::vector<uint8_t> data;
        // The entries of each ramp; -1 when the tag is refused.
        int32_t entries;
    };
    // Ten header bytes announce three channels of two 2-byte entries, so 12 more bytes make the
    // full 22. The filler 0x80 makes each entry 0x8080.
    std::vector<uint8_t> table = {0, 0, 0, 0, 0, 3, 0, 2, 0, 2};
    table.resize(22, 0x80);
    const std::vector<uint8_t> tableShort(table.begin(), table.end() - 1);
    // Per channel gamma, lowest and highest value in 16.16 fixed point: (1, 0, 1), (2, 0.25,
    // 0.75), (0.5, 0, 0.5).
    std::vector<uint8_t> formula = {0, 0, 0,    1, 0, 1, 0, 0, 0,    0, 0,    0, 0,    1,
                                    0, 0, 0,    2, 0, 0, 0, 0, 0x40, 0, 0,    0, 0xC0, 0,
                                    0, 0, 0x80, 0, 0, 0, 0, 0, 0,    0, 0x80, 0};
    // The same numbers as in the formula's bytes, where 1.0 is 0, 1, 0, 0 and 0.25 is 0, 0, 0x40,
    // 0. Four bytes of kind and nine such numbers make 40 bytes.
    const double formulaValues[3][3] = {{1, 0, 1}, {2, 0.25, 0.75}, {0.5, 0, 0.5}};
    const std::vector<uint8_t> formulaShort(formula.begin(), formula.end() - 1);
    // A header that announces no entries is accepted and gives empty ramps. The rows with two
    // channels and with three-byte entries have exactly the length their headers call for, 12 and
    // 13 bytes, so it is the count or the entry size that is refused. The unknown kind is 40 bytes
    // long, enough for a formula, so its length cannot be the reason either.
    const GammaSizeRow rows[] = {
        {"three bytes", {0, 0, 0}, -1},
        {"a table header a byte short", {0, 0, 0, 0, 0, 3, 0, 0, 0}, -1},
        {"a table header without entries", {0, 0, 0, 0, 0, 3, 0, 0, 0, 2}, 0},
        {"a table a byte short", tableShort, -1},
        {"a whole table", table, 2},
        {"two channels", {0, 0, 0, 0, 0, 2, 0, 1, 0, 1, 9, 9}, -1},
        {"three-byte entries", {0, 0, 0, 0, 0, 1, 0, 1, 0, 3, 9, 9, 9}, -1},
        {"a formula a byte short", formulaShort, -1},
        {"a whole formula", formula, 256},
        {"an unknown kind", std::vector<uint8_t>(40, 0x02), -1},
    };
    for (const GammaSizeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector ramps[3];
        // The code is 0 when the call raises no error, which is what the rows with a count of
        // entries ask for.
        const int32_t code = VhErrorCodeOf(
            [&] { VhReadVideoCardGammaRamps(row.data.data(), int32_t(row.data.size()), ramps); });
        if (row.entries < 0)
        {
            EXPECT_EQ(code, VhInvalidICCTag);
            continue;
        }
        ASSERT_EQ(code, 0);
        for (const VhVector& ramp : ramps)
            EXPECT_EQ(ramp.GetSize(), row.entries);
        if (row.entries == 2)
        {
            EXPECT_EQ(ramps[0].GetValue(0), 0x8080) << "the first entry is read too";
            EXPECT_EQ(ramps[2].GetValue(1), 0x8080);
        }
        if (row.entries == 256)
            for (int c = 0; c < 3; ++c)
                for (const int i : {0, 128, 255})
                {
                    const double* f = formulaValues[c];
                    // The lowest value plus the span times x to the power of gamma, in 16 bits.
                    // For the second channel at i = 128, x squared is about 0.25196, y is about
                    // 0.37598 and the entry is 24640. At 0 and 255 the entry is the lowest and the
                    // highest value.
                    const double y = f[1] + (f[2] - f[1]) * std::pow(i / 255.0, f[0]);
                    EXPECT_EQ(ramps[c].GetValue(i), std::lround(y * 65535.0)) << c << " " << i;
                }
    }
}

TEST(VhAppViewICCPanels, CurveTextAndCurvePanelOnOtherTags)
{
    VhVector three(3);
    three.GetValueRef(1) = 0.5;
    three.GetValueRef(2) = 1.0;
    EXPECT_STREQ(VhViewICCCurveText(three).CStr(), "3 0.000000 0.500000 1.000000");
    // An empty curve still has its count and the blank after it.
    EXPECT_STREQ(VhViewICCCurveText(VhVector()).CStr(), "0 ");

    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(kViewICCGhostscriptCMYK, VhTestFolder() / "cmyk.icc");
    auto* model = ViewICCModel(handle);
    const size_t from = window.ui.messages.size();
    // Opens the panel directly, past the mode chooser, on a tag that holds no curve. The panel is
    // announced, and no colour or curve follows.
    model->OpenPanel(VhICCSigWhitePoint, VhViewICCModeCurve);
    ASSERT_EQ(window.ui.messages.size(), from + 1);
    EXPECT_EQ(window.ui.messages[from].command, VhViewICCOpenCurve);
    VhViewICCSend(VhCloseWindow, handle);
}

// Opening a tag for the first time makes a panel; opening it again brings the existing one to the
// front and sets the chooser to the mode it was left in.
TEST(VhAppViewICCPanels, ModeMemoryAndReopening)
{
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(kViewICCGhostscriptCMYK, VhTestFolder() / "cmyk.icc");
    auto* model = ViewICCModel(handle);
    const int32_t cprt = ViewICCTagIndex(handle, "cprt");
    const auto count = [&window](int32_t command)
    {
        size_t n = 0;
        for (const VhUIRecorder::Message& message : window.ui.messages)
            n += message.command == command;
        return n;
    };

    VhViewICCSend(VhViewICCOpenTag, handle, cprt);
    EXPECT_EQ(count(VhViewICCOpenTextDump), 1u);
    EXPECT_EQ(count(VhViewICCSetMode), 0u);
    // Choosing a mode by hand opens the text page again, even though position 0 is text already;
    // this is the choice that is looked for on reopening.
    VhViewICCSend(VhViewICCSetMode, handle, 0);
    EXPECT_EQ(count(VhViewICCOpenTextDump), 2u);
    const int32_t panels = model->GetPanelCount();

    // Puts another panel in front, so that the second opening of the tag has something to bring
    // forward.
    VhViewICCSend(VhViewICCOpenHeader, handle);
    window.ui.messages.clear();
    VhViewICCSend(VhViewICCOpenTag, handle, cprt);
    EXPECT_EQ(model->GetPanelCount(), panels);
    // One message starts the mode list, three add its modes, one sets the chooser and the last
    // activates the panel. A page sent again would make the count larger.
    ASSERT_EQ(window.ui.messages.size(), 1u + 3u + 1u + 1u);
    EXPECT_EQ(window.ui.messages[4].command, VhViewICCSetMode);
    EXPECT_EQ(window.ui.messages[4].value1, 0);
    EXPECT_EQ(window.ui.messages[5].command, VhViewICCActivate);
    EXPECT_EQ(window.ui.messages[5].value1, model->GetPanel(panels - 1)->GetHandle());
    VhViewICCSend(VhCloseWindow, handle);
}

// The header is edited as plain text: the commit reads the typed page into the profile's header,
// and the model then prints the header afresh. The expected page therefore has the usual spacing
// and line ends, not the typed ones.
TEST(VhAppViewICCPanels, HeaderCommitReformatsTheHeader)
{
    VhViewICCFakeWindow window;
    const int32_t handle = ViewICCOpenCopy(kViewICCGhostscriptCMYK, VhTestFolder() / "cmyk.icc");
    auto* model = ViewICCModel(handle);
    const VhAppViewICCPanel* header = model->GetPanel(0);
    const std::string printed = window.PageText(header->GetHandle());
    const std::string printerClass = "Device Class:    \tprtr";
    ASSERT_NE(printed.find(printerClass), std::string::npos);
    std::string edited = printed;
    // Drops the blanks after the label as well as changing the class, to show that the padding
    // need not be kept when typing.
    edited.replace(edited.find(printerClass), printerClass.size(), "Device Class:\tmntr");
    // Turns each line end into the two-character form. The step of 2 passes the pair just written;
    // with a smaller one the search would find the same line feed again and not come to an end.
    for (size_t at = 0; (at = edited.find('\n', at)) != std::string::npos; at += 2)
        edited.replace(at, 1, "\r\n");
    std::string expected = printed;
    expected.replace(expected.find(printerClass), printerClass.size(), "Device Class:    \tmntr");
    window.typed = true;
    window.typedText = edited;
    const size_t from = window.ui.messages.size();
    VhViewICCSend(VhViewICCCommit, handle);
    // The window is first asked for the typed text, then gets the reprinted header, and after that
    // the tag list is sent anew.
    EXPECT_EQ(window.ui.messages[from].command, VhViewICCCommit);
    EXPECT_EQ(window.ui.messages[from + 1].command, VhViewICCHeader);
    EXPECT_EQ(window.ui.messages[from + 1].text, expected);
    EXPECT_EQ(window.ui.messages[from + 2].command, VhViewICCAddTag);
    VhViewICCSend(VhCloseWindow, handle);
}
