/*
 * Scores a measured chart in one pass over its patches. Setters store the inputs or the method's
 * tolerances and mark the results stale, but nothing recomputes until Evaluate is called; the
 * getters read whatever the last run left. Evaluate sorts each patch by its inked channels,
 * collects maxima and sums per class, then turns the sums into averages, a score and the worst
 * ratio of result to tolerance.
 */
#include "VhEvaluateColors.h"

#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhError.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t MethodCount = 4;
constexpr int32_t NamedRows = 13;
// Must stay at or below zero, because both the failure test and GetRatio treat only positive
// tolerances as limits.
constexpr double NotJudged = -1;

// Tolerances of the rows (down) for each method (across).
constexpr double Tolerances[VhEvaluateColors::RowCount][MethodCount] = {
    {4.2, 3, 3, NotJudged},
    {4, 3, NotJudged, 2},
    {8, 6, NotJudged, 4},
    {5, 5, NotJudged, NotJudged},
    {NotJudged, 2.5, NotJudged, NotJudged},
    {NotJudged, NotJudged, 5, 5},
    {NotJudged, NotJudged, NotJudged, NotJudged},
    {NotJudged, NotJudged, 4, NotJudged},
    {NotJudged, NotJudged, 3, NotJudged},
    {NotJudged, 1.5, NotJudged, NotJudged},
    {NotJudged, NotJudged, 2, 3},
    {1, 1, 1, NotJudged},
    {1, 1, 1, NotJudged},
    {1, 1, 1, NotJudged},
    {1, 1, 1, NotJudged},
};

const char* const RowNames[NamedRows] = {
    "Paper",
    "Average",
    "Maximum",
    "Primaries Solid",
    "Primaries Solid (Tone)",
    "Primaries Gradient",
    "Primaries Gradient (Tone)",
    "Secondary Colors",
    "Tertiary Colors",
    "Composite Gray Avg",
    "Composite Gray Max",
    "Score",
    "BREL-Score",
};

// Limits of the pass fraction: the print method allows more than the proof methods.
constexpr double PrintPassLimit = 3.3;
constexpr double ProofPassLimit = 2;
constexpr double SolidMinimum = 99.9;
// The control strips whose patch positions are judged by hand: three near-grays of the 52-patch
// strip count as composite grays, two paper patches of the 90-patch strip are not judged.
constexpr int32_t StripWithNearGrays = 52;
constexpr int32_t StripWithSkippedPaper = 90;

// With a tolerance of 3, a difference of 3 passes and 3.1 fails; with -1 no value fails.
bool Fails(double value, double tolerance)
{
    return tolerance > 0 && value > tolerance;
}
} // namespace

VhEvaluateColors::VhEvaluateColors() : VhEvaluateColors(VhEvaluatePrint) {}

// Both vectors need their full length before the body runs, since SetMethod writes the tolerances
// by row.
VhEvaluateColors::VhEvaluateColors(int32_t method) : m_Results(RowCount), m_Tolerances(RowCount)
{
    m_PatchFlags.SetGrowthStep(10000);
    for (int32_t row = 0; row < RowCount; ++row)
        m_Results[row] = 0.0;
    SetMethod(method);
}

void VhEvaluateColors::SetData(const VhMatrix& device, const VhMatrix& reference,
                               const VhMatrix& measured)
{
    m_Device = device;
    m_Reference = reference;
    m_Measured = measured;
    m_Dirty = true;
}

// The tolerances change at once while the results still belong to the previous run, so call
// Evaluate before reading ratios.
void VhEvaluateColors::SetMethod(int32_t method)
{
    m_Method = method;
    m_Dirty = true;
    if (method < 0 || method >= MethodCount)
        VH_THROW_MSG(VhArgErr, VhString::Format("evaluation method %d", method).CStr());
    for (int32_t row = 0; row < RowCount; ++row)
        m_Tolerances[row] = Tolerances[row][method];
}

VhString VhEvaluateColors::GetRowName(int32_t row)
{
    return row >= 0 && row < NamedRows ? VhString(RowNames[row]) : VhString();
}

double VhEvaluateColors::GetResult(int32_t row) const
{
    return m_Results.GetValue(row);
}

double VhEvaluateColors::GetTolerance(int32_t row) const
{
    return m_Tolerances.GetValue(row);
}

// A result of 3 against a tolerance of 4 gives 0.75; above 1 the row exceeds its tolerance. The
// result test also catches the score, which is -1 when it cannot be computed.
double VhEvaluateColors::GetRatio(int32_t row) const
{
    const double result = GetResult(row);
    const double tolerance = GetTolerance(row);
    return result >= 0 && tolerance > 0 ? result / tolerance : -1.0;
}

