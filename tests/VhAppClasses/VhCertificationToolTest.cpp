#include "VhCertificationTool.h"

#include "VhGlobalData.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> CertificationToolLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A stand-in for the measurement chart: keywords and the classes of its data blocks, kept in a
// "KEY=VALUE" text file.
class FakeChart
{
public:
    int32_t FindDataType(VhColorType type) const
    {
        if (type == VhColorClassDevice && device) return VhColorTypeCMYK;
        if (type == VhColorClassCIE && cie) return VhColorTypeLab;
        return 0;
    }
    VhString GetKeyword(const char* key, const char* fallback) const
    {
        const auto found = keywords.find(key);
        return found == keywords.end() ? VhString(fallback) : VhString(found->second.c_str());
    }
    void SetKeyword(const char* key, const VhString& value) { keywords[key] = value.CStr(); }
    VhFileSpec GetFileSpec() const { return spec; }
    void ReadFile(const VhFileSpec& file)
    {
        spec = file;
        for (const std::string& line :
             CertificationToolLines(VhReadTestFile(file.GetPath().CStr())))
        {
            const size_t equal = line.find('=');
            if (equal == std::string::npos) throw VhError(VhFormatErr, "chart", __FILE__, __LINE__);
            const std::string key = line.substr(0, equal);
            const std::string value = line.substr(equal + 1);
            if (key == "DATA")
            {
                device = value.find("DCS") != std::string::npos;
                cie = value.find("CIE") != std::string::npos;
            }
            else
                keywords[key] = value;
        }
    }
    void WriteFile(const VhFileSpec& file) const
    {
        std::ofstream out(file.GetPath().CStr());
        out << "DATA=" << (device ? "DCS," : "") << (cie ? "CIE" : "") << "\n";
        for (const auto& [key, value] : keywords)
            out << key << "=" << value << "\n";
    }

    bool device = false;
    bool cie = false;
    std::map<std::string, std::string> keywords;
    VhFileSpec spec;
};

// The tool: a script that records its arguments, its folder and the reference it was given, and
// writes the output its mode asks for.
const char* const ToolScript = R"(#!/bin/sh
printf '%s\n' "$@" > args.txt
pwd > cwd.txt
out=""
ref=""
while [ $# -gt 0 ]; do
  case "$1" in
    -o|-Wo) out="$2"; shift ;;
    -w) ref="$2"; shift ;;
  esac
  shift
done
[ -n "$ref" ] && cp "$ref" reference-seen.txt
case "$VH_FAKE_TOOL_MODE" in
  measure) printf 'DATA=DCS,CIE\nUSED_WEDGE=  Wedge 7  \nFILE_DESCRIPTOR=\nDESCRIPTOR= Desc \nCREATED=20260102 10-00\n' > "$out" ;;
  nowedge) printf 'DATA=DCS,CIE\n' > "$out" ;;
  nocie) printf 'DATA=DCS\n' > "$out" ;;
  garbage) printf 'no keyword here\n' > "$out" ;;
  fail) exit 3 ;;
esac
exit 0
)";

class VhCertificationToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = VhTestFolder();
        fs::create_directories(root / "out");
        tool = root / "tool" / "Zomta";
        VhWriteTestFile(tool, ToolScript);
        fs::permissions(tool, fs::perms::owner_all);
        VhGlobalDataSetString(VhCertificationToolPathKey, tool.string().c_str());
    }
    void TearDown() override
    {
        VhGlobalDataSetString(VhCertificationToolPathKey, "");
        VhGlobalDataSetString(VhCertificationToolKeyRuleKey, VhCertificationToolDefaultKeyRule);
        unsetenv("VH_FAKE_TOOL_MODE");
    }
    VhString OutFolder() const { return VhString((root / "out").string().c_str()); }
    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path tool;
};
} // namespace

