/*
 * Computes and prints the tone value increase of a print run in numbers. WriteTVIEvaluation
 * gathers the 50 % value of each channel from the loaded records, reduces it to statistics and
 * judges these against fixed limits. WriteTVITable prints the averaged increase of every patch,
 * sheet by sheet, next to the reference curves and handles its own page breaks. Both rely on
 * records whose column 0 holds nominal values and whose column c + 1 holds channel c. Writer
 * options stay in force until changed or restored, so the order of the SetOption calls decides how
 * the following cells look.
 */
#include "VhPsoPrintAnalysis.h"

#include "VhColors.h"
#include "VhLanguage.h"
#include "VhPDFWriter.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct PsoToneChannel
{
    const char* name;
    double r, g, b;
};

// The index is the channel number used throughout, so the order has to follow the channel columns
// of the tone-value tables.
constexpr PsoToneChannel kPsoToneChannels[] = {
    {"Cyan", 0, 255, 255},
    {"Magenta", 255, 0, 255},
    {"Yellow", 255, 255, 0},
    {"Black", 0, 0, 0},
};
constexpr int32_t kPsoToneChannelCount = 4;
// The row of the 50 % patch in a tone-value table of eleven patches.
constexpr int32_t kPsoMidToneRow = 5;
// The limits are compared directly with table values and have the same unit. Black is allowed a
// higher increase than the three chromatic inks.
constexpr double kPsoTviLimitCMY = 18;
constexpr double kPsoTviLimitBlack = 21;
// Printed as the lower tolerance. The coloured cells test against upper limits.
constexpr double kPsoTviMinimumShown = 10;
constexpr double kPsoTviSpreadLimit = 5;
constexpr double kPsoTviDeviationLimit = 2;
constexpr double kPsoTviVariationLimit = 4;
// Rows of the TVI table on one page.
constexpr int32_t kPsoTviTableRows = 62;

// A channel outside the four known ones gets an empty vector instead of a colour. WriteTVITable
// can ask for such channels because it goes through all rows of the device values.
VhVector PsoToneChannelColor(int32_t channel)
{
    if (channel < 0 || channel >= kPsoToneChannelCount) return VhVector();
    const PsoToneChannel& c = kPsoToneChannels[channel];
    return VhVector(3, VhColorTypeRGB, c.r, c.g, c.b);
}

// Unknown channels are named by their number counted from 1, so index 4 appears as "5".
VhString PsoToneChannelName(int32_t channel)
{
    if (channel < 0 || channel >= kPsoToneChannelCount) return VhString::Format("%d", channel + 1);
    return VhTranslateText(kPsoToneChannels[channel].name);
}

// The fixed width of seven characters lines up the decimal points in the Courier tables: 18 is
// padded with two blanks in front of "18.00".
VhString PsoToneValue(double value)
{
    return VhString::Format("%7.2f", value);
}

void PsoToneHeaderCell(VhDocWriter* w, const VhString& text)
{
    w->ColoredTableCell(text, VhVector(), VhPsoHeaderBackground());
}

// A value equal to the limit still gets the pass colour.
void PsoToneJudgedCell(VhDocWriter* w, double value, double limit)
{
    w->ColoredTableCell(PsoToneValue(value), value > limit ? VhPsoFailColor() : VhPsoPassColor(),
                        VhVector());
}

// The column widths of the evaluation's tables: the widths of the layout as a least, wide enough
// for every text in the writer's font, so no cell wraps (translations run longer).
struct PsoToneWidths
{
    int32_t label = 100;
    int32_t value = 50;
    // The columns of the spread table have headings of different length and are therefore sized
    // one by one, while the four channel columns share one width.
    int32_t spread[4] = {50, 50, 50, 50};
    // The total of the least widths: 100 for the label and four times 50.
    int32_t area = 300;

    VhString Columns() const
    {
        return VhString::Format("%d %d %d %d %d", label, value, value, value, value);
    }
};

