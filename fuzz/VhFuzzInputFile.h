#pragma once

#include "VhFileSpec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The readers under test read files: each input is written to one file per process and target,
// which goes when the process ends, so that replaying the seeds in every test run leaves nothing.
inline VhFileSpec VhFuzzInputFile(const char* target, const uint8_t* data, size_t size)
{
    struct InputFile
    {
        std::string path;
        explicit InputFile(const char* name)
            : path((std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string())
        {
            const int fd = mkstemp(path.data());
            if (fd < 0) __builtin_trap();
            close(fd);
        }
        ~InputFile() { std::remove(path.c_str()); }
    };
    static const InputFile input(target);
    FILE* file = std::fopen(input.path.c_str(), "wb");
    if (!file) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
    std::fclose(file);
    VhFileSpec spec;
    spec.SetPath(input.path.c_str());
    return spec;
}
