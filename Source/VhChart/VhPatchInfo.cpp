/*
 * Turns one column of a patch block into display strings. A spectrum is first converted to the
 * type it is shown in, and the values, coverage and difference are then made from that converted
 * colour, so the order of the steps matters. The one-line text is built on the same record, with
 * Lab as the display type and no reference.
 */
#include "VhPatchInfo.h"

#include "VhColorChart.h"
#include "VhColorDifference.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhDensity.h"

#include <algorithm>

namespace
{
VhVector Densities(const VhVector& color)
{
    return VhConvertColor(VhColorTypeDENS, VhConvertColor(VhColorTypeRefl, color));
}

// Starts from the first entry rather than 0, so that a vector of negative densities gives its own
// largest; an empty vector gives 0.
double Largest(const VhVector& v)
{
    double largest = v.GetSize() > 0 ? v.Get(0) : 0;
    for (int32_t i = 1; i < v.GetSize(); ++i)
        largest = std::max(largest, v.Get(i));
    return largest;
}
} // namespace

VhPatchInfo& VhMakePatchInfo(VhPatchInfo& info, int32_t i, const VhMatrix& m, VhColorType display,
                             const VhVector& ref, const VhDataBase* db)
{
    info = VhPatchInfo();
    // Outside the block only the summary is filled. The label stays empty, which VhPatchInfoText
    // takes as the sign to return the summary.
    if (i < 0 || i >= m.GetCols())
    {
        info.summary = VhString::Format("%d", m.GetCols()) + " " + VhColorTypeName(m.GetType()) +
                       " Patches";
        return info;
    }
    VhVector c = m.GetColumn(i);
    c.SetType(m.GetType());
    info.label = VhString::Format("%d", i + 1);
    if (db) info.label = db->GetString(VhSampleKey(0, i), info.label);
    info.colorSpace = VhColorTypeName(c.GetType());

    if (VhIsSpectralColorType(c.GetType()))
    {
        if (VhIsKnownColorType(display) && display == VhColorTypeDENS)
        {
            const int32_t status = VhGetDensityStatus();
            VhVector black, white;
            VhFindWhiteAndBlack(m, black, white);
            // The paper colour needs the block's type for its conversion to reflectance.
            white.SetType(m.GetType());
            const VhVector paper = Densities(white);
            VhVector patch = Densities(c);
            // Densities are shown relative to paper: 1.45 on a paper of 0.08 becomes 1.37.
            for (int32_t k = 0; k < patch.GetSize() && k < paper.GetSize(); ++k)
                patch.GetRef(k) -= paper.Get(k);
            c = patch;
            info.colorSpace += "/" + VhDensityStatusName(status);
            // Under this status a single number, the largest, stands for all channels; the other
            // statuses leave the values empty for the formatting further down.
            if (status == VhDensityStatusMaximum)
                info.values = VhString::Format("%.2f ", Largest(c));
        }
        else if (VhIsKnownColorType(display))
        {
            c = VhConvertColor(display, c);
            info.colorSpace += "/" + VhColorTypeName(c.GetType());
        }
        else
        {
            c = VhConvertColor(VhColorTypeLab, c);
            info.colorSpace += "/Lab";
            // Set here without the fixed-width flag, so the general formatting further down is
            // skipped.
            info.values = VhFormatColor(c, nullptr, 0);
        }
    }

    for (int32_t k = 0; k < m.GetRows(); ++k)
    {
        const VhString channel = VhReadChannelName(db, k);
        if (channel.IsEmpty()) continue;
        if (!info.channelNames.IsEmpty()) info.channelNames += ", ";
        info.channelNames += channel;
    }
    if (info.values.IsEmpty()) info.values = VhFormatColor(c, nullptr, VhFormatColorFixedWidth);

    if (db && db->HasKey(".CxF/SpotInk"))
        info.name = db->GetString(".CxF/SpotInk/Name", "") + " " +
                    db->GetString(VhSampleKey(4, i), "") + "% " + "Background=" +
                    db->GetString(VhSampleKey(5, i), "");
    else
        info.name = VhGetIndexedKeyword(db, "SAMPLE_NAME", i);

    // The shown type decides, not the type of the block, so spectra shown as Lab get no coverage.
    const bool ink = VhIsInkColorType(c.GetType());
    if (!info.name.IsEmpty() && c.GetSize() == 1 && ink) info.colorSpace = "Percentage";
    if (c.GetSize() > 1 && ink)
    {
        // A patch of 60, 40, 40 and 20 gives TAC=160.0%.
        double sum = 0;
        for (int32_t k = 0; k < c.GetSize(); ++k)
            sum += c.Get(k);
        info.coverage = VhString::Format("TAC=%.1f%%", sum);
    }

    // Two CIE colours are compared with the E76 formula even when their types differ. Other
    // colours are compared only when the types are equal and the reference has entries; otherwise
    // the field stays empty.
    if (VhIsCIEColorType(c.GetType()) && VhIsCIEColorType(ref.GetType()))
        info.difference =
            "dE=" + VhString::Format("%.1f", VhColorDifference(VhColorDifference::E76)
                                                 .Difference(ref, c));
    else if (ref.GetType() == c.GetType() && ref.GetSize() > 0)
        info.difference =
            "d=" + VhString::Format("%.1f", VhColorDifference(VhColorDifference::Raw)
                                                .Difference(ref, c));
    return info;
}

VhString VhPatchInfoText(int32_t i, const VhMatrix& m, const VhDataBase* db)
{
    VhPatchInfo info;
    VhMakePatchInfo(info, i, m, VhColorTypeLab, VhVector(), db);
    if (info.label.IsEmpty()) return info.summary;
    VhString text = "Patch " + info.label;
    if (!info.name.IsEmpty()) text += " (" + info.name + ")";
    text += ": ";
    if (!info.colorSpace.IsEmpty()) text += info.colorSpace + " ";
    text += info.values;
    if (!info.coverage.IsEmpty() && info.values.CountTokens(false, " ") > 1)
        text += " (" + info.coverage + ")";
    return text;
}
