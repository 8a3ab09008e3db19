#include "VhICCTag.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCTagInternal.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNamedColor.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhStream.h"
#include "VhXStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace VhICCTagBytes;

void VhICCTagBytes::ThrowInvalid(const VhICCTag& tag, const VhString& detail)
{
    VH_THROW_MSG(VhInvalidICCTag, VhString::Format("Invalid ICC tag %s of type %s: %s",
                                                   Quote(tag.GetSignature()).CStr(),
                                                   Quote(tag.GetType()).CStr(), detail.CStr())
                                      .CStr());
}

namespace
{
// The largest data block asked for before the stream has shown that it holds that many bytes, so
// a corrupt element size costs no more memory than the stream delivers.
constexpr int32_t ReadChunk = 1 << 20;

int32_t PaddingOf(int32_t elementSize)
{
    return int32_t((0u - uint32_t(elementSize)) & 3u);
}
} // namespace

VhICCTag::VhICCTag(uint32_t signature) : m_Signature(signature) {}

VhICCTag::~VhICCTag()
{
    delete[] m_Data;
}

VhICCTag* VhICCTag::Clone()
{
    VhICCTag* tag = CreateICCTag(m_Type, m_Signature);
    if (!tag) return nullptr;
    try
    {
        tag->SetData(m_Data, m_DataSize, m_ByteOrder);
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    return tag;
}

uint32_t VhICCTag::GetSignature() const
{
    return m_Signature;
}

uint32_t VhICCTag::GetOffset() const
{
    return m_Offset;
}

uint32_t VhICCTag::GetType() const
{
    return m_Type;
}

int64_t VhICCTag::GetTotalSize() const
{
    return m_ElementSize < 0 ? 0 : int64_t(m_ElementSize) + m_Padding;
}

uint8_t* VhICCTag::GetData(int32_t* size, int32_t byteOrder)
{
    if (byteOrder != m_ByteOrder) SwapBytes();
    if (size) *size = m_DataSize;
    return m_Data;
}

int32_t VhICCTag::GetByteOrder() const
{
    return m_ByteOrder;
}

void VhICCTag::SetSignature(uint32_t signature)
{
    m_Signature = signature;
}

void VhICCTag::SetOffset(uint32_t offset)
{
    m_Offset = offset;
}

void VhICCTag::SetType(uint32_t type)
{
    m_Type = type;
}

void VhICCTag::SetData(const void* bytes, int32_t size, int32_t byteOrder)
{
    if (size < 0 || size > INT32_MAX - 8)
        VH_THROW_MSG(VhArgErr, VhString::Format("ICC tag %s: data size %d out of range",
                                                Quote(m_Signature).CStr(), size)
                                   .CStr());
    uint8_t* data = size > 0 ? new uint8_t[size]() : nullptr;
    if (bytes && size > 0) std::memcpy(data, bytes, size);
    delete[] m_Data;
    m_Data = data;
    m_DataSize = size;
    m_ByteOrder = byteOrder;
    SetElementSize(size + 8);
    DataChanged();
}

int32_t VhICCTag::SetElementSize(int32_t size)
{
    m_ElementSize = size;
    m_Padding = PaddingOf(size);
    return m_Padding;
}

void VhICCTag::SwapBytes()
{
    m_ByteOrder ^= 1;
}

void VhICCTag::Read(VhStream& stream)
{
    // Sizes from the tag table come as unsigned 32-bit numbers; above 2^31 they are corrupt.
    if (m_ElementSize < 0)
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("ICC tag %s: element size %u out of range",
                                      Quote(m_Signature).CStr(), uint32_t(m_ElementSize))
                         .CStr());
    delete[] m_Data;
    m_Data = nullptr;
    m_DataSize = 0;
    m_ByteOrder = 0;

    const auto truncated = [this](int64_t got)
    {
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("ICC tag %s at offset %u: element of %d bytes, the stream "
                                      "ends after %lld",
                                      Quote(m_Signature).CStr(), m_Offset, m_ElementSize,
                                      static_cast<long long>(got))
                         .CStr());
    };

    uint8_t head[8] = {};
    const int32_t headSize = std::min(m_ElementSize, 8) >= 4 ? std::min(m_ElementSize, 8) : 0;
    if (headSize > 0)
    {
        uint32_t got = 0;
        stream.Read(head, uint32_t(headSize), &got);
        if (got < uint32_t(headSize)) truncated(got);
    }

    const int32_t dataSize = m_ElementSize > 8 ? m_ElementSize - 8 : 0;
    std::unique_ptr<uint8_t[]> data;
    int32_t have = 0;
    int32_t capacity = 0;
    while (have < dataSize)
    {
        if (have == capacity)
        {
            capacity = capacity == 0 ? std::min(dataSize, ReadChunk)
                                     : int32_t(std::min<int64_t>(dataSize, int64_t(capacity) * 2));
            std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
            if (have > 0) std::memcpy(grown.get(), data.get(), have);
            data = std::move(grown);
        }
        uint32_t got = 0;
        stream.Read(data.get() + have, uint32_t(capacity - have), &got);
        if (got == 0) truncated(int64_t(headSize) + have);
        have += int32_t(std::min<uint32_t>(got, uint32_t(capacity - have)));
    }

    if (headSize >= 4) m_Type = Get32(head, VhBigEndian);
    m_Data = data.release();
    m_DataSize = dataSize;
    DataChanged();
}

