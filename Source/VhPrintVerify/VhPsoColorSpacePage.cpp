/*
 * Builds one report page that compares the aim values with the run's mean colours: an a*b* gamut
 * plot on top, an enlarged plot of paper and black below, and a legend for each. It reads
 * runMatrix and patchColumn, so the statistics must be complete before the call. One colour stands
 * for nominal and one for effective throughout the page, which lets both legends serve with the
 * same two constants.
 */
#include "VhPsoColorStatistics.h"
#include "VhPsoPrintAnalysis.h"

#include "Graph2DocWriter.h"
#include "VhGraphScriptBuilders.h"

namespace
{
constexpr const char* kPsoNominalColor = "192 0 0";
constexpr const char* kPsoEffectiveColor = "0 192 0";

// Paper and black plot: a* and b* from -12 to 12 over 210 points.
double PsoPaperPlot(double ab)
{
    // A value of 0 lands at 105, 10 at 192.5 and -12 at 0. Nothing is clamped, so values beyond 12
    // fall outside the frame.
    return ab * 8.75 + 105;
}

void PsoLine(VhDocWriter* w, double x0, double y0, double x1, double y1)
{
    w->Move(x0, y0);
    w->Line(x1, y1);
}
} // namespace

void VhPsoPrintAnalysis::WriteColorSpacePage(const ColorRunStatistics& s)
{
    VhDocWriter* const w = m_Writer;
    w->SaveState();
    // The inner state confines the centring to the heading; the outer one lasts until the end of
    // the page.
    w->SaveState();
    w->SetOption("Align", "Center");
    w->Heading("Color Spaces", true, true, false);
    w->RestoreState();

    w->BeginArea(500, 450, -1, 270);
    w->BeginGraphic(420, 420, -1, -6);
    const VhString effective = VhMakeABGamutGraph(m_DeviceValues, s.runMatrix, kPsoEffectiveColor,
                                                  kPsoEffectiveColor, kPsoEffectiveColor, 0);
    const VhString nominal = VhMakeABGamutGraph(m_DeviceValues, m_AimValues, kPsoNominalColor,
                                                kPsoNominalColor, kPsoNominalColor, 0);
    // The nominal gamut is drawn second and so lies on top where the two coincide.
    VhDrawGraphScript(w, effective, 420, 420);
    VhDrawGraphScript(w, nominal, 420, 420);
    w->EndGraphic(2);
    w->BeginGraphic(420, 30, -1, -4);
    w->SetOption("Color", "0 0 0");
    w->DrawRect(0, 0, 420, 30);
    w->SetOption("TextSize", "10");
    w->SetOption("Color", kPsoNominalColor);
    PsoLine(w, 20, 15, 40, 15);
    w->SetOption("Color", "0 0 0");
    w->DrawText("Nominal color space", 42, 12);
    w->SetOption("Color", kPsoEffectiveColor);
    PsoLine(w, 225, 15, 245, 15);
    w->SetOption("Color", "0 0 0");
    w->DrawText("Effective color space", 247, 12);
    w->EndGraphic(2);
    w->EndArea(0);

    w->BeginArea(210, 210, 40, 40);
    w->BeginGraphic(210, 210, -1, -4);
    w->DrawRect(0, 0, 210, 210);
    w->SetOption("Color", "224 224 224");
    for (int32_t k = 1; k <= 11; ++k)
    {
        // Twelve steps of two units span -12 to 12. The integer division gives 17 for k = 1 and
        // 192 for k = 11, which is why the black lines for -10 and 10 below use 17 and 192 and
        // cover the grid exactly.
        const double v = (k * 210) / 12;
        PsoLine(w, 1, v, 209, v);
    }
    for (int32_t k = 1; k <= 11; ++k)
    {
        const double v = (k * 210) / 12;
        PsoLine(w, v, 1, v, 209);
    }
    w->SetOption("Color", "0 0 0");
    for (double v : {17.0, 105.0, 192.0})
        PsoLine(w, 0, v, 210, v);
    for (double v : {17.0, 105.0, 192.0})
        PsoLine(w, v, 0, v, 210);
    w->DrawText("-10", 18, 1);
    w->DrawText("-10", 1, 18);
    w->DrawText("0", 106, 1);
    w->DrawText("0", 1, 106);
    w->DrawText("10", 194, 1);
    w->DrawText("10", 1, 194);
    w->DrawText("a", 200, 106);
    w->DrawText("b", 106, 200);
    const int32_t paper = s.patchColumn[PsoPaper];
    const int32_t black = s.patchColumn[PsoK100];
    const auto point = [w](const VhMatrix& m, int32_t column, bool square)
    {
        // A missing column or a matrix without three Lab rows leaves the point out instead of
        // failing. L* is not plotted.
        if (column < 0 || column >= m.GetCols() || m.GetRows() < 3) return;
        const double x = PsoPaperPlot(m(1, column)), y = PsoPaperPlot(m(2, column));
        if (square)
            w->DrawRect(x - 2, y - 2, 4, 4);
        else
            w->DrawCircle(x, y, 2);
    };
    w->SetOption("Color", kPsoNominalColor);
    point(m_AimValues, paper, true);
    w->SetOption("Color", kPsoEffectiveColor);
    point(s.runMatrix, paper, true);
    w->SetOption("Color", kPsoNominalColor);
    point(m_AimValues, black, false);
    w->SetOption("Color", kPsoEffectiveColor);
    point(s.runMatrix, black, false);
    w->SetOption("Color", "0 0 0");
    w->EndGraphic(2);
    w->EndArea(2);

    w->BeginArea(200, 75, 260, 40);
    w->BeginGraphic(200, 75, -1, -4);
    w->DrawRect(0, 0, 200, 75);
    struct LegendEntry
    {
        bool square;
        double y;
        const char* color;
        const char* text;
    };
    for (const LegendEntry& entry : {LegendEntry{true, 58, kPsoNominalColor, "Nominal Paper"},
                                     LegendEntry{true, 43, kPsoEffectiveColor, "Effective Paper"},
                                     LegendEntry{false, 30, kPsoNominalColor, "Nominal Black"},
                                     LegendEntry{false, 15, kPsoEffectiveColor, "Effective Black"}})
    {
        w->SetOption("Color", entry.color);
        if (entry.square)
            w->DrawRect(20, entry.y, 4, 4);
        else
            w->DrawCircle(22, entry.y, 2);
        w->SetOption("Color", "0 0 0");
        // A square's y is its lower edge and a circle's its centre, so the two offsets both put
        // the text 3 below the symbol's middle: 57 for the square at 58, 27 for the circle at 30.
        w->DrawText(entry.text, 28, entry.square ? entry.y - 1 : entry.y - 3);
    }
    w->EndGraphic(2);
    w->EndArea(0);
    w->RestoreState();
    w->NewPage(-1);
}
