/*
 * Condenses the measurement files of a print run into the ColorRunStatistics that the charts and
 * the colour space page read. ComputeColorRunStatistics first finds the matrix column of each
 * patch, then groups the files by sheet, and derives spreads, sheet medians and evaluations from
 * these groups. The run's mean is built from the sheet medians and the page averages straight from
 * the files. Later steps use the results of earlier ones, so their order matters.
 */
#include "VhPsoColorStatistics.h"

#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhPsoAnalysisBase.h"
#include "VhPsoPrintAnalysis.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct PsoPatchNominal
{
    double c, m, y, k;
};

// Read with the patch's enum value as index, so the rows must keep the order of VhPsoPatch.
constexpr PsoPatchNominal kPsoPatchNominals[PsoPatchCount] = {
    {100, 0, 0, 0},   {0, 100, 0, 0},   {0, 0, 100, 0},  {0, 0, 0, 100},     {0, 100, 100, 0},
    {100, 0, 100, 0}, {100, 100, 0, 0}, {0, 0, 0, 0},    {40, 0, 0, 0},      {0, 40, 0, 0},
    {0, 0, 40, 0},    {80, 0, 0, 0},    {0, 80, 0, 0},   {0, 0, 80, 0},      {70, 0, 0, 0},
    {0, 70, 0, 0},    {0, 0, 70, 0},    {0, 0, 0, 40},   {0, 0, 0, 60},      {0, 0, 0, 80},
    {40, 40, 40, 0},  {60, 60, 60, 0},  {80, 80, 80, 0}, {100, 100, 100, 0},
};

// This order also fixes the first index of the sheet variation arrays.
constexpr VhPsoPatch kPsoSolids[4] = {PsoC100, PsoM100, PsoY100, PsoK100};

// Over the values that are numbers; NaN when there are values but none is one.
double PsoCombine(int32_t method, const std::vector<double>& values)
{
    std::vector<double> numbers;
    for (double value : values)
        if (!std::isnan(value)) numbers.push_back(value);
    // For example, {2, NaN, 4} passes on 2 and 4, {NaN} gives NaN and an empty list gives 0.
    if (numbers.empty()) return values.empty() ? 0 : std::numeric_limits<double>::quiet_NaN();
    return VhAveraging(method).Combine(VhVector(int32_t(numbers.size()), 0, numbers.data()));
}

VhVector PsoColumn(const VhMatrix& m, int32_t column)
{
    // Patches are looked up in the analysis's device values, so a file with fewer columns ends
    // here with VhIndexError rather than a wrong colour.
    if (column < 0 || column >= m.GetCols()) VH_THROW(VhIndexError);
    return m.GetColumn(column);
}

double PsoDeltaE(const VhVector& a, const VhVector& b)
{
    // E76 is the plain distance in Lab: (50, 0, 0) and (50, 3, 4) differ by 5.
    VhColorDifference metric(VhColorDifference::E76);
    return metric.Difference(a, b);
}

// Median ΔE of the values from their median value, and how many lie within ΔE < 2.
struct PsoSpread
{
    double median = 0;
    int32_t within2 = 0;
};

// Both figures refer to the median colour of the same values. A difference of exactly 2 does not
// count as within, and a single value has spread 0 and counts as one. An empty list gives zeros.
PsoSpread PsoSpreadOf(const VhRefArray<VhVector>& values)
{
    PsoSpread spread;
    if (values.GetCount() == 0) return spread;
    const VhVector center = VhAveraging(VhAveraging::Median).AverageVectors(values);
    std::vector<double> differences;
    for (int32_t i = 0; i < values.GetCount(); ++i)
    {
        const double d = PsoDeltaE(values.GetAt(i), center);
        differences.push_back(d);
        if (d < 2) ++spread.within2;
    }
    spread.median = PsoCombine(VhAveraging::Median, differences);
    return spread;
}
} // namespace

