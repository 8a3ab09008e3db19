#include "VhColorException.h"

#include "VhColors.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A colour that the total ink limit cuts keeps its colour best when its colour inks give up what
// the destination misses least: scaling them alike may move it far where the destination's deep
// shadows bend, as those of a profile with an XYZ connection space do.

namespace
{
// Scans of the ink passed between two colour inks or given up: points per scan, and scans, each
// narrowing around the best point of the one before.
constexpr int32_t kLimitScanPoints = 9;
constexpr int32_t kLimitScans = 3;
// Rounds over every pair of colour inks and every colour ink.
constexpr int32_t kLimitRounds = 2;
constexpr double kLimitUncut = 0.01;
} // namespace

void VhColorException::SetLimitModel(VhTrafo* model, int32_t metric)
{
    m_LimitModel = VhObjectPtr<VhTrafo>(model);
    m_LimitMetric.SetType(metric);
}

VhVector VhColorException::Limited(const VhVector& value)
{
    const VhVector limited = m_InkLimit.Apply(value);
    if (!m_LimitModel.Get() || value.GetSize() < 4 || !VhIsInkColorType(value.GetType()) ||
        value.Sum() - limited.Sum() <= kLimitUncut)
        return limited;
    std::vector<int32_t> inks;
    for (int32_t i = 0; i < 3; ++i)
        if (value[i] > 0.0) inks.push_back(i);
    const VhVector wanted = m_LimitModel->Apply(value);
    VhVector best = limited;
    double bestError = m_LimitMetric.Difference(wanted, m_LimitModel->Apply(limited));
    // Ink t passed from colour ink from to colour ink to (none: the ink is given up), each kept
    // within 0 and its own amount in the value.
    const auto move = [&](int32_t to, int32_t from)
    {
        const VhVector base = best;
        const double low = to < 0 ? 0.0 : std::max(-base[to], base[from] - value[from]);
        const double high = to < 0 ? base[from] : std::min(value[to] - base[to], base[from]);
        if (high - low <= kLimitUncut) return;
        double lower = low, upper = high, at = 0.0;
        for (int32_t scan = 0; scan < kLimitScans; ++scan)
        {
            const double step = (upper - lower) / (kLimitScanPoints - 1);
            for (int32_t k = 0; k < kLimitScanPoints; ++k)
            {
                const double t = lower + step * k;
                VhVector candidate = base.Unshared();
                if (to >= 0) candidate[to] += t;
                candidate[from] -= t;
                candidate = m_InkLimit.Apply(candidate);
                const double error =
                    m_LimitMetric.Difference(wanted, m_LimitModel->Apply(candidate));
                if (error < bestError)
                {
                    bestError = error;
                    best = candidate;
                    at = t;
                }
            }
            lower = std::max(low, at - step);
            upper = std::min(high, at + step);
        }
    };
    for (int32_t round = 0; round < kLimitRounds; ++round)
        for (size_t i = 0; i < inks.size(); ++i)
        {
            for (size_t j = i + 1; j < inks.size(); ++j)
                move(inks[i], inks[j]);
            move(-1, inks[i]);
        }
    return best;
}
