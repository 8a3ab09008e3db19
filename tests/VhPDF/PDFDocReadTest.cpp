/*
 * Opens whole PDF files and checks what the document finds in them. Fixture files are compared
 * with what qpdf reports, both sides brought into one canonical text; other files are put together
 * byte by byte with HandMade and Finish, so that each offset, table entry and trailer key is under
 * the test's control. Objects are added first, the position of the cross-reference data is noted
 * next, and Finish then writes that position after startxref. Damaged files must end in an error,
 * either on opening or when their objects are read.
 */
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFFilterFactory.h"
#include "PDFKeys.h"

#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhIntern.h"

#include "PDFTestFiles.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PDFTestFiles;

namespace
{

// A form of a value that does not depend on how strings or reals were spelled.
std::string Canonical(const PDFObj& value)
{
    // Arrays and dictionaries recurse, but a reference is printed as number and generation and not
    // followed, so objects that refer to each other in a circle do not recurse without end.
    switch (value.GetType())
    {
    case PDFObjNull:
        return "null";
    case PDFObjInt:
    case PDFObjReal:
        // Integers and reals share one form, so 1 and 1.0 both give 1.0000.
        return VhString::Format("%.4f", value.GetReal()).CStr();
    case PDFObjBool:
        return value.GetBool() ? "true" : "false";
    case PDFObjName:
        return std::string("/") + value.GetName();
    case PDFObjRef:
        return VhString::Format("%d %d R", value.GetObjectNumber(), value.GetGeneration()).CStr();
    case PDFObjString:
    {
        VhString bytes;
        value.GetString(bytes);
        std::string hex = "<";
        // The cast to uint8_t matters where char is signed: a byte such as e9 would otherwise be
        // widened as a negative number and print as ffffffe9.
        for (int32_t i = 0; i < bytes.Length(); ++i)
            hex += VhString::Format("%02x", uint8_t(bytes.CStr()[i])).CStr();
        return hex + ">";
    }
    case PDFObjArray:
    {
        std::string text = "[";
        for (int32_t i = 0; i < value.ArrayCount(); ++i)
            text += " " + Canonical(value.ArrayGet(i));
        return text + " ]";
    }
    case PDFObjDict:
    case PDFObjStream:
    {
        // A stream is represented by its dictionary alone; its data is compared separately through
        // Decoded.
        const PDFObj dict = value.GetType() == PDFObjStream ? value.GetStreamDict() : value;
        std::string text = "<<";
        // The Python script sorts keys by their bytes without the slash, so the two texts match
        // only if the dictionary hands out its keys in that same order.
        for (int32_t i = dict.DictBegin(); dict.DictValid(i); i = dict.DictNext(i))
            text += std::string(" /") + dict.DictKeyAt(i) + " " + Canonical(dict.DictValueAt(i));
        return text + " >>";
    }
    default:
        // The script never prints this, so a type not handled above shows up as a mismatch.
        return "?";
    }
}

// The object as qpdf's JSON gives it, brought into the form of Canonical.
const char* const kJsonToCanonical = R"(
import json, re, sys
def c(v):
    if v is None: return "null"
    if isinstance(v, bool): return "true" if v else "false"
    if isinstance(v, (int, float)): return "%.4f" % v
    if isinstance(v, list): return "[" + "".join(" " + c(e) for e in v) + " ]"
    if isinstance(v, dict):
        if "stream" in v: v = v["stream"]["dict"]
        keys = sorted(v, key=lambda k: k[1:].encode("latin-1"))
        return "<<" + "".join(" " + k + " " + c(v[k]) for k in keys) + " >>"
    if v.startswith("/"): return v
    if re.fullmatch(r"\d+ \d+ R", v): return v
    if v.startswith("b:"): return "<" + v[2:].lower() + ">"
    return "<" + v[2:].encode("latin-1").hex() + ">"
for entry in json.load(sys.stdin)["qpdf"][1].values():
    print(c(entry["value"] if "value" in entry else entry), end="")
)";

// The script prints the object without a line end, so the output can be compared as it is. A
// failed command is reported with its output, and the comparison in the caller fails as well.
std::string QpdfObject(const std::filesystem::path& file, int32_t number)
{
    const std::filesystem::path script = VhTestFolder() / "canonical.py";
    VhWriteTestFile(script, kJsonToCanonical);
    const VhCommandResult shown = RunTool("qpdf --json=2 --json-key=qpdf --json-object=" +
                                     std::to_string(number) + " " + VhQuoted(file) + " | python3 " +
                                     VhQuoted(script));
    EXPECT_EQ(shown.status, 0) << shown.output;
    return shown.output;
}

