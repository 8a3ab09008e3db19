/*
 * Turns the pattern of VhPatternSample into raw bytes or into pixels, and reads pixels back as
 * plain numbers. The walk is the same in each direction: rows, then pixels, then channels. So
 * sample i of the raw string stands for the same channel of the same pixel as entry i of
 * VhSamplesOf, and a test can compare them one by one.
 */
#include "VhImageFileTestTools.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

VhFileSpec VhSpecOf(const std::filesystem::path& path)
{
    VhFileSpec spec;
    spec.SetPath(path.string().c_str());
    return spec;
}

std::string VhPatternRaw(int32_t width, int32_t height, int32_t channels, int32_t bits)
{
    std::string raw;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
            {
                const uint32_t v = VhPatternSample(x, y, c, bits);
                // The high byte goes first, so 0x1234 becomes 12 34 on any machine; VhFillPattern
                // stores the machine's own byte order instead.
                if (bits == 16) raw += char(v >> 8);
                raw += char(v & 0xFF);
            }
    return raw;
}

void VhFillPattern(VhPixMap& pixmap)
{
    const int32_t bits = pixmap.GetBytesPerSample() * 8;
    const int32_t channels = pixmap.GetChannelCount();
    for (int32_t y = 0; y < pixmap.GetHeight(); ++y)
    {
        uint8_t* row = pixmap.LockRowForWrite(y);
        for (int32_t x = 0; x < pixmap.GetWidth(); ++x)
            for (int32_t c = 0; c < channels; ++c)
            {
                const uint32_t v = VhPatternSample(x, y, c, bits);
                const size_t i = size_t(x) * size_t(channels) + size_t(c);
                if (bits == 16)
                {
                    const auto sample = uint16_t(v);
                    // The row is a byte pointer, so the 16-bit sample is copied in rather than
                    // written through a cast pointer.
                    std::memcpy(row + 2 * i, &sample, 2);
                }
                else
                    row[i] = uint8_t(v);
            }
        pixmap.UnlockData();
    }
}

std::vector<uint32_t> VhSamplesOf(VhPixMap& pixmap)
{
    std::vector<uint32_t> samples;
    const int32_t bytes = pixmap.GetBytesPerSample();
    const size_t count = size_t(pixmap.GetWidth()) * size_t(pixmap.GetChannelCount());
    for (int32_t y = 0; y < pixmap.GetHeight(); ++y)
    {
        const uint8_t* row = pixmap.LockRowForRead(y);
        for (size_t i = 0; i < count; ++i)
        {
            if (bytes == 2)
            {
                uint16_t sample;
                std::memcpy(&sample, row + 2 * i, 2);
                samples.push_back(sample);
            }
            else
                samples.push_back(row[i]);
        }
        // Each row is unlocked before the next one is locked.
        pixmap.UnlockData();
    }
    return samples;
}
