/*
 * Writes the tone value part of the printer test report through a VhDocWriter: a graph and a table
 * for each channel, and ink value tables in steps of 10 %. WriteTVISection loops over the channels
 * of the measured device data and has DrawTVIGraph plot the curves the window holds. The four ink
 * value writers take their numbers from FormatTVI(channel, step) and lay them out by channel or by
 * step, as table cells or as separated text. They and DrawTVIGraph save the writer's state first
 * and restore it last, so their options do not reach later output.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhColors.h"
#include "VhLanguage.h"
#include "VhToneValueTable.h"

#include <vector>

namespace
{
constexpr const char* kInkValueChannels[] = {"Cyan", "Magenta", "Yellow", "Black"};
// Eleven steps of 10 % cover 0 to 100 % with both ends included; InkValueStepLabel turns step 3
// into "30%".
constexpr int32_t kInkValueSteps = 11;

VhString InkValueColorText(const VhVector& color)
{
    // The casts cut fractions off and do not round, so 127.9 is written as 127.
    return VhString::Format("%d %d %d", static_cast<int32_t>(color[0]),
                            static_cast<int32_t>(color[1]), static_cast<int32_t>(color[2]));
}

VhString InkValueChannelLabel(int32_t channel)
{
    const char* name = channel < 4 ? kInkValueChannels[channel] : "";
    return VhTranslateText(name, name);
}

VhString InkValueStepLabel(int32_t step)
{
    return VhString::Format("%d%%", 10 * step);
}

// The curve from 0 to 99 % through the plot's coordinates.
void InkValueDrawCurve(VhDocWriter* writer, const VhToneValueCurves& curves, int32_t channel,
                       double pw, double ph, double maximum)
{
    // The two lambdas carry the plot's geometry; the 10 units added leave room for ticks and
    // numbers. With pw 190, ph 140 and maximum 20, an ink value of 50 lands at x = 50 / 100 * 190
    // + 10 = 105, and an increase of 5 at y = 5 / 20 * 140 + 10 = 45.
    VhDrawToneValueCurve(
        writer, curves, channel, [pw](double x) { return x / 100.0 * pw + 10; },
        [ph, maximum](double y) { return y / maximum * ph + 10; });
}
} // namespace

// Draws from back to front: background, grid, reference curves, measured curve with its markers,
// then frame, ticks and labels. Later layers cover earlier ones, so the order of the blocks
// matters. Heights are divided by the value from GetTVIScaleMaximum, which therefore has to be
// above zero.
void VhAppPrtrTestWindow::DrawTVIGraph(VhDocWriter* writer, int32_t channel, double w,
                                       double h) const
{
    const double pw = w - 10;
    const double ph = h - 10;
    const int32_t maximum = GetTVIScaleMaximum(-1);
    const VhString name = VhGetChannelName(channel);
    writer->SaveState();
    writer->SetOption("LineWidth", "0.3");
    writer->BeginGraphic(w, h, -1, -4);
    writer->SetOption("Color", InkValueColorText(VhGetBackgroundColor(name)));
    writer->FillRect(10, 10, pw, ph);
    writer->SetOption("Color", "220 220 220");
    writer->SetOption("LineWidth", "0.1");
    for (int32_t i = 0; i <= 10; ++i)
    {
        const double x = i * 10 / 100.0 * pw + 10;
        writer->Move(x, 10);
        writer->Line(x, h);
    }
    // Stops short of maximum, because the frame draws the line at the top edge. The cast is
    // needed: i / maximum on two integers would be 0 for all these lines.
    for (int32_t i = 0; i < maximum; i += 5)
    {
        const double y = static_cast<double>(i) / maximum * ph + 10;
        writer->Move(10, y);
        writer->Line(w, y);
    }
    // Cuts off curve parts above maximum or below zero, which would otherwise run over the labels.
    // The clip ends before the axes are drawn, as their ticks and numbers lie outside the plot
    // area.
    writer->BeginClip(10, 10, pw, ph);
    writer->SetOption("Color", "196 196 196");
    for (const VhToneValueCurves* curves : {&m_OptimumTVI, &m_UpperTVI, &m_LowerTVI})
        if (curves->HasData()) InkValueDrawCurve(writer, *curves, channel, pw, ph, maximum);
    writer->SetOption("Color", InkValueColorText(VhGetCurveColor(name)));
    if (m_MeasuredTVI.HasData())
    {
        InkValueDrawCurve(writer, m_MeasuredTVI, channel, pw, ph, maximum);
        const VhVector nominal = m_MeasuredTVI.GetVector(channel);
        // Marks the channel's nominal values with 2 by 2 squares; taking 1 off x and y centres
        // them on the curve. Values at or beyond 0 and 100 % get no marker.
        for (int32_t i = 0; i < nominal.GetSize(); ++i)
        {
            const double v = nominal[i];
            if (v <= 0 || v >= 100) continue;
            const double x = v / 100.0 * pw + 10;
            const double y = m_MeasuredTVI.GetTVI(channel, v) / maximum * ph + 10;
            writer->FillRect(x - 1, y - 1, 2, 2);
        }
    }
    writer->EndClip();
    writer->SetOption("Color", "0 0 0");
    writer->SetOption("Font", "sans-serif");
    writer->SetOption("TextSize", "6");
    writer->SetOption("Align", "Center");
    writer->DrawRect(10, 10, pw, ph);
    for (int32_t i = 0; i <= 10; ++i)
    {
        const double x = i * 10 / 100.0 * pw + 10;
        writer->Move(x, 10);
        writer->Line(x, 8);
        writer->DrawText(VhString::Format("%d", i * 10), x, 0);
    }
    writer->SetOption("Align", "Right");
    for (int32_t i = 0; i <= maximum; ++i)
    {
        const double y = static_cast<double>(i) / maximum * ph + 10;
        writer->Move(10, y);
        writer->Line(8, y);
        if (i % 5 == 0) writer->DrawText(VhString::Format("%d", i), 7, y - 2);
    }
    writer->SetOption("Color", "0 0 0");
    writer->DrawRect(10, 10, pw, ph);
    writer->SaveState();
    writer->SetOption("Align", "Center");
    writer->DrawText(VhTranslateText("Ink Value (%)", "Ink Value (%)"),
                     static_cast<int32_t>(pw / 2 + 10), -6);
    writer->RestoreState();
    writer->SaveState();
    writer->SetOption("Align", "Center");
    writer->SetOption("Rotate", "90");
    writer->DrawText(VhTranslateText("Tone Value Increase", "Tone Value Increase"), -2,
                     static_cast<int32_t>(ph / 2 + 10));
    writer->RestoreState();
    writer->EndGraphic(0);
    writer->RestoreState();
}

// A device type of 0 yields zero channels, so the section then has its heading but no graphs. Each
// channel gets an area 200 wide for the graph and one 280 wide for its name and table.
void VhAppPrtrTestWindow::WriteTVISection(VhDocWriter* writer) const
{
    writer->Heading(VhTranslateText("TVITitle", "Tone Value Increase"), true, false, true);
    const VhColorType type = m_MeasuredDevice.GetType();
    const int32_t channels = type ? VhColorTypeChannels(type) : 0;
    for (int32_t i = 0; i < channels; ++i)
    {
        writer->BeginArea(200, 140, -2, -4);
        DrawTVIGraph(writer, i, 200, 150);
        writer->EndArea(0);
        writer->BeginArea(280, 140, -3, -4);
        // Restored before WriteTVITable, so that the bold type stays with the channel name.
        writer->SaveState();
        writer->Text("\n");
        writer->SetOption("Bold", "1");
        const VhString name = VhColorChannelName(type, i, 0);
        writer->Text(VhTranslateText(name, name));
        writer->Text("\n\n");
        writer->RestoreState();
        WriteTVITable(writer, i);
        writer->EndArea(2);
        writer->Text("\n");
    }
    if (!VhIsSpectralColorType(m_MeasuredValues.GetType()))
    {
        writer->Text("\n");
        writer->SaveState();
        writer->SetOption("TextSize", "8");
        writer->Text(VhTranslateText("TVIXYZWarning",
                                     "Tone value calculation is based on colorimetric "
                                     "measurement data."));
        writer->RestoreState();
    }
}

// The cells carry no row or column, so a row has to supply exactly 12 of them, one label and 11
// steps. With four channels, header and values take 60 cells; the polarisation note is the 61st
// and so starts a new row.
void VhAppPrtrTestWindow::WriteInkValueTableByChannel(VhDocWriter* writer, int32_t channels) const
{
    writer->SaveState();
    writer->SetOption("CellWidths", "150");
    writer->BeginTable(12);
    writer->TableCell(VhTranslateText("Ink Value", "Ink Value"));
    for (int32_t j = 0; j < kInkValueSteps; ++j)
        writer->TableCell(InkValueStepLabel(j));
    for (int32_t c = 0; c < channels; ++c)
    {
        writer->TableCell(InkValueChannelLabel(c));
        for (int32_t j = 0; j < kInkValueSteps; ++j)
            writer->TableCell(FormatTVI(c, j));
    }
    if (UsesPolarisationFactors())
        writer->TableCell(
            VhTranslateText("Polarisationfactor was used!", "Polarisationfactor was used!"));
    writer->EndTable();
    writer->RestoreState();
}

// The same values turned round: a row is one step, made of its label and one cell for each
// channel, so four channels give rows of 5 cells.
void VhAppPrtrTestWindow::WriteInkValueTableByStep(VhDocWriter* writer, int32_t channels) const
{
    writer->SaveState();
    writer->SetOption("CellWidths", "150");
    writer->BeginTable(channels + 1);
    writer->TableCell(VhTranslateText("Ink Value", "Ink Value"));
    for (int32_t c = 0; c < 4; ++c)
        writer->TableCell(InkValueChannelLabel(c));
    for (int32_t j = 0; j < kInkValueSteps; ++j)
    {
        writer->TableCell(InkValueStepLabel(j));
        for (int32_t c = 0; c < channels; ++c)
            writer->TableCell(FormatTVI(c, j));
    }
    writer->EndTable();
    writer->RestoreState();
}

void VhAppPrtrTestWindow::WriteInkValueTextByStep(VhDocWriter* writer, int32_t channels,
                                                  const VhString& separator) const
{
    writer->SaveState();
    VhString header = VhTranslateText("Ink Value", "Ink Value");
    for (int32_t c = 0; c < 4; ++c)
        header += separator + InkValueChannelLabel(c);
    writer->Text(header + "\n");
    for (int32_t j = 0; j < kInkValueSteps; ++j)
    {
        VhString line = InkValueStepLabel(j) + separator;
        // The label already brings a separator, so the first value gets none before it and the
        // line has none at its end. With ";" and two channels a line has the form 20%;a;b.
        for (int32_t c = 0; c < channels; ++c)
            line += (c > 0 ? separator : VhString("")) + FormatTVI(c, j);
        writer->Text(line + "\n");
    }
    if (UsesPolarisationFactors())
        writer->Text(
            VhTranslateText("Polarisationfactor was used!", "Polarisationfactor was used!") + "\n");
    writer->RestoreState();
}

void VhAppPrtrTestWindow::WriteInkValueTextByChannel(VhDocWriter* writer, int32_t channels,
                                                     const VhString& separator) const
{
    writer->SaveState();
    VhString header = VhTranslateText("Ink Value", "Ink Value");
    for (int32_t j = 0; j < kInkValueSteps; ++j)
        header += separator + InkValueStepLabel(j);
    writer->Text(header + "\n");
    for (int32_t c = 0; c < channels; ++c)
    {
        VhString line = InkValueChannelLabel(c) + separator;
        // Joined as in WriteInkValueTextByStep; label and 11 steps make 12 fields, as many as the
        // header has.
        for (int32_t j = 0; j < kInkValueSteps; ++j)
            line += (j > 0 ? separator : VhString("")) + FormatTVI(c, j);
        writer->Text(line + "\n");
    }
    if (UsesPolarisationFactors())
        writer->Text(
            VhTranslateText("Polarisationfactor was used!", "Polarisationfactor was used!") + "\n");
    writer->RestoreState();
}