std::string Decoded(const PDFObj& stream)
{
    const VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamDecoded, 0), true);
    const VhObjectPtr<VhBuffer> out(new VhBuffer, true);
    VhCopyStream(*data, *out, 0, 4096);
    return BytesOf(*out);
}

// The value has to be a stream, which the caller checks first. Cross-reference and object streams
// carry the structure of the file and not its content, so they are left out of the comparison with
// qpdf.
bool IsLayoutStream(const PDFObj& value)
{
    const PDFObj type = value.GetStreamDict().DictLookup(VhTestKey("Type"));
    return type.IsName(VhTestKey("XRef")) || type.IsName(VhTestKey("ObjStm"));
}

// A file of numbered objects whose cross-reference data the test writes itself.
struct HandMade
{
    // The header takes 9 bytes, so the first object added starts at offset 9.
    std::string bytes = "%PDF-1.5\n";
    std::vector<int64_t> offsets;

    void Add(const std::string& object)
    {
        // The offset is noted before the bytes are appended, so it points at the object's first
        // digit. The vector follows the order of adding and not the object numbers: if 1, 2 and 4
        // are added, object 4 is at index 2.
        offsets.push_back(int64_t(bytes.size()));
        bytes += object + "\n";
    }

    // Numbers the objects from 1 in the order they were added, so it fits only files whose objects
    // were added as 1, 2, 3 and so on. Entry 0 is the extra one in the size. A negative prev
    // leaves the Prev key out.
    std::string Table(int64_t prev) const
    {
        std::string table = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n";
        table += "0000000000 65535 f \n";
        // Each entry takes exactly 20 bytes, as the format demands: ten digits, a blank, five
        // digits, a blank, the letter, a blank and the line feed.
        for (const int64_t offset : offsets)
            table += VhString::Format("%010lld 00000 n \n", static_cast<long long>(offset)).CStr();
        table += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R";
        if (prev >= 0) table += " /Prev " + std::to_string(prev);
        return table + " >>\n";
    }
};

// The position passed in has to be measured before the table or cross-reference stream is
// appended, as it must point at that section's first byte.
std::string Finish(const std::string& body, int64_t xref)
{
    return body + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

} // namespace

TEST(PDFDocReadTest, ToolFilesOpenAsQpdfSeesThem)
{
    // The hooks are installed before the first file is opened, as the streams below are read in
    // decoded form.
    PDFInstallFilterHooks();
    for (const char* kind : kFixtureKinds)
    {
        SCOPED_TRACE(kind);
        const std::filesystem::path file = MakeFixture(Folder(), kind);
        const DocPtr doc(new PDFDoc, true);
        const VhObjectPtr<VhFile> input(
            new VhFile(VhFileSpec(VhString(file.c_str()), VhFolderKindNone), VhFileModeRead), true);
        doc->Open(input.Get(), false, false, false);
        const PDFObj root = doc->GetRoot();
        ASSERT_TRUE(root.IsRef());
        // Fetch resolves the reference; without it the canonical text would be only the number and
        // generation.
        EXPECT_EQ(Canonical(root.Fetch()), QpdfObject(file, root.GetObjectNumber()));
        const PDFObj intents = root.DictLookup(VhTestKey("OutputIntents"));
        if (std::string(kind) != "ps2pdf")
        {
            // The intents may be a reference or the array itself, and Fetch is called for both.
            // The assertion stops the test before ArrayGet meets a value of another type.
            ASSERT_EQ(intents.Fetch().GetType(), PDFObjArray);
            const PDFObj intent = intents.Fetch().ArrayGet(0);
            // qpdf is asked by object number, so an intent written directly into the array cannot
            // be compared this way.
            if (intent.IsRef())
            {
                EXPECT_EQ(Canonical(intent.Fetch()), QpdfObject(file, intent.GetObjectNumber()));
            }
            EXPECT_TRUE(intent.Fetch().DictLookup(VhTestKey("S")).IsName(VhTestKey("GTS_PDFX")));
            const PDFObj profile = intent.Fetch().DictLookup(VhTestKey("DestOutputProfile"));
            EXPECT_EQ(Decoded(profile.Fetch()),
                      VhReadTestFile("/usr/share/color/icc/sRGB.icc"));
        }
        int32_t streams = 0;
        // Starts at 1 because entry 0 is the head of the free list and holds no object.
        for (int32_t i = 1; i < doc->GetXRefTable().GetCount(); ++i)
        {
            const PDFObj value = doc->GetObject(i);
            if (value.GetType() != PDFObjStream || IsLayoutStream(value)) continue;
            SCOPED_TRACE(i);
            // Error output is dropped so that warnings do not get mixed into the bytes being
            // compared.
            const VhCommandResult data = RunTool("qpdf --show-object=" + std::to_string(i) +
                                        " --filtered-stream-data " + VhQuoted(file) + " 2>/dev/null");
            EXPECT_EQ(Decoded(value), data.output);
            ++streams;
        }
        // Without this a file in which each object was skipped would pass unnoticed.
        EXPECT_GE(streams, 1);
    }
}

