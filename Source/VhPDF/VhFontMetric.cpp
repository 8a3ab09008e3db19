/*
 * Holds the glyph widths and kerning of a font and measures text with them. A metric comes from
 * static tables or from parsed AFM text, and both ways end in IndexShownBytes, which prepares the
 * per-byte tables that GetWinAnsiStringWidth reads. Get finds a metric by name in the object
 * manager, after putting the standard ones there, and otherwise loads a resource file.
 * VhUTF8ToWinAnsi stands apart and turns UTF-8 into the kind of bytes that GetWinAnsiStringWidth
 * measures.
 */
#include "VhFontMetric.h"

#include "VhError.h"
#include "VhFile.h"
#include "VhObjectMgr.h"
#include "VhObjectPtr.h"
#include "VhResourceMgr.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
const char kGroup[] = "FontMetric";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Widths and kerning come from font files of any origin: their sums stop at the limits of the
// result instead of wrapping.
int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Leading blanks, an optional sign and digits; 0 without digits, clamped to the int range.
int32_t ReadDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    // The cap at each step keeps a long run of digits from overflowing 64 bits. It lies one above
    // INT32_MAX so that -2147483648 can still be reached. Reading stops at the first other
    // character, so "12.7" gives 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Splits at blanks and tabs (and, where asked, at semicolons).
std::vector<std::string_view> Tokens(std::string_view line)
{
    // The tokens are views into the line, so its text must outlive them. A semicolon is an
    // ordinary character here; ParseAFM cuts a line at semicolons before it calls this.
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

VhString ToVh(std::string_view text)
{
    return VhString(text.data(), int32_t(text.size()), true);
}

std::mutex& BuiltInMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

VhFontMetric::VhFontMetric()
{
    // Without metrics each byte has width 0 and stands for its own code.
    IndexShownBytes();
}

VhFontMetric::VhFontMetric(const VhFontMetricGlyph* glyphs, int32_t glyphCount,
                           const VhFontMetricKernPair* kerning, int32_t kerningCount,
                           const VhString& encodingScheme)
{
    // Both tables have to be given: when either pointer is null, neither is read.
    if (glyphs && kerning)
    {
        for (int32_t i = 0; i < glyphCount; ++i)
            m_Chars.push_back(
                CharMetric{glyphs[i].code, glyphs[i].width, VhString(glyphs[i].name)});
        for (int32_t i = 0; i < kerningCount; ++i)
            m_Kerning.push_back(KernPair{kerning[i].first, kerning[i].second, kerning[i].value});
    }
    // Has to be set before the indexing, which chooses by it how glyphs are matched.
    if (!encodingScheme.IsEmpty()) m_FontInfo.SetString("EncodingScheme", encodingScheme);
    IndexShownBytes();
}

// ParseAFM refills m_Chars, so a reference from here must not be kept across it.
const VhFontMetric::CharMetric& VhFontMetric::GetChar(int32_t index) const
{
    if (index < 0 || index >= GetCharCount()) VH_THROW(VhIndexError);
    return m_Chars[size_t(index)];
}

const VhFontMetric::KernPair& VhFontMetric::GetKernPair(int32_t index) const
{
    if (index < 0 || index >= GetKernPairCount()) VH_THROW(VhIndexError);
    return m_Kerning[size_t(index)];
}

// Pairs listed more than once add up, and a pair not listed gives 0.
int32_t VhFontMetric::KerningOf(int32_t first, int32_t second) const
{
    int64_t sum = 0;
    for (const KernPair& pair : m_Kerning)
        if (pair.first == first && pair.second == second) sum += pair.value;
    return Saturated(sum);
}

// Takes each byte as a code of the font itself. Widths of 722 and 667 with a kerning of -70
// between them give 1319. A code without a metric adds no width, and one with several metrics adds
// them all.
int32_t VhFontMetric::GetStringWidth(const VhString& text) const
{
    int64_t width = 0;
    const int32_t length = text.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        // Through unsigned char, since bytes from 0x80 up would be negative where char is signed
        // and match no code.
        const int32_t code = static_cast<unsigned char>(text.GetAt(i));
        for (const CharMetric& metric : m_Chars)
            if (metric.code == code) width += metric.width;
        if (i > 0) width += KerningOf(static_cast<unsigned char>(text.GetAt(i - 1)), code);
    }
    return Saturated(width);
}

