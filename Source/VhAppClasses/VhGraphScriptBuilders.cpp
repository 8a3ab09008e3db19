/*
 * Turns colour transforms, curves and measured patches into text scripts of drawing commands. The
 * builders append line by line to a local string, so an exception never hands the caller half a
 * script. The gamut chart is the long one: it parses the caller's colours, checks the matrices,
 * has a helper object build a device model, samples that model for spokes and rings, and takes the
 * patches straight from the measurement.
 */
#include "VhGraphScriptBuilders.h"

#include "VhBuildColorModel.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"
#include "VhTrafo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
void AddLine(VhString& script, const VhString& line)
{
    script += line;
    script += '\n';
}

// "%3.0f " per channel of the colour in RGB, brought into its range first.
VhString RGBText(const VhVector& color)
{
    VhVector rgb = VhConvertColor(VhColorTypeRGB, color);
    VhLimitColor(rgb, 0.0);
    VhString text;
    for (int32_t i = 0; i < 3; ++i)
        text += VhString::Format("%3.0f ", rgb[i]);
    return text;
}

// The caller's colour as "red green blue"; parsing it keeps any other text out of the script.
VhString ColourArgument(const VhString& colour)
{
    const char* p = colour.CStr();
    std::array<long, 3> values{};
    for (long& value : values)
    {
        char* end = nullptr;
        // strtol sets errno on overflow but does not reset it on success, so a stale ERANGE would
        // refuse a good number.
        errno = 0;
        value = std::strtol(p, &end, 10);
        // No digits leave end at p, so "12 34" fails in the third round. The int limits are tested
        // as well because long is wider than int on some platforms.
        if (end == p || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            VH_THROW_MSG(VhArgErr, VhString::Format("chart colour \"%s\" is not three integers",
                                                    colour.CStr())
                                       .CStr());
        p = end;
    }
    // Trailing blanks are accepted, anything else is not: "1 2 3 " passes, "1 2 3 4" throws.
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("chart colour \"%s\" is not three integers", colour.CStr()).CStr());
    // Written anew from the parsed numbers, so " 160  160 160" comes out as "160 160 160".
    return VhString::Format("%ld %ld %ld", values[0], values[1], values[2]);
}

VhVector MeasuredLab(const VhMatrix& measured, int32_t column)
{
    // The column gets the matrix's colour type before the conversion, which has to know the space
    // it starts from.
    VhVector color = measured.GetColumn(column);
    color.SetType(measured.GetType());
    return VhConvertColor(VhColorTypeLab, color);
}

// The measured colour of the patch nearest to the solid of one device channel, in Lab.
VhVector MeasuredSolid(const VhMatrix& device, const VhMatrix& measured, int32_t channel)
{
    return MeasuredLab(measured,
                       VhFindNearestColumn(device, VhChannelColor(device.GetType(), channel)));
}

// Holds both matrices by reference, so they must outlive the object. A failed model build is kept
// as text and raised only when a colour is asked for.
class GamutChart
{
public:
    GamutChart(const VhMatrix& device, const VhMatrix& measured)
        : m_Device(device), m_Measured(measured)
    {
    }

    // The model from the CMY patches of an ink set when there are three of them, else from all.
    void BuildModel()
    {
        if (m_Device.GetRows() > 3)
        {
            // The extraction works on copies, so the caller's matrices stay whole for the second
            // attempt and for the rest of the chart.
            VhMatrix device(m_Device), measured(m_Measured);
            bool subspace = true;
            try
            {
                VhExtractSubspaceColors(device, measured, VhColorTypeCMY);
            }
            catch (const VhError&)
            {
                subspace = false;
            }
            if (subspace && device.GetCols() >= 3) Build(device, measured);
        }
        // Reached with no model when there are at most three channels, when the extraction failed
        // or left fewer than three patches, or when the CMY build failed. A failure here replaces
        // the earlier failure text.
        if (!m_Model.Get()) Build(m_Device, m_Measured);
    }

