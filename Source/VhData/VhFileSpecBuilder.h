#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>

// A file specification whose file name comes from a pattern with placeholders such as
// "$[SRC_NAME]_$[PRESET_NAME]". The owner proposes a default pattern; a pattern the user typed
// takes precedence. "$[DATE_ISO]", "$[DATE_FILE]" and "$[DATE_DAYSTRING]" are filled from the
// clock; an unknown placeholder stays as typed.
class VhFileSpecBuilder : public VhFileSpec
{
public:
    explicit VhFileSpecBuilder(const VhString& name = VhString(),
                               int32_t folderKind = VhFolderKindNone);

    // Keys are stored with their brackets: "$[PRESET_NAME]". Each setter rebuilds the path, which
    // becomes the expanded name alone (no folder) with the type's extension.
    void SetValue(const VhString& key, const VhString& value);
    void SetDefaultPattern(const VhString& pattern);
    // An empty pattern gives the default pattern back its place.
    void SetPattern(const VhString& pattern);
    VhString GetDefaultPattern() const { return m_DefaultPattern; }
    VhString GetPattern() const { return m_UserPattern; }

    // The user pattern expanded when there is one, else the default pattern.
    VhString ExpandName() const;
    // Placeholder values stand in the name as file names can hold them: characters such as '/'
    // become '_'. The type's extension is appended unless the name ends with it (any case).
    VhString ExpandPattern(const VhString& pattern) const;
    // The name to edit: the user pattern unexpanded when there is one, else the expanded default
    // pattern; with the type's extension.
    VhString GetFileName() const;

private:
    void Rebuild();
    VhString AppendExtension(const VhString& name) const;

    VhDataBase m_Values;
    VhString m_DefaultPattern;
    VhString m_UserPattern;
};
