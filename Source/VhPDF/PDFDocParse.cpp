/*
 * Turns the bytes of a stream into PDF objects in three layers. The lowest collects one token in
 * m_Token and classifies it; the middle builds arrays and dictionaries from tokens by recursion;
 * the top adds the data that follow a dictionary after the keyword stream. Marks such as <<, ] and
 * R travel upwards as keywords, so the layer above can test for them with IsKeyword. The input
 * must be able to step back, since a token may end only at the first byte of the next one.
 */
#include "PDFDoc.h"

#include "PDFError.h"
#include "PDFKeys.h"
#include "PDFNumbers.h"
#include "PDFTools.h"

#include "VhBuffer.h"
#include "VhDebug.h"
#include "VhObjectPtr.h"
#include "VhStream.h"

#include <cstring>
#include <vector>

namespace
{

// Deep enough for any real file, shallow enough that freeing and copying never exhaust the stack.
constexpr int32_t kMaxNesting = 500;

// How the token began, which its text no longer shows: the bytes 12 may come from the number 12,
// the name /12 or the string (12).
enum TokenKind : int32_t
{
    kRegular,
    kName,
    kLiteral,
    kHex,
};

bool IsBlank(int c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Returns -1 for a byte that is no hex digit, so one call both tests and converts.
int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads single bytes and reports a read that yields nothing as false. PushBack is a relative seek,
// so it belongs after a successful Get and needs a seekable input.
class ByteReader
{
public:
    explicit ByteReader(VhStream& input) : m_Input(input) {}

    bool Get(int& c)
    {
        uint8_t byte = 0;
        uint32_t count = 0;
        m_Input.Read(&byte, 1, &count);
        if (count != 1) return false;
        c = byte;
        return true;
    }

    void PushBack() { m_Input.Seek(-1, VhSeekRelative); }

private:
    VhStream& m_Input;
};

// Frees the elements from the given index on. Those before it already belong to a container, which
// frees them itself. The vector is emptied in both cases.
void FreeAll(std::vector<PDFObj>& values, size_t from)
{
    for (size_t i = from; i < values.size(); ++i)
        values[i].Free(true);
    values.clear();
}

} // namespace

// Maps a key to the document's own pointer for that text. An unknown key comes back as given and
// is not added, so the result may still be the caller's memory.
const char* PDFDoc::CanonicalName(const char* key) const
{
    const char* own = m_Names.Find(key);
    return own ? own : key;
}

// Reads one token, not a whole value: << and [ come back as keywords. Without eofIsError the end
// of input gives false and a null value. A token cut off by the end still counts if it has any
// bytes, so 12 at the very end is a number. With raw the text comes back as a string whatever it
// looks like, which lets callers take numbers too large for 32 bits.
bool PDFDoc::ReadObject(VhStream& input, PDFObj& value, int32_t expectedType, bool eofIsError,
                        bool raw)
{
    ByteReader reader(input);
    m_Token.clear();
    int32_t kind = kRegular;
    int c = 0;
    int ender = -1;
    bool atEnd = false;
    bool started = false;
    while (!started)
    {
        if (!reader.Get(c))
        {
            atEnd = true;
            break;
        }
        if (IsBlank(c)) continue;
        if (c == '%')
        {
            // A comment counts as blank space up to its line end, so a %PDF header line yields no
            // token either.
            while (reader.Get(c) && c != '\n' && c != '\r')
            {
            }
            continue;
        }
        started = true;
    }
    if (started)
    {
        if (c == '(')
        {
            kind = kLiteral;
            int32_t depth = 0;
            // Assumed until the closing bracket is seen. That keeps the empty string () a value,
            // while a lone ( at the end of input counts as no token.
            atEnd = true;
            bool cutOff = false;
            while (!cutOff && reader.Get(c))
            {
                // Brackets nest: (a(b)c) ends at the second closing bracket and yields a(b)c.
                // Escaped brackets pass through the backslash branch and do not count.
                if (c == ')' && depth == 0)
                {
                    atEnd = false;
                    break;
                }
                if (c == '(') ++depth;
                if (c == ')') --depth;
                if (c == '\r')
                {
                    // A line end inside a string becomes one line feed, whether the file has CR or
                    // CR LF.
                    m_Token += '\n';
                    if (reader.Get(c) && c != '\n') reader.PushBack();
                    continue;
                }
                if (c != '\\')
                {
                    m_Token += static_cast<char>(c);
                    continue;
                }
                if (!reader.Get(c)) break;
                switch (c)
                {
                // A backslash before a line end joins the two lines, so nothing is added.
                case '\n':
                    break;
                case '\r':
                    if (reader.Get(c) && c != '\n') reader.PushBack();
                    break;
                case 'b':
                    m_Token += '\b';
                    break;
                case 'f':
                    m_Token += '\f';
                    break;
                case 'n':
                    m_Token += '\n';
                    break;
                case 'r':
                    m_Token += '\r';
                    break;
                case 't':
                    m_Token += '\t';
                    break;
                default:
                    if (c >= '0' && c <= '7')
                    {
                        // Up to three octal digits: \053 gives 5 * 8 + 3 = 43, a plus sign. A byte
                        // that is no octal digit is pushed back. Only the low eight bits are kept,
                        // so \400 becomes 0.
                        int octal = c - '0';
                        bool ended = false;
                        for (int i = 0; i < 2; ++i)
                        {
                            if (!reader.Get(c))
                            {
                                ended = true;
                                break;
                            }
                            if (c < '0' || c > '7')
                            {
                                reader.PushBack();
                                break;
                            }
                            octal = octal * 8 + (c - '0');
                        }
                        m_Token += static_cast<char>(octal & 0xFF);
                        cutOff = ended;
                    }
                    else
                    {
                        m_Token += static_cast<char>(c);
                    }
                }
            }
        }
        else if (c == '<')
        {
            kind = kHex;
            // The first digit of a pair, or -1 between pairs. <4A4> gives the bytes 4A and 40, as
            // a missing last digit counts as 0.
            int pending = -1;
            atEnd = true;
            while (reader.Get(c))
            {
                const int digit = HexValue(c);
                if (digit >= 0)
                {
                    if (pending < 0)
                    {
                        pending = digit;
                    }
                    else
                    {
                        m_Token += static_cast<char>(pending * 16 + digit);
                        pending = -1;
                    }
                }
                else if (c == '<' && m_Token.empty() && pending < 0)
                {
                    // A second < before any digit opens a dictionary, so the token becomes a
                    // regular one again.
                    kind = kRegular;
                    m_Token = "<<";
                    atEnd = false;
                    break;
                }
                else if (c == '>')
                {
                    if (pending >= 0) m_Token += static_cast<char>(pending * 16);
                    atEnd = false;
                    break;
                }
            }
        }
        else if (c == '[' || c == ']')
        {
            m_Token += static_cast<char>(c);
        }
        else
        {
            if (c == '/')
                kind = kName;
            else
                m_Token += static_cast<char>(c);
            atEnd = true;
            while (reader.Get(c))
            {
                if (IsBlank(c))
                {
                    // The blank is consumed but remembered, because the kind of line end after the
                    // keyword stream matters below.
                    ender = c;
                    atEnd = false;
                    break;
                }
                if (c == '(' || c == '/' || c == '[' || c == ']')
                {
                    reader.PushBack();
                    atEnd = false;
                    break;
                }
                if (c == '<' || c == '>')
                {
                    // Joins the two bytes of >>. After other tokens the bracket is pushed back, so
                    // 12>> gives 12 first and >> next.
                    if (kind == kRegular && m_Token.size() == 1 && m_Token[0] == c)
                        m_Token += static_cast<char>(c);
                    else
                        reader.PushBack();
                    atEnd = false;
                    break;
                }
                if (c == '#' && kind == kName)
                {
                    // Two hex digits after # stand for one byte: /A#20B is the name "A B".
                    int high = 0;
                    int low = 0;
                    if (!reader.Get(high) || !reader.Get(low)) VhThrowPDFError(PDFErrRead, "");
                    const int h = HexValue(high);
                    const int l = HexValue(low);
                    m_Token += static_cast<char>((h >= 0 ? h : high) * 16 + (l >= 0 ? l : low));
                    continue;
                }
                m_Token += static_cast<char>(c);
            }
        }
    }
    if (atEnd && m_Token.empty())
    {
        if (eofIsError) VhThrowPDFError(PDFErrUnexpectedEOF, "Unexpected EOF while reading object");
        VhDebugPrintf(10, "ReadObject: EOF");
        value = PDFObj();
        return false;
    }
    value = ClassifyToken(raw ? kLiteral : kind, expectedType, raw);
    if (kind == kRegular && !raw && ender == '\r' && value.IsKeyword("stream"))
    {
        // Stream data begin after the keyword's line end. A line feed was already consumed as the
        // blank; after CR a following LF must go too, or it would count as the first data byte.
        if (reader.Get(c) && c != '\n') reader.PushBack();
    }
    return true;
}

// Tries integer, bool, real and null in turn; what is left becomes a keyword, that is a name
// without slash. The expected type is checked before the value is made, so a mismatch leaves
// nothing to free.
PDFObj PDFDoc::ClassifyToken(int32_t kind, int32_t expectedType, bool raw)
{
    const auto expect = [expectedType](std::initializer_list<int32_t> types, const char* text)
    {
        // An empty list lets only PDFAnyType pass, so null is refused wherever a definite type is
        // asked for.
        if (expectedType == PDFAnyType) return;
        for (const int32_t type : types)
            if (type == expectedType) return;
        VhThrowPDFError(PDFErrSyntax, text);
    };
    if (kind == kLiteral || kind == kHex || raw)
    {
        expect({PDFObjString}, "Unexpected string object");
        PDFObj value = NewString(false, VhString(m_Token.data(), int32_t(m_Token.size()), true));
        if (kind == kHex && !raw) value.SetHexString(true);
        return value;
    }
    if (kind == kName)
    {
        expect({PDFObjName}, "Unexpected name object");
        // The next read overwrites m_Token, so the name must point to interned text.
        return NewName(false, InternName(m_Token.c_str()), true);
    }
    int32_t integer = 0;
    bool overflow = false;
    // An integer beyond 32 bits is not cut down but goes on to the test for a real.
    if (PDFParseInteger(m_Token.c_str(), integer, overflow) && !overflow)
    {
        expect({PDFObjInt, PDFObjReal}, "Unexpected number object");
        return Own(PDFObj::NewInt(integer));
    }
    if (m_Token == "true" || m_Token == "false")
    {
        expect({PDFObjBool}, "Unexpected boolean object");
        return Own(PDFObj::NewBool(m_Token == "true"));
    }
    int32_t decimals = 0;
    float real = 0;
    if (PDFParseReal(m_Token.data(), decimals, real))
    {
        expect({PDFObjReal}, "Unexpected number object");
        return Own(PDFObj::NewReal(real, decimals));
    }
    if (m_Token == "null")
    {
        expect({}, "Unexpected null object");
        return PDFObj();
    }
    expect({PDFObjName}, "Unexpected name object");
    return NewName(false, InternName(m_Token.c_str()), false);
}

PDFObj PDFDoc::ReadValue(VhStream& input, bool eofIsError, bool& gotValue)
{
    return ReadValueAt(input, eofIsError, gotValue, 0);
}

// Reads a token and, if it opens a container, calls itself for the elements up to the closing
// token. Closing tokens and R are returned like values and recognised one level up, so at depth 0
// a keyword such as endobj reaches the caller.
PDFObj PDFDoc::ReadValueAt(VhStream& input, bool eofIsError, bool& gotValue, int32_t depth)
{
    gotValue = false;
    PDFObj token;
    if (!ReadObject(input, token, PDFAnyType, false, false))
    {
        if (eofIsError)
            VhThrowPDFError(PDFErrUnexpectedEOF, "Unexpected EOF while trying to read an object");
        return PDFObj();
    }
    gotValue = true;
    if (!token.IsKeyword("<<") && !token.IsKeyword("[")) return token;
    // The outermost container has depth 0, so 500 levels pass and the 501st throws.
    if (depth >= kMaxNesting)
        VhThrowPDFError(
            PDFErrSyntax,
            VhString::Format("Arrays and dictionaries nested deeper than %d levels", kMaxNesting));
    std::vector<PDFObj> elements;
    // Counts the elements already in the container. It moves on only after one is in, so the
    // handler below can tell which ones it must free itself.
    size_t placed = 0;
    PDFObj container;
    try
    {
        for (;;)
        {
            bool got = false;
            PDFObj element = ReadValueAt(input, true, got, depth + 1);
            if (element.IsKeyword("R"))
            {
                // Its operands are direct: resolving a reference here would load another object
                // in the middle of this one, and an object that names itself would never end.
                if (elements.size() < 2 || elements.back().IsRef() ||
                    elements[elements.size() - 2].IsRef())
                    VhThrowPDFError(PDFErrSyntax, "Unexpected R");
                // The operands come before the R: in [12 0 R 7] the 12 and the 0 are already
                // gathered, one reference replaces both, and the array ends up with two elements.
                const int32_t generation = elements.back().GetInt();
                const int32_t number = elements[elements.size() - 2].GetInt();
                elements.resize(elements.size() - 2);
                elements.push_back(PDFObj::NewRef(number, generation, this));
                continue;
            }
            if (element.IsKeyword(">>"))
            {
                // Keys and values must pair up: << /A 1 /B >> has three elements and throws.
                if (elements.size() % 2 != 0) VhThrowPDFError(PDFErrSyntax, "Unexpected >>");
                container = NewDict(false, int32_t(elements.size() / 2));
                for (; placed < elements.size(); placed += 2)
                {
                    // Keys are direct names: resolving a reference here would load another
                    // object in the middle of this one, and a cycle of them would never end.
                    if (elements[placed].IsRef())
                        VhThrowPDFError(PDFErrExpectedName, "pdfErrExpectedName");
                    const char* key = elements[placed].GetName();
                    const PDFObj entry = elements[placed + 1];
                    container.DictSet(key, entry, true);
                }
                return container;
            }
            if (element.IsKeyword("]"))
            {
                container = NewArray(false, int32_t(elements.size()));
                for (; placed < elements.size(); ++placed)
                    container.ArraySet(int32_t(placed), elements[placed], false);
                return container;
            }
            elements.push_back(element);
        }
    }
    catch (...)
    {
        // What went into the container goes with it; the rest is freed one by one.
        container.Free(true);
        FreeAll(elements, placed);
        throw;
    }
}

// Returns dict itself when no stream keyword follows; the token read for that test, such as
// endobj, is then consumed. When this throws, dict still belongs to the caller. With searchEnd the
// length is measured up to endstream, otherwise the dictionary must have a Length.
PDFObj PDFDoc::ReadStreamBody(VhStream& input, const PDFObj& dict, bool loadNow, bool searchEnd)
{
    PDFObj token;
    if (!ReadObject(input, token, PDFObjName, false, false) || !token.IsKeyword("stream"))
        return dict;
    const int64_t start = input.Tell();
    if (searchEnd)
    {
        if (!PDFStreamFind(input, "endstream"))
            VhThrowPDFError(PDFErrSyntax,
                            VhString::Format("endstream not found for stream beginning at "
                                             "position %d",
                                             static_cast<int32_t>(start)));
        // The position is behind the nine bytes of endstream, and one line end before them is not
        // data. With data from 100 and CR LF at 110 and 111, found is 112, end is 110 and Length
        // becomes 10. A lone CR or LF takes off one byte.
        const int64_t found = input.Tell() - 9;
        int64_t end = found;
        if (found - 2 >= start)
        {
            input.Seek(found - 2, VhSeekStart);
            const uint8_t first = VhStreamReadByte(input, true);
            const uint8_t second = VhStreamReadByte(input, true);
            if (first == '\r' && second == '\n')
                end -= 2;
            else if (second == '\r' || second == '\n')
                end -= 1;
        }
        else if (found - 1 >= start)
        {
            // Exactly one byte lies before the keyword, too few for the two-byte test.
            input.Seek(found - 1, VhSeekStart);
            const uint8_t last = VhStreamReadByte(input, true);
            if (last == '\r' || last == '\n') end -= 1;
        }
        input.Seek(found + 9, VhSeekStart);
        if (end < start) end = start;
        if (end - start > INT32_MAX) VhThrowPDFError(PDFErrSyntax, "Stream data longer than 2 GiB");
        dict.DictSet(PDFKeyLength(), NewInt(false, static_cast<int32_t>(end - start)), true);
    }
    else if (!dict.DictHasKey(PDFKeyLength()))
    {
        VhThrowPDFError(PDFErrSyntax, VhString::Format("Stream without Length at position %lld",
                                                       static_cast<long long>(start)));
    }
    const PDFObj stream = NewStream(false, &input, false, start, true, dict, false, -1, loadNow);
    stream.SetStreamFromFile();
    return stream;
}

// Measures the stream instead of relying on Length, and frees the dictionary itself if the body
// fails, because ReadStreamBody leaves it to its caller.
PDFObj PDFDoc::ReadValueWithStream(VhStream& input, bool loadNow)
{
    bool got = false;
    const PDFObj value = ReadValue(input, true, got);
    if (value.GetType() != PDFObjDict) return value;
    try
    {
        return ReadStreamBody(input, value, loadNow, true);
    }
    catch (...)
    {
        PDFObj doomed = value;
        doomed.Free(true);
        throw;
    }
}

PDFObj PDFDoc::ParseObject(const VhString& text)
{
    // The buffer lives only until the return, so stream data are loaded at once. Text without any
    // value throws.
    const VhObjectPtr<VhBuffer> buffer(new VhBuffer(text.CStr(), uint32_t(text.Length())), true);
    return ReadValueWithStream(*buffer, true);
}
