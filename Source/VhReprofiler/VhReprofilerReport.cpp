/*
 * Lays out the report of a re-optimisation run as a sequence of sections, sent to a document
 * writer that is picked by the kind of the target file. The constructor starts the document,
 * WriteTitle must come first because it draws the header of page one, the section methods then
 * append in the order of their calls, and Finish ends and saves the result. In between, the writer
 * calls back into BeginPage and EndPage at page breaks. The object itself holds just the file and
 * the writer; the figures arrive as arguments, partly as strings of blank-separated tokens whose
 * order matters. Sections wrap their option changes in SaveState and RestoreState, so that fonts,
 * colours and sizes do not leak into the next one.
 */
#include "VhReprofilerReport.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhEvaluateColors.h"
#include "VhLanguage.h"
#include "VhReprofilerStrip.h"
#include "VhSystem.h"
#include "VhToneValueCurves.h"
#include "VhToneValueTable.h"

#include <array>

namespace
{
// The text of a fixed key; the key itself stands in for a missing text, which is collected.
VhString ReportKeyText(const VhString& key)
{
    return VhTranslateText(key, key, true);
}

// The text of a key read from data: nothing for a missing one.
VhString ReportDataKeyText(const VhString& key)
{
    return VhTranslateText(key, VhString(""), false);
}

VhFileSpec ReportPicture(const char* name)
{
    return VhFileSpec(VhString(name), VhFolderKindResources);
}

// One line of the ISO table: its label, printed untranslated, and the highest difference that
// still passes.
struct ReportIsoRow
{
    const char* label;
    double limit;
};
// The order is fixed by the evaluation: row i is filled with result i in WriteIsoTable, so moving
// a row here would put a value under the wrong label and limit.
constexpr std::array<ReportIsoRow, 4> kReportIsoRows = {{{"Paper (dE)", 3.0},
                                                         {"Average (dE)", 4.0},
                                                         {"Maximum (dE)", 10.0},
                                                         {"Primary colours (dE)", 5.0}}};

// RGB triples of an ink as the writer's options take them: the full colour for the curve, a pale
// tint of it for the plot background and the table cells.
struct ReportInkColors
{
    const char* curve;
    const char* background;
};
// Indexed by device channel in the order cyan, magenta, yellow, black, the same order as
// ReportInkNames; the two must change together.
constexpr std::array<ReportInkColors, 4> kReportInkColors = {{{"0 255 255", "231 255 255"},
                                                              {"255 0 255", "255 231 255"},
                                                              {"255 255 0", "255 255 231"},
                                                              {"0 0 0", "232 232 232"}}};

// Throws VhIndexError for a channel outside 0 to 3 rather than reading past the table.
const ReportInkColors& ReportInk(int32_t channel)
{
    if (channel < 0 || channel >= int32_t(kReportInkColors.size())) VH_THROW(VhIndexError);
    return kReportInkColors[size_t(channel)];
}

// Ink names and table heads are looked up once per process, in the language of that moment.
const std::array<VhString, 4>& ReportInkNames()
{
    static const std::array<VhString, 4> names = {ReportKeyText("Cyan"), ReportKeyText("Magenta"),
                                                  ReportKeyText("Yellow"), ReportKeyText("Black")};
    return names;
}

// Heads of the three rows of WriteTviTable, in its row order: nominal value, actual increase,
// target increase.
const std::array<VhString, 3>& ReportTviRowHeads()
{
    static const std::array<VhString, 3> heads = {ReportKeyText("InkVal"), ReportKeyText("DotGain"),
                                                  ReportKeyText("Optimum")};
    return heads;
}

// A colour brought into the displayable RGB range.
VhVector ReportCellColor(const VhVector& color)
{
    VhVector rgb = VhConvertColor(VhColorTypeRGB, color);
    VhLimitColor(rgb, 0.0);
    return rgb;
}

// The grey of a colour difference: white for none, black from 25.5 on.
VhVector ReportDifferenceGrey(double difference)
{
    // A difference of 3 gives 255 - 30 = 225, a light grey. Above 25.5 the value turns negative,
    // which is why the limit below is needed.
    const double grey = 255.0 - 10.0 * difference;
    VhVector rgb(3, VhColorTypeRGB, grey, grey, grey);
    VhLimitColor(rgb, 0.0);
    return rgb;
}

VhString ReportColumnText(const VhMatrix& colors, int32_t column)
{
    VhString text;
    colors.GetColumn(column).Format(text, "%7.2f", "");
    return text;
}
} // namespace

