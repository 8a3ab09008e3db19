/*
 * Holds an image as a size, a colour type, a sample format and a reference-counted pixel store,
 * with a profile, image resources, metadata blocks and properties beside it. Create sets the size
 * and then makes a store in memory or in a file. Pixel access works out byte offsets from size and
 * format, locks that range of the store and uses the bytes while a VhStoreLockScope lives, so
 * size, format and store have to change together. File operations such as Read, OpenRead and
 * WriteRows only throw here; they belong to the image file classes, which CreateForFile picks by
 * file kind.
 */
#include "VhPixMap.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhDebugTimer.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhModuleMgr.h"
#include "VhProgress.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr uint64_t kMiB = uint64_t(1) << 20;

[[noreturn]] void ThrowUndefined(const char* operation)
{
    VH_THROW_MSG(VhUndefProc, VhString::Format("%s needs an image file class", operation).CStr());
}

uint64_t CheckedProduct(std::initializer_list<uint64_t> factors, int32_t code)
{
    // Overflow is tested at each step, because a wrapped product would look like a small valid
    // size. The caller picks the error: Create reports VhMemFullErr, ReadFromDataBase VhFormatErr.
    uint64_t product = 1;
    for (const uint64_t factor : factors)
        if (__builtin_mul_overflow(product, factor, &product))
            VH_THROW_MSG(code, "image size beyond 64 bits");
    return product;
}
} // namespace

// Bytes of one channel's sample, not of a pixel. An unlisted format throws, so no offset or size
// is computed from it.
int32_t VhBytesPerSample(int32_t format)
{
    switch (format)
    {
    case VhPixMapFormat8:
    case VhPixMapFormatTiff8:
    case VhPixMapFormatJpeg:
    case VhPixMapFormatOther8:
        return 1;
    case VhPixMapFormat16:
    case VhPixMapFormatTiff16:
        return 2;
    default:
        VH_THROW_MSG(VhUndefProc, VhString::Format("pixel format %d", format).CStr());
    }
}

// This list is wider than the one in CreateForFile: kind 5 is an image here but yields no object
// there.
bool VhIsImageFileType(int32_t kind)
{
    switch (kind)
    {
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 17:
    case 20:
    case 29:
        return true;
    default:
        return false;
    }
}

VhPixMap::VhPixMap() : m_AllocationLimit(VhDefaultAllocationLimit())
{
    m_MetadataKinds.SetGrowthStep(10000);
    m_MetadataStreams.SetGrowthStep(10000);
}

VhPixMap::~VhPixMap()
{
    m_Store = VhObjectPtr<VhPixMapData>();
    try
    {
        while (GetMetadataCount() > 0)
            RemoveMetadata(GetMetadataCount() - 1);
    }
    catch (...)
    {
        // Nothing to remove is left; a destructor must not throw.
    }
    m_Profile = VhObjectPtr<VhICCProfile>();
    m_Resources = VhObjectPtr<VhPhotoShopImageResource>();
}

void VhPixMap::Reset()
{
    SetData(nullptr, true, 0);
    SetProfile(nullptr, true);
    m_Width = 0;
    m_Height = 0;
    m_ColorType = 0;
}

void VhPixMap::SetData(VhPixMapData* store, bool adopt, int32_t format)
{
    // With adopt set the caller's reference is taken over, otherwise the image gets one of its
    // own; the former store is let go. Nothing compares the store with the image, so the caller
    // has to bring one that fits width, height, channels and format.
    m_Store = VhObjectPtr<VhPixMapData>(store, adopt);
    m_Format = format != 0 ? format : VhPixMapFormat8;
}

