/*
 * Connects libjpeg to the filter streams. The decoder pulls compressed bytes from the inner stream
 * through Source and yields one scanline per Fill; the encoder gathers written bytes into whole
 * lines and pushes compressed blocks out through Destination. NewCodec builds the library objects
 * on first use and Finish tears them down, with a non-null m_Jpeg marking a live codec. Stream
 * exceptions are caught inside the callbacks and raised as library errors, and a false result of
 * VhJpegGuarded becomes a VhError outside the library's frames.
 */
#include "PDFDCTFilter.h"

#include "VhError.h"
#include "VhGlobalData.h"
#include "VhJpegErrorGuard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include <jerror.h>

namespace
{

constexpr uint32_t kBlock = 4096;

[[noreturn]] void ThrowJpegError()
{
    throw VhError(VhFormatErr, "JPEG error", __FILE__, __LINE__);
}

struct Source
{
    // Must stay first: the library knows only this part's address, and the callbacks cast
    // info->src back to the whole Source.
    jpeg_source_mgr base;
    VhStream* stream;
    // 1 for single-byte reads, so that the inner stream is not read ahead of what the library has
    // asked for; otherwise kBlock.
    uint32_t blockSize;
    JOCTET buffer[kBlock];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    uint32_t got = 0;
    bool failed = !source->stream;
    if (!failed)
    {
        try
        {
            source->stream->Read(source->buffer, source->blockSize, &got);
        }
        catch (...)
        {
            failed = true;
        }
    }
    // End of data is an error here, so a truncated image fails instead of being padded. ERREXIT
    // does not return, and it stands after the catch block so that the caught exception is already
    // disposed of.
    if (failed || got == 0) ERREXIT(info, JERR_FILE_READ);
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = got;
    return TRUE;
}

// Skips across refills: with 100 bytes buffered and full blocks following, a skip of 5000 takes
// 100, 4096 and then 804. Running out of data ends in FillInput's error.
void SkipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    while (count > 0)
    {
        if (source->base.bytes_in_buffer == 0) FillInput(info);
        const long step = count < long(source->base.bytes_in_buffer)
                              ? count
                              : long(source->base.bytes_in_buffer);
        source->base.next_input_byte += step;
        source->base.bytes_in_buffer -= size_t(step);
        count -= step;
    }
}

void TermSource(j_decompress_ptr) {}

struct Destination
{
    jpeg_destination_mgr base;
    VhStream* stream;
    JOCTET* buffer;
};

void WriteOut(j_compress_ptr info, uint32_t count)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    uint32_t written = 0;
    bool failed = false;
    try
    {
        destination->stream->Write(destination->buffer, count, &written);
    }
    catch (...)
    {
        failed = true;
    }
    if (failed || written != count) ERREXIT(info, JERR_FILE_WRITE);
}

// Runs inside jpeg_start_compress. The buffer comes from the image pool, so the library frees it
// and Finish deletes only the Destination.
void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kBlock));
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kBlock;
}

// Called with the buffer full. The whole block is written without consulting free_in_buffer, which
// the library need not keep current at this point.
boolean EmptyOutput(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    WriteOut(info, kBlock);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kBlock;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    const auto count = uint32_t(kBlock - destination->base.free_in_buffer);
    if (count > 0) WriteOut(info, count);
}

// Makes the error manager, the library's codec object and our source or destination, and lets the
// library set the codec object up; on any failure all three are freed again before the throw.
template <class Info, class Side>
Side* NewCodec(VhJpegErrorManager*& error, Info*& jpeg, void (*create)(void*))
{
    error = VhNewJpegErrorManager();
    jpeg = new (std::nothrow) Info();
    auto* side = new (std::nothrow) Side();
    const auto undo = [&]
    {
        delete side;
        delete jpeg;
        jpeg = nullptr;
        delete error;
        error = nullptr;
    };
    if (!jpeg || !side)
    {
        undo();
        VH_THROW(VhMemFullErr);
    }
    jpeg->err = &error->base;
    if (!VhJpegGuarded(*error, create, jpeg))
    {
        undo();
        ThrowJpegError();
    }
    return side;
}

J_COLOR_SPACE ColorSpaceOf(uint32_t colorType)
{
    switch (colorType)
    {
    case 0x434D594Bu: return JCS_CMYK;      // 'CMYK'
    case 0x47524159u: return JCS_GRAYSCALE; // 'GRAY'
    case 0x52474220u: return JCS_RGB;       // 'RGB '
    default: return JCS_UNKNOWN;
    }
}

} // namespace

DCTDecode::~DCTDecode()
{
    Finish(true);
}

void DCTDecode::SetSaveMarkers(bool save)
{
    m_SaveMarkers = save;
}

void DCTDecode::SetSingleByteReads(bool single)
{
    m_SingleByte = single;
}

