#pragma once

#include "VhColorChart.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhDocWriter.h"
#include "VhEvaluateColors.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTestWedge.h"
#include "VhToneValueCurves.h"
#include "VhVector.h"

#include <cstdint>

class VhAppColorWindow;
class VhAppMeasDeviceEx;
class VhAppMeasReflectiveBase;
class VhAppPSOJobMgr;

// Commands of the printer and proof test window.
enum : int32_t
{
    VhPrtrTestOpen = 8100,
    VhPrtrTestInfo = 8101,
    VhPrtrTestResults = 8102,
    VhPrtrTestReport = 8103,
    VhPrtrTestSaveReport = 8104,
    VhPrtrTestJobActivated = 8105,
    VhPrtrTestMethod = 8106,
    VhPrtrTestWedge = 8107,
    VhPrtrTestReference = 8108,
    VhPrtrTestReportMode = 8109,
    VhPrtrTestPaperWhite = 8111,
    VhPrtrTestMeasureState = 8112,
    VhPrtrTestEvalReference = 8113,
    VhPrtrTestEvalList = 8114,
    VhPrtrTestEditionStart = 8190,
    VhPrtrTestTVIChannel = 8200,
    VhPrtrTestTVICurves = 8201,
    VhPrtrTestTVIMode = 8202,
    VhPrtrTestPolFactor = 8203,
};

// Wedge ids of the catalogue: the paper white test, the built-in media wedges, the strip files
// known by name and the rest known by patch count, and the unknown chart.
enum : int32_t
{
    VhWedgePaperWhite = -2,
    VhWedgeNone = -1,
    VhWedgeMediaV3 = 0,
    VhWedgeMediaV2TwoLines = 1,
    VhWedgeMediaV2OneLine = 2,
    VhWedgeUnknown = 24,
};

// A value as it prints with n decimals, read back.
double VhRoundToDecimals(double value, int32_t decimals);
// "Cyan", "Magenta", "Yellow", "Black", then "Channel<n>" counting from 1.
VhString VhGetChannelName(int32_t channel);
// RGB 0..255 of a channel's curve and of its tint; the language table may set them.
VhVector VhGetCurveColor(const VhString& channelName);
VhVector VhGetBackgroundColor(const VhString& channelName);
// A report's patch name: a letter per strip and the number within it. The strips are the data
// window's row length when it lies in 1..patches, else 1, 2 or 3 by the patch count.
VhString VhPrtrTestPatchName(int32_t patch, int32_t patches, int32_t rowLength);
// The certification verdict: its icon file, language key and default text.
struct VhPrtrTestVerdict
{
    const char* icon;
    const char* key;
    const char* text;
};
// worstRatio: the largest result-to-tolerance ratio (-1 when none), passedRatio: the fraction
// of patches within the certification difference; only the proof certification (method 2)
// grades by the score.
VhPrtrTestVerdict VhPrtrTestDecideVerdict(int32_t method, double worstRatio, double passedRatio);
// The colour option of a score in percent: red below 86, orange below 93, green from there.
const char* VhPrtrTestScoreColor(double score);
// The "Passed" summary value: a fraction as whole percent, cut toward zero.
VhString VhPrtrTestPassedText(double ratio);

// The model of the printer and proof test window: a control strip and a reference data set are
// chosen from catalogues built from the built-in wedges and the strip and reference folders; the
// strip is measured or imported, evaluated against the reference (colour rows and tone-value
// curves) and reported. It owns the job panel's manager and shows its chart in a colour window.
// It is also the page callback of its report writers (the page frame).
class VhAppPrtrTestWindow : public VhCommObject, public VhDocWriterCallback
{
public:
    VhAppPrtrTestWindow();
    ~VhAppPrtrTestWindow() override;

    // Lists the catalogues and asks the window to open; VhUnexpectedErr when the job manager
    // cannot be made.
    void Open();

    int32_t HandleMessage(const VhCommMessage& message) override;

    virtual void UpdateResults();
    // The report of the report mode (0 certification, 1 media wedge) into the window's view.
    virtual void ShowReport();
    virtual void WriteMeasurementToOutput();
    virtual void Close();
    // Reads a measurement file into the chart and binds a measuring window to it; a syntax error
    // of the file is VhError 19 "Wrong syntax", any other error passes unchanged.
    virtual bool ImportMeasurement(const VhString& file);
    // kind 0 the chart as IT8, 1 with its measurements as Lab, 2 and 3 the tone-value table as
    // text or CSV (filter 0 by channel, 1 by step); an empty file is the output file. A chart
    // without measurements writes nothing.
    virtual void DoSave(const VhString& file, int32_t kind, int32_t filter);
    // Asks the user interface for the file of an export kind, then saves it.
    virtual void Export(int32_t kind);
    virtual void SendReferenceInfo();
    virtual void SendSelectedWedge();
    virtual void UpdateImportStatus();
    virtual void UpdateEvaluationControls();
    virtual void ChooseTestChart(const VhCommMessage& message);
    virtual void StartMeasurement(bool init);
    virtual void RefreshAll();
    virtual void MeasurementChanged(bool close);
    virtual void TakeMeasurement();
    virtual void CloseMeasureWindow();
    virtual void SaveReport();
    virtual void Evaluate();
    // The summary lines ("key\tvalue") beside the certification and media wedge reports.
    void SendCertificationSummary();
    void SendMediaWedgeSummary();
    // The whole media wedge analysis document, Begin to End; VhArgErr for methods beyond 1.
    void WriteMediaWedgeReport(VhDocWriter& writer);
    // The whole certification analysis document; VhArgErr for methods beyond 2.
    void WriteCertificationReport(VhDocWriter& writer);
    // Its results table with the score row, its result chart and its patch table.
    void WriteCertificationResults(VhDocWriter& writer, bool pdf);
    void WriteCertificationChart(VhDocWriter& writer);
    void WriteCertificationPatchTable(VhDocWriter& writer, bool pdf);

