#include "VhIT8Writer.h"

#include "VhBuffer.h"
#include "VhDataBase.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhIT8Reader.h"
#include "VhSafeSave.h"
#include "VhSplitRun.h"
#include "VhThread.h"
#include "VhXStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Data lines formatted in one piece of a divided write.
constexpr int32_t kLinesPerPiece = 128;

[[noreturn]] void ThrowFileError(int32_t code, const char* what, int error, const VhString& path)
{
    const VhString text = VhString::Format("%s, errno=%d): %s", what, error, path.CStr());
    throw VhError(code, text.CStr(), __FILE__, __LINE__);
}

// A header value in double quotes on its keyword's line: other CGATS readers end a value at the
// line (LittleCMS keeps its first line), and ours would take the backslashes of a value that goes
// on over lines as escapes, so line breaks become blanks. Only the double quote is escaped: other
// CGATS readers take backslashes literally, and ours keeps them too.
VhString QuoteValue(const VhString& value)
{
    const VhString line =
        value.FindFirstOf("\r\n") < 0
            ? value
            : value.Replace("\r\n", " ").ReplaceChar('\r', ' ').ReplaceChar('\n', ' ');
    return "\"" + line.Replace("\"", "\\\"") + "\"";
}

bool HasBlank(const VhString& text)
{
    return text.FindFirstOf(" \t\r\n") >= 0;
}

// A data-line value must come back as one token of the same text: blanks would split it, a
// leading '#' would start a comment and a leading quote would be taken off.
bool SampleNeedsQuotes(const VhString& value)
{
    return HasBlank(value) || value[0] == '#' || value[0] == '"' ||
           value.CompareNoCase("END_DATA") == 0;
}

// A keyword name that the reader would split, take for a comment or unquote.
VhString KeywordName(const VhString& key)
{
    return HasBlank(key) || key[0] == '#' || key[0] == '"' ? key.Quoted() : key;
}

constexpr const char* kArgyllIdentifiers[] = {"CTI1", "CTI2", "CTI3"};

// The first lines of ArgyllCMS's files, which the reader keeps as keywords: they name the format
// of the file read, written as the first line again and never as a keyword.
bool IsFileIdentifier(const VhString& key)
{
    for (const char* identifier : kArgyllIdentifiers)
        if (key.CompareNoCase(identifier) == 0) return true;
    return false;
}

// The ArgyllCMS identifier of the file the keywords were read from, or empty. ArgyllCMS's tools
// refuse a file whose first line is not their identifier, and find spectra only under their own
// field names, so such a file goes back in that form.
const char* ArgyllIdentifier(const VhDataBase* keywords)
{
    if (!keywords) return "";
    for (int32_t i = 0; i < keywords->GetCount(); ++i)
        for (const char* identifier : kArgyllIdentifiers)
            if (keywords->GetKeyAt(i).CompareNoCase(identifier) == 0) return identifier;
    return "";
}

bool IsSkippedKey(const VhString& key)
{
    if (key.IsEmpty() || key[0] == '.' || IsFileIdentifier(key)) return true;
    // Written elsewhere or computed; the section words would cut the header short.
    static const char* const kSkipped[] = {
        "CGATS.17",          "IS12642",          "SAMPLE_ID",      "SAMPLE_NAME",
        "SAMPLE_LOC",        "NUMBER_OF_FIELDS", "NUMBER_OF_SETS", "VhORIENTATION",
        "BEGIN_DATA_FORMAT", "END_DATA_FORMAT",  "BEGIN_DATA",     "END_DATA",
    };
    for (const char* skipped : kSkipped)
        if (key.CompareNoCase(skipped) == 0) return true;
    return false;
}

bool IsFineType(VhColorType type)
{
    return VhIsNormColorType(type) || type == VhColorTypeRefl || type == VhColorTypeTran ||
           type == VhColorTypeYxy || type == VhColorTypeXYZN || type == VhColorTypeYuv;
}

} // namespace

void VhWriteChartFile(const VhFileSpec& spec, const VhString& text)
{
    const VhString path = spec.GetNativePath();
    if (path.IsEmpty()) VH_THROW_MSG(VhFileInvalidDesc, "no file name to write to");
    // A link is followed, so the link stays and its target gets the data.
    const VhString target = VhSafeSave::ResolveTarget(path);
    if (const int error = VhSafeSave::CheckWritable(target, false))
        ThrowFileError(VhFileNotOpen, "FileNotOpen (for writing", error, path);
    VhSafeSave temp;
    temp.Open(target, path);
    temp.Write(text.CStr(), static_cast<size_t>(text.Length()), path);
    temp.Commit(path);
}