    // The a*b* point of the chart for a hue, saturation and value.
    VhVector ColourOf(double hue, double saturation, double value)
    {
        if (!m_Model.Get())
            VH_THROW_MSG(VhPtrInvalid, VhString::Format("no device model for the gamut chart: %s",
                                                        m_Failure.CStr())
                                           .CStr());
        const VhVector hsv(3, VhColorTypeHSV, hue, saturation, value);
        // The path is HSV to the model's source type, through the model, and from its output to
        // Lab.
        const VhVector in = VhConvertColor(m_Model->GetSrcType(), hsv);
        return VhConvertColor(VhColorTypeLab, m_Model->Apply(in));
    }

private:
    void Build(const VhMatrix& device, const VhMatrix& measured)
    {
        try
        {
            m_Model = VhObjectPtr<VhTrafo>(
                VhBuildColorModel(device, measured, VhModelFine, nullptr), true);
        }
        catch (const VhError& error)
        {
            // Kept rather than passed on, so that BuildModel can go on to the full patch set.
            m_Failure = error.GetText();
        }
    }

    const VhMatrix& m_Device;
    const VhMatrix& m_Measured;
    VhObjectPtr<VhTrafo> m_Model;
    VhString m_Failure;
};

void AddPath(VhString& script, bool first, const VhVector& lab)
{
    // The first point of a path moves the pen, the later ones draw to it. Element 0, the
    // lightness, is left out because the chart plots a* against b*.
    AddLine(script, VhString::Format("%s %f %f", first ? "m" : "l", lab[1], lab[2]));
}
} // namespace

VhString VhMakeToneCurveGraph(VhTrafo* trafo, int32_t steps)
{
    if (!trafo) VH_THROW_MSG(VhPtrInvalid, "a tone-curve chart needs a transform");
    const VhColorType type = trafo->GetSrcType();
    const int32_t n = trafo->GetSrcDim();
    const VhVector lo = VhColorMinVector(type), hi = VhColorMaxVector(type);
    // Tested before the loops below, which index both range vectors up to n - 1.
    if (lo.GetSize() < n || hi.GetSize() < n || n <= 0)
        VH_THROW_MSG(VhWrongDataType, VhString::Format("a tone-curve chart of %d channels of %s", n,
                                                       VhColorTypeName(type).CStr())
                                          .CStr());
    // One pair of labels serves all channels: channels of 0 to 100 and -50 to 50 would be labelled
    // -50 and 100. The curves themselves are scaled by each channel's own range.
    const int32_t mn = static_cast<int32_t>(lo.Min());
    const int32_t mx = static_cast<int32_t>(hi.Max());
    const VhString name = VhColorTypeName(type);

    VhString script;
    for (const char* line :
         {"bc 242 242 242", "r -10 -10 101 101", "gridrange 0 0 100 100", "clear", "al 0 4"})
        AddLine(script, line);
    AddLine(script, VhString::Format("t %d 0 -1", mn));
    AddLine(script, "al 2 4");
    AddLine(script, VhString::Format("t (%s) 50 -1", name.CStr()));
    AddLine(script, "al 1 4");
    AddLine(script, VhString::Format("t %d 99 -1", mx));
    AddLine(script, "al 1 3");
    AddLine(script, VhString::Format("t %d -1 1", mn));
    AddLine(script, "al 1 2");
    AddLine(script, VhString::Format("t (%s) -1 50", name.CStr()));
    AddLine(script, "al 1 4");
    AddLine(script, VhString::Format("t %d -1 99", mx));
    AddLine(script, "al 0 3");

    // With a range of 0 to 255 a value of 51 becomes 20 percent. Input and output are both scaled
    // by the source type's range.
    const auto percent = [&lo, &hi](const VhVector& v, int32_t i)
    { return (v[i] - lo[i]) / (hi[i] - lo[i]) * 100.0; };
    for (int32_t i = 0; i < n; ++i)
    {
        VhVector rgb = VhConvertColor(VhColorTypeRGB, VhChannelColor(type, i));
        rgb.Clip(0.0, 255.0);
        AddLine(script, VhString::Format("c %3.0f %3.0f %3.0f", rgb[0], rgb[1], rgb[2]));
        // The start point lies at x = 0 because its input is the lower bound of the range.
        AddLine(script, VhString::Format("m %d %5.1f", 0, percent(trafo->Apply(lo), i)));
        // One step would divide by zero; it draws the start point only, as none does.
        if (steps < 2) continue;
        for (int32_t p = 0; p < steps; ++p)
        {
            // All channels move together from their lower to their upper bound, so a curve shows
            // its channel along that common line, not with the others held still. With 11 steps, p
            // = 3 is 30 percent of the way and p = 10 reaches the upper bound.
            VhVector in = VhAddVectors(
                lo, VhScaleVector(VhSubtractVectors(hi, lo), double(p) / double(steps - 1)));
            in.SetType(type);
            const VhVector out = trafo->Apply(in);
            AddLine(script, VhString::Format("l %.1f %.1f", percent(in, i), percent(out, i)));
        }
    }
    return script;
}

