/*
 * Draws the tone value increase of a print run as charts: a page of curves per ink channel, and a
 * page of bars for each of three tint percentages. Both methods work from the loaded records, in
 * which column 0 of a tone-value table holds the nominal values and column c + 1 the increase of
 * channel c. They first average the measurements by sheet or by page, then map the results to
 * points inside a graphic of 500 x 375. Small helper functions hold this mapping, so that axes,
 * grid and data agree.
 */
#include "VhPsoPrintAnalysis.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhLanguage.h"
#include "VhStatistics.h"
#include "VhToneValueTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// The look of a channel: rgb colours the measured curves, ink the bars and legend boxes, and tint
// the background behind the curves.
struct PsoChartChannel
{
    const char* name;
    const char* rgb;
    const char* ink;
    const char* tint;
};

// The position is the channel index, so the order has to match the channel columns of the
// tone-value tables.
constexpr PsoChartChannel kPsoChartChannels[] = {
    {"Cyan", "0 255 255", "CMYK 100 0 0 0", "231 255 255"},
    {"Magenta", "255 0 255", "CMYK 0 100 0 0", "255 231 255"},
    {"Yellow", "255 255 0", "CMYK 0 0 100 0", "255 255 231"},
    {"Black", "0 0 0", "CMYK 0 0 0 100", "232 232 232"},
};
constexpr int32_t kPsoChartChannelCount = 4;

// Maps 0 to 100 % onto x = 10 to 500, so 50 % lies at 255.
double PsoCurveX(double nominal)
{
    return nominal / 100 * 490 + 10;
}

// Maps an increase of 0 to 35 onto y = 10 to 375, so 35 reaches the top edge of the frame. Larger
// values fall outside, where the clipping cuts them off.
double PsoCurveY(double increase)
{
    return increase / 35 * 365 + 10;
}

void PsoDrawCurve(VhDocWriter* w, const VhToneValueCurves& curves, int32_t channel)
{
    VhDrawToneValueCurve(w, curves, channel, PsoCurveX, PsoCurveY);
}

// Marks the support points of a curve with squares of 2 x 2 points centred on it. The end points
// at 0 and 100 % get no mark.
void PsoDrawNodes(VhDocWriter* w, const VhToneValueCurves& curves, int32_t channel)
{
    const VhVector nodes = curves.GetVector(channel);
    for (int32_t i = 0; i < nodes.GetSize(); ++i)
        if (nodes[i] > 0 && nodes[i] < 100)
            w->FillRect(PsoCurveX(nodes[i]) - 1, PsoCurveY(curves.GetTVI(channel, nodes[i])) - 1, 2,
                        2);
}

// Rows of the 40, 50 and 70 % patches in a tone-value table of eleven patches.
struct PsoVprChart
{
    int32_t row;
    int32_t percent;
};
// The rows count from 0 in steps of ten percent, which puts 40 % in row 4. The percentage itself
// is used for the heading.
constexpr PsoVprChart kPsoVprCharts[] = {{4, 40}, {5, 50}, {7, 70}};
} // namespace

// Rounds up to the next multiple of 5: 23 gives 25, and 25 stays 25. The floor of 5 keeps the
// scale above zero, which matters because the bar heights are divided by it.
double VhPsoBarScale(double largest)
{
    return std::max(5.0, std::ceil(largest / 5) * 5);
}

// Pages count from 1 here. With four pages the ticks lie at 120, 230, 340 and 450. The page count
// must not be zero.
double VhPsoPageTick(int32_t page, int32_t pages)
{
    return page * 440.0 / pages + 10;
}

// The index counts from 0, unlike the page of the ticks. The division is done in integers before
// the conversion: index 1 of 3 pages gives 166 - 10 = 156.
double VhPsoPageBarStart(int32_t index, int32_t pages)
{
    return index == 0 ? 0 : double((500 * index) / pages) - 10;
}

