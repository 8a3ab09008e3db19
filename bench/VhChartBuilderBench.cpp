/*
 * Measures how well a CMYK chart covers the ink space and how far apart neighbouring patches lie,
 * for the engine's chart builder and for targen. A shared Oracle, built on first use, runs the
 * Argyll tools in a temporary folder and holds the profile transform and the random samples that
 * judge both charts. Each benchmark first checks that the Oracle is ready, times only the making
 * of the chart, and then hands the patches to Report. The engine's chart is also laid out in
 * strips twice, by printtarg and by VhGenerateStrips. printtarg has to run first, because its
 * strip length is used to cut the engine's strips.
 */
#include "VhChartBuilder.h"
#include "VhColors.h"
#include "VhGenerateStrips.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// CMYK charts of ours beside ArgyllCMS targen at the same budget and an ink limit of 300: how
// close random in-limit colours come to the nearest patch (device % and dE00 through a colprof
// profile of FOGRA29L), how many single-channel and near-neutral patches there are, and how much
// neighbours in the measuring strips differ (our strips against printtarg's layout).
namespace
{
const char* const kFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";
// The targen benchmark writes the same limit as -l300 in its command line, so the two have to be
// changed together.
constexpr double kInkLimit = 300.0;
constexpr int kSamples = 20000;

using Patch = std::array<double, 4>;
using Lab = cmsCIELab;

// The FOGRA29L profile and the random samples, made once for all benchmarks.
struct Oracle
{
    // Working folder named after the process id, so that two runs at once don't overwrite each
    // other's files. The Argyll tools read and write here.
    std::filesystem::path folder;
    cmsHPROFILE profile = nullptr;
    cmsHTRANSFORM toLab = nullptr;
    std::vector<Patch> samples;
    // Lab of samples by index, converted once so that Report doesn't repeat it for each chart.
    std::vector<Lab> sampleLabs;
    // The tables of extreme and combination values printtarg expects after a chart's data.
    std::string targenTables;
    // Set last in the constructor, after every step has succeeded. The early returns leave it
    // false, and the benchmarks then skip instead of using a null transform.
    bool ready = false;

