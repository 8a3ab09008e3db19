/*
 * Checks the object parser mostly by round trip: a text goes into a buffer, ReadValue takes values
 * from it one after another, WriteObject writes each back, and the joined result is compared with
 * the expected spelling. Further tests cover error texts, nesting limits, expected types, decimals
 * of reals and the bounds of stream bodies. Reading advances the buffer, so consecutive calls on
 * one input continue where the last stopped.
 */
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFKeys.h"

#include "VhBuffer.h"
#include "VhError.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using PDFDocParseDocPtr = VhObjectPtr<PDFDoc>;

VhObjectPtr<VhBuffer> Input(const std::string& text)
{
    return VhObjectPtr<VhBuffer>(new VhBuffer(text.data(), uint32_t(text.size())), true);
}

std::string PDFDocParseWritten(PDFDoc& doc, const PDFObj& value, int32_t options)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer, true);
    doc.WriteObject(*out, value, 0, options);
    uint32_t size = 0;
    const uint8_t* data = out->GetData(&size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Every value of the text, each as the writer gives it back, separated by "|".
std::string ParseAll(const std::string& text)
{
    const PDFDocParseDocPtr doc(new PDFDoc, true);
    const auto input = Input(text);
    std::string result;
    for (;;)
    {
        // Passing false makes the end of the text no error; got then stays false. The loop ends on
        // got and not on the value, since null is itself a value the text may hold.
        bool got = false;
        PDFObj value = doc->ReadValue(*input, false, got);
        if (!got) break;
        if (!result.empty()) result += "|";
        result += PDFDocParseWritten(*doc, value, PDFSaveEscapeNul);
        // The value is direct and no document holds it, so it is freed once it has been written.
        value.Free(true);
    }
    return result;
}

struct ParseRow
{
    const char* name;
    std::string input;
    std::string written;
};

} // namespace

TEST(PDFDocParseTest, EdgeCases)
{
    // Some rows need arithmetic. Octal 777 is 511, whose low byte is ff, and the fourth 7 is plain
    // text. Octal 12 is 10, a line feed, written back as \n. An odd hex digit before the closing
    // sign is completed with 0, so ABC gives abc0, while an unclosed hex string drops it: 41 4
    // gives 41. In keywords # is no escape, so the writer has to spell it #23 and a#20 becomes
    // a#2320. For mismatched brackets the closing one decides whether an array or a dictionary
    // results.
    const ParseRow rows[] = {
        {"dictionary without blanks", "<</Type/Page>>", "<<\n\t/Type /Page\n>>"},
        {"array then name", "[1 2]/A", "[ 1 2]|/A"},
        {"name escape", "/A#20B", "/A#20B"},
        {"keyword keeps #", "a#20", "a#2320"},
        {"nested parentheses", "(a(b)c)", "(a\\(b\\)c)"},
        {"CR in string", std::string("(x\ry)"), "(x\\ny)"},
        {"CR LF in string", std::string("(x\r\ny)"), "(x\\ny)"},
        {"LF in string", std::string("(x\ny)"), "(x\\ny)"},
        {"line continuation", std::string("(x\\\ny)"), "(xy)"},
        {"CR LF continuation", std::string("(x\\\r\ny)"), "(xy)"},
        {"octal", "(\\101)", "(A)"},
        {"short octal then letter", "(\\0a)", "(\\000a)"},
        {"octal of three digits", "(\\7777)", std::string("(\xff") + "7)"},
        {"escapes", "(\\b\\f\\n\\r\\t\\q\\\\)", "(\b\f\\n\\r\\tq\\\\)"},
        {"octal cut by the end", "(\\12", "(\\n)"},
        {"hex string", "<48656C6C6F>", "<48656c6c6f>"},
        {"odd hex digits", "<ABC>", "<abc0>"},
        {"blanks in hex", "<4 8\n6>", "<4860>"},
        {"empty hex", "<>", "<>"},
        {"integer beyond 32 bits", "2147483648", "2147483648"},
        {"largest integer", "2147483647", "2147483647"},
        {"minus zero", "-0", "0"},
        {"lone minus", "-", "0"},
        {"plus sign is a keyword", "+5", "+5"},
        {"exponent is a keyword", "1e5", "1e5"},
        {"exponent after point", ".5e", ".5e"},
        {"leading point", ".5", "0.5"},
        {"negative leading point", "-.5", "-0.5"},
        {"trailing point", "5.", "5"},
        {"lone point", ".", "0"},
        {"trailing zeros", "1.50", "1.5"},
        {"negative real", "-0.25", "-0.25"},
        {"comment glued to a value", "1%c", "1#25c"},
        {"comment between values", "1 %c\n2", "1|2"},
        {"reference", "[ 1 0 R ]", "[ 1 0 R]"},
        {"key given twice", "<< /A 1 /A 2 >>", "<<\n\t/A 2\n>>"},
        {"dictionary closed as array", "<< /A ]", "[ /A]"},
        {"array closed as dictionary", "[ /A 1 >>", "<<\n\t/A 1\n>>"},
        {"booleans and null", "true false null", "true|false|null"},
        {"keywords", "obj endobj stream", "obj|endobj|stream"},
        {"form feed starts a token", "\f1", "#0c1"},
        {"greater-than pair is a keyword", ">>", "#3e#3e"},
        {"open string at the end", "(abc", "(abc)"},
        {"open hex string at the end", "<41 4", "<41>"},
    };
    for (const ParseRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseAll(row.input), row.written);
    }
}

