#include "VhIT8Reader.h"

#include "VhCLocale.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kBufferSize = 9999;
constexpr int32_t kCommentSkip = 10000;
constexpr int32_t kMaxChannels = 36;
// What the declared set count may size ahead of the sets; beyond it, growing costs little.
constexpr int32_t kMaxReservedSets = 65536;
constexpr int32_t kWavelengths = 36;
// The channel that notes data kept from a measurement file that was not quite whole.
constexpr VhColorType kColorType1CLR = VhColorTypeNCLR(1);

// The types whose channel-0 field name selects them; where several match, the last wins.
constexpr VhColorType kNamedTypes[] = {
    VhColorTypeRefl,     VhColorTypeEmis,     VhColorTypeTran,     VhColorTypeKelv,
    VhColorTypeXYZ,      VhColorTypeLab,      VhColorTypeLCh,      VhColorTypeLuv,
    VhColorTypeYxy,      VhColorTypeJCh,      VhColorTypeJab,      VhColorTypeRGB,
    VhColorTypeHSV,      VhColorTypeHLS,      VhColorTypeCMY,      VhColorTypeCMYK,
    VhColorTypeGray,     VhColorTypeNCLR(1),  VhColorTypeNCLR(2),  VhColorTypeNCLR(3),
    VhColorTypeNCLR(4),  VhColorTypeNCLR(5),  VhColorTypeNCLR(6),  VhColorTypeNCLR(7),
    VhColorTypeNCLR(8),  VhColorTypeNCLR(9),  VhColorTypeNCLR(10), VhColorTypeNCLR(11),
    VhColorTypeNCLR(12), VhColorTypeNCLR(13), VhColorTypeNCLR(14), VhColorTypeNCLR(15),
    VhColorTypeLcs,      VhColorTypeLcsh,     VhColorTypeDENS,     VhColorTypeLabX,
};
static_assert(std::size(kNamedTypes) == 36);

const std::array<VhString, std::size(kNamedTypes)>& NamedTypeFields()
{
    static const std::array<VhString, std::size(kNamedTypes)> names = []
    {
        std::array<VhString, std::size(kNamedTypes)> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = VhIT8FieldName(0, kNamedTypes[i], 0);
        return result;
    }();
    return names;
}

// "PC1_1" ... "PC36_1": the first field of an n-colour ink set, as many channels as an ink set
// extended by SPOT_ fields may have, so that every set the writer names reads back.
constexpr size_t kInkSets = kMaxChannels;
const std::array<VhString, kInkSets>& FirstInkFields()
{
    static const std::array<VhString, kInkSets> names = []
    {
        std::array<VhString, kInkSets> result;
        for (size_t n = 1; n <= kInkSets; ++n)
            result[n - 1] = VhString::Format("PC%d_1", int32_t(n));
        return result;
    }();
    return names;
}

// The channel of the lowest wavelength (380 to 730 nm, in steps of 10) written in a field name
// as three digits, or -1. Field names are looked at once each, however long.
int32_t WavelengthChannel(const VhString& field)
{
    const char* text = field.CStr();
    const int32_t length = field.Length();
    int32_t lowest = -1;
    for (int32_t i = 0; i + 3 <= length; ++i)
    {
        if (text[i] < '3' || text[i] > '7' || text[i + 1] < '0' || text[i + 1] > '9' ||
            text[i + 2] != '0')
            continue;
        const int32_t channel = (text[i] - '0') * 10 + (text[i + 1] - '0') - 38;
        if (channel >= 0 && channel < kWavelengths && (lowest < 0 || channel < lowest))
            lowest = channel;
    }
    return lowest;
}

// Equal but for the case of A-Z. Folding keeps the length, so a length that differs settles it:
// each field is held against some fifty names.
bool SameNoCase(const VhString& text, const VhString& name)
{
    return text.Length() == name.Length() && text.CompareNoCase(name) == 0;
}

bool SameNoCase(const VhString& text, const char* name)
{
    return size_t(text.Length()) == std::strlen(name) && text.CompareNoCase(name) == 0;
}

