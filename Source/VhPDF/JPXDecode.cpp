/*
 * Converts between JPEG 2000 data and rows of interleaved samples by way of OpenJPEG, whose
 * streams are tied to memory through small C callbacks. For decoding, Start reads the inner stream
 * into m_Input and has the library decode the image as a whole; Fill then weaves one row per call
 * out of the separate component planes. For encoding, Write gathers pixels and splits them into
 * planes once the image is full, and Finish compresses them into a MemorySink, corrects the colour
 * box and passes the bytes to the inner stream. In both classes a null m_Image means that no image
 * is in progress, and the image is freed under the library lock.
 */
#include "JPXDecode.h"

#include "VhDebug.h"
#include "VhError.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{

// Every call into OpenJPEG runs under this one lock.
std::mutex& LibraryLock()
{
    // Decoder and encoder share this mutex. It is not recursive, so code that holds it must not
    // call ReleaseImage or Drop, which take it themselves.
    static std::mutex lock;
    return lock;
}

constexpr uint32_t kCopyBlock = 1024;
constexpr uint32_t kColorRGB = 0x52474220u;  // 'RGB '
constexpr uint32_t kColorGray = 0x47524159u; // 'GRAY'
constexpr uint32_t kColorLab = 0x4C616220u;  // 'Lab '
constexpr uint32_t kColorCMYK = 0x434D594Bu; // 'CMYK'
// The largest image a filter takes: its samples must fit the library's 32-bit sizes.
constexpr uint64_t kMaxSamples = uint64_t(1) << 30;

// The last error message of one codec; the library calls back without C++ exceptions.
struct Messages
{
    // Empty text means that the library reported nothing; JPXDecode::Start then falls back to a
    // general reason.
    char text[256] = "";
};

// Called from C code, so it must not throw: it formats into the fixed buffer, cuts a longer
// message to 255 characters and drops one trailing line feed. A later error replaces an earlier
// one.
void OnError(const char* message, void* data)
{
    auto* messages = static_cast<Messages*>(data);
    std::snprintf(messages->text, sizeof messages->text, "%s", message ? message : "");
    const size_t length = std::strlen(messages->text);
    if (length > 0 && messages->text[length - 1] == '\n') messages->text[length - 1] = 0;
}

void OnWarning(const char*, void*) {}

// Keeps the library's last error for the message and drops its warnings and notes.
void SetHandlers(opj_codec_t* codec, Messages& messages)
{
    // The codec keeps a pointer to messages, so the caller declares it outside the block in which
    // the codec lives.
    opj_set_error_handler(codec, OnError, &messages);
    opj_set_warning_handler(codec, OnWarning, nullptr);
    opj_set_info_handler(codec, OnWarning, nullptr);
}

