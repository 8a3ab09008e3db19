#pragma once

#include "VhFileSpec.h"
#include "VhObject.h"
#include "VhString.h"

#include <cstdint>

class VhStream;
class VhXStream;

// Tag and type signatures: four characters, the first in the most significant byte; big-endian
// in files. One constant serves where a tag and a type share their characters ('desc', 'chad').
constexpr uint32_t VhICCSigA2B0 = VhFourCC("A2B0");
constexpr uint32_t VhICCSigA2B1 = VhFourCC("A2B1");
constexpr uint32_t VhICCSigA2B2 = VhFourCC("A2B2");
constexpr uint32_t VhICCSigB2A0 = VhFourCC("B2A0");
constexpr uint32_t VhICCSigB2A1 = VhFourCC("B2A1");
constexpr uint32_t VhICCSigB2A2 = VhFourCC("B2A2");
constexpr uint32_t VhICCSigGamt = VhFourCC("gamt");
constexpr uint32_t VhICCSigPre0 = VhFourCC("pre0");
constexpr uint32_t VhICCSigPre1 = VhFourCC("pre1");
constexpr uint32_t VhICCSigPre2 = VhFourCC("pre2");
constexpr uint32_t VhICCSigRedTRC = VhFourCC("rTRC");
constexpr uint32_t VhICCSigGreenTRC = VhFourCC("gTRC");
constexpr uint32_t VhICCSigBlueTRC = VhFourCC("bTRC");
constexpr uint32_t VhICCSigGrayTRC = VhFourCC("kTRC");
constexpr uint32_t VhICCSigRedXYZ = VhFourCC("rXYZ");
constexpr uint32_t VhICCSigGreenXYZ = VhFourCC("gXYZ");
constexpr uint32_t VhICCSigBlueXYZ = VhFourCC("bXYZ");
constexpr uint32_t VhICCSigWhitePoint = VhFourCC("wtpt");
constexpr uint32_t VhICCSigBlackPoint = VhFourCC("bkpt");
constexpr uint32_t VhICCSigLuminance = VhFourCC("lumi");
constexpr uint32_t VhICCSigDesc = VhFourCC("desc");
constexpr uint32_t VhICCSigDeviceMfgDesc = VhFourCC("dmnd");
constexpr uint32_t VhICCSigDeviceModelDesc = VhFourCC("dmdd");
constexpr uint32_t VhICCSigViewingCondDesc = VhFourCC("vued");
constexpr uint32_t VhICCSigCopyright = VhFourCC("cprt");
constexpr uint32_t VhICCSigChad = VhFourCC("chad");
constexpr uint32_t VhICCSigColorantTable = VhFourCC("clrt");
constexpr uint32_t VhICCSigColorantTableOut = VhFourCC("clot");
constexpr uint32_t VhICCSigColorantOrder = VhFourCC("clro");
constexpr uint32_t VhICCSigCalibrationDateTime = VhFourCC("calt");
constexpr uint32_t VhICCSigUcrBg = VhFourCC("bfd ");
constexpr uint32_t VhICCSigCrdInfo = VhFourCC("crdi");
constexpr uint32_t VhICCSigMeasurement = VhFourCC("meas");
constexpr uint32_t VhICCSigNamedColor2 = VhFourCC("ncl2");
constexpr uint32_t VhICCSigPs2CSA = VhFourCC("ps2i");
constexpr uint32_t VhICCSigPs2RenderingIntent = VhFourCC("ps2s");
constexpr uint32_t VhICCSigPs2CRD0 = VhFourCC("psd0");
constexpr uint32_t VhICCSigPs2CRD1 = VhFourCC("psd1");
constexpr uint32_t VhICCSigPs2CRD2 = VhFourCC("psd2");
constexpr uint32_t VhICCSigPs2CRD3 = VhFourCC("psd3");
constexpr uint32_t VhICCSigProfileSequenceDesc = VhFourCC("pseq");
constexpr uint32_t VhICCSigProfileSequenceId = VhFourCC("psid");
constexpr uint32_t VhICCSigScreeningDesc = VhFourCC("scrd");
constexpr uint32_t VhICCSigScreening = VhFourCC("scrn");
constexpr uint32_t VhICCSigCharTarget = VhFourCC("targ");
constexpr uint32_t VhICCSigTechnology = VhFourCC("tech");
constexpr uint32_t VhICCSigViewingConditions = VhFourCC("view");
constexpr uint32_t VhICCSigVideoCardGamma = VhFourCC("vcgt");