bool IsDigitsOnly(const VhString& word)
{
    for (int32_t i = 0; i < word.Length(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    return true;
}

// A quoted header value keeps its backslashes; only an escaped double quote is taken as the quote.
VhString UnescapeQuotes(const VhString& text)
{
    return text.Find("\\\"") < 0 ? text : text.Replace("\\\"", "\"");
}

// Position of the first blank or tab, or -1.
int32_t FirstBlankOrTab(const VhString& text)
{
    return text.FindFirstOf(" \t");
}

// Linear continuation of a spectrum beyond its measured range, kept inside 0 .. the maximum.
VhVector ExtrapolateSpectrumEnds(const VhVector& v, int32_t first, int32_t last)
{
    VhVector out(v);
    const int32_t n = out.GetSize();
    if (n == 0 || first < 0 || last >= n || first > last) return out;
    const double top = v.Max();
    auto clamp = [top](double x)
    {
        if (top < 0.0) return top;
        return x < 0.0 ? 0.0 : (x > top ? top : x);
    };
    for (int32_t k = first - 1; k >= 0; --k)
        out[k] = clamp(k + 2 < n ? 2.0 * out[k + 1] - out[k + 2] : out[k + 1]);
    for (int32_t k = last + 1; k < n; ++k)
        out[k] = clamp(k >= 2 ? 2.0 * out[k - 1] - out[k - 2] : out[k - 1]);
    return out;
}

// The text of one read, held whole and NUL-terminated behind its last byte. Tokens and lines are
// cut with the C library's span functions, which stop at a NUL as at a blank or a line end: the
// bytes of a data section pass through no call of their own, which is what made reading slow.
class IT8Text
{
public:
    // data[size] must be a NUL.
    IT8Text(const char* data, size_t size) : m_Data(data), m_Size(size) {}

    size_t Tell() const { return m_Position; }
    size_t Remaining() const { return m_Size - m_Position; }
    void Seek(size_t position) { m_Position = position < m_Size ? position : m_Size; }

    // Stores the next token NUL-terminated and returns its length, 0 at the end of the text. A NUL,
    // TAB, LF, CR or blank ends a token and goes to delimiter (0 also at the end of the text). A
    // double-quoted token keeps its quotes, takes the byte after a backslash as it stands and ends
    // at its closing quote, a NUL or the end. A token that does not fit throws VhBufferTooSmall.
    int32_t ReadToken(char* buffer, int32_t size, char* delimiter)
    {
        *delimiter = 0;
        for (;;)
        {
            m_Position += std::strspn(m_Data + m_Position, " \t\r\n");
            if (m_Position >= m_Size || m_Data[m_Position] != '\0') break;
            ++m_Position;
        }
        int32_t length = 0;
        auto store = [&](const char* from, size_t n)
        {
            if (n >= size_t(size - length)) VH_THROW(VhBufferTooSmall);
            std::memcpy(buffer + length, from, n);
            length += static_cast<int32_t>(n);
        };
        if (m_Position < m_Size && m_Data[m_Position] == '"')
        {
            store(m_Data + m_Position++, 1);
            while (m_Position < m_Size)
            {
                const size_t n = std::strcspn(m_Data + m_Position, "\"\\");
                store(m_Data + m_Position, n);
                m_Position += n;
                if (m_Position >= m_Size) break;
                const char c = m_Data[m_Position++];
                if (c == '"')
                {
                    store(&c, 1);
                    break;
                }
                if (c == '\0' || m_Position >= m_Size) break;
                // The byte after a backslash, unless it is a NUL.
                if (m_Data[m_Position] == '\0')
                {
                    ++m_Position;
                    break;
                }
                store(m_Data + m_Position++, 1);
            }
        }
        else if (m_Position < m_Size)
        {
            const size_t n = std::strcspn(m_Data + m_Position, " \t\r\n");
            store(m_Data + m_Position, n);
            m_Position += n;
            if (m_Position < m_Size) *delimiter = m_Data[m_Position++];
        }
        buffer[length] = '\0';
        return length;
    }

    // Stores the next line NUL-terminated without its line end (CR, LF, CR LF or LF CR; a NUL
    // ends it too) and returns its length. With a null buffer at most size bytes of the line are
    // skipped. A line that does not fit throws VhBufferTooSmall.
    int32_t ReadLine(char* buffer, int32_t size)
    {
        const size_t n = std::strcspn(m_Data + m_Position, "\r\n");
        if (!buffer && n >= size_t(size))
        {
            m_Position += size_t(size);
            return size;
        }
        if (buffer)
        {
            if (n >= size_t(size)) VH_THROW(VhBufferTooSmall);
            std::memcpy(buffer, m_Data + m_Position, n);
            buffer[n] = '\0';
        }
        m_Position += n;
        if (m_Position < m_Size)
        {
            const char c = m_Data[m_Position++];
            const char d = m_Position < m_Size ? m_Data[m_Position] : '\0';
            if ((c == '\r' && d == '\n') || (c == '\n' && d == '\r')) ++m_Position;
        }
        return static_cast<int32_t>(n);
    }

    // The line the read has come to, counting from the start of the text.
    long long CurrentLine() const
    {
        long long line = 1;
        char previous = 0;
        for (size_t i = 0; i < m_Position; ++i)
        {
            const char c = m_Data[i];
            if (c == '\n' ? previous != '\r' : c == '\r') ++line;
            previous = c;
        }
        // A line end that closes the text starts no line of its own.
        if (previous == '\n' || previous == '\r') --line;
        return line;
    }

private:
    const char* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};
} // namespace

VhString VhIT8FieldName(int32_t channel, VhColorType type, int32_t flags)
{
    if (type == kColorType1CLR && (flags & 1)) return VhString("SPOT_1");
    const VhString name = VhColorChannelName(type, channel, 0);
    if (type == VhColorTypeLab) return name.ToUpper();
    if (VhIsNColorType(type) && (flags & 1))
    {
        if (flags & 2) return VhString::Format("SPOT_%d", channel + 1);
        if (flags & 4) return VhString::Format("PC%d_%d", VhColorTypeChannels(type), channel + 1);
    }
    return name;
}

namespace
{
// What one reader makes of a read: the colour type it chose from the data format, where that
// type's channels stand and the set being filled. Several readers can take one walk through a
// text, each with its own selection.
struct IT8Selection
{
    explicit IT8Selection(IT8FormatReader& owner) : reader(&owner) { channelMap.fill(-1); }

    IT8FormatReader* reader;
    VhColorType selected = 0;
    std::array<int32_t, kMaxChannels> channelMap;
    VhRefArray<VhString> processColors;
    bool inkExtended = false;
    // The channel each field of a set goes to (the first one mapped to it), or -1.
    std::vector<int32_t> fieldChannels;
    VhVector row;
    // A reader that takes no channels still walks the data, so a cut or miscounted file fails
    // in its read too.
    bool countOnly = true;
    bool keepSampleKeywords = false;
    bool failed = false;
};

// What the name of a data-format field says by itself, whatever the reader that takes it; worked
// out once for all of them.
struct IT8FieldKind
{
    // The type whose channel-0 field it names (where several match, the last).
    VhColorType named = 0;
    // Where it names a wavelength: its channel, and Refl or Emis.
    int32_t wavelength = -1;
    VhColorType spectral = 0;
    // The n-colour ink set whose first field it is.
    VhColorType firstInk = 0;
    // Which of the extra process inks (CMYK_R ...) it is, or -1.
    int32_t extraInk = -1;
    bool holdsSpot = false;
};

constexpr const char* kExtraInks[] = {"CMYK_R", "CMYK_O", "CMYK_G", "CMYK_B", "CMYK_V"};

IT8FieldKind ClassifyField(const VhString& field)
{
    IT8FieldKind kind;
    const auto& names = NamedTypeFields();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameNoCase(field, names[i])) kind.named = kNamedTypes[i];
    kind.wavelength = WavelengthChannel(field);
    if (kind.wavelength >= 0)
        kind.spectral = field.Left(2).CompareNoCase("E_") == 0 ? VhColorTypeEmis : VhColorTypeRefl;
    const auto& first = FirstInkFields();
    for (size_t n = 1; n <= kInkSets && !kind.firstInk; ++n)
        if (field == first[n - 1])
            kind.firstInk = n <= 15 ? VhColorTypeNCLR(int32_t(n)) : VhNColorType(int32_t(n));
    for (int32_t i = 0; i < int32_t(std::size(kExtraInks)); ++i)
        if (SameNoCase(field, kExtraInks[i])) kind.extraInk = i;
    kind.holdsSpot = field.Find("SPOT_") >= 0;
    return kind;
}

// A header line or data-format field as a reader's selection takes it; kept so that readers that
// join at BEGIN_DATA see the same header as the one that read it.
struct IT8HeaderEvent
{
    enum class Kind
    {
        Keyword,
        ProcessColor,
        SpotId,
        Field,
    };
    IT8HeaderEvent(Kind eventKind, const VhString& eventText, const VhString& eventValue,
                   int32_t fieldPosition = 0, const IT8FieldKind& fieldKind = IT8FieldKind())
        : kind(eventKind), text(eventText), value(eventValue), position(fieldPosition),
          field(fieldKind)
    {
    }

    Kind kind;
    VhString text;
    VhString value;
    int32_t position;
    // Of a field only.
    IT8FieldKind field;
};
} // namespace

