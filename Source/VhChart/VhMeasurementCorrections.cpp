/*
 * Corrects the measured colours of a test chart in four ways: lightness that rises with added ink,
 * ramp steps out of order, lightness above the paper or below zero, and the colour of patches that
 * contain black. Each correction pairs column j of the device values with column j of the
 * measurements, works on a matrix of its own and assigns the output last, so the output may be the
 * same object as an input. Three of them can build a colour model from the same chart and take
 * their reference colours from it; the ramp correction uses the measurements alone. Spectra may
 * come back as Lab, so callers must read the colour type from the output.
 */
#include "VhMeasurementCorrections.h"

#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCombinedInterpolation.h"
#include "VhError.h"
#include "VhHyperSquareTrafoPointInterpolation.h"
#include "VhMixInkTrafo.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhStatistics.h"
#include "VhString.h"
#include "VhTestChartGenerators.h"
#include "VhTrafo.h"
#include "VhWhiteXYZTrafo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Method 2 over per-channel curves, keeping spectra as they are.
constexpr int32_t ReferenceModelMethod = 2 | VhModelKeepSpectra | VhModelLinearize;
// Device values nearer than this (squared) are one step.
constexpr double SameStep = 0.1;
// In L* units: with a paper of L* 95.0, patches up to 95.5 count as in range.
constexpr double PaperMargin = 0.5;

