/*
 * Checks the profile classes for links: their default headers and class names, and the two tags
 * that describe a sequence of profiles. The tags are built from profile objects or from file
 * names, then the link is written to a file and LittleCMS reports what it finds there as lines of
 * text. Adding a tag of either kind again must replace the earlier one.
 */
#include "VhICCProfileLink.h"

#include "VhFileSpec.h"
#include "VhICCProfileAuto.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTag.h"
#include "VhICCTagText.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace VhICCTest;

namespace
{
// An object held by one reference, released at the end of the test.
template <class T> struct Ref
{
    // The new object's first reference belongs to this holder, and the destructor gives it back.
    // Don't copy a Ref, since both copies would release the same reference.
    T* object = new T;
    ~Ref() { object->Release(); }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
};

// Returns null when the profile has no 'psid' tag. The tag stays with the profile, so fetch it
// again after a call that replaces it.
VhICCSequenceIdentifierTag* SequenceIds(VhICCProfileBasic& profile)
{
    VhICCTag* tag = profile.FindTag(Sig("psid"));
    return tag ? static_cast<VhICCSequenceIdentifierTag*>(tag->CastTo("VhICCSequenceIdentifierTag"))
               : nullptr;
}

// What LittleCMS reads from the profile written to a file: its class and the sequence tags.
std::vector<std::string> LcmsSequence(VhICCProfileBasic& profile, const char* name)
{
    // Each caller passes its own file name, which keeps the written profiles apart in the test
    // folder.
    const fs::path file = VhTestFolder() / name;
    profile.WriteFile(VhFileSpec(VhString(file.c_str())), 0, true);
    return Oracle("sequence", {file});
}
} // namespace

// The link classes are profiles of class 'link' with the default header otherwise; like the
// other computed profiles they answer as a VhICCProfile.
TEST(VhICCProfileLinkTest, ClassesAndHeaders)
{
    // Serves as the reference header, from which the link classes may differ only in device class
    // and date.
    Ref<VhICCProfile> plain;
    Ref<VhICCProfileLink> link;
    Ref<VhICCDeviceProfileLink> deviceLink;
    Ref<VhICCProfileAuto> automatic;
    struct Row
    {
        const char* name;
        VhICCProfile* profile;
        uint32_t deviceClass;
    };
    const Row rows[] = {
        {"link", link.object, Sig("link")},
        {"device link", deviceLink.object, Sig("link")},
        {"auto", automatic.object, Sig("mntr")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCHeader expected = plain->GetHeader();
        expected.deviceClass = row.deviceClass;
        VhICCHeader header = row.profile->GetHeader();
        // The creation date is the time of construction.
        std::memcpy(header.date, expected.date, sizeof header.date);
        EXPECT_EQ(std::memcmp(&header, &expected, sizeof header), 0);
        EXPECT_STREQ(row.profile->ClassName(), "VhICCProfile");
        // The cast by name must give the address of the VhICCProfile part, because callers convert
        // the untyped result straight back.
        EXPECT_EQ(row.profile->CastTo("VhICCProfile"), static_cast<void*>(row.profile));
        EXPECT_EQ(row.profile->GetTagCount(), 0);
    }
}

TEST(VhICCProfileLinkTest, SequenceDescriptionIsEmptyAndReplaced)
{
    Ref<VhICCProfileLink> link;
    link->AddSequenceDescTag();
    // Placed between the two calls to make the replacement visible: 'pseq' is first at index 0,
    // and after the second call 'cprt' has moved there and the new 'pseq' sits at index 1. The
    // count stays 2.
    link->SetTextTag(Sig("cprt"), VhString("c"));
    link->AddSequenceDescTag();
    ASSERT_EQ(link->GetTagCount(), 2);
    EXPECT_EQ(link->GetTagAt(1)->GetSignature(), Sig("pseq"));
    EXPECT_EQ(link->GetTagAt(1)->GetType(), Sig("pseq"));
    const std::vector<std::string> read = LcmsSequence(*link, "pseq.icc");
    EXPECT_EQ(read, (std::vector<std::string>{"class link", "pseq listed", "psid none"}));
}

// One entry per profile given, in argument order, with its ID and description, as LittleCMS
// reads them back.
TEST(VhICCProfileLinkTest, SequenceIdsFromProfiles)
{
    Ref<VhICCProfile> first;
    Ref<VhICCProfile> third;
    first->SetDescriptionTag(VhString("First profile"));
    third->SetDescriptionTag(VhString("Third profile"));
    uint8_t id[16];
    for (int i = 0; i < 16; ++i)
        id[i] = uint8_t(0xA0 + i);
    // Only the first profile gets an ID, so the third shows what is stored for a profile without
    // one: sixteen zero bytes.
    first->SetProfileID(id);

    Ref<VhICCProfileLink> link;
    // With no profile at all the result is 0 and no empty tag is left behind.
    EXPECT_EQ(link->SetSequenceIdTag(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(link->GetTagCount(), 0);

    // Null arguments are skipped without leaving a gap, so the third profile becomes entry 1 and
    // the result is the number of entries, 2.
    EXPECT_EQ(link->SetSequenceIdTag(first.object, nullptr, third.object), 2);
    VhICCSequenceIdentifierTag* ids = SequenceIds(*link);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->GetCount(), 2);
    uint8_t read[16];
    ids->GetProfileID(0, read);
    EXPECT_EQ(std::memcmp(read, id, 16), 0);

    const std::vector<std::string> lcms = LcmsSequence(*link, "psid.icc");
    EXPECT_EQ(lcms,
              (std::vector<std::string>{"class link", "pseq none", "psid 2",
                                        "entry a0a1a2a3a4a5a6a7a8a9aaabacadaeaf First profile",
                                        "entry 00000000000000000000000000000000 Third profile"}));

    // A new call replaces the tag.
    EXPECT_EQ(link->SetSequenceIdTag(nullptr, third.object, nullptr), 1);
    EXPECT_EQ(link->GetTagCount(), 1);
    // One entry, not three: the earlier two are gone and nothing was appended to them.
    EXPECT_EQ(SequenceIds(*link)->GetCount(), 1);
}

TEST(VhICCProfileLinkTest, SequenceIdsFromFiles)
{
    Ref<VhICCDeviceProfileLink> link;
    // Empty names count as absent, as null profiles do above, and three of them add no tag.
    link->SetSequenceIdTagFromFiles(VhString(""), VhString(""), VhString(""));
    EXPECT_EQ(link->GetTagCount(), 0);

    // An entry made from a file name has a zero ID and takes the last part of the path as its
    // description, so /data/print/destination.icm is listed as destination.icm. The empty middle
    // name adds no entry.
    link->SetSequenceIdTagFromFiles(VhString("/data/source.icc"), VhString(""),
                                    VhString("/data/print/destination.icm"));
    ASSERT_NE(SequenceIds(*link), nullptr);
    const std::vector<std::string> lcms = LcmsSequence(*link, "files.icc");
    EXPECT_EQ(lcms, (std::vector<std::string>{"class link", "pseq none", "psid 2",
                                              "entry 00000000000000000000000000000000 source.icc",
                                              "entry 00000000000000000000000000000000 "
                                              "destination.icm"}));
}
