#include "VhAppProfileMgr.h"
#include "VhAppProfileMgrTestTools.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kChartLutDir = VH_LUT_PROFILES_DIR;

// colprof's FOGRA29 profile with another device class and data colour space in its header.
void ChartWriteHeaderVariant(const fs::path& path, const char* deviceClass, const char* space)
{
    std::string bytes = VhReadTestFile(kChartLutDir + "/fogra29_v2.icc");
    bytes.replace(12, 4, deviceClass);
    bytes.replace(16, 4, space);
    VhWriteTestFile(path, bytes);
}

// A copy of the profile in a folder of its own, which becomes the only installed one.
fs::path ChartInstallCopy(const std::string& folderName, const fs::path& source)
{
    const fs::path folder = VhTestFolder() / folderName;
    fs::create_directories(folder);
    const fs::path copy = folder / source.filename();
    fs::copy_file(source, copy);
    VhInstallOnlyProfileFolder(folder);
    return copy;
}

VhObjectPtr<VhAppProfileMgrWindow> ChartOpen(const fs::path& path)
{
    auto model = VhNewProfileMgr();
    try
    {
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, path.string());
    }
    catch (...)
    {
        // A header variant keeps tables of another colour space, which later panels of the
        // update refuse; the chart list is sent before them.
    }
    return model;
}

// The polylines of a graph script: per "c" line one curve of (x, y) points.
std::vector<std::vector<std::pair<double, double>>> ChartPolylines(const std::string& script)
{
    std::vector<std::vector<std::pair<double, double>>> curves;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "c") curves.emplace_back();
        if ((command == "m" || command == "l") && !curves.empty())
        {
            double x = 0.0;
            double y = 0.0;
            words >> x >> y;
            curves.back().emplace_back(x, y);
        }
    }
    return curves;
}

// The path commands of each curve of a graph script, one letter a point ("m" or "l").
std::vector<std::string> ChartPathCommands(const std::string& script)
{
    std::vector<std::string> curves;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("c ", 0) == 0) curves.emplace_back();
        if ((line.rfind("m ", 0) == 0 || line.rfind("l ", 0) == 0) && !curves.empty())
            curves.back() += line[0];
    }
    return curves;
}

// LittleCMS's RGB values (0..1) of the 101 grays from Lab black to white, or white to black.
std::vector<std::array<double, 3>> ChartLittleCMSGrays(const fs::path& profile, bool whiteFirst)
{
    std::vector<std::array<double, 3>> grays;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE rgb = cmsOpenProfileFromFile(profile.c_str(), "r");
    cmsHTRANSFORM toRgb = rgb ? cmsCreateTransform(lab, TYPE_Lab_DBL, rgb, TYPE_RGB_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC, 0)
                              : nullptr;
    for (int k = 0; toRgb && k <= 100; ++k)
    {
        const cmsCIELab in = {whiteFirst ? 100.0 - k : double(k), 0.0, 0.0};
        std::array<double, 3> out{};
        cmsDoTransform(toRgb, &in, out.data(), 1);
        grays.push_back(out);
    }
    if (toRgb) cmsDeleteTransform(toRgb);
    if (rgb) cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
    return grays;
}

std::string ChartRepeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The graph messages of one ShowChart: "clear", the scripts, "show".
std::vector<VhUIRecorder::Message> ChartShow(VhAppProfileMgrWindow& model, VhUIRecorder& ui,
                                             int32_t code)
{
    const std::vector<int32_t>& codes = model.GetChartCodes();
    int32_t index = -1;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) index = int32_t(i);
    EXPECT_GE(index, 0) << code;
    ui.messages.clear();
    VhSendToProfileMgr(model, VhProfileMgrCurve, index);
    return ui.WithCommand(VhGraphCmd);
}

// The script of a chart: through the list and ShowChart when the list offers the code, else (the
// saturation intent, which the list leaves out) straight from the builder.
std::string ChartScriptOf(VhAppProfileMgrWindow& model, VhUIRecorder& ui, int32_t code)
{
    const std::vector<int32_t>& codes = model.GetChartCodes();
    if (std::find(codes.begin(), codes.end(), code) != codes.end())
    {
        const std::vector<VhUIRecorder::Message> sent = ChartShow(model, ui, code);
        EXPECT_EQ(sent.size(), 3u);
        if (sent.size() != 3u) return std::string();
        EXPECT_EQ(sent[0].text, "clear");
        EXPECT_EQ(sent[2].text, "show");
        EXPECT_EQ(sent[2].value1, code);
        return sent[1].text;
    }
    ui.messages.clear();
    VhICCProfile& profile = model.GetProfile();
    if (code <= 104)
    {
        VhObjectPtr<VhTrafo> trafo(profile.CreatePCSToDeviceTrafo(code - 100), true);
        model.DrawRampChart(trafo.Get(), VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0),
                            VhVector(3, VhColorTypeLab, 0.0, 0.0, 0.0), "White", "Black");
    }
    else
    {
        VhObjectPtr<VhTrafo> trafo(
            profile.CreateDeviceToPCSTrafo(code - 105, VhICCOwnTables, nullptr), true);
        model.DrawSpiderChart(trafo.Get());
    }
    const std::vector<VhUIRecorder::Message> sent = ui.WithCommand(VhGraphCmd);
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? std::string() : sent[0].text;
}

// xicclu's answers (0..1 device values, or Lab) for the input lines.
std::vector<std::vector<double>> ChartXicclu(const std::string& options, const fs::path& profile,
                                             const std::string& input)
{
    const fs::path inputFile = VhTestFolder() / "xicclu-in.txt";
    VhWriteTestFile(inputFile, input);
    const VhCommandResult result = VhRunCommand("xicclu -v0 " + options + " " + VhQuoted(profile) +
                                                " < " + VhQuoted(inputFile));
    EXPECT_EQ(result.status, 0);
    std::vector<std::vector<double>> rows;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::vector<double> row;
        for (double value = 0.0; words >> value;)
            row.push_back(value);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// A gray printer profile made by LittleCMS: paper of lightness Y = white (D50's chromaticity) and
// the tone curve Y = black + (1 - black) x^gamma of the ICC gray value x (1 = no ink).
void ChartWriteGrayPress(const fs::path& path, double gamma, double black, double white)
{
    cmsCIExyY paper = *cmsD50_xyY();
    paper.Y = white;
    const double parameters[] = {gamma, std::pow(1.0 - black, 1.0 / gamma), 0.0, black};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 3, parameters);
    cmsHPROFILE profile = cmsCreateGrayProfile(&paper, curve);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    ASSERT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
}

