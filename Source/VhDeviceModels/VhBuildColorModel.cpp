/*
 * Builds a transform from device samples to measured colours, or corrects an existing one to fit
 * new measurements. VhBuildColorModel makes a chain: optional front curves, a core model chosen by
 * the low byte of word, an optional wrap that meets the samples, and a last type conversion.
 * Models that need the corners of the device cube get missing ones estimated first, through
 * VhCompleteDeviceCorners and VhAddMissingCorners. VhAdaptTrafoToMeasurements starts from a given
 * model and adds paper, tone and sample corrections around it. The builders return a raw pointer
 * with one reference that belongs to the caller, hence the Retain before each return of a local
 * pointer's object.
 */
#include "VhBuildColorModel.h"

#include "VhCIETrafo.h"
#include "VhCalcColorLinearization.h"
#include "VhColorLinearization.h"
#include "VhColorLutTrafo.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCombinedInterpolation.h"
#include "VhDeviceFuncTrafo.h"
#include "VhError.h"
#include "VhFastInkTrafo.h"
#include "VhFindInterpolationPoints.h"
#include "VhGeneralInterpolation.h"
#include "VhGrayBalance.h"
#include "VhHyperSquareTrafo.h"
#include "VhInterpolationPointSet.h"
#include "VhLink.h"
#include "VhLinearizationCurveTools.h"
#include "VhMathTools.h"
#include "VhMinSqrTrafo.h"
#include "VhNeugebauerModel.h"
#include "VhObjectPtr.h"
#include "VhSimpleInkTrafo.h"
#include "VhSplitRun.h"
#include "VhStatistics.h"
#include "VhString.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestChartGenerators.h"
#include "VhThread.h"
#include "VhTrafoList.h"
#include "VhXYZTrafoBase.h"

#include <algorithm>
#include <cmath>

namespace
{
// A corner with a sample this near is present.
constexpr double CornerTolerance = 0.1;
// Nearer than this the nearest sample anchors the corner's estimate.
constexpr double CornerAnchorDistance = 50.0;
constexpr int32_t MaxCornerChannels = 16;

// The entry of largest magnitude of a - b.
double LargestDifference(const VhMatrix& a, const VhMatrix& b)
{
    // The shapes must agree because the loops below index both matrices by the bounds of a.
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("a model gives %d x %d values for %d x %d samples",
                                      a.GetRows(), a.GetCols(), b.GetRows(), b.GetCols())
                         .CStr());
    double largest = 0.0;
    for (int32_t j = 0; j < a.GetCols(); ++j)
        for (int32_t i = 0; i < a.GetRows(); ++i)
            largest = std::max(largest, std::fabs(a(i, j) - b(i, j)));
    return largest;
}

// Wraps a chain in a point set that makes it pass through the samples.
VhObjectPtr<VhTrafo> PassThroughSamples(VhTrafo* chain, const VhMatrix& device,
                                        const VhMatrix& measured, double interpolationTolerance,
                                        double finderTolerance)
{
    // The set owns its interpolation and finder and keeps a reference of its own to the chain.
    chain->Retain();
    VhObjectPtr<VhCombinedInterpolationPointSet> set(
        new VhCombinedInterpolationPointSet(new VhGeneralInterpolation(interpolationTolerance, 100),
                                            new VhFindNextSectorPoints(finderTolerance), chain,
                                            true),
        true);
    set->SetAllPoints(device, measured);
    // The returned pointer takes a reference of its own, so the set outlives the local one.
    return VhObjectPtr<VhTrafo>(set.Get());
}

int32_t LutFitFlags(const VhMatrix& measured)
{
    // Only a fit to device values asks to be kept in range; CIE values are fitted without that
    // flag.
    return VhIsDeviceColorType(measured.GetType()) ? (VhColorLutKeepInRange | VhLearnClipShares)
                                                   : VhLearnClipShares;
}

