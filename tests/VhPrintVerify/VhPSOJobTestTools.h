/*
 * Turns short literal tables into VhDataBase specifications and flattens a folder into a map, so
 * that two snapshots can be compared with ==. Each strip's values are stored under its position in
 * the list, as in "1/TypeName" for the second strip. The functions share no state, and each call
 * builds and returns a new object.
 */
#pragma once

#include "VhDataBase.h"
#include "VhTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Job texts and sheet specifications for the job tests, and the file tree that the safety tests
// compare before and after.
struct PSOJobKey
{
    const char* key;
    const char* value;
};

struct PSOJobStrip
{
    const char* typeName;
    int32_t type;
    // Null leaves the entry without "Page".
    const char* page;
    // Must not be null, unlike the page: it is dereferenced to test for an empty text, which
    // leaves out "Description".
    const char* description;
    bool tvi;
};

inline VhDataBase PSOJobSpec(const std::vector<PSOJobKey>& keys)
{
    VhDataBase spec;
    for (const PSOJobKey& key : keys)
        spec.SetKeyString(key.key, key.value);
    return spec;
}

inline VhDataBase PSOJobSheetSpec(const std::vector<PSOJobStrip>& strips)
{
    VhDataBase spec;
    for (size_t i = 0; i < strips.size(); ++i)
    {
        const PSOJobStrip& strip = strips[i];
        const std::string prefix = std::to_string(i) + "/";
        spec.SetString((prefix + "TypeName").c_str(), strip.typeName);
        spec.SetLong((prefix + "Type").c_str(), strip.type);
        spec.SetBool((prefix + "IsTVI").c_str(), strip.tvi);
        if (strip.page) spec.SetString((prefix + "Page").c_str(), strip.page);
        if (*strip.description) spec.SetString((prefix + "Description").c_str(), strip.description);
    }
    return spec;
}

// Relative path -> "dir", "link <target>" or the file's bytes; links are not followed.
using PSOJobTree = std::map<std::string, std::string>;

inline PSOJobTree PSOJobTreeOutside(const std::filesystem::path& folder,
                                    const std::filesystem::path& skipped)
{
    namespace fs = std::filesystem;
    PSOJobTree tree;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it)
    {
        const fs::path& path = it->path();
        if (!skipped.empty() && path == skipped)
        {
            // Skipping the entry alone would still list what lies below the skipped folder; this
            // keeps the iterator from entering it.
            it.disable_recursion_pending();
            continue;
        }
        const std::string relative = path.lexically_relative(folder).string();
        // The link test comes first because is_directory follows links and would record a link to
        // a folder as "dir".
        if (it->is_symlink())
            tree[relative] = "link " + fs::read_symlink(path).string();
        else if (it->is_directory())
            tree[relative] = "dir";
        else
            tree[relative] = VhReadTestFile(path);
    }
    return tree;
}
