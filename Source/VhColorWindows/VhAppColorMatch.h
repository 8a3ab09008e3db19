#pragma once

#include "VhAppProgress.h"
#include "VhCommObject.h"
#include "VhFileSpec.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhString.h"

#include <cstdint>

class VhPixMap;

// The model of the image colour conversion window: a source image converted through a source-side
// profile (or a device link) and a destination profile into a destination image, with progress,
// Stop, a preview of the source and the last choices kept in the preferences. Its handle
// addresses the window.
class VhAppColorMatch : public VhCommObject
{
public:
    VhAppColorMatch();
    ~VhAppColorMatch() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void UpdateUI();

    void Open();
    void ReadSettings();
    void SaveSettings();
    void BuildProfileLists();
    void SendProfileLists();
    void SelectSourceProfile(int32_t index);
    // A new image's first profile: the installed one it carries, for an RGB image without one
    // Adobe RGB; the list's choice stands when no such profile is installed.
    void SelectImageProfile();
    void SelectDestinationProfile(int32_t index);
    // The destination a new image starts with: the one in use or last used for a conversion,
    // unless it is a grey profile for a colour image; else the first CMYK printer profile, the
    // first CMYK profile, the first that is not grey (any first one for a grey image).
    void SelectImageDestination();
    // The entry of that path, else the first that is no separator (the list size when none).
    static int32_t FindProfileIndex(const VhProfileList& list, const VhFileSpec& file);
    void UpdateOutputKinds();
    // The source's name with "_converted" behind the base name.
    static VhFileSpec MakeDestinationSpec(const VhFileSpec& source);
    void UpdatePreview();
    // Clears a Stop left from an idle moment, then reports no progress.
    void ResetProgress();
    void ConvertImage();
    void ChooseDestination(const VhString& path);
    // VhFileAccessErr when the file is the source image itself, by any path or link: the
    // conversion would replace the image it reads.
    void RefuseSourceAsDestination(const VhFileSpec& destination) const;
    // The image becomes the source; a file of no image kind the window reads is refused with the
    // reason, and the source before it stays. A path without a file clears the source.
    void SetSourceFile(const VhFileSpec& image);

    const VhFileSpec& GetSourceFile() const { return m_SourceFile; }
    const VhFileSpec& GetDestinationFile() const { return m_DestinationFile; }
    const VhProfileList& GetSourceList() const { return m_SourceList; }
    const VhProfileList& GetDestinationList() const { return m_DestinationList; }
    int32_t GetSourceIndex() const { return m_SourceIndex; }
    int32_t GetDestinationIndex() const { return m_DestinationIndex; }
    bool IsLink() const { return m_Link; }
    uint32_t GetOutputKinds() const { return m_OutputKinds; }
    VhAppProgress& GetProgress() { return m_Progress; }
    // The scaled source in 8-bit RGB, or null.
    VhPixMap* GetPreview() const { return m_Preview.Get(); }
    const VhString& GetEmbeddedProfileText() const { return m_EmbeddedProfile; }

private:
    bool IsInstalledLink(int32_t sourceIndex);
    void SendStatus(const VhString& text);
    void SetCommandState(int32_t command, bool enabled);
    void CopyPreview(const VhString& request);
    bool IsGreyFor(const VhFileSpec& profile, bool colourImage) const;

    VhFileSpec m_SourceFile;
    VhFileSpec m_DestinationFile;
    VhProfileList m_SourceList;
    VhProfileList m_DestinationList;
    int32_t m_SourceIndex = 0;
    int32_t m_DestinationIndex = 0;
    int32_t m_Intent = 0;
    bool m_Link = false;
    VhAppProgress m_Progress;
    int32_t m_Options = 1;
    bool m_SettingsRead = false;
    VhString m_EmbeddedProfile;
    // Of the source image as the lists were last built: its colour type, its embedded profile's
    // colour space (0 without one) and profile ID.
    VhColorType m_ImageType{};
    uint32_t m_EmbeddedSpace = 0;
    uint8_t m_EmbeddedID[16] = {};
    uint32_t m_OutputKinds = 0;
    // The destination profile of the last conversion, or the one the settings kept.
    VhString m_LastDestination;
    VhObjectPtr<VhPixMap> m_Preview;
};

// The preview request of the image views: "x0 y0 x1 y1 address size". False for any other text.
bool VhParseImageRequest(const VhString& text, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1,
                         uintptr_t& address, size_t& size);
// Copies the region x0..x1, y0..y1 of an 8-bit RGB preview into the buffer, black outside the
// preview; only a buffer of exactly (x1 - x0)(y1 - y0)·3 bytes is written. False when nothing was.
bool VhCopyPreviewRegion(VhPixMap& preview, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         uint8_t* buffer, size_t size);