void VhWriteChartText(const VhFileSpec& spec, const char*& lineEnd,
                      const std::function<void(VhStream&)>& write)
{
    const char* saved = lineEnd;
    lineEnd = "\r\n";
    VhBuffer buffer;
    try
    {
        write(buffer);
    }
    catch (...)
    {
        lineEnd = saved;
        throw;
    }
    lineEnd = saved;
    VhWriteChartFile(spec, buffer.ToString());
}

VhString VhChartText(const std::function<void(VhStream&)>& write)
{
    VhBuffer buffer;
    write(buffer);
    const VhString bytes = buffer.ToString();
    return VhString(bytes.CStr(), bytes.Length());
}

IT8FormatWriter::IT8FormatWriter(VhDataBase* keywords, int32_t precision)
    : m_Precision(precision), m_Keywords(keywords)
{
}

IT8FormatWriter::~IT8FormatWriter() = default;

void IT8FormatWriter::WriteText(VhStream& stream, const VhString& text)
{
    if (!text.IsEmpty()) stream.Write(text.CStr(), static_cast<uint32_t>(text.Length()), nullptr);
}

void IT8FormatWriter::WriteLine(VhStream& stream, const VhString& text)
{
    WriteText(stream, text);
    stream.Write(m_LineEnd, static_cast<uint32_t>(std::strlen(m_LineEnd)), nullptr);
}

int32_t IT8FormatWriter::Write(VhStream& stream)
{
    const int32_t n = GetSetCount();
    if (n <= 0) return n;
    VhXStream out(&stream, false);
    WriteHeader(out);
    // Formatted in pieces over the workers, then written in order: a printer profile stores its
    // chart as this text, thousands of sets before the build starts.
    std::vector<VhString> lines(static_cast<size_t>(n));
    const int32_t pieces = (n + kLinesPerPiece - 1) / kLinesPerPiece;
    VhRunPieces(
        pieces, std::min(VhProcessorCount(), pieces),
        [&](int32_t piece, int32_t)
        {
            const int32_t end = std::min(n, (piece + 1) * kLinesPerPiece);
            for (int32_t i = piece * kLinesPerPiece; i < end; ++i)
                lines[static_cast<size_t>(i)] = FormatSet(i);
        },
        VhPiecesFinished());
    for (const VhString& line : lines)
        WriteLine(out, line);
    // The data base may change before the next write.
    m_Samples = SampleFields();
    WriteFooter(out);
    return n;
}

void IT8FormatWriter::WriteFile(const VhFileSpec& spec)
{
    VhWriteChartText(spec, m_LineEnd, [this](VhStream& stream) { Write(stream); });
}

void IT8FormatWriter::WriteToString(VhString& out)
{
    out = VhChartText([this](VhStream& stream) { Write(stream); });
}

IT8FormatWriter::SampleFields IT8FormatWriter::GetSampleFields()
{
    SampleFields fields;
    if (!m_Keywords) return fields;
    const int32_t sets = GetSetCount();
    for (const char* name : {"SAMPLE_ID", "SAMPLE_NAME", "SAMPLE_LOC"})
    {
        const VhString key(name);
        const VhDataBase* samples = m_Keywords->GetSubDataBase(key);
        if (!samples || samples->GetCount() != sets) continue;
        fields.names[fields.count] = key;
        fields.values[fields.count++] = samples;
    }
    return fields;
}

void IT8FormatWriter::WriteHeader(VhStream& stream)
{
    const VhColorType type = GetColorType();
    if (!VhIsKnownColorType(type))
        VH_THROW_MSG(VhWrongDataType,
                     ("IT8 text cannot hold colour type " + VhColorTypeName(type)).CStr());
    m_Samples = GetSampleFields();
    m_SpectralNorm = 1.0;
    if (m_Keywords)
    {
        const VhString norm = m_Keywords->GetString(VhString("SPECTRAL_NORM"), VhString());
        const double value = norm.IsEmpty() ? 0.0 : norm.ToDouble();
        // Files that say percent are read by tools that take the values as percent, whatever the
        // keyword: ArgyllCMS reads 0..1 written under "100.0" as a hundredth of the reflectance.
        if (std::isfinite(value) && value > 0) m_SpectralNorm = value;
    }

    // An emission block under ArgyllCMS's names reads back as emission only with this keyword.
    const bool emission = m_Keywords && m_Keywords->GetString(VhString("ILLUMINATION_NAME"),
                                                              VhString()) == "Emission";
    const bool argyll = *ArgyllIdentifier(m_Keywords) != 0;
    VhString fieldLine;
    for (int32_t i = 0; i < m_Samples.count; ++i)
        fieldLine += m_Samples.names[i] + "\t";
    int32_t fields = m_Samples.count;
    auto addFields = [&](VhColorType t, bool first)
    {
        const int32_t channels = VhColorTypeChannels(t);
        const int32_t flags = channels == 1 ? 3 : 5;
        const bool argyllSpectrum = argyll && (t == VhColorTypeRefl || t == VhColorTypeTran ||
                                               (t == VhColorTypeEmis && emission));
        for (int32_t c = 0; c < channels; ++c)
        {
            if (c > 0 || !first) fieldLine += "\t";
            fieldLine += argyllSpectrum ? VhString::Format("SPEC_%d", 380 + 10 * c)
                                        : VhIT8FieldName(c, t, flags);
        }
        fields += channels;
    };
    addFields(type, true);
    for (int32_t k = 0; k < 100; ++k)
    {
        const VhColorType extra = GetExtraType(k);
        if (extra == 0) break;
        addFields(extra, false);
    }

    WriteLine(stream, VhString::Format("NUMBER_OF_FIELDS %d", fields));
    WriteLine(stream, "BEGIN_DATA_FORMAT");
    WriteLine(stream, fieldLine);
    WriteLine(stream, "END_DATA_FORMAT");
    WriteLine(stream, VhString::Format("NUMBER_OF_SETS %ld", static_cast<long>(GetSetCount())));
    WriteLine(stream, "BEGIN_DATA");
}

