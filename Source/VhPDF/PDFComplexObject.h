#pragma once

#include "PDFObj.h"

#include "VhDictionary.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhStream;

// The records that hold the contents of composite PDF values. Arrays and dictionaries know their
// owner, the one place that holds them: the container they sit in, or the reference of the
// indirect object they are.

struct PDFStringRecord
{
    VhString bytes;
    bool hex = false;
    // Cipher text of a file no password opened.
    bool locked = false;
};

struct PDFArrayRecord
{
    explicit PDFArrayRecord(int32_t capacity);

    // Null outside 0 .. count - 1.
    PDFObj Get(int32_t index) const;
    // Grows the store to index + 1 and the count with it, nulls in the gap.
    void Set(int32_t index, const PDFObj& value);

    PDFObj owner;
    int32_t count = 0;
    // At least count slots; those beyond count are reserved nulls.
    VhRefArray<PDFObj> elements;
};

struct PDFDictRecord
{
    PDFObj owner;
    // Keys in the byte order of their texts, found by interned pointer.
    VhDictionary<const char*, PDFObj> entries;
};

// A stream's dictionary and where its bytes are: in a file being read, in memory, or in another
// stream the creator gave.
class PDFStreamRecord
{
public:
    // Takes over the reference to source when adopt is set, also when it throws.
    PDFStreamRecord(VhStream* source, bool adopt, int64_t position, bool encoded,
                    const PDFObj& dict, int32_t creatorValue, bool copy);
    ~PDFStreamRecord();
    PDFStreamRecord(const PDFStreamRecord&) = delete;
    PDFStreamRecord& operator=(const PDFStreamRecord&) = delete;

    const PDFObj& GetDict() const { return m_Dict; }
    bool IsEncoded() const { return m_Encoded; }
    int32_t GetCreatorValue() const { return m_CreatorValue; }
    void SetCryptRef(const PDFObj& ref) { m_CryptRef = ref; }
    void SetFromFile() { m_FromFile = true; }
    bool IsFromFile() const { return m_FromFile; }

    // The caller releases the stream.
    VhStream* Open(int32_t mode, int32_t flags) const;
    void WriteData(VhStream& output, bool encode, int32_t flags) const;
    // Frees the dictionary through its document; the record itself is deleted by the caller.
    void FreeDict();

private:
    // The stored bytes with the filter entries that describe them; throws before making anything
    // when the data cannot be reached.
    VhStream* OpenData(const char*& filterKey, const char*& parmsKey) const;

    PDFObj m_Dict;
    VhStream* m_Source = nullptr;
    int64_t m_Position = -1;
    bool m_Encoded = false;
    int32_t m_CreatorValue = -1;
    PDFObj m_CryptRef;
    bool m_FromFile = false;
};
