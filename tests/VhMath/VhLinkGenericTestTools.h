#pragma once

// Helpers shared by the link engine tests: engines with a grid filled from a function, and
// conversions of interleaved pixel lists through the engine's operations.

#include "VhLinkGeneric.h"

#include <cstdint>
#include <functional>
#include <vector>

using VhTestGridFill = std::function<void(const uint16_t* coordinates, uint16_t* values)>;

inline int32_t VhTestGridCallback(const uint16_t* coordinates, uint16_t* values, void* user)
{
    (*static_cast<const VhTestGridFill*>(user))(coordinates, values);
    return 0;
}

// Init (inputs, outputs, quality), then a grid from fill and identity curves.
inline void VhTestBuildGrid(VhLinkGeneric& engine, int32_t inputs, int32_t outputs, int32_t quality,
                            const VhTestGridFill& fill)
{
    engine.Init(inputs, outputs, quality);
    engine.BuildTables(nullptr, nullptr, VhTestGridCallback, nullptr, nullptr,
                       const_cast<VhTestGridFill*>(&fill), nullptr);
}

// Init (inputs, outputs, points) with identity curves and pseudo-random node values.
inline void VhTestRandomGrid(VhLinkGeneric& engine, int32_t inputs, int32_t outputs, int32_t points,
                             uint32_t seed)
{
    engine.Init(inputs, outputs, points);
    engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    uint32_t state = seed * 2654435761u + 1;
    std::vector<uint16_t> values(static_cast<size_t>(outputs));
    for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
    {
        for (uint16_t& value : values)
        {
            state = state * 1664525u + 1013904223u;
            value = uint16_t(state >> 16);
        }
        engine.SetNodeValues(node, values.data());
    }
}

// The documented node coordinate of grid digit d.
inline uint16_t VhTestNodeCoordinate(int32_t digit, int32_t gridPoints)
{
    return digit == gridPoints - 1 ? 0xFFFF : uint16_t(int64_t(digit) * 65536 / (gridPoints - 1));
}

// Node index of the digits, first input slowest.
inline int32_t VhTestNodeIndex(const std::vector<int32_t>& digits, int32_t gridPoints)
{
    int32_t index = 0;
    for (int32_t d : digits)
        index = index * gridPoints + d;
    return index;
}

inline std::vector<uint16_t> VhTestNode(const VhLinkGeneric& engine, int32_t node)
{
    std::vector<uint16_t> values(size_t(engine.GetOutputCount()));
    engine.GetNodeValues(node, values.data());
    return values;
}

// Runs op (count, source planes, destination planes, source strides, destination strides) over
// interleaved pixels.
template <class Out, class In, class Op>
std::vector<Out> VhTestRun(const VhLinkGeneric& engine, const std::vector<In>& pixels, Op op)
{
    const int32_t n = engine.GetInputCount();
    const int32_t m = engine.GetOutputCount();
    const int32_t count = int32_t(pixels.size()) / n;
    std::vector<Out> out(size_t(count) * m);
    std::vector<const In*> src(static_cast<size_t>(n));
    std::vector<Out*> dst(static_cast<size_t>(m));
    for (int32_t c = 0; c < n; ++c)
        src[c] = pixels.data() + c;
    for (int32_t c = 0; c < m; ++c)
        dst[c] = out.data() + c;
    const std::vector<int32_t> srcStrides(size_t(n), n);
    const std::vector<int32_t> dstStrides(size_t(m), m);
    op(count, src.data(), dst.data(), srcStrides.data(), dstStrides.data());
    return out;
}

inline std::vector<uint16_t> VhTestApply16(const VhLinkGeneric& engine,
                                           const std::vector<uint16_t>& pixels)
{
    return VhTestRun<uint16_t>(engine, pixels,
                               [&](auto... args) { engine.Apply16(args..., nullptr); });
}

inline std::vector<uint8_t> VhTestApply8(const VhLinkGeneric& engine,
                                         const std::vector<uint8_t>& pixels)
{
    return VhTestRun<uint8_t>(engine, pixels,
                              [&](auto... args) { engine.Apply8(args..., nullptr); });
}

inline std::vector<uint16_t> VhTestApply8To16(const VhLinkGeneric& engine,
                                              const std::vector<uint8_t>& pixels)
{
    return VhTestRun<uint16_t>(engine, pixels,
                               [&](auto... args) { engine.Apply8To16(args..., nullptr); });
}

// A loop with typed planes, such as &VhLinkGeneric::ApplySimplex16.
template <class Out, class In, class Loop>
std::vector<Out> VhTestApplyLoop(const VhLinkGeneric& engine, Loop loop,
                                 const std::vector<In>& pixels, VhProgress* progress = nullptr)
{
    return VhTestRun<Out>(engine, pixels, [&](auto... args) { (engine.*loop)(args..., progress); });
}

// The loops that take sample widths (tetrahedral, 4-D simplex, prism).
using VhTestWidthLoop = void (VhLinkGeneric::*)(int32_t, const void* const*, void* const*,
                                                const int32_t*, const int32_t*, int32_t, int32_t,
                                                VhProgress*) const;

template <class Out, class In>
std::vector<Out> VhTestApplyWidths(const VhLinkGeneric& engine, VhTestWidthLoop loop,
                                   const std::vector<In>& pixels)
{
    const int32_t srcBits = sizeof(In) == 1 ? 8 : 16;
    const int32_t dstBits = sizeof(Out) == 1 ? 8 : 16;
    return VhTestRun<Out>(engine, pixels,
                          [&](int32_t count, const In* const* src, Out* const* dst,
                              const int32_t* srcStrides, const int32_t* dstStrides)
                          {
                              std::vector<const void*> s(src, src + engine.GetInputCount());
                              std::vector<void*> d(dst, dst + engine.GetOutputCount());
                              (engine.*loop)(count, s.data(), d.data(), srcStrides, dstStrides,
                                             srcBits, dstBits, nullptr);
                          });
}
