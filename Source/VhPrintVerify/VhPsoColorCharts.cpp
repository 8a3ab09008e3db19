/*
 * Draws the charts of the colour run from a finished ColorRunStatistics: four deviations over the
 * run, bars per page, and two charts of single patches over the sheets. BeginPsoChart opens a
 * chart, BeginPsoLegend switches from the plot to the legend and EndPsoChart closes it; the order
 * matters because the later calls end what the earlier ones left open. The helpers share one
 * geometry: a plot of 500 by 375 points with its origin at (10, 10), which leaves 490 by 365 for
 * the data.
 */
#include "VhPsoColorStatistics.h"
#include "VhPsoPrintAnalysis.h"

#include "Graph2DocWriter.h"
#include "VhColors.h"
#include "VhGraphScriptBuilders.h"

#include <cmath>

namespace
{
// Per-page bars: 5 ΔE fill the plot.
constexpr double kPsoBarPointsPerDeltaE = 75;

// The extra black is added to the K share without a limit: PsoC40 with 25 gives 40 0 0 25, but
// solid black would exceed 100, so the black and grey series pass 0.
VhString PsoPatchInk(VhPsoPatch patch, double extraBlack = 0)
{
    const VhVector device = VhPsoPatchDevice(patch);
    return VhString::Format("CMYK %f %f %f %f", device[0], device[1], device[2],
                            device[3] + extraBlack);
}

// Of five sheets, index 2 lies at 0.5 and index 4 at 1. A lone sheet goes to the middle, which
// also avoids a division by zero.
double PsoSheetPosition(int32_t index, int32_t sheets)
{
    return sheets > 1 ? double(index) / (sheets - 1) : 0.5;
}

void PsoChartLine(VhDocWriter* w, double x0, double y0, double x1, double y1)
{
    w->Move(x0, y0);
    w->Line(x1, y1);
}

// Heading, area and the plot graphic with its background and axes.
void BeginPsoChart(VhDocWriter* w, const VhString& title)
{
    // EndPsoChart restores this state, so alignment, colours and text sizes set in between do not
    // reach the next chart.
    w->SaveState();
    w->SetOption("Align", "Center");
    w->Heading(title, true, true, false);
    w->SetOption("Align", "Left");
    VhPsoBeginPlot(w);
}

void BeginPsoLegend(VhDocWriter* w, double height)
{
    w->EndGraphic(2);
    w->BeginGraphic(500, height, -1, -4);
    w->SetOption("Color", "0 0 0");
    w->DrawRect(0, 0, 500, height);
    w->SetOption("TextSize", "10");
}

// Expects BeginPsoLegend to have run: the graphic ended here is the legend's, then follow the area
// and the state saved by BeginPsoChart.
void EndPsoChart(VhDocWriter* w)
{
    w->EndGraphic(2);
    w->EndArea(0);
    w->RestoreState();
    w->NewPage(-1);
}

// ymax must be above zero and the same value that scales the curves; VhPsoRunChartScale gives at
// least 10.
void PsoValueAxis(VhDocWriter* w, double ymax, int32_t first, const char* grid)
{
    for (int32_t i = first; i <= int32_t(ymax); ++i)
    {
        // Labels are thinned on tall scales: whole values up to 20, even ones below 40, multiples
        // of 4 from there. A scale of 25 ends with the label 24, one of 45 with 44.
        if (!(ymax <= 20 || (ymax < 40 && i % 2 == 0) || i % 4 == 0)) continue;
        const double y = i * 365 / ymax + 10;
        w->SetOption("Color", "0 0 0");
        PsoChartLine(w, 8, y, 12, y);
        w->SetOption("Color", grid);
        PsoChartLine(w, 12, y, 500, y);
        w->SetOption("Color", "0 0 0");
        w->DrawText(VhString::Format("%ld", long(i)), 0, y - (i == int32_t(ymax) ? 4 : 2));
    }
    // Above a scale of 10, the value 10 gets a darker line of its own, because the thinning can
    // drop it: at ymax 50 it lies at 83, although 10 is no multiple of 4.
    if (ymax > 10)
    {
        const double y = 3650 / ymax + 10;
        w->SetOption("Color", "192 192 192");
        PsoChartLine(w, 10, y, 500, y);
        w->SetOption("Color", "0 0 0");
    }
}

// Ticks and numbers of the sheets; the last sheet only when asked, labels from shiftFrom on
// moved left.
void PsoSheetAxis(VhDocWriter* w, const std::vector<int32_t>& sheets, bool withLast,
                  int32_t shiftFrom)
{
    // The first of several sheets gets no tick, as it lies on the value axis. An empty list draws
    // nothing.
    const int32_t n = int32_t(sheets.size());
    w->SetOption("Align", "Center");
    const auto tick = [w](double x, int32_t sheet, bool shifted)
    {
        w->SetOption("Color", "0 0 0");
        PsoChartLine(w, x, 8, x, 12);
        w->SetOption("Color", "223 223 223");
        PsoChartLine(w, x, 12, x, 375);
        w->SetOption("Color", "0 0 0");
        w->DrawText(VhString::Format("%ld", long(sheet)), shifted ? x - 8 : x, 0);
    };
    // 255 is 0.5 * 490 + 10, where PsoSheetPosition puts a lone sheet; the formula below would
    // divide by zero.
    if (n == 1)
    {
        tick(255, sheets.front(), false);
        return;
    }
    const int32_t last = withLast ? n - 1 : n - 2;
    for (int32_t i = 1; i <= last; ++i)
        tick(i * 490.0 / (n - 1) + 10, sheets[size_t(i)], i >= shiftFrom);
}

struct PsoRunSeries
{
    // Borrowed from the ColorRunStatistics, which must outlive the series.
    const std::vector<double>* values;
    VhString color;
    VhString markerColor;
    VhString legend;
    // 0 none, 1 circle, 2 square, 3 cross.
    int32_t marker;
    double legendX, legendY;
};

// The shapes are 5 points wide and centred on (x, y), so the curve passes through their middle.
// Kind 0 matches no branch and draws nothing.
void PsoDrawMarker(VhDocWriter* w, int32_t marker, double x, double y)
{
    if (marker == 1)
        w->DrawCircle(x, y, 2.5);
    else if (marker == 2)
        w->DrawRect(x - 2.5, y - 2.5, 5, 5);
    else if (marker == 3)
    {
        PsoChartLine(w, x - 2.5, y - 2.5, x + 2.5, y + 2.5);
        PsoChartLine(w, x - 2.5, y + 2.5, x + 2.5, y - 2.5);
    }
}

// Turns sheets and values into fractions, has the curve built from them and puts the markers on
// top. ymax must be the one given to PsoValueAxis, else curve and grid disagree.
void PsoDrawRunSeries(VhDocWriter* w, const PsoRunSeries& series, double ymax, int32_t flags)
{
    const int32_t n = int32_t(series.values->size());
    VhVector x(n), y(n);
    for (int32_t i = 0; i < n; ++i)
    {
        x[i] = PsoSheetPosition(i, n);
        y[i] = (*series.values)[size_t(i)] / ymax;
    }
    const VhString script =
        VhString::Format("r %.1f %.1f 100 100\n", -2.0, -8.0 / 3) + VhMakeCurveGraph(x, y, flags);
    w->SetOption("Color", series.color);
    VhDrawGraphScript(w, script, 500, 375);
    // The series of WriteRunChart have neither marker nor marker colour, so they must leave before
    // the colour is set.
    if (series.marker == 0) return;
    w->SetOption("Color", series.markerColor);
    // Same formulas as the axes: the second of three sheets with value 5 on a scale of 10 lies at
    // (255, 192.5).
    for (int32_t i = 0; i < n; ++i)
        PsoDrawMarker(w, series.marker, x[i] * 490 + 10, y[i] * 365 + 10);
}

void PsoRunLegend(VhDocWriter* w, const std::vector<PsoRunSeries>& series)
{
    for (const PsoRunSeries& s : series)
    {
        w->SetOption("Color", s.color);
        PsoChartLine(w, s.legendX, s.legendY, s.legendX + 20, s.legendY);
        w->SetOption("Color", "0 0 0");
        // Needed because PsoSheetAxis leaves the alignment at Center.
        w->SetOption("Align", "Left");
        w->DrawText(s.legend, s.legendX + 22, s.legendY - 3);
        if (s.marker == 0) continue;
        w->SetOption("Color", s.markerColor);
        PsoDrawMarker(w, s.marker, s.legendX + 10, s.legendY);
        w->SetOption("Color", "0 0 0");
    }
}

VhString PsoLimitText(double limit)
{
    return VhString::Format("%g", limit);
}
} // namespace

