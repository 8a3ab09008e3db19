/*
 * Replaces measured patch colours by smoother ones in one of four ways and returns them as a new
 * matrix, column for column. Smooth checks the arguments and hands over to one private method,
 * which builds an interpolation set or a printer model from the samples and evaluates it at each
 * sample's device value. Predictions are made from the original measurements, not from columns
 * already smoothed, so no result depends on an earlier one. The weight is used only by methods 0
 * and -1, the limit also by method 1.
 */
#include "VhSmoothing.h"

#include "VhBuildColorModel.h"
#include "VhCIETrafo.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFastInkTrafo.h"
#include "VhFindInterpolationPoints.h"
#include "VhGeneralInterpolation.h"
#include "VhInterpolation.h"
#include "VhInterpolationPointSet.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhString.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Model words of the colour-model builder: least squares with cubic terms, corrected by a coarse
// table, behind per-channel curves.
constexpr int32_t ModelWord = 0xA03;
constexpr uint32_t ProgressIntervalMs = 200;
constexpr double CornerTolerance = 1e-8;
constexpr int32_t MaxNeighbours = 8;
constexpr double NeighbourRange = 25.0;
// Leaves at least three residuals for the mean after up to two entries are taken out in
// ResidualSmoothed.
constexpr int32_t FewestNeighbours = 5;

// Reports i of n at most every 200 ms.
class SampleProgress
{
public:
    explicit SampleProgress(VhProgress* progress) : m_Progress(progress) {}

    // start is the share already done before sample 0: with start 0.25, i = 50 of n = 101 reports
    // 0.625. Fewer than two samples report nothing here, which also keeps n - 1 from being 0.
    void Report(int32_t i, int32_t n, double start = 0.0)
    {
        if (!m_Progress || n < 2 || VhSystem::ElapsedClock(m_Clock) <= ProgressIntervalMs) return;
        m_Progress->SetProgress(start + (1.0 - start) * double(i) / double(n - 1));
        m_Clock = VhSystem::GetClock();
    }
    void Finish()
    {
        if (m_Progress) m_Progress->SetProgress(1.0);
    }

private:
    VhProgress* m_Progress;
    uint32_t m_Clock = VhSystem::GetClock();
};

// A change from x to c longer than limit is cut to limit along its direction.
VhVector LimitChange(const VhVector& x, const VhVector& c, double limit)
{
    // A distance of 20 with limit 5 keeps a quarter of the change. The division is reached only
    // when the distance exceeds the limit, so with a limit of 0 or more it is never by 0.
    const double o = x.Distance(c);
    if (o <= limit) return c;
    VhVector out = VhAddVectors(x, VhScaleVector(limit / o, VhSubtractVectors(c, x)));
    out.SetType(c.GetType());
    return out;
}

// Turns a null from the model builder into an exception, so callers can use the result without a
// test.
VhObjectPtr<VhTrafo> NewModel(VhTrafo* model)
{
    if (!model) VH_THROW_MSG(VhPtrInvalid, "no colour model could be built from the samples");
    return VhObjectPtr<VhTrafo>(model, true);
}

// A fast ink model of the samples with the given CMY grid.
VhObjectPtr<VhTrafo> InkModel(const VhMatrix& device, const VhMatrix& measured, int32_t grid,
                              VhProgress* progress)
{
    VhObjectPtr<VhFastInkTrafo> inks(new VhFastInkTrafo, true);
    inks->SetGridSizes(device.GetRows(), grid, 0, 0, 0);
    inks->BuildFromMeasurements(device, measured, progress);
    return VhObjectPtr<VhTrafo>(inks.Get());
}

