/*
 * Holds a three-channel, 256-entry gamma ramp and moves it between the video card, 'vcgt' profile
 * data, a min/max/gamma formula and a colour transform. Everything passes through m_Ramp, which
 * stores the channels one after another. Read and Write resample between that size and the card's
 * own. Only ramps computed from a formula or a transform are tested for a sufficient rise.
 */
#include "VhGamma.h"

#include "VhColors.h"
#include "VhDebug.h"
#include "VhDisplayBackend.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhMonitorList.h"
#include "VhNumEncoding.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kGammaTable = 0;
constexpr uint32_t kGammaFormula = 1;
// Header of the table form: type, channels, entries, entry size.
constexpr size_t kGammaTableHeader = 10;
// Four bytes of type, then gamma, minimum and maximum of four bytes each for three channels: 4 + 3
// * 12 = 40.
constexpr size_t kGammaFormulaSize = 40;
// Counted in 16-bit steps summed over the three channels; an identity ramp rises by 3 * 65535 =
// 196605.
constexpr int32_t kGammaMinimumRise = 1000;

uint32_t GammaRead32(const uint8_t* at)
{
    // Big-endian, as ICC data are. The casts come before the shifts because a byte of 128 or more
    // shifted by 24 would not fit a signed int.
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

uint16_t GammaRead16(const uint8_t* at)
{
    return uint16_t((at[0] << 8) | at[1]);
}

void GammaPut16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

[[noreturn]] void ThrowVcgtFormat(const char* what)
{
    VH_THROW_MSG(VhFormatErr, what);
}

// Each channel of `from` (3 x its size) taken linearly to `size` entries.
std::vector<uint16_t> ResampleGammaRamp(const std::vector<uint16_t>& from, int32_t size)
{
    const int32_t have = int32_t(from.size() / 3);
    if (have == size) return from;
    std::vector<uint16_t> out(size_t(3 * size));
    for (int32_t c = 0; c < 3; ++c)
    {
        const uint16_t* channel = from.data() + c * have;
        for (int32_t i = 0; i < size; ++i)
        {
            // First and last entries map onto each other exactly. Going from 1024 to 256 entries,
            // i = 255 reads position 1023, and i = 1 reads 4.012, between entries 4 and 5.
            const double at = size > 1 ? double(i) * (have - 1) / (size - 1) : 0.0;
            const int32_t below = std::min(int32_t(at), have - 1);
            // At the last entry both neighbours coincide, so nothing is read from the next channel
            // or past the end.
            const int32_t above = std::min(below + 1, have - 1);
            // The 16-bit entries promote to int, so a falling ramp gives a negative difference
            // rather than a wrapped one.
            const double v = channel[below] + (channel[above] - channel[below]) * (at - below);
            out[size_t(c * size + i)] = uint16_t(std::lround(v));
        }
    }
    return out;
}

// The backend and the ramp size of a monitor; VhVideocardHasNoGammaTable without either.
VhDisplayBackend& GammaBackend(int32_t monitor, int32_t& size, VhString& name)
{
    VhMonitorList& list = VhGlobalDataMonitorList();
    VhDisplayBackend* backend = list.GetBackend();
    if (backend && monitor >= 0 && monitor < list.GetCount())
    {
        // The name is filled in before the ramp size is tested, so Write can still log it when
        // this function throws for a monitor without a ramp.
        name = list.GetName(monitor);
        size = backend->GetRampSize(monitor);
        // Fewer than two entries count as no ramp.
        if (size > 1) return *backend;
    }
    VH_THROW_MSG(VhVideocardHasNoGammaTable,
                 VhString::Format("no video-card ramp for monitor %d", monitor).CStr());
}
} // namespace

VhGamma* VhGamma::Create()
{
    return new VhWinGamma();
}

void VhGamma::Delete(VhGamma* gamma)
{
    delete gamma;
}

// Works on a separate probe for the same monitor, so this object's entries stay untouched. The
// card's ramp really is written, with what was just read from it. Any exception on the way, of
// whatever type, means false.
bool VhGamma::IsSupported()
{
    try
    {
        VhWinGamma probe;
        probe.SetMonitor(GetMonitor());
        probe.Read();
        probe.Write();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

VhWinGamma::VhWinGamma()
{
    std::memset(m_Vcgt, 0, sizeof m_Vcgt);
    // Minimum 0, maximum 255 and gamma 1 give the identity ramp.
    SetFromMinMaxGamma(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0),
                       VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0),
                       VhVector(3, VhColorTypeRGB, 1.0, 1.0, 1.0));
}

