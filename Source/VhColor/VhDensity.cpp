/*
 * Converts between spectral reflectance and density and reduces a reflectance to four density
 * channels. The process-wide status in gDensityMode decides how the reduction works: either the
 * largest density within fixed wavelength bands, or a weighted sum of reflectances followed by the
 * logarithm.
 */
#include "VhDensity.h"

#include "VhGlobalData.h"
#include "VhMatrix.h"
#include "VhSpectralTables.h"

#include <algorithm>
#include <cmath>

namespace
{
const VhMatrix& StatusWeights(int32_t status)
{
    switch (status)
    {
    case VhDensityStatusA:
        return VhStatusADensityWeights();
    case VhDensityStatusI:
        return VhStatusIDensityWeights();
    case VhDensityStatusT:
        return VhStatusTDensityWeights();
    case VhDensityStatusM:
        return VhStatusMDensityWeights();
    default:
        // Status E lands here, and so does a number outside the list.
        return VhStatusEDensityWeights();
    }
}

// Both bounds are inclusive.
double MaxOver(const VhVector& density, int32_t from, int32_t to)
{
    double largest = density.GetValue(from);
    for (int32_t i = from + 1; i <= to; ++i)
        largest = std::max(largest, density.GetValue(i));
    return largest;
}
} // namespace

VhVector& VhReflectanceToDensity(VhVector& out, const VhVector& reflectance)
{
    VhVector result(reflectance.GetSize(), VhColorTypeDens);
    // The floor keeps zero and negative reflectances out of the logarithm: 0.01 gives 2, 0 gives
    // 10.
    for (int32_t i = 0; i < result.GetSize(); ++i)
        result[i] = reflectance[i] < 1e-10 ? 10.0 : -std::log10(reflectance[i]);
    out = result;
    return out;
}

VhVector& VhDensityToReflectance(VhVector& out, const VhVector& density)
{
    VhVector result(density.GetSize(), VhColorTypeRefl);
    for (int32_t i = 0; i < result.GetSize(); ++i)
        result[i] = density[i] >= 10.0 ? 0.0 : std::pow(10.0, -density[i]);
    out = result;
    return out;
}

int32_t VhGetDensityStatus()
{
    return gDensityMode;
}

// The number is stored unchecked; one outside the list is named "Unknown" and measured with the
// Status E weights.
void VhSetDensityStatus(int32_t status)
{
    gDensityMode = status;
}

VhString VhDensityStatusName(int32_t status)
{
    // The order must follow the VhDensityStatus constants, which index this array.
    static const char* const names[] = {"Status-A", "Status-E", "Status-I",
                                        "Status-T", "Status-M", "Maximum-Density"};
    if (status < 0 || status > VhDensityStatusMaximum) return VhString("Unknown");
    return VhString(names[status]);
}

VhVector& VhStatusDensity(VhVector& out, const VhVector& reflectance)
{
    const int32_t status = VhGetDensityStatus();
    VhVector result(4, VhColorTypeDENS);
    if (status == VhDensityStatusMaximum)
    {
        VhVector density;
        VhReflectanceToDensity(density, reflectance);
        // Sample i stands for 380 + 10 i nm, so the spectrum must start at 380 nm in steps of 10
        // nm.
        result[0] = MaxOver(density, 18, 27); // 560..650 nm
        result[1] = MaxOver(density, 13, 23); // 510..610 nm
        result[2] = MaxOver(density, 4, 10);  // 420..480 nm
        result[3] = MaxOver(density, 4, 27);  // 420..650 nm
    }
    else
    {
        const VhVector weighted = VhMultiplyMatrixVector(StatusWeights(status), reflectance);
        // The clamp keeps the logarithm finite and the density within -10 to 10.
        for (int32_t k = 0; k < 4; ++k)
            result[k] = -std::log10(std::clamp(weighted[k], 1e-10, 1e10));
    }
    out = result;
    return out;
}