// Leaves the area and the graphic open for the caller, who must end both. The inner saved state
// keeps the background's grey from colouring the axes drawn after it.
void VhPsoBeginPlot(VhDocWriter* w)
{
    w->BeginArea(500, 650, -1, -1);
    w->BeginGraphic(500, 375, -1, -4);
    w->SaveState();
    w->SetOption("Color", "RGB 239 239 239");
    w->FillRect(0, 0, 500, 375);
    w->RestoreState();
    PsoChartLine(w, 10, 5, 10, 375);
    PsoChartLine(w, 5, 10, 500, 10);
    w->SetOption("TextSize", "8");
}

double VhPsoRunChartScale(const std::vector<std::vector<double>>& series)
{
    double ymax = 10;
    for (const std::vector<double>& values : series)
        for (double v : values)
        {
            // A value of 10.2 becomes 11 and then 15, 15 stays 15, and 15.1 becomes 20. NaN fails
            // the comparison and leaves the scale unchanged.
            const double c = std::ceil(v);
            if (c > ymax) ymax = std::fmod(c, 5) == 0 ? c : (std::floor(c / 5) + 1) * 5;
        }
    return ymax;
}

void VhPsoPrintAnalysis::WriteRunChart(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    // The legends give the limits the tables apply.
    const std::vector<PsoRunSeries> series = {
        {&s.paperDeviation, "RGB 0 0 255", VhString(),
         "Paper Deviation (max. " + PsoLimitText(s.paperTolerance) +
             "\xce\x94"
             "E)",
         0, 20, 30},
        {&s.averageDeviation, "RGB 255 0 0", VhString(),
         "Average Deviation (max. " + PsoLimitText(s.averageTolerance) +
             "\xce\x94"
             "E)",
         0, 250, 30},
        {&s.maximumDeviation, "RGB 255 255 0", VhString(),
         "Maximum Deviation (max. " + PsoLimitText(s.maximumTolerance) +
             "\xce\x94"
             "E)",
         0, 20, 15},
        {&s.primariesDeviation, "RGB 0 255 0", VhString(),
         "Primaries Deviation (max. " + PsoLimitText(s.primariesTolerance) +
             "\xce\x94"
             "E)",
         0, 250, 15},
    };
    const double ymax = VhPsoRunChartScale(
        {s.paperDeviation, s.averageDeviation, s.maximumDeviation, s.primariesDeviation});
    BeginPsoChart(w, "Color values over print run");
    PsoValueAxis(w, ymax, 1, "223 223 223");
    PsoSheetAxis(w, s.sheets, false, 10);
    for (const PsoRunSeries& one : series)
        PsoDrawRunSeries(w, one, ymax,
                         VhCurveGraphLine | VhCurveGraphPoints | VhCurveGraphPolyline);
    BeginPsoLegend(w, 45);
    PsoRunLegend(w, series);
    EndPsoChart(w);
}

