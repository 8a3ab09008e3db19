/*
 * Records the calls VhWriteToneValueTables makes and checks them against curves computed from a
 * formula. Curves builds the measured and the reference input, Tables and Texts turn the records
 * back into cells and text, and the tests compare these with figures worked out again from the
 * formula. The last test sends such input through VhXMLWriter and reads the saved file with
 * xmllint. The curves sit in channel 1, so the name and densities that belong to them are at index
 * 1.
 */
#include "VhDensity.h"
#include "VhDocWriterRecorder.h"
#include "VhToneValueTable.h"
#include "VhXMLWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A dot gain of 15 % at half tone that falls to 0 at paper and solid.
double Gain(double t)
{
    // At t = 50 this is 0.006 * 50 * 50 = 15, and one factor is zero at either end.
    return 0.006 * t * (100.0 - t);
}

// Channel 1 of the record holds count tone values from 0 to 100 %; channel 0 is left empty.
VhToneValueCurves Curves(int32_t count, double scale = 1.0)
{
    VhVector nominal(count), gains(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Even spacing from 0 to 100, so count must be at least 2. With 11 values the step is 10
        // %, with 29 it is 100 / 28. A scale of 0.5 gives a reference with half the gain at each
        // point.
        nominal[i] = 100.0 * i / (count - 1);
        gains[i] = scale * Gain(nominal[i]);
    }
    VhToneValueCurves curves;
    curves.SetChannel(1, nominal, gains);
    return curves;
}

VhRefArray<VhString> Names()
{
    VhRefArray<VhString> names(2);
    names[0] = "Cyan";
    names[1] = "Magenta";
    return names;
}

const VhVector kMagenta(3, VhColorTypeRGB, 230.0, 0.0, 126.0);

// One table as a flat list: with c columns, cell j of row r is at r * c + j.
struct ToneValueTableTable
{
    int32_t columns = 0;
    // The texts of its cells, row by row.
    std::vector<std::string> cells;
};

// The tables among the recorded calls.
std::vector<ToneValueTableTable> Tables(const VhDocWriterRecorder& recorder)
{
    std::vector<ToneValueTableTable> tables;
    // Only Text records between BeginTable and EndTable count as cells, which keeps the heading
    // out. The index arithmetic in the tests relies on one Text record for each cell.
    bool inTable = false;
    for (int32_t i = 0; i < recorder.GetCallCount(); ++i)
    {
        VhString tag, a[6];
        recorder.GetRecord(i, tag, a[0], a[1], a[2], a[3], a[4], a[5]);
        if (tag == "BeginTable")
        {
            tables.push_back({a[0].ToLong(), {}});
            inTable = true;
        }
        else if (tag == "EndTable")
            inTable = false;
        else if (inTable && tag == "Text")
            tables.back().cells.push_back(FromVh(a[0]));
    }
    return tables;
}

std::vector<std::string> Texts(const VhDocWriterRecorder& recorder)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < recorder.GetCallCount(); ++i)
    {
        VhString tag, a[6];
        recorder.GetRecord(i, tag, a[0], a[1], a[2], a[3], a[4], a[5]);
        if (tag == "Text") texts.push_back(FromVh(a[0]));
    }
    return texts;
}

// xmllint ends its result with a line feed, which the expected strings include.
std::string XPath(const std::filesystem::path& file, const std::string& xpath)
{
    return ToolOutput("xmllint --xpath " + VhQuoted(xpath) + " " + VhQuoted(file.string()));
}
} // namespace

