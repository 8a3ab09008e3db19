/*
 * Turns a data base into indented text, parses such text back, and fills $ variables in strings
 * from a data base. An entry is one line, key = value, and a block in braces after it holds its
 * sub data base. Writing recurses through AppendText into one string; reading recurses through
 * ReadLevel, where one reader's position moves forward through the whole text. The writer's
 * quoting and the reader's token rules depend on each other, as do their nesting limits, so a
 * change on one side needs the matching change on the other.
 */
#include "VhDataBase.h"
#include "VhDataBaseInternal.h"

#include "VhError.h"

#include <climits>
#include <string>

namespace
{
// Deeper blocks than any settings file needs; the limit keeps a hostile file off the stack's end.
constexpr int32_t kMaxNesting = 1000;
// The key named in an error text is cut here, so a binary file does not flood the log.
constexpr int32_t kMaxKeyInMessage = 256;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The key needs quotes where the reader would not read it back as it is: empty, with a separator
// or quote, or starting like a comment, a block, a skipped NUL byte or a byte-order mark.
bool NeedsQuotes(const VhString& text, bool key)
{
    const char* bytes = text.CStr();
    const int32_t length = text.Length();
    if (key &&
        (length == 0 || bytes[0] == '#' || bytes[0] == '{' || bytes[0] == '}' || bytes[0] == 0 ||
         (length > 2 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
          uint8_t(bytes[2]) == 0xBF)))
        return true;
    // Values need this test too: unquoted, one would lose its leading blanks and stop at a line
    // break, and a quote at its start would open a quoted token. A value starting with '#' or a
    // brace needs no quotes, since ParseEntry takes it as it stands.
    for (int32_t i = 0; i < length; ++i)
        if (IsBlank(bytes[i]) || bytes[i] == '"') return true;
    return false;
}

void AppendField(std::string& out, const VhString& text, bool key)
{
    if (NeedsQuotes(text, key))
    {
        const VhString quoted = text.Quoted();
        out.append(quoted.CStr(), size_t(quoted.Length()));
    }
    else
    {
        out.append(text.CStr(), size_t(text.Length()));
    }
}

void AppendEntryLine(std::string& out, const VhDBData& entry)
{
    AppendField(out, entry.GetKey(), true);
    out += " = ";
    AppendField(out, entry.GetValue(), false);
}

VhString ToVhString(const std::string& text)
{
    // The length has to fit int32_t; a longer text throws instead of being cut by the cast below.
    if (text.size() > size_t(INT32_MAX - 1)) VH_THROW(VhBufferTooSmall);
    return VhString(text.data(), int32_t(text.size()));
}

// Moves past one line end: CR, LF, CR LF or LF CR.
void SkipLineEnd(const char* text, int32_t length, int32_t& position)
{
    if (position >= length) return;
    const char first = text[position++];
    // The second byte is taken only if it differs from the first, so CR LF is one line end but LF
    // LF is two, with an empty line between them.
    if (position < length && IsLineEnd(text[position]) && text[position] != first) ++position;
}

void SkipToLineEnd(const char* text, int32_t length, int32_t& position)
{
    while (position < length && !IsLineEnd(text[position]))
        ++position;
}

int32_t LineNumber(const char* text, int32_t position)
{
    int32_t line = 1;
    for (int32_t i = 0; i < position; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) ++line;
    return line;
}

// For the line "name = two words" the key is "name" and the value "two words", inner and trailing
// blanks included. An unquoted value leaves position at the line end, which the next skip
// consumes.
void ParseEntry(const char* text, int32_t length, int32_t& position, VhString& key, VhString& value)
{
    VhDataBaseSkipBlanks(text, length, position);
    key = VhDataBaseReadToken(text, length, position);
    VhDataBaseReadEquals(text, length, position, key);
    // Line ends are not skipped here; otherwise an entry with nothing after its "=" would take the
    // next line as its value.
    while (position < length && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    if (position >= length || IsLineEnd(text[position]))
    {
        value = VhString();
        return;
    }
    if (text[position] == '"')
    {
        // A quoted value may hold line breaks. Whatever follows the closing quote on the same line
        // is left for the next read.
        value = VhDataBaseReadToken(text, length, position);
        return;
    }
    const int32_t start = position;
    SkipToLineEnd(text, length, position);
    value = VhString(text + start, position - start);
}
} // namespace

VhString VhDataBaseReadToken(const char* text, int32_t length, int32_t& position)
{
    const int32_t start = position;
    if (position < length && text[position] == '"')
    {
        bool closed = false;
        ++position;
        while (position < length)
        {
            // The byte after a backslash is stepped over with it, so it cannot close the token: in
            // "a\"b" the scan visits offsets 1, 2, 4 and 5 and ends at 6. A backslash that is the
            // last byte of the text counts as an ordinary byte.
            if (text[position] == '\\' && position + 1 < length)
            {
                position += 2;
                continue;
            }
            if (text[position++] == '"')
            {
                closed = true;
                break;
            }
        }
        const VhString token(text + start, position - start);
        return closed ? token.Unquoted() : token;
    }
    while (position < length && !IsBlank(text[position]))
        ++position;
    return VhString(text + start, position - start);
}

void VhDataBaseSkipBlanks(const char* text, int32_t length, int32_t& position)
{
    while (position < length && IsBlank(text[position]))
        ++position;
}

void VhDataBaseReadEquals(const char* text, int32_t length, int32_t& position, const VhString& key)
{
    VhDataBaseSkipBlanks(text, length, position);
    // The "=" must stand alone: "a = b" passes and "a =b" throws. An "=" glued to the key belongs
    // to the key token, so "a=b = c" has the key a=b.
    if (position < length && text[position] == '=' &&
        (position + 1 >= length || IsBlank(text[position + 1])))
    {
        ++position;
        return;
    }
    VhString shown = key;
    if (shown.Length() > kMaxKeyInMessage) shown = shown.Left(kMaxKeyInMessage) + "...";
    const VhString message = VhString("Missing \"=\" after \"") + shown + "\"";
    VH_THROW_MSG(VhFormatErr, message.CStr());
}

// Reads the entries of one level after another; a block recurses.
class VhDataBaseReader
{
public:
    VhDataBaseReader(const char* text, int32_t length) : m_Text(text), m_Length(length) {}

