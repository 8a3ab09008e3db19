/*
 * Implements an ordered tree of text entries in which a path such as "a/b" names an entry of a
 * nested level. Getters walk the path with FindPath and fall back to a default, while path setters
 * use CreatePath, which adds missing parts; numbers and flags are stored as text. A large level
 * keeps a hash table of positions beside its entry list, so code that adds, removes or moves
 * entries must keep both in step. Nested levels and headers are reference counted. The sort
 * classes move entries through SwapEntries.
 */
#include "VhDataBase.h"

#include "VhError.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace
{
// One part of a key path: the bytes between two '/'.
struct PathPart
{
    const char* text;
    int32_t length;
    bool last;
};

// Walks the parts of a key path; one leading and one trailing '/' are ignored, so "" and "/" name
// the entry with the empty key.
class PathParts
{
public:
    explicit PathParts(const VhString& path) : m_Text(path.CStr()), m_End(path.Length())
    {
        // The second test uses the position already moved by the first, so "/" is stripped only
        // once. "/a/b/" leaves the range 1 to 4 and gives "a", then "b" as the last part; "a//b"
        // has an empty part in the middle.
        if (m_End > m_Pos && m_Text[0] == '/') ++m_Pos;
        if (m_End > m_Pos && m_Text[m_End - 1] == '/') --m_End;
    }

    // The part points into the path's own buffer and is not zero-terminated, so the path must
    // outlive it and its length must be used. Callers stop at the part marked last.
    PathPart Next()
    {
        int32_t end = m_Pos;
        while (end < m_End && m_Text[end] != '/')
            ++end;
        const PathPart part{m_Text + m_Pos, end - m_Pos, end >= m_End};
        m_Pos = end + 1;
        return part;
    }

private:
    const char* m_Text;
    int32_t m_Pos = 0;
    int32_t m_End;
};

bool KeyEquals(const VhString& key, const char* text, int32_t length)
{
    // The length is compared first, so a key that merely starts with the text does not match, and
    // memcmp is not called for empty keys.
    return key.Length() == length &&
           (length == 0 || std::memcmp(key.CStr(), text, size_t(length)) == 0);
}

// Below this many entries a search is quicker than keeping an index.
constexpr int32_t kIndexedFrom = 16;

VhString FormatDouble(double value, const char* format)
{
    VhString text;
    if (format) return text.SetDouble(value, format);
    return text.SetDouble(value).TrimTrailingZeros();
}
} // namespace

VhDBData::VhDBData(const VhString& key, const VhString& value) : m_Key(key), m_Value(value) {}

VhDBData::VhDBData(const VhDBData& other)
    : m_SubDataBase(other.m_SubDataBase), m_Key(other.m_Key), m_Value(other.m_Value)
{
    if (m_SubDataBase) m_SubDataBase->Retain();
}

// The nested data base changes owner without a change of its count; other is left with null, so
// its destructor releases nothing.
VhDBData::VhDBData(VhDBData&& other) noexcept
    : m_SubDataBase(std::exchange(other.m_SubDataBase, nullptr)), m_Key(std::move(other.m_Key)),
      m_Value(std::move(other.m_Value))
{
}

VhDBData& VhDBData::operator=(VhDBData&& other) noexcept
{
    if (this == &other) return *this;
    // Released after the move: the old nested data base may hold other.
    VhDataBase* old = std::exchange(m_SubDataBase, std::exchange(other.m_SubDataBase, nullptr));
    m_Key = std::move(other.m_Key);
    m_Value = std::move(other.m_Value);
    if (old) old->Release();
    return *this;
}

VhDBData& VhDBData::operator=(const VhDBData& other)
{
    if (this == &other) return *this;
    SetSubDataBase(other.m_SubDataBase);
    m_Key = other.m_Key;
    m_Value = other.m_Value;
    return *this;
}

VhDBData::~VhDBData()
{
    if (m_SubDataBase) m_SubDataBase->Release();
}

void VhDBData::SetSubDataBase(VhDataBase* dataBase, bool drop)
{
    // Retain first: the new one may be reachable only through the old one.
    if (dataBase) dataBase->Retain();
    VhDataBase* old = m_SubDataBase;
    m_SubDataBase = dataBase;
    if (old) old->Release();
    // The caller's reference goes last, when the entry already holds its own. A data base just
    // made with new thus ends up owned by the entry alone.
    if (drop && dataBase) dataBase->Release();
}

VhDataBase::VhDataBase() = default;

