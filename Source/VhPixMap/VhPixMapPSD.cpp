/*
 * Reads and writes Photoshop documents, converting between the file's planes (all rows of one
 * channel, then the next) and the image's interleaved pixels. Reading runs OpenRead, ReadImage and
 * CloseRead: the header and row table are parsed into members, and ReadRows uses them to seek to
 * any row. Writing runs OpenWrite, then WriteRaw or WritePacked, then CloseWrite; WriteRows is the
 * strip-wise alternative to those two middle steps. m_Stream and m_Save carry the open file
 * between the calls, m_Depth and m_Version fix the sample and count sizes, and Abandon drops that
 * state on failure. IsInverted decides for both directions which channels are complemented, so the
 * two stay symmetrical.
 */
#include "VhPixMapPSD.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhDebugTimer.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhImageFileSave.h"
#include "VhPixMapRegister.h"
#include "VhProgress.h"
#include "VhRunLengthFilter.h"
#include "VhTempFile.h"

#include <algorithm>
#include <cstring>

namespace
{
// The byte-order argument of the stream helpers; Photoshop documents store their numbers high byte
// first.
constexpr int32_t kBigEndian = 0;
constexpr int32_t kMaxChannels = 56;
constexpr int64_t kMaxSide = 30000;
// The side limit of version 2 files, and of what OpenWrite accepts; an image with a side above
// kMaxSide is written as version 2.
constexpr int64_t kMaxLargeSide = 300000;
constexpr uint32_t kChunk = 1024;

[[noreturn]] void ThrowFormat(const VhString& what)
{
    VH_THROW_MSG(VhFormatErr, what.CStr());
}

// The layer and mask section's length takes 8 bytes in version 2 and 4 in version 1. The
// colour-mode and resource lengths take 4 in both, so they do not come through here.
uint64_t ReadLength(VhStream& stream, bool large)
{
    return large ? VhStreamReadInt64(stream, true, kBigEndian)
                 : VhStreamReadInt32(stream, true, kBigEndian);
}

void WriteLength(VhStream& stream, uint64_t length, bool large)
{
    if (large)
        VhStreamWriteInt64(stream, length, kBigEndian);
    else
        VhStreamWriteInt32(stream, uint32_t(length), kBigEndian);
}

// The stream takes a 32-bit count, so larger blocks go out in steps: 5,000,000,000 bytes become
// 4,294,967,295 and then 705,032,705. A size of 0 writes nothing.
void WriteBytes(VhStream& stream, const void* data, uint64_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const auto step = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
        stream.Write(bytes, step, nullptr);
        bytes += step;
        size -= step;
    }
}
} // namespace

VhPixMapPSD::VhPixMapPSD()
{
    m_ChannelStreams.SetGrowthStep(10000);
    // Run-length is the default, so an 8-bit image is written packed unless the setting is changed
    // to 0.
    SetCompression(1);
}

VhPixMapPSD::~VhPixMapPSD()
{
    Abandon();
}

// Can be called in any state, with nothing open as well; OpenRead and OpenWrite start with it to
// drop what an earlier call left. The stream is released before the save that owns the temporary
// file.
void VhPixMapPSD::Abandon()
{
    m_Stream = VhObjectPtr<VhStream>();
    m_ChannelStreams.RemoveAll();
    // The temporary file of an unfinished write goes with the save.
    m_Save.reset();
}

// True where the file's sample is the complement of the image's. RGB and Lab pass unchanged. In an
// n-colour image all channels are complemented, except that with "RGBX" set the first three are
// plain RGB: a four-channel RGB document keeps channels 0 to 2 and complements channel 3.
bool VhPixMapPSD::IsInverted(int32_t channel)
{
    const VhColorType type = GetColorType();
    if (type == VhColorTypeGray || type == VhColorTypeCMY || type == VhColorTypeCMYK) return true;
    if (!VhIsNColorType(type)) return false;
    return channel >= 3 || !GetInfo().GetBool("RGBX", false);
}

void VhPixMapPSD::Read(const VhFileSpec& spec, VhProgress* progress)
{
    VhDebugTimer timer("PSD READ", VhDebugPixMap);
    try
    {
        OpenRead(spec);
        ReadImage(progress);
        CloseRead();
    }
    catch (...)
    {
        // A failure at any stage leaves neither an open file nor a half-read image, and the caller
        // still gets the original error.
        Abandon();
        Reset();
        throw;
    }
}

