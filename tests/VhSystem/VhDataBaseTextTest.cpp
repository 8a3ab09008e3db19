/*
 * Checks the text form of VhDataBase in both directions: what the writer quotes and lays out, what
 * the reader accepts, and which error it gives for the rest. Dump turns a data base with its
 * headers and nested blocks into one string, so a whole tree is compared at once, and Read returns
 * that string together with the error of a failed reading. Tables cover single rules, while random
 * data bases and damaged texts look for combinations the tables do not list. The last tests cover
 * VhSubstituteVariables, which fills names marked with a dollar from a data base.
 */
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// Passes the length explicitly, because the test texts may contain zero bytes, where a plain C
// string would end.
VhString Vh(const std::string& text)
{
    return VhString(text.data(), int32_t(text.size()));
}

// A byte-exact description of a data base: keys, values, blocks and headers in order.
std::string Dump(const VhDataBase* dataBase)
{
    // A null data base gives "-". Otherwise a = 1 followed by an empty b with c = 2 in its block
    // gives "[<a>=<1>;<b>=<>[<c>=<2>;];]". A header comes first, marked "info:".
    if (!dataBase) return "-";
    std::string out = "[";
    if (dataBase->GetDBInfo()) out += "info:" + Dump(dataBase->GetDBInfo()) + ";";
    for (int32_t i = 0; i < dataBase->GetCount(); ++i)
    {
        out += "<" + VhTestStr(dataBase->GetKeyAt(i)) + ">=<" + VhTestStr(dataBase->GetValueAt(i)) +
               ">";
        if (dataBase->GetSubDataBaseAt(i)) out += Dump(dataBase->GetSubDataBaseAt(i));
        out += ";";
    }
    return out + "]";
}

struct ReadResult
{
    int32_t code = 0;
    std::string message;
    std::string dump;
};

// The data base lives outside the call that may throw, so the dump also shows the entries read
// before an error. The cases without an error expect code 0.
ReadResult Read(const std::string& text)
{
    VhDataBase dataBase;
    const VhError error = VhErrorOf([&] { dataBase.ReadFromText(Vh(text)); });
    return {error.GetCode(), error.GetText(), Dump(&dataBase)};
}

// The data base of the documented example: a header with e = 3, a = 1, and c (empty) with d = 2.
void BuildExample(VhDataBase& dataBase)
{
    dataBase.SetInfo(VhString("e"), VhString("3"));
    dataBase.SetLong(VhString("a"), 1);
    dataBase.SetLong(VhString("c/d"), 2);
}

// The header line ends right after its equals sign, while the empty value of c leaves a blank
// after it. Entries inside a block are indented by a tab, and the header comes before all entries.
const char kDataBaseTextExample[] =
    "_DBInfo =\r\n{\r\n\te = 3\r\n}\r\na = 1\r\nc = \r\n{\r\n\td = 2\r\n}\r\n";
} // namespace

TEST(VhDataBaseText, ExampleIsWrittenByteForByteWithCRLF)
{
    VhDataBase dataBase;
    BuildExample(dataBase);
    // This data base was never read from a text, so the writer uses its default line end, CR LF.
    EXPECT_EQ(VhTestStr(dataBase.ToText()), kDataBaseTextExample);

    VhDataBase read;
    read.ReadFromText(VhString(kDataBaseTextExample));
    EXPECT_EQ(Dump(&read), Dump(&dataBase));
    EXPECT_EQ(VhTestStr(read.GetLineEnd()), "\r\n");
    EXPECT_EQ(VhTestStr(read.ToText()), kDataBaseTextExample);
}

TEST(VhDataBaseText, LineEndOfTheTextIsKept)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* lineEnd;
    };
    // The first CR or LF decides. In "\n\r" that is the line feed, and the CR after it is skipped
    // as a blank, so the text is written back with "\n" alone. Without any line end CR LF applies.
    const Row rows[] = {
        {"LF", "a = 1\nb = 2\n", "\n"},
        {"CR", "a = 1\rb = 2\r", "\r"},
        {"CR LF", "a = 1\r\nb = 2\r\n", "\r\n"},
        {"LF CR reads as LF", "a = 1\n\rb = 2\n\r", "\n"},
        {"none", "a = 1", "\r\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase dataBase;
        dataBase.ReadFromText(VhString(row.text));
        EXPECT_EQ(VhTestStr(dataBase.GetLineEnd()), row.lineEnd);
        EXPECT_EQ(VhTestStr(dataBase.ToText()),
                  "a = 1" + std::string(row.lineEnd) +
                      (dataBase.GetCount() > 1 ? "b = 2" + std::string(row.lineEnd) : ""));
    }
}

