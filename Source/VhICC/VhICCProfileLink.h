#pragma once

#include "VhICCProfile.h"

// A device link ('link'): colour space is the link's source type, PCS its destination type.
// Apart from its class it is a plain profile; what it adds are the tags that record the profiles
// it links.
class VhICCProfileLink : public VhICCProfile
{
public:
    VhICCProfileLink();

    // A new empty profile sequence description ('pseq'), replacing one there is.
    virtual void AddSequenceDescTag();
    // A new 'psid' with one entry (profile ID and description) per profile given, in argument
    // order. Without any profile nothing changes and the answer is 0; else the number of entries.
    virtual int32_t SetSequenceIdTag(VhICCProfileBasic* first, VhICCProfileBasic* second,
                                     VhICCProfileBasic* third);
    // A new 'psid' with one entry per path that names a file, its text the file name and a zero
    // profile ID; nothing when none does.
    virtual void SetSequenceIdTagFromFiles(const VhString& first, const VhString& second,
                                           const VhString& third);
};

// The class of the links the engine computes from paired data; the same interface.
class VhICCDeviceProfileLink : public VhICCProfileLink
{
};
