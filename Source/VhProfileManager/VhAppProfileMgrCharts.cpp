/*
 * Turns the open profile into graph scripts for the window's chart pane. SendChartList fills
 * m_ChartCodes in step with the rows it sends, and ShowChart takes the code at m_ChartIndex,
 * creates the transform it needs and passes it to a draw method, which samples it and sends a
 * script. The codes depend on the profile's header, so the list has to be rebuilt after a profile
 * change and before the next ShowChart. Codes 100 to 113 name special charts, 0 is a separator,
 * and the larger ones pack the two end colours of a ramp into two bytes.
 */
#include "VhAppProfileMgr.h"

#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorSeparation.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGamma.h"
#include "VhGraphScriptBuilders.h"
#include "VhICCProfileInfo.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhICCTools.h"
#include "VhInverseBuilders.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhSpline.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <memory>

namespace
{
// The gray codes from 100 carry the rendering intent as their offset, so 103 means intent 3. 104
// breaks that pattern and is mapped to its own intent id in ShowChart.
constexpr int32_t kChartGrayFirst = 100;
constexpr int32_t kChartGrayBPC = 104;
// The offset from 105 is again the intent: 105 gives 0, 106 gives 1 and 108 gives 3. 107 lies in
// the range but is not offered in the list.
constexpr int32_t kChartSpiderFirst = 105;
constexpr int32_t kChartSpiderLast = 108;
constexpr int32_t kChartTVI = 109;
constexpr int32_t kChartTVIVisual = 110;
constexpr int32_t kChartVcgt = 111;
constexpr int32_t kChartHardware = 112;
constexpr int32_t kChartGrayBalance = 113;
// The engine's intent id of relative colorimetric with black-point compensation.
constexpr int32_t kChartIntentRelativeBPC = 10;
// Separators are real rows stored with code 0, which keeps the window's row numbers equal to the
// indices of m_ChartCodes.
constexpr const char* kChartSeparatorLabel = "--------------------";

// One end of a ramp. An empty colour means that the code named none, and ShowChart then draws no
// ramp.
struct ChartRampColor
{
    VhVector color;
    VhString label;
};

// A colour code of the two-colour ramps: 1..19, anything else no colour.
ChartRampColor ChartRampColorOf(int32_t code, VhColorType space, VhICCProfile& profile)
{
    const auto rgb = [](double r, double g, double b)
    { return VhVector(3, VhColorTypeRGB, r, g, b); };
    const auto lab = [](double l, double a, double b)
    { return VhVector(3, VhColorTypeLab, l, a, b); };
    // Colorants beyond the first four have no fixed colour or name, so the channel's colour and
    // the profile's own name for it are used.
    const auto colorant = [&](int32_t channel)
    {
        VhString name;
        VhGetColorantName(name, profile, channel, false, 1);
        return ChartRampColor{VhChannelColor(space, channel), name};
    };
    switch (code)
    {
    case 1:
        return {rgb(255, 255, 255), "White"};
    case 2:
        return {rgb(0, 255, 255), "Cyan"};
    case 3:
        return {rgb(255, 0, 255), "Magenta"};
    case 4:
        return {rgb(255, 255, 0), "Yellow"};
    // The black codes 5, 10, 14 and 15 are built in the profile's own space, because black ink
    // alone, three-colour black and all inks are different device values that one RGB black could
    // not tell apart.
    case 5:
        return {VhDefaultColor(space, VhBlackInkOnly), "Black"};
    case 6:
    case 7:
    case 8:
    case 9:
        // The code is two above the zero-based channel: code 6 is channel 4, the fifth colorant,
        // and code 9 is channel 7.
        return colorant(code - 2);
    case 10:
        return {VhDefaultColor(space, VhBlackAllInks), "All"};
    case 11:
        return {rgb(255, 0, 0), "Red"};
    case 12:
        return {rgb(0, 255, 0), "Green"};
    case 13:
        return {rgb(0, 0, 255), "Blue"};
    case 14:
        return {VhDefaultColor(space, VhBlackThreeColor), "CMY"};
    case 15:
        return {VhDefaultColor(space, VhBlackFourColor), "CMYK"};
    case 16:
        return {lab(0, 0, 0), "Black"};
    case 17:
        return {lab(100, 0, 0), "White"};
    case 18:
        return {VhColorMinVector(VhColorTypeLab), "Min"};
    case 19:
        return {VhColorMaxVector(VhColorTypeLab), "Max"};
    default:
        return {};
    }
}

// Linear mix that gives start at t = 0 and end at t = 1. The result has the type and size of
// start, so both colours must be of the same type.
VhVector ChartMix(const VhVector& start, const VhVector& end, double t)
{
    VhVector mixed(start.GetSize(), start.GetType());
    for (int32_t i = 0; i < start.GetSize(); ++i)
        mixed[i] = start[i] + t * (end[i] - start[i]);
    return mixed;
}

// The frame every curve chart starts with.
VhString ChartCurveFrame()
{
    return VhString("bc 242 242 242\nr -10 -10 101 101\ngridrange 0 0 100 100\nclear\n");
}

// Texts with blanks stay one argument of "t".
VhString ChartLabel(const VhString& text)
{
    return text.Find(" ") >= 0 ? VhString::Format("\"%s\"", text.CStr()) : text;
}

// The first three texts go below the x axis at 0, 50 and 99, the other three beside the y axis at
// 1, 50 and 99. The middle ones stand in parentheses because they name the quantity and not a
// value.
VhString ChartAxisLabels(const VhString& left, const VhString& middleX, const VhString& right,
                         const VhString& bottom, const VhString& middleY, const VhString& top)
{
    VhString script;
    script += VhString::Format("al 0 4\nt %s 0 -1\n", ChartLabel(left).CStr());
    script += VhString::Format("al 2 4\nt %s 50 -1\n",
                               ChartLabel(VhString::Format("(%s)", middleX.CStr())).CStr());
    script += VhString::Format("al 1 4\nt %s 99 -1\n", ChartLabel(right).CStr());
    script += VhString::Format("al 1 3\nt %s -1 1\n", ChartLabel(bottom).CStr());
    script += VhString::Format("al 1 2\nt %s -1 50\n",
                               ChartLabel(VhString::Format("(%s)", middleY.CStr())).CStr());
    script += VhString::Format("al 1 4\nt %s -1 99\n", ChartLabel(top).CStr());
    script += "al 0 3\n";
    return script;
}

// Channel 0's range of a type, in percent for inks.
void ChartChannelRangeLabels(VhColorType type, bool ink, VhString& bottom, VhString& top)
{
    // The width of three pads small numbers: 0 becomes "  0%" with leading blanks, which
    // ChartLabel then puts in quotes, while "100%" goes out bare.
    const char* format = ink ? "%3.0f%%" : "%3.0f";
    bottom = VhString::Format(format, VhColorChannelMin(type, 0));
    top = VhString::Format(format, VhColorChannelMax(type, 0));
}

// One polyline per row of the samples (one column per step) through a smoothing spline, each in
// its colour; colours[r] may be of any colour type.
VhString ChartCurves(const VhMatrix& samples, const std::vector<VhVector>& colors)
{
    VhString script;
    // The spline runs over all rows at once, and its parameter covers the columns from 0 to 1.
    // Sample matrices with 21 and with 101 columns therefore fill the same x axis.
    const VhSmoothSpline spline(samples);
    VhVector point;
    for (int32_t r = 0; r < samples.GetRows(); ++r)
    {
        const VhVector& color = colors[size_t(r)];
        VhObjectPtr<VhDefaultColorTrafo> display(
            new VhDefaultColorTrafo(color.GetType(), VhColorTypeRGB), true);
        VhVector rgb = display->Apply(color);
        VhLimitColor(rgb, 0.0);
        script += VhString::Format("c %d %d %d\n", int(rgb[0]), int(rgb[1]), int(rgb[2]));
        for (int32_t i = 0; i <= 100; ++i)
        {
            spline.Evaluate(point, i / 100.0);
            // A smoothing spline can swing past its samples, so the value is held within the grid.
            // Samples beyond 0 to 1, such as a very large tone value increase, also flatten at the
            // edge here.
            const double value = std::clamp(point[r], 0.0, 1.0);
            // The "m" at the first point starts a new line, so the curves of two rows are not
            // joined. At i = 25 a value of 0.5 gives "l 25.0 50.0".
            script +=
                VhString::Format("%s %.1f %.1f\n", i == 0 ? "m" : "l", double(i), 100.0 * value);
        }
    }
    return script;
}

// The colour of a colorant for a curve, or the channel's colour when the profile has none.
VhVector ChartColorantColor(VhICCProfile& profile, int32_t index, bool output,
                            VhColorType fallbackType)
{
    // A failed lookup and an empty or typeless result both end in the channel's standard colour.
    // The callers rely on that, since ChartCurves reads one colour for each row of the samples.
    try
    {
        VhVector color;
        VhGetColorantPCSValue(color, profile, index, output);
        if (color.GetSize() > 0 && color.GetType() != 0) return color;
    }
    catch (const VhError&)
    {
    }
    return VhChannelColor(fallbackType, index);
}

// A profile's transform may deliver another connection space than L*a*b*, such as XYZ. The colour
// distances and the a*, b* coordinates of the charts need Lab, hence the conversion.
VhVector ChartToLab(VhTrafo* trafo, const VhVector& device)
{
    return VhConvertColor(VhColorTypeLab, trafo->Apply(device));
}
} // namespace

