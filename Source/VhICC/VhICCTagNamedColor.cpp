/*
 * Converts the packed bytes of a named-colour tag into matrices of device and PCS values plus a
 * list of names, and back. GetColors and SetColors share one layout, a 76-byte header followed by
 * entries of equal size, and SwapBytes walks the same layout to reverse its numbers in place. The
 * colour types held by the tag decide how 16-bit words are scaled, so SetColorSpaces comes before
 * reading or writing colours. Print and SetFromText pass through two function pointers shared by
 * the whole process.
 */
#include "VhICCTagNamedColor.h"

#include "VhError.h"
#include "VhICCTagInternal.h"
#include "VhNumEncoding.h"
#include "VhXStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

using namespace VhICCTagBytes;

namespace
{
// The count stands at byte 4, the number of device coordinates at 8, the prefix at 12 and the
// suffix at 44; 44 + 32 = 76.
constexpr int32_t NamedColorHeaderSize = 76;
constexpr int32_t NameSize = 32;
// ICC.1 allows at most 15 device coordinates.
constexpr int32_t MaxDeviceCoordinates = 15;

// Null until a codec is installed. Print and SetFromText load their pointer once, so the null test
// and the call see the same value.
std::atomic<VhNamedColorTextWriter> g_Writer{nullptr};
std::atomic<VhNamedColorTextReader> g_Reader{nullptr};

// Reads a 32-byte text field that need not be terminated: without a NUL the whole field is the
// text, and the search stays inside the field.
VhString FixedText(const uint8_t* p)
{
    const void* end = std::memchr(p, 0, NameSize);
    const int32_t length = end ? int32_t(static_cast<const uint8_t*>(end) - p) : NameSize;
    VhString text;
    text.Append(reinterpret_cast<const char*>(p), length);
    return text;
}

// Gives the values that the words 0 and 0xFFFF stand for. An L* maximum of 100 becomes 100 * 257 /
// 256 = 100.390625, of which 65280 / 65535 is 100 again. Lab as a device space is not stretched.
void Ranges(VhColorType type, bool isPCS, VhVector& low, VhVector& high)
{
    low = VhColorRangeMin(type, VhColorEncodingICC16);
    high = VhColorRangeMax(type, VhColorEncodingICC16);
    // Version 2 Lab: 0xFF00 is L 100.
    if (isPCS && type == VhColorTypeLab && high.GetSize() > 0) high.GetRef(0) *= 257.0 / 256.0;
}

[[noreturn]] void ThrowTooManyCoordinates(const VhICCTag& tag, int64_t m)
{
    throw VhError(VhInvalidICCTag,
                  VhString::Format("%s tag %s has %lld device coordinates, at most %d are allowed",
                                   Quote(tag.GetType()).CStr(), Quote(tag.GetSignature()).CStr(),
                                   (long long)m, MaxDeviceCoordinates)
                      .CStr(),
                  "VhICCProfile", __LINE__);
}
} // namespace

VhNamedColor2TypeTag::VhNamedColor2TypeTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeNamedColor2);
}

// Stored words are not recoded here; a later GetColors just scales them differently. Three
// channels are required because an entry has exactly three PCS words and the loops index the PCS
// range up to 2.
void VhNamedColor2TypeTag::SetColorSpaces(VhColorType deviceSpace, VhColorType pcsType)
{
    if (VhColorTypeChannels(pcsType) != 3)
        VH_THROW_MSG(
            VhArgErr,
            ("Named colours need a three-channel PCS, not " + VhColorTypeName(pcsType)).CStr());
    m_DeviceSpace = deviceSpace;
    m_PCSType = pcsType;
}

void VhNamedColor2TypeTag::GetColors(VhMatrix& device, VhMatrix& pcs, VhRefArray<VhString>& names)
{
    device = VhMatrix(0, 0, m_DeviceSpace);
    pcs = VhMatrix(0, 0, m_PCSType);
    names.RemoveAll();
    int32_t size = 0;
    const uint8_t* data = GetData(&size, VhGetHostByteOrder());
    if (!data || size <= NamedColorHeaderSize) return;
    const int32_t order = VhGetHostByteOrder();
    const int64_t count = Get32(data + 4, order);
    const int64_t m = Get32(data + 8, order);
    // Comes before m is used to size an entry or the device matrix.
    if (m > MaxDeviceCoordinates) ThrowTooManyCoordinates(*this, m);
    const VhString prefix = FixedText(data + 12);
    const VhString suffix = FixedText(data + 44);
    VhVector deviceLow, deviceHigh, pcsLow, pcsHigh;
    Ranges(m_DeviceSpace, false, deviceLow, deviceHigh);
    Ranges(m_PCSType, true, pcsLow, pcsHigh);
    const int64_t entrySize = 38 + 2 * m;
    // The stated count is capped by what the bytes can hold. With m = 4 an entry takes 46 bytes,
    // so 176 bytes give at most (176 - 76) / 46 = 2 colours.
    const int32_t used =
        int32_t(std::min<int64_t>(count, (size - NamedColorHeaderSize) / entrySize));
    if (m > 0) device = VhMatrix(int32_t(m), used, m_DeviceSpace);
    pcs = VhMatrix(3, used, m_PCSType);
    for (int32_t i = 0; i < used; ++i)
    {
        const uint8_t* entry = data + NamedColorHeaderSize + entrySize * i;
        const VhString root = FixedText(entry);
        // An empty root is still appended, so that name i and column i belong to the same colour.
        names.Append(root.IsEmpty() ? root
                                    : (prefix + root + suffix).Trim("\" ").ReplaceChar(' ', '_'));
        for (int32_t c = 0; c < 3; ++c)
            pcs(c, i) = VhWordToDouble(Get16(entry + NameSize + 2 * c, order), pcsLow.Get(c),
                                       pcsHigh.Get(c));
        for (int32_t c = 0; c < m; ++c)
        {
            // Coordinates beyond the channels of the device type have no range of their own and
            // are scaled from 0 to 1.
            const double low = c < deviceLow.GetSize() ? deviceLow.Get(c) : 0;
            const double high = c < deviceHigh.GetSize() ? deviceHigh.Get(c) : 1;
            device(c, i) = VhWordToDouble(Get16(entry + NameSize + 6 + 2 * c, order), low, high);
        }
    }
}

