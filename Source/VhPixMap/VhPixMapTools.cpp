/*
 * Converts images through a colour transform, samples them on a grid, serves their bytes as a
 * stream, and edits or labels their channels. Each conversion learns its output type from one
 * converted colour, then runs pixel by pixel, over bands of rows in memory, or in bands of strips
 * from file to file. For that last path the destination has to be sized first, as
 * VhSizeConvertedPixMap does, because VhConvertPixMapStrips refuses any other size. VhSamplePixMap
 * and VhPixMapGridSamples share one grid computation and one sample order, the first reading a
 * whole image, the second picking from rows as they pass.
 */
#include "VhPixMapTools.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagNumeric.h"
#include "VhProgress.h"
#include "VhSplitRun.h"
#include "VhSystem.h"
#include "VhThread.h"
#include "VhTrafo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A band of rows goes through the transform in one call, which lets a transform split the work
// over threads; a few MiB keep a file store's window small.
constexpr uint64_t kBandBytes = uint64_t(4) << 20;

// The output type is known only once a colour has been converted, so the destination is created at
// pixel (0, 0), inside the loops. An empty source therefore leaves the destination as it was. The
// caller has to rule out that both are one image, since the creation would replace pixels still to
// be read.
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

// Accepts a transform that offers at least one of the two sample depths. VhConvertPixMapStrips
// tests the depth its image needs on its own.
void CheckBufferTrafo(const VhTrafo& trafo)
{
    if (!trafo.Supports8Bit() && !trafo.Supports16Bit())
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("%s has no buffer operations", trafo.ClassName()).CStr());
}

// The colour type of the converted image, from the transform's colour for one of the source's:
// its values must fill that type's channels, and the transform must fit the buffers.
VhColorType ConvertedColorType(const VhTrafo& trafo, const VhVector& probe, int32_t sourceChannels)
{
    // The type's own channel count must equal the number of values delivered: an RGB type with
    // four values throws here, before an image with the wrong pixel size is made.
    const int32_t outChannels = VhColorTypeChannels(probe.GetType());
    if (outChannels != probe.GetSize())
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("transform output of %d values as %s", probe.GetSize(),
                                      VhColorTypeName(probe.GetType()).CStr())
                         .CStr());
    // A source dimension of 0 is accepted for any channel count. Otherwise the counts must agree,
    // because buffer calls step through raw samples: a 4-channel transform on 3-channel pixels
    // would take its fourth value from the next pixel.
    const int32_t n = trafo.GetSrcDim();
    if ((n != 0 && n != sourceChannels) || outChannels <= 0 ||
        outChannels > VhTrafo::MaxBufferChannels)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("transform of %d to %d channels for an image of %d", n,
                                      outChannels, sourceChannels)
                         .CStr());
    return probe.GetType();
}
} // namespace