TEST(VhToneValueTable, InnerValuesSplitIntoTablesOfThirteen)
{
    struct Row
    {
        const char* name;
        int32_t toneValues;
        bool reference;
        std::vector<int32_t> valuesPerTable;
    };
    // Paper and solid, the first and last value, are not shown: 29 values leave 27, which split
    // into 13, 13 and 1.
    const std::vector<Row> rows = {
        {"11 values: one table of 9", 11, false, {9}},
        {"15 values: one full table", 15, false, {13}},
        {"29 values: 13, 13 and 1", 29, false, {13, 13, 1}},
        {"with a reference a third row", 29, true, {13, 13, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhToneValueCurves measured = Curves(row.toneValues);
        const VhToneValueCurves reference = Curves(row.toneValues, 0.5);
        VhDocWriterRecorder recorder;
        ASSERT_TRUE(VhWriteToneValueTables(&recorder, measured,
                                           row.reference ? &reference : nullptr, kMagenta, 1,
                                           Names(), {}, 0));
        const std::vector<ToneValueTableTable> tables = Tables(recorder);
        ASSERT_EQ(tables.size(), row.valuesPerTable.size());
        const int32_t rowCount = row.reference ? 3 : 2;
        // Index of the first tone value in the current table. It starts at 1 to pass over paper
        // and grows by the size of each table, so with 29 values the second table starts at 14,
        // which is 100 * 14 / 28 = 50 %.
        int32_t first = 1;
        for (size_t k = 0; k < tables.size(); ++k)
        {
            const ToneValueTableTable& table = tables[k];
            // One column more than there are values, for the row labels.
            const int32_t columns = row.valuesPerTable[k] + 1;
            ASSERT_EQ(table.columns, columns);
            ASSERT_EQ(table.cells.size(), size_t(columns * rowCount));
            EXPECT_EQ(table.cells[0], "Tone Value");
            EXPECT_EQ(table.cells[size_t(columns)], "Tone Value Increase");
            if (row.reference)
            {
                EXPECT_EQ(table.cells[size_t(2 * columns)], "Optimum");
            }
            for (int32_t j = 1; j < columns; ++j)
            {
                const double t = 100.0 * (first + j - 1) / (row.toneValues - 1);
                EXPECT_EQ(table.cells[size_t(j)], FromVh(VhString::Format("%.2f%%", t)));
                // atof stops at the first character that is not part of the number. The tolerance
                // still tells the measured row from the reference: at the lightest of 29 values,
                // 3.57 %, the gain is 2.07 and its half 1.03.
                EXPECT_NEAR(std::atof(table.cells[size_t(columns + j)].c_str()), Gain(t), 0.5);
                if (row.reference)
                {
                    EXPECT_NEAR(std::atof(table.cells[size_t(2 * columns + j)].c_str()),
                                Gain(t) / 2, 0.5);
                }
            }
            first += row.valuesPerTable[k];
        }
        // The writer's options are its own again afterwards.
        EXPECT_EQ(FromVh(recorder.GetOption("TextSize", "unset")), "unset");
    }
}

TEST(VhToneValueTable, HeadingNamesTheChannelAndItsSolidDensity)
{
    VhRefArray<VhVector> densities(2);
    // Index 0 stays empty. The heading shows both densities rounded to two decimals, 1.5151 as
    // 1.52.
    densities[1] = VhVector(2, 0, 1.454, 1.5151);
    VhDocWriterRecorder recorder;
    ASSERT_TRUE(
        VhWriteToneValueTables(&recorder, Curves(11), nullptr, kMagenta, 1, Names(), densities, 0));
    const std::vector<std::string> texts = Texts(recorder);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Magenta");
    EXPECT_EQ(texts[1], " (Solid Density/" + FromVh(VhDensityStatusName(VhGetDensityStatus())) +
                            " = 1.45 1.52)");
    EXPECT_EQ(texts[2], "\n");
    VhString last, unused[6];
    // The last two records fix the order at the end: the line break comes first, then the saved
    // state is restored. At least three texts were recorded, so both indexes are valid.
    recorder.GetRecord(recorder.GetCallCount() - 1, last, unused[0], unused[1], unused[2],
                       unused[3], unused[4], unused[5]);
    EXPECT_EQ(FromVh(last), "RestoreState");
    recorder.GetRecord(recorder.GetCallCount() - 2, last, unused[0], unused[1], unused[2],
                       unused[3], unused[4], unused[5]);
    EXPECT_EQ(FromVh(last), "NewLine");
    // The cells are tinted 90 % of the way to white.
    bool tinted = false;
    for (int32_t i = 0; i < recorder.GetCallCount(); ++i)
    {
        VhString tag, a[6];
        recorder.GetRecord(i, tag, a[0], a[1], a[2], a[3], a[4], a[5]);
        if (tag == "Option" && a[0] == "TableCellColor")
        {
            std::istringstream values(FromVh(a[1]));
            double r = 0, g = 0, b = 0;
            values >> r >> g >> b;
            // Each component keeps a tenth of its distance from 255; for blue that is 255 - 0.1 *
            // (255 - 126) = 242.1.
            EXPECT_NEAR(r, 252.5, 1e-9);
            EXPECT_NEAR(g, 229.5, 1e-9);
            EXPECT_NEAR(b, 242.1, 1e-9);
            tinted = true;
        }
    }
    // Without this the test would also pass when no cell colour was recorded.
    EXPECT_TRUE(tinted);
}

TEST(VhToneValueTable, NumbersIgnoreTheLocale)
{
    LocaleScope german("de_DE.UTF-8");
    if (!german.IsSet()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    VhDocWriterRecorder recorder;
    ASSERT_TRUE(
        VhWriteToneValueTables(&recorder, Curves(11), nullptr, kMagenta, 1, Names(), {}, 0));
    const std::vector<ToneValueTableTable> tables = Tables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].cells[1], "10.00%");
    // Nine inner values make ten columns, so cell 10 is the label of the second row and cell 11
    // its first increase.
    EXPECT_NE(tables[0].cells[11].find('.'), std::string::npos) << tables[0].cells[11];
}

TEST(VhToneValueTable, FewValuesWriteNothingAndBadChannelsFail)
{
    VhToneValueCurves two;
    // Only paper and solid, so there is no inner value to write. That gives false and not an
    // error.
    two.SetChannel(1, VhVector(2, 0, 0.0, 100.0), VhVector(2));
    VhDocWriterRecorder recorder;
    EXPECT_FALSE(VhWriteToneValueTables(&recorder, two, nullptr, kMagenta, 1, Names(), {}, 0));
    const VhToneValueCurves measured = Curves(11);
    VhRefArray<VhString> oneName(1);
    oneName[0] = "Cyan";
    VhRefArray<VhVector> oneDensity(1);
    oneDensity[0] = VhVector(2, 0, 1.4, 1.3);
    VhToneValueCurves shortReference;
    shortReference.SetChannel(0, VhVector(3, 0, 0.0, 50.0, 100.0), VhVector(3));
    struct Row
    {
        const char* name;
        int32_t channel;
        const VhRefArray<VhString>& names;
        const VhRefArray<VhVector>& densities;
        const VhToneValueCurves* reference;
    };
    const VhRefArray<VhString> names = Names();
    const VhRefArray<VhVector> none;
    // An empty density array is accepted, as other tests here show, but one with entries has to
    // reach the channel: a single entry does not cover channel 1.
    const std::vector<Row> rows = {
        {"channel outside the curves", 2, names, none, nullptr},
        {"channel outside the names", 1, oneName, none, nullptr},
        {"channel outside the densities", 1, names, oneDensity, nullptr},
        {"channel outside the reference", 1, names, none, &shortReference},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(
                      [&]
                      {
                          VhWriteToneValueTables(&recorder, measured, row.reference, kMagenta,
                                                 row.channel, row.names, row.densities, 0);
                      }),
                  VhIndexError);
    }
    // The recorder is shared by all the calls above, so this also shows that the index checks come
    // before anything is written or any state is saved.
    EXPECT_EQ(recorder.GetCallCount(), 0);
}

