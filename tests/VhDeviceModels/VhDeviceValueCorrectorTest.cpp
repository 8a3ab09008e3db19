#include "VhDeviceValueCorrector.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
VhMatrix Columns(VhColorType type, std::initializer_list<VhVector> columns)
{
    VhMatrix m(columns.begin()->GetSize(), static_cast<int32_t>(columns.size()), type);
    int32_t i = 0;
    for (const VhVector& c : columns)
        m.SetColumn(i++, c);
    return m;
}
} // namespace

// The printer prints 5 units of b* too much where the model is exact: the whole error is pushed
// against, and the model prints the aim.
TEST(VhDeviceValueCorrectorTest, CorrectsTowardsTheTargetsAndKeepsCloseOnes)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    const VhVector d0 = Vec(VhColorTypeCMYK, {40, 30, 20, 10});
    const VhVector d1 = Vec(VhColorTypeCMYK, {10, 60, 50, 0});
    const VhVector t0 = forward->Apply(d0), t1 = forward->Apply(d1);
    VhVector m0 = t0, m1 = t1;
    m0.Unshare();
    m1.Unshare();
    m0[2] += 5.0;
    m1[2] += 0.5;
    const VhMatrix device = Columns(VhColorTypeCMYK, {d0, d1});
    const VhMatrix measured = Columns(VhColorTypeLab, {m0, m1});
    const VhMatrix targets = Columns(VhColorTypeLab, {t0, t1});
    VhDeviceValueCorrector corrector(-1, 1.0);
    VhMatrix out, aims;
    corrector.Correct(out, forward.Get(), device, measured, targets, &aims, nullptr);
    ASSERT_EQ(out.GetCols(), 2);
    // Within the threshold: unchanged.
    ExpectNear(out.GetColumn(1), d1, 0);
    // Corrected: its colour moves by the push against the measured error.
    const VhVector corrected = forward->Apply(out.GetColumn(0));
    EXPECT_NEAR(corrected[2], t0[2] - 5.0, 0.1);
    EXPECT_NEAR(aims(2, 0), t0[2] - 5.0, 1e-9);
    EXPECT_NEAR(aims(2, 1), t1[2], 1e-9);

    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { corrector.Correct(out, nullptr, device, measured, targets, nullptr, nullptr); }),
        VhArgErr);
}

// The named-colour optimiser is the corrector's run: the same device values, and no run without
// a destination transform.
TEST(VhDeviceValueCorrectorTest, OptimizeDeviceValuesRunsTheCorrection)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    const VhVector d0 = Vec(VhColorTypeCMYK, {70, 20, 0, 0});
    const VhVector t0 = forward->Apply(d0);
    VhVector m0 = t0;
    m0.Unshare();
    m0[1] -= 4.0;
    const VhMatrix device = Columns(VhColorTypeCMYK, {d0});
    const VhMatrix measured = Columns(VhColorTypeLab, {m0});
    const VhMatrix targets = Columns(VhColorTypeLab, {t0});
    VhMatrix corrected, optimised;
    VhDeviceValueCorrector(8, 0.0).Correct(corrected, forward.Get(), device, measured, targets,
                                           nullptr, nullptr);
    const VhOptimizeDeviceValues optimizer(8, 0.0);
    optimizer.Run(optimised, forward.Get(), device, measured, targets, nullptr);
    ExpectNear(optimised.GetColumn(0), corrected.GetColumn(0), 0);
    EXPECT_GT(std::abs(optimised(0, 0) - d0[0]) + std::abs(optimised(1, 0) - d0[1]), 0.1);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { optimizer.Run(optimised, nullptr, device, measured, targets, nullptr); }),
              VhArgErr);
}
