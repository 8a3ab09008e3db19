/*
 * Wraps one stdio handle that is opened on demand and closed by Close, CloseHandle or the
 * destructor. Read, Write, Seek, Tell and GetLength first try to open in the stored mode and then
 * require a handle, so a closed file in mode 0 throws. m_LastAccess records the direction of the
 * last transfer; it decides when stdio needs repositioning and whether a failed close is reported.
 * The flushing stream builds on this by opening, appending and closing around its writes, and the
 * free functions use a file for a single task.
 */
#include "VhFile.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace
{
enum : int8_t
{
    AccessNone = 0,
    AccessRead = 1,
    AccessWrite = 2,
};

// The open and write texts replace the code name and carry no source position.
[[noreturn]] void ThrowFileError(int32_t code, const VhString& text)
{
    throw VhError(code, text.CStr(), nullptr, 0);
}
} // namespace

VhFile::VhFile() = default;

VhFile::VhFile(const VhFileSpec& spec, int32_t mode) : m_Mode(mode), m_Spec(spec) {}

VhFile::~VhFile()
{
    // fclose runs whatever the last access was; only after a write is its failure reported. A
    // destructor must not throw, so the failure goes to the debug output and even an exception
    // from there is swallowed.
    if (m_Handle && std::fclose(m_Handle) != 0 && m_LastAccess == AccessWrite)
    {
        try
        {
            VhDebugPrintf(3, "FileWriteFailed (close, errno=%d): %s", errno,
                          m_Spec.GetPath().CStr());
        }
        catch (...)
        {
        }
    }
    m_Handle = nullptr;
}

void VhFile::Open(int32_t mode, bool textMode, bool throwOnError)
{
    if (m_Handle) return;
    const VhString path = m_Spec.GetNativePath();
    if (path.IsEmpty())
    {
        if (throwOnError) VH_THROW(VhFileInvalidDesc);
        return;
    }
    // 'e': the descriptor is not inherited by programs the engine starts.
    int error = 0;
    switch (mode)
    {
    case VhFileModeRead:
        m_Handle = std::fopen(path.CStr(), textMode ? "re" : "rbe");
        // errno is saved at once, because formatting the message could change it.
        error = errno;
        if (!m_Handle && throwOnError)
            ThrowFileError(VhFileNotOpen,
                           VhString::Format("FileNotOpen (for reading, errno=%d): %s", error,
                                            m_Spec.GetPath().CStr()));
        break;
    case VhFileModeWrite:
    case VhFileModeReadWrite:
        if (mode == VhFileModeWrite)
        {
            // Opening in this mode empties an existing file, also when OpenForAccess does it on
            // the first access.
            m_Handle = std::fopen(path.CStr(), textMode ? "we" : "wbe");
        }
        else
        {
            // "r+" keeps the contents but fails on a missing file, which is then created and
            // opened in a second try.
            m_Handle = std::fopen(path.CStr(), textMode ? "r+e" : "rb+e");
            if (!m_Handle)
            {
                // Append mode creates a missing file and never truncates one that exists but could
                // not be opened for reading.
                if (std::FILE* created = std::fopen(path.CStr(), "abe")) std::fclose(created);
                m_Handle = std::fopen(path.CStr(), textMode ? "r+e" : "rb+e");
            }
        }
        error = errno;
        if (!m_Handle && throwOnError)
            ThrowFileError(VhFileNotOpen,
                           VhString::Format("FileNotOpen (for writing, errno=%d): %s", error,
                                            m_Spec.GetPath().CStr()));
        break;
    default:
        break;
    }
    m_LastAccess = AccessNone;
    m_Mode = mode;
}

void VhFile::Close()
{
    // The mode goes first: CloseHandle can throw, and the file must not reopen afterwards.
    m_Mode = VhFileModeNone;
    CloseHandle();
}

