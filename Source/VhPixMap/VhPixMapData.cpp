/*
 * Holds the bytes of an image either in one heap block or in a temporary file seen through a
 * movable window. In the file store a lock runs through BeginLock and MoveWindow, which writes a
 * changed window back with Flush before it is reused; Load then fetches the new range unless the
 * caller overwrites it. Unlock writes nothing, so changed bytes stay in the window until a later
 * lock moves it. The dirty, loaded and locked flags carry this state from call to call.
 */
#include "VhPixMapData.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhTempFile.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kPixMapChannel = 8;
constexpr uint64_t k4GiB = uint64_t(1) << 32;

[[noreturn]] void ThrowRange(const char* what, uint64_t offset, uint64_t length, uint64_t size)
{
    VH_THROW_MSG(VhGeneralErr,
                 VhString::Format("%s: range %llu + %llu outside a store of %llu bytes", what,
                                  (unsigned long long)offset, (unsigned long long)length,
                                  (unsigned long long)size)
                     .CStr());
}

// Compares by subtraction, since offset + length could wrap: offset 10 with length 2^64 - 5 adds
// up to 5, yet here the length is held against size - 10 and refused. An empty range at the very
// end is inside.
bool Inside(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

[[noreturn]] void ThrowTooLarge(uint64_t size)
{
    VH_THROW_MSG(VhMemFullErr,
                 VhString::Format("pixel block of %llu bytes", (unsigned long long)size).CStr());
}
} // namespace

int32_t VhDefaultAllocationLimit()
{
    return VhGlobalDataGetLong("DefaultAllocationLimit", -1, true);
}

void* VhPixMapData::CastTo(const char* name)
{
    if (VhStrEqual(name, "VhPixMapData")) return this;
    return VhObject::CastTo(name);
}

void VhPixMapData::FreeBuffer()
{
    // Pointer and size are cleared together, so m_Size stays the true length of m_Buffer.
    delete[] m_Buffer;
    m_Buffer = nullptr;
    m_Size = 0;
}

VhPixMapDataMem::~VhPixMapDataMem()
{
    // Printed before FreeBuffer, which sets m_Size to 0.
    VhDebugPrintf(kPixMapChannel, "PIXMAPDATAMEM, size = %llu\n", (unsigned long long)m_Size);
    FreeBuffer();
}

void VhPixMapDataMem::Allocate(uint64_t size, int32_t fill)
{
    if (size >= k4GiB) ThrowTooLarge(size);
    // The new block comes first, so a failed allocation keeps the old one.
    uint8_t* block = size > 0 ? new uint8_t[size] : nullptr;
    FreeBuffer();
    m_Buffer = block;
    m_Size = size;
    if (block && fill >= 0 && fill <= 255) std::memset(block, fill, size);
}

uint8_t* VhPixMapDataMem::CheckedRange(uint64_t offset, uint64_t length) const
{
    // The direct copies of ReadBytes and WriteBytes come through here too, so they are refused
    // while a lock is held. A store of size 0 has no block and refuses even an empty range.
    if (m_Locked) VH_THROW_MSG(VhGeneralErr, "pixel store already locked");
    if (!m_Buffer) VH_THROW_MSG(VhGeneralErr, "pixel store without data");
    if (!Inside(offset, length, m_Size)) ThrowRange("memory store", offset, length, m_Size);
    return m_Buffer + offset;
}

uint8_t* VhPixMapDataMem::LockRead(uint64_t offset, uint64_t length)
{
    uint8_t* bytes = CheckedRange(offset, length);
    m_Locked = true;
    return bytes;
}

uint8_t* VhPixMapDataMem::LockWrite(uint64_t offset, uint64_t length)
{
    return LockRead(offset, length);
}

uint8_t* VhPixMapDataMem::LockUpdate(uint64_t offset, uint64_t length)
{
    return LockRead(offset, length);
}

void VhPixMapDataMem::Unlock()
{
    m_Locked = false;
}

void VhPixMapDataMem::ReadBytes(void* destination, uint64_t offset, uint64_t length)
{
    const uint8_t* bytes = CheckedRange(offset, length);
    if (length > 0) std::memcpy(destination, bytes, length);
}

