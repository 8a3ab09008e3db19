/*
 * Moves settings between a window's variables and their text form in presets, reset values and
 * imported options. Each VhPresetSetting points at the variable itself, and TakeSettingValue turns
 * text into that variable's type for reading, resetting and importing a table alike;
 * WritePresetSettings is the way back. The last two functions keep a window's state as a
 * sub-database of the application's preferences.
 */
#include "VhAppPresetWindow.h"

#include "VhApplication.h"
#include "VhDataBase.h"

#include <cmath>

namespace
{
// The pointer type held by the variant picks the conversion. Flags are parsed as a signed number
// and cast, so "-1" becomes 0xFFFFFFFF, matching what WritePresetSettings writes.
void TakeSettingValue(const VhPresetSetting& setting, const VhString& value)
{
    if (auto* text = std::get_if<VhString*>(&setting.value))
        **text = value;
    else if (auto* integer = std::get_if<int32_t*>(&setting.value))
        **integer = value.ToLong();
    else if (auto* real = std::get_if<double*>(&setting.value))
        **real = VhAppPresetWindow::ReadNumber(value);
    else if (auto* flags = std::get_if<uint32_t*>(&setting.value))
        **flags = static_cast<uint32_t>(value.ToLong());
}
} // namespace

double VhAppPresetWindow::ReadNumber(const VhString& text)
{
    // Infinity and NaN would otherwise spread through later calculations and comparisons.
    const double number = text.ToDouble();
    return std::isfinite(number) ? number : 0.0;
}

void VhAppPresetWindow::ForEachPresetSetting(
    const std::function<void(const VhString& key, const VhString& value)>& take)
{
    if (m_Presets.GetCurrentIndex() < 0) return;
    // The count is taken once, so the callback must not add or remove settings of the preset.
    const int32_t count = m_Presets.GetSettingCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VhString key;
        VhString value;
        m_Presets.GetSettingAt(i, key, value);
        take(key, value);
    }
}

void VhAppPresetWindow::ReadPresetSettings(
    const VhPresetSettings& settings,
    const std::function<void(const VhString& key, const VhString& value)>& other)
{
    // The loop runs over the preset's entries, not the table: a setting whose key the preset lacks
    // keeps its present value, so reset the settings first if old values must not show through.
    // When a key occurs twice in the preset, the later entry wins.
    ForEachPresetSetting(
        [&](const VhString& key, const VhString& value)
        {
            for (const VhPresetSetting& setting : settings)
            {
                if (key != setting.key) continue;
                TakeSettingValue(setting, value);
                return;
            }
            if (other) other(key, value);
        });
}

void VhAppPresetWindow::WritePresetSettings(const VhPresetSettings& settings)
{
    for (const VhPresetSetting& setting : settings)
    {
        VhString value;
        // An int32_t of 12 becomes "12", or "12.000000" with asReal. Reals keep six decimals, so
        // 0.1234567 is stored as "0.123457". Flags pass through int32_t first, which writes
        // 0xFFFFFFFF as "-1".
        if (auto* text = std::get_if<VhString*>(&setting.value))
            value = **text;
        else if (auto* integer = std::get_if<int32_t*>(&setting.value))
            value = setting.asReal ? VhString::Format("%f", static_cast<double>(**integer))
                                   : VhString::Format("%ld", static_cast<long>(**integer));
        else if (auto* real = std::get_if<double*>(&setting.value))
            value = VhString::Format("%f", **real);
        else if (auto* flags = std::get_if<uint32_t*>(&setting.value))
            value = VhString::Format("%ld", static_cast<long>(static_cast<int32_t>(**flags)));
        m_Presets.SetValue(setting.key, value);
    }
}

void VhAppPresetWindow::ResetPresetSettings(const VhPresetSettings& settings)
{
    for (const VhPresetSetting& setting : settings)
        TakeSettingValue(setting, setting.initial);
}

void VhAppPresetWindow::ReadImportedPresetSettings(const VhDataBase& options,
                                                   const VhPresetSettings& settings)
{
    for (const VhPresetSetting& setting : settings)
    {
        const char* key = setting.importKey ? setting.importKey : setting.key;
        // An empty importKey excludes the setting from imports. A missing option leaves the
        // variable alone, while one that is present but empty is still taken.
        if (!*key || !options.HasKey(key)) continue;
        TakeSettingValue(setting, options.GetString(key, ""));
    }
}

void VhAppPresetWindow::ReadImportedText(const VhDataBase& options, const char* key,
                                         VhString& setting)
{
    if (options.HasKey(key)) setting = options.GetString(key, "");
}

void VhAppPresetWindow::ReadImportedInteger(const VhDataBase& options, const char* key,
                                            int32_t& setting)
{
    if (options.HasKey(key)) setting = options.GetString(key, "").ToLong();
}

const VhDataBase* VhAppPresetWindow::GetWindowState(const char* key) const
{
    VhApplication* application = VhGetApplication();
    if (!application) return nullptr;
    const VhDataBase* preferences = application->GetPreferences();
    return preferences ? preferences->GetSubDataBase(key) : nullptr;
}

void VhAppPresetWindow::StoreWindowState(const char* key,
                                         const std::function<void(VhDataBase& state)>& fill)
{
    VhApplication* application = VhGetApplication();
    if (!application) return;
    VhDataBase* preferences = application->GetPreferences();
    if (!preferences) return;
    // The state starts empty, so entries of an earlier state that fill does not write again are
    // not carried over. Without preferences fill is not called at all.
    VhDataBase* state = new VhDataBase();
    fill(*state);
    preferences->SetSubDataBase(key, state, true);
}