// Does nothing without a codec, so the destructor can follow Detach. The order matters: finishing
// may still read through Source, which is therefore deleted after it, and the error manager goes
// last because m_Jpeg points to it.
bool DCTDecode::Finish(bool finish)
{
    if (!m_Jpeg) return true;
    bool finished = true;
    if (finish)
        finished = VhJpegGuarded(
            *m_Error,
            [](void* info) { jpeg_finish_decompress(static_cast<j_decompress_ptr>(info)); }, m_Jpeg);
    jpeg_destroy_decompress(m_Jpeg);
    delete reinterpret_cast<Source*>(m_Jpeg->src);
    delete m_Jpeg;
    delete m_Error;
    m_Jpeg = nullptr;
    m_Error = nullptr;
    return finished;
}

void DCTDecode::Start()
{
    auto* source = NewCodec<jpeg_decompress_struct, Source>(
        m_Error, m_Jpeg,
        [](void* info) { jpeg_create_decompress(static_cast<j_decompress_ptr>(info)); });
    source->base.init_source = InitSource;
    source->base.fill_input_buffer = FillInput;
    source->base.skip_input_data = SkipInput;
    source->base.resync_to_restart = jpeg_resync_to_restart;
    source->base.term_source = TermSource;
    source->stream = m_Inner;
    source->blockSize = m_SingleByte ? 1 : kBlock;
    m_Jpeg->src = &source->base;
    // Has to precede jpeg_read_header, which passes over these markers. The limit 0xFFFF keeps
    // them whole, as a marker's 16-bit length allows at most 65533 data bytes.
    if (m_SaveMarkers)
    {
        jpeg_save_markers(m_Jpeg, JPEG_COM, 0xFFFF);
        for (int marker = 0; marker <= 14; ++marker)
            jpeg_save_markers(m_Jpeg, JPEG_APP0 + marker, 0xFFFF);
    }
    const bool started = VhJpegGuarded(
        *m_Error,
        [](void* data) {
            auto* info = static_cast<j_decompress_ptr>(data);
            jpeg_read_header(info, TRUE);
            // Three components under an Adobe marker of transform 0 are RGB as they stand.
            if (info->num_components == 3 && info->jpeg_color_space == JCS_YCbCr &&
                !info->saw_JFIF_marker && info->saw_Adobe_marker && info->Adobe_transform == 0)
                info->jpeg_color_space = JCS_RGB;
            jpeg_start_decompress(info);
        },
        m_Jpeg);
    if (!started)
    {
        Finish(false);
        ThrowJpegError();
    }
    m_Lines = 0;
    m_Output.SetMode(3);
    // output_width is settled by jpeg_start_decompress, so the buffer is sized only now: 100 RGB
    // pixels need 300 bytes.
    m_Output.SetCapacity(m_Jpeg->output_width * uint32_t(m_Jpeg->output_components));
}

void DCTDecode::Fill()
{
    m_Output.SetSize(0);
    m_Output.Seek(0, VhSeekStart);
    if (!m_Jpeg || m_Lines >= int32_t(m_Jpeg->output_height)) return;
    const uint32_t line = m_Jpeg->output_width * uint32_t(m_Jpeg->output_components);
    if (m_Output.GetCapacity() < line) VH_THROW(VhGeneralErr);
    struct Step
    {
        j_decompress_ptr info;
        JSAMPROW row;
    } step{m_Jpeg, m_Output.GetData()};
    if (!VhJpegGuarded(
            *m_Error,
            [](void* data) {
                auto* s = static_cast<Step*>(data);
                jpeg_read_scanlines(s->info, &s->row, 1);
            },
            &step))
        ThrowJpegError();
    m_Output.SetSize(line);
    m_Output.Seek(0, VhSeekStart);
    ++m_Lines;
}

// Setting the flag here works only if decoding has not begun, as markers are kept while the header
// is read. The data passed to the visitor belongs to the codec and is gone after Finish, so a
// visitor must copy what it keeps.
void DCTDecode::ForEachMarker(DCTMarkerVisitor& visitor)
{
    m_SaveMarkers = true;
    if (!m_Jpeg) Start();
    for (jpeg_saved_marker_ptr marker = m_Jpeg->marker_list; marker; marker = marker->next)
        visitor.Visit(marker->marker, marker->data_length, marker->data);
}

void DCTDecode::Detach()
{
    // Finishes while the inner stream is still attached, and holds back the error until the base
    // class has detached.
    const bool finished = Finish(true);
    VhFilter::Detach();
    if (!finished) ThrowJpegError();
}

DCTEncode::~DCTEncode()
{
    Finish(true);
}

