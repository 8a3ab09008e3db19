#include "VhICCProfileLink.h"

#include "VhICCTag.h"
#include "VhICCTagText.h"

#include <initializer_list>

VhICCProfileLink::VhICCProfileLink()
{
    m_Header.deviceClass = VhICCClassLink;
}

void VhICCProfileLink::AddSequenceDescTag()
{
    AddTag(new VhICCSequenceDescTag(VhICCSigProfileSequenceDesc), true);
}

int32_t VhICCProfileLink::SetSequenceIdTag(VhICCProfileBasic* first, VhICCProfileBasic* second,
                                           VhICCProfileBasic* third)
{
    if (!first && !second && !third) return 0;
    auto* tag = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
    try
    {
        tag->Clear();
        for (VhICCProfileBasic* profile : {first, second, third})
            if (profile) tag->AddProfile(*profile);
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    const int32_t count = tag->GetCount();
    AddTag(tag, true);
    return count;
}

void VhICCProfileLink::SetSequenceIdTagFromFiles(const VhString& first, const VhString& second,
                                                 const VhString& third)
{
    auto* tag = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
    try
    {
        tag->Clear();
        for (const VhString* path : {&first, &second, &third})
        {
            const VhFileSpec spec(*path);
            if (spec.HasFileName()) tag->AddEntry(spec.GetFileName());
        }
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    if (tag->GetCount() == 0)
    {
        tag->Release();
        return;
    }
    AddTag(tag, true);
}