void VhFile::CloseHandle()
{
    if (!m_Handle) return;
    // The members are cleared before fclose, which ends the handle even when it fails. After the
    // throw the destructor finds nothing left to close.
    std::FILE* handle = m_Handle;
    const bool wrote = m_LastAccess == AccessWrite;
    m_Handle = nullptr;
    m_LastAccess = AccessNone;
    // Buffered data reaches the disk only here; losing it silently would pass a truncated file off
    // as written.
    if (std::fclose(handle) != 0 && wrote)
        ThrowFileError(VhFileWriteFailed, VhString::Format("FileWriteFailed (close, errno=%d): %s",
                                                           errno, m_Spec.GetPath().CStr()));
}

bool VhFile::IsOpen()
{
    return m_Handle != nullptr;
}

void VhFile::SetFileSpec(const VhFileSpec& spec)
{
    m_Spec = spec;
}

VhFileSpec VhFile::GetFileSpec()
{
    return m_Spec;
}

void VhFile::OpenForAccess()
{
    if (!m_Handle && m_Mode != VhFileModeNone) Open(m_Mode, false, true);
}

void VhFile::RequireHandle()
{
    if (!m_Handle) VH_THROW(VhFileNotOpen);
}

void VhFile::SwitchDirection(bool writing)
{
    const int8_t access = writing ? AccessWrite : AccessRead;
    // A move by zero bytes satisfies stdio. After an open or a seek the last access is AccessNone
    // and no move is needed.
    if (m_LastAccess != AccessNone && m_LastAccess != access) fseeko(m_Handle, 0, SEEK_CUR);
    m_LastAccess = access;
}

void VhFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!buffer) VH_THROW(VhArgErr);
    // Only a readable mode opens the file here. A read in VhFileModeWrite would otherwise create
    // or empty it; instead RequireHandle throws.
    if (m_Mode == VhFileModeRead || m_Mode == VhFileModeReadWrite) OpenForAccess();
    RequireHandle();
    SwitchDirection(false);
    const size_t got = std::fread(buffer, 1, count, m_Handle);
    // A read error is not the end of the file.
    if (got < count && std::ferror(m_Handle))
    {
        const int error = errno;
        std::clearerr(m_Handle);
        ThrowFileError(VhFileReadFailed, VhString::Format("FileReadFailed (errno=%d): %s", error,
                                                          m_Spec.GetPath().CStr()));
    }
    if (countRead) *countRead = static_cast<uint32_t>(got);
}

void VhFile::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (!buffer) VH_THROW(VhArgErr);
    if (m_Mode == VhFileModeWrite || m_Mode == VhFileModeReadWrite) OpenForAccess();
    RequireHandle();
    SwitchDirection(true);
    const size_t written = std::fwrite(buffer, 1, count, m_Handle);
    // countWritten stays 0 on a short write, though some bytes may have gone out; the message
    // carries the partial count.
    if (written < count)
    {
        const int error = errno;
        std::clearerr(m_Handle);
        ThrowFileError(VhFileWriteFailed,
                       VhString::Format("FileWriteFailed (%ld/%ld, errno=%d): %s",
                                        static_cast<long>(written), static_cast<long>(count), error,
                                        m_Spec.GetPath().CStr()));
    }
    if (countWritten) *countWritten = count;
}

void VhFile::Seek(int64_t offset, int32_t whence)
{
    OpenForAccess();
    RequireHandle();
    const int64_t target = VhSeekTarget(
        offset, whence, [this] { return GetLength(); }, [this] { return Tell(); });
    if (fseeko(m_Handle, static_cast<off_t>(target), SEEK_SET) != 0) VH_THROW(VhFileSeekFailed);
    // fseeko is itself a positioning call, so the next transfer may go either way.
    m_LastAccess = AccessNone;
}

int64_t VhFile::Tell()
{
    OpenForAccess();
    RequireHandle();
    const off_t position = ftello(m_Handle);
    if (position < 0) VH_THROW(VhFilePosFailed);
    return position;
}

