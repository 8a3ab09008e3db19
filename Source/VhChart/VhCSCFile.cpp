/*
 * Reads and writes gamut text in which a line starting with '%' names the columns and later lines
 * hold one patch each. The reader looks for a line that names a complete group, which fixes the
 * block types and the position of each value, then passes the numbers of the following lines to
 * SetSample. The block types are the link between the two steps: a block left without a type
 * receives nothing. The writer sorts its two blocks into device and colorimetric, checks them
 * before the first byte goes out, and then writes headings, names and values.
 */
#include "VhCSCFile.h"

#include "VhBuffer.h"
#include "VhCLocale.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhIT8Writer.h"
#include "VhRefArray.h"
#include "VhColorTrafo.h"
#include "VhXStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kLineSize = 9999;

// The order must follow the Column enumeration, because ReadColumnLine uses the index found here
// as the Column.
const char* const kColumnNames[] = {"cyan", "magenta", "yellow", "black", "red", "green", "blue",
                                    "l",    "a",       "b",      "x",     "y",   "z"};

// The numbers of a data line up to the first that does not scan, in the C locale.
VhVector ParseNumbers(const VhString& text)
{
    std::vector<double> values;
    const char* p = text.CStr();
    for (;;)
    {
        char* end = nullptr;
        const double value = strtod_l(p, &end, VhCLocale());
        // No progress means that no number follows. The finite test is needed because strtod also
        // accepts words such as "nan" and "inf". "0.5 12 abc 7" gives 0.5 and 12.
        if (end == p || !std::isfinite(value)) break;
        values.push_back(value);
        p = end;
    }
    return VhVector(static_cast<int32_t>(values.size()), 0, values.data());
}

// Column c of a block as the values a line holds; rows beyond the block are an index error.
void AppendValues(VhString& line, const VhMatrix& block, int32_t c)
{
    // A ';' also follows the last value, so two blocks can be joined directly; Write cuts off the
    // final one.
    for (int32_t r = 0; r < block.GetRows(); ++r)
        line += VhString::Format("%.2f;", block.Get(r, c));
}
} // namespace

// The searched length is 99 plus the length of the group, so a group starting at offset 99 still
// fits: for "L;a;b" that is 104 bytes.
bool VhIsCSCText(const VhString& text)
{
    // Only a group that begins in the first 100 bytes counts: the rest of a long text is not read.
    for (const char* group : {"Cyan;Magenta;Yellow;Black", "red;green;blue", "L;a;b", "X;Y;Z"})
        if (text.Left(99 + int32_t(std::strlen(group))).Find(group, 0, true) >= 0) return true;
    return false;
}

CSCFormatMatrixReader::CSCFormatMatrixReader(VhMatrix* device, VhMatrix* cie)
    : m_Device(device), m_CIE(cie)
{
    // Both pointers are used later without a test, and the blocks must live as long as the reader.
    if (!device || !cie) VH_THROW_MSG(VhArgErr, "a CSC reader needs two blocks");
    for (int32_t& column : m_Columns)
        column = -1;
}

CSCFormatMatrixReader::~CSCFormatMatrixReader() = default;

void CSCFormatMatrixReader::Reset()
{
    *m_Device = VhMatrix();
    *m_CIE = VhMatrix();
    // A column of -1 has not been named. ReadColumnLine relies on this to see whether a group is
    // complete.
    for (int32_t& column : m_Columns)
        column = -1;
    m_ValueCount = 0;
}

