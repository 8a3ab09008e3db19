#pragma once

#include "VhColorType.h"
#include "VhICCProfile.h"

#include <cstdint>

class VhICCLutTag;
class VhMatrix;
class VhProgress;
class VhTrafo;
class VhTrafoList;

// A device link ('link'): colour space is the link's source type, PCS its destination type.
// Apart from its class it is a plain profile; what it adds are the tags that record the profiles
// it links and the builders of its single table.
class VhICCProfileLink : public VhICCProfile
{
public:
    VhICCProfileLink();

    // A new empty profile sequence description ('pseq'), replacing one there is.
    virtual void AddSequenceDescTag();
    // A new 'psid' with one entry (profile ID and description) per profile given, in argument
    // order. Without any profile nothing changes and the answer is 0; else the number of entries.
    virtual int32_t SetSequenceIdTag(VhICCProfileBasic* first, VhICCProfileBasic* second,
                                     VhICCProfileBasic* third);
    // A new 'psid' with one entry per path that names a file, its text the file name and a zero
    // profile ID; nothing when none does.
    virtual void SetSequenceIdTagFromFiles(const VhString& first, const VhString& second,
                                           const VhString& third);

    // The transform sampled into 'A2B0': its leading and trailing per-channel stages go into the
    // curves. With split, a link between two equal device types also moves the transform's own
    // channel response into the output curves, so that the grid holds only what the channels do
    // together. The header's colour space and PCS become the transform's two types.
    virtual void BuildFromTrafo(VhTrafo* trafo, int32_t inputEntries, int32_t outputEntries,
                                int32_t gridPoints, bool split, VhProgress* progress);
    // The transform sampled into 'A2B0' in the layout of another version-2 table: that table's
    // input and output curves (sampled to the given entries) and its grid, each node sampled at
    // the device value the curves place it on, so that a transform that is that table gives its
    // nodes back. A layout of other channel counts, or of no version-2 table, is VhArgErr.
    virtual void BuildFromTrafoInLayout(VhTrafo* trafo, VhICCLutTag& layout, int32_t inputEntries,
                                        int32_t outputEntries, VhProgress* progress);
    // A link from paired samples (device values of the source type per column of input, the
    // matching device values of the destination type in output): a colour model of the pairs,
    // its grid nodes placed where the input samples gather; device pairs are interpolated
    // between their neighbours, so that a colour moves only as far as the pairs around it do. An
    // exception transform sees each input value as it entered and corrects the model's result.
    // With split, data between equal device types that per-channel curves explain give curves
    // only and an identity grid (without an exception, which needs the grid); other data keep
    // fitted curves in the output tables and the rest in the grid, unless the curves miss the
    // pairs more than no curves do.
    virtual void BuildFromData(const VhMatrix& input, const VhMatrix& output, VhTrafo* exception,
                               int32_t inputEntries, int32_t outputEntries, int32_t gridPoints,
                               bool split, VhProgress* progress);
};

// The class of the links the engine computes from paired data; the same interface.
class VhICCDeviceProfileLink : public VhICCProfileLink
{
};

// The table filling every computed link and abstract profile shares: a new 'mft2' 'A2B0' of the
// channel counts of src and dst, sized and reset to pass-through, its input curves, grid and
// output curves sampled from the three lists (each normalised here; null or empty leaves that
// part pass-through; gridFirst fills the grid before the curves), then put into the profile in
// place of an older one. Entries outside 2..4096, a grid outside 2..255 or beyond what a profile
// can hold are VhArgErr, before anything changes.
void VhFillLinkTable(VhICCProfileBasic& profile, VhColorType src, VhColorType dst,
                     VhTrafoList* input, VhTrafoList* middle, VhTrafoList* output,
                     int32_t inputEntries, int32_t outputEntries, int32_t gridPoints,
                     bool gridFirst, VhProgress* progress);