VhDataBase::VhDataBase(const VhDataBase& other) : VhObject()
{
    // Appending keeps duplicate keys and keys that contain a '/', which setting them as paths
    // would fold together or split. Nested levels are copied into new data bases, so later changes
    // to one tree do not show in the other.
    Merge(&other, true, false);
}

VhDataBase& VhDataBase::operator=(const VhDataBase& other)
{
    if (this == &other) return *this;
    RemoveAll();
    Merge(&other, true, true);
    return *this;
}

VhDataBase::~VhDataBase()
{
    if (m_Header) m_Header->Release();
    m_Header = nullptr;
}

void VhDataBase::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= GetCount()) VH_THROW(VhIndexError);
}

const VhDBData& VhDataBase::Entry(int32_t index) const
{
    return const_cast<VhRefArray<VhDBData>&>(m_Entries).At(index);
}

// Needs a non-empty index whose size is a power of two, because the mask replaces a modulo. Keys
// that collide are placed in the next free slot, wrapping at the end of the table.
size_t VhDataBase::SlotOf(const char* text, int32_t length) const
{
    const size_t mask = m_KeyIndex.size() - 1;
    size_t slot = std::hash<std::string_view>()(std::string_view(text, size_t(length))) & mask;
    // Never full, so the search ends at an empty slot at the latest.
    while (m_KeyIndex[slot].first >= 0 &&
           !KeyEquals(Entry(m_KeyIndex[slot].first).m_Key, text, length))
        slot = (slot + 1) & mask;
    return slot;
}

int32_t VhDataBase::FindKeyBytes(const char* text, int32_t length) const
{
    // An absent key ends at an empty slot, whose first is -1, so both ways of searching report a
    // miss alike.
    if (!m_KeyIndex.empty()) return m_KeyIndex[SlotOf(text, length)].first;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (KeyEquals(Entry(i).m_Key, text, length)) return i;
    return -1;
}

// Must be called in ascending order of position: the first call for a key fixes where it first
// stands, and later ones only raise its count.
void VhDataBase::IndexEntry(int32_t index)
{
    const VhString& key = Entry(index).m_Key;
    KeySlot& slot = m_KeyIndex[SlotOf(key.CStr(), key.Length())];
    if (slot.first < 0) slot.first = index;
    ++slot.count;
}

void VhDataBase::AppendEntry(VhDBData&& entry)
{
    m_Entries.Append(std::move(entry));
    const int32_t count = GetCount();
    // A rebuild already takes in the entry just appended, so IndexEntry runs only when there was
    // none; doing both would count the key twice. The 16th entry builds 64 slots; the 33rd makes
    // 66 > 64 and rebuilds, with 4 * 33 = 132 rounded up to 256.
    if (m_KeyIndex.empty() ? count >= kIndexedFrom : 2 * size_t(count) > m_KeyIndex.size())
        RebuildKeyIndex();
    else if (!m_KeyIndex.empty())
        IndexEntry(count - 1);
}

void VhDataBase::RebuildKeyIndex(int32_t room)
{
    const int32_t count = GetCount();
    const int32_t indexed = std::max(count, room);
    if (indexed < kIndexedFrom)
    {
        m_KeyIndex.clear();
        return;
    }
    // A quarter full after the rebuild, so the next one comes when the level has doubled.
    size_t size = 64;
    while (size < 4 * size_t(indexed))
        size *= 2;
    m_KeyIndex.assign(size, KeySlot());
    for (int32_t i = 0; i < count; ++i)
        IndexEntry(i);
}

VhString VhDataBase::GetKeyAt(int32_t index) const
{
    CheckIndex(index);
    return Entry(index).m_Key;
}

VhString VhDataBase::GetValueAt(int32_t index) const
{
    CheckIndex(index);
    return Entry(index).m_Value;
}

VhDataBase* VhDataBase::GetSubDataBaseAt(int32_t index) const
{
    CheckIndex(index);
    return Entry(index).m_SubDataBase;
}

void VhDataBase::SetSubDataBaseAt(int32_t index, VhDataBase* dataBase, bool drop)
{
    CheckIndex(index);
    m_Entries.At(index).SetSubDataBase(dataBase, drop);
}

int32_t VhDataBase::FindKey(const VhString& key) const
{
    return FindKeyBytes(key.CStr(), key.Length());
}

// Returns the first entry whose nested data base holds exactly this value at the path. Entries
// without a nested data base or without the path are passed over, even when the value sought is
// empty.
int32_t VhDataBase::FindBySubDBValue(const VhString& path, const VhString& value) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const VhDataBase* sub = Entry(i).m_SubDataBase;
        int32_t index = -1;
        const VhDataBase* level = sub ? sub->FindPath(path, index) : nullptr;
        if (!level) continue;
        const VhString& found = level->Entry(index).m_Value;
        if (KeyEquals(found, value.CStr(), value.Length())) return i;
    }
    return -1;
}

