/*
 * Writes the tone-value increases of one ink channel as tables, and draws them as a curve.
 * VhWriteToneValueTables checks the channel, fills one VhToneValueTable and has
 * VhWriteToneValueTable write it once for XML, or once per group of 13 values elsewhere, changing
 * the table index and column count between calls. The writer's options carry layout and XML names,
 * so they are set between SaveState and RestoreState.
 */
#include "VhToneValueTable.h"

#include "VhDensity.h"
#include "VhDocWriter.h"
#include "VhLanguage.h"
#include "VhXMLWriter.h"

#include <algorithm>

namespace
{
// Values in a table of a paged report: as many as fit across a page beside the label column.
constexpr int32_t kValuesPerTable = 13;

VhString Label(const char* key, const char* text, bool translate)
{
    return translate ? VhLanguage::GetInstance()->Translate(key, text) : VhString(text);
}
} // namespace

void VhWriteToneValueTable(VhDocWriter* writer, const VhToneValueTable& table, bool translate)
{
    writer->SetOption("XML.TableName", "TVITable");
    writer->SetOption("XML.EntryName", "TVIEntry");
    // 10 contains bit 8, the flag by which an extended XML row leaves out its first cell, here the
    // label.
    writer->SetOption("XML.Flags", "10");
    VhString attributes = VhXMLAttribute("color", table.channelName);
    if (!table.solidDensity.IsEmpty())
        attributes += " " + VhXMLAttribute("solid_density", table.solidDensity) + " " +
                      VhXMLAttribute("density_mode", table.densityMode);
    writer->SetOption("XML.AttList", attributes);
    writer->BeginTable(table.columns);
    static const char* const labels[] = {"Tone Value", "Tone Value Increase", "Optimum"};
    static const char* const cellNames[] = {"ToneValue", "ToneValueIncrease", "Reference"};
    // A table that claims 3 rows but has no reference is held to 2, so the third row never
    // dereferences a null pointer.
    const int32_t rows = std::min(table.rows, table.reference ? 3 : 2);
    for (int32_t row = 0; row < rows; ++row)
    {
        writer->TableCell(Label(labels[row], labels[row], translate));
        for (int32_t column = 1; column < table.columns; ++column)
        {
            // Columns count from 1 because column 0 is the label, which also skips the paper value
            // at index 0. Table 0 reads values 1 to 13, and table 1 starts at 13 * 1 + 1 = 14.
            const double t = table.toneValues.GetValue(kValuesPerTable * table.tableIndex + column);
            writer->SetOption("XML.CellName", cellNames[row]);
            if (row == 0)
                writer->TableCell(VhString::Format("%.2f%%", t));
            else
            {
                const VhToneValueCurves& curves = row == 1 ? table.measured : *table.reference;
                writer->TableCell(VhString::Format("%.2f", curves.GetTVI(table.channel, t)));
            }
        }
    }
    writer->EndTable();
}

bool VhWriteToneValueTables(VhDocWriter* writer, const VhToneValueCurves& measured,
                            const VhToneValueCurves* reference, const VhVector& channelColor,
                            int32_t channel, const VhRefArray<VhString>& channelNames,
                            const VhRefArray<VhVector>& solidDensities, uint32_t flags)
{
    const VhVector toneValues = measured.GetVector(channel);
    // Paper and solid are left out, so 3 values are the least that leave one to show.
    if (toneValues.GetSize() < 3) return false;
    // A reference without the channel fails here, before anything is written.
    if (reference) reference->GetVector(channel);
    const bool translate = (flags & VhToneValueTranslate) != 0;
    VhToneValueTable table;
    table.channel = channel;
    table.channelName = channelNames.GetAt(channel);
    if (solidDensities.GetCount() > 0)
        solidDensities.GetAt(channel).Format(table.solidDensity, "%.2f ");
    table.densityMode = VhDensityStatusName(VhGetDensityStatus());
    table.rows = reference ? 3 : 2;
    table.valuesPerTable = kValuesPerTable + 1;
    table.toneValues = toneValues;
    table.measured = measured;
    table.reference = reference;
    const int32_t n = toneValues.GetSize() - 2;

    // The options set below must not reach what the caller writes next, so the state is restored
    // on the normal path and on an exception.
    writer->SaveState();
    try
    {
        writer->SetOption("TextSize", "8");
        VhVector tint(channelColor);
        // Detaches the copy before it is changed, so that the caller's channelColor keeps its
        // values.
        tint.Unshare();
        // Moves each component nine tenths of the way to white: 55 becomes 55 + 0.9 * 200 = 235.
        for (int32_t i = 0; i < tint.GetSize(); ++i)
            tint[i] += 0.9 * (255.0 - tint[i]);
        VhString cellColor;
        writer->SetOption("TableCellColor", tint.Format(cellColor));
        writer->SetOption("CellWidths", "90 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30");
        if (writer->CastTo("VhXMLWriter"))
        {
            // The table index is still 0, so the single XML table reads the inner values 1 to n in
            // one go.
            table.columns = n + 1;
            VhWriteToneValueTable(writer, table, translate);
        }
        else
        {
            writer->StyledText(table.channelName, "Bold", "1", "TextSize", "10");
            if (!table.solidDensity.IsEmpty())
                writer->StyledText(" (" + Label("TVISolidDensity", "Solid Density", translate) +
                                       "/" + table.densityMode + " = " + table.solidDensity + ")",
                                   "Bold", "1", "TextSize", "8");
            writer->StyledText("\n", "TextSize", "10");
            // Rounds up: 30 inner values give (30 + 12) / 13 = 3 tables, with 14, 14 and 5 columns
            // including the label.
            const int32_t tables = (n + kValuesPerTable - 1) / kValuesPerTable;
            for (int32_t k = 0; k < tables; ++k)
            {
                if (k > 0) writer->StyledText("\n", "TextSize", "4");
                table.tableIndex = k;
                table.columns = std::min(kValuesPerTable, n - kValuesPerTable * k) + 1;
                VhWriteToneValueTable(writer, table, translate);
            }
            writer->NewLine();
        }
    }
    catch (...)
    {
        writer->RestoreState();
        throw;
    }
    writer->RestoreState();
    return true;
}

void VhDrawToneValueCurve(VhDocWriter* writer, const VhToneValueCurves& curves, int32_t channel,
                          const std::function<double(double)>& x,
                          const std::function<double(double)>& y)
{
    for (int32_t value = 0; value < 100; ++value)
    {
        const double px = x(value);
        const double py = y(curves.GetTVI(channel, value));
        if (value == 0)
            writer->Move(px, py);
        else
            writer->Line(px, py);
    }
}