void VhPixMap::ConvertFormat(int32_t format)
{
    if (!m_Store.Get()) return;
    // Format 0 asks for the plain format of the present depth: 16-bit for the two 16-bit formats,
    // 8-bit for the others.
    const int32_t target =
        format != 0
            ? format
            : (m_Format == VhPixMapFormat16 || m_Format == VhPixMapFormatTiff16 ? VhPixMapFormat16
                                                                                : VhPixMapFormat8);
    if (target == m_Format) return;
    const bool narrow = m_Format == VhPixMapFormat16 && target == VhPixMapFormat8;
    const bool widen = m_Format == VhPixMapFormat8 && target == VhPixMapFormat16;
    // Only the two plain formats convert into each other. Another pair throws before anything has
    // changed.
    if (!narrow && !widen)
        VH_THROW_MSG(
            VhFormatErr,
            VhString::Format("no conversion of pixel format %d to %d", m_Format, target).CStr());

    VhDebugTimer timer("PIXMAP CONVERT", 8);
    const uint64_t rowSamples = uint64_t(m_ChannelCount) * uint64_t(m_Width);
    const uint64_t newRowBytes = rowSamples * uint64_t(VhBytesPerSample(target));
    // The new samples go to a separate store, and m_Format keeps its old value until the SetData
    // at the end, because LockRowForRead computes its offsets from it. An error on the way leaves
    // the image with its old pixels.
    VhObjectPtr<VhPixMapData> store(NewStore(newRowBytes * uint64_t(m_Height), -1), true);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        const uint8_t* in = LockRowForRead(y);
        VhStoreLockScope inScope(GetData());
        uint8_t* out = Locked(store->LockWrite(uint64_t(y) * newRowBytes, newRowBytes));
        VhStoreLockScope outScope(store.Get());
        if (narrow)
        {
            const auto* words = reinterpret_cast<const uint16_t*>(in);
            // Narrowing keeps the high byte. Widening multiplies by 257, which takes 128 to 32896
            // and 255 to 65535; the high byte of such a product is the old value, so going to 16
            // bits and back loses nothing.
            for (uint64_t i = 0; i < rowSamples; ++i)
                out[i] = uint8_t(words[i] >> 8);
        }
        else
        {
            auto* words = reinterpret_cast<uint16_t*>(out);
            for (uint64_t i = 0; i < rowSamples; ++i)
                words[i] = uint16_t(in[i] * 257u);
        }
    }
    // Not adopted: the local pointer gives up its own reference when the method ends, so the image
    // needs another.
    SetData(store.Get(), false, target);
}

// Drops the pixels too, since a store made for the old size would no longer match the offsets.
// Until Create or SetData brings a store, pixel access throws.
void VhPixMap::SetSize(int32_t width, int32_t height, VhColorType type, int32_t format)
{
    m_ColorType = type;
    m_ChannelCount = VhColorTypeChannels(type);
    m_Width = width;
    m_Height = height;
    SetData(nullptr, true, format);
}

void VhPixMap::Create(int32_t width, int32_t height, VhColorType type, int32_t format,
                      uint64_t byteSize, int32_t fill)
{
    if (width < 0 || height < 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("image of %d x %d pixels", width, height).CStr());
    // The old store is released before the new one is allocated, so the two need not fit side by
    // side. If the allocation fails, the image has its new size but no pixels.
    SetSize(width, height, type, format);
    // A byteSize of 0 stands for the full uncompressed image: 1000 x 500 RGB pixels of 16 bits are
    // 3 * 500 * 1000 * 2 = 3000000 bytes. Another value is used as given.
    if (byteSize == 0)
        byteSize = CheckedProduct({uint64_t(m_ChannelCount), uint64_t(height), uint64_t(width),
                                   uint64_t(GetBytesPerSample())},
                                  VhMemFullErr);
    SetData(NewStore(byteSize, fill), true, format);
}

void VhPixMap::Read(const VhFileSpec&, VhProgress*)
{
    ThrowUndefined("Read");
}

void VhPixMap::Write(const VhFileSpec&, VhProgress*)
{
    ThrowUndefined("Write");
}

void VhPixMap::CheckPixel(int32_t x, int32_t y) const
{
    if (!m_Store.Get()) VH_THROW_MSG(VhBufferError, "image without pixels");
    if (x < 0 || x >= m_Width || y < 0 || y >= m_Height)
        VH_THROW_MSG(VhIndexError, VhString::Format("pixel (%d, %d) outside an image of %d x %d", x,
                                                    y, m_Width, m_Height)
                                       .CStr());
}

void VhPixMap::CheckRect(int32_t x, int32_t y, int32_t count, int32_t rows) const
{
    if (!m_Store.Get()) VH_THROW_MSG(VhBufferError, "image without pixels");
    // The sums are formed in 64 bits, as x = 10 with a count of INT32_MAX would overflow 32. A
    // rectangle without columns or rows passes, even right at the far edge.
    if (x < 0 || y < 0 || count < 0 || rows < 0 || int64_t(x) + count > m_Width ||
        int64_t(y) + rows > m_Height)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("%d x %d pixels at (%d, %d) outside an image of %d x %d",
                                      count, rows, x, y, m_Width, m_Height)
                         .CStr());
}