TEST(VhDataBaseText, EntryLinesQuoteWhereNeeded)
{
    struct Row
    {
        const char* name;
        std::string key;
        std::string value;
        const char* expected;
    };
    // A key is quoted when it is empty, contains a blank or a quote, or begins like a comment or a
    // brace. A value beginning with # or a brace stays bare, and an empty one is written as
    // nothing. Backslashes are doubled only inside quotes: a\b stays as it is, while a\b" becomes
    // "a\\b\"".
    const Row rows[] = {
        {"plain", "Key", "Value", "Key = Value"},
        {"empty value", "k", "", "k = "},
        {"empty key", "", "v", "\"\" = v"},
        {"blank", "a b", "c d", "\"a b\" = \"c d\""},
        {"tab", "a\tb", "x\ty", "\"a\tb\" = \"x\ty\""},
        {"line ends", "k", "l1\r\nl2", "k = \"l1\r\nl2\""},
        {"quote and backslash", "q\"", "a\\b\"", "\"q\\\"\" = \"a\\\\b\\\"\""},
        {"backslash alone stays bare", "a\\b", "c\\", "a\\b = c\\"},
        {"comment-like key", "#Proof", "#x", "\"#Proof\" = #x"},
        {"block-like keys", "{a", "}", "\"{a\" = }"},
        {"closing brace key", "}", "{", "\"}\" = {"},
        {"equals and hash inside", "a=b#", "x = y", "a=b# = \"x = y\""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhDBData entry(Vh(row.key), Vh(row.value));
        EXPECT_EQ(VhTestStr(entry.ToText()), row.expected);
        VhDBData parsed;
        int32_t position = 0;
        // Each written line is parsed again and must give the original key and value. The position
        // has to end at the length of the text, so nothing is left over for a next entry.
        parsed.Parse(entry.ToText(), position);
        EXPECT_EQ(VhTestStr(parsed.GetKey()), row.key);
        EXPECT_EQ(VhTestStr(parsed.GetValue()), row.value);
        EXPECT_EQ(position, entry.ToText().Length());
    }
}

TEST(VhDataBaseText, ReaderCases)
{
    struct Row
    {
        const char* name;
        // A string object and not a pointer, because one row holds zero bytes. That row passes the
        // length 16: fifteen written characters and the closing zero of the literal, which the
        // reader skips as well.
        std::string text;
        const char* dump;
    };
    // A value runs to the line end, so "a = x = y  # z  " keeps everything after the first equals
    // sign, blanks included. A block comment ends only at a "#}" that starts a line, and reading
    // goes on behind it, so "#} b = 2" still gives b. A block belongs to the entry before it, and
    // a second block there replaces the first.
    const Row rows[] = {
        {"empty text", "", "[]"},
        {"blanks only", " \t\r\n", "[]"},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a = 1\r\n",
         "[<a>=<1>;]"},
        {"enclosing block", "{\r  a = 1\r  b = \r  {\r    c = 2\r  }\r}\r",
         "[<a>=<1>;<b>=<>[<c>=<2>;];]"},
        {"mark and block", "\xEF\xBB\xBF{\ra = 1\r}\r", "[<a>=<1>;]"},
        {"text after the top block is ignored", "{\na = 1\n}\nb = 2\n", "[<a>=<1>;]"},
        {"closing brace ends the reading", "a = 1\n}\nb = 2\n", "[<a>=<1>;]"},
        {"line comment", "# comment = x\na = 1 # kept\n  # indented\nb = 2",
         "[<a>=<1 # kept>;<b>=<2>;]"},
        {"block comment over blank lines",
         "#{ start\na = 1\n\n  #} indented does not end\n\n#} b = 2\nc = 3\n",
         "[<b>=<2>;<c>=<3>;]"},
        {"block comment with CR LF", "#{\r\nx = 1\r\n#}\r\ny = 2\r\n", "[<y>=<2>;]"},
        {"block comment to the end", "a = 1\n#{\nb = 2\n", "[<a>=<1>;]"},
        {"equals at the end of a line", "a =\nb = \t\nc =", "[<a>=<>;<b>=<>;<c>=<>;]"},
        {"value keeps blanks, hash and equals", "a = x = y  # z  \n", "[<a>=<x = y  # z  >;]"},
        {"equals on the next line", "a\n=\n", "[<a>=<>;]"},
        {"quoted value then next entry", "a = \"q r\" b = 2\n", "[<a>=<q r>;<b>=<2>;]"},
        {"quoted value over lines", "a = \"l1\nl2\"\n", "[<a>=<l1\nl2>;]"},
        {"other escapes stay", "\"k\\n\" = \"v\\t\\\\\"\n", "[<k\\n>=<v\\t\\>;]"},
        {"unclosed quoted value keeps its quote", "a = \"open\nb = 2\n",
         "[<a>=<\"open\nb = 2\n>;]"},
        {"NUL bytes are skipped", std::string("\0a = 1\n\0\0b = 2\n", 16), "[<a>=<1>;<b>=<2>;]"},
        {"later block replaces", "a = 1\n{\nx = 1\n}\n{\ny = 2\n}\n", "[<a>=<1>[<y>=<2>;];]"},
        {"header", "_DBInfo =\n{\nType = T\n}\na = 1\n", "[info:[<Type>=<T>;];<a>=<1>;]"},
        {"header without block", "_DBInfo = x\na = 1\n", "[<a>=<1>;]"},
        {"first header only", "_DBInfo = \n{\nn = 1\n}\n_DBInfo = \n{\nn = 2\n}\n",
         "[info:[<n>=<1>;];<_DBInfo>=<>[<n>=<2>;];]"},
        {"nested header", "a = \n{\n_DBInfo =\n{\nv = 1\n}\nb = 2\n}\n",
         "[<a>=<>[info:[<v>=<1>;];<b>=<2>;];]"},
        {"key with slash is one key", "a/b = 1\n", "[<a/b>=<1>;]"},
        {"quoted key then equals without blank", "\"k\"= v\n", "[<k>=<v>;]"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result = Read(row.text);
        EXPECT_EQ(result.code, 0) << result.message;
        EXPECT_EQ(result.dump, row.dump);
    }
}

TEST(VhDataBaseText, ReaderErrors)
{
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        const char* message;
        const char* dumpBefore; // entries read before the fault
    };
    // The equals sign must stand alone, so "a=1" is one long key and in "a =1" the sign is not
    // recognised. A line end after it means an empty value: in "a =\n1\n" the 1 becomes the next
    // key and is the one reported. The line number is that of the stray brace, counted from 1.
    const Row rows[] = {
        {"no blanks around equals", "x = 1\na=1\n", VhFormatErr, "Missing \"=\" after \"a=1\"",
         "[<x>=<1>;]"},
        {"two bytes of a mark are a key", "\xEF\xBB", VhFormatErr,
         "Missing \"=\" after \"\xEF\xBB\"", "[]"},
        {"value on the line after the equals", "a =\n1\n", VhFormatErr, "Missing \"=\" after \"1\"",
         "[<a>=<>;]"},
        {"no equals", "a 1\n", VhFormatErr, "Missing \"=\" after \"a\"", "[]"},
        {"equals glued to value", "a =1\n", VhFormatErr, "Missing \"=\" after \"a\"", "[]"},
        {"key at the end", "a = 1\nb", VhFormatErr, "Missing \"=\" after \"b\"", "[<a>=<1>;]"},
        {"comment between key and equals", "a # c\n= 1\n", VhFormatErr, "Missing \"=\" after \"a\"",
         "[]"},
        {"block without entry", "{\n{\na = 1\n}\n}\n", VhIndexError,
         "\"{\" without an entry before it in line 2", "[]"},
        {"block first in a block", "a = \n{\n{\n}\n}\n", VhIndexError,
         "\"{\" without an entry before it in line 3", "[<a>=<>[];]"},
        {"fault inside a block keeps what was read", "a = 1\nb = \n{\nc = 2\nd\n}\n", VhFormatErr,
         "Missing \"=\" after \"d\"", "[<a>=<1>;<b>=<>[<c>=<2>;];]"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result = Read(row.text);
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(result.message, row.message);
        // Entries read before the fault stay in the data base, including those in a block that was
        // still open, so a caller that catches the error holds a partial result.
        EXPECT_EQ(result.dump, row.dumpBefore);
    }
}

TEST(VhDataBaseText, ParseReadsOneEntryAtAPosition)
{
    const VhString text("  a = 1\r\nb = \"x y\" c = 3");
    VhDBData entry;
    int32_t position = 0;
    entry.Parse(text, position);
    EXPECT_EQ(VhTestStr(entry.GetKey()), "a");
    EXPECT_EQ(VhTestStr(entry.GetValue()), "1");
    // Two blanks and "a = 1" are seven characters, so the position stops before the line end and
    // the next call skips that. A quoted value ends at its closing quote, which is why c can
    // follow b on the same line.
    EXPECT_EQ(position, 7);
    entry.Parse(text, position);
    EXPECT_EQ(VhTestStr(entry.GetKey()), "b");
    EXPECT_EQ(VhTestStr(entry.GetValue()), "x y");
    entry.Parse(text, position);
    EXPECT_EQ(VhTestStr(entry.GetValue()), "3");
    EXPECT_EQ(position, text.Length());

    // Positions before the start and past the end are refused. The variable is needed because
    // Parse takes the position by reference.
    int32_t bad = -1;
    EXPECT_THROW(entry.Parse(text, bad), VhError);
    bad = text.Length() + 1;
    EXPECT_THROW(entry.Parse(text, bad), VhError);
}

// Random data bases over an alphabet full of the characters the format treats specially; each must
// read back exactly, and its text must be stable.
TEST(VhDataBaseText, RandomDataBasesReadBackExactly)
{
    std::mt19937 random(20240611);
    // The last two bytes form one letter in UTF-8 but are picked singly, so texts also contain
    // halves of a character that must survive unchanged.
    const std::string alphabet = std::string(" \t\r\n\"\\#{}=/_aZ9.,") + "\xC3\xA4";
    auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    auto text = [&](bool key)
    {
        std::string out;
        const int32_t length = pick(6);
        for (int32_t i = 0; i < length; ++i)
            out += alphabet[size_t(pick(int32_t(alphabet.size())))];
        // This key is the header's by design.
        if (key && out == "_DBInfo") out += "x";
        return out;
    };
    // There is no append of a raw entry, so one entry line is read on its own and merged.
    auto append = [&](VhDataBase& dataBase, const std::string& key, const std::string& value)
    {
        const VhDBData entry(Vh(key), Vh(value));
        VhDataBase line;
        line.ReadFromText(entry.ToText());
        ASSERT_EQ(line.GetCount(), 1) << VhTestStr(entry.ToText());
        ASSERT_EQ(VhTestStr(line.GetKeyAt(0)), key);
        ASSERT_EQ(VhTestStr(line.GetValueAt(0)), value);
        // Appending takes the key as it stands, which matters because the alphabet contains a
        // slash and keys may repeat. Setting mode would split or overwrite such entries.
        dataBase.Merge(&line, true, false);
    };
    // A std::function, because the lambda calls itself for headers and blocks. The depth check
    // ends the recursion: level 3 gets neither.
    std::function<void(VhDataBase&, int32_t)> fill = [&](VhDataBase& dataBase, int32_t depth)
    {
        if (depth < 3 && pick(4) == 0)
        {
            VhDataBase* header = new VhDataBase();
            fill(*header, depth + 1);
            dataBase.SetDBInfo(header, true);
        }
        const int32_t count = pick(6);
        for (int32_t i = 0; i < count; ++i)
        {
            append(dataBase, text(true), text(false));
            if (depth < 3 && pick(3) == 0)
            {
                VhDataBase* sub = new VhDataBase();
                fill(*sub, depth + 1);
                // The block goes to the entry appended just before, and the flag hands over the
                // reference from new, so no release is needed here.
                dataBase.SetSubDataBaseAt(dataBase.GetCount() - 1, sub, true);
            }
        }
    };

    const char* lineEnds[] = {"\r\n", "\n", "\r"};
    for (int32_t round = 0; round < 300; ++round)
    {
        SCOPED_TRACE(round);
        VhDataBase dataBase;
        fill(dataBase, 0);
        dataBase.SetLineEnd(VhString(lineEnds[round % 3]));
        const VhString written = dataBase.ToText();
        VhDataBase read;
        read.ReadFromText(written);
        // A failure stops the test and prints the written text, which together with the fixed seed
        // is enough to repeat the case.
        ASSERT_EQ(Dump(&read), Dump(&dataBase)) << VhTestStr(written);
        // The first CR or LF of the text sets the line end, and a quoted value may hold one.
        read.SetLineEnd(dataBase.GetLineEnd());
        EXPECT_EQ(VhTestStr(read.ToText()), VhTestStr(written));
    }
}

TEST(VhDataBaseText, KeysThatLookLikeSyntaxReadBack)
{
    VhDataBase dataBase;
    // The mark first: only at the start of the text would a reader drop it.
    const std::string keys[] = {"\xEF\xBB\xBF"
                                "bom",
                                "#Proof",
                                "#{",
                                "#}",
                                "{",
                                "}",
                                "{x}",
                                "=",
                                "\"",
                                "a = b",
                                "",
                                std::string("\0nul", 4)};
    for (const std::string& key : keys)
    {
        // Each key is written and read on its own before it joins the others, so it is checked
        // both as a whole text and as one line among many.
        VhDataBase one;
        one.ReadFromText(VhDBData(Vh(key), VhString("v")).ToText());
        ASSERT_EQ(one.GetCount(), 1);
        dataBase.Merge(&one, true, false);
    }
    VhDataBase read;
    read.ReadFromText(dataBase.ToText());
    EXPECT_EQ(Dump(&read), Dump(&dataBase));
    ASSERT_EQ(read.GetCount(), int32_t(std::size(keys)));
    // The dumps alone would also agree if a key had been changed in the first reading, so the keys
    // are compared with the originals as well.
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(VhTestStr(read.GetKeyAt(int32_t(i))), keys[i]);
}

// Every prefix of a good text and every single-byte corruption either reads or fails with the
// reader's codes; none may crash, hang or leak.
TEST(VhDataBaseText, TruncatedAndCorruptTextsFailCleanly)
{
    VhDataBase dataBase;
    dataBase.ReadFromText(VhString("_DBInfo =\r\n{\r\n\tType = \"T y\"\r\n}\r\n#{ c\r\nz\r\n#}\r\n"
                                   "a = 1 # x\r\nb = \r\n{\r\n\tc = \"q\\\"\\\\\"\r\n\td = \r\n"
                                   "\t{\r\n\t\te = 2\r\n\t}\r\n}\r\n\"\" = \"\"\r\n"));
    // Writing puts out only entries and headers, so the block comment of the source text is gone.
    // The added line brings a comment back into the text to be damaged.
    const std::string good = VhTestStr(dataBase.ToText()) + "# end\r\n";
    // Thousands of expected errors would each write an error record.
    const bool errorsLogged = VhDebugIsOn(3);
    VhDebugSetChannel(3, false);
    // Uses EXPECT and not ASSERT, so the loops run through and the log channel is switched back at
    // the end even after failures.
    auto check = [](const std::string& text)
    {
        const ReadResult result = Read(text);
        if (result.code != 0)
        {
            EXPECT_TRUE(result.code == VhFormatErr || result.code == VhIndexError) << result.code;
            EXPECT_FALSE(result.message.empty());
        }
    };
    // Runs from the empty text up to and including the whole one, so a cut falls inside each
    // quote, escape, block and CR LF pair.
    for (size_t n = 0; n <= good.size(); ++n)
        check(good.substr(0, n));
    const char replacements[] = {'{', '}', '"', '\\', '#', '=', ' ', '\0', '\n'};
    for (size_t i = 0; i < good.size(); ++i)
        for (char c : replacements)
        {
            std::string text = good;
            text[i] = c;
            check(text);
        }
    VhDebugSetChannel(3, errorsLogged);
}

TEST(VhDataBaseText, DeepNestingFailsInsteadOfOverflowing)
{
    // None of the blocks is closed. The reader has to stop at its depth limit, since nesting this
    // deep could exhaust the stack of a recursive reader.
    std::string text;
    for (int32_t i = 0; i < 100000; ++i)
        text += "a = \n{\n";
    const ReadResult result = Read(text);
    EXPECT_EQ(result.code, VhFormatErr);
    EXPECT_NE(result.message.find("nested deeper"), std::string::npos) << result.message;

    // One hundred open blocks read without an error, so the failure above comes from the depth and
    // not from the missing closing braces.
    std::string fine;
    for (int32_t i = 0; i < 100; ++i)
        fine += "a = \n{\n";
    EXPECT_EQ(Read(fine).code, 0);
}

// A key path nests a level per separator; a text deeper than the reader takes is refused when
// written, instead of leaving a file that can never be read back.
TEST(VhDataBaseText, KeyPathsDeeperThanTheReaderTakesAreNotWritten)
{
    // These values lie on both sides of the limit: a path of 1000 parts is written and read back,
    // one part more is refused.
    for (const int32_t parts : {1000, 1001})
    {
        SCOPED_TRACE(parts);
        std::string path = "a";
        for (int32_t i = 1; i < parts; ++i)
            path += "/a";
        VhDataBase data;
        data.SetString(VhString(path.c_str()), VhString("x"));
        if (parts == 1000)
        {
            VhDataBase back;
            back.ReadFromText(data.ToText());
            EXPECT_EQ(std::string(back.GetString(VhString(path.c_str()), VhString()).CStr()), "x");
            continue;
        }
        try
        {
            data.ToText();
            // Reached only when ToText did not throw, which would mean that a text was written
            // which the reader refuses.
            ADD_FAILURE() << "written";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhFormatErr);
            EXPECT_NE(std::string(error.GetMessage()).find("read back"), std::string::npos);
        }
    }
}