// The state of one read: it lives for one call of IT8FormatReader::Read.
class IT8Parser
{
public:
    IT8Parser(IT8FormatReader& reader, IT8Text& text, const VhString& name)
        : m_Reader(reader), m_Text(text), m_Name(name)
    {
        m_Buffer.resize(kBufferSize);
        // Room for what a usual file holds, so that few reads grow these.
        m_Selections.reserve(4);
        m_Header.reserve(64);
        m_Selections.emplace_back(reader);
    }

    void Run();

private:
    enum class Section
    {
        Header,
        DataFormat,
        Data,
    };

    [[noreturn]] void Fail(int32_t code, const VhString& text)
    {
        throw VhError(code, text.CStr(), __FILE__, __LINE__);
    }
    // The same, with the file's name and the line the read stopped in, for a file whose shape is
    // wrong as a whole: the user has to find the place in an editor.
    [[noreturn]] void FailAtLine(const VhString& text)
    {
        Fail(VhFormatErr,
             VhString::Format("%s (%s, line %lld)", text.CStr(), m_Name.CStr(), CurrentLine()));
    }
    long long CurrentLine() const { return m_Text.CurrentLine(); }
    void EndOfText();
    void CheckSetCount();

    // The reader's own selection fails the read; a follower that fails is left out and the
    // others read on.
    template <class Work> void ForEachSelection(Work work);
    template <class Work> void Follow(size_t follower, Work work);
    void LeaveOut(size_t follower, const char* why);
    void Take(const IT8HeaderEvent& event);
    void Apply(IT8Selection& selection, const IT8HeaderEvent& event);

    void HandleHeader(const VhString& token, char delimiter);
    void HandleKeywordLine(const VhString& keyword, char delimiter);
    void HandleProcessColor(IT8Selection& selection, const VhString& rest);
    void HandleSpotId(IT8Selection& selection, const VhString& rest);
    void HandleField(const VhString& field);
    void HandleColorField(IT8Selection& selection, const IT8HeaderEvent& field);
    void HandleUnnamedField(IT8Selection& selection, const IT8HeaderEvent& field);
    void Select(IT8Selection& selection, VhColorType type, const IT8HeaderEvent& field);
    void BeginData();
    void StartSelection(IT8Selection& selection);
    void AddFollowers();
    // Data tokens stay in the read buffer (NUL-terminated, quotes gone): a data section is most
    // of a file, and only sample fields become strings.
    void HandleData(char* text, int32_t length, bool quoted);
    void TakeData(IT8Selection& selection, char* text, int32_t length, int32_t position);
    double Value(char* text, int32_t length);
    void CompleteSet(IT8Selection& selection);
    void End();
    void FinishSelection(IT8Selection& selection);

    IT8FormatReader& m_Reader;
    IT8Text& m_Text;
    VhString m_Name;
    std::vector<char> m_Buffer;
    // The reader's own first, then the followers it asked for at BEGIN_DATA.
    std::vector<IT8Selection> m_Selections;
    std::vector<IT8HeaderEvent> m_Header;
    // Whether any selection takes the values of the data section.
    bool m_TakesValues = false;

    Section m_Section = Section::Header;
    int64_t m_TokenNumber = -1;
    int64_t m_FirstFormatToken = 0;
    int64_t m_FirstDataToken = 0;
    int32_t m_FieldCount = 0;
    int32_t m_SampleIdField = -1;
    int32_t m_SampleNameField = -1;
    int32_t m_SampleLocField = -1;
    // The sample field each field of a set is, or -1; made at BEGIN_DATA.
    std::vector<int8_t> m_SampleFields;
    int32_t m_KeywordCount = 0;
    int32_t m_SetCount = 0;
    // NUMBER_OF_SETS as declared, -1 when absent or no number; only ever compared, never used
    // to size anything.
    int64_t m_DeclaredSets = -1;
    // The value of the token read last, read once however many selections take it.
    int64_t m_ValueToken = -1;
    double m_Value = 0.0;
    bool m_ValueFailed = false;
    VhString m_ValueFailure;
    bool m_Done = false;
};

void IT8Parser::Run()
{
    m_Reader.Reset();
    char* buffer = m_Buffer.data();
    bool endedAtNul = false;
    while (!m_Done)
    {
        char delimiter = 0;
        const int32_t length = m_Text.ReadToken(buffer, kBufferSize, &delimiter);
        if (length == 0)
        {
            EndOfText();
            return;
        }
        if (endedAtNul) Fail(VhFormatErr, "IT8 text holds a NUL byte");

        // The stream reports neither the end nor a NUL after a quoted token: one that is not
        // closed ran into either, and the next token must not be taken.
        const bool quoted = buffer[0] == '"';
        const bool closed = quoted && length >= 2 && buffer[length - 1] == '"';
        endedAtNul = quoted ? !closed : delimiter == 0;

        // '#' is looked for before the quotes go, so a quoted "#12" is data, not a comment.
        if (buffer[0] == '#')
        {
            if (delimiter != '\r' && delimiter != '\n') m_Text.ReadLine(nullptr, kCommentSkip);
            endedAtNul = false;
            continue;
        }

        // ReadToken has already resolved the backslashes of a quoted token.
        char* text = quoted ? buffer + 1 : buffer;
        const int32_t size = quoted ? (closed ? length - 2 : length - 1) : length;
        text[size] = '\0';
        ++m_TokenNumber;
        if (m_Section == Section::Data)
        {
            HandleData(text, size, quoted);
            continue;
        }
        const VhString token(text, size);
        if (m_Section == Section::Header)
            HandleHeader(token, quoted ? 0 : delimiter);
        else
            HandleField(token);
    }
}

