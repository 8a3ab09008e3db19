#include "VhPixMapTools.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagNumeric.h"
#include "VhProgress.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A band of rows goes through the transform in one call, which lets a transform split the work
// over threads; a few MiB keep a file store's window small.
constexpr uint64_t kBandBytes = uint64_t(4) << 20;

void ConvertPixelByPixel(VhPixMap& destination, VhPixMap& source, VhTrafo& trafo,
                         VhProgress* progress)
{
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    uint32_t lastReport = VhSystem::GetClock();
    for (int32_t x = 0; x < width; ++x)
    {
        if (progress && (x == 0 || VhSystem::ElapsedClock(lastReport) >= 200))
        {
            progress->SetProgress(double(x) / width);
            lastReport = VhSystem::GetClock();
        }
        for (int32_t y = 0; y < height; ++y)
        {
            const VhVector color = trafo.Apply(source.GetPixel(x, y));
            if (x == 0 && y == 0)
            {
                destination.Create(width, height, color.GetType(), 0, 0, -1);
                destination.SetXResolution(source.GetXResolution());
                destination.SetYResolution(source.GetYResolution());
            }
            destination.SetPixel(x, y, color);
        }
    }
    if (progress) progress->SetProgress(1.0);
}

void CheckChannels(const VhTrafo& trafo, int32_t sourceChannels, int32_t destinationChannels)
{
    const int32_t n = trafo.GetSrcDim();
    if ((n != 0 && n != sourceChannels) || destinationChannels <= 0 ||
        destinationChannels > VhTrafo::MaxBufferChannels)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("transform of %d to %d channels for an image of %d", n,
                                      destinationChannels, sourceChannels)
                         .CStr());
}
} // namespace

void VhConvertPixMap(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo, VhProgress* progress)
{
    if (!trafo)
    {
        destination.CopyFrom(source);
        return;
    }
    if (trafo->Supports8Bit() || trafo->Supports16Bit())
    {
        VhConvertPixMapRows(destination, source, trafo, progress);
        return;
    }
    if (&destination == &source) VH_THROW_MSG(VhArgErr, "an image converted into itself");
    ConvertPixelByPixel(destination, source, *trafo, progress);
}

void VhConvertPixMapRows(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo,
                         VhProgress* progress)
{
    if (!trafo)
    {
        destination.CopyFrom(source);
        return;
    }
    if (!trafo->Supports8Bit() && !trafo->Supports16Bit())
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("%s has no buffer operations", trafo->ClassName()).CStr());
    if (&destination == &source) VH_THROW_MSG(VhArgErr, "an image converted into itself");
    const int32_t depth = source.GetBytesPerSample() == 2 ? 2 : 1;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    if (width == 0 || height == 0) return;

    const VhVector probe = trafo->Apply(source.GetPixel(0, 0));
    const int32_t sourceChannels = source.GetChannelCount();
    const int32_t outChannels = VhColorTypeChannels(probe.GetType());
    if (outChannels != probe.GetSize())
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("transform output of %d values as %s", probe.GetSize(),
                                      VhColorTypeName(probe.GetType()).CStr())
                         .CStr());
    CheckChannels(*trafo, sourceChannels, outChannels);
    destination.Create(width, height, probe.GetType(), depth, 0, -1);
    destination.SetXResolution(source.GetXResolution());
    destination.SetYResolution(source.GetYResolution());

    const int32_t format = source.GetFormat();
    if (format == VhPixMapFormat8 || format == VhPixMapFormat16)
    {
        const uint64_t rowBytes = source.GetRowBytes();
        const int32_t bandRows = int32_t(
            std::clamp<uint64_t>(kBandBytes / rowBytes, 1, uint64_t(INT32_MAX) / uint64_t(width)));
        for (int32_t y = 0; y < height; y += bandRows)
        {
            const int32_t rows = std::min(bandRows, height - y);
            const int32_t count = width * rows;
            {
                const uint8_t* in = source.LockRange(source.GetRowOffset(y), rowBytes * rows);
                VhStoreLockScope inScope(source.GetData());
                uint8_t* out = destination.LockRangeForWrite(destination.GetRowOffset(y),
                                                             destination.GetRowBytes() * rows);
                VhStoreLockScope outScope(destination.GetData());
                if (format == VhPixMapFormat8)
                    trafo->ApplyBuffer8(count, in, out, 0, 0, nullptr);
                else
                    trafo->ApplyBuffer16(count, reinterpret_cast<const uint16_t*>(in),
                                         reinterpret_cast<uint16_t*>(out), 0, 0, nullptr);
            }
            if (progress && height > 1)
                for (int32_t r = y; r < y + rows; ++r)
                    progress->SetProgress(double(r) / (height - 1));
        }
    }
    else
    {
        const size_t samples =
            size_t(std::max(VhColorTypeChannels(source.GetColorType()), outChannels)) *
            size_t(width);
        std::vector<uint8_t> in(samples), out(samples);
        uint32_t lastReport = VhSystem::GetClock();
        for (int32_t y = 0; y < height; ++y)
        {
            if (progress && VhSystem::ElapsedClock(lastReport) > 200)
            {
                progress->SetProgress(double(y) / height);
                lastReport = VhSystem::GetClock();
            }
            source.GetPixels8(0, y, width, 1, in.data());
            trafo->ApplyBuffer8(width, in.data(), out.data(), 0, 0, progress);
            destination.SetPixels8(0, y, width, 1, out.data());
        }
    }
    if (progress) progress->SetProgress(1.0);
}