// Only the column counts must agree, since columns are patches; the row counts differ with the
// colour types.
void CheckChartPair(const VhMatrix& device, const VhMatrix& measured)
{
    if (device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device values and %d measurements",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
}

// A null model becomes an exception here, so callers use the result without testing it.
VhObjectPtr<VhTrafo> ChartModel(const VhMatrix& device, const VhMatrix& measured, int32_t method)
{
    VhTrafo* model = VhBuildColorModel(device, measured, method, nullptr);
    if (!model) VH_THROW_MSG(VhPtrInvalid, "no colour model of the chart");
    return VhObjectPtr<VhTrafo>(model, true);
}

// Reports 0 at once, the patch position at most every 200 ms and 1 at the end.
class PatchProgress
{
public:
    PatchProgress(VhProgress* progress, int32_t patches) : m_Progress(progress), m_Patches(patches)
    {
        if (m_Progress) m_Progress->SetProgress(0.0);
    }

    void At(int32_t patch)
    {
        if (!m_Progress) return;
        const auto now = std::chrono::steady_clock::now();
        // The clock starts at construction, so a run shorter than 200 ms reports only 0 and 1.
        if (now - m_Reported < std::chrono::milliseconds(200)) return;
        m_Reported = now;
        // The last patch maps to 1, as patch 50 of 101 maps to 0.5; a single patch would divide by
        // zero and reports 0 instead.
        m_Progress->SetProgress(m_Patches > 1 ? double(patch) / (m_Patches - 1) : 0.0);
    }

    void Done()
    {
        if (m_Progress) m_Progress->SetProgress(1.0);
    }

private:
    VhProgress* m_Progress;
    int32_t m_Patches;
    std::chrono::steady_clock::time_point m_Reported = std::chrono::steady_clock::now();
};

// True when patch k has at most the ink of patch i in every channel; equal amounts pass. Two
// patches such as (10, 0) and (0, 10) are not comparable, and the answer is false both ways round.
bool HasNoMoreInk(const VhMatrix& ink, int32_t k, int32_t i)
{
    for (int32_t r = 0; r < ink.GetRows(); ++r)
        if (ink(r, k) > ink(r, i)) return false;
    return true;
}

// For XYZ columns the sum X + Y + Z serves as one number for how light a patch is.
std::vector<double> ColumnSums(const VhMatrix& m)
{
    std::vector<double> sums(size_t(m.GetCols()), 0.0);
    for (int32_t r = 0; r < m.GetRows(); ++r)
        for (int32_t j = 0; j < m.GetCols(); ++j)
            sums[size_t(j)] += m(r, j);
    return sums;
}

// Gives steps of nearly equal ink one common colour. The ramp holds column numbers, and w to end -
// 1 is the current group of equal steps.
void AverageRepeatedSteps(VhMatrix& result, const VhMatrix& ink, const std::vector<int32_t>& ramp)
{
    const int32_t n = int32_t(ramp.size());
    int32_t w = 0;
    while (w < n - 1)
    {
        const VhVector first = ink.GetColumn(ramp[size_t(w)]);
        int32_t end = w + 1;
        // Compared with the group's first step and not with the previous one, so a chain of tiny
        // increases cannot grow into one group.
        while (end < n && first.SquaredDistance(ink.GetColumn(ramp[size_t(end)])) <= SameStep)
            ++end;
        if (end - w >= 2)
        {
            VhRefArray<VhVector> values;
            // The neighbours on both sides join the average but keep their own colours. In a ramp
            // of 6 whose steps 2 and 3 are equal, w is 2 and end is 4: steps 1 to 4 are averaged
            // and only 2 and 3 are set. At the ramp's ends the missing neighbour is left out.
            for (int32_t e = std::max(w - 1, 0); e <= std::min(end, n - 1); ++e)
                values.Append(result.GetColumn(ramp[size_t(e)]));
            const VhVector mean = VhAveraging(VhAveraging::ClippedAverage).AverageVectors(values);
            for (int32_t e = w; e < end; ++e)
                result.SetColumn(ramp[size_t(e)], mean);
        }
        w = end;
    }
}

// How far x lies from the paper towards the solid, 0 .. 1.
double RampPosition(VhColorDifference& delta, const VhVector& paper, const VhVector& solid,
                    const VhVector& x)
{
    const double fromPaper = delta.Difference(paper, x);
    // A colour 30 from the paper and 10 from the solid lies at 0.75. The lower bound of 1 avoids a
    // division by zero where paper and solid coincide.
    return fromPaper / std::max(fromPaper + delta.Difference(solid, x), 1.0);
}

// Exchanges the measured colours of two steps when their order from paper to solid contradicts the
// order of their inks. The last entry of the ramp is taken as the solid, so the ramp must not be
// empty.
void ExchangeSwappedSteps(VhMatrix& result, const VhMatrix& ink, const std::vector<int32_t>& ramp,
                          const VhVector& paperInk, const VhVector& paperMeasured)
{
    const int32_t n = int32_t(ramp.size());
    VhColorDifference delta(VhColorDifference::Auto);
    const VhVector solidInk = ink.GetColumn(ramp[size_t(n - 1)]);
    const VhVector solidMeasured = result.GetColumn(ramp[size_t(n - 1)]);
    std::vector<double> inkPosition(static_cast<size_t>(n));
    for (int32_t e = 0; e < n; ++e)
        inkPosition[size_t(e)] =
            RampPosition(delta, paperInk, solidInk, ink.GetColumn(ramp[size_t(e)]));
    // Each step's measured position goes with its colour when two steps exchange colours: the
    // pairs asked for them thousands of times.
    std::vector<double> measuredPosition(static_cast<size_t>(n));
    for (int32_t e = 0; e < n; ++e)
        measuredPosition[size_t(e)] =
            RampPosition(delta, paperMeasured, solidMeasured, result.GetColumn(ramp[size_t(e)]));
    for (int32_t a = 0; a < n - 1; ++a)
        for (int32_t b = a + 1; b < n; ++b)
        {
            // Between steps of nearly the same ink the order means nothing, so they are never
            // exchanged with each other.
            if (ink.GetColumn(ramp[size_t(a)]).SquaredDistance(ink.GetColumn(ramp[size_t(b)])) <=
                SameStep)
                continue;
            const bool inkLater = inkPosition[size_t(b)] > inkPosition[size_t(a)];
            const bool measuredLater = measuredPosition[size_t(b)] > measuredPosition[size_t(a)];
            // Ink positions 0.3 and 0.5 with measured positions 0.6 and 0.4 disagree, so the
            // colours change places and the measured positions become 0.4 and 0.6.
            if (inkLater == measuredLater) continue;
            const VhVector ma = result.GetColumn(ramp[size_t(a)]),
                           mb = result.GetColumn(ramp[size_t(b)]);
            result.SetColumn(ramp[size_t(a)], mb);
            result.SetColumn(ramp[size_t(b)], ma);
            // Later pairs compare these stored positions; left in place, they would describe
            // colours that have moved away.
            std::swap(measuredPosition[size_t(a)], measuredPosition[size_t(b)]);
        }
}
} // namespace

