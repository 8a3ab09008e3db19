/*
 * Writes the report's table of profile settings, a table of converted reference colors and the
 * tone value tables. For the settings, VhGetProfileInfo fills a database, the static row list
 * picks keys from it in print order, and WriteSettingRow formats each value according to its
 * label. Between those steps WriteInfo replaces two stored ink settings with figures the profile
 * or link really reaches, so all rows are collected before the first is written. The color and
 * tone value tables work independently of this and take their transform or curves from the caller.
 */
#include "VhICCOutputProfileTest.h"

#include "VhAutoSeparation.h"
#include "VhColorCell.h"
#include "VhColorException.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDeviceLinkTrafo.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfileTest.h"
#include "VhICCTag.h"
#include "VhICCTools.h"
#include "VhRenderingIntent.h"
#include "VhSeparationByName.h"
#include "VhTestResult.h"
#include "VhToneValueTable.h"
#include "VhTrafo.h"
#include "VhXMLWriter.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One possible row of the settings table. The order of the array is the order in the report, and a
// row with neither a value nor the permission to be empty is left out.
struct InfoSettingRow
{
    // WriteInfo and WriteSettingRow compare this text to pick special treatment, so a changed
    // label also needs a change there.
    const char* label;
    const char* key;
    // Written with an empty value when the key exists.
    bool shownWhenPresent;
    // Ink limits and black generation: shown only for a profile that prints inks.
    bool inksOnly = false;
};

// Two labels differ from their keys; the label selects how a value is shown.
constexpr InfoSettingRow kInfoSettingRows[] = {
    {"Profiler version", "ProfilerVersion", true},
    {"Source profile", "SrcProfile", true},
    {"Destination profile", "DstProfile", true},
    {"Rendering intent", "Rendering", true},
    {"DeviceLink type", "DLType", true},
    {"Profile type", "ProfileType", false},
    {"Profile size", "ProfileSize", false},
    {"Dst2DstProfile", "Dst2DstProfile", false},
    {"InkMax", "InkMax", false, true},
    {"InkTotal", "InkTotal", false, true},
    {"DLReplaceCMY", "DLReplaceCMY", false},
    {"DLAddBlack", "DLAddBlack", false},
    {"DLAddCMY", "DLAddCMY", false},
    {"DLBypassBlack", "DLBypassBlack", false},
    {"DLExceptions", "DLExceptions", false},
    {"DLOptimizedExceptions", "DLOptimizeExceptions", false},
    {"DLExceptionRange", "DLExceptionRange", false},
    {"DLOptimizeInkRange", "DLOptimizedInkRange", false},
    {"SrcType", "SrcType", false},
    {"DstType", "DstType", false},
    {"BlackGeneration", "BlackGeneration", false, true},
    {"BlackStart", "BlackStart", false, true},
    {"BlackWidth", "BlackWidth", false, true},
    {"PerceptualCompression", "PerceptualCompression", false},
    {"CompensateTAC", "CompensateTAC", false, true},
    {"AbstProfile", "AbstProfile", false},
    {"DLMergeProfile", "DLMergeProfile", false},
    {"PerceptualCompression2", "PerceptualCompression2", false},
    {"PerceptualCompressionMergeFactor", "PerceptualCompressionMergeFactor", false},
    {"DLExceptionList", "DLExceptionList", false},
    {"DLSpecialParams", "DLSpecialParams", false},
    {"AdjustInkTotal", "AdjustInkTotal", false, true},
    {"DLOptimizeInkRangeClipping", "DLOptimizeInkRangeClipping", false},
    {"ProfileInfo", "ProfileInfo", false},
    {"DLApplyInkSave", "DLApplyInkSave", false},
};

// Device RGB on a scale of 0 to 255, passed to the transform as it stands.
struct InfoReferenceColor
{
    const char* name;
    double r;
    double g;
    double b;
};

