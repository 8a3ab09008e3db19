/*
 * Writes the curves of the black generation graph as script lines, where "m" starts a curve, "l"
 * draws on to a point and "c" sets a colour.
 */
#include "VhBlackGenerationGraph.h"

#include "AmbriskEngineApi.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"

std::array<double, 16> VhSeparationInks(void* separation, double amount)
{
    const double in[3] = {amount, amount, amount};
    std::array<double, 16> out{};
    VhDoTrafo(separation, in, out.data());
    return out;
}

VhString VhGraphCurvePoint(int32_t k, double x, double y)
{
    return VhString::Format("%s %f %f\n", k == 0 ? "m" : "l", x, y);
}

VhString VhBlackGraphChannelColor(int32_t channel)
{
    const VhVector rgb = VhConvertColor(VhColorTypeRGB, VhChannelColor(VhColorTypeCMYK, channel));
    return VhString::Format("c %d %d %d\n", static_cast<int32_t>(rgb[0]),
                            static_cast<int32_t>(rgb[1]), static_cast<int32_t>(rgb[2]));
}

VhString VhBlackGraphSampledCurve(void* separation, int32_t channel)
{
    VhString script;
    // Takes 101 samples and scales both axes from percent to 0..1: at k = 50 an ink of 30 gives "l
    // 0.500000 0.300000".
    for (int32_t k = 0; k <= 100; ++k)
        script += VhGraphCurvePoint(k, k * 0.01, VhSeparationInks(separation, k)[channel] * 0.01);
    return script;
}

VhString VhBlackGraphKneeCurve(double y, bool rising)
{
    VhString script = "m 0 0\n";
    // Rising reaches y at 0.8 and stays level; otherwise the curve stays at 0 until 0.8 and then
    // climbs to y.
    script += rising ? VhString::Format("l .8 %f\n", y) : VhString("l 0.8 0\n");
    script += VhString::Format("l 1 %f\n", y);
    return script;
}