TEST(VhCertificationTool, ArgumentVector)
{
    struct Row
    {
        const char* name;
        const char* reference;
        bool option;
        int32_t number;
        const char* extra;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"plain", "", false, -1, "", {"/t/Zomta", "-o", "/o/out.txt", "-k20261213"}},
        {"reference, option and number",
         "/o/out-Reference.txt",
         true,
         1000,
         "",
         {"/t/Zomta", "-w", "/o/out-Reference.txt", "-Wo", "/o/out.txt", "-M1000", "-k20261213"}},
        {"number 0 gives no -M", "", false, 0, "", {"/t/Zomta", "-o", "/o/out.txt", "-k20261213"}},
        {"extra arguments split, quotes honoured, nothing reaches a shell",
         "",
         false,
         -1,
         "-x \"a b\" ;rm",
         {"/t/Zomta", "-o", "/o/out.txt", "-k20261213", "-x", "a b", ";rm"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec reference;
        reference.SetPath(row.reference);
        const std::vector<VhString> arguments =
            VhCertificationArguments(VhFileSpec("/t/Zomta"), reference, VhFileSpec("/o/out.txt"),
                                     row.option, row.number, 20261213, row.extra);
        std::vector<std::string> got;
        for (const VhString& argument : arguments)
            got.emplace_back(argument.CStr());
        EXPECT_EQ(got, row.expected);
    }
}

TEST(VhCertificationTool, KeyRuleIsASetting)
{
    struct Row
    {
        const char* name;
        const char* rule;
        int32_t key; // 0: VhArgErr or an evaluation error expected
    };
    const Row rows[] = {
        {"default rule: the date as a number", VhCertificationToolDefaultKeyRule, 20261213},
        {"own rule", "(year-2000)*372+month*31+day", 26 * 372 + 12 * 31 + 13},
        {"fraction truncated", "day/2", 6},
        {"zero is not positive", "year-year", 0},
        {"beyond 31 bits", "year*1e7", 0},
        {"not a number", "sqrt(0-day)", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGlobalDataSetString(VhCertificationToolKeyRuleKey, row.rule);
        const VhDateTime date(2026, 12, 13);
        if (row.key)
            EXPECT_EQ(VhCertificationToolKey(date), row.key);
        else
            EXPECT_NE(VhErrorCodeOf([&] { VhCertificationToolKey(date); }), 0);
    }
    VhGlobalDataSetString(VhCertificationToolKeyRuleKey, VhCertificationToolDefaultKeyRule);
}

TEST(VhCertificationTool, FileNames)
{
    const VhDateTime now(2026, 12, 13, 9, 8, 7);
    EXPECT_STREQ(VhCertificationOutputSpec("/o", "Proof.txt", now).GetPath().CStr(),
                 "/o/Proof_20261213_09-08-07.txt");
    EXPECT_STREQ(VhCertificationOutputSpec("/o", "", now).GetPath().CStr(),
                 "/o/__tmp_20261213_09-08-07.txt");
    EXPECT_STREQ(VhCertificationOutputSpec("/o", "a:b", now).GetPath().CStr(),
                 "/o/a_b_20261213_09-08-07.txt");
    const VhFileSpec output("/o/Proof_20261213_09-08-07.txt");
    EXPECT_STREQ(VhCertificationReferenceSpec(output).GetPath().CStr(),
                 "/o/Proof_20261213_09-08-07-Reference.txt");

    struct Row
    {
        const char* name;
        const char* outputName;
        const char* wedge;
        const char* descriptor;
        const char* created;
        const char* expected;
    };
    const Row rows[] = {
        {"output name wins", "Mine", "W", "D", "C", "/o/Mine.txt"},
        {"wedge and creation stamp", "", "W", "D", "C1", "/o/W_C1.txt"},
        {"descriptor stands in for the wedge", "", "", "D", "C1", "/o/D_C1.txt"},
        {"no creation stamp: now", "", "W", "", "", "/o/W_20261213 09-08-07.txt"},
        {"neither wedge nor descriptor: now", "", "", "", "C1", "/o/20261213 09-08-07.txt"},
        {"wedge name made a valid file name", "", "A/B", "", "x:y", "/o/A_B_x_y.txt"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(VhCertificationResultSpec(output, row.outputName, row.wedge, row.descriptor,
                                               row.created, now)
                         .GetPath()
                         .CStr(),
                     row.expected);
    }
}

TEST_F(VhCertificationToolTest, MeasurementRunWithReference)
{
    setenv("VH_FAKE_TOOL_MODE", "measure", 1);
    FakeChart chart;
    chart.device = true;
    chart.keywords["FILE_DESCRIPTOR"] = "unknown";
    chart.spec.SetPath("/charts/FOGRA39.txt");
    VhFileSpec result;
    const VhFileSpec returned =
        VhRunCertificationTool(result, OutFolder(), "", chart, false, 1000, "-v");
    EXPECT_EQ(returned, result);
    EXPECT_STREQ(result.GetFileName().CStr(), "Wedge 7_20260102 10-00.txt");

    // The reference was the chart, named after its file, and it is gone after the run.
    EXPECT_NE(VhReadTestFile(root / "tool/reference-seen.txt").find("FILE_DESCRIPTOR=FOGRA39"),
              std::string::npos);
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"Wedge 7_20260102 10-00.txt"});
    EXPECT_EQ(CertificationToolLines(VhReadTestFile(root / "tool/cwd.txt")),
              std::vector<std::string>{fs::canonical(root / "tool").string()});

    const std::vector<std::string> args =
        CertificationToolLines(VhReadTestFile(root / "tool/args.txt"));
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[0], "-w");
    EXPECT_NE(args[1].find("-Reference.txt"), std::string::npos);
    EXPECT_EQ(args[2], "-o");
    EXPECT_EQ(args[4], "-M1000");
    EXPECT_EQ(args[5].rfind("-k", 0), 0u);
    EXPECT_EQ(args[6], "-v");

    FakeChart stored;
    stored.ReadFile(result);
    EXPECT_EQ(stored.keywords["DESCRIPTOR"], "Wedge 7_20260102 10-00");
}

