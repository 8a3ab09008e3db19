#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericKernel.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VH_LINK_LANES 1
#include <immintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
// Two nodes of four outputs weighed in 32-bit lanes. Weights (at most one, 2^15) and samples fit
// in 16 bits, so the low and high halves of the 16-bit products make the exact 32-bit products.
inline __m128i NodePair(const uint16_t* a, const uint16_t* b)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
}

inline __m128i WeighPair(const uint16_t* a, const uint16_t* b, uint32_t wa, uint32_t wb)
{
    const __m128i nodes = NodePair(a, b);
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

// 8-bit sources take their cells from the table of all 256 codes.
template <int M, bool Layered> struct TetraByteKernel
{
    using RawSamples = void;
    static constexpr int Inputs = TetraKernel<M, Layered>::Inputs;

    TetraByteKernel(const TetraKernel<M, Layered>& tetra, const VhLinkTables& t,
                    VhLinkByteCell (*table)[256])
        : kernel(tetra), cells(table)
    {
        VhLinkFillByteCells(t, tetra.cells, Inputs, table);
    }

    void Compute(const uint32_t* bytes, uint32_t* r) const
    {
        uint32_t f[4];
        int32_t base = 0;
        for (int c = 0; c < Inputs; ++c)
        {
            const VhLinkByteCell& cell = cells[c][bytes[c]];
            base += cell.offset;
            f[c] = cell.fraction;
        }
        kernel.Interpolate(base, f, r);
    }

    TetraKernel<M, Layered> kernel;
    const VhLinkByteCell (*cells)[256];
};

#if defined(VH_LINK_LANES)
// Each width is compiled for its own instruction set and chosen at run time. Nodes, curves and
// byte cells are read with plain loads: gathers cost more than they save on many processors.
// The pixel groups are forced inline into their loops, where their constants stay in registers.
#define VH_AVX2 __attribute__((target("avx2")))
#define VH_SSE41 __attribute__((target("sse4.1")))

// Byte shuffles that spread one channel of eight interleaved 16-bit pixels into 32-bit lanes:
// pixels 0-3 from the lower half of the loaded samples, 4-7 from the upper, with two loads, a and
// b, that cover each half between them. Four pixels take the lower halves alone.
struct LaneMasks
{
    alignas(32) int8_t a[3][32];
    alignas(32) int8_t b[3][32];
};

LaneMasks MakeLaneMasks()
{
    LaneMasks m;
    for (int c = 0; c < 3; ++c)
        for (int half = 0; half < 2; ++half)
            for (int k = 0; k < 4; ++k)
                for (int byte = 0; byte < 4; ++byte)
                {
                    const int at = half * 16 + k * 4 + byte;
                    m.a[c][at] = -1;
                    m.b[c][at] = -1;
                    if (byte > 1) continue;
                    const int r = 6 * k + 2 * c + byte;
                    if (r < 16)
                        m.a[c][at] = int8_t(r);
                    else
                        m.b[c][at] = int8_t(r - 8);
                }
    return m;
}

// What the lanes need besides the kernel.
struct LaneTables
{
    LaneMasks masks;
    int32_t stride[3];
    uint32_t shift;
    uint32_t mask;
    uint32_t one;
};

VH_AVX2 inline __m256i Load256(const int8_t* p)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

VH_AVX2 inline __m256i LoadHalves(const void* low, const void* high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
        _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
}

template <class In, class Out, class Kernel> struct LaneRun
{
    const VhLinkTables& t;
    const Kernel& kernel;
    const LaneTables& lanes;
};

// P pixels' summed cell offsets and each input's fractions, from the byte kernel's table.
template <int P, class Kernel>
inline void LocateBytes(const Kernel& kernel, const uint8_t* src, int32_t* offsets,
                        uint32_t (*fractions)[P])
{
    for (int k = 0; k < P; ++k)
    {
        int32_t offset = 0;
        for (int c = 0; c < 3; ++c)
        {
            const VhLinkByteCell& cell = kernel.cells[c][src[3 * k + c]];
            offset += cell.offset;
            fractions[c][k] = cell.fraction;
        }
        offsets[k] = offset;
    }
}

// P pixels' values after the input curves, each input's in a row. Pixel by pixel, each input's
// curve lies at a fixed offset: found from the sample's index, it took twice the instructions.
template <int P>
inline void CurveValues(const VhLinkTables& t, const uint16_t* src, uint32_t (*values)[P])
{
    const uint16_t* curves = t.inputCurves;
    for (int k = 0; k < P; ++k)
        for (int c = 0; c < 3; ++c)
            values[c][k] = curves[c * VhLinkGeneric::CurveLength + (src[3 * k + c] >> 4)];
}

// The output curves on P pixels' results, four a pixel, as VhLinkOutputStage takes them.
template <int P, class Out>
inline void StoreThroughCurves(const VhLinkTables& t, const uint32_t* values, Out* dst)
{
    const Out* curves;
    if constexpr (sizeof(Out) == 2)
        curves = t.outputCurves;
    else
        curves = t.outputTable8;
    for (int k = 0; k < P; ++k)
        for (int c = 0; c < 4; ++c)
            dst[4 * k + c] = curves[c * VhLinkGeneric::CurveLength + (values[4 * k + c] >> 4)];
}

// Four pixels' node of four outputs (at: their offsets) weighed into 32-bit sums: lo takes
// pixels 0 and 2, hi pixels 1 and 3. The products are exact as in WeighPair.
VH_AVX2 inline void WeighFour(const uint16_t* grid, const int32_t* at, __m128i weights, __m256i& lo,
                              __m256i& hi)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0,
                                            1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9);
    const __m256i nodes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(NodePair(grid + at[0], grid + at[1])),
                                NodePair(grid + at[2], grid + at[3]), 1);
    const __m256i w = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(weights), spread);
    const __m256i low = _mm256_mullo_epi16(nodes, w);
    const __m256i high = _mm256_mulhi_epu16(nodes, w);
    lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(low, high));
    hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(low, high));
}

