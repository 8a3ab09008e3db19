#pragma once

#include "VhAppProfilingPanel.h"
#include "VhFileSpec.h"
#include "VhRefArray.h"

// The first page: new profile or optimisation of an existing one, and the profile type.
class VhAppProfilingSelectTaskPanel : public VhAppProfilingPanel
{
public:
    VhAppProfilingSelectTaskPanel(VhAppProfilingGuide* guide, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingSelectTaskPanel, VhAppProfilingPanel)
    int32_t HandleMessage(const VhCommMessage& message) override;
    // The first time, the installed profiles of the program are listed.
    void Activate() override;
    void Commit() override;
    // Optimising needs a profile.
    bool CanDeActivate(bool forward) override;
    // The profile list.
    void Refresh() override;

    // The job's colour space: by the profile type for a new profile, else the chosen profile's.
    virtual void UpdateColorSpace();
    // The profile list, the task and the profile types.
    virtual void RefreshAll();
    // A printer profile of CMYK or RGB made by this program; unreadable files fail.
    virtual bool IsOptimizable(const VhFileSpec& spec);

private:
    void SelectProfile(const VhString& fileName);
    void AddProfile(const VhString& path);

    VhRefArray<VhFileSpec> m_Profiles;
    bool m_Filled = false;
};

// The creator signature of the program's own profiles.
constexpr uint32_t VhProgramCreator = 0x566E4874; // 'VnHt'