// A cell's text stands this far from its borders.
constexpr double kPsoToneCellPadding = 4;

// Starts from the least widths and lets texts widen them. The caller has to set the font
// beforehand, because the texts are measured in the writer's current one.
PsoToneWidths PsoToneTableWidths(VhDocWriter* w, const std::vector<VhString>& labels,
                                 const std::vector<VhString>& values,
                                 const std::vector<VhString> spread[4])
{
    PsoToneWidths widths;
    auto* pdf = static_cast<VhPDFWriter*>(w->CastTo("VhPDFWriter"));
    // Text can be measured with the PDF writer; other writers keep the least widths.
    if (!pdf) return widths;
    pdf->SaveState();
    // Measures in bold, since header cells and the first value row are printed that way. The saved
    // state brings back the caller's setting afterwards.
    pdf->SetOption("Bold", "1");
    const auto fit = [pdf](int32_t& width, const VhString& text)
    {
        // Adds the padding on both sides and rounds up: a text of 92.3 points needs 101. A column
        // can grow here but not shrink.
        width = std::max(width, int32_t(std::ceil(pdf->TextWidth(text) + 2 * kPsoToneCellPadding)));
    };
    for (const VhString& label : labels)
        fit(widths.label, label);
    for (int32_t c = 0; c < kPsoToneChannelCount; ++c)
        fit(widths.value, PsoToneChannelName(c));
    for (const VhString& value : values)
        fit(widths.value, value);
    int32_t spreadWidth = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        for (const VhString& text : spread[k])
            fit(widths.spread[k], text);
        spreadWidth += widths.spread[k];
    }
    pdf->RestoreState();
    // The area has to hold both the channel table and the spread table, which share the label
    // column, so the wider of the two decides.
    widths.area = widths.label + std::max(kPsoToneChannelCount * widths.value, spreadWidth);
    return widths;
}

// Leaves bold switched on for the cells that follow; a caller that wants normal text has to turn
// it off.
void PsoToneChannelHeaderRow(VhDocWriter* w)
{
    w->SetOption("Bold", "1");
    PsoToneHeaderCell(w, VhString());
    for (int32_t c = 0; c < kPsoToneChannelCount; ++c)
        w->ColoredTableCell(PsoToneChannelName(c), VhVector(), PsoToneChannelColor(c));
}
} // namespace

VhPsoToneValueStatistics VhPsoComputeToneValueStatistics(const std::vector<double>& values)
{
    VhPsoToneValueStatistics statistics;
    // Without values there is no smallest or largest element to dereference, and the division by n
    // would fail.
    if (values.empty()) return statistics;
    const int32_t n = int32_t(values.size());
    statistics.mean = VhClippedAverage(VhVector(n, 0, values.data()));
    statistics.minimum = *std::min_element(values.begin(), values.end());
    statistics.maximum = *std::max_element(values.begin(), values.end());
    double sum = 0, squares = 0;
    std::vector<double> differences;
    // Two different centres are in use: the squared differences are taken from the clipped mean,
    // whereas the sums lead to the deviation around the ordinary mean.
    for (double v : values)
    {
        sum += v;
        squares += v * v;
        differences.push_back((v - statistics.mean) * (v - statistics.mean));
    }
    // Mean of the squares minus square of the mean. For 14, 16 and 18 that is 258.67 - 256 = 2.67,
    // with a root of about 1.63. Rounding can push the difference slightly below zero for nearly
    // equal values, and the lower bound of 0 keeps the root defined.
    statistics.deviation = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    statistics.variation = VhClippedAverage(VhVector(n, 0, differences.data()));
    return statistics;
}

