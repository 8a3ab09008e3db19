/*
 * Turns the colour statistics of a print run into report tables. WriteColorValues computes one
 * ColorRunStatistics and hands it to the writers in turn, so tables and charts rest on the same
 * medians and wedge columns. A VhPsoPatch value indexes the statistics arrays, and the wedge
 * column found there picks the matching column in both the aim and the run matrix. The table
 * methods share the writer's stack of saved options and must run in the given order, because
 * WriteSheetTables leaves one saved state that WritePatchTables closes.
 */
#include "VhPsoColorStatistics.h"
#include "VhPsoPrintAnalysis.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhLanguage.h"

#include <algorithm>

namespace
{
// Sheet columns per table. With the label and the two extra columns of the last table this gives
// at most nine columns, as many as WriteSheetTables sets widths for.
constexpr int32_t kPsoSheetsPerTable = 6;
// Per cent. The sheet tables take their 68 from entry 7 of the variation limits and
// PsoVariationCells prints it as text, so the three have to change together.
constexpr double kPsoWithin2Limit = 68;

// Pads to seven characters so that decimal points line up in a fixed-width font: 3.5 becomes three
// spaces and "3.50".
VhString PsoCellValue(double value)
{
    return VhString::Format("%7.2f", value);
}

// The nominal CMYK values converted to RGB, so that a label cell shows the colour of its patch
// whatever was measured.
VhVector PsoPatchColor(VhPsoPatch patch)
{
    return VhConvertColor(VhColorTypeRGB, VhPsoPatchDevice(patch));
}

void PsoHeaderCell(VhDocWriter* w, const char* text, bool translate = true)
{
    w->ColoredTableCell(translate ? VhTranslateText(text) : VhString(text), VhVector(),
                        VhPsoHeaderBackground());
}

// The verdict goes into the second colour argument; the third, which header cells use for their
// background, stays empty.
void PsoResultCell(VhDocWriter* w, double value, bool fails)
{
    w->ColoredTableCell(PsoCellValue(value), fails ? VhPsoFailColor() : VhPsoPassColor(),
                        VhVector());
}

// The three headings over the column pairs of a result table.
void PsoResultHeadings(VhDocWriter* w)
{
    w->SaveState();
    // The headings sit in a table of their own above the result table, so the widths must add up
    // alike: 80 covers two columns of 40, and 140 covers the last three of 40 + 40 + 60.
    w->SetOption("CellWidths", "120 80 80 140");
    w->BeginTable(4);
    w->SetOption("TableCellHeight", "11");
    w->TableCell(VhString());
    // The literals are split after \x94 because a following E is a hex digit and would be read as
    // part of the escape. The two bytes are the UTF-8 form of the Greek delta.
    for (const char* heading : {"Deviation \xce\x94"
                                "E",
                                "Variation \xce\x94"
                                "E",
                                "Variation 68%"})
        PsoHeaderCell(w, heading);
    w->EndTable();
    w->RestoreState();
}

void PsoResultHeaderRow(VhDocWriter* w, const char* title)
{
    // Leaves the table open. The caller adds rows of eight cells and ends the table.
    w->SetOption("CellWidths", "120 40 40 40 40 40 40 60");
    w->BeginTable(8);
    w->SetOption("TableCellHeight", "11");
    for (const char* heading : {title, "Aim", "Results", "Aim", "Results", "Aim", "Result %",
                                "Values < 2 \xce\x94"
                                "E"})
        PsoHeaderCell(w, heading);
}

// Variation against its aim, then the share of records within ΔE < 2 against 68 %.
void PsoVariationCells(VhDocWriter* w, const ColorRunStatistics& s, VhPsoPatch patch, double aim)
{
    // Writes exactly five cells, the last five of the eight columns that PsoResultHeaderRow opens.
    w->TableCell(PsoCellValue(aim));
    PsoResultCell(w, s.runVariation[size_t(patch)], s.runVariation[size_t(patch)] > aim);
    w->TableCell("> 68%");
    // A share of exactly 68 passes, just as a variation equal to its aim does.
    PsoResultCell(w, s.runWithin2Percent[size_t(patch)],
                  s.runWithin2Percent[size_t(patch)] < kPsoWithin2Limit);
    w->TableCell(VhString::Format("%.0f", s.runWithin2Count[size_t(patch)]));
}

struct PsoPatchRow
{
    VhPsoPatch patch;
    const char* label;
};
} // namespace

