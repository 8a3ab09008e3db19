#pragma once

#include "VhMatrix.h"
#include "VhTrafoLutTrafo.h"
#include "VhVector.h"

#include <cstdint>

class VhProgress;

// Fit flags of VhColorLutTrafo beside the learning flags of the grid.
// Node values stay inside the nominal range of the measured colour type.
constexpr int32_t VhColorLutKeepInRange = 0x10000;
// Predictions and targets are brought into their colour range before they are compared, and the
// node range is widened by 5 % of its width on each side (2.5 % together with KeepInRange).
constexpr int32_t VhColorLutLimitColors = 0x20000;

// A lookup table sampled from a transform whose nodes can then be fitted to measured samples.
// A fit averages the corrections of every node weighted by the samples' shares (it always adds
// VhLearnWeightedMean) and interpolates multilinearly whatever kind the table evaluates with.
//
// Without masks a fit runs in stages by patch class (VhClassifyColor), so that the samples that
// pin the table's outside are not pulled by the many inside it: for device sources the cube
// corners first, then the surface with the corner nodes held, then every sample with all
// surface nodes held; for other sources the surface first, then (given at least 11 neutral
// samples) the neutrals with the surface nodes held, then the rest.
class VhColorLutTrafo : public VhTrafoLutTrafo
{
public:
    explicit VhColorLutTrafo(int32_t kind);
    VhColorLutTrafo& operator=(const VhColorLutTrafo&) = delete;

    VH_CAST_CLASS(VhColorLutTrafo, VhTrafoLutTrafo)

    // Fits the nodes to the samples (one per column); no samples change nothing. Range flags on
    // a measured type without nominal channel bounds are VhWrongDataType.
    // With a mask set the fit is a single pass under the caller's masks.
    int32_t Learn(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t flags) override;
    VhVector GetDifference(const VhVector& current, const VhVector& target) override;
    // Under a sample or target mask only samples whose device value or target has a class bit
    // of that mask take part.
    void LearnSample(const VhVector& in, const VhVector& target) override;
    // Nodes whose grid point has a class bit of the fixed-node mask keep their values.
    void AddToCorner(int32_t corner, double weight, const VhVector& delta) override;
    // The input range becomes the nominal range of the source colour type.
    int32_t Setup(int32_t srcDim, int32_t dstDim, VhColorType srcType, VhColorType dstType,
                  const VhRefArray<int32_t>& gridSizes, int32_t mode) override;

    // Class bits (VhPatch...) that select the samples and targets of a fit and the nodes it
    // leaves alone; all 0 (the start) is the staged fit.
    virtual void SetMasks(uint32_t sampleMask, uint32_t targetMask, uint32_t fixedNodeMask);

    // The bounds of node values of the last fit; empty before the first.
    const VhVector& GetValueMin() const { return m_ValueMin; }
    const VhVector& GetValueMax() const { return m_ValueMax; }

protected:
    // As the table's own, with its masks, value bounds and learning flags.
    std::unique_ptr<VhLutTrafo> CopyForLearning() override;

private:
    // Shares the node values until either side writes one.
    VhColorLutTrafo(const VhColorLutTrafo& other);

    int32_t LearnInStages(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t flags);

    VhVector m_ValueMin;
    VhVector m_ValueMax;
    uint32_t m_SampleMask = 0;
    uint32_t m_TargetMask = 0;
    uint32_t m_FixedNodeMask = 0;
};

// The grid size after size on the way to finalSize: about 1/8 more (rounded up to an odd size)
// for CIE sources, 1/4 more for others, at least one more, never beyond finalSize.
int32_t VhNextColorLutGridSize(int32_t size, int32_t finalSize, bool cieSource);

// A table over the device values grown from a coarse grid sampled from the scattered samples to
// finalGrid nodes per channel, refitted once per size. The caller owns the one reference.
// Samples of different counts are VhDimMismatch, none VhArgErr, and a device type without
// nominal channel bounds for every row VhWrongDataType.
VhColorLutTrafo* VhMakeColorLutTrafo(const VhMatrix& device, const VhMatrix& measured,
                                     int32_t startGrid, int32_t finalGrid, int32_t fitFlags,
                                     VhProgress* progress);

// Up to passes fits of the table to the samples; a fit that raises the error score is dropped
// and ends the passes, an equal one is kept.
void VhRefineColorLut(VhColorLutTrafo* table, const VhMatrix& device, const VhMatrix& measured,
                      int32_t passes, int32_t fitFlags, VhProgress* progress);
