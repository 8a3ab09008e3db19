/*
 * Draws the diagrams of a profile report and writes its tables through m_Writer. Grid and curve
 * methods work in pairs on the same square of size points, with y growing upwards, so both need
 * the same size and strip height, and the grid comes first because its filled background would
 * cover the curves. Transforms supply the colours, which are normalised where they become curve
 * heights. For an XML writer the tone values and gradients go out as data points; the gradient
 * points are skipped for other writers.
 */
#include "VhICCOutputProfileTest.h"

#include "VhChannelAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhICCTools.h"
#include "VhMatrix.h"
#include "VhPredefinedColorCharts.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"
#include "VhXMLWriter.h"

#include <iterator>
#include <vector>

namespace
{
constexpr const char* kDiagramBackground = "RGB 242 242 242";
constexpr const char* kDiagramBorder = "RGB 0 0 0";
constexpr const char* kDiagramGrid = "RGB 128 128 128";
constexpr const char* kDiagramHundreds = "RGB 64 64 64";
// DrawCurve divides by the sample count minus one, so 101 samples step through the curve in
// hundredths with both ends included.
constexpr int32_t kDiagramCurveSamples = 101;
// The tone values of the linearity table: fine steps in the highlights, then every 5 %.
constexpr double kLinearityTableTones[] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.07, 0.10, 0.15,
                                           0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50, 0.55,
                                           0.60, 0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 0.95};
// The first table of a channel holds this many of them, the second the rest.
constexpr int32_t kLinearityFirstTable = 13;

// CastTo gives null for a writer of another class; the answer chooses between data points and page
// layout.
bool IsDiagramXMLWriter(VhDocWriter* writer)
{
    return writer->CastTo("VhXMLWriter") != nullptr;
}

// The colour between start (t = 0) and end (t = 1), typed as the start.
VhVector DiagramBlend(const VhVector& start, const VhVector& end, double t)
{
    // Subtract, Scale and Add work in place, so they run on an unshared copy and leave the
    // caller's end colour alone. From 20 to 80 at t = 0.25 a channel becomes 60, then 15, then 35.
    VhVector color = end.Unshared();
    color.Subtract(start);
    color.Scale(t);
    color.Add(start);
    color.SetType(start.GetType());
    return color;
}

// The callers multiply the result by the diagram's side or by 100 for a percentage, so it has to
// be in the normalised scale of the colour's own type.
VhVector DiagramNormalised(const VhVector& color)
{
    return VhConvertColor(VhNormColorTypeOf(color.GetType()), color);
}

// Channels are rounded to whole numbers, so 49.6 is painted as 50.
VhString DiagramColorValues(const VhVector& color)
{
    VhString text;
    return color.Format(text, "%.0f ");
}

// Limiting comes before the cast because a converted colour can fall outside the RGB range; the
// cast then cuts 254.9 to 254.
VhString DiagramRGB(VhVector rgb)
{
    VhLimitColor(rgb, 0);
    return VhString::Format("RGB %d %d %d", int(rgb[0]), int(rgb[1]), int(rgb[2]));
}

// For a mode without a name the returned pointer refers to the text in number, so the caller must
// keep number alive and unchanged while using it.
const char* LinearityModeName(int32_t mode, VhString& number)
{
    switch (mode)
    {
    case 0:
        return "native";
    case 1:
        return "CIE based";
    case 2:
        return "Murray-Davis based";
    default:
        number = VhString::Format("%d", mode);
        return number.CStr();
    }
}

// The grid of tenths over a square diagram of side s whose top edge lies at top.
void DrawTenthsGrid(VhDocWriter* writer, double s, double top)
{
    writer->SetOption("Color", kDiagramGrid);
    // The nine inner lines alone; the outer edges belong to the border the caller draws. With s =
    // 200 they lie at 20, 40 and so on to 180, and top shifts just the vertical coordinates.
    for (int32_t k = 1; k <= 9; ++k)
    {
        const double g = k * s / 10.0;
        writer->Move(g, top);
        writer->Line(g, s + top);
        writer->Move(0, top + g);
        writer->Line(s, top + g);
    }
}
} // namespace