// A read cursor over bytes it does not own; they must stay in place until the stream is destroyed.
// The callbacks keep position at or below size, so size - position cannot wrap.
struct MemorySource
{
    const uint8_t* data;
    uint64_t size;
    uint64_t position;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    const uint64_t left = source->size - source->position;
    // OpenJPEG takes -1 from a read callback as the end of the data; a count of zero would not
    // tell it that.
    if (left == 0) return OPJ_SIZE_T(-1);
    const auto n = OPJ_SIZE_T(std::min<uint64_t>(left, count));
    std::memcpy(buffer, source->data + source->position, n);
    source->position += n;
    return n;
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    if (count < 0) return -1;
    const uint64_t n = std::min<uint64_t>(uint64_t(count), source->size - source->position);
    source->position += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL SeekSource(OPJ_OFF_T position, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    if (position < 0 || uint64_t(position) > source->size) return OPJ_FALSE;
    source->position = uint64_t(position);
    return OPJ_TRUE;
}

// A growing output that can be rewritten: the library goes back to fill in a box length once it
// knows it, so position may lie before the end of bytes.
struct MemorySink
{
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

// Overwrites what lies under the position and grows the vector just for the rest. With 120 bytes
// held, position 100 and count 50, the size becomes 150 and the first 20 bytes replace old ones.
OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    try
    {
        if (sink->position + count > sink->bytes.size()) sink->bytes.resize(sink->position + count);
    }
    catch (...)
    {
        // An exception must not travel through the library's C frames, so a failed allocation
        // becomes the callback's error value.
        return OPJ_SIZE_T(-1);
    }
    std::memcpy(sink->bytes.data() + sink->position, buffer, count);
    sink->position += count;
    return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T position, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    if (position < 0) return OPJ_FALSE;
    try
    {
        // A seek past the end fills the gap with zero bytes, so that position never exceeds the
        // size of the vector.
        if (uint64_t(position) > sink->bytes.size()) sink->bytes.resize(uint64_t(position));
    }
    catch (...)
    {
        return OPJ_FALSE;
    }
    sink->position = uint64_t(position);
    return OPJ_TRUE;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    // Skipping forward is a seek relative to the position, which makes room for bytes that may be
    // written later.
    if (count < 0 || !SeekSink(OPJ_OFF_T(sink->position) + count, user)) return -1;
    return count;
}

// The codec of the data by its signature: a JP2 file or a bare codestream.
bool CodecOf(const uint8_t* data, uint32_t size, OPJ_CODEC_FORMAT& codec)
{
    static const uint8_t jp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t j2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    // The size is compared first, so data shorter than a signature are not read past their end;
    // empty data match neither one.
    if (size >= sizeof jp2 && std::memcmp(data, jp2, sizeof jp2) == 0)
    {
        codec = OPJ_CODEC_JP2;
        return true;
    }
    if (size >= sizeof j2k && std::memcmp(data, j2k, sizeof j2k) == 0)
    {
        codec = OPJ_CODEC_J2K;
        return true;
    }
    return false;
}

// The enumerated colour space for the colour specification box.
uint32_t EnumeratedSpace(uint32_t colorType)
{
    switch (colorType)
    {
    case kColorRGB: return 16;
    case kColorGray: return 17;
    case kColorCMYK: return 12;
    case kColorLab: return 14;
    // Zero stands for an unknown colour type; JPXEncode::Start uses it to refuse the image.
    default: return 0;
    }
}

// OpenJPEG writes no enumerated space for CMYK and Lab images; the box is set right afterwards.
void PatchColourBox(std::vector<uint8_t>& file, uint32_t space)
{
    static const char colr[] = "colr";
    const auto found = std::search(file.begin(), file.end(), colr, colr + 4);
    // The box type is followed by method, precedence, approximation and the 4-byte space.
    if (found == file.end() || file.end() - found < 11 || found[4] != 1) return;
    // Stores the number most significant byte first: 12 for CMYK becomes 0, 0, 0, 12 at offsets 7
    // to 10.
    for (int i = 0; i < 4; ++i)
        found[7 + i] = uint8_t(space >> (24 - 8 * i));
}

} // namespace

JPXDecode::JPXDecode()
{
    m_Input.SetMode(3);
}

JPXDecode::~JPXDecode()
{
    ReleaseImage();
}

// Does nothing without an image, so Detach and the destructor may both call it. Clearing m_Image
// makes IsStarted false again, and the row buffer goes with the image it was sized for.
void JPXDecode::ReleaseImage()
{
    if (!m_Image) return;
    {
        const std::lock_guard<std::mutex> lock(LibraryLock());
        opj_image_destroy(m_Image);
    }
    m_Image = nullptr;
    m_Output.Free();
    m_Output.SetSize(0);
}

void JPXDecode::Detach()
{
    ReleaseImage();
    VhFilter::Detach();
}