// Each part is looked up by its first match only: if the first "a" has no "b", a second "a" that
// has one is not tried. On a miss index keeps its old value.
const VhDataBase* VhDataBase::FindPath(const VhString& path, int32_t& index) const
{
    PathParts parts(path);
    const VhDataBase* level = this;
    for (;;)
    {
        const PathPart part = parts.Next();
        const int32_t i = level->FindKeyBytes(part.text, part.length);
        if (i < 0) return nullptr;
        if (part.last)
        {
            index = i;
            return level;
        }
        level = level->Entry(i).m_SubDataBase;
        if (!level) return nullptr;
    }
}

// For "a/b" on an empty level this appends "a" with an empty value, gives it a nested data base
// and appends "b" there. The last part gets no nested data base, and values of entries already on
// the way are kept.
VhDataBase* VhDataBase::CreatePath(const VhString& path, int32_t& index)
{
    PathParts parts(path);
    VhDataBase* level = this;
    for (;;)
    {
        const PathPart part = parts.Next();
        int32_t i = level->FindKeyBytes(part.text, part.length);
        if (i < 0)
        {
            level->AppendEntry(VhDBData(VhString(part.text, part.length), VhString()));
            i = level->GetCount() - 1;
        }
        if (part.last)
        {
            index = i;
            return level;
        }
        // Fetched after the append, which may move the level's entries. The next round appends to
        // the nested level's list, not to this one.
        VhDBData& entry = level->m_Entries.At(i);
        if (!entry.m_SubDataBase) entry.m_SubDataBase = new VhDataBase();
        level = entry.m_SubDataBase;
    }
}

bool VhDataBase::HasKey(const VhString& path) const
{
    int32_t index = -1;
    return FindPath(path, index) != nullptr;
}

// The default stands in for a missing path only; an entry that exists with an empty value returns
// the empty text.
VhString VhDataBase::GetString(const VhString& path, const VhString& defaultValue) const
{
    int32_t index = -1;
    const VhDataBase* level = FindPath(path, index);
    return level ? level->Entry(index).m_Value : defaultValue;
}

int32_t VhDataBase::GetLong(const VhString& path, int32_t defaultValue) const
{
    int32_t index = -1;
    const VhDataBase* level = FindPath(path, index);
    return level ? level->Entry(index).m_Value.ToLong() : defaultValue;
}

double VhDataBase::GetDouble(const VhString& path, double defaultValue) const
{
    int32_t index = -1;
    const VhDataBase* level = FindPath(path, index);
    return level ? level->Entry(index).m_Value.ToDouble() : defaultValue;
}

bool VhDataBase::GetBool(const VhString& path, bool defaultValue) const
{
    int32_t index = -1;
    const VhDataBase* level = FindPath(path, index);
    if (!level) return defaultValue;
    const VhString& value = level->Entry(index).m_Value;
    // Any other stored text, such as "yes", "01" or an empty value, reads as false and not as the
    // default.
    return VhStrCmpNoCase(value.CStr(), "true") == 0 || KeyEquals(value, "1", 1);
}

// Null means either that the path is missing or that its entry has no nested data base. No
// reference is added, so a caller that keeps the pointer must retain it.
VhDataBase* VhDataBase::GetSubDataBase(const VhString& path) const
{
    int32_t index = -1;
    const VhDataBase* level = FindPath(path, index);
    return level ? level->Entry(index).m_SubDataBase : nullptr;
}

VhString VhDataBase::GetOrAddString(const VhString& path, const VhString& defaultValue, bool store)
{
    // Presence decides, not content: an existing empty value is returned as it is and is not
    // replaced by the default.
    if (HasKey(path)) return GetString(path, defaultValue);
    if (store) SetString(path, defaultValue);
    return defaultValue;
}

int32_t VhDataBase::GetOrAddLong(const VhString& path, int32_t defaultValue, bool store)
{
    if (HasKey(path)) return GetLong(path, defaultValue);
    if (store) SetLong(path, defaultValue);
    return defaultValue;
}

double VhDataBase::GetOrAddDouble(const VhString& path, double defaultValue, bool store)
{
    if (HasKey(path)) return GetDouble(path, defaultValue);
    if (store) SetDouble(path, defaultValue);
    return defaultValue;
}

bool VhDataBase::GetOrAddBool(const VhString& path, bool defaultValue, bool store)
{
    if (HasKey(path)) return GetBool(path, defaultValue);
    if (store) SetBool(path, defaultValue);
    return defaultValue;
}

