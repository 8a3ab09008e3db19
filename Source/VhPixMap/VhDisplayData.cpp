#include "VhDisplayData.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhLinkGenericTrafo.h"
#include "VhMonitorMgr.h"
#include "VhPixMapTools.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Above this many input channels a sampled link would have too many nodes.
constexpr int32_t kMaxLinkedChannels = 16;
// Link qualities by input count: every 8-bit colour of an image can show up, and the coarse
// default grid lies several codes off where the monitor's tone curve is steep (65 points for
// three inputs, 1.6 MiB of nodes, keep Lab within 3 codes of an exact conversion inside the
// gamut). Four inputs take 17 points; more keep the default grid, whose node count stays small.
int32_t LinkQuality(int32_t inputs)
{
    return inputs <= 3 ? -5 : inputs == 4 ? -2 : 0;
}
constexpr int32_t kRelativeColorimetric = 1;
// Resize methods: enlarged pixels stay sharp squares, reduced ones are averaged.
constexpr int32_t kPointSampling = 1;
constexpr int32_t kAreaAverage = 2;

std::mutex& LookupMutex()
{
    static std::mutex mutex;
    return mutex;
}

VhMonitorProfileLookup& Lookup()
{
    static VhMonitorProfileLookup lookup;
    return lookup;
}

int32_t Truncate(double value)
{
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

void Turn(VhPixMap& image, int32_t degrees)
{
    if (degrees == 90)
        image.RotateLeft();
    else if (degrees == 180)
        image.Rotate180();
    else if (degrees == 270)
        image.RotateRight();
}

// The monitor's profile from PCS to its device space, appended to the chain; a monitor without
// a readable profile adds nothing. Gives the chain's new output type.
VhColorType AppendMonitorStep(VhTrafoList& chain, VhColorType current, int32_t monitor)
{
    try
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(VhLookUpMonitorProfile(monitor), VhICCReadAll);
        VhObjectPtr<VhTrafo> toDevice(profile->CreatePCSToDeviceTrafo(kRelativeColorimetric), true);
        if (!toDevice.Get()) return current;
        chain.Append(new VhDefaultColorTrafo(current, VhColorType(profile->GetHeader().pcs)), true);
        chain.Append(toDevice.Get(), false);
        return VhColorType(profile->GetHeader().colorSpace);
    }
    catch (const VhError&)
    {
        return current;
    }
}

// The unturned RGB image of the source under the view mode.
VhObjectPtr<VhPixMap> MakeDisplayImage(VhPixMap& source, int32_t viewMode, int32_t monitor)
{
    VhObjectPtr<VhPixMap> working(new VhPixMap, true);
    working->CopyFrom(source);
    VhApplyChannelView(*working, viewMode);
    const VhColorType type = working->GetColorType();
    if (type == VhColorTypeRGB) return working;

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    VhColorType current = type;
    if (type == source.GetColorType())
    {
        chain->Append(VhMakeDisplayTrafo(*working, VhColorTypeLab), true);
        current = VhColorTypeLab;
    }
    // Device colours go to RGB without the monitor: only Lab images are shown through it.
    if (type == VhColorTypeLab) current = AppendMonitorStep(*chain, current, monitor);
    chain->Append(new VhDefaultColorTrafo(current, VhColorTypeRGB), true);

    VhObjectPtr<VhPixMap> display(new VhPixMap, true);
    if (chain->GetSrcDim() > kMaxLinkedChannels)
    {
        VhConvertPixMap(*display, *working, chain.Get(), nullptr);
    }
    else
    {
        VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
        link->LinkTrafo(chain.Get(), LinkQuality(chain->GetSrcDim()), nullptr);
        VhConvertPixMap(*display, *working, link.Get(), nullptr);
    }
    return display;
}
} // namespace

void VhSetMonitorProfileLookup(VhMonitorProfileLookup lookup)
{
    std::lock_guard<std::mutex> lock(LookupMutex());
    Lookup() = std::move(lookup);
}

VhFileSpec VhLookUpMonitorProfile(int32_t monitor)
{
    VhMonitorProfileLookup lookup;
    {
        std::lock_guard<std::mutex> lock(LookupMutex());
        lookup = Lookup();
    }
    if (lookup) return lookup(monitor);
    VhFileSpec profile;
    VhGetMonitorProfile(profile, monitor, true);
    return profile;
}

