/*
 * Builds a one-page PDF in memory, turns documents into byte strings and back, and makes fixture
 * files by running command-line PDF tools. MakeFixture writes own.pdf from BuildSample through
 * Saved, then hands that file to a tool, except for ps2pdf, which starts from a PostScript page.
 * Files already in the folder are reused, so the folder must be fresh for a run, and the tools
 * must be on the path. Folder keeps one such folder for the whole process.
 */
#include "PDFTestFiles.h"

#include "PDFFilterFactory.h"
#include "PDFKeys.h"

#include "VhIntern.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace PDFTestFiles
{

// Each kind is both the argument of MakeFixture and the stem of its file. A new kind needs a
// branch there and a larger array bound here and in the header.
const char* const kFixtureKinds[7] = {"own",  "qpdf",   "objstm", "linearized",
                                      "qdf",  "mutool", "ps2pdf"};

VhObjectPtr<VhBuffer> BufferOf(const std::string& bytes)
{
    // The length is carried as 32 bits, so the bytes must stay below 4 GiB.
    return VhObjectPtr<VhBuffer>(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true);
}

std::string BytesOf(VhBuffer& buffer)
{
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    // Pointer and length are given together, so zero bytes inside binary streams do not end the
    // string.
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::filesystem::path Folder()
{
    // The static runs VhTestFolder on the first call only; later callers get the same path,
    // whichever test they belong to.
    static const std::filesystem::path folder = VhTestFolder();
    return folder;
}

std::string Saved(PDFDoc& doc, int32_t options, bool plain)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer, true);
    doc.Save(out.Get(), options, plain);
    return BytesOf(*out);
}

std::string SavedAfter(PDFDoc& doc, const std::string& bytes, int32_t options)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer, true);
    // The earlier bytes go in before Save, so the result begins with them and the new part
    // follows.
    out->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    doc.Save(out.Get(), options, false);
    return BytesOf(*out);
}

DocPtr OpenBytes(const std::string& bytes, bool loadAll)
{
    DocPtr doc(new PDFDoc, true);
    const auto input = BufferOf(bytes);
    doc->Open(input.Get(), false, loadAll, false);
    return doc;
}

namespace
{

PDFObj PDFTestFilesName(PDFDoc& doc, const char* text)
{
    return doc.NewName(false, VhTestKey(text));
}

PDFObj StreamOf(PDFDoc& doc, const std::string& bytes, bool flate)
{
    const PDFObj dict = doc.NewDict(false);
    if (flate) dict.DictSet(PDFKeyFilter(), PDFTestFilesName(doc, "FlateDecode"), true);
    const auto data = BufferOf(bytes);
    // NewStream gets a raw pointer, so the buffer takes one more reference first; the local handle
    // gives up its own when the function returns.
    data->Retain();
    return doc.NewStream(true, data.Get(), true, 0, false, dict, false, -1, true);
}

} // namespace