void VhICCTag::Write(VhStream& stream)
{
    int32_t size = 0;
    const uint8_t* data = GetData(&size, VhBigEndian);
    // Exactly the element size and the padding, so that the layout of the directory holds even
    // for an element size that does not match the data.
    const int64_t element = m_ElementSize < 0 ? 0 : m_ElementSize;
    uint8_t head[8] = {};
    Put32(head, m_Type, VhBigEndian);
    const uint32_t headBytes = uint32_t(std::min<int64_t>(element, 8));
    if (headBytes > 0) stream.Write(head, headBytes, nullptr);
    const int64_t dataBytes = std::min<int64_t>(std::max<int64_t>(element - 8, 0), data ? size : 0);
    if (dataBytes > 0) stream.Write(data, uint32_t(dataBytes), nullptr);
    static const uint8_t zeros[256] = {};
    for (int64_t rest = element - headBytes - dataBytes + (m_ElementSize < 0 ? 0 : m_Padding);
         rest > 0; rest -= 256)
        stream.Write(zeros, uint32_t(std::min<int64_t>(rest, 256)), nullptr);
}

void VhICCTag::WriteDirectoryEntry(VhStream& stream)
{
    VhStreamWriteInt32(stream, m_Signature, VhBigEndian);
    VhStreamWriteInt32(stream, m_Offset, VhBigEndian);
    VhStreamWriteInt32(stream, uint32_t(m_ElementSize), VhBigEndian);
}

void VhICCTag::Print(VhXStream&) {}

void VhICCTag::SetFromText(const VhString&) {}

VhString VhICCTag::GetSummary()
{
    return VhString();
}

bool VhICCTag::IsValid() const
{
    return IsValidTagType(m_Type, m_Signature);
}

void VhICCTag::ToHostOrder()
{
    if (m_ByteOrder != VhGetHostByteOrder()) SwapBytes();
}

VhICCTag* CreateICCTag(uint32_t type, uint32_t signature)
{
    if (signature == VhICCSigChad) return new VhChromaticAdaptationTag(signature);

    VhICCTag* tag = nullptr;
    switch (type)
    {
    case VhICCTypeXYZ:
        tag = new VhICCXYZTag(signature);
        break;
    case VhICCTypeChad:
        return new VhChromaticAdaptationTag(signature);
    case VhICCTypeColorantTable:
        tag = new VhColorantTableTag(signature);
        break;
    case VhICCTypeCSED:
        tag = new VhCSEDTag(signature);
        break;
    case VhICCTypeCurve:
        tag = new VhICCCurveTag(signature);
        break;
    case VhICCTypeData:
        tag = new VhDataTag(signature);
        break;
    case VhICCTypeDesc:
        tag = new VhICCDescriptionTag(signature);
        break;
    case VhICCTypeMLUC:
        tag = new VhICCMLUCTag(signature);
        break;
    case VhICCTypeParametricCurve:
        tag = new VhICCParametricCurveTag(signature);
        break;
    case VhICCTypeProfileSequenceId:
        tag = new VhICCSequenceIdentifierTag(signature);
        break;
    case VhICCTypeText:
        tag = new VhICCTextTag(signature);
        break;
    case VhICCTypeVideoCardGamma:
        tag = new VhICCGammaTag(signature);
        break;
    case VhICCTypeLut8:
    case VhICCTypeLut16:
        tag = new VhICCLutTag(signature);
        break;
    case VhICCTypeLutAToB:
    case VhICCTypeLutBToA:
        tag = new VhICC4LutTag(signature);
        break;
    case VhICCTypeNamedColor2:
        tag = new VhNamedColor2TypeTag(signature);
        break;
    default:
        // Types without a class of their own stay raw tags, which write their bytes back unchanged.
        tag = new VhICCTag(signature);
        break;
    }
    tag->SetType(type);
    return tag;
}