// Collects one column per file of the sheet and averages them into one value per patch. The
// channel is shifted by one because column 0 holds the nominal values; files without that column
// are left out.
VhVector VhPsoPrintAnalysis::SheetCurve(int32_t channel, int32_t sheet) const
{
    VhRefArray<VhVector> curves;
    for (const PsoMeasurementRecord& record : m_TviRecords)
        if (record.second == sheet && channel + 1 < record.values.GetCols())
            curves.Append(record.values.GetColumn(channel + 1));
    if (curves.GetCount() == 0) return VhVector();
    return VhAveraging(0).AverageVectors(curves);
}

// Lays out one page: the channel statistics with their tolerances, the spread of the chromatic
// inks, then two sections for deviation and variation. Warnings about missing reference curves
// follow on the same page, before the final page change.
void VhPsoPrintAnalysis::WriteTVIEvaluation()
{
    VhDocWriter* const w = m_Writer;
    VhPsoToneValueStatistics statistics[kPsoToneChannelCount];
    for (int32_t c = 0; c < kPsoToneChannelCount; ++c)
    {
        // Each file counts as one value, whatever its sheet or page. Tables too small to have the
        // patch or the channel are skipped, and a channel left without values shows zeros.
        std::vector<double> values;
        for (const PsoMeasurementRecord& record : m_TviRecords)
            if (kPsoMidToneRow < record.values.GetRows() && c + 1 < record.values.GetCols())
                values.push_back(record.values(kPsoMidToneRow, c + 1));
        statistics[c] = VhPsoComputeToneValueStatistics(values);
    }
    const auto limitOf = [](int32_t c) { return c == 3 ? kPsoTviLimitBlack : kPsoTviLimitCMY; };

    w->SaveState();
    w->BeginArea(500, 800, -1, -1);
    w->SetOption("Align", "Center");
    w->Heading("Tone Value Increase at 50% TVI", true, true, false);
    // This early exit has to close the area and restore the state itself, as the code at the end
    // of the method is not reached.
    if (m_TviRecords.empty())
    {
        w->NewLine();
        w->Text(VhTranslateText("No tone-value measurements in this print run."));
        w->EndArea(2);
        w->RestoreState();
        w->NewPage(-1);
        return;
    }
    w->SetOption("Font", "Courier");
    // The spread compares the means of cyan, magenta and yellow; black is not part of it. Means of
    // 14.2, 15.1 and 16.8 give 2.6, which is within the limit of 5.
    const double lowest = std::min({statistics[0].mean, statistics[1].mean, statistics[2].mean});
    const double highest = std::max({statistics[0].mean, statistics[1].mean, statistics[2].mean});
    const VhString spreadTolerance = "< " + PsoToneValue(kPsoTviSpreadLimit) + "%";
    // The texts are collected before anything is drawn because the column widths must be known
    // when the first table begins. A new row label in the tables below belongs in this list too,
    // or its column may be too narrow.
    std::vector<VhString> labels;
    for (const char* label : {"Mean Value", "Min Value", "Max Value", "Max Tolerance",
                              "Min Tolerance", "Spread CMY", "Standard Deviation", "Variation",
                              "Tolerance"})
        labels.push_back(VhTranslateText(label));
    std::vector<VhString> values;
    for (const VhPsoToneValueStatistics& s : statistics)
        for (double v : {s.mean, s.minimum, s.maximum, s.deviation, s.variation})
            values.push_back(PsoToneValue(v));
    // One entry per column, heading first and cell text second. The headings are printed from this
    // list further down.
    const std::vector<VhString> spread[4] = {
        {VhTranslateText("Lowest Value"), PsoToneValue(lowest)},
        {VhTranslateText("Highest Value"), PsoToneValue(highest)},
        {VhTranslateText("Spread"), PsoToneValue(highest - lowest)},
        {VhTranslateText("Tolerance"), spreadTolerance}};
    const PsoToneWidths widths = PsoToneTableWidths(w, labels, values, spread);
    w->SetOption("CellWidths", widths.Columns());
    w->BeginArea(widths.area, 120, -1, 650);
    w->BeginTable(5);
    PsoToneChannelHeaderRow(w);
    // The member pointer picks the statistic, so one loop can print all three rows.
    struct StatisticRow
    {
        const char* label;
        double VhPsoToneValueStatistics::*value;
    };
    for (const StatisticRow& row : {StatisticRow{"Mean Value", &VhPsoToneValueStatistics::mean},
                                    StatisticRow{"Min Value", &VhPsoToneValueStatistics::minimum},
                                    StatisticRow{"Max Value", &VhPsoToneValueStatistics::maximum}})
    {
        PsoToneHeaderCell(w, VhTranslateText(row.label));
        for (int32_t c = 0; c < kPsoToneChannelCount; ++c)
            PsoToneJudgedCell(w, statistics[c].*row.value, limitOf(c));
        // Takes effect after the first pass: the mean row is still bold from the header row, and
        // the minimum and maximum rows are normal.
        w->SetOption("Bold", "0");
    }
    w->EndTable();
    // The same total width as the table above, with one cell spanning the three chromatic channels
    // because they share a tolerance, and one for black.
    w->SetOption("CellWidths",
                 VhString::Format("%d %d %d", widths.label, 3 * widths.value, widths.value));
    w->BeginTable(3);
    PsoToneHeaderCell(w, VhTranslateText("Max Tolerance"));
    w->TableCell(PsoToneValue(kPsoTviLimitCMY));
    w->TableCell(PsoToneValue(kPsoTviLimitBlack));
    PsoToneHeaderCell(w, VhTranslateText("Min Tolerance"));
    w->TableCell(PsoToneValue(kPsoTviMinimumShown));
    w->TableCell(PsoToneValue(kPsoTviMinimumShown));
    w->EndTable();
    w->NewLine();
    w->NewLine();

    w->SetOption("CellWidths", VhString::Format("%d %d %d %d %d", widths.label, widths.spread[0],
                                                widths.spread[1], widths.spread[2],
                                                widths.spread[3]));
    w->BeginTable(5);
    w->SetOption("Bold", "1");
    PsoToneHeaderCell(w, VhString());
    for (const std::vector<VhString>& column : spread)
        PsoToneHeaderCell(w, column.front());
    PsoToneHeaderCell(w, VhTranslateText("Spread CMY"));
    w->SetOption("Bold", "0");
    w->TableCell(PsoToneValue(lowest));
    w->TableCell(PsoToneValue(highest));
    PsoToneJudgedCell(w, highest - lowest, kPsoTviSpreadLimit);
    w->TableCell(spreadTolerance);
    w->EndTable();
    w->EndArea(2);

    // Describes a section with one judged row. y places the heading and areaY the area of its
    // table; both differ by 100 between the two sections, which keeps them from overlapping.
    struct SpreadSection
    {
        const char* heading;
        double y;
        double areaY;
        const char* label;
        double VhPsoToneValueStatistics::*value;
        double limit;
    };
    for (const SpreadSection& section :
         {SpreadSection{"Standard Deviation of Variation at 50% TVI", 600, 450,
                        "Standard Deviation", &VhPsoToneValueStatistics::deviation,
                        kPsoTviDeviationLimit},
          SpreadSection{"Variation at 50% TVI", 500, 350, "Variation",
                        &VhPsoToneValueStatistics::variation, kPsoTviVariationLimit}})
    {
        w->SetOption("Align", "Center");
        w->SetY(section.y);
        w->Heading(section.heading, true, true, false);
        w->SetOption("CellWidths", widths.Columns());
        w->BeginArea(widths.area, 120, -1, section.areaY);
        w->BeginTable(5);
        PsoToneChannelHeaderRow(w);
        PsoToneHeaderCell(w, VhTranslateText(section.label));
        for (int32_t c = 0; c < kPsoToneChannelCount; ++c)
            PsoToneJudgedCell(w, statistics[c].*section.value, section.limit);
        w->EndTable();
        // One tolerance applies to all four channels, so its cell is as wide as the four value
        // columns together.
        w->SetOption("CellWidths", VhString::Format("%d %d", widths.label, 4 * widths.value));
        w->BeginTable(2);
        PsoToneHeaderCell(w, VhTranslateText("Tolerance"));
        w->TableCell("< " + PsoToneValue(section.limit));
        w->EndTable();
        w->EndArea(2);
    }
    w->EndArea(2);
    w->RestoreState();

    // The evaluation above uses fixed limits and works without reference curves, but other parts
    // of the report need them. Each missing set is named separately.
    if (!m_TviMinimum.HasData() || !m_TviOptimum.HasData() || !m_TviMaximum.HasData())
    {
        w->SaveState();
        w->SetOption("Color", "RGB 255 0 0");
        w->SetOption("TextSize", "14");
        w->BeginArea(500, -20, -1, 350);
        if (!m_TviMinimum.HasData())
        {
            w->Text("Warning, no minimum values for the TVI found in the reference!");
            w->NewLine();
        }
        if (!m_TviOptimum.HasData())
        {
            w->Text("Warning, no optimum values for the TVI found in the reference!");
            w->NewLine();
        }
        if (!m_TviMaximum.HasData())
        {
            w->Text("Warning, no maximum values for the TVI found in the reference!");
            w->NewLine();
        }
        w->NewLine();
        w->Text("Parts of the TVI evaluation might be missing!");
        w->EndArea(2);
        w->NewLine();
        w->RestoreState();
    }
    w->NewPage(-1);
}