// The columns whose device value differs from v, in both matrices.
void OtherSamples(const VhMatrix& device, const VhMatrix& measured, const VhVector& v,
                  VhMatrix& otherDevice, VhMatrix& otherMeasured)
{
    // Drops every column with this device value, not just one, so that a repeated patch cannot
    // predict itself through its twin. The columns are collected first because the matrices need
    // their final size.
    std::vector<int32_t> kept;
    kept.reserve(size_t(device.GetCols()));
    for (int32_t j = 0; j < device.GetCols(); ++j)
        if (VhVectorsDiffer(device.GetColumn(j), v)) kept.push_back(j);
    const int32_t n = int32_t(kept.size());
    otherDevice = VhMatrix(device.GetRows(), n, device.GetType());
    otherMeasured = VhMatrix(measured.GetRows(), n, measured.GetType());
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t j = kept[size_t(k)];
        for (int32_t i = 0; i < device.GetRows(); ++i)
            otherDevice(i, k) = device(i, j);
        for (int32_t i = 0; i < measured.GetRows(); ++i)
            otherMeasured(i, k) = measured(i, j);
    }
}
} // namespace

VhMatrix VhSmoothing::Smooth(const VhMatrix& measured, const VhMatrix& device,
                             VhProgress* progress) const
{
    if (method < -1 || method > 3)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("smoothing method %d (-1 to 3 are known)", method).CStr());
    // Columns are paired by index from here on, so unequal counts have to end here.
    if (measured.GetCols() != device.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d measured colours for %d device values",
                                                     measured.GetCols(), device.GetCols())
                                        .CStr());
    switch (method)
    {
    case 1:
        return LeftOut(measured, device, progress);
    case 2:
        return ResidualSmoothed(measured, device, progress);
    case 3:
        return ModelPredicted(measured, device, progress);
    default:
        return Interpolated(measured, device, progress);
    }
}

VhVector VhSmoothing::WeightedMean(const VhMatrix& matrix) const
{
    if (matrix.GetCols() <= 0) VH_THROW_MSG(VhArgErr, "weighted mean of a matrix without columns");
    VhVector sum(matrix.GetRows(), matrix.GetType());
    double weights = 0.0;
    for (int32_t j = 0; j < matrix.GetCols(); ++j)
    {
        const VhVector column = matrix.GetColumn(j);
        // Lengths 0 and 9 weigh 1 and 0.1. The added 1 bounds the weight and keeps a zero column
        // from dividing by 0.
        const double w = 1.0 / (column.Norm() + 1.0);
        sum.Add(VhScaleVector(w, column));
        weights += w;
    }
    return sum.Divide(weights);
}

VhMatrix VhSmoothing::Interpolated(const VhMatrix& measured, const VhMatrix& device,
                                   VhProgress* progress) const
{
    VhMatrix result(measured);
    // The copy gets its own storage before columns are written, so the measurements passed in stay
    // as they are.
    result.Unshare();
    if (weight == 0.0) return result;
    const VhColorType type = device.GetType();
    VhObjectPtr<VhInterpolationPointSet> set(
        new VhInterpolationPointSet(
            new VhSmoothInterpolation(weight),
            new VhFindBorderPoints(VhColorRangeMin(type, VhColorEncodingNominal),
                                   VhColorRangeMax(type, VhColorEncodingNominal)),
            true),
        true);
    // All samples go in, the one being smoothed among them, unlike in LeftOut.
    set->SetAllPoints(device, measured);
    SampleProgress report(progress);
    const int32_t n = measured.GetCols();
    for (int32_t i = 0; i < n; ++i)
    {
        report.Report(i, n);
        const VhVector x = measured.GetColumn(i);
        result.SetColumn(i, LimitChange(x, set->Apply(device.GetColumn(i)), limit));
    }
    report.Finish();
    return result;
}

