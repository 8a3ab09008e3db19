#include "AmbriskEngineApi.h"

#include "AmbriskPlugin.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMatrix.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
std::string LinkExProfile(const char* name)
{
    return std::string(VH_LUT_PROFILES_DIR) + "/" + name;
}

struct LinkExSpec
{
    explicit LinkExSpec(const std::string& path) : ref(VhNewFileSpecRef())
    {
        VhName2FileSpec(ref, path.c_str());
    }
    ~LinkExSpec() { VhFreeFileSpecRef(ref); }
    LinkExSpec(const LinkExSpec&) = delete;
    LinkExSpec& operator=(const LinkExSpec&) = delete;
    VhFileSpecRef ref;
};

// CMYK through a profile (or a link and a profile) to Lab by LittleCMS, absolute colorimetric.
class LinkExLcms
{
public:
    LinkExLcms(const std::string& link, const std::string& printer)
    {
        m_Lab = cmsCreateLab4Profile(nullptr);
        m_Printer = cmsOpenProfileFromFile(printer.c_str(), "r");
        if (!link.empty()) m_Link = cmsOpenProfileFromFile(link.c_str(), "r");
        cmsHPROFILE chain[3] = {m_Link, m_Printer, m_Lab};
        const int first = m_Link ? 0 : 1;
        if (m_Printer && (m_Link || link.empty()))
            m_Transform = cmsCreateMultiprofileTransform(chain + first, cmsUInt32Number(3 - first),
                                                         TYPE_CMYK_DBL, TYPE_Lab_DBL,
                                                         INTENT_ABSOLUTE_COLORIMETRIC, 0);
    }
    ~LinkExLcms()
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
        for (cmsHPROFILE profile : {m_Lab, m_Printer, m_Link})
            if (profile) cmsCloseProfile(profile);
    }
    LinkExLcms(const LinkExLcms&) = delete;
    LinkExLcms& operator=(const LinkExLcms&) = delete;

    bool IsValid() const { return m_Transform != nullptr; }
    cmsCIELab Apply(const VhMatrix& cmyk, int32_t column) const
    {
        const double in[4] = {cmyk(0, column), cmyk(1, column), cmyk(2, column), cmyk(3, column)};
        cmsCIELab out;
        cmsDoTransform(m_Transform, in, &out, 1);
        return out;
    }

private:
    cmsHPROFILE m_Lab = nullptr;
    cmsHPROFILE m_Printer = nullptr;
    cmsHPROFILE m_Link = nullptr;
    cmsHTRANSFORM m_Transform = nullptr;
};

// A CMYK chart of four steps per channel.
VhMatrix LinkExChart()
{
    const double steps[] = {0.0, 100.0 / 3.0, 200.0 / 3.0, 100.0};
    VhMatrix chart(4, 256, VhColorTypeCMYK);
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t c = 0; c < 4; ++c)
            chart(c, i) = steps[(i >> (2 * c)) & 3];
    return chart;
}

TEST(AmbriskLinkProfilesExTest, LinkFromAPrintedChart)
{
    const std::string fogra = LinkExProfile("fogra29_v2.icc");
    const std::string tr003 = LinkExProfile("tr003_v2.icc");
    // The chart printed as it is on the TR003 press and measured there (LittleCMS's colours).
    const VhMatrix chart = LinkExChart();
    VhMatrix measured(3, chart.GetCols(), VhColorTypeLab);
    {
        const LinkExLcms press("", tr003);
        ASSERT_TRUE(press.IsValid());
        for (int32_t i = 0; i < chart.GetCols(); ++i)
        {
            const cmsCIELab lab = press.Apply(chart, i);
            measured.SetColumn(i, VhVector(3, VhColorTypeLab, lab.L, lab.a, lab.b));
        }
    }
    VhVectorDataSet chartSet{};
    VhVectorDataSet measuredSet{};
    VhInitVectorDataSetFromMatrix(&chartSet, &chart);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    LinkExSpec source(fogra);
    LinkExSpec destination(tr003);

    struct LinkExCallRow
    {
        const char* file;
        int32_t intent;
        int32_t count;
        int32_t grid;
        // 0 writes the link; -1 is any failure.
        int32_t code;
    };
    const LinkExCallRow rows[] = {
        {"perceptual.icc", 0, 256, 9, VhArgErr}, {"relative.icc", 1, 256, 9, VhArgErr},
        {"saturation.icc", 2, 256, 9, VhArgErr}, {"nosamples.icc", 3, 0, 9, -1},
        {"onepoint.icc", 3, 256, 1, -1},          {"link3.icc", 3, 256, 9, 0},
    };
    for (const LinkExCallRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        const std::filesystem::path file = VhTestFolder() / row.file;
        LinkExSpec link(file.string());
        const int32_t code = gAmbriskPlugin->VhLinkProfilesEx(
            link.ref, source.ref, destination.ref, row.count, &chartSet, &chartSet, &measuredSet,
            row.grid, row.intent, nullptr, nullptr);
        if (row.code < 0)
            EXPECT_NE(code, 0);
        else
            EXPECT_EQ(code, row.code);
        EXPECT_EQ(std::filesystem::exists(file), row.code == 0);
    }
    LinkExSpec link((VhTestFolder() / "link3.icc").string());
    EXPECT_EQ(gAmbriskPlugin->VhLinkProfilesEx(nullptr, source.ref, destination.ref,
                                               chart.GetCols(), &chartSet, &chartSet, &measuredSet,
                                               9, 3, nullptr, nullptr),
              VhArgErr);

    // LittleCMS opens the link; printed through it the chart comes closer to its FOGRA29 colours
    // than printed as it is.
    const std::string linkFile = (VhTestFolder() / "link3.icc").string();
    cmsHPROFILE opened = cmsOpenProfileFromFile(linkFile.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(opened), cmsSigLinkClass);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(opened), cmsUInt32Number(INTENT_ABSOLUTE_COLORIMETRIC));
    cmsCloseProfile(opened);
    const LinkExLcms aim("", fogra);
    const LinkExLcms linked(linkFile, tr003);
    ASSERT_TRUE(linked.IsValid());
    double before = 0.0;
    double after = 0.0;
    for (int32_t i = 0; i < chart.GetCols(); ++i)
    {
        const cmsCIELab target = aim.Apply(chart, i);
        const cmsCIELab plain = {measured(0, i), measured(1, i), measured(2, i)};
        const cmsCIELab through = linked.Apply(chart, i);
        before += cmsCIE2000DeltaE(&target, &plain, 1, 1, 1) / chart.GetCols();
        after += cmsCIE2000DeltaE(&target, &through, 1, 1, 1) / chart.GetCols();
    }
    std::printf("mean dE00 to the FOGRA29 colours: %.2f printed as it is, %.2f through the link\n",
                before, after);
    EXPECT_LT(after, before);
}
} // namespace