void VhEvaluateColors::SetKeyword(const VhString& key, const VhString& text)
{
    m_Keywords.SetString(key, text);
}

VhString VhEvaluateColors::GetKeyword(const VhString& key, const VhString& defaultText) const
{
    return m_Keywords.GetString(key, defaultText);
}

bool VhEvaluateColors::HasValidData() const
{
    const int32_t n = m_Device.GetCols();
    return n > 0 && m_Reference.GetCols() == n && m_Measured.GetCols() == n &&
           VhIsDeviceColorType(m_Device.GetType()) && VhIsCIEColorType(m_Reference.GetType()) &&
           VhIsCIEColorType(m_Measured.GetType());
}

// Marking the object stale makes the next Evaluate check the data again instead of reporting
// success from the earlier run.
void VhEvaluateColors::Clear(bool removeKeywords)
{
    m_Device = VhMatrix();
    m_Reference = VhMatrix();
    m_Measured = VhMatrix();
    for (int32_t row = 0; row < RowCount; ++row)
        m_Results[row] = 0.0;
    m_Dirty = true;
    if (removeKeywords) m_Keywords.RemoveAll();
}

int32_t VhEvaluateColors::GetPatchFlags(int32_t patch) const
{
    if (patch < 0 || patch >= m_Device.GetCols()) return 0;
    return m_PatchFlags.GetAt(patch);
}