// The page of a channel is built from back to front: tinted background, grid, reference curves in
// grey, measured curves in the channel's colour, then frame, ticks and texts on top. Measured
// curves come either from the tone-value files or, without any, from the colour values.
void VhPsoPrintAnalysis::WriteTVICharts(const VhToneValueCurves& maximum,
                                        const VhToneValueCurves& optimum,
                                        const VhToneValueCurves& minimum)
{
    VhDocWriter* const w = m_Writer;
    // Without tone-value files each colour-value sheet gets a curve built from its colours.
    std::vector<VhToneValueCurves> colorCurves;
    if (m_TviRecords.empty() && m_MaxPrintNumber > 0)
        for (const auto& sheet : m_CdvSheetFiles)
        {
            VhRefArray<VhMatrix> matrices;
            // The second number of a record is its sheet. All colour measurements of one sheet are
            // averaged before the conversion to XYZ, from which the curves are built.
            for (const PsoMeasurementRecord& record : m_CdvRecords)
                if (record.second == sheet.first) matrices.Append(record.values);
            const VhMatrix lab = VhAveraging(0).AverageMatrices(matrices);
            VhToneValueCurves curves;
            curves.Build(m_DeviceValues, VhConvertColorMatrix(VhColorTypeXYZ, lab));
            colorCurves.push_back(curves);
        }
    // Device channels beyond the four in the table get no chart, since there is no name or colour
    // for them.
    const int32_t channels = std::min(m_DeviceValues.GetRows(), kPsoChartChannelCount);
    w->SaveState();
    for (int32_t c = 0; c < channels; ++c)
    {
        const PsoChartChannel& channel = kPsoChartChannels[c];
        w->SaveState();
        w->SetOption("Align", "Center");
        w->Heading(VhString(channel.name) + " TVI Curves", true, true, false);
        w->RestoreState();
        w->BeginArea(500, 650, -1, -1);
        w->SaveState();
        w->SetOption("LineWidth", "0.3");
        w->BeginGraphic(500, 375, -1, -4);
        w->SetOption("Color", channel.tint);
        w->FillRect(10, 10, 490, 365);
        w->SetOption("Color", "200 200 200");
        w->SetOption("LineWidth", "0.5");
        for (int32_t x = 0; x <= 100; x += 10)
        {
            w->Move(PsoCurveX(x), 10);
            w->Line(PsoCurveX(x), 375);
        }
        // The grid stops at 30 because the line for 35 would coincide with the top of the frame.
        for (int32_t t = 0; t <= 30; t += 5)
        {
            w->Move(10, PsoCurveY(t));
            w->Line(500, PsoCurveY(t));
        }
        // Keeps curves that exceed the axis range from running over the labels and the heading.
        w->BeginClip(10, 10, 490, 365);
        w->SetOption("LineWidth", "0.7");
        w->SetOption("Color", "196 196 196");
        for (const VhToneValueCurves* set : {&maximum, &optimum, &minimum})
        {
            // A reference may lack one of the three sets or have fewer channels than the device
            // values; such a curve is left out and the others are still drawn.
            if (!set->HasData() || c >= set->GetChannelCount()) continue;
            PsoDrawCurve(w, *set, c);
            PsoDrawNodes(w, *set, c);
        }
        w->SetOption("Color", channel.rgb);
        if (!m_TviRecords.empty())
        {
            // The nominal values of the first record serve as x positions for all sheets.
            const VhVector nominal = m_TviRecords.front().values.GetColumn(0);
            for (const auto& sheet : m_TviSheetFiles)
            {
                const VhVector curve = SheetCurve(c, sheet.first);
                // Nominal values and increases are paired by index, so a sheet with a different
                // number of patches, or with none, is skipped.
                if (curve.GetSize() != nominal.GetSize()) continue;
                VhToneValueCurves measured;
                measured.SetChannel(c, nominal, curve);
                PsoDrawCurve(w, measured, c);
            }
        }
        // This list is empty whenever tone-value files exist, so the two kinds of measured curves
        // do not mix in one chart.
        for (const VhToneValueCurves& curves : colorCurves)
            if (c < curves.GetChannelCount() && curves.GetVector(c).GetSize() > 0)
            {
                PsoDrawCurve(w, curves, c);
                PsoDrawNodes(w, curves, c);
            }
        w->EndClip();

        w->SetOption("LineWidth", "0.1");
        w->SetOption("Color", "0 0 0");
        w->SetOption("Font", "sans-serif");
        w->SetOption("TextSize", "6");
        w->SetOption("Align", "Center");
        w->DrawRect(10, 10, 490, 365);
        for (int32_t j = 0; j <= 10; ++j)
        {
            w->Move(PsoCurveX(10 * j), 10);
            w->Line(PsoCurveX(10 * j), 8);
            w->DrawText(VhString::Format("%d", 10 * j), PsoCurveX(10 * j), 0);
        }
        w->SetOption("Align", "Right");
        for (int32_t v = 0; v <= 35; ++v)
        {
            w->Move(10, PsoCurveY(v));
            w->Line(8, PsoCurveY(v));
            // Every unit has a tick, but just the multiples of 5 are labelled.
            if (v % 5 == 0) w->DrawText(VhString::Format("%d", v), 7, PsoCurveY(v) - 2);
        }
        w->SetOption("Color", "0 0 0");
        w->DrawRect(10, 10, 490, 365);
        // Confines the rotation for the vertical axis title, which would otherwise apply to the
        // texts after it.
        w->SaveState();
        w->SetOption("Align", "Center");
        w->DrawText(VhTranslateText("InkVal") + " (%)", 255, -6);
        w->SetOption("Rotate", "90");
        w->DrawText(VhTranslateText("Tvi"), -2, 192);
        w->NewLine();
        w->RestoreState();
        w->EndGraphic(0);
        w->RestoreState();
        w->EndArea(0);
        w->NewPage(-1);
    }
    w->RestoreState();
}

