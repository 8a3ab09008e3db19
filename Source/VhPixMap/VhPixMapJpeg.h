#pragma once

#include "VhPixMap.h"
#include "VhPlugin.h"

#include <cstdint>

struct jpeg_compress_struct;
struct jpeg_decompress_struct;
struct VhJpegErrorManager;

// A raster image read from and written to JPEG files through libjpeg. Format 20 holds 8-bit
// samples as JPEG files store them: grey and inks complemented (JPEG grey is 0 = black, and CMYK
// files keep Adobe's inverted samples), RGB and Lab as they are. The profile travels in APP2
// markers, the Photoshop resources in APP13 markers, APP1 markers as metadata blocks (kind 0).
// Every library failure, reading or writing, is VhFormatErr "JPEG error"; never the library's
// exit().
class VhPixMapJpeg : public VhPixMap
{
public:
    VhPixMapJpeg();

    VH_CAST_CLASS(VhPixMapJpeg, VhPixMap)

    void ConvertFormat(int32_t format) override;
    void Read(const VhFileSpec& spec, VhProgress* progress) override;
    // Grey, RGB and CMYK images; another colour type is VhWrongDataType. The image's samples and
    // format stay as they are: rows are encoded in a copy. Written beside the target and put in
    // place when complete.
    void Write(const VhFileSpec& spec, VhProgress* progress) override;

    int32_t GetQuality() const { return m_Quality; }
    // Clamped to 0..100; returns the value stored.
    int32_t SetQuality(int32_t quality);
    // Gives the image the resources of a new file (the copyright flag) when it has none.
    void CreateImageResources();

    // APP1 (225) is kind 0; nothing else has a marker or a kind.
    static int32_t MetadataKindToMarker(int32_t kind);
    static int32_t MarkerToMetadataKind(int32_t marker);

private:
    void ReadPixels(jpeg_decompress_struct& info, VhJpegErrorManager& error, VhProgress* progress);
    void ReadProfile(jpeg_decompress_struct& info, const VhFileSpec& spec);
    void ReadResources(jpeg_decompress_struct& info);
    void ReadMetadataMarkers(jpeg_decompress_struct& info, int32_t marker);

    int32_t m_Quality = 90;
};

// Registers "PixMapJpeg" under "VhPixMap"; nothing for a null callback.
void VhPixMapJpegRegister(VhRegisterModuleFunc registerModule);
