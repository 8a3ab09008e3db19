#pragma once

#include "VhFileSpec.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhTempFile.h"

#include <cstdint>

// The sample bytes of one image as a flat 64-bit addressed range, reached through locks: lock a
// range, work on the pointer, unlock. One lock at a time; a pointer is valid until the next lock
// or Allocate.
class VhPixMapData : public VhObject
{
public:
    VhPixMapData() = default;
    VhPixMapData(const VhPixMapData&) = delete;
    VhPixMapData& operator=(const VhPixMapData&) = delete;

    void* CastTo(const char* name) override;

    // Drops the content and holds size bytes, each set to fill (0..255) or left as they come (-1).
    virtual void Allocate(uint64_t size, int32_t fill) = 0;
    virtual uint8_t* LockRead(uint64_t offset, uint64_t length) = 0;
    // The caller overwrites the whole range, so its old content is not fetched.
    virtual uint8_t* LockWrite(uint64_t offset, uint64_t length) = 0;
    virtual uint8_t* LockUpdate(uint64_t offset, uint64_t length) = 0;
    virtual void Unlock() = 0;
    virtual void ReadBytes(void* destination, uint64_t offset, uint64_t length) = 0;
    virtual void WriteBytes(const void* source, uint64_t offset, uint64_t length) = 0;

    uint64_t GetSize() const { return m_Size; }

protected:
    void FreeBuffer();

    // The whole image (memory store) or the cache window (file store).
    uint8_t* m_Buffer = nullptr;
    uint64_t m_Size = 0;
};

// All bytes in one heap block.
class VhPixMapDataMem : public VhPixMapData
{
public:
    ~VhPixMapDataMem() override;

    VH_CAST_CLASS(VhPixMapDataMem, VhPixMapData)

    // 4 GiB or more is VhMemFullErr, and the old block stays.
    void Allocate(uint64_t size, int32_t fill) override;
    // A second lock, a missing block or a range outside the block: VhGeneralErr.
    uint8_t* LockRead(uint64_t offset, uint64_t length) override;
    uint8_t* LockWrite(uint64_t offset, uint64_t length) override;
    uint8_t* LockUpdate(uint64_t offset, uint64_t length) override;
    void Unlock() override;
    void ReadBytes(void* destination, uint64_t offset, uint64_t length) override;
    void WriteBytes(const void* source, uint64_t offset, uint64_t length) override;

private:
    uint8_t* CheckedRange(uint64_t offset, uint64_t length) const;

    bool m_Locked = false;
};

// The bytes in a temporary file "_VhTMPF_PIXMAP...", shown through one cache window that a lock
// moves to exactly the range it asks for unless the window already covers it, so row-by-row work
// never holds more than the rows it asks for. Like the memory store it refuses a second lock, since
// a second lock could move the window under the first pointer.
class VhPixMapDataFile : public VhPixMapData
{
public:
    ~VhPixMapDataFile() override;

    VH_CAST_CLASS(VhPixMapDataFile, VhPixMapData)

    // Closes and deletes the old file (unless "KeepTempFiles"); a size above 0 makes a new file,
    // which stays empty until a window is written back.
    void Allocate(uint64_t size, int32_t fill) override;
    uint8_t* LockRead(uint64_t offset, uint64_t length) override;
    uint8_t* LockWrite(uint64_t offset, uint64_t length) override;
    uint8_t* LockUpdate(uint64_t offset, uint64_t length) override;
    void Unlock() override;
    void ReadBytes(void* destination, uint64_t offset, uint64_t length) override;
    void WriteBytes(const void* source, uint64_t offset, uint64_t length) override;

    uint64_t GetTotalSize() const { return m_TotalSize; }
    VhFileSpec GetFileSpec() const { return m_Spec; }
    uint64_t GetCacheReadCount() const { return m_CacheRead; }
    uint64_t GetCacheWriteCount() const { return m_CacheWrite; }

private:
    // A second lock or a range beyond the image: VhGeneralErr.
    void BeginLock(uint64_t offset, uint64_t length);
    void MoveWindow(uint64_t offset, uint64_t length);
    void Flush();
    void Load();
    void CloseFile();

    uint64_t m_WindowStart = 0;
    bool m_Dirty = false;
    bool m_Loaded = false;
    bool m_Locked = false;
    uint64_t m_TotalSize = 0;
    VhFileSpec m_Spec;
    VhObjectPtr<VhTempFile> m_File;
    uint64_t m_CacheRead = 0;
    uint64_t m_CacheWrite = 0;
    int32_t m_Fill = -1;
};

// Ends a lock of a store when the scope ends, an exception included, so a store is never left
// refusing every further lock. Made right after the lock succeeded.
class VhStoreLockScope
{
public:
    explicit VhStoreLockScope(VhPixMapData* store) : m_Store(store) {}
    ~VhStoreLockScope();
    VhStoreLockScope(const VhStoreLockScope&) = delete;
    VhStoreLockScope& operator=(const VhStoreLockScope&) = delete;

private:
    VhPixMapData* m_Store;
};

// The global setting "DefaultAllocationLimit" in MiB, added with -1 when missing: images of at
// least this many MiB live in temporary files; -1 keeps every image in memory, 0 none.
int32_t VhDefaultAllocationLimit();
