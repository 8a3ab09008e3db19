/*
 * Copies pixels between images: whole, cropped, as a rectangle, or blended pixel by pixel.
 * CopyFrom and CropFrom set this image up anew through Create, while CopyRect and Composite write
 * into the pixels it already has. Where the layouts match, rows move as raw bytes under one lock
 * per store; otherwise they pass through 8-bit samples or colour vectors. Apart from CopyRect,
 * these methods refuse the image itself as source.
 */
#include "VhPixMap.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The formats whose samples may be moved as raw bytes here; a new format must be added to this
// list before CropFrom and CopyRect accept it.
bool IsKnownFormat(int32_t format)
{
    switch (format)
    {
    case VhPixMapFormat8:
    case VhPixMapFormat16:
    case VhPixMapFormatTiff8:
    case VhPixMapFormatTiff16:
    case VhPixMapFormatJpeg:
    case VhPixMapFormatOther8:
        return true;
    default:
        return false;
    }
}

void CheckKnownFormat(int32_t format)
{
    if (!IsKnownFormat(format))
        VH_THROW_MSG(VhFormatErr, VhString::Format("copy of pixel format %d", format).CStr());
}
} // namespace

void VhPixMap::CopyFrom(VhPixMap& source)
{
    if (&source == this) VH_THROW_MSG(VhArgErr, "an image copied onto itself");
    // 16-bit samples stay as they are; every other format becomes plain 8-bit.
    const int32_t format =
        source.GetFormat() == VhPixMapFormat16 ? VhPixMapFormat16 : VhPixMapFormat8;
    Create(source.GetWidth(), source.GetHeight(), source.GetColorType(), format, 0, -1);
    // An image without pixels ends here, before resolution, profile and metadata are taken over.
    if (GetDataSize() == 0) return;
    m_XResolution = source.GetXResolution();
    m_YResolution = source.GetYResolution();
    if (source.GetFormat() == format)
    {
        const uint64_t rowBytes = GetRowBytes();
        for (int32_t y = 0; y < m_Height; ++y)
        {
            const uint8_t* row = source.LockRowForRead(y);
            VhStoreLockScope scope(source.GetData());
            // The source row stays locked while this image's store takes a lock of its own; that
            // works because the two stores are different objects.
            m_Store->WriteBytes(row, GetRowOffset(y), rowBytes);
        }
    }
    else
    {
        // One byte per sample, since GetPixels8 and SetPixels8 exchange 8-bit values whatever the
        // source's format.
        std::vector<uint8_t> row(size_t(m_Width) * size_t(m_ChannelCount));
        for (int32_t y = 0; y < m_Height; ++y)
        {
            source.GetPixels8(0, y, m_Width, 1, row.data());
            SetPixels8(0, y, m_Width, 1, row.data());
        }
    }
    SetProfile(source.GetProfile(true), false);
    CopyMetadataFrom(source);
    SetImageResources(source.GetImageResources(), false);
}

void VhPixMap::CropFrom(VhPixMap& source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (&source == this) VH_THROW_MSG(VhArgErr, "an image cropped from itself");
    // The origin is clamped first, because the size limits depend on it: in a source 100 wide, x
    // 90 with width 20 gives 10 columns. A negative x becomes 0 without shortening the width.
    x = std::clamp(x, 0, source.GetWidth());
    y = std::clamp(y, 0, source.GetHeight());
    width = std::clamp(width, 0, source.GetWidth() - x);
    height = std::clamp(height, 0, source.GetHeight() - y);
    const int32_t format = source.GetFormat();
    CheckKnownFormat(format);
    // Tested before Create, so a refused crop leaves this image as it was.
    if (!source.GetData()) VH_THROW_MSG(VhGeneralErr, "crop of an image without pixel store");
    Create(width, height, source.GetColorType(), format, 0, -1);
    if (GetDataSize() == 0) return;
    const uint64_t rowBytes = GetRowBytes();
    for (int32_t i = 0; i < height; ++i)
    {
        const uint8_t* in = source.LockPixelsForRead(x, y + i, width);
        VhStoreLockScope inScope(source.GetData());
        uint8_t* out = LockRowForWrite(i);
        VhStoreLockScope outScope(GetData());
        std::memcpy(out, in, rowBytes);
    }
}

