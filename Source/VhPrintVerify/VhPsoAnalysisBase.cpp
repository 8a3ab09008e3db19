/*
 * Holds what the PSO print and proof analyses share, from measurement files to report cells. File
 * names yield sheet numbers, charts become Lab values, UseReference computes aim values for
 * m_DeviceValues, and the table methods write results through m_Writer. The constructor creates
 * that writer, PrepareWriter begins the document, and Finish saves it and gives the writer up. The
 * table methods do not test the writer for null, so they belong between those last two calls. Free
 * functions supply colours, file lists and a clock that can be replaced.
 */
#include "VhPsoAnalysisBase.h"

#include "VhBuildColorModel.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDocWriter.h"
#include "VhEvaluateColors.h"
#include "VhIterateDir.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const char* const kPsoValueFormat = "%7.2f";

// Digits of a name part after its letter, up to a '['; -1 when there are none.
int32_t ParsePsoPartNumber(const VhString& part)
{
    // For "P12[3]" the bracket is at index 3, so Mid(1, 2) yields 12. "P" and "P[3]" leave no
    // digits and give -1, as does a word such as "Print", whose second character is not a digit.
    int32_t end = part.FindChar('[');
    if (end < 0) end = part.Length();
    const VhString digits = part.Mid(1, end - 1);
    if (digits.IsEmpty() || digits.CStr()[0] < '0' || digits.CStr()[0] > '9') return -1;
    return digits.ToLong();
}

void WritePsoColorCell(VhDocWriter* writer, const VhString& text, const VhVector& background)
{
    writer->ColoredTableCell(text, VhVector(), background);
}

struct PsoSolidTone
{
    const char* name;
    double c, m, y, k;
};

constexpr PsoSolidTone kPsoSolidTones[] = {
    {"Cyan", 100, 0, 0, 0},   {"Magenta", 0, 100, 0, 0}, {"Yellow", 0, 0, 100, 0},
    {"Black", 0, 0, 0, 100},  {"Red", 0, 100, 100, 0},   {"Green", 100, 0, 100, 0},
    {"Blue", 100, 100, 0, 0}, {"Paper", 0, 0, 0, 0},
};

// Lab of a colour block; spectra are converted, Lab and other data kept as they are.
VhMatrix PsoColorValuesAsLab(const VhMatrix& values)
{
    if (values.GetCols() == 0 || !VhIsSpectralColorType(values.GetType())) return values;
    return VhConvertColorMatrix(VhColorTypeLab, values);
}
} // namespace

// Splits at underscores and reads the parts from the end, so the last part with each letter
// decides. "PSO_P2_S5" gives s = 5, then p = 2, and "PSO" no longer counts. A last P part without
// digits still settles p as -1; a letter that does not occur leaves its number at the default.
VhPsoFileNumbers VhPsoParseFileNumbers(const VhString& baseName)
{
    std::vector<VhString> parts;
    int32_t start = 0;
    for (;;)
    {
        const int32_t next = baseName.FindChar('_', start);
        parts.push_back(baseName.Mid(start, next < 0 ? -1 : next - start));
        if (next < 0) break;
        start = next + 1;
    }
    VhPsoFileNumbers numbers;
    bool haveP = false, haveS = false;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    {
        const char first = it->IsEmpty() ? 0 : it->CStr()[0];
        if (first == 'P' && !haveP)
        {
            numbers.p = ParsePsoPartNumber(*it);
            haveP = true;
        }
        else if (first == 'S' && !haveS)
        {
            numbers.s = ParsePsoPartNumber(*it);
            haveS = true;
        }
    }
    return numbers;
}

std::vector<VhFileSpec> VhPsoListMeasurementFolder(const VhFileSpec& folder)
{
    VhIterateDirGetFiles listing;
    listing.Iterate(folder, 1, false);
    listing.SortFiles(true, true, true);
    std::vector<VhFileSpec> files;
    for (int32_t i = 0; i < listing.GetFileCount(); ++i)
        files.push_back(listing.GetFile(i));
    return files;
}