void VhAppProfileMgrWindow::SendGraph(const VhString& script, int32_t value1)
{
    SendToWindow(VhGraphCmd, value1, script);
}

// Builds the rows from device class, colour space and channel count. The message with row -1 goes
// out before the rows, just as m_ChartCodes is emptied, so both sides start counting at 0.
void VhAppProfileMgrWindow::SendChartList()
{
    const VhICCHeader& header = m_Profile->GetHeader();
    const uint32_t deviceClass = header.deviceClass;
    const VhColorType space = header.colorSpace;
    const int32_t n = VhColorTypeChannels(space);
    m_ChartCodes.clear();
    SendToWindow(VhProfileMgrCurve, -1, VhString(""));
    // The message is sent before the code is stored, because the size of m_ChartCodes at that
    // moment is the index of the new row.
    const auto add = [this](const VhString& label, int32_t code)
    {
        SendToWindow(VhProfileMgrCurve, int32_t(m_ChartCodes.size()), label);
        m_ChartCodes.push_back(code);
    };
    const bool printer = deviceClass == VhFourCC("prtr");
    const bool monitor = deviceClass == VhFourCC("mntr");
    if (printer || monitor || deviceClass == VhFourCC("scnr"))
    {
        if (monitor)
        {
            add("Calibration (vcgt)", kChartVcgt);
            add("Calibration (Hardware)", kChartHardware);
            add(kChartSeparatorLabel, 0);
            add("Gray (Perceptual)", kChartGrayFirst);
            add(kChartSeparatorLabel, 0);
        }
        if (printer)
        {
            add("Gray (Perceptual)", kChartGrayFirst);
            add("Gray (Relative+BPC)", kChartGrayBPC);
            add("Gray (Relative)", kChartGrayFirst + 1);
            add("Gray (Absolute)", kChartGrayFirst + 3);
            add(kChartSeparatorLabel, 0);
            add("Gray-Balance (Relative)", kChartGrayBalance);
            add(kChartSeparatorLabel, 0);
        }
        // The spider chart runs through hues and saturations, which takes a space of at least
        // three channels.
        if (n >= 3)
        {
            add("Spider (Perceptual)", kChartSpiderFirst);
            add("Spider (Relative)", kChartSpiderFirst + 1);
            add("Spider (Absolute)", kChartSpiderLast);
            add(kChartSeparatorLabel, 0);
        }
        if (printer)
        {
            add("TVI", kChartTVI);
            add("TVI (deltaE)", kChartTVIVisual);
            add(kChartSeparatorLabel, 0);
        }
        // The low byte is the start and the high byte the end of the ramp, as numbered in
        // ChartRampColorOf: 0x0501 runs from 1, white, to 5, black.
        if (space == VhColorTypeGray) add("Linearity White..Black", 0x0501);
        if (n >= 3)
        {
            add("Linearity White..Red", 0x0B01);
            add("Linearity White..Green", 0x0C01);
            add("Linearity White..Blue", 0x0D01);
            add("Linearity White..Cyan", 0x0201);
            add("Linearity White..Magenta", 0x0301);
            add("Linearity White..Yellow", 0x0401);
            add("Linearity White..Black", 0x0501);
        }
        if (n >= 4) add("Linearity White..CMYK", 0x0F01);
    }
    else if (VhColorTypeClass(space) == VhColorClassCIE)
    {
        add("Lab Black..White", 0x1110);
        add("Lab Min..Max", 0x1312);
    }
    else if (deviceClass == VhFourCC("link"))
    {
        if (space == VhColorTypeGray) add("White..Black", 0x0501);
        if (n >= 3 && VhColorTypeClass(space) == VhColorClassDevice)
        {
            add("White..Red", 0x0B01);
            add("White..Green", 0x0C01);
            add("White..Blue", 0x0D01);
            add("White..Cyan", 0x0201);
            add("White..Magenta", 0x0301);
            add("White..Yellow", 0x0401);
            add("White..Black", 0x0501);
            // Channels 4 to 7 map to the end codes 6 to 9: channel 5 gives 0x0601 + 0x0100 =
            // 0x0701. The limit of 8 matters because the next end code, 10, already means all
            // inks.
            for (int32_t colorant = 4; colorant < std::min(n, 8); ++colorant)
            {
                VhString name;
                VhGetColorantName(name, *m_Profile, colorant, false, 1);
                add(VhString("White..") + name, 0x0601 + ((colorant - 4) << 8));
            }
            if (n >= 4)
            {
                add("White..CMY", 0x0E01);
                add("White..CMYK", 0x0F01);
            }
            if (n >= 6) add("White..All Inks", 0x0A01);
        }
    }
    // The selection outlives a change of profile, so it may now point past the shorter list or at
    // a separator, and then falls back to row 0. Testing for an index above 0 first keeps the next
    // line from reading an empty list.
    if (m_ChartIndex >= int32_t(m_ChartCodes.size())) m_ChartIndex = 0;
    if (m_ChartIndex > 0 && m_ChartCodes[size_t(m_ChartIndex)] == 0) m_ChartIndex = 0;
    if (m_ChartIndex > 0) SendToWindow(VhProfileMgrCurve, m_ChartIndex, VhString(""));
}

