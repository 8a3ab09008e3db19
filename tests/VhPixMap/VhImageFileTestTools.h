#pragma once

#include "VhFileSpec.h"
#include "VhPixMap.h"
#include "VhTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the image-file tests share: the tools that make and check files, and one test pattern.
VhFileSpec VhSpecOf(const std::filesystem::path& path);

// Sample c of pixel (x, y) of the pattern the test files carry, as the file stores it.
inline uint32_t VhPatternSample(int32_t x, int32_t y, int32_t c, int32_t bits)
{
    if (bits == 16) return uint32_t(4099 * x + 7919 * y + 12345 * c) % 65536u;
    return uint32_t(17 * x + 31 * y + 53 * c) % 256u;
}

// The pattern as raw interleaved samples, 16-bit ones big-endian, for ImageMagick's raw readers.
std::string VhPatternRaw(int32_t width, int32_t height, int32_t channels, int32_t bits);

// Fills an image of format 1 or 2 with the pattern.
void VhFillPattern(VhPixMap& pixmap);
// Every sample of the image in the engine's encoding, 16-bit ones as numbers.
std::vector<uint32_t> VhSamplesOf(VhPixMap& pixmap);
