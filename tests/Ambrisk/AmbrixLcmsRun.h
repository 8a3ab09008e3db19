#pragma once

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <vector>

// Colours through a profile file in LittleCMS (a link or an abstract profile on its own).
template <class In, class Out>
std::vector<Out> AmbrixLcmsRun(const std::filesystem::path& file, cmsUInt32Number inFormat,
                               cmsUInt32Number outFormat, const std::vector<In>& in)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    EXPECT_NE(profile, nullptr);
    std::vector<Out> out(in.size());
    if (!profile) return out;
    cmsHTRANSFORM run =
        cmsCreateTransform(profile, inFormat, nullptr, outFormat, 0, cmsFLAGS_NOCACHE);
    EXPECT_NE(run, nullptr);
    if (run)
    {
        cmsDoTransform(run, in.data(), out.data(), cmsUInt32Number(in.size()));
        cmsDeleteTransform(run);
    }
    cmsCloseProfile(profile);
    return out;
}
