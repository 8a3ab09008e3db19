/*
 * Reads and writes the ICC tag types whose content is mainly numbers: XYZ values, curves,
 * adaptation matrices, video-card gamma and colorant tables. Setters pack values into a buffer in
 * host byte order and pass it to SetData; most getters check the size, call ToHostOrder and then
 * decode the raw bytes. The SwapBytes overrides reverse the numeric fields in place and then call
 * the base class, so each must match the layout its getters read. The colorant table also keeps a
 * flag for its Lab encoding, which has to stay in step with the stored words.
 */
#include "VhICCTagNumeric.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhGamma.h"
#include "VhICCTagInternal.h"
#include "VhNumEncoding.h"
#include "VhStandardColors.h"
#include "VhXStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace VhICCTagBytes;

namespace
{
// A 32-byte name and three 16-bit PCS words: 32 + 3 * 2 = 38.
constexpr int32_t ColorantEntrySize = 38;
constexpr int32_t ColorantNameSize = 32;

// For curves, where missing data have no default; the XYZ and matrix getters return black or the
// identity instead.
[[noreturn]] void ThrowNoData(const VhICCTag& tag)
{
    VH_THROW_MSG(VhMissingICCTagData,
                 VhString::Format("ICC tag %s of type %s has no data",
                                  Quote(tag.GetSignature()).CStr(), Quote(tag.GetType()).CStr())
                     .CStr());
}

VhString DataSizeText(int64_t size)
{
    return VhString::Format("data of %lld bytes", static_cast<long long>(size));
}

// The colorant PCS range: three channels of the type's 16-bit ICC encoding.
void ColorantRange(VhColorType type, bool version4, VhVector& low, VhVector& high)
{
    // The check for three channels below also protects the callers, which convert through arrays
    // of three words.
    low = VhColorRangeMin(type, VhColorEncodingICC16);
    high = VhColorRangeMax(type, VhColorEncodingICC16);
    if (low.GetSize() != 3 || high.GetSize() != 3)
        VH_THROW_MSG(VhArgErr, ("A colorant PCS value needs a three-channel colour type, not " +
                                VhColorTypeName(type))
                                   .CStr());
    // Other types, such as XYZ, have the same range in both versions.
    if (type != VhColorTypeLab) return;
    if (version4)
    {
        // Version 4: L* 100 at 0xFFFF, a* and b* 127 at 0xFFFF.
        high.GetValueRef(1) = 127.0;
        high.GetValueRef(2) = 127.0;
    }
    else
    {
        // The legacy encoding of the version 2 tables, L* 100 at 0xFF00, as ArgyllCMS reads the
        // tag of a version 2 file; a* and b* already have that range.
        high.GetValueRef(0) = 100.0 * 65535.0 / 65280.0;
    }
}
} // namespace

VhICCXYZTag::VhICCXYZTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeXYZ);
}

// Each value takes 32 bits with 16 of them behind the binary point: 1.0 is 0x00010000 and -1.0 is
// 0xFFFF0000. The casts to and from uint32_t keep the sign bits.
void VhICCXYZTag::SetXYZ(const VhVector& xyz)
{
    // Other colour types would need the colour converter; the profile converts before it calls.
    if (xyz.GetType() != VhColorTypeXYZ && xyz.GetType() != VhColorTypeNone)
        VH_THROW_MSG(VhWrongDataType,
                     ("An XYZ tag takes XYZ values, not " + VhColorTypeName(xyz.GetType())).CStr());
    const int32_t order = VhGetHostByteOrder();
    uint8_t data[12];
    for (int32_t i = 0; i < 3; ++i)
        Put32(data + 4 * i, uint32_t(VhDoubleToS15Fixed16(xyz.GetValue(i))), order);
    SetData(data, 12, order);
}

VhVector VhICCXYZTag::GetXYZ()
{
    if (!RawData()) return VhBlackXYZ();
    // Checked before the conversion, so data too short for three numbers are neither changed nor
    // read.
    if (GetDataSize() < 12) ThrowInvalid(*this, DataSizeText(GetDataSize()));
    ToHostOrder();
    VhVector xyz(3, VhColorTypeXYZ);
    // RawData and GetByteOrder are asked again after ToHostOrder, so the bytes and the order used
    // to decode them belong together.
    for (int32_t i = 0; i < 3; ++i)
        xyz.GetValueRef(i) =
            VhS15Fixed16ToDouble(int32_t(Get32(RawData() + 4 * i, GetByteOrder())));
    return xyz;
}

