/*
 * Works out which device channels act as cyan, magenta, yellow and black, and measures how one
 * channel's tone builds up. Channels are probed by sending their solids through a model, or roles
 * are read from chart patches; either way the four roles end in SetCMYKOrder, which completes them
 * to a full permutation. The ramp measurement stands apart: it keeps no state and compares each
 * step with the paper and solid of the same transform.
 */
#include "VhChannelAnalysis.h"

#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"

#include <algorithm>
#include <vector>

namespace
{
// The colour of the solid of device channel i through the model.
VhVector SolidThrough(VhTrafo& model, int32_t channel)
{
    const VhColorType type = model.GetSrcType();
    const VhVector solid = VhChannelColor(type, channel);
    // An empty vector means the colour type has no such channel, so the model is not applied to
    // it.
    if (solid.GetSize() == 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("model input %s has no channel %d",
                                                VhColorTypeName(type).CStr(), channel)
                                   .CStr());
    return model.Apply(solid);
}
} // namespace

void VhColorOrderTrafo::SetCMYKOrder(int32_t cyan, int32_t magenta, int32_t yellow, int32_t black)
{
    // The table has at least four entries and grows to hold the highest role: black on channel 5
    // gives six entries.
    const int32_t roles[4] = {cyan, magenta, yellow, black};
    int32_t size = 4;
    for (int32_t role : roles)
        size = std::max(size, role + 1);
    std::vector<int32_t> table(size_t(size), -1);
    std::vector<bool> placed(size_t(size), false);
    for (int32_t j = 0; j < 4; ++j)
    {
        const int32_t channel = roles[j];
        // A missing role keeps its -1 here, which marks the entry for the fill below.
        if (channel < 0) continue;
        // A channel named twice would leave another channel without a place.
        if (placed[size_t(channel)])
            VH_THROW_MSG(VhArgErr,
                         VhString::Format("device channel %d has two ink roles", channel).CStr());
        table[size_t(j)] = channel;
        placed[size_t(channel)] = true;
    }
    // Unplaced channels fill the empty entries in increasing order. Roles 2, 0, -1, 3 give the
    // table 2, 0, -1, 3, and channel 1 then takes entry 2. Because no channel is placed twice,
    // there are as many empty entries as unplaced channels, so free stays inside the table.
    size_t free = 0;
    for (int32_t channel = 0; channel < size; ++channel)
    {
        if (placed[size_t(channel)]) continue;
        while (table[free] >= 0)
            ++free;
        table[free] = channel;
    }
    // The old order is dropped only after the duplicate check, so a rejected call leaves it
    // unchanged.
    Clear();
    for (int32_t j = 0; j < size; ++j)
        SetChannel(j, table[size_t(j)]);
    Trim();
}

void VhColorOrderTrafo::SetOrderFromTrafo(VhTrafo* model)
{
    // Clearing comes first, so an exception while the roles are sought leaves no order rather than
    // the previous one.
    Clear();
    if (!model) return;
    int32_t roles[4];
    VhFindCMYKChannels(model, &roles[0], &roles[1], &roles[2], &roles[3]);
    SetCMYKOrder(roles[0], roles[1], roles[2], roles[3]);
}

void VhColorOrderTrafo::SetOrderFromData(const VhMatrix& device, const VhMatrix& measured)
{
    if (measured.GetCols() != device.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device values but %d measured colours",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    if (device.GetCols() <= 0) VH_THROW_MSG(VhArgErr, "no patches to find the ink channels in");
    int32_t roles[4];
    VhFindChartCMYKChannels(device, measured, &roles[0], &roles[1], &roles[2], &roles[3]);
    SetCMYKOrder(roles[0], roles[1], roles[2], roles[3]);
}

void VhFindCMYKChannels(VhTrafo* model, int32_t* cyan, int32_t* magenta, int32_t* yellow,
                        int32_t* black)
{
    if (!model) VH_THROW_MSG(VhArgErr, "no model to find the ink channels of");
    const int32_t n = model->GetSrcDim();
    VhMatrix solids(3, n, VhColorTypeLab);
    // Solids are converted to Lab so that the roles are judged in one colour space, whatever type
    // the model returns.
    for (int32_t i = 0; i < n; ++i)
        solids.SetColumn(i, VhConvertColor(VhColorTypeLab, SolidThrough(*model, i)));
    VhFindCMYKChannelsFromSolids(solids, cyan, magenta, yellow, black);
}

int32_t VhFindHueSector(VhTrafo* model, const VhVector& color)
{
    if (!model) VH_THROW_MSG(VhArgErr, "no model to find the hue sector in");
    return VhHueSectorOfColor(SolidThrough(*model, 0), SolidThrough(*model, 1),
                              SolidThrough(*model, 2), color);
}

void VhCalcRampToneValues(int32_t channel, VhTrafo* trafo, const VhVector& nominal,
                          VhVector& values, int32_t method)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to measure a tone ramp through");
    const int32_t count = values.GetSize();
    // Surplus nominal values are ignored; too few would be read past their end.
    if (nominal.GetSize() > 0 && nominal.GetSize() < count)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d nominal values for a ramp of %d steps",
                                                     nominal.GetSize(), count)
                                        .CStr());
    const VhColorType type = trafo->GetSrcType();
    const VhVector white = VhWhiteColor(type);
    const VhVector solid = VhChannelColor(type, channel);
    if (solid.GetSize() == 0)
        VH_THROW_MSG(VhIndexError, VhString::Format("channel %d outside the transform's %s input",
                                                    channel, VhColorTypeName(type).CStr())
                                       .CStr());
    const VhVector paper = trafo->Apply(white);
    const VhVector full = trafo->Apply(solid);
    // Steps lie on the line from white to solid, so p = 0 gives white and p = 1 the solid,
    // whatever device values white has.
    const VhVector ink = VhSubtractVectors(solid, white);
    VhColorDifference difference(VhColorDifference::Auto);
    for (int32_t j = 0; j < count; ++j)
    {
        // A ramp of one step stands at the paper.
        const double p =
            nominal.GetSize() > 0 ? nominal[j] : (count > 1 ? double(j) / (count - 1) : 0.0);
        const VhVector color = trafo->Apply(VhAddVectors(white, VhScaleVector(p, ink)));
        double value = 0.0;
        if (method == 1)
            value = VhToneValueIncreaseXYZ(paper, full, color, p, channel);
        else if (method == 2)
            value = VhToneValueIncreaseDensity(paper, full, color, p, channel);
        else
        {
            // With distances 30 to paper and 20 to the solid, the tone is 30 / 50 = 0.6; at a
            // nominal 0.5 the value is 0.1.
            const double toPaper = difference.Difference(color, paper);
            const double toSolid = difference.Difference(color, full);
            // Paper, solid and step all alike: no tone to measure.
            value = toPaper + toSolid > 0.0 ? toPaper / (toPaper + toSolid) - p : 0.0;
        }
        values[j] = value;
    }
}