TEST_F(VhCertificationToolTest, NoReferenceWithoutDeviceValues)
{
    setenv("VH_FAKE_TOOL_MODE", "nowedge", 1);
    FakeChart chart;
    chart.cie = true;
    VhFileSpec result;
    VhRunCertificationTool(result, OutFolder(), "Proof", chart, true, -1, "");
    EXPECT_STREQ(result.GetFileName().CStr(), "Proof.txt");
    EXPECT_FALSE(fs::exists(root / "tool/reference-seen.txt"));
    const std::vector<std::string> args =
        CertificationToolLines(VhReadTestFile(root / "tool/args.txt"));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "-Wo");
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"Proof.txt"});
}

TEST_F(VhCertificationToolTest, Failures)
{
    struct Row
    {
        const char* name;
        const char* mode;
        bool installed;
        int32_t code;
        std::vector<std::string> left; // files left in the output folder
    };
    const Row rows[] = {
        {"tool not installed", "measure", false, VhNotFound, {}},
        {"tool fails", "fail", true, VhSystemError, {}},
        {"no output: a failure, not a cancel", "none", true, VhNoMeasurementData, {}},
        {"output without CIE data", "nocie", true, VhNoMeasurementData, {}},
        {"unreadable output stays for inspection", "garbage", true, VhFormatErr, {"*"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove_all(root / "out");
        fs::create_directories(root / "out");
        setenv("VH_FAKE_TOOL_MODE", row.mode, 1);
        VhGlobalDataSetString(VhCertificationToolPathKey,
                              row.installed ? tool.string().c_str() : "");
        FakeChart chart;
        chart.device = true;
        VhFileSpec result;
        EXPECT_EQ(VhErrorCodeOf(
                      [&]
                      { VhRunCertificationTool(result, OutFolder(), "", chart, false, -1, ""); }),
                  row.code);
        // The reference never outlives the run.
        EXPECT_EQ(OutFiles().size(), row.left.size());
    }
}
