/*
 * Fills the four targets from the profile's stored settings first and from its tags where a
 * setting is missing. The steps build on each other: the white is chosen, then scaled to the
 * target luminance, and the finished white scales the black. A failure while reading the settings
 * or the white is absorbed, but a tone curve without a number ends the call with an error.
 */
#include "VhMonitorTargets.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhLinearization.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"

#include <cmath>

namespace
{
// The key's text, or the fallback key's when the first is missing or empty.
VhString TargetsText(const VhDataBase& info, const char* key, const char* fallback)
{
    const VhString text = info.GetString(key, "");
    return text.IsEmpty() ? info.GetString(fallback, "") : text;
}

VhVector TargetsXYZ(const VhVector& color)
{
    VhVector xyz = VhConvertColor(VhColorTypeXYZ, color);
    // Both colours are scaled in place later, so each gets storage of its own.
    xyz.Unshare();
    return xyz;
}

} // namespace

void VhReadMonitorTargets(VhICCProfile& profile, VhVector& white, VhVector& black,
                          double& toneCurve, int32_t& adaptation)
{
    VhDataBase info;
    try
    {
        VhGetProfileInfo(info, profile, nullptr);
    }
    catch (const VhError&)
    {
        // Drops whatever was read before the failure, so the targets fall back together.
        info = VhDataBase();
    }
    VhVector luminance;
    white = TargetsXYZ(profile.GetLuminance(luminance));
    double lum = white[1];

    const VhString whiteText = TargetsText(info, "Whitepoint", "MntrWhite");
    if (!whiteText.IsEmpty() && !VhStrEqual(whiteText.CStr(), "Native"))
    {
        try
        {
            // One number is a colour temperature, three or more with a positive Y an XYZ white;
            // two numbers change nothing.
            VhVector numbers;
            numbers.Parse(whiteText);
            if (numbers.GetSize() == 1)
                white = TargetsXYZ(VhDaylightXYZ(numbers[0]));
            else if (numbers.GetSize() >= 3 && numbers[1] > 0.0)
                white = TargetsXYZ(VhParseColor(VhColorTypeXYZ, whiteText, false));
        }
        catch (const VhError&)
        {
            // an unreadable white keeps the profile's luminance colour
        }
    }

    const double stored = info.HasKey("Luminance") ? info.GetDouble("Luminance", lum)
                                                   : info.GetDouble("MntrLuminance", lum);
    // A luminance of zero or less is ignored. White 95, 100, 109 with a target of 120 is scaled by
    // 1.2 to 114, 120, 130.8.
    if (stored > 0.0) lum = stored;
    if (lum > 0.0 && white[1] > 0.0) white.Scale(lum / white[1]);

    VhVector bkpt;
    black = TargetsXYZ(profile.GetMediaBlackPoint(bkpt, false));
    // The black is relative to D50: one at 1 % of D50's Y becomes 1.2 under a white of 120.
    const VhVector& d50 = VhD50XYZ();
    for (int32_t c = 0; c < 3; ++c)
        black[c] *= white[c] / d50[c];

    const VhString curveText = TargetsText(info, "Gamma", "MntrCurve");
    if (curveText.IsEmpty())
    {
        VhCurveLinearization trc;
        profile.GetCurve(trc, VhFourCC("rTRC"));
        // A curve value of 0.25 at input 0.5 gives log 0.25 / log 0.5, a gamma of 2.
        toneCurve = std::log(trc.Evaluate(0.5)) / std::log(0.5);
    }
    else
    {
        VhVector numbers;
        numbers.Parse(curveText);
        if (numbers.GetSize() < 1)
            VH_THROW_MSG(VhFormatErr,
                         VhString::Format("tone-curve target \"%s\"", curveText.CStr()).CStr());
        toneCurve = numbers[0];
    }
    adaptation = info.GetLong("ChromaticAdaptation", 2);
}
