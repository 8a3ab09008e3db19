#pragma once

// Shared by the measurement-file tests: text conversions, data files and the LittleCMS oracle
// (tests/data/it8/lcms_it8_dump.py run by Debian's Python) and the Lab of ArgyllCMS spec2cie.
#include "VhDebug.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vhit8test
{
inline VhString ToVh(const std::string& bytes)
{
    return VhString(bytes.data(), static_cast<int32_t>(bytes.size()));
}

inline std::string FromVh(const VhString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

inline std::filesystem::path DataFile(const char* name)
{
    return std::filesystem::path(VH_TEST_DATA_DIR) / "it8" / name;
}

// What LittleCMS made of a file; numbers of the data section as Python's round-trip text.
struct LcmsDump
{
    bool loaded = false;
    std::string type;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> fields;
    int sets = -1;
    std::vector<std::vector<std::string>> rows;

    std::string Property(const std::string& key) const
    {
        for (const auto& [k, v] : properties)
            if (k == key) return v;
        return "<missing>";
    }
    int Field(const std::string& name) const
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == name) return static_cast<int>(i);
        return -1;
    }
};

inline LcmsDump RunLcms(const std::filesystem::path& file)
{
    const std::string script =
        (std::filesystem::path(VH_TEST_DATA_DIR) / "it8" / "lcms_it8_dump.py").string();
    const std::string command = "/usr/bin/python3 '" + script + "' '" + file.string() + "'";
    LcmsDump dump;
    const VhCommandResult result = VhRunCommand(command);
    dump.loaded = result.status == 0;
    std::istringstream lines(result.output);
    std::string line;
    auto split = [](const std::string& text)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;)
        {
            const size_t tab = text.find('\t', start);
            parts.push_back(text.substr(start, tab - start));
            if (tab == std::string::npos) return parts;
            start = tab + 1;
        }
    };
    while (std::getline(lines, line))
    {
        if (line.rfind("TYPE ", 0) == 0)
            dump.type = line.substr(5);
        else if (line.rfind("PROP ", 0) == 0)
        {
            const auto parts = split(line.substr(5));
            dump.properties.emplace_back(parts[0], parts.size() > 1 ? parts[1] : "");
        }
        else if (line.rfind("FIELD ", 0) == 0)
            dump.fields.push_back(line.substr(6));
        else if (line.rfind("SETS ", 0) == 0)
            dump.sets = std::atoi(line.c_str() + 5);
        else if (line.rfind("ROW ", 0) == 0)
            dump.rows.push_back(split(line.substr(4)));
    }
    return dump;
}

// The exact double of a decimal text, parsed the standard way (never through the engine).
inline double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}
// The Lab values ArgyllCMS spec2cie computes for the spectra of a file, one row per set; none
// when spec2cie refuses the file.
inline std::vector<std::vector<double>> Spec2cieLab(const std::filesystem::path& spectral)
{
    const std::filesystem::path out = VhTestFolder() / (spectral.stem().string() + "_spec2cie.ti3");
    const VhCommandResult run =
        VhRunCommand("spec2cie " + VhQuoted(spectral) + " " + VhQuoted(out), true);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::vector<double>> lab;
    if (run.status != 0) return lab;
    const LcmsDump dump = RunLcms(out);
    const int l = dump.Field("LAB_L");
    EXPECT_GE(l, 0);
    if (l < 0) return lab;
    for (const std::vector<std::string>& row : dump.rows)
        lab.push_back(
            {Number(row[size_t(l)]), Number(row[size_t(l) + 1]), Number(row[size_t(l) + 2])});
    return lab;
}

// Collects the lines of debug channel 11 while it lives, with the channel on.
class ChannelLog
{
public:
    ChannelLog() : m_WasOn(VhDebugGetChannel(11).on)
    {
        VhDebugSetChannel(11, true);
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                if (channel == 11) m_Lines.emplace_back(line, static_cast<size_t>(length));
                return true;
            });
    }
    ~ChannelLog()
    {
        VhDebugSetLineSink(m_Previous);
        VhDebugSetChannel(11, m_WasOn);
    }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    bool m_WasOn;
    VhDebugLineSink m_Previous;
    std::vector<std::string> m_Lines;
};

} // namespace vhit8test
