#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericKernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
// Two nodes of four outputs weighed in 32-bit lanes. Weights (at most one, 2^15) and samples fit
// in 16 bits, so the low and high halves of the 16-bit products make the exact 32-bit products.
inline __m128i WeighPair(const uint16_t* a, const uint16_t* b, uint32_t wa, uint32_t wb)
{
    const __m128i nodes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    const __m128i weights =
        _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(wa)), _mm_set1_epi16(int16_t(wb)));
    const __m128i low = _mm_mullo_epi16(nodes, weights);
    const __m128i high = _mm_mulhi_epu16(nodes, weights);
    return _mm_add_epi32(_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high));
}
#endif

// Tetrahedral interpolation on inputs 0-2 over shift cells; with Layered, a second tetrahedron
// one node further along input 3 takes the share f3 / one of every weight. M above 0 fixes the
// output count at compile time.
template <int M, bool Layered> struct TetraKernel
{
    // Copies of the table fields: stores through 8-bit destination pointers may alias anything,
    // so fields read through a reference would be loaded again for every pixel.
    explicit TetraKernel(const VhLinkTables& t)
        : grid(t.grid), nodeOffset(t.nodeOffset), outputs(t.outputs), cells(t)
    {
        for (int c = 0; c < 4; ++c)
            stride[c] = c < t.inputs ? t.axisStride[c] : 0;
    }

    static constexpr int Inputs = Layered ? 4 : 3;

    void Compute(const uint32_t* v, uint32_t* r) const
    {
        uint32_t f[4];
        int32_t base = 0;
        for (int c = 0; c < Inputs; ++c)
        {
            uint32_t cell;
            cells.Locate(v[c], cell, f[c]);
            base += nodeOffset[c][cell];
        }
        Interpolate(base, f, r);
    }

    // base: offset of the cell's first node; f: the fractions along each input.
    void Interpolate(int32_t base, const uint32_t* f, uint32_t* r) const
    {
        const int m = M > 0 ? M : outputs;
        // The tetrahedron of the falling fractions fa >= fb >= fc, chosen without branches (a
        // noisy image makes them unpredictable): its second node is one step along the largest
        // fraction's axis, its third all steps but the smallest's. Where fractions tie, the
        // nodes between them get weight 0, so any order among equal fractions gives the result
        // of the exchange order.
        const bool up1 = f[1] > f[0];
        uint32_t fa = up1 ? f[1] : f[0];
        int32_t sa = up1 ? stride[1] : stride[0];
        const bool up2 = f[2] > fa;
        fa = up2 ? f[2] : fa;
        sa = up2 ? stride[2] : sa;
        const bool down1 = f[1] < f[0];
        uint32_t fc = down1 ? f[1] : f[0];
        int32_t sc = down1 ? stride[1] : stride[0];
        const bool down2 = f[2] < fc;
        fc = down2 ? f[2] : fc;
        sc = down2 ? stride[2] : sc;
        const uint32_t fb = f[0] + f[1] + f[2] - fa - fc;
        const uint32_t one = cells.One();
        const uint32_t w0 = one - fa, w1 = fa - fb, w2 = fb - fc, w3 = fc;
        const uint16_t* p0 = grid + base;
        const uint16_t* p3 = p0 + stride[0] + stride[1] + stride[2];
        const uint16_t* p1 = p0 + sa;
        const uint16_t* p2 = p3 - sc;
#if defined(__SSE2__)
        if constexpr (M == 4)
        {
            __m128i sum = _mm_add_epi32(WeighPair(p0, p1, w0, w1), WeighPair(p2, p3, w2, w3));
            if constexpr (Layered)
            {
                const uint32_t f3 = f[3];
                const uint32_t u0 = cells.Reduce(w0 * f3), u1 = cells.Reduce(w1 * f3),
                               u2 = cells.Reduce(w2 * f3), u3 = cells.Reduce(w3 * f3);
                const int32_t layer = stride[3];
                sum = _mm_add_epi32(_mm_add_epi32(WeighPair(p0, p1, w0 - u0, w1 - u1),
                                                  WeighPair(p2, p3, w2 - u2, w3 - u3)),
                                    _mm_add_epi32(WeighPair(p0 + layer, p1 + layer, u0, u1),
                                                  WeighPair(p2 + layer, p3 + layer, u2, u3)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r), _mm_srl_epi32(sum, reduceShift));
            return;
        }
#endif
        if constexpr (!Layered)
        {
            for (int o = 0; o < m; ++o)
                r[o] = cells.Reduce(w0 * p0[o] + w1 * p1[o] + w2 * p2[o] + w3 * p3[o]);
        }
        else
        {
            const uint32_t f3 = f[3];
            // one is a power of two, so the shift divides exactly as / one would.
            const uint32_t u0 = cells.Reduce(w0 * f3), u1 = cells.Reduce(w1 * f3),
                           u2 = cells.Reduce(w2 * f3), u3 = cells.Reduce(w3 * f3);
            const uint32_t l0 = w0 - u0, l1 = w1 - u1, l2 = w2 - u2, l3 = w3 - u3;
            const int32_t layer = stride[3];
            for (int o = 0; o < m; ++o)
                r[o] = cells.Reduce(l0 * p0[o] + l1 * p1[o] + l2 * p2[o] + l3 * p3[o] +
                                    u0 * p0[layer + o] + u1 * p1[layer + o] + u2 * p2[layer + o] +
                                    u3 * p3[layer + o]);
        }
    }

    const uint16_t* grid;
    const int32_t (*nodeOffset)[VhLinkGeneric::MaxGridPoints];
    int32_t stride[4];
    int32_t outputs;
    VhLinkShiftCells cells;
#if defined(__SSE2__)
    __m128i reduceShift = _mm_cvtsi32_si128(int(cells.shift));
#endif
};

// A byte's cell offset and fraction along one input, after the 8-bit input table.
struct ByteCell
{
    int32_t offset;
    uint32_t fraction;
};

// For 8-bit sources the input table and the cell search are done once per call for all 256 codes
// of every input; the pixel loop then adds offsets and reads fractions from the table.
template <int M, bool Layered> struct TetraByteKernel
{
    using RawSamples = void;
    static constexpr int Inputs = TetraKernel<M, Layered>::Inputs;

    TetraByteKernel(const TetraKernel<M, Layered>& tetra, const VhLinkTables& t,
                    ByteCell (*table)[256])
        : kernel(tetra), cells(table)
    {
        const VhLinkInputStage<uint8_t> input(t);
        for (int c = 0; c < Inputs; ++c)
            for (int b = 0; b < 256; ++b)
            {
                uint32_t cell;
                uint32_t fraction;
                tetra.cells.Locate(input(c, uint8_t(b)), cell, fraction);
                table[c][b] = {tetra.nodeOffset[c][cell], fraction};
            }
    }

    void Compute(const uint32_t* bytes, uint32_t* r) const
    {
        uint32_t f[4];
        int32_t base = 0;
        for (int c = 0; c < Inputs; ++c)
        {
            const ByteCell& cell = cells[c][bytes[c]];
            base += cell.offset;
            f[c] = cell.fraction;
        }
        kernel.Interpolate(base, f, r);
    }

    TetraKernel<M, Layered> kernel;
    const ByteCell (*cells)[256];
};

template <int M, bool Layered> void RunTetraOutputs(const VhLinkTables& t, const VhLinkCall& call)
{
    constexpr int n = Layered ? 4 : 3;
    const TetraKernel<M, Layered> kernel(t);
    VhLinkByWidths(call.srcBits, call.dstBits,
                   [&](auto in, auto out)
                   {
                       using In = decltype(in);
                       using Out = decltype(out);
                       if constexpr (sizeof(In) == 1)
                       {
                           ByteCell table[n][256];
                           const TetraByteKernel<M, Layered> bytes(kernel, t, table);
                           VhLinkRunPixels<In, Out, n, M>(t, bytes, call);
                       }
                       else
                       {
                           VhLinkRunPixels<In, Out, n, M>(t, kernel, call);
                       }
                   });
}

// Written out for up to eight outputs; more run through the same kernel with a counted loop.
template <bool Layered> void RunTetra(const VhLinkTables& t, const VhLinkCall& call)
{
    switch (t.outputs)
    {
    case 1:
        RunTetraOutputs<1, Layered>(t, call);
        break;
    case 2:
        RunTetraOutputs<2, Layered>(t, call);
        break;
    case 3:
        RunTetraOutputs<3, Layered>(t, call);
        break;
    case 4:
        RunTetraOutputs<4, Layered>(t, call);
        break;
    case 5:
        RunTetraOutputs<5, Layered>(t, call);
        break;
    case 6:
        RunTetraOutputs<6, Layered>(t, call);
        break;
    case 7:
        RunTetraOutputs<7, Layered>(t, call);
        break;
    case 8:
        RunTetraOutputs<8, Layered>(t, call);
        break;
    default:
        RunTetraOutputs<0, Layered>(t, call);
        break;
    }
}
} // namespace