VhDefaultColorTrafo* VhMakeDisplayTrafo(const VhPixMap& pixmap, VhColorType destinationType)
{
    VhObjectPtr<VhDefaultColorTrafo> trafo(
        new VhDefaultColorTrafo(pixmap.GetColorType(), destinationType), true);
    const VhPhotoShopImageResource* resources = pixmap.GetImageResources();
    if (VhIsNColorType(pixmap.GetColorType()) && resources)
    {
        const VhRefArray<VhPhotoShopDisplayInfo> records = resources->GetChannelDisplayInfo();
        const int32_t offset = std::max(0, pixmap.GetChannelCount() - records.GetCount());
        for (int32_t i = 0; i < records.GetCount(); ++i)
            trafo->SetChannelColor(offset + i, VhPhotoShopColorToVector(records.GetAt(i).color));
    }
    trafo->Retain();
    return trafo.Get();
}

VhPixMapStream::VhPixMapStream(VhPixMap* pixmap, bool adopt, bool streaming)
    : m_PixMap(pixmap, adopt)
{
    if (!pixmap) return;
    m_Length = uint64_t(pixmap->GetHeight()) * pixmap->GetRowBytes();
    m_Streaming =
        streaming && pixmap->CanStream() && pixmap->GetInfo().GetBool("SupportsStreaming", false);
}

VhPixMapStream::~VhPixMapStream() = default;

void VhPixMapStream::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!m_PixMap.Get()) VH_THROW_MSG(VhPtrInvalid, "pixmap stream without image");
    if (m_Position >= m_Length) return;
    const uint32_t wanted = uint32_t(std::min<uint64_t>(count, m_Length - m_Position));
    if (wanted == 0) return;
    auto* out = static_cast<uint8_t*>(buffer);
    if (!m_Streaming)
    {
        const uint8_t* bytes = m_PixMap->LockRange(m_Position, wanted);
        VhStoreLockScope scope(m_PixMap->GetData());
        std::memcpy(out, bytes, wanted);
        m_Position += wanted;
        if (countRead) *countRead = wanted;
        return;
    }
    uint32_t delivered = 0;
    while (delivered < wanted)
    {
        if (m_StripPosition >= m_Strip.size()) ReadStrip();
        const size_t take = std::min<size_t>(wanted - delivered, m_Strip.size() - m_StripPosition);
        std::memcpy(out + delivered, m_Strip.data() + m_StripPosition, take);
        m_StripPosition += take;
        m_Position += take;
        delivered += uint32_t(take);
        if (countRead) *countRead = delivered;
    }
}

void VhPixMapStream::ReadStrip()
{
    const uint64_t rowBytes = m_PixMap->GetRowBytes();
    const int32_t rowsPerStrip = m_PixMap->GetRowsPerStrip();
    if (rowsPerStrip <= 0 || rowBytes == 0)
        VH_THROW_MSG(VhFormatErr, VhString::Format("strips of %d rows", rowsPerStrip).CStr());
    const uint64_t stripBytes = std::min(uint64_t(rowsPerStrip) * rowBytes, m_Length - m_Position);
    const int32_t firstRow = int32_t(m_Position / rowBytes);
    const int32_t rowCount = int32_t(stripBytes / rowBytes);
    if (rowCount <= 0) VH_THROW_MSG(VhGeneralErr, "pixmap stream ends inside a row");
    // A strip that fails to read is never delivered.
    m_Strip.clear();
    m_StripPosition = 0;
    std::vector<uint8_t> strip(size_t(rowCount) * size_t(rowBytes));
    m_PixMap->ReadRows(strip.data(), firstRow, rowCount);
    m_Strip.swap(strip);
}

