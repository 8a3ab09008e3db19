#pragma once

#include "VhImageCodecFilter.h"

#include <cstdint>

struct jpeg_compress_struct;
struct jpeg_decompress_struct;
struct VhJpegErrorManager;

// Receives the markers a DCTDecode saved, in file order.
class DCTMarkerVisitor
{
public:
    virtual ~DCTMarkerVisitor() = default;
    virtual void Visit(int32_t code, uint32_t length, const uint8_t* data) = 0;
};

// Decompresses baseline and progressive JPEG data line by line into interleaved 8-bit samples.
// Every libjpeg failure, a truncated stream among them, throws VhFormatErr "JPEG error".
class DCTDecode : public VhImageDecodeFilter
{
public:
    ~DCTDecode() override;

    VH_CAST_CLASS(DCTDecode, VhImageDecodeFilter)

    // Finishes and frees the decompressor, then releases the inner stream; too few lines read
    // make the library's complaint a JPEG error.
    void Detach() override;
    // Decodes the next line into the output buffer.
    void Fill() override;

    // Before the first read: keep the comment and APP0 to APP14 markers.
    virtual void SetSaveMarkers(bool save);
    virtual void ForEachMarker(DCTMarkerVisitor& visitor);
    virtual void SetSingleByteReads(bool single);

private:
    bool IsStarted() const override { return m_Jpeg != nullptr; }
    void Start() override;
    // Frees the decompressor; with finish it first lets the library check the lines read.
    bool Finish(bool finish);

    jpeg_decompress_struct* m_Jpeg = nullptr;
    VhJpegErrorManager* m_Error = nullptr;
    int32_t m_Lines = 0;
    bool m_SaveMarkers = false;
    bool m_SingleByte = false;
};

// Compresses the lines written into JPEG data on the inner stream. The image is described by
// SetParameters, whose colour type 'CMYK', 'GRAY' or 'RGB ' names the colour space (any other
// leaves it unknown); the data is complete after Flush or Detach.
class DCTEncode : public VhImageEncodeFilter
{
public:
    ~DCTEncode() override;

    VH_CAST_CLASS(DCTEncode, VhImageEncodeFilter)

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // Finishes the JPEG data into the inner stream, then releases it.
    void Detach() override;
    // Finishes the JPEG data, then lets an inner filter finish its own.
    void Flush() override;

private:
    void Start();
    bool Finish(bool finish);

    jpeg_compress_struct* m_Jpeg = nullptr;
    VhJpegErrorManager* m_Error = nullptr;
    uint8_t* m_Line = nullptr;
    uint32_t m_LineHeld = 0;
    uint32_t m_LineLength = 0;
};
