/*
 * Fits colours of one device to the range of another and measures how well a pair of transforms
 * agrees. The compression transform runs a rendering stage and, for gamut compression between two
 * devices with hulls, a chroma scaler after it; its set-up must come first, since without stages
 * it returns the input. The near-gamut transform samples a device hull once during set-up, then
 * pulls outside colours towards the hull's outline for each call. The free functions at the end
 * supply line projection, a search for the point where a transform starts to clip, and row
 * resampling.
 */
#include "VhGamutMapping.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhRenderingIntent.h"
#include "VhScaleChroma.h"
#include "VhStandardColors.h"
#include "VhString.h"
#include "VhTrafoList.h"
#include "VhXYZTrafoBase.h"

#include <algorithm>
#include <cmath>

namespace
{
double Chroma(const VhVector& v)
{
    // Valid for Cartesian types only, since components 1 and 2 enter as the two axes of the chroma
    // plane.
    return std::hypot(v.GetValue(1), v.GetValue(2));
}

// Replaces a held reference: the new one is retained before the old one goes.
template <typename T> void Hold(T*& member, T* object)
{
    // Retaining first keeps the object alive when the member already holds this same object as its
    // last reference.
    if (object) object->Retain();
    if (member) VhTrafo::ReleaseHeld(member);
    member = object;
}

struct DeviceEnds
{
    VhVector black;
    VhVector white;
    bool hull = false;
};

// The black and white of one side of the link; the gamut is computed for devices of three or more
// channels.
DeviceEnds DevicePoints(VhTrafo* trafo, const VhVector& black, VhGamut& gamut)
{
    DeviceEnds ends{VhLabBlack(), VhLabWhite(), false};
    if (!trafo) return ends;
    const VhColorType type = trafo->GetSrcType();
    // With fewer than three channels no hull is built, so both ends come straight from the
    // transform and hull stays false, which later rules out chroma scaling.
    if (trafo->GetSrcDim() < 3)
    {
        const VhVector k = black.GetType() == type ? black : VhDefaultColor(type, 1);
        ends.black = trafo->Apply(k);
        ends.white = trafo->Apply(VhWhiteColor(type));
        return ends;
    }
    gamut.Calculate(trafo, 0);
    ends.hull = true;
    // A black in the device's own type is sent through the transform; one of another type with at
    // least three components is taken as the finished colour; otherwise the hull's black point
    // serves.
    ends.black = black.GetType() == type ? trafo->Apply(black)
                 : black.GetSize() > 2   ? black
                                         : gamut.GetBlackPoint();
    ends.white = gamut.GetWhitePoint();
    return ends;
}
} // namespace

VhCompressionTrafo::~VhCompressionTrafo()
{
    ReleaseHeldQuietly(m_ChromaScaler);
    ReleaseHeldQuietly(m_RenderingTrafo);
}

VhColorType VhCompressionTrafo::GetDstType(VhColorType srcType) const
{
    VhColorType type = srcType;
    if (m_RenderingTrafo) type = m_RenderingTrafo->GetDstType(type);
    if (m_ChromaScaler) type = m_ChromaScaler->GetDstType(type);
    return type;
}

VhVector VhCompressionTrafo::Apply(const VhVector& in)
{
    VhVector out = in;
    if (m_RenderingTrafo) out = m_RenderingTrafo->Apply(out);
    if (m_ChromaScaler) out = m_ChromaScaler->Apply(out);
    return out;
}

