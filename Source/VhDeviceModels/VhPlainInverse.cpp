#include "VhPlainInverse.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInvColorTrafo.h"
#include "VhLinkGenericTrafo.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

VhTrafoList* VhBuildPlainInverse(VhTrafoList* list, int32_t metric, VhInverseSample* sample)
{
    if (!list) VH_THROW_MSG(VhArgErr, "an inverse needs a forward device model");
    const VhColorType device = list->GetSrcType();
    const VhColorType colour = list->GetDstType(0);
    const VhColorType compared =
        VhIsCIEColorType(colour)
            ? VhColorDifference(metric >= 0 ? metric : VhColorDifference::Auto).GetColorType(colour)
            : colour;
    VhObjectPtr<VhTrafoList> forward(
        new VhTrafoList(list, nullptr, nullptr, nullptr, nullptr, nullptr, false), true);
    forward->Append(new VhDefaultColorTrafo(colour, compared), true);
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    auto* sampled =
        sample && sample->link.Get() && sample->compared == compared
            ? static_cast<VhLinkGenericTrafo*>(sample->link->CastTo("VhLinkGenericTrafo"))
            : nullptr;
    if (sampled)
        link->LinkTrafo(sampled, sampled->GetEngine().GetGridPoints(), nullptr);
    else
    {
        link->LinkTrafo(forward.Get(), 0, nullptr);
        if (sample && !sample->link.Get())
        {
            sample->link = VhObjectPtr<VhTrafo>(link.Get());
            sample->compared = compared;
        }
    }

    VhObjectPtr<VhInvColorTrafoEx> inverse(new VhInvColorTrafoEx, true);
    inverse->SetRefTrafo(link.Get(), false);
    inverse->SetMetric(metric);
    if (VhIsDeviceColorType(device) && VhIsCIEColorType(colour))
    {
        const VhVector darkValue = VhDefaultColor(device, VhBlackAllInks);
        inverse->SetDarkColour(list->Apply(darkValue), darkValue);
    }
    auto* result = new VhTrafoList;
    VhObjectPtr<VhTrafoList> guard(result, true);
    result->Append(new VhDefaultColorTrafo(colour, compared), true);
    result->Append(inverse.Get(), false);
    result->Append(new VhDefaultColorTrafo(device, device), true);
    result->Retain();
    return result;
}

VhTrafoList* VhBuildSeparationInverse(VhTrafoList* list, int32_t metric, VhTrafo* separation,
                                      VhTrafo* generation, VhInverseSample* sample)
{
    if (!list) VH_THROW_MSG(VhArgErr, "an inverse needs a forward device model");
    if (list->GetSrcDim() <= 3 && !separation) return VhBuildPlainInverse(list, metric, sample);
    if (generation)
    {
        // The generation answers as a plain transform, so only its C++ type tells it apart.
        auto* generator = dynamic_cast<VhMultvEradeGeneration*>(generation);
        if (!generator)
            VH_THROW_MSG(VhArgErr, "the multicolour generation of an inverse must be a "
                                   "VhMultvEradeGeneration");
        generator->SetupFromDevice(list);
    }
    const VhColorType device = list->GetSrcType();
    VhObjectPtr<VhTrafoList> composite(new VhTrafoList, true);
    composite->Append(new VhDefaultColorTrafo(VhColorTypeCMY, VhColorTypeCMY), true);
    composite->Append(separation, false);
    composite->Append(generation, false);
    composite->Append(new VhDefaultColorTrafo(0, device), true);
    composite->Append(list, false);
    VhTrafoList* result = VhBuildPlainInverse(composite.Get(), metric, sample);
    VhObjectPtr<VhTrafoList> guard(result, true);
    result->Append(separation, false);
    result->Append(generation, false);
    result->Append(new VhDefaultColorTrafo(0, device), true);
    result->Retain();
    return result;
}
