#pragma once

#include "PDFObj.h"
#include "PDFStandardSecurityHandler.h"
#include "PDFXRefTable.h"

#include "VhObject.h"
#include "VhString.h"

#include <cstdint>

class VhFilter;
class VhStream;

// One PDF document in memory: the cross-reference table that maps object numbers to values, and
// the trailer's Root and Info. Every value stored in the table belongs to the document.
class PDFDoc : public VhObject
{
public:
    PDFDoc();
    ~PDFDoc() override;
    PDFDoc(const PDFDoc&) = delete;
    PDFDoc& operator=(const PDFDoc&) = delete;

    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    // Forgets and frees everything loaded or created.
    void Close();
    const VhString& GetVersion() const { return m_Version; }
    void SetVersion(const VhString& version) { m_Version = version; }
    // Set when an entry is marked modified.
    bool IsModified() const { return m_Modified; }

    PDFXRefTable& GetXRefTable() { return m_XRef; }
    const PDFXRefTable& GetXRefTable() const { return m_XRef; }

    // Null without a catalog.
    PDFObj GetRoot();
    void SetRoot(const PDFObj& ref);
    // Made (an empty indirect dictionary) on first use.
    PDFObj GetInfo();

    // Stores the value under the number (0: the next one, two beyond the last) and returns the
    // reference to it.
    PDFObj AddObject(const PDFObj& value, int32_t number = 0, int32_t generation = 0);
    // A reference frees its number (with the generation raised) and the object it designates.
    void DeleteObject(const PDFObj& value, bool recursive);
    // Null for a number that is undefined, free or beyond the table.
    PDFObj GetObject(int32_t number);
    bool ObjectExists(int32_t number) const;
    void SetObjectModified(int32_t number, bool modified);
    // Null for a number that is undefined or beyond the table.
    PDFObj GetReference(int32_t number);

    // Values of this document; makeIndirect stores them and returns the reference.
    PDFObj NewArray(bool makeIndirect, int32_t capacity);
    PDFObj NewDict(bool makeIndirect, int32_t sizeHint = 0);
    PDFObj NewInt(bool makeIndirect, int32_t value);
    PDFObj NewName(bool makeIndirect, const char* name, bool slash = true);
    PDFObj NewString(bool makeIndirect, const VhString& bytes);
    // A stream over data in source at position (-1: where the source stands). A dictionary of
    // another type is replaced by an empty one; without Length the stream gets an indirect -1
    // that the writer patches. adopt hands over the caller's reference, also when it throws.
    PDFObj NewStream(bool makeIndirect, VhStream* source, bool adopt, int64_t position,
                     bool encoded, const PDFObj& dict, bool copyDict, int32_t creatorValue,
                     bool copyData);

    // A deep copy of a value of any document into this one. follow copies what references
    // designate, once each per call; keepDirect keeps a copied top-level reference direct.
    PDFObj CopyObject(const PDFObj& value, bool follow, bool keepDirect, bool strict,
                      bool loadData);

    // Encryption of a document read from a file. Takes over the trailer's Encrypt and ID values
    // (a reference, or a direct value the document then owns), sets the security handler up and
    // tries the empty password, then each candidate password. A document no password opens
    // keeps its strings and streams as stored.
    void InitSecurity(const PDFObj& encrypt, const PDFObj& id);
    // Passwords tried after the empty one, separated by ";", ",", blanks or line ends; quotes
    // allowed.
    void SetCandidatePasswords(const VhString& passwords) { m_Passwords = passwords; }
    bool IsSecurityInitialised() const { return m_SecurityInitialised; }
    bool IsAuthenticated() const { return m_Authenticated; }
    const PDFObj& GetEncrypt() const { return m_Encrypt; }
    const PDFObj& GetID() const { return m_ID; }
    const PDFStandardSecurityHandler& GetSecurityHandler() const { return m_Security; }
    // A new cipher filter (the caller releases it) for the strings or the stream of an object,
    // decrypting or encrypting; null when none applies.
    VhFilter* MakeCipherFilter(int32_t number, int32_t generation, bool stream, bool decode);
    // Decrypts the strings of an indirect object just read and ties a stream's data to its
    // number and generation, so that they are decrypted when read.
    void DecryptObject(const PDFObj& value, int32_t number, int32_t generation);
    // Runs every string inside value through the cipher (restarted per string); references
    // are not followed. PDF error 22 when the document is not authenticated.
    void DecryptStrings(const PDFObj& value, VhFilter* cipher);

private:
    // Frees the Encrypt and ID values unless they are references.
    void FreeSecurityValues();
    PDFObj Own(const PDFObj& value);
    PDFObj MakeIndirect(const PDFObj& value, bool makeIndirect);

    PDFXRefTable m_XRef;
    int32_t m_RootNumber = 0;
    bool m_Modified = false;
    PDFObj m_Info;
    VhString m_Version = "1.4";

    PDFObj m_Encrypt;
    PDFObj m_ID;
    PDFStandardSecurityHandler m_Security;
    VhString m_FileKey;
    VhString m_Passwords;
    VhString m_Password;
    bool m_SecurityInitialised = false;
    bool m_Authenticated = false;
};

// Installs the documents' stream decryption as the stream records' cipher hook, keeping the
// other hooks.
void PDFInstallSecurityHooks();