VhString VhICCOutputProfileTest::ChannelCurveColor(VhColorType type, int32_t channel)
{
    const VhVector rgb = GetChannelDrawColor(type, channel);
    return VhString::Format("RGB %d %d %d", int(rgb[0]), int(rgb[1]), int(rgb[2]));
}

void VhICCOutputProfileTest::DrawGamutGrid(int32_t size)
{
    const int32_t s = size - 1;
    const int32_t h = size / 2;
    // The side stands for 255 Lab units: with size 256 the lines for 100 lie 100 points from the
    // centre, where DrawGamutOutline also plots a value of 100.
    const double d100 = s * 100 / 255.0;
    const double d50 = s * 50 / 255.0;
    // There is no SaveState here, so the line width and the last grid colour stay in force after
    // the return.
    m_Writer->SetOption("LineWidth", "0.5");
    m_Writer->SetOption("Color", kDiagramBackground);
    m_Writer->FillRect(0, 0, s, s);
    m_Writer->SetOption("Color", kDiagramBorder);
    m_Writer->DrawRect(0, 0, s, s);
    m_Writer->Move(h, 0);
    m_Writer->Line(h, s);
    m_Writer->Move(0, h);
    m_Writer->Line(s, h);
    const auto lines = [this, s, h](double d)
    {
        for (double x : {h + d, h - d})
        {
            m_Writer->Move(x, 0);
            m_Writer->Line(x, s);
        }
        for (double y : {h + d, h - d})
        {
            m_Writer->Move(0, y);
            m_Writer->Line(s, y);
        }
    };
    m_Writer->SetOption("Color", kDiagramHundreds);
    lines(d100);
    m_Writer->DrawText("a", size - 10, h - 10);
    // Beside their lines, not on them.
    m_Writer->DrawText("100", h + d100 + 2, h + 3);
    m_Writer->DrawText("-100", h - d100 + 2, h + 3);
    m_Writer->DrawText("b", h + 2, size - 10);
    m_Writer->DrawText("100", h + 3, h + 3 + d100);
    m_Writer->DrawText("-100", h + 3, h + 3 - d100);
    // The switch to the lighter colour comes after the labels, which keep the colour of the lines
    // for 100.
    m_Writer->SetOption("Color", kDiagramGrid);
    lines(d50);
}

void VhICCOutputProfileTest::DrawGamutOutline(int32_t size, VhTrafo* trafo, int32_t rings,
                                              bool primaries)
{
    // The same integer half as in DrawGamutGrid, so that neutral colours fall on the crossing of
    // its axes.
    const int32_t h = size / 2;
    const VhColorType input = trafo->GetSrcType();
    const auto lab = [trafo](const VhVector& color)
    { return VhConvertColor(VhColorTypeLab, trafo->Apply(color)); };
    // The HSV value stays at 100, so the plot follows the brightest colours of each hue, expressed
    // in the transform's source space.
    const auto hsv = [input](double hue, double saturation)
    { return VhConvertColor(input, VhVector(3, VhColorTypeHSV, hue, saturation, 100.0)); };
    const auto plot = [this, size, h](const VhVector& color, bool first)
    {
        // With size 200 an a of 64 lands at 100 + 200 * 64 / 256 = 150.
        const double x = h + size * color[1] / 256.0;
        const double y = h + size * color[2] / 256.0;
        if (first)
            m_Writer->Move(x, y);
        else
            m_Writer->Line(x, y);
    };
    // The rings are drawn in whatever colour is current at the call. Four rings have the
    // saturations 25, 50, 75 and 100; with rings at 0 none is drawn.
    for (int32_t k = 1; k <= rings; ++k)
    {
        const double saturation = k * 100.0 / rings;
        // The 25th point wraps round to hue 0 instead of 360 and closes the ring on its starting
        // point.
        for (int32_t i = 0; i <= 24; ++i)
            plot(lab(hsv((i % 24) * 15.0, saturation)), i == 0);
    }
    if (!primaries) return;
    for (double hue : {0.0, 60.0, 120.0, 180.0, 240.0, 300.0})
    {
        // Each spoke is painted in the colour the transform itself gives for the fully saturated
        // hue.
        m_Writer->SetOption(
            "Color", DiagramRGB(VhConvertColor(VhColorTypeRGB, trafo->Apply(hsv(hue, 100)))));
        // The spoke runs outwards from saturation 0 in steps of 10, so a bend in it shows how the
        // hue drifts.
        for (int32_t step = 0; step <= 10; ++step)
            plot(lab(hsv(hue, step * 10.0)), step == 0);
    }
    // Every further ink as a dot, joined to the two primaries its hue lies between.
    for (int32_t c = 4; c < VhColorTypeChannels(input); ++c)
    {
        const VhVector ink = lab(VhChannelColor(input, c));
        m_Writer->SetOption("Color", DiagramRGB(VhConvertColor(VhColorTypeRGB, ink)));
        m_Writer->FillCircle(h + size * ink[1] / 256.0, h + size * ink[2] / 256.0, 3);
        const int32_t sector = VhFindHueSector(trafo, ink);
        // The sector number is the one of the first three channels that is left out: sector 0
        // joins the ink to channels 1 and 2, sector 2 to channels 0 and 1.
        plot(lab(VhChannelColor(input, (sector + 1) % 3)), true);
        plot(ink, false);
        plot(lab(VhChannelColor(input, (sector + 2) % 3)), false);
    }
}