template <class Work> void IT8Parser::ForEachSelection(Work work)
{
    work(m_Selections.front());
    for (size_t i = 1; i < m_Selections.size(); ++i)
        if (!m_Selections[i].failed) Follow(i, work);
}

template <class Work> void IT8Parser::Follow(size_t follower, Work work)
{
    try
    {
        work(m_Selections[follower]);
    }
    catch (const VhError& error)
    {
        LeaveOut(follower, error.GetText());
    }
    catch (const std::exception& error)
    {
        LeaveOut(follower, error.what());
    }
}

void IT8Parser::LeaveOut(size_t follower, const char* why)
{
    IT8Selection& left = m_Selections[follower];
    left.failed = true;
    left.reader->m_LeftOut = VhString(why);
    m_TakesValues = false;
    for (const IT8Selection& selection : m_Selections)
        if (!selection.failed && !selection.countOnly) m_TakesValues = true;
}

void IT8Parser::Take(const IT8HeaderEvent& event)
{
    m_Header.push_back(event);
    ForEachSelection([&](IT8Selection& selection) { Apply(selection, event); });
}

void IT8Parser::Apply(IT8Selection& selection, const IT8HeaderEvent& event)
{
    switch (event.kind)
    {
    case IT8HeaderEvent::Kind::Keyword:
        selection.reader->SetKeyword(event.text, event.value);
        break;
    case IT8HeaderEvent::Kind::ProcessColor:
        HandleProcessColor(selection, event.text);
        break;
    case IT8HeaderEvent::Kind::SpotId:
        HandleSpotId(selection, event.text);
        break;
    case IT8HeaderEvent::Kind::Field:
        HandleColorField(selection, event);
        break;
    }
}

void IT8Parser::HandleHeader(const VhString& token, char delimiter)
{
    if (token.CompareNoCase("BEGIN_DATA_FORMAT") == 0)
    {
        m_Section = Section::DataFormat;
        m_FirstFormatToken = m_TokenNumber + 1;
        m_FieldCount = 0;
        m_SampleIdField = m_SampleNameField = m_SampleLocField = -1;
        return;
    }
    if (token.CompareNoCase("BEGIN_DATA") == 0)
    {
        BeginData();
        return;
    }
    if (token.CompareNoCase("IS12642") == 0 || token.CompareNoCase("CGATS.17") == 0 ||
        token.CompareNoCase("ISO28178") == 0)
    {
        Take({IT8HeaderEvent::Kind::Keyword, token, VhString("")});
        return;
    }
    HandleKeywordLine(token, delimiter);
}

void IT8Parser::HandleKeywordLine(const VhString& keyword, char delimiter)
{
    VhString rest;
    VhString value;
    bool valueSet = false;
    if (delimiter != '\r' && delimiter != '\n')
    {
        const size_t position = m_Text.Tell();
        const int32_t length = m_Text.ReadLine(m_Buffer.data(), kBufferSize);
        rest = VhString(m_Buffer.data(), length);
        const VhString lead = rest.Trim(" \t", true, false);
        if (lead.Length() > 0 && lead[0] == '"')
        {
            const VhString trimmed = lead.Trim(" \t\r\n", false, true);
            if (trimmed.Length() < 2 || trimmed[trimmed.Length() - 1] != '"')
            {
                // A quoted value that goes on over the next lines.
                m_Text.Seek(position);
                char end = 0;
                const int32_t n = m_Text.ReadToken(m_Buffer.data(), kBufferSize, &end);
                rest = VhString(m_Buffer.data(), n);
                const bool closed = n >= 2 && rest[n - 1] == '"';
                value = rest.Mid(1, closed ? n - 2 : n - 1);
                valueSet = true;
            }
        }
    }
    if (!valueSet)
    {
        int32_t position = 0;
        value = rest.NextToken(position, true, " \t\n\r");
        const int32_t n = value.Length();
        if (n > 1 && value[0] == '"' && value[n - 1] == '"')
            value = UnescapeQuotes(value.Mid(1, n - 2));
    }

    if (keyword == "NUMBER_OF_SETS")
        m_DeclaredSets = IsDigitsOnly(value) && value.Length() > 0 && value.Length() <= 10
                             ? std::strtoll(value.CStr(), nullptr, 10)
                             : -1;

    if (keyword == "KEYWORD")
        Take({IT8HeaderEvent::Kind::Keyword, VhString::Format("KEYWORD/%d", m_KeywordCount++),
              value});
    else if (keyword == "PROCESSCOLOR_ID")
        Take({IT8HeaderEvent::Kind::ProcessColor, rest, VhString()});
    else if (keyword == "SPOT_ID")
        Take({IT8HeaderEvent::Kind::SpotId, rest, VhString()});
    else if (!keyword.IsEmpty())
        Take({IT8HeaderEvent::Kind::Keyword, keyword, value});
}

