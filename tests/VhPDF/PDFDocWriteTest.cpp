/*
 * Saves documents and judges the bytes, first against exact expected text and then with outside
 * tools and by reading them back. Small documents built in memory fix the layout of objects, the
 * cross-reference table and the trailer down to each offset. Fixture files are opened, saved whole
 * or as incremental updates, and then checked with qpdf, Ghostscript and the Poppler tools. An
 * identifier changes from save to save, so it is masked where whole files are compared and
 * examined by itself in the last test.
 */
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFFilterFactory.h"
#include "PDFKeys.h"

#include "VhError.h"
#include "VhIntern.h"

#include "PDFTestFiles.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using namespace PDFTestFiles;

namespace
{

// The saved bytes with the two elements of the identifier replaced by "<ID>", once they are
// found to be the same 16 bytes in hexadecimal, as a new document gets them.
std::string WithIDMasked(const std::string& saved)
{
    // The marker is 6 characters long, so the first element's 32 digits start at 6, the "><"
    // between the two stands at 38, the second element starts at 40, and the closing ">]" ends at
    // 74. Bytes without an identifier come back unchanged.
    const size_t at = saved.find("/ID [<");
    if (at == std::string::npos) return saved;
    const std::string first = saved.substr(at + 6, 32);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(saved.substr(at + 38, 2), "><");
    EXPECT_EQ(saved.substr(at + 40, 32), first);
    return saved.substr(0, at) + "/ID [<ID><ID>]" + saved.substr(at + 74);
}

// One example: build fills an empty document, which is then saved with options. An empty expected
// means that the saved bytes are searched for fragments and not compared as a whole.
struct WriteRow
{
    const char* name;
    std::function<void(PDFDoc&)> build;
    int32_t options;
    std::string expected;
};

} // namespace

TEST(PDFDocWriteTest, Examples)
{
    PDFInstallFilterHooks();
    // The header takes 16 bytes, 9 for the version line and 7 for the binary comment, which is why
    // object 1 is at offset 16 in the tables below. Its 20 bytes put the next item at 36.
    const std::string head = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\r\n";
    const WriteRow rows[] = {
        {"empty document", [](PDFDoc&) {}, 0,
         head + "1 0 obj\nnull\nendobj\nxref\r\n0 2\r\n0000000000 65535 f\r\n0000000016 00000 n\r\n"
                "trailer\n<<\n/Size 2\n/ID [<ID><ID>]\n>>\n\nstartxref\n36\n%%EOF\n"},
        {"three objects", [](PDFDoc& doc) {
             // The three objects get the numbers 2, 4 and 6. The unused ones between and after
             // them are written as null, so the table runs unbroken from 0 to 7 and Size is 8.
             doc.NewInt(true, 10);
             doc.NewInt(true, 20);
             doc.SetRoot(doc.NewDict(true));
         },
         0,
         head + "1 0 obj\nnull\nendobj\n2 0 obj\n10\nendobj\n3 0 obj\nnull\nendobj\n4 0 obj\n20\n"
                "endobj\n5 0 obj\nnull\nendobj\n6 0 obj\n<<\n>>\nendobj\n7 0 obj\nnull\nendobj\n"
                "xref\r\n0 8\r\n0000000000 65535 f\r\n0000000016 00000 n\r\n0000000036 00000 n\r\n"
                "0000000054 00000 n\r\n0000000074 00000 n\r\n0000000092 00000 n\r\n"
                "0000000112 00000 n\r\n0000000133 00000 n\r\ntrailer\n<<\n/Size 8\n/Root 6 0 R\n"
                "/ID [<ID><ID>]\n>>\n\nstartxref\n153\n%%EOF\n"},
        {"deleted catalog", [](PDFDoc& doc) {
             const PDFObj root = doc.NewDict(true);
             doc.SetRoot(root);
             // The deleted object 2 is not written, and the trailer loses its Root. Entry 0 now
             // points to 2 as the first free number, and entry 2 points back to 0 to end the list,
             // with its generation raised to 1.
             doc.DeleteObject(root, true);
         },
         0,
         head + "1 0 obj\nnull\nendobj\n3 0 obj\nnull\nendobj\nxref\r\n0 4\r\n"
                "0000000002 65535 f\r\n0000000016 00000 n\r\n0000000000 00001 f\r\n"
                "0000000036 00000 n\r\ntrailer\n<<\n/Size 4\n/ID [<ID><ID>]\n>>\n\nstartxref\n56\n%%EOF\n"},
        {"names, reals and strings", [](PDFDoc& doc) {
             PDFObj array = doc.NewArray(false, 8);
             // The blank cannot stand in a name and is written as #20.
             array.ArrayAppend(doc.NewName(false, VhTestKey("a b")));
             // Names are cut to 126 characters on writing: 130 become 126, the next name fits
             // exactly, and the one of 127 loses its last character.
             array.ArrayAppend(doc.NewName(false, VhTestKey(std::string(130, 'x').c_str())));
             array.ArrayAppend(doc.NewName(false, VhTestKey(std::string(126, 'y').c_str())));
             array.ArrayAppend(doc.NewName(false, VhTestKey(std::string(127, 'z').c_str())));
             // Numbers are written in their shortest form and not as they were read: 1.50 becomes
             // 1.5, and both "5." and 2.0 lose their point.
             array.ArrayAppend(doc.ParseObject("1.50"));
             array.ArrayAppend(doc.ParseObject("5."));
             array.ArrayAppend(doc.ParseObject("-0.25"));
             array.ArrayAppend(PDFObj::NewReal(2.0f));
             // Both parentheses and the backslash come out with a backslash before them, even
             // though the parentheses are balanced.
             array.ArrayAppend(doc.NewString(false, VhString("(a)\\", 4, true)));
             // The length is given because the text holds a zero byte, which is saved as it is
             // unless PDFSaveEscapeNul asks for \000.
             array.ArrayAppend(doc.NewString(false, VhString("x\0y", 3, true)));
             doc.SetRoot(doc.AddObject(array));
         },
         0, ""},
    };
    for (const WriteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const DocPtr doc(new PDFDoc, true);
        row.build(*doc);
        const std::string saved = Saved(*doc, row.options);
        const std::filesystem::path file = Folder() / "example.pdf";
        VhWriteTestFile(file, saved);
        // The examples need not be complete documents, but their structure must hold.
        const VhCommandResult check = RunTool("qpdf --check " + VhQuoted(file));
        EXPECT_EQ(check.output.find("damaged"), std::string::npos) << check.output;
        EXPECT_EQ(check.output.find("xref"), std::string::npos) << check.output;
        if (!row.expected.empty())
        {
            EXPECT_EQ(WithIDMasked(saved), row.expected);
            continue;
        }
        EXPECT_NE(saved.find("[ /a#20b /" + std::string(126, 'x') + " /" + std::string(126, 'y') +
                             " /" + std::string(126, 'z') + " 1.5 5 -0.25 2 (\\(a\\)\\\\) "
                             "(x" + std::string(1, '\0') + "y)]"),
                  std::string::npos);
        EXPECT_NE(Saved(*doc, PDFSaveEscapeNul).find("(x\\000y)"), std::string::npos);
    }
}