void JPXDecode::Start()
{
    if (!m_Inner) VH_THROW(VhArgErr);
    // Empties the buffer first, so that data of an earlier start do not remain in front of the new
    // ones.
    m_Input.SetMode(3);
    m_Input.SetSize(0);
    m_Input.Seek(0, VhSeekStart);
    uint8_t block[kCopyBlock];
    for (;;)
    {
        uint32_t got = 0;
        m_Inner->Read(block, kCopyBlock, &got);
        if (got > 0) m_Input.Write(block, got, nullptr);
        if (got < kCopyBlock) break;
    }
    uint32_t size = 0;
    const uint8_t* data = m_Input.GetData(&size);
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (!data || !CodecOf(data, size, format))
        VH_THROW_MSG(VhGeneralErr, "The data is no JPEG 2000 file or codestream");

    // The library holds pointers to messages and source while it works, so both are declared
    // before the locked block and outlive the codec and the stream.
    Messages messages;
    MemorySource source{data, size, 0};
    opj_image_t* image = nullptr;
    bool decoded = false;
    // Why an image the library could read is not decoded.
    const char* refused = nullptr;
    {
        const std::lock_guard<std::mutex> lock(LibraryLock());
        opj_codec_t* codec = opj_create_decompress(format);
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        if (codec && stream)
        {
            SetHandlers(codec, messages);
            opj_stream_set_user_data(stream, &source, nullptr);
            // The library needs the total length to tell how many bytes are left in the data.
            opj_stream_set_user_data_length(stream, size);
            opj_stream_set_read_function(stream, ReadSource);
            opj_stream_set_skip_function(stream, SkipSource);
            opj_stream_set_seek_function(stream, SeekSource);
            opj_dparameters_t parameters;
            opj_set_default_decoder_parameters(&parameters);
            // Any number of components: the limit of four is the encoder's, whose colour
            // spaces have no more.
            if (opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
                image)
            {
                // The header alone gives the dimensions, so these refusals come before opj_decode
                // allocates the component planes.
                if (image->numcomps < 1)
                    refused = "it has no components";
                else if (uint64_t(image->x1 - image->x0) * (image->y1 - image->y0) *
                             image->numcomps >
                         kMaxSamples)
                    refused = "it has too many samples";
                else
                    decoded = opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
            }
        }
        // These are plain C handles without destructors, so success and failure both pass here,
        // and the exception is thrown only afterwards. A failed image is destroyed directly,
        // because ReleaseImage would lock the mutex a second time.
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
        if (!decoded && image) opj_image_destroy(image);
    }
    if (!decoded)
        VH_THROW_MSG(VhArgErr, VhString::Format("JPEG 2000 image cannot be decoded: %s",
                                                refused            ? refused
                                                : messages.text[0] ? messages.text
                                                                   : "unsupported image")
                                   .CStr());
    // From here on the object owns the image and counts as started.
    m_Image = image;
    // The first component sets width, height and sample size of the output; Fill maps the others
    // onto its grid.
    const opj_image_comp_t& first = image->comps[0];
    m_Components = int32_t(image->numcomps);
    m_Width = int32_t(first.w);
    m_Height = int32_t(first.h);
    m_Precision = int32_t(first.prec);
    m_Rows = 0;
    // Fill divides by dx and dy and subtracts one from w and h, so a zero in any component must be
    // ruled out here. The image is released before the throw, or the object would look started.
    for (int32_t i = 0; i < m_Components; ++i)
        if (!image->comps[i].data || image->comps[i].w == 0 || image->comps[i].h == 0 ||
            image->comps[i].dx == 0 || image->comps[i].dy == 0)
        {
            ReleaseImage();
            VH_THROW_MSG(VhArgErr, "JPEG 2000 image has an empty component");
        }
    const uint32_t bytes = m_Precision == 16 ? 2 : 1;
    m_Output.SetMode(3);
    // Room for exactly one row: three 8-bit components at a width of 100 need 300 bytes.
    m_Output.SetCapacity(uint32_t(m_Components) * uint32_t(m_Width) * bytes);
}