// Takes the bytes as WinAnsi text and maps them to the font's codes through the tables of
// IndexShownBytes, so kerning is looked up by font code and not by byte.
int32_t VhFontMetric::GetWinAnsiStringWidth(const VhString& text) const
{
    int64_t width = 0;
    const int32_t length = text.Length();
    int32_t previous = -1;
    for (int32_t i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text.GetAt(i));
        width += m_ShownWidth[byte];
        const int32_t code = m_ShownCode[byte];
        if (previous >= 0 && code >= 0) width += KerningOf(previous, code);
        // Stored even when negative: a byte without a code thus cuts the kerning between its two
        // neighbours.
        previous = code;
    }
    return Saturated(width);
}

void VhFontMetric::IndexShownBytes()
{
    // WinAnsi and AdobeStandardEncoding differ in places: byte 0x27 is quotesingle in the first
    // and quoteright in the second. Fonts in the standard encoding are therefore matched by glyph
    // name, and for the others the byte is taken as the code. This must run again whenever m_Chars
    // or the scheme changes, or GetWinAnsiStringWidth goes on using old widths.
    const bool byName = m_FontInfo.GetString("EncodingScheme", "") == "AdobeStandardEncoding";
    for (int32_t byte = 0; byte < 256; ++byte)
    {
        m_ShownWidth[byte] = 0;
        m_ShownCode[byte] = byName ? -1 : byte;
        for (const CharMetric& metric : m_Chars)
        {
            if (byName)
            {
                // A byte without a glyph name keeps width 0 and code -1.
                if (*kVhWinAnsiGlyphNames[byte] == 0 ||
                    !(metric.name == kVhWinAnsiGlyphNames[byte]))
                    continue;
                m_ShownWidth[byte] = metric.width;
                // May itself be -1, which AFM uses for glyphs outside the font's encoding; such a
                // byte has a width but takes no part in kerning.
                m_ShownCode[byte] = metric.code;
                break;
            }
            // No break here: several metrics with one code add up, as they do in GetStringWidth.
            if (metric.code == byte)
                m_ShownWidth[byte] = Saturated(int64_t(m_ShownWidth[byte]) + metric.width);
        }
    }
}

// An unknown name gives 0, which cannot be told from a glyph whose code is 0.
int32_t VhFontMetric::FindCode(const VhString& name) const
{
    for (const CharMetric& metric : m_Chars)
        if (metric.name == name) return metric.code;
    return 0;
}

