#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VhDataBase;
class VhFileSpec;
class VhStream;

// The IT8 field name of a channel. Flags 0 are the names a reader compares with; a writer uses
// 3 for one-channel types ("SPOT_1" for '1CLR') and 5 otherwise ("PC6_1" ... for n-colour types).
// Lab fields are always upper case (LAB_L).
VhString VhIT8FieldName(int32_t channel, VhColorType type, int32_t flags);

// Reads IT8/CGATS text (CGATS.17, ISO 12642, ISO 28178): keywords, a data format and one data
// section. The text is a stream of tokens; line ends only matter for comments and header lines.
// A subclass decides what becomes of the colour type chosen from the data format, of each set
// and of each keyword.
class IT8FormatReader
{
public:
    IT8FormatReader();
    virtual ~IT8FormatReader();
    IT8FormatReader(const IT8FormatReader&) = delete;
    IT8FormatReader& operator=(const IT8FormatReader&) = delete;

    // type is a colour type or a colour-type class ('CIE ', 'DCS ' ...); 0 takes any. A strict
    // reader takes no other type than the one asked for.
    virtual void SetRequest(VhColorType type, bool strict);
    // Reads up to the end of the first data section. Failures are VhError; what was read before
    // stays in the subclass's block and keywords. A text cut before END_DATA, a set short of
    // values or a set count other than NUMBER_OF_SETS fails with VhFormatErr naming the text and
    // the line; only a text whose declared sets all arrived may lack its END_DATA (noted on debug
    // channel 11). The stream is taken to its end; one that can seek is left behind the data
    // section. Lines are counted from where the read began.
    virtual void Read(VhStream& stream);
    // Names the file in the messages.
    virtual void ReadFile(const VhFileSpec& spec);
    virtual void ReadString(const VhString& text);
    // What messages call the text read next; a file read names its path.
    void SetSourceName(const VhString& name);
    // The colour types the data format holds, in the order they were met; a second read adds.
    virtual VhRefArray<int32_t> GetFoundTypes() const;
    // Why a read this reader followed went on without it (its own fields or values failed);
    // empty otherwise.
    const VhString& GetLeftOut() const { return m_LeftOut; }

    virtual void Reset() = 0;
    virtual void Finish() = 0;
    // Called once at BEGIN_DATA; answers the channel count. Below 1 ends the read there.
    virtual int32_t SetColorType(VhColorType type);
    virtual void AddSet(const VhVector& set) = 0;
    virtual void SetKeyword(const VhString& key, const VhString& value) = 0;

    // The sample fields whose values become keywords "SAMPLE_ID/n" ... for set n.
    enum class SampleField
    {
        Id,
        Name,
        Loc,
    };
    // What SetKeyword does with such a keyword; a data section has one per set, so the readers
    // here store it without putting the key together.
    virtual void SetSampleKeyword(SampleField field, int32_t set, const char* text,
                                  int32_t length) = 0;

protected:
    // Reads the text data[0 .. size), NUL-terminated behind it, and answers how much of it was
    // read (up to the end of the first data section).
    virtual size_t ReadBytes(const char* data, size_t size);
    // Whether SetKeyword keeps anything: a reader that keeps nothing is spared the per-set
    // keywords.
    virtual bool KeepsKeywords() const { return true; }
    // The keyword rule both readers share: VhORIENTATION goes to LGOROWLENGTH, values that are no
    // UTF-8 are taken as ISO 8859-1. Nothing happens without a data base.
    static void StoreKeyword(VhDataBase* keywords, const VhString& key, const VhString& value);
    // StoreKeyword for a sample field. The level holding the field's keys is looked up once a
    // read: nothing but the sets adds to it or moves it meanwhile.
    void StoreSampleKeyword(VhDataBase* keywords, SampleField field, int32_t set, const char* text,
                            int32_t length);
    // Readers that walk the data section along with this one, each making its own selection from
    // the same header; asked once at BEGIN_DATA with the types found. A follower whose selection
    // or values fail is left out and the read goes on; a failure of this reader's own, or of the
    // text as a whole, fails the read. None by default.
    virtual std::vector<IT8FormatReader*> TakeFollowers(const VhRefArray<int32_t>& types);

