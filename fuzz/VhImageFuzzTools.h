#pragma once

#include "VhFileSpec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The image readers read files: each input is written to one file per process and target.
inline VhFileSpec VhFuzzInputFile(const char* target, const uint8_t* data, size_t size)
{
    static const std::string path = [target]
    {
        std::string name = std::string("/tmp/") + target + "-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) __builtin_trap();
        close(fd);
        return name;
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
    std::fclose(file);
    VhFileSpec spec;
    spec.SetPath(path.c_str());
    return spec;
}

// Images above 64 megapixels, or whose samples pass 1 GiB, would only measure the allocator.
inline bool VhFuzzHugeImage(uint64_t width, uint64_t height, uint64_t sampleBytes)
{
    return width * height > (uint64_t(64) << 20) ||
           width * height * sampleBytes > (uint64_t(1) << 30);
}