    int32_t m_Position = 0;

    // Blanks, tabs, line ends, NUL bytes, "#" line comments and "#{" ... "#}" block comments.
    void SkipInsignificant()
    {
        while (m_Position < m_Length)
        {
            const char c = m_Text[m_Position];
            if (IsBlank(c) || c == 0)
            {
                ++m_Position;
                continue;
            }
            if (c != '#') return;
            const bool block = m_Position + 1 < m_Length && m_Text[m_Position + 1] == '{';
            // The rest of a "#{" line is comment as well, so a "#}" on that same line does not
            // close the block.
            SkipToLineEnd(m_Text, m_Length, m_Position);
            if (block) SkipBlockComment();
        }
    }

    // Reads up to a closing brace or the end of the text, so a missing last brace is accepted.
    // Nested calls share m_Position, so after a block this loop goes on right behind its brace.
    void ReadLevel(VhDataBase& dataBase, int32_t depth)
    {
        // Index of the entry that the next block belongs to; -1 until this level has read one.
        int32_t last = -1;
        for (;;)
        {
            SkipInsignificant();
            if (m_Position >= m_Length) break;
            const char c = m_Text[m_Position];
            if (c == '}')
            {
                ++m_Position;
                break;
            }
            if (c == '{')
            {
                if (last < 0)
                    VH_THROW_MSG(VhIndexError, VhString::Format("\"{\" without an entry before it "
                                                                "in line %d",
                                                                LineNumber(m_Text, m_Position))
                                                   .CStr());
                // Depth counts from 0, so the deepest level read is 999; AppendText refuses depth
                // 1000 to match.
                if (depth + 1 >= kMaxNesting)
                    VH_THROW_MSG(VhFormatErr,
                                 VhString::Format("Blocks nested deeper than %d levels in line %d",
                                                  kMaxNesting, LineNumber(m_Text, m_Position))
                                     .CStr());
                ++m_Position;
                // Attached before it is read, so what a faulty block held up to the fault stays.
                VhDataBase* sub = new VhDataBase();
                dataBase.m_Entries.At(last).SetSubDataBase(sub, true);
                ReadLevel(*sub, depth + 1);
                continue;
            }
            VhString key;
            VhString value;
            ParseEntry(m_Text, m_Length, m_Position, key, value);
            dataBase.AppendEntry(VhDBData(key, value));
            last = dataBase.GetCount() - 1;
        }
        // Done at the end of the level, once the block of the header entry has been read.
        TakeHeader(dataBase);
    }

private:
    // Skips whole lines up to one that starts with "#}", and that "#}".
    void SkipBlockComment()
    {
        // Entered at a line end. Each round consumes at least one byte through SkipLineEnd, so the
        // loop ends; without a "#}" it runs to the end of the text.
        while (m_Position < m_Length)
        {
            SkipLineEnd(m_Text, m_Length, m_Position);
            if (m_Position + 1 < m_Length && m_Text[m_Position] == '#' &&
                m_Text[m_Position + 1] == '}')
            {
                m_Position += 2;
                return;
            }
            SkipToLineEnd(m_Text, m_Length, m_Position);
        }
    }

    // Moves the block of a "_DBInfo" entry out of the list and into the header of this level, from
    // where AppendText writes it ahead of the entries.
    static void TakeHeader(VhDataBase& dataBase)
    {
        const int32_t index = dataBase.FindKey(VhString("_DBInfo"));
        if (index < 0) return;
        VhDataBase* header = dataBase.m_Entries.At(index).GetSubDataBase();
        // Retained before RemoveAt, because the entry's own hold on the block goes with the entry;
        // SetDBInfo then receives this extra reference.
        if (header) header->Retain();
        dataBase.RemoveAt(index);
        dataBase.SetDBInfo(header, true);
    }

