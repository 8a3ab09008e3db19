#include "VhPsoToneValueText.h"

#include "VhColors.h"
#include "VhError.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
std::vector<VhString> SplitToneValueFields(const VhString& line)
{
    std::vector<VhString> fields;
    int32_t start = 0;
    for (;;)
    {
        const int32_t next = line.FindChar(';', start);
        fields.push_back(line.Mid(start, next < 0 ? -1 : next - start));
        if (next < 0) return fields;
        start = next + 1;
    }
}

double ToneValueField(const std::vector<VhString>& fields, size_t index, int32_t line)
{
    if (index >= fields.size())
        VH_THROW_MSG(VhFormatErr,
                     VhString::Format("tone-value line %d has %d fields, %d needed", line + 1,
                                      int32_t(fields.size()), int32_t(index + 1))
                         .CStr());
    return fields[index].Trim(" \t").ToDouble();
}
} // namespace

std::vector<VhString> VhPsoSplitLines(const VhString& text)
{
    std::vector<VhString> lines;
    const char* const bytes = text.CStr();
    const int32_t length = text.Length();
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back(text.Mid(start, i - start));
        if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < length) lines.push_back(text.Mid(start));
    return lines;
}

VhMatrix VhPsoReadToneValueText(const VhString& text)
{
    const std::vector<VhString> lines = VhPsoSplitLines(text);
    if (lines.empty()) VH_THROW_MSG(VhFormatErr, "empty tone-value file");
    std::vector<std::vector<VhString>> fields;
    for (const VhString& line : lines)
        fields.push_back(SplitToneValueFields(line));
    const int32_t headerFields = int32_t(fields[0].size());
    VhMatrix values;
    if (lines.size() == 12 && lines[0].Find("Cyan") >= 0)
    {
        values.Resize(11, headerFields);
        for (int32_t row = 0; row < 11; ++row)
            for (int32_t col = 0; col < headerFields; ++col)
                values(row, col) = ToneValueField(fields[size_t(row + 1)], size_t(col), row + 1);
        return values;
    }
    const int32_t steps = headerFields - 1;
    const int32_t columns = int32_t(lines.size());
    if (steps < 1 || columns < 2)
        VH_THROW_MSG(VhFormatErr, "tone-value file without nominal values and channels");
    values.Resize(steps, columns);
    for (int32_t col = 0; col < columns; ++col)
        for (int32_t row = 0; row < steps; ++row)
            values(row, col) = ToneValueField(fields[size_t(col)], size_t(row + 1), col);
    return values;
}

std::vector<VhPsoToneValueAim> VhPsoParseToneValueAims(const VhString& text)
{
    std::vector<double> numbers;
    VhString token;
    const auto flush = [&numbers, &token]
    {
        if (token.IsEmpty()) return;
        char* end = nullptr;
        const std::string copy(token.CStr());
        const double value = std::strtod(copy.c_str(), &end);
        if (end == copy.c_str() || *end != 0 || !std::isfinite(value))
            VH_THROW_MSG(
                VhFormatErr,
                VhString::Format("tone-value aim \"%s\" is not a number", token.CStr()).CStr());
        numbers.push_back(value);
        token = VhString();
    };
    for (const char* p = text.CStr(); *p; ++p)
    {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            flush();
        else
            token += (*p == ',' ? '.' : *p);
    }
    flush();

    std::vector<VhPsoToneValueAim> blocks;
    size_t at = 0;
    for (int32_t block = 0; block < 3; ++block)
    {
        const double count = at < numbers.size() ? numbers[at] : 0;
        // A count beyond the numbers read is checked before it becomes an index: a huge one would
        // not fit one.
        if (count < 1 || count != std::floor(count) || count > double(numbers.size()) ||
            at + 1 + 2 * size_t(count) > numbers.size())
            VH_THROW_MSG(VhFormatErr,
                         VhString::Format("tone-value aim block %d incomplete", block + 1).CStr());
        const int32_t k = int32_t(count);
        VhPsoToneValueAim aim{VhVector(k), VhVector(k)};
        for (int32_t i = 0; i < k; ++i)
        {
            aim.nominal[i] = numbers[at + 1 + size_t(i)];
            aim.increase[i] = numbers[at + 1 + size_t(k + i)];
        }
        blocks.push_back(aim);
        at += 1 + 2 * size_t(k);
    }
    return blocks;
}