// ComputeColorRunStatistics throws without a record, so a run with tone values alone gets a short
// notice and a page break instead of the tables.
void VhPsoPrintAnalysis::WriteColorValues()
{
    m_Writer->SetOption("Align", "Center");
    m_Writer->Heading("Color Values Papertype", true, true, false);
    m_Writer->SetOption("Align", "Left");
    if (m_CdvRecords.empty())
    {
        m_Writer->NewLine();
        m_Writer->Text(VhTranslateText("No colour-value measurements in this print run."));
        m_Writer->NewPage(-1);
        return;
    }
    const ColorRunStatistics statistics = ComputeColorRunStatistics(*this);
    // WriteSheetTables, WriteSolidResultTable and WritePatchTables belong together in this order:
    // the small Courier text set by the first stays in force until the last restores it.
    WriteSheetTables(statistics);
    WriteSolidResultTable(statistics);
    WritePatchTables(statistics);
    WriteColorSpacePage(statistics);
    WriteRunChart(statistics);
    WritePageBarCharts(statistics);
    WriteDeviationCharts(statistics);
}

// Splits the sheets into tables of up to six columns. The run averages and their heading appear in
// the last table alone, since they cover the sheets of all the tables.
void VhPsoPrintAnalysis::WriteSheetTables(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    w->SaveState();
    w->SetOption("TextSize", "8");
    w->SetOption("Font", "Courier");
    w->SaveState();
    const int32_t sheets = int32_t(s.sheets.size());
    // Holds a reference to a vector inside the statistics, so the rows must not outlive s.
    struct DeviationRow
    {
        const char* label;
        const std::vector<double>& values;
        double tolerance;
        double summary;
    };
    const DeviationRow deviations[] = {
        {"Paper Deviation \xce\x94"
         "E",
         s.paperDeviation, s.paperTolerance, s.paperSummary},
        {"Average Deviation \xce\x94"
         "E",
         s.averageDeviation, s.averageTolerance, s.averageSummary},
        {"Maximum Deviation \xce\x94"
         "E",
         s.maximumDeviation, s.maximumTolerance, s.maximumSummary},
        {"Primaries Deviation \xce\x94"
         "E",
         s.primariesDeviation, s.primariesTolerance, s.primariesSummary},
    };
    const DeviationRow hueRows[] = {
        {"Primaries Deviation \xce\x94"
         "H",
         s.primariesToneDeviation, s.primariesToneTolerance, s.primariesToneSummary},
        {"Grey Deviation \xce\x94"
         "H",
         s.grayDeviation, s.grayTolerance, s.graySummary},
    };
    const char* const variationLabels[4][2] = {
        {"Variation Cyan (\xce\x94"
         "E)",
         "68% Variation Cyan (%)"},
        {"Variation Magenta (\xce\x94"
         "E)",
         "68% Variation Magenta (%)"},
        {"Variation Yellow (\xce\x94"
         "E)",
         "68% Variation Yellow (%)"},
        {"Variation Black (\xce\x94"
         "E)",
         "68% Variation Black (%)"},
    };
    // With 14 sheets the tables start at 0, 6 and 12 and hold 6, 6 and 2 sheets. With 12 sheets
    // the second table already counts as the last, so no empty one follows; with none the loop
    // writes nothing.
    for (int32_t start = 0; start < sheets; start += kPsoSheetsPerTable)
    {
        const bool last = sheets - start <= kPsoSheetsPerTable;
        const int32_t count = last ? sheets - start : kPsoSheetsPerTable;
        const std::vector<int32_t> range = {start, count};
        w->SetOption("CellWidths", "120 40 40 40 40 40 40 40 40");
        // One label column plus the sheets, and two more in the last table: 2 remaining sheets
        // give 5 columns.
        w->BeginTable(last ? count + 3 : count + 1);
        w->SetOption("TableCellHeight", "11");
        // The sheet names are left empty here because the override in this class fills them in
        // from m_CdvSheetFiles.
        WriteHeaderRow(range, {}, VhString(), last ? VhString("Average") : VhString());
        m_RowBackground = VhVector();
        for (const DeviationRow& row : deviations)
        {
            w->SetOption("CellAlign", "Left");
            w->TableCell(VhTranslateText(row.label));
            WriteValueCells(range, VhVector(int32_t(row.values.size()), 0, row.values.data()),
                            row.tolerance, last ? &row.summary : nullptr);
        }
        // m_RowBackground is a member and outlasts this method, so it is set for the variation and
        // hue rows and cleared again before the table ends.
        m_RowBackground = VhPsoInformationBackground();
        for (int32_t k = 0; k < 4; ++k)
        {
            const std::vector<double>* values[2] = {&s.sheetVariation[size_t(k)],
                                                    &s.sheetWithin2[size_t(k)]};
            const double summaries[2] = {s.sheetVariationSummary[size_t(k)],
                                         s.sheetWithin2Summary[size_t(k)]};
            // Limits 0 to 3 follow the ink order of sheetVariation and are maxima. Limit 7 is the
            // 68 per cent minimum, so there a smaller value is the failing one.
            const VhPsoLimit limits[2] = {GetVariationLimit(k), GetVariationLimit(7)};
            for (int32_t i = 0; i < 2; ++i)
            {
                w->SetOption("CellAlign", "Left");
                w->ColoredTableCell(VhTranslateText(variationLabels[k][i]), VhVector(),
                                    m_RowBackground);
                WriteLimitCells(range, *values[i], limits[i], last ? &summaries[i] : nullptr);
            }
        }
        for (const DeviationRow& row : hueRows)
        {
            w->SetOption("CellAlign", "Left");
            w->ColoredTableCell(VhTranslateText(row.label), VhVector(), m_RowBackground);
            WriteValueCells(range, VhVector(int32_t(row.values.size()), 0, row.values.data()),
                            row.tolerance, last ? &row.summary : nullptr);
        }
        m_RowBackground = VhVector();
        w->EndTable();
        w->NewLine();
    }
    // Undoes the inner of the two saved states. The outer one stays open for WritePatchTables to
    // restore.
    w->RestoreState();
    w->NewLine();
}

