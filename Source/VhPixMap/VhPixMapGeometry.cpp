/*
 * Mirrors, turns and resamples the pixels of an image held in one contiguous block. The flips and
 * the half turn swap samples in place, while Transpose copies into a new store and exchanges
 * width, height and resolutions. The quarter turns are a Transpose followed by a flip, so the flip
 * already works with the exchanged dimensions. Resize keeps the old pixels in a second image and
 * lets ResampleFrom fill the new one, first along the rows and then along the columns.
 */
#include "VhPixMap.h"

#include "VhError.h"
#include "VhResampleWeights.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Exchanges two whole pixels byte by byte, which keeps the channel order and the byte order of
// wide samples intact. The two pixels must not overlap.
void SwapPixels(uint8_t* a, uint8_t* b, size_t pixelBytes)
{
    std::swap_ranges(a, a + pixelBytes, b);
}
} // namespace

// Swaps row k with row height - 1 - k for the upper half. With 5 rows, 0 and 4 change places, then
// 1 and 3, and row 2 stays where it is.
void VhPixMap::FlipVertical()
{
    // Only images of one- or two-byte samples can be flipped.
    VhBytesPerSample(m_Format);
    if (GetDataSize() == 0) return;
    const uint64_t rowBytes = GetRowBytes();
    uint8_t* bytes = LockRangeForUpdate(0, GetDataSize());
    VhStoreLockScope scope(GetData());
    for (int32_t k = 0; k < m_Height / 2; ++k)
        std::swap_ranges(bytes + uint64_t(k) * rowBytes, bytes + uint64_t(k + 1) * rowBytes,
                         bytes + uint64_t(m_Height - 1 - k) * rowBytes);
}

// Works on whole pixels rather than bytes, since reversing the bytes of a row would also reverse
// its channels. In a row of 5 pixels, 0 swaps with 4 and 1 with 3.
void VhPixMap::FlipHorizontal()
{
    const size_t pixelBytes = size_t(VhBytesPerSample(m_Format)) * size_t(m_ChannelCount);
    if (GetDataSize() == 0) return;
    const uint64_t rowBytes = GetRowBytes();
    uint8_t* bytes = LockRangeForUpdate(0, GetDataSize());
    VhStoreLockScope scope(GetData());
    for (int32_t y = 0; y < m_Height; ++y)
    {
        uint8_t* row = bytes + uint64_t(y) * rowBytes;
        for (int32_t k = 0; k < m_Width / 2; ++k)
            SwapPixels(row + size_t(k) * pixelBytes, row + size_t(m_Width - 1 - k) * pixelBytes,
                       pixelBytes);
    }
}

void VhPixMap::Rotate180()
{
    // Unlike the flips, which keep the format as it is, this brings formats other than plain 8 and
    // 16 bit to 16 bit first.
    if (m_Format != VhPixMapFormat8 && m_Format != VhPixMapFormat16)
        ConvertFormat(VhPixMapFormat16);
    const size_t pixelBytes = size_t(VhBytesPerSample(m_Format)) * size_t(m_ChannelCount);
    if (GetDataSize() == 0) return;
    const uint64_t pixels = uint64_t(m_Width) * uint64_t(m_Height);
    uint8_t* bytes = LockRangeForUpdate(0, GetDataSize());
    VhStoreLockScope scope(GetData());
    // The image is taken as one run of pixels, so swapping pixel k with the one as far from the
    // end reverses rows and columns at once. In a 3 x 2 image, pixel 0 at the top left swaps with
    // pixel 5 at the bottom right. This relies on rows following each other without padding.
    for (uint64_t k = 0; k < pixels / 2; ++k)
        SwapPixels(bytes + k * pixelBytes, bytes + (pixels - 1 - k) * pixelBytes, pixelBytes);
}

void VhPixMap::Transpose()
{
    // Encoded samples would otherwise be labelled plain.
    if (m_Format == VhPixMapFormatTiff8 || m_Format == VhPixMapFormatTiff16 ||
        m_Format == VhPixMapFormatJpeg)
        ConvertFormat(0);
    const size_t pixelBytes = size_t(VhBytesPerSample(m_Format)) * size_t(m_ChannelCount);
    if (m_Store.Get() && GetDataSize() > 0)
    {
        // Pixels move to places that other pixels still occupy, so the result goes to a store of
        // its own, of the same size.
        VhObjectPtr<VhPixMapData> store(NewStore(GetDataSize(), -1), true);
        {
            const uint8_t* in = LockRange(0, GetDataSize());
            VhStoreLockScope inScope(GetData());
            uint8_t* out = Locked(store->LockWrite(0, GetDataSize()));
            VhStoreLockScope outScope(store.Get());
            // Pixel (x, y) goes to column y of row x in an image that is m_Height wide. In a 3 x 2
            // image, pixel (2, 0) moves from index 2 to index 0 + 2 * 2 = 4, the start of the
            // third row.
            for (int32_t y = 0; y < m_Height; ++y)
                for (int32_t x = 0; x < m_Width; ++x)
                    std::memcpy(out + (uint64_t(y) + uint64_t(x) * m_Height) * pixelBytes,
                                in + (uint64_t(y) * m_Width + x) * pixelBytes, pixelBytes);
        }
        SetData(store.Get(), false, m_Format);
    }
    // This happens even without pixels, so an empty image still changes shape. It must follow the
    // copy, which needs the old dimensions.
    std::swap(m_Width, m_Height);
    std::swap(m_XResolution, m_YResolution);
}

// The transposed rows are put in reverse order, which brings the old top right corner to the top
// left: a quarter turn counterclockwise.
void VhPixMap::RotateLeft()
{
    Transpose();
    FlipVertical();
}