void VhPixMapStream::Seek(int64_t offset, int32_t whence)
{
    if (m_Streaming) VH_THROW_MSG(VhUndefProc, "a pixmap stream reading strips cannot seek");
    switch (whence)
    {
    case 0:
        m_Position = uint64_t(offset);
        break;
    case 1:
        m_Position = m_Length - uint64_t(offset);
        break;
    case 2:
        m_Position += uint64_t(offset);
        break;
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("seek whence %d", whence).CStr());
    }
}

VhStream* VhPixMapStreamForFile(const VhString& path)
{
    VhFileSpec spec;
    spec.SetPath(path);
    VhObjectPtr<VhPixMap> pixmap(VhPixMap::CreateForFile(spec), true);
    if (!pixmap.Get()) return nullptr;
    if (pixmap->CanStream()) pixmap->OpenRead(spec);
    return new VhPixMapStream(pixmap.Get(), false, true);
}

namespace
{
VhVector WeightedMean(VhPixMap& pixmap, int32_t x, int32_t y, int32_t radius, const double* weights)
{
    VhVector sum;
    const int32_t side = 2 * radius + 1;
    for (int32_t j = -radius; j <= radius; ++j)
        for (int32_t i = -radius; i <= radius; ++i)
        {
            const VhVector pixel = pixmap.GetPixel(x + i, y + j);
            const double w =
                weights ? weights[(j + radius) * side + i + radius] : 1.0 / (double(side) * side);
            if (sum.GetSize() == 0) sum = VhVector(pixel.GetSize(), pixel.GetType());
            for (int32_t c = 0; c < pixel.GetSize(); ++c)
                sum[c] += w * pixel[c];
        }
    return sum;
}
} // namespace

VhVector VhSamplePixel(VhPixMap& pixmap, int32_t x, int32_t y, int32_t mode, int32_t radius)
{
    const int32_t width = pixmap.GetWidth();
    const int32_t height = pixmap.GetHeight();
    switch (mode)
    {
    case 0:
        return pixmap.GetPixel(x, y);
    case 1:
    case 2:
    {
        if (width < 3 || height < 3) return pixmap.GetPixel(x, y);
        static const double kWeighted[9] = {0.08, 0.12, 0.08, 0.12, 0.2, 0.12, 0.08, 0.12, 0.08};
        return WeightedMean(pixmap, std::clamp(x, 1, width - 2), std::clamp(y, 1, height - 2), 1,
                            mode == 2 ? kWeighted : nullptr);
    }
    case 3:
    case 4:
    {
        VhVector best = pixmap.GetPixel(x, y);
        double bestSum = best.Sum();
        for (int32_t k = -radius; k <= radius; ++k)
        {
            if (k == 0) continue;
            for (const int32_t dy : {k, -k})
            {
                const int32_t px = x + k;
                const int32_t py = y + dy;
                if (px < 0 || px >= width || py < 0 || py >= height) continue;
                const VhVector pixel = pixmap.GetPixel(px, py);
                const double sum = pixel.Sum();
                if (sum < bestSum)
                {
                    best = pixel;
                    bestSum = sum;
                }
            }
        }
        return best;
    }
    case 5:
        return WeightedMean(pixmap, x, y, std::max(radius, 0), nullptr);
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("pixel sampling mode %d", mode).CStr());
    }
}