// Returns at once when nothing changed since the last successful run. The stale mark is cleared
// only at the very end, so a run cut short by an exception is repeated by the next call.
bool VhEvaluateColors::Evaluate()
{
    if (!m_Dirty) return true;
    if (!HasValidData()) return false;

    const int32_t n = m_Device.GetCols();
    const int32_t c = m_Device.GetRows();
    VhVector results(RowCount);
    for (int32_t row = 0; row < RowCount; ++row)
        results[row] = 0.0;
    m_PatchFlags.RemoveAll();
    m_PatchFlags.SetCount(n);
    // The method picks the difference used for the class rows and pass limits. Hue differences
    // come from the LCh components and the score from DeltaE 2000, whatever the method.
    VhColorDifference metric(m_Method == VhEvaluateDeltaE2000 ? VhColorDifference::E2000
                                                              : VhColorDifference::E76);
    VhColorDifference lch(VhColorDifference::LCh);
    VhColorDifference e2000(VhColorDifference::E2000);
    const auto tolerance = [&](int32_t row) { return m_Tolerances[row]; };
    const double passLimit = m_Method == VhEvaluatePrint ? PrintPassLimit : ProofPassLimit;
    double squares = 0.0;
    double toleranceSum = 0.0;
    int32_t evaluated = 0;
    int32_t grays = 0;
    VhVector components;
    for (int32_t i = 0; i < n; ++i)
    {
        m_PatchFlags[i] = 0;
        const VhVector measured = m_Measured.GetColumn(i);
        const VhVector reference = m_Reference.GetColumn(i);
        const double dE = metric.Difference(measured, reference);
        const double dH = std::fabs(lch.DeltaComponents(components, measured, reference)[2]);
        const double dE00 = e2000.Difference(measured, reference);

        // Any value above 0 counts as an ink, so a 1 percent tint in a second channel already
        // makes a patch secondary.
        int32_t inks = 0;
        double largest = 0.0;
        for (int32_t j = 0; j < c; ++j)
            if (m_Device(j, i) > 0)
            {
                ++inks;
                largest = std::max(largest, m_Device(j, i));
            }
        const bool paper = inks == 0;
        const bool primary = inks == 1;
        // Solids are a subset of the primaries, so a solid patch feeds both pairs of rows and may
        // carry both sets of flags.
        const bool solid = primary && largest >= SolidMinimum;
        const bool secondary = inks == 2;
        bool gray = false;
        // A composite gray has exactly the first three channels inked, the first one largest but
        // below the sum of the other two, and those two less than 2 apart. 50/40/40 qualifies;
        // 50/40/35 differs by 5 and becomes tertiary, except at the listed positions of the
        // 52-patch strip; 50/20/20 fails because 40 is not above 50.
        if (inks == 3 && c >= 3)
        {
            const double c0 = m_Device(0, i);
            const double c1 = m_Device(1, i);
            const double c2 = m_Device(2, i);
            const bool shaped = c0 > 0 && c1 > 0 && c2 > 0 && c1 < c0 && c2 < c0 && c1 + c2 > c0;
            gray = shaped && (std::fabs(c1 - c2) < 2 ||
                              (n == StripWithNearGrays && (i == 1 || i == 3 || i == 5)));
        }
        const bool tertiary = inks >= 3 && !gray;
        // Skipped patches keep the zero flag word set above and stay out of the count that divides
        // the averages.
        if (n == StripWithSkippedPaper && paper && (i == 58 || i == 59)) continue;

        ++evaluated;
        int32_t w = 0;
        if (paper)
        {
            // Assigned rather than maximised: with several paper patches, the last one judged sets
            // the row.
            results[RowPaper] = dE;
            w |= VhEvalPatchPaper | (Fails(dE, tolerance(RowPaper)) ? VhEvalPatchPaperFailed : 0);
        }
        results[RowMaximum] = std::max(results[RowMaximum], dE);
        results[RowAverage] += dE;
        if (solid)
        {
            results[RowSolid] = std::max(results[RowSolid], dE);
            results[RowSolidHue] = std::max(results[RowSolidHue], dH);
            w |= VhEvalPatchSolid;
            if (Fails(dE, tolerance(RowSolid))) w |= VhEvalPatchSolidFailed;
            if (Fails(dH, tolerance(RowSolidHue))) w |= VhEvalPatchSolidHueFailed;
        }
        if (primary)
        {
            results[RowPrimary] = std::max(results[RowPrimary], dE);
            results[RowPrimaryHue] = std::max(results[RowPrimaryHue], dH);
            w |= VhEvalPatchPrimary;
            if (Fails(dE, tolerance(RowPrimary))) w |= VhEvalPatchPrimaryFailed;
            if (Fails(dH, tolerance(RowPrimaryHue))) w |= VhEvalPatchPrimaryHueFailed;
        }
        if (secondary)
        {
            results[RowSecondary] = std::max(results[RowSecondary], dE);
            w |= VhEvalPatchSecondary;
            if (Fails(dE, tolerance(RowSecondary))) w |= VhEvalPatchSecondaryFailed;
        }
        if (tertiary)
        {
            results[RowTertiary] = std::max(results[RowTertiary], dE);
            w |= VhEvalPatchTertiary;
            if (Fails(dE, tolerance(RowTertiary))) w |= VhEvalPatchTertiaryFailed;
        }
        if (gray)
        {
            ++grays;
            results[RowGrayMaximum] = std::max(results[RowGrayMaximum], dE);
            // Summed here and divided by the number of grays after the loop, unlike the maximum in
            // the row beside it.
            results[RowGrayHue] += dH;
            w |= VhEvalPatchGray;
            if (Fails(dE, tolerance(RowGrayMaximum))) w |= VhEvalPatchGrayFailed;
        }
        w |= VhEvalPatchEvaluated;
        // The general failure bit depends only on the tolerance for the maximum; a patch can fail
        // its class without it.
        if (Fails(dE, tolerance(RowMaximum))) w |= VhEvalPatchFailed;
        m_PatchFlags[i] = w;
        squares += dE00 * dE00;
        toleranceSum += tolerance(RowAverage);
        if (dE <= passLimit) results[RowPassed] += 1.0;
    }
    // Without grays the row stays 0 and the division is avoided.
    if (grays > 0) results[RowGrayHue] /= grays;
    // Equals 1 minus a tenth of the mean squared DeltaE 2000 over the average's tolerance: if
    // every patch is off by 3 and the tolerance is 3, 1 - 0.1 * 9 / 3 = 0.7. An unjudged average
    // makes the sum negative and the score -1.
    results[RowScore] = toleranceSum > 0 ? 1.0 - 0.1 * squares / toleranceSum : -1.0;
    if (evaluated > 0)
    {
        results[RowAverage] /= evaluated;
        results[RowPassed] /= evaluated;
    }
    // Must precede the loop below, because GetRatio reads the member and not the local vector.
    m_Results = results;
    double worst = 0.0;
    // Stops before the score and the pass fraction, where higher is better. Unjudged rows return
    // -1 and cannot raise the starting 0; ratios of 0.75 and 1.25 give 1.25.
    for (int32_t row = 0; row <= RowGrayMaximum; ++row)
        worst = std::max(worst, GetRatio(row));
    m_Results[RowWorstRatio] = worst;
    m_Results[RowWorstRatio + 1] = worst;
    m_Dirty = false;
    return true;
}
