#pragma once

// The re-optimiser's test fixtures: a strip printed on TR003 with the published FOGRA29 values,
// LittleCMS's absolute transforms as the oracle, and the model with colprof's profiles installed.

#include "VhAppReprofiler.h"

#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class ReprofilerTestApplication : public VhApplication
{
};

// The first patches of the published FOGRA29 data, with its CMYK and Lab fields only, and the
// Lab of each patch replaced when given.
inline std::string ReprofilerStripText(int n,
                                       const std::vector<std::array<double, 3>>* lab = nullptr,
                                       const char* device = "CMYK_C CMYK_M CMYK_Y CMYK_K")
{
    std::ifstream in("/usr/share/color/icc/FOGRA29L.ti3");
    std::string line;
    // BEGIN_DATA_FORMAT starts with the same word: skipped, or its field names became patches.
    while (std::getline(in, line) &&
           (line.rfind("BEGIN_DATA", 0) != 0 || line.rfind("BEGIN_DATA_FORMAT", 0) == 0))
    {
    }
    std::istringstream names(device);
    int inks = 0;
    for (std::string name; names >> name;)
        ++inks;
    std::ostringstream text;
    text << "CGATS.17\nNUMBER_OF_FIELDS " << inks + 4 << "\nBEGIN_DATA_FORMAT\nSAMPLE_ID " << device
         << " LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << n << "\nBEGIN_DATA\n";
    for (int i = 0; i < n && std::getline(in, line); ++i)
    {
        std::istringstream fields(line);
        double id = 0, c = 0, m = 0, y = 0, k = 0, x = 0, yy = 0, z = 0, l = 0, a = 0, b = 0;
        if (!(fields >> id >> c >> m >> y >> k >> x >> yy >> z >> l >> a >> b))
            throw std::runtime_error("not a FOGRA29 patch: " + line);
        if (lab) l = (*lab)[size_t(i)][0], a = (*lab)[size_t(i)][1], b = (*lab)[size_t(i)][2];
        const double inkValues[4] = {c, m, y, k};
        text << i + 1;
        for (int ink = 0; ink < inks; ++ink)
            text << " " << (ink < 4 ? inkValues[ink] : 0.0);
        text << " " << l << " " << a << " " << b << "\n";
    }
    text << "END_DATA\n";
    return text.str();
}

// The CMYK values of the first n patches of the published FOGRA29 data.
inline std::vector<std::array<double, 4>> ReprofilerStripCmyk(int n)
{
    std::vector<std::array<double, 4>> cmyk;
    std::istringstream text(ReprofilerStripText(n));
    std::string line;
    while (std::getline(text, line) && line != "BEGIN_DATA")
    {
    }
    for (int i = 0; i < n && std::getline(text, line); ++i)
    {
        std::istringstream fields(line);
        double id;
        std::array<double, 4> v{};
        fields >> id >> v[0] >> v[1] >> v[2] >> v[3];
        cmyk.push_back(v);
    }
    return cmyk;
}

// LittleCMS's colours of CMYK values through a profile, to Lab (absolute colorimetric) or, for a
// CMYK device link, to CMYK.
template <size_t Channels>
std::vector<std::array<double, Channels>>
ReprofilerLcmsApply(const fs::path& profile, const std::vector<std::array<double, 4>>& cmyk)
{
    cmsHPROFILE p = cmsOpenProfileFromFile(profile.c_str(), "r");
    cmsHPROFILE lab = Channels == 3 ? cmsCreateLab4Profile(nullptr) : nullptr;
    cmsHTRANSFORM t = cmsCreateTransform(
        p, TYPE_CMYK_DBL, lab, Channels == 3 ? TYPE_Lab_DBL : TYPE_CMYK_DBL,
        Channels == 3 ? INTENT_ABSOLUTE_COLORIMETRIC : INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    std::vector<std::array<double, Channels>> out(cmyk.size());
    for (size_t i = 0; i < cmyk.size(); ++i)
        cmsDoTransform(t, cmyk[i].data(), out[i].data(), 1);
    cmsDeleteTransform(t);
    if (lab) cmsCloseProfile(lab);
    cmsCloseProfile(p);
    return out;
}

inline std::vector<std::array<double, 3>>
ReprofilerLcmsLab(const fs::path& profile, const std::vector<std::array<double, 4>>& cmyk)
{
    return ReprofilerLcmsApply<3>(profile, cmyk);
}

class VhAppReprofilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        icc = VhTestFolder() / "icc";
        fs::create_directories(icc);
        for (const char* name : {"fogra29_v2.icc", "tr003_v2.icc"})
            fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / name, icc / name,
                          fs::copy_options::overwrite_existing);
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(icc.c_str())));
        VhProfileListMgr::Instance()->SetSystemFolders(folders);
        VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        model = new VhAppReprofiler();
        handle = model->GetHandle();
    }
    void TearDown() override
    {
        if (VhCommObject::FromHandle(handle)) model->Release();
        VhProfileListMgr::DestroyInstance();
    }
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = "", int32_t value2 = 0)
    {
        ui.messages.clear();
        VhCommObject::Broadcast(
            VhCommMessage(command, handle, value1, VhString(text.c_str()), value2));
    }
    const VhUIRecorder::Message* Last(int32_t command) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command) return &*it;
        return nullptr;
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path file = VhTestFolder() / name;
        VhWriteTestFile(file, text);
        return file;
    }

    ReprofilerTestApplication application;
    VhUIRecorder ui;
    fs::path icc;
    VhAppReprofiler* model = nullptr;
    int32_t handle = 0;
};
struct ReprofilerDeltaStats
{
    double mean76 = 0, max76 = 0, mean2000 = 0;
};

