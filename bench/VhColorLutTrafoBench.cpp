/*
 * Builds a device-to-Lab table from part of the FOGRA29L measurements, with the engine and with
 * colprof, and times both. ReadSplit chooses the rows for fitting and those held out. The engine's
 * benchmark gets the fitted rows as matrices and is then scored on the held-out ones. The colprof
 * benchmark writes the same rows to a new measurement file, matching them by row number.
 */
#include "VhColorLutTrafo.h"
#include "VhColors.h"
#include "VhObjectPtr.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
const char* const kFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// FOGRA29L split as the tests split it: every fifth sample without a solid channel held out.
struct Split
{
    // One sample per column, with inks in percent in the device matrices. Column k of a device
    // matrix and of its Lab matrix belong to the same sample.
    VhMatrix fitDevice, fitLab, heldDevice, heldLab;
    // Row numbers in the measurement file, in rising order; ArgyllColprofFogra29 depends on that
    // order.
    std::vector<int> fitRows;
};

Split ReadSplit()
{
    Split split;
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, kFogra29);
    // A file that can't be loaded leaves the matrices empty, which the engine's benchmark reads as
    // not found.
    if (!it8) return split;
    const int n = int(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    const char* inks[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const char* lab[] = {"LAB_L", "LAB_A", "LAB_B"};
    std::vector<int> held;
    for (int j = 0; j < n; ++j)
    {
        // Samples with any ink at 100 or more always go to the fit, so the held-out colours don't
        // test the table beyond its outermost samples. ID 10 with cyan 40 and no other ink is held
        // out, ID 10 with cyan 100 is fitted, and so is ID 11.
        bool solid = false;
        for (const char* ink : inks)
            solid = solid || cmsIT8GetDataRowColDbl(it8, j, cmsIT8FindDataFormat(it8, ink)) >= 100;
        const int id = int(cmsIT8GetDataRowColDbl(it8, j, cmsIT8FindDataFormat(it8, "SAMPLE_ID")));
        (id % 5 == 0 && !solid ? held : split.fitRows).push_back(j);
    }
    // Reads from the open file by reference, so both calls have to come before cmsIT8Free.
    const auto fill = [&](const std::vector<int>& rows, VhMatrix& device, VhMatrix& measured)
    {
        device = VhMatrix(4, int32_t(rows.size()), VhColorTypeCMYK);
        measured = VhMatrix(3, int32_t(rows.size()), VhColorTypeLab);
        for (size_t k = 0; k < rows.size(); ++k)
        {
            for (int i = 0; i < 4; ++i)
                device(i, int32_t(k)) =
                    cmsIT8GetDataRowColDbl(it8, rows[k], cmsIT8FindDataFormat(it8, inks[i]));
            for (int i = 0; i < 3; ++i)
                measured(i, int32_t(k)) =
                    cmsIT8GetDataRowColDbl(it8, rows[k], cmsIT8FindDataFormat(it8, lab[i]));
        }
    };
    fill(split.fitRows, split.fitDevice, split.fitLab);
    fill(held, split.heldDevice, split.heldLab);
    cmsIT8Free(it8);
    return split;
}

// Builds the table on the fitted part; reports the held-out CIEDE2000 (LittleCMS).
void MakeColorLutTrafoFogra29(benchmark::State& state)
{
    const Split split = ReadSplit();
    if (split.fitDevice.GetCols() == 0)
    {
        state.SkipWithError("FOGRA29L.ti3 not found");
        return;
    }
    // Lives outside the loop because the table built there is scored after the clock has stopped.
    VhObjectPtr<VhColorLutTrafo> table;
    for (auto _ : state)
        table = VhObjectPtr<VhColorLutTrafo>(
            VhMakeColorLutTrafo(split.fitDevice, split.fitLab, 0, int32_t(state.range(0)),
                                VhLearnClipShares, nullptr),
            true);
    // LittleCMS does the scoring, so the engine's own difference formula has no part in judging
    // its table.
    double sum = 0.0, worst = 0.0;
    for (int32_t j = 0; j < split.heldDevice.GetCols(); ++j)
    {
        const VhVector a = table->Apply(split.heldDevice.GetColumn(j));
        const VhVector b = split.heldLab.GetColumn(j);
        const cmsCIELab x{a[0], a[1], a[2]}, y{b[0], b[1], b[2]};
        const double d = cmsCIE2000DeltaE(&x, &y, 1.0, 1.0, 1.0);
        sum += d;
        worst = std::max(worst, d);
    }
    state.counters["held_out_mean_dE00"] = sum / split.heldDevice.GetCols();
    state.counters["held_out_max_dE00"] = worst;
}
BENCHMARK(MakeColorLutTrafoFogra29)->Arg(17)->Arg(33)->Iterations(1)->Unit(benchmark::kSecond);

// The peer: ArgyllCMS building the device-to-Lab table of a profile (colprof -qm, no inverse
// tables) from the same fitted part.
void ArgyllColprofFogra29(benchmark::State& state)
{
    // Done before the timing loop, like the writing of fit.ti3, so only colprof itself is timed.
    const Split split = ReadSplit();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vhlutbench" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ifstream in(kFogra29);
        std::ofstream out(folder / "fit.ti3");
        std::string line;
        bool data = false;
        int row = 0;
        size_t next = 0;
        while (std::getline(in, line))
        {
            // Without this a file with CRLF line ends would never equal BEGIN_DATA below, and no
            // row would be filtered.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // END_DATA_FORMAT begins with the same letters, hence the second test. Clearing the
            // flag before the row filter lets the END_DATA line itself through.
            if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0)
                data = false;
            // The count has to agree with the rows that are really written.
            if (line.rfind("NUMBER_OF_SETS", 0) == 0)
                line = "NUMBER_OF_SETS " + std::to_string(split.fitRows.size());
            if (data)
            {
                // Walks the data rows and the rising fitRows together. With fitRows 0, 1, 2, 3, 5,
                // row 4 meets the entry 5 and is dropped without moving next, and row 5 then
                // matches it.
                const bool keep = next < split.fitRows.size() && split.fitRows[next] == row;
                ++row;
                if (!keep) continue;
                ++next;
            }
            out << line << '\n';
            // Set only after the line is written, so that BEGIN_DATA doesn't count as row 0.
            if (line == "BEGIN_DATA") data = true;
        }
    }
    const std::string command = "cd '" + folder.string() +
                                "' && colprof -qm -bn -O fit.icc fit >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("colprof failed");
    std::filesystem::remove_all(folder);
}
BENCHMARK(ArgyllColprofFogra29)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