struct SubstituteRow
{
    const char* name;
    const char* text;
    const char* expected;
};

TEST(VhDataBaseText, SubstituteVariables)
{
    VhDataBase variables;
    variables.SetString("root", "C:");
    // The value contains its own name in both notations, so expanding replacements again would
    // never come to an end. One pass has to leave it as it is.
    variables.SetString("self", "$(self)$self");
    variables.SetString("empty", "");
    // A plain name ends at the first character such as a slash, a point or an underscore, so
    // "$root_1" is "C:" followed by "_1". An unknown name keeps its dollar but loses the
    // parentheses: "$(foo)" becomes "$foo". Without a closing parenthesis the name runs to the end
    // of the text.
    const SubstituteRow rows[] = {
        {"parenthesised", "Dir $(root)/x", "Dir C:/x"},
        {"plain name", "$root/x", "C:/x"},
        {"unknown keeps a dollar", "a $(foo) b", "a $foo b"},
        {"unknown plain", "a $foo.b", "a $foo.b"},
        {"underscore ends a name", "$root_1", "C:_1"},
        {"replacements are not expanded again", "<$(self)>", "<$(self)$self>"},
        {"empty value", "[$(empty)]", "[]"},
        {"lone dollar at the end", "cost 5$", "cost 5$"},
        {"two in a row", "$root$root", "C:C:"},
        {"unclosed parenthesis takes the rest", "a $(root", "a C:"},
        {"no variables", "plain text", "plain text"},
    };
    for (const SubstituteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(VhSubstituteVariables(VhString(row.text), variables, false).CStr(),
                     row.expected);
    }
}

TEST(VhDataBaseText, StrictSubstitutionNamesTheMissingVariable)
{
    VhDataBase variables;
    variables.SetString("root", "C:");
    EXPECT_STREQ(VhSubstituteVariables(VhString("$(root)"), variables, true).CStr(), "C:");
    try
    {
        // With the flag true an unknown name is an error instead of staying in the text. The error
        // text gives the name with its dollar but without the parentheses.
        VhSubstituteVariables(VhString("x $(foo) y"), variables, true);
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhNotFound);
        EXPECT_STREQ(error.GetText(), "$foo");
    }
}
