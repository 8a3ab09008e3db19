#include "VhProfilerPresetHandler.h"

#include "VhAppQuestion.h"
#include "VhAppWindowTools.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace
{
struct PresetKeys
{
    VhString last;
    int32_t counter = 0;
    std::function<VhDateTime()> clock;
};

PresetKeys& Keys()
{
    static PresetKeys keys;
    return keys;
}

// Control values read as numbers: text that is no number counts as 0.
bool NumberIsSet(const VhString& text)
{
    return text.ToDouble() != 0.0;
}

VhString QuotedName(const VhString& text, const VhString& name)
{
    return text + VhString("\n\n\"") + name + VhString("\"");
}

void SendToWindow(int32_t command, int32_t window, int32_t value1, const VhString& text,
                  int32_t value2)
{
    VhUIMessageGuard::SendToUserInterface(VhCommMessage(command, window, value1, text, value2));
}

struct PresetGroup
{
    const char* header;
    int32_t editedCondition;
    int32_t readOnlyCondition;
};

constexpr PresetGroup Groups[] = {
    {"--[ PREDEFINED ]----", VhPresetConditionDiffers, VhPresetConditionEquals},
    {"--[ SAVED ]----", VhPresetConditionDiffers, VhPresetConditionDiffers},
    {"--[ EDITED ]----", VhPresetConditionEquals, VhPresetConditionDiffers},
};

constexpr const char* NotChangeable = "This Setting can't be changed!";

// The path of the message text, or the one the user chose with the file dialog; empty when the
// user cancelled or no answer came.
VhFileSpec PresetFileOf(const VhCommMessage& message, int32_t dialogCommand,
                        const VhString& dialogText, bool& cancelled)
{
    VhFileSpec spec(message.GetText());
    cancelled = false;
    if (spec.HasFileName()) return spec;
    const std::optional<VhCommMessage> reply = VhAskUserIfAnswered(dialogCommand, dialogText);
    if (!reply) return spec;
    if (reply->GetValue1() < 1)
    {
        cancelled = true;
        return spec;
    }
    return VhFileSpec(reply->GetText());
}

bool PresetPathIsFolder(const VhFileSpec& spec)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(spec.GetNativePath().CStr()), error);
}
} // namespace

VhString VhMakePresetKey()
{
    PresetKeys& keys = Keys();
    const VhDateTime now = keys.clock ? keys.clock() : VhDateTime::Now();
    const VhString text = VhString::Format("%d-%d-%d %02d:%02d:%02d", now.year, now.month, now.day,
                                           now.hour, now.minute, now.second);
    VhString key = text;
    if (text == keys.last)
        key += VhString::Format("_%d", ++keys.counter);
    else
        keys.counter = 0;
    keys.last = text;
    return key;
}

std::function<VhDateTime()> VhSetPresetKeyClock(std::function<VhDateTime()> clock)
{
    return std::exchange(Keys().clock, std::move(clock));
}

VhProfilerPresetHandler::VhProfilerPresetHandler(bool autoSave) : VhProfilerPreset(autoSave) {}

bool VhProfilerPresetHandler::IsDirty()
{
    if (GetCurrentIndex() < 0) return false;
    return NumberIsSet(GetValue("IsDirty", "0"));
}

void VhProfilerPresetHandler::SortByName()
{
    const VhString key = GetCurrentIndex() < 0 ? VhString() : GetName(-1);
    SortBy("Name");
    if (!key.IsEmpty()) SelectByName(key);
}

void VhProfilerPresetHandler::NewPreset()
{
    const VhString key = VhMakePresetKey();
    SetChanged(true);
    SelectByName(key);
}

void VhProfilerPresetHandler::SelectOrCreatePreset(const VhString& name)
{
    if (name.IsEmpty()) return;
    const int32_t count = GetVisibleCount();
    for (int32_t position = 0; position < count; ++position)
    {
        SelectVisible(position);
        if (GetValue("Name", "") == name) return;
    }
    NewPreset();
    SetValue("Name", name);
}