// Clears the pane first, so neither a missing selection nor a failed chart leaves the previous
// drawing. The final "show" is sent after the script and is skipped when an error is thrown.
void VhAppProfileMgrWindow::ShowChart()
{
    SendGraph("clear");
    if (m_ChartIndex < 0 || m_ChartIndex >= int32_t(m_ChartCodes.size())) return;
    try
    {
        const int32_t code = m_ChartCodes[size_t(m_ChartIndex)];
        const VhColorType space = m_Profile->GetHeader().colorSpace;
        // Holds the transform for the whole drawing. The draw methods get a bare pointer, which
        // must stay valid until they return.
        VhObjectPtr<VhTrafo> trafo;
        const auto deviceToPCS = [this, &trafo](int32_t intent)
        {
            trafo = VhObjectPtr<VhTrafo>(
                m_Profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
            return trafo.Get();
        };
        if (code >= kChartGrayFirst && code <= kChartGrayBPC)
        {
            // Code 101 gives intent 1, relative colorimetric, while 104 gives the engine's id 10
            // and not 4.
            const int32_t intent =
                code == kChartGrayBPC ? kChartIntentRelativeBPC : code - kChartGrayFirst;
            trafo = VhObjectPtr<VhTrafo>(m_Profile->CreatePCSToDeviceTrafo(intent), true);
            const VhVector black(3, VhColorTypeLab, 0.0, 0.0, 0.0);
            const VhVector white(3, VhColorTypeLab, 100.0, 0.0, 0.0);
            // RGB values grow with lightness and ink values with darkness. Swapping the ends makes
            // the curves rise from left to right in both cases.
            if (space == VhColorTypeRGB)
                DrawRampChart(trafo.Get(), black, white, "Black", "White");
            else
                DrawRampChart(trafo.Get(), white, black, "White", "Black");
        }
        else if (code >= kChartSpiderFirst && code <= kChartSpiderLast)
        {
            DrawSpiderChart(deviceToPCS(code - kChartSpiderFirst));
        }
        else if (code == kChartTVI || code == kChartTVIVisual)
        {
            DrawTVIChart(deviceToPCS(3), VhWhiteColor(space), VhDefaultColor(space, VhBlackAllInks),
                         code == kChartTVIVisual);
        }
        else if (code == kChartVcgt)
        {
            DrawCalibrationChart(m_Profile->FindTag(VhFourCC("vcgt")));
        }
        else if (code == kChartHardware)
        {
            DrawHardwareCalibrationChart(m_Profile->FindTag(VhICCSigProfilerInfo));
        }
        else if (code == kChartGrayBalance)
        {
            DrawGrayBalanceChart(deviceToPCS(1));
        }
        else
        {
            // Code 0x0B01 splits into start 1, white, and end 11, red. A separator's 0 gives two
            // empty colours, so no ramp is drawn for it.
            const ChartRampColor start = ChartRampColorOf(code & 0xFF, space, *m_Profile);
            const ChartRampColor end = ChartRampColorOf(code >> 8, space, *m_Profile);
            if (start.color.GetSize() > 0 && end.color.GetSize() > 0)
                DrawRampChart(deviceToPCS(3), VhConvertColor(space, start.color),
                              VhConvertColor(space, end.color), start.label, end.label);
        }
        SendGraph("show", code);
    }
    catch (const VhError&)
    {
        // A chart the profile cannot give leaves the pane as far as it got.
    }
}

// Samples a straight ramp at 101 points. From device to CIE it draws a single curve, the position
// of the colour between the two ends in Lab; otherwise one curve for each output channel, scaled
// to 0 to 1.
void VhAppProfileMgrWindow::DrawRampChart(VhTrafo* trafo, const VhVector& start,
                                          const VhVector& end, const VhString& startLabel,
                                          const VhString& endLabel)
{
    if (!trafo) return;
    const VhColorType src = trafo->GetSrcType();
    VhColorType dst = trafo->GetDstType(0);
    const bool srcCIE = VhIsCIEColorType(src);
    // With CIE on both sides the output is shown in the source's type, so that input and output
    // can be compared channel by channel.
    if (srcCIE && VhIsCIEColorType(dst)) dst = src;
    const bool deviceToCIE = VhIsDeviceColorType(src) && VhIsCIEColorType(dst);
    const VhVector startSrc = VhConvertColor(src, start);
    const VhVector endSrc = VhConvertColor(src, end);
    VhVector startLab;
    VhVector endLab;
    if (deviceToCIE)
    {
        startLab = ChartToLab(trafo, startSrc);
        endLab = ChartToLab(trafo, endSrc);
    }
    VhMatrix samples;
    for (int32_t k = 0; k <= 100; ++k)
    {
        // The mix happens in the type of the end colours and is converted afterwards, so the ramp
        // is straight in their space and not necessarily in the transform's.
        const VhVector c = VhConvertColor(src, ChartMix(start, end, k / 100.0));
        VhVector sample;
        if (deviceToCIE)
        {
            const VhVector lab = ChartToLab(trafo, c);
            const double toStart = lab.Distance(startLab);
            const double toEnd = lab.Distance(endLab);
            const double sum = toStart + toEnd;
            sample = VhVector(1, VhNormColorType(1));
            // Share of the way from start to end: distances of 30 to the start and 60 to the end
            // give 30 / 90 = 0.33. The sum is 0 when both ends and the sample coincide, and the
            // test avoids that division.
            sample[0] = sum > 0.0 ? toStart / sum : 0.0;
        }
        else
        {
            const VhVector out = VhConvertColor(dst, trafo->Apply(c));
            sample = VhConvertColor(VhNormColorTypeOf(out.GetType()), out);
        }
        // The number of rows is known once the first sample exists, so the matrix gets its size
        // inside the loop.
        if (k == 0) samples.Resize(sample.GetSize(), 101);
        samples.SetColumn(k, sample);
    }

    VhString bottom;
    VhString middle = VhColorTypeName(dst);
    VhString top;
    if (deviceToCIE)
    {
        bottom = "0%";
        middle = "Lab";
        top = "100%";
    }
    else if (VhIsInkColorType(dst))
    {
        ChartChannelRangeLabels(dst, true, bottom, top);
    }
    else if (!VhIsDeviceColorType(dst) && dst != VhColorTypeXYZ)
    {
        // The channels of a space like Lab have different ranges, L* from 0 to 100 but a* and b*
        // around zero, so no single pair of numbers would fit all curves on the axis.
        bottom = "Min";
        top = "Max";
    }
    else
    {
        ChartChannelRangeLabels(dst, false, bottom, top);
    }

    std::vector<VhVector> colors;
    for (int32_t r = 0; r < samples.GetRows(); ++r)
    {
        if (VhIsCIEColorType(dst))
            colors.push_back(VhChannelColor(dst, r));
        else
            colors.push_back(ChartColorantColor(*m_Profile, r, !srcCIE, dst));
    }
    VhString script = ChartCurveFrame();
    script +=
        ChartAxisLabels(VhTranslateText(startLabel, startLabel), VhColorTypeName(start.GetType()),
                        VhTranslateText(endLabel, endLabel), bottom, middle, top);
    script += ChartCurves(samples, colors);
    SendGraph(script);
}

// Plots the a* and b* of fully bright HSV colours as a net of six rays and five rings. Lightness
// is dropped, so the net shows how far the device's hues reach and how evenly they spread.
void VhAppProfileMgrWindow::DrawSpiderChart(VhTrafo* trafo)
{
    if (!trafo) return;
    const VhColorType src = trafo->GetSrcType();
    VhString script("o 255\nbc 242 242 242\nr -140 -130 121 121\ngrid on\ngridrange -120 -120 "
                    "120 120\nclear\nal 1 3\nt a 119 1\nal 0 4\nt b 1 119\nal 2 4\n");
    for (int32_t v = -100; v <= 100; v += 20)
        script += VhString::Format("t %d %d -121\n", v, v);
    script += "al 1 2\n";
    for (int32_t v = -100; v <= 100; v += 20)
        script += VhString::Format("t %d -121 %d\n", v, v);
    script += "al 0 3\n";
    const auto point = [&](double hue, double saturation, bool first)
    {
        const VhVector hsv(3, VhColorTypeHSV, hue, saturation, 100.0);
        const VhVector lab = ChartToLab(trafo, VhConvertColor(src, hsv));
        script += VhString::Format("%s %f %f\n", first ? "m" : "l", lab[1], lab[2]);
    };
    script += "c 150 112 75\n";
    // Six rays at hues 0, 60 to 300, each going from white at saturation 0 to full saturation in
    // steps of 20. The point at i = 0 starts a new line.
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t i = 0; i <= 5; ++i)
            point((k % 6) * 360.0 / 6.0, 20.0 * i, i == 0);
    script += "c 200 150 100\n";
    // Five rings at saturations 20 to 100 in hue steps of 15 degrees. The 25th point wraps round
    // to hue 0 and closes the ring.
    for (int32_t j = 1; j <= 5; ++j)
        for (int32_t i = 0; i <= 24; ++i)
            point((i % 24) * 360.0 / 24.0, j * 100.0 / 5.0, i == 0);
    SendGraph(script);
}