// Names the encoding for access by colour, which exists for the two plain formats only. GetPixel
// and SetPixel ask for it before they lock, so a refusal leaves no lock behind.
int32_t VhPixMap::PlainEncoding() const
{
    if (m_Format == VhPixMapFormat8) return VhColorEncodingICC8;
    if (m_Format == VhPixMapFormat16) return VhColorEncodingICC16;
    VH_THROW_MSG(VhFormatErr, VhString::Format("pixel access to format %d", m_Format).CStr());
}

VhVector VhPixMap::GetPixel(int32_t x, int32_t y)
{
    CheckPixel(x, y);
    const int32_t encoding = PlainEncoding();
    const VhVector low = VhColorRangeMin(m_ColorType, encoding);
    const VhVector high = VhColorRangeMax(m_ColorType, encoding);
    VhVector color;
    const uint8_t* bytes = LockPixelsForRead(x, y, 1);
    VhStoreLockScope scope(GetData());
    if (encoding == VhColorEncodingICC8)
        color.SetFrom8Bit(bytes, low, high);
    else
    {
        std::vector<uint16_t> samples(static_cast<size_t>(m_ChannelCount));
        // Copied out because the locked bytes need not be aligned for 16-bit access.
        std::memcpy(samples.data(), bytes, samples.size() * 2);
        color.SetFrom16Bit(samples.data(), low, high);
    }
    color.SetType(m_ColorType);
    return color;
}

void VhPixMap::SetPixel(int32_t x, int32_t y, const VhVector& color)
{
    CheckPixel(x, y);
    ConvertFormat(0);
    const int32_t encoding = PlainEncoding();
    const VhVector low = VhColorRangeMin(m_ColorType, encoding);
    const VhVector high = VhColorRangeMax(m_ColorType, encoding);
    // Encoded first, so a colour of the wrong size leaves the pixel as it was.
    std::vector<uint8_t> bytes(static_cast<size_t>(m_ChannelCount));
    std::vector<uint16_t> samples(static_cast<size_t>(m_ChannelCount));
    if (encoding == VhColorEncodingICC8)
        color.To8Bit(bytes.data(), low, high);
    else
        color.To16Bit(samples.data(), low, high);
    uint8_t* target = LockPixelsForWrite(x, y, 1);
    VhStoreLockScope scope(GetData());
    if (encoding == VhColorEncodingICC8)
        std::memcpy(target, bytes.data(), bytes.size());
    else
        std::memcpy(target, samples.data(), samples.size() * 2);
}

void VhPixMap::GetPixels8(int32_t x, int32_t y, int32_t count, int32_t rows, uint8_t* buffer)
{
    CheckRect(x, y, count, rows);
    const size_t rowSamples = size_t(count) * size_t(m_ChannelCount);
    // A rectangle is not contiguous in the store, so each row is fetched by itself. In the buffer
    // the rows follow without padding: 10 RGB pixels take 30 bytes. Samples of 16 bits give their
    // high byte, as in ConvertFormat.
    for (int32_t r = 0; r < rows; ++r)
    {
        uint8_t* out = buffer + size_t(r) * rowSamples;
        if (m_Format == VhPixMapFormat8)
            m_Store->ReadBytes(out, GetPixelOffset(x, y + r), rowSamples);
        else if (m_Format == VhPixMapFormat16)
        {
            const uint8_t* bytes = LockRange(GetPixelOffset(x, y + r), rowSamples * 2);
            VhStoreLockScope scope(GetData());
            for (size_t i = 0; i < rowSamples; ++i)
            {
                uint16_t sample;
                std::memcpy(&sample, bytes + 2 * i, 2);
                out[i] = uint8_t(sample >> 8);
            }
        }
        else
        {
            const VhVector low = VhColorRangeMin(m_ColorType, VhColorEncodingICC8);
            const VhVector high = VhColorRangeMax(m_ColorType, VhColorEncodingICC8);
            for (int32_t i = 0; i < count; ++i)
                GetPixel(x + i, y + r).To8Bit(out + size_t(i) * size_t(m_ChannelCount), low, high);
        }
    }
}