// A device link of seven inks made by LittleCMS with identity curves, and with a colorant table
// of the names when they are given.
void ChartWriteIdentityLink(const fs::path& path, const std::vector<std::string>* names)
{
    cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[7];
    for (cmsToneCurve*& curve : curves)
        curve = identity;
    cmsHPROFILE profile = cmsCreateLinearizationDeviceLink(cmsSig7colorData, curves);
    ASSERT_NE(profile, nullptr);
    if (names)
    {
        cmsNAMEDCOLORLIST* colorants = cmsAllocNamedColorList(nullptr, 7, 0, "", "");
        for (const std::string& name : *names)
        {
            cmsUInt16Number pcs[3] = {0x8000, 0x8000, 0x8000};
            cmsAppendNamedColor(colorants, name.c_str(), pcs, nullptr);
        }
        EXPECT_TRUE(cmsWriteTag(profile, cmsSigColorantTableTag, colorants));
        cmsFreeNamedColorList(colorants);
    }
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
    cmsFreeToneCurve(identity);
}

// CIE lightness of a relative luminance (white 1) and back.
double ChartLightness(double y)
{
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

double ChartLuminance(double l)
{
    return l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l * 27.0 / 24389.0;
}

// The texts and places of a chart's "t" lines, as the pane reads them (quotes that keep a text with
// blanks one argument removed), and whether the alignments before them are those of a curve chart.
std::vector<std::string> ChartAxisTexts(const std::string& script)
{
    std::vector<std::string> texts;
    std::vector<std::string> alignments;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("al ", 0) == 0) alignments.push_back(line);
        if (line.rfind("t ", 0) != 0) continue;
        std::string text = line.substr(2);
        text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
        texts.push_back(text);
    }
    EXPECT_EQ(alignments, (std::vector<std::string>{"al 0 4", "al 2 4", "al 1 4", "al 1 3",
                                                    "al 1 2", "al 1 4", "al 0 3"}));
    return texts;
}

// The curve of a chart: its y values at x = 0, 1, ..., 100.
std::vector<double> ChartCurveValues(const std::vector<std::pair<double, double>>& curve)
{
    std::vector<double> values;
    for (const auto& point : curve)
        values.push_back(point.second);
    return values;
}

struct GrayRampRow
{
    int32_t code;
    // The axis labels and their places: x left, middle and right, y bottom, middle and top.
    std::vector<std::string> labels;
    // The plotted value (0..100) at step k of the ramp, worked out from the profile's curve.
    std::function<double(int32_t)> value;
};

struct ChartListRow
{
    const char* name;
    const char* deviceClass;
    const char* space;
    std::vector<int32_t> codes;
};
} // namespace

TEST(VhAppProfileMgrCharts, ListPerClassAndSpace)
{
    const fs::path folder = VhTestFolder() / "chartlist";
    fs::create_directories(folder);
    const ChartListRow rows[] = {
        {"cmyk_printer", "prtr", "CMYK", {100,    104,    101,    103,    0,      113,
                                          0,      105,    106,    108,    0,      109,
                                          110,    0,      0x0B01, 0x0C01, 0x0D01, 0x0201,
                                          0x0301, 0x0401, 0x0501, 0x0F01}},
        {"rgb_monitor",
         "mntr",
         "RGB ",
         {111, 112, 0, 100, 0, 105, 106, 108, 0, 0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401,
          0x0501}},
        {"gray_printer", "prtr", "GRAY", {100, 104, 101, 103, 0, 113, 0, 109, 110, 0, 0x0501}},
        {"cmyk_link",
         "link",
         "CMYK",
         {0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401, 0x0501, 0x0E01, 0x0F01}},
        {"seven_link",
         "link",
         "7CLR",
         {0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401, 0x0501, 0x0601, 0x0701, 0x0801, 0x0E01,
          0x0F01, 0x0A01}},
        {"lab_abstract", "abst", "Lab ", {0x1110, 0x1312}},
        {"cmyk_abstract", "abst", "CMYK", {}},
        // Two channels: neither spider nor linearity charts.
        {"two_printer", "prtr", "2CLR", {100, 104, 101, 103, 0, 113, 0, 109, 110, 0}},
        {"two_link", "link", "2CLR", {}},
        // Three device channels: the white ramps without the four-ink ones.
        {"rgb_link", "link", "RGB ", {0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401, 0x0501}},
        // One colorant beyond the four, then two: all inks from six on.
        {"five_link",
         "link",
         "5CLR",
         {0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401, 0x0501, 0x0601, 0x0E01, 0x0F01}},
        {"six_link",
         "link",
         "6CLR",
         {0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401, 0x0501, 0x0601, 0x0701, 0x0E01, 0x0F01,
          0x0A01}},
        // The colorant ramps stop at the eighth channel.
        {"nine_link",
         "link",
         "9CLR",
         {0x0B01, 0x0C01, 0x0D01, 0x0201, 0x0301, 0x0401, 0x0501, 0x0601, 0x0701, 0x0801, 0x0901,
          0x0E01, 0x0F01, 0x0A01}},
        // Densities are neither CIE nor device values.
        {"density_link", "link", "DENS", {}},
    };
    for (const ChartListRow& row : rows)
        ChartWriteHeaderVariant(folder / (std::string(row.name) + ".icc"), row.deviceClass,
                                row.space);
    VhInstallOnlyProfileFolder(folder);
    for (const ChartListRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhObjectPtr<VhAppProfileMgrWindow> model =
            ChartOpen(folder / (std::string(row.name) + ".icc"));
        EXPECT_EQ(model->GetChartCodes(), row.codes);
        const std::vector<VhUIRecorder::Message> list = ui.WithCommand(VhProfileMgrCurve);
        ASSERT_EQ(list.size(), row.codes.size() + 1);
        EXPECT_EQ(list[0].value1, -1);
        EXPECT_EQ(list[0].text, "");
        for (size_t i = 0; i < row.codes.size(); ++i)
        {
            EXPECT_EQ(list[i + 1].value1, int32_t(i));
            EXPECT_EQ(list[i + 1].text.empty(), false);
            if (row.codes[i] == 0)
            {
                EXPECT_EQ(list[i + 1].text, "--------------------");
            }
        }
    }

    // A selected separator falls back to the first entry without a selection message.
    fs::copy_file(kChartLutDir + "/fogra29_v2.icc", folder / "fogra29_v2.icc");
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(folder / "fogra29_v2.icc");
    ASSERT_EQ(model->GetChartCodes()[4], 0);
    ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrCurve, 4);
    const std::vector<VhUIRecorder::Message> separator = ui.WithCommand(VhGraphCmd);
    ASSERT_EQ(separator.size(), 2u);
    EXPECT_EQ(separator[0].text, "clear");
    EXPECT_EQ(separator[1].text, "show");
    EXPECT_EQ(separator[1].value1, 0);
    ui.messages.clear();
    VhSendToProfileMgr(*model, VhUpdateICCProfiles, 0);
    EXPECT_EQ(model->GetChartIndex(), 0);
    for (const VhUIRecorder::Message& message : ui.WithCommand(VhProfileMgrCurve))
        EXPECT_FALSE(message.value1 >= 0 && message.text.empty()) << message.value1;
    // A selection beyond the list leaves the pane cleared.
    ui.messages.clear();
    VhSendToProfileMgr(*model, VhProfileMgrCurve, 99);
    const std::vector<VhUIRecorder::Message> beyond = ui.WithCommand(VhGraphCmd);
    ASSERT_EQ(beyond.size(), 1u);
    EXPECT_EQ(beyond[0].text, "clear");
}

