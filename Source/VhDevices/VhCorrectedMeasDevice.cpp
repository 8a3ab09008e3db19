/*
 * Wraps a measuring device and passes its readings through a correction transform while one is set
 * and active. Query handles the two keys that read and switch the correction, and Measure consults
 * that switch on each reading.
 */
#include "VhCorrectedMeasDevice.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhVector.h"

#include <cstring>

VhCorrectedMeasDevice::VhCorrectedMeasDevice(VhMeasDevice* device, VhTrafo* correction,
                                             const VhString& name)
    : VhMeasDeviceLayer(device), m_Name(name), m_Correction(correction, true)
{
}

int32_t VhCorrectedMeasDevice::Query(const char* key, const char* value, char* answer,
                                     int32_t answerSize)
{
    if (key && std::strcmp(key, "GetCorrectionActive") == 0)
    {
        if (!answer || answerSize <= 1) VH_THROW(VhArgErr);
        answer[0] = m_CorrectionActive ? '1' : '0';
        answer[1] = 0;
        return 0;
    }
    if (key && std::strcmp(key, "SetCorrectionActive") == 0)
    {
        if (!value) VH_THROW(VhArgErr);
        // The match is exact, so a value such as "true" switches the correction off.
        m_CorrectionActive = std::strcmp(value, "1") == 0;
        return 0;
    }
    return VhMeasDeviceLayer::Query(key, value, answer, answerSize);
}

void VhCorrectedMeasDevice::Measure(VhVectorData& result)
{
    VhMeasDevice* inner = GetDevice();
    if (!inner) VH_THROW(VhArgErr);
    // Readings go into a local vector, so result stays untouched if the device or a transform
    // throws.
    VhVector measured;
    inner->Measure(measured);
    // The switch is read after the device has measured, so a change made during the reading still
    // counts for it.
    if (m_Correction.Get() && m_CorrectionActive)
    {
        if (!VhIsSpectralColorType(measured.GetType()))
        {
            VhObjectPtr<VhTrafo> toXYZ(new VhDefaultColorTrafo(measured.GetType(), VhColorTypeXYZ),
                                       true);
            measured = toXYZ->Apply(measured);
        }
        measured = m_Correction->Apply(measured);
    }
    result.Assign(measured);
}

void VhCorrectedMeasDevice::SetCorrectionTrafo(VhTrafo* correction, bool adopt)
{
    m_Correction = VhObjectPtr<VhTrafo>(correction, adopt);
}
