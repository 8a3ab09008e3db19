#include "VhByteOrder.h"

#include <bit>

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "mixed-endian hosts are not supported");

int32_t VhGetHostByteOrder()
{
    return std::endian::native == std::endian::little ? VhLittleEndian : VhBigEndian;
}

uint16_t VhSwap16(uint16_t value)
{
    return __builtin_bswap16(value);
}

uint32_t VhSwap32(uint32_t value)
{
    return __builtin_bswap32(value);
}

uint64_t VhSwap64(uint64_t value)
{
    return __builtin_bswap64(value);
}

uint16_t* VhSwap16Array(uint16_t* values, int32_t count)
{
    if (values)
        for (int32_t i = 0; i < count; ++i)
            values[i] = __builtin_bswap16(values[i]);
    return values;
}

uint32_t* VhSwap32Array(uint32_t* values, int32_t count)
{
    if (values)
        for (int32_t i = 0; i < count; ++i)
            values[i] = __builtin_bswap32(values[i]);
    return values;
}
