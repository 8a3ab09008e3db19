/*
 * Keeps an ordered list of "8BIM" blocks: Read appends them from a stream, Write puts them out
 * again, and typed accessors decode or replace the bytes of the few blocks whose layout is known
 * here. Block data stay raw and big-endian, so the accessors go through Get16, Get32 and the Put
 * helpers. Lookup is by id and the first match counts; the setters for names and display records
 * hand finished bytes to StoreResource. Two free functions at the end turn the 16-bit colour words
 * of such blocks into colour vectors and back.
 */
#include "VhPhotoShopImageResource.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr uint32_t kSignature = 0x3842494D; // "8BIM"
constexpr int32_t kBigEndian = 0;
constexpr uint32_t kChunk = 65536;

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before its shift, since 128 or more shifted left by 24 does not fit a
    // signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value);
}

// Overwrites four bytes in place and does not grow the vector; at + 4 must lie within it.
void Put32At(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value >> 24);
    out[at + 1] = uint8_t(value >> 16);
    out[at + 2] = uint8_t(value >> 8);
    out[at + 3] = uint8_t(value);
}

// Values outside 32 bits (or NaN) have no truncation; they stop at the nearest end.
int32_t TruncateTo32(double value)
{
    // The negated comparison is also true for NaN, which then becomes 0. What passes both tests
    // fits the cast.
    if (!(value > double(INT32_MIN))) return std::isnan(value) ? 0 : INT32_MIN;
    if (value >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(value);
}

uint16_t TruncateTo16(double value, double low, double high)
{
    if (std::isnan(value)) return 0;
    // Going through int32_t keeps the bits of a negative value: -5.5 with a low end of -32768
    // truncates to -5 and is stored as 65531.
    return uint16_t(int32_t(std::clamp(value, low, high)));
}

// The bytes left behind the position, or -1 when the stream cannot tell.
int64_t BytesLeft(VhStream& stream)
{
    if (!stream.CanSeek()) return -1;
    const int64_t position = stream.Tell();
    stream.Seek(0, VhSeekFromEnd);
    const int64_t end = stream.Tell();
    // Back to the caller's position, because ReadData goes on reading from there.
    stream.Seek(position, VhSeekStart);
    return end - position;
}

// Read in chunks, so a size that the data do not hold costs no more memory than the data.
std::vector<uint8_t> ReadData(VhStream& stream, uint32_t size)
{
    const int64_t left = BytesLeft(stream);
    // With a known length, a size that is too large fails before a byte is read. For -1 this test
    // is passed over and the chunk reads below meet the end of the data.
    if (left >= 0 && int64_t(size) > left)
        VH_THROW_MSG(VhFormatErr, VhString::Format("image resource of %u bytes, %lld left", size,
                                                   (long long)left)
                                      .CStr());
    std::vector<uint8_t> data;
    while (data.size() < size)
    {
        // A block of 150000 bytes is read as 65536, 65536 and 18928.
        const uint32_t chunk = std::min<uint32_t>(kChunk, size - uint32_t(data.size()));
        const size_t start = data.size();
        data.resize(start + chunk);
        VhStreamReadBlock(stream, chunk, data.data() + start, true);
    }
    return data;
}
} // namespace

VhPhotoShopImageResource::VhPhotoShopImageResource() = default;

