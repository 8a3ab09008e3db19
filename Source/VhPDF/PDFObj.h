#pragma once

#include "VhString.h"

#include <cstdint>

class PDFDoc;
class VhStream;
struct PDFArrayRecord;
struct PDFDictRecord;
struct PDFStringRecord;
class PDFStreamRecord;

// Types of PDF values; the type field is read as a signed 5-bit number.
enum PDFObjType : int32_t
{
    PDFObjNull = 0,
    PDFObjInt = 1,
    PDFObjReal = 2,
    PDFObjBool = 3,
    PDFObjName = 4,
    PDFObjString = 5,
    PDFObjDict = 6,
    PDFObjArray = 7,
    PDFObjStream = 8,
    PDFObjRef = 15,
};

// "null", "int", ... "ref"; "?" for a number that is no type.
const char* PDFTypeName(int32_t type);

// Flags of OpenStream and WriteStreamData: bit 0 lets a stream read its data from a raster image.
constexpr int32_t PDFStreamAllowPixMap = 1;

// Modes of OpenStream.
enum PDFStreamMode : int32_t
{
    // The bytes as the dictionary's Filter describes them.
    PDFStreamEncoded = 0,
    // The bytes as stored.
    PDFStreamRaw = 1,
    // The plain bytes.
    PDFStreamDecoded = 2,
};

// The value of every PDF object: a type word, a payload (a scalar, an interned name, an object
// number or a pointer to a composite record) and the document that owns it. It is copied freely
// and counts no references: a composite record has exactly one holder and ends with Free.
class PDFObj
{
public:
    PDFObj() = default;

    static PDFObj Null() { return PDFObj(); }
    static PDFObj NewInt(int32_t value);
    static PDFObj NewReal(float value);
    // A real read from a file, written back with the same number of decimals (0 .. 1021).
    static PDFObj NewReal(float value, int32_t decimals);
    static PDFObj NewBool(bool value);
    // The name must be interned; slash says it was written with a leading "/".
    static PDFObj NewName(const char* name, bool slash = true);
    // length -1 reads up to a NUL byte.
    static PDFObj NewString(const char* bytes, int32_t length);
    // Shares the string's buffer.
    static PDFObj NewString(const VhString& bytes);
    static PDFObj NewArray(int32_t capacity);
    static PDFObj NewDict(int32_t sizeHint = 0);
    // A stream over data in source at position (-1: where the source stands). adopt hands over
    // the caller's reference; copy reads the dictionary's Length bytes into memory at once.
    static PDFObj NewStream(VhStream* source, bool adopt, int64_t position, bool encoded,
                            const PDFObj& dict, int32_t creatorValue, bool copy);
    // A reference to the object with that number in doc, which resolves it.
    static PDFObj NewRef(int32_t number, int32_t generation, PDFDoc* doc);

    // The type without resolving a reference.
    int32_t GetType() const;
    PDFDoc* GetDoc() const { return m_Doc; }
    void SetDoc(PDFDoc* doc) { m_Doc = doc; }
    bool IsRef() const { return GetType() == PDFObjRef; }
    // Whether a name was written with a leading "/".
    bool HasSlash() const;
    // Whether this is the bare word (a name written without "/"), as "obj" or "trailer".
    bool IsKeyword(const char* word) const;
    // The same type word and payload: the same scalar or the same record.
    bool IsSame(const PDFObj& other) const;

    // One level: a reference gives the object it designates (null when it has none), anything
    // else itself.
    PDFObj Fetch() const;

    bool IsNull() const;
    bool Exists() const;
    bool IsName(const char* name) const;
    bool IsBool(bool value) const;
    bool IsInt(int32_t value) const;

    // The typed getters follow a chain of references to its end.
    bool GetBool() const;
    // A real rounds half up (2.5 gives 3, -2.5 gives -2); one that no int holds is refused.
    int32_t GetInt() const;
    double GetReal() const;
    const char* GetName() const;
    int32_t GetObjectNumber() const;
    int32_t GetGeneration() const;
    void SetObjectNumber(int32_t number);
    void SetGeneration(int32_t generation);

    // The cipher text of a file no password opened is refused (PDF error 22 or 17) except to
    // a save of its document.
    void GetString(VhString& bytes) const;
    // Marks nothing modified; the bytes given are plain text.
    void SetString(const VhString& bytes) const;
    // Marks the bytes as cipher text no password opened.
    void LockString() const;
    int32_t StringLength() const;
    // At most size - 1 bytes and a NUL.
    char* CopyStringTo(char* buffer, int32_t size) const;
    bool IsHexString() const;
    // The decimals a real was read with, or -1 for one made in memory.
    int32_t GetRealDecimals() const;
    void SetHexString(bool hex) const;