// Eight pixels of three samples each to four outputs each, with the scalar kernel's arithmetic.
// 8-bit sources take their cells from the byte kernel's table.
template <class In, class Out, class Kernel>
VH_AVX2 __attribute__((always_inline)) inline void TetraEight(const LaneRun<In, Out, Kernel>& run,
                                                              const In* src, Out* dst)
{
    const VhLinkTables& t = run.t;
    const LaneTables& lanes = run.lanes;
    const __m128i shift = _mm_cvtsi32_si128(int(lanes.shift));
    __m256i f[3];
    __m256i base;
    if constexpr (sizeof(In) == 1)
    {
        alignas(32) int32_t offsets[8];
        alignas(32) uint32_t fractions[3][8];
        LocateBytes<8>(run.kernel, src, offsets, fractions);
        base = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
        for (int c = 0; c < 3; ++c)
            f[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(fractions[c]));
    }
    else
    {
        __m256i x[3];
        if (t.inputCurves)
        {
            alignas(32) uint32_t values[3][8];
            CurveValues<8>(t, src, values);
            for (int c = 0; c < 3; ++c)
                x[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(values[c]));
        }
        else
        {
            const __m256i a = LoadHalves(src, src + 12);
            const __m256i b = LoadHalves(src + 4, src + 16);
            for (int c = 0; c < 3; ++c)
                x[c] = _mm256_or_si256(_mm256_shuffle_epi8(a, Load256(lanes.masks.a[c])),
                                       _mm256_shuffle_epi8(b, Load256(lanes.masks.b[c])));
        }
        base = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c)
        {
            const __m256i v = x[c];
            // The top code adds one: the compare gives -1 there.
            f[c] = _mm256_sub_epi32(_mm256_and_si256(v, _mm256_set1_epi32(int(lanes.mask))),
                                    _mm256_cmpeq_epi32(v, _mm256_set1_epi32(0xFFFF)));
            base = _mm256_add_epi32(base, _mm256_mullo_epi32(_mm256_srl_epi32(v, shift),
                                                             _mm256_set1_epi32(lanes.stride[c])));
        }
    }

    // The scalar kernel's choice of tetrahedron, lane by lane.
    const __m256i s0 = _mm256_set1_epi32(lanes.stride[0]);
    const __m256i s1 = _mm256_set1_epi32(lanes.stride[1]);
    const __m256i s2 = _mm256_set1_epi32(lanes.stride[2]);
    const __m256i up1 = _mm256_cmpgt_epi32(f[1], f[0]);
    __m256i fa = _mm256_blendv_epi8(f[0], f[1], up1);
    __m256i sa = _mm256_blendv_epi8(s0, s1, up1);
    const __m256i up2 = _mm256_cmpgt_epi32(f[2], fa);
    fa = _mm256_blendv_epi8(fa, f[2], up2);
    sa = _mm256_blendv_epi8(sa, s2, up2);
    const __m256i down1 = _mm256_cmpgt_epi32(f[0], f[1]);
    __m256i fc = _mm256_blendv_epi8(f[0], f[1], down1);
    __m256i sc = _mm256_blendv_epi8(s0, s1, down1);
    const __m256i down2 = _mm256_cmpgt_epi32(fc, f[2]);
    fc = _mm256_blendv_epi8(fc, f[2], down2);
    sc = _mm256_blendv_epi8(sc, s2, down2);
    const __m256i fb = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(f[0], f[1]), f[2]),
                                        _mm256_add_epi32(fa, fc));
    const __m256i w[4] = {_mm256_sub_epi32(_mm256_set1_epi32(int(lanes.one)), fa),
                          _mm256_sub_epi32(fa, fb), _mm256_sub_epi32(fb, fc), fc};
    const __m256i o3 = _mm256_add_epi32(base, _mm256_add_epi32(_mm256_add_epi32(s0, s1), s2));
    alignas(32) int32_t o[4][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(o[0]), base);
    _mm256_store_si256(reinterpret_cast<__m256i*>(o[1]), _mm256_add_epi32(base, sa));
    _mm256_store_si256(reinterpret_cast<__m256i*>(o[2]), _mm256_sub_epi32(o3, sc));
    _mm256_store_si256(reinterpret_cast<__m256i*>(o[3]), o3);

    alignas(32) uint32_t values[32];
    __m256i packed[2];
    for (int half = 0; half < 2; ++half)
    {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k)
        {
            const __m128i weights =
                half == 0 ? _mm256_castsi256_si128(w[k]) : _mm256_extracti128_si256(w[k], 1);
            WeighFour(t.grid, o[k] + 4 * half, weights, lo, hi);
        }
        lo = _mm256_srl_epi32(lo, shift);
        hi = _mm256_srl_epi32(hi, shift);
        if (t.outputCurves)
        {
            // Pixels 0 and 1, then 2 and 3 of this half.
            _mm256_store_si256(reinterpret_cast<__m256i*>(values + 16 * half),
                               _mm256_permute2x128_si256(lo, hi, 0x20));
            _mm256_store_si256(reinterpret_cast<__m256i*>(values + 16 * half + 8),
                               _mm256_permute2x128_si256(lo, hi, 0x31));
        }
        else if constexpr (sizeof(Out) == 2)
            packed[half] = _mm256_packus_epi32(lo, hi);
        else
            packed[half] = _mm256_packus_epi32(_mm256_srli_epi32(lo, 8), _mm256_srli_epi32(hi, 8));
    }
    if (t.outputCurves)
        StoreThroughCurves<8>(t, values, dst);
    else if constexpr (sizeof(Out) == 2)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), packed[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16), packed[1]);
    }
    else
    {
        const __m256i bytes = _mm256_packus_epi16(packed[0], packed[1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute4x64_epi64(bytes, 0xD8));
    }
}

