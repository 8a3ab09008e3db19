#include "VhInvColorTrafo.h"

#include "VhColors.h"
#include "VhMatrix.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kLimitTradeBlack = 3;
// Black is raised by this much from one search of the colour inks to the next.
constexpr double kLimitTradeBlackStep = 10.0;
// Probe of the residual's slopes, in percent of an ink.
constexpr double kLimitTradeProbe = 1.0;
// The largest change of a parameter in one step.
constexpr double kLimitTradeMaxStep = 20.0;
constexpr int32_t kLimitTradeIterations = 15;
constexpr int32_t kLimitTradeTries = 6;

// Changes of a device value that keep its total: with black held, ink passed from cyan to
// magenta and from magenta to yellow (two parameters); else each colour ink traded for black,
// one for one (three). Every channel stays within 0..100.
class LimitTradeMoves
{
public:
    LimitTradeMoves(const VhVector& base, bool blackHeld)
        : m_Base(base.Unshared()), m_BlackHeld(blackHeld)
    {
    }
    int32_t Count() const { return m_BlackHeld ? 2 : 3; }
    VhVector Device(const VhVector& params) const
    {
        VhVector d = m_Base.Unshared();
        if (m_BlackHeld)
        {
            d[0] += params[0];
            d[1] += params[1] - params[0];
            d[2] -= params[1];
        }
        else
            for (int32_t i = 0; i < 3; ++i)
            {
                d[i] -= params[i];
                d[kLimitTradeBlack] += params[i];
            }
        for (int32_t i = 0; i < 4; ++i)
            d[i] = std::clamp(d[i], 0.0, 100.0);
        return d;
    }

private:
    VhVector m_Base;
    bool m_BlackHeld;
};

// The inverse's error of a device value and the colour components it sums.
double LimitTradeError(VhInvColorTrafo& inverse, const VhVector& device, VhVector& residual)
{
    VhVector d = device.Unshared(), colour;
    return inverse.ComputeError(residual, colour, d);
}

// Damped Gauss-Newton steps (after Levenberg and Marquardt) on the colour residual of the moves,
// with its slopes probed; params hold the best found. A step is taken only when it lowers the
// error, so the search stays in the valley it starts in.
double LimitTradeSolve(VhInvColorTrafo& inverse, const LimitTradeMoves& moves, VhVector& params,
                       double target)
{
    const int32_t n = moves.Count();
    VhVector residual;
    double error = LimitTradeError(inverse, moves.Device(params), residual);
    const int32_t m = std::min<int32_t>(3, residual.GetSize());
    double damping = 1e-3;
    int32_t stalls = 0;
    for (int32_t iteration = 0; iteration < kLimitTradeIterations && error > target && m > 0;
         ++iteration)
    {
        VhMatrix slopes(m, n);
        for (int32_t j = 0; j < n; ++j)
        {
            VhVector probe = params.Unshared();
            probe[j] += kLimitTradeProbe;
            double h = kLimitTradeProbe;
            const VhVector ahead = moves.Device(probe);
            if (ahead.Distance(moves.Device(params)) < 0.5 * kLimitTradeProbe)
            {
                // A bound stops the probe ahead: the slope comes from behind.
                probe[j] = params[j] - kLimitTradeProbe;
                h = -kLimitTradeProbe;
            }
            VhVector r;
            LimitTradeError(inverse, moves.Device(probe), r);
            for (int32_t i = 0; i < m; ++i)
                slopes.GetRef(i, j) = (r.GetValue(i) - residual.GetValue(i)) / h;
        }
        VhMatrix normal(n, n);
        VhVector gradient(n);
        double largest = 0.0;
        for (int32_t a = 0; a < n; ++a)
        {
            for (int32_t i = 0; i < m; ++i)
                gradient[a] += slopes.Get(i, a) * residual.GetValue(i);
            for (int32_t b = 0; b < n; ++b)
            {
                double sum = 0.0;
                for (int32_t i = 0; i < m; ++i)
                    sum += slopes.Get(i, a) * slopes.Get(i, b);
                normal.GetRef(a, b) = sum;
            }
            largest = std::max(largest, normal.Get(a, a));
        }
        if (largest <= 0.0) break;
        bool better = false;
        double gain = 0.0;
        for (int32_t tries = 0; tries < kLimitTradeTries && !better; ++tries)
        {
            VhMatrix damped = normal;
            for (int32_t a = 0; a < n; ++a)
                damped.GetRef(a, a) += damping * normal.Get(a, a) + 1e-9 * largest;
            VhMatrix inverted;
            damped.Invert(inverted, false);
            if (inverted.GetRows() != n)
            {
                damping *= 8.0;
                continue;
            }
            VhVector step(n);
            double longest = 0.0;
            for (int32_t a = 0; a < n; ++a)
            {
                for (int32_t b = 0; b < n; ++b)
                    step[a] -= inverted.Get(a, b) * gradient[b];
                longest = std::max(longest, std::fabs(step[a]));
            }
            const double shrink = longest > kLimitTradeMaxStep ? kLimitTradeMaxStep / longest : 1.0;
            VhVector next = params.Unshared();
            for (int32_t a = 0; a < n; ++a)
                next[a] += shrink * step[a];
            VhVector r;
            const double e = LimitTradeError(inverse, moves.Device(next), r);
            if (e < error)
            {
                gain = error - e;
                params = next;
                residual = r;
                error = e;
                damping = std::max(1e-6, damping * 0.25);
                better = true;
            }
            else
                damping *= 8.0;
        }
        if (!better) break;
        stalls = gain < VhInvColorTrafo::MinGain ? stalls + 1 : 0;
        if (stalls >= VhInvColorTrafo::MinGainIterations) break;
    }
    return error;
}
} // namespace