void VhProfilerPresetHandler::BeginEdit()
{
    if (GetCurrentIndex() < 0) VH_THROW_MSG(VhIndexError, "There is no current preset to edit");
    const VhString name = GetValue("Name", "");
    if (NumberIsSet(GetValue("IsEdited", "0")) && name.ReverseFind(importedSuffix) < 0)
    {
        SetValue("IsDirty", "1");
        return;
    }
    const VhString editedName = name.Replace(importedSuffix, VhString("")) + editedSuffix;
    VhDataBase settings;
    GetSettings(settings);
    const int32_t count = GetVisibleCount();
    int32_t found = -1;
    for (int32_t position = 0; position < count && found < 0; ++position)
        if (GetValueOf(position, "Name", "") == editedName) found = position;
    if (found >= 0)
        SelectVisible(found);
    else
        NewPreset();
    SetSettings(settings);
    SetValue("ReadOnly", "0");
    SetValue("IsEdited", "1");
    SetValue("IsDirty", "1");
    SetValue("Name", editedName);
    SetChanged(true);
}

bool VhProfilerPresetHandler::StoreCurrentPreset(const VhString& name, bool force)
{
    if (GetCurrentIndex() < 0) VH_THROW_MSG(VhIndexError, "There is no current preset to store");
    const int32_t count = GetVisibleCount();
    int32_t found = count;
    if (!name.IsEmpty())
        for (int32_t position = 0; position < count; ++position)
        {
            if (!(GetValueOf(position, "Name", "") == name)) continue;
            if (NumberIsSet(GetValueOf(position, "ReadOnly", "0")))
                VH_THROW_MSG(VhSettingLocked, NotChangeable);
            if (!AskOverwrite(name)) return false;
            found = position;
            break;
        }
    if (NumberIsSet(GetValue("ReadOnly", "0"))) VH_THROW_MSG(VhSettingLocked, NotChangeable);
    if (!force && !IsDirty()) return false;
    RemoveValue("IsDirty");
    if (!name.IsEmpty() && !(name == GetValue("Name", "")))
    {
        SetValue("Name", name);
        if (found < count)
        {
            const VhString key = GetName(-1);
            bool shared = GetValue("Shared", "") == "1";
            SelectVisible(found);
            shared = shared || GetValue("Shared", "") == "1";
            DeleteCurrent();
            SelectByName(key);
            if (shared) SetValue("Shared", "1");
        }
    }
    SortByName();
    SavePresets();
    return true;
}

bool VhProfilerPresetHandler::ExportPreset(const VhCommMessage& message, const VhString& dialogText)
{
    if (GetCurrentIndex() < 0) VH_THROW_MSG(VhIndexError, "There is no current preset to export");
    if (NumberIsSet(GetValue("ReadOnly", "")))
        VH_THROW_MSG(VhSettingLocked, "This Setting can't be exported!");
    bool cancelled = false;
    const VhFileSpec spec = PresetFileOf(message, VhSelectSaveFile, dialogText, cancelled);
    if (!spec.HasFileName()) return false;
    VhDataBase entries;
    GetSettings(entries);
    entries.WriteFile(spec);
    return true;
}