TEST(PDFDocParseTest, HostileInput)
{
    struct ErrorRow
    {
        const char* name;
        std::string input;
        const char* text;
    };
    // R takes the two values before it as object number and generation, so one operand is too few
    // and a string is no number. The nesting rows pass 500 levels by a little and by very much:
    // the limit has to end the parse long before the text does.
    const ErrorRow rows[] = {
        {"odd dictionary", "<< /A >>", "Unexpected >>"},
        {"R without operands", "[ 1 R ]", "Unexpected R"},
        {"R over a string", "[ 1 (a) R ]", "pdfErrExpectedNumber"},
        {"key that is no name", "<< 1 2 >>", "pdfErrExpectedName"},
        {"end inside a name escape", "/A#2", "PDF error 20"},
        {"unclosed array", "[ 1 2", "Unexpected EOF while trying to read an object"},
        {"deep nesting", std::string(600, '['), "Arrays and dictionaries nested deeper than 500 levels"},
        {"a million brackets", std::string(1000000, '['),
         "Arrays and dictionaries nested deeper than 500 levels"},
        {"a million dictionaries", [] {
             // Each round opens a dictionary whose key A takes the next dictionary as its value,
             // so the levels add up without a single closing sign.
             std::string text;
             for (int i = 0; i < 100000; ++i)
                 text += "<</A";
             return text;
         }(),
         "Arrays and dictionaries nested deeper than 500 levels"},
    };
    for (const ErrorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own document, so nothing an earlier failure left behind can affect the
        // next one.
        const PDFDocParseDocPtr doc(new PDFDoc, true);
        const auto input = Input(row.input);
        const VhError error = VhErrorOf([&] {
            bool got = false;
            PDFObj value = doc->ReadValue(*input, true, got);
            value.Free(true);
        });
        EXPECT_EQ(error.GetCode(), VhPDFErr);
        EXPECT_STREQ(error.GetText(), row.text);
    }
}

TEST(PDFDocParseTest, ExpectedTypesAndEof)
{
    const PDFDocParseDocPtr doc(new PDFDoc, true);
    struct TypeRow
    {
        const char* input;
        int32_t expected;
        const char* text;
    };
    // The message names the type that was found, not the one expected. Integers and reals share
    // one wording, so 1.5 where an integer is expected also reports a number object.
    const TypeRow rows[] = {
        {"(a)", PDFObjName, "Unexpected string object"},
        {"/A", PDFObjInt, "Unexpected name object"},
        {"1", PDFObjBool, "Unexpected number object"},
        {"1.5", PDFObjInt, "Unexpected number object"},
        {"true", PDFObjInt, "Unexpected boolean object"},
        {"null", PDFObjName, "Unexpected null object"},
    };
    for (const TypeRow& row : rows)
    {
        SCOPED_TRACE(row.input);
        const auto input = Input(row.input);
        PDFObj value;
        EXPECT_STREQ(VhErrorOf([&] { doc->ReadObject(*input, value, row.expected, true, false); })
                         .GetText(),
                     row.text);
    }
    const auto empty = Input("  % only a comment");
    PDFObj value;
    EXPECT_FALSE(doc->ReadObject(*empty, value, PDFAnyType, false, false));
    // The first read ran through the comment to the end; without going back, the second would not
    // meet the same text.
    empty->Seek(0, VhSeekStart);
    EXPECT_STREQ(VhErrorOf([&] { doc->ReadObject(*empty, value, PDFAnyType, true, false); }).GetText(),
                 "Unexpected EOF while reading object");

    // With the last argument true the digits arrive as a string and not as a number, so GetString
    // works on the value and the caller converts: ten digits with leading zeros give 12345.
    const auto raw = Input("0000012345 ");
    ASSERT_TRUE(doc->ReadObject(*raw, value, PDFAnyType, true, true));
    VhString text;
    value.GetString(text);
    EXPECT_EQ(text.ToInt64(), 12345);
    value.Free(true);
}

