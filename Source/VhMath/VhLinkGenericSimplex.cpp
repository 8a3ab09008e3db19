/*
 * Interpolates in an n-D grid by weighing n + 1 nodes of one cell for each pixel. The Apply
 * methods hand Convert the sample widths and a runner. The runner picks shift or step cells and
 * builds one kernel from the tables, which the pixel loop then uses for the whole call. Compute is
 * const and keeps its working arrays on the stack, so pixels share only what they read.
 */
#include "VhLinkGeneric.h"

#include "VhLinkGenericKernel.h"

#include <utility>

namespace
{
// n-D simplex: the n + 1 nodes from the base node, walking the axes by falling fraction.
template <int N, class Cells> struct SimplexKernel
{
    explicit SimplexKernel(const VhLinkTables& t)
        : grid(t.grid), nodeOffset(t.nodeOffset), inputs(t.inputs), outputs(t.outputs), cells(t)
    {
        // Only the inputs in use get a stride; the others keep the 0 of the initializer.
        for (int c = 0; c < t.inputs; ++c)
            axisStride[c] = t.axisStride[c];
    }

    // Starts at the cell's base node and takes one step along each axis, largest fraction first.
    // It therefore reads at most n + 1 nodes, where a full n-linear blend needs 2^n.
    void Compute(const uint32_t* v, uint32_t* r) const
    {
        // N above 0 has to equal t.inputs; VhLinkRunPentachoron checks that before it builds the
        // kernel.
        const int n = N > 0 ? N : inputs;
        const int m = outputs;
        uint32_t f[VhLinkGeneric::MaxInputs];
        int order[VhLinkGeneric::MaxInputs];
        int32_t node = 0;
        for (int c = 0; c < n; ++c)
        {
            uint32_t cell;
            cells.Locate(v[c], cell, f[c]);
            node += nodeOffset[c][cell];
            order[c] = c;
        }
        // Exchange sort by falling fraction; equal fractions keep their order.
        for (int j = 0; j + 1 < n; ++j)
            for (int k = j + 1; k < n; ++k)
                if (f[order[k]] > f[order[j]]) std::swap(order[j], order[k]);

        // The weights add up to One, so 32 bits hold the total while One is at most 2^16: 65536 *
        // 65535 is still below 2^32.
        uint32_t sum[VhLinkGeneric::MaxOutputs] = {};
        uint32_t previous = cells.One();
        for (int j = 0; j <= n; ++j)
        {
            const uint32_t fraction = j < n ? f[order[j]] : 0;
            // With one = 256 and fractions 50, 200, 120 the axes go 1, 2, 0 and the weights are
            // 56, 80, 70, 50, which add up to 256. A node between two equal fractions gets weight
            // 0, so their order does not change the result.
            const uint32_t w = previous - fraction;
            if (w != 0)
            {
                const uint16_t* values = grid + node;
                for (int o = 0; o < m; ++o)
                    sum[o] += w * values[o];
            }
            // The step is taken even after a node of weight 0, because the later nodes build on
            // it.
            if (j < n) node += axisStride[order[j]];
            previous = fraction;
        }
        for (int o = 0; o < m; ++o)
            r[o] = cells.Reduce(sum[o]);
    }

    // Copies, not a reference: 8-bit stores may alias anything and would force reloads.
    const uint16_t* grid;
    // Borrowed, like grid: the memory behind the tables must outlive the kernel.
    const int32_t (*nodeOffset)[VhLinkGeneric::MaxGridPoints];
    int32_t axisStride[VhLinkGeneric::MaxInputs] = {};
    int32_t inputs;
    int32_t outputs;
    Cells cells;
};

template <int N, class Cells> void RunSimplexCells(const VhLinkTables& t, const VhLinkCall& call)
{
    const SimplexKernel<N, Cells> kernel(t);
    VhLinkByWidths(call.srcBits, call.dstBits,
                   [&](auto in, auto out)
                   { VhLinkRunPixels<decltype(in), decltype(out), N, 0>(t, kernel, call); });
}
} // namespace

// shiftCells is only a request: tables without a shift go through step cells either way.
void VhLinkRunSimplex(const VhLinkTables& tables, bool shiftCells, const VhLinkCall& call)
{
    if (shiftCells && tables.shift > 0)
        RunSimplexCells<0, VhLinkShiftCells>(tables, call);
    else
        RunSimplexCells<0, VhLinkStepCells>(tables, call);
}

void VhLinkRunPentachoron(const VhLinkTables& tables, const VhLinkCall& call)
{
    if (tables.inputs != 4) VH_THROW_MSG(VhArgErr, "4-D simplex interpolation needs four inputs");
    if (tables.shift > 0)
        RunSimplexCells<4, VhLinkShiftCells>(tables, call);
    else
        RunSimplexCells<4, VhLinkStepCells>(tables, call);
}

void VhLinkGeneric::ApplyStep8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                               const int32_t* srcStrides, const int32_t* dstStrides,
                               VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 8, progress,
            VhLinkRunCells<VhLinkRunSimplex, false>);
}

void VhLinkGeneric::ApplyStep16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                                const int32_t* srcStrides, const int32_t* dstStrides,
                                VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 16, 16, progress,
            VhLinkRunCells<VhLinkRunSimplex, false>);
}

void VhLinkGeneric::ApplyStep8To16(int32_t count, const uint8_t* const* src, uint16_t* const* dst,
                                   const int32_t* srcStrides, const int32_t* dstStrides,
                                   VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 16, progress,
            VhLinkRunCells<VhLinkRunSimplex, false>);
}

// Same runner as ApplyStep16, but with the flag true, so shift cells serve where the tables have a
// shift.
void VhLinkGeneric::ApplySimplex16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                                   const int32_t* srcStrides, const int32_t* dstStrides,
                                   VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 16, 16, progress,
            VhLinkRunCells<VhLinkRunSimplex, true>);
}

void VhLinkGeneric::ApplySimplex8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                                  const int32_t* srcStrides, const int32_t* dstStrides,
                                  VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 8, progress,
            VhLinkRunCells<VhLinkRunSimplex, true>);
}
