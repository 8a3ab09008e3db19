#include "VhXYZ2Emission.h"

#include "VhSpectral.h"

#include <algorithm>

namespace
{
constexpr double kPseudoInverseTolerance = 1e-6;
constexpr int32_t kMaxRounds = 200;
constexpr int32_t kMaxStalls = 2;

// A light has no negative power. There is no upper bound: one at the reference spectrum (or the
// start) keeps every white brighter or bluer than the reference out of reach.
VhVector NonNegative(const VhVector& s)
{
    VhVector result(s.GetSize(), VhColorTypeEmis);
    for (int32_t i = 0; i < s.GetSize(); ++i)
        result[i] = std::max(s[i], 0.0);
    return result;
}
} // namespace

VhXYZ2EmissionBase::VhXYZ2EmissionBase()
    : m_Observer(VhXYZWeightMatrix()), m_Reference(VhDaylight5000Spectrum())
{
}

void VhXYZ2EmissionBase::SetReferenceSpectrum(const VhVector& spectrum)
{
    m_Reference = spectrum;
}

void VhXYZ2EmissionBase::SetObserver(const VhMatrix& observer)
{
    if (!VhMatricesEqual(observer, m_Observer)) m_Observer = observer;
}

VhXYZ2Emission::VhXYZ2Emission()
{
    ComputeFitMatrix();
}

void VhXYZ2Emission::SetReferenceSpectrum(const VhVector& spectrum)
{
    // The fit matrix is made from the reference, so a new reference needs a new matrix.
    if (VhVectorsEqual(spectrum, m_Reference))
    {
        m_Reference = spectrum;
        return;
    }
    m_Reference = spectrum;
    ComputeFitMatrix();
}

void VhXYZ2Emission::SetObserver(const VhMatrix& observer)
{
    if (VhMatricesEqual(observer, m_Observer)) return;
    m_Observer = observer;
    ComputeFitMatrix();
}

void VhXYZ2Emission::ComputeFitMatrix()
{
    VhMatrix bands = VhEmissionBasisMatrix();
    for (int32_t r = 0; r < bands.GetRows(); ++r)
        bands.SetRow(r, VhMultiplyElements(bands.GetRow(r), m_Reference));
    VhMatrix observerInverse;
    m_Observer.PseudoInverse(observerInverse, kPseudoInverseTolerance);
    VhMatrix bandsInverse;
    bands.PseudoInverse(bandsInverse, kPseudoInverseTolerance);
    m_Fit = VhMultiplyMatrices(bandsInverse, VhMultiplyMatrices(bands, observerInverse));
}

VhVector& VhXYZ2Emission::FitEmission(VhVector& out, const VhVector& xyz, const VhVector& start)
{
    VhVector s = start.GetSize() == VhSpectralSamples ? start : m_Reference;
    const double current = VhMultiplyMatrixVector(m_Observer, s).Sum();
    if (current != 0.0) s.Scale(xyz.Sum() / current);

    double best = 1e6;
    int32_t stalls = 0;
    for (int32_t round = 0; round < kMaxRounds; ++round)
    {
        const VhVector residual =
            VhSubtractVectors(xyz, VhMultiplyMatrixVector(m_Observer, NonNegative(s)));
        const double q = residual.SumOfSquares();
        if (q <= 0.0) break;
        s.Add(VhMultiplyMatrixVector(m_Fit, residual));
        if (q < 1e-6) break;
        if (q < best)
        {
            best = q;
            stalls = 0;
        }
        else if (++stalls > kMaxStalls)
            break;
    }
    out = NonNegative(s);
    return out;
}

VhVector& VhXYZToEmission(VhVector& out, const VhVector& xyz, const VhMatrix& observer)
{
    // One fitter per thread: it keeps its fit matrix while the observer stays the same, and no
    // other thread changes it under a running fit.
    thread_local VhXYZ2Emission fitter;
    fitter.SetReferenceSpectrum(VhDaylight5000Spectrum());
    fitter.SetObserver(observer);
    return fitter.FitEmission(out, xyz, VhVector());
}
