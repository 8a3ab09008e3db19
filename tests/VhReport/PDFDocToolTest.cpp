/*
 * Builds small PDF documents through PDFDocTool and checks them as objects in memory and, in many
 * of the tests, as saved files read by pdfinfo, qpdf or mutool. A new document gets its catalog
 * first, because pages, outlines and resources hang from it. Page numbers count from 0, and a null
 * PDFObj in place of a page stands for the root Pages node. The saved files go into the common
 * test folder, and the tools' printed text is searched for the expected parts.
 */
#include "PDFDocTool.h"

#include "PDFDoc.h"
#include "PDFTools.h"

#include "VhError.h"
#include "VhColors.h"
#include "VhIntern.h"
#include "VhStream.h"

#include "VhPDFReportTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::filesystem::path Folder()
{
    return VhTestFolder();
}

// Copies by length instead of stopping at a zero byte, so UTF-16 text, which has a zero before
// each Latin letter, comes back whole.
std::string Text(const PDFObj& value)
{
    VhString bytes;
    value.GetString(bytes);
    return std::string(bytes.CStr(), size_t(bytes.Length()));
}

// "[1 0 ...]" of an array of integers; empty for null.
std::string NumbersText(const PDFObj& array)
{
    // An empty array gives "[]", so a missing entry and an empty one stay distinguishable in a
    // comparison.
    if (array.IsNull()) return std::string();
    std::string text = "[";
    for (int32_t i = 0; i < array.ArrayCount(); ++i)
        text += (i ? " " : "") + std::to_string(array.ArrayGet(i).GetInt());
    return text + "]";
}

// A tool with catalog and one empty page per count.
void AddPages(PDFDocTool& tool, int32_t count)
{
    // The caller must have created the catalog. Each page draws the same word, which the page test
    // later looks for in the saved file.
    for (int32_t i = 0; i < count; ++i)
        tool.AddPage("BT /F1 12 Tf 72 720 Td (page) Tj ET\n");
}
} // namespace

TEST(PDFDocToolTest, CatalogAndPagesBeforeAnyPage)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    const PDFObj pages = tool.GetPages();
    EXPECT_TRUE(pages.IsRef());
    // The root node exists as an indirect object before it has Kids, so attributes can be set on
    // it ahead of the first page, as other tests do with MediaBox.
    EXPECT_FALSE(pages.DictHasKey(VhTestKey("Kids")));
    EXPECT_EQ(tool.GetPageCount(), 0);
    EXPECT_EQ(tool.GetDoc()->GetVersion(), VhString("1.4"));
    const std::string date = Text(tool.GetDoc()->GetInfo().DictLookup(VhTestKey("CreationDate")));
    // "D:" and fourteen digits from year to second, without a time zone, make 16 characters.
    ASSERT_EQ(date.size(), 16u);
    EXPECT_EQ(date.substr(0, 2), "D:");
    // An empty value removes the entry instead of storing an empty string.
    tool.SetInfo("CreationDate", "");
    EXPECT_FALSE(tool.GetDoc()->GetInfo().DictHasKey(VhTestKey("CreationDate")));
}

TEST(PDFDocToolTest, InfoBeyondAsciiIsUtf16WithMark)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    // The literal is split before the E because E is a hex digit and would otherwise be read as
    // part of the escape before it.
    tool.SetInfo("Title", "Gr\xC3\xBC\xC3\x9F \xCE\x94" "E");
    AddPages(tool, 1);
    const auto pdf = WriteTestPDF(Folder(), "info.pdf", SavedBytes(*tool.GetDoc()));
    // pdfinfo decodes UTF-16BE with its mark and prints UTF-8.
    EXPECT_NE(ToolOutput("pdfinfo " + VhQuoted(pdf)).find("Title:           Gr\xC3\xBC\xC3\x9F "
                                                          "\xCE\x94"
                                                          "E"),
              std::string::npos);
}

