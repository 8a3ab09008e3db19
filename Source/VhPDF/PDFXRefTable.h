#pragma once

#include "PDFObj.h"

#include "VhBlockArray.h"

#include <cstdint>
#include <vector>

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
// A block is stored only once one of its entries is written: a few bytes of file may number an
// object 8 000 000, and the numbers below it must not cost memory until something fills them.
class PDFXRefTable
{
public:
    // Entries 0 .. 8388606: the most a PDF file can number.
    static constexpr int32_t kMaxCount = 8388607;
    static constexpr int32_t kBlockSize = 1024;

    PDFXRefTable();
    PDFXRefTable(const PDFXRefTable&) = delete;
    PDFXRefTable& operator=(const PDFXRefTable&) = delete;

    int32_t GetCount() const { return m_Count; }
    // The entries that take memory: whole blocks, stored when first written.
    int32_t GetStoredCount() const { return m_Entries.GetCount(); }
    // Back to two entries: 0 the head of the free list, 1 without flags.
    void Reset();
    // The table holds at least count entries afterwards; PDF error 11 beyond the limit.
    void Grow(int64_t count);
    // Entries first .. end - 1 become free, growing the table to reach them.
    void MarkFree(int32_t first, int32_t end);

    // The entry of the number, null beyond the table; VhIndexError for a negative number.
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
    // Where a block of numbers keeps its entries: an index into m_Entries' blocks, or one of these
    // for a block not stored yet.
    static constexpr int32_t kEmptyBlock = -1;
    static constexpr int32_t kFreeBlock = -2;

    int32_t m_Count = 0;
    std::vector<int32_t> m_Blocks;
    // The block array hands out writable slots only.
    mutable VhBlockArray<PDFXRefEntry> m_Entries;
};