// Without a shift (2 points or a grid that is not 2^k + 1) the step-based n-D loops give the same
// tetrahedra with exact cell widths.
void VhLinkRunTetrahedral(const VhLinkTables& tables, const VhLinkCall& call)
{
    if (tables.inputs != 3) VH_THROW_MSG(VhArgErr, "tetrahedral interpolation needs three inputs");
    if (tables.shift > 0)
        RunTetra<false>(tables, call);
    else
        VhLinkRunSimplex(tables, false, call);
}

void VhLinkRunPrism(const VhLinkTables& tables, const VhLinkCall& call)
{
    if (tables.inputs != 4) VH_THROW_MSG(VhArgErr, "prism interpolation needs four inputs");
    if (tables.shift > 0)
        RunTetra<true>(tables, call);
    else
        VhLinkRunLinear3(tables, false, call);
}

void VhLinkGeneric::ApplyTetrahedral(int32_t count, const void* const* src, void* const* dst,
                                     const int32_t* srcStrides, const int32_t* dstStrides,
                                     int32_t srcBits, int32_t dstBits, VhProgress* progress) const
{
    CheckTables();
    if (count <= 0) return;
    const VhLinkTables t = Tables(true);
    VhLinkRunTetrahedral(
        t, VhLinkMakeCall(t, count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress));
}

void VhLinkGeneric::ApplyPentachoron(int32_t count, const void* const* src, void* const* dst,
                                     const int32_t* srcStrides, const int32_t* dstStrides,
                                     int32_t srcBits, int32_t dstBits, VhProgress* progress) const
{
    CheckTables();
    if (count <= 0) return;
    const VhLinkTables t = Tables(true);
    if (t.inputs != 4) VH_THROW_MSG(VhArgErr, "4-D simplex interpolation needs four inputs");
    VhLinkRunPentachoron(
        t, VhLinkMakeCall(t, count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress));
}

void VhLinkGeneric::ApplyPrism(int32_t count, const void* const* src, void* const* dst,
                               const int32_t* srcStrides, const int32_t* dstStrides,
                               int32_t srcBits, int32_t dstBits, VhProgress* progress) const
{
    CheckTables();
    if (count <= 0) return;
    const VhLinkTables t = Tables(true);
    VhLinkRunPrism(
        t, VhLinkMakeCall(t, count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress));
}
