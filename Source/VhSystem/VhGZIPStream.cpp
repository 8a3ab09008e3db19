#include "VhGZIPStream.h"

#include "VhDebug.h"
#include "VhError.h"

#include <zlib.h>

namespace
{
// zlib's message already names the file; the path stands in when it has none.
[[noreturn]] void ThrowZlibError(int32_t code, const char* what, gzFile file, const VhString& path)
{
    int number = 0;
    const char* text = file ? gzerror(file, &number) : nullptr;
    const VhString message = VhString::Format("%s (%s)", what, text && *text ? text : path.CStr());
    throw VhError(code, message.CStr(), nullptr, 0);
}
} // namespace

VhGZIPStream::VhGZIPStream(const VhFileSpec& spec, int32_t mode) : m_Path(spec.GetPath())
{
    // Paths stay UTF-8: that is what the Linux file calls take.
    const char* openMode = nullptr;
    if (mode == 1)
        openMode = "rbe";
    else if (mode == 2)
        openMode = "wbe";
    else
        VH_THROW(VhArgErr);
    m_Writing = mode == 2;
    m_File = gzopen(m_Path.CStr(), openMode);
    if (!m_File) VH_THROW(VhFileNotOpen);
}

VhGZIPStream::~VhGZIPStream()
{
    try
    {
        Close();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "%s", error.GetText());
    }
    catch (...)
    {
    }
}

void VhGZIPStream::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!m_File) VH_THROW(VhPtrInvalid);
    if (!buffer) VH_THROW(VhArgErr);
    // gzread takes an unsigned int but reports through an int.
    uint32_t total = 0;
    while (total < count)
    {
        const uint32_t ask = count - total < 0x40000000u ? count - total : 0x40000000u;
        const int got = gzread(m_File, static_cast<uint8_t*>(buffer) + total, ask);
        if (got < 0) ThrowZlibError(VhFileReadFailed, "GZIPReadFailed", m_File, m_Path);
        total += static_cast<uint32_t>(got);
        if (static_cast<uint32_t>(got) < ask) break;
    }
    // A short read is either the end or an error that zlib keeps for the next call.
    if (total < count)
    {
        int code = Z_OK;
        gzerror(m_File, &code);
        if (code != Z_OK) ThrowZlibError(VhFileReadFailed, "GZIPReadFailed", m_File, m_Path);
    }
    if (countRead) *countRead = total;
}

void VhGZIPStream::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (!m_File) VH_THROW(VhPtrInvalid);
    if (count == 0) return;
    if (!buffer) VH_THROW(VhArgErr);
    uint32_t total = 0;
    while (total < count)
    {
        const uint32_t ask = count - total < 0x40000000u ? count - total : 0x40000000u;
        const int written = gzwrite(m_File, static_cast<const uint8_t*>(buffer) + total, ask);
        if (written <= 0) ThrowZlibError(VhFileWriteFailed, "GZIPWriteFailed", m_File, m_Path);
        total += static_cast<uint32_t>(written);
    }
    if (countWritten) *countWritten = total;
}

void VhGZIPStream::Seek(int64_t, int32_t)
{
    VH_THROW(VhUndefProc);
}

int64_t VhGZIPStream::Tell()
{
    VH_THROW(VhUndefProc);
}

bool VhGZIPStream::CanSeek()
{
    return false;
}

void VhGZIPStream::Close()
{
    if (!m_File) return;
    gzFile file = m_File;
    m_File = nullptr;
    const int result = gzclose(file);
    // Only a writer loses data when closing fails.
    if (result != Z_OK && m_Writing)
        ThrowZlibError(VhFileWriteFailed, "GZIPCloseFailed", nullptr, m_Path);
}
