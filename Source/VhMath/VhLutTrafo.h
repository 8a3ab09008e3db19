#pragma once

#include "VhHyperSquareTrafo.h"
#include "VhRefArray.h"
#include "VhUninitAllocator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A regular grid with its own number of nodes per input channel. Node (i0, ..., in-1) has the
// index ((i0 g1 + i1) g2 + i2) ..., the last channel fastest. Subclasses keep the node values.
//
// GetWeights remembers the cell it found, so one object serves one thread at a time.
class VhLutTrafo : public VhHyperSquareTrafo
{
public:
    explicit VhLutTrafo(int32_t kind);
    // Copies grid, range, kind and learning flags; a learning pass under way stays with other.
    VhLutTrafo(const VhLutTrafo& other);
    VhLutTrafo& operator=(const VhLutTrafo&) = delete;

    VH_CAST_CLASS(VhLutTrafo, VhHyperSquareTrafo)

    VhVector GetSrcPoint(int32_t corner) override;
    VhVector GetDstPoint(int32_t corner) override;
    // Inputs are mapped through the range to 0..1 (when the range has their size) and clamped
    // into the grid; the weights are those of the cell they fall in.
    VhVector GetWeights(const VhVector& in) override;
    void SetDstPoint(int32_t corner, const VhVector& value) override;
    int32_t Learn(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t flags) override;
    void AddToCorner(int32_t corner, double weight, const VhVector& delta) override;

    // Input values at grid position 0 and 1 of each channel.
    virtual void SetRange(const VhVector& min, const VhVector& max);
    // In input units with the range's colour type when a range is set, else 0..1 with type 0;
    // an axis of one node is at 0.
    virtual VhVector GetNodePosition(int32_t index);
    virtual VhVector GetNodeValue(int32_t index) = 0;
    virtual void SetNodeValue(int32_t index, const VhVector& value);
    virtual void FinishLearning();
    virtual int32_t GetCornerNode(int32_t corner);

    const VhRefArray<int32_t>& GetGridSizes() const { return m_GridSizes; }
    int32_t GetGridSize(int32_t channel) const;
    void SetGridSizes(const VhRefArray<int32_t>& sizes);
    void SetUniformGridSize(int32_t channels, int32_t size);
    // The product of the grid sizes (0 without channels); setting sizes of more than 2^31 nodes
    // is a VhMemFullErr.
    int32_t GetNodeCount() const { return m_NodeCount; }
    const VhVector& GetRangeMin() const { return m_RangeMin; }
    const VhVector& GetRangeMax() const { return m_RangeMax; }

    // The node count of a grid, computed in 64 bits; VhMemFullErr beyond 32 bits.
    static int32_t NodeCountOf(const VhRefArray<int32_t>& sizes);

protected:
    // A pass that sums its corrections leaves the nodes as they are until it ends, so its samples
    // can be learnt in pieces over the workers, each on a copy of its own; the copies record the
    // corrections, which this table then sums in sample order.
    void LearnSamples(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t first,
                      int32_t end) override;
    // A copy that learns every sample as this table would and reads its nodes without writing
    // them; null (the default) keeps the pass on this table alone.
    virtual std::unique_ptr<VhLutTrafo> CopyForLearning();
    // The node values of rows each, node after node, which the end of a pass that sums its
    // corrections adds their means to in place over the workers; null (the default) sends every
    // node through GetNodeValue and SetNodeValue on the calling thread. Values this table shares
    // with another come back fresh and unfilled, with the shared ones in from (held by keep):
    // each worker copies the nodes it adds to, where a copy before the sums kept them waiting.
    virtual double* NodeValuesToAddTo(int32_t rows, const double*& from,
                                      std::shared_ptr<const void>& keep);

    VhVector m_RangeMin;
    VhVector m_RangeMax;

private:
    template <class T> using EntryValues = std::vector<T, VhUninitAllocator<T>>;

    // The corrections a learning copy lists for one band of nodes, in sample order.
    struct Corrections
    {
        std::vector<int32_t> nodes;
        std::vector<double> weights;
        std::vector<double> deltas;
        size_t Bytes() const;
    };
    // A learner's lists, emptied by the workers that summed them, kept on the thread that divides
    // the passes for a learner of its next pass: every pass grew them anew and freed them at its
    // end, which cost that thread more than the pass's own sums. Kept a learner's at a time, so
    // that this thread does not read each list the workers wrote.
    struct SpareRecord
    {
        std::vector<Corrections> lists;
        size_t bytes = 0;
    };
    static thread_local std::vector<SpareRecord> t_SpareRecords;
    static thread_local size_t t_SpareCorrectionBytes;
    // The last pass's marks of where each piece's corrections lie, kept the same way: a pass over
    // fifteen thousand samples has about a thousand pieces, whose marks the dividing thread
    // emptied (a hundred kilobytes) while the workers waited for the pass.
    static thread_local std::vector<size_t> t_SpareMarks;

    void ClearAccumulators();
    void Accumulate(int32_t node, double weight, const double* delta, int32_t rows,
                    VhColorType type);
    // VhIndexError unless node is one of the pass's and the correction has its rows (mean flags).
    void CheckMeanCorrection(int32_t node, int32_t rows) const;
    // Adds a correction to the sums of a node (mean flags), made empty at its first; a node's sums
    // are written only by the thread that sums its band.
    void AddToSums(int32_t node, double weight, const double* delta);
    // The sums of a node a pass has reached, else null.
    const double* NodeSumsOf(size_t node) const;
    // Adds the mean correction of each node from first to end that a pass reached to its values,
    // copied first from from unless it is null.
    void AddMeans(double* values, const double* from, size_t first, size_t end) const;
    // Runs add, which adds a pass's means to values; should it fail, values copied from from get
    // the shared values back, since the nodes it had not reached would hold no values at all.
    void RestoringValues(double* values, const double* from,
                         const std::function<void()>& add) const;
    // Lets go of the learners once it has taken their records.
    void LearnInPieces(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t first,
                       int32_t end, std::vector<std::unique_ptr<VhLutTrafo>>& learners);

    int32_t m_CellBase = 0;
    int32_t m_CellChannels = 0;
    VhRefArray<int32_t> m_GridSizes;
    // Kept with the sizes: every node position and every correction is checked against it.
    int32_t m_NodeCount = 0;
    // Learning accumulators: one entry per correction (robust flag) or per node (mean flags).
    int32_t m_EntryRows = 0;
    VhColorType m_EntryType = 0;
    std::vector<int32_t> m_EntryNodes;
    std::vector<double> m_EntryWeights;
    std::vector<double> m_EntryDeltas;
    // Per node (mean flags): where its sums start in its band's sums, in sums of m_EntryRows + 1
    // values (the corrections, then their weight), or -1 before its first correction. Emptied in
    // pieces over the workers at the start of a pass.
    EntryValues<int32_t> m_EntrySlots;
    // The sums, in bands of m_BandNodes consecutive nodes, so that a divided pass sums each band
    // on a worker of its own, every node in sample order.
    int32_t m_BandNodes = 0;
    std::vector<std::vector<double>> m_BandSums;
    // A learning copy lists its corrections in order whatever the flags, in bands of
    // m_BandNodes nodes (one band for the robust flag), so that the worker that sums a band reads
    // that band's alone.
    bool m_Recording = false;
    std::vector<Corrections> m_Recorded;
    // Set once a divided pass has added the means band by band on its workers.
    bool m_MeansAdded = false;
};
