/*
 * Builds illuminant spectra and converts between spectra, reflectances and XYZ, with all spectra
 * on one fixed wavelength grid. A weight matrix turns a spectrum into XYZ by a plain product, and
 * its row 1 gives the Y to which illuminants are scaled. Common matrices and spectra are computed
 * on first use and kept. They depend on each other in one direction: raw tables give the XYZ
 * matrix, that gives the daylight spectrum, and that scales the Stockman matrices.
 */
#include "VhSpectral.h"

#include "VhError.h"
#include "VhStandardColors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Second radiation constant in nm K.
constexpr double kC2 = 14387929.43;
// Has to fall inside the sample range, since VhPlanckSpectrum reads this sample as its reference.
constexpr int32_t k560nm = (560 - VhSpectralFirstNm) / VhSpectralStepNm;

void CheckSameSize(const VhVector& a, const VhVector& b)
{
    if (a.GetSize() != b.GetSize())
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("spectra of %d and %d samples", a.GetSize(), b.GetSize()).CStr());
}

// Divides sample by sample; 1 where the illuminant is 0.
VhVector DivideByIlluminant(const VhVector& emission, const VhVector& illuminant, VhColorType type)
{
    CheckSameSize(emission, illuminant);
    VhVector result(emission.GetSize(), type);
    for (int32_t i = 0; i < result.GetSize(); ++i)
        result[i] = illuminant[i] != 0.0 ? emission[i] / illuminant[i] : 1.0;
    return result;
}

VhMatrix ScaledToD50(const VhMatrix& table)
{
    VhMatrix scaled;
    VhScaleWeightsToD50(scaled, table);
    return scaled;
}

// One factor for all rows keeps their ratios, whereas ScaledToD50 fits each row separately. If the
// daylight gives 50 in row 1, the whole table is doubled.
VhMatrix ScaledToDaylightY(const VhMatrix& table)
{
    VhVector xyz;
    VhSpectrumToXYZ(xyz, VhDaylight5000Spectrum(), table);
    VhMatrix scaled(table);
    // Detaches the copy before its elements are overwritten in place, so the source table keeps
    // its values.
    scaled.Unshare();
    const double factor = 100.0 / xyz.GetValue(1);
    for (int32_t r = 0; r < scaled.GetRows(); ++r)
        for (int32_t i = 0; i < scaled.GetCols(); ++i)
            scaled(r, i) *= factor;
    return scaled;
}

// M1 and M2 for a temperature inside the table, linear between the neighbouring entries.
void DaylightFactors(double kelvin, double& m1, double& m2)
{
    const VhVector& t = VhDaylightTemperatureTable();
    const VhVector& f1 = VhDaylightM1Table();
    const VhVector& f2 = VhDaylightM2Table();
    const double* begin = t.GetData();
    const double* end = begin + t.GetSize();
    // Finds the first entry above kelvin, which requires temperatures in ascending order. For the
    // last table temperature that is the end; the clamp then selects the last interval with w = 1,
    // which yields the last entry itself. Between entries of 5000 and 5100, for instance, 5025
    // gives w = 0.25.
    const double* upper = std::upper_bound(begin, end, kelvin);
    int32_t hi = static_cast<int32_t>(upper - begin);
    hi = std::clamp(hi, 1, t.GetSize() - 1);
    const int32_t lo = hi - 1;
    const double w = (kelvin - t[lo]) / (t[hi] - t[lo]);
    m1 = f1[lo] + w * (f1[hi] - f1[lo]);
    m2 = f2[lo] + w * (f2[hi] - f2[lo]);
}
} // namespace

// Function-local statics are initialised once, even when several threads arrive together, and
// callers share the result by reference. The getters below work the same way.
const VhMatrix& VhXYZWeightMatrix()
{
    static const VhMatrix m = ScaledToD50(VhXYZWeightTable());
    return m;
}

const VhMatrix& VhXYZWeightMatrix10()
{
    static const VhMatrix m = ScaledToD50(VhXYZWeightTable10());
    return m;
}

const VhMatrix& VhCIE1931BandMatrix()
{
    static const VhMatrix m = ScaledToD50(VhCIE1931BandTable());
    return m;
}

const VhMatrix& VhStockman2DegMatrix()
{
    static const VhMatrix m = ScaledToDaylightY(VhStockmanTable2());
    return m;
}

const VhMatrix& VhStockman10DegMatrix()
{
    static const VhMatrix m = ScaledToDaylightY(VhStockmanTable10());
    return m;
}

const VhVector& VhDaylight5000Spectrum()
{
    static const VhVector v = []
    {
        VhVector s;
        // The lambda returns by value, so the static receives its own copy and not a reference to
        // the local s.
        return VhDaylightSpectrum(s, 5000.0, VhXYZWeightMatrix());
    }();
    return v;
}

const VhVector& VhDaylight6500Spectrum()
{
    static const VhVector v = []
    {
        VhVector s;
        return VhDaylightSpectrum(s, 6500.0, VhXYZWeightMatrix());
    }();
    return v;
}

