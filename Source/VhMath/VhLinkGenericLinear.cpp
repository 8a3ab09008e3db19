/*
 * Converts pixels through a link of four or more inputs by a simplex over every input but input 3
 * and a linear blend of two grid layers along input 3. The Apply methods go through Convert to
 * VhLinkRunLinear3, which rejects too few inputs and picks the cell kind; RunLinear3Cells then
 * takes the four-input kernel or the general one, and VhLinkRunPixels calls its Compute. A kernel
 * is built once per call and only read afterwards, so pieces on several threads can share it. The
 * weights of a pixel add up to cells.One (), so a cell whose nodes hold equal values gives that
 * value exactly.
 */
#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericKernel.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Simplex over every input but input 3, then a linear split of each weight along input 3.
template <class Cells> struct Linear3Kernel
{
    explicit Linear3Kernel(const VhLinkTables& t)
        : grid(t.grid), nodeOffset(t.nodeOffset), inputs(t.inputs), outputs(t.outputs), cells(t)
    {
        for (int c = 0; c < t.inputs; ++c)
            axisStride[c] = t.axisStride[c];
    }

    // Takes n values of 0 to 65535 from the input stage and leaves m 16-bit results for the output
    // stage. The sums fit 32 bits because they stay within 65535 times One (), which is at most
    // 65535 (step cells of a 2-point grid).
    void Compute(const uint32_t* v, uint32_t* r) const
    {
        const int n = inputs;
        const int m = outputs;
        uint32_t f[VhLinkGeneric::MaxInputs];
        int order[VhLinkGeneric::MaxInputs];
        // Offset of the cell's lowest corner, in samples rather than nodes. Locate puts 0xFFFF in
        // the last cell with a full fraction, so one step up along any axis from here is still
        // inside the grid.
        int32_t base = 0;
        uint32_t f3 = 0;
        for (int c = 0; c < n; ++c)
        {
            uint32_t cell;
            cells.Locate(v[c], cell, f[c]);
            base += nodeOffset[c][cell];
            order[c] = c;
            if (c == 3) f3 = f[c];
        }
        // Falling fraction, with input 3 always moved to the end.
        for (int j = 0; j + 1 < n; ++j)
            for (int k = j + 1; k < n; ++k)
                if ((f[order[k]] > f[order[j]] && order[k] != 3) || order[j] == 3)
                    std::swap(order[j], order[k]);

        // With One () 4096 and fractions 1000, 3000, 500 on inputs 0-2, the order is 1, 0, 2, 3
        // and the weights are 1096, 2000, 500 and 500, together 4096.
        uint32_t w[VhLinkGeneric::MaxInputs];
        int32_t node[VhLinkGeneric::MaxInputs];
        uint32_t previous = cells.One();
        node[0] = base;
        for (int j = 0; j < n - 1; ++j)
        {
            const uint32_t fraction = f[order[j]];
            w[j] = previous - fraction;
            // Walks from the lowest corner one axis at a time, largest fraction first; the order
            // of the strides must match that of the weights.
            node[j + 1] = node[j] + axisStride[order[j]];
            previous = fraction;
        }
        // The smallest fraction of the other inputs. The last place in the order belongs to input
        // 3, whose fraction takes no part in these weights.
        w[n - 1] = previous;

        const uint32_t limit = cells.SplitLimit();
        const int32_t layer = axisStride[3];
        uint32_t sum[VhLinkGeneric::MaxOutputs] = {};
        for (int j = 0; j < n; ++j)
        {
            if (w[j] == 0) continue;
            // Divides the weight between the two layers. With shift cells of 17 points (limit
            // 4095), weight 2000 and f3 1024 give upper 500 and lower 1500; f3 of 4095 or 4096
            // gives the whole weight to the upper layer. Taking lower as the remainder keeps the
            // total unchanged by the truncation.
            const uint32_t upper = f3 < limit ? cells.Split(w[j] * f3) : w[j];
            const uint32_t lower = w[j] - upper;
            const uint16_t* values = grid + node[j];
            if (lower != 0)
                for (int o = 0; o < m; ++o)
                    sum[o] += lower * values[o];
            if (f3 != 0 && upper != 0)
                for (int o = 0; o < m; ++o)
                    sum[o] += upper * values[layer + o];
        }
        for (int o = 0; o < m; ++o)
            r[o] = cells.Reduce(sum[o]);
    }

    // Copies, not a reference: 8-bit stores may alias anything and would force reloads.
    const uint16_t* grid;
    const int32_t (*nodeOffset)[VhLinkGeneric::MaxGridPoints];
    int32_t axisStride[VhLinkGeneric::MaxInputs] = {};
    int32_t inputs;
    int32_t outputs;
    Cells cells;
};

