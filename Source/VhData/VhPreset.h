#pragma once

#include "VhDataBase.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhFileSpec;

// Condition types of VhPresetCondition.
enum VhPresetConditionType : int32_t
{
    VhPresetConditionEquals = 0,
    VhPresetConditionDiffers = 1,
    VhPresetConditionExists = 2,
    VhPresetConditionMissing = 3,
    // The value is a ";" list of texts (quotes honoured); one of them must equal the setting.
    VhPresetConditionOneOf = 4,
};

// One test of a preset's settings at a key path.
struct VhPresetCondition
{
    int32_t type = VhPresetConditionEquals;
    VhString key;
    VhString value;

    // A missing key reads as empty; an unknown type never holds.
    bool Holds(const VhDataBase& settings) const;
};

class VhPresetConditionList : public VhRefArray<VhPresetCondition>
{
public:
    // Changes the first condition on that key path, or appends one.
    void Set(int32_t type, const VhString& key, const VhString& value);
    // True when every condition holds; an empty list always holds. A null data base throws
    // VhArgErr.
    bool Matches(const VhDataBase* settings) const;
};

// Presets held as one data-base level: one entry per preset, whose nested data base holds its
// settings. The "ReadOnly" setting marks a preset the user may not change.
class VhPreset
{
public:
    VhPreset() = default;
    VhPreset(const VhPreset&) = delete;
    VhPreset& operator=(const VhPreset&) = delete;
    virtual ~VhPreset() = default;

    // Writes the presets data base itself.
    virtual void WriteFile(const VhFileSpec& spec);
    // Whether a preset with these settings is shown; true for a preset without settings.
    virtual bool Accepts(const VhDataBase* settings);

    VhPresetConditionList& GetConditions() { return m_Conditions; }

protected:
    // The index of the first entry of this level whose key is exactly this text (a "/" in a
    // preset name is no path separator), appended with the value when there is none; -1 when the
    // key cannot be stored.
    static int32_t FindOrAppend(VhDataBase& dataBase, const VhString& key, const VhString& value);
    // Merges a presets level by exact preset names: a preset missing in target is appended, the
    // settings of one present in both are merged key path by key path, the source winning.
    static void MergePresets(VhDataBase& target, const VhDataBase* source);

    VhDataBase m_Presets;
    VhPresetConditionList m_Conditions;
    // Answered for keys a preset lacks; filled by the owner.
    VhDataBase m_FallbackValues;
};

// Removal types of VhRemovePresets.
enum VhPresetRemoval : int32_t
{
    VhRemoveReadOnlyPresets = 1,
    VhRemoveWritablePresets = 2,
    VhRemoveAllPresets = 3,
};

// Removes presets that have settings by their "ReadOnly" value read as an integer (non-zero =
// read-only); entries without settings always stay, another type removes nothing.
void VhRemovePresets(VhDataBase& presets, int32_t removalType);

// "ReadOnly" read as an integer (non-zero = read-only): the test of replacing, deleting and
// removing presets.
bool VhPresetIsReadOnly(const VhDataBase* settings);
