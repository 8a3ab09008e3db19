/*
 * Compares a measured CMYK strip with the chosen reference and turns the outcome into results,
 * tone value curves, patch lines and a report table. UpdateResults drives it: Evaluate predicts
 * the reference colours of the strip's patches and hands them to m_Evaluation, then EvaluateTVI
 * fills the measured, optimum, upper and lower curves. MakeTVICurveText, FormatTVI,
 * GetTVIScaleMaximum and WriteTVITable read those curves, so they show the state of the last
 * evaluation. Charts in other colour types are not evaluated.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhApplication.h"
#include "VhBuildColorModel.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhLinearization.h"
#include "VhObjectPtr.h"
#include "VhPatchInfo.h"
#include "VhPsoToneValueText.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kEvalResultRows = 15;
// Position of black in CMYK order, counted from 0.
constexpr int32_t kEvalBlackChannel = 3;
// The black upper limit is widened by up to this many points, most at 50 %.
constexpr double kEvalBlackWidening = 3.0;
// 0.5 then falls on a sample of the bump curve, so the widening at 50 % is exactly the full one.
constexpr int32_t kEvalBumpSamples = 257;

bool EvalIsCMYK(const VhColorChart& chart)
{
    return chart.GetData(VhColorClassDevice).GetType() == VhColorTypeCMYK;
}

// A curve from 0 up to 1 at the middle and back to 0, over an input of 0 to 1. With 257 samples
// the input 0.5 is sample 128 of 0 to 256.
VhCurveLinearization EvalBumpCurve()
{
    VhCurveLinearization bump;
    bump.Fit(VhVector(3, 0, 0.0, 0.5, 1.0), VhVector(3, 0, 0.0, 1.0, 0.0), 0, kEvalBumpSamples);
    return bump;
}

// A patch counts when all its components are exactly -1: (-1, -1, -1) does, (-1, 20, 30) does not.
// A matrix without rows gives 0.
int32_t EvalCountUnmeasured(const VhMatrix& measured)
{
    int32_t count = 0;
    for (int32_t j = 0; j < measured.GetCols(); ++j)
    {
        bool unmeasured = measured.GetRows() > 0;
        for (int32_t k = 0; unmeasured && k < measured.GetRows(); ++k)
            unmeasured = measured(k, j) == -1.0;
        if (unmeasured) ++count;
    }
    return count;
}

// "%% 5.%df" with 2 decimals.
VhString EvalFormatNumber(double value)
{
    // The doubled percent sign survives the first formatting, which yields "% 5.2f"; 3.14159 then
    // becomes " 3.14".
    const VhString format = VhString::Format("%% 5.%df", 2);
    return VhString::Format(format.CStr(), value);
}

// Spreads n points evenly from 0 to 100 %, so 101 points lie 1 % apart. n must be 0, which writes
// nothing, or at least 2, because the step divides by n - 1.
void EvalAppendCurveLines(VhString& text, const VhToneValueCurves& curves, int32_t channel,
                          int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = i * 100.0 / (n - 1);
        text += VhString::Format("%f %f\n", x, curves.GetTVI(channel, x));
    }
}
} // namespace

// Rounds by printing and reading the text back, so the number equals what a display with as many
// decimals shows: 1.23456 with 2 decimals becomes 1.23.
double VhRoundToDecimals(double value, int32_t decimals)
{
    const VhString format = "%." + VhString::Format("%d", decimals) + "f";
    return VhString::Format(format.CStr(), value).ToDouble();
}

// Gives the used share of a limit in whole percent and makes sure that an exceeded limit never
// reads as 100. Example: ratio 1.001 with limit 3.00 and value 3.00 rounds to 100 although the
// limit is exceeded, so the value becomes 3.01 and the result is 101. A null value gives -1.
int32_t VhAppPrtrTestWindow::GetLimitPercentage(double ratio, double limit, double* value)
{
    if (!value) return -1;
    const int32_t p = static_cast<int32_t>(ratio * 100.0 + 0.5);
    if (ratio <= 1.0 || p > 100) return p;
    // Compared as text with two decimals, since the clash to avoid is between the printed numbers.
    // A negative value is moved away from zero.
    if (VhString::Format("%6.2f", std::fabs(*value)).Compare(VhString::Format("%6.2f", limit)) == 0)
        *value += *value >= 0 ? 0.01 : -0.01;
    return 101;
}

// Needs a CMYK chart and throws when there are no references at all. If the measured and device
// patch counts differ, it returns and leaves the earlier evaluation as it was.
void VhAppPrtrTestWindow::Evaluate()
{
    if (!EvalIsCMYK(m_Chart)) return;
    const VhTestWedge reference = GetReference(m_ReferenceIndex);
    if (m_References.GetCount() == 0)
        VH_THROW_MSG(VhArgErr,
                     VhTranslateText("Missing reference data!", "Missing reference data!").CStr());
    const VhMatrix measured = m_Chart.GetData(VhColorClassCIE);
    const VhMatrix device = m_Chart.GetData(VhColorClassDevice);
    if (measured.GetCols() != device.GetCols()) return;
    // A strip with unmeasured patches (-1 in every component) gets no verdict until it is
    // complete.
    if (EvalCountUnmeasured(measured) > 0)
    {
        m_Evaluation.Clear(false);
        m_ReferenceValues = VhMatrix();
        return;
    }
    // The model maps the reference's device values to its colours, so the reference does not need
    // to contain the same patches as the strip.
    const VhObjectPtr<VhTrafo> model(VhBuildColorModel(reference.deviceValues,
                                                       reference.referenceValues,
                                                       1 | VhModelKeepSpectra, nullptr),
                                     true);
    if (model.Get() == nullptr) VH_THROW(VhPtrInvalid);
    // These members have to be set before EvaluateTVI, which works on them and not on m_Chart's
    // values.
    m_MeasuredDevice = device;
    m_MeasuredValues = measured;
    m_ReferenceValues = model->ApplyMatrix(m_MeasuredDevice);
    m_Evaluation.SetData(m_MeasuredDevice, m_ReferenceValues, m_MeasuredValues);
    EvaluateTVI();
}

// Builds the measured curves from densities for spectral data and from XYZ otherwise, then the aim
// curves from the reference's keywords. All four are cleared first, so a curve without data is
// recognised by HasData.
void VhAppPrtrTestWindow::EvaluateTVI()
{
    if (!EvalIsCMYK(m_Chart)) return;
    const VhCurveLinearization bump = EvalBumpCurve();
    m_MeasuredTVI.Clear();
    m_OptimumTVI.Clear();
    m_UpperTVI.Clear();
    m_LowerTVI.Clear();
    const VhTestWedge reference = GetReference(m_ReferenceIndex);
    const VhString common = reference.settings.GetString("TVI", "");
    if (m_MeasuredDevice.GetCols() > 0)
    {
        if (VhIsSpectralColorType(m_MeasuredValues.GetType()))
        {
            VhVector first;
            VhVector second;
            const bool pol = GetPolarisationFactors(first, second) && m_UsePolFactor;
            const int32_t n = m_MeasuredValues.GetCols();
            // No patch of paper white: the paper density is 0.
            VhVector paper(4, VhColorTypeDENS);
            VhMatrix density(4, n, VhColorTypeDENS);
            const VhVector white = VhWhiteColor(m_MeasuredDevice.GetType());
            for (int32_t j = 0; j < n; ++j)
            {
                VhVector d = VhConvertColor(VhColorTypeDENS, m_MeasuredValues.GetColumn(j));
                if (pol)
                    for (int32_t k = 0; k < 4; ++k)
                        d[k] *= second[k];
                // Scaled before the paper patch is picked out, so paper and patches carry the same
                // factor when they are subtracted.
                density.SetColumn(j, d);
                const VhVector patch = m_MeasuredDevice.GetColumn(j);
                bool isPaper = patch.GetSize() == white.GetSize();
                for (int32_t k = 0; isPaper && k < patch.GetSize(); ++k)
                    isPaper = patch[k] == white[k];
                if (isPaper) paper = d;
            }
            // Needs a pass of its own, because the paper patch may come after other patches. If
            // several patches are paper, the last one counts.
            for (int32_t j = 0; j < n; ++j)
                for (int32_t k = 0; k < 4; ++k)
                    density(k, j) -= paper[k];
            m_MeasuredTVI.Build(m_MeasuredDevice, density);
            m_Evaluation.SetKeyword("UsePolFactor", pol ? "Yes" : "No");
        }
        else
            m_MeasuredTVI.Build(m_MeasuredDevice,
                                VhConvertColorMatrix(VhColorTypeXYZ, m_MeasuredValues));
    }
    // Without the common keyword no aims are set, even if the reference has keywords for single
    // channels.
    if (common.IsEmpty()) return;
    const int32_t channels = VhColorTypeChannels(m_Chart.GetData(VhColorClassDevice).GetType());
    for (int32_t c = 0; c < channels; ++c)
    {
        // A channel's own keyword, such as TVI_3 for black, takes precedence over the common text.
        const VhString text = reference.settings.GetString(VhString::Format("TVI_%d", c), common);
        const std::vector<VhPsoToneValueAim> aims = VhPsoParseToneValueAims(text);
        m_OptimumTVI.SetChannel(c, aims[0].nominal, aims[0].increase);
        VhVector upper = aims[1].increase;
        // Nominal values are in percent and the bump curve takes 0 to 1. At 50 % an upper limit of
        // 19 becomes 22; at 0 and 100 % nothing is added. The lower limit is not widened.
        if (c == kEvalBlackChannel)
            for (int32_t i = 0; i < upper.GetSize(); ++i)
                upper[i] += kEvalBlackWidening * bump.Evaluate(aims[1].nominal[i] * 0.01);
        m_UpperTVI.SetChannel(c, aims[1].nominal, upper);
        m_LowerTVI.SetChannel(c, aims[2].nominal, aims[2].increase);
    }
}

// Sends empty results and curves when the chart is not CMYK, the window is closing, or it runs in
// pipe mode or with an output file.
void VhAppPrtrTestWindow::UpdateResults()
{
    if (!EvalIsCMYK(m_Chart) || m_Closing || m_PipeMode || !m_OutputFile.IsEmpty())
    {
        SendToWindow(VhPrtrTestResults, 0, "", 0);
        SendToWindow(VhPrtrTestTVICurves, 0, "", 0);
        return;
    }
    Evaluate();
    if (m_Evaluation.Evaluate())
    {
        VhDataBase table;
        for (int32_t row = 0; row < kEvalResultRows; ++row)
        {
            VhDataBase* block = new VhDataBase();
            const double tolerance = m_Evaluation.GetTolerance(row);
            double result = VhRoundToDecimals(m_Evaluation.GetResult(row), 2);
            const double ratio = m_Evaluation.GetRatio(row);
            // Has to run before the result is formatted, because it may move it by 0.01. The ratio
            // stays unrounded, so a ratio of 1.001 shows a Quality of 100.10 beside a Score of
            // 101.
            const int32_t score = GetLimitPercentage(ratio, tolerance, &result);
            block->SetString("Limit", EvalFormatNumber(tolerance));
            block->SetString("Result", EvalFormatNumber(result));
            block->SetString("Quality", EvalFormatNumber(ratio * 100.0));
            block->SetLong("Score", score);
            table.SetSubDataBase(VhString::Format("%ld", static_cast<long>(row)), block, true);
        }
        const int32_t target = m_ResultTarget > 0 ? m_ResultTarget : GetHandle();
        SendToUI(VhCommMessage(VhPrtrTestResults, target, 0, table.ToText(), 0));
    }
    if (VhGetApplication()->GetApplicationName().Compare("Zomta") == 0 && m_MeasuredTVI.HasData())
        SendToWindow(VhPrtrTestTVICurves, m_TVIChannel, MakeTVICurveText(), GetTVIScaleMaximum(-1));
    UpdateEvaluationControls();
}

// The text holds, in this order: the channel's name, the value at 100 % or "-", a flag for
// spectral data, the nominal steps, and the measured, optimum, upper and lower curves. A point
// count precedes each curve.
VhString VhAppPrtrTestWindow::MakeTVICurveText() const
{
    if (!EvalIsCMYK(m_Chart)) return "";
    const int32_t c = m_TVIChannel;
    VhString text = VhGetChannelName(c) + "\n";
    const bool spectral = VhIsSpectralColorType(m_MeasuredValues.GetType());
    if (spectral)
    {
        VhVector first;
        VhVector second;
        double factor = 1.0;
        // EvaluateTVI multiplied the densities by second, so first / second exchanges that factor
        // for first: 1.0 and 1.25 give 0.8. The factors cover four channels, hence the test of c.
        if (GetPolarisationFactors(first, second) && m_UsePolFactor && c < 4)
            factor = first[c] / second[c];
        text += VhString::Format("%f\n", m_MeasuredTVI.GetTVI(c, 100) * factor);
    }
    else
        text += "-\n";
    text += spectral ? "1\n" : "0\n";
    const VhVector nominal = m_MeasuredTVI.GetVector(c);
    text += VhString::Format("%d", nominal.GetSize());
    for (int32_t i = 0; i < nominal.GetSize(); ++i)
        text += VhString::Format(" %d\n", static_cast<int32_t>(nominal[i] + 0.5));
    text += VhString::Format("%d\n", 101);
    EvalAppendCurveLines(text, m_MeasuredTVI, c, 101);
    // The optimum decides for all three aim curves, since EvaluateTVI fills them together. Without
    // aims each is written as a count of 0 and no points.
    const int32_t n = m_OptimumTVI.HasData() ? 101 : 0;
    for (const VhToneValueCurves* curves : {&m_OptimumTVI, &m_UpperTVI, &m_LowerTVI})
    {
        text += VhString::Format("%d\n", n);
        EvalAppendCurveLines(text, *curves, c, n);
    }
    return text;
}

// Sends the patch's label, followed by values and colour difference once it is measured. A chart
// without measurement data shows the label alone, and a negative patch number gets no note about a
// missing measurement.
void VhAppPrtrTestWindow::SendPatchInfo(int32_t patch)
{
    const VhDataBase keywords = m_DataWindow ? m_DataWindow->GetKeywords() : m_Chart.GetKeywords();
    VhPatchInfo info;
    VhMakePatchInfo(info, patch, m_Chart.GetData(VhColorClassDevice), 0, VhVector(), &keywords);
    VhString line = info.label;
    const VhMatrix measured = m_Chart.GetData(VhColorClassCIE);
    if (measured.GetCols() > 0)
    {
        if (m_MeasWindow && m_MeasWindow->IsPatchMeasured(patch))
        {
            VhPatchInfo values;
            VhMakePatchInfo(values, patch, measured, 0, VhVector(), &keywords);
            if (!values.values.IsEmpty()) line += " | " + values.values;
            line += VhString::Format(" | %0.2fdE", m_MeasWindow->GetPatchDifference(patch));
        }
        else if (patch >= 0)
            line += " | " + VhTranslateText("Not been measured yet", "Not been measured yet");
    }
    SendToWindow(VhColorSetInfo, 0, line, 0);
}

// The step counts in tens of percent: step 4 finds the nominal value that rounds to 40, such as
// 39.6. The dash remains when there is no such value or its TVI cannot be computed.
VhString VhAppPrtrTestWindow::FormatTVI(int32_t channel, int32_t step) const
{
    VhString text = "-";
    const VhVector nominal = m_MeasuredTVI.GetVector(channel);
    for (int32_t i = 0; i < nominal.GetSize(); ++i)
    {
        if (static_cast<int32_t>(nominal[i] + 0.5) != 10 * step) continue;
        try
        {
            text = VhString::Format("%.1f", m_MeasuredTVI.GetTVI(channel, nominal[i]));
        }
        catch (const VhError&)
        {
        }
    }
    return text;
}

// Starts at 35 and grows in steps of 5 as the running maximum of the upper limits passes it: a
// largest limit of 38.4 gives 40. A negative argument covers all channels of the chart. The first
// and last nominal steps are left out.
int32_t VhAppPrtrTestWindow::GetTVIScaleMaximum(int32_t channels) const
{
    if (channels < 0) channels = m_Chart.GetData(VhColorClassDevice).GetRows();
    int32_t result = 35;
    double m = 0;
    for (int32_t c = 0; c < channels; ++c)
    {
        const VhVector nominal = m_UpperTVI.HasData() ? m_UpperTVI.GetVector(c) : VhVector();
        for (int32_t i = 1; i + 1 < nominal.GetSize(); ++i)
        {
            m = std::max(m, m_UpperTVI.GetTVI(c, nominal[i]));
            if (result < static_cast<int32_t>(m)) result += 5;
        }
    }
    return result;
}

// Writes one channel as a table of four rows over the inner nominal steps, without the first and
// the last. The writer's state is saved at the start and restored at the end, so the tint and cell
// widths do not carry over to later output.
void VhAppPrtrTestWindow::WriteTVITable(VhDocWriter* writer, int32_t channel) const
{
    const VhVector steps = m_MeasuredTVI.GetVector(channel);
    const int32_t n = steps.GetSize();
    writer->SaveState();
    const VhVector tint = VhGetBackgroundColor(VhGetChannelName(channel));
    writer->SetOption("TableCellColor", VhString::Format("%d %d %d", static_cast<int32_t>(tint[0]),
                                                         static_cast<int32_t>(tint[1]),
                                                         static_cast<int32_t>(tint[2])));
    writer->SetOption("CellWidths", writer->CastTo("VhPDFWriter") ? "90" : "150");
    const VhString textSize = writer->GetOption("TextSize", "10");
    writer->SetOption("TextSize", "9");
    // One label and n - 2 steps make n - 1 columns; 11 steps give 10. No call ends a row, so each
    // row has to write exactly that many cells.
    writer->BeginTable(n - 1);
    writer->TableCell(VhTranslateText("Ink Value", "Ink Value"));
    for (int32_t i = 1; i + 1 < n; ++i)
        writer->TableCell(VhString::Format("%d%%", static_cast<int32_t>(steps[i] + 0.5)));
    struct TVITableRow
    {
        const char* label;
        const VhToneValueCurves* curves;
    };
    const TVITableRow rows[] = {{"Dot Gain", &m_MeasuredTVI},
                                {"Optimum", &m_OptimumTVI},
                                {"Lower Limit", &m_LowerTVI},
                                {"Upper Limit", &m_UpperTVI}};
    for (const TVITableRow& row : rows)
    {
        writer->TableCell(VhTranslateText(row.label, row.label));
        // A curve without data still fills its cells with dashes, which keeps the rows below in
        // their columns.
        for (int32_t i = 1; i + 1 < n; ++i)
            writer->TableCell(row.curves->HasData()
                                  ? VhString::Format("%.1f", row.curves->GetTVI(channel, steps[i]))
                                  : VhString("-"));
    }
    writer->SetOption("TextSize", textSize);
    writer->EndTable();
    writer->RestoreState();
}