// A null transform means a plain copy. Support for either buffer depth sends the work to
// VhConvertPixMapRows; only a transform with neither pays for one Apply call per pixel.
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
    CheckBufferTrafo(*trafo);
    if (&destination == &source) VH_THROW_MSG(VhArgErr, "an image converted into itself");
    const int32_t depth = source.GetBytesPerSample() == 2 ? 2 : 1;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    // Returns before the probe, which needs a pixel at (0, 0). The destination keeps its former
    // contents and no progress is reported.
    if (width == 0 || height == 0) return;

    const VhColorType outType =
        ConvertedColorType(*trafo, trafo->Apply(source.GetPixel(0, 0)), source.GetChannelCount());
    const int32_t outChannels = VhColorTypeChannels(outType);
    destination.Create(width, height, outType, depth, 0, -1);
    destination.SetXResolution(source.GetXResolution());
    destination.SetYResolution(source.GetYResolution());

    const int32_t format = source.GetFormat();
    if (format == VhPixMapFormat8 || format == VhPixMapFormat16)
    {
        const uint64_t rowBytes = source.GetRowBytes();
        // At least one row, even when a row is longer than the band size, and at most as many as
        // keep width * rows within the 32-bit pixel count of a transform call. Rows of 12000 bytes
        // give 4194304 / 12000 = 349 rows per band.
        const int32_t bandRows = int32_t(
            std::clamp<uint64_t>(kBandBytes / rowBytes, 1, uint64_t(INT32_MAX) / uint64_t(width)));
        for (int32_t y = 0; y < height; y += bandRows)
        {
            const int32_t rows = std::min(bandRows, height - y);
            const int32_t count = width * rows;
            {
                // Each lock gets its scope before the next call that may throw, and the block ends
                // both before progress is reported, so no band stays locked while the caller's
                // progress code runs.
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
            // Dividing by height - 1 makes the last row report exactly 1.0. An image of one row
            // would divide by zero and is left to the final report.
            if (progress && height > 1)
                for (int32_t r = y; r < y + rows; ++r)
                    progress->SetProgress(double(r) / (height - 1));
        }
    }
    else
    {
        // Other pixel formats go through 8-bit copies of one row. Both buffers take the larger of
        // the two channel counts, so either side of the transform fits, whichever has more
        // channels.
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

namespace
{
// Pixels a band of strips holds. Alone a band stays in the processor's caches from its reading
// through its conversion to its writing; beside worker threads it is large enough for the
// transform to split it over them all.
constexpr int64_t kStripBandPixels = int64_t(1) << 16;
constexpr int64_t kSharedStripBandPixels = int64_t(1) << 21;
// Zero lets VhConvertPixMapStrips choose between the two sizes above by the number of processors;
// a positive value overrides both.
std::atomic<int64_t> g_StripBandPixels{0};

// Takes converted rows in order and writes the destination's strips as they fill: rows that do
// not yet fill one wait in a strip of their own.
class StripWriter
{
public:
    // The strip height, image height and row size are copied here and stay fixed, so the
    // destination must have its final layout before the writer is built.
    explicit StripWriter(VhPixMap& destination)
        : m_Destination(destination), m_Rows(destination.GetRowsPerStrip()),
          m_Height(destination.GetHeight()), m_RowBytes(destination.GetRowBytes())
    {
    }

    // Calls must bring rows without gaps, from row 0 on. With strips of 10 rows, a height of 35
    // and bands of 16: the first call writes rows 0-9 and keeps 10-15; the second adds 16-19,
    // writes 10-19 and 20-29, and keeps 30-31; the third adds 32-34 and writes the last strip of 5
    // rows. No final flush is needed, as the last row always completes its strip.
    void Take(const uint8_t* rows, int32_t firstRow, int32_t count)
    {
        int32_t taken = 0;
        if (m_WaitingRows > 0)
        {
            // The strip at the bottom is shorter when the height is no multiple of the strip
            // height; waiting for a full one there would never end.
            const int32_t strip = std::min(m_Rows, m_Height - m_WaitingFirst);
            taken = std::min(strip - m_WaitingRows, count);
            std::memcpy(m_Waiting.data() + uint64_t(m_WaitingRows) * m_RowBytes, rows,
                        uint64_t(taken) * m_RowBytes);
            m_WaitingRows += taken;
            // A band smaller than a strip can leave it unfilled; all its rows have been copied by
            // then, so the rows pointer may be reused by the caller.
            if (m_WaitingRows < strip) return;
            m_Destination.WriteRows(m_Waiting.data(), m_WaitingFirst, strip, true);
            m_WaitingRows = 0;
        }
        while (taken < count)
        {
            const int32_t row = firstRow + taken;
            const int32_t strip = std::min(m_Rows, m_Height - row);
            const uint8_t* at = rows + uint64_t(taken) * m_RowBytes;
            if (count - taken < strip)
            {
                // Sized for a full strip rather than the rows at hand, since later calls append to
                // it.
                m_Waiting.resize(size_t(uint64_t(m_Rows) * m_RowBytes));
                m_WaitingFirst = row;
                m_WaitingRows = count - taken;
                std::memcpy(m_Waiting.data(), at, uint64_t(m_WaitingRows) * m_RowBytes);
                return;
            }
            // Whole strips go straight from the caller's buffer, without a copy through the
            // waiting strip.
            m_Destination.WriteRows(at, row, strip, true);
            taken += strip;
        }
    }

private:
    VhPixMap& m_Destination;
    const int32_t m_Rows;
    const int32_t m_Height;
    const uint64_t m_RowBytes;
    std::vector<uint8_t> m_Waiting;
    int32_t m_WaitingFirst = 0;
    int32_t m_WaitingRows = 0;
};
} // namespace

// Prepares the destination for VhConvertPixMapStrips: same size and resolution as the source, the
// type the transform yields, and 16-bit samples only when the source has two bytes per sample.
void VhSizeConvertedPixMap(VhPixMap& destination, VhPixMap& source, VhTrafo& trafo)
{
    CheckBufferTrafo(trafo);
    if (&destination == &source) VH_THROW_MSG(VhArgErr, "an image converted into itself");
    const int32_t channels = source.GetChannelCount();
    // The probe is a vector made up from the source's type and channel count, not a pixel, so no
    // image data is read. A source opened for strip reading keeps its place in the file.
    const VhColorType type =
        ConvertedColorType(trafo, trafo.Apply(VhVector(channels, source.GetColorType())), channels);
    destination.SetSize(source.GetWidth(), source.GetHeight(), type,
                        source.GetBytesPerSample() == 2 ? VhPixMapFormat16 : VhPixMapFormat8);
    destination.SetXResolution(source.GetXResolution());
    destination.SetYResolution(source.GetYResolution());
}

// Returns the former setting so that a caller can restore it. Zero and negative values both mean
// automatic choice. A conversion loads the setting once at its start, so a change affects later
// conversions only.
int64_t VhSetStripBandPixels(int64_t pixels)
{
    return g_StripBandPixels.exchange(std::max<int64_t>(pixels, 0));
}

// Three tasks overlap on neighbouring bands: writing the previous one, converting the current one
// and reading the next. Two pairs of buffers, chosen by the band number's parity, are enough for
// that, so memory depends on the band size and not on the image height.
void VhConvertPixMapStrips(VhPixMap& destination, const VhFileSpec& spec, VhPixMap& source,
                           VhTrafo& trafo, VhProgress* progress, const VhConvertedRows& seen)
{
    if (!source.CanStream() || !source.GetInfo().GetBool("SupportsStreaming", false))
        VH_THROW_MSG(VhArgErr, "the source image is not open for reading strip by strip");
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    const bool wide = source.GetBytesPerSample() == 2;
    if (destination.GetWidth() != width || destination.GetHeight() != height ||
        destination.GetBytesPerSample() != source.GetBytesPerSample() || width <= 0 || height <= 0)
        VH_THROW_MSG(VhArgErr, "the destination is not sized for the converted image");
    // Only the depth of this image counts here; a transform that has just the other depth is
    // refused before the output file is opened.
    if ((wide && !trafo.Supports16Bit()) || (!wide && !trafo.Supports8Bit()))
        VH_THROW_MSG(VhArgErr, VhString::Format("%s has no %d-bit buffer operation",
                                                trafo.ClassName(), wide ? 16 : 8)
                                   .CStr());

    const int32_t threads = VhProcessorCount();
    const int64_t stripRows = source.GetRowsPerStrip();
    const int64_t chosen = g_StripBandPixels.load();
    const int64_t bandPixels =
        chosen > 0 ? chosen : threads > 1 ? kSharedStripBandPixels : kStripBandPixels;
    // Rounded down to whole source strips, but never below one, so that no strip is split between
    // two bands. For a width of 4000, strips of 16 rows and several processors: 2097152 / 4000 =
    // 524, 524 / 16 = 32, so a band has 512 rows. With one processor it has 16.
    const int64_t bandRows = std::max<int64_t>(bandPixels / width / stripRows, 1) * stripRows;
    // Rounds up, so the last band may be short: 3000 rows in bands of 512 make 6 bands, the last
    // with 440 rows.
    const int32_t bands = int32_t((height + bandRows - 1) / bandRows);
    const uint64_t inRowBytes = source.GetRowBytes();
    const uint64_t outRowBytes = destination.GetRowBytes();
    // An image lower than one band needs buffers for its own rows only.
    const uint64_t rowsHeld = uint64_t(std::min<int64_t>(bandRows, height));
    // A second pair of bands only when there is more than one band: one that holds the image
    // costs no more than the whole image.
    std::vector<uint8_t> in[2], out[2];
    for (int32_t lane = 0; lane < std::min(bands, 2); ++lane)
    {
        in[lane].resize(size_t(rowsHeld * inRowBytes));
        out[lane].resize(size_t(rowsHeld * outRowBytes));
    }
    // The product is formed in 64 bits and narrowed afterwards; for an existing band it lies below
    // the image height.
    const auto first = [&](int32_t band) { return int32_t(int64_t(band) * bandRows); };
    const auto rows = [&](int32_t band)
    { return int32_t(std::min<int64_t>(bandRows, height - first(band))); };
    const auto read = [&](int32_t band)
    {
        uint8_t* to = in[band % 2].data();
        // Bands start on strip boundaries, so each ReadRows call asks for one whole strip, or for
        // the short one at the bottom.
        for (int32_t row = first(band), end = row + rows(band); row < end;)
        {
            const int32_t count = int32_t(std::min<int64_t>(stripRows, end - row));
            source.ReadRows(to, row, count);
            to += uint64_t(count) * inRowBytes;
            row += count;
        }
    };
    // A strip may hold more pixels than one transform call takes.
    const int64_t callRows = std::max<int64_t>(INT32_MAX / width, 1);
    const auto convert = [&](int32_t band)
    {
        for (int64_t row = 0; row < rows(band); row += callRows)
        {
            // The call is limited to callRows rows, which keeps width * rows within the 32-bit
            // count.
            const int32_t count = int32_t(width * std::min<int64_t>(callRows, rows(band) - row));
            const uint8_t* from = in[band % 2].data() + uint64_t(row) * inRowBytes;
            uint8_t* to = out[band % 2].data() + uint64_t(row) * outRowBytes;
            if (wide)
                trafo.ApplyBuffer16(count, reinterpret_cast<const uint16_t*>(from),
                                    reinterpret_cast<uint16_t*>(to), 0, 0, nullptr);
            else
                trafo.ApplyBuffer8(count, from, to, 0, 0, nullptr);
        }
    };

    // Every check above has passed and the buffers exist before the output file is opened. The
    // writer is built after this call and so copies the strip height as it stands with the file
    // open.
    destination.OpenWrite(spec);
    StripWriter writer(destination);
    const auto write = [&](int32_t band)
    { writer.Take(out[band % 2].data(), first(band), rows(band)); };
    // The loop reads one band ahead, so band 0 has to be in its buffer before the first step
    // converts it.
    read(0);
    // Step k writes band k - 1, converts band k and reads band k + 1; one thread takes them in
    // that order, the order of the file.
    for (int32_t band = 0; band <= bands; ++band)
    {
        // The pieces may overlap because they touch different buffers. In step 1 the write uses
        // out[0], the conversion in[1] and out[1], and the read in[0]. All three must have ended
        // before the band number moves on, as the next step swaps the roles.
        VhRunPiecesFirstErrorInOrder(3, std::min(3, threads),
                                     [&](int32_t piece, int32_t)
                                     {
                                         if (piece == 0 && band > 0) write(band - 1);
                                         if (piece == 1 && band < bands) convert(band);
                                         if (piece == 2 && band + 1 < bands) read(band + 1);
                                     });
        if (band == bands) break;
        // Runs between steps, in band order and before this band is written. The two pointers are
        // good only during the call: the next step reads new rows into the other lane, and the one
        // after that reuses this one.
        if (seen) seen(first(band), rows(band), in[band % 2].data(), out[band % 2].data());
        if (progress) progress->SetProgress(double(first(band) + rows(band)) / double(height));
    }
    // The last cancel comes before the new file replaces the old.
    if (progress) progress->SetProgress(1.0);
    destination.CloseWrite();
}

// Builds a transform from the image's type to a display type. For an n-colour image with display
// records, each recorded channel gets its stored colour. The caller receives one reference and has
// to release it.
VhDefaultColorTrafo* VhMakeDisplayTrafo(const VhPixMap& pixmap, VhColorType destinationType)
{
    VhObjectPtr<VhDefaultColorTrafo> trafo(
        new VhDefaultColorTrafo(pixmap.GetColorType(), destinationType), true);
    const VhPhotoShopImageResource* resources = pixmap.GetImageResources();
    if (VhIsNColorType(pixmap.GetColorType()) && resources)
    {
        const VhRefArray<VhPhotoShopDisplayInfo> records = resources->GetChannelDisplayInfo();
        // The records belong to the last channels: with 6 channels and 2 records they go to
        // channels 4 and 5. More records than channels start at channel 0.
        // VhSetChannelInfoFromProfile leaves out the first four channels in the same way.
        const int32_t offset = std::max(0, pixmap.GetChannelCount() - records.GetCount());
        for (int32_t i = 0; i < records.GetCount(); ++i)
            trafo->SetChannelColor(offset + i, VhPhotoShopColorToVector(records.GetAt(i).color));
    }
    // The smart pointer drops its own reference on return; this extra one keeps the object alive
    // for the caller.
    trafo->Retain();
    return trafo.Get();
}

// The stream's length is the height times the row size, in bytes. Strip reading is used only if it
// is asked for and the image both can stream and reports support for it; otherwise Read locks
// ranges of the image's data.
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
    // Set before anything can throw or return early, so the count is valid on every way out.
    if (countRead) *countRead = 0;
    if (!m_PixMap.Get()) VH_THROW_MSG(VhPtrInvalid, "pixmap stream without image");
    // Reading at or past the end is no error; the count of 0 tells the caller.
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
        // The strip buffer is used up only at a strip's end, so m_Position then stands at the
        // first byte of the next strip. A request may span several strips, and one strip may serve
        // many requests.
        if (m_StripPosition >= m_Strip.size()) ReadStrip();
        const size_t take = std::min<size_t>(wanted - delivered, m_Strip.size() - m_StripPosition);
        std::memcpy(out + delivered, m_Strip.data() + m_StripPosition, take);
        m_StripPosition += take;
        m_Position += take;
        delivered += uint32_t(take);
        // Updated after every piece: if a later strip throws, the caller still learns how many
        // bytes have arrived.
        if (countRead) *countRead = delivered;
    }
}

