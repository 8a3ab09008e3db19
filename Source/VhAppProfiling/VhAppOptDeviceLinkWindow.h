#pragma once

#include "VhAppAmbrixProfilerBaseWindow.h"

#include <vector>

// The device-link optimiser: an installed device link, its source and destination profiles and a
// chart printed through the link give a re-fitted link. Saving queues the computation in the
// batch profiler.
class VhAppOptDeviceLinkWindow : public VhAppAmbrixProfilerBaseWindow
{
public:
    VhAppOptDeviceLinkWindow();

    int32_t HandleMessage(const VhCommMessage& message) override;

    // Binds the panes, asks the user interface to open the window and lists the links.
    virtual void OpenWindow();
    // The installed device links to the window; the first is selected.
    virtual void FillDeviceLinkList();
    // Every value, the save button's state and the notice that says what is missing.
    virtual void UpdateStatus();
    virtual void SetupProfiler(VhProfilerRef profiler);
    // A bare name goes into the system colour-profile folder.
    virtual void SaveProfile(const VhFileSpec& target);
    virtual void SetSourceProfile(const VhFileSpec& profile);
    virtual void SetDestinationProfile(const VhFileSpec& profile);
    // Takes over the link's rendering intent, grid size and profiles as far as they can be read;
    // a link that cannot be read leaves what was set.
    virtual void SetDeviceLink(const VhFileSpec& link);
    // Reference values whose channels are not the link's input channels are refused.
    virtual void LoadRefData(const VhFileSpec& spec);
    virtual void LoadMeasData(const VhFileSpec& spec);

    const std::vector<VhFileSpec>& GetDeviceLinkList() const { return m_DeviceLinkList; }
    const VhFileSpec& GetDeviceLink() const { return m_DeviceLink; }
    const VhFileSpec& GetSourceProfile() const { return m_SrcProfile; }
    const VhFileSpec& GetDestinationProfile() const { return m_DstProfile; }
    int32_t GetGridSize() const { return m_GridSize; }
    int32_t GetRendering() const { return m_Rendering; }

private:
    // The first text of the notice table that applies.
    VhString StatusNotice() const;
    bool IsReady() const;
    // Why device values of that many channels cannot be the link's reference; empty when they
    // can, or when the link's input is not known.
    VhString UnfitReference(int32_t channels) const;

    std::vector<VhFileSpec> m_DeviceLinkList;
    VhFileSpec m_DeviceLink;
    // The colour space of the link's input, 0 while the link is not read.
    VhColorType m_LinkSpace = 0;
    VhFileSpec m_SrcProfile;
    VhFileSpec m_DstProfile;
    int32_t m_GridSize = 9;
    int32_t m_ProfileFormat = 0;
    int32_t m_Rendering = 3;
};
