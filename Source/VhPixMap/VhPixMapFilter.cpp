/*
 * Filters image samples: blur, 5 x 5 convolution, unsharp masking, and a measurement of how far a
 * channel can be sharpened. Blur and the measurement lock all the pixels at once and pull single
 * rows and columns out as int32 lines. UnsharpMask works in bands of rows, blurring a copy of each
 * band and merging it back through MergeChannel. Convolve5x5 goes through 8-bit row access instead
 * and keeps the unfiltered rows it still needs.
 */
#include "VhPixMap.h"

#include "VhBlurKernel.h"
#include "VhChannelBlendTrafo.h"
#include "VhError.h"
#include "VhLinkGenericTrafo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint64_t kUnsharpBandBytes = uint64_t(100) << 20;
// The band images stay in memory whatever the image's own limit.
constexpr int32_t kBandAllocationLimit = 1000000;

// Reads and writes one channel of a row or column of interleaved samples as int32.
class SampleLine
{
public:
    // Holds a bare pointer into a locked store, so it must not be used after that lock ends.
    SampleLine(uint8_t* bytes, bool wide) : m_Bytes(bytes), m_Wide(wide) {}
    void Get(int32_t* line, int32_t n, uint64_t first, uint64_t step) const
    {
        // Positions count samples, not bytes, so the same numbers serve both depths. In an image
        // 100 wide with 3 channels, channel 1 of row 2 starts at 601 with step 3, and channel 1 of
        // column 5 at 16 with step 300.
        for (int32_t i = 0; i < n; ++i)
            line[i] = m_Wide ? reinterpret_cast<const uint16_t*>(m_Bytes)[first + i * step]
                             : m_Bytes[first + i * step];
    }
    void Put(const int32_t* line, int32_t n, uint64_t first, uint64_t step) const
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // The value is cut to the sample's width without clamping, so lines must already be in
            // range.
            if (m_Wide)
                reinterpret_cast<uint16_t*>(m_Bytes)[first + i * step] = uint16_t(line[i]);
            else
                m_Bytes[first + i * step] = uint8_t(line[i]);
        }
    }

private:
    uint8_t* m_Bytes;
    bool m_Wide;
};

void CheckPlainFormat(int32_t format)
{
    if (format != VhPixMapFormat8 && format != VhPixMapFormat16)
        VH_THROW_MSG(VhFormatErr, VhString::Format("filter of pixel format %d", format).CStr());
}
} // namespace

void VhPixMap::Blur(double radius, int32_t mode)
{
    ConvertFormat(0);
    uint32_t table[VhBlurKernelSize];
    const int32_t length = VhSelectBlurKernel(radius, mode, table);
    // A kernel shorter than 2 leaves the pixels unfiltered.
    if (length < 2 || GetDataSize() == 0) return;
    CheckPlainFormat(m_Format);
    std::vector<int32_t> in(size_t(std::max(m_Width, m_Height))), out(in.size());
    // The column pass touches every row, so the whole image is one locked range. In a file store
    // the window grows to the full image.
    const SampleLine samples(LockRangeForUpdate(0, GetDataSize()), m_Format == VhPixMapFormat16);
    VhStoreLockScope scope(GetData());
    auto filter = [&](int32_t n)
    {
        // The tent filter works from the length alone; the other modes use the table.
        if (mode == 4)
            VhTentFilterLine(out.data(), in.data(), n, length);
        else
            VhKernelFilterLine(out.data(), in.data(), n, table, length);
    };
    const uint64_t channels = uint64_t(m_ChannelCount);
    const uint64_t rowSamples = uint64_t(m_Width) * channels;
    for (uint64_t c = 0; c < channels; ++c)
    {
        for (int32_t y = 0; y < m_Height; ++y)
        {
            samples.Get(in.data(), m_Width, uint64_t(y) * rowSamples + c, channels);
            filter(m_Width);
            samples.Put(out.data(), m_Width, uint64_t(y) * rowSamples + c, channels);
        }
        // The columns are read after all rows of the channel were written back, so this pass blurs
        // the result of the first one and the two together spread in both directions.
        for (int32_t x = 0; x < m_Width; ++x)
        {
            samples.Get(in.data(), m_Height, uint64_t(x) * channels + c, rowSamples);
            filter(m_Height);
            samples.Put(out.data(), m_Height, uint64_t(x) * channels + c, rowSamples);
        }
    }
}