// When no writer exists for the file's kind, m_Writer stays empty and the document is not begun.
// The section methods and Finish use m_Writer without a test, so they need a file kind that has a
// writer.
GenReport::GenReport(const VhString& path) : m_File(path, VhFolderKindNone)
{
    m_Writer = VhObjectPtr<VhDocWriter>(CreateDocWriter(m_File.GetFileKind()), true);
    if (!m_Writer.Get()) return;
    m_Writer->Begin();
    // Installed after Begin: the first page's header comes from WriteTitle.
    m_Writer->SetCallback(this);
    m_Writer->SetOption("Font", "Helvetica");
    m_Writer->SetOption("Bookmarks", "1");
}

// The writer holds a pointer to this object as its callback. Taking it back here covers a report
// given up before Finish, for instance when a section throws; after Finish m_Writer is empty and
// nothing is left to do.
GenReport::~GenReport()
{
    if (m_Writer.Get()) m_Writer->SetCallback(nullptr);
}

// Draws the page header. It can be called in the middle of a section, when the text runs over a
// page end, so the settings it changes are saved first and restored before that section goes on.
void GenReport::BeginPage(VhDocWriter* writer, int32_t page)
{
    writer->SaveState();
    writer->SetOption("Color", "RGB 0 0 0");
    writer->SetOption("Font", "sans-serif");
    writer->SetOption("TextSize", "10");
    const VhDateTime today = VhDateTime::Now();
    writer->Text(ReportKeyText("AppName") + " " + ReportKeyText("AppVersion") + " " +
                 VhString::Format("%04d-%02d-%02d", today.year, today.month, today.day));
    writer->SetOption("Align", "Right");
    writer->Text(ReportKeyText("Page") + VhString::Format(" %d", page));
    writer->SetOption("TextSize", "4");
    writer->Cmd("Separator", "");
    writer->RestoreState();
    writer->NewLine();
}

// Pages get no footer.
void GenReport::EndPage(VhDocWriter*, int32_t) {}

void GenReport::WriteTitle()
{
    m_Writer->SetOption("Title", "Reprofiler Report");
    // Set outside the SaveState below, so size 12 stays in force for later sections that choose no
    // size of their own.
    m_Writer->SetOption("TextSize", "12");
    BeginPage(m_Writer.Get(), 1);
    m_Writer->SaveState();
    m_Writer->SetOption("Align", "Center");
    m_Writer->Title(ReportKeyText("Title"));
    m_Writer->NewLine();
    m_Writer->RestoreState();
}

// Lists the file names without their folders. The measurement and the device link are left out
// when their path is empty, as a run need not have them; the reference and the optimised profile
// are listed in any case.
void GenReport::WriteFiles(const VhFileSpec& measurement, const VhFileSpec& reference,
                           const VhFileSpec& optimized, const VhFileSpec& deviceLink)
{
    VhDocWriter* w = m_Writer.Get();
    w->SaveState();
    w->Heading(ReportKeyText("DataSec"), true, false, true);
    w->NewLine();
    // Pointers to the arguments, not copies: the loop tells the optional files by comparing
    // addresses with the parameters.
    const std::array<std::pair<const char*, const VhFileSpec*>, 4> files = {
        {{"MeasFile", &measurement},
         {"RefProf", &reference},
         {"OptProf", &optimized},
         {"DlProf", &deviceLink}}};
    for (const auto& [key, file] : files)
    {
        const bool optional = file == &measurement || file == &deviceLink;
        if (optional && file->GetPath().IsEmpty()) continue;
        w->SetOption("Bold", "1");
        w->Text(ReportKeyText(key));
        w->NewLine();
        w->SetOption("Bold", "0");
        w->Text(file->GetFileName() + "\n\n");
    }
    w->NewLine();
    w->RestoreState();
}

