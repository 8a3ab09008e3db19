#pragma once

#include "VhAppColorFrame.h"
#include "VhAppMeasWindowBase.h"
#include "VhFileSpec.h"

#include <cstdint>

class VhDataBase;
class VhTrafo;
class VhVector;

// The base of every window that measures a printed chart: two colour panes showing the chart,
// four measuring modes (single patches or whole strips, along or across the chart's lines),
// guidance texts, coloured patch marks, the mode kept per device, storage of measured patches into
// the chart and the evaluation of readings. Instrument classes supply opening, polling and the
// measuring itself.
//
// The grid is the data pane's: its patch count and layout L (L > 0 patches per row, index along
// the rows; L < 0 patches per column, index down the columns).
class VhAppMeasReflectiveBase : public VhAppMeasWindowBase
{
public:
    static constexpr int32_t ModePatchRow = 0;
    static constexpr int32_t ModePatchColumn = 1;
    static constexpr int32_t ModeScanRow = 2;
    static constexpr int32_t ModeScanColumn = 3;
    // A measured patch this far (dE76) from the profile's prediction is questionable.
    static constexpr double QuestionableDifference = 20.0;
    static constexpr double MinimumStripCorrelation = 0.5;
    static constexpr int32_t BadStripPauseMs = 1000;

    VhAppMeasReflectiveBase();
    ~VhAppMeasReflectiveBase() override;

    VH_CAST_CLASS(VhAppMeasReflectiveBase, VhAppMeasWindowBase)
    int32_t HandleMessage(const VhCommMessage& message) override;
    void Init(VhMeasDevice* presetDevice) override;
    void SetChart(const VhColorChart& chart, int32_t rowLength) override;
    // Unmeasured patches carry -1 in every component.
    VhMatrix GetMeasurements() override;
    VhString GetPatchText(int32_t index) override;
    VhString GetPatchLabel(int32_t index, int32_t kind) override;
    VhMeasDevice* OpenDevice() override = 0;

    virtual void Restart();
    virtual void SetAutoOpen(bool on) { m_AutoOpen = on; }
    virtual bool GetAutoOpen() { return m_AutoOpen; }
    virtual void SetLabelFlags(int32_t flags) { m_LabelFlags = flags; }
    virtual int32_t GetLabelFlags() { return m_LabelFlags; }
    virtual void FillDuplicateMeasurements();

    // Evaluation of readings. A strip too short (or, with exact, of another length) beeps, warns,
    // pauses and throws VhIllegalMeasurementData; otherwise the strip is realigned to the expected
    // one unless the alignment test is off.
    virtual void CorrelateStrip(const VhMatrix& expected, VhMatrix& measured);
    // The score of one candidate window of a measured strip (VhStripCorrelation).
    virtual double ScoreStrip(const VhMatrix& expected, const VhMatrix& candidate);
    virtual void EvaluateScanMeasurement(const VhMatrix& expected, VhMatrix& measured, bool exact);
    // Stores the difference of every measured patch to the evaluation profile's prediction; false
    // when one is questionable. Never throws.
    virtual bool EvaluateMeasurement(const VhMatrix& device, const VhMatrix& measured,
                                     const VhString& indexList);
    virtual bool EvaluateAllMeasurements();
    // Without the file, or with the measure test overridden, evaluation is off.
    virtual void SetEvaluationProfile(const VhFileSpec& profile);

    // Called on idle ticks while a patch is current; errors pass to the caller.
    virtual void PollDevice() = 0;
    virtual void SendMeasureModes() = 0;