// The light colours lie halfway between white and the full colour.
constexpr InfoReferenceColor kInfoReferenceColors[] = {{"Black", 0, 0, 0},
                                                       {"White", 255, 255, 255},
                                                       {"Red", 255, 0, 0},
                                                       {"Green", 0, 255, 0},
                                                       {"Blue", 0, 0, 255},
                                                       {"Cyan", 0, 255, 255},
                                                       {"Magenta", 255, 0, 255},
                                                       {"Yellow", 255, 255, 0},
                                                       {"Cyan Light", 127.5, 255, 255},
                                                       {"Magenta Light", 255, 127.5, 255},
                                                       {"Yellow Light", 255, 255, 127.5}};

// Splits at white space of any length, so leading, trailing and doubled blanks produce no empty
// tokens. Empty text gives an empty vector.
std::vector<std::string> InfoTokens(const VhString& text)
{
    std::istringstream in(text.CStr());
    std::vector<std::string> tokens;
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    return tokens;
}

// The leading numbers of the text, up to the first token that is none.
std::vector<double> InfoLeadingNumbers(const VhString& text)
{
    // "100 95 90 100 Auto" gives four numbers, and text that starts with a word gives none.
    std::vector<double> numbers;
    for (const std::string& token : InfoTokens(text))
    {
        char* end = nullptr;
        // A token counts only if strtod consumes all of it. "12a" therefore ends the list instead
        // of adding 12.
        const double value = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0') break;
        numbers.push_back(value);
    }
    return numbers;
}

// The ink maximum a printer profile's table prints, in whole numbers that keep its rounded sum,
// with the mode word of the stored setting: the figure the profiling windows show for the
// profile. The setting the profile was made with may name more ink than its table reaches.
VhString InfoPrintedInkMax(VhICCProfile& profile, const VhString& stored)
{
    // Without a B2A0 or B2A1 tag there is no table to take the figure from, so the stored setting
    // is kept.
    if (!profile.FindTag(VhICCSigB2A0, true) && !profile.FindTag(VhICCSigB2A1, true)) return stored;
    VhVector darkest;
    double total = 0.0;
    profile.GetBlackDeviceValue(darkest, 0, &total);
    // The replacement is meant for at least four channels; with fewer the stored text is returned
    // unchanged.
    if (darkest.GetSize() < 4) return stored;
    VhNormalizeInkMax(darkest, total, true);
    // The first four channels are always written, even at zero, and further ones only if they
    // carry ink. Values of 60 50 50 100 0 0 give "60 50 50 100 ", where the trailing blank
    // separates the mode word.
    VhString text;
    for (int32_t i = 0; i < darkest.GetSize(); ++i)
        if (i < 4 || darkest[i] != 0.0) text += VhString::Format("%.0f ", darkest[i]);
    const std::vector<std::string> tokens = InfoTokens(stored);
    // The last stored token is a mode word only if it does not read as a number. "100 100 100 100
    // Auto" passes on "Auto", whereas a purely numeric setting passes on nothing.
    const bool word =
        !tokens.empty() && InfoLeadingNumbers(VhString(tokens.back().c_str())).empty();
    return text + (word ? VhString(tokens.back().c_str()) : VhString());
}
// A link's total-ink setting that follows its profile ("Auto", "AutoProfile") names where the
// separation's search started, the profile's total: the total the link reaches, as the report's
// own test finds it, is the figure, with the setting's mode.
VhString InfoReachedInkTotal(const VhString& stored, VhTestResult& results)
{
    // Only the two automatic modes are replaced. Any other setting is returned exactly as stored.
    const int32_t mode = VhAutoSeparationModeFromText(stored, -1);
    if (mode != VhAutoSeparation::ModeAuto && mode != VhAutoSeparation::ModeAutoProfile)
        return stored;
    // The test data may be missing and the sum then counts as 0. Anything not above zero,
    // including a value that is not a number, falls back to the stored text.
    const VhDataBase* total = results.GetTestData("TotalInk");
    const double reached = total ? total->GetDouble("Values/Sum", 0.0) : 0.0;
    if (!(reached > 0.0)) return stored;
    // A reached total of 298.6 is printed as "299 " followed by the name of the mode.
    return VhString::Format("%.0f ", reached) + VhAutoSeparation::AutoSeparationModeName(mode);
}
} // namespace