// In mode 0 a patch is darkened when another patch with no more ink in any channel was measured
// darker. Other modes only convert the colour type.
VhMatrix& VhEnforceMonotonicity(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured,
                                int32_t mode, VhProgress* progress)
{
    CheckChartPair(device, measured);
    const int32_t n = device.GetCols();
    PatchProgress report(progress, n);
    const VhMatrix ink = VhInkValues(device);
    VhMatrix work = VhConvertColorMatrix(VhColorTypeXYZ, measured);
    // The columns are scaled in place below, which must not reach data shared with another matrix.
    work.Unshare();
    // Other modes compare each patch with its own measurements, which never asks for a change.
    if (mode == 0 && n > 1)
    {
        const VhObjectPtr<VhTrafo> model = ChartModel(device, measured, ReferenceModelMethod);
        // The model's own prediction for each patch tells whether a lightness order is expected or
        // a measuring error.
        const std::vector<double> reference =
            ColumnSums(VhConvertColorMatrix(VhColorTypeXYZ, model->ApplyMatrix(device)));
        std::vector<double> sums = ColumnSums(work);
        for (int32_t i = 0; i < n - 1; ++i)
        {
            report.At(i);
            double sum = sums[size_t(i)];
            for (int32_t k = 0; k < n; ++k)
            {
                const double other = sums[size_t(k)];
                // Sums of zero or less are skipped, so a patch that gets changed has a positive
                // sum and the division below is defined.
                if (k == i || other <= 0.0 || other >= sum || !HasNoMoreInk(ink, k, i)) continue;
                // The model must also predict patch k to be at least as light as patch i;
                // otherwise the measured order stands. The sum only falls, so the darkest
                // qualifying patch decides: from 120, with candidates of 110 and 96, it ends at 96
                // and the factor is 0.8.
                if (reference[size_t(k)] >= reference[size_t(i)]) sum = other;
            }
            if (sum == sums[size_t(i)]) continue;
            const double factor = sum / sums[size_t(i)];
            // One factor for X, Y and Z changes the lightness and keeps their ratios.
            for (int32_t r = 0; r < work.GetRows(); ++r)
                work(r, i) *= factor;
            // Patches further on compare with the corrected sum, not the measured one.
            sums[size_t(i)] = sum;
        }
    }
    // The work was done in XYZ, from which spectra cannot be recovered, so spectral charts are
    // answered in Lab.
    const VhColorType type =
        VhIsSpectralColorType(measured.GetType()) ? VhColorTypeLab : measured.GetType();
    VhMatrix result = VhConvertColorMatrix(type, work);
    report.Done();
    out = result;
    return out;
}

VhMatrix& VhCorrectRampOrder(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured)
{
    CheckChartPair(device, measured);
    const VhMatrix ink = VhInkValues(device);
    VhMatrix result(measured);
    result.Unshare();
    const VhVector paperInk = VhWhiteColor(ink.GetType());
    // A negative column means that no paper patch was found; the measurements are then returned
    // unchanged.
    const int32_t paper = VhFindNearestColumn(ink, paperInk);
    if (paper >= 0)
    {
        // Read from the measurements and not from the result, so every channel uses the same paper
        // even after an earlier ramp has changed that patch.
        const VhVector paperMeasured = measured.GetColumn(paper);
        for (int32_t c = 0; c < ink.GetRows(); ++c)
        {
            VhRefArray<int32_t> found;
            VhFindChannelRamp(found, ink, c, false);
            // A single step has no order to correct.
            if (found.GetCount() < 2) continue;
            std::vector<int32_t> ramp;
            for (int32_t e = 0; e < found.GetCount(); ++e)
                ramp.push_back(found.GetAt(e));
            // Averaging comes first, so the exchange judges positions by the averaged colours.
            // Both write to the same result, and a patch in several ramps carries its change into
            // the next channel.
            AverageRepeatedSteps(result, ink, ramp);
            ExchangeSwappedSteps(result, ink, ramp, paperInk, paperMeasured);
        }
    }
    out = result;
    return out;
}