// sheetDeviation and the series of the deviation charts are indexed in this order.
const VhPsoPatch kPsoDeviationPatches[16] = {
    PsoC100, PsoM100, PsoY100, PsoC40,   PsoM40, PsoY40,   PsoC80, PsoM80,
    PsoY80,  PsoK100, PsoK40,  PsoCMY40, PsoK60, PsoCMY60, PsoK80, PsoCMY80,
};

VhVector VhPsoPatchDevice(VhPsoPatch patch)
{
    const PsoPatchNominal& n = kPsoPatchNominals[patch];
    return VhVector(4, VhColorTypeCMYK, n.c, n.m, n.y, n.k);
}

double VhPsoDeltaE76(const VhMatrix& a, int32_t columnA, const VhMatrix& b, int32_t columnB)
{
    return PsoDeltaE(PsoColumn(a, columnA), PsoColumn(b, columnB));
}

ColorRunStatistics ComputeColorRunStatistics(const VhPsoPrintAnalysis& analysis)
{
    ColorRunStatistics s;
    const VhMatrix& device = analysis.GetDeviceValues();
    const VhMatrix& aims = analysis.GetAimValues();
    const std::vector<PsoMeasurementRecord>& records = analysis.GetCdvRecords();
    // Also keeps the percentages over the number of records from dividing by zero.
    if (records.empty()) VH_THROW(VhIndexError);
    // The nearest column is taken, so a chart without a 70% patch is represented by its closest
    // tone, and two patches can share a column.
    for (int32_t p = 0; p < PsoPatchCount; ++p)
        s.patchColumn[size_t(p)] = VhFindNearestColumn(device, VhPsoPatchDevice(VhPsoPatch(p)));
    const auto column = [&s](VhPsoPatch patch) { return s.patchColumn[size_t(patch)]; };

    for (const auto& entry : analysis.GetCdvSheetFiles())
        s.sheets.push_back(entry.first);
    s.sheetMatrices.resize(s.sheets.size());
    for (const PsoMeasurementRecord& record : records)
    {
        const size_t sheet =
            size_t(std::find(s.sheets.begin(), s.sheets.end(), record.second) - s.sheets.begin());
        // find returns the end for a sheet that is not listed, which makes the index equal to the
        // size.
        if (sheet >= s.sheets.size()) VH_THROW(VhIndexError);
        s.sheetMatrices[sheet].push_back(record.values);
    }

    for (size_t k = 0; k < 4; ++k)
    {
        std::vector<double> variations, within;
        for (const std::vector<VhMatrix>& pages : s.sheetMatrices)
        {
            VhRefArray<VhVector> values;
            for (const VhMatrix& page : pages)
                values.Append(PsoColumn(page, column(kPsoSolids[k])));
            const PsoSpread spread = PsoSpreadOf(values);
            s.sheetVariation[k].push_back(spread.median);
            // Three of four files within the limit give 75.
            s.sheetWithin2[k].push_back(spread.within2 * 100.0 / double(pages.size()));
        }
        s.sheetVariationSummary[k] = PsoCombine(VhAveraging::Median, s.sheetVariation[k]);
        s.sheetWithin2Summary[k] = PsoCombine(VhAveraging::Median, s.sheetWithin2[k]);
    }

    // Here the files of the run are pooled without regard to sheets, so a sheet with more files
    // weighs more.
    for (int32_t p = 0; p < PsoPatchCount; ++p)
    {
        VhRefArray<VhVector> values;
        for (const PsoMeasurementRecord& record : records)
            values.Append(PsoColumn(record.values, column(VhPsoPatch(p))));
        const PsoSpread spread = PsoSpreadOf(values);
        s.runVariation[size_t(p)] = spread.median;
        s.runWithin2Count[size_t(p)] = spread.within2;
        s.runWithin2Percent[size_t(p)] = spread.within2 * 100.0 / double(records.size());
    }

    VhEvaluateColors evaluator(VhEvaluatePrint);
    for (const std::vector<VhMatrix>& pages : s.sheetMatrices)
    {
        VhRefArray<VhMatrix> matrices;
        for (const VhMatrix& page : pages)
            matrices.Append(page);
        const VhMatrix median = VhAveraging(VhAveraging::Median).AverageMatrices(matrices);
        s.sheetMedians.push_back(median);
        // One evaluator serves the sheets in turn; its results belong to the data set last, so
        // they are read before the next round.
        evaluator.SetData(device, aims, median);
        evaluator.Evaluate();
        s.averageDeviation.push_back(evaluator.GetResult(VhEvaluateColors::RowAverage));
        s.maximumDeviation.push_back(evaluator.GetResult(VhEvaluateColors::RowMaximum));
        s.paperDeviation.push_back(evaluator.GetResult(VhEvaluateColors::RowPaper));
        s.primariesDeviation.push_back(evaluator.GetResult(VhEvaluateColors::RowSolid));
        s.primariesToneDeviation.push_back(evaluator.GetResult(VhEvaluateColors::RowSolidHue));
        // Can be NaN when the chart has no composite grey; PsoCombine then makes the summary NaN
        // as well.
        s.grayDeviation.push_back(VhPsoGrayHueDeviation(evaluator, device));
        for (size_t d = 0; d < s.sheetDeviation.size(); ++d)
        {
            const int32_t c = column(kPsoDeviationPatches[d]);
            s.sheetDeviation[d].push_back(VhPsoDeltaE76(aims, c, median, c));
        }
    }
    VhRefArray<VhMatrix> medians;
    for (const VhMatrix& m : s.sheetMedians)
        medians.Append(m);
    // Averaging the medians gives the sheets equal weight, however many files they have.
    s.runMatrix = VhAveraging(0).AverageMatrices(medians);

    s.paperSummary = PsoCombine(0, s.paperDeviation);
    s.averageSummary = PsoCombine(0, s.averageDeviation);
    s.maximumSummary = PsoCombine(0, s.maximumDeviation);
    s.primariesSummary = PsoCombine(0, s.primariesDeviation);
    s.primariesToneSummary = PsoCombine(0, s.primariesToneDeviation);
    s.graySummary = PsoCombine(0, s.grayDeviation);
    // The two hue tolerances come from the proof method, the other four from the print method.
    const VhEvaluateColors proof(VhEvaluateProof);
    s.paperTolerance = evaluator.GetTolerance(VhEvaluateColors::RowPaper);
    s.averageTolerance = evaluator.GetTolerance(VhEvaluateColors::RowAverage);
    s.maximumTolerance = evaluator.GetTolerance(VhEvaluateColors::RowMaximum);
    s.primariesTolerance = evaluator.GetTolerance(VhEvaluateColors::RowSolid);
    s.primariesToneTolerance = proof.GetTolerance(VhEvaluateColors::RowSolidHue);
    s.grayTolerance = proof.GetTolerance(VhEvaluateColors::RowGrayHue);

    const int32_t pages = std::max(analysis.GetMaxPrintNumber(), 0);
    std::vector<VhRefArray<VhMatrix>> byPage(static_cast<size_t>(pages));
    // Page numbers start at 1, so page 3 goes to slot 2. Files with no number or one above the
    // maximum are counted instead.
    for (const PsoMeasurementRecord& record : records)
        if (record.first >= 1 && record.first <= pages)
            byPage[size_t(record.first - 1)].Append(record.values);
        else
            ++s.pagelessRecords;
    // A page without files keeps its slot as an empty matrix, so that index + 1 remains the page
    // number.
    for (const VhRefArray<VhMatrix>& list : byPage)
        s.pageAverages.push_back(list.GetCount() > 0 ? VhAveraging(0).AverageMatrices(list)
                                                     : VhMatrix());

    // The evaluation of the run's mean is kept whole in the result, so readers can query its rows
    // later.
    s.runEvaluation.SetMethod(VhEvaluatePrint);
    s.runEvaluation.SetData(device, aims, s.runMatrix);
    s.runEvaluation.Evaluate();
    return s;
}