// The linear search keeps the sheets in the order of their first appearance: 3, 5, 3 gives (3, 2)
// and (5, 1).
void VhPsoCountSheet(VhPsoSheetCounts& counts, int32_t sheet)
{
    for (auto& entry : counts)
        if (entry.first == sheet)
        {
            ++entry.second;
            return;
        }
    counts.emplace_back(sheet, 1);
}

VhVector VhPsoHeaderBackground()
{
    return VhVector(3, VhColorTypeRGB, 224, 224, 224);
}

VhVector VhPsoInformationBackground()
{
    return VhVector(3, VhColorTypeRGB, 255, 240, 220);
}

VhVector VhPsoPassColor()
{
    return VhVector(3, VhColorTypeRGB, 0, 127, 0);
}

VhVector VhPsoFailColor()
{
    return VhVector(3, VhColorTypeRGB, 255, 0, 0);
}

// One gray patch is enough to return the result, which belongs to the whole evaluation and not to
// that patch. Without one, NaN stands for "no value", and WriteJudgedCell prints it as "--".
double VhPsoGrayHueDeviation(const VhEvaluateColors& evaluation, const VhMatrix& device)
{
    for (int32_t i = 0; i < device.GetCols(); ++i)
        if (evaluation.GetPatchFlags(i) & VhEvalPatchGray)
            return evaluation.GetResult(VhEvaluateColors::RowGrayHue);
    return std::numeric_limits<double>::quiet_NaN();
}

namespace
{
std::function<VhDateTime()>& PsoClock()
{
    static std::function<VhDateTime()> clock;
    return clock;
}
} // namespace

VhDateTime VhPsoNow()
{
    return PsoClock() ? PsoClock()() : VhDateTime::Now();
}

// Returns the clock it replaces, so that the caller can put it back. An empty function brings back
// the system time, as VhPsoNow then asks VhDateTime.
std::function<VhDateTime()> VhPsoSetClock(std::function<VhDateTime()> clock)
{
    std::function<VhDateTime()> previous = std::move(PsoClock());
    PsoClock() = std::move(clock);
    return previous;
}

void VhPsoThrowFileError(const VhError& error, const VhFileSpec& file, int32_t index)
{
    const VhString text = VhString::Format("File %s (Number %d)",
                                           VhFileSpec::ToSlashes(file.GetPath()).CStr(), index);
    throw VhError(error.GetCode(), text.CStr(), __FILE__, __LINE__);
}

// The report file's kind picks the writer. PrepareWriter, Finish and the destructor allow for a
// null writer.
VhPsoAnalysisBase::VhPsoAnalysisBase(const VhFileSpec& reportFile, int32_t kind)
    : m_AnalysisKind(kind), m_ReportFile(reportFile)
{
    m_Writer = CreateDocWriter(m_ReportFile.GetFileKind());
}

VhPsoAnalysisBase::~VhPsoAnalysisBase()
{
    // An analysis dropped before Finish must not keep its writer alive.
    if (m_Writer) m_Writer->Release();
}

void VhPsoAnalysisBase::PrepareWriter(VhDocWriterCallback* callback)
{
    if (!m_Writer) return;
    m_Writer->Begin();
    m_Writer->SetCallback(callback);
    m_Writer->SetOption("Font", "Helvetica");
    m_Writer->SetOption("Bookmarks", "1");
}

void VhPsoAnalysisBase::Finish()
{
    if (!m_Writer) return;
    // The local pointer takes over the reference held by m_Writer, which is cleared at once. If
    // End or Save throws, the pointer releases the writer and the destructor finds nothing to
    // release a second time. Another call to Finish returns at the test above.
    VhObjectPtr<VhDocWriter> writer(m_Writer, true);
    m_Writer = nullptr;
    writer->End();
    writer->Save(m_ReportFile);
    writer = VhObjectPtr<VhDocWriter>();
    VhSystem::ShellOpen(m_ReportFile);
}

// Leaves the border option at 1, whatever it was before, so a caller that wants 0 has to set it
// again.
void VhPsoAnalysisBase::WriteSpacerCell()
{
    m_Writer->SetOption("TableCellBorderH", "0");
    m_Writer->TableCell(VhString());
    m_Writer->SetOption("TableCellBorderH", "1");
}