void VhICCXYZTag::SwapBytes()
{
    if (RawData())
    {
        if (GetDataSize() < 12) ThrowInvalid(*this, DataSizeText(GetDataSize()));
        for (int32_t i = 0; i < 3; ++i)
            Swap32At(RawData() + 4 * i);
    }
    VhICCTag::SwapBytes();
}

void VhICCXYZTag::Print(VhXStream& out)
{
    VhString text;
    out.WriteString(GetXYZ().Format(text));
}

// The vector starts out with the XYZ type, which SetXYZ accepts.
void VhICCXYZTag::SetFromText(const VhString& text)
{
    VhVector xyz(0, VhColorTypeXYZ);
    xyz.Parse(text);
    SetXYZ(xyz);
}

// Relative values are shown in percent, so a white point with Y = 1.0 reads 100.00. Luminance is
// an absolute quantity and is left unscaled: Y = 120 reads 120.00.
VhString VhICCXYZTag::GetSummary()
{
    VhVector xyz = GetXYZ();
    if (GetSignature() != VhICCSigLuminance) xyz.Scale(100.0);
    // The default format of a CIE colour.
    VhString text;
    return "XYZ = " + xyz.Format(text, "%.2f ");
}

VhICCCurveTag::VhICCCurveTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeCurve);
}

// Writes a 32-bit count and then 16-bit words; 256 samples take 516 bytes. An empty vector leaves
// just the zero count, which is the identity curve.
void VhICCCurveTag::SetCurve(const VhVector& values, double low, double high)
{
    const int64_t n = std::max(values.GetSize(), 0);
    // Computed in 64 bits, so a huge vector cannot wrap around; 8 bytes stay free below the 32-bit
    // limit.
    if (2 * n + 4 > INT32_MAX - 8) VH_THROW_MSG(VhArgErr, "ICC curve too long");
    const int32_t order = VhGetHostByteOrder();
    std::vector<uint8_t> data(size_t(2 * n + 4), 0);
    Put32(data.data(), uint32_t(n), order);
    // A single value is a gamma, not a sample, so low and high are ignored. Gamma 2.2 is 2.2 * 256
    // = 563.2 and is stored as 563, which GetCurve returns as about 2.199.
    if (n == 1)
    {
        Put16(data.data() + 4, uint32_t(VhDoubleToFixed8(values.GetValue(0))) & 0xFFFF, order);
    }
    else
    {
        for (int32_t i = 0; i < n; ++i)
            Put16(data.data() + 4 + 2 * i, VhDoubleToWord(values.GetValue(i), low, high), order);
    }
    SetData(data.data(), int32_t(data.size()), order);
}

void VhICCCurveTag::GetCurve(VhVector& values, double low, double high)
{
    if (!RawData()) ThrowNoData(*this);
    const int64_t size = GetDataSize();
    if (size <= 3) ThrowInvalid(*this, DataSizeText(size));
    // Checked in the data's own order, so a failure changes nothing.
    const int64_t n = Get32(RawData(), GetByteOrder());
    // Passing this test also bounds n by the data size, so the later cast to int32_t loses
    // nothing.
    if (size < 2 * n + 4)
        ThrowInvalid(*this, VhString::Format("%lld entries do not fit %lld bytes", (long long)n,
                                             (long long)size));
    // The conversion may reverse the bytes, so the pointer and the order for decoding are fetched
    // after it.
    ToHostOrder();
    const uint8_t* data = RawData();
    const int32_t order = GetByteOrder();
    values.Resize(int32_t(n));
    if (n == 1)
    {
        values.GetValueRef(0) = VhFixed8ToDouble(Get16(data + 4, order));
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        values.GetValueRef(i) = VhWordToDouble(Get16(data + 4 + 2 * i, order), low, high);
}

// The number of words follows from the data size instead of the stored count, so a wrong count
// does not matter here. With 9 bytes, (9 - 4) / 2 = 2 words are reversed and the last byte stays.
void VhICCCurveTag::SwapBytes()
{
    if (RawData())
    {
        const int32_t size = GetDataSize();
        if (size <= 3) ThrowInvalid(*this, DataSizeText(size));
        Swap32At(RawData());
        for (int32_t i = 0; i < (size - 4) / 2; ++i)
            Swap16At(RawData() + 4 + 2 * i);
    }
    VhICCTag::SwapBytes();
}

// Samples are printed as fractions of full scale. A gamma curve gives one line with the gamma
// itself, and the identity prints nothing.
void VhICCCurveTag::Print(VhXStream& out)
{
    VhVector values;
    GetCurve(values, 0.0, 1.0);
    for (int32_t i = 0; i < values.GetSize(); ++i)
        out.Printf("%d\t%.5f\n", i, values.GetValue(i));
}

VhICCParametricCurveTag::VhICCParametricCurveTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeParametricCurve);
}

