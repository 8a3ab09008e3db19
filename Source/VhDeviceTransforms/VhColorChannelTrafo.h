#pragma once

#include "VhTrafo.h"

#include <cstdint>

// Shows chosen channels of a colour for display: channels switched off take a neutral value. With
// a single channel on, mode 1 shows that channel as a gray value; for LCh colours each of the
// three channels gets a view of its own.
class VhColorChannelTrafo : public VhTrafo
{
public:
    static constexpr int32_t MaxChannels = 16;
    // Mode 1 shows a single switched-on channel as 'GRAY'.
    static constexpr int32_t GrayMode = 1;

    // Every channel on, mode 0.
    VhColorChannelTrafo();

    VH_CAST_CLASS(VhColorChannelTrafo, VhTrafo)
    // One channel when a single channel is shown as gray, else as many as come in.
    int32_t GetDstDim(int32_t srcDim) const override;
    // 'GRAY' when a single channel is shown as gray.
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_Mode; }
    // Channel index 0..15, else VhIndexError.
    void SelectOnly(int32_t channel);
    // Successive calls for one channel show: only it, all but it, all.
    void CycleChannel(int32_t channel);
    bool IsChannelOn(int32_t channel) const;

private:
    int32_t SwitchedOn() const;
    int32_t HighestOn() const;
    // The channel shown as gray, or -1 when the transform is not in that state for n channels
    // (n 0 when unknown).
    int32_t GrayChannel(int32_t n) const;
    void CheckChannel(int32_t channel) const;

    uint8_t m_Switches[MaxChannels];
    int32_t m_Mode = 0;
};