TEST(PDFDocToolTest, PagesShareTheRootNodeAndPassQpdf)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    // Pages inherit MediaBox from the root node, which is why the second page is expected to have
    // none of its own.
    tool.GetPages().DictSet(VhTestKey("MediaBox"), tool.GetDoc()->ParseObject("[0 0 200 100]"),
                            true);
    AddPages(tool, 3);
    EXPECT_EQ(tool.GetPageCount(), 3);
    const PDFObj second = tool.GetPage(1);
    EXPECT_TRUE(second.DictLookup(VhTestKey("Parent")).IsSame(tool.GetPages()));
    EXPECT_FALSE(second.DictHasKey(VhTestKey("MediaBox")));
    // In a document the tool built itself, the index just past the last page gives null, not an
    // error.
    EXPECT_TRUE(tool.GetPage(3).IsNull());
    const auto pdf = WriteTestPDF(Folder(), "pages.pdf", SavedBytes(*tool.GetDoc()));
    EXPECT_NE(ToolOutput("qpdf --check " + VhQuoted(pdf)).find("No syntax or stream encoding"),
              std::string::npos);
    EXPECT_NE(ToolOutput("pdfinfo " + VhQuoted(pdf)).find("Pages:           3"), std::string::npos);
    EXPECT_NE(QDFText(pdf).find("(page) Tj"), std::string::npos);
}

