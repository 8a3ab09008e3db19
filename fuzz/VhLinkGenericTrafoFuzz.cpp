// Link files: any bytes must end in a usable link or a VhError, never in a crash, a hang or an
// allocation larger than the data. A link that reads converts a few colours and writes back.
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhLinkGenericTrafo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22)) return 0;
    VhLinkGenericTrafo link;
    try
    {
        VhBuffer buffer(data, static_cast<uint32_t>(size));
        link.Read(buffer);
    }
    catch (const VhError&)
    {
        return 0;
    }
    const int32_t n = link.GetSrcDim();
    const int32_t m = link.GetDstDim(n);
    constexpr int32_t count = 4;
    std::vector<uint16_t> in16(size_t(count) * n), out16(size_t(count) * m);
    std::vector<uint8_t> in8(in16.size()), out8(out16.size());
    for (size_t i = 0; i < in16.size(); ++i)
    {
        in16[i] = uint16_t(data[i % size] * 257);
        in8[i] = data[(i * 7) % size];
    }
    link.ApplyBuffer16(count, in16.data(), out16.data(), 0, 0);
    link.ApplyBuffer8(count, in8.data(), out8.data(), 0, 0);
    link.ApplyBuffer8To16(count, in8.data(), out16.data(), 0, 0);
    VhVector colour(n, link.GetSrcType());
    for (int32_t precision : {8, 816, 16})
    {
        link.SetPrecision(precision);
        link.Apply(colour);
    }
    VhBuffer written;
    link.Write(written);
    return 0;
}