// Exactly four inputs, the printer-to-printer case: the general kernel's weights and sums, with
// the falling order of inputs 0-2 found without a branch and M outputs (0: as the tables say)
// known to the compiler.
template <class Cells, int M> struct Linear3FourKernel
{
    explicit Linear3FourKernel(const VhLinkTables& t)
        : grid(t.grid), nodeOffset(t.nodeOffset), outputs(M > 0 ? M : t.outputs), cells(t)
    {
        for (int c = 0; c < 4; ++c)
            axisStride[c] = t.axisStride[c];
    }

    // Inline in the pixel loop, where its tables stay in registers.
    __attribute__((always_inline)) void Compute(const uint32_t* v, uint32_t* r) const
    {
        uint32_t f[4];
        int32_t base = 0;
        for (int c = 0; c < 4; ++c)
        {
            uint32_t cell;
            cells.Locate(v[c], cell, f[c]);
            base += nodeOffset[c][cell];
        }
        Interpolate(base, f, r);
    }

    // Kept apart from Compute so that the byte kernel can enter here with a base and fractions
    // read from its table. The fraction of input 3 is f[3].
    __attribute__((always_inline)) void Interpolate(int32_t base, const uint32_t* f,
                                                    uint32_t* r) const
    {
        // Fraction and stride in one key: the largest, the middle and the smallest key give the
        // falling order, in which equal fractions may come either way, since the nodes between
        // them get no weight.
        const uint64_t k0 = uint64_t(f[0]) << 32 | uint32_t(axisStride[0]);
        const uint64_t k1 = uint64_t(f[1]) << 32 | uint32_t(axisStride[1]);
        const uint64_t k2 = uint64_t(f[2]) << 32 | uint32_t(axisStride[2]);
        const uint64_t high = std::max(std::max(k0, k1), k2);
        const uint64_t low = std::min(std::min(k0, k1), k2);
        // Cancelling the largest and smallest keys out of the three leaves the middle one, also
        // for ties: 5, 5, 2 gives 5 ^ 5 ^ 2 ^ 5 ^ 2 = 5.
        const uint64_t middle = k0 ^ k1 ^ k2 ^ high ^ low;
        const uint32_t fa = uint32_t(high >> 32), fb = uint32_t(middle >> 32),
                       fc = uint32_t(low >> 32);
        const int32_t sa = int32_t(uint32_t(high)), sb = int32_t(uint32_t(middle)),
                      sc = int32_t(uint32_t(low));
        const uint32_t w[4] = {cells.One() - fa, fa - fb, fb - fc, fc};
        const int32_t node[4] = {base, base + sa, base + sa + sb, base + sa + sb + sc};
        const uint32_t f3 = f[3];
        const bool split = f3 < cells.SplitLimit();
        const int32_t layer = axisStride[3];
        // Every cell lies below the last node on each axis, so the upper layer is in the grid.
        if constexpr (M == 4)
        {
            // Outputs 0 and 2, and 1 and 3, in the two halves of a 64-bit word each: a node value
            // times a weight, and every sum of them, stays below 65535 times the cell width, so
            // no half carries into the other.
            constexpr uint64_t halves = 0x0000FFFF0000FFFFull;
            // The masks rely on little-endian order, in which output 0 is the lowest 16 bits of
            // the loaded word and output 3 the highest.
            uint64_t even = 0, odd = 0;
            for (int j = 0; j < 4; ++j)
            {
                const uint32_t upper = split ? cells.Split(w[j] * f3) : w[j];
                const uint32_t lower = w[j] - upper;
                uint64_t below, above;
                // Eight bytes are exactly one node's four outputs. They are copied because a node
                // need not start on an 8-byte boundary.
                std::memcpy(&below, grid + node[j], sizeof below);
                std::memcpy(&above, grid + node[j] + layer, sizeof above);
                even += (below & halves) * lower + (above & halves) * upper;
                odd += (below >> 16 & halves) * lower + (above >> 16 & halves) * upper;
            }
            r[0] = cells.Reduce(uint32_t(even));
            r[1] = cells.Reduce(uint32_t(odd));
            r[2] = cells.Reduce(uint32_t(even >> 32));
            r[3] = cells.Reduce(uint32_t(odd >> 32));
        }
        else
        {
            const int m = M > 0 ? M : outputs;
            uint32_t sum[M > 0 ? M : VhLinkGeneric::MaxOutputs] = {};
            for (int j = 0; j < 4; ++j)
            {
                // Zero weights are not skipped as in the general kernel: they add nothing to the
                // sums, and both layers can be read for every node.
                const uint32_t upper = split ? cells.Split(w[j] * f3) : w[j];
                const uint32_t lower = w[j] - upper;
                const uint16_t* values = grid + node[j];
                for (int o = 0; o < m; ++o)
                    sum[o] += lower * values[o] + upper * values[layer + o];
            }
            for (int o = 0; o < m; ++o)
                r[o] = cells.Reduce(sum[o]);
        }
    }

    const uint16_t* grid;
    const int32_t (*nodeOffset)[VhLinkGeneric::MaxGridPoints];
    int32_t axisStride[4] = {};
    // Read only when M is 0; otherwise M itself bounds the loops.
    int32_t outputs;
    Cells cells;
};

