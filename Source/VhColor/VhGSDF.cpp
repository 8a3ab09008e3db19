/*
 * Evaluates the display function's formula once per index into a table, which then serves both
 * directions. Luminance lookup and index lookup therefore invert each other on the same straight
 * segments.
 */
#include "VhGSDF.h"

#include "VhVector.h"

#include <cmath>

namespace
{
constexpr int32_t TableSize = 1024;

// The standard's rational polynomial in ln j for log10 of the luminance.
double FormulaLuminance(double j)
{
    // The coefficients alternate between the two polynomials: a, c, e, g, m above and b, d, f, h,
    // k below. At j = 1 the logarithm is 0, leaving 10^a, about 0.05 cd/m2.
    constexpr double a = -1.3011877;
    constexpr double b = -2.5840191e-2;
    constexpr double c = 8.0242636e-2;
    constexpr double d = -1.0320229e-1;
    constexpr double e = 1.3646699e-1;
    constexpr double f = 2.8745620e-2;
    constexpr double g = -2.5468404e-2;
    constexpr double h = -3.1978977e-3;
    constexpr double k = 1.2992634e-4;
    constexpr double m = 1.3635334e-3;
    const double x = std::log(j);
    const double numerator = a + x * (c + x * (e + x * (g + x * m)));
    const double denominator = 1.0 + x * (b + x * (d + x * (f + x * (h + x * k))));
    return std::pow(10.0, numerator / denominator);
}

// Built once, on first use, by whichever thread comes first.
const VhVector& Table()
{
    static const VhVector table = []
    {
        VhVector values(TableSize);
        for (int32_t i = 0; i < TableSize; ++i)
            values[i] = FormulaLuminance(i + 1.0);
        return values;
    }();
    return table;
}
} // namespace

double VhGSDFLuminance(double index)
{
    // Interpolate takes a position from 0 to 1: index 512.5 becomes 511.5 / 1023 = 0.5.
    return Table().Interpolate((index - 1.0) / (TableSize - 1));
}

double VhGSDFIndex(double luminance)
{
    return (TableSize - 1) * Table().InverseInterpolate(luminance) + 1.0;
}
