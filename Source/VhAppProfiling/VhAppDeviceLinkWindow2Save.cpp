/*
 * Guards the saving of a device link, hands the window's settings to a profiler, and draws the
 * black generation graph, the compression graph and the exception samples. The two graphs and the
 * sample marks are built as text and sent to the window by command id. The black generation graph
 * runs a profiler of its own, while the compression graph needs no profile and works on fixed
 * model gamuts. The members holding colour types, link type, intents and exceptions are the shared
 * input; the sample matrix is kept between calls.
 */
#include "VhAppDeviceLinkWindow2.h"

#include "AmbriskEngineApi.h"
#include "VhAppICCProfilerWindow2.h"
#include "VhBatchJobQueue.h"
#include "VhBlackGenerationGraph.h"
#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhProfilerHandles.h"
#include "VhProfilingSaveTools.h"
#include "VhRenderingIntent.h"
#include "VhXYZTrafoBase.h"

#include <memory>

namespace
{
// Model gamuts of the compression graph, (L*, a*, b*): black, white and two saturated colours.
constexpr double LinkCompressionSource[4][3] = {
    {15.0, 0.0, 0.0}, {85.0, 0.0, 0.0}, {50.0, -60.0, -60.0}, {60.0, 60.0, 60.0}};
constexpr double LinkCompressionDestination[4][3] = {
    {10.0, 5.0, 5.0}, {90.0, -10.0, -10.0}, {60.0, -60.0, -60.0}, {40.0, 70.0, 70.0}};
// The polygons run black, first colour, white, second colour.
constexpr int32_t LinkCompressionOrder[4] = {0, 2, 1, 3};

// Wraps one row of the model tables as a Lab vector, the form in which the mapping takes its
// points and colours.
VhVector LinkCompressionLab(const double (&values)[3])
{
    return VhVector(3, VhColorTypeLab, values[0], values[1], values[2]);
}

} // namespace

void VhAppDeviceLinkWindow2::SaveProfile(const VhString& fileName, int32_t folderChoice,
                                         int32_t jobFlags)
{
    // The window offers no save then; one asked all the same would fail only in the computation,
    // with a reason about grids.
    if (!VhIsDeviceColorType(m_SrcType) || !VhIsDeviceColorType(m_DstType))
        VH_THROW_MSG(VhNotFound, "The device link needs its source and destination profiles: "
                                 "choose both before saving");
    VhAppPresetWindow::SaveProfile(fileName, folderChoice, jobFlags);
}

// The job flags are ignored, so a link is set up the same way whatever job is asked for. The black
// point is normalised first, before the profiler is given its settings.
void VhAppDeviceLinkWindow2::SetupSaveProfiler(void* profiler, int32_t)
{
    NormalizeBlackPoint();
    SetupProfiler(profiler);
}

// Only destinations with more than three channels and link types 0, 2, 3 and 6 get curves. In the
// other cases the script stays empty and the graph is left cleared.
void VhAppDeviceLinkWindow2::DrawBlackGenerationGraph()
{
    SendToWindow(VhICCProfilerBlackGenerationGraph, 0, "clear");
    VhString script;
    if (VhColorTypeChannels(m_DstType) > 3 &&
        (m_DlType == 0 || m_DlType == 2 || m_DlType == 3 || m_DlType == 6))
    {
        VhProfilerHandles handles;
        // Type 0 reads the options out of the destination profile's file; the other types use the
        // window's current settings.
        if (m_DlType == 0)
        {
            void* spec = VhNewFileSpecRef();
            if (!spec) VH_THROW_MSG(VhMemFullErr, "No file specification could be made");
            VhName2FileSpec(spec, m_DstProfile.GetNativePath().CStr());
            VhImportProfilerOptions(handles.profiler, spec);
            VhFreeFileSpecRef(spec);
        }
        else
            SetupProfiler(handles.profiler);
        handles.separation = VhGetProfilerSeparation(handles.profiler, 0);
        if (handles.separation)
        {
            const bool schematic = m_DlType == 2 || m_DlType == 3 || IsMcMaxK();
            // Only the first four channels are drawn, even when the destination has more inks.
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                script += VhBlackGraphChannelColor(channel);
                if (schematic)
                {
                    // The ink amount at 100 becomes a fraction for the knee curve: 80 gives 0.8.
                    const double y = VhSeparationInks(handles.separation, 100.0)[channel] * 0.01;
                    // Minimum black (3) drawn from the knee up for C, M, Y; the others for black.
                    script += VhBlackGraphKneeCurve(y, (m_DlType == 3) == (channel < 3));
                }
                else
                    script += VhBlackGraphSampledCurve(handles.separation, channel);
            }
        }
    }
    SendToWindow(VhICCProfilerBlackGenerationGraph, 0, script);
    SendToWindow(VhICCProfilerBlackGenerationGraph, 0, "show");
}