// 8-bit sources take their cells from the table of all 256 codes.
template <class Cells, int M> struct Linear3FourByteKernel
{
    using RawSamples = void;

    // Fills the caller's table and keeps a pointer to it, so the table must outlive this kernel
    // and the copies the pixel loop makes of it.
    Linear3FourByteKernel(const Linear3FourKernel<Cells, M>& four, const VhLinkTables& t,
                          VhLinkByteCell (*table)[256])
        : kernel(four), cells(table)
    {
        VhLinkFillByteCells(t, four.cells, 4, table);
    }

    // RawSamples makes the pixel loop hand over the source bytes unchanged. The 8-bit input table
    // was already applied when the cells were filled; a second input stage would convert the
    // samples twice.
    __attribute__((always_inline)) void Compute(const uint32_t* bytes, uint32_t* r) const
    {
        uint32_t f[4];
        int32_t base = 0;
        for (int c = 0; c < 4; ++c)
        {
            const VhLinkByteCell& cell = cells[c][bytes[c]];
            base += cell.offset;
            f[c] = cell.fraction;
        }
        kernel.Interpolate(base, f, r);
    }

    Linear3FourKernel<Cells, M> kernel;
    const VhLinkByteCell (*cells)[256];
};

template <class Cells, int M> void RunLinear3Four(const VhLinkTables& t, const VhLinkCall& call)
{
    const Linear3FourKernel<Cells, M> kernel(t);
    VhLinkByWidths(call.srcBits, call.dstBits,
                   [&](auto in, auto out)
                   {
                       using In = decltype(in);
                       using Out = decltype(out);
                       if constexpr (sizeof(In) == 1)
                       {
                           // 8 KB on this stack frame. Worker threads may read it, which holds
                           // because VhLinkRunPixels returns only after they have ended.
                           VhLinkByteCell table[4][256];
                           const Linear3FourByteKernel<Cells, M> bytes(kernel, t, table);
                           VhLinkRunPixels<In, Out, 4, M>(t, bytes, call);
                       }
                       else
                           VhLinkRunPixels<In, Out, 4, M>(t, kernel, call);
                   });
}