struct Avx2Lanes
{
    static constexpr int32_t Pixels = 8;

    template <class In, class Out, class Kernel>
    VH_AVX2 static void Run(const LaneRun<In, Out, Kernel>& run, const In* src, Out* dst,
                            int32_t count)
    {
        for (int32_t i = 0; i < count; i += Pixels)
            TetraEight(run, src + 3 * ptrdiff_t(i), dst + 4 * ptrdiff_t(i));
    }
};

// The output stage on four pixels' 32-bit results of outputs 0-3.
template <class Out>
VH_SSE41 inline void StoreFour(const VhLinkTables& t, const __m128i* r, Out* dst)
{
    if (t.outputCurves)
    {
        alignas(16) uint32_t values[16];
        for (int k = 0; k < 4; ++k)
            _mm_store_si128(reinterpret_cast<__m128i*>(values + 4 * k), r[k]);
        StoreThroughCurves<4>(t, values, dst);
        return;
    }
    if constexpr (sizeof(Out) == 2)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi32(r[0], r[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_packus_epi32(r[2], r[3]));
    }
    else
    {
        const __m128i low = _mm_packus_epi32(_mm_srli_epi32(r[0], 8), _mm_srli_epi32(r[1], 8));
        const __m128i high = _mm_packus_epi32(_mm_srli_epi32(r[2], 8), _mm_srli_epi32(r[3], 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(low, high));
    }
}

// Four pixels of three samples each to four outputs each, with the scalar kernel's arithmetic.
// 8-bit sources take their cells from the byte kernel's table.
template <class In, class Out, class Kernel>
VH_SSE41 __attribute__((always_inline)) inline void TetraFour(const LaneRun<In, Out, Kernel>& run,
                                                              const In* src, Out* dst)
{
    const VhLinkTables& t = run.t;
    const LaneTables& lanes = run.lanes;
    const __m128i shift = _mm_cvtsi32_si128(int(lanes.shift));
    __m128i f[3];
    __m128i base;
    if constexpr (sizeof(In) == 1)
    {
        alignas(16) int32_t offsets[4];
        alignas(16) uint32_t fractions[3][4];
        LocateBytes<4>(run.kernel, src, offsets, fractions);
        base = _mm_load_si128(reinterpret_cast<const __m128i*>(offsets));
        for (int c = 0; c < 3; ++c)
            f[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(fractions[c]));
    }
    else
    {
        __m128i x[3];
        if (t.inputCurves)
        {
            alignas(16) uint32_t values[3][4];
            CurveValues<4>(t, src, values);
            for (int c = 0; c < 3; ++c)
                x[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(values[c]));
        }
        else
        {
            // Samples 0-7 and 4-11: the twelve without reading past them.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
            for (int c = 0; c < 3; ++c)
                x[c] = _mm_or_si128(
                    _mm_shuffle_epi8(
                        a, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.masks.a[c]))),
                    _mm_shuffle_epi8(
                        b, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.masks.b[c]))));
        }
        base = _mm_setzero_si128();
        for (int c = 0; c < 3; ++c)
        {
            const __m128i v = x[c];
            f[c] = _mm_sub_epi32(_mm_and_si128(v, _mm_set1_epi32(int(lanes.mask))),
                                 _mm_cmpeq_epi32(v, _mm_set1_epi32(0xFFFF)));
            base = _mm_add_epi32(
                base, _mm_mullo_epi32(_mm_srl_epi32(v, shift), _mm_set1_epi32(lanes.stride[c])));
        }
    }

    // The scalar kernel's choice of tetrahedron, lane by lane.
    const __m128i s0 = _mm_set1_epi32(lanes.stride[0]);
    const __m128i s1 = _mm_set1_epi32(lanes.stride[1]);
    const __m128i s2 = _mm_set1_epi32(lanes.stride[2]);
    const __m128i up1 = _mm_cmpgt_epi32(f[1], f[0]);
    __m128i fa = _mm_blendv_epi8(f[0], f[1], up1);
    __m128i sa = _mm_blendv_epi8(s0, s1, up1);
    const __m128i up2 = _mm_cmpgt_epi32(f[2], fa);
    fa = _mm_blendv_epi8(fa, f[2], up2);
    sa = _mm_blendv_epi8(sa, s2, up2);
    const __m128i down1 = _mm_cmpgt_epi32(f[0], f[1]);
    __m128i fc = _mm_blendv_epi8(f[0], f[1], down1);
    __m128i sc = _mm_blendv_epi8(s0, s1, down1);
    const __m128i down2 = _mm_cmpgt_epi32(fc, f[2]);
    fc = _mm_blendv_epi8(fc, f[2], down2);
    sc = _mm_blendv_epi8(sc, s2, down2);
    const __m128i fb =
        _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(f[0], f[1]), f[2]), _mm_add_epi32(fa, fc));
    const __m128i w[4] = {_mm_sub_epi32(_mm_set1_epi32(int(lanes.one)), fa), _mm_sub_epi32(fa, fb),
                          _mm_sub_epi32(fb, fc), fc};
    const __m128i o3 = _mm_add_epi32(base, _mm_add_epi32(_mm_add_epi32(s0, s1), s2));
    alignas(16) int32_t o[4][4];
    _mm_store_si128(reinterpret_cast<__m128i*>(o[0]), base);
    _mm_store_si128(reinterpret_cast<__m128i*>(o[1]), _mm_add_epi32(base, sa));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[2]), _mm_sub_epi32(o3, sc));
    _mm_store_si128(reinterpret_cast<__m128i*>(o[3]), o3);

    // Pixels 0 and 1, then 2 and 3: each node's four outputs weighed in 16-bit halves made into
    // exact 32-bit products, as in WeighPair.
    const __m128i spread[2] = {
        _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5),
        _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)};
    __m128i r[4];
    for (int pair = 0; pair < 2; ++pair)
    {
        __m128i lo = _mm_setzero_si128();
        __m128i hi = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k)
        {
            const __m128i nodes = NodePair(t.grid + o[k][2 * pair], t.grid + o[k][2 * pair + 1]);
            const __m128i weights = _mm_shuffle_epi8(w[k], spread[pair]);
            const __m128i low = _mm_mullo_epi16(nodes, weights);
            const __m128i high = _mm_mulhi_epu16(nodes, weights);
            lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(low, high));
            hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(low, high));
        }
        r[2 * pair] = _mm_srl_epi32(lo, shift);
        r[2 * pair + 1] = _mm_srl_epi32(hi, shift);
    }
    StoreFour(t, r, dst);
}

