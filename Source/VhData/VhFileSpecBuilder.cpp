#include "VhFileSpecBuilder.h"

#include "VhDateTime.h"

namespace
{
// The clock is read once per placeholder kind, as each is replaced.
VhString ReplaceDate(const VhString& name, const char* key, VhString (*format)(const VhDateTime&))
{
    if (name.Find(key) < 0) return name;
    VhDateTime now = VhDateTime::Now();
    now.zoneDesignator = 0;
    return name.Replace(VhString(key), format(now));
}

VhString IsoDate(const VhDateTime& date)
{
    return date.ToISO8601("", "");
}

VhString FileDate(const VhDateTime& date)
{
    return date.ToFileString(false);
}

VhString DayDate(const VhDateTime& date)
{
    return date.ToDateString();
}
} // namespace

VhFileSpecBuilder::VhFileSpecBuilder(const VhString& name, int32_t folderKind)
    : VhFileSpec(name, folderKind)
{
}

void VhFileSpecBuilder::SetValue(const VhString& key, const VhString& value)
{
    m_Values.SetString(key, value);
    Rebuild();
}

void VhFileSpecBuilder::SetDefaultPattern(const VhString& pattern)
{
    m_DefaultPattern = pattern;
    Rebuild();
}

void VhFileSpecBuilder::SetPattern(const VhString& pattern)
{
    m_UserPattern = pattern;
    Rebuild();
}

VhString VhFileSpecBuilder::ExpandName() const
{
    return ExpandPattern(m_UserPattern.IsEmpty() ? m_DefaultPattern : m_UserPattern);
}

VhString VhFileSpecBuilder::ExpandPattern(const VhString& pattern) const
{
    VhString name = pattern;
    for (int32_t i = 0; i < m_Values.GetCount(); ++i)
    {
        // Values come from profile and preset names: a '/' there must not turn into a folder.
        name = name.Replace(m_Values.GetKeyAt(i), VhMakeLegalFileName(m_Values.GetValueAt(i)));
    }
    if (name.Find("$[DATE_") >= 0)
    {
        name = ReplaceDate(name, "$[DATE_ISO]", IsoDate);
        name = ReplaceDate(name, "$[DATE_FILE]", FileDate);
        name = ReplaceDate(name, "$[DATE_DAYSTRING]", DayDate);
    }
    return AppendExtension(name);
}

VhString VhFileSpecBuilder::GetFileName() const
{
    if (!m_UserPattern.IsEmpty()) return AppendExtension(m_UserPattern);
    return ExpandPattern(m_DefaultPattern);
}

VhString VhFileSpecBuilder::AppendExtension(const VhString& name) const
{
    const VhString extension = GetExtensionOfKind(GetFileKind());
    if (name.IsEmpty() || extension.IsEmpty()) return name;
    const VhString ending = VhString(".") + extension;
    const int32_t start = name.Length() - ending.Length();
    if (start >= 0 && name.Mid(start).CompareNoCase(ending) == 0) return name;
    return name + ending;
}

void VhFileSpecBuilder::Rebuild()
{
    // The name alone: whatever the pattern holds, the result names no other folder.
    const VhString name = VhMakeLegalFileName(ExpandName());
    SetPath(name);
    if (!name.IsEmpty()) ApplyTypeExtension();
}
