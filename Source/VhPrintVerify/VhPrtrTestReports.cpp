#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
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

namespace
{
constexpr const char* kMediaReportTitle = "Media Wedge Analysis Report";
constexpr int32_t kReportLastJudgedRow = 10;

VhVector ReportRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

VhString ReportValueText(double value)
{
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

VhPrtrTestVerdict VhPrtrTestDecideVerdict(int32_t method, double worstRatio, double passedRatio)
{
    constexpr VhPrtrTestVerdict kPrintNot = {"notok.tif", "PrintNotCertified",
                                             "Print\nnot accepted!"};
    constexpr VhPrtrTestVerdict kProofNot = {"notok.tif", "ProofNotCertified",
                                             "Proof\nnot accepted!"};
    if (worstRatio > 1) return method == VhEvaluatePrint ? kPrintNot : kProofNot;
    if (method == VhEvaluatePrint) return {"ok.tif", "PrintIsCertified", "Print is\ncertified!"};
    if (method != VhEvaluateProofCertification)
        return {"ok.tif", "ProofIsCertified", "Proof/Print is\ncertified!"};
    const int32_t score = int32_t(100 * passedRatio);
    if (score >= 93) return {"ok.tif", "ProofIsBrelCertified", "Proof/Print is\nBrel certified!"};
    if (score >= 86) return {"acceptable.tif", "ProofIsAcceptable", "Proof\nis acceptable!"};
    return kProofNot;
}

const char* VhPrtrTestScoreColor(double score)
{
    if (score < 86) return "RGB 192 0 0";
    return score < 93 ? "RGB 255 126 0" : "RGB 0 121 38";
}

VhString VhPrtrTestPatchName(int32_t patch, int32_t patches, int32_t rowLength)
{
    int32_t strips = patches <= 33 ? 1 : patches <= 66 ? 2 : 3;
    // A row length beyond the patch count would leave no patch per strip.
    if (rowLength >= 1 && rowLength <= patches) strips = rowLength;
    const int32_t perStrip = std::max(1, patches / strips);
    const char letter = char(uint8_t(65 + patch / perStrip));
    return VhString::Format("%c%d", letter, patch % perStrip + 1);
}

void VhAppPrtrTestWindow::WriteMediaWedgeReport(VhDocWriter& writer)
{
    const bool pdf = writer.CastTo("VhPDFWriter") != nullptr;
    writer.SetCallback(this);
    writer.ClearText();
    writer.SetOption("Title", kMediaReportTitle);
    writer.Begin();
    // The writer calls the frame only at page breaks; the first page gets it here.
    if (pdf) BeginPage(&writer, 1);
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
        if (tolerance < 0) continue;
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
        y -= 20;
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

void VhAppPrtrTestWindow::WriteMediaWedgeReferenceInfo(VhDocWriter& writer)
{
    writer.Heading("Measurement Info\n", true, false, true);
    struct ReportInfoParagraph
    {
        const char* label;
        const char* key;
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

void VhAppPrtrTestWindow::WriteMediaWedgePatchTable(VhDocWriter& writer)
{
    const int32_t n = m_MeasuredDevice.GetCols();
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

void VhAppPrtrTestWindow::WriteReportBody(VhDocWriter& writer)
{
    if (m_ReportMode == 1)
        WriteMediaWedgeReport(writer);
    else if (m_ReportMode == 0)
        VH_THROW_MSG(VhUndefProc, "VhAppPrtrTestWindow::WriteCertificationReport is not available");
    else
        VH_THROW(VhArgErr);
}

void VhAppPrtrTestWindow::ShowReport()
{
    if (m_Closing || m_PipeMode || !m_OutputFile.IsEmpty() ||
        m_Chart.GetData(VhColorClassDevice).GetType() != VhColorTypeCMYK)
        return;
    VhObjectPtr<VhHTMLWriter> writer(new VhHTMLWriter(), true);
    Evaluate();
    WriteReportBody(*writer);
    SendToWindow(VhPrtrTestReport, 0, writer->GetText(), 0);
    if (m_ReportMode == 1)
        SendMediaWedgeSummary();
    else
        SendCertificationSummary();
    SendToWindow(VhPrtrTestReport, 1, writer->GetText(), 0);
    UpdateEvaluationControls();
}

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
    if (VhFileSpec::FindExtensionRow(file.GetExtension()) < 0)
    {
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
    writer = VhObjectPtr<VhDocWriter>();
    VhSystem::ShellOpen(file);
}