void VhPixMap::SetPixels8(int32_t x, int32_t y, int32_t count, int32_t rows, const uint8_t* buffer)
{
    CheckRect(x, y, count, rows);
    const size_t rowSamples = size_t(count) * size_t(m_ChannelCount);
    const VhVector low = VhColorRangeMin(m_ColorType, VhColorEncodingICC8);
    const VhVector high = VhColorRangeMax(m_ColorType, VhColorEncodingICC8);
    for (int32_t r = 0; r < rows; ++r)
    {
        const uint8_t* in = buffer + size_t(r) * rowSamples;
        // Rows of 8-bit samples go in unchanged. For another format each pixel becomes a colour
        // first, and SetPixel encodes it for the store.
        if (m_Format == VhPixMapFormat8)
        {
            m_Store->WriteBytes(in, GetPixelOffset(x, y + r), rowSamples);
            continue;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            VhVector color;
            color.SetFrom8Bit(in + size_t(i) * size_t(m_ChannelCount), low, high);
            color.SetType(m_ColorType);
            SetPixel(x + i, y + r, color);
        }
    }
}

VhICCProfile* VhPixMap::GetProfile(bool matching) const
{
    VhICCProfile* profile = m_Profile.Get();
    // With matching set, a profile for another colour space counts as none, such as a CMYK profile
    // on an RGB image. It stays attached and is still returned without matching.
    if (matching && profile && VhColorType(profile->GetHeader().colorSpace) != m_ColorType)
        return nullptr;
    return profile;
}

void VhPixMap::SetProfile(VhICCProfile* profile, bool adopt)
{
    m_Profile = VhObjectPtr<VhICCProfile>(profile, adopt);
}

void VhPixMap::LoadProfile(const VhFileSpec& spec)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    // Read into a profile of its own, so a read error leaves the present one in place. So does a
    // device class that IsProfileUsable turns down, but without an error.
    profile->ReadFile(spec, VhICCReadAll);
    if (IsProfileUsable(profile.Get())) SetProfile(profile.Get(), false);
}

bool VhPixMap::IsProfileUsable(const VhICCProfile* profile) const
{
    if (!profile) return false;
    const uint32_t deviceClass = profile->GetHeader().deviceClass;
    return deviceClass == VhICCClassMonitor || deviceClass == VhICCClassPrinter ||
           deviceClass == VhICCClassInput;
}

void VhPixMap::SetImageResources(VhPhotoShopImageResource* resources, bool adopt)
{
    m_Resources = VhObjectPtr<VhPhotoShopImageResource>(resources, adopt);
}

VhObjectPtr<VhBuffer> VhPixMap::WriteImageResources(VhPhotoShopImageResource& resources) const
{
    double horizontal = 0;
    double vertical = 0;
    // Has to come before the blocks are written. It changes the caller's resources, and only if
    // they hold a readable resolution that differs from the image's; a missing block is not added.
    if (resources.GetResolution(horizontal, vertical) &&
        (horizontal != GetXResolution() || vertical != GetYResolution()))
        resources.SetResolution(GetXResolution(), GetYResolution());
    VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
    resources.Write(*buffer);
    return buffer;
}

VhStream* VhPixMap::GetMetadataStream(int32_t index) const
{
    return m_MetadataStreams.GetAt(index).Get();
}

void VhPixMap::SetMetadataStream(int32_t index, VhStream* stream, bool adopt)
{
    // Taken over before the checks, so an adopted reference is given back when one of them throws.
    // AddMetadata does the same.
    VhObjectPtr<VhStream> held(stream, adopt);
    if (!stream) VH_THROW_MSG(VhArgErr, "metadata block without stream");
    m_MetadataStreams.At(index) = held;
}

int32_t VhPixMap::GetMetadataKind(int32_t index) const
{
    return m_MetadataKinds.GetAt(index);
}

void VhPixMap::AddMetadata(int32_t kind, VhStream* stream, bool adopt)
{
    VhObjectPtr<VhStream> held(stream, adopt);
    if (!stream) VH_THROW_MSG(VhArgErr, "metadata block without stream");
    // Streams and kinds are parallel arrays: entry i of one belongs to entry i of the other, so
    // blocks are added to and removed from both.
    m_MetadataStreams.Append(held);
    m_MetadataKinds.Append(kind);
}

