#pragma once

#include "PDFObj.h"

#include "VhBlockArray.h"

#include <cstdint>

// Flags of a cross-reference entry.
enum PDFXRefFlag : int32_t
{
    // A section or AddObject has spoken for the number.
    PDFXRefDefined = 1,
    // The value field is valid.
    PDFXRefLoaded = 2,
    // The object can be read from the source file.
    PDFXRefInFile = 4,
    PDFXRefFree = 8,
    // To be written by an incremental update.
    PDFXRefModified = 16,
};

struct PDFXRefEntry
{
    PDFObj value;
    int32_t generation = 0;
    int32_t flags = 0;
    // Where the object header lies in the file, or its index inside its object stream.
    int64_t position = 0;
    // The object stream that holds a compressed object; 0 for the others.
    int32_t objectStream = 0;

    bool Has(int32_t flag) const { return (flags & flag) != 0; }
};

// One entry per object number, in blocks of 1024 so that growing never moves an entry. Looking a
// number up never grows the table: only Grow does, and never beyond PDF's own limit.
class PDFXRefTable
{
public:
    // Entries 0 .. 8388606: the most a PDF file can number.
    static constexpr int32_t kMaxCount = 8388607;

    PDFXRefTable();
    PDFXRefTable(const PDFXRefTable&) = delete;
    PDFXRefTable& operator=(const PDFXRefTable&) = delete;

    int32_t GetCount() const { return m_Entries.GetCount(); }
    // Back to two entries: 0 the head of the free list, 1 without flags.
    void Reset();
    // The table holds at least count entries afterwards; PDF error 11 beyond the limit.
    void Grow(int64_t count);

    // The entry of the number, null beyond the table; VhIndexError for a negative number.
    PDFXRefEntry* Find(int32_t number);
    const PDFXRefEntry* Find(int32_t number) const;
    // The entry of the number, growing the table to reach it.
    PDFXRefEntry& At(int32_t number);

    // Null beyond the table.
    PDFObj GetValue(int32_t number) const;
    // 0 beyond the table.
    int32_t GetGeneration(int32_t number) const;
    int32_t GetFlags(int32_t number) const;
    // The first free number after the given one; 0 when there is none.
    int32_t NextFree(int32_t number) const;

private:
    // The block array hands out writable slots only.
    mutable VhBlockArray<PDFXRefEntry> m_Entries;
};