// The grid of the coarse table that corrects a least-squares model.
int32_t CoarseGrid(int32_t channels)
{
    // The grid gets coarser as channels are added because the nodes multiply: 11 per axis make
    // 1331 for three channels, 5 make 625 for four, 3 make 2187 for seven and 2 make 256 for
    // eight.
    return channels < 4 ? 11 : channels == 4 ? 5 : channels <= 7 ? 3 : 2;
}

// The per-channel curves in front of the core model: grey balance for RGB, ramps otherwise.
VhObjectPtr<VhTrafo> FrontLinearization(const VhMatrix& device, const VhMatrix& measured)
{
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(device.GetType()), true);
    if (device.GetType() == VhColorTypeRGB)
        VhGrayBalance(device, measured).Compute(*curves);
    else
        VhCalcColorLinearization(device, measured).Compute(*curves);
    // The curves are regularized and smoothed before Invert, so the inverse belongs to the treated
    // curves and not to the raw fit.
    VhRegularizeCurveSteps(*curves, 0.2, 5.0);
    VhSmoothLinearizationCurves(*curves, 0.5);
    curves->Invert();
    return VhObjectPtr<VhTrafo>(curves.Get());
}

// Fits r to q, where r holds the device samples as the front curves deliver them. The original
// samples p are used only for their type, and s is the tolerance of the interpolation in methods 1
// and 2.
VhObjectPtr<VhTrafo> CoreModel(int32_t method, int32_t word, const VhMatrix& p, const VhMatrix& r,
                               const VhMatrix& q, double s, VhProgress* progress)
{
    const int32_t channels = r.GetRows();
    switch (method)
    {
    case 1:
    case 2:
    {
        VhObjectPtr<VhInterpolationPointSet> set(
            new VhInterpolationPointSet(new VhGeneralInterpolation(s, 100),
                                        new VhFindNextSectorPoints(0.1), true),
            true);
        set->SetAllPoints(r, q);
        // Method 1 keeps the interpolation over all samples. Method 2 uses it once, to estimate
        // the corners of the cube, and keeps only these: 16 colours for four channels.
        if (method == 1) return VhObjectPtr<VhTrafo>(set.Get());
        VhMatrix corners;
        VhMakeGridChart(corners, r.GetType(), 2);
        const VhMatrix values = set->ApplyMatrix(corners);
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        // The corner table is addressed by normalized coordinates, so device values are converted
        // to them first.
        list->Append(new VhDefaultColorTrafo(r.GetType(), VhColorClassNorm), true);
        list->Append(new VhHyperSquareTrafo2(VhHyperSquareSimplexLinear, values), true);
        return VhObjectPtr<VhTrafo>(list.Get());
    }
    case 3:
    {
        VhObjectPtr<VhColorMinSqrTrafo> squares(new VhColorMinSqrTrafo, true);
        if (word & VhModelFine) squares->SetMaxDegree(3);
        // Declared outside the lambda because one piece fills the table while the other fits
        // squares. The two write to different objects, so they need no lock, and the table's fit
        // gets no progress because it may run on another thread.
        VhObjectPtr<VhColorLutTrafo> table;
        // The least-squares fit is one long serial decomposition; the table's fit divides over
        // the workers that it leaves. A progress is told from the calling thread only. The fit's
        // error comes first, as when the two ran one after the other.
        VhRunPiecesFirstErrorInOrder(
            2, progress ? 1 : std::min(2, VhProcessorCount()),
            [&](int32_t piece, int32_t)
            {
                if (piece == 0)
                    squares->Fit(r, q, VhMatrix(), progress);
                else
                    table = VhObjectPtr<VhColorLutTrafo>(
                        VhMakeColorLutTrafo(r, q, 0, CoarseGrid(channels), LutFitFlags(q), nullptr),
                        true);
            });
        table->SetKind(VhHyperSquareMultilinear);
        // Joins the smooth least-squares model with the coarse table, both fitted to the same
        // samples.
        return VhObjectPtr<VhTrafo>(new VhCombinedInterpolation(table.Get(), squares.Get(), false),
                                    true);
    }
    case 4:
    {
        // Device-to-device data gets its own kind of fit; all other pairs use least squares, with
        // degree 3 when fine is asked for.
        if (VhIsDeviceColorType(r.GetType()) && VhIsDeviceColorType(q.GetType()))
        {
            VhObjectPtr<VhDeviceFuncTrafo> fit(new VhDeviceFuncTrafo, true);
            fit->Fit(r, q, VhMatrix(), progress);
            return VhObjectPtr<VhTrafo>(fit.Get());
        }
        VhObjectPtr<VhColorMinSqrTrafo> squares(new VhColorMinSqrTrafo, true);
        if (word & VhModelFine) squares->SetMaxDegree(3);
        squares->Fit(r, q, VhMatrix(), progress);
        return VhObjectPtr<VhTrafo>(squares.Get());
    }
    case 5:
    {
        const bool fine = (word & VhModelFine) != 0;
        // CIE input is given a lower quality number than device input: -2 instead of 0 when fine,
        // -5 instead of -2 otherwise.
        const int32_t quality = VhIsCIEColorType(p.GetType()) ? (fine ? -2 : -5) : (fine ? 0 : -2);
        return VhObjectPtr<VhTrafo>(VhMakeColorLutTrafo(r, q, 0, VhLinkGridSize(channels, quality),
                                                        LutFitFlags(q), progress),
                                    true);
    }
    case 6:
    case 7:
        // One optimisation stage for method 6, two for method 7.
        return VhObjectPtr<VhTrafo>(VhBuildLinearizedNeugebauerModel(method == 6 ? 1 : 0, r, q),
                                    true);
    case 8:
    {
        VhObjectPtr<VhSimpleInkTrafo> inks(new VhSimpleInkTrafo, true);
        inks->BuildFromMeasurements(r, q);
        return VhObjectPtr<VhTrafo>(inks.Get());
    }
    case 9:
    {
        VhObjectPtr<VhFastInkTrafo> inks(new VhFastInkTrafo, true);
        if (word & VhModelFine) inks->SetGridSizes(channels, -1, -1, -1, -1);
        inks->BuildFromMeasurements(r, q, progress);
        return VhObjectPtr<VhTrafo>(inks.Get());
    }
    default:
        VH_THROW_MSG(VhUnexpectedErr,
                     VhString::Format("colour model method %d (0 to 9 are known)", method).CStr());
    }
}
} // namespace