struct Sse41Lanes
{
    static constexpr int32_t Pixels = 4;

    template <class In, class Out, class Kernel>
    VH_SSE41 static void Run(const LaneRun<In, Out, Kernel>& run, const In* src, Out* dst,
                             int32_t count)
    {
        for (int32_t i = 0; i < count; i += Pixels)
            TetraFour(run, src + 3 * ptrdiff_t(i), dst + 4 * ptrdiff_t(i));
    }
};

// One piece: whole groups of Lanes::Pixels through the lanes, the rest through the scalar
// kernel; progress after every VhLinkPiecePixels pixels.
template <class Lanes, class In, class Out, class Kernel>
void TetraLanes(const LaneRun<In, Out, Kernel>& run, const VhLinkCall& piece)
{
    const VhLinkInputOf<In, Kernel> input(run.t);
    const VhLinkOutputStage<Out> output(run.t);
    const In* src = static_cast<const In*>(piece.src[0]);
    Out* dst = static_cast<Out*>(piece.dst[0]);
    const int32_t count = piece.count;
    for (int32_t first = 0; first < count; first += VhLinkPiecePixels)
    {
        const int32_t end = std::min(count, first + VhLinkPiecePixels);
        const int32_t whole = (end - first) / Lanes::Pixels * Lanes::Pixels;
        Lanes::Run(run, src + 3 * ptrdiff_t(first), dst + 4 * ptrdiff_t(first), whole);
        for (int32_t i = first + whole; i < end; ++i)
        {
            uint32_t v[3];
            uint32_t r[4];
            for (int c = 0; c < 3; ++c)
                v[c] = input(c, src[3 * ptrdiff_t(i) + c]);
            run.kernel.Compute(v, r);
            for (int c = 0; c < 4; ++c)
                dst[4 * ptrdiff_t(i) + c] = output(c, r[c]);
        }
        if (piece.progress && end == first + VhLinkPiecePixels)
            piece.progress->SetProgress(double(end - 1) / double(count - 1));
    }
}