// Prints a block per channel: a coloured title row, a row per sheet and three reference rows. The
// row counter decides where a page ends.
void VhPsoPrintAnalysis::WriteTVITable(const VhToneValueCurves& maximum,
                                       const VhToneValueCurves& optimum,
                                       const VhToneValueCurves& minimum)
{
    VhDocWriter* const w = m_Writer;
    if (m_TviRecords.empty()) return;
    const int32_t channels = m_DeviceValues.GetRows();
    const int32_t sheets = int32_t(m_TviSheetFiles.size());
    // The number of columns is fixed when a table begins, so the longest curve of all channels and
    // sheets is looked up first.
    size_t longest = 0;
    for (int32_t j = 0; j < channels; ++j)
        for (const auto& sheet : m_TviSheetFiles)
            longest = std::max(longest, size_t(SheetCurve(j, sheet.first).GetSize()));
    // The label column plus one per patch: eleven patches give twelve columns, as many as the
    // width list below, whose sum of 485 fits the area of 490.
    const int32_t columns = sheets > 0 ? 1 + int32_t(longest) : 0;
    const VhMatrix& nominals = m_TviRecords.front().values;

    w->SaveState();
    w->SetOption("Align", "Center");
    w->Heading("TVI Curves", true, true, false);
    w->RestoreState();
    w->SaveState();
    w->SetOption("TextSize", "8");
    w->SetOption("TableCellHeight", "11");
    w->SetOption("Font", "Courier");
    w->SetOption("CellWidths", "100 35 35 35 35 35 35 35 35 35 35 35");
    w->BeginArea(490, 760, -1, -1);
    w->BeginTable(columns);

    int32_t rows = 0;
    bool header = true;
    // Called after a finished sheet or reference row. It counts the row and, at the 62nd, closes
    // table and area and reopens them on a new page. It also requests a new patch header, which is
    // printed at the start of the next channel's block.
    const auto nextRow = [&]
    {
        if (++rows < kPsoTviTableRows) return;
        w->EndTable();
        w->EndArea(2);
        rows = 0;
        w->NewPage(-1);
        w->BeginArea(490, 760, -1, -1);
        w->BeginTable(columns);
        header = true;
    };
    for (int32_t j = 0; j < channels; ++j)
    {
        // The first sheet determines how many cells the title row and the reference rows of this
        // channel get.
        const VhVector first =
            sheets > 0 ? SheetCurve(j, m_TviSheetFiles.front().first) : VhVector();
        const int32_t n = first.GetSize();
        if (header)
        {
            w->SetOption("Bold", "1");
            w->SetOption("CellAlign", "Left");
            PsoToneHeaderCell(w, VhTranslateText("Patch"));
            for (int32_t i = 0; i < nominals.GetRows(); ++i)
            {
                w->SetOption("CellAlign", "Right");
                PsoToneHeaderCell(w, VhString::Format("%ld", long(nominals(i, 0))));
            }
            // Header and title rows are counted directly, without nextRow, so no page break can
            // separate them from the row below.
            ++rows;
            header = false;
        }
        w->SetOption("Bold", "1");
        w->SetOption("CellAlign", "Left");
        VhString title = VhTranslateText("Print Run (%CHANNELNAME%)");
        const int32_t at = title.Find("%CHANNELNAME%");
        // 13 is the length of the placeholder. A translation without it is printed unchanged.
        if (at >= 0) title = title.Left(at) + PsoToneChannelName(j) + title.Mid(at + 13);
        w->ColoredTableCell(title, VhVector(), PsoToneChannelColor(j));
        w->SetOption("Bold", "0");
        // Without vertical borders the empty coloured cells join the title into one continuous
        // band.
        w->SetOption("TableCellBorderV", "0");
        for (int32_t i = 0; i < n; ++i)
        {
            w->SetOption("CellAlign", "Right");
            w->ColoredTableCell(VhString(), VhVector(), PsoToneChannelColor(j));
        }
        w->SetOption("TableCellBorderV", "1");
        ++rows;
        for (const auto& sheet : m_TviSheetFiles)
        {
            const VhVector curve = SheetCurve(j, sheet.first);
            w->TableCell(VhString::Format("%ld", long(sheet.first)));
            for (int32_t i = 0; i < curve.GetSize(); ++i)
            {
                w->SetOption("CellAlign", "Right");
                // With a maximum curve, a value above it at the same nominal tone is shown in the
                // fail colour and others in black. Without one there is nothing to judge, and the
                // plain value is printed.
                if (maximum.HasData())
                {
                    const bool above = curve[i] > maximum.GetTVI(j, nominals(i, 0));
                    w->ColoredTableCell(PsoToneValue(curve[i]),
                                        above ? VhPsoFailColor()
                                              : VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0),
                                        VhVector());
                }
                else
                    w->TableCell(PsoToneValue(curve[i]));
            }
            nextRow();
        }
        struct ReferenceRow
        {
            const char* label;
            const VhToneValueCurves& curves;
        };
        // A set missing from the reference still gets its row, filled with "--", so a block has
        // the same number of rows in either case and the estimate below holds.
        for (const ReferenceRow& row :
             {ReferenceRow{"Optimum", optimum}, ReferenceRow{"Max. Tolerance", maximum},
              ReferenceRow{"Min. Tolerance", minimum}})
        {
            w->SetOption("CellAlign", "Left");
            w->TableCell(VhTranslateText(row.label));
            for (int32_t i = 0; i < n; ++i)
            {
                w->SetOption("CellAlign", "Right");
                w->TableCell(row.curves.HasData()
                                 ? PsoToneValue(row.curves.GetTVI(j, nominals(i, 0)))
                                 : VhString("--"));
            }
            nextRow();
        }
        // The next channel's block starts on a new page when it would not fit.
        if (rows > 0 && rows + sheets + 3 >= kPsoTviTableRows)
        {
            // Sets the counter one short of the limit, so that the increment in nextRow triggers
            // the page change.
            rows = kPsoTviTableRows - 1;
            nextRow();
        }
    }
    w->EndTable();
    w->EndArea(2);
    w->RestoreState();
    w->NewPage(-1);
}
