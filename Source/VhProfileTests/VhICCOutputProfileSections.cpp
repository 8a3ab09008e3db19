/*
 * Draws the gamut, gray balance and lightness sections of the report through m_Writer, using
 * transforms built here from m_Profile, which therefore has to be loaded before. The three section
 * methods save the writer's state, print a heading numbered by m_SectionCount and restore the
 * state at the end. Paired charts share a row: an end mode of 0 keeps the row open for the right
 * one, 2 closes it. An intent for which the profile yields no transform drops out of the gamut and
 * gray balance charts along with its legend or table.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColorChannelTrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"
#include "VhXMLWriter.h"

#include <utility>
#include <vector>

namespace
{
// One colour serves both the outline and its legend line, so the two cannot drift apart.
struct GamutOverviewIntent
{
    int32_t intent;
    const char* color;
    const char* legend;
};
// In drawing order; the legend lists them the other way round, the largest gamut first.
constexpr GamutOverviewIntent kGamutOverviewIntents[] = {
    {3, "RGB 128 0 0", "Absolute Colorimetric"},
    {1, "RGB 0 128 0", "Relative Colorimetric"},
    {0, "RGB 0 0 128", "Perceptual"}};

struct GrayBalanceChart
{
    int32_t intent;
    int32_t x;
    const char* legend;
    int32_t endMode;
    // The XML type of the black-point-compensated chart keeps its documented name.
    const char* xmlType;
};
// x and endMode belong together: -2 with 0 for a left chart, -3 with 2 for a right one.
// WriteGrayBalance starts the second row at index 2, so an entry inserted before that shifts the
// pairs.
constexpr GrayBalanceChart kGrayBalanceCharts[] = {
    {0, -2, "Perceptual", 0, "perceptual"},
    {10, -3, "Relative+BPC", 2, "perceptual+BPC"},
    {1, -2, "Relative Colorimetric", 0, "relative colorimetric"},
    {3, -3, "Absolute Colorimetric", 2, "absolute colorimetric"}};

constexpr int32_t kSectionChartSize = 256;
// Two detail charts side by side within the 495 points of an A4 or Letter page's text, with a gap:
// at 256 the right one covered the left one's edge and its label "100".
constexpr int32_t kGamutDetailSize = 240;
constexpr int32_t kLegendLineHeight = 15;
} // namespace

// A chart's legend in a framed strip below it, clear of its grid lines: one line per entry
// (colour, text), the first at the top.
void VhICCOutputProfileTest::DrawChartLegend(
    int32_t width, int32_t x, const std::vector<std::pair<const char*, const char*>>& entries,
    int32_t endMode)
{
    // The 5 extra units are the margin under the last line. Three entries give 3 * 15 + 5 = 50,
    // with the text at heights 35, 20 and 5.
    const int32_t height = kLegendLineHeight * int32_t(entries.size()) + 5;
    m_Writer->BeginGraphic(width, height, x, -4);
    m_Writer->SetOption("LineWidth", "0.5");
    m_Writer->SetOption("Color", "RGB 0 0 0");
    // One unit less than the graphic's size keeps the far edges of the frame inside it.
    m_Writer->DrawRect(0, 0, width - 1, height - 1);
    for (size_t k = 0; k < entries.size(); ++k)
    {
        m_Writer->SetOption("Color", entries[k].first);
        m_Writer->DrawText(entries[k].second, 10, height - kLegendLineHeight * double(k + 1));
    }
    m_Writer->EndGraphic(endMode);
}

void VhICCOutputProfileTest::WriteGamut()
{
    // The returned pointer owns the new transform and may be empty, so callers test Get() before
    // drawing.
    const auto deviceToPCS = [this](int32_t intent)
    {
        return VhObjectPtr<VhTrafo>(
            m_Profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
    };
    m_Writer->BeginBlock(VhString());
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Gamut\n", long(m_SectionCount)), true, false, true);
    m_Writer->Text("The gamut plot illustrates the maximum gamuts in the a/b-diagram when "
                   "converting from device color space to Lab.\n\n");
    m_Writer->Text("\n");
    m_Writer->Text("These plots show the gamut for the different rendering intents.\n");
    m_Writer->Text("Typically the perceptual gamut is the largest one and the absolute "
                   "colorimetric gamut is the smallest.\n");
    m_Writer->Text("\n");

    m_Writer->BeginGraphic(kSectionChartSize, kSectionChartSize, -1, -4);
    DrawGamutGrid(kSectionChartSize);
    std::vector<std::pair<const char*, const char*>> legend;
    // Later outlines are painted over earlier ones, so the order of the table decides which stays
    // visible where they meet.
    for (const GamutOverviewIntent& overview : kGamutOverviewIntents)
    {
        const VhObjectPtr<VhTrafo> trafo = deviceToPCS(overview.intent);
        if (!trafo.Get()) continue;
        m_Writer->SetOption("Color", overview.color);
        DrawGamutOutline(kSectionChartSize, trafo.Get(), 1, false);
        // Comes after the null check, so an intent that was not drawn gets no legend line.
        // Inserting at the front turns the drawing order 3, 1, 0 into a legend that starts with
        // Perceptual.
        legend.insert(legend.begin(), {overview.color, overview.legend});
    }
    m_Writer->EndGraphic(2);
    // Without entries the strip would be an empty frame 5 units high.
    if (!legend.empty()) DrawChartLegend(kSectionChartSize, -1, legend, 2);
    m_Writer->Text("\n");

    // Both transforms first: the left chart stays on the row only when the right one follows.
    const VhObjectPtr<VhTrafo> relative = deviceToPCS(1);
    const VhObjectPtr<VhTrafo> perceptual = deviceToPCS(0);
    // Draws one detail chart. The spider web points go out while the graphic is still open, and
    // WriteSpiderWeb returns at once unless the writer produces XML.
    const auto detail = [&](VhTrafo* trafo, int32_t x, const char* intentText, int32_t endMode)
    {
        m_Writer->BeginGraphic(kGamutDetailSize, kGamutDetailSize, x, -4);
        DrawGamutGrid(kGamutDetailSize);
        m_Writer->SetOption("Color", "RGB 0 0 0");
        DrawGamutOutline(kGamutDetailSize, trafo, 5, true);
        WriteSpiderWeb(trafo, intentText);
        m_Writer->EndGraphic(endMode);
    };
    // With both transforms the left chart ends with 0 and the right one with 2. With the relative
    // one alone, it has to close the row itself with 2.
    const int32_t leftEnd = perceptual.Get() ? 0 : 2;
    if (relative.Get()) detail(relative.Get(), -2, "relative colorimetric", leftEnd);
    if (perceptual.Get()) detail(perceptual.Get(), -3, "perceptual", 2);
    // The legends form a second row, so they wait until both charts are drawn, and they repeat the
    // x and end mode of the chart above them.
    if (relative.Get())
        DrawChartLegend(kGamutDetailSize, -2, {{"RGB 0 128 0", "Relative Colorimetric"}},
                        leftEnd);
    if (perceptual.Get())
    {
        DrawChartLegend(kGamutDetailSize, -3, {{"RGB 0 0 128", "Perceptual"}}, 2);
        m_Writer->Text("\n");
    }
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}

void VhICCOutputProfileTest::WriteGrayBalance()
{
    // One record serves the four charts: the black-to-white ramp and the table name stay, while
    // the transform and the type attribute are replaced per chart.
    VhGradientRecord gradient;
    gradient.start = VhLabBlack();
    gradient.end = VhLabWhite();
    gradient.tableName = "GrayBalance";
    gradient.attributes = VhXMLAttribute("type", "perceptual");

    m_Writer->BeginBlock(VhString());
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Gray Balance\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("The diagram show the curves for the primaries for a neutral Lab-ramp. The "
                   "curves should be smooth\n\n");
    for (size_t i = 0; i < std::size(kGrayBalanceCharts); ++i)
    {
        const GrayBalanceChart& chart = kGrayBalanceCharts[i];
        // Stands before the null check, so the second row starts on a new line even when its left
        // chart is skipped.
        if (i == 2) m_Writer->Text("\n");
        // The record keeps the transform alive; list is a plain pointer into it and is valid until
        // the next pass assigns a new one.
        gradient.trafo = VhObjectPtr<VhTrafo>(m_Profile.CreatePCSToDeviceTrafo(chart.intent), true);
        VhTrafo* list = gradient.trafo.Get();
        if (!list) continue;
        m_Writer->BeginGraphic(kSectionChartSize, kSectionChartSize, chart.x, -4);
        // The grid depends on the colour type that comes out when the transform is fed its own
        // source type, that is, on the device side of the profile.
        DrawCurveGrid(kSectionChartSize, uint32_t(list->GetDstType(list->GetSrcType())));
        m_Writer->SetOption("Color", "RGB 0 128 0");
        DrawGrayBalanceCurves(kSectionChartSize, list);
        m_Writer->DrawText(chart.legend, 85, 3);
        m_Writer->EndGraphic(chart.endMode);
        gradient.attributes = VhXMLAttribute("type", chart.xmlType);
        // Needs the transform and the type attribute set above, or the table would describe the
        // chart before.
        WriteGradientTable(gradient);
    }
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}

void VhICCOutputProfileTest::WriteLightness()
{
    const VhObjectPtr<VhTrafo> perceptual(
        m_Profile.CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
    const VhObjectPtr<VhTrafo> colorimetric(
        m_Profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    const VhColorType data = VhColorType(m_Profile.GetHeader().colorSpace);
    const VhObjectPtr<VhTrafo> toCMYK(new VhDefaultColorTrafo(0, VhColorTypeCMYK), true);
    const VhObjectPtr<VhTrafo> toRGB(new VhDefaultColorTrafo(0, VhColorTypeRGB), true);
    // The RGB test pattern has to be brought into the profile's own device space before the
    // profile can take it; the CMYK pattern goes in directly.
    const VhObjectPtr<VhTrafo> rgbToData(new VhDefaultColorTrafo(VhColorTypeRGB, data), true);
    const VhObjectPtr<VhTrafo> toLab(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    // Only the lightness passes: every patch becomes the neutral gray of its L*.
    const VhObjectPtr<VhColorChannelTrafo> lightness(new VhColorChannelTrafo, true);
    // Channel 0 is L* only while the input is Lab, which is why toLab stands in front of this
    // transform in the list below.
    lightness->SelectOnly(0);
    // Decides by channel count, not by colour type: a device space with four channels gets the
    // CMYK pattern, one with three or six the RGB pattern.
    const bool fourInks = VhColorTypeChannels(data) == 4;

    m_Writer->NewPage(-1);
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Lightness\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("This test pattern show the Lab-Lightness when converting from device color "
                   "space to Lab. ");
    m_Writer->Text("This result should be smooth.\n");
    m_Writer->Text("\n");
    m_Writer->Text("Original Test-Patches\n");
    if (fourInks)
        DrawCMYKTestPattern(toCMYK.Get(), "CMYK");
    else
        DrawRGBTestPattern(toRGB.Get(), "RGB");
    m_Writer->NewPage(-1);
    // Draws the pattern through one chain: device values, profile, Lab, lightness, Lab. The list
    // is built anew per call, while rgbToData, toLab and lightness are shared by both calls.
    const auto pattern = [&](const char* text, VhTrafo* trafo)
    {
        m_Writer->Text(text);
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        if (!fourInks) list->Append(rgbToData.Get(), false);
        list->Append(trafo, false);
        // Whatever connection space the profile uses, the values are Lab from here on.
        list->Append(toLab.Get(), false);
        list->Append(lightness.Get(), false);
        list->Append(toLab.Get(), false);
        if (fourInks)
            DrawCMYKTestPattern(list.Get(), "Lab");
        else
            DrawRGBTestPattern(list.Get(), "Lab");
    };
    pattern("Lightness (TestProfile -> Colorimetric -> Lab)\n", colorimetric.Get());
    pattern("Lightness (TestProfile -> Perceptual -> Lab)\n", perceptual.Get());
    m_Writer->RestoreState();
}
