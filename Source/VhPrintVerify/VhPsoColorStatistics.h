#pragma once

#include "VhEvaluateColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <array>
#include <cstdint>
#include <vector>

class VhPsoPrintAnalysis;

// The wedge patches the colour statistics of a print run look at, by their nominal CMYK values.
enum VhPsoPatch : int32_t
{
    PsoC100,
    PsoM100,
    PsoY100,
    PsoK100,
    PsoRed,
    PsoGreen,
    PsoBlue,
    PsoPaper,
    PsoC40,
    PsoM40,
    PsoY40,
    PsoC80,
    PsoM80,
    PsoY80,
    PsoC70,
    PsoM70,
    PsoY70,
    PsoK40,
    PsoK60,
    PsoK80,
    PsoCMY40,
    PsoCMY60,
    PsoCMY80,
    PsoCMY100,
    PsoPatchCount
};

// Nominal CMYK values (0..100) of a patch.
VhVector VhPsoPatchDevice(VhPsoPatch patch);

// The colour statistics of one print run, sheet vectors in the order of the sheets' first
// appearance. ΔE is CIE 1976 throughout.
struct ColorRunStatistics
{
    // Wedge column of every patch: the column of the device values nearest to its nominal values.
    std::array<int32_t, PsoPatchCount> patchColumn{};
    std::vector<int32_t> sheets;
    std::vector<std::vector<VhMatrix>> sheetMatrices;
    // Element-wise median of each sheet's pages; their clipped average is the run value.
    std::vector<VhMatrix> sheetMedians;
    VhMatrix runMatrix;

    // Evaluation of each sheet's median against the aims, and their clipped averages.
    std::vector<double> paperDeviation, averageDeviation, maximumDeviation, primariesDeviation,
        primariesToneDeviation, grayDeviation;
    double paperSummary = 0, averageSummary = 0, maximumSummary = 0, primariesSummary = 0,
           primariesToneSummary = 0, graySummary = 0;
    double paperTolerance = 0, averageTolerance = 0, maximumTolerance = 0, primariesTolerance = 0,
           primariesToneTolerance = 0, grayTolerance = 0;

    // Per solid (C, M, Y, K) and sheet: median ΔE of the pages from the sheet's median, and the
    // per cent of pages within ΔE < 2; with their medians over the sheets.
    std::array<std::vector<double>, 4> sheetVariation;
    std::array<std::vector<double>, 4> sheetWithin2;
    std::array<double, 4> sheetVariationSummary{};
    std::array<double, 4> sheetWithin2Summary{};

    // Per patch over all records: median ΔE from the run median, records within ΔE < 2.
    std::array<double, PsoPatchCount> runVariation{};
    std::array<double, PsoPatchCount> runWithin2Count{};
    std::array<double, PsoPatchCount> runWithin2Percent{};

    // Per sheet, ΔE of the sheet's median from the aim of C100, M100, Y100, C40, M40, Y40, C80,
    // M80, Y80, K100, K40, CMY40, K60, CMY60, K80, CMY80.
    std::array<std::vector<double>, 16> sheetDeviation;
    // Per VPR page 1..P the clipped average of its records; empty for a page without records.
    std::vector<VhMatrix> pageAverages;
    // Records whose page number is not in 1..P.
    int32_t pagelessRecords = 0;

    // The run's median against the aims, whose tolerances the tables show.
    VhEvaluateColors runEvaluation;
};

// The patches of the sheet deviation series, in series order.
extern const VhPsoPatch kPsoDeviationPatches[16];

// Needs at least one colour-value record with values; VhIndexError otherwise.
ColorRunStatistics ComputeColorRunStatistics(const VhPsoPrintAnalysis& analysis);

// ΔE76 of the first three channels of two columns.
double VhPsoDeltaE76(const VhMatrix& a, int32_t columnA, const VhMatrix& b, int32_t columnB);