void VhPixMapDataMem::WriteBytes(const void* source, uint64_t offset, uint64_t length)
{
    uint8_t* bytes = CheckedRange(offset, length);
    if (length > 0) std::memcpy(bytes, source, length);
}

VhPixMapDataFile::~VhPixMapDataFile()
{
    try
    {
        // In a destructor this call resolves to this class's own Allocate; size 0 closes the file
        // and makes no new one.
        Allocate(0, -1);
    }
    catch (...)
    {
        // Logged on channel 3 when raised; a destructor must not throw.
    }
    // Does the work if Allocate threw before it reached its own FreeBuffer.
    FreeBuffer();
}

void VhPixMapDataFile::CloseFile()
{
    if (!m_File.Get()) return;
    int64_t length = -1;
    try
    {
        length = m_File->GetLength();
    }
    catch (const VhError&)
    {
        // The statistics line shows -1; the file goes all the same.
    }
    VhDebugPrintf(kPixMapChannel,
                  "PIXMAPDATAFILE, file size = %lld, cache read = %lld, cache write = %lld\n",
                  (long long)length, (long long)m_CacheRead, (long long)m_CacheWrite);
    // The temporary file deletes itself unless "KeepTempFiles" is set.
    m_File = VhObjectPtr<VhTempFile>();
}

void VhPixMapDataFile::Allocate(uint64_t size, int32_t fill)
{
    // The old file and window go first, so unlike the memory store a failure further down does not
    // bring the old content back.
    CloseFile();
    m_Spec = VhFileSpec();
    m_TotalSize = 0;
    // The window belongs to the dropped image: it goes unwritten.
    FreeBuffer();
    m_WindowStart = 0;
    m_Dirty = false;
    m_Loaded = false;
    m_Fill = fill >= 0 && fill <= 255 ? fill : -1;
    if (size == 0) return;
    m_Spec = VhFileSpec::MakeTempFileSpec("PIXMAP", 0, true, true);
    m_File = VhObjectPtr<VhTempFile>(new VhTempFile(m_Spec, VhFileModeReadWrite), true);
    m_File->Open(VhFileModeReadWrite);
    // Set last: if creating or opening the file throws, the size stays 0 and any lock of one byte
    // or more is refused.
    m_TotalSize = size;
}

void VhPixMapDataFile::BeginLock(uint64_t offset, uint64_t length)
{
    if (m_Locked) VH_THROW_MSG(VhGeneralErr, "pixel store already locked");
    if (!Inside(offset, length, m_TotalSize)) ThrowRange("file store", offset, length, m_TotalSize);
    // The range was checked just before, so the sum offset + length in MoveWindow cannot wrap.
    MoveWindow(offset, length);
    m_Locked = true;
}

void VhPixMapDataFile::MoveWindow(uint64_t offset, uint64_t length)
{
    // A window of 300 bytes at 300 serves a request for 100 bytes at 400 as it stands. A request
    // for 300 bytes at 600 flushes it and reuses the buffer.
    if (m_WindowStart <= offset && offset + length <= m_WindowStart + m_Size) return;
    Flush();
    if (length != m_Size)
    {
        // Keeps the window length within the 32-bit counts that Flush and Load pass to the file.
        if (length >= k4GiB) ThrowTooLarge(length);
        // Clears m_Size as well, so if new throws, an empty window is left and not a length
        // without a block.
        FreeBuffer();
        if (length > 0) m_Buffer = new uint8_t[length];
        m_Size = length;
    }
    m_WindowStart = offset;
    m_Loaded = false;
}

