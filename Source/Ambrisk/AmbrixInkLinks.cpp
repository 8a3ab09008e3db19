/*
 * Makes two kinds of ink profile from options, without reading measured samples: one limits the
 * ink per channel and in total, the other splits ink between channels. Each method sets up a
 * transform, has it sampled into a new profile and copies that to m_Profile. In the limit link the
 * colour type has to be known before the grid size, which is chosen from it. In the split link a
 * device model, if set, is attached behind the split as its linearization.
 */
#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfileAuto.h"
#include "VhICCProfileLink.h"
#include "VhInkLimitTrafo.h"
#include "VhInkSplitTrafo.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTrafoList.h"
#include "VhVector.h"

namespace
{
VhVector InkLinkNumbers(const VhString& text)
{
    VhVector numbers;
    numbers.Parse(text);
    return numbers;
}
} // namespace

void AmbrixProfiler::CalcInkLimitDeviceLink(VhProgress* progress)
{
    VhObjectPtr<VhICCDeviceProfileLink> link(new VhICCDeviceProfileLink, true);
    VhSubProgress sub(progress, 0.0, 1.0);
    ApplyHeaderOptions(*link);
    link->AddSequenceDescTag();

    // Only the exact text clips; anything else scales.
    VhObjectPtr<VhInkLimitTrafo> limit(
        GetOption("InkLimitMode", "0") == "clip"
            ? new VhInkLimitTrafo(400.0, VhVector())
            : static_cast<VhInkLimitTrafo*>(new VhScaledInkLimitTrafo(400.0)),
        true);
    const bool rgb = GetOption("InkLimitRGB", "0").ToLong() != 0;
    // The channel limits are ink percentages, also for an RGB link.
    const VhVector channels = InkLinkNumbers(GetOption("InkLimitChannel", "100 100 100 100"));
    limit->SetChannelLimits(channels);
    limit->SetTotalLimit(GetOption("InkTotal", "400").ToDouble());
    limit->SetInkMax(InkLinkNumbers(GetOption("InkMax", "100 100 100 100")));

    // Unless RGB is asked for, the number of channel limits decides the colour type: the default
    // "100 100 100 100" selects a four-channel type, and six limits would select a six-channel
    // one.
    const VhColorType type = rgb ? VhColorTypeRGB : VhDeviceColorType(channels.GetSize());
    limit->SetColorType(type);
    int32_t grid = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    CalcGridSizes(type, grid, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    link->BuildFromTrafo(limit.Get(), 256, 256, grid, true, &sub);
    m_Profile = *link;
}

void AmbrixProfiler::CalcInkSplitDeviceLink(VhProgress* progress)
{
    VhObjectPtr<VhInkSplitTrafo> split(new VhInkSplitTrafo, true);
    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    const bool preserve = GetOption("InkSplitPreserveChannels", "1").ToLong() != 0;

    const VhVector channels = InkLinkNumbers(GetOption("InkSplitChannels", ""));
    // The first two numbers name the channels of the split and each further pair gets a weight of
    // 1. "3 4 0 1 2" calls SetChannels with 3 and 4 and SetWeight with 0 and 1, and drops the 2.
    // With fewer than two numbers the split stays as constructed.
    if (channels.GetSize() >= 2)
    {
        split->SetChannels(int32_t(channels.GetValue(0)), int32_t(channels.GetValue(1)), preserve);
        // An incomplete last pair is ignored.
        for (int32_t i = 2; i + 1 < channels.GetSize(); i += 2)
            split->SetWeight(int32_t(channels.GetValue(i)), int32_t(channels.GetValue(i + 1)), 1.0);
    }
    if (m_DeviceModel)
    {
        // The model takes what the split puts out, so its source type must equal the split's
        // destination type. A mismatch throws before m_Profile is touched.
        if (m_DeviceModel->GetSrcType() != split->GetDstType(split->GetSrcType()))
            VH_THROW_MSG(VhArgErr,
                         VhString::Format("the device model (%s) is not of the split's output "
                                          "type (%s)",
                                          VhColorTypeName(m_DeviceModel->GetSrcType()).CStr(),
                                          VhColorTypeName(split->GetDstType(0)).CStr())
                             .CStr());
        split->SetLinearization(m_DeviceModel);
    }
    const VhVector curves = InkLinkNumbers(GetOption("InkSplitCurves", ""));
    // Six numbers make one call: two whole-number indices and four curve values. An incomplete
    // last group is skipped, so 13 numbers give two calls.
    for (int32_t i = 0; i + 5 < curves.GetSize(); i += 6)
        split->SetSplitCurves(int32_t(curves.GetValue(i)), int32_t(curves.GetValue(i + 1)),
                              curves.GetValue(i + 2), curves.GetValue(i + 3),
                              curves.GetValue(i + 4), curves.GetValue(i + 5));

    ApplyHeaderOptions(*profile);
    split->AppendToList(*chain);
    profile->BuildFromTrafo(chain.Get(), 2, 2, 256, progress);
    m_Profile = *profile;
}