// Parses everything ahead of the pixels, strictly in file order, since each section's position
// follows from the length of the one before. m_Stream is set only at the end, so a failure on the
// way leaves no document open for ReadRows.
void VhPixMapPSD::OpenRead(const VhFileSpec& spec)
{
    Abandon();
    m_ColorModeData.clear();
    m_RowCounts.clear();
    m_RowOffsets.clear();
    m_LongestCount = 0;
    // The flag lives in the image's info and would otherwise survive from an earlier document,
    // changing what IsInverted answers.
    GetInfo().SetBool("RGBX", false);
    VhObjectPtr<VhFile> file(new VhFile(spec, VhFileModeRead), true);
    const int64_t length = file->GetLength();
    VhStream& stream = *file;
    // Every length read is checked against what is left of the file before it is used.
    const auto need = [&](uint64_t bytes, const char* what)
    {
        // Comparing with the bytes left, rather than adding to the position, cannot overflow even
        // for a 64-bit length from a version 2 file. It also proves that the casts to int64_t in
        // the seeks below are in range.
        const int64_t left = length - stream.Tell();
        if (left < 0 || bytes > uint64_t(left))
            ThrowFormat(VhString::Format("PSD %s of %llu bytes beyond the end of %s", what,
                                         (unsigned long long)bytes, spec.GetNativePath().CStr()));
    };

    char signature[4] = {};
    VhStreamReadBlock(stream, 4, signature, true);
    if (std::memcmp(signature, "8BPS", 4) != 0) ThrowFormat("not a Photoshop document");
    const uint16_t version = VhStreamReadInt16(stream, true, kBigEndian);
    if (version != 1 && version != 2)
        ThrowFormat(VhString::Format("Photoshop document version %u", version));
    m_Version = int16_t(version);
    // Skips the six reserved bytes that OpenWrite fills with zeros.
    stream.Seek(6, VhSeekRelative);
    const int32_t channels = VhStreamReadInt16(stream, true, kBigEndian);
    const uint32_t height = VhStreamReadInt32(stream, true, kBigEndian);
    const uint32_t width = VhStreamReadInt32(stream, true, kBigEndian);
    const int32_t depth = VhStreamReadInt16(stream, true, kBigEndian);
    const int32_t mode = VhStreamReadInt16(stream, true, kBigEndian);
    const int64_t maxSide = version == 2 ? kMaxLargeSide : kMaxSide;
    if (channels < 1 || channels > kMaxChannels)
        ThrowFormat(VhString::Format("Photoshop document of %d channels", channels));
    // The limits also guarantee that both sides fit the int32_t they are cast to for Create.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        ThrowFormat(VhString::Format("Photoshop document of %u x %u pixels", width, height));
    if (depth != 8 && depth != 16)
        VH_THROW_MSG(VhUndefProc,
                     VhString::Format("Photoshop document of %d bits a sample", depth).CStr());

    VhColorType type = VhColorTypeNone;
    switch (mode)
    {
    case 1:
    case 2:
        type = VhColorTypeGray;
        break;
    case 3:
        // Channels beyond red, green and blue make the image n-colour; the "RGBX" flag set below
        // remembers that the first three are still RGB.
        type = channels <= 3 ? VhColorTypeRGB : VhNColorType(channels);
        break;
    case 4:
        if (channels > VhColorTypeChannels(GetColorType()))
            type = channels == 4  ? VhColorTypeCMYK
                   : channels < 4 ? VhColorTypeNCLR(channels)
                                  : VhDeviceColorType(channels);
        else
            type = VhColorTypeCMYK;
        break;
    case 7:
        type = VhNColorType(channels);
        break;
    case 9:
        type = VhColorTypeLab;
        break;
    default:
        VH_THROW_MSG(VhUndefProc, VhString::Format("Photoshop colour mode %d", mode).CStr());
    }
    if (mode == 2 && depth != 8)
        VH_THROW_MSG(VhUndefProc, "indexed Photoshop document of 16 bits a sample");
    // The colour type may need fewer channels than the file has, but not more: Lab in a
    // two-channel file is refused because 3 > 2. ReadRows relies on this to stay within the row
    // tables and the raw data, which are measured by the file's channels.
    if (VhColorTypeChannels(type) > channels)
        ThrowFormat(VhString::Format("Photoshop document of %d channels for %s", channels,
                                     VhColorTypeName(type).CStr()));
    if (mode == 3 && channels > 3) GetInfo().SetBool("RGBX", true);
    m_ColorMode = mode;
    m_Depth = depth;

    const uint64_t modeLength = VhStreamReadInt32(stream, true, kBigEndian);
    need(modeLength, "colour-mode data");
    // Only an indexed document's palette of 256 entries in three planes is kept. Other colour-mode
    // data is skipped, and an indexed image without such a palette stays grey.
    if (modeLength == 768 && mode == 2)
    {
        m_ColorModeData.resize(768);
        VhStreamReadBlock(stream, 768, m_ColorModeData.data(), true);
    }
    else
        stream.Seek(int64_t(modeLength), VhSeekRelative);

    const uint64_t resourceLength = VhStreamReadInt32(stream, true, kBigEndian);
    need(resourceLength, "image resources");
    // Cleared before the section is looked at, so a document without resources does not keep the
    // resources or profile of the previous one.
    SetImageResources(nullptr, true);
    SetProfile(nullptr, true);
    if (resourceLength > 0)
    {
        std::vector<uint8_t> bytes(resourceLength);
        VhStreamReadBlock(stream, uint32_t(resourceLength), bytes.data(), true);
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true);
        VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
        resources->Read(*buffer);
        SetImageResources(resources.Get(), false);
        // The profile is parsed out of the resource block into an object of its own; the block
        // itself stays in the resources. An absent or empty entry leaves the image without a
        // profile.
        const int32_t index = resources->FindResource(VhPSICCProfile);
        if (index >= 0 && resources->GetResourceSize(index) > 0)
        {
            VhObjectPtr<VhBuffer> data(new VhBuffer(resources->GetResourceData(index),
                                                    uint32_t(resources->GetResourceSize(index))),
                                       true);
            VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
            profile->Read(*data, VhICCReadAll);
            profile->SetSourceName(spec.GetNativePath());
            SetProfile(profile.Get(), false);
        }
        double horizontal = 0;
        double vertical = 0;
        if (resources->GetResolution(horizontal, vertical))
        {
            SetXResolution(horizontal);
            SetYResolution(vertical);
        }
    }

    const uint64_t layerLength = ReadLength(stream, version == 2);
    need(layerLength, "layer and mask section");
    // The layers are not read; the pixels come from the merged image data behind them.
    stream.Seek(int64_t(layerLength), VhSeekRelative);

    need(2, "compression field");
    const int32_t compression = VhStreamReadInt16(stream, true, kBigEndian);
    // One row per channel and line, in 64 bits: 56 channels of 300000 lines give 16,800,000 rows,
    // and their raw size at full width no longer fits 32 bits.
    const uint64_t rows = uint64_t(channels) * height;
    if (compression == 1)
    {
        // Row byte counts are 4 bytes wide in version 2 and 2 bytes in version 1, matching
        // WriteCounts.
        const uint32_t entry = version == 2 ? 4 : 2;
        need(rows * entry, "row byte-count table");
        m_RowCounts.resize(rows);
        for (uint64_t i = 0; i < rows; ++i)
        {
            m_RowCounts[i] = entry == 4 ? VhStreamReadInt32(stream, true, kBigEndian)
                                        : VhStreamReadInt16(stream, true, kBigEndian);
            m_LongestCount = std::max(m_LongestCount, m_RowCounts[i]);
        }
        // Packed rows differ in length, so their positions are running sums of the counts. With
        // the table ending at 1000 and counts of 50 and 60, the rows start at 1000 and 1050 and
        // the data ends at 1110. ReadPackedRow can then fetch rows in any order.
        m_RowOffsets.resize(rows);
        int64_t offset = stream.Tell();
        for (uint64_t i = 0; i < rows; ++i)
        {
            m_RowOffsets[i] = offset;
            offset += m_RowCounts[i];
        }
        if (offset > length) ThrowFormat("PSD run-length rows beyond the end of the file");
    }
    else if (compression == 0)
        need(rows * width * uint64_t(depth / 8), "raw image data");

    // The image is allocated only here, after the lengths and the row table have been checked
    // against the file.
    Create(int32_t(width), int32_t(height), type, depth == 16 ? VhPixMapFormat16 : VhPixMapFormat8,
           0, -1);
    // Values other than 0 and 1 get this far, so the header of such a document can be opened;
    // ReadRows refuses its pixels.
    SetCompression(compression);
    m_DataStart = stream.Tell();
    m_FileChannels = channels;
    m_Stream = VhObjectPtr<VhStream>(file.Get(), false);
    GetInfo().SetBool("SupportsStreaming", compression == 1);
}