void VhCompressionTrafo::SetUp(VhTrafo* src, VhTrafo* dst, uint32_t intent,
                               const VhVector& srcBlack, const VhVector& dstBlack)
{
    // Both stages go before anything is rebuilt, because the early return below would otherwise
    // leave a chroma scaler from a previous set-up in the chain.
    Hold<VhXYZTrafoBase>(m_RenderingTrafo, nullptr);
    Hold<VhScaleChroma>(m_ChromaScaler, nullptr);
    // Three-channel devices on either side render with a neutral black.
    const int32_t options = (src && src->GetSrcDim() == 3) || (dst && dst->GetSrcDim() == 3);
    VhGamut srcGamut;
    VhGamut dstGamut;
    const DeviceEnds source = DevicePoints(src, srcBlack, srcGamut);
    const DeviceEnds destination = DevicePoints(dst, dstBlack, dstGamut);

    VhObjectPtr<VhXYZTrafoBase> rendering(VhCreateRenderingIntentTrafo(intent, options), true);
    rendering->SetPoints(source.black, source.white, destination.black, destination.white);
    Hold<VhXYZTrafoBase>(m_RenderingTrafo, rendering.Get());

    if (intent != GamutCompressionIntent || !source.hull || !destination.hull) return;
    if (src->GetSrcDim() > 2)
    {
        // The source gamut as the rendering transform delivers it.
        VhTrafoList rendered(src, m_RenderingTrafo);
        // This replaces the hull from which the source black and white were taken, so it has to
        // follow DevicePoints and SetPoints.
        srcGamut.Calculate(&rendered, 0);
    }
    VhVector chromas;
    VhVector factors;
    dstGamut.ComputeChromaScaling(srcGamut, VhColorTypeLcs, chromas, factors);
    VhObjectPtr<VhScaleChroma> scaler(new VhScaleChroma, true);
    scaler->SetChromaLimitCurve(chromas);
    scaler->SetChromaFactorCurve(factors);
    scaler->SetColorType(VhColorTypeLcs);
    scaler->SetMode(1, 1);
    Hold<VhScaleChroma>(m_ChromaScaler, scaler.Get());
}

VhCalcIntegrityTrafo::~VhCalcIntegrityTrafo()
{
    ReleaseHeldQuietly(m_SecondTrafo);
    ReleaseHeldQuietly(m_FirstTrafo);
}

VhColorType VhCalcIntegrityTrafo::GetSrcType() const
{
    if (m_FirstTrafo) return m_FirstTrafo->GetSrcType();
    if (m_SecondTrafo) return m_SecondTrafo->GetSrcType();
    return VhColorTypeLab;
}

// Sends the input through whichever stages are set and returns one gray value, the E76 difference
// between the input and what comes back.
VhVector VhCalcIntegrityTrafo::Apply(const VhVector& in)
{
    VhVector back = in;
    if (m_FirstTrafo) back = m_FirstTrafo->Apply(back);
    if (m_SecondTrafo) back = m_SecondTrafo->Apply(back);
    VhVector out(1, VhColorTypeGray);
    out[0] = VhColorDifference(VhColorDifference::E76).Difference(in, back);
    return out;
}

void VhCalcIntegrityTrafo::SetUp(VhTrafo* first, VhTrafo* second, bool adopt)
{
    for (auto [member, trafo] :
         {std::pair{&m_FirstTrafo, first}, std::pair{&m_SecondTrafo, second}})
    {
        // A null argument leaves the stage already held in place.
        if (!trafo) continue;
        Hold(*member, trafo);
        // Hold has taken its own reference, so releasing here hands the caller's reference over;
        // without adopt the caller keeps it.
        if (adopt) trafo->Release();
    }
}

VhMapNearGamutTrafo::VhMapNearGamutTrafo(
    VhTrafo* device, const std::function<VhObjectPtr<VhTrafo>()>& deviceForWorker)
{
    SetUp(device, deviceForWorker);
}

void VhMapNearGamutTrafo::SetUp(VhTrafo* device,
                                const std::function<VhObjectPtr<VhTrafo>()>& deviceForWorker)
{
    if (!device) return;
    const VhColorType type = device->GetSrcType();
    // The hull of an n-colour device is sampled through CMYK, by one generator for every worker.
    VhObjectPtr<VhMultvEradeGeneration> generator;
    if (VhIsNColorType(type) && device->GetSrcDim() > 3)
        generator = VhGenerationForDevice(device, VhMultvEradeLinear);
    // Chains the optional generator, the given device and a conversion to the work type, so the
    // hull is sampled in the type Apply computes in.
    const auto listOf = [&](VhTrafo* own)
    {
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        if (generator.Get()) list->Append(generator.Get(), false);
        list->Append(own, false);
        list->Append(new VhDefaultColorTrafo(0, m_WorkType), true);
        return list;
    };
    // The function captures locals by reference and is therefore valid only during this call. A
    // null device from the caller becomes a null list, which tells Calculate that no further
    // worker can be had.
    std::function<VhObjectPtr<VhTrafo>()> listForWorker;
    if (deviceForWorker)
        listForWorker = [&]
        {
            const VhObjectPtr<VhTrafo> own = deviceForWorker();
            return own.Get() ? VhObjectPtr<VhTrafo>(listOf(own.Get()).Get())
                             : VhObjectPtr<VhTrafo>();
        };
    m_Gamut.Calculate(listOf(device).Get(), 0, listForWorker);
    m_MaxChroma = type == VhColorTypeGray ? 0.0 : Chroma(m_Gamut.GetMaxChromaColor(m_WorkType));
}

