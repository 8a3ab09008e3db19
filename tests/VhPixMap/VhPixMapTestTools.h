#pragma once

#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// A command line tool that must succeed; its output is dropped.
inline void RunTool(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// The standard output of a command that must succeed.
inline std::string Output(const std::string& command)
{
    const VhCommandResult result = VhRunCommand(command);
    EXPECT_EQ(result.status, 0) << command;
    return result.output;
}

// Every pixel byte of the image.
inline std::string PixelBytes(VhPixMap& pixmap)
{
    if (pixmap.GetDataSize() == 0) return std::string();
    const uint8_t* bytes = pixmap.LockDataForRead();
    std::string copy(reinterpret_cast<const char*>(bytes), pixmap.GetDataSize());
    pixmap.UnlockData();
    return copy;
}

inline void SetPixelBytes(VhPixMap& pixmap, const std::string& bytes)
{
    uint8_t* data = pixmap.LockDataForWrite();
    std::memcpy(data, bytes.data(), bytes.size());
    pixmap.UnlockData();
}

inline void SetPixelBytes(VhPixMap& pixmap, const std::vector<uint8_t>& bytes)
{
    SetPixelBytes(pixmap, std::string(bytes.begin(), bytes.end()));
}

// Big-endian bytes of the low 16 or 32 bits, as Photoshop files store numbers.
inline std::string Be16(uint32_t v)
{
    return std::string{char(v >> 8), char(v & 0xFF)};
}

inline std::string Be32(uint32_t v)
{
    return Be16(v >> 16) + Be16(v & 0xFFFF);
}

// An image of random samples.
inline VhObjectPtr<VhPixMap> RandomImage(int32_t width, int32_t height, VhColorType type,
                                         int32_t format, uint32_t seed)
{
    VhObjectPtr<VhPixMap> pixmap(new VhPixMap, true);
    pixmap->Create(width, height, type, format, 0, -1);
    std::mt19937 random(seed);
    std::string bytes(pixmap->GetDataSize(), '\0');
    for (char& byte : bytes)
        byte = char(random());
    SetPixelBytes(*pixmap, bytes);
    return pixmap;
}
