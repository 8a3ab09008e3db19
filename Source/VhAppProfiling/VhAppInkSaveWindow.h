#pragma once

#include "VhAppPresetWindow.h"
#include "VhFileSpec.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

// The engine's model of the ink-saving window: one installed CMYK printer profile linked to
// itself so that the link prints the same colours with less ink. The settings live in the
// presets "InkSavePresets"; the user interface talks to it with the device-link ids, 4126, 4127,
// 4146 and 4281/4282. Main thread only.
class VhAppInkSaveWindow : public VhAppPresetWindow
{
public:
    // Bits of the options (4282).
    static constexpr int32_t KeepZeroBlack = 1;
    static constexpr int32_t KeepSkinTones = 2;
    static constexpr int32_t KeepSecondaries = 4;

    VhAppInkSaveWindow();
    ~VhAppInkSaveWindow() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    // The millisecond clock of the pending commits; an empty function takes the system clock.
    // Returns the previous one.
    static std::function<uint32_t()> SetClock(std::function<uint32_t()> clock);

    // Every option of the ink-saving link on a profiler of the engine interface.
    virtual void SetupProfiler(void* profiler);
    void SetupSaveProfiler(void* profiler, int32_t jobFlags) override;
    // The profile becomes the source (kept also when it cannot be read); its black point and
    // total ink are read when it can.
    virtual void SetSourceProfile(const VhFileSpec& spec);
    void InitControls() override;
    void UpdateControls() override;
    // The installed CMYK printer profiles to the window's choice.
    void FillProfileLists() override;
    // "K / ~TAC / ~L*" of the separation the settings give, as 4128 with value1 1: its black
    // point's black, the total ink the link takes, the black point's L*.
    virtual void ShowBlackPoint();
    // The separation's black point (limited to its total ink), its Lab and that total; empty and
    // 0 when the profiler gave none.
    virtual void QueryBlackPoint(VhVector& blackPoint, VhVector& lab, double& inkTotal);
    // The profile-following separation modes take the profile's total as soon as it is known.
    virtual void MarkInkTotalForUpdate();
    void LoadWindowState() override;
    void SaveWindowState() override;
    // A dropped link must map its colour space onto itself.
    void ImportSettingsFromProfile(const VhString& path) override;
    // A link must carry the ink-saving method; a settings text is taken as it is.
    const char* RefuseImportedSettings(const VhDataBase& options, VhColorType srcType,
                                       VhColorType dstType) override;
    void ReadImportedSettings(const VhDataBase& options) override;
    // The first change of a setting makes the current preset an edited, unshared copy.
    void MarkEdited() override;
    void StorePreset(const VhString& name) override;
    void LoadSettingsFromPreset() override;
    void ShowPresetList() override;
    void ResetSettings() override;
    // The source profile's black point and total; an empty point or a total of 0 keeps the known
    // one. Resolves the update marker of the total-ink text.
    virtual void SetProfileBlackPoint(const VhVector& blackPoint, double inkTotal);
    // The "Spot" lines of the custom colour exceptions that are on.
    virtual VhString GetCustomExceptionText() const;

    // The window's settings as the tests and the pages read them.
    int32_t GetInkSaveMode() const { return m_InkSaveMode; }
    int32_t GetInkSaveOptions() const { return m_InkSaveOptions; }
    double GetReplaceCMY() const { return m_ReplaceCMY; }
    int32_t GetBlackStart() const { return m_BlackStart; }
    int32_t GetBlackWidth() const { return m_BlackWidth; }
    const VhString& GetInkTotal() const { return m_InkTotal; }
    // The total-ink text the window shows: one whose total is not the user's ("Auto",
    // "AutoProfile"), or one without a number of its own that follows the profile (no mode,
    // "Profile"), shows the total the link takes, which the separation works out from the source
    // profile's total (the profile's total until the black point is shown).
    VhString GetShownInkTotal() const;
    int32_t GetCustomExceptionState() const { return m_CustomExceptionState; }
    const VhString& GetCustomExceptionList() const { return m_CustomExceptionList; }
    const VhFileSpec& GetSourceProfile() const { return m_SrcProfile; }
    const VhVector& GetProfileBlackPoint() const { return m_ProfileBlackPoint; }
    double GetProfileInkTotal() const { return m_ProfileInkTotal; }
    int32_t GetGridSize() const { return m_GridSize; }
    int32_t GetProfileFormat() const { return m_ProfileFormat; }
    bool IsShared() const { return m_Shared; }
    int32_t GetProfileCount() const { return m_ProfileList.GetCount(); }
    uint32_t GetChangeTime() const { return m_ChangeTime; }

protected:
    void HandleIdle() override;
    void HandleSourceChoice(const VhCommMessage& message);
    void HandleInkTotalText(const VhString& text);
    // The option 3 (keep the profiles the link was made of), then those of every window.
    void HandleOption(const VhCommMessage& message) override;
    // The separation mode named in the total-ink text, -1 when none.
    int32_t InkTotalMode() const;
    // The total-ink text, or, for one without a number of its own that follows the profile, the
    // total given with the text's mode.
    VhString FollowedInkTotal(double total) const;
    // The total is the user's to set: the text's mode does not take the profile's ("Auto",
    // "AutoProfile").
    bool InkTotalEditable() const;
    // The time a change starts to wait: never 0, which means that nothing waits.
    uint32_t PendingNow() const;

    VhRefArray<VhFileSpec> m_ProfileList;
    VhVector m_ProfileBlackPoint;
    double m_ProfileInkTotal = 0.0;
    // The total ink the link of the shown settings takes; 0 until the black point is shown.
    double m_LinkInkTotal = 0.0;
    VhFileSpec m_SrcProfile;
    int32_t m_GridSize = 0;
    int32_t m_SaveProfiles = 0;
    int32_t m_InkSaveMode = 0;
    int32_t m_InkSaveOptions = 0;
    double m_ReplaceCMY = 1.0;
    double m_BypassBlack = 100.0;
    int32_t m_BlackStart = 0;
    int32_t m_BlackWidth = 100;
    VhString m_InkTotal;
    int32_t m_CustomExceptionState = 0;
    VhString m_CustomExceptionList;
    // The settings being imported come from a profile, not from a settings text.
    bool m_ImportingProfile = false;
};

// The window's model for the ink-saving page of a task manager.
VhCommObject* VhOpenInkSaveWindow(int32_t owner);
