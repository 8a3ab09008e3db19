#pragma once

#include "VhAppColorWindow.h"
#include "VhAppProgress.h"
#include "VhFileSpecBuilder.h"
#include "VhObjectPtr.h"

#include <cstdint>

class VhTrafo;

// Input kinds of the link creator: chart images, chart text files.
constexpr uint32_t VhLinkInputImages = 1;
constexpr uint32_t VhLinkInputTexts = 2;

// The model of the device-link creator: the colour window's set is the source set, patch i of
// the destination set is what patch i of the source became; a device link is computed from the
// pairs through the colour engine. The dispatcher opens a free window that takes chart images
// only; the profiling task manager embeds one that also takes chart text files.
class VhAppLinkCreatorWindow : public VhAppColorWindow
{
public:
    VhAppLinkCreatorWindow(bool embedded, uint32_t inputKinds);
    ~VhAppLinkCreatorWindow() override;

    // The release that finds two references saves the settings first.
    void Release() override;
    int32_t HandleMessage(const VhCommMessage& message) override;
    // The source set from a chart text file or a chart image.
    void OpenFile(const VhFileSpec& spec) override;
    void SendInfo() override;
    void UpdateCommandStates() override;
    void SetSelection(int32_t index) override;

    virtual void Open(int32_t target);
    // requiredClass 0 takes any class.
    virtual void OpenSourceText(const VhFileSpec& spec, VhColorType requiredClass);
    virtual void OpenSourceImage(const VhFileSpec& spec, VhColorType requiredClass);
    virtual void OpenDestination(const VhFileSpec& spec);
    virtual void OpenDestinationText(const VhFileSpec& spec, VhColorType requiredClass);
    virtual void OpenDestinationImage(const VhFileSpec& spec, VhColorType requiredClass);
    virtual void SetDestinationColors(const VhMatrix& colors);
    virtual void SendPatchInfo();
    // The type, paper, black and verdict lines of the pair of sets; never fails.
    virtual void CheckData();
    virtual void UpdateSourcePane();
    // The link's destination colours from the loaded ones through the colour exceptions.
    virtual void ApplyExceptions();
    virtual void FillProfileLists();
    virtual VhString GetDestinationInfoText();
    // Computes the link and saves it (or hands it to the batch queue).
    virtual void CreateLink(const VhString& name, int32_t folderChoice, int32_t flags);
    // code 0 reads the chart's bar code and receives it.
    virtual VhMatrix ReadChartImage(VhPixMap* pixmap, int32_t& code, VhDataBase* keywords);
    virtual void SetSrcProfile(const VhFileSpec& spec);
    virtual void SetDstProfile(const VhFileSpec& spec);
    virtual void LoadSettings();
    virtual void SaveSettings();

    const VhMatrix& GetLinkColors() const { return m_LinkColors; }
    const VhMatrix& GetDestColors() const { return m_DestColors; }
    const VhDataBase& GetDestKeywords() const { return m_DestKeywords; }
    uint32_t GetExceptions() const { return m_Exceptions; }
    const VhString& GetMarkedColors() const { return m_MarkedColors; }
    const VhFileSpec& GetDestFile() const { return m_DestFile; }
    const VhFileSpec& GetSrcProfile() const { return m_SrcProfile; }
    const VhFileSpec& GetDstProfile() const { return m_DstProfile; }
    const VhFileSpecBuilder& GetNameBuilder() const { return m_NameBuilder; }
    int32_t GetProfileSize() const { return m_ProfileSize; }
    double GetBypassBlack() const { return m_BypassBlack; }
    bool IsBusy() const { return m_Busy; }
    bool IsEmbedded() const { return m_Embedded; }
    uint32_t GetInputKinds() const { return m_InputKinds; }
    VhAppProgress& GetProgress() { return m_Progress; }

private:
    void SendSetting(int32_t command, int32_t value, const VhString& text);
    void Supports(int32_t command, bool on);
    // The first entry, which chooses no profile, says what is missing: a chart of that side (type
    // 0), an installed profile of its colour type, or the user's choice.
    void SendProfileList(int32_t command, const VhRefArray<VhFileSpec>& list, VhColorType type);
    void SetExceptionsFrom(int32_t value);
    // Computes and writes in the window; code and message receive the outcome.
    void ComputeLink(void* profiler, void* previewProfiler, const VhFileSpec& target,
                     const VhFileSpec& previewSpec, int32_t& code, VhString& message);
    // The source pane shows through the destination pane's transform (CMYK source, n-colour
    // destination), or through none.
    void ShareDestinationDisplay();

    VhAppColorFrame m_DestPane;
    VhMatrix m_LinkColors;
    VhMatrix m_DestColors;
    int32_t m_ProfileSize = -2;
    int32_t m_ProfileFormat = 0;
    int32_t m_SaveProfiles = 0;
    uint32_t m_Exceptions = 0;
    double m_ExceptionRange = 0.0;
    double m_BypassBlack = 100.0;
    VhString m_CreatorText;
    VhString m_CopyrightText;
    VhString m_MarkedColors;
    VhFileSpec m_DestFile;
    VhFileSpec m_SrcProfile;
    VhFileSpec m_DstProfile;
    VhRefArray<VhFileSpec> m_SrcProfileList;
    VhRefArray<VhFileSpec> m_DstProfileList;
    VhFileSpecBuilder m_NameBuilder;
    uint32_t m_InputKinds;
    bool m_Busy = false;
    VhAppProgress m_Progress;
    bool m_Embedded;
    VhDataBase m_DestKeywords;
    // The destination pane's display transform, kept to share it with the source pane.
    VhObjectPtr<VhTrafo> m_DestDisplay;
};

// Reads the colours of a chart image: code 0 decodes the bar code above the chart first and
// receives it. No known chart for the code is VhFormatErr. Keywords (when given) receive the
// image's channel descriptions.
VhMatrix VhReadLinkChartImage(VhPixMap& pixmap, int32_t& code, VhDataBase* keywords);
// The marks of the destination pane: "255 0 0 " (red) and "%d " of every patch that the
// exceptions moved by a squared distance of 0.3 or more; empty without patches.
VhString VhMarkMovedLinkColors(const VhMatrix& destColors, const VhMatrix& linkColors);
// The task manager's link creator inside the owner's page; returned with the caller's reference.
VhCommObject* VhOpenLinkCreatorWindow(int32_t owner);
