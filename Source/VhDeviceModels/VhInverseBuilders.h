#pragma once

#include "VhObjectPtr.h"
#include "VhPlainInverse.h"
#include "VhTrafo.h"

#include <cstdint>
#include <vector>

class VhInvColorTrafo;
class VhLinkGenericTrafo;
class VhProgress;
class VhTrafo;
class VhTrafoList;

// The colour-to-device direction of a forward device model (a list from device values to
// colours), chosen by the device's channel count and the separation given. The caller takes over
// one reference of the result. A negative metric keeps the inverse's default.
//
// Devices of more than four channels without a multicolour generation (and four without a
// separation) get the CIE-driven separation inverse over a fast ink model of the list. A sample
// (see VhInverseSample) lets further inverses of the same arguments copy the first one's.
VhTrafo* VhCreateInverseTrafo(VhTrafoList* list, int32_t metric, VhTrafo* separation,
                              VhTrafo* generation, VhInverseSample* sample = nullptr);
// count inverses (at least one) as VhCreateInverseTrafo makes them, one for each worker of a
// divided search: the model is sampled once, or not at all when the sample given holds it. Each
// holds the same tables, so they answer alike.
std::vector<VhObjectPtr<VhTrafo>> VhCreateInverseTrafos(VhTrafoList* list, int32_t metric,
                                                        VhTrafo* separation, VhTrafo* generation,
                                                        int32_t count,
                                                        VhInverseSample* sample = nullptr);
VhTrafo* VhBuildCIESeparationInverse(VhTrafoList* list, int32_t metric, VhTrafo* separation);

// Samples a chain that ends with the inverse into a link, grid by grid from coarse to fine:
// every node of a finer grid starts its search from the value interpolated from the coarser one.
// The inverse's steps, error limit and start value are back as they were afterwards. Null for a
// null chain or inverse. Chains from device values start their nodes from a colour model fitted to
// the chain on the coarse grid (the first fifth of the progress).
VhLinkGenericTrafo* VhLinkInverseTrafo(VhTrafo* chain, VhInvColorTrafo* inverse, int32_t quality,
                                       VhProgress* progress);

// A chain ending with its inverse, for one worker of a divided link: the searches keep state in
// the inverse and the members that steer it, so no two workers share them.
struct VhLinkInverseWorker
{
    VhObjectPtr<VhTrafo> chain;
    VhInvColorTrafo* inverse = nullptr;
};

// As above, with the fit's samples and the searches of each grid in pieces over the workers (one
// worker each); the chains must be built alike, and the link is then that of the first alone.
VhLinkGenericTrafo* VhLinkInverseTrafo(const std::vector<VhLinkInverseWorker>& workers,
                                       int32_t quality, VhProgress* progress);