TEST(VhAppProfileMgrCharts, RampAndSpiderBesideXicclu)
{
    const fs::path profile = ChartInstallCopy("chartramps", kChartLutDir + "/fogra29_v2.icc");
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(profile);

    struct RampRow
    {
        int32_t code;
        const char* intent;
    };
    const RampRow ramps[] = {{100, "-ip"}, {101, "-ir"}, {102, "-is"}};
    std::string lightness;
    for (int i = 0; i <= 100; ++i)
        lightness += std::to_string(100 - i) + " 0 0\n";
    for (const RampRow& ramp : ramps)
    {
        SCOPED_TRACE(ramp.code);
        const std::string script = ChartScriptOf(*model, ui, ramp.code);
        EXPECT_TRUE(VhTestContains(script, "t White 0 -1\n"));
        const auto curves = ChartPolylines(script);
        const auto oracle = ChartXicclu(std::string("-fb -pl ") + ramp.intent, profile, lightness);
        ASSERT_EQ(curves.size(), 4u);
        ASSERT_EQ(oracle.size(), 101u);
        for (size_t c = 0; c < 4; ++c)
        {
            ASSERT_EQ(curves[c].size(), 101u);
            for (size_t i = 0; i <= 100; ++i)
                EXPECT_NEAR(curves[c][i].second, 100.0 * oracle[i][c], 0.5)
                    << "channel " << c << " step " << i;
        }
    }

    // Spider points: HSV samples as CMYK through the device-to-PCS table.
    std::string devices;
    std::vector<std::pair<double, double>> hsv;
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i <= 5; ++i)
            hsv.emplace_back(k * 60.0, 20.0 * i);
    for (int j = 1; j <= 5; ++j)
        for (int i = 0; i <= 24; ++i)
            hsv.emplace_back((i % 24) * 15.0, j * 20.0);
    for (const auto& [hue, saturation] : hsv)
    {
        const VhVector cmyk =
            VhConvertColor(VhColorTypeCMYK, VhVector(3, VhMakeColorType('H', 'S', 'V', ' '), hue,
                                                     saturation, 100.0));
        std::ostringstream line;
        for (int32_t c = 0; c < 4; ++c)
            line << cmyk[c] / VhColorChannelMax(VhColorTypeCMYK, c) << ' ';
        devices += line.str() + "\n";
    }
    std::string spiderFrame = "o 255\nbc 242 242 242\nr -140 -130 121 121\ngrid on\ngridrange -120 "
                              "-120 120 120\nclear\nal 1 3\nt a 119 1\nal 0 4\nt b 1 119\nal 2 4\n";
    for (int v = -100; v <= 100; v += 20)
        spiderFrame += "t " + std::to_string(v) + " " + std::to_string(v) + " -121\n";
    spiderFrame += "al 1 2\n";
    for (int v = -100; v <= 100; v += 20)
        spiderFrame += "t " + std::to_string(v) + " -121 " + std::to_string(v) + "\n";
    spiderFrame += "al 0 3\nc 150 112 75\n";
    const RampRow spiders[] = {{105, "-ip"}, {106, "-ir"}, {107, "-is"}};
    for (const RampRow& spider : spiders)
    {
        SCOPED_TRACE(spider.code);
        const std::string script = ChartScriptOf(*model, ui, spider.code);
        // The a*b* frame with its scale every 20 along both axes, then six spokes of six points
        // and five rings of 25.
        EXPECT_EQ(script.substr(0, spiderFrame.size()), spiderFrame);
        EXPECT_EQ(ChartPathCommands(script),
                  (std::vector<std::string>{ChartRepeat("m" + std::string(5, 'l'), 6),
                                            ChartRepeat("m" + std::string(24, 'l'), 5)}));
        const auto curves = ChartPolylines(script);
        ASSERT_EQ(curves.size(), 2u);
        std::vector<std::pair<double, double>> points = curves[0];
        points.insert(points.end(), curves[1].begin(), curves[1].end());
        const auto oracle = ChartXicclu(std::string("-ff -pl ") + spider.intent, profile, devices);
        ASSERT_EQ(points.size(), oracle.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_NEAR(points[i].first, oracle[i][1], 0.5) << i;
            EXPECT_NEAR(points[i].second, oracle[i][2], 0.5) << i;
        }
    }
}

