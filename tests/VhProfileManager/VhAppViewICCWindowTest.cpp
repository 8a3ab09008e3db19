#include "VhAppViewICCWindow.h"

#include "VhAppViewICCTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kViewICCTagTableScript = VH_TEST_DATA_DIR "/icc/icc_tag_table.py";

std::vector<std::string> ViewICCLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The first four fields of the engine's tag line: signature, type, size, offset.
std::string ViewICCTagFields(const std::string& line, std::string* info = nullptr)
{
    size_t end = 0;
    for (int i = 0; i < 4 && end != std::string::npos; ++i)
        end = line.find('\t', end + (i ? 1 : 0));
    if (info) *info = end == std::string::npos ? std::string() : line.substr(end + 1);
    return line.substr(0, end);
}

struct ViewICCDumpTag
{
    std::string fields;
    // "Input: i, Output: o, LUT: g points" for 'mft1' and 'mft2' tags.
    std::string info;
};

// iccdump's tag table, each size rounded up to 4 as the directory pads the elements.
std::vector<ViewICCDumpTag> ViewICCIccdumpTags(const std::string& path)
{
    const VhCommandResult dump = VhRunCommand("iccdump -v2 " + VhQuoted(path));
    EXPECT_EQ(dump.status, 0);
    std::vector<ViewICCDumpTag> tags;
    std::string sig, type, offset, input, output, grid, previousKey;
    for (const std::string& line : ViewICCLines(dump.output))
    {
        std::istringstream words(line);
        std::string key;
        words >> key;
        const bool afterOffset = previousKey == "offset";
        previousKey = key;
        const auto quoted = [&line] { return line.substr(line.find('\'') + 1, 4); };
        const auto last = [&line] { return line.substr(line.rfind(' ') + 1); };
        if (key == "sig")
            sig = quoted();
        else if (key == "type")
            type = quoted();
        else if (key == "offset")
            offset = last();
        else if (key == "size" && afterOffset)
        {
            const long size = std::stol(last());
            tags.push_back(
                {sig + "\t" + type + "\t" + std::to_string((size + 3) / 4 * 4) + "\t" + offset,
                 ""});
        }
        else if (line.find("CLUT resolution") != std::string::npos)
            grid = last();
        else if (line.find("Input Table entries") != std::string::npos)
            input = last();
        else if (line.find("Output Table entries") != std::string::npos)
        {
            output = last();
            tags.back().info =
                "Input: " + input + ", Output: " + output + ", LUT: " + grid + " points";
        }
    }
    return tags;
}

std::vector<ViewICCDumpTag> ViewICCPythonTags(const std::string& path)
{
    const VhCommandResult dump =
        VhRunCommand("python3 " + VhQuoted(kViewICCTagTableScript) + " tags " + VhQuoted(path));
    EXPECT_EQ(dump.status, 0);
    std::vector<ViewICCDumpTag> tags;
    for (const std::string& line : ViewICCLines(dump.output))
        tags.push_back({line, ""});
    return tags;
}

std::string ViewICCPythonProfileID(const std::string& path)
{
    const VhCommandResult id =
        VhRunCommand("python3 " + VhQuoted(kViewICCTagTableScript) + " id " + VhQuoted(path));
    EXPECT_EQ(id.status, 0);
    return ViewICCLines(id.output).at(0);
}
} // namespace

TEST(VhAppViewICCWindow, OpeningSendsWindowMenuTagTableHeaderTitleAndProfileID)
{
    struct OpenRow
    {
        const char* name;
        std::string path;
        bool version4;
    };
    const OpenRow rows[] = {
        {"colord sRGB, version 4", "/usr/share/color/icc/colord/sRGB.icc", true},
        {"ghostscript CMYK", "/usr/share/color/icc/ghostscript/default_cmyk.icc", false},
        {"colprof FOGRA29", VH_LUT_PROFILES_DIR "/fogra29_v2.icc", false},
    };
    const std::vector<std::pair<int32_t, std::string>> menu = {
        {7, "File/Save\tCtrl-S"},
        {9, "File/Save Copy..."},
        {14, "Edit/Copy\tCtrl-C"},
        {13, "Edit/Cut\tCtrl-X"},
        {15, "Edit/Paste\tCtrl-V"},
        {16, "Edit/Delete"},
        {0, "Edit/-"},
        {4990, "Edit/Signature..."},
        {4999, "View/Header"},
    };
    for (const OpenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<ViewICCDumpTag> oracle =
            row.version4 ? ViewICCPythonTags(row.path) : ViewICCIccdumpTags(row.path);
        ASSERT_FALSE(oracle.empty());
        VhViewICCFakeWindow window;
        auto* model = new VhAppViewICCWindow("ICC View");
        const int32_t handle = model->GetHandle();
        model->OpenWindow();
        VhViewICCSend(VhOpen, handle, 0, row.path);

        const std::vector<VhUIRecorder::Message>& sent = window.ui.messages;
        size_t at = 0;
        ASSERT_GE(sent.size(), 1 + menu.size() + 1 + oracle.size() + 4);
        EXPECT_EQ(sent[at].command, 4980);
        EXPECT_EQ(sent[at].target, 0);
        EXPECT_EQ(sent[at].value1, handle);
        ++at;
        for (const auto& entry : menu)
        {
            EXPECT_EQ(sent[at].command, VhAddTool);
            EXPECT_EQ(sent[at].target, handle);
            EXPECT_EQ(sent[at].value1, entry.first);
            EXPECT_EQ(sent[at].text, entry.second);
            ++at;
        }
        EXPECT_EQ(sent[at].command, VhViewICCAddTag);
        EXPECT_EQ(sent[at].text, "");
        ++at;
        for (const ViewICCDumpTag& tag : oracle)
        {
            EXPECT_EQ(sent[at].command, VhViewICCAddTag);
            std::string info;
            EXPECT_EQ(ViewICCTagFields(sent[at].text, &info), tag.fields);
            EXPECT_EQ(info, tag.info);
            ++at;
        }
        EXPECT_EQ(sent[at].command, VhViewICCOpenHeader);
        EXPECT_EQ(sent[at].target, handle);
        const int32_t headerPanel = sent[at].value1;
        ++at;
        EXPECT_EQ(sent[at].command, VhViewICCHeader);
        EXPECT_EQ(sent[at].target, headerPanel);
        EXPECT_EQ(sent[at].text.rfind("Size:", 0), 0u) << sent[at].text;
        EXPECT_NE(sent[at].text.find(std::to_string(std::filesystem::file_size(row.path))),
                  std::string::npos);
        ++at;
        EXPECT_EQ(sent[at].command, VhWindowTitle);
        EXPECT_EQ(sent[at].text, std::filesystem::path(row.path).filename().string());
        ++at;
        EXPECT_EQ(sent[at].command, VhViewICCProfileInfo);
        EXPECT_EQ(sent[at].text, "ProfileID: " + ViewICCPythonProfileID(row.path));
        EXPECT_EQ(sent.size(), at + 1);

        VhViewICCSend(VhCloseWindow, handle);
        EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    }
}