VhString VhMakeCurveGraph(const VhVector& x, const VhVector& y, int32_t flags)
{
    // Surplus values of the longer vector are ignored: three x and two y give two pairs.
    const int32_t k = std::min(x.GetSize(), y.GetSize());
    VhString script;
    if (flags & VhCurveGraphPoints)
    {
        AddLine(script, "o 128");
        AddLine(script, "ps 3");
        // A pair of 0.25 and 0.5 is written as "p 25.0 50.0".
        for (int32_t i = 0; i < k; ++i)
            AddLine(script, VhString::Format("p %.1f %.1f", x[i] * 100.0, y[i] * 100.0));
    }
    // Either flag draws the same connected line; a single x value has nothing to connect.
    if ((flags & (VhCurveGraphLine | VhCurveGraphPolyline)) && x.GetSize() > 1)
    {
        AddLine(script, "o 255");
        for (int32_t i = 0; i < k; ++i)
            AddLine(script, VhString::Format("%s %.1f %.1f", i == 0 ? "m" : "l", x[i] * 100.0,
                                             y[i] * 100.0));
    }
    // Written whichever branches ran, so the "o 128" of the points does not carry over into
    // commands the caller appends.
    AddLine(script, "o 255");
    return script;
}

VhString VhMakeABGamutGraph(const VhMatrix& device, const VhMatrix& measured,
                            const VhString& ringColour, const VhString& spokeColour,
                            const VhString& pointColour, int32_t flags)
{
    // The colours are parsed before anything else, so a malformed one throws even when the
    // matrices are empty.
    const VhString ring = ringColour.IsEmpty() ? VhString() : ColourArgument(ringColour);
    const VhString spoke = spokeColour.IsEmpty() ? VhString() : ColourArgument(spokeColour);
    const VhString point = pointColour.IsEmpty() ? VhString() : ColourArgument(pointColour);

    VhString script;
    if (!(flags & VhGamutGraphNoHeader))
    {
        for (const char* line : {"o 255", "bc 242 242 242", "r -121 -121 121 121", "grid on",
                                 "gridrange -120 -120 120 120", "clear"})
            AddLine(script, line);
    }
    // Comes before the comparison of sizes, so an empty matrix on either side gives the bare
    // header, or an empty script without one, and no exception.
    if (device.GetCols() == 0 || measured.GetCols() == 0) return script;
    if (device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("gamut chart of %d device values and %d measured colours",
                                      device.GetCols(), measured.GetCols())
                         .CStr());

    GamutChart chart(device, measured);
    const bool spokes = !(flags & VhGamutGraphNoSpokes);
    const bool rings = !(flags & VhGamutGraphNoRings);
    if (spokes || rings) chart.BuildModel();
    // The saturations of the rings. The patch filter further down uses the same four values, so
    // rings and drawn patches stay matched.
    const std::array<double, 4> levels = VhIsInkColorType(device.GetType())
                                             ? std::array<double, 4>{20.0, 40.0, 70.0, 100.0}
                                             : std::array<double, 4>{25.0, 50.0, 75.0, 100.0};

    AddLine(script, "clip -120 -120 121 121");
    if (spokes)
    {
        for (int32_t hue = 0; hue <= 300; hue += 60)
        {
            // Six spokes of eleven points each. They run from the outside in, because the colour
            // at full saturation also sets the colour of the whole spoke.
            for (int32_t s = 100; s >= 0; s -= 10)
            {
                const VhVector lab = chart.ColourOf(hue, s, 100.0);
                if (s == 100) AddLine(script, "c " + (spoke.IsEmpty() ? RGBText(lab) : spoke));
                AddPath(script, s == 100, lab);
            }
        }
    }
    if (rings)
    {
        AddLine(script, ring.IsEmpty() ? VhString("c 160 160 160") : "c " + ring);
        // With the outer-ring flag the loop starts at index 3, which leaves the ring of saturation
        // 100 alone.
        const size_t first = (flags & VhGamutGraphOuterRing) ? levels.size() - 1 : 0;
        // 37 points per ring: j = 36 gives (10 * 36) % 360 = 0, the starting hue, which closes the
        // ring.
        for (size_t level = first; level < levels.size(); ++level)
            for (int32_t j = 0; j <= 36; ++j)
                AddPath(script, j == 0, chart.ColourOf((10 * j) % 360, levels[level], 100.0));

        // Starts at the fifth channel: a four-channel device draws nothing here, a six-channel one
        // draws channels 4 and 5.
        for (int32_t e = 4; e < device.GetRows(); ++e)
        {
            const VhVector q = MeasuredSolid(device, measured, e);
            AddLine(script, "c " + (spoke.IsEmpty() ? RGBText(q) : spoke));
            AddLine(script, "ps 2");
            AddLine(script, VhString::Format("p %f %f", q[1], q[2]));
            const int32_t j = VhFindChartHueSector(device, measured, q);
            AddLine(script, "o 128");
            // Joins the extra ink to the two of the first three solids that are not j; for j = 2
            // these are 0 and 1.
            for (const int32_t other : {(j + 1) % 3, (j + 2) % 3})
            {
                const VhVector solid = MeasuredSolid(device, measured, other);
                AddLine(script,
                        VhString::Format("m %f %f l %f %f", q[1], q[2], solid[1], solid[2]));
            }
            AddLine(script, "o 255");
        }
    }
    if (!(flags & VhGamutGraphNoPoints))
    {
        AddLine(script, point.IsEmpty() ? VhString("c 96 96 96") : "c " + point);
        AddLine(script, "ps 1");
        for (int32_t j = 0; j < device.GetCols(); ++j)
        {
            VhVector patch = device.GetColumn(j);
            patch.SetType(device.GetType());
            if (patch.GetSize() >= 4 && patch.Max(3, -1) > 0.0) continue;
            const VhVector hsv = VhConvertColor(VhColorTypeHSV, patch);
            // Rounded first, as the conversion may return 59.9999 for 60 and the tests below
            // compare exactly. At v = 100 a patch with h = 120 and s = 55 is drawn for its hue;
            // one with h = 75 and s = 70 is drawn only for ink types, whose rings include 70.
            const double h = std::round(hsv[0]), s = std::round(hsv[1]), v = std::round(hsv[2]);
            const bool onRing = std::find(levels.begin(), levels.end(), s) != levels.end();
            if (v != 100.0 || !(std::fmod(h, 60.0) == 0.0 || onRing)) continue;
            // Column j of both matrices is the same patch, which is why the column counts had to
            // agree.
            const VhVector lab = MeasuredLab(measured, j);
            AddLine(script, VhString::Format("p %f %f", lab[1], lab[2]));
        }
    }
    AddLine(script, "unclip");
    if (!(flags & VhGamutGraphNoHeader))
    {
        for (const char* line : {"al 1 3", "t a 114 1", "al 0 4", "t b 1 109", "al 2 4"})
            AddLine(script, line);
        // Eleven labels from -100 to 100 along a*, then the same numbers along b*.
        for (int32_t n = -100; n <= 100; n += 20)
            AddLine(script, VhString::Format("t %d %d -113", n, n));
        AddLine(script, "al 1 2");
        for (int32_t n = -100; n <= 100; n += 20)
            AddLine(script, VhString::Format("t %d -105 %d", n, n));
    }
    AddLine(script, "al 0 3");
    return script;
}
