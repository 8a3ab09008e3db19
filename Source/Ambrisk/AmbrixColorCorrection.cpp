/*
 * Builds an abstract profile around a 3 x 3 XYZ matrix that is derived from options for white
 * temperature, tint and the hue and chroma of the RGB primaries. The matrix comes from comparing
 * the primaries before and after the change, each set scaled to its own white. The profile step
 * then stores it together with the header options and a D50 white point.
 */
#include "AmbrixProfiler.h"

#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfileAbst.h"
#include "VhObjectPtr.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"

namespace
{
// The daylight the temperature shift starts from.
constexpr double kCorrectionBaseKelvin = 5000.0;
// Tint per unit of "CorrectionGreenPurple" on X and Z of the new white.
constexpr double kCorrectionTintStep = 0.00016;

struct CorrectionPrimaryOptions
{
    const char* hue;
    const char* chroma;
};
constexpr CorrectionPrimaryOptions kCorrectionPrimaries[] = {
    {"CorrectionRedHue", "CorrectionRedChroma"},
    {"CorrectionGreenHue", "CorrectionGreenChroma"},
    {"CorrectionBlueHue", "CorrectionBlueChroma"}};

VhMatrix CorrectionColumns(const VhVector (&primaries)[3])
{
    VhMatrix matrix(3, 3);
    for (int32_t c = 0; c < 3; ++c)
        matrix.SetColumn(c, primaries[c]);
    return matrix;
}
} // namespace

VhMatrix AmbrixProfiler::CalcCorrectionMatrix()
{
    VhMatrix given(3, 3);
    // The identity makes a missing matrix option neutral in the product below.
    given.SetIdentity();
    const VhString text = GetOption("CorrectionXYZMatrix", "");
    if (!text.IsEmpty()) given.Parse(text, VhMatrix::NoHeader);
    const double kelvin = GetOption("CorrectionTemperature", "0").ToDouble();
    const double tint = GetOption("CorrectionGreenPurple", "0").ToDouble();

    const VhVector oldWhite = VhDaylightXYZ(kCorrectionBaseKelvin);
    VhVector newWhite = VhDaylightXYZ(kCorrectionBaseKelvin + kelvin);
    // X and Z are scaled alike while Y, the luminance, stays. A tint of 100 gives a factor of
    // 1.016, and positive values move the white towards purple.
    newWhite[0] *= 1.0 + tint * kCorrectionTintStep;
    newWhite[2] *= 1.0 + tint * kCorrectionTintStep;

    VhVector before[3], after[3];
    for (int32_t p = 0; p < 3; ++p)
    {
        VhVector rgb(3, VhColorTypeRGB);
        rgb[p] = 255.0;
        VhVector polar;
        VhConvertColor(polar, VhColorTypeLcsh, rgb);
        VhVector changed = polar;
        // Element 2 is the hue, shifted by adding; element 1 is the chroma, changed in percent, so
        // 10 multiplies it by 1.1.
        changed[2] += GetOption(kCorrectionPrimaries[p].hue, "0").ToDouble();
        changed[1] *= 1.0 + GetOption(kCorrectionPrimaries[p].chroma, "0").ToDouble() * 0.01;
        VhConvertColor(before[p], VhColorTypeXYZ, polar);
        VhConvertColor(after[p], VhColorTypeXYZ, changed);
    }
    // The old set sums to the old white and the new set to the new one, which is how temperature
    // and tint enter the matrix. With all options at their defaults both sets are equal and the
    // product is the identity, apart from rounding.
    VhScalePrimariesToWhite(before[0], before[1], before[2], oldWhite);
    VhScalePrimariesToWhite(after[0], after[1], after[2], newWhite);
    VhMatrix inverse;
    CorrectionColumns(before).Invert(inverse, true);
    // Read from right to left: the given matrix acts first, the inverse turns XYZ into amounts of
    // the old primaries, and the new primaries turn these amounts back into XYZ.
    VhMatrix correction =
        VhMultiplyMatrices(VhMultiplyMatrices(CorrectionColumns(after), inverse), given);
    // Bit 0 asks for the opposite direction, the matrix that undoes the correction.
    if (GetOption("CorrectionOptions", "0").ToLong() & 1)
    {
        VhMatrix inverted;
        correction.Invert(inverted, true);
        correction = inverted;
    }
    return correction;
}

void AmbrixProfiler::CalcCorrection(VhProgress*)
{
    const VhMatrix correction = CalcCorrectionMatrix();
    VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst, true);
    ApplyHeaderOptions(*profile);
    profile->SetXYZTag(VhFourCC("wtpt"), VhD50XYZ());
    profile->SetMatrix(correction);
    m_Profile = *profile;
}