// "count index name" puts a name at its place in a list of count names; anything else is appended.
void IT8Parser::HandleProcessColor(IT8Selection& selection, const VhString& line)
{
    VhRefArray<VhString>& colors = selection.processColors;
    const VhString rest = line.Trim(" \t\r\n").Unquoted();
    if (rest.CountTokens(false, " \t\r\n") < 3)
    {
        colors.Append(rest);
        return;
    }
    VhString left = rest;
    int32_t blank = FirstBlankOrTab(left);
    VhString word = blank >= 0 ? left.Left(blank) : VhString();
    if (blank < 0 || !IsDigitsOnly(word))
    {
        colors.Append(left.Unquoted());
        return;
    }
    if (word.Length() > 9 || word.ToLong() > VhMaxColorChannels)
        Fail(VhIndexError, "PROCESSCOLOR_ID declares more than " +
                               VhString::Format("%d", VhMaxColorChannels) + " colours: " + word);
    const int32_t count = word.ToLong();
    if (colors.GetCount() != count) colors.SetCount(count);
    left = left.Mid(blank + 1);

    blank = FirstBlankOrTab(left);
    word = blank >= 0 ? left.Left(blank) : VhString();
    const int32_t index =
        blank >= 0 && IsDigitsOnly(word) && word.Length() <= 9 ? word.ToLong() : 0;
    if (blank < 0 || !IsDigitsOnly(word) || index < 1)
    {
        colors.Append(left.Unquoted());
        return;
    }
    if (index > colors.GetCount())
        Fail(VhIndexError, VhString::Format("PROCESSCOLOR_ID index %d beyond the count %d", index,
                                            colors.GetCount()));
    colors.At(index - 1) = left.Mid(blank + 1).Unquoted();
}

void IT8Parser::HandleSpotId(IT8Selection& selection, const VhString& line)
{
    const VhString rest = line.Trim(" \t\r\n").Unquoted();
    if (rest.CountTokens(false, " \t\r\n") < 3)
    {
        selection.processColors.Append(rest);
        return;
    }
    const int32_t blank = FirstBlankOrTab(rest);
    if (blank >= 0 && IsDigitsOnly(rest.Left(blank)))
        selection.processColors.Append(rest.Mid(blank + 1).Unquoted());
    else
        selection.processColors.Append(rest);
}

void IT8Parser::HandleField(const VhString& field)
{
    if (field.CompareNoCase("END_DATA_FORMAT") == 0)
    {
        m_Section = Section::Header;
        return;
    }
    const int64_t offset = m_TokenNumber - m_FirstFormatToken;
    if (offset >= INT32_MAX) Fail(VhFormatErr, "IT8 data format with too many fields");
    const int32_t position = static_cast<int32_t>(offset);
    ++m_FieldCount;
    if (SameNoCase(field, "SAMPLE_ID") || SameNoCase(field, "SampleID"))
        m_SampleIdField = position;
    else if (SameNoCase(field, "SAMPLE_NAME") || SameNoCase(field, "SampleName"))
        m_SampleNameField = position;
    else if (SameNoCase(field, "SAMPLE_LOC"))
        m_SampleLocField = position;
    else
        Take({IT8HeaderEvent::Kind::Field, field, VhString(), position, ClassifyField(field)});
}

void IT8Parser::HandleColorField(IT8Selection& selection, const IT8HeaderEvent& field)
{
    const IT8FieldKind& kind = field.field;
    VhColorType candidate = kind.named;
    if (kind.wavelength >= 0)
    {
        if (VhIsSpectralColorType(selection.selected))
            selection.channelMap[size_t(kind.wavelength)] = field.position;
        else
            candidate = kind.spectral;
    }
    if (!candidate) candidate = kind.firstInk;
    if (!candidate)
    {
        HandleUnnamedField(selection, field);
        return;
    }

    IT8FormatReader& reader = *selection.reader;
    if (reader.m_FoundTypes.IndexOf(candidate) < 0) reader.m_FoundTypes.Append(candidate);
    const VhColorType requested = reader.m_RequestedType;
    const VhColorType selected = selection.selected;
    const bool strict = reader.m_Strict;
    const bool looseDevice =
        !strict && VhIsDeviceColorType(candidate) && VhSameColorTypeClass(candidate, requested);
    bool select = false;
    if (candidate == selected)
        return;
    else if (candidate == requested)
        select = true;
    else if (selected == requested)
        select = (selected == 0 && requested == 0) || looseDevice;
    else if (VhIsColorTypeClass(requested) && VhColorTypeClass(candidate) == requested)
    {
        const bool preferred = candidate == VhColorTypeLab || candidate == VhColorTypeRefl ||
                               candidate == VhColorTypeEmis || candidate == VhColorTypeTran;
        select = preferred || selected == 0;
    }
    else
        select = looseDevice;
    if (select) Select(selection, candidate, field);
}

void IT8Parser::Select(IT8Selection& selection, VhColorType type, const IT8HeaderEvent& field)
{
    const int32_t position = field.position;
    selection.selected = type;
    selection.channelMap.fill(-1);
    if (VhIsSpectralColorType(type))
    {
        const int32_t channel = field.field.wavelength;
        if (channel >= 0) selection.channelMap[size_t(channel)] = position;
        return;
    }
    const int32_t channels = VhColorTypeChannels(type);
    for (int32_t i = 0; i < channels && i < kMaxChannels; ++i)
        selection.channelMap[size_t(i)] = position + i;
}

// Fields that name no colour type: ink extensions (CMYK_R ..., SPOT_ fields) and a lone SPOT_1.
void IT8Parser::HandleUnnamedField(IT8Selection& selection, const IT8HeaderEvent& event)
{
    const VhString& field = event.text;
    const int32_t position = event.position;
    VhRefArray<int32_t>& found = selection.reader->m_FoundTypes;
    const VhColorType requested = selection.reader->m_RequestedType;
    const VhColorType last = found.GetCount() > 0 ? found.GetLast() : 0;

    static const char* const kExtraNames[] = {"Red", "Orange", "Green", "Blue", "Violet"};
    static_assert(std::size(kExtraNames) == std::size(kExtraInks));
    const int32_t extraInk = event.field.extraInk;

    if (VhIsInkColorType(last) && (extraInk >= 0 || event.field.holdsSpot))
    {
        const int32_t n = VhColorTypeChannels(last);
        if (n + 1 > kMaxChannels)
            Fail(VhIndexError, VhString::Format("IT8 ink set of more than %d channels at field %s",
                                                kMaxChannels, field.CStr()));
        if (!selection.inkExtended && last == VhColorTypeCMYK)
        {
            static const char* const kProcess[] = {"Cyan", "Magenta", "Yellow", "Black"};
            for (int32_t i = 0; i < 4; ++i)
                selection.processColors.Insert(i, VhString(kProcess[i]));
            selection.inkExtended = true;
        }
        if (extraInk >= 0) selection.processColors.Append(VhString(kExtraNames[extraInk]));
        const VhColorType extended = VhNColorType(n + 1);
        found.At(found.GetCount() - 1) = extended;
        if (requested == 0 || requested == extended || VhSameColorTypeClass(requested, extended))
        {
            // The ink set being extended keeps its fields; another one takes the n fields before.
            if (selection.selected != last)
            {
                selection.channelMap.fill(-1);
                for (int32_t i = 0; i < n; ++i)
                    selection.channelMap[size_t(i)] = position - n + i;
            }
            selection.selected = extended;
            selection.channelMap[size_t(n)] = position;
        }
        return;
    }
    if (VhIsDeviceColorType(selection.selected)) return;
    if (field == "SPOT_1")
    {
        if (found.IndexOf(kColorType1CLR) < 0) found.Append(kColorType1CLR);
        if (requested == 0 || requested == kColorType1CLR ||
            VhSameColorTypeClass(requested, kColorType1CLR))
        {
            selection.selected = kColorType1CLR;
            selection.channelMap[0] = position;
        }
    }
}