// With finish set, writes out the remaining compressed data; the library fails this if fewer lines
// than the image height were written. Bytes of an incomplete line in m_Line are discarded.
bool DCTEncode::Finish(bool finish)
{
    if (!m_Jpeg) return true;
    bool finished = true;
    if (finish)
        finished = VhJpegGuarded(
            *m_Error,
            [](void* info) { jpeg_finish_compress(static_cast<j_compress_ptr>(info)); }, m_Jpeg);
    jpeg_destroy_compress(m_Jpeg);
    delete reinterpret_cast<Destination*>(m_Jpeg->dest);
    delete m_Jpeg;
    delete m_Error;
    delete[] m_Line;
    m_Jpeg = nullptr;
    m_Error = nullptr;
    m_Line = nullptr;
    m_LineHeld = 0;
    return finished;
}

void DCTEncode::Start()
{
    if (!m_Inner) VH_THROW(VhArgErr);
    auto* destination = NewCodec<jpeg_compress_struct, Destination>(
        m_Error, m_Jpeg,
        [](void* info) { jpeg_create_compress(static_cast<j_compress_ptr>(info)); });
    destination->base.init_destination = InitDestination;
    destination->base.empty_output_buffer = EmptyOutput;
    destination->base.term_destination = TermDestination;
    destination->stream = m_Inner;
    m_Jpeg->dest = &destination->base;
    // A negative size becomes 0, which jpeg_start_compress refuses, so it ends as a JPEG error
    // rather than a huge unsigned number.
    m_Jpeg->image_width = JDIMENSION(m_Width < 0 ? 0 : m_Width);
    m_Jpeg->image_height = JDIMENSION(m_Height < 0 ? 0 : m_Height);
    m_Jpeg->input_components = m_Components;
    m_Jpeg->in_color_space = ColorSpaceOf(m_ColorType);
    struct Step
    {
        j_compress_ptr info;
        int quality;
        bool subsample;
    } step{m_Jpeg, m_Quality, VhGlobalDataGetBool("DefaultJPEGSubSampling", false, true)};
    const bool started = VhJpegGuarded(
        *m_Error,
        [](void* data) {
            auto* s = static_cast<Step*>(data);
            // Comes first because it resets quality, sampling and density, and it needs the input
            // colour space set above.
            jpeg_set_defaults(s->info);
            jpeg_set_quality(s->info, s->quality, TRUE);
            // Factors of 1 keep chroma at full resolution, where the defaults for YCbCr halve it
            // in both directions.
            if (!s->subsample)
                for (int i = 0; i < s->info->num_components; ++i)
                {
                    s->info->comp_info[i].h_samp_factor = 1;
                    s->info->comp_info[i].v_samp_factor = 1;
                }
            s->info->density_unit = 1;
            s->info->X_density = 72;
            s->info->Y_density = 72;
            jpeg_start_compress(s->info, TRUE);
        },
        &step);
    if (!started)
    {
        Finish(false);
        ThrowJpegError();
    }
    // At least 1, since the library has refused a zero width or component count; Write's loop
    // relies on this to advance.
    m_LineLength = m_Jpeg->image_width * uint32_t(m_Jpeg->input_components);
    m_Line = new (std::nothrow) uint8_t[m_LineLength];
    if (!m_Line)
    {
        Finish(false);
        VH_THROW(VhMemFullErr);
    }
    m_LineHeld = 0;
}

// Input need not match line boundaries. With lines of 300 bytes, a first Write of 700 compresses
// two lines and holds 100 bytes, and the next 200 complete the third. Held bytes count as written.
void DCTEncode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    if (!m_Jpeg) Start();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t taken = 0;
    while (taken < count)
    {
        const uint32_t n = std::min(count - taken, m_LineLength - m_LineHeld);
        std::memcpy(m_Line + m_LineHeld, bytes + taken, n);
        m_LineHeld += n;
        taken += n;
        if (m_LineHeld < m_LineLength) break;
        struct Step
        {
            j_compress_ptr info;
            JSAMPROW row;
        } step{m_Jpeg, m_Line};
        if (!VhJpegGuarded(
                *m_Error,
                [](void* data) {
                    auto* s = static_cast<Step*>(data);
                    jpeg_write_scanlines(s->info, &s->row, 1);
                },
                &step))
        {
            Finish(false);
            ThrowJpegError();
        }
        m_LineHeld = 0;
    }
    if (countWritten) *countWritten = count;
}

void DCTEncode::Detach()
{
    const bool finished = Finish(true);
    VhFilter::Detach();
    if (!finished) ThrowJpegError();
}

// Ends the image, not just a buffer: m_Jpeg is null afterwards, so a later Write starts another
// JPEG image and a following Detach has nothing left to finish.
void DCTEncode::Flush()
{
    if (!Finish(true)) ThrowJpegError();
    VhFilter::Flush();
}
