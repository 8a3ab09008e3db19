#pragma once

#include "VhAES.h"
#include "VhFilter.h"
#include "VhRC4.h"
#include "VhString.h"

#include <memory>

// RC4 over the bytes that pass, read or written: the same operation both ways. Attaching restarts
// the key stream.
class RC4Decode : public VhFilter
{
public:
    explicit RC4Decode(const VhString& key);

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Stops at the first piece the inner stream takes only in part.
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Attach(VhStream* stream, bool adopt) override;

private:
    VhRC4 m_RC4;
    VhString m_Key;
};

// AES in CBC mode with the IV written first and PKCS#5 padding at the end, as the AESV2 crypt
// filter stores strings and streams. Flush ends the data; attaching starts anew.
class AESEncode : public VhFilter
{
public:
    // A 16-byte IV is used as it is; any other, an empty one included, asks for a fresh random IV.
    AESEncode(const VhString& key, const VhString& iv);

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // Writes the padded last block once: a chain of encoders may flush it again, and a second
    // padding block would corrupt the data. Does not flush the inner stream.
    void Flush() override;
    void Attach(VhStream* stream, bool adopt) override;

private:
    void Start();
    void EncryptBlock();

    std::unique_ptr<VhAESContext> m_Schedule;
    uint8_t m_Chain[16] = {};
    uint8_t m_Block[16] = {};
    uint8_t m_IV[16] = {};
    VhString m_Key;
    int32_t m_BlockCount = 0;
    bool m_Finished = false;
};

// Reads AES-CBC data with a leading IV and removes the padding of the last block, which it knows
// by reading one block ahead. A partial block at the end is dropped.
class AESDecode : public VhFilter
{
public:
    explicit AESDecode(const VhString& key);

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Attach(VhStream* stream, bool adopt) override;

private:
    void Start();
    // Fills the look-ahead block; false at the end of the data.
    bool ReadAhead();

    std::unique_ptr<VhAESContext> m_Schedule;
    uint8_t m_Chain[16] = {};
    uint8_t m_Current[16] = {};
    uint8_t m_LookAhead[16] = {};
    VhString m_Key;
    int32_t m_Position = 0;
    int32_t m_CurrentCount = 0;
    bool m_HaveLookAhead = false;
    bool m_End = false;
};