void VhPixMapDataFile::Flush()
{
    if (!m_Dirty) return;
    if (!m_File.Get()) VH_THROW_MSG(VhGeneralErr, "pixel file store without file");
    // The file's length decides, not its position: a read past the end leaves the position at
    // the window start, and writing there would leave the gap to the system's zeros.
    const uint64_t fileLength = uint64_t(m_File->GetLength());
    if (m_WindowStart <= fileLength)
    {
        if (uint64_t(m_File->Tell()) != m_WindowStart)
            m_File->Seek(int64_t(m_WindowStart), VhSeekStart);
    }
    else
    {
        // Bytes never written between the end of the file and the window get the fill value.
        m_File->Seek(0, VhSeekFromEnd);
        uint8_t filled[4096];
        std::memset(filled, m_Fill < 0 ? 0 : m_Fill, sizeof filled);
        // With a file of 1000 bytes and a window at 6000, the gap of 5000 is written as 4096 and
        // 904 bytes.
        for (uint64_t gap = m_WindowStart - fileLength; gap > 0;)
        {
            const uint32_t n = uint32_t(std::min<uint64_t>(gap, sizeof filled));
            m_File->Write(filled, n, nullptr);
            m_CacheWrite += n;
            gap -= n;
        }
    }
    if (m_Size > 0) m_File->Write(m_Buffer, uint32_t(m_Size), nullptr);
    m_CacheWrite += m_Size;
    // Cleared after the last write, so an exception on the way leaves the window marked as
    // unwritten.
    m_Dirty = false;
}

void VhPixMapDataFile::Load()
{
    if (m_Loaded) return;
    // A read here would overwrite changes the file does not have yet; MoveWindow flushes before it
    // clears m_Loaded.
    if (m_Dirty) VH_THROW_MSG(VhGeneralErr, "loading over unwritten pixels");
    uint32_t got = 0;
    if (m_Size > 0)
    {
        m_File->Seek(int64_t(m_WindowStart), VhSeekStart);
        m_File->Read(m_Buffer, uint32_t(m_Size), &got);
    }
    // The file may end before the image does. With 1000 bytes in the file and a window of 400 at
    // 800, 200 bytes are read and the other 200 take the fill value; without a fill value the read
    // fails.
    if (got < m_Size)
    {
        if (m_Fill < 0)
            VH_THROW_MSG(VhFileReadFailed,
                         VhString::Format("pixels at %llu were never written",
                                          (unsigned long long)(m_WindowStart + got))
                             .CStr());
        std::memset(m_Buffer + got, m_Fill, m_Size - got);
    }
    // Counts the whole window, filled bytes included.
    m_CacheRead += m_Size;
    m_Loaded = true;
}

uint8_t* VhPixMapDataFile::LockRead(uint64_t offset, uint64_t length)
{
    BeginLock(offset, length);
    try
    {
        Load();
    }
    catch (...)
    {
        // The caller gets no pointer and so makes no VhStoreLockScope; without this the store
        // would refuse every later lock.
        m_Locked = false;
        throw;
    }
    // The window may start before the requested range, hence the difference. An empty window gives
    // a null pointer.
    return m_Buffer ? m_Buffer + (offset - m_WindowStart) : nullptr;
}

uint8_t* VhPixMapDataFile::LockWrite(uint64_t offset, uint64_t length)
{
    BeginLock(offset, length);
    m_Dirty = true;
    // A window just moved is exactly this range, which the caller overwrites in full, so it counts
    // as loaded without a read.
    m_Loaded = true;
    return m_Buffer ? m_Buffer + (offset - m_WindowStart) : nullptr;
}

uint8_t* VhPixMapDataFile::LockUpdate(uint64_t offset, uint64_t length)
{
    uint8_t* bytes = LockRead(offset, length);
    // Marked after the load succeeded, so a window whose load failed is not written back.
    m_Dirty = true;
    return bytes;
}

void VhPixMapDataFile::Unlock()
{
    m_Locked = false;
}

void VhPixMapDataFile::ReadBytes(void* destination, uint64_t offset, uint64_t length)
{
    // Takes a real lock, as it may move the window; it is therefore refused while another lock is
    // held.
    const uint8_t* bytes = LockRead(offset, length);
    if (length > 0) std::memcpy(destination, bytes, length);
    Unlock();
}

void VhPixMapDataFile::WriteBytes(const void* source, uint64_t offset, uint64_t length)
{
    uint8_t* bytes = LockWrite(offset, length);
    if (length > 0) std::memcpy(bytes, source, length);
    Unlock();
}

VhStoreLockScope::~VhStoreLockScope()
{
    // A null store makes the scope do nothing.
    if (!m_Store) return;
    try
    {
        m_Store->Unlock();
    }
    catch (...)
    {
        // A destructor must not throw; the store's own error has nothing to add here.
    }
}
