#pragma once

#include "VhBuffer.h"
#include "VhError.h"
#include "VhFilter.h"

#include <cstddef>
#include <cstdint>

// Reads everything a decoder delivers over the bytes; bad data may end in a VhError, never in
// anything else.
inline void PDFFuzzDecode(VhFilter* decoder, const uint8_t* data, size_t size)
{
    decoder->Attach(new VhBuffer(data, static_cast<uint32_t>(size)), true);
    uint8_t block[4096];
    try
    {
        uint32_t got = 0;
        do
            decoder->Read(block, sizeof block, &got);
        while (got == sizeof block);
    }
    catch (const VhError&)
    {
    }
    decoder->Release();
}

inline uint32_t PDFFuzzBig16(const uint8_t* at)
{
    return (uint32_t(at[0]) << 8) | at[1];
}

inline uint32_t PDFFuzzBig32(const uint8_t* at)
{
    return (PDFFuzzBig16(at) << 16) | PDFFuzzBig16(at + 2);
}

// Whether a JPEG frame header or a JPEG 2000 size marker anywhere in the data announces an image
// above 64 megapixels, which would only measure the allocator.
inline bool PDFFuzzHugeImage(const uint8_t* data, size_t size)
{
    constexpr uint64_t kLimit = uint64_t(64) << 20;
    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (data[i] != 0xFF) continue;
        const uint8_t marker = data[i + 1];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame && i + 9 <= size &&
            uint64_t(PDFFuzzBig16(data + i + 5)) * PDFFuzzBig16(data + i + 7) > kLimit)
            return true;
        if (marker == 0x51 && i + 22 <= size)
        {
            const uint32_t width = PDFFuzzBig32(data + i + 6), height = PDFFuzzBig32(data + i + 10);
            const uint32_t left = PDFFuzzBig32(data + i + 14), top = PDFFuzzBig32(data + i + 18);
            if (width > left && height > top && uint64_t(width - left) * (height - top) > kLimit)
                return true;
        }
    }
    return false;
}