// Saves a two-page document, scans the bytes into a second one and puts a tool on that without
// calling CreateCatalog. Here an index equal to the page count raises VhIndexError, as a negative
// one does, unlike in the document of the page test above.
TEST(PDFDocToolTest, ExistingDocumentPagesAreCountedChecked)
{
    PDFDocTool own(nullptr, false);
    own.CreateCatalog();
    AddPages(own, 2);
    VhObjectPtr<PDFDoc> read(new PDFDoc, true);
    const std::string bytes = SavedBytes(*own.GetDoc());
    read->ScanFile(new VhBuffer(bytes.data(), uint32_t(bytes.size())));
    // Declared after the document, so the tool is destroyed first and does not outlive what it
    // points to.
    PDFDocTool tool(read.Get(), false);
    EXPECT_TRUE(tool.GetPage(1).DictLookup(VhTestKey("Type")).IsName(VhTestKey("Page")));
    EXPECT_EQ(VhErrorCodeOf([&] { tool.GetPage(2); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { tool.GetPage(-1); }), VhIndexError);
}

TEST(PDFDocToolTest, OutlineIsOneFlatChainInCallOrder)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    AddPages(tool, 2);
    tool.AddOutline("First", 0, 10, 800);
    tool.AddOutline("Zweite \xC3\xA4", 1, 20, 700);
    const PDFObj outlines = tool.GetDoc()->GetRoot().DictLookup(VhTestKey("Outlines"));
    const PDFObj first = outlines.DictLookup(VhTestKey("First"));
    const PDFObj last = outlines.DictLookup(VhTestKey("Last"));
    EXPECT_EQ(outlines.DictGetInt(VhTestKey("Count"), 0), 2);
    EXPECT_TRUE(first.DictLookup(VhTestKey("Next")).IsSame(last));
    EXPECT_TRUE(last.DictLookup(VhTestKey("Prev")).IsSame(first));
    // The mark FE FF and eight characters of two bytes each make 18 bytes. The length has to be
    // given because the literal contains zeros.
    EXPECT_EQ(Text(last.DictLookup(VhTestKey("Title"))),
              std::string("\xFE\xFF\0Z\0w\0e\0i\0t\0e\0 \0\xE4", 18));
    // With two pages the valid targets are 0 and 1.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.AddOutline("x", 2, 0, 0); }), VhIndexError);
    const auto pdf = WriteTestPDF(Folder(), "outline.pdf", SavedBytes(*tool.GetDoc()));
    const std::string listed = ToolOutput("mutool show " + VhQuoted(pdf) + " outline");
    EXPECT_NE(listed.find("First"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Zweite"), std::string::npos) << listed;
}

// Bookmarks are PDF text strings: the euro sign and the other WinAnsi characters beyond Latin-1,
// Greek and Latin-1 letters come back from the outline as they were given.
TEST(PDFDocToolTest, OutlineTitlesKeepEveryCharacter)
{
    // The titles are searched for unchanged in qpdf's JSON, so none may contain a straight double
    // quote or a backslash, which JSON would escape. The parentheses in the first title matter
    // because they also delimit strings in PDF.
    const char* const titles[] = {
        "Plain ASCII (1)",
        "Preis 12 \xE2\x82\xAC",                                  // euro sign
        "\xE2\x80\x9EQuoted\xE2\x80\x9C \xE2\x80\x93 dash \xE2\x80\xA6", // WinAnsi 0x80..0x9F
        "\xC5\x92uvre \xC5\xA0 \xC5\xBD \xC5\xB8",                  // more of them
        "\xCE\x94" "E 2000 < 2 \xC2\xB0",                               // Greek, Latin-1
        "Gr\xC3\xBC\xC3\x9F\xC3\xA9",                                   // Latin-1 letters
    };
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    AddPages(tool, 1);
    for (const char* title : titles)
        tool.AddOutline(title, 0, 10, 800);
    const auto pdf = WriteTestPDF(Folder(), "titles.pdf", SavedBytes(*tool.GetDoc()));
    const std::string listed = ToolOutput("mutool show " + VhQuoted(pdf) + " outline");
    const std::string json = ToolOutput("qpdf --json --json-key=outlines " + VhQuoted(pdf));
    for (const char* title : titles)
    {
        SCOPED_TRACE(title);
        EXPECT_TRUE(VhTestContains(listed, title)) << listed;
        EXPECT_TRUE(VhTestContains(json, std::string("\"title\": \"") + title + "\"")) << json;
    }
}

// AddLink takes the page that carries the link, the link's rectangle, the target page and a
// position on it. The target's page object is the first element of Dest, so the first link, aimed
// at page 2, must hold that very object.
TEST(PDFDocToolTest, LinksAppendToAnnotsAndReachTheTarget)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    tool.GetPages().DictSet(VhTestKey("MediaBox"), tool.GetDoc()->ParseObject("[0 0 595 842]"),
                            true);
    AddPages(tool, 3);
    tool.AddLink(0, 50, 700, 150, 712, 2, 50, 800);
    tool.AddLink(0, 50, 680, 150, 692, 1, 0, 842);
    const PDFObj annots = tool.GetPage(0).DictLookup(VhTestKey("Annots"));
    ASSERT_EQ(annots.ArrayCount(), 2);
    EXPECT_TRUE(
        annots.ArrayGet(0).DictLookup(VhTestKey("Dest")).ArrayGet(0).IsSame(tool.GetPage(2)));
    EXPECT_EQ(VhErrorCodeOf([&] { tool.AddLink(0, 0, 0, 1, 1, 3, 0, 0); }), VhIndexError);
    const auto pdf = WriteTestPDF(Folder(), "links.pdf", SavedBytes(*tool.GetDoc()));
    const std::string qdf = QDFText(pdf);
    size_t links = 0;
    for (size_t at = qdf.find("/Subtype /Link"); at != std::string::npos;
         at = qdf.find("/Subtype /Link", at + 1))
        ++links;
    // Two in the saved file means that both good calls added a link and the refused one, aimed at
    // page 3 of three, left nothing behind.
    EXPECT_EQ(links, 2u);
    EXPECT_NE(ToolOutput("qpdf --check " + VhQuoted(pdf)).find("No syntax"), std::string::npos);
}

TEST(PDFDocToolTest, ObjectFromTextParsesOrImportsAFile)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    // The first argument decides whether the parsed object becomes an indirect one, seen here as a
    // reference, or stays direct.
    const PDFObj group = tool.ObjectFromText(true, "<</Type /Group /S /Transparency>>");
    EXPECT_TRUE(group.IsRef());
    EXPECT_TRUE(group.DictLookup(VhTestKey("S")).IsName(VhTestKey("Transparency")));
    PDFObj direct = tool.ObjectFromText(false, "[1 2 3]");
    EXPECT_FALSE(direct.IsRef());
    // The direct array was put into no container, so the test frees it itself.
    direct.Free(true);

    PDFDoc source;
    // Object 1 of the file is what an import takes.
    const PDFObj dict = source.AddObject(source.NewDict(false), 1);
    dict.DictSet(VhTestKey("Inner"), source.ParseObject("(kept)"), true);
    dict.DictSet(VhTestKey("Other"), source.NewInt(true, 42), true);
    const std::string file = SavedBytes(source);
    ASSERT_EQ(file.substr(0, 4), "%PDF");
    // Text counts as a PDF file even with white space before %PDF, here a space and a newline. The
    // length is passed along because a file's bytes may include zeros.
    const PDFObj imported = tool.ObjectFromText(false, VhString(" \n") + VhString(file.data(), int32_t(file.size()), true));
    EXPECT_EQ(Text(imported.DictLookup(VhTestKey("Inner"))), "kept");
    EXPECT_EQ(imported.DictLookup(VhTestKey("Other")).GetInt(), 42);
}

