#include "VhToneValueCurves.h"

#include "VhColors.h"
#include "VhError.h"

namespace
{
// The fit of the printed-value curve, as the chart evaluation makes it.
constexpr int32_t kFitMethod = 0;
constexpr int32_t kFitSamples = 101;
} // namespace

void VhToneValueCurves::CheckChannel(int32_t channel) const
{
    if (channel < 0 || channel >= static_cast<int32_t>(m_Nominal.size()))
        VH_THROW_MSG(VhIndexError, VhString::Format("tone-value channel %d of %d", channel,
                                                    static_cast<int32_t>(m_Nominal.size()))
                                       .CStr());
}

void VhToneValueCurves::SetChannel(int32_t channel, const VhVector& nominal,
                                   const VhVector& increase)
{
    if (channel < 0 || channel >= VhMaxColorChannels)
        VH_THROW_MSG(VhIndexError, VhString::Format("tone-value channel %d (0..%d)", channel,
                                                    VhMaxColorChannels - 1)
                                       .CStr());
    const int32_t n = nominal.GetSize();
    if (increase.GetSize() != n)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("%d tone values with %d increases", n, increase.GetSize()).CStr());
    // Fitted first, so that a failing fit leaves the record as it was.
    VhVector x(n), y(n);
    for (int32_t j = 0; j < n; ++j)
    {
        x[j] = nominal[j] * 0.01;
        y[j] = (nominal[j] + increase[j]) * 0.01;
    }
    VhCurveLinearization curve;
    curve.Fit(x, y, kFitMethod, kFitSamples);
    const size_t size = static_cast<size_t>(channel) + 1;
    if (m_Nominal.size() < size)
    {
        m_Nominal.resize(size);
        m_Increase.resize(size);
        m_IncreaseCurves.resize(size);
    }
    m_Nominal[size - 1] = nominal;
    m_Increase[size - 1] = increase;
    m_IncreaseCurves[size - 1] = curve;
}

VhVector VhToneValueCurves::GetVector(int32_t channel) const
{
    CheckChannel(channel);
    return m_Nominal[static_cast<size_t>(channel)];
}

double VhToneValueCurves::GetTVI(int32_t channel, double nominal) const
{
    CheckChannel(channel);
    const double x = nominal * 0.01;
    return (m_IncreaseCurves[static_cast<size_t>(channel)].Evaluate(x) - x) * 100.0;
}
