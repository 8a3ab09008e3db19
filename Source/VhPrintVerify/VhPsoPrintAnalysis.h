#pragma once

#include "VhDocWriter.h"
#include "VhPsoAnalysisBase.h"
#include "VhToneValueCurves.h"

#include <vector>

struct ColorRunStatistics;

// The analysis of a print run: colour-value and tone-value measurements of the sheets, judged
// against the reference wedge's aims. Its report has the institute's logo above every page and
// the evaluation date, company, printing unit and page number below.
class VhPsoPrintAnalysis : public VhPsoAnalysisBase, public VhDocWriterCallback
{
public:
    static constexpr int32_t VariationLimitCount = 8;

    explicit VhPsoPrintAnalysis(const VhFileSpec& reportFile);

    // settings: "CdvPath", "TviPath", "RefWedge", "DataPath".
    bool Load(const VhString& settings, const VhRefArray<VhTestWedge>& references) override;
    void WriteReport() override;
    // Headers are the sheet numbers; range [start, count].
    bool WriteHeaderRow(const std::vector<int32_t>& range, const std::vector<VhString>& headers,
                        const VhString& firstCell, const VhString& lastCell) override;
    // Errors of the file or the reference leave the aim values empty.
    void UseFileReference(const VhFileSpec& file, const VhRefArray<VhTestWedge>& references,
                          VhDataBase& settings) override;

    void LoadColorValueFiles(const std::vector<VhFileSpec>& files);
    void LoadToneValueFiles(const std::vector<VhFileSpec>& files);
    // The optimum, maximum and minimum increase of each channel from "TVI_<channel>" or "TVI".
    void LoadToneValueAims(const VhDataBase& referenceSettings);

    void WriteTitlePage();
    // The colour statistics over the sheets of the run and the tables of the run's values.
    void WriteColorValues();
    // The 50 % tone value increase of every channel over the run against the fixed tolerances.
    void WriteTVIEvaluation();
    // Per channel and sheet the averaged increase of each patch, then the reference's curves.
    void WriteTVITable(const VhToneValueCurves& maximum, const VhToneValueCurves& optimum,
                       const VhToneValueCurves& minimum);
    // One chart per channel: the reference's curves and one measured curve per sheet.
    void WriteTVICharts(const VhToneValueCurves& maximum, const VhToneValueCurves& optimum,
                        const VhToneValueCurves& minimum);
    // Bar charts of the clipped average increase of every VPR page at 40, 50 and 70 %.
    void WriteVPRPageAverages();
    // The clipped average of the channel's column over the sheet's tone-value files; empty when
    // the sheet has none.
    VhVector SheetCurve(int32_t channel, int32_t sheet) const;

    // Index 8 or more is VhArgErr.
    static VhString GetVariationLimitName(int32_t index);
    static VhPsoLimit GetVariationLimit(int32_t index);

    void BeginPage(VhDocWriter* writer, int32_t page) override;
    void EndPage(VhDocWriter* writer, int32_t page) override;

    const std::vector<PsoMeasurementRecord>& GetCdvRecords() const { return m_CdvRecords; }
    const std::vector<PsoMeasurementRecord>& GetTviRecords() const { return m_TviRecords; }
    const VhPsoSheetCounts& GetCdvSheetFiles() const { return m_CdvSheetFiles; }
    const VhPsoSheetCounts& GetTviSheetFiles() const { return m_TviSheetFiles; }
    const VhToneValueCurves& GetTviMaximum() const { return m_TviMaximum; }
    const VhToneValueCurves& GetTviOptimum() const { return m_TviOptimum; }
    const VhToneValueCurves& GetTviMinimum() const { return m_TviMinimum; }

private:
    void WriteSheetTables(const ColorRunStatistics& statistics);
    void WriteSolidResultTable(const ColorRunStatistics& statistics);
    void WritePatchTables(const ColorRunStatistics& statistics);
    void WriteColorSpacePage(const ColorRunStatistics& statistics);
    void WriteRunChart(const ColorRunStatistics& statistics);
    void WritePageBarCharts(const ColorRunStatistics& statistics);
    void WriteDeviationCharts(const ColorRunStatistics& statistics);
    std::vector<PsoMeasurementRecord> m_TviRecords;
    std::vector<PsoMeasurementRecord> m_CdvRecords;
    VhToneValueCurves m_TviMaximum;
    VhToneValueCurves m_TviOptimum;
    VhToneValueCurves m_TviMinimum;
    VhPsoSheetCounts m_CdvSheetFiles;
    VhPsoSheetCounts m_TviSheetFiles;
};

// Statistics of a channel's 50 % tone value increase over a run: clipped mean, extremes,
// population standard deviation and the clipped average of the squared differences from the
// clipped mean (the variation, no root taken). All 0 without values.
struct VhPsoToneValueStatistics
{
    double mean = 0;
    double minimum = 0;
    double maximum = 0;
    double deviation = 0;
    double variation = 0;
};
VhPsoToneValueStatistics VhPsoComputeToneValueStatistics(const std::vector<double>& values);

// The institute's logo ("brel-logo.tif" in the program folder) at half its pixel size, 40 points
// above the current line; nothing when the file is missing or unreadable.
void VhPsoDrawLogo(VhDocWriter* writer);

// A chart's 500 x 375 plot in a new area: grey background, both axes, 8-point text.
void VhPsoBeginPlot(VhDocWriter* writer);
