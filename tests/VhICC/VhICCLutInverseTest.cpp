/*
 * Random CMY colours pass through a black-generating separation and the profile's A2B1 table to
 * become Lab targets. The library's inverse and xicclu each turn those targets back into CMYK, and
 * the same table converts both answers to Lab again for a colour difference. One forward chain
 * thus makes the targets, is the model being inverted and judges both results. The xicclu run
 * exchanges text files in the test folder, and its answers are paired with the targets by
 * position.
 */
#include "VhColorDifference.h"
#include "VhColorSeparation.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTagLut.h"
#include "VhICCLutTrafo.h"
#include "VhInvColorTrafo.h"
#include "VhInverseBuilders.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace VhICCTest;

// CMYK 0..100 to Lab through the colorimetric table of colprof's FOGRA29 profile.
class A2B1Model : public VhTrafo
{
public:
    explicit A2B1Model(const fs::path& file)
    {
        m_Profile.ReadFile(VhFileSpec(VhString(file.c_str())), 2);
        auto* lut =
            static_cast<VhICCLutTag*>(m_Profile.FindTag(VhICCSigA2B1)->CastTo("VhICCLutTag"));
        m_Chain.Append(lut->CreateInputTrafo(VhColorTypeCMYK), true);
        // With four inputs this kind is tetrahedral in the first three and linear along the
        // fourth, here K.
        m_Chain.Append(lut->CreateLutTrafo(VhHyperSquareSimplexLinear), true);
        m_Chain.Append(lut->CreateOutputTrafo(VhColorTypeLab), true);
    }
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector norm(4, VhNormColorType(4));
        // The table takes 0..1, so 50 becomes 0.5, while an overshoot such as 103 is held at 1.
        for (int32_t c = 0; c < 4; ++c)
            norm[c] = std::clamp(in[c] / 100.0, 0.0, 1.0);
        const VhVector out = m_Chain.Apply(norm);
        // Undoes the 16-bit Lab normalisation: 0.5 in all three channels gives L* 50, a* 0, b* 0.
        return VhVector(3, VhColorTypeLab, 100 * out[0], 256 * out[1] - 128, 256 * out[2] - 128);
    }

private:
    // Declared before the chain and so destroyed after it, because the grid step reads its nodes
    // from the tag at each use.
    VhICCProfile m_Profile;
    VhTrafoList m_Chain;
};

// ArgyllCMS's inverse of the same table, one CMYK (0..100) per Lab target.
std::vector<VhVector> XiccluInverse(const fs::path& profile, const std::vector<VhVector>& targets)
{
    const fs::path in = VhTestFolder() / "targets.txt", out = VhTestFolder() / "cmyk.txt";
    {
        // The inner block closes the stream, so that all targets are on disk before the command
        // reads them.
        std::ofstream file(in);
        for (const VhVector& lab : targets)
            file << lab[0] << ' ' << lab[1] << ' ' << lab[2] << '\n';
    }
    const std::string command = "xicclu -fif -ir -pl '" + profile.string() + "' < '" + in.string() +
                                "' > '" + out.string() + "'";
    // A fatal assertion cannot be used in a function that returns a value; after a failure the
    // caller's size check stops the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<VhVector> result;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);)
    {
        // The result follows the last arrow, however many the line has; lines without one carry no
        // result and are skipped.
        const size_t arrow = line.rfind("->");
        if (arrow == std::string::npos) continue;
        std::istringstream values(line.substr(arrow + 2));
        VhVector cmyk(4, VhColorTypeCMYK);
        for (int32_t c = 0; c < 4; ++c)
        {
            values >> cmyk[c];
            // xicclu's 0.25 becomes 25, the ink scale A2B1Model expects.
            cmyk[c] *= 100.0;
        }
        result.push_back(cmyk);
    }
    return result;
}
} // namespace

// In-gamut colours of the printer (its base black generation) back to CMYK through our inverse
// and through xicclu's, both measured on the same table.
TEST(VhICCLutInverseTest, RoundTripsBesideArgyll)
{
    const fs::path file = GeneratedLutProfiles()[0];
    VhObjectPtr<VhTrafoList> forward(new VhTrafoList, true);
    forward->Append(new A2B1Model(file), true);
    // Four inks for three Lab values leave one degree of freedom; the separation removes it by
    // deriving CMYK from CMY.
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    VhObjectPtr<VhTrafo> inverse(VhCreateInverseTrafo(forward.Get(), -1, separation.Get(), nullptr),
                                 true);
    auto* list = static_cast<VhTrafoList*>(inverse->CastTo("VhTrafoList"));
    ASSERT_NE(list, nullptr);
    auto* search = static_cast<VhInvColorTrafo*>(list->GetAt(1)->CastTo("VhInvColorTrafo"));
    ASSERT_NE(search, nullptr);

    std::vector<VhVector> targets;
    const int32_t count = 200;
    for (int32_t seed = 1; seed <= count; ++seed)
    {
        VhVector cmy;
        VhMakeRandomColor(cmy, VhColorTypeCMY, seed, 400);
        targets.push_back(forward->Apply(separation->Apply(cmy)));
    }
    const std::vector<VhVector> argyll = XiccluInverse(file, targets);
    ASSERT_EQ(argyll.size(), targets.size());
    VhColorDifference e76;
    double ourSum = 0, ourMax = 0, argyllSum = 0, argyllMax = 0;
    int32_t reached = 0;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const VhVector ours = inverse->Apply(targets[i]);
        // The error belongs to the Apply just made, so it is read before the next target.
        if (search->GetError() <= 0.1) ++reached;
        const double e = e76.Difference(targets[i], forward->Apply(ours));
        const double a = e76.Difference(targets[i], forward->Apply(argyll[i]));
        ourSum += e;
        ourMax = std::max(ourMax, e);
        argyllSum += a;
        argyllMax = std::max(argyllMax, a);
    }
    std::printf("FOGRA29 A2B1 round trips, dE76 on the table: ours mean %.3f max %.3f, "
                "xicclu mean %.3f max %.3f; %d of %d within 0.1 on the sampled model\n",
                ourSum / count, ourMax, argyllSum / count, argyllMax, reached, count);
    // Integer arithmetic gives 198, so two of the 200 targets may miss.
    EXPECT_GE(reached, count * 99 / 100);
    // The search runs on a 17-point sample of the table; Argyll inverts the table itself.
    EXPECT_LT(ourSum / count, 0.5);
    EXPECT_LT(ourMax, 2.0);
}
