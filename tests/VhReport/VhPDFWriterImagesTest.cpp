/*
 * Checks how the report writer keeps its list of images and draws them into the page text. Most
 * tests write a small gradient image file or build a pixmap in memory, place it at given sizes and
 * positions, and then compare the entries of GetImages with the drawing operators in GetText. An
 * entry and a drawing are separate things: several drawings can share one entry, and an entry can
 * exist with no drawing. The last test also ends and saves the report, to show that refused calls
 * leave the writer usable.
 */
#include "VhColors.h"
#include "VhError.h"
#include "VhPDFWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Counts occurrences of part. The search resumes one character after each hit, so overlapping
// matches count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Writes an RGB gradient into the test folder and returns its file spec. The extension in name
// decides the file format.
VhFileSpec ImageFile(const std::string& name, int32_t width, int32_t height)
{
    // Registration comes first because WriteImageFile looks up the class for the file name and
    // asserts that one is found.
    RegisterImageFormats();
    const auto path = VhTestFolder() / name;
    WriteImageFile(*GradientImage(width, height, VhColorTypeRGB, 1), path);
    return VhFileSpec(path.string().c_str());
}
} // namespace

TEST(VhPDFWriterImages, SameFileModeAndSpaceShareOneEntry)
{
    const VhFileSpec file = ImageFile("a.tif", 30, 20);
    VhPDFWriter writer;
    writer.Begin();
    // The y argument is the top edge, while the cm matrix holds the lower one: 700 - 40 = 660 here
    // and 600 - 20 = 580 for the next call.
    writer.Image(file, 60, -1, 0, 700, "");
    writer.Image(file, -1, -1, 0, 600, "");
    ASSERT_EQ(writer.GetImages().size(), 1u);
    const std::string text = FromVh(writer.GetText());
    EXPECT_EQ(Count(text, "/Image0 Do"), 2u);
    // Width 60 gives height 40 by the aspect ratio; -1 and -1 one point a pixel.
    EXPECT_NE(text.find(" q 60.00 0 0 40.00 0.00 660.00 cm /Image0 Do"), std::string::npos) << text;
    EXPECT_NE(text.find(" q 30.00 0 0 20.00 0.00 580.00 cm /Image0 Do"), std::string::npos) << text;

    // The encoding belongs to what makes an entry, so the same file under another encoding gets a
    // second entry with a pixmap of its own.
    writer.SetOption("ImageEncoding", "3");
    writer.Image(file, 10, 10, 0, 500, "");
    ASSERT_EQ(writer.GetImages().size(), 2u);
    EXPECT_EQ(writer.GetImages()[1].encoding, 3);
    EXPECT_NE(writer.GetImages()[0].pixmap.Get(), writer.GetImages()[1].pixmap.Get());
}

TEST(VhPDFWriterImages, DuplicatesShareThePixmapWhenAllowed)
{
    const VhFileSpec file = ImageFile("b.jpg", 30, 20);
    VhPDFWriter writer;
    writer.Begin();
    writer.Image(file, 10, 10, 0, 700, "");
    writer.SetOption("AllowDuplicateImages", "yes");
    // With the option set, the repeated file gets its own entry and name, /Image1, but both
    // entries point to one pixmap object.
    writer.Image(file, 10, 10, 0, 600, "");
    ASSERT_EQ(writer.GetImages().size(), 2u);
    EXPECT_EQ(writer.GetImages()[0].pixmap.Get(), writer.GetImages()[1].pixmap.Get());
    EXPECT_NE(FromVh(writer.GetText()).find("/Image1 Do"), std::string::npos);
}

TEST(VhPDFWriterImages, PixmapsMatchByIdentityNotSpaceName)
{
    VhObjectPtr<VhPixMap> image = GradientImage(300, 200, VhColorTypeRGB, 1);
    // Equal in content to the first image but a separate object, which is what tells matching by
    // identity from matching by pixels.
    VhObjectPtr<VhPixMap> same = GradientImage(300, 200, VhColorTypeRGB, 1);
    VhPDFWriter writer;
    writer.Begin();
    writer.AddICCColorSpace("First", VhFileSpec("/tmp/first.icc"), "RGB");
    writer.AddICCColorSpace("Second", VhFileSpec("/tmp/second.icc"), "RGB");
    writer.ImageFromPixMap(image.Get(), -1, -1, 0, 800, "First");
    // The same pixmap under another space name reuses the first entry, which keeps the space
    // "First".
    writer.ImageFromPixMap(image.Get(), -1, -1, 0, 500, "Second");
    writer.ImageFromPixMap(same.Get(), 30, -1, 0, 200, "");
    ASSERT_EQ(writer.GetImages().size(), 2u);
    EXPECT_EQ(writer.GetImages()[0].colorSpace, VhString("First"));
    EXPECT_TRUE(writer.GetImages()[0].source.GetPath().IsEmpty());
    const std::string text = FromVh(writer.GetText());
    // The tops are 800 and 200: 800 - 200 = 600 for the full size, and 200 - 20 = 180 for the
    // width of 30, whose height follows as 30 * 200 / 300 = 20.
    EXPECT_NE(text.find(" q 300.00 0 0 200.00 0.00 600.00 cm /Image0 Do"), std::string::npos);
    EXPECT_NE(text.find(" q 30.00 0 0 20.00 0.00 180.00 cm /Image1 Do"), std::string::npos);
}