// Writes a label and its value as two neighbouring areas of the same height. The label is a text
// key and is translated here, while the value must come as finished text; an empty one leaves its
// area blank.
void GenReport::WriteSettingsRow(const VhString& label, const VhString& value, double height)
{
    VhDocWriter* w = m_Writer.Get();
    w->BeginArea(150, height, -2, -4);
    w->Text(ReportKeyText(label));
    w->EndArea(0);
    w->BeginArea(350, height, -3, -4);
    if (!value.IsEmpty()) w->Text(value);
    w->EndArea(2);
}

// Reads the settings by position: 0 adoption, 1 mode, 2 brightener, 3 measurement, 4 creation date
// of the profile, 5 that of the device link, if there is one. A "-" in position 2 or 3 means that
// the correction was not used. The dates are quoted tokens, hence the Unquoted.
void GenReport::WriteSettings(const VhString& settings)
{
    VhDocWriter* w = m_Writer.Get();
    const bool brightener = settings.GetToken(2, true) != "-";
    const bool measurement = settings.GetToken(3, true) != "-";
    const bool both = brightener && measurement;
    const VhString mode = settings.GetToken(1, false);
    // Find answers a position, so 0, a mode that begins with the word, counts as found too.
    const double modeHeight = mode.Find("Digital") >= 0 ? 16 : 0;
    // Both corrections together take two lines, so their row needs the fixed height; with one or
    // none the text is a single line.
    const double correctionHeight = both ? 16 : 0;
    const VhString suffix = " (" + ReportDataKeyText(mode) + ")";

    w->SaveState();
    w->Heading(ReportKeyText("SettingsSec"), true, false, true);
    w->NewLine();
    w->SetOption("Bold", "1");
    w->Text(ReportKeyText("Prof") + "\n");
    w->SetOption("Bold", "0");

    VhString adoption = ReportDataKeyText(settings.GetToken(0, false));
    // A mode without a translation gives an empty text and so the suffix " ()", which is three
    // characters long. Only a longer suffix holds something worth showing.
    if (suffix.Length() > 3) adoption += suffix;
    WriteSettingsRow("ProfMod", adoption, modeHeight);

    // With "-" for the brightener and another token for the measurement, just the measurement is
    // named. With both in use they are joined by a line break, and with neither the row says that
    // nothing was corrected.
    VhString correction;
    if (measurement) correction += ReportKeyText("Measurement");
    if (both) correction += "\n";
    if (brightener) correction += ReportKeyText("Brightener");
    if (!brightener && !measurement) correction = ReportKeyText("NoCorrect");
    WriteSettingsRow("Correction", correction, correctionHeight);

    WriteSettingsRow("CreationDate", settings.GetToken(4, true).Unquoted(), 0);
    // The sixth token is there only when a device link has a date to report; with five tokens the
    // section ends after the profile.
    if (settings.CountTokens(true, " ") == 6)
    {
        w->NewLine();
        w->SetOption("Bold", "1");
        w->Text(ReportKeyText("DlProf") + "\n");
        w->SetOption("Bold", "0");
        WriteSettingsRow("CreationDate", settings.GetToken(5, true).Unquoted(), 0);
    }
    w->NewLine();
    w->NewLine();
    w->RestoreState();
}

// Puts the info picture and a translated note side by side. The text size is changed without being
// restored here, so callers must wrap the call in SaveState and RestoreState, as
// WriteEvaluationNote and WriteComparison do.
void GenReport::WriteNoteRow(const char* key)
{
    VhDocWriter* w = m_Writer.Get();
    w->BeginArea(32, 0, -2, -4);
    w->BeginGraphic(32, 32, -2, -4);
    w->Image(ReportPicture("BlackInfo.jpg"), -1, -1, 0, 0, VhString(""));
    w->EndGraphic(0);
    w->EndArea(0);
    w->BeginArea(450, 0, -3, -4);
    w->SetOption("TextSize", "10");
    w->Text("\n" + ReportKeyText(key) + "\n");
    w->EndArea(2);
}

void GenReport::WriteEvaluationNote(bool comparison)
{
    m_Writer->SaveState();
    WriteNoteRow(comparison ? "EvalCmpNote" : "EvalNote");
    m_Writer->RestoreState();
}