// Groups the records by page across all sheets, averages each group, and draws four bars per page
// for each percentage.
void VhPsoPrintAnalysis::WriteVPRPageAverages()
{
    VhDocWriter* const w = m_Writer;
    const int32_t pages = m_MaxPrintNumber;
    // Besides skipping an empty run, this protects the divisions by the page count further down.
    if (m_TviRecords.empty() || pages < 1) return;
    // Files without a page number in 1..N have no bar to join.
    std::vector<VhRefArray<VhMatrix>> lists(static_cast<size_t>(pages));
    int32_t ignored = 0;
    for (const PsoMeasurementRecord& record : m_TviRecords)
        if (record.first >= 1 && record.first <= pages)
            lists[size_t(record.first - 1)].Append(record.values);
        else
            ++ignored;
    std::vector<VhMatrix> averages;
    // A page without files keeps an empty matrix, so that the index stays page number minus one.
    // The size checks below pass over it.
    for (const VhRefArray<VhMatrix>& list : lists)
        averages.push_back(list.GetCount() > 0 ? VhAveraging(0).AverageMatrices(list) : VhMatrix());

    for (const PsoVprChart& chart : kPsoVprCharts)
    {
        // One scale serves all pages and channels of a chart. The size checks match those of the
        // drawing loop, so the scale comes from values that get a bar.
        double largest = 0;
        for (const VhMatrix& table : averages)
            for (int32_t c = 0; c < kPsoChartChannelCount; ++c)
                if (table.GetCols() > c + 1 && table.GetRows() > chart.row)
                    largest = std::max(largest, table(chart.row, c + 1));
        const double scale = VhPsoBarScale(largest);
        // The scale value itself lands at 375, the top of the plot.
        const auto axisY = [scale](double v) { return v * 365 / scale + 10; };

        w->SaveState();
        w->SetOption("Align", "Center");
        w->Heading(VhString::Format("TVI %d%% Average of %d Sheets per VPR Page", chart.percent,
                                    int32_t(m_TviSheetFiles.size())),
                   true, true, false);
        w->RestoreState();
        if (ignored > 0)
        {
            w->Text(VhString::Format("%d files without page number ignored", ignored));
            w->NewLine();
        }
        VhPsoBeginPlot(w);
        w->SetOption("Align", "Left");
        w->SaveState();
        // A scale of 20 gets a line per unit, a scale of 25 lines at 5, 10, 15, 20 and 25. The
        // scale is a whole multiple of 5, so the last line is the top edge.
        const int32_t step = scale > 20 ? 5 : 1;
        for (int32_t v = step; v <= int32_t(scale); v += step)
        {
            w->Move(8, axisY(v));
            w->Line(12, axisY(v));
            w->SetOption("Color", "224 224 224");
            w->Move(12, axisY(v));
            w->Line(500, axisY(v));
            w->SetOption("Color", "0 0 0");
            w->DrawText(VhString::Format("%d", v), 0, axisY(v) - (v == int32_t(scale) ? 4 : 2));
        }
        w->RestoreState();
        w->SetOption("Align", "Left");
        for (int32_t p = 1; p <= pages; ++p)
        {
            w->Move(VhPsoPageTick(p, pages), 8);
            w->Line(VhPsoPageTick(p, pages), 12);
            // The label starts one page width left of its tick, which puts the text for page 1 at
            // x = 10.
            w->DrawText(VhString::Format("Page %d", p), VhPsoPageTick(p, pages) - 440.0 / pages, 0);
        }
        w->BeginClip(0, 0, 500, 375);
        for (int32_t c = 0; c < kPsoChartChannelCount; ++c)
        {
            // Moves the bars of a page side by side, each 10 points wide: on the first page cyan
            // covers 20 to 30 and magenta 30 to 40.
            const double offset = 10.0 * (c + 1);
            w->SetOption("Color", kPsoChartChannels[c].ink);
            for (int32_t q = 0; q < pages; ++q)
            {
                const VhMatrix& table = averages[size_t(q)];
                if (table.GetCols() <= c + 1 || table.GetRows() <= chart.row) continue;
                // With a scale of 25 an average of 20 becomes 292 points high. The bar starts at
                // 11, just above the axis at 10.
                w->FillRect(VhPsoPageBarStart(q, pages) + offset + 10, 11, 10,
                            table(chart.row, c + 1) * 365 / scale);
            }
        }
        w->EndClip();
        w->EndGraphic(2);
        w->BeginGraphic(500, 30, -1, -4);
        w->SetOption("Color", "0 0 0");
        w->DrawRect(0, 0, 500, 30);
        w->SetOption("TextSize", "10");
        for (int32_t c = 0; c < kPsoChartChannelCount; ++c)
        {
            const double x = c == 0 ? 20 : 125.0 * c;
            w->SetOption("Color", kPsoChartChannels[c].ink);
            w->FillRect(x, 10, 10, 10);
            w->SetOption("Color", "0 0 0");
            w->DrawText(kPsoChartChannels[c].name, x + 12, 12);
        }
        w->EndGraphic(2);
        // Closes the area that VhPsoBeginPlot opened; the plot and the legend are two graphics
        // inside it.
        w->EndArea(0);
        w->NewPage(-1);
    }
}