// Leaves the output buffer empty once m_Rows has reached m_Height or when there is no image.
// Otherwise it replaces the buffer's content with one row and moves on to the next.
void JPXDecode::Fill()
{
    m_Output.SetSize(0);
    m_Output.Seek(0, VhSeekStart);
    if (!m_Image || m_Rows >= m_Height) return;
    const uint32_t bytes = m_Precision == 16 ? 2 : 1;
    const uint32_t row = uint32_t(m_Components) * uint32_t(m_Width) * bytes;
    // The loops below write through a raw pointer, so the buffer must hold the full row
    // beforehand.
    if (m_Output.GetCapacity() < row) VH_THROW(VhGeneralErr);
    uint8_t* out = m_Output.GetData();
    const opj_image_comp_t& first = m_Image->comps[0];
    for (int32_t c = 0; c < m_Components; ++c)
    {
        const opj_image_comp_t& comp = m_Image->comps[c];
        // A subsampled component covers the same area with fewer samples.
        const uint64_t y = std::min<uint64_t>(uint64_t(m_Rows) * first.dy / comp.dy, comp.h - 1);
        const OPJ_INT32* line = comp.data + y * comp.w;
        for (int32_t x = 0; x < m_Width; ++x)
        {
            // Maps a column of the first component to one of this component. With steps of 1 and
            // 2, column 5 reads sample 5 * 1 / 2 = 2. The clamp repeats the last sample where
            // rounding would run past the edge.
            const uint64_t xc = std::min<uint64_t>(uint64_t(x) * first.dx / comp.dx, comp.w - 1);
            const auto sample = uint32_t(line[xc]);
            // Component c of pixel x: with three one-byte components, x = 2 and c = 1 give offset
            // 7.
            uint8_t* at = out + (uint32_t(x) * uint32_t(m_Components) + uint32_t(c)) * bytes;
            if (bytes == 2)
            {
                at[0] = uint8_t(sample >> 8);
                at[1] = uint8_t(sample);
            }
            else
            {
                at[0] = uint8_t(sample);
            }
        }
    }
    // The size is set last, since the bytes were stored behind the buffer's back; the seek lets
    // reading begin at the start of the row.
    m_Output.SetSize(row);
    m_Output.Seek(0, VhSeekStart);
    ++m_Rows;
}

JPXEncode::~JPXEncode()
{
    // An exception must not leave a destructor, so a failed finish is only logged. Callers who
    // need to know about it flush or detach first.
    try
    {
        Finish();
    }
    catch (...)
    {
        VhDebugPrintf(3, "JPEG 2000 data could not be finished while its encoder was destroyed");
    }
    Drop();
}

// Returns the encoder to its unstarted state; the next Write begins a new image through Start.
void JPXEncode::Drop()
{
    if (m_Image)
    {
        const std::lock_guard<std::mutex> lock(LibraryLock());
        opj_image_destroy(m_Image);
    }
    m_Image = nullptr;
    m_Pixels.reset();
    m_Held = 0;
}

void JPXEncode::Start()
{
    // Negative dimensions count as zero instead of turning into huge unsigned values. With at most
    // four components the 64-bit product cannot wrap, as (2^31 - 1)^2 * 4 is below 2^64; a higher
    // count is refused by its own test.
    const uint64_t size = uint64_t(std::max(m_Width, 0)) * uint64_t(std::max(m_Height, 0)) *
                          uint64_t(std::max(m_Components, 0));
    if (EnumeratedSpace(m_ColorType) == 0 || m_Components < 1 || m_Components > 4 ||
        m_Width < 1 || m_Height < 1 || size > kMaxSamples)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("JPEG 2000 images cannot be %d x %d with %d components",
                                      m_Width, m_Height, m_Components)
                         .CStr());
    opj_image_cmptparm_t parts[4] = {};
    for (int32_t i = 0; i < m_Components; ++i)
    {
        parts[i].dx = 1;
        parts[i].dy = 1;
        parts[i].w = OPJ_UINT32(m_Width);
        parts[i].h = OPJ_UINT32(m_Height);
        parts[i].prec = 8;
        parts[i].sgnd = 0;
    }
    // Lab has no case here and stays unspecified; PatchColourBox enters its number in the finished
    // file.
    OPJ_COLOR_SPACE space = OPJ_CLRSPC_UNSPECIFIED;
    if (m_ColorType == kColorRGB) space = OPJ_CLRSPC_SRGB;
    if (m_ColorType == kColorGray) space = OPJ_CLRSPC_GRAY;
    if (m_ColorType == kColorCMYK) space = OPJ_CLRSPC_CMYK;
    m_Pixels.reset(new (std::nothrow) uint8_t[size]);
    if (!m_Pixels) VH_THROW(VhMemFullErr);
    {
        const std::lock_guard<std::mutex> lock(LibraryLock());
        m_Image = opj_image_create(OPJ_UINT32(m_Components), parts, space);
    }
    if (!m_Image)
    {
        // Without an image the encoder is not started, so the pixel buffer must not remain either.
        m_Pixels.reset();
        VH_THROW(VhMemFullErr);
    }
    // The image area runs from x0, y0 to x1, y1, and the encoder takes its extent from there, not
    // from the component sizes alone.
    m_Image->x1 = OPJ_UINT32(m_Width);
    m_Image->y1 = OPJ_UINT32(m_Height);
    m_ImageSize = size;
    m_Held = 0;
}