void IT8Parser::BeginData()
{
    StartSelection(m_Selections.front());
    if (m_FieldCount < 1) Fail(VhFormatErr, "IT8 data format without fields");
    m_FirstDataToken = m_TokenNumber + 1;
    m_SetCount = 0;
    m_Section = Section::Data;
    m_SampleFields.assign(size_t(m_FieldCount), -1);
    const std::pair<int32_t, IT8FormatReader::SampleField> samples[] = {
        {m_SampleIdField, IT8FormatReader::SampleField::Id},
        {m_SampleNameField, IT8FormatReader::SampleField::Name},
        {m_SampleLocField, IT8FormatReader::SampleField::Loc},
    };
    for (const auto& [position, field] : samples)
        if (position >= 0 && position < m_FieldCount)
            m_SampleFields[size_t(position)] = static_cast<int8_t>(field);
    AddFollowers();
    m_Header.clear();
}

void IT8Parser::StartSelection(IT8Selection& selection)
{
    if (selection.selected == 0)
    {
        const VhColorType requested = selection.reader->m_RequestedType;
        Fail(VhFormatErr, requested ? "IT8 data format holds no fields of colour type " +
                                          VhColorTypeName(requested)
                                    : VhString("IT8 data format names no colour type"));
    }
    // Every value takes a byte and a delimiter at least: a count the rest of the text has no
    // room for sizes nothing.
    const size_t room = m_Text.Remaining() / (2 * size_t(m_FieldCount > 0 ? m_FieldCount : 1)) + 1;
    selection.reader->m_ExpectedSets =
        m_DeclaredSets > 0 && m_DeclaredSets <= INT32_MAX && size_t(m_DeclaredSets) <= room
            ? int32_t(m_DeclaredSets)
            : 0;
    const int32_t channels = selection.reader->SetColorType(selection.selected);
    selection.countOnly = channels < 1;
    if (selection.countOnly || m_FieldCount < 1) return;
    selection.row = VhVector(channels, selection.selected);
    // The format has at most as many fields as the text has tokens: no lying count sizes this.
    selection.fieldChannels.assign(size_t(m_FieldCount), -1);
    for (int32_t i = kMaxChannels - 1; i >= 0; --i)
    {
        const int32_t position = selection.channelMap[size_t(i)];
        if (position >= 0 && position < m_FieldCount) selection.fieldChannels[size_t(position)] = i;
    }
    selection.keepSampleKeywords = selection.reader->KeepsKeywords();
    selection.reader->m_SampleLevels.fill(nullptr);
    m_TakesValues = true;
}

// The followers read the header as their own read would have, then take the data section along.
void IT8Parser::AddFollowers()
{
    const std::vector<IT8FormatReader*> followers = m_Reader.TakeFollowers(m_Reader.m_FoundTypes);
    for (IT8FormatReader* follower : followers)
    {
        m_Selections.emplace_back(*follower);
        Follow(m_Selections.size() - 1,
               [&](IT8Selection& selection)
               {
                   follower->m_LeftOut = VhString();
                   follower->Reset();
                   for (const IT8HeaderEvent& event : m_Header)
                       Apply(selection, event);
                   StartSelection(selection);
               });
    }
}

// A set that lost values, or a count that differs from the one declared, means patches that do
// not belong to the values read with them: a chart built from that would be wrong, not smaller.
void IT8Parser::CheckSetCount()
{
    const int64_t pending = (m_TokenNumber - m_FirstDataToken) % m_FieldCount;
    if (pending != 0)
        FailAtLine(VhString::Format("IT8 set %d has %lld of %d values", m_SetCount + 1,
                                    static_cast<long long>(pending), m_FieldCount));
    if (m_DeclaredSets >= 0 && m_DeclaredSets != m_SetCount)
        FailAtLine(VhString::Format("IT8 NUMBER_OF_SETS declares %lld sets, the data holds %d",
                                    static_cast<long long>(m_DeclaredSets), m_SetCount));
}

// A text cut in its data fails, unless every declared set arrived and only END_DATA is missing:
// then the block is whole and the cut is only noted.
void IT8Parser::EndOfText()
{
    // Counted as the END_DATA that is missing, so the sets are counted as at a real one.
    ++m_TokenNumber;
    const bool whole = m_Section == Section::Data && m_DeclaredSets > 0 &&
                       m_DeclaredSets == m_SetCount &&
                       (m_TokenNumber - m_FirstDataToken) % m_FieldCount == 0;
    if (!whole) FailAtLine(VhString("IT8 text ends before END_DATA"));
    VhDebugPrintf(VhDebugColorCharts, "%s ends without END_DATA at line %lld; its %d sets are kept",
                  m_Name.CStr(), CurrentLine(), m_SetCount);
    End();
}

void IT8Parser::HandleData(char* text, int32_t length, bool quoted)
{
    // A quoted END_DATA is a sample name that the writer had to protect.
    if (!quoted && (text[0] == 'E' || text[0] == 'e') && VhStrCmpNoCase(text, "END_DATA") == 0)
    {
        End();
        return;
    }
    const int32_t position =
        static_cast<int32_t>((m_TokenNumber - m_FirstDataToken) % m_FieldCount);
    if (m_TakesValues)
        ForEachSelection(
            [&](IT8Selection& selection)
            {
                if (!selection.countOnly) TakeData(selection, text, length, position);
            });
    if (position == m_FieldCount - 1) ++m_SetCount;
}