void VhWinGamma::Read()
{
    int32_t size = 0;
    VhString name;
    VhDisplayBackend& backend = GammaBackend(GetMonitor(), size, name);
    std::vector<uint16_t> ramp;
    backend.ReadRamp(GetMonitor(), ramp);
    // ResampleGammaRamp derives the channel length from the vector's size alone, so a wrong length
    // has to be caught before the call.
    if (ramp.size() != size_t(3 * size))
        VH_THROW_MSG(VhVideocardHasNoGammaTable,
                     VhString::Format("monitor %d '%s' gave a ramp of %d entries for %d",
                                      GetMonitor(), name.CStr(), int32_t(ramp.size()), 3 * size)
                         .CStr());
    const std::vector<uint16_t> ours = ResampleGammaRamp(ramp, kEntries);
    std::memcpy(m_Ramp, ours.data(), sizeof m_Ramp);
}

void VhWinGamma::Write()
{
    // Declared outside the try block so that the handler can still print the name.
    int32_t size = 0;
    VhString name;
    try
    {
        VhDisplayBackend& backend = GammaBackend(GetMonitor(), size, name);
        backend.WriteRamp(
            GetMonitor(),
            ResampleGammaRamp(std::vector<uint16_t>(m_Ramp, m_Ramp + 3 * kEntries), size));
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "Calibration failed for monitor %d '%s'", GetMonitor(), name.CStr());
        VhDebugPrintf(0, "- %s", error.GetText());
        // Rethrows the same exception object, so callers see the original error type after the log
        // lines.
        throw;
    }
}

void VhWinGamma::CheckIndex(int32_t channel, int32_t index) const
{
    if (channel < 0 || channel > 2 || index < 0 || index >= kEntries)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("gamma entry %d of channel %d", index, channel).CStr());
}

uint16_t VhWinGamma::GetValue(int32_t channel, int32_t index) const
{
    CheckIndex(channel, index);
    // Channel 1, entry 10 is element 266.
    return m_Ramp[channel * kEntries + index];
}

void VhWinGamma::SetValue(int32_t channel, int32_t index, uint16_t value)
{
    CheckIndex(channel, index);
    m_Ramp[channel * kEntries + index] = value;
}

const uint8_t* VhWinGamma::ToVcgt(size_t& size)
{
    // Clearing the buffer also writes the table type, which is 0, into the first four bytes and
    // zeroes the padding behind the entries. The header and 768 entries of 2 bytes take 10 + 1536
    // = 1546 bytes, leaving 21.
    std::memset(m_Vcgt, 0, sizeof m_Vcgt);
    GammaPut16(m_Vcgt + 4, 3);
    GammaPut16(m_Vcgt + 6, kEntries);
    GammaPut16(m_Vcgt + 8, 2);
    for (int32_t k = 0; k < 3 * kEntries; ++k)
        GammaPut16(m_Vcgt + kGammaTableHeader + 2 * k, m_Ramp[k]);
    size = kVcgtSize;
    return m_Vcgt;
}