// Compares the strip with both predictions, patch by patch. The headings differ from the parameter
// names: "Ref" is the measured strip, "Orig" the prediction of the reference profile and "Opt"
// that of the optimised one. Both differences are taken from the measured colour. An empty strip
// gives a table with heads only, whatever the other two matrices hold.
void GenReport::WriteMeasurementTable(const VhMatrix& measured, const VhMatrix& reference,
                                      const VhMatrix& optimized)
{
    VhDocWriter* w = m_Writer.Get();
    const int32_t patches = measured.GetCols();
    // A profile that predicted nothing cannot stand in the table.
    if (patches > 0 && (reference.GetCols() < patches || optimized.GetCols() < patches))
        VH_THROW_MSG(VhIndexError, "A profile of the report predicts no colours for the strip.");
    VhColorDifference metric(VhColorDifference::Auto);
    w->SaveState();
    w->Heading(ReportKeyText("MeasDataSec"), true, false, true);
    w->NewLine();
    w->SetOption("TextSize", "10");
    // Five widths for the five columns; the heads and the cells of a patch below must keep to that
    // number.
    w->SetOption("CellWidths", "120 120 120 70 70");
    w->BeginTable(5);
    for (const char* key : {"Ref", "Orig", "Opt", "dEOrig", "dEOpt"})
        w->TableCell(ReportKeyText(key));
    const VhVector noTextColor;
    for (int32_t i = 0; i < patches; ++i)
    {
        // The cells print the colour values as they are, while only the background is converted
        // and limited, so a colour outside RGB still shows its true numbers.
        const VhVector m = measured.GetColumn(i);
        const double dO = metric.Difference(reference.GetColumn(i), m);
        const double dP = metric.Difference(optimized.GetColumn(i), m);
        w->ColoredTableCell(ReportColumnText(measured, i), noTextColor, ReportCellColor(m));
        w->ColoredTableCell(ReportColumnText(reference, i), noTextColor,
                            ReportCellColor(reference.GetColumn(i)));
        w->ColoredTableCell(ReportColumnText(optimized, i), noTextColor,
                            ReportCellColor(optimized.GetColumn(i)));
        w->ColoredTableCell(VhString::Format("%7.2f", dO), noTextColor, ReportDifferenceGrey(dO));
        w->ColoredTableCell(VhString::Format("%7.2f", dP), noTextColor, ReportDifferenceGrey(dP));
    }
    w->EndTable();
    w->RestoreState();
}

void GenReport::WriteLabChart(const VhString& statistics)
{
    VhDocWriter* w = m_Writer.Get();
    w->NewLine();
    w->SaveState();
    w->BeginGraphic(420, 280, -2, -4);
    w->Image(ReportPicture("BgLab.jpg"), 280, 280, 0, 0, VhString(""));
    w->SaveState();
    // A line every 20 points, which is 2 units of a* or b*. The borders and the two axes at 140
    // are black; 40 and 240, which are -10 and +10, are darker than the rest, and the labels below
    // name them.
    for (int32_t v = 0; v <= 280; v += 20)
    {
        const char* color = (v == 0 || v == 140 || v == 280) ? "RGB 0 0 0"
                            : (v == 40 || v == 240)          ? "RGB 64 64 64"
                                                             : "RGB 128 128 128";
        w->SetOption("Color", color);
        w->Move(v, 0);
        w->Line(v, 280);
        w->Move(0, v);
        w->Line(280, v);
    }
    w->RestoreState();
    w->SaveState();
    struct ReportAxisLabel
    {
        const char* text;
        double x, y;
    };
    for (const ReportAxisLabel& label : {ReportAxisLabel{"-b", 129, 1},
                                         {"-10", 141, 41},
                                         {"+b", 127, 270},
                                         {"+10", 141, 241},
                                         {"-a", 1, 130},
                                         {"-10", 41, 141},
                                         {"+a", 268, 130},
                                         {"+10", 241, 141}})
        w->DrawText(label.text, label.x, label.y);
    w->RestoreState();

    const VhString paper = statistics.GetToken(0, true);
    const VhString reference = statistics.GetToken(1, true);
    const VhString optimized = statistics.GetToken(2, true);
    // 10 points per unit of a* and b*, a* = b* = 0 in the middle.
    const auto point = [](const VhString& triple)
    {
        const VhString values = triple.Unquoted();
        return std::pair<double, double>(values.GetToken(1).ToDouble() * 10 + 140,
                                         values.GetToken(2).ToDouble() * 10 + 140);
    };
    const auto [rx, ry] = point(reference);
    w->SetOption("Color", "RGB 0 0 0");
    w->DrawRect(rx - 4, ry - 4, 8, 8);
    w->SetOption("Color", "RGB 255 0 0");
    w->FillRect(rx - 3, ry - 3, 6, 6);
    // Drawn after the reference marker and with a filled black square beneath, so it covers the
    // red one where both whites coincide.
    const auto [ox, oy] = point(optimized);
    w->SetOption("Color", "RGB 0 0 0");
    w->FillRect(ox - 4, oy - 4, 8, 8);
    w->SetOption("Color", "RGB 0 255 0");
    w->FillRect(ox - 3, oy - 3, 6, 6);

    w->SetOption("Color", "RGB 0 0 0");
    w->DrawText(ReportKeyText("Ref") + ": " + paper, 300, 50);
    w->SetOption("Color", "RGB 0 0 0");
    w->DrawRect(287, 25, 8, 8);
    w->SetOption("Color", "RGB 255 0 0");
    w->FillRect(288, 26, 6, 6);
    w->DrawText(ReportKeyText("Orig") + ": " + reference, 300, 25);
    w->SetOption("Color", "RGB 0 0 0");
    w->DrawRect(287, 0, 8, 8);
    w->SetOption("Color", "RGB 0 255 0");
    w->FillRect(288, 1, 6, 6);
    w->DrawText(ReportKeyText("Opt") + ": " + optimized, 300, 0);
    w->EndGraphic(2);
    w->NewLine();
    w->RestoreState();
}