inline ReprofilerDeltaStats ReprofilerCompare(const std::vector<std::array<double, 3>>& predicted,
                                              const std::vector<std::array<double, 3>>& printed)
{
    ReprofilerDeltaStats stats;
    for (size_t i = 0; i < printed.size(); ++i)
    {
        const cmsCIELab a{predicted[i][0], predicted[i][1], predicted[i][2]};
        const cmsCIELab b{printed[i][0], printed[i][1], printed[i][2]};
        const double d = cmsDeltaE(&a, &b);
        stats.mean76 += d / double(printed.size());
        stats.max76 = std::max(stats.max76, d);
        stats.mean2000 += cmsCIE2000DeltaE(&a, &b, 1, 1, 1) / double(printed.size());
    }
    return stats;
}

// The re-optimiser with a strip "printed" on TR003 (72 patches, Lab from LittleCMS's absolute
// transform of colprof's TR003 profile) and colprof's medium-quality FOGRA29 profile installed as
// the reference.
class VhReprofilerRunTest : public VhAppReprofilerTest
{
protected:
    void SetUp() override
    {
        VhAppReprofilerTest::SetUp();
        fs::copy_file(VH_MEDIUM_PROFILE, icc / "fogra29_qm.icc",
                      fs::copy_options::overwrite_existing);
        VhProfileListMgr::Instance()->SetDirty(true);
        VhGlobalDataSetLong("BatchProfiling", 0);
        cmyk = ReprofilerStripCmyk(72);
        printed = ReprofilerLcmsLab(icc / "tr003_v2.icc", cmyk);
        stripText = ReprofilerStripText(72, &printed);
        strip = Write("printed.txt", stripText);
    }
    // Loads the strip in the mode and names the outputs after the reference.
    void Prepare(bool profileMode, const char* reference = "fogra29_qm.icc")
    {
        Send(VhReprofilerReset, profileMode ? 1 : 0);
        Send(VhOpen, 0, strip.string());
        if (!profileMode) Send(VhReprofilerStdList, 0);
        Send(profileMode ? VhReprofilerFit : VhReprofilerStd, 0, reference);
        ASSERT_EQ(
            VhTestStr(model->GetProfileList().GetAt(model->GetSelectedProfile()).GetFileName()),
            reference);
        Send(VhReprofilerIccName, 1);
        Send(VhReprofilerDlName, 1);
        optimized = VhTestStr(model->GetOptimizedProfileFile().GetPath());
        link = VhTestStr(model->GetDeviceLinkFile().GetPath());
        // The outputs of an earlier test in the same home.
        fs::remove(optimized);
        fs::remove(link);
    }
    // A save that may end in an error, its code (0 without one).
    int32_t Save(int32_t overwrite, const std::string& settings)
    {
        return VhErrorCodeOf([&] { Send(VhReprofilerSave, overwrite, settings); });
    }
    // The progress reports (per mille) sent up to the first message of the command.
    std::vector<int32_t> ProgressBefore(int32_t command) const
    {
        std::vector<int32_t> values;
        for (const VhUIRecorder::Message& message : ui.messages)
        {
            if (message.command == command) break;
            if (message.command == VhReprofilerProgress) values.push_back(message.value1);
        }
        return values;
    }

    std::vector<std::array<double, 4>> cmyk;
    std::vector<std::array<double, 3>> printed;
    std::string stripText;
    fs::path strip;
    fs::path optimized;
    fs::path link;
    // Every settings entry reaches the engine: small tables keep the real runs short.
    static constexpr const char* kSmallTables = "GridA2B0 = 5\nGridA2B1 = 5\nGridA2B2 = 5\n"
                                                "GridB2A0 = 3\nGridB2A1 = 3\nGridB2A2 = 3\n"
                                                "GridGamut = 3\n";
};

// The standard-mode runs, a suite of their own so that they run beside the other runs.
class VhReprofilerLinkRunTest : public VhReprofilerRunTest
{
};
} // namespace
