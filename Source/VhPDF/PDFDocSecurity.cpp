#include "PDFDoc.h"

#include "PDFCipherFilter.h"
#include "PDFError.h"
#include "PDFKeys.h"
#include "PDFStreamHooks.h"

#include "VhBuffer.h"
#include "VhObjectPtr.h"

namespace
{

constexpr const char* PasswordSeparators = ";,\n\r \t";

VhFilter* StreamCipher(PDFDoc& doc, int32_t number, int32_t generation)
{
    return doc.MakeCipherFilter(number, generation, true, true);
}

bool IsStreamOfType(const PDFObj& value, const char* type)
{
    return value.GetType() == PDFObjStream && value.DictLookup(PDFKeyType()).IsName(type);
}

} // namespace

void PDFDoc::FreeSecurityValues()
{
    if (!m_Encrypt.IsRef()) m_Encrypt.Free(true);
    if (!m_ID.IsRef()) m_ID.Free(true);
    m_Encrypt = PDFObj();
    m_ID = PDFObj();
}

void PDFDoc::InitSecurity(const PDFObj& encrypt, const PDFObj& id)
{
    m_SecurityInitialised = false;
    FreeSecurityValues();
    m_Encrypt = Own(encrypt);
    m_ID = Own(id);
    if (m_Encrypt.Fetch().IsNull()) return;
    m_Security.Setup(m_Encrypt, m_ID);
    if (!m_Authenticated)
    {
        VhString password;
        bool passed = m_Security.CheckUserPassword(password);
        for (int32_t position = 0; !passed && position < m_Passwords.Length();)
        {
            password = m_Passwords.NextToken(position, true, PasswordSeparators).Unquoted();
            passed = !password.IsEmpty() && m_Security.CheckUserPassword(password);
        }
        if (passed)
        {
            m_Authenticated = true;
            m_Password = password;
            m_FileKey = m_Security.ComputeFileKey(password);
        }
    }
    m_SecurityInitialised = true;
}

VhFilter* PDFDoc::MakeCipherFilter(int32_t number, int32_t generation, bool stream, bool decode)
{
    if (!m_SecurityInitialised || !m_Authenticated) return nullptr;
    // The Encrypt dictionary's own strings are stored plain; a direct one has no number to skip.
    if (m_Encrypt.IsRef() && number == m_Encrypt.GetObjectNumber()) return nullptr;
    const char* method = m_Security.GetCipherMethod(stream);
    if (!method) return nullptr;
    const bool aes = method == PDFKeyAESV2();
    const VhString key =
        PDFStandardSecurityHandler::ComputeObjectKey(m_FileKey, number, generation, aes);
    if (!aes) return new RC4Decode(key);
    if (decode) return new AESDecode(key);
    return new AESEncode(key, VhString());
}

void PDFDoc::DecryptObject(const PDFObj& value, int32_t number, int32_t generation)
{
    if (!m_SecurityInitialised || !m_Authenticated) return;
    if (!m_Security.EncryptsMetadata() && IsStreamOfType(value, PDFKeyMetadata())) return;
    // Cross-reference streams are never encrypted.
    if (IsStreamOfType(value, PDFKeyXRef())) return;
    const VhObjectPtr<VhFilter> cipher(MakeCipherFilter(number, generation, false, true), true);
    if (cipher.Get()) DecryptStrings(value, cipher.Get());
    if (value.GetType() == PDFObjStream)
        value.SetStreamCryptRef(PDFObj::NewRef(number, generation, this));
}

void PDFDoc::DecryptStrings(const PDFObj& value, VhFilter* cipher)
{
    switch (value.GetType())
    {
    case PDFObjString:
    {
        if (!m_Authenticated) VhThrowPDFError(PDFErrPasswordRequired, VhString());
        VhString bytes;
        value.GetString(bytes);
        cipher->Attach(new VhBuffer(bytes.CStr(), uint32_t(bytes.Length())), true);
        const VhObjectPtr<VhBuffer> plain(new VhBuffer(), true);
        VhCopyStream(*cipher, *plain, 0, 1024);
        cipher->Detach();
        value.SetString(plain->ToString());
        break;
    }
    case PDFObjDict:
    case PDFObjStream:
        for (int32_t position = value.DictBegin(); value.DictValid(position);
             position = value.DictNext(position))
            DecryptStrings(value.DictValueAt(position), cipher);
        break;
    case PDFObjArray:
        for (int32_t index = 0; index < value.ArrayCount(); ++index)
            DecryptStrings(value.ArrayGet(index), cipher);
        break;
    default:
        break;
    }
}

void PDFInstallSecurityHooks()
{
    PDFStreamHooks hooks = PDFGetStreamHooks();
    hooks.cipherFilter = StreamCipher;
    PDFSetStreamHooks(hooks);
}