VhMatrix& VhLimitLightnessRange(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured,
                                VhProgress* progress)
{
    CheckChartPair(device, measured);
    const int32_t n = device.GetCols();
    PatchProgress report(progress, n);
    const VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, measured);
    VhVector black, paper;
    VhGetPaperAndBlack(device, lab, black, paper);
    const double lightest = paper.GetValue(0) + PaperMargin;
    bool inRange = true;
    for (int32_t j = 0; j < n && inRange; ++j)
        inRange = lab(0, j) >= 0.0 && lab(0, j) <= lightest;
    VhMatrix result;
    // With all patches in range the measurements keep their type, spectra included. One patch out
    // of range is enough to have all patches recomputed from the model, in Lab.
    if (inRange)
    {
        result = measured;
        result.Unshare();
    }
    else
    {
        const VhObjectPtr<VhTrafo> model = ChartModel(device, lab, 1);
        VhMatrix corners;
        // Two steps per channel give the corners of the device space.
        VhMakeGridChart(corners, device.GetType(), 2);
        VhMatrix cornerLab = model->ApplyMatrix(corners);
        cornerLab.Unshare();
        // Only L* is limited; a* and b* of the corners stay as the model gives them.
        for (int32_t j = 0; j < cornerLab.GetCols(); ++j)
            cornerLab(0, j) = std::clamp(cornerLab(0, j), 0.0, lightest);
        VhObjectPtr<VhHyperSquareTrafoPointInterpolation> cornerShift(
            new VhHyperSquareTrafoPointInterpolation, true);
        cornerShift->SetPoints(corners, cornerLab);
        // Works through the pointers of the two objects declared before it, which are therefore
        // destroyed after it.
        VhObjectPtr<VhCombinedInterpolation> combined(
            new VhCombinedInterpolation(cornerShift.Get(), model.Get(), false), true);
        result = VhMatrix(3, n, VhColorTypeLab);
        for (int32_t j = 0; j < n; ++j)
        {
            report.At(j);
            // Hides the chart's Lab matrix of the same name inside this loop.
            VhVector lab = VhConvertColor(VhColorTypeLab, combined->Apply(device.GetColumn(j)));
            lab.Unshare();
            // The model passes through the measurements, so a patch out of range away from the
            // corners would stay there.
            lab[0] = std::clamp(lab[0], 0.0, lightest);
            result.SetColumn(j, lab);
        }
    }
    report.Done();
    out = result;
    return out;
}

namespace
{
// Scales all components alike: (20, 30, 50) brought to a sum of 80 becomes (16, 24, 40). A vector
// whose sum is zero has no ratios to keep and comes back as it is.
VhVector ScaledToSum(const VhVector& v, double sum)
{
    const double current = v.Sum();
    if (current == 0.0) return v;
    VhVector scaled = VhScaleVector(v, sum / current);
    return scaled;
}

// a + (b - a) f, with a's type.
VhVector Between(const VhVector& a, const VhVector& b, double f)
{
    VhVector result(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < a.GetSize(); ++i)
        result.GetValueRef(i) = a.GetValue(i) + (b.GetValue(i) - a.GetValue(i)) * f;
    return result;
}
} // namespace