    // Returning early still completes the object, so the destructor runs at exit and removes the
    // folder whatever step failed.
    Oracle()
    {
        folder =
            std::filesystem::temp_directory_path() / ("vhchartbench" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(kFogra29, folder / "FOGRA29L.ti3");
        if (Run("colprof -qm -bn -O fogra.icc FOGRA29L") != 0) return;
        profile = cmsOpenProfileFromFile((folder / "fogra.icc").c_str(), "r");
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // Relative colorimetric makes Lab relative to the paper, so bare paper comes out close to
        // 100, 0, 0. NOOPTIMIZE keeps LittleCMS from replacing the profile's pipeline with a
        // resampled table, which would add its own error to the distances.
        toLab = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        // The transform no longer needs the Lab profile once it exists. The printer profile stays
        // open until the destructor.
        cmsCloseProfile(lab);
        std::mt19937 random(20000);
        std::uniform_real_distribution<double> ink(0.0, 100.0);
        // Draws that exceed the limit are thrown away and not scaled down, so the samples stay
        // uniform inside the limit: 90, 80, 70, 70 adds up to 310 and is drawn again. The loop
        // counts accepted samples, so exactly kSamples remain.
        while (int(samples.size()) < kSamples)
        {
            Patch p = {ink(random), ink(random), ink(random), ink(random)};
            if (p[0] + p[1] + p[2] + p[3] <= kInkLimit) samples.push_back(p);
        }
        sampleLabs = Labs(samples);
        // This small chart is made only for the tables that follow its patch data.
        if (Run("targen -d4 -f10 tables") != 0) return;
        std::ifstream in(folder / "tables.ti1");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // The search for CTI1 starts behind the first table's heading, so it finds the start of
        // the second table. If either text is missing the result is npos and the Oracle stays not
        // ready.
        const size_t second = text.find("CTI1", text.find("END_DATA"));
        if (second == std::string::npos) return;
        targenTables = text.substr(second);
        ready = toLab != nullptr;
    }
    ~Oracle()
    {
        if (toLab) cmsDeleteTransform(toLab);
        if (profile) cmsCloseProfile(profile);
        std::filesystem::remove_all(folder);
    }

    // Runs a shell command inside the folder with its output discarded. The result is zero only
    // when both the cd and the command succeed.
    int Run(const std::string& command) const
    {
        return std::system(
            ("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str());
    }

    // LittleCMS reads CMYK doubles as ink percentages from 0 to 100, which is how Patch stores
    // them. The arrays lie one after another without gaps, so one call converts them all; an empty
    // list skips the call.
    std::vector<Lab> Labs(const std::vector<Patch>& patches) const
    {
        std::vector<Lab> labs(patches.size());
        if (!patches.empty())
            cmsDoTransform(toLab, patches.data(), labs.data(), cmsUInt32Number(patches.size()));
        return labs;
    }
};

// The first caller pays for colprof and the samples. Both benchmarks call this before their timing
// loop, so that cost stays out of the figures.
Oracle& TheOracle()
{
    static Oracle oracle;
    return oracle;
}

// The matrix holds one patch per column and one ink per row; ToMatrix is the reverse.
std::vector<Patch> Patches(const VhMatrix& m)
{
    std::vector<Patch> patches;
    for (int32_t j = 0; j < m.GetCols(); ++j)
        patches.push_back({m(0, j), m(1, j), m(2, j), m(3, j)});
    return patches;
}

VhMatrix ToMatrix(const std::vector<Patch>& patches)
{
    VhMatrix m(4, int32_t(patches.size()), VhColorTypeCMYK);
    for (size_t j = 0; j < patches.size(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            m(i, int32_t(j)) = patches[j][size_t(i)];
    return m;
}

// The three weights of 1 are CIEDE2000's reference conditions.
double DeltaE00(const Lab& a, const Lab& b)
{
    return cmsCIE2000DeltaE(&a, &b, 1.0, 1.0, 1.0);
}

// Coverage, single-channel and near-neutral counts of a chart, as benchmark counters.
void Report(benchmark::State& state, const std::vector<Patch>& chart)
{
    const Oracle& oracle = TheOracle();
    const std::vector<Lab> labs = oracle.Labs(chart);
    double deviceSum = 0.0, deviceMax = 0.0, deltaSum = 0.0, deltaMax = 0.0;
    for (size_t s = 0; s < oracle.samples.size(); ++s)
    {
        // Each sample looks for its nearest patch twice, once by ink and once by colour, and the
        // two may be different patches.
        double device = 1e300, delta = 1e300;
        for (size_t j = 0; j < chart.size(); ++j)
        {
            double d = 0.0;
            for (size_t i = 0; i < 4; ++i)
                d += (oracle.samples[s][i] - chart[j][i]) * (oracle.samples[s][i] - chart[j][i]);
            // Squared distances order the patches just as distances do, so the root is taken once
            // per sample, after the search.
            device = std::min(device, d);
            delta = std::min(delta, DeltaE00(oracle.sampleLabs[s], labs[j]));
        }
        device = std::sqrt(device);
        deviceSum += device;
        deviceMax = std::max(deviceMax, device);
        deltaSum += delta;
        deltaMax = std::max(deltaMax, delta);
    }
    int singleChannel = 0, nearNeutral = 0;
    for (size_t j = 0; j < chart.size(); ++j)
    {
        int inked = 0;
        // The small threshold keeps rounding residue from counting as ink. A patch of 0, 0, 0, 50
        // has one inked channel and counts as single; bare paper has none and doesn't.
        for (const double v : chart[j])
            if (v > 0.01) ++inked;
        if (inked == 1) ++singleChannel;
        // The distance from the neutral axis in a and b, whatever the lightness, so paper and dark
        // greys can both count.
        if (std::hypot(labs[j].a, labs[j].b) < 5.0) ++nearNeutral;
    }
    const double n = double(oracle.samples.size());
    state.counters["patches"] = double(chart.size());
    state.counters["mean_device_dist"] = deviceSum / n;
    state.counters["max_device_dist"] = deviceMax;
    state.counters["mean_dE00_dist"] = deltaSum / n;
    state.counters["max_dE00_dist"] = deltaMax;
    state.counters["single_channel"] = singleChannel;
    state.counters["near_neutral"] = nearNeutral;
}

// Mean and smallest dE00 between neighbours of every strip.
void ReportNeighbours(benchmark::State& state, const std::vector<std::vector<Patch>>& strips,
                      const char* prefix)
{
    double sum = 0.0, smallest = 1e300;
    int pairs = 0;
    for (const std::vector<Patch>& strip : strips)
    {
        const std::vector<Lab> labs = TheOracle().Labs(strip);
        // Pairs are taken within a strip only, never across the end of one strip and the start of
        // the next. A strip of one patch adds no pair.
        for (size_t k = 1; k < labs.size(); ++k)
        {
            const double d = DeltaE00(labs[k - 1], labs[k]);
            sum += d;
            smallest = std::min(smallest, d);
            ++pairs;
        }
    }
    // Without pairs the smallest value would still be its start value of 1e300, so both counters
    // give 0 instead.
    state.counters[std::string(prefix) + "_mean_neighbour_dE00"] = pairs ? sum / pairs : 0.0;
    state.counters[std::string(prefix) + "_min_neighbour_dE00"] = pairs ? smallest : 0.0;
}

// A chart as targen writes it, with the expected XYZ of every patch for printtarg's preview.
void WriteTi1(const std::filesystem::path& path, const std::vector<Patch>& chart)
{
    const std::vector<Lab> labs = TheOracle().Labs(chart);
    std::ofstream out(path);
    out << "CTI1\n\nDESCRIPTOR \"Argyll Calibration Target chart information 1\"\n"
        << "ORIGINATOR \"Argyll targen\"\nAPPROX_WHITE_POINT \"96.42 100 82.49\"\n"
        << "COLOR_REP \"CMYK\"\nTOTAL_INK_LIMIT \"" << kInkLimit << "\"\n\n"
        << "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
        << "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\n"
        << "NUMBER_OF_SETS " << chart.size() << "\nBEGIN_DATA\n";
    for (size_t j = 0; j < chart.size(); ++j)
    {
        cmsCIEXYZ xyz;
        // LittleCMS gives XYZ with a white Y of 1, while the file uses 100. Lab 100, 0, 0 is thus
        // written as about 96.42 100 82.49, the white point in the heading.
        cmsLab2XYZ(cmsD50_XYZ(), &xyz, &labs[j]);
        out << j + 1 << " " << chart[j][0] << " " << chart[j][1] << " " << chart[j][2] << " "
            << chart[j][3] << " " << 100 * xyz.X << " " << 100 * xyz.Y << " " << 100 * xyz.Z
            << "\n";
    }
    // The tables kept from targen's small chart close the file.
    out << "END_DATA\n" << TheOracle().targenTables;
}

// The rows of the first data table of a CGATS file as named fields.
std::vector<std::map<std::string, std::string>> ReadCgats(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> rows;
    std::string line;
    // 0 is outside any block, 1 inside the field names and 2 inside the data rows. The keywords
    // are tested before the section, so a keyword line is never taken for a name or a row.
    int section = 0;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "BEGIN_DATA_FORMAT")
            section = 1;
        else if (first == "END_DATA_FORMAT")
            section = 0;
        else if (first == "END_DATA")
            break;
        else if (first == "BEGIN_DATA")
            section = 2;
        else if (section == 1)
        {
            names.push_back(first);
            for (std::string name; words >> name;)
                names.push_back(name);
        }
        else if (section == 2)
        {
            std::map<std::string, std::string> row;
            std::istringstream values(line);
            std::string value;
            // Values pair with names by position, and a short line just leaves its last fields out
            // of the map. Surrounding quotes are dropped, so "A1" in quotes is stored as A1.
            for (size_t i = 0; i < names.size() && values >> value; ++i)
            {
                if (value.size() >= 2 && value.front() == '"')
                    value = value.substr(1, value.size() - 2);
                row[names[i]] = value;
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// A row without one of the four ink fields makes at() throw.
Patch PatchOf(const std::map<std::string, std::string>& row)
{
    return {std::atof(row.at("CMYK_C").c_str()), std::atof(row.at("CMYK_M").c_str()),
            std::atof(row.at("CMYK_Y").c_str()), std::atof(row.at("CMYK_K").c_str())};
}

// printtarg's strips of a chart for an i1 Pro on A4, in their reading order; the strip length is
// written to length.
std::vector<std::vector<Patch>> PrinttargStrips(const std::vector<Patch>& chart, int& length)
{
    const Oracle& oracle = TheOracle();
    WriteTi1(oracle.folder / "ours.ti1", chart);
    std::vector<std::vector<Patch>> strips;
    // On failure length is left as the caller set it, which is how ChartBuilderCmyk, starting from
    // 0, notices.
    if (oracle.Run("printtarg -ii1 -pA4 -R1 ours") != 0) return strips;
    // Strip name, then patch number. The number is an int so that patch 2 sorts before patch 10,
    // which text order would reverse.
    std::map<std::string, std::map<int, Patch>> located;
    for (const auto& row : ReadCgats(oracle.folder / "ours.ti2"))
    {
        const std::string loc = row.at("SAMPLE_LOC");
        // A location such as B12 splits into strip B and patch 12. The key gets the length of the
        // name in front, giving 1B, and 1Z sorts before 2AA.
        const size_t digits = loc.find_first_of("0123456789");
        const std::string strip = loc.substr(0, digits);
        // Strips "A".."Z" come before "AA".."ZZ".
        located[std::string(1, char('0' + strip.size())) + strip][std::atoi(loc.c_str() + digits)] =
            PatchOf(row);
    }
    length = 0;
    for (const auto& [name, patches] : located)
    {
        std::vector<Patch> strip;
        for (const auto& [index, patch] : patches)
            strip.push_back(patch);
        // Strips can differ in length, so the longest one is reported.
        length = std::max(length, int(strip.size()));
        strips.push_back(strip);
    }
    return strips;
}

// The length has to be positive or the loop wouldn't advance; the caller checks it. The
// generator's order is cut into pieces of that length and the last piece takes the rest: 400
// patches at length 21 give 19 full strips and one of a single patch.
std::vector<std::vector<Patch>> OurStrips(const std::vector<Patch>& chart, int length)
{
    VhGenerateStrips generator;
    generator.SetColors(ToMatrix(chart), length);
    generator.Generate();
    const std::vector<Patch> ordered = Patches(generator.GetColors());
    std::vector<std::vector<Patch>> strips;
    for (size_t start = 0; start < ordered.size(); start += size_t(length))
        strips.emplace_back(ordered.begin() + long(start),
                            ordered.begin() + long(std::min(ordered.size(), start + length)));
    return strips;
}

void ChartBuilderCmyk(benchmark::State& state)
{
    if (!TheOracle().ready) return state.SkipWithError("colprof failed");
    const int32_t budget = int32_t(state.range(0));
    // Declared outside the loop because the chart made there is examined after timing ends.
    VhMatrix chart;
    for (auto _ : state)
    {
        VhChartBuilder builder;
        builder.SetInkTotal(kInkLimit);
        builder.Generate(chart, VhColorTypeCMYK, budget, budget);
    }
    const std::vector<Patch> patches = Patches(chart);
    Report(state, patches);
    int length = 0;
    const auto printtarg = PrinttargStrips(patches, length);
    if (length <= 0) return state.SkipWithError("printtarg failed");
    ReportNeighbours(state, OurStrips(patches, length), "strips");
    ReportNeighbours(state, printtarg, "printtarg");
    state.counters["strip_length"] = length;
}
BENCHMARK(ChartBuilderCmyk)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(1617)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The time includes starting targen through the shell and its writing of targen.ti1, since the
// loop times the whole command. The file is read back only afterwards.
void ArgyllTargenCmyk(benchmark::State& state)
{
    const Oracle& oracle = TheOracle();
    if (!oracle.ready) return state.SkipWithError("colprof failed");
    const std::string command = "targen -d4 -l300 -f" + std::to_string(state.range(0)) + " targen";
    for (auto _ : state)
        if (oracle.Run(command) != 0) return state.SkipWithError("targen failed");
    std::vector<Patch> patches;
    for (const auto& row : ReadCgats(oracle.folder / "targen.ti1"))
        patches.push_back(PatchOf(row));
    Report(state, patches);
}
BENCHMARK(ArgyllTargenCmyk)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(1617)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
