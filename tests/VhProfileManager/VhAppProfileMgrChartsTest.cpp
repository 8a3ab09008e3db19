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
#include <cmath>
#include <cstdio>
#include <filesystem>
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
    const fs::path folder = VhTestFolder() / "chartramps";
    fs::create_directories(folder);
    const fs::path profile = folder / "fogra29_v2.icc";
    fs::copy_file(kChartLutDir + "/fogra29_v2.icc", profile);
    VhInstallOnlyProfileFolder(folder);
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
    const RampRow spiders[] = {{105, "-ip"}, {106, "-ir"}, {107, "-is"}};
    for (const RampRow& spider : spiders)
    {
        SCOPED_TRACE(spider.code);
        const auto curves = ChartPolylines(ChartScriptOf(*model, ui, spider.code));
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
    const fs::path folder = VhTestFolder() / "chartgraybalance";
    fs::create_directories(folder);
    const fs::path profile = folder / "fogra29_v2.icc";
    fs::copy_file(kChartLutDir + "/fogra29_v2.icc", profile);
    VhInstallOnlyProfileFolder(folder);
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

    // Relative colorimetric with black-point compensation stands beside LittleCMS's, ungated.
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