void IT8Parser::TakeData(IT8Selection& selection, char* text, int32_t length, int32_t position)
{
    if (position == 0) selection.row.Fill(0.0);
    const int8_t sample = m_SampleFields[size_t(position)];
    if (sample >= 0 && selection.keepSampleKeywords)
        selection.reader->SetSampleKeyword(static_cast<IT8FormatReader::SampleField>(sample),
                                           m_SetCount, text, length);
    const int32_t channel = selection.fieldChannels[size_t(position)];
    if (channel >= 0 && channel < selection.row.GetSize())
        selection.row[channel] = Value(text, length);
    if (position == m_FieldCount - 1) CompleteSet(selection);
}

double IT8Parser::Value(char* text, int32_t length)
{
    if (m_ValueToken != m_TokenNumber)
    {
        m_ValueToken = m_TokenNumber;
        m_ValueFailed = false;
        // Decimal commas are read as points; the message shows the value as written, up to
        // kShownValue bytes (kept aside only where a comma is replaced, which few values have).
        constexpr int32_t kShownValue = 40;
        const int32_t shown = std::min(length, kShownValue);
        char written[kShownValue];
        const bool comma = std::memchr(text, ',', size_t(length)) != nullptr;
        if (comma)
        {
            std::memcpy(written, text, size_t(shown));
            std::replace(text, text + length, ',', '.');
        }
        // The plain decimal form is most of a file; anything else (a sign '+', hexadecimal, a
        // number with text behind it) is read the way the C library reads it.
        const std::from_chars_result plain = std::from_chars(text, text + length, m_Value);
        bool read = plain.ec == std::errc() && plain.ptr == text + length;
        if (!read)
        {
            char* end = nullptr;
            m_Value = strtod_l(text, &end, VhCLocale());
            read = end != text;
        }
        if (!read || !std::isfinite(m_Value))
        {
            m_ValueFailure = VhString::Format("IT8 value \"%.*s\" of set %d is no number", shown,
                                              comma ? written : text, m_SetCount);
            m_ValueFailed = true;
        }
    }
    if (m_ValueFailed) Fail(VhFormatErr, m_ValueFailure);
    return m_Value;
}

void IT8Parser::CompleteSet(IT8Selection& selection)
{
    const int32_t channels = selection.row.GetSize();
    if (VhIsSpectralColorType(selection.selected))
    {
        int32_t first = -1;
        for (int32_t i = 0; i < channels - 1 && first < 0; ++i)
            if (selection.channelMap[size_t(i)] >= 0) first = i;
        int32_t last = -1;
        for (int32_t i = channels - 1; i >= 1 && last < 0; --i)
            if (selection.channelMap[size_t(i)] >= 0) last = i;
        if (first >= 0 && last > first && (first > 0 || last < channels - 1))
            selection.row = ExtrapolateSpectrumEnds(selection.row, first, last);
    }
    selection.reader->AddSet(selection.row);
}

void IT8Parser::End()
{
    if (m_Section == Section::Data) CheckSetCount();
    ForEachSelection([&](IT8Selection& selection) { FinishSelection(selection); });
    m_Done = true;
}

void IT8Parser::FinishSelection(IT8Selection& selection)
{
    const int32_t count = selection.processColors.GetCount();
    for (int32_t i = 0; i < count; ++i)
        selection.reader->SetKeyword(VhString::Format("PROCESSCOLOR_ID/%d/%d", count, i + 1),
                                     selection.processColors.GetAt(i));
    selection.reader->Finish();
}

IT8FormatReader::IT8FormatReader()
{
    m_FoundTypes.SetGrowthStep(10000);
}

IT8FormatReader::~IT8FormatReader() = default;

void IT8FormatReader::SetRequest(VhColorType type, bool strict)
{
    m_RequestedType = type;
    m_Strict = strict;
}

void IT8FormatReader::Read(VhStream& stream)
{
    // A stream that cannot tell where it is cannot be put back behind the data section either.
    int64_t start = -1;
    try
    {
        if (stream.CanSeek()) start = stream.Tell();
    }
    catch (const VhError&)
    {
    }
    std::vector<char> bytes;
    for (;;)
    {
        const size_t done = bytes.size();
        bytes.resize(done + 65536);
        uint32_t got = 0;
        stream.Read(bytes.data() + done, 65536, &got);
        bytes.resize(done + got);
        if (got == 0) break;
    }
    bytes.push_back('\0');
    // What follows the data section is left to the caller.
    const size_t used = ReadBytes(bytes.data(), bytes.size() - 1);
    if (start >= 0) stream.Seek(start + int64_t(used), VhSeekStart);
}

size_t IT8FormatReader::ReadBytes(const char* data, size_t size)
{
    IT8Text text(data, size);
    IT8Parser parser(*this, text, m_SourceName);
    parser.Run();
    return text.Tell();
}

void IT8FormatReader::ReadFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    SetSourceName(spec.GetPath());
    Read(file);
    file.Close();
}

void IT8FormatReader::SetSourceName(const VhString& name)
{
    m_SourceName = name;
}

void IT8FormatReader::ReadString(const VhString& text)
{
    ReadBytes(text.CStr(), static_cast<size_t>(text.Length()));
}

VhRefArray<int32_t> IT8FormatReader::GetFoundTypes() const
{
    return m_FoundTypes;
}

int32_t IT8FormatReader::SetColorType(VhColorType type)
{
    m_ChannelCount = VhColorTypeChannels(type);
    return m_ChannelCount;
}

namespace
{
// Keyword values that are no UTF-8 are taken as ISO 8859-1.
VhString KeywordText(const VhString& value)
{
    return value.CountUTF8Errors() == 0 ? value : value.Latin1ToUTF8();
}
} // namespace

void IT8FormatReader::StoreKeyword(VhDataBase* keywords, const VhString& key, const VhString& value)
{
    if (!keywords) return;
    const VhString text = KeywordText(value);
    if (key == "VhORIENTATION")
        keywords->SetString(VhString("LGOROWLENGTH"), text);
    else
        keywords->SetString(key, text);
}