    const char* m_Text;
    int32_t m_Length;
};

VhString VhDBData::ToText() const
{
    std::string out;
    AppendEntryLine(out, *this);
    return ToVhString(out);
}

void VhDBData::Parse(const VhString& text, int32_t& position)
{
    const int32_t length = text.Length();
    // A position equal to the length gets through and then throws in VhDataBaseReadEquals, as no
    // "=" can follow.
    if (position < 0 || position > length) VH_THROW(VhIndexError);
    ParseEntry(text.CStr(), length, position, m_Key, m_Value);
}

void VhDataBase::AppendText(std::string& out, const std::string& lineEnd, int32_t depth) const
{
    // Key paths nest as deep as their separators go, so a merged key could ask for more levels
    // than the reader takes: such a text would be written and then never read back.
    if (depth >= kMaxNesting)
        VH_THROW_MSG(VhFormatErr, VhString::Format("Blocks nested deeper than %d levels are not "
                                                   "written: they could not be read back",
                                                   kMaxNesting)
                                      .CStr());
    const std::string indent(size_t(depth), '\t');
    if (m_Header)
    {
        // The line end right after "=" reads back as an empty value: the reader accepts CR or LF
        // as the blank that must follow the "=".
        out += indent + "_DBInfo =" + lineEnd + indent + "{" + lineEnd;
        m_Header->AppendText(out, lineEnd, depth + 1);
        out += indent + "}" + lineEnd;
    }
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const VhDBData& entry = Entry(i);
        out += indent;
        AppendEntryLine(out, entry);
        out += lineEnd;
        // The block has to come directly after its entry's line, because the reader attaches a
        // block to the last entry it read.
        if (!entry.m_SubDataBase) continue;
        out += indent + "{" + lineEnd;
        entry.m_SubDataBase->AppendText(out, lineEnd, depth + 1);
        out += indent + "}" + lineEnd;
    }
}

VhString VhDataBase::ToText() const
{
    // ReadFromText sets m_LineEnd from the text it reads, so a file that is read and written again
    // keeps its line ends.
    const std::string lineEnd = m_LineEnd.IsEmpty()
                                    ? std::string("\r\n")
                                    : std::string(m_LineEnd.CStr(), size_t(m_LineEnd.Length()));
    std::string out;
    AppendText(out, lineEnd, 0);
    return ToVhString(out);
}

void VhDataBase::ReadFromText(const VhString& text)
{
    // The old content goes before parsing starts, so after a throw the data base holds what was
    // read up to the fault, not its former entries.
    RemoveAll();
    m_LineEnd = text.DetectLineEnd();
    const char* bytes = text.CStr();
    const int32_t length = text.Length();
    int32_t start = 0;
    if (length > 2 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
        uint8_t(bytes[2]) == 0xBF)
        start = 3;
    VhDataBaseReader reader(bytes, length);
    reader.m_Position = start;
    reader.SkipInsignificant();
    // A text wrapped in one block reads as its content; what follows the block is ignored.
    if (reader.m_Position < length && bytes[reader.m_Position] == '{')
        ++reader.m_Position;
    else
        reader.m_Position = start;
    // A wrapped text starts at depth 0 too, and its closing brace ends this call.
    reader.ReadLevel(*this, 0);
}

VhString VhSubstituteVariables(const VhString& text, const VhDataBase& variables, bool strict)
{
    // These characters end a plain $name. '_' is among them, so "$a_b" looks up a and keeps "_b"
    // as text.
    static const char kSeparators[] = " \t\n\r.,#+-*/()[]{}\\!\"$%&=?<>_";
    std::string result(text.CStr(), size_t(text.Length()));
    size_t p = result.find('$');
    while (p != std::string::npos)
    {
        std::string name;
        size_t end;
        if (p + 1 < result.size() && result[p + 1] == '(')
        {
            // An unclosed "$(" takes the rest of the text as its name.
            const size_t close = result.find(')', p + 2);
            name = result.substr(p + 2,
                                 close == std::string::npos ? std::string::npos : close - p - 2);
            end = close == std::string::npos ? result.size() : close + 1;
        }
        else
        {
            // The count leaves out the array's terminating NUL, which would otherwise act as a
            // separator too.
            const size_t stop = result.find_first_of(kSeparators, p + 1, sizeof(kSeparators) - 1);
            end = stop == std::string::npos ? result.size() : stop;
            name = result.substr(p + 1, end - p - 1);
        }
        const VhString key(name.data(), int32_t(name.size()));
        std::string replacement;
        if (variables.HasKey(key))
        {
            const VhString value = variables.GetString(key, VhString(""));
            replacement.assign(value.CStr(), size_t(value.Length()));
        }
        else if (strict)
            VH_THROW_MSG(VhNotFound, ("$" + name).c_str());
        else
            replacement = "$" + name;
        // With x set to 12, "a$(x)b" has p = 1 and end = 5 and becomes "a12b".
        result.replace(p, end - p, replacement);
        // The search resumes behind the inserted text, at 3 in that example, so a '$' inside a
        // value is not expanded again and a variable that names itself cannot loop.
        p = result.find('$', p + replacement.size());
    }
    return VhString(result.data(), int32_t(result.size()));
}