VhDataBase* VhDataBase::GetOrCreateSubDataBase(const VhString& path, bool create)
{
    if (!create) return GetSubDataBase(path);
    int32_t index = -1;
    VhDBData& entry = CreatePath(path, index)->m_Entries.At(index);
    // An entry that so far held only a value gains a nested data base beside it. The entry owns
    // the new object's first reference, so the returned pointer must not be released by the
    // caller.
    if (!entry.m_SubDataBase) entry.m_SubDataBase = new VhDataBase();
    return entry.m_SubDataBase;
}

void VhDataBase::SetString(const VhString& path, const VhString& text)
{
    int32_t index = -1;
    VhDataBase* level = CreatePath(path, index);
    level->m_Entries.At(index).m_Value = text;
}

void VhDataBase::SetKeyString(const VhString& key, const VhString& text)
{
    const int32_t index = FindKey(key);
    if (index >= 0)
        m_Entries.At(index).m_Value = text;
    else
        AppendEntry(VhDBData(key, text));
}

void VhDataBase::SetLong(const VhString& path, int32_t value)
{
    SetString(path, VhString::Format("%d", value));
}

void VhDataBase::SetBool(const VhString& path, bool value)
{
    SetString(path, VhString(value ? "true" : "false"));
}

void VhDataBase::SetDouble(const VhString& path, double value, const char* format)
{
    int32_t index = -1;
    // The comparison comes before any formatting, so a format has no effect on a stored text that
    // already reads as the same number: 0.5 with "%.3f" leaves "0.50" alone.
    const VhDataBase* level = FindPath(path, index);
    // Keeps the text the user wrote ("0.50") when it means the same number.
    if (level && level->Entry(index).m_Value.ToDouble() == value) return;
    SetString(path, FormatDouble(value, format));
}

// A null data base detaches the nested one, but the entry itself stays, and is created if the path
// was missing.
void VhDataBase::SetSubDataBase(const VhString& path, VhDataBase* dataBase, bool drop)
{
    int32_t index = -1;
    VhDataBase* level = CreatePath(path, index);
    level->m_Entries.At(index).SetSubDataBase(dataBase, drop);
}

// Reserve(100) on a small level builds 512 slots at once, the first power of two from 64 up that
// reaches 4 * 100. The index can therefore exist while fewer than 16 entries stand.
void VhDataBase::Reserve(int32_t n)
{
    if (n <= GetCount()) return;
    m_Entries.Reserve(n);
    // An index that would be rebuilt before n entries stand is built for n now.
    if (n >= kIndexedFrom && 2 * size_t(n) > m_KeyIndex.size()) RebuildKeyIndex(n);
}

void VhDataBase::RemoveAt(int32_t index)
{
    CheckIndex(index);
    m_Entries.RemoveAt(index);
    // Every later entry has moved down by one, so the stored positions are rebuilt as a whole. The
    // index is dropped when fewer than 16 entries remain.
    RebuildKeyIndex();
}

// Takes out only the first entry with the key; if the key is repeated, the next one is then found
// by lookups. A '/' in the key is not treated as a path.
void VhDataBase::Remove(const VhString& key)
{
    const int32_t index = FindKey(key);
    if (index >= 0) RemoveAt(index);
}

void VhDataBase::RemoveAll()
{
    m_Entries.RemoveAll();
    m_KeyIndex.clear();
}

void VhDataBase::SwapEntries(int32_t i, int32_t j)
{
    CheckIndex(i);
    CheckIndex(j);
    if (i == j) return;
    // Two entries with equal keys share one slot, and swapping them changes neither the key's
    // first place nor its count, so the index needs no update.
    const bool indexed = !m_KeyIndex.empty() &&
                         !KeyEquals(Entry(i).m_Key, Entry(j).m_Key.CStr(), Entry(j).m_Key.Length());
    // The slots are found while the entries still stand where the index has them.
    size_t slotOfI = 0;
    size_t slotOfJ = 0;
    if (indexed)
    {
        slotOfI = SlotOf(Entry(i).m_Key.CStr(), Entry(i).m_Key.Length());
        slotOfJ = SlotOf(Entry(j).m_Key.CStr(), Entry(j).m_Key.Length());
    }
    VhDBData& a = m_Entries.At(i);
    VhDBData& b = m_Entries.At(j);
    std::swap(a.m_SubDataBase, b.m_SubDataBase);
    std::swap(a.m_Key, b.m_Key);
    std::swap(a.m_Value, b.m_Value);
    if (!indexed) return;
    // A sort swaps often: a key that stands once moves with its entry; only a repeated key is
    // searched for its first place again.
    const std::pair<size_t, int32_t> moves[] = {{slotOfI, j}, {slotOfJ, i}};
    // With keys a, b, a, swapping 0 and 1 gives b, a, a: b stands once and its slot is set to 0,
    // while a stands twice and the search from the start finds it at 1.
    for (const auto& [slotIndex, moved] : moves)
    {
        KeySlot& slot = m_KeyIndex[slotIndex];
        if (slot.count == 1)
        {
            slot.first = moved;
            continue;
        }
        const VhString& key = Entry(moved).m_Key;
        for (int32_t k = 0; k < GetCount(); ++k)
            if (KeyEquals(Entry(k).m_Key, key.CStr(), key.Length()))
            {
                slot.first = k;
                break;
            }
    }
}