VhVector& VhInvColorTrafo::TradeGreyForBlack(VhVector& device)
{
    if (!m_GreyTrade || !m_LimitFunc.Get() || device.GetSize() < 4 ||
        !VhIsInkColorType(device.GetType()))
        return device;
    const double grey = std::min({device[0], device[1], device[2]});
    if (grey <= 0.0 || m_LastError <= m_ErrorLimit) return device;
    // Only where the limit binds: it cuts the value, or would cut a little more colour ink.
    VhVector more = device.Unshared();
    for (int32_t i = 0; i < 3; ++i)
        more[i] = std::min(100.0, more[i] + 1.0);
    if (more.Sum() - m_LimitFunc->Apply(more).Sum() <= 0.5) return device;
    VhVector start, residual;
    PostProcess(start, device);
    const double untraded = LimitTradeError(*this, start, residual);
    if (untraded <= m_ErrorLimit) return device;
    // Trading grey for black at the limit first lightens dark colours before it darkens them, so
    // a search that begins at the value's own black stops there. Black is raised in steps instead,
    // the colour inks paying for it, and at each step the colour inks are searched with the black
    // held; the nearest colour is then searched with all four inks.
    VhVector best = start;
    double error = untraded;
    auto search = [&](const VhVector& base, bool blackHeld)
    {
        const LimitTradeMoves moves(base, blackHeld);
        VhVector params(moves.Count());
        const double e = LimitTradeSolve(*this, moves, params, m_ErrorLimit);
        if (e < error)
        {
            error = e;
            best = moves.Device(params);
        }
    };
    for (double black = start[kLimitTradeBlack] + kLimitTradeBlackStep;
         black <= 100.0 && error > m_ErrorLimit; black += kLimitTradeBlackStep)
    {
        VhVector level = start.Unshared();
        const double paid = (black - start[kLimitTradeBlack]) / 3.0;
        for (int32_t i = 0; i < 3; ++i)
            level[i] = std::max(0.0, level[i] - paid);
        level[kLimitTradeBlack] = black;
        search(level, true);
    }
    search(best, false);
    if (error < untraded)
    {
        device = best;
        m_LastError = error;
    }
    return device;
}

VhVector VhInvColorTrafo::Limited(const VhVector& device) const
{
    const VhVector limited = m_LimitFunc->Apply(device);
    constexpr double kUncut = 0.01;
    if (!m_GreyTrade || device.GetSize() < 4 || limited.GetSize() != device.GetSize() ||
        !VhIsInkColorType(device.GetType()))
        return limited;
    // Only a cut of the colour inks is traded: a limit on black itself stays the limit's.
    double cut = device.Sum() - limited.Sum();
    if (cut <= kUncut || limited[kLimitTradeBlack] < device[kLimitTradeBlack] - kUncut)
        return limited;
    // Each part of grey taken from the three colour inks goes to black, two parts of ink less,
    // until the limit function passes the value as it is; a value whose black the limit refuses
    // is cut as before.
    VhVector traded = device.Unshared();
    VhVector best = limited;
    for (int32_t step = 0; step < 4 && cut > kUncut; ++step)
    {
        const double grey = std::min({traded[0], traded[1], traded[2]});
        const double x = std::min({0.5 * cut, grey, 100.0 - traded[kLimitTradeBlack]});
        if (x <= 0.0) break;
        for (int32_t i = 0; i < 3; ++i)
            traded[i] -= x;
        traded[kLimitTradeBlack] += x;
        const VhVector next = m_LimitFunc->Apply(traded);
        if (next[kLimitTradeBlack] < traded[kLimitTradeBlack] - kUncut) break;
        best = next;
        cut = traded.Sum() - next.Sum();
    }
    return best;
}