// Takes 25 weights row by row, the centre at index 12. A divisor of 0 means no division, and an
// image under 5 pixels in either direction stays unchanged.
void VhPixMap::Convolve5x5(const int32_t* weights, int32_t divisor)
{
    if (m_Width < 5 || m_Height < 5) return;
    const size_t channels = size_t(m_ChannelCount);
    const size_t rowSamples = size_t(m_Width) * channels;
    // Rows y - 2 .. y + 2 as read before any of them was written.
    std::vector<uint8_t> ring(5 * rowSamples), result(rowSamples);
    // Adding 10 keeps the remainder from being negative: row -2 goes to slot 3, row -1 to slot 4
    // and row 0 to slot 0.
    auto slot = [&](int32_t k) { return ring.data() + size_t((k + 10) % 5) * rowSamples; };
    // Rows beyond the edge repeat the nearest edge row. This still reads unfiltered data at the
    // bottom, since the last row is written in the last turn.
    auto load = [&](int32_t k)
    { GetPixels8(0, std::clamp(k, 0, m_Height - 1), m_Width, 1, slot(k)); };
    for (int32_t k = -2; k < 2; ++k)
        load(k);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        // Takes the slot of row y - 3, which is no longer needed, and happens before row y is
        // written.
        load(y + 2);
        for (int32_t x = 0; x < m_Width; ++x)
            for (size_t c = 0; c < channels; ++c)
            {
                int64_t sum = 0;
                for (int32_t dy = -2; dy <= 2; ++dy)
                {
                    const uint8_t* row = slot(y + dy);
                    for (int32_t dx = -2; dx <= 2; ++dx)
                        sum += int64_t(weights[(dy + 2) * 5 + dx + 2]) *
                               row[size_t(std::clamp(x + dx, 0, m_Width - 1)) * channels + c];
                }
                if (divisor != 0) sum /= divisor;
                // With all weights 1 and divisor 25, a flat area of 100 sums to 2500 and stays
                // 100; with divisor 0 it would be clamped to 255.
                result[size_t(x) * channels + c] = uint8_t(std::clamp<int64_t>(sum, 0, 255));
            }
        SetPixels8(0, y, m_Width, 1, result.data());
    }
}

int32_t VhPixMap::UnsharpBandRows(uint64_t rowBytes) const
{
    int64_t rows = 1000;
    // Grows in steps of 100 rows until the band reaches 100 MiB: rows of 30000 bytes give 3500,
    // rows of 200000 bytes stay at 1000. The second test ends the loop for rows of 0 bytes.
    while (uint64_t(rows) * rowBytes < kUnsharpBandBytes && rows < INT32_MAX - 100)
        rows += 100;
    return int32_t(rows);
}