void VhDataBase::SortByKey()
{
    VhSortDB order(this);
    VhQuickSort(order);
}

void VhDataBase::SortBySubDBKey(const VhString& path)
{
    VhSortDBBySubDBKey order(this, path);
    VhQuickSort(order);
}

void VhDataBase::Merge(const VhDataBase* other, bool append, bool withHeader)
{
    if (!other) return;
    // Counted once: merging a data base into itself must not see its own new entries.
    const int32_t count = other->GetCount();
    if (count - GetCount() > m_Entries.GetMinGrowth()) m_Entries.SetMinGrowth(count - GetCount());
    // The header is replaced by a copy, not merged, and drop hands the copy's first reference over
    // to this data base.
    if (withHeader && other->m_Header && count > 0)
        SetDBInfo(new VhDataBase(*other->m_Header), true);
    for (int32_t i = 0; i < count; ++i)
    {
        // A copy: appending may move the entries of other when other is this.
        const VhDBData entry = other->Entry(i);
        VhDataBase* level = this;
        int32_t index = -1;
        if (append)
        {
            AppendEntry(VhDBData(entry.m_Key, entry.m_Value));
            index = GetCount() - 1;
        }
        else
        {
            // Here the key is read as a path, so an entry "a/b" of other lands in the nested data
            // base of "a". When other repeats a key, each value overwrites the one before and the
            // last one stays.
            level = CreatePath(entry.m_Key, index);
            level->m_Entries.At(index).m_Value = entry.m_Value;
        }
        if (!entry.m_SubDataBase) continue;
        VhDBData& target = level->m_Entries.At(index);
        if (!target.m_SubDataBase) target.m_SubDataBase = new VhDataBase();
        target.m_SubDataBase->Merge(entry.m_SubDataBase, append, withHeader);
    }
}

VhString VhDataBase::GetInfo(const VhString& path, const VhString& defaultValue) const
{
    return m_Header ? m_Header->GetString(path, defaultValue) : defaultValue;
}

void VhDataBase::SetInfo(const VhString& path, const VhString& text)
{
    if (!m_Header) m_Header = new VhDataBase();
    m_Header->SetString(path, text);
}

void VhDataBase::SetDBInfo(VhDataBase* header, bool drop)
{
    if (header) header->Retain();
    // The new header is retained before the old one is released, so setting the same header again
    // does not destroy it. Null removes the header.
    VhDataBase* old = m_Header;
    m_Header = header;
    if (old) old->Release();
    if (drop && header) header->Release();
}

int32_t VhSortDB::Count()
{
    return m_DataBase->GetCount();
}

int32_t VhSortDB::Compare(int32_t i, int32_t j)
{
    const VhString a = m_DataBase->GetKeyAt(i);
    const VhString b = m_DataBase->GetKeyAt(j);
    const int32_t x = a.ToLong();
    const int32_t y = b.ToLong();
    // Integer order puts "9" before "10"; keys with the same number, such as "07" and "7", are
    // then ordered by their text. Comparing instead of subtracting avoids overflow for values far
    // apart.
    if (x != y) return x < y ? -1 : 1;
    return a.Compare(b);
}

void VhSortDB::Swap(int32_t i, int32_t j)
{
    m_DataBase->SwapEntries(i, j);
}

int32_t VhSortDBBySubDBKey::Compare(int32_t i, int32_t j)
{
    const VhDataBase* a = m_DataBase->GetSubDataBaseAt(i);
    const VhDataBase* b = m_DataBase->GetSubDataBaseAt(j);
    // Covers two entries without a nested data base as well as two that share one. Further down, a
    // missing path counts as empty text, and values are compared as text, not as numbers.
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return a->GetString(m_Path, VhString()).Compare(b->GetString(m_Path, VhString()));
}
