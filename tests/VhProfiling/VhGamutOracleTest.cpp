// The gamut hull of printer profiles against ArgyllCMS: iccgamut's volumes and surfaces and
// viewgam's intersection of colprof's FOGRA29 and FOGRA28 profiles, and the volumes of sRGB and
// FOGRA39 pinned to iccgamut of the colours the hull samples.
#include "VhGamut.h"
#include "VhGamutMapping.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhHyperSquareTrafo.h"
#include "VhICCProfile.h"
#include "VhICCProfileAuto.h"
#include "VhICCTag.h"
#include "VhICCLutTrafo.h"
#include "VhICCTagLut.h"
#include "VhInkLimitSeparation.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string GamutOracleFile(const char* name)
{
    return std::string(VH_GAMUT_ORACLES_DIR) + "/" + name;
}

double ReadNumber(const char* name)
{
    std::ifstream in(GamutOracleFile(name));
    double value = 0;
    in >> value;
    EXPECT_TRUE(in) << name;
    return value;
}

// A relative colorimetric table of the profile as a transform between CMYK and Lab: normalised
// input, input curves, grid, output curves, output on its own scale.
VhTrafoList* TableModel(const char* profileName, uint32_t signature, VhColorType in,
                        VhColorType out)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString(GamutOracleFile(profileName).c_str())), 2);
    VhICCTag* tag = profile.FindTag(signature);
    auto* lut = tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
    EXPECT_NE(lut, nullptr) << profileName;
    auto* model = new VhTrafoList;
    if (!lut) return model;
    model->Append(new VhColor2NormTrafo(in), true);
    model->Append(lut->CreateInputTrafo(in), true);
    model->Append(lut->CreateLutTrafo(in == VhColorTypeLab ? VhHyperSquareMultilinear
                                                           : VhHyperSquareSimplexLinear),
                  true);
    model->Append(lut->CreateOutputTrafo(out), true);
    model->Append(new VhNorm2ColorTrafo(out), true);
    return model;
}

VhTrafoList* ForwardModel(const char* profileName)
{
    return TableModel(profileName, VhICCSigA2B1, VhColorTypeCMYK, VhColorTypeLab);
}

const VhGamut& ProfileGamut(const char* profileName)
{
    static VhGamut fogra29, fogra28;
    static bool made29 = false, made28 = false;
    const bool is29 = std::string(profileName) == "fogra29_v2.icc";
    VhGamut& g = is29 ? fogra29 : fogra28;
    bool& made = is29 ? made29 : made28;
    if (!made)
    {
        VhObjectPtr<VhTrafoList> model(ForwardModel(profileName), true);
        g.Calculate(model.Get(), 0);
        made = true;
    }
    return g;
}

using Point = std::array<double, 3>;

