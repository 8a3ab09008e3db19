/*
 * Parses the text of a patch list in a single pass over its words and fills a device block and a
 * measured block that the caller owns. Earlier keywords decide how later words are read, so the
 * count and the colour space have to come before the first patch record, and the colour space
 * before the measurements. Words that are no keyword are passed over. Both blocks are emptied at
 * the start of each read.
 */
#include "VhPSNFile.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"

#include <cmath>

namespace
{
const char* const kSeparators = " \t\n\r";

// Reads the words of a PSN text one after another.
class WordReader
{
public:
    // Only a reference is kept, so the text has to outlive the reader.
    explicit WordReader(const VhString& text) : m_Text(text) {}
    VhString Next() { return m_Text.NextToken(m_Position, false, kSeparators); }

private:
    const VhString& m_Text;
    int32_t m_Position = 0;
};

// Stops NaN and infinity here, before they can enter a matrix.
double Value(const VhString& word)
{
    const double value = word.ToDouble();
    if (!std::isfinite(value))
        VH_THROW_MSG(VhFormatErr, ("PSN value " + word.Left(40) + " is no measurement").CStr());
    return value;
}
} // namespace

PSNFormatMatrixReader::PSNFormatMatrixReader(VhMatrix* device, VhMatrix* measured)
    : m_Device(device), m_Measured(measured)
{
    if (!device || !measured) VH_THROW_MSG(VhArgErr, "a PSN reader needs two blocks");
}

PSNFormatMatrixReader::~PSNFormatMatrixReader() = default;

void PSNFormatMatrixReader::Reset()
{
    *m_Device = VhMatrix();
    *m_Measured = VhMatrix();
}

void PSNFormatMatrixReader::ReadFile(const VhFileSpec& spec)
{
    ReadString(VhReadWholeFile(spec));
}

void PSNFormatMatrixReader::ReadString(const VhString& text)
{
    Reset();
    const int64_t length = text.Length();
    WordReader words(text);
    int32_t patches = 0;
    VhColorType type = 0;
    int32_t channels = 0;
    int64_t deviceValues = 0;
    // An empty word means the end of the text, also inside a record, where the value loops break
    // off.
    for (VhString word = words.Next(); !word.IsEmpty(); word = words.Next())
    {
        if (word == "numPatches")
            patches = words.Next().ToLong();
        else if (word == "PatchesColorspace")
        {
            // Tested before the Patches prefix below, which this keyword also has.
            type = words.Next().ToLong();
            channels = VhColorTypeChannels(type);
        }
        else if (word.Left(7) == "Patches")
        {
            if (type == 0 || channels == 0 || patches <= 0)
                VH_THROW_MSG(VhFormatErr, "PSN patch before its count and colour space");
            // The block is sized once, at the first record, after the count is held against the
            // text length: with 4 channels a patch needs 12 characters, so 1200 characters admit
            // at most 101 patches.
            if (m_Device->GetCols() == 0)
            {
                // Every patch takes at least its keyword, number and values with separators.
                if (int64_t(patches) > length / (2 * (int64_t(channels) + 2)) + 1)
                    VH_THROW_MSG(
                        VhFormatErr,
                        VhString::Format("PSN text too short for %d patches", patches).CStr());
                *m_Device = VhMatrix(channels, patches, type);
                deviceValues = 0;
            }
            words.Next();
            for (int32_t i = 0; i < channels; ++i)
            {
                const VhString value = words.Next();
                if (value.IsEmpty()) break;
                // The running number gives the place: with 4 channels, value 9 goes to channel 1
                // of patch 2, both counted from 0.
                m_Device->GetRef(int32_t(deviceValues % channels),
                                 int32_t(deviceValues / channels)) = Value(value);
                ++deviceValues;
            }
        }
        else if (word == "numAcquiredPatches")
        {
            VhString count = words.Next();
            int32_t measured = count.ToLong();
            // Words that read as 0 are skipped until a nonzero count or the end of the text.
            while (measured == 0 && !count.IsEmpty())
            {
                count = words.Next();
                measured = count.ToLong();
            }
            if (measured < 0) VH_THROW_MSG(VhFormatErr, "PSN count of acquired patches below 0");
            // Three values with their separators take at least six characters a patch.
            if (int64_t(measured) > length / 6 + 1)
                VH_THROW_MSG(
                    VhFormatErr,
                    VhString::Format("PSN text too short for %d acquired patches", measured)
                        .CStr());
            const int64_t total = 3 * int64_t(measured);
            for (int64_t n = 0; n < total; ++n)
            {
                const VhString value = words.Next();
                if (value.IsEmpty()) break;
                if (type == 0)
                    VH_THROW_MSG(VhFormatErr, "PSN measurements before the colour space");
                // Sized at the first value, so a count of 0 leaves the block without columns.
                if (m_Measured->GetCols() == 0) *m_Measured = VhMatrix(3, measured, VhColorTypeLab);
                m_Measured->GetRef(int32_t(n % 3), int32_t(n / 3)) = Value(value);
            }
        }
    }
    // 255 becomes 100 and 51 becomes 20. This runs after the last word, so a read that throws
    // leaves ink values still in 0..255.
    if (VhIsInkColorType(type) && m_Device->GetCols() > 0) m_Device->Divide(255.0).Scale(100.0);
}
