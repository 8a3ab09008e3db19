#pragma once

// Shared pieces of the integer link loops: the per-call view of the tables, the input and output
// stages, the two cell kinds and the pixel loop with its run of repeated pixels. All arithmetic is
// unsigned 32-bit and truncates.

#include "VhError.h"
#include "VhLinkGeneric.h"
#include "VhProgress.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct VhLinkTables
{
    int32_t gridPoints = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t shift = 0;
    // Null when the curves are off for this call.
    const uint16_t* inputCurves = nullptr;
    const uint16_t* inputTable8 = nullptr;
    const uint16_t* outputCurves = nullptr;
    const uint8_t* outputTable8 = nullptr;
    const uint16_t* grid = nullptr;
    const int32_t (*nodeOffset)[VhLinkGeneric::MaxGridPoints] = nullptr;
    const int32_t* axisStride = nullptr;
};

// Pixels per piece of a split conversion, the progress interval of the pixel loop.
constexpr int32_t VhLinkPiecePixels = 0x10000;
// Conversions from this many pixels are split over the processors; below, starting threads costs
// more than it saves.
constexpr int32_t VhLinkSplitPixels = 0x100000;

struct VhLinkCall
{
    int32_t count = 0;
    const void* src[VhLinkGeneric::MaxInputs] = {};
    void* dst[VhLinkGeneric::MaxOutputs] = {};
    const int32_t* srcStrides = nullptr;
    const int32_t* dstStrides = nullptr;
    int32_t srcBits = 16;
    int32_t dstBits = 16;
    VhProgress* progress = nullptr;
};

// Checks the caller's plane arrays (VhArgErr for a null array or plane) and copies them.
template <class In, class Out>
VhLinkCall VhLinkMakeCall(const VhLinkTables& t, int32_t count, const In* const* src,
                          Out* const* dst, const int32_t* srcStrides, const int32_t* dstStrides,
                          int32_t srcBits, int32_t dstBits, VhProgress* progress)
{
    if (!src || !dst || !srcStrides || !dstStrides)
        VH_THROW_MSG(VhArgErr, "link conversion without planes or strides");
    VhLinkCall call;
    call.count = count;
    for (int32_t c = 0; c < t.inputs; ++c)
    {
        if (!src[c]) VH_THROW_MSG(VhArgErr, "link conversion with a null source plane");
        call.src[c] = src[c];
    }
    for (int32_t c = 0; c < t.outputs; ++c)
    {
        if (!dst[c]) VH_THROW_MSG(VhArgErr, "link conversion with a null destination plane");
        call.dst[c] = dst[c];
    }
    call.srcStrides = srcStrides;
    call.dstStrides = dstStrides;
    call.srcBits = srcBits;
    call.dstBits = dstBits;
    call.progress = progress;
    return call;
}

template <class In, class Out, class Run>
void VhLinkGeneric::Convert(int32_t count, const In* const* src, Out* const* dst,
                            const int32_t* srcStrides, const int32_t* dstStrides, int32_t srcBits,
                            int32_t dstBits, VhProgress* progress, Run run) const
{
    CheckTables();
    if (count <= 0) return;
    const VhLinkTables t = Tables(true);
    run(t, VhLinkMakeCall(t, count, src, dst, srcStrides, dstStrides, srcBits, dstBits, progress));
}

// The loops behind the named operations. shiftCells asks for shift-based cells; a grid that is
// not 2^k + 1 points (gridShift 0, which includes 2 points) gets step-based cells instead.
void VhLinkRunSimplex(const VhLinkTables& tables, bool shiftCells, const VhLinkCall& call);
void VhLinkRunPentachoron(const VhLinkTables& tables, const VhLinkCall& call);
void VhLinkRunLinear3(const VhLinkTables& tables, bool shiftCells, const VhLinkCall& call);
void VhLinkRunTetrahedral(const VhLinkTables& tables, const VhLinkCall& call);
void VhLinkRunPrism(const VhLinkTables& tables, const VhLinkCall& call);
// One of the loops above with its cell kind fixed, in the form a conversion runs.
template <void (*Loop)(const VhLinkTables&, bool, const VhLinkCall&), bool ShiftCells>
void VhLinkRunCells(const VhLinkTables& tables, const VhLinkCall& call)
{
    Loop(tables, ShiftCells, call);
}

