#include "VhPixMap.h"

#include "VhError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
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
    const int32_t format = source.GetFormat() == VhPixMapFormat16 ? VhPixMapFormat16
                                                                  : VhPixMapFormat8;
    Create(source.GetWidth(), source.GetHeight(), source.GetColorType(), format, 0, -1);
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
            m_Store->WriteBytes(row, GetRowOffset(y), rowBytes);
        }
    }
    else
    {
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
    x = std::clamp(x, 0, source.GetWidth());
    y = std::clamp(y, 0, source.GetHeight());
    width = std::clamp(width, 0, source.GetWidth() - x);
    height = std::clamp(height, 0, source.GetHeight() - y);
    const int32_t format = source.GetFormat();
    CheckKnownFormat(format);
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
    if (source.GetChannelCount() != m_ChannelCount ||
        source.GetBytesPerSample() != GetBytesPerSample())
        VH_THROW_MSG(VhFormatErr, "rectangle copy between images of other channels or depth");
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
            const int32_t k = sourceY < y ? height - 1 - i : i;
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
