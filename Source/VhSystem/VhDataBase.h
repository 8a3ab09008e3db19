#pragma once

#include "VhObject.h"
#include "VhRefArray.h"
#include "VhSort.h"
#include "VhString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VhDataBase;
class VhFileSpec;

// One entry of a data base: key, text value and an optional nested data base. Copies share the
// nested data base.
class VhDBData
{
public:
    VhDBData() = default;
    VhDBData(const VhString& key, const VhString& value);
    VhDBData(const VhDBData& other);
    VhDBData(VhDBData&& other) noexcept;
    VhDBData& operator=(const VhDBData& other);
    VhDBData& operator=(VhDBData&& other) noexcept;
    virtual ~VhDBData();

    // "key = value", each quoted where a reader would otherwise cut it; no indentation, no line
    // end.
    virtual VhString ToText() const;
    // Reads one entry at the byte position and moves the position behind it. A missing "=" throws
    // VhFormatErr; the key read so far is kept.
    virtual void Parse(const VhString& text, int32_t& position);

    const VhString& GetKey() const { return m_Key; }
    const VhString& GetValue() const { return m_Value; }
    void SetKey(const VhString& key) { m_Key = key; }
    void SetValue(const VhString& value) { m_Value = value; }
    VhDataBase* GetSubDataBase() const { return m_SubDataBase; }
    // Retains the new one and releases the old; with drop the caller's reference is released once.
    void SetSubDataBase(VhDataBase* dataBase, bool drop = false);

private:
    friend class VhDataBase;

    VhDataBase* m_SubDataBase = nullptr;
    VhString m_Key;
    VhString m_Value;
};

// The settings container: an ordered list of entries addressed by key paths such as
// "UpdateCheck/UpdateInterval". Every operation but the sorts keeps the order; duplicate keys are
// kept and a lookup finds the first.
class VhDataBase : public VhObject
{
public:
    VhDataBase();
    // The copy has no header.
    VhDataBase(const VhDataBase& other);
    // The header is taken over only when other has one and at least one entry.
    VhDataBase& operator=(const VhDataBase& other);
    ~VhDataBase() override;

    VH_CAST_CLASS(VhDataBase, VhObject)

    int32_t GetCount() const { return m_Entries.GetCount(); }
    VhString GetKeyAt(int32_t index) const;
    VhString GetValueAt(int32_t index) const;
    // No reference is added.
    VhDataBase* GetSubDataBaseAt(int32_t index) const;
    void SetSubDataBaseAt(int32_t index, VhDataBase* dataBase, bool drop = false);

    // Keys of this level only, no paths.
    int32_t FindKey(const VhString& key) const;
    int32_t FindBySubDBValue(const VhString& path, const VhString& value) const;

    bool HasKey(const VhString& path) const;
    VhString GetString(const VhString& path, const VhString& defaultValue) const;
    int32_t GetLong(const VhString& path, int32_t defaultValue) const;
    double GetDouble(const VhString& path, double defaultValue) const;
    bool GetBool(const VhString& path, bool defaultValue) const;
    VhDataBase* GetSubDataBase(const VhString& path) const;

    // With store set a missing path is first written with the default.
    VhString GetOrAddString(const VhString& path, const VhString& defaultValue, bool store);
    int32_t GetOrAddLong(const VhString& path, int32_t defaultValue, bool store);
    double GetOrAddDouble(const VhString& path, double defaultValue, bool store);
    bool GetOrAddBool(const VhString& path, bool defaultValue, bool store);
    VhDataBase* GetOrCreateSubDataBase(const VhString& path, bool create);

    // Setters create the path when it is missing.
    void SetString(const VhString& path, const VhString& text);
    // A key of this level only, no path; a new entry shares the key's buffer.
    void SetKeyString(const VhString& key, const VhString& text);
    void SetLong(const VhString& path, int32_t value);
    void SetBool(const VhString& path, bool value);
    // A stored text that already reads as this number stays as it is. Without a format the number
    // is "%f" without trailing zeros.
    void SetDouble(const VhString& path, double value, const char* format = nullptr);
    void SetSubDataBase(const VhString& path, VhDataBase* dataBase, bool drop = false);

