// Link table streams come from files: any bytes must end in a built engine or a VhError, never in
// a crash, a hang or an allocation larger than the data. A stream that reads converts a few pixels
// through every entry point and writes back.
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhLinkGeneric.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22)) return 0;
    VhLinkGeneric engine;
    try
    {
        VhBuffer buffer(data, static_cast<uint32_t>(size));
        engine.Read(buffer);
    }
    catch (const VhError&)
    {
        return 0;
    }
    const int32_t n = engine.GetInputCount();
    const int32_t m = engine.GetOutputCount();
    constexpr int32_t count = 4;
    std::vector<uint16_t> in16(size_t(count) * n), out16(size_t(count) * m);
    std::vector<uint8_t> in8(in16.size()), out8(out16.size());
    for (size_t i = 0; i < in16.size(); ++i)
    {
        in16[i] = uint16_t(data[i % size] * 257 + (i & 1 ? 0xFF : 0));
        in8[i] = data[(i * 7) % size];
    }
    std::vector<const uint16_t*> s16;
    std::vector<const uint8_t*> s8;
    std::vector<uint16_t*> d16;
    std::vector<uint8_t*> d8;
    for (int32_t c = 0; c < n; ++c)
    {
        s16.push_back(in16.data() + c);
        s8.push_back(in8.data() + c);
    }
    for (int32_t c = 0; c < m; ++c)
    {
        d16.push_back(out16.data() + c);
        d8.push_back(out8.data() + c);
    }
    const std::vector<int32_t> srcStrides(size_t(n), n), dstStrides(size_t(m), m);
    engine.Apply16(count, s16.data(), d16.data(), srcStrides.data(), dstStrides.data(), nullptr);
    engine.Apply8(count, s8.data(), d8.data(), srcStrides.data(), dstStrides.data(), nullptr);
    engine.Apply8To16(count, s8.data(), d16.data(), srcStrides.data(), dstStrides.data(), nullptr);
    VhBuffer written;
    engine.Write(written);
    return 0;
}