const VhVector& VhIlluminantASpectrum()
{
    static const VhVector v = []
    {
        VhVector s;
        // 2850 K lies below the daylight range, so this call ends in VhPlanckSpectrum.
        return VhDaylightSpectrum(s, 2850.0, VhXYZWeightMatrix());
    }();
    return v;
}

const VhVector& VhEqualEnergySpectrum()
{
    static const VhVector v = []
    {
        VhVector s;
        VhConstantSpectrum(s, VhColorTypeEmis, 100.0);
        // Input and output are the same vector, which works because VhScaleSpectrumToY assigns its
        // output last.
        return VhScaleSpectrumToY(s, s, VhXYZWeightMatrix(), 100.0);
    }();
    return v;
}

const VhVector& VhZeroSpectrum()
{
    static const VhVector v = []
    {
        VhVector s;
        return VhConstantSpectrum(s, VhColorTypeEmis, 0.0);
    }();
    return v;
}

VhVector& VhConstantSpectrum(VhVector& out, VhColorType type, double value)
{
    VhVector result(VhSpectralSamples, type);
    result.Fill(value);
    out = result;
    return out;
}

VhVector& VhSpectrumToXYZ(VhVector& out, const VhVector& spectrum, const VhMatrix& weights)
{
    VhVector xyz = VhMultiplyMatrixVector(weights, spectrum);
    xyz.SetType(VhColorTypeXYZ);
    out = xyz;
    return out;
}

VhVector& VhScaleSpectrumToY(VhVector& out, const VhVector& spectrum, const VhMatrix& weights,
                             double y)
{
    // Row 1 times the spectrum is its Y; a spectrum with Y 50 and a target of 100 is doubled. A Y
    // of zero or one that is not finite leaves the values unscaled, so the zero spectrum stays
    // zero.
    const double current = VhDotProduct(weights.GetRow(1), spectrum);
    VhVector result = spectrum;
    if (current != 0.0 && std::isfinite(current)) result.Scale(y / current);
    out = result;
    return out;
}

VhVector& VhReflectanceToXYZ(VhVector& out, const VhVector& reflectance, const VhVector& illuminant,
                             const VhMatrix& weights)
{
    // The result is not normalised: a reflectance of 1 throughout returns the XYZ of the
    // illuminant itself.
    return VhSpectrumToXYZ(out, VhMultiplyElements(reflectance, illuminant), weights);
}

VhVector& VhReflectanceToEmission(VhVector& out, const VhVector& reflectance,
                                  const VhVector& illuminant)
{
    VhVector result = VhMultiplyElements(reflectance, illuminant);
    result.SetType(VhColorTypeEmis);
    out = result;
    return out;
}

VhVector& VhEmissionToReflectance(VhVector& out, const VhVector& emission,
                                  const VhVector& illuminant)
{
    // Undoes VhReflectanceToEmission except where the illuminant is 0: the reflectance is lost
    // there and comes back as 1.
    out = DivideByIlluminant(emission, illuminant, VhColorTypeRefl);
    return out;
}

VhVector& VhEmissionToTransmission(VhVector& out, const VhVector& emission,
                                   const VhVector& illuminant)
{
    out = DivideByIlluminant(emission, illuminant, VhColorTypeTran);
    return out;
}

VhVector& VhPlanckSpectrum(VhVector& out, double kelvin, const VhMatrix& weights)
{
    const double c = kC2 / kelvin;
    // The negated comparison catches NaN along with zero and negative temperatures. The second
    // test catches temperatures so small that the division overflows.
    if (!(kelvin > 0.0) || !std::isfinite(c)) return VhConstantSpectrum(out, VhColorTypeEmis, 0.0);

    // Planck's law 1 / (w^5 (exp(c / w) - 1)) in logarithms, so that neither very low nor very
    // high temperatures overflow. The samples are relative to 560 nm (100 there) unless a cold
    // radiator's red end would overflow that way; then relative to the brightest sample. The
    // scaling to Y makes both the same spectrum.
    VhVector logRadiance(VhSpectralSamples);
    for (int32_t i = 0; i < VhSpectralSamples; ++i)
    {
        const double nm = VhSpectralFirstNm + VhSpectralStepNm * i;
        const double a = c / nm;
        // Uses log(exp(a) - 1) = a + log(1 - exp(-a)), so exp(a) itself is never formed. expm1
        // keeps the digits that 1 - exp(-a) would lose for small a. At 2850 K and 560 nm, a is
        // about 9.
        logRadiance[i] = -5.0 * std::log(nm) - a - std::log(-std::expm1(-a));
    }
    const double brightest = logRadiance.Max();
    const double at560 = logRadiance[k560nm];
    // A double overflows near exp(709); the limit of 600 leaves room for the factor 100 and for
    // the later sum over the samples.
    const double reference = brightest - at560 < 600.0 ? at560 : brightest;
    VhVector result(VhSpectralSamples, VhColorTypeEmis);
    for (int32_t i = 0; i < VhSpectralSamples; ++i)
        result[i] = 100.0 * std::exp(logRadiance[i] - reference);
    return VhScaleSpectrumToY(out, result, weights, 100.0);
}