TEST(VhAppProfileMgrCharts, GrayBalanceBesideXiccluInverse)
{
    const fs::path profile = ChartInstallCopy("chartgraybalance", kChartLutDir + "/fogra29_v2.icc");
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(profile);
    const auto curves = ChartPolylines(ChartScriptOf(*model, ui, 113));
    ASSERT_EQ(curves.size(), 4u);
    std::string lightness;
    for (int i = 0; i <= 100; ++i)
        lightness += std::to_string(100 - i) + " 0 0\n";
    // Cyan, magenta and yellow without black; the black of the most-black inverse.
    const auto noBlack = ChartXicclu("-fif -ir -k z -pl", profile, lightness);
    const auto fullBlack = ChartXicclu("-fif -ir -k x -pl", profile, lightness);
    ASSERT_EQ(noBlack.size(), 101u);
    ASSERT_EQ(fullBlack.size(), 101u);
    for (size_t i = 5; i <= 80; ++i)
    {
        SCOPED_TRACE(100 - i);
        // Below the darkest black-free colour xicclu adds black: out of that inverse's gamut.
        const bool blackFree = noBlack[i][3] == 0.0 && noBlack[i][0] < 1.0 && noBlack[i][1] < 1.0 &&
                               noBlack[i][2] < 1.0;
        for (size_t c = 0; c < 3 && blackFree; ++c)
            EXPECT_NEAR(curves[c][i].second, 100.0 * noBlack[i][c], 2.0) << "channel " << c;
        // Near full black the black-only path leaves the gamut and the inverses clip apart.
        if (fullBlack[i][3] < 0.95)
        {
            EXPECT_NEAR(curves[3][i].second, 100.0 * fullBlack[i][3], 2.0) << "black";
        }
    }

    // Relative colorimetric with black-point compensation stands beside LittleCMS's: both find
    // the same black point of this press.
    const auto bpc = ChartPolylines(ChartScriptOf(*model, ui, 104));
    ASSERT_EQ(bpc.size(), 4u);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE press = cmsOpenProfileFromFile(profile.c_str(), "r");
    ASSERT_NE(press, nullptr);
    cmsHTRANSFORM toPress =
        cmsCreateTransform(lab, TYPE_Lab_DBL, press, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_BLACKPOINTCOMPENSATION);
    ASSERT_NE(toPress, nullptr);
    double largest = 0.0;
    for (size_t i = 0; i <= 100; ++i)
    {
        const cmsCIELab in = {100.0 - double(i), 0.0, 0.0};
        double cmyk[4];
        cmsDoTransform(toPress, &in, cmyk, 1);
        for (size_t c = 0; c < 4; ++c)
            largest = std::max(largest, std::fabs(bpc[c][i].second - cmyk[c]));
    }
    std::printf("Gray (Relative+BPC): largest difference to LittleCMS %.2f plotted units\n",
                largest);
    EXPECT_LT(largest, 0.5);
    cmsDeleteTransform(toPress);
    cmsCloseProfile(press);
    cmsCloseProfile(lab);

    // The absolute spider chart differs between the intents of the tools: its shape only.
    const auto absolute = ChartPolylines(ChartScriptOf(*model, ui, 108));
    ASSERT_EQ(absolute.size(), 2u);
    EXPECT_EQ(absolute[0].size(), 36u);
    EXPECT_EQ(absolute[1].size(), 125u);
}

TEST(VhAppProfileMgrCharts, VideoCardCurvesBesideLittleCMS)
{
    const fs::path folder = VhTestFolder() / "chartvcgt";
    fs::create_directories(folder);
    const fs::path profile = folder / "Gamma5000K.icc";
    fs::copy_file("/usr/share/color/icc/colord/Gamma5000K.icc", profile);
    fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", folder / "sRGB.icc");
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(profile);
    const std::vector<VhUIRecorder::Message> sent = ChartShow(*model, ui, 111);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].value1, 111);
    const auto curves = ChartPolylines(sent[1].text);
    ASSERT_EQ(curves.size(), 3u);

    cmsHPROFILE lcms = cmsOpenProfileFromFile(profile.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    const auto* vcgt = static_cast<cmsToneCurve**>(cmsReadTag(lcms, cmsSigVcgtTag));
    ASSERT_NE(vcgt, nullptr);
    for (size_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        ASSERT_EQ(curves[c].size(), 256u);
        for (const auto& [x, y] : curves[c])
            EXPECT_NEAR(y, 100.0 * cmsEvalToneCurveFloat(vcgt[c], float(x / 100.0)), 0.5) << x;
    }
    cmsCloseProfile(lcms);

    // Without the tag: "clear", then "show" and no script.
    VhObjectPtr<VhAppProfileMgrWindow> plain = ChartOpen(folder / "sRGB.icc");
    const std::vector<VhUIRecorder::Message> none = ChartShow(*plain, ui, 111);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].text, "clear");
    EXPECT_EQ(none[1].text, "show");
    EXPECT_EQ(none[1].value1, 111);
}

