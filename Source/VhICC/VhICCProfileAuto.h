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
    // The transform sampled into an 'mft2' 'A2B0' tag with the given entries of its input and
    // output curves: leading and trailing per-channel stages go into the curves, the rest into a
    // grid of VhLinkGridSize (inputs, quality) points per input channel (a positive quality is
    // the point count). The header's colour space and connection space become the transform's
    // source and destination types; the class is 'abst' between two CIE types, else 'link' with
    // an empty 'pseq' tag when there is none. A transform without channel types, a grid outside
    // 2..255 or entries outside 2..4096 are VhArgErr and leave the profile as it was.
    virtual void BuildFromTrafo(VhTrafo* trafo, int32_t quality, int32_t inputEntries,
                                int32_t outputEntries, VhProgress* progress);
    // A table from its three parts, each optional: the grid from the grid transform, the input
    // and output curves each from their transform alone (pass-through where a part is missing).
    // The source type is the first one the grid, input-curve and output-curve transforms name,
    // the destination type the first of the grid, output-curve and input-curve transforms; none
    // is VhArgErr. Fewer than 2 grid points or entries count as 2. Header as BuildFromTrafo.
    virtual void BuildFromParts(VhTrafo* grid, VhTrafo* inputCurves, VhTrafo* outputCurves,
                                int32_t gridPoints, int32_t inputEntries, int32_t outputEntries,
                                VhProgress* progress);

private:
    void SetLinkHeader(VhColorType src, VhColorType dst);
};