VhTrafo* VhBuildColorModel(const VhMatrix& device, const VhMatrix& measured, int32_t word,
                           VhProgress* progress)
{
    // Columns are matched by index, so both matrices need the same number of samples.
    if (device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device samples and %d measured samples",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    // Interpolation tolerance for the core and for the exact wrap: 0.01 up to four channels, 0.1
    // from five on.
    const double s = device.GetRows() < 5 ? 0.01 : 0.1;
    VhMatrix p(device), q(measured);
    // Corners may be appended to p and q further down. Storage of their own keeps the caller's
    // matrices unchanged.
    p.Unshare();
    q.Unshare();
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    // Stays empty unless method 0 finds equal device types on both sides; at the end it competes
    // with the full chain.
    VhObjectPtr<VhColorLinearization> curvesOnly;

    // The low byte is the method, and the bits above it are options.
    int32_t method = word & 0xFF;
    // Method 1 already interpolates between the samples, so the exact wrap would only repeat its
    // work.
    if (method == 1) word &= ~VhModelExact;
    if (method == 0)
    {
        method = 5;
        // Method 0 becomes method 5 with front curves, except for RGB with the fine option, which
        // gets curves only if word asks for them.
        if (p.GetType() != VhColorTypeRGB || !(word & VhModelFine)) word |= VhModelLinearize;
        if (VhIsDeviceColorType(p.GetType()) && q.GetType() == p.GetType())
        {
            curvesOnly =
                VhObjectPtr<VhColorLinearization>(new VhColorLinearization(p.GetType()), true);
            VhCalcLinearizationCurves(p, q).Compute(*curvesOnly);
            // If curves alone come close enough, they are returned at once and the rest of word is
            // not looked at. On a scale of 100 the largest error has to stay below 0.5.
            if (LargestDifference(q, curvesOnly->ApplyMatrix(p)) <
                0.005 * VhColorTypeScale(p.GetType()))
            {
                curvesOnly->Retain();
                return curvesOnly.Get();
            }
        }
    }
    if (method > 9)
        VH_THROW_MSG(VhUnexpectedErr,
                     VhString::Format("colour model method %d (0 to 9 are known)", method).CStr());

    // Methods 1 to 5 get estimated samples for missing corners; methods 6 to 9 are fitted to the
    // given samples alone.
    if (method <= 5 && VhIsDeviceColorType(p.GetType()) && VhIsCIEColorType(q.GetType()))
        VhCompleteDeviceCorners(p, q);
    // Without the keep option, densities and spectra are replaced by Lab on both sides, so the
    // core is fitted to colours and not to bands.
    if (!(word & VhModelKeepSpectra))
    {
        if (VhIsDensityOrSpectralColorType(p.GetType()))
            p = VhConvertColorMatrix(VhColorTypeLab, p);
        if (VhIsDensityOrSpectralColorType(q.GetType()))
            q = VhConvertColorMatrix(VhColorTypeLab, q);
    }
    // Tested after the conversion above, so spectral measurements that have become Lab count as
    // CIE here and get their front curves.
    if ((word & VhModelLinearize) && VhIsDeviceColorType(p.GetType()) &&
        VhIsCIEColorType(q.GetType()))
        chain->Append(FrontLinearization(p, q).Get(), false);

    // The core is appended behind the curves, so it has to be fitted to what they put out. Without
    // curves it sees the device samples themselves.
    const VhMatrix r = chain->GetCount() ? chain->ApplyMatrix(p) : p;
    VhObjectPtr<VhTrafo> core = CoreModel(method, word, p, r, q, s, progress);
    // The corner model comes as two members of the chain, the linearized models as their curves
    // and their model.
    if (method == 2)
        chain->AppendList(static_cast<VhTrafoList*>(core->CastTo("VhTrafoList")), true);
    else if (method == 6 || method == 7)
        chain->AppendList(static_cast<VhTrafoList*>(core->CastTo("VhTrafoList")), false);
    else
        chain->Append(core.Get(), false);

    if (word & VhModelExact)
    {
        // The samples are converted to the type the chain gives, so that both sides of the
        // comparison are in the same units.
        const VhColorType type = chain->GetDstType(p.GetType());
        VhObjectPtr<VhTrafo> exact =
            PassThroughSamples(chain.Get(), p, VhConvertColorMatrix(type, q), s, 0.1);
        // The point set holds its own reference to the old chain, so the variable can take a new
        // list with the set as its only member. Corners estimated earlier are part of p and q and
        // are met like measured samples.
        chain = VhObjectPtr<VhTrafoList>(new VhTrafoList, true);
        chain->Append(exact.Get(), false);
    }
    // Spectral or density measurements get Lab output, unless the chain already delivers their own
    // type, as it can when spectra are kept.
    if (chain->GetDstType(0) != measured.GetType())
        chain->Append(new VhDefaultColorTrafo(0, VhIsDensityOrSpectralColorType(measured.GetType())
                                                     ? VhColorTypeLab
                                                     : measured.GetType()),
                      true);

    // A tie goes to the curves, the simpler model: if both have a largest error of 1.2, the chain
    // is dropped.
    if (curvesOnly.Get() && LargestDifference(q, curvesOnly->ApplyMatrix(p)) <=
                                LargestDifference(q, chain->ApplyMatrix(p)))
    {
        curvesOnly->Retain();
        return curvesOnly.Get();
    }
    chain->Retain();
    return chain.Get();
}

namespace
{
// Whether every corner of the device cube has a sample within the tolerance.
bool HasEveryCorner(const VhMatrix& device)
{
    const VhColorType type = device.GetType();
    const int32_t n = VhColorTypeChannels(type);
    // Beyond 16 channels the cube has too many corners to complete: the data stays as it is.
    if (n <= 0 || n > MaxCornerChannels) return true;
    const VhVector lo = VhColorMinVector(type), hi = VhColorMaxVector(type);
    // The bits of c run through all corners: 8 for three channels, 16 for four.
    for (int32_t c = 0; c < (1 << n); ++c)
    {
        const VhVector u = VhGridIndexToVector(c, n, 2);
        VhVector v(n, type);
        // Each coordinate of u is 0 or 1 and picks the channel's minimum or maximum, so in RGB (1,
        // 0, 1) becomes (255, 0, 255).
        for (int32_t k = 0; k < n; ++k)
            v[k] = lo.GetValue(k) + u.GetValue(k) * (hi.GetValue(k) - lo.GetValue(k));
        double distance = 0.0;
        // A negative index means that there are no samples at all, which counts as a missing
        // corner. So does a distance of exactly 0.1.
        if (VhFindNearestColumn(device, v, &distance) < 0 || distance >= CornerTolerance)
            return false;
    }
    return true;
}

// Adds v as the last column. The row count follows v, and the columns already there have to
// survive Resize.
void AppendColumn(VhMatrix& m, const VhVector& v)
{
    const int32_t j = m.GetCols();
    m.Resize(v.GetSize(), j + 1);
    m.SetColumn(j, v);
}

// Samples that lie on one channel's ramp: every other channel at its minimum.
int32_t CountRampSamples(const VhMatrix& device)
{
    const VhVector lo = VhColorMinVector(device.GetType());
    int32_t count = 0;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        int32_t inked = 0;
        for (int32_t i = 0; i < device.GetRows(); ++i)
            if (std::fabs(device(i, j) - lo.GetValue(i)) > 0.01) ++inked;
        // Paper has no channel above its minimum and is not counted, and neither are overprints:
        // (40, 0, 0, 0) counts, (40, 10, 0, 0) does not.
        if (inked == 1) ++count;
    }
    return count;
}

// Like the ramp branch of FrontLinearization but without smoothing and with wider step limits. The
// curves are returned uninverted, because the caller needs one set each way.
VhObjectPtr<VhColorLinearization> RampCurves(const VhMatrix& device, const VhMatrix& measured)
{
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(device.GetType()), true);
    VhCalcColorLinearization(device, measured).Compute(*curves);
    VhRegularizeCurveSteps(*curves, 0.1, 10.0);
    return curves;
}
} // namespace

