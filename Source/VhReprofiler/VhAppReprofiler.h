#pragma once

#include "VhAppColorFrame.h"
#include "VhAppColorMatch.h"
#include "VhAppProgress.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhReprofilerStrip.h"
#include "VhStatistics.h"
#include "VhString.h"
#include "VhToneValueCurves.h"

#include <cstdint>
#include <functional>

class VhEvaluateColors;
class VhOwnedProfiler;

// How much a re-optimised profile lowers the colour differences of a reference, in percent: the
// mean of the relative drops of mean and maximum, 0 when neither drops or when below 1.
int32_t VhReprofilerReduction(double meanBefore, double maxBefore, double meanAfter,
                              double maxAfter);

// The engine options of a printer run: the reference profile's own options, every settings entry,
// then the re-optimisation's. Answers the engine's code of handing it the strip.
int32_t VhSetPrinterProfileOptions(void* profiler, const VhDataBase& settings,
                                   const VhFileSpec& reference, const VhMatrix& device,
                                   const VhMatrix& measured);
// The engine options of the device link from the reference to the re-optimised profile. Answers
// the engine's code of handing it the strip.
int32_t VhSetDeviceLinkOptions(void* profiler, const VhDataBase& settings,
                               const VhFileSpec& reference, const VhFileSpec& optimized,
                               const VhMatrix& device, const VhMatrix& measured);

// The model of the profile re-optimiser's window: the measured control strip or paper white, the
// reference profile (an installed printer profile, or a print standard's), how well the strip
// fits it, and the names of the profile and device link a run writes. Its handle addresses the
// window.
class VhAppReprofiler : public VhCommObject
{
public:
    using Clock = std::function<uint32_t()>;

    VhAppReprofiler();

    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void SendPending();
    virtual void Reset();
    virtual void CloseWindow();

    virtual void ListStandards();
    virtual void SelectStandard(const VhString& name);
    virtual VhCommMessage& MakeFitReply(VhCommMessage& message);
    virtual void UpdateProfileList();
    virtual void SendProfileList();
    virtual void LoadMeasurement(const VhFileSpec& file);
    virtual VhString GetTacText();
    virtual VhMatrix& PredictWithProfile(VhMatrix& out, const VhFileSpec& profile,
                                         const VhMatrix& device);
    virtual VhMatrix& PredictStrip(VhMatrix& out, const VhFileSpec& profile);
    virtual VhRunningStatistics& DifferenceStatistics(VhRunningStatistics& out,
                                                      const VhMatrix& colors);

    // A run of the colour engine: the re-optimised profile ("Mode" "Printer") or the device link.
    // In profile mode "CreateDeviceLink" true adds the link from the reference to the new profile,
    // computed here after the profile.
    void Save(const VhString& text, bool overwrite);
    // False when nothing was computed: the strip is the reference's own data, or an output exists.
    virtual bool RunPrinterProfile(const VhDataBase& settings, bool overwrite);
    virtual void RunDeviceLink(const VhDataBase& settings);
    void ConfigurePrinterRun(void* profiler, const VhDataBase& settings);
    void ConfigureLinkRun(void* profiler, const VhDataBase& settings);
    // Hands the profiler to the batch queue, or computes and writes its profile here.
    void RunEngine(VhOwnedProfiler& profiler, const VhFileSpec& target);
    void Stop();

    virtual VhToneValueCurves& MakeToneValueCurves(VhToneValueCurves& out, const VhMatrix& colors);
    void SendToneValueChart(int32_t channel, bool corrected);
    VhString UpdateStatistics();
    VhString GetStatisticsText() const { return m_StatisticsText; }
    VhEvaluateColors& EvaluateAgainst(VhEvaluateColors& out, const VhMatrix& reference,
                                      const VhMatrix& samples);
    VhEvaluateColors& EvaluateMeasured(VhEvaluateColors& out, const VhMatrix& samples);
    void SendIsoEvaluation(bool corrected);
    void SelectPatch(int32_t patch);
    void SendPatchInfo();
    // Writes the report of the last run to the file (its kind by the extension) and opens it when
    // the preferences say so; an existing file without overwrite is answered with 5465.
    void WriteReport(const VhString& path, bool overwrite);

