/*
 * Fits a coefficient matrix by least squares, so that coefficients times the terms of a source
 * colour approximate its target, and applies it to single vectors. Samples are columns throughout.
 * A fit prepares the terms, expands the sources into a matrix of terms by samples and multiplies
 * the targets by its pseudo-inverse. The result is stored only once solving has succeeded. The
 * robust fit solves twice, the second time with outliers weighted down, and the colour variant
 * first picks a polynomial degree that suits the sample count.
 */
#include "VhMinSqrTrafo.h"

#include "VhError.h"
#include "VhObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double PseudoInverseTolerance = 1e-6;
constexpr double OutlierWeight = 0.001;

// Ascending values read as a curve over 0..1, linear between them.
double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double position = std::clamp(q, 0.0, 1.0) * double(values.size() - 1);
    const size_t below = size_t(position);
    // At q = 1 the position is the last value, which has no right neighbour to interpolate with.
    if (below + 1 >= values.size()) return values.back();
    const double t = position - double(below);
    return values[below] + t * (values[below + 1] - values[below]);
}
} // namespace

int32_t VhMinSqrTrafo::GetSrcDim() const
{
    return m_SrcDim;
}

int32_t VhMinSqrTrafo::GetDstDim(int32_t) const
{
    // A source dimension of 0 marks a transform that has not been fitted.
    return m_SrcDim ? m_Coefficients.GetRows() : 0;
}

VhColorType VhMinSqrTrafo::GetSrcType() const
{
    return m_SrcType;
}

VhColorType VhMinSqrTrafo::GetDstType(VhColorType) const
{
    return m_Coefficients.GetType();
}

void VhMinSqrTrafo::SetParamTrafo(VhSrc2ParamTrafo* trafo, bool adopt)
{
    // The coefficients stay as they are, so they match the new terms only after another fit.
    m_ParamTrafo = VhObjectPtr<VhSrc2ParamTrafo>(trafo, adopt);
}

VhMatrix VhMinSqrTrafo::GetCoefficients() const
{
    return m_Coefficients;
}

VhVector VhMinSqrTrafo::Apply(const VhVector& in)
{
    if (m_SrcDim == 0) VH_THROW_MSG(VhUndefProc, "least-squares transform not fitted");
    if (!m_ParamTrafo.Get()) VH_THROW_MSG(VhPtrInvalid, "least-squares transform without terms");
    return VhMultiplyMatrixVector(m_Coefficients, m_ParamTrafo->Apply(in));
}

VhMatrix VhMinSqrTrafo::Expand(const VhMatrix& sources)
{
    VhSrc2ParamTrafo& terms = *m_ParamTrafo;
    VhMatrix expanded;
    for (int32_t j = 0; j < sources.GetCols(); ++j)
    {
        const VhVector column = terms.Apply(sources.GetColumn(j));
        // The number of terms is known only from the first expanded column; without samples the
        // result stays empty.
        if (j == 0) expanded = VhMatrix(column.GetSize(), sources.GetCols());
        expanded.SetColumn(j, column);
    }
    return expanded;
}

// Returns the coefficients without storing them, one row per target channel and one column per
// term. The terms object does change here, through Prepare, which is why callers run this inside
// KeepStateOnFailure.
VhMatrix VhMinSqrTrafo::Solve(const VhMatrix& sources, const VhMatrix& targets,
                              const VhMatrix& weights, VhProgress* progress)
{
    const int32_t n = sources.GetCols();
    if (targets.GetCols() != n)
        VH_THROW_MSG(VhArgErr, VhString::Format("%d targets for %d samples", targets.GetCols(), n)
                                   .CStr());
    const bool weighted = weights.GetCols() > 0;
    if (weighted && (weights.GetCols() != n || weights.GetRows() != targets.GetRows()))
        VH_THROW_MSG(VhArgErr, VhString::Format("%d x %d weights for %d x %d targets",
                                                weights.GetRows(), weights.GetCols(),
                                                targets.GetRows(), n)
                                   .CStr());
    if (!m_ParamTrafo.Get()) VH_THROW_MSG(VhPtrInvalid, "least-squares fit without terms");
    m_ParamTrafo->Prepare(sources);
    const VhMatrix expanded = Expand(sources);

    VhMatrix coefficients;
    if (!weighted)
    {
        VhMatrix inverse;
        expanded.PseudoInverse(inverse, PseudoInverseTolerance, progress);
        coefficients = VhMultiplyMatrices(targets, inverse);
    }
    else
    {
        // Each target channel has its own weights, so each needs its own pseudo-inverse and yields
        // one row of coefficients.
        coefficients = VhMatrix(targets.GetRows(), expanded.GetRows());
        for (int32_t i = 0; i < targets.GetRows(); ++i)
        {
            VhMatrix terms(expanded);
            // The copy shares its buffer with expanded, and the element writes below do not
            // unshare. Without this call the weights of one channel would carry over into the
            // next.
            terms.Unshare();
            VhMatrix target(1, n);
            for (int32_t j = 0; j < n; ++j)
            {
                // Terms and target are both scaled, so the squared error counts with w squared: a
                // weight of 0.001 leaves a millionth of it.
                const double w = weights(i, j);
                for (int32_t k = 0; k < terms.GetRows(); ++k)
                    terms(k, j) *= w;
                target(0, j) = w * targets(i, j);
            }
            VhMatrix inverse;
            terms.PseudoInverse(inverse, PseudoInverseTolerance, progress);
            coefficients.SetRow(i, VhMultiplyMatrices(target, inverse).GetRow(0));
        }
    }
    // Products have type 0, and GetDstType reads the target type from this matrix.
    coefficients.SetType(targets.GetType());
    return coefficients;
}