void VhAddMissingCorners(VhTrafo* model, VhMatrix& device, VhMatrix& measured, int32_t mode)
{
    if (!model) VH_THROW_MSG(VhArgErr, "no model to estimate the device corners");
    const VhColorType type = device.GetType(), measuredType = measured.GetType();
    const int32_t n = VhColorTypeChannels(type);
    // Such types are an error here, while VhCompleteDeviceCorners returns early for them and
    // leaves the data as it is.
    if (n <= 0 || n > MaxCornerChannels)
        VH_THROW_MSG(VhWrongDataType,
                     VhString::Format("corners of a device type of %d channels", n).CStr());
    const VhVector lo = VhColorMinVector(type), hi = VhColorMaxVector(type);
    // Estimates are converted to the type of the measurements, so they can be mixed with samples
    // and appended to them.
    const auto predict = [&](const VhVector& v)
    {
        VhVector out;
        return VhConvertColor(out, measuredType, model->Apply(v));
    };
    for (int32_t c = 0; c < (1 << n); ++c)
    {
        const VhVector u = VhGridIndexToVector(c, n, 2);
        // Mode 1 leaves out the corners with a full fourth channel, provided there are at least
        // four channels; for four channels that is 8 of the 16.
        if (mode == 1 && n >= 4 && u.GetValue(3) == 1.0) continue;
        VhVector v(n, type);
        for (int32_t k = 0; k < n; ++k)
            v[k] = lo.GetValue(k) + u.GetValue(k) * (hi.GetValue(k) - lo.GetValue(k));
        double distance = 0.0;
        const int32_t j = VhFindNearestColumn(device, v, &distance);
        if (j >= 0 && distance < CornerTolerance) continue;
        VhVector value = predict(v);
        // A sample nearby is trusted for the level and the model only for the step from it to the
        // corner. With a sample of 52 and predictions of 34 there and 30 at the corner, the
        // estimate is 52 + 30 - 34 = 48.
        if (j >= 0 && distance < CornerAnchorDistance)
        {
            const VhVector near = predict(device.GetColumn(j));
            const VhVector sample = measured.GetColumn(j);
            for (int32_t k = 0; k < value.GetSize(); ++k)
                value[k] = sample.GetValue(k) + value[k] - near.GetValue(k);
        }
        value.SetType(measuredType);
        // Both matrices grow by one column together, which keeps device and measured samples
        // matched by index.
        AppendColumn(device, v);
        AppendColumn(measured, value);
    }
}

