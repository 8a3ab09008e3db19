#pragma once

#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

// The bytes of profile written as version 2 to name in the test folder, with the creation date,
// which alone may differ between two builds of one profile, blanked.
inline std::string ProfileBytesWithoutDate(VhICCProfile& profile, const char* name)
{
    const std::filesystem::path file = VhTestFolder() / name;
    profile.WriteFile(VhFileSpec(VhString(file.c_str())), VhICCWriteVersion2, true);
    std::string bytes = VhReadTestFile(file);
    constexpr size_t DateOffset = 24, DateSize = 12;
    if (bytes.size() > DateOffset + DateSize) bytes.replace(DateOffset, DateSize, DateSize, '\0');
    return bytes;
}

// A five-ink press: channel 4 is a light cyan that prints as 40 % of cyan on the FOGRA29 press.
class LightCyanPress : public VhTrafo
{
public:
    explicit LightCyanPress(VhTrafo* cmyk) : m_Cmyk(cmyk) {}
    int32_t GetSrcDim() const override { return 5; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeNCLR(5); }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        const double cyan = std::min(100.0, in.GetValue(0) + 0.4 * in.GetValue(4));
        return m_Cmyk->Apply(VhVector(4, VhColorTypeCMYK, cyan, in.GetValue(1), in.GetValue(2),
                                      in.GetValue(3)));
    }

private:
    VhObjectPtr<VhTrafo> m_Cmyk;
};


// A chart of that press: the CMYK patches without light cyan, a light-cyan ramp and every
// seventh CMYK patch under half and full light cyan; the colours are the press's.
inline void LightCyanChart(VhTrafo* press, const VhMatrix& cmyk, VhMatrix& device, VhMatrix& lab)
{
    const int32_t patches = cmyk.GetCols();
    const int32_t overprinted = (patches + 6) / 7;
    device = VhMatrix(5, patches + 10 + 2 * overprinted, VhColorTypeNCLR(5));
    int32_t column = 0;
    const auto add = [&](int32_t source, double lightCyan) {
        for (int32_t i = 0; i < 4; ++i)
            device(i, column) = source >= 0 ? cmyk(i, source) : 0.0;
        device(4, column++) = lightCyan;
    };
    for (int32_t j = 0; j < patches; ++j)
        add(j, 0.0);
    for (int32_t step = 1; step <= 10; ++step)
        add(-1, 10.0 * step);
    for (int32_t j = 0; j < patches; j += 7)
    {
        add(j, 50.0);
        add(j, 100.0);
    }
    lab = press->ApplyMatrix(device);
}

struct ProfCheckResult
{
    double max = 99.0;
    double mean = 99.0;
};

// ArgyllCMS's own comparison of a profile's absolute colorimetric table with measurements:
// the largest and the mean dE2000, 99 each when profcheck fails.
inline ProfCheckResult ProfCheck(const std::filesystem::path& ti3,
                                 const std::filesystem::path& profile)
{
    const VhCommandResult run =
        VhRunCommand("profcheck -k " + VhQuoted(ti3) + " " + VhQuoted(profile));
    ProfCheckResult check;
    const size_t at = run.output.find("max. =");
    if (run.status != 0 || at == std::string::npos) return check;
    std::sscanf(run.output.c_str() + at, "max. = %lf, avg. = %lf", &check.max, &check.mean);
    return check;
}