void VhPhotoShopImageResource::Read(VhStream& stream)
{
    for (;;)
    {
        uint8_t head[4];
        // The four bytes that end the loop have been consumed by then. A block is put together in
        // a local entry and appended once its data are complete, so an error within it adds
        // nothing.
        if (VhStreamReadBlock(stream, 4, head, false) < 4 || Get32(head) != kSignature) return;
        VhPhotoShopResourceEntry entry;
        entry.id = int16_t(VhStreamReadInt16(stream, true, kBigEndian));
        entry.name = VhStreamReadPascalString(stream, true);
        // Length byte and name together fill an even number of bytes: a name of 4 makes 5 and has
        // a filler, a name of 3 makes 4 and has none.
        if (entry.name.Length() % 2 == 0) VhStreamReadByte(stream, true);
        entry.data = ReadData(stream, VhStreamReadInt32(stream, true, kBigEndian));
        m_Entries.push_back(std::move(entry));
        // The filler after odd data is told from the stream position, which agrees with the size
        // when the block began at an even position. The last block may end the stream without its
        // filler, so this read is not strict.
        if (stream.Tell() % 2 != 0) VhStreamReadByte(stream, false);
    }
}

void VhPhotoShopImageResource::Write(VhStream& stream) const
{
    for (const VhPhotoShopResourceEntry& entry : m_Entries)
    {
        VhStreamWriteInt32(stream, kSignature, kBigEndian);
        VhStreamWriteInt16(stream, uint16_t(entry.id), kBigEndian);
        VhStreamWritePascalString(stream, entry.name);
        // The two fillers written here are those that Read skips. The stored size counts the data
        // alone: 3 bytes are written with size 3 and take up 4.
        if (entry.name.Length() % 2 == 0) VhStreamWriteByte(stream, 0);
        const uint32_t size = uint32_t(entry.data.size());
        VhStreamWriteInt32(stream, size, kBigEndian);
        if (size > 0) stream.Write(entry.data.data(), size, nullptr);
        if (size % 2 != 0) VhStreamWriteByte(stream, 0);
    }
}

// The index check for the public accessors, so that a negative or too large index is VhIndexError
// and not an access outside the vector.
const VhPhotoShopResourceEntry& VhPhotoShopImageResource::EntryAt(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("image resource %d of %d", index, GetCount()).CStr());
    return m_Entries[size_t(index)];
}

VhPhotoShopResourceEntry& VhPhotoShopImageResource::EntryAt(int32_t index)
{
    return const_cast<VhPhotoShopResourceEntry&>(std::as_const(*this).EntryAt(index));
}

int32_t VhPhotoShopImageResource::FindResource(int32_t id) const
{
    // Ids are compared in the 16 bits a block stores, so 40000 finds the entry that holds -25536.
    // GetResourceId gives 40000 back.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (m_Entries[size_t(i)].id == int16_t(id)) return i;
    return -1;
}

int32_t VhPhotoShopImageResource::GetResourceId(int32_t index) const
{
    return uint16_t(EntryAt(index).id);
}

VhString VhPhotoShopImageResource::GetResourceName(int32_t index) const
{
    return EntryAt(index).name;
}

int32_t VhPhotoShopImageResource::GetResourceSize(int32_t index) const
{
    return int32_t(EntryAt(index).data.size());
}

const uint8_t* VhPhotoShopImageResource::GetResourceData(int32_t index) const
{
    const VhPhotoShopResourceEntry& entry = EntryAt(index);
    return entry.data.empty() ? nullptr : entry.data.data();
}

int32_t VhPhotoShopImageResource::AddResource(int32_t id, const VhString& name)
{
    VhPhotoShopResourceEntry entry;
    entry.id = int16_t(id);
    entry.name = name.Length() > 255 ? name.Left(255) : name;
    m_Entries.push_back(std::move(entry));
    return GetCount() - 1;
}

void VhPhotoShopImageResource::SetResourceData(int32_t index, int32_t size, const void* data)
{
    VhPhotoShopResourceEntry& entry = EntryAt(index);
    if (size < 0 || (size > 0 && !data))
        VH_THROW_MSG(VhArgErr, VhString::Format("image resource data of %d bytes", size).CStr());
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Pointers got from GetResourceData for this block end here. The new data must not lie inside
    // the block itself, since assign takes no range of its own vector.
    entry.data.assign(bytes, bytes + size);
}