void VhCompleteDeviceCorners(VhMatrix& device, VhMatrix& measured)
{
    // With all corners present the ink model is not fitted and the data is left untouched.
    if (HasEveryCorner(device)) return;
    VhObjectPtr<VhTrafo> model;
    if (VhIsDeviceColorType(device.GetType()) && VhIsDeviceColorType(measured.GetType()))
        model = VhObjectPtr<VhTrafo>(new VhDefaultColorTrafo(device.GetType(), measured.GetType()),
                                     true);
    else
    {
        // The ink model speaks in inks: RGB goes through CMY for the fit and for the estimates.
        const bool rgb = device.GetType() == VhColorTypeRGB;
        VhObjectPtr<VhSubstractiveInkTrafo> inks(new VhSubstractiveInkTrafo, true);
        // The inks are fitted to converted values, so for RGB the list below starts with the same
        // step to CMY before it asks the ink model.
        inks->SetSamples(VhInkValues(device), measured);
        inks->FitToSamples();
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        if (rgb) list->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMY), true);
        list->Append(inks.Get(), false);
        model = VhObjectPtr<VhTrafo>(list.Get());
    }
    // Mode 0 fills every missing corner, including those with a full fourth channel.
    VhAddMissingCorners(model.Get(), device, measured, 0);
}

