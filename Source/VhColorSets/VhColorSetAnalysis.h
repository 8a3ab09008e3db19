#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

// Questions asked of a colour set (one patch per column) or of a chart pair: a device matrix and
// a measurement matrix whose column j describes the same patch. Nothing is kept between calls.

// Flags of VhClassifyColor.
constexpr uint32_t VhPatchOneInk = 0x1;
constexpr uint32_t VhPatchPrimary = 0x2;
constexpr uint32_t VhPatchTwoInks = 0x4;
constexpr uint32_t VhPatchTwoInksWithBlack = 0x8;
constexpr uint32_t VhPatchThreeInksWithBlack = 0x10;
constexpr uint32_t VhPatchAllAtEnds = 0x20;
constexpr uint32_t VhPatchSomeAtEnds = 0x40;
constexpr uint32_t VhPatchNeutral = 0x80;
constexpr uint32_t VhPatchWhite = 0x100;
constexpr uint32_t VhPatchEdge = 0x200;
constexpr uint32_t VhPatchLowAndHigh = 0x400;
constexpr uint32_t VhPatchSolid = 0x800;
constexpr uint32_t VhPatchFirstThreeInks = 0x1000;
constexpr uint32_t VhPatchFirstFourInks = 0x2000;
constexpr uint32_t VhPatchBlack = 0x4000;

// The measured black and paper of a chart pair. With one patch or none the measurements alone
// decide (VhFindWhiteAndBlack); otherwise the black is the darkest by L* + C*/2 of the patches
// nearest to the device blacks, the paper the patch nearest to no ink.
void VhGetPaperAndBlack(const VhMatrix& device, const VhMatrix& measured, VhVector& black,
                        VhVector& paper);
// Column index of the solid that plays cyan, magenta, yellow and black, or -1; no two roles share
// a column. The matrix holds one Lab solid per device channel.
void VhFindCMYKChannelsFromSolids(const VhMatrix& solids, int32_t* cyan, int32_t* magenta,
                                  int32_t* yellow, int32_t* black);
void VhFindChartCMYKChannels(const VhMatrix& device, const VhMatrix& measured, int32_t* cyan,
                             int32_t* magenta, int32_t* yellow, int32_t* black);
// i in 0..2: the colour lies in the a*b* sector between primaries (i + 1) mod 3 and (i + 2) mod 3.
int32_t VhHueSectorOfColor(const VhVector& primary0, const VhVector& primary1,
                           const VhVector& primary2, const VhVector& color);
// The same with the measured solids of device channels 0, 1 and 2 as primaries.
int32_t VhFindChartHueSector(const VhMatrix& device, const VhMatrix& measured,
                             const VhVector& color);

uint32_t VhClassifyColor(const VhVector& color, double tolerance);
// Patches whose flags share a bit with the mask.
int32_t VhCountColorsOfClass(const VhMatrix& colors, uint32_t mask, double tolerance);
void VhSelectPatchesByClass(VhMatrix& outDevice, VhMatrix& outMeasured, const VhMatrix& device,
                            const VhMatrix& measured, uint32_t mask);

// Removes patches from a chart pair in place; the measurement matrix may be the device matrix.
class VhPatchFilter
{
public:
    VhPatchFilter(VhMatrix* device, VhMatrix* measured) : m_Device(device), m_Measured(measured) {}

    // A channel outside the device rows removes nothing.
    void RemoveOutsideRange(int32_t channel, double low, double high);
    // With an excluded mask, patches sharing a bit with it go; otherwise, with a required mask,
    // the patches sharing no bit with it go.
    void RemoveByClass(uint32_t required, uint32_t excluded, double tolerance);

private:
    // Removes the patches flagged by device column from both matrices; measured columns beyond
    // the device columns stay.
    void RemovePatches(const std::vector<bool>& removed);

    VhMatrix* m_Device;
    VhMatrix* m_Measured;
};

// Keeps the patches that lie in the smaller device space of the target type and gives the device
// matrix that type. Types that cannot nest are VhArgErr, with both matrices unchanged.
void VhExtractSubspaceColors(VhMatrix& device, VhMatrix& measured, VhColorType target);
// Keeps the patches that use none of the channels with a non-zero mask entry, then drops those
// channels; the device matrix gets the generic type of the remaining channel count.
void VhRemoveMaskedChannels(VhMatrix& device, VhMatrix& measured, const VhVector& mask);
// Patches with no other channel above 0.01 (paper included), by ascending value of the channel;
// unique keeps only the first patch of each value.
void VhFindChannelRamp(VhRefArray<int32_t>& ramp, const VhMatrix& device, int32_t channel,
                       bool unique);
void VhCountPatchKinds(const VhMatrix& device, int32_t* singleChannel, int32_t* surface,
                       int32_t* inner);
// Every corner of the device space has a patch nearer than 0.1.
bool VhHasAllCorners(const VhMatrix& device);
// Per channel (row) counts in bins over the nominal range of a known type, else over the row's
// own range. Fewer than one bin is VhArgErr.
VhMatrix& VhChannelHistogram(VhMatrix& out, const VhMatrix& colors, int32_t bins);