// Joins the names of all set bits, lowest bit first. A value of 5 lists the names for flags 1 and
// 4 with a comma between them, and 0 gives empty text.
VhString VhColorExceptionFlagsText(uint32_t flags)
{
    VhString text;
    for (int32_t bit = 0; bit < 32; ++bit)
    {
        // The shift is done on an unsigned value so that bit 31 is well defined too.
        const uint32_t flag = uint32_t(1) << bit;
        if (!(flags & flag)) continue;
        if (!text.IsEmpty()) text += ", ";
        text += ColorExceptionFlagName(flag);
    }
    return text;
}

// Writes the label and then the value in a form that depends on the label: numeric codes with
// their name and the number in brackets, ink maxima as a color cell, exception flags as a list of
// names, and other values as plain text.
void VhICCOutputProfileTest::WriteSettingRow(const VhString& label, const VhString& value)
{
    m_Writer->TableCell(label);
    if (label == "Rendering intent" || label == "DeviceLink type")
    {
        const long number = std::atol(value.CStr());
        const char* name = label == "Rendering intent" ? VhRenderingIntentName(uint32_t(number))
                                                       : VhDeviceLinkTypeName(int32_t(number));
        m_Writer->TableCell(VhString(name) + VhString::Format(" (%d)", int(number)));
    }
    else if (value.IsEmpty())
        m_Writer->TableCell("-");
    else if (label == "InkMax")
    {
        // The leading numbers form the color, and their count selects the device color type. For
        // "100 100 100 100 Auto" that is a four-channel color, with "Auto" written after it as the
        // type.
        const std::vector<double> numbers = InfoLeadingNumbers(value);
        const int32_t n = int32_t(numbers.size());
        VhWriteColorCell(m_Writer, VhVector(n, VhDeviceColorType(n), numbers.data()));
        const std::vector<std::string> tokens = InfoTokens(value);
        m_Writer->SetOption("XML.CellName", "Type");
        m_Writer->Text(tokens.empty() ? VhString() : VhString(tokens.back().c_str()));
        // Cleared again so that the name "Type" does not carry over to the cells that follow.
        m_Writer->SetOption("XML.CellName", VhString());
    }
    else if (label == "DLExceptions" || label == "DLOptimizedExceptions")
        m_Writer->TableCell(VhColorExceptionFlagsText(uint32_t(std::atol(value.CStr()))));
    else
        m_Writer->TableCell(value);
}

// Writes the settings table. The runner is asked for test results only if the profile is a device
// link, whose ink total comes from them.
void VhICCOutputProfileTest::WriteInfo(VhICCProfileTest& runner)
{
    VhDataBase info;
    VhGetProfileInfo(info, m_Profile, nullptr);
    // Returns before a block or saved state is opened, so nothing has to be undone.
    if (info.GetCount() == 0) return;
    m_Writer->BeginBlock(VhString());
    m_Writer->SaveState();
    m_Writer->Text("\n\n");
    m_Writer->Heading(VhString::Format("%ld. Info\n", long(m_SectionCount)), true, false, true);
    m_Writer->Text("\n");
    m_Writer->SetOption("CellAlign", "Left Left");
    m_Writer->SetOption("CellWidths", "220 280");
    m_Writer->ApplyStyle("Table");
    m_Writer->SetOption("XML.TableName", "MiscInfo");
    m_Writer->SetOption("XML.EntryName", "MiscInfoEntry");
    m_Writer->SetOption("XML.CellNames", "Key Value");
    m_Writer->BeginTable(2);
    // A missing key and a key with an empty value both read as empty text; shownWhenEmpty keeps
    // the two apart. A setting that exists but is empty can then still appear.
    struct Row
    {
        VhString label;
        VhString value;
        bool shownWhenEmpty;
    };
    // The settings stored for an RGB printer name ink limits it does not have.
    const uint32_t deviceSpace =
        IsDeviceLink() ? m_Profile.GetHeader().pcs : m_Profile.GetHeader().colorSpace;
    // In a device link the header's pcs field holds the output space, so that field decides
    // whether the ink rows apply. For other profiles it is the device color space.
    const bool inks = VhIsInkColorType(VhColorType(deviceSpace));
    std::vector<Row> rows;
    for (const InfoSettingRow& setting : kInfoSettingRows)
        if (inks || !setting.inksOnly)
            rows.push_back({setting.label, info.GetString(setting.key, VhString()),
                            setting.shownWhenPresent && info.HasKey(setting.key)});
    // Stays empty for an ordinary profile, which is fine because only the branch for links reads
    // it.
    VhTestResult results;
    if (IsDeviceLink()) runner.GetResults(results);
    // The two replacements exclude each other: InkMax is recomputed for ordinary profiles,
    // InkTotal for device links. Empty values are left alone so that a setting the profile does
    // not have is not invented.
    for (Row& row : rows)
        if (row.label == "InkMax" && !row.value.IsEmpty() && !IsDeviceLink())
            row.value = InfoPrintedInkMax(m_Profile, row.value);
        else if (row.label == "InkTotal" && !row.value.IsEmpty() && IsDeviceLink())
            row.value = InfoReachedInkTotal(row.value, results);
    for (const Row& row : rows)
        if (!row.value.IsEmpty() || row.shownWhenEmpty) WriteSettingRow(row.label, row.value);
    m_Writer->EndTable();
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}