VhMatrix& VhSamplePixMap(VhMatrix& out, VhPixMap& pixmap, int32_t mode, VhDataBase* dataBase,
                         int32_t columns, int32_t rows, int32_t x0, int32_t y0, int32_t x3,
                         int32_t y3, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int64_t w = pixmap.GetWidth();
    const int64_t h = pixmap.GetHeight();
    if (mode < 0 || mode > 5)
        VH_THROW_MSG(VhArgErr, VhString::Format("pixel sampling mode %d", mode).CStr());
    if (w < 1 || h < 1)
    {
        out = VhMatrix();
        return out;
    }
    int64_t X0 = x0 < 0 ? 0 : x0, Y0 = y0 < 0 ? 0 : y0;
    int64_t X3 = x3 < 0 ? w - 1 : x3, Y3 = y3 < 0 ? h - 1 : y3;
    int64_t X1 = x1 < 0 ? X3 : x1, Y1 = y1 < 0 ? Y0 : y1;
    int64_t X2 = x2 < 0 ? X0 : x2, Y2 = y2 < 0 ? Y3 : y2;

    int64_t cols = columns, rws = rows;
    if (cols < 1)
    {
        if (rws > 0)
            cols = rws * w / h;
        else
        {
            const int64_t bw = std::max({X0, X1, X2, X3}) - std::min({X0, X1, X2, X3}) + 1;
            const int64_t bh = std::max({Y0, Y1, Y2, Y3}) - std::min({Y0, Y1, Y2, Y3}) + 1;
            int64_t a = 1;
            while (a * a * 1000 < bw * bh)
                ++a;
            rws = bh / a;
            cols = bw / a;
        }
    }
    else if (rws < 1)
        rws = cols * h / w;
    cols = std::max<int64_t>(cols, 1);
    rws = std::max<int64_t>(rws, 1);
    if (cols * rws > INT32_MAX / 64)
        VH_THROW_MSG(VhArgErr, VhString::Format("sampling grid of %lld x %lld cells",
                                                (long long)cols, (long long)rws)
                                   .CStr());

    int32_t radius = 0;
    if (mode != 0)
    {
        const int64_t hx = std::min(X0 - X1, X2 - X3), hy = std::min(Y0 - Y1, Y2 - Y3);
        const int64_t vx = std::min(X0 - X2, X1 - X3), vy = std::min(Y0 - Y2, Y1 - Y3);
        const int64_t cell = std::min(int64_t(std::sqrt(double(vx * vx + vy * vy))) / rws,
                                      int64_t(std::sqrt(double(hx * hx + hy * hy))) / cols);
        if ((mode == 1 || mode == 2) && cell < 3) mode = 0;
        if (mode == 4)
        {
            if (cell > 6)
                radius = 3;
            else
                mode = 3;
        }
        if (mode == 3) radius = 2;
        if (mode == 3 && cell < 5) mode = 0;
        if (mode == 5) radius = int32_t(cell / 6);
    }

    out = VhMatrix(pixmap.GetChannelCount(), int32_t(cols * rws), pixmap.GetColorType());
    for (int64_t c = 0; c < cols; ++c)
    {
        const int64_t topX = X0 + (2 * c + 1) * (X1 - X0 + 1) / (2 * cols);
        const int64_t topY = Y0 + (2 * c + 1) * (Y1 - Y0 + 1) / (2 * cols);
        const int64_t bottomX = X2 + (2 * c + 1) * (X3 - X2 + 1) / (2 * cols);
        const int64_t bottomY = Y2 + (2 * c + 1) * (Y3 - Y2 + 1) / (2 * cols);
        for (int64_t r = 0; r < rws; ++r)
        {
            const int64_t x = topX + (2 * r + 1) * (bottomX - topX + 1) / (2 * rws);
            const int64_t y = topY + (2 * r + 1) * (bottomY - topY + 1) / (2 * rws);
            VhVector color = VhSamplePixel(pixmap, int32_t(x), int32_t(y), mode, radius);
            color.SetType(pixmap.GetColorType());
            out.SetColumn(int32_t(c * rws + r), color);
        }
    }
    if (dataBase)
    {
        dataBase->SetLong("Width", int32_t(cols));
        dataBase->SetLong("Height", int32_t(rws));
        dataBase->SetLong("LGOROWLENGTH", int32_t(rws));
    }
    return out;
}

