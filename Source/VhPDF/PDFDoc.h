#pragma once

#include "PDFNamePool.h"
#include "PDFObj.h"
#include "PDFXRefTable.h"

#include "VhObject.h"
#include "VhString.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class PDFSecurityHandler;
struct VhMD5Context;
class VhFilter;
class VhStream;

// Options of PDFDoc::Save.
enum PDFSaveOption : int32_t
{
    // NUL bytes in literal strings as \000.
    PDFSaveEscapeNul = 1,
    // "_Vh_PIXMAP" entries are written and their streams take their data from the pixel file.
    PDFSavePixMaps = 2,
    // Only the modified objects, appended to the file the document was read from.
    PDFSaveIncremental = 4,
    // The written objects stay marked modified.
    PDFSaveKeepModified = 8,
};

// Where the tokens of PDFDoc::ReadObject are asked to be of a kind.
constexpr int32_t PDFAnyType = 0;

// One PDF document in memory: the cross-reference table that maps object numbers to values, and
// the trailer's Root and Info. Every value stored in the table belongs to the document.
class PDFDoc : public VhObject
{
public:
    PDFDoc();
    ~PDFDoc() override;
    PDFDoc(const PDFDoc&) = delete;
    PDFDoc& operator=(const PDFDoc&) = delete;

    VH_CAST_CLASS(PDFDoc, VhObject)

    // Forgets and frees everything loaded or created, and the file.
    void Close();

    // Reads a file through its cross-reference data, or with sequential every object from start
    // to end. The input must seek, also from the end; adopt hands over the caller's reference.
    // loadAll reads every object at once and lets the input go.
    void Open(VhStream* input, bool adopt, bool loadAll, bool sequential);
    // Reads every object from start to end; takes over one reference to input.
    void ScanFile(VhStream* input);
    // One value (a stream with its data) from a text.
    PDFObj ParseObject(const VhString& text);

    // One token: false at the end of the input unless eofIsError. expectedType 0 takes any kind;
    // raw gives every token as the string of its bytes.
    bool ReadObject(VhStream& input, PDFObj& value, int32_t expectedType, bool eofIsError,
                    bool raw);
    // One complete value with arrays, dictionaries and references formed.
    PDFObj ReadValue(VhStream& input, bool eofIsError, bool& gotValue);
    // The dictionary, or the stream made of it when "stream" follows. searchEnd finds the data's
    // end by "endstream" instead of trusting Length; loadNow copies the data into memory.
    PDFObj ReadStreamBody(VhStream& input, const PDFObj& dict, bool loadNow, bool searchEnd);
    PDFObj ReadValueWithStream(VhStream& input, bool loadNow);
    // The object whose header starts at the input position (number, generation, obj), stored under
    // expectedNumber (-1: its own number); null when the position holds another object.
    PDFObj ReadIndirectObject(VhStream& input, int32_t expectedNumber);
    // The document's copy of a name read from its file (see PDFNamePool).
    const char* InternName(const char* name) { return m_Names.Intern(name); }
    // The pointer under which the document stores the text of key.
    const char* CanonicalName(const char* key) const;

    // Writes the whole document, or with PDFSaveIncremental the update of the file it was read
    // from, at the output's position. plain writes without encryption this once.
    void Save(VhStream* output, int32_t options, bool plain);
    void WriteObject(VhStream& output, const PDFObj& value, int32_t indent, int32_t options);
    // Where the file's last cross-reference section lies; 0 for a document not read from a file.
    int64_t GetStartXRefPosition() const { return m_StartXRef; }

    PDFObj GetEncrypt() const { return m_Encrypt; }
    PDFObj GetID() const { return m_ID; }
    // Passwords tried after the empty one, separated by blanks, commas, semicolons or line ends.
    const VhString& GetCandidatePasswords() const { return m_CandidatePasswords; }
    void SetCandidatePasswords(const VhString& passwords) { m_CandidatePasswords = passwords; }
    bool IsSecurityInitialised() const { return m_SecurityInitialised; }
    bool IsAuthenticated() const;
    // PDF error 22 when only a password is missing, 17 with the reason when the handler cannot
    // open the document at all.
    [[noreturn]] void ThrowLocked() const;
    bool IsSaving() const { return m_Saving; }
    // A cipher for the strings and streams of object (number, generation), or null: no handler,
    // not authenticated, or the object that holds the Encrypt dictionary.
    VhFilter* MakeCipherFilter(int32_t number, int32_t generation, bool stream, bool encrypt);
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

private:
    PDFObj Own(const PDFObj& value);
    PDFObj MakeIndirect(const PDFObj& value, bool makeIndirect);

    PDFObj ReadValueAt(VhStream& input, bool eofIsError, bool& gotValue, int32_t depth);
    PDFObj ClassifyToken(int32_t kind, int32_t expectedType, bool raw);
    void ReadFileStructure(bool loadAll);
    // Each reads one section at the input position and gives the position of the previous one,
    // -1 at the end of the chain.
    int64_t ReadXRefSection();
    int64_t ReadXRefTable();
    int64_t ReadXRefStream();
    void TakeTrailer(const PDFObj& trailer);
    // Puts a trailer entry (Info, Encrypt, ID) in place, freeing the value it held directly.
    static void ReplaceTrailerEntry(PDFObj& entry, const PDFObj& value);
    // Throws on a cross-reference position already read, which would make the chain a loop.
    void EnterSection(int64_t position);
    PDFObj LoadObject(int32_t number);
    // Stores a value read from the file, freeing the one it replaces; frees it when that fails.
    void StoreObject(const PDFObj& value, int32_t number, int32_t generation);
    void ScanTrailer(VhStream& input);
    void LoadObjectStream(int32_t number);
    void InitSecurity();
    void DecryptObject(const PDFObj& value, int32_t number, int32_t generation);
    void DecryptStrings(const PDFObj& value, int32_t number, int32_t generation);
    // contents: the digest of the bytes written so far, which the file identifier is made of.
    void WriteFile(VhStream& output, int32_t options, const VhMD5Context& contents);
    void WriteString(VhStream& output, const PDFObj& value, int32_t options);
    void WriteDict(VhStream& output, const PDFObj& dict, int32_t indent, int32_t options,
                   bool ofStream);
    void WriteStream(VhStream& output, const PDFObj& value, int32_t indent, int32_t options);
    void ReleaseSource();

    VhStream* m_Source = nullptr;
    PDFObj m_Encrypt;
    PDFObj m_ID;
    int32_t m_SectionsRead = 0;
    std::set<int64_t> m_SectionsSeen;
    // Object streams being loaded, one inside another.
    std::set<int32_t> m_StreamsLoading;
    std::string m_Token;
    PDFNamePool m_Names;
    std::unique_ptr<PDFSecurityHandler> m_Security;
    VhString m_CandidatePasswords;
    bool m_SecurityInitialised = false;
    bool m_EncryptOnWrite = false;
    // A save reads the cipher text of a file no password opened, to write it back as it was.
    bool m_Saving = false;
    int32_t m_CurrentObject = -1;
    int64_t m_StartXRef = 0;
    // Where a direct Length of -1 was left blank in the stream being written.
    int64_t m_LengthPlaceholder = -1;

    PDFXRefTable m_XRef;
    int32_t m_RootNumber = 0;
    bool m_Modified = false;
    PDFObj m_Info;
    VhString m_Version = "1.4";
};