int32_t VhICCParametricCurveTag::ParameterCount(int32_t functionType)
{
    static const int32_t counts[] = {1, 3, 4, 5, 7};
    if (functionType < 0 || functionType > 4)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("Unknown parametric curve function type %d", functionType).CStr());
    return counts[functionType];
}

// The function type is a 16-bit word at byte 0 and the parameters start at byte 4. Both outputs
// are written after the checks, so a failed check leaves the caller's variables alone.
void VhICCParametricCurveTag::GetParameters(int32_t& functionType, VhVector& parameters)
{
    if (!RawData()) ThrowNoData(*this);
    const int64_t size = GetDataSize();
    if (size <= 3) ThrowInvalid(*this, DataSizeText(size));
    // Checked in the data's own order, so a failure changes nothing.
    const int32_t type = Get16(RawData(), GetByteOrder());
    // Throws for an unknown type, before its count could be used to size anything.
    const int32_t count = ParameterCount(type);
    // Type 3 has five parameters and so needs 4 * 5 + 4 = 24 bytes; longer data are accepted.
    if (size < 4 * int64_t(count) + 4)
        ThrowInvalid(*this, VhString::Format("function type %d needs %d parameters, %s", type,
                                             count, DataSizeText(size).CStr()));
    ToHostOrder();
    functionType = type;
    parameters.Resize(count);
    for (int32_t i = 0; i < count; ++i)
        parameters.GetValueRef(i) =
            VhS15Fixed16ToDouble(int32_t(Get32(RawData() + 4 + 4 * i, GetByteOrder())));
}

// Just the first two bytes form the type word; bytes 2 and 3 are left alone. The parameters are
// counted from the data size, so an unknown function type can still be converted.
void VhICCParametricCurveTag::SwapBytes()
{
    if (RawData())
    {
        const int32_t size = GetDataSize();
        if (size <= 3) ThrowInvalid(*this, DataSizeText(size));
        Swap16At(RawData());
        for (int32_t i = 0; i < (size - 4) / 4; ++i)
            Swap32At(RawData() + 4 + 4 * i);
    }
    VhICCTag::SwapBytes();
}

void VhICCParametricCurveTag::Print(VhXStream& out)
{
    int32_t type = 0;
    VhVector parameters;
    GetParameters(type, parameters);
    out.Printf("Function type: %d\n", type);
    out.WriteString("Parameters:");
    for (int32_t i = 0; i < parameters.GetSize(); ++i)
        out.Printf(" %f", parameters.GetValue(i));
    out.WriteString("\n");
}

VhChromaticAdaptationTag::VhChromaticAdaptationTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeS15Fixed16Array);
}

void VhChromaticAdaptationTag::SetMatrix(const VhMatrix& matrix)
{
    if (matrix.GetRows() != 3 || matrix.GetCols() != 3)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("A chromatic adaptation matrix is 3 x 3, "
                                                     "not %d x %d",
                                                     matrix.GetRows(), matrix.GetCols())
                                        .CStr());
    const int32_t order = VhGetHostByteOrder();
    uint8_t data[36];
    // Rows are 12 bytes apart and columns 4, so the element at row 1, column 2 stands at byte 20.
    // GetMatrix uses the same offsets.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            Put32(data + 12 * r + 4 * c, uint32_t(VhDoubleToS15Fixed16(matrix.Get(r, c))), order);
    SetData(data, 36, order);
}

