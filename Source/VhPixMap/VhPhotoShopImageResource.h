#pragma once

#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

class VhStream;

// Resource ids the engine reads or writes itself.
constexpr int32_t VhPSResolutionInfo = 1005;
constexpr int32_t VhPSAlphaChannelNames = 1006;
constexpr int32_t VhPSDisplayInfo = 1007;
constexpr int32_t VhPSCopyrightFlag = 1034;
constexpr int32_t VhPSICCProfile = 1039;
constexpr int32_t VhPSUnicodeAlphaNames = 1045;
constexpr int32_t VhPSDisplayInfoVersioned = 1077;

// A Photoshop colour: colour space (0 RGB, 1 HSB, 2 CMYK, 7 Lab, 8 grey) and four words.
struct VhPhotoShopColor
{
    uint16_t space;
    uint16_t words[4];
};

// How an extra channel is shown: its colour, opacity and kind, all in host byte order.
struct VhPhotoShopDisplayInfo
{
    VhPhotoShopColor color;
    uint16_t opacity;
    uint16_t kind;
};

// One "8BIM" block: the data exactly as in the file, numbers big-endian.
struct VhPhotoShopResourceEntry
{
    int16_t id = 0;
    VhString name;
    std::vector<uint8_t> data;
};

// The image-resource blocks of a Photoshop document, a TIFF tag or a JPEG APP13 marker, in file
// order. Blocks the engine does not interpret pass through unchanged.
class VhPhotoShopImageResource : public VhObject
{
public:
    VhPhotoShopImageResource();

    VH_CAST_CLASS(VhPhotoShopImageResource, VhObject)

    // Appends the blocks that follow at the stream's position, up to the first four bytes that
    // are not "8BIM". A block longer than the bytes left is VhFormatErr; the blocks before it stay.
    void Read(VhStream& stream);
    void Write(VhStream& stream) const;

    int32_t GetCount() const { return int32_t(m_Entries.size()); }
    // -1 when no block has the id.
    int32_t FindResource(int32_t id) const;
    int32_t GetResourceId(int32_t index) const;
    VhString GetResourceName(int32_t index) const;
    int32_t GetResourceSize(int32_t index) const;
    // Valid until the entry changes; null for an empty block.
    const uint8_t* GetResourceData(int32_t index) const;
    // Appends an empty block; a name is cut to the 255 bytes its length byte can count.
    int32_t AddResource(int32_t id, const VhString& name);
    void SetResourceData(int32_t index, int32_t size, const void* data);
    void RemoveResource(int32_t index);

    // Pixels per inch from the first resolution block; false when there is none of 16 bytes.
    bool GetResolution(double& horizontal, double& vertical) const;
    void SetResolution(double horizontal, double vertical);
    // UTF-8 names; a Unicode name replaces the Pascal name at its position when not empty.
    VhRefArray<VhString> GetAlphaChannelNames() const;
    void SetAlphaChannelNames(const VhRefArray<VhString>& names);
    VhRefArray<VhPhotoShopDisplayInfo> GetChannelDisplayInfo() const;
    void SetChannelDisplayInfo(const VhRefArray<VhPhotoShopDisplayInfo>& records);

private:
    const VhPhotoShopResourceEntry& EntryAt(int32_t index) const;
    VhPhotoShopResourceEntry& EntryAt(int32_t index);
    // The first block of the id, added with the name when missing, gets the bytes.
    void StoreResource(int32_t id, const char* name, const std::vector<uint8_t>& bytes);
    void StoreDisplayInfo(int32_t id, const VhRefArray<VhPhotoShopDisplayInfo>& records);

    std::vector<VhPhotoShopResourceEntry> m_Entries;
};

// The colour as a vector of 'RGB ', 'HSV ', 'CMYK', 'Lab ' or 'GRAY'; empty for another space.
VhVector VhPhotoShopColorToVector(const VhPhotoShopColor& color);
// Types other than those five are stored as their CMYK conversion.
VhPhotoShopColor VhVectorToPhotoShopColor(const VhVector& vector);
