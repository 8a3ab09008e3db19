#include "VhBlurKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
int32_t TableLength(const uint32_t* table)
{
    int32_t length = 0;
    while (length < VhBlurKernelSize && table[length] != 0)
        ++length;
    return length;
}
} // namespace

int32_t VhSelectBlurKernel(double& radius, int32_t& mode, uint32_t* table)
{
    std::fill(table, table + VhBlurKernelSize, 0u);
    if (mode == 0 || mode == 2)
    {
        if (radius >= 2.0)
        {
            mode = 4;
            radius *= 2.3;
        }
        else
            mode = 5;
    }
    if (mode == 5)
    {
        mode = 1;
        if (radius < 0.1)
            radius *= 3.3;
        else if (radius < 1.0)
            radius = 0.33 + (radius - 0.1) * 0.67 / 0.9;
    }
    if (mode == 1) return VhMakeGaussKernel(radius, table);
    if (mode == 3 || mode == 4) return VhMakeTentKernel(radius, table);
    return 0;
}

int32_t VhMakeGaussKernel(double radius, uint32_t* table)
{
    const double r = std::max(radius, 0.1);
    const double peak = std::clamp(1000.0 / r, 1.0, 100.0);
    table[0] = uint32_t(peak);
    for (int32_t k = 1; k < VhBlurKernelSize; ++k)
        table[k] = uint32_t(peak * std::exp(-double(k) * k / (2.0 * r * r)));
    return TableLength(table);
}

int32_t VhMakeTentKernel(double radius, uint32_t* table)
{
    const int32_t top = int32_t(std::min(std::max(radius, 0.1), double(VhBlurKernelSize)));
    for (int32_t k = 0; k < VhBlurKernelSize; ++k)
        table[k] = k < top ? uint32_t(top - k) : 0u;
    return TableLength(table);
}

void VhKernelFilterLine(int32_t* out, const int32_t* in, int32_t n, const uint32_t* table,
                        int32_t length)
{
    for (int32_t i = 0; i < n; ++i)
    {
        uint64_t sum = 0, weights = 0;
        const int32_t first = std::max(i - length + 1, 0);
        const int32_t last = std::min(i + length - 1, n - 1);
        for (int32_t j = first; j <= last; ++j)
        {
            const uint32_t w = table[std::abs(j - i)];
            sum += uint64_t(w) * uint32_t(in[j]);
            weights += w;
        }
        out[i] = int32_t(weights ? sum / weights : sum);
    }
}

void VhTentFilterLine(int32_t* out, const int32_t* in, int32_t n, int32_t a)
{
    if (n <= 0) return;
    if (a <= 0)
    {
        // No weight anywhere: the plain sum of nothing.
        std::fill(out, out + n, 0);
        return;
    }
    auto value = [&](int64_t j) -> uint64_t { return j >= 0 && j < n ? uint32_t(in[j]) : 0; };
    auto inside = [&](int64_t j) -> uint64_t { return j >= 0 && j < n ? 1 : 0; };
    // Sums over the window of sample 0: the left part up to the centre, the right part after it.
    uint64_t left = 0, right = 0, total = 0, leftCount = 0, rightCount = 0, weights = 0;
    for (int64_t j = -(a - 1); j <= a - 1; ++j)
    {
        const uint64_t w = uint64_t(a - std::llabs(j));
        total += w * value(j);
        weights += w * inside(j);
        if (j <= 0)
        {
            left += value(j);
            leftCount += inside(j);
        }
        else
        {
            right += value(j);
            rightCount += inside(j);
        }
    }
    for (int64_t i = 0; i < n; ++i)
    {
        out[i] = int32_t(weights ? total / weights : total);
        // Moving on by one: the left part loses a weight step, the right part gains one, and the
        // sample at i + a enters with weight 1.
        total = total - left + right + value(i + a);
        weights = weights - leftCount + rightCount + inside(i + a);
        left = left - value(i - a + 1) + value(i + 1);
        leftCount = leftCount - inside(i - a + 1) + inside(i + 1);
        right = right - value(i + 1) + value(i + a);
        rightCount = rightCount - inside(i + 1) + inside(i + a);
    }
}

int32_t VhSharpenHeadroomHistogram(const int32_t* values, int32_t n, uint32_t* histogram,
                                   const int32_t* blurred, int32_t threshold)
{
    const int64_t top =
        std::any_of(values, values + n, [](int32_t v) { return v > 255; }) ? 65535 : 255;
    int32_t counted = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int64_t v = values[i];
        const int64_t b = blurred[i];
        const int64_t d = std::llabs(v - b);
        if (d == 0) continue;
        ++counted;
        if (d < threshold)
        {
            ++histogram[100];
            continue;
        }
        const int64_t headroom = v > b ? top - v : v;
        ++histogram[std::min<int64_t>(100, headroom * 100 / d)];
    }
    return counted;
}