    // The resolved value when it has the type; a stream asked for as a dictionary gives its
    // dictionary.
    PDFObj AsType(int32_t type) const;
    PDFObj GetStreamDict() const;
    [[noreturn]] void ThrowTypeError(int32_t expected) const;

    // Dictionaries, also a stream's dictionary, directly or through a reference. Positions run
    // from DictBegin while DictValid, in the byte order of the keys.
    int32_t DictCount() const;
    int32_t DictBegin() const { return 0; }
    int32_t DictNext(int32_t position) const { return position + 1; }
    bool DictValid(int32_t position) const;
    const char* DictKeyAt(int32_t position) const;
    PDFObj DictValueAt(int32_t position) const;
    // Keys are found by their interned pointer only.
    bool DictHasKey(const char* key) const;
    PDFObj DictLookup(const char* key) const;
    int32_t DictGetInt(const char* key, int32_t defaultValue) const;
    const char* DictGetName(const char* key, const char* defaultValue) const;
    // A null value removes the key. freeOld frees the value that goes unless it is a reference.
    void DictSet(const char* key, const PDFObj& value, bool freeOld) const;
    void DictRemove(const char* key, bool freeOld) const;

    int32_t ArrayCount() const;
    // Null outside 0 .. count - 1.
    PDFObj ArrayGet(int32_t index) const;
    void ArrayAppend(const PDFObj& value) const;
    // Grows the array with nulls up to index.
    void ArraySet(int32_t index, const PDFObj& value, bool freeOld) const;

    // The caller releases the stream.
    VhStream* OpenStream(int32_t mode, int32_t flags) const;
    void WriteStreamData(VhStream* output, bool encode, int32_t flags) const;
    // The indirect object whose number and generation key the decryption of the data.
    void SetStreamCryptRef(const PDFObj& ref) const;
    // A stream read from a file may not reach other files through its dictionary.
    void SetStreamFromFile() const;
    bool IsStreamFromFile() const;
    // Whether the stored bytes are in the form the Filter entry describes.
    bool IsStreamEncoded() const;
    // The value the stream's creator handed over; the library never reads it.
    int32_t GetStreamCreatorValue() const;

    // A deep copy made by the owning document for composite values.
    PDFObj Copy(bool follow, bool keepDirect) const;
    bool Equals(const PDFObj& other) const;
    // Destroys the record (and with recursive what it holds directly); references are never
    // followed. The payload becomes null.
    void Free(bool recursive);

    void SetOwner(const PDFObj& owner) const;
    void CheckUnowned() const;
    void AdoptChildren() const;
    // Climbs the owners of containers to the indirect object and marks it in its document.
    void SetModified(bool modified) const;
    VhString ToDebugText() const;

private:
    PDFObj(uint32_t typeWord, uint64_t payload, PDFDoc* doc)
        : m_TypeWord(typeWord), m_Payload(payload), m_Doc(doc)
    {
    }
    static PDFObj FromRecord(int32_t type, const void* record);

    // The end of a chain of references; a reference when the chain runs in a circle.
    PDFObj ResolveChain() const;
    // The document's own copy of the key text when it has one: names read from a file may have
    // been interned process-wide only later.
    const char* DocumentKey(const char* key) const;
    // PDF error 9 when placing value into this container would make it hold itself.
    void CheckNotAncestor(const PDFObj& value) const;
    // Frees (when asked, and unless it is a reference) or detaches a value leaving a container.
    static void LetGo(PDFObj old, bool freeOld);
    // The dictionary record of a dictionary, a stream or a reference to one; else PDF error 4.
    PDFDictRecord& DictRecord() const;
    // The array record of an array or a reference to one; else PDF error 5.
    PDFArrayRecord& ArrayRecord() const;
    // The stream record of a stream or a reference to one; else PDF error 6, or 15 without one.
    PDFStreamRecord& StreamRecord() const;
    // The string record of a string or a reference to one; else PDF error 8, or 15 without one.
    PDFStringRecord& StringRecord() const;
    void* RecordPointer() const
    {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(m_Payload));
    }

    uint32_t m_TypeWord = 0;
    uint64_t m_Payload = 0;
    PDFDoc* m_Doc = nullptr;
};