void VhPixMapPSD::ReadImage(VhProgress* progress)
{
    ReadStripwise(progress);
    // Must follow the strips, as it replaces the finished grey image of palette indexes.
    ExpandIndexed();
}

void VhPixMapPSD::ReadStripwise(VhProgress* progress)
{
    ReadAllRows(m_RowsPerStrip, progress);
}

void VhPixMapPSD::ReadRawRow(uint8_t* row, int32_t channel, int32_t fileRow)
{
    // Raw rows all have the same length, so the position is plain arithmetic. For 100 pixels of 16
    // bits and 50 lines, row 3 of channel 2 starts (2 * 50 + 3) * 200 = 20600 bytes after
    // m_DataStart.
    const uint64_t bytes = uint64_t(GetWidth()) * uint64_t(m_Depth / 8);
    m_Stream->Seek(
        m_DataStart +
            int64_t((uint64_t(channel) * uint64_t(GetHeight()) + uint64_t(fileRow)) * bytes),
        VhSeekStart);
    VhStreamReadBlock(*m_Stream, uint32_t(bytes), row, true);
}

// Expects 8-bit data, which ReadRows checks: the row buffer holds one byte per pixel. Output is
// capped at the image's width, so surplus data in a record is ignored, while a short record is an
// error.
void VhPixMapPSD::ReadPackedRow(uint8_t* row, int32_t channel, int32_t fileRow)
{
    const size_t entry = size_t(channel) * size_t(GetHeight()) + size_t(fileRow);
    const uint32_t count = m_RowCounts[entry];
    std::vector<uint8_t> packed(count);
    m_Stream->Seek(m_RowOffsets[entry], VhSeekStart);
    VhStreamReadBlock(*m_Stream, count, packed.data(), true);
    VhObjectPtr<VhBuffer> source(new VhBuffer(packed.data(), count), true);
    VhObjectPtr<RunLengthDecode> decoder(new RunLengthDecode, true);
    decoder->Attach(source.Get(), false);
    const auto width = uint32_t(GetWidth());
    uint32_t got = 0;
    try
    {
        while (got < width)
        {
            uint32_t step = 0;
            decoder->Read(row + got, std::min(kChunk, width - got), &step);
            // A read that yields nothing means the record is used up; without this exit a short
            // row would loop for ever.
            if (step == 0) break;
            got += step;
        }
    }
    catch (const VhError&)
    {
        // A record cut off by the row's end leaves the row short, which is told below.
    }
    decoder->Detach();
    if (got < width)
        ThrowFormat(VhString::Format("PSD row %d of channel %d decodes to %u of %u bytes", fileRow,
                                     channel, got, width));
}