bool CSCFormatMatrixReader::ReadColumnLine(const VhString& line)
{
    VhRefArray<VhString> pieces;
    line.ReplaceChar(';', ' ').Split(pieces, ' ');
    // The first piece is the '%' itself, hence i - 1. "% Cyan;Magenta;Yellow;Black;L;a;b" puts
    // Cyan at 0 and b at 6, so data lines need 7 values. A name that occurs twice keeps its last
    // position.
    for (int32_t i = 1; i < pieces.GetCount(); ++i)
        for (int32_t k = 0; k < ColumnCount; ++k)
            if (pieces.GetAt(i).CompareNoCase(kColumnNames[k]) == 0) m_Columns[k] = i - 1;

    // A group counts when all its columns are named; the line must then reach its last column.
    bool any = false;
    auto group = [&](std::initializer_list<Column> columns, VhMatrix* block, VhColorType type)
    {
        int32_t last = -1;
        for (Column c : columns)
            if (m_Columns[c] < 0)
            {
                // An incomplete group is forgotten entirely, so that its columns cannot be
                // completed by names from a later '%' line.
                for (Column d : columns)
                    m_Columns[d] = -1;
                return;
            }
            else if (m_Columns[c] > last)
                last = m_Columns[c];
        if (last + 1 > m_ValueCount) m_ValueCount = last + 1;
        block->SetType(type);
        any = true;
    };
    // The order decides when two groups compete for one block: RGB replaces CMYK and Lab replaces
    // XYZ, as the later call sets the type last.
    group({Cyan, Magenta, Yellow, Black}, m_Device, VhColorTypeCMYK);
    group({Red, Green, Blue}, m_Device, VhColorTypeRGB);
    group({X, Y, Z}, m_CIE, VhColorTypeXYZ);
    group({L, A, B}, m_CIE, VhColorTypeLab);
    return any;
}

void CSCFormatMatrixReader::Read(VhStream& stream)
{
    Reset();
    VhXStream text(&stream, false);
    std::vector<char> buffer(kLineSize);
    bool recognised = false;
    int32_t patches = 0;
    for (;;)
    {
        const int64_t before = text.Tell();
        const int32_t length = text.ReadLine(buffer.data(), kLineSize);
        // The end is recognised by a position that no longer moves, so an empty line does not stop
        // the loop.
        if (text.Tell() == before) break;
        const VhString line(buffer.data(), length);
        if (!recognised)
        {
            // Headings that name no complete group leave the search going. Once a group is found,
            // no further column line is read.
            if (length >= 2 && line[0] == '%') recognised = ReadColumnLine(line);
            continue;
        }
        // A comma is a decimal sign here, not a separator: "12,5;3,0" becomes "12.5 3.0".
        const VhVector values = ParseNumbers(line.ReplaceChar(';', ' ').ReplaceChar(',', '.'));
        // A line with too few numbers is skipped without using up a patch index, so the patches
        // stay gapless. Surplus numbers are ignored.
        if (values.GetSize() < m_ValueCount) continue;
        SetSample(patches++, values);
    }
    if (!recognised) return;
    if (patches == 0) VH_THROW_MSG(VhFormatErr, "CSC gamut text without patches");
    for (VhMatrix* block : {m_Device, m_CIE})
        if (block->GetCols() > patches) block->Resize(block->GetRows(), patches);
}

void CSCFormatMatrixReader::ReadFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    Read(file);
    file.Close();
}

void CSCFormatMatrixReader::ReadString(const VhString& text)
{
    VhBuffer buffer(text.CStr(), static_cast<uint32_t>(text.Length()));
    Read(buffer);
}

void CSCFormatMatrixReader::SetSample(int32_t i, const VhVector& line)
{
    auto store = [&](VhMatrix* block, std::initializer_list<Column> columns)
    {
        const int32_t rows = static_cast<int32_t>(columns.size());
        // Growing ahead avoids a resize per patch: patch 0 makes room for 10 columns, patch 10 for
        // 30. Read cuts off the spare columns at the end; a direct caller of SetSample has to do
        // so itself.
        if (i >= block->GetCols()) block->Resize(rows, 2 * i + 10);
        int32_t r = 0;
        // The row comes from the order of the list and the value from the named position, so the
        // file may hold its columns in any order.
        for (Column c : columns)
            block->GetRef(r++, i) = line.GetValue(m_Columns[c]);
    };
    if (m_Device->GetType() == VhColorTypeCMYK)
        store(m_Device, {Cyan, Magenta, Yellow, Black});
    else if (m_Device->GetType() == VhColorTypeRGB)
        store(m_Device, {Red, Green, Blue});
    if (m_CIE->GetType() == VhColorTypeLab)
        store(m_CIE, {L, A, B});
    else if (m_CIE->GetType() == VhColorTypeXYZ)
        store(m_CIE, {X, Y, Z});
}