TEST(PDFDocReadTest, IncrementalSectionsAndTrailerWindow)
{
    HandMade file;
    file.Add("1 0 obj << /Type /Catalog /V 1 >> endobj");
    file.Add("2 0 obj (old) endobj");
    const int64_t firstXRef = int64_t(file.bytes.size());
    std::string bytes = Finish(file.bytes + file.Table(-1), firstXRef);
    // The update redefines object 2 only.
    const int64_t newTwo = int64_t(bytes.size());
    bytes += "2 0 obj (new) endobj\n";
    const int64_t secondXRef = int64_t(bytes.size());
    // This section covers one number starting at 2. Object 1 can be found only through Prev, which
    // leads to the first table; the check of V below depends on that.
    bytes += "xref\n2 1\n" + std::string(VhString::Format("%010lld", (long long)newTwo).CStr()) +
             " 00000 n \ntrailer << /Size 3 /Root 1 0 R /Prev " + std::to_string(firstXRef) +
             " >>\n";
    bytes = Finish(bytes, secondXRef);

    const DocPtr doc = OpenBytes(bytes);
    EXPECT_STREQ(doc->GetVersion().CStr(), "1.5");
    EXPECT_EQ(doc->GetStartXRefPosition(), secondXRef);
    VhString text;
    doc->GetObject(2).GetString(text);
    EXPECT_STREQ(text.CStr(), "new");
    EXPECT_EQ(doc->GetRoot().DictLookup(VhTestKey("V")).GetInt(), 1);
    // A number beyond the table gives a null object and no error.
    EXPECT_TRUE(doc->GetObject(50).IsNull());

    struct WindowRow
    {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Junk that puts the last "startxref" that many bytes before the end of the file.
    const auto startingBack = [&bytes](size_t distance)
    { return bytes + std::string(distance - (bytes.size() - bytes.rfind("startxref")), ' '); };
    // The text from the last startxref to the end takes 20 bytes here. With 1200 blanks the word
    // starts 1220 bytes before the end, within the reach of 1232; with 1233 blanks it starts 1253
    // before the end and is not found. The header check needs five bytes: four are a read error,
    // while five pass and fail only at the next step. An empty error text means that the file
    // opens.
    const WindowRow rows[] = {
        {"junk of 1200 bytes", bytes + std::string(1200, ' '), ""},
        {"startxref 1232 bytes before the end", startingBack(1232), ""},
        {"startxref 1233 bytes before the end", startingBack(1233), "startxref not found"},
        {"junk of 1233 bytes", bytes + std::string(1233, ' '), "startxref not found"},
        {"byte before the header", " " + bytes, "No %PDF"},
        {"four bytes", "%PDF", "Read error while trying to read %PDF"},
        {"five bytes", "%PDF-", "startxref not found"},
        {"shorter than the window", "%PDF-1.4\n", "startxref not found"},
    };
    for (const WindowRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(VhErrorOf([&] { OpenBytes(row.bytes); }).GetText(), row.error);
    }
}

TEST(PDFDocReadTest, XRefStreamsAndObjectStreams)
{
    // W [1 2 1] rows; object 3 sits in object stream 4 as its first member.
    HandMade file;
    file.Add("1 0 obj << /Type /Catalog /Pages 3 0 R >> endobj");
    file.Add("2 0 obj null endobj");
    // The pair 3 0 and its blank take 4 bytes, hence First 4: object 3 starts at offset 0 counted
    // from there.
    const std::string members = "3 0 << /Type /Pages /Count 0 >>";
    file.Add("4 0 obj << /Type /ObjStm /N 1 /First 4 /Length " + std::to_string(members.size()) +
             " >> stream\n" + members + "\nendstream endobj");
    std::string rows;
    // Writes one row of 1, 2 and 1 bytes with the high byte of the middle field first: offset 300
    // becomes 1 and 44. Offsets therefore have to stay below 65536.
    const auto row = [&rows](int type, int64_t field2, int field3) {
        rows += char(type);
        rows += char((field2 >> 8) & 0xFF);
        rows += char(field2 & 0xFF);
        rows += char(field3);
    };
    const int64_t xref = int64_t(file.bytes.size());
    // The rows stand for objects 0 to 6 in order. Type 0 is free, type 1 gives a file offset, and
    // type 2 names an object stream and an index in it, so object 3 is member 0 of stream 4. Row 5
    // points at the cross-reference stream itself. The last row has a type the format does not
    // define, and object 6 must read as null.
    row(0, 0, 0);
    row(1, file.offsets[0], 0);
    row(1, file.offsets[1], 0);
    row(2, 4, 0);
    // Object 4 was the third one added, so its offset is at index 2.
    row(1, file.offsets[2], 0);
    row(1, xref, 0);
    row(3, 0, 0);
    std::string bytes = file.bytes + "5 0 obj << /Type /XRef /Size 7 /W [1 2 1] /Root 1 0 R /Length " +
                        std::to_string(rows.size()) + " >> stream\n" + rows + "\nendstream endobj\n";
    bytes = Finish(bytes, xref);
    const DocPtr doc = OpenBytes(bytes);
    EXPECT_EQ(doc->GetXRefTable().GetCount(), 8);
    EXPECT_EQ(doc->GetRoot().DictLookup(VhTestKey("Pages")).DictLookup(VhTestKey("Count")).GetInt(),
              0);
    EXPECT_TRUE(doc->GetObject(6).IsNull());
    const DocPtr loaded = OpenBytes(bytes, true);
    EXPECT_TRUE(loaded->GetObject(3).DictLookup(VhTestKey("Type")).IsName(VhTestKey("Pages")));
}

TEST(PDFDocReadTest, HostileFilesEndInErrors)
{
    const std::string good = VhReadTestFile(MakeFixture(Folder(), "own"));
    // The cuts further down subtract 40 from the size, which would wrap around for an empty
    // string.
    ASSERT_FALSE(good.empty());

    HandMade loop;
    loop.Add("1 0 obj << /Type /Catalog >> endobj");
    const int64_t loopXRef = int64_t(loop.bytes.size());
    // Prev is given the table's own position, so following it leads straight back to the same
    // table.
    const std::string prevLoop = Finish(loop.bytes + loop.Table(loopXRef), loopXRef);

    HandMade huge;
    huge.Add("1 0 obj << /Type /Catalog >> endobj");
    const int64_t hugeXRef = int64_t(huge.bytes.size());
    // The section announces two billion entries but holds one, so the count cannot be trusted for
    // reserving memory.
    const std::string hugeTable =
        Finish(huge.bytes + "xref\n0 2000000000\n0000000000 65535 f \ntrailer << /Root 1 0 R >>\n",
               hugeXRef);

    // Object 2 is the cross-reference stream, and its own position goes to Finish. The caller
    // supplies Size and W together with the row data; Length always matches the data, so only
    // those entries can be wrong.
    const auto xrefStream = [](const std::string& dict, const std::string& data) {
        HandMade f;
        f.Add("1 0 obj << /Type /Catalog >> endobj");
        const int64_t at = int64_t(f.bytes.size());
        return Finish(f.bytes + "2 0 obj << /Type /XRef /Root 1 0 R " + dict + " /Length " +
                          std::to_string(data.size()) + " >> stream\n" + data +
                          "\nendstream endobj\n",
                      at);
    };
    const std::string wideFields = xrefStream("/Size 3 /W [9 9 9]", std::string(27, '\0'));
    // Rows of 4 bytes make the 8 bytes given just two rows, against the 8000000 that Size claims.
    const std::string shortRows = xrefStream("/Size 8000000 /W [1 2 1]", std::string(8, '\1'));
    // With widths of zero a row takes no bytes, so comparing the data's length with Size finds
    // nothing missing.
    const std::string emptyRows = xrefStream("/Size 8000000 /W [0 0 0]", "");

    // Object 2 is said to live in object stream 2.
    std::string selfRows;
    HandMade self;
    self.Add("1 0 obj << /Type /Catalog /A 2 0 R >> endobj");
    const int64_t selfXRef = int64_t(self.bytes.size());
    // Rows for objects 0 to 3. The third has type 2 with stream number 2, so reading object 2
    // would first need object 2.
    for (const auto& [type, field2] : std::vector<std::pair<int, int64_t>>{
             {0, 0}, {1, self.offsets[0]}, {2, 2}, {1, selfXRef}})
    {
        selfRows += char(type);
        selfRows += char((field2 >> 8) & 0xFF);
        selfRows += char(field2 & 0xFF);
        selfRows += char(0);
    }
    const std::string selfStream =
        Finish(self.bytes + "3 0 obj << /Type /XRef /Size 4 /W [1 2 1] /Root 1 0 R /Length " +
                   std::to_string(selfRows.size()) + " >> stream\n" + selfRows +
                   "\nendstream endobj\n",
               selfXRef);

    HandMade deep;
    deep.Add("1 0 obj << /Type /Catalog /A " + std::string(1000000, '[') + " >> endobj");
    const int64_t deepXRef = int64_t(deep.bytes.size());
    const std::string deepFile = Finish(deep.bytes + deep.Table(-1), deepXRef);

    // Object 2's only key is a reference to itself.
    HandMade selfKey;
    selfKey.Add("1 0 obj << /Type /Catalog /A 2 0 R >> endobj");
    // A reference stands where a name belongs. Resolving it to see whether it is a name would read
    // object 2 while it is still being read.
    selfKey.Add("2 0 obj << 2 0 R /B >> endobj");
    const int64_t selfKeyXRef = int64_t(selfKey.bytes.size());
    const std::string selfKeyFile = Finish(selfKey.bytes + selfKey.Table(-1), selfKeyXRef);

    // Object 1's R takes a reference to object 1 as its generation.
    HandMade selfR;
    // The first R turns 1 0 into a reference, and the second takes 2 and that reference as its
    // operands. Getting a number out of the reference would need object 1, which is still being
    // read.
    selfR.Add("1 0 obj << /Type /Catalog /A 2 1 0 R R >> endobj");
    const int64_t selfRXRef = int64_t(selfR.bytes.size());
    const std::string selfRFile = Finish(selfR.bytes + selfR.Table(-1), selfRXRef);

    struct HostileRow
    {
        const char* name;
        std::string bytes;
    };
    std::vector<HostileRow> rows = {
        {"/Prev back to itself", prevLoop},
        {"xref 0 2000000000", hugeTable},
        {"W [9 9 9]", wideFields},
        {"rows missing from the stream", shortRows},
        {"rows of no bytes", emptyRows},
        {"object stream inside itself", selfStream},
        {"a million brackets", deepFile},
        {"a key that refers to its own object", selfKeyFile},
        {"an R whose operand refers to its own object", selfRFile},
    };
    // The cuts leave hardly more than the header, a third, a half, and all but the last 40 bytes.
    for (const size_t cut : {size_t(10), good.size() / 3, good.size() / 2, good.size() - 40})
        rows.push_back({"truncated", good.substr(0, cut)});
    for (const HostileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhError error = VhErrorOf([&] {
            const DocPtr doc = OpenBytes(row.bytes);
            // Opening need not touch the damaged part, so each object is read and each stream
            // decoded as well. An error from any of these steps will do, which is why only the
            // code is compared with 0.
            for (int32_t i = 0; i < doc->GetXRefTable().GetCount(); ++i)
            {
                const PDFObj value = doc->GetObject(i);
                if (value.GetType() == PDFObjStream) Decoded(value);
            }
            doc->GetRoot().DictLookup(VhTestKey("A")).Fetch();
        });
        EXPECT_NE(error.GetCode(), 0);
    }
}

// A repeated key keeps its last value; the reference it replaces is not followed, which here
// would read the object inside itself.
TEST(PDFDocReadTest, RepeatedKeyAfterAReferenceToItsOwnObject)
{
    HandMade twice;
    twice.Add("1 0 obj << /Type /Catalog /A 2 0 R >> endobj");
    twice.Add("2 0 obj << /B 2 0 R /B 7 >> endobj");
    const int64_t xref = int64_t(twice.bytes.size());
    const DocPtr doc = OpenBytes(Finish(twice.bytes + twice.Table(-1), xref));
    EXPECT_EQ(doc->GetObject(2).DictLookup(VhTestKey("B")).GetInt(), 7);
}

TEST(PDFDocReadTest, ScanFindsObjectsWithoutCrossReferences)
{
    const std::string good = VhReadTestFile(MakeFixture(Folder(), "own"));
    // The trailer moved before the objects, the table dropped: the catalog is found by its Type.
    std::string bytes = "trailer << /Size 3 >>\n" + good.substr(good.find("1 0 obj"));
    // Cutting at the first xref removes the table and all that follows it, including the trailer
    // and startxref at the end.
    bytes = bytes.substr(0, bytes.find("xref"));
    const DocPtr doc(new PDFDoc, true);
    const auto input = BufferOf(bytes);
    input->Retain();
    doc->ScanFile(input.Get());
    ASSERT_TRUE(doc->GetRoot().IsRef());
    EXPECT_TRUE(doc->GetRoot().DictLookup(VhTestKey("Type")).IsName(VhTestKey("Catalog")));
    EXPECT_EQ(doc->GetRoot().DictLookup(VhTestKey("Pages")).DictLookup(VhTestKey("Count")).GetInt(),
              1);

    const DocPtr sequential(new PDFDoc, true);
    // The buffer's pointer is a temporary that ends with this statement, so whatever the later
    // calls still need has to be held by the document.
    sequential->Open(BufferOf(good).Get(), false, false, true);
    EXPECT_TRUE(sequential->GetRoot().IsRef());
    EXPECT_TRUE(sequential->GetInfo().DictLookup(VhTestKey("Title")).Fetch().GetType() ==
                PDFObjString);
}

// A few bytes may number an object near the limit of PDF; the numbers below it cost no memory,
// whether a table or the scan of a file without one finds it.
TEST(PDFDocReadTest, FarObjectNumbersCostNoMemoryBelowThem)
{
    const std::string catalog = "1 0 obj << /Type /Catalog /A 8000000 0 R >> endobj\n";
    const std::string far = "8000000 0 obj (far) endobj\n";
    const std::string head = "%PDF-1.5\n";
    const std::string body = head + catalog + far;
    const auto line = [](size_t offset) {
        return std::string(
            VhString::Format("%010lld 00000 n \n", static_cast<long long>(offset)).CStr());
    };
    // Two sections, one for numbers 0 and 1 and one for 8000000 alone. The header takes 9 bytes
    // and the catalog 51, so the entries give offsets 9 and 60.
    const std::string table = "xref\n0 2\n0000000000 65535 f \n" + line(head.size()) +
                              "8000000 1\n" + line(head.size() + catalog.size()) +
                              "trailer << /Size 8000001 /Root 1 0 R >>\n";
    const DocPtr opened = OpenBytes(Finish(body + table, int64_t(body.size())));

    const DocPtr scanned(new PDFDoc, true);
    const auto input = BufferOf("trailer << /Size 3 >>\n" + catalog + far);
    input->Retain();
    scanned->ScanFile(input.Get());

    // Both documents have to give the same results, whichever way the far object was found.
    for (PDFDoc* doc : {opened.Get(), scanned.Get()})
    {
        VhString text;
        doc->GetRoot().DictLookup(VhTestKey("A")).Fetch().GetString(text);
        EXPECT_STREQ(text.CStr(), "far");
        EXPECT_GT(doc->GetXRefTable().GetCount(), 8000000);
        // The count covers the numbers up to the highest, but entries are stored in blocks. The
        // low numbers and 8000000 need one block each, which gives the bound of two.
        EXPECT_LE(doc->GetXRefTable().GetStoredCount(), 2 * PDFXRefTable::kBlockSize);
    }
    // The scan leaves the numbers it skipped free.
    EXPECT_EQ(scanned->GetXRefTable().GetFlags(4000000), PDFXRefFree);
    EXPECT_EQ(opened->GetXRefTable().GetFlags(4000000), 0);
}

TEST(PDFDocReadTest, NamesOfAFileGoWithItsDocument)
{
    const std::string text = "<< /PeltoOnlyInThisFile 1 /OutputIntents 2 >>";
    const DocPtr doc(new PDFDoc, true);
    const PDFObj dict = doc->ParseObject(text.c_str());
    // This has to come before the VhIntern call for the same name below, which puts it into the
    // process-wide table. The name must also not be used elsewhere in the process, hence its odd
    // spelling.
    EXPECT_EQ(VhFindInterned("PeltoOnlyInThisFile"), nullptr);
    EXPECT_EQ(dict.DictLookup(VhIntern("OutputIntents", false)).GetInt(), 2);
    // Interned process-wide only after the document read it: still found.
    EXPECT_EQ(dict.DictLookup(VhIntern("PeltoOnlyInThisFile", false)).GetInt(), 1);
    const DocPtr other(new PDFDoc, true);
    PDFObj copy = other->CopyObject(dict, false, true, false, true);
    // The key is found in the copy too, although the name reached the other document from the
    // first one and not from a text of its own.
    EXPECT_EQ(copy.DictLookup(VhIntern("PeltoOnlyInThisFile", false)).GetInt(), 1);
    copy.Free(true);
    PDFObj doomed = dict;
    doomed.Free(true);
}

TEST(PDFDocReadTest, TableEntries)
{
    HandMade file;
    file.Add("1 0 obj << /Type /Catalog >> endobj");
    file.Add("2 0 obj (two) endobj");
    file.Add("3 0 obj (three) endobj");
    const int64_t xref = int64_t(file.bytes.size());
    // Entry 0 says "n", entry 3 points at object 2's header.
    std::string table = "xref\n0 5\n0000000000 00000 n \n";
    // The second offset is used twice, so entry 3 leads to a header that says 2. The numbers
    // disagree, and object 3 must read as null while object 2 stays readable.
    for (const int64_t offset : {file.offsets[0], file.offsets[1], file.offsets[1]})
        table += VhString::Format("%010lld 00000 n \n", static_cast<long long>(offset)).CStr();
    table += "0000000000 00000 f \ntrailer << /Size 5 /Root 1 0 R >>\n";
    const DocPtr doc = OpenBytes(Finish(file.bytes + table, xref));
    EXPECT_EQ(doc->GetXRefTable().GetCount(), 6);
    const PDFXRefEntry& zero = *doc->GetXRefTable().Find(0);
    // Entry 0 is expected to be free with generation 65535 whatever the file says; here it says in
    // use with generation 0.
    EXPECT_TRUE(zero.Has(PDFXRefFree));
    EXPECT_EQ(zero.generation, 65535);
    EXPECT_TRUE(doc->GetObject(3).IsNull());
    VhString two;
    doc->GetObject(2).GetString(two);
    EXPECT_STREQ(two.CStr(), "two");
    EXPECT_TRUE(doc->GetObject(4).IsNull());

    // Offset 9 is right for object 1, so the letter x is the one thing that can cause the error.
    const std::string bad = Finish(file.bytes + "xref\n0 2\n0000000000 65535 f \n0000000009 00000 x \n"
                                                "trailer << /Root 1 0 R >>\n",
                                   xref);
    EXPECT_STREQ(VhErrorOf([&] { OpenBytes(bad); }).GetText(), "Bad entry in xref table");
    const std::string noRoot = Finish(file.bytes + "xref\n0 1\n0000000000 65535 f \ntrailer << >>\n",
                                      xref);
    EXPECT_STREQ(VhErrorOf([&] { OpenBytes(noRoot); }).GetText(), "pdfErrInvalidObj");
}

// Found by fuzzing: the trailer may hold the Info and Encrypt dictionaries themselves, not
// references; the document owns its copies of them and frees them however it ends.
TEST(PDFDocReadTest, DirectTrailerDictionariesAreFreed)
{
    HandMade file;
    file.Add("1 0 obj << /Type /Catalog >> endobj");
    const int64_t xref = int64_t(file.bytes.size());
    std::string table = file.Table(-1);
    // The first closing sign followed by a line feed is the end of the trailer, so both
    // dictionaries land inside it as direct values.
    table.insert(table.find(" >>\n"), " /Info << /Title (direct) >> /Encrypt << /Filter /Own >>");
    const std::string bytes = Finish(file.bytes + table, xref);
    {
        const DocPtr doc = OpenBytes(bytes);
        EXPECT_EQ(doc->GetEncrypt().GetType(), PDFObjDict);
        // One document is closed explicitly and the other simply goes out of scope, so both ways
        // of ending are covered.
        doc->Close();
        const DocPtr again = OpenBytes(bytes);
    }
    // Stands after the inner block because both documents have to be gone before leaks are
    // counted.
    EXPECT_TRUE(VhNothingLeakedSoFar());
}
