#include "VhPixMapTools.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <algorithm>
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

void VhConvertPixMap(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo,
                     VhProgress* progress)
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
        VH_THROW_MSG(VhFormatErr, VhString::Format("transform output of %d values as %s",
                                                   probe.GetSize(),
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
        const int32_t bandRows = int32_t(std::clamp<uint64_t>(
            kBandBytes / rowBytes, 1, uint64_t(INT32_MAX) / uint64_t(width)));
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