// Fills the buffer with interleaved rows, GetRowBytes() apart, gathering one channel at a time.
// Needs a document opened by OpenRead. File channels beyond the image's own come last in the file
// and are not read.
void VhPixMapPSD::ReadRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount)
{
    if (!m_Stream.Get()) VH_THROW_MSG(VhPtrInvalid, "no Photoshop document open");
    if (firstRow < 0 || rowCount < 0 || int64_t(firstRow) + rowCount > GetHeight())
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("PSD rows %d + %d of %d", firstRow, rowCount, GetHeight()).CStr());
    // The image's compression setting, stored by OpenRead, picks the row reader, so it must not be
    // changed while the document is open.
    const int32_t compression = GetCompression();
    if (compression != 0 && compression != 1)
        VH_THROW_MSG(VhUndefProc,
                     VhString::Format("PSD image data of compression %d", compression).CStr());
    if (compression == 1 && m_Depth != 8)
        VH_THROW_MSG(VhUndefProc, "run-length PSD image data of 16 bits a sample");
    const int32_t channels = GetChannelCount();
    const int32_t width = GetWidth();
    const int32_t bytes = m_Depth / 8;
    std::vector<uint8_t> row(size_t(width) * size_t(bytes));
    for (int32_t c = 0; c < channels; ++c)
    {
        const bool inverted = IsInverted(c);
        for (int32_t r = 0; r < rowCount; ++r)
        {
            if (compression == 0)
                ReadRawRow(row.data(), c, firstRow + r);
            else
                ReadPackedRow(row.data(), c, firstRow + r);
            uint8_t* out = buffer + uint64_t(r) * GetRowBytes();
            for (int32_t x = 0; x < width; ++x)
            {
                // Byte offset of channel c in pixel x: with 4 channels of 16 bits, channel 1 of
                // pixel 2 lies at (2 * 4 + 1) * 2 = 18.
                const size_t at = (size_t(x) * size_t(channels) + size_t(c)) * size_t(bytes);
                if (bytes == 1)
                    out[at] = inverted ? uint8_t(255 - row[size_t(x)]) : row[size_t(x)];
                else
                {
                    // The file's high byte comes first, and memcpy stores the value in the
                    // machine's own order without needing alignment. Bytes 12 34 (hex) give
                    // 0x1234, or 0xEDCB when complemented.
                    auto sample = uint16_t(row[2 * size_t(x)] << 8 | row[2 * size_t(x) + 1]);
                    if (inverted) sample = uint16_t(65535 - sample);
                    std::memcpy(out + at, &sample, 2);
                }
            }
        }
    }
}