// Collects results 0 to 3 of the evaluation, which are in the order of the table's rows, and
// leaves the layout to the overload below.
void GenReport::WriteIsoTable(const VhEvaluateColors& evaluation, bool comparison)
{
    std::array<double, 4> results{};
    for (size_t i = 0; i < results.size(); ++i)
        results[i] = evaluation.GetResult(int32_t(i));
    WriteIsoTable(results, comparison);
}

// Sets the four results against their limits. The comparison flag changes the heading and nothing
// else.
void GenReport::WriteIsoTable(const std::array<double, 4>& results, bool comparison)
{
    VhDocWriter* w = m_Writer.Get();
    w->SaveState();
    w->Heading(ReportKeyText(comparison ? "IsoCmpSec" : "IsoSec"), true, false, true);
    w->NewLine();
    w->SetOption("TextSize", "10");
    w->SetOption("CellWidths", "100 60 60 60");
    w->BeginTable(4);
    w->SetOption("TableCellColor", "223 223 223");
    w->SetOption("Bold", "1");
    w->SetOption("CellAlign", "Left");
    w->TableCell(ReportKeyText("Cat"));
    w->SetOption("CellAlign", "Center");
    for (const char* key : {"Delta", "Limit", "Result"})
        w->TableCell(ReportKeyText(key));
    w->SetOption("Bold", "0");
    for (size_t i = 0; i < kReportIsoRows.size(); ++i)
    {
        const double value = results[i];
        const double limit = kReportIsoRows[i].limit;
        // At the limit still passes: word and colour always agree.
        const bool passes = value <= limit;
        const char* verdictColor = passes ? "0 127 0" : "127 0 0";
        w->SetOption("TableCellColor", i % 2 == 0 ? "255 255 255" : "223 223 223");
        w->SetOption("CellAlign", "Left");
        w->TableCell(kReportIsoRows[i].label);
        w->SetOption("CellAlign", "Center");
        w->SetOption("Color", verdictColor);
        w->TableCell(VhString::Format("%.2f", value));
        w->SetOption("Color", "0 127 0");
        w->TableCell(VhString::Format("%.2f", limit));
        w->SetOption("Color", verdictColor);
        w->TableCell(passes ? "OK" : "NOT OK");
        // Back to black, or the label of the next row would take on the colour of this verdict.
        w->SetOption("Color", "0 0 0");
    }
    w->EndTable();
    w->SetOption("TextSize", "8");
    w->Text(ReportKeyText("IsoNote") + "\n");
    w->RestoreState();
    w->NewLine();
    w->NewLine();
}