void VhPixMap::UnsharpMask(double radius, double amount, double threshold, int32_t mode)
{
    if (amount == 0.0) return;
    VhMergeChannelTrafo sharpen(amount, 22, threshold);
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    sharpen.LinkInto(*link);
    ConvertFormat(0);
    CheckPlainFormat(m_Format);
    uint32_t table[VhBlurKernelSize];
    // Kernel selection works on copies, so Blur below gets the caller's own radius and mode.
    double kernelRadius = radius;
    int32_t kernelMode = mode;
    const int32_t overlap = VhSelectBlurKernel(kernelRadius, kernelMode, table) + 1;
    // A band must be at least as high as the overlap, or the rows kept for the next band would
    // reach back into rows already sharpened.
    const int32_t bandRows = std::max(UnsharpBandRows(GetRowBytes()), overlap);

    VhObjectPtr<VhPixMap> band(new VhPixMap, true);
    VhObjectPtr<VhPixMap> saved(new VhPixMap, true);
    band->SetAllocationLimit(kBandAllocationLimit);
    saved->SetAllocationLimit(kBandAllocationLimit);
    for (int32_t s = 0; s < m_Height;)
    {
        int32_t rows = std::min(bandRows, m_Height - s);
        // A rest no higher than the overlap joins this band instead of forming one of its own.
        if (m_Height - (s + rows) <= overlap) rows = m_Height - s;
        const bool last = s + rows >= m_Height;
        const int32_t top = std::max(0, s - overlap);
        const int32_t bottom = std::min(m_Height, s + rows + overlap);
        if (s == 0)
            band->CropFrom(*this, 0, 0, m_Width, bottom);
        else
        {
            // The rows above s are sharpened by now, so their earlier state comes from saved. With
            // 5000 rows, bands of 3500 and an overlap of 11, the second band takes rows 3489 to
            // 3499 from saved and 3500 to 4999 from this image.
            band->Create(m_Width, bottom - top, m_ColorType, m_Format, 0, -1);
            band->CopyRect(*saved, 0, 0, m_Width, s - top, 0, 0);
            band->CopyRect(*this, 0, s, m_Width, bottom - s, 0, s - top);
        }
        band->Blur(radius, mode);
        // Must come before the merge, which overwrites these rows.
        if (!last) saved->CropFrom(*this, 0, s + rows - overlap, m_Width, overlap);
        // The blurred band starts at row top, so its first s - top rows are margin and are
        // skipped.
        for (int32_t c = 0; c < m_ChannelCount; ++c)
            MergeChannel(*band, *link, c, c, s, s - top, rows);
        s += rows;
    }
}

// Returns the lowest level from 0 to 100 at which the histogram has gathered 1 percent of the
// total, 101 if none does, and 0 for a kernel too short to blur. Sample values are read and not
// written back.
double VhPixMap::MeasureSharpenLimit(int32_t channel, double radius, double threshold)
{
    ConvertFormat(0);
    CheckChannel(channel);
    CheckPlainFormat(m_Format);
    const int32_t t = int32_t(threshold * 255.0);
    uint32_t table[VhBlurKernelSize] = {};
    const int32_t length = VhMakeGaussKernel(radius, table);
    if (length < 2) return 0.0;
    // Looks at about 11 rows and 11 columns instead of all: a height of 1100 gives rows 50, 150
    // and so on to 1050. Below 22 the step is 1 and every line is taken.
    const int32_t sx = std::max(1, m_Width / 11);
    const int32_t sy = std::max(1, m_Height / 11);
    uint32_t histogram[101] = {};
    int64_t total = 0;
    if (GetDataSize() > 0)
    {
        std::vector<int32_t> values(size_t(std::max(m_Width, m_Height))), blurred(values.size());
        const SampleLine samples(LockRange(0, GetDataSize()), m_Format == VhPixMapFormat16);
        VhStoreLockScope scope(GetData());
        const uint64_t channels = uint64_t(m_ChannelCount);
        const uint64_t rowSamples = uint64_t(m_Width) * channels;
        for (int32_t y = sy / 2; y < m_Height; y += sy)
        {
            samples.Get(values.data(), m_Width, uint64_t(y) * rowSamples + channel, channels);
            VhKernelFilterLine(blurred.data(), values.data(), m_Width, table, length);
            total +=
                VhSharpenHeadroomHistogram(values.data(), m_Width, histogram, blurred.data(), t);
        }
        for (int32_t x = sx / 2; x < m_Width; x += sx)
        {
            samples.Get(values.data(), m_Height, uint64_t(x) * channels + channel, rowSamples);
            VhKernelFilterLine(blurred.data(), values.data(), m_Height, table, length);
            total +=
                VhSharpenHeadroomHistogram(values.data(), m_Height, histogram, blurred.data(), t);
        }
    }
    // With nothing counted, a total of 0 would satisfy the test below at level 0; raised to 1, it
    // leads to 101.
    total = std::max<int64_t>(total, 1);
    int64_t cumulative = 0;
    for (int32_t level = 0; level <= 100; ++level)
    {
        cumulative += histogram[level];
        // With a total of 5000, the first level whose running count reaches 50 is returned.
        if (cumulative * 100 >= total) return level;
    }
    return 101.0;
}