// Shows the device values that give neutral gray from L* 100 down to 0. They come from inverting
// the profile's device-to-PCS direction, not from its own PCS-to-device tables.
void VhAppProfileMgrWindow::DrawGrayBalanceChart(VhTrafo* trafo)
{
    if (!trafo) return;
    const VhColorType device = trafo->GetSrcType();
    VhObjectPtr<VhTrafoList> model(
        new VhTrafoList(trafo, nullptr, nullptr, nullptr, nullptr, nullptr, false), true);
    VhObjectPtr<VhTrafo> first;
    VhObjectPtr<VhTrafo> second;
    // With black ink many mixtures give the same gray, so two inverses with fixed black rules are
    // built: one without black for the balance of the chromatic inks, one with full under-colour
    // removal for the black curve.
    if (VhColorTypeChannels(device) > 3)
    {
        VhObjectPtr<VhTrafo> noBlack(new VhNoKSeparation(0, VhColorTypeCMYK), true);
        VhObjectPtr<VhTrafo> fullBlack(new VhFullUCRSeparation(0, VhColorTypeCMYK), true);
        first = VhObjectPtr<VhTrafo>(VhCreateInverseTrafo(model.Get(), 2, noBlack.Get(), nullptr),
                                     true);
        second = VhObjectPtr<VhTrafo>(
            VhCreateInverseTrafo(model.Get(), 2, fullBlack.Get(), nullptr), true);
    }
    else
    {
        first = VhObjectPtr<VhTrafo>(VhCreateInverseTrafo(model.Get(), 2, nullptr, nullptr), true);
    }
    // ShowChart catches this error, and the pane then stays cleared.
    if (!first.Get()) VH_THROW_MSG(VhPtrInvalid, "no inverse of the profile");
    const auto deviceValues = [device](VhTrafo* inverse, const VhVector& lab)
    {
        const VhVector d = VhConvertColor(device, inverse->Apply(lab));
        return VhConvertColor(VhNormColorTypeOf(device), d);
    };
    VhMatrix samples;
    for (int32_t k = 0; k <= 100; ++k)
    {
        const VhVector lab(3, VhColorTypeLab, 100.0 * (1.0 - k / 100.0), 0.0, 0.0);
        VhVector d = deviceValues(first.Get(), lab);
        // The first three values come from the inverse without black and the fourth from the one
        // with full black. The curves thus show two separate separations, not one ink mixture to
        // be printed together. Channels beyond the fourth are dropped.
        if (second.Get())
        {
            const VhVector e = deviceValues(second.Get(), lab);
            d.Resize(4);
            d[3] = e[3];
        }
        if (k == 0) samples.Resize(d.GetSize(), 101);
        samples.SetColumn(k, d);
    }
    VhString bottom;
    VhString top;
    ChartChannelRangeLabels(device, VhIsInkColorType(device), bottom, top);
    std::vector<VhVector> colors;
    for (int32_t r = 0; r < samples.GetRows(); ++r)
        colors.push_back(ChartColorantColor(*m_Profile, r, false, device));
    VhString script = ChartCurveFrame();
    script +=
        ChartAxisLabels(VhTranslateText("White", "White"), VhColorTypeName(VhColorTypeLab),
                        VhTranslateText("Black", "Black"), bottom, VhColorTypeName(device), top);
    script += ChartCurves(samples, colors);
    SendGraph(script);
}