// Reads line by line in three states: header lines are stored as font information until a Start
// line opens a section, and the section then takes its declared number of lines before the header
// state returns.
void VhFontMetric::ParseAFM(const VhString& text)
{
    const std::string_view all(text.CStr(), size_t(std::max(text.Length(), 0)));
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Runs one step past the end so that a last line without a line break is taken too. Empty
    // pieces are dropped, so CR LF counts as one break and blank lines do not use up a section's
    // count.
    for (size_t i = 0; i <= all.size(); ++i)
    {
        if (i < all.size() && all[i] != '\r' && all[i] != '\n') continue;
        if (i > start) lines.push_back(all.substr(start, i - start));
        start = i + 1;
    }

    // FindCode by a table: the first metric of a name wins, as there.
    std::unordered_map<std::string, int32_t> codes;
    enum class State
    {
        Header,
        Chars,
        Kerning
    } state = State::Header;
    // count is the number of lines the open section takes and counter those taken so far; kept is
    // the number of kerning pairs worth keeping.
    int32_t count = 0, counter = 0, kept = 0, charsRead = 0;
    for (size_t l = 0; l < lines.size(); ++l)
    {
        const std::string_view line = lines[l];
        const std::vector<std::string_view> tokens = Tokens(line);
        if (state == State::Header)
        {
            if (tokens.empty()) continue;
            const std::string_view key = tokens[0];
            if (key == "EndFontMetrics") break;
            const bool chars = key == "StartCharMetrics";
            if (chars || key == "StartKernPairs" || key == "StartKernPairs0")
            {
                // A declared count never sizes beyond the lines that are left.
                const int64_t left = int64_t(lines.size() - l - 1);
                // With "StartCharMetrics 315" and 10 lines left the count is 10, so a false number
                // in the file cannot force a huge allocation. A missing or negative number gives
                // 0, and the header state goes on.
                count = int32_t(
                    std::clamp<int64_t>(tokens.size() > 1 ? ReadDecimal(tokens[1]) : 0, 0, left));
                counter = 0;
                if (count == 0) continue;
                if (chars)
                {
                    m_Chars.assign(size_t(count), CharMetric());
                    charsRead = 0;
                    state = State::Chars;
                }
                else
                {
                    m_Kerning.assign(size_t(count), KernPair());
                    kept = 0;
                    codes.clear();
                    // Runs backwards so that the first metric of a name is written last and stays.
                    // Kerning names are resolved against the metrics read so far, so a kerning
                    // section ahead of the character section finds none of the names that follow
                    // it.
                    for (auto metric = m_Chars.rbegin(); metric != m_Chars.rend(); ++metric)
                        codes[metric->name.CStr()] = metric->code;
                    state = State::Kerning;
                }
                continue;
            }
            // The key is a view into the line, so the pointer difference is where it ends. The
            // trimmed rest is the value. Closing lines such as EndCharMetrics also arrive here and
            // are stored with an empty value.
            const size_t keyEnd = size_t(key.data() + key.size() - line.data());
            m_FontInfo.SetString(ToVh(key), ToVh(TrimBlanks(line.substr(keyEnd))));
            continue;
        }
        if (state == State::Chars)
        {
            // Any line in the section uses up one metric, and fields it does not mention keep
            // their defaults.
            CharMetric& metric = m_Chars[size_t(counter)];
            size_t itemStart = 0;
            // "C 65 ; WX 722 ; N A ;" is cut into three items and an empty one, and sets code 65,
            // width 722 and name A. Items with other keys are ignored.
            while (itemStart <= line.size())
            {
                size_t itemEnd = line.find(';', itemStart);
                if (itemEnd == std::string_view::npos) itemEnd = line.size();
                const std::vector<std::string_view> item =
                    Tokens(line.substr(itemStart, itemEnd - itemStart));
                const std::string_view value = item.size() > 1 ? item[1] : std::string_view();
                if (!item.empty())
                {
                    if (item[0] == "C")
                        metric.code = ReadDecimal(value);
                    else if (item[0] == "WX")
                        metric.width = ReadDecimal(value);
                    else if (item[0] == "N")
                        metric.name = ToVh(value);
                    else if (item[0] == "CH")
                        VH_THROW_MSG(VhUndefProc, "AFM character codes in hexadecimal (CH) are "
                                                  "not supported");
                }
                itemStart = itemEnd + 1;
            }
            charsRead = ++counter;
        }
        else
        {
            // Lines of another form are passed over but still count towards the declared number.
            if (tokens.size() >= 4 && tokens[0] == "KPX")
            {
                const auto codeOf = [&](std::string_view name) {
                    const auto found = codes.find(std::string(name));
                    return found == codes.end() ? 0 : found->second;
                };
                const int32_t first = codeOf(tokens[1]);
                const int32_t second = codeOf(tokens[2]);
                // Written to the next free place, which moves on only if both glyphs are encoded;
                // otherwise the next pair overwrites this one. A name that is not in the table has
                // code 0 and its pair is kept.
                m_Kerning[size_t(kept)] = KernPair{first, second, ReadDecimal(tokens[3])};
                if (first != -1 && second != -1) ++kept;
            }
            ++counter;
        }
        if (counter >= count) state = State::Header;
    }
    // charsRead is 0 when the text has no character section, so metrics held from before are
    // dropped. The kerning below loses the places left over from skipped lines as well.
    if (GetCharCount() > charsRead) m_Chars.resize(size_t(charsRead));
    if (GetKernPairCount() > kept) m_Kerning.resize(size_t(kept));
    IndexShownBytes();
}

