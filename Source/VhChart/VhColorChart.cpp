/*
 * Keeps a chart's colour blocks together with its keywords and derives the patch layout and ink
 * names from them. New blocks pass through AddData to AppendData, which appends first and then
 * lets GuessChannelNames and the row length code look at the blocks and write keywords. The order
 * of the blocks counts: searches return the first match, and the first block gives the number of
 * patches used for limits. The free functions at the end work without a chart, on a keyword data
 * base, a patch count or a single block.
 */
#include "VhColorChart.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kOrientation = "VhORIENTATION";
const char* const kRowLength = "LGOROWLENGTH";

// A class as request accepts any type of that class, while a plain type accepts itself alone.
bool Matches(VhColorType request, VhColorType type)
{
    return request == type || (VhIsColorTypeClass(request) && VhColorTypeClass(type) == request);
}
} // namespace

VhColorChart::VhColorChart()
{
    m_Blocks.SetGrowthStep(10000);
}

VhColorChart::VhColorChart(const VhMatrix& device, const VhMatrix& measurement,
                           const VhDataBase* keywords)
    : VhColorChart()
{
    // The keywords go in before the blocks, because AppendData reads the row length from them when
    // the first block arrives.
    MergeKeywords(keywords);
    AddData(device, false);
    AddData(measurement, false);
}

VhColorChart::VhColorChart(const VhFileSpec& spec) : VhColorChart()
{
    if (spec.HasFileName()) ReadFile(spec);
}

VhColorChart::VhColorChart(const VhString& text) : VhColorChart()
{
    if (!text.IsEmpty()) ReadText(text, 0);
}

// Members are listed by hand here and in the assignment below, so a new member must be added in
// both places or copies will lack it.
VhColorChart::VhColorChart(const VhColorChart& other)
    : VhObject(other), m_Blocks(other.m_Blocks), m_Keywords(other.m_Keywords),
      m_FileSpec(other.m_FileSpec), m_CxF(other.m_CxF)
{
}

VhColorChart& VhColorChart::operator=(const VhColorChart& other)
{
    if (this == &other) return *this;
    m_Blocks = other.m_Blocks;
    m_Keywords = other.m_Keywords;
    m_FileSpec = other.m_FileSpec;
    m_CxF = other.m_CxF;
    return *this;
}

VhColorChart::~VhColorChart() = default;

// With replace, all blocks of the same class give way to the new one. Without it, a block of
// exactly the same type is overwritten where it stands, and otherwise the new one is appended. A
// block without a type is ignored.
void VhColorChart::AddData(const VhMatrix& block, bool replace)
{
    const VhColorType type = block.GetType();
    if (type == 0) return;
    if (replace)
    {
        // Running backwards keeps the indices still to be visited valid after a removal.
        for (int32_t i = m_Blocks.GetCount() - 1; i >= 0; --i)
            if (VhSameColorTypeClass(m_Blocks.GetAt(i).GetType(), type)) m_Blocks.RemoveAt(i);
    }
    else
    {
        for (int32_t i = 0; i < m_Blocks.GetCount(); ++i)
            if (m_Blocks.GetAt(i).GetType() == type)
            {
                // Overwriting in place keeps the block's rank in searches, but it returns before
                // AppendData, so channel names are not guessed again.
                m_Blocks.At(i) = block;
                return;
            }
    }
    AppendData(block);
}

void VhColorChart::AppendData(const VhMatrix& block)
{
    m_Blocks.Append(block);
    GuessChannelNames();
    if (m_Blocks.GetCount() != 1) return;
    // The block must already be appended at this point, since SetKeywordNumber limits the value by
    // the first block's columns.
    const int32_t rowLength = GetRowLength(false);
    const int32_t n = block.GetCols();
    // The limit holds on both sides of zero, as the sign carries the direction of the layout: with
    // 24 patches, 30 becomes 24 and -30 becomes -24.
    if (rowLength != 0 && n != 0) SetKeywordNumber(kOrientation, std::clamp(rowLength, -n, n));
}