// xmllint reads the XML report: one table of all inner values, its rows as entries.
TEST(VhToneValueTable, XMLReportHoldsOneTableAndParses)
{
    if (VhRunCommand("xmllint --version", true).status != 0)
        GTEST_SKIP() << "xmllint is missing (libxml2-utils, scripts/install-deps.sh)";
    const VhToneValueCurves measured = Curves(29);
    const VhToneValueCurves reference = Curves(29, 0.5);
    VhRefArray<VhVector> densities(2);
    densities[1] = VhVector(2, 0, 1.4, 1.3);
    VhXMLWriter writer;
    writer.Begin();
    ASSERT_TRUE(VhWriteToneValueTables(&writer, measured, &reference, kMagenta, 1, Names(),
                                       densities, VhToneValueTranslate));
    writer.End();
    const std::filesystem::path file = VhTestFolder() / "tvi.xml";
    writer.Save(VhFileSpec(file.string().c_str()));
    const VhCommandResult lint = VhRunCommand("xmllint --noout " + VhQuoted(file.string()), true);
    EXPECT_EQ(lint.status, 0) << lint.output;
    // XML gets one wide table where 29 values otherwise split into three: 27 inner values and the
    // label make 28 columns.
    EXPECT_EQ(XPath(file, "count(//TVITable)"), "1\n");
    EXPECT_EQ(XPath(file, "string(//TVITable/@columns)"), "28\n");
    EXPECT_EQ(XPath(file, "count(//TVITable/Entry)"), "3\n");
    EXPECT_EQ(XPath(file, "string(//TVITable/Entry[3]/@key)"), "Optimum\n");
    // The 14th inner value is half tone.
    EXPECT_EQ(XPath(file, "string(//TVITable/Entry[1]/@val14)"), "50.00%\n");
    // Entry 2 is the measured increase, 15 at half tone. Entry 3 is the reference with scale 0.5,
    // thus 7.5.
    EXPECT_NEAR(std::atof(XPath(file, "string(//TVITable/Entry[2]/@val14)").c_str()), 15.0, 0.3);
    EXPECT_NEAR(std::atof(XPath(file, "string(//TVITable/Entry[3]/@val14)").c_str()), 7.5, 0.3);
}