void VhPixMap::CopyRect(VhPixMap& source, int32_t sourceX, int32_t sourceY, int32_t width,
                        int32_t height, int32_t x, int32_t y)
{
    CheckKnownFormat(m_Format);
    // Only the channel count and sample size must agree; the bytes are copied without any colour
    // conversion.
    if (source.GetChannelCount() != m_ChannelCount ||
        source.GetBytesPerSample() != GetBytesPerSample())
        VH_THROW_MSG(VhFormatErr, "rectangle copy between images of other channels or depth");
    // An empty rectangle is accepted at any position, as the range checks come after this.
    if (width <= 0 || height <= 0) return;
    source.CheckRect(sourceX, sourceY, width, height);
    CheckRect(x, y, width, height);
    const uint64_t bytes = uint64_t(width) * uint64_t(m_ChannelCount) * GetBytesPerSample();
    if (&source == this)
    {
        // Rows may overlap: each goes through a buffer of its own.
        std::vector<uint8_t> row(bytes);
        for (int32_t i = 0; i < height; ++i)
        {
            // Moving down, the copy starts at the bottom: rows 0 to 2 going to 1 to 3 are copied
            // in the order 2, 1, 0, so each is read before it is overwritten.
            const int32_t k = sourceY < y ? height - 1 - i : i;
            // ReadBytes and WriteBytes each end their own lock, so the same store can serve both
            // in turn.
            m_Store->ReadBytes(row.data(), GetPixelOffset(sourceX, sourceY + k), bytes);
            m_Store->WriteBytes(row.data(), GetPixelOffset(x, y + k), bytes);
        }
        return;
    }
    for (int32_t i = 0; i < height; ++i)
    {
        const uint8_t* in = source.LockPixelsForRead(sourceX, sourceY + i, width);
        VhStoreLockScope inScope(source.GetData());
        uint8_t* out = LockPixelsForWrite(x, y + i, width);
        VhStoreLockScope outScope(GetData());
        std::memcpy(out, in, bytes);
    }
}

// Modes 0 to 9 convert or weigh the source colour; any other mode passes the source vector to
// SetPixel unconverted. Source pixels that fall outside this image are skipped.
void VhPixMap::Composite(int32_t x, int32_t y, VhPixMap& source, int32_t mode)
{
    if (&source == this) VH_THROW_MSG(VhArgErr, "an image composited onto itself");
    const VhColorType type = m_ColorType;
    const int32_t n = m_ChannelCount;
    const bool ink = VhIsInkColorType(type);
    const int32_t columns = source.GetWidth();
    const int32_t rows = source.GetHeight();
    // With x at -3 the loop starts at source column 3, which lands on column 0. The 64-bit sum
    // keeps the right-hand test from overflowing.
    for (int32_t i = std::max(0, -x); i < columns && int64_t(x) + i < m_Width; ++i)
        for (int32_t j = std::max(0, -y); j < rows && int64_t(y) + j < m_Height; ++j)
        {
            const int32_t tx = x + i;
            const int32_t ty = y + j;
            const VhVector s = source.GetPixel(i, j);
            VhVector result;
            if (mode >= 0 && mode <= 9)
            {
                const VhVector converted = VhConvertColor(type, s);
                switch (mode)
                {
                case 0:
                    result = converted;
                    break;
                case 1:
                case 2:
                case 3:
                case 4:
                case 5:
                {
                    const VhVector d = GetPixel(tx, ty);
                    result = converted;
                    for (int32_t c = 0; c < n; ++c)
                    {
                        if (mode == 1) result[c] = std::min(converted[c], d[c]);
                        if (mode == 2) result[c] = std::max(converted[c], d[c]);
                        if (mode == 3) result[c] = 0.5 * converted[c] + 0.5 * d[c];
                        // Mode 3 is the plain mean. Mode 4 lets this image show where the source
                        // component is zero or less; mode 5 keeps this image wherever its own
                        // component is above zero.
                        if (mode == 4 && converted[c] <= 0.0) result[c] = d[c];
                        if (mode == 5 && d[c] > 0.0) result[c] = d[c];
                    }
                    break;
                }
                case 6:
                case 7:
                {
                    // Colour components run from 0 to 100 here, so a gray of 25 scales this pixel
                    // by 0.25 in mode 6 and by 0.75 in mode 7.
                    const double g = VhConvertColor(VhColorTypeGray, s)[0] * 0.01;
                    result = GetPixel(tx, ty);
                    for (int32_t c = 0; c < n; ++c)
                        result[c] *= mode == 6 ? g : 1.0 - g;
                    break;
                }
                default:
                {
                    // The strength is the source's fourth component, or its gray value when it has
                    // fewer than four.
                    const double r = s.GetSize() < 4 ? VhConvertColor(VhColorTypeGray, s)[0] : s[3];
                    result = GetPixel(tx, ty);
                    // Only the fourth component moves towards 100: with r 50, a value of 20
                    // becomes 100 - 0.5 * 80 = 60. With three channels or fewer, mode 8 takes the
                    // same path as mode 9.
                    if (mode == 8 && n > 3)
                        result[3] = 100.0 - (1.0 - r * 0.01) * (100.0 - result[3]);
                    else
                    {
                        const double f = 1.0 - r * 0.01;
                        // Ink components move towards 100 and the others towards 0: with r 50, a
                        // value of 20 becomes 60 or 10. Components past the third keep their
                        // value.
                        for (int32_t c = 0; c < std::min(3, n); ++c)
                            result[c] = ink ? 100.0 - f * (100.0 - result[c]) : f * result[c];
                    }
                    break;
                }
                }
            }
            else
                result = s;
            SetPixel(tx, ty, result);
        }
}