Point Sub(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double DotP(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// An ArgyllCMS gamut surface: its vertices and triangles in Lab.
struct GamMesh
{
    std::vector<Point> vertices;
    std::vector<std::array<int, 3>> triangles;

    explicit GamMesh(const char* name)
    {
        std::ifstream in(GamutOracleFile(name));
        std::string line;
        int section = 0;
        bool data = false;
        while (std::getline(in, line))
        {
            if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0)
            {
                data = true;
                ++section;
                continue;
            }
            if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0)
            {
                data = false;
                continue;
            }
            if (!data) continue;
            std::istringstream fields(line);
            if (section == 1)
            {
                int index;
                Point p;
                if (fields >> index >> p[0] >> p[1] >> p[2]) vertices.push_back(p);
            }
            else if (section == 2)
            {
                std::array<int, 3> t;
                if (fields >> t[0] >> t[1] >> t[2]) triangles.push_back(t);
            }
        }
    }

    // Ray parity along a direction no face or edge of a gamut lines up with.
    bool Inside(const Point& p) const
    {
        const Point d = {0.5773, 0.5812, 0.5735};
        int crossings = 0;
        for (const auto& t : triangles)
        {
            const Point& a = vertices[size_t(t[0])];
            const Point e1 = Sub(vertices[size_t(t[1])], a), e2 = Sub(vertices[size_t(t[2])], a);
            const Point h = Cross(d, e2);
            const double det = DotP(e1, h);
            if (std::abs(det) < 1e-12) continue;
            const Point s = Sub(p, a);
            const double u = DotP(s, h) / det;
            const Point q = Cross(s, e1);
            const double v = DotP(d, q) / det;
            if (u < 0 || v < 0 || u + v > 1) continue;
            if (DotP(e2, q) / det > 0) ++crossings;
        }
        return crossings % 2 == 1;
    }

    // The distance to the nearest point of the surface (closest point on each triangle).
    double Distance(const Point& p) const
    {
        double best = 1e300;
        for (const auto& t : triangles)
        {
            const Point& a = vertices[size_t(t[0])];
            const Point& b = vertices[size_t(t[1])];
            const Point& c = vertices[size_t(t[2])];
            best = std::min(
                best, std::sqrt(DotP(Sub(p, Closest(p, a, b, c)), Sub(p, Closest(p, a, b, c)))));
        }
        return best;
    }

    static Point Closest(const Point& p, const Point& a, const Point& b, const Point& c)
    {
        const Point ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
        const double d1 = DotP(ab, ap), d2 = DotP(ac, ap);
        if (d1 <= 0 && d2 <= 0) return a;
        const Point bp = Sub(p, b);
        const double d3 = DotP(ab, bp), d4 = DotP(ac, bp);
        if (d3 >= 0 && d4 <= d3) return b;
        const double vc = d1 * d4 - d3 * d2;
        if (vc <= 0 && d1 >= 0 && d3 <= 0)
        {
            const double v = d1 / (d1 - d3);
            return {a[0] + v * ab[0], a[1] + v * ab[1], a[2] + v * ab[2]};
        }
        const Point cp = Sub(p, c);
        const double d5 = DotP(ab, cp), d6 = DotP(ac, cp);
        if (d6 >= 0 && d5 <= d6) return c;
        const double vb = d5 * d2 - d1 * d6;
        if (vb <= 0 && d2 >= 0 && d6 <= 0)
        {
            const double w = d2 / (d2 - d6);
            return {a[0] + w * ac[0], a[1] + w * ac[1], a[2] + w * ac[2]};
        }
        const double va = d3 * d6 - d5 * d4;
        if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        {
            const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
            return {b[0] + w * (c[0] - b[0]), b[1] + w * (c[1] - b[1]), b[2] + w * (c[2] - b[2])};
        }
        const double denom = 1.0 / (va + vb + vc);
        const double v = vb * denom, w = vc * denom;
        return {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w,
                a[2] + ab[2] * v + ac[2] * w};
    }
};

struct Profile
{
    const char* name;
    const char* profile;
    const char* volume;
    const char* surface;
};
const Profile kProfiles[] = {
    {"FOGRA29", "fogra29_v2.icc", "fogra29_volume.txt", "fogra29_v2.gam"},
    {"FOGRA28", "fogra28_v2.icc", "fogra28_volume.txt", "fogra28_v2.gam"},
};
} // namespace

TEST(VhGamutOracleTest, VolumesMatchIccgamut)
{
    for (const Profile& row : kProfiles)
    {
        SCOPED_TRACE(row.name);
        const VhGamut& g = ProfileGamut(row.profile);
        EXPECT_LE(g.GetTriangleCount(), 384);
        EXPECT_EQ(g.GetSamples().GetCols(), 2402);
        const double expected = ReadNumber(row.volume);
        const double volume = g.GetVolume(nullptr);
        std::printf("%s: volume %.0f, iccgamut %.0f (%+.1f %%)\n", row.name, volume, expected,
                    100.0 * (volume / expected - 1.0));
        EXPECT_NEAR(volume, expected, 0.1 * expected);
    }
}

TEST(VhGamutOracleTest, IntersectionMatchesViewgam)
{
    const VhGamut& fogra29 = ProfileGamut("fogra29_v2.icc");
    const VhGamut& fogra28 = ProfileGamut("fogra28_v2.icc");
    double other = 0, both = 0, either = 0;
    const double own = fogra29.GetVolume(&fogra28, &other, &both, &either);
    const double expected = ReadNumber("intersection.txt");
    std::printf("intersection %.0f, viewgam %.0f (%+.1f %%)\n", both, expected,
                100.0 * (both / expected - 1.0));
    EXPECT_NEAR(both, expected, 0.1 * expected);
    EXPECT_NEAR(other, fogra28.GetVolume(nullptr), 1e-6 * other);
    EXPECT_LE(both, std::min(own, other));
    EXPECT_GE(either, std::max(own, other));
}

