/*
 * Keeps the job's task, profile type and selected profile in step with the page that shows them.
 * Messages from the page write straight into m_Job, and the refresh methods send the job's state
 * back. The profiles offered come from two lists: m_Profiles, filled once from the installed
 * profiles, and the job's moreProfiles, which grows as the user opens files. Both are searched by
 * file name alone, without the folder. Commit derives the job's colour space from these choices,
 * so for task 1 CanDeActivate first makes sure that a profile is chosen.
 */
#include "VhAppProfilingSelectTaskPanel.h"

#include "VhAppProfilingGuide.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"

namespace
{
constexpr int32_t TaskPanelId = 11110;
constexpr uint32_t PrinterClass = 0x70727472; // 'prtr'

// Header only: the profile test reads no tags.
VhICCHeader ReadHeader(const VhFileSpec& spec)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    // A read error goes to the caller: IsOptimizable turns it into false, while UpdateColorSpace
    // lets it pass on.
    profile->ReadFile(spec, VhICCReadHeader);
    return profile->GetHeader();
}
} // namespace

VhAppProfilingSelectTaskPanel::VhAppProfilingSelectTaskPanel(VhAppProfilingGuide* guide,
                                                             VhProfilingJob* job)
    : VhAppProfilingPanel(guide, TaskPanelId, job)
{
}

void VhAppProfilingSelectTaskPanel::Activate()
{
    VhAppPanel::Activate();
    // Runs until the lists have been filled once; filling them on every visit would append the
    // installed profiles again.
    if (!m_Filled)
    {
        VhInstalledProfileList& list = Seams().Profiles();
        for (const uint32_t space : {uint32_t(VhColorTypeCMYK), uint32_t(VhColorTypeRGB)})
        {
            const VhRefArray<VhFileSpec> found = list.GetProfiles(space, VhProgramCreator);
            for (int32_t i = 0; i < found.GetCount(); ++i)
                m_Profiles.Append(found.GetAt(i));
        }
        // Goes from the end because RemoveAt moves the later entries down. With entries 0, 1 and
        // 2, removing 1 puts the old 2 at index 1, where it has already been tested; counting up
        // would skip it.
        for (int32_t i = m_Job->moreProfiles.GetCount() - 1; i >= 0; --i)
            if (!IsOptimizable(m_Job->moreProfiles.GetAt(i))) m_Job->moreProfiles.RemoveAt(i);
        m_Filled = true;
    }
    RefreshAll();
}

bool VhAppProfilingSelectTaskPanel::IsOptimizable(const VhFileSpec& spec)
{
    try
    {
        const VhICCHeader header = ReadHeader(spec);
        return header.deviceClass == PrinterClass &&
               (header.colorSpace == uint32_t(VhColorTypeCMYK) ||
                header.colorSpace == uint32_t(VhColorTypeRGB)) &&
               header.creator == VhProgramCreator;
    }
    catch (const VhError&)
    {
        return false;
    }
}

void VhAppProfilingSelectTaskPanel::Refresh()
{
    SendText(VhProfilingAddProfile, VhString(""));
    for (int32_t i = 0; i < m_Job->moreProfiles.GetCount(); ++i)
        SendText(VhProfilingAddProfile, m_Job->moreProfiles.GetAt(i).GetFileName());
    for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
        SendText(VhProfilingAddProfile, m_Profiles.GetAt(i).GetFileName());
    // Goes last, when the names it can refer to have been sent.
    SendText(VhProfilingSetProfile, m_Job->profileSelection.GetFileName());
}

void VhAppProfilingSelectTaskPanel::RefreshAll()
{
    Refresh();
    SendValue(VhProfilingSetTask, m_Job->task);
    SendText(VhProfilingAddProfileType, VhString(""));
    SendText(VhProfilingAddProfileType, VhString(VhProfileTypeName(0)));
    SendText(VhProfilingAddProfileType, VhString(VhProfileTypeName(1)));
    SendText(VhProfilingSetProfileType, VhString(VhProfileTypeName(m_Job->profileType)),
             m_Job->profileType);
}

void VhAppProfilingSelectTaskPanel::SelectProfile(const VhString& fileName)
{
    // Neither loop stops at a match, so the last one wins and a profile of the job overrides an
    // installed one of the same name. A name in neither list leaves the selection as it was.
    for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
        if (m_Profiles.GetAt(i).GetFileName() == fileName)
            m_Job->profileSelection = m_Profiles.GetAt(i);
    for (int32_t i = 0; i < m_Job->moreProfiles.GetCount(); ++i)
        if (m_Job->moreProfiles.GetAt(i).GetFileName() == fileName)
            m_Job->profileSelection = m_Job->moreProfiles.GetAt(i);
}

void VhAppProfilingSelectTaskPanel::AddProfile(const VhString& path)
{
    VhFileSpec spec;
    spec.SetPath(path);
    // Refused before the job is touched, so the list and the selection stay as they were.
    if (!IsOptimizable(spec))
    {
        SendText(VhShowError, VhString("This profile can't be optimized."));
        return;
    }
    VhRefArray<VhFileSpec>& more = m_Job->moreProfiles;
    // A file name is not entered twice: a new name is appended, and a known name with another path
    // replaces its entry in place. Adding a/x.icc and then b/x.icc leaves only b/x.icc.
    int32_t same = -1;
    for (int32_t i = 0; i < more.GetCount() && same < 0; ++i)
        if (more.GetAt(i).GetFileName() == spec.GetFileName()) same = i;
    if (same < 0)
        more.Append(spec);
    else if (!(more.GetAt(same).GetPath() == spec.GetPath()))
        more[same] = spec;
    if (more.GetCount() > 0) m_Job->profileSelection = more.GetLast();
    RefreshAll();
}

int32_t VhAppProfilingSelectTaskPanel::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhProfilingSetProfileType:
        m_Job->profileType = message.GetValue1();
        break;
    case VhProfilingSetTask:
        m_Job->task = message.GetValue1();
        break;
    case VhProfilingSetProfile:
        SelectProfile(message.GetText());
        break;
    case VhSelectTaskOpenProfile:
        // Under task 1 the text is the path of a profile to add; under any other task the message
        // only switches the task to its value1.
        if (m_Job->task == 1)
            AddProfile(message.GetText());
        else
            m_Job->task = message.GetValue1();
        break;
    default:
        break;
    }
    return 0;
}

bool VhAppProfilingSelectTaskPanel::CanDeActivate(bool forward)
{
    // Going back is not held up, nor is a task other than 1.
    if (forward && m_Job->task == 1 && !m_Job->profileSelection.HasFileName())
    {
        Alert("Please choose an ICC profile before you proceed.");
        return false;
    }
    return true;
}

void VhAppProfilingSelectTaskPanel::UpdateColorSpace()
{
    // Type 1 gives RGB and any other type CMYK. For an existing profile the header is read afresh,
    // so the file must still be readable at this point.
    if (m_Job->task == 0)
        m_Job->colorSpace = m_Job->profileType == 1 ? VhColorTypeRGB : VhColorTypeCMYK;
    else
        m_Job->colorSpace = int32_t(ReadHeader(m_Job->profileSelection).colorSpace);
}

void VhAppProfilingSelectTaskPanel::Commit()
{
    UpdateColorSpace();
}
