#include "VhAppPresetWindow.h"

#include "VhApplication.h"
#include "VhDataBase.h"

void VhAppPresetWindow::ForEachPresetSetting(
    const std::function<void(const VhString& key, const VhString& value)>& take)
{
    if (m_Presets.GetCurrentIndex() < 0) return;
    const int32_t count = m_Presets.GetSettingCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VhString key;
        VhString value;
        m_Presets.GetSettingAt(i, key, value);
        take(key, value);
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
    VhDataBase* state = new VhDataBase();
    fill(*state);
    preferences->SetSubDataBase(key, state, true);
}