void DisplayData::SetZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom < 0.0)
        VH_THROW_MSG(VhArgErr, VhString::Format("zoom %g of an image view", zoom).CStr());
    m_Zoom = zoom;
}

VhVector DisplayData::GetPixelColor(VhVector& out, int32_t, int32_t)
{
    out = VhVector();
    return out;
}

int32_t DisplayData::ToScreen(int32_t value) const
{
    return Truncate(value * m_Zoom);
}

int32_t DisplayData::FromScreen(int32_t value) const
{
    if (m_Zoom == 0.0) return value;
    return Truncate(value / m_Zoom);
}

int32_t DisplayData::NormalRotation(int32_t degrees)
{
    if (degrees % 90 != 0)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("rotation of %d degrees (quarter turns only)", degrees).CStr());
    return ((degrees % 360) + 360) % 360;
}

void DisplayData::SetRotation(int32_t degrees)
{
    m_Rotation = NormalRotation(degrees);
}

DisplayDataPixmap::DisplayDataPixmap(VhPixMap* source, bool adopt, int32_t monitor)
    : DisplayData(monitor), m_Source(source, adopt)
{
    Build(m_ViewMode);
}

int32_t DisplayDataPixmap::GetWidth()
{
    if (!m_Source.Get()) return 0;
    const bool across = m_Rotation == 90 || m_Rotation == 270;
    return ToScreen(across ? m_Source->GetHeight() : m_Source->GetWidth());
}

int32_t DisplayDataPixmap::GetHeight()
{
    if (!m_Source.Get()) return 0;
    const bool across = m_Rotation == 90 || m_Rotation == 270;
    return ToScreen(across ? m_Source->GetWidth() : m_Source->GetHeight());
}

void DisplayDataPixmap::GetImageData(uint8_t* buffer, int32_t x, int32_t y, int32_t width,
                                     int32_t height)
{
    if (width <= 0 || height <= 0) return;
    if (!buffer) VH_THROW_MSG(VhArgErr, "no buffer for the pixels of an image view");
    const size_t bytes = size_t(width) * size_t(height) * 3;
    VhPixMap* display = m_Display.Get();
    const int32_t left = std::max(FromScreen(x), 0), top = std::max(FromScreen(y), 0);
    // A screen rectangle narrower than one image pixel still shows the pixel it starts on.
    const int32_t cutWidth = std::max(FromScreen(width), 1);
    const int32_t cutHeight = std::max(FromScreen(height), 1);
    if (!display || left >= display->GetWidth() || top >= display->GetHeight())
    {
        std::memset(buffer, 0, bytes);
        return;
    }
    VhObjectPtr<VhPixMap> cut(new VhPixMap, true);
    cut->CropFrom(*display, left, top, cutWidth, cutHeight);
    cut->Resize(width, height, m_Zoom > 2.0 ? kPointSampling : kAreaAverage);
    cut->GetPixels8(0, 0, width, height, buffer);
}

VhVector DisplayDataPixmap::GetPixelColor(VhVector& out, int32_t x, int32_t y)
{
    out = VhVector();
    VhPixMap* source = m_Source.Get();
    if (!source) return out;
    const int32_t w = source->GetWidth(), h = source->GetHeight();
    int32_t sx = x, sy = y;
    if (m_Rotation == 90)
    {
        sx = w - 1 - y;
        sy = x;
    }
    else if (m_Rotation == 180)
    {
        sx = w - 1 - x;
        sy = h - 1 - y;
    }
    else if (m_Rotation == 270)
    {
        sx = y;
        sy = h - 1 - x;
    }
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return out;
    out = source->GetPixel(sx, sy);
    return out;
}

void DisplayDataPixmap::SetRotation(int32_t degrees)
{
    const int32_t rotation = NormalRotation(degrees);
    if (m_Display.Get()) Turn(*m_Display, (rotation - m_Rotation + 360) % 360);
    m_Rotation = rotation;
}

void DisplayDataPixmap::SetViewMode(int32_t mode)
{
    if (mode == m_ViewMode) return;
    Build(mode);
}

void DisplayDataPixmap::Build(int32_t viewMode)
{
    if (!m_Source.Get())
    {
        m_ViewMode = viewMode;
        return;
    }
    VhObjectPtr<VhPixMap> display = MakeDisplayImage(*m_Source, viewMode, m_Monitor);
    Turn(*display, m_Rotation);
    m_Display = display;
    m_ViewMode = viewMode;
}