VhMatrix VhSmoothing::LeftOut(const VhMatrix& measured, const VhMatrix& device,
                              VhProgress* progress) const
{
    VhMatrix result(measured);
    result.Unshare();
    VhObjectPtr<VhInterpolationPointSet> set(
        new VhInterpolationPointSet(new VhGeneralExtrapolation(0.001, 100),
                                    new VhFindNextSectorPoints(0.1), true),
        true);
    SampleProgress report(progress);
    const int32_t n = measured.GetCols();
    VhMatrix otherDevice, otherMeasured;
    for (int32_t i = 0; i < n; ++i)
    {
        report.Report(i, n);
        const VhVector v = device.GetColumn(i);
        // A patch with all channels at the ends of their range is a corner of the device space.
        // The others cannot enclose it and could only extrapolate to it, so it keeps its
        // measurement.
        if (VhClassifyColor(v, CornerTolerance) & VhPatchAllAtEnds) continue;
        OtherSamples(device, measured, v, otherDevice, otherMeasured);
        // A device value that no other sample differs from cannot be predicted: it stays.
        if (otherDevice.GetCols() == 0) continue;
        // The set is filled anew for each sample, so the work grows at least with the square of
        // the patch count.
        set->SetAllPoints(otherDevice, otherMeasured);
        result.SetColumn(i, LimitChange(measured.GetColumn(i), set->Apply(v), limit));
    }
    report.Finish();
    return result;
}

