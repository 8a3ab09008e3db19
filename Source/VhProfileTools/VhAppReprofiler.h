#pragma once

#include "VhAppColorFrame.h"
#include "VhAppColorMatch.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhReprofilerStrip.h"
#include "VhStatistics.h"
#include "VhString.h"

#include <cstdint>
#include <functional>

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
    void ShowStripInPanes(int32_t layout);
    // The installed profiles brought up to date and the model's list emptied.
    void ClearProfileList();
    void LoadLanguageFiles();

    VhReprofilerStrip m_Strip;
    VhAppColorFrame m_MeasuredPane;
    VhAppColorFrame m_DevicePane;
    VhString m_FaultCode;
    VhRefArray<VhFileSpec> m_ProfileList;
    VhDataBase m_OutputConditions;
    VhFileSpec m_OptimizedProfileFile;
    VhFileSpec m_DeviceLinkFile;
    int32_t m_PendingCommand = 0;
    int32_t m_BestFitIndex = 0;
    int32_t m_SelectedProfile = 0;
    uint32_t m_DeviceLinkNameTime = 0;
    bool m_ProfileMode = true;
    VhObjectPtr<VhAppColorMatch> m_ColorMatch;
};
