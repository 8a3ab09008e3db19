/*
 * Finds the measurement folders of a PSO job by their names, creates a print or proof analysis for
 * them and drives the analyses to finished reports. Run throws when a folder is missing, RunAuto
 * returns false; both hand the analysis a newly built settings text and keep it in m_Analyses.
 * WriteReports has to come before FinishReports. The recognised folder names live in two lists
 * shared by the whole process, filled on first use and guarded by one mutex.
 */
#include "VhPsoAnalysis.h"

#include "VhGlobalData.h"
#include "VhIterateDir.h"
#include "VhLanguage.h"
#include "VhPsoPrintAnalysis.h"
#include "VhPsoProofAnalysis.h"
#include "VhSystem.h"

#include <algorithm>
#include <mutex>

namespace
{
struct PsoDirNameList
{
    std::vector<VhString> names;
    bool filled = false;
};

std::mutex& PsoDirNameMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared list, so the caller must hold PsoDirNameMutex for as long as
// it uses it.
PsoDirNameList& PsoDirNames(bool tvi)
{
    static PsoDirNameList cdv, tviList;
    return tvi ? tviList : cdv;
}

// Holds the lock during the comparison too, because a reset on another thread could otherwise
// replace the list in the middle of the search. The mutex is not recursive, so the settings lookup
// inside must not call back into the folder-name functions.
bool IsPsoDirName(const VhString& name, bool tvi)
{
    const std::lock_guard<std::mutex> lock(PsoDirNameMutex());
    PsoDirNameList& list = PsoDirNames(tvi);
    if (!list.filled)
    {
        list.names = tvi ? std::vector<VhString>{"TVI", "Dichte"}
                         : std::vector<VhString>{"CDV", "Werte", "Proof"};
        const VhString extra =
            VhGlobalDataGetString(tvi ? "PSODirNameTVI" : "PSODirNameCDV", VhString(), true);
        // The setting adds one name to the built-in ones and does not replace them.
        if (!extra.IsEmpty()) list.names.push_back(extra);
        list.filled = true;
    }
    return std::any_of(list.names.begin(), list.names.end(),
                       [&name](const VhString& entry) { return entry.Compare(name) == 0; });
}

// Puts the path on a second line below the translated message. As it does not return, callers can
// go on with the folders they tested.
[[noreturn]] void ThrowPsoSourceError(const char* message, const VhFileSpec& source)
{
    const VhString text =
        VhString::Format("%s\n%s", VhTranslateText(message).CStr(), source.GetNativePath().CStr());
    throw VhError(VhArgErr, text.CStr(), __FILE__, __LINE__);
}

// The sub-folders of the data source, by name, so that the last match does not depend on the
// directory's order.
std::vector<VhFileSpec> PsoSubFolders(const VhFileSpec& source)
{
    VhIterateDirGetFiles listing;
    listing.Iterate(source, 1, false);
    std::vector<VhFileSpec> folders;
    for (int32_t i = 0; i < listing.GetFolderCount(); ++i)
        folders.push_back(listing.GetFolder(i));
    std::sort(folders.begin(), folders.end(),
              [](const VhFileSpec& a, const VhFileSpec& b)
              { return a.GetFileName().Compare(b.GetFileName()) < 0; });
    return folders;
}

struct PsoMeasurementFolders
{
    VhString cdv;
    VhString tvi;
};

// A later match overwrites an earlier one, so with both CDV and Werte present, Werte is used,
// being later in name order. The colour-value test comes first, so a name in both lists counts as
// colour values. A path left empty means that no folder matched.
PsoMeasurementFolders FindPsoFolders(const std::vector<VhFileSpec>& folders, bool withTvi)
{
    PsoMeasurementFolders found;
    for (const VhFileSpec& folder : folders)
    {
        const VhString name = folder.GetFileName();
        if (VhIsPsoCdvDirName(name))
            found.cdv = folder.GetPath();
        else if (withTvi && VhIsPsoTviDirName(name))
            found.tvi = folder.GetPath();
    }
    return found;
}
} // namespace

bool VhIsPsoCdvDirName(const VhString& name)
{
    return IsPsoDirName(name, false);
}

bool VhIsPsoTviDirName(const VhString& name)
{
    return IsPsoDirName(name, true);
}

void VhPsoResetDirNames()
{
    const std::lock_guard<std::mutex> lock(PsoDirNameMutex());
    PsoDirNames(false) = PsoDirNameList();
    PsoDirNames(true) = PsoDirNameList();
}