    int32_t m_ChannelCount = 0;
    // NUMBER_OF_SETS when the rest of the text has room for that many sets, else 0; known before
    // SetColorType, and only for sizing.
    int32_t m_ExpectedSets = 0;
    VhColorType m_RequestedType = 0;
    bool m_Strict = false;
    VhRefArray<int32_t> m_FoundTypes;

private:
    friend class IT8Parser;

    VhString m_SourceName = VhString("IT8 text");
    VhString m_LeftOut;
    // The levels StoreSampleKeyword found in this read, by field.
    std::array<VhDataBase*, 3> m_SampleLevels{};
};

// Fills one block (one column per set) with the sets of the chosen colour type. The block and
// the data base belong to the caller.
class IT8Format2MatrixReader : public IT8FormatReader
{
public:
    IT8Format2MatrixReader(VhMatrix& block, VhColorType requestedType, VhDataBase* keywords,
                           bool strict);

    void Reset() override;
    // Trims the block to the sets read; RGB in percent becomes 0..255 and inks in 0..255 percent.
    void Finish() override;
    int32_t SetColorType(VhColorType type) override;
    void AddSet(const VhVector& set) override;
    void SetKeyword(const VhString& key, const VhString& value) override;
    void SetSampleKeyword(SampleField field, int32_t set, const char* text,
                          int32_t length) override;

protected:
    // A failed read leaves the block trimmed to the sets read before the failure.
    size_t ReadBytes(const char* data, size_t size) override;
    bool KeepsKeywords() const override { return m_Keywords != nullptr; }

private:
    int32_t m_Count = 0;
    VhMatrix* m_Block;
    VhDataBase* m_Keywords;
};

// Takes the header and the data format only: the keywords and the colour types found. The data
// section is still walked, without reading values, so that a cut or miscounted file fails here.
class IT8FormatInfoReader : public IT8FormatReader
{
public:
    explicit IT8FormatInfoReader(VhDataBase* keywords);

    void Reset() override {}
    void Finish() override {}
    int32_t SetColorType(VhColorType type) override;
    void AddSet(const VhVector&) override {}
    void SetKeyword(const VhString& key, const VhString& value) override;
    void SetSampleKeyword(SampleField field, int32_t set, const char* text,
                          int32_t length) override;

protected:
    bool KeepsKeywords() const override { return m_Keywords != nullptr; }

private:
    VhDataBase* m_Keywords;
};

// Reads every colour type of a text in one walk: one block per type the data format holds, in the
// order found, each read as a strict request of its type; the keywords go with the first. A block
// whose own fields or values fail is left out with the reason, the others read on; a text whose
// shape is wrong as a whole (cut, miscounted, naming no colour type) fails the read.
class IT8FormatBlocksReader : public IT8FormatInfoReader
{
public:
    explicit IT8FormatBlocksReader(VhDataBase* keywords);
    ~IT8FormatBlocksReader() override;

    // Each read starts afresh.
    void Reset() override;

    int32_t GetBlockCount() const { return static_cast<int32_t>(m_Blocks.size()); }
    VhColorType GetBlockType(int32_t index) const;
    // The block as read; what a left-out block holds is no chart.
    const VhMatrix& GetBlock(int32_t index) const;
    // Why the block was left out; empty for a block read whole.
    const VhString& GetFailure(int32_t index) const;

protected:
    std::vector<IT8FormatReader*> TakeFollowers(const VhRefArray<int32_t>& types) override;

private:
    struct Block;
    const Block& BlockAt(int32_t index) const;

    std::vector<std::unique_ptr<Block>> m_Blocks;
    VhDataBase* m_Keywords;
};