CSCFormatMatrixWriter::CSCFormatMatrixWriter(const VhMatrix& device, const VhMatrix& cie)
    : m_Device(device), m_CIE(cie)
{
}

CSCFormatMatrixWriter::~CSCFormatMatrixWriter() = default;

void CSCFormatMatrixWriter::Write(VhStream& stream)
{
    VhMatrix d = m_Device;
    VhMatrix c = m_CIE;
    // The swap works on local copies, so the members stay as given and Write can be called again.
    if (VhIsCIEColorType(d.GetType()) && VhIsDeviceColorType(c.GetType())) std::swap(d, c);
    // The source is a separate copy because c is also the target of the conversion.
    if (VhIsSpectralColorType(c.GetType())) VhConvertColorMatrix(c, VhColorTypeLab, VhMatrix(c));

    const VhColorType deviceType = d.GetType();
    const VhColorType cieType = c.GetType();
    // Lab and XYZ are accepted in the device place too, so two colorimetric blocks can stand side
    // by side, as in "L;a;b;X;Y;Z".
    const bool writeDevice = deviceType == VhColorTypeCMYK || deviceType == VhColorTypeRGB ||
                             deviceType == VhColorTypeLab || deviceType == VhColorTypeXYZ;
    const bool writeCIE = cieType == VhColorTypeLab || cieType == VhColorTypeXYZ;
    if (!writeDevice && !writeCIE)
        VH_THROW_MSG(VhIndexError, ("a CSC gamut file holds no " + VhColorTypeName(deviceType) +
                                    " or " + VhColorTypeName(cieType) + " values")
                                       .CStr());
    // The column names follow from the type and the values from the rows. A CMYK block of three
    // rows would put values under the wrong names.
    for (const VhMatrix* block : {&d, &c})
        if ((block == &d ? writeDevice : writeCIE) &&
            block->GetRows() != VhColorTypeChannels(block->GetType()))
            VH_THROW_MSG(VhDimMismatch, VhString::Format("a %s block of %d rows",
                                                         VhColorTypeName(block->GetType()).CStr(),
                                                         block->GetRows())
                                            .CStr());
    if (writeDevice && writeCIE && d.GetCols() != c.GetCols())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("CSC blocks of %d and %d patches", d.GetCols(), c.GetCols()).CStr());

    auto put = [&](const VhString& text)
    {
        stream.Write(text.CStr(), static_cast<uint32_t>(text.Length()), nullptr);
        stream.Write(m_LineEnd, static_cast<uint32_t>(std::strlen(m_LineEnd)), nullptr);
    };
    put("% CSC gammut file");
    put("% Version: 2");
    put("");
    // The blank after '%' matters: ReadColumnLine drops the first piece, and without the blank
    // that would include the first name.
    VhString names = "% ";
    if (deviceType == VhColorTypeCMYK)
        names += "Cyan;Magenta;Yellow;Black";
    else if (deviceType == VhColorTypeRGB)
        names += "Red;Green;Blue";
    else if (deviceType == VhColorTypeLab)
        names += "L;a;b";
    else if (deviceType == VhColorTypeXYZ)
        names += "X;Y;Z";
    if (writeCIE)
    {
        if (writeDevice) names += ";";
        names += cieType == VhColorTypeLab ? "L;a;b" : "X;Y;Z";
    }
    put(names);

    const int32_t patches = writeDevice ? d.GetCols() : c.GetCols();
    for (int32_t i = 0; i < patches; ++i)
    {
        VhString line;
        if (writeDevice) AppendValues(line, d, i);
        if (writeCIE) AppendValues(line, c, i);
        put(line.Left(line.Length() - 1));
    }
}

void CSCFormatMatrixWriter::WriteFile(const VhFileSpec& spec)
{
    VhWriteChartText(spec, m_LineEnd, [this](VhStream& stream) { Write(stream); });
}

void CSCFormatMatrixWriter::WriteToString(VhString& out)
{
    out = VhChartText([this](VhStream& stream) { Write(stream); });
}
