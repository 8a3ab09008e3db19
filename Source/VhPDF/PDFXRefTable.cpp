#include "PDFXRefTable.h"

#include "PDFError.h"

#include "VhError.h"

PDFXRefTable::PDFXRefTable()
{
    m_Entries.SetBlockSize(1024);
    Reset();
}

void PDFXRefTable::Reset()
{
    // Dropping every block first gives fresh, all-zero entries.
    m_Entries.SetCount(0);
    m_Entries.SetCount(2);
    PDFXRefEntry& head = m_Entries.At(0);
    head.flags = PDFXRefFree;
    head.generation = 65535;
}

void PDFXRefTable::Grow(int64_t count)
{
    if (count <= GetCount()) return;
    if (count > kMaxCount)
        VhThrowPDFError(PDFErrSyntax,
                        VhString::Format("Object number %lld beyond the limit %d",
                                         static_cast<long long>(count - 1), kMaxCount - 1));
    m_Entries.SetCount(static_cast<int32_t>(count));
}

PDFXRefEntry* PDFXRefTable::Find(int32_t number)
{
    if (number < 0) VH_THROW(VhIndexError);
    return number < GetCount() ? &m_Entries.At(number) : nullptr;
}

const PDFXRefEntry* PDFXRefTable::Find(int32_t number) const
{
    if (number < 0) VH_THROW(VhIndexError);
    return number < GetCount() ? &m_Entries.At(number) : nullptr;
}

PDFXRefEntry& PDFXRefTable::At(int32_t number)
{
    if (number < 0) VH_THROW(VhIndexError);
    Grow(int64_t(number) + 1);
    return m_Entries.At(number);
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
    for (int32_t i = number < 0 ? 0 : number + 1; i < GetCount(); ++i)
        if (m_Entries.At(i).Has(PDFXRefFree)) return i;
    return 0;
}