// Turns palette indexes into RGB in a new store, which replaces the image's data only when every
// row is done. Does nothing for other colour modes or when OpenRead kept no palette.
void VhPixMapPSD::ExpandIndexed()
{
    if (m_ColorMode != 2 || m_ColorModeData.size() != 768 || GetChannelCount() != 1 ||
        GetFormat() != VhPixMapFormat8)
        return;
    const uint64_t pixels = uint64_t(GetWidth()) * uint64_t(GetHeight());
    VhObjectPtr<VhPixMapData> store(NewStore(pixels * 3, -1), true);
    const int32_t width = GetWidth();
    for (int32_t y = 0; y < GetHeight(); ++y)
    {
        std::vector<uint8_t> rgb(size_t(width) * 3);
        {
            const uint8_t* in = LockRowForRead(y);
            VhStoreLockScope scope(GetData());
            for (int32_t x = 0; x < width; ++x)
            {
                // The grey channel holds the complemented palette index.
                const size_t index = 255 - in[x];
                // The palette is planar, 256 reds, then greens, then blues: index 10 takes its
                // colour from bytes 10, 266 and 522.
                for (size_t c = 0; c < 3; ++c)
                    rgb[size_t(x) * 3 + c] = m_ColorModeData[c * 256 + index];
            }
        }
        store->WriteBytes(rgb.data(), uint64_t(y) * rgb.size(), rgb.size());
    }
    // The old pixels are read up to this point, so the size and type may change only after the
    // loop.
    SetSize(GetWidth(), GetHeight(), VhColorTypeRGB, VhPixMapFormat8);
    SetData(store.Get(), false, VhPixMapFormat8);
}

void VhPixMapPSD::CloseRead()
{
    m_Stream = VhObjectPtr<VhStream>();
    GetInfo().SetBool("SupportsStreaming", false);
}

int32_t VhPixMapPSD::WriteColorMode() const
{
    const VhColorType type = GetColorType();
    if (type == VhColorTypeGray) return 1;
    if (type == VhColorTypeRGB) return 3;
    if (type == VhColorTypeCMYK) return 4;
    if (type == VhColorTypeLab) return 9;
    // These types have no mode of their own. They become multichannel unless m_ColorMode, from
    // SetColorMode or an earlier read, asks for 4.
    if (type == VhColorTypeCMY || VhIsNColorType(type)) return m_ColorMode == 4 ? 4 : 7;
    VH_THROW_MSG(VhUndefProc,
                 VhString::Format("PSD of colour type %s", VhColorTypeName(type).CStr()).CStr());
}

int32_t VhPixMapPSD::WriteCompression() const
{
    // Depends on m_Depth, which OpenWrite sets from the pixel format, so the answer holds for the
    // image only once OpenWrite has set it.
    return m_Depth == 16 || GetCompression() == 0 ? 0 : 1;
}

void VhPixMapPSD::Write(const VhFileSpec& spec, VhProgress* progress)
{
    VhDebugTimer timer("PSD WRITE", VhDebugPixMap);
    try
    {
        OpenWrite(spec);
        if (WriteCompression() == 1)
            WritePacked(progress);
        else
            WriteRaw(progress);
        CloseWrite();
    }
    catch (...)
    {
        Abandon();
        throw;
    }
}

