/*
 * Writes the report section that compares the Lab volume of the tested profile's gamut with sRGB,
 * AdobeRGB and, where one is set and suitable, a reference profile. Each color space is first
 * turned into a transform to Lab or the profile's PCS, and a hull is calculated from that. The
 * tested hull is built once and shared by all rows, since each percentage is relative to its
 * volume. The table options have to be set before the table begins, and the saved writer state is
 * restored at the end.
 */
#include "VhICCOutputProfileTest.h"

#include "VhAddRGBTrafo.h"
#include "VhColors.h"
#include "VhGamut.h"
#include "VhRenderingIntent.h"
#include "VhXMLWriter.h"

namespace
{
// The standard RGB spaces the gamut is compared with.
constexpr int32_t kGamutVolumeAdobeRGB = 2;
constexpr int32_t kGamutVolumeSRGB = 3;

// The hull is calculated before the function returns, so the caller may release the transform
// right afterwards. The pointer takes over the reference made by new.
VhObjectPtr<VhGamut> GamutVolumeHull(VhTrafo* trafo)
{
    VhObjectPtr<VhGamut> hull(new VhGamut, true);
    hull->Calculate(trafo, 0);
    return hull;
}

// Intent 3 is absolute colorimetric, the same one the table names in its head and its XML
// attribute; change them together.
VhObjectPtr<VhGamut> GamutVolumeProfileHull(VhICCProfile& profile)
{
    const VhObjectPtr<VhTrafo> trafo(profile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                                     true);
    return GamutVolumeHull(trafo.Get());
}

VhString GamutVolumePercent(double value)
{
    return VhString::Format("%6.1f%%", value);
}
} // namespace

void VhICCOutputProfileTest::WriteGamutVolume()
{
    m_Writer->BeginBlock(VhString());
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Gamut Volume\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("This table shows the gamut size in Lab and compares it to some standard color "
                   "spaces.\n\n");
    m_Writer->Text("\n");
    // Alignment, widths and XML cell names each hold five entries, matching the five columns. The
    // widths add up to 220 + 4 * 70 = 500.
    m_Writer->SetOption("CellAlign", "Left Center Center Center Center");
    m_Writer->SetOption("CellWidths", "220 70 70 70 70");
    m_Writer->SetOption("XML.TableName", "GamutVolume");
    m_Writer->SetOption("XML.AttList", VhXMLAttribute("rendering_intent", "AbsoluteColorimetric"));
    m_Writer->SetOption("XML.EntryName", "GamutVolumeEntry");
    m_Writer->SetOption("XML.CellNames", "None LabVolume Match Intersection Union");
    m_Writer->SetOption("XML.Flags", "12");
    m_Writer->ApplyStyle("Table");
    m_Writer->BeginTable(5);
    const VhVector headText(3, VhColorTypeRGB, 242.0, 242.0, 242.0);
    const VhVector headCell(3, VhColorTypeRGB, 64.0, 64.0, 64.0);
    for (const char* head : {VhRenderingIntentName(3), "Lab-Volume", "%", "Intersection", "Union"})
        m_Writer->ColoredTableCell(head, headText, headCell);

    const VhObjectPtr<VhGamut> tested = GamutVolumeProfileHull(m_Profile);
    // Writes one row of five cells. With an own volume of 400000, another of 800000 and an
    // intersection of 380000, the union is 820000 and the row shows 200.0%, 95.0% and 205.0%.
    const auto compare = [&](const VhGamut* other, const VhString& name, bool path)
    {
        double volume = 0;
        double intersection = 0;
        double unionVolume = 0;
        const double own = tested->GetVolume(other, &volume, &intersection, &unionVolume);
        // An empty or degenerate tested gamut would otherwise cause a division by zero.
        const double divisor = own > 1 ? own : 1;
        m_Writer->SetOption("XML.Entry.AttList", VhXMLAttribute("name", name));
        if (path)
        {
            m_Writer->BeginTableCell();
            m_Writer->ShortenPath(name, -1);
            m_Writer->EndTableCell();
        }
        else
            m_Writer->TableCell(name);
        m_Writer->TableCell(VhString::Format("%9.0f", volume));
        m_Writer->TableCell(GamutVolumePercent(volume * 100 / divisor));
        m_Writer->TableCell(GamutVolumePercent(intersection * 100 / divisor));
        m_Writer->TableCell(GamutVolumePercent(unionVolume * 100 / divisor));
    };
    const auto standard = [](int32_t space)
    {
        const VhObjectPtr<VhTrafo> trafo(
            new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, space), true);
        return GamutVolumeHull(trafo.Get());
    };
    // Kept in a variable because it is needed twice, for the tested profile's own row and for the
    // sRGB row.
    const VhObjectPtr<VhGamut> srgb = standard(kGamutVolumeSRGB);

    VhString description;
    m_Profile.GetDescription(description);
    m_Writer->SetOption("XML.Entry.AttList", VhXMLAttribute("name", description));
    m_Writer->SetOption("Color", "RGB 0 0 0");
    m_Writer->SetOption("TableCellColor", "255 242 224");
    m_Writer->BeginTableCell();
    m_Writer->ShortenPath(description, -1);
    m_Writer->EndTableCell();
    // The return value is the tested gamut's own volume, the figure that compare divides by; sRGB
    // only serves as the required partner here.
    m_Writer->TableCell(VhString::Format("%9.0f", tested->GetVolume(srgb.Get())));
    m_Writer->TableCell(GamutVolumePercent(100));
    m_Writer->TableCell("-");
    m_Writer->TableCell("-");
    m_Writer->SetOption("TableCellColor", "255 255 255");
    compare(srgb.Get(), "sRGB", false);
    // The temporary hull lives until the end of the full expression, so the raw pointer stays
    // valid throughout the call.
    compare(standard(kGamutVolumeAdobeRGB).Get(), "AdobeRGB", false);
    if (m_ReferenceSpec.HasFileName())
    {
        // A reference gets a row only if it has more than one device channel, a CIE connection
        // space and is no named color profile. Otherwise the row is left out without a message.
        VhICCProfile reference;
        reference.ReadFile(m_ReferenceSpec, VhICCReadAll);
        const VhICCHeader& header = reference.GetHeader();
        if (VhColorTypeChannels(VhColorType(header.colorSpace)) > 1 &&
            VhIsCIEColorType(VhColorType(header.pcs)) && header.deviceClass != VhICCClassNamedColor)
            compare(GamutVolumeProfileHull(reference).Get(), m_ReferenceSpec.GetBaseName(), true);
    }
    m_Writer->EndTable();
    m_Writer->Text("\n");
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}
