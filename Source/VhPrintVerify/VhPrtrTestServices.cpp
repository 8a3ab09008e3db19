/*
 * Backs the printer test window with channel naming and colours, stored preferences, job flags,
 * polarisation factors, status messages and the report page header. Measurements reach the chart
 * through MeasurementChanged, and the chart then feeds the data window and the decisions taken in
 * Close. The measurement window pointer is shared state: while it is null, job and import updates
 * do nothing and a measurement counts as incomplete. Results go to the interface as SendToWindow
 * messages and to the job manager as flag updates.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhAppPSOJobMgr.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhPSOJob.h"
#include "VhSystem.h"

namespace
{
constexpr const char* kServicesChannelNames[] = {"Cyan", "Magenta", "Yellow", "Black"};

struct ServicesChannelColors
{
    const char* curve;
    const char* tint;
};
// Holds three entries, in the order of the first three channel names. Black has none, so the
// lookup loop must stop at 3.
constexpr ServicesChannelColors kServicesChannelColors[] = {
    {"0 255 255", "231 255 255"}, {"255 0 255", "255 231 255"}, {"255 255 0", "255 255 231"}};

// A translation entry named channel plus suffix, such as "CyanCurveColor", takes precedence. The
// empty default marks a missing entry: Cyan then gets "0 255 255" as its curve colour, while Black
// and unknown names keep the black or light grey fallback.
VhVector ServicesColorSetting(const VhString& channelName, const char* suffix, bool curve)
{
    VhString text = VhTranslateText(channelName + suffix, "", false);
    if (text.IsEmpty())
    {
        text = curve ? "0 0 0" : "232 232 232";
        for (int32_t i = 0; i < 3; ++i)
            if (channelName.Compare(kServicesChannelNames[i]) == 0)
                text = curve ? kServicesChannelColors[i].curve : kServicesChannelColors[i].tint;
    }
    VhVector color;
    color.SetType(VhColorTypeRGB);
    color.Parse(text);
    return color;
}

VhDataBase* ServicesPreferences()
{
    return VhGetApplication()->GetPreferences();
}
} // namespace

VhString VhGetChannelName(int32_t channel)
{
    // Indexes outside 0 to 3 get a generated one-based name, so channel 5 becomes "Channel6".
    if (channel >= 0 && channel < 4) return kServicesChannelNames[channel];
    return VhString::Format("Channel%d", channel + 1);
}

VhVector VhGetCurveColor(const VhString& channelName)
{
    return ServicesColorSetting(channelName, "CurveColor", true);
}

VhVector VhGetBackgroundColor(const VhString& channelName)
{
    return ServicesColorSetting(channelName, "BgColor", false);
}

VhString VhAppPrtrTestWindow::GetLastExportPath() const
{
    return ServicesPreferences()->GetString("LastExportPath", "");
}

VhString VhAppPrtrTestWindow::GetLastImportPath() const
{
    return ServicesPreferences()->GetString("LastImportPath", "");
}

VhString VhAppPrtrTestWindow::GetLastReportPath() const
{
    return ServicesPreferences()->GetString("LastReportPath", "");
}

void VhAppPrtrTestWindow::SetLastReportPath(const VhString& path)
{
    ServicesPreferences()->SetString("LastReportPath", path);
}

// Each colour type has its own key, so references for different types do not overwrite one
// another.
void VhAppPrtrTestWindow::SaveEvalReference(VhColorType type)
{
    ServicesPreferences()->SetString("EvalReference/" + VhColorTypeName(type), m_EvalReference);
}

void VhAppPrtrTestWindow::LoadEvalReference(VhColorType type)
{
    m_EvalReference =
        ServicesPreferences()->GetString("EvalReference/" + VhColorTypeName(type), "");
}

// Succeeds only when the application name matches; otherwise folder is left untouched. The
// application's documents folder is created first, then the named subfolder inside it.
bool VhAppPrtrTestWindow::GetEditionFolder(const VhString& name, VhFileSpec& folder) const
{
    const VhString application = VhGetApplication()->GetApplicationName();
    if (application.Compare("Zomta") != 0) return false;
    VhFileSpec edition(application, VhFolderKindDocuments);
    VhSystem::CreateDirectoryTree(edition);
    edition.SetPath(edition.GetPath() + "/" + name);
    VhSystem::CreateDirectoryTree(edition);
    folder = edition;
    return true;
}

bool VhAppPrtrTestWindow::IsMeasurementComplete()
{
    return m_MeasWindow && m_MeasWindow->IsComplete();
}

void VhAppPrtrTestWindow::ClearMeasuredData()
{
    m_Chart.AddData(VhMatrix(0, 0, VhColorTypeLab), true);
}

void VhAppPrtrTestWindow::ShowDataWindow()
{
    // During shutdown no data window may be created or reopened.
    if (m_Closing) return;
    if (!m_DataWindow)
    {
        m_DataWindow = new VhAppColorWindow();
        // The open window owns its first reference and gives it up when it is closed.
        m_DataWindow->Retain();
    }
    m_DataWindow->OpenWindow(0, GetHandle(), false, true);
    m_DataWindow->SetColors(m_Chart.GetData(VhColorClassDevice), &m_Chart.GetKeywords());
}

// Flag 2 is set for a complete measurement and cleared only when the matrix has columns and no
// negative value. An empty or partial matrix returns early, so the job manager is sent nothing
// either.
void VhAppPrtrTestWindow::UpdateJobState()
{
    if (!m_JobMgr || !m_MeasWindow) return;
    VhPSOJob* job = m_JobMgr->GetActiveJob();
    if (!job) return;
    if (m_MeasWindow->IsComplete())
        job->SetFlags(2, true);
    else
    {
        const VhMatrix measured = m_MeasWindow->GetMeasurements();
        // Unmeasured patches carry -1: a partial strip leaves the flag as it is.
        if (measured.GetCols() < 1 || measured.Min() < 0) return;
        job->ClearFlags(2);
    }
    m_JobMgr->SendEntryStatus(job->GetCurrentEntry());
    m_JobMgr->SendJobFlags();
}

// Instrument names containing "eye-one" in any letter case share one translation key. The factors
// count as available only if there are exactly eight and at least one differs from 1, so the
// default of eight ones returns false. Both outputs are filled in either case, with ones on
// failure.
bool VhAppPrtrTestWindow::GetPolarisationFactors(VhVector& first, VhVector& second) const
{
    VhString key = m_InstrumentName.ToLower();
    if (key.Find("eye-one") >= 0) key = "eye-one";
    VhVector values;
    values.Parse(VhTranslateText("PolFactor-" + key, "1 1 1 1 1 1 1 1", false));
    if (values.GetSize() == 8 && (values.Min() < 1 || values.Max() > 1))
    {
        // The first four numbers belong to the first vector, the last four to the second.
        first = VhVector(4, 0, values.GetValue(0), values.GetValue(1), values.GetValue(2),
                         values.GetValue(3));
        second = VhVector(4, 0, values.GetValue(4), values.GetValue(5), values.GetValue(6),
                          values.GetValue(7));
        return true;
    }
    first = VhVector(4, 0, 1.0, 1.0, 1.0, 1.0);
    second = first;
    return false;
}

bool VhAppPrtrTestWindow::UsesPolarisationFactors() const
{
    VhVector first;
    VhVector second;
    return GetPolarisationFactors(first, second) && m_UsePolFactor &&
           VhIsSpectralColorType(m_MeasuredValues.GetType());
}

void VhAppPrtrTestWindow::UpdateImportStatus()
{
    if (!m_Imported || !m_MeasWindow) return;
    VhString status;
    if (m_MeasWindow->IsComplete())
        status = VhTranslateText("Complete measurement loaded", "Complete measurement loaded");
    else if (m_MeasWindow->GetMeasuredCount() > 0)
        status = VhTranslateText("Incomplete measurement loaded", "Incomplete measurement loaded");
    else
        status =
            VhTranslateText("New chart for measurement loaded", "New chart for measurement loaded");
    VhString name = m_ImportedFile;
    // Names over 60 characters are cut to 57 plus three dots, so the result is again 60 long.
    if (name.Length() > 60) name = name.Left(57) + "...";
    SendToWindow(VhSupportsCommand, VhPrtrTestWedge, status + ":\n" + name, -2);
}

void VhAppPrtrTestWindow::UpdateEvaluationControls()
{
    if (m_Closing) return;
    const bool valid = m_Evaluation.Evaluate();
    SendToWindow(VhSupportsCommand, VhPrtrTestSaveReport, "", valid ? 1 : 0);
    SendToWindow(VhPrtrTestMethod, m_Evaluation.GetMethod(), "", 0);
    SendToWindow(VhPrtrTestTVIChannel, m_TVIChannel, "", 0);
    VhVector first;
    VhVector second;
    // Leaves out m_UsePolFactor, unlike UsesPolarisationFactors: the control has to stay enabled
    // while the option is off, or the user could not switch it on again.
    const bool spectral =
        GetPolarisationFactors(first, second) && VhIsSpectralColorType(m_MeasuredValues.GetType());
    SendToWindow(VhSupportsCommand, VhPrtrTestPolFactor, m_InstrumentName, spectral ? 1 : 0);
    SendToWindow(VhPrtrTestPolFactor, spectral && m_UsePolFactor ? 1 : 0, "", 0);
}

void VhAppPrtrTestWindow::RefreshAll()
{
    StartMeasurement(true);
    SendSelectedWedge();
    SendReferenceInfo();
}

// The chart is compared only after TakeMeasurement has run. If the measured and device column
// counts differ, say 40 against 46, the values cannot be paired and the measured data is dropped.
void VhAppPrtrTestWindow::MeasurementChanged(bool close)
{
    TakeMeasurement();
    const VhMatrix measured = m_Chart.GetData(VhColorClassCIE);
    const VhMatrix device = m_Chart.GetData(VhColorClassDevice);
    if (measured.GetCols() != device.GetCols()) ClearMeasuredData();
    if (!m_MeasWindow) return;
    m_MeasWindow->ResetMarks();
    if (close) CloseMeasureWindow();
}

// Output must be written before the measurement window goes, because IsMeasurementComplete returns
// false once that pointer is null and the file would not be saved.
void VhAppPrtrTestWindow::Close()
{
    if (m_Chart.GetData(VhColorClassCIE).GetCols() > 0)
    {
        if (m_PipeMode) WriteMeasurementToOutput();
        if (!m_OutputFile.IsEmpty() && IsMeasurementComplete()) DoSave("", 0, 0);
    }
    if (m_MeasWindow)
    {
        m_MeasWindow->Close();
        m_MeasWindow = nullptr;
    }
    else
        SendToWindow(VhCloseWindow, 0, "", 0);
    // Stays last: giving up this reference may destroy the object, so no member may be used
    // afterwards.
    Release();
}

void VhAppPrtrTestWindow::BeginPage(VhDocWriter* writer, int32_t page)
{
    const int32_t width = writer->GetOption("PageAreaWidth", "500").ToLong();
    // Paired with RestoreState at the end, so the header's colour and alignment do not carry over
    // into the page body.
    writer->SaveState();
    writer->SetOption("Color", "RGB  0 0 0");
    writer->SetOption("Align", "Left");
    const VhString date = VhDateTime::Now().ToDateString();
    // A nonzero report mode uses a fixed English title; only the other title goes through
    // translation.
    if (m_ReportMode != 0)
        writer->Text("Media Wedge Analysis Report " + date);
    else
        writer->Text(VhTranslateText("ReportTitle", "Zomta Analysis Report") + " " + date);
    writer->SetOption("Align", "Right");
    // The line break comes only here, after the title without one, so title and page number share
    // a line above the full-width rule.
    writer->Text(VhTranslateText("Page", "Page") + VhString::Format(" %d\n", page));
    writer->BeginGraphic(width, 30, -1, -4);
    writer->Move(0, 30);
    writer->Line(width, 30);
    writer->EndGraphic(2);
    writer->RestoreState();
}