    void SaveGuiSettings(const VhString& text);
    void RestoreGuiSettings();
    VhFileSpec MakeOutputFile(const VhString& name);
    void SetPaperLab(const VhString& text);
    void MeasureStrip(bool paper);

    const VhReprofilerStrip& GetStrip() const { return m_Strip; }
    const VhRefArray<VhFileSpec>& GetProfileList() const { return m_ProfileList; }
    int32_t GetSelectedProfile() const { return m_SelectedProfile; }
    int32_t GetBestFitIndex() const { return m_BestFitIndex; }
    bool IsProfileMode() const { return m_ProfileMode; }
    VhString GetFaultCode() const { return m_FaultCode; }
    const VhFileSpec& GetOptimizedProfileFile() const { return m_OptimizedProfileFile; }
    const VhFileSpec& GetDeviceLinkFile() const { return m_DeviceLinkFile; }
    int32_t GetAdoptionMode() const { return m_AdoptionMode; }
    int32_t GetCorrectionFlags() const { return m_CorrectionFlags; }
    bool IsDeviceLinkMode() const { return m_DeviceLinkMode; }

    // The clock of the typed device-link name's echo; tests replace it. Returns the one before.
    static Clock SetClock(Clock clock);

private:
    // The fit value of the selected profile: 1 or 0 for a paper white (CMYK or not), 0 for a
    // profile that predicts nothing, else 900 / (mean difference + 9), rounded.
    int32_t FitValue();
    // The differences of the profile's prediction from the strip; false, logged, when the profile
    // cannot be read or predicts nothing.
    bool PredictionStatistics(VhRunningStatistics& out, const VhFileSpec& profile);
    VhString SelectedFileName() const;
    // The re-optimised profile and the device link named after the selected profile.
    VhString DefaultProfileName() const;
    VhString DefaultLinkName() const;
    // A chosen profile renames the outputs that still carry the default names of the one before.
    void FollowSelection(int32_t selected);
    // The fault in words, with the counts of a strip refused for its size.
    VhString FaultText() const;
    void ShowStripInPanes(int32_t layout);
    // The installed profiles brought up to date and the model's list emptied.
    void ClearProfileList();
    void LoadLanguageFiles();
    // What the device link and the re-optimised profile predict for the strip.
    VhMatrix CorrectedPrediction();
    VhMatrix ReferencePrediction();

    VhReprofilerStrip m_Strip;
    VhAppColorFrame m_MeasuredPane;
    VhAppColorFrame m_DevicePane;
    VhString m_FaultCode;
    VhRefArray<VhFileSpec> m_ProfileList;
    VhDataBase m_OutputConditions;
    VhFileSpec m_OptimizedProfileFile;
    VhFileSpec m_DeviceLinkFile;
    // The report file a 5465 names when the report is the file that exists.
    VhString m_ReportPath;
    // The output names are the selected profile's default ones, not names the user typed.
    bool m_DefaultProfileName = true;
    bool m_DefaultLinkName = true;
    // The patches of the last strip refused for its size, and the most it could have held.
    int32_t m_RefusedPatches = 0;
    int32_t m_PatchLimit = 0;
    // A save of profile mode that also writes the device link.
    bool m_LinkRequested = false;
    int32_t m_PendingCommand = 0;
    int32_t m_BestFitIndex = 0;
    int32_t m_SelectedProfile = 0;
    uint32_t m_DeviceLinkNameTime = 0;
    VhAppProgress m_Progress;
    VhToneValueCurves m_MeasuredTvi;
    VhToneValueCurves m_TargetTvi;
    VhToneValueCurves m_CorrectedTvi;
    VhString m_StatisticsText;
    int32_t m_SelectedPatch = -1;
    int32_t m_AdoptionMode = 2;
    int32_t m_CorrectionFlags = 0;
    bool m_ProfileMode = true;
    bool m_DeviceLinkMode = false;
    bool m_SaveRequested = false;
    bool m_StopRequested = false;
    VhObjectPtr<VhAppColorMatch> m_ColorMatch;
};
