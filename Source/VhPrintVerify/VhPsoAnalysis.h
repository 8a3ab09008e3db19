#pragma once

#include "VhPsoAnalysisBase.h"

#include <memory>
#include <vector>

// Turns one data-source folder of a print run or a proof remeasurement into PDF reports: finds
// the measurement folders, creates and loads the analysis, then writes and finishes its report.
// Owns the analyses it creates.
class VhPsoAnalysis
{
public:
    VhPsoAnalysis() = default;
    virtual ~VhPsoAnalysis() = default;
    VhPsoAnalysis(const VhPsoAnalysis&) = delete;
    VhPsoAnalysis& operator=(const VhPsoAnalysis&) = delete;

    // settings: a data-base text with "DataSrc", "RefWedge" and "ReportDir" (default the
    // documents folder; the report goes to its "PSO" sub-folder). A data source without
    // sub-folder, or without the colour-value (or, for a print run, tone-value) folder, is
    // VhArgErr naming the folder. The result is that of the analysis's load.
    virtual bool Run(const VhString& settings, const VhRefArray<VhTestWedge>& references,
                     bool proof);
    // A print analysis of the folder or, when it is itself a measurement folder, of its parent;
    // false for every missing folder. The report goes to the documents folder.
    virtual bool RunAuto(const VhString& settings, const VhRefArray<VhTestWedge>& references);
    virtual void WriteReports();
    virtual void FinishReports();

    const std::vector<std::unique_ptr<VhPsoAnalysisBase>>& GetAnalyses() const
    {
        return m_Analyses;
    }

private:
    std::vector<std::unique_ptr<VhPsoAnalysisBase>> m_Analyses;
};

// Whether a folder name (compared byte for byte) holds colour values: "CDV", "Werte", "Proof"
// or the global setting "PSODirNameCDV".
bool VhIsPsoCdvDirName(const VhString& name);
// Whether it holds tone values: "TVI", "Dichte" or the global setting "PSODirNameTVI".
bool VhIsPsoTviDirName(const VhString& name);
// Forgets the folder-name lists, so that the next test reads the global settings again.
void VhPsoResetDirNames();

// "<base>_<yyyymmdd>_<hh-mm-ss>.pdf" of the time given.
VhString VhPsoReportFileName(const VhString& base, const VhDateTime& time);
