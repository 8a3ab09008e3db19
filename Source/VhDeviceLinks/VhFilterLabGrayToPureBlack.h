#pragma once

#include "VhDeviceLinkTrafo.h"
#include "VhFilterICCProfile.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <cstdint>

// Rewrites the PCS-to-device tables of a profile so that neutral greys print with black: the
// darkest neutrals become pure black (flag 1), and with flag 4 every neutral goes through a
// black-only device link of the profile (or, for three channels, to the mean of its channels).
class VhFilterLabGrayToPureBlack : public VhFilterICCProfile
{
public:
    static constexpr int32_t PureBlackFlag = 1;
    static constexpr int32_t GrayToBlackFlag = 4;

    // Also finds the profile's pure black. VhPtrInvalid without a profile.
    void SetProfile(VhICCProfile* profile, bool adopt) override;
    // The device value of a neutral PCS colour, or empty to keep it.
    VhVector& FilterGridValue(VhVector& out, const VhVector& input, const VhVector& value) override;
    // Filters 'B2A0', 'B2A1' and 'B2A2' in place.
    virtual void Run(int32_t flags, VhProgress* progress);

    const VhVector& GetPureBlack() const { return m_PureBlack; }

private:
    int32_t m_Flags = 0;
    VhVector m_PureBlack;
    VhObjectPtr<VhDeviceLinkTrafo> m_BlackLink;
};
