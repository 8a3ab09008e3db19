#pragma once

#include "PDFObj.h"
#include "PDFSecurityHandler.h"

#include "VhString.h"

#include <cstdint>

class PDFDoc;

// The standard security handler of PDF files protected with RC4 or AES-128 (V 1, 2 and 4,
// R 2 to 4): the file key of a user password, its check against U, and the key of each object.
// Only the user password is checked; the owner password is never needed for reading.
class PDFStandardSecurityHandler : public PDFSecurityHandler
{
public:
    PDFStandardSecurityHandler() = default;
    ~PDFStandardSecurityHandler() override = default;
    PDFStandardSecurityHandler(const PDFStandardSecurityHandler&) = delete;
    PDFStandardSecurityHandler& operator=(const PDFStandardSecurityHandler&) = delete;

    // Keeps both values (the caller keeps them alive) and reads R, Length and V; entries that are
    // missing or no number keep their defaults 2, 40 and 0.
    virtual void Setup(const PDFObj& encrypt, const PDFObj& id);

    VhString ComputeFileKey(const VhString& password) const;
    // The U entry a password gives: 32 bytes for R 2, 16 for R 3 and 4.
    VhString ComputeUserEntryR2(const VhString& password) const;
    VhString ComputeUserEntryR3(const VhString& password) const;
    // False also for a dictionary this handler cannot read as it should (UnsupportedReason).
    bool CheckUserPassword(const VhString& password) const;
    // Not empty for a Filter other than Standard, V other than 1, 2 or 4 (V 5 is AES-256), R
    // other than 2 to 4, a key Length (R 3 and 4) not a multiple of 8 in 40 .. 128, O or U
    // shorter than 32 bytes, or an AES method with an object key of other than 16 bytes.
    VhString UnsupportedReason() const override;
    static VhString ComputeObjectKey(const VhString& fileKey, int32_t number, int32_t generation,
                                     bool aes);

    // Tries the empty password, then each of the candidates (separated by ";", ",", blanks or
    // line ends; quotes allowed) and keeps the file key of the first that passes.
    bool Authenticate(const VhString& candidatePasswords);
    bool IsAuthenticated() const override { return m_Authenticated; }
    const VhString& GetFileKey() const { return m_FileKey; }
    // RC4 both ways, or AES (a fresh IV for each encryption) as the crypt filter of strings or
    // streams says; null when they are stored plain or no password passed.
    VhFilter* MakeCipherFilter(int32_t number, int32_t generation, bool stream,
                               bool encrypt) override;

    // The method (PDFKeyV2 or PDFKeyAESV2) of the crypt filter for streams or strings; null when
    // they are stored as they are ("Identity", "None" or a method this handler does not know).
    const char* GetCipherMethod(bool stream) const;
    // False when EncryptMetadata is the boolean false: metadata streams stay plain.
    bool EncryptsMetadata() const override;

    int32_t GetRevision() const { return m_R; }
    int32_t GetKeyLength() const { return m_Length; }
    int32_t GetVersion() const { return m_V; }

private:
    // Bytes of the file key: 5 for R 2, Length / 8 otherwise, never beyond the 16 of a digest.
    int32_t KeyBytes() const;
    // The first string of the ID array, at most 1024 bytes; empty without one.
    VhString FirstID() const;
    VhString StringEntry(const char* key) const;

    PDFObj m_Encrypt;
    PDFObj m_ID;
    int32_t m_R = 2;
    int32_t m_Length = 40;
    int32_t m_V = 0;
    VhString m_FileKey;
    VhString m_Password;
    bool m_Authenticated = false;
};

// The handler of a document's Encrypt dictionary and ID (the reader's security factory), tried
// with the empty password and the document's candidates. The document owns it.
PDFSecurityHandler* PDFMakeStandardSecurityHandler(PDFDoc& doc);
// Installs that factory as the documents' security hook, keeping the other hooks.
void PDFInstallSecurityHooks();
