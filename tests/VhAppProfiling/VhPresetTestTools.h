#pragma once

#include "VhString.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Presets files for the tests of the preset handling, written as the engine's key = value text.
using VhPresetEntries = std::vector<std::pair<std::string, std::string>>;

struct VhStoredPreset
{
    std::string key;
    VhPresetEntries entries;
};

// A presets file with one "ProfilingPresets" block.
// A text of the tests as the engine's string, embedded zeros and all.
inline VhString VhPresetString(const std::string& text)
{
    return VhString(text.data(), int32_t(text.size()));
}

inline std::string VhPresetsText(const std::vector<VhStoredPreset>& presets)
{
    std::string text = "ProfilingPresets = \r\n{\r\n";
    for (const VhStoredPreset& preset : presets)
    {
        text += "\t" + preset.key + " = \r\n\t{\r\n";
        for (const auto& [key, value] : preset.entries)
            text += "\t\t" + key + " = " + value + "\r\n";
        text += "\t}\r\n";
    }
    return text + "}\r\n";
}