void VhNamedColor2TypeTag::SetColors(const VhMatrix& device, const VhMatrix& pcs,
                                     const VhRefArray<VhString>& names)
{
    // The larger block sets the number of entries; colours missing from the other block or from
    // the names keep zero bytes there.
    const int32_t count = std::max(device.GetCols(), pcs.GetCols());
    const int32_t m = device.GetCols() > 0 ? device.GetRows() : 0;
    if (m > MaxDeviceCoordinates) ThrowTooManyCoordinates(*this, m);
    const int64_t entrySize = 38 + 2 * m;
    const int64_t total = NamedColorHeaderSize + entrySize * count;
    if (total > INT32_MAX) VH_THROW_MSG(VhArgErr, "Too many named colours for one tag");
    std::vector<uint8_t> bytes(size_t(total), 0);
    const int32_t order = VhGetHostByteOrder();
    Put32(bytes.data() + 4, uint32_t(count), order);
    Put32(bytes.data() + 8, uint32_t(m), order);
    VhVector deviceLow, deviceHigh, pcsLow, pcsHigh;
    // Device words are scaled by the type of the matrix, while GetColors uses the tag's device
    // space, so both must agree for values to come back unchanged.
    Ranges(device.GetType(), false, deviceLow, deviceHigh);
    Ranges(m_PCSType, true, pcsLow, pcsHigh);
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* entry = bytes.data() + NamedColorHeaderSize + entrySize * i;
        const VhString name = i < names.GetCount() ? names.GetAt(i) : VhString();
        // The buffer starts zeroed, so stopping at 31 bytes leaves the terminating NUL. Prefix and
        // suffix stay empty for the same reason, and the name stands alone in the root field.
        std::memcpy(entry, name.CStr(), size_t(std::min(name.Length(), NameSize - 1)));
        if (i < pcs.GetCols())
            for (int32_t c = 0; c < 3 && c < pcs.GetRows(); ++c)
                Put16(entry + NameSize + 2 * c,
                      VhDoubleToWord(pcs.Get(c, i), pcsLow.Get(c), pcsHigh.Get(c)), order);
        if (i < device.GetCols())
            for (int32_t c = 0; c < m; ++c)
            {
                const double low = c < deviceLow.GetSize() ? deviceLow.Get(c) : 0;
                const double high = c < deviceHigh.GetSize() ? deviceHigh.Get(c) : 1;
                Put16(entry + NameSize + 6 + 2 * c, VhDoubleToWord(device.Get(c, i), low, high),
                      order);
            }
    }
    SetData(bytes.data(), int32_t(total), order);
}

void VhNamedColor2TypeTag::SwapBytes()
{
    uint8_t* data = RawData();
    const int32_t size = GetDataSize();
    if (!data || size <= NamedColorHeaderSize) return;
    // Count and m must be decoded in the present order before their own bytes are reversed; the
    // limit on m is also checked before any byte changes.
    const int32_t order = GetByteOrder();
    const int64_t count = Get32(data + 4, order);
    const int64_t m = Get32(data + 8, order);
    if (m > MaxDeviceCoordinates) ThrowTooManyCoordinates(*this, m);
    const int64_t entrySize = 38 + 2 * m;
    const int64_t used = std::min<int64_t>(count, (size - NamedColorHeaderSize) / entrySize);
    Swap32At(data + 4);
    Swap32At(data + 8);
    for (int64_t i = 0; i < used; ++i)
    {
        // Skips the 32 name bytes, which have no byte order, and converts the three PCS words
        // together with the m device words behind them.
        uint8_t* coordinates = data + NamedColorHeaderSize + entrySize * i + NameSize;
        for (int64_t c = 0; c < 3 + m; ++c)
            Swap16At(coordinates + 2 * c);
    }
    VhICCTag::SwapBytes();
}

void VhNamedColor2TypeTag::Print(VhXStream& out)
{
    const VhNamedColorTextWriter writer = g_Writer.load();
    if (!writer) return;
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    GetColors(device, pcs, names);
    out.WriteString(writer(device, pcs, names));
}

// The reader receives the tag's colour types, so these must be set first. If it throws, SetColors
// is not reached and the data stay as they were.
void VhNamedColor2TypeTag::SetFromText(const VhString& text)
{
    const VhNamedColorTextReader reader = g_Reader.load();
    if (!reader) return;
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    reader(text, m_DeviceSpace, m_PCSType, device, pcs, names);
    SetColors(device, pcs, names);
}

// Passing null for either function turns that direction off again.
void VhSetNamedColorTextCodec(VhNamedColorTextWriter writer, VhNamedColorTextReader reader)
{
    g_Writer.store(writer);
    g_Reader.store(reader);
}
