#pragma once

// Helpers shared by the profile tests: profiles held for a test, profile bytes laid out by hand,
// the Debian profile corpus and the LittleCMS oracle script.

#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace VhICCTest
{
namespace fs = std::filesystem;

// A profile held by one reference, released at the end of the test.
struct ProfileRef
{
    VhICCProfile* profile = new VhICCProfile;
    ~ProfileRef() { profile->Release(); }
    VhICCProfile* operator->() const { return profile; }
    VhICCProfile& operator*() const { return *profile; }
};

// The signatures of the profile's tags, in their order.
inline std::vector<uint32_t> TagSignatures(VhICCProfileBasic& profile)
{
    std::vector<uint32_t> signatures;
    for (int32_t i = 0; i < profile.GetTagCount(); ++i)
        signatures.push_back(profile.GetTagAt(i)->GetSignature());
    return signatures;
}

inline void Put32(std::string& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

inline uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | uint8_t(bytes.at(at + size_t(i)));
    return value;
}

// The four characters of a signature, the first in the most significant byte.
inline uint32_t Sig(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// One tag of a hand-made profile: its signature and its whole element (type signature first).
struct Element
{
    uint32_t signature;
    std::string bytes;
};

// An element of the given type with the data after the reserved word.
inline std::string MakeElement(uint32_t type, const std::string& data)
{
    std::string element(8, '\0');
    Put32(element, 0, type);
    return element + data;
}

// A version-2 'mntr' RGB/XYZ profile laid out as the ICC format says: header, count, table, the
// elements back to back, each padded to a multiple of 4.
inline std::string MakeProfile(const std::vector<Element>& elements, uint32_t version = 0x02400000)
{
    std::string bytes(128, '\0');
    Put32(bytes, 8, version);
    Put32(bytes, 12, Sig("mntr"));
    Put32(bytes, 16, Sig("RGB "));
    Put32(bytes, 20, Sig("XYZ "));
    Put32(bytes, 36, Sig("acsp"));
    Put32(bytes, 128, uint32_t(elements.size()));
    size_t offset = 132 + 12 * elements.size();
    bytes.resize(offset, '\0');
    for (size_t i = 0; i < elements.size(); ++i)
    {
        Put32(bytes, 132 + 12 * i, elements[i].signature);
        Put32(bytes, 136 + 12 * i, uint32_t(offset));
        Put32(bytes, 140 + 12 * i, uint32_t(elements[i].bytes.size()));
        bytes += elements[i].bytes;
        bytes.resize((bytes.size() + 3) & ~size_t(3), '\0');
        offset = bytes.size();
    }
    Put32(bytes, 0, uint32_t(bytes.size()));
    return bytes;
}

// The standard output of a command line that must succeed.
inline std::string RunCommand(const std::string& line)
{
    const VhCommandResult result = VhRunCommand(line);
    EXPECT_EQ(result.status, 0) << line;
    return result.output;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// LittleCMS through /usr/bin/python3 (ctypes on liblcms2.so.2); one line of output per answer.
inline std::vector<std::string> Oracle(const std::string& command,
                                       const std::vector<fs::path>& files)
{
    std::string line = "/usr/bin/python3 " VH_TEST_DATA_DIR "/icc/lcms_oracle.py " + command;
    for (const fs::path& file : files)
        line += " " + VhQuoted(file);
    return Lines(RunCommand(line));
}

// Profiles with LUT tags that the build made from FOGRA29 characterization data
// (tests/data/icc/make_lut_profiles.sh): colprof's version-2 printer profile, its version-4 copy
// from LittleCMS and two version-4 links.
inline std::vector<fs::path> GeneratedLutProfiles()
{
    std::vector<fs::path> files;
    for (const char* name :
         {"fogra29_v2.icc", "fogra29_v4.icc", "fogra29_srgb_v4.icc", "srgb_fogra29_v4.icc"})
    {
        const fs::path file = fs::path(VH_LUT_PROFILES_DIR) / name;
        EXPECT_TRUE(fs::is_regular_file(file)) << file << " (made by the VhICCLutProfiles target)";
        files.push_back(file);
    }
    return files;
}

// The profiles that the test-dependency packages install, found through dpkg.
inline std::vector<fs::path> CorpusFiles()
{
    std::vector<fs::path> files;
    for (const char* package : {"colord-data", "icc-profiles-free", "libgs-common", "argyll-ref"})
    {
        size_t found = 0;
        for (const std::string& path : Lines(RunCommand(std::string("dpkg -L ") + package)))
        {
            const std::string extension = fs::path(path).extension().string();
            if (extension.size() != 4) continue;
            std::string lower;
            for (char c : extension)
                lower += char(std::tolower(uint8_t(c)));
            if ((lower == ".icc" || lower == ".icm") && fs::is_regular_file(path))
            {
                files.emplace_back(path);
                ++found;
            }
        }
        EXPECT_GT(found, 0u) << "no profiles from " << package << " (scripts/install-deps.sh)";
    }
    return files;
}
} // namespace VhICCTest