void IT8FormatReader::StoreSampleKeyword(VhDataBase* keywords, SampleField field, int32_t set,
                                         const char* text, int32_t length)
{
    if (!keywords) return;
    static const char* const kFieldKeys[] = {"SAMPLE_ID", "SAMPLE_NAME", "SAMPLE_LOC"};
    VhDataBase*& level = m_SampleLevels[size_t(field)];
    if (!level)
    {
        level = keywords->GetOrCreateSubDataBase(VhString(kFieldKeys[size_t(field)]), true);
        // One key a set, sized like the block.
        level->Reserve(level->GetCount() + std::min(m_ExpectedSets, kMaxReservedSets));
    }
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, set).ptr;
    level->SetKeyString(VhString(number, static_cast<int32_t>(end - number)),
                        KeywordText(VhString(text, length)));
}

IT8Format2MatrixReader::IT8Format2MatrixReader(VhMatrix& block, VhColorType requestedType,
                                               VhDataBase* keywords, bool strict)
    : m_Block(&block), m_Keywords(keywords)
{
    SetRequest(requestedType, strict);
}

size_t IT8Format2MatrixReader::ReadBytes(const char* data, size_t size)
{
    try
    {
        return IT8FormatReader::ReadBytes(data, size);
    }
    catch (const VhError&)
    {
        // The sets read so far, not a block with hundreds of empty columns behind them.
        if (m_Block->GetCols() != m_Count) m_Block->Resize(m_ChannelCount, m_Count);
        throw;
    }
}

void IT8Format2MatrixReader::Reset()
{
    m_Count = 0;
    m_ChannelCount = 0;
    *m_Block = VhMatrix();
}

void IT8Format2MatrixReader::Finish()
{
    m_Block->Resize(m_ChannelCount, m_Count);
    if (m_Count == 0 || m_ChannelCount == 0) return;
    const VhColorType type = m_Block->GetType();
    const double top = m_Block->Max();
    if (type == VhColorTypeRGB && std::fabs(top - 100.0) <= 0.01)
        m_Block->Divide(100.0).Scale(255.0);
    else if (VhIsInkColorType(type) && std::fabs(top - 255.0) <= 0.01)
        m_Block->Divide(255.0).Scale(100.0);
}

int32_t IT8Format2MatrixReader::SetColorType(VhColorType type)
{
    IT8FormatReader::SetColorType(type);
    m_Block->SetType(type);
    return m_ChannelCount;
}

void IT8Format2MatrixReader::AddSet(const VhVector& set)
{
    if (m_Count == 0)
    {
        if (m_ChannelCount < 1) VH_THROW_MSG(VhDimMismatch, "IT8 set of a type without channels");
        // Sized for the sets expected, up to a size that growing to costs little.
        m_Block->Resize(m_ChannelCount, std::clamp(m_ExpectedSets, 32, kMaxReservedSets));
    }
    if (m_Count >= m_Block->GetCols())
    {
        if (m_Block->GetCols() > INT32_MAX / 2) VH_THROW_MSG(VhMemFullErr, "too many IT8 sets");
        m_Block->Resize(m_ChannelCount, m_Block->GetCols() * 2);
    }
    m_Block->SetColumn(m_Count, set);
    ++m_Count;
}

void IT8Format2MatrixReader::SetKeyword(const VhString& key, const VhString& value)
{
    StoreKeyword(m_Keywords, key, value);
}

void IT8Format2MatrixReader::SetSampleKeyword(SampleField field, int32_t set, const char* text,
                                              int32_t length)
{
    StoreSampleKeyword(m_Keywords, field, set, text, length);
}

IT8FormatInfoReader::IT8FormatInfoReader(VhDataBase* keywords) : m_Keywords(keywords) {}

int32_t IT8FormatInfoReader::SetColorType(VhColorType)
{
    m_ChannelCount = 0;
    return 0;
}

void IT8FormatInfoReader::SetKeyword(const VhString& key, const VhString& value)
{
    StoreKeyword(m_Keywords, key, value);
}

void IT8FormatInfoReader::SetSampleKeyword(SampleField field, int32_t set, const char* text,
                                           int32_t length)
{
    StoreSampleKeyword(m_Keywords, field, set, text, length);
}

std::vector<IT8FormatReader*> IT8FormatReader::TakeFollowers(const VhRefArray<int32_t>&)
{
    return {};
}

struct IT8FormatBlocksReader::Block
{
    Block(VhColorType blockType, VhDataBase* keywords)
        : type(blockType), reader(matrix, blockType, keywords, true)
    {
    }

    VhColorType type;
    VhMatrix matrix;
    IT8Format2MatrixReader reader;
};

IT8FormatBlocksReader::IT8FormatBlocksReader(VhDataBase* keywords)
    : IT8FormatInfoReader(nullptr), m_Keywords(keywords)
{
}

IT8FormatBlocksReader::~IT8FormatBlocksReader() = default;

void IT8FormatBlocksReader::Reset()
{
    m_Blocks.clear();
    m_FoundTypes.RemoveAll();
}

std::vector<IT8FormatReader*> IT8FormatBlocksReader::TakeFollowers(const VhRefArray<int32_t>& types)
{
    std::vector<IT8FormatReader*> followers;
    for (int32_t i = 0; i < types.GetCount(); ++i)
    {
        m_Blocks.push_back(std::make_unique<Block>(types.GetAt(i), i == 0 ? m_Keywords : nullptr));
        followers.push_back(&m_Blocks.back()->reader);
    }
    return followers;
}

const IT8FormatBlocksReader::Block& IT8FormatBlocksReader::BlockAt(int32_t index) const
{
    if (index < 0 || index >= GetBlockCount()) VH_THROW(VhIndexError);
    return *m_Blocks[size_t(index)];
}

VhColorType IT8FormatBlocksReader::GetBlockType(int32_t index) const
{
    return BlockAt(index).type;
}

const VhMatrix& IT8FormatBlocksReader::GetBlock(int32_t index) const
{
    return BlockAt(index).matrix;
}

const VhString& IT8FormatBlocksReader::GetFailure(int32_t index) const
{
    return BlockAt(index).reader.GetLeftOut();
}
