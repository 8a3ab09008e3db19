/*
 * Fits a line of n integer samples to m outputs. Resample settles empty and equal lengths itself,
 * hands growing lines to Enlarge, and treats shrinking ones in its own switch or through Filter.
 * The one state is Filter's weight table, filled on the first line that needs it and reused after
 * that, so an object works on one pair of lengths and one filter until Clear. Where a formula
 * reaches past an end of the line, Tap repeats the end sample. Results are truncated, not rounded.
 */
#include "VhResampleWeights.h"

#include "VhError.h"
#include "VhString.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
int64_t Tap(const int32_t* src, int32_t n, int64_t index)
{
    return src[std::clamp<int64_t>(index, 0, n - 1)];
}

// The cubic weights at t (0..14) over the taps a, b, c, d, t measured from b towards c.
int64_t Cubic(int32_t method, int64_t t, int64_t a, int64_t b, int64_t c, int64_t d)
{
    // The weights are cubics in t/15 scaled to integers, and they add up to the divisor at every
    // t, so a flat line stays flat. At t = 0 method 4 gives (3375a + 13500b + 3375c) / 20250, a
    // smoothing mix, while the default case gives b itself.
    const int64_t H = 15 * t * t;
    const int64_t I = 225 * t;
    const int64_t J = t * t * t;
    switch (method)
    {
    case 4:
        return ((3 * (H - I) - J + 3375) * a + 3 * (J + 2 * (2250 - H)) * b +
                3 * (I + H - J + 1125) * c + J * d) /
               20250;
    case 6:
        return ((t * (I - 2025) - 7 * J + 3375) * a + (21 * J + 36 * (1500 - H)) * b +
                (9 * (3 * (H + 125) + I) - 21 * J) * c + (7 * J - 90 * t * t) * d) /
               60750;
    default:
    {
        const int64_t numerator = 3 * (2 * H - I - J) * a + (20250 - 15 * H + 9 * J) * b +
                                  3 * (4 * H + I - 3 * J) * c + 3 * (J - H) * d;
        return method == 7 ? 2 * numerator / 40500 : numerator / 20250;
    }
    }
}

[[noreturn]] void ThrowMethod(int32_t method, bool enlarging)
{
    VH_THROW_MSG(VhArgErr, VhString::Format("resampling method %d for %s", method,
                                            enlarging ? "enlarging" : "reducing")
                               .CStr());
}

void Enlarge(int32_t* dst, int32_t m, const int32_t* src, int32_t n, int32_t method)
{
    if (method >= 8 && method <= 10) method -= 4;
    if (method < 0 || method > 7) ThrowMethod(method, true);
    if (method == 1)
    {
        int64_t accumulator = 0;
        int32_t i = 0;
        for (int32_t k = 0; k < m; ++k)
        {
            dst[k] = src[i];
            // n is below m, so i moves at most one sample per output: n = 2 and m = 4 give src[0],
            // src[0], src[1], src[1].
            accumulator += n;
            if (accumulator >= m)
            {
                accumulator -= m;
                if (i < n - 1) ++i;
            }
        }
        return;
    }
    // An output lies p/m of the way from src[i - 1] to src[i]. With n = 2 and m = 4 method 2 gives
    // src[0], src[0], the mean of both, src[1].
    int64_t p = m / 2;
    int64_t i = 0;
    for (int32_t k = 0; k < m; ++k)
    {
        const int64_t a = Tap(src, n, i - 2), b = Tap(src, n, i - 1), c = Tap(src, n, i),
                      d = Tap(src, n, i + 1);
        int64_t value;
        if (method == 2)
        {
            // This branch reads src without Tap, so i = 0 and i = n are caught before src[i - 1]
            // or src[i] would leave the line.
            if (i == 0)
                value = src[0];
            else if (i >= n)
                value = src[n - 1];
            else if (p == 0)
                value = src[i - 1];
            else
                value = (p * src[i] + (m - p) * src[i - 1]) / m;
        }
        else if (method == 3)
        {
            // g counts 31sts from 0 to 30, and the four weights add up to 1922 = 2 * 31 * 31.
            const int64_t g = 31 * p / m;
            value = (g * (g - 31) * a + (1922 - g * (g + 31)) * b + (93 * g - g * g) * c +
                     g * (g - 31) * d) /
                    1922;
        }
        else
            value = Cubic(method, 15 * p / m, a, b, c, d);
        dst[k] = int32_t(value);
        p += n;
        if (p >= m)
        {
            p -= m;
            ++i;
        }
    }
}
} // namespace

double VhMitchellNetravali(double b, double c, double x)
{
    const double a = std::fabs(x);
    if (a < 1.0)
        return ((12.0 - 9.0 * b - 6.0 * c) * a * a * a + (-18.0 + 12.0 * b + 6.0 * c) * a * a +
                (6.0 - 2.0 * b)) /
               6.0;
    if (a < 2.0)
        return ((-b - 6.0 * c) * a * a * a + (6.0 * b + 30.0 * c) * a * a +
                (-12.0 * b - 48.0 * c) * a + (8.0 * b + 24.0 * c)) /
               6.0;
    return 0.0;
}

void VhResampleWeights::Clear()
{
    m_Weights.clear();
    m_Support = 0;
}