// The form is chosen by the type in the first four bytes. In both forms all size and format checks
// come before the first write to m_Ramp, so malformed data leave the ramp as it was.
void VhWinGamma::FromVcgt(const uint8_t* data, size_t size)
{
    if (!data) VH_THROW_MSG(VhArgErr, "no 'vcgt' data");
    // This minimum covers the 10-byte table header, so the fields below can be read before the
    // full length is tested.
    if (size <= 11) ThrowVcgtFormat("'vcgt' data too short");
    const uint32_t type = GammaRead32(data);
    if (type == kGammaTable)
    {
        const uint16_t channels = GammaRead16(data + 4);
        const uint16_t entries = GammaRead16(data + 6);
        const uint16_t entrySize = GammaRead16(data + 8);
        if (channels != 3 || entries != kEntries || (entrySize != 1 && entrySize != 2))
            ThrowVcgtFormat("a 'vcgt' table other than 3 x 256 entries of 1 or 2 bytes");
        // 778 bytes are needed for 1-byte entries and 1546 for 2-byte ones; longer data are
        // accepted and the rest is ignored.
        if (size < kGammaTableHeader + size_t(3 * kEntries) * entrySize)
            ThrowVcgtFormat("'vcgt' table cut short");
        const uint8_t* at = data + kGammaTableHeader;
        // The factor 257 spreads a byte over the full 16-bit range: 255 becomes 65535 and 128
        // becomes 32896.
        for (int32_t k = 0; k < 3 * kEntries; ++k)
            m_Ramp[k] = entrySize == 1 ? uint16_t(at[k] * 257) : GammaRead16(at + 2 * k);
        return;
    }
    if (type != kGammaFormula) ThrowVcgtFormat("unknown 'vcgt' gamma type");
    if (size < kGammaFormulaSize) ThrowVcgtFormat("'vcgt' formula cut short");
    VhVector gamma(3, VhColorTypeRGB), minimum(3, VhColorTypeRGB), maximum(3, VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
    {
        // Each channel takes 12 bytes after the type, so channel 1 starts at byte 16.
        const uint8_t* at = data + 4 + 12 * c;
        // Signed 16.16 fixed point: 0x00018000 is 98304 / 65536 = 1.5. The cast to int32_t keeps
        // negative values negative.
        gamma[c] = int32_t(GammaRead32(at)) / 65536.0;
        // Minimum and maximum are stored as fractions of full output; SetFromMinMaxGamma expects
        // them on the 0..255 scale.
        minimum[c] = int32_t(GammaRead32(at + 4)) / 65536.0 * 255.0;
        maximum[c] = int32_t(GammaRead32(at + 8)) / 65536.0 * 255.0;
    }
    SetFromMinMaxGamma(minimum, maximum, gamma);
}

void VhWinGamma::GetCurve(int32_t channel, VhVector& out) const
{
    // Entry 0 exists in every channel, so this tests the channel alone.
    CheckIndex(channel, 0);
    out = VhVector(kEntries);
    for (int32_t i = 0; i < kEntries; ++i)
        out[i] = m_Ramp[channel * kEntries + i] / 65535.0;
}

void VhWinGamma::SetFromMinMaxGamma(const VhVector& minimum, const VhVector& maximum,
                                    const VhVector& gamma)
{
    if (minimum.GetSize() < 3 || maximum.GetSize() < 3 || gamma.GetSize() < 3)
        VH_THROW_MSG(VhArgErr, "a gamma ramp needs three channels of minimum, maximum and gamma");
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < kEntries; ++i)
        {
            // With gamma 2, minimum 0 and maximum 255, entry 51 gives g = 0.2^2 = 0.04 and v =
            // 10.2.
            const double g = std::pow(double(i) / (kEntries - 1), gamma.GetValue(c));
            const double v = minimum.GetValue(c) * (1.0 - g) + maximum.GetValue(c) * g;
            m_Ramp[c * kEntries + i] = VhDoubleToWord(v, 0.0, 255.0);
        }
    // The check reads the finished entries, so it has to follow the fill; when it throws, the new
    // entries are already in m_Ramp.
    CheckRamp();
}

void VhWinGamma::SetFromTrafo(VhTrafo* trafo)
{
    for (int32_t i = 0; i < kEntries; ++i)
    {
        const double level = double(i) / (kEntries - 1) * 255.0;
        VhVector rgb(3, VhColorTypeRGB, level, level, level);
        // The transform runs once per entry on a gray, so each output channel becomes one curve.
        // Without a transform the gray itself is stored.
        if (trafo) rgb = trafo->Apply(rgb);
        if (rgb.GetSize() < 3)
            VH_THROW_MSG(VhDimMismatch, "a gamma ramp from a transform of fewer than 3 channels");
        for (int32_t c = 0; c < 3; ++c)
            m_Ramp[c * kEntries + i] = VhDoubleToWord(rgb.GetValue(c), 0.0, 255.0);
    }
    CheckRamp();
}

void VhWinGamma::CheckRamp() const
{
    // The sum is signed, so a falling channel cancels the rise of another. Three channels rising
    // by 300 each make 900 and are refused.
    int32_t rise = 0;
    for (int32_t c = 0; c < 3; ++c)
        rise += int32_t(m_Ramp[c * kEntries + kEntries - 1]) - int32_t(m_Ramp[c * kEntries]);
    if (rise < kGammaMinimumRise)
        VH_THROW_MSG(VhInvalidGammaTable,
                     VhString::Format("a gamma ramp rising by %d in all (at least %d)", rise,
                                      kGammaMinimumRise)
                         .CStr());
}
