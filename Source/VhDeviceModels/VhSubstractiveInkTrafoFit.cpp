/*
 * Fits the ink model to its measured samples and moves samples along when an ink is copied.
 * FitToSamples takes paper and solids first, since the later steps predict colours with them, then
 * black opacity, surface reflection, and finally the order and opacities of the first three inks.
 * The last two steps run a minimiser over error objects that write each trial value straight into
 * the model and compare its predictions with the measurements. The model therefore holds the last
 * trial when a search ends, and the fitting method must store the chosen result itself.
 */
#include "VhSubstractiveInkTrafo.h"

#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhStatistics.h"

#include <algorithm>

namespace
{
// A patch is present when its device values lie this near.
constexpr double PatchTolerance = 0.1;
constexpr double LargestSurfaceReflection = 0.015;

// Index of the column nearest to color within PatchTolerance (strictly below when strict), or -1.
int32_t FindPatch(const VhMatrix& device, const VhVector& color, bool strict)
{
    double distance = 0.0;
    const int32_t j = VhFindNearestColumn(device, color, &distance);
    if (j < 0) return -1;
    return (strict ? distance < PatchTolerance : distance <= PatchTolerance) ? j : -1;
}

VhVector SumOf(const VhVector& a, const VhVector& b)
{
    VhVector sum(a);
    sum.Add(b);
    return sum;
}
} // namespace

VhInkModelErrorFunc::VhInkModelErrorFunc(VhSubstractiveInkTrafo* model, const VhMatrix& device,
                                         const VhMatrix& colors)
    : m_Model(model), m_Device(device), m_Colors(colors)
{
}

double VhInkModelErrorFunc::SampleError(VhVector& residual)
{
    // The prediction uses whatever parameters the model holds now, so Error must set its trial
    // values before calling this.
    const VhMatrix predicted = m_Model->ApplyMatrix(m_Device);
    VhColorDifference metric(VhColorDifference::E2000);
    VhVector differences(m_Device.GetCols());
    double sum = 0.0;
    for (int32_t j = 0; j < m_Device.GetCols(); ++j)
    {
        const double d = metric.Difference(m_Colors.GetColumn(j), predicted.GetColumn(j));
        differences.GetValueRef(j) = d;
        // Differences of 1, 2 and 2 give an error of 9, so one badly matched patch outweighs
        // several slight misses.
        sum += d * d;
    }
    residual = differences;
    return sum;
}

double VhReflectionErrorTrafo::Error(VhVector& residual, VhVector& point)
{
    // The limit is written back into point, so the caller sees the value that was really tried:
    // 0.02 becomes 0.015.
    point.GetValueRef(0) = std::clamp(point.GetValue(0), 0.0, LargestSurfaceReflection);
    m_Model->SetSurfaceReflection(point.GetValue(0));
    return SampleError(residual);
}

VhOpacityErrorTrafo::VhOpacityErrorTrafo(VhSubstractiveInkTrafo* model, const VhMatrix& device,
                                         const VhMatrix& colors, int32_t ink1, int32_t ink2)
    : VhInkModelErrorFunc(model, device, colors), m_Ink1(ink1), m_Ink2(ink2)
{
}

double VhOpacityErrorTrafo::Error(VhVector& residual, VhVector& point)
{
    point.GetValueRef(0) = std::clamp(point.GetValue(0), 0.0, 1.0);
    point.GetValueRef(1) = std::clamp(point.GetValue(1), 0.0, 1.0);
    // The order of the point's values is that of the constructor's inks: the first belongs to
    // ink1, the second to ink2.
    m_Model->SetOpacity(m_Ink1, point.GetValue(0));
    m_Model->SetOpacity(m_Ink2, point.GetValue(1));
    return SampleError(residual);
}

