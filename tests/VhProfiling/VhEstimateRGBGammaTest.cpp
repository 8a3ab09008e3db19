#include "VhColorTools.h"

#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const EstimateRGBGammaSRGB = "/usr/share/color/icc/sRGB.icc";

// Every colour is the same XYZ: white is not brighter than black.
class FlatTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeXYZ; }
    VhVector Apply(const VhVector&) override
    {
        return VhVector(3, VhColorTypeXYZ, 20.0, 20.0, 20.0);
    }
};
} // namespace

// The gamma of the sRGB curve by the same nine grays, computed with numpy from the published
// curve: the device-to-PCS transform of the profile must give it in every channel.
TEST(VhEstimateRGBGammaTest, SRGBProfile)
{
    const VhCommandResult numpy =
        VhRunCommand("/usr/bin/python3 -c \"import numpy as n; g = n.arange(1, 10) / 10.0; "
                     "lin = n.where(g <= 0.04045, g / 12.92, ((g + 0.055) / 1.055) ** 2.4); "
                     "print(n.mean(n.log(lin) / n.log(g)))\"");
    ASSERT_EQ(numpy.status, 0);
    const double expected = std::stod(numpy.output);
    EXPECT_NEAR(expected, 2.19, 0.02);

    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhFileSpec(VhString(EstimateRGBGammaSRGB)), VhICCReadAll);
    VhObjectPtr<VhTrafo> trafo(profile->CreateDeviceToPCSTrafo(1, -3, nullptr), true);
    VhVector gamma;
    VhEstimateRGBGamma(gamma, trafo.Get());
    ASSERT_EQ(gamma.GetSize(), 3);
    for (int32_t ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(gamma.GetValue(ch), expected, 0.02) << ch;

    FlatTrafo flat;
    VhEstimateRGBGamma(gamma, &flat);
    for (int32_t ch = 0; ch < 3; ++ch)
        EXPECT_EQ(gamma.GetValue(ch), 2.0);
}
