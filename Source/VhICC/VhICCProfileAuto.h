#pragma once

#include "VhICCProfile.h"

#include <cstdint>

class VhProgress;
class VhTrafo;

// The profile the engine computes as a link or an abstract profile from a transform; a plain
// profile until it is built.
class VhICCProfileAuto : public VhICCProfile
{
public:
    // The transform sampled into an 'mft2' 'A2B0' tag of grid points per input channel and the
    // given entries of its identity input and output curves. The header's colour space and
    // connection space become the transform's source and destination types; the class is 'abst'
    // between two CIE types, else 'link' with an empty 'pseq' tag when there is none. A
    // transform without channel types, a grid outside 2..255 or entries outside 2..4096 are
    // VhArgErr.
    virtual void BuildFromTrafo(VhTrafo* trafo, int32_t grid, int32_t inputEntries,
                                int32_t outputEntries, VhProgress* progress);
};
