/*
 * Turns a forward model into a search-based inverse: the model, followed by a converter into the
 * colour type the metric compares in, is sampled into a table, and the search runs on that table.
 * The separation route wraps the model so that it takes CMY, sends the wrapped list through the
 * same builder and appends the separation steps to what comes back. A sample passed along carries
 * the table, its compared type and then the start grids from one call to the next.
 */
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
#include "VhThread.h"
#include "VhTrafoList.h"

#include <vector>

namespace
{
using ModelForWorker = std::function<VhObjectPtr<VhTrafoList>()>;

// The link samples the model on every worker that listForWorker gives a copy of the list for;
// each copy answers as the list, so the nodes are those of one thread.
void LinkForward(VhLinkGenericTrafo& link, VhTrafoList* list, VhColorType colour,
                 VhColorType compared, const ModelForWorker& listForWorker)
{
    const auto forwardOf = [&](VhTrafoList* model)
    {
        VhObjectPtr<VhTrafoList> forward(
            new VhTrafoList(model, nullptr, nullptr, nullptr, nullptr, nullptr, false), true);
        forward->Append(new VhDefaultColorTrafo(colour, compared), true);
        return VhObjectPtr<VhTrafo>(forward.Get());
    };
    std::vector<VhObjectPtr<VhTrafo>> chains{forwardOf(list)};
    for (int32_t w = 1; listForWorker && w < VhProcessorCount(); ++w)
    {
        const VhObjectPtr<VhTrafoList> own = listForWorker();
        // A null copy drops the copies gathered so far as well, leaving only the caller's list to
        // be sampled. With 8 processors and a copy each time there are 8 chains: the list and
        // seven copies.
        if (!own.Get())
        {
            chains.resize(1);
            break;
        }
        chains.push_back(forwardOf(own.Get()));
    }
    link.LinkTrafoSplit(chains, 0, nullptr);
}

VhTrafoList* BuildPlainInverse(VhTrafoList* list, int32_t metric, VhInverseSample* sample,
                               const ModelForWorker& listForWorker)
{
    if (!list) VH_THROW_MSG(VhArgErr, "an inverse needs a forward device model");
    const VhColorType device = list->GetSrcType();
    const VhColorType colour = list->GetDstType(0);
    // A negative metric becomes Auto here just to pick the compared type. Colours outside the CIE
    // types are compared as they are.
    const VhColorType compared =
        VhIsCIEColorType(colour)
            ? VhColorDifference(metric >= 0 ? metric : VhColorDifference::Auto).GetColorType(colour)
            : colour;
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    // A kept table serves only if its compared type matches. Otherwise the model is sampled
    // afresh, and the sample, which already holds a link, stays as it was.
    auto* sampled =
        sample && sample->link.Get() && sample->compared == compared
            ? static_cast<VhLinkGenericTrafo*>(sample->link->CastTo("VhLinkGenericTrafo"))
            : nullptr;
    // Linking through the kept table at its own grid size evaluates the table, not the model, and
    // still gives this inverse a link of its own.
    if (sampled)
        link->LinkTrafo(sampled, sampled->GetEngine().GetGridPoints(), nullptr);
    else
    {
        LinkForward(*link, list, colour, compared, listForWorker);
        if (sample && !sample->link.Get())
        {
            sample->link = VhObjectPtr<VhTrafo>(link.Get());
            sample->compared = compared;
        }
    }

    VhObjectPtr<VhInvColorTrafoEx> inverse(new VhInvColorTrafoEx, true);
    inverse->SetRefTrafo(link.Get(), false);
    inverse->SetMetric(metric);
    if (sample && sample->link.Get() && sample->compared == compared)
    {
        // The call that stored the table passes here too: it prepares the grids once, then takes
        // them over in the same way as later calls.
        if (!sample->startSearch.Get())
        {
            VhObjectPtr<VhInvColorTrafoEx> prepared(new VhInvColorTrafoEx, true);
            prepared->SetRefTrafo(link.Get(), false);
            prepared->PrepareStartSearch(0);
            sample->startSearch = prepared;
        }
        inverse->SetStartSearchFrom(sample->startSearch.Get());
    }
    if (VhIsDeviceColorType(device) && VhIsCIEColorType(colour))
    {
        // The dark colour is computed by the model itself, not read from the table.
        const VhVector darkValue = VhDefaultColor(device, VhBlackAllInks);
        inverse->SetDarkColour(list->Apply(darkValue), darkValue);
    }
    auto* result = new VhTrafoList;
    // The guard holds the creation reference, so a throw in an Append releases the list. Retain
    // adds the caller's reference before the guard drops its own; without it the returned pointer
    // would dangle.
    VhObjectPtr<VhTrafoList> guard(result, true);
    result->Append(new VhDefaultColorTrafo(colour, compared), true);
    result->Append(inverse.Get(), false);
    result->Append(new VhDefaultColorTrafo(device, device), true);
    result->Retain();
    return result;
}
} // namespace