// Loads the strip that starts at m_Position. It relies on the position moving only by delivered
// bytes, which is why Seek is refused while streaming. With 100 rows in strips of 32, the fourth
// call has 4 rows left and reads just those.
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
    // The rows are read into a local buffer and swapped in only after success. After an exception
    // m_Strip is empty and m_Position unchanged, so the next Read tries the same strip again.
    std::vector<uint8_t> strip(size_t(rowCount) * size_t(rowBytes));
    m_PixMap->ReadRows(strip.data(), firstRow, rowCount);
    m_Strip.swap(strip);
}

// Whence 0 sets the position from the start, 1 counts the offset back from the end, and 2 moves on
// from the current position. The result is not limited to the length: beyond it, Read delivers
// nothing.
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

// Returns null when no image object can be made for the path. An image that can stream is opened
// for reading first, so that its strips can be fetched; for the others the stream falls back to
// locking data.
VhStream* VhPixMapStreamForFile(const VhString& path)
{
    VhFileSpec spec;
    spec.SetPath(path);
    VhObjectPtr<VhPixMap> pixmap(VhPixMap::CreateForFile(spec), true);
    if (!pixmap.Get()) return nullptr;
    if (pixmap->CanStream()) pixmap->OpenRead(spec);
    // The stream does not adopt the pointer but holds a reference of its own, so the image
    // outlives the local smart pointer.
    return new VhPixMapStream(pixmap.Get(), false, true);
}