void VhPixMap::RemoveMetadata(int32_t index)
{
    if (index < 0 || index >= GetMetadataCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("metadata block %d of %d", index, GetMetadataCount()).CStr());
    m_MetadataKinds.RemoveAt(index);
    m_MetadataStreams.RemoveAt(index);
}

void VhPixMap::CopyMetadataFrom(const VhPixMap& source)
{
    // Removing first would leave nothing to copy.
    if (&source == this) return;
    while (GetMetadataCount() > 0)
        RemoveMetadata(GetMetadataCount() - 1);
    // The streams are shared, not duplicated: without adopt each gets one more reference, and a
    // change to a stream through one image shows in the other.
    for (int32_t i = 0; i < source.GetMetadataCount(); ++i)
        AddMetadata(source.GetMetadataKind(i), source.GetMetadataStream(i), false);
    m_Properties = source.m_Properties;
}

VhNamedProperty VhPixMap::GetProperty(const VhString& name) const
{
    const int32_t index = m_Properties.FindKey(name);
    return index < 0 ? VhNamedProperty() : m_Properties.GetValueAt(index);
}

void VhPixMap::SetProperty(const VhString& name, const VhNamedProperty& property)
{
    m_Properties.GetOrAdd(name) = property;
}

void VhPixMap::WriteToDataBase(VhDataBase& dataBase, int32_t compression)
{
    // Raw data may reach 2147483647 bytes, hexadecimal data half of that, 1073741823.
    const uint64_t size = GetDataSize();
    // A string counts its bytes in 32 bits; the hexadecimal text takes two per byte.
    if (size > uint64_t(INT32_MAX) / (compression == 1 ? 2 : 1))
        VH_THROW_MSG(VhMemFullErr, VhString::Format("image of %llu bytes for a data base",
                                                    (unsigned long long)size)
                                       .CStr());
    VhString data;
    // An empty image is stored with an empty string, without locking a range of no bytes.
    if (size > 0 && (compression == 0 || compression == 1))
    {
        const uint8_t* bytes = LockDataForRead();
        VhStoreLockScope scope(GetData());
        if (compression == 0)
            data = VhString(reinterpret_cast<const char*>(bytes), int32_t(size), true);
        else
            data.SetHex(bytes, int32_t(size));
    }
    dataBase.SetString("Type", "PixMap");
    dataBase.SetString("ColorType", VhColorTypeName(m_ColorType));
    dataBase.SetLong("Width", m_Width);
    dataBase.SetLong("Height", m_Height);
    dataBase.SetLong("Format", m_Format);
    dataBase.SetLong("Compression", compression);
    dataBase.SetString("Data", data);
}

void VhPixMap::ReadFromDataBase(const VhDataBase& dataBase)
{
    const VhColorType type = VhColorType(dataBase.GetString("ColorType", "").ToFourCC());
    const int32_t width = dataBase.GetLong("Width", 0);
    const int32_t height = dataBase.GetLong("Height", 0);
    const int32_t format = dataBase.GetLong("Format", 0);
    const int32_t compression = dataBase.GetLong("Compression", 0);
    VhString data = dataBase.GetString("Data", "");

    // All stored values are checked before Create, which drops the present pixels, so a malformed
    // record leaves the image as it was. The length has to match exactly: 10 x 10 RGB pixels of 8
    // bits need 300 bytes, or 600 hexadecimal digits.
    const int32_t bytesPerSample = VhBytesPerSample(format);
    if (width < 0 || height < 0)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("stored image of %d x %d pixels", width, height).CStr());
    const uint64_t expected =
        CheckedProduct({uint64_t(width), uint64_t(bytesPerSample),
                        uint64_t(VhColorTypeChannels(type)), uint64_t(height)},
                       VhFormatErr);
    if (compression == 1)
        data = data.FromHex();
    else if (compression != 0)
        VH_THROW_MSG(VhUndefProc,
                     VhString::Format("stored image compression %d", compression).CStr());
    if (uint64_t(data.Length()) != expected)
        VH_THROW_MSG(VhFormatErr, VhString::Format("stored image of %llu bytes holds %d",
                                                   (unsigned long long)expected, data.Length())
                                      .CStr());

    Create(width, height, type, format, 0, -1);
    if (expected == 0) return;
    uint8_t* bytes = LockDataForWrite();
    VhStoreLockScope scope(GetData());
    std::memcpy(bytes, data.CStr(), expected);
}