TEST(VhPDFWriterImages, RegisteredOnlyIsNotDrawn)
{
    const VhFileSpec file = ImageFile("c.psd", 8, 8);
    VhPDFWriter writer;
    writer.Begin();
    // The final true adds the entry without drawing it, so the page text has no Do operator.
    writer.ImageFromFile(file, -1, -1, 0, 700, "", true);
    EXPECT_EQ(writer.GetImages().size(), 1u);
    EXPECT_EQ(FromVh(writer.GetText()).find("Do"), std::string::npos);
}

TEST(VhPDFWriterImages, FailuresAddNothing)
{
    const auto text = VhTestFolder() / "not-an-image.txt";
    VhWriteTestFile(text, "plain text\n");
    const auto broken = VhTestFolder() / "broken.tif";
    VhWriteTestFile(broken, "II*\0garbage");
    RegisterImageFormats();
    VhPDFWriter writer;
    writer.Begin();
    EXPECT_EQ(VhErrorCodeOf([&] { writer.Image(VhFileSpec(text.string().c_str()), 1, 1, 0, 0, ""); }),
              VhUndefProc);
    EXPECT_NE(VhErrorCodeOf([&]
                            { writer.Image(VhFileSpec(broken.string().c_str()), 1, 1, 0, 0, ""); }),
              0);
    EXPECT_TRUE(writer.GetImages().empty());
    // Index 0 is out of range only because both failed calls above left the list empty.
    EXPECT_EQ(VhErrorCodeOf([&] { writer.PlaceImage(0, 1, 1, 0, 0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.ImageFromPixMap(nullptr, 1, 1, 0, 0, ""); }),
              VhPtrInvalid);
}

TEST(VhPDFWriterImages, UnknownColourSpaceIsRefusedAtTheCall)
{
    const VhFileSpec file = ImageFile("d.tif", 8, 8);
    VhObjectPtr<VhPixMap> pixmap = GradientImage(8, 8, VhColorTypeRGB, 1);
    // Needed here because this test saves a document; the tests above only read GetText.
    PDFInstallFilterHooks();
    VhPDFWriter writer;
    writer.Begin();
    writer.Text("Written before");
    // Taken before the refused calls, so that the comparison below catches even a partly written
    // drawing operator.
    const std::string before = FromVh(writer.GetText());
    const VhError fromFile = VhErrorOf([&] { writer.Image(file, 10, 10, 0, 700, "Nope"); });
    EXPECT_EQ(fromFile.GetCode(), VhNotFound);
    EXPECT_NE(std::string(fromFile.GetText()).find("Nope"), std::string::npos) << fromFile.GetText();
    const VhError fromPixMap =
        VhErrorOf([&] { writer.ImageFromPixMap(pixmap.Get(), 10, 10, 0, 700, "Missing"); });
    EXPECT_EQ(fromPixMap.GetCode(), VhNotFound);
    EXPECT_NE(std::string(fromPixMap.GetText()).find("Missing"), std::string::npos);
    EXPECT_TRUE(writer.GetImages().empty());
    EXPECT_EQ(FromVh(writer.GetText()), before);
    // A registered name is taken, and the report written so far ends whole.
    writer.AddICCColorSpace("RGB-sRGB", VhFileSpec("/usr/share/color/icc/sRGB.icc"), "RGB");
    writer.Image(file, 10, 10, 0, 700, "RGB-sRGB");
    writer.End();
    const auto pdf = VhTestFolder() / "refused.pdf";
    writer.Save(VhFileSpec(pdf.string().c_str()));
    EXPECT_NE(ToolOutput("pdftotext " + VhQuoted(pdf) + " -").find("Written before"),
              std::string::npos);
    EXPECT_NE(ToolOutput("qpdf --check " + VhQuoted(pdf)).find("No syntax or stream encoding errors"),
              std::string::npos);
}
