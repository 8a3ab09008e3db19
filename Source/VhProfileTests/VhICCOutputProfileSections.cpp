#include "VhICCOutputProfileTest.h"

#include "VhColorChannelTrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"
#include "VhXMLWriter.h"

namespace
{
struct GamutOverviewIntent
{
    int32_t intent;
    const char* color;
    const char* legend;
    double y;
};
constexpr GamutOverviewIntent kGamutOverviewIntents[] = {
    {3, "RGB 128 0 0", "Absolute Colorimetric", 10},
    {1, "RGB 0 128 0", "Relative Colorimetric", 25},
    {0, "RGB 0 0 128", "Perceptual", 40}};

struct GrayBalanceChart
{
    int32_t intent;
    int32_t x;
    const char* legend;
    int32_t endMode;
    // The XML type of the black-point-compensated chart keeps its documented name.
    const char* xmlType;
};
constexpr GrayBalanceChart kGrayBalanceCharts[] = {
    {0, -2, "Perceptual", 0, "perceptual"},
    {10, -3, "Relative+BPC", 2, "perceptual+BPC"},
    {1, -2, "Relative Colorimetric", 0, "relative colorimetric"},
    {3, -3, "Absolute Colorimetric", 2, "absolute colorimetric"}};

constexpr int32_t kSectionChartSize = 256;
} // namespace

void VhICCOutputProfileTest::WriteGamut()
{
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
    for (const GamutOverviewIntent& overview : kGamutOverviewIntents)
    {
        const VhObjectPtr<VhTrafo> trafo = deviceToPCS(overview.intent);
        if (!trafo.Get()) continue;
        m_Writer->SetOption("Color", overview.color);
        DrawGamutOutline(kSectionChartSize, trafo.Get(), 1, false);
        m_Writer->DrawText(overview.legend, 10, overview.y);
    }
    m_Writer->EndGraphic(2);
    m_Writer->Text("\n");

    const auto detail = [&](int32_t intent, int32_t x, const char* intentText, const char* color,
                            const char* legend, int32_t endMode)
    {
        const VhObjectPtr<VhTrafo> trafo = deviceToPCS(intent);
        if (!trafo.Get()) return false;
        m_Writer->BeginGraphic(kSectionChartSize, kSectionChartSize, x, -4);
        DrawGamutGrid(kSectionChartSize);
        m_Writer->SetOption("Color", "RGB 0 0 0");
        DrawGamutOutline(kSectionChartSize, trafo.Get(), 5, true);
        WriteSpiderWeb(trafo.Get(), intentText);
        m_Writer->SetOption("Color", color);
        m_Writer->DrawText(legend, 10, 10);
        m_Writer->EndGraphic(endMode);
        return true;
    };
    detail(1, -2, "relative colorimetric", "RGB 0 128 0", "Relative Colorimetric", 0);
    if (detail(0, -3, "perceptual", "RGB 0 0 128", "Perceptual", 2)) m_Writer->Text("\n");
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}

void VhICCOutputProfileTest::WriteGrayBalance()
{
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
        if (i == 2) m_Writer->Text("\n");
        gradient.trafo = VhObjectPtr<VhTrafo>(m_Profile.CreatePCSToDeviceTrafo(chart.intent), true);
        VhTrafo* list = gradient.trafo.Get();
        if (!list) continue;
        m_Writer->BeginGraphic(kSectionChartSize, kSectionChartSize, chart.x, -4);
        DrawCurveGrid(kSectionChartSize, uint32_t(list->GetDstType(list->GetSrcType())));
        m_Writer->SetOption("Color", "RGB 0 128 0");
        DrawGrayBalanceCurves(kSectionChartSize, list);
        m_Writer->DrawText(chart.legend, 85, 3);
        m_Writer->EndGraphic(chart.endMode);
        gradient.attributes = VhXMLAttribute("type", chart.xmlType);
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
    const VhObjectPtr<VhTrafo> rgbToData(new VhDefaultColorTrafo(VhColorTypeRGB, data), true);
    const VhObjectPtr<VhTrafo> toLab(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    // Only the lightness passes: every patch becomes the neutral gray of its L*.
    const VhObjectPtr<VhColorChannelTrafo> lightness(new VhColorChannelTrafo, true);
    lightness->SelectOnly(0);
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
    const auto pattern = [&](const char* text, VhTrafo* trafo)
    {
        m_Writer->Text(text);
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        if (!fourInks) list->Append(rgbToData.Get(), false);
        list->Append(trafo, false);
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
