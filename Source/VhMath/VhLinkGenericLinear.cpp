#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericKernel.h"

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

    void Compute(const uint32_t* v, uint32_t* r) const
    {
        const int n = inputs;
        const int m = outputs;
        uint32_t f[VhLinkGeneric::MaxInputs];
        int order[VhLinkGeneric::MaxInputs];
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

        uint32_t w[VhLinkGeneric::MaxInputs];
        int32_t node[VhLinkGeneric::MaxInputs];
        uint32_t previous = cells.One();
        node[0] = base;
        for (int j = 0; j < n - 1; ++j)
        {
            const uint32_t fraction = f[order[j]];
            w[j] = previous - fraction;
            node[j + 1] = node[j] + axisStride[order[j]];
            previous = fraction;
        }
        w[n - 1] = previous;

        const uint32_t limit = cells.SplitLimit();
        const int32_t layer = axisStride[3];
        uint32_t sum[VhLinkGeneric::MaxOutputs] = {};
        for (int j = 0; j < n; ++j)
        {
            if (w[j] == 0) continue;
            const uint32_t upper = f3 < limit ? w[j] * f3 / limit : w[j];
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

template <class Cells> void RunLinear3Cells(const VhLinkTables& t, const VhLinkCall& call)
{
    const Linear3Kernel<Cells> kernel(t);
    VhLinkByWidths(call.srcBits, call.dstBits,
                   [&](auto in, auto out)
                   { VhLinkRunPixels<decltype(in), decltype(out), 0, 0>(t, kernel, call); });
}
} // namespace

void VhLinkRunLinear3(const VhLinkTables& tables, bool shiftCells, const VhLinkCall& call)
{
    if (tables.inputs < 4) VH_THROW_MSG(VhArgErr, "linear split along input 3 needs four inputs");
    if (shiftCells && tables.shift > 0)
        RunLinear3Cells<VhLinkShiftCells>(tables, call);
    else
        RunLinear3Cells<VhLinkStepCells>(tables, call);
}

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

void VhLinkGeneric::ApplySimplexLinear16(int32_t count, const uint16_t* const* src,
                                         uint16_t* const* dst, const int32_t* srcStrides,
                                         const int32_t* dstStrides, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 16, 16, progress,
            VhLinkRunCells<VhLinkRunLinear3, true>);
}

void VhLinkGeneric::ApplySimplexLinear8(int32_t count, const uint8_t* const* src,
                                        uint8_t* const* dst, const int32_t* srcStrides,
                                        const int32_t* dstStrides, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, 8, 8, progress,
            VhLinkRunCells<VhLinkRunLinear3, true>);
}