template <class Cells> void RunLinear3Cells(const VhLinkTables& t, const VhLinkCall& call)
{
    // Four inputs with 3 or 4 outputs get loops of fixed size; other output counts pass 0 and take
    // the count from the tables.
    if (t.inputs == 4)
    {
        if (t.outputs == 4)
            RunLinear3Four<Cells, 4>(t, call);
        else if (t.outputs == 3)
            RunLinear3Four<Cells, 3>(t, call);
        else
            RunLinear3Four<Cells, 0>(t, call);
        return;
    }
    // Five or more inputs arrive here, as fewer than four were rejected before. The zeros below
    // leave both channel counts to the tables.
    const Linear3Kernel<Cells> kernel(t);
    VhLinkByWidths(call.srcBits, call.dstBits,
                   [&](auto in, auto out)
                   { VhLinkRunPixels<decltype(in), decltype(out), 0, 0>(t, kernel, call); });
}
} // namespace

void VhLinkRunLinear3(const VhLinkTables& tables, bool shiftCells, const VhLinkCall& call)
{
    // The kernels read the stride and fraction of input 3, so it has to exist. Convert returns
    // earlier when there are no pixels, so a three-input link throws here only for a positive
    // count.
    if (tables.inputs < 4) VH_THROW_MSG(VhArgErr, "linear split along input 3 needs four inputs");
    if (shiftCells && tables.shift > 0)
        RunLinear3Cells<VhLinkShiftCells>(tables, call);
    else
        RunLinear3Cells<VhLinkStepCells>(tables, call);
}

// With output curves off, the 8-bit result is the high byte of the interpolated value.
void VhLinkGeneric::ApplyStepLinear8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                                     const int32_t* srcStrides, const int32_t* dstStrides,
                                     VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 8, progress,
            VhLinkRunCells<VhLinkRunLinear3, false>);
}

void VhLinkGeneric::ApplyStepLinear16(int32_t count, const uint16_t* const* src,
                                      uint16_t* const* dst, const int32_t* srcStrides,
                                      const int32_t* dstStrides, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 16, 16, progress,
            VhLinkRunCells<VhLinkRunLinear3, false>);
}

void VhLinkGeneric::ApplyStepLinear8To16(int32_t count, const uint8_t* const* src,
                                         uint16_t* const* dst, const int32_t* srcStrides,
                                         const int32_t* dstStrides, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 16, progress,
            VhLinkRunCells<VhLinkRunLinear3, false>);
}

// On a grid of 2^k + 1 points the cells and simplex weights equal those of the step version; only
// the split along input 3 differs. With 17 points, weight 4096 and f3 4095, the divisor 4095 gives
// the upper layer all 4096, where step cells divide by 4096 and give it 4095.
void VhLinkGeneric::ApplySimplexLinear16(int32_t count, const uint16_t* const* src,
                                         uint16_t* const* dst, const int32_t* srcStrides,
                                         const int32_t* dstStrides, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 16, 16, progress,
            VhLinkRunCells<VhLinkRunLinear3, true>);
}

// A 16-point grid has shift 0, so this runs step cells of width 65549 / 15 = 4369 and gives the
// same bytes as ApplyStepLinear8.
void VhLinkGeneric::ApplySimplexLinear8(int32_t count, const uint8_t* const* src,
                                        uint8_t* const* dst, const int32_t* srcStrides,
                                        const int32_t* dstStrides, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 8, progress,
            VhLinkRunCells<VhLinkRunLinear3, true>);
}
