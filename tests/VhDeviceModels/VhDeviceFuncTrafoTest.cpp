/*
 * Fits the model to a known response on a 6 by 6 by 6 grid of CMY values, then compares the two at
 * 50 random points drawn with a fixed seed. Before Fit, Apply must fail with VhPtrInvalid.
 */
#include "VhDeviceFuncTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Each output a polynomial in the inputs times its own input: inside the model's terms.
VhVector Response(const VhVector& x)
{
    VhVector out(3, VhColorTypeCMY);
    for (int32_t i = 0; i < 3; ++i)
        out[i] = x[i] * (0.5 + 0.005 * x[i] - 0.001 * x[(i + 1) % 3]);
    return out;
}
} // namespace

TEST(VhDeviceFuncTrafoTest, FitsEachChannelAndVanishesWithItsInput)
{
    VhMatrix device(3, 216, VhColorTypeCMY), measured(3, 216, VhColorTypeCMY);
    for (int32_t j = 0; j < 216; ++j)
    {
        // The three base-6 digits of j pick the node, the last channel changing fastest: j = 47
        // gives 1, 1, 5 and so the inputs 20, 20, 100.
        const VhVector x(3, VhColorTypeCMY, 20.0 * (j / 36), 20.0 * (j / 6 % 6), 20.0 * (j % 6));
        device.SetColumn(j, x);
        measured.SetColumn(j, Response(x));
    }
    VhDeviceFuncTrafo model;
    EXPECT_EQ(VhErrorCodeOf([&] { model.Apply(Vec(VhColorTypeCMY, {1, 2, 3})); }), VhPtrInvalid);
    model.Fit(device, measured, VhMatrix(), nullptr);
    EXPECT_EQ(model.GetSrcType(), VhColorTypeCMY);
    EXPECT_EQ(model.GetDstType(0), VhColorTypeCMY);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    for (int32_t k = 0; k < 50; ++k)
    {
        const VhVector x(3, VhColorTypeCMY, percent(random), percent(random), percent(random));
        ExpectNear(model.Apply(x), Response(x), 1e-6);
    }
    const VhVector noMagenta = model.Apply(Vec(VhColorTypeCMY, {70, 0, 30}));
    // Compared exactly: an input of 0 must give 0, not a small remainder of the fit.
    EXPECT_EQ(noMagenta[1], 0.0);
}
