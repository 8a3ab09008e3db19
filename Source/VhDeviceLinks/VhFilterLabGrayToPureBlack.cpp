/*
 * Replaces near-neutral entries in a profile's PCS-to-device tables by pure black, by the output
 * of a black-only link or by equal channels. SetProfile fixes the pure black first. Run then
 * stores the flags, builds the link where it is wanted and passes three tables to FilterGrid, with
 * FilterGridValue as the replacement rule. That rule reads the flags, the pure black and the link
 * as members, so SetProfile has to come before Run.
 */
#include "VhFilterLabGrayToPureBlack.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhProgress.h"

namespace
{
// Below this chroma a PCS colour counts as neutral; within this lightness of 0 as black.
constexpr double kGrayFilterChroma = 2.0;
constexpr double kGrayFilterBlackLightness = 2.0;
// The black-only link's rendering intent and the black ink it may use.
constexpr int32_t kGrayFilterLinkIntent = 28;
constexpr double kGrayFilterBlackTotal = 100.0;
} // namespace

void VhFilterLabGrayToPureBlack::SetProfile(VhICCProfile* profile, bool adopt)
{
    if (!profile) VH_THROW_MSG(VhPtrInvalid, "The grey filter needs a profile");
    VhFilterICCProfile::SetProfile(profile, adopt);
    const VhColorType space = profile->GetHeader().colorSpace;
    if (space != VhColorTypeRGB)
    {
        m_PureBlack = VhDefaultColor(space, VhBlackInkOnly);
        return;
    }
    VhVector black;
    profile->GetBlackDeviceValue(black, 0, nullptr);
    const double mean = black.Mean();
    // Fill writes into the vector itself, so it first gets storage of its own. A black of (12, 6,
    // 9) has the mean 9 and becomes (9, 9, 9).
    black.Unshare();
    black.Fill(mean);
    m_PureBlack = black;
}

VhVector& VhFilterLabGrayToPureBlack::FilterGridValue(VhVector& out, const VhVector& input,
                                                      const VhVector& value)
{
    out = VhVector();
    if (!VhIsCIEColorType(input.GetType())) return out;
    const VhVector lch = VhConvertColor(VhColorTypeLCh, input);
    if (lch[1] >= kGrayFilterChroma) return out;
    // Both limits are exclusive. With both flags set, a neutral of lightness 1.5 ends here as pure
    // black, while one of lightness 2 goes on to the grey step.
    if ((m_Flags & PureBlackFlag) && lch[0] > -kGrayFilterBlackLightness &&
        lch[0] < kGrayFilterBlackLightness)
    {
        out = m_PureBlack;
        return out;
    }
    if (!(m_Flags & GrayToBlackFlag)) return out;
    if (m_BlackLink.Get())
    {
        out = m_BlackLink->Apply(value);
        return out;
    }
    if (value.GetSize() > 2)
    {
        out = value.Unshared();
        // Only the first three channels are averaged: (120, 126, 132) becomes (126, 126, 126).
        const double mean = value.Mean(0, 2);
        for (int32_t i = 0; i < 3; ++i)
            out[i] = mean;
    }
    return out;
}

void VhFilterLabGrayToPureBlack::Run(int32_t flags, VhProgress* progress)
{
    m_Flags = flags;
    // A link from an earlier run belongs to that run's flags and profile, so it goes before the
    // return below can be taken.
    m_BlackLink = VhObjectPtr<VhDeviceLinkTrafo>();
    VhICCProfile* profile = GetProfile();
    if (!profile) return;
    if ((flags & GrayToBlackFlag) && VhColorTypeChannels(profile->GetHeader().colorSpace) > 3)
    {
        VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
        link->SetLinkType(17);
        link->SetRenderingIntents(kGrayFilterLinkIntent, 0, 0.0);
        link->SetSource(profile, nullptr, false);
        link->SetDestination(profile, nullptr, false);
        link->SetInkLimits(m_PureBlack, kGrayFilterBlackTotal, 1);
        VhSubProgress building(progress, 0.0, 0.4);
        link->Build(&building);
        // Stored only after Build has returned, so an exception there leaves no half-built link
        // for FilterGridValue.
        m_BlackLink = link;
    }
    const uint32_t tables[] = {VhICCSigB2A0, VhICCSigB2A1, VhICCSigB2A2};
    const double ends[] = {0.6, 0.8, 1.0};
    double start = 0.4;
    for (int32_t i = 0; i < 3; ++i)
    {
        VhSubProgress filtering(progress, start, ends[i]);
        FilterGrid(tables[i], true, &filtering);
        start = ends[i];
    }
}
