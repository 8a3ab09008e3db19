/*
 * Scores two strips by combining the shape of their grey profiles with the direction of their Lab
 * steps. The profile correlation drops its sign, so a strip with inverted tones can correlate as
 * highly as a matching one; the weight from the steps then pulls it down.
 */
#include "VhStripCorrelation.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
std::vector<double> StripGrayProfile(const VhMatrix& strip)
{
    std::vector<double> gray;
    for (int32_t i = 0; i < strip.GetCols(); ++i)
        gray.push_back(VhConvertColor(VhColorTypeGray, strip.GetColumn(i)).GetValue(0));
    return gray;
}

// |Pearson correlation| clamped to 0..1.
double StripProfileCorrelation(const std::vector<double>& a, const std::vector<double>& b)
{
    // The caller has made sure that both profiles have the same length of at least 1.
    const double n = static_cast<double>(a.size());
    double meanA = 0.0;
    double meanB = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= n;
    meanB /= n;
    double sab = 0.0;
    double saa = 0.0;
    double sbb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        sab += (a[i] - meanA) * (b[i] - meanB);
        saa += (a[i] - meanA) * (a[i] - meanA);
        sbb += (b[i] - meanB) * (b[i] - meanB);
    }
    // A single patch has no deviation on either side, so it gives 1 whatever its colours. The test
    // also keeps the division below away from 0.
    if (saa == 0.0 || sbb == 0.0) return saa == sbb ? 1.0 : 0.0;
    return std::clamp(std::fabs(sab / std::sqrt(saa * sbb)), 0.0, 1.0);
}
} // namespace

double VhStripCorrelation(const VhMatrix& expected, const VhMatrix& measured, bool)
{
    const int32_t n = expected.GetCols();
    if (n != measured.GetCols() || n == 0 || !VhIsKnownColorType(expected.GetType()) ||
        !VhIsKnownColorType(measured.GetType()))
        return 0.0;
    const double r =
        StripProfileCorrelation(StripGrayProfile(expected), StripGrayProfile(measured));
    // Lifts middling correlations and keeps 0 and 1 in place: 0.8 becomes 0.96 and 0.5 becomes
    // 0.75.
    const double s = 2.0 * r - r * r;
    double weight = 1.0;
    if (n > 1)
    {
        const VhMatrix labE = VhConvertColorMatrix(VhColorTypeLab, expected);
        const VhMatrix labM = VhConvertColorMatrix(VhColorTypeLab, measured);
        double sum = 0.0;
        double total = 0.0;
        for (int32_t i = 0; i + 1 < n; ++i)
        {
            double length = 0.0;
            double dot = 0.0;
            for (int32_t c = 0; c < 3; ++c)
            {
                const double stepE = labE(c, i + 1) - labE(c, i);
                const double stepM = labM(c, i + 1) - labM(c, i);
                length += stepE * stepE;
                dot += stepE * stepM;
            }
            length = std::sqrt(length);
            // Steps of 30 and 10 with the second one reversed give 20 of 40, a weight of 0.5.
            sum += dot >= 0.0 ? length : -length;
            total += length;
        }
        // A negative sum counts as 0, so a strip running mostly the wrong way scores 0.
        if (total > 0.0) weight = std::max(sum, 0.0) / total;
    }
    return std::fabs(weight * s);
}
