/*
 * Answers text keys from the tables in m_Tables, newest first, and keeps the loaded ones on one
 * language. Translate takes the first non-empty text, rewrites it with the post-translation table
 * if there is one, and converts it to the output encoding; a key without a text gets the default
 * and can be recorded. m_MissingKeys and m_PostTranslate are indexes into m_Tables, so code that
 * removes or reorders tables has to keep them right.
 */
#include "VhLanguage.h"

#include "VhError.h"
#include "VhSystem.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Made on the first GetInstance call. After DeleteInstance earlier pointers are dangling, and the
// next GetInstance starts afresh without tables.
VhLanguage* g_Language = nullptr;

// Pairs a lower-case locale code with the number that VhGetLanguageCode takes.
struct LocaleRow
{
    const char* language;
    int32_t number;
};

// ISO 639-1 codes of the languages with a table; "nb" and "nn" are both Norwegian.
constexpr LocaleRow kLocales[] = {
    {"en", 0},  {"de", 1},  {"fr", 2},  {"es", 3},  {"it", 4},  {"da", 5},  {"no", 6},
    {"nb", 6},  {"nn", 6},  {"sv", 7},  {"fi", 8},  {"ja", 9},  {"ko", 10}, {"zh", 11},
    {"nl", 12}, {"ru", 13}, {"el", 14}, {"pt", 15}, {"pl", 16}, {"hr", 17}, {"th", 18},
};

// The locale that decides the language of messages, in POSIX order of precedence.
VhString MessagesLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        // A variable set to an empty value counts as unset, so the next name is tried.
        if (value && *value) return VhString(value);
    }
    return VhString("");
}
} // namespace

int32_t VhGetLanguageOfLocale(const VhString& locale)
{
    // language[_territory][.codeset][@modifier]
    const char* text = locale.CStr();
    const size_t languageEnd = std::strcspn(text, "_.@");
    const VhString language = VhString(text, int32_t(languageEnd)).ToLower();
    VhString territory;
    if (text[languageEnd] == '_')
    {
        const char* start = text + languageEnd + 1;
        territory = VhString(start, int32_t(std::strcspn(start, ".@"))).ToUpper();
    }
    // No language at all is the neutral language, which is English.
    if (language.IsEmpty() || language == "c" || language == "posix") return 0;
    // The regional variants come before the table, which knows the language alone: "pt_BR.UTF-8"
    // splits into "pt" and "BR" and gives 20, while "pt_PT" falls through to 15.
    if (language == "en" && territory == "GB") return 19;
    if (language == "pt" && territory == "BR") return 20;
    for (const LocaleRow& row : kLocales)
        if (language == row.language) return row.number;
    return -1;
}

VhString VhTranslateText(const VhString& key)
{
    return VhLanguage::GetInstance()->Translate(key, key, true);
}

VhString VhTranslateText(const VhString& key, const VhString& defaultText, bool collect)
{
    return VhLanguage::GetInstance()->Translate(key, defaultText, collect);
}

VhLanguage* VhLanguage::GetInstance()
{
    if (!g_Language) g_Language = new VhLanguage();
    return g_Language;
}

void VhLanguage::DeleteInstance()
{
    delete g_Language;
    g_Language = nullptr;
}

VhLanguage::VhLanguage() : m_LineEnd("\r\n")
{
    // m_Language starts at -1, so this call gets past the equality test in SetLanguage and really
    // sets English.
    SetLanguage(0);
}

void VhLanguage::LoadStringDB(const VhString& name, bool mustExist)
{
    if (name.IsEmpty()) return;
    const int32_t countBefore = m_Tables.GetCount();
    const int32_t postBefore = m_PostTranslate;
    try
    {
        const VhFileSpec spec =
            name.FindChar('/') < 0 ? VhFileSpec(name, VhFolderKindProgram) : VhFileSpec(name);
        if (VhSystem::FileExists(spec))
        {
            VhStringDB table;
            table.SetLanguage(m_Language);
            // The table is appended empty and then read in place, which avoids a deep copy of its
            // loaded entries. A read error therefore leaves it in the array until the handler
            // below removes it.
            m_Tables.Append(table);
            VhStringDB& added = m_Tables.At(m_Tables.GetCount() - 1);
            added.ReadFile(spec, m_LineEnd);
            if (added.GetInfo("StringDBType", VhString("")) == "PostTranslate")
                m_PostTranslate = m_Tables.GetCount() - 1;
        }
        else if (mustExist)
            VH_THROW_MSG(VhFileNotOpen, ("FileNotOpen: " + spec.GetPath()).CStr());
    }
    catch (...)
    {
        // Loading adds tables at the end only, so cutting back to the old count restores the
        // former state and leaves m_MissingKeys valid.
        while (m_Tables.GetCount() > countBefore)
            m_Tables.RemoveLast();
        // A post-translation table loaded before stays in use.
        m_PostTranslate = postBefore;
        if (mustExist) throw;
    }
}