VhString VhPsoReportFileName(const VhString& base, const VhDateTime& time)
{
    return base + "_" + time.ToFileStringWithSeparator("_", true) + ".pdf";
}

// Checks the folders before it creates the report directory or an analysis, so a rejected source
// leaves neither behind. The analysis joins m_Analyses before Load and stays there whatever Load
// returns.
bool VhPsoAnalysis::Run(const VhString& settingsText, const VhRefArray<VhTestWedge>& references,
                        bool proof)
{
    VhDataBase settings;
    settings.ReadFromText(settingsText);
    const VhFileSpec source(settings.GetString("DataSrc", VhString()));
    const std::vector<VhFileSpec> folders = PsoSubFolders(source);
    if (folders.empty()) ThrowPsoSourceError("Missing source data!", source);
    const PsoMeasurementFolders found = FindPsoFolders(folders, !proof);
    if (found.cdv.IsEmpty()) ThrowPsoSourceError("Missing CDV directory!", source);
    if (!proof && found.tvi.IsEmpty()) ThrowPsoSourceError("Missing TVI directory!", source);

    VhDataBase analysisSettings;
    analysisSettings.SetString("RefWedge", settings.GetString("RefWedge", VhString()));
    analysisSettings.SetString("DataPath", source.GetPath());

    const VhString reportDir = settings.GetString("ReportDir", VhString());
    const VhFileSpec reportFolder = reportDir.IsEmpty() ? VhFileSpec("PSO", VhFolderKindDocuments)
                                                        : VhFileSpec(reportDir + "/PSO");
    if (!DirExists(reportFolder)) VhSystem::CreateDirectoryTree(reportFolder);
    const VhString name = VhPsoReportFileName(
        VhTranslateText(proof ? "PSO-Analysis-Proof" : "PSO-Analysis-Print"), VhPsoNow());
    const VhFileSpec reportFile(reportFolder.GetPath() + "/" + name);

    if (proof)
    {
        // A proof run passes the colour-value folder under a key of its own; it has no tone-value
        // folder, since FindPsoFolders was told not to look for one.
        analysisSettings.SetString("ProofPath", found.cdv);
        m_Analyses.push_back(std::make_unique<VhPsoProofAnalysis>(reportFile));
    }
    else
    {
        analysisSettings.SetString("CdvPath", found.cdv);
        analysisSettings.SetString("TviPath", found.tvi);
        m_Analyses.push_back(std::make_unique<VhPsoPrintAnalysis>(reportFile));
    }
    return m_Analyses.back()->Load(analysisSettings.ToText(), references);
}

bool VhPsoAnalysis::RunAuto(const VhString& settingsText, const VhRefArray<VhTestWedge>& references)
{
    VhDataBase settings;
    settings.ReadFromText(settingsText);
    VhFileSpec source(settings.GetString("DataSrc", VhString()));
    const VhString own = source.GetFileName();
    // A source of Job/CDV is replaced by Job, so that both measurement folders can be found below
    // it.
    if (VhIsPsoCdvDirName(own) || VhIsPsoTviDirName(own))
        source = VhFileSpec(source.GetDirectory());
    const std::vector<VhFileSpec> folders = PsoSubFolders(source);
    if (folders.empty()) return false;
    const PsoMeasurementFolders found = FindPsoFolders(folders, true);
    if (found.cdv.IsEmpty() || found.tvi.IsEmpty()) return false;

    VhDataBase analysisSettings;
    analysisSettings.SetString("CdvPath", found.cdv);
    analysisSettings.SetString("TviPath", found.tvi);
    analysisSettings.SetString("ProofPath", VhString());
    analysisSettings.SetString("RefWedge", settings.GetString("RefWedge", VhString()));
    analysisSettings.SetString("DataPath", source.GetPath());
    const VhString name =
        "PSO-Analysis_" + VhPsoNow().ToFileStringWithSeparator("_", true) + "_Print.pdf";
    m_Analyses.push_back(
        std::make_unique<VhPsoPrintAnalysis>(VhFileSpec(name, VhFolderKindDocuments)));
    return m_Analyses.back()->Load(analysisSettings.ToText(), references);
}

void VhPsoAnalysis::WriteReports()
{
    for (const auto& analysis : m_Analyses)
        analysis->WriteReport();
}

// The base class's Finish saves the document and gives up the writer, so whatever belongs in a
// report must be written before.
void VhPsoAnalysis::FinishReports()
{
    for (const auto& analysis : m_Analyses)
        analysis->Finish();
}