    // Catalogues.
    void GetMediaWedges();
    void GetTVIWedges();
    void GetCustomWedges();
    void GetReferenceWedges();
    int32_t IdentifyWedge(VhColorChart& chart) const;
    int32_t FindWedgeById(int32_t id) const;
    int32_t FindWedgeByName(const VhString& text) const;
    VhString GetWedgeName(int32_t index) const;
    // Index -2 is the paper white test; -1 or below -2 is VhIndexError; beyond the catalogue
    // nothing happens.
    void SelectWedge(int32_t index, bool restart);
    VhColorChart LoadWedgeChart(const VhString& file, bool clearRowLength) const;
    VhTestWedge GetReference(int32_t index) const;
    // A negative index is VhIndexError; beyond the catalogue nothing happens.
    void SelectReference(int32_t index);
    void SelectReferenceByName(const VhString& name);

    // Information sets under "InfoSettings/<set>/<field>" of the preferences.
    void LoadInfoSettings(const VhString& set);
    void SaveInfoSettings(const VhString& set);
    void DeleteInfoSettings(const VhString& set);
    void SendInfoSettings();

    // Services.
    VhString GetLastExportPath() const;
    VhString GetLastImportPath() const;
    VhString GetLastReportPath() const;
    void SetLastReportPath(const VhString& path);
    void SaveEvalReference(VhColorType type);
    void LoadEvalReference(VhColorType type);
    bool GetEditionFolder(const VhString& name, VhFileSpec& folder) const;
    bool IsMeasurementComplete();
    void ClearMeasuredData();
    void ShowDataWindow();
    void UpdateJobState();
    bool GetPolarisationFactors(VhVector& first, VhVector& second) const;
    bool UsesPolarisationFactors() const;
    // The page frame: title with the date, page number and a rule.
    void BeginPage(VhDocWriter* writer, int32_t page) override;

    // Measuring with an instrument.
    void ListEvalReferences();
    void SetEvalReference(const VhString& name, bool apply);
    VhFileSpec FindEvalReferenceFile(const VhString& name) const;
    void MeasurePaperWhite();
    VhAppMeasReflectiveBase* GetMeasWindow() const { return m_MeasWindow; }

    // Evaluation.
    void EvaluateTVI();
    VhString MakeTVICurveText() const;

    // Tone-value tables and number helpers.
    static int32_t GetLimitPercentage(double ratio, double limit, double* value);
    VhString FormatTVI(int32_t channel, int32_t step) const;
    int32_t GetTVIScaleMaximum(int32_t channels) const;
    void WriteTVITable(VhDocWriter* writer, int32_t channel) const;
    void DrawTVIGraph(VhDocWriter* writer, int32_t channel, double width, double height) const;
    // Graph and table of every measured channel under the heading "Tone Value Increase".
    void WriteTVISection(VhDocWriter* writer) const;
    // The measured TVI at 0, 10 ... 100 % per channel, as tables or as separated text lines.
    void WriteInkValueTableByChannel(VhDocWriter* writer, int32_t channels) const;
    void WriteInkValueTableByStep(VhDocWriter* writer, int32_t channels) const;
    void WriteInkValueTextByStep(VhDocWriter* writer, int32_t channels,
                                 const VhString& separator) const;
    void WriteInkValueTextByChannel(VhDocWriter* writer, int32_t channels,
                                    const VhString& separator) const;