void VhPhotoShopImageResource::RemoveResource(int32_t index)
{
    // Called for its check alone; erase itself does not test the iterator.
    EntryAt(index);
    m_Entries.erase(m_Entries.begin() + index);
}

void VhPhotoShopImageResource::StoreResource(int32_t id, const char* name,
                                             const std::vector<uint8_t>& bytes)
{
    int32_t index = FindResource(id);
    if (index < 0) index = AddResource(id, VhString(name));
    // A block that exists keeps its name and its place in the file order; the name argument serves
    // a new block only.
    EntryAt(index).data = bytes;
}

bool VhPhotoShopImageResource::GetResolution(double& horizontal, double& vertical) const
{
    const int32_t index = FindResource(VhPSResolutionInfo);
    if (index < 0) return false;
    const std::vector<uint8_t>& data = EntryAt(index).data;
    if (data.size() < 16) return false;
    // Signed fixed point with 16 fraction bits: 300 pixels per inch is stored as 19660800, the
    // bytes 01 2C 00 00. The vertical number starts at byte 8, behind the two unit words of the
    // horizontal one.
    horizontal = int32_t(Get32(&data[0])) / 65536.0;
    vertical = int32_t(Get32(&data[8])) / 65536.0;
    return true;
}

void VhPhotoShopImageResource::SetResolution(double horizontal, double vertical)
{
    int32_t index = FindResource(VhPSResolutionInfo);
    if (index < 0)
    {
        // Pixels per inch, sizes in inches.
        const std::vector<uint8_t> record = {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1};
        StoreResource(VhPSResolutionInfo, "ResolutionInfo", record);
        index = FindResource(VhPSResolutionInfo);
    }
    std::vector<uint8_t>& data = EntryAt(index).data;
    // A shorter record of another writer grows to the fields it must hold.
    if (data.size() < 12) data.resize(12, 0);
    // Just the two numbers are overwritten, so the units of an existing record stay. 72.5 becomes
    // 4751360.
    Put32At(data, 0, uint32_t(TruncateTo32(horizontal * 65536.0)));
    Put32At(data, 8, uint32_t(TruncateTo32(vertical * 65536.0)));
}

VhRefArray<VhString> VhPhotoShopImageResource::GetAlphaChannelNames() const
{
    VhRefArray<VhString> names;
    int32_t index = FindResource(VhPSAlphaChannelNames);
    if (index >= 0)
    {
        const std::vector<uint8_t>& data = EntryAt(index).data;
        size_t position = 0;
        // A name whose length byte reaches past the data ends the list without it.
        while (position < data.size() && position + 1 + data[position] <= data.size())
        {
            // Names follow each other without fillers: the bytes 3 'a' 'b' 'c' 0 give "abc" and an
            // empty name. Empty ones are kept, since the place in the list ties a name to its
            // Unicode form.
            const size_t n = data[position];
            names.Append(VhString(reinterpret_cast<const char*>(&data[position + 1]), int32_t(n)));
            position += n + 1;
        }
    }
    index = FindResource(VhPSUnicodeAlphaNames);
    if (index < 0) return names;
    const std::vector<uint8_t>& data = EntryAt(index).data;
    size_t position = 0;
    // k also counts empty Unicode names, which keeps the later ones in line with their Pascal
    // names.
    for (int32_t k = 0; data.size() - position > 4; ++k)
    {
        // The count includes the terminating zero; 0, or characters past the data, end the list.
        const uint64_t count = Get32(&data[position]);
        const uint64_t left = data.size() - position - 4;
        // The terminating zero is not demanded: a count of 4 needs 6 bytes of characters. The
        // 64-bit count keeps the doubling from overflowing.
        if (count == 0 || 2 * count - 2 > left) break;
        const VhString units(reinterpret_cast<const char*>(&data[position + 4]),
                             int32_t(2 * count - 2), true);
        const VhString name = units.UTF16ToUTF8WithByteOrder(kBigEndian);
        if (!name.IsEmpty())
        {
            if (k >= names.GetCount())
                VH_THROW_MSG(
                    VhIndexError,
                    VhString::Format("Unicode alpha channel name %d without a name", k).CStr());
            names.At(k) = name;
        }
        // Stops before the position could pass the size, where the unsigned difference in the loop
        // condition would wrap to a huge number.
        if (2 * count + 4 >= data.size() - position) break;
        position += size_t(2 * count + 4);
    }
    return names;
}

