/*
 * Draws the window's two graphs by building a text of drawing commands and sending it between
 * "clear" and "show". The black generation graph sets up a temporary profiler from the current
 * settings and plots the ink curves of its separation. The compression graph needs no chart data:
 * it runs fixed Lab colours through a rendering transform and plots the result over the source.
 * Both read the settings members without changing them, so they can be redrawn after a change of
 * settings.
 */
#include "VhAppICCProfilerWindow2.h"

#include "AmbriskEngineApi.h"
#include "VhBlackGenerationGraph.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhProfilerHandles.h"
#include "VhProfilingSaveTools.h"
#include "VhRenderingIntent.h"
#include "VhSpline.h"

#include <algorithm>

namespace
{
// Reference and rendered gamut of the compression graph: black, white and two saturated colours.
constexpr double CompressionSource[4][3] = {
    {15.0, -2.0, -2.0}, {85.0, -10.0, -10.0}, {50.0, -60.0, -60.0}, {60.0, 60.0, 60.0}};
constexpr double CompressionDestination[4][3] = {
    {2.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, {60.0, -60.0, -60.0}, {40.0, 70.0, 70.0}};
// The polygons run black, first colour, white, second colour.
constexpr int32_t CompressionPolygonOrder[4] = {0, 2, 1, 3};
// Lightness steps of the gray axis: 0, 0.05, ..., 1.
constexpr int32_t CompressionGraySteps = 20;

VhVector CompressionLab(const double (&values)[3])
{
    return VhVector(3, VhColorTypeLab, values[0], values[1], values[2]);
}
} // namespace

// Plots one curve for each of the first four channels, in a form that depends on the black
// generation setting. Without at least four device channels and a measurement of equal patch
// count, the script stays empty and the window shows a cleared graph.
void VhAppICCProfilerWindow2::DrawBlackGenerationGraph()
{
    SendToWindow(VhICCProfilerBlackGenerationGraph, 0, "clear");
    VhString script;
    const int32_t patches = m_DeviceValues.GetCols();
    if (m_DeviceValues.GetRows() > 3 && patches == m_MeasValues.GetCols())
    {
        VhProfilerHandles handles;
        SetupProfiler(handles.profiler);
        // The graph shows the locked black point of the settings.
        const VhVector inkMax = ReadNumbers(m_InkMax);
        // Replaces the InkMax value with the first four numbers and the mode "Lock". This must
        // follow SetupProfiler and precede fetching the separation, which is made from the options
        // in force. Fewer than four numbers leave the option alone.
        if (inkMax.GetSize() >= 4)
            SetProfilerOption(handles.profiler, "InkMax",
                              VhInkMaxText(VhVector(4, VhColorTypeCMYK, inkMax.GetData()), "Lock"));
        handles.separation = VhGetProfilerSeparation(handles.profiler, 0);
        // Without a separation the curves are left out, but the exception marks below are still
        // drawn.
        if (handles.separation)
        {
            const bool mcMaxK = IsMcMaxK();
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                script += VhBlackGraphChannelColor(channel);
                if (m_BlackGeneration == "MinK")
                {
                    // Inks are percentages while the graph runs from 0 to 1, so an ink of 85 at
                    // full black ends the curve at 0.85.
                    const double y = VhSeparationInks(handles.separation, 100.0)[channel] * 0.01;
                    script += VhBlackGraphKneeCurve(y, channel < 3);
                }
                else if (m_BlackGeneration == "MaxK" || mcMaxK)
                {
                    const double y = VhSeparationInks(handles.separation, 100.0)[channel] * 0.01;
                    script += "m 0 0\n";
                    if (channel < 3)
                    {
                        // The knee scales with the channel's end value and is capped at the fixed
                        // point 0.8, so it cannot pass it. Black start 40 with y = 0.5 gives 0.2,
                        // and the spline runs through (0, 0), (0.2, 0.2), (0.8, 0.3) and (1, 0.5).
                        // A knee of 0 keeps the third point at 0 too.
                        const double knee = mcMaxK ? 0.0 : std::min(m_BlackStart * 0.01 * y, 0.8);
                        VhMatrix points(2, 4);
                        const double xs[4] = {0.0, knee, 0.8, 1.0};
                        const double ys[4] = {0.0, knee, knee > 0.0 ? knee + 0.1 : 0.0, y};
                        for (int32_t i = 0; i < 4; ++i)
                        {
                            points.GetRef(0, i) = xs[i];
                            points.GetRef(1, i) = ys[i];
                        }
                        const VhSmoothSpline curve(points);
                        VhVector sample;
                        for (int32_t k = 0; k <= 100; ++k)
                        {
                            curve.Evaluate(sample, k / 100.0);
                            script += VhGraphCurvePoint(k, sample[0], sample[1]);
                        }
                    }
                    else
                    {
                        // Black is drawn with straight lines and its knee is not scaled by y:
                        // black start 40 keeps it at 0 up to 0.4, then it climbs to y at 0.8 and
                        // stays there.
                        const double knee = mcMaxK ? 0.0 : std::min(m_BlackStart * 0.01, 0.8);
                        script += VhString::Format("l %f 0\n", knee);
                        script += VhString::Format("l .8 %f\n", y);
                        script += VhString::Format("l 1 %f\n", y);
                    }
                }
                else
                    script += VhBlackGraphSampledCurve(handles.separation, channel);
            }
        }
        // The exceptions are separate bits, so a value of 5 draws both the corner point and the
        // dotted diagonal.
        if (m_Exceptions & 1) script += "c 0 0 0 \nps 3\np .999 .999\n";
        if (m_Exceptions & 4)
        {
            script += "c 0 0 0 \nps .5\n";
            for (int32_t k = 0; k <= 50; ++k)
                script += VhString::Format("p %f %f\n", k / 50.0, k / 50.0);
        }
    }
    SendToWindow(VhICCProfilerBlackGenerationGraph, 0, script);
    SendToWindow(VhICCProfilerBlackGenerationGraph, 0, "show");
}