// Plots a* across and L* up; b* takes part in the mapping but is not drawn. The destination
// polygon comes first, then the mapped source polygon, then the mapped gray axis.
void VhAppDeviceLinkWindow2::DrawCompressionGraph()
{
    VhString script = "o 255\nclear\nr -139 -22 112 105\no 64\nc 0 255 0\npoly 4";
    // Each point is written a* first, so the destination polygon reads 5 10, -60 60, -10 90, 70
    // 40.
    for (const int32_t i : LinkCompressionOrder)
        script += VhString::Format(" %.0f %.0f", LinkCompressionDestination[i][1],
                                   LinkCompressionDestination[i][0]);
    script += "\n";

    // Intent 2 is mapped as intent 0 here; its difference is the extra factor of 1.1 on the
    // saturated colours below.
    const uint32_t first = m_Rendering == 2 ? 0u : static_cast<uint32_t>(m_Rendering);
    const uint32_t second = m_Rendering2 == 2 ? 0u : static_cast<uint32_t>(m_Rendering2);
    // The merge factor counts only for first intents above 3, where 40 gives a weight of 0.4;
    // otherwise the weight is 0.
    const double weight = first > 3 ? m_RenderingMergeFactor * 0.01 : 0.0;
    VhObjectPtr<VhXYZTrafoBase> mapping(new VhMergeXYZTrafo(VhCreateRenderingIntentTrafo(first, 1),
                                                            VhCreateRenderingIntentTrafo(second, 1),
                                                            true, weight),
                                        true);
    // Ties the source black and white to the destination black and white; this has to happen
    // before the first colour is mapped.
    mapping->SetPoints(LinkCompressionLab(LinkCompressionSource[0]),
                       LinkCompressionLab(LinkCompressionSource[1]),
                       LinkCompressionLab(LinkCompressionDestination[0]),
                       LinkCompressionLab(LinkCompressionDestination[1]));
    VhVector mapped[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        mapped[i] = VhConvertColor(VhColorTypeLab,
                                   mapping->Apply(LinkCompressionLab(LinkCompressionSource[i])));
        // Black and white stay as mapped; only the two saturated colours take the chroma change.
        // Scaling a* alone is enough because b* is not plotted. With a compression of -20, an a*
        // of 50 becomes 40, and 44 under intent 2.
        if (i >= 2)
        {
            mapped[i][1] *= 1.0 + m_ChromaCompression * 0.01;
            if (m_Rendering == 2) mapped[i][1] *= 1.1;
        }
    }
    script += "o 64\nc 0 128 255\npoly 4";
    for (const int32_t i : LinkCompressionOrder)
        script += VhString::Format(" %.1f %.1f", mapped[i][1], mapped[i][0]);
    script += "\nps 1\no 255\nc 64 64 64\n";
    // 21 dots run from the source white at 0 to its black at 100; at 20 the L* is 0.2 * 15 + 0.8 *
    // 85 = 71. The inputs are evenly spaced, so dots that crowd together show where the mapping
    // compresses lightness.
    for (int32_t percent = 0; percent <= 100; percent += 5)
    {
        const double t = percent * 0.01;
        VhVector gray(3, VhColorTypeLab);
        for (int32_t c = 0; c < 3; ++c)
            gray[c] = t * LinkCompressionSource[0][c] + (1.0 - t) * LinkCompressionSource[1][c];
        const VhVector lab = VhConvertColor(VhColorTypeLab, mapping->Apply(gray));
        script += VhString::Format("p %.1f %.1f\n", lab[1], lab[0]);
    }
    SendToWindow(VhDeviceLinkCompressionGraph, 0, "clear");
    SendToWindow(VhDeviceLinkCompressionGraph, 0, script);
    SendToWindow(VhDeviceLinkCompressionGraph, 0, "show");
}

// The sample chart is rebuilt only when the source type changes, but the marks are worked out on
// each call because the exceptions can change without it.
void VhAppDeviceLinkWindow2::UpdateExceptionSamples()
{
    if (m_ExceptionSamples.GetType() != m_SrcType)
    {
        // A type that matches no branch keeps 0 and ends with an empty sample set.
        int32_t chart = 0;
        if (m_SrcType == VhColorTypeGray)
            chart = VhChartGray21;
        else if (m_SrcType == VhColorTypeRGB)
            chart = VhChartRGB756;
        else if (m_SrcType == VhColorTypeCMY)
            chart = VhChartCMY756;
        else if (VhIsInkColorType(m_SrcType) && VhColorTypeChannels(m_SrcType) >= 4)
            chart = VhChartECI2002;
        if (chart != 0)
            VhMakePredefinedChart(m_ExceptionSamples, chart);
        else
            m_ExceptionSamples = VhMatrix();
        // An empty set still carries the type it was made for, so it is not rebuilt again.
        m_ExceptionSamples.SetType(m_SrcType);
        m_SamplePane.SetData(m_ExceptionSamples, 0);
        SendToWindow(VhDeviceLinkExceptionSamples, 0, "", 2);
    }
    VhString marks;
    if (m_ExceptionSamples.GetCols() > 0)
    {
        // The sample indexes follow these three numbers: samples 4 and 17 give "255 0 0 4 17 ".
        marks = "255 0 0 ";
        VhObjectPtr<VhColorException> exception(new VhColorException(m_SrcType, m_SrcType), true);
        // Samples that only PreserveZeroBlack would catch are not marked; m_Exceptions itself
        // keeps the flag.
        exception->SetFlags(m_Exceptions & ~VhColorException::PreserveZeroBlack);
        VhRefArray<int32_t> caught;
        exception->FindAffectedColors(caught, m_ExceptionSamples, false);
        for (int32_t i = 0; i < caught.GetCount(); ++i)
            marks += VhString::Format("%d ", caught.GetAt(i));
    }
    // The pane goes out before the marks, whose indexes refer to its samples. Without samples the
    // marks are sent empty.
    m_SamplePane.Send();
    SendToWindow(VhDeviceLinkExceptionSamples, 0, marks, 1);
}