// Without data the identity stands for no adaptation, so callers can apply the result
// unconditionally. Present but short data throw instead.
VhMatrix VhChromaticAdaptationTag::GetMatrix()
{
    VhMatrix matrix(3, 3);
    if (!RawData())
    {
        matrix.SetIdentity();
        return matrix;
    }
    if (GetDataSize() < 36) ThrowInvalid(*this, DataSizeText(GetDataSize()));
    ToHostOrder();
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            matrix.GetRef(r, c) =
                VhS15Fixed16ToDouble(int32_t(Get32(RawData() + 12 * r + 4 * c, GetByteOrder())));
    return matrix;
}

// Reverses each whole 32-bit word, however many there are; GetMatrix is the one that insists on 36
// bytes.
void VhChromaticAdaptationTag::SwapBytes()
{
    if (RawData())
        for (int32_t i = 0; i < GetDataSize() / 4; ++i)
            Swap32At(RawData() + 4 * i);
    VhICCTag::SwapBytes();
}

void VhChromaticAdaptationTag::Print(VhXStream& out)
{
    VhString text;
    out.WriteString(GetMatrix().Format(text, nullptr, 0));
}

VhICCGammaTag::VhICCGammaTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeVideoCardGamma);
}

// Byte order 0 is passed here and in CopyToGamma, not the host order used by the other setters,
// because the block is handed over as it stands.
void VhICCGammaTag::SetFromGamma(VhGamma& gamma)
{
    size_t size = 0;
    const uint8_t* data = gamma.ToVcgt(size);
    SetData(data, int32_t(size), 0);
}

// A missing or negative size is passed on as length 0, which leaves the judgement on empty data to
// FromVcgt.
void VhICCGammaTag::CopyToGamma(VhGamma& gamma)
{
    int32_t size = 0;
    const uint8_t* data = GetData(&size, 0);
    gamma.FromVcgt(data, size_t(size > 0 ? size : 0));
}

// Starts with a count of zero instead of no data, so a new table already passes the size checks.
// Zero reads the same in either byte order.
VhColorantTableTag::VhColorantTableTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeColorantTable);
    const uint8_t empty[4] = {};
    SetData(empty, 4, VhBigEndian);
}

// Converts to host order and checks that the entries fit, for example 4 + 38 * 3 = 118 bytes for
// three colorants. Entry access through EntryAt depends on both effects.
int32_t VhColorantTableTag::GetCount()
{
    if (!RawData()) return 0;
    ToHostOrder();
    const int64_t size = GetDataSize();
    if (size < 4) ThrowInvalid(*this, DataSizeText(size));
    const int64_t count = Get32(RawData(), GetByteOrder());
    if (size < 4 + ColorantEntrySize * count)
        ThrowInvalid(*this, VhString::Format("%lld colorants do not fit %lld bytes",
                                             (long long)count, (long long)size));
    return int32_t(count);
}

void VhColorantTableTag::SetCount(int32_t count)
{
    // Keeps 4 + 38 * count in range of int32_t, so the multiplication below cannot overflow.
    if (count < 0 || count > (INT32_MAX - 12) / ColorantEntrySize)
        VH_THROW_MSG(VhArgErr, VhString::Format("Colorant count %d out of range", count).CStr());
    const int32_t order = VhGetHostByteOrder();
    std::vector<uint8_t> data(size_t(4 + ColorantEntrySize * count), 0);
    Put32(data.data(), uint32_t(count), order);
    SetData(data.data(), int32_t(data.size()), order);
}

// The pointer leads into the tag's own buffer, already in host order thanks to GetCount, and must
// not be kept across a call that replaces the data. Entry 2 starts at 4 + 38 * 2 = 80.
uint8_t* VhColorantTableTag::EntryAt(int32_t index)
{
    const int32_t count = GetCount();
    if (index < 0 || index >= count)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("Colorant %d of a table of %d", index, count).CStr());
    return RawData() + 4 + ColorantEntrySize * index;
}

VhString VhColorantTableTag::GetName(int32_t index)
{
    const uint8_t* entry = EntryAt(index);
    // A name that fills its field has no NUL, so the length then falls back to 32.
    const auto* end = static_cast<const uint8_t*>(std::memchr(entry, 0, ColorantNameSize));
    return VhString(reinterpret_cast<const char*>(entry),
                    int32_t(end ? end - entry : ColorantNameSize));
}

