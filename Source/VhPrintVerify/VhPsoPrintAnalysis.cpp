/*
 * Loads the measurement files of a print run and drives its report. Load reads the settings, then
 * the colour-value files, the reference with its aims, and last the tone-value files; the records,
 * sheet counts and aim curves it leaves in members are what WriteReport and its writers draw on,
 * so it has to succeed first. Sheet counts are kept per kind of file and joined on the title page.
 * BeginPage and EndPage put the logo and the footer on a page and restore the writer's options, so
 * page content is not affected.
 */
#include "VhPsoPrintAnalysis.h"

#include "VhApplication.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhEvaluateColors.h"
#include "VhFile.h"
#include "VhLanguage.h"
#include "VhLinearization.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhPsoToneValueText.h"
#include "VhSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// For a maximum, larger values fail; otherwise the limit is a minimum and smaller values fail.
struct PsoVariationLimit
{
    const char* name;
    double limit;
    bool isMaximum;
};

// The position is part of the interface: WriteSheetTables asks for 0 to 3 as the inks in C, M, Y,
// K order and for 7 as the percentage. Raising VariationLimitCount without adding an entry would
// still compile and leave a null name.
constexpr PsoVariationLimit kPsoVariationLimits[VhPsoPrintAnalysis::VariationLimitCount] = {
    {"Variation Cyan", 4, true},          {"Variation Magenta", 4, true},
    {"Variation Yellow", 5, true},        {"Variation Black", 4, true},
    {"Variation Halftones", 4, true},     {"Variation Grays", 4, true},
    {"Variation 68%, value < ", 2, true}, {"Variation 68%, percent", 68, false},
};

// The title page shows at most this many sheet rows per page.
constexpr int32_t kPsoSheetRowsPerPage = 47;

// Halved pixel size of the logo, taken from the first logo of the process.
struct PsoLogoSize
{
    // Separates "not read yet" from a real size, so the size is fixed once and kept until the
    // process ends.
    bool known = false;
    int32_t width = 0;
    int32_t height = 0;
};

PsoLogoSize& PsoLogo()
{
    static PsoLogoSize size;
    return size;
}

// Gives an empty string when there is no application or no preferences, so the footer can be
// written in either case.
VhString PsoPreference(const char* key)
{
    VhApplication* const application = VhGetApplication();
    VhDataBase* const preferences = application ? application->GetPreferences() : nullptr;
    return preferences ? preferences->GetString(key, VhString()) : VhString();
}

} // namespace

// The logo is optional: when the file is absent, cannot be opened as an image or fails to read,
// the page is written without it and no error reaches the caller.
void VhPsoDrawLogo(VhDocWriter* writer)
{
    const VhFileSpec logoFile("brel-logo.tif", VhFolderKindProgram);
    if (!VhSystem::FileExists(logoFile)) return;
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(logoFile), true);
    if (image.Get() == nullptr) return;
    try
    {
        image->Read(logoFile, nullptr);
    }
    catch (const VhError&)
    {
        return;
    }
    PsoLogoSize& size = PsoLogo();
    // Integer halves, so 301 by 100 pixels become 150 by 50. Later calls scale their image to this
    // first size even if the file has changed since.
    if (!size.known)
    {
        size = {true, image->GetWidth() / 2, image->GetHeight() / 2};
    }
    writer->SetY(writer->GetY() + 40);
    writer->BeginGraphic(size.width, size.height, -2, -4);
    writer->ImageFromPixMap(image.Get(), size.width, size.height, 0, 0, VhString());
    writer->EndGraphic(1);
    // Takes back the 40 added above, so that shift does not carry over into the text position.
    writer->SetY(writer->GetY() - 40);
}

VhPsoPrintAnalysis::VhPsoPrintAnalysis(const VhFileSpec& reportFile)
    : VhPsoAnalysisBase(reportFile, KindPrint)
{
    // Runs in the constructor body, when the members exist but hold no measurement data yet.
    PrepareWriter(this);
}

VhString VhPsoPrintAnalysis::GetVariationLimitName(int32_t index)
{
    if (index < 0 || index >= VariationLimitCount) VH_THROW(VhArgErr);
    return kPsoVariationLimits[index].name;
}

// Valid indexes are 0 to VariationLimitCount - 1; others throw VhArgErr instead of reading past
// the table.
VhPsoLimit VhPsoPrintAnalysis::GetVariationLimit(int32_t index)
{
    if (index < 0 || index >= VariationLimitCount) VH_THROW(VhArgErr);
    return {kPsoVariationLimits[index].limit, kPsoVariationLimits[index].isMaximum};
}

