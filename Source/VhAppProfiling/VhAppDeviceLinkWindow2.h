#pragma once

#include "VhAppColorFrame.h"
#include "VhAppPresetWindow.h"
#include "VhColorType.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhProfileList.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

// What the automatic exception analysis of a profile pair proposes and removes.
struct VhAutoExceptionBits
{
    uint32_t proposed = 0;
    uint32_t removed = 0;
};
// The analysis of a source and destination profile for an intent and link type. The device-link
// check registers it; while none is registered the automatic bits propose and remove nothing.
using VhAutoExceptionAnalysis = std::function<VhAutoExceptionBits(
    const VhFileSpec& source, const VhFileSpec& destination, int32_t intent, int32_t linkType)>;
// Returns the previous analysis; an empty function unregisters.
VhAutoExceptionAnalysis VhSetAutoExceptionAnalysis(VhAutoExceptionAnalysis analysis);

// The engine's model of the device-link window: source, destination and correction profiles,
// the link settings of the current preset, and the road to a saved device link. The user
// interface talks to it with the ids 4231 to 4262 and a few of the printer window's. Main thread
// only.
class VhAppDeviceLinkWindow2 : public VhAppPresetWindow
{
public:
    VhAppDeviceLinkWindow2();
    ~VhAppDeviceLinkWindow2() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    // The millisecond clock of the debounced commits; an empty function takes the system clock.
    // Returns the previous one.
    static std::function<uint32_t()> SetClock(std::function<uint32_t()> clock);
    // Forgets the analysis of the last profile pair.
    static void ClearAutoExceptionCache();

    void InitControls() override;
    void UpdateControls() override;
    void FillProfileLists() override;
    virtual void FillCorrectionProfileList();
    virtual void NormalizeBlackPoint();
    virtual void SetProfileBlackPoint(const VhVector& blackPoint, double totalInk);
    virtual void ShowBlackPoint();
    virtual void UpdateExceptionSamples();
    virtual void DrawCompressionGraph();
    virtual void DrawBlackGenerationGraph();
    virtual void QueryBlackPoint(VhVector& lab, double& totalInk);
    virtual uint32_t UpdateAutoExceptions();
    virtual void SetupProfiler(void* profiler);
    // Refused (VhNotFound) without both profiles; the window offers no save then.
    void SaveProfile(const VhString& fileName, int32_t folderChoice, int32_t jobFlags) override;
    void SetupSaveProfiler(void* profiler, int32_t jobFlags) override;
    void LoadWindowState() override;
    void SaveWindowState() override;
    virtual void NormalizeSettings();
    // Settings of an ink-saving link or of other colour types are refused.
    const char* RefuseImportedSettings(const VhDataBase& options, VhColorType srcType,
                                       VhColorType dstType) override;
    void ReadImportedSettings(const VhDataBase& options) override;
    void LoadSettingsFromPreset() override;
    void StorePreset(const VhString& name) override;
    // The first change of a setting makes the current preset an edited copy, no longer shared.
    void MarkEdited() override;
    void ShowPresetList() override;
    void ResetSettings() override;
    VhAppColorFrame* GetColorPane(int32_t index) override;
    virtual void SetSourceProfile(const VhFileSpec& spec);
    virtual void SetDestinationProfile(const VhFileSpec& spec);
    virtual void SetSourceType(VhColorType type);
    virtual void SetDestinationType(VhColorType type);
    // Multicolour mode 2 into more than three inks other than CMYK: black is the profiler's own.
    virtual bool IsMcMaxK() const;

    // Read access for the tests and the program's scripts.
    const VhRefArray<VhFileSpec>& GetSourceList() const { return m_SrcProfileList; }
    const VhRefArray<VhFileSpec>& GetDestinationList() const { return m_DstProfileList; }
    const VhRefArray<VhFileSpec>& GetCorrectionList() const { return m_CorrectionProfileList; }
    const VhMatrix& GetExceptionSamples() const { return m_ExceptionSamples; }
    uint32_t GetExceptions() const { return m_Exceptions; }
    int32_t GetLinkType() const { return m_DlType; }
    uint32_t GetChangeTime() const { return m_ChangeTime; }
    const VhString& GetInkMax() const { return m_InkMax; }
    const VhString& GetInkTotal() const { return m_InkTotal; }
    const VhString& GetBlackTAC() const { return m_BlackTAC; }
    const VhFileSpec& GetCorrectionProfile() const { return m_CorrectionProfile; }

protected:
    // The settings the presets keep, bound to the window; the correction profile and the shared
    // choice are kept apart.
    VhPresetSettings PresetSettings();
    void HandleIdle() override;
    void Debounce();
    void HandleProfileChoice(const VhCommMessage& message, bool source);
    // The list position of the chosen source or destination; one that is not listed gives way to
    // the profile the list opens on.
    int32_t ListedLinkEnd(bool source);
    void HandleCorrectionChoice(const VhCommMessage& message);
    void HandleOption(const VhCommMessage& message) override;
    void HandleSampleInfo(int32_t index);
    void SendNotice();
    void SendProfileList(int32_t command, const VhRefArray<VhFileSpec>& list);
    // The chosen profile read (a separator or a vanished file is no choice) as the source or the
    // destination, with its colour type and its name in the saved link's; an unreadable one
    // leaves that end without a profile.
    void SetLinkEnd(bool source, const VhFileSpec& spec);
    // A new colour type of either end: the preset list follows it, and a "Default" preset is
    // made when both ends have a type and none is listed.
    void SetLinkEndType(bool source, VhColorType type);
    // inkMax from blackPoint and a mode name.
    void WriteInkMax(const VhString& modeName);

    VhRefArray<VhFileSpec> m_SrcProfileList;
    VhRefArray<VhFileSpec> m_DstProfileList;
    VhRefArray<VhFileSpec> m_CorrectionProfileList;
    VhColorType m_SrcType = 0;
    VhColorType m_DstType = 0;
    VhVector m_ProfileBlackPoint;
    VhVector m_BlackPoint;
    double m_ProfileInkTotal = 0.0;
    VhMatrix m_ExceptionSamples;
    uint32_t m_AutoExceptionMask = 0;
    VhFileSpec m_SrcProfile;
    VhFileSpec m_DstProfile;
    int32_t m_GridSize = 0;
    VhAppColorFrame m_SamplePane{0, 0, 0};
    VhString m_InkMax;
    VhString m_InkTotal;
    VhString m_BlackTAC;
    VhString m_BlackGeneration = "GCRSmooth";
    int32_t m_DlType = 0;
    int32_t m_Rendering = 3;
    int32_t m_Rendering2 = 3;
    int32_t m_ChromaCompression = 0;
    int32_t m_RenderingMergeFactor = 0;
    int32_t m_BlackStart = 0;
    int32_t m_BlackWidth = 100;
    int32_t m_CompensateTAC = 0;
    int32_t m_SaveProfiles = 0;
    int32_t m_McMode = 0;
    int32_t m_FirstPrintingDot = 0;
    uint32_t m_Exceptions = 0;
    double m_ExceptionRange = 0.0;
    double m_OptimizeInkRange = 0.2;
    double m_ReplaceCMY = 1.0;
    double m_AddBlack = 0.0;
    double m_AddCMY = 0.0;
    double m_BypassBlack = 100.0;
    VhFileSpec m_CorrectionProfile;
};

// The window's model for the device-link page of a task manager.
VhCommObject* VhOpenDeviceLinkWindow2(int32_t owner);