void VhPhotoShopImageResource::SetAlphaChannelNames(const VhRefArray<VhString>& names)
{
    std::vector<uint8_t> pascal;
    std::vector<uint8_t> unicode;
    for (int32_t i = 0; i < names.GetCount(); ++i)
    {
        const VhString name = names.GetAt(i);
        // One length byte counts at most 255 bytes.
        const int32_t n = std::min(name.Length(), 255);
        pascal.push_back(uint8_t(n));
        pascal.insert(pascal.end(), name.CStr(), name.CStr() + n);

        const VhString units = name.UTF8ToUTF16WithByteOrder(kBigEndian, false);
        const int32_t bytes = units.Length() / 2 * 2;
        // The count is one above the number of 16-bit units: "ab" gives 3, then four bytes of text
        // and two zero bytes.
        Put32(unicode, uint32_t(bytes / 2 + 1));
        unicode.insert(unicode.end(), units.CStr(), units.CStr() + bytes);
        Put16(unicode, 0);
    }
    StoreResource(VhPSAlphaChannelNames, "Alpha Channel Names", pascal);
    StoreResource(VhPSUnicodeAlphaNames, "Alpha Channel Unicode Names", unicode);
}

VhRefArray<VhPhotoShopDisplayInfo> VhPhotoShopImageResource::GetChannelDisplayInfo() const
{
    VhRefArray<VhPhotoShopDisplayInfo> records;
    int32_t index = FindResource(VhPSDisplayInfo);
    // A plain record is 2 bytes of colour space, 8 of words, 2 of opacity, 1 of kind and a filler.
    // The versioned block has no filler and starts with four bytes that are stepped over unread.
    // When both blocks exist the plain one is used.
    size_t recordSize = 14;
    size_t position = 0;
    if (index < 0)
    {
        index = FindResource(VhPSDisplayInfoVersioned);
        if (index < 0) return records;
        recordSize = 13;
        if (EntryAt(index).data.size() > 3) position = 4;
    }
    const std::vector<uint8_t>& data = EntryAt(index).data;
    // An incomplete record at the end is left out: 30 plain bytes give two records.
    for (; data.size() - position >= recordSize; position += recordSize)
    {
        const uint8_t* p = &data[position];
        VhPhotoShopDisplayInfo record;
        record.color.space = Get16(p);
        for (int32_t w = 0; w < 4; ++w)
            record.color.words[w] = Get16(p + 2 + 2 * w);
        record.opacity = Get16(p + 10);
        record.kind = p[12];
        records.Append(record);
    }
    return records;
}

void VhPhotoShopImageResource::StoreDisplayInfo(int32_t id,
                                                const VhRefArray<VhPhotoShopDisplayInfo>& records)
{
    std::vector<uint8_t> bytes;
    // The layout has to match the sizes in GetChannelDisplayInfo: three records make 42 plain
    // bytes, or 4 + 39 = 43 versioned ones.
    if (id == VhPSDisplayInfoVersioned) Put32(bytes, 1);
    for (int32_t i = 0; i < records.GetCount(); ++i)
    {
        const VhPhotoShopDisplayInfo& record = records.GetAt(i);
        Put16(bytes, record.color.space);
        for (const uint16_t word : record.color.words)
            Put16(bytes, word);
        Put16(bytes, record.opacity);
        bytes.push_back(uint8_t(record.kind));
        if (id == VhPSDisplayInfo) bytes.push_back(0);
    }
    StoreResource(id, "Alpha Channel Settings", bytes);
}