TEST(VhAppProfileMgrCharts, ToneValueIncreaseAndEmptyCharts)
{
    const fs::path folder = VhTestFolder() / "charttvi";
    fs::create_directories(folder);
    const fs::path press = folder / "fogra29_v2.icc";
    fs::copy_file(kChartLutDir + "/fogra29_v2.icc", press);
    fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", folder / "sRGB.icc");
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;

    // CMYK: one curve per ink, no increase on paper; the colour-difference variant alike.
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(press);
    for (const int32_t code : {109, 110})
    {
        SCOPED_TRACE(code);
        const std::string script = ChartScriptOf(*model, ui, code);
        EXPECT_TRUE(VhTestContains(script, "t (TVI) -1 50\n"));
        const auto curves = ChartPolylines(script);
        ASSERT_EQ(curves.size(), 4u);
        for (const auto& curve : curves)
        {
            ASSERT_EQ(curve.size(), 101u);
            EXPECT_NEAR(curve.front().second, 50.0, 0.5);
            EXPECT_NEAR(curve.back().second, 50.0, 0.5);
        }
    }

    // RGB: three channels and the whole gray ramp as the fourth (black) curve.
    VhObjectPtr<VhAppProfileMgrWindow> rgb = ChartOpen(folder / "sRGB.icc");
    ui.messages.clear();
    VhObjectPtr<VhTrafo> trafo(rgb->GetProfile().CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                               true);
    rgb->DrawTVIChart(trafo.Get(), VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0),
                      VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0), false);
    const auto sent = ui.WithCommand(VhGraphCmd);
    ASSERT_EQ(sent.size(), 1u);
    const auto curves = ChartPolylines(sent[0].text);
    ASSERT_EQ(curves.size(), 4u);
    for (const auto& curve : curves)
        EXPECT_EQ(curve.size(), 101u);

    // Hardware calibration without values: axes, each channel's start point and no samples.
    const std::string hardware = ChartScriptOf(*rgb, ui, 112);
    for (const auto& curve : ChartPolylines(hardware))
        EXPECT_EQ(curve.size(), 1u);

    // A two-colour code without colours sends "clear" and "show" only; builders take no null.
    ui.messages.clear();
    rgb->DrawRampChart(nullptr, VhVector(), VhVector(), "a", "b");
    rgb->DrawSpiderChart(nullptr);
    rgb->DrawGrayBalanceChart(nullptr);
    rgb->DrawTVIChart(nullptr, VhVector(), VhVector(), true);
    rgb->DrawCalibrationChart(nullptr);
    EXPECT_TRUE(ui.WithCommand(VhGraphCmd).empty());
}

// Gray ramps and the two-colour ramp of a gray press, each value from the tone curve by hand:
// a lightness L of the ramp is the luminance Y(L) of the PCS, the press prints it with the ICC
// gray value x = ((Y - black) / (1 - black))^(1 / gamma), held within 0..1, and the chart shows
// the ink 1 - x.
TEST(VhAppProfileMgrCharts, GrayPressRampsFromItsToneCurve)
{
    const double gamma = 2.2;
    const double black = 0.04;
    const double white = 0.8;
    const fs::path folder = VhTestFolder() / "chartgraypress";
    fs::create_directories(folder);
    const fs::path press = folder / "graypress.icc";
    ChartWriteGrayPress(press, gamma, black, white);
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(press);
    ASSERT_EQ(model->GetChartCodes(),
              (std::vector<int32_t>{100, 104, 101, 103, 0, 113, 0, 109, 110, 0, 0x0501}));

    const auto ink = [=](double y)
    {
        return 100.0 *
               (1.0 - std::pow(std::clamp((y - black) / (1.0 - black), 0.0, 1.0), 1.0 / gamma));
    };
    const auto lightness = [](int32_t k) { return 100.0 - k; };
    // The press's absolute luminance for the ink t of the ramp from paper to solid.
    const auto printed = [=](double t)
    { return white * (black + (1.0 - black) * std::pow(1.0 - t, gamma)); };
    const double paperL = ChartLightness(printed(0.0));
    const double solidL = ChartLightness(printed(1.0));
    // Lab from white to black into the press's ink, in percent.
    const std::vector<std::string> ramp = {"White 0 -1", "(Lab) 50 -1",  "Black 99 -1",
                                           "  0% -1 1",  "(GRAY) -1 50", "100% -1 99"};
    const GrayRampRow rows[] = {
        {100, ramp, [&](int32_t k) { return ink(ChartLuminance(lightness(k))); }},
        {101, ramp, [&](int32_t k) { return ink(ChartLuminance(lightness(k))); }},
        // Absolute: the paper's white is the PCS white scaled by its luminance.
        {103, ramp, [&](int32_t k) { return ink(ChartLuminance(lightness(k)) / white); }},
        // Black-point compensation lifts the PCS black onto the press's black.
        {104, ramp,
         [&](int32_t k) { return ink(black + (1.0 - black) * ChartLuminance(lightness(k))); }},
        // Linearity from paper to solid: how far each step's lightness lies between both ends.
        {0x0501,
         {"White 0 -1", "(GRAY) 50 -1", "Black 99 -1", "0% -1 1", "(Lab) -1 50", "100% -1 99"},
         [&](int32_t k)
         { return 100.0 * (paperL - ChartLightness(printed(k / 100.0))) / (paperL - solidL); }},
    };
    for (const GrayRampRow& row : rows)
    {
        SCOPED_TRACE(row.code);
        const std::string script = ChartScriptOf(*model, ui, row.code);
        EXPECT_EQ(ChartAxisTexts(script), row.labels);
        // One curve: a move to its first point, then a line to each of the hundred others.
        EXPECT_EQ(ChartPathCommands(script), std::vector<std::string>{"m" + std::string(100, 'l')});
        const auto curves = ChartPolylines(script);
        ASSERT_EQ(curves.size(), 1u);
        const std::vector<double> values = ChartCurveValues(curves[0]);
        ASSERT_EQ(values.size(), 101u);
        for (int32_t k = 0; k <= 100; ++k)
            EXPECT_NEAR(values[size_t(k)], row.value(k), 0.15) << "step " << k;
    }
}