void VhResampleWeights::Filter(int32_t* dst, int32_t m, const int32_t* src, int32_t n, double b,
                               double c)
{
    const double s = double(m) / n;
    // The cubic reaches two outputs to either side, which is 2n/m source samples: n = 8 and m = 4
    // give r = 4 and nine weights per output.
    const int32_t r = int32_t(2.0 / s);
    const size_t span = size_t(2 * r + 1);
    // The table depends on b and c as well as on the lengths, so Clear has to come before a line
    // with another filter.
    if (m_Weights.empty())
    {
        m_Support = r;
        m_Weights.resize(size_t(m) * span);
        for (int32_t i = 0; i < m; ++i)
        {
            const double u = (i + 0.5) / m;
            const int64_t center = int64_t(n * u);
            for (int64_t j = center - r; j <= center + r; ++j)
                m_Weights[size_t(i) * span + size_t(j - center + r)] =
                    VhMitchellNetravali(b, c, m * (u - (j + 0.5) / n));
        }
    }
    if (m_Support != r || m_Weights.size() != size_t(m) * span)
        VH_THROW_MSG(VhIndexError, "resampling weights of another line length");
    for (int32_t i = 0; i < m; ++i)
    {
        const double u = (i + 0.5) / m;
        const int64_t center = int64_t(n * u);
        double sum = 0.0;
        for (int64_t j = center - r; j <= center + r; ++j)
            sum += m_Weights[size_t(i) * span + size_t(j - center + r)] * Tap(src, n, j);
        // The weights of an output add up to about n/m; the factor s = m/n brings the sum back to
        // the samples' range.
        dst[i] = int32_t(s * sum);
    }
}

void VhResampleWeights::Resample(int32_t* dst, int32_t m, const int32_t* src, int32_t n,
                                 int32_t method)
{
    // Past this test and the next one the divisions by n and m are defined.
    if (n <= 0)
    {
        if (m > 0) std::fill(dst, dst + m, 0);
        return;
    }
    if (m <= 0) return;
    if (m == n)
    {
        std::copy(src, src + n, dst);
        return;
    }
    if (n < m)
    {
        Enlarge(dst, m, src, n, method);
        return;
    }
    switch (method)
    {
    case 0:
    case 9:
    case 11:
    case 100:
        Filter(dst, m, src, n, 0.0, 0.5);
        return;
    case 8:
        Filter(dst, m, src, n, 1.0, 0.0);
        return;
    case 10:
        Filter(dst, m, src, n, 1.0 / 3.0, 0.5);
        return;
    case 1:
        // A single output takes the middle sample, which also keeps m - 1 from being a zero
        // divisor. n = 10 and m = 5 pick 1, 3, 5, 7 and 10, the last clamped to 9.
        for (int32_t k = 0; k < m; ++k)
            dst[k] = m == 1 ? src[n / 2]
                            : int32_t(Tap(src, n, n / (2 * m) + int64_t(k) * (n - 1) / (m - 1)));
        return;
    case 2:
        // Source samples m units long, outputs n units long, on one axis.
        for (int32_t l = 0; l < m; ++l)
        {
            // With n = 3 and m = 2 the first output spans 0 to 3 and the sources 0 to 2 and 2 to
            // 4, giving (2 * src[0] + src[1]) / 3.
            const int64_t start = int64_t(l) * n;
            const int64_t end = start + n;
            int64_t sum = 0;
            for (int64_t k = start / m; k < n && k * m < end; ++k)
            {
                const int64_t overlap = std::min(end, (k + 1) * m) - std::max(start, k * m);
                if (overlap > 0) sum += overlap * src[k];
            }
            dst[l] = int32_t(sum / n);
        }
        return;
    case 3:
        for (int32_t l = 0; l < m; ++l)
        {
            int64_t sum = 0, total = 0;
            const int64_t last = std::min<int64_t>(int64_t(l + 1) * n / m, n - 1);
            for (int64_t k = int64_t(l) * n / m; k <= last; ++k)
            {
                // The tent peaks at the output's centre: n = 4 and m = 2 weigh samples 0 to 2 by
                // 4, 8 and 4 for the first output. At the line's end samples drop out, hence the
                // division by the weights really taken.
                const int64_t w = 2 * int64_t(n) - std::llabs(2 * k * m - (2 * int64_t(l) + 1) * n);
                if (w > 0)
                {
                    sum += w * src[k];
                    total += w;
                }
            }
            dst[l] = total > 0 ? int32_t(sum / total) : 0;
        }
        return;
    case 4:
    case 5:
    case 6:
    case 7:
        for (int32_t k = 0; k < m; ++k)
        {
            const double u = (k + 0.5) / m;
            int64_t j = int64_t(n * u);
            // j becomes the sample whose centre lies at or left of u. For n = 6, m = 4 and k = 0,
            // u = 0.125 is source position 0.75, a quarter past the centre of sample 0, so t = 3.
            if (u < (j + 0.5) / n) --j;
            const double f = (u - (std::max<int64_t>(j, 0) + 0.5) / n) * n;
            const int64_t t = int64_t(15.0 * m * f) / m;
            dst[k] =
                int32_t(Cubic(method, t, Tap(src, n, j - 1), Tap(src, n, std::max<int64_t>(j, 0)),
                              Tap(src, n, j + 1), Tap(src, n, j + 2)));
        }
        return;
    default:
        ThrowMethod(method, false);
    }
}
