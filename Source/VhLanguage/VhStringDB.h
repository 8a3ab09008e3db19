#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>

constexpr int32_t VhLanguageCount = 22;
constexpr int32_t VhTestLanguage = 21;

// "eng", "ger" ... "tst"; any other number gives "eng".
VhString VhGetLanguageCode(int32_t language);
// "English", "German" ... "TestLanguage"; any other number gives "English".
VhString VhGetLanguageName(int32_t language);

// One language table: the texts of a string file, each key holding one entry per language code.
// Copies are deep (header included), so tables can live by value in an array.
class VhStringDB
{
public:
    VhStringDB();
    VhStringDB(const VhStringDB& other);
    VhStringDB& operator=(const VhStringDB& other);
    virtual ~VhStringDB() = default;

    int32_t GetLanguage() const { return m_Language; }
    const VhString& GetLanguageCode() const { return m_LanguageCode; }
    // The number and its code.
    void SetLanguage(int32_t language);
    const VhFileSpec& GetFileSpec() const { return m_File; }
    bool IsModified() const { return m_Modified; }
    bool IsScrambled() const { return m_Scrambled; }
    VhDataBase& GetEntries() { return m_Entries; }
    const VhDataBase& GetEntries() const { return m_Entries; }

    // The text at key/<code>, else key/eng, else the default. With add a missing key is recorded
    // (English = the default, empty entries for the main languages) and the table marked modified.
    // The test language answers "-key-" for every key but "Application". Never throws.
    VhString Lookup(const VhString& key, const VhString& defaultText, bool add);
    // A value of the "_DBInfo" header; the default when there is none or on any error.
    VhString GetInfo(const VhString& key, const VhString& defaultText) const;
    // Remembers the file and, when it exists, reads it whole (LoadText). Read and parse errors
    // reach the caller.
    void ReadFile(const VhFileSpec& spec, const VhString& lineEnd);
    // Unscrambles, converts every line end to lineEnd and parses the text; the header's "Type"
    // becomes "StringDB".
    void LoadText(const VhString& text, const VhString& lineEnd);

private:
    VhString m_LanguageCode;
    int32_t m_Language = 0;
    VhFileSpec m_File;
    bool m_Modified = false;
    bool m_Scrambled = false;
    VhDataBase m_Entries;
};