// Ramps each channel alone from paper to solid, the others staying at paper, and draws how far the
// tone differs from its nominal value. The 0.5 added to the samples puts zero increase at
// mid-height, so the axis runs from -50% to +50%.
void VhAppProfileMgrWindow::DrawTVIChart(VhTrafo* trafo, const VhVector& paper,
                                         const VhVector& solid, bool visual)
{
    if (!trafo) return;
    const VhColorType s = trafo->GetSrcType();
    VhColorDifference difference(VhColorDifference::Auto);
    const VhVector paperS = VhConvertColor(s, paper);
    const VhVector solidS = VhConvertColor(s, solid);
    const VhVector f = trafo->Apply(paperS);
    const int32_t channels = paper.GetSize();
    std::vector<VhVector> solids;
    // The full tone of each single channel, computed once before the ramp because it is the
    // reference for all 21 steps.
    for (int32_t i = 0; i < channels; ++i)
    {
        VhVector e = paperS;
        e[i] = solidS[i];
        solids.push_back(trafo->Apply(e));
    }
    const bool rgb = s == VhColorTypeRGB;
    const bool cmyk = s == VhColorTypeCMY || s == VhColorTypeCMYK;
    VhMatrix samples;
    for (int32_t k = 0; k <= 20; ++k)
    {
        const double t = k / 20.0;
        const VhVector h = VhConvertColor(s, ChartMix(paper, solid, t));
        VhVector g = h;
        for (int32_t i = 0; i < channels; ++i)
        {
            VhVector sample = paperS;
            sample[i] = h[i];
            const VhVector l = trafo->Apply(sample);
            const VhVector& e = solids[size_t(i)];
            if (visual)
            {
                const double toPaper = difference.Difference(l, f);
                const double toSolid = difference.Difference(l, e);
                const double sum = toPaper + toSolid;
                // Distances of 60 to paper and 40 to the solid at t = 0.5 give 0.6 + 0.5 - 0.5 =
                // 0.6, an increase of 10%. When paper and solid look alike, t cancels out and the
                // curve stays at zero increase.
                g[i] = (sum > 0.0 ? toPaper / sum : t) + 0.5 - t;
            }
            else
            {
                g[i] = VhToneValueIncrease(f, e, l, t, cmyk ? i : -1) + 0.5;
            }
        }
        // RGB gets a fourth curve for its three channels moving together, computed as channel 3.
        // It is added before the matrix is sized, so the row count includes it.
        if (rgb)
        {
            const VhVector fr = VhConvertColor(VhColorTypeRGB, trafo->Apply(paperS));
            const VhVector er = VhConvertColor(VhColorTypeRGB, trafo->Apply(solidS));
            const VhVector lr = VhConvertColor(VhColorTypeRGB, trafo->Apply(h));
            g.Resize(4);
            g[3] = VhToneValueIncrease(fr, er, lr, t, 3) + 0.5;
        }
        if (k == 0) samples.Resize(g.GetSize(), 21);
        samples.SetColumn(k, g);
    }
    std::vector<VhVector> colors;
    // The RGB curves take the CMYK channel colours: cyan, magenta and yellow for the three
    // channels and black for the combined fourth, which RGB itself has no colour for.
    for (int32_t r = 0; r < samples.GetRows(); ++r)
        colors.push_back(rgb ? VhChannelColor(VhColorTypeCMYK, r)
                             : ChartColorantColor(*m_Profile, r, false, s));
    VhString script = ChartCurveFrame();
    script += VhString::Format(
        "al 0 4\nt 0%% 0 -1\nal 2 4\nt %s 50 -1\nal 1 4\nt 100%% 99 -1\nal 1 3\nt -50%% -1 "
        "1\nal 1 2\nt (TVI) -1 50\nal 1 4\nt +50%% -1 99\nal 0 3\n",
        ChartLabel(VhString::Format("(%s)", VhColorTypeName(paper.GetType()).CStr())).CStr());
    script += ChartCurves(samples, colors);
    SendGraph(script);
}