VhVector& VhDaylightSpectrum(VhVector& out, double kelvin, const VhMatrix& weights)
{
    // NaN fails the range test as well and ends as the zero spectrum in VhPlanckSpectrum. Both
    // limits belong to the daylight branch.
    if (!(kelvin >= 4000.0 && kelvin <= 25000.0)) return VhPlanckSpectrum(out, kelvin, weights);
    double m1 = 0.0;
    double m2 = 0.0;
    DaylightFactors(kelvin, m1, m2);
    // Daylight is the mean spectrum S0 plus m1 times S1 plus m2 times S2. Only its shape matters
    // here, as the last step sets Y to 100.
    VhVector result = VhDaylightS0();
    result.Add(VhScaleVector(m1, VhDaylightS1()));
    result.Add(VhScaleVector(m2, VhDaylightS2()));
    result.SetType(VhColorTypeEmis);
    return VhScaleSpectrumToY(out, result, weights, 100.0);
}

VhVector& VhDaylightSpectrumUVCut(VhVector& out, double kelvin, const VhMatrix& weights)
{
    VhVector result;
    VhDaylightSpectrum(result, kelvin, weights);
    // Fades in the shortest wavelengths with a cubic ramp: the factors are 0, 0.008, 0.064, 0.216
    // and 0.512, and the sixth sample would get 1. The scaling afterwards makes up for the Y this
    // removes.
    for (int32_t i = 0; i < 5; ++i)
        result.GetValueRef(i) *= static_cast<double>(i * i * i) / 125.0;
    return VhScaleSpectrumToY(out, result, weights, 100.0);
}

VhVector& VhDaylightXYZ(VhVector& out, double kelvin, const VhMatrix& weights)
{
    VhVector spectrum;
    VhDaylightSpectrum(spectrum, kelvin, weights);
    return VhSpectrumToXYZ(out, spectrum, weights);
}

VhVector VhDaylightXYZ(double kelvin, const VhMatrix& weights)
{
    VhVector xyz;
    return VhDaylightXYZ(xyz, kelvin, weights);
}

double VhCorrelatedColorTemperature(const VhVector& xyz)
{
    const double x = xyz.GetValue(0);
    const double y = xyz.GetValue(1);
    const double z = xyz.GetValue(2);
    // Rejects zero, negative and NaN components before the divisions; 0 is the answer for colours
    // without a temperature.
    if (!(x >= 1e-20 && y >= 1e-20 && z >= 1e-20)) return 0.0;
    const double denominator = x + 15.0 * y + 3.0 * z;
    // These are the CIE 1960 u, v coordinates. X = Y = Z = 100 gives a denominator of 1900, u =
    // 0.2105 and v = 0.3158.
    const double u = 4.0 * x / denominator;
    const double v = 6.0 * y / denominator;

    const auto lines = VhRobertsonIsotemperatureLines();
    // Line 0 stands for infinite temperature; the smallest positive reciprocal keeps it finite.
    const auto reciprocal = [&lines](std::size_t i)
    { return i == 0 ? std::numeric_limits<double>::min() : lines[i].mired * 1e-6; };
    double previous = 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const VhIsotemperatureLine& line = lines[i];
        // Proportional to the signed distance from the isotemperature line. Only its sign matters
        // until two neighbouring lines have the colour between them, so the square root is left to
        // that one pair.
        const double d = (v - line.v) - line.t * (u - line.u);
        if (i > 0 && (d < 0.0) != (previous < 0.0))
        {
            const VhIsotemperatureLine& before = lines[i - 1];
            const double dBefore = previous / std::sqrt(1.0 + before.t * before.t);
            const double dHere = d / std::sqrt(1.0 + line.t * line.t);
            const double r0 = reciprocal(i - 1);
            // Interpolates in reciprocal temperature. With lines at 100 and 110 mired and the
            // colour halfway between them, the result is 105 mired, about 9524 K. The distances
            // differ in sign or only one is negative, so the divisor is never 0.
            return 1.0 / (r0 + (reciprocal(i) - r0) * dBefore / (dBefore - dHere));
        }
        previous = d;
    }
    // No sign change means that the colour lies outside the range of the lines.
    return 0.0;
}

VhMatrix& VhScaleWeightsToD50(VhMatrix& out, const VhMatrix& weights)
{
    VhVector daylight;
    // Computes the daylight from the weights passed in. VhDaylight5000Spectrum cannot serve here:
    // it needs VhXYZWeightMatrix, whose own initialisation runs through this function.
    VhDaylightSpectrum(daylight, 5000.0, weights);
    const VhVector white = VhMultiplyMatrixVector(weights, daylight);
    const VhVector& d50 = VhD50XYZ();
    VhMatrix result = weights;
    for (int32_t r = 0; r < result.GetRows() && r < 3; ++r)
    {
        // A row without response to the daylight cannot be scaled to the white and stays as it is.
        // The others get their own factor, so this daylight maps to D50 in each of them.
        if (white.GetValue(r) == 0.0) continue;
        VhVector row = result.GetRow(r);
        row.Scale(d50.GetValue(r) / white.GetValue(r));
        result.SetRow(r, row);
    }
    out = result;
    return out;
}