VhVector VhMapNearGamutTrafo::Apply(const VhVector& in)
{
    constexpr double D = NearGamutDistance;
    // The empty centre makes the hull measure from its samples' median; colours inside or on the
    // boundary are only converted.
    if (m_Gamut.GetSignedDistance(in, VhVector()) <= 0.0) return VhConvertColor(VhColorTypeLab, in);
    VhVector v = VhConvertColor(m_WorkType, in);
    const double cv = Chroma(v);
    if (cv <= D) return VhConvertColor(VhColorTypeLab, v);

    VhVector w;
    double cw;
    // For a nearly neutral device the target is the colour itself cut back to chroma D. Lightness
    // is equal on both sides then, so the correction below comes out as zero.
    if (m_MaxChroma <= D)
    {
        w = v;
        w[1] *= D / cv;
        w[2] *= D / cv;
        cw = Chroma(w);
    }
    else
    {
        w = VhConvertColor(m_WorkType, m_Gamut.GetOutlineAtHue(v, 0.0));
        cw = Chroma(w);
        const VhVector u = VhConvertColor(m_WorkType, m_Gamut.GetNearestOutlinePoint(v, 0.0));
        // t tells how far v projects along the line from w to u. The share t / (1 + t) stays below
        // 1: t = 1 gives 0.5, t = 3 gives 0.75.
        const double t = VhSegmentParameter(w, u, v);
        if (t > 0.0)
        {
            // Part of the way towards the nearest outline point when that lies farther out.
            const double s = t / (1.0 + t);
            const VhVector between = VhAddVectors(VhScaleVector(1.0 - s, w), VhScaleVector(s, u));
            const double cu = Chroma(between);
            if (cw < cu)
                w = VhAddVectors(w, VhScaleVector((cu - cw) / cu, VhSubtractVectors(between, w)));
        }
        // Widens the target in proportion to its chroma: at the greatest outline chroma it gains
        // D, at half of that D / 2.
        const double f = 1.0 + D / m_MaxChroma;
        w[1] *= f;
        w[2] *= f;
        cw *= f;
    }
    if (cw < cv)
    {
        const double e = std::hypot(v[1] - w[1], v[2] - w[2]);
        const double dL = v[0] - w[0];
        const double c = v[1];
        const double s = v[2];
        // k depends on the hue quadrant and stays between 0.0002 and 0.0007; for example c = 50
        // and s = 25 give 0.0003 + 0.0004 * 0.5 * 0.5 = 0.0004.
        double k;
        if (s >= 0.0 && c > 0.0)
            k = 0.0003 + 0.0004 * std::min(c / 100.0, 1.0) * std::min(s / 50.0, 1.0);
        else if (s >= 0.0)
            k = 0.0003 + 0.0004 * std::min(-c / 100.0, 1.0) * std::min(s / 80.0, 1.0);
        else
            k = 0.0003 - 0.0001 * std::min(-s / 100.0, 1.0);
        const double g = k * cw * e;
        // g / (1 + 0.25 g²) peaks at 1 for g = 2, so m never exceeds the lightness difference. The
        // next line damps it further, 40 becoming 20, so lightness moves towards w by at most 20
        // and cannot overshoot. With dL = 30, k = 0.0004, cw = 50 and e = 20, g is 0.4, m about
        // 11.5 and the shift about 10.7.
        const double m = std::clamp(dL * g / (1.0 + 0.25 * g * g), -40.0, 40.0);
        v[0] -= m / (1.0 + (0.025 * m) * (0.025 * m));
        v[1] = w[1];
        v[2] = w[2];
    }
    return VhConvertColor(VhColorTypeLab, v);
}