    virtual void UpdateMarks();
    virtual void MarkSelectedStrip();
    virtual void MarkCurrentPatches();
    virtual void MarkQuestionablePatches();
    virtual void ScrollToSelection();
    virtual VhString GetPatchIndexList(int32_t index);
    virtual void UpdateDisplay();
    virtual void UpdateGuidance();
    // VhArgErr above mode 3.
    virtual void SetMeasureMode(int32_t mode);
    virtual VhString GetMeasureModeName(int32_t mode);
    // Row-major grids swap 0 with 1 and 2 with 3; VhArgErr outside 0..3.
    virtual int32_t MapMeasureMode(int32_t mode);
    virtual VhMatrix ToDisplayRGB(const VhMatrix& matrix, const VhDataBase& keywords);
    virtual VhMatrix ToDisplayLab(const VhMatrix& matrix, const VhDataBase& keywords);
    // VhIndexError outside the patch list, after the measurements took the colour.
    virtual void StorePatchMeasurement(int32_t index, const VhVector& color);
    virtual void IncActColor(bool backward);
    virtual void SaveMeasureMode();
    virtual void LoadMeasureMode();

    // Chart grid.
    virtual int32_t GetLineLength();
    virtual int32_t GetLineCount();
    virtual bool IsColumnMajor();
    virtual void GetPosition(int32_t index, int32_t* row, int32_t* col);
    virtual void GetIndex(int32_t row, int32_t col, int32_t* index);
    // -1 outside the grid; the bounds include W and H themselves.
    virtual int32_t GetColumnStripIndex(int32_t k, int32_t strip);
    virtual int32_t GetRowStripIndex(int32_t k, int32_t strip);
    // The columns of one strip of the matrix, ending at an empty or missing column.
    virtual VhRefArray<VhVector>& GetStripColors(VhRefArray<VhVector>& colors,
                                                 const VhMatrix& matrix, int32_t strip,
                                                 bool rowStrip);

    int32_t GetMeasureMode() const { return m_MeasureMode; }
    int32_t GetSelectedStrip() const { return m_SelectedStrip; }
    bool GetOverrideAllTests() const { return m_OverrideAllTests; }
    bool GetOverrideScanAlignment() const { return m_OverrideScanAlignment; }
    bool GetOverrideMeasureTest() const { return m_OverrideMeasureTest; }
    VhTrafo* GetEvaluationTrafo() const { return m_EvaluationTrafo; }
    VhAppColorFrame& GetDataPane() { return m_DataPane; }
    VhAppColorFrame& GetDevicePane() { return m_DevicePane; }
    void SetSelection(const VhString& text) { m_Selection = text; }
    // True after PollDevice failed, until the user acts again.
    bool IsPollingSuspended() const { return m_PollingSuspended; }

protected:
    // Grid width (columns) and height (rows).
    int32_t GridWidth();
    int32_t GridHeight();
    int32_t PatchCount() const { return m_DeviceValues.GetCols(); }
    bool IsCMYKChart() const;
    void BindPanes();
    void SendOverrideFlag(bool flag, const char* name);
    void ReleaseEvaluationTrafo();
    // A warning to the window ("" clears it).
    void ShowWarning(const VhString& text);
    // For windows that answer the user's selection themselves.
    void ResumePolling() { m_PollingSuspended = false; }

    VhAppColorFrame m_DataPane;
    VhAppColorFrame m_DevicePane;
    int32_t m_MeasureMode = 0;
    int32_t m_LabelFlags = 0;
    int32_t m_SelectedStrip = -1;
    bool m_AutoOpen = true;
    bool m_OverrideAllTests = false;
    bool m_OverrideScanAlignment = false;
    bool m_OverrideMeasureTest = false;
    VhString m_Selection;
    VhFileSpec m_EvaluationProfile;
    VhTrafo* m_EvaluationTrafo = nullptr;

private:
    // Beeps and shows the translated key as the window's warning.
    void WarnQuestionable(const char* key);

    // The last (mode, patch) each mark was sent for; per model, so one window's marks never hide
    // another's.
    int32_t m_LastCurrentMark[2] = {-1, -1};
    int32_t m_LastSelectedMark[2] = {-1, -1};
    bool m_PollingSuspended = false;
};