// Type 0 asks for whatever comes first. A result of 0 means that nothing matches.
VhColorType VhColorChart::FindDataType(VhColorType type) const
{
    for (int32_t i = 0; i < m_Blocks.GetCount(); ++i)
    {
        const VhColorType t = m_Blocks.GetAt(i).GetType();
        if (type == 0 || Matches(type, t)) return t;
    }
    return 0;
}

VhMatrix VhColorChart::GetData(VhColorType type) const
{
    if (type == 0 || type == VhColorClassCIE)
    {
        // The second test overrides the first, so reflectance is preferred to Lab, and Lab to any
        // other colorimetric block.
        if (FindDataType(VhColorTypeLab)) type = VhColorTypeLab;
        if (FindDataType(VhColorTypeRefl)) type = VhColorTypeRefl;
    }
    // With no colorimetric block the type stays 0, and the loop below then returns the first block
    // of any kind. A chart without a match gives an empty matrix.
    if (type == 0) type = FindDataType(VhColorClassCIE);
    for (int32_t i = 0; i < m_Blocks.GetCount(); ++i)
    {
        const VhMatrix& block = m_Blocks.GetAt(i);
        if (type == 0 || Matches(type, block.GetType())) return block;
    }
    return VhMatrix();
}

// The type to keep has priority: keeping Lab while removing its whole class leaves the Lab blocks
// in place.
void VhColorChart::RemoveData(VhColorType keep, VhColorType remove)
{
    for (int32_t i = m_Blocks.GetCount() - 1; i >= 0; --i)
    {
        const VhColorType t = m_Blocks.GetAt(i).GetType();
        if (Matches(remove, t) && !Matches(keep, t)) m_Blocks.RemoveAt(i);
    }
}

// The file specification is left standing, so GuessChannelNames can still read ink letters from
// its name afterwards.
void VhColorChart::Clear()
{
    m_Blocks.RemoveAll();
    m_Keywords.RemoveAll();
}

VhString VhColorChart::GetKeyword(const VhString& name, const VhString& defaultValue) const
{
    return m_Keywords.GetString(name, defaultValue);
}

VhString VhColorChart::GetKeywordById(int32_t id, const VhString& defaultValue) const
{
    return GetKeyword(VhGetChartKeywordName(id), defaultValue);
}

VhString VhColorChart::GetSampleString(int32_t kind, int32_t patch,
                                       const VhString& defaultValue) const
{
    return GetKeyword(VhSampleKey(kind, patch), defaultValue);
}

void VhColorChart::SetKeyword(const VhString& name, const VhString& text)
{
    // The two layout keys take the numeric way even when given as text, so that the limit and the
    // mirroring in SetKeywordNumber apply to them.
    if (name.CompareNoCase(kOrientation) == 0 || name.CompareNoCase(kRowLength) == 0)
        SetKeywordNumber(name, text.ToLong());
    else
        m_Keywords.SetString(name, text);
}

void VhColorChart::SetKeywordById(int32_t id, const VhString& text)
{
    SetKeyword(VhGetChartKeywordName(id), text);
}

void VhColorChart::SetSampleString(int32_t kind, int32_t patch, const VhString& text)
{
    SetKeyword(VhSampleKey(kind, patch), text);
}

void VhColorChart::SetKeywordNumber(const VhString& name, int32_t n)
{
    if (name.CompareNoCase(kOrientation) == 0)
    {
        // The orientation is capped at the patch count and copied to the row length key. Writing
        // the row length key alone does not touch the orientation, which GetRowLength asks first.
        if (m_Blocks.GetCount() > 0) n = std::min(n, m_Blocks.GetAt(0).GetCols());
        m_Keywords.SetLong(kRowLength, n);
    }
    m_Keywords.SetLong(name, n);
}

void VhColorChart::SetKeywordNumberById(int32_t id, int32_t n)
{
    // Ids from 256 up stand for CxF paths and are passed over here. Below that, an id outside 1 to
    // 15 makes VhGetChartKeywordName throw.
    if (id < 256) SetKeywordNumber(VhGetChartKeywordName(id), n);
}

void VhColorChart::MergeKeywords(const VhDataBase* keywords)
{
    if (keywords) m_Keywords.Merge(keywords, false, false);
}

