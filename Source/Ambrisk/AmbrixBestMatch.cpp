/*
 * Builds a tab-separated text report that compares, channel by channel, the colour a reference
 * transform predicts with the measured one and with the best match reachable by changing the ink
 * amount. The method loads the measurement data, takes the paper colour from the patch nearest to
 * white and adds one row per channel below a fixed header. A VhError or standard exception does
 * not leave the method but becomes the returned text.
 */
#include "AmbrixProfiler.h"

#include "VhColorDifference.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"
#include "VhTrafo.h"

#include <exception>

namespace
{
constexpr const char* kBestMatchHeader =
    "Channel\tReference_L\tReference_a\tReference_b\tCurrent_L\tCurrent_a\tCurrent_b"
    "\tCurrent_Density\tCurrent_dE76\tBestMatch(%)\tBestMatch_L\tBestMatch_a\tBestMatch_b"
    "\tBestMatch_Density\tBestMatch_dE76";

VhString BestMatchLab(const VhVector& color)
{
    VhVector lab;
    VhConvertColor(lab, VhColorTypeLab, color);
    return VhFormatColor(lab, "%.2f\t", 0);
}

// The strongest channel's density.
double BestMatchDensity(const VhVector& color)
{
    VhVector density;
    VhConvertColor(density, VhColorTypeDens, color);
    return density.Max();
}
} // namespace

VhString AmbrixProfiler::CalcBestMatchReport()
{
    VhString text;
    try
    {
        LoadMeasurementData();
        const VhMatrix device = m_DeviceValues;
        const VhMatrix measured = m_MeasuredValues;
        const VhColorType type = device.GetType();
        // Device and measured values share their column index: the patch is searched by its device
        // values and its colour read from the same column of the measurement.
        const VhVector paper = measured.GetColumn(VhFindNearestColumn(device, VhWhiteColor(type)));
        VhObjectPtr<VhTrafo> reference(GetOptionTrafo("RefProfile", 3, VhICCOwnTables), true);
        text = kBestMatchHeader;
        VhColorDifference inkFilm(VhColorDifference::LC);
        VhColorDifference difference(VhColorDifference::Auto);
        for (int32_t channel = 0; channel < device.GetRows(); ++channel)
        {
            const int32_t patch = VhFindNearestColumn(device, VhChannelColor(type, channel));
            const VhVector current = measured.GetColumn(patch);
            // Thrown inside the try block, so a missing reference transform comes back as an
            // "Error = " text.
            if (!reference.Get()) VH_THROW(VhPtrInvalid);
            const VhVector wanted = reference->Apply(device.GetColumn(patch));
            VhVector best;
            const double factor = VhFindBestInkAmount(wanted, current, paper, best, inkFilm);
            // Nine conversions fill the fifteen header columns, because each of the three Lab
            // texts covers three of them.
            text +=
                VhString::Format("\n%ld\t%s\t%s\t%.3f\t%.2f\t%.2f\t%s\t%.3f\t%.2f", long(channel),
                                 BestMatchLab(wanted).CStr(), BestMatchLab(current).CStr(),
                                 BestMatchDensity(current), difference.Difference(wanted, current),
                                 factor * 100.0, BestMatchLab(best).CStr(), BestMatchDensity(best),
                                 difference.Difference(wanted, best));
        }
    }
    catch (const VhError& error)
    {
        // Assigning instead of appending drops the rows collected so far, so a partial report is
        // not returned.
        text = VhString("Error = ") + error.GetText();
    }
    catch (const std::exception&)
    {
        text = "Error";
    }
    return text;
}