// Projects p on the line through a and b, using every component: 0 at a, 1 at b, and unclamped
// beyond them. Coinciding points give 0.5 instead of a division by zero.
double VhSegmentParameter(const VhVector& a, const VhVector& b, const VhVector& p)
{
    const VhVector d = VhSubtractVectors(b, a);
    const double length2 = d.SumOfSquares();
    if (!(length2 > 0.0)) return 0.5;
    const VhVector ap = VhSubtractVectors(p, a);
    double dot = 0.0;
    for (int32_t i = 0; i < d.GetSize(); ++i)
        dot += ap.GetValue(i) * d.GetValue(i);
    return dot / length2;
}

bool VhFindClipAlongLine(VhTrafo& trafo, const VhVector& base, const VhVector& direction,
                         VhVector& point, VhVector& values, double tolerance)
{
    const VhColorType outType = trafo.GetDstType(0);
    // The middle of channel 0's range stands in for every output channel.
    const double mid = (VhColorChannelMin(outType, 0) + VhColorChannelMax(outType, 0)) / 2.0;
    if (tolerance <= 0.0) tolerance = 1.0 / 255.0;
    auto probe = [&](double s)
    {
        point = VhAddVectors(base, VhScaleVector(s, direction));
        values = trafo.Apply(point);
    };

    double lo = mid;
    double hi = mid;
    double bestSum = 1000000.0;
    double bestS = 0.0;
    constexpr double starts[20] = {0,   0.25,  0.5,  1,  2,  4,  8,  16,  32,  64,
                                   128, -0.25, -0.5, -1, -2, -4, -8, -16, -32, -64};
    // These probes do two jobs: they collect the range of output values actually met, and they
    // pick the start whose values lie closest to the middle.
    for (int32_t i = 0; i < 20; ++i)
    {
        probe(starts[i]);
        lo = std::min(lo, values.Min());
        hi = std::max(hi, values.Max());
        double sum = 0.0;
        for (int32_t c = 0; c < values.GetSize(); ++c)
            sum += std::abs(values.GetValue(c) - mid);
        if (i == 0 || sum < bestSum)
        {
            bestSum = sum;
            bestS = starts[i];
        }
    }
    // Clipping is judged against the observed range: with 0 to 100 and 1/255, values below about
    // 0.39 or above about 99.61 count.
    const double r = (hi - lo) * tolerance;
    auto clipped = [&](const VhVector& v) { return v.Min() < lo + r || v.Max() > hi - r; };

    // The outward search runs along positive multiples only, so a best start of -4 begins at 8. It
    // doubles up to 20 probes and returns false if none clips.
    double u = bestS == 0.0 ? 1.0 : std::abs(2.0 * bestS);
    bool found = false;
    for (int32_t i = 0; i < 20 && !found; ++i)
    {
        probe(u);
        found = clipped(values);
        if (!found) u *= 2.0;
    }
    if (!found) return false;
    for (int32_t i = 0; i < 20; ++i)
    {
        const double m = (u + bestS) / 2.0;
        probe(m);
        // Only the first three of more than three values decide here. Twenty halvings shrink the
        // interval to about a millionth, and point and values keep the last midpoint probed, which
        // may lie on either side of the limit.
        const VhVector tested = values.GetSize() > 3 ? values.GetSubVector(0, 3) : values;
        (clipped(tested) ? u : bestS) = m;
    }
    return true;
}

VhMatrix VhResampleMatrixRows(const VhMatrix& matrix, int32_t n)
{
    // Tested before the lower limit, so a one-column matrix asked for one value is returned and
    // does not throw.
    if (n == matrix.GetCols()) return matrix;
    if (n < 2)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("rows resampled to %d values", n).CStr());
    VhMatrix out(matrix.GetRows(), n, matrix.GetType());
    for (int32_t r = 0; r < matrix.GetRows(); ++r)
        out.SetRow(r, matrix.GetRow(r).Resample(n));
    return out;
}