VhTrafoList* VhBuildPlainInverse(VhTrafoList* list, int32_t metric, VhInverseSample* sample)
{
    return BuildPlainInverse(list, metric, sample, sample ? sample->modelForWorker : nullptr);
}

VhTrafoList* VhBuildSeparationInverse(VhTrafoList* list, int32_t metric, VhTrafo* separation,
                                      VhTrafo* generation, VhInverseSample* sample)
{
    if (!list) VH_THROW_MSG(VhArgErr, "an inverse needs a forward device model");
    // On this path a generation passed along is neither checked nor set up.
    if (list->GetSrcDim() <= 3 && !separation) return VhBuildPlainInverse(list, metric, sample);
    if (generation)
    {
        // The generation answers as a plain transform, so only its C++ type tells it apart.
        auto* generator = dynamic_cast<VhMultvEradeGeneration*>(generation);
        if (!generator)
            VH_THROW_MSG(VhArgErr, "the multicolour generation of an inverse must be a "
                                   "VhMultvEradeGeneration");
        // Has to come before the sampling below: the composite runs through the generation, so the
        // table would otherwise hold answers from before the setup.
        generator->SetupFromDevice(list);
    }
    const VhColorType device = list->GetSrcType();
    // Separation and generation are shared by the workers, as the inverses made here share them.
    const auto compositeOf = [=](VhTrafoList* model)
    {
        // The wrapped list goes from CMY through separation, generation and device value to the
        // model's colour. The builder therefore searches CMY, whatever the number of device
        // channels.
        VhObjectPtr<VhTrafoList> composite(new VhTrafoList, true);
        composite->Append(new VhDefaultColorTrafo(VhColorTypeCMY, VhColorTypeCMY), true);
        composite->Append(separation, false);
        composite->Append(generation, false);
        composite->Append(new VhDefaultColorTrafo(0, device), true);
        composite->Append(model, false);
        return composite;
    };
    const VhObjectPtr<VhTrafoList> composite = compositeOf(list);
    ModelForWorker compositeForWorker;
    // Capturing by reference works because the function is called only while BuildPlainInverse
    // runs. A null model is passed on as null, which makes LinkForward fall back to one thread.
    if (sample && sample->modelForWorker)
        compositeForWorker = [&]
        {
            const VhObjectPtr<VhTrafoList> model = sample->modelForWorker();
            return model.Get() ? compositeOf(model.Get()) : VhObjectPtr<VhTrafoList>();
        };
    VhTrafoList* result = BuildPlainInverse(composite.Get(), metric, sample, compositeForWorker);
    VhObjectPtr<VhTrafoList> guard(result, true);
    // The search ends at CMY, so the steps that preceded the model in the composite follow here.
    // Both chains must stay the same, or the device values would not belong to the colour that was
    // searched.
    result->Append(separation, false);
    result->Append(generation, false);
    result->Append(new VhDefaultColorTrafo(0, device), true);
    result->Retain();
    return result;
}