// Returns false when neither path is set, when both folders lack measurement files, or when no aim
// values were found for the colour files. Unreadable measurement files throw instead. A false
// return can leave records already loaded in the members.
bool VhPsoPrintAnalysis::Load(const VhString& settingsText,
                              const VhRefArray<VhTestWedge>& references)
{
    VhDataBase settings;
    settings.ReadFromText(settingsText);
    const VhString cdvPath = settings.GetString("CdvPath", VhString());
    const VhString tviPath = settings.GetString("TviPath", VhString());
    const VhString refWedge = settings.GetString("RefWedge", VhString());
    m_DataPath = VhFileSpec(settings.GetString("DataPath", VhString()));
    if (cdvPath.IsEmpty() && tviPath.IsEmpty()) return false;

    const std::vector<VhFileSpec> cdvFiles = cdvPath.IsEmpty()
                                                 ? std::vector<VhFileSpec>()
                                                 : VhPsoListMeasurementFolder(VhFileSpec(cdvPath));
    if (!cdvFiles.empty())
    {
        LoadColorValueFiles(cdvFiles);
        VhDataBase referenceSettings;
        // A wedge named in the settings wins over the one recorded in the first file. Its errors
        // reach the caller, while UseFileReference swallows them and shows failure through missing
        // aims.
        if (refWedge.IsEmpty())
            UseFileReference(cdvFiles.front(), references, referenceSettings);
        else
        {
            const VhObjectPtr<VhColorChart> chart(new VhColorChart(cdvFiles.front()), true);
            m_DeviceValues = chart->GetData(VhColorTypeCMYK);
            UseReference(refWedge, references, referenceSettings);
        }
        if (m_AimValues.GetCols() == 0) return false;
        // Must follow the choice of reference, which fills referenceSettings and m_DeviceValues;
        // the channel count is taken from the latter.
        LoadToneValueAims(referenceSettings);
    }
    const std::vector<VhFileSpec> tviFiles = tviPath.IsEmpty()
                                                 ? std::vector<VhFileSpec>()
                                                 : VhPsoListMeasurementFolder(VhFileSpec(tviPath));
    // Folders without measurement files leave nothing to analyse.
    if (cdvFiles.empty() && tviFiles.empty()) return false;
    if (!tviFiles.empty()) LoadToneValueFiles(tviFiles);
    return true;
}

// Takes device values and reference name from the same chart, so the aims are looked up for the
// wedge that was measured.
void VhPsoPrintAnalysis::UseFileReference(const VhFileSpec& file,
                                          const VhRefArray<VhTestWedge>& references,
                                          VhDataBase& settings)
{
    try
    {
        const VhObjectPtr<VhColorChart> chart(new VhColorChart(file), true);
        m_DeviceValues = chart->GetData(VhColorTypeCMYK);
        UseReference(chart->GetKeyword("USED_REFERENCE", VhString()), references, settings);
    }
    catch (const VhError&)
    {
        // The caller finds no aim values and gives up the load.
    }
}

// Replaces earlier records, one per file in file order. The first unreadable file ends the load
// with an error that carries its name and index.
void VhPsoPrintAnalysis::LoadColorValueFiles(const std::vector<VhFileSpec>& files)
{
    m_CdvRecords.assign(files.size(), PsoMeasurementRecord());
    m_CdvSheetFiles.clear();
    for (size_t i = 0; i < files.size(); ++i)
    {
        try
        {
            m_CdvRecords[i] = ReadMeasurementRecord(files[i]);
        }
        catch (const VhError& error)
        {
            VhPsoThrowFileError(error, files[i], int32_t(i));
        }
        VhPsoCountSheet(m_CdvSheetFiles, m_CdvRecords[i].second);
        m_CdvSheetCount = int32_t(m_CdvSheetFiles.size());
        // Comparing neighbours is enough to hold all files to one column count. With 54, 54 and 72
        // columns the third file throws, before statistics could pair columns of different wedges.
        if (i > 0 && m_CdvRecords[i].values.GetCols() != m_CdvRecords[i - 1].values.GetCols())
            VH_THROW_MSG(VhUnexpectedErr, "WedgeDimMismatch");
    }
}

void VhPsoPrintAnalysis::LoadToneValueFiles(const std::vector<VhFileSpec>& files)
{
    m_TviRecords.assign(files.size(), PsoMeasurementRecord());
    m_TviSheetFiles.clear();
    for (size_t i = 0; i < files.size(); ++i)
    {
        PsoMeasurementRecord& record = m_TviRecords[i];
        record.name = files[i].GetBaseName();
        // Page and sheet number come from the file name, not from the content: p goes to first, s
        // to second, the field by which sheets are counted.
        const VhPsoFileNumbers numbers = VhPsoParseFileNumbers(record.name);
        record.first = numbers.p;
        record.second = numbers.s;
        try
        {
            record.values = VhPsoReadToneValueText(VhReadWholeFile(files[i]));
        }
        catch (const VhError& error)
        {
            VhPsoThrowFileError(error, files[i], int32_t(i));
        }
        // Starts from the value already held, so reading these files can raise the highest number
        // but not lower it.
        m_MaxPrintNumber = std::max(m_MaxPrintNumber, numbers.p);
        VhPsoCountSheet(m_TviSheetFiles, numbers.s);
    }
}

