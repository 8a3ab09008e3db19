/*
 * Expands a colour into the terms that a least-squares model multiplies by its coefficients.
 * Prepare records the range, size and type of the samples, and the dimension and type queries
 * answer from that record. The polynomial expansion also scales by the recorded range, so
 * preparing on other samples changes its terms.
 */
#include "VhSrc2ParamTrafo.h"

#include "VhError.h"
#include "VhObject.h"

#include <cstddef>
#include <vector>

int32_t VhSrc2ParamTrafo::GetSrcDim() const
{
    return m_Range.srcDim;
}

int32_t VhSrc2ParamTrafo::GetDstDim(int32_t) const
{
    return m_Range.paramCount;
}

VhColorType VhSrc2ParamTrafo::GetSrcType() const
{
    return m_Range.srcType;
}

VhColorType VhSrc2ParamTrafo::GetDstType(VhColorType) const
{
    return m_Range.paramType;
}

void VhSrc2ParamTrafo::Prepare(const VhMatrix& samples)
{
    if (samples.GetCols() < 1 || samples.GetRows() < 1)
        VH_THROW_MSG(VhArgErr, "no samples to expand");
    VhSrc2ParamRange range;
    range.dataMax = samples.Max();
    range.dataMin = samples.Min();
    range.sampleCount = samples.GetCols();
    range.srcDim = samples.GetRows();
    range.srcType = samples.GetType();
    // The expansion of the first sample must see the new range.
    const VhSrc2ParamRange old = m_Range;
    m_Range = range;
    try
    {
        // The number and type of terms are learnt by expanding one sample; if that throws, the
        // previous range comes back whole.
        const VhVector first = Apply(samples.GetColumn(0));
        m_Range.paramCount = first.GetSize();
        m_Range.paramType = first.GetType();
    }
    catch (...)
    {
        m_Range = old;
        throw;
    }
}

VhPolynomSrc2ParamTrafo::VhPolynomSrc2ParamTrafo(int32_t degree, int32_t options)
    : m_Degree(degree), m_Options(options)
{
}

VhVector VhPolynomSrc2ParamTrafo::Apply(const VhVector& in)
{
    const double low = m_Range.dataMin;
    const double high = m_Range.dataMax;
    // Checked even without ScaleToRange, so samples that all hold one value make Prepare fail.
    if (high == low) VH_THROW_MSG(VhArgErr, "polynomial terms of data without a range");
    const int32_t n = in.GetSize();
    // Kept per thread: every evaluation of a least-squares model comes here, and three heap
    // blocks a call cost more than the products.
    thread_local std::vector<double> x, terms;
    thread_local std::vector<int32_t> index;
    x.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        x[size_t(i)] = (m_Options & ScaleToRange) ? (in[i] - low) / (high - low) : in[i];

    terms.assign(1, 1.0);
    for (int32_t d = 1; d <= m_Degree && n > 0; ++d)
    {
        index.assign(size_t(d), 0);
        for (;;)
        {
            double term = 1.0;
            for (int32_t i : index)
                term *= x[size_t(i)];
            terms.push_back(term);
            // Indices never decrease within a term, so each product appears once. For two channels
            // and d = 2 they run (0,0), (0,1), (1,1); with the lower degrees the terms are 1, x0,
            // x1, x0 x0, x0 x1, x1 x1. Coefficient columns follow this order.
            int32_t last = d - 1;
            while (last >= 0 && index[size_t(last)] == n - 1)
                --last;
            if (last < 0) break;
            const int32_t next = index[size_t(last)] + 1;
            for (int32_t k = last; k < d; ++k)
                index[size_t(k)] = next;
        }
    }
    return VhVector(int32_t(terms.size()), 0, terms.data());
}

VhVector VhLinearSrc2ParamTrafo::Apply(const VhVector& in)
{
    // The channels themselves are the terms, with no constant, so a fit on them has no offset.
    VhVector terms(in);
    terms.SetType(0);
    return terms;
}