// NaN has to be caught first: ordering comparisons with it are false, so callers pass fails =
// false and it would appear in the pass colour.
void VhPsoAnalysisBase::WriteJudgedCell(double value, bool fails)
{
    if (std::isnan(value))
    {
        m_Writer->ColoredTableCell("--", VhVector(), m_RowBackground);
        return;
    }
    m_Writer->ColoredTableCell(VhString::Format(kPsoValueFormat, value),
                               fails ? VhPsoFailColor() : VhPsoPassColor(), m_RowBackground);
}

// range is {start, count, total}: {10, 10, 14} writes headers 10 to 13. A range of another size
// returns false before a cell is written, whereas an index outside headers throws in the middle of
// the row. The first cell and the headers are translated, the last cell is written as given.
bool VhPsoAnalysisBase::WriteHeaderRow(const std::vector<int32_t>& range,
                                       const std::vector<VhString>& headers,
                                       const VhString& firstCell, const VhString& lastCell)
{
    if (range.size() != 3) return false;
    const int32_t start = range[0];
    const int32_t end = std::min(start + range[1], range[2]);
    m_Writer->SaveState();
    m_Writer->SetOption("Bold", "1");
    if (!firstCell.IsEmpty())
    {
        m_Writer->SetOption("CellAlign", "Left");
        m_Writer->ColoredTableCell(VhTranslateText(firstCell), VhVector(), VhPsoHeaderBackground());
    }
    m_Writer->SetOption("CellAlign", "Center");
    for (int32_t i = start; i < end; ++i)
    {
        if (i < 0 || size_t(i) >= headers.size()) VH_THROW(VhIndexError);
        m_Writer->ColoredTableCell(VhTranslateText(headers[size_t(i)]), VhVector(),
                                   VhPsoHeaderBackground());
    }
    if (!lastCell.IsEmpty())
    {
        WriteSpacerCell();
        m_Writer->ColoredTableCell(lastCell, VhVector(), VhPsoHeaderBackground());
    }
    m_Writer->RestoreState();
    return true;
}

// Takes {start, count} and ignores further entries, so the range given to WriteHeaderRow fits here
// as well. A negative start only drops cells: {-2, 5} writes values 0 to 2. A value equal to the
// tolerance passes. A null mean leaves out both the spacer and the mean cell.
bool VhPsoAnalysisBase::WriteValueCells(const std::vector<int32_t>& range, const VhVector& values,
                                        double tolerance, const double* mean)
{
    if (range.size() < 2) VH_THROW(VhIndexError);
    const int32_t start = std::max(range[0], 0);
    const int32_t end = std::min(range[0] + range[1], values.GetSize());
    m_Writer->SetOption("CellAlign", "Center");
    for (int32_t i = start; i < end; ++i)
        WriteJudgedCell(values[i], values[i] > tolerance);
    if (mean)
    {
        WriteSpacerCell();
        WriteJudgedCell(*mean, *mean > tolerance);
    }
    return true;
}

// Accepts a range of exactly two entries and returns false for others, where WriteValueCells
// throws if there are too few. limit.isMaximum selects the side: with a limit of 3, 3.5 fails as a
// maximum and 2.5 as a minimum, while 3 passes both ways.
bool VhPsoAnalysisBase::WriteLimitCells(const std::vector<int32_t>& range,
                                        const std::vector<double>& values, const VhPsoLimit& limit,
                                        const double* mean)
{
    if (range.size() != 2) return false;
    const auto fails = [&limit](double value)
    { return limit.isMaximum ? value > limit.limit : value < limit.limit; };
    const int32_t start = std::max(range[0], 0);
    // Added in 64 bits, so that a start of 10 with a huge count is cut to the number of values and
    // does not overflow.
    const int32_t end = std::min<int64_t>(int64_t(range[0]) + range[1], int64_t(values.size()));
    m_Writer->SetOption("CellAlign", "Center");
    for (int32_t i = start; i < end; ++i)
        WriteJudgedCell(values[size_t(i)], fails(values[size_t(i)]));
    if (mean)
    {
        WriteSpacerCell();
        WriteJudgedCell(*mean, fails(*mean));
    }
    return true;
}