void VhPsoPrintAnalysis::LoadToneValueAims(const VhDataBase& referenceSettings)
{
    // A typed chart tells its channel count; without a usable type the number of device value rows
    // stands in.
    int32_t channels = m_DeviceValues.GetType() ? VhColorTypeChannels(m_DeviceValues.GetType()) : 0;
    if (channels <= 0) channels = m_DeviceValues.GetRows();
    // The black maximum may rise by up to 3 points, most at 50 %.
    VhCurveLinearization blackAllowance;
    // The curve is 0 at both ends and peaks at 0.5. Scaled by 3 below, it adds about 3 points at a
    // nominal 50 and about nothing at 0 and 100.
    blackAllowance.Fit(VhVector(3, 0, 0.0, 0.5, 1.0), VhVector(3, 0, 0.0, 1.0, 0.0),
                       VhCurveLinearization::FitSmoothSpline, VhCurveLinearization::FittedSamples);
    for (int32_t c = 0; c < channels; ++c)
    {
        // A channel's own entry, such as TVI_3, goes before the common TVI. With neither, the
        // channel is skipped and its curves stay unset here.
        const VhString text = referenceSettings.GetString(
            VhString::Format("TVI_%d", c), referenceSettings.GetString("TVI", VhString()));
        if (text.IsEmpty()) continue;
        // The order of the blocks is fixed: optimum, maximum, minimum. All three are read below,
        // so the parser has to deliver at least three.
        const std::vector<VhPsoToneValueAim> blocks = VhPsoParseToneValueAims(text);
        m_TviOptimum.SetChannel(c, blocks[0].nominal, blocks[0].increase);
        VhVector maximum = blocks[1].increase;
        // Channel 3 is black in CMYK order. Nominal values are per cent, hence the division by 100
        // for a curve defined on 0 to 1.
        if (c == 3)
            for (int32_t i = 0; i < maximum.GetSize(); ++i)
                maximum[i] += 3 * blackAllowance.Evaluate(blocks[1].nominal[i] / 100);
        m_TviMaximum.SetChannel(c, blocks[1].nominal, maximum);
        m_TviMinimum.SetChannel(c, blocks[2].nominal, blocks[2].increase);
    }
}

// Expects the range as start and count and refuses other sizes. The names and title passed in are
// ignored in favour of the run's sheets. With 14 sheets, the range 12, 2 goes on to the base class
// as 12, 2, 14. The order of m_CdvSheetFiles must match that of the statistics, or headings and
// values would drift apart.
bool VhPsoPrintAnalysis::WriteHeaderRow(const std::vector<int32_t>& range,
                                        const std::vector<VhString>&, const VhString&,
                                        const VhString& lastCell)
{
    if (range.size() != 2) return false;
    std::vector<VhString> sheets;
    for (const auto& entry : m_CdvSheetFiles)
        sheets.push_back(VhString::Format("%d", entry.first));
    std::vector<int32_t> withTotal = range;
    withTotal.push_back(int32_t(m_CdvSheetFiles.size()));
    return VhPsoAnalysisBase::WriteHeaderRow(withTotal, sheets, "Print Run", lastCell);
}

void VhPsoPrintAnalysis::BeginPage(VhDocWriter* writer, int32_t)
{
    writer->SaveState();
    writer->SetOption("Font", "sans-serif");
    VhPsoDrawLogo(writer);
    writer->RestoreState();
}

void VhPsoPrintAnalysis::EndPage(VhDocWriter* writer, int32_t page)
{
    // The footer is limited to PDF output; both the file kind and the writer itself have to agree.
    if (m_ReportFile.GetFileKind() != 12 || !writer->CastTo("VhPDFWriter")) return;
    const double bottom = writer->GetOption("BottomMargin", "50").ToDouble();
    const VhDateTime today = VhPsoNow();
    writer->SaveState();
    writer->SetOption("Font", "sans-serif");
    writer->SetOption("TextSize", "8");
    // Positions hang on the bottom margin: with the default of 50 the separator is set at 90 and
    // the page number at 40.
    writer->SetY(bottom + 40);
    writer->Cmd("Separator", VhString());
    writer->SetOption("Align", "Left");
    writer->Text(
        VhString::Format("Brel Evaluation: %04d-%02d-%02d", today.year, today.month, today.day));
    writer->SetOption("Align", "Center");
    writer->Text(PsoPreference("PSO/Company"));
    writer->SetOption("Align", "Right");
    writer->Text(PsoPreference("PSO/PrintingUnit"));
    writer->SetOption("Align", "Center");
    writer->SetY(bottom - 10);
    writer->SetOption("TextSize", "10");
    // Page indexes start at 0, so the first page prints as 1.
    writer->Text(VhString::Format("- %d -", page + 1));
    writer->RestoreState();
}