// Writes everything ahead of the pixels and leaves the stream right behind the compression field,
// where the row table or raw data must start. The image is checked before the save is opened, so
// an unsuitable one creates no temporary file.
void VhPixMapPSD::OpenWrite(const VhFileSpec& spec)
{
    Abandon();
    const int32_t format = GetFormat();
    if (format != VhPixMapFormat8 && format != VhPixMapFormat16)
        VH_THROW_MSG(VhFormatErr, VhString::Format("PSD of pixel format %d", format).CStr());
    if (!GetData() || GetWidth() <= 0 || GetHeight() <= 0)
        VH_THROW_MSG(VhBufferError, "PSD of an image without pixels");
    const int32_t channels = GetChannelCount();
    if (channels < 1 || channels > kMaxChannels || GetWidth() > kMaxLargeSide ||
        GetHeight() > kMaxLargeSide)
        VH_THROW_MSG(VhArgErr, VhString::Format("PSD of %d channels and %d x %d pixels", channels,
                                                GetWidth(), GetHeight())
                                   .CStr());
    const int32_t mode = WriteColorMode();
    m_Depth = format == VhPixMapFormat16 ? 16 : 8;
    // One side above 30000 is enough for version 2, which widens the layer length and the row
    // counts: 30000 x 30000 is still version 1, 30001 x 10 is not.
    m_Version = GetWidth() > kMaxSide || GetHeight() > kMaxSide ? 2 : 1;
    m_FileChannels = channels;
    // An empty table makes WriteRows insist on starting at row 0.
    m_RowCounts.clear();

    m_Save = std::make_unique<VhSafeSave>();
    VhOpenImageSave(*m_Save, spec);
    m_SavePath = spec.GetNativePath();
    VhFileSpec temp;
    temp.SetPath(m_Save->GetTempPath());
    m_Stream = VhObjectPtr<VhStream>(new VhFile(temp, VhFileModeWrite), true);
    VhStream& stream = *m_Stream;
    const bool large = m_Version == 2;

    stream.Write("8BPS", 4, nullptr);
    VhStreamWriteInt16(stream, uint32_t(m_Version), kBigEndian);
    WriteBytes(stream, "\0\0\0\0\0\0", 6);
    VhStreamWriteInt16(stream, uint32_t(channels), kBigEndian);
    VhStreamWriteInt32(stream, uint32_t(GetHeight()), kBigEndian);
    VhStreamWriteInt32(stream, uint32_t(GetWidth()), kBigEndian);
    VhStreamWriteInt16(stream, uint32_t(m_Depth), kBigEndian);
    VhStreamWriteInt16(stream, uint32_t(mode), kBigEndian);
    VhStreamWriteInt32(stream, 0, kBigEndian);

    VhICCProfile* profile = GetProfile(false);
    // The section is left empty only if there is nothing to say: no resources, no profile and 72
    // in both directions. Otherwise a resource object is created on the image if it has none.
    if (!GetImageResources() && !profile && GetXResolution() == 72 && GetYResolution() == 72)
        VhStreamWriteInt32(stream, 0, kBigEndian);
    else
    {
        if (!GetImageResources()) SetImageResources(new VhPhotoShopImageResource, true);
        VhPhotoShopImageResource* resources = GetImageResources();
        double horizontal = 0;
        double vertical = 0;
        // The resolution resource is rewritten only if it is missing or differs from the image's.
        if (!resources->GetResolution(horizontal, vertical) || horizontal != GetXResolution() ||
            vertical != GetYResolution())
            resources->SetResolution(GetXResolution(), GetYResolution());
        if (profile)
        {
            VhObjectPtr<VhBuffer> bytes(new VhBuffer, true);
            profile->Write(*bytes, 0, false);
            // An existing profile entry is overwritten in place, so the file does not end up with
            // two.
            int32_t index = resources->FindResource(VhPSICCProfile);
            if (index < 0) index = resources->AddResource(VhPSICCProfile, "");
            resources->SetResourceData(index, int32_t(bytes->GetSize()), bytes->GetData());
        }
        VhObjectPtr<VhBuffer> blocks(new VhBuffer, true);
        resources->Write(*blocks);
        VhStreamWriteInt32(stream, blocks->GetSize(), kBigEndian);
        WriteBytes(stream, blocks->GetData(), blocks->GetSize());
    }

    VhStream* layers = nullptr;
    // The first metadata block of kind 2, if there is one, is copied byte for byte as the layer
    // and mask section.
    for (int32_t i = 0; i < GetMetadataCount() && !layers; ++i)
        if (GetMetadataKind(i) == 2) layers = GetMetadataStream(i);
    if (layers)
    {
        // The size has to stand ahead of the data, so it is found by seeking to the end; the
        // return to 0 lets the copy start from the beginning.
        layers->Seek(0, VhSeekFromEnd);
        const int64_t size = layers->Tell();
        layers->Seek(0, VhSeekStart);
        WriteLength(stream, uint64_t(size), large);
        VhCopyStream(*layers, stream, size, kChunk);
    }
    else
        WriteLength(stream, 0, large);
    VhStreamWriteInt16(stream, uint32_t(WriteCompression()), kBigEndian);
}

