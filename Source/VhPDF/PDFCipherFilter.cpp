/*
 * Encrypts and decrypts PDF strings and streams as filters over an inner stream. RC4Decode
 * transforms the bytes in passing and keeps only the state of its key stream. The AES filters work
 * in blocks of 16 and start lazily: the first Read, Write or Flush builds the key schedule and
 * passes the IV, so a stream must be attached before. m_Chain links each block to the one before
 * it, and Attach resets the state for new data.
 */
#include "PDFCipherFilter.h"

#include "VhError.h"
#include "VhRandom.h"

#include <algorithm>
#include <cstring>

namespace
{

// The pointer is valid only while the string lives unchanged. Callers pass Length() along with it,
// since a key may contain zero bytes.
const uint8_t* KeyBytes(const VhString& key)
{
    return reinterpret_cast<const uint8_t*>(key.CStr());
}

std::unique_ptr<VhAESContext> MakeSchedule(const VhString& key, bool encrypt)
{
    auto schedule = std::make_unique<VhAESContext>();
    const int32_t status = encrypt
                               ? VhAESSetEncryptKey(KeyBytes(key), key.Length(), schedule.get())
                               : VhAESSetDecryptKey(KeyBytes(key), key.Length(), schedule.get());
    if (status != 0)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("An AES key has 16, 24 or 32 bytes, not %d", key.Length()).CStr());
    return schedule;
}

// As many bytes as the stream gives up to count, over short reads.
uint32_t ReadFully(VhStream& stream, uint8_t* buffer, uint32_t count)
{
    uint32_t total = 0;
    while (total < count)
    {
        uint32_t got = 0;
        stream.Read(buffer + total, count - total, &got);
        // Only a read of nothing counts as the end: for 16 bytes, reads of 10 and 6 give a full
        // block.
        if (got == 0) break;
        total += got;
    }
    return total;
}

} // namespace

RC4Decode::RC4Decode(const VhString& key) : m_Key(key)
{
    m_RC4.SetKey(KeyBytes(m_Key), m_Key.Length());
}

void RC4Decode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!m_Inner) VH_THROW(VhArgErr);
    uint32_t got = 0;
    m_Inner->Read(buffer, count, &got);
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Decrypts in place and only the bytes that arrived, so the key stream stays in step with the
    // data after a short read.
    m_RC4.Crypt(bytes, got, bytes);
    if (countRead) *countRead = got;
}

void RC4Decode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (!m_Inner) VH_THROW(VhArgErr);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The caller's buffer is const, so the result goes through this piece: 2500 bytes pass as
    // 1024, 1024 and 452.
    uint8_t piece[1024];
    uint32_t done = 0;
    while (done < count)
    {
        const uint32_t n = std::min<uint32_t>(count - done, sizeof piece);
        m_RC4.Crypt(bytes + done, n, piece);
        uint32_t written = 0;
        m_Inner->Write(piece, n, &written);
        done += written;
        if (written < n) break;
    }
    if (countWritten) *countWritten = done;
}

void RC4Decode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_RC4.SetKey(KeyBytes(m_Key), m_Key.Length());
}

AESEncode::AESEncode(const VhString& key, const VhString& iv) : m_Key(key)
{
    if (iv.Length() == 16)
        std::memcpy(m_IV, iv.CStr(), 16);
    else
        VhSystemRandomBytes(m_IV, 16);
    // The chain holds what is XORed into the next block: the IV at first, then the last cipher
    // block.
    std::memcpy(m_Chain, m_IV, 16);
}

void AESEncode::Start()
{
    if (!m_Inner) VH_THROW(VhArgErr);
    m_Schedule = MakeSchedule(m_Key, true);
    // The chain still equals the IV here, so this puts the IV in front of the first cipher block.
    m_Inner->Write(m_Chain, 16, nullptr);
}

// Needs a full m_Block. The result stays in m_Chain, where it serves as both the output and the
// link to the next block.
void AESEncode::EncryptBlock()
{
    for (int k = 0; k < 16; ++k)
        m_Chain[k] ^= m_Block[k];
    VhAESEncryptBlock(m_Chain, m_Chain, m_Schedule.get());
    m_Inner->Write(m_Chain, 16, nullptr);
    m_BlockCount = 0;
}