int64_t VhFile::GetLength()
{
    OpenForAccess();
    RequireHandle();
    // The length is found by moving to the end and back, so the caller's position survives. Moving
    // also flushes buffered writes, which the length therefore includes.
    const off_t position = ftello(m_Handle);
    if (position < 0 || fseeko(m_Handle, 0, SEEK_END) != 0) VH_THROW(VhFileLengthFailed);
    const off_t length = ftello(m_Handle);
    if (fseeko(m_Handle, position, SEEK_SET) != 0 || length < 0) VH_THROW(VhFileLengthFailed);
    m_LastAccess = AccessNone;
    return length;
}

VhString VhFile::ReadToString(int32_t maxCount)
{
    // Counts from the current position: at 40 in a file of 100 bytes n is 60, or 10 with maxCount
    // 10. A position past the end gives a negative n, taken as 0.
    int64_t n = GetLength() - Tell();
    if (n < 0) n = 0;
    if (maxCount > 0 && maxCount < n) n = maxCount;
    // A string's length is a signed 32-bit number.
    if (n > INT32_MAX - 1) VH_THROW(VhBufferTooSmall);
    // An empty vector may return a null data pointer, which Read rejects.
    if (n == 0) return VhString();
    std::vector<char> bytes(static_cast<size_t>(n));
    uint32_t got = 0;
    Read(bytes.data(), static_cast<uint32_t>(n), &got);
    const bool binary = std::memchr(bytes.data(), 0, got) != nullptr;
    return VhString(bytes.data(), static_cast<int32_t>(got), binary);
}

void VhFile::WriteString(const VhString& text)
{
    const int32_t length = text.Length();
    Write(text.CStr(), static_cast<uint32_t>(length > 0 ? length : 0), nullptr);
}

VhString VhFile::GetDescription()
{
    return VhString("VhFile\t") + m_Spec.GetPath();
}

bool VhFile::CanSeek()
{
    return true;
}

// The base class gets mode 0, so no lazy access opens this file; Write opens it explicitly.
VhFlushFileStream::VhFlushFileStream(const VhFileSpec& spec, int32_t closeMode)
    : VhFile(spec, VhFileModeNone), m_CloseMode(closeMode)
{
}

void VhFlushFileStream::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    try
    {
        if (!IsOpen())
        {
            // Opened without throwing: an error record raised here would itself go to the log.
            Open(VhFileModeReadWrite, false, false);
            if (!IsOpen())
            {
                Close();
                return;
            }
            // The file opens at position 0, where a write would replace earlier lines.
            Seek(0, VhSeekFromEnd);
        }
        VhFile::Write(buffer, count, countWritten);
        const bool lineEnded = count > 0 && static_cast<const uint8_t*>(buffer)[count - 1] == '\n';
        // With close mode 1, writing "abc" leaves the file open and a following "def" with a
        // newline closes it; mode 2 closes after both.
        if (m_CloseMode == 2 || (m_CloseMode == 1 && lineEnded)) Close();
    }
    catch (...)
    {
        // Close can fail too while flushing, and that must not reach the caller either.
        try
        {
            Close();
        }
        catch (...)
        {
        }
    }
}

void VhCloseFileStream(VhStream* stream)
{
    if (!stream) return;
    if (auto* file = static_cast<VhFile*>(stream->CastTo("VhFile"))) file->Close();
}

bool VhSystem::CanWriteFile(const VhFileSpec& spec)
{
    const VhString path = spec.GetNativePath();
    if (path.IsEmpty()) return false;
    // Asked before the open, because O_CREAT makes a missing file. Such a probe file is deleted
    // again below, and failing to delete it does not change the answer.
    const bool existed = FileExists(spec);
    // Opened without truncating: asking whether a file can be written must not empty it.
    const int descriptor = ::open(path.CStr(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return false;
    ::close(descriptor);
    if (!existed)
    {
        try
        {
            DeleteFile(spec);
        }
        catch (const VhError&)
        {
        }
    }
    return true;
}

VhString VhReadWholeFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    const VhString text = file.ReadToString();
    file.Close();
    return text;
}