TEST(PDFDocWriteTest, StreamLengthsAreFilledIn)
{
    const DocPtr doc(new PDFDoc, true);
    // NewStream's indirect placeholder: the Length object is written after the stream.
    const auto data = BufferOf("abcdef");
    // The stream takes over one reference to the buffer, so another is added first for data, which
    // releases its own at the end of the test.
    data->Retain();
    const PDFObj stream =
        doc->NewStream(true, data.Get(), true, 0, false, doc->NewDict(false), false, -1, true);
    const PDFObj lengthRef = stream.GetStreamDict().DictLookup(PDFKeyLength());
    ASSERT_TRUE(lengthRef.IsRef());
    // A direct -1: 13 blanks, overwritten from their first character.
    const auto other = BufferOf("xyz");
    other->Retain();
    const PDFObj direct = doc->NewDict(false);
    direct.DictSet(PDFKeyLength(), doc->NewInt(false, -1), true);
    doc->NewStream(true, other.Get(), true, 0, false, direct, false, -1, true);
    const std::string saved = Saved(*doc, 0);
    // The reference in the dictionary stays as it was, since only the object it names is filled
    // in. The 6 counts the data alone and not the line ends around it.
    EXPECT_NE(saved.find("/Length " + std::to_string(lengthRef.GetObjectNumber()) +
                         " 0 R\n>>\nstream\r\nabcdef\r\nendstream"),
              std::string::npos);
    EXPECT_NE(saved.find(std::to_string(lengthRef.GetObjectNumber()) + " 0 obj\n6\nendobj"),
              std::string::npos);
    // The 3 replaces the first of the 13 blanks and the other 12 remain, so the file keeps its
    // size when the length becomes known.
    EXPECT_NE(saved.find("/Length 3            \n>>\nstream\r\nxyz\r\nendstream"),
              std::string::npos);
    // The length is also set in the open document and not just in the saved bytes.
    EXPECT_EQ(lengthRef.Fetch().GetInt(), 6);
}