// Writes two tables, one under the other. In the second, three columns of 40 make up the 120 of a
// column in the first, so each group heading stands over its L*, a* and b*. Aim values appear only
// once m_AimValues has been filled, which UseReference does.
void VhPsoAnalysisBase::WriteSolidToneTable(const std::vector<VhMatrix>& measured)
{
    VhDocWriter* const w = m_Writer;
    w->SaveState();
    w->SetOption("CellWidths", "120 120 120");
    w->BeginTable(3);
    w->SetOption("TableCellHeight", "11");
    w->SetOption("TextSize", "8");
    w->SetOption("Font", "Courier");
    w->SetOption("Bold", "1");
    w->TableCell(VhString());
    w->ColoredTableCell(VhTranslateText("Aim Values"), VhVector(), VhPsoHeaderBackground());
    w->ColoredTableCell(VhTranslateText("Measured Values"), VhVector(), VhPsoHeaderBackground());
    w->EndTable();

    w->SetOption("CellWidths", "120 40 40 40 40 40 40");
    w->BeginTable(7);
    w->SetOption("TableCellHeight", "11");
    w->ColoredTableCell(VhTranslateText("Solid Tone"), VhVector(), VhPsoHeaderBackground());
    for (int32_t group = 0; group < 2; ++group)
        for (const char* channel : {"L*", "a*", "b*"})
        {
            w->SetOption("TableCellBorderH", channel[0] == 'b' ? "1" : "0");
            w->ColoredTableCell(channel, VhVector(), VhPsoHeaderBackground());
        }
    w->SetOption("Bold", "0");
    w->SaveState();

    // A measurement of another wedge has no patch to pair with the solids; it stays out.
    VhRefArray<VhMatrix> files;
    for (const VhMatrix& m : measured)
        if (m.GetCols() == m_DeviceValues.GetCols() && m.GetRows() >= 3) files.Append(m);
    // With no matching file the average stays an empty matrix, and writeColumn then writes blank
    // cells for it.
    const VhMatrix average =
        files.GetCount() > 0 ? VhAveraging(0).AverageMatrices(files) : VhMatrix();
    // Writes three cells in any case, blank where the patch or row is missing; fewer would shift
    // the cells that follow in the 7-column table.
    const auto writeColumn = [w](const VhMatrix& m, int32_t patch)
    {
        for (int32_t row = 0; row < 3; ++row)
            w->TableCell(patch >= 0 && patch < m.GetCols() && row < m.GetRows()
                             ? VhString::Format(kPsoValueFormat, m(row, patch))
                             : VhString());
    };
    for (const PsoSolidTone& solid : kPsoSolidTones)
    {
        const VhVector device(4, VhColorTypeCMYK, solid.c, solid.m, solid.y, solid.k);
        // Takes the nearest patch, not necessarily an exact one, so a wedge without the full solid
        // shows the closest it has. The name cell's background comes from that patch's device
        // values, not from its measurement.
        const int32_t patch = VhFindNearestColumn(m_DeviceValues, device);
        const VhVector background =
            patch >= 0 ? VhConvertColor(VhColorTypeRGB, m_DeviceValues.GetColumn(patch))
                       : VhVector();
        w->ColoredTableCell(VhTranslateText(solid.name), VhVector(), background);
        writeColumn(m_AimValues, patch);
        writeColumn(average, patch);
    }
    w->RestoreState();
    w->EndTable();
    w->RestoreState();
}

// m_DeviceValues must be filled beforehand: the model built from the reference's device and colour
// values is applied to them, so the reference need not have the same patches as this wedge. The
// first reference with the name is used. Without a match, settings and members stay unchanged and
// no error is raised.
void VhPsoAnalysisBase::UseReference(const VhString& name,
                                     const VhRefArray<VhTestWedge>& references,
                                     VhDataBase& settings)
{
    for (int32_t i = 0; i < references.GetCount(); ++i)
    {
        const VhTestWedge& reference = references.PeekAt(i);
        if (reference.name.Compare(name) != 0) continue;
        settings = reference.settings;
        const VhObjectPtr<VhTrafo> model(VhBuildColorModel(reference.deviceValues,
                                                           reference.referenceValues,
                                                           1 | VhModelKeepSpectra, nullptr),
                                         true);
        // When this throws, settings has already been replaced, while m_AimValues and
        // m_ReferenceName still hold their earlier values.
        if (model.Get() == nullptr) VH_THROW(VhPtrInvalid);
        m_AimValues = PsoColorValuesAsLab(model->ApplyMatrix(m_DeviceValues));
        m_ReferenceName = name;
        return;
    }
}