// The transposed rows are mirrored, which brings the old top left corner to the top right: a
// quarter turn clockwise.
void VhPixMap::RotateRight()
{
    Transpose();
    FlipHorizontal();
}

void VhPixMap::Resize(int32_t width, int32_t height, int32_t method)
{
    if (width == m_Width && height == m_Height) return;
    if (width < 0 || height < 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("image of %d x %d pixels", width, height).CStr());
    {
        // An unknown method is refused before the image changes.
        VhResampleWeights probe;
        // The buffers are as long as the largest of the four dimensions, so they serve both the
        // width and the height trial.
        const std::vector<int32_t> zeros(size_t(std::max({width, height, m_Width, m_Height})));
        std::vector<int32_t> line(zeros.size());
        probe.Resample(line.data(), width, zeros.data(), m_Width, method);
        probe.Clear();
        probe.Resample(line.data(), height, zeros.data(), m_Height, method);
    }
    ConvertFormat(0);
    // The second image takes hold of the current store before Create sets this one up anew.
    // ResampleFrom refuses two images on one store, so Create has to leave this image with a
    // different one.
    VhObjectPtr<VhPixMap> old(new VhPixMap, true);
    old->SetSize(m_Width, m_Height, m_ColorType, m_Format);
    old->SetData(m_Store.Get(), false, m_Format);
    Create(width, height, m_ColorType, m_Format, 0, -1);
    ResampleFrom(*old, method);
}

// Expects the target to have its size, format and channels already; the source must match in
// format and channel count, but may differ in size. An empty target is left as it is.
void VhPixMap::ResampleFrom(VhPixMap& source, int32_t method)
{
    if (&source == this || (m_Store.Get() && source.GetData() == m_Store.Get()))
        VH_THROW_MSG(VhArgErr, "an image resampled from itself");
    if (m_Format != VhPixMapFormat8 && m_Format != VhPixMapFormat16)
        VH_THROW_MSG(VhFormatErr, VhString::Format("resampling into format %d", m_Format).CStr());
    if (source.GetFormat() != m_Format || source.GetChannelCount() != m_ChannelCount)
        VH_THROW_MSG(VhFormatErr, "resampling between images of other channels or depth");
    const int32_t srcWidth = source.GetWidth();
    const int32_t srcHeight = source.GetHeight();
    if (GetDataSize() == 0) return;
    const int32_t channels = m_ChannelCount;
    const bool wide = m_Format == VhPixMapFormat16;
    const int32_t top = wide ? 65535 : 255;
    const size_t longest = size_t(std::max({m_Height, srcHeight, m_Width, srcWidth}));
    std::vector<int32_t> in(longest), out(longest);
    // The index counts samples, not bytes, for both depths.
    auto get = [wide](const uint8_t* bytes, size_t index) -> int32_t
    { return wide ? reinterpret_cast<const uint16_t*>(bytes)[index] : bytes[index]; };
    auto put = [wide, top](uint8_t* bytes, size_t index, int32_t value)
    {
        // Resampled values outside the range are limited rather than wrapped: 260 is stored as 255
        // in 8 bits, where a plain cast would give 4.
        value = std::clamp(value, 0, top);
        if (wide)
            reinterpret_cast<uint16_t*>(bytes)[index] = uint16_t(value);
        else
            bytes[index] = uint8_t(value);
    };

    // The intermediate image has the new width and the source's height. Its samples have the depth
    // of the images, so the first pass is already clamped when the second reads it.
    const uint64_t middleRowSamples = uint64_t(m_Width) * uint64_t(channels);
    const uint64_t middleSize =
        middleRowSamples * uint64_t(std::max(m_Height, srcHeight)) * uint64_t(wide ? 2 : 1);
    VhObjectPtr<VhPixMapData> middle(NewStore(middleSize, -1), true);
    uint8_t* between = Locked(middle->LockWrite(0, middleSize));
    VhStoreLockScope middleScope(middle.Get());
    VhResampleWeights weights;
    for (int32_t y = 0; y < srcHeight; ++y)
    {
        const uint8_t* row = source.LockRowForRead(y);
        VhStoreLockScope rowScope(source.GetData());
        // Channels are gathered into a line one at a time, so samples of different channels are
        // never mixed.
        for (int32_t c = 0; c < channels; ++c)
        {
            for (int32_t x = 0; x < srcWidth; ++x)
                in[size_t(x)] = get(row, size_t(x) * channels + c);
            weights.Resample(out.data(), m_Width, in.data(), srcWidth, method);
            for (int32_t x = 0; x < m_Width; ++x)
                put(between, uint64_t(y) * middleRowSamples + uint64_t(x) * channels + c,
                    out[size_t(x)]);
        }
    }
    // The first pass went from srcWidth to m_Width and the next goes from srcHeight to m_Height,
    // so the weights are cleared in between, as in the trial run of Resize.
    weights.Clear();
    uint8_t* target = LockRangeForWrite(0, GetDataSize());
    VhStoreLockScope targetScope(GetData());
    // Each column is read from the intermediate image and written at the new height. Rows have the
    // same sample count in both, so middleRowSamples also steps through the target.
    for (int32_t x = 0; x < m_Width; ++x)
        for (int32_t c = 0; c < channels; ++c)
        {
            for (int32_t y = 0; y < srcHeight; ++y)
                in[size_t(y)] =
                    get(between, uint64_t(y) * middleRowSamples + uint64_t(x) * channels + c);
            weights.Resample(out.data(), m_Height, in.data(), srcHeight, method);
            for (int32_t y = 0; y < m_Height; ++y)
                put(target, uint64_t(y) * middleRowSamples + uint64_t(x) * channels + c,
                    out[size_t(y)]);
        }
}
