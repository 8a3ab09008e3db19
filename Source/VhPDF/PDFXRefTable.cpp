/*
 * Keeps cross-reference entries in two levels: the number's block picks a slot in m_Blocks, which
 * either points to 1024 stored entries in m_Entries or holds a negative marker for a block that
 * reads as empty or free throughout. Reads answer a marker with a shared constant entry, while At
 * stores the block before handing out a writable one.
 */
#include "PDFXRefTable.h"

#include "PDFError.h"

#include "VhError.h"

namespace
{
// What the entries of a block not stored yet read as.
const PDFXRefEntry& EmptyEntry()
{
    static const PDFXRefEntry entry;
    return entry;
}

const PDFXRefEntry& FreeEntry()
{
    static const PDFXRefEntry entry{PDFObj(), 0, PDFXRefFree};
    return entry;
}
} // namespace

PDFXRefTable::PDFXRefTable()
{
    m_Entries.SetBlockSize(kBlockSize);
    Reset();
}

void PDFXRefTable::Reset()
{
    // Dropping every block first gives fresh, all-zero entries.
    m_Entries.SetCount(0);
    m_Blocks.clear();
    m_Count = 0;
    Grow(2);
    PDFXRefEntry& head = At(0);
    head.flags = PDFXRefFree;
    head.generation = 65535;
}

void PDFXRefTable::Grow(int64_t count)
{
    if (count <= m_Count) return;
    if (count > kMaxCount)
        VhThrowPDFError(PDFErrSyntax,
                        VhString::Format("Object number %lld beyond the limit %d",
                                         static_cast<long long>(count - 1), kMaxCount - 1));
    m_Count = static_cast<int32_t>(count);
    // Rounds up to whole blocks: a count of 1025 gives two slots.
    m_Blocks.resize(size_t((count + kBlockSize - 1) / kBlockSize), kEmptyBlock);
}

void PDFXRefTable::MarkFree(int32_t first, int32_t end)
{
    if (first < 0) VH_THROW(VhIndexError);
    if (end <= first) return;
    Grow(end);
    // With nothing stored there yet, freeing 1000 to 3099 writes entries 1000-1023, marks blocks 1
    // and 2 whole, then writes 3072-3099 singly.
    for (int32_t i = first; i < end;)
    {
        int32_t& slot = m_Blocks[size_t(i / kBlockSize)];
        // A whole block not stored yet turns free without being stored.
        if (i % kBlockSize == 0 && end - i >= kBlockSize && slot < 0)
        {
            slot = kFreeBlock;
            i += kBlockSize;
            continue;
        }
        At(i).flags |= PDFXRefFree;
        ++i;
    }
}

const PDFXRefEntry* PDFXRefTable::Find(int32_t number) const
{
    if (number < 0) VH_THROW(VhIndexError);
    if (number >= m_Count) return nullptr;
    const int32_t slot = m_Blocks[size_t(number / kBlockSize)];
    // The result is the shared entry, so a pointer kept from here does not show what At writes
    // later.
    if (slot == kEmptyBlock) return &EmptyEntry();
    if (slot == kFreeBlock) return &FreeEntry();
    return &m_Entries.At(slot * kBlockSize + number % kBlockSize);
}

PDFXRefEntry& PDFXRefTable::At(int32_t number)
{
    if (number < 0) VH_THROW(VhIndexError);
    // Must come before the slot reference is taken, since resizing m_Blocks can move it.
    Grow(int64_t(number) + 1);
    int32_t& slot = m_Blocks[size_t(number / kBlockSize)];
    if (slot < 0)
    {
        const bool free = slot == kFreeBlock;
        // Blocks are stored in order of first write. If 5000 is written right after Reset, its
        // block 4 becomes stored block 1.
        const int32_t stored = m_Entries.GetCount() / kBlockSize;
        m_Entries.SetCount((stored + 1) * kBlockSize);
        slot = stored;
        if (free)
            for (int32_t i = 0; i < kBlockSize; ++i)
                m_Entries.At(stored * kBlockSize + i).flags = PDFXRefFree;
    }
    return m_Entries.At(slot * kBlockSize + number % kBlockSize);
}

PDFObj PDFXRefTable::GetValue(int32_t number) const
{
    const PDFXRefEntry* entry = Find(number);
    return entry ? entry->value : PDFObj();
}

int32_t PDFXRefTable::GetGeneration(int32_t number) const
{
    const PDFXRefEntry* entry = Find(number);
    return entry ? entry->generation : 0;
}

int32_t PDFXRefTable::GetFlags(int32_t number) const
{
    const PDFXRefEntry* entry = Find(number);
    return entry ? entry->flags : 0;
}

int32_t PDFXRefTable::NextFree(int32_t number) const
{
    for (int32_t i = number < 0 ? 0 : number + 1; i < m_Count;)
    {
        const int32_t slot = m_Blocks[size_t(i / kBlockSize)];
        // Empty blocks are skipped whole, so gaps cost one step per 1024 numbers.
        if (slot == kEmptyBlock)
        {
            i = (i / kBlockSize + 1) * kBlockSize;
            continue;
        }
        if (Find(i)->Has(PDFXRefFree)) return i;
        ++i;
    }
    return 0;
}