    // Room for n entries on this level in all, so that a level filled in one go grows once.
    void Reserve(int32_t n);

    void RemoveAt(int32_t index);
    void Remove(const VhString& key);
    // The header and the line ending stay.
    void RemoveAll();
    void SwapEntries(int32_t i, int32_t j);
    void SortByKey();
    void SortBySubDBKey(const VhString& path);

    // Append: every entry of other is appended; else its key is set as a path here. Nested data
    // bases are merged into new or existing ones here, never shared.
    void Merge(const VhDataBase* other, bool append, bool withHeader);

    // The "_DBInfo" block.
    VhString GetInfo(const VhString& path, const VhString& defaultValue) const;
    void SetInfo(const VhString& path, const VhString& text);
    VhDataBase* GetDBInfo() const { return m_Header; }
    void SetDBInfo(VhDataBase* header, bool drop = false);

    // Line end used by ToText; empty means CR LF. Reading a text sets it.
    const VhString& GetLineEnd() const { return m_LineEnd; }
    void SetLineEnd(const VhString& lineEnd) { m_LineEnd = lineEnd; }

    VhString ToText() const;
    // Replaces the entries. On a format error the entries read before it stay.
    void ReadFromText(const VhString& text);
    // The new file is written beside the old one and renamed into place, so a failed write leaves
    // the old file whole.
    void WriteFile(const VhFileSpec& spec) const;
    void ReadFile(const VhFileSpec& spec);

private:
    friend class VhDataBaseReader;

    // The entry a path names: its level and index, or null when it is not found.
    const VhDataBase* FindPath(const VhString& path, int32_t& index) const;
    // The entry a path names, created when missing.
    VhDataBase* CreatePath(const VhString& path, int32_t& index);
    void CheckIndex(int32_t index) const;
    void AppendText(std::string& out, const std::string& lineEnd, int32_t depth) const;
    const VhDBData& Entry(int32_t index) const;

    // Keys of this level only; the first entry with the key, or -1.
    int32_t FindKeyBytes(const char* text, int32_t length) const;
    // Every entry is added here, so the key index stays true.
    void AppendEntry(VhDBData&& entry);
    // After entries were removed or moved; sized for room entries when more than stand here.
    void RebuildKeyIndex(int32_t room = 0);

    // Where each key first stands and how often it stands, kept beside the ordered list once a
    // level is large enough that searching it would make reading a file grow with the square of
    // its size. Open addressing by the key's hash; the keys are read from the entries, so adding
    // an entry allocates nothing of its own.
    struct KeySlot
    {
        int32_t first = -1;
        int32_t count = 0;
    };
    // The slot of the key, or the empty slot where it would go; only with an index.
    size_t SlotOf(const char* text, int32_t length) const;
    void IndexEntry(int32_t index);

    VhRefArray<VhDBData> m_Entries;
    // Empty below the size that needs it; never more than half full.
    std::vector<KeySlot> m_KeyIndex;
    VhString m_LineEnd;
    VhDataBase* m_Header = nullptr;
};

// Orders a level by the keys' integer values, then by their bytes.
class VhSortDB : public VhSortClass
{
public:
    explicit VhSortDB(VhDataBase* dataBase) : m_DataBase(dataBase) {}
    int32_t Count() override;
    int32_t Compare(int32_t i, int32_t j) override;
    void Swap(int32_t i, int32_t j) override;

protected:
    VhDataBase* m_DataBase;
};

// Orders a level by the values the entries' nested data bases hold at a key path; entries without
// a nested data base go first.
class VhSortDBBySubDBKey : public VhSortDB
{
public:
    VhSortDBBySubDBKey(VhDataBase* dataBase, const VhString& path)
        : VhSortDB(dataBase), m_Path(path)
    {
    }
    int32_t Compare(int32_t i, int32_t j) override;

private:
    VhString m_Path;
};

// Replaces $(name) and $name by the data base's value for the key name; replacements are not
// expanded again. An unknown name throws VhNotFound ("$name") when strict, else stays as "$name".
VhString VhSubstituteVariables(const VhString& text, const VhDataBase& variables, bool strict);
