#include "VhData.h"

#include "VhDataBaseInternal.h"
#include "VhError.h"

VhData::VhData(const char* name, const char* value)
    : m_Name(name ? name : ""), m_Value(value ? value : "")
{
}

void VhData::Set(const char* name, const char* value)
{
    m_Name = name ? name : "";
    m_Value = value ? value : "";
}

void VhData::Set(const VhString& name, const VhString& value)
{
    m_Name = name;
    m_Value = value;
}

double VhData::GetDouble()
{
    const int32_t comma = m_Value.FindChar(',');
    return (comma < 0 ? m_Value : m_Value.Left(comma)).ToDouble();
}

void VhData::SetDouble(double value)
{
    m_Value = VhString().SetDouble(value).TrimTrailingZeros();
}

int32_t VhData::GetLong()
{
    return m_Value.ToLong();
}

void VhData::SetLong(int32_t value)
{
    m_Value = VhString::Format("%d", value);
}

bool VhData::Matches(const VhString& text, int32_t flags)
{
    if ((flags & 1) && m_Name == text) return true;
    if ((flags & 2) && m_Value == text) return true;
    if ((flags & 4) && m_Name == text) return true;
    if ((flags & 8) && m_Value == text) return true;
    if ((flags & 16) && m_Name.MatchesWildcard(text)) return true;
    if ((flags & 32) && m_Value.MatchesWildcard(text)) return true;
    return false;
}

VhString VhData::ToText()
{
    return m_Name.Quoted() + " = " + m_Value.Quoted();
}

void VhData::Parse(const VhString& text, int32_t& position)
{
    const char* bytes = text.CStr();
    const int32_t length = text.Length();
    if (position < 0 || position > length) VH_THROW(VhIndexError);
    VhDataBaseSkipBlanks(bytes, length, position);
    VhString name = VhDataBaseReadToken(bytes, length, position);
    VhDataBaseReadEquals(bytes, length, position, name);
    VhDataBaseSkipBlanks(bytes, length, position);
    m_Value = VhDataBaseReadToken(bytes, length, position);
    m_Name = name;
}
