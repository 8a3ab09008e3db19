#pragma once

#include <cstdint>

// Images above 64 megapixels, or whose samples pass 1 GiB, would only measure the allocator.
inline bool VhFuzzHugeImage(uint64_t width, uint64_t height, uint64_t sampleBytes)
{
    return width * height > (uint64_t(64) << 20) ||
           width * height * sampleBytes > (uint64_t(1) << 30);
}