void IT8FormatWriter::WriteFooter(VhStream& stream)
{
    WriteLine(stream, "END_DATA");
}

VhColorType IT8FormatWriter::GetExtraType(int32_t)
{
    return 0;
}

VhString IT8FormatWriter::FormatValues(const VhVector& values)
{
    const VhColorType type = values.GetType();
    int32_t decimals = IsFineType(type) ? m_Precision : m_Precision - 2;
    const double scale =
        type == VhColorTypeRefl || type == VhColorTypeTran ? m_SpectralNorm : 1.0;
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    // As "%.<decimals>f" writes them, without a format read and a string made for every value.
    std::string text;
    // The largest double takes 309 digits before the point.
    char number[400];
    for (int32_t i = 0; i < values.GetSize(); ++i)
    {
        if (i > 0) text += '\t';
        const std::to_chars_result written = std::to_chars(
            number, number + sizeof number, values[i] * scale, std::chars_format::fixed, decimals);
        text.append(number, written.ptr);
    }
    return VhString(text.data(), static_cast<int32_t>(text.size()));
}

IT8FormatMatrixWriter::IT8FormatMatrixWriter(const VhMatrix& first, const VhMatrix& second,
                                             const VhMatrix& third, VhDataBase* keywords,
                                             int32_t precision)
    : IT8FormatWriter(keywords, precision), m_First(first)
{
    const int32_t sets = first.GetCols();
    if (second.GetCols() == sets) m_Second = second;
    if (third.GetCols() == sets) m_Third = third;
    // The block kept, not the one given, decides: a dropped second block lets the third move up,
    // so the data format and the lines always list the same blocks.
    if (m_Second.GetCols() == 0 && m_Third.GetCols() > 0) std::swap(m_Second, m_Third);
    if (!VhIsDeviceColorType(m_Second.GetType()) && VhIsDeviceColorType(m_Third.GetType()))
        std::swap(m_Second, m_Third);
    if (!VhIsDeviceColorType(m_First.GetType()) && VhIsDeviceColorType(m_Second.GetType()))
        std::swap(m_First, m_Second);
}

VhColorType IT8FormatMatrixWriter::GetColorType()
{
    return m_First.GetType();
}

int32_t IT8FormatMatrixWriter::GetSetCount()
{
    return m_First.GetCols();
}

VhColorType IT8FormatMatrixWriter::GetExtraType(int32_t k)
{
    const int32_t sets = m_First.GetCols();
    if (k == 0) return m_Second.GetCols() == sets && sets > 0 ? m_Second.GetType() : 0;
    if (k == 1 && m_Second.GetCols() == sets && sets > 0)
        return m_Third.GetCols() == sets ? m_Third.GetType() : 0;
    return 0;
}

void IT8FormatMatrixWriter::CheckBlock(const VhMatrix& block)
{
    const VhColorType type = block.GetType();
    if (!VhIsKnownColorType(type))
        VH_THROW_MSG(VhWrongDataType,
                     ("IT8 text cannot hold colour type " + VhColorTypeName(type)).CStr());
    if (block.GetRows() != VhColorTypeChannels(type))
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("a %s block of %d rows cannot be written as IT8",
                                      VhColorTypeName(type).CStr(), block.GetRows())
                         .CStr());
}

