#pragma once

#include "VhBuffer.h"
#include "VhFilter.h"

// Run-length records: a length byte n below 128 followed by n + 1 literal bytes, or 257 - n copies
// of the next byte for n above 128. Flush emits the pending record; no end-of-data byte is written.
class RunLengthEncode : public VhFilter
{
public:
    VH_CAST_CLASS(RunLengthEncode, VhFilter)

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Flush() override;

private:
    void Emit();

    uint8_t m_Pending[128] = {};
    int32_t m_PendingCount = 0;
    bool m_InRun = false;
};

// Decodes run-length records up to the end-of-data byte 128 or the end of the inner stream.
// Truncated records throw VhGeneralErr.
class RunLengthDecode : public VhFilter
{
public:
    RunLengthDecode();

    VH_CAST_CLASS(RunLengthDecode, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Attach(VhStream* stream, bool adopt) override;
    // Also frees the record buffer's block.
    void Detach() override;
    // Decodes the next record into the record buffer.
    void Fill() override;

private:
    VhBuffer m_Record;
    bool m_EndSeen = false;
};