void VhColorantTableTag::SetName(int32_t index, const VhString& name)
{
    uint8_t* entry = EntryAt(index);
    const VhString ascii = name.UTF8ToLatin1().Latin1ToASCII();
    // Clears what a longer old name would leave behind: writing Red over Magenta would otherwise
    // read Redenta.
    std::memset(entry, 0, ColorantNameSize);
    // The field is a NUL-terminated text: 31 bytes of name at most.
    std::memcpy(entry, ascii.CStr(), size_t(std::min(ascii.Length(), ColorantNameSize - 1)));
}

// The colour type and the index are both checked before the entry is written, so a failure leaves
// it unchanged.
void VhColorantTableTag::SetPCSValue(int32_t index, const VhVector& value)
{
    VhVector low, high;
    ColorantRange(value.GetType(), m_Version4, low, high);
    uint16_t words[3];
    value.To16Bit(words, low, high);
    uint8_t* entry = EntryAt(index);
    for (int32_t i = 0; i < 3; ++i)
        Put16(entry + ColorantNameSize + 2 * i, words[i], GetByteOrder());
}

// The words do not record their colour type, so the caller must name the type they were written
// with.
VhVector VhColorantTableTag::GetPCSValue(int32_t index, VhColorType type)
{
    VhVector low, high;
    ColorantRange(type, m_Version4, low, high);
    const uint8_t* entry = EntryAt(index);
    uint16_t words[3];
    for (int32_t i = 0; i < 3; ++i)
        words[i] = Get16(entry + ColorantNameSize + 2 * i, GetByteOrder());
    VhVector value(3, type);
    value.SetFrom16Bit(words, low, high);
    return value;
}

// Lab values are decoded while the flag still names the old encoding and written back once it
// names the new one; flipping it earlier would read them over the wrong range. L* 100 goes from
// 0xFF00 to 0xFFFF when version 4 is chosen. For other types the flag alone changes.
void VhColorantTableTag::SetPCSEncoding(bool version4, VhColorType type)
{
    if (version4 == m_Version4) return;
    const int32_t count = type == VhColorTypeLab ? GetCount() : 0;
    std::vector<VhVector> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(GetPCSValue(i, type));
    m_Version4 = version4;
    for (int32_t i = 0; i < count; ++i)
        SetPCSValue(i, values[size_t(i)]);
}

// The flag is not part of the tag's bytes, so it is carried over here. With a different flag the
// copy would decode the same Lab words to other values.
VhICCTag* VhColorantTableTag::Clone()
{
    VhICCTag* tag = VhICCTag::Clone();
    if (auto* table =
            tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr)
        table->m_Version4 = m_Version4;
    return tag;
}

void VhColorantTableTag::SwapBytes()
{
    uint8_t* data = RawData();
    if (data)
    {
        const int64_t size = GetDataSize();
        if (size < 4) ThrowInvalid(*this, DataSizeText(size));
        // Read in the present order before the count itself is reversed; both size checks also
        // come before the first change.
        const int64_t count = Get32(data, GetByteOrder());
        if (size < 4 + ColorantEntrySize * count)
            ThrowInvalid(*this, VhString::Format("%lld colorants do not fit %lld bytes",
                                                 (long long)count, (long long)size));
        Swap32At(data);
        for (int64_t i = 0; i < count; ++i)
        {
            // Steps over the name, whose single bytes have no order, to the three PCS words.
            uint8_t* pcs = data + 4 + ColorantEntrySize * i + ColorantNameSize;
            Swap16At(pcs);
            Swap16At(pcs + 2);
            Swap16At(pcs + 4);
        }
    }
    VhICCTag::SwapBytes();
}

// Values are decoded as Lab under the encoding the table currently has.
void VhColorantTableTag::Print(VhXStream& out)
{
    const int32_t count = GetCount();
    out.Printf("Number of colorants: %d\n", count);
    for (int32_t i = 0; i < count; ++i)
    {
        VhString values;
        GetPCSValue(i, VhColorTypeLab).Format(values);
        out.Printf("%d: %s, %s\n", i, GetName(i).CStr(), values.CStr());
    }
}

// Names are joined with commas in table order; a table without colorants gives an empty text.
VhString VhColorantTableTag::GetSummary()
{
    VhString summary;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0) summary += ", ";
        summary += GetName(i);
    }
    return summary;
}
