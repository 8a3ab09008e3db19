#pragma once

#include "VhAppColorFrame.h"
#include "VhAppPresetWindow.h"
#include "VhColorType.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

class VhColorChart;
class VhPixMap;

// The engine's model of the printer-profiling window: reference (device) and measurement data of
// one chart, the profile settings of the current preset, and the road to a saved printer profile.
// The user interface talks to it with the ids 4121 to 4157. Main thread only.
class VhAppICCProfilerWindow2 : public VhAppPresetWindow
{
public:
    VhAppICCProfilerWindow2();
    ~VhAppICCProfilerWindow2() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    // The millisecond clock of the pending commits; an empty function takes the system clock.
    // Returns the previous one.
    static std::function<uint32_t()> SetClock(std::function<uint32_t()> clock);

    void InitControls() override;
    void UpdateControls() override;

    // The black point from inkMax, with inkTotal and blackTAC raised to its limit.
    virtual void NormalizeBlackPoint();
    // Lets a profiler settle the black point of the current settings; lab is empty when the
    // profiler gave none.
    virtual void QueryBlackPoint(VhVector& lab, double& totalInk);
    // The black point's Lab and total ink as 4128 with value1 1.
    virtual void ShowBlackPoint();
    virtual void DrawBlackGenerationGraph();
    virtual void DrawCompressionGraph();
    // Data and options of the current settings into a profiler of the engine interface.
    virtual void SetupProfiler(void* profiler);
    void SetupSaveProfiler(void* profiler, int32_t jobFlags) override;
    bool SavesPreview(int32_t jobFlags) const override;
    void LoadWindowState() override;
    void SaveWindowState() override;
    // The settings must be made for the colour type of the reference data.
    const char* RefuseImportedSettings(const VhDataBase& options, VhColorType srcType,
                                       VhColorType dstType) override;
    void ReadImportedSettings(const VhDataBase& options) override;
    // Repairs settings a preset may carry in an older or foreign form.
    virtual void NormalizeSettings();
    void StorePreset(const VhString& name) override;
    void LoadSettingsFromPreset() override;
    void ShowPresetList() override;
    void ResetSettings() override;
    VhAppColorFrame* GetColorPane(int32_t index) override;
    void AfterPresetSelected() override;
    void AfterPresetDeleted() override;
    void AfterPresetSavedAs() override;
    void AfterPresetImported() override;
    void AfterSettingsFileOpened() override;

    // The data loading; report raises an error for unusable data instead of returning false.
    virtual bool LoadReferenceData(const VhFileSpec& spec, bool report);
    virtual bool SetReferenceChart(VhColorChart& chart, bool report);
    virtual bool LoadMeasurementData(const VhFileSpec& spec, bool report);
    virtual VhColorChart& ReadCxFChart(VhColorChart& chart, const VhFileSpec& spec, bool takeFirst);
    virtual VhMatrix& SampleChartImage(VhMatrix& colors, VhPixMap& image, int32_t& chartCode,
                                       VhDataBase* keywords);
    // Measures the reference chart with the certification tool (2008).
    virtual void MeasureChart();
    virtual void ShowPatchInfo();
    // The viewing condition of a changed 4151.
    virtual void SetViewingCondition(const VhCommMessage& message);
    // Multicolour mode 2 with more than three inks other than CMYK: black is the profiler's own.
    virtual bool IsMcMaxK() const;
    virtual void SelectPatch(int32_t index);
    // Refreshes the variables of saveSpec and the user pattern (the "_CMYK" suffix follows the
    // output type).
    virtual void UpdateSaveSpec();
    // Brings the viewing condition into its normal form; an emission's colour temperature goes
    // to the window as 4151 with value1 0.
    virtual void NormalizeViewingCondition();

    // Helpers the other profiling windows share.
    static void SetProfilerOption(void* profiler, const char* key, const VhString& value);
    // The numbers at the start of a text, each one that is not finite as 0.
    static VhVector ReadNumbers(const VhString& text);

protected:
    // The commit step after every message: a dirty preset takes the settings at once, and the
    // idle tick saves the presets file once the pending time has passed.
    void CommitDirtyPreset();
    void HandleIdle() override;
    void HandleLoad(const VhCommMessage& message, bool reference);
    // After new data: the list again, the preset's settings applied, the controls updated.
    void AfterDataLoaded();
    void HandleBlackPointText(const VhString& text);
    void HandleOption(const VhCommMessage& message) override;
    void SendNotice();
    // The separation mode named at the end of inkMax.
    int32_t InkMaxMode(int32_t fallback) const;
    // inkMax from blackPoint and a mode name.
    void WriteInkMax(int32_t mode);
    // "ReadOnly" read as a number, as the printer presets always were.
    bool IsCurrentReadOnly() override;
    // A colour type of the settings into the current preset.
    void StoreType(const char* key, VhColorType type, VhColorType filter);
    // The settings the presets keep, bound to the window.
    VhPresetSettings PresetSettings();

    VhColorType m_SrcType = 0;
    VhColorType m_DstType = 0;
    // The settings went into the current preset; the idle tick saves them to the presets file.
    bool m_CommitPending = false;
    VhVector m_BlackPoint;
    bool m_BlackPointDirty = false;
    VhFileSpec m_RefDataSpec;
    VhFileSpec m_MeasDataSpec;
    VhMatrix m_DeviceValues;
    VhMatrix m_MeasValues;
    VhAppColorFrame m_RefPane{0, 0, 0};
    VhAppColorFrame m_MeasPane{0, 0, 0};
    VhDataBase m_RefKeywords;
    VhDataBase m_MeasKeywords;
    int32_t m_ProfileSize = -2;
    int32_t m_SelectedPatch = -1;
    VhColorType m_OutputType = 0;
    int32_t m_BlackStart = 0;
    int32_t m_BlackWidth = 100;
    int32_t m_PerceptualCompression = 0;
    int32_t m_ChromaCompression = 0;
    int32_t m_McMode = 0;
    int32_t m_FirstPrintingDot = 0;
    int32_t m_MeasurementCorrection = 0;
    int32_t m_Exceptions = 0;
    VhString m_InkMax;
    VhString m_InkTotal;
    VhString m_BlackTAC;
    VhString m_BlackGeneration = "GCRSmooth";
    double m_BrightenerCorrection = 0.0;
    VhString m_ViewingCondition;
};

// The window's model for the printer-profile page of a task manager.
VhCommObject* VhOpenICCProfilerWindow2(int32_t owner);
