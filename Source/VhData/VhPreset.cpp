#include "VhPreset.h"

#include "VhError.h"
#include "VhFileSpec.h"

namespace
{
// The data-base quoted form, used for every text so that any key reads back as written.
VhString QuotedText(const VhString& text)
{
    VhString out("\"");
    const char* p = text.CStr();
    for (int32_t i = 0, n = text.Length(); i < n; ++i)
    {
        if (p[i] == '"' || p[i] == '\\') out += '\\';
        out += p[i];
    }
    out += '"';
    return out;
}

bool IsPlainKey(const VhString& key)
{
    return !key.IsEmpty() && key.FindChar('/') < 0;
}

bool OneOf(const VhString& list, const VhString& value)
{
    int32_t position = 0;
    for (;;)
    {
        const VhString token = list.NextToken(position, true, ";");
        if (token.IsEmpty()) return false;
        if (token.GetAt(0) == '"')
        {
            // A quoted text stops at its closing quote; the separator after it is still ahead.
            if (position < list.Length() && list.GetAt(position) == ';') ++position;
            if (token.Unquoted() == value) return true;
        }
        else if (token == value)
            return true;
    }
}
} // namespace

bool VhPresetCondition::Holds(const VhDataBase& settings) const
{
    switch (type)
    {
    case VhPresetConditionEquals:
        return settings.GetString(key, VhString()) == value;
    case VhPresetConditionDiffers:
        return !(settings.GetString(key, VhString()) == value);
    case VhPresetConditionExists:
        return settings.HasKey(key);
    case VhPresetConditionMissing:
        return !settings.HasKey(key);
    case VhPresetConditionOneOf:
        return OneOf(value, settings.GetString(key, VhString()));
    default:
        return false;
    }
}

void VhPresetConditionList::Set(int32_t type, const VhString& key, const VhString& value)
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if (!(GetAt(i).key == key)) continue;
        VhPresetCondition& condition = At(i);
        condition.type = type;
        condition.value = value;
        return;
    }
    VhPresetCondition condition;
    condition.type = type;
    condition.key = key;
    condition.value = value;
    Append(condition);
}

bool VhPresetConditionList::Matches(const VhDataBase* settings) const
{
    if (!settings) VH_THROW(VhArgErr);
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!GetAt(i).Holds(*settings)) return false;
    return true;
}

void VhPreset::WriteFile(const VhFileSpec& spec)
{
    m_Presets.WriteFile(spec);
}

bool VhPreset::Accepts(const VhDataBase* settings)
{
    return !settings || m_Conditions.Matches(settings);
}

int32_t VhPreset::FindOrAppend(VhDataBase& dataBase, const VhString& key, const VhString& value)
{
    int32_t index = dataBase.FindKey(key);
    if (index >= 0) return index;
    if (IsPlainKey(key))
    {
        dataBase.SetString(key, value);
        return dataBase.GetCount() - 1;
    }
    // The setters take key paths; a one-entry text appends the key as it stands.
    VhDataBase one;
    one.ReadFromText(QuotedText(key) + " = " + QuotedText(value));
    if (one.GetCount() != 1 || !(one.GetKeyAt(0) == key)) return -1;
    dataBase.Merge(&one, true, false);
    return dataBase.GetCount() - 1;
}

void VhPreset::MergePresets(VhDataBase& target, const VhDataBase* source)
{
    if (!source) return;
    for (int32_t i = 0; i < source->GetCount(); ++i)
    {
        const VhString key = source->GetKeyAt(i);
        const VhString value = source->GetValueAt(i);
        const int32_t index = FindOrAppend(target, key, value);
        if (index < 0) continue;
        if (IsPlainKey(key)) target.SetString(key, value);
        const VhDataBase* settings = source->GetSubDataBaseAt(i);
        if (!settings) continue;
        VhDataBase* into = target.GetSubDataBaseAt(index);
        if (!into)
        {
            into = new VhDataBase();
            target.SetSubDataBaseAt(index, into, true);
        }
        into->Merge(settings, false, false);
    }
}

bool VhPresetIsReadOnly(const VhDataBase* settings)
{
    return settings && settings->GetLong("ReadOnly", 0) != 0;
}

void VhRemovePresets(VhDataBase& presets, int32_t removalType)
{
    if (removalType < VhRemoveReadOnlyPresets || removalType > VhRemoveAllPresets) return;
    for (int32_t i = presets.GetCount() - 1; i >= 0; --i)
    {
        const VhDataBase* settings = presets.GetSubDataBaseAt(i);
        if (!settings) continue;
        const bool readOnly = VhPresetIsReadOnly(settings);
        if (removalType == VhRemoveAllPresets ||
            (removalType == VhRemoveReadOnlyPresets && readOnly) ||
            (removalType == VhRemoveWritablePresets && !readOnly))
            presets.RemoveAt(i);
    }
}