// Division of 32-bit values by a fixed divisor of 2 to 65535, by one multiplication: with
// m = floor(2^64 / d) + 1 the error m d - 2^64 lies in (0, d], so x m / 2^64 exceeds x / d by
// less than x d / (d 2^64) < 1 / d for x below 2^32, too little to reach the next integer. A
// division took the loops' time where they divide per pixel.
struct VhLinkDivider
{
    explicit VhLinkDivider(uint32_t d) : factor(UINT64_MAX / d + 1) {}
    uint32_t operator()(uint32_t x) const
    {
        return uint32_t((static_cast<unsigned __int128>(x) * factor) >> 64);
    }

    uint64_t factor;
};

// A value v lies in cell v >> (16 - s) with fraction v & mask; 0xFFFF lands on the last node.
struct VhLinkShiftCells
{
    explicit VhLinkShiftCells(const VhLinkTables& t)
        : shift(uint32_t(16 - t.shift)), mask(0xFFFFu >> t.shift), one(mask + 1), byMask(mask)
    {
    }
    // 0xFFFF >> shift is already the last cell, with the fraction mask: one more makes it one.
    // Written without a branch, since the top code is frequent in real images.
    void Locate(uint32_t v, uint32_t& cell, uint32_t& fraction) const
    {
        cell = v >> shift;
        fraction = (v & mask) + uint32_t(v == 0xFFFF);
    }
    uint32_t One() const { return one; }
    uint32_t Reduce(uint32_t sum) const { return sum >> shift; }
    // Divisor of the split along input 3: the mask, so a fraction equal to it is the upper layer.
    uint32_t SplitLimit() const { return mask; }
    // x / SplitLimit ().
    uint32_t Split(uint32_t x) const { return byMask(x); }

    uint32_t shift;
    uint32_t mask;
    uint32_t one;
    VhLinkDivider byMask;
};

// Cells of the rounded-up width step = (g + 65533) / (g - 1). 0xFFFF lands on the last node, as
// it does with shift cells, so the top code reproduces the last node on every grid.
struct VhLinkStepCells
{
    explicit VhLinkStepCells(const VhLinkTables& t)
        : step(uint32_t(t.gridPoints + 65533) / uint32_t(t.gridPoints - 1)),
          last(uint32_t(t.gridPoints - 2)), byStep(step)
    {
    }
    void Locate(uint32_t v, uint32_t& cell, uint32_t& fraction) const
    {
        cell = byStep(v);
        fraction = v - cell * step;
        if (cell > last || v == 0xFFFF)
        {
            cell = last;
            fraction = step;
        }
    }
    uint32_t One() const { return step; }
    uint32_t Reduce(uint32_t sum) const { return byStep(sum); }
    uint32_t SplitLimit() const { return step; }
    uint32_t Split(uint32_t x) const { return byStep(x); }

    uint32_t step;
    uint32_t last;
    VhLinkDivider byStep;
};

// A byte's cell offset and fraction along one input, after the 8-bit input table. For 8-bit
// sources the input table and the cell search are done once per call for all 256 codes of every
// input; a pixel loop then adds offsets and reads fractions from the table.
struct VhLinkByteCell
{
    int32_t offset;
    uint32_t fraction;
};

template <class In> struct VhLinkInputStage;

template <> struct VhLinkInputStage<uint8_t>
{
    explicit VhLinkInputStage(const VhLinkTables& t) : table(t.inputTable8) {}
    uint32_t operator()(int c, uint8_t b) const { return table[c * 256 + b]; }
    const uint16_t* table;
};

template <> struct VhLinkInputStage<uint16_t>
{
    explicit VhLinkInputStage(const VhLinkTables& t) : curves(t.inputCurves) {}
    uint32_t operator()(int c, uint16_t x) const
    {
        return curves ? curves[c * VhLinkGeneric::CurveLength + (x >> 4)] : x;
    }
    const uint16_t* curves;
};

template <class Out> struct VhLinkOutputStage;