void VhSubstractiveInkTrafo::CopyInk(int32_t index, VhMixInkTrafo* source, int32_t sourceIndex)
{
    VhMixInkTrafo::CopyInk(index, source, sourceIndex);
    // Without a source the samples and wedges stay untouched.
    if (!source) return;
    VhMatrix device = m_DeviceSamples;
    VhMatrix colors = m_ColorSamples;
    // Just the patches with none of this ink remain. Overprints that contain it go too, since they
    // were measured with the ink that has been replaced.
    if (index < device.GetRows()) VhPatchFilter(&device, &colors).RemoveOutsideRange(index, 0, 0);
    // A source without samples of its own gives null here; the old patches are still removed, but
    // none come in.
    auto* other = static_cast<VhSubstractiveInkTrafo*>(source->CastTo("VhSubstractiveInkTrafo"));
    if (other)
    {
        VhMatrix otherDevice = other->m_DeviceSamples;
        VhMatrix otherColors = other->m_ColorSamples;
        VhPatchFilter filter(&otherDevice, &otherColors);
        filter.RemoveByClass(VhPatchOneInk, 0, 1e-8);
        // After both filters the source's patches of this one ink at 1 to 100 remain. For
        // sourceIndex 0, a patch of 40 0 0 0 stays, while 40 20 0 0 and 0 40 0 0 go.
        filter.RemoveOutsideRange(sourceIndex, 1, 100);
        if (otherDevice.GetCols() > 0 && sourceIndex < otherDevice.GetRows())
        {
            const int32_t inks = GetInkCount();
            VhMatrix added(inks, otherDevice.GetCols(),
                           device.GetRows() == inks ? device.GetType() : VhDeviceColorType(inks));
            // The other channels must read as no ink. A source patch with 40 in channel 0, copied
            // to index 2 of four inks, becomes 0 0 40 0.
            added.Fill(0.0);
            for (int32_t j = 0; j < otherDevice.GetCols(); ++j)
                added(index, j) = otherDevice(sourceIndex, j);
            VhAppendPatchData(device, colors, added, otherColors);
        }
    }
    // The filtered pair is stored together, and the wedges follow because they were built from the
    // old samples.
    m_DeviceSamples = device;
    m_ColorSamples = colors;
    UpdateToneWedges();
}

void VhSubstractiveInkTrafo::InitInksFromSamples()
{
    // Without samples there is nothing to take, and no colour type to give a paper patch.
    if (m_DeviceSamples.GetCols() == 0) return;
    const VhColorType type = m_DeviceSamples.GetType();
    const int32_t paper = FindPatch(m_DeviceSamples, VhWhiteColor(type), true);
    if (paper >= 0)
        SetPaper(m_ColorSamples.GetColumn(paper));
    else
    {
        // No paper was measured, so the model's own paper joins the samples as a patch without
        // ink, converted to their colour type. Later searches for the white patch then find it,
        // and the rebuilt wedges can start from it.
        VhMatrix device(m_DeviceSamples.GetRows(), 1, type);
        device.SetColumn(0, VhWhiteColor(type));
        VhMatrix color(m_ColorSamples.GetRows(), 1, m_ColorSamples.GetType());
        color.SetColumn(0, VhConvertColor(m_ColorSamples.GetType(), m_Paper));
        m_DeviceSamples = VhJoinMatrixColumns(m_DeviceSamples, device);
        m_ColorSamples = VhJoinMatrixColumns(m_ColorSamples, color);
        UpdateToneWedges();
    }
    for (int32_t i = 0; i < m_DeviceSamples.GetRows(); ++i)
    {
        double distance = 0.0;
        const int32_t j = VhFindNearestColumn(m_DeviceSamples, VhChannelColor(type, i), &distance);
        if (j < 0) continue;
        // A channel beyond the present inks gets an ink from the nearest patch at any distance, so
        // that the ink exists for the steps that follow. An existing ink changes its solid just
        // for a patch nearer than 0.1. With two inks and four sample channels, channels 2 and 3
        // are appended.
        if (i >= GetInkCount())
            AddInk(m_ColorSamples.GetColumn(j));
        else if (distance < PatchTolerance)
            SetInkColor(i, m_ColorSamples.GetColumn(j));
    }
}

double VhSubstractiveInkTrafo::EstimateInkOpacity(int32_t ink, const VhMatrix& device,
                                                  const VhMatrix& colors)
{
    // Channel 3 is taken as black, so fewer than four channels allow no estimate.
    if (device.GetRows() < 4) return -1.0;
    const VhColorType type = device.GetType();
    const VhVector solid = VhChannelColor(type, ink);
    // Opacity shows in how much an ink hides a dark ground. Black over black would show nothing,
    // so black is judged over the three-colour black.
    const VhVector background = VhDefaultColor(type, ink == 3 ? VhBlackThreeColor : VhBlackInkOnly);
    // The order is the argument order of EstimateOpacity below: solid, paper, background,
    // overprint. For ink 0 over black the last one is 100 0 0 100.
    const VhVector wanted[] = {solid, VhWhiteColor(type), background, SumOf(solid, background)};
    int32_t found[4];
    for (int32_t k = 0; k < 4; ++k)
    {
        found[k] = FindPatch(device, wanted[k], false);
        if (found[k] < 0) return -1.0;
    }
    return EstimateOpacity(colors.GetColumn(found[0]), colors.GetColumn(found[1]),
                           colors.GetColumn(found[2]), colors.GetColumn(found[3]));
}