bool VhProfilerPresetHandler::ImportPreset(const VhCommMessage& message, const VhString& dialogText,
                                           bool& typesMatch)
{
    bool cancelled = false;
    const VhFileSpec spec = PresetFileOf(message, VhSelectLoadFile, dialogText, cancelled);
    if (cancelled) return false;
    if (!spec.HasFileName() || PresetPathIsFolder(spec))
        VH_THROW_MSG(VhFileInvalidDesc, VhTranslateText("Invalid import file type!",
                                                        "Invalid import file type!", false)
                                            .CStr());
    VhDataBase imported;
    imported.ReadFile(spec);
    // Read-only presets are the shipped ones; the user's file drops them when it is saved.
    imported.Remove("ReadOnly");
    const VhString name = imported.GetString("Name", "");
    if (GetCurrentIndex() < 0)
        VH_THROW_MSG(VhIndexError, "There is no current preset to import over");
    const VhColorType oldSrc = VhColorTypeFromName(GetValue("SrcType", ""));
    const VhColorType oldDst = VhColorTypeFromName(GetValue("DstType", ""));
    const VhColorType newSrc = VhColorTypeFromName(imported.GetString("SrcType", ""));
    const VhColorType newDst = VhColorTypeFromName(imported.GetString("DstType", ""));
    const bool match = (oldSrc == newSrc && oldDst == newDst) ||
                       VhColorTypesCompatible(oldSrc, newSrc) ||
                       VhColorTypesCompatible(oldDst, newDst);
    typesMatch = match;

    // Presets of other types are stored among those types; the window's own list, its filters
    // and its current preset (by key: reloading renumbers) come back afterwards.
    const VhColorType windowSrc = GetSrcType();
    const VhColorType windowDst = GetDstType();
    const VhString previousKey = GetName(-1);
    const auto restoreWindowList = [&]
    {
        SetSrcType(windowSrc);
        SetDstType(windowDst);
        Load();
        if (FindByName(previousKey) >= 0) SelectByName(previousKey);
    };
    if (!match)
    {
        // Whatever the window holds only in memory would be lost by the reload.
        SavePresets();
        SetSrcType(newSrc);
        SetDstType(newDst);
        Load();
    }
    try
    {
        int32_t found = -1;
        const int32_t count = GetVisibleCount();
        for (int32_t position = 0; position < count && found < 0; ++position)
            if (GetValueOf(position, "Name", "") == name) found = position;
        if (found >= 0)
        {
            if (NumberIsSet(GetValueOf(found, "ReadOnly", "")))
                VH_THROW_MSG(
                    VhSettingLocked,
                    QuotedName(VhTranslateText("Read-only presets can not be modified!",
                                               "Read-only presets can not be modified!", false),
                               name)
                        .CStr());
            if (!AskOverwrite(name))
            {
                if (!match) restoreWindowList();
                return false;
            }
            SelectVisible(found);
        }
        else
            NewPreset();
        SetSettings(imported);
        SavePresets();
    }
    catch (...)
    {
        if (!match) restoreWindowList();
        throw;
    }
    if (!match) restoreWindowList();
    SetChanged(true);
    return true;
}

bool VhProfilerPresetHandler::AskOverwrite(const VhString& name)
{
    return VhAskUserYesNo(
        QuotedName(VhTranslateText("Do you really want to overwrite this setting?",
                                   "Do you really want to overwrite this setting?", false),
                   name));
}

void VhProfilerPresetHandler::DeleteEditedPresets()
{
    if (!VhAskUserYesNo(VhTranslateText("Do you really want to delete all edited settings?",
                                        "Do you really want to delete all edited settings?",
                                        false)))
        return;
    const int32_t current = GetCurrentVisible();
    for (int32_t position = GetVisibleCount() - 1; position >= 0; --position)
    {
        SelectVisible(position);
        if (GetValue("ReadOnly", "").ToBool()) continue;
        if (GetValue("IsEdited", "").ToBool()) DeleteCurrent();
    }
    SavePresets();
    SetChanged(true);
    SelectVisible(current);
}

VhString VhProfilerPresetHandler::MakeUniqueName(const VhString& name)
{
    VhRefArray<VhString> names;
    const int32_t count = GetVisibleCount();
    for (int32_t position = 0; position < count; ++position)
    {
        const VhString listed = GetValueOf(position, "Name", "");
        if (!listed.IsEmpty()) names.Append(listed);
    }
    const auto taken = [&names](const VhString& candidate)
    {
        for (int32_t i = 0; i < names.GetCount(); ++i)
            if (names.GetAt(i) == candidate) return true;
        return false;
    };
    VhString result = name;
    for (int32_t counter = 1; taken(result); ++counter)
        result = name + VhString::Format(" (%d)", counter);
    return result;
}

void VhProfilerPresetHandler::SendPresetList(int32_t window, int32_t listCommand)
{
    if (!IsChanged()) return;
    VhUIMessageGuard freeze(VhCommMessage(VhCustomCmd, window, 0, VhString("Freeze"), 0),
                            VhCommMessage(VhCustomCmd, window, 0, VhString("Thaw"), 0));
    SortByName();
    SendToWindow(listCommand, window, 0, VhString(""), -2);
    for (const PresetGroup& group : Groups)
    {
        VhPresetConditionList conditions = GetConditions();
        conditions.Set(group.editedCondition, "IsEdited", "1");
        conditions.Set(group.readOnlyCondition, "ReadOnly", "1");
        const VhRefArray<int32_t> positions = FindAll(conditions, false);
        if (positions.GetCount() == 0) continue;
        SendToWindow(listCommand, window, -1, VhString(group.header), -1);
        for (int32_t i = 0; i < positions.GetCount(); ++i)
        {
            const int32_t position = positions.GetAt(i);
            SendToWindow(listCommand, window, position, GetValueOf(position, "Name", ""), -1);
        }
    }
    SetChanged(false);
}