constexpr uint32_t VhICCTypeBinary = VhFourCC("bina");
constexpr uint32_t VhICCTypeXYZ = VhFourCC("XYZ ");
constexpr uint32_t VhICCTypeChad = VhFourCC("chad");
constexpr uint32_t VhICCTypeS15Fixed16Array = VhFourCC("sf32");
constexpr uint32_t VhICCTypeColorantTable = VhFourCC("clrt");
constexpr uint32_t VhICCTypeColorantOrder = VhFourCC("clro");
constexpr uint32_t VhICCTypeCSED = VhFourCC("csed");
constexpr uint32_t VhICCTypeCurve = VhFourCC("curv");
constexpr uint32_t VhICCTypeData = VhFourCC("data");
constexpr uint32_t VhICCTypeDateTime = VhFourCC("dtim");
constexpr uint32_t VhICCTypeDesc = VhFourCC("desc");
constexpr uint32_t VhICCTypeLutAToB = VhFourCC("mAB ");
constexpr uint32_t VhICCTypeLutBToA = VhFourCC("mBA ");
constexpr uint32_t VhICCTypeLut8 = VhFourCC("mft1");
constexpr uint32_t VhICCTypeLut16 = VhFourCC("mft2");
constexpr uint32_t VhICCTypeMLUC = VhFourCC("mluc");
constexpr uint32_t VhICCTypeNamedColor2 = VhFourCC("ncl2");
constexpr uint32_t VhICCTypeParametricCurve = VhFourCC("para");
constexpr uint32_t VhICCTypeProfileSequenceDesc = VhFourCC("pseq");
constexpr uint32_t VhICCTypeProfileSequenceId = VhFourCC("psid");
constexpr uint32_t VhICCTypeText = VhFourCC("text");
constexpr uint32_t VhICCTypeVideoCardGamma = VhFourCC("vcgt");
constexpr uint32_t VhICCTypeSignature = VhFourCC("sig ");
constexpr uint32_t VhICCTypeMeasurement = VhFourCC("meas");
constexpr uint32_t VhICCTypeViewingConditions = VhFourCC("view");
constexpr uint32_t VhICCTypeUcrBg = VhFourCC("bfd ");
constexpr uint32_t VhICCTypeCrdInfo = VhFourCC("crdi");
constexpr uint32_t VhICCTypeScreening = VhFourCC("scrn");
constexpr uint32_t VhICCTypeCGATS = VhFourCC("CGAT");

// One tag of a profile. The tag keeps its element's bytes after the 8-byte type header exactly as
// read; numeric fields inside them are in the order that GetByteOrder names (0 big-endian as in
// the file, 1 little-endian). The base class never interprets the bytes, so a type it does not
// know is written back unchanged. Subclasses add typed access to one tag type each; every typed
// access leaves the data in host order until the writer asks for order 0.
class VhICCTag : public VhObject
{
public:
    explicit VhICCTag(uint32_t signature);
    ~VhICCTag() override;
    VhICCTag(const VhICCTag&) = delete;
    VhICCTag& operator=(const VhICCTag&) = delete;

    VH_CAST_CLASS(VhICCTag, VhObject)

    // A new tag of the same class, type and signature with a copy of the data in their current
    // byte order; the caller owns its one reference.
    virtual VhICCTag* Clone();
    virtual uint32_t GetSignature() const;
    virtual uint32_t GetOffset() const;
    virtual uint32_t GetType() const;
    // Element size plus padding: the bytes the element takes in the file.
    virtual int64_t GetTotalSize() const;
    // The data in the wanted byte order (converted in place first when needed); null without data.
    // The caller may change the bytes in place.
    virtual uint8_t* GetData(int32_t* size, int32_t byteOrder);
    virtual int32_t GetByteOrder() const;
    virtual void SetSignature(uint32_t signature);
    virtual void SetOffset(uint32_t offset);
    virtual void SetType(uint32_t type);
    // Copies size bytes (zero-filled when bytes is null) given in byteOrder; element size = size
    // + 8.
    virtual void SetData(const void* bytes, int32_t size, int32_t byteOrder);
    // Sets the element size and answers the padding that follows it (0 to 3).
    virtual int32_t SetElementSize(int32_t size);
    // Converts the numeric fields to the other byte order and flips the flag; the base only flips.
    virtual void SwapBytes();
    // Reads the element at the stream's position: type signature, reserved word, data of element
    // size - 8 bytes. Data that the stream cannot deliver are VhFormatErr.
    virtual void Read(VhStream& stream);
    // Type signature, four zero bytes, the data in byte order 0, the padding.
    virtual void Write(VhStream& stream);
    // Signature, offset and element size, big-endian.
    virtual void WriteDirectoryEntry(VhStream& stream);
    virtual void Print(VhXStream& out);
    virtual void SetFromText(const VhString& text);
    virtual VhString GetSummary();
    virtual bool IsValid() const;

    int32_t GetElementSize() const { return m_ElementSize; }
    int32_t GetDataSize() const { return m_DataSize; }

protected:
    // Brings the data into host order, converting them when the flag says otherwise.
    void ToHostOrder();
    // The data buffer in its current order, for subclasses that checked the flag themselves.
    uint8_t* RawData() { return m_Data; }
    const uint8_t* RawData() const { return m_Data; }
    void SetByteOrderFlag(int32_t byteOrder) { m_ByteOrder = byteOrder; }
    // Hook for tags that keep state derived from their bytes.
    virtual void DataChanged() {}

private:
    uint32_t m_Signature = 0;
    uint32_t m_Offset = 0;
    int32_t m_ElementSize = 8;
    uint32_t m_Type = VhICCTypeBinary;
    int32_t m_DataSize = 0;
    int32_t m_Padding = 0;
    uint8_t* m_Data = nullptr;
    int32_t m_ByteOrder = 0;
};

// The tag class for a type signature (the tag signature 'chad' always gives the chromatic
// adaptation tag); unknown and not interpreted types give a raw VhICCTag that keeps its bytes.
// The caller owns the one reference of the new tag.
VhICCTag* CreateICCTag(uint32_t type, uint32_t signature);
// True when the tag signature allows the type signature; signature 0 or type 0 is never valid.
bool IsValidTagType(uint32_t type, uint32_t signature);