// Shows how the chosen perceptual compression maps a sample gamut: the rendered polygon, the
// source polygon, the source's black-to-white line and the rendered gray axis. Points are plotted
// with Lab component 1 across and lightness upwards; component 2 is not drawn.
void VhAppICCProfilerWindow2::DrawCompressionGraph()
{
    SendToWindow(VhICCProfilerCompressionGraph, 0, "clear");
    // Choice 14 is drawn as the plain perceptual rendering.
    const uint32_t intent =
        m_PerceptualCompression == 14 ? 0u : static_cast<uint32_t>(m_PerceptualCompression);
    VhObjectPtr<VhXYZTrafoBase> rendering(VhCreateRenderingIntentTrafo(intent, 1), true);
    if (!rendering.Get()) VH_THROW(VhPtrInvalid);
    // The transform is given just the black and white pairs, so where the two saturated colours
    // land is its own result.
    rendering->SetPoints(CompressionLab(CompressionSource[0]), CompressionLab(CompressionSource[1]),
                         CompressionLab(CompressionDestination[0]),
                         CompressionLab(CompressionDestination[1]));
    VhVector rendered[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        rendered[i] =
            VhConvertColor(VhColorTypeLab, rendering->Apply(CompressionLab(CompressionSource[i])));
        // Chroma compression stretches the two saturated colours alone, and just in the plotted
        // component: a setting of 50 gives the factor 1.25, turning -60 into -75.
        if (i >= 2) rendered[i][1] *= 1.0 + m_ChromaCompression * 0.005;
    }

    VhString script = "o 255\nclear\nr -139 -22 112 105\n";
    script += "o 64\nc 0 255 0\npoly 4";
    // Taken in table order, the edge between the two colours would cross the one from black to
    // white, so the polygon needs this separate order.
    for (const int32_t i : CompressionPolygonOrder)
        script += VhString::Format(" %.1f %.1f", rendered[i][1], rendered[i][0]);
    script += "\no 64\nc 0 128 255\npoly 4";
    for (const int32_t i : CompressionPolygonOrder)
        script += VhString::Format(" %.0f %.0f", CompressionSource[i][1], CompressionSource[i][0]);
    script +=
        VhString::Format("\no 128\nc 255 0 0\nm %.0f %.0f\n l %.0f %.0f\n", CompressionSource[0][1],
                         CompressionSource[0][0], CompressionSource[1][1], CompressionSource[1][0]);
    script += "ps 1\no 255\nc 64 64 64\n";
    for (int32_t step = 0; step <= CompressionGraySteps; ++step)
    {
        // t runs from white at 0 to black at 1. Step 10 gives t = 0.5 and the gray (50, -6, -6),
        // halfway between (85, -10, -10) and (15, -2, -2).
        const double t = static_cast<double>(step) / CompressionGraySteps;
        VhVector gray(3, VhColorTypeLab);
        for (int32_t c = 0; c < 3; ++c)
            gray[c] = (1.0 - t) * CompressionSource[1][c] + t * CompressionSource[0][c];
        VhVector lab = VhConvertColor(VhColorTypeLab, rendering->Apply(gray));
        // For the plain perceptual rendering the axis is drawn as exactly neutral, so its points
        // lie on the vertical line at 0.
        if (intent == 0)
        {
            lab[1] = 0.0;
            lab[2] = 0.0;
        }
        script += VhString::Format("p %.1f %.1f\n", lab[1], lab[0]);
    }
    SendToWindow(VhICCProfilerCompressionGraph, 0, script);
    SendToWindow(VhICCProfilerCompressionGraph, 0, "show");
}