// Scales a value to a bar of at most the given width, cutting off fractions. With maximum 6 and
// width 300, 1.5 gives 75, 7.2 gives the full 300 and a negative value 0. The order of the tests
// also guards the division: it is reached only for values above 0 and below the maximum, so the
// maximum cannot be 0 there.
int32_t GenReport::BarLength(double value, double maximum, int32_t width)
{
    if (value >= maximum) return width;
    if (value <= 0) return 0;
    return int32_t(value * width / maximum);
}

// Draws the frame, the background picture and three marks at 0, half and full scale. The frame is
// 2 larger than the picture, which starts at 1, 1; bars must therefore start at x = 1 to line up
// with the scale.
void GenReport::DrawScale(int32_t width, int32_t height, int32_t maximum, const VhString& unit)
{
    VhDocWriter* w = m_Writer.Get();
    const int32_t half = width / 2;
    // The maximum also selects the look: 6 means the scale of colour differences, any other value
    // the percent scale. The flag picks the picture and shifts the numbers to the left according
    // to their digits, 2 for "3" but 5 for "50".
    const bool differences = maximum == 6;
    w->SaveState();
    w->SetOption("LineWidth", "1");
    w->DrawText("0", 0, height + 10);
    w->Move(0, height + 2);
    w->Line(0, height + 7);
    w->DrawText(VhString::Format("%d", maximum / 2), differences ? half - 2 : half - 5,
                height + 10);
    w->Move(half, height + 2);
    w->Line(half, height + 7);
    w->DrawText(VhString::Format("%d", maximum), differences ? width - 2 : width - 14, height + 10);
    w->Move(width + 2, height + 2);
    w->Line(width + 2, height + 7);
    w->DrawText(unit, width + 10, height + 10);
    w->DrawRect(0, 0, width + 2, height + 2);
    w->Image(ReportPicture(differences ? "StatBarBg.jpg" : "PctBarBg.jpg"), width, height, 1, 1,
             VhString(""));
    w->RestoreState();
}

// The label has its own x position, so that the texts of bars of different lengths stand in one
// column.
void GenReport::DrawBar(double x, double y, double width, double height, double labelX,
                        const VhString& text)
{
    VhDocWriter* w = m_Writer.Get();
    w->SaveState();
    w->SetOption("LineWidth", "0");
    w->SetOption("Color", "RGB 110 170 36");
    w->FillRect(x, y, width, height);
    w->SetOption("Color", "RGB 0 0 0");
    w->DrawRect(x, y, width, height);
    w->DrawText(text, labelX, y);
    w->RestoreState();
}

// Expects five tokens: mean and maximum before, mean and maximum after, and the gain in whole
// percent. The gain is taken as given and not worked out from the other four.
void GenReport::WriteComparison(const VhString& statistics, bool profileMode)
{
    VhDocWriter* w = m_Writer.Get();
    const double mean0 = statistics.GetToken(0).ToDouble();
    const double max0 = statistics.GetToken(1).ToDouble();
    const double mean1 = statistics.GetToken(2).ToDouble();
    const double max1 = statistics.GetToken(3).ToDouble();
    const int32_t gain = statistics.GetToken(4).ToLong();

    w->SaveState();
    w->Heading(ReportKeyText("CmpSec"), true, false, true);
    w->NewLine();
    // Draws the maximum and the mean on one scale from 0 to 6. A larger difference fills the bar
    // while its text keeps the real number: 7.2 gives a bar of 300 and the text "7.20".
    const auto block = [&](const char* key, double mean, double maximum)
    {
        w->SetOption("Bold", "1");
        w->Text(ReportKeyText(key));
        w->SetOption("Bold", "0");
        w->NewLine();
        w->BeginGraphic(400, 40, 0, -4);
        DrawScale(300, 30, 6, "Delta E");
        DrawBar(1, 4, BarLength(maximum, 6, 300), 10, 310,
                VhString::Format("%.2f", maximum) + " Delta E (max.)");
        // The two escaped bytes are the UTF-8 form of the slashed O, used here as the sign for the
        // average.
        DrawBar(1, 18, BarLength(mean, 6, 300), 10, 310,
                VhString::Format("%.2f", mean) + " Delta E (\xC3\x98)");
        w->EndGraphic(2);
        w->NewLine();
    };
    block("Before", mean0, max0);
    block("After", mean1, max1);
    w->SetOption("Bold", "1");
    w->Text(ReportKeyText("Vossen"));
    w->SetOption("Bold", "0");
    w->NewLine();
    w->BeginGraphic(500, 26, 0, -4);
    DrawScale(300, 16, 100, "%");
    // The scale ends at 100, so a gain of 40 becomes a bar of 120 of the 300 units.
    DrawBar(1, 4, BarLength(gain, 100, 300), 10, 310, VhString::Format("%d", gain) + "%");
    w->EndGraphic(2);
    w->NewLine();
    if (!profileMode) WriteNoteRow("CmpNote");
    w->NewLine();
    w->RestoreState();
}