bool VhSubstractiveInkTrafo::CornerSamples(VhMatrix& device, VhMatrix& colors) const
{
    if (m_DeviceSamples.GetRows() < 3) return false;
    const VhColorType type = m_DeviceSamples.GetType();
    if (FindPatch(m_DeviceSamples, VhDefaultColor(type, VhBlackThreeColor), false) < 0)
        return false;
    VhSelectPatchesByClass(device, colors, m_DeviceSamples, m_ColorSamples, VhPatchAllAtEnds);
    VhExtractSubspaceColors(device, colors, VhColorTypeCMY);
    // Duplicates go last, once the patches are reduced to CMY, so that a corner measured several
    // times counts once in the fit error.
    VhRemoveDuplicateColumns(device, colors, PatchTolerance);
    return true;
}

void VhSubstractiveInkTrafo::FitSurfaceReflection()
{
    VhMatrix device;
    VhMatrix colors;
    if (!CornerSamples(device, colors)) return;
    VhReflectionErrorTrafo error(this, device, colors);
    VhMinimizeHookeEx minimizer;
    minimizer.SetTargetError(1.0);
    minimizer.SetMaxIterations(100);
    minimizer.SetMinStep(0.001);
    minimizer.SetStartStep(0.01);
    VhVector point(1);
    // The search starts from the present reflection, so the result can depend on the value set
    // before.
    point.GetValueRef(0) = m_SurfaceReflection;
    minimizer.Minimize(&error, point);
    // The last trial left in the model need not be the best one, so the minimiser's point is set
    // explicitly, limited as in the trials.
    SetSurfaceReflection(std::clamp(point.GetValue(0), 0.0, LargestSurfaceReflection));
}

void VhSubstractiveInkTrafo::FitOrderAndOpacity()
{
    VhMatrix device;
    VhMatrix colors;
    if (!CornerSamples(device, colors)) return;
    static constexpr int32_t Orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                             {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    int32_t best = -1;
    double bestError = 0.0;
    VhVector bestPoint;
    for (int32_t k = 0; k < 6; ++k)
    {
        VhRefArray<int32_t> order;
        for (int32_t place = 0; place < 3; ++place)
            order.Append(Orders[k][place]);
        // The order has to be in place before the search, because Apply mixes by m_InkOrder.
        m_InkOrder = order;
        // Just the inks in second and third place are searched; the one in first place stays at
        // opacity 0 during the trials.
        VhOpacityErrorTrafo error(this, device, colors, Orders[k][1], Orders[k][2]);
        // Clears what the previous order's search left behind. After order 0 1 2, ink 1 still has
        // a trial opacity, but in order 1 0 2 it comes first and must be at 0.
        for (int32_t ink = 0; ink < 3; ++ink)
            SetOpacity(ink, 0.0);
        VhMinimizeHookeEx minimizer;
        minimizer.SetTargetError(1.0);
        minimizer.SetMaxIterations(100);
        minimizer.SetMinStep(0.01);
        minimizer.SetStartStep(0.1);
        VhVector point(2);
        const double found = minimizer.Minimize(&error, point);
        // On equal errors the earlier order stays.
        if (best < 0 || found < bestError)
        {
            best = k;
            bestError = found;
            bestPoint = point;
        }
    }
    VhRefArray<int32_t> order;
    // The channel order 0 1 2 is stored as an empty list, the same state as in a new model.
    if (best != 0)
        for (int32_t place = 0; place < 3; ++place)
            order.Append(Orders[best][place]);
    m_InkOrder = order;
    SetOpacity(0, 0.0);
    SetOpacity(Orders[best][1], std::clamp(bestPoint.GetValue(0), 0.0, 1.0));
    SetOpacity(Orders[best][2], std::clamp(bestPoint.GetValue(1), 0.0, 1.0));
}

void VhSubstractiveInkTrafo::FitToSamples()
{
    InitInksFromSamples();
    if (m_DeviceSamples.GetRows() > 3)
    {
        const double opacity = EstimateInkOpacity(3, m_DeviceSamples, m_ColorSamples);
        // A negative result means that a patch was missing; black then keeps the opacity it had.
        if (opacity >= 0.0) SetOpacity(3, opacity);
    }
    FitSurfaceReflection();
    FitOrderAndOpacity();
}