DocPtr BuildSample()
{
    // The streams below name FlateDecode, so the filter hooks are installed before any of them is
    // made.
    PDFInstallFilterHooks();
    DocPtr doc(new PDFDoc, true);
    const PDFObj catalog = doc->NewDict(true);
    catalog.DictSet(VhTestKey("Type"), PDFTestFilesName(*doc, "Catalog"), true);
    const PDFObj pages = doc->NewDict(true);
    pages.DictSet(VhTestKey("Type"), PDFTestFilesName(*doc, "Pages"), true);
    const PDFObj page = doc->NewDict(true);
    page.DictSet(VhTestKey("Type"), PDFTestFilesName(*doc, "Page"), true);
    page.DictSet(VhTestKey("Parent"), pages, true);
    PDFObj box = doc->NewArray(false, 4);
    // Left, bottom, right, top: a page 200 wide and 100 high. The rectangle filled by the content
    // stream runs from 10,10 to 190,90 and so leaves a margin of 10.
    for (const int32_t v : {0, 0, 200, 100})
        box.ArrayAppend(doc->NewInt(false, v));
    page.DictSet(VhTestKey("MediaBox"), box, true);
    page.DictSet(VhTestKey("Contents"),
                 StreamOf(*doc, "0.2 0.4 0.6 rg 10 10 180 80 re f\n1 0 0 RG 4 w 20 20 m 180 80 l S\n",
                          true),
                 true);
    PDFObj kids = doc->NewArray(false, 1);
    kids.ArrayAppend(page);
    pages.DictSet(VhTestKey("Kids"), kids, true);
    pages.DictSet(VhTestKey("Count"), doc->NewInt(false, 1), true);
    catalog.DictSet(VhTestKey("Pages"), pages, true);

    const std::string profileBytes = VhReadTestFile("/usr/share/color/icc/sRGB.icc");
    // ASSERT macros need a void function, so a missing profile is recorded as a failure and the
    // document is still built, with an empty profile stream.
    EXPECT_FALSE(profileBytes.empty());
    const PDFObj profile = StreamOf(*doc, profileBytes, true);
    // N must match the channel count of the profile, 3 for an RGB one.
    profile.DictSet(VhTestKey("N"), doc->NewInt(false, 3), true);
    const PDFObj intent = doc->NewDict(false);
    intent.DictSet(VhTestKey("Type"), PDFTestFilesName(*doc, "OutputIntent"), true);
    intent.DictSet(VhTestKey("S"), PDFTestFilesName(*doc, "GTS_PDFX"), true);
    intent.DictSet(VhTestKey("OutputConditionIdentifier"),
                   doc->NewString(false, "sRGB IEC61966-2.1"), true);
    // Parentheses and the backslash are special inside PDF literal strings, so this entry makes
    // saving and reading deal with them.
    intent.DictSet(VhTestKey("Info"), doc->NewString(false, "A (sample) \\ output intent"), true);
    intent.DictSet(VhTestKey("DestOutputProfile"), profile, true);
    PDFObj intents = doc->NewArray(false, 1);
    intents.ArrayAppend(intent);
    catalog.DictSet(VhTestKey("OutputIntents"), intents, true);
    doc->SetRoot(catalog);
    doc->GetInfo().DictSet(VhTestKey("Title"), doc->NewString(false, "Sample"), true);
    return doc;
}

std::filesystem::path MakeFixture(const std::filesystem::path& folder, const std::string& kind)
{
    const std::filesystem::path own = folder / "own.pdf";
    // Needed for nearly every kind, as it is the tools' input. For the kind "own" the path below
    // is this same file, so the next check returns it.
    if (!std::filesystem::exists(own))
    {
        const DocPtr doc = BuildSample();
        VhWriteTestFile(own, Saved(*doc, 0));
    }
    const std::filesystem::path path = folder / (kind + ".pdf");
    if (std::filesystem::exists(path)) return path;
    // Stays empty for a kind without a branch; then no tool runs and the path returned names a
    // file that was not made.
    std::string command;
    if (kind == "qpdf")
        command = "qpdf " + VhQuoted(own) + " " + VhQuoted(path);
    else if (kind == "objstm")
        command = "qpdf --object-streams=generate " + VhQuoted(own) + " " + VhQuoted(path);
    else if (kind == "linearized")
        command = "qpdf --linearize " + VhQuoted(own) + " " + VhQuoted(path);
    else if (kind == "qdf")
        command = "qpdf --qdf " + VhQuoted(own) + " " + VhQuoted(path);
    else if (kind == "mutool")
        command = "mutool clean " + VhQuoted(own) + " " + VhQuoted(path);
    else if (kind == "ps2pdf")
    {
        const std::filesystem::path ps = folder / "page.ps";
        VhWriteTestFile(ps, "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 700 moveto "
                            "(Hello, PDF) show\n0.3 0.6 0.9 setrgbcolor 72 500 200 100 rectfill\n"
                            "showpage\n");
        command = "ps2pdf " + VhQuoted(ps) + " " + VhQuoted(path);
    }
    if (!command.empty())
    {
        const VhCommandResult made = RunTool(command);
        // qpdf exits with 3 when it wrote its output but had warnings, so that counts as made.
        EXPECT_TRUE(made.status == 0 || made.status == 3) << command << "\n" << made.output;
    }
    return path;
}

} // namespace PDFTestFiles
