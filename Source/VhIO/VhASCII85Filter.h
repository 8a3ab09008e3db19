#pragma once

#include "VhFilter.h"

// Writes groups of four bytes as five base-85 digits ('z' for a zero group), 80 columns a line;
// Flush writes the pending partial group and the end marker "~>".
class ASCII85Encode : public VhFilter
{
public:
    VH_CAST_CLASS(ASCII85Encode, VhFilter)

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // Resets the column; a pending group stays pending.
    void Attach(VhStream* stream, bool adopt) override;
    void Flush() override;

private:
    void WriteGroup(int32_t count);

    int32_t m_Column = 0;
    uint8_t m_Group[4] = {};
    int32_t m_GroupFill = 0;
};

// Decodes base-85 groups up to "~>", skipping white space. Bad characters throw VhDecodeErr;
// input that ends without "~>" throws VhEOFReached.
class ASCII85Decode : public VhFilter
{
public:
    VH_CAST_CLASS(ASCII85Decode, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Attach(VhStream* stream, bool adopt) override;
    void Fill() override;

private:
    bool m_EndSeen = false;
    bool m_InnerEnded = false;
    uint8_t m_Group[4] = {};
    int32_t m_Available = 0;
    int32_t m_Consumed = 0;
};
