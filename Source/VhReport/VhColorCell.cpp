#include "VhColorCell.h"

#include "VhColors.h"
#include "VhXMLWriter.h"

void VhWriteColorCell(VhDocWriter* writer, const VhVector& color)
{
    const VhColorType type = color.GetType();
    const bool nColor = VhIsNColorType(type);
    const int32_t n = color.GetSize();
    if (writer->CastTo("VhXMLWriter"))
    {
        writer->SetOption("XML.CellName",
                          (nColor ? VhString("MC") : VhColorTypeName(type)) + "ColorSpace");
        if (nColor) writer->SetOption("XML.AttList", VhXMLAttribute("name", VhColorTypeName(type)));
        writer->BeginTableCell();
        for (int32_t i = 0; i < n; ++i)
        {
            writer->SetOption("XML.TagName", VhColorChannelName(type, i, nColor ? 2 : 1));
            // The XML writer keeps no element per channel: a blank keeps the values apart.
            writer->Text(VhString::Format(i == 0 ? "%.2f" : " %.2f", color.GetValue(i)));
        }
        writer->EndTableCell();
        return;
    }
    VhString text;
    for (int32_t i = 0; i < n; ++i)
        text += VhString::Format(i == 0 ? "%.0f" : " / %.0f", color.GetValue(i));
    writer->TableCell(text);
}