// "Job_P3_S2" gives first = 3 and second = 2 for a print, but first = 2 and second = 0 for a
// proof, where the P number is not used. Print files also raise m_MaxPrintNumber; a name whose
// number is -1 does not lower it.
PsoMeasurementRecord VhPsoAnalysisBase::ReadMeasurementRecord(const VhFileSpec& file)
{
    const VhObjectPtr<VhColorChart> chart(new VhColorChart(file), true);
    PsoMeasurementRecord record;
    record.values = PsoColorValuesAsLab(chart->GetData(VhColorClassCIE));
    const VhPsoFileNumbers numbers = VhPsoParseFileNumbers(file.GetBaseName());
    if (m_AnalysisKind == KindProof)
    {
        record.first = numbers.s;
        record.second = 0;
    }
    else
    {
        record.first = numbers.p;
        record.second = numbers.s;
        m_MaxPrintNumber = std::max(m_MaxPrintNumber, numbers.p);
    }
    record.name = file.GetBaseName();
    return record;
}

// The first table takes its four limits from the given method and appends the variations. The
// second shows the proof tolerances for the two hue rows, whatever the method, and is marked as
// information only.
void VhPsoAnalysisBase::WriteRequirementTables(
    const char* heading, int32_t method, const std::vector<std::pair<VhString, double>>& variations)
{
    VhDocWriter* const w = m_Writer;
    const VhEvaluateColors limits(method);
    const VhEvaluateColors proof(VhEvaluateProof);
    w->SaveState();
    w->SetOption("CellWidths", "160 40");
    w->BeginTable(2);
    w->SetOption("TextSize", "8");
    w->SetOption("Font", "Courier");
    w->SetOption("TableCellHeight", "12");
    w->SetOption("Bold", "1");
    w->SetOption("CellAlign", "Left");
    WritePsoColorCell(w, VhTranslateText(heading), VhPsoHeaderBackground());
    w->SetOption("CellAlign", "Center");
    WritePsoColorCell(w, VhTranslateText("Max"), VhPsoHeaderBackground());
    w->SetOption("Bold", "0");
    for (int32_t row = 0; row < 4; ++row)
    {
        w->SetOption("CellAlign", "Left");
        w->TableCell(VhTranslateText(VhEvaluateColors::GetRowName(row)));
        w->SetOption("CellAlign", "Center");
        w->TableCell(VhString::Format(kPsoValueFormat, limits.GetTolerance(row)));
    }
    for (const auto& variation : variations)
    {
        WritePsoColorCell(w, VhTranslateText(variation.first), VhPsoInformationBackground());
        WritePsoColorCell(w, VhString::Format(kPsoValueFormat, variation.second),
                          VhPsoInformationBackground());
    }
    w->EndTable();
    w->NewLine();

    w->BeginTable(2);
    w->SetOption("TableCellHeight", "12");
    w->SetOption("Bold", "1");
    w->SetOption("CellAlign", "Left");
    WritePsoColorCell(w, VhTranslateText("For Information Purposes only!"),
                      VhPsoInformationBackground());
    w->SetOption("CellAlign", "Center");
    WritePsoColorCell(w, VhTranslateText("Max"), VhPsoInformationBackground());
    w->SetOption("Bold", "0");
    for (int32_t row : {VhEvaluateColors::RowSolidHue, VhEvaluateColors::RowGrayHue})
    {
        w->SetOption("CellAlign", "Left");
        WritePsoColorCell(w, VhTranslateText(VhEvaluateColors::GetRowName(row)),
                          VhPsoInformationBackground());
        w->SetOption("CellAlign", "Center");
        WritePsoColorCell(w, VhString::Format(kPsoValueFormat, proof.GetTolerance(row)),
                          VhPsoInformationBackground());
    }
    w->EndTable();
    w->RestoreState();
}