// The three charts run through one loop and differ in their BarChart entry. A bar shows the ΔE of
// a page's average from the aim values, on a fixed scale of 5.
void VhPsoPrintAnalysis::WritePageBarCharts(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    const int32_t pages = int32_t(s.pageAverages.size());
    const int32_t sheets = int32_t(s.sheets.size());
    struct BarPatch
    {
        VhPsoPatch patch;
        const char* legend;
        double x, y;
    };
    struct BarChart
    {
        VhString title;
        std::vector<BarPatch> patches;
        double legendHeight;
        // Moves a page's bars to the right. Bars are 10 wide, so four solids shifted by 10 end at
        // 50 points and six halftones shifted by 2 at 62.
        double barShift;
        bool fixedLegendText;
    };
    const std::vector<BarChart> charts = {
        {VhString::Format("\xce\x94"
                          "E Values Solid Tone:\nAverage of %d Sheets per VPR Page",
                          sheets),
         {{PsoC100, "Cyan", 20, 10},
          {PsoM100, "Magenta", 125, 10},
          {PsoY100, "Yellow", 250, 10},
          {PsoK100, "Black", 375, 10}},
         30,
         10,
         true},
        {VhString::Format("Color Deviation of Halftones within Sheet\n(Average of %d Sheets)",
                          sheets),
         {{PsoC40, "Cyan 40%", 20, 30},
          {PsoM40, "Magenta 40%", 166, 30},
          {PsoY40, "Yellow 40%", 332, 30},
          {PsoC70, "Cyan 70%", 20, 10},
          {PsoM70, "Magenta 70%", 166, 10},
          {PsoY70, "Yellow 70%", 332, 10}},
         50,
         2,
         false},
        {VhString::Format("Color Deviation of Gray Patches within Sheet\n(Average of %d Sheets)",
                          sheets),
         {{PsoK40, "Black 40%", 20, 30},
          {PsoCMY40, "Grey 40%", 166, 30},
          {PsoK60, "Black 60%", 332, 30},
          {PsoCMY60, "Grey 60%", 20, 10},
          {PsoK80, "Black 80%", 166, 10},
          {PsoCMY80, "Grey 80%", 332, 10}},
         50,
         2,
         false},
    };
    for (const BarChart& chart : charts)
    {
        BeginPsoChart(w, chart.title);
        if (s.pagelessRecords > 0)
        {
            w->Text(VhString::Format("%d files without page number ignored", s.pagelessRecords));
            w->NewLine();
        }
        for (int32_t i = 1; i <= 5; ++i)
        {
            const double y = i * 365 / 5.0 + 10;
            w->SetOption("Color", "0 0 0");
            PsoChartLine(w, 8, y, 12, y);
            w->SetOption("Color", "224 224 224");
            PsoChartLine(w, 12, y, 500, y);
            w->SetOption("Color", "0 0 0");
            w->DrawText(VhString::Format("%d", i), 0, y - (i == 5 ? 4 : 2));
        }
        w->SetOption("Align", "Left");
        // A tick closes its page's slot and the label starts at the slot's left end: of five
        // pages, page 2 has its tick at 206 and its text at 108. With no pages the loop is skipped
        // and nothing is divided by zero.
        for (int32_t i = 1; i <= pages; ++i)
        {
            const double x = i * 490.0 / pages + 10;
            PsoChartLine(w, x, 8, x, 12);
            w->DrawText(VhString::Format("Page %d", i), x - 490.0 / pages, 0);
        }
        // Cuts bars taller than the plot, such as a ΔE of 6 with its height of 450.
        w->BeginClip(0, 0, 500, 375);
        for (size_t k = 0; k < chart.patches.size(); ++k)
        {
            const double offset = 10.0 * double(k);
            const int32_t column = s.patchColumn[size_t(chart.patches[k].patch)];
            w->SetOption("Color", PsoPatchInk(chart.patches[k].patch));
            for (int32_t p = 0; p < pages; ++p)
            {
                const VhMatrix& average = s.pageAverages[size_t(p)];
                // An empty matrix stands for a page without files; its slot stays blank, since
                // reading a column from it would throw.
                if (average.GetCols() == 0) continue;
                const double d = VhPsoDeltaE76(average, column, m_AimValues, column);
                // The integer division drops the fraction: of three pages the second starts at
                // 166, and its third bar, shifted by 2, at 188. The first page starts at 10 to
                // clear the axis.
                const double x =
                    (p == 0 ? 10 : double((p * 500) / pages)) + offset + chart.barShift;
                w->FillRect(x, 11, 10, d * kPsoBarPointsPerDeltaE);
            }
        }
        // The clip belongs to the plot, so it ends before BeginPsoLegend closes that graphic.
        w->EndClip();
        BeginPsoLegend(w, chart.legendHeight);
        for (const BarPatch& patch : chart.patches)
        {
            w->SetOption("Color", PsoPatchInk(patch.patch));
            w->FillRect(patch.x, patch.y, 10, 10);
            w->SetOption("Color", "0 0 0");
            w->DrawText(patch.legend, patch.x + 12, chart.fixedLegendText ? 12 : patch.y + 2);
        }
        EndPsoChart(w);
    }
}