template <> struct VhLinkOutputStage<uint16_t>
{
    explicit VhLinkOutputStage(const VhLinkTables& t) : curves(t.outputCurves) {}
    uint16_t operator()(int c, uint32_t r) const
    {
        return curves ? curves[c * VhLinkGeneric::CurveLength + (r >> 4)] : uint16_t(r);
    }
    const uint16_t* curves;
};

template <> struct VhLinkOutputStage<uint8_t>
{
    explicit VhLinkOutputStage(const VhLinkTables& t)
        : table(t.outputCurves ? t.outputTable8 : nullptr)
    {
    }
    uint8_t operator()(int c, uint32_t r) const
    {
        return table ? table[c * VhLinkGeneric::CurveLength + (r >> 4)] : uint8_t(r >> 8);
    }
    const uint8_t* table;
};

// The cells of all 256 codes of inputs 0 .. inputs - 1.
template <class Cells>
void VhLinkFillByteCells(const VhLinkTables& t, const Cells& cells, int inputs,
                         VhLinkByteCell (*table)[256])
{
    const VhLinkInputStage<uint8_t> input(t);
    for (int c = 0; c < inputs; ++c)
        for (int b = 0; b < 256; ++b)
        {
            uint32_t cell;
            uint32_t fraction;
            cells.Locate(input(c, uint8_t(b)), cell, fraction);
            table[c][b] = {t.nodeOffset[c][cell], fraction};
        }
}

// Calls f with a value of the source and of the destination sample type.
template <class F> void VhLinkByWidths(int32_t srcBits, int32_t dstBits, F&& f)
{
    if (srcBits == 8)
    {
        if (dstBits == 8)
            f(uint8_t(), uint8_t());
        else
            f(uint8_t(), uint16_t());
    }
    else
    {
        if (dstBits == 8)
            f(uint16_t(), uint8_t());
        else
            f(uint16_t(), uint16_t());
    }
}

// Pixel addressing: interleaved buffers keep one pointer per side (channel c at pointer + c);
// planes keep one pointer and stride per channel. K above 0 fixes the channel count.
template <class T, int K> struct VhLinkInterleaved
{
    VhLinkInterleaved(const void* const* planes, const int32_t* strides)
        : p(static_cast<T*>(const_cast<void*>(planes[0]))), step(strides[0])
    {
    }
    T& At(int c) const { return p[c]; }
    T& Previous(int c) const { return p[c - step]; }
    void Advance(int) { p += step; }

    T* p;
    ptrdiff_t step;
};

template <class T, int K> struct VhLinkPlanar
{
    static constexpr int Size = K > 0 ? K : VhLinkGeneric::MaxOutputs;
    VhLinkPlanar(const void* const* planes, const int32_t* strides, int count)
    {
        for (int c = 0; c < count; ++c)
        {
            p[c] = static_cast<T*>(const_cast<void*>(planes[c]));
            step[c] = strides[c];
        }
    }
    T& At(int c) const { return *p[c]; }
    T& Previous(int c) const { return p[c][-step[c]]; }
    void Advance(int count)
    {
        for (int c = 0; c < count; ++c)
            p[c] += step[c];
    }

    T* p[Size];
    ptrdiff_t step[Size];
};

// Planes one sample apart with one stride.
inline bool VhLinkIsInterleaved(const void* const* planes, const int32_t* strides, int count,
                                size_t sampleSize)
{
    const char* first = static_cast<const char*>(planes[0]);
    for (int c = 1; c < count; ++c)
        if (static_cast<const char*>(planes[c]) != first + c * sampleSize ||
            strides[c] != strides[0])
            return false;
    return true;
}

// The samples as they are, for kernels that declare RawSamples and do the input stage themselves.
template <class In> struct VhLinkRawInput
{
    explicit VhLinkRawInput(const VhLinkTables&) {}
    uint32_t operator()(int, In x) const { return x; }
};

template <class In, class Kernel> using VhLinkInputOf = std::conditional_t < requires
{
    typename Kernel::RawSamples;
}
, VhLinkRawInput<In>, VhLinkInputStage < In >> ;