void VhColorChart::TrimSampleKeys()
{
    // Without any block the patch count is 0, so all sample entries with a number of 0 or more go.
    VhTrimSampleKeys(&m_Keywords, m_Blocks.GetCount() > 0 ? m_Blocks.GetAt(0).GetCols() : 0);
}

void VhColorChart::SetFileSpec(const VhFileSpec& spec)
{
    m_FileSpec = spec;
}

int32_t VhColorChart::GetRowLength(bool guess)
{
    // The first key with a value other than 0 wins, so a stored 0 counts the same as a missing
    // key.
    for (const char* key : {kOrientation, kRowLength, "ROWS"})
        if (const int32_t n = m_Keywords.GetString(key, "").ToLong()) return n;
    if (!guess) return 0;
    const VhColorType kind = FindDataType(VhColorClassDevice) ? VhColorClassDevice : VhColorClassCIE;
    const int32_t rowLength = VhGuessRowLength(GetData(kind).GetCols());
    // The guess is stored, which is why this method is not const. Later calls return the stored
    // value and do not guess again.
    SetKeywordNumber(kOrientation, rowLength);
    return rowLength;
}

// Ink names come from two sources: first the measured patches nearest to the solid inks, then the
// letters in the file name for channels that still have no name.
void VhColorChart::GuessChannelNames()
{
    const VhMatrix device = GetData(VhColorClassDevice);
    const VhMatrix measured = GetData(VhColorClassCIE);
    const VhColorType deviceType = device.GetType();
    // Column p of one block must be the same patch as column p of the other, so differing patch
    // counts rule out this way.
    if (device.GetCols() == measured.GetCols())
    {
        // D50 serves as white until a patch close enough to the blank device colour is found,
        // whose measurement then takes its place.
        VhVector white = VhD50XYZ();
        double distance = 0;
        const int32_t p = VhFindNearestColumn(device, VhWhiteColor(deviceType), &distance);
        if (p >= 0 && distance < 20)
            white = VhConvertColor(VhColorTypeXYZ, measured.GetColumn(p));
        VhRefArray<VhString> given;
        for (int32_t i = 0; i < device.GetRows(); ++i)
        {
            const int32_t q =
                VhFindNearestColumn(device, VhChannelColor(deviceType, i), &distance);
            // A chart without a patch near the solid ink leaves the channel unnamed here, because
            // a distant patch would give a misleading name.
            if (q < 0 || distance >= 20) continue;
            VhVector x = VhConvertColor(VhColorTypeXYZ, measured.GetColumn(q));
            // Written as a negated comparison, the test also rejects a value that is not a number.
            if (!(x.Get(1) > 0)) continue;
            // Dividing by the measured white and multiplying by D50 takes the tint of the paper
            // out before the colour is named. A patch with half the Y of the paper ends at half
            // the Y of D50.
            x = VhMultiplyElements(VhDivideElements(x, white, false), VhD50XYZ());
            x.SetType(VhColorTypeXYZ);
            const VhString name = VhMakeUniqueName(given, VhColorNameOf(x));
            VhWriteChannelInfo(&m_Keywords, i, name, x, deviceType, 1);
        }
    }
    // Up to three channels, and CMYK, need no hint from the file name.
    if (device.GetRows() <= 3 || deviceType == VhColorTypeCMYK) return;
    const VhString file = m_FileSpec.GetFileName().ToUpper();
    // Channel i belongs to the letter i places after the start of "CMY". For six channels,
    // "TEST_CMYKOG.TXT" gives p = 5, so channel 3 is K, channel 4 O and channel 5 G. The search
    // ignores letter case, as the name was raised to capitals.
    const int32_t p = file.Find("CMY");
    if (p < 0) return;
    struct Ink
    {
        char letter;
        const char* name;
        double r, g, b;
    };
    static const Ink inks[] = {
        {'B', "Blue", 0, 0, 255},     {'C', "Cyan", 0, 255, 255},   {'G', "Green", 0, 255, 0},
        {'K', "Black", 0, 0, 0},      {'M', "Magenta", 255, 0, 255}, {'O', "Orange", 255, 128, 0},
        {'R', "Red", 255, 0, 0},      {'V', "Violet", 100, 0, 255}, {'Y', "Yellow", 255, 255, 0},
    };
    for (int32_t i = 0; i < device.GetRows() && p + i < file.Length(); ++i)
    {
        // A name already stored, including one found from the measurements above, is kept. A
        // letter that is not in the table leaves its channel without a name.
        if (!VhReadChannelName(&m_Keywords, i).IsEmpty()) continue;
        for (const Ink& ink : inks)
        {
            if (ink.letter != file.GetAt(p + i)) continue;
            const VhVector color(3, VhColorTypeRGB, ink.r, ink.g, ink.b);
            VhWriteChannelInfo(&m_Keywords, i, ink.name, color, deviceType, 1);
        }
    }
}

