#include "VhBuffer.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhGZIPStream.h"
#include "VhSeekableStream.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhBuffer* Source(const std::string& bytes)
{
    return new VhBuffer(bytes.data(), uint32_t(bytes.size()));
}

struct Token
{
    std::string text;
    int delimiter;
};

std::vector<Token> Tokens(const std::string& bytes, bool quoted)
{
    VhXStream stream(Source(bytes), true);
    std::vector<Token> tokens;
    for (;;)
    {
        char buffer[64];
        char delimiter = 'x';
        const int32_t length = stream.ReadToken(buffer, sizeof buffer, &delimiter, quoted);
        EXPECT_EQ(length, int32_t(std::string(buffer).size()));
        if (length == 0) return tokens;
        tokens.push_back({buffer, delimiter});
    }
}

std::vector<std::string> Lines(VhXStream& stream, int limit = 10)
{
    std::vector<std::string> lines;
    for (int i = 0; i < limit; ++i)
    {
        char buffer[32];
        stream.ReadLine(buffer, sizeof buffer);
        lines.push_back(buffer);
    }
    return lines;
}

// Fails every read after the first `good` bytes.
class FailingStream : public VhBuffer
{
public:
    FailingStream(const std::string& bytes, uint32_t good)
        : VhBuffer(bytes.data(), uint32_t(bytes.size())), m_Good(good)
    {
    }
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        if (Tell() >= m_Good) VH_THROW(VhFileReadFailed);
        VhBuffer::Read(buffer, count, countRead);
    }

private:
    int64_t m_Good;
};
} // namespace

TEST(VhXStreamTest, TokensAndDelimiters)
{
    struct Row
    {
        const char* name;
        std::string input;
        bool quoted;
        std::vector<Token> tokens;
    };
    const Row rows[] = {
        {"blanks and tab", "  ABC\tDEF", false, {{"ABC", '\t'}, {"DEF", 0}}},
        {"line ends and NUL",
         std::string("a\r\nb\0c \n", 8),
         false,
         {{"a", '\r'}, {"b", 0}, {"c", ' '}}},
        {"quoted with a blank", "\"a b\" x", true, {{"\"a b\"", 0}, {"x", 0}}},
        {"unquoted quotes", "\"a b\" x", false, {{"\"a", ' '}, {"b\"", ' '}, {"x", 0}}},
        {"escaped quote", "\"a\\\"b\" c", true, {{"\"a\"b\"", 0}, {"c", 0}}},
        {"escaped backslash", "\"a\\\\\" c", true, {{"\"a\\\"", 0}, {"c", 0}}},
        {"unterminated quote", "\"abc", true, {{"\"abc", 0}}},
        {"only blanks", " \t\r\n", false, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<Token> tokens = Tokens(row.input, row.quoted);
        ASSERT_EQ(tokens.size(), row.tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i)
        {
            EXPECT_EQ(tokens[i].text, row.tokens[i].text);
            // Quoted tokens report no delimiter.
            EXPECT_EQ(tokens[i].delimiter, row.tokens[i].delimiter) << i;
        }
    }
}

TEST(VhXStreamTest, TokenBuffers)
{
    VhXStream stream(Source("abcd efg hi"), true);
    char small[4];
    EXPECT_EQ(VhErrorCodeOf([&] { stream.ReadToken(small, sizeof small, nullptr, false); }),
              VhBufferTooSmall);
    VhXStream skipping(Source("abcdefgh xy"), true);
    EXPECT_EQ(skipping.ReadToken(nullptr, 0, nullptr, false), 8);
    char buffer[3];
    EXPECT_EQ(skipping.ReadToken(buffer, sizeof buffer, nullptr, false), 2);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(VhErrorCodeOf([&] { skipping.ReadToken(buffer, 0, nullptr, false); }), VhArgErr);
}

TEST(VhXStreamTest, LineEnds)
{
    struct Row
    {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"CR LF", "a\r\nb", {"a", "b", ""}},
        {"LF CR", "a\n\rb", {"a", "b", ""}},
        {"CR alone", "a\rb", {"a", "b", ""}},
        {"LF alone", "a\nb\n", {"a", "b", ""}},
        {"final line end", "a\n", {"a", "", ""}},
        {"empty lines", "\n\n\r\r", {"", "", "", "", ""}},
        {"NUL ends a line", std::string("a\0b", 3), {"a", "b", ""}},
        {"CR LF CR LF", "a\r\n\r\nb", {"a", "", "b"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhXStream stream(Source(row.input), true);
        const std::vector<std::string> lines = Lines(stream, int(row.lines.size()));
        EXPECT_EQ(lines, row.lines);
    }
}

TEST(VhXStreamTest, CROnlyLeavesTheNextByteUnread)
{
    VhXStream stream(Source("a\rb"), true);
    char buffer[8];
    EXPECT_EQ(stream.ReadLine(buffer, sizeof buffer), 1);
    EXPECT_EQ(stream.Tell(), 2);
    EXPECT_EQ(stream.ReadChar(), 'b');
    EXPECT_EQ(stream.ReadChar(), -1);
}

TEST(VhXStreamTest, LineBuffersAndSkipping)
{
    VhXStream stream(Source("12345\nabcdefghij\nxy"), true);
    char buffer[6];
    EXPECT_EQ(stream.ReadLine(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "12345");
    // With no buffer at most `size` bytes are consumed.
    EXPECT_EQ(stream.ReadLine(nullptr, 3), 3);
    EXPECT_EQ(stream.ReadChar(), 'd');
    EXPECT_EQ(VhErrorCodeOf([&] { stream.ReadLine(buffer, sizeof buffer); }), VhBufferTooSmall);
}

TEST(VhXStreamTest, LinesOverAStreamThatCannotSeek)
{
    const fs::path path = VhTestFolder() / "lines.gz";
    {
        VhGZIPStream out(VhFileSpec(VhString(path.c_str()), 0), 2);
        out.Write("one\rtwo\r\nthree", 14, nullptr);
    }
    auto* gzip = new VhGZIPStream(VhFileSpec(VhString(path.c_str()), 0), 1);
    auto* seekable = new VhSeekableStream;
    seekable->Attach(gzip, true);
    VhXStream stream(seekable, true);
    EXPECT_EQ(Lines(stream, 4), (std::vector<std::string>{"one", "two", "three", ""}));
}

TEST(VhXStreamTest, FailingInnerStreamEndsTheLine)
{
    VhXStream stream(new FailingStream("abcdef", 3), true);
    char buffer[16];
    EXPECT_EQ(stream.ReadLine(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
    // Nothing of the next line was read: the error passes.
    EXPECT_EQ(VhErrorCodeOf([&] { stream.ReadLine(buffer, sizeof buffer); }), VhFileReadFailed);
    EXPECT_EQ(stream.ReadChar(), -1);
}

TEST(VhXStreamTest, PositionStack)
{
    VhXStream stream(Source("0123456789abcdef"), true);
    for (int i = 0; i < 10; ++i)
    {
        stream.ReadChar();
        stream.PushPosition();
    }
    EXPECT_EQ(VhErrorCodeOf([&] { stream.PushPosition(); }), VhBufferError);
    stream.ReadChar();
    stream.PopPosition();
    EXPECT_EQ(stream.ReadChar(), 'a');
    for (int i = 0; i < 8; ++i)
        stream.PopPosition();
    EXPECT_EQ(stream.ReadChar(), '2');
    stream.PopPosition();
    EXPECT_EQ(VhErrorCodeOf([&] { stream.PopPosition(); }), VhBufferError);
    // Attaching empties the stack.
    stream.PushPosition();
    stream.Attach(Source("x"), true);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.PopPosition(); }), VhBufferError);
}

TEST(VhXStreamTest, SkipTo)
{
    VhXStream stream(Source("BEGIN_DATA_FORMAT x y END BEGIN_DATA 1 2"), true);
    stream.SkipTo("BEGIN_DATA");
    char buffer[8];
    stream.ReadToken(buffer, sizeof buffer, nullptr, false);
    EXPECT_STREQ(buffer, "1");
    EXPECT_EQ(VhErrorCodeOf([&] { stream.SkipTo("MISSING"); }), VhNotFound);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.SkipTo(nullptr); }), VhArgErr);

    // A token too long for the search buffer ends the search too.
    VhXStream longToken(Source(std::string(150, 'a') + " KEY"), true);
    EXPECT_EQ(VhErrorCodeOf([&] { longToken.SkipTo("KEY"); }), VhNotFound);
}

