/*
 * Moves measurements of a printed control strip between files, the program's windows and standard
 * output, and sends the summary lines that go with a report. An import reads a chart file, finds
 * the matching wedge, merges the file's data into m_Chart and then binds a measuring window to it.
 * An export asks the user interface for a path and hands it to DoSave, which stamps keywords on
 * m_Chart and writes either a chart file or a table of tone values. USED_WEDGE and USED_REFERENCE,
 * written on export, are what a later import uses to restore the selection. The summary methods
 * rely on m_Evaluation and stop early when it cannot evaluate.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
#include "VhAppLogFile.h"
#include "VhAppMeasDevice.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhAppMeasWindowFactory.h"
#include "VhApplication.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDeviceMgr.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"
#include "VhPsoAnalysisBase.h"
#include "VhTextWriter.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
// ImportMeasurement compares a caught error's code with this one to give syntax errors a
// translated text.
constexpr int32_t kImportSyntaxError = 19;

struct ExportKindInfo
{
    const char* prefix;
    bool table;
};

// Kinds 2 and 3 share a prefix, as they hold the same tone values in two file formats. An unknown
// kind yields an empty prefix instead of an error.
ExportKindInfo ExportKindOf(int32_t kind)
{
    switch (kind)
    {
    case 0:
        return {"Spectral-", false};
    case 1:
        return {"LAB-", false};
    case 2:
    case 3:
        return {"TVI-", true};
    default:
        return {"", false};
    }
}

VhString ExportTextFilter()
{
    return VhTranslateText("Text Files (*.txt)|*.txt", "Text Files (*.txt)|*.txt");
}

// The order of the two entries is part of the contract with DoSave: index 0 (horizontal) writes by
// channel and index 1 (vertical) writes by step. Swapping the texts here without swapping the
// branches there would give the user the other layout.
VhString ExportFilterList(int32_t kind)
{
    if (kind == 2)
        return VhTranslateText("Textfile with horizontal TVI values (*.txt)|*.txt",
                               "Textfile with horizontal TVI values (*.txt)|*.txt") +
               "|" +
               VhTranslateText("Textfile with vertical TVI values (*.txt)|*.txt",
                               "Textfile with vertical TVI values (*.txt)|*.txt");
    if (kind == 3)
        return VhTranslateText("CSV with horizontal TVI values (*.csv)|*.csv",
                               "CSV with horizontal TVI values (*.csv)|*.csv") +
               "|" +
               VhTranslateText("CSV with vertical TVI values (*.csv)|*.csv",
                               "CSV with vertical TVI values (*.csv)|*.csv");
    return ExportTextFilter();
}

VhString ExportOriginator()
{
    return VhTranslateText("appNameStr", "Zizad Uvoro Ruduvuda Vovu") + " " +
           VhTranslateText("appVersionStr", "x.x") + " " + VhBuildVersion;
}

VhDataBase* ExportPreferences()
{
    return VhGetApplication()->GetPreferences();
}

// The user interface's answer to a file request: the chosen path and filter, or nothing.
bool AskExportFile(VhCommObject& asker, const VhString& request, VhString& path, int32_t& filter)
{
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    // The collector is read right after this call, so the answer has to arrive while SendToUI is
    // still running; a later reply would count as a cancelled request.
    asker.SendToUI(VhCommMessage(VhSelectSaveFile, 0, collector->GetHandle(), request, 0));
    if (collector->GetCount() == 0) return false;
    const VhCommMessage reply = collector->GetMessage(0);
    // A first value of zero or less means that no file was chosen; path and filter then keep what
    // the caller put in them.
    if (reply.GetValue1() <= 0) return false;
    path = reply.GetText();
    filter = reply.GetValue2();
    return true;
}

// A CxF3 read only lists its colour specifications; an import measures with the first one.
void ImportFirstColorSpec(VhColorChart& chart)
{
    VhCxFReader& reader = chart.GetCxFReader();
    // A chart that already holds blocks is left alone, so files that ReadFile loaded completely do
    // not get their data twice.
    if (!reader.HasColorSpecs() || chart.GetBlockCount() > 0) return;
    // The selection comes before GetMatrices and GetKeywords, so that both are asked for with the
    // first specification chosen.
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    for (int32_t i = 0; i < blocks.GetCount(); ++i)
        chart.AddData(blocks.GetAt(i), false);
    chart.MergeKeywords(&reader.GetKeywords());
}

// DoSave and WriteMeasurementToOutput name a reference in the chart only when this holds.
bool ChartHoldsCMYK(const VhColorChart& chart)
{
    return chart.GetData(VhColorClassDevice).GetType() == VhColorTypeCMYK;
}
} // namespace

// The percentage is cut off, not rounded: a ratio of 0.929 gives 92.9 and is sent as 92.
VhString VhPrtrTestPassedText(double ratio)
{
    return VhString::Format("%d", int32_t(100.0 * ratio));
}

// Key and value travel in one text, divided by a tab, so a key must not contain a tab itself.
void VhAppPrtrTestWindow::SendSummaryLine(int32_t target, const VhString& key,
                                          const VhString& value)
{
    SendToUI(VhCommMessage(VhSupportsCommand, target, 0, key + "\t" + value, 0));
}

// Sends the date and then one line per table entry. With deviceSuffix the device line also carries
// the measurement condition and the polarisation note, in the same form as GetDeviceText builds
// for the printed report; change both together.
void VhAppPrtrTestWindow::SendSummaryInfo(int32_t target, bool deviceSuffix)
{
    // line is the key the receiver sees and info is the keyword looked up in m_Evaluation. They
    // differ: PrintingStandard, for example, is filled from ReferenceData.
    struct SummaryInfoKey
    {
        const char* line;
        const char* info;
    };
    static constexpr SummaryInfoKey kSummaryInfoKeys[] = {
        {"ReportJobInfo", "Job"},
        {"ReportPrinterInfo", "Printer"},
        {"ReportPaperInfo", "Paper"},
        {"ReportInktypeInfo", "Inktype"},
        {"ReportNotesInfo", "Notes"},
        {"PrintingStandard", "ReferenceData"},
        {"MeasurementDevice", "MeasurementDevice"}};
    SendSummaryLine(target, "ReportDate", VhPsoNow().ToDateTimeString());
    for (const SummaryInfoKey& key : kSummaryInfoKeys)
    {
        VhString value = m_Evaluation.GetKeyword(key.info, "-");
        if (deviceSuffix && VhString(key.line).Compare("MeasurementDevice") == 0)
        {
            VhString info = m_Evaluation.GetKeyword("MeasurementDeviceInfo", "");
            if (UsesPolarisationFactors())
            {
                if (!info.IsEmpty()) info += ", ";
                info +=
                    VhTranslateText("Polarisationfactor was used!", "Polarisationfactor was used!");
            }
            // With the info "M1" and polarisation factors in use, the value becomes "device (M1,
            // Polarisationfactor was used!)"; without either part no brackets are added.
            if (!info.IsEmpty()) value = value + " (" + info + ")";
        }
        SendSummaryLine(target, key.line, value);
    }
}

void VhAppPrtrTestWindow::SendCertificationSummary()
{
    const int32_t target = GetPartner();
    SendSummaryLine(target, "ReportTitle", VhTranslateText("ReportTitle", "Zomta Analysis Report"));
    SendSummaryLine(target, "ReportHeadline",
                    VhTranslateText("ReportHeadline", "Brel Proof Certification Tool"));
    // Title and headline are already sent at this point, so the partner gets them even when there
    // is nothing to evaluate.
    if (!m_Evaluation.Evaluate()) return;
    SendSummaryInfo(target, true);
    VhString method;
    switch (m_Evaluation.GetMethod())
    {
    case VhEvaluatePrint:
        method = VhTranslateText("ISO12647_2", "ISO 12647-2");
        break;
    case VhEvaluateProof:
        method = VhTranslateText("ISO12647_7", "ISO 12647-7");
        break;
    case VhEvaluateProofCertification:
        method = VhTranslateText("BrelProofCertification", "Brel Proof Certification");
        break;
    default:
        VH_THROW(VhArgErr);
    }
    SendSummaryLine(target, "EvaluationMethod", method);
    for (const char* caption : {"Category", "Delta", "Limit", "Result"})
        SendSummaryLine(target, caption, VhTranslateText(caption, caption));
    UpdateResults();
    SendSummaryLine(target, "Passed", VhPrtrTestPassedText(m_Evaluation.GetRatio(14)));
}

void VhAppPrtrTestWindow::SendMediaWedgeSummary()
{
    // A result target of 1 or more takes precedence over the partner window; anything lower means
    // that none was set.
    const int32_t target = m_ResultTarget >= 1 ? m_ResultTarget : GetPartner();
    SendSummaryLine(target, "ReportTitle", "Media Wedge Analysis Report");
    if (!m_Evaluation.Evaluate()) return;
    SendSummaryInfo(target, false);
    const int32_t method = m_Evaluation.GetMethod();
    // This report knows just the print and proof methods, so certification is refused here
    // although SendCertificationSummary accepts it.
    if (method != VhEvaluatePrint && method != VhEvaluateProof) VH_THROW(VhArgErr);
    SendSummaryLine(target, "EvaluationMethod",
                    method == VhEvaluatePrint ? "ISO 12647-2" : "ISO 12647-7");
    UpdateResults();
    SendSummaryLine(target, "Passed", VhPrtrTestPassedText(m_Evaluation.GetRatio(13)));
}

// Runs a complete import for the user and reports one of three outcomes: complete, partly
// measured, or a chart without measured patches. Errors end here as a warning and do not reach the
// caller.
void VhAppPrtrTestWindow::ImportFromOpen(const VhString& file)
{
    // ImportMeasurement can change m_WedgeIndex before it fails, so the old index is kept for the
    // catch block to select again.
    const int32_t previous = m_WedgeIndex;
    try
    {
        // ImportMeasurement makes a measuring window only when there is none. Closing the old one
        // first lets the new one be made for the instrument named in the file.
        if (m_MeasWindow) CloseMeasureWindow();
        const bool imported = ImportMeasurement(file);
        if (!m_MeasWindow)
        {
            VhDebugPrintf(0, "MeasureWin is NULL!\n");
            return;
        }
        if (IsMeasurementComplete())
            SendToWindow(VhMeasureWinShowStatus, 0,
                         VhTranslateText("eMeasurementImportedStr", "Measurement imported"), 0);
        else if (imported && m_MeasWindow->GetMeasuredCount() > 0)
            SendToWindow(VhMeasureWinShowStatus, 0,
                         VhTranslateText("eMeasurementImportIncompleteStr",
                                         "Incomplete measurement imported"),
                         0);
        else
            SendToWindow(
                VhMeasureWinShowStatus, 0,
                VhTranslateText("eMeasurementImportRefOnlyStr", "Imported chart for measurement"),
                0);
    }
    catch (const VhError& error)
    {
        // With m_Imported cleared, the next StartMeasurement discards measured data again instead
        // of treating it as imported.
        m_Imported = false;
        m_ImportedFile = "";
        SendToWindow(VhMeasureWinShowWarning, 0,
                     VhTranslateText("eMeasurementImportFailedStr", "Measurement import failed") +
                         VhString::Format(" [%s]", error.GetText()),
                     0);
        VhCommObject::Broadcast(
            VhCommMessage(VhPrtrTestWedge, GetHandle(), previous, GetWedgeName(previous), 0));
    }
}

// Works in two stages. Errors while reading the file and choosing the wedge go to the caller;
// errors while binding the measuring window are swallowed, so imported data stays usable without
// an instrument. The result is true whenever the method returns, since a failed read leaves by
// exception.
bool VhAppPrtrTestWindow::ImportMeasurement(const VhString& file)
{
    const VhFileSpec spec(file);
    try
    {
        // The folder is remembered before the file is read, so it is kept even when the file turns
        // out to be unreadable.
        ExportPreferences()->SetString("LastImportPath", spec.GetDirectory());
        SendToUI(VhCommMessage(VhPrefsValue, 0, GetHandle(), GetLastImportPath(), 0));
        VhColorChart read;
        read.ReadFile(spec);
        ImportFirstColorSpec(read);
        const VhString reference = read.GetKeyword("USED_REFERENCE", "");
        if (!reference.IsEmpty()) SelectReferenceByName(reference);
        const bool hasPatches = read.GetData(VhColorClassDevice).GetCols() > 0;
        const int32_t id = IdentifyWedge(read);
        const VhString name = read.GetKeyword("USED_WEDGE", spec.GetBaseName());
        // Recognition by the patches wins. The name, from USED_WEDGE or else the file's base name,
        // counts only when the patches match no known wedge.
        const int32_t index = id == VhWedgeUnknown ? FindWedgeByName(name) : FindWedgeById(id);
        if (index < 0)
        {
            // No wedge in the list fits, so the file's own chart becomes the current chart and no
            // list entry is selected.
            m_WedgeIndex = VhWedgeNone;
            m_Chart = read;
        }
        else
            SelectWedge(index, hasPatches);
        if (read.GetKeywords().GetCount() > 0 && m_Chart.GetKeywords().GetCount() > 0)
            m_Chart.MergeKeywords(&read.GetKeywords());
        m_Imported = true;
        m_ImportedFile = spec.GetPath();
        ShowDataWindow();
        SendSelectedWedge();
        SendReferenceInfo();
        // The values are taken from the file's chart, because for a known wedge m_Chart was set up
        // by SelectWedge and not copied from the file.
        const VhMatrix measured = read.GetData(VhColorClassCIE);
        if (measured.GetCols() > 0) m_Chart.AddData(measured, true);
        VhString instrument = m_Chart.GetKeyword("INSTRUMENT", "");
        // TakeMeasurement writes the instrument under both keywords; files from elsewhere may
        // carry just one of them.
        if (instrument.IsEmpty()) instrument = m_Chart.GetKeyword("MEASUREMENT_SOURCE", "");
        const int32_t device = instrument.IsEmpty() ? -1 : m_DeviceChooser->FindDevice(instrument);
        if (device >= 0)
        {
            m_InstrumentName = instrument;
            VhMeasDeviceMgr::GetInstance()->SelectDevice(instrument);
            m_DeviceChooser->FillDeviceMenu();
        }
        // A file without a known instrument keeps the device the user just set.
        if (!m_InstrumentName.IsEmpty())
            m_Evaluation.SetKeyword("MeasurementDevice", m_InstrumentName);
    }
    catch (const VhError& error)
    {
        if (error.GetCode() == kImportSyntaxError)
            VH_THROW_MSG(kImportSyntaxError,
                         VhTranslateText("Wrong syntax", "Wrong syntax").CStr());
        // A plain throw passes the original error on with its code and text unchanged.
        throw;
    }
    try
    {
        if (!m_MeasWindow) m_MeasWindow = CreateMeasWindow(m_InstrumentName);
        // The new window is bound at once, so that it counts the imported patches.
        if (m_MeasWindow && m_DataWindow)
        {
            m_Evaluation.Clear(false);
            m_MeasWindow->SetOwner(VhAppMeasWindowBase::OwnerKeepOpen, GetHandle());
            // An import needs the window for counting and evaluating, not for measuring, so the
            // instrument is not opened by itself.
            m_MeasWindow->SetAutoOpen(false);
            ShowMeasWindow();
            ListEvalReferences();
            // ListEvalReferences empties m_EvalReference and rebuilds the list, so it has to run
            // before the reference is handed to the window.
            SetEvalReference(m_EvalReference, false);
            m_MeasWindow->SetChart(m_Chart, m_DataWindow->GetRowLength());
        }
        m_Evaluation.SetKeyword("MeasurementData", spec.GetFileName());
        UpdateResults();
        UpdateImportStatus();
    }
    catch (const VhError&)
    {
    }
    UpdateEvaluationControls();
    return true;
}

// Proposes a file name from kind, wedge and instrument, then saves if the user confirms. Hyphens
// inside the parts become underscores so that a hyphen always divides parts. Kind 1, wedge
// "Strip-A 2" and instrument "X/Y" give "LAB-Strip_A2-X_Y".
void VhAppPrtrTestWindow::Export(int32_t kind)
{
    VhString instrument = m_Chart.GetKeyword("INSTRUMENT", "").Replace("-", "_");
    if (instrument.IsEmpty())
        instrument = m_Chart.GetKeyword("MEASUREMENT_SOURCE", "").Replace("-", "_");
    // A slash in an instrument name would be taken as a folder separator in the proposed file
    // name.
    instrument = instrument.Replace("/", "_");
    VhString name =
        VhString(ExportKindOf(kind).prefix) + GetWedgeName(m_WedgeIndex).Replace("-", "_");
    if (!instrument.IsEmpty()) name += "-" + instrument;
    name = name.Replace(" ", "");
    // The request has four fields divided by tabs: prompt, proposed name, filter list and starting
    // folder.
    const VhString request =
        VhTranslateText("Select the destination file", "Select the destination file") + "\t" +
        name + "\t" + ExportFilterList(kind) + "\t" + GetLastExportPath();
    VhString path;
    int32_t filter = 0;
    if (AskExportFile(*this, request, path, filter)) DoSave(path, kind, filter);
}

// Writes the current chart to the given file, or to m_OutputFile when the name is empty. kind
// picks the format as in ExportKindOf, and filter matters just for the tone value kinds 2 and 3.
void VhAppPrtrTestWindow::DoSave(const VhString& file, int32_t kind, int32_t filter)
{
    const VhMatrix measured = m_Chart.GetData(VhColorClassCIE);
    VhDebugPrintf(0, "VhAppPrtrTestWindow::DoSave: CIE matrix width is %d\n", measured.GetCols());
    // Without measured patches nothing is written and no error is raised.
    if (measured.GetCols() == 0) return;
    const bool fromOutput = file.IsEmpty();
    VhFileSpec spec(fromOutput ? m_OutputFile : file);
    ExportPreferences()->SetString("LastExportPath", spec.GetDirectory());
    if (spec.GetExtension().IsEmpty())
    {
        // An extension the user typed is kept. Otherwise kinds 0 to 2 get file kind 1 and kind 3
        // gets 23, and ApplyTypeExtension then turns that into the extension.
        spec.SetFileKind(kind < 3 ? 1 : 23);
        spec.ApplyTypeExtension();
    }
    const VhString folder = spec.GetDirectory();
    if (!folder.IsEmpty())
    {
        std::error_code failed;
        // An existing folder is no error for this call. The error_code form is used so that a
        // failure can be raised as the program's own error below instead of a filesystem
        // exception.
        std::filesystem::create_directories(folder.CStr(), failed);
        if (failed)
            VH_THROW_MSG(VhFileInvalidDesc,
                         VhString::Format("Cannot make the folder %s", folder.CStr()).CStr());
    }
    // The keywords are set on m_Chart itself, not on the copy written below, so they stay in the
    // chart after the export.
    m_Chart.SetKeyword("ORIGINATOR", ExportOriginator());
    m_Chart.SetKeyword("DESCRIPTOR", spec.GetBaseName());
    m_Chart.SetKeyword("CREATED", VhPsoNow().ToDateTimeString());
    m_Chart.SetKeywordNumber("LGOROWLENGTH", m_Chart.GetRowLength(true));
    m_Chart.SetKeyword("USED_WEDGE", GetWedgeName(m_WedgeIndex));
    // The index check protects GetAt, and the reference is named just for a CMYK chart saved to an
    // explicitly given file.
    if (!fromOutput && ChartHoldsCMYK(m_Chart) && m_ReferenceIndex >= 0 &&
        m_ReferenceIndex < m_References.GetCount())
        m_Chart.SetKeyword("USED_REFERENCE", m_References.GetAt(m_ReferenceIndex).name);
    if (kind == 2 || kind == 3)
    {
        // The table writers below work on evaluated values, so the results are brought up to date
        // first.
        UpdateResults();
        VhObjectPtr<VhTextWriter> writer(new VhTextWriter(), true);
        writer->SetOption("Title", "Media Wedge Analysis Report");
        writer->Begin();
        if (kind == 2 && filter == 0)
            WriteInkValueTableByChannel(writer.Get(), 4);
        else if (kind == 2 && filter == 1)
            WriteInkValueTableByStep(writer.Get(), 4);
        else if (kind == 3 && filter == 0)
            WriteInkValueTextByChannel(writer.Get(), 4, ";");
        else if (kind == 3 && filter == 1)
            WriteInkValueTextByStep(writer.Get(), 4, ";");
        writer->Save(spec);
        return;
    }
    // The Lab conversion replaces values in a copy, so m_Chart keeps its measured data, spectral
    // or not, after a Lab export.
    VhColorChart copy(m_Chart);
    if (kind == 1) copy.AddData(VhConvertColorMatrix(VhColorTypeLab, measured), true);
    copy.WriteFile(spec);
}

void VhAppPrtrTestWindow::WriteMeasurementToOutput()
{
    m_Chart.SetKeyword("ORIGINATOR", ExportOriginator());
    const VhString text = m_Chart.WriteToString() + "\n";
    if (m_Chart.GetData(VhColorClassCIE).GetCols() > 1)
    {
        m_Chart.SetKeyword("USED_WEDGE", GetWedgeName(m_WedgeIndex));
        if (ChartHoldsCMYK(m_Chart) && m_ReferenceIndex >= 0 &&
            m_ReferenceIndex < m_References.GetCount())
            m_Chart.SetKeyword("USED_REFERENCE", m_References.GetAt(m_ReferenceIndex).name);
    }
    m_Chart.SetKeyword("INSTRUMENTATION", "-");
    m_Chart.SetKeyword("PRINT_CONDITIONS", "-");
    std::fwrite(text.CStr(), 1, size_t(text.Length()), stdout);
    // Flushing hands the text to a program reading the pipe at once instead of when the buffer
    // fills up.
    std::fflush(stdout);
}
