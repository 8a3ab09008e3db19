#pragma once

#include "VhRefArray.h"
#include "VhStringDB.h"

#include <cstdint>

// Output encodings of VhLanguage::Translate.
enum : int32_t
{
    // The system's own code page: UTF-8 on this platform, so texts pass unchanged.
    VhTextEncodingSystem = 0,
    VhTextEncodingUTF8 = 1,
    VhTextEncodingLatin1 = 2,
    VhTextEncodingMacRoman = 3,
};

// The current language's text of a key through the process-wide translator; the key itself or
// the default where no table has one. With collect (the default) a missing key is recorded.
VhString VhTranslateText(const VhString& key);
VhString VhTranslateText(const VhString& key, const VhString& defaultText, bool collect = true);

// Environment variable that stands in for the keys held at start: "test" (or "tst") chooses the
// test language, any other non-empty value English, whatever the string files say.
constexpr const char* VhLanguageOverrideVariable = "VH_FORCE_LANGUAGE";

// The language of a POSIX locale name such as "de_DE.UTF-8" ("en_GB" 19, "pt_BR" 20, "C" and
// "POSIX" English); -1 for a language without table.
int32_t VhGetLanguageOfLocale(const VhString& locale);

// The process-wide translator: the loaded language tables, asked from the last loaded to the
// first. Used on the main thread only.
class VhLanguage
{
public:
    static VhLanguage* GetInstance();
    static void DeleteInstance();

    VhLanguage();
    VhLanguage(const VhLanguage&) = delete;
    VhLanguage& operator=(const VhLanguage&) = delete;
    virtual ~VhLanguage() = default;

    // Appends a string file as a table; a name without folder is looked for beside the program.
    // A missing file throws VhFileNotOpen when it must exist; a failed load leaves the tables as
    // they were and reaches the caller only when the file must exist.
    void LoadStringDB(const VhString& name, bool mustExist);
    // The text of a key in the current language, the default when no table has one. With collect a
    // missing key is recorded in the missing-keys table. A text starting with "$EMPTY" is empty.
    VhString Translate(const VhString& key, const VhString& defaultText, bool collect = false);
    // The last loaded table's non-empty header value for the key.
    VhString GetInfo(const VhString& key, const VhString& defaultText);

    int32_t GetLanguage() const { return m_Language; }
    void SetLanguage(int32_t language);
    // "auto" (the user's locale), "test" or "tst", or a language code or English name.
    void SetLanguageByName(const VhString& name);
    void SetLanguageFromSettings();
    int32_t GetTextEncoding() const { return m_Encoding; }
    void SetTextEncoding(int32_t encoding);

    int32_t GetStringDBCount() const { return m_Tables.GetCount(); }
    const VhStringDB& GetStringDB(int32_t index);
    // -1 while there is none.
    int32_t GetMissingKeysIndex() const { return m_MissingKeys; }
    int32_t GetPostTranslateIndex() const { return m_PostTranslate; }

private:
    VhString PostTranslate(const VhString& text);
    VhString Encode(const VhString& text) const;

    int32_t m_Language = -1;
    int32_t m_Encoding = VhTextEncodingSystem;
    VhString m_LineEnd;
    VhRefArray<VhStringDB> m_Tables;
    int32_t m_MissingKeys = -1;
    int32_t m_PostTranslate = -1;
};
