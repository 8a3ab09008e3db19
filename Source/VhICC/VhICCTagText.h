#pragma once

#include "VhICCTag.h"

#include <cstdint>
#include <vector>

class VhBuffer;
class VhICCProfileBasic;

// Version 2 text description ('desc'): an ASCII (Mac Roman) part, a UTF-16 part and a ScriptCode
// part. The writer fills all three.
class VhICCDescriptionTag : public VhICCTag
{
public:
    explicit VhICCDescriptionTag(uint32_t signature);

    VH_CAST_CLASS(VhICCDescriptionTag, VhICCTag)

    virtual void SetText(const VhString& text);
    // The UTF-16 part when it is not empty, else the Mac Roman part; VhInvalidICCTag when the data
    // are shorter than their counts say.
    virtual VhString GetText();

    void SwapBytes() override;
    void Print(VhXStream& out) override;
    void SetFromText(const VhString& text) override;
    VhString GetSummary() override;
};

// Version 4 multi-localized Unicode text ('mluc'); only the first record is read.
class VhICCMLUCTag : public VhICCTag
{
public:
    explicit VhICCMLUCTag(uint32_t signature);

    VH_CAST_CLASS(VhICCMLUCTag, VhICCTag)

    // language: language and country as four characters ('enUS' = 0x656E5553); 0 means 'enUS'.
    virtual void SetText(const VhString& text, uint32_t language = 0);
    virtual VhString GetText();

    void SwapBytes() override;
    void Print(VhXStream& out) override;
    void SetFromText(const VhString& text) override;
    VhString GetSummary() override;
};

// Plain text ('text'): the bytes and one terminating NUL.
class VhICCTextTag : public VhICCTag
{
public:
    explicit VhICCTextTag(uint32_t signature);

    VH_CAST_CLASS(VhICCTextTag, VhICCTag)

    virtual VhString GetText();

    void Print(VhXStream& out) override;
    void SetFromText(const VhString& text) override;
    VhString GetSummary() override;
};

// A 'desc' element written with the wrong byte order by faulty writers (type 'csed'): only its
// Mac Roman text is used; it cannot be set from text.
class VhCSEDTag : public VhICCTag
{
public:
    explicit VhCSEDTag(uint32_t signature);

    VH_CAST_CLASS(VhCSEDTag, VhICCTag)

    virtual VhString GetText();

    void Print(VhXStream& out) override;
    // VhUndefProc.
    void SetFromText(const VhString& text) override;
    VhString GetSummary() override;
};

// A data block ('data'): a flag word (0 ASCII, 1 binary), then the bytes.
class VhDataTag : public VhICCTag
{
public:
    explicit VhDataTag(uint32_t signature);

    VH_CAST_CLASS(VhDataTag, VhICCTag)

    // Flag 1 followed by every byte of the buffer.
    virtual void SetFromBuffer(VhBuffer& buffer);

    void SwapBytes() override;
};

// The profile sequence description ('pseq'); the class builds only the empty sequence.
class VhICCSequenceDescTag : public VhICCTag
{
public:
    explicit VhICCSequenceDescTag(uint32_t signature);

    VH_CAST_CLASS(VhICCSequenceDescTag, VhICCTag)

    void SwapBytes() override;
};

// The profile sequence identifier ('psid'): per profile its 16-byte ID and an 'mluc' description.
// The entry table and the tag bytes are kept consistent: setting or reading the bytes rebuilds the
// table, every change of the table rebuilds the bytes.
class VhICCSequenceIdentifierTag : public VhICCTag
{
public:
    explicit VhICCSequenceIdentifierTag(uint32_t signature);
    ~VhICCSequenceIdentifierTag() override;

    VH_CAST_CLASS(VhICCSequenceIdentifierTag, VhICCTag)

    virtual int32_t GetCount() const;
    // VhIndexError outside 0 .. count - 1.
    virtual void GetProfileID(int32_t index, uint8_t id[16]) const;
    // Not retained for the caller.
    virtual VhICCMLUCTag* GetDescriptionTag(int32_t index) const;
    // An entry with the given profile ID and a copy of the 'mluc' description data, in the tag's
    // byte order (the profile-based entry of the profile model builds on this).
    virtual void AddEntry(const uint8_t id[16], VhICCMLUCTag& description);
    // An entry with a zero profile ID and the text as description.
    virtual void AddEntry(const VhString& text);
    // An entry with the profile's ID and description: a copy of its valid 'mluc' description tag,
    // else its description text.
    virtual void AddProfile(VhICCProfileBasic& profile);
    virtual void Clear();

    void SwapBytes() override;
    void Print(VhXStream& out) override;

protected:
    void DataChanged() override;

private:
    struct Entry
    {
        uint8_t id[16] = {};
        VhICCMLUCTag* description = nullptr;
    };

    void Parse();
    void Compose();
    void ReleaseEntries() noexcept;

    std::vector<Entry> m_Entries;
    bool m_Composing = false;
};
