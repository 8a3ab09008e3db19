#pragma once

#include "VhFilterICCProfile.h"
#include "VhVector.h"

#include <cstdint>

// The profile filter of the clipping steps: besides the base's transform it can raise grid
// values to a minimum dot, per output channel in percent.
class VhABXFilterICCProfile : public VhFilterICCProfile
{
public:
    // Raise every channel; raise all but the paper white (a white grid input); raise only the
    // channels that are not empty in both input and output (device links).
    static constexpr int32_t ModeAll = 0;
    static constexpr int32_t ModeKeepWhite = 1;
    static constexpr int32_t ModeKeepEmpty = 2;

    ~VhABXFilterICCProfile() override = default;

    // A channel beyond the minimum's size takes its last value; an empty minimum raises nothing.
    VhVector& FilterGridValue(VhVector& out, const VhVector& input, const VhVector& value) override;

    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetMode() const { return m_Mode; }
    void SetMinimum(const VhVector& minimum) { m_Minimum = minimum; }
    const VhVector& GetMinimum() const { return m_Minimum; }

private:
    int32_t m_Mode = ModeAll;
    VhVector m_Minimum;
};