// Both charts use one scale taken over the 16 series, so a given height means the same ΔE in
// either of them.
void VhPsoPrintAnalysis::WriteDeviationCharts(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    std::vector<std::vector<double>> all(s.sheetDeviation.begin(), s.sheetDeviation.end());
    const double ymax = VhPsoRunChartScale(all);
    // The index picks the values and the patch together, so sheetDeviation, kPsoDeviationPatches
    // and the legend texts below must keep one order; index 3 is PsoC40, hence "Cyan 40%".
    const auto series = [&s](int32_t index, const char* legend, int32_t marker, bool lighterMarker,
                             double x, double y)
    {
        const VhPsoPatch patch = kPsoDeviationPatches[index];
        return PsoRunSeries{&s.sheetDeviation[size_t(index)],
                            PsoPatchInk(patch),
                            PsoPatchInk(patch, lighterMarker ? 25 : 0),
                            legend,
                            marker,
                            x,
                            y};
    };
    const std::vector<PsoRunSeries> cmy = {
        series(0, "Cyan 100% (max 5)", 1, true, 20, 55),
        series(1, "Magenta 100% (max 5)", 1, true, 173, 55),
        series(2, "Yellow 100% (max 5)", 1, true, 326, 55),
        series(3, "Cyan 40% (max 10)", 2, true, 20, 35),
        series(4, "Magenta 40% (max 10)", 2, true, 173, 35),
        series(5, "Yellow 40% (max 10)", 2, true, 326, 35),
        series(6, "Cyan 80% (max 10)", 3, true, 20, 15),
        series(7, "Magenta 80% (max 10)", 3, true, 173, 15),
        series(8, "Yellow 80% (max 10)", 3, true, 326, 15),
    };
    const std::vector<PsoRunSeries> gray = {
        series(9, "Black 100% (max 5)", 3, false, 20, 55),
        series(10, "Black 40% (max 10)", 1, false, 20, 35),
        series(11, "Gray 40% (max 10)", 1, false, 173, 35),
        series(12, "Black 60% (max 10)", 1, false, 326, 35),
        series(13, "Gray 60% (max 10)", 2, false, 20, 15),
        series(14, "Black 80% (max 10)", 2, false, 173, 15),
        series(15, "Gray 80% (max 10)", 2, false, 326, 15),
    };
    struct DeviationChart
    {
        const char* title;
        const std::vector<PsoRunSeries>& series;
        int32_t firstTick;
        const char* grid;
        bool withLast;
    };
    const int32_t n = int32_t(s.sheets.size());
    for (const DeviationChart& chart :
         {DeviationChart{"Color Deviations (CMY) over Print Run", cmy, 0, "224 224 224", false},
          DeviationChart{"Color Deviations (Black/Grey) over Print Run", gray, 1, "223 223 223",
                         true}})
    {
        BeginPsoChart(w, chart.title);
        PsoValueAxis(w, ymax, chart.firstTick, chart.grid);
        // Of several sheets the last has its tick at 500, the graphic's right edge, so when it is
        // shown its label alone moves left.
        PsoSheetAxis(w, s.sheets, chart.withLast, chart.withLast ? n - 1 : 10);
        for (const PsoRunSeries& one : chart.series)
            PsoDrawRunSeries(w, one, ymax, VhCurveGraphLine | VhCurveGraphPolyline);
        BeginPsoLegend(w, 70);
        PsoRunLegend(w, chart.series);
        EndPsoChart(w);
    }
}