VhString VhGetChartKeywordName(int32_t id)
{
    static const char* const names[] = {
        "LGOROWLENGTH",   "INSTRUMENT", "INSTRUMENTATION",      "PURPOSE",
        "VhORIENTATION",  "REFERENCE_PROFILE", "CREATED",       "ORIGINATOR",
        "FILE_DESCRIPTOR", "FILTER",    "POLARIZATION",         "MEASUREMENT_GEOMETRY",
        "WEIGHTING_FUNCTION", "OBSERVER_ANGLE", "MEASUREMENT_SOURCE",
    };
    static const char* const cxfNames[] = {
        ".CxF/ColorSpec/Current/MeasurementSpec/MeasurementType",
        ".CxF/ColorSpec/Current/MeasurementSpec/Device/DeviceIllumination",
        ".CxF/ColorSpec/Current/MeasurementSpec/GeometryChoice/SingleAngle/SingleAngleConfiguration",
    };
    // The ranges must match the lengths of the two tables. Ids count from 1, so 5 is
    // "VhORIENTATION"; the CxF paths start at 256.
    if (id >= 1 && id <= 15) return VhString(names[id - 1]);
    if (id >= 256 && id <= 258) return VhString(cxfNames[id - 256]);
    throw VhError(VhArgErr, VhString::Format("No chart keyword has the id %d", id).CStr(),
                  "VhColorCharts",
                  __LINE__);
}

VhString VhSampleKey(int32_t kind, int32_t patch)
{
    switch (kind)
    {
    case 0: return VhString::Format("SAMPLE_ID/%d", patch);
    case 1: return VhString::Format("SAMPLE_NAME/%d", patch);
    case 2: return VhString::Format("SAMPLE_LOC/%d", patch);
    case 3: return VhString::Format(".CxF/Objects/%d/GUID", patch);
    // The spot ink keys contain the sample's own key: kind 4 with patch 7 gives
    // ".CxF/SpotInk/SAMPLE_ID/7/TintLevel".
    case 4: return ".CxF/SpotInk/" + VhSampleKey(0, patch) + "/TintLevel";
    case 5: return ".CxF/SpotInk/" + VhSampleKey(0, patch) + "/Background";
    default: return VhString();
    }
}

VhString VhGetIndexedKeyword(const VhDataBase* keywords, const VhString& baseKey, int32_t index)
{
    if (!keywords) return VhString();
    return keywords->GetString(baseKey + VhString::Format("/%d", index), "");
}

void VhTrimSampleKeys(VhDataBase* keywords, int32_t n)
{
    if (!keywords) return;
    for (const char* key : {"SAMPLE_ID", "SAMPLE_NAME", "SAMPLE_LOC"})
    {
        VhDataBase* samples = keywords->GetSubDataBase(key);
        // A list of at most n entries is left alone without a look at its numbers.
        if (!samples || samples->GetCount() <= n) continue;
        for (int32_t i = samples->GetCount() - 1; i >= 0; --i)
            if (samples->GetKeyAt(i).ToLong() >= n) samples->RemoveAt(i);
    }
}