// A shared metric stays registered with the object manager for later calls, while a private copy
// is a new object on each call, with a reference for the caller to release.
VhFontMetric* VhFontMetric::Get(const VhString& fontName, bool privateCopy)
{
    VhObjectMgr* const mgr = VhObjectMgr::Instance();
    {
        // The built-ins are made once even when two threads ask first.
        const std::lock_guard<std::mutex> lock(BuiltInMutex());
        if (mgr->Count(VhString(), kGroup, nullptr) == 0)
            for (const VhFontMetricTable& table : kVhStandardFontMetrics)
                mgr->Add(table.fontName, kGroup,
                         new VhFontMetric(table.glyphs, table.glyphCount, table.kerning,
                                          table.kerningCount, table.encodingScheme),
                         true);
    }
    // A private copy skips this lookup, so it needs a resource file even for a font that is built
    // in.
    if (!privateCopy)
        if (void* found = mgr->FindAs(fontName, "VhFontMetric"))
            return static_cast<VhFontMetric*>(found);
    const VhFileSpec spec = VhResourceMgr::GetInstance()->FindFileResource("FontMetrics", fontName);
    if (spec.GetNativePath().IsEmpty())
        VH_THROW_MSG(VhNotFound, ("Font metric not found: " + fontName).CStr());
    VhString text;
    {
        VhFile file(spec, VhFileModeRead);
        text = file.ReadToString();
    }
    VhObjectPtr<VhFontMetric> metric(new VhFontMetric, true);
    // Parsed before it is registered, so text that makes the parser throw leaves nothing behind in
    // the manager.
    metric->ParseAFM(text);
    // The extra reference keeps the private copy alive once the local pointer lets go of its own
    // on return.
    if (privateCopy)
        metric->Retain();
    else
        mgr->Add(fontName, kGroup, metric.Get(), false);
    return metric.Get();
}

VhString VhUTF8ToWinAnsi(const VhString& utf8)
{
    // The characters of 0x80-0x9F; 0 where the encoding has none.
    static const uint16_t upperControls[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (utf8.IsEmpty()) return utf8;
    const VhString units = utf8.UTF8ToUTF16();
    // The converted string counts bytes, and each unit takes two.
    const int32_t count = units.Length() / 2;
    const auto* unit = reinterpret_cast<const uint16_t*>(units.CStr());
    std::string out;
    out.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const uint16_t c = unit[i];
        // A character beyond 16 bits is one "?", made of its first surrogate.
        if (c >= 0xDC00 && c < 0xE000) continue;
        // These ranges have the same values in WinAnsi and Unicode. The controls 0x80 to 0x9F are
        // not among them and end up as "?". Zero is handled here too, so it never matches the
        // empty places of the table.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        {
            out += char(c);
            continue;
        }
        // The position in the table gives the byte: 0x20AC at 0 becomes 0x80, and 0x2122 at 25
        // becomes 0x99.
        const uint16_t* found = std::find(upperControls, upperControls + 32, c);
        if (found != upperControls + 32)
            out += char(0x80 + (found - upperControls));
        else
            out += c == 0x394 ? 'd' : '?';
    }
    return VhString(out.data(), int32_t(out.size()), false);
}
