/*
 * Builds the evaluation report in two forms, a media wedge report and a certification report,
 * through a common document writer, so the same code serves the on-screen HTML and the saved PDF,
 * HTML or text. ShowReport and SaveReport evaluate first, then WriteReportBody picks the form by
 * m_ReportMode. The section writers read limits, results and ratios from m_Evaluation by row
 * number, and patch colours from three matrices that share one column order. PDF output gets extra
 * parts: page frames, bar charts and the verdict box. State changes on the writer are bracketed by
 * SaveState and RestoreState, so sections depend on being written in order.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhHTMLWriter.h"
#include "VhLanguage.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"
#include "VhPsoAnalysisBase.h"
#include "VhSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* kMediaReportTitle = "Media Wedge Analysis Report";
// Rows 0 to 10 are judged one by one against a limit; the loops stop here, and the score row is
// handled separately.
constexpr int32_t kReportLastJudgedRow = 10;

VhVector ReportRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

VhString ReportValueText(double value)
{
    // The inner call builds the format "% 5.2f", so 3.456 becomes " 3.46": two decimals, at least
    // five characters, with a space where a minus sign would stand.
    return VhString::Format(VhString::Format("%% 5.%df", 2).CStr(), value);
}

double ReportClamp(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// The colour as an on-screen swatch, 0..255 per channel.
VhVector ReportSwatch(const VhVector& lab)
{
    VhVector rgb = VhConvertColor(VhColorTypeRGB, lab);
    VhLimitColor(rgb, 0);
    return rgb;
}

VhVector ReportDifferenceGrey(double difference)
{
    const double grey = std::clamp(255 - 10 * difference, 0.0, 255.0);
    return ReportRGB(grey, grey, grey);
}

void ReportTwoCells(VhDocWriter& writer, const VhString& left, const VhString& right)
{
    writer.TableCell(left);
    writer.TableCell(right);
}

VhString ReportFormatColor(const VhVector& color)
{
    VhString text;
    color.Format(text, "%6.2f ", "");
    return text;
}
} // namespace

// Turns the evaluation into an icon, a translation key and a fallback text. A single exceeded
// limit decides first, whatever the score. The score then matters just for certification: from 93
// it is certified, from 86 acceptable, and below that refused.
VhPrtrTestVerdict VhPrtrTestDecideVerdict(int32_t method, double worstRatio, double passedRatio)
{
    constexpr VhPrtrTestVerdict kPrintNot = {"notok.tif", "PrintNotCertified",
                                             "Print\nnot accepted!"};
    constexpr VhPrtrTestVerdict kProofNot = {"notok.tif", "ProofNotCertified",
                                             "Proof\nnot accepted!"};
    // A ratio is the result over its limit, so exactly 1 still passes.
    if (worstRatio > 1) return method == VhEvaluatePrint ? kPrintNot : kProofNot;
    if (method == VhEvaluatePrint) return {"ok.tif", "PrintIsCertified", "Print is\ncertified!"};
    if (method != VhEvaluateProofCertification)
        return {"ok.tif", "ProofIsCertified", "Proof/Print is\ncertified!"};
    // The score is cut off to a whole number before the comparison: 0.929 counts as 92 and is
    // acceptable, not certified.
    const int32_t score = int32_t(100 * passedRatio);
    if (score >= 93) return {"ok.tif", "ProofIsBrelCertified", "Proof/Print is\nBrel certified!"};
    if (score >= 86) return {"acceptable.tif", "ProofIsAcceptable", "Proof\nis acceptable!"};
    return kProofNot;
}

// Uses the same limits 86 and 93 as the verdict, but on the unrounded percentage, so 92.97 still
// gets the middle colour.
const char* VhPrtrTestScoreColor(double score)
{
    if (score < 86) return "RGB 192 0 0";
    return score < 93 ? "RGB 255 126 0" : "RGB 0 121 38";
}

// Names a patch by strip letter and position, both counted from the start of the chart. Without a
// usable row length the strip count follows from the number of patches: 72 patches make 3 strips
// of 24, so patch 25 is "B2".
VhString VhPrtrTestPatchName(int32_t patch, int32_t patches, int32_t rowLength)
{
    int32_t strips = patches <= 33 ? 1 : patches <= 66 ? 2 : 3;
    // A row length beyond the patch count would leave no patch per strip.
    if (rowLength >= 1 && rowLength <= patches) strips = rowLength;
    // The lower bound of 1 avoids a division by zero for an empty chart. Patches left over by the
    // division go to a further letter: 70 patches in 3 strips give 23 each, and patch 69 becomes
    // "D1".
    const int32_t perStrip = std::max(1, patches / strips);
    const char letter = char(uint8_t(65 + patch / perStrip));
    return VhString::Format("%c%d", letter, patch % perStrip + 1);
}

// Writes the complete media wedge report from Begin to End. Basics and reference information
// always appear; the summary and patch tables need a successful evaluation, and a note takes their
// place otherwise.
void VhAppPrtrTestWindow::WriteMediaWedgeReport(VhDocWriter& writer)
{
    // CastTo gives null for the other writers, and this flag then leaves out page frame and chart.
    const bool pdf = writer.CastTo("VhPDFWriter") != nullptr;
    // The writer calls this object back at page breaks, so the callback is set before Begin.
    writer.SetCallback(this);
    writer.ClearText();
    writer.SetOption("Title", kMediaReportTitle);
    writer.Begin();
    // The writer calls the frame only at page breaks; the first page gets it here.
    if (pdf) BeginPage(&writer, 1);
    // The saved state confines the centring to the title; without it the tables below would be
    // centred too.
    writer.SaveState();
    writer.SetOption("Align", "Center");
    writer.Title(kMediaReportTitle);
    writer.RestoreState();

    writer.SaveState();
    writer.Heading("Basics\n", true, false, true);
    writer.SetOption("TableBorder", "0");
    writer.SetOption("CellWidths", "150 240");
    writer.BeginTable(2);
    ReportTwoCells(writer, "Date:", VhPsoNow().ToDateTimeString());
    ReportTwoCells(writer, "Report-Version:", "v1.5");
    ReportTwoCells(writer, " ", " ");
    const int32_t method = m_Evaluation.GetMethod();
    // The method is checked before it is named, so an unsupported one, certification included,
    // ends the report with an error instead of a wrong standard.
    if (method != VhEvaluatePrint && method != VhEvaluateProof) VH_THROW(VhArgErr);
    ReportTwoCells(writer, "Standard:", method == VhEvaluatePrint ? "ISO 12647-2" : "ISO 12647-7");
    ReportTwoCells(writer, "Measurement Data:", m_Evaluation.GetKeyword("MeasurementData", "-"));
    ReportTwoCells(writer, "Number of colors:", VhString::Format("%d", m_MeasuredDevice.GetCols()));
    ReportTwoCells(writer,
                   "Measurement Device:", m_Evaluation.GetKeyword("MeasurementDevice", "-"));
    ReportTwoCells(writer, " ", " ");
    ReportTwoCells(writer, "Job:", m_Evaluation.GetKeyword("Job", "-"));
    ReportTwoCells(writer, "Printer:", m_Evaluation.GetKeyword("Printer", "-"));
    ReportTwoCells(writer, "Paper:", m_Evaluation.GetKeyword("Paper", "-"));
    ReportTwoCells(writer, "Inktype:", m_Evaluation.GetKeyword("Inktype", "-"));
    writer.EndTable();
    writer.RestoreState();
    writer.Text("\n\n");

    if (m_Evaluation.Evaluate())
    {
        WriteMediaWedgeSummaryTable(writer);
        if (pdf) WriteMediaWedgeChart(writer);
    }
    WriteMediaWedgeReferenceInfo(writer);
    if (m_Evaluation.Evaluate())
        WriteMediaWedgePatchTable(writer);
    else
    {
        writer.Text(VhTranslateText("ReportNoDataNote", "Note: Incomplete data for evaluation."));
        writer.Text("\n");
    }
    writer.End();
}

// Lists the judged rows with result, limit and outcome. Rows without a limit are left out
// entirely.
void VhAppPrtrTestWindow::WriteMediaWedgeSummaryTable(VhDocWriter& writer)
{
    const VhVector passedColor = ReportRGB(110, 170, 36);
    const VhVector failedColor = ReportRGB(255, 82, 0);
    writer.SaveState();
    writer.Heading("Summary\n", true, false, true);
    writer.SetOption("TableBorder", "1");
    writer.SetOption("Align", "Left");
    writer.SetOption("CellWidths", "120 55 55 80");
    writer.BeginTable(4);
    writer.SetOption("TableCellColor", "200 200 200");
    for (const char* caption : {"", "Delta", "Limit", ""})
        writer.TableCell(caption);
    writer.SetOption("TableCellColor", "255 255 255");
    for (int32_t row = 0; row <= kReportLastJudgedRow; ++row)
    {
        const double tolerance = m_Evaluation.GetTolerance(row);
        // A negative tolerance marks a row that the chosen method does not judge.
        if (tolerance < 0) continue;
        // The value is rounded before it is compared, so that the outcome agrees with the printed
        // figures: 3.004 against a limit of 3 is shown as 3.00 and passes.
        const double value = VhRoundToDecimals(m_Evaluation.GetResult(row), 2);
        const bool passed = tolerance >= value;
        const VhVector& color = passed ? passedColor : failedColor;
        writer.TableCell(VhEvaluateColors::GetRowName(row));
        writer.ColoredTableCell(ReportValueText(value), color, VhVector());
        writer.TableCell(ReportValueText(tolerance));
        writer.ColoredTableCell(passed ? "OK" : "NOT OK", color, VhVector());
    }
    writer.EndTable();
    writer.RestoreState();
}

// Draws a horizontal bar per judged row, with a vertical line at the limit.
void VhAppPrtrTestWindow::WriteMediaWedgeChart(VhDocWriter& writer)
{
    writer.SaveState();
    int32_t evaluated = 0;
    for (int32_t row = 0; row < VhEvaluateColors::RowCount; ++row)
        if (m_Evaluation.GetTolerance(row) >= 0) ++evaluated;
    const double height = 20.0 * evaluated - 50;
    writer.BeginGraphic(400, height, -2, -4);
    double y = height;
    for (int32_t row = 0; row <= kReportLastJudgedRow; ++row)
    {
        if (m_Evaluation.GetTolerance(row) < 0) continue;
        // y starts at the top of the graphic and is lowered before drawing, which leaves 20 units
        // for a row of 10 units' height.
        y -= 20;
        // Half the bar's length stands for the limit. A ratio of 1 gives 0.5, a width of 104 and
        // an end at 205, right at the limit line; ratios of 2 and more fill the bar.
        const double b = ReportClamp(m_Evaluation.GetRatio(row) * 0.5);
        writer.SetOption("Color", "RGB  255 255 255");
        writer.FillRect(205, y, 105, 10);
        writer.SetOption("Color", "RGB 0 0 0");
        writer.DrawText(VhEvaluateColors::GetRowName(row), 0, y);
        writer.SetOption("Color", b < 0.5 ? "RGB 110 170 36" : "RGB 255 82 0");
        writer.FillRect(101, y + 3, 208 * b, 4);
        writer.SetOption("Color", "RGB 0 0 0");
        writer.DrawRect(101, y + 3, 208 * b, 4);
        writer.DrawRect(100, y, 210, 10);
        writer.Move(205, y - 2);
        writer.Line(205, y + 12);
    }
    writer.EndGraphic(2);
    writer.RestoreState();
}

// Written even without an evaluation, since it describes the reference and not the result.
void VhAppPrtrTestWindow::WriteMediaWedgeReferenceInfo(VhDocWriter& writer)
{
    writer.Heading("Measurement Info\n", true, false, true);
    struct ReportInfoParagraph
    {
        const char* label;
        const char* key;
        // A paragraph marked always is printed with "Unknown" when its keyword is missing; the
        // others are dropped.
        bool always;
    };
    for (const ReportInfoParagraph& paragraph :
         {ReportInfoParagraph{"Reference Data:\n", "ReferenceData", true},
          ReportInfoParagraph{"Instrumentation:\n", "ReferenceInstrumentation", false},
          ReportInfoParagraph{"Print Conditions:\n", "ReferencePrintConditions", false}})
    {
        if (!paragraph.always && m_Evaluation.GetKeyword(paragraph.key, "").IsEmpty()) continue;
        writer.SetOption("Bold", "1");
        writer.Text(paragraph.label);
        writer.SetOption("Bold", "0");
        writer.Text(m_Evaluation.GetKeyword(paragraph.key, "Unknown"));
        writer.Text("\n\n");
    }
}

// Lists every measured patch beside its reference. Column k of m_MeasuredDevice, m_ReferenceValues
// and m_MeasuredValues has to mean the same patch, as the loop runs to the width of the first
// matrix and reads all three.
void VhAppPrtrTestWindow::WriteMediaWedgePatchTable(VhDocWriter& writer)
{
    const int32_t n = m_MeasuredDevice.GetCols();
    // Without a data window the row length is 0, and VhPrtrTestPatchName falls back to its own
    // division into strips.
    const int32_t rowLength = m_DataWindow ? m_DataWindow->GetRowLength() : 0;
    writer.NewPage(-1);
    writer.SaveState();
    writer.Heading("Measurement Data", true, false, true);
    writer.Text("\n");
    writer.SetOption("CellWidths", "40 120 120 120 60");
    writer.BeginTable(5);
    for (const char* caption : {"Name", "CMYK", "Reference (Lab)", "Measurement (Lab)", "deltaE"})
        writer.TableCell(caption);
    VhColorDifference difference(VhColorDifference::E76);
    for (int32_t k = 0; k < n; ++k)
    {
        const VhVector reference = VhConvertColor(VhColorTypeLab, m_ReferenceValues.GetColumn(k));
        const VhVector measured = VhConvertColor(VhColorTypeLab, m_MeasuredValues.GetColumn(k));
        // The first three cells get the reference colour as background and the fourth the measured
        // colour, so the two can be compared by eye.
        const VhVector referenceSwatch = ReportSwatch(reference);
        const double e = difference.Difference(reference, measured);
        writer.ColoredTableCell(VhPrtrTestPatchName(k, n, rowLength), VhVector(), referenceSwatch);
        writer.ColoredTableCell(ReportFormatColor(m_MeasuredDevice.GetColumn(k)), VhVector(),
                                referenceSwatch);
        writer.ColoredTableCell(ReportFormatColor(reference), VhVector(), referenceSwatch);
        writer.ColoredTableCell(ReportFormatColor(measured), VhVector(), ReportSwatch(measured));
        writer.ColoredTableCell(VhString::Format("%6.2f", e), VhVector(), ReportDifferenceGrey(e));
    }
    writer.EndTable();
    writer.RestoreState();
}

// Mode 1 is the media wedge report and mode 0 the certification report; any other mode is an
// error.
void VhAppPrtrTestWindow::WriteReportBody(VhDocWriter& writer)
{
    if (m_ReportMode == 1)
        WriteMediaWedgeReport(writer);
    else if (m_ReportMode == 0)
        WriteCertificationReport(writer);
    else
        VH_THROW(VhArgErr);
}

// Writes the complete certification report from Begin to End. The information table always comes;
// verdict, results, charts and patches follow only for a complete and evaluated strip. m_TVIMode
// adds the tone value section at the end.
void VhAppPrtrTestWindow::WriteCertificationReport(VhDocWriter& writer)
{
    const bool pdf = writer.CastTo("VhPDFWriter") != nullptr;
    const int32_t method = m_Evaluation.GetMethod();
    writer.SetCallback(this);
    writer.ClearText();
    writer.SetOption("Title", VhTranslateText("ReportTitle", "Zomta Analysis Report"));
    writer.Begin();
    // The writer calls the frame only at page breaks; the first page gets it here.
    if (pdf) BeginPage(&writer, 1);
    writer.SaveState();
    writer.SetOption("Align", "Center");
    writer.Title(
        VhTranslateText("ReportHeadline", "Brel Proof Certification Tool\nAnalysis Report\n"));
    writer.RestoreState();

    writer.SaveState();
    writer.Text("\n");
    writer.Heading(method == VhEvaluatePrint
                       ? VhTranslateText("PrintInformation", "Print Information")
                       : VhTranslateText("ProofInformation", "Proof Information"),
                   true, false, true);
    writer.Text("\n");
    writer.SetOption("TableBorder", "0");
    writer.SetOption("CellWidths", "200");
    writer.BeginTable(2);
    // Labels are looked up by key with the English text as fallback; the value is written as
    // given.
    const auto row = [&writer](const char* key, const char* text, const VhString& value)
    { ReportTwoCells(writer, VhTranslateText(key, text), value); };
    const auto blank = [&writer] { ReportTwoCells(writer, " ", " "); };
    row("ReportDate", "Date:", VhPsoNow().ToDateTimeString());
    row("ReportVersion", "Report-Version:", "v1.5");
    blank();
    row("PrintingStandard", "Printing Standard", m_Evaluation.GetKeyword("ReferenceData", "-"));
    row("PrintCondition",
        "Print Condition:", m_Evaluation.GetKeyword("ReferencePrintConditions", "-"));
    row("MeasurementCondition",
        "Measurement Condition:", m_Evaluation.GetKeyword("ReferenceInstrumentation", "-"));
    blank();
    blank();
    VhString methodText;
    if (method == VhEvaluatePrint)
        methodText = VhTranslateText("ISO12647_2", "ISO 12647-2");
    else if (method == VhEvaluateProof)
        methodText = VhTranslateText("ISO12647_7", "ISO 12647-7");
    else if (method == VhEvaluateProofCertification)
        methodText = VhTranslateText("BrelProofCertification", "Brel Proof Certification");
    else
        VH_THROW(VhArgErr);
    row("EvaluationMethod", "Evaluation Method:", methodText);
    row("MeasurementDevice", "Measurement Device:", GetDeviceText());
    row("MeasurementData", "Measurement Data:", m_Evaluation.GetKeyword("MeasurementData", "-"));
    row("NumberOfColors", "Number of colors:", VhString::Format("%d", m_MeasuredDevice.GetCols()));
    blank();
    blank();
    // The user's own fields follow the labels into Latin-1 when the language tables do.
    const bool latin1 = VhLanguage::GetInstance()->GetTextEncoding() == VhTextEncodingLatin1;
    for (const char* field : {"Job:", "Printer:", "Paper:", "Inktype:", "Notes:"})
    {
        const VhString label(field);
        // The label without its colon is the keyword, so "Job:" reads "Job"; a new field has to
        // keep to this form.
        VhString value = m_Evaluation.GetKeyword(label.Left(label.Length() - 1), "-");
        if (latin1) value = value.UTF8ToLatin1();
        row(field, field, value);
    }
    writer.EndTable();
    // An incomplete or unevaluated strip gets the note and no verdict.
    const bool evaluated = m_MeasWindow && m_MeasWindow->IsComplete() && m_Evaluation.Evaluate();
    // The box is placed relative to the writer's current position, so it has to come directly
    // after the table it stands beside.
    if (pdf && evaluated) WriteVerdictBox(writer);
    writer.RestoreState();

    if (evaluated)
    {
        WriteCertificationResults(writer, pdf);
        if (pdf) WriteCertificationChart(writer);
        WriteCertificationPatchTable(writer, pdf);
        if (m_TVIMode) WriteCertificationTVI(writer, pdf);
    }
    else
    {
        writer.SetOption("Color", "RGB 192 0 0");
        writer.SetOption("Bold", "1");
        writer.Text(VhTranslateText("ReportNoDataNote", "Note: Incomplete data for evaluation."));
        writer.SetOption("Bold", "0");
        writer.Text("\n");
    }
    writer.End();
}

// Gives the device name, followed in brackets by the measurement condition and the polarisation
// note where they apply. SendSummaryInfo composes the same text for the summary, so the two have
// to stay alike.
VhString VhAppPrtrTestWindow::GetDeviceText() const
{
    const VhString device = m_Evaluation.GetKeyword("MeasurementDevice", "-");
    VhString info = m_Evaluation.GetKeyword("MeasurementDeviceInfo", "");
    if (UsesPolarisationFactors())
    {
        if (!info.IsEmpty()) info += ", ";
        info += VhTranslateText("Polarisationfactor was used!", "Polarisationfactor was used!");
    }
    return info.IsEmpty() ? device : device + " (" + info + ")";
}

// Draws the verdict's icon and text beside the information table. The writer is moved to absolute
// positions for this, so position, font and weight are put back at the end.
void VhAppPrtrTestWindow::WriteVerdictBox(VhDocWriter& writer)
{
    const VhPrtrTestVerdict verdict = VhPrtrTestDecideVerdict(
        m_Evaluation.GetMethod(), m_Evaluation.GetRatio(14), m_Evaluation.GetRatio(12));
    const double x = writer.GetX();
    const double y = writer.GetY();
    const VhString font = writer.GetOption("Font", "Times-Roman");
    VhFileSpec icon;
    icon.SetPath(verdict.icon);
    // A file found under the bare name is used as it is; otherwise the icon is taken from the
    // resources folder.
    if (!VhSystem::FileExists(icon)) icon.SetFolder(VhFolderKindResources);
    writer.Image(icon, 48, 48, x + 285, y - 85, "");
    writer.SetX(x + 338);
    writer.SetY(y - 103);
    writer.SetOption("Bold", "1");
    writer.SetOption("Font", "Helvetica");
    writer.SetOption("TextSize", "18");
    writer.Text(VhTranslateText(verdict.key, verdict.text));
    writer.SetOption("Bold", "0");
    writer.SetOption("Font", font);
    writer.SetOption("TextSize", "10");
    // The old x returns, while y ends 48 units away from where it started, so that the text that
    // follows continues from there.
    writer.SetX(x);
    writer.SetY(y - 48);
}

// Writes the table of judged rows and, as its last line, the overall score. pdf narrows the
// columns.
void VhAppPrtrTestWindow::WriteCertificationResults(VhDocWriter& writer, bool pdf)
{
    const VhVector passedColor = ReportRGB(0, 121, 38);
    const VhVector failedColor = ReportRGB(192, 0, 0);
    const int32_t method = m_Evaluation.GetMethod();
    writer.Text("\n");
    writer.Text("\n");
    writer.Heading(method == VhEvaluatePrint
                       ? VhTranslateText("PrintEvaluationResults", "Print - Evaluation Results")
                       : VhTranslateText("ProofEvaluationResults", "Proof - Evaluation Results"),
                   true, false, true);
    writer.Text("\n");
    writer.SetOption("TableBorder", "1");
    writer.SetOption("Align", "Left");
    writer.SetOption("CellWidths", pdf ? "110 40 40 60" : "150 60 60 90");
    writer.BeginTable(4);
    writer.SetOption("Bold", "1");
    writer.SetOption("TableCellColor", "220 220 220");
    for (const char* caption : {"Category", "Delta", "Limit", "Result"})
        writer.TableCell(VhTranslateText(caption, caption));
    writer.SetOption("Bold", "0");
    int32_t shown = 0;
    // The counter advances with rows written and not with row numbers, so light and grey lines
    // keep alternating when rows without a limit are skipped.
    const auto nextRowColor = [&shown] { return shown++ % 2 == 0 ? "255 255 255" : "240 240 240"; };
    for (int32_t row = 0; row <= kReportLastJudgedRow; ++row)
    {
        const double tolerance = m_Evaluation.GetTolerance(row);
        if (tolerance < 0) continue;
        double value = VhRoundToDecimals(m_Evaluation.GetResult(row), 2);
        // GetLimitPercentage gets a pointer to the value and may change it, so the comparison with
        // the tolerance has to come after this call.
        GetLimitPercentage(m_Evaluation.GetRatio(row), tolerance, &value);
        writer.SetOption("TableCellColor", nextRowColor());
        const bool passed = tolerance >= value;
        const VhVector& color = passed ? passedColor : failedColor;
        const VhString name = VhEvaluateColors::GetRowName(row);
        writer.TableCell(VhTranslateText(name, name));
        writer.ColoredTableCell(ReportValueText(value), color, VhVector());
        writer.TableCell(ReportValueText(tolerance));
        writer.ColoredTableCell(passed ? VhTranslateText("OK", "OK")
                                       : VhTranslateText("NOT OK", "NOT OK"),
                                color, VhVector());
    }
    // The score line continues the same alternation of row colours.
    writer.SetOption("TableCellColor", nextRowColor());
    const VhString scoreName = VhEvaluateColors::GetRowName(VhEvaluateColors::RowPassed);
    writer.TableCell(VhTranslateText(scoreName, scoreName));
    writer.TableCell("");
    writer.TableCell("");
    const double score = 100 * m_Evaluation.GetRatio(VhEvaluateColors::RowPassed);
    // The text colour is changed just for the score cell and restored from here afterwards.
    const VhString kept = writer.GetOption("Color", "0 0 0");
    writer.SetOption("Color", VhPrtrTestScoreColor(score));
    writer.SetOption("Bold", "1");
    writer.TableCell(VhString::Format("%4.1f %%", score));
    writer.SetOption("Bold", "0");
    writer.SetOption("Color", kept);
    writer.SetOption("TableCellColor", "255 255 255");
    writer.EndTable();
    writer.Text("\n\n");
}

// Draws the judged rows as bars over three coloured zones, and the overall score below a dividing
// line. It is written for PDF output only and starts on a new page.
void VhAppPrtrTestWindow::WriteCertificationChart(VhDocWriter& writer)
{
    // The background has three zones of 70 units starting at 110, 180 and 250. b, from 0 to 1,
    // sets the length of the inner bar, which starts at 111 and is 208 units wide when full.
    const auto bar = [&writer](double y, const VhString& label, double b)
    {
        writer.SetOption("Color", "RGB  0 121 38");
        writer.FillRect(110, y, 70, 10);
        writer.SetOption("Color", "RGB  255 126 0");
        writer.FillRect(180, y, 70, 10);
        writer.SetOption("Color", "RGB  255 0 0");
        writer.FillRect(250, y, 70, 10);
        writer.SetOption("Color", "RGB 0 0 0");
        writer.DrawRect(110, y, 210, 10);
        writer.Move(180, y);
        writer.Line(180, y + 10);
        writer.Move(250, y);
        writer.Line(250, y + 10);
        writer.DrawText(label, 0, y);
        writer.SetOption("Color", "RGB 110 170 36");
        writer.FillRect(111, y + 3, 208 * b, 4);
        writer.SetOption("Color", "RGB 0 0 0");
        writer.DrawRect(111, y + 3, 208 * b, 4);
    };
    writer.NewPage(-1);
    writer.Heading(m_Evaluation.GetMethod() == VhEvaluatePrint
                       ? VhTranslateText("PrintEvaluationResults", "Print - Evaluation Results")
                       : VhTranslateText("ProofEvaluationResults", "Proof - Evaluation Results"),
                   true, false, true);
    writer.SaveState();
    int32_t evaluated = 0;
    for (int32_t row = 0; row < VhEvaluateColors::RowCount; ++row)
        if (m_Evaluation.GetTolerance(row) >= 0) ++evaluated;
    const double height = 20.0 * evaluated;
    writer.BeginGraphic(400, height, -2, -4);
    double y = height;
    for (int32_t row = 0; row <= kReportLastJudgedRow; ++row)
    {
        const double tolerance = m_Evaluation.GetTolerance(row);
        if (tolerance < 0) continue;
        y -= 20;
        const double q = m_Evaluation.GetRatio(row);
        const VhString name = VhEvaluateColors::GetRowName(row);
        // Two thirds of the width stand for the limit. A ratio of 0.5 ends near 180 and a ratio of
        // 1 near 250, the two zone borders; from 1.5 on the bar is full.
        bar(y, VhTranslateText(name, name), ReportClamp(q / 3 * 2));
        double value = m_Evaluation.GetResult(row);
        GetLimitPercentage(q, tolerance, &value);
        writer.DrawText(ReportValueText(VhRoundToDecimals(value, 2)), 330, y);
    }
    y -= 10;
    writer.SetOption("Color", "RGB 128 128 128");
    writer.Move(0, y);
    writer.Line(375, y);
    y -= 20;
    // Adding 0.5 rounds the score to the nearest whole number: 92.6 becomes 93.
    const int32_t score = int32_t(100 * m_Evaluation.GetRatio(VhEvaluateColors::RowPassed) + 0.5);
    const VhString kept = writer.GetOption("Color", "0 0 0");
    double u = 0;
    const char* color = "RGB 0 121 38";
    // The score is spread over three parts of about equal size, since its limits are not evenly
    // spaced: 0 to 86 covers u from 0 to 33, 86 to 93 covers 33 to 66, and 93 to 100 covers 67 to
    // 100.
    if (score < 86)
    {
        u = 33.0 * score / 86;
        color = "RGB 192 0 0";
    }
    else if (score < 93)
    {
        u = 33.0 * (score - 86) / 7 + 33;
        color = "RGB 255 126 0";
    }
    else
        u = 33.0 * (score - 93) / 7 + 67;
    // The bar is turned round, so that a short bar is good here as in the rows above. A score of
    // 100 gives no length, 93 gives 0.33 and ends near 180, and 86 gives 0.67 and ends near 250.
    bar(y, VhEvaluateColors::GetRowName(VhEvaluateColors::RowPassed), ReportClamp((100 - u) / 100));
    writer.SetOption("Color", color);
    writer.SetOption("Bold", "1");
    writer.DrawText(
        VhString::Format("%4.1f %%", 100 * m_Evaluation.GetResult(VhEvaluateColors::RowPassed)),
        330, y);
    writer.SetOption("Bold", "0");
    writer.SetOption("Color", kept);
    writer.EndGraphic(2);
    writer.RestoreState();
}

// Lists every patch with its colours, deltaE and deltaH, and prints in red the differences that
// m_Evaluation flagged. Which flag and which limit count depends on the patch's class. As in
// WriteMediaWedgePatchTable, the three matrices have to agree in column order.
void VhAppPrtrTestWindow::WriteCertificationPatchTable(VhDocWriter& writer, bool pdf)
{
    const int32_t n = m_MeasuredDevice.GetCols();
    const int32_t rowLength = m_DataWindow ? m_DataWindow->GetRowLength() : 0;
    writer.SaveState();
    writer.Text("\n");
    writer.Heading(VhTranslateText("MeasurementDataSection", "Measurement Data"), true, false,
                   true);
    writer.Text("\n");
    writer.SetOption("CellWidths", pdf ? "40 120 110 110 50 50" : "60 180 160 160 50 50");
    writer.BeginTable(6);
    for (const auto& [key, text] : {std::pair{"Name", "Name"}, std::pair{"CMYK", "CMYK"},
                                    std::pair{"Reference_Lab", "Reference (Lab)"},
                                    std::pair{"Measurement_Lab", "Measurement (Lab)"},
                                    std::pair{"deltaE", "deltaE"}, std::pair{"deltaH", "deltaH"}})
        writer.TableCell(VhTranslateText(key, text));
    // Links a patch class to the flags that mark its failures and to the rows holding the matching
    // limits. A hue flag of 0 with row -1 means that the class has no hue limit.
    struct PatchClassMarks
    {
        int32_t classFlag;
        int32_t deltaEFlag;
        int32_t deltaERow;
        int32_t deltaHFlag;
        int32_t deltaHRow;
    };
    // The search below stops at the first class that matches, so the order of these entries
    // decides for a patch that belongs to several.
    static constexpr PatchClassMarks kPatchClassMarks[] = {
        {VhEvalPatchPaper, VhEvalPatchPaperFailed, 0, 0, -1},
        {VhEvalPatchSolid, VhEvalPatchSolidFailed, 3, VhEvalPatchSolidHueFailed, 4},
        {VhEvalPatchPrimary, VhEvalPatchPrimaryFailed, 5, VhEvalPatchPrimaryHueFailed, 6},
        {VhEvalPatchSecondary, VhEvalPatchSecondaryFailed, 7, 0, -1},
        {VhEvalPatchTertiary, VhEvalPatchTertiaryFailed, 8, 0, -1},
        {VhEvalPatchGray, VhEvalPatchGrayFailed, 10, 0, -1}};
    const VhVector marked = ReportRGB(192, 0, 0);
    VhColorDifference difference(VhColorDifference::E76);
    VhColorDifference components(VhColorDifference::LCh);
    for (int32_t k = 0; k < n; ++k)
    {
        const VhVector reference = VhConvertColor(VhColorTypeLab, m_ReferenceValues.GetColumn(k));
        const VhVector measured = VhConvertColor(VhColorTypeLab, m_MeasuredValues.GetColumn(k));
        const VhVector referenceSwatch = ReportSwatch(reference);
        const double e = difference.Difference(reference, measured);
        VhVector delta;
        components.DeltaComponents(delta, reference, measured);
        // Of the lightness, chroma and hue differences, the third is the hue part.
        const double h = delta[2];
        const int32_t flags = m_Evaluation.GetPatchFlags(k);
        // The default is the general failure flag with the limit for the maximum. It stays in
        // force when the patch has no listed class, or when its class limit was kept.
        int32_t deltaEFlag = VhEvalPatchFailed;
        int32_t deltaERow = VhEvaluateColors::RowMaximum;
        int32_t deltaHFlag = 0;
        int32_t deltaHRow = -1;
        for (const PatchClassMarks& marks : kPatchClassMarks)
            if (flags & marks.classFlag)
            {
                if (flags & marks.deltaEFlag)
                {
                    deltaEFlag = marks.deltaEFlag;
                    deltaERow = marks.deltaERow;
                }
                deltaHFlag = marks.deltaHFlag;
                deltaHRow = marks.deltaHRow;
                break;
            }
        const bool eMarked = (flags & deltaEFlag) != 0;
        // Testing deltaHFlag for 0 also keeps the row -1 from being used for a tolerance further
        // down.
        const bool hMarked = deltaHFlag != 0 && (flags & deltaHFlag) != 0;
        // A red value never reads equal to its tolerance.
        double eShown = e;
        // The comparison uses the printed form. With a limit of 3, a failed 3.004 would read 3.00,
        // so 0.01 is added and 3.01 is shown.
        if (eMarked && VhString::Format("%6.2f", m_Evaluation.GetTolerance(deltaERow)) ==
                           VhString::Format("%6.2f", std::abs(e)))
            eShown = e + 0.01;
        double hShown = h;
        if (hMarked && VhString::Format("%6.2f", m_Evaluation.GetTolerance(deltaHRow)) ==
                           VhString::Format("%6.2f", std::abs(h)))
            hShown = h >= 0 ? h + 0.01 : h - 0.01;
        writer.ColoredTableCell(VhPrtrTestPatchName(k, n, rowLength), VhVector(), referenceSwatch);
        writer.ColoredTableCell(ReportFormatColor(m_MeasuredDevice.GetColumn(k)), VhVector(),
                                referenceSwatch);
        writer.ColoredTableCell(ReportFormatColor(reference), VhVector(), referenceSwatch);
        writer.ColoredTableCell(ReportFormatColor(measured), VhVector(), ReportSwatch(measured));
        writer.ColoredTableCell(VhString::Format("%6.2f", eShown), eMarked ? marked : VhVector(),
                                ReportDifferenceGrey(e));
        writer.ColoredTableCell(VhString::Format("%6.2f", hShown), hMarked ? marked : VhVector(),
                                ReportDifferenceGrey(std::abs(h)));
    }
    writer.EndTable();
    writer.RestoreState();
}

// Adds the tone value increase. PDF output gets a page of its own through WriteTVISection; the
// other formats get a heading and a table per channel of the device colour type.
void VhAppPrtrTestWindow::WriteCertificationTVI(VhDocWriter& writer, bool pdf)
{
    if (pdf)
    {
        writer.NewPage(-1);
        WriteTVISection(&writer);
        return;
    }
    writer.Text("\n\n\n");
    writer.Heading(VhTranslateText("TVITitle", "Tone Value Increase"), true, false, true);
    const VhColorType type = m_MeasuredDevice.GetType();
    for (int32_t channel = 0; channel < VhColorTypeChannels(type); ++channel)
    {
        writer.BeginArea(280, 140, -3, -1);
        writer.SaveState();
        writer.Text("\n");
        writer.SetOption("Bold", "1");
        const VhString name = VhColorChannelName(type, channel, 0);
        writer.Text(VhTranslateText(name, name));
        writer.Text("\n\n");
        writer.RestoreState();
        WriteTVITable(&writer, channel);
        writer.EndArea(2);
        writer.Text("\n");
    }
    // Tone values of patches without spectral data come from colorimetric values, and the reader
    // is told so.
    if (!VhIsSpectralColorType(m_MeasuredValues.GetType()))
    {
        writer.Text("\n");
        writer.SaveState();
        writer.SetOption("TextSize", "8");
        writer.Text(VhTranslateText(
            "TVIXYZWarning", "Tone value calculation is based on colorimetric measurement data."));
        writer.RestoreState();
    }
}

// Writes the report as HTML for the window and sends the summary lines that belong to the mode.
// Nothing happens while closing, in pipe mode, with an output file set, or for a chart that is not
// CMYK.
void VhAppPrtrTestWindow::ShowReport()
{
    if (m_Closing || m_PipeMode || !m_OutputFile.IsEmpty() ||
        m_Chart.GetData(VhColorClassDevice).GetType() != VhColorTypeCMYK)
        return;
    VhObjectPtr<VhHTMLWriter> writer(new VhHTMLWriter(), true);
    // The section writers read finished results, so the evaluation runs before the body is
    // written; SaveReport keeps the same order.
    Evaluate();
    WriteReportBody(*writer);
    SendToWindow(VhPrtrTestReport, 0, writer->GetText(), 0);
    if (m_ReportMode == 1)
        SendMediaWedgeSummary();
    else
        SendCertificationSummary();
    // The same text is sent a second time with the value 1, after the summary lines, so the
    // receiver gets report, summary and report in this order.
    SendToWindow(VhPrtrTestReport, 1, writer->GetText(), 0);
    UpdateEvaluationControls();
}

// Asks for a file, writes the report in the format that its extension or the chosen filter
// implies, and opens the result. A cancelled request or a format without a writer ends the method
// with nothing saved.
void VhAppPrtrTestWindow::SaveReport()
{
    const VhDateTime now = VhPsoNow();
    const VhString request =
        VhString("Select the destination file\tReport") +
        VhString::Format("%d%02d%02d %02d-%02d", now.year, now.month, now.day, now.hour,
                         now.minute) +
        ".pdf\tPDF Files (*.pdf)|*.pdf|HTML Files (*.html)|*.html|Text Files (*.txt)|*.txt\t" +
        GetLastReportPath();
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    SendToUI(VhCommMessage(VhSelectSaveFile, 0, collector->GetHandle(), request, 0));
    if (collector->GetCount() == 0 || collector->GetMessage(0).GetValue1() <= 0) return;
    VhFileSpec file(collector->GetMessage(0).GetText());
    SetLastReportPath(file.GetDirectory());
    // A known extension decides the format; the filter counts only when the extension is missing
    // or unknown.
    if (VhFileSpec::FindExtensionRow(file.GetExtension()) < 0)
    {
        // The entries follow the order of the filters in the request: PDF, HTML, text. A new
        // filter needs its entry at the same position; an index outside the range falls back to
        // PDF.
        constexpr int32_t kReportKinds[] = {12, 15, 1};
        const int32_t filter = collector->GetMessage(0).GetValue2();
        file.SetFileKind(kReportKinds[filter >= 0 && filter <= 2 ? filter : 0]);
        file.ApplyTypeExtension();
    }
    VhObjectPtr<VhDocWriter> writer;
    try
    {
        writer = VhObjectPtr<VhDocWriter>(CreateDocWriter(file.GetFileKind()), true);
    }
    catch (const VhError&)
    {
        return;
    }
    if (!writer.Get()) return;
    Evaluate();
    WriteReportBody(*writer);
    writer->Save(file);
    // The writer is released before the file is opened, so it no longer holds anything of the
    // document when the viewer starts.
    writer = VhObjectPtr<VhDocWriter>();
    VhSystem::ShellOpen(file);
}