// The tone value increase of a gray press with the tone curve Y = black + (1 - black) x^gamma: at
// the ink t its tone value is (Y(paper) - Y(t)) / (Y(paper) - Y(solid)) = 1 - (1 - t)^gamma, and
// the chart plots that minus t, plus a half. Increases beyond a half either way stay at the
// border of the square.
TEST(VhAppProfileMgrCharts, ToneValueIncreaseOfAGrayPressHeldInTheSquare)
{
    struct Row
    {
        const char* name;
        double gamma;
        const char* file;
    };
    const Row rows[] = {
        {"strong gain, above the square", 8.0, "gain.icc"},
        {"strong loss, below the square", 0.1, "loss.icc"},
        {"none, on the middle line", 1.0, "linear.icc"},
    };
    const fs::path folder = VhTestFolder() / "charttvigray";
    fs::create_directories(folder);
    for (const Row& row : rows)
        ChartWriteGrayPress(folder / row.file, row.gamma, 0.04, 0.8);
    VhInstallOnlyProfileFolder(folder);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(folder / row.file);
        const auto curves = ChartPolylines(ChartScriptOf(*model, ui, 109));
        ASSERT_EQ(curves.size(), 1u);
        const std::vector<double> values = ChartCurveValues(curves[0]);
        ASSERT_EQ(values.size(), 101u);
        for (const double value : values)
        {
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 100.0);
        }
        // The chart samples every twentieth of the ramp; the curve passes through those samples.
        for (int32_t k = 0; k <= 20; ++k)
        {
            const double t = k / 20.0;
            const double increase = 1.0 - std::pow(1.0 - t, row.gamma) - t;
            EXPECT_NEAR(values[size_t(5 * k)], 100.0 * std::clamp(increase + 0.5, 0.0, 1.0), 0.15)
                << "at " << t;
        }
    }
}

// The two-colour ramps of an RGB display from white to each primary, secondary and black: how far
// each step's colour lies between both ends, by the Lab distances of LittleCMS's colours.
TEST(VhAppProfileMgrCharts, LinearityRampsOfADisplayBesideLittleCMS)
{
    struct Row
    {
        int32_t code;
        const char* end;
        double red, green, blue;
    };
    const Row rows[] = {
        {0x0B01, "Red", 255, 0, 0},       {0x0C01, "Green", 0, 255, 0},
        {0x0D01, "Blue", 0, 0, 255},      {0x0201, "Cyan", 0, 255, 255},
        {0x0301, "Magenta", 255, 0, 255}, {0x0401, "Yellow", 255, 255, 0},
        {0x0501, "Black", 0, 0, 0},
    };
    const fs::path display =
        ChartInstallCopy("chartlinearity", "/usr/share/color/icc/colord/sRGB.icc");
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(display);

    cmsHPROFILE rgb = cmsOpenProfileFromFile(display.c_str(), "r");
    ASSERT_NE(rgb, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    const auto labOf = [&](double r, double g, double b)
    {
        const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
        cmsCIELab out;
        cmsDoTransform(toLab, in, &out, 1);
        return out;
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.end);
        const std::string script = ChartScriptOf(*model, ui, row.code);
        EXPECT_EQ(
            ChartAxisTexts(script),
            (std::vector<std::string>{"White 0 -1", "(RGB) 50 -1", std::string(row.end) + " 99 -1",
                                      "0% -1 1", "(Lab) -1 50", "100% -1 99"}));
        const auto curves = ChartPolylines(script);
        ASSERT_EQ(curves.size(), 1u);
        const std::vector<double> values = ChartCurveValues(curves[0]);
        ASSERT_EQ(values.size(), 101u);
        const cmsCIELab white = labOf(255, 255, 255);
        const cmsCIELab end = labOf(row.red, row.green, row.blue);
        for (int32_t k = 0; k <= 100; ++k)
        {
            const double t = k / 100.0;
            const cmsCIELab step = labOf(255 + t * (row.red - 255), 255 + t * (row.green - 255),
                                         255 + t * (row.blue - 255));
            const double toStart = cmsDeltaE(&step, &white);
            const double toEnd = cmsDeltaE(&step, &end);
            // Both agree within the script's rounding.
            EXPECT_NEAR(values[size_t(k)], 100.0 * toStart / (toStart + toEnd), 0.06)
                << "step " << k;
        }
    }
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(rgb);
}

// The tone value increase of each ink of a CMYK press, from xicclu's absolute XYZ of the paper,
// the ink's solid and its steps: on the ink's channel weights (cyan X + w Z, magenta and black Y,
// yellow Z) the tone value is |p - t| / (|p - t| + |s - t|) of paper p, solid s and step t, with
// w = -5 S_Z S_X / (P_X P_Z) for cyan unless that falls below -0.55.
TEST(VhAppProfileMgrCharts, ToneValueIncreaseOfAPressBesideXicclu)
{
    const fs::path press = ChartInstallCopy("charttvipress", kChartLutDir + "/fogra29_v2.icc");
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(press);
    const auto curves = ChartPolylines(ChartScriptOf(*model, ui, 109));
    ASSERT_EQ(curves.size(), 4u);

    // The paper, then every ink's steps of a twentieth, its solid last.
    std::string input = "0 0 0 0\n";
    for (int32_t ink = 0; ink < 4; ++ink)
        for (int32_t k = 1; k <= 20; ++k)
        {
            std::vector<double> device(4, 0.0);
            device[size_t(ink)] = k / 20.0;
            input += std::to_string(device[0]) + " " + std::to_string(device[1]) + " " +
                     std::to_string(device[2]) + " " + std::to_string(device[3]) + "\n";
        }
    const auto xyz = ChartXicclu("-ff -ia -px", press, input);
    ASSERT_EQ(xyz.size(), 81u);
    const std::vector<double>& paper = xyz[0];
    for (int32_t ink = 0; ink < 4; ++ink)
    {
        SCOPED_TRACE(ink);
        const auto step = [&](int32_t k)
        { return k == 0 ? paper : xyz[size_t(1 + 20 * ink + k - 1)]; };
        const std::vector<double>& solid = step(20);
        double w = -0.55;
        const double f = -5.0 * solid[2] * solid[0] / (paper[0] * paper[2]);
        if (ink == 0 && f >= -0.55) w = f;
        const double weights[4][3] = {
            {1.0, 0.0, w}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}};
        const auto weighed = [&](const std::vector<double>& color) {
            return weights[ink][0] * color[0] + weights[ink][1] * color[1] +
                   weights[ink][2] * color[2];
        };
        const double p = weighed(paper);
        const double s = weighed(solid);
        ASSERT_EQ(curves[size_t(ink)].size(), 101u);
        for (int32_t k = 0; k <= 20; ++k)
        {
            const double t = weighed(step(k));
            const double tone = std::fabs(p - t) / (std::fabs(p - t) + std::fabs(s - t));
            const double plotted = 100.0 * std::clamp(tone - k / 20.0 + 0.5, 0.0, 1.0);
            EXPECT_NEAR(curves[size_t(ink)][size_t(5 * k)].second, plotted, 0.15) << "step " << k;
        }
    }
}

