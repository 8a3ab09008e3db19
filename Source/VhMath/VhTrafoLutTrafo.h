#pragma once

#include "VhCLUT.h"
#include "VhLutTrafo.h"
#include "VhObjectPtr.h"
#include "VhUninitAllocator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A regular-grid table whose node values come from another transform: sampled on first use
// (mode 0), all at once (mode 1, the transform is then dropped) or evaluated every time (mode 2).
// Mode 0 writes the table while it is read: one object serves one thread at a time.
class VhTrafoLutTrafo : public VhLutTrafo
{
public:
    static constexpr int32_t ModeOnDemand = 0;
    static constexpr int32_t ModeTable = 1;
    static constexpr int32_t ModeEvaluate = 2;

    explicit VhTrafoLutTrafo(int32_t kind);
    // The node values are shared until either side writes a node, which then takes a copy of its
    // own; the flags are duplicated and the source transform is shared.
    VhTrafoLutTrafo(const VhTrafoLutTrafo& other);
    VhTrafoLutTrafo& operator=(const VhTrafoLutTrafo&) = delete;
    ~VhTrafoLutTrafo() override;

    VH_CAST_CLASS(VhTrafoLutTrafo, VhLutTrafo)
    int32_t GetSrcDim() const override { return m_SrcDim; }
    int32_t GetDstDim(int32_t) const override { return m_DstDim; }
    VhColorType GetSrcType() const override { return m_SrcType; }
    VhColorType GetDstType(VhColorType) const override { return m_DstType; }

    // A sampled table (mode 1) sums its node values in place, as the general interpolation does.
    VhVector Apply(const VhVector& in) override;
    VhVector GetNodeValue(int32_t index) override;
    void SetNodeValue(int32_t index, const VhVector& value) override;

    // Drops the source transform and sizes the table for the mode; sizes are checked (VhArgErr,
    // VhMemFullErr) before anything changes.
    virtual int32_t Setup(int32_t srcDim, int32_t dstDim, VhColorType srcType, VhColorType dstType,
                          const VhRefArray<int32_t>& gridSizes, int32_t mode);
    // Set up as from is (mode 1) unless it already is, then holding from's node values, shared
    // until either side writes a node: a refinement copies between tables of one grid, and
    // neither an emptied table nor a copy node by node is needed. VhArgErr when from is not a
    // sampled table.
    void ShareNodes(const VhTrafoLutTrafo& from);
    // Holds the transform (retained); mode 1 samples every node at once and drops it again.
    virtual void SetTrafo(VhTrafo* trafo, const VhRefArray<int32_t>& gridSizes, int32_t mode);
    // Mode 1 sampled over the workers a node at a time, each through a transform of its own that
    // make() returns, once on the calling thread and then on each worker as it joins (so make
    // may run on several threads at once): for sources whose Apply changes their state. The
    // transforms must answer alike; the table is then SetTrafo's with any one of them.
    void SampleOverWorkers(const std::function<VhObjectPtr<VhTrafo>()>& make,
                           const VhRefArray<int32_t>& gridSizes);
    virtual const VhCLUT& GetTable() const { return m_Grid; }
    // Doubles the grid (2g - 1 points per axis) with a four-point correction of the new nodes
    // scaled by tension. Border mode 0 uses a one-sided correction where only one side has two
    // nodes, 1 corrects only where both sides have them, any other mode only resamples.
    virtual void Refine(double tension, int32_t borderMode);
    // The source transform at the node's position.
    virtual VhVector EvaluateNode(int32_t index);

    int32_t GetTableMode() const { return m_TableMode; }

protected:
    // A sampled table of this very class; the other modes write nodes on reading or evaluate a
    // transform the copies would share.
    std::unique_ptr<VhLutTrafo> CopyForLearning() override;
    // A sampled table's own values, when its nodes have rows values.
    double* NodeValuesToAddTo(int32_t rows, const double*& from,
                              std::shared_ptr<const void>& keep) override;

private:
    void CheckNode(int32_t index) const;
    VhVector ReadNode(int32_t index) const;
    void AttachTable();
    void OwnTable();

    VhColorType m_SrcType = 0;
    VhColorType m_DstType = 0;
    int32_t m_SrcDim = 0;
    int32_t m_DstDim = 0;
    int32_t m_TableMode = ModeOnDemand;
    VhObjectPtr<VhTrafo> m_SourceTrafo;
    // Sized without a pass of its own: set up and copied in pieces over the workers.
    using TableValues = std::vector<double, VhUninitAllocator<double>>;
    std::shared_ptr<TableValues> m_Table;
    std::vector<uint8_t> m_Computed;
    VhCLUT m_Grid;
};