TEST(PDFDocWriteTest, FullSavesPassTheTools)
{
    for (const char* kind : kFixtureKinds)
    {
        SCOPED_TRACE(kind);
        const std::filesystem::path source = MakeFixture(Folder(), kind);
        const DocPtr doc = OpenBytes(VhReadTestFile(source));
        const std::filesystem::path saved = Folder() / (std::string(kind) + "-saved.pdf");
        VhWriteTestFile(saved, Saved(*doc, 0));

        const VhCommandResult check = RunTool("qpdf --check " + VhQuoted(saved));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
        // The nullpage device interprets the pages without drawing them, and PDFSTOPONERROR turns
        // an error that Ghostscript would otherwise work around into a failing status.
        const VhCommandResult gs = RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFSTOPONERROR "
                                  "-sDEVICE=nullpage " + VhQuoted(saved));
        EXPECT_EQ(gs.status, 0) << gs.output;

        const std::filesystem::path before = Folder() / (std::string(kind) + "-before");
        const std::filesystem::path after = Folder() / (std::string(kind) + "-after");
        // With -singlefile only the first page is drawn and no page number is added to the name,
        // so the image is simply the given name with .png.
        ASSERT_EQ(RunTool("pdftoppm -r 36 -singlefile -png " + VhQuoted(source) + " " + VhQuoted(before))
                      .status,
                  0);
        ASSERT_EQ(RunTool("pdftoppm -r 36 -singlefile -png " + VhQuoted(saved) + " " + VhQuoted(after))
                      .status,
                  0);
        // The AE metric is the number of differing pixels, so "0" means that the first page looks
        // exactly the same before and after.
        const VhCommandResult compare = RunTool("compare -metric AE " + VhQuoted(before.string() + ".png") +
                                       " " + VhQuoted(after.string() + ".png") + " null:");
        EXPECT_EQ(compare.output, "0") << compare.output;
    }
}

TEST(PDFDocWriteTest, IncrementalUpdatesChain)
{
    for (const char* kind : {"qpdf", "objstm"})
    {
        SCOPED_TRACE(kind);
        const std::string original = VhReadTestFile(MakeFixture(Folder(), kind));
        const DocPtr doc = OpenBytes(original);
        doc->GetInfo().DictSet(VhTestKey("Title"), doc->NewString(false, "Updated once"), true);
        std::string bytes = SavedAfter(*doc, original, PDFSaveIncremental);
        // The search starts at 1 to pass over the file's own header. A second header would mean
        // that a whole document had been appended instead of an update.
        EXPECT_EQ(bytes.find("%PDF", 1), std::string::npos);
        // A second update names the first in /Prev.
        doc->GetInfo().DictSet(VhTestKey("Author"), doc->NewString(false, "Pelto"), true);
        // The same open document is saved again, now on top of the first update's bytes, so it
        // must have noted where that update put its cross-reference data.
        bytes = SavedAfter(*doc, bytes, PDFSaveIncremental);
        const std::filesystem::path file = Folder() / (std::string(kind) + "-updated.pdf");
        VhWriteTestFile(file, bytes);

        const VhCommandResult check = RunTool("qpdf --check " + VhQuoted(file));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
        const VhCommandResult info = RunTool("pdfinfo " + VhQuoted(file));
        // Title and Author came with different updates, so seeing both shows that the second did
        // not hide the first.
        EXPECT_NE(info.output.find("Title:           Updated once"), std::string::npos)
            << info.output;
        EXPECT_NE(info.output.find("Author:          Pelto"), std::string::npos) << info.output;

        const DocPtr reread = OpenBytes(bytes);
        VhString title;
        reread->GetInfo().DictLookup(VhTestKey("Title")).GetString(title);
        EXPECT_STREQ(title.CStr(), "Updated once");
        // Neither update changes the catalog, so this entry has to be found by way of the original
        // part of the file.
        EXPECT_TRUE(reread->GetRoot().DictLookup(VhTestKey("OutputIntents")).Fetch().GetType() ==
                    PDFObjArray);
    }
}

TEST(PDFDocWriteTest, ResavesKeepTheFirstIDAndGetAFreshSecond)
{
    const std::filesystem::path source = MakeFixture(Folder(), "qpdf");
    const DocPtr doc = OpenBytes(VhReadTestFile(source));
    const std::filesystem::path saved = Folder() / "resaved.pdf";
    VhWriteTestFile(saved, Saved(*doc, 0, true));
    EXPECT_EQ(VhReadTestFile(saved).find("/Encrypt"), std::string::npos);
    // qpdf shows the identifier as [ <first> <second> ].
    const auto elements = [](const std::filesystem::path& file)
    {
        const std::string trailer = RunTool("qpdf --show-object=trailer " + VhQuoted(file)).output;
        // In qpdf's spacing the marker has 7 characters. The first 32 digits thus end at 39, and
        // after the three characters "> <" the second element starts at 42.
        const size_t at = trailer.find("/ID [ <");
        EXPECT_NE(at, std::string::npos) << trailer;
        // EXPECT_NE does not stop the test, so a missing identifier must be caught here before
        // substr works with a meaningless position.
        return at == std::string::npos
                   ? std::pair<std::string, std::string>()
                   : std::pair(trailer.substr(at + 7, 32), trailer.substr(at + 42, 32));
    };
    const auto [first, second] = elements(source);
    const auto [keptFirst, freshSecond] = elements(saved);
    // The first element identifies the document through all its versions and must survive, while
    // the second identifies this one version and has to change with the save.
    EXPECT_EQ(keptFirst, first);
    EXPECT_NE(freshSecond, second);
    EXPECT_EQ(freshSecond.find_first_not_of("0123456789abcdef"), std::string::npos) << freshSecond;
}