// Resources on the root node are inherited by the pages below it. A lookup needs both category and
// name to match: F1 is found under Font but not under XObject, and a miss gives null.
TEST(PDFDocToolTest, ResourcesAreMadeOnTheRootNode)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    tool.AddResource(PDFObj(), "Font", "F1", tool.ObjectFromText(false, "<</Type /Font>>"));
    EXPECT_FALSE(tool.GetResource(PDFObj(), "Font", "F1").IsNull());
    EXPECT_TRUE(tool.GetResource(PDFObj(), "Font", "F2").IsNull());
    EXPECT_TRUE(tool.GetResource(PDFObj(), "XObject", "F1").IsNull());
    EXPECT_FALSE(
        tool.GetPages().DictLookup(VhTestKey("Resources")).DictLookup(VhTestKey("Font")).IsNull());
}

namespace
{
// One image, how it is passed to AddImage, and the stream dictionary expected from it. In the
// rows, mode 0 chooses the encoding automatically, 1 keeps the data of a JPEG file, 2 encodes as
// DCT and 3 as Flate.
struct ImageRow
{
    const char* name;
    int32_t width, height;
    VhColorType type;
    int32_t format;
    const char* file; // written first and passed as the source, or empty
    const char* colorSpace;
    int32_t mode;
    const char* filter;
    const char* decode; // expected Decode text, or empty for none
};
} // namespace

TEST(PDFDocToolTest, ImageEncodingAndColorSpaceTable)
{
    // Both calls come before the loop, whose rows write and read TIFF and JPEG files and store
    // their images through filters.
    RegisterImageFormats();
    PDFInstallFilterHooks();
    // The first two rows lie on either side of the automatic switch for RGB: 256 * 256 = 65536
    // pixels get Flate, 257 * 256 = 65792 get DCT. Lab stays with Flate even at 90000. Gray
    // encoded from pixels gets Decode [1 0] except over a Separation space, and a kept gray JPEG
    // has no Decode.
    const ImageRow rows[] = {
        {"tiff 256x256 automatic", 256, 256, VhColorTypeRGB, 1, "a.tif", "", 0, "FlateDecode", ""},
        {"tiff 257x256 automatic", 257, 256, VhColorTypeRGB, 1, "b.tif", "", 0, "DCTDecode", ""},
        {"lab large automatic", 300, 300, VhColorTypeLab, 1, "", "", 0, "FlateDecode", ""},
        {"jpeg kept", 40, 30, VhColorTypeRGB, 1, "c.jpg", "", 1, "DCTDecode", ""},
        {"jpeg cmyk kept", 40, 30, VhColorTypeCMYK, 1, "d.jpg", "", 1, "DCTDecode",
         "[1 0 1 0 1 0 1 0]"},
        {"jpeg gray kept", 40, 30, VhColorTypeGray, 1, "e.jpg", "", 1, "DCTDecode", ""},
        {"gray flate", 20, 10, VhColorTypeGray, 1, "", "", 3, "FlateDecode", "[1 0]"},
        {"gray re-encoded", 20, 10, VhColorTypeGray, 1, "", "", 2, "DCTDecode", "[1 0]"},
        {"gray icc", 20, 10, VhColorTypeGray, 1, "", "G", 3, "FlateDecode", "[1 0]"},
        {"gray separation", 20, 10, VhColorTypeGray, 1, "", "S", 3, "FlateDecode", ""},
        {"16-bit rgb", 20, 10, VhColorTypeRGB, 2, "", "", 3, "FlateDecode", ""},
        {"mode out of range", 20, 10, VhColorTypeRGB, 1, "", "", -7, "DCTDecode", ""},
    };
    for (const ImageRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        PDFDocTool tool(nullptr, false);
        tool.CreateCatalog();
        PDFDoc& doc = *tool.GetDoc();
        // Each row has a new, empty tool, so the colour spaces G and S that some rows ask for by
        // name are added every time.
        tool.AddResource(PDFObj(), "ColorSpace", "G",
                         tool.ObjectFromText(false, "[/ICCBased <</N 1>>]"));
        tool.AddResource(PDFObj(), "ColorSpace", "S",
                         tool.ObjectFromText(false, "[/Separation /Spot /DeviceGray "
                                                    "<</FunctionType 2 /Domain [0 1] /N 1>>]"));
        VhObjectPtr<VhPixMap> image = GradientImage(row.width, row.height, row.type, row.format);
        VhFileSpec source;
        std::string fileBytes;
        if (*row.file)
        {
            const auto path = Folder() / row.file;
            WriteImageFile(*image, path);
            source = VhFileSpec(path.string().c_str());
            // Replaces the generated picture with the one read back from disk, so that the pixels
            // and the path given to AddImage belong together.
            image = VhObjectPtr<VhPixMap>(VhPixMap::CreateForFile(source), true);
            image->Read(source, nullptr);
            fileBytes = VhReadTestFile(path);
        }
        try
        {
            tool.AddImage(PDFObj(), "Im", source, image.Get(), nullptr, row.colorSpace, row.mode);
        }
        catch (const VhError& error)
        {
            // An error fails this row alone, with its message, and the table goes on.
            ADD_FAILURE() << error.GetMessage();
            continue;
        }
        const PDFObj xobject = tool.GetResource(PDFObj(), "XObject", "Im");
        const PDFObj dict = xobject.GetStreamDict();
        EXPECT_TRUE(dict.DictLookup(VhTestKey("Filter")).ArrayGet(0).IsName(VhTestKey(row.filter)));
        EXPECT_EQ(dict.DictGetInt(VhTestKey("Width"), 0), row.width);
        // Holds for the row with 16-bit pixels as well: they are stored with 8 bits.
        EXPECT_EQ(dict.DictGetInt(VhTestKey("BitsPerComponent"), 0), 8);
        const PDFObj decode = dict.DictLookup(VhTestKey("Decode"));
        EXPECT_EQ(NumbersText(decode), row.decode);
        AddPages(tool, 1);
        const auto pdf = WriteTestPDF(Folder(), std::string("image-") + row.name + ".pdf",
                                      SavedBytes(doc));
        EXPECT_NE(ToolOutput("qpdf --check " + VhQuoted(pdf)).find("No syntax"),
                  std::string::npos);
        if (std::string(row.file).ends_with(".jpg"))
        {
            // qpdf is asked for the image by its object number in memory, so the saved file has to
            // keep that number. The raw data is the stream before any decoding, which for a kept
            // JPEG must equal the file.
            const std::string raw = ToolOutput("qpdf --show-object=" +
                                               std::to_string(xobject.GetObjectNumber()) +
                                               " --raw-stream-data " + VhQuoted(pdf));
            EXPECT_TRUE(raw == fileBytes) << "the JPEG file's bytes are not passed through";
        }
    }
}