// Colours more than 3 from ArgyllCMS's surface (and within 20 of it, where it matters): the sign
// of the signed distance against a point-in-mesh test on that surface.
TEST(VhGamutOracleTest, SignedDistanceAgreesWithArgyllSurface)
{
    for (const Profile& row : kProfiles)
    {
        SCOPED_TRACE(row.name);
        const VhGamut& g = ProfileGamut(row.profile);
        const GamMesh mesh(row.surface);
        ASSERT_GT(mesh.triangles.size(), 100u);
        std::mt19937 engine(29);
        std::uniform_real_distribution<double> lightness(0.0, 100.0), chroma(-100.0, 100.0);
        int tested = 0, agreed = 0, insideCount = 0;
        for (int attempt = 0; tested < 2000 && attempt < 200000; ++attempt)
        {
            const Point p = {lightness(engine), chroma(engine), chroma(engine)};
            const double distance = mesh.Distance(p);
            if (distance <= 3.0 || distance > 20.0) continue;
            ++tested;
            const bool inside = mesh.Inside(p);
            insideCount += inside;
            const VhVector lab(3, VhColorTypeLab, p[0], p[1], p[2]);
            const double signedDistance = g.GetSignedDistance(lab, VhVector());
            if ((signedDistance < 0) == inside)
                ++agreed;
            else if (tested - agreed <= 5)
                std::printf("%s differs at Lab %.1f %.1f %.1f: Argyll %s, %.2f from its surface; "
                            "signed distance %.2f\n",
                            row.name, p[0], p[1], p[2], inside ? "inside" : "outside", distance,
                            signedDistance);
        }
        ASSERT_EQ(tested, 2000);
        std::printf("%s: %d of %d agree (%d inside)\n", row.name, agreed, tested, insideCount);
        EXPECT_GT(insideCount, 200) << "the set tests both sides";
        EXPECT_GE(agreed, 0.97 * tested);
    }
}

// The profile's own tables back to back (Lab to CMYK, CMYK to Lab) on colours the printer makes,
// against the same round trip through LittleCMS. colprof's quick tables do not invert each other
// closely (a few DeltaE on average), so the oracle is LittleCMS's round trip, not 0.
TEST(VhGamutOracleTest, IntegrityOfAProfilesOwnTablesMatchesLittleCMS)
{
    VhObjectPtr<VhTrafoList> forward(ForwardModel("fogra29_v2.icc"), true);
    VhObjectPtr<VhTrafoList> inverse(
        TableModel("fogra29_v2.icc", VhICCSigB2A1, VhColorTypeLab, VhColorTypeCMYK), true);
    VhCalcIntegrityTrafo integrity;
    integrity.SetUp(inverse.Get(), forward.Get(), false);
    EXPECT_EQ(integrity.GetSrcType(), VhColorTypeLab);

    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    cmsHPROFILE printer = cmsOpenProfileFromFile(GamutOracleFile("fogra29_v2.icc").c_str(), "r");
    ASSERT_NE(printer, nullptr);
    cmsHTRANSFORM toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, printer, TYPE_CMYK_DBL,
                                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    cmsHTRANSFORM toLab = cmsCreateTransform(printer, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    const VhGamut& gamut = ProfileGamut("fogra29_v2.icc");
    std::mt19937 engine(41);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    double sum = 0, oracleSum = 0, worst = 0;
    int count = 0;
    while (count < 300)
    {
        VhVector cmyk(4, VhColorTypeCMYK, ink(engine), ink(engine), ink(engine), ink(engine));
        if (cmyk.Sum() > 300) continue;
        const VhVector in = forward->Apply(cmyk);
        if (gamut.GetSignedDistance(in, VhVector()) > -1.0) continue;
        const VhVector d = integrity.Apply(in);
        ASSERT_EQ(d.GetType(), VhColorTypeGray);
        cmsCIELab from = {in[0], in[1], in[2]}, back;
        double device[4];
        cmsDoTransform(toDevice, &from, device, 1);
        cmsDoTransform(toLab, device, &back, 1);
        const double expected = cmsDeltaE(&from, &back);
        sum += d[0], oracleSum += expected, ++count;
        worst = std::max(worst, std::abs(d[0] - expected));
    }
    cmsDeleteTransform(toDevice);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(printer);
    cmsCloseProfile(lab);
    std::printf("FOGRA29 tables round trip: mean %.3f DeltaE76, LittleCMS %.3f, largest "
                "difference %.3f\n",
                sum / count, oracleSum / count, worst);
    EXPECT_NEAR(sum / count, oracleSum / count, 0.3);
    EXPECT_LT(worst, 2.5);
}

namespace
{
double IccgamutVolume(const std::filesystem::path& profile)
{
    const std::string prefix = "Total volume of gamut is ";
    const std::string output =
        VhRunCommand("cd " + VhQuoted(profile.parent_path()) + " && iccgamut -v -ir -pl " +
                     VhQuoted(profile.filename()))
            .output;
    const size_t at = output.find(prefix);
    EXPECT_NE(at, std::string::npos) << output;
    return at == std::string::npos ? 0.0 : std::stod(output.substr(at + prefix.size()));
}

// The printer's hull samples the RGB cube through one fixed black generation: the same cube
// image as an RGB input profile (33 points a side), which iccgamut reads as any RGB device.
std::filesystem::path SeparatedProfile(VhTrafo* printer, const std::filesystem::path& file)
{
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMY), true);
    chain->Append(new VhGCRSeparation(VhVector(), 2.0, 0.0, 100.0, 400.0), true);
    chain->Append(new VhDefaultColorTrafo(0, VhColorTypeCMYK), true);
    chain->Append(printer, false);
    chain->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    VhObjectPtr<VhICCProfileAuto> rgb(new VhICCProfileAuto, true);
    rgb->BuildFromParts(chain.Get(), nullptr, nullptr, 33, 2, 2, nullptr);
    rgb->SetDescriptionTag("RGB cube through the hull's black generation");
    rgb->GetHeader().deviceClass = VhICCClassInput;
    rgb->SetXYZTag(VhFourCC("wtpt"), VhD50XYZ());
    rgb->WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
    return file;
}

