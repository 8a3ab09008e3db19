/*
 * Computes readings from the patch colour set last, with an ink model, a display model, an ICC
 * profile or a measured chart. One class serves every kind: the kind fixed at creation decides
 * what Open loads and which formula Reading applies. A reading runs from SetPatchColor through
 * Measure, which calls Open itself, to Reading. What Open has loaded stays with the object until
 * it is destroyed. A table of kinds and names drives the registration, one factory function for
 * each row.
 */
#include "VhPseudoMeasDevices.h"

#include "VhColorChart.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhMeasDevice.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhSystem.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <utility>

namespace
{
enum class PseudoDeviceKind
{
    Virtual,
    VirtualSpectral,
    VirtualGamma,
    VirtualLumimeter,
    Profile,
    ProfileGamma,
    File
};

struct PseudoDeviceClass
{
    PseudoDeviceKind kind;
    const char* name;
};

// The row index is the Slot of the factory below, so a new row is registered without further code.
// A new kind also needs its cases in Open and Reading; without them it ends in FileReading with an
// empty chart and gives empty readings.
constexpr PseudoDeviceClass kPseudoDeviceClasses[] = {
    {PseudoDeviceKind::Virtual, "Virtual Device"},
    {PseudoDeviceKind::VirtualSpectral, "Virtual Device (spectral)"},
    {PseudoDeviceKind::VirtualGamma, "Virtual Device (gamma)"},
    {PseudoDeviceKind::VirtualLumimeter, "Virtual Device (lumimeter+gamma+1Cdm2)"},
    {PseudoDeviceKind::Profile, "Profile Device"},
    {PseudoDeviceKind::ProfileGamma, "Profile Device (gamma)"},
    {PseudoDeviceKind::File, "File Device"}};

// The display the gamma devices stand for: sRGB primaries, a D65 white of 100 cd/m2, gamma 2.2
// per channel and a black of 0.5 cd/m2 in the white's colour.
constexpr double kPseudoDisplayPrimaries[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
constexpr double kPseudoDisplayWhite[2] = {0.3127, 0.3290};
constexpr double kPseudoDisplayLuminance = 100.0;
constexpr double kPseudoDisplayGamma = 2.2;
constexpr double kPseudoDisplayBlack = 0.5;
// A file patch answers for a patch colour when every channel lies this close.
constexpr double kPseudoFileMatchDistance = 0.5;

// Turns chromaticity xy and luminance Y into XYZ. The display white (0.3127, 0.3290) at 100 gives
// about 95.0, 100 and 108.9. The y coordinate is a divisor and must not be 0.
VhVector PseudoDisplayXYZ(const double xy[2], double luminance)
{
    return VhVector(3, VhColorTypeXYZ, xy[0] / xy[1] * luminance, luminance,
                    (1.0 - xy[0] - xy[1]) / xy[1] * luminance);
}

// The buffer must also hold the terminating null, so "1" needs two bytes. A null or shorter buffer
// throws VhArgErr; the text is not cut.
void WritePseudoDeviceAnswer(const char* text, char* answer, int32_t answerSize)
{
    if (!answer || answerSize < static_cast<int32_t>(std::strlen(text)) + 1) VH_THROW(VhArgErr);
    std::memcpy(answer, text, std::strlen(text) + 1);
}

class PseudoMeasDevice : public VhMeasDevice
{
public:
    explicit PseudoMeasDevice(const PseudoDeviceClass& type) : m_Kind(type.kind), m_Name(type.name)
    {
    }

    // Each case first tests whether its model or data is there, so Measure can call this for every
    // patch without reading a file again. The gamma and lumimeter displays are computed from
    // constants and need nothing.
    void Open() override
    {
        switch (m_Kind)
        {
        case PseudoDeviceKind::Virtual:
        case PseudoDeviceKind::VirtualSpectral:
            if (m_InkModel == nullptr)
                m_InkModel = VhObjectPtr<VhCMYKInkModelTrafo>(new VhCMYKInkModelTrafo, true);
            break;
        case PseudoDeviceKind::Profile:
        case PseudoDeviceKind::ProfileGamma:
            if (m_ProfileTrafo == nullptr) OpenProfile();
            break;
        case PseudoDeviceKind::File:
            if (m_FileDevice.GetCols() == 0) OpenFile();
            break;
        default:
            break;
        }
    }

    // Keeps what Open loaded, so a changed file setting has no effect on an object that has
    // already loaded its profile.
    void Close() override {}
    int32_t SetMode(int32_t mode) override { return m_Mode = mode; }
    int32_t GetMode() override { return m_Mode; }
    void SetPatchColor(const VhVector& color) override { m_Color = color; }

    // Without a patch colour the result is an empty vector and nothing is loaded. Otherwise a
    // missing file surfaces here as VhMeasDeviceNotFound, even if the caller never called Open.
    void Measure(VhVectorData& result) override
    {
        if (m_Color.GetSize() == 0)
        {
            result.Assign(VhVector());
            return;
        }
        Open();
        result.Assign(Reading());
    }

    int32_t Query(const char* key, const char* value, char* answer, int32_t answerSize) override
    {
        if (key && std::strcmp(key, "Name") == 0)
        {
            WritePseudoDeviceAnswer(m_Name, answer, answerSize);
            return 0;
        }
        // The asked mode is not looked at: SetMode takes any value and no reading depends on it.
        if (key && std::strcmp(key, "SupportsMode") == 0)
        {
            WritePseudoDeviceAnswer("1", answer, answerSize);
            return 0;
        }
        if (key && std::strcmp(key, "Lumimeter") == 0 &&
            m_Kind == PseudoDeviceKind::VirtualLumimeter)
        {
            WritePseudoDeviceAnswer("1", answer, answerSize);
            return 0;
        }
        return VhMeasDevice::Query(key, value, answer, answerSize);
    }

private:
    // The file a setting names; VhMeasDeviceNotFound when it is not there.
    VhFileSpec SettingFile(const char* setting) const
    {
        const VhString path = VhGlobalDataGetString(setting, VhString(), false);
        VhFileSpec spec;
        if (!path.IsEmpty()) spec.SetPath(path);
        if (path.IsEmpty() || !VhSystem::FileExists(spec))
            VH_THROW_MSG(VhMeasDeviceNotFound,
                         (VhString(m_Name) + ": no file in the setting " + setting).CStr());
        return spec;
    }

    // SettingFile stays outside the try block, so its own message is not wrapped a second time. A
    // VhError from reading the profile becomes VhMeasDeviceNotFound with the device name and path.
    void OpenProfile()
    {
        const VhFileSpec spec = SettingFile(VhPseudoDeviceProfileSetting);
        try
        {
            VhICCProfile profile;
            profile.ReadFile(spec, VhICCReadAll);
            VhVector luminance;
            profile.GetLuminance(luminance);
            m_ProfileTrafo = VhObjectPtr<VhTrafo>(
                profile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
            // The second value is the luminance Y. Without one the 0 makes every reading of the
            // ProfileGamma kind zero.
            m_Luminance = luminance.GetSize() > 1 ? luminance.GetValue(1) : 0.0;
        }
        catch (const VhError& error)
        {
            VH_THROW_MSG(
                VhMeasDeviceNotFound,
                (VhString(m_Name) + ": " + spec.GetPath() + ": " + error.GetText()).CStr());
        }
    }

    // Column i of both matrices belongs to the same patch; FileReading relies on that pairing.
    void OpenFile()
    {
        const VhFileSpec spec = SettingFile(VhPseudoDeviceFileSetting);
        try
        {
            VhColorChart chart;
            chart.ReadFile(spec);
            m_FileDevice = chart.GetData(VhColorClassDevice);
            m_FileReadings = chart.GetData(VhColorClassCIE);
        }
        catch (const VhError& error)
        {
            VH_THROW_MSG(
                VhMeasDeviceNotFound,
                (VhString(m_Name) + ": " + spec.GetPath() + ": " + error.GetText()).CStr());
        }
        if (m_FileDevice.GetCols() == 0 || m_FileReadings.GetCols() != m_FileDevice.GetCols())
            VH_THROW_MSG(
                VhMeasDeviceNotFound,
                (VhString(m_Name) + ": no device values with readings in " + spec.GetPath())
                    .CStr());
    }

    VhVector Reading()
    {
        switch (m_Kind)
        {
        case PseudoDeviceKind::Virtual:
            return VhConvertColor(VhColorTypeLab, InkModelReflectance());
        case PseudoDeviceKind::VirtualSpectral:
            return InkModelReflectance();
        case PseudoDeviceKind::VirtualGamma:
            return DisplayXYZ();
        case PseudoDeviceKind::VirtualLumimeter:
            // Only Y is filled, 1 cd/m2 above the display model: RGB 0, 0, 0 reads 0.5 + 1.0 =
            // 1.5.
            return VhVector(3, VhColorTypeXYZ, 0.0, DisplayXYZ().GetValue(1) + 1.0, 0.0);
        case PseudoDeviceKind::Profile:
            return VhConvertColor(VhColorTypeLab, ProfilePCS());
        case PseudoDeviceKind::ProfileGamma:
        {
            VhVector xyz = VhConvertColor(VhColorTypeXYZ, ProfilePCS());
            // Turns values relative to a white of 100 into absolute ones: Y 50 under a profile
            // luminance of 80 becomes 40.
            xyz.Scale(m_Luminance / 100.0);
            return xyz;
        }
        default:
            return FileReading();
        }
    }

    VhVector InkModelReflectance()
    {
        return m_InkModel->Apply(VhConvertColor(VhColorTypeCMYK, m_Color));
    }

    // An input type of 0 passes the patch colour on unconverted, so its channels must already fit
    // the profile.
    VhVector ProfilePCS()
    {
        const VhColorType input = m_ProfileTrafo->GetSrcType();
        const VhVector device =
            input == 0 || input == m_Color.GetType() ? m_Color : VhConvertColor(input, m_Color);
        return m_ProfileTrafo->Apply(device);
    }

    // Adds the light of the three primaries to the black level, so RGB 0, 0, 0 still reads 0.5
    // cd/m2. The primaries start at luminance 1 just to fix their chromaticity; scaling them to
    // the white then sets their real amounts.
    VhVector DisplayXYZ() const
    {
        VhVector primaries[3];
        for (int32_t i = 0; i < 3; ++i)
            primaries[i] = PseudoDisplayXYZ(kPseudoDisplayPrimaries[i], 1.0);
        const VhVector white = PseudoDisplayXYZ(kPseudoDisplayWhite, kPseudoDisplayLuminance);
        VhScalePrimariesToWhite(primaries[0], primaries[1], primaries[2], white);
        const VhVector rgb = VhConvertColor(VhColorTypeRGB, m_Color);
        VhVector xyz = PseudoDisplayXYZ(kPseudoDisplayWhite, kPseudoDisplayBlack);
        for (int32_t c = 0; c < 3; ++c)
        {
            // A channel of 128 gives (128 / 255)^2.2, about 0.22. Negative values are raised to 0
            // first, because pow has no real result for them with this exponent; values above 255
            // are not limited.
            const double share =
                std::pow(std::max(rgb.GetValue(c), 0.0) / 255.0, kPseudoDisplayGamma);
            for (int32_t k = 0; k < 3; ++k)
                xyz.GetValueRef(k) += share * primaries[c].GetValue(k);
        }
        return xyz;
    }

    // The first match in file order wins, so a later duplicate patch is not reached. Channels are
    // compared as plain numbers, without a look at the colour type: 49.5 matches a stored 50, 49.4
    // does not. No match, or a different channel count, gives an empty vector.
    VhVector FileReading() const
    {
        for (int32_t i = 0; i < m_FileDevice.GetCols(); ++i)
        {
            if (m_FileDevice.GetRows() != m_Color.GetSize()) break;
            bool close = true;
            for (int32_t r = 0; r < m_FileDevice.GetRows() && close; ++r)
                close = std::fabs(m_FileDevice.Get(r, i) - m_Color.GetValue(r)) <=
                        kPseudoFileMatchDistance;
            if (close) return m_FileReadings.GetColumn(i);
        }
        return VhVector();
    }

    PseudoDeviceKind m_Kind;
    // Points at the literal in kPseudoDeviceClasses, so it is not freed.
    const char* m_Name;
    int32_t m_Mode = 0;
    VhVector m_Color;
    VhObjectPtr<VhCMYKInkModelTrafo> m_InkModel;
    VhObjectPtr<VhTrafo> m_ProfileTrafo;
    double m_Luminance = 0.0;
    VhMatrix m_FileDevice;
    VhMatrix m_FileReadings;
};

// The kind travels in the template argument, since the void* parameter is not used. The cast to
// VhMeasDevice* must come before the conversion to void*, because DestroyPseudoMeasDevice casts
// back to exactly that type.
template <size_t Slot> void* CreatePseudoMeasDevice(void*)
{
    return static_cast<VhMeasDevice*>(new PseudoMeasDevice(kPseudoDeviceClasses[Slot]));
}

void DestroyPseudoMeasDevice(void* object)
{
    static_cast<VhMeasDevice*>(object)->Destroy();
}

// The comma fold registers the rows from left to right, in table order.
template <size_t... Slots>
void RegisterPseudoMeasDeviceSlots(VhRegisterModuleFunc registerModule,
                                   std::index_sequence<Slots...>)
{
    (registerModule(&CreatePseudoMeasDevice<Slots>, &DestroyPseudoMeasDevice,
                    kPseudoDeviceClasses[Slots].name, "VhMeasDevice"),
     ...);
}
} // namespace

void VhRegisterPseudoMeasDevices(VhRegisterModuleFunc registerModule)
{
    RegisterPseudoMeasDeviceSlots(registerModule,
                                  std::make_index_sequence<std::size(kPseudoDeviceClasses)>());
}