VhString VhLanguage::Translate(const VhString& key, const VhString& defaultText, bool collect)
{
    if (key.IsEmpty()) return VhString("");
    VhString text;
    bool answered = false;
    for (int32_t i = m_Tables.GetCount() - 1; i >= 0 && !answered; --i)
    {
        // This table is keyed by pieces of text to replace, not by text keys.
        if (i == m_PostTranslate) continue;
        // The empty default marks "not found here", so an entry that exists but is empty also
        // passes the search on to older tables.
        text = m_Tables.At(i).Lookup(key, VhString(""), false);
        answered = !text.IsEmpty();
    }
    if (!answered)
    {
        text = defaultText;
        if (collect)
        {
            // The table for missing keys is made on first need. It is searched like the others, so
            // a repeated key with a non-empty default is found there.
            if (m_MissingKeys < 0)
            {
                m_Tables.Append(VhStringDB());
                m_MissingKeys = m_Tables.GetCount() - 1;
            }
            m_Tables.At(m_MissingKeys).Lookup(key, defaultText, true);
        }
    }
    else if (m_PostTranslate >= 0)
        text = PostTranslate(text);
    text = Encode(text);
    // An empty text counts as missing in the search above, so a table has to use this marker to
    // ask for a blank text.
    if (std::strncmp(text.CStr(), "$EMPTY", 6) == 0) return VhString("");
    return text;
}

VhString VhLanguage::PostTranslate(const VhString& text)
{
    VhStringDB& table = m_Tables.At(m_PostTranslate);
    const VhDataBase& entries = table.GetEntries();
    VhString result = text;
    for (int32_t i = 0; i < entries.GetCount(); ++i)
    {
        const VhString search = entries.GetKeyAt(i);
        if (search.IsEmpty()) continue;
        // Each replacement works on the result of the earlier ones: "a" to "b" followed by "b" to
        // "c" turns "a" into "c". A search text without a translation is its own default and stays
        // as it is.
        result = result.Replace(search, table.Lookup(search, search, false));
    }
    return result;
}

VhString VhLanguage::Encode(const VhString& text) const
{
    switch (m_Encoding)
    {
    case VhTextEncodingLatin1:
        return text.UTF8ToLatin1();
    case VhTextEncodingMacRoman:
        return text.UTF8ToMacRoman();
    // Texts are UTF-8 up to here; the system encoding, UTF-8 and unknown numbers leave them so.
    default:
        return text;
    }
}

VhString VhLanguage::GetInfo(const VhString& key, const VhString& defaultText)
{
    // Unlike Translate, this also asks the post-translation table.
    for (int32_t i = m_Tables.GetCount() - 1; i >= 0; --i)
    {
        const VhString value = m_Tables.At(i).GetInfo(key, VhString(""));
        if (!value.IsEmpty()) return value;
    }
    return defaultText;
}

void VhLanguage::SetLanguage(int32_t language)
{
    // LoadStringDB gives a table the current language before appending it, so an unchanged number
    // needs no pass over the tables.
    if (language == m_Language) return;
    m_Language = language;
    for (int32_t i = 0; i < m_Tables.GetCount(); ++i)
        m_Tables.At(i).SetLanguage(language);
}

void VhLanguage::SetLanguageByName(const VhString& name)
{
    int32_t language = -1;
    if (name == "auto")
        language = VhGetLanguageOfLocale(MessagesLocale());
    else if (name == "test" || name == "tst")
        language = VhTestLanguage;
    // Codes and names both match: "ger" and "German" give 1. For "auto" with a locale that has no
    // table the loop finds nothing either, and English is set.
    if (language < 0)
    {
        for (int32_t i = 0; i < VhLanguageCount && language < 0; ++i)
            if (name == VhGetLanguageCode(i) || name == VhGetLanguageName(i)) language = i;
    }
    SetLanguage(language < 0 ? 0 : language);
}

void VhLanguage::SetLanguageFromSettings()
{
    const char* forced = std::getenv(VhLanguageOverrideVariable);
    if (forced && *forced)
    {
        const VhString value(forced);
        SetLanguage(value == "test" || value == "tst" ? VhTestLanguage : 0);
        return;
    }
    // The header value comes from the tables loaded so far, so string files have to be loaded
    // before this call; without a value the user's locale decides.
    SetLanguageByName(GetInfo("Language", VhString("auto")));
}

void VhLanguage::SetTextEncoding(int32_t encoding)
{
    m_Encoding = encoding;
}

const VhStringDB& VhLanguage::GetStringDB(int32_t index)
{
    return m_Tables.At(index);
}
