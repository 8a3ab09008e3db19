#pragma once

#include "VhInvColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"

#include <cstdint>
#include <functional>

class VhTrafoList;

// The lookup-table sample of a forward model an inverse searches. Sampling takes most of an
// inverse's making, so further inverses of the same model (one per worker) copy the first one's
// sample instead: pass one of these, empty, to every such call.
struct VhInverseSample
{
    VhObjectPtr<VhTrafo> link;
    // The colour type the link answers in, the one its metric compares in.
    VhColorType compared = 0;
    // A copy of the forward model, with state of its own, for another worker: with one, the
    // sample is made on every processor; empty, or answering null, keeps it on one thread.
    std::function<VhObjectPtr<VhTrafoList>()> modelForWorker;
    // The grids the searches start from, sampled from the link once: every inverse of the link
    // takes a copy, since a search keeps its state in them.
    VhObjectPtr<VhInvColorTrafoEx> startSearch;
};

// Inverses of a forward device model (a list from device values to colours) whose searches run on
// a lookup-table sample of the model, not on the model. The caller takes over one reference of
// the list returned. A negative metric keeps the inverse's default. With a sample, the inverse
// searches a copy of the one kept there, which must come from the same list, separation and
// generation; one of a metric that compares in another colour type is left alone, and an empty
// sample keeps the one made.

// Colour -> device values by a search over the device channels: a list of the converter into the
// metric's colour type, the inverse and a converter into the device type.
VhTrafoList* VhBuildPlainInverse(VhTrafoList* list, int32_t metric,
                                 VhInverseSample* sample = nullptr);
// Colour -> CMY by a search, then CMY -> device values through the separation (and the
// multicolour generation): for devices of more than three channels. Without a separation, three
// channels or fewer give the plain inverse. The generation, a VhMultvEradeGeneration (else
// VhArgErr), is set up from the forward model first: it is changed for good.
VhTrafoList* VhBuildSeparationInverse(VhTrafoList* list, int32_t metric, VhTrafo* separation,
                                      VhTrafo* generation, VhInverseSample* sample = nullptr);
