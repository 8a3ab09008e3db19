/*
 * Checks how one colour value becomes a report cell, through three writers: a recorder whose calls
 * are inspected directly, a PDF writer whose saved file pdftotext reads back, and an XML writer
 * whose file xmllint queries. Recorder and PDF cells show whole numbers joined by slashes, while
 * XML cells keep two decimals and name their colour space through writer options.
 */
#include "VhColorCell.h"
#include "VhColors.h"
#include "VhDocWriterRecorder.h"
#include "VhPDFWriter.h"
#include "VhXMLWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VhColorCell, ReportCellsRoundToWholeNumbers)
{
    struct Row
    {
        const char* name;
        VhVector color;
        const char* expected;
    };
    // The six-colour vector is given two values and the other four read as 0. Rounding goes to the
    // nearest whole number: 49.6 gives 50, 12.49 gives 12 and -30.2 gives -30.
    const std::vector<Row> rows = {
        {"Lab", VhVector(3, VhColorTypeLab, 50.4, 20.6, -30.2), "50 / 21 / -30"},
        {"CMYK", VhVector(4, VhColorTypeCMYK, 0.0, 49.6, 100.0, 12.49), "0 / 50 / 100 / 12"},
        {"six colours", VhVector(6, VhNColorType(6), 1.2, 2.7), "1 / 3 / 0 / 0 / 0 / 0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDocWriterRecorder recorder;
        VhWriteColorCell(&recorder, row.color);
        // One cell makes three calls, and its text is the middle one, record 1 counting from 0.
        ASSERT_EQ(recorder.GetCallCount(), 3);
        VhString tag, a[6];
        recorder.GetRecord(1, tag, a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_EQ(FromVh(tag), "Text");
        EXPECT_EQ(FromVh(a[0]), row.expected);
    }
}

// poppler reads the cell back from the PDF report.
TEST(VhColorCell, PDFReportShowsTheRoundedValues)
{
    PDFInstallFilterHooks();
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginTable(1);
    VhWriteColorCell(&writer, VhVector(3, VhColorTypeLab, 50.4, 20.6, -30.2));
    writer.EndTable();
    writer.End();
    const std::filesystem::path pdf = VhTestFolder() / "cell.pdf";
    writer.Save(VhFileSpec(pdf.string().c_str()));
    EXPECT_NE(ToolOutput("pdftotext " + VhQuoted(pdf) + " -").find("50 / 21 / -30"),
              std::string::npos);
}

TEST(VhColorCell, XMLCellsCarryRawValuesAndTheirSpace)
{
    struct Row
    {
        const char* name;
        VhVector color;
        const char* cellName;
        const char* attributes;
        const char* cell;
    };
    const VhColorType six = VhNColorType(6);
    const std::vector<Row> rows = {
        {"Lab", VhVector(3, VhColorTypeLab, 50.4, 20.6, -30.2), "LabColorSpace", "",
         "50.40 20.60 -30.20"},
        {"n colours", VhVector(6, six, 1.2, 2.7), "MCColorSpace", "",
         "1.20 2.70 0.00 0.00 0.00 0.00"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhXMLWriter writer;
        writer.Begin();
        writer.BeginTable(1);
        VhWriteColorCell(&writer, row.color);
        // The cell leaves its options set on the writer, so they can be read back before the table
        // ends.
        EXPECT_EQ(FromVh(writer.GetOption("CellName", "")), row.cellName);
        const std::string attributes = FromVh(writer.GetOption("AttList", ""));
        if (VhIsNColorType(row.color.GetType()))
            EXPECT_EQ(attributes, FromVh(VhXMLAttribute("name", VhColorTypeName(six))));
        else
            EXPECT_EQ(attributes, "");
        writer.EndTable();
        writer.End();
        const std::filesystem::path file = VhTestFolder() / "cell.xml";
        writer.Save(VhFileSpec(file.string().c_str()));
        // Without xmllint only the options above are checked for the row.
        if (VhRunCommand("xmllint --version", true).status != 0) continue;
        // xmllint ends its output with a line feed, hence the one added to the expected key.
        EXPECT_EQ(ToolOutput("xmllint --xpath 'string(//Table/Entry/@key)' " + VhQuoted(file)),
                  std::string(row.cell) + "\n");
    }
}