TEST(PDFDocToolTest, ImageErrors)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    VhObjectPtr<VhPixMap> rgb = GradientImage(4, 4, VhColorTypeRGB, 1);
    VhObjectPtr<VhPixMap> xyz = GradientImage(4, 4, VhColorTypeXYZ, 1);
    // A missing image and a colour space name without a resource are both argument errors, whereas
    // XYZ pixels give VhUndefProc. The last check makes sure that the failed call has not
    // registered a resource under its name.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.AddImage(PDFObj(), "A", {}, nullptr, nullptr, "", 3); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { tool.AddImage(PDFObj(), "B", {}, rgb.Get(), nullptr, "X", 3); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { tool.AddImage(PDFObj(), "C", {}, xyz.Get(), nullptr, "", 3); }),
              VhUndefProc);
    EXPECT_TRUE(tool.GetResource(PDFObj(), "XObject", "C").IsNull());
}

TEST(PDFDocToolTest, DeferredImageHoldsAPlaceholderAndThePath)
{
    PDFDocTool tool(nullptr, false);
    tool.CreateCatalog();
    VhObjectPtr<VhPixMap> image = GradientImage(8, 4, VhColorTypeRGB, 1);
    // The pixels come from memory and the path is merely recorded, so no file has to exist there.
    tool.AddImage(PDFObj(), "Im", VhFileSpec(VhString("/images/logo.tif")), image.Get(), nullptr,
                  "", PDFImageDeferred);
    const PDFObj xobject = tool.GetResource(PDFObj(), "XObject", "Im");
    EXPECT_FALSE(xobject.GetStreamDict().DictHasKey(VhTestKey("Filter")));
    EXPECT_EQ(Text(xobject.GetStreamDict().DictLookup(VhTestKey("_Vh_PIXMAP"))),
              "/images/logo.tif");
    VhObjectPtr<VhStream> data(xobject.OpenStream(PDFStreamRaw, 0), true);
    // Filled with ones, so a zero in the first byte must come from the stream. Room for four bytes
    // lets the read show that just one is delivered.
    char bytes[4] = {1, 1, 1, 1};
    uint32_t got = 0;
    data->Read(bytes, sizeof bytes, &got);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(bytes[0], 0);
}