// Writes a chart with its table beside it for each channel of the strip's device colours. The
// measured values matter only for the closing remark, which is added when they are not spectral.
void GenReport::WriteTviSection(const VhReprofilerStrip& strip, const VhToneValueCurves& actual,
                                const VhToneValueCurves& target)
{
    VhDocWriter* w = m_Writer.Get();
    const VhMatrix& device = strip.GetDeviceValues();
    const VhMatrix& measured = strip.GetMeasuredValues();
    w->SaveState();
    w->Heading(ReportKeyText("TviCmpSec"), true, false, true);
    w->NewLine();
    w->SetOption("TextSize", "10");
    const int32_t channels = VhColorTypeChannels(device.GetType());
    for (int32_t i = 0; i < channels; ++i)
    {
        // Called for its range check alone: a strip with more than four channels throws here,
        // before an area is begun or ReportInkNames is read past its end.
        ReportInk(i);
        w->BeginArea(150, 90, -2, -4);
        DrawTviChart(actual, target, i, 150, 100);
        w->EndArea(0);
        w->BeginArea(280, 90, -3, -4);
        w->SaveState();
        w->NewLine();
        w->SetOption("Bold", "1");
        w->Text(ReportInkNames()[size_t(i)]);
        w->NewLine();
        w->NewLine();
        w->RestoreState();
        WriteTviTable(actual, target, i);
        w->EndArea(2);
        w->NewLine();
    }
    if (!VhIsSpectralColorType(measured.GetType()))
    {
        w->SaveState();
        w->SetOption("TextSize", "8");
        w->NewLine();
        w->Text(ReportKeyText("TviInfo"));
        w->RestoreState();
    }
    w->RestoreState();
    w->NewLine();
}