// Sends each reference color through the transform, which must accept RGB input. The left cell is
// filled with the RGB color itself, the right one shows the converted values.
void VhICCOutputProfileTest::WriteColorTable(VhTrafo* trafo)
{
    m_Writer->SaveState();
    m_Writer->SetOption("CellAlign", "Left Left");
    m_Writer->SetOption("CellWidths", "100 200");
    m_Writer->SetOption("LeftMargin", "150");
    m_Writer->SetOption("XML.Flags", "8");
    m_Writer->ApplyStyle("Table");
    m_Writer->BeginTable(2);
    for (const InfoReferenceColor& color : kInfoReferenceColors)
    {
        // Entry name and attribute belong to the coming row, so they are set again for each color
        // before its first cell.
        m_Writer->SetOption("XML.EntryName", "Color");
        m_Writer->SetOption("XML.Entry.AttList", VhXMLAttribute("name", color.name));
        const VhVector rgb(3, VhColorTypeRGB, color.r, color.g, color.b);
        const VhVector converted = trafo->Apply(rgb);
        m_Writer->ColoredTableCell(color.name, VhVector(), rgb);
        VhWriteColorCell(m_Writer, converted);
    }
    m_Writer->EndTable();
    m_Writer->RestoreState();
    m_Writer->Text("\n");
}

// Writes one set of tables per curve channel. The names are looked up by channel index, so they
// must be appended in channel order.
void VhICCOutputProfileTest::WriteToneValueTables(VhColorType type, const VhToneValueCurves& curves)
{
    const int32_t channels = VhColorTypeChannels(type);
    VhRefArray<VhString> names;
    // Colorant names from the profile's clrt tag are used only for n-color types. Without that tag
    // the names come from the color type, and VhMakeUniqueName takes the place of a plain append
    // to keep them distinct.
    const bool nColor = VhIsNColorType(type);
    if (nColor && m_Profile.FindTag(VhFourCC("clrt"), true))
        for (int32_t c = 0; c < channels; ++c)
        {
            VhString name;
            names.Append(VhGetColorantName(name, m_Profile, c, false, kReportLongChannelNames));
        }
    else
        for (int32_t c = 0; c < channels; ++c)
        {
            const VhString name = VhColorChannelName(type, c, kReportLongChannelNames);
            if (nColor)
                VhMakeUniqueName(names, name);
            else
                names.Append(name);
        }
    // RGB and CMY have three channels, so the gray name lands at index 3, the place of a fourth
    // curve for the combined channels.
    if (type == VhColorTypeRGB) names.Append("RGB_Gray");
    if (type == VhColorTypeCMY) names.Append("CMY_Gray");
    // The loop follows the number of curves rather than the channels of the type, so an additional
    // gray curve gets its table as well.
    for (int32_t j = 0; j < curves.GetChannelCount(); ++j)
        VhWriteToneValueTables(m_Writer, curves, nullptr, GetChannelDrawColor(type, j), j, names,
                               VhRefArray<VhVector>(), 0);
}
