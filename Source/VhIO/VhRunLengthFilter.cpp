/*
 * Packs bytes into run-length records and unpacks them again. The encoder collects one record at a
 * time, either a literal or a run, and passes it on when the kind changes, when it reaches 128
 * bytes or on Flush; bytes still pending when the filter is detached are not written. The
 * decoder's Read drains the record buffer through ReadDecoded, which calls Fill for one record
 * after another.
 */
#include "VhRunLengthFilter.h"

#include "VhError.h"

#include <cstring>

void RunLengthEncode::Emit()
{
    if (m_PendingCount == 0) return;
    if (m_InRun)
    {
        // A run keeps only its first byte in m_Pending; the count carries the rest. Three copies
        // give the length byte 254 and 128 copies give 129, so a run never produces the marker
        // value 128.
        const uint8_t record[2] = {static_cast<uint8_t>(257 - m_PendingCount), m_Pending[0]};
        m_Inner->Write(record, 2, nullptr);
    }
    else
    {
        const uint8_t length = static_cast<uint8_t>(m_PendingCount - 1);
        m_Inner->Write(&length, 1, nullptr);
        m_Inner->Write(m_Pending, static_cast<uint32_t>(m_PendingCount), nullptr);
    }
    m_PendingCount = 0;
    m_InRun = false;
}

void RunLengthEncode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t b = bytes[i];
        if (m_PendingCount == 0)
        {
            m_Pending[0] = b;
            m_PendingCount = 1;
            m_InRun = false;
        }
        else if (m_InRun)
        {
            if (b == m_Pending[0])
            {
                ++m_PendingCount;
            }
            else
            {
                // Emit also clears m_InRun, so the byte stored next starts a literal.
                Emit();
                m_Pending[0] = b;
                m_PendingCount = 1;
            }
        }
        else if (m_PendingCount >= 2 && m_Pending[m_PendingCount - 1] == b &&
                 m_Pending[m_PendingCount - 2] == b)
        {
            // Three equal bytes turn into a run; the literal before them goes out on its own.
            m_PendingCount -= 2;
            // For A B B B the count drops from 3 to 1, and the literal A goes out as 0, A. If the
            // input starts with the three equal bytes, the count is 0 and Emit writes nothing.
            Emit();
            m_Pending[0] = b;
            m_PendingCount = 3;
            m_InRun = true;
        }
        else
        {
            m_Pending[m_PendingCount++] = b;
        }
        // 128 is both the size of m_Pending and the longest record a length byte can express, so
        // the record must leave before another byte is added.
        if (m_PendingCount == 128) Emit();
    }
    if (countWritten) *countWritten = count;
}

void RunLengthEncode::Flush()
{
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    Emit();
}

RunLengthDecode::RunLengthDecode()
{
    m_Record.SetMode(3);
}

void RunLengthDecode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_Record.SetMode(3);
    m_Record.Clear();
    m_EndSeen = false;
}

void RunLengthDecode::Detach()
{
    VhFilter::Detach();
    // Free keeps the size, so Clear has to set it to 0 first; otherwise a later Read would find
    // announced bytes without a block and throw VhFileNotOpen.
    m_Record.Clear();
    m_Record.Free();
}

void RunLengthDecode::Fill()
{
    m_Record.Clear();
    if (m_EndSeen) return;
    if (!m_Inner) VH_THROW(VhArgErr);
    uint8_t length = 0;
    uint32_t got = 0;
    m_Inner->Read(&length, 1, &got);
    // The data may end without a marker, but only here, between two records; an end inside a
    // record throws below.
    if (got == 0)
    {
        m_EndSeen = true;
        return;
    }
    uint8_t bytes[128];
    if (length < 128)
    {
        const uint32_t n = length + 1u;
        uint32_t have = 0;
        // The inner stream may deliver a record in pieces.
        while (have < n)
        {
            m_Inner->Read(bytes + have, n - have, &got);
            if (got == 0) VH_THROW(VhGeneralErr);
            have += got;
        }
        m_Record.Write(bytes, n, nullptr);
    }
    else if (length > 128)
    {
        uint8_t value = 0;
        m_Inner->Read(&value, 1, &got);
        if (got == 0) VH_THROW(VhGeneralErr);
        const uint32_t n = 257u - length;
        std::memset(bytes, value, n);
        m_Record.Write(bytes, n, nullptr);
    }
    else
    {
        // The end-of-data marker: nothing after it belongs to the data.
        m_EndSeen = true;
    }
    // Writing left the position behind the record, so it goes back to 0 for ReadDecoded to find
    // the bytes.
    m_Record.Seek(0, VhSeekStart);
}

void RunLengthDecode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    ReadDecoded(m_Record, buffer, count, countRead, &m_EndSeen);
}