void VhMinSqrTrafo::SetFit(const VhMatrix& sources, const VhMatrix& coefficients)
{
    m_Coefficients = coefficients;
    m_SrcDim = sources.GetRows();
    m_SrcType = sources.GetType();
}

// Restores only the range of the terms. Coefficients and source data need no copy, because SetFit
// runs after Solve has returned.
template <class Step> void VhMinSqrTrafo::KeepStateOnFailure(Step step)
{
    const VhSrc2ParamRange range =
        m_ParamTrafo.Get() ? m_ParamTrafo->GetRange() : VhSrc2ParamRange();
    try
    {
        step();
    }
    catch (...)
    {
        if (m_ParamTrafo.Get()) m_ParamTrafo->SetRange(range);
        throw;
    }
}

void VhMinSqrTrafo::Fit(const VhMatrix& sources, const VhMatrix& targets, const VhMatrix& weights,
                        VhProgress* progress)
{
    KeepStateOnFailure([&] { SetFit(sources, Solve(sources, targets, weights, progress)); });
}

void VhMinSqrTrafo::FitRobust(const VhMatrix& sources, const VhMatrix& targets, double quantile)
{
    KeepStateOnFailure([&] { SetFit(sources, SolveRobust(sources, targets, quantile)); });
}

VhMatrix VhMinSqrTrafo::SolveRobust(const VhMatrix& sources, const VhMatrix& targets,
                                    double quantile)
{
    const VhMatrix first = Solve(sources, targets, VhMatrix(), nullptr);
    const int32_t n = sources.GetCols();
    std::vector<double> errors(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j)
    {
        // Uses the first solution directly, since Apply would read the stored coefficients of an
        // earlier fit.
        const VhVector fitted =
            VhMultiplyMatrixVector(first, m_ParamTrafo->Apply(sources.GetColumn(j)));
        errors[size_t(j)] = fitted.Distance(targets.GetColumn(j));
    }
    double threshold = 0.0;
    // Without a positive quantile the limit is twice the mean error: errors 1, 1, 1, 5 have mean 2
    // and limit 4, so only the last sample is weighted down.
    if (quantile <= 0.0)
    {
        for (double e : errors)
            threshold += e;
        threshold = 2.0 * threshold / n;
    }
    else
        threshold = Quantile(errors, quantile);
    VhMatrix weights(targets.GetRows(), n);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < targets.GetRows(); ++i)
            weights(i, j) = errors[size_t(j)] <= threshold ? 1.0 : OutlierWeight;
    return Solve(sources, targets, weights, nullptr);
}

// Allows about one term per ten samples, capped by channel count: 3 channels with 200 samples get
// min(60, 20) = 20. If the counts ran 1, 4, 10, 20, 35, degree 4 would be chosen, as the search
// stops only after a count exceeds the budget.
int32_t VhColorMinSqrTrafo::ChooseDegree(const VhMatrix& sources) const
{
    const int32_t channels = sources.GetRows();
    const int32_t perTenSamples = sources.GetCols() / 10;
    int32_t budget = 0;
    switch (channels)
    {
    case 1:
        budget = 5;
        break;
    case 2:
        budget = 10;
        break;
    case 3:
        budget = 60;
        break;
    case 4:
        budget = 100;
        break;
    default:
        budget = 150;
        break;
    }
    budget = std::min(budget, perTenSamples);

    // Term counts of the degrees tried; the rule may take one step past the budget.
    std::vector<int32_t> counts;
    int32_t degree = 0;
    for (int32_t d = 0;; ++d)
    {
        if (d > m_MaxDegree) break;
        if (d >= 1 && counts[size_t(d - 1)] > budget) break;
        // Two successive degrees with equal counts end the search, since a higher degree added no
        // terms.
        if (d >= 2 && counts[size_t(d - 1)] == counts[size_t(d - 2)]) break;
        VhPolynomSrc2ParamTrafo terms(d, VhPolynomSrc2ParamTrafo::ScaleToRange);
        terms.Prepare(sources);
        counts.push_back(terms.GetRange().paramCount);
        degree = d;
    }
    // A negative maximum ends the loop at once and gives degree 0; the inner max keeps the clamp
    // bounds in order.
    return std::clamp(degree, 0, std::max(m_MaxDegree, 0));
}

void VhColorMinSqrTrafo::Fit(const VhMatrix& sources, const VhMatrix& targets,
                             const VhMatrix& weights, VhProgress* progress)
{
    const int32_t degree = ChooseDegree(sources);
    // Keeps the previous terms at hand, because the stored coefficients still belong to them if
    // the fit fails. The base Fit would restore only the range of the new terms.
    VhObjectPtr<VhSrc2ParamTrafo> old(GetParamTrafo());
    SetParamTrafo(new VhPolynomSrc2ParamTrafo(degree, VhPolynomSrc2ParamTrafo::ScaleToRange), true);
    try
    {
        VhMinSqrTrafo::Fit(sources, targets, weights, progress);
    }
    catch (...)
    {
        SetParamTrafo(old.Get(), false);
        throw;
    }
}

// Weights without columns give the plain fit; otherwise they need the shape of the targets.
VhMatrix VhFitLinearMatrix(const VhMatrix& sources, const VhMatrix& targets,
                           const VhMatrix& weights)
{
    VhObjectPtr<VhMinSqrTrafo> fit(new VhMinSqrTrafo(), true);
    fit->SetParamTrafo(new VhLinearSrc2ParamTrafo(), true);
    fit->Fit(sources, targets, weights, nullptr);
    return fit->GetCoefficients();
}
