#include "VhSeparationByName.h"

#include "VhError.h"
#include "VhInkLimitSeparation.h"

#include <algorithm>
#include <cmath>

namespace
{
struct StrengthName
{
    const char* name;
    double strength;
    bool smooth;
};

// The lower the exponent, the earlier and stronger black replaces the gray component.
constexpr StrengthName StrengthNames[] = {
    {"UCR", 3.0, false},       {"GCR", 2.0, false},         {"GCR2", 1.5, false},
    {"GCRMax", 1.0, false},    {"UCRSmooth", 3.0, true},    {"GCRSmooth", 2.0, true},
    {"GCR2Smooth", 1.5, true}, {"GCRMaxSmooth", 1.0, true},
};

VhColorSeparationBase* CreateByStrength(double strength, bool smooth, const VhVector& inkMax,
                                        double blackStart, double blackWidth, double total)
{
    if (smooth) return new VhSmoothSeparation(inkMax, strength, blackStart, blackWidth, total);
    return new VhGCRSeparation(inkMax, strength, blackStart, blackWidth, total);
}
} // namespace

VhColorSeparationBase* CreateSeparationByName(const VhString& name, const VhVector& inkMax,
                                              double blackStart, double blackWidth, double total)
{
    if (name.IsEmpty() || name == "None") return nullptr;
    for (const StrengthName& entry : StrengthNames)
        if (name == entry.name)
            return CreateByStrength(entry.strength, entry.smooth, inkMax, blackStart, blackWidth,
                                    total);
    if (name == "LinK") return new VhLinearKSeparation(inkMax, blackStart, blackWidth, total);
    if (name == "PreferK") return new VhPreferKSeparation(inkMax, blackStart, total);
    if (name == "InkLimit") return new VhInkLimitSeparation(inkMax, total);
    if (name == "NoK") return new VhNoKSeparation(0, VhColorTypeCMYK);
    if (name == "MinK") return new VhMinKSeparation(inkMax, total);
    if (name == "MaxK") return new VhMaxKSeparation(inkMax, total, blackStart);
    if (name == "MuchK") return new VhMuchKSeparation(inkMax, total, blackStart);
    if (name == "Auto") return new VhSmoothSeparation(inkMax, 2.0, blackStart, blackWidth, total);
    if (name == "FullUCR") return new VhFullUCRSeparation(0, VhColorTypeCMYK);
    if (name == "RGB") return new VhRGBSeparation(inkMax);
    const double strength = name.ToDouble();
    // Not a number (or not a finite one) reads as 0, which names no black generation.
    if (!std::isfinite(strength) || strength == 0.0)
        VH_THROW_MSG(VhArgErr, ("unknown black generation \"" + name + "\"").CStr());
    return CreateByStrength(std::fabs(strength), strength < 0.0, inkMax, blackStart, blackWidth,
                            total);
}

VhVector VhAdjustInkSum(const VhVector& inkMax, double target)
{
    VhVector v(inkMax);
    v.Unshare();
    const int32_t n = v.GetSize();
    if (n == 0) return v;
    const double sum = v.Sum();
    if (n >= 3)
    {
        const double d = v.Sum(0, 2);
        if (target < sum && d > 0.0)
        {
            for (int32_t i = 0; i < 3; ++i)
                v[i] *= (d + target - sum) / d;
        }
        else if (target > sum && d < 300.0)
        {
            // The three move towards their common maximum by the missing amount.
            const double m = std::max({100.0, v[0], v[1], v[2]});
            const double room = 3.0 * m - d;
            for (int32_t i = 0; i < 3; ++i)
                v[i] = m - (m - v[i]) * (room - (target - sum)) / room;
        }
        else if (sum != target)
            v.AddScalar((target - sum) / n);
    }
    else if (sum > 0.0)
        v.Scale(target / sum);
    else
        v.AddScalar((target - sum) / n);
    return v;
}

void VhNormalizeInkMax(VhVector& inkMax, double& total, bool round)
{
    const int32_t n = inkMax.GetSize();
    for (int32_t i = 4; i < n; ++i)
        inkMax.GetValueRef(i) = 0.0;
    if (n == 0) return;
    // Inks are percentages; a profiler's black point can come back a little above full ink.
    inkMax.Clip(0.0, 100.0);
    const double sum = inkMax.Sum();
    if (total <= 0.0)
        total = std::max(sum, 300.0);
    else if (sum > total)
    {
        // Scaling the colours down overshoots below 0 when black alone exceeds the total;
        // then black gives up the rest, from the last channel down.
        inkMax = VhAdjustInkSum(inkMax, total);
        inkMax.Clip(0.0, 100.0);
        for (int32_t i = n - 1; i >= 0 && inkMax.Sum() > total; --i)
        {
            double& value = inkMax.GetValueRef(i);
            value = std::max(0.0, value - (inkMax.Sum() - total));
        }
    }
    if (!round) return;
    const double target = std::trunc(inkMax.Sum() + 0.5);
    for (int32_t i = 0; i < n; ++i)
        inkMax.GetValueRef(i) = std::floor(inkMax.GetValue(i) + 0.5);
    // At most one unit per channel, from channel 0 on, until the sum is the rounded sum; a
    // channel at 0 or 100 is passed over. Only channels rounded the other way are needed, and
    // they always have room.
    for (int32_t i = 0; i < n; ++i)
    {
        const double current = std::trunc(inkMax.Sum());
        if (current == target) break;
        const double step = current < target ? 1.0 : -1.0;
        double& value = inkMax.GetValueRef(i);
        if (value + step >= 0.0 && value + step <= 100.0) value += step;
    }
}