void VhPixMap::OpenRead(const VhFileSpec&)
{
    ThrowUndefined("OpenRead");
}

void VhPixMap::ReadImage(VhProgress*)
{
    ThrowUndefined("ReadImage");
}

void VhPixMap::ReadStripwise(VhProgress*)
{
    ThrowUndefined("ReadStripwise");
}

void VhPixMap::ReadAllRows(int64_t rows, VhProgress* progress)
{
    // Fills the store strip by strip through ReadRows, which the image file class supplies. The
    // row number advances by rows, so that must be above 0. It is kept in 64 bits, where adding a
    // large strip height cannot overflow.
    const int64_t height = GetHeight();
    for (int64_t r = 0; r < height; r += rows)
    {
        // The last strip may be shorter: a height of 250 in strips of 100 reads 100, 100 and 50
        // rows and reports 0.4, 0.8 and 1.
        const auto count = int32_t(std::min(rows, height - r));
        {
            uint8_t* data =
                LockRangeForWrite(GetRowOffset(int32_t(r)), GetRowBytes() * uint64_t(count));
            VhStoreLockScope scope(GetData());
            ReadRows(data, int32_t(r), count);
        }
        // Reported outside the inner block, after the lock scope of the strip has ended.
        if (progress) progress->SetProgress(double(r + count) / double(height));
    }
}

void VhPixMap::CloseRead()
{
    ThrowUndefined("CloseRead");
}

int32_t VhPixMap::GetRowsPerStrip() const
{
    // ThrowUndefined does not return, so no value is needed.
    ThrowUndefined("GetRowsPerStrip");
}

void VhPixMap::SetRowsPerStrip(int32_t)
{
    ThrowUndefined("SetRowsPerStrip");
}

void VhPixMap::ReadRows(uint8_t*, int32_t, int32_t)
{
    ThrowUndefined("ReadRows");
}

void VhPixMap::WriteRows(const uint8_t*, int32_t, int32_t, bool)
{
    ThrowUndefined("WriteRows");
}

void VhPixMap::OpenWrite(const VhFileSpec&)
{
    ThrowUndefined("OpenWrite");
}

void VhPixMap::CloseWrite()
{
    ThrowUndefined("CloseWrite");
}

// Turns a null from the store into an exception, so callers of the lock methods can use the
// pointer without a test.
uint8_t* VhPixMap::Locked(uint8_t* bytes)
{
    if (!bytes) VH_THROW_MSG(VhGeneralErr, "pixel store gave no pixels");
    return bytes;
}

// Offset and length are bytes and are not compared with the image size here. Each successful lock
// needs its unlock, through UnlockData or a VhStoreLockScope on GetData().
uint8_t* VhPixMap::LockRange(uint64_t offset, uint64_t length)
{
    if (!m_Store.Get()) VH_THROW_MSG(VhGeneralErr, "image without pixel store");
    return Locked(m_Store->LockRead(offset, length));
}

uint8_t* VhPixMap::LockRangeForWrite(uint64_t offset, uint64_t length)
{
    if (!m_Store.Get()) VH_THROW_MSG(VhGeneralErr, "image without pixel store");
    return Locked(m_Store->LockWrite(offset, length));
}

uint8_t* VhPixMap::LockRangeForUpdate(uint64_t offset, uint64_t length)
{
    if (!m_Store.Get()) VH_THROW_MSG(VhGeneralErr, "image without pixel store");
    return Locked(m_Store->LockUpdate(offset, length));
}

void VhPixMap::UnlockData()
{
    if (!m_Store.Get()) VH_THROW_MSG(VhGeneralErr, "image without pixel store");
    m_Store->Unlock();
}

uint8_t* VhPixMap::LockDataForRead()
{
    return LockRange(0, GetDataSize());
}

uint8_t* VhPixMap::LockDataForWrite()
{
    return LockRangeForWrite(0, GetDataSize());
}

uint8_t* VhPixMap::LockRowForRead(int32_t row)
{
    return LockRange(GetRowOffset(row), GetRowBytes());
}

uint8_t* VhPixMap::LockRowForWrite(int32_t row)
{
    return LockRangeForWrite(GetRowOffset(row), GetRowBytes());
}

