/*
 * Supplies the default behaviour of a measuring device and the forwarding layer that engine layers
 * build on. A plain device refuses modes and control commands, ignores calibration and answers a
 * small set of text queries. A layer sends each operation through Inner, which throws when there
 * is no device, so a derived layer overrides just what it changes and calls the base for the rest.
 */
#include "VhMeasDevice.h"

#include "VhError.h"
#include "VhVector.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kMeasDeviceVersion = "19086";

// The yes-no questions that a device which does not answer them itself answers with "0".
constexpr const char* kMeasDeviceNoKeys[] = {"NeedsWhiteCalibration", "NeedsBlackCalibration",
                                             "Lumimeter", "SupportsDeviceCalibrations",
                                             "SupportsMeasurementConditions"};

// Copies as much of the text as fits, always zero-terminated.
void CopyMeasDeviceAnswer(const char* text, char* answer, int32_t answerSize)
{
    // The size has to be at least 1, since 0 would wrap to a huge count. A text of five characters
    // in a buffer of 4 is cut to three and a zero.
    const size_t room = static_cast<size_t>(answerSize) - 1;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(answer, text, length);
    answer[length] = 0;
}

// A fixed answer needs its whole length and the terminating zero.
void WriteMeasDeviceFixedAnswer(const char* text, char* answer, int32_t answerSize)
{
    if (!answer || answerSize < static_cast<int32_t>(std::strlen(text)) + 1) VH_THROW(VhArgErr);
    CopyMeasDeviceAnswer(text, answer, answerSize);
}
} // namespace

void VhMeasDevice::Destroy()
{
    // Close is virtual and has to run while the derived object is still whole, so it comes before
    // the delete.
    Close();
    delete this;
}

int32_t VhMeasDevice::Control(int32_t)
{
    VH_THROW(VhUndefProc);
}

void* VhMeasDevice::GetExtension()
{
    return nullptr;
}

int32_t VhMeasDevice::SetMode(int32_t)
{
    VH_THROW(VhUndefProc);
}

void VhMeasDevice::CalibrateBlack() {}

void VhMeasDevice::CalibrateWhite() {}

int32_t VhMeasDevice::Query(const char* key, const char*, char* answer, int32_t answerSize)
{
    if (!key) VH_THROW(VhArgErr);
    if (std::strcmp(key, "LastError") == 0)
    {
        if (!answer || answerSize < 1) VH_THROW(VhArgErr);
        // The reference is to the stored error itself: the text is copied out first and the error
        // then reset, so a second "LastError" does not report it again.
        VhError& last = VhError::GetLastError();
        CopyMeasDeviceAnswer(last.GetMessage(), answer, answerSize);
        last = VhError();
        return 0;
    }
    for (const char* noKey : kMeasDeviceNoKeys)
    {
        if (std::strcmp(key, noKey) == 0)
        {
            WriteMeasDeviceFixedAnswer("0", answer, answerSize);
            return 0;
        }
    }
    if (std::strcmp(key, "Version") == 0)
    {
        WriteMeasDeviceFixedAnswer(kMeasDeviceVersion, answer, answerSize);
        return 0;
    }
    // An unknown key reads as "", which a caller comparing with "1" takes as no.
    if (answer && answerSize > 0) answer[0] = 0;
    return 0;
}

void VhMeasDeviceLayer::Destroy()
{
    Inner().Destroy();
    delete this;
}

VhMeasDevice& VhMeasDeviceLayer::Inner()
{
    if (!m_Device) VH_THROW(VhUndefProc);
    return *m_Device;
}

int32_t VhMeasDeviceLayer::Control(int32_t command)
{
    return Inner().Control(command);
}

void* VhMeasDeviceLayer::GetExtension()
{
    return Inner().GetExtension();
}

void VhMeasDeviceLayer::Open()
{
    Inner().Open();
}

void VhMeasDeviceLayer::Close()
{
    Inner().Close();
}

int32_t VhMeasDeviceLayer::SetMode(int32_t mode)
{
    return Inner().SetMode(mode);
}

int32_t VhMeasDeviceLayer::GetMode()
{
    return Inner().GetMode();
}

void VhMeasDeviceLayer::CalibrateBlack()
{
    Inner().CalibrateBlack();
}

void VhMeasDeviceLayer::CalibrateWhite()
{
    Inner().CalibrateWhite();
}

void VhMeasDeviceLayer::SetPatchColor(const VhVector& color)
{
    Inner().SetPatchColor(color);
}

void VhMeasDeviceLayer::Measure(VhVectorData& result)
{
    Inner().Measure(result);
}

int32_t VhMeasDeviceLayer::Query(const char* key, const char* value, char* answer,
                                 int32_t answerSize)
{
    return Inner().Query(key, value, answer, answerSize);
}

void VhMeasDeviceLayer::SetDevice(VhMeasDevice* device, bool own)
{
    if (device && !own) VH_THROW(VhUndefProc);
    // Setting the device already held must not go on, or it would be destroyed while still in use.
    if (device == m_Device) return;
    // The new device is in place before the old one is destroyed, so a throwing Destroy does not
    // leave the layer pointing at the old one. A null device just removes the current one.
    VhMeasDevice* old = m_Device;
    m_Device = device;
    if (old) old->Destroy();
}

VhMeasDevice* VhMeasDeviceLayer::GetDevice()
{
    return m_Device;
}
