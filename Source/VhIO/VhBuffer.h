#pragma once

#include "VhStream.h"

#include <cstdint>

// A memory stream over an owned block: growable, or fixed (mode 1) when built over given bytes.
class VhBuffer : public VhStream
{
public:
    // No block, growable (mode 3).
    VhBuffer();
    // A fixed block of n bytes, copied from bytes when given (zero otherwise).
    VhBuffer(const void* bytes, uint32_t n);
    ~VhBuffer() override;
    VhBuffer(const VhBuffer&) = delete;
    VhBuffer& operator=(const VhBuffer&) = delete;

    VH_CAST_CLASS(VhBuffer, VhStream)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // A null source reserves the room (zero-filled where it lies past the old size).
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // No bounds check; only the low 32 bits of the offset count.
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    bool CanSeek() override;

    // 1 fixed, anything else growable; a buffer without a block gets one of 256 bytes.
    virtual void SetMode(int32_t mode);
    // Frees the block; the size stays, so reading what it announced throws VhFileNotOpen.
    virtual void Free();
    // Position and size 0, capacity 256.
    virtual void Clear();
    virtual uint8_t* GetData(uint32_t* size = nullptr);
    virtual uint32_t GetRemaining();
    // The whole content as a byte string.
    virtual VhString ToString();
    virtual void SetCapacity(uint32_t n);
    virtual uint32_t GetCapacity();
    // Cut to the capacity; bytes that come into the size keep what the block holds.
    virtual void SetSize(uint32_t n);
    virtual uint32_t GetSize();
    // Upper bound of the spare room added on growth.
    virtual void SetGrowthLimit(int32_t n);

    uint8_t* GetByteAt(int32_t index);

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
    int32_t m_GrowthLimit = 1000000;
    int32_t m_Position = 0;
    int32_t m_Mode = 3;
};