// Three samples in and four out, each pixel's samples side by side.
bool PackedThreeToFour(const VhLinkCall& call)
{
    const size_t srcSize = call.srcBits == 8 ? 1 : 2;
    const size_t dstSize = call.dstBits == 8 ? 1 : 2;
    return call.srcStrides[0] == 3 && call.dstStrides[0] == 4 &&
           VhLinkIsInterleaved(call.src, call.srcStrides, 3, srcSize) &&
           VhLinkIsInterleaved(call.dst, call.dstStrides, 4, dstSize);
}

template <class Lanes, class In, class Out, class Kernel>
void RunTetraLanes(const VhLinkTables& t, const Kernel& kernel, const LaneTables& lanes,
                   const VhLinkCall& call)
{
    const LaneRun<In, Out, Kernel> run{t, kernel, lanes};
    VhLinkRunSplit(
        call,
        [](const void* context, const VhLinkCall& piece)
        { TetraLanes<Lanes>(*static_cast<const LaneRun<In, Out, Kernel>*>(context), piece); },
        &run);
}

// Conversions of a few pixels stay scalar: the lanes' tables cost more than they save.
constexpr int32_t LanePixels = 64;

// The vector lanes for this call, or Scalar.
VhLinkLanes CallLanes(const VhLinkCall& call)
{
    if (call.count < LanePixels || !PackedThreeToFour(call)) return VhLinkLanes::Scalar;
    return VhLinkActiveLanes();
}