void VhPsoPrintAnalysis::WriteSolidResultTable(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    WriteSolidToneTable(s.sheetMedians);
    w->NewLine();
    w->SaveState();
    w->SetOption("Bold", "1");
    PsoResultHeadings(w);
    PsoResultHeaderRow(w, "Solid Tone");
    w->SetOption("Bold", "0");
    const PsoPatchRow rows[] = {
        {PsoC100, "Cyan"}, {PsoM100, "Magenta"}, {PsoY100, "Yellow"}, {PsoK100, "Black"},
        {PsoRed, "Red"},   {PsoGreen, "Green"},  {PsoBlue, "Blue"},   {PsoPaper, "Paper"},
    };
    for (const PsoPatchRow& row : rows)
    {
        // One column serves both matrices below, which requires the aims and the run matrix to
        // share the wedge layout.
        const int32_t column = s.patchColumn[size_t(row.patch)];
        w->ColoredTableCell(VhTranslateText(row.label), VhVector(), PsoPatchColor(row.patch));
        // Relies on the enum order: C, M, Y and K come first, so PsoRed (4) falls through to the
        // maximum tolerance and PsoPaper gets its own.
        const int32_t toleranceRow = row.patch <= PsoK100    ? VhEvaluateColors::RowSolid
                                     : row.patch == PsoPaper ? VhEvaluateColors::RowPaper
                                                             : VhEvaluateColors::RowMaximum;
        const double aim = s.runEvaluation.GetTolerance(toleranceRow);
        const double deviation = VhPsoDeltaE76(m_AimValues, column, s.runMatrix, column);
        w->TableCell(PsoCellValue(aim));
        PsoResultCell(w, deviation, deviation > aim);
        // The 5 for yellow and 4 for the other solids repeat the first four entries of
        // kPsoVariationLimits. Overprints and paper have no variation aim and get five blank
        // cells, which keeps the row at eight columns.
        if (row.patch <= PsoK100)
            PsoVariationCells(w, s, row.patch, row.patch == PsoY100 ? 5 : 4);
        else
            for (int32_t i = 0; i < 5; ++i)
                w->TableCell(VhString());
    }
    w->EndTable();
    w->RestoreState();
    w->NewPage(-1);
}