bool IsValidTagType(uint32_t type, uint32_t signature)
{
    if (signature == 0 || type == 0) return false;
    const auto oneOf = [type](std::initializer_list<uint32_t> types)
    { return std::find(types.begin(), types.end(), type) != types.end(); };

    switch (signature)
    {
    case VhICCSigA2B0:
    case VhICCSigA2B1:
    case VhICCSigA2B2:
    case VhICCSigB2A0:
    case VhICCSigB2A1:
    case VhICCSigB2A2:
        return oneOf({VhICCTypeLut8, VhICCTypeLut16, VhICCTypeLutAToB, VhICCTypeLutBToA});
    case VhICCSigGamt:
    case VhICCSigPre0:
    case VhICCSigPre1:
    case VhICCSigPre2:
        return oneOf({VhICCTypeLut8, VhICCTypeLut16, VhICCTypeLutBToA});
    case VhICCSigRedTRC:
    case VhICCSigGreenTRC:
    case VhICCSigBlueTRC:
    case VhICCSigGrayTRC:
        return oneOf({VhICCTypeCurve, VhICCTypeParametricCurve});
    case VhICCSigRedXYZ:
    case VhICCSigGreenXYZ:
    case VhICCSigBlueXYZ:
    case VhICCSigWhitePoint:
    case VhICCSigBlackPoint:
    case VhICCSigLuminance:
        return type == VhICCTypeXYZ;
    case VhICCSigDesc:
    case VhICCSigDeviceMfgDesc:
    case VhICCSigDeviceModelDesc:
    case VhICCSigViewingCondDesc:
        return oneOf({VhICCTypeMLUC, VhICCTypeDesc, VhICCTypeCSED});
    case VhICCSigCopyright:
        return oneOf({VhICCTypeMLUC, VhICCTypeText});
    case VhICCSigChad:
        return type == VhICCTypeS15Fixed16Array;
    case VhICCSigColorantTable:
    case VhICCSigColorantTableOut:
        return type == VhICCTypeColorantTable;
    case VhICCSigColorantOrder:
        return type == VhICCTypeColorantOrder;
    case VhICCSigCalibrationDateTime:
        return type == VhICCTypeDateTime;
    case VhICCSigUcrBg:
        return type == VhICCTypeUcrBg;
    case VhICCSigCrdInfo:
        return type == VhICCTypeCrdInfo;
    case VhICCSigMeasurement:
        return type == VhICCTypeMeasurement;
    case VhICCSigNamedColor2:
        return type == VhICCTypeNamedColor2;
    case VhICCSigPs2CSA:
    case VhICCSigPs2RenderingIntent:
    case VhICCSigPs2CRD0:
    case VhICCSigPs2CRD1:
    case VhICCSigPs2CRD2:
    case VhICCSigPs2CRD3:
        return type == VhICCTypeData;
    case VhICCSigProfileSequenceDesc:
        return type == VhICCTypeProfileSequenceDesc;
    case VhICCSigScreeningDesc:
        return type == VhICCTypeDesc;
    case VhICCSigScreening:
        return type == VhICCTypeScreening;
    case VhICCSigCharTarget:
        return oneOf({VhICCTypeText, VhICCTypeCGATS});
    case VhICCSigTechnology:
        return type == VhICCTypeSignature;
    case VhICCSigViewingConditions:
        return type == VhICCTypeViewingConditions;
    default:
        return true;
    }
}