void AESEncode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    if (m_Finished) VH_THROW_MSG(VhArgErr, "AES data written after their end");
    if (!m_Schedule) Start();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (uint32_t done = 0; done < count;)
    {
        // Fills up the current block: with 10 bytes held, a write of 20 takes 6, encrypts, and
        // keeps the other 14.
        const uint32_t n = std::min<uint32_t>(count - done, uint32_t(16 - m_BlockCount));
        std::memcpy(m_Block + m_BlockCount, bytes + done, n);
        m_BlockCount += static_cast<int32_t>(n);
        done += n;
        if (m_BlockCount == 16) EncryptBlock();
    }
    if (countWritten) *countWritten = count;
}

void AESEncode::Flush()
{
    if (m_Finished) return;
    if (!m_Schedule) Start();
    // Write encrypts full blocks at once, so the padding is between 1 and 16: 5 bytes held get 11
    // bytes of value 11. With none held a whole padding block follows, and empty data become the
    // IV and one block.
    const auto padding = static_cast<uint8_t>(16 - m_BlockCount);
    std::memset(m_Block + m_BlockCount, padding, padding);
    EncryptBlock();
    m_Finished = true;
}

void AESEncode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_Schedule.reset();
    m_BlockCount = 0;
    m_Finished = false;
    std::memcpy(m_Chain, m_IV, 16);
}

AESDecode::AESDecode(const VhString& key) : m_Key(key) {}

void AESDecode::Start()
{
    m_Schedule = MakeSchedule(m_Key, false);
    // The IV must be in m_Chain before ReadAhead decrypts the first block against it.
    if (ReadFully(*m_Inner, m_Chain, 16) < 16)
        VH_THROW_MSG(VhIOErr, "AES data shorter than their 16-byte IV");
    m_HaveLookAhead = ReadAhead();
}

bool AESDecode::ReadAhead()
{
    if (m_End) return false;
    uint8_t cipher[16];
    if (ReadFully(*m_Inner, cipher, 16) < 16)
    {
        m_End = true;
        return false;
    }
    VhAESDecryptBlock(cipher, m_LookAhead, m_Schedule.get());
    for (int k = 0; k < 16; ++k)
        m_LookAhead[k] ^= m_Chain[k];
    // The next block is chained to the ciphertext, not to the decrypted bytes, hence the local
    // copy.
    std::memcpy(m_Chain, cipher, 16);
    return true;
}

void AESDecode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!m_Inner) VH_THROW(VhArgErr);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    if (!m_Schedule) Start();
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count)
    {
        if (m_Position == m_CurrentCount)
        {
            if (!m_HaveLookAhead) break;
            // The look-ahead block is copied out before ReadAhead overwrites it. If nothing
            // follows, the copy is the last block and loses its padding: a final byte of 5 leaves
            // 11 bytes. The limit of 16 keeps the count from going negative.
            std::memcpy(m_Current, m_LookAhead, 16);
            m_Position = 0;
            m_CurrentCount = 16;
            m_HaveLookAhead = ReadAhead();
            // The last block ends in its padding length; the padding bytes go unchecked.
            if (!m_HaveLookAhead) m_CurrentCount -= std::min<int32_t>(m_Current[15], 16);
            // The block may be empty after its padding is removed, so the loop tests again before
            // copying.
            continue;
        }
        const uint32_t n = std::min<uint32_t>(count - done, uint32_t(m_CurrentCount - m_Position));
        std::memcpy(bytes + done, m_Current + m_Position, n);
        m_Position += static_cast<int32_t>(n);
        done += n;
    }
    if (countRead) *countRead = done;
}

void AESDecode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    // Without a schedule the next Read calls Start, which takes a new IV from the new stream.
    m_Schedule.reset();
    m_Position = 0;
    m_CurrentCount = 0;
    m_HaveLookAhead = false;
    m_End = false;
}
