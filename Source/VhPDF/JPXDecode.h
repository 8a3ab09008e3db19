#pragma once

#include "VhBuffer.h"
#include "VhImageCodecFilter.h"

#include <cstdint>
#include <memory>

struct opj_image;

// Decodes JPEG 2000 data (a JP2 file or a bare codestream, told apart by their first bytes) of any
// number of components and delivers it row by row as interleaved samples: one byte each, or two,
// most significant first, when the first component has 16 bits. Components smaller than the
// first are upsampled.
class JPXDecode : public VhImageDecodeFilter
{
public:
    JPXDecode();
    ~JPXDecode() override;

    VH_CAST_CLASS(JPXDecode, VhImageDecodeFilter)

    // Frees the image, then releases the inner stream.
    void Detach() override;
    // Puts the next row into the output buffer.
    void Fill() override;

private:
    bool IsStarted() const override { return m_Image != nullptr; }
    void Start() override;
    void ReleaseImage();

    opj_image* m_Image = nullptr;
    VhBuffer m_Input;
    int32_t m_Rows = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Components = 0;
    int32_t m_Precision = 0;
};

// Collects a whole image of 8-bit interleaved samples and writes it as a JP2 file, one quality
// layer at a tenth of the plain size, when it is flushed, detached or destroyed. The colour
// specification box names sRGB, greyscale, CMYK or CIE Lab. The colour type is 'RGB ', 'GRAY',
// 'Lab ' or 'CMYK' with at most 4 components; anything else fails on the first write with
// VhArgErr. The quality is kept but not used.
class JPXEncode : public VhImageEncodeFilter
{
public:
    ~JPXEncode() override;

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // Writes the JP2 file, then releases the inner stream.
    void Detach() override;
    // Writes the JP2 file, then lets an inner filter finish its own data.
    void Flush() override;

private:
    void Start();
    void Finish();
    void Drop();

    opj_image* m_Image = nullptr;
    std::unique_ptr<uint8_t[]> m_Pixels;
    uint64_t m_Held = 0;
    uint64_t m_ImageSize = 0;
};
