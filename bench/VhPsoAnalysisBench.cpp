// A print run of 48 sheets, one colour-value and one tone-value file each, turned into its PSO
// report: folders found, files read, aims modelled, statistics and every report page written and
// saved. Goal: 2 s. No peer: no independent tool writes this report.
#include "PDFFilterFactory.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhPsoAnalysis.h"
#include "VhSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kBenchSheets = 48;

// Returns one patch per column and one ink per row, so device(3, 17) is the 40 % black tint. The
// order is four solids, three two-ink overprints, bare paper, single-ink tints, then equal amounts
// of cyan, magenta and yellow.
VhMatrix BenchWedgeDevice()
{
    const double patches[][4] = {
        {100, 0, 0, 0},   {0, 100, 0, 0},   {0, 0, 100, 0},  {0, 0, 0, 100},     {0, 100, 100, 0},
        {100, 0, 100, 0}, {100, 100, 0, 0}, {0, 0, 0, 0},    {40, 0, 0, 0},      {70, 0, 0, 0},
        {80, 0, 0, 0},    {0, 40, 0, 0},    {0, 70, 0, 0},   {0, 80, 0, 0},      {0, 0, 40, 0},
        {0, 0, 70, 0},    {0, 0, 80, 0},    {0, 0, 0, 40},   {0, 0, 0, 60},      {0, 0, 0, 80},
        {40, 40, 40, 0},  {60, 60, 60, 0},  {80, 80, 80, 0}, {100, 100, 100, 0},
    };
    // The 24 here and in the loop must match the number of table rows.
    VhMatrix device(4, 24, VhColorTypeCMYK);
    for (int32_t i = 0; i < 24; ++i)
        for (int32_t c = 0; c < 4; ++c)
            device(c, i) = patches[i][c];
    return device;
}

// Writes both files for each sheet and returns their root folder, which the caller has to remove.
fs::path BenchRun(const VhMatrix& device, const VhMatrix& lab)
{
    const fs::path root = fs::temp_directory_path() / ("vhpsobench" + std::to_string(getpid()));
    fs::create_directories(root / "CDV");
    fs::create_directories(root / "TVI");
    for (int32_t s = 1; s <= kBenchSheets; ++s)
    {
        // Both files of a sheet share this name. The P number cycles through 1 to 3 while S counts
        // up: sheet 1 is Run_P2_S1, sheet 3 is Run_P1_S3.
        const std::string name = "Run_P" + std::to_string(1 + s % 3) + "_S" + std::to_string(s);
        std::ofstream cdv(root / "CDV" / (name + ".txt"));
        cdv << "CGATS.17\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y "
               "CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n";
        char line[200];
        for (int32_t i = 0; i < 24; ++i)
        {
            // Sheets drift by a repeatable amount, so the statistics have some spread: sheet 9
            // gets L + 0.2 (9 % 7 = 2) and a - 0.2 (9 % 5 = 4), while b stays as given.
            std::snprintf(line, sizeof line, "%d %g %g %g %g %.3f %.3f %.3f\n", i + 1, device(0, i),
                          device(1, i), device(2, i), device(3, i), lab(0, i) + 0.1 * (s % 7),
                          lab(1, i) - 0.05 * (s % 5), lab(2, i));
            cdv << line;
        }
        cdv << "END_DATA\n";
        std::ofstream tvi(root / "TVI" / (name + ".txt"));
        tvi << "TVI;0;10;20;30;40;50;60;70;80;90;100\n";
        // All four channels get the same curve; only the value in the 50 column changes with the
        // sheet, from 14 to 16.
        for (const char* channel : {"Cyan", "Magenta", "Yellow", "Black"})
            tvi << channel << ";0;4.5;8.5;11.5;13.5;" << 14 + s % 3 << ";13.5;12;9.5;5.5;0\n";
    }
    return root;
}

void BM_PrintRunReport48Sheets(benchmark::State& state)
{
    PDFInstallFilterHooks();
    // Launches through VhSystem reach this stub during the run and start nothing; the previous
    // function is put back at the end.
    const auto oldLaunch = VhSystem::SetLaunchFunction([](const auto&) { return 0; });
    const VhMatrix device = BenchWedgeDevice();
    // These values are both the wedge's reference and the base of the sheet files, so measurements
    // differ from the reference only by the drift and the rounding to three decimals.
    const VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, device);
    const fs::path root = BenchRun(device, lab);
    VhTestWedge wedge;
    wedge.name = "Bench wedge";
    wedge.deviceValues = device;
    wedge.referenceValues = lab;
    wedge.settings.SetString("TVI", "3 0 50 100 0 14 0 3 0 50 100 0 18 0 3 0 50 100 0 10 0");
    VhRefArray<VhTestWedge> catalogue;
    catalogue.Append(wedge);
    VhDataBase settings;
    settings.SetString("DataSrc", root.string().c_str());
    settings.SetString("RefWedge", "Bench wedge");
    // Reports go into the same root as the input, so the single removal at the end clears both.
    settings.SetString("ReportDir", root.string().c_str());
    for (auto _ : state)
    {
        VhPsoAnalysis driver;
        if (!driver.Run(settings.ToText(), catalogue, false))
        {
            state.SkipWithError("the run did not load");
            // Break, not return, so that the launch function is restored and the folder removed
            // after a failed load too.
            break;
        }
        driver.WriteReports();
        driver.FinishReports();
    }
    VhSystem::SetLaunchFunction(oldLaunch);
    fs::remove_all(root);
}
BENCHMARK(BM_PrintRunReport48Sheets)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