VhTrafoList* VhMakeCornerModel(const VhMatrix& device, const VhMatrix& measured)
{
    const VhColorType type = device.GetType();
    const int32_t n = VhColorTypeChannels(type);
    // Without samples the nearest-column search below would have no index to give, so an empty set
    // is refused together with unequal counts.
    if (n <= 0 || n > MaxCornerChannels || device.GetCols() == 0 ||
        device.GetCols() != measured.GetCols())
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a corner model of %d channels from %d and %d samples", n,
                                      device.GetCols(), measured.GetCols())
                         .CStr());
    VhMatrix corners(measured.GetRows(), 1 << n, measured.GetType());
    for (int32_t c = 0; c < (1 << n); ++c)
    {
        VhVector u = VhGridIndexToVector(c, n, 2);
        u.SetType(VhNormColorTypeOf(type));
        VhVector v;
        VhNormToColor(v, u, type);
        // Takes the nearest measured colour at any distance. Unlike VhAddMissingCorners, nothing
        // is estimated, so a sparse chart may give several corners the same colour.
        corners.SetColumn(c, measured.GetColumn(VhFindNearestColumn(device, v)));
    }
    VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
    // Device values are normalized first, since the corner table spans the unit cube and blends
    // its 2^n colours linearly along each axis.
    list->Append(new VhDefaultColorTrafo(type, VhNormColorTypeOf(type)), true);
    list->Append(new VhHyperSquareTrafo2(VhHyperSquareMultilinear, corners), true);
    list->Retain();
    return list.Get();
}