template <class In, class Out, int N, int M, class Src, class Dst, class Kernel>
void VhLinkRunPixelsOn(const VhLinkTables& t, const Kernel& shared, const VhLinkCall& call, Src src,
                       Dst dst)
{
    // A local copy whose address never escapes: 8-bit stores cannot alias it, so its fields stay
    // in registers.
    const Kernel kernel = shared;
    const int n = N > 0 ? N : t.inputs;
    const int m = M > 0 ? M : t.outputs;
    const VhLinkInputOf<In, Kernel> input(t);
    const VhLinkOutputStage<Out> output(t);
    In kept[N > 0 ? N : VhLinkGeneric::MaxInputs];
    uint32_t v[N > 0 ? N : VhLinkGeneric::MaxInputs];
    uint32_t r[M > 0 ? M : VhLinkGeneric::MaxOutputs];
    const int32_t count = call.count;
    int32_t index = 0;
    for (;;)
    {
        for (int c = 0; c < n; ++c)
        {
            kept[c] = src.At(c);
            v[c] = input(c, kept[c]);
        }
        kernel.Compute(v, r);
        for (int c = 0; c < m; ++c)
            dst.At(c) = output(c, r[c]);

        // The run of pixels equal to this one copies its results.
        int32_t last = index;
        bool more = false;
        while (last + 1 < count)
        {
            src.Advance(n);
            dst.Advance(m);
            bool same = true;
            for (int c = 0; c < n; ++c)
                same &= src.At(c) == kept[c];
            if (!same)
            {
                more = true;
                break;
            }
            for (int c = 0; c < m; ++c)
                dst.At(c) = dst.Previous(c);
            ++last;
        }
        if (call.progress && (last & (VhLinkPiecePixels - 1)) == VhLinkPiecePixels - 1)
            call.progress->SetProgress(double(last) / double(count - 1));
        if (!more) return;
        index = last + 1;
    }
}

// Threads a conversion of count pixels runs on: 1 for small conversions or a single processor,
// else one per processor but no more than there are pieces.
int32_t VhLinkThreadCount(int32_t count);

// Runs run (context, piece) over the whole call: at once on this thread when VhLinkThreadCount
// says 1, otherwise over pieces of VhLinkPiecePixels taken by worker threads while this thread
// reports progress once per finished piece (the fractions one thread would report) and waits.
// Every piece gives the bytes one thread would; an error of a piece or of the progress stops the
// workers, and is thrown here once they have all ended.
using VhLinkPieceRun = void (*)(const void* context, const VhLinkCall& piece);
void VhLinkRunSplit(const VhLinkCall& call, VhLinkPieceRun run, const void* context);

// Converts call.count pixels: input stage, kernel.Compute (values after the input stage in,
// 16-bit results out), output stage. Pixels equal to the last computed one copy its results.
// N and M fix the channel counts at compile time when above 0.
template <class In, class Out, int N, int M, class Kernel>
void VhLinkRunPixels(const VhLinkTables& t, const Kernel& kernel, const VhLinkCall& call)
{
    const int n = N > 0 ? N : t.inputs;
    const int m = M > 0 ? M : t.outputs;
    const auto whole = [&](const VhLinkCall& piece)
    {
        if (VhLinkIsInterleaved(piece.src, piece.srcStrides, n, sizeof(In)) &&
            VhLinkIsInterleaved(piece.dst, piece.dstStrides, m, sizeof(Out)))
            VhLinkRunPixelsOn<In, Out, N, M>(
                t, kernel, piece, VhLinkInterleaved<const In, N>(piece.src, piece.srcStrides),
                VhLinkInterleaved<Out, M>(piece.dst, piece.dstStrides));
        else
            VhLinkRunPixelsOn<In, Out, N, M>(
                t, kernel, piece, VhLinkPlanar<const In, N>(piece.src, piece.srcStrides, n),
                VhLinkPlanar<Out, M>(piece.dst, piece.dstStrides, m));
    };
    VhLinkRunSplit(
        call,
        [](const void* context, const VhLinkCall& piece)
        { (*static_cast<const decltype(whole)*>(context))(piece); },
        &whole);
}