// The sign gives the direction, as VhChartGridSize reads it: a positive result is the number of
// patches in a row, a negative one the number of rows in a column. Counts in the table take
// precedence over the rules below.
int32_t VhGuessRowLength(int32_t n)
{
    static const int32_t known[][2] = {
        {41, -41},  {42, -42},   {45, -45},   {46, -23},   {47, -47}, {54, -27},
        {62, -31},  {72, -24},   {90, -30},   {150, -25},  {300, -25}, {224, 16},
        {288, 18},  {323, 17},   {364, 52},   {728, 52},   {450, 25}, {500, 25},
        {750, 25},  {1275, 25},  {1757, 33},  {2200, 50},  {2214, 27},
    };
    if (n >= 0 && n <= 3) return 1;
    for (const auto& entry : known)
        if (entry[0] == n) return entry[1];
    // Counts below 150 are laid out in a few columns, preferring a number of columns that divides
    // the count. 80 gives -20, which is 20 rows in 4 columns; 77 divides by neither 4 nor 5 and is
    // rounded up to -20 as well, with a short last column.
    int32_t result;
    if (n >= 150)
    {
        // Large counts get a nearly square grid: the largest divisor from the root down to just
        // above half of it. For 200 the root is 14 and the divisor found is 10. For 151, which has
        // no divisor in that range, the root 12 stays.
        const int32_t s = int32_t(std::sqrt(double(n) + 1));
        result = s;
        for (int32_t d = s; d > s / 2; --d)
            if (n % d == 0)
            {
                result = d;
                break;
            }
    }
    else if (n >= 76)
        result = n % 4 == 0 ? -(n / 4) : n % 5 == 0 ? -(n / 5) : -((n + 3) / 4);
    else if (n >= 51)
        result = n % 3 == 0 ? -(n / 3) : n % 4 == 0 ? -(n / 4) : -((n + 2) / 3);
    else if (n >= 26)
        result = n % 2 == 0 ? -(n / 2) : n % 3 == 0 ? -(n / 3) : -((n + 1) / 2);
    else
        result = n % 3 == 0 ? -(n / 3) : n % 2 == 0 ? -(n / 2) : -n;
    return result == 0 ? 1 : result;
}

// The incomplete last row or column is counted in full. Ten patches with a row length of 4 give 3
// rows and 4 columns, with -4 they give 4 rows and 3 columns. No patches give a grid of 0 by 0,
// and a row length of 0 asks for a guess.
void VhChartGridSize(int32_t& rows, int32_t& cols, int32_t n, int32_t rowLength)
{
    rows = cols = 0;
    if (n <= 0) return;
    if (rowLength == 0) rowLength = VhGuessRowLength(n);
    rowLength = std::clamp(rowLength, -n, n);
    if (rowLength == 0) rowLength = 1;
    if (rowLength > 0)
    {
        rows = (n + rowLength - 1) / rowLength;
        cols = rowLength;
    }
    else
    {
        rows = -rowLength;
        cols = (n - rowLength - 1) / -rowLength;
    }
}

// The index i counts from 0, as do row and column. For ten patches, i = 6 lands at row 1, column 2
// with a row length of 4, and at row 2, column 1 with -4.
void VhPatchPosition(int32_t& row, int32_t& col, int32_t i, int32_t n, int32_t rowLength)
{
    int32_t rows = 0;
    int32_t cols = 0;
    VhChartGridSize(rows, cols, n, rowLength);
    // Without patches the grid is 0 by 0, and the divisions below would divide by zero.
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    // The grid size no longer shows the direction, so the sign is taken from the row length again,
    // with the same guess for 0.
    if ((rowLength == 0 ? VhGuessRowLength(n) : rowLength) > 0)
    {
        row = i / cols;
        col = i % cols;
    }
    else
    {
        row = i % rows;
        col = i / rows;
    }
}