void IT8FormatMatrixWriter::WriteHeader(VhStream& stream)
{
    const int32_t sets = m_First.GetCols();
    CheckBlock(m_First);
    if (m_Second.GetCols() == sets)
    {
        CheckBlock(m_Second);
        if (m_Third.GetCols() == sets) CheckBlock(m_Third);
    }
    const char* argyll = ArgyllIdentifier(m_Keywords);
    if (*argyll)
        WriteLine(stream, argyll);
    else
        WriteLine(stream, m_Keywords && m_Keywords->FindKey(VhString("IS12642")) >= 0 ? "IS12642"
                                                                                      : "CGATS.17");
    auto has = [this](const char* key)
    { return m_Keywords && m_Keywords->FindKey(VhString(key)) >= 0; };
    if (!has("ORIGINATOR"))
        WriteLine(stream, "ORIGINATOR " + QuoteValue(VhGlobalDataGetString(
                                              VhString("ApplicationName"), "Unknown", true)));
    if (!has("FILE_DESCRIPTOR")) WriteLine(stream, "FILE_DESCRIPTOR \"Unknown\"");
    if (!has("CREATED"))
        WriteLine(stream, "CREATED " + QuoteValue(VhDateTime::Now().ToISO8601("-", ":")));
    WriteKeywords(stream);
    IT8FormatWriter::WriteHeader(stream);
}

void IT8FormatMatrixWriter::WriteKeywords(VhStream& stream)
{
    if (!m_Keywords) return;
    const int32_t count = m_Keywords->GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const VhString key = m_Keywords->GetKeyAt(i);
        const VhString value = m_Keywords->GetValueAt(i);
        const VhDataBase* sub = m_Keywords->GetSubDataBaseAt(i);
        if (key == "KEYWORD")
        {
            for (int32_t j = 0; sub && j < sub->GetCount(); ++j)
                if (!sub->GetValueAt(j).IsEmpty())
                    WriteLine(stream, "KEYWORD\t" + QuoteValue(sub->GetValueAt(j)));
        }
        else if (key == "SPOT_ID")
        {
            for (int32_t j = 0; sub && j < sub->GetCount(); ++j)
                WriteLine(stream,
                          "SPOT_ID\t" + QuoteValue(sub->GetKeyAt(j) + " " + sub->GetValueAt(j)));
        }
        else if (key == "PROCESSCOLOR_ID")
        {
            const VhMatrix* device = &m_Third;
            if (VhIsDeviceColorType(m_First.GetType()))
                device = &m_First;
            else if (VhIsDeviceColorType(m_Second.GetType()))
                device = &m_Second;
            else if (VhIsDeviceColorType(m_Third.GetType()))
                device = &m_Third;
            const VhString n = VhString::Format("%d", device->GetRows());
            const VhDataBase* names = sub ? sub->GetSubDataBase(n) : nullptr;
            for (int32_t j = 0; names && j < names->GetCount(); ++j)
                WriteLine(stream, "PROCESSCOLOR_ID\t" + QuoteValue(n + " " + names->GetKeyAt(j) +
                                                                   " " + names->GetValueAt(j)));
        }
        else if (IsSkippedKey(key))
            continue;
        else if (key.CompareNoCase("LGOROWLENGTH") == 0 && value.ToLong() != 0)
        {
            const int32_t r = value.ToLong();
            WriteLine(stream, VhString::Format("LGOROWLENGTH\t%d", r < 0 ? -r : r));
            if (r < 0) WriteLine(stream, VhString::Format("VhORIENTATION\t%d", r));
        }
        else
            WriteLine(stream, value.IsEmpty() ? KeywordName(key)
                                              : KeywordName(key) + "\t" + QuoteValue(value));
    }
}

VhString IT8FormatMatrixWriter::FormatSet(int32_t set)
{
    VhString line;
    const VhString number = VhString::Format("%d", set);
    for (int32_t i = 0; i < m_Samples.count; ++i)
    {
        const VhDataBase* values = m_Samples.values[i];
        // Entries read from a file are in set order; the key is looked up only when they are not.
        VhString value = set < values->GetCount() && values->GetKeyAt(set) == number
                             ? values->GetValueAt(set)
                             : values->GetString(number, VhString());
        if (value.IsEmpty())
            value = number;
        else if (SampleNeedsQuotes(value))
            value = value.Quoted();
        line += value;
        line += '\t';
    }
    const int32_t sets = m_First.GetCols();
    line += FormatValues(m_First.GetColumn(set));
    if (m_Second.GetCols() == sets)
    {
        line += '\t';
        line += FormatValues(m_Second.GetColumn(set));
        if (m_Third.GetCols() == sets)
        {
            line += '\t';
            line += FormatValues(m_Third.GetColumn(set));
        }
    }
    return line;
}
