#pragma once

#include "VhBuffer.h"
#include "VhFilter.h"

#include <cstdint>
#include <memory>

struct opj_image;

// Decodes JPEG 2000 data (a JP2 file or a bare codestream, told apart by their first bytes) and
// delivers it row by row as interleaved samples: one byte each, or two, most significant first,
// when the first component has 16 bits. Components smaller than the first are upsampled.
class JPXDecode : public VhFilter
{
public:
    JPXDecode();
    ~JPXDecode() override;

    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Frees the image, then releases the inner stream.
    void Detach() override;
    // Puts the next row into the output buffer.
    void Fill() override;

private:
    void Start();
    void ReleaseImage();

    opj_image* m_Image = nullptr;
    VhBuffer m_Output;
    VhBuffer m_Input;
    int32_t m_Rows = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Components = 0;
    int32_t m_Precision = 0;
};

// Collects a whole image of 8-bit interleaved samples and writes it as a JP2 file, one quality
// layer at a tenth of the plain size, when it is flushed, detached or destroyed. The colour
// specification box names sRGB, greyscale, CMYK or CIE Lab.
class JPXEncode : public VhFilter
{
public:
    ~JPXEncode() override;

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // Writes the JP2 file, then releases the inner stream.
    void Detach() override;
    // Writes the JP2 file, then lets an inner filter finish its own data.
    void Flush() override;

    // colorType 'RGB ', 'GRAY', 'Lab ' or 'CMYK' with at most 4 components; anything else fails
    // on the first write with VhArgErr. quality is kept but not used.
    virtual void SetParameters(int32_t width, int32_t height, int32_t components,
                               uint32_t colorType, int32_t quality);

private:
    void Start();
    void Finish();
    void Drop();

    opj_image* m_Image = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Components = 0;
    uint32_t m_ColorType = 0;
    int32_t m_Quality = 90;
    std::unique_ptr<uint8_t[]> m_Pixels;
    uint64_t m_Held = 0;
    uint64_t m_ImageSize = 0;
};