struct PinnedVolumeRow
{
    const char* name;
    std::filesystem::path profile;
    // Through the hull's black generation first: a CMYK printer.
    bool separated;
    double tolerance;
};
} // namespace

// The relative colorimetric volume of the hull, as the profile comparison and the test report
// give it, against iccgamut of the same colours. A CMYK printer's hull covers the RGB cube
// through one black generation (iccgamut finds FOGRA39 6.4 % larger over every ink combination
// up to its 353 % ink limit): its oracle is iccgamut of that cube image. What remains is the
// hull's mesh of five points a side inside the curved surface and its 320 sectors: -0.1 % for
// FOGRA39, -0.8 % for sRGB.
TEST(VhGamutOracleTest, VolumesPinnedToIccgamutOfTheSameColours)
{
    const std::filesystem::path fogra39 =
        std::filesystem::path(VH_LUT_PROFILES_DIR) / "fogra39_v2.icc";
    const PinnedVolumeRow rows[] = {
        {"sRGB", "/usr/share/color/argyll/ref/sRGB.icm", false, 0.015},
        {"FOGRA39", fogra39, true, 0.005},
    };
    for (const PinnedVolumeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(row.profile.c_str())), VhICCReadAll);
        VhObjectPtr<VhTrafo> trafo(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                   true);
        VhGamut gamut;
        gamut.Calculate(trafo.Get(), 0);
        const double volume = gamut.GetVolume(nullptr);
        const std::filesystem::path work = VhTestFolder() / row.name;
        std::filesystem::create_directories(work);
        std::filesystem::copy_file(row.profile, work / "device.icc");
        const double full = IccgamutVolume(work / "device.icc");
        const double expected =
            row.separated ? IccgamutVolume(SeparatedProfile(trafo.Get(), work / "cube.icc")) : full;
        std::printf("%s: volume %.0f, iccgamut %.0f (%+.2f %%), of every ink %.0f\n", row.name,
                    volume, expected, 100.0 * (volume / expected - 1.0), full);
        EXPECT_NEAR(volume / expected, 1.0, row.tolerance);
        // One black generation reaches fewer colours than every ink combination.
        EXPECT_LE(expected, full * 1.001);
    }
}