// The two-colour ramps of a seven-ink device link made by LittleCMS with identity curves: from
// no ink to each ink, to cyan, magenta and yellow together, to the first four and to all, the
// link hands back the inks of each step. The fifth to seventh inks go by the names of the link's
// colorant table or, without one, by the n-colour channel names "MCH_" and the index.
TEST(VhAppProfileMgrCharts, RampsOfASevenInkLinkFromItsCurves)
{
    struct LinkRow
    {
        const char* file;
        bool colorantTable;
        std::vector<std::string> names;
    };
    const LinkRow links[] = {
        {"named.icc", true, {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Lime", "Violet"}},
        {"plain.icc", false, {"Cyan", "Magenta", "Yellow", "Black", "MCH_4", "MCH_5", "MCH_6"}},
    };
    const fs::path folder = VhTestFolder() / "chartsevenlink";
    fs::create_directories(folder);
    for (const LinkRow& link : links)
        ChartWriteIdentityLink(folder / link.file, link.colorantTable ? &link.names : nullptr);
    VhInstallOnlyProfileFolder(folder);
    struct Row
    {
        int32_t code;
        int32_t end; // the ink whose name ends the ramp, or -1 for the name of the code
        const char* endName;
        std::vector<int32_t> inks; // the channels that rise with the ramp
    };
    const Row rows[] = {
        {0x0201, 0, "", {0}},
        {0x0301, 1, "", {1}},
        {0x0401, 2, "", {2}},
        {0x0501, 3, "", {3}},
        {0x0601, 4, "", {4}},
        {0x0701, 5, "", {5}},
        {0x0801, 6, "", {6}},
        {0x0E01, -1, "CMY", {0, 1, 2}},
        {0x0F01, -1, "CMYK", {0, 1, 2, 3}},
        {0x0A01, -1, "All", {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const LinkRow& link : links)
    {
        SCOPED_TRACE(link.file);
        VhUIRecorder ui;
        VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(folder / link.file);
        std::vector<std::string> listed;
        for (const VhUIRecorder::Message& message : ui.WithCommand(VhProfileMgrCurve))
            if (message.value1 >= 0) listed.push_back(message.text);
        EXPECT_EQ(listed,
                  (std::vector<std::string>{"White..Red", "White..Green", "White..Blue",
                                            "White..Cyan", "White..Magenta", "White..Yellow",
                                            "White..Black", "White.." + link.names[4],
                                            "White.." + link.names[5], "White.." + link.names[6],
                                            "White..CMY", "White..CMYK", "White..All Inks"}));
        for (const Row& row : rows)
        {
            const std::string end = row.end >= 0 ? link.names[size_t(row.end)] : row.endName;
            SCOPED_TRACE(end);
            const std::string script = ChartScriptOf(*model, ui, row.code);
            EXPECT_EQ(ChartAxisTexts(script),
                      (std::vector<std::string>{"White 0 -1", "(7CLR) 50 -1", end + " 99 -1",
                                                "  0% -1 1", "(7CLR) -1 50", "100% -1 99"}));
            const auto curves = ChartPolylines(script);
            ASSERT_EQ(curves.size(), 7u);
            for (int32_t ink = 0; ink < 7; ++ink)
            {
                SCOPED_TRACE(ink);
                const bool rises =
                    std::find(row.inks.begin(), row.inks.end(), ink) != row.inks.end();
                const std::vector<double> values = ChartCurveValues(curves[size_t(ink)]);
                ASSERT_EQ(values.size(), 101u);
                for (int32_t k = 0; k <= 100; ++k)
                    EXPECT_NEAR(values[size_t(k)], rises ? double(k) : 0.0, 0.15) << "step " << k;
            }
        }
    }
}

// LittleCMS's Lab identity, an abstract profile: the ramps from Lab black to white and from the
// Lab minima to the maxima come back as the Lab values themselves, each channel over its range
// (L 0..100, a and b -128..128).
TEST(VhAppProfileMgrCharts, LabRampsOfAnAbstractIdentity)
{
    const fs::path folder = VhTestFolder() / "chartlabidentity";
    fs::create_directories(folder);
    const fs::path identity = folder / "labidentity.icc";
    {
        cmsHPROFILE profile = cmsCreateLab2Profile(nullptr);
        ASSERT_EQ(cmsGetDeviceClass(profile), cmsSigAbstractClass);
        ASSERT_TRUE(cmsSaveProfileToFile(profile, identity.c_str()));
        cmsCloseProfile(profile);
    }
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(identity);
    ASSERT_EQ(model->GetChartCodes(), (std::vector<int32_t>{0x1110, 0x1312}));
    // A new list replaces the old one.
    VhSendToProfileMgr(*model, VhUpdateICCProfiles, 0);
    ASSERT_EQ(model->GetChartCodes(), (std::vector<int32_t>{0x1110, 0x1312}));
    struct Row
    {
        int32_t code;
        const char* start;
        const char* end;
        // Each channel's plotted value at step k is first[c] + k * perStep[c].
        double first[3];
        double perStep[3];
    };
    const Row rows[] = {
        {0x1110, "Black", "White", {0.0, 50.0, 50.0}, {1.0, 0.0, 0.0}},
        {0x1312, "Min", "Max", {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.start);
        const std::string script = ChartScriptOf(*model, ui, row.code);
        EXPECT_EQ(ChartAxisTexts(script),
                  (std::vector<std::string>{std::string(row.start) + " 0 -1", "(Lab) 50 -1",
                                            std::string(row.end) + " 99 -1", "Min -1 1",
                                            "(Lab) -1 50", "Max -1 99"}));
        const auto curves = ChartPolylines(script);
        ASSERT_EQ(curves.size(), 3u);
        for (size_t c = 0; c < 3; ++c)
        {
            SCOPED_TRACE(c);
            const std::vector<double> values = ChartCurveValues(curves[c]);
            ASSERT_EQ(values.size(), 101u);
            for (int32_t k = 0; k <= 100; ++k)
                EXPECT_NEAR(values[size_t(k)], row.first[c] + k * row.perStep[c], 0.15)
                    << "step " << k;
        }
    }
}

// The selected chart is kept when the next profile's list has a chart at that place; it falls
// back to the first when the place is beyond the list or holds a separator, without a selection
// message.
TEST(VhAppProfileMgrCharts, TheSelectionIsKeptWhereTheNextListHasAChart)
{
    struct Row
    {
        const char* name;
        int32_t selected;
        const char* next;
        int32_t kept;
    };
    // The printer's list: 100, 104, 101, 103, separator, ...; the display's: 111, 112,
    // separator, 100, separator, ...; the abstract one has two entries.
    const Row rows[] = {
        {"a chart at the same place", 3, "rgb_monitor.icc", 3},
        {"the second entry", 1, "rgb_monitor.icc", 1},
        {"a separator at that place", 4, "rgb_monitor.icc", 0},
        {"the place just beyond the list", 2, "lab_abstract.icc", 0},
    };
    const fs::path folder = VhTestFolder() / "chartselection";
    fs::create_directories(folder);
    ChartWriteHeaderVariant(folder / "cmyk_printer.icc", "prtr", "CMYK");
    ChartWriteHeaderVariant(folder / "rgb_monitor.icc", "mntr", "RGB ");
    ChartWriteHeaderVariant(folder / "lab_abstract.icc", "abst", "Lab ");
    VhInstallOnlyProfileFolder(folder);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(folder / "cmyk_printer.icc");
        VhSendToProfileMgr(*model, VhProfileMgrCurve, row.selected);
        ASSERT_EQ(model->GetChartIndex(), row.selected);
        ui.messages.clear();
        try
        {
            VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / row.next).string());
        }
        catch (...)
        {
            // As in ChartOpen: the chart list comes before the panels that refuse the variant.
        }
        EXPECT_EQ(model->GetChartIndex(), row.kept);
        std::vector<int32_t> selections;
        for (const VhUIRecorder::Message& message : ui.WithCommand(VhProfileMgrCurve))
            if (message.text.empty() && message.value1 > 0) selections.push_back(message.value1);
        EXPECT_EQ(selections,
                  row.kept > 0 ? std::vector<int32_t>{row.kept} : std::vector<int32_t>{});
    }
}

// A display's gray ramp runs from Lab black to white (its space is RGB) and plots each channel's
// value from 0 to 255, beside LittleCMS's; the curves take the colours of the three channels.
TEST(VhAppProfileMgrCharts, GrayRampOfADisplayBesideLittleCMS)
{
    const fs::path display =
        ChartInstallCopy("chartdisplaygray", "/usr/share/color/icc/colord/sRGB.icc");
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(display);
    const std::string script = ChartScriptOf(*model, ui, 100);
    EXPECT_EQ(ChartAxisTexts(script),
              (std::vector<std::string>{"Black 0 -1", "(Lab) 50 -1", "White 99 -1", "  0 -1 1",
                                        "(RGB) -1 50", "255 -1 99"}));
    EXPECT_TRUE(VhTestContains(script, "\nc 255 0 0\nm "));
    EXPECT_TRUE(VhTestContains(script, "\nc 0 255 0\nm "));
    EXPECT_TRUE(VhTestContains(script, "\nc 0 0 255\nm "));
    const auto curves = ChartPolylines(script);
    ASSERT_EQ(curves.size(), 3u);

    const auto grays = ChartLittleCMSGrays(display, false);
    ASSERT_EQ(grays.size(), 101u);
    for (size_t c = 0; c < 3; ++c)
    {
        ASSERT_EQ(curves[c].size(), 101u);
        for (size_t k = 0; k <= 100; ++k)
            EXPECT_NEAR(curves[c][k].second, 100.0 * grays[k][c], 0.15)
                << "channel " << c << " step " << k;
    }
}

// An RGB printer's gray balance has a single inverse: white to black in Lab comes back as equal
// channels, each beside LittleCMS's values for the same grays.
TEST(VhAppProfileMgrCharts, GrayBalanceOfAnRgbPrinterBesideLittleCMS)
{
    const fs::path folder = VhTestFolder() / "chartrgbprinter";
    fs::create_directories(folder);
    const fs::path printer = folder / "rgbprinter.icc";
    std::string bytes = VhReadTestFile("/usr/share/color/icc/colord/sRGB.icc");
    bytes.replace(12, 4, "prtr");
    VhWriteTestFile(printer, bytes);
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = ChartOpen(printer);
    const auto curves = ChartPolylines(ChartScriptOf(*model, ui, 113));
    ASSERT_EQ(curves.size(), 3u);
    const auto grays = ChartLittleCMSGrays(printer, true);
    ASSERT_EQ(grays.size(), 101u);
    for (size_t c = 0; c < 3; ++c)
    {
        ASSERT_EQ(curves[c].size(), 101u);
        for (size_t k = 0; k <= 100; ++k)
            EXPECT_NEAR(curves[c][k].second, 100.0 * grays[k][c], 0.3)
                << "channel " << c << " step " << k;
    }
}
