/*
 * Keeps the list of languages and the table class, which stores texts in a VhDataBase under paths
 * of the form key/code. ReadFile hands the whole file to LoadText, which restores plain text,
 * unifies line ends and parses; Lookup then reads the entry for m_LanguageCode and falls back to
 * English. The language number and its code have to change together, as SetLanguage does.
 */
#include "VhStringDB.h"

#include "VhFile.h"
#include "VhScramble.h"
#include "VhSystem.h"

namespace
{
struct LanguageRow
{
    const char* code;
    const char* name;
};

// The row index is the language number, so the order has to agree with the locale table, with the
// 19 and 20 given to regional locales, and with VhTestLanguage (21).
constexpr LanguageRow kLanguages[VhLanguageCount] = {
    {"eng", "English"},      {"ger", "German"},         {"fra", "French"},
    {"spa", "Spanish"},      {"ita", "Italian"},        {"dan", "Danish"},
    {"nor", "Norwegian"},    {"swe", "Swedish"},        {"fin", "Finnish"},
    {"jap", "Japanese"},     {"kor", "Korean"},         {"chi", "Chinese"},
    {"dut", "Dutch"},        {"rus", "Russian"},        {"grc", "Greek"},
    {"por", "Portuguese"},   {"pol", "Polish"},         {"cro", "Croatian"},
    {"tha", "Thai"},         {"eng_uk", "English(UK)"}, {"por_br", "Portuguese(BR)"},
    {"tst", "TestLanguage"},
};

const LanguageRow& Row(int32_t language)
{
    return kLanguages[language >= 0 && language < VhLanguageCount ? language : 0];
}
} // namespace

VhString VhGetLanguageCode(int32_t language)
{
    return VhString(Row(language).code);
}

VhString VhGetLanguageName(int32_t language)
{
    return VhString(Row(language).name);
}

VhStringDB::VhStringDB() : m_LanguageCode(VhGetLanguageCode(0)) {}

VhStringDB::VhStringDB(const VhStringDB& other) : VhStringDB()
{
    *this = other;
}

VhStringDB& VhStringDB::operator=(const VhStringDB& other)
{
    // Without this test a self-assignment would empty the entries before copying them.
    if (this == &other) return *this;
    m_LanguageCode = other.m_LanguageCode;
    m_Language = other.m_Language;
    m_File = other.m_File;
    m_Modified = other.m_Modified;
    m_Scrambled = other.m_Scrambled;
    // The data base's own assignment would drop a header that has no entries beside it.
    m_Entries.RemoveAll();
    // Drops the old header, so that copying a table without one leaves none behind.
    m_Entries.SetDBInfo(nullptr);
    m_Entries.Merge(&other.m_Entries, true, false);
    // The copy gets a header object of its own, so LoadText on one table does not change the
    // other's header.
    if (const VhDataBase* header = other.m_Entries.GetDBInfo())
        m_Entries.SetDBInfo(new VhDataBase(*header), true);
    m_Entries.SetLineEnd(other.m_Entries.GetLineEnd());
    return *this;
}

void VhStringDB::SetLanguage(int32_t language)
{
    m_Language = language;
    m_LanguageCode = VhGetLanguageCode(language);
}

VhString VhStringDB::Lookup(const VhString& key, const VhString& defaultText, bool add)
{
    // Answers before any search, so with the test language nothing is recorded even when add is
    // set.
    if (m_Language == VhTestLanguage && key != "Application") return "-" + key + "-";
    VhString text;
    try
    {
        // For key "OK" in German this reads "OK/ger" and then "OK/eng". An empty entry counts as
        // missing in both steps.
        text = m_Entries.GetString(key + "/" + m_LanguageCode, VhString(""));
        if (text.IsEmpty()) text = m_Entries.GetString(key + "/eng", VhString(""));
    }
    catch (...)
    {
        text = VhString();
    }
    if (!text.IsEmpty()) return text;
    if (add)
    {
        // Set before the entries are written, so the table counts as modified even if one of the
        // writes fails.
        m_Modified = true;
        try
        {
            // Entries a translator already filled in stay as they are.
            for (const char* code : {"ger", "fra", "spa", "ita", "jap"})
            {
                const VhString path = key + "/" + code;
                if (!m_Entries.HasKey(path)) m_Entries.SetString(path, VhString(""));
            }
            // Needs no HasKey test, as the search above got no English text.
            m_Entries.SetString(key + "/eng", defaultText);
        }
        catch (...)
        {
        }
    }
    return defaultText;
}

VhString VhStringDB::GetInfo(const VhString& key, const VhString& defaultText) const
{
    try
    {
        return m_Entries.GetInfo(key, defaultText);
    }
    catch (...)
    {
        return defaultText;
    }
}

void VhStringDB::ReadFile(const VhFileSpec& spec, const VhString& lineEnd)
{
    m_File = spec;
    // A missing file is no error here: its name is remembered and the entries stay as they were.
    if (!VhSystem::FileExists(spec)) return;
    VhFile file(spec, VhFileModeRead);
    const VhString text = file.ReadToString(0);
    file.Close();
    LoadText(text, lineEnd);
}

void VhStringDB::LoadText(const VhString& text, const VhString& lineEnd)
{
    bool scrambled = false;
    const VhString plain = VhUnscrambleText(text, &scrambled);
    m_Scrambled = scrambled;
    m_Entries.ReadFromText(plain.ConvertLineEnds(lineEnd));
    m_Entries.SetInfo("Type", "StringDB");
    // Cleared last, so a table whose text fails to parse keeps its former flag.
    m_Modified = false;
}