namespace
{
// Sums the square window of 2 * radius + 1 pixels per side around (x, y). Null weights mean a
// plain average; given weights are stored row by row and must add up to 1, because the sum is not
// divided afterwards.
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
            // The first pixel supplies the size and colour type of the result.
            if (sum.GetSize() == 0) sum = VhVector(pixel.GetSize(), pixel.GetType());
            for (int32_t c = 0; c < pixel.GetSize(); ++c)
                sum[c] += w * pixel[c];
        }
    return sum;
}
} // namespace

// Modes 0 to 5 choose one pixel, a plain or weighted 3 x 3 mean, the pixel with the smallest
// channel sum, or a mean of any radius. Modes 3 and 4 run the same code; VhSamplePixMap tells them
// apart by the radius it passes.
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
        // A 3 x 3 window does not fit, and the limits of the clamp below would cross, so the
        // single pixel is taken.
        if (width < 3 || height < 3) return pixmap.GetPixel(x, y);
        // The nine weights add up to 1: 4 * 0.08 + 4 * 0.12 + 0.2. At an edge the window is moved
        // inward instead of being cut, so (0, 0) is averaged around (1, 1).
        static const double kWeighted[9] = {0.08, 0.12, 0.08, 0.12, 0.2, 0.12, 0.08, 0.12, 0.08};
        return WeightedMean(pixmap, std::clamp(x, 1, width - 2), std::clamp(y, 1, height - 2), 1,
                            mode == 2 ? kWeighted : nullptr);
    }
    case 3:
    case 4:
    {
        VhVector best = pixmap.GetPixel(x, y);
        double bestSum = best.Sum();
        // Searches only the two diagonals through (x, y), not the full square: radius 2 looks at
        // up to 8 more pixels. Positions outside the image are skipped, and on a tie the pixel
        // found first stays.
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

namespace
{
// The grid of VhSamplePixMap: four corners, columns x rows cells, and the centre of each.
struct SampleGrid
{
    int64_t x0, y0, x1, y1, x2, y2, x3, y3;
    int64_t columns, rows;

    // Finds the column's centre on the top and on the bottom edge, then goes down the line between
    // them, so the four corners may form a slanted quadrilateral. On an upright region 400 pixels
    // wide with 36 columns, column 0 lies at 400 / 72 = 5 and column 35 at 71 * 400 / 72 = 394.
    void Centre(int64_t c, int64_t r, int64_t& x, int64_t& y) const
    {
        const int64_t topX = x0 + (2 * c + 1) * (x1 - x0 + 1) / (2 * columns);
        const int64_t topY = y0 + (2 * c + 1) * (y1 - y0 + 1) / (2 * columns);
        const int64_t bottomX = x2 + (2 * c + 1) * (x3 - x2 + 1) / (2 * columns);
        const int64_t bottomY = y2 + (2 * c + 1) * (y3 - y2 + 1) / (2 * columns);
        x = topX + (2 * r + 1) * (bottomX - topX + 1) / (2 * rows);
        y = topY + (2 * r + 1) * (bottomY - topY + 1) / (2 * rows);
    }
};

// Negative values take the defaults; w and h are at least 1.
SampleGrid MakeSampleGrid(int64_t w, int64_t h, int32_t columns, int32_t rows, int32_t x0,
                          int32_t y0, int32_t x3, int32_t y3, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2)
{
    SampleGrid grid{};
    // Corners 0 and 3 are settled first because 1 and 2 take their defaults from them; giving just
    // those two makes an upright rectangle. Corner 1 is top right and corner 2 bottom left.
    grid.x0 = x0 < 0 ? 0 : x0;
    grid.y0 = y0 < 0 ? 0 : y0;
    grid.x3 = x3 < 0 ? w - 1 : x3;
    grid.y3 = y3 < 0 ? h - 1 : y3;
    grid.x1 = x1 < 0 ? grid.x3 : x1;
    grid.y1 = y1 < 0 ? grid.y0 : y1;
    grid.x2 = x2 < 0 ? grid.x0 : x2;
    grid.y2 = y2 < 0 ? grid.y3 : y2;

    int64_t cols = columns, rws = rows;
    if (cols < 1)
    {
        // With one count given, the other follows the proportions of the whole image, not of the
        // region: 10 rows on 400 x 300 pixels give 13 columns.
        if (rws > 0)
            cols = rws * w / h;
        else
        {
            const int64_t bw = std::max({grid.x0, grid.x1, grid.x2, grid.x3}) -
                               std::min({grid.x0, grid.x1, grid.x2, grid.x3}) + 1;
            const int64_t bh = std::max({grid.y0, grid.y1, grid.y2, grid.y3}) -
                               std::min({grid.y0, grid.y1, grid.y2, grid.y3}) + 1;
            int64_t a = 1;
            // Looks for the smallest square cell that leaves about 1000 cells or fewer. For 400 x
            // 300 pixels, a stops at 11 since 121 * 1000 >= 120000, which gives 36 columns and 27
            // rows, or 972 cells.
            while (a * a * 1000 < bw * bh)
                ++a;
            rws = bh / a;
            cols = bw / a;
        }
    }
    else if (rws < 1)
        rws = cols * h / w;
    // Integer division can yield 0 on very flat or narrow regions, and Centre divides by both
    // counts.
    grid.columns = std::max<int64_t>(cols, 1);
    grid.rows = std::max<int64_t>(rws, 1);
    if (grid.columns * grid.rows > INT32_MAX / 64)
        VH_THROW_MSG(VhArgErr, VhString::Format("sampling grid of %lld x %lld cells",
                                                (long long)grid.columns, (long long)grid.rows)
                                   .CStr());
    return grid;
}
} // namespace

// Returns one matrix column per cell, running down each grid column before the next. An image
// without pixels gives an empty matrix and leaves the database untouched.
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
    const SampleGrid grid = MakeSampleGrid(w, h, columns, rows, x0, y0, x3, y3, x1, y1, x2, y2);
    const int64_t cols = grid.columns, rws = grid.rows;

    int32_t radius = 0;
    if (mode != 0)
    {
        // The differences are usually negative, so the minimum picks the longer of two opposite
        // sides; squaring drops the sign. The cell size is the smaller of its two edges: 400 x 300
        // pixels with 36 x 27 cells give min(299 / 27, 399 / 36) = 11.
        const int64_t hx = std::min(grid.x0 - grid.x1, grid.x2 - grid.x3);
        const int64_t hy = std::min(grid.y0 - grid.y1, grid.y2 - grid.y3);
        const int64_t vx = std::min(grid.x0 - grid.x2, grid.x1 - grid.x3);
        const int64_t vy = std::min(grid.y0 - grid.y2, grid.y1 - grid.y3);
        const int64_t cell = std::min(int64_t(std::sqrt(double(vx * vx + vy * vy))) / rws,
                                      int64_t(std::sqrt(double(hx * hx + hy * hy))) / cols);
        // From here on the mode is lowered until its window suits the cell: a 3 x 3 mean needs at
        // least 3 pixels.
        if ((mode == 1 || mode == 2) && cell < 3) mode = 0;
        // Mode 4 takes radius 3, a span of 7 pixels, for cells above 6 and otherwise becomes mode
        // 3 with a span of 5. Below 5 pixels that in turn becomes a single pixel, so the order of
        // these tests matters.
        if (mode == 4)
        {
            if (cell > 6)
                radius = 3;
            else
                mode = 3;
        }
        if (mode == 3) radius = 2;
        if (mode == 3 && cell < 5) mode = 0;
        // The window covers about a third of the cell, which keeps it clear of the neighbours: a
        // cell of 11 gives radius 1, one below 6 a single pixel.
        if (mode == 5) radius = int32_t(cell / 6);
    }

    out = VhMatrix(pixmap.GetChannelCount(), int32_t(cols * rws), pixmap.GetColorType());
    for (int64_t c = 0; c < cols; ++c)
        for (int64_t r = 0; r < rws; ++r)
        {
            int64_t x = 0, y = 0;
            grid.Centre(c, r, x, y);
            VhVector color = VhSamplePixel(pixmap, int32_t(x), int32_t(y), mode, radius);
            color.SetType(pixmap.GetColorType());
            out.SetColumn(int32_t(c * rws + r), color);
        }
    if (dataBase)
    {
        dataBase->SetLong("Width", int32_t(cols));
        dataBase->SetLong("Height", int32_t(rws));
        dataBase->SetLong("LGOROWLENGTH", int32_t(rws));
    }
    return out;
}