// Writes two tables per block, first the aim and measured Lab values, then the results against the
// tolerances. Both walk the same rows, so a new patch needs one entry in blocks.
void VhPsoPrintAnalysis::WritePatchTables(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    w->SaveState();
    w->SaveState();
    w->SetOption("TextSize", "10");
    w->SetOption("Align", "Center");
    w->Heading("Color Values Papertype", true, true, false);
    w->RestoreState();
    struct PatchBlock
    {
        const char* title;
        std::vector<PsoPatchRow> rows;
    };
    const PatchBlock blocks[] = {
        {"Halftone Patches",
         {{PsoC40, "Cyan 40%"},
          {PsoM40, "Magenta 40%"},
          {PsoY40, "Yellow 40%"},
          {PsoC80, "Cyan 80%"},
          {PsoM80, "Magenta 80%"},
          {PsoY80, "Yellow 80%"}}},
        {"Gray Patches",
         {{PsoK40, "Black 40%"},
          {PsoCMY40, "Three Color Grey 40%"},
          {PsoK60, "Black 60%"},
          {PsoCMY60, "Three Color Grey 60%"},
          {PsoK80, "Black 80%"},
          {PsoCMY80, "Three Color Grey 80%"},
          {PsoK100, "Black 100%"},
          {PsoCMY100, "Three Color Grey 100%"}}},
    };
    // Writes at most three cells, so further matrix rows cannot push the seven-column table out of
    // step.
    const auto writeLab = [w](const VhMatrix& m, int32_t column)
    {
        const VhVector value = m.GetColumn(column);
        for (int32_t i = 0; i < std::min(3, value.GetSize()); ++i)
            w->TableCell(PsoCellValue(value[i]));
    };
    for (const PatchBlock& block : blocks)
    {
        // Each 120 after the first spans the three Lab columns of 40 in the table below.
        w->SetOption("CellWidths", "120 120 120");
        w->BeginTable(3);
        w->SetOption("TableCellHeight", "11");
        w->SetOption("Bold", "1");
        w->TableCell(VhString());
        PsoHeaderCell(w, "Aim Values");
        PsoHeaderCell(w, "Measured Values");
        w->EndTable();
        w->SetOption("CellWidths", "120 40 40 40 40 40 40 40 40");
        w->BeginTable(7);
        w->SetOption("TableCellHeight", "11");
        PsoHeaderCell(w, block.title);
        for (int32_t group = 0; group < 2; ++group)
        {
            w->SetOption("TableCellBorderH", "0");
            PsoHeaderCell(w, "L*", false);
            PsoHeaderCell(w, "a*", false);
            w->SetOption("TableCellBorderH", "1");
            PsoHeaderCell(w, "b*", false);
        }
        w->SetOption("Bold", "0");
        for (const PsoPatchRow& row : block.rows)
        {
            const int32_t column = s.patchColumn[size_t(row.patch)];
            w->ColoredTableCell(VhTranslateText(row.label), VhVector(), PsoPatchColor(row.patch));
            writeLab(m_AimValues, column);
            writeLab(s.runMatrix, column);
        }
        w->EndTable();
        w->NewLine();
        w->SetOption("Bold", "1");
        PsoResultHeadings(w);
        PsoResultHeaderRow(w, block.title);
        w->SetOption("Bold", "0");
        for (const PsoPatchRow& row : block.rows)
        {
            const int32_t column = s.patchColumn[size_t(row.patch)];
            w->ColoredTableCell(VhTranslateText(row.label), VhVector(), PsoPatchColor(row.patch));
            // Halftones and greys are all judged by the tolerance for solids.
            const double aim = s.runEvaluation.GetTolerance(VhEvaluateColors::RowSolid);
            const double deviation = VhPsoDeltaE76(m_AimValues, column, s.runMatrix, column);
            w->TableCell(PsoCellValue(aim));
            PsoResultCell(w, deviation, deviation > aim);
            PsoVariationCells(w, s, row.patch, 4);
        }
        w->EndTable();
        w->NewLine();
    }
    w->RestoreState();
    // Closes the state that WriteSheetTables left open, so calling this method alone would
    // unbalance the writer.
    w->RestoreState();
    w->NewPage(-1);
}