// Recomputes the patches from how black ink lies over the colour beneath it. The mode chooses the
// rule; a mode outside 1 to 5 leaves the colours as measured, apart from the type conversions.
VhMatrix& VhCorrectBlackOverprint(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured,
                                  int32_t mode, VhProgress* progress)
{
    CheckChartPair(device, measured);
    // Row 3 is read and written as the black channel, so at least four rows are needed.
    if (device.GetRows() <= 3)
        VH_THROW_MSG(VhWrongDataType, "the black overprint needs a black channel after three inks");
    const int32_t n = device.GetCols();
    PatchProgress report(progress, n);
    const VhColorType deviceType = device.GetType();
    VhVector black, paper;
    VhGetPaperAndBlack(device, measured, black, paper);
    const VhVector paperXYZ = VhConvertColor(VhColorTypeXYZ, paper);
    const VhVector d50(3, VhColorTypeXYZ, 96.42, 100.0, 82.49);
    // Model and mixing work relative to the paper, which is mapped to D50 with Y = 100; the
    // swapped whites at the end undo this.
    VhWhiteXYZTrafo toRelative(paperXYZ, d50, 0);
    VhMatrix relative = VhConvertColorMatrix(
        VhColorTypeLab, toRelative.ApplyMatrix(VhConvertColorMatrix(VhColorTypeXYZ, measured)));
    const VhObjectPtr<VhTrafo> model = ChartModel(device, relative, 1);
    auto modelXYZ = [&](const VhVector& v)
    { return VhConvertColor(VhColorTypeXYZ, model->Apply(v)); };

    // Model colours of bare paper, black alone, the three inks and all four inks: the opacity of
    // the black ink is estimated from how it looks over paper and over the inks.
    const VhVector g = modelXYZ(VhWhiteColor(deviceType));
    const VhVector h = modelXYZ(VhDefaultColor(deviceType, VhBlackInkOnly));
    const VhVector t3 = modelXYZ(VhDefaultColor(deviceType, VhBlackThreeColor));
    const VhVector t4 = modelXYZ(VhDefaultColor(deviceType, VhBlackFourColor));
    VhMixInkTrafo mix;
    mix.SetSurfaceReflection(0.0);
    const double factor = mix.EstimateOpacity(h, g, t3, t4);
    VhMixInk blackInk;
    blackInk.solid = h;

    relative.Unshare();
    for (int32_t j = 0; j < n; ++j)
    {
        report.At(j);
        const VhVector a = device.GetColumn(j);
        const double k = a.GetValue(3);
        VhVector noBlack = a, fullBlack = a, paperWithBlack = VhWhiteColor(deviceType);
        // The copies may share their data with the device column; each needs its own before its
        // black value is set.
        noBlack.Unshare();
        fullBlack.Unshare();
        paperWithBlack.Unshare();
        noBlack.GetValueRef(3) = 0.0;
        fullBlack.GetValueRef(3) = 100.0;
        paperWithBlack.GetValueRef(3) = k;
        const VhVector p = VhConvertColor(VhColorTypeXYZ, relative.GetColumn(j));
        // The patch without its black, then the same amount of black on bare paper, both predicted
        // by the model.
        const VhVector e = modelXYZ(noBlack);
        const VhVector v = modelXYZ(paperWithBlack);
        // Black is in percent, so a 50 % tint gets half the opacity of the solid.
        const double opacity = factor * 0.01 * k;
        VhVector d = p;
        switch (mode)
        {
        case 1:
            mix.OverprintLayer(d, e, v, g, opacity, blackInk);
            break;
        case 2:
        {
            const double range = g.Sum() - h.Sum();
            // Takes the tint from the straight line between solid black and paper, at the
            // lightness of the predicted tint. With sums of 280 for paper, 10 for black and 145
            // for the tint, the fraction is 135 / 270 = 0.5.
            const VhVector neutral = range != 0.0 ? Between(h, g, (v.Sum() - h.Sum()) / range) : h;
            mix.OverprintLayer(d, e, neutral, g, opacity, blackInk);
            break;
        }
        case 3:
            // The tint gets the paper's colour ratios at the sum of the predicted tint; a paper
            // sum of zero leaves the paper unscaled.
            mix.OverprintLayer(d, e, g.Sum() != 0.0 ? VhScaleVector(g, v.Sum() / g.Sum()) : g, g,
                               opacity, blackInk);
            break;
        case 4:
            // The colour ratios come from the patch without black; the scaling after the switch
            // brings back the measured lightness.
            d = e;
            break;
        case 5:
        {
            const VhVector u = modelXYZ(fullBlack);
            double e1 = 0.0, e2 = 0.0;
            for (int32_t i = 0; i < p.GetSize(); ++i)
            {
                e1 += std::fabs(p.GetValue(i) - e.GetValue(i));
                e2 += std::fabs(p.GetValue(i) - u.GetValue(i));
            }
            // Keeps the measured ratios and sets the sum by how near the patch lies to no black
            // and to full black. Sums of 200 and 20 with distances 60 and 120 give 200 - 180 * 60
            // / 180 = 140. If both distances are zero, the measured colour stays.
            if (e1 + e2 > 0.0) d = ScaledToSum(p, e.Sum() + (u.Sum() - e.Sum()) * e1 / (e1 + e2));
            break;
        }
        default:
            break;
        }
        // Modes 1 to 4 change only the colour ratios and keep the measured sum. Mode 5 is left out
        // because its new sum is the correction itself.
        if (mode >= 1 && mode <= 4) d = ScaledToSum(VhConvertColor(VhColorTypeXYZ, d), p.Sum());
        relative.SetColumn(j, VhConvertColor(relative.GetType(), d));
    }
    VhWhiteXYZTrafo toAbsolute(d50, paperXYZ, 0);
    const VhMatrix absolute = toAbsolute.ApplyMatrix(relative);
    const VhColorType type =
        VhIsSpectralColorType(measured.GetType()) ? VhColorTypeLab : measured.GetType();
    out = VhConvertColorMatrix(type, absolute);
    report.Done();
    return out;
}
