/*
 * Writes the parts of the report that consist of tables: profile information, colorants, spider
 * web points and the test statistic. The same calls serve page and XML output, so layout options
 * and XML names are set side by side before the cells they apply to. WriteHeader has to come
 * first, because it loads m_Profile, which the colorant table and the link checks query. The
 * statistic takes finished results from the test runner and passes them to free functions, which
 * write a key and a value per test for a page or a structured entry for XML.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColorCell.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhICCProfileTest.h"
#include "VhICCTagNumeric.h"
#include "VhTestResult.h"
#include "VhTrafo.h"
#include "VhXMLWriter.h"

#include <cstdlib>

namespace
{
// Other writers make the cast return null. The answer decides whether XML-only data is written and
// whether page-only title rows are left out.
bool IsTablesXMLWriter(VhDocWriter* writer)
{
    return writer->CastTo("VhXMLWriter") != nullptr;
}

// The lines that explain the statistic of a printer profile.
constexpr const char* kStatisticExplanations[] = {
    "The statistic tests the profile integrity and some profile properties.\n",
    "The profile integrity indicates how precise a profile converts between the color spaces. The "
    "integrity values show as average and maximum deviations.\n",
    "The DCS to PCS statistic shows how precise the profile matches the measurement data and "
    "should be very low.\n",
    "The black point DCS for RGB profiles should be low or 0/0/0\n",
    "The black point DCS for CMYK+ profiles should match the allowed total amount of ink.\n",
    "The black point PCS should be dark and approximately neutral.\n",
    "The white point DCS should match the device white point.\n",
    "The white point PCS should match Lab-White.\n"};

// An axis is a hue in degrees. The single channels sit at 240, 0 and 120, and a pair lies halfway
// between its two: channels 1 and 2 at (240 + 360) / 2 = 300.
struct SpiderWebAxis
{
    const char* name;
    double hue;
};
constexpr SpiderWebAxis kSpiderWebAxes[] = {{"Channel 1", 240}, {"Channel 1+2", 300},
                                            {"Channel 2", 0},   {"Channel 2+3", 60},
                                            {"Channel 3", 120}, {"Channel 1+3", 180}};
// Percentages, used as the HSV saturation at full value. Six axes with seven steps make 42 points,
// and step 0 is the same white on each axis.
constexpr int32_t kSpiderWebSaturations[] = {0, 10, 25, 50, 75, 90, 100};

// The XML flags of a result entry, with bit 8 set or cleared.
VhString StatisticFlags(const VhString& saved, bool withEight)
{
    // Empty text reads as 0, so it becomes "8" with the bit and "0" without it.
    const long flags = std::atol(saved.CStr());
    // Other bits stay as they are: "5" with the bit gives "13", and "13" without it gives "5".
    return VhString::Format("%ld", withEight ? (flags | 8) : (flags & ~8L));
}
} // namespace

// Loads the profile into m_Profile as well as printing its header. Run tests a separate object, so
// without this read the later sections would have no profile data to work on.
void VhICCOutputProfileTest::WriteHeader()
{
    m_Profile.ReadFile(m_ProfileSpec, VhICCReadAll);
    const VhICCHeader header = m_Profile.GetHeader();

    m_Writer->SaveState();
    // The inner state holds just the centred title and date; the outer one lasts to the end of the
    // method and takes the table options with it.
    m_Writer->SaveState();
    m_Writer->SetOption("Align", "Center");
    m_Writer->Title("Profile-Test\n");
    m_Writer->Heading(m_Date + "\n", false, false, true);
    m_Writer->RestoreState();
    m_Writer->Text("\n\n\n");
    m_Writer->Heading("Profile Information\n", true, false, true);
    m_Writer->SetOption("CellAlign", "Left Left");
    // The column widths of the tables in these sections add up to 500.
    m_Writer->SetOption("CellWidths", "100 400");
    m_Writer->SetOption("XML.TableName", "ProfileInfo");
    m_Writer->SetOption("XML.EntryName", "ProfileInfoEntry");
    m_Writer->ApplyStyle("Table");
    m_Writer->BeginTable(2);
    // Writes the left cell and leaves the XML cell name at "Value" for the next one, so exactly
    // one value cell has to follow.
    const auto key = [this](const char* text)
    {
        m_Writer->SetOption("XML.CellName", "Key");
        m_Writer->TableCell(text);
        m_Writer->SetOption("XML.CellName", "Value");
    };
    // The cell is opened by hand because the writer itself puts the shortened path into it.
    const auto pathRow = [this, &key](const char* text, const VhString& path)
    {
        key(text);
        m_Writer->BeginTableCell();
        m_Writer->ShortenPath(path, -1);
        m_Writer->EndTableCell();
    };
    const auto textRow = [this, &key](const char* text, const VhString& value)
    {
        key(text);
        m_Writer->TableCell(value);
    };
    pathRow("Name", m_ProfileSpec.GetFileName());
    pathRow("Path", m_ProfileSpec.GetPath());
    textRow("Size", VhString::Format("%ld", long(header.size)));
    // The major version is the top byte and the minor one the upper half of the next byte:
    // 0x04200000 prints as 4.2. The lower half of that byte, the bug-fix digit, is dropped.
    textRow("Version",
            VhString::Format("%d.%d", int(header.version >> 24), int((header.version >> 20) & 15)));
    textRow("Class", VhString().SetFourCC(header.deviceClass));
    textRow("ColorSpace", VhString().SetFourCC(header.colorSpace));
    textRow("PCS", VhString().SetFourCC(header.pcs));
    textRow("Date",
            VhString::Format("%d-%02d-%02d %02d:%02d:%02d", header.date[0], header.date[1],
                             header.date[2], header.date[3], header.date[4], header.date[5]));
    textRow("Rendering", VhString::Format("%ld", long(header.renderingIntent)));
    textRow("Creator", VhString().SetFourCC(header.creator));
    m_Writer->EndTable();
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::WriteInkInfo()
{
    m_Writer->BeginBlock(VhString());
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Colorants Info\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("\n");
    m_Writer->SetOption("XML.Flags", "8");
    m_Writer->SetOption("XML.TableName", "ColorantInfo");
    m_Writer->SetOption("XML.EntryName", "Colorant");
    const uint32_t input = VhFourCC("clrt");
    const uint32_t output = VhFourCC("clot");
    // Outside the printer class the two tags describe the two sides of the profile, so both are
    // looked for and titled. A printer profile has its single table written without a title and
    // with the type "Unknown".
    if (m_Profile.GetHeader().deviceClass != VhICCClassPrinter)
    {
        // Kept in a variable because the blank line between the two tables is wanted only when the
        // first one was written.
        const bool hasInput = m_Profile.FindTag(input, true) != nullptr;
        if (hasInput)
        {
            // The attribute has to be in place before WriteInkTable begins the table it describes.
            m_Writer->SetOption("XML.AttList", VhXMLAttribute("type", "Input"));
            WriteInkTable(input, "Input Colorants");
        }
        if (m_Profile.FindTag(output, true))
        {
            if (hasInput) m_Writer->Text("\n");
            m_Writer->SetOption("XML.AttList", VhXMLAttribute("type", "Output"));
            WriteInkTable(output, "Output Colorants");
        }
    }
    else if (m_Profile.FindTag(input, true))
    {
        m_Writer->SetOption("XML.AttList", VhXMLAttribute("type", "Unknown"));
        WriteInkTable(input, VhString());
    }
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}

// Writes one row per colorant: name, Lab values and a swatch. A missing tag, or one of another
// type, counts as zero colorants and leaves a table without colorant rows.
void VhICCOutputProfileTest::WriteInkTable(uint32_t signature, const VhString& title)
{
    // In a device link the header's PCS field names the output device space, which cannot describe
    // a colorant's colour, so Lab is used instead.
    const VhColorType pcs =
        IsDeviceLink() ? VhColorTypeLab : VhColorType(m_Profile.GetHeader().pcs);
    VhICCTag* tag = m_Profile.FindTag(signature, true);
    auto* table =
        tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
    const int32_t count = table ? table->GetCount() : 0;

    m_Writer->SaveState();
    m_Writer->ApplyStyle("Table");
    m_Writer->SetOption("CellAlign", "Left Left");
    m_Writer->SetOption("CellWidths", "300 180 20");
    m_Writer->BeginTable(3);
    // The title takes a whole row, so two empty cells fill up the three columns. In XML that row
    // would look like a colorant, and the type attribute already tells the tables apart.
    if (!title.IsEmpty() && !IsTablesXMLWriter(m_Writer))
    {
        m_Writer->SaveState();
        m_Writer->SetOption("TableCellBorderV", "0");
        m_Writer->SetOption("TableCellBorderH", "1");
        m_Writer->TableCell(title);
        m_Writer->TableCell(VhString());
        m_Writer->TableCell(VhString());
        m_Writer->RestoreState();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const VhString name = table->GetName(i);
        const VhVector lab = VhConvertColor(VhColorTypeLab, table->GetPCSValue(i, pcs));
        m_Writer->TableCell(name);
        m_Writer->SetOption("XML.Entry.AttList", VhXMLAttribute("name", name));
        VhWriteColorCell(m_Writer, lab);
        // Lab can describe colours that RGB cannot hold, so the swatch colour is limited before it
        // is cut to whole numbers.
        VhVector rgb = VhConvertColor(VhColorTypeRGB, lab);
        VhLimitColor(rgb, 0);
        // Confines the fill colour to the swatch; otherwise the cells of the next row would take
        // it on.
        m_Writer->SaveState();
        m_Writer->SetOption("TableCellColor",
                            VhString::Format("%d %d %d", int(rgb[0]), int(rgb[1]), int(rgb[2])));
        m_Writer->TableCell(VhString());
        m_Writer->RestoreState();
    }
    m_Writer->EndTable();
    m_Writer->RestoreState();
}

// Samples the transform along the six axes for XML output and does nothing for other writers. It
// saves no state of its own: the XML names set here last until its caller WriteGamut restores the
// writer.
void VhICCOutputProfileTest::WriteSpiderWeb(VhTrafo* trafo, const VhString& intentText)
{
    if (!IsTablesXMLWriter(m_Writer)) return;
    m_Writer->SetOption("XML.TableName", "SpiderWeb");
    m_Writer->SetOption("XML.AttList", VhXMLAttribute("rendering_intent", intentText));
    m_Writer->SetOption("XML.EntryName", "SpiderWebPoint");
    m_Writer->BeginTable(3);
    for (const SpiderWebAxis& axis : kSpiderWebAxes)
        for (int32_t saturation : kSpiderWebSaturations)
        {
            // The point goes from HSV to the transform's source type, through the transform and on
            // to Lab. Hue 0 at 100 percent, for instance, is full red and is written as axis
            // "Channel 2", percentage 100.
            const VhVector hsv(3, VhColorTypeHSV, axis.hue, double(saturation), 100.0);
            const VhVector lab = VhConvertColor(
                VhColorTypeLab, trafo->Apply(VhConvertColor(trafo->GetSrcType(), hsv)));
            // Set before the first cell of the point, since it belongs to the whole entry of three
            // cells.
            m_Writer->SetOption(
                "XML.Entry.AttList",
                VhXMLAttribute("axis", axis.name) + " " +
                    VhXMLAttribute("percentage", VhString::Format("%d", saturation)));
            const char* cells[] = {"L", "A", "B"};
            for (int32_t c = 0; c < 3; ++c)
            {
                m_Writer->SetOption("XML.CellName", cells[c]);
                m_Writer->TableCell(VhString::Format("%.2f", lab[c]));
            }
        }
    m_Writer->EndTable();
}

// Reports what the runner has already measured; no test is started here, so Run has to finish its
// test passes before this section.
void VhICCOutputProfileTest::WriteStatistic(VhICCProfileTest& runner)
{
    m_Writer->BeginBlock(VhString());
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Profile Statistic\n", long(m_SectionCount)), true,
                      false, true);
    // The explanations speak of a device side and a connection space, which a device link does not
    // have.
    if (!IsDeviceLink())
        for (const char* line : kStatisticExplanations)
            m_Writer->Text(line);
    m_Writer->Text("\n");
    VhTestResult results;
    runner.GetResults(results);
    m_Writer->SetOption("CellAlign", "Left Left");
    m_Writer->SetOption("CellWidths", "220 280");
    m_Writer->ApplyStyle("Table");
    m_Writer->SetOption("XML.TableName", "ProfileStatistic");
    m_Writer->BeginTable(2);
    WriteTestResultRows(results, m_Writer);
    m_Writer->EndTable();
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}

void WriteTestResultRows(VhTestResult& results, VhDocWriter* writer)
{
    const bool xml = IsTablesXMLWriter(writer);
    for (int32_t i = 0; i < results.GetTestCount(); ++i)
    {
        const VhString name = results.GetTestName(i);
        if (xml)
        {
            // XML gets the raw test data instead of the readable text built below.
            WriteTestResultXML(results.GetTestData(name), writer);
            continue;
        }
        // An error text takes precedence over the result, since a test that broke off has no value
        // worth printing.
        VhString text = results.GetErrorText(name);
        if (text.IsEmpty())
        {
            text = results.GetResultText(name);
            // "OK" and "Failed" are verdicts already. A measured value says nothing about the
            // outcome, so a failed "7.5" becomes "7.5 (Failed)".
            if (text != "OK" && text != "Failed" && !results.GetSuccess(name)) text += " (Failed)";
        }
        WriteStatisticRow(name, text, writer);
    }
}

void WriteStatisticRow(const VhString& name, const VhString& text, VhDocWriter* writer)
{
    writer->SetOption("XML.EntryName", "ProfileStatisticEntry");
    writer->SetOption("XML.CellName", "Key");
    writer->TableCell(name);
    writer->TableCell(text);
}

// Writes one test as XML. The shape follows from the first key found, in the order Values,
// ColorValues, PerChannelInfo; a test with none of them writes no cells, and a null test is
// skipped.
void WriteTestResultXML(const VhDataBase* test, VhDocWriter* writer)
{
    if (!test) return;
    // An intent of -1 means that the test has none. The attribute is then set to empty text rather
    // than left alone, so that the intent of the test before does not stick to this entry.
    writer->SetOption("XML.Entry.AttList",
                      test->HasKey("RI") && test->GetLong("RI", -1) != -1
                          ? VhXMLAttribute("rendering_intent", test->GetString("RI", VhString()))
                          : VhString());
    const VhString saved = writer->GetOption("Flags", VhString());
    const VhString tagName = test->GetString("TagName", VhString());
    if (test->HasKey("Values"))
    {
        const VhDataBase* values = test->GetSubDataBase("Values");
        // Leaves before flags and names are touched, as the other two shapes do when their data is
        // not a sub-database.
        if (!values) return;
        writer->SetOption("XML.Flags", StatisticFlags(saved, true));
        writer->SetOption("XML.EntryName", tagName);
        writer->TableCell(VhString());
        writer->SetOption("XML.CellName", "Values");
        writer->BeginTableCell();
        for (int32_t i = 0; i < values->GetCount(); ++i)
        {
            // The key becomes the element name for the text that follows, so the name has to be
            // set anew for each value.
            writer->SetOption("XML.CellName", values->GetKeyAt(i));
            writer->Text(values->GetValueAt(i));
        }
        writer->EndTableCell();
        writer->SetOption("XML.Flags", saved);
    }
    else if (test->HasKey("ColorValues"))
    {
        const VhDataBase* values = test->GetSubDataBase("ColorValues");
        if (!values) return;
        writer->SetOption("XML.EntryName", tagName);
        // A named result goes into the first cell with bit 8 cleared; without one the bit is set
        // and the cell stays empty.
        if (values->HasKey("Result"))
        {
            writer->SetOption("XML.Flags", StatisticFlags(saved, false));
            writer->SetOption("XML.CellName", values->GetString("Result/Name", VhString()));
            writer->TableCell(values->GetString("Result/Value", VhString()));
        }
        else
        {
            writer->SetOption("XML.Flags", StatisticFlags(saved, true));
            writer->TableCell(VhString());
        }
        // The vector gets its length and type from the named colour space before Parse fills it
        // from the text.
        VhVector color(
            VhColorTypeChannels(VhColorTypeFromName(values->GetString("ColorSpace", VhString()))),
            VhColorTypeFromName(values->GetString("ColorSpace", VhString())));
        color.Parse(values->GetString("Vector", VhString()));
        VhWriteColorCell(writer, color);
        for (int32_t i = 0; i < values->GetCount(); ++i)
        {
            const VhString key = values->GetKeyAt(i);
            // The vector and its colour space went out with the colour cell, and nested blocks
            // such as Result hold no plain text of their own. What is left are simple extra
            // values.
            if (key == "Vector" || key == "ColorSpace" || values->GetSubDataBaseAt(i)) continue;
            writer->SetOption("XML.CellName", key);
            writer->Text(values->GetValueAt(i));
        }
        writer->SetOption("XML.Flags", saved);
    }
    else if (test->HasKey("PerChannelInfo"))
    {
        const VhDataBase* channels = test->GetSubDataBase("PerChannelInfo");
        if (!channels) return;
        writer->SetOption("XML.Flags", StatisticFlags(saved, true));
        writer->SetOption("XML.EntryName", tagName);
        writer->TableCell(VhString());
        if (channels->GetCount() > 0)
        {
            writer->SetOption("XML.CellName", channels->GetKeyAt(0));
            writer->BeginTableCell();
            if (const VhDataBase* first = channels->GetSubDataBaseAt(0))
                for (int32_t i = 0; i < first->GetCount(); ++i)
                {
                    writer->SetOption("XML.TagName", first->GetKeyAt(i));
                    writer->Text(first->GetValueAt(i));
                }
            writer->EndTableCell();
        }
        writer->SetOption("XML.Flags", saved);
    }
}
