/*
 * Masks colour channels by a set of on/off switches: channels switched off get a neutral value,
 * while a channel left on alone can be turned into a gray percentage or, for LCh, a viewable
 * colour. SelectOnly and CycleChannel change the switches that Apply reads. The destination
 * queries share one test for the gray case, so the announced type and size agree with what Apply
 * returns.
 */
#include "VhColorChannelTrafo.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"

#include <algorithm>

VhColorChannelTrafo::VhColorChannelTrafo()
{
    std::fill(std::begin(m_Switches), std::end(m_Switches), uint8_t(1));
}

// Counts entries equal to 1, so the switches must hold only 0 or 1.
int32_t VhColorChannelTrafo::SwitchedOn() const
{
    return int32_t(std::count(std::begin(m_Switches), std::end(m_Switches), uint8_t(1)));
}

int32_t VhColorChannelTrafo::HighestOn() const
{
    for (int32_t i = MaxChannels - 1; i >= 0; --i)
        if (m_Switches[i]) return i;
    return -1;
}

// Gives -1 when the output is not gray. A count n of 0 or less skips the range check; channel 3
// alone on a three-channel colour gives -1, matching Apply, which then returns the input
// unchanged.
int32_t VhColorChannelTrafo::GrayChannel(int32_t n) const
{
    if (m_Mode != GrayMode || SwitchedOn() != 1) return -1;
    const int32_t c = HighestOn();
    return n <= 0 || c < n ? c : -1;
}

int32_t VhColorChannelTrafo::GetDstDim(int32_t srcDim) const
{
    return GrayChannel(srcDim) >= 0 ? 1 : srcDim;
}

VhColorType VhColorChannelTrafo::GetDstType(VhColorType srcType) const
{
    return GrayChannel(VhColorTypeChannels(srcType)) >= 0 ? VhColorTypeGray : srcType;
}

void VhColorChannelTrafo::CheckChannel(int32_t channel) const
{
    if (channel < 0 || channel >= MaxChannels)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("channel %d outside 0..%d", channel, MaxChannels - 1).CStr());
}

void VhColorChannelTrafo::SetMode(int32_t mode)
{
    m_Mode = mode;
}

void VhColorChannelTrafo::SelectOnly(int32_t channel)
{
    CheckChannel(channel);
    std::fill(std::begin(m_Switches), std::end(m_Switches), uint8_t(0));
    m_Switches[channel] = 1;
}

// Repeated calls with one channel go round three states: from all on, channel 2 is first shown
// alone, then switched off alone, then all are on again. With exactly one channel off, a call for
// any valid channel restores all.
void VhColorChannelTrafo::CycleChannel(int32_t channel)
{
    CheckChannel(channel);
    const int32_t on = SwitchedOn();
    if (on == MaxChannels - 1)
        std::fill(std::begin(m_Switches), std::end(m_Switches), uint8_t(1));
    else if (on == 1 && m_Switches[channel])
    {
        std::fill(std::begin(m_Switches), std::end(m_Switches), uint8_t(1));
        m_Switches[channel] = 0;
    }
    else
        SelectOnly(channel);
}

bool VhColorChannelTrafo::IsChannelOn(int32_t channel) const
{
    CheckChannel(channel);
    return m_Switches[channel] != 0;
}

VhVector VhColorChannelTrafo::Apply(const VhVector& in)
{
    const int32_t n = in.GetSize();
    const VhColorType type = in.GetType();
    VhVector out(in);
    out.Unshare();
    if (SwitchedOn() == 1 && m_Mode == GrayMode)
    {
        // The gray value is what the transform reports; converting it back to the colour's own
        // type would contradict its destination type.
        const int32_t c = HighestOn();
        if (c >= n) return out;
        const double low = VhColorChannelMin(type, c);
        const double high = VhColorChannelMax(type, c);
        // Scales the channel's range to 0..100: 51 in a range of 0..255 gives 20. An empty range
        // gives 0 instead of dividing by zero.
        const double gray = high > low ? 100.0 * (in.GetValue(c) - low) / (high - low) : 0.0;
        return VhVector(1, VhColorTypeGray, &gray);
    }
    if (SwitchedOn() == 1 && type == VhColorTypeLCh && n >= 3 && HighestOn() < 3)
    {
        // Lightness alone becomes a neutral; chroma alone is shown as a gray that darkens as it
        // rises, 30 giving lightness 70; hue alone is kept at a fixed lightness and chroma of 50.
        const int32_t c = HighestOn();
        if (c == 1) out[0] = std::max(100.0 - in.GetValue(1), 0.0);
        if (c == 2) out[0] = 50.0;
        out[1] = c == 2 ? 50.0 : 0.0;
        return out;
    }
    const bool labLike = type == VhColorTypeLab || type == VhColorTypeLcs || type == VhColorTypeLuv;
    const VhVector neutral = labLike ? VhVector(3, type, 50.0, 0.0, 0.0) : VhWhiteColor(type);
    // Channels the neutral colour does not cover fall back to their minimum, and those from
    // MaxChannels on have no switch and pass unchanged.
    for (int32_t i = 0; i < n && i < MaxChannels; ++i)
        if (!m_Switches[i])
            out[i] = i < neutral.GetSize() ? neutral.GetValue(i) : VhColorChannelMin(type, i);
    return out;
}
