#include "PDFStandardSecurityHandler.h"

#include "PDFCipherFilter.h"
#include "PDFDoc.h"
#include "PDFKeys.h"
#include "PDFStreamHooks.h"
#include "VhRC4.h"

#include "VhMD5.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace
{

// The 32 bytes that pad every password.
constexpr uint8_t Padding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                 0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

constexpr const char* PasswordSeparators = ";,\n\r \t";

// The salt appended to the object key material for AES.
constexpr uint8_t AESSalt[4] = {0x73, 0x41, 0x6C, 0x54};

// An integer entry; missing, non-numeric and unrepresentable values give the default.
int32_t IntEntry(const PDFObj& dict, const char* key, int32_t defaultValue)
{
    if (dict.GetType() != PDFObjDict) return defaultValue;
    const PDFObj value = dict.DictLookup(key).Fetch();
    if (value.GetType() == PDFObjInt) return value.GetInt();
    if (value.GetType() != PDFObjReal) return defaultValue;
    const double real = std::round(value.GetReal());
    return real > -2147483649.0 && real < 2147483648.0 ? static_cast<int32_t>(real) : defaultValue;
}

const uint8_t* Bytes(const VhString& text)
{
    return reinterpret_cast<const uint8_t*>(text.CStr());
}

void Update(VhMD5Context& context, const VhString& bytes, int32_t limit)
{
    VhMD5Update(&context, bytes.CStr(), uint32_t(std::min(bytes.Length(), limit)));
}

} // namespace

void PDFStandardSecurityHandler::Setup(const PDFObj& encrypt, const PDFObj& id)
{
    m_Encrypt = encrypt.Fetch();
    m_ID = id.Fetch();
    m_R = IntEntry(m_Encrypt, PDFKeyR(), 2);
    m_Length = IntEntry(m_Encrypt, PDFKeyLength(), 40);
    m_V = IntEntry(m_Encrypt, PDFKeyV(), 0);
}

int32_t PDFStandardSecurityHandler::KeyBytes() const
{
    return m_R < 3 ? 5 : std::clamp(m_Length / 8, 5, 16);
}

VhString PDFStandardSecurityHandler::FirstID() const
{
    if (m_ID.GetType() != PDFObjArray) return VhString();
    const PDFObj first = m_ID.ArrayGet(0).Fetch();
    if (first.GetType() != PDFObjString) return VhString();
    VhString bytes;
    first.GetString(bytes);
    return bytes.Length() > 1024 ? bytes.Left(1024) : bytes;
}

VhString PDFStandardSecurityHandler::StringEntry(const char* key) const
{
    VhString bytes;
    if (m_Encrypt.GetType() != PDFObjDict) return bytes;
    const PDFObj value = m_Encrypt.DictLookup(key).Fetch();
    if (value.GetType() == PDFObjString) value.GetString(bytes);
    return bytes;
}

VhString PDFStandardSecurityHandler::ComputeFileKey(const VhString& password) const
{
    uint8_t padded[32];
    const int32_t used = std::min(password.Length(), 32);
    std::memcpy(padded, password.CStr(), size_t(used));
    std::memcpy(padded + used, Padding, size_t(32 - used));

    VhMD5Context context;
    VhMD5Init(&context);
    VhMD5Update(&context, padded, 32);
    Update(context, StringEntry(PDFKeyO()), 32);
    const auto p = static_cast<uint32_t>(IntEntry(m_Encrypt, PDFKeyP(), 0));
    const uint8_t permissions[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16),
                                    uint8_t(p >> 24)};
    VhMD5Update(&context, permissions, 4);
    Update(context, FirstID(), 1024);
    if (m_R >= 3 && !EncryptsMetadata())
    {
        const uint8_t all[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        VhMD5Update(&context, all, 4);
    }
    uint8_t digest[16];
    VhMD5Final(digest, &context);

    const int32_t keyBytes = KeyBytes();
    if (m_R >= 3)
    {
        for (int pass = 0; pass < 50; ++pass)
        {
            VhMD5Init(&context);
            VhMD5Update(&context, digest, uint32_t(keyBytes));
            VhMD5Final(digest, &context);
        }
    }
    return VhString(reinterpret_cast<const char*>(digest), keyBytes, true);
}

VhString PDFStandardSecurityHandler::ComputeUserEntryR2(const VhString& password) const
{
    const VhString key = ComputeFileKey(password);
    uint8_t entry[32];
    VhRC4 rc4;
    rc4.SetKey(Bytes(key), key.Length());
    rc4.Crypt(Padding, 32, entry);
    return VhString(reinterpret_cast<const char*>(entry), 32, true);
}

VhString PDFStandardSecurityHandler::ComputeUserEntryR3(const VhString& password) const
{
    const VhString key = ComputeFileKey(password);
    VhMD5Context context;
    VhMD5Init(&context);
    VhMD5Update(&context, Padding, 32);
    Update(context, FirstID(), 1024);
    uint8_t entry[16];
    VhMD5Final(entry, &context);

    uint8_t passKey[16];
    const int32_t keyBytes = key.Length();
    for (int pass = 0; pass < 20; ++pass)
    {
        for (int32_t k = 0; k < keyBytes; ++k)
            passKey[k] = Bytes(key)[k] ^ uint8_t(pass);
        VhRC4 rc4;
        rc4.SetKey(passKey, keyBytes);
        rc4.Crypt(entry, 16, entry);
    }
    return VhString(reinterpret_cast<const char*>(entry), 16, true);
}

