/*
 * Supplies the print verification tests with a CMYK wedge, its Lab values from a FOGRA29 profile,
 * a wedge catalogue and measurement files in CGATS form. The patch table sets the column order
 * that the device, Lab and offset matrices share. WriteGeneratedRun joins the parts: it adds the
 * offsets read from run.txt to the wedge's Lab values and writes the sums as measurements.
 */
#include "VhPsoTestRun.h"

#include "VhColors.h"
#include "VhTestSupport.h"

#include <lcms2.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace VhPsoTestRun
{
namespace
{
struct WedgePatch
{
    double c, m, y, k;
};

// A patch's index here is its column in the matrices, and the proof test takes column 7 as the
// paper, so the order must not change unnoticed. A patch added to the table also needs a value in
// each offset row of run.txt.
const std::vector<WedgePatch>& WedgePatches()
{
    static const std::vector<WedgePatch> patches = {
        {100, 0, 0, 0},   {0, 100, 0, 0},   {0, 0, 100, 0},  {0, 0, 0, 100},     {0, 100, 100, 0},
        {100, 0, 100, 0}, {100, 100, 0, 0}, {0, 0, 0, 0},    {40, 0, 0, 0},      {70, 0, 0, 0},
        {80, 0, 0, 0},    {0, 40, 0, 0},    {0, 70, 0, 0},   {0, 80, 0, 0},      {0, 0, 40, 0},
        {0, 0, 70, 0},    {0, 0, 80, 0},    {0, 0, 0, 40},   {0, 0, 0, 60},      {0, 0, 0, 80},
        {40, 40, 40, 0},  {60, 60, 60, 0},  {80, 80, 80, 0}, {100, 100, 100, 0},
    };
    return patches;
}
} // namespace

VhMatrix WedgeDevice()
{
    const auto& patches = WedgePatches();
    VhMatrix device(4, int32_t(patches.size()), VhColorTypeCMYK);
    for (size_t i = 0; i < patches.size(); ++i)
    {
        device(0, int32_t(i)) = patches[i].c;
        device(1, int32_t(i)) = patches[i].m;
        device(2, int32_t(i)) = patches[i].y;
        device(3, int32_t(i)) = patches[i].k;
    }
    return device;
}

VhMatrix WedgeLab()
{
    return FograLab(WedgeDevice());
}

// Expects the ink values in rows 0 to 3, in per cent, and returns L, a and b in rows 0 to 2 with
// the columns in the same order. Throws if the profile cannot be opened.
VhMatrix FograLab(const VhMatrix& device)
{
    const std::string profile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(profile.c_str(), "r");
    if (!cmyk) throw std::runtime_error("no FOGRA29 profile at " + profile);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Relative colorimetric intent relates colours to the paper, so the patch without ink comes
    // out near L 100, a 0, b 0.
    cmsHTRANSFORM transform = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    VhMatrix result(3, device.GetCols(), VhColorTypeLab);
    for (int32_t i = 0; i < device.GetCols(); ++i)
    {
        const double in[4] = {device(0, i), device(1, i), device(2, i), device(3, i)};
        cmsCIELab out;
        cmsDoTransform(transform, in, &out, 1);
        result(0, i) = out.L;
        result(1, i) = out.a;
        result(2, i) = out.b;
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
    return result;
}

VhRefArray<VhTestWedge> Catalogue(const char* name, const char* tviAim)
{
    return Catalogue(name, tviAim, WedgeDevice(), WedgeLab());
}

// The wanted wedge comes second, behind an entry with a similar name and no values, so code that
// simply takes the first entry gets the wrong one. A null tviAim leaves the TVI setting out.
VhRefArray<VhTestWedge> Catalogue(const char* name, const char* tviAim, const VhMatrix& device,
                                  const VhMatrix& lab)
{
    VhTestWedge wedge;
    wedge.name = name;
    wedge.deviceValues = device;
    wedge.referenceValues = lab;
    if (tviAim) wedge.settings.SetString("TVI", tviAim);
    VhTestWedge other;
    other.name = VhString(name) + " (other)";
    VhRefArray<VhTestWedge> catalogue;
    catalogue.Append(other);
    catalogue.Append(wedge);
    return catalogue;
}

// Reads a "CDV " line with the name, three lines with the L, a and b offsets, then a "TVI " line
// followed by one line of text. A TVI block needs a CDV block before it, because its text goes to
// the last file added. If run.txt cannot be opened, the result is empty.
std::vector<RunFile> GeneratedRun()
{
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/pso/run.txt");
    std::vector<RunFile> files;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("CDV ", 0) == 0)
        {
            RunFile file;
            file.name = line.substr(4);
            file.offsets = VhMatrix(3, int32_t(WedgePatches().size()), VhColorTypeLab);
            for (int32_t row = 0; row < 3; ++row)
            {
                std::getline(in, line);
                std::istringstream values(line);
                for (int32_t i = 0; i < file.offsets.GetCols(); ++i)
                    values >> file.offsets(row, i);
            }
            files.push_back(file);
        }
        else if (line.rfind("TVI ", 0) == 0)
        {
            std::getline(in, line);
            std::string text;
            for (size_t i = 0; i < line.size(); ++i)
            {
                // Line ends are stored as the two characters \r or \n, so the text fits on one
                // line: "1\n2" becomes 1 and 2 on separate lines. Any other backslash is kept,
                // even one at the end of the line.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == 'r' || line[i + 1] == 'n'))
                {
                    text += line[i + 1] == 'r' ? '\r' : '\n';
                    ++i;
                }
                else
                    text += line[i];
            }
            files.back().tviText = text;
        }
    }
    return files;
}

// Column i of device and of lab must describe the same patch. A null reference leaves the
// USED_REFERENCE lines out. The eight fields are the sample ID, four inks and three Lab values.
void WriteMeasurementFile(const std::filesystem::path& path, const VhMatrix& device,
                          const VhMatrix& lab, const char* reference)
{
    std::ostringstream text;
    text << "CGATS.17\n";
    if (reference) text << "KEYWORD \"USED_REFERENCE\"\nUSED_REFERENCE \"" << reference << "\"\n";
    text << "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
            "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
         << "NUMBER_OF_SETS " << device.GetCols() << "\nBEGIN_DATA\n";
    char buffer[256];
    for (int32_t i = 0; i < device.GetCols(); ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%d %.2f %.2f %.2f %.2f %.4f %.4f %.4f\n", i + 1,
                      device(0, i), device(1, i), device(2, i), device(3, i), lab(0, i), lab(1, i),
                      lab(2, i));
        text << buffer;
    }
    text << "END_DATA\n";
    VhWriteTestFile(path, text.str());
}

RunFolders WriteGeneratedRun(const std::filesystem::path& root, const char* reference)
{
    const RunFolders folders{root / "CDV", root / "TVI"};
    const VhMatrix device = WedgeDevice();
    const VhMatrix lab = WedgeLab();
    for (const RunFile& file : GeneratedRun())
    {
        VhMatrix measured = lab;
        measured.Unshare();
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < lab.GetCols(); ++c)
                measured(r, c) += file.offsets(r, c);
        // The measurement and its TVI text get the same file name in two folders, which is what
        // links them.
        WriteMeasurementFile(folders.cdv / (file.name + ".txt"), device, measured, reference);
        VhWriteTestFile(folders.tvi / (file.name + ".txt"), file.tviText);
    }
    return folders;
}
} // namespace VhPsoTestRun