    // State seen by the reports and the tests.
    VhColorChart& GetChart() { return m_Chart; }
    const VhRefArray<VhTestWedge>& GetWedges() const { return m_Wedges; }
    const VhRefArray<VhTestWedge>& GetReferences() const { return m_References; }
    VhEvaluateColors& GetEvaluation() { return m_Evaluation; }
    const VhToneValueCurves& GetMeasuredTVI() const { return m_MeasuredTVI; }
    const VhToneValueCurves& GetOptimumTVI() const { return m_OptimumTVI; }
    const VhToneValueCurves& GetUpperTVI() const { return m_UpperTVI; }
    const VhToneValueCurves& GetLowerTVI() const { return m_LowerTVI; }
    const VhMatrix& GetReferenceValues() const { return m_ReferenceValues; }
    VhAppPSOJobMgr* GetJobManager() const { return m_JobMgr; }
    VhAppColorWindow* GetDataWindow() const { return m_DataWindow; }
    int32_t GetWedgeId() const { return m_WedgeId; }
    int32_t GetWedgeIndex() const { return m_WedgeIndex; }
    int32_t GetReferenceIndex() const { return m_ReferenceIndex; }
    int32_t GetReportMode() const { return m_ReportMode; }
    int32_t GetPatchLimit() const { return m_PatchLimit; }
    int32_t GetResultTarget() const { return m_ResultTarget; }
    int32_t GetTVIChannel() const { return m_TVIChannel; }
    bool IsTVIWedge() const { return m_TVIWedge; }
    bool IsClosing() const { return m_Closing; }
    bool IsCloseWhenDone() const { return m_CloseWhenDone; }
    bool IsPipeMode() const { return m_PipeMode; }
    bool GetUsePolFactor() const { return m_UsePolFactor; }
    void SetInstrumentName(const VhString& name) { m_InstrumentName = name; }
    void SetImported(bool imported) { m_Imported = imported; }
    void SetImportedFile(const VhString& file) { m_ImportedFile = file; }

protected:
    // The folder of a catalogue below the application's resources.
    virtual VhFileSpec GetResourceFolder(const VhString& name) const;

private:
    // The open command: imports, reports the state, and on failure chooses the previous wedge.
    void ImportFromOpen(const VhString& file);
    void WriteReportBody(VhDocWriter& writer);
    VhString GetDeviceText() const;
    void WriteVerdictBox(VhDocWriter& writer);
    void WriteCertificationTVI(VhDocWriter& writer, bool pdf);
    void WriteMediaWedgeSummaryTable(VhDocWriter& writer);
    void WriteMediaWedgeChart(VhDocWriter& writer);
    void WriteMediaWedgeReferenceInfo(VhDocWriter& writer);
    void WriteMediaWedgePatchTable(VhDocWriter& writer);
    void SendSummaryLine(int32_t target, const VhString& key, const VhString& value);
    void SendSummaryInfo(int32_t target, bool deviceSuffix);
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2);
    void ChooseWedgeWithLimit(const VhCommMessage& message);
    void ApplyPatchLimit(int32_t limit);
    void SetInformationField(int32_t field, const VhString& text);
    void ApplyReportMode(int32_t mode);
    void RunAnalysis(const VhString& options, bool proof);
    void SendPatchInfo(int32_t patch);
    // The bound measuring window opens, or comes to the front, in the user interface.
    void ShowMeasWindow();
    // The measuring table is told the strip file of the catalogue wedge it measures, under the
    // busy message; any other instrument, and the paper white test, gets nothing.
    void SendWedgeToInstrument();
    // Command 3013 with value2 2: the pseudo devices finish at once.
    void InstrumentStep();
    // The catalogue files of a folder below the resources and of the edition folder, by name.
    VhRefArray<VhFileSpec> ListCatalogueFiles(const VhString& name, bool withEdition) const;
    VhTestWedge MakeWedgeEntry(const VhFileSpec& file) const;

    VhAppMeasDeviceEx* m_DeviceChooser = nullptr;
    VhAppMeasReflectiveBase* m_MeasWindow = nullptr;
    VhAppColorWindow* m_DataWindow = nullptr;
    VhAppPSOJobMgr* m_JobMgr = nullptr;
    VhEvaluateColors m_Evaluation;
    VhToneValueCurves m_MeasuredTVI;
    VhToneValueCurves m_OptimumTVI;
    VhToneValueCurves m_UpperTVI;
    VhToneValueCurves m_LowerTVI;
    VhString m_OutputFile;
    VhString m_InstrumentName;
    VhString m_ImportedFile;
    VhString m_EvalReference;
    VhMatrix m_MeasuredDevice;
    VhMatrix m_MeasuredValues;
    VhMatrix m_ReferenceValues;
    int32_t m_TVIChannel = 0;
    int32_t m_ReportMode = 0;
    int32_t m_ReferenceIndex = 0;
    int32_t m_PatchLimit = -1;
    int32_t m_WedgeId = VhWedgeNone;
    int32_t m_WedgeIndex = 0;
    int32_t m_ResultTarget = 0;
    VhRefArray<VhTestWedge> m_Wedges;
    VhRefArray<VhTestWedge> m_References;
    bool m_TVIWedge = false;
    bool m_TVIMode = false;
    bool m_UsePolFactor = true;
    bool m_Imported = false;
    bool m_PipeMode = false;
    bool m_Closing = false;
    bool m_CloseWhenDone = false;
    bool m_InstrumentInfoPending = false;
    VhRefArray<VhString> m_InfoFieldNames;
    VhColorChart m_Chart;
    VhRefArray<VhFileSpec> m_EvalReferences;
};