TEST(VhXStreamTest, WritingWrapsAtTheLineWidth)
{
    auto* sink = new VhBuffer;
    VhXStream stream(sink, true);
    stream.SetLineWidth(10);
    stream.WriteText("12345678");
    EXPECT_EQ(stream.GetColumn(), 8);
    stream.WriteText("abc");
    EXPECT_EQ(stream.GetColumn(), 3);
    stream.Printf("%d-%s", 42, "x");
    EXPECT_EQ(stream.GetColumn(), 7);
    stream.WriteString(VhString("uv\nw"));
    EXPECT_EQ(stream.GetColumn(), 1);
    stream.Printf("%.2f", 1.5);
    EXPECT_STREQ(sink->ToString().CStr(), "12345678\nabc42-xuv\nw1.50");
}

TEST(VhXStreamTest, PrintfCutsLongOutput)
{
    auto* sink = new VhBuffer;
    VhXStream stream(sink, true);
    const std::string text(5000, 'q');
    stream.Printf("%s", text.c_str());
    EXPECT_EQ(sink->GetSize(), 4094u);
}

TEST(VhXStreamTest, NoInnerStream)
{
    VhXStream stream;
    EXPECT_STREQ(stream.ClassName(), "VhFilter");
    EXPECT_NE(stream.CastTo("VhFilter"), nullptr);
    EXPECT_FALSE(stream.CanSeek());
    char byte = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Read(&byte, 1, nullptr); }), VhEOFReached);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Seek(0, 0); }), VhEOFReached);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Tell(); }), VhEOFReached);
    EXPECT_EQ(stream.ReadChar(), -1);
    EXPECT_NO_THROW(stream.WriteText("dropped"));
}

TEST(VhXStreamTest, ReadCharAtTheEndOfAFile)
{
    const fs::path path = VhTestFolder() / "one.txt";
    std::ofstream(path) << "z";
    VhXStream stream(new VhFile(VhFileSpec(VhString(path.c_str()), 0), VhFileModeRead), true);
    EXPECT_EQ(stream.ReadChar(), 'z');
    EXPECT_EQ(stream.ReadChar(), -1);
    EXPECT_EQ(stream.ReadChar(), -1);
}