// A missing tag, or one that is not a gamma tag, sends no script, so the pane stays as ShowChart
// cleared it.
void VhAppProfileMgrWindow::DrawCalibrationChart(VhICCTag* tag)
{
    auto* gammaTag = tag ? static_cast<VhICCGammaTag*>(tag->CastTo("VhICCGammaTag")) : nullptr;
    if (!gammaTag) return;
    std::unique_ptr<VhWinGamma> gamma(new VhWinGamma());
    gammaTag->CopyToGamma(*gamma);
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(VhColorTypeRGB), true);
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        VhVector ramp;
        gamma->GetCurve(channel, ramp);
        curves->GetCurve(channel).SetValues(ramp);
    }
    SendGraph(VhMakeToneCurveGraph(curves.Get(), 255));
}

// The tag merely tells whether the profile carries profiler information; the curves are read as
// text from the profile's info values. Without that text the newly constructed curves are drawn,
// so unlike the vcgt chart this one sends a graph even when nothing is stored.
void VhAppProfileMgrWindow::DrawHardwareCalibrationChart(VhICCTag* tag)
{
    VhString text;
    if (tag)
    {
        VhDataBase info;
        VhGetProfileInfo(info, *m_Profile, nullptr);
        text = info.GetString("HWLinearization", "");
    }
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(VhColorTypeRGB), true);
    if (text.IsEmpty())
    {
        SendGraph(VhMakeToneCurveGraph(curves.Get(), 0));
        return;
    }
    curves->FromText(text);
    SendGraph(VhMakeToneCurveGraph(curves.Get(), 255));
}