// Plots the tone value increase of one channel over the nominal ink value. The margin of 10 at the
// left and bottom holds the scales. Background, grid, target and actual curve are drawn in that
// order, since later items cover earlier ones.
void GenReport::DrawTviChart(const VhToneValueCurves& actual, const VhToneValueCurves& target,
                             int32_t channel, double width, double height)
{
    VhDocWriter* w = m_Writer.Get();
    const ReportInkColors& ink = ReportInk(channel);
    const VhVector nominal = actual.GetVector(channel);
    const double plotWidth = width - 10, plotHeight = height - 10;
    // Map 0 to 100 percent ink and 0 to 35 percent increase onto the plot. At 150 by 100 the plot
    // measures 140 by 90, so ink 50 lies at x = 80 and an increase of 17.5 at y = 55.
    const auto px = [&](double x) { return 10 + x / 100 * plotWidth; };
    const auto py = [&](double y) { return 10 + y / 35 * plotHeight; };
    w->SaveState();
    w->SetOption("LineWidth", "0.3");
    w->BeginGraphic(width, height, -1, -4);
    w->SetOption("Color", ink.background);
    w->FillRect(10, 10, plotWidth, plotHeight);
    w->SetOption("Color", "200 200 200");
    w->SetOption("LineWidth", "0.5");
    for (int32_t k = 0; k <= 10; ++k)
    {
        w->Move(px(k * 10), 10);
        w->Line(px(k * 10), height);
    }
    for (int32_t k = 0; k <= 30; k += 5)
    {
        w->Move(10, py(k));
        w->Line(width, py(k));
    }
    // An increase below 0 or above 35 would run over the scales; the clip keeps curves and points
    // inside the plot. It must end before the ticks and numbers, which lie outside it.
    w->BeginClip(10, 10, plotWidth, plotHeight);
    const auto curve = [&](const VhToneValueCurves& curves)
    { VhDrawToneValueCurve(w, curves, channel, px, py); };
    w->SetOption("Color", "160 160 160");
    w->SetOption("LineWidth", "0.7");
    // The target is optional here. Drawn first and in grey, it stays beneath the actual curve.
    if (target.HasData()) curve(target);
    w->SetOption("Color", ink.curve);
    curve(actual);
    for (int32_t k = 0; k < nominal.GetSize(); ++k)
    {
        const double v = nominal.GetValue(k);
        // The ends are left out: with no ink and with full ink there is no increase to mark.
        if (v <= 0 || v >= 100) continue;
        w->FillRect(px(v) - 1, py(actual.GetTVI(channel, v)) - 1, 2, 2);
    }
    w->EndClip();

    w->SetOption("LineWidth", "0.1");
    w->SetOption("Color", "0 0 0");
    w->SetOption("Font", "sans-serif");
    w->SetOption("TextSize", "6");
    w->SetOption("Align", "Center");
    w->DrawRect(10, 10, plotWidth, plotHeight);
    for (int32_t j = 0; j <= 10; ++j)
    {
        const double x = px(j * 10);
        w->Move(x, 10);
        w->Line(x, 8);
        w->DrawText(VhString::Format("%d", j * 10), x, 0);
    }
    w->SetOption("Align", "Right");
    // A tick for every percent, a number for every fifth.
    for (int32_t k = 0; k <= 35; ++k)
    {
        const double y = py(k);
        w->Move(10, y);
        w->Line(8, y);
        if (k % 5 == 0) w->DrawText(VhString::Format("%d", k), 7, y - 2);
    }
    w->SetOption("Color", "0 0 0");
    w->DrawRect(10, 10, plotWidth, plotHeight);
    w->SaveState();
    w->SetOption("Align", "Center");
    // Integer halves give the middle of the plot: 140 / 2 + 10 = 80, the place of 50 percent. The
    // negative offsets here and below put the axis titles beyond the numbers.
    w->DrawText(ReportKeyText("InkVal") + " (%)", int32_t(plotWidth) / 2 + 10, -6);
    w->SetOption("Rotate", "90");
    w->DrawText(ReportKeyText("Tvi"), -2, int32_t(plotHeight) / 2 + 10);
    w->NewLine();
    w->RestoreState();
    w->EndGraphic(0);
    w->RestoreState();
}

void GenReport::WriteTviTable(const VhToneValueCurves& actual, const VhToneValueCurves& target,
                              int32_t channel)
{
    const VhVector nominal = actual.GetVector(channel);
    // Column 0 holds the row heads in place of the first step, and the last step is dropped. For
    // the steps 0, 25, 50, 75 and 100 that makes four columns: the head, 25, 50 and 75.
    const int32_t columns = nominal.GetSize() - 1;
    // Fewer than two steps leave nothing between the first and the last to show.
    if (columns < 1) return;
    VhDocWriter* w = m_Writer.Get();
    w->SaveState();
    w->SetOption("TableCellColor", ReportInk(channel).background);
    w->SetOption("CellWidths", "90");
    w->BeginTable(columns);
    // Cells are filled row by row, so the row has to be the outer loop. The first row shows the
    // nominal value rounded to whole percent, 24.6 as 25%, the second the actual increase and the
    // third that of the target.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t m = 0; m < columns; ++m)
        {
            const double v = nominal.GetValue(m);
            if (m == 0)
                w->TableCell(ReportTviRowHeads()[size_t(row)]);
            else if (row == 0)
                w->TableCell(VhString::Format("%d%%", int32_t(v + 0.5)));
            else
                w->TableCell(
                    VhString::Format("%.1f", (row == 1 ? actual : target).GetTVI(channel, v)));
        }
    w->EndTable();
    w->RestoreState();
}

// Ends and saves the document, then detaches and drops the writer, so no section may be written
// afterwards. Opening comes last, when the file has been saved and the writer let go.
void GenReport::Finish(bool open)
{
    m_Writer->End();
    m_Writer->Save(m_File);
    m_Writer->SetCallback(nullptr);
    m_Writer = VhObjectPtr<VhDocWriter>();
    if (open) VhSystem::ShellOpen(VhFileSpec(m_File.GetPath()));
}