uint8_t* VhPixMap::LockRowForUpdate(int32_t row)
{
    return LockRangeForUpdate(GetRowOffset(row), GetRowBytes());
}

// Pixels are counted on from (x, y) in storage order; a count past the end of the row runs into
// the next one.
uint8_t* VhPixMap::LockPixelsForRead(int32_t x, int32_t y, int32_t count)
{
    return LockRange(GetPixelOffset(x, y),
                     uint64_t(count) * uint64_t(m_ChannelCount) * uint64_t(GetBytesPerSample()));
}

uint8_t* VhPixMap::LockPixelsForWrite(int32_t x, int32_t y, int32_t count)
{
    return LockRangeForWrite(GetPixelOffset(x, y), uint64_t(count) * uint64_t(m_ChannelCount) *
                                                       uint64_t(GetBytesPerSample()));
}

int32_t VhPixMap::GetBytesPerSample() const
{
    return VhBytesPerSample(m_Format);
}

uint64_t VhPixMap::GetRowOffset(int32_t row) const
{
    return uint64_t(int64_t(row)) * GetRowBytes();
}

uint64_t VhPixMap::GetRowBytes() const
{
    // Rows have no padding: 1000 CMYK pixels of 16 bits are 4 * 1000 * 2 = 8000 bytes. The factors
    // are widened first, so the product is formed in 64 bits.
    return uint64_t(m_ChannelCount) * uint64_t(m_Width) * uint64_t(GetBytesPerSample());
}

uint64_t VhPixMap::GetPixelOffset(int32_t x, int32_t y) const
{
    // Pixel (5, 2) of an RGB image 100 pixels wide with 16-bit samples starts at (5 + 2 * 100) * 3
    // * 2 = 1230. The coordinates are not checked here.
    return (uint64_t(int64_t(x)) + uint64_t(int64_t(y)) * uint64_t(m_Width)) *
           uint64_t(m_ChannelCount) * uint64_t(GetBytesPerSample());
}

uint64_t VhPixMap::GetDataSize() const
{
    // Computed from size and format, not asked of the store; a store made with a byteSize of the
    // caller's own can hold another amount.
    return GetRowBytes() * uint64_t(m_Height);
}

VhPixMapData* VhPixMap::NewStore(uint64_t size, int32_t fill) const
{
    // The limit counts whole mebibytes: with 512, one byte less than 512 MiB still goes to memory
    // and exactly 512 MiB to a file. A limit of 0 sends every store to a file.
    VhPixMapData* store = size / kMiB < uint64_t(uint32_t(m_AllocationLimit))
                              ? static_cast<VhPixMapData*>(new VhPixMapDataMem)
                              : static_cast<VhPixMapData*>(new VhPixMapDataFile);
    // Frees the store if Allocate throws. On success it still drops its reference at the end, so
    // Retain makes one for the caller, who has to adopt it.
    VhObjectPtr<VhPixMapData> held(store, true);
    store->Allocate(size, fill);
    store->Retain();
    return store;
}

VhPixMap* VhPixMap::CreateForFile(const VhFileSpec& spec)
{
    if (spec.GetFileName().IsEmpty()) return nullptr;
    const char* className = nullptr;
    // Runs outside the try block, so an error while the kind is detected reaches the caller,
    // unlike one from creating the object.
    switch (VhDetectFileKind(spec))
    {
    case 3:
        className = "PixMapPSD";
        break;
    case 6:
        className = "PixMapJpeg";
        break;
    case 7:
        className = "PixMapTiff";
        break;
    case 17:
        className = "PixMapPPM";
        break;
    case 20:
        className = "PixMapJpeg2000";
        break;
    default:
        return nullptr;
    }
    try
    {
        // The class is looked up by name, so this base class needs no knowledge of the file
        // classes. The object comes back without having been given the file; reading it is up to
        // the caller.
        auto* object = static_cast<VhObject*>(VhModuleMgr::GetInstance()->CreateObject(className));
        auto* pixmap = static_cast<VhPixMap*>(object->CastTo("VhPixMap"));
        // An object that is no VhPixMap is released here, as nobody else would hold it.
        if (!pixmap) object->Release();
        return pixmap;
    }
    catch (...)
    {
        // A class that cannot be created looks to the caller like a file kind without a class:
        // null in both cases.
        return nullptr;
    }
}