// The counterpart of the inner loop in ReadRows: picks one channel out of an interleaved row,
// complements it where needed and puts 16-bit samples high byte first. The row is resized here, so
// callers can reuse one vector.
void VhPixMapPSD::GatherRow(const uint8_t* pixels, int32_t channel, std::vector<uint8_t>& row)
{
    const int32_t channels = GetChannelCount();
    const int32_t width = GetWidth();
    const bool inverted = IsInverted(channel);
    const int32_t bytes = m_Depth / 8;
    row.resize(size_t(width) * size_t(bytes));
    for (int32_t x = 0; x < width; ++x)
    {
        const size_t at = (size_t(x) * size_t(channels) + size_t(channel)) * size_t(bytes);
        if (bytes == 1)
        {
            row[size_t(x)] = inverted ? uint8_t(255 - pixels[at]) : pixels[at];
            continue;
        }
        uint16_t sample;
        std::memcpy(&sample, pixels + at, 2);
        if (inverted) sample = uint16_t(65535 - sample);
        row[2 * size_t(x)] = uint8_t(sample >> 8);
        row[2 * size_t(x) + 1] = uint8_t(sample & 0xFF);
    }
}

// Walks the image in the file's order, all lines of channel 0 first. The index handed over is
// channel * height + line, the same numbering as the row-count table. Each image row is therefore
// locked once per channel.
void VhPixMapPSD::WritePlaneRows(VhProgress* progress, const PlaneRowWriter& write)
{
    const int32_t channels = GetChannelCount();
    const int32_t height = GetHeight();
    std::vector<uint8_t> row;
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t y = 0; y < height; ++y)
        {
            {
                // The inner block ends the lock scope before the row is encoded and written.
                const uint8_t* pixels = LockRowForRead(y);
                VhStoreLockScope scope(GetData());
                GatherRow(pixels, c, row);
            }
            write(size_t(c) * size_t(height) + size_t(y), row);
            if (progress)
                progress->SetProgress(double(int64_t(c) * height + y + 1) /
                                      double(int64_t(channels) * height));
        }
}

void VhPixMapPSD::WriteRaw(VhProgress* progress)
{
    WritePlaneRows(progress, [this](size_t, const std::vector<uint8_t>& row)
                   { WriteBytes(*m_Stream, row.data(), row.size()); });
}

uint32_t VhPixMapPSD::EncodeRow(const std::vector<uint8_t>& row, VhStream& stream)
{
    const int64_t before = stream.Tell();
    // A new encoder for each row keeps runs from crossing a row boundary, which lets ReadPackedRow
    // decode every row on its own.
    VhObjectPtr<RunLengthEncode> encoder(new RunLengthEncode, true);
    encoder->Attach(&stream, false);
    encoder->Write(row.data(), uint32_t(row.size()), nullptr);
    // Must come before the position is taken, or bytes still held by the encoder would be missing
    // from the count.
    encoder->Flush();
    encoder->Detach();
    return uint32_t(stream.Tell() - before);
}

// The table is built in memory and written in one go. A count of 300 becomes 01 2C (hex) in
// version 1 and 00 00 01 2C in version 2.
void VhPixMapPSD::WriteCounts(VhStream& stream, const std::vector<uint32_t>& counts)
{
    std::vector<uint8_t> table;
    table.reserve(counts.size() * 4);
    for (const uint32_t count : counts)
    {
        if (m_Version == 2)
        {
            table.push_back(uint8_t(count >> 24));
            table.push_back(uint8_t(count >> 16));
        }
        table.push_back(uint8_t(count >> 8));
        table.push_back(uint8_t(count));
    }
    WriteBytes(stream, table.data(), table.size());
}

void VhPixMapPSD::WritePacked(VhProgress* progress)
{
    if (m_Depth != 8) VH_THROW_MSG(VhUndefProc, "run-length PSD image data of 16 bits a sample");
    VhStream& stream = *m_Stream;
    const int64_t table = stream.Tell();
    std::vector<uint32_t> counts(size_t(GetChannelCount()) * size_t(GetHeight()), 0);
    // The table precedes the rows, but the counts are known only after encoding. Zeros hold its
    // place and the real counts overwrite them afterwards; both tables have the same size, so no
    // row data is touched.
    WriteCounts(stream, counts);
    WritePlaneRows(progress, [&](size_t index, const std::vector<uint8_t>& row)
                   { counts[index] = EncodeRow(row, stream); });
    stream.Seek(table, VhSeekStart);
    WriteCounts(stream, counts);
    stream.Seek(0, VhSeekFromEnd);
}

