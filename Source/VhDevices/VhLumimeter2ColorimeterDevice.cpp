/*
 * Gives a luminance-only reading a chromaticity taken from the patch on show. SetPatchColor has to
 * run before the Measure it belongs to, because Measure combines the remembered colour with the
 * inner device's reading, and the white kept by Query decides what that colour is adapted to.
 */
#include "VhLumimeter2ColorimeterDevice.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhWhiteXYZTrafo.h"

#include <cstring>

VhLumimeter2ColorimeterDevice::VhLumimeter2ColorimeterDevice(VhMeasDevice* device)
    : VhMeasDeviceLayer(device)
{
}

void VhLumimeter2ColorimeterDevice::SetPatchColor(const VhVector& color)
{
    m_PatchColor = color;
    VhMeasDeviceLayer::SetPatchColor(color);
}

void VhLumimeter2ColorimeterDevice::Measure(VhVectorData& result)
{
    // An unset or cleared white falls back to D50, the white the patch colour starts from.
    const VhVector white = m_White.GetType() == VhColorTypeXYZ ? m_White : VhD50XYZ();
    VhVector reading;
    VhMeasDeviceLayer::Measure(reading);
    result.Assign(VhLumimeterToXYZ(m_PatchColor, reading, white));
}

int32_t VhLumimeter2ColorimeterDevice::Query(const char* key, const char* value, char* answer,
                                             int32_t answerSize)
{
    if (key && std::strcmp(key, "White") == 0)
    {
        VhVector white;
        white.Parse(VhString(value ? value : ""));
        // Only a white that can adapt is kept; Measure then uses it.
        m_White = white.GetSize() == 3 ? VhVector(3, VhColorTypeXYZ, white.GetData()) : VhVector();
        return 0;
    }
    return VhMeasDeviceLayer::Query(key, value, answer, answerSize);
}

VhVector VhLumimeterToXYZ(const VhVector& patchColor, const VhVector& reading,
                          const VhVector& white)
{
    VhObjectPtr<VhTrafo> toXYZ(new VhDefaultColorTrafo(0, VhColorTypeXYZ), true);
    VhVector xyz = toXYZ->Apply(patchColor);
    if (white.GetType() == VhColorTypeXYZ)
    {
        VhObjectPtr<VhTrafo> adapt(new VhWhiteXYZTrafo(VhD50XYZ(), white, 0), true);
        xyz = adapt->Apply(xyz);
    }
    VhVector yxy;
    VhConvertColor(yxy, VhColorTypeYxy, xyz);
    // Element 0 of a Yxy colour is Y, so x and y stay the patch's: Yxy (50, 0.31, 0.33) with a
    // reading of 120 becomes (120, 0.31, 0.33).
    yxy.GetValueRef(0) = reading.GetValue(1);
    VhVector out;
    VhConvertColor(out, VhColorTypeXYZ, yxy);
    return out;
}
