#include "VhFontProgram.h"

#include "VhError.h"
#include "VhGlobalData.h"

#include <cstring>
#include <string_view>

namespace
{
// The zeros every Type 1 program ends with, before cleartomark.
constexpr int32_t kTrailerZeros = 512;
// eexec's key and constants (Adobe Type 1 Font Format, chapter 7).
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kEexecC1 = 52845;
constexpr uint16_t kEexecC2 = 22719;
// The random bytes that start every encrypted part.
constexpr size_t kEexecLead = 4;
// A stem wider than the em square (1000 units) is no font's: taken as absent.
constexpr int32_t kLargestStem = 1000;

struct StandardFontFile
{
    const char* standard;
    const char* file;
};

// The URW fonts that ghostscript's font map puts in the place of the standard fonts.
constexpr StandardFontFile kStandardFontFiles[] = {
    {"Times-Roman", "NimbusRoman-Regular"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},
    {"ZapfDingbats", "D050000L"},
};

[[noreturn]] void NoProgram(const VhString& source, const char* what)
{
    VH_THROW_MSG(VhFormatErr, ("No Type 1 font program (" + VhString(what) + "): " + source).CStr());
}

bool IsProgramBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int ProgramHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name after "/FontName /" in the clear text.
VhString FontNameOf(std::string_view clear)
{
    const size_t key = clear.find("/FontName");
    if (key == std::string_view::npos) return VhString();
    size_t at = clear.find('/', key + 9);
    if (at == std::string_view::npos) return VhString();
    const size_t end = clear.find_first_of(" \t\r\n/[]{}()<>%", ++at);
    const std::string_view name = clear.substr(at, end == std::string_view::npos ? end : end - at);
    return VhString(name.data(), int32_t(name.size()));
}

// The first number of "/StdVW [n]" in the decrypted private dictionary.
int32_t StemOf(std::string_view encrypted)
{
    std::string plain;
    plain.reserve(encrypted.size());
    uint16_t r = kEexecKey;
    for (const char c : encrypted)
    {
        const uint8_t cipher = uint8_t(c);
        plain += char(cipher ^ (r >> 8));
        // In unsigned arithmetic: the product passes INT_MAX, and only its low 16 bits count.
        r = uint16_t((uint32_t(cipher) + r) * kEexecC1 + kEexecC2);
    }
    const size_t key = plain.find("/StdVW", kEexecLead);
    if (key == std::string::npos) return 0;
    const size_t open = plain.find('[', key);
    if (open == std::string::npos || open > key + 16) return 0;
    int32_t stem = 0;
    for (size_t at = plain.find_first_not_of(' ', open + 1);
         at < plain.size() && plain[at] >= '0' && plain[at] <= '9'; ++at)
    {
        stem = stem * 10 + (plain[at] - '0');
        if (stem > kLargestStem) return 0;
    }
    return stem;
}
} // namespace

VhFontProgram VhReadType1Program(const VhString& bytes, const VhString& source)
{
    const std::string_view all(bytes.CStr(), size_t(bytes.Length()));
    if (all.substr(0, 2) != "%!") NoProgram(source, "no PostScript header");
    const size_t eexec = all.find("eexec");
    if (eexec == std::string_view::npos) NoProgram(source, "no eexec part");
    size_t start = eexec + 5;
    // The first four bytes of a binary part are never blanks, nor all hexadecimal digits.
    while (start < all.size() && IsProgramBlank(all[start]))
        ++start;
    const size_t mark = all.rfind("cleartomark");
    if (mark == std::string_view::npos || mark < start) NoProgram(source, "no cleartomark");
    size_t end = mark;
    for (int32_t zeros = 0; end > start && zeros < kTrailerZeros; --end)
        if (all[end - 1] == '0')
            ++zeros;
        else if (!IsProgramBlank(all[end - 1]))
            break;

    VhFontProgram program;
    program.clearText = VhString(all.data(), int32_t(start), true);
    program.trailer = VhString(all.data() + end, int32_t(all.size() - end), true);
    const std::string_view part = all.substr(start, end - start);
    bool hex = part.size() >= kEexecLead;
    for (size_t i = 0; hex && i < kEexecLead; ++i)
        hex = ProgramHexDigit(part[i]) >= 0;
    if (hex)
    {
        std::string binary;
        int high = -1;
        for (const char c : part)
        {
            const int digit = ProgramHexDigit(c);
            if (digit < 0) continue;
            if (high < 0)
                high = digit;
            else
            {
                binary += char(high << 4 | digit);
                high = -1;
            }
        }
        program.encrypted = VhString(binary.data(), int32_t(binary.size()), true);
    }
    else
        program.encrypted = VhString(part.data(), int32_t(part.size()), true);
    if (program.encrypted.Length() <= int32_t(kEexecLead)) NoProgram(source, "an empty eexec part");
    program.fontName = FontNameOf(all.substr(0, start));
    if (program.fontName.IsEmpty()) NoProgram(source, "no /FontName");
    program.stemV = StemOf(std::string_view(program.encrypted.CStr(),
                                            size_t(program.encrypted.Length())));
    return program;
}

VhFileSpec VhStandardFontFile(const VhString& standardName, const char* extension)
{
    for (const StandardFontFile& font : kStandardFontFiles)
        if (standardName == font.standard)
        {
            const VhString folder = VhGlobalDataGetString(
                "PDFFontFolder", "/usr/share/fonts/type1/urw-base35", true);
            return VhFileSpec(folder + "/" + font.file + "." + extension);
        }
    return VhFileSpec();
}
