/*
 * Connects zlib to the filter streams, inflating on reads and deflating on writes. The decoder
 * creates its zlib state at the first Read and refills an output buffer block by block, from which
 * reads are served. The encoder creates its state in Attach, passes compressed bytes straight to
 * the inner stream and needs a Flush to end the data. Each object owns its zlib state and frees it
 * through zlib's own end call.
 */
#include "PDFFlateFilter.h"

#include "VhError.h"

#include <new>
#include <zlib.h>

namespace
{

constexpr uint32_t kInputBlock = 1024;
constexpr uint32_t kInflateArea = 10240;
constexpr uint32_t kDeflateArea = 1024;

// zlib's own failures are general errors; only a state that cannot be allocated is a memory one.
[[noreturn]] void ThrowZlib(int result, const char* what)
{
    if (result == Z_MEM_ERROR) VH_THROW_MSG(VhMemFullErr, what);
    throw VhError(VhGeneralErr, what, __FILE__, __LINE__);
}

} // namespace

FlateDecode::FlateDecode()
{
    m_Output.SetMode(3);
}

FlateDecode::~FlateDecode()
{
    // The state is still null when nothing was ever read.
    if (m_Zip)
    {
        inflateEnd(m_Zip);
        delete m_Zip;
    }
}

void FlateDecode::SetSingleByteReads(bool single)
{
    m_SingleByte = single;
}

void FlateDecode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_End = false;
}

void FlateDecode::Start()
{
    // The parentheses zero the structure. zlib needs that, as it reads the allocator fields and
    // the input pointer during inflateInit.
    auto* zip = new (std::nothrow) z_stream_s();
    if (!zip) VH_THROW(VhMemFullErr);
    const int result = inflateInit(zip);
    if (result != Z_OK)
    {
        delete zip;
        ThrowZlib(result, "The inflate state cannot be made");
    }
    // Stored only after success, so the destructor never ends a state that was not set up.
    m_Zip = zip;
    m_Output.SetMode(3);
}

void FlateDecode::Fill()
{
    if (!m_Zip || !m_Inner) VH_THROW(VhArgErr);
    // Whatever the buffer still held is dropped, so a refill belongs after the old bytes have been
    // read.
    m_Output.SetSize(0);
    m_Output.Seek(0, VhSeekStart);
    uint8_t input[kInputBlock];
    uint8_t area[kInflateArea];
    // A block may yield nothing: read one byte at a time, the two-byte zlib header gives no
    // output. The loop goes on until there is output or the data ends.
    while (!m_End)
    {
        uint32_t got = 0;
        m_Inner->Read(input, m_SingleByte ? 1 : kInputBlock, &got);
        if (got == 0) break;
        m_Zip->next_in = input;
        m_Zip->avail_in = got;
        int result = Z_OK;
        // A full area means more may be waiting. 25000 bytes from one block come out as 10240,
        // 10240 and 4520, and the last pass stops the loop. After exactly 20480 a further pass may
        // report Z_BUF_ERROR, which is harmless and not treated as a failure.
        do
        {
            m_Zip->next_out = area;
            m_Zip->avail_out = kInflateArea;
            result = inflate(m_Zip, Z_NO_FLUSH);
            if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR)
                throw VhError(VhGeneralErr, "Flate data cannot be inflated", __FILE__, __LINE__);
            const uint32_t produced = kInflateArea - m_Zip->avail_out;
            if (produced > 0) m_Output.Write(area, produced, nullptr);
        } while (m_Zip->avail_out == 0 && result != Z_STREAM_END && result != Z_STREAM_ERROR);
        // Whatever follows the zlib stream is not ours to deliver.
        if (result == Z_STREAM_END || result == Z_STREAM_ERROR) m_End = true;
        if (m_Output.GetSize() > 0) break;
    }
    // The input array lives on this stack frame, so zlib must not keep a pointer to it.
    m_Zip->next_in = nullptr;
    m_Zip->avail_in = 0;
    m_Output.Seek(0, VhSeekStart);
}

void FlateDecode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    // Fill throws without a state, so the state has to exist before decoding starts.
    if (!m_Zip) Start();
    ReadDecoded(m_Output, buffer, count, countRead, &m_End);
}

FlateEncode::~FlateEncode()
{
    End();
}

void FlateEncode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    // Attaching again while a compressor exists keeps it and its progress.
    if (m_Zip) return;
    auto* zip = new (std::nothrow) z_stream_s();
    if (!zip) VH_THROW(VhMemFullErr);
    // Window bits of 15 select the zlib format; a negative value would produce raw deflate data
    // without header and trailer.
    const int result =
        deflateInit2(zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
    {
        delete zip;
        ThrowZlib(result, "The deflate state cannot be made");
    }
    m_Zip = zip;
}

void FlateEncode::Detach()
{
    VhFilter::Detach();
    End();
}

void FlateEncode::End()
{
    if (!m_Zip) return;
    deflateEnd(m_Zip);
    delete m_Zip;
    m_Zip = nullptr;
}

// Runs until zlib leaves room in the area, which shows that it has no more output for now.
// Z_BUF_ERROR only says that a pass had nothing to do, as after output that exactly filled 1024
// bytes.
void FlateEncode::Deflate(const uint8_t* bytes, uint32_t count, int32_t flush)
{
    m_Zip->next_in = const_cast<uint8_t*>(bytes);
    m_Zip->avail_in = count;
    uint8_t area[kDeflateArea];
    int result = Z_OK;
    do
    {
        m_Zip->next_out = area;
        m_Zip->avail_out = kDeflateArea;
        result = deflate(m_Zip, flush);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw VhError(VhGeneralErr, "The data cannot be deflated", __FILE__, __LINE__);
        const uint32_t produced = kDeflateArea - m_Zip->avail_out;
        if (produced > 0) m_Inner->Write(area, produced, nullptr);
    } while (m_Zip->avail_out == 0);
    const uint32_t left = m_Zip->avail_in;
    m_Zip->next_in = nullptr;
    m_Zip->avail_in = 0;
    if (left > 0) throw VhError(VhGeneralErr, "Deflate left input unconsumed", __FILE__, __LINE__);
}

void FlateEncode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (!m_Zip || !m_Inner) VH_THROW(VhArgErr);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    Deflate(static_cast<const uint8_t*>(buffer), count, Z_NO_FLUSH);
    // Set only after Deflate returns, so the count stays 0 when it throws.
    if (countWritten) *countWritten = count;
}

void FlateEncode::Flush()
{
    if (!m_Zip || !m_Inner) VH_THROW(VhArgErr);
    // This ends the zlib stream. A later Write throws until Detach and Attach have made a new
    // compressor.
    Deflate(nullptr, 0, Z_FINISH);
    VhFilter::Flush();
}