VhMatrix VhSmoothing::ResidualSmoothed(const VhMatrix& measuredIn, const VhMatrix& deviceIn,
                                       VhProgress* progress) const
{
    const VhMatrix device = VhInkValues(deviceIn);
    VhMatrix measured;
    // In Lab the lengths and thresholds below are colour differences; other types are compared in
    // their own units.
    if (VhIsCIEColorType(measuredIn.GetType()))
        VhConvertCIEColorMatrix(measured, VhColorTypeLab, measuredIn);
    else
        measured = measuredIn;
    VhMatrix result(measured);
    result.Unshare();
    const int32_t n = measured.GetCols();
    if (n == 0) return result;

    VhSubProgress sub(progress, 0.0, 1.0);
    sub.ContinueTo(0.2);
    const int32_t channels = device.GetRows();
    // Four channels get the general model builder, other counts the fast ink model, whose CMY grid
    // is 11 below four channels and 6 above.
    const VhObjectPtr<VhTrafo> model =
        channels == 4 ? NewModel(VhBuildColorModel(device, measured, ModelWord, &sub))
                      : InkModel(device, measured, channels < 4 ? 11 : 6, &sub);
    // The prediction is brought to the measured type, since residuals are differences channel by
    // channel.
    const VhMatrix predicted = VhConvertColorMatrix(measured.GetType(), model->ApplyMatrix(device));
    if (predicted.GetCols() != n || predicted.GetRows() != measured.GetRows())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("the printer model gives %d values for %d measured channels",
                                      predicted.GetRows(), measured.GetRows())
                         .CStr());
    double mean = 0.0;
    for (int32_t i = 0; i < n; ++i)
        mean += measured.GetColumn(i).Distance(predicted.GetColumn(i));
    // The mean model error sets the scale of the damping below. It is held at 1 or more, so a
    // model that fits nearly exactly cannot bring a division by almost 0.
    mean = std::max(1.0, mean / n);

    VhObjectPtr<VhFindNearestPointsWeightBlack> finder(
        new VhFindNearestPointsWeightBlack(MaxNeighbours, 0.0, NeighbourRange), true);
    finder->SetSrcPoints(device);
    finder->SetDstPoints(measured);
    sub.ContinueTo(1.0);
    SampleProgress report(&sub);
    for (int32_t i = 0; i < n; ++i)
    {
        report.Report(i, n, 0.25);
        const VhVector v = device.GetColumn(i);
        const VhVector x = measured.GetColumn(i);
        // The sample's own residual, measured minus model.
        const VhVector a = VhSubtractVectors(x, predicted.GetColumn(i));
        finder->Find(v);
        const VhRefArray<int32_t> found = finder->GetFoundIndices();
        // Only neighbours in about the same direction from no ink count.
        std::vector<int32_t> kept;
        const double vNorm = v.Norm();
        for (int32_t k = 0; k < found.GetCount(); ++k)
        {
            const VhVector f = device.GetColumn(found.GetAt(k));
            const double dot = VhDotProduct(f, v);
            // A cosine of 0.5 admits directions up to 60 degrees apart. Testing the product first
            // keeps samples without ink out and avoids dividing by a zero length. A patch without
            // ink therefore finds no neighbours and stays as measured.
            if (dot > 0.0 && dot / (f.Norm() * vNorm) >= 0.5) kept.push_back(found.GetAt(k));
        }
        if (int32_t(kept.size()) < FewestNeighbours) continue;

        // Each neighbour's residual against the model, relative to this sample's own.
        std::vector<VhVector> l;
        // Subtracting the own residual turns the sample's own entry into a zero vector, which the
        // sort then puts first.
        for (int32_t j : kept)
            l.push_back(VhSubtractVectors(
                VhSubtractVectors(measured.GetColumn(j), predicted.GetColumn(j)), a));
        // With entries 0, 0.3 and 4 along one direction, the second is 0.3 from the first and 3.7
        // from the third, so it counts as a twin and is dropped along with the first. Indices up
        // to 2 exist because of the neighbour minimum above.
        std::stable_sort(l.begin(), l.end(),
                         [](const VhVector& p, const VhVector& q) { return p.Norm() < q.Norm(); });
        // The entry nearest this sample's residual is normally the sample itself; a near twin of
        // it goes too.
        if (l[1].Distance(l[2]) > l[1].Distance(l[0])) l.erase(l.begin() + 1);
        l.erase(l.begin());
        VhMatrix rest(measured.GetRows(), int32_t(l.size()), measured.GetType());
        for (size_t k = 0; k < l.size(); ++k)
            rest.SetColumn(int32_t(k), l[k]);

        // The way from the sample's residual to the mean residual of its neighbours; adding all of
        // it to x would replace the one by the other.
        VhVector b = WeightedMean(rest);
        const double aNorm = a.Norm();
        double bNorm = b.Norm();
        // The change is held to twice the sample's own residual, so a sample that lies on the
        // model is not moved.
        if (bNorm > 2.0 * aNorm)
        {
            b.Scale(2.0 * aNorm / bNorm);
            bNorm = 2.0 * aNorm;
        }
        // Small changes are damped most. With a mean error of 2 and a b of length 2 the factor is
        // 1 - 1/e = 0.632, b shrinks to length 1.264 and b2 is 1.598.
        b.Scale(1.0 - std::exp(-bNorm * bNorm / (mean * mean)));
        const double b2 = b.SumOfSquares();
        // Changes of length 1 or less are dropped. The factor (b2 - 1) / b2 starts at 0 there, so
        // the effect sets in without a jump; in the example it is 0.374 and x moves by 0.47.
        if (b2 <= 1.0) continue;
        VhVector y = VhAddVectors(x, VhScaleVector((b2 - 1.0) / b2, b));
        y.SetType(x.GetType());
        result.SetColumn(i, y);
    }
    sub.SetProgress(1.0);
    return result;
}

VhMatrix VhSmoothing::ModelPredicted(const VhMatrix& measured, const VhMatrix& deviceIn,
                                     VhProgress* progress) const
{
    // No samples give no model, and nothing to predict.
    if (measured.GetCols() == 0) return measured;
    // More than four channels go in as they are; up to four pass through VhInkValues first. The
    // prediction is returned as the model gives it, without a conversion to the measured type.
    if (deviceIn.GetRows() > 4)
        return InkModel(deviceIn, measured, 11, progress)->ApplyMatrix(deviceIn);
    const VhMatrix device = VhInkValues(deviceIn);
    return NewModel(VhBuildColorModel(device, measured, ModelWord, progress))->ApplyMatrix(device);
}