void VhPhotoShopImageResource::SetChannelDisplayInfo(
    const VhRefArray<VhPhotoShopDisplayInfo>& records)
{
    // Both blocks are looked up before either is stored. Each one present gets the same records,
    // so they cannot disagree; with neither present the versioned one is added.
    const bool hasPlain = FindResource(VhPSDisplayInfo) >= 0;
    const bool hasVersioned = FindResource(VhPSDisplayInfoVersioned) >= 0;
    if (hasPlain) StoreDisplayInfo(VhPSDisplayInfo, records);
    if (hasVersioned || !hasPlain) StoreDisplayInfo(VhPSDisplayInfoVersioned, records);
}

VhVector VhPhotoShopColorToVector(const VhPhotoShopColor& color)
{
    VhVector vector;
    switch (color.space)
    {
    case 0:
    case 1:
    {
        const VhColorType type = color.space == 0 ? VhColorTypeRGB : VhColorTypeHSV;
        vector.SetFrom16Bit(color.words, VhColorRangeMin(type, VhColorEncodingNominal),
                            VhColorRangeMax(type, VhColorEncodingNominal));
        vector.SetType(type);
        break;
    }
    case 2:
        // Photoshop counts ink backwards: 0 is full ink.
        vector.SetFrom16Bit(color.words, VhColorRangeMax(VhColorTypeCMYK, VhColorEncodingNominal),
                            VhColorRangeMin(VhColorTypeCMYK, VhColorEncodingNominal));
        vector.SetType(VhColorTypeCMYK);
        break;
    // Lab words count hundredths, with a and b signed: 5000, 65436 and 2000 are 50, -1 and 20.
    case 7:
        vector = VhVector(3, VhColorTypeLab, color.words[0] * 0.01, int16_t(color.words[1]) * 0.01,
                          int16_t(color.words[2]) * 0.01);
        break;
    case 8:
        vector = VhVector(1, VhColorTypeGray);
        vector[0] = color.words[0] * 0.01;
        break;
    default:
        break;
    }
    return vector;
}

VhPhotoShopColor VhVectorToPhotoShopColor(const VhVector& vector)
{
    // Words that a branch does not set stay 0, such as the last three of a grey.
    VhPhotoShopColor color = {};
    const VhColorType type = vector.GetType();
    if (type == VhColorTypeGray)
    {
        color.space = 8;
        color.words[0] = TruncateTo16(vector.GetValue(0) * 100.0, 0.0, 65535.0);
    }
    else if (type == VhColorTypeLab)
    {
        color.space = 7;
        color.words[0] = TruncateTo16(vector.GetValue(0) * 100.0, 0.0, 65535.0);
        color.words[1] = TruncateTo16(vector.GetValue(1) * 100.0, -32768.0, 32767.0);
        color.words[2] = TruncateTo16(vector.GetValue(2) * 100.0, -32768.0, 32767.0);
    }
    else if (type == VhColorTypeRGB || type == VhColorTypeHSV)
    {
        color.space = type == VhColorTypeRGB ? 0 : 1;
        vector.To16Bit(color.words, VhColorRangeMin(type, VhColorEncodingNominal),
                       VhColorRangeMax(type, VhColorEncodingNominal));
    }
    else
    {
        const VhVector cmyk =
            type == VhColorTypeCMYK ? vector : VhConvertColor(VhColorTypeCMYK, vector);
        color.space = 2;
        // The range ends are passed maximum first, the same reversal as on the reading side, so a
        // colour keeps its ink amounts on the way there and back.
        cmyk.To16Bit(color.words, VhColorRangeMax(VhColorTypeCMYK, VhColorEncodingNominal),
                     VhColorRangeMin(VhColorTypeCMYK, VhColorEncodingNominal));
    }
    return color;
}