VhTrafo* VhAdaptTrafoToMeasurements(VhTrafo* model, const VhMatrix& device,
                                    const VhMatrix& measured)
{
    if (!model) return VhBuildColorModel(device, measured, 0, nullptr);
    // Without any samples there is nothing to correct, so the caller gets the model itself with
    // one more reference.
    if (device.GetCols() == 0 && measured.GetCols() == 0)
    {
        model->Retain();
        return model;
    }
    if (device.GetType() != model->GetSrcType())
        VH_THROW_MSG(VhWrongDataType, VhString::Format("samples of %s for a model from %s",
                                                       VhColorTypeName(device.GetType()).CStr(),
                                                       VhColorTypeName(model->GetSrcType()).CStr())
                                          .CStr());
    // The corrections spread between the samples as differences. In XYZ a shadow takes the
    // difference of a lighter neighbour, as large as the shadow itself: solid black lost half its
    // lightness on a profile with an XYZ connection space. So they are fitted in Lab, whatever the
    // model gives, and the result gives the model's type again.
    const VhColorType modelType = model->GetDstType(0);
    const bool viaLab = modelType == VhColorTypeXYZ;
    VhMatrix p(device), q;
    // As in VhBuildColorModel, corners may be appended to these copies, and the caller's matrices
    // must not change.
    p.Unshare();
    VhConvertCIEColorMatrix(q, viaLab ? VhColorTypeLab : modelType, measured);
    q.Unshare();
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(model, false);
    if (viaLab) chain->Append(new VhCIETrafo(0, VhColorTypeLab), true);

    const VhVector white = VhWhiteColor(p.GetType());
    double distance = 0.0;
    const int32_t paper = VhFindNearestColumn(p, white, &distance);
    // The paper is corrected only if the device white was really measured; a sample 0.1 or more
    // away does not stand in for it.
    if (paper >= 0 && distance < 0.1)
    {
        // Both points are read before the correction joins the chain, so they describe the model
        // as it came.
        const VhVector black = chain->Apply(VhDefaultColor(device.GetType(), 1));
        const VhVector modelWhite = chain->Apply(white);
        VhObjectPtr<VhPaperXYZTrafo> toPaper(new VhPaperXYZTrafo, true);
        // The black maps to itself and the model's white to the measured paper, so the correction
        // takes hold towards the light end.
        toPaper->SetPoints(black, modelWhite, black, q.GetColumn(paper));
        chain->Append(toPaper.Get(), false);
        chain->Append(new VhCIETrafo(0, q.GetType()), true);
    }
    // Runs after the paper step, so missing corners are estimated from a model that already has
    // the measured white.
    VhAddMissingCorners(chain.Get(), p, q, 0);

    // Curves need enough samples on single-channel ramps, on average two per channel: at least 8
    // for four inks.
    if (VhIsInkColorType(p.GetType()) && CountRampSamples(p) >= 2 * p.GetRows())
    {
        // The same device samples give two sets of curves, one from the chain's own predictions
        // and one from the measurements.
        VhObjectPtr<VhColorLinearization> modelCurves = RampCurves(p, chain->ApplyMatrix(p));
        VhObjectPtr<VhColorLinearization> dataCurves = RampCurves(p, q);
        dataCurves->Invert();
        chain->Prepend(modelCurves.Get(), false);
        // The second Prepend goes in front of the first, so a device value passes the inverted
        // data curves, then the model's curves, then the model. If both sets agree they cancel out
        // and the model is reached unchanged.
        chain->Prepend(dataCurves.Get(), false);
    }
    // The point set takes up the differences that paper and curves leave at the samples. p and q
    // by now include the estimated corners.
    VhObjectPtr<VhTrafo> adapted = PassThroughSamples(chain.Get(), p, q, 0.001, 0.01);
    if (viaLab)
    {
        VhObjectPtr<VhTrafoList> back(new VhTrafoList, true);
        back->Append(adapted.Get(), false);
        // The samples are met in Lab inside the set; only its finished result is converted back to
        // the model's type.
        back->Append(new VhCIETrafo(0, modelType), true);
        adapted = VhObjectPtr<VhTrafo>(back.Get());
    }
    adapted->Retain();
    return adapted.Get();
}