void VhICCOutputProfileTest::DrawCurveGrid(int32_t size, uint32_t code)
{
    // Curves are scaled by the same size - 1, so a channel value of 1 lands on the border. A code
    // of 0 leaves out the label.
    const int32_t s = size - 1;
    m_Writer->SetOption("LineWidth", "0.5");
    m_Writer->SetOption("Color", kDiagramBackground);
    m_Writer->FillRect(0, 0, s, s);
    m_Writer->SetOption("Color", kDiagramBorder);
    m_Writer->DrawRect(0, 0, s, s);
    m_Writer->DrawText("L", size - 10, 3);
    if (code != 0) m_Writer->DrawText(VhString().SetFourCC(code), 3, size - 10);
    DrawTenthsGrid(m_Writer, s, 0);
}

void VhICCOutputProfileTest::DrawGrayBalanceCurves(int32_t size, VhTrafo* pcsToDevice)
{
    // A strip height of 0 matches DrawCurveGrid, whose square starts at y = 0. Since the blend
    // runs from Lab black to Lab white, the horizontal axis is lightness and each curve is one
    // device channel.
    DrawGradientCurves(size, 0, pcsToDevice, VhLabBlack(), VhLabWhite());
}

void VhICCOutputProfileTest::DrawTestPattern(VhTrafo* trafo, const VhString& colorSpace,
                                             int32_t chart, int32_t perColumn, int32_t pitch,
                                             int32_t edge, const char* fallback)
{
    VhMatrix patches;
    VhMakePredefinedChart(patches, chart);
    const int32_t n = patches.GetCols();
    m_Writer->SaveState();
    // Set after SaveState, so the RestoreState at the end brings back the caller's colour space.
    m_Writer->SetOption("ColorSpace", colorSpace.IsEmpty() ? VhString(fallback) : colorSpace);
    // The column count is rounded up: 100 patches at 27 per column need 126 / 27 = 4 columns. Both
    // callers choose perColumn and pitch with a product of 243, 81 * 3 and 27 * 9, so a full
    // column fills the height; a new pair must keep to that.
    m_Writer->BeginGraphic((n + perColumn - 1) / perColumn * pitch, 243, -1, -4);
    // Columns fill downwards: with a pitch of 9 the first patch sits at y = 234 and the 27th at 0.
    const int32_t top = 243 - pitch;
    for (int32_t i = 0; i < n; ++i)
    {
        m_Writer->SetOption("Color", DiagramColorValues(trafo->Apply(patches.GetColumn(i))));
        // Squares a point larger than the pitch leave no gaps.
        m_Writer->FillRect(i / perColumn * pitch, top - i % perColumn * pitch, edge, edge);
    }
    m_Writer->EndGraphic(2);
    m_Writer->Text("\n");
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::DrawCMYKTestPattern(VhTrafo* trafo, const VhString& colorSpace)
{
    DrawTestPattern(trafo, colorSpace, VhChartCMYKLarge, 81, 3, 4, "CMYK");
}

void VhICCOutputProfileTest::DrawRGBTestPattern(VhTrafo* trafo, const VhString& colorSpace)
{
    DrawTestPattern(trafo, colorSpace, VhChartRGB756, 27, 9, 10, "RGB");
}

// Paints each group of samples as overlapping squares on the left and their converted colours in
// the same layout on the right. The group must be 5 or 9: any other value takes the nine-place
// layout, and index 4 is drawn whatever the group.
void VhICCOutputProfileTest::DrawSampleGroups(int32_t size, VhTrafo* trafo, const VhMatrix& samples,
                                              int32_t group)
{
    struct Place
    {
        int32_t x;
        int32_t y;
        int32_t edge;
    };
    std::vector<Place> places;
    if (group == 5)
    {
        // The edge rounds up and the offset down, so an odd size leaves no gap: 61 gives squares
        // of 31 placed at 0 and 30.
        const int32_t e = (size + 1) / 2;
        const int32_t q = size / 2;
        places = {{0, 0, e}, {0, q, e}, {q, 0, e}, {q, q, e}, {size / 4, size / 4, e}};
    }
    else
    {
        // For size 90 the outer squares are 30 wide, while the centre one starts at 20 and is 451
        // / 9 = 50 wide, so it reaches 10 points into its neighbours.
        const int32_t e = (size + 1) / 3;
        const int32_t q = size / 3;
        places = {{0, 0, e},
                  {0, q, e},
                  {0, 2 * q, e},
                  {q, 0, e},
                  {2 * size / 9, 2 * size / 9, (5 * size + 1) / 9},
                  {q, 2 * q, e},
                  {2 * q, 0, e},
                  {2 * q, q, e},
                  {2 * q, 2 * q, e}};
    }
    // The fifth sample, in the centre, is drawn last, over the others.
    constexpr int32_t centre = 4;
    std::vector<int32_t> order;
    for (int32_t k = 0; k < group; ++k)
        if (k != centre) order.push_back(k);
    order.push_back(centre);
    const VhMatrix converted = trafo->ApplyMatrix(samples);
    // An incomplete last group is dropped: 12 samples in groups of 5 give two graphics, and the
    // last two samples are not drawn.
    for (int32_t first = 0; first + group <= samples.GetCols(); first += group)
    {
        // Two squares with 20 points between them: size 60 gives a width of 140, with the
        // converted half starting at 80.
        m_Writer->BeginGraphic(2 * size + 20, size, -1, -4);
        for (int32_t k : order)
        {
            const Place& place = places[size_t(k)];
            // No colour space is set here, so the sample and its converted colour are both painted
            // in the one in force at the call.
            m_Writer->SetOption("Color", DiagramColorValues(samples.GetColumn(first + k)));
            m_Writer->FillRect(place.x, place.y, place.edge, place.edge);
            m_Writer->SetOption("Color", DiagramColorValues(converted.GetColumn(first + k)));
            m_Writer->FillRect(place.x + size + 20, place.y, place.edge, place.edge);
        }
        m_Writer->EndGraphic(2);
    }
}

void VhICCOutputProfileTest::DrawSampleGroups5(int32_t size, VhTrafo* trafo,
                                               const VhMatrix& samples)
{
    DrawSampleGroups(size, trafo, samples, 5);
}

void VhICCOutputProfileTest::DrawSampleGroups9(int32_t size, VhTrafo* trafo,
                                               const VhMatrix& samples)
{
    DrawSampleGroups(size, trafo, samples, 9);
}

void VhICCOutputProfileTest::DrawPercentGrid(int32_t size)
{
    const int32_t s = size - 1;
    // The zero line, from which DrawLinearityCurves and DrawToneValueCurves measure their values
    // up and down.
    const int32_t h = size / 2;
    m_Writer->SaveState();
    m_Writer->SetOption("LineWidth", "0.5");
    m_Writer->SetOption("Color", kDiagramBackground);
    m_Writer->FillRect(0, 0, s, s);
    m_Writer->SetOption("Color", kDiagramBorder);
    m_Writer->DrawRect(0, 0, s, s);
    // Tone value 0 % to 100 % across, a deviation of -50 % to +50 % up.
    m_Writer->DrawText("-50%", 3, 3);
    m_Writer->DrawText("50%", 3, size - 10);
    m_Writer->DrawText("0%", 3, h - 10);
    m_Writer->DrawText("100%", size - 30, h - 10);
    DrawTenthsGrid(m_Writer, s, 0);
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::DrawLinearityCurves(int32_t size, VhTrafo* deviceToPCS, int32_t mode)
{
    const int32_t h = size / 2;
    const VhColorType type = deviceToPCS->GetSrcType();
    m_Writer->SaveState();
    for (int32_t c = 0; c < deviceToPCS->GetSrcDim(); ++c)
    {
        VhVector values(21);
        // No tones are passed in; the plot below takes the 21 results as evenly spaced, 5 % apart.
        VhCalcRampToneValues(c, deviceToPCS, VhVector(), values, mode);
        VhVector x(21);
        VhVector y(21);
        for (int32_t j = 0; j < 21; ++j)
        {
            x[j] = (size - 1) * (j / 20.0);
            // With size 201 a value of 0.2 lands at 100 + 200 * 0.2 = 140, and 0.5 reaches the
            // upper border.
            y[j] = h + (size - 1) * values[j];
        }
        m_Writer->SetOption("Color", ChannelCurveColor(type, c));
        DrawCurve(x, y, kDiagramCurveSamples);
    }
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::WriteToneValueTable(VhTrafo* deviceToPCS, int32_t mode)
{
    const VhColorType type = deviceToPCS->GetSrcType();
    constexpr int32_t count = int32_t(std::size(kLinearityTableTones));
    const VhVector tones(count, 0, kLinearityTableTones);
    const bool xml = IsDiagramXMLWriter(m_Writer);
    for (int32_t c = 0; c < deviceToPCS->GetSrcDim(); ++c)
    {
        VhVector values(count);
        VhCalcRampToneValues(c, deviceToPCS, tones, values, mode);
        // Holds the text LinearityModeName may point to, so it has to live until the attribute
        // list is built.
        VhString number;
        const VhString channelName = VhColorChannelName(type, c, kReportLongChannelNames);
        m_Writer->SetOption("XML.TableName", "Linearity");
        m_Writer->SetOption("XML.AttList", VhXMLAttribute("mode", LinearityModeName(mode, number)) +
                                               " " + VhXMLAttribute("channel", channelName));
        // The XML form is one pair of cells per tone, both in percent. It leaves the loop pass
        // before SaveState and BeginBlock, which keeps those calls balanced with their ends below.
        if (xml)
        {
            m_Writer->BeginTable(2);
            m_Writer->SetOption("XML.EntryName", "LinearityDataPoint");
            for (int32_t j = 0; j < count; ++j)
            {
                m_Writer->SetOption("XML.CellName", "Percent");
                m_Writer->TableCell(VhString::Format("%.2f", tones[j] * 100));
                m_Writer->SetOption("XML.CellName", "DotGain");
                m_Writer->TableCell(VhString::Format("%.2f", values[j] * 100));
            }
            m_Writer->EndTable();
            continue;
        }
        m_Writer->SaveState();
        m_Writer->BeginBlock(VhString());
        m_Writer->SetOption("CellWidths", "90 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30");
        VhString title = channelName;
        VhVector color = VhChannelColor(type, c);
        // An n-channel type does not tell which inks are in use, so name and colour come from the
        // profile's colorant table when it has one; otherwise the general channel name and colour
        // stand.
        if (VhIsNColorType(type) && m_Profile.FindTag(VhFourCC("clrt"), true))
        {
            VhGetColorantName(title, m_Profile, c, false, kReportLongChannelNames);
            VhVector pcs;
            VhGetColorantPCSValue(pcs, m_Profile, c, false);
            color = VhConvertColor(deviceToPCS->GetDstType(type), pcs);
        }
        m_Writer->StyledText(title, "Bold", "1", "TextSize", "10");
        VhVector tint = VhConvertColor(VhColorTypeRGB, color);
        // Moves each channel nine tenths of the way to white, so the cells stay light behind their
        // text: 0 becomes 229.5 and 255 stays.
        for (int32_t k = 0; k < 3; ++k)
            tint[k] += 0.9 * (255 - tint[k]);
        VhLimitColor(tint, 0);
        m_Writer->SetOption("TableCellColor",
                            VhString::Format("%d %d %d", int(tint[0]), int(tint[1]), int(tint[2])));
        m_Writer->NewLine();
        m_Writer->SetOption("TextSize", "8");
        const auto table = [this, &tones, &values](int32_t from, int32_t to)
        {
            // One column more than there are tones, for the row label; the cells then fill two
            // rows, tones above increases.
            m_Writer->BeginTable(to - from + 1);
            m_Writer->TableCell("Tone Value");
            for (int32_t j = from; j < to; ++j)
                m_Writer->TableCell(VhString::Format("%.2f", tones[j] * 100));
            m_Writer->TableCell("Tone Value Increase");
            for (int32_t j = from; j < to; ++j)
                m_Writer->TableCell(VhString::Format("%.2f", values[j] * 100));
            m_Writer->EndTable();
        };
        // The split puts 1 % to 40 % into the first table and 45 % to 95 % into the second.
        table(0, kLinearityFirstTable);
        m_Writer->StyledText("\n", "TextSize", "4");
        table(kLinearityFirstTable, count);
        m_Writer->SetOption("TextSize", "12");
        m_Writer->NewLine();
        m_Writer->EndBlock();
        m_Writer->RestoreState();
    }
}

void VhICCOutputProfileTest::DrawToneValueCurves(int32_t size, VhColorType type,
                                                 const VhToneValueCurves& curves)
{
    const int32_t h = size / 2;
    m_Writer->SaveState();
    for (int32_t c = 0; c < curves.GetChannelCount(); ++c)
    {
        m_Writer->SetOption("Color", ChannelCurveColor(type, c));
        for (int32_t i = 0; i <= 100; ++i)
        {
            const double u = i / 100.0;
            const double x = (size - 1) * u;
            // GetTVI takes a tone in percent, and its result is scaled by 0.01: an increase of 20
            // at size 201 lands at 140, the same height DrawLinearityCurves gives 0.2, so both
            // kinds of curve can share a grid.
            const double y = h + (size - 1) * 0.01 * curves.GetTVI(c, 100 * u);
            if (i == 0)
                m_Writer->Move(x, y);
            else
                m_Writer->Line(x, y);
        }
    }
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::DrawGradientGrid(int32_t size, int32_t stripHeight, uint32_t code)
{
    const int32_t s = size - 1;
    const int32_t e = stripHeight;
    m_Writer->SaveState();
    m_Writer->SetOption("LineWidth", "0.5");
    m_Writer->SetOption("Color", kDiagramBackground);
    // The frame takes in the strip, which lies below the diagram; the square itself starts at y =
    // stripHeight.
    m_Writer->FillRect(0, 0, s, s + e);
    m_Writer->SetOption("Color", kDiagramBorder);
    m_Writer->DrawRect(0, 0, s, s + e);
    if (code != 0) m_Writer->DrawText(VhString().SetFourCC(code), 3, size - 10 + e);
    // Raised by the strip height: with size 101 and a strip of 12 the horizontal lines lie at 22,
    // 32 and so on to 102.
    DrawTenthsGrid(m_Writer, s, e);
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::DrawGradientCurves(int32_t size, int32_t stripHeight, VhTrafo* trafo,
                                                const VhVector& start, const VhVector& end)
{
    const int32_t s = size - 1;
    const VhColorType type = trafo->GetDstType(start.GetType());
    // The 101 colours are transformed once up front; the channel loop then just picks its own
    // component from them.
    std::vector<VhVector> values;
    for (int32_t i = 0; i <= 100; ++i)
        values.push_back(DiagramNormalised(trafo->Apply(DiagramBlend(start, end, i / 100.0))));
    m_Writer->SaveState();
    for (int32_t c = 0; c < trafo->GetDstDim(start.GetSize()); ++c)
    {
        VhVector x(101);
        VhVector y(101);
        for (int32_t i = 0; i <= 100; ++i)
        {
            x[i] = i * s / 100.0;
            // With size 101 and a strip of 12 a channel value of 0.25 lands at 12 + 25 = 37.
            y[i] = stripHeight + s * values[size_t(i)].GetValue(c);
        }
        m_Writer->SetOption("Color", ChannelCurveColor(type, c));
        DrawCurve(x, y, kDiagramCurveSamples);
    }
    m_Writer->RestoreState();
}

// Writes entries into a table that is already open; WriteGradientTable opens and closes one around
// the call.
void VhICCOutputProfileTest::WriteGradientPoints(const VhGradientRecord& gradient)
{
    if (!IsDiagramXMLWriter(m_Writer)) return;
    m_Writer->SetOption("XML.Flags", "16");
    m_Writer->SetOption("XML.EntryName", gradient.entryName);
    VhTrafo* trafo = gradient.trafo.Get();
    // The flags and the entry name are set even for a record without a transform, but no points
    // follow, so WriteGradientTable then writes a table with no entries.
    if (!trafo) return;
    const VhColorType type = trafo->GetDstType(gradient.start.GetType());
    std::vector<VhVector> values;
    // The written data has 21 points, 5 % apart, coarser than the 101 points of the drawn curves.
    for (int32_t j = 0; j <= 20; ++j)
        values.push_back(
            DiagramNormalised(trafo->Apply(DiagramBlend(gradient.start, gradient.end, j / 20.0))));
    for (int32_t c = 0; c < trafo->GetDstDim(gradient.start.GetSize()); ++c)
    {
        m_Writer->SetOption(
            "XML.Entry.AttList",
            VhXMLAttribute("channel", VhColorChannelName(type, c, kReportLongChannelNames)));
        m_Writer->SetOption("XML.CellName", gradient.cellName);
        for (int32_t j = 0; j <= 20; ++j)
        {
            // One cell holds a whole point, the position and the channel value under their own tag
            // names, both in percent: j = 5 with a value of 0.5 gives 25.00 and 50.00.
            m_Writer->BeginTableCell();
            m_Writer->SetOption("XML.TagName", gradient.xTagName);
            m_Writer->Text(VhString::Format("%.2f", j / 20.0 * 100));
            m_Writer->SetOption("XML.TagName", gradient.yTagName);
            m_Writer->Text(VhString::Format("%.2f", values[size_t(j)].GetValue(c) * 100));
            m_Writer->EndTableCell();
        }
    }
}

void VhICCOutputProfileTest::WriteGradientTable(const VhGradientRecord& gradient)
{
    // Tested here as well as in WriteGradientPoints, since otherwise another kind of writer would
    // get an empty table.
    if (!IsDiagramXMLWriter(m_Writer)) return;
    m_Writer->SetOption("XML.TableName", "Gradient");
    m_Writer->SetOption("XML.AttList", gradient.attributes);
    m_Writer->BeginTable(1);
    WriteGradientPoints(gradient);
    m_Writer->EndTable();
}

void VhICCOutputProfileTest::DrawLinkCurveDiagram(VhTrafo* trafo, const VhVector& start,
                                                  const VhVector& end, int32_t size,
                                                  int32_t titleHeight, int32_t stripHeight,
                                                  int32_t x, const VhString& title, int32_t endMode,
                                                  VhTrafo* stripTrafo)
{
    m_Writer->SaveState();
    m_Writer->BeginGraphic(size, size + titleHeight + stripHeight + 2, x, -4);
    // The grid and the curves must get the same strip height, or the curves would slip against the
    // grid lines. The output type's number serves as the four-character label.
    DrawGradientGrid(size, stripHeight, uint32_t(trafo->GetDstType(0)));
    DrawGradientCurves(size, stripHeight, trafo, start, end);
    // The title stands just above the frame, in the room titleHeight adds to the graphic.
    m_Writer->DrawText(title, 0, size + stripHeight + 3);
    if (stripHeight > 0)
    {
        // The strip shows the link's output after a further transform, while the curves above show
        // that output itself.
        VhObjectPtr<VhTrafoList> strip(new VhTrafoList(trafo, stripTrafo), true);
        // Two points less than the reserved height keep the strip clear of the diagram's lower
        // edge.
        DrawGradientStrip(size, stripHeight - 2, strip.Get(), start, end);
    }
    m_Writer->EndGraphic(endMode);
    m_Writer->RestoreState();
}
