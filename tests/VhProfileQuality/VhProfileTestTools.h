#pragma once

// Helpers of the profile quality tests: the profiles the build made, ArgyllCMS's answers, links
// sampled in the test from a function, and the installed-profile list of one test.

#include "VhColors.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileAuto.h"
#include "VhICCProfileInfo.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhRefArray.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VhProfileTestTools
{
namespace fs = std::filesystem;

inline fs::path LutProfile(const char* name)
{
    return fs::path(VH_LUT_PROFILES_DIR) / name;
}

inline fs::path OracleFile(const char* name)
{
    return fs::path(VH_PROFILE_TEST_ORACLES_DIR) / name;
}

inline VhFileSpec SpecOf(const fs::path& path)
{
    return VhFileSpec(VhString(path.string().c_str()));
}

inline VhObjectPtr<VhICCProfile> ReadProfile(const fs::path& path)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(SpecOf(path), VhICCReadAll);
    return profile;
}

// Every number of a text file, line by line.
inline std::vector<std::vector<double>> ReadNumberLines(const fs::path& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::vector<double>> lines;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::vector<double> numbers;
        double x;
        while (fields >> x)
            numbers.push_back(x);
        if (!numbers.empty()) lines.push_back(numbers);
    }
    return lines;
}

// A transform between two colour types given by a function.
class FunctionTrafo : public VhTrafo
{
public:
    FunctionTrafo(VhColorType src, VhColorType dst, std::function<VhVector(const VhVector&)> f)
        : m_Src(src), m_Dst(dst), m_Function(std::move(f))
    {
    }
    int32_t GetSrcDim() const override { return VhColorTypeChannels(m_Src); }
    int32_t GetDstDim(int32_t) const override { return VhColorTypeChannels(m_Dst); }
    VhColorType GetSrcType() const override { return m_Src; }
    VhColorType GetDstType(VhColorType) const override { return m_Dst; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out = m_Function(in);
        out.SetType(m_Dst);
        return out;
    }

private:
    VhColorType m_Src;
    VhColorType m_Dst;
    std::function<VhVector(const VhVector&)> m_Function;
};

// A device link (or, between CIE types, an abstract profile) sampled from the function on a grid
// of the given points with linear curves, carrying the settings in its 'Info' tag.
inline VhObjectPtr<VhICCProfile> MakeFunctionLink(VhColorType src, VhColorType dst,
                                                  std::function<VhVector(const VhVector&)> f,
                                                  const VhDataBase& info, int32_t grid = 5)
{
    VhObjectPtr<FunctionTrafo> trafo(new FunctionTrafo(src, dst, std::move(f)), true);
    VhObjectPtr<VhICCProfileAuto> link(new VhICCProfileAuto, true);
    link->BuildFromParts(trafo.Get(), nullptr, nullptr, grid, 2, 2, nullptr);
    link->SetDescriptionTag("function link");
    if (info.GetCount() > 0) VhSetProfileInfo(*link, info, false);
    return VhObjectPtr<VhICCProfile>(link.Get());
}

inline VhDataBase InfoOf(const std::vector<std::pair<const char*, std::string>>& entries)
{
    VhDataBase info;
    for (const auto& entry : entries)
        info.SetString(entry.first, entry.second.c_str());
    return info;
}

// The process's installed-profile list over one folder, reset around a test.
struct InstalledProfiles
{
    explicit InstalledProfiles(const fs::path& folder)
    {
        VhRefArray<VhFileSpec> folders;
        folders.Append(SpecOf(folder));
        VhProfileListMgr::Instance()->SetFolders(folders);
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
    }
    ~InstalledProfiles() { VhProfileListMgr::DestroyInstance(); }
};

// The keys of the "Tests" block of a record, in order.
inline std::vector<std::string> TestKeys(const VhDataBase& record)
{
    std::vector<std::string> keys;
    if (const VhDataBase* tests = record.GetSubDataBase("Tests"))
        for (int32_t i = 0; i < tests->GetCount(); ++i)
            keys.emplace_back(tests->GetKeyAt(i).CStr());
    return keys;
}

inline bool HasTestKey(const VhDataBase& record, const char* key)
{
    for (const std::string& k : TestKeys(record))
        if (k == key) return true;
    return false;
}
} // namespace VhProfileTestTools
