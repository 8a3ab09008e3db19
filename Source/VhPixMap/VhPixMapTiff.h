#pragma once

#include "VhPixMap.h"
#include "VhPlugin.h"
#include "VhRefArray.h"
#include "VhSafeSave.h"
#include "VhString.h"

#include <cstdarg>
#include <cstdint>
#include <memory>

struct tiff;
struct _TIFFRGBAImage;

// A raster image read from and written to TIFF files through libtiff. Formats 10 and 11 are 8- and
// 16-bit samples in the file's encoding: grey written as WhiteIsZero (the engine's 0 = white), Lab
// with signed a and b, the inks of channel 5 on complemented. Reading accepts grey, RGB, palette,
// separated and CIELab/ICCLab files of 8 or 16 bits with contiguous samples; further samples such
// as alpha are dropped. Every library message goes to the handlers of the open handle, and the
// last error of this image ends the read or write that met it (VhIOErr), so two threads may read
// two images.
class VhPixMapTiff : public VhPixMap
{
public:
    VhPixMapTiff();
    ~VhPixMapTiff() override;

    VH_CAST_CLASS(VhPixMapTiff, VhPixMap)

    void ConvertFormat(int32_t format) override;
    void Read(const VhFileSpec& spec, VhProgress* progress) override;
    // The image's samples and format stay as they are: each strip is encoded in a copy.
    void Write(const VhFileSpec& spec, VhProgress* progress) override;
    bool CanStream() const override { return true; }

    void OpenRead(const VhFileSpec& spec) override;
    void ReadImage(VhProgress* progress) override;
    void ReadStripwise(VhProgress* progress) override;
    // Without an open file VhPtrInvalid.
    void CloseRead() override;
    int32_t GetRowsPerStrip() const override;
    void SetRowsPerStrip(int32_t rows) override;
    // One whole strip: firstRow its first row and rowCount its rows (fewer for the last strip),
    // else VhArgErr. The rows arrive in the engine's encoding.
    void ReadRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount) override;
    // One whole strip; with encode set the buffer is turned into the file encoding in place.
    void WriteRows(const uint8_t* buffer, int32_t firstRow, int32_t rowCount, bool encode) override;
    // Writes into a temporary file beside the target; CloseWrite puts it in place. An image of a
    // size and colour type without a store is written by WriteRows alone.
    void OpenWrite(const VhFileSpec& spec) override;
    void CloseWrite() override;

    int32_t GetPhotometric() const { return m_Photometric; }
    int32_t GetOrientation() const { return m_Orientation; }
    const VhRefArray<VhString>& GetInkNames() const { return m_InkNames; }

    // 700 (XMP) gives 1, 34665 (EXIF) 0, any other tag -1; and back.
    static int32_t TagToMetadataKind(int32_t tag);
    static int32_t MetadataKindToTag(int32_t kind);

private:
    void ReadProfile(const VhFileSpec& spec);
    void WriteProfile();
    void ReadProperties();
    void WriteProperties();
    void ReadWhole();
    // File samples to the engine's (decode) or back (encode), count pixels of the image's
    // channels; a null buffer converts the whole store and sets the photometric of the encoding.
    void Decode(uint8_t* buffer, uint64_t pixels, int32_t bytesPerSample);
    void Encode(uint8_t* buffer, uint64_t pixels, int32_t bytesPerSample);
    void ConvertStore(bool encode);
    // Throws the error the library reported for this image, if any, and forgets it: what went
    // wrong in the program's words (by default that the file could not be read or written), the
    // library's own text after it.
    void ThrowLastError(const VhString& what = VhString());
    // Closes the file without looking back: nothing throws and a write in progress is dropped.
    void Abandon();
    tiff* RequireFile() const;
    // VhArgErr unless the rows are exactly one strip.
    void CheckStrip(int32_t firstRow, int32_t rowCount) const;

    static int ErrorHandler(tiff* file, void* user, const char* module, const char* format,
                            va_list arguments);

    int32_t m_Photometric = 0;
    tiff* m_Tiff = nullptr;
    _TIFFRGBAImage* m_Reader = nullptr;
    int32_t m_BitsPerSample = 8;
    int32_t m_SamplesPerPixel = 0;
    int32_t m_Orientation = 1;
    VhRefArray<VhString> m_InkNames;
    int32_t m_LastErrorCode = 0;
    VhString m_LastErrorText;
    std::unique_ptr<VhSafeSave> m_Save;
    VhString m_SavePath;
    // The file being read, as its errors name it.
    VhString m_ReadPath;
};

// Registers "PixMapTiff" under "VhPixMap"; nothing for a null callback.
void VhPixMapTiffRegister(VhRegisterModuleFunc registerModule);