// Expects a successful Load. The tone-value table and charts get the same three curves, so their
// limits agree.
void VhPsoPrintAnalysis::WriteReport()
{
    WriteTitlePage();
    WriteColorValues();
    WriteTVIEvaluation();
    WriteTVITable(m_TviMaximum, m_TviOptimum, m_TviMinimum);
    WriteTVICharts(m_TviMaximum, m_TviOptimum, m_TviMinimum);
    WriteVPRPageAverages();
}

void VhPsoPrintAnalysis::WriteTitlePage()
{
    VhDocWriter* const w = m_Writer;
    w->SaveState();
    VhPsoDrawLogo(w);
    w->NewLine();
    w->SetOption("Align", "Center");
    w->Heading(VhTranslateText("PSO Evaluation"), true, true, false);
    w->SetOption("Align", "Left");
    w->SaveState();
    w->SetOption("Bold", "1");
    w->SetOption("TextSize", "14");
    w->Text("Used reference:\n");
    w->SetOption("Bold", "0");
    w->SetOption("TextSize", "10");
    w->Text(m_ReferenceName);
    w->NewLine();
    w->SetOption("Bold", "1");
    w->SetOption("TextSize", "14");
    w->NewLine();
    w->Text("Evaluated Measurement Data:\n");
    w->RestoreState();

    // Rows pair the two kinds of files by sheet: the colour-value sheets first, then the sheets
    // that only have tone-value files.
    std::vector<int32_t> sheets;
    for (const auto& entry : m_CdvSheetFiles)
        sheets.push_back(entry.first);
    // Colour sheets 1 and 2 with tone-value sheets 2 and 3 give rows 1, 2 and 3, without repeating
    // sheet 2.
    for (const auto& entry : m_TviSheetFiles)
        if (std::find(sheets.begin(), sheets.end(), entry.first) == sheets.end())
            sheets.push_back(entry.first);
    // A sheet without files of one kind gets an empty cell rather than a zero.
    const auto countOf = [](const VhPsoSheetCounts& counts, int32_t sheet)
    {
        for (const auto& entry : counts)
            if (entry.first == sheet) return VhString::Format("%d", entry.second);
        return VhString();
    };

    w->SetOption("CellWidths", "160 160 160");
    w->BeginTable(3);
    w->SetOption("TextSize", "8");
    w->SetOption("Font", "Courier");
    w->SetOption("TableCellHeight", "12");
    w->SetOption("CellAlign", "Center");
    w->SetOption("Bold", "1");
    for (const char* header : {"Sheet", "Color Value Measurements", "TVI Measurements"})
        w->ColoredTableCell(VhTranslateText(header), VhVector(), VhPsoHeaderBackground());
    w->SetOption("Bold", "0");
    int32_t rowsOnPage = 0;
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        w->TableCell(VhString::Format("%d", sheets[i]));
        w->TableCell(countOf(m_CdvSheetFiles, sheets[i]));
        w->TableCell(countOf(m_TviSheetFiles, sheets[i]));
        // Leaves before the page check, so exactly 47 sheets do not start an empty page; with 48
        // the last row moves to a new one. Continued tables carry no heading row.
        if (i + 1 == sheets.size()) break;
        if (++rowsOnPage == kPsoSheetRowsPerPage)
        {
            w->EndTable();
            w->NewPage(-1);
            rowsOnPage = 0;
            w->BeginTable(3);
        }
    }
    w->EndTable();
    // The totals form a separate table with the same widths. They count files, not sheets.
    w->BeginTable(3);
    w->TableCell(VhString());
    w->TableCell(VhString::Format("%d", int32_t(m_CdvRecords.size())));
    w->TableCell(VhString::Format("%d", int32_t(m_TviRecords.size())));
    w->EndTable();
    w->RestoreState();
    w->NewLine();

    w->SaveState();
    w->SetOption("Bold", "1");
    w->SetOption("TextSize", "14");
    w->Text("Evaluation Limits:\n");
    w->RestoreState();
    // Just names and limit values are passed on, without the flag that tells a maximum from a
    // minimum.
    std::vector<std::pair<VhString, double>> variations;
    for (int32_t i = 0; i < VariationLimitCount; ++i)
        variations.emplace_back(GetVariationLimitName(i), GetVariationLimit(i).limit);
    WriteRequirementTables("Requirements ISO 12647-2", VhEvaluatePrint, variations);
    w->NewPage(-1);
}