void VhMakePatchImage(VhPixMap& pixmap, const VhMatrix& colors, int32_t layout)
{
    const int64_t n = colors.GetCols();
    const VhColorType type = colors.GetType();
    int64_t width, height;
    bool byColumns = true;
    if (layout > 0)
    {
        height = layout;
        width = (n + layout - 1) / layout;
    }
    else if (layout < 0)
    {
        width = -int64_t(layout);
        height = (n + width - 1) / width;
        byColumns = false;
    }
    else
    {
        height = int64_t(std::sqrt(double(n + 1)));
        width = (n + height - 1) / height;
    }
    if (width > INT32_MAX || height > INT32_MAX)
        VH_THROW_MSG(VhArgErr, "patch image beyond 32-bit sizes");
    pixmap.Create(int32_t(width), int32_t(height), type, 0, 0, -1);
    const VhVector white = VhWhiteColor(type);
    for (int64_t k = 0; k < width * height; ++k)
    {
        const int64_t x = byColumns ? k / height : k % width;
        const int64_t y = byColumns ? k % height : k / width;
        VhVector color = k < n ? colors.GetColumn(int32_t(k)) : white;
        color.SetType(type);
        pixmap.SetPixel(int32_t(x), int32_t(y), color);
    }
}

namespace
{
template <class T> void ApplyView(T* samples, uint64_t pixels, int32_t n, bool rgb, int32_t view)
{
    const int32_t kind = view / 100;
    const int32_t channel = view % 100;
    for (uint64_t p = 0; p < pixels; ++p)
    {
        T* pixel = samples + p * uint64_t(n);
        if (view == 2 || view == 3)
        {
            for (int32_t c = view == 2 ? 4 : 3; c < n; ++c)
                pixel[c] = 0;
            continue;
        }
        if (kind == 1)
        {
            for (int32_t c = 0; c < (rgb ? 3 : n); ++c)
                if (c != channel) pixel[c] = 0;
        }
        else if (kind == 2)
        {
            const T value = pixel[channel];
            if (rgb)
                pixel[0] = pixel[1] = pixel[2] = value;
            else
            {
                for (int32_t c = 0; c < n; ++c)
                    pixel[c] = 0;
                pixel[3] = value;
            }
        }
        else
            pixel[channel] = 0;
    }
}
} // namespace

void VhApplyChannelView(VhPixMap& pixmap, int32_t view)
{
    const int32_t n = pixmap.GetChannelCount();
    const bool rgb = pixmap.GetColorType() == VhColorTypeRGB;
    const int32_t kind = view / 100;
    const int32_t channel = view % 100;
    const bool channelView = view >= 100 && view < 400 && channel < n;
    if (view == 0 || (!channelView && view != 2 && view != 3)) return;
    if (kind == 2 && !rgb && n < 4)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("black-ink view of an image of %d channels", n).CStr());
    pixmap.ConvertFormat(0);
    const int32_t format = pixmap.GetFormat();
    if (format != VhPixMapFormat8 && format != VhPixMapFormat16)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("channel view of pixel format %d", format).CStr());
    if (pixmap.GetDataSize() == 0) return;
    const uint64_t pixels = uint64_t(pixmap.GetWidth()) * uint64_t(pixmap.GetHeight());
    uint8_t* bytes = pixmap.LockRangeForUpdate(0, pixmap.GetDataSize());
    VhStoreLockScope scope(pixmap.GetData());
    if (format == VhPixMapFormat8)
        ApplyView(bytes, pixels, n, rgb, view);
    else
        ApplyView(reinterpret_cast<uint16_t*>(bytes), pixels, n, rgb, view);
}

void VhSetChannelInfoFromProfile(VhICCProfile& profile, VhPixMap& pixmap, bool force)
{
    if (!force && !VhIsNColorType(pixmap.GetColorType())) return;
    const bool link = profile.GetHeader().deviceClass == VhICCClassLink;
    VhICCTag* tag = profile.FindTag(VhFourCC(link ? "clot" : "clrt"), true);
    auto* table =
        tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
    if (!table) return;
    const VhColorType pcs = link ? VhColorTypeLab : VhColorType(profile.GetHeader().pcs);
    VhPhotoShopImageResource* resources = pixmap.GetImageResources();
    if (!resources)
    {
        pixmap.SetImageResources(new VhPhotoShopImageResource, true);
        resources = pixmap.GetImageResources();
    }
    VhRefArray<VhString> names;
    VhRefArray<VhPhotoShopDisplayInfo> records;
    for (int32_t i = 4; i < table->GetCount(); ++i)
    {
        names.Append(table->GetName(i));
        records.Append(
            VhPhotoShopDisplayInfo{VhVectorToPhotoShopColor(table->GetPCSValue(i, pcs)), 0, 2});
    }
    resources->SetAlphaChannelNames(names);
    resources->SetChannelDisplayInfo(records);
}