template <class Kernel> LaneTables MakeLaneTables(const Kernel& kernel)
{
    LaneTables lanes;
    lanes.masks = MakeLaneMasks();
    for (int c = 0; c < 3; ++c)
        lanes.stride[c] = kernel.stride[c];
    lanes.shift = kernel.cells.shift;
    lanes.mask = kernel.cells.mask;
    lanes.one = kernel.cells.one;
    return lanes;
}

template <class In, class Out, class Kernel>
void RunLanes(VhLinkLanes chosen, const VhLinkTables& t, const Kernel& kernel,
              const LaneTables& lanes, const VhLinkCall& call)
{
    if (chosen == VhLinkLanes::Avx2)
        RunTetraLanes<Avx2Lanes, In, Out>(t, kernel, lanes, call);
    else
        RunTetraLanes<Sse41Lanes, In, Out>(t, kernel, lanes, call);
}
#endif

template <int M, bool Layered> void RunTetraOutputs(const VhLinkTables& t, const VhLinkCall& call)
{
    constexpr int n = Layered ? 4 : 3;
    const TetraKernel<M, Layered> kernel(t);
    VhLinkByWidths(call.srcBits, call.dstBits,
                   [&](auto in, auto out)
                   {
                       using In = decltype(in);
                       using Out = decltype(out);
                       const auto run = [&](const auto& pixelKernel)
                       {
#if defined(VH_LINK_LANES)
                           if constexpr (M == 4 && !Layered)
                           {
                               const VhLinkLanes chosen = CallLanes(call);
                               if (chosen != VhLinkLanes::Scalar)
                               {
                                   RunLanes<In, Out>(chosen, t, pixelKernel, MakeLaneTables(kernel),
                                                     call);
                                   return;
                               }
                           }
#endif
                           VhLinkRunPixels<In, Out, n, M>(t, pixelKernel, call);
                       };
                       if constexpr (sizeof(In) == 1)
                       {
                           VhLinkByteCell table[n][256];
                           run(TetraByteKernel<M, Layered>(kernel, t, table));
                       }
                       else
                           run(kernel);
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
    Convert(count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress,
            VhLinkRunTetrahedral);
}

void VhLinkGeneric::ApplyPentachoron(int32_t count, const void* const* src, void* const* dst,
                                     const int32_t* srcStrides, const int32_t* dstStrides,
                                     int32_t srcBits, int32_t dstBits, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress,
            VhLinkRunPentachoron);
}

void VhLinkGeneric::ApplyPrism(int32_t count, const void* const* src, void* const* dst,
                               const int32_t* srcStrides, const int32_t* dstStrides,
                               int32_t srcBits, int32_t dstBits, VhProgress* progress) const
{
    Convert(count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress, VhLinkRunPrism);
}
