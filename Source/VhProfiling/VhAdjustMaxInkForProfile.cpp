/*
 * Settles the per-channel ink maximum and the total ink in place, choosing first by mode and then
 * by the profile's channel count. The lock, profile and black-point modes finish in their own
 * branches and never touch the automatic separation. Above three channels the automatic separation
 * gets the profile's transform before its search runs. With three or fewer the mode no longer
 * matters, and the result comes from arithmetic or from the profile's black.
 */
#include "VhAdjustMaxInkForProfile.h"

#include "VhAutoSeparation.h"
#include "VhColors.h"
#include "VhICCProfile.h"
#include "VhSeparationByName.h"

#include <algorithm>

namespace
{
// Absolute colorimetric: the searches judge the darkest colours as they print.
constexpr int32_t AbsoluteIntent = 3;
constexpr int32_t RelativeIntent = 1;
} // namespace

void VhAdjustMaxInkForProfile(VhAutoSeparation& automatic, VhICCProfile& profile, VhVector& inkMax,
                              double& total, int32_t mode, double extra)
{
    const VhColorType space = profile.GetHeader().colorSpace;
    if (mode == VhAutoSeparation::ModeLock)
    {
        VhNormalizeInkMax(inkMax, total, false);
        return;
    }
    if (mode == VhAutoSeparation::ModeProfile)
    {
        profile.GetBlackDeviceValue(inkMax, 0, &total);
        VhNormalizeInkMax(inkMax, total, false);
        return;
    }
    if (mode == VhAutoSeparation::ModeAdobeBPC)
    {
        // The device value of the black that black-point compensation maps to.
        VhVector black;
        profile.GetBPCBlackPoint(black, RelativeIntent, &inkMax, true);
        VhVector device;
        profile.GetBlackDeviceValue(device, 0, &total);
        VhNormalizeInkMax(inkMax, total, false);
        return;
    }
    if (VhColorTypeChannels(space) > 3)
    {
        if (mode == VhAutoSeparation::ModeAutoProfile)
        {
            VhVector device;
            double profileTotal = 0.0;
            profile.GetBlackDeviceValue(device, 0, &profileTotal);
            // The smaller limit wins: a total of 320 against a profile total of 300 gives 300. A
            // total of 0 counts as unset and takes the profile's.
            total = total > 0.0 ? std::min(total, profileTotal) : profileTotal;
            mode = VhAutoSeparation::ModeAuto;
        }
        automatic.SetDeviceTrafo(
            profile.CreateDeviceToPCSTrafo(AbsoluteIntent, VhICCOwnTables, nullptr), true,
            VhAutoSeparation::AutoWhiteAdaptation);
        automatic.AdjustMaxInk(inkMax, total, mode, extra);
        return;
    }
    if (space == VhColorTypeRGB && inkMax.GetType() == VhColorTypeRGB)
    {
        // The ink is what the device value lacks: (51, 51, 51) sums to 153, which is 60 percent,
        // and leaves 240 of 300. inkMax itself stays as given.
        total = 300.0 - inkMax.Sum() / 255.0 * 100.0;
        return;
    }
    profile.GetBlackDeviceValue(inkMax, 0, &total);
    VhNormalizeInkMax(inkMax, total, false);
}