// Sets up the default grid for an image that will pass by in rows, and a one-row image that holds
// a pixel per cell. The type and format must be those of the rows given to TakeRows, because
// pixels are copied there as raw bytes.
VhPixMapGridSamples::VhPixMapGridSamples(int32_t width, int32_t height, VhColorType type,
                                         int32_t format)
    : m_Width(width), m_Height(height), m_Type(type), m_Samples(new VhPixMap, true)
{
    // Leaves the point list empty, which makes TakeRows do nothing and GetSamples return an empty
    // matrix.
    if (width < 1 || height < 1) return;
    const SampleGrid grid = MakeSampleGrid(width, height, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int64_t count = grid.columns * grid.rows;
    m_Samples->Create(int32_t(count), 1, type, format, 0, 0);
    m_PixelBytes = uint64_t(m_Samples->GetChannelCount()) * m_Samples->GetBytesPerSample();
    m_Points.reserve(size_t(count));
    for (int64_t c = 0; c < grid.columns; ++c)
        for (int64_t r = 0; r < grid.rows; ++r)
        {
            int64_t x = 0, y = 0;
            grid.Centre(c, r, x, y);
            m_Points.push_back({int32_t(y), int32_t(x), int32_t(c * grid.rows + r)});
        }
    // Sorting by row lets TakeRows serve all points in one forward pass. Each point keeps its
    // index in column order, so the result still matches the order of VhSamplePixMap.
    std::sort(m_Points.begin(), m_Points.end(),
              [](const Point& a, const Point& b)
              { return a.y < b.y || (a.y == b.y && a.x < b.x); });
}

// Bands must come from top to bottom: m_Next only moves forward, and points above firstRow are
// passed over for good. The rows must be packed without padding, since a pixel's place is computed
// from the width alone.
void VhPixMapGridSamples::TakeRows(const uint8_t* rows, int32_t firstRow, int32_t rowCount)
{
    const int64_t end = int64_t(firstRow) + rowCount;
    while (m_Next < m_Points.size() && m_Points[m_Next].y < firstRow)
        ++m_Next;
    // A band without any sample point returns before the sample image is locked.
    if (m_Next >= m_Points.size() || m_Points[m_Next].y >= end) return;
    uint8_t* samples = m_Samples->LockRangeForUpdate(0, m_Samples->GetDataSize());
    VhStoreLockScope scope(m_Samples->GetData());
    for (; m_Next < m_Points.size() && m_Points[m_Next].y < end; ++m_Next)
    {
        const Point& point = m_Points[m_Next];
        const uint64_t pixel = uint64_t(point.y - firstRow) * uint64_t(m_Width) + uint64_t(point.x);
        std::memcpy(samples + uint64_t(point.index) * m_PixelBytes, rows + pixel * m_PixelBytes,
                    m_PixelBytes);
    }
}

// Gives one column per grid cell, with the type handed to the constructor.
VhMatrix VhPixMapGridSamples::GetSamples() const
{
    if (m_Points.empty()) return VhMatrix();
    const int32_t count = m_Samples->GetWidth();
    VhMatrix out(m_Samples->GetChannelCount(), count, m_Type);
    for (int32_t i = 0; i < count; ++i)
    {
        VhVector color = m_Samples->GetPixel(i, 0);
        color.SetType(m_Type);
        out.SetColumn(i, color);
    }
    return out;
}

// A positive layout is the number of rows and fills column by column; a negative one is the number
// of columns and fills row by row; zero makes the image nearly square.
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
        // Widened before the sign changes, as the lowest 32-bit value has no positive counterpart;
        // it becomes 2147483648 and is refused by the size check below.
        width = -int64_t(layout);
        height = (n + width - 1) / width;
        byColumns = false;
    }
    else
    {
        // Adding 1 keeps the height at 1 or more even without colours, so the next division is
        // valid. Ten colours give 3 rows and 4 columns, and the two cells left over are filled
        // with white.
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
// Edits interleaved samples in place; the caller has checked view and channel. Views 2 and 3 clear
// the extra channels. Otherwise the hundreds choose the action and the rest names the channel: 102
// keeps channel 2, 202 shows it as a grey or black image, 302 clears it.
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
            // Read first, because the writes below may overwrite the channel it comes from.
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

// Views it does not know, and channels the image does not have, leave the image untouched without
// an error: 107 does nothing on four channels.
void VhApplyChannelView(VhPixMap& pixmap, int32_t view)
{
    const int32_t n = pixmap.GetChannelCount();
    const bool rgb = pixmap.GetColorType() == VhColorTypeRGB;
    const int32_t kind = view / 100;
    const int32_t channel = view % 100;
    const bool channelView = view >= 100 && view < 400 && channel < n;
    if (view == 0 || (!channelView && view != 2 && view != 3)) return;
    // Outside RGB this view writes its value to the channel with index 3, which must exist.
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

// Copies the colorant names and colours of a profile into the image's channel resources. Without
// force, only n-colour images are changed; a profile lacking the table changes nothing.
void VhSetChannelInfoFromProfile(VhICCProfile& profile, VhPixMap& pixmap, bool force)
{
    if (!force && !VhIsNColorType(pixmap.GetColorType())) return;
    // A device link carries its output colorants in a tag of its own. Its header's pcs field names
    // the output colour space, so the colours are asked for in Lab instead.
    const bool link = profile.GetHeader().deviceClass == VhICCClassLink;
    VhICCTag* tag = profile.FindTag(VhFourCC(link ? "clot" : "clrt"), true);
    auto* table =
        tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
    if (!table) return;
    const VhColorType pcs = link ? VhColorTypeLab : VhColorType(profile.GetHeader().pcs);
    VhPhotoShopImageResource* resources = pixmap.GetImageResources();
    if (!resources)
    {
        // Made only when the image has none yet, so other resources it already holds stay in
        // place.
        pixmap.SetImageResources(new VhPhotoShopImageResource, true);
        resources = pixmap.GetImageResources();
    }
    VhRefArray<VhString> names;
    VhRefArray<VhPhotoShopDisplayInfo> records;
    // The first four colorants get no entry: a table of 6 gives names and records for colorants 4
    // and 5. With four or fewer, empty lists replace whatever was stored.
    for (int32_t i = 4; i < table->GetCount(); ++i)
    {
        names.Append(table->GetName(i));
        records.Append(
            VhPhotoShopDisplayInfo{VhVectorToPhotoShopColor(table->GetPCSValue(i, pcs)), 0, 2});
    }
    resources->SetAlphaChannelNames(names);
    resources->SetChannelDisplayInfo(records);
}