void JPXEncode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    if (!m_Image) Start();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t taken = 0;
    while (taken < count)
    {
        // Takes no more than the room left in the pixel buffer: with 300 bytes per image and 250
        // held, a write of 100 first copies 50.
        const auto n = uint32_t(std::min<uint64_t>(count - taken, m_ImageSize - m_Held));
        std::memcpy(m_Pixels.get() + m_Held, bytes + taken, n);
        m_Held += n;
        taken += n;
        if (m_Held < m_ImageSize) break;
        const auto components = uint64_t(m_Components);
        for (uint64_t c = 0; c < components; ++c)
        {
            OPJ_INT32* plane = m_Image->comps[c].data;
            // Undoes the interleaving, since the library wants one plane per component: for RGB,
            // green of pixel 4 comes from byte 4 * 3 + 1 = 13.
            for (uint64_t i = 0; i < m_ImageSize / components; ++i)
                plane[i] = m_Pixels[i * components + c];
        }
        m_Held = 0;
    }
    if (countWritten) *countWritten = count;
}

// Returns at once when no image is in progress, so a flush followed by a detach and the destructor
// writes the file once.
void JPXEncode::Finish()
{
    if (!m_Image) return;
    MemorySink sink;
    Messages messages;
    bool encoded = false;
    {
        const std::lock_guard<std::mutex> lock(LibraryLock());
        opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
        if (codec && stream)
        {
            SetHandlers(codec, messages);
            opj_stream_set_user_data(stream, &sink, nullptr);
            opj_stream_set_write_function(stream, WriteSink);
            opj_stream_set_skip_function(stream, SkipSink);
            opj_stream_set_seek_function(stream, SeekSink);
            opj_cparameters_t parameters;
            opj_set_default_encoder_parameters(&parameters);
            // One quality layer at a tenth of the plain size.
            parameters.tcp_numlayers = 1;
            parameters.tcp_rates[0] = 10;
            parameters.cp_disto_alloc = 1;
            // The colour transform mixes three colour planes and suits RGB only; CMYK, Lab and
            // grey planes are coded independently.
            parameters.tcp_mct = m_ColorType == kColorRGB ? 1 : 0;
            // Small images cannot have the default six resolution levels.
            const int32_t smaller = std::min(m_Width, m_Height);
            // Each further level halves the image. Six levels need a shorter side of at least 32;
            // for a side of 10 the loop tests 32, 16 and 8 and stops at four levels.
            while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > smaller)
                --parameters.numresolution;
            // Each step needs the one before it, and the chain stops at the first that fails.
            encoded = opj_setup_encoder(codec, &parameters, m_Image) &&
                      opj_start_compress(codec, m_Image, stream) && opj_encode(codec, stream) &&
                      opj_end_compress(codec, stream);
        }
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
    const uint32_t space = EnumeratedSpace(m_ColorType);
    // Dropped before anything below can throw, so a failed encoding is not tried again by Detach
    // or the destructor.
    Drop();
    if (!encoded || sink.bytes.empty())
        VH_THROW_MSG(VhDecodeErr, VhString::Format("JPEG 2000 encoding failed: %s", messages.text).CStr());
    PatchColourBox(sink.bytes, space);
    if (!m_Inner) VH_THROW(VhArgErr);
    m_Inner->Write(sink.bytes.data(), uint32_t(sink.bytes.size()), nullptr);
}

// Finish must come first because it writes to the inner stream. If it fails, the inner stream is
// still released before the error goes on to the caller.
void JPXEncode::Detach()
{
    try
    {
        Finish();
    }
    catch (...)
    {
        VhFilter::Detach();
        throw;
    }
    VhFilter::Detach();
}

void JPXEncode::Flush()
{
    Finish();
    VhFilter::Flush();
}