namespace
{
// The data base removes top-level keys only; ink names sit under paths.
void RemovePath(VhDataBase& keywords, const VhString& path)
{
    // The last slash separates the parent from the key: for "PROCESSCOLOR_ID/6/2" the entry 2 is
    // removed from "PROCESSCOLOR_ID/6". If the parent does not exist, there is nothing to remove.
    const int32_t slash = path.ReverseFindChar('/');
    if (slash < 0) return keywords.Remove(path);
    if (VhDataBase* parent = keywords.GetSubDataBase(path.Left(slash)))
        parent->Remove(path.Mid(slash + 1));
}

VhString ChannelInfoValue(const VhDataBase* keywords, int32_t channel)
{
    if (!keywords) return VhString();
    // The plain key goes before the one with a leading dot, which VhWriteChannelInfo uses for
    // entries that are to stay hidden.
    const VhString value = keywords->GetString(VhString::Format("ChannelInfo%d", channel), "");
    if (!value.IsEmpty()) return value;
    return keywords->GetString(VhString::Format(".ChannelInfo%d", channel), "");
}
} // namespace

VhVector VhReadChannelInfo(const VhDataBase* keywords, int32_t channel)
{
    const VhString value = ChannelInfoValue(keywords, channel);
    // An entry without a name counts as no entry, and both give an empty vector.
    if (value.IsEmpty() || value.GetToken(0, false, ",;").Trim(" ").IsEmpty()) return VhVector();
    const VhColorType type = VhColorTypeFromName(value.GetToken(1, false, ",;").Trim(" "));
    VhVector color;
    color.Parse(value.GetToken(2, false, ",;").Trim(" "));
    color.SetType(type);
    return color;
}

VhString VhReadChannelName(const VhDataBase* keywords, int32_t channel)
{
    return ChannelInfoValue(keywords, channel).GetToken(0, false, ",;").Trim(" ");
}

// Bit 1 of flags writes to the hidden key unless a visible entry exists. Bit 2 lets the given name
// replace an ink name that is already stored. An empty name deletes the entry.
void VhWriteChannelInfo(VhDataBase* keywords, int32_t channel, const VhString& name,
                        const VhVector& color, VhColorType deviceType, int32_t flags)
{
    if (!keywords)
        throw VhError(VhArgErr, "Channel information needs a keyword data base", "VhColorCharts",
                      __LINE__);
    const VhString visible = VhString::Format("ChannelInfo%d", channel);
    const VhString hidden = "." + visible;
    VhString key = visible;
    if ((flags & 1) && !keywords->HasKey(visible))
        key = hidden;
    else
        keywords->Remove(hidden);
    VhString nameKey;
    if (VhIsNColorType(deviceType))
    {
        const int32_t channels = VhColorTypeChannels(deviceType);
        // N-colour inks also have their name under a key of their own, with channels counted from
        // 1 there: channel 1 of six goes to PROCESSCOLOR_ID/6/2.
        nameKey = channels == 1 ? VhString("SPOT_ID/1")
                                : VhString::Format("PROCESSCOLOR_ID/%d/%d", channels, channel + 1);
    }
    if (name.IsEmpty())
    {
        keywords->Remove(key);
        if (!nameKey.IsEmpty()) RemovePath(*keywords, nameKey);
        return;
    }
    VhString text = name;
    if (!nameKey.IsEmpty())
    {
        const VhString stored = keywords->GetString(nameKey, "");
        // Without bit 2 the stored ink name wins and is used for both entries, which keeps them in
        // agreement.
        if (!(flags & 2) && !stored.IsEmpty()) text = stored;
        keywords->SetString(nameKey, text);
    }
    VhString values;
    color.Format(values);
    // Name, type and values must keep this order, since VhReadChannelInfo picks them by position.
    keywords->SetString(key, text + "," + VhColorTypeName(color.GetType()) + "," + values);
}

// Brings reflectance given in percent to the scale of 0 to 1. Other types and empty blocks come
// back unchanged.
VhMatrix VhNormalizeSpectralData(const VhMatrix& block)
{
    if (block.GetType() != VhColorTypeRefl || block.GetRows() == 0 || block.GetCols() == 0)
        return block;
    // The largest value of the middle row, taken over all patches, decides for the whole block: 85
    // is read as percent and becomes 0.85, while a block with a largest value of 0.9 stays as it
    // is.
    const VhVector middle = block.GetRow(block.GetRows() / 2);
    double largest = middle.Get(0);
    for (int32_t i = 1; i < middle.GetSize(); ++i)
        largest = std::max(largest, middle.Get(i));
    return largest > 5 ? VhScaleMatrix(block, 0.01) : block;
}