TEST(PDFDocParseTest, RealsKeepTheirDecimals)
{
    const PDFDocParseDocPtr doc(new PDFDoc, true);
    // A closing zero does not count as a decimal, so 1.250 has two. 2147483648 is one more than a
    // 32-bit integer holds and becomes a real with 0 decimals. A real made from a float has no
    // spelling to take them from and reports -1.
    const PDFObj real = doc->ParseObject("1.250");
    EXPECT_EQ(real.GetType(), PDFObjReal);
    EXPECT_EQ(real.GetRealDecimals(), 2);
    EXPECT_DOUBLE_EQ(real.GetReal(), 1.25);
    const PDFObj big = doc->ParseObject("2147483648");
    EXPECT_EQ(big.GetType(), PDFObjReal);
    EXPECT_EQ(big.GetRealDecimals(), 0);
    EXPECT_EQ(PDFObj::NewReal(0.5f).GetRealDecimals(), -1);
}

TEST(PDFDocParseTest, StreamBodies)
{
    struct StreamRow
    {
        const char* name;
        std::string text;
        std::string data;
    };
    // One line end after the stream keyword, be it CR, LF or both, and one before endstream are
    // not data. The Length entry ends up as the number of bytes found: the row that claims 99 must
    // report 3.
    const StreamRow rows[] = {
        {"CR then a data byte", std::string("<<>>stream\rXY\nendstream"), "XY"},
        {"CR LF", std::string("<<>>stream\r\nXY\r\nendstream"), "XY"},
        {"LF", std::string("<<>>stream\nXY\rendstream"), "XY"},
        {"no line end before endstream", std::string("<<>>stream\nXYendstream"), "XY"},
        {"empty", std::string("<<>>stream\nendstream"), ""},
        {"Length ignored when searching", std::string("<</Length 99>>stream\nabc\nendstream"),
         "abc"},
    };
    for (const StreamRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const PDFDocParseDocPtr doc(new PDFDoc, true);
        PDFObj stream = doc->ParseObject(row.text.c_str());
        ASSERT_EQ(stream.GetType(), PDFObjStream);
        EXPECT_EQ(stream.GetStreamDict().DictLookup(PDFKeyLength()).GetInt(),
                  int32_t(row.data.size()));
        const VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamRaw, 0), true);
        // Four bytes more than expected are asked for, so a line end wrongly kept as data would
        // show up instead of being cut off by the read.
        std::string bytes(row.data.size() + 4, '\0');
        uint32_t count = 0;
        data->Read(bytes.data(), uint32_t(bytes.size()), &count);
        bytes.resize(count);
        EXPECT_EQ(bytes, row.data);
        stream.Free(true);
    }

    const PDFDocParseDocPtr doc(new PDFDoc, true);
    const auto input = Input("<</A 1>> endobj 7");
    bool got = false;
    PDFObj dict = doc->ReadValue(*input, true, got);
    // No stream keyword follows the dictionary, so the very same dictionary comes back and only
    // one of the two handles is freed. The endobj is used up on the way, which is why the next
    // read gives 7.
    const PDFObj same = doc->ReadStreamBody(*input, dict, false, false);
    EXPECT_TRUE(same.IsSame(dict));
    PDFObj next;
    ASSERT_TRUE(doc->ReadObject(*input, next, PDFAnyType, true, false));
    EXPECT_EQ(next.GetInt(), 7);
    dict.Free(true);

    // The position is that of the first data byte: 4 for the brackets, 6 for the keyword and 1 for
    // the line feed make 11.
    EXPECT_STREQ(VhErrorOf([&] { doc->ParseObject("<<>>stream\nabc"); }).GetText(),
                 "endstream not found for stream beginning at position 11");
}

TEST(PDFDocParseTest, StreamsFromTextsReachNoFiles)
{
    const PDFDocParseDocPtr doc(new PDFDoc, true);
    PDFObj stream = doc->ParseObject("<</F (/etc/hostname)>>stream\nx\nendstream");
    EXPECT_EQ(VhErrorCodeOf([&] {
                  const VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamDecoded, 0), true);
              }),
              VhUndefProc);
    stream.Free(true);
    stream = doc->ParseObject("<</_Vh_PIXMAP (/dev/zero)>>stream\nx\nendstream");
    // The flag that allows pixmaps is passed on purpose: for a stream parsed from a text, opening
    // must fail even then.
    EXPECT_EQ(VhErrorCodeOf([&] {
                  const VhObjectPtr<VhStream> data(
                      stream.OpenStream(PDFStreamDecoded, PDFStreamAllowPixMap), true);
              }),
              VhUndefProc);
    stream.Free(true);
}