// Strips must come in ascending order without gaps: the counts are stored by row number, but the
// encoded data is simply appended to each channel's file. The buffer holds interleaved rows,
// GetRowBytes() apart.
void VhPixMapPSD::WriteRows(const uint8_t* buffer, int32_t firstRow, int32_t rowCount, bool)
{
    // Checking m_Save as well rejects a document that is open for reading.
    if (!m_Stream.Get() || !m_Save) VH_THROW_MSG(VhPtrInvalid, "no Photoshop document open");
    const int32_t channels = GetChannelCount();
    const int32_t height = GetHeight();
    if (firstRow < 0 || rowCount < 0 || int64_t(firstRow) + rowCount > height)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("PSD rows %d + %d of %d", firstRow, rowCount, height).CStr());
    if (WriteCompression() != 1)
        VH_THROW_MSG(VhUndefProc, "strip-wise PSD writing needs 8-bit run-length data");
    // Row 0 starts the collection, and starting again there discards what was gathered. Strips
    // arrive with all channels together while the file wants whole planes, hence one temporary
    // file per channel.
    if (firstRow == 0)
    {
        m_RowCounts.assign(size_t(channels) * size_t(height), 0);
        m_ChannelStreams.RemoveAll();
        for (int32_t c = 0; c < channels; ++c)
        {
            const VhFileSpec spec =
                VhFileSpec::MakeTempFileSpec(VhString::Format("PSDWRITE%d", c), 0, true, true);
            m_ChannelStreams.Append(
                VhObjectPtr<VhStream>(new VhTempFile(spec, VhFileModeReadWrite), true));
        }
    }
    if (m_RowCounts.size() != size_t(channels) * size_t(height))
        VH_THROW_MSG(VhArgErr, "strip-wise PSD writing starts at row 0");
    std::vector<uint8_t> row;
    for (int32_t c = 0; c < channels; ++c)
    {
        if (c >= m_ChannelStreams.GetCount() || !m_ChannelStreams.GetAt(c).Get())
            VH_THROW_MSG(VhIndexError, VhString::Format("PSD channel file %d", c).CStr());
        VhStream& channelStream = *m_ChannelStreams.GetAt(c);
        for (int32_t r = 0; r < rowCount; ++r)
        {
            GatherRow(buffer + uint64_t(r) * GetRowBytes(), c, row);
            m_RowCounts[size_t(c) * size_t(height) + size_t(firstRow + r)] =
                EncodeRow(row, channelStream);
        }
    }
}

void VhPixMapPSD::CloseWrite()
{
    if (!m_Stream.Get() || !m_Save) VH_THROW_MSG(VhPtrInvalid, "no Photoshop document open");
    try
    {
        // Channel files exist only after WriteRows; Write has already put its table and rows into
        // the stream. The complete count table goes first, then the planes in channel order.
        if (m_ChannelStreams.GetCount() > 0)
        {
            WriteCounts(*m_Stream, m_RowCounts);
            for (int32_t c = 0; c < m_ChannelStreams.GetCount(); ++c)
            {
                VhStream& channel = *m_ChannelStreams.GetAt(c);
                channel.Seek(0, VhSeekStart);
                VhCopyStream(channel, *m_Stream, 0, kChunk);
            }
        }
        // The file is closed and released before the save puts it in place.
        VhCloseFileStream(m_Stream.Get());
        m_Stream = VhObjectPtr<VhStream>();
        m_ChannelStreams.RemoveAll();
        // Moving the save to a local empties m_Save before the commit, so the object is no longer
        // open for writing whether the commit succeeds or throws.
        std::unique_ptr<VhSafeSave> save = std::move(m_Save);
        save->Commit(m_SavePath);
    }
    catch (...)
    {
        Abandon();
        throw;
    }
}

void VhPixMapPSDRegister(VhRegisterModuleFunc registerModule)
{
    // The registered factory uses a non-throwing new and returns null when memory runs out;
    // objects are given back through Release.
    VhRegisterPixMapClass<VhPixMapPSD>(registerModule, "PixMapPSD");
}