VhString PDFStandardSecurityHandler::UnsupportedReason() const
{
    if (m_Encrypt.GetType() != PDFObjDict) return "the Encrypt entry is no dictionary";
    const PDFObj filter = m_Encrypt.DictLookup(PDFKeyFilter()).Fetch();
    if (filter.GetType() == PDFObjName && !VhStrEqual(filter.GetName(), "Standard"))
        return VhString("security handler /") + filter.GetName();
    if (m_V == 5) return "/V 5 (AES-256)";
    if (m_V != 1 && m_V != 2 && m_V != 4) return VhString::Format("/V %d", m_V);
    if (m_R < 2 || m_R > 4) return VhString::Format("/R %d", m_R);
    // Keys are taken from a 16-byte digest, so longer or ragged lengths cannot be honoured.
    if (m_R >= 3 && (m_Length % 8 != 0 || m_Length < 40 || m_Length > 128))
        return VhString::Format("a key /Length of %d bits", m_Length);
    if (StringEntry(PDFKeyU()).Length() < 32 || StringEntry(PDFKeyO()).Length() < 32)
        return "an /O or /U entry shorter than 32 bytes";
    const bool aes =
        GetCipherMethod(true) == PDFKeyAESV2() || GetCipherMethod(false) == PDFKeyAESV2();
    if (aes && std::min(KeyBytes() + 5, 16) != 16)
        return VhString::Format("AES with a key of %d bytes", std::min(KeyBytes() + 5, 16));
    return VhString();
}

bool PDFStandardSecurityHandler::CheckUserPassword(const VhString& password) const
{
    if (!UnsupportedReason().IsEmpty()) return false;
    const VhString user = StringEntry(PDFKeyU());
    const VhString expected = m_R < 3 ? ComputeUserEntryR2(password) : ComputeUserEntryR3(password);
    return std::memcmp(expected.CStr(), user.CStr(), 16) == 0;
}

VhString PDFStandardSecurityHandler::ComputeObjectKey(const VhString& fileKey, int32_t number,
                                                      int32_t generation, bool aes)
{
    VhMD5Context context;
    VhMD5Init(&context);
    VhMD5Update(&context, fileKey.CStr(), uint32_t(fileKey.Length()));
    const uint8_t suffix[5] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                               uint8_t(generation), uint8_t(generation >> 8)};
    VhMD5Update(&context, suffix, 5);
    if (aes) VhMD5Update(&context, AESSalt, 4);
    uint8_t digest[16];
    VhMD5Final(digest, &context);
    return VhString(reinterpret_cast<const char*>(digest), std::min(fileKey.Length() + 5, 16),
                    true);
}

const char* PDFStandardSecurityHandler::GetCipherMethod(bool stream) const
{
    if (m_V != 4) return PDFKeyV2();
    if (m_Encrypt.GetType() != PDFObjDict) return nullptr;
    const PDFObj name = m_Encrypt.DictLookup(stream ? PDFKeyStmF() : PDFKeyStrF()).Fetch();
    if (name.GetType() != PDFObjName || name.IsName(PDFKeyIdentity())) return nullptr;
    const PDFObj filters = m_Encrypt.DictLookup(PDFKeyCF()).Fetch();
    if (filters.GetType() != PDFObjDict) return PDFKeyV2();
    const PDFObj filter = filters.DictLookup(name.GetName()).Fetch();
    if (filter.GetType() != PDFObjDict) return nullptr;
    const PDFObj method = filter.DictLookup(PDFKeyCFM()).Fetch();
    if (method.IsName(PDFKeyV2())) return PDFKeyV2();
    if (method.IsName(PDFKeyAESV2())) return PDFKeyAESV2();
    return nullptr;
}

bool PDFStandardSecurityHandler::EncryptsMetadata() const
{
    return m_Encrypt.GetType() != PDFObjDict ||
           !m_Encrypt.DictLookup(PDFKeyEncryptMetadata()).IsBool(false);
}

bool PDFStandardSecurityHandler::Authenticate(const VhString& candidatePasswords)
{
    VhString password;
    bool passed = CheckUserPassword(password);
    for (int32_t position = 0; !passed && position < candidatePasswords.Length();)
    {
        password = candidatePasswords.NextToken(position, true, PasswordSeparators).Unquoted();
        passed = !password.IsEmpty() && CheckUserPassword(password);
    }
    if (!passed) return false;
    m_Authenticated = true;
    m_Password = password;
    m_FileKey = ComputeFileKey(password);
    return true;
}

VhFilter* PDFStandardSecurityHandler::MakeCipherFilter(int32_t number, int32_t generation,
                                                       bool stream, bool encrypt)
{
    if (!m_Authenticated) return nullptr;
    const char* method = GetCipherMethod(stream);
    if (!method) return nullptr;
    const bool aes = method == PDFKeyAESV2();
    const VhString key = ComputeObjectKey(m_FileKey, number, generation, aes);
    if (!aes) return new RC4Decode(key);
    if (encrypt) return new AESEncode(key, VhString());
    return new AESDecode(key);
}

PDFSecurityHandler* PDFMakeStandardSecurityHandler(PDFDoc& doc)
{
    auto handler = std::make_unique<PDFStandardSecurityHandler>();
    handler->Setup(doc.GetEncrypt(), doc.GetID());
    handler->Authenticate(doc.GetCandidatePasswords());
    return handler.release();
}

void PDFInstallSecurityHooks()
{
    // Interned before any document is read, so that its names share these pointers.
    for (const char* (*key)() :
         {PDFKeyV, PDFKeyR, PDFKeyO, PDFKeyU, PDFKeyP, PDFKeyLength, PDFKeyEncryptMetadata,
          PDFKeyStmF, PDFKeyStrF, PDFKeyCF, PDFKeyCFM, PDFKeyIdentity, PDFKeyV2, PDFKeyAESV2})
        key();
    PDFStreamHooks hooks = PDFGetStreamHooks();
    hooks.securityHandler = PDFMakeStandardSecurityHandler;
    PDFSetStreamHooks(hooks);
}
